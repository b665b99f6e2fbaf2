-- Pay slips: a pay slip is a document of kind 20 (category "FICHE DE PAYE") whose payroll header
-- is a row of facture_paie and whose computed lines are document lines (listfacture on the
-- articles of the pay items) each with its figures in listfacture_paie; both are written by the
-- payroll computation. Salary payments and advances are employee payment documents (kind 16);
-- paie_reglement tells which of them are advances, paie_imputation what part of each went to
-- which slip.

CREATE TABLE IF NOT EXISTS facture_paie (
    facture_id       uuid PRIMARY KEY,
    -- the first day of the month paid
    periode          date NOT NULL CHECK (periode = date_trunc('month', periode)::date),
    employe_id       uuid NOT NULL,
    employeur_id     uuid NOT NULL,
    modele_id        uuid,
    brut             double precision NOT NULL DEFAULT 0,
    cotisable        double precision NOT NULL DEFAULT 0,
    imposable        double precision NOT NULL DEFAULT 0,
    retenues         double precision NOT NULL DEFAULT 0,
    net              double precision NOT NULL DEFAULT 0,
    patronal         double precision NOT NULL DEFAULT 0,
    -- the days and hours the computation paid (from the month's time clocking)
    jours_travailles double precision NOT NULL DEFAULT 0,
    heures           double precision NOT NULL DEFAULT 0,
    -- NULL until the slip is computed
    datecalcul       timestamp
);
CREATE INDEX IF NOT EXISTS facture_paie_employe ON facture_paie (employe_id, periode);
CREATE INDEX IF NOT EXISTS facture_paie_employeur ON facture_paie (employeur_id, periode);

-- The figures of one computed line of a slip. nature as the pay item's: 1 gain, 2 deduction,
-- 3 information; saisie when the line comes from an item entered on the slip.
CREATE TABLE IF NOT EXISTS listfacture_paie (
    listfacture_id uuid PRIMARY KEY,
    nature         smallint NOT NULL DEFAULT 1 CHECK (nature IN (1, 2, 3)),
    nombre         double precision NOT NULL DEFAULT 0,
    base           double precision NOT NULL DEFAULT 0,
    taux           double precision NOT NULL DEFAULT 0,
    gain           double precision NOT NULL DEFAULT 0,
    retenue        double precision NOT NULL DEFAULT 0,
    patronal       double precision NOT NULL DEFAULT 0,
    saisie         boolean NOT NULL DEFAULT false
);

-- An employee payment document (kind 16) of payroll: the employee it pays and whether it is an
-- advance on salary (acompte) or the payment of slips.
CREATE TABLE IF NOT EXISTS paie_reglement (
    facture_id uuid PRIMARY KEY,
    employe_id uuid NOT NULL,
    acompte    boolean NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS paie_reglement_employe ON paie_reglement (employe_id);

-- The part of a payment (or of an advance) that went to a slip.
CREATE TABLE IF NOT EXISTS paie_imputation (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    reglement_id uuid NOT NULL,
    fiche_id     uuid NOT NULL,
    montant      double precision NOT NULL CHECK (montant > 0),
    datecreation timestamp NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS paie_imputation_fiche ON paie_imputation (fiche_id);
CREATE INDEX IF NOT EXISTS paie_imputation_reglement ON paie_imputation (reglement_id);

-- The variable items of the month entered on a slip (a bonus, a rate, an amount...), read by the
-- pay model's formulas as SAISIE.CODE.NOMBRE, BASE, TAUX and MONTANT; several entries of one
-- item add up. Never removed, only marked deleted.
CREATE TABLE IF NOT EXISTS paie_saisie (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    facture_id      uuid NOT NULL,
    -- the pay item's article
    article_id      uuid NOT NULL,
    nombre          double precision,
    base            double precision,
    taux            double precision,
    montant         double precision,
    observation     varchar(500),
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS paie_saisie_facture ON paie_saisie (facture_id) WHERE datesuppression IS NULL;
