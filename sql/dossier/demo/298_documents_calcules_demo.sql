-- The demo's article documents as a save leaves them: the scripts before this one write headers and
-- lines by hand, and this one computes them the way the document engine does when a user saves
-- (line computation, then the totals), so that every header is the sum of its lines and a posting
-- model finds the VAT of each line. Each document is put in the exercise of its date, and a
-- document written without lines gets the one line its amount stands for (a service, which moves
-- no stock). Only the demo's own documents (its fixed keys) are read, and a row is written only
-- when a figure differs: a second load changes nothing.

-- The service that stands for the goods of a document written without lines.
INSERT INTO article (id, codearticle, designation, typex, unite, tvavente, tvaachat, codetvavente_id,
                     codetvaachat_id)
VALUES ('0190a1b2-0298-7000-8001-000000000001', 'PRE002', 'Fournitures et prestations diverses', 7, 'Forfait',
        19, 19, '0190a1b2-0120-7000-8001-000000000003', '0190a1b2-0120-7000-8001-000000000003')
ON CONFLICT (id) DO NOTHING;

-- Rented goods carry VAT like any sale.
UPDATE catfacture SET flgtva = true
WHERE id IN (SELECT c.id FROM catfacture c WHERE c.typex IN (22, 32) AND c.id::text LIKE '0190a1b2-%')
  AND NOT flgtva;

-- The exercise of each demo document, and of its lines.
UPDATE facture f SET codeperiode_id = p.id
FROM periodeclotures p
WHERE f.codeperiode_id IS NULL AND f.id::text LIKE '0190a1b2-%'
  AND f.datefact::date BETWEEN p.datedeb::date AND p.datefin::date;
UPDATE listfacture l SET codeperiode_id = f.codeperiode_id
FROM facture f
WHERE f.id = l.codefact_id AND f.id::text LIKE '0190a1b2-%' AND f.codeperiode_id IS NOT NULL
  AND l.codeperiode_id IS DISTINCT FROM f.codeperiode_id;

-- One line for a document of goods written without lines: its HT (or, from a header holding its
-- TTC alone, the HT that TTC stands for) at the VAT rate of its header, to the nearest category.
WITH d AS (
    SELECT f.*, cf.flgtva AS cat_tva,
           (SELECT v.id FROM cattva v
            ORDER BY abs(v.tva - CASE WHEN f.montantht <> 0 THEN f.tva::double precision * 100 / f.montantht
                                      WHEN cf.flgtva THEN 19 ELSE 0 END), v.tva, v.categorie
            LIMIT 1) AS cat
    FROM facture f JOIN catfacture cf ON cf.id = f.codecat_id
    WHERE f.id::text LIKE '0190a1b2-%' AND f.datesuppression IS NULL
      AND f.typex IN (1, 2, 3, 4, 21, 22, 26, 27, 29, 30, 32) AND (f.montantht <> 0 OR f.ttc <> 0)
      AND NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.codefact_id = f.id AND l.datesuppression IS NULL)
)
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantgratuite,
                         prixuht, codetva_id, tva, libelle, nordre, datesaisie, datecreation)
SELECT md5('demo ligne ' || d.id::text)::uuid, d.typex, d.id, d.codeperiode_id,
       '0190a1b2-0298-7000-8001-000000000001', d.mag_id, 1, 0,
       CASE WHEN d.montantht <> 0 THEN d.montantht
            WHEN d.cat_tva THEN round((d.ttc / (1 + v.tva / 100))::numeric, 2)::double precision
            ELSE d.ttc END,
       v.id, v.tva, coalesce(nullif(d.designation, ''), 'Fournitures et prestations diverses'), 1, d.datefact, now()
FROM d JOIN cattva v ON v.id = d.cat
ON CONFLICT (id) DO NOTHING;

