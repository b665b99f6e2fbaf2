-- The chart of accounts read by the account editor, and the barcodes of articles and lots read
-- by the barcode lookup. Tables that other screens also extend are created with their key only
-- and completed column by column, so every script runs in any order.

CREATE TABLE IF NOT EXISTS comptacomptes (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS cpnumero text;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS libcompte text NOT NULL DEFAULT '';
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS actif boolean NOT NULL DEFAULT true;
CREATE INDEX IF NOT EXISTS comptacomptes_cpnumero ON comptacomptes (cpnumero);

CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS codearticle text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre2 text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre3 text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre4 text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS article_codeabarre ON article (codeabarre);
CREATE INDEX IF NOT EXISTS article_codeabarre2 ON article (codeabarre2);
CREATE INDEX IF NOT EXISTS article_codeabarre3 ON article (codeabarre3);
CREATE INDEX IF NOT EXISTS article_codeabarre4 ON article (codeabarre4);

CREATE TABLE IF NOT EXISTS lot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeabarre text;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS lot_codeabarre ON lot (codeabarre);
