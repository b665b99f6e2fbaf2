-- The stock state, the lots and the price history. The stock state functions read the stock
-- movements of the document lines (mvtstockart) and keep only the stock categories the user's
-- group may see; a lot's movements are the same movements seen per lot (lotmvt), so a lot's
-- remaining quantity never disagrees with the stock; a lot keeps one price per price category
-- (listprixlot); the price history reads the lines of live documents.

-- Lots: what the lot record edits. An automatic name is drawn when the lot is written.
CREATE TABLE IF NOT EXISTS lot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lot ADD COLUMN IF NOT EXISTS nom text;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeabarre text;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datelot timestamp;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS dateperempt timestamp;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS nomauto boolean NOT NULL DEFAULT false;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE SEQUENCE IF NOT EXISTS lot_nom_auto;

-- "Auto", an empty or a missing name under automatic naming becomes L<yymmdd>-<n>, drawn once.
CREATE OR REPLACE FUNCTION velmor_runtime.lot_nom_auto() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.nomauto AND (NEW.nom IS NULL OR btrim(NEW.nom) IN ('', 'Auto')) THEN
        NEW.nom := 'L' || to_char(coalesce(NEW.datelot, localtimestamp), 'YYMMDD') || '-' ||
                   nextval('lot_nom_auto');
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS lot_nom_auto ON lot;
CREATE TRIGGER lot_nom_auto BEFORE INSERT OR UPDATE ON lot
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lot_nom_auto();

