-- Demo employee files: the category of the employees' third parties (older than the commercials',
-- so new files take it), five employees of the demo employer with their contracts (one amended in
-- mid-year, one ended), children and an opening leave adjustment. Their third parties and
-- matricules are given by the dossier when the files are written.

INSERT INTO catclient (id, categorie, typex, fmtcode, cpnumero, datecreation)
VALUES ('0190a1b2-0290-7000-8001-000000000001', 'Personnel', 7, 'SAL###', '421000', '2020-01-01 08:00')
ON CONFLICT (id) DO NOTHING;

INSERT INTO employe (id, codemploy_id, nom, prenom, adresse, codepostal, datenais, lieunais, communenais,
                     wilayanais, nationalite, sexe, etatcivil, nbrenfant, noss, daterecrut, tel, email, anemregul,
                     rib, cpnumero)
SELECT v.id::uuid, '0190a1b2-0280-7000-8001-000000000001', v.nom, v.prenom, v.adresse, v.cp, v.naissance::date,
       v.lieu, v.lieu, v.wilaya, 'ALGERIENNE', v.sexe, v.etat, v.enfants, v.noss, v.recrut::date, v.tel, v.email, 'O',
       v.rib, '421000'
FROM (VALUES
    ('0190a1b2-0290-7000-8002-000000000001', 'MEZIANE', 'Yacine', 'Cité 500 logements, bt 12', '16050', '1984-03-12',
     'ALGER', 'ALGER', 'M', 'M', 2, '841234567890', '2019-09-01', '0550 11 22 33', 'y.meziane@velmor-demo.dz',
     '00799999001234567890'),
    ('0190a1b2-0290-7000-8002-000000000002', 'BOUZID', 'Nadia', '14 rue Larbi Ben M''hidi', '09000', '1990-07-25',
     'BLIDA', 'BLIDA', 'F', 'C', 0, '901234567891', '2021-02-15', '0661 44 55 66', NULL, '00799999001234567891'),
    ('0190a1b2-0290-7000-8002-000000000003', 'HAMDI', 'Rachid', 'Lotissement El Amel n° 7', '35000', '1978-11-02',
     'BOUMERDES', 'BOUMERDES', 'M', 'M', 3, '781234567892', '2015-01-05', '0770 12 34 56', NULL,
     '00799999001234567892'),
    ('0190a1b2-0290-7000-8002-000000000004', 'SAIDI', 'Amina', 'Haï El Djamila, villa 3', '16000', '1995-05-18',
     'ALGER', 'ALGER', 'F', 'C', 0, '951234567893', '2024-03-01', '0555 98 76 54', NULL, NULL),
    ('0190a1b2-0290-7000-8002-000000000005', 'KACI', 'Mourad', '22 boulevard Colonel Amirouche', '15000',
     '1988-01-30', 'TIZI OUZOU', 'TIZI OUZOU', 'M', 'D', 1, '881234567894', '2022-06-01', '0698 00 11 22', NULL,
     '00799999001234567894')
) AS v (id, nom, prenom, adresse, cp, naissance, lieu, wilaya, sexe, etat, enfants, noss, recrut, tel, email, rib)
WHERE NOT EXISTS (SELECT 1 FROM employe e WHERE e.id = v.id::uuid);

INSERT INTO mvtemploye (id, employe_id, dateentree, datesortie, codecat_id, qualite, typecontrat, dureecontrat, salaire,
                        panier, nbhrtrav, motif)
SELECT v.id::uuid, v.emp::uuid, v.entree::date, v.sortie::date, v.cat::uuid, v.poste, v.contrat, v.duree, v.salaire,
       v.panier, 8, v.motif
