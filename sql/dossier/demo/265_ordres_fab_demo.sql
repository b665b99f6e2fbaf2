-- Manufacturing orders of the hollow block from composition COMP-0002 (2 bags of cement and 0.5 m3
-- of sand per 100 blocks), one in each status: OF-0001 draft, OF-0002 planned, OF-0003 running and
-- short of materials (90 bags of cement, more than all the stores hold; 22.5 m3 of sand of which only 3
-- lie in its material store, the rest in the second store), OF-0004 closed and executed by production
-- BP-0002, OF-0005 cancelled. Fixed keys keep the script idempotent.

INSERT INTO mvtstockart (id, catstock_id, mag_id, codeart_id, datemvt, quantite, prixunit, coutunit) VALUES
    ('0190a1b2-0265-7000-8004-000000000001', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0125-7000-800a-000000000003',
     date_trunc('year', current_date) + interval '1 day', 60, 800, 800),
    ('0190a1b2-0265-7000-8004-000000000002', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0260-7000-8001-000000000001',
     date_trunc('year', current_date) + interval '1 day', 3, 2400, 2400),
    ('0190a1b2-0265-7000-8004-000000000003', '0190a1b2-0120-7000-8002-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', '0190a1b2-0260-7000-8001-000000000001',
     date_trunc('year', current_date) + interval '1 day', 20, 2400, 2400)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, designation, mag_id)
SELECT v.id::uuid, 33, '0190a1b2-0070-7000-8001-000000000053', '0190a1b2-0060-7000-8000-000000000001', v.num,
       date_trunc('year', current_date) + v.jour * interval '1 day', v.des, '0190a1b2-0070-7000-8006-000000000001'
FROM (VALUES ('0190a1b2-0265-7000-8001-000000000001', 'OF-0001', 20, 'Parpaings chantier Bab Ezzouar'),
             ('0190a1b2-0265-7000-8001-000000000002', 'OF-0002', 15, 'Parpaings commande Cosider'),
             ('0190a1b2-0265-7000-8001-000000000003', 'OF-0003', 10, 'Parpaings stock été'),
             ('0190a1b2-0265-7000-8001-000000000004', 'OF-0004', 7, 'Parpaings semaine 2'),
             ('0190a1b2-0265-7000-8001-000000000005', 'OF-0005', 5, 'Parpaings annulés')) v(id, num, jour, des)
ON CONFLICT (id) DO NOTHING;

-- Each order: its product, then its cement and its sand, scaled from the composition.
INSERT INTO listfacture (id, typex, codefact_id, codeart_id, mag_id, quantite, quantunite, nordre, nordredup,
                         codefactartcompos_id, numdoc, compquantite, compquantunite)
SELECT ('0190a1b2-0265-7000-8002-0000000000' || o.n || l.n)::uuid, l.typex, ('0190a1b2-0265-7000-8001-00000000000'
       || o.n)::uuid, l.art::uuid, '0190a1b2-0070-7000-8006-000000000001', o.blocs * l.par / 100,
       o.blocs * l.par / 100, l.ordre, 1, '0190a1b2-0260-7000-8002-000000000001', 'COMP-0002', l.par, l.par
FROM (VALUES ('1', 1000::double precision), ('2', 1500), ('3', 4500), ('4', 500), ('5', 300)) o(n, blocs)
CROSS JOIN (VALUES ('1', 33, '0190a1b2-0125-7000-800a-000000000001', 100::double precision, 1),
                   ('2', -33, '0190a1b2-0125-7000-800a-000000000003', 2, 1),
                   ('3', -33, '0190a1b2-0260-7000-8001-000000000001', 0.5, 2)) l(n, typex, art, par, ordre)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture_ordre_fab (id, facture_id, codeperiode_id, statut, verrouille, date_debut_prev, date_fin_prev,
                               date_debut_reel, date_fin_reel, datemodif)
SELECT ('0190a1b2-0265-7000-8003-00000000000' || v.n)::uuid, ('0190a1b2-0265-7000-8001-00000000000' || v.n)::uuid,
       '0190a1b2-0060-7000-8000-000000000001', v.statut, v.statut IN (3, 4),
       current_date + v.debut * interval '1 day', current_date + (v.debut + 3) * interval '1 day',
       CASE WHEN v.statut IN (2, 3) THEN current_date + v.debut * interval '1 day' + interval '8 hours' END,
       CASE WHEN v.statut = 3 THEN current_date + (v.debut + 2) * interval '1 day' + interval '17 hours' END,
       now()
FROM (VALUES ('1', 0::smallint, 10), ('2', 1, 4), ('3', 2, -1), ('4', 3, -9), ('5', 4, -6)) v(n, statut, debut)
ON CONFLICT (facture_id) DO NOTHING;

-- The production of the second week was made from OF-0004: its link names the order.
INSERT INTO lienfact (id, codeperiode_id, codefactcopie_id, codefactcolle_id)
VALUES ('0190a1b2-0265-7000-8005-000000000001', '0190a1b2-0060-7000-8000-000000000001',
        '0190a1b2-0265-7000-8001-000000000004', '0190a1b2-0260-7000-8002-000000000002')
ON CONFLICT (id) DO NOTHING;
