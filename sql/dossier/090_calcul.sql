-- What the computation of document lines reads: VAT categories, client discounts per article,
-- the split rule of link categories, the links between documents grouped by link category
-- (lienfactmvt, kept by triggers), and a first read view of document headers.
-- Each script is idempotent; tables other scripts also grow are made minimal, then completed
-- column by column.

-- VAT categories: a name and a rate in percent.
CREATE TABLE IF NOT EXISTS cattva (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS tva double precision NOT NULL DEFAULT 0;

-- Discount of a discount category for one article and/or one client (which key counts follows
-- the category's toutcli / toutart).
CREATE TABLE IF NOT EXISTS cliartpayrem (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE cliartpayrem ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE cliartpayrem ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE cliartpayrem ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE cliartpayrem ADD COLUMN IF NOT EXISTS remise double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS cliartpayrem_cat_art ON cliartpayrem (codecat_id, codeart_id);
CREATE INDEX IF NOT EXISTS cliartpayrem_cat_cli ON cliartpayrem (codecat_id, codecli_id);

-- Link categories: whether their charges are split by quantity (otherwise by value).
ALTER TABLE catlienfacture ADD COLUMN IF NOT EXISTS charquant boolean NOT NULL DEFAULT false;

-- Third parties and document headers: the columns the charge documents show.
ALTER TABLE client ADD COLUMN IF NOT EXISTS codeclient text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS adresse text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS tva numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS metadata jsonb;

-- Links between documents: the copied document (a charge, a delivery...) and the document it
-- is attached to.
CREATE TABLE IF NOT EXISTS lienfact (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS codefactcopie_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS codefactcolle_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE INDEX IF NOT EXISTS lienfact_colle ON lienfact (codefactcolle_id);
CREATE INDEX IF NOT EXISTS lienfact_copie ON lienfact (codefactcopie_id);

-- The links as groups: one group per receiving document and link category that applies to it
-- (the category names the receiving document's category and, through doclienfacture, the
-- category of the linked one). Each member of a group (the receiving document and every linked
-- document) has one row. Live links between live documents only; codecolle_id is the receiving
-- document, by which the rows are rebuilt.
CREATE TABLE IF NOT EXISTS lienfactmvt (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS codegrp uuid;
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS typex smallint;
ALTER TABLE lienfactmvt ADD COLUMN IF NOT EXISTS codecolle_id uuid;
CREATE UNIQUE INDEX IF NOT EXISTS lienfactmvt_membre ON lienfactmvt (codegrp, codefact_id);
CREATE INDEX IF NOT EXISTS lienfactmvt_fact ON lienfactmvt (codefact_id, typex);
CREATE INDEX IF NOT EXISTS lienfactmvt_colle ON lienfactmvt (codecolle_id);

CREATE OR REPLACE FUNCTION public.lienfactmvt_rebatir(p_colle uuid[]) RETURNS void
LANGUAGE sql VOLATILE AS $$
    DELETE FROM lienfactmvt WHERE codecolle_id = ANY (p_colle);
    WITH liens AS (
        SELECT DISTINCT lf.codefactcopie_id AS copie, lf.codefactcolle_id AS colle, clf.id AS catlien,
               clf.typex, md5(lf.codefactcolle_id::text || '/' || clf.id::text)::uuid AS grp
        FROM lienfact lf
        JOIN facture fc ON fc.id = lf.codefactcolle_id AND fc.datesuppression IS NULL
        JOIN facture fp ON fp.id = lf.codefactcopie_id AND fp.datesuppression IS NULL
        JOIN catlienfacture clf ON clf.catfact_id = fc.codecat_id
        JOIN doclienfacture dlf ON dlf.codecat_id = clf.id AND dlf.catfact_id = fp.codecat_id
        WHERE lf.codefactcolle_id = ANY (p_colle) AND lf.datesuppression IS NULL
          AND lf.codefactcopie_id <> lf.codefactcolle_id
    )
    INSERT INTO lienfactmvt (codegrp, codefact_id, codecat_id, typex, codecolle_id)
    SELECT grp, colle, catlien, typex, colle FROM liens
    UNION
    SELECT grp, copie, catlien, typex, colle FROM liens;
$$;

-- A link changed: its receiving documents (before and after) are regrouped.
CREATE OR REPLACE FUNCTION public.lienfactmvt_lienfact() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM public.lienfactmvt_rebatir(ARRAY[OLD.codefactcolle_id]);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM public.lienfactmvt_rebatir(ARRAY[NEW.codefactcolle_id]);
    END IF;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS lienfactmvt_lienfact ON lienfact;
CREATE TRIGGER lienfactmvt_lienfact AFTER INSERT OR UPDATE OR DELETE ON lienfact
    FOR EACH ROW EXECUTE FUNCTION public.lienfactmvt_lienfact();

-- A document changed category, was deleted (softly or not): the documents it is linked to, on
-- either side, are regrouped.
CREATE OR REPLACE FUNCTION public.lienfactmvt_facture() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id FROM lienfact lf
        WHERE lf.codefactcolle_id = OLD.id OR lf.codefactcopie_id = OLD.id));
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS lienfactmvt_facture ON facture;
CREATE TRIGGER lienfactmvt_facture AFTER UPDATE OF codecat_id, datesuppression OR DELETE ON facture
    FOR EACH ROW EXECUTE FUNCTION public.lienfactmvt_facture();

-- The link categories changed: every group is rebuilt.
CREATE OR REPLACE FUNCTION public.lienfactmvt_categories() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id FROM lienfact lf WHERE lf.codefactcolle_id IS NOT NULL
        UNION SELECT DISTINCT m.codecolle_id FROM lienfactmvt m));
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS lienfactmvt_catlienfacture ON catlienfacture;
CREATE TRIGGER lienfactmvt_catlienfacture AFTER INSERT OR UPDATE OR DELETE ON catlienfacture
    FOR EACH STATEMENT EXECUTE FUNCTION public.lienfactmvt_categories();
DROP TRIGGER IF EXISTS lienfactmvt_doclienfacture ON doclienfacture;
CREATE TRIGGER lienfactmvt_doclienfacture AFTER INSERT OR UPDATE OR DELETE ON doclienfacture
    FOR EACH STATEMENT EXECUTE FUNCTION public.lienfactmvt_categories();

-- Document headers as the charge lists read them. The header module replaces this view by its
-- full one (it is made only when no view of that name exists yet, so a replaced view stays).
DO $$
BEGIN
    IF to_regclass('public.v_facture_complete') IS NULL THEN
        CREATE VIEW public.v_facture_complete AS
        SELECT f.id, f.typex, f.codecat_id, f.codecli_id, f.numfact, f.datefact, f.designation,
               f.codereglement_id, f.modereglement, f.montantht, f.tva, f.ttc, f.montantpaye,
               f.ref1, f.ref2, f.ref3, f.ref4, f.ref5,
               coalesce((f.metadata ->> 'totaldevise')::double precision, 0) AS totaldevise,
               coalesce(f.metadata ->> 'cpnumero', '') AS cpnumero,
               coalesce(f.metadata ->> 'cpauxilier', '') AS cpauxilier,
               f.datesuppression
        FROM facture f;
    END IF;
END
$$;
