-- Lettering: this year's customer and supplier invoices with their payments, as validated pieces
-- tied to their documents (each payment linked to its invoice). Some are lettered already; the
-- others wait for an automatic proposal (by link or by equal amounts), a partial lettering (a
-- down payment) or a lettering with a small difference written off on 658 / 758. Fixed keys keep
-- the script idempotent.

INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp)
SELECT v.id::uuid, v.num, v.lib, v.classe, v.nature, NULL
FROM (VALUES
    ('0190a1b2-0310-7000-8000-000000000001', '658', 'Charges diverses de gestion courante', 6, 'C'),
    ('0190a1b2-0310-7000-8000-000000000002', '758', 'Produits divers de gestion courante', 7, 'R')
) AS v (id, num, lib, classe, nature)
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = v.num);

-- The walk-in customer of the counter sales.
INSERT INTO client (id, codeclient, raisonsociale, typex, cpauxilier) VALUES
    ('0190a1b2-0310-7000-8005-000000000001', 'CPT0001', 'Client comptoir', 1, 'CPT0001')
ON CONFLICT (id) DO NOTHING;

-- Invoices (1 sales, 3 purchases) and payments (13 customers, 14 suppliers).
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, designation,
                     montantht, tva, ttc, montantpaye)
SELECT v.id::uuid, v.t, v.cat::uuid, '0190a1b2-0060-7000-8000-000000000001', v.num,
       date_trunc('year', current_date) + make_interval(days => v.jour), v.cli::uuid, v.des,
       -- an invoice carries its HT and VAT, a payment only the amount it pays
       CASE WHEN v.t IN (1, 3) THEN round(v.ttc / 1.19, 2) ELSE 0 END,
       CASE WHEN v.t IN (1, 3) THEN v.ttc - round(v.ttc / 1.19, 2) ELSE 0 END,
       v.ttc, CASE WHEN v.t IN (13, 14) THEN v.ttc ELSE 0 END
FROM (VALUES
    ('0190a1b2-0310-7000-8001-000000000001', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV-L0001', 20,
     '0190a1b2-0100-7000-8001-000000000001', 'Palettes de carton', 119000.00),
    ('0190a1b2-0310-7000-8001-000000000002', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-L0001', 35,
     '0190a1b2-0100-7000-8001-000000000001', 'Virement FV-L0001', 119000.00),
    ('0190a1b2-0310-7000-8001-000000000003', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV-L0002', 40,
     '0190a1b2-0100-7000-8001-000000000001', 'Films étirables', 59500.00),
    ('0190a1b2-0310-7000-8001-000000000004', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-L0002', 55,
     '0190a1b2-0100-7000-8001-000000000001', 'Chèque FV-L0002', 59500.00),
    ('0190a1b2-0310-7000-8001-000000000005', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV-L0003', 45,
     '0190a1b2-0100-7000-8001-000000000002', 'Ciment et agrégats', 35700.00),
    ('0190a1b2-0310-7000-8001-000000000006', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-L0003', 60,
     '0190a1b2-0100-7000-8001-000000000002', 'Virement FV-L0003', 35699.50),
    ('0190a1b2-0310-7000-8001-000000000007', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV-L0004', 50,
     '0190a1b2-0100-7000-8001-000000000001', 'Emballages sur mesure', 80000.00),
    ('0190a1b2-0310-7000-8001-000000000008', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-L0004', 52,
     '0190a1b2-0100-7000-8001-000000000001', 'Acompte FV-L0004', 30000.00),
    ('0190a1b2-0310-7000-8001-000000000009', 3, '0190a1b2-0070-7000-8001-000000000011', 'FA-L0001', 15,
     '0190a1b2-0100-7000-8001-000000000003', 'Bobines de papier kraft', 95200.00),
    ('0190a1b2-0310-7000-8001-000000000010', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF-L0001', 30,
     '0190a1b2-0100-7000-8001-000000000003', 'Virement FA-L0001', 95200.00),
    ('0190a1b2-0310-7000-8001-000000000011', 3, '0190a1b2-0070-7000-8001-000000000011', 'FA-L0002', 42,
     '0190a1b2-0100-7000-8001-000000000003', 'Encres et colles', 47600.00),
    ('0190a1b2-0310-7000-8001-000000000012', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF-L0002', 58,
     '0190a1b2-0100-7000-8001-000000000003', 'Chèque FA-L0002', 47600.00),
    ('0190a1b2-0310-7000-8001-000000000013', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-L0005', 25,
     '0190a1b2-0100-7000-8001-000000000002', 'Virement reçu', 59500.00),
    ('0190a1b2-0310-7000-8001-000000000014', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV-L0005', 28,
     '0190a1b2-0310-7000-8005-000000000001', 'Vente comptoir', 11900.00),
    ('0190a1b2-0310-7000-8001-000000000015', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-L0006', 28,
     '0190a1b2-0310-7000-8005-000000000001', 'Encaissement comptoir', 11900.00)
) AS v (id, t, cat, num, jour, cli, des, ttc)
WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = v.id::uuid);

