-- The dossier: change notifications, the exercise and session context, the home page, the copy
-- of a dossier, the background tasks and the code counters of categories.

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

-- The payment schedules (documents of kind 19), one row each, with what their live instalments
-- total: due (ttc), paid, remaining, the recovery rate in percent, and their state against today:
-- 4 paid in full, 3 an unpaid instalment overdue, 2 an unpaid instalment due within "relance"
-- days (today included), 1 otherwise. Keys: typeoper (301 the schedules of customers, 302 of
-- suppliers: the family of the scheduled document's kind, or of the third party's kind for a
-- schedule tied to none; null: all), etat (0 or null: every state, else that state), relance
-- (days, default 7), datedeb, datefin, catfacts (schedule category), catclis, codeclis, codereps
-- (the representative's schedules and those of the third parties it represents), mags,
-- codeperiode, idcess, tridate (1 newest created first, 2 newest modified first, otherwise by
-- date and number). codesource, categoriesource and numfactsource name the scheduled document.
DROP FUNCTION IF EXISTS public.docecheancier(jsonb);

CREATE FUNCTION public.docecheancier(p jsonb)
RETURNS TABLE (id uuid, codecat uuid, categorie text, codecli uuid, coderep uuid, codeclient text,
               raisonsociale text, adresse text, ville text, commune text, regcom text, matfiscal text,
               artimpos text, r1 text, r2 text, numfact text, numfactcompteur integer, datefact timestamp,
               designation text, ttc numeric, montantpaye numeric, resteapayer numeric, recouvrement numeric,
               etat integer, etatlib text, mag text, verrou boolean, ref1 text, ref2 text, ref3 text,
               ref4 text, ref5 text, nomgen text, representant text, nomcomm text, nocession text,
               iduser text, datecreation timestamp, datemodif timestamp, noeud text, codesource uuid,
               categoriesource text, numfactsource text)
LANGUAGE sql STABLE AS $$
    SELECT f.id, f.codecat_id, c.categorie, f.codecli_id, f.coderep_id, cl.codeclient, cl.raisonsociale,
           cl.adresse, cl.ville, cl.commune, cl.regcom, cl.matfiscal, cl.artimpos, cl.recherche1,
           cl.recherche2, f.numfact, f.numfactcompteur, f.datefact, f.designation,
           tot.du, tot.paye, tot.du - tot.paye,
           CASE WHEN tot.du = 0 THEN 0 ELSE round(tot.paye / tot.du * 100, 2) END,
           st.etat,
           CASE st.etat
               WHEN 4 THEN 'Payé totalement'
               WHEN 3 THEN 'En retard depuis le ' || to_char(ech.premiere, 'DD/MM/YYYY')
               WHEN 2 THEN CASE WHEN ech.premiere = current_date THEN 'Échéance aujourd''hui'
                                ELSE 'Échéance le ' || to_char(ech.premiere, 'DD/MM/YYYY') END
               ELSE 'En cours non échu' END,
           m.nom, f.verrou, f.ref1, f.ref2, f.ref3, f.ref4, f.ref5, f.nomgen, rep.raisonsociale,
           com.raisonsociale, sc.nocession, u.nom, f.datecreation::timestamp, f.datemodif::timestamp,
           f.noeud, src.id, cs.categorie, fs.numfact
    FROM (
        SELECT nullif(p ->> 'typeoper', '')::integer AS typeoper,
               coalesce(nullif(p ->> 'etat', '')::integer, 0) AS etat,
               coalesce(nullif(p ->> 'relance', '')::integer, 7) AS relance,
               velmor_runtime.date_parametre(p ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(p ->> 'datefin') AS datefin,
               nullif(p ->> 'catfacts', '')::uuid AS catfact,
               nullif(p ->> 'catclis', '')::uuid AS catcli,
               nullif(p ->> 'codeclis', '')::uuid AS codecli,
               nullif(p ->> 'codereps', '')::uuid AS coderep,
               nullif(p ->> 'mags', '')::uuid AS mag,
               nullif(p ->> 'codeperiode', '')::uuid AS codeperiode,
               nullif(p ->> 'idcess', '')::uuid AS idcess,
               coalesce(nullif(p ->> 'tridate', '')::integer, 0) AS tridate
    ) prm
    JOIN facture f ON f.typex = 19 AND f.datesuppression IS NULL
    LEFT JOIN (
        SELECT e.codefact_id, sum(e.montantdu) AS du, sum(e.montantpaye) AS paye,
               min(e.dateecheance::date) FILTER (WHERE e.montantdu - e.montantpaye > 0) AS premiere
        FROM echeances e
        WHERE e.datesuppression IS NULL
        GROUP BY e.codefact_id
    ) ech ON ech.codefact_id = f.id
    CROSS JOIN LATERAL (SELECT coalesce(ech.du, 0) AS du, coalesce(ech.paye, 0) AS paye) tot
    CROSS JOIN LATERAL (
        SELECT CASE WHEN tot.du > 0 AND tot.du - tot.paye <= 0 THEN 4
                    WHEN ech.premiere < current_date THEN 3
                    WHEN ech.premiere <= current_date + prm.relance THEN 2
                    ELSE 1 END AS etat
    ) st
    LEFT JOIN LATERAL (
        SELECT lf.codefactcopie_id AS id
        FROM lienfact lf
        JOIN facture x ON x.id = lf.codefactcopie_id AND x.datesuppression IS NULL
        WHERE lf.codefactcolle_id = f.id AND lf.datesuppression IS NULL
        ORDER BY lf.datecreation, lf.id
        LIMIT 1
    ) src ON true
    LEFT JOIN facture fs ON fs.id = src.id
    LEFT JOIN catfacture cs ON cs.id = fs.codecat_id
    LEFT JOIN catfacture c ON c.id = f.codecat_id
    LEFT JOIN client cl ON cl.id = f.codecli_id
    LEFT JOIN catclient cc ON cc.id = cl.codecat_id
    LEFT JOIN client rep ON rep.id = f.coderep_id
    LEFT JOIN client com ON com.id = f.commercial_id
    LEFT JOIN magazin m ON m.id = f.mag_id
    LEFT JOIN sessioncontrol sc ON sc.id = f.idcession_id
    LEFT JOIN utilisateurs u ON u.id = f.iduser_id
    WHERE (prm.typeoper IS NULL
           OR CASE WHEN fs.id IS NOT NULL
                   THEN fs.typex = ANY (ARRAY(SELECT d.typex FROM typeoperdoc d WHERE d.typeopercli = prm.typeoper))
                   ELSE coalesce(cc.typex, cl.typex) = ANY (ARRAY(SELECT t.typex FROM typeopercli t
                                                                  WHERE t.typeoper = prm.typeoper)) END)
      AND NOT coalesce(f.codecat_id = ANY ((SELECT velmor_runtime.categories_documents_masquees())::uuid[]), false)
      AND (prm.etat = 0 OR st.etat = prm.etat)
      AND (prm.datedeb IS NULL OR f.datefact >= prm.datedeb)
      AND (prm.datefin IS NULL OR f.datefact <= prm.datefin)
      AND (prm.catfact IS NULL OR f.codecat_id = prm.catfact)
      AND (prm.catcli IS NULL OR cl.codecat_id = prm.catcli)
      AND (prm.codecli IS NULL OR f.codecli_id = prm.codecli)
      AND (prm.coderep IS NULL OR f.coderep_id = prm.coderep OR f.codecli_id = prm.coderep)
      AND (prm.mag IS NULL OR f.mag_id = prm.mag)
      AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
      AND (prm.idcess IS NULL OR f.idcession_id = prm.idcess)
    ORDER BY CASE prm.tridate WHEN 1 THEN f.datecreation WHEN 2 THEN coalesce(f.datemodif, f.datecreation) END
                 DESC NULLS LAST,
             f.datefact, f.numfact, f.id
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



-- recalcul_liaisons, shared with the document list, is in fonctions/documents.sql.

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
    VALUES (coalesce(p_noeud, ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), public.compteur_tag(p_fmt, p_tag),
            public.compteur_annee(p_fmt, p_dt), v_num)
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = greatest(c.valeur, EXCLUDED.valeur);
    RETURN v_num;
END
$$;

-- Rewrites the codes of one category's live records under a format. Renumbering gives them the
-- numbers 1, 2, … in the order of their current codes; otherwise each keeps its own number (the
-- last run of digits of its code; a code without digits draws the next number of the counter).
-- The counter of the format then stands at least at the highest number written, so that the
-- next record of any category sharing the format never repeats a code. The new codes are written
-- once every one is known, the records first moved aside to codes of their own ("~" and their
-- rank): a record taking the code another still holds is no double for a unique code. The table and columns are the
-- fixed names of the three wrappers below, never text from outside.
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
    v_ids   uuid[] := '{}';
    v_codes text[] := '{}';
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
        v_ids := v_ids || r.id;
        v_codes := v_codes || v_code;
        PERFORM public.sync_code_format(v_noeud, v_fmt, v_code, '', coalesce(r.dt, now()));
    END LOOP;
    IF v_rang > 0 THEN
        EXECUTE format('UPDATE %1$I t SET %2$I = ''~'' || n.rang FROM unnest($1) WITH ORDINALITY AS n(id, rang) '
                       'WHERE t.id = n.id', p_table, p_code)
            USING v_ids;
        EXECUTE format('UPDATE %1$I t SET %2$I = n.code FROM unnest($1, $2) AS n(id, code) WHERE t.id = n.id',
                       p_table, p_code)
            USING v_ids, v_codes;
    END IF;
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

-- Change notifications of the business tables on "velmor_maj" (payload: 021_notifications.sql).
-- Statement triggers: a saved row set sends one notification per changed object and category,
-- at commit (the server also folds identical payloads of one transaction into one). A row set of
-- more than 500 objects sends one refresh-all instead, as the listener would make of it.
--
-- Categories: 0 articles (kind: article kind), 3 third parties (kind: third-party kind),
-- 6 documents (kind: document kind), 9 stock and prices of an article (kind: article kind),
-- 10 third-party accounts (kind: third-party kind), 11 treasury, 12 operations log,
-- 13 work sessions, 16 visits of field sales, 17 stock card of one article (object: the
-- article), 18 account of one third party (object: the third party), 19 movements of one
-- treasury account (object: the account).

CREATE OR REPLACE FUNCTION velmor_runtime.notifier_lot(p_cats integer[], p_objets uuid[], p_kinds integer[])
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    suffixe text;
    n       integer;
BEGIN
    SELECT count(*) INTO n
    FROM (SELECT DISTINCT c, o FROM unnest(p_cats, p_objets) AS u(c, o)) x;
    IF n = 0 THEN
        RETURN;
    END IF;
    suffixe := concat_ws('|', '', velmor_notif_user(), velmor_notif_session(),
                         CASE WHEN current_setting('session_replication_role') = 'replica' THEN 'O' ELSE 'N' END);
    IF n > 500 THEN
        PERFORM pg_notify('velmor_maj', '-1||' || suffixe);
        RETURN;
    END IF;
    PERFORM pg_notify('velmor_maj', concat_ws('|', c, coalesce(o::text, ''), coalesce(k::text, '')) || suffixe)
    FROM (SELECT DISTINCT c, o, k FROM unnest(p_cats, p_objets, p_kinds) AS u(c, o, k)) x
    ORDER BY c, o, k;
END
$$;

-- What a notification needs of a document.
DO $$
BEGIN
    IF to_regtype('velmor_runtime.doc_notif') IS NULL THEN
        CREATE TYPE velmor_runtime.doc_notif AS (
            id uuid, typex integer, codecli_id uuid, coderep_id uuid, codecat_id uuid, codereglement_id uuid);
    END IF;
END
$$;

-- What a change of documents concerns: the documents, the accounts of their third parties and
-- representatives, and the treasury accounts they move (their category or their payment mode).
CREATE OR REPLACE FUNCTION velmor_runtime.notifier_documents(p_docs velmor_runtime.doc_notif[])
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    cats   integer[];
    objets uuid[];
    kinds  integer[];
BEGIN
    WITH d AS (SELECT * FROM unnest(p_docs)),
    tres AS (
        SELECT t.id FROM d JOIN tresorerie t ON d.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
        UNION
        SELECT rg.codecompte_id FROM d JOIN reglement rg ON rg.id = d.codereglement_id
        WHERE rg.codecompte_id IS NOT NULL
    ),
    e AS (
        SELECT 6 AS c, d.id AS o, d.typex AS k FROM d
        UNION SELECT 18, d.codecli_id, NULL FROM d WHERE d.codecli_id IS NOT NULL
        UNION SELECT 18, d.coderep_id, NULL FROM d WHERE d.coderep_id IS NOT NULL
        UNION SELECT 19, tres.id, NULL FROM tres
        UNION SELECT 11, NULL, NULL WHERE EXISTS (SELECT 1 FROM tres)
    )
    SELECT array_agg(c), array_agg(o), array_agg(k) INTO cats, objets, kinds FROM e;
    PERFORM velmor_runtime.notifier_lot(cats, objets, kinds);
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.docs_notif(p_ids uuid[]) RETURNS velmor_runtime.doc_notif[]
LANGUAGE sql STABLE AS $$
    SELECT ARRAY(SELECT ROW(f.id, f.typex, f.codecli_id, f.coderep_id, f.codecat_id,
                            f.codereglement_id)::velmor_runtime.doc_notif
                 FROM facture f WHERE f.id = ANY (p_ids))
$$;

-- What a change of stock or prices of articles concerns: their stock card and their stock.
CREATE OR REPLACE FUNCTION velmor_runtime.notifier_stock_articles(p_articles uuid[])
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    cats   integer[];
    objets uuid[];
    kinds  integer[];
BEGIN
    -- Two notifications an article: past what notifier_lot sends one by one (500), it sends the
    -- one "refresh everything" instead, which is said here without listing the articles first
    -- (a 1,000-line document saved).
    IF (SELECT count(DISTINCT x) FROM unnest(p_articles) x WHERE x IS NOT NULL) > 250 THEN
        PERFORM velmor_runtime.notifier_lot(ARRAY[-1], ARRAY[NULL::uuid], ARRAY[NULL::integer]);
        RETURN;
    END IF;
    WITH a AS (SELECT DISTINCT x AS id FROM unnest(p_articles) x WHERE x IS NOT NULL),
    e AS (
        SELECT 17 AS c, a.id AS o, NULL::integer AS k FROM a
        UNION ALL
        SELECT 9, a.id, ar.typex FROM a LEFT JOIN article ar ON ar.id = a.id
    )
    SELECT array_agg(c), array_agg(o), array_agg(k) INTO cats, objets, kinds FROM e;
    PERFORM velmor_runtime.notifier_lot(cats, objets, kinds);
END
$$;

-- The rows a statement changed, old and new, of the transition tables this trigger has.
CREATE OR REPLACE FUNCTION velmor_runtime.notif_facture() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM velmor_runtime.notifier_documents(
            ARRAY(SELECT ROW(n.id, n.typex, n.codecli_id, n.coderep_id, n.codecat_id, n.codereglement_id)::velmor_runtime.doc_notif FROM nouveaux n));
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM velmor_runtime.notifier_documents(
            ARRAY(SELECT ROW(a.id, a.typex, a.codecli_id, a.coderep_id, a.codecat_id, a.codereglement_id)::velmor_runtime.doc_notif FROM anciens a));
    ELSE
        PERFORM velmor_runtime.notifier_documents(
            ARRAY(SELECT ROW(n.id, n.typex, n.codecli_id, n.coderep_id, n.codecat_id, n.codereglement_id)::velmor_runtime.doc_notif FROM nouveaux n)
            || ARRAY(SELECT ROW(a.id, a.typex, a.codecli_id, a.coderep_id, a.codecat_id, a.codereglement_id)::velmor_runtime.doc_notif FROM anciens a));
    END IF;
    RETURN NULL;
END
$$;

-- Links between documents and payment schedules: the documents on both sides.
CREATE OR REPLACE FUNCTION velmor_runtime.notif_documents_lies() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    col_a text := TG_ARGV[0];
    col_b text := TG_ARGV[1];
    docs  uuid[];
    src   text;
BEGIN
    src := CASE TG_OP
               WHEN 'INSERT' THEN 'SELECT to_jsonb(n) AS r FROM nouveaux n'
               WHEN 'DELETE' THEN 'SELECT to_jsonb(a) AS r FROM anciens a'
               ELSE 'SELECT to_jsonb(n) AS r FROM nouveaux n UNION ALL SELECT to_jsonb(a) FROM anciens a' END;
    EXECUTE format('SELECT array_agg(DISTINCT v) FROM (SELECT (r ->> %L)::uuid AS v FROM (%s) s '
                   'UNION SELECT (r ->> %L)::uuid FROM (%s) s) x WHERE v IS NOT NULL',
                   col_a, src, col_b, src)
        INTO docs;
    PERFORM velmor_runtime.notifier_documents(velmor_runtime.docs_notif(docs));
    RETURN NULL;
END
$$;

-- A table whose rows are the objects of categories: velmor_runtime.notif_objets(category, id
-- column or '' for none, kind column or '' for none [, category, id column, kind column ...]).
CREATE OR REPLACE FUNCTION velmor_runtime.notif_objets() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    src    text;
    parts  text[] := '{}';
    i      integer := 0;
    cats   integer[];
    objets uuid[];
    kinds  integer[];
BEGIN
    src := CASE TG_OP
               WHEN 'INSERT' THEN 'SELECT to_jsonb(n) AS r FROM nouveaux n'
               WHEN 'DELETE' THEN 'SELECT to_jsonb(a) AS r FROM anciens a'
               ELSE 'SELECT to_jsonb(n) AS r FROM nouveaux n UNION ALL SELECT to_jsonb(a) FROM anciens a' END;
    WHILE i + 2 < TG_NARGS LOOP
        parts := parts || format('SELECT %s AS c, %s AS o, %s AS k FROM s', TG_ARGV[i]::integer,
                                 CASE WHEN TG_ARGV[i + 1] = '' THEN 'NULL::uuid'
                                      ELSE format('(r ->> %L)::uuid', TG_ARGV[i + 1]) END,
                                 CASE WHEN TG_ARGV[i + 2] = '' THEN 'NULL::integer'
                                      ELSE format('(r ->> %L)::integer', TG_ARGV[i + 2]) END);
        i := i + 3;
    END LOOP;
    EXECUTE format('WITH s AS MATERIALIZED (%s) SELECT array_agg(c), array_agg(o), array_agg(k) FROM (%s) x', src,
                   array_to_string(parts, ' UNION '))
        INTO cats, objets, kinds;
    PERFORM velmor_runtime.notifier_lot(cats, objets, kinds);
    RETURN NULL;
END
$$;

-- Account movements: the account list (with the third party's kind) and the third party's account.
CREATE OR REPLACE FUNCTION velmor_runtime.notif_comptemvt() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    tiers  uuid[];
    cats   integer[];
    objets uuid[];
    kinds  integer[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(DISTINCT n.codecli_id) INTO tiers FROM nouveaux n;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(DISTINCT a.codecli_id) INTO tiers FROM anciens a;
    ELSE
        SELECT array_agg(DISTINCT x.codecli_id) INTO tiers
        FROM (SELECT n.codecli_id FROM nouveaux n UNION SELECT a.codecli_id FROM anciens a) x;
    END IF;
    WITH t AS (SELECT DISTINCT x AS id FROM unnest(tiers) x WHERE x IS NOT NULL),
    e AS (
        SELECT 10 AS c, t.id AS o, cl.typex AS k FROM t LEFT JOIN client cl ON cl.id = t.id
        UNION ALL
        SELECT 18, t.id, NULL FROM t
    )
    SELECT array_agg(c), array_agg(o), array_agg(k) INTO cats, objets, kinds FROM e;
    PERFORM velmor_runtime.notifier_lot(cats, objets, kinds);
    RETURN NULL;
END
$$;

-- Stock movements and prices: the articles they concern.
CREATE OR REPLACE FUNCTION velmor_runtime.notif_articles_de() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    arts uuid[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(DISTINCT n.codeart_id) INTO arts FROM nouveaux n;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(DISTINCT a.codeart_id) INTO arts FROM anciens a;
    ELSE
        SELECT array_agg(DISTINCT x.codeart_id) INTO arts
        FROM (SELECT n.codeart_id FROM nouveaux n UNION SELECT a.codeart_id FROM anciens a) x;
    END IF;
    PERFORM velmor_runtime.notifier_stock_articles(arts);
    RETURN NULL;
END
$$;

-- Attaches the three statement triggers (insert, update, delete) of one function to a table.
CREATE OR REPLACE PROCEDURE velmor_runtime.attacher_notifications(p_table regclass, p_fonction text,
                                                                 p_args text DEFAULT '')
LANGUAGE plpgsql AS $$
DECLARE
    nom text := (SELECT c.relname FROM pg_class c WHERE c.oid = p_table);
BEGIN
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', nom || '_maj_i', p_table);
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', nom || '_maj_u', p_table);
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', nom || '_maj_d', p_table);
    EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %s REFERENCING NEW TABLE AS nouveaux '
                   'FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.%I(%s)',
                   nom || '_maj_i', p_table, p_fonction, p_args);
    EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %s REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux '
                   'FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.%I(%s)',
                   nom || '_maj_u', p_table, p_fonction, p_args);
    EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON %s REFERENCING OLD TABLE AS anciens '
                   'FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.%I(%s)',
                   nom || '_maj_d', p_table, p_fonction, p_args);
    -- Replicated changes are reported too (their payload carries the mark).
    EXECUTE format('ALTER TABLE %s ENABLE ALWAYS TRIGGER %I', p_table, nom || '_maj_i');
    EXECUTE format('ALTER TABLE %s ENABLE ALWAYS TRIGGER %I', p_table, nom || '_maj_u');
    EXECUTE format('ALTER TABLE %s ENABLE ALWAYS TRIGGER %I', p_table, nom || '_maj_d');
END
$$;

CALL velmor_runtime.attacher_notifications('facture', 'notif_facture');
CALL velmor_runtime.attacher_notifications('lienfact', 'notif_documents_lies',
                                           '''codefactcopie_id'', ''codefactcolle_id''');
CALL velmor_runtime.attacher_notifications('echeances', 'notif_documents_lies',
                                           '''codefact_id'', ''codefactcolle_id''');
CALL velmor_runtime.attacher_notifications('comptemvt', 'notif_comptemvt');
CALL velmor_runtime.attacher_notifications('mvtstockart', 'notif_articles_de');
CALL velmor_runtime.attacher_notifications('listprix', 'notif_articles_de');
CALL velmor_runtime.attacher_notifications('article', 'notif_objets', '''0'', ''id'', ''typex''');
CALL velmor_runtime.attacher_notifications('client', 'notif_objets', '''3'', ''id'', ''typex''');
CALL velmor_runtime.attacher_notifications('tresorerie', 'notif_objets',
                                           '''19'', ''id'', '''', ''11'', '''', ''''');
CALL velmor_runtime.attacher_notifications('journal', 'notif_objets', '''12'', ''uidtable'', ''''');
CALL velmor_runtime.attacher_notifications('sessioncontrol', 'notif_objets', '''13'', ''id'', ''''');
CALL velmor_runtime.attacher_notifications('visitecli', 'notif_objets', '''16'', ''id'', ''''');

-- The operations log written by the dossier itself: one journal row per changed document,
-- article, third party, price, discount and field-sales session, in the saving transaction, by
-- the user and in the work session that made the change. typetable: 2 documents, 3 articles,
-- 4 third parties, 5 prices (the article's), 6 discounts, 7 sessions; typeoper: 3 added,
-- 4 modified, 5 erased, 8 deleted (marked deleted). contenu holds the row as it is after the
-- change (before it, for an erasure). The history tab of a document reads the rows of its id.

-- velmor_runtime.journaliser(typetable, id column, description expression): the expression reads
-- the row as jsonb r. One row per changed row of the statement; an update that changed
-- nothing is not logged.
CREATE OR REPLACE FUNCTION velmor_runtime.journaliser() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    typetable integer := TG_ARGV[0]::integer;
    id_col    text := TG_ARGV[1];
    descr     text := TG_ARGV[2];
    lignes    text;
    -- Read once per statement: each costs a look-up, and a bulk write logs thousands of rows.
    utilisateur uuid := public.get_current_user_id();
    session     uuid := nullif(velmor_notif_session(), '')::uuid;
    periode     uuid := public.get_current_period_id();
    noeud       text := public.get_current_noeud();
BEGIN
    lignes := CASE TG_OP
        WHEN 'INSERT' THEN 'SELECT to_jsonb(n) AS r, 3 AS op FROM nouveaux n'
        WHEN 'DELETE' THEN 'SELECT to_jsonb(a) AS r, 5 AS op FROM anciens a'
        ELSE format('SELECT n.r, CASE WHEN a.r ->> ''datesuppression'' IS NULL AND n.r ->> ''datesuppression'' IS NOT NULL '
                    'THEN 8 ELSE 4 END AS op '
                    'FROM (SELECT to_jsonb(x) AS r FROM nouveaux x) n '
                    'JOIN (SELECT to_jsonb(y) AS r FROM anciens y) a ON a.r -> ''id'' = n.r -> ''id'' '
                    'WHERE (n.r - ''datemodif'') IS DISTINCT FROM (a.r - ''datemodif'')')
        END;
    EXECUTE format(
        'INSERT INTO journal (typetable, typeoper, uidtable, description, contenu, iduser_id, idcession_id, '
        '                     codeperiode_id, noeud) '
        'SELECT %s, op, obj, left(coalesce(%s, ''''), 500), r, $1, '
        '       coalesce(velmor_runtime.uuid_ou_null(r ->> ''idcession_id''), $2), '
        '       coalesce(velmor_runtime.uuid_ou_null(r ->> ''codeperiode_id''), $3), $4 '
        -- Materialized: each row is made jsonb once, not once per reference to it.
        'FROM (WITH l AS MATERIALIZED (%s) SELECT l.r, l.op, velmor_runtime.uuid_ou_null(l.r ->> %L) AS obj FROM l) x '
        'WHERE obj IS NOT NULL',
        typetable, descr, lignes, id_col)
        USING utilisateur, session, periode, noeud;
    RETURN NULL;
END
$$;

DO $$
DECLARE
    t record;
BEGIN
    FOR t IN
        SELECT * FROM (VALUES
            ('facture', '2', 'id',
             $d$concat_ws(' ', (SELECT c.categorie FROM catfacture c WHERE c.id = (r ->> 'codecat_id')::uuid), r ->> 'numfact')$d$),
            ('article', '3', 'id', $d$concat_ws(' ', 'Article', r ->> 'codearticle', r ->> 'designation')$d$),
            ('client', '4', 'id', $d$concat_ws(' ', 'Tiers', r ->> 'codeclient', r ->> 'raisonsociale')$d$),
            ('listprix', '5', 'codeart_id',
             $d$concat_ws(' ', 'Tarif', (SELECT a.codearticle FROM article a WHERE a.id = (r ->> 'codeart_id')::uuid),
                          (SELECT p.categorie FROM catprix p WHERE p.id = (r ->> 'codecat_id')::uuid), r ->> 'prix')$d$),
            ('cliartpayrem', '6', 'id', $d$concat_ws(' ', 'Remise', r ->> 'remise')$d$),
            ('sessioncontrol', '7', 'id', $d$concat_ws(' ', 'Session', r ->> 'nocession')$d$)
        ) v(tbl, typetable, id_col, descr)
    LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t.tbl || '_journal_i', t.tbl);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t.tbl || '_journal_u', t.tbl);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t.tbl || '_journal_d', t.tbl);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %I REFERENCING NEW TABLE AS nouveaux FOR EACH STATEMENT '
                       'EXECUTE FUNCTION velmor_runtime.journaliser(%L, %L, %L)',
                       t.tbl || '_journal_i', t.tbl, t.typetable, t.id_col, t.descr);
        EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %I REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux '
                       'FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.journaliser(%L, %L, %L)',
                       t.tbl || '_journal_u', t.tbl, t.typetable, t.id_col, t.descr);
        EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON %I REFERENCING OLD TABLE AS anciens FOR EACH STATEMENT '
                       'EXECUTE FUNCTION velmor_runtime.journaliser(%L, %L, %L)',
                       t.tbl || '_journal_d', t.tbl, t.typetable, t.id_col, t.descr);
    END LOOP;
END
$$;

-- A login (p_typeoper 1) or a logout (2) of the session's user, written by the program when it
-- opens and closes the dossier (the server sees no event of its own for either): typetable 1,
-- the user as the row's object, in the work session and exercise of the server context. Nothing
-- is written for a role that is no user of the dossier, nor on a read-only connection (the
-- session may not write there). Answers whether a row was written.
CREATE OR REPLACE FUNCTION public.journal_connexion(p_typeoper integer) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    utilisateur uuid := public.get_current_user_id();
    nom         text;
BEGIN
    IF p_typeoper NOT IN (1, 2) THEN
        RAISE EXCEPTION 'journal_connexion : opération % inconnue (1 connexion, 2 déconnexion)', p_typeoper;
    END IF;
    IF utilisateur IS NULL OR current_setting('transaction_read_only') = 'on' THEN
        RETURN false;
    END IF;
    SELECT u.nom INTO nom FROM utilisateurs u WHERE u.id = utilisateur;
    INSERT INTO journal (typetable, typeoper, uidtable, description, contenu, iduser_id, idcession_id,
                         codeperiode_id, noeud)
    VALUES (1, p_typeoper, utilisateur,
            left(concat_ws(' ', CASE p_typeoper WHEN 1 THEN 'Connexion' ELSE 'Déconnexion' END,
                           coalesce(nullif(nom, ''), current_user::text)), 500),
            jsonb_build_object('utilisateur', current_user::text, 'adresse', inet_client_addr()::text,
                               'application', current_setting('application_name', true)),
            utilisateur, public.get_current_cession_id(), public.get_current_period_id(),
            public.get_current_noeud());
    RETURN true;
END
$$;

-- Who reads the operations log: a user whose cessionuser is 1 sees only his own rows, one whose
-- cessionuser is 2 only the rows of the current field-sales session, whatever statement he runs;
-- the triggers and journal_connexion still write every row. The owner of the table (the dossier's
-- administration) is not bound by it. The user's rule is read once per statement (init plans),
-- not once per row.
ALTER TABLE journal ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS journal_lecture ON journal;
CREATE POLICY journal_lecture ON journal FOR SELECT USING (
    (COALESCE((SELECT u.cessionuser FROM utilisateurs u WHERE u.id = (SELECT public.get_current_user_id())), 0) <> 1
     OR iduser_id = (SELECT public.get_current_user_id()))
    AND (COALESCE((SELECT u.cessionuser FROM utilisateurs u WHERE u.id = (SELECT public.get_current_user_id())), 0) <> 2
         OR idcession_id = (SELECT public.get_current_cession_id())));
DROP POLICY IF EXISTS journal_ajout ON journal;
CREATE POLICY journal_ajout ON journal FOR INSERT WITH CHECK (true);
DROP POLICY IF EXISTS journal_modification ON journal;
CREATE POLICY journal_modification ON journal FOR UPDATE USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS journal_effacement ON journal;
CREATE POLICY journal_effacement ON journal FOR DELETE USING (true);

-- The sessions connected to this dossier's database, the caller's own included: the server
-- process, the user (his name in the dossier, else the role), when the session opened, the
-- workstation, the program, the last change of state and the state. It reads the server's
-- activity view with the rights of the function's owner, so that a user sees the other sessions'
-- states too; it answers nothing of what they run.
CREATE OR REPLACE FUNCTION public.utilisateurs_connectes()
RETURNS TABLE (pid integer, nom text, connexion timestamptz, poste text, application text,
               activite timestamptz, etat text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT a.pid,
           COALESCE(NULLIF(u.nom, ''), a.usename::text),
           a.backend_start,
           COALESCE(NULLIF(a.client_hostname, ''), host(a.client_addr), 'local'),
           COALESCE(a.application_name, ''),
           a.state_change,
           CASE a.state
               WHEN 'active' THEN 'Actif'
               WHEN 'idle' THEN 'Inactif'
               WHEN 'idle in transaction' THEN 'En transaction'
               WHEN 'idle in transaction (aborted)' THEN 'Transaction en échec'
               ELSE COALESCE(a.state, '')
           END
    FROM pg_stat_activity a
    LEFT JOIN public.utilisateurs u ON upper(u.username) = upper(a.usename::text)
    WHERE a.datname = current_database() AND a.backend_type = 'client backend'
    ORDER BY a.backend_start, a.pid
$$;
