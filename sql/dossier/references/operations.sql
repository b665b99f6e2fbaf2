-- Rows every dossier has: the kinds and families of documents, articles and third parties, and
-- the kinds of links between documents.

INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille) VALUES
    -- invoicing: every document that carries an amount
    (100, 1, 303, 200, 'Facture de Vente', 'Facturation'),
    (100, 2, 303, 200, 'Avoir sur Vente', 'Facturation'),
    (100, 3, 303, 200, 'Facture d''Achat', 'Facturation'),
    (100, 4, 303, 200, 'Avoir sur Achat', 'Facturation'),
    (100, 12, 303, 200, 'Solde Initial', 'Facturation'),
    (100, 16, 303, 200, 'Règlement Employés', 'Facturation'),
    (100, 17, 303, 200, 'Trésorerie Initiale', 'Facturation'),
    (100, 18, 303, 200, 'Trésorerie', 'Facturation'),
    (100, 19, 303, 200, 'Échéancier', 'Facturation'),
    (100, 20, 303, 200, 'Fiche de Paie', 'Facturation'),
    (100, 21, 303, 200, 'Maintenance', 'Facturation'),
    (100, 23, 303, 200, 'Raccourci Document', 'Facturation'),
    (100, 24, 303, 200, 'Régul. Compte Tiers', 'Facturation'),
    (100, 25, 303, 200, 'Régul. Compte Banque', 'Facturation'),
    -- sales
    (101, 1, 301, 201, 'Facture de Vente', 'Ventes'),
    (101, 2, 301, 201, 'Avoir sur Vente', 'Ventes'),
    (101, 13, 301, 201, 'Règlement Client', 'Ventes'),
    (101, 22, 301, 201, 'Location', 'Ventes'),
    (101, 26, 301, 201, 'Réservation / Devis', 'Ventes'),
    (101, 29, 301, 201, 'Commande Client', 'Ventes'),
    (101, 32, 301, 201, 'Avoir Location', 'Ventes'),
    -- purchases
    (102, 3, 302, 202, 'Facture d''Achat', 'Achats'),
    (102, 4, 302, 202, 'Avoir sur Achat', 'Achats'),
    (102, 5, 302, 203, 'Importation', 'Achats'),
    (102, 14, 302, 202, 'Règlement Fournisseur', 'Achats'),
    (102, 15, 302, 202, 'Règlement Charges', 'Achats'),
    (102, 30, 302, 202, 'Commande Fournisseur', 'Achats'),
    -- transfers between stores
    (103, 6, 300, 204, 'Cession Magasin', 'Cessions'),
    (103, 7, 300, 204, 'Cession Inventaire', 'Cessions'),
    (103, 31, 300, 204, 'Bon d''Avarie', 'Cessions'),
    -- stock and production
    (104, 8, 300, 207, 'Stock Initial', 'Stock'),
    (104, 9, 300, 205, 'Production', 'Stock'),
    (104, 10, 300, 207, 'Régularisation', 'Stock'),
    (104, 11, 300, 206, 'Composition', 'Stock'),
    (104, 27, 300, 205, 'Article Composé', 'Stock'),
    (104, 28, 300, 205, 'Avoir Production', 'Stock'),
    (104, 33, 300, 206, 'Ordre de fabrication', 'Stock')
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeoperart (typeoper, typex, categorie, famille, hastarif, stockable, hasfournis) VALUES
    -- everything that can stand on an invoice line
    (200, 1, 'Produit fini', 'Facturation', true, true, false),
    (200, 2, 'Revente en l''état', 'Facturation', true, true, true),
    (200, 7, 'Prestation service', 'Facturation', true, false, false),
    (200, 8, 'Investissement', 'Facturation', false, false, true),
    (200, 9, 'Location', 'Facturation', true, false, false),
    (200, 10, 'Maintenance', 'Facturation', true, false, false),
    (200, 11, 'Frais financiers', 'Facturation', false, false, false),
    (200, 12, 'Échéance', 'Facturation', false, false, false),
    (200, 13, 'Rubrique de paie', 'Facturation', false, false, false),
    (200, 14, 'Déclaration G50', 'Facturation', false, false, false),
    (200, 15, 'Article composé', 'Facturation', true, true, false),
    -- sold
    (201, 1, 'Produit fini', 'Vente', true, true, false),
    (201, 2, 'Revente en l''état', 'Vente', true, true, true),
    (201, 7, 'Prestation service', 'Vente', true, false, false),
    (201, 9, 'Location', 'Vente', true, false, false),
    (201, 10, 'Maintenance', 'Vente', true, false, false),
    (201, 15, 'Article composé', 'Vente', true, true, false),
    -- bought
    (202, 2, 'Revente en l''état', 'Achat', true, true, true),
    (202, 4, 'Matière première', 'Achat', false, true, true),
    (202, 5, 'Charge production', 'Achat', false, false, true),
    (202, 6, 'Consommable', 'Achat', false, true, true),
    (202, 8, 'Investissement', 'Achat', false, false, true),
    -- imported
    (203, 2, 'Revente en l''état', 'Importation', true, true, true),
    (203, 4, 'Matière première', 'Importation', false, true, true),
    (203, 8, 'Investissement', 'Importation', false, false, true),
    -- moved between stores
    (204, 1, 'Produit fini', 'Cession', true, true, false),
    (204, 2, 'Revente en l''état', 'Cession', true, true, true),
    (204, 3, 'Semi-fini', 'Cession', false, true, false),
    (204, 4, 'Matière première', 'Cession', false, true, true),
    (204, 6, 'Consommable', 'Cession', false, true, true),
    -- production: what comes out
    (205, 1, 'Produit fini', 'Production produits', true, true, false),
    (205, 3, 'Semi-fini', 'Production produits', false, true, false),
    (205, 15, 'Article composé', 'Production produits', true, true, false),
    -- production: what goes in
    (206, 3, 'Semi-fini', 'Production matières', false, true, false),
    (206, 4, 'Matière première', 'Production matières', false, true, true),
    (206, 5, 'Charge production', 'Production matières', false, false, true),
    (206, 6, 'Consommable', 'Production matières', false, true, true),
    (206, 16, 'Déchet / Rebut', 'Production matières', false, true, false),
    -- held in stock
    (207, 1, 'Produit fini', 'Stock', true, true, false),
    (207, 2, 'Revente en l''état', 'Stock', true, true, true),
    (207, 3, 'Semi-fini', 'Stock', false, true, false),
    (207, 4, 'Matière première', 'Stock', false, true, true),
    (207, 6, 'Consommable', 'Stock', false, true, true),
    (207, 15, 'Article composé', 'Stock', true, true, false),
    (207, 16, 'Déchet / Rebut', 'Stock', false, true, false)
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeopercli (typeoper, typex, categorie, famille) VALUES
    (300, 1, 'Client', 'Tiers de facturation'),
    (300, 2, 'Fournisseur', 'Tiers de facturation'),
    (300, 3, 'Mixte', 'Tiers de facturation'),
    (300, 4, 'Magasin', 'Tiers de facturation'),
    (300, 10, 'Transporteur', 'Tiers de facturation'),
    (301, 1, 'Client', 'Clients'),
    (301, 3, 'Mixte', 'Clients'),
    (302, 2, 'Fournisseur', 'Fournisseurs'),
    (302, 3, 'Mixte', 'Fournisseurs'),
    (302, 10, 'Transporteur', 'Fournisseurs'),
    (303, 1, 'Client', 'Comptes de tiers'),
    (303, 2, 'Fournisseur', 'Comptes de tiers'),
    (303, 3, 'Mixte', 'Comptes de tiers'),
    (303, 4, 'Magasin', 'Comptes de tiers'),
    (303, 5, 'Inventaire', 'Comptes de tiers'),
    (303, 6, 'Charge', 'Comptes de tiers'),
    (303, 7, 'Employé', 'Comptes de tiers'),
    (303, 8, 'Associé', 'Comptes de tiers'),
    (303, 9, 'Stock', 'Comptes de tiers')
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeliendoc (id, typex, categorie, description, typeopercol, typeopercop) VALUES
    (1, 1, 'Transformation', 'Devis ou commande transformé en facture', 101, 101),
    (2, 2, 'Avoir', 'Avoir établi sur une facture', 0, 0),
    (3, 3, 'Réception', 'Commande fournisseur reçue en facture d''achat', 102, 102),
    (4, 4, 'Règlement', 'Règlement affecté à un document', 0, 100),
    (5, 5, 'BL / Facture', 'Liaisons BL / factures de vente', 101, 101),
    (6, 6, 'BR / Facture', 'Liaisons BR / factures d''achat', 102, 102)
