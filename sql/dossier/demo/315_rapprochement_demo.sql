-- Bank reconciliation: this year's receipts and payments on the bank account 512 as validated
-- pieces of the bank journal, the account of bank services 627, and the first statement of the
-- year partly pointed: the opening balance, a receipt and a payment are pointed; the account
-- keeping fee the bank took is not yet, so the statement shows a difference of 1 500.00 until it
-- is. Fixed keys keep the script idempotent.

INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp, estanalytique)
SELECT '0190a1b2-0315-7000-8000-000000000001', '627', 'Services bancaires et assimilés', 6, 'C',
       (SELECT p.cpnumero FROM comptacomptes p WHERE p.cpnumero = '62'), true
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = '627');

-- The bank's counterparts: a customer and a supplier of their own, and the payment documents
-- the pieces post (receipts 13, supplier payments 14).
INSERT INTO client (id, codeclient, raisonsociale, typex, cpauxilier) VALUES
    ('0190a1b2-0315-7000-8004-000000000001', 'C0003', 'EURL Atlas Négoce', 1, 'C0003'),
    ('0190a1b2-0315-7000-8004-000000000002', 'F0002', 'Sonelgaz Distribution', 2, 'F0002')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, designation,
                     montantht, tva, ttc, montantpaye)
SELECT v.id::uuid, v.t, v.cat::uuid, '0190a1b2-0060-7000-8000-000000000001', v.num,
       date_trunc('year', current_date) + make_interval(days => v.jour), v.cli::uuid, v.des, 0, 0, v.ttc, v.ttc
FROM (VALUES
    ('0190a1b2-0315-7000-8003-000000000001', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-R0001', 20,
     '0190a1b2-0100-7000-8001-000000000001', 'Virement reçu', 85000.00),
    ('0190a1b2-0315-7000-8003-000000000002', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF-R0001', 27,
     '0190a1b2-0100-7000-8001-000000000003', 'Chèque n° 4481', 32400.00),
    ('0190a1b2-0315-7000-8003-000000000003', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-R0002', 48,
     '0190a1b2-0100-7000-8001-000000000002', 'Remise de chèques', 46750.00),
    ('0190a1b2-0315-7000-8003-000000000004', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF-R0002', 57,
     '0190a1b2-0315-7000-8004-000000000002', 'Prélèvement', 12830.40),
    ('0190a1b2-0315-7000-8003-000000000005', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC-R0003', 75,
     '0190a1b2-0315-7000-8004-000000000001', 'Virement reçu', 61200.00)
) AS v (id, t, cat, num, jour, cli, des, ttc)
WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = v.id::uuid);

INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, saisie,
                          document_id, validee_le, validee_utilisateur)
SELECT v.id::uuid, '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0275-7000-8001-000000000003',
       'JBanque-' || to_char(current_date, 'YY') || '/' || v.num,
       (date_trunc('year', current_date) + make_interval(days => v.jour))::date, v.lib, 'validee', false,
       ('0190a1b2-0315-7000-8003-' || right(v.id, 12))::uuid,
       date_trunc('year', current_date) + make_interval(days => v.jour + 1), 'admin'
FROM (VALUES
    ('0190a1b2-0315-7000-8001-000000000001', '00201', 20, 'Virement reçu SARL El Djazair Distribution'),
    ('0190a1b2-0315-7000-8001-000000000002', '00202', 27, 'Chèque n° 4481 SPA Hoggar Emballages'),
    ('0190a1b2-0315-7000-8001-000000000003', '00203', 48, 'Remise de chèques clients'),
    ('0190a1b2-0315-7000-8001-000000000004', '00204', 57, 'Prélèvement Sonelgaz'),
    ('0190a1b2-0315-7000-8001-000000000005', '00205', 75, 'Virement reçu EURL Atlas Négoce')
) AS v (id, num, jour, lib)
WHERE NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.id = v.id::uuid);

INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
SELECT v.id::uuid, ('0190a1b2-0315-7000-8001-00000000000' || v.piece)::uuid, v.ordre, v.compte, v.aux, v.lib,
       v.debit, v.credit
