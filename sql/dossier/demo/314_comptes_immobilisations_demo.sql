-- The accounts the demo's fixed assets post on join the chart before the assets are recorded:
-- the depreciation of the equipment and of the other tangible assets, and their charge.

INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp)
SELECT v.n, v.l, v.c, v.nat, v.p
FROM (VALUES ('2815', 'Amortissement des installations techniques, matériel et outillage', 2, 'A', '28'),
             ('2818', 'Amortissement des autres immobilisations corporelles', 2, 'A', '28'),
             ('681', 'Dotations aux amortissements, provisions et pertes de valeur', 6, 'C', '68'))
     v(n, l, c, nat, p)
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = v.n);
