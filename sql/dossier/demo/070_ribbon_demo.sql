-- Demo dossier: a building-materials business of Blida that makes concrete blocks, sells
-- materials, rents out site equipment and runs two stores. The categories below fill the
-- ribbon's menus of new documents, articles, third parties, charges and reports.

-- Document categories.
INSERT INTO catfacture (id, categorie, typex) VALUES
    -- sales
    ('0190a1b2-0070-7000-8001-000000000001', 'Facture de vente', 1),
    ('0190a1b2-0070-7000-8001-000000000002', 'Bon de livraison', 1),
    ('0190a1b2-0070-7000-8001-000000000003', 'Avoir client', 2),
    ('0190a1b2-0070-7000-8001-000000000004', 'Devis', 26),
    ('0190a1b2-0070-7000-8001-000000000005', 'Bon de réservation', 26),
    ('0190a1b2-0070-7000-8001-000000000006', 'Commande client', 29),
    -- purchases
    ('0190a1b2-0070-7000-8001-000000000011', 'Facture d''achat', 3),
    ('0190a1b2-0070-7000-8001-000000000012', 'Bon de réception', 3),
    ('0190a1b2-0070-7000-8001-000000000013', 'Avoir fournisseur', 4),
    ('0190a1b2-0070-7000-8001-000000000014', 'Importation', 5),
    ('0190a1b2-0070-7000-8001-000000000015', 'Commande fournisseur', 30),
    -- transfers between stores, stock adjustments
    ('0190a1b2-0070-7000-8001-000000000021', 'Transfert entre magasins', 6),
    ('0190a1b2-0070-7000-8001-000000000022', 'Régularisation de stock', 10),
    ('0190a1b2-0070-7000-8001-000000000023', 'Bon d''avarie', 31),
    -- payments
    ('0190a1b2-0070-7000-8001-000000000031', 'Règlement client', 13),
    ('0190a1b2-0070-7000-8001-000000000032', 'Versement client par chèque', 13),
    ('0190a1b2-0070-7000-8001-000000000033', 'Règlement fournisseur', 14),
    ('0190a1b2-0070-7000-8001-000000000034', 'Paiement des salaires', 16),
    ('0190a1b2-0070-7000-8001-000000000035', 'Avance sur salaire', 16),
    -- charges
    ('0190a1b2-0070-7000-8001-000000000041', 'Loyer et électricité', 15),
    ('0190a1b2-0070-7000-8001-000000000042', 'Fournitures de bureau', 15),
    ('0190a1b2-0070-7000-8001-000000000043', 'Transport et transit', 15),
    ('0190a1b2-0070-7000-8001-000000000044', 'Droits de douane D3', 15),
    ('0190a1b2-0070-7000-8001-000000000045', 'Main-d''œuvre atelier', 15),
    ('0190a1b2-0070-7000-8001-000000000046', 'Énergie atelier', 15),
    -- production
    ('0190a1b2-0070-7000-8001-000000000051', 'Bon de production', 9),
    ('0190a1b2-0070-7000-8001-000000000052', 'Fiche de composition', 11),
    ('0190a1b2-0070-7000-8001-000000000053', 'Ordre de fabrication', 33)
ON CONFLICT (id) DO NOTHING;

-- Link categories: the charges attached to imports and to production.
INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES
    ('0190a1b2-0070-7000-8002-000000000001', 10, 'Frais d''approche', '0190a1b2-0070-7000-8001-000000000014'),
    ('0190a1b2-0070-7000-8002-000000000002', 11, 'Dédouanement', '0190a1b2-0070-7000-8001-000000000014'),
    ('0190a1b2-0070-7000-8002-000000000003', 13, 'Charges de production', '0190a1b2-0070-7000-8001-000000000051')
ON CONFLICT (id) DO NOTHING;

INSERT INTO doclienfacture (id, typex, codecat_id, catfact_id) VALUES
    ('0190a1b2-0070-7000-8003-000000000001', 10, '0190a1b2-0070-7000-8002-000000000001',
     '0190a1b2-0070-7000-8001-000000000043'),
    ('0190a1b2-0070-7000-8003-000000000002', 11, '0190a1b2-0070-7000-8002-000000000002',
     '0190a1b2-0070-7000-8001-000000000044'),
    ('0190a1b2-0070-7000-8003-000000000003', 13, '0190a1b2-0070-7000-8002-000000000003',
     '0190a1b2-0070-7000-8001-000000000045'),
    ('0190a1b2-0070-7000-8003-000000000004', 13, '0190a1b2-0070-7000-8002-000000000003',
     '0190a1b2-0070-7000-8001-000000000046')
ON CONFLICT (id) DO NOTHING;

-- Article categories: sold, bought, rented.
INSERT INTO catarticle (id, categorie, typex) VALUES
    ('0190a1b2-0070-7000-8004-000000000001', 'Parpaings et hourdis', 1),
    ('0190a1b2-0070-7000-8004-000000000002', 'Matériaux de revente', 2),
    ('0190a1b2-0070-7000-8004-000000000003', 'Prestations de livraison', 7),
    ('0190a1b2-0070-7000-8004-000000000004', 'Ciment, sable et gravier', 4),
    ('0190a1b2-0070-7000-8004-000000000005', 'Emballages et consommables', 6),
    ('0190a1b2-0070-7000-8004-000000000006', 'Engins de chantier', 9)
