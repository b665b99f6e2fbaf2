-- The application of a production set-up prepared by the wizard, in one transaction: the
-- production document categories and their stock links, the four production links, the
-- production record category, the industrial accounts and their analytic follow-up, the
-- detailed accounts of article categories, journals, posting models, analytic axes, the cost
-- centres of the CENTRE axis with their keys and cascade rules, and the default imputations of
-- charge accounts. What exists already is left as it is, so a second run with the same set-up
-- creates nothing.

-- A text member of a payload object, trimmed ('' when absent or null).
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_texte(e jsonb, p_cle text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT btrim(coalesce(CASE WHEN jsonb_typeof(e -> p_cle) IN ('string', 'number', 'boolean') THEN e ->> p_cle END, ''))
$$;

-- A Boolean member: true only for JSON true.
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_oui(e jsonb, p_cle text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(e -> p_cle = 'true'::jsonb, false)
$$;

-- An integer member, p_defaut when it is not one.
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_entier(e jsonb, p_cle text, p_defaut integer)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN velmor_runtime.prod_assistant_texte(e, p_cle) ~ '^-?[0-9]{1,9}$'
                THEN velmor_runtime.prod_assistant_texte(e, p_cle)::integer ELSE p_defaut END
$$;

-- The section of an axis that a code names (without regard to case), null when none.
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_section(p_axe uuid, p_code text) RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT id FROM compta_analyt_sections
    WHERE axe_id = p_axe AND upper(code) = upper(btrim(coalesce(p_code, '')))
    ORDER BY id LIMIT 1
$$;

-- Whether a link category lets documents of a category of kind p_source be linked to those of a
-- category of kind p_cible (the audit's test of each link of prod_assistant_liaisons).
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_liaison_existe(p_cible integer, p_source integer)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (
        SELECT 1
        FROM catlienfacture c
        JOIN catfacture t ON t.id = c.catfact_id AND t.typex = p_cible
        JOIN doclienfacture d ON d.codecat_id = c.id
        JOIN catfacture s ON s.id = d.catfact_id AND s.typex = p_source)
$$;

-- The link category a missing link of the chain is made under: its kind (1 transformation, 13
-- production charges) and its name; the two links into production documents share one.
CREATE OR REPLACE FUNCTION velmor_runtime.prod_assistant_categorie_liaison(p_cible integer, p_source integer,
                                                                           OUT typex integer, OUT categorie text)
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_source = 15 THEN 13 ELSE 1 END,
           CASE WHEN p_source = 15 THEN 'CHARGES DE PRODUCTION'
                WHEN p_cible = 33 THEN 'LIAISON COMPOSITION OF' ELSE 'LIAISON PRODUCTION' END
$$;

CREATE OR REPLACE FUNCTION public.prod_assistant_appliquer(p jsonb) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    e jsonb;
    l jsonb;
    v_user uuid := public.get_current_user_id();
    v_catstock uuid;
    v_id uuid;
    v_id2 uuid;
    v_axe uuid;
    v_cle uuid;
    v_periode uuid;
    v_numero text;
    v_code text;
    v_texte text;
    v_n integer;
    v_lignes jsonb;
    v_crees uuid[] := '{}';
    v_parents text[] := '{}';
    -- the document category of each production kind the set-up settles on (text keys: the kind)
    v_types jsonb := '{}'::jsonb;
    n_categories integer := 0;
    n_stock integer := 0;
    n_liaisons integer := 0;
    n_regles_liaison integer := 0;
    v_catprod text := '';
    n_comptes_crees integer := 0;
    n_comptes_maj integer := 0;
    n_analytiques integer := 0;
    n_catarticles integer := 0;
    n_articles integer := 0;
    n_journaux integer := 0;
    n_modeles integer := 0;
    n_axes integer := 0;
    v_synchro text := '';
    n_sections integer := 0;
    n_cles integer := 0;
    n_repartitions integer := 0;
    n_defauts integer := 0;
    v_resume text[];
BEGIN
    IF v_user IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM utilisateurs WHERE id = v_user AND administrateur IS TRUE) THEN
        RAISE EXCEPTION 'Le paramétrage de la production est réservé aux administrateurs du dossier.';
    END IF;
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'Paramétrage de la production illisible.';
    END IF;

    -- The stock category the production documents move.
    IF velmor_runtime.prod_assistant_texte(p, 'catstock_id') <> '' THEN
        v_catstock := velmor_runtime.compta_assistant_cle('catstock', p ->> 'catstock_id');
    END IF;

    -- Document categories: an existing one is kept as it is; a missing one is created, unless a
    -- category of that kind and name exists already (a set-up applied twice).
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'catdocs') LOOP
        v_n := velmor_runtime.prod_assistant_entier(e, 'typex', 0);
        IF v_n NOT IN (11, 33, 9, 28, 15) THEN
            RAISE EXCEPTION 'Type de document de production inconnu : %.', coalesce(e ->> 'typex', '');
        END IF;
        v_id := NULL;
        IF velmor_runtime.prod_assistant_texte(e, 'id') <> '' THEN
            v_id := velmor_runtime.compta_assistant_cle('catfacture', e ->> 'id');
        ELSIF velmor_runtime.prod_assistant_oui(e, 'retenir') THEN
            v_texte := velmor_runtime.prod_assistant_texte(e, 'categorie');
            IF v_texte = '' THEN
                RAISE EXCEPTION 'Type % : renseignez un nom de catégorie de document.', v_n;
            END IF;
            SELECT id INTO v_id FROM catfacture WHERE typex = v_n AND lower(btrim(categorie)) = lower(v_texte)
            ORDER BY id LIMIT 1;
            IF v_id IS NULL THEN
                INSERT INTO catfacture (categorie, typex, fmtcode, flgtva, noeud)
                VALUES (v_texte, v_n, nullif(velmor_runtime.prod_assistant_texte(e, 'fmtcode'), ''),
                        velmor_runtime.prod_assistant_oui(e, 'flgtva'), coalesce(public.get_current_noeud(), ''))
                RETURNING id INTO v_id;
                n_categories := n_categories + 1;
            END IF;
        END IF;
        CONTINUE WHEN v_id IS NULL;
        IF NOT v_types ? v_n::text THEN
            v_types := v_types || jsonb_build_object(v_n::text, v_id::text);
        END IF;
        IF velmor_runtime.prod_assistant_oui(e, 'retenir') AND velmor_runtime.prod_assistant_oui(e, 'lier_stock')
           AND v_catstock IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM docstock WHERE codecat_id = v_catstock AND catfact_id = v_id) THEN
            INSERT INTO docstock (codecat_id, catfact_id, typex, iduser_id) VALUES (v_catstock, v_id, v_n, v_user);
            n_stock := n_stock + 1;
        END IF;
    END LOOP;

    -- The four links of the production chain.
    IF velmor_runtime.prod_assistant_oui(p, 'creer_liaisons') THEN
        FOR e IN SELECT to_jsonb(x) || to_jsonb(velmor_runtime.prod_assistant_categorie_liaison(x.cible, x.source))
                 FROM velmor_runtime.prod_assistant_liaisons() x ORDER BY x.ordre LOOP
            v_id := (v_types ->> (e ->> 'cible'))::uuid;
            v_id2 := (v_types ->> (e ->> 'source'))::uuid;
            CONTINUE WHEN v_id IS NULL OR v_id2 IS NULL
                       OR velmor_runtime.prod_assistant_liaison_existe((e ->> 'cible')::integer, (e ->> 'source')::integer);
            SELECT c.id INTO v_cle FROM catlienfacture c
            WHERE c.catfact_id = v_id AND c.typex = (e ->> 'typex')::integer
              AND lower(btrim(c.categorie)) = lower(e ->> 'categorie')
            ORDER BY c.id LIMIT 1;
            IF v_cle IS NULL THEN
                -- Production charges are spread over the lines by quantity or by value, as chosen.
                INSERT INTO catlienfacture (typex, categorie, catfact_id, charquant, iduser_id, typeliendoc, grpos)
                VALUES ((e ->> 'typex')::smallint, e ->> 'categorie', v_id,
                        (e ->> 'typex')::integer = 13 AND velmor_runtime.prod_assistant_entier(p, 'mode_charges', 0) = 1,
                        v_user,
                        (SELECT t.id FROM typeliendoc t WHERE t.typex = (e ->> 'typex')::integer ORDER BY t.id LIMIT 1),
                        'R')
                RETURNING id INTO v_cle;
                n_liaisons := n_liaisons + 1;
            END IF;
            INSERT INTO doclienfacture (typex, codecat_id, catfact_id, iduser_id, grpos)
            VALUES ((e ->> 'typex')::smallint, v_cle, v_id2, v_user, 'L');
            n_regles_liaison := n_regles_liaison + 1;
        END LOOP;
    END IF;

    -- The production record category, tied to the production, composition and charge categories
    -- (an existing one only gets the ties it lacks).
    e := p -> 'catproduction';
    IF jsonb_typeof(e) = 'object' AND velmor_runtime.prod_assistant_oui(e, 'retenir') THEN
        v_texte := velmor_runtime.prod_assistant_texte(e, 'categorie');
        IF v_texte = '' THEN
            RAISE EXCEPTION 'Renseignez le nom de la catégorie de fiches de production ou décochez sa création.';
        END IF;
        SELECT id INTO v_id FROM catproduction WHERE lower(btrim(categorie)) = lower(v_texte) ORDER BY id LIMIT 1;
        IF v_id IS NULL THEN
            INSERT INTO catproduction (categorie, fmtcode, catfactprod_id, catfactcomp_id, catfactchar_id, iduser_id,
                                       noeud, datemodif)
            VALUES (v_texte, nullif(velmor_runtime.prod_assistant_texte(e, 'fmtcode'), ''), (v_types ->> '9')::uuid,
                    (v_types ->> '11')::uuid, (v_types ->> '15')::uuid, v_user, public.get_current_noeud(),
                    localtimestamp);
            v_catprod := format('créée « %s »', v_texte);
        ELSE
            UPDATE catproduction
            SET catfactprod_id = coalesce(catfactprod_id, (v_types ->> '9')::uuid),
                catfactcomp_id = coalesce(catfactcomp_id, (v_types ->> '11')::uuid),
                catfactchar_id = coalesce(catfactchar_id, (v_types ->> '15')::uuid), datemodif = localtimestamp
            WHERE id = v_id
              AND (catfactprod_id IS NULL AND v_types ? '9' OR catfactcomp_id IS NULL AND v_types ? '11'
                   OR catfactchar_id IS NULL AND v_types ? '15');
            GET DIAGNOSTICS v_n = ROW_COUNT;
            v_catprod := format(CASE WHEN v_n > 0 THEN 'complétée « %s »' ELSE 'déjà en place « %s »' END, v_texte);
        END IF;
    END IF;

    -- Industrial accounts: created from the SCF when absent, then active with the analytic
    -- follow-up asked.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'comptes_indus') LOOP
        v_numero := velmor_runtime.compta_assistant_numero(e ->> 'cpnumero');
        v_n := velmor_runtime.compta_assistant_creer_compte(v_numero, e ->> 'libcompte', e ->> 'nature', e ->> 'parentcp');
        n_comptes_crees := n_comptes_crees + v_n;
        IF v_n > 0 THEN
            UPDATE comptacomptes
            SET estauxiliaire = velmor_runtime.prod_assistant_oui(e, 'estauxiliaire'),
                estlettrable = velmor_runtime.prod_assistant_oui(e, 'estlettrable')
            WHERE cpnumero = v_numero;
        END IF;
        UPDATE comptacomptes
        SET actif = true, estanalytique = velmor_runtime.prod_assistant_oui(e, 'estanalytique')
        WHERE cpnumero = v_numero
          AND (actif, estanalytique) IS DISTINCT FROM (true, velmor_runtime.prod_assistant_oui(e, 'estanalytique'));
        GET DIAGNOSTICS v_n = ROW_COUNT;
        n_comptes_maj := n_comptes_maj + v_n;
    END LOOP;
    n_analytiques := velmor_runtime.compta_assistant_analytique_classes(p);

    -- The detailed accounts of article categories, and the default account of a category (and,
    -- when asked, of its articles) that has none.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'catarticles') LOOP
        v_id := velmor_runtime.compta_assistant_cle('catarticle', e ->> 'id');
        FOREACH v_code IN ARRAY ARRAY['cp_stock', 'cp_achat', 'cp_vente', 'cp_variation', 'cp_consommation', 'cpnumero'] LOOP
            IF velmor_runtime.prod_assistant_texte(e, v_code) <> '' THEN
                n_comptes_crees := n_comptes_crees
                    + velmor_runtime.compta_assistant_creer_compte(e ->> v_code, NULL, NULL, NULL);
            END IF;
        END LOOP;
        INSERT INTO catarticle_compta (catarticle_id, cp_stock, cp_achat, cp_vente, cp_variation, cp_consommation,
                                       datemodif)
        VALUES (v_id, nullif(velmor_runtime.prod_assistant_texte(e, 'cp_stock'), ''),
                nullif(velmor_runtime.prod_assistant_texte(e, 'cp_achat'), ''),
                nullif(velmor_runtime.prod_assistant_texte(e, 'cp_vente'), ''),
                nullif(velmor_runtime.prod_assistant_texte(e, 'cp_variation'), ''),
                nullif(velmor_runtime.prod_assistant_texte(e, 'cp_consommation'), ''), now())
        ON CONFLICT (catarticle_id) DO UPDATE
        SET cp_stock = EXCLUDED.cp_stock, cp_achat = EXCLUDED.cp_achat, cp_vente = EXCLUDED.cp_vente,
            cp_variation = EXCLUDED.cp_variation, cp_consommation = EXCLUDED.cp_consommation, datemodif = now()
        WHERE (catarticle_compta.cp_stock, catarticle_compta.cp_achat, catarticle_compta.cp_vente,
               catarticle_compta.cp_variation, catarticle_compta.cp_consommation)
              IS DISTINCT FROM (EXCLUDED.cp_stock, EXCLUDED.cp_achat, EXCLUDED.cp_vente, EXCLUDED.cp_variation,
                                EXCLUDED.cp_consommation);
        GET DIAGNOSTICS v_n = ROW_COUNT;
        n_catarticles := n_catarticles + v_n;
        v_numero := velmor_runtime.prod_assistant_texte(e, 'cpnumero');
        IF v_numero <> '' THEN
            UPDATE catarticle SET cpnumero = v_numero WHERE id = v_id AND btrim(coalesce(cpnumero, '')) = '';
            IF velmor_runtime.prod_assistant_oui(e, 'propager_articles_vides') THEN
                UPDATE article SET cpnumero = (SELECT c.cpnumero FROM catarticle c WHERE c.id = v_id)
                WHERE codecat_id = v_id AND datesuppression IS NULL AND btrim(coalesce(cpnumero, '')) = '';
                GET DIAGNOSTICS v_n = ROW_COUNT;
                n_articles := n_articles + v_n;
            END IF;
        END IF;
    END LOOP;

    n_journaux := velmor_runtime.compta_assistant_creer_journaux(p);

    -- Posting models of categories that have none; a category created above is found by its kind.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'modeles_creer') LOOP
        IF velmor_runtime.prod_assistant_texte(e, 'categorie_id') <> '' THEN
            v_id := velmor_runtime.compta_assistant_cle('catfacture', e ->> 'categorie_id');
        ELSE
            v_id := (v_types ->> velmor_runtime.prod_assistant_entier(e, 'typex', 0)::text)::uuid;
        END IF;
        IF v_id IS NULL THEN
            RAISE EXCEPTION 'Le modèle « % » ne désigne aucune catégorie de documents retenue.',
                velmor_runtime.prod_assistant_texte(e, 'libelle');
        END IF;
        CONTINUE WHEN EXISTS (SELECT 1 FROM comptapiecesmodel WHERE catfact_id = v_id);
        n_comptes_crees := n_comptes_crees + velmor_runtime.compta_assistant_creer_modele(e, v_id);
        n_modeles := n_modeles + 1;
    END LOOP;

    -- Analytic axes not yet there; those tied to business records get their sections.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'axes') LOOP
        v_code := upper(velmor_runtime.prod_assistant_texte(e, 'code'));
        CONTINUE WHEN v_code = '';
        SELECT id INTO v_axe FROM compta_analyt_axes WHERE upper(code) = v_code;
        IF v_axe IS NULL THEN
            INSERT INTO compta_analyt_axes (code, libelle, ordre, obligatoire, mode_controle, source_metier)
            VALUES (v_code, velmor_runtime.prod_assistant_texte(e, 'libelle'),
                    velmor_runtime.prod_assistant_entier(e, 'ordre', 0), velmor_runtime.prod_assistant_oui(e, 'obligatoire'),
                    CASE WHEN e ->> 'mode_controle' = 'bloquer' THEN 'bloquer' ELSE 'avertir' END,
                    CASE WHEN e ->> 'source_metier' IN ('production', 'catproduction', 'magasin', 'catarticle')
                         THEN e ->> 'source_metier' ELSE 'manuel' END)
            RETURNING id INTO v_axe;
            n_axes := n_axes + 1;
            IF velmor_runtime.prod_assistant_oui(e, 'synchroniser')
               AND (SELECT source_metier FROM compta_analyt_axes WHERE id = v_axe) <> 'manuel' THEN
                v_synchro := v_synchro || format(' ; axe %s : %s section(s)', v_code,
                    public.compta_analyt_synchroniser_metier(v_axe, public.get_current_period_id()) ->> 'crees');
            END IF;
        END IF;
    END LOOP;

    -- The cost centres of the CENTRE axis: missing sections first, then the parents of those
    -- created (a parent that names no section leaves the section at the root).
    SELECT id INTO v_axe FROM compta_analyt_axes WHERE upper(code) = 'CENTRE';
    IF v_axe IS NULL AND (jsonb_typeof(p -> 'sections') = 'array' AND jsonb_array_length(p -> 'sections') > 0
                          OR jsonb_typeof(p -> 'cles') = 'array' AND jsonb_array_length(p -> 'cles') > 0) THEN
        RAISE EXCEPTION 'L''axe analytique CENTRE est absent : cochez-le pour créer les centres de coûts.';
    END IF;
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'sections') LOOP
        v_code := upper(velmor_runtime.prod_assistant_texte(e, 'code'));
        IF v_code = '' OR velmor_runtime.prod_assistant_texte(e, 'libelle') = '' THEN
            RAISE EXCEPTION 'Chaque section analytique doit avoir un code et un libellé.';
        END IF;
        CONTINUE WHEN velmor_runtime.prod_assistant_section(v_axe, v_code) IS NOT NULL;
        v_texte := lower(velmor_runtime.prod_assistant_texte(e, 'nature'));
        IF v_texte NOT IN ('principale', 'auxiliaire', 'structure') THEN
            RAISE EXCEPTION 'Section « % » : la nature doit être principale, auxiliaire ou structure.', v_code;
        END IF;
        INSERT INTO compta_analyt_sections (axe_id, code, libelle, nature, imputable, unite_oeuvre, actif)
        VALUES (v_axe, v_code, velmor_runtime.prod_assistant_texte(e, 'libelle'), v_texte,
                velmor_runtime.prod_assistant_oui(e, 'imputable'), velmor_runtime.prod_assistant_texte(e, 'unite_oeuvre'),
                coalesce(e -> 'actif' <> 'false'::jsonb, true))
        RETURNING id INTO v_id;
        v_crees := v_crees || v_id;
        v_parents := v_parents || upper(velmor_runtime.prod_assistant_texte(e, 'parent_code'));
        n_sections := n_sections + 1;
    END LOOP;
    UPDATE compta_analyt_sections s
    SET parent_id = velmor_runtime.prod_assistant_section(v_axe, c.parent_code)
    FROM unnest(v_crees, v_parents) AS c (id, parent_code)
    WHERE s.id = c.id AND c.parent_code <> '' AND c.parent_code <> upper(s.code);

    -- Keys missing on the axis, with their lines; the key function checks them (imputable
    -- sections, shares above 0 and at most 100, a total of 100).
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'cles') LOOP
        v_code := upper(velmor_runtime.prod_assistant_texte(e, 'code'));
        CONTINUE WHEN v_code = '' OR EXISTS (SELECT 1 FROM compta_analyt_cles WHERE axe_id = v_axe AND upper(code) = v_code);
        v_lignes := '[]'::jsonb;
        FOR l IN SELECT * FROM velmor_runtime.compta_assistant_tableau(e, 'lignes') LOOP
            v_id := velmor_runtime.prod_assistant_section(v_axe, l ->> 'section_code');
            IF v_id IS NULL THEN
                RAISE EXCEPTION 'Clé « % » : la section « % » n''existe pas sur l''axe CENTRE.', v_code,
                    velmor_runtime.prod_assistant_texte(l, 'section_code');
            END IF;
            v_lignes := v_lignes || jsonb_build_array(jsonb_build_object('section_id', v_id, 'pourcentage', l -> 'valeur'));
        END LOOP;
        PERFORM public.compta_analyt_enregistrer_cle(NULL, v_axe, v_code,
            coalesce(nullif(velmor_runtime.prod_assistant_texte(e, 'libelle'), ''), v_code), 'pourcentage', true, v_lignes);
        n_cles := n_cles + 1;
    END LOOP;

    -- Cascade rules of the current exercise: one per source section, an existing rule kept. The
    -- cascade spreads the charges a source holds: its debit balance.
    IF jsonb_typeof(p -> 'repartitions') = 'array' AND jsonb_array_length(p -> 'repartitions') > 0 THEN
        v_periode := public.get_current_period_id();
        IF v_periode IS NULL OR NOT EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_periode) THEN
            RAISE EXCEPTION 'Aucun exercice courant : choisissez un exercice pour enregistrer les règles de déversement.';
        END IF;
    END IF;
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'repartitions') LOOP
        v_id := velmor_runtime.prod_assistant_section(v_axe, e ->> 'source_code');
        SELECT id INTO v_cle FROM compta_analyt_cles
        WHERE axe_id = v_axe AND upper(code) = upper(velmor_runtime.prod_assistant_texte(e, 'cle_code'));
        IF v_id IS NULL OR v_cle IS NULL THEN
            RAISE EXCEPTION 'Déversement de « % » par la clé « % » : section ou clé absente de l''axe CENTRE.',
                velmor_runtime.prod_assistant_texte(e, 'source_code'), velmor_runtime.prod_assistant_texte(e, 'cle_code');
        END IF;
        CONTINUE WHEN EXISTS (SELECT 1 FROM compta_analyt_repartitions
                              WHERE periode_id = v_periode AND axe_id = v_axe AND section_source_id = v_id);
        PERFORM public.compta_analyt_enregistrer_repartition(NULL, v_periode, v_axe, v_id, v_cle,
            velmor_runtime.prod_assistant_entier(e, 'ordre', 10), 'solde_debit', true);
        n_repartitions := n_repartitions + 1;
    END LOOP;

    -- Default imputations of charge accounts on the sections named.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'defauts_comptes') LOOP
        v_numero := velmor_runtime.compta_assistant_numero(e ->> 'cpnumero');
        v_id := velmor_runtime.prod_assistant_section(v_axe, e ->> 'section_code');
        CONTINUE WHEN v_id IS NULL;
        n_comptes_crees := n_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, NULL, NULL, NULL);
        INSERT INTO compta_analyt_defauts_comptes (axe_id, cpnumero, section_id)
        VALUES (v_axe, v_numero, v_id)
        ON CONFLICT (axe_id, cpnumero, section_id) DO NOTHING;
        GET DIAGNOSTICS v_n = ROW_COUNT;
        n_defauts := n_defauts + v_n;
    END LOOP;

    v_resume := ARRAY[
        format('Chaîne documentaire : %s catégorie(s) de documents créée(s), %s rattachement(s) au stock%s.',
               n_categories, n_stock, CASE WHEN v_catstock IS NULL THEN ' (aucune catégorie de stock choisie)' ELSE '' END),
        format('Liaisons de production : %s catégorie(s) de liaison créée(s), %s document(s) source relié(s).',
               n_liaisons, n_regles_liaison),
        format('Catégorie de fiches de production : %s.', CASE WHEN v_catprod = '' THEN 'non retenue' ELSE v_catprod END),
        format('Plan SCF industriel : %s compte(s) créé(s), %s compte(s) activé(s) ou mis à jour, suivi analytique '
               'ajouté sur %s compte(s) des classes 6 et 7.', n_comptes_crees, n_comptes_maj, n_analytiques),
        format('Catégories d''articles : %s catégorie(s) aux comptes détaillés mis à jour, %s article(s) complété(s).',
               n_catarticles, n_articles),
        format('Journaux & modèles : %s journal(aux) créé(s), %s modèle(s) d''écritures créé(s).', n_journaux, n_modeles),
        format('Comptabilité analytique : %s axe(s) créé(s)%s.', n_axes, v_synchro),
        format('Centres de coûts : %s section(s), %s clé(s) de répartition, %s règle(s) de déversement, '
               '%s imputation(s) par défaut créées.', n_sections, n_cles, n_repartitions, n_defauts)];

    RETURN jsonb_build_object('resume', array_to_string(v_resume, E'\n'),
                              'etat_apres', public.prod_assistant_etat());
END
$$;
