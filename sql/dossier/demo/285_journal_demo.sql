-- Demo dossier: an operations log of ADMIN over the last days, one row of each kind (a login and
-- its logout, a document, an article, a third party, a price, a discount and a field-sales
-- session, each with the row as its content), and one third party and one article marked
-- inactive for the exercise.
-- The discount the log's row is about: 5 % of the first discount category on the first article.
INSERT INTO cliartpayrem (id, codecat_id, codeart_id, remise)
SELECT '0190a1b2-0285-7000-8001-000000000001', '0190a1b2-0070-7000-8009-000000000001', a.id, 5
FROM (SELECT id FROM article WHERE datesuppression IS NULL ORDER BY id LIMIT 1) a
ON CONFLICT (id) DO NOTHING;

INSERT INTO journal (id, datecreation, typetable, typeoper, description, iduser_id, uidtable, codeperiode_id,
                     noeud, contenu)
SELECT v.id::uuid, now() - v.il * interval '1 hour', v.typetable, v.typeoper, v.description,
       '018f0000-0000-7000-8000-000000000021', v.uidtable, '0190a1b2-0060-7000-8000-000000000001', '', v.contenu
FROM (
    SELECT '0190a1b2-0285-7000-8000-000000000001' AS id, 30 AS il, 1 AS typetable, 1 AS typeoper,
           'Connexion Administrateur' AS description, '018f0000-0000-7000-8000-000000000021'::uuid AS uidtable,
           jsonb_build_object('utilisateur', 'ADMIN', 'adresse', '192.168.1.20', 'application', 'Velmor') AS contenu
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000002', 29, 2, 3,
           concat_ws(' ', (SELECT c.categorie FROM catfacture c WHERE c.id = f.codecat_id), f.numfact), f.id, to_jsonb(f)
    FROM (SELECT * FROM facture WHERE datesuppression IS NULL ORDER BY id LIMIT 1) f
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000003', 28, 3, 4,
           concat_ws(' ', 'Article', a.codearticle, a.designation), a.id, to_jsonb(a)
    FROM (SELECT * FROM article WHERE datesuppression IS NULL ORDER BY id LIMIT 1) a
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000004', 27, 4, 4,
           concat_ws(' ', 'Tiers', c.codeclient, c.raisonsociale), c.id, to_jsonb(c)
    FROM (SELECT * FROM client WHERE datesuppression IS NULL ORDER BY id LIMIT 1) c
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000005', 26, 5, 4, concat_ws(' ', 'Tarif', p.prix), p.codeart_id, to_jsonb(p)
    FROM (SELECT * FROM listprix ORDER BY id LIMIT 1) p
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000006', 25, 6, 3, concat_ws(' ', 'Remise', r.remise), r.id, to_jsonb(r)
    FROM (SELECT * FROM cliartpayrem ORDER BY id LIMIT 1) r
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000007', 24, 7, 4, concat_ws(' ', 'Session', s.nocession), s.id, to_jsonb(s)
    FROM (SELECT * FROM sessioncontrol ORDER BY id LIMIT 1) s
    UNION ALL
    SELECT '0190a1b2-0285-7000-8000-000000000008', 23, 1, 2, 'Déconnexion Administrateur',
           '018f0000-0000-7000-8000-000000000021',
           jsonb_build_object('utilisateur', 'ADMIN', 'adresse', '192.168.1.20', 'application', 'Velmor')
) v
ON CONFLICT (id) DO NOTHING;

INSERT INTO nonactifclient (iduser_id, codeperiode_id, codecli_id)
SELECT '018f0000-0000-7000-8000-000000000021', '0190a1b2-0060-7000-8000-000000000001', c.id
FROM client c
WHERE c.id = '0190a1b2-0130-7000-8004-000000000003' AND c.datesuppression IS NULL
  AND NOT EXISTS (SELECT 1 FROM nonactifclient n WHERE n.codecli_id = c.id AND n.datesuppression IS NULL);

INSERT INTO nonactifarticle (iduser_id, codeperiode_id, codeart_id)
SELECT '018f0000-0000-7000-8000-000000000021', '0190a1b2-0060-7000-8000-000000000001', a.id
FROM (SELECT a.id FROM article a
      JOIN catarticle ca ON ca.id = a.codecat_id
      JOIN typeoperart t ON t.typex = ca.typex AND t.typeoper = 200
      WHERE a.datesuppression IS NULL ORDER BY a.codearticle DESC LIMIT 1) a
WHERE NOT EXISTS (SELECT 1 FROM nonactifarticle n WHERE n.codeart_id = a.id AND n.datesuppression IS NULL);
