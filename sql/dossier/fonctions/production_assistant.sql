-- The production set-up of a dossier: its audit (the production document categories with their
-- stock links and posting models, the links between them, the production record categories, the
-- industrial accounts of the SCF beside the dossier's chart, the accounts of the article
-- categories, the journals, the cost centres of the CENTRE axis and their cascade, the groups'
-- production and analytic rights) with a maturity score.

-- Whether a group's rights document leaves an action: it holds unless the group's actions name it
-- with another value than true.
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_action(p_access jsonb, p_action text)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT NOT EXISTS (
        SELECT 1
        FROM jsonb_each(CASE WHEN jsonb_typeof(p_access -> 'actions') = 'object'
                             THEN p_access -> 'actions' ELSE '{}'::jsonb END) a
        WHERE lower(a.key) = lower(p_action)
          AND a.value IS DISTINCT FROM 'true'::jsonb)
$$;

-- The four links of the production chain: the receiving kind, the linked kind and the label.
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_liaisons()
RETURNS TABLE (ordre integer, cible integer, source integer, libelle text)
LANGUAGE sql IMMUTABLE AS $$
    VALUES (1, 33, 11, 'Composition → OF'), (2, 9, 11, 'Composition → Production'),
           (3, 9, 33, 'OF → Production'), (4, 9, 15, 'Charges → Production')
$$;

-- The audit. Keys:
--   score                 points out of total (ten checks of ten points), niveau, points_attention
--   dossier               the current exercise and the counts of what production already holds
--   catstocks             the stock categories
--   catdocs               the categories of the five production kinds (11, 33, 9, 28, 15), whether
--                         a stock category follows them and their current posting model
--   liaisons              the four links of the chain, present or not
--   catproductions        the production record categories
--   comptes_indus         the industrial accounts of the SCF beside the dossier's chart
--   catarticles           the article categories with their five detailed accounts
--   journaux              the dossier's journals
--   sections_centre       the sections of the CENTRE axis, parents before their children
--   repartitions_centre   the cascade of the CENTRE axis for the current exercise, line by line
--   groupes               the production and analytic rights of each user group
CREATE OR REPLACE FUNCTION public.prod_assistant_etat() RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode uuid := public.get_current_period_id();
    v_centre uuid;
    v_attention text[] := '{}';
    v_points integer := 0;
    v_n integer;
    v_liste text;
    v_dossier jsonb;
    v_catstocks jsonb;
    v_catdocs jsonb;
    v_liaisons jsonb;
    v_catprod jsonb;
    v_comptes jsonb;
    v_catart jsonb;
    v_journaux jsonb;
    v_sections jsonb;
    v_repart jsonb;
    v_groupes jsonb;
