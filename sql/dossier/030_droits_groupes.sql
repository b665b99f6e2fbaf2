-- User groups with their rights document, and the tables of the categories that rights entries
-- name. Reading a group's rights keeps an entry only while its category still exists
-- ("select id from <table> where id = :id"), and the periods' rights list every row of
-- PERIODECLOTURES. The category tables are created here with their key only; the scripts of the
-- screens that edit them add their other columns with ALTER TABLE ... ADD COLUMN IF NOT EXISTS.

CREATE TABLE IF NOT EXISTS usergroups (
    id     uuid PRIMARY KEY DEFAULT uuidv7(),
    nom    text NOT NULL DEFAULT '',
    access jsonb
);
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS access jsonb;

CREATE TABLE IF NOT EXISTS catarticle      (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS catclient       (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS catfacture      (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS tresorerie      (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS rapport         (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS userliste       (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS exportdata      (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS reglement       (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS catpayrem       (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS artdepot        (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS magazin         (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS catstock        (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS catcomptecli    (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS catprix         (id uuid PRIMARY KEY DEFAULT uuidv7());
CREATE TABLE IF NOT EXISTS periodeclotures (id uuid PRIMARY KEY DEFAULT uuidv7());
