-- Document headers: one row per document of any kind (invoices, credit notes, transfers,
-- payments, orders...). typex is the document kind, codecat_id its document category.
-- A deleted document keeps its row with datesuppression set; every program query ignores such
-- rows. Editors remember the row's xmin when they open a document and compare it, under a row
-- lock, when they save, so that a document changed on another workstation is not overwritten.
-- Lines, references to third parties, stores and categories are added by later scripts.

CREATE TABLE IF NOT EXISTS facture (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    typex            integer NOT NULL CHECK (typex > 0 AND typex < 100),
    codecat_id       uuid,
    numfact          text NOT NULL DEFAULT '',
    datefact         timestamp NOT NULL DEFAULT localtimestamp,
    codecli_id       uuid,
    coderep_id       uuid,
    commercial_id    uuid,
    mag_id           uuid,
    magdest_id       uuid,
    modereglement    text NOT NULL DEFAULT '',
    codereglement_id uuid,
    codecatprix_id   uuid,
    montantht        numeric(18, 2) NOT NULL DEFAULT 0,
    remise           numeric(18, 2) NOT NULL DEFAULT 0,
    ttc              numeric(18, 2) NOT NULL DEFAULT 0,
    montantpaye      numeric(18, 2) NOT NULL DEFAULT 0,
    datedeclare      timestamp,
    dated3           timestamp,
    d3num            text NOT NULL DEFAULT '',
    d3tva            numeric(18, 2) NOT NULL DEFAULT 0,
    d3cours          numeric(18, 6) NOT NULL DEFAULT 0,
    d3ht             numeric(18, 2) NOT NULL DEFAULT 0,
    gpslatitude      double precision NOT NULL DEFAULT 0,
    gpslongitude     double precision NOT NULL DEFAULT 0,
    bondecommande    text NOT NULL DEFAULT '',
    designation      text NOT NULL DEFAULT '',
    ref1             text NOT NULL DEFAULT '',
    ref2             text NOT NULL DEFAULT '',
    ref3             text NOT NULL DEFAULT '',
    ref4             text NOT NULL DEFAULT '',
    ref5             text NOT NULL DEFAULT '',
    nomgen           text NOT NULL DEFAULT '',
    adrgen           text NOT NULL DEFAULT '',
    telgen           text NOT NULL DEFAULT '',
    offrevalidite    text NOT NULL DEFAULT '',
    delailivraison   text NOT NULL DEFAULT '',
    modelivraison    text NOT NULL DEFAULT '',
    datecreation     timestamptz NOT NULL DEFAULT now(),
    datemodif        timestamptz,
    datesuppression  timestamptz
);

CREATE INDEX IF NOT EXISTS facture_typex_datefact ON facture (typex, datefact) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_codecli ON facture (codecli_id) WHERE datesuppression IS NULL;
