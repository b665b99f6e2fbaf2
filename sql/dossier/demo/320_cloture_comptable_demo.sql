-- The chart's accounts that the closing carries the result to, and those the fixed assets'
-- depreciation is posted on, so that the diagnostic of the demo finds no entry on an unknown
-- account.
INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp)
SELECT v.id::uuid, v.cpnumero, v.libcompte, left(v.cpnumero, 1)::integer, v.nature,
       (SELECT p.cpnumero FROM comptacomptes p
        WHERE length(p.cpnumero) < length(v.cpnumero) AND starts_with(v.cpnumero, p.cpnumero)
        ORDER BY length(p.cpnumero) DESC LIMIT 1)
FROM (VALUES ('0190a1b2-0320-7000-8000-000000000001', '120', 'Résultat de l''exercice (bénéfice)', 'P'),
             ('0190a1b2-0320-7000-8000-000000000002', '129', 'Résultat de l''exercice (perte)', 'P'),
             ('0190a1b2-0320-7000-8000-000000000003', '681',
              'Dotations aux amortissements, provisions et pertes de valeur', 'C'),
             ('0190a1b2-0320-7000-8000-000000000004', '2818',
              'Amortissements des autres immobilisations corporelles', 'A')) v (id, cpnumero, libcompte, nature)
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = v.cpnumero);
