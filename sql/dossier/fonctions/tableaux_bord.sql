-- Dashboards: the source catalogue, the dates of a period, the dashboards shared by user group
-- and the custom sources. Every writing function checks the group's rights itself.

-- ---- rights and visibility

-- Whether the connected user's group may run every action of p_actions: an action the group's
-- rights document (usergroups.access -> 'actions') lists with another value than true is
-- forbidden. An administrator may run everything; so may the dossier's administration
-- (maintenance, the superuser); a role that is no active user of the dossier may not.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_droit(p_actions text[]) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT velmor_runtime.droit_actions(p_actions)
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.tdb_exiger_droit(p_actions text[], p_phrase text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT velmor_runtime.tdb_droit(p_actions) THEN
        RAISE EXCEPTION 'Votre groupe d''utilisateurs n''a pas le droit de %.', p_phrase;
    END IF;
END
$$;

-- The connected user's group; NULL for a session that is no user of the dossier.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_groupe_courant() RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT u.usergroup_id FROM utilisateurs u WHERE u.id = public.get_current_user_id()
$$;

-- Whether the connected user sees every dashboard: the group ADMIN, an administrator, or a
-- session that is no user of the dossier.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_voit_tout() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT u.administrateur IS TRUE OR upper(btrim(coalesce(g.nom, ''))) = 'ADMIN'
        FROM utilisateurs u
        LEFT JOIN usergroups g ON g.id = u.usergroup_id
        WHERE u.id = public.get_current_user_id()), true)
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.tdb_tableau_visible(p_id uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT velmor_runtime.tdb_voit_tout()
        OR EXISTS (SELECT 1 FROM tdb_tableau_groupe tg
                   WHERE tg.tableau_id = p_id AND tg.usergroup_id = velmor_runtime.tdb_groupe_courant())
$$;

-- ---- the source catalogue

-- What a custom source forces on every request of its base source: its turnover kind, its number
-- of days and its filters.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_variante_fixes(p_parametres jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT jsonb_strip_nulls(jsonb_build_object(
               'ca', CASE WHEN p_parametres ->> 'ca' IN ('comptable', 'livre') THEN p_parametres -> 'ca' END,
               'jours', CASE WHEN jsonb_typeof(p_parametres -> 'jours') = 'number'
                                  AND (p_parametres ->> 'jours')::numeric > 0
                             THEN p_parametres -> 'jours' END))
        || coalesce((SELECT jsonb_object_agg(f.key, f.value)
                     FROM jsonb_each(CASE WHEN jsonb_typeof(p_parametres -> 'filtres') = 'object'
                                          THEN p_parametres -> 'filtres' ELSE '{}'::jsonb END) f
                     WHERE jsonb_typeof(f.value) = 'array' AND jsonb_array_length(f.value) > 0), '{}'::jsonb)
$$;

-- The delivered sources, then one row per custom source (code "perso." + its code) on the
-- function and columns of its base source.
CREATE OR REPLACE FUNCTION public.tdb_sources()
RETURNS TABLE (code text, fonction text, domaine text, titre text, description text, module text,
               colonnes jsonb, parametres jsonb)
LANGUAGE sql STABLE AS $$
    SELECT c.code, c.fonction, c.domaine, c.titre, c.description, c.module, c.colonnes, c.parametres
    FROM (
        SELECT s.code, s.fonction, s.domaine, s.titre, s.description, s.module, s.colonnes, s.parametres,
               0 AS groupe, s.ordre AS rang
        FROM tdb_source s
        UNION ALL
        SELECT 'perso.' || v.code, b.fonction, coalesce(nullif(v.domaine, ''), b.domaine),
               coalesce(nullif(v.titre, ''), b.titre), coalesce(nullif(v.description, ''), b.description),
               b.module, b.colonnes,
               CASE WHEN jsonb_typeof(b.parametres) = 'object' THEN b.parametres ELSE '{}'::jsonb END
                   || jsonb_build_object('perso', true, 'base', b.code,
                                         'fixes', velmor_runtime.tdb_variante_fixes(v.parametres)),
               1, 0
        FROM tdb_variante v
        JOIN tdb_source b ON upper(b.code) = upper(v.source)
    ) c
    ORDER BY c.groupe, c.rang, c.code
$$;

-- ---- periods

-- The dates of a request's period and of its comparison period. Periods in progress (day, week
-- from Monday, month, quarter, year, exercise) run from their start to the reference day (today
-- unless "reference" says otherwise), so that "n-1" compares the same days one year before;
-- "precedente" is the period of the same length just before. "exercice" is the session's
-- exercise, else the one holding the reference day, else its calendar year.
CREATE OR REPLACE FUNCTION public.tdb_periode(p jsonb)
RETURNS TABLE (debut date, fin date, debut_comparaison date, fin_comparaison date)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ref     date;
    v_periode text := lower(coalesce(nullif(btrim(p ->> 'periode'), ''), 'mois-en-cours'));
    v_comp    text := lower(coalesce(nullif(btrim(p ->> 'comparaison'), ''), 'n-1'));
    v_d       date;
    v_f       date;
    v_fin_unite date;
BEGIN
    BEGIN
        v_ref := coalesce(nullif(btrim(p ->> 'reference'), '')::date, current_date);
        IF v_periode = 'personnalisee' THEN
            v_d := nullif(btrim(p ->> 'debut'), '')::date;
            v_f := nullif(btrim(p ->> 'fin'), '')::date;
        END IF;
    EXCEPTION WHEN invalid_datetime_format OR datetime_field_overflow THEN
        RAISE EXCEPTION 'Date illisible dans la période demandée.';
    END;
    CASE v_periode
        WHEN 'jour' THEN
            v_d := v_ref;
            v_fin_unite := v_ref;
        WHEN 'semaine' THEN
            v_d := date_trunc('week', v_ref)::date;
            v_fin_unite := v_d + 6;
        WHEN 'mois-precedent' THEN
            v_d := (date_trunc('month', v_ref) - interval '1 month')::date;
            v_f := date_trunc('month', v_ref)::date - 1;
        WHEN 'trimestre' THEN
            v_d := date_trunc('quarter', v_ref)::date;
            v_fin_unite := (v_d + interval '3 months')::date - 1;
        WHEN 'annee' THEN
            v_d := date_trunc('year', v_ref)::date;
            v_fin_unite := (v_d + interval '1 year')::date - 1;
        WHEN 'exercice' THEN
            SELECT pc.datedeb::date, pc.datefin::date INTO v_d, v_fin_unite
            FROM periodeclotures pc WHERE pc.id = public.get_current_period_id();
            IF v_d IS NULL OR v_fin_unite IS NULL THEN
                SELECT pc.datedeb::date, pc.datefin::date INTO v_d, v_fin_unite
                FROM periodeclotures pc
                WHERE v_ref BETWEEN pc.datedeb::date AND pc.datefin::date
                ORDER BY pc.actif DESC, pc.datedeb DESC
                LIMIT 1;
            END IF;
            IF v_d IS NULL OR v_fin_unite IS NULL THEN
                v_d := date_trunc('year', v_ref)::date;
                v_fin_unite := (v_d + interval '1 year')::date - 1;
            END IF;
        WHEN '12-mois-glissants' THEN
            v_d := (v_ref - interval '1 year')::date + 1;
            v_f := v_ref;
        WHEN 'personnalisee' THEN
            IF v_d IS NULL OR v_f IS NULL THEN
                RAISE EXCEPTION 'Une période personnalisée demande une date de début et une date de fin.';
            END IF;
            IF v_f < v_d THEN
                RAISE EXCEPTION 'La période personnalisée finit le % avant de commencer le %.',
                    to_char(v_f, 'DD/MM/YYYY'), to_char(v_d, 'DD/MM/YYYY');
            END IF;
        ELSE -- 'mois-en-cours' and any name this version does not know
            v_d := date_trunc('month', v_ref)::date;
            v_fin_unite := (v_d + interval '1 month')::date - 1;
    END CASE;
    IF v_f IS NULL THEN
        -- a period in progress ends on the reference day, unless that day lies outside it
        v_f := CASE WHEN v_ref BETWEEN v_d AND v_fin_unite THEN v_ref ELSE v_fin_unite END;
    END IF;
    debut := v_d;
    fin := v_f;
    IF v_comp = 'aucune' THEN
        debut_comparaison := NULL;
        fin_comparaison := NULL;
    ELSIF v_comp = 'precedente' THEN
        fin_comparaison := v_d - 1;
        debut_comparaison := fin_comparaison - (v_f - v_d);
    ELSE
        debut_comparaison := (v_d - interval '1 year')::date;
        fin_comparaison := (v_f - interval '1 year')::date;
    END IF;
    RETURN NEXT;
END
$$;

-- ---- dashboards

-- The groups that see a dashboard, by name.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_groupes_texte(p_id uuid) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(g.nom, ', ' ORDER BY g.nom), '')
    FROM tdb_tableau_groupe tg JOIN usergroups g ON g.id = tg.usergroup_id
    WHERE tg.tableau_id = p_id
