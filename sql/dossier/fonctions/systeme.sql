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

-- A value of the context as text; NULL when unset or empty.
CREATE OR REPLACE FUNCTION public.get_context(name text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('velmor.' || lower(name), true), '')
$$;

-- The current exercise and work session as ids; NULL when unset or not an id.
CREATE OR REPLACE FUNCTION public.get_current_period_id() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(btrim(public.get_context('CODEPERIODE')), '')::uuid;
EXCEPTION WHEN invalid_text_representation THEN
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION public.get_current_cession_id() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(btrim(public.get_context('IDCESSION')), '')::uuid;
EXCEPTION WHEN invalid_text_representation THEN
    RETURN NULL;
END
$$;

-- The work session of the logged-in user in an exercise: the latest one still open (new or in
-- progress) for that exercise and store, otherwise a new one in progress from now. NULL when the
-- session's role is no user of the dossier.
CREATE OR REPLACE FUNCTION velmor_runtime.ouvrir_session_controle(p_codeperiode_id uuid, p_mag_id uuid,
                                                                  p_nocession text) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_user  uuid := public.get_current_user_id();
    v_id    uuid;
    v_noeud text := '';
BEGIN
    IF v_user IS NULL OR p_codeperiode_id IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT s.id INTO v_id
    FROM sessioncontrol s
    WHERE s.utilisateur_id = v_user
      AND s.codeperiode_id = p_codeperiode_id
      AND coalesce(s.situation, 0) < 2
      AND s.mag_id IS NOT DISTINCT FROM p_mag_id
    ORDER BY s.datecreation DESC
    LIMIT 1;
    IF v_id IS NOT NULL THEN
        RETURN v_id;
    END IF;
    IF to_regprocedure('public.get_current_noeud()') IS NOT NULL THEN
        BEGIN
            EXECUTE 'SELECT public.get_current_noeud()::text' INTO v_noeud;
        EXCEPTION WHEN others THEN
            v_noeud := '';
        END;
    END IF;
    INSERT INTO sessioncontrol (iduser_id, codeperiode_id, noeud, nocession, utilisateur_id, mag_id, datedeb,
                                situation, notecession)
    VALUES (v_user, p_codeperiode_id, left(coalesce(v_noeud, ''), 50), left(coalesce(p_nocession, ''), 50),
            v_user, p_mag_id, localtimestamp, 1, 0)
    RETURNING id INTO v_id;
    RETURN v_id;
END
$$;

-- The group's stored home model of the connected user (one row, NULL when the group has none).
CREATE OR REPLACE FUNCTION public.accueil_lire() RETURNS TABLE (groupe jsonb)
LANGUAGE sql STABLE AS $$
    SELECT (SELECT g.accueil
              FROM public.utilisateurs u
              JOIN public.usergroups g ON g.id = u.usergroup_id
             WHERE u.id = public.get_current_user_id())
$$;

CREATE OR REPLACE FUNCTION public.accueil_elements()
RETURNS TABLE (nature text, objet_id uuid, favori boolean, dateacces timestamptz)
LANGUAGE sql STABLE AS $$
    SELECT e.nature, e.objet_id, e.favori, e.dateacces
      FROM public.accueil_element e
     WHERE e.utilisateur = current_user
$$;

-- Notes the object as opened now.
CREATE OR REPLACE FUNCTION public.accueil_element_noter(p_nature text, p_objet uuid) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO public.accueil_element (nature, objet_id, dateacces)
    VALUES (lower(p_nature), p_objet, clock_timestamp())
    ON CONFLICT (utilisateur, nature, objet_id) DO UPDATE SET dateacces = EXCLUDED.dateacces
$$;

-- Sets or clears the favourite flag; an item not yet listed is added with it.
CREATE OR REPLACE FUNCTION public.accueil_element_favori(p_nature text, p_objet uuid, p_favori boolean)
RETURNS void
LANGUAGE sql AS $$
    INSERT INTO public.accueil_element (nature, objet_id, favori)
    VALUES (lower(p_nature), p_objet, coalesce(p_favori, false))
    ON CONFLICT (utilisateur, nature, objet_id) DO UPDATE SET favori = EXCLUDED.favori
$$;

CREATE OR REPLACE FUNCTION public.accueil_element_retirer(p_nature text, p_objet uuid) RETURNS void
LANGUAGE sql AS $$
    DELETE FROM public.accueil_element
     WHERE utilisateur = current_user AND nature = lower(p_nature) AND objet_id = p_objet
$$;

