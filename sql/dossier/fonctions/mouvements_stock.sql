-- Stock follows the documents. Every live line of a document that moves stock has its movements
-- in mvtstockart, and stockactuel holds what those movements add up to; both are kept so by the
-- triggers below, in the transaction that saves the document, and rebuilt by the maintenance
-- command recalcul_stock and the stock card's recalculate_stock_ledger. The view
-- velmor_runtime.mouvements_lignes is the one place that says which movements a line implies,
-- velmor_runtime.stock_actuel_mouvements the one place that adds them up: the incremental path
-- and the rebuilds both read them, so they cannot disagree.
--
-- Which documents move stock: the kinds 1 to 10, 28 and 31. Reservations and quotes (26) and
-- orders (29, 30) move nothing: they are what the stock card shows as reserved and ordered.
-- Manufacturing orders (33) move nothing either: the productions (9) made from them do.
-- Which way: out for the list types 1, 4, 6, 7, 31 and the material lines (-9), in for the others;
-- a production credit note (28) reverses its production. The moved quantity is the charged one
-- plus the free one, in units of stock (the packing units only split it); a negative quantity
-- turns the movement round. A store transfer (list types 6 and 7) goes out of the line's store
-- and into its destination store. A line whose article type does not move stock writes nothing.
-- The stock category of a document is the one its category is attached to (docstock), else the
-- first of the dossier by name, the one the document editor offers first. A movement belongs to
-- the exercise of its document, is dated at the document's date, carries the line's unit price
-- and, for entries, the line's unit cost: the landed cost of purchases, imports and productions,
-- the stated value of initial stock, the weighted average cost for the rest.
-- Movements with no line (written by hand or by an import) are left alone by all of this.

-- The columns, keys and indexes these rules rely on are with their tables (tables/articles_stock.sql;
-- mise_a_jour.sql for older dossiers).

-- The stock category of each document category (looked up once a category, not once a line of
-- the documents joined to it).
CREATE OR REPLACE VIEW velmor_runtime.catstock_documents AS
    SELECT cf.id AS catfact_id, coalesce(d.codecat_id, p.id) AS catstock_id
    FROM catfacture cf
    LEFT JOIN LATERAL (SELECT d.codecat_id FROM docstock d WHERE d.catfact_id = cf.id ORDER BY d.id LIMIT 1) d ON true
    LEFT JOIN LATERAL (SELECT c.id FROM catstock c ORDER BY c.categorie, c.id LIMIT 1) p ON true;

-- The movements the live lines imply, one row per line (two for a transfer).
CREATE OR REPLACE VIEW velmor_runtime.mouvements_lignes AS
    SELECT coalesce(f.codeperiode_id, l.codeperiode_id,
                    (SELECT p.id FROM periodeclotures p
                     WHERE f.datefact >= p.datedeb AND f.datefact < p.datefin + interval '1 day'
                     ORDER BY p.datedeb DESC LIMIT 1)) AS codeperiode_id,
           cd.catstock_id,
           s.magasin AS mag_id, l.codeart_id, l.codemark_id, l.lot_id, l.id AS codelistfact_id,
           f.datefact AS datemvt, s.sens * q.mouvement AS quantite,
           coalesce(l.prixuht, 0) AS prixunit,
           CASE WHEN s.sens * q.mouvement > 0 THEN
                    CASE WHEN q.liste IN (3, 4, 5, 9) THEN
                             coalesce(nullif(l.cuadinar, 0),
                                      (coalesce(l.montantht, 0) + coalesce(l.montantcharge, 0)
                                       + coalesce(l.chargeglobale, 0)) / nullif(q.mouvement, 0), 0)
                         WHEN q.liste = 8 THEN
                             coalesce(coalesce(l.montantht, 0) / nullif(l.quantite, 0), l.cump, l.prixuht, 0)
                         ELSE coalesce(nullif(l.cump, 0), nullif(l.cuachat, 0), 0) END
                ELSE coalesce(l.cump, 0) END AS coutunit,
           l.codefact_id,
           s.sens * q.mouvement > 0 AND q.liste IN (3, 5, 8) AS achat
    FROM listfacture l
    JOIN facture f ON f.id = l.codefact_id AND f.datesuppression IS NULL
                      AND f.typex IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 28, 31)
    JOIN article a ON a.id = l.codeart_id
    JOIN velmor_runtime.catstock_documents cd ON cd.catfact_id = f.codecat_id
    CROSS JOIN LATERAL (
        SELECT coalesce(l.typex, f.typex) AS liste,
               coalesce(l.quantite, 0) + coalesce(l.quantgratuite, 0) AS mouvement,
               CASE WHEN f.typex = 28 THEN -1 ELSE 1 END AS sens_doc
    ) q
    CROSS JOIN LATERAL (
        -- the line's own movement, then the entry of a transfer into its destination
        SELECT CASE WHEN q.liste IN (1, 4, 6, 7, 31, -9) THEN -1 ELSE 1 END * q.sens_doc AS sens,
               coalesce(l.mag_id, f.mag_id) AS magasin
        UNION ALL
        SELECT q.sens_doc, coalesce(l.magdest_id, f.magdest_id)
        WHERE q.liste IN (6, 7) AND coalesce(l.magdest_id, f.magdest_id) IS NOT NULL
    ) s
    WHERE l.datesuppression IS NULL AND q.mouvement <> 0
      -- the article types that move stock, read once a query (as a join, the planner may read
      -- the lines once per type)
      AND a.typex = ANY (ARRAY(SELECT t.typex FROM typeoperart t WHERE t.stockable))
      -- A document made from another that moved the goods already (an invoice made from its
      -- delivery notes, a delivery from a delivery...: the link kinds of transformation,
      -- delivery and receipt, 1, 2, 3, 5 and 6) takes nothing out again: its lines of an article
      -- that a source document moves the same way move nothing. A credit note made from an
      -- invoice moves the other way and still brings its goods back.
      -- (the receiving documents read once a query, so that a line of any other document costs
      -- one probe of a hash)
      AND (f.id NOT IN (SELECT r.codefact_id FROM lienfactmvt r
                        WHERE r.codefact_id IS NOT NULL AND r.codecolle_id = r.codefact_id
                          AND r.typex IN (1, 2, 3, 5, 6))
           OR NOT EXISTS (
          SELECT 1
          FROM lienfactmvt g
          JOIN lienfactmvt o ON o.codegrp = g.codegrp AND o.codefact_id <> g.codefact_id
          JOIN facture fo ON fo.id = o.codefact_id AND fo.datesuppression IS NULL
                             AND fo.typex IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 28, 31)
                             AND (fo.typex = 28) = (f.typex = 28)
          JOIN listfacture lo ON lo.codefact_id = o.codefact_id AND lo.codeart_id = l.codeart_id
                                 AND lo.datesuppression IS NULL
                                 AND (coalesce(lo.typex, fo.typex) IN (1, 4, 6, 7, 31, -9))
                                     = (q.liste IN (1, 4, 6, 7, 31, -9))
          WHERE g.codefact_id = f.id AND g.codecolle_id = f.id AND g.typex IN (1, 2, 3, 5, 6)));

-- What the movements add up to, per exercise, stock category, article, brand, lot and store, and
-- for all stores together (store: the all-zero id; no brand or lot: the all-zero id too, as the
-- article record reads it): stock, value at the weighted average cost of the entries, that cost,
-- the price and cost of the last entry and the date of the last movement.
CREATE OR REPLACE VIEW velmor_runtime.stock_actuel_mouvements AS
    SELECT g.codeperiode_id, g.catstock_id, g.codeart_id, g.codemark_id, g.lot_id, g.mag_id, g.derdate,
           g.stfinal, g.stfinal * g.cump AS valfinal, g.cump, g.puachat, g.cuachat, g.qentree, g.ventree, g.nbmvt
    FROM (
        SELECT mv.codeperiode_id, mv.catstock_id, mv.codeart_id,
               coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') AS codemark_id,
               coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') AS lot_id,
               t.mag_id, max(mv.datemvt) AS derdate, sum(mv.quantite) AS stfinal,
               coalesce(sum(mv.quantite) FILTER (WHERE mv.quantite > 0), 0) AS qentree,
               coalesce(sum(mv.quantite * mv.coutunit) FILTER (WHERE mv.quantite > 0), 0) AS ventree,
               count(*)::integer AS nbmvt,
               coalesce(sum(mv.quantite * mv.coutunit) FILTER (WHERE mv.quantite > 0)
                        / nullif(sum(mv.quantite) FILTER (WHERE mv.quantite > 0), 0), 0) AS cump,
               coalesce((array_agg(mv.prixunit ORDER BY mv.datemvt DESC, mv.id DESC)
                             FILTER (WHERE mv.quantite > 0 AND mv.achat))[1], 0) AS puachat,
               coalesce((array_agg(mv.coutunit ORDER BY mv.datemvt DESC, mv.id DESC)
                             FILTER (WHERE mv.quantite > 0))[1], 0) AS cuachat
        FROM mvtstockart mv
        CROSS JOIN LATERAL (SELECT mv.mag_id WHERE mv.mag_id IS NOT NULL
                            UNION ALL SELECT '00000000-0000-0000-0000-000000000000'::uuid) t(mag_id)
        WHERE mv.codeart_id IS NOT NULL
        GROUP BY mv.codeperiode_id, mv.catstock_id, mv.codeart_id, 4, 5, t.mag_id
    ) g;

