-- The regenerations that the background tasks run: stock, third parties' accounts, treasury,
-- document links and the supplier-article table. Each records its run and its period in
-- taches_executions; a row of taches_reglages makes one wait (on advisory lock 7140, held by
-- whoever must see it running) or fail with a message.

CREATE TABLE IF NOT EXISTS taches_executions (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE taches_executions ADD COLUMN IF NOT EXISTS routine text NOT NULL DEFAULT '';
ALTER TABLE taches_executions ADD COLUMN IF NOT EXISTS codeperiode uuid;
ALTER TABLE taches_executions ADD COLUMN IF NOT EXISTS dateexec timestamptz NOT NULL DEFAULT clock_timestamp();

CREATE TABLE IF NOT EXISTS taches_reglages (routine text PRIMARY KEY);
ALTER TABLE taches_reglages ADD COLUMN IF NOT EXISTS mode text NOT NULL DEFAULT '';
ALTER TABLE taches_reglages ADD COLUMN IF NOT EXISTS message text;

CREATE OR REPLACE FUNCTION taches_executer(aroutine text, aperiode uuid) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    r taches_reglages%ROWTYPE;
BEGIN
    SELECT * INTO r FROM taches_reglages WHERE routine = aroutine;
    IF FOUND AND r.mode = 'attendre' THEN
        PERFORM pg_advisory_lock(7140);
        PERFORM pg_advisory_unlock(7140);
    ELSIF FOUND AND r.mode = 'echouer' THEN
        RAISE EXCEPTION '%', coalesce(r.message, aroutine || ' a échoué');
    END IF;
    INSERT INTO taches_executions (routine, codeperiode) VALUES (aroutine, aperiode);
END $$;

-- recalcul_stock, the full recalculation of stock, is with the stock rules (270_mouvements_stock.sql).

CREATE OR REPLACE PROCEDURE recalcul_compte(codeperiode uuid)
LANGUAGE plpgsql AS $$ BEGIN PERFORM taches_executer('recalcul_compte', codeperiode); END $$;

CREATE OR REPLACE PROCEDURE recalcul_tresorerie(codeperiode uuid)
LANGUAGE plpgsql AS $$ BEGIN PERFORM taches_executer('recalcul_tresorerie', codeperiode); END $$;

-- recalcul_liaisons, shared with the document list, is in 175_liste_documents.sql.

CREATE OR REPLACE FUNCTION recalculartfour() RETURNS void
LANGUAGE plpgsql AS $$ BEGIN PERFORM taches_executer('recalculartfour', NULL); END $$;
