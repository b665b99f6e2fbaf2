-- Users: the schema version and replication presence, the roles of the users and their removal.

-- The schema version of the dossier.
CREATE OR REPLACE FUNCTION public.get_version() RETURNS integer
LANGUAGE sql STABLE AS $$
    -- A dossier made by the program has its version in the sequence until a company row exists.
    SELECT coalesce(nullif((SELECT versionno FROM entreprise ORDER BY id LIMIT 1), 0),
                    (SELECT last_value::integer FROM version_no WHERE is_called), 0)
$$;

-- Whether the dossier carries the replication schema; with the owner's rights, since looking a
-- table up needs the use of its schema, which the users' roles have not.
CREATE OR REPLACE FUNCTION public.get_current_sym_present() RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT CASE WHEN to_regclass('sym.sym_node') IS NULL THEN 0 ELSE 1 END
$$;

-- The replication state of this dossier in one row: whether it carries the replication schema
-- "sym", its node (identity, external id, group, registration address, enabled), the last
-- heartbeat of its node, how many nodes are enabled, the outgoing batches waiting and in error,
-- the incoming batches in error and the message of the latest batch in error. Without the
-- schema: sym_present false and nothing else. The schema belongs to the replication service:
-- each of its tables is read only when it exists, through dynamic statements, with the owner's
-- rights (the users' roles have none on that schema, whose batches hold rows of every table).
CREATE OR REPLACE FUNCTION public.sym_etat_dossier()
RETURNS TABLE (sym_present boolean, node_id text, external_id text, node_group_id text, sync_url text,
               sync_enabled boolean, heartbeat_time timestamptz, nb_noeuds_actifs integer,
               lots_sortants_attente integer, lots_sortants_erreur integer, lots_entrants_erreur integer,
               dernier_message_erreur text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_sortants boolean := to_regclass('sym.sym_outgoing_batch') IS NOT NULL;
    v_entrants boolean := to_regclass('sym.sym_incoming_batch') IS NOT NULL;
    v_erreurs text[] := '{}';
BEGIN
    sym_present := to_regclass('sym.sym_node') IS NOT NULL;
    nb_noeuds_actifs := 0;
    lots_sortants_attente := 0;
    lots_sortants_erreur := 0;
    lots_entrants_erreur := 0;
    IF NOT sym_present THEN
        RETURN NEXT;
        RETURN;
    END IF;
    IF to_regclass('sym.sym_node_identity') IS NOT NULL THEN
        EXECUTE 'SELECT node_id::text FROM sym.sym_node_identity LIMIT 1' INTO node_id;
    END IF;
    IF node_id IS NOT NULL THEN
        EXECUTE 'SELECT external_id::text, node_group_id::text, sync_url::text, sync_enabled = 1
                   FROM sym.sym_node WHERE node_id = $1'
            INTO external_id, node_group_id, sync_url, sync_enabled USING node_id;
        IF to_regclass('sym.sym_node_host') IS NOT NULL THEN
            EXECUTE 'SELECT max(heartbeat_time)::timestamptz FROM sym.sym_node_host WHERE node_id = $1'
                INTO heartbeat_time USING node_id;
        END IF;
    END IF;
    EXECUTE 'SELECT count(*)::integer FROM sym.sym_node WHERE sync_enabled = 1' INTO nb_noeuds_actifs;
    IF v_sortants THEN
        EXECUTE $q$SELECT (count(*) FILTER (WHERE status NOT IN ('OK', 'IG', 'ER')))::integer,
                          (count(*) FILTER (WHERE status = 'ER'))::integer
                     FROM sym.sym_outgoing_batch$q$
            INTO lots_sortants_attente, lots_sortants_erreur;
    END IF;
    IF v_entrants THEN
        EXECUTE $q$SELECT (count(*) FILTER (WHERE status = 'ER'))::integer FROM sym.sym_incoming_batch$q$
            INTO lots_entrants_erreur;
    END IF;
    IF v_sortants THEN
        v_erreurs := array_append(v_erreurs, 'SELECT sql_message, last_update_time FROM sym.sym_outgoing_batch
                                              WHERE status = ''ER'' AND sql_message IS NOT NULL');
    END IF;
    IF v_entrants THEN
        v_erreurs := array_append(v_erreurs, 'SELECT sql_message, last_update_time FROM sym.sym_incoming_batch
                                              WHERE status = ''ER'' AND sql_message IS NOT NULL');
    END IF;
    IF cardinality(v_erreurs) > 0 THEN
        EXECUTE 'SELECT sql_message::text FROM (' || array_to_string(v_erreurs, ' UNION ALL ') ||
                ') e ORDER BY last_update_time DESC NULLS LAST LIMIT 1'
            INTO dernier_message_erreur;
    END IF;
    RETURN NEXT;
END
$$;

CREATE OR REPLACE FUNCTION public.get_current_powersync_present() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN to_regnamespace('powersync') IS NULL THEN 0 ELSE 1 END
$$;

-- Gives a user's role what it needs on this dossier (velmor_runtime.accorder_droits_role); the
-- caller is the superuser and has created the role. The administrator flag is kept for databases
-- that grant more to them.
CREATE OR REPLACE FUNCTION velmor_runtime.provision_user_role(auser uuid, arole name, aadmin boolean)
RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
    IF auser IS NULL OR arole IS NULL THEN
        RETURN false;
    END IF;
    PERFORM velmor_runtime.accorder_droits_role(arole);
    RETURN true;
END
$$;

-- Ends a user's open connections to this dossier; the number of connections ended.
CREATE OR REPLACE FUNCTION velmor_runtime.retirer_connexion_utilisateur(auser uuid, arole name)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    vrole name := arole;
    n integer := 0;
BEGIN
    IF vrole IS NULL THEN
        SELECT u.username INTO vrole FROM public.utilisateurs u WHERE u.id = auser;
    END IF;
    IF vrole IS NULL OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = vrole) THEN
        RETURN 0;
    END IF;
    SELECT count(pg_terminate_backend(a.pid)) INTO n FROM pg_stat_activity a
    WHERE a.usename = vrole AND a.datname = current_database() AND a.pid <> pg_backend_pid();
    RETURN n;
END
$$;

-- Deletes a user of the dossier with their own settings (event registrations, window settings,
-- grid formats); true when the user was deleted. A user that rows of the dossier name (documents,
-- articles, third parties, entries… through a column iduser_id or utilisateur_id) is kept and
-- deactivated instead, and the answer is false. The operations log is history and keeps nobody.
-- The role is cluster-wide and may serve other dossiers: it is left to the administrator.
CREATE OR REPLACE FUNCTION velmor_runtime.supprimer_utilisateur(auser uuid) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    c record;
    utilise boolean := false;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM public.utilisateurs WHERE id = auser) THEN
        RETURN false;
    END IF;
    FOR c IN
        SELECT k.table_name, k.column_name
        FROM information_schema.columns k
        JOIN information_schema.tables t
          ON t.table_schema = k.table_schema AND t.table_name = k.table_name AND t.table_type = 'BASE TABLE'
        WHERE k.table_schema = 'public' AND k.column_name IN ('iduser_id', 'utilisateur_id')
          AND k.data_type = 'uuid'
          AND k.table_name NOT IN ('utilisateurs', 'journal', 'conditionsformat')
    LOOP
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM public.%I WHERE %I = $1)', c.table_name, c.column_name)
            INTO utilise USING auser;
        EXIT WHEN utilise;
    END LOOP;
    IF utilise THEN
        UPDATE public.utilisateurs SET actif = false WHERE id = auser;
        RETURN false;
    END IF;
    DELETE FROM registevent WHERE iduser = auser;
    DELETE FROM saveparamfenetres WHERE iduser = auser;
    DELETE FROM conditionsformat WHERE iduser_id = auser;
    DELETE FROM utilisateurs WHERE id = auser;
    RETURN FOUND;
END
$$;

-- ---- the rights of the session's user, as the server enforces them
--
-- The user is the login role of the session (session_user), not the role a function of the
-- dossier runs as: these functions run with their owner's rights so that a user's own temporary
-- tables or search path change nothing of what they read, and they name every object with its
-- schema.

-- Whether the session is the dossier's administration: the superuser, a role
-- that row security does not bind, or the owner of the database (the schema scripts, backups,
-- the administration windows).
CREATE OR REPLACE FUNCTION velmor_runtime.session_administration() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce((SELECT r.rolsuper OR r.rolbypassrls FROM pg_catalog.pg_roles r
                     WHERE r.rolname = session_user), false)
        OR pg_catalog.pg_has_role(session_user,
                                  (SELECT d.datdba FROM pg_catalog.pg_database d
                                   WHERE d.datname = pg_catalog.current_database()), 'MEMBER')
$$;

-- The session's user: his row of the dossier's users when he is an active one.
CREATE OR REPLACE FUNCTION velmor_runtime.utilisateur_session()
RETURNS TABLE (id uuid, administrateur boolean, access jsonb)
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT u.id, u.administrateur IS TRUE, g.access
    FROM public.utilisateurs u
    LEFT JOIN public.usergroups g ON g.id = u.usergroup_id
    WHERE upper(u.username) = upper(session_user::text) AND coalesce(u.actif, true)
    ORDER BY u.id
    LIMIT 1
$$;

-- Whether the session's user may run every action of p_actions: an administrator of the dossier
-- may, and another user may unless the rights document of his group (usergroups.access ->
-- 'actions') lists one of them with another value than true. A session without such a user row
-- may when it is the dossier's administration, and may not otherwise (a deactivated user whose
-- role is left, a role the dossier does not know).
CREATE OR REPLACE FUNCTION velmor_runtime.droit_actions(p_actions text[]) RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce((
        SELECT u.administrateur OR NOT EXISTS (
                   SELECT 1
                   FROM pg_catalog.jsonb_each(CASE WHEN pg_catalog.jsonb_typeof(u.access -> 'actions') = 'object'
                                                   THEN u.access -> 'actions' ELSE '{}'::jsonb END) a
                   WHERE lower(a.key) IN (SELECT lower(x) FROM unnest(p_actions) x)
                     AND a.value IS DISTINCT FROM 'true'::jsonb)
        FROM velmor_runtime.utilisateur_session() u), velmor_runtime.session_administration())
