-- Dossier database: one company's business data. Later scripts add tables, views and the
-- functions the program calls.
\ir ../common/000_uuidv7.sql

CREATE TABLE IF NOT EXISTS velmor_schema (
    composant text PRIMARY KEY,
    version   integer NOT NULL,
    datemodif timestamptz NOT NULL DEFAULT now()
);
INSERT INTO velmor_schema (composant, version) VALUES ('dossier', 1)
ON CONFLICT (composant) DO UPDATE SET version = EXCLUDED.version, datemodif = now();
