-- Demo numbering, switches and discounts of the document categories, store tags and treasury
-- accounts.

UPDATE catfacture SET fmtcode = 'FV@yy/#####', flgtva = true, flgtimbre = true, flgca = true, arrondi = 2,
                      moderemise = 0, flgmarge = true, flgcheckpoint = true
WHERE id = '0190a1b2-0070-7000-8001-000000000001';
UPDATE catfacture SET fmtcode = 'BL@tag-#####', flgtva = true, moderemise = 1,
                      catpayrem_id = '0190a1b2-0070-7000-8009-000000000001'
WHERE id = '0190a1b2-0070-7000-8001-000000000002';
UPDATE catfacture SET fmtcode = 'AV@yy/####', flgtva = true, arrondi = 2
WHERE id = '0190a1b2-0070-7000-8001-000000000003';
UPDATE catfacture SET fmtcode = 'DV@yy/####', flgtva = true, catbreserv = '0190a1b2-0070-7000-8001-000000000001',
                      delaireserve = 15
WHERE id = '0190a1b2-0070-7000-8001-000000000005';
UPDATE catfacture SET fmtcode = 'FA@yy/#####', flgtva = true, flgtaxe = true, flgpuachat = true
WHERE id = '0190a1b2-0070-7000-8001-000000000011';
-- the purchase receipts take the highest number of the exercise plus one
UPDATE catfacture SET fmtcode = 'BR#####', usecompteur = false
WHERE id = '0190a1b2-0070-7000-8001-000000000012';
UPDATE catfacture SET fmtcode = 'IMP@yy-###'
WHERE id = '0190a1b2-0070-7000-8001-000000000014';
UPDATE catfacture SET fmtcode = 'TR@tag-####'
WHERE id = '0190a1b2-0070-7000-8001-000000000021';

-- The counters stand at the highest number of the demo's documents of their mask, so that a new
-- document continues after them.
INSERT INTO compteur_code (noeud, fmt, tag, annee, valeur) VALUES
    ('', 'FV@yy/#####', '', extract(year FROM current_date)::integer, 60),
    ('', 'BL@tag-#####', 'BLI', 0, 19),
    ('', 'BL@tag-#####', 'BFK', 0, 6),
    ('', 'FA@yy/#####', '', extract(year FROM current_date)::integer, 32),
    ('', 'AV@yy/####', '', extract(year FROM current_date)::integer, 3),
    ('', 'DV@yy/####', '', extract(year FROM current_date)::integer, 7)
ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = greatest(compteur_code.valeur, EXCLUDED.valeur);

UPDATE magazin SET tag = 'BLI' WHERE id = '0190a1b2-0070-7000-8006-000000000001';
UPDATE magazin SET tag = 'BFK' WHERE id = '0190a1b2-0070-7000-8006-000000000002';

INSERT INTO catpayrem (id, categorie, remise, toutcli, toutart, verrou, typex) VALUES
    ('0190a1b2-0070-7000-8009-000000000001', 'Remise revendeurs', 5, 'O', 'O', 'N', 1),
    ('0190a1b2-0070-7000-8009-000000000002', 'Remise entreprises du BTP', 8, 'N', 'O', 'O', 1)
ON CONFLICT (id) DO NOTHING;

-- Treasury categories and accounts: the cash desk of the central store, the cheques waiting for
-- remittance and the bank account.
INSERT INTO catfacture (id, categorie, typex) VALUES
    ('0190a1b2-0070-7000-8001-000000000061', 'Trésorerie initiale caisse', 17),
    ('0190a1b2-0070-7000-8001-000000000062', 'Mouvements de caisse', 18),
    ('0190a1b2-0070-7000-8001-000000000063', 'Régularisation de caisse', 25),
    ('0190a1b2-0070-7000-8001-000000000064', 'Chèques à remettre', 18),
    ('0190a1b2-0070-7000-8001-000000000065', 'Trésorerie initiale banque', 17),
    ('0190a1b2-0070-7000-8001-000000000066', 'Mouvements bancaires', 18),
    ('0190a1b2-0070-7000-8001-000000000067', 'Régularisation bancaire', 25)
ON CONFLICT (id) DO NOTHING;

INSERT INTO tresorerie (id, typex, catfactinit_id, catfact_id, catregul_id, nocompte, nombanque, cpnumero, flgesc)
VALUES
    ('0190a1b2-0070-7000-800a-000000000001', 1, '0190a1b2-0070-7000-8001-000000000061',
     '0190a1b2-0070-7000-8001-000000000062', '0190a1b2-0070-7000-8001-000000000063', '', 'Caisse magasin central',
     '531000', false),
    ('0190a1b2-0070-7000-800a-000000000002', 2, NULL, '0190a1b2-0070-7000-8001-000000000064', NULL, '',
     'Chèques en attente de remise', '511000', false),
    ('0190a1b2-0070-7000-800a-000000000003', 3, '0190a1b2-0070-7000-8001-000000000065',
     '0190a1b2-0070-7000-8001-000000000066', '0190a1b2-0070-7000-8001-000000000067', '00400123000123456789',
     'BDL Blida', '512100', true)
ON CONFLICT (id) DO NOTHING;