-- The lines: the VAT category from the line, else from the article (its sales or purchase one);
-- HT, article discount, VAT and landed cost as the line computation gives them.
WITH c AS (
    SELECT l.id, f.typex AS kind, cf.flgtva, cf.moderemise, cp.typex AS typeremise,
           coalesce(l.quantite, 0) AS q, coalesce(l.quantite, 0) + coalesce(l.quantgratuite, 0) AS qm,
           coalesce(l.prixuht, 0) AS p, coalesce(l.remise, 0) AS r,
           coalesce(l.montantcharge, 0) + coalesce(l.chargeglobale, 0) AS charges,
           coalesce(l.codetva_id, CASE WHEN f.typex IN (3, 4, 30) THEN a.codetvaachat_id ELSE a.codetvavente_id END)
               AS code,
           coalesce(l.tva, CASE WHEN f.typex IN (3, 4, 30) THEN a.tvaachat ELSE a.tvavente END, 0) AS taux
    FROM listfacture l
    JOIN facture f ON f.id = l.codefact_id
    JOIN catfacture cf ON cf.id = f.codecat_id
    LEFT JOIN catpayrem cp ON cp.id = cf.catpayrem_id
    LEFT JOIN article a ON a.id = l.codeart_id
    WHERE f.id::text LIKE '0190a1b2-%' AND f.datesuppression IS NULL AND l.datesuppression IS NULL
      AND l.codeart_id IS NOT NULL AND f.typex IN (1, 2, 3, 4, 21, 22, 26, 27, 29, 30, 32)
), t AS (
    SELECT c.*, coalesce((SELECT v.id FROM cattva v WHERE v.id = c.code),
                         (SELECT v.id FROM cattva v WHERE round((v.tva * 10000)::numeric) = round((c.taux * 10000)::numeric)
                          ORDER BY v.tva, v.categorie LIMIT 1)) AS cat
    FROM c
), m AS (
    SELECT t.*, coalesce((SELECT v.tva FROM cattva v WHERE v.id = t.cat), t.taux) AS tx,
           CASE WHEN t.moderemise <> -1 AND t.kind IN (1, 2, 3, 4, 22, 26, 27, 29, 30, 32) THEN
               CASE t.typeremise WHEN 1 THEN t.q * t.p * t.r / 100 WHEN 2 THEN t.q * t.r WHEN 3 THEN t.q * t.r
                                 WHEN 6 THEN t.r ELSE 0 END
           ELSE 0 END AS rem
    FROM t
), h AS (
    SELECT m.*, m.q * m.p - m.rem AS ht FROM m
), v AS (
    SELECT h.*, CASE WHEN h.flgtva AND h.kind IN (1, 2, 3, 4, 21, 22, 26, 27, 29, 30, 32) THEN h.ht * h.tx / 100
                     ELSE 0 END AS tv
    FROM h
), n AS (
    -- the landed unit cost of a purchase: its HT and its share of the charges
    SELECT v.*, CASE WHEN v.kind IN (3, 4) AND v.qm <> 0 THEN (v.ht + v.charges) / v.qm END AS cout FROM v
)
UPDATE listfacture l
SET codetva_id = n.cat, tva = n.tx, totalrem = n.rem, montantht = n.ht, totaltva = n.tv,
    cuadinar = coalesce(n.cout, l.cuadinar)
FROM n
WHERE l.id = n.id
  AND (l.codetva_id IS DISTINCT FROM n.cat OR l.tva IS DISTINCT FROM n.tx
       OR abs(coalesce(l.totalrem, 0) - n.rem) > 0.000001 OR l.totalrem IS NULL
       OR l.montantht IS NULL OR abs(l.montantht - n.ht) > 0.000001
       OR l.totaltva IS NULL OR abs(l.totaltva - n.tv) > 0.000001
       OR n.cout IS NOT NULL AND l.cuadinar IS DISTINCT FROM n.cout);

-- The headers: HT and VAT the sums of the lines (the VAT net of the global discount), the tax of
-- the lines where the category takes it, the stamp duty of a cash payment, and the TTC; a header
-- that shows the same amounts to the cent is left as it is.
WITH s AS (
    SELECT f.id, f.typex AS kind, cf.flgtva, cf.flgtaxe, cf.flgtimbre, coalesce(r.especes, false) AS especes,
           f.remise, f.montantpaye,
           coalesce(sum(l.montantht), 0) AS ht, coalesce(sum(l.totaltva), 0) AS tv,
           coalesce(sum(coalesce(l.totaltaxepoids, 0) + coalesce(l.totaltaxevolume, 0) + coalesce(l.totaltaxeunip, 0)
                        + coalesce(l.totaltaxeuniq, 0)), 0) AS tx
    FROM facture f
    JOIN catfacture cf ON cf.id = f.codecat_id
    LEFT JOIN reglement r ON r.id = f.codereglement_id
    LEFT JOIN listfacture l ON l.codefact_id = f.id AND l.datesuppression IS NULL
    WHERE f.id::text LIKE '0190a1b2-%' AND f.datesuppression IS NULL
      AND f.typex IN (1, 2, 3, 4, 21, 22, 26, 27, 29, 30, 32)
    GROUP BY f.id, f.typex, cf.flgtva, cf.flgtaxe, cf.flgtimbre, r.especes, f.remise, f.montantpaye
), a AS (
    SELECT s.*,
           CASE WHEN s.flgtva AND s.ht <> 0 AND s.tv <> 0 THEN s.tv * (1 - s.remise / s.ht) ELSE 0 END AS tva,
           CASE WHEN s.flgtaxe AND s.kind IN (1, 2, 3, 4, 26) THEN s.tx ELSE 0 END AS taxe
    FROM s
), b AS (
    SELECT a.*, a.ht - a.remise + a.tva + a.taxe AS net FROM a
), c AS (
    SELECT b.*, CASE WHEN b.flgtimbre AND b.especes AND b.kind IN (1, 2, 3, 4, 21, 22, 29, 30, 32)
                     THEN least(2500.0, greatest(5.0, round((b.net / 100.0)::numeric)))::double precision
                     ELSE 0 END AS timbre
    FROM b
)
UPDATE facture f
SET montantht = c.ht, tva = c.tva, taxe = c.taxe, timbre = c.timbre, ttc = c.net + c.timbre,
    montantpaye = least(f.montantpaye, c.net + c.timbre)
