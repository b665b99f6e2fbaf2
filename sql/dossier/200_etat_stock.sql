-- The stock state's tables, the lots and the price history. The stock state functions (made by
-- 220_quantites_reservees, after the reservation and order rule they read) sum the stock
-- movements of the document lines (mvtstockart); a lot's movements are the same movements seen per lot (lotmvt), so a lot's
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
