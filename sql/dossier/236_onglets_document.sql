-- The carrier of a document: at most one live link per document, older links ended
-- (datesuppression) when the carrier changes or is removed.

CREATE TABLE IF NOT EXISTS lien_fact_transport (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lien_fact_transport ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE lien_fact_transport ADD COLUMN IF NOT EXISTS codetran_id uuid;
ALTER TABLE lien_fact_transport ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE lien_fact_transport ADD COLUMN IF NOT EXISTS datesuppression timestamptz;

CREATE INDEX IF NOT EXISTS lien_fact_transport_doc ON lien_fact_transport (codefact_id) WHERE datesuppression IS NULL;

-- The payment mode a store's sales take: a reservation turned into its delivery document there is
-- entered as paid with it.
ALTER TABLE magazin ADD COLUMN IF NOT EXISTS codereglement_id uuid;