$$;

-- Whether the session's user is an administrator of the dossier; without a user row, whether the
-- session is the dossier's administration.
CREATE OR REPLACE FUNCTION velmor_runtime.droit_administrateur() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce((SELECT u.administrateur FROM velmor_runtime.utilisateur_session() u),
                    velmor_runtime.session_administration())
$$;

-- The actions of the payroll's rubric (lower case): the payroll run and the pay book.
CREATE OR REPLACE FUNCTION velmor_runtime.actions_paie() RETURNS text[]
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ARRAY['charges.paie-preparation', 'charges.livre-paie']
$$;

-- The rubrics whose data the server keeps from a group that is refused them:
--   comptabilite           reading the accounting data: the right "comptabilite.consulter"
--   comptabilite_ecriture  writing it: that right and one of those that write (generate,
--                          validate, letter); the functions check which one they need
--   paie                   the payroll and the employees' files: the payroll run and the pay
--                          book ("charges.paie-preparation", "charges.livre-paie")
--   utilisateurs           writing the users, the groups and their rights: an administrator
CREATE OR REPLACE FUNCTION velmor_runtime.droit_rubrique(p_rubrique text) RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE p_rubrique
        WHEN 'comptabilite' THEN velmor_runtime.droit_actions(ARRAY['comptabilite.consulter'])
        WHEN 'comptabilite_ecriture' THEN
            velmor_runtime.droit_actions(ARRAY['comptabilite.consulter'])
            AND (velmor_runtime.droit_actions(ARRAY['comptabilite.generer'])
                 OR velmor_runtime.droit_actions(ARRAY['comptabilite.valider'])
                 OR velmor_runtime.droit_actions(ARRAY['comptabilite.lettrer']))
        WHEN 'paie' THEN velmor_runtime.droit_actions(velmor_runtime.actions_paie())
        WHEN 'utilisateurs' THEN velmor_runtime.droit_administrateur()
        ELSE false
    END
