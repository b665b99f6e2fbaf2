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

-- Deletes a user of the dossier with their event registrations; true when the user existed.
-- The role is cluster-wide and may serve other dossiers: it is left to the administrator.
CREATE OR REPLACE FUNCTION velmor_runtime.supprimer_utilisateur(auser uuid) RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM registevent WHERE iduser = auser;
    DELETE FROM utilisateurs WHERE id = auser;
    RETURN FOUND;
END
$$;
