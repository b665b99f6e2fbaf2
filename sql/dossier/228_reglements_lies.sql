-- Settlement by linked payments. A payment made from documents is linked to each of them
-- (lienfact: the document copied into the payment); the link carries no amount. The payment's
-- amount is spread over its documents oldest first, each taking at most what it still owed after
-- what was paid with it at once, so that two payments of 60 and 40 linked to an invoice of 100
-- settle it, and one payment of 100 linked to invoices of 60 and 60 settles the first and leaves
-- 20 open on the second.
--
-- One row per live document: du (its amount less what was paid with it at once; a payment's own
-- amount), regle (what linked payments gave it; for a payment, what it gave its documents) and
-- reste (what it still owes; for a payment, what it has not spent on its documents).
CREATE OR REPLACE VIEW velmor_runtime.reste_documents AS
WITH parts AS (
    SELECT m.codecolle_id AS paiement, m.codefact_id AS doc, fp.ttc::double precision AS montant,
           greatest(fd.ttc - fd.montantpaye, 0)::double precision AS du,
           sum(greatest(fd.ttc - fd.montantpaye, 0)::double precision)
               OVER (PARTITION BY m.codecolle_id ORDER BY fd.datefact, fd.numfact COLLATE "C", fd.id) AS cumul
    FROM lienfactmvt m
    JOIN facture fp ON fp.id = m.codecolle_id AND fp.datesuppression IS NULL AND fp.typex IN (13, 14, 15, 16)
    JOIN facture fd ON fd.id = m.codefact_id AND fd.datesuppression IS NULL
    WHERE m.typex = 4 AND m.codefact_id <> m.codecolle_id
),
alloc AS (
    SELECT paiement, doc, least(du, greatest(montant - (cumul - du), 0)) AS part FROM parts
),
recu AS (SELECT doc, sum(part) AS regle FROM alloc GROUP BY doc),
donne AS (SELECT paiement, sum(part) AS regle FROM alloc GROUP BY paiement)
SELECT f.id AS codefact_id,
       CASE WHEN f.typex IN (13, 14, 15, 16) THEN f.ttc ELSE f.ttc - f.montantpaye END::double precision AS du,
       coalesce(CASE WHEN f.typex IN (13, 14, 15, 16) THEN d.regle ELSE r.regle END, 0) AS regle,
       CASE WHEN f.typex IN (13, 14, 15, 16) THEN f.ttc - coalesce(d.regle, 0)
            ELSE greatest((f.ttc - f.montantpaye)::double precision - coalesce(r.regle, 0), 0) END::double precision
           AS reste
FROM facture f
LEFT JOIN recu r ON r.doc = f.id
LEFT JOIN donne d ON d.paiement = f.id
WHERE f.datesuppression IS NULL;

-- What remains open in the payment groups of documents: for a document, what it still owes less
-- what its payments have not spent; for a payment, what its documents still owe less what it has
-- not spent.
CREATE OR REPLACE FUNCTION velmor_runtime.ouvert_reglements(p_docs uuid[])
RETURNS TABLE (codefact_id uuid, ouvert double precision)
LANGUAGE sql STABLE AS $$
    WITH membres AS (
        SELECT DISTINCT m.codefact_id AS doc, o.codefact_id AS autre
        FROM lienfactmvt m
        JOIN lienfactmvt o ON o.codegrp = m.codegrp AND o.codefact_id <> m.codefact_id
        WHERE m.typex = 4 AND m.codefact_id = ANY (p_docs)
    ),
    reste AS (SELECT * FROM velmor_runtime.reste_documents)
    SELECT mb.doc,
           (CASE WHEN fd.typex IN (13, 14, 15, 16) THEN 0 ELSE rd.reste END
            + sum(CASE WHEN fa.typex IN (13, 14, 15, 16) THEN 0 ELSE ra.reste END)
            - CASE WHEN fd.typex IN (13, 14, 15, 16) THEN rd.reste ELSE 0 END
            - sum(CASE WHEN fa.typex IN (13, 14, 15, 16) THEN ra.reste ELSE 0 END))::double precision
    FROM membres mb
    JOIN facture fd ON fd.id = mb.doc
    JOIN facture fa ON fa.id = mb.autre
    JOIN reste rd ON rd.codefact_id = mb.doc
    JOIN reste ra ON ra.codefact_id = mb.autre
    GROUP BY mb.doc, fd.typex, rd.reste
$$;
