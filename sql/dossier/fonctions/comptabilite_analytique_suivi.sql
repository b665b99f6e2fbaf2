-- Analytic follow-up and production cost: the analytic balance and ledger of an axis, the control
-- of entries not yet allocated, the full cost of production records and their reconciliation
-- with the general accounts, the budgets of the sections, and the work in progress of unfinished
-- production posted as a draft piece. Readers need the accounting consultation right and a
-- period the group may see; writers need the right to generate. Every answer is one document
-- {lignes: [...], totals}, amounts as texts with two decimals.

-- The exercise a reader works on (null: the session's current one), when it exists and the group
-- may see it and consult accounting.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_periode(p_periode uuid) RETURNS periodeclotures
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v periodeclotures;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    SELECT * INTO v FROM periodeclotures pc
    WHERE pc.id = coalesce(p_periode, public.get_current_period_id())
      AND (velmor_runtime.dra_attrib('dra_periodeclotures', pc.id) & 8) = 8;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Exercice absent ou consultation comptable interdite.';
    END IF;
    RETURN v;
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_verifier_generation() RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée.';
    END IF;
END
$$;

-- An amount typed or shown: blanks dropped, a comma read as the decimal point; null or empty is 0.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_montant(p text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN round(coalesce(nullif(replace(regexp_replace(coalesce(p, ''), '\s', '', 'g'), ',', '.'), ''),
                          '0')::numeric, 2);
EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'Montant invalide : « % ».', p;
END
$$;

-- Whether an account belongs to one of an axis's classes (account-number prefixes).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_compte_suivi(p_compte text, p_classes text[])
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT EXISTS (SELECT 1 FROM unnest(p_classes) c WHERE btrim(c) <> '' AND starts_with(p_compte, btrim(c)))
$$;

-- The allocations on axis p_axe of the validated entries of exercise p_periode dated from p_debut
-- to p_fin (null: no bound), with their entry and piece. A plain SQL function, inlined by the
-- planner into each reader.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_mouvements(p_periode uuid, p_axe uuid, p_debut date,
                                                                  p_fin date)
RETURNS TABLE (ventilation_id uuid, section_id uuid, debit numeric, credit numeric, origine text,
               ecriture_id uuid, ordre integer, compte text, libelle text, ecriture_debit numeric,
               ecriture_credit numeric, piece_id uuid, date_comptable date, numero text, journal_id uuid,
               document_id uuid)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT v.id, v.section_id, v.debit, v.credit, v.origine, e.id, e.ordre, e.compte,
           coalesce(nullif(e.libelle, ''), p.libelle), e.debit, e.credit, p.id, p.date_comptable, p.numero,
           p.journal_id, p.document_id
    FROM compta_analyt_ventilations v
    JOIN comptaecritures e ON e.id = v.ecriture_id
    JOIN comptapieces p ON p.id = e.piece_id
    WHERE v.axe_id = p_axe AND p.periode_id = p_periode AND p.statut = 'validee'
      AND (p_debut IS NULL OR p.date_comptable >= p_debut)
      AND (p_fin IS NULL OR p.date_comptable <= p_fin)
$$;

-- Each section of an axis with itself and every section under it (section_id under ancetre_id).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_descendants(p_axe uuid)
RETURNS TABLE (ancetre_id uuid, section_id uuid)
-- parallel safe, or the ledger that filters on it would not scan its allocations in parallel
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    WITH RECURSIVE d AS (
        SELECT s.id AS ancetre_id, s.id AS section_id, 0 AS profondeur
        FROM compta_analyt_sections s WHERE s.axe_id = p_axe
        UNION ALL
        SELECT d.ancetre_id, s.id, d.profondeur + 1
        FROM d JOIN compta_analyt_sections s ON s.parent_id = d.section_id
        WHERE s.axe_id = p_axe AND d.profondeur < 100)
    SELECT DISTINCT d.ancetre_id, d.section_id FROM d
$$;

-- The analytic balance of axis p_axe: one line per section of the plan (a parent before its
-- children), each with what was allocated to it and to its sub-sections: debit, credit, the
-- charges (class 6, debit less credit), the products (class 7, credit less debit), and the result
-- (products less charges). With p_avec_deversement the cascade distribution of the exercise is
-- applied: recu what a section received, cede what it gave, the result counting both. The totals
-- are those of the allocations (each counted once); total_non_ventile is what the validated
-- entries on analytic accounts of the axis's classes hold beyond their allocations.
CREATE OR REPLACE FUNCTION public.compta_analyt_balance(p_periode uuid, p_axe uuid, p_debut date, p_fin date,
                                                        p_avec_deversement boolean)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_per     periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
    v_classes text[];
    v_dev     jsonb := '[]'::jsonb;
    v_res     jsonb;
BEGIN
    SELECT a.classes INTO v_classes FROM compta_analyt_axes a WHERE a.id = p_axe;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    IF coalesce(p_avec_deversement, false) THEN
        v_dev := public.compta_analyt_deverser(v_per.id, p_axe, p_debut, p_fin) -> 'mouvements';
    END IF;
    WITH propres AS (
        SELECT m.section_id, sum(m.debit) AS debit, sum(m.credit) AS credit,
               sum(m.debit - m.credit) FILTER (WHERE starts_with(m.compte, '6')) AS charges,
               sum(m.credit - m.debit) FILTER (WHERE starts_with(m.compte, '7')) AS produits
        FROM velmor_runtime.compta_analyt_mouvements(v_per.id, p_axe, p_debut, p_fin) m
        GROUP BY m.section_id),
    deverse AS (
        SELECT s.section_id, sum(s.recu) AS recu, sum(s.cede) AS cede
        FROM (SELECT (x ->> 'section_destination_id')::uuid AS section_id, (x ->> 'montant')::numeric AS recu,
                     0::numeric AS cede
              FROM jsonb_array_elements(v_dev) x
              UNION ALL
              SELECT (x ->> 'section_source_id')::uuid, 0, (x ->> 'montant')::numeric
              FROM jsonb_array_elements(v_dev) x) s
        GROUP BY s.section_id),
    cumul AS (
        SELECT d.ancetre_id AS section_id, sum(coalesce(p.debit, 0)) AS debit, sum(coalesce(p.credit, 0)) AS credit,
               sum(coalesce(p.charges, 0)) AS charges, sum(coalesce(p.produits, 0)) AS produits,
               sum(coalesce(dv.recu, 0)) AS recu, sum(coalesce(dv.cede, 0)) AS cede
        FROM velmor_runtime.compta_analyt_descendants(p_axe) d
        LEFT JOIN propres p ON p.section_id = d.section_id
        LEFT JOIN deverse dv ON dv.section_id = d.section_id
        GROUP BY d.ancetre_id),
    comptes AS (
        SELECT c.cpnumero FROM comptacomptes c
        WHERE c.estanalytique AND velmor_runtime.compta_analyt_compte_suivi(c.cpnumero, v_classes)),
    ventile AS (
        SELECT v.ecriture_id, sum(v.debit + v.credit) AS montant FROM compta_analyt_ventilations v
        WHERE v.axe_id = p_axe GROUP BY v.ecriture_id),
    ecarts AS (
        SELECT coalesce(sum(e.debit + e.credit - coalesce(a.montant, 0)), 0) AS non_ventile
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        JOIN comptes c ON c.cpnumero = e.compte
        LEFT JOIN ventile a ON a.ecriture_id = e.id
        WHERE p.periode_id = v_per.id AND p.statut = 'validee'
          AND (p_debut IS NULL OR p.date_comptable >= p_debut)
          AND (p_fin IS NULL OR p.date_comptable <= p_fin)
          AND e.debit + e.credit > coalesce(a.montant, 0))
    SELECT jsonb_build_object(
               'periode_id', v_per.id::text, 'axe_id', p_axe::text,
               'avec_deversement', coalesce(p_avec_deversement, false),
               'lignes', coalesce((
                   SELECT jsonb_agg(jsonb_build_object(
                              'section_id', s.x ->> 'id', 'code', s.x ->> 'code', 'libelle', s.x ->> 'libelle',
                              'niveau', (s.x ->> 'niveau')::integer, 'nature', s.x ->> 'nature',
                              'debit', velmor_runtime.compta_montant_texte(c.debit),
                              'credit', velmor_runtime.compta_montant_texte(c.credit),
                              'charges', velmor_runtime.compta_montant_texte(c.charges),
                              'produits', velmor_runtime.compta_montant_texte(c.produits),
                              'resultat', velmor_runtime.compta_montant_texte(
                                              c.produits - c.charges - c.recu + c.cede),
                              'recu', velmor_runtime.compta_montant_texte(c.recu),
                              'cede', velmor_runtime.compta_montant_texte(c.cede))
                          ORDER BY s.n)
                   FROM jsonb_array_elements(public.compta_analyt_lister_sections(p_axe, false))
                        WITH ORDINALITY s(x, n)
                   JOIN cumul c ON c.section_id = (s.x ->> 'id')::uuid), '[]'::jsonb),
               'total_charges', velmor_runtime.compta_montant_texte((SELECT sum(charges) FROM propres)),
               'total_produits', velmor_runtime.compta_montant_texte((SELECT sum(produits) FROM propres)),
               'total_resultat', velmor_runtime.compta_montant_texte(
                                     (SELECT coalesce(sum(produits), 0) - coalesce(sum(charges), 0) FROM propres)),
               'total_non_ventile', velmor_runtime.compta_montant_texte((SELECT non_ventile FROM ecarts)))
    INTO v_res;
    RETURN v_res;
END
$$;

-- The analytic ledger of axis p_axe: one line per allocation of a validated entry, by section
-- (code), date and piece, with its running balance (debit less credit) within its section and its
-- share of the entry (pourcentage). p_section keeps one section (and, with p_inclure_enfants, the
-- sections under it); null keeps them all.
--
-- The answer is json, not jsonb: a busy exercise holds hundreds of thousands of allocations, more
-- than a jsonb value may hold, and json_agg writes them far faster than jsonb_agg. One row, the
-- answer, by RETURN QUERY: only it may scan a year's allocations in parallel, and the workers then
-- write each line but its running balance (its object without the closing brace) and sort them;
-- the running balance, which needs the section's lines in order, is added after.
DROP FUNCTION IF EXISTS public.compta_analyt_grand_livre(uuid, uuid, uuid, date, date, boolean);
CREATE FUNCTION public.compta_analyt_grand_livre(p_periode uuid, p_axe uuid, p_section uuid, p_debut date,
                                                 p_fin date, p_inclure_enfants boolean)
RETURNS SETOF json
-- the sorts of a year's lines stay in memory; the workers that write and sort the lines are cheap
-- next to the leader writing them alone (a table too small for a parallel scan gets none)
LANGUAGE plpgsql STABLE SET work_mem = '64MB' SET parallel_setup_cost = 10 SET parallel_tuple_cost = 0.001 AS $$
DECLARE
    v_per periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
BEGIN
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_axes WHERE id = p_axe) THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    -- One sort: the running balance's, by section code then date and piece, which is the
    -- ledger's order; the lines reach the aggregate in it, so nothing sorts them again.
    RETURN QUERY
    SELECT json_build_object(
               'periode_id', v_per.id::text, 'axe_id', p_axe::text,
               'total_debit', velmor_runtime.compta_montant_texte(sum(l.debit)),
               'total_credit', velmor_runtime.compta_montant_texte(sum(l.credit)),
               -- an amount is numeric text: the line stays valid json, which the cast checks
               'lignes', coalesce(json_agg((l.debut_ligne || ',"solde_cumule":"'
                                            || velmor_runtime.compta_montant_texte(l.solde_cumule) || '"}')::json),
                                  '[]'::json))
    FROM (SELECT m.debit, m.credit, m.debut_ligne,
                 sum(m.debit - m.credit) OVER (PARTITION BY m.section_code, m.section_id
                                               ORDER BY m.date_comptable, m.numero, m.ordre, m.ventilation_id)
                     AS solde_cumule
          FROM (SELECT m.debit, m.credit, m.section_id, m.date_comptable, m.numero, m.ordre, m.ventilation_id,
                       g.code AS section_code, left(row_to_json(x)::text, -1) AS debut_ligne
                FROM velmor_runtime.compta_analyt_mouvements(v_per.id, p_axe, p_debut, p_fin) m
                JOIN compta_analyt_sections g ON g.id = m.section_id
                LEFT JOIN comptajournaux j ON j.id = m.journal_id
                LEFT JOIN facture f ON f.id = m.document_id
                CROSS JOIN LATERAL (
                    SELECT m.ventilation_id, m.piece_id, g.code AS section_code, m.compte, m.libelle, m.origine,
                           m.date_comptable, j.codejournal AS journal, m.numero,
                           velmor_runtime.compta_montant_texte(m.debit) AS debit,
                           velmor_runtime.compta_montant_texte(m.credit) AS credit,
                           CASE WHEN m.ecriture_debit + m.ecriture_credit > 0 THEN
                               velmor_runtime.compta_montant_texte(
                                   100 * (m.debit + m.credit) / (m.ecriture_debit + m.ecriture_credit))
                           END AS pourcentage,
                           f.numfact AS document) x
                WHERE g.axe_id = p_axe
                  AND (p_section IS NULL OR g.id = p_section
                       OR (coalesce(p_inclure_enfants, false)
                           AND g.id IN (SELECT d.section_id FROM velmor_runtime.compta_analyt_descendants(p_axe) d
                                        WHERE d.ancetre_id = p_section)))
                -- kept apart (not pulled up), or its lines would be written after the running
                -- balance, by the leader alone
                OFFSET 0) m
          ORDER BY m.section_code, m.section_id, m.date_comptable, m.numero, m.ordre, m.ventilation_id) l;
END
$$;

-- The control of allocations on axis p_axe: the validated entries dated in the range, on analytic
-- accounts of the axis's classes, whose allocations on the axis do not cover their amount, with
-- what is allocated of each side.
CREATE OR REPLACE FUNCTION public.compta_analyt_non_ventilees(p_periode uuid, p_axe uuid, p_debut date,
                                                              p_fin date)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_per     periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
    v_classes text[];
    v_res     jsonb;
BEGIN
    SELECT a.classes INTO v_classes FROM compta_analyt_axes a WHERE a.id = p_axe;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    WITH lignes AS (
        SELECT e.id, p.id AS piece_id, e.compte, coalesce(nullif(e.libelle, ''), p.libelle) AS libelle,
               c.libcompte, p.date_comptable, j.codejournal, p.numero, e.debit, e.credit,
               coalesce(a.debit, 0) AS ventile_debit, coalesce(a.credit, 0) AS ventile_credit, e.ordre
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        JOIN comptacomptes c ON c.cpnumero = e.compte AND c.estanalytique
                            AND velmor_runtime.compta_analyt_compte_suivi(c.cpnumero, v_classes)
        LEFT JOIN comptajournaux j ON j.id = p.journal_id
        LEFT JOIN (SELECT v.ecriture_id, sum(v.debit) AS debit, sum(v.credit) AS credit
                   FROM compta_analyt_ventilations v WHERE v.axe_id = p_axe
                   GROUP BY v.ecriture_id) a ON a.ecriture_id = e.id
        WHERE p.periode_id = v_per.id AND p.statut = 'validee'
          AND (p_debut IS NULL OR p.date_comptable >= p_debut)
          AND (p_fin IS NULL OR p.date_comptable <= p_fin)
          AND coalesce(a.debit, 0) + coalesce(a.credit, 0) < e.debit + e.credit)
    SELECT jsonb_build_object(
               'periode_id', v_per.id::text, 'axe_id', p_axe::text, 'nombre', count(*),
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                              'ecriture_id', l.id::text, 'piece_id', l.piece_id::text, 'compte', l.compte,
                              'libelle', l.libelle, 'libelle_compte', l.libcompte,
                              'date_comptable', to_char(l.date_comptable, 'YYYY-MM-DD'),
                              'journal', l.codejournal, 'numero', l.numero,
                              'debit', velmor_runtime.compta_montant_texte(l.debit),
                              'credit', velmor_runtime.compta_montant_texte(l.credit),
                              'ventile_debit', velmor_runtime.compta_montant_texte(l.ventile_debit),
                              'ventile_credit', velmor_runtime.compta_montant_texte(l.ventile_credit))
                          ORDER BY l.date_comptable, l.numero, l.ordre, l.id), '[]'::jsonb))
    INTO v_res
    FROM lignes l;
    RETURN v_res;
