-- The category pages with document rules: stock categories carry their costing mode and tag (the
-- building-materials stock allows negative stock and follows its brands), account rules their
-- document kind, the main stock's documents a remark.

UPDATE catstock SET cumpmode = 0, flgstknegatif = false, flag = 'PRINC'
WHERE id = '0190a1b2-0120-7000-8002-000000000001' AND flag IS NULL;
UPDATE catstock SET cumpmode = 1, flgstknegatif = true, flgmarque = true, flag = 'MAT'
WHERE id = '0190a1b2-0101-7000-8003-000000000002' AND flag IS NULL;
UPDATE catstock SET cumpmode = 1, flag = 'CHANT'
WHERE id = '0190a1b2-0125-7000-8005-000000000002' AND flag IS NULL;

UPDATE docstock d SET observation = 'Entrées et sorties du stock principal'
FROM catfacture cf
WHERE cf.id = d.catfact_id AND d.codecat_id = '0190a1b2-0120-7000-8002-000000000001'
  AND cf.typex IN (9, 10) AND d.observation IS NULL;

-- A rule made on the page copies the kind of its document category.
UPDATE doccomptecli d SET typex = cf.typex
FROM catfacture cf
WHERE cf.id = d.catfact_id AND d.typex IS NULL AND d.id::text LIKE '0190a1b2-%';

UPDATE catcomptecli SET flag = 'PRINC' WHERE id = '0190a1b2-0130-7000-8003-000000000001' AND flag IS NULL;
UPDATE catcomptecli SET flag = 'CAUT' WHERE id = '0190a1b2-0130-7000-8003-000000000002' AND flag IS NULL;
