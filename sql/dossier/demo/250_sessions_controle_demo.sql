-- Demo field-sales sessions: the field user Mourad Haddad with a session in each situation. The
-- session in progress follows the "TOURNÉE MITIDJA" tour: two sales, a client payment, a client
-- order, a charge, two visits, a GPS track and journal entries. ADMIN is the controller.

INSERT INTO utilisateurs (id, username, nom, actif, mag_id, suivigps, controleurcession)
VALUES ('0190a1b2-0250-7000-8001-000000000001', 'MHADDAD', 'Mourad Haddad', true,
        '0190a1b2-0070-7000-8006-000000000001', true, false)
ON CONFLICT DO NOTHING;

-- Where the tour's clients are.
UPDATE client SET gpslatitude = v.lat, gpslongitude = v.lon
FROM (VALUES ('0190a1b2-0095-7000-8003-000000000001'::uuid, 36.4703, 2.8277),
             ('0190a1b2-0100-7000-8001-000000000001'::uuid, 36.5214, 2.9080),
             ('0190a1b2-0100-7000-8001-000000000002'::uuid, 36.5450, 2.9860)) AS v (id, lat, lon)
WHERE client.id = v.id AND client.gpslatitude IS NULL;

INSERT INTO sessioncontrol (id, iduser_id, codeperiode_id, noeud, nocession, utilisateur_id, mag_id, codeprospec_id,
                            datedeb, dateusercloture, datefin, notecession, observation, datecreation)
VALUES
    ('0190a1b2-0250-7000-8002-000000000001', '018f0000-0000-7000-8000-000000000021',
     '0190a1b2-0060-7000-8000-000000000001', '', 'Tournée Blida (semaine 1)', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', NULL, localtimestamp - interval '20 days',
     localtimestamp - interval '19 days 14 hours', localtimestamp - interval '19 days', 16, 'Bonne tournée',
     localtimestamp - interval '20 days'),
    ('0190a1b2-0250-7000-8002-000000000002', '018f0000-0000-7000-8000-000000000021',
     '0190a1b2-0060-7000-8000-000000000001', '', 'Tournée Blida (semaine 2)', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', NULL, localtimestamp - interval '10 days',
     localtimestamp - interval '9 days 14 hours', NULL, 0, NULL, localtimestamp - interval '10 days'),
    ('0190a1b2-0250-7000-8002-000000000003', '018f0000-0000-7000-8000-000000000021',
     '0190a1b2-0060-7000-8000-000000000001', '', 'Tournée Mitidja', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0245-7000-8001-000000000001',
     localtimestamp - interval '6 hours', NULL, NULL, 0, NULL, localtimestamp - interval '7 hours'),
    ('0190a1b2-0250-7000-8002-000000000004', '018f0000-0000-7000-8000-000000000021',
     '0190a1b2-0060-7000-8000-000000000001', '', 'Tournée de demain', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', NULL, NULL, NULL, NULL, 0, 'Préparée par le contrôleur',
     localtimestamp - interval '1 hour')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id, iduser_id,
                     idcession_id, montantht, tva, ttc, montantpaye, designation)
VALUES
    ('0190a1b2-0250-7000-8003-000000000001', 1, '0190a1b2-0070-7000-8001-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', 'FV-T-0001', localtimestamp - interval '5 hours',
     '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0250-7000-8002-000000000003', 70000, 13300, 83300, 50000,
     'Vente tournée'),
    ('0190a1b2-0250-7000-8003-000000000002', 1, '0190a1b2-0070-7000-8001-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', 'FV-T-0002', localtimestamp - interval '3 hours',
     '0190a1b2-0100-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0250-7000-8002-000000000003', 35000, 6650, 41650, 41650,
     'Vente tournée'),
    ('0190a1b2-0250-7000-8003-000000000003', 13, '0190a1b2-0070-7000-8001-000000000031',
     '0190a1b2-0060-7000-8000-000000000001', 'RC-T-0001', localtimestamp - interval '4 hours',
     '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0250-7000-8002-000000000003', 0, 0, 20000, 0,
     'Règlement d''une ancienne facture'),
    ('0190a1b2-0250-7000-8003-000000000004', 29, '0190a1b2-0070-7000-8001-000000000006',
     '0190a1b2-0060-7000-8000-000000000001', 'CC-T-0001', localtimestamp - interval '2 hours',
     '0190a1b2-0100-7000-8001-000000000002', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0250-7000-8002-000000000003', 12000, 2280, 14280, 0,
     'Commande à livrer'),
    ('0190a1b2-0250-7000-8003-000000000005', 15, '0190a1b2-0070-7000-8001-000000000041',
     '0190a1b2-0060-7000-8000-000000000001', 'CH-T-0001', localtimestamp - interval '90 minutes', NULL,
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0250-7000-8002-000000000003', 3500, 0, 3500, 3500, 'Carburant')
ON CONFLICT (id) DO NOTHING;

-- The lines of the two sales and their stock exits.
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, quantite, prixuht, montantht, nordre)
SELECT v.id::uuid, 1, v.fact::uuid, '0190a1b2-0060-7000-8000-000000000001', v.art::uuid, v.q, v.pu, v.q * v.pu, v.n
FROM (VALUES
    ('0190a1b2-0250-7000-8004-000000000001', '0190a1b2-0250-7000-8003-000000000001',
     '0190a1b2-0085-7000-8002-000000000001', 200.0, 175.0, 1),
    ('0190a1b2-0250-7000-8004-000000000002', '0190a1b2-0250-7000-8003-000000000001',
     '0190a1b2-0085-7000-8002-000000000002', 17.5, 2000.0, 2),
    ('0190a1b2-0250-7000-8004-000000000003', '0190a1b2-0250-7000-8003-000000000002',
     '0190a1b2-0085-7000-8002-000000000001', 200.0, 175.0, 1)
) AS v (id, fact, art, q, pu, n)
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = v.id::uuid);

