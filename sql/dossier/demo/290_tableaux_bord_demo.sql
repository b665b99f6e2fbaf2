-- Dashboards on the demo dossier: nearly two years of sales and purchases (January 2025 to
-- November 2026, so that 2026 compares with 2025) in the three stores, by two salesmen, for five
-- clients, with their lines (the stock rules move the stock at commit), paid by documents of their own
-- (299), some invoices left unpaid;
-- monthly objectives of turnover for 2026; two model dashboards ("Direction", "Ventes") and one
-- dashboard shared with the sales group. Fixed keys keep the script idempotent.

-- ---- sales: eight documents a month, invoices (turnover categories) and delivery notes, one
-- credit note every third month
WITH mois AS (
    SELECT m, (date '2025-01-01' + (m - 1) * interval '1 month')::date AS debut
    FROM generate_series(1, 23) m
),
docs AS (
    SELECT mo.m, d, (mo.m - 1) * 10 + d AS n, mo.debut,
           (ARRAY['0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0175-7000-8001-000000000001',
                  '0190a1b2-0100-7000-8001-000000000001', '0190a1b2-0100-7000-8001-000000000002',
                  '0190a1b2-0195-7000-8002-000000000002'])[1 + (mo.m + d) % 5]::uuid AS client,
           (ARRAY['0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0070-7000-8006-000000000002',
                  '0190a1b2-0190-7000-8001-000000000001'])[1 + d % 3]::uuid AS mag,
           (ARRAY['0190a1b2-0101-7000-8001-000000000001', '0190a1b2-0101-7000-8001-000000000002'])[1 + d % 2]::uuid
               AS commercial,
           CASE WHEN d % 2 = 0 THEN '0190a1b2-0070-7000-8001-000000000001'
                ELSE '0190a1b2-0070-7000-8001-000000000002' END::uuid AS cat
    FROM mois mo, generate_series(1, 8) d
)
INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, commercial_id, coderep_id,
                     montantht, tva, ttc, montantpaye, designation, codeperiode_id)
SELECT ('0190a1b2-0290-7000-8003-' || lpad(x.n::text, 12, '0'))::uuid, 1, x.cat,
       CASE WHEN x.d % 2 = 0 THEN 'FV' ELSE 'BL' END || to_char(x.debut, 'YY') || '/TB' || lpad(x.n::text, 4, '0'),
       x.debut + (3 * x.d - 1) * interval '1 day' + interval '10 hours', x.client, x.mag, x.commercial,
       CASE WHEN x.client = '0190a1b2-0095-7000-8003-000000000001' THEN '0190a1b2-0095-7000-8003-000000000003'::uuid END,
       0, 0, 0, 0, 'Ventes du tableau de bord',
       CASE WHEN x.debut < date '2026-01-01' THEN '0190a1b2-0275-7000-8000-000000000001'
            ELSE '0190a1b2-0060-7000-8000-000000000001' END::uuid
FROM docs x
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, commercial_id,
                     montantht, tva, ttc, montantpaye, designation, codeperiode_id)
SELECT ('0190a1b2-0290-7000-8003-' || lpad(((m - 1) * 10 + 9)::text, 12, '0'))::uuid, 2,
       '0190a1b2-0070-7000-8001-000000000003', 'AV' || to_char(debut, 'YY') || '/TB' || lpad(m::text, 4, '0'),
       debut + interval '20 days 15 hours', '0190a1b2-0100-7000-8001-000000000001',
       '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0101-7000-8001-000000000001', 0, 0, 0, 0,
       'Retour de marchandise',
       CASE WHEN debut < date '2026-01-01' THEN '0190a1b2-0275-7000-8000-000000000001'
            ELSE '0190a1b2-0060-7000-8000-000000000001' END::uuid
FROM (SELECT m, (date '2025-01-01' + (m - 1) * interval '1 month')::date AS debut
      FROM generate_series(3, 23, 3) m) t
