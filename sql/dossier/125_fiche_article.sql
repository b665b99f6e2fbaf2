-- The article record: the article row with its 48 columns, its picture and technical sheet, its
-- detailed accounts, the reference data it chooses from (categories and sub-categories, VAT
-- categories, depots, headings), the dated sale prices per price category, and the initial stock
-- of the current period with the function that writes it as a real initial-stock document.
-- Tables other scripts also extend are made with their key only, then completed column by column,
-- so that every script runs in any order.

-- ---- articles
CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS typex integer;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codearticle text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre2 text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre3 text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre4 text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codesouscat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS reference text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS unite text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codedouane text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS refa text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS desa text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS unitea text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutcarton double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS rayonnage text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeartdepot_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS tvaachat double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS tvavente double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codetvavente_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codetvaachat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxe double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS chargefixe boolean;
ALTER TABLE article ADD COLUMN IF NOT EXISTS puaref double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS puarefdevise double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS flgcump boolean;
ALTER TABLE article ADD COLUMN IF NOT EXISTS cpnumero text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS rubrique text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS poids double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS volume double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxepoids double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxevolume double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxeunip double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS taxeuniq double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS longueur double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS largeur double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS hauteur double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS fabricant text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutsachet double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutpalette double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutgratuite double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS inventorie text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutmax double precision;
ALTER TABLE article ADD COLUMN IF NOT EXISTS countlot integer;
-- The replication node that made the article: a typed code is unique per kind and node.
ALTER TABLE article ADD COLUMN IF NOT EXISTS noeud text NOT NULL DEFAULT public.get_current_noeud();
ALTER TABLE article ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE article ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE article ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS article_code_vivant ON article (codearticle, typex, noeud) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS article_codecat ON article (codecat_id);

-- One picture and technical sheet per article; a cleared one is soft-deleted and a new picture
-- revives the row (the unique article is what "on conflict" relies on).
CREATE TABLE IF NOT EXISTS media_article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS article_id uuid;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS image bytea;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS fichetechnique text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS mime_type text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS size_bytes bigint;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS content_hash text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS file_name text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS media_article_article ON media_article (article_id);

