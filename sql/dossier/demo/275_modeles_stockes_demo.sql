-- Stored models of the demo dossier: keys of the report models of the menus and of the print
-- models, the parameters of two reports, an export script and a user list with their classes.
UPDATE rapport r SET cle = k.cle
FROM (VALUES
    ('0190a1b2-0070-7000-8009-000000000001'::uuid, 'RAP0001'), ('0190a1b2-0070-7000-8009-000000000002'::uuid, 'RAP0002'),
    ('0190a1b2-0070-7000-8009-000000000003'::uuid, 'RAP0003'), ('0190a1b2-0070-7000-8009-000000000011'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000012'::uuid, 'RAP0002'), ('0190a1b2-0070-7000-8009-000000000021'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000022'::uuid, 'RAP0002'), ('0190a1b2-0070-7000-8009-000000000031'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000032'::uuid, 'RAP0002'), ('0190a1b2-0070-7000-8009-000000000041'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000042'::uuid, 'RAP0002'), ('0190a1b2-0070-7000-8009-000000000051'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000052'::uuid, 'RAP0002'), ('0190a1b2-0070-7000-8009-000000000061'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000062'::uuid, 'RAP0002'), ('0190a1b2-0070-7000-8009-000000000071'::uuid, 'RAP0001'),
    ('0190a1b2-0070-7000-8009-000000000072'::uuid, 'RAP0002'),
    ('0190a1b2-0120-7000-8001-000000000001'::uuid, 'IMP0001'), ('0190a1b2-0120-7000-8001-000000000002'::uuid, 'IMP0002'),
    ('0190a1b2-0120-7000-8001-000000000003'::uuid, 'IMP0003'), ('0190a1b2-0120-7000-8001-000000000004'::uuid, 'IMP0004'),
    ('0190a1b2-0120-7000-8001-000000000005'::uuid, 'IMP0005'), ('0190a1b2-0120-7000-8001-000000000011'::uuid, 'BAIL0001'),
    ('0190a1b2-0120-7000-8001-000000000021'::uuid, 'PROD0001')
) AS k (id, cle)
WHERE r.id = k.id AND r.cle = '';

-- The sales journal asks for a period and a client category; the stock state for a store.
INSERT INTO listparamrap (id, coderap_id, param, typex, titre, valeur, datecreation) VALUES
    ('0190a1b2-0275-7000-8001-000000000001', '0190a1b2-0070-7000-8009-000000000002', 'DATEDEB', 3, 'Période du :',
     '2026-01-01T00:00:00', '2026-01-05 09:00:00+01'),
    ('0190a1b2-0275-7000-8001-000000000002', '0190a1b2-0070-7000-8009-000000000002', 'DATEFIN', 3, 'Au:',
     '2026-12-31T23:59:59', '2026-01-05 09:00:01+01'),
    ('0190a1b2-0275-7000-8001-000000000003', '0190a1b2-0070-7000-8009-000000000002', 'CATCLI', 30,
     'Choisir la catégorie des tièrs', '', '2026-01-05 09:00:02+01'),
    ('0190a1b2-0275-7000-8001-000000000004', '0190a1b2-0070-7000-8009-000000000042', 'MAG', 54, 'Choisir un magasin',
     '', '2026-01-05 09:00:03+01')
ON CONFLICT (id) DO NOTHING;

-- Export scripts and user lists: an application with one class each.
INSERT INTO catapplication (id, categorie) VALUES
    ('0190a1b2-0275-7000-8002-000000000001', 'Échanges de données'),
    ('0190a1b2-0275-7000-8002-000000000002', 'Listes personnalisées')
ON CONFLICT (id) DO NOTHING;
INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES
    ('0190a1b2-0275-7000-8003-000000000001', '0190a1b2-0275-7000-8002-000000000001', 'Transferts vers les dépôts', ''),
    ('0190a1b2-0275-7000-8003-000000000002', '0190a1b2-0275-7000-8002-000000000002', 'Listes commerciales', '')
ON CONFLICT (id) DO NOTHING;

INSERT INTO exportdata (id, codeclass_id, cle, titre, contenu, blobdate, outputfile, separateur) VALUES
    ('0190a1b2-0275-7000-8004-000000000001', '0190a1b2-0275-7000-8003-000000000001', 'EXP0001',
     'Articles et tarifs du dépôt',
     E'PARAMSQL=CATART=\r\nTABLE=ARTICLE\r\nADDFIELDS\r\nSELECT a.* FROM article a\r\n WHERE a.datesuppression IS NULL AND (@@CATART IS NULL OR a.codecat_id = @@CATART);\r\nFILLFILEF=FALSE\r\n',
     '2026-01-05 09:00:00+01', 'export/articles.csv', ';')
