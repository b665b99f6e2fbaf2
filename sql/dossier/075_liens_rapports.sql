-- Document link categories and stored report models, as far as the menus of new charge payments
-- and of reports read them.
--
-- A link category (catlienfacture) names a main document category (catfact_id) and its kind
-- (typex: 10 transit charges, 11 customs D3/D10, 12 purchase or other charges, 13 production
-- charges...); its doclienfacture rows name the document categories whose documents may be
-- linked to it (catfact_id). A charge category that no doclienfacture row names is an indirect
-- charge.

CREATE TABLE IF NOT EXISTS catlienfacture (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    typex      smallint NOT NULL,
    categorie  text NOT NULL DEFAULT '',
    catfact_id uuid REFERENCES catfacture (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS doclienfacture (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    typex      smallint NOT NULL,
    codecat_id uuid NOT NULL REFERENCES catlienfacture (id) ON DELETE CASCADE,
    catfact_id uuid NOT NULL REFERENCES catfacture (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS doclienfacture_catfact ON doclienfacture (catfact_id);

-- Report models: each belongs to a class (the fixed classes of the program's menus among them)
-- and may be derived from another model (codemodel_id).
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS codeclass_id uuid;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS codemodel_id uuid;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS titre text NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS rapport_codeclass ON rapport (codeclass_id, titre);

-- Rights of the user groups on report models: a row with attrib 0 hides the model from the
-- group's users; a model without a row for the group is allowed.
CREATE TABLE IF NOT EXISTS dra_rapport (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    usergroup_id uuid NOT NULL REFERENCES usergroups (id) ON DELETE CASCADE,
    codecat_id   uuid NOT NULL REFERENCES rapport (id) ON DELETE CASCADE,
    attrib       integer NOT NULL DEFAULT 0,
    UNIQUE (usergroup_id, codecat_id)
);
