-- The material needs of a manufacturing order (kind 33), one row per material of its live
-- material lines (kind -33), in the order the materials first appear on it:
--   QTE_PREVUE     what the order plans to consume;
--   QTE_CONSOMMEE  what the live productions (kind 9) made from the order consumed: their live
--                  material lines (kind -9). A production is made from the order when it holds the
--                  order as a linked source document (lienfact), which importing the order into
--                  the production records and saving the production keeps;
--   QTE_RESTANTE   what remains to consume (never below 0);
--   STOCK_MAG      the stock of the material store, STOCK_GLOBAL the stock of every store;
--   MANQUANT_MAG   what the material store lacks for the rest, MANQUANT_GLOBAL what every store
--                  together lacks (a negative stock supplies nothing);
--   CUMP           the weighted average cost of the entries, every store together;
--   COUT_ESTIME_MANQUANT the global shortage at that cost (what must be bought);
--   STATUT_DISPO   "RUPTURE" when every store together lacks some, "TRANSFERT" when only the
--                  other stores can supply the material store, "OK" otherwise; a shortage counts
--                  from two millionths on (below, figures are rounding noise).
-- p_mag is the material store; NULL takes the store of a live material line of the order, else
-- the order's own store. p_catstock restricts the stock to one stock category; NULL counts every
-- stock category. An order that does not exist, is deleted or is not a manufacturing order gives
-- no row.
DROP FUNCTION IF EXISTS public.of_besoins_matieres(uuid, uuid, uuid);
CREATE FUNCTION public.of_besoins_matieres(p_codefact uuid, p_mag uuid, p_catstock uuid DEFAULT NULL)
RETURNS TABLE ("CODEART_ID" uuid, "CODEARTICLE" text, "REFERENCE" text, "DESIGNATION" text, "UNITE" text,
               "QTE_PREVUE" double precision, "QTE_CONSOMMEE" double precision,
               "QTE_RESTANTE" double precision, "STOCK_MAG" double precision,
               "STOCK_GLOBAL" double precision, "MANQUANT_MAG" double precision,
               "MANQUANT_GLOBAL" double precision, "CUMP" double precision,
               "COUT_ESTIME_MANQUANT" double precision, "STATUT_DISPO" text)
LANGUAGE sql STABLE AS $$
    WITH ordre AS (
        SELECT f.id,
               coalesce(p_mag,
                        (SELECT lf.mag_id FROM listfacture lf
                         WHERE lf.codefact_id = f.id AND lf.typex = -33 AND lf.datesuppression IS NULL
                           AND lf.mag_id IS NOT NULL
                         LIMIT 1),
                        f.mag_id) AS mag
        FROM facture f
        WHERE f.id = p_codefact AND f.typex = 33 AND f.datesuppression IS NULL
    ), prevu AS MATERIALIZED (
        SELECT lf.codeart_id, sum(coalesce(lf.quantite, 0)) AS q, min(lf.nordre) AS rang
        FROM ordre o
        JOIN listfacture lf ON lf.codefact_id = o.id
        WHERE lf.typex = -33 AND lf.datesuppression IS NULL AND lf.codeart_id IS NOT NULL
        GROUP BY lf.codeart_id
    ), productions AS (
        SELECT DISTINCT p.id
        FROM ordre o
        JOIN lienfact lk ON lk.codefactcopie_id = o.id AND lk.datesuppression IS NULL
        JOIN facture p ON p.id = lk.codefactcolle_id AND p.typex = 9 AND p.datesuppression IS NULL
    ), consomme AS (
        SELECT lm.codeart_id, sum(coalesce(lm.quantite, 0)) AS q
        FROM productions p
        JOIN listfacture lm ON lm.codefact_id = p.id
        WHERE lm.typex = -9 AND lm.datesuppression IS NULL
        GROUP BY lm.codeart_id
    ), stock AS (
        SELECT mv.codeart_id,
               sum(mv.quantite) FILTER (WHERE mv.mag_id = (SELECT o.mag FROM ordre o)) AS mag,
               sum(mv.quantite) AS total,
               sum(mv.quantite * mv.coutunit) FILTER (WHERE mv.quantite > 0)
                   / nullif(sum(mv.quantite) FILTER (WHERE mv.quantite > 0), 0) AS cump
        FROM mvtstockart mv
        WHERE mv.codeart_id IN (SELECT pr.codeart_id FROM prevu pr)
          AND (p_catstock IS NULL OR mv.catstock_id = p_catstock)
        GROUP BY mv.codeart_id
    ), besoin AS (
        SELECT pr.codeart_id, pr.rang, pr.q AS prevu, coalesce(c.q, 0) AS consomme,
               greatest(pr.q - coalesce(c.q, 0), 0) AS reste,
               coalesce(s.mag, 0) AS stmag, coalesce(s.total, 0) AS stglobal, coalesce(s.cump, 0) AS cump
        FROM prevu pr
        LEFT JOIN consomme c ON c.codeart_id = pr.codeart_id
        LEFT JOIN stock s ON s.codeart_id = pr.codeart_id
    ), manque AS (
        SELECT b.*,
               greatest(b.reste - greatest(b.stmag, 0), 0) AS mqmag,
               greatest(b.reste - greatest(b.stglobal, 0), 0) AS mqglobal
        FROM besoin b
    )
    SELECT m.codeart_id, coalesce(a.codearticle, ''), coalesce(a.reference, ''), coalesce(a.designation, ''),
           coalesce(a.unite, ''), m.prevu, m.consomme, m.reste, m.stmag, m.stglobal, m.mqmag, m.mqglobal,
           m.cump, m.mqglobal * m.cump,
           CASE WHEN m.mqglobal > 0.000001 THEN 'RUPTURE'
                WHEN m.mqmag > 0.000001 THEN 'TRANSFERT'
                ELSE 'OK' END
    FROM manque m
    LEFT JOIN article a ON a.id = m.codeart_id
    ORDER BY m.rang NULLS LAST, a.codearticle, m.codeart_id;
$$;
