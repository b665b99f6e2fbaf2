-- The operations log written by the dossier itself: one journal row per changed document,
-- article, third party, price, discount and field-sales session, in the saving transaction, by
-- the user and in the work session that made the change. typetable: 2 documents, 3 articles,
-- 4 third parties, 5 prices (the article's), 6 discounts, 7 sessions; typeoper: 3 added,
-- 4 modified, 5 erased, 8 deleted (marked deleted). contenu holds the row as it is after the
-- change (before it, for an erasure). The history tab of a document reads the rows of its id.

ALTER TABLE journal ADD COLUMN IF NOT EXISTS contenu jsonb;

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
