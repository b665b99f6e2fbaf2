-- Demo header data: price lists, payment modes (cash into the central store's cash desk, cheques
-- into the account of cheques waiting for remittance, and on credit), clients with their tariff
-- and payment mode, a sales representative who follows one of them, two delivery notes ready to
-- be invoiced and an invoice, half paid, ready to be settled.

INSERT INTO catprix (id, categorie) VALUES
    ('0190a1b2-0095-7000-8001-000000000001', 'Tarif détail'),
    ('0190a1b2-0095-7000-8001-000000000002', 'Tarif revendeurs')
ON CONFLICT (id) DO NOTHING;

INSERT INTO reglement (id, modereglement, libelle, especes, codecompte_id, encaisse) VALUES
    ('0190a1b2-0095-7000-8002-000000000001', 'Espèces', 'Paiement en espèces', true,
     '0190a1b2-0070-7000-800a-000000000001', true),
    ('0190a1b2-0095-7000-8002-000000000002', 'Chèque', 'Paiement par chèque', false,
     '0190a1b2-0070-7000-800a-000000000002', false),
    ('0190a1b2-0095-7000-8002-000000000003', 'Crédit 30 jours', 'Paiement à 30 jours', false, NULL, false)
ON CONFLICT (id) DO NOTHING;

UPDATE catclient SET cpnumero = '411000' WHERE id IN ('0190a1b2-0070-7000-8005-000000000001',
                                                      '0190a1b2-0070-7000-8005-000000000002');

INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, mag_id, codecatprix_id, codereglement_id,
                    adresse, ville, commune, pays, monnaie, cpnumero, iscommercial)
VALUES
    ('0190a1b2-0095-7000-8003-000000000001', 'C00001', 'SARL Bâtir Mitidja', 1,
     '0190a1b2-0070-7000-8005-000000000002', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8001-000000000002', '0190a1b2-0095-7000-8002-000000000003',
     '12 rue des Frères Bouadou', 'Blida', 'Ouled Yaïch', 'Algérie', 'DA', '411001', false),
    ('0190a1b2-0095-7000-8003-000000000002', 'C00002', 'Amine Cherif', 1,
     '0190a1b2-0070-7000-8005-000000000001', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8001-000000000001', '0190a1b2-0095-7000-8002-000000000001',
     'Cité 500 logements', 'Blida', 'Blida', 'Algérie', 'DA', '411002', false),
    ('0190a1b2-0095-7000-8003-000000000003', 'R00001', 'Yacine Hamdi', 1,
     '0190a1b2-0070-7000-8005-000000000001', NULL, NULL, NULL,
     '', 'Boufarik', 'Boufarik', 'Algérie', 'DA', '', true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO lienclicom (id, codecli_id, commercial_id) VALUES
    ('0190a1b2-0095-7000-8004-000000000001', '0190a1b2-0095-7000-8003-000000000001',
     '0190a1b2-0095-7000-8003-000000000003')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, coderep_id, commercial_id,
                     mag_id, codecatprix_id, codereglement_id, modereglement, designation, montantht, tva, ttc,
                     montantpaye, iduser_id)
VALUES
    ('0190a1b2-0095-7000-8005-000000000001', 1, '0190a1b2-0070-7000-8001-000000000002',
     '0190a1b2-0060-7000-8000-000000000001', 'BL-BLI-00015', current_date - 9,
     '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0095-7000-8003-000000000001',
     '0190a1b2-0095-7000-8003-000000000003', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8001-000000000002', '0190a1b2-0095-7000-8002-000000000003', 'Paiement à 30 jours',
     'Parpaings de 15 pour le chantier de Ouled Yaïch', 84000, 15960, 99960, 0,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0095-7000-8005-000000000002', 1, '0190a1b2-0070-7000-8001-000000000002',
     '0190a1b2-0060-7000-8000-000000000001', 'BL-BLI-00016', current_date - 4,
     '0190a1b2-0095-7000-8003-000000000001', '0190a1b2-0095-7000-8003-000000000001',
     '0190a1b2-0095-7000-8003-000000000003', '0190a1b2-0070-7000-8006-000000000001',
     '0190a1b2-0095-7000-8001-000000000002', '0190a1b2-0095-7000-8002-000000000003', 'Paiement à 30 jours',
     'Hourdis et ciment', 52500, 9975, 62475, 0,
     '018f0000-0000-7000-8000-000000000021'),
    ('0190a1b2-0095-7000-8005-000000000003', 1, '0190a1b2-0070-7000-8001-000000000001',
     '0190a1b2-0060-7000-8000-000000000001', 'FV' || to_char(current_date, 'YY') || '/00040', current_date - 2,
     '0190a1b2-0095-7000-8003-000000000002', '0190a1b2-0095-7000-8003-000000000002', NULL,
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0095-7000-8001-000000000001',
     '0190a1b2-0095-7000-8002-000000000002', 'Paiement par chèque', 'Sable et gravier', 30000, 5700, 35700, 15000,
     '018f0000-0000-7000-8000-000000000021')
ON CONFLICT (id) DO NOTHING;
