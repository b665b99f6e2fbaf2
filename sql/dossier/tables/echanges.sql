-- Data exchange: the import scripts of the spreadsheet importer, each under a unique title, its
-- content the script's text form; iduser is always 0, iduser_id the author (the user of the
-- first save), datemodif the time a later save replaced the content.
CREATE TABLE IF NOT EXISTS kvimportercsv (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    titre     text NOT NULL UNIQUE,
    contenu   bytea,
    iduser    integer NOT NULL DEFAULT 0,
    iduser_id uuid,
    datemodif timestamptz
);
