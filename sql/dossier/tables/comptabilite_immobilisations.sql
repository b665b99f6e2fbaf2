-- Fixed assets: the register of the company's assets (SCF accounts 20x and 21x) and the
-- depreciation plan of each, year by year.

-- One asset. compte_amort is its depreciation account (28x), compte_dotation the charge account
-- of its annuities (681). mode_amort lineaire (straight-line, prorata temporis by days from the
-- date of service) or degressif (declining balance, coeff_degressif times the straight-line rate,
-- by months the first year, switching to straight-line over the remaining life). statut active
-- (in service), cedee (sold) or rebut (scrapped); piece_cession_id names the piece that took it
-- out of the books.
CREATE TABLE IF NOT EXISTS comptaimmobilisations (
    id                   uuid PRIMARY KEY DEFAULT uuidv7(),
    code                 text NOT NULL CHECK (btrim(code) <> ''),
    designation          text NOT NULL CHECK (btrim(designation) <> ''),
    compte_immo          text NOT NULL,
    compte_amort         text NOT NULL,
    compte_dotation      text NOT NULL DEFAULT '681',
    date_acquisition     date,
    date_mise_en_service date NOT NULL,
    valeur_acquisition   numeric(18, 2) NOT NULL CHECK (valeur_acquisition > 0),
    valeur_residuelle    numeric(18, 2) NOT NULL DEFAULT 0 CHECK (valeur_residuelle >= 0),
    duree_ans            integer NOT NULL CHECK (duree_ans > 0),
    mode_amort           text NOT NULL DEFAULT 'lineaire' CHECK (mode_amort IN ('lineaire', 'degressif')),
    coeff_degressif      numeric(6, 2),
    notes                text,
    statut               text NOT NULL DEFAULT 'active' CHECK (statut IN ('active', 'cedee', 'rebut')),
    date_sortie          date,
    prix_cession         numeric(18, 2),
    piece_cession_id     uuid,
    iduser_id            uuid DEFAULT public.get_current_user_id(),
    datecreation         timestamptz NOT NULL DEFAULT now(),
    datemodif            timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS comptaimmobilisations_code ON comptaimmobilisations (code);

-- The depreciation plan: one row per calendar year of an asset's life, with the base the
-- annuity is computed on, the rate applied (percent), the annuity, the cumulated depreciation
-- and the net book value at the year's end. piece_id names the piece that posted the annuity
-- (the year's depreciation entry or the disposal); a row whose piece no longer exists (a draft
-- deleted) counts as not posted.
CREATE TABLE IF NOT EXISTS comptaimmo_plan (
    immo_id     uuid NOT NULL REFERENCES comptaimmobilisations (id) ON DELETE CASCADE,
    annee       integer NOT NULL,
    base_calcul numeric(18, 2) NOT NULL,
    taux        numeric(9, 4) NOT NULL,
    dotation    numeric(18, 2) NOT NULL,
    cumul_amort numeric(18, 2) NOT NULL,
    vnc         numeric(18, 2) NOT NULL,
    piece_id    uuid,
    PRIMARY KEY (immo_id, annee)
);
CREATE INDEX IF NOT EXISTS comptaimmo_plan_annee ON comptaimmo_plan (annee) WHERE piece_id IS NULL;
CREATE INDEX IF NOT EXISTS comptaimmo_plan_piece ON comptaimmo_plan (piece_id);
