-- The document category settings page: the production category a sales category's automatic
-- production uses, and the two functions that rewrite the numbers of a category's live
-- documents (renumbering them from 1, or keeping each document's own number under the mask).

-- catprod names a category of production documents (a catfacture row), so it holds its key.
DO $$
BEGIN
    IF (SELECT data_type FROM information_schema.columns
        WHERE table_schema = 'public' AND table_name = 'catfacture' AND column_name = 'catprod') <> 'uuid' THEN
        ALTER TABLE catfacture ALTER COLUMN catprod DROP DEFAULT;
        ALTER TABLE catfacture ALTER COLUMN catprod DROP NOT NULL;
        ALTER TABLE catfacture ALTER COLUMN catprod TYPE uuid USING NULL;
    END IF;
END
$$;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS catprod uuid;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS datemodif timestamptz;

-- Rewrites the numbers of one category's live documents under its mask. Each document keeps its
-- store's tag and its own date. Renumbering gives the documents of each counter (tag, and year
-- when the mask shows it) the numbers 1, 2, … in the order of their dates; otherwise each keeps
-- its number (its counter value, else the last run of digits of its number; a number without
-- digits draws the next value of the counter). The counters then stand at least at the highest
-- number written, so that the next document never repeats one. Answers the documents rewritten.
CREATE OR REPLACE FUNCTION velmor_runtime.renumeroter_documents(p_cat uuid, p_renumeroter boolean)
RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt   text;
    v_noeud text := coalesce(public.get_current_noeud(), '');
    v_nb    integer := 0;
    v_num   integer;
    v_num_t text;
    v_rang  integer := 0;
    v_cle   text;
    v_avant text := NULL;
    v_numfact text;
    r       record;
BEGIN
    IF p_cat IS NULL THEN
        RETURN 0;
    END IF;
    SELECT coalesce(nullif(btrim(cf.fmtcode), ''), '#####') INTO v_fmt FROM catfacture cf WHERE cf.id = p_cat;
    IF v_fmt IS NULL THEN
        RETURN 0;
    END IF;
    FOR r IN
        SELECT f.id, f.numfact, f.numfactcompteur,
               coalesce(f.datefact::timestamptz, f.datecreation, now()) AS dt,
               coalesce((SELECT m.tag FROM magazin m WHERE m.id = f.mag_id), '') AS tag
        FROM facture f
        WHERE f.codecat_id = p_cat AND f.datesuppression IS NULL
        ORDER BY coalesce((SELECT m.tag FROM magazin m WHERE m.id = f.mag_id), ''),
                 public.compteur_annee(v_fmt, coalesce(f.datefact::timestamptz, f.datecreation, now())),
                 f.datefact, f.numfactcompteur NULLS LAST, f.numfact, f.id
        FOR UPDATE OF f
    LOOP
        v_nb := v_nb + 1;
        IF p_renumeroter THEN
            v_cle := r.tag || '|' || public.compteur_annee(v_fmt, r.dt)::text;
            IF v_avant IS DISTINCT FROM v_cle THEN
                v_rang := 0;
                v_avant := v_cle;
            END IF;
            v_rang := v_rang + 1;
            v_num := v_rang;
        ELSE
            v_num := CASE WHEN r.numfactcompteur >= 1 THEN r.numfactcompteur END;
            IF v_num IS NULL THEN
                v_num_t := (regexp_match(coalesce(r.numfact, ''), '(\d+)\D*$'))[1];
                IF v_num_t IS NOT NULL AND length(ltrim(v_num_t, '0')) <= 9 THEN
                    v_num := v_num_t::integer;
                END IF;
            END IF;
            IF v_num IS NULL OR v_num < 1 THEN
                v_num := public.next_code_format(v_noeud, v_fmt, 1, r.tag, r.dt);
            END IF;
        END IF;
        v_numfact := public.fn_format_code(v_fmt, v_num, r.tag, r.dt);
        UPDATE facture SET numfact = v_numfact, numfactcompteur = v_num, datemodif = now() WHERE id = r.id;
        PERFORM public.sync_code_format(v_noeud, v_fmt, v_numfact, r.tag, r.dt);
    END LOOP;
    RETURN v_nb;
END
$$;

CREATE OR REPLACE FUNCTION public.recalculnumfact(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.renumeroter_documents(p_cat, true)
$$;

CREATE OR REPLACE FUNCTION public.ajustnumfact(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.renumeroter_documents(p_cat, false)
$$;