FROM c
WHERE f.id = c.id
  AND (abs(f.montantht - c.ht) > 0.005 OR f.tva <> round(c.tva::numeric, 2) OR abs(f.taxe - c.taxe) > 0.005
       OR abs(f.timbre - c.timbre) > 0.005 OR abs(f.ttc - (c.net + c.timbre)) > 0.005
       OR f.montantpaye > c.net + c.timbre + 0.005);

-- The demo's stock written first as bare movements is now in documents of an exercise: the
-- current stock that those movements had left without an exercise is rebuilt from what moves.
SELECT velmor_runtime.stock_actuel_recalculer(ARRAY(SELECT DISTINCT s.codeart_id FROM stockactuel s
                                                    WHERE s.codeperiode_id IS NULL));

-- The current exercise opens with the stock the previous one ended with, carried as the year-end
-- closing carries it: one opening-stock document (kind 8) per stock category, in its
-- opening-stock document category, a line per article, brand, lot and store left with stock,
-- valued at the article's weighted average cost of that exercise. Written once: a document
-- carried already is kept as it is.
WITH ex AS (
    SELECT n.id AS nouv, n.datedeb::timestamp AS debut, a.id AS anc, a.nom AS nom_anc
    FROM periodeclotures n JOIN periodeclotures a ON a.id = '0190a1b2-0275-7000-8000-000000000001'
    WHERE n.id = '0190a1b2-0060-7000-8000-000000000001'
), g AS (
    SELECT mv.catstock_id, mv.codeart_id, nullif(mv.codemark_id, '00000000-0000-0000-0000-000000000000') AS codemark_id,
           nullif(mv.lot_id, '00000000-0000-0000-0000-000000000000') AS lot_id, mv.mag_id, sum(mv.quantite) AS stfinal
    FROM mvtstockart mv JOIN ex ON mv.codeperiode_id = ex.anc
    WHERE mv.codeart_id IS NOT NULL AND mv.catstock_id IS NOT NULL
    GROUP BY 1, 2, 3, 4, 5
    HAVING round(sum(mv.quantite)::numeric, 6) <> 0
), d AS (
    SELECT c.catstock_id, md5('demo report stock ' || c.catstock_id::text)::uuid AS id,
           (SELECT cf.id FROM docstock ds JOIN catfacture cf ON cf.id = ds.catfact_id AND cf.typex = 8
            WHERE ds.codecat_id = c.catstock_id ORDER BY cf.categorie, cf.id LIMIT 1) AS catfact_id
    FROM (SELECT DISTINCT catstock_id FROM g) c
), faits AS (
    INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, numfact, numfactcompteur, designation)
    SELECT d.id, 8, d.catfact_id, ex.nouv, ex.debut, public.fn_format_code(n.fmt, n.v, '', ex.debut), n.v,
           'Stock reporté de ' || ex.nom_anc
    FROM d CROSS JOIN ex
    JOIN catfacture cf ON cf.id = d.catfact_id
    CROSS JOIN LATERAL (SELECT coalesce(nullif(btrim(cf.fmtcode), ''), 'SI#####') AS fmt) f0
    CROSS JOIN LATERAL (SELECT f0.fmt,
                               public.next_code_format(public.get_current_noeud(), f0.fmt::varchar, 1, '',
                                                       ex.debut) AS v) n
    WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = d.id)
    RETURNING id
)
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, codemark_id, lot_id, mag_id, quantite,
                         montantht, prixuht, cump, puachat, cuachat, nordre)
SELECT md5(concat_ws('|', 'demo report stock', g.catstock_id, g.codeart_id, g.codemark_id, g.lot_id, g.mag_id))::uuid,
       8, d.id, ex.nouv, g.codeart_id, g.codemark_id, g.lot_id, g.mag_id, g.stfinal, g.stfinal * coalesce(t.cump, 0),
       coalesce(t.cump, 0), coalesce(t.cump, 0), coalesce(t.puachat, 0), coalesce(t.cuachat, 0),
       row_number() OVER (PARTITION BY d.id ORDER BY g.codeart_id, g.codemark_id, g.lot_id, g.mag_id)
FROM g JOIN d ON d.catstock_id = g.catstock_id JOIN faits ON faits.id = d.id CROSS JOIN ex
LEFT JOIN velmor_runtime.stock_actuel_mouvements t
       ON t.codeperiode_id = ex.anc AND t.mag_id = '00000000-0000-0000-0000-000000000000'
      AND t.catstock_id = g.catstock_id AND t.codeart_id = g.codeart_id
      AND t.codemark_id = coalesce(g.codemark_id, '00000000-0000-0000-0000-000000000000')
      AND t.lot_id = coalesce(g.lot_id, '00000000-0000-0000-0000-000000000000');
UPDATE facture f SET montantht = t.total
FROM (SELECT l.codefact_id, sum(l.montantht) AS total FROM listfacture l
      WHERE l.codefact_id IN (SELECT md5('demo report stock ' || c.id::text)::uuid FROM catstock c)
        AND l.datesuppression IS NULL
      GROUP BY l.codefact_id) t
WHERE f.id = t.codefact_id AND abs(f.montantht - t.total) > 0.005;
