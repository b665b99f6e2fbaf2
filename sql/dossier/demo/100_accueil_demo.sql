-- Demo home page: the demo group keeps no model of its own (usergroups.accueil stays NULL), so
-- it follows the default home. A few client and supplier invoices with due dates around today
-- give the lists of due dates something to show.

INSERT INTO client (id, raisonsociale, codeclient, typex) VALUES
    ('0190a1b2-0100-7000-8001-000000000001', 'SARL El Djazair Distribution', 'C0001', 1),
    ('0190a1b2-0100-7000-8001-000000000002', 'EURL Tassili Matériaux', 'C0002', 1),
    ('0190a1b2-0100-7000-8001-000000000003', 'SPA Hoggar Emballages', 'F0001', 2)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, ttc) VALUES
    ('0190a1b2-0100-7000-8002-000000000001', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV25/00038',
     current_date - 40, '0190a1b2-0100-7000-8001-000000000001', 285600),
    ('0190a1b2-0100-7000-8002-000000000002', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV25/00040',
     current_date - 20, '0190a1b2-0100-7000-8001-000000000002', 119000),
    ('0190a1b2-0100-7000-8002-000000000003', 3, '0190a1b2-0070-7000-8001-000000000011', 'FA25/00011',
     current_date - 25, '0190a1b2-0100-7000-8001-000000000003', 452200)
ON CONFLICT (id) DO NOTHING;

-- Their payment schedules: a schedule document of each invoice, tied to it, with its instalments.
INSERT INTO catfacture (id, categorie, typex) VALUES
    ('0190a1b2-0100-7000-8005-000000000001', 'Échéancier', 19)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, ttc, nbecheances, nbjoursech) VALUES
    ('0190a1b2-0100-7000-8004-000000000001', 19, '0190a1b2-0100-7000-8005-000000000001', 'ECH25/00001',
     current_date - 40, '0190a1b2-0100-7000-8001-000000000001', 285600, 2, 30),
    ('0190a1b2-0100-7000-8004-000000000002', 19, '0190a1b2-0100-7000-8005-000000000001', 'ECH25/00002',
     current_date - 20, '0190a1b2-0100-7000-8001-000000000002', 119000, 1, 30),
    ('0190a1b2-0100-7000-8004-000000000003', 19, '0190a1b2-0100-7000-8005-000000000001', 'ECH25/00003',
     current_date - 25, '0190a1b2-0100-7000-8001-000000000003', 452200, 1, 30)
ON CONFLICT (id) DO NOTHING;

INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id) VALUES
    ('0190a1b2-0100-7000-8006-000000000001', '0190a1b2-0100-7000-8002-000000000001', '0190a1b2-0100-7000-8004-000000000001'),
    ('0190a1b2-0100-7000-8006-000000000002', '0190a1b2-0100-7000-8002-000000000002', '0190a1b2-0100-7000-8004-000000000002'),
    ('0190a1b2-0100-7000-8006-000000000003', '0190a1b2-0100-7000-8002-000000000003', '0190a1b2-0100-7000-8004-000000000003')
ON CONFLICT (id) DO NOTHING;

INSERT INTO echeances (id, codefact_id, nordre, dateecheance, montantdu, montantpaye) VALUES
    ('0190a1b2-0100-7000-8003-000000000001', '0190a1b2-0100-7000-8004-000000000001', 1, current_date - 10, 142800, 0),
    ('0190a1b2-0100-7000-8003-000000000002', '0190a1b2-0100-7000-8004-000000000001', 2, current_date + 20, 142800, 0),
    ('0190a1b2-0100-7000-8003-000000000003', '0190a1b2-0100-7000-8004-000000000002', 1, current_date + 3, 119000, 50000),
    ('0190a1b2-0100-7000-8003-000000000004', '0190a1b2-0100-7000-8004-000000000003', 1, current_date + 5, 452200, 0)
ON CONFLICT (id) DO NOTHING;
