-- A production run of the demo: record PRD00001 of the current exercise with its production
-- document (parpaings made from cement), one charge document (workshop labour) spread over it,
-- and the composition it uses.
UPDATE production SET codeperiode_id = '0190a1b2-0060-7000-8000-000000000001', modecalcul = 0,
       iduser_id = '018f0000-0000-7000-8000-000000000021', noeud = public.get_current_noeud(),
       dateprod = date_trunc('year', current_date) + interval '4 days 8 hours'
WHERE id IN ('0190a1b2-0165-7000-8003-000000000001', '0190a1b2-0165-7000-8003-000000000002')
  AND codeperiode_id IS NULL;

-- The production is made at the central store, from its components and into its stock.
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, designation, montantht, ttc, mag_id)
VALUES
    ('0190a1b2-0225-7000-8001-000000000001', 11, '0190a1b2-0070-7000-8001-000000000052',
     '0190a1b2-0060-7000-8000-000000000001', 'COMP-0001', date_trunc('year', current_date) + interval '1 day',
     'Composition parpaing 15', 0, 0, NULL),
    ('0190a1b2-0225-7000-8001-000000000002', 9, '0190a1b2-0070-7000-8001-000000000051',
     '0190a1b2-0060-7000-8000-000000000001', 'BP-0001',
     date_trunc('year', current_date) + interval '4 days 9 hours', 'Production parpaings semaine 1', 30000, 30000,
     '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0225-7000-8001-000000000003', 15, '0190a1b2-0070-7000-8001-000000000045',
     '0190a1b2-0060-7000-8000-000000000001', 'MO-0001',
     date_trunc('year', current_date) + interval '6 days', 'Main-d''œuvre atelier semaine 1', 4500, 4500, NULL)
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, prixuht, montantht, nordre, mag_id) VALUES
    ('0190a1b2-0225-7000-8002-000000000001', 9, '0190a1b2-0225-7000-8001-000000000002',
     '0190a1b2-0125-7000-800a-000000000001', 1000, 24, 24000, 1, '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0225-7000-8002-000000000002', 9, '0190a1b2-0225-7000-8001-000000000002',
     '0190a1b2-0125-7000-800a-000000000002', 200, 30, 6000, 2, '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0225-7000-8002-000000000003', -9, '0190a1b2-0225-7000-8001-000000000002',
     '0190a1b2-0125-7000-800a-000000000003', 60, 500, 30000, 3, '0190a1b2-0070-7000-8006-000000000001')
ON CONFLICT (id) DO NOTHING;

INSERT INTO lien_production_fact (id, codeprod_id, codefact_id, noeud) VALUES
    ('0190a1b2-0225-7000-8003-000000000001', '0190a1b2-0165-7000-8003-000000000001',
     '0190a1b2-0225-7000-8001-000000000002', public.get_current_noeud()),
    ('0190a1b2-0225-7000-8003-000000000002', '0190a1b2-0165-7000-8003-000000000001',
     '0190a1b2-0225-7000-8001-000000000003', public.get_current_noeud())
ON CONFLICT DO NOTHING;
INSERT INTO lien_prod_compos (id, codeprod_id, codecompos_id, noeud) VALUES
    ('0190a1b2-0225-7000-8004-000000000001', '0190a1b2-0165-7000-8003-000000000001',
     '0190a1b2-0225-7000-8001-000000000001', public.get_current_noeud())
ON CONFLICT DO NOTHING;

INSERT INTO comptajournaux (id, codejournal, libelle, typex) VALUES
    ('0190a1b2-0225-7000-8005-000000000001', 'OD', 'Opérations diverses', 5),
    ('0190a1b2-0225-7000-8005-000000000002', 'STK', 'Stocks et inventaires', 10)
ON CONFLICT (id) DO NOTHING;

SELECT public.recalculchargeprod('0190a1b2-0165-7000-8003-000000000001')
WHERE NOT EXISTS (SELECT 1 FROM listfacture WHERE id = '0190a1b2-0225-7000-8002-000000000001'
                  AND coalesce(chargeglobale, 0) <> 0);
