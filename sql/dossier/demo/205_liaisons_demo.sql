-- Demo link types of the menus' sets (payments and charges; the stock rows give 1 to 6), the link
-- categories of the demo tied to them with their positions, and linked documents: two delivery
-- notes invoiced together, a delivery received into a purchase invoice, a client payment.

INSERT INTO typeliendoc (id, typex, categorie, description, typeopercol, typeopercop) VALUES
    (9, 4, 'Règlement client', 'Règlements de factures clients', 101, 101),
    (10, 4, 'Règlement fournisseur', 'Règlements de factures fournisseurs', 102, 102),
    (11, 12, 'Règlement de charges', 'Règlements de charges', 102, 102),
    (12, 4, 'Versement client', 'Versements clients sur factures', 101, 101),
    (13, 4, 'Acompte client', 'Acomptes clients sur commandes', 101, 101),
    (23, 10, 'Frais d''approche', 'Frais d''approche des importations', 102, 102),
    (24, 11, 'Dédouanement', 'Droits de douane des importations', 102, 102),
    (25, 13, 'Charges de production', 'Charges imputées à la production', 104, 102),
    (26, 12, 'Charges diverses', 'Charges sur achats', 102, 102)
ON CONFLICT (id) DO NOTHING;
SELECT setval(pg_get_serial_sequence('typeliendoc', 'id'), greatest(max(id), 1)) FROM typeliendoc;

INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES
    ('0190a1b2-0205-7000-8001-000000000001', 6, 'Réceptions vers facture d''achat',
     '0190a1b2-0070-7000-8001-000000000011')
ON CONFLICT (id) DO NOTHING;
INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id) VALUES
    ('0190a1b2-0205-7000-8002-000000000001', 6, '0190a1b2-0205-7000-8001-000000000001',
     '0190a1b2-0070-7000-8001-000000000012')
ON CONFLICT (id) DO NOTHING;

-- Link type and positions of every demo category: the target first, then its sources.
UPDATE catlienfacture c SET typeliendoc = v.typeliendoc, grpos = v.grpos
FROM (VALUES
    ('0190a1b2-0150-7000-8002-000000000001', 1, 'R'),
    ('0190a1b2-0150-7000-8002-000000000002', 5, 'L'),
    ('0190a1b2-0150-7000-8002-000000000003', 9, 'R'),
    ('0190a1b2-0150-7000-8002-000000000004', 12, 'R'),
    ('0190a1b2-0150-7000-8002-000000000005', 10, 'R'),
    ('0190a1b2-0070-7000-8002-000000000001', 23, 'L'),
    ('0190a1b2-0070-7000-8002-000000000002', 24, 'L'),
    ('0190a1b2-0070-7000-8002-000000000003', 25, 'L'),
    ('0190a1b2-0205-7000-8001-000000000001', 6, 'L')
) AS v (id, typeliendoc, grpos)
WHERE c.id = v.id::uuid AND c.typeliendoc IS DISTINCT FROM v.typeliendoc;

UPDATE doclienfacture d SET grpos = CASE WHEN c.grpos = 'L' THEN 'R' ELSE 'L' END
FROM catlienfacture c
WHERE c.id = d.codecat_id AND c.grpos IS NOT NULL AND d.grpos IS NULL AND d.id::text LIKE '0190a1b2-%';

-- A client payment of the invoice FV26/00040.
INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, ttc, montantpaye, codeperiode_id)
VALUES ('0190a1b2-0205-7000-8003-000000000001', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC26/00003',
        '2026-03-12 10:00', '0190a1b2-0095-7000-8003-000000000002', 35700, 35700,
        '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id) VALUES
    ('0190a1b2-0205-7000-8004-000000000001', '0190a1b2-0175-7000-8003-000000000007',
     '0190a1b2-0175-7000-8003-000000000006', '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0205-7000-8004-000000000002', '0190a1b2-0095-7000-8005-000000000003',
     '0190a1b2-0205-7000-8003-000000000001', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

-- The positions above apply to the groups already made.
SELECT recalcul_liaisons(NULL);