ON CONFLICT (id) DO NOTHING;

-- Rows given their key above leave the identity behind: the next one the database gives follows them.
SELECT setval(pg_get_serial_sequence('typeliendoc', 'id'), greatest(max(id), 1)) FROM typeliendoc;

-- Stock adjustments: regularisations, inventory transfers and damage slips.
INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille) VALUES
    (108, 10, 0, 207, 'Régularisation', 'Ajustements stock'),
    (108, 7, 0, 207, 'Cession Inventaire', 'Ajustements stock'),
    (108, 31, 0, 207, 'Bon d''Avarie', 'Ajustements stock')
ON CONFLICT (typeoper, typex) DO NOTHING;

-- Rental documents: the rent invoices and their credit notes, which the leases' menu lists. No
-- third-party family of their own: the clients' lists keep offering the sales documents.
INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille) VALUES
    (109, 22, 0, 201, 'Location', 'Location'),
    (109, 32, 0, 201, 'Avoir Location', 'Location')
ON CONFLICT (typeoper, typex) DO NOTHING;

-- Each kind as its own code, with the article family of its most specific family (a family
-- other than the general 100 when it has one).
INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille)
SELECT DISTINCT ON (d.typex) d.typex, d.typex, 0, d.typeoperart, d.categorie, d.categorie
FROM typeoperdoc d
WHERE d.typeoper BETWEEN 100 AND 199 AND d.typex BETWEEN 1 AND 99
ORDER BY d.typex, d.typeoper = 100, d.typeoper
ON CONFLICT (typeoper, typex) DO NOTHING;

