-- What the groups' rights protect, enforced by the server whatever statement a user's role sends
-- (a report model, a user list, a script, plain psql): the accounting data, the payroll and the
-- employees' files, and the users, groups and rights tables. Row security keyed on the session
-- user's group (velmor_runtime.droit_rubrique, fonctions/utilisateurs.sql); the rule is read once
-- a statement (an init plan) and a refused user gets the sentence that names the rubric. The
-- owner of the tables and the superuser are not bound by it, so the dossier's loads, backups and
-- administration, foreign keys and the functions that run as the owner keep their whole view.
-- Saving documents, third parties, payments and stock writes none of these tables, so a user
-- refused accounting and payroll does that work as before. The documents and their lines are
-- filtered by their own rules (further down): pay slips, refused document categories and
-- treasury accounts. Runs again on any dossier.

-- The tables of each rubric: the rubric that reads them, the one that writes them.
CREATE OR REPLACE FUNCTION velmor_runtime.tables_protegees()
RETURNS TABLE (nom text, lecture text, ecriture text)
LANGUAGE sql IMMUTABLE AS $$
    SELECT t.nom, r.lecture, r.ecriture
    FROM (VALUES
            -- pieces, entries, their counters, lettering, bank statements, assets, analytic
            -- allocations, budgets and work in progress
            ('comptabilite', 'comptabilite_ecriture',
             ARRAY['comptapieces', 'comptaecritures', 'comptacompteurs', 'comptalettrages',
                   'comptalettrages_ecritures', 'comptalettrage_compteurs', 'comptareleves',
                   'comptareleves_ecritures', 'comptaimmobilisations', 'comptaimmo_plan',
                   'compta_analyt_ventilations', 'compta_analyt_budgets', 'compta_prod_encours']),
            -- the employees' files and contracts (salaries), children, leave, clocking, loans,
            -- slips and their lines, payments and their allocation, entered items, locked months
            ('paie', 'paie',
             ARRAY['employe', 'mvtemploye', 'enfantemploye', 'congeajust', 'rh_conge_cloture', 'pointage',
                   'paie_pret', 'paie_pret_echeance', 'facture_paie', 'listfacture_paie', 'paie_reglement',
                   'paie_imputation', 'paie_saisie', 'paie_periode_verrou']),
            -- every user reads the users and groups (the session reads its own rights there)
            (NULL, 'utilisateurs', ARRAY['utilisateurs', 'usergroups'])
         ) AS r (lecture, ecriture, tables)
    CROSS JOIN LATERAL unnest(r.tables) AS t (nom)
$$;

DO $$
DECLARE
    t record;
    lecture text;
BEGIN
    FOR t IN SELECT * FROM velmor_runtime.tables_protegees() LOOP
        lecture := CASE WHEN t.lecture IS NULL THEN 'true'
                        ELSE format('(SELECT velmor_runtime.exiger_rubrique(%L))', t.lecture) END;
        EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.nom);
        EXECUTE format('DROP POLICY IF EXISTS droits_lecture ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_lecture ON public.%I FOR SELECT USING (%s)', t.nom, lecture);
        EXECUTE format('DROP POLICY IF EXISTS droits_ajout ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_ajout ON public.%I FOR INSERT '
                       'WITH CHECK ((SELECT velmor_runtime.exiger_rubrique(%L)))', t.nom, t.ecriture);
        EXECUTE format('DROP POLICY IF EXISTS droits_modification ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_modification ON public.%I FOR UPDATE '
                       'USING ((SELECT velmor_runtime.exiger_rubrique(%2$L))) '
                       'WITH CHECK ((SELECT velmor_runtime.exiger_rubrique(%2$L)))', t.nom, t.ecriture);
        EXECUTE format('DROP POLICY IF EXISTS droits_effacement ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_effacement ON public.%I FOR DELETE '
                       'USING ((SELECT velmor_runtime.exiger_rubrique(%L)))', t.nom, t.ecriture);
    END LOOP;
END
$$;

