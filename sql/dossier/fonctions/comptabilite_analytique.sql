-- Analytic accounting: the plan (axes, sections, keys, cascade rules) as the settings page reads
-- and writes it, the generation of sections from business records, and the cascade distribution
-- of auxiliary and structure sections. Every function needs the accounting consultation right.

CREATE OR REPLACE FUNCTION velmor_runtime.compta_analyt_verifier_droit() RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
END
$$;

-- The axes, in their order, every one or only the active ones.
CREATE OR REPLACE FUNCTION public.compta_analyt_lister_axes(p_actifs_seulement boolean) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    RETURN coalesce((
        SELECT jsonb_agg(jsonb_build_object(
                   'id', a.id::text, 'code', a.code, 'libelle', a.libelle, 'ordre', a.ordre,
                   'classes', to_jsonb(a.classes), 'obligatoire', a.obligatoire,
                   'mode_controle', a.mode_controle, 'source_metier', a.source_metier,
                   'actif', a.actif)
               ORDER BY a.ordre, a.code, a.id)
        FROM compta_analyt_axes a
        WHERE a.actif OR NOT coalesce(p_actifs_seulement, false)), '[]'::jsonb);
END
$$;

-- The sections of an axis, a parent before its children (by code at each level), with their
-- depth (niveau, 0 at the root).
CREATE OR REPLACE FUNCTION public.compta_analyt_lister_sections(p_axe uuid, p_actifs_seulement boolean)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    RETURN coalesce((
        WITH RECURSIVE arbre AS (
            SELECT s.id, 0 AS niveau, ARRAY[upper(s.code) || ' ' || s.id::text] AS chemin
            FROM compta_analyt_sections s
            WHERE s.axe_id = p_axe
              AND (s.parent_id IS NULL OR NOT EXISTS (
                       SELECT 1 FROM compta_analyt_sections p WHERE p.id = s.parent_id AND p.axe_id = p_axe))
            UNION ALL
            SELECT s.id, a.niveau + 1, a.chemin || (upper(s.code) || ' ' || s.id::text)
            FROM compta_analyt_sections s
            JOIN arbre a ON s.parent_id = a.id
            WHERE s.axe_id = p_axe AND a.niveau < 100)
        SELECT jsonb_agg(jsonb_build_object(
                   'id', s.id::text, 'axe_id', s.axe_id::text, 'parent_id', s.parent_id::text,
                   'code', s.code, 'libelle', s.libelle, 'nature', s.nature,
                   'unite_oeuvre', s.unite_oeuvre, 'imputable', s.imputable, 'actif', s.actif,
                   'niveau', a.niveau, 'source_metier', s.source_metier)
               ORDER BY a.chemin)
        FROM arbre a
        JOIN compta_analyt_sections s ON s.id = a.id
        WHERE s.actif OR NOT coalesce(p_actifs_seulement, false)), '[]'::jsonb);
END
$$;

