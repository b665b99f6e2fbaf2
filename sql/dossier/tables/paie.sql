-- Payroll reference: employers, staff categories, absence reasons, pay models (headers) and pay
-- items. Employers and pay models are soft-deleted (datesuppression); categories and reasons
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