-- Merging two third parties moves the users' commercial from the old one to the new one: work of
-- a user allowed to merge, not a change of the users' rights, so it is done with the owner's
-- rights and touches that column alone.
CREATE OR REPLACE FUNCTION velmor_runtime.utilisateurs_remplacer_commercial(p_ancien uuid, p_nouveau uuid)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF NOT velmor_runtime.droit_actions(ARRAY['outils.fusion-tiers']) THEN
        RAISE EXCEPTION 'Votre groupe d''utilisateurs n''a pas le droit de fusionner des tiers.'
            USING ERRCODE = '42501';
    END IF;
    UPDATE public.utilisateurs SET commercial_id = p_nouveau WHERE commercial_id = p_ancien;
END
$$;

-- ---- the documents: pay slips, refused document categories, treasury accounts and exercises
--
-- A refused category is not a refused table: the documents of the categories, treasury accounts
-- and exercises the group is refused, and the pay slips (kind 20) of a group refused the
-- payroll, are left out of what the user's statements read, update or delete, so that every list
-- shows what its user may see; a document written into one of them raises the sentence that
-- names it. The rules that rebuild the accounts, the stock and the supplier links from the
-- documents run with the owner's rights (below), so that what one user may not see is never lost
-- from what another's save rebuilds. Rights entries with access 0 hide their category, as the
-- windows read them; the other access values stay with the windows.

-- The document categories hidden from the session's user: those of the documents and payments
-- rubrics, and the opening balance, movement and adjustment categories of the refused treasury
-- accounts.
CREATE OR REPLACE FUNCTION velmor_runtime.categories_refusees() RETURNS uuid[]
LANGUAGE plpgsql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN (
        SELECT coalesce(array_agg(DISTINCT s.id), '{}')
        FROM (SELECT unnest(velmor_runtime.entrees_refusees(ARRAY['documents', 'docreglement']))
              UNION ALL
              SELECT unnest(ARRAY[t.catfactinit_id, t.catfact_id, t.catregul_id])
              FROM public.tresorerie t
              WHERE t.id = ANY (velmor_runtime.entrees_refusees(ARRAY['tresors']))) s (id)
        WHERE s.id IS NOT NULL);
END
$$;

-- The payment modes that go to a treasury account refused to the session's user: the payments
-- (kinds 13 to 16) made in them are that account's movements.
CREATE OR REPLACE FUNCTION velmor_runtime.modes_refuses() RETURNS uuid[]
LANGUAGE plpgsql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN (
        SELECT coalesce(array_agg(r.id), '{}')
        FROM public.reglement r
        WHERE r.codecompte_id = ANY (velmor_runtime.entrees_refusees(ARRAY['tresors'])));
END
$$;

-- The exercises refused to the session's user: he may not open them, nor reach their documents.
CREATE OR REPLACE FUNCTION velmor_runtime.exercices_refuses() RETURNS uuid[]
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    RETURN velmor_runtime.entrees_refusees(ARRAY['exercice']);
END
$$;

-- How the session reads the documents: 1 every one (the dossier's administration, an
-- administrator, a group refused nothing of them), 2 those its group is not refused. A role
-- without an active user of the dossier has no group and no right (droit_actions): it reads no
-- pay slip, and its documents are not otherwise restricted, as before the rights came in.
CREATE OR REPLACE FUNCTION velmor_runtime.documents_filtres() RETURNS integer
LANGUAGE plpgsql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_admin  boolean;
    v_access jsonb;