-- The detailed accounts of an article (production, permanent inventory).
CREATE TABLE IF NOT EXISTS article_compta (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS article_id uuid;
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS cp_stock text;
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS cp_achat text;
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS cp_vente text;
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS cp_variation text;
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS cp_consommation text;
ALTER TABLE article_compta ADD COLUMN IF NOT EXISTS datemodif timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS article_compta_article ON article_compta (article_id);

-- ---- reference data
-- Article categories: the code format, and the defaults a new article of the category takes.
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS catart text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS fmtcode text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS tvavente double precision;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS tvaachat double precision;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS codetvavente_id uuid;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS codetvaachat_id uuid;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS cpnumero text;

CREATE TABLE IF NOT EXISTS souscatarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS souscatart text;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS flag text;
CREATE INDEX IF NOT EXISTS souscatarticle_codecat ON souscatarticle (codecat_id);

CREATE TABLE IF NOT EXISTS cattva (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS tva double precision NOT NULL DEFAULT 0;
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS flag text;

-- Headings of articles, per article category or for every category (codecat_id NULL).
CREATE TABLE IF NOT EXISTS rubrique (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE rubrique ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE rubrique ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';

-- Price categories and their defaults for an article without a price of its own.
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS prix double precision;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS margebenef double precision;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS modecalcul integer;

-- The document categories whose documents move a stock category (with their kind).
CREATE TABLE IF NOT EXISTS docstock (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS catfact_id uuid;
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS typex integer;
CREATE INDEX IF NOT EXISTS docstock_catfact ON docstock (catfact_id);

ALTER TABLE lot ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';

-- ---- dated sale prices: one row per price category, article and price date
CREATE TABLE IF NOT EXISTS listprix (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS dateprix timestamp;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS prix double precision;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS margebenef double precision;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS modecalcul integer;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS commistaux double precision;
ALTER TABLE listprix ADD COLUMN IF NOT EXISTS datemodif timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS listprix_cat_art_date ON listprix (codecat_id, codeart_id, dateprix);

-- Price dates are kept to the millisecond: the program handles dates at that precision, so that
-- a date read back from a row designates that row exactly when prices are written at it again.
CREATE OR REPLACE FUNCTION public.listprix_dateprix_ms() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.dateprix := date_trunc('milliseconds', NEW.dateprix);
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS listprix_dateprix_ms ON listprix;
CREATE TRIGGER listprix_dateprix_ms BEFORE INSERT OR UPDATE OF dateprix ON listprix
    FOR EACH ROW EXECUTE FUNCTION public.listprix_dateprix_ms();
CREATE INDEX IF NOT EXISTS listprix_art_date ON listprix (codeart_id, dateprix);

-- ---- document lines: the columns the initial stock reads and writes
CREATE TABLE IF NOT EXISTS listfacture (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS typex integer;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS quantite double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS montantht double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS prixuht double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS cump double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS puachat double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS cuachat double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS puadevise double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS stocksecurite double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS inventaire double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE INDEX IF NOT EXISTS listfacture_fact ON listfacture (codefact_id);
CREATE INDEX IF NOT EXISTS listfacture_art ON listfacture (codeart_id);

-- ---- current stock per period, article, stock category, brand, lot and store; the row whose
-- store is the all-zero id carries the total of all stores.
CREATE TABLE IF NOT EXISTS stockactuel (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS derdate timestamp;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS stfinal double precision;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS valfinal double precision;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS cump double precision;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS puachat double precision;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS cuachat double precision;
CREATE INDEX IF NOT EXISTS stockactuel_art ON stockactuel (codeperiode_id, codeart_id);

-- Records the initial stock of an article in a stock category, brand and lot for a period: the
-- period's initial-stock document of that stock category (a document of kind 8 whose category
-- moves the stock category; each such document category belongs to one stock category, as the
-- record reads the lines back by the stock category of their document's category) is found or made, and its line for the article, brand and lot is
-- written (made or replaced). A stock category without such a document category refuses.
-- Answers the document.
CREATE OR REPLACE FUNCTION public.addstockinit(p_periode uuid, p_catstock uuid, p_codeart uuid, p_codemark uuid,
                                               p_lot uuid, p_stockinit double precision,
                                               p_valeurinit double precision, p_puachat double precision,
                                               p_cuachat double precision, p_puadevise double precision,
                                               p_stocksecurite double precision, p_inventaire double precision)
RETURNS uuid
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_catfact uuid;
    v_fmt     text;
    v_doc     uuid;
    v_date    timestamp;
    v_ligne   uuid;
    v_stock   double precision := coalesce(p_stockinit, 0);
    v_valeur  double precision := coalesce(p_valeurinit, 0);
BEGIN
    IF p_periode IS NULL THEN
        RAISE EXCEPTION 'Aucun exercice courant : le stock initial ne peut être enregistré.';
    END IF;
    IF p_catstock IS NULL OR p_codeart IS NULL THEN
        RAISE EXCEPTION 'Stock initial : catégorie de stock ou article manquant.';
    END IF;
    SELECT cf.id, cf.fmtcode INTO v_catfact, v_fmt
    FROM docstock ds JOIN catfacture cf ON cf.id = ds.catfact_id AND cf.typex = 8
    WHERE ds.codecat_id = p_catstock
    ORDER BY cf.categorie, cf.id LIMIT 1;
    IF v_catfact IS NULL THEN
        RAISE EXCEPTION 'Aucune catégorie de document de stock initial n''est liée à la catégorie de stock « % ».',
            coalesce((SELECT categorie FROM catstock WHERE id = p_catstock), p_catstock::text);
    END IF;
    -- one initial-stock document per stock category and period
    PERFORM pg_advisory_xact_lock(hashtext('addstockinit'), hashtext(p_periode::text || p_catstock::text));
    SELECT f.id INTO v_doc FROM facture f
    WHERE f.codecat_id = v_catfact AND f.typex = 8 AND f.codeperiode_id = p_periode AND f.datesuppression IS NULL
    ORDER BY f.datefact, f.id LIMIT 1;
    IF v_doc IS NULL THEN
        SELECT coalesce(p.datedeb, localtimestamp) INTO v_date FROM periodeclotures p WHERE p.id = p_periode;
        v_date := coalesce(v_date, localtimestamp);
        v_fmt := coalesce(nullif(btrim(v_fmt), ''), 'SI#####');
        INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, numfact, numfactcompteur, iduser_id)
        SELECT uuidv7(), 8, v_catfact, p_periode, v_date,
               public.fn_format_code(v_fmt, n.v, '', v_date), n.v, public.get_current_user_id()
        FROM (SELECT public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_date) AS v) n
        RETURNING id INTO v_doc;
    END IF;
    SELECT l.id INTO v_ligne FROM listfacture l
    WHERE l.codefact_id = v_doc AND l.codeart_id = p_codeart AND l.datesuppression IS NULL
      AND l.codemark_id IS NOT DISTINCT FROM p_codemark AND l.lot_id IS NOT DISTINCT FROM p_lot
    ORDER BY l.id LIMIT 1;
    IF v_ligne IS NULL THEN
        INSERT INTO listfacture (typex, codefact_id, codeperiode_id, codeart_id, codemark_id, lot_id, quantite,
                                 montantht, prixuht, cump, puachat, cuachat, puadevise, stocksecurite, inventaire)
        VALUES (8, v_doc, p_periode, p_codeart, p_codemark, p_lot, v_stock, v_valeur,
                CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
                CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
                coalesce(p_puachat, 0), coalesce(p_cuachat, 0), coalesce(p_puadevise, 0),
                coalesce(p_stocksecurite, 0), coalesce(p_inventaire, 0));
    ELSE
        UPDATE listfacture SET quantite = v_stock, montantht = v_valeur,
               prixuht = CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
               cump = CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
               puachat = coalesce(p_puachat, 0), cuachat = coalesce(p_cuachat, 0),
               puadevise = coalesce(p_puadevise, 0), stocksecurite = coalesce(p_stocksecurite, 0),
               inventaire = coalesce(p_inventaire, 0), datemodif = now()
        WHERE id = v_ligne;
    END IF;
    UPDATE facture SET montantht = (SELECT coalesce(sum(l.montantht), 0) FROM listfacture l
                                    WHERE l.codefact_id = v_doc AND l.datesuppression IS NULL),
           datemodif = now()
    WHERE id = v_doc;
    RETURN v_doc;
END
$$;

-- The MIME type of a stored picture, from its first bytes (NULL for no picture).
CREATE OR REPLACE FUNCTION public.media_mime_type(p_image bytea) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_image IS NULL OR octet_length(p_image) = 0 THEN NULL
        WHEN substring(p_image FROM 1 FOR 8) = '\x89504e470d0a1a0a'::bytea THEN 'image/png'
        WHEN substring(p_image FROM 1 FOR 3) = '\xffd8ff'::bytea THEN 'image/jpeg'
        WHEN substring(p_image FROM 1 FOR 4) = '\x47494638'::bytea THEN 'image/gif'
        WHEN substring(p_image FROM 1 FOR 2) = '\x424d'::bytea THEN 'image/bmp'
        ELSE 'application/octet-stream'
    END
$$;