-- Serialises the stock work on these articles until the end of the transaction: two sessions
-- saving documents of one article count one after the other, so neither loses the other's
-- figures. Taken in one order, so two sessions never wait for each other crosswise in one call.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_verrouiller(p_articles uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(7270, k.h)
    FROM (SELECT DISTINCT hashtext(a::text) AS h FROM unnest(p_articles) a WHERE a IS NOT NULL ORDER BY 1) k;
END
$$;

-- Makes stockactuel equal to the movements for these articles, and tells the windows that show
-- their stock (change notifications of category 9, the stock of an article, and 17, its card).
CREATE OR REPLACE FUNCTION velmor_runtime.stock_actuel_recalculer(p_articles uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_articles IS NULL OR cardinality(p_articles) = 0 THEN
        RETURN;
    END IF;
    DELETE FROM stockactuel s WHERE s.codeart_id = ANY (p_articles);
    INSERT INTO stockactuel (codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id, derdate,
                             stfinal, valfinal, cump, puachat, cuachat, qentree, ventree, nbmvt)
    SELECT v.codeperiode_id, v.catstock_id, v.codeart_id, v.codemark_id, v.lot_id, v.mag_id, v.derdate,
           v.stfinal, v.valfinal, v.cump, v.puachat, v.cuachat, v.qentree, v.ventree, v.nbmvt
    FROM velmor_runtime.stock_actuel_mouvements v
    WHERE v.codeart_id = ANY (p_articles);
    PERFORM velmor_runtime.stock_notifier(p_articles);
END
$$;

-- The stock of these articles changed: their stock card (17) and their stock and prices (9),
-- through the one notifier of the dossier, so that a save that also changes the articles'
-- documents sends each notification once.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_notifier(p_articles uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_cats   integer[];
    v_objets uuid[];
    v_kinds  integer[];
BEGIN
    SELECT array_agg(c.cat ORDER BY c.cat, x.a), array_agg(x.a ORDER BY c.cat, x.a),
           array_agg(CASE WHEN c.cat = 9 THEN ar.typex END ORDER BY c.cat, x.a)
      INTO v_cats, v_objets, v_kinds
      FROM (SELECT DISTINCT a FROM unnest(p_articles) a WHERE a IS NOT NULL) x
      CROSS JOIN (VALUES (9), (17)) c(cat)
      LEFT JOIN article ar ON ar.id = x.a;
    IF v_cats IS NOT NULL THEN
        PERFORM velmor_runtime.notifier_lot(v_cats, v_objets, v_kinds);
    END IF;
END
$$;

-- The movements a pass wrote (sign 1) and removed (sign -1), added up per key of the current
-- stock (their store and all stores), as stock_actuel_ajouter adds them to it: one value per key,
-- handed over in an array (a table for them would be made and emptied again at each save, its
-- file with it).
DO $$
BEGIN
    IF to_regtype('velmor_runtime.stock_delta') IS NULL THEN
        CREATE TYPE velmor_runtime.stock_delta AS (
            codeperiode_id uuid, catstock_id uuid, codeart_id uuid, codemark_id uuid, lot_id uuid, mag_id uuid,
            derdate timestamp, dq double precision, dqe double precision, dve double precision, dn integer,
            revoir boolean, retrait boolean, dateentree timestamp, puentree double precision,
            cuentree double precision);
    END IF;
    -- the newest purchase entry of the pass, for the last purchase price
    IF NOT EXISTS (SELECT 1 FROM pg_attribute a
                   WHERE a.attrelid = (SELECT t.typrelid FROM pg_type t
                                       WHERE t.oid = 'velmor_runtime.stock_delta'::regtype)
                     AND a.attname = 'puachat' AND NOT a.attisdropped) THEN
        ALTER TYPE velmor_runtime.stock_delta ADD ATTRIBUTE dateachat timestamp,
            ADD ATTRIBUTE puachat double precision;
    END IF;
    -- the keys of the newest entry and purchase entry of the pass: of movements of one moment,
    -- the newest is the one of the greatest key
    IF NOT EXISTS (SELECT 1 FROM pg_attribute a
                   WHERE a.attrelid = (SELECT t.typrelid FROM pg_type t
                                       WHERE t.oid = 'velmor_runtime.stock_delta'::regtype)
                     AND a.attname = 'identree' AND NOT a.attisdropped) THEN
        ALTER TYPE velmor_runtime.stock_delta ADD ATTRIBUTE identree uuid, ADD ATTRIBUTE idachat uuid;
    END IF;
END
$$;
DROP FUNCTION IF EXISTS velmor_runtime.stock_actuel_ajouter();
DROP FUNCTION IF EXISTS velmor_runtime.stock_delta_vider();

-- Adds the delta to the current stock. The price and cost of the last entry come with the delta
-- where the pass only wrote movements and its newest entry is later than every movement the key
-- had (the usual save of a new document); they and the date of the last movement are looked up
-- again where a movement went, or where an entry came that is not the newest.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_actuel_ajouter(p_delta velmor_runtime.stock_delta[]) RETURNS void
LANGUAGE plpgsql
-- a document's lines are a few thousand rows at most: compiling the queries costs more than it saves
SET jit = off
-- A key's last entry is the first row read down the article's index; a bitmap read, which the
-- planner prefers when it counts an article's movements as few, reads and sorts all of them.
SET enable_bitmapscan = off AS $$
DECLARE
    v_maj    integer;
    v_revoir boolean;
    v_maj_texte constant text := $q$
    UPDATE stockactuel s
    SET stfinal = s.stfinal + d.dq, qentree = s.qentree + coalesce(d.dqe, 0),
        ventree = s.ventree + coalesce(d.dve, 0), nbmvt = s.nbmvt + d.dn,
        cump = coalesce((s.ventree + coalesce(d.dve, 0)) / nullif(s.qentree + coalesce(d.dqe, 0), 0), 0),
        valfinal = (s.stfinal + d.dq)
                   * coalesce((s.ventree + coalesce(d.dve, 0)) / nullif(s.qentree + coalesce(d.dqe, 0), 0), 0),
        -- an entry of an insert-only pass (its quantities add up above 0) is the newest here,
        -- unless the key is looked up again below
        puachat = CASE WHEN d.dqe > 0 AND d.dateachat IS NOT NULL THEN coalesce(d.puachat, 0)
                       ELSE s.puachat END,
        cuachat = CASE WHEN d.dqe > 0 THEN coalesce(d.cuentree, 0) ELSE s.cuachat END,
        derdate = greatest(s.derdate, d.derdate)
    FROM unnest($1) d
    WHERE s.codeart_id = d.codeart_id AND s.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
      AND s.codecat_id IS NOT DISTINCT FROM d.catstock_id AND s.codemark_id = d.codemark_id
      AND s.lot_id = d.lot_id AND s.mag_id = d.mag_id$q$;
BEGIN
    IF p_delta IS NULL OR cardinality(p_delta) = 0 THEN
        RETURN;
    END IF;
    -- A key whose movements went, or that received an entry not later than its last movement,
    -- is looked up again below (read once this session holds the articles' stock). An entry of
    -- the very moment of the key's last movement is the newest all the same when no entry of the
    -- key at that moment has a greater key than the pass's own (one short range of the article's
    -- movements of that moment, mvtstockart_art_date, whatever its history): the usual case of
    -- documents saved one after the other at one date, where the looking up again costs a
    -- 1,000-line purchase more than the rest of its stock.
    v_revoir := EXISTS (SELECT 1 FROM unnest(p_delta) d WHERE d.revoir);
    IF v_revoir THEN
        p_delta := ARRAY(
            SELECT ROW(d.codeperiode_id, d.catstock_id, d.codeart_id, d.codemark_id, d.lot_id, d.mag_id, d.derdate,
                       d.dq, d.dqe, d.dve, d.dn,
                       d.revoir AND (d.retrait OR d.dateentree IS NOT NULL AND EXISTS (
                SELECT 1 FROM stockactuel s
                WHERE s.codeart_id = d.codeart_id AND s.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
                  AND s.codecat_id IS NOT DISTINCT FROM d.catstock_id AND s.codemark_id = d.codemark_id
                  AND s.lot_id = d.lot_id AND s.mag_id = d.mag_id
                  AND (s.derdate > least(d.dateentree, d.dateachat)
                       OR s.derdate = least(d.dateentree, d.dateachat)
                          AND (d.dateachat <> d.dateentree OR d.identree IS NULL
                               -- an entry of the key at that moment, of a greater key than the pass's
                               OR EXISTS (
                    SELECT 1 FROM mvtstockart mv
                    WHERE mv.codeart_id = d.codeart_id AND mv.catstock_id = d.catstock_id
                      AND mv.datemvt = d.dateentree AND mv.id > least(d.identree, d.idachat)
                      AND mv.quantite > 0 AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
                      AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
                      AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
                      AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id))
                               OR d.catstock_id IS NULL AND EXISTS (
                    SELECT 1 FROM mvtstockart mv
                    WHERE mv.codeart_id = d.codeart_id AND mv.catstock_id IS NULL
                      AND mv.datemvt = d.dateentree AND mv.id > least(d.identree, d.idachat)
                      AND mv.quantite > 0 AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
                      AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
                      AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
                      AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)))))),
                       d.retrait, d.dateentree, d.puentree, d.cuentree, d.dateachat, d.puachat, d.identree,
                       d.idachat)::velmor_runtime.stock_delta
            FROM unnest(p_delta) d);
        v_revoir := EXISTS (SELECT 1 FROM unnest(p_delta) d WHERE d.revoir);
    END IF;
    -- The keys the stock already has are updated in place, the others inserted: a plain update
    -- of the existing rows costs half what an insert that falls back on them does (no
    -- speculative insertion, no row lock, no new row made and dropped). Writers of one article's
    -- stock work one after the other (stock_verrouiller), so no other session adds a key meanwhile.
    -- Each key is once in the delta and once at most in the stock (its unique key): when every
    -- key was updated, none is missing.
    -- Planned for the delta's size at each call: a few keys are found by the article's index,
    -- those of a large document may be read with the whole stock at once.
    EXECUTE v_maj_texte USING p_delta;
    GET DIAGNOSTICS v_maj = ROW_COUNT;
    IF v_maj < cardinality(p_delta) THEN
        INSERT INTO stockactuel (codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id, derdate,
                                 stfinal, qentree, ventree, nbmvt, cump, valfinal, puachat, cuachat)
        SELECT d.codeperiode_id, d.catstock_id, d.codeart_id, d.codemark_id, d.lot_id, d.mag_id, d.derdate, d.dq,
               coalesce(d.dqe, 0), coalesce(d.dve, 0), d.dn,
               coalesce(d.dve / nullif(d.dqe, 0), 0), d.dq * coalesce(d.dve / nullif(d.dqe, 0), 0),
               coalesce(d.puachat, 0), coalesce(d.cuentree, 0)
        FROM unnest(p_delta) d
        WHERE NOT EXISTS (SELECT 1 FROM stockactuel s
                          WHERE s.codeart_id = d.codeart_id AND s.mag_id = d.mag_id AND s.codemark_id = d.codemark_id
                            AND s.lot_id = d.lot_id AND s.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
                            AND s.codecat_id IS NOT DISTINCT FROM d.catstock_id);
    END IF;
    IF NOT v_revoir THEN
        RETURN;
    END IF;
    DELETE FROM stockactuel s USING unnest(p_delta) d
    WHERE d.dn < 0 AND s.nbmvt <= 0 AND s.codeart_id = d.codeart_id AND s.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
      AND s.codecat_id IS NOT DISTINCT FROM d.catstock_id AND s.codemark_id = d.codemark_id
      AND s.lot_id = d.lot_id AND s.mag_id = d.mag_id;
    -- The key's last entry and last movement, each the first one found walking the article's
    -- movements of the category down from the newest (mvtstockart_art_date), so that the cost
    -- does not grow with the article's history. The category is matched by equality where it is
    -- known (the index's order then applies), apart where it is not.
    UPDATE stockactuel s
    SET puachat = coalesce(ea.prixunit, 0), cuachat = coalesce(e.coutunit, 0), derdate = dm.datemvt
    FROM unnest(p_delta) d
    LEFT JOIN LATERAL (
        (SELECT mv.prixunit, mv.coutunit FROM mvtstockart mv
         WHERE d.catstock_id IS NOT NULL AND mv.codeart_id = d.codeart_id AND mv.catstock_id = d.catstock_id
           AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id AND mv.quantite > 0
           AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
           AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
           AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)
         ORDER BY mv.datemvt DESC, mv.id DESC LIMIT 1)
        UNION ALL
        (SELECT mv.prixunit, mv.coutunit FROM mvtstockart mv
         WHERE d.catstock_id IS NULL AND mv.codeart_id = d.codeart_id AND mv.catstock_id IS NULL
           AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id AND mv.quantite > 0
           AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
           AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
           AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)
         ORDER BY mv.datemvt DESC, mv.id DESC LIMIT 1)) e ON true
    LEFT JOIN LATERAL (
        (SELECT mv.prixunit FROM mvtstockart mv
         WHERE d.catstock_id IS NOT NULL AND mv.codeart_id = d.codeart_id AND mv.catstock_id = d.catstock_id
           AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id AND mv.quantite > 0 AND mv.achat
           AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
           AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
           AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)
         ORDER BY mv.datemvt DESC, mv.id DESC LIMIT 1)
        UNION ALL
        (SELECT mv.prixunit FROM mvtstockart mv
         WHERE d.catstock_id IS NULL AND mv.codeart_id = d.codeart_id AND mv.catstock_id IS NULL
           AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id AND mv.quantite > 0 AND mv.achat
           AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
           AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
           AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)
         ORDER BY mv.datemvt DESC, mv.id DESC LIMIT 1)) ea ON true
    LEFT JOIN LATERAL (
        (SELECT mv.datemvt FROM mvtstockart mv
         WHERE d.catstock_id IS NOT NULL AND mv.codeart_id = d.codeart_id AND mv.catstock_id = d.catstock_id
           AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
           AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
           AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
           AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)
           AND mv.datemvt IS NOT NULL
         ORDER BY mv.datemvt DESC LIMIT 1)
        UNION ALL
        (SELECT mv.datemvt FROM mvtstockart mv
         WHERE d.catstock_id IS NULL AND mv.codeart_id = d.codeart_id AND mv.catstock_id IS NULL
           AND mv.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
           AND coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') = d.codemark_id
           AND coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') = d.lot_id
           AND (d.mag_id = '00000000-0000-0000-0000-000000000000' OR mv.mag_id = d.mag_id)
           AND mv.datemvt IS NOT NULL
         ORDER BY mv.datemvt DESC LIMIT 1)) dm ON true
    WHERE d.revoir AND s.codeart_id = d.codeart_id AND s.codeperiode_id IS NOT DISTINCT FROM d.codeperiode_id
      AND s.codecat_id IS NOT DISTINCT FROM d.catstock_id AND s.codemark_id = d.codemark_id
      AND s.lot_id = d.lot_id AND s.mag_id = d.mag_id;
