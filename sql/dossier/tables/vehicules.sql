-- Client vehicles kept by a workshop, and the documents raised for each of them. A vehicle is
-- soft-deleted (datesuppression); a document names its vehicle in facture.codevehic_id with the
-- visit columns beside it, and facture_vehicule follows those columns so that a vehicle's history
-- is one indexed read. A deleted document leaves the history.
CREATE TABLE IF NOT EXISTS vehicules (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    marque          varchar(80),
    model           varchar(80),
    matricule       varchar(80),
    codecli_id      uuid,
    -- First registration; the column keeps the spelling the stored data has always used.
    cirulation      timestamp,
    garantie        varchar(80),
    dategarant      timestamp,
    chassis         varchar(80),
    typev           varchar(80),
    pic             varchar(80),
    etat            text,
    moteur          varchar(80),
    observation     text,
    lastvisite      timestamp,
    nextvisite      timestamp,
    nextkilometre   double precision,
    lastkilometre   double precision,
    image           bytea,
    iduser_id       uuid DEFAULT public.get_current_user_id(),
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datemodif       timestamptz,
    noeud           text DEFAULT public.get_current_noeud(),
    datesuppression timestamptz
);
CREATE INDEX IF NOT EXISTS vehicules_codecli ON vehicules (codecli_id) WHERE datesuppression IS NULL;

-- No foreign key: the documents' table is emptied by maintenance tools that know nothing of
-- this one; the history joins the documents and so never shows a row without its document.
CREATE TABLE IF NOT EXISTS facture_vehicule (
    facture_id      uuid PRIMARY KEY,
    codevehic_id    uuid,
    vehicdatentree  timestamp,
    vehicdatesortie timestamp,
    vehickilometre  double precision,
    vehicetat       text,
    reparation      text
);
CREATE INDEX IF NOT EXISTS facture_vehicule_vehicule ON facture_vehicule (codevehic_id);