END
$$;

-- Allocates entry p_ecriture on axis p_axe: the lines p_lignes ([{section_id, debit, credit}],
-- amounts as numbers or texts) replace the entry's allocations on the axis. Each names an active
-- imputable section of the axis; together they may not exceed the entry, side by side. Answers
-- {ecriture_id, axe_id, ventile_debit, ventile_credit}.
CREATE OR REPLACE FUNCTION public.compta_analyt_ventiler_ecriture(p_ecriture uuid, p_axe uuid, p_lignes jsonb,
                                                                  p_origine text, p_motif text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_ecr     comptaecritures;
    v_periode uuid;
    v_classes text[];
    v_axe     text;
    l         jsonb;
    n         bigint;
    v_section uuid;
    v_deb     numeric;
    v_cre     numeric;
    v_tdeb    numeric := 0;
    v_tcre    numeric := 0;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_generation();
    SELECT * INTO v_ecr FROM comptaecritures WHERE id = p_ecriture;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Écriture comptable introuvable.';
    END IF;
    SELECT p.periode_id INTO v_periode FROM comptapieces p WHERE p.id = v_ecr.piece_id FOR UPDATE;
    PERFORM velmor_runtime.compta_controler_exercice(v_periode, NULL, false);
    SELECT a.classes, a.code INTO v_classes, v_axe FROM compta_analyt_axes a WHERE a.id = p_axe AND a.actif;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Axe analytique introuvable ou inactif.';
    END IF;
    IF NOT velmor_runtime.compta_analyt_compte_suivi(v_ecr.compte, v_classes) THEN
        RAISE EXCEPTION 'Le compte % n''est pas suivi sur l''axe %.', v_ecr.compte, v_axe;
    END IF;
    IF p_lignes IS NULL OR jsonb_typeof(p_lignes) <> 'array' OR jsonb_array_length(p_lignes) = 0 THEN
        RAISE EXCEPTION 'La ventilation doit avoir au moins une ligne.';
    END IF;
    DELETE FROM compta_analyt_ventilations WHERE ecriture_id = p_ecriture AND axe_id = p_axe;
    FOR l, n IN SELECT x.l, x.n FROM jsonb_array_elements(p_lignes) WITH ORDINALITY x(l, n) LOOP
        BEGIN
            v_section := nullif(btrim(coalesce(l ->> 'section_id', '')), '')::uuid;
        EXCEPTION WHEN invalid_text_representation THEN
            v_section := NULL;
        END;
        IF v_section IS NULL OR NOT EXISTS (SELECT 1 FROM compta_analyt_sections s
                                            WHERE s.id = v_section AND s.axe_id = p_axe
                                              AND s.imputable AND s.actif) THEN
            RAISE EXCEPTION 'Ligne % de la ventilation : la section doit être une section imputable active de cet axe.', n;
        END IF;
        v_deb := velmor_runtime.compta_analyt_montant(l ->> 'debit');
        v_cre := velmor_runtime.compta_analyt_montant(l ->> 'credit');
        IF v_deb < 0 OR v_cre < 0 THEN
            RAISE EXCEPTION 'Ligne % de la ventilation : les montants ne peuvent pas être négatifs.', n;
        END IF;
        CONTINUE WHEN v_deb = 0 AND v_cre = 0;
        v_tdeb := v_tdeb + v_deb;
        v_tcre := v_tcre + v_cre;
        INSERT INTO compta_analyt_ventilations (ecriture_id, axe_id, section_id, debit, credit, origine, motif)
        VALUES (p_ecriture, p_axe, v_section, v_deb, v_cre,
                coalesce(nullif(btrim(coalesce(p_origine, '')), ''), 'saisie'), nullif(btrim(coalesce(p_motif, '')), ''));
    END LOOP;
    IF v_tdeb > v_ecr.debit OR v_tcre > v_ecr.credit THEN
        RAISE EXCEPTION 'La ventilation (débit %, crédit %) dépasse l''écriture (débit %, crédit %).',
            velmor_runtime.compta_montant_texte(v_tdeb), velmor_runtime.compta_montant_texte(v_tcre),
            velmor_runtime.compta_montant_texte(v_ecr.debit), velmor_runtime.compta_montant_texte(v_ecr.credit);
    END IF;
    RETURN jsonb_build_object('ecriture_id', p_ecriture::text, 'axe_id', p_axe::text,
                              'ventile_debit', velmor_runtime.compta_montant_texte(v_tdeb),
                              'ventile_credit', velmor_runtime.compta_montant_texte(v_tcre));
END
$$;

-- The month (1 the first) of exercise v that p_date falls in.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_mois(v periodeclotures, p_date date) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v.datedeb IS NULL THEN extract(month FROM p_date)::integer
                ELSE ((extract(year FROM p_date) - extract(year FROM v.datedeb)) * 12
                      + extract(month FROM p_date) - extract(month FROM v.datedeb))::integer + 1 END
$$;

-- Spreads the annual budget of a section over the twelve months of an exercise: each month gets
-- the twelfth rounded to the cent and December the remainder, so that the months add up to the
-- year. The section's earlier budget for the same accounts (p_cpnumero null: all) is replaced.
-- Answers {mois: [{mois, charge, produit}], total_charges, total_produits}.
CREATE OR REPLACE FUNCTION public.compta_analyt_repartir_budget_annuel(p_periode uuid, p_axe uuid, p_section uuid,
                                                                       p_cpnumero text,
                                                                       p_charge_annuelle double precision,
                                                                       p_produit_annuel double precision)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_cpt     text := nullif(btrim(coalesce(p_cpnumero, '')), '');
    v_charge  numeric := round(coalesce(p_charge_annuelle, 0)::numeric, 2);
    v_produit numeric := round(coalesce(p_produit_annuel, 0)::numeric, 2);
    v_mch     numeric;
    v_mpr     numeric;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_generation();
    PERFORM velmor_runtime.compta_controler_exercice(v_periode, NULL, false);
    IF v_charge < 0 OR v_produit < 0 THEN
        RAISE EXCEPTION 'Un budget annuel ne peut pas être négatif.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_sections s WHERE s.id = p_section AND s.axe_id = p_axe) THEN
        RAISE EXCEPTION 'La section n''appartient pas à cet axe.';
    END IF;
    v_mch := round(v_charge / 12, 2);
    v_mpr := round(v_produit / 12, 2);
    DELETE FROM compta_analyt_budgets
    WHERE periode_id = v_periode AND axe_id = p_axe AND section_id = p_section
      AND cpnumero IS NOT DISTINCT FROM v_cpt;
    INSERT INTO compta_analyt_budgets (periode_id, axe_id, section_id, cpnumero, mois, charge, produit, datemodif)
    SELECT v_periode, p_axe, p_section, v_cpt, m,
           CASE WHEN m = 12 THEN v_charge - 11 * v_mch ELSE v_mch END,
           CASE WHEN m = 12 THEN v_produit - 11 * v_mpr ELSE v_mpr END, now()
    FROM generate_series(1, 12) m;
    RETURN jsonb_build_object(
        'mois', (SELECT jsonb_agg(jsonb_build_object('mois', b.mois,
                                                     'charge', velmor_runtime.compta_montant_texte(b.charge),
                                                     'produit', velmor_runtime.compta_montant_texte(b.produit))
                                  ORDER BY b.mois)
                 FROM compta_analyt_budgets b
                 WHERE b.periode_id = v_periode AND b.axe_id = p_axe AND b.section_id = p_section
                   AND b.cpnumero IS NOT DISTINCT FROM v_cpt),
        'total_charges', velmor_runtime.compta_montant_texte(v_charge),
        'total_produits', velmor_runtime.compta_montant_texte(v_produit));
END
$$;

-- The budget follow-up of axis p_axe over months p_mois_debut to p_mois_fin of the exercise: per
-- section of the plan, its budget of charges and products against what was allocated to it from
-- the validated entries of those months (charges class 6, products class 7), the gap on the
-- charges, their rate of consumption (none without a budget) and the realised result.
CREATE OR REPLACE FUNCTION public.compta_analyt_suivi_budget(p_periode uuid, p_axe uuid, p_mois_debut integer,
                                                             p_mois_fin integer)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_per   periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
    v_debut integer := greatest(coalesce(p_mois_debut, 1), 1);
    v_fin   integer := least(coalesce(p_mois_fin, 12), 12);
    v_res   jsonb;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_axes WHERE id = p_axe) THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    WITH budget AS (
        SELECT b.section_id, sum(b.charge) AS charges, sum(b.produit) AS produits
        FROM compta_analyt_budgets b
        WHERE b.periode_id = v_per.id AND b.axe_id = p_axe AND b.mois BETWEEN v_debut AND v_fin
        GROUP BY b.section_id),
    realise AS (
        SELECT m.section_id,
               sum(m.debit - m.credit) FILTER (WHERE starts_with(m.compte, '6')) AS charges,
               sum(m.credit - m.debit) FILTER (WHERE starts_with(m.compte, '7')) AS produits
        FROM velmor_runtime.compta_analyt_mouvements(v_per.id, p_axe, NULL, NULL) m
        WHERE velmor_runtime.compta_analyt_mois(v_per, m.date_comptable) BETWEEN v_debut AND v_fin
        GROUP BY m.section_id),
    lignes AS (
        SELECT s.n, s.x, coalesce(b.charges, 0) AS bch, coalesce(b.produits, 0) AS bpr,
               coalesce(r.charges, 0) AS rch, coalesce(r.produits, 0) AS rpr
        FROM jsonb_array_elements(public.compta_analyt_lister_sections(p_axe, false)) WITH ORDINALITY s(x, n)
        LEFT JOIN budget b ON b.section_id = (s.x ->> 'id')::uuid
        LEFT JOIN realise r ON r.section_id = (s.x ->> 'id')::uuid)
    SELECT jsonb_build_object(
               'periode_id', v_per.id::text, 'axe_id', p_axe::text, 'mois_debut', v_debut, 'mois_fin', v_fin,
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                              'section_id', l.x ->> 'id', 'code', l.x ->> 'code', 'libelle', l.x ->> 'libelle',
                              'nature', l.x ->> 'nature',
                              'budget_charges', velmor_runtime.compta_montant_texte(l.bch),
                              'realise_charges', velmor_runtime.compta_montant_texte(l.rch),
                              'ecart_charges', velmor_runtime.compta_montant_texte(l.bch - l.rch),
                              'taux_charges_pct', CASE WHEN l.bch > 0 THEN
                                                      velmor_runtime.compta_montant_texte(100 * l.rch / l.bch) END,
                              'budget_produits', velmor_runtime.compta_montant_texte(l.bpr),
                              'realise_produits', velmor_runtime.compta_montant_texte(l.rpr),
                              'realise_resultat', velmor_runtime.compta_montant_texte(l.rpr - l.rch))
                          ORDER BY l.n), '[]'::jsonb),
               'total_budget_charges', velmor_runtime.compta_montant_texte(sum(l.bch)),
               'total_realise_charges', velmor_runtime.compta_montant_texte(sum(l.rch)))
    INTO v_res
    FROM lignes l;
    RETURN v_res;