$$;

CREATE OR REPLACE FUNCTION public.tdb_liste()
RETURNS TABLE (id uuid, code text, titre text, description text, domaine text, modele boolean,
               groupes text, datemodif timestamptz)
LANGUAGE sql STABLE AS $$
    SELECT t.id, t.code, t.titre, t.description, t.domaine, t.modele,
           velmor_runtime.tdb_groupes_texte(t.id), t.datemodif
    FROM tdb_tableau t
    WHERE velmor_runtime.tdb_tableau_visible(t.id)
    ORDER BY t.domaine, t.titre, t.code
$$;

CREATE OR REPLACE FUNCTION public.tdb_lire(p_id uuid)
RETURNS TABLE (id uuid, code text, titre text, description text, domaine text, modele boolean,
               config jsonb, datemodif timestamptz)
LANGUAGE sql STABLE AS $$
    SELECT t.id, t.code, t.titre, t.description, t.domaine, t.modele, t.config, t.datemodif
    FROM tdb_tableau t
    WHERE t.id = p_id AND velmor_runtime.tdb_tableau_visible(t.id)
$$;

-- Saves a dashboard: with "id", over the version read ("datemodif", when given, must still be
-- the dashboard's); without, a new dashboard ("origine": "duplication" for a copy), shared with
-- the creator's group. Models are never changed; codes are unique.
CREATE OR REPLACE FUNCTION public.tdb_enregistrer(p jsonb) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_id     uuid;
    v_t      tdb_tableau%ROWTYPE;
    v_code   text := btrim(coalesce(p ->> 'code', ''));
    v_config jsonb := CASE WHEN jsonb_typeof(p -> 'config') = 'object' THEN p -> 'config' ELSE '{}'::jsonb END;
    v_stamp  timestamptz;
    v_groupe uuid;
BEGIN
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'Enregistrement du tableau de bord illisible.';
    END IF;
    BEGIN
        v_id := nullif(btrim(coalesce(p ->> 'id', '')), '')::uuid;
        v_stamp := nullif(btrim(coalesce(p ->> 'datemodif', '')), '')::timestamptz;
    EXCEPTION WHEN invalid_text_representation OR invalid_datetime_format OR datetime_field_overflow THEN
        RAISE EXCEPTION 'Enregistrement du tableau de bord illisible.';
    END;
    IF v_id IS NOT NULL THEN
        PERFORM velmor_runtime.tdb_exiger_droit(
            ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-modifier'],
            'modifier les tableaux de bord');
        SELECT * INTO v_t FROM tdb_tableau t WHERE t.id = v_id FOR UPDATE;
        IF NOT FOUND OR NOT velmor_runtime.tdb_tableau_visible(v_id) THEN
            RAISE EXCEPTION 'Tableau de bord introuvable';
        END IF;
        IF v_t.modele THEN
            RAISE EXCEPTION '« % » est un modèle livré avec VELMOR7 : il ne se modifie pas. Dupliquez-le pour l''adapter.',
                v_t.titre;
        END IF;
        IF v_stamp IS NOT NULL AND v_stamp IS DISTINCT FROM v_t.datemodif THEN
            RAISE EXCEPTION 'Le tableau de bord a été modifié sur un autre poste depuis son ouverture.';
        END IF;
    ELSIF p ->> 'origine' = 'duplication' THEN
        PERFORM velmor_runtime.tdb_exiger_droit(
            ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-dupliquer'],
            'dupliquer les tableaux de bord');
    ELSE
        PERFORM velmor_runtime.tdb_exiger_droit(
            ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-nouveau'],
            'créer des tableaux de bord');
    END IF;
    IF v_code = '' THEN
        RAISE EXCEPTION 'Le code du tableau de bord est obligatoire.';
    END IF;
    IF EXISTS (SELECT 1 FROM tdb_tableau t WHERE upper(t.code) = upper(v_code) AND t.id IS DISTINCT FROM v_id) THEN
        RAISE EXCEPTION 'Le code « % » est déjà celui d''un autre tableau de bord.', v_code;
    END IF;
    IF v_id IS NOT NULL THEN
        UPDATE tdb_tableau t
        SET code = v_code, titre = coalesce(p ->> 'titre', ''), description = coalesce(p ->> 'description', ''),
            domaine = coalesce(p ->> 'domaine', ''), config = v_config,
            datemodif = greatest(clock_timestamp(), t.datemodif + interval '1 microsecond')
        WHERE t.id = v_id;
        RETURN v_id;
    END IF;
    INSERT INTO tdb_tableau (code, titre, description, domaine, modele, config, createur_id)
    VALUES (v_code, coalesce(p ->> 'titre', ''), coalesce(p ->> 'description', ''),
            coalesce(p ->> 'domaine', ''), false, v_config, public.get_current_user_id())
    RETURNING tdb_tableau.id INTO v_id;
    v_groupe := velmor_runtime.tdb_groupe_courant();
    IF v_groupe IS NOT NULL THEN
        INSERT INTO tdb_tableau_groupe (tableau_id, usergroup_id) VALUES (v_id, v_groupe)
        ON CONFLICT DO NOTHING;
    END IF;
    RETURN v_id;
END
$$;

CREATE OR REPLACE FUNCTION public.tdb_supprimer(p_id uuid) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_t tdb_tableau%ROWTYPE;
BEGIN
    PERFORM velmor_runtime.tdb_exiger_droit(
        ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-supprimer'],
        'supprimer les tableaux de bord');
    SELECT * INTO v_t FROM tdb_tableau t WHERE t.id = p_id FOR UPDATE;
    IF NOT FOUND OR NOT velmor_runtime.tdb_tableau_visible(p_id) THEN
        RAISE EXCEPTION 'Tableau de bord introuvable';
    END IF;
    IF v_t.modele THEN
        RAISE EXCEPTION '« % » est un modèle livré avec VELMOR7 : il ne se supprime pas.', v_t.titre;
    END IF;
    DELETE FROM tdb_tableau t WHERE t.id = p_id;
END
$$;

-- Every user group, with whether it sees the dashboard.
CREATE OR REPLACE FUNCTION public.tdb_groupes(p_id uuid)
RETURNS TABLE (usergroup_id uuid, nom text, autorise boolean)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM tdb_tableau t WHERE t.id = p_id)
       OR NOT velmor_runtime.tdb_tableau_visible(p_id) THEN
        RAISE EXCEPTION 'Tableau de bord introuvable';
    END IF;
    RETURN QUERY
    SELECT g.id, g.nom,
           EXISTS (SELECT 1 FROM tdb_tableau_groupe tg WHERE tg.tableau_id = p_id AND tg.usergroup_id = g.id)
    FROM usergroups g
    ORDER BY g.nom, g.id;