-- The invoices' goods: one line each at 19 %, its HT and VAT those of the header.
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, quantite, quantgratuite, prixuht,
                         montantht, totalrem, codetva_id, tva, totaltva, cuadinar, libelle, nordre, datesaisie,
                         datecreation)
SELECT md5('demo ligne ' || f.id::text)::uuid, f.typex, f.id, f.codeperiode_id,
       '0190a1b2-0298-7000-8001-000000000001', 1, 0, f.montantht, f.montantht, 0,
       '0190a1b2-0120-7000-8001-000000000003', 19, f.montantht * 19 / 100,
       CASE WHEN f.typex = 3 THEN f.montantht END, f.designation, 1, f.datefact, now()
FROM facture f
WHERE f.id::text LIKE '0190a1b2-0310-7000-8001-%' AND f.typex IN (1, 3)
ON CONFLICT (id) DO NOTHING;

-- Each payment is made from its invoice.
INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id)
SELECT v.id::uuid, v.facture::uuid, v.reglement::uuid, '0190a1b2-0060-7000-8000-000000000001'
FROM (VALUES
    ('0190a1b2-0310-7000-8002-000000000001', '0190a1b2-0310-7000-8001-000000000001', '0190a1b2-0310-7000-8001-000000000002'),
    ('0190a1b2-0310-7000-8002-000000000002', '0190a1b2-0310-7000-8001-000000000003', '0190a1b2-0310-7000-8001-000000000004'),
    ('0190a1b2-0310-7000-8002-000000000003', '0190a1b2-0310-7000-8001-000000000005', '0190a1b2-0310-7000-8001-000000000006'),
    ('0190a1b2-0310-7000-8002-000000000004', '0190a1b2-0310-7000-8001-000000000007', '0190a1b2-0310-7000-8001-000000000008'),
    ('0190a1b2-0310-7000-8002-000000000005', '0190a1b2-0310-7000-8001-000000000009', '0190a1b2-0310-7000-8001-000000000010'),
    ('0190a1b2-0310-7000-8002-000000000006', '0190a1b2-0310-7000-8001-000000000011', '0190a1b2-0310-7000-8001-000000000012')
) AS v (id, facture, reglement)
WHERE NOT EXISTS (SELECT 1 FROM lienfact l WHERE l.id = v.id::uuid);

-- The validated pieces of these documents: sales and purchases in their journals, payments in the
-- bank journal, and a counter sale to the walk-in customer with its cash receipt.
INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, saisie,
                          document_id, validee_le, validee_utilisateur)
SELECT v.id::uuid, '0190a1b2-0060-7000-8000-000000000001', v.journal::uuid,
       v.prefixe || to_char(current_date, 'YY') || '/' || v.num, (date_trunc('year', current_date) + make_interval(days => v.jour))::date,
       v.lib, 'validee', v.doc IS NULL, v.doc::uuid,
       date_trunc('year', current_date) + make_interval(days => v.jour + 1), 'admin'