ON CONFLICT (id) DO NOTHING;

-- Categories of third parties.
INSERT INTO catclient (id, categorie, typex) VALUES
    ('0190a1b2-0070-7000-8005-000000000001', 'Clients particuliers', 1),
    ('0190a1b2-0070-7000-8005-000000000002', 'Entreprises du bâtiment', 1),
    ('0190a1b2-0070-7000-8005-000000000003', 'Fournisseurs locaux', 2),
    ('0190a1b2-0070-7000-8005-000000000004', 'Fournisseurs étrangers', 2),
    ('0190a1b2-0070-7000-8005-000000000005', 'Organismes et services', 6),
    ('0190a1b2-0070-7000-8005-000000000006', 'Transporteurs', 10)
ON CONFLICT (id) DO NOTHING;

-- Two stores.
INSERT INTO magazin (id, nom) VALUES
    ('0190a1b2-0070-7000-8006-000000000001', 'Magasin central Blida'),
    ('0190a1b2-0070-7000-8006-000000000002', 'Dépôt Boufarik')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catbail (id, categorie) VALUES
    ('0190a1b2-0070-7000-8007-000000000001', 'Location d''engins de chantier')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catproduction (id, categorie) VALUES
    ('0190a1b2-0070-7000-8008-000000000001', 'Fabrication de parpaings')
ON CONFLICT (id) DO NOTHING;

-- Report models of the eight classes of the ribbon's report menus.
INSERT INTO rapport (id, codeclass_id, titre) VALUES
    -- sales
    ('0190a1b2-0070-7000-8009-000000000001', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Chiffre d''affaires par client'),
    ('0190a1b2-0070-7000-8009-000000000002', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Journal des ventes'),
    ('0190a1b2-0070-7000-8009-000000000003', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Ventes par article'),
    -- purchases
    ('0190a1b2-0070-7000-8009-000000000011', '01a052fd-9b9d-7d69-bf6f-0752cb84a057', 'Achats par fournisseur'),
    ('0190a1b2-0070-7000-8009-000000000012', '01a052fd-9b9d-7d69-bf6f-0752cb84a057', 'Journal des achats'),
    -- production
    ('0190a1b2-0070-7000-8009-000000000021', '01a052fd-9b9d-7db9-882e-be9a2272b8a6', 'Consommation de matières par ordre'),
    ('0190a1b2-0070-7000-8009-000000000022', '01a052fd-9b9d-7db9-882e-be9a2272b8a6', 'Coût de revient de la production'),
    -- treasury
    ('0190a1b2-0070-7000-8009-000000000031', '01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65', 'Brouillard de caisse'),
    ('0190a1b2-0070-7000-8009-000000000032', '01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65', 'Situation des comptes de trésorerie'),
    -- stock
    ('0190a1b2-0070-7000-8009-000000000041', '01a052fd-9b9d-7e43-af2f-532008484fb0', 'Articles sous le seuil minimal'),
    ('0190a1b2-0070-7000-8009-000000000042', '01a052fd-9b9d-7e43-af2f-532008484fb0', 'État du stock valorisé'),
    -- accounts of third parties
    ('0190a1b2-0070-7000-8009-000000000051', '01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77', 'Balance âgée des clients'),
    ('0190a1b2-0070-7000-8009-000000000052', '01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77', 'Relevé de compte fournisseur'),
    -- transfers between stores
    ('0190a1b2-0070-7000-8009-000000000061', '01a052fd-9b9d-7f29-9765-6824de048872', 'Cessions par magasin'),
    ('0190a1b2-0070-7000-8009-000000000062', '01a052fd-9b9d-7f29-9765-6824de048872', 'Écarts d''inventaire'),
    -- carried-forward figures
    ('0190a1b2-0070-7000-8009-000000000071', '01a052fd-9b9d-7f65-8059-43b66d65e54f', 'Fiche de stock par article'),
    ('0190a1b2-0070-7000-8009-000000000072', '01a052fd-9b9d-7f65-8059-43b66d65e54f', 'Reports de stock en début d''exercice')
ON CONFLICT (id) DO NOTHING;

-- A salesman: active, not a controller of field-sales sessions; his group does not see the
-- state of the treasury accounts.
INSERT INTO usergroups (id, nom)
VALUES ('0190a1b2-0070-7000-8010-000000000001', 'Ventes')
ON CONFLICT (id) DO NOTHING;

INSERT INTO utilisateurs (id, username, nom, usergroup_id, actif, administrateur, controleurcession)
VALUES ('0190a1b2-0070-7000-8010-000000000021', 'KBENALI', 'Karim Benali',
        '0190a1b2-0070-7000-8010-000000000001', true, false, false)
ON CONFLICT DO NOTHING;

INSERT INTO dra_rapport (id, usergroup_id, codecat_id, attrib)
VALUES ('0190a1b2-0070-7000-8011-000000000001', '0190a1b2-0070-7000-8010-000000000001',
        '0190a1b2-0070-7000-8009-000000000032', 0)
ON CONFLICT DO NOTHING;
