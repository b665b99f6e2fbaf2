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

-- The purchase invoice FA26/00012 carries one charge: the transport of its cartons, invoiced by
-- the supplier of charges above, linked to it as the editor's save links a charge.
INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, mag_id, codereglement_id,
                     modereglement, montantht, tva, ttc, montantpaye, designation, ref1, verrou,
                     codeperiode_id)
VALUES ('0190a1b2-0237-7000-8005-000000000001', 15, '0190a1b2-0070-7000-8001-000000000043', 'TT26/00004',
        '2026-12-11 16:00', '0190a1b2-0237-7000-8004-000000000001', '0190a1b2-0070-7000-8006-000000000001',
        '0190a1b2-0095-7000-8002-000000000001', 'Espèces', 18000, 3420, 21420, 21420,
        'Transport Oran - Blida des emballages', 'BL transport 7781', true,
        '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;
INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id) VALUES
    ('0190a1b2-0237-7000-8006-000000000001', '0190a1b2-0237-7000-8005-000000000001',
     '0190a1b2-0175-7000-8003-000000000006', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;
