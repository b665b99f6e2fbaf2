-- Demo rows of the accounting (last year's exercise beside the current open one, see 060): the chart's classes, natures, parents and switches (401 and 411 lettered by
-- third party, 512 reconciled), one journal per type, and validated and draft pieces. Fixed keys
-- keep the script idempotent.

UPDATE comptacomptes c
SET classe = left(c.cpnumero, 1)::integer,
    nature = CASE left(c.cpnumero, 1) WHEN '1' THEN 'P' WHEN '2' THEN 'A' WHEN '3' THEN 'A'
                                      WHEN '4' THEN 'T' WHEN '5' THEN 'A' WHEN '6' THEN 'C' ELSE 'R' END,
    parentcp = (SELECT p.cpnumero FROM comptacomptes p
                WHERE length(p.cpnumero) < length(c.cpnumero) AND starts_with(c.cpnumero, p.cpnumero)
                ORDER BY length(p.cpnumero) DESC LIMIT 1),
    estauxiliaire = c.cpnumero IN ('401', '404', '411'),
    estlettrable = c.cpnumero IN ('401', '411'),
    estrapprochable = c.cpnumero = '512',
    estanalytique = left(c.cpnumero, 1) IN ('6', '7') AND length(c.cpnumero) >= 3
WHERE c.id::text LIKE '0190a1b2-0085-7000-8001-%' AND c.classe IS NULL AND c.cpnumero ~ '^[0-9]+$';

UPDATE comptacomptes SET documentation = CASE cpnumero
        WHEN '411' THEN 'Créances sur les clients nées des ventes de biens et services. Lettrer chaque '
                        'facture avec ses règlements pour suivre ce qui reste dû.'
        WHEN '401' THEN 'Dettes envers les fournisseurs de stocks et de services.'
        WHEN '512' THEN 'Comptes bancaires de l''entreprise, rapprochés avec les relevés de la banque.'
    END
WHERE cpnumero IN ('411', '401', '512') AND documentation IS NULL AND id::text LIKE '0190a1b2-0085-7000-8001-%';

-- Sub-accounts as a dossier opens them: banks and cash desks by name, clients and suppliers by
-- kind, purchases and sales by line of goods.
INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp, estauxiliaire, estlettrable,
                           estrapprochable, estanalytique, flag, documentation) VALUES
    ('0190a1b2-0275-7000-8004-000000000001', '4011', 'Fournisseurs locaux', 4, 'T', '401', true, true, false, false, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000002', '4012', 'Fournisseurs étrangers', 4, 'T', '401', true, true, false, false, 'IMPORT',
     'Fournisseurs hors Algérie : factures en devises converties au cours du jour de la facture.'),
    ('0190a1b2-0275-7000-8004-000000000003', '4111', 'Clients particuliers', 4, 'T', '411', true, true, false, false, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000004', '4112', 'Clients entreprises', 4, 'T', '411', true, true, false, false, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000005', '5121', 'Banque BNA agence centrale', 5, 'A', '512', false, false, true, false, 'BNA',
     'Compte courant principal : virements des clients et paiement des fournisseurs.'),
    ('0190a1b2-0275-7000-8004-000000000006', '5122', 'Banque CPA', 5, 'A', '512', false, false, true, false, 'CPA', NULL),
    ('0190a1b2-0275-7000-8004-000000000007', '531', 'Caisse siège', 5, 'A', '53', false, false, false, false, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000008', '532', 'Caisse magasin', 5, 'A', '53', false, false, false, false, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000009', '6001', 'Achats de marchandises alimentaires', 6, 'C', '600', false, false, false, true, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000010', '7001', 'Ventes de marchandises alimentaires', 7, 'R', '700', false, false, false, true, NULL, NULL),
    ('0190a1b2-0275-7000-8004-000000000011', '70011', 'Ventes au comptoir', 7, 'R', '7001', false, false, false, true, NULL,
     'Ventes encaissées en caisse, sans facture nominative.')
ON CONFLICT (id) DO NOTHING;
UPDATE comptacomptes SET documentation = 'Capital apporté par les associés, tel qu''inscrit dans les statuts.'
WHERE cpnumero = '101' AND documentation IS NULL AND id::text LIKE '0190a1b2-0085-7000-8001-%';
UPDATE comptacomptes SET documentation = 'Espèces détenues dans les caisses de l''entreprise.'
WHERE cpnumero = '53' AND documentation IS NULL AND id::text LIKE '0190a1b2-0085-7000-8001-%';

UPDATE comptajournaux SET categorie = 'JOURNAL DES OPERATIONS DIVERSES', fmtpiece = 'JOD-@yy/#####'
WHERE id = '0190a1b2-0225-7000-8005-000000000001' AND categorie = '';
UPDATE comptajournaux SET categorie = 'JOURNAL DES STOCKS ET INVENTAIRES', fmtpiece = 'JStock-@yy/#####'
WHERE id = '0190a1b2-0225-7000-8005-000000000002' AND categorie = '';
INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES
    ('0190a1b2-0275-7000-8001-000000000001', 'JVENTE', 'Journal de vente', 1, 'JOURNAL DE VENTE', 'JVente-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000002', 'JACHAT', 'Journal d''achat', 2, 'JOURNAL D''ACHAT', 'JAchat-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000003', 'JBANQUE', 'Journal de banque', 3, 'JOURNAL DE BANQUE', 'JBanque-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000004', 'JCAISSE', 'Journal de caisse', 4, 'JOURNAL DE CAISSE', 'JCaisse-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000006', 'JAN', 'Journal des à-nouveaux', 6, 'JOURNAL DES A-NOUVEAUX', 'JAN-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000007', 'JPAIE', 'Journal de paie', 7, 'JOURNAL DE PAIE', 'JPaie-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000008', 'JEFFET', 'Journal des effets', 8, 'JOURNAL DES EFFETS', 'JEffet-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000009', 'JIMMO', 'Journal des immobilisations', 9, 'JOURNAL DES IMMOBILISATIONS', 'JImmo-@yy/#####'),
    ('0190a1b2-0275-7000-8001-000000000011', 'JCLOT', 'Journal de situation et de clôture', 11,
     'JOURNAL DE SITUATION ET DE CLOTURE', 'JClot-@yy/#####')
ON CONFLICT (id) DO NOTHING;

-- Last year's opening piece, the dossier's first: the partners' contributions, in cash to the bank
-- and the till, in kind (the forklift of the fixed assets register) and a customer's debt, as the
-- opening documents of that exercise show them (see 210 and 230), from which the closing carries
-- the books forward. This year: a validated bank charge and two drafts (a manual entry and a purchase).
INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, saisie,
                          anouveaux, validee_le, validee_utilisateur) VALUES
    ('0190a1b2-0275-7000-8002-000000000001', '0190a1b2-0275-7000-8000-000000000001',
     '0190a1b2-0275-7000-8001-000000000006', 'JAN-' || to_char(current_date - interval '1 year', 'YY') || '/00001',
     (date_trunc('year', current_date) - interval '1 year')::date,
     'Bilan d''ouverture : apports des associés', 'validee', true, true,
     date_trunc('year', current_date) - interval '1 year' + interval '1 day', 'admin'),
    ('0190a1b2-0275-7000-8002-000000000005', '0190a1b2-0060-7000-8000-000000000001',
     '0190a1b2-0275-7000-8001-000000000003', 'JBanque-' || to_char(current_date, 'YY') || '/00001',
     (date_trunc('year', current_date) + interval '14 days')::date, 'Frais bancaires', 'validee',
     true, false, date_trunc('year', current_date) + interval '15 days', 'admin'),
    ('0190a1b2-0275-7000-8002-000000000006', '0190a1b2-0060-7000-8000-000000000001',
     '0190a1b2-0225-7000-8005-000000000001', '',
     (date_trunc('year', current_date) + interval '20 days')::date, 'Reclassement de charges', 'brouillon',
     true, false, NULL, NULL)