-- The kinds whose documents move third-party accounts: the document categories an account
-- category takes rules from. Added after the kinds' own rows, whose families they leave as they
-- were; the family names no third-party family (the kinds keep theirs, and a third-party family
-- keeps the document family it is looked up under) and the article family of general invoicing.
INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille) VALUES
    (107, 1, 0, 200, 'Facture de Vente', 'Comptes de tiers'),
    (107, 2, 0, 200, 'Avoir sur Vente', 'Comptes de tiers'),
    (107, 3, 0, 200, 'Facture d''Achat', 'Comptes de tiers'),
    (107, 4, 0, 200, 'Avoir sur Achat', 'Comptes de tiers'),
    (107, 5, 0, 200, 'Importation', 'Comptes de tiers'),
    (107, 12, 0, 200, 'Solde Initial', 'Comptes de tiers'),
    (107, 13, 0, 200, 'Règlement Client', 'Comptes de tiers'),
    (107, 14, 0, 200, 'Règlement Fournisseur', 'Comptes de tiers'),
    (107, 15, 0, 200, 'Règlement Charges', 'Comptes de tiers'),
    (107, 16, 0, 200, 'Règlement Employés', 'Comptes de tiers'),
    (107, 20, 0, 200, 'Fiche de Paie', 'Comptes de tiers'),
    (107, 22, 0, 200, 'Location', 'Comptes de tiers'),
    (107, 24, 0, 200, 'Régul. Compte Tiers', 'Comptes de tiers'),
    (107, 32, 0, 200, 'Avoir Location', 'Comptes de tiers')
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeoperart (typeoper, typex, categorie, famille, hastarif, stockable, hasfournis)
SELECT DISTINCT ON (a.typex) a.typex, a.typex, a.categorie, a.categorie, a.hastarif, a.stockable, a.hasfournis
FROM typeoperart a
WHERE a.typeoper BETWEEN 200 AND 299 AND a.typex BETWEEN 1 AND 99
ORDER BY a.typex, a.typeoper
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeopercli (typeoper, typex, categorie, famille)
SELECT DISTINCT ON (c.typex) c.typex, c.typex, c.categorie, c.categorie
FROM typeopercli c
WHERE c.typeoper BETWEEN 300 AND 399 AND c.typex BETWEEN 1 AND 99
ORDER BY c.typex, c.typeoper
ON CONFLICT (typeoper, typex) DO NOTHING;