END
$$;

-- The key of the n-th movement a pass writes: the kind of key the table's default makes (the
-- millisecond first, then version 7 and random bits), with the random bits drawn once a pass and
-- the rank added to them, so that a pass's movements follow each other and cost no draw each.
-- Two passes of one millisecond differ by their 52 random bits.
CREATE OR REPLACE FUNCTION velmor_runtime.mouvement_id(p_ms bigint, p_alea bigint, p_rang bigint) RETURNS uuid
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT (lpad(to_hex(p_ms), 12, '0') || '7' || lpad(to_hex(p_alea & 4095), 3, '0')
            || lpad(to_hex((((p_alea >> 12) * 512 + p_rang) & 4611686018427387903) | -9223372036854775808), 16, '0'))::uuid
$$;

-- Brings the movements of these lines (live, changed, deleted or gone) in line with the rules,
-- then the current stock of every article they touched. Answers the count of movements that
-- changed (written or removed). p_document, when given, is the document whose lines p_lignes are,
-- every one of them: its lines are then read by the document (one range of its index rather than
-- a search a line, which the planner may trade for reading the whole table when it is small).
-- p_effacees says the lines are erased, every one: their movements all go, and the lines are not
-- looked for (the plan kept for every call may read the whole table to find none).
DROP FUNCTION IF EXISTS velmor_runtime.stock_suivre_lignes(uuid[]);
DROP FUNCTION IF EXISTS velmor_runtime.stock_suivre_lignes(uuid[], uuid);
CREATE OR REPLACE FUNCTION velmor_runtime.stock_suivre_lignes(p_lignes uuid[], p_document uuid DEFAULT NULL,
                                                             p_effacees boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql
-- a document's lines are a few thousand rows at most: compiling the queries costs more than it saves
SET jit = off
-- One plan a session, made for any document: a plan made for the values of one call counts the
-- lines of a document saved in the same transaction as none (the statistics do not know them
-- yet) and reads the documents' table once a line; it also costs more to make than the pass
-- over a small document.
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    v_touches uuid[];
    v_nb      integer;
    v_delta   velmor_runtime.stock_delta[];
BEGIN
    IF p_lignes IS NULL OR cardinality(p_lignes) = 0 THEN
        RETURN 0;
    END IF;
    -- The lines another transaction wrote are locked as a key locks what it points to, so that
    -- none is erased before this one ends; the lines this one wrote (inserted, or changed: it
    -- holds their row lock) cannot be, and a document saved with its lines has no other. The
    -- movements' own check of their lines is then left out for the movements of this pass.
    IF p_effacees THEN
        NULL;
    ELSIF p_document IS NOT NULL THEN
        PERFORM 1 FROM listfacture l
        WHERE l.codefact_id = p_document AND l.xmin <> pg_current_xact_id()::xid FOR KEY SHARE OF l;
    ELSE
        PERFORM 1 FROM listfacture l
        WHERE l.id = ANY (p_lignes) AND l.xmin <> pg_current_xact_id()::xid FOR KEY SHARE OF l;
    END IF;
    PERFORM set_config('velmor.mvt_lignes_lues', 'on', true);
    -- Only the movements that differ are removed and written: a line saved unchanged, or changed
    -- in what does not move stock, costs one comparison.
    -- The lines are read by their document when it is given, else by their keys: two branches of
    -- which the plan runs one, so that the plan the function keeps for every call (made without
    -- the values) still reads a document's lines through its index.
    WITH nouv AS (
        SELECT m.* FROM velmor_runtime.mouvements_lignes m
        WHERE p_document IS NOT NULL AND m.codefact_id = p_document
        UNION ALL
        SELECT m.* FROM velmor_runtime.mouvements_lignes m
        WHERE p_document IS NULL AND NOT p_effacees AND m.codelistfact_id = ANY (p_lignes)
    ), anc AS (
        -- a second copy of a movement is never right: a line implies each movement once
        SELECT mv.*, row_number() OVER (PARTITION BY mv.codeperiode_id, mv.catstock_id, mv.mag_id, mv.codeart_id,
                                                     mv.codemark_id, mv.lot_id, mv.codelistfact_id, mv.datemvt,
                                                     mv.quantite, mv.prixunit, mv.coutunit ORDER BY mv.id) AS rang
        FROM mvtstockart mv WHERE mv.codelistfact_id = ANY (p_lignes)
    ), suppr AS (
        DELETE FROM mvtstockart mv
        WHERE mv.id IN (SELECT a.id FROM anc a
                        WHERE a.rang > 1 OR NOT EXISTS (SELECT 1 FROM nouv n
                                          WHERE n.codelistfact_id = a.codelistfact_id
                                            AND (n.codeperiode_id, n.catstock_id, n.mag_id, n.codeart_id,
                                                 n.codemark_id, n.lot_id, n.codelistfact_id, n.datemvt,
                                                 n.quantite, n.prixunit, n.coutunit, n.achat)
                                                IS NOT DISTINCT FROM
                                                (a.codeperiode_id, a.catstock_id, a.mag_id, a.codeart_id,
                                                 a.codemark_id, a.lot_id, a.codelistfact_id, a.datemvt,
                                                 a.quantite, a.prixunit, a.coutunit, a.achat)))
        RETURNING mv.codeperiode_id, mv.catstock_id, mv.codeart_id, mv.codemark_id, mv.lot_id, mv.mag_id, mv.datemvt,
                  mv.quantite, mv.prixunit, mv.coutunit, mv.id, -1 AS sens, mv.achat
    ), ins AS (
        INSERT INTO mvtstockart (id, codeperiode_id, catstock_id, mag_id, codeart_id, codemark_id, lot_id,
                                 codelistfact_id, datemvt, quantite, prixunit, coutunit, achat)
        SELECT velmor_runtime.mouvement_id(c.ms, c.alea, row_number() OVER ()),
               n.codeperiode_id, n.catstock_id, n.mag_id, n.codeart_id, n.codemark_id, n.lot_id,
               n.codelistfact_id, n.datemvt, n.quantite, n.prixunit, n.coutunit, n.achat
        FROM nouv n
        CROSS JOIN (SELECT floor(extract(epoch FROM clock_timestamp()) * 1000)::bigint AS ms,
                           (random() * 4503599627370496)::bigint AS alea) c
        WHERE NOT EXISTS (SELECT 1 FROM anc a
                          WHERE a.codelistfact_id = n.codelistfact_id
                            AND (n.codeperiode_id, n.catstock_id, n.mag_id, n.codeart_id, n.codemark_id,
                                 n.lot_id, n.codelistfact_id, n.datemvt, n.quantite, n.prixunit, n.coutunit,
                                 n.achat)
                                IS NOT DISTINCT FROM
                                (a.codeperiode_id, a.catstock_id, a.mag_id, a.codeart_id, a.codemark_id,
                                 a.lot_id, a.codelistfact_id, a.datemvt, a.quantite, a.prixunit, a.coutunit,
                                 a.achat))
        RETURNING codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id, mag_id, datemvt, quantite, prixunit,
                  coutunit, id, 1 AS sens, achat
    ), t AS (
        SELECT * FROM suppr UNION ALL SELECT * FROM ins
    ), tm AS (
        -- each movement under its store and under all stores
        SELECT d.codeperiode_id, d.catstock_id, d.codeart_id,
               coalesce(d.codemark_id, '00000000-0000-0000-0000-000000000000') AS codemark_id,
               coalesce(d.lot_id, '00000000-0000-0000-0000-000000000000') AS lot_id, m.mag_id,
               d.datemvt, d.quantite, d.prixunit, d.coutunit, d.sens, d.id, d.achat
        FROM t d
        CROSS JOIN LATERAL (SELECT d.mag_id WHERE d.mag_id IS NOT NULL
                            UNION ALL SELECT '00000000-0000-0000-0000-000000000000'::uuid) m(mag_id)
        WHERE d.codeart_id IS NOT NULL
    ), e AS (
        -- the newest entry the pass wrote, per key: one sort of the entries alone (a sale has none)
        SELECT DISTINCT ON (tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id)
               tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id,
               tm.datemvt, tm.prixunit, tm.coutunit, tm.id
        FROM tm
        WHERE tm.sens > 0 AND tm.quantite > 0
        ORDER BY tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id,
                 tm.datemvt DESC, tm.id DESC
    ), ea AS (
        -- the newest purchase entry the pass wrote, per key: the last purchase price
        SELECT DISTINCT ON (tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id)
               tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id,
               tm.datemvt, tm.prixunit, tm.id
        FROM tm
        WHERE tm.sens > 0 AND tm.quantite > 0 AND tm.achat
        ORDER BY tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id,
                 tm.datemvt DESC, tm.id DESC
    ), g AS (
        SELECT tm.codeperiode_id, tm.catstock_id, tm.codeart_id, tm.codemark_id, tm.lot_id, tm.mag_id,
               max(tm.datemvt) FILTER (WHERE tm.sens > 0) AS derdate, sum(tm.sens * tm.quantite) AS dq,
               sum(tm.sens * tm.quantite) FILTER (WHERE tm.quantite > 0) AS dqe,
               sum(tm.sens * tm.quantite * tm.coutunit) FILTER (WHERE tm.quantite > 0) AS dve,
               sum(tm.sens)::integer AS dn, bool_or(tm.sens < 0 OR tm.quantite > 0) AS revoir,
               bool_or(tm.sens < 0) AS retrait
        FROM tm
        GROUP BY 1, 2, 3, 4, 5, 6
    )
    SELECT (SELECT array_agg(DISTINCT t.codeart_id) FROM t), (SELECT count(*) FROM t),
           ARRAY(SELECT ROW(g.codeperiode_id, g.catstock_id, g.codeart_id, g.codemark_id, g.lot_id, g.mag_id,
                            g.derdate, g.dq, g.dqe, g.dve, g.dn, g.revoir, g.retrait, e.datemvt, e.prixunit,
                            e.coutunit, ea.datemvt, ea.prixunit, e.id, ea.id)::velmor_runtime.stock_delta
                 FROM g
                 LEFT JOIN e ON e.codeart_id = g.codeart_id AND e.mag_id = g.mag_id
                                AND e.codemark_id = g.codemark_id AND e.lot_id = g.lot_id
                                AND e.codeperiode_id IS NOT DISTINCT FROM g.codeperiode_id
                                AND e.catstock_id IS NOT DISTINCT FROM g.catstock_id
                 LEFT JOIN ea ON ea.codeart_id = g.codeart_id AND ea.mag_id = g.mag_id
                                 AND ea.codemark_id = g.codemark_id AND ea.lot_id = g.lot_id
                                 AND ea.codeperiode_id IS NOT DISTINCT FROM g.codeperiode_id
                                 AND ea.catstock_id IS NOT DISTINCT FROM g.catstock_id)
      INTO v_touches, v_nb, v_delta;
    PERFORM set_config('velmor.mvt_lignes_lues', '', true);
    -- The windows that show these articles' stock hear of it from the movements' own notifications.
    IF v_nb > 0 THEN
        -- two sessions saving documents of one article add to its stock one after the other
        PERFORM velmor_runtime.stock_verrouiller(v_touches);
        PERFORM velmor_runtime.stock_actuel_ajouter(v_delta);
    END IF;
    RETURN v_nb;
END
$$;

-- The triggers. The movements and current stock of a document follow once, when the saving
-- transaction commits (or asks with SET CONSTRAINTS ALL IMMEDIATE): the document editor writes
-- one statement a line, and one pass over a whole document costs little more than a pass over
-- one line. Each line inserted, or changed in what moves stock, has its event at commit already,
-- the one of the lines' checks (lignes_validation), and each document changed in what moves stock
-- queues one; the first event of a document makes the pass over all its lines and notes the
-- document in velmor.stock_doc, so that the next ones find it done. A statement that changes
-- lines or documents after a pass clears the note before it starts (the events of a statement run
-- at its end once the work was asked early), so that its events make the pass again. That
-- statement trigger of the lines, listfacture_stock_oubli, is the switch of the lines' stock
-- rules: disabled, the lines' events leave stock alone.
-- Deleted lines and documents and emptied tables follow at once (their movements go with them).
CREATE OR REPLACE FUNCTION velmor_runtime.stock_noter_lignes(p_lignes uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_lignes IS NULL OR cardinality(p_lignes) = 0 THEN
        RETURN;
    END IF;
    PERFORM velmor_runtime.stock_suivre_lignes(p_lignes);
END
$$;

-- The pass over a document's lines, unless done already since the document last changed.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_suivre_doc(p_doc uuid) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_doc IS NULL OR current_setting('velmor.stock_doc', true) IS NOT DISTINCT FROM p_doc::text THEN
        RETURN;
    END IF;
    -- A transaction that rebuilds the movements of what it changed (the year-end closing) follows
    -- no document one by one.
    IF current_setting('velmor.stock_reconstruit', true) = 'on' THEN
        RETURN;
    END IF;
    PERFORM set_config('velmor.stock_doc', p_doc::text, true);
    PERFORM velmor_runtime.stock_suivre_lignes(ARRAY(SELECT l.id FROM listfacture l WHERE l.codefact_id = p_doc),
                                               p_doc);
END
$$;

-- A line's event at commit, from the lines' checks: the lines' stock rules are on when their
-- switch fires in this session (a replicated line brings its movements with it). Off, the
-- document is noted all the same, so that its next events do not ask again.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_suivre_ligne(p_doc uuid) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_trigger t
               WHERE t.tgrelid = 'listfacture'::regclass AND t.tgname = 'listfacture_stock_oubli'
                 AND CASE t.tgenabled
                         WHEN 'O' THEN current_setting('session_replication_role') <> 'replica'
                         WHEN 'R' THEN current_setting('session_replication_role') = 'replica'
                         ELSE t.tgenabled = 'A' END) THEN
        PERFORM velmor_runtime.stock_suivre_doc(p_doc);
    ELSE
        PERFORM set_config('velmor.stock_doc', p_doc::text, true);
    END IF;
END
$$;

-- A document changed in what moves stock.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_suivre_document() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.stock_suivre_doc(NEW.id);
    RETURN NULL;
END
$$;

-- Run by every statement that writes lines or documents, so as cheap as can be: a condition of
-- the trigger itself (WHEN) would be read from its stored text and prepared again at each
-- statement, which costs a 1,000-line save more than its whole stock pass's reading of the lines.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_oublier_document() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_setting('velmor.stock_doc', true) <> '' THEN
        PERFORM set_config('velmor.stock_doc', '', true);
    END IF;
    RETURN NULL;
END
$$;

-- Erased lines: their movements are taken out by the pass over them (the lines are gone, so every
-- movement of theirs goes) and their keys' current stock loses just those, as a save adds its
-- own: the cost follows the erased lines, not the articles' history. What is left of their
-- movements after that (none, unless the rules are off) goes with the lines' own trigger,
-- listfacture_suppr_mvt, which runs after this one.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_lignes_supprimees() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.stock_suivre_lignes(ARRAY(SELECT a.id FROM anc a), NULL, true);
    RETURN NULL;
END
$$;

-- Emptying the lines empties their movements, at once.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_lignes_videes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_articles uuid[];
BEGIN
    WITH d AS (DELETE FROM mvtstockart mv WHERE mv.codelistfact_id IS NOT NULL RETURNING mv.codeart_id)
    SELECT array_agg(DISTINCT d.codeart_id) INTO v_articles FROM d;
    PERFORM velmor_runtime.stock_actuel_recalculer(array_remove(v_articles, NULL));
    RETURN NULL;
END
$$;

-- A document erased: the movements of its lines follow.
CREATE OR REPLACE FUNCTION velmor_runtime.stock_documents_supprimes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.stock_noter_lignes(ARRAY(
        SELECT mv.codelistfact_id FROM anc a
        JOIN listfacture l ON l.codefact_id = a.id
        JOIN mvtstockart mv ON mv.codelistfact_id = l.id));
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS listfacture_stock_ins ON listfacture;
DROP TRIGGER IF EXISTS listfacture_stock_upd ON listfacture;
DROP TRIGGER IF EXISTS listfacture_stock_del ON listfacture;
DROP TRIGGER IF EXISTS listfacture_stock_trunc ON listfacture;
DROP TRIGGER IF EXISTS listfacture_stock_fin ON listfacture;
DROP TRIGGER IF EXISTS listfacture_stock_oubli ON listfacture;
DROP TRIGGER IF EXISTS facture_stock_upd ON facture;
DROP TRIGGER IF EXISTS facture_stock_del ON facture;
DROP TRIGGER IF EXISTS facture_stock_fin ON facture;
DROP TRIGGER IF EXISTS facture_stock_oubli ON facture;
DROP FUNCTION IF EXISTS velmor_runtime.stock_lignes_inserees();
DROP FUNCTION IF EXISTS velmor_runtime.stock_lignes_modifiees();
DROP FUNCTION IF EXISTS velmor_runtime.stock_documents_modifies();
DROP FUNCTION IF EXISTS velmor_runtime.stock_fin_transaction();
DROP FUNCTION IF EXISTS velmor_runtime.stock_actuel_ajouter(jsonb);
CREATE TRIGGER listfacture_stock_oubli BEFORE INSERT OR UPDATE ON listfacture FOR EACH STATEMENT
    EXECUTE FUNCTION velmor_runtime.stock_oublier_document();
CREATE TRIGGER listfacture_stock_del AFTER DELETE ON listfacture REFERENCING OLD TABLE AS anc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.stock_lignes_supprimees();
CREATE TRIGGER listfacture_stock_trunc AFTER TRUNCATE ON listfacture
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.stock_lignes_videes();
-- a document whose date, exercise, stores, category or kind changes, or that is deleted or restored
CREATE CONSTRAINT TRIGGER facture_stock_upd AFTER UPDATE ON facture
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN ((NEW.typex, NEW.codecat_id, NEW.datefact, NEW.mag_id, NEW.magdest_id, NEW.codeperiode_id,
           NEW.datesuppression)
          IS DISTINCT FROM
          (OLD.typex, OLD.codecat_id, OLD.datefact, OLD.mag_id, OLD.magdest_id, OLD.codeperiode_id,
           OLD.datesuppression))
    EXECUTE FUNCTION velmor_runtime.stock_suivre_document();
CREATE TRIGGER facture_stock_oubli BEFORE UPDATE ON facture FOR EACH STATEMENT
    EXECUTE FUNCTION velmor_runtime.stock_oublier_document();
CREATE TRIGGER facture_stock_del AFTER DELETE ON facture REFERENCING OLD TABLE AS anc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.stock_documents_supprimes();

-- A movement's line and article. What a foreign key would check row by row is checked here once a
-- statement (a 1,000-line save writes 1,000 movements at once, and two keys checked row by row
-- cost it more than all its current stock): the line and the article a movement names exist, and
-- are locked as a key locks what it points to (FOR KEY SHARE), so that a session erasing them
-- waits for this one and then finds its movements. An erased line takes its movements with it; an
-- article that still has movements cannot be erased or change its key, nor a line its key;
-- emptying the lines or the articles empties their movements, as the keys' cascade did.
ALTER TABLE mvtstockart DROP CONSTRAINT IF EXISTS mvtstockart_codelistfact_id_fkey;
ALTER TABLE mvtstockart DROP CONSTRAINT IF EXISTS mvtstockart_codeart_id_fkey;

CREATE OR REPLACE FUNCTION velmor_runtime.mouvements_cles_verifier() RETURNS trigger
LANGUAGE plpgsql
SET jit = off AS $$
DECLARE
    v_lignes   uuid[];
    v_articles uuid[];
    v_attendus integer;
    v_trouves  integer;
    v_manque   uuid;
BEGIN
    -- The keys named, in one reading of the new rows. The stock rules' own pass checks the lines
    -- it writes movements for itself (velmor.mvt_lignes_lues): it read them in the same statement.
    IF current_setting('velmor.mvt_lignes_lues', true) = 'on' THEN
        SELECT array_agg(DISTINCT n.codeart_id) FILTER (WHERE n.codeart_id IS NOT NULL) INTO v_articles
          FROM nouveaux n;
    ELSE
        SELECT array_agg(DISTINCT n.codelistfact_id) FILTER (WHERE n.codelistfact_id IS NOT NULL),
               array_agg(DISTINCT n.codeart_id) FILTER (WHERE n.codeart_id IS NOT NULL)
          INTO v_lignes, v_articles
          FROM nouveaux n;
    END IF;
    -- locked first, then counted: a line or an article erased meanwhile is not found
    v_attendus := coalesce(cardinality(v_lignes), 0);
    IF v_attendus > 0 THEN
        -- a save's few lines by their key; a rebuild's whole table in one join
        IF v_attendus <= 20000 THEN
            SELECT count(*) INTO v_trouves
            FROM (SELECT 1 FROM listfacture l WHERE l.id = ANY (v_lignes) FOR KEY SHARE OF l) x;
        ELSE
            SELECT count(*) INTO v_trouves
            FROM (SELECT 1 FROM listfacture l WHERE l.id IN (SELECT n.codelistfact_id FROM nouveaux n)
                  FOR KEY SHARE OF l) x;
        END IF;
        IF v_trouves < v_attendus THEN
            SELECT n.codelistfact_id INTO v_manque FROM nouveaux n
            WHERE n.codelistfact_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = n.codelistfact_id)
            LIMIT 1;
            RAISE EXCEPTION 'Mouvement de stock d''une ligne de document qui n''existe pas (%).', v_manque
                USING ERRCODE = 'foreign_key_violation', TABLE = 'mvtstockart',
                      CONSTRAINT = 'mvtstockart_codelistfact_id_fkey';
        END IF;
    END IF;
    v_attendus := coalesce(cardinality(v_articles), 0);
    IF v_attendus > 0 THEN
        IF v_attendus <= 20000 THEN
            SELECT count(*) INTO v_trouves
            FROM (SELECT 1 FROM article a WHERE a.id = ANY (v_articles) FOR KEY SHARE OF a) x;
        ELSE
            SELECT count(*) INTO v_trouves
            FROM (SELECT 1 FROM article a WHERE a.id IN (SELECT n.codeart_id FROM nouveaux n) FOR KEY SHARE OF a) x;
        END IF;
        IF v_trouves < v_attendus THEN
            SELECT n.codeart_id INTO v_manque FROM nouveaux n
            WHERE n.codeart_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM article a WHERE a.id = n.codeart_id)
            LIMIT 1;
            RAISE EXCEPTION 'Mouvement de stock d''un article qui n''existe pas (%).', v_manque
                USING ERRCODE = 'foreign_key_violation', TABLE = 'mvtstockart',
                      CONSTRAINT = 'mvtstockart_codeart_id_fkey';
        END IF;
    END IF;
    RETURN NULL;