INSERT INTO mvtstockart (id, catstock_id, codeperiode_id, mag_id, codeart_id, codelistfact_id, datemvt, quantite,
                         prixunit, coutunit)
SELECT v.id::uuid, '0190a1b2-0101-7000-8003-000000000001', '0190a1b2-0060-7000-8000-000000000001',
       '0190a1b2-0070-7000-8006-000000000001', v.art::uuid, v.ligne::uuid, localtimestamp - interval '3 hours',
       -v.q, v.pu, v.cout
FROM (VALUES
    ('0190a1b2-0250-7000-8005-000000000001', '0190a1b2-0250-7000-8004-000000000001',
     '0190a1b2-0085-7000-8002-000000000001', 200.0, 175.0, 140.0),
    ('0190a1b2-0250-7000-8005-000000000002', '0190a1b2-0250-7000-8004-000000000002',
     '0190a1b2-0085-7000-8002-000000000002', 17.5, 2000.0, 1650.0),
    ('0190a1b2-0250-7000-8005-000000000003', '0190a1b2-0250-7000-8004-000000000003',
     '0190a1b2-0085-7000-8002-000000000001', 200.0, 175.0, 140.0)
) AS v (id, ligne, art, q, pu, cout)
WHERE NOT EXISTS (SELECT 1 FROM mvtstockart m WHERE m.id = v.id::uuid);

INSERT INTO visitecli (id, iduser_id, idcession_id, codecli_id, gpslatitude, gpslongitude, nature, datecreation)
VALUES
    ('0190a1b2-0250-7000-8006-000000000001', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0250-7000-8002-000000000003', '0190a1b2-0095-7000-8003-000000000001', 36.4705, 2.8280,
     'Présentation des nouveautés', localtimestamp - interval '5 hours 10 minutes'),
    ('0190a1b2-0250-7000-8006-000000000002', '0190a1b2-0250-7000-8001-000000000001',
     '0190a1b2-0250-7000-8002-000000000003', '0190a1b2-0100-7000-8001-000000000002', 36.5448, 2.9858,
     'Client absent, commande laissée', localtimestamp - interval '2 hours 5 minutes')
ON CONFLICT (id) DO NOTHING;

-- The device's track, a position every ten minutes from Blida towards Boufarik; one position too
-- inaccurate to be drawn.
INSERT INTO localisation (idcession_id, latitude, longitude, dateposition, typex, precis)
SELECT '0190a1b2-0250-7000-8002-000000000003', 36.4703 + g * 0.0025, 2.8277 + g * 0.0052,
       localtimestamp - interval '6 hours' + g * interval '10 minutes', 0, CASE WHEN g = 17 THEN 450 ELSE 12 END
FROM generate_series(0, 30) g
WHERE NOT EXISTS (SELECT 1 FROM localisation l WHERE l.idcession_id = '0190a1b2-0250-7000-8002-000000000003');

INSERT INTO journal (id, datecreation, typetable, typeoper, description, iduser_id, uidtable, idcession_id,
                     codeperiode_id, noeud)
VALUES
    ('0190a1b2-0250-7000-8007-000000000001', now() - interval '7 hours', 7, 3, 'Ouverture de la session',
     '018f0000-0000-7000-8000-000000000021', '0190a1b2-0250-7000-8002-000000000003', NULL,
     '0190a1b2-0060-7000-8000-000000000001', ''),
    ('0190a1b2-0250-7000-8007-000000000002', now() - interval '6 hours', 1, 1, 'Connexion du terminal',
     '0190a1b2-0250-7000-8001-000000000001', NULL, NULL, '0190a1b2-0060-7000-8000-000000000001', 'TERM-07'),
    ('0190a1b2-0250-7000-8007-000000000003', now() - interval '5 hours', 2, 3, 'Facture FV-T-0001',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0250-7000-8003-000000000001',
     '0190a1b2-0250-7000-8002-000000000003', '0190a1b2-0060-7000-8000-000000000001', 'TERM-07'),
    ('0190a1b2-0250-7000-8007-000000000004', now() - interval '3 hours', 2, 3, 'Facture FV-T-0002',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0250-7000-8003-000000000002',
     '0190a1b2-0250-7000-8002-000000000003', '0190a1b2-0060-7000-8000-000000000001', 'TERM-07'),
    ('0190a1b2-0250-7000-8007-000000000005', now() - interval '150 minutes', 4, 3, 'Nouveau client Amine Cherif',
     '0190a1b2-0250-7000-8001-000000000001', '0190a1b2-0095-7000-8003-000000000002',
     '0190a1b2-0250-7000-8002-000000000003', '0190a1b2-0060-7000-8000-000000000001', 'TERM-07')
ON CONFLICT (id) DO NOTHING;

-- The administration group sees and works on the session's document categories: its rights
-- document names none of them, which grants every right.