ON CONFLICT (id) DO NOTHING;

-- two lines a document; turnover grows over the months and peaks before summer. The cheese sold
-- in November 2026 has no known cost (its purchase was not entered), so that month's margin is
-- partial.
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, prixuht, montantht,
                         cump, nordre)
SELECT ('0190a1b2-0290-7000-8004-' || lpad((s.n * 2 + l.k)::text, 12, '0'))::uuid, f.typex, f.id, f.codeperiode_id,
       a.id, f.mag_id, q.quantite, round((a.puaref * 1.32)::numeric, 2),
       round(q.quantite * round((a.puaref * 1.32)::numeric, 2), 2),
       CASE WHEN a.codearticle = 'ART004' AND f.datefact >= date '2026-11-01' THEN 0 ELSE a.puaref END, l.k
FROM (SELECT n FROM generate_series(1, 230) n) s
JOIN facture f ON f.id = ('0190a1b2-0290-7000-8003-' || lpad(s.n::text, 12, '0'))::uuid
CROSS JOIN (VALUES (0), (1)) l (k)
JOIN article a ON a.codearticle = 'ART00' || (1 + (s.n + l.k * 3) % 6)
CROSS JOIN LATERAL (
    SELECT round((CASE WHEN f.typex = 2 THEN 4 ELSE 20 + (s.n % 7) * 6 END
                  * (1 + extract(month FROM f.datefact)::integer % 6 * 0.08)
                  * (CASE WHEN f.datefact >= date '2026-01-01' THEN 1.12 ELSE 1 END))::numeric, 0) AS quantite
) q
ON CONFLICT (id) DO NOTHING;

-- the headers carry their lines' totals; nothing is paid with the document itself: the receipts
-- of 299 settle what is older than two months, except the invoices of the client that pays late
UPDATE facture f
SET montantht = t.ht, tva = round(t.ht * 0.19, 2), ttc = round(t.ht * 1.19, 2)
FROM (SELECT l.codefact_id, sum(l.montantht)::numeric AS ht FROM listfacture l
      WHERE l.codefact_id::text LIKE '0190a1b2-0290-7000-8003-%' GROUP BY l.codefact_id) t
WHERE f.id = t.codefact_id AND f.montantht = 0;

-- ---- purchases: two receipts a month from the suppliers, at the articles' cost
WITH achats AS (
    SELECT m, d, (m - 1) * 2 + d AS n, (date '2025-01-01' + (m - 1) * interval '1 month')::date AS debut,
           (ARRAY['0190a1b2-0170-7000-8001-000000000001', '0190a1b2-0170-7000-8001-000000000002',
                  '0190a1b2-0100-7000-8001-000000000003'])[1 + (m + d) % 3]::uuid AS fournisseur
    FROM generate_series(1, 23) m, generate_series(1, 2) d
)
INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, montantht, tva, ttc,
                     montantpaye, designation, codeperiode_id)
SELECT ('0190a1b2-0290-7000-8005-' || lpad(a.n::text, 12, '0'))::uuid, 3,
       CASE WHEN a.d = 1 THEN '0190a1b2-0070-7000-8001-000000000011' ELSE '0190a1b2-0070-7000-8001-000000000012' END::uuid,
       'BR' || to_char(a.debut, 'YY') || '/TB' || lpad(a.n::text, 4, '0'), a.debut + interval '1 day 8 hours',
       a.fournisseur, CASE WHEN a.d = 1 THEN '0190a1b2-0070-7000-8006-000000000001'
                           ELSE '0190a1b2-0070-7000-8006-000000000002' END::uuid,
       0, 0, 0, 0, 'Réassort du tableau de bord',
       CASE WHEN a.debut < date '2026-01-01' THEN '0190a1b2-0275-7000-8000-000000000001'
            ELSE '0190a1b2-0060-7000-8000-000000000001' END::uuid
FROM achats a
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, prixuht, montantht,
                         nordre)
