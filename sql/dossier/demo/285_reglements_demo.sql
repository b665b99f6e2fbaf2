-- Payments of the four kinds (two made from invoices), an advance on salary and the month's
-- salary payment, an opening stock of the central store and a cession from the central store to
-- the Boufarik depot. The third parties' opening balances of this exercise are the previous
-- one's closing balances, which the year-end closing carries (330).

INSERT INTO catfacture (id, categorie, typex) VALUES
    ('0190a1b2-0285-7000-8001-000000000002', 'Stock initial', 8),
    ('0190a1b2-0285-7000-8001-000000000003', 'Cession inventaire', 7)
ON CONFLICT (id) DO NOTHING;

-- The charge supplier, and each store's own third-party record (the third party of a cession).
INSERT INTO client (id, codeclient, raisonsociale, typex, mag_id) VALUES
    ('0190a1b2-0285-7000-8002-000000000001', 'CH0001', 'SONELGAZ Blida', 6, NULL),
    ('0190a1b2-0285-7000-8002-000000000002', 'MAG001', 'Magasin central Blida', 4,
     '0190a1b2-0070-7000-8006-000000000001'),
    ('0190a1b2-0285-7000-8002-000000000003', 'MAG002', 'Dépôt Boufarik', 4, '0190a1b2-0070-7000-8006-000000000002')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id, magdest_id,
                     codereglement_id, modereglement, designation, numfour, montantht, tva, ttc, montantpaye,
                     metadata)
SELECT v.id::uuid, v.t, v.cat::uuid, '0190a1b2-0060-7000-8000-000000000001', v.num,
       coalesce(current_date - v.jours, date '2026-01-01'), v.cli::uuid, '0190a1b2-0070-7000-8006-000000000001', v.dest::uuid,
       v.regl::uuid, coalesce(v.mode, ''), coalesce(v.des, ''), v.piece, v.ht, v.tva, v.ttc, v.paye, v.meta::jsonb
FROM (VALUES
    -- a customer payment of two delivery notes
    ('0190a1b2-0285-7000-8003-000000000001', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC26/00031', 6,
     '0190a1b2-0095-7000-8003-000000000001', NULL, '0190a1b2-0095-7000-8002-000000000002', 'Chèque',
     'REGL CLIENT', 'CHQ 4471203', 0.0, 0.0, 60000.0, 60000.0, NULL),
    -- a supplier payment without source document
    ('0190a1b2-0285-7000-8003-000000000002', 14, '0190a1b2-0070-7000-8001-000000000033', 'RF26/00009', 5,
     '0190a1b2-0100-7000-8001-000000000003', NULL, '0190a1b2-0095-7000-8002-000000000001', 'Espèces',
     'REGL FOURNISSEUR', '', 0.0, 0.0, 45000.0, 45000.0, NULL),
    -- a charge paid in cash: HT, VAT and TTC
    ('0190a1b2-0285-7000-8003-000000000003', 15, '0190a1b2-0070-7000-8001-000000000041', 'CH26/00012', 4,
     '0190a1b2-0285-7000-8002-000000000001', NULL, '0190a1b2-0095-7000-8002-000000000001', 'Espèces',
     'Électricité février', 'FAC 2026-0211', 21000.0, 3990.0, 24990.0, 24990.0, NULL),
    -- an advance on salary, deducted from the month's pay, and the salary payment made by payroll
    ('0190a1b2-0285-7000-8003-000000000004', 16, '0190a1b2-0070-7000-8001-000000000035', 'AV26/00003', 12,
     '0190a1b2-0101-7000-8001-000000000001', NULL, '0190a1b2-0095-7000-8002-000000000001', 'Espèces',
     'REGL EMPLOYE', '', 0.0, 0.0, 15000.0, 15000.0, '{"paie": "acompte"}'),
    ('0190a1b2-0285-7000-8003-000000000005', 16, '0190a1b2-0070-7000-8001-000000000034', 'PS26/00002', 2,
     '0190a1b2-0101-7000-8001-000000000001', NULL, '0190a1b2-0095-7000-8002-000000000002', 'Chèque',
     'Salaire du mois', '', 0.0, 0.0, 62000.0, 62000.0, '{"paie": "salaire"}'),
    -- the opening stock of the central store and a cession to the Boufarik depot
    ('0190a1b2-0285-7000-8003-000000000008', 8, '0190a1b2-0285-7000-8001-000000000002', 'STI26/00001', NULL,
     NULL, NULL, NULL, NULL, 'Stock au 1er janvier', '', 0.0, 0.0, 0.0, 0.0, NULL),
    ('0190a1b2-0285-7000-8003-000000000009', 6, '0190a1b2-0070-7000-8001-000000000021', 'TR26/00004', 3,
     '0190a1b2-0285-7000-8002-000000000003', '0190a1b2-0070-7000-8006-000000000002', NULL, NULL,
     'Réassort du dépôt', '', 0.0, 0.0, 0.0, 0.0, NULL)
) AS v (id, t, cat, num, jours, cli, dest, regl, mode, des, piece, ht, tva, ttc, paye, meta)
WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = v.id::uuid);

