-- Fixed assets and the year-end inventory works: the register, the depreciation plans, the
-- year's depreciation entry, disposals, cut-off entries with their reversal, the stock variation
-- and the opening balance take-over. Every entry is written as a draft piece of the exercise
-- (numbered in its journal, typed as a miscellaneous operation so that the manual entry opens it
-- for checking and validation); every generation needs the right 'generer', an exercise whose
-- accounting is open and a date after its locked months.

-- A date typed by the user ("yyyy-mm-dd"); blank is no date. p_quoi names it in the refusal.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_date(p_texte text, p_quoi text) RETURNS date
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := btrim(coalesce(p_texte, ''));
BEGIN
    IF t = '' THEN
        RETURN NULL;
    END IF;
    IF t !~ '^\d{4}-\d{2}-\d{2}$' THEN
        RAISE EXCEPTION 'La date % « % » n''est pas une date correcte (AAAA-MM-JJ).', p_quoi, t;
    END IF;
    RETURN t::date;
EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
    RAISE EXCEPTION 'La date % « % » n''est pas une date correcte (AAAA-MM-JJ).', p_quoi, t;
END
$$;

-- The right to generate and the exercise a generation writes to (null: the session's), checked
-- at p_date; answers the exercise.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_controler(p_periode uuid, p_date date)
RETURNS periodeclotures
LANGUAGE plpgsql AS $$
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée pour ce groupe.';
    END IF;
    IF p_date IS NULL THEN
        RAISE EXCEPTION 'Renseignez la date comptable.';
    END IF;
    RETURN velmor_runtime.compta_controler_exercice(coalesce(p_periode, public.get_current_period_id()),
                                                    p_date, true);
END
$$;

-- The journal of a generation: the one given, else the first (by code) of the first of the
-- types p_types that has one, else the first journal of miscellaneous operations (type 5).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_journal(p_journal uuid, p_types integer[])
RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v uuid;
BEGIN
    IF p_journal IS NOT NULL THEN
        SELECT id INTO v FROM comptajournaux WHERE id = p_journal;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Journal comptable introuvable.';
        END IF;
        RETURN v;
    END IF;
    SELECT j.id INTO v FROM comptajournaux j
    WHERE j.typex = ANY (p_types || 5)
    ORDER BY array_position(p_types || 5, j.typex), j.codejournal, j.id LIMIT 1;
    IF v IS NULL THEN
        RAISE EXCEPTION 'Aucun journal d''opérations diverses (type 5) : créez-en un dans les paramètres de la comptabilité.';
    END IF;
    RETURN v;
END
$$;

-- A new draft piece of a generation, numbered in its journal; answers its id and number.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_piece(p_periode uuid, p_journal uuid, p_date date,
                                                            p_libelle text, OUT id uuid, OUT numero text)
LANGUAGE plpgsql AS $$
BEGIN
    numero := velmor_runtime.compta_numero_suivant(p_journal, p_periode);
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, saisie, iduser_id)
    VALUES (p_periode, p_journal, numero, p_date, p_libelle, 'brouillon', true, public.get_current_user_id())
    RETURNING comptapieces.id INTO id;
END
$$;

