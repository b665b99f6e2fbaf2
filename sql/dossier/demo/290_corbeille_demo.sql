-- For the document locking and the bin: the grouping invoice and the purchase invoice of the
-- document lists locked; two documents of their own in the bin, a delivery note deleted with its
-- line and a credit note.

UPDATE facture SET verrou = true
WHERE id IN ('0190a1b2-0175-7000-8003-000000000001', '0190a1b2-0175-7000-8003-000000000006');

-- A dossier loaded before put the two binned documents on the keys of the dashboards' first two
-- sales (290_tableaux_bord_demo.sql), which were then never written: the binned ones move to keys
-- of their own, and the sales are written by their script.
DELETE FROM facture
WHERE (id, numfact) IN (('0190a1b2-0290-7000-8003-000000000001'::uuid, 'BL-BLI-00019'),
                        ('0190a1b2-0290-7000-8003-000000000002'::uuid, 'AV26/00009'))
  AND datesuppression IS NOT NULL;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, modereglement, montantht,
                     tva, ttc, montantpaye, designation, codeperiode_id, datesuppression)
VALUES
    ('0190a1b2-0290-7000-8013-000000000001', 1, '0190a1b2-0070-7000-8001-000000000002', 'BL-BLI-00019',
     '2026-12-16 16:40', '0190a1b2-0175-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     'Espèces', 12000, 2280, 14280, 0, 'Saisi en double', '0190a1b2-0060-7000-8000-000000000001',
     '2026-12-16 17:05'),
    ('0190a1b2-0290-7000-8013-000000000002', 2, '0190a1b2-0070-7000-8001-000000000003', 'AV26/00009',
     '2026-12-11 10:20', '0190a1b2-0095-7000-8003-000000000002', '0190a1b2-0070-7000-8006-000000000001',
     'Espèces', 9000, 1710, 10710, 0, 'Avoir annulé', '0190a1b2-0060-7000-8000-000000000001', '2026-12-12 09:00')
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, quantunite, prixuht, montantht, nordre,
                         codeperiode_id, datesuppression)
SELECT '0190a1b2-0290-7000-8014-000000000001', 1, '0190a1b2-0290-7000-8013-000000000001', a.id, 4, 4, 3000,
       12000, 1, '0190a1b2-0060-7000-8000-000000000001', '2026-12-16 17:05'
FROM (SELECT id FROM article WHERE datesuppression IS NULL ORDER BY codearticle LIMIT 1) a
ON CONFLICT (id) DO NOTHING;
