-- The reference chart of the SCF and the journal types a dossier is set up from: the set-up
-- wizards read them to propose what a dossier lacks, and create accounts and journals from them.
-- A dossier's own chart (comptacomptes) and journals (comptajournaux) stay separate: these rows
-- only say what the standard holds.

-- Accounts of the SCF: number, label, nature (P equity and liabilities, A assets, T third
-- parties, C charges, R revenue), the account it belongs to, whether the set-up checks it as a
-- key account of the dossier (cle, in the order ordre) and the switches recommended for it.
CREATE TABLE IF NOT EXISTS compta_scf_comptes (
    cpnumero  text PRIMARY KEY CHECK (cpnumero ~ '^[0-9]{1,20}$'),
    libcompte text NOT NULL,
    nature    text NOT NULL CHECK (nature IN ('P', 'A', 'T', 'C', 'R')),
    parentcp  text,
    cle       boolean NOT NULL DEFAULT false,
    ordre     integer NOT NULL DEFAULT 0,
    rec_aux   boolean NOT NULL DEFAULT false,
    rec_let   boolean NOT NULL DEFAULT false,
    rec_rap   boolean NOT NULL DEFAULT false,
    -- The production set-up lists the industrial accounts (a role, in the order
    -- ordre_production) and proposes the analytic follow-up where rec_ana says so.
    role_production  text,
    ordre_production integer NOT NULL DEFAULT 0,
    rec_ana          boolean NOT NULL DEFAULT false
);

-- The eleven journal types with the code, label and piece number format a new journal takes,
-- and whether every dossier needs one (essentiel).
CREATE TABLE IF NOT EXISTS compta_scf_types_journaux (
    typex       integer PRIMARY KEY CHECK (typex BETWEEN 1 AND 11),
    codejournal text NOT NULL,
    categorie   text NOT NULL,
    fmtpiece    text NOT NULL,
    essentiel   boolean NOT NULL DEFAULT false
);
