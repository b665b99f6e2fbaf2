-- Document categories with their switches, discount categories, store tags, treasury accounts
-- and the numbering of documents.
--
-- A document number is made from its category's mask: every "#" is a digit of the counter (the
-- run of "#" gives the zero-padded width; a larger counter keeps all its digits), "@yyyy" and
-- "@yy" the year of the document date, "@tag" the tag of the document's store. Counters are
-- kept by node, mask, store tag and year (the year only when the mask shows it, so a mask
-- without year never restarts). Each script is idempotent.

-- Category columns read by the document engine and written by the category settings page.
-- usecompteur stays nullable: NULL means the counter is in use.
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS noeud text NOT NULL DEFAULT '';
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgca boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgtva boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgtaxe boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgtimbre boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgremisetht boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgputtc boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgstknegatif boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgmarge boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgpuachat boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgcheckpoint boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgsaveonly boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgbackup boolean NOT NULL DEFAULT true;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgclidivers boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS distribcharg integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS fmtcode text;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS usecompteur boolean;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS arrondi integer NOT NULL DEFAULT -1;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS numcompt integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS catprod integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS tremise boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS arremise boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS typeprod smallint NOT NULL DEFAULT 1;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgcompos boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgprodauto boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgmarque boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgenprod boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgconsmat boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS margeprod double precision NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgpontbascule boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS typemarge smallint NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS reserve integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS numfactres boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS catbreserv uuid;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS delaireserve integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgverrou boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS intervalverrou integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS catpayrem_id uuid;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS minecheance double precision NOT NULL DEFAULT 0;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS annulreserv boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS datenotime boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS flgnostock boolean NOT NULL DEFAULT false;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS moderemise smallint NOT NULL DEFAULT -1;

-- Discount categories: the rate, and "O" in toutcli / toutart / verrou for every client, every
-- article, and a discount the user may not change.
ALTER TABLE catpayrem ADD COLUMN IF NOT EXISTS remise double precision NOT NULL DEFAULT 0;
ALTER TABLE catpayrem ADD COLUMN IF NOT EXISTS toutcli text NOT NULL DEFAULT 'N';
ALTER TABLE catpayrem ADD COLUMN IF NOT EXISTS toutart text NOT NULL DEFAULT 'N';
ALTER TABLE catpayrem ADD COLUMN IF NOT EXISTS verrou text NOT NULL DEFAULT 'N';
ALTER TABLE catpayrem ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;

ALTER TABLE magazin ADD COLUMN IF NOT EXISTS tag text NOT NULL DEFAULT '';

-- Treasury accounts: 1 cash desk, 2 waiting account for cheque remittances, 3 bank account.
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS typex smallint NOT NULL DEFAULT 1;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS catfactinit_id uuid;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS catfact_id uuid;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS catregul_id uuid;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS nocompte text NOT NULL DEFAULT '';
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS nombanque text NOT NULL DEFAULT '';
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS flgesc boolean NOT NULL DEFAULT false;

-- Numbering columns of documents: the counter value the number was made from, the node that
-- made the document, its exercise.
ALTER TABLE facture ADD COLUMN IF NOT EXISTS numfactcompteur integer;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS noeud text NOT NULL DEFAULT public.get_current_noeud();
ALTER TABLE facture ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
CREATE INDEX IF NOT EXISTS facture_numero ON facture (codeperiode_id, numfact) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_compteur ON facture (codecat_id, codeperiode_id) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS compteur_code (
    noeud  text    NOT NULL DEFAULT '',
    fmt    text    NOT NULL,
    tag    text    NOT NULL DEFAULT '',
    annee  integer NOT NULL DEFAULT 0,
    valeur integer NOT NULL DEFAULT 0,
    PRIMARY KEY (noeud, fmt, tag, annee)
);

-- The year part of a counter's key: the year of the date when the mask shows a year, else 0.
CREATE OR REPLACE FUNCTION public.compteur_annee(p_fmt text, p_dt timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN position('@yy' IN lower(coalesce(p_fmt, ''))) > 0
                THEN extract(year FROM coalesce(p_dt, now()))::integer ELSE 0 END
$$;

-- The store-tag part of a counter's key: the tag when the mask shows it, else ''. A mask without
-- "@tag" numbers every store's documents in one sequence, whichever store a document is in.
CREATE OR REPLACE FUNCTION public.compteur_tag(p_fmt text, p_tag text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN position('@tag' IN lower(coalesce(p_fmt, ''))) > 0 THEN coalesce(p_tag, '') ELSE '' END
$$;

-- The number that a mask gives for a counter value, a store tag and a date.
CREATE OR REPLACE FUNCTION public.fn_format_code(p_fmt text, p_cnt integer, p_tag text, p_dt timestamptz)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_fmt  text := coalesce(nullif(btrim(p_fmt), ''), '#####');
    v_run  text := substring(v_fmt FROM '#+');
    v_cnt  text := coalesce(p_cnt, 0)::text;
    v_dt   timestamptz := coalesce(p_dt, now());
    v      text;
BEGIN
    v := v_fmt;
    IF v_run IS NOT NULL THEN
        IF length(v_cnt) < length(v_run) THEN
            v_cnt := lpad(v_cnt, length(v_run), '0');
        END IF;
        -- only the first run of "#" carries the counter; the tag is put in afterwards so that a
        -- "#" in a store tag is never taken for a digit
        v := overlay(v PLACING v_cnt FROM position(v_run IN v) FOR length(v_run));
    END IF;
    v := replace(v, '@yyyy', to_char(v_dt, 'YYYY'));
    v := replace(v, '@yy', to_char(v_dt, 'YY'));
    v := replace(v, '@tag', coalesce(p_tag, ''));
    RETURN v;
END
$$;

-- The current value of a counter (0 before its first use); read only.
CREATE OR REPLACE FUNCTION public.compteur_lire(p_fmt text, p_tag text, p_dt timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT c.valeur FROM compteur_code c
                     WHERE c.noeud = coalesce(public.get_current_noeud(), '')
                       AND c.fmt = coalesce(nullif(btrim(p_fmt), ''), '#####')
                       AND c.tag = public.compteur_tag(p_fmt, p_tag)
                       AND c.annee = public.compteur_annee(p_fmt, p_dt)), 0)
$$;

CREATE OR REPLACE FUNCTION public.compteur_lire(p_fmt text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT public.compteur_lire(p_fmt, '', now())
$$;

-- Advances a counter of a node by p_pas and answers the new value. Concurrent callers wait on
-- the counter's row, so each gets its own value.
CREATE OR REPLACE FUNCTION public.next_code_format(p_noeud text, p_fmt varchar, p_pas integer, p_tag text,
                                                   p_dt timestamptz) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    INSERT INTO compteur_code AS c (noeud, fmt, tag, annee, valeur)
    VALUES (coalesce(p_noeud, ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), public.compteur_tag(p_fmt, p_tag),
            public.compteur_annee(p_fmt, p_dt), greatest(coalesce(p_pas, 1), 1))
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = c.valeur + greatest(coalesce(p_pas, 1), 1)
    RETURNING valeur
$$;

-- The nodes whose documents count when a number is checked for collisions: this database's own.
CREATE OR REPLACE FUNCTION velmor_runtime.numbering_nodes() RETURNS text[]
LANGUAGE sql STABLE AS $$
    SELECT ARRAY[coalesce(public.get_current_noeud(), '')]
$$;