END
$$;

-- The movements of erased lines go with them (after the stock rules' own trigger of the deletion,
-- which takes them out of the current stock first; with the rules off, they go all the same).
CREATE OR REPLACE FUNCTION velmor_runtime.mouvements_lignes_effacees() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM mvtstockart mv WHERE mv.codelistfact_id IN (SELECT a.id FROM anc a);
    RETURN NULL;
END
$$;

-- A line or an article whose key changes, or an erased article, while movements still name it.
CREATE OR REPLACE FUNCTION velmor_runtime.mouvements_cle_retiree() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_cle uuid;
BEGIN
    IF TG_TABLE_NAME = 'listfacture' THEN
        IF EXISTS (SELECT 1 FROM mvtstockart mv WHERE mv.codelistfact_id = OLD.id) THEN
            RAISE EXCEPTION 'La ligne de document % a des mouvements de stock : sa clé ne peut changer.', OLD.id
                USING ERRCODE = 'foreign_key_violation', TABLE = 'mvtstockart',
                      CONSTRAINT = 'mvtstockart_codelistfact_id_fkey';
        END IF;
        RETURN NULL;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        v_cle := OLD.id;
    ELSE
        SELECT a.id INTO v_cle FROM anc a
        WHERE EXISTS (SELECT 1 FROM mvtstockart mv WHERE mv.codeart_id = a.id) LIMIT 1;
    END IF;
    IF v_cle IS NOT NULL AND EXISTS (SELECT 1 FROM mvtstockart mv WHERE mv.codeart_id = v_cle) THEN
        RAISE EXCEPTION 'L''article % a des mouvements de stock : il ne peut être effacé ni changer de clé.', v_cle
            USING ERRCODE = 'foreign_key_violation', TABLE = 'mvtstockart', CONSTRAINT = 'mvtstockart_codeart_id_fkey';
    END IF;
    RETURN NULL;
