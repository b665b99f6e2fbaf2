-- The demo dossier: the database velmor_demo on this same cluster, whose port changes from one
-- start to the next. Its login account ADMIN has no password here: scripts/run gives it one (and
-- the same to its PostgreSQL role), so no password is ever kept in these files.
INSERT INTO dossiers (dossier, dbname, dbhost, dbport, observation, localite)
SELECT 'Démonstration', 'velmor_demo', '127.0.0.1', current_setting('port')::integer,
       'Dossier de démonstration', 'Alger'
WHERE NOT EXISTS (SELECT 1 FROM dossiers WHERE dbname = 'velmor_demo');

UPDATE dossiers SET dbport = current_setting('port')::integer
WHERE dbname = 'velmor_demo' AND dbhost = '127.0.0.1';

INSERT INTO users (catdossier, username, motdepasse)
SELECT d.id, 'ADMIN', NULL FROM dossiers d WHERE d.dbname = 'velmor_demo'
ON CONFLICT DO NOTHING;