-- The keys of an axis by code, each with its lines in their order.
CREATE OR REPLACE FUNCTION public.compta_analyt_lister_cles(p_axe uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    RETURN coalesce((
        SELECT jsonb_agg(jsonb_build_object(
                   'id', c.id::text, 'code', c.code, 'libelle', c.libelle, 'mode', c.mode,
                   'actif', c.actif,
                   'lignes', coalesce((
                       SELECT jsonb_agg(jsonb_build_object(
                                  'section_id', l.section_id::text, 'section_code', s.code,
                                  'section_libelle', s.libelle,
                                  'pourcentage', to_jsonb(trim_scale(l.pourcentage)))
                              ORDER BY l.ordre, l.id)
                       FROM compta_analyt_cle_lignes l
                       JOIN compta_analyt_sections s ON s.id = l.section_id
                       WHERE l.cle_id = c.id), '[]'::jsonb))
               ORDER BY c.code, c.id)
        FROM compta_analyt_cles c
        WHERE c.axe_id = p_axe), '[]'::jsonb);
END
$$;

-- Creates (p_id null) or rewrites an axis; answers its id.
CREATE OR REPLACE FUNCTION public.compta_analyt_enregistrer_axe(p_id uuid, p_code text, p_libelle text,
    p_ordre integer, p_classes text[], p_obligatoire boolean, p_mode_controle text,
    p_source_metier text, p_actif boolean) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_code text := btrim(coalesce(p_code, ''));
    v_mode text := lower(btrim(coalesce(p_mode_controle, 'avertir')));
    v_source text := lower(btrim(coalesce(p_source_metier, 'manuel')));
    v_id uuid;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    IF v_code = '' THEN
        RAISE EXCEPTION 'Le code de l''axe analytique est obligatoire.';
    END IF;
    IF v_mode NOT IN ('avertir', 'bloquer') THEN
        RAISE EXCEPTION 'Mode de contrôle inconnu : %.', p_mode_controle;
    END IF;
    IF v_source NOT IN ('manuel', 'production', 'catproduction', 'magasin', 'catarticle') THEN
        RAISE EXCEPTION 'Source métier inconnue : %.', p_source_metier;
    END IF;
    IF EXISTS (SELECT 1 FROM compta_analyt_axes
               WHERE upper(code) = upper(v_code) AND id IS DISTINCT FROM p_id) THEN
        RAISE EXCEPTION 'Le code d''axe « % » existe déjà.', v_code;
    END IF;
    IF p_id IS NULL THEN
        INSERT INTO compta_analyt_axes (code, libelle, ordre, classes, obligatoire, mode_controle,
                                        source_metier, actif)
        VALUES (v_code, btrim(coalesce(p_libelle, '')), coalesce(p_ordre, 0),
                coalesce(p_classes, '{6,7}'), coalesce(p_obligatoire, false), v_mode, v_source,
                coalesce(p_actif, true))
        RETURNING id INTO v_id;
    ELSE
        UPDATE compta_analyt_axes
        SET code = v_code, libelle = btrim(coalesce(p_libelle, '')), ordre = coalesce(p_ordre, ordre),
            classes = coalesce(p_classes, classes), obligatoire = coalesce(p_obligatoire, false),
            mode_controle = v_mode, source_metier = v_source, actif = coalesce(p_actif, true),
            datemodif = now()
        WHERE id = p_id
        RETURNING id INTO v_id;
        IF v_id IS NULL THEN
            RAISE EXCEPTION 'Axe analytique introuvable.';
        END IF;
    END IF;
    RETURN v_id;
END
$$;

-- Creates (p_id null) or rewrites a section of an axis; answers its id. The parent must be a
-- section of the same axis that is neither the section nor one of its descendants. A null
-- business source keeps the one stored.
CREATE OR REPLACE FUNCTION public.compta_analyt_enregistrer_section(p_id uuid, p_axe uuid, p_parent uuid,
    p_code text, p_libelle text, p_nature text, p_imputable boolean, p_unite_oeuvre text,
    p_source_metier text, p_source_id uuid, p_actif boolean) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_code text := btrim(coalesce(p_code, ''));
    v_nature text := lower(btrim(coalesce(p_nature, 'principale')));
    v_id uuid;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_axes WHERE id = p_axe) THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    IF v_code = '' THEN
        RAISE EXCEPTION 'Le code de la section est obligatoire.';
    END IF;
    IF v_nature NOT IN ('principale', 'auxiliaire', 'structure') THEN
        RAISE EXCEPTION 'Nature de section inconnue : %.', p_nature;
    END IF;
    IF p_id IS NOT NULL AND NOT EXISTS (
           SELECT 1 FROM compta_analyt_sections WHERE id = p_id AND axe_id = p_axe) THEN
        RAISE EXCEPTION 'Section analytique introuvable sur cet axe.';
    END IF;
    IF EXISTS (SELECT 1 FROM compta_analyt_sections
               WHERE axe_id = p_axe AND upper(code) = upper(v_code) AND id IS DISTINCT FROM p_id) THEN
        RAISE EXCEPTION 'Le code de section « % » existe déjà sur cet axe.', v_code;
    END IF;
    IF p_parent IS NOT NULL THEN
        IF NOT EXISTS (SELECT 1 FROM compta_analyt_sections WHERE id = p_parent AND axe_id = p_axe) THEN
            RAISE EXCEPTION 'La section parente n''appartient pas à cet axe.';
        END IF;
        IF p_id IS NOT NULL AND EXISTS (
               WITH RECURSIVE ascendants AS (
                   SELECT id, parent_id, 1 AS profondeur FROM compta_analyt_sections WHERE id = p_parent
                   UNION ALL
                   SELECT s.id, s.parent_id, a.profondeur + 1
                   FROM compta_analyt_sections s
                   JOIN ascendants a ON s.id = a.parent_id
                   WHERE a.profondeur < 1000)
               SELECT 1 FROM ascendants WHERE id = p_id) THEN
            RAISE EXCEPTION 'Une section ne peut pas être rattachée à elle-même ni à l''une de ses sous-sections.';
        END IF;
    END IF;
    IF p_id IS NULL THEN
        INSERT INTO compta_analyt_sections (axe_id, parent_id, code, libelle, nature, imputable,
                                            unite_oeuvre, source_metier, source_id, actif)
        VALUES (p_axe, p_parent, v_code, btrim(coalesce(p_libelle, '')), v_nature,
                coalesce(p_imputable, true), btrim(coalesce(p_unite_oeuvre, '')), p_source_metier,
                p_source_id, coalesce(p_actif, true))
        RETURNING id INTO v_id;
    ELSE
        UPDATE compta_analyt_sections
        SET parent_id = p_parent, code = v_code, libelle = btrim(coalesce(p_libelle, '')),
            nature = v_nature, imputable = coalesce(p_imputable, true),
            unite_oeuvre = btrim(coalesce(p_unite_oeuvre, '')),
            source_metier = coalesce(p_source_metier, source_metier),
            source_id = coalesce(p_source_id, source_id), actif = coalesce(p_actif, true),
            datemodif = now()
        WHERE id = p_id
        RETURNING id INTO v_id;
    END IF;
    RETURN v_id;
