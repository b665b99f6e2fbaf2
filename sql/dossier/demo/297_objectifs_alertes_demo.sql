-- Objectives of the current year for the demo stores and salesmen, and a dashboard of the sales
-- follow-up whose two cards are flagged for the home page: the receivables between their orange
-- and red thresholds, the dormant stock beyond its red one (thresholds set from the figures the
-- dossier holds when the demo is loaded, so that the home page shows them whatever the day).

-- turnover objectives: every store together and each store for the twelve months, each of the two
-- sales representatives, and the central store's share of the first one
WITH annee AS (SELECT extract(year FROM current_date)::integer AS a),
mois AS (SELECT m, 520000 + m * 15000 AS base FROM generate_series(1, 12) m)
INSERT INTO tdb_objectif (source, mesure, mag_id, commercial_id, annee, mois, objectif)
SELECT 'ventes', 'ca', x.mag, x.commercial, annee.a, mois.m, round(x.part * mois.base, 2)
FROM annee, mois,
     (VALUES (NULL::uuid, NULL::uuid, 1.0),
             ('0190a1b2-0070-7000-8006-000000000001'::uuid, NULL::uuid, 0.5),
             ('0190a1b2-0070-7000-8006-000000000002'::uuid, NULL::uuid, 0.3),
             ('0190a1b2-0190-7000-8001-000000000001'::uuid, NULL::uuid, 0.2),
             (NULL::uuid, '0190a1b2-0101-7000-8001-000000000001'::uuid, 0.6),
             (NULL::uuid, '0190a1b2-0101-7000-8001-000000000002'::uuid, 0.4),
             ('0190a1b2-0070-7000-8006-000000000001'::uuid, '0190a1b2-0101-7000-8001-000000000001'::uuid, 0.3))
         x (mag, commercial, part)
ON CONFLICT DO NOTHING;

WITH creances AS (SELECT coalesce((SELECT c.montant FROM public.tdb_creances('{"periode":"mois-en-cours"}') c
                                   WHERE c.cle = 'total'), 0) AS v),
     dormant AS (SELECT coalesce((SELECT d.valeur FROM public.tdb_stock_dormant('{"periode":"mois-en-cours"}') d
                                  WHERE d.cle = 'total'), 0) AS v)
INSERT INTO tdb_tableau (id, code, titre, description, domaine, modele, config)
SELECT '0190a1b2-0297-7000-8010-000000000001', 'SUIVI-COMMERCIAL', 'Suivi commercial',
       'Créances et stock dormant sous surveillance, chiffre d''affaires de l''année contre son objectif.',
       'Ventes', false,
       jsonb_build_object(
           'version', 1, 'code', 'SUIVI-COMMERCIAL', 'titre', 'Suivi commercial',
           'filtres', jsonb_build_object('periode', 'mois-en-cours', 'comparaison', 'n-1'),
           'lignes', jsonb_build_array(jsonb_build_object('elements', jsonb_build_array(
               jsonb_build_object('type', 'kpi', 'titre', 'Créances à surveiller', 'source', 'creances',
                                  'mesure', 'montant', 'largeur', 4, 'alerte', true,
                                  'seuils', jsonb_build_object('orange', round(creances.v / 2),
                                                               'rouge', round(creances.v * 2) + 1)),
               jsonb_build_object('type', 'kpi', 'titre', 'Stock dormant', 'source', 'stock_dormant',
                                  'mesure', 'valeur', 'largeur', 4, 'alerte', true,
                                  'seuils', jsonb_build_object('orange', round(dormant.v / 4),
                                                               'rouge', round(dormant.v / 2))),
               jsonb_build_object('type', 'kpi', 'titre', 'CA de l''année', 'source', 'ventes', 'mesure', 'ca',
                                  'periode', 'annee', 'largeur', 4, 'objectif', true, 'alerte', true)))))
FROM creances, dormant
ON CONFLICT (id) DO NOTHING;

INSERT INTO tdb_tableau_groupe (tableau_id, usergroup_id)
SELECT '0190a1b2-0297-7000-8010-000000000001', g.id
FROM usergroups g
ON CONFLICT DO NOTHING;
