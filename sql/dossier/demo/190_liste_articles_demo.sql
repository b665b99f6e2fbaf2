-- Demo rows of the article list: a third store, a second brand, stock movements of the building
-- materials in each store, a rental machine and an inactive article, a lot barcode.

INSERT INTO magazin (id, nom) VALUES ('0190a1b2-0190-7000-8001-000000000001', 'Showroom Alger')
ON CONFLICT (id) DO NOTHING;

INSERT INTO marque (id, nom) VALUES ('0190a1b2-0190-7000-8002-000000000001', 'Cosider Blocs')
ON CONFLICT (id) DO NOTHING;

INSERT INTO article (id, codecat_id, typex, codearticle, reference, designation, unite, qutcarton, qutpalette,
                     tvaachat, tvavente, cpnumero, isactif, codeabarre)
VALUES
    ('0190a1b2-0190-7000-8003-000000000001', '0190a1b2-0070-7000-8004-000000000006', 9, 'ENG001', 'BET350',
     'Bétonnière 350 L', 'Jour', 1, NULL, 19, 19, '706', 'O', NULL),
    ('0190a1b2-0190-7000-8003-000000000002', '0190a1b2-0070-7000-8004-000000000001', 1, 'PAR0003', 'P10',
     'Parpaing creux 10x20x50 (ancien modèle)', 'U', 1, 150, 19, 19, '701', 'N', '6130000100036')
ON CONFLICT (id) DO NOTHING;

UPDATE lot SET codeabarre = '6130000900017'
WHERE id = '0190a1b2-0125-7000-8009-000000000001' AND codeabarre IS NULL;

INSERT INTO mvtstockart (id, catstock_id, codeperiode_id, mag_id, codeart_id, datemvt, quantite, prixunit, coutunit)
VALUES
    ('0190a1b2-0190-7000-8004-000000000001', '0190a1b2-0125-7000-8005-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0125-7000-800a-000000000001', date_trunc('month', localtimestamp), 1200, 70, 72),
    ('0190a1b2-0190-7000-8004-000000000002', '0190a1b2-0125-7000-8005-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0070-7000-8006-000000000002',
     '0190a1b2-0125-7000-800a-000000000001', date_trunc('month', localtimestamp), 650, 70, 72),
    ('0190a1b2-0190-7000-8004-000000000003', '0190a1b2-0125-7000-8005-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0190-7000-8001-000000000001',
     '0190a1b2-0125-7000-800a-000000000001', date_trunc('month', localtimestamp), 40, 71, 73),
    ('0190a1b2-0190-7000-8004-000000000004', '0190a1b2-0125-7000-8005-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0125-7000-800a-000000000003', date_trunc('month', localtimestamp), 210, 1180, 1210),
    ('0190a1b2-0190-7000-8004-000000000005', '0190a1b2-0125-7000-8005-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0125-7000-800a-000000000003', date_trunc('day', localtimestamp), -230, 1450, 1210),
    ('0190a1b2-0190-7000-8004-000000000006', '0190a1b2-0125-7000-8005-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0070-7000-8006-000000000002',
     '0190a1b2-0125-7000-800a-000000000002', date_trunc('month', localtimestamp), 800, 60, 62)
ON CONFLICT (id) DO NOTHING;
