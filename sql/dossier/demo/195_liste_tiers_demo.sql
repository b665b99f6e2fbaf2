-- Third parties and payments for the third-party list and the payments list: a mixed third party
-- (client and supplier) in a category of its own, an inactive client, payments of clients and to
-- suppliers in the main account, and invoices paid in part on both sides. The balances follow
-- from the documents through the account movements.

INSERT INTO catclient (id, categorie, typex)
VALUES ('0190a1b2-0195-7000-8001-000000000001', 'Clients-fournisseurs', 3)
ON CONFLICT (id) DO NOTHING;

INSERT INTO client (id, typex, iscommercial, codeclient, raisonsociale, adresse, ville, tel, codecat_id,
                    mag_id, isactif)
VALUES ('0190a1b2-0195-7000-8002-000000000001', 3, false, 'MIX00001', 'SARL Atlas Négoce',
        '5 boulevard Colonel Amirouche', 'Alger', '021 63 45 12', '0190a1b2-0195-7000-8001-000000000001',
        '0190a1b2-0070-7000-8006-000000000001', true),
       ('0190a1b2-0195-7000-8002-000000000002', 1, false, 'C00195', 'Epicerie Ancienne Kouba',
        '3 rue Ali Khodja', 'Alger', '', '0190a1b2-0070-7000-8005-000000000001', NULL, false)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, codereglement_id,
                     modereglement, montantht, tva, ttc, montantpaye, designation, codeperiode_id)
VALUES
    -- the mixed third party buys and sells
    ('0190a1b2-0195-7000-8003-000000000001', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV26/00050',
     '2026-11-20 10:00', '0190a1b2-0195-7000-8002-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8002-000000000002', 'Chèque', 200000, 38000, 238000, 100000, 'Vente ciment',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0195-7000-8003-000000000002', 3, '0190a1b2-0070-7000-8001-000000000011', 'FA26/00031',
     '2026-11-25 14:00', '0190a1b2-0195-7000-8002-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8002-000000000001', 'Espèces', 80000, 15200, 95200, 40000, 'Achat fer rond',
     '0190a1b2-0060-7000-8000-000000000001'),
    -- payments of clients
    ('0190a1b2-0195-7000-8003-000000000003', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC26/00012',
     '2026-12-01 09:00', '0190a1b2-0195-7000-8002-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8002-000000000001', 'Espèces', 0, 0, 60000, 0, 'Acompte sur FV26/00050',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0195-7000-8003-000000000004', 13, '0190a1b2-0070-7000-8001-000000000032', 'VC26/00004',
     '2026-12-05 11:30', '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0070-7000-8006-000000000002',
     '0190a1b2-0095-7000-8002-000000000002', 'Chèque', 0, 0, 150000, 0, 'Versement chèque BNA 4471',
     '0190a1b2-0060-7000-8000-000000000001'),
    -- payments to suppliers
    ('0190a1b2-0195-7000-8003-000000000005', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF26/00007',
     '2026-12-03 15:00', '0190a1b2-0170-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8002-000000000002', 'Chèque', 0, 0, 320000, 0, 'Règlement ciment novembre',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0195-7000-8003-000000000006', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF26/00008',
     '2026-12-08 16:20', '0190a1b2-0195-7000-8002-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8002-000000000001', 'Espèces', 0, 0, 30000, 0, 'Solde partiel FA26/00031',
     '0190a1b2-0060-7000-8000-000000000001'),
    -- a supplier's invoice paid in part on receipt
    ('0190a1b2-0195-7000-8003-000000000007', 3, '0190a1b2-0070-7000-8001-000000000011', 'FA26/00032',
     '2026-12-09 08:30', '0190a1b2-0170-7000-8001-000000000002', '0190a1b2-0070-7000-8006-000000000002',
     '0190a1b2-0095-7000-8002-000000000001', 'Espèces', 45000, 8550, 53550, 20000, 'Agglos 15 cm',
     '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;
