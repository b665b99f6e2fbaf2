-- The stock card: the movements of one article in one stock category, in date order, with the
-- running stock before and after each movement, its values and the document that made it
-- (CALMVTSTOCK: every store; CALMVTSTOCKMAG: the store of the key "mag"); the stock movements as
-- the ledger reads them (stockmvt) and the ledger itself, which recalculate_stock_ledger rebuilds
-- for one exercise, stock category, article, brand and lot.

-- The movements of the lines (the lines' script creates the table; repeated so any order works).
CREATE TABLE IF NOT EXISTS mvtstockart (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS catstock_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codelistfact_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS datemvt timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS prixunit double precision NOT NULL DEFAULT 0;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS coutunit double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS mvtstockart_art ON mvtstockart (codeart_id, catstock_id, datemvt);

-- A movement belongs to the exercise it was written in, else to the exercise of its document,
-- else to the exercise whose dates hold it.
CREATE OR REPLACE VIEW stockmvt AS
    SELECT mv.id, coalesce(mv.codeperiode_id, f.codeperiode_id,
                           (SELECT p.id FROM periodeclotures p
                            WHERE mv.datemvt >= p.datedeb AND mv.datemvt < p.datefin + interval '1 day'
                            ORDER BY p.datedeb DESC LIMIT 1)) AS codeperiode_id,
           mv.catstock_id, mv.mag_id, mv.codeart_id, mv.codemark_id, mv.lot_id, mv.codelistfact_id,
           mv.datemvt, mv.quantite, mv.prixunit, mv.coutunit,
           -- The document of the movement and its figures split into entries and exits.
           lf.codefact_id,
           greatest(mv.quantite, 0) AS stentree, greatest(-mv.quantite, 0) AS stsortie,
           greatest(mv.quantite, 0) * mv.coutunit AS valentree, greatest(-mv.quantite, 0) * mv.coutunit AS valsortie,
           greatest(-mv.quantite, 0) * mv.prixunit AS vente, abs(mv.quantite) * mv.prixunit AS montantht
    FROM mvtstockart mv
    LEFT JOIN listfacture lf ON lf.id = mv.codelistfact_id
    LEFT JOIN facture f ON f.id = lf.codefact_id;

-- The ledger: per exercise, stock category, article, brand and lot, the stock, its value at the
-- weighted average cost of the entries and the count of movements, as last recalculated.
CREATE TABLE IF NOT EXISTS stock_ledger (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS catstock_id uuid;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS valeur double precision NOT NULL DEFAULT 0;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS cump double precision NOT NULL DEFAULT 0;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS nbmvt integer NOT NULL DEFAULT 0;
ALTER TABLE stock_ledger ADD COLUMN IF NOT EXISTS datecalcul timestamp NOT NULL DEFAULT localtimestamp;
CREATE UNIQUE INDEX IF NOT EXISTS stock_ledger_cle
    ON stock_ledger (codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id) NULLS NOT DISTINCT;

-- recalculate_stock_ledger, which rebuilds a ledger row, is with the stock rules (270_mouvements_stock.sql).

-- The card's rows. Keys of the parameter: catstock, mag (the store form only), codeart, datedeb,
-- datefin, carton (0 pieces, 1 cartons, 2 sachets, 3 pallets: quantities divided by the
-- article's packing when it has one), marque, lot, codeperiode, idcess and iduser (the movements
-- of the documents of that field-sales session or user). The running stock counts every
-- movement up to the row; the rows before datedeb only make the stock the period starts with.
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
               f.noeud, f.iduser_id, f.idcession_id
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
    ),
    cumul AS (
        SELECT m.*,
               row_number() OVER w AS ordre,
               sum(q) OVER w AS stfinal,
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
           greatest(c.q, 0) / a.facteur, greatest(-c.q, 0) / a.facteur, c.stfinal / a.facteur,
           0::double precision, 0::double precision, c.stfinal / a.facteur, c.stfinal / a.facteur,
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
           0::double precision, 0::double precision, 0::double precision, 0::double precision,
           0, NULL::timestamp, c.codemark_id, c.lot_id, a.codecat_id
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
