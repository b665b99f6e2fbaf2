-- Demo rows of the accounting closing: last year's exercise was closed by the administrator,
-- every month locked, and its closing made this year's opening piece (JAN-yy/00001), which the
-- closing screen shows as made by the one and received by the other. This year's months stay
-- open: January holds drafts, which a lock would strand.
UPDATE periodeclotures
SET compta_anouveaux_id = '0190a1b2-0275-7000-8002-000000000003',
    compta_cloture_par = '018f0000-0000-7000-8000-000000000021',
    compta_verrou_mois = datefin::date
WHERE id = '0190a1b2-0275-7000-8000-000000000001' AND compta_anouveaux_id IS NULL
  AND EXISTS (SELECT 1 FROM comptapieces WHERE id = '0190a1b2-0275-7000-8002-000000000003')
  AND EXISTS (SELECT 1 FROM utilisateurs WHERE id = '018f0000-0000-7000-8000-000000000021');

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
