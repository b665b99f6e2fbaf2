-- The set-up wizards' audit of the commercial side of a dossier: what exists of each kind of
-- reference data, how complete that is, and the cost-price settings of sales.
--
-- Some kinds of reference data belong to pages that later versions of the schema extend: a table
-- or a column that this dossier does not have yet reads as nothing (an empty list, a zero count),
-- so the audit answers on every dossier the program may open.

-- The values of one column of a table, one object {member: value} each, without duplicates,
-- sorted; rows whose datesuppression is set are left out; with p_typex, only the rows of those
-- kinds. An empty array when the table does not exist. Table and column names come from the
-- callers below only, and go into the query as quoted identifiers.
CREATE OR REPLACE FUNCTION public.commercial_assistant_noms(p_table text, p_colonne text,
                                                            p_typex integer[] DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    resultat jsonb;
BEGIN
    IF to_regclass('public.' || quote_ident(p_table)) IS NULL THEN
        RETURN '[]'::jsonb;
    END IF;
    EXECUTE format(
        'SELECT coalesce(jsonb_agg(jsonb_build_object(%L, v) ORDER BY v), ''[]''::jsonb) '
        'FROM (SELECT DISTINCT to_jsonb(t) ->> %L AS v FROM public.%I t '
        '      WHERE to_jsonb(t) ->> ''datesuppression'' IS NULL '
        '        AND ($1 IS NULL OR (to_jsonb(t) ->> ''typex'')::integer = ANY ($1))) s '
        'WHERE v IS NOT NULL AND btrim(v) <> ''''',
        p_colonne, p_colonne, p_table)
    INTO resultat USING p_typex;
    RETURN resultat;
END
$$;

-- The number of live rows of a table (0 when it does not exist); with p_typex, of those kinds.
CREATE OR REPLACE FUNCTION public.commercial_assistant_compte(p_table text, p_typex integer[] DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    n integer;
BEGIN
    IF to_regclass('public.' || quote_ident(p_table)) IS NULL THEN
        RETURN 0;
    END IF;
    EXECUTE format(
        'SELECT count(*)::integer FROM public.%I t '
        'WHERE to_jsonb(t) ->> ''datesuppression'' IS NULL '
        '  AND ($1 IS NULL OR (to_jsonb(t) ->> ''typex'')::integer = ANY ($1))', p_table)
    INTO n USING p_typex;
    RETURN n;
END
$$;

-- The state of the commercial set-up of the dossier, as the commercial wizard and the wizard
-- centre read it:
--   database, exercice       the database and the current exercise ('' without one)
--   score, niveau            0-100 and a word, from the checks below
--   entreprise               the company's name and identifiers ('' for what is not kept)
--   compteurs                counts of each kind
--   attention                one French line per check that fails
--   catdocs ... catcomptes   the existing names of each kind ({categorie}, {nocompte},
--                            {modereglement})
--   cout_revient             the cost-price settings of sales; configure false without them
--   rapports                 the installed report models {fichier, titre}
-- Charge categories are document categories of kind 15: those that a link category ties to
-- purchase documents are purchase charges, the others indirect charges.
CREATE OR REPLACE FUNCTION public.commercial_assistant_etat() RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    ventes     CONSTANT integer[] := ARRAY[1, 2, 21, 22, 26, 29, 32];
    achats     CONSTANT integer[] := ARRAY[3, 4, 5, 30];
    prod       CONSTANT integer[] := ARRAY[9, 11, 28, 33];
    exercice   text := '';
    entreprise jsonb := '{}'::jsonb;
    e          jsonb;
    cpt        jsonb;
    liste_chg_achat jsonb;
    liste_chg_ind   jsonb;
    nb_liaisons_chg integer := 0;
    cout       jsonb := jsonb_build_object('configure', false);
    lu         jsonb;
    rapports   jsonb := '[]'::jsonb;
    attention  jsonb := '[]'::jsonb;
    points     integer := 0;
    -- The checks of the score: each is worth 10 points and names what is missing when it fails.
    checks     jsonb;
    c          jsonb;
    niveau     text;
BEGIN
    SELECT coalesce(p.libelle, '') INTO exercice
    FROM periodes p WHERE p.id = public.get_current_period_id();
    exercice := coalesce(exercice, '');

    SELECT to_jsonb(t) INTO e FROM entreprise t ORDER BY t.id LIMIT 1;
    IF e IS NOT NULL THEN
        entreprise := jsonb_build_object(
            'nom1', coalesce(e ->> 'nom1', e ->> 'nom', ''),
            'adresse1', coalesce(e ->> 'adresse1', ''),
            'tel1', coalesce(e ->> 'tel1', ''),
            'regcom', coalesce(e ->> 'regcom', ''),
            'matfiscal', coalesce(e ->> 'matfiscal', ''));
    END IF;

    SELECT coalesce(jsonb_agg(jsonb_build_object('categorie', s.categorie) ORDER BY s.categorie), '[]'::jsonb)
    INTO liste_chg_achat
    FROM (SELECT DISTINCT cf.categorie FROM catfacture cf
          WHERE cf.typex = 15 AND btrim(cf.categorie) <> ''
            AND EXISTS (SELECT 1 FROM doclienfacture d WHERE d.catfact_id = cf.id)) s;
    SELECT coalesce(jsonb_agg(jsonb_build_object('categorie', s.categorie) ORDER BY s.categorie), '[]'::jsonb)
    INTO liste_chg_ind
    FROM (SELECT DISTINCT cf.categorie FROM catfacture cf
          WHERE cf.typex = 15 AND btrim(cf.categorie) <> ''
            AND NOT EXISTS (SELECT 1 FROM doclienfacture d WHERE d.catfact_id = cf.id)) s;
    SELECT count(*)::integer INTO nb_liaisons_chg
    FROM doclienfacture d JOIN catfacture cf ON cf.id = d.catfact_id WHERE cf.typex = 15;

    cpt := jsonb_build_object(
        'docs_vente', public.commercial_assistant_compte('catfacture', ventes),
        'docs_achat', public.commercial_assistant_compte('catfacture', achats),
        'docs_prod', public.commercial_assistant_compte('catfacture', prod),
        'liaisons', public.commercial_assistant_compte('catlienfacture'),
        'catarticles', public.commercial_assistant_compte('catarticle'),
        'cattva', public.commercial_assistant_compte('cattva'),
        'catclients', public.commercial_assistant_compte('catclient'),
        'catprix', public.commercial_assistant_compte('catprix'),
        'tresoreries', public.commercial_assistant_compte('tresorerie'),
        'reglements', public.commercial_assistant_compte('reglement'),
        'catstocks', public.commercial_assistant_compte('catstock'),
        'docstock', public.commercial_assistant_compte('docstock'),
        'catcomptes', public.commercial_assistant_compte('catcomptecli'),
        'doccomptecli', public.commercial_assistant_compte('doccomptecli'),
        'rapports', public.commercial_assistant_compte('rapport'),
        'charges_achat', jsonb_array_length(liste_chg_achat),
        'liaisons_charges_achat', nb_liaisons_chg,
        'charges_indirectes', jsonb_array_length(liste_chg_ind),
        'catclients_charges', public.commercial_assistant_compte('catclient', ARRAY[6]));

    -- The cost-price settings, when the dossier keeps them.
    IF to_regprocedure('public.cout_revient_config_lire(uuid)') IS NOT NULL THEN
        EXECUTE 'SELECT public.cout_revient_config_lire($1)::jsonb' INTO lu USING public.get_current_period_id();
        IF jsonb_typeof(lu) = 'object' AND lu ? 'mode_imputation' THEN
            cout := lu || jsonb_build_object('configure', true);
        END IF;
    END IF;

    IF to_regclass('public.rapport') IS NOT NULL THEN
        SELECT coalesce(jsonb_agg(jsonb_build_object('fichier', r.fichier, 'titre', r.titre)
                                  ORDER BY r.titre, r.fichier), '[]'::jsonb)
        INTO rapports FROM rapport r;
    END IF;

    checks := jsonb_build_array(
        jsonb_build_array((cpt ->> 'docs_vente')::integer > 0, 'Aucune catégorie de documents de vente.'),
        jsonb_build_array((cpt ->> 'docs_achat')::integer > 0, 'Aucune catégorie de documents d''achat.'),
        jsonb_build_array((cpt ->> 'catarticles')::integer > 0, 'Aucune famille d''articles.'),
        jsonb_build_array((cpt ->> 'cattva')::integer > 0, 'Aucun taux de TVA.'),
        jsonb_build_array((cpt ->> 'catprix')::integer > 0, 'Aucun tarif de vente.'),
        jsonb_build_array((cpt ->> 'catclients')::integer > 0, 'Aucune catégorie de tiers.'),
        jsonb_build_array((cpt ->> 'tresoreries')::integer > 0 AND (cpt ->> 'reglements')::integer > 0,
                          'Comptes de trésorerie ou modes de règlement manquants.'),
        jsonb_build_array((cpt ->> 'catstocks')::integer > 0 AND (cpt ->> 'docstock')::integer > 0,
                          'Aucune catégorie de stock reliée aux documents.'),
        jsonb_build_array((cpt ->> 'catcomptes')::integer > 0 AND (cpt ->> 'doccomptecli')::integer > 0,
                          'Aucune catégorie de comptes tiers reliée aux documents.'),
        jsonb_build_array((cpt ->> 'rapports')::integer > 0, 'Aucun modèle d''impression installé.'));
    FOR c IN SELECT value FROM jsonb_array_elements(checks) LOOP
        IF (c ->> 0)::boolean THEN
            points := points + 10;
        ELSE
            attention := attention || jsonb_build_array(c ->> 1);
        END IF;
    END LOOP;
    niveau := CASE WHEN points >= 100 THEN 'Complet'
                   WHEN points >= 70 THEN 'Avancé'
                   WHEN points >= 40 THEN 'Partiel'
                   ELSE 'À préparer' END;

    RETURN jsonb_build_object(
        'database', current_database(),
        'exercice', exercice,
        'score', points,
        'niveau', niveau,
        'entreprise', entreprise,
        'compteurs', cpt,
        'attention', attention,
        'catdocs', public.commercial_assistant_noms('catfacture', 'categorie'),
        'catarticles', public.commercial_assistant_noms('catarticle', 'categorie'),
        'catprix', public.commercial_assistant_noms('catprix', 'categorie'),
        'catclients', public.commercial_assistant_noms('catclient', 'categorie'),
        'tresoreries', public.commercial_assistant_noms('tresorerie', 'nocompte'),
        'reglements', public.commercial_assistant_noms('reglement', 'modereglement'),
        'charges_achat', liste_chg_achat,
        'charges_indirectes', liste_chg_ind,
        'catstocks', public.commercial_assistant_noms('catstock', 'categorie'),
        'catcomptes', public.commercial_assistant_noms('catcomptecli', 'categorie'),
        'cout_revient', cout,
        'rapports', rapports);
END
$$;