END
$$;

-- Emptying the articles empties their movements and their current stock.
CREATE OR REPLACE FUNCTION velmor_runtime.mouvements_articles_vides() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM mvtstockart mv WHERE mv.codeart_id IS NOT NULL;
    DELETE FROM stockactuel s WHERE s.codeart_id IS NOT NULL;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS mvtstockart_cles_ins ON mvtstockart;
DROP TRIGGER IF EXISTS mvtstockart_cles_upd ON mvtstockart;
DROP TRIGGER IF EXISTS listfacture_mvt_del ON listfacture;
DROP TRIGGER IF EXISTS listfacture_mvt_cle ON listfacture;
DROP TRIGGER IF EXISTS article_mvt_del ON article;
DROP TRIGGER IF EXISTS article_mvt_cle ON article;
DROP TRIGGER IF EXISTS article_mvt_trunc ON article;
CREATE TRIGGER mvtstockart_cles_ins AFTER INSERT ON mvtstockart REFERENCING NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.mouvements_cles_verifier();
CREATE TRIGGER mvtstockart_cles_upd AFTER UPDATE ON mvtstockart REFERENCING NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.mouvements_cles_verifier();
-- named to run after listfacture_stock_del (triggers of one event run in name order)
DROP TRIGGER IF EXISTS listfacture_suppr_mvt ON listfacture;
CREATE TRIGGER listfacture_suppr_mvt AFTER DELETE ON listfacture REFERENCING OLD TABLE AS anc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.mouvements_lignes_effacees();
CREATE TRIGGER listfacture_mvt_cle AFTER UPDATE OF id ON listfacture FOR EACH ROW
    WHEN (OLD.id IS DISTINCT FROM NEW.id) EXECUTE FUNCTION velmor_runtime.mouvements_cle_retiree();
