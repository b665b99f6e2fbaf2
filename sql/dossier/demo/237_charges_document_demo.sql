-- Purchase invoices carry their other charges (transport and transit documents), and one
-- supplier of charges stands in the fixed category of the suppliers of other charges.
INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES
    ('0190a1b2-0237-7000-8002-000000000001', 12, 'Autres charges achats', '0190a1b2-0070-7000-8001-000000000011')
ON CONFLICT (id) DO NOTHING;
INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id) VALUES
    ('0190a1b2-0237-7000-8003-000000000001', 12, '0190a1b2-0237-7000-8002-000000000001',
     '0190a1b2-0070-7000-8001-000000000043')
ON CONFLICT (id) DO NOTHING;
INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, adresse)
VALUES ('0190a1b2-0237-7000-8004-000000000001', 'CHG001', 'TRANSIT EL BAHIA', 6,
        '01a052fd-9ba8-7c8e-8ff9-63ad75a5cded', 'Port d''Oran')
ON CONFLICT (id) DO NOTHING;
