-- The demo's analytic follow-up on the current exercise: the January entries allocated on the axis
-- "Centres" (the staff costs to the workshop, other charges to maintenance, sales to the commercial
-- section; the goods bought are stocked, outside the analytic classes), a second axis "Productions" whose sections stand for the two
-- production records and takes the payroll of January and February, the annual budgets of the
-- workshop and of the commercial section, and the second production record still running: its
-- production document (components consumed, part of the output put into stock) made from the
-- manufacturing order in progress, with its labour charge. The work-in-progress and variation
-- accounts join the chart.

INSERT INTO comptacomptes (cpnumero, libcompte, classe, estanalytique)
SELECT v.n, v.l, v.c, false
FROM (VALUES ('331', 'Produits en cours', 3), ('723', 'Variation des en-cours de production', 7)) v(n, l, c)
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = v.n);

INSERT INTO compta_analyt_axes (id, code, libelle, ordre, classes, obligatoire, mode_controle, source_metier, actif)
VALUES ('0190a1b2-0278-7000-8000-000000000001', 'PRODUCTIONS', 'Productions', 2, '{6}', false, 'avertir',
        'production', true)
ON CONFLICT (id) DO NOTHING;

INSERT INTO compta_analyt_sections (id, axe_id, code, libelle, nature, imputable, source_metier, source_id)
VALUES ('0190a1b2-0278-7000-8001-000000000001', '0190a1b2-0278-7000-8000-000000000001', 'PRD00001',
        'Parpaings de 15 - semaine 1', 'principale', true, 'production', '0190a1b2-0165-7000-8003-000000000001'),
       ('0190a1b2-0278-7000-8001-000000000002', '0190a1b2-0278-7000-8000-000000000001', 'PRD00002',
        'Parpaings de 20 - semaine 1', 'principale', true, 'production', '0190a1b2-0165-7000-8003-000000000002')
ON CONFLICT DO NOTHING;

-- The January entries on the axis "Centres": one share per (entry, section), the last share of an
-- entry taking the rounding remainder.
INSERT INTO compta_analyt_ventilations (id, ecriture_id, axe_id, section_id, debit, credit, origine, motif)
SELECT md5('demo-ventilation-' || e.id || '-' || s.section)::uuid, e.id, '0190a1b2-0276-7000-8000-000000000001',
       s.section::uuid,
       CASE WHEN s.reste THEN e.debit - round(e.debit * (1 - s.part), 2) ELSE round(e.debit * s.part, 2) END,
       CASE WHEN s.reste THEN e.credit - round(e.credit * (1 - s.part), 2) ELSE round(e.credit * s.part, 2) END,
       'saisie', 'Ventilation de janvier'
FROM comptaecritures e
JOIN comptapieces p ON p.id = e.piece_id
CROSS JOIN LATERAL (
    SELECT * FROM (VALUES
        ('63', '0190a1b2-0276-7000-8001-000000000004', 1.0, true),
        ('61', '0190a1b2-0276-7000-8001-000000000002', 1.0, true),
        ('62', '0190a1b2-0276-7000-8001-000000000002', 1.0, true),
        ('70', '0190a1b2-0276-7000-8001-000000000005', 1.0, true)) r(classe, section, part, reste)
    WHERE starts_with(e.compte, r.classe)) s
WHERE p.periode_id = '0190a1b2-0060-7000-8000-000000000001' AND p.statut = 'validee'
  -- the pieces of the demo scripts before this one (the opening and sample pieces, the three
  -- months of the journals), so that a second load finds the same
  AND (left(p.id::text, 13) IN ('0190a1b2-0275', '0190a1b2-0276', '0190a1b2-0277')
       OR p.id IN (SELECT md5('demo-consultation-piece-' || g)::uuid FROM generate_series(1, 95) g))
  AND p.date_comptable < date_trunc('year', p.date_comptable) + interval '1 month'
  AND e.id <> '0190a1b2-0275-7000-8003-000000000011'
  AND NOT EXISTS (SELECT 1 FROM compta_analyt_ventilations v
                  WHERE v.ecriture_id = e.id AND v.axe_id = '0190a1b2-0276-7000-8000-000000000001'
                    AND v.id <> md5('demo-ventilation-' || e.id || '-' || s.section)::uuid)
ON CONFLICT (id) DO NOTHING;

-- The payroll of January to the first record, of February 60 / 40 to both.
INSERT INTO compta_analyt_ventilations (id, ecriture_id, axe_id, section_id, debit, credit, origine, motif)
SELECT md5('demo-ventilation-prod-' || e.id || '-' || s.section)::uuid, e.id,
       '0190a1b2-0278-7000-8000-000000000001', s.section::uuid,
       CASE WHEN s.reste THEN e.debit - round(e.debit * (1 - s.part), 2) ELSE round(e.debit * s.part, 2) END, 0,
       'saisie', 'Main-d''oeuvre des productions'
