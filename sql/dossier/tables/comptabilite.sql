-- Accounting: the chart of accounts, the journals, the pieces and their entry lines.

-- The chart of accounts: one row per account number (2 to 20 digits), under the account whose
-- number is its longest shorter prefix (parentcp). classe is the number's first digit; nature A
-- actif, P passif, C charges, R produits, T tiers; the switches say what the account takes
-- (auxiliary accounts, lettering, bank reconciliation, analytic breakdown).
CREATE TABLE IF NOT EXISTS comptacomptes (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    cpnumero        text,
    libcompte       text NOT NULL DEFAULT '',
    actif           boolean NOT NULL DEFAULT true,
    classe          integer,
    nature          text,
    parentcp        text,
    estauxiliaire   boolean NOT NULL DEFAULT false,
    estlettrable    boolean NOT NULL DEFAULT false,
    estrapprochable boolean NOT NULL DEFAULT false,
    estanalytique   boolean NOT NULL DEFAULT false,
    flag            text,
    -- Shown on the account's card; blank is stored as null.
    documentation   text,
    iduser_id       uuid DEFAULT public.get_current_user_id()
);
CREATE INDEX IF NOT EXISTS comptacomptes_cpnumero ON comptacomptes (cpnumero);
-- Account numbers are unique; a dossier that repeated one keeps its rows and gets the key once
-- they are made unique by hand.
DO $$
BEGIN
    IF to_regclass('public.comptacomptes_cpnumero_uk') IS NULL
       AND NOT EXISTS (SELECT 1 FROM comptacomptes GROUP BY cpnumero HAVING count(*) > 1) THEN
        CREATE UNIQUE INDEX comptacomptes_cpnumero_uk ON comptacomptes (cpnumero);
    END IF;
END
$$;

-- Journals of the accounts, by type: 1 sales, 2 purchases, 3 banks, 4 cash, 5 miscellaneous
-- operations, 6 opening entries, 7 payroll, 8 bills, 9 fixed assets, 10 stocks and inventories,
-- 11 situation and closing. categorie is the journal's label in lists and statements; fmtpiece
-- the number format of its pieces ("@yy" the year on two digits, each "#" a counter digit).
CREATE TABLE IF NOT EXISTS comptajournaux (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    codejournal text NOT NULL DEFAULT '',
    libelle     text NOT NULL DEFAULT '',
    typex       integer NOT NULL DEFAULT 0,
    -- the name of the journal as lists and report parameters show it
    categorie   text NOT NULL DEFAULT '',
    fmtpiece    text,
    -- a journal always has its type, and a code to be told by
    CONSTRAINT comptajournaux_typex_ck CHECK (typex BETWEEN 1 AND 11),
    CONSTRAINT comptajournaux_codejournal_ck CHECK (btrim(codejournal) <> '')
);

-- Accounting periods (months or other cuts of an exercise), chosen as report parameters.
CREATE TABLE IF NOT EXISTS periodes (
    id      uuid PRIMARY KEY DEFAULT uuidv7(),
    libelle text NOT NULL DEFAULT '',
    datedeb timestamp,
    datefin timestamp
);

-- Accounting pieces of a period. statut brouillon (draft) or validee (frozen); nature_piece
-- origine, contrepassation (reversal of a validated piece) or remplacement (made after a
-- reversal), piece_source_id naming the piece it derives from. version is the piece's version
-- token: every write raises it, and a write that names an older one is refused.
CREATE TABLE IF NOT EXISTS comptapieces (
    id                  uuid PRIMARY KEY DEFAULT uuidv7(),
    periode_id          uuid NOT NULL,
    journal_id          uuid,
    numero              text NOT NULL DEFAULT '',
    date_comptable      date NOT NULL,
    libelle             text NOT NULL DEFAULT '',
    statut              text NOT NULL DEFAULT 'brouillon' CHECK (statut IN ('brouillon', 'validee')),
    nature_piece        text NOT NULL DEFAULT 'origine'
                        CHECK (nature_piece IN ('origine', 'contrepassation', 'remplacement')),
    saisie              boolean NOT NULL DEFAULT false,
    anouveaux           boolean NOT NULL DEFAULT false,
    piece_source_id     uuid,
    modele_id           uuid,
    modele_version      text,
    document_id         uuid,
    apercu              jsonb,
    validee_le          timestamptz,
    validee_utilisateur text,
    version             bigint NOT NULL DEFAULT 1,
    iduser_id           uuid,
    datecreation        timestamptz NOT NULL DEFAULT now(),
    datemodif           timestamptz
);
CREATE INDEX IF NOT EXISTS comptapieces_periode ON comptapieces (periode_id, date_comptable);
CREATE INDEX IF NOT EXISTS comptapieces_source ON comptapieces (piece_source_id);

