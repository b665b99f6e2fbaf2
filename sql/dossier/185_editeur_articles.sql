-- The article search of the document line grid: one row per live article, and one more per live
-- lot of an article that has lots, with its stock in the document's store up to the document's
-- date, what running reservations hold of it and what is left, counted in the unit the document
-- is typed in (units, cartons, bags or pallets). Tables other scripts also grow are created with
-- their key only and completed column by column, so every script runs in any order.

CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS codearticle text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS reference text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS unite text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codesouscat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeartdepot_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutcarton double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutsachet double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutpalette double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS typex integer DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE TABLE IF NOT EXISTS catarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS souscatarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS marque (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE marque ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS lot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lot ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE TABLE IF NOT EXISTS mvtstockart (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS catstock_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS datemvt timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS listfacture (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS quantite double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS catbreserv uuid;

-- p_typedoc is the list type of the document the search fills; every kind searches the same
-- articles. p_codeperiode is accepted for the grid's call: stock runs across exercises, as on the
-- lines themselves.
DROP FUNCTION IF EXISTS public.search_art(uuid, timestamptz, uuid, integer, uuid, uuid, uuid, integer, integer);
CREATE FUNCTION public.search_art(p_codeperiode uuid, p_datefact timestamptz, p_mag uuid, p_typedoc integer,
                                  p_catart uuid, p_depot uuid, p_catstock uuid, p_carton integer,
                                  p_final integer)
RETURNS TABLE (id uuid, codemark_id uuid, lot_id uuid, typeart integer, catarticle text, codearticle text,
               codeabarre text, codesouscat text, reference text, designation text, unite text,
               stfinal double precision, qtreservsom double precision, stfinalar double precision,
               marque text, lot text)
LANGUAGE sql STABLE AS $$
    WITH art AS (
        SELECT a.*,
               -- the size of the counting unit; an article without that packing counts in units
               CASE p_carton WHEN 1 THEN nullif(a.qutcarton, 0) WHEN 2 THEN nullif(a.qutsachet, 0)
                             WHEN 3 THEN nullif(a.qutpalette, 0) END AS colis
        FROM article a
        WHERE a.datesuppression IS NULL
          AND (p_catart IS NULL OR a.codecat_id = p_catart)
          AND (p_depot IS NULL OR a.codeartdepot_id = p_depot)
    ), ligne AS (
        SELECT art.id AS codeart, NULL::uuid AS codemark, NULL::uuid AS codelot, NULL::text AS nomlot
        FROM art
        UNION ALL
        SELECT l.codeart_id, l.codemark_id, l.id, l.nom
        FROM lot l JOIN art ON art.id = l.codeart_id
        WHERE l.datesuppression IS NULL
    ), stock AS (
        SELECT g.codeart, g.codelot,
               coalesce((SELECT sum(mv.quantite) FROM mvtstockart mv
                         WHERE mv.codeart_id = g.codeart
                           AND (g.codelot IS NULL OR mv.lot_id = g.codelot)
                           AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
                           AND (p_mag IS NULL OR mv.mag_id = p_mag)
                           AND (p_datefact IS NULL OR mv.datemvt <= p_datefact::timestamp)), 0) AS unites,
               -- reservations (documents of a category that turns into a delivery) still running
               -- at the document's date hold their quantities; a plain quote holds nothing
               coalesce((SELECT sum(lf.quantite) FROM listfacture lf
                         JOIN facture f ON f.id = lf.codefact_id
                         JOIN catfacture cf ON cf.id = f.codecat_id AND cf.catbreserv IS NOT NULL
                         WHERE lf.codeart_id = g.codeart
                           AND (g.codelot IS NULL OR lf.lot_id = g.codelot)
                           AND lf.datesuppression IS NULL AND f.datesuppression IS NULL AND f.typex = 26
                           AND (p_mag IS NULL OR f.mag_id = p_mag)
                           AND (f.dated3 IS NULL OR p_datefact IS NULL OR f.dated3 >= p_datefact::timestamp)),
                        0) AS reserve
        FROM ligne g
    )
    SELECT art.id, g.codemark, g.codelot, art.typex, c.categorie, art.codearticle, art.codeabarre, sc.nom,
           art.reference, art.designation, art.unite,
           s.unites / coalesce(art.colis, 1),
           s.reserve / coalesce(art.colis, 1),
           (s.unites - s.reserve) / coalesce(art.colis, 1),
           m.nom, g.nomlot
    FROM ligne g
    JOIN art ON art.id = g.codeart
    JOIN stock s ON s.codeart = g.codeart AND s.codelot IS NOT DISTINCT FROM g.codelot
    LEFT JOIN catarticle c ON c.id = art.codecat_id
    LEFT JOIN souscatarticle sc ON sc.id = art.codesouscat_id
    LEFT JOIN marque m ON m.id = g.codemark
    WHERE coalesce(p_final, 0) = 0 OR s.unites > 0
    ORDER BY art.codearticle, g.codelot IS NOT NULL, g.nomlot;
$$;

-- The side of an order-to-delivery link a category takes ('L' the ordering documents, 'R' the
-- deliveries), read when a document chooses the link category it follows its order under.
ALTER TABLE catlienfacture ADD COLUMN IF NOT EXISTS grpos text;
ALTER TABLE doclienfacture ADD COLUMN IF NOT EXISTS grpos text;