END
$$;

-- The groups given are the ones that see the dashboard afterwards (models are shared too).
CREATE OR REPLACE FUNCTION public.tdb_partager(p_id uuid, p_groupes uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.tdb_exiger_droit(ARRAY['gestion.tableaux-de-bord-configurer'],
                                            'configurer les tableaux de bord');
    PERFORM 1 FROM tdb_tableau t WHERE t.id = p_id FOR UPDATE;
    IF NOT FOUND OR NOT velmor_runtime.tdb_tableau_visible(p_id) THEN
        RAISE EXCEPTION 'Tableau de bord introuvable';
    END IF;
    DELETE FROM tdb_tableau_groupe tg
    WHERE tg.tableau_id = p_id AND tg.usergroup_id <> ALL (coalesce(p_groupes, '{}'));
    INSERT INTO tdb_tableau_groupe (tableau_id, usergroup_id)
    SELECT p_id, g.id FROM usergroups g WHERE g.id = ANY (coalesce(p_groupes, '{}'))
    ON CONFLICT DO NOTHING;
END
$$;

-- ---- custom sources

-- The rows a custom-source filter may name, for the filter keys given (any case; the key comes
-- back as written here): document categories, third-party categories, commercials, article
-- families.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_choix(p_cles text[])
RETURNS TABLE (filtre text, id uuid, libelle text)
LANGUAGE sql STABLE AS $$
    SELECT c.filtre, c.id, c.libelle
    FROM (
        SELECT 'categories' AS filtre, 1 AS rang, f.id, f.categorie AS libelle FROM catfacture f
        UNION ALL
        SELECT 'categoriesTiers', 2, k.id, k.categorie FROM catclient k
        UNION ALL
        SELECT 'commerciaux', 3, t.id, t.raisonsociale FROM client t
        WHERE t.iscommercial AND t.datesuppression IS NULL
        UNION ALL
        SELECT 'familles', 4, a.id, a.categorie FROM catarticle a
    ) c
    WHERE lower(c.filtre) IN (SELECT lower(x) FROM unnest(p_cles) x)
    ORDER BY c.rang, c.libelle, c.id
$$;

-- The filter keys a delivered source accepts.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_source_filtres(p_source text) RETURNS text[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT array_agg(f ORDER BY n)
                     FROM tdb_source s,
                          jsonb_array_elements_text(CASE WHEN jsonb_typeof(s.parametres -> 'filtres') = 'array'
                                                         THEN s.parametres -> 'filtres' ELSE '[]'::jsonb END)
                              WITH ORDINALITY AS e (f, n)
                     WHERE upper(s.code) = upper(p_source)), '{}')
