-- Third-party accounts follow the movement rules of their account categories. A document moves
-- an account only when its category has a rule there (doccomptecli), or is the account's
-- opening-balance category (catcomptecli.catfactinit_id): a category without a rule moves no
-- account. A rule says whether the documents move the account by their amount
-- (mvtcomptclif, "Facture") and by what was paid with them (mvtcomptclip, "Paiement"); a flag
-- left empty takes the default of the document kind (both for invoices and credit notes, the
-- payment alone for payments). The direction comes from the kind: what the third party owes more
-- is a debit.

ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS typex smallint;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS mvtcomptclif boolean;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS mvtcomptclip boolean;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS observation text;
CREATE INDEX IF NOT EXISTS doccomptecli_catfact ON doccomptecli (catfact_id);

-- +1 when a document of the kind makes the third party owe more (sales, maintenance and rental
-- invoices, purchase credit notes, payments made to it, opening balances and account
-- adjustments, which carry their own sign), -1 when it owes less (sales and rental credit notes,
-- purchase and import invoices, pay slips, payments received), NULL for kinds that never move an
-- account (stock, production, treasury, schedules, quotes, orders...).
CREATE OR REPLACE FUNCTION velmor_runtime.sens_compte(p_typex integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN p_typex IN (1, 4, 12, 14, 15, 16, 21, 22, 24) THEN 1
               WHEN p_typex IN (2, 3, 5, 13, 20, 32) THEN -1
           END
$$;

-- The account a document category moves, with the rule's flags (NULL: the kind's default): the
-- account whose opening balances it holds, else the first account whose rules name it. A document
-- moves one account, however many account categories offer its category.
CREATE OR REPLACE VIEW velmor_runtime.regles_compte AS
SELECT DISTINCT ON (r.catfact_id) r.catfact_id, r.catcompte_id, r.mvtf, r.mvtp
FROM (
    SELECT cc.catfactinit_id AS catfact_id, cc.id AS catcompte_id, dc.mvtcomptclif AS mvtf, dc.mvtcomptclip AS mvtp,
           0 AS rang, cc.id::text AS cle
    FROM catcomptecli cc
    LEFT JOIN doccomptecli dc ON dc.catfact_id = cc.catfactinit_id AND dc.codecat_id = cc.id
    WHERE cc.catfactinit_id IS NOT NULL
    UNION ALL
    SELECT dc.catfact_id, dc.codecat_id, dc.mvtcomptclif, dc.mvtcomptclip, 1, dc.id::text
    FROM doccomptecli dc
    WHERE dc.catfact_id IS NOT NULL AND dc.codecat_id IS NOT NULL
) r
ORDER BY r.catfact_id, r.rang, r.cle;

-- The movements of documents, one row per document and side (the third party,
-- and its representative when the document names one). Set-based: the rebuild of one document
-- and of the whole dossier (p_docs null) run the same query.
CREATE OR REPLACE FUNCTION velmor_runtime.mouvements_compte(p_docs uuid[])
RETURNS TABLE (codefact_id uuid, codecli_id uuid, codeperiode_id uuid, catcompte_id uuid, isrep boolean,
               datemvt timestamp, debit double precision, credit double precision, montantpaye double precision)
