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

-- The employee file: identity, family, administrative and accounting data, the employer it works
-- for, its pay model (NULL: its category's), and the third party of kind 7 that stands for it in
-- the accounts and the payments (given by the dossier when the file is saved without one).
CREATE TABLE IF NOT EXISTS employe (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codecli_id      uuid,
    codemploy_id    uuid,
    -- Empty when saved: the code of the third party.
    matricule       varchar(15),
    nom             varchar(128) NOT NULL DEFAULT '',
    prenom          varchar(128),
    nomepoux        varchar(128),
    adresse         varchar(128),
    codepostal      varchar(15),
    datenais        date,
    lieunais        varchar(55),
    communenais     varchar(55),
    wilayanais      varchar(55),
    nompere         varchar(128),
    prenompere      varchar(128),
    nommere         varchar(128),
    prenommere      varchar(128),
    nationalite     varchar(92),
    -- M or F
    sexe            varchar(1),
    -- C single, M married, D divorced, V widowed
    etatcivil       varchar(1),
    nbrenfant       integer NOT NULL DEFAULT 0,
    noss            varchar(25),
    daterecrut      date,
    tel             varchar(127),
    email           varchar(127),
    observation     text,
    -- O: the recruitment was declared to the employment agency
    anemregul       varchar(1) NOT NULL DEFAULT 'N',
    bultinum        varchar(25),
    bultindate      date,
    archive         varchar(35),
    rib             varchar(100),
    cpnumero        varchar(20),
    cpauxilier      varchar(15),
    modelpaie_id    uuid,
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS employe_codecli ON employe (codecli_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS employe_employeur ON employe (codemploy_id) WHERE datesuppression IS NULL;

-- A contract of an employee: one period of employment (no overlap), its staff category, post,
-- kind, base salary, daily meal allowance and daily hours. An amendment closes the contract the
-- day before its date of effect and starts a new one on that date.
CREATE TABLE IF NOT EXISTS mvtemploye (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    employe_id      uuid NOT NULL,
    dateentree      date NOT NULL,
    -- NULL while the contract runs
    datesortie      date CHECK (datesortie IS NULL OR datesortie >= dateentree),
    codecat_id      uuid,
    qualite         varchar(50),
    -- CDI, CDD, ESSAI, APPRENTISSAGE or AUTRE
    typecontrat     varchar(20),
    -- days
    dureecontrat    integer,
    -- NULL counts as 0
    salaire         double precision DEFAULT 0,
    panier          double precision DEFAULT 0,
    nbhrtrav        double precision,
    -- the reason of the departure
    motif           varchar(64),
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS mvtemploye_employe ON mvtemploye (employe_id, dateentree) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS enfantemploye (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    employe_id      uuid NOT NULL,
    prenom          varchar(128),
    datenais        date,
    lieunais        varchar(55),
    -- M or F
    sexe            varchar(1),
    -- O: goes to school
    scolarise       varchar(1) NOT NULL DEFAULT 'N',
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS enfantemploye_employe ON enfantemploye (employe_id) WHERE datesuppression IS NULL;

-- An adjustment of an employee's leave counter: a balance taken over when the file is opened, a
-- carry-over or a correction (days added, or removed when negative).
CREATE TABLE IF NOT EXISTS congeajust (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    employe_id      uuid NOT NULL,
    dateeffet       date NOT NULL,
    jours           double precision NOT NULL DEFAULT 0,
    motif           varchar(128),
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS congeajust_employe ON congeajust (employe_id, dateeffet) WHERE datesuppression IS NULL;

-- One employee's day of time clocking: hours worked and overtime, or an absence reason.
CREATE TABLE IF NOT EXISTS pointage (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    employe_id      uuid NOT NULL,
    datepointage    date NOT NULL,
    hrtrav          double precision NOT NULL DEFAULT 0,
    hrsup           double precision NOT NULL DEFAULT 0,
    -- NULL for a day worked
    motifabsence_id uuid,
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp,
    UNIQUE (employe_id, datepointage)
);
-- A month of every employee is read by its dates.
CREATE INDEX IF NOT EXISTS pointage_date ON pointage (datepointage) WHERE datesuppression IS NULL;

-- The payroll months locked per employer: their pay slips can no longer be recomputed and their
-- time clocking is closed. One row per locked month (its first day); unlocking removes the row.
CREATE TABLE IF NOT EXISTS paie_periode_verrou (
    employeur_id    uuid NOT NULL,
    periode         date NOT NULL CHECK (periode = date_trunc('month', periode)::date),
    dateverrou      timestamp NOT NULL DEFAULT clock_timestamp(),
    utilisateur_id  uuid,
    PRIMARY KEY (employeur_id, periode)
);

-- A loan or salary advance of an employee (account 425), repaid by the monthly instalments of
-- paie_pret_echeance, which payroll deducts from the pay slips and settles when the month is locked.
CREATE TABLE IF NOT EXISTS paie_pret (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    employe_id      uuid NOT NULL,
    date_octroi     date NOT NULL,
    montant_total   numeric(14,2) NOT NULL CHECK (montant_total > 0),
    mensualite      numeric(14,2) NOT NULL CHECK (mensualite > 0 AND mensualite <= montant_total),
    -- the first day of the first month repaid
    premier_mois    date NOT NULL CHECK (premier_mois = date_trunc('month', premier_mois)::date),
    -- the payment that paid the money out, when there is one
    reglement_id    uuid,
    motif           varchar(160),
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS paie_pret_employe ON paie_pret (employe_id) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS paie_pret_echeance (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    pret_id      uuid NOT NULL,
    -- the first day of the month the instalment is deducted in
    mois         date NOT NULL,
    montant      numeric(14,2) NOT NULL CHECK (montant > 0),
    -- set when the locked month settled it, with the pay slip that deducted it
    date_retenue date,
    fiche_id     uuid,
    UNIQUE (pret_id, mois)
);

-- The closing of an employee's leave reference period: the balance before closing, the days carried
-- over into the next period and the days lost.
CREATE TABLE IF NOT EXISTS rh_conge_cloture (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    employe_id    uuid NOT NULL,
    employeur_id  uuid NOT NULL,
    periode_debut date NOT NULL,
    periode_fin   date NOT NULL CHECK (periode_fin >= periode_debut),
    solde_avant   numeric(8,2) NOT NULL DEFAULT 0,
    reporte       numeric(8,2) NOT NULL DEFAULT 0,
    perdu         numeric(8,2) NOT NULL DEFAULT 0,
    observation   text,
    datecreation  timestamp NOT NULL DEFAULT clock_timestamp(),
    UNIQUE (employe_id, periode_fin)
);
