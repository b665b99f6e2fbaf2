-- Demo third parties: code formats and stores of the categories, two accounts of third parties
-- with the document categories of their opening balances, two commercials (employees marked as
-- such, one following a client), a carrier, and photos of two third parties.

UPDATE catclient SET fmtcode = 'CLP#####', mag_id = '0190a1b2-0070-7000-8006-000000000001'
WHERE id = '0190a1b2-0070-7000-8005-000000000001';
UPDATE catclient SET fmtcode = 'CLE-@yy-####' WHERE id = '0190a1b2-0070-7000-8005-000000000002';
UPDATE catclient SET fmtcode = 'FR####', cpnumero = '401000' WHERE id = '0190a1b2-0070-7000-8005-000000000003';
UPDATE catclient SET fmtcode = 'TR###' WHERE id = '0190a1b2-0070-7000-8005-000000000006';

INSERT INTO catclient (id, categorie, typex, fmtcode, cpnumero) VALUES
    ('0190a1b2-0130-7000-8001-000000000001', 'Commerciaux', 7, 'COM###', '425000'),
    ('0190a1b2-0130-7000-8001-000000000002', 'Dépôts', 4, NULL, '')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES
    ('0190a1b2-0130-7000-8002-000000000001', 'Solde initial clients', 12, 'SIC-#####'),
    ('0190a1b2-0130-7000-8002-000000000002', 'Solde initial cautions', 12, 'SIV-#####')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catcomptecli (id, categorie, catfactinit_id) VALUES
    ('0190a1b2-0130-7000-8003-000000000001', 'Compte principal', '0190a1b2-0130-7000-8002-000000000001'),
    ('0190a1b2-0130-7000-8003-000000000002', 'Cautions et consignations', '0190a1b2-0130-7000-8002-000000000002')
ON CONFLICT (id) DO NOTHING;

INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, adresse, ville, tel, iscommercial,
                    observation)
VALUES
    ('0190a1b2-0130-7000-8004-000000000001', 'COM001', 'KARIM BENALI', 7, '0190a1b2-0130-7000-8001-000000000001',
     'Cité des Oliviers', 'BLIDA', '0550 12 34 56', true, 'Secteur Mitidja ouest'),
    ('0190a1b2-0130-7000-8004-000000000002', 'COM002', 'SAMIA HADDAD', 7, '0190a1b2-0130-7000-8001-000000000001',
     '', 'BOUFARIK', '0661 98 76 54', true, 'Grands comptes'),
    ('0190a1b2-0130-7000-8004-000000000003', 'TR001', 'TRANSPORTS SAHEL', 10, '0190a1b2-0070-7000-8005-000000000006',
     'Zone industrielle', 'BLIDA', '025 41 22 10', false, 'Camion plateau 20 t')
ON CONFLICT (id) DO NOTHING;

UPDATE client SET identite = 'Permis 16/2019/004512', vehicule = 'Renault Kerax', ptac = 26000, tare = 9800,
                  matricule_tracteur = '01234-119-09', matricule_remorque = '04567-118-09'
WHERE id = '0190a1b2-0130-7000-8004-000000000003';

-- The demo's earlier "representative" row follows the commercial table from now on.
INSERT INTO lienclicom (id, codecli_id, commercial_id) VALUES
    ('0190a1b2-0130-7000-8005-000000000001', '0190a1b2-0095-7000-8003-000000000002',
     '0190a1b2-0130-7000-8004-000000000001')
ON CONFLICT (id) DO NOTHING;

-- Small PNG pictures (a 48 × 48 square of one colour each).
INSERT INTO media_client (id, client_id, image) VALUES
    ('0190a1b2-0130-7000-8006-000000000001', '0190a1b2-0095-7000-8003-000000000001',
     decode('iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAIAAADYYG7QAAAAQklEQVR4nO3OQQ0AIAwAsclBHeoQiAuOR5MK6Kx9vjL5QEhISKgeCAkJCdUDISEhoXogJCQkVA+EhISE6oGQkNBjF90Hmqbh1s0cAAAAAElFTkSuQmCC', 'base64')),
    ('0190a1b2-0130-7000-8006-000000000002', '0190a1b2-0130-7000-8004-000000000001',
     decode('iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAIAAADYYG7QAAAAQklEQVR4nO3OQQ0AIAwAsclBIhKRhQuOR5MK6Jy9vjL5QEhISKgeCAkJCdUDISEhoXogJCQkVA+EhISE6oGQkNBjF5DFqLX6kJ6EAAAAAElFTkSuQmCC', 'base64'))
ON CONFLICT (id) DO NOTHING;
