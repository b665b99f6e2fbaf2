-- Demo dossier: one group and its administrator, the login account ADMIN. The account's
-- PostgreSQL role and password are made by scripts/run, which shows the password; no password
-- is kept here.
INSERT INTO usergroups (id, nom)
VALUES ('018f0000-0000-7000-8000-000000000001', 'Administration')
ON CONFLICT (id) DO NOTHING;

INSERT INTO utilisateurs (id, username, nom, usergroup_id, administrateur)
VALUES ('018f0000-0000-7000-8000-000000000021', 'ADMIN', 'Administrateur',
        '018f0000-0000-7000-8000-000000000001', true)
ON CONFLICT DO NOTHING;
