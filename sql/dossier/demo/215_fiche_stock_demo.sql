-- Demo stock card: the coffee's sale of invoice FV26/00040 out of the first store, a transfer of
-- the coffee to the depot's stock category in the second store, and the ledger of the demo
-- exercise recalculated once. Fixed keys keep the script idempotent.

INSERT INTO mvtstockart (id, catstock_id, mag_id, codeart_id, lot_id, codelistfact_id, datemvt, quantite, prixunit,
                         coutunit) VALUES
    ('0190a1b2-0215-7000-8001-000000000001', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0085-7000-8002-000000000003',
     '0190a1b2-0200-7000-8002-000000000001', '0190a1b2-0200-7000-8005-000000000001', '2026-03-05', -12, 265, 0),
    ('0190a1b2-0215-7000-8001-000000000002', '0190a1b2-0200-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0085-7000-8002-000000000003', NULL, NULL,
     '2026-03-10', 24, 205, 205),
    ('0190a1b2-0215-7000-8001-000000000003', '0190a1b2-0200-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0085-7000-8002-000000000003', NULL, NULL,
     '2026-03-18', -6, 270, 0)
ON CONFLICT (id) DO NOTHING;

SELECT recalculate_stock_ledger(s.codeperiode_id, s.catstock_id, s.codeart_id, s.codemark_id, s.lot_id)
FROM (SELECT DISTINCT codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id
      FROM stockmvt WHERE codeart_id = '0190a1b2-0085-7000-8002-000000000003') s;
