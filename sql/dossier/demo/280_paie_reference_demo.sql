-- Payroll reference of the demo dossier: one employer, two staff categories, the usual absence
-- reasons and the pay items of an Algerian pay slip.
INSERT INTO employeur (id, raisonsociale, adresse, noadherent, regcom, matfiscal, artimpos, cpauxilier,
                       cpnumero, conge_debut_mois, conge_debut_jour, conge_plafond, conge_report_max)
VALUES ('0190a1b2-0280-7000-8001-000000000001', 'SARL VELMOR DEMO', '12 RUE DES FRERES BOUADOU, BIR MOURAD RAIS, ALGER',
        '16-1234567-89', '16/00-0123456B12', '001216012345678', '16012345678', 'EMP001', '421', 7, 1, 30, 10)
ON CONFLICT (id) DO NOTHING;

INSERT INTO catpersonel (id, categorie, nbhrtrav, observation, jrscongemois)
VALUES ('0190a1b2-0280-7000-8002-000000000001', 'CADRES', 8, 'Personnel d''encadrement', 2.5),
       ('0190a1b2-0280-7000-8002-000000000002', 'AGENTS D''EXECUTION', 8, NULL, 2.5)
ON CONFLICT (id) DO NOTHING;

INSERT INTO motifabsence (id, code, libelle, payee, conge, suspend_conge)
VALUES ('0190a1b2-0280-7000-8003-000000000001', 'CP', 'CONGE PAYE', true, true, false),
       ('0190a1b2-0280-7000-8003-000000000002', 'MAL', 'MALADIE', false, false, false),
       ('0190a1b2-0280-7000-8003-000000000003', 'ABS', 'ABSENCE INJUSTIFIEE', false, false, true),
       ('0190a1b2-0280-7000-8003-000000000004', 'CSS', 'CONGE SANS SOLDE', false, false, true)
ON CONFLICT DO NOTHING;

SELECT paie_rubrique_enregistrer(r.id, r.code, r.designation, r.nature, r.cotisable, r.imposable, r.ordre,
                                 r.cpnumero, NULL, r.type_declar)
FROM (VALUES
    ('0190a1b2-0280-7000-8004-000000000001'::uuid, 'SB', 'SALAIRE DE BASE', 1, true, true, 10, '6311', ''),
    ('0190a1b2-0280-7000-8004-000000000002'::uuid, 'IEP', 'INDEMNITE D''EXPERIENCE PROFESSIONNELLE', 1, true, true, 20, '6311', ''),
    ('0190a1b2-0280-7000-8004-000000000003'::uuid, 'PRI', 'PRIME DE RENDEMENT INDIVIDUEL', 1, true, true, 30, '6311', ''),
    ('0190a1b2-0280-7000-8004-000000000004'::uuid, 'TRANSP', 'INDEMNITE DE TRANSPORT', 1, false, true, 40, '6312', ''),
    ('0190a1b2-0280-7000-8004-000000000005'::uuid, 'PANIER', 'INDEMNITE DE PANIER', 1, false, true, 50, '6312', ''),
    ('0190a1b2-0280-7000-8004-000000000006'::uuid, 'CNAS', 'RETENUE SECURITE SOCIALE 9%', 2, false, true, 100, '431', 'CNAS'),
    ('0190a1b2-0280-7000-8004-000000000007'::uuid, 'IRG', 'IMPOT SUR LE REVENU GLOBAL', 2, false, false, 110, '442', 'IRG'),
    ('0190a1b2-0280-7000-8004-000000000008'::uuid, 'PRET', 'REMBOURSEMENT PRET', 2, false, false, 120, '425', ''),
    ('0190a1b2-0280-7000-8004-000000000009'::uuid, 'INDCP', 'INDEMNITE COMPENSATRICE DE CONGE', 1, true, true, 60, '6313', ''),
    ('0190a1b2-0280-7000-8004-000000000010'::uuid, 'INDDEP', 'INDEMNITE DE DEPART', 1, false, false, 70, '6318', ''),
    ('0190a1b2-0280-7000-8004-000000000011'::uuid, 'CNASPAT', 'CHARGE PATRONALE CNAS 26%', 3, false, false, 200, '635', 'CNAS')
) AS r (id, code, designation, nature, cotisable, imposable, ordre, cpnumero, type_declar)
WHERE NOT EXISTS (SELECT 1 FROM article_paie a WHERE a.id = r.id OR a.code = r.code);
