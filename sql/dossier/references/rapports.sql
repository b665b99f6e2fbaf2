-- The fixed classes of stored models that the program names by id (the ribbon's report menus
-- and the print models of documents, rental leases and production sheets), each under an
-- application of its own menu. Users may rename them and add others; the ids stay.
INSERT INTO catapplication (id, categorie) VALUES
    ('01a052fd-9b9d-7000-8000-000000000001', 'Ventes'),
    ('01a052fd-9b9d-7000-8000-000000000002', 'Achats'),
    ('01a052fd-9b9d-7000-8000-000000000003', 'Production'),
    ('01a052fd-9b9d-7000-8000-000000000004', 'Trésorerie'),
    ('01a052fd-9b9d-7000-8000-000000000005', 'Stocks'),
    ('01a052fd-9b9d-7000-8000-000000000006', 'Clients et fournisseurs'),
    ('01a052fd-9b9d-7000-8000-000000000007', 'Cessions'),
    ('01a052fd-9b9d-7000-8000-000000000008', 'Articles'),
    ('01a052fd-9b9d-7000-8000-000000000009', 'Modèles d''impression')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES
    ('01a052fd-9b9d-7c43-879f-63380a2623c1', '01a052fd-9b9d-7000-8000-000000000001', 'Rapports des ventes', ''),
    ('01a052fd-9b9d-7d69-bf6f-0752cb84a057', '01a052fd-9b9d-7000-8000-000000000002', 'Rapports des achats', ''),
    ('01a052fd-9b9d-7db9-882e-be9a2272b8a6', '01a052fd-9b9d-7000-8000-000000000003', 'Rapports de production', ''),
    ('01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65', '01a052fd-9b9d-7000-8000-000000000004', 'Rapports de trésorerie', ''),
    ('01a052fd-9b9d-7e43-af2f-532008484fb0', '01a052fd-9b9d-7000-8000-000000000005', 'Rapports des stocks', ''),
    ('01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77', '01a052fd-9b9d-7000-8000-000000000006', 'Comptes clients et fournisseurs', ''),
    ('01a052fd-9b9d-7f29-9765-6824de048872', '01a052fd-9b9d-7000-8000-000000000007', 'Rapports des cessions', ''),
    ('01a052fd-9b9d-7f65-8059-43b66d65e54f', '01a052fd-9b9d-7000-8000-000000000008', 'Rapports articles', ''),
    ('01a052fd-9b9d-7fdb-a471-2ab2947bebee', '01a052fd-9b9d-7000-8000-000000000009', 'Impression des documents', 'IMP####'),
    ('01a052fd-9b9e-7015-a94a-325f295440c5', '01a052fd-9b9d-7000-8000-000000000009', 'Impression des contrats de location', 'BAIL####'),
    ('01a052fd-9b9e-705c-b058-ae3e4cedc2a4', '01a052fd-9b9d-7000-8000-000000000009', 'Impression des fiches de production', 'PROD####')
ON CONFLICT (id) DO NOTHING;
