-- The standard pay model "ALGERIE" as the payroll set-up wizard proposes it. Its formulas read
-- the constants below (CONST.<CODE>) and the scale IRG; none of them carries a legal figure.

INSERT INTO paie_type_constante (code, libelle, ordre, autres_codes) VALUES
    ('SNMG', 'Salaire national minimum garanti', 10, '{}'),
    ('TAUX_CNAS_SAL', 'Cotisation de sécurité sociale, part salariale (%)', 20, '{CNAS_SALARIE}'),
    ('TAUX_CNAS_PAT', 'Cotisation de sécurité sociale, part patronale (%)', 30, '{CNAS_PATRONAL}'),
    ('TAUX_IEP', 'Indemnité d''expérience professionnelle, taux par année d''ancienneté (%)', 40, '{}'),
    ('TAUX_HS', 'Majoration des heures supplémentaires (%)', 50, '{}')
ON CONFLICT (code) DO UPDATE SET autres_codes = EXCLUDED.autres_codes;

INSERT INTO paie_type_rubrique (code, designation, nature, cotisable, imposable, ordre, cpnumero, type_declar,
                                fnombre, fbase, ftaux, fmontant, fpatronal) VALUES
    ('SALBASE', 'SALAIRE DE BASE', 1, true, true, 10, '631', '',
     NULL, NULL, NULL, 'EMPLOYE.SALAIRE_BASE', NULL),
    ('IEP', 'INDEMNITE D''EXPERIENCE PROFESSIONNELLE', 1, true, true, 20, '631', '',
     NULL, 'RUB.SALBASE.MONTANT', 'EMPLOYE.ANCIENNETE * CONST.TAUX_IEP', 'ARRONDI(BASE * TAUX / 100; 2)', NULL),
    ('HSUP', 'HEURES SUPPLEMENTAIRES', 1, true, true, 30, '631', '',
     'EMPLOYE.HEURES_SUP', 'SI(MOIS.HEURES_NORMALES > 0; RUB.SALBASE.MONTANT / MOIS.HEURES_NORMALES; 0)',
     '100 + CONST.TAUX_HS', 'ARRONDI(NOMBRE * BASE * TAUX / 100; 2)', NULL),
    ('CNAS', 'RETENUE SECURITE SOCIALE', 2, false, true, 100, '431', 'CNAS',
     NULL, 'BASE_COTISABLE', 'CONST.TAUX_CNAS_SAL', 'ARRONDI(BASE * TAUX / 100; 2)',
     'ARRONDI(BASE * CONST.TAUX_CNAS_PAT / 100; 2)'),
    ('IRG', 'IMPOT SUR LE REVENU GLOBAL', 2, false, false, 200, '442', 'IRG',
     NULL, 'BASE_IMPOSABLE', NULL, 'ARRONDI(BAREME(IRG; BASE); 2)', NULL),
    ('RETPRET', 'RETENUE SUR PRETS ET AVANCES', 2, false, false, 300, '425', '',
     NULL, NULL, NULL, 'EMPLOYE.RETENUE_PRET', NULL)
ON CONFLICT (code) DO NOTHING;
