-- Article lines of documents: LISTFACTURE and its updatable view V_LISTFACTURE_COMPLETE (the
-- lines module reads and writes only the view), the article, brand, lot, price-list and supplier
-- columns a line is filled from, the stock movements and the two stock functions the lines show,
-- and the order/delivery side of link groups. Tables other scripts also grow are created with
-- their key only and completed column by column, so every script runs in any order.

-- Articles: what a new line copies from its article.
CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeartdepot_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS reference text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS unite text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codedouane text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS rayonnage text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS rubrique text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS fabricant text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutcarton double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutsachet double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutpalette double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutgratuite double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutmax double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS tvaachat double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS tvavente double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codetvaachat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codetvavente_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxe double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS poids double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS volume double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxepoids double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxevolume double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxeunip double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxeuniq double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS longueur double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS largeur double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS hauteur double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS inventorie text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS chargefixe boolean DEFAULT false;
ALTER TABLE article ADD COLUMN IF NOT EXISTS puaref double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS puarefdevise double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS typex integer DEFAULT 0;
-- The article record writes an empty editor as NULL; the lines read NULL as zero or empty.
ALTER TABLE article ALTER COLUMN reference DROP NOT NULL;
ALTER TABLE article ALTER COLUMN unite DROP NOT NULL;
ALTER TABLE article ALTER COLUMN codedouane DROP NOT NULL;
ALTER TABLE article ALTER COLUMN rayonnage DROP NOT NULL;
ALTER TABLE article ALTER COLUMN rubrique DROP NOT NULL;
ALTER TABLE article ALTER COLUMN fabricant DROP NOT NULL;
ALTER TABLE article ALTER COLUMN qutcarton DROP NOT NULL;
ALTER TABLE article ALTER COLUMN qutsachet DROP NOT NULL;
ALTER TABLE article ALTER COLUMN qutpalette DROP NOT NULL;
ALTER TABLE article ALTER COLUMN qutgratuite DROP NOT NULL;
ALTER TABLE article ALTER COLUMN qutmax DROP NOT NULL;
ALTER TABLE article ALTER COLUMN tvaachat DROP NOT NULL;
ALTER TABLE article ALTER COLUMN tvavente DROP NOT NULL;
ALTER TABLE article ALTER COLUMN taxe DROP NOT NULL;
ALTER TABLE article ALTER COLUMN poids DROP NOT NULL;
ALTER TABLE article ALTER COLUMN volume DROP NOT NULL;
ALTER TABLE article ALTER COLUMN taxepoids DROP NOT NULL;
ALTER TABLE article ALTER COLUMN taxevolume DROP NOT NULL;
ALTER TABLE article ALTER COLUMN taxeunip DROP NOT NULL;
ALTER TABLE article ALTER COLUMN taxeuniq DROP NOT NULL;
ALTER TABLE article ALTER COLUMN longueur DROP NOT NULL;
ALTER TABLE article ALTER COLUMN largeur DROP NOT NULL;
ALTER TABLE article ALTER COLUMN hauteur DROP NOT NULL;
ALTER TABLE article ALTER COLUMN inventorie DROP NOT NULL;
ALTER TABLE article ALTER COLUMN chargefixe DROP NOT NULL;
ALTER TABLE article ALTER COLUMN puaref DROP NOT NULL;
ALTER TABLE article ALTER COLUMN puarefdevise DROP NOT NULL;
ALTER TABLE article ALTER COLUMN typex DROP NOT NULL;
CREATE INDEX IF NOT EXISTS article_codecat ON article (codecat_id);