$$;

-- The ids of the categories that one of the rubrics (keys of the rights document, lower case)
-- of the session user's group hides: its entries with access 0, as the windows read them. The
-- documents' row security reads it (fonctions/droits_serveur.sql).
CREATE OR REPLACE FUNCTION velmor_runtime.entrees_refusees(p_rubriques text[]) RETURNS uuid[]
-- plpgsql, as those below: their statements are planned once a session, not at every statement
-- whose policies read them
LANGUAGE plpgsql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN (
        SELECT coalesce(array_agg(DISTINCT c.id), '{}')
        FROM velmor_runtime.utilisateur_session() u
        CROSS JOIN LATERAL pg_catalog.jsonb_each(CASE WHEN pg_catalog.jsonb_typeof(u.access) = 'object'
                                                      THEN u.access ELSE '{}'::jsonb END) r
        CROSS JOIN LATERAL pg_catalog.jsonb_array_elements(CASE WHEN pg_catalog.jsonb_typeof(r.value) = 'array'
                                                                THEN r.value ELSE '[]'::jsonb END) e
        CROSS JOIN LATERAL (SELECT CASE WHEN pg_catalog.jsonb_typeof(e) = 'object'
                                        THEN velmor_runtime.uuid_ou_null(e ->> 'uid') END AS id) c
        WHERE NOT u.administrateur AND lower(r.key) = ANY (p_rubriques)
          AND (e ->> 'access') ~ '^\s*0+\s*$' AND c.id IS NOT NULL);
