-- What the dashboards' clients paid and what was paid to their suppliers, as payment documents
-- settling the documents they pay (one link a document, as "Ajouter Regl Doc" makes them), so that
-- a third party's account and its auxiliary account in the books tell the same story: each sale
-- older than two months is received in cash five days after it, except those of the client that
-- pays late since July; each purchase is paid in cash at the end of its month, seven tenths of it
-- rounded to the thousand (the rest stays owed, the suppliers' credit). Written after the headers
-- are computed (298), so that each payment is its document's final amount; fixed keys keep the
-- script idempotent.

-- customer receipts (kind 13, "Règlement client")
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, coderep_id, mag_id,
                     commercial_id, codereglement_id, modereglement, designation, montantht, tva, ttc, montantpaye)
SELECT ('0190a1b2-0299-7000-8001-' || right(f.id::text, 12))::uuid, 13, '0190a1b2-0070-7000-8001-000000000031',
       f.codeperiode_id, 'RC' || substr(f.numfact, 3), f.datefact + interval '5 days 5 hours', f.codecli_id,
       f.coderep_id, f.mag_id, f.commercial_id, '0190a1b2-0095-7000-8002-000000000001', 'Espèces',
       'Règlement ' || f.numfact, 0, 0, f.ttc, f.ttc
FROM facture f
WHERE f.id::text LIKE '0190a1b2-0290-7000-8003-%' AND f.typex = 1 AND f.datesuppression IS NULL AND f.ttc > 0
  AND f.datefact < date '2026-10-01'
  AND NOT (f.codecli_id = '0190a1b2-0100-7000-8001-000000000002' AND f.datefact >= date '2026-07-01')
ON CONFLICT (id) DO NOTHING;

-- supplier payments (kind 14, "Règlement fournisseur")
INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, mag_id, codereglement_id,
                     modereglement, designation, montantht, tva, ttc, montantpaye)
SELECT ('0190a1b2-0299-7000-8002-' || right(f.id::text, 12))::uuid, 14, '0190a1b2-0070-7000-8001-000000000033',
       f.codeperiode_id, 'RF' || substr(f.numfact, 3),
       date_trunc('month', f.datefact) + interval '1 month' - interval '1 day' + interval '17 hours', f.codecli_id,
       f.mag_id, '0190a1b2-0095-7000-8002-000000000001', 'Espèces', 'Acompte sur ' || f.numfact, 0, 0, p.montant,
       p.montant
FROM facture f
CROSS JOIN LATERAL (SELECT round((f.ttc * 0.7)::numeric, -3)::double precision AS montant) p
WHERE f.id::text LIKE '0190a1b2-0290-7000-8005-%' AND f.typex = 3 AND f.datesuppression IS NULL AND p.montant > 0
ON CONFLICT (id) DO NOTHING;

-- each payment settles its document
INSERT INTO lienfact (id, codefactcopie_id, codefactcolle_id, codeperiode_id)
SELECT ('0190a1b2-0299-7000-' || CASE r.typex WHEN 13 THEN '8003-' ELSE '8004-' END || right(r.id::text, 12))::uuid,
       f.id, r.id, r.codeperiode_id
FROM facture r
JOIN facture f ON f.id = ('0190a1b2-0290-7000-' || CASE r.typex WHEN 13 THEN '8003-' ELSE '8005-' END
                          || right(r.id::text, 12))::uuid
WHERE (r.id::text LIKE '0190a1b2-0299-7000-8001-%' OR r.id::text LIKE '0190a1b2-0299-7000-8002-%')
ON CONFLICT (id) DO NOTHING;
