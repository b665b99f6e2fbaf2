-- The accounting set-up of a dossier: its audit (what the SCF chart, the journals, the accounts
-- of the records, the posting models, the analytic axes and the groups' rights hold, with a
-- score) and the application of a set-up prepared by the wizard, in one transaction.

-- Whether a group's rights leave one accounting right: as compta_droit reads them, a right holds
-- unless the group's actions name it with another value than true.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_droit_groupe(p_access jsonb, p_droit text)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT NOT EXISTS (
        SELECT 1
        FROM jsonb_each(CASE WHEN jsonb_typeof(p_access -> 'actions') = 'object'
                             THEN p_access -> 'actions' ELSE '{}'::jsonb END) a
        WHERE lower(a.key) = 'comptabilite.' || p_droit
          AND a.value IS DISTINCT FROM 'true'::jsonb)
$$;

-- Whether an account number stands in the chart and is active.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_compte_valide(p_numero text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT btrim(coalesce(p_numero, '')) <> ''
       AND EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = btrim(p_numero) AND c.actif)
$$;

-- The kinds of documents that the accounting posts through a model.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_types_comptables() RETURNS integer[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT ARRAY[1, 2, 3, 4, 5, 9, 13, 14, 15, 16, 20, 22, 28, 32]
$$;

-- The audit. Keys:
--   score              points out of total (ten checks of ten points), niveau, points_attention
--   dossier            the current exercise, open exercises, validated and draft pieces of it
--   activite_detectee  the activities the dossier's documents show
--   analytique         the axes, the numbers of stores and of production records
--   plan               counts of the chart and the key accounts of the SCF beside the dossier's
--   types_journaux     the eleven journal types: the dossier's journal of the type or the standard one
--   journaux           the dossier's journals
--   tva, tresoreries, catclients, catarticles   the records that carry an account
--   catfactures        the document categories the accounting posts, with their current model
--   groupes            the accounting rights of each user group
CREATE OR REPLACE FUNCTION public.compta_assistant_etat() RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode uuid := public.get_current_period_id();
    v_types integer[] := velmor_runtime.compta_assistant_types_comptables();
    v_attention text[] := '{}';
    v_points integer := 0;
    v_n integer;
    v_liste text;
    v_dossier jsonb;
    v_activite jsonb;
    v_analytique jsonb;
    v_plan jsonb;
    v_cles jsonb;
    v_types_journaux jsonb;
    v_journaux jsonb;
    v_tva jsonb;
    v_tresor jsonb;
    v_catcli jsonb;
    v_catart jsonb;
    v_catfact jsonb;
    v_groupes jsonb;
BEGIN
    SELECT jsonb_build_object(
               'exercice_nom', coalesce((SELECT p.nom FROM periodeclotures p WHERE p.id = v_periode), ''),
               'exercices_ouverts', (SELECT count(*) FROM periodeclotures p WHERE NOT p.compta_cloture),
               'nb_pieces_validees', count(*) FILTER (WHERE c.statut = 'validee'),
               'nb_brouillons', count(*) FILTER (WHERE c.statut = 'brouillon'))
    INTO v_dossier
    FROM comptapieces c
    WHERE v_periode IS NULL OR c.periode_id = v_periode;

    SELECT jsonb_build_object(
               'importations', coalesce(bool_or(f.typex = 5), false),
               'production', coalesce(bool_or(f.typex IN (9, 28)), false)
                             OR EXISTS (SELECT 1 FROM production),
               'location', coalesce(bool_or(f.typex IN (22, 32)), false),
               'paie', coalesce(bool_or(f.typex IN (16, 20)), false),
               'charges', coalesce(bool_or(f.typex = 15), false))
    INTO v_activite
    FROM (SELECT DISTINCT typex FROM facture WHERE datesuppression IS NULL) f;

    v_analytique := jsonb_build_object(
        'axes', (SELECT coalesce(jsonb_agg(jsonb_build_object('code', a.code, 'source_metier', a.source_metier)
                                           ORDER BY a.ordre, a.code), '[]'::jsonb)
                 FROM compta_analyt_axes a WHERE a.actif),
        'nb_magasins', (SELECT count(*) FROM magazin),
        'nb_productions', (SELECT count(*) FROM production));

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'existe', c.id IS NOT NULL, 'actif', coalesce(c.actif, false), 'cpnumero', r.cpnumero,
               'libcompte', coalesce(nullif(c.libcompte, ''), r.libcompte),
               'nature', coalesce(nullif(c.nature, ''), r.nature),
               'parentcp', coalesce(nullif(c.parentcp, ''), r.parentcp, ''),
               'estauxiliaire', coalesce(c.estauxiliaire, false), 'estlettrable', coalesce(c.estlettrable, false),
               'estrapprochable', coalesce(c.estrapprochable, false),
               'estanalytique', coalesce(c.estanalytique, false),
               'rec_aux', r.rec_aux, 'rec_let', r.rec_let, 'rec_rap', r.rec_rap) ORDER BY r.ordre, r.cpnumero),
           '[]'::jsonb)
    INTO v_cles
    FROM compta_scf_comptes r
    LEFT JOIN comptacomptes c ON c.cpnumero = r.cpnumero
    WHERE r.cle;

    SELECT jsonb_build_object(
               'nb_comptes_actifs', count(*) FILTER (WHERE actif),
               'nb_auxiliaires', count(*) FILTER (WHERE actif AND estauxiliaire),
               'nb_lettrables', count(*) FILTER (WHERE actif AND estlettrable),
               'nb_rapprochables', count(*) FILTER (WHERE actif AND estrapprochable),
               'nb_analytiques', count(*) FILTER (WHERE actif AND estanalytique),
               'comptes_cles', v_cles)
    INTO v_plan
    FROM comptacomptes;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'typex', t.typex, 'existe', j.id IS NOT NULL, 'essentiel', t.essentiel,
               'codejournal', coalesce(j.codejournal, t.codejournal),
               'categorie', coalesce(nullif(j.categorie, ''), nullif(j.libelle, ''), t.categorie),
               'fmtpiece', coalesce(j.fmtpiece, t.fmtpiece)) ORDER BY t.typex), '[]'::jsonb)
    INTO v_types_journaux
    FROM compta_scf_types_journaux t
    LEFT JOIN LATERAL (SELECT * FROM comptajournaux x WHERE x.typex = t.typex
                       ORDER BY x.codejournal LIMIT 1) j ON true;

    SELECT coalesce(jsonb_agg(jsonb_build_object('typex', j.typex, 'codejournal', j.codejournal)
                              ORDER BY j.typex, j.codejournal), '[]'::jsonb)
    INTO v_journaux
    FROM comptajournaux j;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'id', t.id::text, 'categorie', t.categorie, 'tva', t.tva, 'cpnumero', coalesce(t.cpnumero, ''),
               'compte_valide', velmor_runtime.compta_assistant_compte_valide(t.cpnumero))
               ORDER BY t.tva, t.categorie), '[]'::jsonb)
    INTO v_tva
    FROM cattva t;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'id', t.id::text, 'typex', t.typex, 'nocompte', t.nocompte, 'nombanque', t.nombanque,
               'cpnumero', t.cpnumero, 'compte_valide', velmor_runtime.compta_assistant_compte_valide(t.cpnumero))
               ORDER BY t.typex, t.nocompte), '[]'::jsonb)
    INTO v_tresor
    FROM tresorerie t;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'id', c.id::text, 'typex', c.typex, 'categorie', c.categorie, 'cpnumero', c.cpnumero,
               'nb_tiers', coalesce(n.tiers, 0), 'nb_sans_compte', coalesce(n.sans_compte, 0),
               'nb_sans_auxiliaire', coalesce(n.sans_aux, 0)) ORDER BY c.typex, c.categorie), '[]'::jsonb)
    INTO v_catcli
    FROM catclient c
    LEFT JOIN (SELECT codecat_id, count(*) AS tiers, count(*) FILTER (WHERE btrim(cpnumero) = '') AS sans_compte,
                      count(*) FILTER (WHERE btrim(cpauxilier) = '') AS sans_aux
               FROM client WHERE datesuppression IS NULL GROUP BY codecat_id) n ON n.codecat_id = c.id;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'id', c.id::text, 'typex', c.typex, 'categorie', c.categorie, 'cpnumero', coalesce(c.cpnumero, ''),
               'nb_articles', coalesce(n.articles, 0)) ORDER BY c.typex, c.categorie), '[]'::jsonb)
    INTO v_catart
    FROM catarticle c
    LEFT JOIN (SELECT codecat_id, count(*) AS articles FROM article WHERE datesuppression IS NULL
               GROUP BY codecat_id) n ON n.codecat_id = c.id;

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'id', c.id::text, 'typex', c.typex, 'categorie', c.categorie, 'flgtva', c.flgtva,
               'modele_id', coalesce(m.id::text, ''), 'modele_libelle', coalesce(m.libelle, ''),
               'modele_actif', coalesce(m.actif, false), 'nb_docs', coalesce(n.docs, 0))
               ORDER BY c.typex, c.categorie), '[]'::jsonb)
    INTO v_catfact
    FROM catfacture c
    LEFT JOIN LATERAL (SELECT x.id, x.libelle, x.actif FROM comptapiecesmodel x WHERE x.catfact_id = c.id
                       ORDER BY x.actif DESC, x.datecreation LIMIT 1) m ON true
    LEFT JOIN (SELECT codecat_id, count(*) AS docs FROM facture WHERE datesuppression IS NULL
               GROUP BY codecat_id) n ON n.codecat_id = c.id
    WHERE c.typex = ANY (v_types);

    SELECT coalesce(jsonb_agg(jsonb_build_object(
               'nom', g.nom, 'nb_utilisateurs', coalesce(u.n, 0), 'est_admin', coalesce(u.admin, false),
               'peut_consulter', velmor_runtime.compta_assistant_droit_groupe(g.access, 'consulter'),
               'peut_generer', velmor_runtime.compta_assistant_droit_groupe(g.access, 'generer'),
               'peut_valider', velmor_runtime.compta_assistant_droit_groupe(g.access, 'valider'),
               'peut_lettrer', velmor_runtime.compta_assistant_droit_groupe(g.access, 'lettrer'))
               ORDER BY g.nom), '[]'::jsonb)
    INTO v_groupes
    FROM usergroups g
    LEFT JOIN (SELECT usergroup_id, count(*) AS n, bool_or(administrateur IS TRUE) AS admin
               FROM utilisateurs WHERE coalesce(actif, true) GROUP BY usergroup_id) u ON u.usergroup_id = g.id;

    -- The score: ten checks of ten points each.
    SELECT count(*), string_agg(e->>'cpnumero', ', ' ORDER BY ordinality)
    INTO v_n, v_liste
    FROM jsonb_array_elements(v_cles) WITH ORDINALITY AS x (e, ordinality)
    WHERE NOT ((e->>'existe')::boolean AND (e->>'actif')::boolean);
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('Comptes clés du SCF absents ou inactifs : %s.', v_liste);
    END IF;

    IF (SELECT count(*) FROM comptacomptes WHERE cpnumero IN ('401', '411') AND actif
                                              AND estauxiliaire AND estlettrable) = 2 THEN
        v_points := v_points + 10;
    ELSE
        v_attention := v_attention || 'Les comptes 401 et 411 doivent être auxiliaires et lettrables.'::text;
    END IF;

    IF EXISTS (SELECT 1 FROM comptacomptes WHERE starts_with(cpnumero, '512') AND actif AND estrapprochable) THEN
        v_points := v_points + 10;
    ELSE
        v_attention := v_attention || 'Aucun compte bancaire 512 n''est rapprochable.'::text;
    END IF;

    SELECT count(*), string_agg(t.codejournal || ' (type ' || t.typex || ')', ', ' ORDER BY t.typex)
    INTO v_n, v_liste
    FROM compta_scf_types_journaux t
    WHERE t.essentiel AND NOT EXISTS (SELECT 1 FROM comptajournaux j WHERE j.typex = t.typex);
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('Journaux indispensables absents : %s.', v_liste);
    END IF;

    SELECT count(*) INTO v_n FROM jsonb_array_elements(v_tva) e WHERE NOT (e->>'compte_valide')::boolean;
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('%s catégorie(s) de TVA sans compte valide.', v_n);
    END IF;

    SELECT count(*) INTO v_n FROM jsonb_array_elements(v_tresor) e WHERE NOT (e->>'compte_valide')::boolean;
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('%s compte(s) de trésorerie sans compte comptable valide.', v_n);
    END IF;

    SELECT count(*) INTO v_n FROM jsonb_array_elements(v_catcli) e WHERE btrim(e->>'cpnumero') = '';
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('%s catégorie(s) de tiers sans compte comptable.', v_n);
    END IF;

    SELECT count(*) INTO v_n FROM jsonb_array_elements(v_catart) e WHERE btrim(e->>'cpnumero') = '';
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('%s catégorie(s) d''articles sans compte comptable.', v_n);
    END IF;

    SELECT count(*) INTO v_n FROM jsonb_array_elements(v_catfact) e
    WHERE e->>'modele_id' = '' AND (e->>'nb_docs')::integer > 0;
    IF v_n = 0 THEN v_points := v_points + 10;
    ELSE v_attention := v_attention || format('%s catégorie(s) de documents utilisée(s) sans modèle d''écritures.', v_n);
    END IF;

    IF EXISTS (SELECT 1 FROM periodeclotures WHERE NOT compta_cloture) THEN
        v_points := v_points + 10;
    ELSE
        v_attention := v_attention || 'Aucun exercice comptable ouvert.'::text;
    END IF;

    RETURN jsonb_build_object(
        'score', jsonb_build_object(
            'points', v_points, 'total', 100,
            'niveau', CASE WHEN v_points >= 100 THEN 'Complet' WHEN v_points >= 70 THEN 'Avancé'
                           WHEN v_points >= 40 THEN 'Partiel' ELSE 'À préparer' END,
            'points_attention', to_jsonb(v_attention)),
        'dossier', v_dossier,
        'activite_detectee', v_activite,
        'analytique', v_analytique,
        'plan', v_plan,
        'types_journaux', v_types_journaux,
        'journaux', v_journaux,
        'tva', v_tva,
        'tresoreries', v_tresor,
        'catclients', v_catcli,
        'catarticles', v_catart,
        'catfactures', v_catfact,
        'groupes', v_groupes);
