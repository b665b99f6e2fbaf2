-- Category pages with code counters: the remaining columns of the categories of third parties,
-- articles and production, the detailed accounts of an article category, the two counter
-- functions that a page uses to set or realign the counter of a code format, and the recoding
-- functions that rewrite the codes of a category's live records (renumbering from 1, or keeping
-- each record's number under the category's format). Tables other scripts also extend are made
-- with their key only, then completed column by column, so that every script runs in any order.

-- ---- third-party categories
CREATE TABLE IF NOT EXISTS catclient (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS fmtcode text;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS flgpontbascule boolean;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS usecompteur boolean;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS datemodif timestamptz;

-- The date a third party's code was made: the date part of a format that shows the year.
CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codeclient text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS datesuppression timestamp;
ALTER TABLE client ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();

-- ---- article categories, their sub-categories and detailed accounts
CREATE TABLE IF NOT EXISTS catarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS catart text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS fmtcode text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS tvavente double precision;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS tvaachat double precision;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS codetvavente_id uuid;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS codetvaachat_id uuid;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS cpnumero text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS usecompteur boolean;
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS datemodif timestamptz;

CREATE TABLE IF NOT EXISTS souscatarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS souscatart text;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS datemodif timestamptz;

-- At most one row of detailed accounts per category; it goes with its category.
CREATE TABLE IF NOT EXISTS catarticle_compta (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS catarticle_id uuid REFERENCES catarticle (id) ON DELETE CASCADE;
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS cp_stock text;
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS cp_achat text;
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS cp_vente text;
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS cp_variation text;
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS cp_consommation text;
ALTER TABLE catarticle_compta ADD COLUMN IF NOT EXISTS datemodif timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS catarticle_compta_categorie ON catarticle_compta (catarticle_id);

CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codearticle text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE article ADD COLUMN IF NOT EXISTS datesuppression timestamp;

-- ---- production categories and the production records they number
CREATE TABLE IF NOT EXISTS catproduction (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS fmtcode text;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS catfactprod_id uuid;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS catfactcomp_id uuid;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS catfactchar_id uuid;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE catproduction ADD COLUMN IF NOT EXISTS datemodif timestamptz;

CREATE TABLE IF NOT EXISTS production (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE production ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE production ADD COLUMN IF NOT EXISTS designation text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS numprod text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS dateprod timestamp;
ALTER TABLE production ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS production_codecat ON production (codecat_id);

-- ---- counters of code formats

-- Sets the current node's counter of a format (its year's, for a format that shows the year) to
-- a value, 0 or more; answers the value.
CREATE OR REPLACE FUNCTION public.compteur_fixer(p_fmt text, p_last_count integer) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    INSERT INTO compteur_code AS c (noeud, fmt, tag, annee, valeur)
    VALUES (coalesce(public.get_current_noeud(), ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), '',
            public.compteur_annee(p_fmt, now()), greatest(coalesce(p_last_count, 0), 0))
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = EXCLUDED.valeur
    RETURNING valeur
$$;

-- The number a code carries under a format (the digits in place of the format's first run of
-- "#"), NULL when the code does not follow the format or its number is too large.
CREATE OR REPLACE FUNCTION velmor_runtime.numero_code_format(p_fmt text, p_code text, p_tag text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_motif text := coalesce(nullif(btrim(p_fmt), ''), '#####');
    v_tag   text := regexp_replace(coalesce(p_tag, ''), '([.^$*+?()\[\]{}|\\-])', '\\\1', 'g');
    v_num   text[];
BEGIN
    IF p_code IS NULL THEN
        RETURN NULL;
    END IF;
    -- the format's own text is matched literally: its regular-expression characters are escaped
    v_motif := regexp_replace(v_motif, '([.^$*+?()\[\]{}|\\-])', '\\\1', 'g');
    v_motif := regexp_replace(v_motif, '#+', '(\d+)');
    v_motif := replace(v_motif, '@yyyy', '\d{4}');
    v_motif := replace(v_motif, '@yy', '\d{2}');
    v_motif := replace(v_motif, '@tag', v_tag);
    v_num := regexp_match(btrim(p_code), '^' || v_motif || '$');
    IF v_num IS NULL OR v_num[1] IS NULL OR length(ltrim(v_num[1], '0')) > 9 THEN
        RETURN NULL;
    END IF;
    RETURN v_num[1]::integer;
END
$$;

-- Brings a node's counter of a format up to the number of an existing code (never down);
-- answers that number, 0 for a code that does not follow the format.
CREATE OR REPLACE FUNCTION public.sync_code_format(p_noeud text, p_fmt text, p_code text, p_tag text,
                                                   p_dt timestamptz) RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_num integer := velmor_runtime.numero_code_format(p_fmt, p_code, p_tag);
BEGIN
    IF v_num IS NULL THEN
        RETURN 0;
    END IF;
    INSERT INTO compteur_code AS c (noeud, fmt, tag, annee, valeur)
    VALUES (coalesce(p_noeud, ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), public.compteur_tag(p_fmt, p_tag),
            public.compteur_annee(p_fmt, p_dt), v_num)
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = greatest(c.valeur, EXCLUDED.valeur);
    RETURN v_num;
END
$$;

-- Rewrites the codes of one category's live records under a format. Renumbering gives them the
-- numbers 1, 2, … in the order of their current codes; otherwise each keeps its own number (the
-- last run of digits of its code; a code without digits draws the next number of the counter).
-- The counter of the format then stands at least at the highest number written, so that the
-- next record of any category sharing the format never repeats a code. The table and columns
-- are the fixed names of the three wrappers below, never text from outside.
CREATE OR REPLACE FUNCTION velmor_runtime.recoder_categorie(p_table text, p_code text, p_date text, p_cat uuid,
                                                             p_fmt text, p_renumeroter boolean)
RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt   text := coalesce(nullif(btrim(p_fmt), ''), '#####');
    v_noeud text := coalesce(public.get_current_noeud(), '');
    v_rang  integer := 0;
    v_num   integer;
    v_code  text;
    r       record;
BEGIN
    IF p_cat IS NULL THEN
        RETURN 0;
    END IF;
    FOR r IN EXECUTE format(
        'SELECT id, %1$I AS code, %2$I::timestamptz AS dt FROM %3$I '
        'WHERE codecat_id = $1 AND datesuppression IS NULL ORDER BY %1$I, %2$I, id FOR UPDATE',
        p_code, p_date, p_table) USING p_cat
    LOOP
        v_rang := v_rang + 1;
        IF p_renumeroter THEN
            v_num := v_rang;
        ELSE
            v_num := (regexp_match(coalesce(r.code, ''), '(\d+)\D*$'))[1]::numeric;
            IF v_num IS NULL THEN
                v_num := public.next_code_format(v_noeud, v_fmt, 1, '', coalesce(r.dt, now()));
            END IF;
        END IF;
        v_code := public.fn_format_code(v_fmt, v_num, '', coalesce(r.dt, now()));
        EXECUTE format('UPDATE %1$I SET %2$I = $1 WHERE id = $2', p_table, p_code) USING v_code, r.id;
        PERFORM public.sync_code_format(v_noeud, v_fmt, v_code, '', coalesce(r.dt, now()));
    END LOOP;
    RETURN v_rang;
END
$$;

CREATE OR REPLACE FUNCTION public.recalculcodeclient(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('client', 'codeclient', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'CL#####') FROM catclient c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodecli(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('client', 'codeclient', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'CL#####') FROM catclient c WHERE c.id = p_cat), false)
$$;

CREATE OR REPLACE FUNCTION public.recalculcodearticle(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('article', 'codearticle', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PR#####') FROM catarticle c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodeart(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('article', 'codearticle', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PR#####') FROM catarticle c WHERE c.id = p_cat), false)
$$;

CREATE OR REPLACE FUNCTION public.recalculcodeprod(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('production', 'numprod', 'dateprod', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PRD#####') FROM catproduction c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodeprod(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('production', 'numprod', 'dateprod', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PRD#####') FROM catproduction c WHERE c.id = p_cat), false)
$$;
