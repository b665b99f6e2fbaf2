-- Print models of documents, rental leases and production sheets. The document models belong to
-- one document category each (codemodel_id); the salesmen's group does not see the invoice with
-- the stamp.
INSERT INTO rapport (id, codeclass_id, codemodel_id, titre) VALUES
    ('0190a1b2-0120-7000-8001-000000000001', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',
     '0190a1b2-0070-7000-8001-000000000001', 'Facture'),
    ('0190a1b2-0120-7000-8001-000000000002', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',
     '0190a1b2-0070-7000-8001-000000000001', 'Facture avec cachet'),
    ('0190a1b2-0120-7000-8001-000000000003', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',
     '0190a1b2-0070-7000-8001-000000000002', 'Bon de livraison'),
    ('0190a1b2-0120-7000-8001-000000000004', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',
     '0190a1b2-0070-7000-8001-000000000004', 'Devis'),
    ('0190a1b2-0120-7000-8001-000000000005', '01a052fd-9b9d-7fdb-a471-2ab2947bebee',
     '0190a1b2-0070-7000-8001-000000000011', 'Facture d''achat'),
    ('0190a1b2-0120-7000-8001-000000000011', '01a052fd-9b9e-7015-a94a-325f295440c5', NULL, 'Contrat de location'),
    ('0190a1b2-0120-7000-8001-000000000021', '01a052fd-9b9e-705c-b058-ae3e4cedc2a4', NULL, 'Fiche de production')
ON CONFLICT (id) DO NOTHING;

INSERT INTO dra_rapport (id, usergroup_id, codecat_id, attrib)
VALUES ('0190a1b2-0120-7000-8002-000000000001', '0190a1b2-0070-7000-8010-000000000001',
        '0190a1b2-0120-7000-8001-000000000002', 0)
ON CONFLICT DO NOTHING;
