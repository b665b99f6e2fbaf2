-- Operation codes beside the families. The screens also name a single kind as an operation code
-- (a list of compositions, the "new document" menu of client payments, the rental articles), and
-- the stock adjustments form a family of their own, 108. The statements that take an operation
-- code filter the type tables on it (typeoper = :typeoper), so every kind is also listed as its
-- own code (typeoper = typex), and family 108 holds the adjustment kinds.
--
-- These rows name no family of third parties for their documents (typeopercli 0): going back
-- from a family of third parties to its document family must keep answering with one of the
-- families 100-104, whichever order the rows are read in.

ALTER TABLE typeoperdoc DROP CONSTRAINT IF EXISTS typeoperdoc_typeoper_check;
ALTER TABLE typeoperdoc ADD CONSTRAINT typeoperdoc_typeoper_check
    CHECK (typeoper BETWEEN 100 AND 199 OR (typeoper = typex AND typex BETWEEN 1 AND 99));
ALTER TABLE typeoperart DROP CONSTRAINT IF EXISTS typeoperart_typeoper_check;
ALTER TABLE typeoperart ADD CONSTRAINT typeoperart_typeoper_check
    CHECK (typeoper BETWEEN 200 AND 299 OR (typeoper = typex AND typex BETWEEN 1 AND 99));
ALTER TABLE typeopercli DROP CONSTRAINT IF EXISTS typeopercli_typeoper_check;
ALTER TABLE typeopercli ADD CONSTRAINT typeopercli_typeoper_check
    CHECK (typeoper BETWEEN 300 AND 399 OR (typeoper = typex AND typex BETWEEN 1 AND 99));

-- Stock adjustments: regularisations, inventory transfers and damage slips.
INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille) VALUES
    (108, 10, 0, 207, 'Régularisation', 'Ajustements stock'),
    (108, 7, 0, 207, 'Cession Inventaire', 'Ajustements stock'),
    (108, 31, 0, 207, 'Bon d''Avarie', 'Ajustements stock')
ON CONFLICT (typeoper, typex) DO NOTHING;

-- Each kind as its own code, with the article family of its most specific family (a family
-- other than the general 100 when it has one).
INSERT INTO typeoperdoc (typeoper, typex, typeopercli, typeoperart, categorie, famille)
SELECT DISTINCT ON (d.typex) d.typex, d.typex, 0, d.typeoperart, d.categorie, d.categorie
FROM typeoperdoc d
WHERE d.typeoper BETWEEN 100 AND 199 AND d.typex BETWEEN 1 AND 99
ORDER BY d.typex, d.typeoper = 100, d.typeoper
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeoperart (typeoper, typex, categorie, famille, hastarif, stockable, hasfournis)
SELECT DISTINCT ON (a.typex) a.typex, a.typex, a.categorie, a.categorie, a.hastarif, a.stockable, a.hasfournis
FROM typeoperart a
WHERE a.typeoper BETWEEN 200 AND 299 AND a.typex BETWEEN 1 AND 99
ORDER BY a.typex, a.typeoper
ON CONFLICT (typeoper, typex) DO NOTHING;

INSERT INTO typeopercli (typeoper, typex, categorie, famille)
SELECT DISTINCT ON (c.typex) c.typex, c.typex, c.categorie, c.categorie
FROM typeopercli c
WHERE c.typeoper BETWEEN 300 AND 399 AND c.typex BETWEEN 1 AND 99
ORDER BY c.typex, c.typeoper
ON CONFLICT (typeoper, typex) DO NOTHING;
