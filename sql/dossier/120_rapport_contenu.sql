-- The content of a stored report model: a report of the program's own XML format. A model
-- without content is printed by the program's built-in document layout (title, dossier, user,
-- parameters and, for a document, its header, totals and amount in words).
CREATE TABLE IF NOT EXISTS rapport (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS titre text NOT NULL DEFAULT '';
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS codeclass_id uuid;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS codemodel_id uuid;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS contenu text;
