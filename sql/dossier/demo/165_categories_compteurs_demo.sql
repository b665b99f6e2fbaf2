-- Demo rows of the category pages: the counter mode and remarks of a few categories, the
-- detailed accounts of the block category, a production category tied to its production,
-- composition and charge document categories (the composition category allowed with the
-- production one through a link category), and two production records to number.

UPDATE catclient SET usecompteur = true, observation = 'Clients comptoir'
WHERE id = '0190a1b2-0070-7000-8005-000000000001' AND usecompteur IS NULL;
UPDATE catclient SET usecompteur = false
WHERE id = '0190a1b2-0070-7000-8005-000000000003' AND usecompteur IS NULL;

UPDATE catarticle SET usecompteur = true, catart = '1', observation = 'Production de l''usine'
WHERE id = '0190a1b2-0070-7000-8004-000000000001' AND usecompteur IS NULL;
UPDATE catarticle SET usecompteur = true, catart = '1'
WHERE id = '0190a1b2-0070-7000-8004-000000000002' AND usecompteur IS NULL;

INSERT INTO catarticle_compta (catarticle_id, cp_stock, cp_achat, cp_vente, cp_variation, cp_consommation)
VALUES ('0190a1b2-0070-7000-8004-000000000001', '355', NULL, '701', '724', NULL)
ON CONFLICT (catarticle_id) DO NOTHING;

INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES
    ('0190a1b2-0165-7000-8001-000000000001', 9, 'Compositions de la production',
     '0190a1b2-0070-7000-8001-000000000051')
ON CONFLICT (id) DO NOTHING;
INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id) VALUES
    ('0190a1b2-0165-7000-8002-000000000001', 9, '0190a1b2-0165-7000-8001-000000000001',
     '0190a1b2-0070-7000-8001-000000000052')
ON CONFLICT (id) DO NOTHING;

UPDATE catproduction SET fmtcode = 'PRD#####', observation = 'Atelier blocs',
       catfactprod_id = '0190a1b2-0070-7000-8001-000000000051',
       catfactcomp_id = '0190a1b2-0070-7000-8001-000000000052',
       catfactchar_id = '0190a1b2-0070-7000-8001-000000000045'
WHERE id = '0190a1b2-0070-7000-8008-000000000001' AND fmtcode IS NULL;

INSERT INTO production (id, codecat_id, designation, numprod, dateprod) VALUES
    ('0190a1b2-0165-7000-8003-000000000001', '0190a1b2-0070-7000-8008-000000000001',
     'Parpaings de 15 - semaine 1', 'PRD00001', '2026-01-05 08:00'),
    ('0190a1b2-0165-7000-8003-000000000002', '0190a1b2-0070-7000-8008-000000000001',
     'Parpaings de 20 - semaine 1', 'PRD00002', '2026-01-06 08:00')
ON CONFLICT (id) DO NOTHING;