-- Whether a plan row is posted: it names a piece that still exists.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_posee(p_piece uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT p_piece IS NOT NULL AND EXISTS (SELECT 1 FROM comptapieces c WHERE c.id = p_piece)
$$;

-- The declining-balance coefficient of a duration when none is given (3-4 years 1.5, 5-6 years
-- 2, beyond 2.5).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_coefficient(p_duree integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_duree <= 4 THEN 1.5 WHEN p_duree <= 6 THEN 2.0 ELSE 2.5 END
$$;

-- Computes again the depreciation plan of an asset that has no posted annuity.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_immo_calculer_plan(p_immo uuid) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    i        comptaimmobilisations;
    v_base   numeric;  -- depreciable amount
    v_reste  numeric;  -- depreciable amount still to write off
    v_cumul  numeric := 0;
    v_annee  integer;
    v_an0    integer;
    v_frac   numeric;  -- share of the year the asset is depreciated in
    v_dot    numeric;
    v_taux   numeric;
    v_vie    numeric;  -- remaining life in years (declining balance)
    v_decl   numeric;
    v_lin    numeric;
    v_coeff  numeric;
    v_jours  integer;
BEGIN
    SELECT * INTO i FROM comptaimmobilisations WHERE id = p_immo;
    DELETE FROM comptaimmo_plan WHERE immo_id = p_immo;
    v_base := i.valeur_acquisition - i.valeur_residuelle;
    v_reste := v_base;
    v_an0 := extract(year FROM i.date_mise_en_service)::integer;
    v_annee := v_an0;
    v_vie := i.duree_ans;
    v_coeff := coalesce(i.coeff_degressif, velmor_runtime.compta_immo_coefficient(i.duree_ans));
    WHILE v_reste > 0 LOOP
        IF i.mode_amort = 'lineaire' THEN
            -- Days of service the first year; the whole year afterwards; the remainder at the end.
            v_jours := make_date(v_annee, 12, 31) - make_date(v_annee, 1, 1) + 1;
            v_frac := CASE WHEN v_annee = v_an0
                           THEN (make_date(v_annee, 12, 31) - i.date_mise_en_service + 1)::numeric / v_jours
                           ELSE 1 END;
            v_taux := 100.0 / i.duree_ans;
            v_dot := round(v_base / i.duree_ans * v_frac, 2);
            IF v_annee - v_an0 >= i.duree_ans
               OR (v_annee - v_an0 + 1 >= i.duree_ans AND i.date_mise_en_service = make_date(v_an0, 1, 1))
               OR v_dot >= v_reste THEN
                v_dot := v_reste;
            END IF;
            INSERT INTO comptaimmo_plan (immo_id, annee, base_calcul, taux, dotation, cumul_amort, vnc)
            VALUES (p_immo, v_annee, v_base, v_taux, v_dot, v_cumul + v_dot,
                    i.valeur_acquisition - v_cumul - v_dot);
        ELSE
            -- Months of service the first year (from the first day of the month of service).
            v_frac := CASE WHEN v_annee = v_an0
                           THEN (13 - extract(month FROM i.date_mise_en_service))::numeric / 12 ELSE 1 END;
            v_decl := v_reste * v_coeff / i.duree_ans * v_frac;
            v_lin := CASE WHEN v_vie <= v_frac THEN v_reste ELSE v_reste * v_frac / v_vie END;
            IF v_vie <= v_frac THEN
                v_dot := v_reste;
                v_taux := 100;
            ELSIF v_lin >= v_decl THEN
                v_dot := v_lin;
                v_taux := 100.0 / v_vie;
            ELSE
                v_dot := v_decl;
                v_taux := 100.0 * v_coeff / i.duree_ans;
            END IF;
            v_dot := least(round(v_dot, 2), v_reste);
            INSERT INTO comptaimmo_plan (immo_id, annee, base_calcul, taux, dotation, cumul_amort, vnc)
            VALUES (p_immo, v_annee, v_reste, v_taux, v_dot, v_cumul + v_dot,
                    i.valeur_acquisition - v_cumul - v_dot);
            v_vie := v_vie - v_frac;
        END IF;
        v_cumul := v_cumul + v_dot;
        v_reste := v_reste - v_dot;
        v_annee := v_annee + 1;
    END LOOP;
END
$$;

-- The register: the assets of a status ('toutes' or null: all; 'active', 'cedee', 'rebut') by
-- code, each with its depreciation posted so far, its net book value and its next annuity not yet
-- posted, and the totals of the assets listed.
CREATE OR REPLACE FUNCTION public.compta_immo_lister(p_statut text) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_statut text := lower(btrim(coalesce(p_statut, '')));
    v_doc    jsonb;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    IF v_statut IN ('', 'toutes') THEN
        v_statut := NULL;
    ELSIF v_statut NOT IN ('active', 'cedee', 'rebut') THEN
        RAISE EXCEPTION 'Statut d''immobilisation inconnu : « % ».', p_statut;
    END IF;
    WITH posees AS (
        SELECT p.immo_id, sum(p.dotation) AS cumul
        FROM comptaimmo_plan p JOIN comptapieces c ON c.id = p.piece_id
        GROUP BY p.immo_id
    ), prochaines AS (
        SELECT DISTINCT ON (p.immo_id) p.immo_id, p.annee, p.dotation
        FROM comptaimmo_plan p
        LEFT JOIN comptapieces c ON c.id = p.piece_id
        WHERE c.id IS NULL
        ORDER BY p.immo_id, p.annee
    ), biens AS (
        SELECT i.*, coalesce(po.cumul, 0) AS cumul,
               CASE WHEN i.statut = 'active' THEN pr.annee END AS annee_suivante,
               CASE WHEN i.statut = 'active' THEN pr.dotation END AS dotation_suivante
        FROM comptaimmobilisations i
        LEFT JOIN posees po ON po.immo_id = i.id
        LEFT JOIN prochaines pr ON pr.immo_id = i.id
        WHERE v_statut IS NULL OR i.statut = v_statut
    )
    SELECT jsonb_build_object(
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                   'id', b.id::text,
                   'code', b.code,
                   'designation', b.designation,
                   'compte_immo', b.compte_immo,
                   'compte_amort', b.compte_amort,
                   'compte_dotation', b.compte_dotation,
                   'date_mise_en_service', to_char(b.date_mise_en_service, 'YYYY-MM-DD'),
                   'mode_amort', b.mode_amort,
                   'duree_ans', b.duree_ans,
                   'valeur_acquisition', velmor_runtime.compta_montant_texte(b.valeur_acquisition),
                   'cumul_amort', velmor_runtime.compta_montant_texte(b.cumul),
                   'vnc', velmor_runtime.compta_montant_texte(b.valeur_acquisition - b.cumul),
                   'prochaine_annee', b.annee_suivante,
                   'prochaine_dotation', CASE WHEN b.dotation_suivante IS NOT NULL
                                              THEN velmor_runtime.compta_montant_texte(b.dotation_suivante) END,
                   'statut', b.statut,
                   'statut_libelle', CASE b.statut WHEN 'active' THEN 'En service' WHEN 'cedee' THEN 'Cédée'
                                                   ELSE 'Mise au rebut' END,
                   'piece_cession_id', coalesce(b.piece_cession_id::text, ''))
                   ORDER BY b.code, b.id), '[]'::jsonb),
               'total_brut', velmor_runtime.compta_montant_texte(sum(b.valeur_acquisition)),
               'total_amort', velmor_runtime.compta_montant_texte(sum(b.cumul)),
               'total_vnc', velmor_runtime.compta_montant_texte(sum(b.valeur_acquisition - b.cumul)),
               'nombre', count(b.id))
    INTO v_doc
    FROM biens b;
    RETURN v_doc;