ON CONFLICT (id) DO NOTHING;

-- A dossier loaded before kept a draft supplier invoice entered by hand on another supplier's
-- account, with no document behind it: gone while it is still a draft.
DELETE FROM comptaecritures
WHERE piece_id = '0190a1b2-0275-7000-8002-000000000007'
  AND EXISTS (SELECT 1 FROM comptapieces p WHERE p.id = piece_id AND p.statut = 'brouillon');
DELETE FROM comptapieces WHERE id = '0190a1b2-0275-7000-8002-000000000007' AND statut = 'brouillon';

INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, credit) VALUES
    ('0190a1b2-0275-7000-8003-000000000001', '0190a1b2-0275-7000-8002-000000000001', 1, '512', '', 'Apport en numéraire', 2400000, 0),
    ('0190a1b2-0275-7000-8003-000000000002', '0190a1b2-0275-7000-8002-000000000001', 2, '531', '', 'Fonds de caisse', 150000, 0),
    ('0190a1b2-0275-7000-8003-000000000003', '0190a1b2-0275-7000-8002-000000000001', 3, '215', '', 'Apport en nature : chariot élévateur', 2400000, 0),
    ('0190a1b2-0275-7000-8003-000000000005', '0190a1b2-0275-7000-8002-000000000001', 4, '411', 'C00002', 'Créance apportée', 45000, 0),
    ('0190a1b2-0275-7000-8003-000000000004', '0190a1b2-0275-7000-8002-000000000001', 5, '101', '', 'Capital social', 0, 4995000),
    ('0190a1b2-0275-7000-8003-000000000011', '0190a1b2-0275-7000-8002-000000000005', 1, '62', '', 'Frais de tenue de compte', 1500, 0),
    ('0190a1b2-0275-7000-8003-000000000012', '0190a1b2-0275-7000-8002-000000000005', 2, '512', '', 'Banque', 0, 1500),
    ('0190a1b2-0275-7000-8003-000000000013', '0190a1b2-0275-7000-8002-000000000006', 1, '61', '', 'Reclassement', 4200.50, 0),
    ('0190a1b2-0275-7000-8003-000000000014', '0190a1b2-0275-7000-8002-000000000006', 2, '62', '', 'Reclassement', 0, 4200.50)
ON CONFLICT (id) DO NOTHING;
