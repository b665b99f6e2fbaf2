-- Analytic follow-up and production cost: the monthly budgets of the sections of an axis, and the
-- work-in-progress valuations of unfinished production posted as draft pieces.

-- The budget of a section of an axis for one month of an exercise (mois 1 the exercise's first
-- month), for every account (cpnumero null) or for the accounts starting with cpnumero: the
-- charges and the products the section is expected to carry.
CREATE TABLE IF NOT EXISTS compta_analyt_budgets (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    periode_id uuid NOT NULL,
    axe_id     uuid NOT NULL,
    section_id uuid NOT NULL,
    cpnumero   text,
    mois       smallint NOT NULL CHECK (mois BETWEEN 1 AND 12),
    charge     numeric(18, 2) NOT NULL DEFAULT 0 CHECK (charge >= 0),
    produit    numeric(18, 2) NOT NULL DEFAULT 0 CHECK (produit >= 0),
    datemodif  timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS compta_analyt_budgets_mois
    ON compta_analyt_budgets (periode_id, axe_id, section_id, coalesce(cpnumero, ''), mois);
CREATE INDEX IF NOT EXISTS compta_analyt_budgets_section ON compta_analyt_budgets (section_id);

-- One valuation of the work in progress at a date: the draft piece that posts it (debit the
-- work-in-progress account, credit the variation account), the draft that reverses it at the
-- start of what follows (none when no open exercise holds that date), the total and the
-- productions valued.
CREATE TABLE IF NOT EXISTS compta_prod_encours (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    periode_id   uuid NOT NULL,
    date_encours date NOT NULL,
    piece_id     uuid,
    extourne_id  uuid,
    total        numeric(18, 2) NOT NULL DEFAULT 0,
    lignes       jsonb NOT NULL DEFAULT '[]'::jsonb,
    iduser_id    uuid,
    datecreation timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS compta_prod_encours_periode ON compta_prod_encours (periode_id, date_encours);

SELECT velmor_runtime.cle_etrangere('compta_analyt_budgets', 'compta_analyt_budgets_periode_id_fkey',
    'FOREIGN KEY (periode_id) REFERENCES periodeclotures (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_budgets', 'compta_analyt_budgets_axe_id_fkey',
    'FOREIGN KEY (axe_id) REFERENCES compta_analyt_axes (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_budgets', 'compta_analyt_budgets_section_id_fkey',
    'FOREIGN KEY (section_id) REFERENCES compta_analyt_sections (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_prod_encours', 'compta_prod_encours_periode_id_fkey',
    'FOREIGN KEY (periode_id) REFERENCES periodeclotures (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_prod_encours', 'compta_prod_encours_piece_id_fkey',
    'FOREIGN KEY (piece_id) REFERENCES comptapieces (id) ON DELETE SET NULL');
SELECT velmor_runtime.cle_etrangere('compta_prod_encours', 'compta_prod_encours_extourne_id_fkey',
    'FOREIGN KEY (extourne_id) REFERENCES comptapieces (id) ON DELETE SET NULL');