CREATE TRIGGER article_mvt_del AFTER DELETE ON article REFERENCING OLD TABLE AS anc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.mouvements_cle_retiree();
CREATE TRIGGER article_mvt_cle AFTER UPDATE OF id ON article FOR EACH ROW
    WHEN (OLD.id IS DISTINCT FROM NEW.id) EXECUTE FUNCTION velmor_runtime.mouvements_cle_retiree();
CREATE TRIGGER article_mvt_trunc AFTER TRUNCATE ON article
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.mouvements_articles_vides();

-- The stock card's ledger row of one exercise, stock category, article, brand and lot, rebuilt
-- from the movements after the article's movements have been brought back in line with its
-- lines (so the button "Maj stock" also mends movements a disabled trigger or an import left
-- wrong). A combination left without movement loses its row. Answers the count of movements read.
CREATE OR REPLACE FUNCTION public.recalculate_stock_ledger(p_codeperiode uuid, p_catstock uuid, p_codeart uuid,
                                                           p_codemark uuid, p_lot uuid) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_nb   integer;
    v_qte  double precision;
    v_cump double precision;
BEGIN
    PERFORM velmor_runtime.stock_verrouiller(ARRAY[p_codeart]);
    PERFORM velmor_runtime.stock_suivre_lignes(ARRAY(
        SELECT l.id FROM listfacture l WHERE l.codeart_id = p_codeart
        UNION SELECT mv.codelistfact_id FROM mvtstockart mv
        WHERE mv.codeart_id = p_codeart AND mv.codelistfact_id IS NOT NULL));
    PERFORM velmor_runtime.stock_actuel_recalculer(ARRAY[p_codeart]);
    SELECT count(*), coalesce(sum(s.quantite), 0),
           coalesce(sum(s.quantite * s.coutunit) FILTER (WHERE s.quantite > 0)
                    / nullif(sum(s.quantite) FILTER (WHERE s.quantite > 0), 0), 0)
    INTO v_nb, v_qte, v_cump
    FROM stockmvt s
    WHERE s.codeperiode_id IS NOT DISTINCT FROM p_codeperiode AND s.catstock_id IS NOT DISTINCT FROM p_catstock
      AND s.codeart_id = p_codeart AND s.codemark_id IS NOT DISTINCT FROM p_codemark
      AND s.lot_id IS NOT DISTINCT FROM p_lot;
    IF v_nb = 0 THEN
        DELETE FROM stock_ledger l
        WHERE l.codeperiode_id IS NOT DISTINCT FROM p_codeperiode AND l.catstock_id IS NOT DISTINCT FROM p_catstock
          AND l.codeart_id = p_codeart AND l.codemark_id IS NOT DISTINCT FROM p_codemark
          AND l.lot_id IS NOT DISTINCT FROM p_lot;
        RETURN 0;
    END IF;
    INSERT INTO stock_ledger AS l (codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id, quantite, valeur,
                                   cump, nbmvt, datecalcul)
    VALUES (p_codeperiode, p_catstock, p_codeart, p_codemark, p_lot, v_qte, v_qte * v_cump, v_cump, v_nb,
            localtimestamp)
    ON CONFLICT (codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id) DO UPDATE
        SET quantite = excluded.quantite, valeur = excluded.valeur, cump = excluded.cump,
            nbmvt = excluded.nbmvt, datecalcul = excluded.datecalcul;
    RETURN v_nb;
