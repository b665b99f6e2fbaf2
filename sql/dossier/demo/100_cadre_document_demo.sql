-- Two sales representatives (kind 7) offered by the documents' header picker.
INSERT INTO client (id, codeclient, raisonsociale, typex, iscommercial, observation) VALUES
    ('0190a1b2-0101-7000-8001-000000000001', 'E00001', 'Karim Benali', 7, true, 'Secteur Blida'),
    ('0190a1b2-0101-7000-8001-000000000002', 'E00002', 'Nadia Saadi', 7, true, 'Secteur Alger')
ON CONFLICT (id) DO NOTHING;

-- What the header lists of a document offer beyond the stores, price lists, payment modes and
-- discount categories of the other demo scripts: a depot, stock categories and account
-- categories of third parties.
INSERT INTO artdepot (id, nom) VALUES
    ('0190a1b2-0101-7000-8002-000000000001', 'Dépôt Ouled Yaïch')
ON CONFLICT (id) DO NOTHING;
INSERT INTO catstock (id, categorie, flgmarque) VALUES
    ('0190a1b2-0101-7000-8003-000000000001', 'Stock marchandises', false),
    ('0190a1b2-0101-7000-8003-000000000002', 'Stock matériaux de construction', true)
ON CONFLICT (id) DO NOTHING;
INSERT INTO catcomptecli (id, categorie) VALUES
    ('0190a1b2-0101-7000-8004-000000000001', 'Compte général'),
    ('0190a1b2-0101-7000-8004-000000000002', 'Compte chantiers')
ON CONFLICT (id) DO NOTHING;
