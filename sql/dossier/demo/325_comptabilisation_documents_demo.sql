-- The documents posted through the demo's models, as an accountant posts them month by month: each
-- document of a model's category without a piece, of last year's exercise while its accounting is
-- open or of the current one dated before the current month, gets its piece from the batch
-- generation, validated by the batch validation; those of the current month wait, so that the batch generation lists documents to post and the batch
-- validation the drafts generated earlier. A document posted already (by hand, or as a draft)
-- keeps its piece, and a second load in the same month posts nothing more.

-- The demo scripts write pieces with their numbers: each journal's counter of an exercise starts
-- after the highest number written, so that no piece numbered now takes a number already given.
INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier)
SELECT p.journal_id, p.periode_id, max(substring(p.numero FROM '([0-9]+)$')::integer)
FROM comptapieces p
WHERE p.journal_id IS NOT NULL AND p.numero ~ '[0-9]+$'
GROUP BY p.journal_id, p.periode_id
ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = excluded.dernier
WHERE c.dernier < excluded.dernier;

DO $$
DECLARE
    x          record;
    m          record;
    v_exercice uuid;
    v_docs     uuid[];
    v_pieces   uuid[];
    v_versions text[];
BEGIN
    FOR x IN SELECT pc.id, pc.id = '0190a1b2-0060-7000-8000-000000000001' AS courant FROM periodeclotures pc
             WHERE pc.id IN ('0190a1b2-0275-7000-8000-000000000001', '0190a1b2-0060-7000-8000-000000000001')
               AND NOT pc.compta_cloture
             ORDER BY pc.datedeb LOOP
    v_exercice := x.id;
    FOR m IN SELECT pm.id, pm.catfact_id FROM comptapiecesmodel pm
             WHERE pm.actif AND pm.catfact_id IS NOT NULL AND pm.id::text LIKE '0190a1b2-0300-%'
             ORDER BY pm.id LOOP
        v_docs := ARRAY(SELECT f.id FROM facture f
                        WHERE f.codecat_id = m.catfact_id AND f.codeperiode_id = v_exercice
                          AND f.datesuppression IS NULL
                          AND (NOT x.courant OR f.datefact < date_trunc('month', current_date))
                          AND NOT EXISTS (SELECT 1 FROM comptapieces p WHERE p.document_id = f.id)
                        ORDER BY f.datefact, f.numfact, f.id);
        CONTINUE WHEN cardinality(v_docs) = 0;
        PERFORM public.compta_generer_brouillons(m.id, v_exercice, v_docs);
        SELECT array_agg(p.id ORDER BY p.date_comptable, p.numero, p.id),
               array_agg(p.version::text ORDER BY p.date_comptable, p.numero, p.id)
        INTO v_pieces, v_versions
        FROM comptapieces p
        WHERE p.document_id = ANY (v_docs) AND p.modele_id = m.id AND p.statut = 'brouillon';
        PERFORM public.compta_valider_lot(v_exercice, v_pieces, v_versions);
    END LOOP;
    END LOOP;
END
$$;
