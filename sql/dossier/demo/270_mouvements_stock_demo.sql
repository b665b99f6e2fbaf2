-- The demo's stock comes from its documents. The document categories that move stock and belong
-- to no stock category go to "Stock principal". The stock that the earlier demo scripts wrote
-- as bare movements (opening stock, counts) becomes adjustment documents (kind 10) of the stock
-- category, store and day of each movement, so every movement has a document that explains it;
-- a movement written for a line is replaced by what the line moves.

INSERT INTO docstock (id, codecat_id, catfact_id, typex)
SELECT uuidv7(), '0190a1b2-0120-7000-8002-000000000001', cf.id, cf.typex
FROM catfacture cf
WHERE cf.typex IN (1, 2, 3, 4, 5, 6, 7, 9, 10, 26, 28, 29, 30, 31)
  -- the demo's categories of the scripts before this one: a user's are the user's to place, and
  -- a second load finds the same categories as the first
  AND cf.id::text LIKE '0190a1b2-%' AND left(cf.id::text, 13) < '0190a1b2-0270'
  AND NOT EXISTS (SELECT 1 FROM docstock d WHERE d.catfact_id = cf.id);
-- one adjustment category per stock category that has bare movements
INSERT INTO catfacture (id, categorie, typex, fmtcode)
SELECT md5('demo-regul-' || c.id::text)::uuid, 'Régularisation ' || c.categorie, 10, 'RG#####'
FROM catstock c
WHERE EXISTS (SELECT 1 FROM mvtstockart mv WHERE mv.catstock_id = c.id AND mv.codelistfact_id IS NULL)
ON CONFLICT (id) DO NOTHING;
INSERT INTO docstock (id, codecat_id, catfact_id, typex)
SELECT uuidv7(), c.id, md5('demo-regul-' || c.id::text)::uuid, 10
FROM catstock c
WHERE EXISTS (SELECT 1 FROM catfacture cf WHERE cf.id = md5('demo-regul-' || c.id::text)::uuid)
  AND NOT EXISTS (SELECT 1 FROM docstock d WHERE d.catfact_id = md5('demo-regul-' || c.id::text)::uuid);

BEGIN;
CREATE TEMP TABLE demo_bruts ON COMMIT DROP AS
SELECT mv.*, coalesce(mv.codeperiode_id,
                      (SELECT p.id FROM periodeclotures p
                       WHERE mv.datemvt >= p.datedeb AND mv.datemvt < p.datefin + interval '1 day'
                       ORDER BY p.datedeb DESC LIMIT 1)) AS periode,
       md5(concat_ws('|', 'demo-regul', mv.catstock_id, mv.mag_id, mv.datemvt::date))::uuid AS doc
FROM mvtstockart mv
WHERE mv.catstock_id IS NOT NULL AND mv.codelistfact_id IS NULL;
DELETE FROM mvtstockart mv USING demo_bruts b WHERE mv.id = b.id;
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, mag_id, numfact, numfactcompteur)
SELECT DISTINCT ON (b.doc) b.doc, 10, md5('demo-regul-' || b.catstock_id::text)::uuid, b.periode, b.datemvt::date,
       b.mag_id, 'RG' || to_char(b.datemvt, 'YYMMDD') || '-' || substr(b.doc::text, 1, 4), 0
FROM demo_bruts b
ORDER BY b.doc
ON CONFLICT (id) DO NOTHING;
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, codemark_id, lot_id, mag_id, quantite,
                         prixuht, cump, montantht, nordre)
SELECT md5('demo-regul-ligne' || b.id::text)::uuid, 10, b.doc, b.periode, b.codeart_id, b.codemark_id, b.lot_id, b.mag_id, b.quantite, b.prixunit, b.coutunit,
       b.quantite * b.prixunit, row_number() OVER (PARTITION BY b.doc ORDER BY b.datemvt, b.id)
FROM demo_bruts b
ON CONFLICT (id) DO NOTHING;
COMMIT;
-- the lines of the categories just attached move their stock there, and a bare movement that
-- repeats a line's goes
SELECT velmor_runtime.stock_suivre_lignes(ARRAY(SELECT l.id FROM listfacture l
                                                UNION SELECT mv.codelistfact_id FROM mvtstockart mv
                                                WHERE mv.codelistfact_id IS NOT NULL));
