-- Accounting: the chart of accounts and the journals.

-- The chart of accounts read by the account editor.
CREATE TABLE IF NOT EXISTS comptacomptes (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    cpnumero  text,
    libcompte text NOT NULL DEFAULT '',
    actif     boolean NOT NULL DEFAULT true
);
CREATE INDEX IF NOT EXISTS comptacomptes_cpnumero ON comptacomptes (cpnumero);

-- Journals of the accounts (kind 5 miscellaneous operations, 10 stocks and inventories).
CREATE TABLE IF NOT EXISTS comptajournaux (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    codejournal text NOT NULL DEFAULT '',
    libelle     text NOT NULL DEFAULT '',
    typex       integer NOT NULL DEFAULT 0,
    -- the name of the journal as lists and report parameters show it
    categorie   text NOT NULL DEFAULT ''
);

-- Accounting periods (months or other cuts of an exercise), chosen as report parameters.
CREATE TABLE IF NOT EXISTS periodes (
    id      uuid PRIMARY KEY DEFAULT uuidv7(),
    libelle text NOT NULL DEFAULT '',
    datedeb timestamp,
    datefin timestamp
);