-- One row per document with an unpaid due date, for the third-party family of {"typeoper": 301
-- (clients) or 302 (suppliers)}: what remains to pay and the state of its most urgent due date
-- (3 overdue, 2 due today, 1 due within "relance" days, 4 later). "relance" defaults to 7.
CREATE OR REPLACE FUNCTION public.docecheancier(p jsonb)
RETURNS TABLE (id uuid, categorie text, numfact text, raisonsociale text, datefact timestamp,
               resteapayer numeric, etat integer, etatlib text)
LANGUAGE sql STABLE AS $$
    WITH par AS (
        SELECT (p ->> 'typeoper')::integer AS typeoper,
               coalesce((p ->> 'relance')::integer, 7) AS relance
    ), ech AS (
        SELECT e.facture_id, e.montant - e.montantpaye AS reste,
               CASE WHEN e.dateecheance < current_date THEN 3
                    WHEN e.dateecheance = current_date THEN 2
                    WHEN e.dateecheance <= current_date + par.relance THEN 1
                    ELSE 4 END AS etat,
               e.dateecheance
          FROM public.echeances e, par
         WHERE e.datesuppression IS NULL AND e.montant - e.montantpaye > 0
    ), doc AS (
        SELECT ech.facture_id, sum(ech.reste) AS reste,
               max(CASE WHEN ech.etat = 4 THEN 0 ELSE ech.etat END) AS pire,
               min(ech.dateecheance) FILTER (WHERE ech.etat <> 4) AS premiere
          FROM ech
         GROUP BY ech.facture_id
    )
    SELECT f.id, coalesce(c.categorie, ''), f.numfact, coalesce(t.raisonsociale, ''), f.datefact,
           doc.reste,
           CASE WHEN doc.pire = 0 THEN 4 ELSE doc.pire END,
           CASE doc.pire
               WHEN 3 THEN 'En retard depuis le ' || to_char(doc.premiere, 'DD/MM/YYYY')
               WHEN 2 THEN 'Échéance aujourd''hui'
               WHEN 1 THEN 'Échéance le ' || to_char(doc.premiere, 'DD/MM/YYYY')
               ELSE 'À venir' END
      FROM doc
      JOIN public.facture f ON f.id = doc.facture_id AND f.datesuppression IS NULL
      LEFT JOIN public.catfacture c ON c.id = f.codecat_id
      LEFT JOIN public.client t ON t.id = f.codecli_id
     WHERE f.typex IN (SELECT d.typex FROM public.typeoperdoc d, par WHERE d.typeopercli = par.typeoper)
$$;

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
            EXECUTE 'TRUNCATE ' || tables || ' CASCADE';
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

-- recalcul_stock, the full recalculation of stock, is with the stock rules (fonctions/mouvements_stock.sql).

CREATE OR REPLACE PROCEDURE recalcul_compte(codeperiode uuid)
LANGUAGE plpgsql AS $$ BEGIN PERFORM taches_executer('recalcul_compte', codeperiode); END $$;

CREATE OR REPLACE PROCEDURE recalcul_tresorerie(codeperiode uuid)
LANGUAGE plpgsql AS $$ BEGIN PERFORM taches_executer('recalcul_tresorerie', codeperiode); END $$;

-- recalcul_liaisons, shared with the document list, is in fonctions/documents.sql.
CREATE OR REPLACE FUNCTION recalculartfour() RETURNS void
LANGUAGE plpgsql AS $$ BEGIN PERFORM taches_executer('recalculartfour', NULL); END $$;

-- ---- counters of code formats

-- Sets the current node's counter of a format (its year's, for a format that shows the year) to
-- a value, 0 or more; answers the value.
CREATE OR REPLACE FUNCTION public.compteur_fixer(p_fmt text, p_last_count integer) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    INSERT INTO compteur_code AS c (noeud, fmt, tag, annee, valeur)
    VALUES (coalesce(public.get_current_noeud(), ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), '',
            public.compteur_annee(p_fmt, now()), greatest(coalesce(p_last_count, 0), 0))
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = EXCLUDED.valeur
    RETURNING valeur
$$;