FROM (VALUES
    ('0190a1b2-0310-7000-8003-000000000001', '0190a1b2-0275-7000-8001-000000000001', 'JVente-', '00101', 20,
     'Facture FV-L0001 SARL El Djazair Distribution', '0190a1b2-0310-7000-8001-000000000001'),
    ('0190a1b2-0310-7000-8003-000000000002', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00101', 35,
     'Règlement RC-L0001', '0190a1b2-0310-7000-8001-000000000002'),
    ('0190a1b2-0310-7000-8003-000000000003', '0190a1b2-0275-7000-8001-000000000001', 'JVente-', '00102', 40,
     'Facture FV-L0002 SARL El Djazair Distribution', '0190a1b2-0310-7000-8001-000000000003'),
    ('0190a1b2-0310-7000-8003-000000000004', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00102', 55,
     'Règlement RC-L0002', '0190a1b2-0310-7000-8001-000000000004'),
    ('0190a1b2-0310-7000-8003-000000000005', '0190a1b2-0275-7000-8001-000000000001', 'JVente-', '00103', 45,
     'Facture FV-L0003 EURL Tassili Matériaux', '0190a1b2-0310-7000-8001-000000000005'),
    ('0190a1b2-0310-7000-8003-000000000006', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00103', 60,
     'Règlement RC-L0003', '0190a1b2-0310-7000-8001-000000000006'),
    ('0190a1b2-0310-7000-8003-000000000007', '0190a1b2-0275-7000-8001-000000000001', 'JVente-', '00104', 50,
     'Facture FV-L0004 SARL El Djazair Distribution', '0190a1b2-0310-7000-8001-000000000007'),
    ('0190a1b2-0310-7000-8003-000000000008', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00104', 52,
     'Acompte RC-L0004', '0190a1b2-0310-7000-8001-000000000008'),
    ('0190a1b2-0310-7000-8003-000000000009', '0190a1b2-0275-7000-8001-000000000002', 'JAchat-', '00101', 15,
     'Facture FA-L0001 SPA Hoggar Emballages', '0190a1b2-0310-7000-8001-000000000009'),
    ('0190a1b2-0310-7000-8003-000000000010', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00105', 30,
     'Règlement RF-L0001', '0190a1b2-0310-7000-8001-000000000010'),
    ('0190a1b2-0310-7000-8003-000000000011', '0190a1b2-0275-7000-8001-000000000002', 'JAchat-', '00102', 42,
     'Facture FA-L0002 SPA Hoggar Emballages', '0190a1b2-0310-7000-8001-000000000011'),
    ('0190a1b2-0310-7000-8003-000000000012', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00106', 58,
     'Règlement RF-L0002', '0190a1b2-0310-7000-8001-000000000012'),
    ('0190a1b2-0310-7000-8003-000000000013', '0190a1b2-0275-7000-8001-000000000003', 'JBanque-', '00107', 25,
     'Virement reçu EURL Tassili Matériaux', '0190a1b2-0310-7000-8001-000000000013'),
    ('0190a1b2-0310-7000-8003-000000000014', '0190a1b2-0275-7000-8001-000000000001', 'JVente-', '00105', 28,
     'Vente comptoir client divers', '0190a1b2-0310-7000-8001-000000000014'),
    ('0190a1b2-0310-7000-8003-000000000015', '0190a1b2-0275-7000-8001-000000000004', 'JCaisse-', '00101', 28,
     'Encaissement client divers', '0190a1b2-0310-7000-8001-000000000015')
) AS v (id, journal, prefixe, num, jour, lib, doc)
WHERE NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.id = v.id::uuid);

INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
SELECT v.id::uuid, ('0190a1b2-0310-7000-8003-0000000000' || v.piece)::uuid, v.ordre, v.compte, v.aux, v.lib,
       v.debit, v.credit
