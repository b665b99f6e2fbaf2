-- Article-supplier links: which supplier sells which article, under the supplier's own reference
-- and designation, with the delivery delay and the last purchase price and its date. A link is
-- deleted softly, so that the history of purchases keeps pointing at it.
CREATE TABLE IF NOT EXISTS artfour (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS codemark_id uuid;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS reference text NOT NULL DEFAULT '';
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS delai integer;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS puachat double precision NOT NULL DEFAULT 0;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS datepuachat timestamp;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE artfour ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS artfour_art_cli ON artfour (codeart_id, codecli_id);
CREATE INDEX IF NOT EXISTS artfour_cli ON artfour (codecli_id);

-- Kinds of third-party categories: 2 suppliers, 3 clients that are also suppliers.
CREATE TABLE IF NOT EXISTS catclient (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS codeclient text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS raisonsociale text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS adresse text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS ville text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS datesuppression timestamp;

-- The pictures written in bulk go through an upsert on the article: one row per article.
CREATE TABLE IF NOT EXISTS media_article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS article_id uuid;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS image bytea;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS mime_type text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS size_bytes bigint;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS content_hash text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS file_name text;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE media_article ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS media_article_article ON media_article (article_id);
