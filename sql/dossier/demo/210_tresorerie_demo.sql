-- Demo treasury: the bank account tracks encashment; the cash box sends to the bank and the bank
-- to the cash box (link kind 5), the cheques waiting for remittance go to the bank (kind 6);
-- initial balances, operations (one of them encashed) and a transfer from the cash box to the
-- bank.
UPDATE tresorerie SET flgesc = true WHERE id = '0190a1b2-0070-7000-800a-000000000003';
UPDATE tresorerie SET nocompte = 'CAISSE-01' WHERE id = '0190a1b2-0070-7000-800a-000000000001' AND nocompte = '';
UPDATE tresorerie SET nocompte = 'CHQ-ATTENTE' WHERE id = '0190a1b2-0070-7000-800a-000000000002' AND nocompte = '';

INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES
    ('0190a1b2-0210-7000-8001-000000000001', 5, 'Versement caisse vers banque', '0190a1b2-0070-7000-8001-000000000066'),
    ('0190a1b2-0210-7000-8001-000000000002', 6, 'Remise de chèques en banque', '0190a1b2-0070-7000-8001-000000000066'),
    ('0190a1b2-0210-7000-8001-000000000003', 5, 'Retrait banque vers caisse', '0190a1b2-0070-7000-8001-000000000062')
ON CONFLICT (id) DO NOTHING;
INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id) VALUES
    ('0190a1b2-0210-7000-8002-000000000001', 5, '0190a1b2-0210-7000-8001-000000000001', '0190a1b2-0070-7000-8001-000000000062'),
    ('0190a1b2-0210-7000-8002-000000000002', 6, '0190a1b2-0210-7000-8001-000000000002', '0190a1b2-0070-7000-8001-000000000064'),
    ('0190a1b2-0210-7000-8002-000000000003', 5, '0190a1b2-0210-7000-8001-000000000003', '0190a1b2-0070-7000-8001-000000000066')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, mag_id, designation, ttc,
                     montantpaye, iduser_id)
VALUES
    ('0190a1b2-0210-7000-8003-000000000001', 17, '0190a1b2-0070-7000-8001-000000000061',
     '0190a1b2-0275-7000-8000-000000000001', 'SI-CAI-001', date_trunc('year', current_date) - interval '1 year',
     '0190a1b2-0070-7000-8006-000000000001', 'Solde initial de la caisse', 150000, 0,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0210-7000-8003-000000000002', 17, '0190a1b2-0070-7000-8001-000000000065',
     '0190a1b2-0275-7000-8000-000000000001', 'SI-BQ-001', date_trunc('year', current_date) - interval '1 year',
     '0190a1b2-0070-7000-8006-000000000001', 'Solde initial du compte BNA', 2400000, 0,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0210-7000-8003-000000000003', 18, '0190a1b2-0070-7000-8001-000000000066',
     '0190a1b2-0060-7000-8000-000000000001', 'OP-BQ-001', current_date - 12,
     '0190a1b2-0070-7000-8006-000000000001', 'Frais de tenue de compte', 0, 3500,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0210-7000-8003-000000000004', 18, '0190a1b2-0070-7000-8001-000000000066',
     '0190a1b2-0060-7000-8000-000000000001', 'OP-BQ-002', current_date - 8,
     '0190a1b2-0070-7000-8006-000000000001', 'Virement reçu SARL Atlas', 320000, 0,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0210-7000-8003-000000000005', 18, '0190a1b2-0070-7000-8001-000000000062',
     '0190a1b2-0060-7000-8000-000000000001', 'OP-CAI-001', current_date - 6,
     '0190a1b2-0070-7000-8006-000000000001', 'Achat fournitures de bureau', 0, 12400,
     '018f0000-0000-7000-8000-000000000021'),
    -- the transfer: the cash box sends 100 000 to the bank
    ('0190a1b2-0210-7000-8003-000000000006', 18, '0190a1b2-0070-7000-8001-000000000062',
     '0190a1b2-0060-7000-8000-000000000001', 'OP-CAI-002', current_date - 3,
     '0190a1b2-0070-7000-8006-000000000001', 'Versement en banque', 0, 100000,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0210-7000-8003-000000000007', 18, '0190a1b2-0070-7000-8001-000000000066',
     '0190a1b2-0060-7000-8000-000000000001', 'OP-BQ-003', current_date - 3,
     '0190a1b2-0070-7000-8006-000000000001', 'Versement en banque', 100000, 0,
     '018f0000-0000-7000-8000-000000000021')
ON CONFLICT (id) DO NOTHING;

UPDATE facture SET chqescompte = true, dateesc = current_date - 7
WHERE id = '0190a1b2-0210-7000-8003-000000000004' AND NOT chqescompte;

INSERT INTO lienfact (id, iduser_id, codeperiode_id, codefactcopie_id, codefactcolle_id)
VALUES ('0190a1b2-0210-7000-8004-000000000001', '018f0000-0000-7000-8000-000000000021',
        '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0210-7000-8003-000000000006',
        '0190a1b2-0210-7000-8003-000000000007')
ON CONFLICT (id) DO NOTHING;
