-- What saving a document reads and writes beyond its header: the fiscal identifiers and the
-- credit ceiling of a third party, checked before a document is validated, and the order groups:
-- for each order pasted into a delivery, how many live deliveries were made from it, refreshed
-- by UPD_GRP_COMLIV inside the delivery's saving transaction.
CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS adresse text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS regcom text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS matfiscal text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS artimpos text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS nis text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS activite text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS soldemax double precision NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS grpcomliv (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE grpcomliv ADD COLUMN IF NOT EXISTS codecommande_id uuid;
ALTER TABLE grpcomliv ADD COLUMN IF NOT EXISTS nblivraisons integer NOT NULL DEFAULT 0;
ALTER TABLE grpcomliv ADD COLUMN IF NOT EXISTS datemaj timestamptz NOT NULL DEFAULT now();
CREATE UNIQUE INDEX IF NOT EXISTS grpcomliv_commande ON grpcomliv (codecommande_id);

-- The groups of the orders pasted into the document ACODEFACT: one row per order with the count
-- of its live documents made from it. Answers the number of orders refreshed.
CREATE OR REPLACE FUNCTION upd_grp_comliv(acodefact uuid) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    n integer := 0;
BEGIN
    INSERT INTO grpcomliv (codecommande_id, nblivraisons, datemaj)
    SELECT c.codefactcopie_id,
           (SELECT count(DISTINCT l.codefactcolle_id)
              FROM lienfact l JOIN facture f ON f.id = l.codefactcolle_id
             WHERE l.codefactcopie_id = c.codefactcopie_id AND l.datesuppression IS NULL
               AND f.datesuppression IS NULL),
           now()
      FROM (SELECT DISTINCT codefactcopie_id FROM lienfact
             WHERE codefactcolle_id = acodefact AND datesuppression IS NULL
               AND codefactcopie_id IS NOT NULL) c
    ON CONFLICT (codecommande_id) DO UPDATE
        SET nblivraisons = EXCLUDED.nblivraisons, datemaj = EXCLUDED.datemaj;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;