SELECT ('0190a1b2-0290-7000-8006-' || lpad((s.n * 3 + l.k)::text, 12, '0'))::uuid, 3, f.id, f.codeperiode_id, a.id,
       f.mag_id, 150 + (s.n % 4) * 20, a.puaref, (150 + (s.n % 4) * 20) * a.puaref, l.k
FROM (SELECT n FROM generate_series(1, 46) n) s
JOIN facture f ON f.id = ('0190a1b2-0290-7000-8005-' || lpad(s.n::text, 12, '0'))::uuid
CROSS JOIN (VALUES (0), (1), (2)) l (k)
JOIN article a ON a.codearticle = 'ART00' || (1 + (s.n + l.k * 2) % 6)
               -- the cheese's purchase of November 2026 was not entered (see its sales' cost)
               AND NOT (a.codearticle = 'ART004' AND f.datefact >= date '2026-11-01')
ON CONFLICT (id) DO NOTHING;

-- The coatings that January's productions and December's deliveries take from the main stock,
-- received with the first restocking of the year.
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, prixuht, montantht,
                         nordre)
SELECT '0190a1b2-0290-7000-8007-000000000001', 3, f.id, f.codeperiode_id, a.id, f.mag_id, 300, a.puaref,
       300 * a.puaref, 3
FROM facture f JOIN article a ON a.codearticle = 'REV00001'
WHERE f.id = '0190a1b2-0290-7000-8005-000000000025'
ON CONFLICT (id) DO NOTHING;

-- (the suppliers are paid by the payments of 299)
UPDATE facture f
SET montantht = t.ht, tva = round(t.ht * 0.19, 2), ttc = round(t.ht * 1.19, 2)
FROM (SELECT l.codefact_id, sum(l.montantht)::numeric AS ht FROM listfacture l
      WHERE l.codefact_id::text LIKE '0190a1b2-0290-7000-8005-%' GROUP BY l.codefact_id) t
WHERE f.id = t.codefact_id AND f.montantht = 0;

-- ---- turnover objectives of 2026: every store together, and per store for the first half
INSERT INTO tdb_objectif (source, mesure, mag_id, commercial_id, annee, mois, objectif)
SELECT 'ventes', 'ca', NULL, NULL, 2026, m, 520000 + m * 15000
FROM generate_series(1, 12) m
ON CONFLICT DO NOTHING;

INSERT INTO tdb_objectif (source, mesure, mag_id, commercial_id, annee, mois, objectif)
SELECT 'ventes', 'ca', s.mag::uuid, NULL, 2026, m, s.part * (520000 + m * 15000)
FROM generate_series(1, 6) m,
     (VALUES ('0190a1b2-0070-7000-8006-000000000001', 0.5), ('0190a1b2-0070-7000-8006-000000000002', 0.3),
             ('0190a1b2-0190-7000-8001-000000000001', 0.2)) s (mag, part)
ON CONFLICT DO NOTHING;

