-- Analytic accounting: the axes of the plan, the tree of sections of each axis, the allocation
-- keys (percentages per destination section), the cascade rules of an exercise and the
-- allocations of entry lines to sections.

-- An axis: its code and label, its place among the axes (ordre), the account classes whose
-- entries it follows, whether an entry must be allocated on it and what posting without
-- allocation does (mode_controle avertir lets the piece be validated, bloquer refuses it), and
-- the business records its sections may be generated from (source_metier).
CREATE TABLE IF NOT EXISTS compta_analyt_axes (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    code          text NOT NULL,
    libelle       text NOT NULL DEFAULT '',
    ordre         integer NOT NULL DEFAULT 0,
    classes       text[] NOT NULL DEFAULT '{6,7}',
    obligatoire   boolean NOT NULL DEFAULT false,
    mode_controle text NOT NULL DEFAULT 'avertir' CHECK (mode_controle IN ('avertir', 'bloquer')),
    source_metier text NOT NULL DEFAULT 'manuel'
                  CHECK (source_metier IN ('manuel', 'production', 'catproduction', 'magasin', 'catarticle')),
    actif         boolean NOT NULL DEFAULT true,
    datemodif     timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS compta_analyt_axes_code ON compta_analyt_axes (upper(code));

-- A section of an axis, under its parent section (null at the root). nature principale (it keeps
-- what it receives), auxiliaire or structure (spread on others by the cascade); only imputable
-- sections take allocations and key lines. A section made by the synchronisation names the
-- business record it stands for (source_metier, source_id).
CREATE TABLE IF NOT EXISTS compta_analyt_sections (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    axe_id        uuid NOT NULL,
    parent_id     uuid,
    code          text NOT NULL,
    libelle       text NOT NULL DEFAULT '',
    nature        text NOT NULL DEFAULT 'principale'
                  CHECK (nature IN ('principale', 'auxiliaire', 'structure')),
    imputable     boolean NOT NULL DEFAULT true,
    unite_oeuvre  text NOT NULL DEFAULT '',
    source_metier text,
    source_id     uuid,
    actif         boolean NOT NULL DEFAULT true,
    datemodif     timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS compta_analyt_sections_code ON compta_analyt_sections (axe_id, upper(code));
CREATE INDEX IF NOT EXISTS compta_analyt_sections_parent ON compta_analyt_sections (parent_id);
CREATE UNIQUE INDEX IF NOT EXISTS compta_analyt_sections_source
    ON compta_analyt_sections (axe_id, source_metier, source_id) WHERE source_id IS NOT NULL;

-- An allocation key of an axis; its lines give each destination section its percentage, the
-- lines of a key totalling 100.
CREATE TABLE IF NOT EXISTS compta_analyt_cles (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    axe_id    uuid NOT NULL,
    code      text NOT NULL,
    libelle   text NOT NULL DEFAULT '',
    mode      text NOT NULL DEFAULT 'pourcentage' CHECK (mode IN ('pourcentage')),
    actif     boolean NOT NULL DEFAULT true,
    datemodif timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS compta_analyt_cles_code ON compta_analyt_cles (axe_id, upper(code));

CREATE TABLE IF NOT EXISTS compta_analyt_cle_lignes (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    cle_id      uuid NOT NULL,
    ordre       integer NOT NULL DEFAULT 0,
    section_id  uuid NOT NULL,
    pourcentage numeric(7, 4) NOT NULL CHECK (pourcentage > 0 AND pourcentage <= 100),
    UNIQUE (cle_id, section_id)
);

-- The cascade of an exercise: each rule spreads what its source section (auxiliary or
-- structure) holds by a key, the rules running in their order; one rule per source section.
-- base_calcul solde_debit: the source's debit balance.
CREATE TABLE IF NOT EXISTS compta_analyt_repartitions (
    id                uuid PRIMARY KEY DEFAULT uuidv7(),
    periode_id        uuid NOT NULL,
    axe_id            uuid NOT NULL,
    section_source_id uuid NOT NULL,
    cle_id            uuid NOT NULL,
    ordre             integer NOT NULL DEFAULT 10,
    base_calcul       text NOT NULL DEFAULT 'solde_debit' CHECK (base_calcul IN ('solde_debit')),
    actif             boolean NOT NULL DEFAULT true,
    datemodif         timestamptz,
    UNIQUE (periode_id, axe_id, section_source_id)
);

-- The share of an entry line allocated to a section of an axis; origine says who made it
-- (saisie by hand, modele by a posting model).
CREATE TABLE IF NOT EXISTS compta_analyt_ventilations (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    ecriture_id uuid NOT NULL,
    axe_id      uuid NOT NULL,
    section_id  uuid NOT NULL,
    debit       numeric(18, 2) NOT NULL DEFAULT 0 CHECK (debit >= 0),
    credit      numeric(18, 2) NOT NULL DEFAULT 0 CHECK (credit >= 0),
    origine     text NOT NULL DEFAULT 'saisie',
    motif       text,
    datecreation timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS compta_analyt_ventilations_ecriture ON compta_analyt_ventilations (ecriture_id);
CREATE INDEX IF NOT EXISTS compta_analyt_ventilations_section ON compta_analyt_ventilations (section_id);

-- The sections an account's entries are allocated to by default on an axis (the set-up wizards
-- propose them: maintenance for 615, energy for 607, administration for 622 and 626).
CREATE TABLE IF NOT EXISTS compta_analyt_defauts_comptes (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    axe_id       uuid NOT NULL,
    cpnumero     text NOT NULL,
    section_id   uuid NOT NULL,
    datecreation timestamptz NOT NULL DEFAULT now(),
    UNIQUE (axe_id, cpnumero, section_id)
);

-- The plan's rows go with their axis, a key's lines with their key, the allocations with their
-- entry line; a section that keys, rules or allocations name stays.
SELECT velmor_runtime.cle_etrangere('compta_analyt_sections', 'compta_analyt_sections_axe_id_fkey',
    'FOREIGN KEY (axe_id) REFERENCES compta_analyt_axes (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_sections', 'compta_analyt_sections_parent_id_fkey',
    'FOREIGN KEY (parent_id) REFERENCES compta_analyt_sections (id)');
SELECT velmor_runtime.cle_etrangere('compta_analyt_cles', 'compta_analyt_cles_axe_id_fkey',
    'FOREIGN KEY (axe_id) REFERENCES compta_analyt_axes (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_cle_lignes', 'compta_analyt_cle_lignes_cle_id_fkey',
    'FOREIGN KEY (cle_id) REFERENCES compta_analyt_cles (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_cle_lignes', 'compta_analyt_cle_lignes_section_id_fkey',
    'FOREIGN KEY (section_id) REFERENCES compta_analyt_sections (id)');
SELECT velmor_runtime.cle_etrangere('compta_analyt_repartitions', 'compta_analyt_repartitions_axe_id_fkey',
    'FOREIGN KEY (axe_id) REFERENCES compta_analyt_axes (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_repartitions',
    'compta_analyt_repartitions_periode_id_fkey',
    'FOREIGN KEY (periode_id) REFERENCES periodeclotures (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_repartitions',
    'compta_analyt_repartitions_section_source_id_fkey',
    'FOREIGN KEY (section_source_id) REFERENCES compta_analyt_sections (id)');
SELECT velmor_runtime.cle_etrangere('compta_analyt_repartitions', 'compta_analyt_repartitions_cle_id_fkey',
    'FOREIGN KEY (cle_id) REFERENCES compta_analyt_cles (id)');
SELECT velmor_runtime.cle_etrangere('compta_analyt_ventilations',
    'compta_analyt_ventilations_ecriture_id_fkey',
    'FOREIGN KEY (ecriture_id) REFERENCES comptaecritures (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_ventilations', 'compta_analyt_ventilations_axe_id_fkey',
    'FOREIGN KEY (axe_id) REFERENCES compta_analyt_axes (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_ventilations',
    'compta_analyt_ventilations_section_id_fkey',
    'FOREIGN KEY (section_id) REFERENCES compta_analyt_sections (id)');
SELECT velmor_runtime.cle_etrangere('compta_analyt_defauts_comptes', 'compta_analyt_defauts_comptes_axe_id_fkey',
    'FOREIGN KEY (axe_id) REFERENCES compta_analyt_axes (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_analyt_defauts_comptes',
    'compta_analyt_defauts_comptes_section_id_fkey',
    'FOREIGN KEY (section_id) REFERENCES compta_analyt_sections (id) ON DELETE CASCADE');
