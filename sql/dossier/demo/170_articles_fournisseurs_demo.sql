-- Demo rows of the article-supplier links: two suppliers of building materials and what they
-- sell among the demo articles. Fixed keys keep the script idempotent.

INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, adresse, ville) VALUES
    ('0190a1b2-0170-7000-8001-000000000001', 'FR0001', 'SARL Ciments de la Mitidja', 2,
     '0190a1b2-0070-7000-8005-000000000003', 'Zone industrielle, lot 14', 'Blida'),
    ('0190a1b2-0170-7000-8001-000000000002', 'FR0002', 'EURL Agglos du Sahel', 2,
     '0190a1b2-0070-7000-8005-000000000003', 'Route nationale 4', 'Boufarik')
ON CONFLICT (id) DO NOTHING;

INSERT INTO artfour (id, codeart_id, codecli_id, reference, designation, delai, puachat, datepuachat) VALUES
    ('0190a1b2-0170-7000-8002-000000000001', '0190a1b2-0125-7000-800a-000000000001',
     '0190a1b2-0170-7000-8001-000000000002', 'AG-P15', 'Agglo creux 15', 3, 52, '2026-03-02'),
    ('0190a1b2-0170-7000-8002-000000000002', '0190a1b2-0125-7000-800a-000000000002',
     '0190a1b2-0170-7000-8001-000000000002', 'AG-H16', 'Hourdis 16 standard', 3, 61.5, '2026-03-02'),
    ('0190a1b2-0170-7000-8002-000000000003', '0190a1b2-0125-7000-800a-000000000003',
     '0190a1b2-0170-7000-8001-000000000001', 'CPJ-425-50', 'Ciment CPJ 42,5 sac 50 kg', 7, 760, '2026-02-18'),
    ('0190a1b2-0170-7000-8002-000000000004', '0190a1b2-0125-7000-800a-000000000001',
     '0190a1b2-0170-7000-8001-000000000001', 'MIT-PARP15', 'Parpaing 15x20x50', 10, 55, '2026-01-11')
ON CONFLICT (id) DO NOTHING;
