-- Treasury accounts as the treasury commands read them: the kind (1 cash desk, 2 cheques waiting
-- for remittance, 3 bank account), the account number by which the user picks an account, and
-- the document category in which the operations of the account are entered.
CREATE TABLE IF NOT EXISTS tresorerie (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS typex smallint NOT NULL DEFAULT 1;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS nocompte text NOT NULL DEFAULT '';
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS catfact_id uuid;