END
$$;

-- The full recalculation of one exercise (every exercise when NULL): the movements of the lines
-- are written again from the rules in one pass, then the current stock of the exercise. The
-- movements table is locked against writers meanwhile: a document saved during the rebuild
-- waits for it rather than being counted twice or not at all.
CREATE OR REPLACE PROCEDURE public.recalcul_stock(codeperiode uuid)
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taches_executer('recalcul_stock', codeperiode);
    PERFORM velmor_runtime.stock_reconstruire(codeperiode);
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.stock_reconstruire(p uuid) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    LOCK TABLE mvtstockart IN SHARE ROW EXCLUSIVE MODE;
    DELETE FROM mvtstockart mv
    WHERE mv.codelistfact_id IS NOT NULL
      AND (p IS NULL OR mv.codeperiode_id = p);
    INSERT INTO mvtstockart (codeperiode_id, catstock_id, mag_id, codeart_id, codemark_id, lot_id,
                             codelistfact_id, datemvt, quantite, prixunit, coutunit, achat)
    SELECT m.codeperiode_id, m.catstock_id, m.mag_id, m.codeart_id, m.codemark_id, m.lot_id,
           m.codelistfact_id, m.datemvt, m.quantite, m.prixunit, m.coutunit, m.achat
    FROM velmor_runtime.mouvements_lignes m
    WHERE p IS NULL OR m.codeperiode_id = p;
    DELETE FROM stockactuel s WHERE p IS NULL OR s.codeperiode_id = p;
    INSERT INTO stockactuel (codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id, derdate,
                             stfinal, valfinal, cump, puachat, cuachat, qentree, ventree, nbmvt)
    SELECT v.codeperiode_id, v.catstock_id, v.codeart_id, v.codemark_id, v.lot_id, v.mag_id, v.derdate,
           v.stfinal, v.valfinal, v.cump, v.puachat, v.cuachat, v.qentree, v.ventree, v.nbmvt
    FROM velmor_runtime.stock_actuel_mouvements v
    WHERE p IS NULL OR v.codeperiode_id = p;
    -- every window that shows stock refreshes
    PERFORM pg_notify('velmor_maj', concat_ws('|', -1, '', '', velmor_notif_user(), velmor_notif_session(), 'N'));
END
$$;

-- A dossier made before these rules gets its movements and current stock from its documents once.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM stockactuel)
       AND EXISTS (SELECT 1 FROM velmor_runtime.mouvements_lignes LIMIT 1) THEN
        PERFORM velmor_runtime.stock_reconstruire(NULL);
    END IF;
END
$$;

-- The card's rows. Keys of the parameter: catstock, mag (the store form only), codeart, datedeb,
-- datefin, carton (0 pieces, 1 cartons, 2 sachets, 3 pallets: quantities divided by the
-- article's packing when it has one), marque, lot, codeperiode, idcess and iduser (the movements
-- of the documents of that field-sales session or user). The running stock counts every
-- movement up to the row; the rows before datedeb only make the stock the period starts with.
-- Beside the movements, the reservations and orders of the article (documents of the stock
-- category, move nothing) are rows of their own with what they hold reserved or still ordered
-- (velmor_runtime.engagements_articles, as the lists count them), summed as they come: stock
-- after reservations = stock - reserved so far; forecast = that - ordered by clients + ordered
-- from suppliers.
DROP FUNCTION IF EXISTS public.calmvtstock(jsonb);
DROP FUNCTION IF EXISTS public.calmvtstockmag(jsonb);
DROP FUNCTION IF EXISTS velmor_runtime.mvt_stock(jsonb, boolean);
DROP TYPE IF EXISTS velmor_runtime.ligne_mvt_stock;
CREATE TYPE velmor_runtime.ligne_mvt_stock AS (
    id integer, datefact timestamp, numfact text, codefact_id uuid, nature text, codelistfact_id uuid,
    absmag_id uuid, magasin text, marque text, lot text, quantite double precision,
    montantht double precision, montantcharge double precision, stinit double precision,
    stentree double precision, stsortie double precision, stfinal double precision,
    qtreserv double precision, qtreservsom double precision, stfinalar double precision,
    stprevision double precision, valinit double precision, valentree double precision,
    valsortie double precision, valfinal double precision, puachat double precision,
    puadevise double precision, cuachat double precision, cump double precision, vente double precision,
    marge double precision, margep double precision, qutcarton double precision,
    qutsachet double precision, qutpalette double precision, ordre integer, stneg integer,
    nocession text, iduser text, noeud text, typedoc integer, qtcommcli double precision,
    qtcommclisom double precision, qtcommfou double precision, qtcommfousom double precision,
    flgzero integer, dateexpiration timestamp, codemark_id uuid, lot_id uuid, codecat_id uuid);