END
$$;

-- What the live production records of an exercise drew and made, from their documents dated up to
-- p_date (null: all): the components consumed (lines -9 of their production documents), the
-- charges of their charge documents (kind 15) and the value put into stock (the products' lines,
-- with the global charges spread on them).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_prod_documents(p_periode uuid, p_date date)
RETURNS TABLE (production_id uuid, matieres numeric, charges numeric, produit_stocke numeric,
               quantite_produite numeric)
LANGUAGE sql STABLE AS $$
    SELECT p.id,
           coalesce(sum(lf.montantht) FILTER (WHERE f.typex = 9 AND lf.typex = -9), 0)::numeric,
           coalesce((SELECT sum(c.montantht) FROM lien_production_fact lc
                     JOIN facture c ON c.id = lc.codefact_id AND c.typex = 15 AND c.datesuppression IS NULL
                     WHERE lc.codeprod_id = p.id AND lc.datesuppression IS NULL
                       AND (p_date IS NULL OR c.datefact::date <= p_date)), 0)::numeric,
           coalesce(sum(lf.montantht + coalesce(lf.chargeglobale, 0)) FILTER (WHERE f.typex = 9 AND lf.typex = 9),
                    0)::numeric,
           coalesce(sum(lf.quantite) FILTER (WHERE f.typex = 9 AND lf.typex = 9), 0)::numeric
    FROM production p
    LEFT JOIN lien_production_fact l ON l.codeprod_id = p.id AND l.datesuppression IS NULL
    LEFT JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
                       AND (p_date IS NULL OR f.datefact::date <= p_date)
    LEFT JOIN listfacture lf ON lf.codefact_id = f.id AND lf.datesuppression IS NULL AND lf.typex IN (9, -9)
    WHERE p.datesuppression IS NULL AND p.codeperiode_id = p_periode
    GROUP BY p.id