-- The number a code carries under a format (the digits in place of the format's first run of
-- "#"), NULL when the code does not follow the format or its number is too large.
CREATE OR REPLACE FUNCTION velmor_runtime.numero_code_format(p_fmt text, p_code text, p_tag text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_motif text := coalesce(nullif(btrim(p_fmt), ''), '#####');
    v_tag   text := regexp_replace(coalesce(p_tag, ''), '([.^$*+?()\[\]{}|\\-])', '\\\1', 'g');
    v_num   text[];
BEGIN
    IF p_code IS NULL THEN
        RETURN NULL;
    END IF;
    -- the format's own text is matched literally: its regular-expression characters are escaped
    v_motif := regexp_replace(v_motif, '([.^$*+?()\[\]{}|\\-])', '\\\1', 'g');
    v_motif := regexp_replace(v_motif, '#+', '(\d+)');
    v_motif := replace(v_motif, '@yyyy', '\d{4}');
    v_motif := replace(v_motif, '@yy', '\d{2}');
    v_motif := replace(v_motif, '@tag', v_tag);
    v_num := regexp_match(btrim(p_code), '^' || v_motif || '$');
    IF v_num IS NULL OR v_num[1] IS NULL OR length(ltrim(v_num[1], '0')) > 9 THEN
        RETURN NULL;
    END IF;
    RETURN v_num[1]::integer;
END
$$;

-- Brings a node's counter of a format up to the number of an existing code (never down);
-- answers that number, 0 for a code that does not follow the format.
CREATE OR REPLACE FUNCTION public.sync_code_format(p_noeud text, p_fmt text, p_code text, p_tag text,
                                                   p_dt timestamptz) RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_num integer := velmor_runtime.numero_code_format(p_fmt, p_code, p_tag);
BEGIN
    IF v_num IS NULL THEN
        RETURN 0;
    END IF;
    INSERT INTO compteur_code AS c (noeud, fmt, tag, annee, valeur)
    VALUES (coalesce(p_noeud, ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), coalesce(p_tag, ''),
            public.compteur_annee(p_fmt, p_dt), v_num)
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = greatest(c.valeur, EXCLUDED.valeur);
    RETURN v_num;
END
$$;

-- Rewrites the codes of one category's live records under a format. Renumbering gives them the
-- numbers 1, 2, … in the order of their current codes; otherwise each keeps its own number (the
-- last run of digits of its code; a code without digits draws the next number of the counter).
-- The counter of the format then stands at least at the highest number written, so that the
-- next record of any category sharing the format never repeats a code. The table and columns
-- are the fixed names of the three wrappers below, never text from outside.
CREATE OR REPLACE FUNCTION velmor_runtime.recoder_categorie(p_table text, p_code text, p_date text, p_cat uuid,
                                                             p_fmt text, p_renumeroter boolean)
RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt   text := coalesce(nullif(btrim(p_fmt), ''), '#####');
    v_noeud text := coalesce(public.get_current_noeud(), '');
    v_rang  integer := 0;
    v_num   integer;
    v_code  text;
    r       record;
BEGIN
    IF p_cat IS NULL THEN
        RETURN 0;
    END IF;
    FOR r IN EXECUTE format(
        'SELECT id, %1$I AS code, %2$I::timestamptz AS dt FROM %3$I '
        'WHERE codecat_id = $1 AND datesuppression IS NULL ORDER BY %1$I, %2$I, id FOR UPDATE',
        p_code, p_date, p_table) USING p_cat
    LOOP
        v_rang := v_rang + 1;
        IF p_renumeroter THEN
            v_num := v_rang;
        ELSE
            v_num := (regexp_match(coalesce(r.code, ''), '(\d+)\D*$'))[1]::numeric;
            IF v_num IS NULL THEN
                v_num := public.next_code_format(v_noeud, v_fmt, 1, '', coalesce(r.dt, now()));
            END IF;
        END IF;
        v_code := public.fn_format_code(v_fmt, v_num, '', coalesce(r.dt, now()));
        EXECUTE format('UPDATE %1$I SET %2$I = $1 WHERE id = $2', p_table, p_code) USING v_code, r.id;
        PERFORM public.sync_code_format(v_noeud, v_fmt, v_code, '', coalesce(r.dt, now()));
    END LOOP;
    RETURN v_rang;
END
$$;

CREATE OR REPLACE FUNCTION public.recalculcodeclient(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('client', 'codeclient', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'CL#####') FROM catclient c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodecli(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('client', 'codeclient', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'CL#####') FROM catclient c WHERE c.id = p_cat), false)
$$;

CREATE OR REPLACE FUNCTION public.recalculcodearticle(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('article', 'codearticle', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PR#####') FROM catarticle c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodeart(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('article', 'codearticle', 'datecreation', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PR#####') FROM catarticle c WHERE c.id = p_cat), false)
$$;

CREATE OR REPLACE FUNCTION public.recalculcodeprod(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('production', 'numprod', 'dateprod', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PRD#####') FROM catproduction c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodeprod(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('production', 'numprod', 'dateprod', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'PRD#####') FROM catproduction c WHERE c.id = p_cat), false)
$$;
