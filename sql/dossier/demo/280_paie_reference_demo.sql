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
    ('0190a1b2-0280-7000-8004-000000000011'::uuid, 'CNASPAT', 'CHARGE PATRONALE CNAS 26%', 3, false, false, 200, '635', 'CNAS'),
    ('0190a1b2-0280-7000-8004-000000000012'::uuid, 'HS', 'HEURES SUPPLEMENTAIRES', 1, true, true, 35, '6311', '')
) AS r (id, code, designation, nature, cotisable, imposable, ordre, cpnumero, type_declar)
WHERE NOT EXISTS (SELECT 1 FROM article_paie a WHERE a.id = r.id OR a.code = r.code);

-- The legal values in force, entered as dated rows: the CNAS shares, the monthly IRG scale, its
-- 40 % abatement bounded by 1,000 and 1,500 DA, the exemption up to 30,000 DA and its smoothing
-- up to 35,000 DA.
INSERT INTO paie_constante (id, code, libelle, observation)
VALUES ('0190a1b2-0280-7000-8005-000000000001', 'CNAS_SALARIE', 'Cotisation CNAS part salariale (%)', NULL),
       ('0190a1b2-0280-7000-8005-000000000002', 'CNAS_PATRONAL', 'Cotisation CNAS part patronale (%)', NULL),
       ('0190a1b2-0280-7000-8005-000000000003', 'IRG_ABATTEMENT', 'Abattement IRG (%)', NULL),
       ('0190a1b2-0280-7000-8005-000000000004', 'IRG_ABATTEMENT_MIN', 'Abattement IRG minimum (DA)', NULL),
       ('0190a1b2-0280-7000-8005-000000000005', 'IRG_ABATTEMENT_MAX', 'Abattement IRG maximum (DA)', NULL),
       ('0190a1b2-0280-7000-8005-000000000006', 'IRG_EXONERATION', 'Revenu imposable exonéré d''IRG jusqu''à (DA)', NULL),
       ('0190a1b2-0280-7000-8005-000000000007', 'IRG_LISSAGE', 'Lissage de l''IRG jusqu''à (DA)',
        'Entre l''exonération et ce plafond : IRG x 137 / 51 - 27 925 / 8')
ON CONFLICT (id) DO NOTHING;

INSERT INTO paie_constante_valeur (id, constante_id, dateeffet, valeur)
VALUES ('0190a1b2-0280-7000-8006-000000000001', '0190a1b2-0280-7000-8005-000000000001', '2020-01-01', 9),
       ('0190a1b2-0280-7000-8006-000000000002', '0190a1b2-0280-7000-8005-000000000002', '2020-01-01', 26),
       ('0190a1b2-0280-7000-8006-000000000003', '0190a1b2-0280-7000-8005-000000000003', '2020-01-01', 40),
       ('0190a1b2-0280-7000-8006-000000000004', '0190a1b2-0280-7000-8005-000000000004', '2020-01-01', 1000),
       ('0190a1b2-0280-7000-8006-000000000005', '0190a1b2-0280-7000-8005-000000000005', '2020-01-01', 1500),
       ('0190a1b2-0280-7000-8006-000000000006', '0190a1b2-0280-7000-8005-000000000006', '2022-01-01', 30000),
       ('0190a1b2-0280-7000-8006-000000000007', '0190a1b2-0280-7000-8005-000000000007', '2022-01-01', 35000)
ON CONFLICT (id) DO NOTHING;

INSERT INTO paie_bareme (id, code, libelle, observation)
VALUES ('0190a1b2-0280-7000-8007-000000000001', 'IRG', 'Barème mensuel de l''IRG salaires', NULL)
ON CONFLICT (id) DO NOTHING;

INSERT INTO paie_bareme_tranche (id, bareme_id, dateeffet, borne, taux)
VALUES ('0190a1b2-0280-7000-8008-000000000001', '0190a1b2-0280-7000-8007-000000000001', '2022-01-01', 0, 0),
       ('0190a1b2-0280-7000-8008-000000000002', '0190a1b2-0280-7000-8007-000000000001', '2022-01-01', 20000, 23),
       ('0190a1b2-0280-7000-8008-000000000003', '0190a1b2-0280-7000-8007-000000000001', '2022-01-01', 40000, 27),
       ('0190a1b2-0280-7000-8008-000000000004', '0190a1b2-0280-7000-8007-000000000001', '2022-01-01', 80000, 30),
       ('0190a1b2-0280-7000-8008-000000000005', '0190a1b2-0280-7000-8007-000000000001', '2022-01-01', 160000, 33),
       ('0190a1b2-0280-7000-8008-000000000006', '0190a1b2-0280-7000-8007-000000000001', '2022-01-01', 320000, 35)
ON CONFLICT (id) DO NOTHING;

