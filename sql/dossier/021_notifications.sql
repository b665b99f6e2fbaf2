-- Change notifications on the channel "velmor_maj". The payload is six fields separated by "|":
-- category, object uuid (may be empty), kind (may be empty), user uuid, work-session uuid, and
-- "O" when the change came through replication ("N" otherwise). Category -1 asks every window
-- to refresh everything.
--
-- Tables attach the trigger function velmor_notifier(category [, id column [, kind column]]):
--   CREATE TRIGGER facture_maj AFTER INSERT OR UPDATE OR DELETE ON facture
--       FOR EACH ROW EXECUTE FUNCTION velmor_notifier('6', 'id', 'typex');
-- The id column must be a uuid; without columns (or at statement level) the fields stay empty.
-- Triggers that must also report replicated changes are enabled ALWAYS.

-- The user whose role runs the session, '' while the dossier has no such function or no user.
CREATE OR REPLACE FUNCTION velmor_notif_user() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text;
BEGIN
    IF to_regprocedure('public.get_current_user_id()') IS NULL THEN
        RETURN '';
    END IF;
    EXECUTE 'SELECT public.get_current_user_id()::text' INTO v;
    RETURN coalesce(v::uuid::text, '');
EXCEPTION WHEN others THEN
    RETURN '';
END
$$;

-- The work session written by the program into the server context, lower case without braces.
CREATE OR REPLACE FUNCTION velmor_notif_session() RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN coalesce(nullif(btrim(current_setting('velmor.IDCESSION', true)), '')::uuid::text, '');
EXCEPTION WHEN invalid_text_representation THEN
    RETURN '';
END
$$;

CREATE OR REPLACE FUNCTION velmor_notifier() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    cat      integer := TG_ARGV[0]::integer;
    id_col   text := CASE WHEN TG_NARGS > 1 THEN nullif(TG_ARGV[1], '') END;
    kind_col text := CASE WHEN TG_NARGS > 2 THEN nullif(TG_ARGV[2], '') END;
    r        jsonb;
    obj      text := '';
    kind     text := '';
    mark     text;
BEGIN
    IF TG_LEVEL = 'ROW' THEN
        IF TG_OP = 'DELETE' THEN
            r := to_jsonb(OLD);
        ELSE
            r := to_jsonb(NEW);
        END IF;
        IF id_col IS NOT NULL THEN
            obj := coalesce(r ->> id_col, '');
        END IF;
        IF kind_col IS NOT NULL THEN
            kind := coalesce(r ->> kind_col, '');
        END IF;
    END IF;
    mark := CASE WHEN current_setting('session_replication_role') = 'replica' THEN 'O' ELSE 'N' END;
    PERFORM pg_notify('velmor_maj',
                      concat_ws('|', cat, obj, kind, velmor_notif_user(), velmor_notif_session(), mark));
    RETURN NULL;
END
$$;

-- A change of the operation types concerns every window: refresh-all, once per statement.
CREATE OR REPLACE TRIGGER typeoperdoc_maj AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON typeoperdoc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_notifier('-1');
CREATE OR REPLACE TRIGGER typeoperart_maj AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON typeoperart
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_notifier('-1');
CREATE OR REPLACE TRIGGER typeopercli_maj AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON typeopercli
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_notifier('-1');
CREATE OR REPLACE TRIGGER typeliendoc_maj AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON typeliendoc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_notifier('-1');
ALTER TABLE typeoperdoc ENABLE ALWAYS TRIGGER typeoperdoc_maj;
ALTER TABLE typeoperart ENABLE ALWAYS TRIGGER typeoperart_maj;
ALTER TABLE typeopercli ENABLE ALWAYS TRIGGER typeopercli_maj;
ALTER TABLE typeliendoc ENABLE ALWAYS TRIGGER typeliendoc_maj;