END
$$;

-- Records an asset (p_id null: a new one) and computes its depreciation plan; answers
-- {id, code}. The depreciation account is derived from the asset account when blank (215 gives
-- 2815), the charge account is 681 when blank; all three must be active accounts of the chart.
-- An asset whose annuities are posted, or that left the books, no longer changes.
CREATE OR REPLACE FUNCTION public.compta_immo_enregistrer(p_id uuid, p_code text, p_designation text,
                                                          p_compte_immo text, p_compte_amort text,
                                                          p_compte_dotation text, p_date_acquisition text,
                                                          p_date_mise_en_service text,
                                                          p_valeur_acquisition numeric,
                                                          p_valeur_residuelle numeric, p_duree_ans integer,
                                                          p_mode_amort text, p_coeff_degressif numeric,
                                                          p_notes text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_code    text := btrim(coalesce(p_code, ''));
    v_compte  text := btrim(coalesce(p_compte_immo, ''));
    v_amort   text := nullif(btrim(coalesce(p_compte_amort, '')), '');
    v_mode    text := lower(btrim(coalesce(p_mode_amort, '')));
    v_dms     date := velmor_runtime.compta_immo_date(p_date_mise_en_service, 'de mise en service');
    v_dacq    date := velmor_runtime.compta_immo_date(p_date_acquisition, 'd''acquisition');
    v_resid   numeric := coalesce(p_valeur_residuelle, 0);
    v_dot     text;
    v_quoi    text;
    v_hors    text;
    v         comptaimmobilisations;
    v_id      uuid;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée pour ce groupe.';
    END IF;
    IF v_code = '' OR btrim(coalesce(p_designation, '')) = '' THEN
        RAISE EXCEPTION 'Renseignez le code et la désignation de l''immobilisation.';
    END IF;
    IF v_compte !~ '^2[01][0-9]*$' THEN
        RAISE EXCEPTION 'Le compte d''immobilisation « % » n''est pas un compte 20x ou 21x du SCF.', v_compte;
    END IF;
    IF v_amort IS NULL THEN
        v_amort := '28' || substr(v_compte, 2);
    ELSIF v_amort !~ '^28[0-9]*$' THEN
        RAISE EXCEPTION 'Le compte d''amortissement « % » n''est pas un compte 28x.', v_amort;
    END IF;
    v_dot := coalesce(nullif(btrim(coalesce(p_compte_dotation, '')), ''), '681');
    -- The annuity and disposal pieces post on these three accounts, and a piece on an account
    -- outside the chart is refused at validation: the register refuses it now, where it is typed.
    SELECT x.quoi, x.compte INTO v_quoi, v_hors
    FROM (VALUES (1, 'd''immobilisation', v_compte), (2, 'd''amortissement', v_amort),
                 (3, 'de dotation', v_dot)) x(n, quoi, compte)
    WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = x.compte AND c.actif)
    ORDER BY x.n LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Le compte % « % » est absent du plan comptable ou inactif : créez-le dans le plan comptable ou choisissez-en un autre.',
            v_quoi, v_hors;
    END IF;
    IF v_dms IS NULL THEN
        RAISE EXCEPTION 'Renseignez la date de mise en service.';
    END IF;
    IF coalesce(p_valeur_acquisition, 0) <= 0 THEN
        RAISE EXCEPTION 'La valeur d''acquisition doit être strictement positive.';
    END IF;
    IF v_resid < 0 OR v_resid >= p_valeur_acquisition THEN
        RAISE EXCEPTION 'La valeur résiduelle doit être positive et inférieure à la valeur d''acquisition.';
    END IF;
    IF coalesce(p_duree_ans, 0) <= 0 OR p_duree_ans > 100 THEN
        RAISE EXCEPTION 'La durée d''amortissement doit être comprise entre 1 et 100 ans.';
    END IF;
    IF v_mode NOT IN ('lineaire', 'degressif') THEN
        RAISE EXCEPTION 'Mode d''amortissement inconnu : « % » (lineaire ou degressif).', p_mode_amort;
    END IF;
    IF p_coeff_degressif IS NOT NULL AND p_coeff_degressif <= 1 THEN
        RAISE EXCEPTION 'Le coefficient dégressif doit être supérieur à 1.';
    END IF;
    IF EXISTS (SELECT 1 FROM comptaimmobilisations WHERE code = v_code AND id IS DISTINCT FROM p_id) THEN
        RAISE EXCEPTION 'Le code d''immobilisation « % » est déjà utilisé.', v_code;
    END IF;

    IF p_id IS NULL THEN
        INSERT INTO comptaimmobilisations (code, designation, compte_immo, compte_amort, compte_dotation,
                                           date_acquisition, date_mise_en_service, valeur_acquisition,
                                           valeur_residuelle, duree_ans, mode_amort, coeff_degressif, notes)
        VALUES (v_code, btrim(p_designation), v_compte, v_amort, v_dot, coalesce(v_dacq, v_dms),
                v_dms, round(p_valeur_acquisition, 2), round(v_resid, 2), p_duree_ans, v_mode,
                CASE WHEN v_mode = 'degressif' THEN p_coeff_degressif END, nullif(btrim(coalesce(p_notes, '')), ''))
        RETURNING id INTO v_id;
    ELSE
        SELECT * INTO v FROM comptaimmobilisations WHERE id = p_id FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Immobilisation introuvable.';
        END IF;
        IF v.statut <> 'active'
           OR EXISTS (SELECT 1 FROM comptaimmo_plan p
                      WHERE p.immo_id = v.id AND velmor_runtime.compta_immo_posee(p.piece_id)) THEN
            RAISE EXCEPTION 'L''immobilisation % a des écritures comptabilisées : elle ne peut plus être modifiée.',
                v.code;
        END IF;
        UPDATE comptaimmobilisations SET
            code = v_code, designation = btrim(p_designation), compte_immo = v_compte, compte_amort = v_amort,
            compte_dotation = v_dot,
            date_acquisition = coalesce(v_dacq, v_dms), date_mise_en_service = v_dms,
            valeur_acquisition = round(p_valeur_acquisition, 2), valeur_residuelle = round(v_resid, 2),
            duree_ans = p_duree_ans, mode_amort = v_mode,
            coeff_degressif = CASE WHEN v_mode = 'degressif' THEN p_coeff_degressif END,
            notes = nullif(btrim(coalesce(p_notes, '')), ''), datemodif = now()
        WHERE id = v.id;
        v_id := v.id;
    END IF;
    PERFORM velmor_runtime.compta_immo_calculer_plan(v_id);
    RETURN jsonb_build_object('id', v_id::text, 'code', v_code);
