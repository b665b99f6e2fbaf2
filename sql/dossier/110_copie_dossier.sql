-- Copy of a dossier's business data into a new dossier database of the same server, used when a
-- new exercise or a restored dossier starts from an existing one. The new database already holds
-- the schema; every table of the schema public that both databases have gets the source's rows
-- (columns both sides have, generated ones left to the database), then every sequence the
-- source's position. Runs as the superuser, which reaches the source with the given password.
CREATE EXTENSION IF NOT EXISTS dblink;

CREATE OR REPLACE FUNCTION public.velmor_conn_valeur(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT '''' || replace(replace(coalesce(v, ''), '\', '\\'), '''', '\''') || ''''
$$;

CREATE OR REPLACE FUNCTION public.cloture_copier_dossier(source text, motdepasse text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    hote     text := coalesce(host(inet_server_addr()),
                              split_part(current_setting('unix_socket_directories'), ',', 1));
    conninfo text;
    version  integer := get_version();
    t        record;
    tables   text := '';
    cols     text;
    defs     text;
    s        record;
    val      bigint;
    appele   boolean;
    role     text := current_setting('session_replication_role');
BEGIN
    IF coalesce(source, '') = '' THEN
        RAISE EXCEPTION 'Base source de la copie non indiquée';
    END IF;
    IF source = current_database() THEN
        RAISE EXCEPTION 'La base source de la copie est la base du nouveau dossier';
    END IF;
    conninfo := format('host=%s port=%s dbname=%s user=%s', velmor_conn_valeur(hote),
                       current_setting('port'), velmor_conn_valeur(source), velmor_conn_valeur(current_user));
    IF coalesce(motdepasse, '') <> '' THEN
        conninfo := conninfo || ' password=' || velmor_conn_valeur(motdepasse);
    END IF;
    PERFORM dblink_connect('velmor_copie', conninfo);
    BEGIN
        -- Triggers and foreign keys of the target stay quiet while whole tables arrive.
        PERFORM set_config('session_replication_role', 'replica', true);

        DROP TABLE IF EXISTS velmor_copie_colonnes;
        CREATE TEMP TABLE velmor_copie_colonnes ON COMMIT DROP AS
        SELECT * FROM dblink('velmor_copie',
            'SELECT c.relname::text, a.attname::text FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid '
            'JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ''public'' AND c.relkind IN (''r'', ''S'') '
            'AND a.attnum > 0 AND NOT a.attisdropped')
            AS x(table_name text, column_name text);

        FOR t IN
            SELECT c.oid, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname = 'public' AND c.relkind = 'r' AND c.relname <> 'velmor_schema'
              AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype = 'e')
              AND EXISTS (SELECT 1 FROM velmor_copie_colonnes v WHERE v.table_name = c.relname)
            ORDER BY c.relname
        LOOP
            tables := tables || CASE WHEN tables = '' THEN '' ELSE ', ' END || format('public.%I', t.relname);
        END LOOP;
        IF tables <> '' THEN
            EXECUTE 'TRUNCATE ' || tables;
        END IF;

        FOR t IN
            SELECT c.oid, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname = 'public' AND c.relkind = 'r' AND c.relname <> 'velmor_schema'
              AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype = 'e')
            ORDER BY c.relname
        LOOP
            SELECT string_agg(format('%I', a.attname), ', ' ORDER BY a.attnum),
                   string_agg(format('%I %s', a.attname, format_type(a.atttypid, a.atttypmod)), ', ' ORDER BY a.attnum)
              INTO cols, defs
              FROM pg_attribute a
             WHERE a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = ''
               AND EXISTS (SELECT 1 FROM velmor_copie_colonnes v
                           WHERE v.table_name = t.relname AND v.column_name = a.attname);
            CONTINUE WHEN cols IS NULL;
            EXECUTE format('INSERT INTO public.%I (%s) OVERRIDING SYSTEM VALUE SELECT * FROM dblink(%L, %L) AS x(%s)',
                           t.relname, cols, 'velmor_copie',
                           format('SELECT %s FROM public.%I', cols, t.relname), defs);
        END LOOP;

        FOR s IN
            SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname = 'public' AND c.relkind = 'S'
              AND EXISTS (SELECT 1 FROM velmor_copie_colonnes v WHERE v.table_name = c.relname)
        LOOP
            SELECT x.last_value, x.is_called INTO val, appele
              FROM dblink('velmor_copie', format('SELECT last_value, is_called FROM public.%I', s.relname))
                   AS x(last_value bigint, is_called boolean);
            PERFORM setval(format('public.%I', s.relname)::regclass, val, appele);
        END LOOP;

        -- The new database keeps the schema version it was made with.
        IF version > 0 THEN
            PERFORM setval('version_no', version, true);
            UPDATE entreprise SET versionno = version;
        END IF;
        PERFORM set_config('session_replication_role', role, true);
    EXCEPTION WHEN OTHERS THEN
        PERFORM dblink_disconnect('velmor_copie');
        RAISE;
    END;
    PERFORM dblink_disconnect('velmor_copie');
END
$$;
