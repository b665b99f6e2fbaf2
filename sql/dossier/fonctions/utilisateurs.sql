-- Users: the schema version and replication presence, the roles of the users and their removal.

-- The schema version of the dossier.
CREATE OR REPLACE FUNCTION public.get_version() RETURNS integer
LANGUAGE sql STABLE AS $$
    -- A dossier made by the program has its version in the sequence until a company row exists.
    SELECT coalesce(nullif((SELECT versionno FROM entreprise ORDER BY id LIMIT 1), 0),
                    (SELECT last_value::integer FROM version_no WHERE is_called), 0)
$$;

CREATE OR REPLACE FUNCTION public.get_current_sym_present() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN to_regclass('sym.sym_node') IS NULL THEN 0 ELSE 1 END
$$;

CREATE OR REPLACE FUNCTION public.get_current_powersync_present() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN to_regnamespace('powersync') IS NULL THEN 0 ELSE 1 END
$$;

-- Gives a user's role what it needs on this dossier; the caller is the superuser and has
-- created the role. The administrator flag is kept for databases that grant more to them.
CREATE OR REPLACE FUNCTION velmor_runtime.provision_user_role(auser uuid, arole name, aadmin boolean)
RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
    IF auser IS NULL OR arole IS NULL THEN
        RETURN false;
    END IF;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), arole);
    EXECUTE format('GRANT USAGE ON SCHEMA public, velmor_runtime TO %I', arole);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %I', arole);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %I', arole);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public, velmor_runtime TO %I', arole);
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
