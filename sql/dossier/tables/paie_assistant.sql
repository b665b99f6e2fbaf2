-- What the payroll set-up wizard proposes to a dossier that lacks it: the constants that the
-- standard pay model "ALGERIE" reads, and its pay items with the formulas of their lines. Codes,
-- labels and formulas only: the legal figures (rates, ceilings, the IRG scale) are never rows
-- here; the user enters them as dated values, which stay the dossier's data.

CREATE TABLE IF NOT EXISTS paie_type_constante (
    code        text PRIMARY KEY CHECK (code = upper(btrim(code)) AND code <> ''),
    libelle     text NOT NULL,
    ordre       integer NOT NULL DEFAULT 0,
    -- other codes under which a dossier may already hold the same figure (CNAS_SALARIE for
    -- TAUX_CNAS_SAL): such a dossier is not offered the constant again, and the standard model
    -- reads its own
    autres_codes text[] NOT NULL DEFAULT '{}'
);

-- A pay item of the standard model and its line there (a blank formula is NULL).
CREATE TABLE IF NOT EXISTS paie_type_rubrique (
    code        text PRIMARY KEY CHECK (code = upper(btrim(code)) AND code <> ''),
    designation text NOT NULL,
    -- 1 gain, 2 deduction, 3 information
    nature      smallint NOT NULL CHECK (nature IN (1, 2, 3)),
    cotisable   boolean NOT NULL DEFAULT false,
    imposable   boolean NOT NULL DEFAULT false,
    ordre       integer NOT NULL,
    cpnumero    text,
    type_declar text NOT NULL DEFAULT '',
    fnombre     text,
    fbase       text,
    ftaux       text,
    fmontant    text,
    fpatronal   text
);
