-- A recipe and a run made from it: composition COMP-0002 makes 100 hollow blocks from 2 bags of
-- cement and 0.5 m3 of sand; production BP-0002 made 500 blocks from it, so it consumed five
-- times the materials at their average cost (10 bags at 800 DA, 2.5 m3 at 2400 DA: 14 000 DA),
-- which puts a block at 28 DA.
INSERT INTO article (id, iduser_id, codecat_id, typex, codearticle, reference, designation, unite, qutcarton,
                     tvaachat, tvavente)
VALUES ('0190a1b2-0260-7000-8001-000000000001', '018f0000-0000-7000-8000-000000000021',
        '0190a1b2-0070-7000-8004-000000000002', 2, 'REV00260', 'SAB04', 'Sable 0/4 lavé', 'm3', 1, 19, 19)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, designation, mag_id, montantht, ttc)
VALUES
    ('0190a1b2-0260-7000-8002-000000000001', 11, '0190a1b2-0070-7000-8001-000000000052',
     '0190a1b2-0060-7000-8000-000000000001', 'COMP-0002', date_trunc('year', current_date) + interval '2 days',
     'Parpaing creux 15x20x50', '0190a1b2-0070-7000-8006-000000000001', 0, 0),
    ('0190a1b2-0260-7000-8002-000000000002', 9, '0190a1b2-0070-7000-8001-000000000051',
     '0190a1b2-0060-7000-8000-000000000001', 'BP-0002',
     date_trunc('year', current_date) + interval '8 days 9 hours', 'Production parpaings semaine 2',
     '0190a1b2-0070-7000-8006-000000000001', 14000, 14000)
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeart_id, mag_id, quantite, quantunite, prixuht, cump,
                         montantht, nordre, nordredup, codefactartcompos_id, numdoc, compquantite, compquantunite)
VALUES
    -- The composition: its product, then its materials.
    ('0190a1b2-0260-7000-8003-000000000001', 11, '0190a1b2-0260-7000-8002-000000000001',
     '0190a1b2-0125-7000-800a-000000000001', '0190a1b2-0070-7000-8006-000000000001', 100, 100, 0, 0, 0, 1, 1,
     NULL, NULL, NULL, NULL),
    ('0190a1b2-0260-7000-8003-000000000002', -11, '0190a1b2-0260-7000-8002-000000000001',
     '0190a1b2-0125-7000-800a-000000000003', '0190a1b2-0070-7000-8006-000000000001', 2, 2, 800, 800, 1600, 1, 1,
     NULL, NULL, NULL, NULL),
    ('0190a1b2-0260-7000-8003-000000000003', -11, '0190a1b2-0260-7000-8002-000000000001',
     '0190a1b2-0260-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001', 0.5, 0.5, 2400, 2400, 1200,
     2, 1, NULL, NULL, NULL, NULL),
    -- The production: the same lines scaled by five, each naming the composition.
    ('0190a1b2-0260-7000-8003-000000000004', 9, '0190a1b2-0260-7000-8002-000000000002',
     '0190a1b2-0125-7000-800a-000000000001', '0190a1b2-0070-7000-8006-000000000001', 500, 500, 28, 0, 14000, 1, 1,
     '0190a1b2-0260-7000-8002-000000000001', 'COMP-0002', 100, 100),
    ('0190a1b2-0260-7000-8003-000000000005', -9, '0190a1b2-0260-7000-8002-000000000002',
     '0190a1b2-0125-7000-800a-000000000003', '0190a1b2-0070-7000-8006-000000000001', 10, 10, 800, 800, 8000, 1, 1,
     '0190a1b2-0260-7000-8002-000000000001', 'COMP-0002', 2, 2),
    ('0190a1b2-0260-7000-8003-000000000006', -9, '0190a1b2-0260-7000-8002-000000000002',
     '0190a1b2-0260-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001', 2.5, 2.5, 2400, 2400, 6000,
     2, 1, '0190a1b2-0260-7000-8002-000000000001', 'COMP-0002', 0.5, 0.5)
ON CONFLICT (id) DO NOTHING;
