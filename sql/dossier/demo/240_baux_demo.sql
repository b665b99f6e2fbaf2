-- Demo rental: the site-equipment lease category with its document categories and default rent
-- and charge articles, a tenant and a notary, three contracts (one running, one a few days from
-- its end, one terminated) and rent documents linked to the running one.

INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES
    ('0190a1b2-0240-7000-8001-000000000001', 'Facture de location', 22, 'FL-@yy-#####'),
    ('0190a1b2-0240-7000-8001-000000000002', 'Avoir de location', 32, 'AL-@yy-#####'),
    ('0190a1b2-0240-7000-8001-000000000003', 'Charges de location', 22, 'CL-@yy-#####')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES
    ('0190a1b2-0240-7000-8002-000000000001', 1, 'Avoir sur loyers', '0190a1b2-0240-7000-8001-000000000002')
ON CONFLICT (id) DO NOTHING;

INSERT INTO catarticle (id, categorie, typex) VALUES
    ('0190a1b2-0240-7000-8003-000000000001', 'Charges locatives', 7)
ON CONFLICT (id) DO NOTHING;

INSERT INTO article (id, codecat_id, typex, codearticle, reference, designation, unite) VALUES
    ('0190a1b2-0240-7000-8004-000000000001', '0190a1b2-0070-7000-8004-000000000006', 9, 'LOC001', 'PEL-20',
     'Location pelle hydraulique 20 t (mois)', 'Mois'),
    ('0190a1b2-0240-7000-8004-000000000002', '0190a1b2-0070-7000-8004-000000000006', 9, 'LOC002', 'BET-350',
     'Location bétonnière 350 l (mois)', 'Mois'),
    ('0190a1b2-0240-7000-8004-000000000003', '0190a1b2-0240-7000-8003-000000000001', 7, 'CHG001', 'ENT',
     'Entretien et assurance engin', 'Mois')
ON CONFLICT (id) DO NOTHING;

UPDATE catbail SET fmtcode = 'BL-@yy-####',
                   catfactloc_id = '0190a1b2-0240-7000-8001-000000000001',
                   catfactavloc_id = '0190a1b2-0240-7000-8001-000000000002',
                   catfactcha_id = '0190a1b2-0240-7000-8001-000000000003',
                   codeartloc_id = '0190a1b2-0240-7000-8004-000000000001',
                   codeartcha_id = '0190a1b2-0240-7000-8004-000000000003'
WHERE id = '0190a1b2-0070-7000-8007-000000000001';

INSERT INTO catclient (id, categorie, typex) VALUES
    ('0190a1b2-0240-7000-8005-000000000001', 'Notaires', 6)
ON CONFLICT (id) DO NOTHING;

INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, adresse, ville) VALUES
    ('0190a1b2-0240-7000-8006-000000000001', 'LOC001', 'EURL Chantiers du Sahel', 1,
     '0190a1b2-0070-7000-8005-000000000002', 'Route de Chréa', 'Blida'),
    ('0190a1b2-0240-7000-8006-000000000002', 'NOT001', 'Maître Nadia Ouali, notaire', 6,
     '0190a1b2-0240-7000-8005-000000000001', '4 boulevard Larbi Tebessi', 'Blida')
ON CONFLICT (id) DO NOTHING;

INSERT INTO baillocation (id, codecat_id, noeud, designation, numbail, numpiece, datebail, datedeb, datefin, perfact,
                          notaire_id, locataire_id, observation, codeartloc_id, codeartcha_id, dateresil)
VALUES
    ('0190a1b2-0240-7000-8007-000000000001', '0190a1b2-0070-7000-8007-000000000001', '',
     'Pelle hydraulique chantier de Larbaâ', 'BL-26-0001', 'N° 2026/118', '2026-01-05 10:00', '2026-01-05',
     '2027-01-04', 1, '0190a1b2-0240-7000-8006-000000000002', '0190a1b2-0240-7000-8006-000000000001',
     'Livraison sur site à la charge du locataire', '0190a1b2-0240-7000-8004-000000000001',
     '0190a1b2-0240-7000-8004-000000000003', NULL),
    -- ends two days after the demo's "today", so it shows in red
    ('0190a1b2-0240-7000-8007-000000000002', '0190a1b2-0070-7000-8007-000000000001', '',
     'Bétonnière chantier de Mouzaïa', 'BL-26-0002', 'N° 2026/342', '2026-11-20 09:00', '2026-11-20',
     (current_date + 2)::timestamp, 1, '0190a1b2-0240-7000-8006-000000000002',
     '0190a1b2-0240-7000-8006-000000000001', '', '0190a1b2-0240-7000-8004-000000000002', NULL, NULL),
    ('0190a1b2-0240-7000-8007-000000000003', '0190a1b2-0070-7000-8007-000000000001', '',
     'Pelle hydraulique chantier d''El Affroun', 'BL-26-0003', 'N° 2026/201', '2026-03-02 11:00', '2026-03-02',
     '2026-09-01', 2, '0190a1b2-0240-7000-8006-000000000002', '0190a1b2-0240-7000-8006-000000000001',
     'Résilié à l''amiable', '0190a1b2-0240-7000-8004-000000000001', NULL, '2026-06-30 16:00')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, modereglement, montantht, tva, ttc,
                     montantpaye, designation)
VALUES
    ('0190a1b2-0240-7000-8008-000000000001', 22, '0190a1b2-0240-7000-8001-000000000001', 'FL-26-00001',
     '2026-11-01 09:00', '0190a1b2-0240-7000-8006-000000000001', 'Virement', 350000, 66500, 416500, 416500,
     'Loyer novembre 2026'),
    ('0190a1b2-0240-7000-8008-000000000002', 22, '0190a1b2-0240-7000-8001-000000000001', 'FL-26-00002',
     '2026-12-01 09:00', '0190a1b2-0240-7000-8006-000000000001', 'Virement', 350000, 66500, 416500, 0,
     'Loyer décembre 2026'),
    ('0190a1b2-0240-7000-8008-000000000003', 22, '0190a1b2-0240-7000-8001-000000000003', 'CL-26-00001',
     '2026-12-01 09:30', '0190a1b2-0240-7000-8006-000000000001', 'Virement', 40000, 7600, 47600, 0,
     'Entretien et assurance décembre 2026')
ON CONFLICT (id) DO NOTHING;

INSERT INTO lien_baillocation_fact (id, codebail_id, codefact_id, noeud) VALUES
    ('0190a1b2-0240-7000-8009-000000000001', '0190a1b2-0240-7000-8007-000000000001',
     '0190a1b2-0240-7000-8008-000000000001', ''),
    ('0190a1b2-0240-7000-8009-000000000002', '0190a1b2-0240-7000-8007-000000000001',
     '0190a1b2-0240-7000-8008-000000000002', ''),
    ('0190a1b2-0240-7000-8009-000000000003', '0190a1b2-0240-7000-8007-000000000001',
     '0190a1b2-0240-7000-8008-000000000003', '')
ON CONFLICT (id) DO NOTHING;

-- The counter of the category's format goes past the demo contracts' numbers.
SELECT public.compteur_fixer('BL-@yy-####', 3)
WHERE public.compteur_lire('BL-@yy-####', '', now()) < 3;
