-- Demo rows: an SCF chart of accounts (classes 1 to 7), a few articles with their barcodes and
-- one lot. Fixed keys keep the script idempotent.

INSERT INTO comptacomptes (id, cpnumero, libcompte) VALUES
    ('0190a1b2-0085-7000-8001-000000000001', '1',    'Comptes de capitaux'),
    ('0190a1b2-0085-7000-8001-000000000002', '10',   'Capital, réserves et assimilés'),
    ('0190a1b2-0085-7000-8001-000000000003', '101',  'Capital émis'),
    ('0190a1b2-0085-7000-8001-000000000004', '106',  'Réserves'),
    ('0190a1b2-0085-7000-8001-000000000005', '11',   'Report à nouveau'),
    ('0190a1b2-0085-7000-8001-000000000006', '12',   'Résultat de l''exercice'),
    ('0190a1b2-0085-7000-8001-000000000007', '16',   'Emprunts et dettes assimilées'),
    ('0190a1b2-0085-7000-8001-000000000008', '2',    'Comptes d''immobilisations'),
    ('0190a1b2-0085-7000-8001-000000000009', '20',   'Immobilisations incorporelles'),
    ('0190a1b2-0085-7000-8001-000000000010', '21',   'Immobilisations corporelles'),
    ('0190a1b2-0085-7000-8001-000000000011', '213',  'Constructions'),
    ('0190a1b2-0085-7000-8001-000000000012', '215',  'Installations techniques, matériel et outillage'),
    ('0190a1b2-0085-7000-8001-000000000013', '218',  'Autres immobilisations corporelles'),
    ('0190a1b2-0085-7000-8001-000000000014', '28',   'Amortissements des immobilisations'),
    ('0190a1b2-0085-7000-8001-000000000015', '3',    'Comptes de stocks et en-cours'),
    ('0190a1b2-0085-7000-8001-000000000016', '30',   'Stocks de marchandises'),
    ('0190a1b2-0085-7000-8001-000000000017', '31',   'Matières premières et fournitures'),
    ('0190a1b2-0085-7000-8001-000000000018', '35',   'Stocks de produits'),
    ('0190a1b2-0085-7000-8001-000000000019', '4',    'Comptes de tiers'),
    ('0190a1b2-0085-7000-8001-000000000020', '40',   'Fournisseurs et comptes rattachés'),
    ('0190a1b2-0085-7000-8001-000000000021', '401',  'Fournisseurs de stocks et services'),
    ('0190a1b2-0085-7000-8001-000000000022', '404',  'Fournisseurs d''immobilisations'),
    ('0190a1b2-0085-7000-8001-000000000023', '41',   'Clients et comptes rattachés'),
    ('0190a1b2-0085-7000-8001-000000000024', '411',  'Clients'),
    ('0190a1b2-0085-7000-8001-000000000025', '42',   'Personnel et comptes rattachés'),
    ('0190a1b2-0085-7000-8001-000000000026', '421',  'Personnel, rémunérations dues'),
    ('0190a1b2-0085-7000-8001-000000000027', '43',   'Organismes sociaux et comptes rattachés'),
    ('0190a1b2-0085-7000-8001-000000000028', '44',   'État, collectivités publiques et organismes internationaux'),
    ('0190a1b2-0085-7000-8001-000000000029', '445',  'État, taxes sur le chiffre d''affaires'),
    ('0190a1b2-0085-7000-8001-000000000030', '4456', 'Taxes sur le chiffre d''affaires déductibles'),
    ('0190a1b2-0085-7000-8001-000000000031', '4457', 'Taxes sur le chiffre d''affaires collectées'),
    ('0190a1b2-0085-7000-8001-000000000032', '5',    'Comptes financiers'),
    ('0190a1b2-0085-7000-8001-000000000033', '51',   'Banques, établissements financiers et assimilés'),
    ('0190a1b2-0085-7000-8001-000000000034', '512',  'Banques comptes courants'),
    ('0190a1b2-0085-7000-8001-000000000035', '53',   'Caisse'),
    ('0190a1b2-0085-7000-8001-000000000036', '6',    'Comptes de charges'),
    ('0190a1b2-0085-7000-8001-000000000037', '60',   'Achats consommés'),
    ('0190a1b2-0085-7000-8001-000000000038', '600',  'Achats de marchandises vendues'),
    ('0190a1b2-0085-7000-8001-000000000039', '61',   'Services extérieurs'),
    ('0190a1b2-0085-7000-8001-000000000040', '62',   'Autres services extérieurs'),
    ('0190a1b2-0085-7000-8001-000000000041', '63',   'Charges de personnel'),
    ('0190a1b2-0085-7000-8001-000000000042', '64',   'Impôts, taxes et versements assimilés'),
    ('0190a1b2-0085-7000-8001-000000000043', '68',   'Dotations aux amortissements, provisions et pertes de valeur'),
    ('0190a1b2-0085-7000-8001-000000000044', '7',    'Comptes de produits'),
    ('0190a1b2-0085-7000-8001-000000000045', '70',   'Ventes de marchandises et de produits fabriqués'),
    ('0190a1b2-0085-7000-8001-000000000046', '700',  'Ventes de marchandises'),
    ('0190a1b2-0085-7000-8001-000000000047', '701',  'Ventes de produits finis'),
    ('0190a1b2-0085-7000-8001-000000000048', '74',   'Subventions d''exploitation'),
    ('0190a1b2-0085-7000-8001-000000000049', '75',   'Autres produits opérationnels'),
    ('0190a1b2-0085-7000-8001-000000000050', '76',   'Produits financiers')
ON CONFLICT (id) DO NOTHING;

INSERT INTO article (id, codearticle, designation, codeabarre, codeabarre2, codeabarre3, codeabarre4) VALUES
    ('0190a1b2-0085-7000-8002-000000000001', 'ART001', 'Huile de tournesol 1 L', '6130000000011', '6130000000028', NULL, NULL),
    ('0190a1b2-0085-7000-8002-000000000002', 'ART002', 'Semoule fine 25 kg', '6130000000035', NULL, '6130000000042', NULL),
    ('0190a1b2-0085-7000-8002-000000000003', 'ART003', 'Café moulu 250 g', '6130000000059', NULL, NULL, '6130000000066'),
    ('0190a1b2-0085-7000-8002-000000000004', 'ART004', 'Fromage à la coupe', '00123', NULL, NULL, NULL)
ON CONFLICT (id) DO NOTHING;

INSERT INTO lot (id, numlot, nom, codeart_id, codeabarre) VALUES
    ('0190a1b2-0085-7000-8003-000000000001', 'L2026-001', 'L2026-001',
     '0190a1b2-0085-7000-8002-000000000001', '6130000000073')
ON CONFLICT (id) DO NOTHING;
