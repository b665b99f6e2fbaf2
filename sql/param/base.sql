-- Parameter database: uuidv7() for the keys; the tables are the program's own parameter schema
-- script (dossiers.sql).
\ir ../common/000_uuidv7.sql
