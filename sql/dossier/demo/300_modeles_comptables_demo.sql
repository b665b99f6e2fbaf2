-- Demo posting models: the sales, purchase and customer-receipt models of the library on the demo
-- invoice, purchase and receipt categories, and the same on the delivery and receipt notes, the
-- customer credit notes, the workshop repairs and the supplier payments (the categories whose
-- documents move a client's or a supplier's account, so that the books follow the accounts), with
-- the accounts they post to, the VAT accounts of the VAT categories and the clients' auxiliary
-- accounts, so that a demo document previews and posts. Fixed keys keep the script idempotent.

INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp)
SELECT v.id::uuid, v.cpnumero, v.libcompte, left(v.cpnumero, 1)::integer, v.nature, v.parentcp
FROM (VALUES
    ('0190a1b2-0300-7000-8001-000000000001', '380', 'Achats stockés de marchandises', 'A', '3'),
    ('0190a1b2-0300-7000-8001-000000000002', '44566', 'TVA déductible sur biens et services', 'T', '4456'),
    ('0190a1b2-0300-7000-8001-000000000003', '4421', 'Droits de timbre collectés', 'T', '44'),
    ('0190a1b2-0300-7000-8001-000000000004', '4471', 'Autres taxes collectées sur les ventes', 'T', '44')
) AS v (id, cpnumero, libcompte, nature, parentcp)
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = v.cpnumero);

UPDATE cattva SET cp_tva_collectee = '4457', cp_tva_deductible = '44566'
WHERE id IN ('0190a1b2-0120-7000-8001-000000000001', '0190a1b2-0120-7000-8001-000000000002',
             '0190a1b2-0120-7000-8001-000000000003')
  AND cp_tva_collectee IS NULL AND cp_tva_deductible IS NULL;

-- A demo third party's auxiliary account is its code, as the dossier opened them (the demo's own
-- third parties only: a user's are left as the user made them).
UPDATE client SET cpauxilier = codeclient
WHERE cpauxilier = '' AND codeclient <> '' AND datesuppression IS NULL AND typex IN (1, 2, 3)
  AND id::text LIKE '0190a1b2-%';