-- The entry lines of a piece, in their order: account, auxiliary (third-party) account, label
-- and one of debit or credit.
CREATE TABLE IF NOT EXISTS comptaecritures (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    piece_id    uuid NOT NULL,
    ordre       integer NOT NULL DEFAULT 0,
    compte      text NOT NULL,
    auxiliaire  text NOT NULL DEFAULT '',
    libelle     text NOT NULL DEFAULT '',
    debit       numeric(18, 2) NOT NULL DEFAULT 0 CHECK (debit >= 0),
    credit      numeric(18, 2) NOT NULL DEFAULT 0 CHECK (credit >= 0)
);
CREATE INDEX IF NOT EXISTS comptaecritures_piece ON comptaecritures (piece_id, ordre);
CREATE INDEX IF NOT EXISTS comptaecritures_compte ON comptaecritures (compte);

-- The last number given to the pieces of a journal in an exercise. It only grows: a deleted
-- piece's number is never given again.
CREATE TABLE IF NOT EXISTS comptacompteurs (
    journal_id  uuid NOT NULL,
    periode_id  uuid NOT NULL,
    dernier     integer NOT NULL DEFAULT 0,
    PRIMARY KEY (journal_id, periode_id)
);

-- Recurring line templates of the manual entry, by code (stored upper-cased, unique): the
-- journal they suggest and their lines as the entry holds them
-- ([{compte, auxiliaire, libelle, debit, credit}]).
CREATE TABLE IF NOT EXISTS comptatrames (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    code         text NOT NULL CHECK (code = upper(btrim(code)) AND code <> ''),
    libelle      text NOT NULL DEFAULT '',
    journal_id   uuid,
    lignes       jsonb NOT NULL DEFAULT '[]'::jsonb CHECK (jsonb_typeof(lignes) = 'array'),
    iduser_id    uuid DEFAULT public.get_current_user_id(),
    datecreation timestamptz NOT NULL DEFAULT now(),
    datemodif    timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS comptatrames_code ON comptatrames (code);

-- Posting models: how a document of one category (catfact_id) becomes a piece of one journal
-- (codejournal_id). An inactive model can still be tested on a document. The row's xmin is its
-- version token: a preview or a save names the one it read.
CREATE TABLE IF NOT EXISTS comptapiecesmodel (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    libelle        text NOT NULL DEFAULT '',
    catfact_id     uuid,
    codejournal_id uuid,
    actif          boolean NOT NULL DEFAULT false,
    iduser_id      uuid DEFAULT public.get_current_user_id(),
    datecreation   timestamptz NOT NULL DEFAULT now(),
    datemodif      timestamptz
);
CREATE INDEX IF NOT EXISTS comptapiecesmodel_catfact ON comptapiecesmodel (catfact_id);

-- The rules of a posting model, in their order (nordre): each gives lines for the whole document
-- (typeecriture 1), for each article line (2) or for each VAT rate (3), with the source of the
-- account (source_compte; cpnumero for a fixed one), of the auxiliary account (source_auxiliaire;
-- cpauxilier for a fixed one), the expected side (sens D or C) and the amount formula (script).
CREATE TABLE IF NOT EXISTS comptaecrituresmodel (
    id                uuid PRIMARY KEY DEFAULT uuidv7(),
    codetmpieces_id   uuid NOT NULL REFERENCES comptapiecesmodel (id) ON DELETE CASCADE,
    nordre            integer NOT NULL DEFAULT 0,
    libelle           text NOT NULL DEFAULT '',
    typeecriture      integer NOT NULL DEFAULT 1 CHECK (typeecriture IN (1, 2, 3)),
    source_compte     text NOT NULL DEFAULT 'fixe',
    cpnumero          text NOT NULL DEFAULT '',
    source_auxiliaire text NOT NULL DEFAULT 'aucun',
    cpauxilier        text NOT NULL DEFAULT '',
    sens              text NOT NULL DEFAULT 'D' CHECK (sens IN ('D', 'C')),
    script            text NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS comptaecrituresmodel_modele ON comptaecrituresmodel (codetmpieces_id, nordre);
CREATE INDEX IF NOT EXISTS comptapieces_document ON comptapieces (document_id, modele_id);

-- Lettering: a group of validated entries of one lettrable account and one auxiliary (the empty
-- text for entries without one) that settle each other, under a code unique within the account.
-- A full lettering matches each entry's whole amount; a partial one (montant_partiel) matches the
-- same amount on two entries of opposite sides, so an entry may take part in several partial
-- letterings until its amount is used up. piece_ecart_id names the validated miscellaneous
-- operation that absorbed a difference.
CREATE TABLE IF NOT EXISTS comptalettrages (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    code            text NOT NULL,
    compte          text NOT NULL,
    auxiliaire      text NOT NULL DEFAULT '',
    periode_id      uuid NOT NULL,
    date_lettrage   date NOT NULL DEFAULT current_date,
    montant_partiel numeric(18, 2),
    piece_ecart_id  uuid,
    iduser_id       uuid DEFAULT public.get_current_user_id(),
    datecreation    timestamptz NOT NULL DEFAULT now()
);
CREATE UNIQUE INDEX IF NOT EXISTS comptalettrages_code ON comptalettrages (compte, code);
CREATE INDEX IF NOT EXISTS comptalettrages_periode ON comptalettrages (periode_id, compte, auxiliaire);

-- The entries of a lettering and the amount of each that it matches.
CREATE TABLE IF NOT EXISTS comptalettrages_ecritures (
    lettrage_id uuid NOT NULL REFERENCES comptalettrages (id) ON DELETE CASCADE,
    ecriture_id uuid NOT NULL,
    montant     numeric(18, 2) NOT NULL CHECK (montant > 0),
    PRIMARY KEY (lettrage_id, ecriture_id)
);
CREATE INDEX IF NOT EXISTS comptalettrages_ecritures_ecriture ON comptalettrages_ecritures (ecriture_id);

-- The last lettering number of each account; it only grows, so that a code once cancelled is not
-- given to another group.
CREATE TABLE IF NOT EXISTS comptalettrage_compteurs (
    compte  text PRIMARY KEY,
    dernier integer NOT NULL DEFAULT 0
);

-- The entries of one account and third party, as lettering reads them.
CREATE INDEX IF NOT EXISTS comptaecritures_compte_auxiliaire ON comptaecritures (compte, auxiliaire);

-- The rubrics of the financial statements: the balance sheet's assets ('actif') and liabilities
-- ('passif') and the income statement by nature ('tcr'), in their order. A detail rubric (niveau
-- 1) takes the balances of the accounts whose number starts with one of its prefixes (the longest
-- prefix of the statement's rubrics wins), an asset rubric also the depreciation accounts of its
-- amort_prefixes; solde limits it to the accounts of that balance ('debiteur', 'crediteur'). A
-- total (niveau 2 a subtotal, 0 the statement's total) adds the detail rubrics named in total_de;
-- resultat marks the liabilities' rubric that holds the result of classes 6 and 7.
CREATE TABLE IF NOT EXISTS comptarubriques (
    etat           text NOT NULL CHECK (etat IN ('actif', 'passif', 'tcr')),
    code           text NOT NULL,
    ordre          integer NOT NULL,
    section        text NOT NULL DEFAULT '',
    libelle        text NOT NULL,
    niveau         integer NOT NULL DEFAULT 1 CHECK (niveau >= 0),
    comptes        text NOT NULL DEFAULT '',
    prefixes       text[] NOT NULL DEFAULT '{}',
    amort_prefixes text[] NOT NULL DEFAULT '{}',
    solde          text CHECK (solde IN ('debiteur', 'crediteur')),
    total_de       text[] NOT NULL DEFAULT '{}',
    resultat       boolean NOT NULL DEFAULT false,
    PRIMARY KEY (etat, code)
);
-- Bank statements of a reconcilable account: the reference the bank gives it (unique within the
-- account), its end date and final balance, the exercise it was worked in. A validated statement
-- is frozen: its balance, its date and the pointing of its entries no longer change.
CREATE TABLE IF NOT EXISTS comptareleves (
    id                  uuid PRIMARY KEY DEFAULT uuidv7(),
    compte              text NOT NULL,
    reference           text NOT NULL CHECK (btrim(reference) <> ''),
    periode_id          uuid NOT NULL,
    date_releve         date NOT NULL,
    solde_releve        numeric(18, 2) NOT NULL DEFAULT 0,
    valide              boolean NOT NULL DEFAULT false,
    valide_le           timestamptz,
    valide_utilisateur  text,
    iduser_id           uuid DEFAULT public.get_current_user_id(),
    datecreation        timestamptz NOT NULL DEFAULT now(),
    datemodif           timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS comptareleves_reference ON comptareleves (compte, reference);

-- The pointing of validated entries on a statement: an entry is pointed on one statement at most.
CREATE TABLE IF NOT EXISTS comptareleves_ecritures (
    ecriture_id   uuid PRIMARY KEY,
    releve_id     uuid NOT NULL REFERENCES comptareleves (id) ON DELETE CASCADE,
    date_pointage timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS comptareleves_ecritures_releve ON comptareleves_ecritures (releve_id);
