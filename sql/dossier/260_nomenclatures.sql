-- Bills of materials and production documents: a composition (kind 11) keeps its products as lines
-- of its own kind and its materials under kind -11; a production (kind 9) or a manufacturing order
-- (kind 33) copies them with a reference to the composition they came from and the line's figures
-- in it, from which a product quantity change rescales the composition's materials. The lines
-- table of the document engine carries these columns; they are restated here so that this part of
-- the schema reads whole, and the productions find the lines of one composition through an index.

ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codefactartcompos_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS numdoc text;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compquantunite double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compquantcarton double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compqutcarton double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS complargeur double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS complongueur double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS comphauteur double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compnombre double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compquantite double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS comptaux double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compcoeff double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS comptype smallint;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS compauto boolean;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS cump double precision;

CREATE INDEX IF NOT EXISTS listfacture_compos ON listfacture (codefactartcompos_id)
    WHERE datesuppression IS NULL AND codefactartcompos_id IS NOT NULL;