LANGUAGE sql STABLE AS $$
    WITH mvt AS (
        SELECT f.id, f.codecli_id, f.coderep_id, f.codeperiode_id, f.datefact, r.catcompte_id, f.typex,
               velmor_runtime.sens_compte(f.typex) AS sens,
               CASE WHEN f.typex IN (13, 14, 15, 16) THEN
                        CASE WHEN coalesce(r.mvtp, true) OR coalesce(r.mvtf, false) THEN f.ttc ELSE 0 END
                    WHEN coalesce(r.mvtf, true) THEN f.ttc ELSE 0 END::double precision AS montant,
               CASE WHEN f.typex IN (12, 13, 14, 15, 16, 24) THEN 0
                    WHEN coalesce(r.mvtp, true) THEN f.montantpaye ELSE 0 END::double precision AS paye
        FROM facture f
        JOIN velmor_runtime.regles_compte r ON r.catfact_id = f.codecat_id
        WHERE f.datesuppression IS NULL AND f.codecli_id IS NOT NULL
          AND velmor_runtime.sens_compte(f.typex) IS NOT NULL
          AND (p_docs IS NULL OR f.id IN (SELECT unnest(p_docs)))
    ),
    net AS (
        -- What the document brought in or paid out in cash: a payment its whole amount, another
        -- document what was paid with it at once (received on the client side, positive).
        SELECT mvt.*, sens * (montant - paye) AS solde,
               CASE WHEN typex IN (13, 14, 15, 16) THEN montant ELSE sens * paye END AS encaisse
        FROM mvt
    )
    SELECT id, codecli_id, codeperiode_id, catcompte_id, false, datefact, greatest(solde, 0), greatest(-solde, 0),
           encaisse
    FROM net
    UNION ALL
    SELECT id, coderep_id, codeperiode_id, catcompte_id, true, datefact, greatest(solde, 0), greatest(-solde, 0), 0
    FROM net
    WHERE coderep_id IS NOT NULL AND coderep_id <> codecli_id
$$;

-- Rebuilds the movements of the given documents and the balances they touch (before and after).
CREATE OR REPLACE FUNCTION public.comptemvt_rebatir(p_docs uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    -- Joined rather than compared with = ANY: a bulk write hands over every document at once.
    IF to_regclass('pg_temp.comptes_docs') IS NULL THEN
        CREATE TEMP TABLE comptes_docs (id uuid PRIMARY KEY) ON COMMIT DROP;
        CREATE TEMP TABLE comptes_touches (
            codecli_id uuid, codeperiode_id uuid, catcompte_id uuid, isrep boolean) ON COMMIT DROP;
    END IF;
    DELETE FROM comptes_docs;
    DELETE FROM comptes_touches;
    INSERT INTO comptes_docs SELECT DISTINCT d FROM unnest(p_docs) d WHERE d IS NOT NULL;
    ANALYZE comptes_docs;

    INSERT INTO comptes_touches
    SELECT DISTINCT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
    FROM comptemvt m JOIN comptes_docs d ON d.id = m.codefact_id;
    DELETE FROM comptemvt m USING comptes_docs d WHERE m.codefact_id = d.id;

    INSERT INTO comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit, credit,
                           montantpaye)
    SELECT * FROM velmor_runtime.mouvements_compte(ARRAY(SELECT d.id FROM comptes_docs d));

    INSERT INTO comptes_touches
    SELECT DISTINCT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
    FROM comptemvt m JOIN comptes_docs d ON d.id = m.codefact_id;

    PERFORM velmor_runtime.soldes_rebatir();
    DELETE FROM comptes_docs;
    DELETE FROM comptes_touches;
END
$$;

-- Every balance of each touched third party (comptes_touches) read again from its movements: a
-- join on the third party alone stays a hash join however many documents a statement wrote.
CREATE OR REPLACE FUNCTION velmor_runtime.soldes_rebatir() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    -- Two sessions saving documents of one third party at once: the second waits for the first
    -- to commit, then reads its movements too (each statement sees what was committed before it).
    -- Taken in one order, so that two sessions never wait for each other.
    PERFORM pg_advisory_xact_lock(7141, hashtext(t.codecli_id::text))
    FROM (SELECT DISTINCT c.codecli_id FROM comptes_touches c WHERE c.codecli_id IS NOT NULL ORDER BY 1) t;
    DELETE FROM soldeactuel s WHERE s.codecli_id IN (SELECT t.codecli_id FROM comptes_touches t);
    INSERT INTO soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep, solde, datemvt)
    SELECT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, sum(m.debit - m.credit), max(m.datemvt)
    FROM comptemvt m
    WHERE m.codecli_id IN (SELECT t.codecli_id FROM comptes_touches t)
    GROUP BY m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep;
