-- Parameter database: the list of dossiers and the login accounts. Later scripts add them.
\ir ../common/000_uuidv7.sql

CREATE TABLE IF NOT EXISTS velmor_schema (
    composant text PRIMARY KEY,
    version   integer NOT NULL,
    datemodif timestamptz NOT NULL DEFAULT now()
);
INSERT INTO velmor_schema (composant, version) VALUES ('param', 1)
ON CONFLICT (composant) DO UPDATE SET version = EXCLUDED.version, datemodif = now();