$$;

-- The full production cost of each production record of the exercise made from p_debut to p_fin:
-- materials and production charges from its documents; on axis p_axe (null: none), what the
-- validated entries allocated to the record's section (the section the axis made for it)
-- bring: payroll (accounts 63), the other charges of class 6 beside purchases (60), and the
-- overheads the cascade sent to it. p_production keeps one record (null: all).
CREATE OR REPLACE FUNCTION public.compta_analyt_cout_revient_prod(p_periode uuid, p_production uuid, p_axe uuid,
                                                                  p_debut date, p_fin date)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_per periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
    v_dev jsonb := '[]'::jsonb;
    v_res jsonb;
BEGIN
    IF p_axe IS NOT NULL THEN
        v_dev := public.compta_analyt_deverser(v_per.id, p_axe, p_debut, p_fin) -> 'mouvements';
    END IF;
    WITH prods AS (
        SELECT p.id, p.numprod, p.designation, p.dateprod, d.matieres, d.charges, d.quantite_produite,
               s.id AS section_id
        FROM production p
        JOIN velmor_runtime.compta_prod_documents(v_per.id, NULL) d ON d.production_id = p.id
        LEFT JOIN compta_analyt_sections s ON p_axe IS NOT NULL AND s.axe_id = p_axe
                                          AND s.source_metier = 'production' AND s.source_id = p.id
        WHERE (p_production IS NULL OR p.id = p_production)
          AND (p_debut IS NULL OR p.dateprod::date >= p_debut)
          AND (p_fin IS NULL OR p.dateprod::date <= p_fin)),
    analyt AS (
        SELECT m.section_id,
               sum(m.debit - m.credit) FILTER (WHERE starts_with(m.compte, '63')) AS paie,
               sum(m.debit - m.credit) FILTER (WHERE starts_with(m.compte, '6') AND NOT starts_with(m.compte, '60')
                                                 AND NOT starts_with(m.compte, '63')) AS autres
        FROM velmor_runtime.compta_analyt_mouvements(v_per.id, p_axe, p_debut, p_fin) m
        WHERE p_axe IS NOT NULL AND m.section_id IN (SELECT section_id FROM prods)
        GROUP BY m.section_id),
    recu AS (
        SELECT (x ->> 'section_destination_id')::uuid AS section_id, sum((x ->> 'montant')::numeric) AS montant
        FROM jsonb_array_elements(v_dev) x GROUP BY 1),
    lignes AS (
        SELECT p.*, coalesce(a.paie, 0) AS paie, coalesce(r.montant, 0) AS indirects, coalesce(a.autres, 0) AS autres
        FROM prods p
        LEFT JOIN analyt a ON a.section_id = p.section_id
        LEFT JOIN recu r ON r.section_id = p.section_id)
    SELECT jsonb_build_object(
               'periode_id', v_per.id::text, 'axe_id', p_axe::text,
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                              'production_id', l.id::text, 'numprod', l.numprod, 'designation', l.designation,
                              'quantite_produite', trim_scale(round(l.quantite_produite, 3))::text,
                              'dateprod', to_char(l.dateprod, 'YYYY-MM-DD'),
                              'cout_matieres', velmor_runtime.compta_montant_texte(l.matieres),
                              'cout_charges_prod', velmor_runtime.compta_montant_texte(l.charges),
                              'cout_mod_paie', velmor_runtime.compta_montant_texte(l.paie),
                              'charges_indirectes_deversees', velmor_runtime.compta_montant_texte(l.indirects),
                              'autres_charges_analyt', velmor_runtime.compta_montant_texte(l.autres),
                              'cout_complet_total', velmor_runtime.compta_montant_texte(
                                                        l.matieres + l.charges + l.paie + l.indirects + l.autres),
                              'cout_unitaire_complet', CASE WHEN l.quantite_produite > 0 THEN
                                                           velmor_runtime.compta_montant_texte(
                                                               (l.matieres + l.charges + l.paie + l.indirects
                                                                + l.autres) / l.quantite_produite) END)
                          ORDER BY l.dateprod, l.numprod, l.id), '[]'::jsonb))
    INTO v_res
    FROM lignes l;
    RETURN v_res;
