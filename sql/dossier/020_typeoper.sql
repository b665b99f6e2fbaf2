-- Operation types of the dossier: kinds and families of documents, articles and third parties,
-- and the kinds of links between documents. The program reads them once when the dossier opens.
-- A kind (typex) is below 100; a family (typeoper) is 100-104 for documents, 200-207 for
-- articles, 300-303 for third parties. A kind may belong to several families.

CREATE TABLE IF NOT EXISTS typeoperdoc (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    typeoper    integer NOT NULL CHECK (typeoper BETWEEN 100 AND 199),
    typex       integer NOT NULL,
    typeopercli integer NOT NULL DEFAULT 0,
    typeoperart integer NOT NULL DEFAULT 0,
    codecli     uuid,
    categorie   text NOT NULL,
    famille     text NOT NULL,
    UNIQUE (typeoper, typex)
);

CREATE TABLE IF NOT EXISTS typeoperart (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    typeoper   integer NOT NULL CHECK (typeoper BETWEEN 200 AND 299),
    typex      integer NOT NULL,
    categorie  text NOT NULL,
    famille    text NOT NULL,
    hastarif   boolean NOT NULL DEFAULT false,
    stockable  boolean NOT NULL DEFAULT false,
    hasfournis boolean NOT NULL DEFAULT false,
    UNIQUE (typeoper, typex)
);

CREATE TABLE IF NOT EXISTS typeopercli (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    typeoper  integer NOT NULL CHECK (typeoper BETWEEN 300 AND 399),
    typex     integer NOT NULL,
    categorie text NOT NULL,
    famille   text NOT NULL,
    UNIQUE (typeoper, typex)
);

-- typeopercol / typeopercop: document family allowed on each side of the link (0: any).
CREATE TABLE IF NOT EXISTS typeliendoc (
    id          uuid PRIMARY KEY,
    typex       integer NOT NULL,
    categorie   text NOT NULL,
    description text NOT NULL DEFAULT '',
    typeopercol integer NOT NULL DEFAULT 0,
    typeopercop integer NOT NULL DEFAULT 0
);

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
    ('0190a1b2-0001-7000-8000-000000000001', 1, 'Transformation', 'Devis ou commande transformé en facture', 101, 101),
    ('0190a1b2-0002-7000-8000-000000000002', 2, 'Avoir', 'Avoir établi sur une facture', 0, 0),
    ('0190a1b2-0003-7000-8000-000000000003', 3, 'Réception', 'Commande fournisseur reçue en facture d''achat', 102, 102),
    ('0190a1b2-0004-7000-8000-000000000004', 4, 'Règlement', 'Règlement affecté à un document', 0, 100),
    ('0190a1b2-0005-7000-8000-000000000005', 5, 'Cession', 'Cession issue d''un document de stock', 103, 104),
    ('0190a1b2-0006-7000-8000-000000000006', 6, 'Fabrication', 'Production issue d''un ordre de fabrication', 104, 104)
ON CONFLICT (id) DO NOTHING;
