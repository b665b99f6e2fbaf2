-- Article-supplier links follow the purchases, and the maintenance commands rebuild from the
-- documents what the saving rules keep (the same result as the rules give, saved one by one).

-- The last purchase of each given article (null: every article) from each supplier: the link of
-- the article and the supplier takes its unit price and date, and a supplier that sold an article
-- without a link gets one. Purchases are invoices and imports (kinds 3 and 5) of a third party.
-- A link whose purchases were all deleted keeps its last price.
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_rebatir(p_arts uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    WITH achats AS (
        SELECT DISTINCT ON (l.codeart_id, f.codecli_id) l.codeart_id, f.codecli_id,
               l.prixuht::double precision AS pu, f.datefact
        FROM listfacture l
        JOIN facture f ON f.id = l.codefact_id
        WHERE f.typex IN (3, 5) AND f.datesuppression IS NULL AND l.datesuppression IS NULL
          AND f.codecli_id IS NOT NULL AND l.codeart_id IS NOT NULL
          AND (p_arts IS NULL OR l.codeart_id IN (SELECT unnest(p_arts)))
        ORDER BY l.codeart_id, f.codecli_id, f.datefact DESC, f.numfact COLLATE "C" DESC, l.id DESC
    ),
    maj AS (
        UPDATE artfour a SET puachat = x.pu, datepuachat = x.datefact, datemodif = now()
        FROM achats x
        WHERE a.codeart_id = x.codeart_id AND a.codecli_id = x.codecli_id AND a.datesuppression IS NULL
          AND (a.puachat, a.datepuachat) IS DISTINCT FROM (x.pu, x.datefact)
        RETURNING a.id
    )
    INSERT INTO artfour (codeart_id, codecli_id, puachat, datepuachat)
    SELECT x.codeart_id, x.codecli_id, x.pu, x.datefact
    FROM achats x
    WHERE NOT EXISTS (SELECT 1 FROM artfour a
                      WHERE a.codeart_id = x.codeart_id AND a.codecli_id = x.codecli_id AND a.datesuppression IS NULL);
END
$$;

-- Purchases whose date, supplier, kind or deletion changed.
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_factures() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    arts uuid[];
BEGIN
    SELECT array_agg(DISTINCT l.codeart_id) INTO arts
    FROM nouveaux n
    JOIN anciens a ON a.id = n.id
    JOIN listfacture l ON l.codefact_id = n.id
    WHERE (n.typex IN (3, 5) OR a.typex IN (3, 5))
      AND (n.datefact, n.codecli_id, n.typex, n.datesuppression)
          IS DISTINCT FROM (a.datefact, a.codecli_id, a.typex, a.datesuppression);
    IF arts IS NOT NULL THEN
        PERFORM velmor_runtime.artfour_rebatir(arts);
    END IF;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS listfacture_artfour_i ON listfacture;
DROP TRIGGER IF EXISTS listfacture_artfour_u ON listfacture;
DROP TRIGGER IF EXISTS listfacture_artfour_d ON listfacture;
DROP TRIGGER IF EXISTS facture_artfour_u ON facture;
DROP FUNCTION IF EXISTS velmor_runtime.artfour_lignes();
CREATE TRIGGER facture_artfour_u AFTER UPDATE ON facture REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_factures();

-- Saved lines, at commit: a document's lines are saved one statement each, so what their readers
-- need is worked out once per document, when its first line event fires (a later event of the
-- same document finds it done): the notifications of the document and of the stock of its
-- articles, and the supplier links of a purchase's articles. A line that left an article (erased,
-- or moved to another) also reports that article.
CREATE OR REPLACE FUNCTION velmor_runtime.lignes_validation() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    doc     uuid;
    parti   uuid;
    achat   boolean;
    arts    uuid[];
BEGIN
    IF TG_OP = 'DELETE' THEN
        doc := OLD.codefact_id;
        parti := OLD.codeart_id;
    ELSE
        doc := NEW.codefact_id;
        IF TG_OP = 'UPDATE' AND OLD.codeart_id IS DISTINCT FROM NEW.codeart_id THEN
            parti := OLD.codeart_id;
        END IF;
    END IF;
    IF parti IS NOT NULL THEN
        PERFORM velmor_runtime.notifier_stock_articles(ARRAY[parti]);
        IF current_setting('session_replication_role') <> 'replica'
           AND EXISTS (SELECT 1 FROM facture f WHERE f.id = doc AND f.typex IN (3, 5)) THEN
            PERFORM velmor_runtime.artfour_rebatir(ARRAY[parti]);
        END IF;
    END IF;
    IF doc IS NULL OR current_setting('velmor.lignes_doc', true) IS NOT DISTINCT FROM doc::text THEN
        RETURN NULL;
    END IF;
    PERFORM set_config('velmor.lignes_doc', doc::text, true);
    -- Replicated lines bring their links with them: only the notifications are sent for them.
    SELECT f.typex IN (3, 5) AND current_setting('session_replication_role') <> 'replica' INTO achat
    FROM facture f WHERE f.id = doc;
    arts := ARRAY(SELECT DISTINCT l.codeart_id FROM listfacture l WHERE l.codefact_id = doc AND l.codeart_id IS NOT NULL);
    PERFORM velmor_runtime.notifier_documents(velmor_runtime.docs_notif(ARRAY[doc]));
    PERFORM velmor_runtime.notifier_stock_articles(arts);
    IF achat THEN
        PERFORM velmor_runtime.artfour_rebatir(arts);
    END IF;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS listfacture_validation ON listfacture;
CREATE CONSTRAINT TRIGGER listfacture_validation AFTER INSERT OR UPDATE OR DELETE ON listfacture
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lignes_validation();
-- Replicated lines are reported too.
ALTER TABLE listfacture ENABLE ALWAYS TRIGGER listfacture_validation;

CREATE OR REPLACE FUNCTION recalculartfour() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taches_executer('recalculartfour', NULL);
    PERFORM velmor_runtime.artfour_rebatir(NULL);
END
$$;

-- The treasury figures are read from the documents themselves; what the rules keep beside them
-- is the encashment row of each document (kept equal to its header) and the transfer groups of
-- the treasury accounts' documents. Both are rebuilt for the exercise (null: every exercise).
CREATE OR REPLACE PROCEDURE recalcul_tresorerie(codeperiode uuid)
LANGUAGE plpgsql AS $$
DECLARE
    p uuid := codeperiode;
BEGIN
    PERFORM taches_executer('recalcul_tresorerie', p);
    INSERT INTO facture_echeancier AS fe (facture_id, codeperiode_id, chqescompte, dateesc)
    SELECT f.id, f.codeperiode_id, coalesce(f.chqescompte, false), f.dateesc
    FROM facture f
    WHERE (p IS NULL OR f.codeperiode_id = p)
      AND (f.chqescompte OR f.dateesc IS NOT NULL
           OR EXISTS (SELECT 1 FROM facture_echeancier x WHERE x.facture_id = f.id))
    ON CONFLICT (facture_id) DO UPDATE
        SET chqescompte = excluded.chqescompte, dateesc = excluded.dateesc
        WHERE (fe.chqescompte, fe.dateesc) IS DISTINCT FROM (excluded.chqescompte, excluded.dateesc);
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id
        FROM lienfact lf
        JOIN facture f ON f.id = lf.codefactcolle_id
        JOIN tresorerie t ON f.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
        WHERE p IS NULL OR f.codeperiode_id = p));
END
$$;