END
$$;

-- The reconciliation of the production records of the exercise made from p_debut to p_fin with
-- the general accounts: what their documents consumed against the purchases consumed (60) that
-- the validated pieces of those documents post, what they put into stock against the stock
-- accounts (35) those pieces and the validated postings of their global charges move, and their
-- charges against what those postings sent to the variation account (724); each with its gap.
CREATE OR REPLACE FUNCTION public.compta_prod_rapprochement(p_periode uuid, p_debut date, p_fin date)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_per periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
    v_res jsonb;
BEGIN
    WITH prods AS (
        SELECT p.id, p.numprod, p.designation, p.dateprod, cp.categorie, d.matieres, d.charges, d.produit_stocke
        FROM production p
        JOIN velmor_runtime.compta_prod_documents(v_per.id, NULL) d ON d.production_id = p.id
        LEFT JOIN catproduction cp ON cp.id = p.codecat_id
        WHERE (p_debut IS NULL OR p.dateprod::date >= p_debut)
          AND (p_fin IS NULL OR p.dateprod::date <= p_fin)),
    compta AS (
        SELECT l.codeprod_id AS production_id,
               sum(e.debit - e.credit) FILTER (WHERE starts_with(e.compte, '60')) AS conso_60,
               sum(e.debit - e.credit) FILTER (WHERE starts_with(e.compte, '35')) AS stock_35
        FROM lien_production_fact l
        JOIN comptapieces pc ON pc.document_id = l.codefact_id AND pc.statut = 'validee'
        JOIN comptaecritures e ON e.piece_id = pc.id
        WHERE l.datesuppression IS NULL AND l.codeprod_id IN (SELECT id FROM prods)
        GROUP BY l.codeprod_id),
    postees AS (
        SELECT c.codeprod_id AS production_id,
               sum(c.montant) FILTER (WHERE starts_with(coalesce(c.compte_stock, ''), '35')) AS stock_35,
               sum(c.montant) FILTER (WHERE starts_with(coalesce(c.compte_variation, ''), '724')) AS var_724
        FROM compta_piece_production c
        WHERE c.valide AND c.codeprod_id IN (SELECT id FROM prods)
        GROUP BY c.codeprod_id),
    lignes AS (
        SELECT p.*, coalesce(c.conso_60, 0) AS conso_60,
               coalesce(c.stock_35, 0) + coalesce(o.stock_35, 0) AS stock_35,
               coalesce(o.var_724, 0) AS var_724
        FROM prods p
        LEFT JOIN compta c ON c.production_id = p.id
        LEFT JOIN postees o ON o.production_id = p.id)
    SELECT jsonb_build_object(
               'periode_id', v_per.id::text,
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                              'production_id', l.id::text, 'numprod', l.numprod, 'designation', l.designation,
                              'categorie', l.categorie, 'dateprod', to_char(l.dateprod, 'YYYY-MM-DD'),
                              'prod_matieres', velmor_runtime.compta_montant_texte(l.matieres),
                              'compta_conso_60', velmor_runtime.compta_montant_texte(l.conso_60),
                              'ecart_matieres', velmor_runtime.compta_montant_texte(l.matieres - l.conso_60),
                              'prod_stock_entree', velmor_runtime.compta_montant_texte(l.produit_stocke),
                              'compta_stock_35', velmor_runtime.compta_montant_texte(l.stock_35),
                              'ecart_stock', velmor_runtime.compta_montant_texte(l.produit_stocke - l.stock_35),
                              'ecart_charges', velmor_runtime.compta_montant_texte(l.charges - l.var_724))
                          ORDER BY l.dateprod, l.numprod, l.id), '[]'::jsonb))
    INTO v_res
    FROM lignes l;
    RETURN v_res;
