-- Demo lines data: VAT categories, the demo articles with their category, VAT, packing and a
-- sales price list, a brand price, a dated lot, and stock movements in the two demo stores.
-- Fixed keys keep the script idempotent.

INSERT INTO cattva (id, categorie, tva, observation) VALUES
    ('0190a1b2-0120-7000-8001-000000000001', 'Exonéré', 0, 'Hors champ de la TVA'),
    ('0190a1b2-0120-7000-8001-000000000002', 'TVA 9 %', 9, 'Taux réduit'),
    ('0190a1b2-0120-7000-8001-000000000003', 'TVA 19 %', 19, 'Taux normal')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catstock (id, categorie) VALUES
    ('0190a1b2-0120-7000-8002-000000000001', 'Stock principal')
ON CONFLICT (id) DO NOTHING;

INSERT INTO marque (id, nom) VALUES
    ('0190a1b2-0120-7000-8003-000000000001', 'Marque du terroir')
ON CONFLICT (id) DO NOTHING;

UPDATE article SET codecat_id = '0190a1b2-0070-7000-8004-000000000002', typex = 2, qutcarton = 12, tvavente = 9,
                   tvaachat = 9, codetvavente_id = '0190a1b2-0120-7000-8001-000000000002',
                   codetvaachat_id = '0190a1b2-0120-7000-8001-000000000002', unite = 'Bouteille', puaref = 180
WHERE id = '0190a1b2-0085-7000-8002-000000000001';
UPDATE article SET codecat_id = '0190a1b2-0070-7000-8004-000000000002', typex = 2, qutcarton = 1, tvavente = 9,
                   tvaachat = 9, codetvavente_id = '0190a1b2-0120-7000-8001-000000000002',
                   codetvaachat_id = '0190a1b2-0120-7000-8001-000000000002', unite = 'Sac', puaref = 1900
WHERE id = '0190a1b2-0085-7000-8002-000000000002';
UPDATE article SET codecat_id = '0190a1b2-0070-7000-8004-000000000002', typex = 2, qutcarton = 24, tvavente = 19,
                   tvaachat = 19, codetvavente_id = '0190a1b2-0120-7000-8001-000000000003',
                   codetvaachat_id = '0190a1b2-0120-7000-8001-000000000003', unite = 'Paquet', puaref = 210
WHERE id = '0190a1b2-0085-7000-8002-000000000003';
UPDATE article SET codecat_id = '0190a1b2-0070-7000-8004-000000000002', typex = 2, tvavente = 19, tvaachat = 19,
                   codetvavente_id = '0190a1b2-0120-7000-8001-000000000003',
                   codetvaachat_id = '0190a1b2-0120-7000-8001-000000000003', unite = 'kg', puaref = 1100
WHERE id = '0190a1b2-0085-7000-8002-000000000004';

INSERT INTO listprix (id, codecat_id, codeart_id, dateprix, prix) VALUES
    ('0190a1b2-0120-7000-8004-000000000001', '0190a1b2-0095-7000-8001-000000000001',
     '0190a1b2-0085-7000-8002-000000000001', '2026-01-01', 230),
    ('0190a1b2-0120-7000-8004-000000000002', '0190a1b2-0095-7000-8001-000000000001',
     '0190a1b2-0085-7000-8002-000000000002', '2026-01-01', 2350),
    ('0190a1b2-0120-7000-8004-000000000003', '0190a1b2-0095-7000-8001-000000000001',
     '0190a1b2-0085-7000-8002-000000000003', '2026-01-01', 265),
    ('0190a1b2-0120-7000-8004-000000000004', '0190a1b2-0095-7000-8001-000000000001',
     '0190a1b2-0085-7000-8002-000000000004', '2026-01-01', 1450)
ON CONFLICT (id) DO NOTHING;

INSERT INTO lien_marque (id, codeart_id, codemar_id, prix) VALUES
    ('0190a1b2-0120-7000-8005-000000000001', '0190a1b2-0085-7000-8002-000000000003',
     '0190a1b2-0120-7000-8003-000000000001', 290)
ON CONFLICT (id) DO NOTHING;

UPDATE lot SET datelot = '2026-03-01', dateperempt = '2027-03-01', quantite = 12
WHERE id = '0190a1b2-0085-7000-8003-000000000001';

INSERT INTO mvtstockart (id, catstock_id, mag_id, codeart_id, lot_id, datemvt, quantite, prixunit, coutunit) VALUES
    ('0190a1b2-0120-7000-8006-000000000001', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0085-7000-8002-000000000001',
     '0190a1b2-0085-7000-8003-000000000001', '2026-03-02', 240, 175, 182),
    ('0190a1b2-0120-7000-8006-000000000002', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0085-7000-8002-000000000001', NULL,
     '2026-03-05', 120, 178, 185),
    ('0190a1b2-0120-7000-8006-000000000003', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0085-7000-8002-000000000002', NULL,
     '2026-03-02', 80, 1850, 1920),
    ('0190a1b2-0120-7000-8006-000000000004', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0085-7000-8002-000000000001', NULL,
     '2026-04-10', -36, 0, 0)
ON CONFLICT (id) DO NOTHING;