INSERT INTO comptapiecesmodel (id, libelle, catfact_id, codejournal_id, actif) VALUES
    ('0190a1b2-0300-7000-8002-000000000001', 'Vente de marchandises avec TVA',
     '0190a1b2-0070-7000-8001-000000000001', '0190a1b2-0275-7000-8001-000000000001', true),
    ('0190a1b2-0300-7000-8002-000000000002', 'Achat de marchandises stockées avec TVA',
     '0190a1b2-0070-7000-8001-000000000011', '0190a1b2-0275-7000-8001-000000000002', true),
    ('0190a1b2-0300-7000-8002-000000000003', 'Encaissement client en caisse',
     '0190a1b2-0070-7000-8001-000000000031', '0190a1b2-0275-7000-8001-000000000004', true),
    ('0190a1b2-0300-7000-8002-000000000004', 'Vente sur bon de livraison avec TVA',
     '0190a1b2-0070-7000-8001-000000000002', '0190a1b2-0275-7000-8001-000000000001', true),
    ('0190a1b2-0300-7000-8002-000000000005', 'Avoir client avec TVA',
     '0190a1b2-0070-7000-8001-000000000003', '0190a1b2-0275-7000-8001-000000000001', true),
    ('0190a1b2-0300-7000-8002-000000000006', 'Achat sur bon de réception avec TVA',
     '0190a1b2-0070-7000-8001-000000000012', '0190a1b2-0275-7000-8001-000000000002', true),
    ('0190a1b2-0300-7000-8002-000000000007', 'Règlement fournisseur en caisse',
     '0190a1b2-0070-7000-8001-000000000033', '0190a1b2-0275-7000-8001-000000000004', true),
    ('0190a1b2-0300-7000-8002-000000000008', 'Réparation atelier avec TVA',
     '0190a1b2-0235-7000-8001-000000000001', '0190a1b2-0275-7000-8001-000000000001', true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO comptaecrituresmodel (id, codetmpieces_id, nordre, libelle, typeecriture, source_compte, cpnumero,
                                  source_auxiliaire, sens, script)
SELECT v.id::uuid, v.modele::uuid, v.n, v.libelle, v.portee, 'fixe', v.compte, v.aux, v.sens, v.formule
FROM (VALUES
    ('0190a1b2-0300-7000-8003-000000000001', '0190a1b2-0300-7000-8002-000000000001', 1, 'Tiers', 1, '411',
     'client', 'D', 'DOCUMENT.TTC'),
    ('0190a1b2-0300-7000-8003-000000000002', '0190a1b2-0300-7000-8002-000000000001', 2,
     'Base HT nette de remise globale', 2, '700', 'aucun', 'C', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),
    ('0190a1b2-0300-7000-8003-000000000003', '0190a1b2-0300-7000-8002-000000000001', 3,
     'TVA par catégorie et taux', 3, '4457', 'aucun', 'C', 'TVA.MONTANT'),
    ('0190a1b2-0300-7000-8003-000000000004', '0190a1b2-0300-7000-8002-000000000001', 4, 'Taxes enregistrées', 1,
     '4471', 'aucun', 'C', 'DOCUMENT.TAXE'),
    ('0190a1b2-0300-7000-8003-000000000005', '0190a1b2-0300-7000-8002-000000000001', 5, 'Timbre enregistré', 1,
     '4421', 'aucun', 'C', 'DOCUMENT.TIMBRE'),
    ('0190a1b2-0300-7000-8003-000000000011', '0190a1b2-0300-7000-8002-000000000002', 1, 'Tiers', 1, '401',
     'client', 'C', 'DOCUMENT.TTC'),
    ('0190a1b2-0300-7000-8003-000000000012', '0190a1b2-0300-7000-8002-000000000002', 2,
     'Base HT nette de remise globale', 2, '380', 'aucun', 'D', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),
    ('0190a1b2-0300-7000-8003-000000000013', '0190a1b2-0300-7000-8002-000000000002', 3,
     'TVA par catégorie et taux', 3, '44566', 'aucun', 'D', 'TVA.MONTANT'),
    ('0190a1b2-0300-7000-8003-000000000014', '0190a1b2-0300-7000-8002-000000000002', 4, 'Taxes enregistrées', 1,
     '380', 'aucun', 'D', 'DOCUMENT.TAXE'),
    ('0190a1b2-0300-7000-8003-000000000015', '0190a1b2-0300-7000-8002-000000000002', 5, 'Timbre enregistré', 1,
     '380', 'aucun', 'D', 'DOCUMENT.TIMBRE'),
    ('0190a1b2-0300-7000-8003-000000000021', '0190a1b2-0300-7000-8002-000000000003', 1, 'Tiers', 1, '411',
     'client', 'C', 'DOCUMENT.MONTANT_PAYE'),
    ('0190a1b2-0300-7000-8003-000000000022', '0190a1b2-0300-7000-8002-000000000003', 2, 'Trésorerie', 1, '531',
     'aucun', 'D', 'DOCUMENT.MONTANT_PAYE'),
    -- a delivery note is the sale itself (no invoice is made from the demo's notes)
    ('0190a1b2-0300-7000-8003-000000000031', '0190a1b2-0300-7000-8002-000000000004', 1, 'Tiers', 1, '411',
     'client', 'D', 'DOCUMENT.TTC'),
    ('0190a1b2-0300-7000-8003-000000000032', '0190a1b2-0300-7000-8002-000000000004', 2,
     'Base HT nette de remise globale', 2, '700', 'aucun', 'C', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),
    ('0190a1b2-0300-7000-8003-000000000033', '0190a1b2-0300-7000-8002-000000000004', 3,
     'TVA par catégorie et taux', 3, '4457', 'aucun', 'C', 'TVA.MONTANT'),
    ('0190a1b2-0300-7000-8003-000000000034', '0190a1b2-0300-7000-8002-000000000004', 4, 'Taxes enregistrées', 1,
     '4471', 'aucun', 'C', 'DOCUMENT.TAXE'),
    ('0190a1b2-0300-7000-8003-000000000035', '0190a1b2-0300-7000-8002-000000000004', 5, 'Timbre enregistré', 1,
     '4421', 'aucun', 'C', 'DOCUMENT.TIMBRE'),
    -- the credit note: the sale reversed
    ('0190a1b2-0300-7000-8003-000000000041', '0190a1b2-0300-7000-8002-000000000005', 1, 'Tiers', 1, '411',
     'client', 'C', 'DOCUMENT.TTC'),
    ('0190a1b2-0300-7000-8003-000000000042', '0190a1b2-0300-7000-8002-000000000005', 2,
     'Base HT nette de remise globale', 2, '700', 'aucun', 'D', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),
    ('0190a1b2-0300-7000-8003-000000000043', '0190a1b2-0300-7000-8002-000000000005', 3,
     'TVA par catégorie et taux', 3, '4457', 'aucun', 'D', 'TVA.MONTANT'),
    ('0190a1b2-0300-7000-8003-000000000044', '0190a1b2-0300-7000-8002-000000000005', 4, 'Taxes enregistrées', 1,
     '4471', 'aucun', 'D', 'DOCUMENT.TAXE'),
    ('0190a1b2-0300-7000-8003-000000000045', '0190a1b2-0300-7000-8002-000000000005', 5, 'Timbre enregistré', 1,
     '4421', 'aucun', 'D', 'DOCUMENT.TIMBRE'),
    -- a receipt note is the purchase itself
    ('0190a1b2-0300-7000-8003-000000000051', '0190a1b2-0300-7000-8002-000000000006', 1, 'Tiers', 1, '401',
     'client', 'C', 'DOCUMENT.TTC'),
    ('0190a1b2-0300-7000-8003-000000000052', '0190a1b2-0300-7000-8002-000000000006', 2,
     'Base HT nette de remise globale', 2, '380', 'aucun', 'D', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),
    ('0190a1b2-0300-7000-8003-000000000053', '0190a1b2-0300-7000-8002-000000000006', 3,
     'TVA par catégorie et taux', 3, '44566', 'aucun', 'D', 'TVA.MONTANT'),
    ('0190a1b2-0300-7000-8003-000000000054', '0190a1b2-0300-7000-8002-000000000006', 4, 'Taxes enregistrées', 1,
     '380', 'aucun', 'D', 'DOCUMENT.TAXE'),
    ('0190a1b2-0300-7000-8003-000000000055', '0190a1b2-0300-7000-8002-000000000006', 5, 'Timbre enregistré', 1,
     '380', 'aucun', 'D', 'DOCUMENT.TIMBRE'),
    ('0190a1b2-0300-7000-8003-000000000061', '0190a1b2-0300-7000-8002-000000000007', 1, 'Tiers', 1, '401',
     'client', 'D', 'DOCUMENT.MONTANT_PAYE'),
    ('0190a1b2-0300-7000-8003-000000000062', '0190a1b2-0300-7000-8002-000000000007', 2, 'Trésorerie', 1, '531',
     'aucun', 'C', 'DOCUMENT.MONTANT_PAYE'),
    -- a workshop repair is a service sold
    ('0190a1b2-0300-7000-8003-000000000071', '0190a1b2-0300-7000-8002-000000000008', 1, 'Tiers', 1, '411',
     'client', 'D', 'DOCUMENT.TTC'),
    ('0190a1b2-0300-7000-8003-000000000072', '0190a1b2-0300-7000-8002-000000000008', 2,
     'Base HT nette de remise globale', 2, '706', 'aucun', 'C', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),
    ('0190a1b2-0300-7000-8003-000000000073', '0190a1b2-0300-7000-8002-000000000008', 3,
     'TVA par catégorie et taux', 3, '4457', 'aucun', 'C', 'TVA.MONTANT'),
    ('0190a1b2-0300-7000-8003-000000000074', '0190a1b2-0300-7000-8002-000000000008', 4, 'Taxes enregistrées', 1,
     '4471', 'aucun', 'C', 'DOCUMENT.TAXE'),
    ('0190a1b2-0300-7000-8003-000000000075', '0190a1b2-0300-7000-8002-000000000008', 5, 'Timbre enregistré', 1,
     '4421', 'aucun', 'C', 'DOCUMENT.TIMBRE')
) AS v (id, modele, n, libelle, portee, compte, aux, sens, formule)
WHERE NOT EXISTS (SELECT 1 FROM comptaecrituresmodel e WHERE e.id = v.id::uuid);
