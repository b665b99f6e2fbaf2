-- Demo dossier: the discounts of two categories. "Remise entreprises du BTP" is given client by
-- client (every article), at 8 % to 12 % for the first three clients; "Remises négociées", a
-- category of its own client and article pairs, holds a rate for each of the first four articles
-- of the first two clients.
INSERT INTO catpayrem (id, categorie, remise, toutcli, toutart, verrou, typex) VALUES
    ('0190a1b2-0297-7000-8009-000000000003', 'Remises négociées', 0, 'N', 'N', 'N', 1)
ON CONFLICT (id) DO NOTHING;

INSERT INTO cliartpayrem (codecat_id, codecli_id, codeart_id, remise)
SELECT '0190a1b2-0070-7000-8009-000000000002', c.id, NULL, 6 + 2 * c.rang
FROM (SELECT c.id, row_number() OVER (ORDER BY c.codeclient) AS rang
      FROM client c JOIN catclient cc ON cc.id = c.codecat_id AND cc.typex IN (1, 3)
      WHERE c.datesuppression IS NULL ORDER BY c.codeclient LIMIT 3) c
ON CONFLICT DO NOTHING;

INSERT INTO cliartpayrem (codecat_id, codecli_id, codeart_id, remise)
SELECT '0190a1b2-0297-7000-8009-000000000003', c.id, a.id, 2.5 * (c.rang + a.rang)
FROM (SELECT c.id, row_number() OVER (ORDER BY c.codeclient) AS rang
      FROM client c JOIN catclient cc ON cc.id = c.codecat_id AND cc.typex IN (1, 3)
      WHERE c.datesuppression IS NULL ORDER BY c.codeclient LIMIT 2) c
CROSS JOIN (SELECT a.id, row_number() OVER (ORDER BY a.codearticle) AS rang
            FROM article a JOIN catarticle ca ON ca.id = a.codecat_id AND ca.typex IN (1, 2, 3)
            WHERE a.datesuppression IS NULL ORDER BY a.codearticle LIMIT 4) a
ON CONFLICT DO NOTHING;
