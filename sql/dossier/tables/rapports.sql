-- Reports: stored report models and the rights of the user groups on them.

-- Report models: each belongs to a class (the fixed classes of the program's menus among them)
-- and may be derived from another model (codemodel_id); contenu is the model itself.
CREATE TABLE IF NOT EXISTS rapport (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    codeclass_id uuid,
    codemodel_id uuid,
    titre        text NOT NULL DEFAULT '',
    contenu      text
);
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