FROM (VALUES
    ('0190a1b2-0315-7000-8002-000000000001', '1', 1, '512', '', 'Virement SARL El Djazair Distribution', 85000.00, 0),
    ('0190a1b2-0315-7000-8002-000000000002', '1', 2, '411', 'C0001', 'Virement SARL El Djazair Distribution', 0, 85000.00),
    ('0190a1b2-0315-7000-8002-000000000003', '2', 1, '401', 'F0001', 'Chèque n° 4481', 32400.00, 0),
    ('0190a1b2-0315-7000-8002-000000000004', '2', 2, '512', '', 'Chèque n° 4481', 0, 32400.00),
    ('0190a1b2-0315-7000-8002-000000000005', '3', 1, '512', '', 'Remise de chèques', 46750.00, 0),
    ('0190a1b2-0315-7000-8002-000000000006', '3', 2, '411', 'C0002', 'Remise de chèques', 0, 46750.00),
    ('0190a1b2-0315-7000-8002-000000000007', '4', 1, '401', 'F0002', 'Prélèvement Sonelgaz', 12830.40, 0),
    ('0190a1b2-0315-7000-8002-000000000008', '4', 2, '512', '', 'Prélèvement Sonelgaz', 0, 12830.40),
    ('0190a1b2-0315-7000-8002-000000000009', '5', 1, '512', '', 'Virement EURL Atlas Négoce', 61200.00, 0),
    ('0190a1b2-0315-7000-8002-000000000010', '5', 2, '411', 'C0003', 'Virement EURL Atlas Négoce', 0, 61200.00)
) AS v (id, piece, ordre, compte, aux, lib, debit, credit)
WHERE NOT EXISTS (SELECT 1 FROM comptaecritures e WHERE e.id = v.id::uuid);

-- A dossier loaded before these pieces had their documents: each piece is tied to its document
-- now, so that the posting of the exercise's documents does not post it a second time.
UPDATE comptapieces p SET document_id = ('0190a1b2-0315-7000-8003-' || right(p.id::text, 12))::uuid, saisie = false
WHERE p.id::text LIKE '0190a1b2-0315-7000-8001-00000000000%' AND p.document_id IS NULL;

-- New pieces of the bank journal go on from these numbers.
INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier)
VALUES ('0190a1b2-0275-7000-8001-000000000003', '0190a1b2-0060-7000-8000-000000000001', 205)
ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = greatest(c.dernier, excluded.dernier);

-- The statement at the end of the second month: the bank's balance is the opening 1 000 000.00,
-- plus the transfer, less the cheque, the cheques' deposit and the direct debit, less the fee.
INSERT INTO comptareleves (id, compte, reference, periode_id, date_releve, solde_releve)
SELECT '0190a1b2-0315-7000-8003-000000000001', '512',
       'REL-' || to_char(date_trunc('year', current_date) + interval '1 month', 'YYYY-MM'),
       '0190a1b2-0060-7000-8000-000000000001',
       (date_trunc('year', current_date) + interval '2 months' - interval '1 day')::date, 1085019.60
WHERE NOT EXISTS (SELECT 1 FROM comptareleves r WHERE r.id = '0190a1b2-0315-7000-8003-000000000001')
  AND NOT EXISTS (SELECT 1 FROM comptareleves r WHERE r.compte = '512'
                     AND r.reference = 'REL-' || to_char(date_trunc('year', current_date) + interval '1 month',
                                                         'YYYY-MM'));
INSERT INTO comptareleves_ecritures (ecriture_id, releve_id)
SELECT v.id::uuid, '0190a1b2-0315-7000-8003-000000000001'
FROM (VALUES
    ('0190a1b2-0275-7000-8003-000000000006'),
    ('0190a1b2-0315-7000-8002-000000000001'),
    ('0190a1b2-0315-7000-8002-000000000004'),
    ('0190a1b2-0315-7000-8002-000000000005'),
    ('0190a1b2-0315-7000-8002-000000000008')
) AS v (id)
WHERE EXISTS (SELECT 1 FROM comptareleves r WHERE r.id = '0190a1b2-0315-7000-8003-000000000001')
  AND EXISTS (SELECT 1 FROM comptaecritures e WHERE e.id = v.id::uuid)
ON CONFLICT (ecriture_id) DO NOTHING;