$$;

CREATE OR REPLACE FUNCTION public.tdb_variante_choix(p_source text)
RETURNS TABLE (filtre text, id uuid, libelle text)
LANGUAGE sql STABLE AS $$
    SELECT c.filtre, c.id, c.libelle FROM velmor_runtime.tdb_choix(velmor_runtime.tdb_source_filtres(p_source)) c
$$;

-- The summary of what a custom source fixes, for the list: turnover kind, days, filters with
-- the names of their rows.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_variante_resume(p_parametres jsonb) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(partie, ' ; ' ORDER BY rang), '')
    FROM (
        SELECT 1 AS rang, CASE p_parametres ->> 'ca' WHEN 'comptable' THEN 'CA comptable'
                                                     WHEN 'livre' THEN 'CA livré' END AS partie
        UNION ALL
        SELECT 2, CASE WHEN jsonb_typeof(p_parametres -> 'jours') = 'number'
                            AND (p_parametres ->> 'jours')::numeric > 0
                       THEN (p_parametres ->> 'jours') || ' jours' END
        UNION ALL
        SELECT 3 + l.rang, l.libelle || ' : ' || string_agg(c.libelle, ', ' ORDER BY c.libelle)
        FROM (VALUES (1, 'categories', 'Catégories de document'), (2, 'categoriesTiers', 'Catégories de tiers'),
                     (3, 'commerciaux', 'Commerciaux'), (4, 'familles', 'Familles d''articles'))
             AS l (rang, cle, libelle)
        JOIN LATERAL jsonb_array_elements_text(
                 CASE WHEN jsonb_typeof(p_parametres -> 'filtres' -> l.cle) = 'array'
                      THEN p_parametres -> 'filtres' -> l.cle ELSE '[]'::jsonb END) v (valeur) ON true
        JOIN velmor_runtime.tdb_choix(ARRAY[l.cle]) c ON c.id::text = lower(v.valeur)
        GROUP BY l.rang, l.libelle
    ) parties
    WHERE partie IS NOT NULL