END
$$;

-- An account number of the payload: 2 to 20 digits, else the set-up is refused.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_numero(p_numero text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(coalesce(p_numero, '')) !~ '^[0-9]{2,20}$' THEN
        RAISE EXCEPTION 'Numéro de compte invalide : « % ». Utilisez 2 à 20 chiffres.', coalesce(p_numero, '');
    END IF;
    RETURN btrim(p_numero);
END
$$;

-- The key of a record named by the payload, which must still exist in the table.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_cle(p_table text, p_id text) RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_id uuid;
    v_existe boolean;
BEGIN
    BEGIN
        v_id := btrim(coalesce(p_id, ''))::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        v_id := NULL;
    END;
    IF v_id IS NOT NULL THEN
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM public.%I WHERE id = $1)', p_table) INTO v_existe USING v_id;
    END IF;
    IF v_id IS NULL OR NOT v_existe THEN
        RAISE EXCEPTION 'La fiche « % » n''existe plus : relancez l''assistant.', coalesce(p_id, '');
    END IF;
    RETURN v_id;
END
$$;

-- Creates an account of the chart when the number is absent: the label given, else the SCF's,
-- else that of the longest SCF number, then of the longest number of the chart, that begins it
-- (445720 reads "TVA collectée" like 4457), "Compte" and the number only when nothing begins it;
-- class and nature from the SCF or the number. Its parent is the
-- one given, or the SCF's, or the longest SCF number that begins it, created first from the SCF
-- when the chart lacks it; else the longest number of the chart that begins it. Answers how many
-- accounts it created.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_creer_compte(p_numero text, p_libelle text,
                                                                        p_nature text, p_parent text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_numero text := velmor_runtime.compta_assistant_numero(p_numero);
    v_parent text;
    v_crees integer := 0;
    r compta_scf_comptes;
BEGIN
    IF EXISTS (SELECT 1 FROM comptacomptes WHERE cpnumero = v_numero) THEN
        RETURN 0;
    END IF;
    SELECT * INTO r FROM compta_scf_comptes WHERE cpnumero = v_numero;
    -- An account the SCF does not list goes under the longest SCF number that begins it.
    v_parent := coalesce(nullif(btrim(coalesce(p_parent, '')), ''), r.parentcp,
                         (SELECT p.cpnumero FROM compta_scf_comptes p
                          WHERE length(p.cpnumero) BETWEEN 2 AND length(v_numero) - 1
                            AND starts_with(v_numero, p.cpnumero)
                          ORDER BY length(p.cpnumero) DESC LIMIT 1));
    IF v_parent IS NOT NULL AND (v_parent = v_numero OR NOT starts_with(v_numero, v_parent)) THEN
        v_parent := NULL;
    END IF;
    IF v_parent IS NOT NULL AND NOT EXISTS (SELECT 1 FROM comptacomptes WHERE cpnumero = v_parent) THEN
        IF length(v_parent) >= 2 AND EXISTS (SELECT 1 FROM compta_scf_comptes WHERE cpnumero = v_parent) THEN
            v_crees := velmor_runtime.compta_assistant_creer_compte(v_parent, NULL, NULL, NULL);
        ELSE
            v_parent := NULL;
        END IF;
    END IF;
    IF v_parent IS NULL THEN
        SELECT p.cpnumero INTO v_parent FROM comptacomptes p
        WHERE length(p.cpnumero) < length(v_numero) AND starts_with(v_numero, p.cpnumero)
        ORDER BY length(p.cpnumero) DESC LIMIT 1;
    END IF;
    INSERT INTO comptacomptes (cpnumero, libcompte, actif, classe, nature, parentcp)
    VALUES (v_numero,
            coalesce(nullif(btrim(coalesce(p_libelle, '')), ''), r.libcompte,
                     (SELECT nullif(btrim(p.libcompte), '') FROM compta_scf_comptes p
                      WHERE length(p.cpnumero) < length(v_numero) AND starts_with(v_numero, p.cpnumero)
                      ORDER BY length(p.cpnumero) DESC LIMIT 1),
                     (SELECT nullif(btrim(p.libcompte), '') FROM comptacomptes p
                      WHERE length(p.cpnumero) < length(v_numero) AND starts_with(v_numero, p.cpnumero)
                        AND btrim(p.libcompte) <> ''
                      ORDER BY length(p.cpnumero) DESC LIMIT 1),
                     'Compte ' || v_numero), true,
            left(v_numero, 1)::integer,
            coalesce(nullif(btrim(coalesce(p_nature, '')), ''), r.nature,
                     CASE left(v_numero, 1) WHEN '1' THEN 'P' WHEN '4' THEN 'T' WHEN '6' THEN 'C'
                                            WHEN '7' THEN 'R' ELSE 'A' END),
            v_parent);
    RETURN v_crees + 1;
END
$$;

-- The array under a key of the payload (an absent key or another kind of value: empty).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_tableau(p jsonb, p_cle text) RETURNS SETOF jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT e FROM jsonb_array_elements(CASE WHEN jsonb_typeof(p -> p_cle) = 'array' THEN p -> p_cle
                                            ELSE '[]'::jsonb END) e
$$;

-- The analytic follow-up of the active accounts of the classes a payload names in
-- activer_analytique_classes (6 and 7 only). Answers how many accounts it changed.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_analytique_classes(p jsonb) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_n integer := 0;
BEGIN
    IF jsonb_typeof(p -> 'activer_analytique_classes') = 'array' THEN
        UPDATE comptacomptes
        SET estanalytique = true
        WHERE actif AND NOT estanalytique
          AND left(cpnumero, 1) IN (SELECT x FROM jsonb_array_elements_text(p -> 'activer_analytique_classes') x
                                    WHERE x IN ('6', '7'));
        GET DIAGNOSTICS v_n = ROW_COUNT;
    END IF;
    RETURN v_n;
END
$$;

-- The journals of a payload's journaux_creer (typex, codejournal, categorie, fmtpiece): a code
-- that exists already (without regard to case) is kept as it is. Answers how many it created.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_creer_journaux(p jsonb) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    e jsonb;
    v_code text;
    v_n integer := 0;
BEGIN
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'journaux_creer') LOOP
        v_code := upper(btrim(coalesce(e->>'codejournal', '')));
        IF v_code = '' OR btrim(coalesce(e->>'categorie', '')) = '' THEN
            RAISE EXCEPTION 'Chaque journal retenu doit avoir un code et un libellé.';
        END IF;
        IF coalesce(e->>'typex', '') !~ '^[0-9]+$' OR (e->>'typex')::integer NOT BETWEEN 1 AND 11 THEN
            RAISE EXCEPTION 'Type de journal invalide pour le journal %.', v_code;
        END IF;
        IF NOT EXISTS (SELECT 1 FROM comptajournaux WHERE upper(btrim(codejournal)) = v_code) THEN
            INSERT INTO comptajournaux (codejournal, libelle, typex, categorie, fmtpiece)
            VALUES (v_code, btrim(e->>'categorie'), (e->>'typex')::integer, btrim(e->>'categorie'),
                    nullif(btrim(coalesce(e->>'fmtpiece', '')), ''));
            v_n := v_n + 1;
        END IF;
    END LOOP;
    RETURN v_n;
