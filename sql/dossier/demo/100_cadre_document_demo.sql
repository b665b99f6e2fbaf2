-- Two sales representatives (kind 7) offered by the documents' header picker.
INSERT INTO client (id, codeclient, raisonsociale, typex, iscommercial, observation) VALUES
    ('0190a1b2-0100-7000-8001-000000000001', 'E00001', 'Karim Benali', 7, true, 'Secteur Blida'),
    ('0190a1b2-0100-7000-8001-000000000002', 'E00002', 'Nadia Saadi', 7, true, 'Secteur Alger')
ON CONFLICT (id) DO NOTHING;
