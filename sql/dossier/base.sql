-- What every other script of the dossier relies on: uuidv7() for the keys, the velmor_runtime
-- schema of the helper functions, dblink (copying a dossier reads the source dossier through it)
-- and the session-context functions that column defaults call (so they exist before any table).
\ir ../common/000_uuidv7.sql

CREATE SCHEMA IF NOT EXISTS velmor_runtime;

CREATE EXTENSION IF NOT EXISTS dblink;

-- Functions of extensions that reach other databases, servers or the server's files (dblink's
-- connections and remote commands, foreign servers, file access) are for the administration
-- connection only: executable by neither PUBLIC nor the users' roles (the superuser keeps them).
-- Runs at every load and at the end of every schema update.
CREATE OR REPLACE FUNCTION velmor_runtime.revoquer_fonctions_externes() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    r record;
BEGIN
    FOR f IN
        SELECT p.oid::regprocedure AS fonction, p.proacl
        FROM pg_proc p
        JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
        JOIN pg_extension e ON e.oid = d.refobjid
        WHERE e.extname IN ('dblink', 'postgres_fdw', 'file_fdw', 'adminpack')
    LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f.fonction);
        FOR r IN
            SELECT DISTINCT g.rolname
            FROM aclexplode(f.proacl) x JOIN pg_roles g ON g.oid = x.grantee
            WHERE NOT g.rolsuper
        LOOP
            EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM %I', f.fonction, r.rolname);
        END LOOP;
    END LOOP;
END
$$;
SELECT velmor_runtime.revoquer_fonctions_externes();

-- What a user's role needs on this dossier: connecting (and its temporary tables), reading and
-- writing every table and view of the schemas the program's work reaches, their sequences, and
-- executing their functions, except those of the extensions above. The same rights go to
-- whatever the owner of the dossier (or the superuser updating it) creates later, so that a
-- table, view or function a schema update adds is open to the users already there. The
-- replication schema stays closed to them (its batches hold rows of every table): what the
-- program reads of it goes through functions of the dossier's owner. The caller is the superuser.
CREATE OR REPLACE FUNCTION velmor_runtime.accorder_droits_role(arole name) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_createur name;
BEGIN
    EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), arole);
    EXECUTE format('GRANT USAGE ON SCHEMA public, velmor_runtime TO %I', arole);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public, velmor_runtime TO %I',
                   arole);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public, velmor_runtime TO %I', arole);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA public, velmor_runtime TO %I', arole);
    FOR v_createur IN
        SELECT DISTINCT r.rolname FROM pg_roles r
        WHERE r.oid = (SELECT d.datdba FROM pg_database d WHERE d.datname = current_database())
           OR r.rolname = current_user
    LOOP
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA public, velmor_runtime '
                       'GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I', v_createur, arole);
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA public, velmor_runtime '
                       'GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %I', v_createur, arole);
        EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA public, velmor_runtime '
                       'GRANT EXECUTE ON ROUTINES TO %I', v_createur, arole);
    END LOOP;
    PERFORM velmor_runtime.revoquer_fonctions_externes();
END
$$;

-- The body of get_current_user_id() reads UTILISATEURS, made later with the other tables: its
-- body is checked when it runs, not now.
SET check_function_bodies = off;

-- The user of the running session: the active row whose user name is the role the session acts
-- as (its login, or the role it took with SET ROLE); else its login's, which is what a function
-- run with its owner's rights still knows of the session.
CREATE OR REPLACE FUNCTION public.get_current_user_id() RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT u.id FROM public.utilisateurs u
    WHERE upper(u.username) IN (upper(session_user::text), upper(current_user::text)) AND coalesce(u.actif, true)
    ORDER BY upper(u.username) = upper(current_user::text) DESC
    LIMIT 1
$$;

-- The replication node of this database: '' while the dossier is not replicated; a replication
-- schema without a node identity raises the error the program recognises. Run with the owner's
-- rights: users read the node (column defaults, the login), never the replication schema.
CREATE OR REPLACE FUNCTION public.get_current_noeud() RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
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

RESET check_function_bodies;

-- Adds the foreign key p_nom (p_definition, "FOREIGN KEY (col) REFERENCES table (id) ...") to
-- p_table unless it has it. The rows already there are checked too; on a dossier where some of
-- them point to nothing the key is kept for the rows written from now on, and a warning says so
-- (the update goes on: those rows are the user's data, never removed here).
CREATE OR REPLACE FUNCTION velmor_runtime.cle_etrangere(p_table regclass, p_nom name, p_definition text)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = p_table AND conname = p_nom) THEN
        RETURN;
    END IF;
    EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I %s NOT VALID', p_table, p_nom, p_definition);
    BEGIN
        EXECUTE format('ALTER TABLE %s VALIDATE CONSTRAINT %I', p_table, p_nom);
    EXCEPTION WHEN foreign_key_violation THEN
        RAISE WARNING 'clé % : des lignes de % ne désignent aucune ligne existante; la clé ne vaut que pour les lignes écrites désormais',
            p_nom, p_table;
    END;
END
$$;
