-- Rental contracts: their categories, the contracts and the documents raised for them.

-- Contract categories: the code format, and the document categories and articles of the rent,
-- the rent credit notes and the charges.
CREATE TABLE IF NOT EXISTS catbail (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie       text NOT NULL DEFAULT '',
    fmtcode         text,
    observation     text,
    catfactloc_id   uuid,
    catfactavloc_id uuid,
    catfactcha_id   uuid,
    codeartloc_id   uuid,
    codeartcha_id   uuid,
    flag            text,
    iduser_id       uuid,
    noeud           varchar(50),
    datemodif       timestamp
);

-- Rental contracts: the tenant and notary (third parties), the period, the invoicing period in
-- months (perfact) and the signed copy (contrat). A deleted one keeps its row.
CREATE TABLE IF NOT EXISTS baillocation (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    codecat_id      uuid,
    codeperiode_id  uuid,
    noeud           varchar(50),
    designation     text,
    numbail         varchar(35),
    numpiece        varchar(35),
    datebail        timestamp,
    datedeb         timestamp,
    datefin         timestamp,
    perfact         double precision,
    notaire_id      uuid,
    locataire_id    uuid,
    contrat         bytea,
    observation     text,
    flag            varchar(20),
    codeartloc_id   uuid,
    codeartcha_id   uuid,
    dateresil       timestamp,
    datecreation    timestamp NOT NULL DEFAULT localtimestamp,
    datemodif       timestamp,
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS baillocation_datebail ON baillocation (datebail) WHERE datesuppression IS NULL;

-- A document is linked once to a contract; a removed link keeps its row, so the uniqueness only
-- holds among live links (the link insert's ON CONFLICT names this predicate).
CREATE TABLE IF NOT EXISTS lien_baillocation_fact (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    noeud           text,
    codebail_id     uuid,
    codefact_id     uuid,
    datesuppression timestamp
);
CREATE UNIQUE INDEX IF NOT EXISTS lien_baillocation_fact_vivant
    ON lien_baillocation_fact (codebail_id, codefact_id) WHERE datesuppression IS NULL;