END
$$;

-- Creates the posting model a wizard's payload describes (libelle, journal_code, actif and its
-- lignes in order, each with portee, sens, source_compte, cpnumero, source_auxiliaire,
-- cpauxilier, libelle, formule) for a document category; the fixed accounts its lines name are
-- created in the chart when absent. Answers how many accounts it created.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_assistant_creer_modele(e jsonb, p_categorie uuid) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    l jsonb;
    v_journal uuid;
    v_modele uuid;
    v_ordre integer := 0;
    v_comptes_crees integer := 0;
BEGIN
    SELECT id INTO v_journal FROM comptajournaux
    WHERE upper(btrim(codejournal)) = upper(btrim(coalesce(e->>'journal_code', '')))
    ORDER BY codejournal LIMIT 1;
    IF v_journal IS NULL THEN
        RAISE EXCEPTION 'Le journal « % » du modèle « % » n''existe pas.', coalesce(e->>'journal_code', ''),
            coalesce(e->>'libelle', '');
    END IF;
    IF btrim(coalesce(e->>'libelle', '')) = '' THEN
        RAISE EXCEPTION 'Chaque modèle créé doit avoir un libellé.';
    END IF;
    INSERT INTO comptapiecesmodel (libelle, catfact_id, codejournal_id, actif)
    VALUES (btrim(e->>'libelle'), p_categorie, v_journal, coalesce((e->>'actif')::boolean, false))
    RETURNING id INTO v_modele;
    FOR l IN SELECT * FROM velmor_runtime.compta_assistant_tableau(e, 'lignes') LOOP
        v_ordre := v_ordre + 1;
        IF velmor_runtime.compta_type_ecriture(l->>'portee') IS NULL THEN
            RAISE EXCEPTION 'Ligne % du modèle « % » : portée inconnue « % ».', v_ordre, e->>'libelle',
                coalesce(l->>'portee', '');
        END IF;
        IF coalesce(l->>'sens', '') NOT IN ('D', 'C') THEN
            RAISE EXCEPTION 'Ligne % du modèle « % » : sens inconnu « % ».', v_ordre, e->>'libelle',
                coalesce(l->>'sens', '');
        END IF;
        IF coalesce(l->>'source_compte', '') = 'fixe' AND btrim(coalesce(l->>'cpnumero', '')) <> '' THEN
            v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(l->>'cpnumero', NULL, NULL, NULL);
        END IF;
        INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, source_compte, cpnumero,
                                          source_auxiliaire, cpauxilier, sens, script)
        VALUES (v_modele, v_ordre, coalesce(l->>'libelle', ''), velmor_runtime.compta_type_ecriture(l->>'portee'),
                coalesce(nullif(l->>'source_compte', ''), 'fixe'), btrim(coalesce(l->>'cpnumero', '')),
                coalesce(nullif(l->>'source_auxiliaire', ''), 'aucun'), btrim(coalesce(l->>'cpauxilier', '')),
                l->>'sens', coalesce(l->>'formule', ''));
    END LOOP;
    RETURN v_comptes_crees;
