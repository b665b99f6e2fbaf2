-- The demo's sales are made in three stores, while each of the dashboards' articles (290) is
-- received in one store only: every month, once the month's goods are received, the store that
-- receives an article sends each other store what it sells of it that month, as one transfer
-- document ("Transfert entre magasins") per store sent from and store sent to, so that no store
-- sells what it does not hold. Fixed keys keep the script idempotent.

-- Each store's own third-party record, the third party of its transfers and cessions.
INSERT INTO client (id, codeclient, raisonsociale, typex, mag_id) VALUES
    ('0190a1b2-0285-7000-8002-000000000002', 'MAG001', 'Magasin central Blida', 4,
     '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0285-7000-8002-000000000003', 'MAG002', 'Dépôt Boufarik', 4, '0190a1b2-0070-7000-8006-000000000002'),
    ('0190a1b2-0291-7000-8000-000000000001', 'MAG003', 'Showroom Alger', 4, '0190a1b2-0190-7000-8001-000000000001')
ON CONFLICT (id) DO NOTHING;

WITH origine AS (
    -- the store that receives each article: the one its purchases of the dashboards reach most
    SELECT DISTINCT ON (l.codeart_id) l.codeart_id, l.mag_id
    FROM listfacture l
    WHERE l.codefact_id::text LIKE '0190a1b2-0290-7000-8005-%' AND l.datesuppression IS NULL
    GROUP BY l.codeart_id, l.mag_id
    ORDER BY l.codeart_id, sum(l.quantite) DESC, l.mag_id
), ventes AS (
    -- what the sales take out of each store (an invoice made from delivery notes takes nothing more)
    SELECT date_trunc('month', mv.datemvt)::date AS mois, o.mag_id AS source, mv.mag_id AS dest, mv.codeart_id,
           -sum(mv.quantite) AS q, min(mv.datemvt) AS premier
    FROM mvtstockart mv
    JOIN listfacture l ON l.id = mv.codelistfact_id
    JOIN facture f ON f.id = l.codefact_id
    JOIN origine o ON o.codeart_id = mv.codeart_id
    WHERE f.id::text LIKE '0190a1b2-%' AND f.typex = 1 AND f.datesuppression IS NULL AND mv.mag_id <> o.mag_id
    GROUP BY 1, 2, 3, 4
    HAVING sum(mv.quantite) < 0
), docs AS (
    -- sent on the day of the month's receipts, or on the day of an earlier sale (the documents the
    -- demo dates from the day it is loaded)
    SELECT v.mois, v.source, v.dest, least(v.mois + interval '1 day 9 hours', min(v.premier)) AS envoi,
           (extract(year FROM v.mois)::integer - 2025) * 12 + extract(month FROM v.mois)::integer AS m,
           CASE v.source WHEN '0190a1b2-0070-7000-8006-000000000001' THEN 0 ELSE 2 END
           + CASE WHEN v.dest = '0190a1b2-0190-7000-8001-000000000001' THEN 1 ELSE 2 END AS k
    FROM ventes v GROUP BY v.mois, v.source, v.dest
), faits AS (
    INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id, magdest_id,
                         designation, montantht, tva, ttc, montantpaye)
    SELECT ('0190a1b2-0291-7000-8001-' || lpad((d.m * 10 + d.k)::text, 12, '0'))::uuid, 6,
           '0190a1b2-0070-7000-8001-000000000021',
           CASE WHEN d.mois < date '2026-01-01' THEN '0190a1b2-0275-7000-8000-000000000001'
                ELSE '0190a1b2-0060-7000-8000-000000000001' END::uuid,
           'TR' || to_char(d.mois, 'YY') || '/TB' || lpad((d.m * 10 + d.k)::text, 4, '0'),
           d.envoi, c.id, d.source, d.dest, 'Réassort du mois de ' || m.nom, 0, 0, 0, 0
    FROM docs d
    JOIN magazin m ON m.id = d.dest
    JOIN client c ON c.mag_id = d.dest AND c.typex = 4 AND c.id::text LIKE '0190a1b2-%'
    ON CONFLICT (id) DO NOTHING
    RETURNING id
)
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, magdest_id, quantite,
                         quantunite, prixuht, montantht, nordre)
SELECT ('0190a1b2-0291-7000-8002-' || lpad(((d.m * 10 + d.k) * 100 + r.n)::text, 12, '0'))::uuid, 6,
       ('0190a1b2-0291-7000-8001-' || lpad((d.m * 10 + d.k)::text, 12, '0'))::uuid,
       CASE WHEN d.mois < date '2026-01-01' THEN '0190a1b2-0275-7000-8000-000000000001'
            ELSE '0190a1b2-0060-7000-8000-000000000001' END::uuid,
       r.codeart_id, d.source, d.dest, r.q, r.q, a.puaref, r.q * a.puaref, r.n
FROM docs d
JOIN faits ON faits.id = ('0190a1b2-0291-7000-8001-' || lpad((d.m * 10 + d.k)::text, 12, '0'))::uuid
CROSS JOIN LATERAL (SELECT v.codeart_id, v.q, row_number() OVER (ORDER BY v.codeart_id)::integer AS n
                    FROM ventes v WHERE v.mois = d.mois AND v.source = d.source AND v.dest = d.dest) r
JOIN article a ON a.id = r.codeart_id;

UPDATE facture f SET montantht = t.ht
FROM (SELECT l.codefact_id, sum(l.montantht) AS ht FROM listfacture l
      WHERE l.codefact_id::text LIKE '0190a1b2-0291-7000-8001-%' AND l.datesuppression IS NULL
      GROUP BY l.codefact_id) t
WHERE f.id = t.codefact_id AND abs(f.montantht - t.ht) > 0.005;
