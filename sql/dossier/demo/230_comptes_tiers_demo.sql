-- Third-party accounts: the sales documents feed the main client account, two representatives
-- (one of the field staff) with their clients, an opening balance of a client, an invoice of a
-- represented client, and a client payment by transfer into the BDL bank account through its
-- payment mode. The delivery notes grouped with their invoice come with the link demo.

INSERT INTO doccomptecli (id, codecat_id, catfact_id)
VALUES ('0190a1b2-0230-7000-8001-000000000001', '0190a1b2-0130-7000-8003-000000000001',
        '0190a1b2-0070-7000-8001-000000000001'),
       ('0190a1b2-0230-7000-8001-000000000002', '0190a1b2-0130-7000-8003-000000000001',
        '0190a1b2-0070-7000-8001-000000000002'),
       ('0190a1b2-0230-7000-8001-000000000003', '0190a1b2-0130-7000-8003-000000000001',
        '0190a1b2-0070-7000-8001-000000000003'),
       ('0190a1b2-0230-7000-8001-000000000004', '0190a1b2-0130-7000-8003-000000000001',
        '0190a1b2-0070-7000-8001-000000000011'),
       ('0190a1b2-0230-7000-8001-000000000005', '0190a1b2-0130-7000-8003-000000000001',
        '0190a1b2-0070-7000-8001-000000000012'),
       ('0190a1b2-0230-7000-8001-000000000006', '0190a1b2-0130-7000-8003-000000000001',
        '0190a1b2-0070-7000-8001-000000000013')
ON CONFLICT (id) DO NOTHING;

UPDATE client SET isrepresentant = 'O'
WHERE id IN ('0190a1b2-0095-7000-8003-000000000003', '0190a1b2-0101-7000-8001-000000000002');
UPDATE client SET coderep_id = '0190a1b2-0095-7000-8003-000000000003'
WHERE id = '0190a1b2-0175-7000-8001-000000000001' AND coderep_id IS NULL;
UPDATE client SET coderep_id = '0190a1b2-0101-7000-8001-000000000002'
WHERE id IN ('0190a1b2-0095-7000-8003-000000000002', '0190a1b2-0195-7000-8002-000000000002')
  AND coderep_id IS NULL;

INSERT INTO reglement (id, modereglement, libelle, codecompte_id)
VALUES ('0190a1b2-0230-7000-8002-000000000001', 'Virement BDL', 'Virement bancaire BDL Blida',
        '0190a1b2-0070-7000-800a-000000000003')
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, coderep_id, mag_id, codereglement_id,
                     modereglement, montantht, tva, ttc, montantpaye, designation, codeperiode_id)
VALUES
    ('0190a1b2-0230-7000-8003-000000000001', 12, '0190a1b2-0130-7000-8002-000000000001',
     'SI' || to_char(current_date - interval '1 year', 'YY') || '/00001',
     date_trunc('year', current_date) - interval '1 year' + interval '8 hours',
     '0190a1b2-0095-7000-8003-000000000002', NULL, '0190a1b2-0070-7000-8006-000000000001',
     NULL, '', 0, 0, 45000, 0, 'Solde initial au 01/01/' || (extract(year FROM current_date)::integer - 1),
     '0190a1b2-0275-7000-8000-000000000001'),
    ('0190a1b2-0230-7000-8003-000000000002', 1, '0190a1b2-0070-7000-8001-000000000001', 'FV26/00060',
     '2026-12-10 10:30', '0190a1b2-0095-7000-8003-000000000002', '0190a1b2-0101-7000-8001-000000000002',
     '0190a1b2-0070-7000-8006-000000000001', NULL, '', 60000, 11400, 71400, 0, 'Vente carrelage',
     '0190a1b2-0060-7000-8000-000000000001'),
    ('0190a1b2-0230-7000-8003-000000000003', 13, '0190a1b2-0070-7000-8001-000000000031', 'RC26/00020',
     '2026-12-12 11:00', '0190a1b2-0095-7000-8003-000000000002', '0190a1b2-0101-7000-8001-000000000002',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0230-7000-8002-000000000001', 'Virement BDL', 0, 0,
     50000, 0, 'Virement sur FV26/00060', '0190a1b2-0060-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;

-- The categories now feeding the main account: the movements of their documents are rebuilt.
SELECT public.comptemvt_rebatir(ARRAY(SELECT f.id FROM facture f));
