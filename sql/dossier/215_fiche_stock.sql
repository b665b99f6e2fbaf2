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

-- The card's rows (CALMVTSTOCK, CALMVTSTOCKMAG) are with the stock rules (270_mouvements_stock.sql).