BEGIN
    -- Read once a statement by every statement on the documents: the session's user as
    -- utilisateur_session finds him, and his rights, in this function's own statements.
    SELECT u.administrateur IS TRUE, g.access INTO v_admin, v_access
    FROM public.utilisateurs u
    LEFT JOIN public.usergroups g ON g.id = u.usergroup_id
    WHERE upper(u.username) = upper(session_user::text) AND coalesce(u.actif, true)
    ORDER BY u.id
    LIMIT 1;
    IF NOT FOUND THEN
        RETURN CASE WHEN velmor_runtime.session_administration() THEN 1 ELSE 2 END;
    END IF;
    IF v_admin THEN
        RETURN 1;
    END IF;
    -- refused the payroll (droit_rubrique), or some category of the documents
    IF EXISTS (SELECT 1
               FROM pg_catalog.jsonb_each(CASE WHEN pg_catalog.jsonb_typeof(v_access -> 'actions') = 'object'
                                               THEN v_access -> 'actions' ELSE '{}'::jsonb END) a
               WHERE lower(a.key) = ANY (velmor_runtime.actions_paie()) AND a.value IS DISTINCT FROM 'true'::jsonb)
       OR EXISTS (SELECT 1
                  FROM pg_catalog.jsonb_each(CASE WHEN pg_catalog.jsonb_typeof(v_access) = 'object'
                                                  THEN v_access ELSE '{}'::jsonb END) r
                  CROSS JOIN LATERAL pg_catalog.jsonb_array_elements(
                      CASE WHEN pg_catalog.jsonb_typeof(r.value) = 'array' THEN r.value ELSE '[]'::jsonb END) e
                  WHERE lower(r.key) IN ('documents', 'docreglement', 'tresors', 'exercice')
                    AND pg_catalog.jsonb_typeof(e) = 'object' AND (e ->> 'access') ~ '^\s*0+\s*$'
                    AND velmor_runtime.uuid_ou_null(e ->> 'uid') IS NOT NULL) THEN
        RETURN 2;
    END IF;
    RETURN 1;
END
$$;

-- True when the session's user may have a document of this kind, category, payment mode and
-- exercise, else raises the sentence that names what his group is refused (insufficient_privilege).
CREATE OR REPLACE FUNCTION velmor_runtime.exiger_document(p_typex integer, p_categorie uuid, p_mode uuid,
                                                          p_exercice uuid)
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_nom text;
BEGIN
    IF velmor_runtime.documents_filtres() = 1 THEN
        RETURN true;
    END IF;
    IF p_typex = 20 THEN
        PERFORM velmor_runtime.exiger_rubrique('paie');
    END IF;
    IF p_exercice = ANY (velmor_runtime.exercices_refuses()) THEN
        SELECT p.nom INTO v_nom FROM public.periodeclotures p WHERE p.id = p_exercice;
        RAISE EXCEPTION USING MESSAGE = velmor_runtime.phrase_refus('exercice', v_nom), ERRCODE = '42501';
    END IF;
    IF p_categorie = ANY (velmor_runtime.categories_refusees()) THEN
        SELECT concat_ws(' ', nullif(t.nocompte, ''), nullif(t.nombanque, '')) INTO v_nom
        FROM public.tresorerie t
        WHERE p_categorie IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
          AND t.id = ANY (velmor_runtime.entrees_refusees(ARRAY['tresors']))
        ORDER BY t.nocompte, t.id
        LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION USING MESSAGE = velmor_runtime.phrase_refus('tresorerie', v_nom), ERRCODE = '42501';
        END IF;
        SELECT c.categorie INTO v_nom FROM public.catfacture c WHERE c.id = p_categorie;
        RAISE EXCEPTION USING MESSAGE = velmor_runtime.phrase_refus('documents', v_nom), ERRCODE = '42501';
    END IF;
    IF p_typex BETWEEN 13 AND 16 AND p_mode = ANY (velmor_runtime.modes_refuses()) THEN
        SELECT concat_ws(' ', nullif(t.nocompte, ''), nullif(t.nombanque, '')) INTO v_nom
        FROM public.reglement r
        JOIN public.tresorerie t ON t.id = r.codecompte_id
        WHERE r.id = p_mode;
        RAISE EXCEPTION USING MESSAGE = velmor_runtime.phrase_refus('tresorerie', v_nom), ERRCODE = '42501';
    END IF;
    RETURN true;
END
$$;

-- The same for a line of the document p_document: true when the document is one the user sees
-- (or none: the foreign key answers for it), else the sentence of what hides it. With the
-- caller's rights, so that the user's own view of the documents decides.
CREATE OR REPLACE FUNCTION velmor_runtime.exiger_ligne(p_document uuid) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_document IS NULL OR EXISTS (SELECT 1 FROM public.facture f WHERE f.id = p_document) THEN
        RETURN true;
    END IF;
    RETURN velmor_runtime.exiger_document_id(p_document);
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.exiger_document_id(p_document uuid) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    d record;
BEGIN
    SELECT f.typex, f.codecat_id, f.codereglement_id, f.codeperiode_id INTO d
    FROM public.facture f WHERE f.id = p_document;
    IF NOT FOUND THEN
        RETURN true;
    END IF;
    RETURN velmor_runtime.exiger_document(d.typex, d.codecat_id, d.codereglement_id, d.codeperiode_id);