END
$$;

-- The work in progress at p_date (null: today) of the exercise's unfinished production: the
-- records made by then with a production document whose manufacturing order (the order that
-- names the document as its production) is neither closed nor cancelled, each valued at
-- what its documents dated up to then consumed and charged, less what it already put into stock.
-- Only the records with a positive value are listed. Answers {date, total_encours, lignes}.
CREATE OR REPLACE FUNCTION public.compta_prod_calculer_encours(p_periode uuid, p_date date)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_per  periodeclotures := velmor_runtime.compta_analyt_periode(p_periode);
    v_date date := coalesce(p_date, current_date);
    v_res  jsonb;
BEGIN
    WITH lignes AS (
        SELECT p.id, p.numprod, p.designation, d.matieres, d.charges, d.produit_stocke,
               round(d.matieres + d.charges - d.produit_stocke, 2) AS encours
        FROM production p
        JOIN velmor_runtime.compta_prod_documents(v_per.id, v_date) d ON d.production_id = p.id
        WHERE (p.dateprod IS NULL OR p.dateprod::date <= v_date)
          AND EXISTS (SELECT 1 FROM lien_production_fact l
                      JOIN facture_ordre_fab o ON o.codeprod_id = l.codefact_id AND o.statut IN (0, 1, 2)
                      JOIN facture f ON f.id = o.facture_id AND f.datesuppression IS NULL
                      WHERE l.codeprod_id = p.id AND l.datesuppression IS NULL))
    SELECT jsonb_build_object(
               'periode_id', v_per.id::text, 'date', to_char(v_date, 'YYYY-MM-DD'),
               'total_encours', velmor_runtime.compta_montant_texte(sum(l.encours)),
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                              'production_id', l.id::text, 'numprod', l.numprod, 'designation', l.designation,
                              'matieres', velmor_runtime.compta_montant_texte(l.matieres),
                              'charges', velmor_runtime.compta_montant_texte(l.charges),
                              'produit_stocke', velmor_runtime.compta_montant_texte(l.produit_stocke),
                              'encours', velmor_runtime.compta_montant_texte(l.encours))
                          ORDER BY l.numprod, l.id), '[]'::jsonb))
    INTO v_res
    FROM lignes l
    WHERE l.encours > 0;
    RETURN v_res;