END
$$;

-- Creates (p_id null) or rewrites a key of an axis with its lines
-- ([{"section_id", "pourcentage"}], in their order); answers its id. Every line names a
-- different imputable section of the axis with a share above 0 and at most 100, and the shares
-- total 100.
CREATE OR REPLACE FUNCTION public.compta_analyt_enregistrer_cle(p_id uuid, p_axe uuid, p_code text,
    p_libelle text, p_mode text, p_actif boolean, p_lignes jsonb) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_code text := btrim(coalesce(p_code, ''));
    v_mode text := lower(btrim(coalesce(p_mode, 'pourcentage')));
    v_id uuid;
    v_ligne jsonb;
    v_rang integer := 0;
    v_section uuid;
    v_pct numeric;
    v_total numeric := 0;
    v_sections uuid[] := '{}';
    v_pcts numeric[] := '{}';
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_axes WHERE id = p_axe) THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    IF v_code = '' THEN
        RAISE EXCEPTION 'Le code de la clé de répartition est obligatoire.';
    END IF;
    IF v_mode <> 'pourcentage' THEN
        RAISE EXCEPTION 'Mode de clé inconnu : %.', p_mode;
    END IF;
    IF p_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM compta_analyt_cles WHERE id = p_id AND axe_id = p_axe) THEN
        RAISE EXCEPTION 'Clé de répartition introuvable sur cet axe.';
    END IF;
    IF EXISTS (SELECT 1 FROM compta_analyt_cles
               WHERE axe_id = p_axe AND upper(code) = upper(v_code) AND id IS DISTINCT FROM p_id) THEN
        RAISE EXCEPTION 'Le code de clé « % » existe déjà sur cet axe.', v_code;
    END IF;
    IF p_lignes IS NULL OR jsonb_typeof(p_lignes) <> 'array' OR jsonb_array_length(p_lignes) = 0 THEN
        RAISE EXCEPTION 'La clé de répartition doit avoir au moins une ligne.';
    END IF;
    FOR v_ligne IN SELECT value FROM jsonb_array_elements(p_lignes) LOOP
        v_rang := v_rang + 1;
        BEGIN
            v_section := (v_ligne ->> 'section_id')::uuid;
            v_pct := (v_ligne ->> 'pourcentage')::numeric;
        EXCEPTION WHEN invalid_text_representation OR numeric_value_out_of_range THEN
            RAISE EXCEPTION 'Ligne % de la clé : section ou pourcentage invalide.', v_rang;
        END;
        IF v_section IS NULL OR NOT EXISTS (
               SELECT 1 FROM compta_analyt_sections WHERE id = v_section AND axe_id = p_axe AND imputable) THEN
            RAISE EXCEPTION 'Ligne % de la clé : la section doit être une section imputable de cet axe.', v_rang;
        END IF;
        IF v_section = ANY (v_sections) THEN
            RAISE EXCEPTION 'Ligne % de la clé : la section figure déjà dans la clé.', v_rang;
        END IF;
        IF v_pct IS NULL OR v_pct <= 0 OR v_pct > 100 THEN
            RAISE EXCEPTION 'Ligne % de la clé : le pourcentage doit être compris entre 0 et 100.', v_rang;
        END IF;
        v_sections := v_sections || v_section;
        v_pcts := v_pcts || round(v_pct, 4);
        v_total := v_total + round(v_pct, 4);
    END LOOP;
    IF round(v_total, 2) <> 100 THEN
        RAISE EXCEPTION 'Les lignes de la clé totalisent % %% au lieu de 100 %%.',
            trim_scale(round(v_total, 2))::text;
    END IF;
    IF p_id IS NULL THEN
        INSERT INTO compta_analyt_cles (axe_id, code, libelle, mode, actif)
        VALUES (p_axe, v_code, btrim(coalesce(p_libelle, '')), v_mode, coalesce(p_actif, true))
        RETURNING id INTO v_id;
    ELSE
        UPDATE compta_analyt_cles
        SET code = v_code, libelle = btrim(coalesce(p_libelle, '')), mode = v_mode,
            actif = coalesce(p_actif, true), datemodif = now()
        WHERE id = p_id
        RETURNING id INTO v_id;
        DELETE FROM compta_analyt_cle_lignes WHERE cle_id = v_id;
    END IF;
    INSERT INTO compta_analyt_cle_lignes (cle_id, ordre, section_id, pourcentage)
    SELECT v_id, n, v_sections[n], v_pcts[n] FROM generate_subscripts(v_sections, 1) n;
    RETURN v_id;
