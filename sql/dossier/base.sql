-- What every other script of the dossier relies on: uuidv7() for the keys, the velmor_runtime
-- schema of the helper functions, dblink (copying a dossier reads the source dossier through it)
-- and the session-context functions that column defaults call (so they exist before any table).
\ir ../common/000_uuidv7.sql

CREATE SCHEMA IF NOT EXISTS velmor_runtime;

CREATE EXTENSION IF NOT EXISTS dblink;

-- The body of get_current_user_id() reads UTILISATEURS, made later with the other tables: its
-- body is checked when it runs, not now.
SET check_function_bodies = off;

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