BEGIN
    SELECT a.id INTO v_centre FROM compta_analyt_axes a WHERE upper(a.code) = 'CENTRE' LIMIT 1;

    SELECT jsonb_build_object(
               'exercice_nom', coalesce((SELECT p.nom FROM periodeclotures p WHERE p.id = v_periode), ''),
               'nb_magasins', (SELECT count(*) FROM magazin),
               'nb_catstock', (SELECT count(*) FROM catstock),
               'nb_compositions', count(*) FILTER (WHERE f.typex = 11),
               'nb_of', count(*) FILTER (WHERE f.typex = 33),
               'nb_docs_prod', count(*) FILTER (WHERE f.typex IN (9, 28)),
               'nb_docs_charges', count(*) FILTER (WHERE f.typex = 15),
               'nb_productions', (SELECT count(*) FROM production p WHERE p.datesuppression IS NULL))
    INTO v_dossier
    FROM facture f
    WHERE f.typex IN (11, 33, 9, 28, 15) AND f.datesuppression IS NULL;

    SELECT coalesce(jsonb_agg(jsonb_build_object('id', s.id::text, 'categorie', s.categorie)
                              ORDER BY s.categorie, s.id), '[]'::jsonb)
    INTO v_catstocks
    FROM catstock s;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'typex', c.typex, 'id', c.id::text, 'categorie', c.categorie, 'fmtcode', coalesce(c.fmtcode, ''),
               'flgtva', c.flgtva,
               'dans_stock', EXISTS (SELECT 1 FROM docstock d WHERE d.catfact_id = c.id),
               'modele_libelle', coalesce(m.libelle, ''), 'modele_actif', coalesce(m.actif, false))
               ORDER BY c.typex, c.categorie, c.id), '[]'::jsonb)
    INTO v_catdocs
    FROM catfacture c
    LEFT JOIN LATERAL (SELECT x.libelle, x.actif FROM comptapiecesmodel x WHERE x.catfact_id = c.id
                       ORDER BY x.actif DESC, x.datecreation LIMIT 1) m ON true
    WHERE c.typex IN (11, 33, 9, 28, 15);

    SELECT jsonb_agg(jsonb_build_object(
               'libelle', l.libelle,
               'existe', EXISTS (SELECT 1
                                 FROM catlienfacture k
                                 JOIN catfacture r ON r.id = k.catfact_id AND r.typex = l.cible
                                 JOIN doclienfacture d ON d.codecat_id = k.id
                                 JOIN catfacture s ON s.id = d.catfact_id AND s.typex = l.source))
               ORDER BY l.ordre)
    INTO v_liaisons
    FROM velmor_runtime.prod_assistant_liaisons() l;

    SELECT coalesce(jsonb_agg(jsonb_build_object('id', p.id::text, 'categorie', p.categorie,
                                                 'fmtcode', coalesce(p.fmtcode, ''))
                              ORDER BY p.categorie, p.id), '[]'::jsonb)
    INTO v_catprod
    FROM catproduction p;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'cpnumero', r.cpnumero, 'libcompte', coalesce(nullif(c.libcompte, ''), r.libcompte),
               'existe', c.id IS NOT NULL, 'actif', coalesce(c.actif, false),
               'estanalytique', coalesce(c.estanalytique, false), 'rec_ana', r.rec_ana,
               'role_pedagogique', r.role_production,
               'nature', coalesce(nullif(c.nature, ''), r.nature),
               'parentcp', coalesce(nullif(c.parentcp, ''), r.parentcp, ''),
               'estauxiliaire', coalesce(c.estauxiliaire, false), 'estlettrable', coalesce(c.estlettrable, false))
               ORDER BY r.ordre_production, r.cpnumero), '[]'::jsonb)
    INTO v_comptes
    FROM compta_scf_comptes r
    LEFT JOIN comptacomptes c ON c.cpnumero = r.cpnumero
    WHERE r.role_production IS NOT NULL;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'id', c.id::text, 'categorie', c.categorie,
               'cp_stock', coalesce(k.cp_stock, ''), 'cp_achat', coalesce(k.cp_achat, ''),
               'cp_vente', coalesce(k.cp_vente, ''), 'cp_variation', coalesce(k.cp_variation, ''),
               'cp_consommation', coalesce(k.cp_consommation, ''),
               'nb_articles', coalesce(n.articles, 0), 'cpnumero', coalesce(c.cpnumero, ''))
               ORDER BY c.categorie, c.id), '[]'::jsonb)
    INTO v_catart
    FROM catarticle c
    LEFT JOIN catarticle_compta k ON k.catarticle_id = c.id
    LEFT JOIN (SELECT codecat_id, count(*) AS articles FROM article WHERE datesuppression IS NULL
               GROUP BY codecat_id) n ON n.codecat_id = c.id;

    SELECT coalesce(jsonb_agg(jsonb_build_object('typex', j.typex, 'codejournal', j.codejournal)
                              ORDER BY j.typex, j.codejournal), '[]'::jsonb)
    INTO v_journaux
    FROM comptajournaux j;

    -- The tree walked from its roots, each section under its parent, brothers by code.
    WITH RECURSIVE arbre AS (
        SELECT s.id, s.code, ''::text AS parent_code, ARRAY[upper(s.code)] AS chemin
        FROM compta_analyt_sections s
        WHERE s.axe_id = v_centre AND s.actif
          AND (s.parent_id IS NULL
               OR NOT EXISTS (SELECT 1 FROM compta_analyt_sections p WHERE p.id = s.parent_id AND p.actif))
        UNION ALL
        SELECT s.id, s.code, a.code, a.chemin || upper(s.code)
        FROM compta_analyt_sections s
        JOIN arbre a ON s.parent_id = a.id
        WHERE s.actif AND NOT upper(s.code) = ANY (a.chemin)
    )
    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'code', s.code, 'libelle', s.libelle, 'parent_code', a.parent_code, 'nature', s.nature,
               'unite_oeuvre', s.unite_oeuvre, 'imputable', s.imputable) ORDER BY a.chemin), '[]'::jsonb)
    INTO v_sections
    FROM arbre a
    JOIN compta_analyt_sections s ON s.id = a.id;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'ordre', r.ordre, 'source_code', src.code, 'cle_code', k.code, 'cle_libelle', k.libelle,
               'cible_code', cib.code, 'valeur', l.pourcentage)
               ORDER BY r.ordre, upper(src.code), l.ordre, upper(cib.code)), '[]'::jsonb)
    INTO v_repart
    FROM compta_analyt_repartitions r
    JOIN compta_analyt_sections src ON src.id = r.section_source_id
    JOIN compta_analyt_cles k ON k.id = r.cle_id
    JOIN compta_analyt_cle_lignes l ON l.cle_id = k.id
    JOIN compta_analyt_sections cib ON cib.id = l.section_id
    WHERE r.axe_id = v_centre AND r.periode_id = v_periode AND r.actif;

    -- Record and document rights are the catalogue's actions; the analytic ones follow the
    -- accounting rights the analytic functions check (consultation, generation), the budgets
    -- also their own action.
    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'nom', g.nom, 'est_admin', coalesce(u.admin, false), 'nb_utilisateurs', coalesce(u.n, 0),
               'prod_fiches', velmor_runtime.prod_assistant_action(g.access, 'production.productions'),
               'prod_docs', velmor_runtime.prod_assistant_action(g.access, 'production.documents'),
               'prod_of_rouvrir', velmor_runtime.prod_assistant_action(g.access, 'production.of.rouvrir'),
               'analyt_consulter', velmor_runtime.compta_assistant_droit_groupe(g.access, 'consulter'),
               'analyt_ventiler', velmor_runtime.compta_assistant_droit_groupe(g.access, 'generer'),
               'analyt_budget', velmor_runtime.compta_assistant_droit_groupe(g.access, 'consulter')
                                AND velmor_runtime.prod_assistant_action(g.access, 'comptabilite.analytique.budgets'))
               ORDER BY g.nom), '[]'::jsonb)
    INTO v_groupes
    FROM usergroups g
    LEFT JOIN (SELECT usergroup_id, count(*) AS n, bool_or(administrateur IS TRUE) AS admin
               FROM utilisateurs WHERE coalesce(actif, true) GROUP BY usergroup_id) u ON u.usergroup_id = g.id;

    -- The score: ten checks of ten points each.
    SELECT count(*), string_agg(k.typex::text, ', ' ORDER BY k.n)
    INTO v_n, v_liste
    FROM unnest(ARRAY[11, 33, 9, 28, 15]) WITH ORDINALITY AS k (typex, n)
    WHERE NOT EXISTS (SELECT 1 FROM jsonb_array_elements(v_catdocs) e WHERE (e->>'typex')::integer = k.typex);
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('Catégories de documents de production absentes (types %s).', v_liste);
    END IF;

    SELECT count(*) INTO v_n
    FROM unnest(ARRAY[9, 28]) AS k (typex)
    WHERE NOT EXISTS (SELECT 1 FROM jsonb_array_elements(v_catdocs) e
                      WHERE (e->>'typex')::integer = k.typex AND (e->>'dans_stock')::boolean);
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || 'Les documents de production (9) et leurs avoirs (28) doivent mouvementer un stock.'::text;
    END IF;

    SELECT count(*), string_agg(e->>'libelle', ', ' ORDER BY n)
    INTO v_n, v_liste
    FROM jsonb_array_elements(v_liaisons) WITH ORDINALITY AS x (e, n)
    WHERE NOT (e->>'existe')::boolean;
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('Liaisons de production absentes : %s.', v_liste);
    END IF;

    IF jsonb_array_length(v_catprod) > 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || 'Aucune catégorie de fiches de production.'::text;
    END IF;

    SELECT count(*), string_agg(e->>'cpnumero', ', ' ORDER BY n)
    INTO v_n, v_liste
    FROM jsonb_array_elements(v_comptes) WITH ORDINALITY AS x (e, n)
    WHERE NOT ((e->>'existe')::boolean AND (e->>'actif')::boolean);
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('Comptes industriels SCF absents ou inactifs : %s.', v_liste);
    END IF;

    SELECT count(*) INTO v_n
    FROM jsonb_array_elements(v_catart) e
    WHERE '' IN (e->>'cp_stock', e->>'cp_achat', e->>'cp_vente', e->>'cp_variation', e->>'cp_consommation');
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('%s catégorie(s) d''articles sans leurs 5 comptes détaillés.', v_n);
    END IF;

    SELECT count(*), string_agg(k.code, ', ' ORDER BY k.n)
    INTO v_n, v_liste
    FROM (VALUES (1, 10, 'JSTOCK'), (2, 2, 'JACHAT'), (3, 5, 'JOD')) AS k (n, typex, code)
    WHERE NOT EXISTS (SELECT 1 FROM comptajournaux j WHERE j.typex = k.typex);
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('Journaux de production absents : %s.', v_liste);
    END IF;

    SELECT count(*) INTO v_n
    FROM jsonb_array_elements(v_catdocs) e
    WHERE (e->>'typex')::integer IN (9, 28, 15) AND e->>'modele_libelle' = '';
    IF v_n = 0 AND EXISTS (SELECT 1 FROM jsonb_array_elements(v_catdocs) e
                           WHERE (e->>'typex')::integer IN (9, 28, 15)) THEN
        v_points := v_points + 10;
    ELSE
        v_attention := v_attention || 'Documents de production, avoirs ou charges sans modèle d''écritures.'::text;
    END IF;

    IF EXISTS (SELECT 1 FROM compta_analyt_axes a WHERE a.actif AND (upper(a.code) = 'PRODUCTION'
                                                                  OR a.source_metier = 'production'))
       AND jsonb_array_length(v_sections) > 0 THEN
        v_points := v_points + 10;
    ELSE
        v_attention := v_attention || 'Axes analytiques PRODUCTION et CENTRE (centres de coûts) à mettre en place.'::text;
    END IF;

    SELECT count(*), string_agg(e->>'code', ', ' ORDER BY n)
    INTO v_n, v_liste
    FROM jsonb_array_elements(v_sections) WITH ORDINALITY AS x (e, n)
    WHERE e->>'nature' IN ('auxiliaire', 'structure') AND (e->>'imputable')::boolean
      AND NOT EXISTS (SELECT 1 FROM jsonb_array_elements(v_repart) r
                      WHERE upper(r->>'source_code') = upper(e->>'code'));
    IF v_n = 0 AND jsonb_array_length(v_sections) > 0 THEN
        v_points := v_points + 10;
    ELSIF v_n = 0 THEN
        v_attention := v_attention || 'Aucune clé de répartition des sections auxiliaires et de structure.'::text;
    ELSE
        v_attention := v_attention || format('Sections sans clé de déversement sur l''exercice : %s.', v_liste);
    END IF;

    RETURN jsonb_build_object(
        'score', jsonb_build_object(
            'points', v_points, 'total', 100,
            'niveau', CASE WHEN v_points >= 100 THEN 'Complet' WHEN v_points >= 70 THEN 'Avancé'
                           WHEN v_points >= 40 THEN 'Partiel' ELSE 'À préparer' END,
            'points_attention', to_jsonb(v_attention)),
        'dossier', v_dossier,
        'catstocks', v_catstocks,
        'catdocs', v_catdocs,
        'liaisons', v_liaisons,
        'catproductions', v_catprod,
        'comptes_indus', v_comptes,
        'catarticles', v_catart,
        'journaux', v_journaux,
        'sections_centre', v_sections,
        'repartitions_centre', v_repart,
        'groupes', v_groupes);
END
$$;