END
$$;

-- Stores the cascade rule of a source section for an exercise (p_periode null: the current
-- one): a source has one rule per exercise, which a second save replaces. Answers its id.
CREATE OR REPLACE FUNCTION public.compta_analyt_enregistrer_repartition(p_id uuid, p_periode uuid,
    p_axe uuid, p_section_source uuid, p_cle uuid, p_ordre integer, p_base_calcul text,
    p_actif boolean) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_base text := lower(btrim(coalesce(p_base_calcul, 'solde_debit')));
    v_id uuid;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    IF v_periode IS NULL OR NOT EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_periode) THEN
        RAISE EXCEPTION 'Exercice comptable introuvable.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_sections
                   WHERE id = p_section_source AND axe_id = p_axe AND nature IN ('auxiliaire', 'structure')) THEN
        RAISE EXCEPTION 'La section source doit être une section auxiliaire ou de structure de cet axe.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM compta_analyt_cles WHERE id = p_cle AND axe_id = p_axe) THEN
        RAISE EXCEPTION 'Clé de répartition introuvable sur cet axe.';
    END IF;
    IF EXISTS (SELECT 1 FROM compta_analyt_cle_lignes WHERE cle_id = p_cle AND section_id = p_section_source) THEN
        RAISE EXCEPTION 'La clé de répartition ne peut pas reverser la section source sur elle-même.';
    END IF;
    IF v_base <> 'solde_debit' THEN
        RAISE EXCEPTION 'Base de calcul inconnue : %.', p_base_calcul;
    END IF;
    IF p_id IS NOT NULL THEN
        UPDATE compta_analyt_repartitions
        SET periode_id = v_periode, axe_id = p_axe, section_source_id = p_section_source, cle_id = p_cle,
            ordre = coalesce(p_ordre, 10), base_calcul = v_base, actif = coalesce(p_actif, true),
            datemodif = now()
        WHERE id = p_id
        RETURNING id INTO v_id;
        IF v_id IS NULL THEN
            RAISE EXCEPTION 'Règle de déversement introuvable.';
        END IF;
        RETURN v_id;
    END IF;
    INSERT INTO compta_analyt_repartitions (periode_id, axe_id, section_source_id, cle_id, ordre,
                                            base_calcul, actif)
    VALUES (v_periode, p_axe, p_section_source, p_cle, coalesce(p_ordre, 10), v_base, coalesce(p_actif, true))
    ON CONFLICT (periode_id, axe_id, section_source_id) DO UPDATE
    SET cle_id = EXCLUDED.cle_id, ordre = EXCLUDED.ordre, base_calcul = EXCLUDED.base_calcul,
        actif = EXCLUDED.actif, datemodif = now()
    RETURNING id INTO v_id;
    RETURN v_id;