FROM (VALUES
    ('0190a1b2-0310-7000-8004-000000000001', '01', 1, '411', 'C0001', 'FV-L0001', 119000.00, 0),
    ('0190a1b2-0310-7000-8004-000000000002', '01', 2, '700', '', 'FV-L0001', 0, 100000.00),
    ('0190a1b2-0310-7000-8004-000000000003', '01', 3, '4457', '', 'FV-L0001', 0, 19000.00),
    ('0190a1b2-0310-7000-8004-000000000004', '02', 1, '512', '', 'RC-L0001', 119000.00, 0),
    ('0190a1b2-0310-7000-8004-000000000005', '02', 2, '411', 'C0001', 'RC-L0001', 0, 119000.00),
    ('0190a1b2-0310-7000-8004-000000000006', '03', 1, '411', 'C0001', 'FV-L0002', 59500.00, 0),
    ('0190a1b2-0310-7000-8004-000000000007', '03', 2, '700', '', 'FV-L0002', 0, 50000.00),
    ('0190a1b2-0310-7000-8004-000000000008', '03', 3, '4457', '', 'FV-L0002', 0, 9500.00),
    ('0190a1b2-0310-7000-8004-000000000009', '04', 1, '512', '', 'RC-L0002', 59500.00, 0),
    ('0190a1b2-0310-7000-8004-000000000010', '04', 2, '411', 'C0001', 'RC-L0002', 0, 59500.00),
    ('0190a1b2-0310-7000-8004-000000000011', '05', 1, '411', 'C0002', 'FV-L0003', 35700.00, 0),
    ('0190a1b2-0310-7000-8004-000000000012', '05', 2, '700', '', 'FV-L0003', 0, 30000.00),
    ('0190a1b2-0310-7000-8004-000000000013', '05', 3, '4457', '', 'FV-L0003', 0, 5700.00),
    ('0190a1b2-0310-7000-8004-000000000014', '06', 1, '512', '', 'RC-L0003', 35699.50, 0),
    ('0190a1b2-0310-7000-8004-000000000015', '06', 2, '411', 'C0002', 'RC-L0003', 0, 35699.50),
    ('0190a1b2-0310-7000-8004-000000000016', '07', 1, '411', 'C0001', 'FV-L0004', 80000.00, 0),
    ('0190a1b2-0310-7000-8004-000000000017', '07', 2, '700', '', 'FV-L0004', 0, 67226.89),
    ('0190a1b2-0310-7000-8004-000000000018', '07', 3, '4457', '', 'FV-L0004', 0, 12773.11),
    ('0190a1b2-0310-7000-8004-000000000019', '08', 1, '512', '', 'RC-L0004', 30000.00, 0),
    ('0190a1b2-0310-7000-8004-000000000020', '08', 2, '411', 'C0001', 'RC-L0004', 0, 30000.00),
    ('0190a1b2-0310-7000-8004-000000000021', '09', 1, '380', '', 'FA-L0001', 80000.00, 0),
    ('0190a1b2-0310-7000-8004-000000000022', '09', 2, '4456', '', 'FA-L0001', 15200.00, 0),
    ('0190a1b2-0310-7000-8004-000000000023', '09', 3, '401', 'F0001', 'FA-L0001', 0, 95200.00),
    ('0190a1b2-0310-7000-8004-000000000024', '10', 1, '401', 'F0001', 'RF-L0001', 95200.00, 0),
    ('0190a1b2-0310-7000-8004-000000000025', '10', 2, '512', '', 'RF-L0001', 0, 95200.00),
    ('0190a1b2-0310-7000-8004-000000000026', '11', 1, '380', '', 'FA-L0002', 40000.00, 0),
    ('0190a1b2-0310-7000-8004-000000000027', '11', 2, '4456', '', 'FA-L0002', 7600.00, 0),
    ('0190a1b2-0310-7000-8004-000000000028', '11', 3, '401', 'F0001', 'FA-L0002', 0, 47600.00),
    ('0190a1b2-0310-7000-8004-000000000029', '12', 1, '401', 'F0001', 'RF-L0002', 47600.00, 0),
    ('0190a1b2-0310-7000-8004-000000000030', '12', 2, '512', '', 'RF-L0002', 0, 47600.00),
    ('0190a1b2-0310-7000-8004-000000000031', '13', 1, '512', '', 'Virement EURL Tassili', 59500.00, 0),
    ('0190a1b2-0310-7000-8004-000000000032', '13', 2, '411', 'C0002', 'Virement EURL Tassili', 0, 59500.00),
    ('0190a1b2-0310-7000-8004-000000000033', '14', 1, '411', 'CPT0001', 'Vente comptoir', 11900.00, 0),
    ('0190a1b2-0310-7000-8004-000000000034', '14', 2, '700', '', 'Vente comptoir', 0, 10000.00),
    ('0190a1b2-0310-7000-8004-000000000035', '14', 3, '4457', '', 'Vente comptoir', 0, 1900.00),
    ('0190a1b2-0310-7000-8004-000000000036', '15', 1, '531', '', 'Encaissement comptoir', 11900.00, 0),
    ('0190a1b2-0310-7000-8004-000000000037', '15', 2, '411', 'CPT0001', 'Encaissement comptoir', 0, 11900.00)
) AS v (id, piece, ordre, compte, aux, lib, debit, credit)
WHERE NOT EXISTS (SELECT 1 FROM comptaecritures e WHERE e.id = v.id::uuid);

