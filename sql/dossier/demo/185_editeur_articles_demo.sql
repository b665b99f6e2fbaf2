-- The lines of the demo quote DV26/00007 ("Devis carrelage", 18 000 HT, VAT 19 %): floor tiles and
-- their adhesive, two articles of the resale category at the normal rate, so that the quote opens
-- in the editor with lines that add up to its amounts. Fixed keys keep the script idempotent.

INSERT INTO article (id, codearticle, designation, codeabarre, codecat_id, typex, unite, qutcarton, tvavente,
                     tvaachat, codetvavente_id, codetvaachat_id, puaref)
VALUES
    ('0190a1b2-0185-7000-8001-000000000001', 'ART005', 'Carrelage grès cérame 60x60', '6130000000080',
     '0190a1b2-0070-7000-8004-000000000002', 2, 'm²', 1.44, 19, 19, '0190a1b2-0120-7000-8001-000000000003',
     '0190a1b2-0120-7000-8001-000000000003', 380),
    ('0190a1b2-0185-7000-8001-000000000002', 'ART006', 'Colle carrelage 25 kg', '6130000000097',
     '0190a1b2-0070-7000-8004-000000000002', 2, 'Sac', 1, 19, 19, '0190a1b2-0120-7000-8001-000000000003',
     '0190a1b2-0120-7000-8001-000000000003', 390)
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite,
                         prixuht, montantht, tva, totaltva, codetva_id, nordre)
SELECT v.id::uuid, 26, '0190a1b2-0175-7000-8003-000000000004', '0190a1b2-0060-7000-8000-000000000001',
       v.art::uuid, '0190a1b2-0070-7000-8006-000000000001', v.q, v.q, v.pu, v.q * v.pu, 19, v.q * v.pu * 0.19,
       '0190a1b2-0120-7000-8001-000000000003', v.n
FROM (VALUES
    ('0190a1b2-0185-7000-8002-000000000001', '0190a1b2-0185-7000-8001-000000000001', 30.0, 500.0, 1),
    ('0190a1b2-0185-7000-8002-000000000002', '0190a1b2-0185-7000-8001-000000000002', 6.0, 500.0, 2)
) AS v (id, art, q, pu, n)
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = v.id::uuid);
