-- Reference data listed by the filter combos and sub-menus of the screens: categories of
-- articles, third parties, stocks, prices and accounts, stores, depots, brands, payment modes,
-- discounts, live lots, rental and production categories. Each script is idempotent.

ALTER TABLE catarticle   ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catarticle   ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE catclient    ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catclient    ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture   ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catfacture   ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE catfacture   ADD COLUMN IF NOT EXISTS flgvehicule boolean NOT NULL DEFAULT false;
ALTER TABLE catstock     ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catstock     ADD COLUMN IF NOT EXISTS flgmarque boolean NOT NULL DEFAULT false;
ALTER TABLE catprix      ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catcomptecli ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catpayrem    ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE magazin      ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE artdepot     ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE reglement    ADD COLUMN IF NOT EXISTS modereglement text NOT NULL DEFAULT '';

CREATE TABLE IF NOT EXISTS marque (
    id  uuid PRIMARY KEY DEFAULT uuidv7(),
    nom text NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS lot (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    numlot          text NOT NULL DEFAULT '',
    datesuppression timestamp
);

CREATE TABLE IF NOT EXISTS catbail (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie text NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS catproduction (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie text NOT NULL DEFAULT ''
);

-- Third parties: only the columns the shared routines read (the third-party screens add theirs).
CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS raisonsociale text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS iscommercial boolean NOT NULL DEFAULT false;
ALTER TABLE client ADD COLUMN IF NOT EXISTS datesuppression timestamp;