$$;

CREATE OR REPLACE FUNCTION public.tdb_variantes()
RETURNS TABLE (id uuid, code text, source text, source_titre text, titre text, domaine text,
               domaine_effectif text, description text, parametres jsonb, resume text,
               datemodif timestamptz)
LANGUAGE sql STABLE AS $$
    SELECT v.id, v.code, v.source, coalesce(s.titre, ''), v.titre, v.domaine,
           coalesce(nullif(v.domaine, ''), s.domaine, ''), v.description, v.parametres,
           velmor_runtime.tdb_variante_resume(v.parametres), v.datemodif
    FROM tdb_variante v
    LEFT JOIN tdb_source s ON upper(s.code) = upper(v.source)
    ORDER BY v.titre, v.code
$$;

-- Saves a custom source. Its code and base source are chosen once: a later save keeps them.
-- The parameters kept are the turnover kind, a positive number of days and, per filter key the
-- base source accepts, the ids of existing rows.
CREATE OR REPLACE FUNCTION public.tdb_variante_enregistrer(p jsonb) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_id      uuid;
    v_v       tdb_variante%ROWTYPE;
    v_code    text := btrim(coalesce(p ->> 'code', ''));
    v_source  text := btrim(coalesce(p ->> 'source', ''));
    v_base    tdb_source%ROWTYPE;
    v_p       jsonb := CASE WHEN jsonb_typeof(p -> 'parametres') = 'object' THEN p -> 'parametres' ELSE '{}'::jsonb END;
    v_params  jsonb;
    v_filtres jsonb;
