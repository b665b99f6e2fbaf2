-- Demo settings of document categories: masks on the categories that had none, the quotation
-- and the reservation categories turned into the sales invoice category, the production
-- category that sales may produce automatically, and a sales invoice category that produces
-- through it and locks its documents after validation.

UPDATE catfacture SET fmtcode = 'DEV@yy/####', catbreserv = '0190a1b2-0070-7000-8001-000000000001'
WHERE id = '0190a1b2-0070-7000-8001-000000000004' AND fmtcode IS NULL;
UPDATE catfacture SET catbreserv = '0190a1b2-0070-7000-8001-000000000001', annulreserv = true
WHERE id = '0190a1b2-0070-7000-8001-000000000005' AND catbreserv IS NULL;
UPDATE catfacture SET fmtcode = 'BC@yy/####'
WHERE id = '0190a1b2-0070-7000-8001-000000000006' AND fmtcode IS NULL;
UPDATE catfacture SET fmtcode = 'AF@yy/####'
WHERE id = '0190a1b2-0070-7000-8001-000000000013' AND fmtcode IS NULL;
UPDATE catfacture SET fmtcode = 'CF@yy/####'
WHERE id = '0190a1b2-0070-7000-8001-000000000015' AND fmtcode IS NULL;
UPDATE catfacture SET fmtcode = 'PROD#####', flgprodauto = true, typeprod = 1
WHERE id = '0190a1b2-0070-7000-8001-000000000051' AND fmtcode IS NULL;
UPDATE catfacture SET flgenprod = true, catprod = '0190a1b2-0070-7000-8001-000000000051', intervalverrou = 0,
                      flgverrou = true
WHERE id = '0190a1b2-0070-7000-8001-000000000001' AND catprod IS NULL;
