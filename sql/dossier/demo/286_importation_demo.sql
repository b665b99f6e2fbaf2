-- An import file of cement bags bought in euros from a foreign supplier, cleared through customs
-- (declaration D10 and its receipt) and handled by a forwarding agent: two charge documents linked
-- to it, one of each kind, as the import editor's save links them; and a second salary payment so
-- that the charges list of employees shows more than one month.

INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, adresse, ville) VALUES
    ('0190a1b2-0286-7000-8001-000000000001', 'FE0001', 'Cementos del Sur SL', 2,
     '0190a1b2-0070-7000-8005-000000000004', 'Calle del Puerto 12', 'Valencia'),
    ('0190a1b2-0286-7000-8001-000000000002', 'DOU001', 'Recette des douanes Alger-Port', 6,
     '01a052fd-9ba8-7c42-9214-7a6430776988', 'Port d''Alger', 'Alger'),
    ('0190a1b2-0286-7000-8001-000000000003', 'TRA001', 'Transit Mitidja SARL', 6,
     '01a052fd-9ba8-7c05-b9d0-b10dc672b49c', 'Zone portuaire', 'Alger')
ON CONFLICT (id) DO NOTHING;

-- The import: 2 000 bags at 4.60 € at 148.50 DA; the customs receipt of 1 520 000 DA HT and
-- 288 800 DA of VAT, the forwarding agent's 85 000 DA HT.
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id,
                     codereglement_id, modereglement, designation, numfour, datefournis, monnaie, d3cours,
                     transport, d3num, dated3, d3ht, d3tva, taxe, montantht, totaldevise, ttc, montantpaye)
SELECT '0190a1b2-0286-7000-8002-000000000001', 5, '0190a1b2-0070-7000-8001-000000000014',
       '0190a1b2-0060-7000-8000-000000000001', 'DI26/00003', current_date - 20,
       '0190a1b2-0286-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
       '0190a1b2-0095-7000-8002-000000000003', 'Crédit 30 jours', 'Ciment CEM II en sacs',
       'CDS-2026-0418', current_date - 35, '€', 148.5, 950, 'D10-2026-004512', current_date - 18,
       1520000, 288800, 1520000, 1366200, 9200, 2971200, 0
WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = '0190a1b2-0286-7000-8002-000000000001');

INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite,
                         prixuht, montantht, thtdevise, puadevise, nordre)
SELECT '0190a1b2-0286-7000-8003-000000000001', 5, '0190a1b2-0286-7000-8002-000000000001',
       '0190a1b2-0060-7000-8000-000000000001', '0190a1b2-0185-7000-8001-000000000001',
       '0190a1b2-0070-7000-8006-000000000001', 2000, 2000, 683.1, 1366200, 9200, 4.6, 1
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = '0190a1b2-0286-7000-8003-000000000001');

-- The customs charge carries the receipt of the header; the forwarding charge is paid by cheque.
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id,
                     codereglement_id, modereglement, designation, montantht, tva, ttc, montantpaye, verrou)
SELECT v.id::uuid, 15, v.cat::uuid, '0190a1b2-0060-7000-8000-000000000001', v.num, current_date - v.jours,
       v.cli::uuid, '0190a1b2-0070-7000-8006-000000000001', v.regl::uuid, v.mode, v.des, v.ht, v.tva,
       v.ht + v.tva, v.ht + v.tva, true
FROM (VALUES
    ('0190a1b2-0286-7000-8002-000000000002', '0190a1b2-0070-7000-8001-000000000044', 'D10-2026-004512', 18,
     '0190a1b2-0286-7000-8001-000000000002', '0190a1b2-0095-7000-8002-000000000002', 'Chèque',
     'Quittance de douane D10', 1520000.0, 288800.0),
    ('0190a1b2-0286-7000-8002-000000000003', '0190a1b2-0070-7000-8001-000000000043', 'TM-26-0871', 16,
     '0190a1b2-0286-7000-8001-000000000003', '0190a1b2-0095-7000-8002-000000000002', 'Chèque',
     'Transit et passage portuaire', 85000.0, 16150.0)
) AS v (id, cat, num, jours, cli, regl, mode, des, ht, tva)
WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = v.id::uuid);

INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id) VALUES
    ('0190a1b2-0286-7000-8004-000000000001', '0190a1b2-0286-7000-8002-000000000002',
     '0190a1b2-0286-7000-8002-000000000001', '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0286-7000-8004-000000000002', '0190a1b2-0286-7000-8002-000000000003',
     '0190a1b2-0286-7000-8002-000000000001', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

-- Last month's salary payment of the same employee.
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id,
                     codereglement_id, modereglement, designation, ttc, montantpaye, metadata)
SELECT '0190a1b2-0286-7000-8002-000000000004', 16, '0190a1b2-0070-7000-8001-000000000034',
       '0190a1b2-0060-7000-8000-000000000001', 'PS26/00001', current_date - 32,
       '0190a1b2-0101-7000-8001-000000000001', '0190a1b2-0070-7000-8006-000000000001',
       '0190a1b2-0095-7000-8002-000000000002', 'Chèque', 'Salaire du mois précédent', 61500, 61500,
       '{"paie": "salaire"}'::jsonb
WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = '0190a1b2-0286-7000-8002-000000000004');
