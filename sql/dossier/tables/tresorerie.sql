-- Treasury: the accounts, the payment modes, the due dates of documents and their encashment.

-- Treasury accounts (typex): 1 cash desk, 2 waiting account for cheque remittances, 3 bank
-- account; with the document categories of their opening balance, movements and adjustments.
CREATE TABLE IF NOT EXISTS tresorerie (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    typex          smallint NOT NULL DEFAULT 1,
    catfactinit_id uuid,
    catfact_id     uuid,
    catregul_id    uuid,
    nocompte       text NOT NULL DEFAULT '',
    nombanque      text NOT NULL DEFAULT '',
    cpnumero       text NOT NULL DEFAULT '',
    flgesc         boolean NOT NULL DEFAULT false,
    datecreation   timestamp NOT NULL DEFAULT localtimestamp,
    -- a free tag the reports' queries filter on, and a free text
    flag           text,
    observation    text
);

-- Payment modes: cash (especes) or not, the treasury account they go to, and whether a payment
-- in this mode counts as encashed at once (both unset on a mode saved without them: read as no);
-- flag is an identity tag for the reports' filters.
CREATE TABLE IF NOT EXISTS reglement (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    modereglement text NOT NULL DEFAULT '',
    libelle       text DEFAULT '',
    especes       boolean DEFAULT false,
    codecompte_id uuid,
    encaisse      boolean DEFAULT false,
    flag          text
);

-- The instalments of payment schedules: a schedule is a document of kind 19 (codefact_id) tied to
-- the document it schedules by a link (lienfact: the scheduled document copied into the
-- schedule); each instalment has its due date, what is due and what was paid of it, and may point
-- to the payment document that paid it (codefactcolle_id).
CREATE TABLE IF NOT EXISTS echeances (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    dateecheance     timestamp,
    montantpaye      numeric(18, 2) NOT NULL DEFAULT 0,
    datesuppression  timestamptz,
    codefact_id      uuid,
    codefactcolle_id uuid,
    iduser_id        uuid,
    datepaiement     timestamp,
    montantdu        numeric(18, 2) NOT NULL DEFAULT 0,
    modereglement    text,
    codereglement_id uuid,
    monaieversee     numeric(18, 2) NOT NULL DEFAULT 0,
    monaierendue     numeric(18, 2) NOT NULL DEFAULT 0,
    nordre           integer NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS echeances_codefact ON echeances (codefact_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS echeances_codefactcolle ON echeances (codefactcolle_id) WHERE datesuppression IS NULL;

-- Encashment of a document (reconciliation with the bank statement): one row per document. The
-- header's chqescompte / dateesc and this row are kept equal in both directions, so that the
-- document editor and the movements grid read and write one value.
CREATE TABLE IF NOT EXISTS facture_echeancier (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    facture_id     uuid,
    codeperiode_id uuid,
    chqescompte    boolean NOT NULL DEFAULT false,
    dateesc        timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS facture_echeancier_facture ON facture_echeancier (facture_id);

-- Cash-flow headings that treasury operations are sorted under in the cash-flow reports.
-- codetft is the heading's unique code, flag an identity tag for the reports' filters,
-- iduser_id the user who created it.
CREATE TABLE IF NOT EXISTS fluxtresorerie (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie   text NOT NULL DEFAULT '',
    observation text,
    iduser_id   uuid,
    codetft     text,
    flag        text
);
