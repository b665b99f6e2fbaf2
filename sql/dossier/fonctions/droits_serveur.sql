-- What the groups' rights protect, enforced by the server whatever statement a user's role sends
-- (a report model, a user list, a script, plain psql): the accounting data, the payroll and the
-- employees' files, and the users, groups and rights tables. Row security keyed on the session
-- user's group (velmor_runtime.droit_rubrique, fonctions/utilisateurs.sql); the rule is read once
-- a statement (an init plan) and a refused user gets the sentence that names the rubric. The
-- owner of the tables and the superuser are not bound by it, so the dossier's loads, backups and
-- administration, foreign keys and the functions that run as the owner keep their whole view.
-- Saving documents, third parties, payments and stock writes none of these tables, so a user
-- refused accounting and payroll does that work as before. The documents and their lines are not
-- filtered, pay slips (kind 20) included: the rules of the third parties' accounts and of the
-- stock rebuild their rows from the documents as the user whose save or tool fires them, and a
-- document left out of what they read would be movements lost. Runs again on any dossier.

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
