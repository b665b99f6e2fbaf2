-- Demo stock state: a second stock category, two dated lots of the coffee with their movements
-- and their own prices, and a sale and a purchase line of the demo articles for the price
-- history. Fixed keys keep the script idempotent.

INSERT INTO catstock (id, categorie, flgmarque) VALUES
    ('0190a1b2-0200-7000-8001-000000000001', 'Stock dépôt', true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO lot (id, nom, codeart_id, datelot, dateperempt, quantite, nomauto) VALUES
    ('0190a1b2-0200-7000-8002-000000000001', 'CAF-2026-A', '0190a1b2-0085-7000-8002-000000000003',
     '2026-01-10', '2026-09-30', 24, false),
    ('0190a1b2-0200-7000-8002-000000000002', 'CAF-2026-B', '0190a1b2-0085-7000-8002-000000000003',
     '2026-02-15', '2027-02-15', 24, false)
ON CONFLICT (id) DO NOTHING;

INSERT INTO mvtstockart (id, catstock_id, mag_id, codeart_id, lot_id, datemvt, quantite, prixunit, coutunit) VALUES
    ('0190a1b2-0200-7000-8003-000000000001', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0085-7000-8002-000000000003',
     '0190a1b2-0200-7000-8002-000000000001', '2026-01-12', 96, 200, 205),
    ('0190a1b2-0200-7000-8003-000000000002', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0085-7000-8002-000000000003',
     '0190a1b2-0200-7000-8002-000000000001', '2026-02-20', -30, 265, 0),
    ('0190a1b2-0200-7000-8003-000000000003', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0085-7000-8002-000000000003',
     '0190a1b2-0200-7000-8002-000000000002', '2026-02-16', 48, 210, 214),
    ('0190a1b2-0200-7000-8003-000000000004', '0190a1b2-0200-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0085-7000-8002-000000000002', NULL,
     '2026-03-01', 40, 1850, 1900),
    ('0190a1b2-0200-7000-8003-000000000005', '0190a1b2-0200-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0085-7000-8002-000000000002', NULL,
     '2026-03-20', -15, 2350, 0)
ON CONFLICT (id) DO NOTHING;

INSERT INTO listprixlot (id, lot_id, codecat_id, prix, margebenef, quantite, modecalcul)
SELECT '0190a1b2-0200-7000-8004-000000000001', '0190a1b2-0200-7000-8002-000000000001', cp.id, 260, 25, 0, 0
FROM catprix cp ORDER BY cp.categorie LIMIT 1
ON CONFLICT DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, prixuht, remise, quantgratuite)
SELECT v.id::uuid, f.typex, f.id, v.art::uuid, v.q, v.p, v.r, 0
FROM (VALUES ('0190a1b2-0200-7000-8005-000000000001', 'FV26/00040', '0190a1b2-0085-7000-8002-000000000003',
              12::double precision, 265::double precision, 5::double precision),
             ('0190a1b2-0200-7000-8005-000000000002', 'FA25/00011', '0190a1b2-0085-7000-8002-000000000003',
              96, 200, 0)) v(id, num, art, q, p, r)
JOIN facture f ON f.numfact = v.num
ON CONFLICT (id) DO NOTHING;