END
$$;

-- A changed rule or opening-balance category: the documents of the categories concerned follow.
CREATE OR REPLACE FUNCTION velmor_runtime.regles_compte_modifiees() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    col  text := CASE WHEN TG_TABLE_NAME = 'doccomptecli' THEN 'catfact_id' ELSE 'catfactinit_id' END;
    src  text;
    cats uuid[];
BEGIN
    src := CASE TG_OP
               WHEN 'INSERT' THEN 'SELECT to_jsonb(n) AS r FROM nouveaux n'
               WHEN 'DELETE' THEN 'SELECT to_jsonb(a) AS r FROM anciens a'
               ELSE 'SELECT to_jsonb(n) AS r FROM nouveaux n UNION ALL SELECT to_jsonb(a) FROM anciens a' END;
    EXECUTE format('SELECT array_agg(DISTINCT (r ->> %L)::uuid) FROM (%s) s', col, src) INTO cats;
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT f.id FROM facture f WHERE f.codecat_id = ANY (cats)));
    RETURN NULL;
END
$$;
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['doccomptecli', 'catcomptecli'] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_comptes_i', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_comptes_u', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_comptes_d', t);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %I REFERENCING NEW TABLE AS nouveaux FOR EACH STATEMENT '
                       'EXECUTE FUNCTION velmor_runtime.regles_compte_modifiees()', t || '_comptes_i', t);
        EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %I REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux '
                       'FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.regles_compte_modifiees()',
                       t || '_comptes_u', t);
        EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON %I REFERENCING OLD TABLE AS anciens FOR EACH STATEMENT '
                       'EXECUTE FUNCTION velmor_runtime.regles_compte_modifiees()', t || '_comptes_d', t);
    END LOOP;
END
$$;

-- Balance of a third party's account before a date, as its statement counts it: its own
-- movements (not those it holds as a representative) in the exercise (null: every exercise), in
-- one account category (null: every account), dated before p_datefin (null: every movement).
CREATE OR REPLACE FUNCTION public.calsoldecli(p_codeperiode uuid, p_catcompte uuid, p_codecli uuid,
                                              p_datefin timestamp)
RETURNS TABLE (solde numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(m.debit - m.credit), 0)::numeric
      FROM comptemvt m
     WHERE m.codecli_id = p_codecli
       AND NOT m.isrep
       AND (p_codeperiode IS NULL OR m.codeperiode_id = p_codeperiode)
       AND (p_catcompte IS NULL OR m.catcompte_id = p_catcompte)
       AND (p_datefin IS NULL OR m.datemvt < p_datefin)
$$;

-- Rebuilds every account movement and balance of an exercise (null: of the dossier) from the
-- documents, by the same rules as the saving triggers.
CREATE OR REPLACE PROCEDURE recalcul_compte(codeperiode uuid)
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taches_executer('recalcul_compte', codeperiode);
    IF codeperiode IS NULL THEN
        DELETE FROM comptemvt;
        DELETE FROM soldeactuel;
        INSERT INTO comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit, credit,
                               montantpaye)
        SELECT * FROM velmor_runtime.mouvements_compte(NULL);
        INSERT INTO soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep, solde, datemvt)
        SELECT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, sum(m.debit - m.credit), max(m.datemvt)
        FROM comptemvt m
        GROUP BY m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep;
    ELSE
        PERFORM public.comptemvt_rebatir(ARRAY(
            SELECT f.id FROM facture f WHERE f.codeperiode_id = recalcul_compte.codeperiode
            UNION
            SELECT m.codefact_id FROM comptemvt m WHERE m.codeperiode_id = recalcul_compte.codeperiode));
    END IF;
END
$$;

-- The documents written before these rules get their movements again.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM facture) THEN
        CALL recalcul_compte(NULL);
    END IF;
END
$$;