END
$$;

-- The depreciation schedule of an asset, year by year, each year saying whether its annuity is
-- posted and by which piece; null for an unknown asset.
CREATE OR REPLACE FUNCTION public.compta_immo_tableau(p_immo uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_doc jsonb;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    SELECT jsonb_build_object(
               'code', i.code, 'designation', i.designation, 'compte_immo', i.compte_immo,
               'compte_amort', i.compte_amort, 'compte_dotation', i.compte_dotation,
               'valeur_acquisition', velmor_runtime.compta_montant_texte(i.valeur_acquisition),
               'mode_amort', i.mode_amort, 'duree_ans', i.duree_ans,
               'lignes', coalesce((
                   SELECT jsonb_agg(jsonb_build_object(
                              'annee', p.annee,
                              'base_calcul', velmor_runtime.compta_montant_texte(p.base_calcul),
                              'taux_applique', velmor_runtime.compta_montant_texte(p.taux),
                              'dotation', velmor_runtime.compta_montant_texte(p.dotation),
                              'cumul_amort', velmor_runtime.compta_montant_texte(p.cumul_amort),
                              'vnc', velmor_runtime.compta_montant_texte(p.vnc),
                              'comptabilise', c.id IS NOT NULL,
                              'piece_numero', coalesce(c.numero, ''))
                          ORDER BY p.annee)
                   FROM comptaimmo_plan p LEFT JOIN comptapieces c ON c.id = p.piece_id
                   WHERE p.immo_id = i.id), '[]'::jsonb))
    INTO v_doc
    FROM comptaimmobilisations i WHERE i.id = p_immo;
    RETURN v_doc;
END
$$;

-- The year's depreciation entry: one draft piece at p_date debiting the charge accounts (681)
-- and crediting each asset's depreciation account (28x) with the annuities of the date's year not yet
-- posted of the assets in service at that date; each annuity is marked with the piece. Answers
-- {piece_id, numero, nb_immo, total_dotation}.
CREATE OR REPLACE FUNCTION public.compta_immo_generer_dotations(p_periode uuid, p_date date, p_journal uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_exo     periodeclotures := velmor_runtime.compta_immo_controler(p_periode, p_date);
    v_annee   integer := extract(year FROM p_date)::integer;
    v_journal uuid := velmor_runtime.compta_immo_journal(p_journal, ARRAY[9]);
    v_piece   record;
    v_nombre  integer;
    v_total   numeric;
BEGIN
    SELECT * INTO v_piece FROM velmor_runtime.compta_immo_piece(
        v_exo.id, v_journal, p_date, 'Dotations aux amortissements ' || v_annee);
    UPDATE comptaimmo_plan p SET piece_id = v_piece.id
    FROM comptaimmobilisations i
    WHERE i.id = p.immo_id AND i.statut = 'active' AND i.date_mise_en_service <= p_date
      AND p.annee = v_annee AND p.dotation > 0
      AND (p.piece_id IS NULL OR NOT EXISTS (SELECT 1 FROM comptapieces c WHERE c.id = p.piece_id));
    GET DIAGNOSTICS v_nombre = ROW_COUNT;
    IF v_nombre = 0 THEN
        RAISE EXCEPTION 'Aucune dotation aux amortissements de l''année % ne reste à comptabiliser.', v_annee;
    END IF;
    -- The charge accounts debited by account, each asset's depreciation account credited on a line
    -- of its own (the detail of the annuities by asset).
    INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
    SELECT v_piece.id, row_number() OVER (ORDER BY x.sens, x.compte, x.code)::integer, x.compte, x.libelle,
           x.debit, x.credit
    FROM (SELECT 1 AS sens, i.compte_dotation AS compte, '' AS code,
                 'Dotations aux amortissements ' || v_annee AS libelle, sum(p.dotation) AS debit, 0 AS credit
          FROM comptaimmo_plan p JOIN comptaimmobilisations i ON i.id = p.immo_id
          WHERE p.piece_id = v_piece.id GROUP BY i.compte_dotation
          UNION ALL
          SELECT 2, i.compte_amort, i.code, 'Dotation ' || v_annee || ' ' || i.code, 0, p.dotation
          FROM comptaimmo_plan p JOIN comptaimmobilisations i ON i.id = p.immo_id
          WHERE p.piece_id = v_piece.id) x;
    SELECT sum(debit) INTO v_total FROM comptaecritures WHERE piece_id = v_piece.id;
    RETURN jsonb_build_object('piece_id', v_piece.id::text, 'numero', v_piece.numero, 'nb_immo', v_nombre,
                              'total_dotation', velmor_runtime.compta_montant_texte(v_total));
END
$$;

-- The disposal (p_rebut false, at p_prix_cession against the receivable account) or scrapping of
-- an asset in service at p_date_cession: one draft piece with the complementary depreciation up
-- to the date (the annuities not yet posted, the date's year by prorata), the removal of the
-- gross value and of the depreciation, the receivable, and the loss (652) or gain (752) against
-- the net book value. The plan keeps the years up to the disposal, marked with the piece; the
-- asset takes its status and its piece. Answers {piece_id, numero, dotation_complementaire, vnc,
-- plus_moins_value}.
CREATE OR REPLACE FUNCTION public.compta_immo_ceder(p_immo uuid, p_periode uuid, p_date_cession date,
                                                    p_prix_cession numeric, p_compte_creance text,
                                                    p_journal uuid, p_rebut boolean)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_exo      periodeclotures := velmor_runtime.compta_immo_controler(p_periode, p_date_cession);
    v_rebut    boolean := coalesce(p_rebut, false);
    v_prix     numeric := round(coalesce(p_prix_cession, 0), 2);
    v_creance  text := btrim(coalesce(p_compte_creance, ''));
    v_annee    integer := extract(year FROM p_date_cession)::integer;
    i          comptaimmobilisations;
    y          comptaimmo_plan;
    v_journal  uuid;
    v_piece    record;
    v_posees   numeric;
    v_compl    numeric;
    v_part     numeric := 0;
    v_debut    date;
    v_fin      date;
    v_cumul    numeric;
    v_vnc      numeric;
    v_pmv      numeric;
    v_ordre    integer := 0;
BEGIN
    SELECT * INTO i FROM comptaimmobilisations WHERE id = p_immo FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Immobilisation introuvable.';
    END IF;
    IF i.statut <> 'active' THEN
        RAISE EXCEPTION 'L''immobilisation % est déjà sortie du registre.', i.code;
    END IF;
    IF p_date_cession < i.date_mise_en_service THEN
        RAISE EXCEPTION 'La date de sortie du % précède la mise en service de % (%).',
            to_char(p_date_cession, 'DD/MM/YYYY'), i.code, to_char(i.date_mise_en_service, 'DD/MM/YYYY');
    END IF;
    IF v_prix < 0 THEN
        RAISE EXCEPTION 'Le prix de cession ne peut pas être négatif.';
    END IF;
    IF v_rebut THEN
        v_prix := 0;
    ELSIF v_prix = 0 THEN
        RAISE EXCEPTION 'Indiquez le prix de cession, ou enregistrez une mise au rebut.';
    ELSIF v_creance = '' THEN
        RAISE EXCEPTION 'Indiquez le compte de créance ou d''encaissement de la cession.';
    END IF;
    v_journal := velmor_runtime.compta_immo_journal(p_journal, ARRAY[9]);

    SELECT coalesce(sum(p.dotation) FILTER (WHERE velmor_runtime.compta_immo_posee(p.piece_id)), 0),
           coalesce(sum(p.dotation) FILTER (WHERE p.annee < v_annee
                                              AND NOT velmor_runtime.compta_immo_posee(p.piece_id)), 0)
    INTO v_posees, v_compl
    FROM comptaimmo_plan p WHERE p.immo_id = i.id;
    -- The date's year, when its annuity is not posted: the share of the year's plan up to the date.
    SELECT * INTO y FROM comptaimmo_plan p
    WHERE p.immo_id = i.id AND p.annee = v_annee AND NOT velmor_runtime.compta_immo_posee(p.piece_id);
    IF FOUND THEN
        v_debut := greatest(make_date(v_annee, 1, 1), i.date_mise_en_service);
        v_fin := least(make_date(v_annee, 12, 31),
                       (i.date_mise_en_service + make_interval(years => i.duree_ans))::date - 1);
        v_part := CASE WHEN v_fin < v_debut OR p_date_cession >= v_fin THEN y.dotation
                       ELSE round(y.dotation * (p_date_cession - v_debut + 1) / (v_fin - v_debut + 1), 2) END;
    END IF;
    v_compl := least(v_compl + v_part, i.valeur_acquisition - i.valeur_residuelle - v_posees);
    v_cumul := v_posees + v_compl;
    v_vnc := i.valeur_acquisition - v_cumul;
    v_pmv := v_prix - v_vnc;

    SELECT * INTO v_piece FROM velmor_runtime.compta_immo_piece(
        v_exo.id, v_journal, p_date_cession,
        CASE WHEN v_rebut THEN 'Mise au rebut ' ELSE 'Cession ' END || i.code || ' ' || i.designation);
    IF v_compl > 0 THEN
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) VALUES
            (v_piece.id, 1, i.compte_dotation, 'Dotation complémentaire ' || i.code, v_compl, 0),
            (v_piece.id, 2, i.compte_amort, 'Dotation complémentaire ' || i.code, 0, v_compl);
        v_ordre := 2;
    END IF;
    IF v_cumul > 0 THEN
        v_ordre := v_ordre + 1;
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
        VALUES (v_piece.id, v_ordre, i.compte_amort, 'Amortissements de ' || i.code, v_cumul, 0);
    END IF;
    IF v_prix > 0 THEN
        v_ordre := v_ordre + 1;
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
        VALUES (v_piece.id, v_ordre, v_creance, 'Prix de cession ' || i.code, v_prix, 0);
    END IF;
    IF v_pmv < 0 THEN
        v_ordre := v_ordre + 1;
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
        VALUES (v_piece.id, v_ordre, '652', 'Moins-value de sortie ' || i.code, -v_pmv, 0);
    END IF;
    v_ordre := v_ordre + 1;
    INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
    VALUES (v_piece.id, v_ordre, i.compte_immo, 'Sortie de ' || i.code, 0, i.valeur_acquisition);
    IF v_pmv > 0 THEN
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
        VALUES (v_piece.id, v_ordre + 1, '752', 'Plus-value de sortie ' || i.code, 0, v_pmv);
    END IF;

    -- The plan ends with the disposal year, its annuity cut to the date.
    DELETE FROM comptaimmo_plan p
    WHERE p.immo_id = i.id AND p.annee > v_annee AND NOT velmor_runtime.compta_immo_posee(p.piece_id);
    UPDATE comptaimmo_plan p SET piece_id = v_piece.id
    WHERE p.immo_id = i.id AND p.annee < v_annee AND NOT velmor_runtime.compta_immo_posee(p.piece_id);
    IF y.immo_id IS NOT NULL THEN
        UPDATE comptaimmo_plan p SET piece_id = v_piece.id, dotation = v_part,
                                     cumul_amort = p.cumul_amort - p.dotation + v_part,
                                     vnc = p.vnc + p.dotation - v_part
        WHERE p.immo_id = i.id AND p.annee = v_annee;
    END IF;
    UPDATE comptaimmobilisations SET statut = CASE WHEN v_rebut THEN 'rebut' ELSE 'cedee' END,
                                     date_sortie = p_date_cession, prix_cession = v_prix,
                                     piece_cession_id = v_piece.id, datemodif = now()
    WHERE id = i.id;
    RETURN jsonb_build_object('piece_id', v_piece.id::text, 'numero', v_piece.numero,
                              'dotation_complementaire', velmor_runtime.compta_montant_texte(v_compl),
                              'vnc', velmor_runtime.compta_montant_texte(v_vnc),
                              'plus_moins_value', velmor_runtime.compta_montant_texte(v_pmv));
END
$$;

-- ---------------------------------------------------------------------------------------------
-- Year-end inventory works.

-- A cut-off entry at p_date_cloture: CCA (486 debited, the charge credited), PCA (the income
-- debited, 487 credited), FNP (the charge debited, 408 credited) or FAE (418 debited, the income
-- credited), against p_compte (a charge account for CCA and FNP, an income account for PCA and
-- FAE); with a reversal date, its reversal (sides exchanged) as a draft of the exercise holding
-- that date (p_periode_suivante when given). Answers {piece_cloture_id, piece_cloture_numero,
-- compte_regularisation, compte_contrepartie, montant, piece_extourne_id, piece_extourne_numero}.
CREATE OR REPLACE FUNCTION public.compta_inventaire_generer_cutoff(p_periode uuid, p_type_cutoff text,
                                                                   p_date_cloture date, p_compte text,
                                                                   p_montant numeric, p_libelle text,
                                                                   p_journal uuid, p_periode_suivante uuid,
                                                                   p_date_extourne text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_type     text := upper(btrim(coalesce(p_type_cutoff, '')));
    v_compte   text := btrim(coalesce(p_compte, ''));
    v_montant  numeric := round(coalesce(p_montant, 0), 2);
    v_libelle  text;
    v_regul    text;
    v_classe   text;
    v_regul_d  boolean;  -- the regularisation account is debited on the closing piece
    v_ext      date := velmor_runtime.compta_immo_date(p_date_extourne, 'd''extourne');
    v_exo      periodeclotures;
    v_suivant  periodeclotures;
    v_journal  uuid;
    v_cloture  record;
    v_extourne record;
    v_ext_id   text := '';
    v_ext_num  text := '';
BEGIN
    CASE v_type
        WHEN 'CCA' THEN v_regul := '486'; v_classe := '6'; v_regul_d := true;
        WHEN 'PCA' THEN v_regul := '487'; v_classe := '7'; v_regul_d := false;
        WHEN 'FNP' THEN v_regul := '408'; v_classe := '6'; v_regul_d := false;
        WHEN 'FAE' THEN v_regul := '418'; v_classe := '7'; v_regul_d := true;
        ELSE RAISE EXCEPTION 'Type de régularisation inconnu : « % » (CCA, PCA, FNP ou FAE).', p_type_cutoff;
    END CASE;
    v_exo := velmor_runtime.compta_immo_controler(p_periode, p_date_cloture);
    IF left(v_compte, 1) <> v_classe OR v_compte !~ '^[0-9]+$' THEN
        RAISE EXCEPTION 'Une régularisation % se passe sur un compte de %s (classe %) : « % » ne convient pas.',
            v_type, CASE v_classe WHEN '6' THEN 'charge' ELSE 'produit' END, v_classe, v_compte;
    END IF;
    IF v_montant <= 0 THEN
        RAISE EXCEPTION 'Le montant doit être strictement positif.';
    END IF;
    v_libelle := coalesce(nullif(btrim(coalesce(p_libelle, '')), ''), 'Régularisation ' || v_type);
    IF v_ext IS NOT NULL THEN
        IF v_ext <= p_date_cloture THEN
            RAISE EXCEPTION 'La date d''extourne du % doit suivre la date d''inventaire du %.',
                to_char(v_ext, 'DD/MM/YYYY'), to_char(p_date_cloture, 'DD/MM/YYYY');
        END IF;
        IF p_periode_suivante IS NOT NULL THEN
            SELECT * INTO v_suivant FROM periodeclotures WHERE id = p_periode_suivante;
        ELSE
            SELECT * INTO v_suivant FROM periodeclotures
            WHERE datedeb::date <= v_ext AND (datefin IS NULL OR v_ext <= datefin::date)
            ORDER BY datedeb DESC, id LIMIT 1;
        END IF;
        IF v_suivant.id IS NULL THEN
            RAISE EXCEPTION 'Aucun exercice ne contient la date d''extourne du % : créez l''exercice suivant ou laissez la date vide.',
                to_char(v_ext, 'DD/MM/YYYY');
        END IF;
        PERFORM velmor_runtime.compta_controler_exercice(v_suivant.id, v_ext, true);
    END IF;
    v_journal := velmor_runtime.compta_immo_journal(p_journal, ARRAY[11, 10]);

    SELECT * INTO v_cloture FROM velmor_runtime.compta_immo_piece(v_exo.id, v_journal, p_date_cloture, v_libelle);
    INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) VALUES
        (v_cloture.id, 1, CASE WHEN v_regul_d THEN v_regul ELSE v_compte END, v_libelle, v_montant, 0),
        (v_cloture.id, 2, CASE WHEN v_regul_d THEN v_compte ELSE v_regul END, v_libelle, 0, v_montant);
    IF v_ext IS NOT NULL THEN
        SELECT * INTO v_extourne FROM velmor_runtime.compta_immo_piece(
            v_suivant.id, v_journal, v_ext, 'Extourne ' || v_libelle);
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) VALUES
            (v_extourne.id, 1, CASE WHEN v_regul_d THEN v_compte ELSE v_regul END, 'Extourne ' || v_libelle,
             v_montant, 0),
            (v_extourne.id, 2, CASE WHEN v_regul_d THEN v_regul ELSE v_compte END, 'Extourne ' || v_libelle,
             0, v_montant);
        v_ext_id := v_extourne.id::text;
        v_ext_num := v_extourne.numero;
    END IF;
    RETURN jsonb_build_object('piece_cloture_id', v_cloture.id::text, 'piece_cloture_numero', v_cloture.numero,
                              'compte_regularisation', v_regul, 'compte_contrepartie', v_compte,
                              'montant', velmor_runtime.compta_montant_texte(v_montant),
                              'piece_extourne_id', v_ext_id, 'piece_extourne_numero', v_ext_num);
END
$$;

-- The variation account of a stock account: 603 for goods and supplies (30, 31, 32, 36 to 38),
-- 723 for work in progress (33, 34), 724 for products (35).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_inventaire_compte_variation(p_stock text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN left(p_stock, 2) IN ('33', '34') THEN '723'
                WHEN left(p_stock, 2) = '35' THEN '724'
                ELSE '603' END
$$;

-- The stock variation at p_date: the balance of the stock account (and its sub-accounts) in the
-- exercise up to the date, drafts included, is cancelled against the variation account, and the
-- counted closing stock is recorded on the stock account against it, so that the stock account
-- ends at the count. Answers {piece_id, numero, compte_variation, stock_initial, stock_final,
-- variation_nette}.
CREATE OR REPLACE FUNCTION public.compta_inventaire_variation_stocks(p_periode uuid, p_date date,
                                                                     p_compte_stock text,
                                                                     p_compte_variation text,
                                                                     p_stock_final numeric, p_libelle text,
                                                                     p_journal uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_exo       periodeclotures := velmor_runtime.compta_immo_controler(p_periode, p_date);
    v_stock     text := btrim(coalesce(p_compte_stock, ''));
    v_variation text := nullif(btrim(coalesce(p_compte_variation, '')), '');
    v_final     numeric := round(coalesce(p_stock_final, 0), 2);
    v_initial   numeric;
    v_libelle   text;
    v_journal   uuid;
    v_piece     record;
BEGIN
    IF v_stock !~ '^3[0-9]+$' THEN
        RAISE EXCEPTION 'Le compte « % » n''est pas un compte de stock (classe 3).', v_stock;
    END IF;
    IF v_final < 0 THEN
        RAISE EXCEPTION 'Le stock final inventorié ne peut pas être négatif.';
    END IF;
    v_variation := coalesce(v_variation, velmor_runtime.compta_inventaire_compte_variation(v_stock));
    IF v_variation !~ '^(60|7)[0-9]*$' THEN
        RAISE EXCEPTION 'Le compte de variation « % » n''est pas un compte 603x ou 72x.', v_variation;
    END IF;
    v_libelle := coalesce(nullif(btrim(coalesce(p_libelle, '')), ''), 'Variation des stocks ' || v_stock);
    SELECT coalesce(sum(e.debit - e.credit), 0) INTO v_initial
    FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id
    WHERE p.periode_id = v_exo.id AND p.date_comptable <= p_date AND starts_with(e.compte, v_stock);
    IF v_initial = 0 AND v_final = 0 THEN
        RAISE EXCEPTION 'Stock initial et stock final nuls sur le compte % : aucune écriture à passer.', v_stock;
    END IF;
    v_journal := velmor_runtime.compta_immo_journal(p_journal, ARRAY[10]);

    SELECT * INTO v_piece FROM velmor_runtime.compta_immo_piece(v_exo.id, v_journal, p_date, v_libelle);
    -- The opening balance cancelled, account by account.
    INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
    WITH soldes AS (
        SELECT e.compte, sum(e.debit - e.credit) AS solde
        FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id
        WHERE p.periode_id = v_exo.id AND p.date_comptable <= p_date AND starts_with(e.compte, v_stock)
          AND p.id <> v_piece.id
        GROUP BY e.compte HAVING sum(e.debit - e.credit) <> 0
    ), rangs AS (
        SELECT s.*, row_number() OVER (ORDER BY s.compte)::integer AS r FROM soldes s
    )
    SELECT v_piece.id, 2 * r - 1, v_variation, 'Annulation du stock initial ' || compte,
           greatest(solde, 0), greatest(-solde, 0) FROM rangs
    UNION ALL
    SELECT v_piece.id, 2 * r, compte, 'Annulation du stock initial ' || compte,
           greatest(-solde, 0), greatest(solde, 0) FROM rangs;
    IF v_final > 0 THEN
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit)
        SELECT v_piece.id, n, compte, 'Stock final inventorié', d, c
        FROM (VALUES (100000, v_stock, v_final, 0::numeric), (100001, v_variation, 0::numeric, v_final))
             AS x (n, compte, d, c);
    END IF;
    RETURN jsonb_build_object('piece_id', v_piece.id::text, 'numero', v_piece.numero,
                              'compte_variation', v_variation,
                              'stock_initial', velmor_runtime.compta_montant_texte(v_initial),
                              'stock_final', velmor_runtime.compta_montant_texte(v_final),
                              'variation_nette', velmor_runtime.compta_montant_texte(v_final - v_initial));
END
$$;

-- The take-over of an opening balance: one draft piece with the lines given
-- ([{compte, auxiliaire, debit, credit, libelle}]), each on a balance-sheet account (classes 1
-- to 5) with one positive amount, the whole balanced; dated p_date or, when null, the exercise's
-- first day. Answers {piece_id, numero, nb_lignes, total_debit}.
CREATE OR REPLACE FUNCTION public.compta_inventaire_reprise_ouverture(p_periode uuid, p_date date,
                                                                      p_journal uuid, p_lignes jsonb)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_date    date := p_date;
    v_exo     periodeclotures;
    l         jsonb;
    n         bigint;
    v_compte  text;
    v_deb     numeric;
    v_cre     numeric;
    v_tdeb    numeric := 0;
    v_tcre    numeric := 0;
    v_journal uuid;
    v_piece   record;
BEGIN
    IF v_date IS NULL THEN
        SELECT datedeb::date INTO v_date FROM periodeclotures WHERE id = v_periode;
    END IF;
    v_exo := velmor_runtime.compta_immo_controler(v_periode, v_date);
    IF p_lignes IS NULL OR jsonb_typeof(p_lignes) <> 'array' OR jsonb_array_length(p_lignes) < 2 THEN
        RAISE EXCEPTION 'Indiquez au moins deux lignes de bilan équilibrées.';
    END IF;
    FOR l, n IN SELECT x.l, x.n FROM jsonb_array_elements(p_lignes) WITH ORDINALITY x(l, n) LOOP
        v_compte := btrim(coalesce(l->>'compte', ''));
        IF v_compte !~ '^[1-5][0-9]*$' THEN
            RAISE EXCEPTION 'Ligne % : le compte « % » n''est pas un compte de bilan (classes 1 à 5).', n, v_compte;
        END IF;
        BEGIN
            v_deb := round(coalesce(nullif(btrim(l->>'debit'), ''), '0')::numeric, 2);
            v_cre := round(coalesce(nullif(btrim(l->>'credit'), ''), '0')::numeric, 2);
        EXCEPTION WHEN invalid_text_representation THEN
            RAISE EXCEPTION 'Ligne % : montant invalide.', n;
        END;
        IF v_deb < 0 OR v_cre < 0 OR (v_deb > 0) = (v_cre > 0) THEN
            RAISE EXCEPTION 'Ligne % : saisissez un seul montant positif, au débit ou au crédit.', n;
        END IF;
        v_tdeb := v_tdeb + v_deb;
        v_tcre := v_tcre + v_cre;
    END LOOP;
    IF v_tdeb <> v_tcre THEN
        RAISE EXCEPTION 'La reprise n''est pas équilibrée : débit %, crédit % (écart %).',
            velmor_runtime.compta_montant_texte(v_tdeb), velmor_runtime.compta_montant_texte(v_tcre),
            velmor_runtime.compta_montant_texte(v_tdeb - v_tcre);
    END IF;
    v_journal := velmor_runtime.compta_immo_journal(p_journal, ARRAY[6]);
    SELECT * INTO v_piece FROM velmor_runtime.compta_immo_piece(v_exo.id, v_journal, v_date,
                                                                 'Reprise de la balance d''ouverture');
    PERFORM velmor_runtime.compta_ecrire_lignes(v_piece.id, 'Reprise de la balance d''ouverture', p_lignes);
    RETURN jsonb_build_object('piece_id', v_piece.id::text, 'numero', v_piece.numero,
                              'nb_lignes', jsonb_array_length(p_lignes),
                              'total_debit', velmor_runtime.compta_montant_texte(v_tdeb));
END
$$;