-- Price categories and each lot's own price in them.
CREATE TABLE IF NOT EXISTS catprix (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS categorie text;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS prix double precision;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS margebenef double precision;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS modecalcul integer;

CREATE TABLE IF NOT EXISTS listprixlot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listprixlot ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE listprixlot ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE listprixlot ADD COLUMN IF NOT EXISTS prix double precision;
ALTER TABLE listprixlot ADD COLUMN IF NOT EXISTS margebenef double precision;
ALTER TABLE listprixlot ADD COLUMN IF NOT EXISTS quantite double precision;
ALTER TABLE listprixlot ADD COLUMN IF NOT EXISTS modecalcul integer;
CREATE UNIQUE INDEX IF NOT EXISTS listprixlot_lot_cat ON listprixlot (lot_id, codecat_id);

-- The movements of the lines, the same rows as mvtstockart (created by the lines' script).
CREATE TABLE IF NOT EXISTS mvtstockart (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS catstock_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codelistfact_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS datemvt timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS prixunit double precision NOT NULL DEFAULT 0;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS coutunit double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS mvtstockart_lot ON mvtstockart (lot_id) WHERE lot_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS mvtstockart_catstock ON mvtstockart (catstock_id, codeart_id);

CREATE OR REPLACE VIEW lotmvt AS
    SELECT mv.id, mv.lot_id, mv.mag_id, mv.catstock_id, mv.codelistfact_id, mv.datemvt,
           greatest(mv.quantite, 0) AS entree, greatest(-mv.quantite, 0) AS sortie
    FROM mvtstockart mv
    WHERE mv.lot_id IS NOT NULL;

-- The rights of the connected user's group on one category, from the same rights document the
-- program reads (usergroups.access): 1 add, 2 modify, 4 delete and 8 "may see". An entry with
-- access 0 hides the category (0); read-only (8) stays 8; any other access is shown (| 8); without
-- a user, a group or an entry every right is granted (15). p_rubrique names the category table
-- ('dra_catstock', 'dra_magazin', ...).
CREATE OR REPLACE FUNCTION velmor_runtime.dra_attrib(p_rubrique text, p_id uuid) RETURNS integer
LANGUAGE sql STABLE AS $$
    WITH rub AS (
        SELECT CASE lower(regexp_replace(p_rubrique, '^dra_', '', 'i'))
                   WHEN 'catarticle' THEN 'articles' WHEN 'catclient' THEN 'clients'
                   WHEN 'catfacture' THEN 'documents' WHEN 'tresorerie' THEN 'tresors'
                   WHEN 'rapport' THEN 'rapports' WHEN 'userliste' THEN 'listes'
                   WHEN 'exportdata' THEN 'exports' WHEN 'reglement' THEN 'reglements'
                   WHEN 'catpayrem' THEN 'catremises' WHEN 'artdepot' THEN 'depots'
                   WHEN 'magazin' THEN 'magasins' WHEN 'catstock' THEN 'catstocks'
                   WHEN 'catcomptecli' THEN 'catcomptecli' WHEN 'catprix' THEN 'tarif'
                   WHEN 'periodeclotures' THEN 'exercice'
               END AS cle
    ),
    entree AS (
        SELECT btrim(e ->> 'access') AS access
        FROM rub
        JOIN utilisateurs u ON u.id = public.get_current_user_id()
        JOIN usergroups g ON g.id = u.usergroup_id
        CROSS JOIN LATERAL jsonb_array_elements(
            CASE WHEN jsonb_typeof(g.access -> rub.cle) = 'array' THEN g.access -> rub.cle
                 ELSE '[]'::jsonb END) e
        WHERE velmor_runtime.uuid_ou_null(e ->> 'uid') = p_id
        LIMIT 1
    )
    SELECT coalesce((
        SELECT CASE WHEN access !~ '^[0-9]+$' THEN 15
                    WHEN access::integer = 0 THEN 0
                    WHEN access::integer = 8 THEN 8
                    ELSE (access::integer & 7) | 8 END
        FROM entree), 15)
$$;

-- The stock state behind the four list functions. Keys of the parameter: catstock, mag (a store:
-- its movements only), typeoper (an article family, or a kind below 100; 207 by default),
-- datedeb, datefin, catart, carton (0 pieces, 1 cartons, 2 sachets, 3 pallets: quantities are
-- divided by the article's packing when it has one), marque, lot, codeperiode, filtre (0 all,
-- 1 stock not zero, 2 moved, 3 moved in the period, 4 not moved in the period, 5 never moved).
-- One row per article, brand and lot moved (p_compact: per article); an article never moved
-- shows one empty row. Entries and exits exclude the cessions between stores, counted apart.
DROP FUNCTION IF EXISTS public.caletatstock(jsonb);
DROP FUNCTION IF EXISTS public.caletatstockmag(jsonb);
DROP FUNCTION IF EXISTS public.caletatstock_compact(jsonb);
DROP FUNCTION IF EXISTS public.caletatstockmag_compact(jsonb);
DROP FUNCTION IF EXISTS velmor_runtime.etat_stock(jsonb, boolean, boolean);
DROP TYPE IF EXISTS velmor_runtime.ligne_etat_stock;
CREATE TYPE velmor_runtime.ligne_etat_stock AS (
    codeart_id uuid, codemark_id uuid, lot_id uuid, typex integer, codecat_id uuid, absmag integer,
    codearticle text, designation text, unite text, typeart text, categorie text, reference text,
    marque text, lot text, qutcarton double precision, qutsachet double precision,
    qutpalette double precision, stinit double precision, entree double precision,
    sortie double precision, cesentree double precision, cessortie double precision,
    stfinal double precision, valinit double precision, valentree double precision,
    cesvalentree double precision, valsortie double precision, cesvalsortie double precision,
    valfinal double precision, cump double precision, caht double precision, marge double precision,
    margep double precision, ecart_valorisation double precision,
    valeursortie_corrige double precision, marge_corrigee double precision, puachat double precision,
    cuachat double precision, puadevise double precision, qtreservsom double precision,
    stfinalar double precision, qtcommclisom double precision, qtcommfousom double precision,
    stprevision double precision, stneg integer, ordremin integer, ordremax integer);

CREATE OR REPLACE FUNCTION velmor_runtime.etat_stock(param jsonb, p_par_mag boolean, p_compact boolean)
RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$
    WITH prm AS MATERIALIZED (
        SELECT nullif(param ->> 'catstock', '')::uuid AS catstock,
               CASE WHEN p_par_mag THEN nullif(param ->> 'mag', '')::uuid END AS mag,
               coalesce(nullif((param ->> 'typeoper')::integer, 0), 207) AS typeoper,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'catart', '')::uuid AS catart,
               coalesce((param ->> 'carton')::integer, 0) AS carton,
               nullif(param ->> 'marque', '')::uuid AS marque,
               nullif(param ->> 'lot', '')::uuid AS lot,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode,
               coalesce((param ->> 'filtre')::integer, 0) AS filtre,
               ARRAY(SELECT t.typex FROM typeoperdoc t WHERE t.typeoper = 103) AS cessions
    ),
    genres AS (
        SELECT t.typex FROM typeoperart t, prm WHERE t.typeoper = prm.typeoper
        UNION SELECT prm.typeoper FROM prm WHERE prm.typeoper < 100
    ),
    titres AS (
        SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeoperart t ORDER BY t.typex, t.typeoper
    ),
    arts AS (
        SELECT a.id, a.codecat_id, ca.typex, a.codearticle, a.designation, a.unite, a.reference,
               ca.categorie, a.qutcarton, a.qutsachet, a.qutpalette, a.qutmax,
               coalesce(CASE prm.carton WHEN 1 THEN nullif(a.qutcarton, 0) WHEN 2 THEN nullif(a.qutsachet, 0)
                                        WHEN 3 THEN nullif(a.qutpalette, 0) END, 1) AS facteur
        FROM prm
        JOIN article a ON a.datesuppression IS NULL AND (prm.catart IS NULL OR a.codecat_id = prm.catart)
        JOIN catarticle ca ON ca.id = a.codecat_id AND ca.typex IN (SELECT typex FROM genres)
    ),
    m AS (
        SELECT mv.codeart_id,
               CASE WHEN p_compact THEN NULL ELSE mv.codemark_id END AS codemark_id,
               CASE WHEN p_compact THEN NULL ELSE mv.lot_id END AS lot_id,
               mv.quantite AS q, mv.coutunit, mv.prixunit, mv.datemvt,
               (prm.datedeb IS NOT NULL AND mv.datemvt < prm.datedeb) AS avant,
               coalesce(f.typex = ANY (prm.cessions), false) AS cession
        FROM prm
        JOIN mvtstockart mv ON mv.catstock_id = prm.catstock
             AND (prm.mag IS NULL OR mv.mag_id = prm.mag)
             AND (prm.datefin IS NULL OR mv.datemvt <= prm.datefin)
             AND (prm.codeperiode IS NULL OR mv.codeperiode_id IS NULL OR mv.codeperiode_id = prm.codeperiode)
             AND (prm.marque IS NULL OR mv.codemark_id = prm.marque)
             AND (prm.lot IS NULL OR mv.lot_id = prm.lot)
        LEFT JOIN listfacture lf ON lf.id = mv.codelistfact_id
        LEFT JOIN facture f ON f.id = lf.codefact_id
    ),
    s AS (
        SELECT m.codeart_id, m.codemark_id, m.lot_id,
               sum(q) FILTER (WHERE avant) AS stinit,
               sum(q) FILTER (WHERE NOT avant AND q > 0 AND NOT cession) AS entree,
               -sum(q) FILTER (WHERE NOT avant AND q < 0 AND NOT cession) AS sortie,
               sum(q) FILTER (WHERE NOT avant AND q > 0 AND cession) AS cesentree,
               -sum(q) FILTER (WHERE NOT avant AND q < 0 AND cession) AS cessortie,
               sum(q) AS stfinal,
               sum(q * coutunit) FILTER (WHERE avant) AS valinit,
               sum(q * coutunit) FILTER (WHERE NOT avant AND q > 0 AND NOT cession) AS valentree,
               sum(q * coutunit) FILTER (WHERE NOT avant AND q > 0 AND cession) AS cesvalentree,
               -sum(q * coutunit) FILTER (WHERE NOT avant AND q < 0 AND NOT cession) AS valsortie,
               -sum(q * coutunit) FILTER (WHERE NOT avant AND q < 0 AND cession) AS cesvalsortie,
               sum(q * coutunit) AS valfinal,
               sum(q * coutunit) FILTER (WHERE q > 0) / nullif(sum(q) FILTER (WHERE q > 0), 0) AS cump,
               -sum(q * prixunit) FILTER (WHERE NOT avant AND q < 0 AND NOT cession) AS caht,
               (array_agg(prixunit ORDER BY datemvt DESC) FILTER (WHERE q > 0))[1] AS puachat,
               (array_agg(coutunit ORDER BY datemvt DESC) FILTER (WHERE q > 0))[1] AS cuachat,
               count(*) FILTER (WHERE NOT avant) AS nbperiode
        FROM m
        GROUP BY m.codeart_id, m.codemark_id, m.lot_id
    ),
    r AS (
        SELECT a.*, s.codemark_id, s.lot_id, s.nbperiode, s.cump,
               s.puachat, s.cuachat, s.valinit, s.valentree, s.cesvalentree, s.valsortie, s.cesvalsortie,
               s.valfinal, s.caht,
               coalesce(s.stinit, 0) AS stinit, coalesce(s.entree, 0) AS entree,
               coalesce(s.sortie, 0) AS sortie, coalesce(s.cesentree, 0) AS cesentree,
               coalesce(s.cessortie, 0) AS cessortie, coalesce(s.stfinal, 0) AS stfinal,
               s.codeart_id IS NOT NULL AS bouge
        FROM arts a
        LEFT JOIN s ON s.codeart_id = a.id
    )
    SELECT r.id, r.codemark_id, r.lot_id, r.typex, r.codecat_id, CASE WHEN prm.mag IS NULL THEN 1 ELSE 0 END,
           r.codearticle, r.designation, r.unite, t.categorie, r.categorie, r.reference, mq.nom, l.nom,
           r.qutcarton, r.qutsachet, r.qutpalette,
           r.stinit / r.facteur, r.entree / r.facteur, r.sortie / r.facteur, r.cesentree / r.facteur,
           r.cessortie / r.facteur, r.stfinal / r.facteur,
           coalesce(r.valinit, 0), coalesce(r.valentree, 0), coalesce(r.cesvalentree, 0),
           coalesce(r.valsortie, 0), coalesce(r.cesvalsortie, 0), coalesce(r.valfinal, 0),
           coalesce(r.cump, 0), coalesce(r.caht, 0), coalesce(r.caht, 0) - coalesce(r.valsortie, 0),
           (coalesce(r.caht, 0) - coalesce(r.valsortie, 0)) / nullif(r.caht, 0),
           r.sortie * coalesce(r.cump, 0) - coalesce(r.valsortie, 0),
           r.sortie * coalesce(r.cump, 0),
           coalesce(r.caht, 0) - r.sortie * coalesce(r.cump, 0),
           coalesce(r.puachat, 0), coalesce(r.cuachat, 0), 0::double precision,
           0::double precision, r.stfinal / r.facteur, 0::double precision, 0::double precision,
           r.stfinal / r.facteur, CASE WHEN r.stfinal < 0 THEN 1 ELSE 0 END,
           NULL::integer, r.qutmax::integer
    FROM prm
    JOIN r ON CASE prm.filtre
                  WHEN 1 THEN r.stfinal <> 0
                  WHEN 2 THEN r.bouge
                  WHEN 3 THEN r.nbperiode > 0
                  WHEN 4 THEN coalesce(r.nbperiode, 0) = 0
                  WHEN 5 THEN NOT r.bouge
                  ELSE true END
    LEFT JOIN titres t ON t.typex = r.typex
    LEFT JOIN marque mq ON mq.id = r.codemark_id
    LEFT JOIN lot l ON l.id = r.lot_id
    ORDER BY r.codearticle, r.id, mq.nom NULLS FIRST, l.nom NULLS FIRST
$$;

-- The list's four functions: all stores or one store, per brand and lot or per article.
CREATE FUNCTION public.caletatstock(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, false, false) $$;
CREATE FUNCTION public.caletatstockmag(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, true, false) $$;
CREATE FUNCTION public.caletatstock_compact(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, false, true) $$;
CREATE FUNCTION public.caletatstockmag_compact(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, true, true) $$;

-- The price history: the lines of live documents of an article's sales (type 1: kinds 1, 2, 21,
-- 22, 26, 29), purchases (type 2: kinds 3, 4, 5, 30) or both (0), newest first. Keys: type,
-- codeart, codecli, catfact, datedeb, datefin, codeperiode.
DROP FUNCTION IF EXISTS public.historiqueprix(jsonb);
CREATE FUNCTION public.historiqueprix(param jsonb)
RETURNS TABLE (id uuid, codefact_id uuid, codeart_id uuid, codeclient text, raisonsociale text,
               adresse text, numfact text, datefact timestamp, remise double precision,
               montantht double precision, quantite double precision, prixuht double precision,
               quantgratuite double precision, prix double precision)
LANGUAGE sql STABLE AS $$
    WITH prm AS MATERIALIZED (
        SELECT CASE coalesce((param ->> 'type')::integer, 0)
                   WHEN 1 THEN ARRAY[1, 2, 21, 22, 26, 29] WHEN 2 THEN ARRAY[3, 4, 5, 30]
                   ELSE ARRAY[1, 2, 21, 22, 26, 29, 3, 4, 5, 30] END AS genres,
               nullif(param ->> 'codeart', '')::uuid AS codeart,
               nullif(param ->> 'codecli', '')::uuid AS codecli,
               nullif(param ->> 'catfact', '')::uuid AS catfact,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode
    )
    SELECT lf.id, f.id, lf.codeart_id, c.codeclient, c.raisonsociale, c.adresse, f.numfact, f.datefact,
           f.remise::double precision, f.montantht::double precision, lf.quantite, lf.prixuht,
           lf.quantgratuite, lf.prixuht * (1 - coalesce(lf.remise, 0) / 100)
    FROM prm
    JOIN facture f ON f.datesuppression IS NULL AND f.typex = ANY (prm.genres)
         AND (prm.codecli IS NULL OR f.codecli_id = prm.codecli)
         AND (prm.catfact IS NULL OR f.codecat_id = prm.catfact)
         AND (prm.datedeb IS NULL OR f.datefact >= prm.datedeb)
         AND (prm.datefin IS NULL OR f.datefact <= prm.datefin)
         AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
    JOIN listfacture lf ON lf.codefact_id = f.id AND lf.datesuppression IS NULL
         AND (prm.codeart IS NULL OR lf.codeart_id = prm.codeart)
    LEFT JOIN client c ON c.id = f.codecli_id
    ORDER BY f.datefact DESC, f.numfact DESC, lf.id
$$;
