-- Payroll reference: employers, staff categories, absence reasons, pay models and their formula
-- lines, pay items, and the dated legal values (constants and scales). Employers, pay models,
-- constants, scales and their rows are soft-deleted (datesuppression); categories and reasons
-- are deleted for good.

CREATE TABLE IF NOT EXISTS employeur (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    raisonsociale    text NOT NULL,
    adresse          text,
    noadherent       text,
    regcom           text,
    matfiscal        text,
    artimpos         text,
    observation      text,
    cpauxilier       text,
    cpnumero         text,
    -- The yearly paid-leave reference period starts on this day of this month.
    conge_debut_mois smallint DEFAULT 7 CHECK (conge_debut_mois BETWEEN 1 AND 12),
    conge_debut_jour smallint DEFAULT 1 CHECK (conge_debut_jour BETWEEN 1 AND 31),
    -- Yearly ceiling of acquired leave days; most days carried over at closing (NULL: no limit).
    conge_plafond    numeric(6,2) DEFAULT 30,
    conge_report_max numeric(6,2),
    datesuppression  timestamp
);

CREATE TABLE IF NOT EXISTS paie_modele (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    code            text NOT NULL,
    libelle         text NOT NULL DEFAULT '',
    observation     text,
    datesuppression timestamp
);

-- A line of a pay model: the pay item (through its article) and up to five formulas, read by
-- the payroll functions in the order ordre, then datecreation. A blank formula is NULL.
CREATE TABLE IF NOT EXISTS paie_modele_ligne (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    modele_id       uuid NOT NULL,
    article_id      uuid NOT NULL,
    ordre           integer NOT NULL DEFAULT 0,
    fnombre         text,
    fbase           text,
    ftaux           text,
    fmontant        text,
    fpatronal       text,
    -- The clock, not the transaction's start: lines saved together keep the order they were
    -- written in.
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS paie_modele_ligne_modele_idx ON paie_modele_ligne (modele_id, ordre, datecreation);

-- A payroll constant (CONST.CODE in the formulas) and its dated values: a month takes the most
-- recent value dated on or before its last day.
CREATE TABLE IF NOT EXISTS paie_constante (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    code            text NOT NULL,
    libelle         text NOT NULL,
    observation     text,
    datesuppression timestamp
);
-- A code names one live constant, or a formula could read either of two.
CREATE UNIQUE INDEX IF NOT EXISTS paie_constante_code_uk ON paie_constante (code) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS paie_constante_valeur (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    constante_id    uuid NOT NULL,
    dateeffet       date NOT NULL,
    valeur          numeric NOT NULL,
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS paie_constante_valeur_idx ON paie_constante_valeur (constante_id, dateeffet);

-- A payroll scale (BAREME(CODE; x) in the formulas) and its dated brackets: a month takes the
-- brackets of the most recent date of effect not after its last day; each runs from its lower
-- bound to the next bound of the same date, the last without limit.
CREATE TABLE IF NOT EXISTS paie_bareme (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    code            text NOT NULL,
    libelle         text NOT NULL,
    observation     text,
    datesuppression timestamp
);
CREATE UNIQUE INDEX IF NOT EXISTS paie_bareme_code_uk ON paie_bareme (code) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS paie_bareme_tranche (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    bareme_id       uuid NOT NULL,
    dateeffet       date NOT NULL,
    borne           numeric NOT NULL,
    -- percent
    taux            numeric NOT NULL,
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS paie_bareme_tranche_idx ON paie_bareme_tranche (bareme_id, dateeffet, borne);

CREATE TABLE IF NOT EXISTS catpersonel (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie    text NOT NULL DEFAULT '',
    nbhrtrav     double precision,
    observation  text,
    -- Leave days earned per month of contract.
    jrscongemois double precision,
    -- The pay model of the category's employees unless their own file names another.
    modelpaie_id uuid
);

CREATE TABLE IF NOT EXISTS motifabsence (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    -- What the user types in a time-clocking cell, trimmed and upper-cased.
    code          text NOT NULL,
    libelle       text NOT NULL,
    payee         boolean NOT NULL DEFAULT false,
    -- A day clocked with the reason is taken from the paid-leave balance.
    conge         boolean NOT NULL DEFAULT false,
    -- A day clocked with the reason earns no paid-leave rights.
    suspend_conge boolean DEFAULT false,
    observation   text
);
CREATE UNIQUE INDEX IF NOT EXISTS motifabsence_code_uk ON motifabsence (upper(btrim(code)));

-- A pay item: one kind of pay slip line, tied to an article of kind 13 that carries its label so
-- that pay slip lines (document lines on articles) can point to it.
CREATE TABLE IF NOT EXISTS article_paie (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    article_id  uuid NOT NULL UNIQUE,
    code        text NOT NULL,
    -- 1 gain, 2 deduction, 3 information
    nature      smallint NOT NULL DEFAULT 1 CHECK (nature IN (1, 2, 3)),
    cotisable   boolean NOT NULL DEFAULT false,
    imposable   boolean NOT NULL DEFAULT false,
    ordre       integer NOT NULL DEFAULT 0,
    cpnumero    text,
    -- '' (standard), CNAS, IRG, CACOBATPH, MUTUELLE or AUTRE
    type_declar text,
    observation text
);
CREATE UNIQUE INDEX IF NOT EXISTS article_paie_code_uk ON article_paie (code);
