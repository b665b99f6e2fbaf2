-- The settings window: every list branch holds rows, a VAT category names its account, price
-- categories carry their defaults, and two bank accounts share one bank name (the tree then shows
-- each with its number).

UPDATE cattva SET cpnumero = '445710', iduser_id = '00000000-0000-0000-0000-000000000000'
WHERE id = '0190a1b2-0120-7000-8001-000000000003' AND cpnumero IS NULL;
UPDATE cattva SET cpnumero = '445720', iduser_id = '00000000-0000-0000-0000-000000000000'
WHERE id = '0190a1b2-0120-7000-8001-000000000002' AND cpnumero IS NULL;

UPDATE catprix SET margebenef = 30, modecalcul = 1, observation = 'Clients au comptoir', flag = 'DET'
WHERE id = '0190a1b2-0095-7000-8001-000000000001' AND observation IS NULL;
UPDATE catprix SET margebenef = 15, modecalcul = 2, observation = 'Revendeurs et grossistes', flag = 'REV'
WHERE id = '0190a1b2-0095-7000-8001-000000000002' AND observation IS NULL;

UPDATE marque SET observation = 'Ciments et bétons' WHERE id = '0190a1b2-0125-7000-8008-000000000001'
    AND observation IS NULL;
UPDATE magazin SET observation = 'Vente au comptoir' WHERE id = '0190a1b2-0070-7000-8006-000000000001'
    AND observation IS NULL;
UPDATE catstock SET observation = 'Marchandises revendues en l''état'
WHERE id = '0190a1b2-0101-7000-8003-000000000001' AND observation IS NULL;
UPDATE catcomptecli SET observation = 'Compte courant des tiers'
WHERE id = '0190a1b2-0101-7000-8004-000000000001' AND observation IS NULL;

INSERT INTO taxes (id, lib, observation) VALUES
    ('0190a1b2-0290-7000-8001-000000000001', 'Droit de timbre', 'Paiements en espèces'),
    ('0190a1b2-0290-7000-8001-000000000002', 'Taxe de formation professionnelle', NULL)
ON CONFLICT (id) DO NOTHING;

INSERT INTO fluxtresorerie (id, categorie, observation) VALUES
    ('0190a1b2-0290-7000-8002-000000000001', 'Encaissements clients', NULL),
    ('0190a1b2-0290-7000-8002-000000000002', 'Décaissements fournisseurs', NULL),
    ('0190a1b2-0290-7000-8002-000000000003', 'Salaires et charges sociales', 'Paie mensuelle')
ON CONFLICT (id) DO NOTHING;

INSERT INTO racdocuments (id, nom, catfact_id) VALUES
    ('0190a1b2-0290-7000-8003-000000000001', 'Chèques à remettre', '0190a1b2-0070-7000-8001-000000000064')
ON CONFLICT (id) DO NOTHING;

-- A second account at the bank of the demo's first one.
INSERT INTO tresorerie (id, typex, nocompte, nombanque, cpnumero, flgesc) VALUES
    ('0190a1b2-0290-7000-800a-000000000001', 3, '00400123000987654321', 'BDL Blida', '512110', false)
ON CONFLICT (id) DO NOTHING;
