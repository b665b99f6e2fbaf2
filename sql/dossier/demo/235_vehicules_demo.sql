-- Demo workshop: a repair category of sales documents kept for vehicles, three vehicles of two
-- clients (one never visited, one deleted), and two repair invoices on the first vehicle.

INSERT INTO catfacture (id, categorie, typex, flgvehicule) VALUES
    ('0190a1b2-0235-7000-8001-000000000001', 'Réparation atelier', 1, true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO vehicules (id, marque, model, matricule, codecli_id, cirulation, garantie, dategarant, chassis, typev,
                       pic, etat, moteur, observation, lastvisite, nextvisite, lastkilometre, nextkilometre)
VALUES
    ('0190a1b2-0235-7000-8002-000000000001', 'Renault', 'Symbol', '01234-115-09',
     '0190a1b2-0095-7000-8003-000000000001', '2015-03-12', 'Garantie constructeur', '2018-03-12',
     'VF1LB0L0H12345678', 'Berline', 'Non', 'Rayure porte arrière droite', '1.4 essence', 'Client fidèle',
     '2026-12-09 10:00', '2027-03-09 10:00', 148500, 158500),
    ('0190a1b2-0235-7000-8002-000000000002', 'Peugeot', 'Partner', '04567-119-09',
     '0190a1b2-0095-7000-8003-000000000002', '2019-06-01', '', NULL, 'VF37J9HP0K1234567', 'Utilitaire', '',
     '', '1.6 HDi', 'Jamais passé à l''atelier', NULL, NULL, NULL, NULL),
    ('0190a1b2-0235-7000-8002-000000000003', 'Hyundai', 'Accent', '09876-108-16',
     '0190a1b2-0095-7000-8003-000000000002', '2008-01-20', '', NULL, '', 'Berline', '', '', '', 'Vendu',
     '2024-05-02 09:00', NULL, 210000, NULL)
ON CONFLICT (id) DO NOTHING;

UPDATE vehicules SET datesuppression = '2025-01-10'
WHERE id = '0190a1b2-0235-7000-8002-000000000003' AND datesuppression IS NULL;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, montantht, tva, ttc,
                     designation, codeperiode_id, codevehic_id, vehicdatentree, vehicdatesortie, vehickilometre,
                     vehicetat, reparation)
VALUES
    ('0190a1b2-0235-7000-8003-000000000001', 1, '0190a1b2-0235-7000-8001-000000000001', 'RA26/00001',
     '2026-06-14 16:00', '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     12000, 2280, 14280, 'Vidange et filtres', '0190a1b2-0060-7000-8000-000000000001',
     '0190a1b2-0235-7000-8002-000000000001', '2026-06-14 08:30', '2026-06-14 16:00', 139200, '',
     'Vidange, filtre à huile et filtre à air'),
    ('0190a1b2-0235-7000-8003-000000000002', 1, '0190a1b2-0235-7000-8001-000000000001', 'RA26/00002',
     '2026-12-09 17:30', '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     36000, 6840, 42840, 'Freinage', '0190a1b2-0060-7000-8000-000000000001',
     '0190a1b2-0235-7000-8002-000000000001', '2026-12-09 10:00', '2026-12-09 17:30', 148500,
     'Plaquettes usées', 'Disques et plaquettes avant')
ON CONFLICT (id) DO NOTHING;
