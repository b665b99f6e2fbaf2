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

-- Lines are saved one statement each; their notifications are worked out at commit, once per
-- document, with what the other rules need of them (274_maintenance.sql).
DROP TRIGGER IF EXISTS listfacture_maj_i ON listfacture;
DROP TRIGGER IF EXISTS listfacture_maj_u ON listfacture;
DROP TRIGGER IF EXISTS listfacture_maj_d ON listfacture;
DROP FUNCTION IF EXISTS velmor_runtime.notif_listfacture();