CREATE TABLE IF NOT EXISTS catarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS marque (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE marque ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS artdepot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE artdepot ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS catprix (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';

-- Lots: a lot fixes the carton size of its lines when its quantity is above 0.
CREATE TABLE IF NOT EXISTS lot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lot ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datelot timestamp;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS dateperempt timestamp;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS lot_article ON lot (codeart_id, codemark_id) WHERE datesuppression IS NULL;

-- Dated prices of a price list: the latest one not after now applies.
CREATE TABLE IF NOT EXISTS listprix (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS dateprix timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS prix double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS listprix_cat_art ON listprix (codecat_id, codeart_id, dateprix);

-- Price of an article for a brand; a row with a third party is that third party's own price.
CREATE TABLE IF NOT EXISTS lien_marque (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lien_marque ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE lien_marque ADD COLUMN IF NOT EXISTS codemar_id uuid;
ALTER TABLE lien_marque ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE lien_marque ADD COLUMN IF NOT EXISTS prix double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS lien_marque_art ON lien_marque (codeart_id, codemar_id);

-- A supplier's reference, designation and price of an article.
CREATE TABLE IF NOT EXISTS artfour (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS reference text NOT NULL DEFAULT '';
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS puachat double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS artfour_art_cli ON artfour (codeart_id, codecli_id);

-- The lines. A deleted line keeps its row with datesuppression set.
CREATE TABLE IF NOT EXISTS listfacture (id uuid PRIMARY KEY DEFAULT uuidv7());
DO $$
DECLARE
    -- column, type
    cols text[] := ARRAY[
        'typex', 'smallint', 'codefact_id', 'uuid', 'codeperiode_id', 'uuid', 'codeart_id', 'uuid',
        'codemark_id', 'uuid', 'codecatprix_id', 'uuid', 'mag_id', 'uuid', 'magdest_id', 'uuid', 'lot_id', 'uuid',
        'quantunite', 'f', 'quantcarton', 'f', 'quantsachet', 'f', 'quantpalette', 'f', 'quantgratuite', 'f',
        'quantite', 'f', 'montantht', 'f', 'montantcharge', 'f', 'chargeglobale', 'f', 'totaltva', 'f',
        'totaltaxe', 'f', 'totalrem', 'f', 'qutcarton', 'f', 'qutsachet', 'f', 'qutpalette', 'f',
        'qutgratuite', 'f', 'prixuht', 'f', 'remise', 'f', 'remisequt', 'f', 'tva', 'f', 'taxe', 'f', 'cump', 'f',
        'puachat', 'f', 'cuachat', 'f', 'puadevise', 'f', 'datepuachat', 'timestamp', 'derdatesort', 'timestamp',
        'stocksecurite', 'f', 'inventaire', 'f', 'libelle', 'text', 'datesaisie', 'timestamp', 'poids', 'f',
        'volume', 'f', 'numinvent', 'text', 'nordre', 'integer', 'nordredup', 'integer', 'remisepglob', 'f',
        'flgoldvers', 'boolean', 'codefactartcompos_id', 'uuid', 'codeartcompos_id', 'uuid',
        'compquantunite', 'f', 'compquantcarton', 'f', 'compqutcarton', 'f', 'complargeur', 'f',
        'complongueur', 'f', 'comphauteur', 'f', 'compnombre', 'f', 'compquantite', 'f', 'comptaux', 'f',
        'compcoeff', 'f', 'comptype', 'smallint', 'compauto', 'boolean', 'numdoc', 'text', 'quantfact', 'f',
        'quantrecu', 'f', 'quantavar', 'f', 'quantconf', 'f', 'quantest', 'f', 'quntcomm', 'f', 'quntlivree', 'f',
        'quntrest', 'f', 'reffour', 'text', 'desfour', 'text', 'puafour', 'f', 'thtdevise', 'f', 'totalpoids', 'f',
        'totalvolume', 'f', 'totaltaxeunip', 'f', 'totaltaxeuniq', 'f', 'totaltaxepoids', 'f',
        'totaltaxevolume', 'f', 'cuadinar', 'f', 'taxeunip', 'f', 'taxeuniq', 'f', 'taxepoids', 'f',
        'taxevolume', 'f', 'largeur', 'f', 'longueur', 'f', 'hauteur', 'f', 'nombre', 'f', 'idxi', 'f', 'idxf', 'f',
        'noidx', 'integer', 'dateentree', 'timestamp', 'datesortie', 'timestamp', 'poidsvide', 'f',
        'poidscharge', 'f', 'info1', 'text', 'info2', 'text', 'info3', 'text', 'numserie', 'text', 'qutmax', 'f',
        'cliartpayrem', 'integer', 'artcliremise', 'f', 'commisval', 'f', 'commistaux', 'f', 'codetva_id', 'uuid',
        'datecreation', 'timestamptz', 'datemodif', 'timestamptz', 'noeud', 'text',
        'datesuppression', 'timestamptz'];
    i integer;
    t text;
BEGIN
    FOR i IN 1 .. array_length(cols, 1) BY 2 LOOP
        t := CASE cols[i + 1] WHEN 'f' THEN 'double precision' ELSE cols[i + 1] END;
        EXECUTE format('ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS %I %s', cols[i], t);
    END LOOP;
END
$$;
CREATE INDEX IF NOT EXISTS listfacture_fact ON listfacture (codefact_id, typex) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS listfacture_art ON listfacture (codeart_id) WHERE datesuppression IS NULL;

-- The view gives the live lines with every column; its writes go to LISTFACTURE through the
-- trigger below, made from the view's own columns so that both always agree.
CREATE OR REPLACE VIEW v_listfacture_complete AS
SELECT * FROM listfacture WHERE datesuppression IS NULL;

DO $$
DECLARE
    c text;
    noms text := '';
    valeurs text := '';
    affect text := '';
BEGIN
    FOR c IN SELECT column_name FROM information_schema.columns
             WHERE table_schema = 'public' AND table_name = 'v_listfacture_complete'
               AND column_name NOT IN ('id', 'datecreation', 'datemodif', 'datesuppression')
             ORDER BY ordinal_position LOOP
        noms := noms || format('%I, ', c);
        valeurs := valeurs || format('NEW.%I, ', c);
        affect := affect || format('%I = NEW.%I, ', c, c);
    END LOOP;
    EXECUTE format($f$
CREATE OR REPLACE FUNCTION velmor_runtime.v_listfacture_complete_ecrire() RETURNS trigger
LANGUAGE plpgsql AS $b$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO listfacture (id, %s datecreation)
        VALUES (coalesce(NEW.id, uuidv7()), %s now())
        RETURNING id INTO NEW.id;
        RETURN NEW;
    ELSIF TG_OP = 'UPDATE' THEN
        UPDATE listfacture SET %s datemodif = now()
        WHERE id = OLD.id AND datesuppression IS NULL;
        IF NOT FOUND THEN
            RETURN NULL;
        END IF;
        RETURN NEW;
    END IF;
    -- a line is never removed: it is marked deleted and every reader skips it
    UPDATE listfacture SET datesuppression = now(), datemodif = now()
    WHERE id = OLD.id AND datesuppression IS NULL;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN OLD;
END
$b$
$f$, noms, valeurs, left(affect, -2) || ',');
END
$$;

DROP TRIGGER IF EXISTS v_listfacture_complete_ecrire ON v_listfacture_complete;
CREATE TRIGGER v_listfacture_complete_ecrire INSTEAD OF INSERT OR UPDATE OR DELETE ON v_listfacture_complete
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.v_listfacture_complete_ecrire();

-- Link groups: each group has a row of its own, and each member tells whether it orders (L) or
-- delivers (R) and carries the period of its document. The position comes from the link
-- category when it gives one (the rebuild writes it); otherwise from the kind of the document
-- (orders are kinds 29 and 30).
CREATE TABLE IF NOT EXISTS grp_liaison (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS grpos char(1);
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS codeperiode_id uuid;

CREATE OR REPLACE FUNCTION velmor_runtime.lienfactmvt_grpos() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    SELECT coalesce(nullif(btrim(NEW.grpos), ''), CASE WHEN f.typex IN (29, 30) THEN 'L' ELSE 'R' END),
           f.codeperiode_id
    INTO NEW.grpos, NEW.codeperiode_id
    FROM facture f WHERE f.id = NEW.codefact_id;
    -- looked up first: an insert that meets the row would still use up a group number
    IF NEW.codegrp IS NOT NULL AND NOT EXISTS (SELECT 1 FROM grp_liaison g WHERE g.id = NEW.codegrp) THEN
        INSERT INTO grp_liaison (id) VALUES (NEW.codegrp) ON CONFLICT (id) DO NOTHING;
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS lienfactmvt_grpos ON lienfactmvt;
CREATE TRIGGER lienfactmvt_grpos BEFORE INSERT OR UPDATE OF codefact_id, codegrp ON lienfactmvt
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lienfactmvt_grpos();
UPDATE lienfactmvt SET codefact_id = codefact_id WHERE grpos IS NULL OR codeperiode_id IS NULL;

-- Stock movements: one row per article, brand, lot and store moved by a document line (quantity
-- signed: entries positive), with the unit price and the unit cost of entries.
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
CREATE INDEX IF NOT EXISTS mvtstockart_art ON mvtstockart (codeart_id, catstock_id, datemvt);

-- Stock of an article (a brand, a lot: NULL for all) in a store (NULL: all stores) up to a date,
-- without the movement of the line being edited; its weighted average cost, and the price and
-- cost of its last entry.
DROP FUNCTION IF EXISTS public.calmvtstockart(uuid, uuid, uuid, uuid, uuid, timestamp, uuid, integer, uuid);
CREATE FUNCTION public.calmvtstockart(p_catstock uuid, p_mag uuid, p_codeart uuid, p_codemark uuid,
                                      p_codelot uuid, p_datefin timestamp, p_codelistfact uuid,
                                      p_typedoc integer, p_codeperiode uuid)
RETURNS TABLE (stock double precision, cump double precision, prixachat double precision,
               coutachat double precision)
LANGUAGE sql STABLE AS $$
    WITH m AS (
        SELECT mv.quantite, mv.prixunit, mv.coutunit, mv.datemvt, mv.id
        FROM mvtstockart mv
        WHERE mv.codeart_id = p_codeart AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
          AND (p_mag IS NULL OR mv.mag_id = p_mag)
          AND (p_codemark IS NULL OR mv.codemark_id = p_codemark)
          AND (p_codelot IS NULL OR mv.lot_id = p_codelot)
          -- a document of a day sees every movement of that day (a receipt saved after it was opened)
          AND (p_datefin IS NULL OR mv.datemvt < date_trunc('day', p_datefin) + interval '1 day')
          AND (p_codelistfact IS NULL OR mv.codelistfact_id IS DISTINCT FROM p_codelistfact)
    ), dernier AS (
        SELECT prixunit, coutunit FROM m WHERE quantite > 0 ORDER BY datemvt DESC, id DESC LIMIT 1
    )
    SELECT coalesce((SELECT sum(quantite) FROM m), 0),
           coalesce((SELECT sum(quantite * coutunit) / nullif(sum(quantite), 0) FROM m WHERE quantite > 0), 0),
           coalesce((SELECT prixunit FROM dernier), 0),
           coalesce((SELECT coutunit FROM dernier), 0);
$$;

-- Stock and value of an article in one period (the initial-stock documents compare with it).
DROP FUNCTION IF EXISTS public.calmvtstockart_prec(uuid, uuid, uuid, uuid, uuid);
CREATE FUNCTION public.calmvtstockart_prec(p_codeperiode uuid, p_catstock uuid, p_codeart uuid,
                                           p_codemark uuid, p_codelot uuid)
RETURNS TABLE (stock double precision, valeur double precision)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(mv.quantite), 0), coalesce(sum(mv.quantite * mv.coutunit), 0)
    FROM mvtstockart mv
    WHERE mv.codeperiode_id = p_codeperiode AND mv.codeart_id = p_codeart
      AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
      AND (p_codemark IS NULL OR mv.codemark_id = p_codemark)
      AND (p_codelot IS NULL OR mv.lot_id = p_codelot);
$$;
