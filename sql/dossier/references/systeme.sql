INSERT INTO velmor_schema (composant, version) VALUES ('dossier', 1)
ON CONFLICT (composant) DO UPDATE SET version = EXCLUDED.version, datemodif = now();

INSERT INTO entreprise (nom) SELECT '' WHERE NOT EXISTS (SELECT 1 FROM entreprise);