END
$$;

-- One section of the axis per record of its business source (the production records of the
-- exercise p_periode, null: all; the production categories; the stores; the article
-- categories): a record without its section gets one (principal, imputable, at the root, coded
-- by the record's number or name, made unique on the axis when another section has that code),
-- a section whose record changed name is relabelled. Answers {"crees", "maj"}.
CREATE OR REPLACE FUNCTION public.compta_analyt_synchroniser_metier(p_axe uuid, p_periode uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_source text;
    v_rec record;
    v_section compta_analyt_sections%ROWTYPE;
    v_code text;
    v_crees integer := 0;
    v_maj integer := 0;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    SELECT source_metier INTO v_source FROM compta_analyt_axes WHERE id = p_axe;
    IF v_source IS NULL THEN
        RAISE EXCEPTION 'Axe analytique introuvable.';
    END IF;
    IF v_source = 'manuel' THEN
        RAISE EXCEPTION 'L''axe n''a pas de source métier à synchroniser.';
    END IF;
    FOR v_rec IN
        SELECT p.id, coalesce(nullif(btrim(p.numprod), ''), left(p.id::text, 8)) AS code,
               coalesce(nullif(btrim(p.designation), ''), nullif(btrim(p.numprod), ''), '') AS libelle
        FROM production p
        WHERE v_source = 'production' AND p.datesuppression IS NULL
          AND (p_periode IS NULL OR p.codeperiode_id = p_periode)
        UNION ALL
        SELECT c.id, coalesce(nullif(btrim(c.categorie), ''), left(c.id::text, 8)), btrim(c.categorie)
        FROM catproduction c WHERE v_source = 'catproduction'
        UNION ALL
        SELECT m.id, coalesce(nullif(btrim(m.nom), ''), left(m.id::text, 8)), btrim(m.nom)
        FROM magazin m WHERE v_source = 'magasin'
        UNION ALL
        SELECT c.id, coalesce(nullif(btrim(c.categorie), ''), left(c.id::text, 8)), btrim(c.categorie)
        FROM catarticle c WHERE v_source = 'catarticle'
        ORDER BY 2, 1
    LOOP
        SELECT * INTO v_section FROM compta_analyt_sections
        WHERE axe_id = p_axe AND source_metier = v_source AND source_id = v_rec.id;
        IF FOUND THEN
            IF v_section.libelle IS DISTINCT FROM v_rec.libelle THEN
                UPDATE compta_analyt_sections SET libelle = v_rec.libelle, datemodif = now()
                WHERE id = v_section.id;
                v_maj := v_maj + 1;
            END IF;
            CONTINUE;
        END IF;
        v_code := left(v_rec.code, 40);
        IF EXISTS (SELECT 1 FROM compta_analyt_sections WHERE axe_id = p_axe AND upper(code) = upper(v_code)) THEN
            v_code := left(v_rec.code, 31) || '-' || left(replace(v_rec.id::text, '-', ''), 8);
        END IF;
        INSERT INTO compta_analyt_sections (axe_id, code, libelle, nature, imputable, source_metier, source_id)
        VALUES (p_axe, v_code, v_rec.libelle, 'principale', true, v_source, v_rec.id);
        v_crees := v_crees + 1;
    END LOOP;
    RETURN jsonb_build_object('crees', v_crees, 'maj', v_maj);
END
$$;

-- The cascade distribution of an axis over an exercise (p_periode null: the current one),
-- between two dates (null: from the start, to the end): each section starts with the balance of
-- the allocations of the validated entries dated in the range; then the active rules run in
-- their order, each spreading the debit balance its source holds at that point (what it
-- received from earlier rules included) over the lines of its key, the last line taking the
-- rounding remainder. Nothing is written; answers {"mouvements": [...], "total"}.
CREATE OR REPLACE FUNCTION public.compta_analyt_deverser(p_periode uuid, p_axe uuid, p_debut date,
    p_fin date) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_soldes jsonb;
    v_regle record;
    v_ligne record;
    v_base numeric;
    v_reste numeric;
    v_montant numeric;
    v_nb integer;
    v_rang integer;
    v_mouvements jsonb := '[]'::jsonb;
    v_total numeric := 0;
BEGIN
    PERFORM velmor_runtime.compta_analyt_verifier_droit();
    IF v_periode IS NULL OR NOT EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_periode) THEN
        RAISE EXCEPTION 'Exercice comptable introuvable.';
    END IF;
    SELECT coalesce(jsonb_object_agg(t.section_id::text, t.solde), '{}'::jsonb) INTO v_soldes
    FROM (SELECT v.section_id, sum(v.debit - v.credit) AS solde
          FROM compta_analyt_ventilations v
          JOIN comptaecritures e ON e.id = v.ecriture_id
          JOIN comptapieces p ON p.id = e.piece_id
          WHERE v.axe_id = p_axe AND p.periode_id = v_periode AND p.statut = 'validee'
            AND (p_debut IS NULL OR p.date_comptable >= p_debut)
            AND (p_fin IS NULL OR p.date_comptable <= p_fin)
          GROUP BY v.section_id) t;
    FOR v_regle IN
        SELECT r.id, r.ordre, r.section_source_id, r.cle_id, s.code AS source_code
        FROM compta_analyt_repartitions r
        JOIN compta_analyt_sections s ON s.id = r.section_source_id
        JOIN compta_analyt_cles c ON c.id = r.cle_id
        WHERE r.periode_id = v_periode AND r.axe_id = p_axe AND r.actif AND c.actif
        ORDER BY r.ordre, s.code, r.id
    LOOP
        v_base := round(coalesce((v_soldes ->> v_regle.section_source_id::text)::numeric, 0), 2);
        CONTINUE WHEN v_base <= 0;
        SELECT count(*) INTO v_nb FROM compta_analyt_cle_lignes WHERE cle_id = v_regle.cle_id;
        CONTINUE WHEN v_nb = 0;
        v_reste := v_base;
        v_rang := 0;
        FOR v_ligne IN
            SELECT l.section_id, l.pourcentage, s.code
            FROM compta_analyt_cle_lignes l
            JOIN compta_analyt_sections s ON s.id = l.section_id
            WHERE l.cle_id = v_regle.cle_id
            ORDER BY l.ordre, l.id
        LOOP
            v_rang := v_rang + 1;
            v_montant := CASE WHEN v_rang = v_nb THEN v_reste ELSE round(v_base * v_ligne.pourcentage / 100, 2) END;
            v_reste := v_reste - v_montant;
            v_soldes := jsonb_set(v_soldes, ARRAY[v_ligne.section_id::text],
                                  to_jsonb(coalesce((v_soldes ->> v_ligne.section_id::text)::numeric, 0) + v_montant));
            v_mouvements := v_mouvements || jsonb_build_object(
                'ordre', v_regle.ordre, 'regle_id', v_regle.id::text,
                'section_source_id', v_regle.section_source_id::text, 'section_source_code', v_regle.source_code,
                'section_destination_id', v_ligne.section_id::text, 'section_destination_code', v_ligne.code,
                'cle_id', v_regle.cle_id::text, 'pourcentage', to_jsonb(trim_scale(v_ligne.pourcentage)),
                'montant', velmor_runtime.compta_montant_texte(v_montant));
            v_total := v_total + v_montant;
        END LOOP;
        v_soldes := jsonb_set(v_soldes, ARRAY[v_regle.section_source_id::text],
                              to_jsonb(coalesce((v_soldes ->> v_regle.section_source_id::text)::numeric, 0) - v_base));
    END LOOP;
    RETURN jsonb_build_object('periode_id', v_periode::text, 'axe_id', p_axe::text,
                              'mouvements', v_mouvements,
                              'total', velmor_runtime.compta_montant_texte(v_total));
END
$$;
