-- The tables the article search of the document line grid reads. The search itself (search_art:
-- one row per live article, and one more per live lot of an article that has lots, with its stock
-- in the document's store up to the document's date, what reservations hold of it and what is
-- left) is made by 220_quantites_reservees, after the reservation rule it shares with the lists.
-- Tables other scripts also grow are created with their key only and completed column by column,
-- so every script runs in any order.

CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS codearticle text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeabarre text;
ALTER TABLE article ADD COLUMN IF NOT EXISTS reference text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS unite text DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codesouscat_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeartdepot_id uuid;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutcarton double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutsachet double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS qutpalette double precision DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS typex integer DEFAULT 0;
ALTER TABLE article ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE TABLE IF NOT EXISTS catarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catarticle ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS souscatarticle (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE souscatarticle ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS marque (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE marque ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS lot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lot ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE lot ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE TABLE IF NOT EXISTS mvtstockart (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS catstock_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS datemvt timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS listfacture (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS lot_id uuid;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS quantite double precision;
ALTER TABLE listfacture ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
ALTER TABLE catfacture ADD COLUMN IF NOT EXISTS catbreserv uuid;

-- The side of an order-to-delivery link a category takes ('L' the ordering documents, 'R' the
-- deliveries), read when a document chooses the link category it follows its order under.
ALTER TABLE catlienfacture ADD COLUMN IF NOT EXISTS grpos text;
ALTER TABLE doclienfacture ADD COLUMN IF NOT EXISTS grpos text;
