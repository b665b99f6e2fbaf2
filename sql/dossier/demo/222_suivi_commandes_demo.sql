-- The follow-up of orders: a client order of cement delivered whole by one delivery note, and the
-- supplier order of oil and hollow blocks partly received by a receipt note (under a supplier
-- order follow-up link category), beside the client order of 220 delivered in part. Fixed keys
-- keep the script idempotent.

INSERT INTO catlienfacture (id, typex, categorie, catfact_id, grpos)
VALUES ('0190a1b2-0222-7000-8001-000000000001', 14, 'Suivi commande fournisseur',
        '0190a1b2-0070-7000-8001-000000000012', 'R')
ON CONFLICT (id) DO NOTHING;
INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id, grpos)
VALUES ('0190a1b2-0222-7000-8002-000000000001', 14, '0190a1b2-0222-7000-8001-000000000001',
        '0190a1b2-0070-7000-8001-000000000015', 'L')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, montantht, tva, ttc,
                     montantpaye, designation, codeperiode_id)
VALUES
    ('0190a1b2-0222-7000-8003-000000000001', 29, '0190a1b2-0070-7000-8001-000000000006', 'BCC26/00013',
     '2026-12-12 10:00', '0190a1b2-0175-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     0, 0, 0, 0, 'Ciment pour la dalle', '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0222-7000-8003-000000000002', 1, '0190a1b2-0070-7000-8001-000000000002', 'BL-BLI-00020',
     '2026-12-14 08:30', '0190a1b2-0175-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     0, 0, 0, 0, 'Livraison du ciment de la dalle', '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0222-7000-8003-000000000003', 3, '0190a1b2-0070-7000-8001-000000000012', 'BR26/00009',
     '2026-12-18 14:00', '0190a1b2-0100-7000-8001-000000000003', '0190a1b2-0070-7000-8006-000000000001',
     0, 0, 0, 0, 'Première réception du réassort', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite, prixuht,
                         nordre)
SELECT v.id::uuid, v.k, v.doc::uuid, '0190a1b2-0060-7000-8000-000000000001', v.art::uuid,
       '0190a1b2-0070-7000-8006-000000000001', v.q, v.q, v.p, v.n
FROM (VALUES
    -- the client order: 40 sacks of cement, all delivered
    ('0190a1b2-0222-7000-8004-000000000001', 29, '0190a1b2-0222-7000-8003-000000000001',
     '0190a1b2-0125-7000-800a-000000000003', 40.0, 980.0, 1),
    ('0190a1b2-0222-7000-8004-000000000002', 1, '0190a1b2-0222-7000-8003-000000000002',
     '0190a1b2-0125-7000-800a-000000000003', 40.0, 980.0, 1),
    -- the receipt of the supplier order CF26/00005: 60 of the 100 of oil, 500 hollow blocks
    ('0190a1b2-0222-7000-8004-000000000003', 3, '0190a1b2-0222-7000-8003-000000000003',
     '0190a1b2-0085-7000-8002-000000000001', 60.0, 185.0, 1),
    ('0190a1b2-0222-7000-8004-000000000004', 3, '0190a1b2-0222-7000-8003-000000000003',
     '0190a1b2-0125-7000-800a-000000000001', 500.0, 42.0, 2)
) AS v (id, k, doc, art, q, p, n)
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = v.id::uuid);

INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id)
VALUES ('0190a1b2-0222-7000-8005-000000000001', '0190a1b2-0222-7000-8003-000000000001',
        '0190a1b2-0222-7000-8003-000000000002', '0190a1b2-0060-7000-8000-000000000001'),
       ('0190a1b2-0222-7000-8005-000000000002', '0190a1b2-0220-7000-8003-000000000004',
        '0190a1b2-0222-7000-8003-000000000003', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;