-- A dossier loaded before held opening balances of this exercise entered as documents, which
-- the closing now carries: gone, with their category.
DELETE FROM facture
WHERE id IN ('0190a1b2-0285-7000-8003-000000000006', '0190a1b2-0285-7000-8003-000000000007')
  AND numfact IN ('SI26/00001', 'SI26/00002');
DELETE FROM catfacture c
WHERE c.id = '0190a1b2-0285-7000-8001-000000000001' AND c.categorie = 'Soldes initiaux tiers'
  AND NOT EXISTS (SELECT 1 FROM facture f WHERE f.codecat_id = c.id);

-- A dossier loaded before: the supplier payment took a number another payment holds, and the
-- opening stock was dated in the middle of the exercise it opens.
UPDATE facture SET numfact = 'RF26/00009'
WHERE id = '0190a1b2-0285-7000-8003-000000000002' AND numfact = 'RF26/00008';
UPDATE facture SET datefact = date '2026-01-01'
WHERE id = '0190a1b2-0285-7000-8003-000000000008' AND datefact::date <> date '2026-01-01';

-- The customer payment settles two delivery notes: one link per note.
INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id) VALUES
    ('0190a1b2-0285-7000-8004-000000000001', '0190a1b2-0095-7000-8005-000000000001',
     '0190a1b2-0285-7000-8003-000000000001', '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0285-7000-8004-000000000002', '0190a1b2-0095-7000-8005-000000000002',
     '0190a1b2-0285-7000-8003-000000000001', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

-- Lines: the opening stock and the cession move the two articles of the article editor's demo.
INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, magdest_id, quantite,
                         quantunite, prixuht, montantht, nordre)
SELECT v.id::uuid, v.t, v.fact::uuid, '0190a1b2-0060-7000-8000-000000000001', v.art::uuid,
       '0190a1b2-0070-7000-8006-000000000001', v.dest::uuid, v.q, v.q, v.pu, v.q * v.pu, v.n
FROM (VALUES
    ('0190a1b2-0285-7000-8005-000000000001', 8, '0190a1b2-0285-7000-8003-000000000008',
     '0190a1b2-0185-7000-8001-000000000001', NULL, 200.0, 480.0, 1),
    ('0190a1b2-0285-7000-8005-000000000002', 8, '0190a1b2-0285-7000-8003-000000000008',
     '0190a1b2-0185-7000-8001-000000000002', NULL, 80.0, 480.0, 2),
    ('0190a1b2-0285-7000-8005-000000000003', 6, '0190a1b2-0285-7000-8003-000000000009',
     '0190a1b2-0185-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000002', 40.0, 480.0, 1)
) AS v (id, t, fact, art, dest, q, pu, n)
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = v.id::uuid);

UPDATE facture f SET montantht = s.ht
FROM (SELECT codefact_id, sum(montantht) AS ht FROM listfacture
      WHERE codefact_id = '0190a1b2-0285-7000-8003-000000000008' GROUP BY codefact_id) s
WHERE f.id = s.codefact_id AND f.montantht = 0;
