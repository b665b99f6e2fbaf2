-- The demo's analytic plan: the axis "Centres" with its structure section (administration), an
-- auxiliary one (maintenance) and the principal sections under "Centres principaux", the keys
-- that spread the first two, the cascade rules of the current exercise, and the bank charge of
-- the year allocated to the administration.
INSERT INTO compta_analyt_axes (id, code, libelle, ordre, classes, obligatoire, mode_controle, source_metier, actif)
VALUES ('0190a1b2-0276-7000-8000-000000000001', 'CENTRES', 'Centres', 1, '{6,7}', false, 'avertir', 'manuel', true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO compta_analyt_sections (id, axe_id, parent_id, code, libelle, nature, imputable, unite_oeuvre) VALUES
    ('0190a1b2-0276-7000-8001-000000000001', '0190a1b2-0276-7000-8000-000000000001', NULL,
     'ADM', 'Administration', 'structure', true, ''),
    ('0190a1b2-0276-7000-8001-000000000002', '0190a1b2-0276-7000-8000-000000000001', NULL,
     'ENT', 'Entretien', 'auxiliaire', true, 'Heure machine'),
    ('0190a1b2-0276-7000-8001-000000000003', '0190a1b2-0276-7000-8000-000000000001', NULL,
     'PRINC', 'Centres principaux', 'principale', false, ''),
    ('0190a1b2-0276-7000-8001-000000000004', '0190a1b2-0276-7000-8000-000000000001',
     '0190a1b2-0276-7000-8001-000000000003', 'ATE', 'Atelier', 'principale', true, 'Heure main-d''oeuvre'),
    ('0190a1b2-0276-7000-8001-000000000005', '0190a1b2-0276-7000-8000-000000000001',
     '0190a1b2-0276-7000-8001-000000000003', 'COM', 'Commercial', 'principale', true, 'Commande')
ON CONFLICT (id) DO NOTHING;

INSERT INTO compta_analyt_cles (id, axe_id, code, libelle, mode, actif) VALUES
    ('0190a1b2-0276-7000-8002-000000000001', '0190a1b2-0276-7000-8000-000000000001',
     'ADM-REP', 'Répartition de l''administration', 'pourcentage', true),
    ('0190a1b2-0276-7000-8002-000000000002', '0190a1b2-0276-7000-8000-000000000001',
     'ENT-REP', 'Répartition de l''entretien', 'pourcentage', true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO compta_analyt_cle_lignes (id, cle_id, ordre, section_id, pourcentage) VALUES
    ('0190a1b2-0276-7000-8003-000000000001', '0190a1b2-0276-7000-8002-000000000001', 1,
     '0190a1b2-0276-7000-8001-000000000002', 20),
    ('0190a1b2-0276-7000-8003-000000000002', '0190a1b2-0276-7000-8002-000000000001', 2,
     '0190a1b2-0276-7000-8001-000000000004', 50),
    ('0190a1b2-0276-7000-8003-000000000003', '0190a1b2-0276-7000-8002-000000000001', 3,
     '0190a1b2-0276-7000-8001-000000000005', 30),
    ('0190a1b2-0276-7000-8003-000000000004', '0190a1b2-0276-7000-8002-000000000002', 1,
     '0190a1b2-0276-7000-8001-000000000004', 60),
    ('0190a1b2-0276-7000-8003-000000000005', '0190a1b2-0276-7000-8002-000000000002', 2,
     '0190a1b2-0276-7000-8001-000000000005', 40)
ON CONFLICT (id) DO NOTHING;

INSERT INTO compta_analyt_repartitions (id, periode_id, axe_id, section_source_id, cle_id, ordre, base_calcul, actif) VALUES
    ('0190a1b2-0276-7000-8004-000000000001', '0190a1b2-0060-7000-8000-000000000001',
     '0190a1b2-0276-7000-8000-000000000001', '0190a1b2-0276-7000-8001-000000000001',
     '0190a1b2-0276-7000-8002-000000000001', 10, 'solde_debit', true),
    ('0190a1b2-0276-7000-8004-000000000002', '0190a1b2-0060-7000-8000-000000000001',
     '0190a1b2-0276-7000-8000-000000000001', '0190a1b2-0276-7000-8001-000000000002',
     '0190a1b2-0276-7000-8002-000000000002', 20, 'solde_debit', true)
ON CONFLICT DO NOTHING;

INSERT INTO compta_analyt_ventilations (id, ecriture_id, axe_id, section_id, debit, credit, origine, motif)
SELECT '0190a1b2-0276-7000-8005-000000000001', e.id, '0190a1b2-0276-7000-8000-000000000001',
       '0190a1b2-0276-7000-8001-000000000001', e.debit, e.credit, 'saisie', 'Frais bancaires du siège'
FROM comptaecritures e WHERE e.id = '0190a1b2-0275-7000-8003-000000000011'
ON CONFLICT (id) DO NOTHING;