END
$$;

-- Applies a set-up prepared by the wizard: every part or none (the caller's one statement is one
-- transaction). Running it again with the same set-up changes nothing. Answers the summary of
-- what changed (resume, lines separated by line feeds) and the audit afterwards (etat_apres).
CREATE OR REPLACE FUNCTION public.compta_assistant_appliquer(p jsonb) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    e jsonb;
    v_numero text;
    v_id uuid;
    v_axe uuid;
    v_n integer;
    v_comptes_crees integer := 0;
    v_comptes_maj integer := 0;
    v_analytiques integer := 0;
    v_journaux integer := 0;
    v_fiches integer := 0;
    v_tiers integer := 0;
    v_auxiliaires integer := 0;
    v_articles integer := 0;
    v_modeles integer := 0;
    v_axes integer := 0;
    v_synchro text := '';
    v_texte text;
    v_resume text[] := '{}';
BEGIN
    IF public.get_current_user_id() IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM utilisateurs WHERE id = public.get_current_user_id() AND administrateur IS TRUE) THEN
        RAISE EXCEPTION 'Le paramétrage comptable est réservé aux administrateurs du dossier.';
    END IF;
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'Paramétrage comptable illisible.';
    END IF;

    -- Accounts: created with their switches, or completed and made active.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'comptes_creer') LOOP
        v_numero := velmor_runtime.compta_assistant_numero(e->>'cpnumero');
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, e->>'libcompte', e->>'nature', e->>'parentcp');
        UPDATE comptacomptes
        SET estauxiliaire = coalesce((e->>'estauxiliaire')::boolean, false),
            estlettrable = coalesce((e->>'estlettrable')::boolean, false),
            estrapprochable = coalesce((e->>'estrapprochable')::boolean, false),
            estanalytique = coalesce((e->>'estanalytique')::boolean, false)
        WHERE cpnumero = v_numero
          AND (estauxiliaire, estlettrable, estrapprochable, estanalytique) IS DISTINCT FROM
              (coalesce((e->>'estauxiliaire')::boolean, false), coalesce((e->>'estlettrable')::boolean, false),
               coalesce((e->>'estrapprochable')::boolean, false), coalesce((e->>'estanalytique')::boolean, false));
    END LOOP;
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'comptes_proprietes') LOOP
        v_numero := velmor_runtime.compta_assistant_numero(e->>'cpnumero');
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, NULL, NULL, NULL);
        UPDATE comptacomptes
        SET estauxiliaire = coalesce((e->>'estauxiliaire')::boolean, false),
            estlettrable = coalesce((e->>'estlettrable')::boolean, false),
            estrapprochable = coalesce((e->>'estrapprochable')::boolean, false),
            estanalytique = coalesce((e->>'estanalytique')::boolean, false),
            actif = actif OR coalesce((e->>'actif')::boolean, false)
        WHERE cpnumero = v_numero
          AND (estauxiliaire, estlettrable, estrapprochable, estanalytique, actif) IS DISTINCT FROM
              (coalesce((e->>'estauxiliaire')::boolean, false), coalesce((e->>'estlettrable')::boolean, false),
               coalesce((e->>'estrapprochable')::boolean, false), coalesce((e->>'estanalytique')::boolean, false),
               actif OR coalesce((e->>'actif')::boolean, false));
        GET DIAGNOSTICS v_n = ROW_COUNT;
        v_comptes_maj := v_comptes_maj + v_n;
    END LOOP;

    v_analytiques := velmor_runtime.compta_assistant_analytique_classes(p);
    v_journaux := velmor_runtime.compta_assistant_creer_journaux(p);

    -- Accounts of the records, created in the chart when absent.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'tva') LOOP
        v_id := velmor_runtime.compta_assistant_cle('cattva', e->>'id');
        v_numero := velmor_runtime.compta_assistant_numero(e->>'cpnumero');
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, NULL, NULL, NULL);
        UPDATE cattva SET cpnumero = v_numero WHERE id = v_id AND cpnumero IS DISTINCT FROM v_numero;
        GET DIAGNOSTICS v_n = ROW_COUNT;
        v_fiches := v_fiches + v_n;
    END LOOP;
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'tresoreries') LOOP
        v_id := velmor_runtime.compta_assistant_cle('tresorerie', e->>'id');
        v_numero := velmor_runtime.compta_assistant_numero(e->>'cpnumero');
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, NULL, NULL, NULL);
        UPDATE tresorerie SET cpnumero = v_numero WHERE id = v_id AND cpnumero IS DISTINCT FROM v_numero;
        GET DIAGNOSTICS v_n = ROW_COUNT;
        v_fiches := v_fiches + v_n;
    END LOOP;
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'catclients') LOOP
        v_id := velmor_runtime.compta_assistant_cle('catclient', e->>'id');
        v_numero := velmor_runtime.compta_assistant_numero(e->>'cpnumero');
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, NULL, NULL, NULL);
        UPDATE catclient SET cpnumero = v_numero WHERE id = v_id AND cpnumero IS DISTINCT FROM v_numero;
        GET DIAGNOSTICS v_n = ROW_COUNT;
        v_fiches := v_fiches + v_n;
        IF coalesce((e->>'propager_tiers_vides')::boolean, false) THEN
            UPDATE client SET cpnumero = v_numero
            WHERE codecat_id = v_id AND datesuppression IS NULL AND btrim(cpnumero) = '';
            GET DIAGNOSTICS v_n = ROW_COUNT;
            v_tiers := v_tiers + v_n;
        END IF;
    END LOOP;
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'catarticles') LOOP
        v_id := velmor_runtime.compta_assistant_cle('catarticle', e->>'id');
        v_numero := velmor_runtime.compta_assistant_numero(e->>'cpnumero');
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_compte(v_numero, NULL, NULL, NULL);
        UPDATE catarticle SET cpnumero = v_numero WHERE id = v_id AND cpnumero IS DISTINCT FROM v_numero;
        GET DIAGNOSTICS v_n = ROW_COUNT;
        v_fiches := v_fiches + v_n;
        IF coalesce((e->>'propager_articles_vides')::boolean, false) THEN
            UPDATE article SET cpnumero = v_numero
            WHERE codecat_id = v_id AND datesuppression IS NULL AND btrim(coalesce(cpnumero, '')) = '';
            GET DIAGNOSTICS v_n = ROW_COUNT;
            v_articles := v_articles + v_n;
        END IF;
    END LOOP;
    -- Empty auxiliary codes of third parties take the third party's code.
    IF coalesce((p->>'remplir_auxiliaires_vides')::boolean, false) THEN
        UPDATE client SET cpauxilier = btrim(codeclient)
        WHERE datesuppression IS NULL AND btrim(cpauxilier) = '' AND btrim(codeclient) <> '';
        GET DIAGNOSTICS v_auxiliaires = ROW_COUNT;
    END IF;

    -- Posting models for categories that have none, with their lines in order.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'modeles_creer') LOOP
        v_id := velmor_runtime.compta_assistant_cle('catfacture', e->>'categorie_id');
        CONTINUE WHEN EXISTS (SELECT 1 FROM comptapiecesmodel WHERE catfact_id = v_id);
        v_comptes_crees := v_comptes_crees + velmor_runtime.compta_assistant_creer_modele(e, v_id);
        v_modeles := v_modeles + 1;
    END LOOP;

    -- Analytic axes not yet there; those tied to stores or production records get their sections.
    FOR e IN SELECT * FROM velmor_runtime.compta_assistant_tableau(p, 'axes_analytiques') LOOP
        CONTINUE WHEN btrim(coalesce(e->>'code', '')) = ''
                   OR EXISTS (SELECT 1 FROM compta_analyt_axes WHERE upper(code) = upper(btrim(e->>'code')));
        INSERT INTO compta_analyt_axes (code, libelle, ordre, obligatoire, mode_controle, source_metier)
        VALUES (upper(btrim(e->>'code')), coalesce(e->>'libelle', ''),
                CASE WHEN coalesce(e->>'ordre', '') ~ '^[0-9]+$' THEN (e->>'ordre')::integer ELSE 0 END,
                coalesce((e->>'obligatoire')::boolean, false),
                CASE WHEN e->>'mode_controle' = 'bloquer' THEN 'bloquer' ELSE 'avertir' END,
                CASE WHEN e->>'source_metier' IN ('production', 'catproduction', 'magasin', 'catarticle')
                     THEN e->>'source_metier' ELSE 'manuel' END)
        RETURNING id INTO v_axe;
        v_axes := v_axes + 1;
        IF coalesce((e->>'synchroniser')::boolean, false)
           AND (SELECT source_metier FROM compta_analyt_axes WHERE id = v_axe) <> 'manuel' THEN
            SELECT format(' ; axe %s : %s section(s)', upper(btrim(e->>'code')),
                          public.compta_analyt_synchroniser_metier(v_axe, public.get_current_period_id()) ->> 'crees')
            INTO v_texte;
            v_synchro := v_synchro || v_texte;
        END IF;
    END LOOP;

    v_resume := ARRAY[
        format('Plan comptable : %s compte(s) créé(s), %s compte(s) mis à jour.', v_comptes_crees, v_comptes_maj),
        format('Suivi analytique activé sur %s compte(s) des classes 6 et 7.', v_analytiques),
        format('Journaux comptables : %s journal(aux) créé(s).', v_journaux),
        format('Imputations : %s fiche(s) modifiée(s), %s tiers et %s article(s) complétés, %s code(s) auxiliaire(s) renseigné(s).',
               v_fiches, v_tiers, v_articles, v_auxiliaires),
        format('Modèles d''écritures : %s modèle(s) créé(s).', v_modeles),
        format('Comptabilité analytique : %s axe(s) créé(s)%s.', v_axes, v_synchro)];

    RETURN jsonb_build_object('resume', array_to_string(v_resume, E'\n'),
                              'comptes_crees', v_comptes_crees,
                              'etat_apres', public.compta_assistant_etat());
END
$$;

-- What the apply of a set-up would do, without keeping any of it: the apply itself runs in a
-- savepoint that is then rolled back, so that the wizard's summary announces the accounts the
-- apply creates (those of the plan, their parents, and those the records and the models name),
-- counted by the same code. Answers {comptes_crees} or, when the apply would refuse the set-up,
-- {erreur}; never raises, so that a caller inside a transaction keeps it usable.
CREATE OR REPLACE FUNCTION public.compta_assistant_simuler(p jsonb) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v jsonb;
BEGIN
    BEGIN
        v := public.compta_assistant_appliquer(p);
        RAISE EXCEPTION USING ERRCODE = 'VLA01', MESSAGE = jsonb_build_object('comptes_crees', v->'comptes_crees')::text;
    EXCEPTION WHEN SQLSTATE 'VLA01' THEN
        v := SQLERRM::jsonb;
    WHEN OTHERS THEN
        v := jsonb_build_object('erreur', SQLERRM);
    END;
    RETURN v;
END
$$;
