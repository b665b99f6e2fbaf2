-- Reserved and ordered quantities in the lists: a running reservation of oil and hollow blocks, a
-- client order of oil and cement partly delivered by a delivery note it is linked to (under a
-- client-order follow-up link category), and a supplier order of oil and hollow blocks not yet
-- received. Fixed keys keep the script idempotent.

INSERT INTO catlienfacture (id, typex, categorie, catfact_id, grpos)
VALUES ('0190a1b2-0220-7000-8001-000000000001', 3, 'Suivi commande client', '0190a1b2-0070-7000-8001-000000000002',
        'R')
ON CONFLICT (id) DO NOTHING;
INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id, grpos)
VALUES ('0190a1b2-0220-7000-8002-000000000001', 3, '0190a1b2-0220-7000-8001-000000000001',
        '0190a1b2-0070-7000-8001-000000000006', 'L')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, dated3, codecli_id, mag_id, montantht, tva, ttc,
                     montantpaye, designation, codeperiode_id)
VALUES
    ('0190a1b2-0220-7000-8003-000000000001', 26, '0190a1b2-0070-7000-8001-000000000005', 'BR26/00003',
     '2026-12-15 11:00', '2027-01-14 11:00', '0190a1b2-0175-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', 0, 0, 0, 0, 'Réservation chantier Oasis',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0220-7000-8003-000000000002', 29, '0190a1b2-0070-7000-8001-000000000006', 'BCC26/00012',
     '2026-12-11 09:00', NULL, '0190a1b2-0175-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', 0, 0, 0, 0, 'Commande mensuelle Oasis',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0220-7000-8003-000000000003', 1, '0190a1b2-0070-7000-8001-000000000002', 'BL-BLI-00019',
     '2026-12-16 15:00', NULL, '0190a1b2-0175-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', 0, 0, 0, 0, 'Première livraison de la commande',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0220-7000-8003-000000000004', 30, '0190a1b2-0070-7000-8001-000000000015', 'CF26/00005',
     '2026-12-16 09:00', NULL, '0190a1b2-0100-7000-8001-000000000003',
     '0190a1b2-0070-7000-8006-000000000001', 0, 0, 0, 0, 'Réassort janvier',
     '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite, nordre,
                         prixuht)
SELECT v.id::uuid, v.k, v.doc::uuid, '0190a1b2-0060-7000-8000-000000000001', v.art::uuid,
       '0190a1b2-0070-7000-8006-000000000001', v.q, v.q, v.n, v.pu
FROM (VALUES
    -- the reservation: 12 of oil, 200 hollow blocks
    ('0190a1b2-0220-7000-8004-000000000001', 26, '0190a1b2-0220-7000-8003-000000000001',
     '0190a1b2-0085-7000-8002-000000000001', 12.0, 1, NULL::double precision),
    ('0190a1b2-0220-7000-8004-000000000002', 26, '0190a1b2-0220-7000-8003-000000000001',
     '0190a1b2-0125-7000-800a-000000000001', 200.0, 2, NULL::double precision),
    -- the client order: 50 of oil, 100 of cement; the delivery brings 20 of oil and the cement, at
    -- their list prices
    ('0190a1b2-0220-7000-8004-000000000003', 29, '0190a1b2-0220-7000-8003-000000000002',
     '0190a1b2-0085-7000-8002-000000000001', 50.0, 1, NULL::double precision),
    ('0190a1b2-0220-7000-8004-000000000004', 29, '0190a1b2-0220-7000-8003-000000000002',
     '0190a1b2-0125-7000-800a-000000000003', 100.0, 2, NULL::double precision),
    ('0190a1b2-0220-7000-8004-000000000005', 1, '0190a1b2-0220-7000-8003-000000000003',
     '0190a1b2-0085-7000-8002-000000000001', 20.0, 1, 230.0),
    ('0190a1b2-0220-7000-8004-000000000006', 1, '0190a1b2-0220-7000-8003-000000000003',
     '0190a1b2-0125-7000-800a-000000000003', 100.0, 2, 1450.0),
    -- the supplier order: 100 of oil, 500 hollow blocks
    ('0190a1b2-0220-7000-8004-000000000007', 30, '0190a1b2-0220-7000-8003-000000000004',
     '0190a1b2-0085-7000-8002-000000000001', 100.0, 1, NULL::double precision),
    ('0190a1b2-0220-7000-8004-000000000008', 30, '0190a1b2-0220-7000-8003-000000000004',
     '0190a1b2-0125-7000-800a-000000000001', 500.0, 2, NULL::double precision)
) AS v (id, k, doc, art, q, n, pu)
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = v.id::uuid);

INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id)
VALUES ('0190a1b2-0220-7000-8005-000000000001', '0190a1b2-0220-7000-8003-000000000002',
        '0190a1b2-0220-7000-8003-000000000003', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;