-- ---- dashboards
INSERT INTO tdb_tableau (id, code, titre, description, domaine, modele, config) VALUES
    ('0190a1b2-0290-7000-8010-000000000001', 'DIRECTION', 'Direction',
     'Chiffre d''affaires, marge, créances, trésorerie et stock dormant d''un coup d''œil.', 'Direction', true,
     '{"version":1,"code":"DIRECTION","titre":"Direction","periode":"mois-en-cours","comparaison":"n-1",
       "lignes":[
        {"elements":[
          {"type":"kpi","titre":"Chiffre d''affaires","source":"ventes","mesure":"ca","largeur":3,"objectif":true,"tendance":true},
          {"type":"kpi","titre":"Marge brute","source":"marge","mesure":"marge","largeur":3},
          {"type":"kpi","titre":"Créances clients","source":"creances","mesure":"montant","largeur":3,"alerte":true},
          {"type":"kpi","titre":"Trésorerie","source":"tresorerie","mesure":"solde","largeur":3}]},
        {"elements":[
          {"type":"graphique","forme":"barres","titre":"CA des 12 derniers mois","source":"ventes","mesure":"ca",
           "axe":"mois","periode":"12-mois-glissants","largeur":8},
          {"type":"graphique","forme":"secteurs","titre":"Créances par ancienneté","source":"creances",
           "mesure":"montant","axe":"tranche","largeur":4}]},
        {"elements":[
          {"type":"tableau","titre":"Stock dormant par famille","source":"stock_dormant","mesure":"valeur",
           "axe":"famille","largeur":6},
          {"type":"graphique","forme":"barres","titre":"Charges par nature","source":"charges","mesure":"montant",
           "axe":"nature","periode":"annee","largeur":6}]}]}'),
    ('0190a1b2-0290-7000-8010-000000000002', 'VENTES', 'Ventes',
     'Les ventes par client, magasin, commercial et famille, avec leurs objectifs.', 'Ventes', true,
     '{"version":1,"code":"VENTES","titre":"Ventes","periode":"mois-en-cours","comparaison":"n-1",
       "lignes":[
        {"elements":[
          {"type":"kpi","titre":"CA du mois","source":"ventes","mesure":"ca","largeur":4,"objectif":true},
          {"type":"kpi","titre":"Documents","source":"ventes","mesure":"nb_documents","largeur":4},
          {"type":"kpi","titre":"Taux de marge","source":"marge","mesure":"taux","largeur":4}]},
        {"elements":[
          {"type":"tableau","titre":"Meilleurs clients","source":"ventes","mesure":"ca","axe":"client","top":5,
           "autres":true,"largeur":6,"explorer":"documents"},
          {"type":"graphique","forme":"barres","titre":"CA par magasin","source":"ventes","mesure":"ca",
           "axe":"magasin","largeur":6,"objectif":true}]},
        {"elements":[
          {"type":"croise","titre":"CA par commercial et famille","source":"ventes","mesure":"ca",
           "axe":"commercial","axe2":"famille","periode":"annee","largeur":12}]}]}'),
    ('0190a1b2-0290-7000-8010-000000000003', 'ACHATS-MAGASINS', 'Achats et stock des magasins',
     'Les achats du trimestre par fournisseur et le stock dormant par magasin.', 'Achats', false,
     '{"version":1,"code":"ACHATS-MAGASINS","titre":"Achats et stock des magasins","periode":"trimestre",
       "comparaison":"precedente",
       "lignes":[
        {"elements":[
          {"type":"kpi","titre":"Achats du trimestre","source":"achats","mesure":"montant","largeur":6},
          {"type":"kpi","titre":"Stock dormant","source":"stock_dormant","mesure":"valeur","largeur":6}]},
        {"elements":[
          {"type":"tableau","titre":"Achats par fournisseur","source":"achats","mesure":"montant",
           "axe":"fournisseur","largeur":6},
          {"type":"tableau","titre":"Stock dormant par magasin","source":"stock_dormant","mesure":"valeur",
           "axe":"magasin","largeur":6}]}]}')
ON CONFLICT (id) DO NOTHING;

-- the models are seen by every group; the shared dashboard by the groups of the demo users
INSERT INTO tdb_tableau_groupe (tableau_id, usergroup_id)
SELECT t.id, g.id
FROM tdb_tableau t CROSS JOIN usergroups g
WHERE t.id IN ('0190a1b2-0290-7000-8010-000000000001', '0190a1b2-0290-7000-8010-000000000002')
ON CONFLICT DO NOTHING;

INSERT INTO tdb_tableau_groupe (tableau_id, usergroup_id)
SELECT '0190a1b2-0290-7000-8010-000000000003', g.id
FROM usergroups g
WHERE EXISTS (SELECT 1 FROM utilisateurs u WHERE u.usergroup_id = g.id)
ON CONFLICT DO NOTHING;
