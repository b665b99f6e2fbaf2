-- What the document frame reads beyond the header module: the remark shown beside each sales
-- representative in the header's picker.
CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS observation text NOT NULL DEFAULT '';
