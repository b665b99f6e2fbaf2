-- Users of the dossier and their roles. Every user logs in under a PostgreSQL role of their own
-- whose name is UTILISATEURS.USERNAME; the functions below tell the program who is connected,
-- give a role its rights on the dossier, and withdraw or delete a user. The dossier's company
-- row, the user event registrations and the replication probes live here too.

CREATE SCHEMA IF NOT EXISTS velmor_runtime;

ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS masquerachat boolean NOT NULL DEFAULT false;

CREATE TABLE IF NOT EXISTS utilisateurs (
    id                uuid PRIMARY KEY DEFAULT uuidv7(),
    username          text NOT NULL,
    nom               text NOT NULL DEFAULT '',
    usergroup_id      uuid REFERENCES usergroups (id),
    actif             boolean DEFAULT true,
    administrateur    boolean DEFAULT false,
    notmodifdate      boolean DEFAULT false,
    autoristockneg    boolean DEFAULT false,
    periodedeb        date,
    periodefin        date,
    nbjours           integer,
    mag_id            uuid,
    artdepot_id       uuid,
    catclient_id      uuid,
    datedeb           date,
    datefin           date,
    platform          text,
    cessionuser       integer,
    suivigps          boolean,
    controleurcession boolean,
    heuretravdeb      timestamp,
    heuretravfin      timestamp,
    commercial_id     uuid,
    objectif          numeric(18, 2)
);
CREATE UNIQUE INDEX IF NOT EXISTS utilisateurs_username_uk ON utilisateurs (upper(username));

-- Events a user registered for (alerts of the main window).
CREATE TABLE IF NOT EXISTS registevent (
    id     uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser uuid NOT NULL,
    event  text NOT NULL DEFAULT '',
    datecreation timestamptz NOT NULL DEFAULT now()
);

-- The company the dossier keeps the books of: one row.
CREATE TABLE IF NOT EXISTS entreprise (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    nom       text NOT NULL DEFAULT '',
    versionno integer NOT NULL DEFAULT 0
);
INSERT INTO entreprise (nom) SELECT '' WHERE NOT EXISTS (SELECT 1 FROM entreprise);

CREATE SEQUENCE IF NOT EXISTS version_no;
CREATE SEQUENCE IF NOT EXISTS disable_connect START WITH 1 INCREMENT BY 1 MINVALUE 0;

-- The schema version of the dossier.
CREATE OR REPLACE FUNCTION public.get_version() RETURNS integer
LANGUAGE sql STABLE AS $$
    -- A dossier made by the program has its version in the sequence until a company row exists.
    SELECT coalesce(nullif((SELECT versionno FROM entreprise ORDER BY id LIMIT 1), 0),
                    (SELECT last_value::integer FROM version_no WHERE is_called), 0)
$$;

-- The user of the running session: the active row whose user name is the connected role.
CREATE OR REPLACE FUNCTION public.get_current_user_id() RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT u.id FROM public.utilisateurs u
    WHERE upper(u.username) = upper(current_user::text) AND coalesce(u.actif, true)
    LIMIT 1
$$;

-- The replication node of this database: '' while the dossier is not replicated; a replication
-- schema without a node identity raises the error the program recognises.
CREATE OR REPLACE FUNCTION public.get_current_noeud() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text;
BEGIN
    IF to_regclass('sym.sym_node_identity') IS NULL THEN
        RETURN '';
    END IF;
    EXECUTE 'SELECT node_id FROM sym.sym_node_identity LIMIT 1' INTO v;
    IF v IS NULL THEN
        RAISE EXCEPTION 'Identite de noeud SymmetricDS absente';
    END IF;
    RETURN v;
END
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