BEGIN
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'Enregistrement de la source personnalisée illisible.';
    END IF;
    BEGIN
        v_id := nullif(btrim(coalesce(p ->> 'id', '')), '')::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        RAISE EXCEPTION 'Enregistrement de la source personnalisée illisible.';
    END;
    IF v_id IS NOT NULL THEN
        PERFORM velmor_runtime.tdb_exiger_droit(
            ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-sources',
                  'gestion.tableaux-de-bord-sources-modifier'],
            'modifier les sources personnalisées');
        SELECT * INTO v_v FROM tdb_variante v WHERE v.id = v_id FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Source personnalisée introuvable';
        END IF;
        IF (v_code <> '' AND upper(v_code) <> upper(v_v.code))
           OR (v_source <> '' AND upper(v_source) <> upper(v_v.source)) THEN
            RAISE EXCEPTION 'Le code et la source de base d''une source personnalisée ne changent plus une fois enregistrée.';
        END IF;
        v_code := v_v.code;
        v_source := v_v.source;
    ELSE
        PERFORM velmor_runtime.tdb_exiger_droit(
            ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-sources',
                  'gestion.tableaux-de-bord-sources-nouvelle'],
            'créer des sources personnalisées');
        IF v_code = '' THEN
            RAISE EXCEPTION 'Le code de la source personnalisée est obligatoire.';
        END IF;
        IF EXISTS (SELECT 1 FROM tdb_variante v WHERE upper(v.code) = upper(v_code)) THEN
            RAISE EXCEPTION 'Le code « % » est déjà celui d''une autre source personnalisée.', v_code;
        END IF;
    END IF;
    SELECT * INTO v_base FROM tdb_source s WHERE upper(s.code) = upper(v_source);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'La source « % » n''est pas une source livrée du catalogue.', v_source;
    END IF;
    SELECT coalesce(jsonb_object_agg(k.cle, k.ids ORDER BY k.rang), '{}'::jsonb) INTO v_filtres
    FROM (
        SELECT c.filtre AS cle, min(f.n) AS rang, jsonb_agg(DISTINCT c.id::text) AS ids
        FROM jsonb_each(CASE WHEN jsonb_typeof(v_p -> 'filtres') = 'object' THEN v_p -> 'filtres' ELSE '{}'::jsonb END)
                 WITH ORDINALITY AS f (cle, valeurs, n)
        JOIN LATERAL jsonb_array_elements_text(CASE WHEN jsonb_typeof(f.valeurs) = 'array'
                                                    THEN f.valeurs ELSE '[]'::jsonb END) e (valeur) ON true
        JOIN velmor_runtime.tdb_choix(velmor_runtime.tdb_source_filtres(v_base.code)) c
             ON lower(c.filtre) = lower(f.cle) AND c.id::text = lower(btrim(e.valeur))
        GROUP BY c.filtre
    ) k;
    v_params := jsonb_strip_nulls(jsonb_build_object(
                    'ca', CASE WHEN lower(v_p ->> 'ca') IN ('comptable', 'livre') THEN lower(v_p ->> 'ca') END,
                    'jours', CASE WHEN jsonb_typeof(v_p -> 'jours') = 'number' AND (v_p ->> 'jours')::numeric >= 1
                                  THEN trunc((v_p ->> 'jours')::numeric)::integer END))
                || jsonb_build_object('filtres', v_filtres);
    IF v_id IS NOT NULL THEN
        UPDATE tdb_variante v
        SET titre = coalesce(p ->> 'titre', ''), domaine = coalesce(p ->> 'domaine', ''),
            description = coalesce(p ->> 'description', ''), parametres = v_params, datemodif = clock_timestamp()
        WHERE v.id = v_id;
        RETURN v_id;
    END IF;
    INSERT INTO tdb_variante (code, source, titre, domaine, description, parametres, createur_id)
    VALUES (v_code, v_base.code, coalesce(p ->> 'titre', ''), coalesce(p ->> 'domaine', ''),
            coalesce(p ->> 'description', ''), v_params, public.get_current_user_id())
    RETURNING tdb_variante.id INTO v_id;
    RETURN v_id;
END
$$;

CREATE OR REPLACE FUNCTION public.tdb_variante_supprimer(p_id uuid) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.tdb_exiger_droit(
        ARRAY['gestion.tableaux-de-bord-configurer', 'gestion.tableaux-de-bord-sources',
              'gestion.tableaux-de-bord-sources-supprimer'],
        'supprimer les sources personnalisées');
    DELETE FROM tdb_variante v WHERE v.id = p_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Source personnalisée introuvable';
    END IF;
END
$$;
