-- The year-end closing carries stocks and balances as opening documents of their categories:
-- the stock categories, account categories and treasury accounts of the demo that had none get
-- an opening category of their own (new categories, so that no existing document moves
-- otherwise). And the company record is filled.

INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES
    ('0190a1b2-0296-7000-8001-000000000001', 'Report stock dépôt', 8, 'RSD#####'),
    ('0190a1b2-0296-7000-8001-000000000002', 'Report stock principal', 8, 'RSP#####'),
    ('0190a1b2-0296-7000-8001-000000000003', 'Report stock marchandises', 8, 'RSM#####'),
    ('0190a1b2-0296-7000-8001-000000000004', 'Report stock matériaux', 8, 'RSX#####'),
    ('0190a1b2-0296-7000-8001-000000000005', 'Report solde compte général', 12, 'RCG#####'),
    ('0190a1b2-0296-7000-8001-000000000006', 'Report solde chantiers', 12, 'RCC#####'),
    ('0190a1b2-0296-7000-8001-000000000007', 'Report chèques en attente', 17, 'RCA#####'),
    ('0190a1b2-0296-7000-8001-000000000008', 'Report banque BDL 2', 17, 'RBB#####')
ON CONFLICT (id) DO NOTHING;

INSERT INTO docstock (id, codecat_id, catfact_id)
SELECT v.id::uuid, v.cat::uuid, v.doc::uuid FROM (VALUES
    ('0190a1b2-0296-7000-8002-000000000001', '0190a1b2-0200-7000-8001-000000000001', '0190a1b2-0296-7000-8001-000000000001'),
    ('0190a1b2-0296-7000-8002-000000000002', '0190a1b2-0120-7000-8002-000000000001', '0190a1b2-0296-7000-8001-000000000002'),
    ('0190a1b2-0296-7000-8002-000000000003', '0190a1b2-0101-7000-8003-000000000001', '0190a1b2-0296-7000-8001-000000000003'),
    ('0190a1b2-0296-7000-8002-000000000004', '0190a1b2-0101-7000-8003-000000000002', '0190a1b2-0296-7000-8001-000000000004')
) v(id, cat, doc)
WHERE EXISTS (SELECT 1 FROM catstock c WHERE c.id = v.cat::uuid)
  AND NOT EXISTS (SELECT 1 FROM docstock d JOIN catfacture cf ON cf.id = d.catfact_id AND cf.typex = 8
                  WHERE d.codecat_id = v.cat::uuid)
ON CONFLICT (id) DO NOTHING;

UPDATE catcomptecli SET catfactinit_id = '0190a1b2-0296-7000-8001-000000000005'
WHERE id = '0190a1b2-0101-7000-8004-000000000001' AND catfactinit_id IS NULL;
UPDATE catcomptecli SET catfactinit_id = '0190a1b2-0296-7000-8001-000000000006'
WHERE id = '0190a1b2-0101-7000-8004-000000000002' AND catfactinit_id IS NULL;
UPDATE tresorerie SET catfactinit_id = '0190a1b2-0296-7000-8001-000000000007'
WHERE id = '0190a1b2-0070-7000-800a-000000000002' AND catfactinit_id IS NULL;
UPDATE tresorerie SET catfactinit_id = '0190a1b2-0296-7000-8001-000000000008'
WHERE id = '0190a1b2-0290-7000-800a-000000000001' AND catfactinit_id IS NULL;

UPDATE entreprise SET
    nom1 = 'SARL Atlas Distribution', nom2 = 'Atlas Distribution', adresse1 = 'Zone industrielle Ben Boulaid',
    adresse2 = '09000 Blida', tel1 = '025 41 22 10', fax1 = '025 41 22 11', email1 = 'contact@atlas-distribution.dz',
    capitalsocial = '10 000 000 DA', matfiscal = '000916012345678', artimpos = '09016543210',
    regcom = '09/00-0123456B16', nis = '000916012345678', rib1 = '00400123000123456789',
    lib1 = 'Grossiste en matériaux et quincaillerie', datecreation = localtimestamp
WHERE nom1 IS NULL;