END
$$;

-- Posts the work in progress at p_date as a draft piece of journal p_journal: one debit of the
-- work-in-progress account (p_compte_encours, 331 when empty) per record valued, one credit of the
-- variation account (p_compte_variation, 723 when empty) for the total. The reversal is a second
-- draft with the sides exchanged, dated p_date_extourne (null: the next day) in exercise
-- p_periode_extourne (null: the open exercise holding that day; none, no reversal). A date already
-- posted while its piece still stands is refused. Answers {piece_id, numero, extourne_id,
-- extourne_numero, total_encours}.
CREATE OR REPLACE FUNCTION public.compta_prod_generer_encours(p_periode uuid, p_date date, p_journal uuid,
                                                              p_compte_encours text, p_compte_variation text,
                                                              p_date_extourne date, p_periode_extourne uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode  uuid := coalesce(p_periode, public.get_current_period_id());
    v_date     date := coalesce(p_date, current_date);
    v_encours  text := coalesce(nullif(btrim(coalesce(p_compte_encours, '')), ''), '331');
    v_var      text := coalesce(nullif(btrim(coalesce(p_compte_variation, '')), ''), '723');
    v_calc     jsonb;
    v_total    numeric;
    v_libelle  text;
    v_piece    uuid;
    v_numero   text;
    v_date_ext date;
    v_per_ext  uuid;
    v_ext      uuid;
    v_num_ext  text;
    v_lignes   jsonb;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_generation();
    PERFORM velmor_runtime.compta_controler_exercice(v_periode, v_date, true);
    IF p_journal IS NULL OR NOT EXISTS (SELECT 1 FROM comptajournaux WHERE id = p_journal) THEN
        RAISE EXCEPTION 'Journal comptable introuvable.';
    END IF;
    SELECT p.numero INTO v_numero
    FROM compta_prod_encours c JOIN comptapieces p ON p.id = c.piece_id
    WHERE c.periode_id = v_periode AND c.date_encours = v_date
    LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'L''en-cours de production au % est déjà comptabilisé (pièce %).',
            to_char(v_date, 'DD/MM/YYYY'), v_numero;
    END IF;
    v_calc := public.compta_prod_calculer_encours(v_periode, v_date);
    v_total := coalesce((v_calc ->> 'total_encours')::numeric, 0);
    IF v_total <= 0 THEN
        RAISE EXCEPTION 'Aucun en-cours de production à comptabiliser au %.', to_char(v_date, 'DD/MM/YYYY');
    END IF;
    v_libelle := 'En-cours de production au ' || to_char(v_date, 'DD/MM/YYYY');
    v_lignes := (SELECT jsonb_agg(jsonb_build_object('compte', v_encours, 'libelle',
                                                     'En-cours ' || coalesce(x ->> 'numprod', ''),
                                                     'debit', x ->> 'encours', 'credit', '0') ORDER BY n)
                 FROM jsonb_array_elements(v_calc -> 'lignes') WITH ORDINALITY t(x, n))
                || jsonb_build_array(jsonb_build_object('compte', v_var, 'libelle', v_libelle, 'debit', '0',
                                                        'credit', velmor_runtime.compta_montant_texte(v_total)));
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, nature_piece,
                              saisie, iduser_id)
    VALUES (v_periode, p_journal, velmor_runtime.compta_numero_suivant(p_journal, v_periode), v_date, v_libelle,
            'brouillon', 'origine', true, public.get_current_user_id())
    RETURNING id, numero INTO v_piece, v_numero;
    PERFORM velmor_runtime.compta_ecrire_lignes(v_piece, v_libelle, v_lignes);

    v_date_ext := coalesce(p_date_extourne, v_date + 1);
    v_per_ext := coalesce(p_periode_extourne, (
        SELECT pc.id FROM periodeclotures pc
        WHERE NOT pc.compta_cloture AND (pc.datedeb IS NULL OR pc.datedeb::date <= v_date_ext)
          AND (pc.datefin IS NULL OR pc.datefin::date >= v_date_ext)
        ORDER BY (pc.id = v_periode) DESC, pc.datedeb DESC NULLS LAST LIMIT 1));
    IF v_per_ext IS NOT NULL THEN
        PERFORM velmor_runtime.compta_controler_exercice(v_per_ext, v_date_ext, true);
        INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, nature_piece,
                                  saisie, iduser_id)
        VALUES (v_per_ext, p_journal, velmor_runtime.compta_numero_suivant(p_journal, v_per_ext), v_date_ext,
                'Extourne de l''en-cours de production au ' || to_char(v_date, 'DD/MM/YYYY'), 'brouillon',
                'origine', true, public.get_current_user_id())
        RETURNING id, numero INTO v_ext, v_num_ext;
        PERFORM velmor_runtime.compta_ecrire_lignes(v_ext, 'Extourne ' || v_libelle,
                    (SELECT jsonb_agg(x || jsonb_build_object('debit', x -> 'credit', 'credit', x -> 'debit')
                                      ORDER BY n)
                     FROM jsonb_array_elements(v_lignes) WITH ORDINALITY t(x, n)));
    END IF;
    INSERT INTO compta_prod_encours (periode_id, date_encours, piece_id, extourne_id, total, lignes, iduser_id)
    VALUES (v_periode, v_date, v_piece, v_ext, v_total, v_calc -> 'lignes', public.get_current_user_id());
    RETURN jsonb_build_object('piece_id', v_piece::text, 'numero', v_numero, 'extourne_id', v_ext::text,
                              'extourne_numero', v_num_ext,
                              'total_encours', velmor_runtime.compta_montant_texte(v_total));
END
$$;