-- An earlier demo delivered this script without the commands that write its rows: it is mended
-- while it is still the one delivered, never once a user has changed it.
ON CONFLICT (id) DO UPDATE SET contenu = EXCLUDED.contenu
WHERE exportdata.contenu = E'PARAMSQL=CATART=\r\nTABLE=ARTICLE\r\nSELECT a.* FROM article a\r\n WHERE a.codecat_id = @@CATART;\r\n';
INSERT INTO listexportdata (id, codexport_id, param, typex, titre, valeur, datecreation) VALUES
    ('0190a1b2-0275-7000-8005-000000000001', '0190a1b2-0275-7000-8004-000000000001', 'CATART', 14,
     'Choisir la catégorie des articles', '', '2026-01-05 09:00:00+01')
ON CONFLICT (id) DO NOTHING;

INSERT INTO userliste (id, codeclass_id, cle, titre, contenu, blobdate, keyfieldname) VALUES
    ('0190a1b2-0275-7000-8006-000000000001', '0190a1b2-0275-7000-8003-000000000002', 'LST0001',
     'Clients d''une catégorie',
     E'SELECT c.id, c.codeclient, c.raisonsociale, c.adresse\r\nFROM client c\r\nWHERE c.datesuppression IS NULL\r\n  AND (CAST(:CATCLI AS uuid) IS NULL OR c.codecat_id = CAST(:CATCLI AS uuid))\r\nORDER BY c.codeclient',
     '2026-01-05 09:00:00+01', 'id')
-- "Tous / Aucun filtre" leaves the category empty: every client then, as the list's title says.
ON CONFLICT (id) DO UPDATE SET contenu = EXCLUDED.contenu
WHERE userliste.contenu = E'SELECT c.id, c.codeclient, c.raisonsociale, c.adresse\r\nFROM client c\r\nWHERE c.codecat_id = :CATCLI\r\nORDER BY c.codeclient';
INSERT INTO userlistparam (id, codeuser_id, param, typex, titre, valeur, datecreation) VALUES
    ('0190a1b2-0275-7000-8007-000000000001', '0190a1b2-0275-7000-8006-000000000001', 'CATCLI', 30,
     'Choisir la catégorie des tièrs', '', '2026-01-05 09:00:00+01')
ON CONFLICT (id) DO NOTHING;
INSERT INTO userlistcolumn (id, codeuser_id, titre, fieldname, visible, format, datecreation) VALUES
    ('0190a1b2-0275-7000-8008-000000000001', '0190a1b2-0275-7000-8006-000000000001', 'id', 'id', false, '', '2026-01-05 09:00:00+01'),
    ('0190a1b2-0275-7000-8008-000000000002', '0190a1b2-0275-7000-8006-000000000001', 'Code', 'codeclient', true, '', '2026-01-05 09:00:01+01'),
    ('0190a1b2-0275-7000-8008-000000000003', '0190a1b2-0275-7000-8006-000000000001', 'Raison sociale', 'raisonsociale', true, '', '2026-01-05 09:00:02+01'),
    ('0190a1b2-0275-7000-8008-000000000004', '0190a1b2-0275-7000-8006-000000000001', 'Adresse', 'adresse', true, '', '2026-01-05 09:00:03+01')
ON CONFLICT (id) DO NOTHING;

-- The documents chosen in a list, exported through a script of the document print models: it
-- receives their ids in CODEFACTS.
INSERT INTO exportdata (id, codeclass_id, cle, titre, contenu, blobdate, outputfile, separateur) VALUES
    ('0190a1b2-0275-7000-8004-000000000002', '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'IMP0101',
     'Documents choisis',
     E'PARAMSQL=CODEFACTS=\r\nTABLE=FACTURE\r\nADDNAMESQL\r\nSELECT f.id, f.numfact, f.datefact, f.codecli_id, f.montantht, f.ttc\r\nFROM facture f\r\nWHERE f.id = ANY(@@CODEFACTS);\r\nFILLFILEF=FALSE\r\n',
     '2026-01-05 09:00:00+01', 'export/documents.csv', ';')
ON CONFLICT (id) DO UPDATE SET contenu = EXCLUDED.contenu
WHERE exportdata.contenu = E'PARAMSQL=CODEFACTS=\r\nTABLE=FACTURE\r\nSELECT f.id, f.numfact, f.datefact, f.codecli_id, f.montantht, f.ttc\r\nFROM facture f\r\nWHERE f.id = ANY(@@CODEFACTS);\r\n';
INSERT INTO listexportdata (id, codexport_id, param, typex, titre, valeur, datecreation) VALUES
    ('0190a1b2-0275-7000-8005-000000000002', '0190a1b2-0275-7000-8004-000000000002', 'CODEFACTS', 2,
     'Documents', '', '2026-01-05 09:00:00+01')
ON CONFLICT (id) DO NOTHING;

-- The clients list opens the third-party record of the focused row.
INSERT INTO userlistaction (id, codeuser_id, typex, fieldname, datecreation) VALUES
    ('0190a1b2-0275-7000-800a-000000000001', '0190a1b2-0275-7000-8006-000000000001',
     '{65797597-3E54-4108-AC28-043409C1920B}', 'id', '2026-01-05 09:00:00+01')
ON CONFLICT (id) DO NOTHING;