-- The standard pay model: base salary, allowances, the overtime clocked (each hour at the hourly
-- rate of the base salary, increased by half), CNAS on the contributory base, IRG on the taxable
-- base (rounded down to 10 DA) through the scale and the constants, the loan instalment.
INSERT INTO paie_modele (id, code, libelle, observation)
VALUES ('0190a1b2-0280-7000-8009-000000000001', 'STANDARD', 'MODELE STANDARD',
        'Salaire de base, indemnités, CNAS, IRG et retenue de prêt')
ON CONFLICT (id) DO NOTHING;

INSERT INTO paie_modele_ligne (id, modele_id, article_id, ordre, fnombre, fbase, ftaux, fmontant, fpatronal)
SELECT l.id, '0190a1b2-0280-7000-8009-000000000001', r.article_id, l.ordre, l.fnombre, l.fbase, l.ftaux,
       l.fmontant, l.fpatronal
FROM (VALUES
    ('0190a1b2-0280-7000-800a-000000000001'::uuid, 'SB', 10, 'EMPLOYE.JOURS_TRAVAILLES', 'EMPLOYE.SALAIRE_BASE',
     NULL, 'BASE', NULL),
    ('0190a1b2-0280-7000-800a-000000000002'::uuid, 'IEP', 20, NULL, 'RUB.SB.MONTANT', 'SAISIE.IEP.TAUX', NULL, NULL),
    ('0190a1b2-0280-7000-800a-000000000003'::uuid, 'PRI', 30, NULL, 'RUB.SB.MONTANT + RUB.IEP.MONTANT',
     'SAISIE.PRI.TAUX', NULL, NULL),
    ('0190a1b2-0280-7000-800a-000000000011'::uuid, 'HS', 35, 'EMPLOYE.HEURES_SUP',
     'SI(MOIS.HEURES_NORMALES > 0; EMPLOYE.SALAIRE_BASE / MOIS.HEURES_NORMALES; 0)', NULL,
     'NOMBRE * BASE * 150 / 100', NULL),
    ('0190a1b2-0280-7000-800a-000000000004'::uuid, 'TRANSP', 40, NULL, NULL, NULL, 'SAISIE.TRANSP.MONTANT', NULL),
    ('0190a1b2-0280-7000-800a-000000000005'::uuid, 'PANIER', 50, 'EMPLOYE.JOURS_TRAVAILLES', 'SAISIE.PANIER.BASE',
     NULL, NULL, NULL),
    -- what a final settlement enters on the employee's last slip
    ('0190a1b2-0280-7000-800a-000000000009'::uuid, 'INDCP', 60, NULL, NULL, NULL, 'SAISIE.INDCP.MONTANT', NULL),
    ('0190a1b2-0280-7000-800a-000000000010'::uuid, 'INDDEP', 70, NULL, NULL, NULL, 'SAISIE.INDDEP.MONTANT', NULL),
    ('0190a1b2-0280-7000-800a-000000000006'::uuid, 'CNAS', 100, NULL, 'BASE_COTISABLE', 'CONST.CNAS_SALARIE', NULL,
     'BASE * CONST.CNAS_PATRONAL / 100'),
    ('0190a1b2-0280-7000-800a-000000000007'::uuid, 'IRG', 110, NULL, 'PLANCHER(BASE_IMPOSABLE; 10)', NULL,
     'SI(BASE <= CONST.IRG_EXONERATION; 0; '
     'SI(BASE < CONST.IRG_LISSAGE; '
     '(BAREME(IRG; BASE) - MIN(MAX(BAREME(IRG; BASE) * CONST.IRG_ABATTEMENT / 100; CONST.IRG_ABATTEMENT_MIN); '
     'CONST.IRG_ABATTEMENT_MAX)) * 137 / 51 - 27925 / 8; '
     'BAREME(IRG; BASE) - MIN(MAX(BAREME(IRG; BASE) * CONST.IRG_ABATTEMENT / 100; CONST.IRG_ABATTEMENT_MIN); '
     'CONST.IRG_ABATTEMENT_MAX)))', NULL),
    ('0190a1b2-0280-7000-800a-000000000008'::uuid, 'PRET', 120, NULL, NULL, NULL, 'EMPLOYE.RETENUE_PRET', NULL)
) AS l (id, code, ordre, fnombre, fbase, ftaux, fmontant, fpatronal)
JOIN article_paie r ON r.code = l.code
ON CONFLICT (id) DO NOTHING;

-- Each staff category pays its employees by the standard model unless their own file names another.
UPDATE catpersonel SET modelpaie_id = '0190a1b2-0280-7000-8009-000000000001'
WHERE id IN ('0190a1b2-0280-7000-8002-000000000001', '0190a1b2-0280-7000-8002-000000000002')
  AND modelpaie_id IS NULL;