FROM (VALUES
    -- a manager, raised on the first of July of last year: the first contract ends the day before
    ('0190a1b2-0290-7000-8003-000000000001', '0190a1b2-0290-7000-8002-000000000001', '2019-09-01',
     (date_trunc('year', current_date) - interval '6 months' - interval '1 day')::date::text,
     '0190a1b2-0280-7000-8002-000000000001', 'RESPONSABLE COMPTABLE', 'CDI', NULL::integer, 95000, 300,
     'Avenant / changement de conditions'),
    ('0190a1b2-0290-7000-8003-000000000002', '0190a1b2-0290-7000-8002-000000000001',
     (date_trunc('year', current_date) - interval '6 months')::date::text, NULL,
     '0190a1b2-0280-7000-8002-000000000001', 'RESPONSABLE COMPTABLE', 'CDI', NULL, 110000, 300, NULL),
    ('0190a1b2-0290-7000-8003-000000000003', '0190a1b2-0290-7000-8002-000000000002', '2021-02-15', NULL,
     '0190a1b2-0280-7000-8002-000000000002', 'AGENT COMMERCIAL', 'CDI', NULL, 48000, 250, NULL),
    ('0190a1b2-0290-7000-8003-000000000004', '0190a1b2-0290-7000-8002-000000000003', '2015-01-05', NULL,
     '0190a1b2-0280-7000-8002-000000000002', 'MAGASINIER', 'CDI', NULL, 52000, 250, NULL),
    -- a fixed-term contract that ended
    ('0190a1b2-0290-7000-8003-000000000005', '0190a1b2-0290-7000-8002-000000000004', '2024-03-01', '2025-02-28',
     '0190a1b2-0280-7000-8002-000000000002', 'ASSISTANTE ADMINISTRATIVE', 'CDD', 365, 42000, 250,
     'Fin de contrat'),
    ('0190a1b2-0290-7000-8003-000000000006', '0190a1b2-0290-7000-8002-000000000005', '2022-06-01', NULL,
     '0190a1b2-0280-7000-8002-000000000002', 'CHAUFFEUR LIVREUR', 'CDI', NULL, 45000, 250, NULL)
) AS v (id, emp, entree, sortie, cat, poste, contrat, duree, salaire, panier, motif)
WHERE NOT EXISTS (SELECT 1 FROM mvtemploye m WHERE m.id = v.id::uuid);

INSERT INTO enfantemploye (id, employe_id, prenom, datenais, lieunais, sexe, scolarise)
VALUES ('0190a1b2-0290-7000-8004-000000000001', '0190a1b2-0290-7000-8002-000000000001', 'Lina', '2012-04-10', 'ALGER', 'F', 'O'),
       ('0190a1b2-0290-7000-8004-000000000002', '0190a1b2-0290-7000-8002-000000000001', 'Adam', '2016-09-22', 'ALGER', 'M', 'O'),
       ('0190a1b2-0290-7000-8004-000000000003', '0190a1b2-0290-7000-8002-000000000003', 'Sofiane', '2005-01-14', 'BOUMERDES', 'M', 'N'),
       ('0190a1b2-0290-7000-8004-000000000004', '0190a1b2-0290-7000-8002-000000000003', 'Meriem', '2009-06-03', 'BOUMERDES', 'F', 'O'),
       ('0190a1b2-0290-7000-8004-000000000005', '0190a1b2-0290-7000-8002-000000000003', 'Ilyes', '2014-12-19', 'ALGER', 'M', 'O'),
       ('0190a1b2-0290-7000-8004-000000000006', '0190a1b2-0290-7000-8002-000000000005', 'Yanis', '2018-03-08', 'TIZI OUZOU', 'M', 'O')
ON CONFLICT (id) DO NOTHING;

INSERT INTO congeajust (id, employe_id, dateeffet, jours, motif)
VALUES ('0190a1b2-0290-7000-8005-000000000001', '0190a1b2-0290-7000-8002-000000000003', '2024-07-01', 12.5,
        'Reprise du solde à l''ouverture du dossier')
ON CONFLICT (id) DO NOTHING;