END
$$;

DO $$
DECLARE
    -- what a document row must be for the user to reach it; the rights are read once a statement
    visible constant text :=
        '(SELECT velmor_runtime.documents_filtres()) = 1 '
        'OR ((typex <> 20 OR (SELECT velmor_runtime.droit_rubrique(''paie''))) '
        '    AND NOT coalesce(codecat_id = ANY ((SELECT velmor_runtime.categories_refusees())::uuid[]), false) '
        '    AND NOT coalesce(codeperiode_id = ANY ((SELECT velmor_runtime.exercices_refuses())::uuid[]), false) '
        '    AND NOT (typex BETWEEN 13 AND 16 '
        '             AND coalesce(codereglement_id = ANY ((SELECT velmor_runtime.modes_refuses())::uuid[]), false)))';
    ecrit constant text :=
        '(SELECT velmor_runtime.documents_filtres()) = 1 '
        'OR velmor_runtime.exiger_document(typex, codecat_id, codereglement_id, codeperiode_id)';
    -- a line: that of its document, as the user sees the documents
    ligne constant text :=
        '(SELECT velmor_runtime.documents_filtres()) = 1 '
        'OR codefact_id IS NULL OR EXISTS (SELECT 1 FROM public.facture f WHERE f.id = codefact_id)';
    ligne_ecrite constant text :=
        '(SELECT velmor_runtime.documents_filtres()) = 1 OR velmor_runtime.exiger_ligne(codefact_id)';
    t record;
BEGIN
    FOR t IN SELECT * FROM (VALUES ('facture', visible, ecrit), ('listfacture', ligne, ligne_ecrite)) v (nom, lu, ecrit) LOOP
        EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.nom);
        EXECUTE format('DROP POLICY IF EXISTS droits_lecture ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_lecture ON public.%I FOR SELECT USING (%s)', t.nom, t.lu);
        EXECUTE format('DROP POLICY IF EXISTS droits_ajout ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_ajout ON public.%I FOR INSERT WITH CHECK (%s)', t.nom, t.ecrit);
        EXECUTE format('DROP POLICY IF EXISTS droits_modification ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_modification ON public.%I FOR UPDATE USING (%s) WITH CHECK (%s)',
                       t.nom, t.lu, t.ecrit);
        EXECUTE format('DROP POLICY IF EXISTS droits_effacement ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_effacement ON public.%I FOR DELETE USING (%s)', t.nom, t.lu);
    END LOOP;
END
$$;

-- The condition that the document a column names is one the user sees (or none).
CREATE OR REPLACE FUNCTION velmor_runtime.document_vu(p_colonne text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT format('(%1$I IS NULL OR EXISTS (SELECT 1 FROM public.facture f WHERE f.id = %1$I))', p_colonne)
$$;

-- ---- what is kept from the documents: the third parties' account movements and balances, the
-- stock movements of the lines, the documents' link groups and due dates
--
-- A row that comes from a document the user cannot see is left out of his reads, by the same
-- rule as its document's (the user's own view of facture and listfacture decides), and so are
-- the account movements and balances of the employees (third parties of kind 7) for a group
-- refused the payroll. Writes go as before: the rules that write these tables from the documents
-- run with the owner's rights (below), and what a user's statement updates or deletes is what
-- he reads.
DO $$
DECLARE
    tous constant text := '(SELECT velmor_runtime.documents_filtres()) = 1';
    paie constant text := '(SELECT velmor_runtime.droit_rubrique(''paie''))';
    salarie constant text :=
        'EXISTS (SELECT 1 FROM public.client c WHERE c.id = codecli_id AND c.typex = 7)';
    t record;