-- A dossier loaded before these pieces had their documents: each piece is tied to its document
-- now, so that the posting of the exercise's documents does not post it a second time.
UPDATE comptapieces p SET document_id = ('0190a1b2-0310-7000-8001-' || right(p.id::text, 12))::uuid
WHERE p.id IN ('0190a1b2-0310-7000-8003-000000000013', '0190a1b2-0310-7000-8003-000000000014',
               '0190a1b2-0310-7000-8003-000000000015')
  AND p.document_id IS NULL;

-- The first invoice of each side is lettered with its payment.
INSERT INTO comptalettrages (id, code, compte, auxiliaire, periode_id, date_lettrage)
SELECT v.id::uuid, 'A', v.compte, v.aux, '0190a1b2-0060-7000-8000-000000000001',
       (date_trunc('year', current_date) + make_interval(days => v.jour))::date
FROM (VALUES
    ('0190a1b2-0310-7000-8005-000000000001', '411', 'C0001', 36),
    ('0190a1b2-0310-7000-8005-000000000002', '401', 'F0001', 31)
) AS v (id, compte, aux, jour)
WHERE NOT EXISTS (SELECT 1 FROM comptalettrages l WHERE l.id = v.id::uuid)
  AND NOT EXISTS (SELECT 1 FROM comptalettrages l WHERE l.compte = v.compte AND l.code = 'A');
INSERT INTO comptalettrages_ecritures (lettrage_id, ecriture_id, montant)
SELECT v.lettrage::uuid, v.ecriture::uuid, v.montant
FROM (VALUES
    ('0190a1b2-0310-7000-8005-000000000001', '0190a1b2-0310-7000-8004-000000000001', 119000.00),
    ('0190a1b2-0310-7000-8005-000000000001', '0190a1b2-0310-7000-8004-000000000005', 119000.00),
    ('0190a1b2-0310-7000-8005-000000000002', '0190a1b2-0310-7000-8004-000000000023', 95200.00),
    ('0190a1b2-0310-7000-8005-000000000002', '0190a1b2-0310-7000-8004-000000000024', 95200.00)
) AS v (lettrage, ecriture, montant)
WHERE EXISTS (SELECT 1 FROM comptalettrages l WHERE l.id = v.lettrage::uuid)
ON CONFLICT DO NOTHING;
INSERT INTO comptalettrage_compteurs AS c (compte, dernier)
SELECT l.compte, 1 FROM comptalettrages l WHERE l.id::text LIKE '0190a1b2-0310-7000-8005-%'
ON CONFLICT (compte) DO UPDATE SET dernier = greatest(c.dernier, EXCLUDED.dernier);
