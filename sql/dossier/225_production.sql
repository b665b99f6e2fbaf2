-- Production runs: a production record (production) groups the production documents (kind 9) and
-- the production charge documents (kind 15) of one run through lien_production_fact, and the
-- compositions (kind 11) it uses through lien_prod_compos. The record's global charges (its
-- charge documents) are spread over the production lines of its production documents, by value
-- (modecalcul 0) or by quantity (1), each line keeping its share in chargeglobale. Once the run
-- has been posted with validated accounting pieces the spread is refused; the adjustment redoes
-- it and drafts a piece for the difference. Links are deleted softly.

CREATE TABLE IF NOT EXISTS production (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE production ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE production ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE production ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE production ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS designation text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS numprod text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS dateprod timestamp;
ALTER TABLE production ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE production ADD COLUMN IF NOT EXISTS modecalcul integer NOT NULL DEFAULT 0;
ALTER TABLE production ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE production ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE production ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS production_periode ON production (codeperiode_id, dateprod)
    WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS lien_production_fact (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lien_production_fact ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE lien_production_fact ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE lien_production_fact ADD COLUMN IF NOT EXISTS codeprod_id uuid;
ALTER TABLE lien_production_fact ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE lien_production_fact ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE lien_production_fact ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
-- A document is linked once to a record among the live links: inserts rely on this target.
CREATE UNIQUE INDEX IF NOT EXISTS lien_production_fact_unique ON lien_production_fact (codeprod_id, codefact_id)
    WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS lien_production_fact_fact ON lien_production_fact (codefact_id)
    WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS lien_prod_compos (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lien_prod_compos ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE lien_prod_compos ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE lien_prod_compos ADD COLUMN IF NOT EXISTS codeprod_id uuid;
ALTER TABLE lien_prod_compos ADD COLUMN IF NOT EXISTS codecompos_id uuid;
ALTER TABLE lien_prod_compos ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE lien_prod_compos ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS lien_prod_compos_unique ON lien_prod_compos (codeprod_id, codecompos_id)
    WHERE datesuppression IS NULL;

-- Journals of the accounts (kind 5 miscellaneous operations, 10 stocks and inventories).
CREATE TABLE IF NOT EXISTS comptajournaux (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE comptajournaux ADD COLUMN IF NOT EXISTS codejournal text NOT NULL DEFAULT '';
ALTER TABLE comptajournaux ADD COLUMN IF NOT EXISTS libelle text NOT NULL DEFAULT '';
ALTER TABLE comptajournaux ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;

-- The accounting pieces that post a production run's global charges: a validated piece freezes
-- the spread; a draft one (valide false) records an adjustment still to be checked.
CREATE TABLE IF NOT EXISTS compta_piece_production (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS codeprod_id uuid;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS journal_id uuid;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS numero text NOT NULL DEFAULT '';
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS datepiece date;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS compte_stock text;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS compte_variation text;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS montant numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS valide boolean NOT NULL DEFAULT false;
ALTER TABLE compta_piece_production ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
CREATE INDEX IF NOT EXISTS compta_piece_production_prod ON compta_piece_production (codeprod_id);

-- The empty GUID stands for "no filter" in the lists' parameters.
CREATE OR REPLACE FUNCTION velmor_runtime.guid_filtre(p uuid) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(p, '00000000-0000-0000-0000-000000000000'::uuid)
$$;

-- The next number of a production category as text. Without p_save the counter is only read, so
-- a number shown on a new record costs nothing; with it the counter advances. A number that a
-- live record of the category already carries is passed over.
CREATE OR REPLACE FUNCTION public.getlastnumprod(p_cat uuid, p_dt timestamptz, p_save boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt  text := coalesce((SELECT nullif(btrim(c.fmtcode), '') FROM catproduction c WHERE c.id = p_cat),
                            'PRD#####');
    v_dt   timestamptz := coalesce(p_dt, now());
    v_n    integer;
    v_num  text;
BEGIN
    IF coalesce(p_save, false) THEN
        v_n := public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_dt);
    ELSE
        v_n := public.compteur_lire(v_fmt, '', v_dt) + 1;
    END IF;
    LOOP
        v_num := public.fn_format_code(v_fmt, v_n, '', v_dt);
        EXIT WHEN NOT EXISTS (SELECT 1 FROM production p
                              WHERE p.codecat_id IS NOT DISTINCT FROM p_cat AND p.numprod = v_num
                                AND p.datesuppression IS NULL);
        IF coalesce(p_save, false) THEN
            v_n := public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_dt);
        ELSE
            v_n := v_n + 1;
        END IF;
    END LOOP;
    RETURN v_num;
END
$$;

-- The production documents of an exercise, one row per document and produced article.
-- p_mode: -2 every document, -1 those linked to no record, 0 those linked to a record (to
-- p_prod when given).
CREATE OR REPLACE FUNCTION public.listdocprod(p_mode integer, p_prod uuid, p_cat uuid, p_datedeb timestamptz,
                                              p_datefin timestamptz, p_periode uuid)
RETURNS TABLE (id uuid, numfact text, datefact timestamp, libelle text, codeart uuid, codearticle text,
               reference text, designation text, unite text, quantite double precision,
               montantht double precision, montantcharge double precision, chargeglobale double precision,
               numprod text, dateprod timestamp, titre text)
LANGUAGE sql STABLE AS $$
    WITH docs AS (
        SELECT f.id, f.numfact, f.datefact, f.designation AS libelle, lp.codeprod_id
        FROM facture f
        LEFT JOIN LATERAL (
            SELECT l.codeprod_id FROM lien_production_fact l
            JOIN production p ON p.id = l.codeprod_id AND p.datesuppression IS NULL
            WHERE l.codefact_id = f.id AND l.datesuppression IS NULL
            ORDER BY p.numprod LIMIT 1) lp ON true
        WHERE f.typex = 9 AND f.datesuppression IS NULL
          AND (velmor_runtime.guid_filtre(p_cat) IS NULL OR f.codecat_id = p_cat)
          AND (velmor_runtime.guid_filtre(p_periode) IS NULL OR f.codeperiode_id = p_periode)
          AND (p_datedeb IS NULL OR f.datefact >= p_datedeb)
          AND (p_datefin IS NULL OR f.datefact <= p_datefin)
          AND CASE coalesce(p_mode, -2)
                  WHEN -1 THEN lp.codeprod_id IS NULL
                  WHEN 0 THEN EXISTS (SELECT 1 FROM lien_production_fact l
                                      JOIN production p ON p.id = l.codeprod_id AND p.datesuppression IS NULL
                                      WHERE l.codefact_id = f.id AND l.datesuppression IS NULL
                                        AND (velmor_runtime.guid_filtre(p_prod) IS NULL
                                             OR l.codeprod_id = p_prod))
                  ELSE true
              END)
    SELECT d.id, d.numfact, d.datefact, d.libelle, lf.codeart_id, a.codearticle, a.reference, a.designation,
           a.unite, sum(lf.quantite), sum(lf.montantht), sum(coalesce(lf.montantcharge, 0)),
           sum(coalesce(lf.chargeglobale, 0)),
           p.numprod, p.dateprod, p.designation
    FROM docs d
    JOIN listfacture lf ON lf.codefact_id = d.id AND lf.typex = 9 AND lf.datesuppression IS NULL
    LEFT JOIN article a ON a.id = lf.codeart_id
    LEFT JOIN production p ON p.id = CASE WHEN coalesce(p_mode, -2) = 0
                                               AND velmor_runtime.guid_filtre(p_prod) IS NOT NULL
                                          THEN p_prod ELSE d.codeprod_id END
    GROUP BY d.id, d.numfact, d.datefact, d.libelle, lf.codeart_id, a.codearticle, a.reference,
             a.designation, a.unite, p.numprod, p.dateprod, p.designation
    ORDER BY d.datefact, d.numfact, a.designation
$$;

-- The production records of an exercise; an article keeps the records that produced it.
CREATE OR REPLACE FUNCTION public.docproduction(p_cat uuid, p_datedeb timestamptz, p_datefin timestamptz,
                                                p_art uuid, p_periode uuid)
RETURNS TABLE (id uuid, categorie text, noeud text, datecreation timestamptz, datemodif timestamptz,
               dateprod timestamp, numprod text, designation text, observation text, utilisateur text)
LANGUAGE sql STABLE AS $$
    SELECT p.id, cp.categorie, p.noeud, p.datecreation, p.datemodif, p.dateprod, p.numprod, p.designation,
           p.observation, u.nom
    FROM production p
    LEFT JOIN catproduction cp ON cp.id = p.codecat_id
    LEFT JOIN utilisateurs u ON u.id = p.iduser_id
    WHERE p.datesuppression IS NULL
      AND (velmor_runtime.guid_filtre(p_cat) IS NULL OR p.codecat_id = p_cat)
      AND (velmor_runtime.guid_filtre(p_periode) IS NULL OR p.codeperiode_id = p_periode)
      AND (p_datedeb IS NULL OR p.dateprod >= p_datedeb)
      AND (p_datefin IS NULL OR p.dateprod <= p_datefin)
      AND (velmor_runtime.guid_filtre(p_art) IS NULL
           OR EXISTS (SELECT 1 FROM lien_production_fact l
                      JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
                      JOIN listfacture lf ON lf.codefact_id = f.id AND lf.typex = 9
                                         AND lf.datesuppression IS NULL AND lf.codeart_id = p_art
                      WHERE l.codeprod_id = p.id AND l.datesuppression IS NULL))
    ORDER BY p.dateprod, p.numprod
$$;

-- What a record produced, by article, with the global charges each article carries.
CREATE OR REPLACE FUNCTION public.docchargeglobaleprod(p_prod uuid)
RETURNS TABLE ("DESIGNATION" text, "NUMERO" text, "DATEPROD" timestamp, "CODEART" uuid, "CODEARTICLE" text,
               "REFERENCE" text, "DESARTICLE" text, "UNITE" text, "DATEDEB" timestamp, "DATEFIN" timestamp,
               "QUTPROD" double precision, "VALPROD" double precision, "CHARGEPROD" double precision,
               "CHAREGLOBAL" double precision)
LANGUAGE sql STABLE AS $$
    SELECT p.designation, p.numprod, p.dateprod, lf.codeart_id, a.codearticle, a.reference, a.designation,
           a.unite, min(f.datefact), max(f.datefact), sum(lf.quantite), sum(lf.montantht),
           sum(coalesce(lf.montantcharge, 0)), sum(coalesce(lf.chargeglobale, 0))
    FROM production p
    JOIN lien_production_fact l ON l.codeprod_id = p.id AND l.datesuppression IS NULL
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
    JOIN listfacture lf ON lf.codefact_id = f.id AND lf.typex = 9 AND lf.datesuppression IS NULL
    LEFT JOIN article a ON a.id = lf.codeart_id
    WHERE p.id = p_prod
    GROUP BY p.designation, p.numprod, p.dateprod, lf.codeart_id, a.codearticle, a.reference, a.designation,
             a.unite
    ORDER BY a.designation
$$;

-- The charge documents of a record.
CREATE OR REPLACE FUNCTION public.docchargeglprod(p_prod uuid)
RETURNS TABLE ("CODE" uuid, "CODEFACT" uuid, "NUMFACT" text, "DATEFACT" timestamp, "DESIGNATION" text,
               "MONTANT" numeric)
LANGUAGE sql STABLE AS $$
    SELECT l.id, f.id, f.numfact, f.datefact, f.designation, f.montantht
    FROM lien_production_fact l
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 15 AND f.datesuppression IS NULL
    WHERE l.codeprod_id = p_prod AND l.datesuppression IS NULL
    ORDER BY f.datefact, f.numfact
$$;

-- Spreads the record's global charges over its production lines without asking whether the
-- accounts allow it; shares are rounded to the cent and the last line takes the remainder so
-- that the lines add up to the charges exactly. Answers the amount spread.
CREATE OR REPLACE FUNCTION velmor_runtime.repartir_charges_production(p_prod uuid) RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_mode   integer;
    v_total  numeric;
    v_base   double precision;
    v_reste  numeric;
    v_part   numeric;
    v_n      integer;
    v_i      integer := 0;
    r        record;
BEGIN
    SELECT coalesce(p.modecalcul, 0) INTO v_mode FROM production p WHERE p.id = p_prod;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    SELECT coalesce(sum(f.montantht), 0) INTO v_total
    FROM lien_production_fact l
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 15 AND f.datesuppression IS NULL
    WHERE l.codeprod_id = p_prod AND l.datesuppression IS NULL;

    CREATE TEMP TABLE IF NOT EXISTS velmor_lignes_prod (id uuid, base double precision) ON COMMIT DROP;
    DELETE FROM velmor_lignes_prod;
    INSERT INTO velmor_lignes_prod
    SELECT lf.id, greatest(coalesce(CASE WHEN v_mode = 1 THEN lf.quantite ELSE lf.montantht END, 0), 0)
    FROM lien_production_fact l
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
    JOIN listfacture lf ON lf.codefact_id = f.id AND lf.typex = 9 AND lf.datesuppression IS NULL
    WHERE l.codeprod_id = p_prod AND l.datesuppression IS NULL;

    SELECT coalesce(sum(base), 0), count(*) FILTER (WHERE base > 0) INTO v_base, v_n FROM velmor_lignes_prod;
    UPDATE listfacture lf SET chargeglobale = 0 FROM velmor_lignes_prod t WHERE lf.id = t.id;
    IF v_base <= 0 OR v_total = 0 THEN
        DELETE FROM velmor_lignes_prod;
        RETURN 0;
    END IF;
    v_reste := v_total;
    FOR r IN SELECT t.id, t.base FROM velmor_lignes_prod t WHERE t.base > 0 ORDER BY t.id LOOP
        v_i := v_i + 1;
        v_part := CASE WHEN v_i = v_n THEN v_reste ELSE round(v_total * r.base::numeric / v_base::numeric, 2) END;
        v_reste := v_reste - v_part;
        UPDATE listfacture SET chargeglobale = v_part, datemodif = now() WHERE id = r.id;
    END LOOP;
    DELETE FROM velmor_lignes_prod;
    RETURN v_total;
END
$$;

-- The spread asked by the user: refused once validated pieces post the run.
CREATE OR REPLACE FUNCTION public.recalculchargeprod(p_prod uuid) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_num text;
BEGIN
    SELECT string_agg(c.numero, ', ' ORDER BY c.numero) INTO v_num
    FROM compta_piece_production c WHERE c.codeprod_id = p_prod AND c.valide;
    IF v_num IS NOT NULL THEN
        RAISE EXCEPTION 'Répartition impossible : la production est comptabilisée par des pieces comptables validees (%)',
            v_num;
    END IF;
    PERFORM velmor_runtime.repartir_charges_production(p_prod);
END
$$;

-- Redoes the spread of a run posted with validated pieces and drafts the adjusting piece for the
-- difference between the charges now spread and those the pieces posted (stock 355 against
-- variation 724 unless other accounts are given). Answers {"piece": {...}, "ecart_total": "x.xx"}.
CREATE OR REPLACE FUNCTION public.compta_prod_ajuster_charges(p_prod uuid, p_periode uuid, p_date date,
                                                              p_journal uuid, p_compte_stock text,
                                                              p_compte_variation text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_total   numeric;
    v_poste   numeric;
    v_ecart   numeric;
    v_numero  text;
    v_id      uuid;
    v_stock   text := coalesce(nullif(btrim(p_compte_stock), ''), '355');
    v_var     text := coalesce(nullif(btrim(p_compte_variation), ''), '724');
BEGIN
    IF NOT EXISTS (SELECT 1 FROM production p WHERE p.id = p_prod AND p.datesuppression IS NULL) THEN
        RAISE EXCEPTION 'Fiche de production introuvable';
    END IF;
    v_total := velmor_runtime.repartir_charges_production(p_prod);
    SELECT coalesce(sum(c.montant), 0) INTO v_poste FROM compta_piece_production c WHERE c.codeprod_id = p_prod;
    v_ecart := round(v_total - v_poste, 2);
    v_numero := 'AJP-' || lpad((SELECT count(*) + 1 FROM compta_piece_production)::text, 5, '0');
    INSERT INTO compta_piece_production (codeprod_id, journal_id, codeperiode_id, numero, datepiece,
                                         compte_stock, compte_variation, montant, valide)
    VALUES (p_prod, p_journal, p_periode, v_numero, coalesce(p_date, current_date), v_stock, v_var, v_ecart,
            false)
    RETURNING id INTO v_id;
    RETURN jsonb_build_object(
        'piece', jsonb_build_object('id', v_id, 'numero', v_numero, 'journal', p_journal,
                                    'compte_stock', v_stock, 'compte_variation', v_var),
        'ecart_total', to_char(v_ecart, 'FM999999999990.00'));
END
$$;
