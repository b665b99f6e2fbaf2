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

-- Saved purchase lines, and purchases whose date, supplier, kind or deletion changed.
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_lignes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    arts uuid[];
BEGIN
    IF TG_TABLE_NAME = 'listfacture' THEN
        IF TG_OP = 'INSERT' THEN
            SELECT array_agg(DISTINCT n.codeart_id) INTO arts
            FROM nouveaux n JOIN facture f ON f.id = n.codefact_id AND f.typex IN (3, 5);
        ELSIF TG_OP = 'DELETE' THEN
            SELECT array_agg(DISTINCT a.codeart_id) INTO arts
            FROM anciens a JOIN facture f ON f.id = a.codefact_id AND f.typex IN (3, 5);
        ELSE
            SELECT array_agg(DISTINCT x.codeart_id) INTO arts
            FROM (SELECT n.codeart_id, n.codefact_id FROM nouveaux n
                  UNION SELECT a.codeart_id, a.codefact_id FROM anciens a) x
            JOIN facture f ON f.id = x.codefact_id AND f.typex IN (3, 5);
        END IF;
    ELSE
        SELECT array_agg(DISTINCT l.codeart_id) INTO arts
        FROM nouveaux n
        JOIN anciens a ON a.id = n.id
        JOIN listfacture l ON l.codefact_id = n.id
        WHERE (n.typex IN (3, 5) OR a.typex IN (3, 5))
          AND (n.datefact, n.codecli_id, n.typex, n.datesuppression)
              IS DISTINCT FROM (a.datefact, a.codecli_id, a.typex, a.datesuppression);
    END IF;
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
CREATE TRIGGER listfacture_artfour_i AFTER INSERT ON listfacture REFERENCING NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_lignes();
CREATE TRIGGER listfacture_artfour_u AFTER UPDATE ON listfacture REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_lignes();
CREATE TRIGGER listfacture_artfour_d AFTER DELETE ON listfacture REFERENCING OLD TABLE AS anciens
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_lignes();
CREATE TRIGGER facture_artfour_u AFTER UPDATE ON facture REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_lignes();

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