BEGIN
    FOR t IN
        SELECT v.nom, tous || ' OR (' || v.lu || ')' AS lu
        FROM (VALUES
                ('comptemvt', velmor_runtime.document_vu('codefact_id') || ' AND (' || paie || ' OR NOT ' || salarie || ')'),
                ('soldeactuel', paie || ' OR NOT ' || salarie),
                ('mvtstockart', 'codelistfact_id IS NULL '
                                'OR EXISTS (SELECT 1 FROM public.listfacture l WHERE l.id = codelistfact_id)'),
                ('lienfactmvt', velmor_runtime.document_vu('codefact_id') || ' AND '
                                || velmor_runtime.document_vu('codecolle_id')),
                ('echeances', velmor_runtime.document_vu('codefact_id') || ' AND '
                              || velmor_runtime.document_vu('codefactcolle_id')),
                ('facture_echeancier', velmor_runtime.document_vu('facture_id'))) v (nom, lu)
    LOOP
        EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.nom);
        EXECUTE format('DROP POLICY IF EXISTS droits_lecture ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_lecture ON public.%I FOR SELECT USING (%s)', t.nom, t.lu);
        EXECUTE format('DROP POLICY IF EXISTS droits_ajout ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_ajout ON public.%I FOR INSERT WITH CHECK (true)', t.nom);
        EXECUTE format('DROP POLICY IF EXISTS droits_modification ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_modification ON public.%I FOR UPDATE USING (%s) WITH CHECK (true)',
                       t.nom, t.lu);
        EXECUTE format('DROP POLICY IF EXISTS droits_effacement ON public.%I', t.nom);
        EXECUTE format('CREATE POLICY droits_effacement ON public.%I FOR DELETE USING (%s)', t.nom, t.lu);
    END LOOP;
END
$$;

-- The views of the documents that users read keep the user's own view of them.
ALTER VIEW public.v_facture_complete SET (security_invoker = true);
ALTER VIEW public.v_listfacture_complete SET (security_invoker = true);
ALTER VIEW public.facture_client_passager SET (security_invoker = true);
ALTER VIEW public.facture_importation SET (security_invoker = true);
ALTER VIEW public.stockmvt SET (security_invoker = true);
ALTER VIEW public.tresormvt SET (security_invoker = true);
-- The movements the lines imply: the rules that rebuild the stock from them run with the owner's
-- rights and read every line; a user reads those of his own documents.
ALTER VIEW velmor_runtime.mouvements_lignes SET (security_invoker = true);

-- The rules that rebuild from the documents (the third parties' accounts, the stock and the
-- movements of erased lines, the supplier links of the articles, the documents' link groups) and
-- the merges that move every document of a third party or
-- an article: with the owner's rights, whoever fires them, so that they read and move every
-- document. Their own names are resolved in the dossier's schema first (a name the user makes
-- in his temporary schema hides none of them). Not the passes that note in the transaction's
-- settings what they have done (velmor.stock_doc): a function with settings of its own takes
-- them back when it ends; they read only the lines of the user's own documents.
DO $$
DECLARE
    f text;
BEGIN
    FOREACH f IN ARRAY ARRAY[
        'public.comptemvt_rebatir(uuid[])',
        'velmor_runtime.regles_compte_modifiees()',
        'velmor_runtime.artfour_factures()',
        'velmor_runtime.artfour_lignes_effacees()',
        'velmor_runtime.artfour_suivre(uuid[], uuid, uuid)',
        'velmor_runtime.artfour_rebatir(uuid[], uuid)',
        'velmor_runtime.stock_suivre_lignes(uuid[], uuid, boolean)',
        'velmor_runtime.stock_documents_supprimes()',
        'velmor_runtime.mouvements_cle_retiree()',
        'velmor_runtime.mouvements_lignes_effacees()',
        'velmor_runtime.stock_lignes_videes()',
        'velmor_runtime.mouvements_articles_vides()',
        'velmor_runtime.lienfactmvt_regrouper(uuid[])',
        'velmor_runtime.stock_reconstruire(uuid)',
        'public.recalculate_stock_ledger(uuid, uuid, uuid, uuid, uuid)',
        'public.fusion_tiers(uuid, uuid, boolean)',
        'public.fusion_articles(uuid, uuid, boolean)']
    LOOP
        EXECUTE format('ALTER FUNCTION %s SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp', f);
    END LOOP;
END
$$;