CREATE OR REPLACE FUNCTION velmor_runtime.mvt_stock(param jsonb, p_par_mag boolean)
RETURNS SETOF velmor_runtime.ligne_mvt_stock
LANGUAGE sql STABLE AS $$
    WITH prm AS MATERIALIZED (
        SELECT nullif(param ->> 'catstock', '')::uuid AS catstock,
               CASE WHEN p_par_mag THEN nullif(param ->> 'mag', '')::uuid END AS mag,
               nullif(param ->> 'codeart', '')::uuid AS codeart,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               coalesce((param ->> 'carton')::integer, 0) AS carton,
               nullif(param ->> 'marque', '')::uuid AS marque,
               nullif(param ->> 'lot', '')::uuid AS lot,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode,
               nullif(param ->> 'idcess', '')::uuid AS idcess,
               nullif(param ->> 'iduser', '')::uuid AS iduser
    ),
    art AS (
        SELECT a.id, a.codecat_id, a.qutcarton, a.qutsachet, a.qutpalette,
               coalesce(CASE prm.carton WHEN 1 THEN nullif(a.qutcarton, 0) WHEN 2 THEN nullif(a.qutsachet, 0)
                                        WHEN 3 THEN nullif(a.qutpalette, 0) END, 1) AS facteur
        FROM prm JOIN article a ON a.id = prm.codeart
    ),
    m AS (
        SELECT mv.id AS mvt_id, mv.datemvt, mv.mag_id, mv.codemark_id, mv.lot_id, mv.codelistfact_id,
               mv.quantite AS q, mv.prixunit, mv.coutunit, f.id AS codefact_id, f.numfact, f.typex,
               f.noeud, f.iduser_id, f.idcession_id, 0::double precision AS qr, 0::double precision AS qcc,
               0::double precision AS qcf, 0 AS flgzero, NULL::timestamp AS dateexpiration
        FROM prm
        JOIN mvtstockart mv ON mv.codeart_id = prm.codeart AND mv.catstock_id = prm.catstock
             AND (prm.mag IS NULL OR mv.mag_id = prm.mag)
             AND (prm.marque IS NULL OR mv.codemark_id = prm.marque)
             AND (prm.lot IS NULL OR mv.lot_id = prm.lot)
             AND (prm.datefin IS NULL OR mv.datemvt <= prm.datefin)
             AND (prm.codeperiode IS NULL OR mv.codeperiode_id IS NULL OR mv.codeperiode_id = prm.codeperiode)
        LEFT JOIN listfacture lf ON lf.id = mv.codelistfact_id
        LEFT JOIN facture f ON f.id = lf.codefact_id
        WHERE (prm.idcess IS NULL OR f.idcession_id = prm.idcess)
          AND (prm.iduser IS NULL OR f.iduser_id = prm.iduser)
        UNION ALL
        SELECT f.id, f.datefact, f.mag_id, e.codemark_id, e.lot_id, NULL::uuid, 0, 0, 0, f.id, f.numfact,
               f.typex, f.noeud, f.iduser_id, f.idcession_id, e.qtreserv, e.qtcommcli, e.qtcommfou, e.flgzero,
               e.dateexpiration
        FROM prm
        CROSS JOIN LATERAL velmor_runtime.engagements_articles(prm.datefin, prm.mag) e
        JOIN facture f ON f.id = e.codefact_id
        JOIN velmor_runtime.catstock_documents cd ON cd.catfact_id = f.codecat_id AND cd.catstock_id = prm.catstock
        WHERE e.codeart_id = prm.codeart
          AND (prm.marque IS NULL OR e.codemark_id = prm.marque)
          AND (prm.lot IS NULL OR e.lot_id = prm.lot)
          AND (prm.idcess IS NULL OR f.idcession_id = prm.idcess)
          AND (prm.iduser IS NULL OR f.iduser_id = prm.iduser)
    ),
    cumul AS (
        SELECT m.*,
               row_number() OVER w AS ordre,
               sum(q) OVER w AS stfinal, sum(qr) OVER w AS qrsom, sum(qcc) OVER w AS qccsom,
               sum(qcf) OVER w AS qcfsom,
               sum(q * coutunit) FILTER (WHERE q > 0) OVER w
                   / nullif(sum(q) FILTER (WHERE q > 0) OVER w, 0) AS cump
        FROM m
        WINDOW w AS (ORDER BY datemvt, mvt_id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
    )
    SELECT c.ordre::integer, c.datemvt, c.numfact, c.codefact_id,
           coalesce(t.categorie, CASE WHEN c.q >= 0 THEN 'Entrée' ELSE 'Sortie' END),
           c.codelistfact_id, c.mag_id, mg.nom, mq.nom, l.nom,
           abs(c.q) / a.facteur, abs(c.q) * c.prixunit,
           CASE WHEN c.q > 0 THEN c.q * (c.coutunit - c.prixunit) ELSE 0 END,
           (c.stfinal - c.q) / a.facteur,
           greatest(c.q, 0) / a.facteur, CASE WHEN c.q < 0 THEN -c.q ELSE 0 END / a.facteur, c.stfinal / a.facteur,
           c.qr / a.facteur, c.qrsom / a.facteur, (c.stfinal - c.qrsom) / a.facteur,
           (c.stfinal - c.qrsom - c.qccsom + c.qcfsom) / a.facteur,
           (c.stfinal - c.q) * coalesce(c.cump, 0),
           CASE WHEN c.q > 0 THEN c.q * c.coutunit ELSE 0 END,
           CASE WHEN c.q < 0 THEN -c.q * coalesce(c.cump, 0) ELSE 0 END,
           c.stfinal * coalesce(c.cump, 0),
           CASE WHEN c.q > 0 THEN c.prixunit ELSE 0 END, 0::double precision,
           CASE WHEN c.q > 0 THEN c.coutunit ELSE 0 END, coalesce(c.cump, 0),
           CASE WHEN c.q < 0 THEN -c.q * c.prixunit ELSE 0 END,
           CASE WHEN c.q < 0 THEN -c.q * (c.prixunit - coalesce(c.cump, 0)) ELSE 0 END,
           CASE WHEN c.q < 0 THEN (c.prixunit - coalesce(c.cump, 0)) / nullif(c.prixunit, 0) END,
           a.qutcarton, a.qutsachet, a.qutpalette, c.ordre::integer,
           CASE WHEN c.stfinal < 0 THEN 1 ELSE 0 END,
           sc.nocession, u.username, c.noeud, c.typex,
           c.qcc / a.facteur, c.qccsom / a.facteur, c.qcf / a.facteur, c.qcfsom / a.facteur,
           c.flgzero, c.dateexpiration, c.codemark_id, c.lot_id, a.codecat_id
    FROM prm
    CROSS JOIN art a
    JOIN cumul c ON prm.datedeb IS NULL OR c.datemvt >= prm.datedeb
    LEFT JOIN LATERAL (SELECT d.categorie FROM typeoperdoc d WHERE d.typex = c.typex
                       ORDER BY d.typeoper LIMIT 1) t ON true
    LEFT JOIN magazin mg ON mg.id = c.mag_id
    LEFT JOIN marque mq ON mq.id = c.codemark_id
    LEFT JOIN lot l ON l.id = c.lot_id
    LEFT JOIN sessioncontrol sc ON sc.id = c.idcession_id
    LEFT JOIN utilisateurs u ON u.id = c.iduser_id
    ORDER BY c.ordre
$$;

CREATE FUNCTION public.calmvtstock(param jsonb) RETURNS SETOF velmor_runtime.ligne_mvt_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.mvt_stock(param, false) $$;
CREATE FUNCTION public.calmvtstockmag(param jsonb) RETURNS SETOF velmor_runtime.ligne_mvt_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.mvt_stock(param, true) $$;
