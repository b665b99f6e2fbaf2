-- Dashboards: the catalogue of delivered sources, the dashboards with their definitions and the
-- groups they are shared with, and the custom sources derived from delivered ones.

-- The delivered sources: each names the function (tdb_…, one jsonb argument) that computes its
-- figures, its result columns (a JSON array of {nom, titre, role, format, agregation, plusMieux})
-- and what the function accepts (a JSON object: axes, ca, top, comparaison, filtres …).
CREATE TABLE IF NOT EXISTS tdb_source (
    code        text PRIMARY KEY,
    fonction    text NOT NULL,
    domaine     text NOT NULL DEFAULT '',
    titre       text NOT NULL DEFAULT '',
    description text NOT NULL DEFAULT '',
    module      text NOT NULL DEFAULT '',
    colonnes    jsonb NOT NULL DEFAULT '[]',
    parametres  jsonb NOT NULL DEFAULT '{}',
    ordre       integer NOT NULL DEFAULT 0
);

-- A dashboard: its definition (config, a JSON document) and who made it. A model is delivered
-- with the program: shared and duplicated, never changed nor deleted. datemodif is the stamp a
-- save must name to replace the version it was made from.
CREATE TABLE IF NOT EXISTS tdb_tableau (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    code         text NOT NULL,
    titre        text NOT NULL DEFAULT '',
    description  text NOT NULL DEFAULT '',
    domaine      text NOT NULL DEFAULT '',
    modele       boolean NOT NULL DEFAULT false,
    config       jsonb NOT NULL DEFAULT '{}',
    createur_id  uuid,
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp(),
    datemodif    timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE UNIQUE INDEX IF NOT EXISTS tdb_tableau_code_uk ON tdb_tableau (upper(code));

-- The user groups that see a dashboard.
CREATE TABLE IF NOT EXISTS tdb_tableau_groupe (
    tableau_id   uuid NOT NULL REFERENCES tdb_tableau (id) ON DELETE CASCADE,
    usergroup_id uuid NOT NULL REFERENCES usergroups (id) ON DELETE CASCADE,
    PRIMARY KEY (tableau_id, usergroup_id)
);
CREATE INDEX IF NOT EXISTS tdb_tableau_groupe_groupe ON tdb_tableau_groupe (usergroup_id);

-- A custom source: a delivered source (source, its code) with a fixed turnover kind, number of
-- days and filters (parametres: {"ca", "jours", "filtres": {key: [uuid …]}}). The catalogue
-- lists it as "perso." followed by its code. Its code and base source never change once saved.
CREATE TABLE IF NOT EXISTS tdb_variante (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    code         text NOT NULL,
    source       text NOT NULL,
    titre        text NOT NULL DEFAULT '',
    domaine      text NOT NULL DEFAULT '',
    description  text NOT NULL DEFAULT '',
    parametres   jsonb NOT NULL DEFAULT '{}',
    createur_id  uuid,
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp(),
    datemodif    timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE UNIQUE INDEX IF NOT EXISTS tdb_variante_code_uk ON tdb_variante (upper(code));

-- Monthly objectives of a measure of a delivered source: for every store (mag_id NULL) or one,
-- for every salesman (commercial_id NULL) or one. The dashboards take, per month, the objective
-- of every store, else the sum over stores, else over salesmen, else over stores by salesman.
CREATE TABLE IF NOT EXISTS tdb_objectif (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    source        text NOT NULL,
    mesure        text NOT NULL,
    mag_id        uuid,
    commercial_id uuid,
    annee         integer NOT NULL CHECK (annee BETWEEN 2000 AND 2100),
    mois          integer NOT NULL CHECK (mois BETWEEN 1 AND 12),
    objectif      numeric(18, 2) NOT NULL,
    datemodif     timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE UNIQUE INDEX IF NOT EXISTS tdb_objectif_uk
    ON tdb_objectif (lower(source), lower(mesure), annee, mois,
                     coalesce(mag_id, '00000000-0000-0000-0000-000000000000'),
                     coalesce(commercial_id, '00000000-0000-0000-0000-000000000000'));

-- The dossier's default method of the cost of goods sold analysis: one row at most (id is always
-- true). mode_imputation: 0 purchase cost only, 1 flat rate, 2 real charges of the period;
-- base_imputation: the allocation key (0 purchase cost, 1 turnover excluding tax, 2 quantities
-- sold); taux_forfaitaire: the flat rate (a percentage, or an amount per unit on quantities);
-- inclure_employes / inclure_paie: the real charges also take the employee payments (kind 16) and
-- the pay slips (kind 20) of the period.
CREATE TABLE IF NOT EXISTS cout_revient_config (
    id               boolean PRIMARY KEY DEFAULT true CHECK (id),
    mode_imputation  integer NOT NULL DEFAULT 2 CHECK (mode_imputation BETWEEN 0 AND 2),
    base_imputation  integer NOT NULL DEFAULT 0 CHECK (base_imputation BETWEEN 0 AND 2),
    taux_forfaitaire numeric NOT NULL DEFAULT 0,
    inclure_employes boolean NOT NULL DEFAULT false,
    inclure_paie     boolean NOT NULL DEFAULT false,
    iduser_id        uuid,
    datemodif        timestamptz NOT NULL DEFAULT clock_timestamp()
);
