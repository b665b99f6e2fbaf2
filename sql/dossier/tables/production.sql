-- Production: production runs and their categories, the documents and compositions they link,
-- the accounting pieces of their charges, and manufacturing orders.

-- Production categories: the document categories of the products, the components and the
-- charges a run makes.
CREATE TABLE IF NOT EXISTS catproduction (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie      text NOT NULL DEFAULT '',
    iduser_id      uuid,
    noeud          text,
    fmtcode        text,
    observation    text,
    catfactprod_id uuid,
    catfactcomp_id uuid,
    catfactchar_id uuid,
    flag           text,
    datemodif      timestamptz
);

-- Production runs. A deleted one keeps its row with datesuppression set.
CREATE TABLE IF NOT EXISTS production (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id      uuid,
    designation     text,
    numprod         text,
    dateprod        timestamp,
    datesuppression timestamp,
    iduser_id       uuid,
    codeperiode_id  uuid,
    noeud           text,
    observation     text,
    flag            text,
    modecalcul      integer NOT NULL DEFAULT 0,
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datemodif       timestamptz
);
CREATE INDEX IF NOT EXISTS production_codecat ON production (codecat_id);
CREATE INDEX IF NOT EXISTS production_periode ON production (codeperiode_id, dateprod)
    WHERE datesuppression IS NULL;

-- The documents of a production run.
CREATE TABLE IF NOT EXISTS lien_production_fact (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    noeud           text,
    codeprod_id     uuid,
    codefact_id     uuid,
    datemodif       timestamptz,
    datesuppression timestamptz
);
-- A document is linked once to a record among the live links: inserts rely on this target.
CREATE UNIQUE INDEX IF NOT EXISTS lien_production_fact_unique ON lien_production_fact (codeprod_id, codefact_id)
    WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS lien_production_fact_fact ON lien_production_fact (codefact_id)
    WHERE datesuppression IS NULL;

-- The compositions (bills of materials) a production run uses.
CREATE TABLE IF NOT EXISTS lien_prod_compos (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    noeud           text,
    codeprod_id     uuid,
    codecompos_id   uuid,
    datemodif       timestamptz,
    datesuppression timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS lien_prod_compos_unique ON lien_prod_compos (codeprod_id, codecompos_id)
    WHERE datesuppression IS NULL;

-- The accounting pieces that post a production run's global charges: a validated piece freezes
-- the spread; a draft one (valide false) records an adjustment still to be checked.
CREATE TABLE IF NOT EXISTS compta_piece_production (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    codeprod_id      uuid,
    journal_id       uuid,
    codeperiode_id   uuid,
    numero           text NOT NULL DEFAULT '',
    datepiece        date,
    compte_stock     text,
    compte_variation text,
    montant          numeric(18, 2) NOT NULL DEFAULT 0,
    valide           boolean NOT NULL DEFAULT false,
    datecreation     timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS compta_piece_production_prod ON compta_piece_production (codeprod_id);

-- Manufacturing orders (kind 33): one row per order beside its document, with its status, planned
-- and actual dates, its lock and the production that executes it. The status moves only through
-- public.of_changer_statut, which holds the transition rules; the order's editor writes the planned
-- dates and never the status or the lock. A production made from an order is linked to it by the
-- document link the production's import writes when it is saved (lienfact: the order as copied
-- document, the production as the pasted one); a rule keeps codeprod_id on that link.
CREATE TABLE IF NOT EXISTS facture_ordre_fab (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    facture_id      uuid NOT NULL,
    codeperiode_id  uuid,
    statut          smallint NOT NULL DEFAULT 0,
    date_debut_prev timestamp,
    date_fin_prev   timestamp,
    date_debut_reel timestamp,
    date_fin_reel   timestamp,
    verrouille      boolean NOT NULL DEFAULT false,
    codeprod_id     uuid,
    datemodif       timestamptz,
    CONSTRAINT facture_ordre_fab_statut_check CHECK (statut BETWEEN 0 AND 4)
);
CREATE UNIQUE INDEX IF NOT EXISTS facture_ordre_fab_facture ON facture_ordre_fab (facture_id);