FROM comptaecritures e
JOIN comptapieces p ON p.id = e.piece_id
CROSS JOIN LATERAL (
    SELECT * FROM (VALUES
        (1, '0190a1b2-0278-7000-8001-000000000001', 1.0, true),
        (2, '0190a1b2-0278-7000-8001-000000000001', 0.6, false),
        (2, '0190a1b2-0278-7000-8001-000000000002', 0.4, true)) r(mois, section, part, reste)
    WHERE r.mois = extract(month FROM p.date_comptable)) s
WHERE p.periode_id = '0190a1b2-0060-7000-8000-000000000001' AND p.statut = 'validee'
  AND (left(p.id::text, 13) IN ('0190a1b2-0275', '0190a1b2-0276', '0190a1b2-0277')
       OR p.id IN (SELECT md5('demo-consultation-piece-' || g)::uuid FROM generate_series(1, 95) g))
  AND starts_with(e.compte, '63') AND e.debit > 0
ON CONFLICT (id) DO NOTHING;

-- The annual budgets, twelve months each.
SELECT public.compta_analyt_repartir_budget_annuel('0190a1b2-0060-7000-8000-000000000001',
           '0190a1b2-0276-7000-8000-000000000001', s.section, NULL, s.charges, s.produits)
FROM (VALUES ('0190a1b2-0276-7000-8001-000000000004'::uuid, 3600000::double precision, 0::double precision),
             ('0190a1b2-0276-7000-8001-000000000005'::uuid, 1200000, 12000000)) s(section, charges, produits)
WHERE EXISTS (SELECT 1 FROM periodeclotures WHERE id = '0190a1b2-0060-7000-8000-000000000001'
                                              AND NOT compta_cloture)
  -- once: a second load keeps the budgets as the first one (or the user) left them
  AND NOT EXISTS (SELECT 1 FROM compta_analyt_budgets b
                  WHERE b.periode_id = '0190a1b2-0060-7000-8000-000000000001'
                    AND b.axe_id = '0190a1b2-0276-7000-8000-000000000001' AND b.section_id = s.section);

-- The second record still running: made from the order in progress (OF-0003), 40 t of cement
-- drawn, 200 blocks put into stock so far, the labour of the week charged.
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, designation, montantht, ttc, mag_id)
VALUES
    ('0190a1b2-0278-7000-8002-000000000001', 9, '0190a1b2-0070-7000-8001-000000000051',
     '0190a1b2-0060-7000-8000-000000000001', 'BP-0002', current_date - 1, 'Production parpaings de 20 en cours',
     6000, 6000, '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0278-7000-8002-000000000002', 15, '0190a1b2-0070-7000-8001-000000000045',
     '0190a1b2-0060-7000-8000-000000000001', 'MO-0002', current_date - 1, 'Main-d''œuvre parpaings de 20', 2500,
     2500, NULL)
ON CONFLICT (id) DO NOTHING;

-- made at the central store, as the order it comes from
INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, prixuht, montantht, nordre, mag_id) VALUES
    ('0190a1b2-0278-7000-8003-000000000001', 9, '0190a1b2-0278-7000-8002-000000000001',
     '0190a1b2-0125-7000-800a-000000000002', 200, 30, 6000, 1, '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0278-7000-8003-000000000002', -9, '0190a1b2-0278-7000-8002-000000000001',
     '0190a1b2-0125-7000-800a-000000000003', 40, 500, 20000, 2, '0190a1b2-0070-7000-8006-000000000001')
ON CONFLICT (id) DO NOTHING;

INSERT INTO lien_production_fact (id, codeprod_id, codefact_id, noeud) VALUES
    ('0190a1b2-0278-7000-8004-000000000001', '0190a1b2-0165-7000-8003-000000000002',
     '0190a1b2-0278-7000-8002-000000000001', public.get_current_noeud()),
    ('0190a1b2-0278-7000-8004-000000000002', '0190a1b2-0165-7000-8003-000000000002',
     '0190a1b2-0278-7000-8002-000000000002', public.get_current_noeud())
ON CONFLICT DO NOTHING;

-- The order names the document it produced through their link (the order's row follows it).
INSERT INTO lienfact (id, codeperiode_id, codefactcopie_id, codefactcolle_id)
VALUES ('0190a1b2-0278-7000-8005-000000000001', '0190a1b2-0060-7000-8000-000000000001',
        '0190a1b2-0265-7000-8001-000000000003', '0190a1b2-0278-7000-8002-000000000001')
ON CONFLICT (id) DO NOTHING;