END
$$;

-- The sentence that tells a user what is refused to his group.
CREATE OR REPLACE FUNCTION velmor_runtime.phrase_refus(p_rubrique text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE p_rubrique
        WHEN 'comptabilite' THEN 'Votre groupe d''utilisateurs n''a pas accès à la comptabilité.'
        WHEN 'comptabilite_ecriture' THEN 'Votre groupe d''utilisateurs n''a pas le droit de modifier la comptabilité.'
        WHEN 'paie' THEN 'Votre groupe d''utilisateurs n''a pas accès à la paie ni aux dossiers des salariés.'
        WHEN 'utilisateurs' THEN 'Seul un administrateur du dossier peut modifier les utilisateurs, les groupes et leurs droits.'
        WHEN 'documents' THEN 'Votre groupe d''utilisateurs n''a pas accès à ces documents.'
        WHEN 'tresorerie' THEN 'Votre groupe d''utilisateurs n''a pas accès à ce compte de trésorerie.'
        WHEN 'exercice' THEN 'Votre groupe d''utilisateurs n''a pas accès à cet exercice.'
        ELSE 'Votre groupe d''utilisateurs n''a pas accès à ces données.'
    END
$$;

-- The sentence for one category of a rubric, named (a document category, a treasury account, an
-- exercise);
-- without a name, the rubric's own.
CREATE OR REPLACE FUNCTION velmor_runtime.phrase_refus(p_rubrique text, p_nom text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE
        WHEN nullif(btrim(p_nom), '') IS NULL THEN velmor_runtime.phrase_refus(p_rubrique)
        WHEN p_rubrique = 'documents'
            THEN format('Votre groupe d''utilisateurs n''a pas accès aux documents de la catégorie « %s ».', btrim(p_nom))
        WHEN p_rubrique = 'tresorerie'
            THEN format('Votre groupe d''utilisateurs n''a pas accès au compte de trésorerie « %s ».', btrim(p_nom))
        WHEN p_rubrique = 'exercice'
            THEN format('Votre groupe d''utilisateurs n''a pas accès à l''exercice « %s ».', btrim(p_nom))
        ELSE velmor_runtime.phrase_refus(p_rubrique)
    END
$$;

-- True when the session's user holds the rubric, else raises the sentence that names it
-- (insufficient_privilege). Row security policies call it once a statement, as (SELECT ...).
-- Parallel safe, as all of these: a statement that reads the entries in parallel stays so.
CREATE OR REPLACE FUNCTION velmor_runtime.exiger_rubrique(p_rubrique text) RETURNS boolean
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    IF velmor_runtime.droit_rubrique(p_rubrique) THEN
        RETURN true;
    END IF;
    RAISE EXCEPTION USING MESSAGE = velmor_runtime.phrase_refus(p_rubrique), ERRCODE = '42501';
END
$$;
