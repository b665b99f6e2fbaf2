-- Demo batches: the sales invoices of exercise 2026 sent to the batch generation with the sales
-- model, so that the batch validation has a generated draft waiting beside the manual ones, and
-- the batch generation still lists the invoices without piece (those whose preview does not
-- balance get no draft, as in a real batch). A second run keeps the drafts of the first.

-- The demo pieces were written with their numbers: the journals' counters start after them, so
-- that no generated draft takes a number already given.
INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier)
SELECT p.journal_id, p.periode_id, max(substring(p.numero FROM '([0-9]+)$')::integer)
FROM comptapieces p
WHERE p.journal_id IS NOT NULL AND p.numero ~ '[0-9]+$'
GROUP BY p.journal_id, p.periode_id
ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = greatest(c.dernier, excluded.dernier);

DO $$
BEGIN
    PERFORM public.compta_generer_brouillons(
        '0190a1b2-0300-7000-8002-000000000001', '0190a1b2-0060-7000-8000-000000000001',
        ARRAY(SELECT f.id FROM facture f
              WHERE f.codecat_id = '0190a1b2-0070-7000-8001-000000000001'
                AND f.codeperiode_id = '0190a1b2-0060-7000-8000-000000000001'
                AND f.datesuppression IS NULL AND f.numfact NOT LIKE '%TB%'
                -- a document posted already (by hand or by another model) is not posted again
                AND NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.document_id = f.id)
              ORDER BY f.datefact, f.numfact, f.id));
END
$$;
