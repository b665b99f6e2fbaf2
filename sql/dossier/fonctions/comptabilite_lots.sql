-- Accounting: the pieces list, and the batches of drafts (generation from the documents of a
-- posting model, validation, deletion). Each batch is one call that treats every element on its
-- own: one element's refusal is a row of the answer and never stops the others.

-- The pieces of an exercise (p_periode null: the session's), newest first, at most 5000, as piece
-- documents lean enough for a list: no entry lines, and an "apercu" that holds only what a list
-- shows (the journal code and the totals of the piece's entries, the document's number and third
-- party for a piece made from a document). p_modele null: every model; p_statut 'brouillon',
-- 'validee' or empty; p_recherche matches the piece's number, the document's number, its third
-- party and, for a piece typed by hand, its label.
CREATE OR REPLACE FUNCTION public.compta_lister_pieces(p_periode uuid, p_modele uuid, p_statut text,
                                                       p_recherche text)
RETURNS SETOF jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode   uuid := coalesce(p_periode, public.get_current_period_id());
    v_statut    text := nullif(btrim(coalesce(p_statut, '')), '');
    v_recherche text := lower(nullif(btrim(coalesce(p_recherche, '')), ''));
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    RETURN QUERY
    WITH pieces AS (
        SELECT p.* FROM comptapieces p
        WHERE p.periode_id = v_periode
          AND (p_modele IS NULL OR p.modele_id = p_modele)
          AND (v_statut IS NULL OR p.statut = v_statut)
          AND (v_recherche IS NULL OR strpos(lower(p.numero || ' ' || coalesce(p.apercu #>> '{document,numero}', '')
                   || ' ' || coalesce(p.apercu #>> '{document,tiers}', '')
                   || CASE WHEN p.saisie THEN ' ' || p.libelle ELSE '' END), v_recherche) > 0)
        ORDER BY p.date_comptable DESC, p.numero DESC, p.id DESC
        LIMIT 5000
    ), totaux AS (
        SELECT e.piece_id, sum(e.debit) AS debit, sum(e.credit) AS credit
        FROM comptaecritures e WHERE e.piece_id IN (SELECT id FROM pieces)
        GROUP BY e.piece_id
    )
    SELECT jsonb_build_object(
               'id', p.id::text,
               'periode_id', p.periode_id::text,
               'version', p.version::text,
               'nature_piece', p.nature_piece,
               'statut', p.statut,
               'numero', p.numero,
               'date_comptable', to_char(p.date_comptable, 'YYYY-MM-DD'),
               'journal_id', p.journal_id::text,
               'libelle', p.libelle,
               'saisie', p.saisie::text,
               'anouveaux', p.anouveaux::text,
               'piece_source_id', p.piece_source_id::text,
               'piece_source_numero', src.numero,
               'modele_id', p.modele_id::text,
               'document_id', p.document_id::text,
               'apercu', jsonb_strip_nulls(jsonb_build_object(
                   'modeles', jsonb_build_array(jsonb_build_object(
                       'codejournal', coalesce(p.apercu #>> '{modeles,0,codejournal}', j.codejournal, ''),
                       'total_debit', velmor_runtime.compta_montant_texte(t.debit),
                       'total_credit', velmor_runtime.compta_montant_texte(t.credit))),
                   'document', CASE WHEN p.apercu ? 'document' THEN jsonb_build_object(
                       'numero', p.apercu #>> '{document,numero}',
                       'tiers', p.apercu #>> '{document,tiers}') END)))
    FROM pieces p
    LEFT JOIN totaux t ON t.piece_id = p.id
    LEFT JOIN comptajournaux j ON j.id = p.journal_id
    LEFT JOIN comptapieces src ON src.id = p.piece_source_id
    ORDER BY p.date_comptable DESC, p.numero DESC, p.id DESC;
END
$$;

-- The pairs (piece, version token) of a batch, in their order, each piece once (its first
-- occurrence). Two arrays of different lengths are refused: a token must belong to its piece.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lot_pieces(p_pieces uuid[], p_versions text[])
RETURNS TABLE (piece uuid, version text, n bigint)
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(cardinality(p_pieces), 0) <> coalesce(cardinality(p_versions), 0) THEN
        RAISE EXCEPTION 'Chaque pièce du lot doit avoir sa version (% pièce(s), % version(s)).',
            coalesce(cardinality(p_pieces), 0), coalesce(cardinality(p_versions), 0);
    END IF;
    RETURN QUERY
    SELECT d.piece, d.version, d.n FROM (
        SELECT DISTINCT ON (x.piece) x.piece, x.version, x.n
        FROM unnest(coalesce(p_pieces, '{}'::uuid[]), coalesce(p_versions, '{}'::text[])) WITH ORDINALITY
             x(piece, version, n)
        WHERE x.piece IS NOT NULL
        ORDER BY x.piece, x.n) d
    ORDER BY d.n;
END
$$;

-- Deletes drafts of an exercise, one answer per piece: {resultat, numero, piece_id, message}.
-- "supprimee" when the draft and its entries are gone (its document is then again without piece;
-- its number is not given again, the journal's counter only grows); otherwise the piece is kept
-- and resultat says why: "introuvable", "validee", "modifiee" (the token is not the piece's),
-- "verrouillee" (exercise closed or month locked), "erreur".
CREATE OR REPLACE FUNCTION public.compta_supprimer_brouillons(p_periode uuid, p_pieces uuid[], p_versions text[])
RETURNS SETOF jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    l         record;
    v         comptapieces;
    v_res     text;
    v_msg     text;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Suppression de brouillons non autorisée pour ce groupe.';
    END IF;
    FOR l IN SELECT * FROM velmor_runtime.compta_lot_pieces(p_pieces, p_versions) LOOP
        v_res := 'supprimee';
        v_msg := '';
        SELECT * INTO v FROM comptapieces WHERE id = l.piece AND periode_id = v_periode FOR UPDATE;
        IF NOT FOUND THEN
            v_res := 'introuvable';
            v_msg := 'Pièce comptable introuvable dans cet exercice.';
        ELSIF v.statut <> 'brouillon' THEN
            v_res := 'validee';
            v_msg := format('La pièce %s est validée : corrigez-la par contrepassation.', v.numero);
        ELSIF v.version::text IS DISTINCT FROM l.version THEN
            v_res := 'modifiee';
            v_msg := format('La pièce %s a été modifiée entre-temps : rechargez la liste.', v.numero);
        ELSE
            BEGIN
                PERFORM velmor_runtime.compta_controler_exercice(v.periode_id, v.date_comptable, true);
                DELETE FROM comptaecritures WHERE piece_id = v.id;
                DELETE FROM comptapieces WHERE id = v.id;
            EXCEPTION WHEN raise_exception THEN
                v_res := 'verrouillee';
                v_msg := SQLERRM;
            WHEN OTHERS THEN
                v_res := 'erreur';
                v_msg := SQLERRM;
            END;
        END IF;
        RETURN NEXT jsonb_build_object('resultat', v_res, 'numero', coalesce(v.numero, ''),
                                       'piece_id', l.piece::text, 'message', v_msg);
        v := NULL;
    END LOOP;
END
$$;

-- The documents a model may post in an exercise (p_periode null: the session's), as the group may
-- see them (category, third party, stores, exercise), oldest first, at most 1000: each with the
-- piece it has, from this model or another (its number and state, null when none). p_sans_piece keeps only the
-- documents without one; p_recherche matches the document's number and its third party's name.
CREATE OR REPLACE FUNCTION public.compta_documents_generation(p_modele uuid, p_periode uuid, p_recherche text,
                                                              p_sans_piece boolean)
RETURNS TABLE (id uuid, numero text, date_document date, tiers text, ttc numeric, piece_numero text,
               piece_statut text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode   uuid := coalesce(p_periode, public.get_current_period_id());
    v_recherche text := lower(nullif(btrim(coalesce(p_recherche, '')), ''));
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    RETURN QUERY
    SELECT f.id, f.numfact::text, f.datefact::date, coalesce(c.raisonsociale, '')::text,
           round(coalesce(f.ttc, 0)::numeric, 2), pc.numero,
           CASE pc.statut WHEN 'brouillon' THEN 'Brouillon' WHEN 'validee' THEN 'Validée' END
    FROM comptapiecesmodel m
    JOIN facture f ON f.codecat_id = m.catfact_id
    LEFT JOIN client c ON c.id = f.codecli_id
    LEFT JOIN LATERAL (SELECT p.numero, p.statut FROM comptapieces p
                       WHERE p.document_id = f.id AND p.nature_piece <> 'contrepassation'
                       ORDER BY p.datecreation DESC, p.id DESC LIMIT 1) pc ON true
    WHERE m.id = p_modele AND f.datesuppression IS NULL AND f.codeperiode_id = v_periode
      AND f.typex IN (1, 2, 3, 4, 5, 9, 13, 14, 15, 16, 20, 22, 28, 32)
      AND (velmor_runtime.dra_attrib('dra_facture', f.codecat_id) & 8) = 8
      AND (velmor_runtime.dra_attrib('dra_periodeclotures', f.codeperiode_id) & 8) = 8
      AND (c.id IS NULL OR (velmor_runtime.dra_attrib('dra_client', c.codecat_id) & 8) = 8)
      AND (f.mag_id IS NULL OR (velmor_runtime.dra_attrib('dra_magazin', f.mag_id) & 8) = 8)
      AND (f.magdest_id IS NULL OR (velmor_runtime.dra_attrib('dra_magazin', f.magdest_id) & 8) = 8)
      AND (NOT coalesce(p_sans_piece, false) OR pc.numero IS NULL)
      AND (v_recherche IS NULL OR strpos(lower(f.numfact || ' ' || coalesce(c.raisonsociale, '')), v_recherche) > 0)
    ORDER BY f.datefact, f.numfact, f.id
    LIMIT 1000;
END
$$;

-- Makes the drafts of documents with a model in an exercise, one answer per document in the
-- order given (each document once): {resultat, document, numero, message}. "cree" (the draft,
-- numbered, dated on the document's date), "existant" (the document already has its piece, from
-- this model or another, kept as it is), "erreur" (the document is not the model's, is out of the exercise,
-- or its preview has a line in error or does not balance: it gets no draft and the message says
-- why, with the engine's diagnostic of the first line in error). Each document works in a
-- savepoint of its own, so that a failure leaves the others' drafts.
CREATE OR REPLACE FUNCTION public.compta_generer_brouillons(p_modele uuid, p_periode uuid, p_documents uuid[])
RETURNS SETOF jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    d         record;
    v         comptapieces;
    v_num     text;
    v_apercu  jsonb;
    v_id      uuid;
    v_diag    text;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée pour ce groupe.';
    END IF;
    IF p_modele IS NULL OR NOT EXISTS (SELECT 1 FROM comptapiecesmodel WHERE comptapiecesmodel.id = p_modele) THEN
        RAISE EXCEPTION 'Modèle comptable introuvable.';
    END IF;
    FOR d IN SELECT x.doc, x.n FROM (
                 SELECT DISTINCT ON (u.doc) u.doc, u.n
                 FROM unnest(coalesce(p_documents, '{}'::uuid[])) WITH ORDINALITY u(doc, n)
                 WHERE u.doc IS NOT NULL ORDER BY u.doc, u.n) x
             ORDER BY x.n LOOP
        SELECT f.numfact INTO v_num FROM facture f WHERE f.id = d.doc;
        v_num := coalesce(v_num, d.doc::text);
        v_apercu := NULL;
        BEGIN
            PERFORM velmor_runtime.compta_controler_document(d.doc, p_modele);
            PERFORM 1 FROM facture WHERE facture.id = d.doc FOR UPDATE;
            v := velmor_runtime.compta_piece_document(d.doc, p_modele);
            IF v.id IS NOT NULL THEN
                RETURN NEXT jsonb_build_object('resultat', 'existant', 'document', v_num, 'numero', v.numero,
                                               'message', '');
            ELSE
                v_apercu := velmor_runtime.compta_calculer_apercu(d.doc, p_modele, true, true, NULL)::jsonb;
                v_id := velmor_runtime.compta_creer_piece_document(d.doc, p_modele, v_periode, NULL, 'origine',
                                                                   NULL, v_apercu, NULL);
                RETURN NEXT jsonb_build_object('resultat', 'cree', 'document', v_num,
                                               'numero', (SELECT p.numero FROM comptapieces p WHERE p.id = v_id),
                                               'message', '');
            END IF;
        EXCEPTION WHEN OTHERS THEN
            SELECT l->>'libelle' || ' : ' || (l->>'erreur') INTO v_diag
            FROM jsonb_array_elements(coalesce(v_apercu->'modeles', '[]'::jsonb)) m,
                 jsonb_array_elements(coalesce(m->'lignes', '[]'::jsonb)) l
            WHERE coalesce(l->>'erreur', '') <> '' LIMIT 1;
            RETURN NEXT jsonb_build_object('resultat', 'erreur', 'document', v_num, 'numero', '',
                                           'message', SQLERRM || coalesce(' (' || v_diag || ')', ''));
            v_diag := NULL;
        END;
    END LOOP;
END
$$;

-- The drafts of an exercise waiting for validation, oldest first, at most 5000: by journal and
-- model (null: all), dated up to p_jusquau (null: no limit), p_recherche matching the piece's
-- number, the document's number, its third party and the piece's label. montant is the total of
-- the debits.
CREATE OR REPLACE FUNCTION public.compta_brouillons_validation(p_periode uuid, p_journal uuid, p_modele uuid,
                                                               p_jusquau date, p_recherche text)
RETURNS TABLE (id uuid, numero text, date_comptable date, journal text, modele text, document text, tiers text,
               montant numeric, version text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode   uuid := coalesce(p_periode, public.get_current_period_id());
    v_recherche text := lower(nullif(btrim(coalesce(p_recherche, '')), ''));
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    RETURN QUERY
    WITH brouillons AS (
        SELECT p.* FROM comptapieces p
        WHERE p.periode_id = v_periode AND p.statut = 'brouillon'
          AND (p_journal IS NULL OR p.journal_id = p_journal)
          AND (p_modele IS NULL OR p.modele_id = p_modele)
          AND (p_jusquau IS NULL OR p.date_comptable <= p_jusquau)
          AND (v_recherche IS NULL OR strpos(lower(p.numero || ' ' || coalesce(p.apercu #>> '{document,numero}', '')
                   || ' ' || coalesce(p.apercu #>> '{document,tiers}', '') || ' ' || p.libelle), v_recherche) > 0)
        ORDER BY p.date_comptable, p.numero, p.id
        LIMIT 5000
    )
    SELECT b.id, b.numero, b.date_comptable, coalesce(j.codejournal, '')::text, coalesce(m.libelle, '')::text,
           coalesce(b.apercu #>> '{document,numero}',
                    CASE WHEN b.anouveaux THEN 'À-nouveaux' WHEN b.saisie THEN 'Saisie manuelle' END),
           coalesce(b.apercu #>> '{document,tiers}', CASE WHEN b.saisie THEN b.libelle END),
           coalesce((SELECT sum(e.debit) FROM comptaecritures e WHERE e.piece_id = b.id), 0)::numeric,
           b.version::text
    FROM brouillons b
    LEFT JOIN comptajournaux j ON j.id = b.journal_id
    LEFT JOIN comptapiecesmodel m ON m.id = b.modele_id
    ORDER BY b.date_comptable, b.numero, b.id;
END
$$;

-- Validates drafts of an exercise, one answer per piece: {resultat, piece_id, numero, message},
-- "validee" when the piece was validated (at its own date, by the rules of
-- compta_valider_piece_id), else "refusee" with that function's refusal; each piece in a
-- savepoint of its own.
CREATE OR REPLACE FUNCTION public.compta_valider_lot(p_periode uuid, p_pieces uuid[], p_versions text[])
RETURNS SETOF jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    l         record;
    v_doc     jsonb;
BEGIN
    IF NOT public.compta_droit('valider') THEN
        RAISE EXCEPTION 'Validation comptable non autorisée pour ce groupe.';
    END IF;
    FOR l IN SELECT * FROM velmor_runtime.compta_lot_pieces(p_pieces, p_versions) LOOP
        BEGIN
            v_doc := public.compta_valider_piece_id(l.piece, v_periode, l.version, NULL);
            RETURN NEXT jsonb_build_object('resultat', 'validee', 'piece_id', l.piece::text,
                                           'numero', v_doc->>'numero', 'message', '');
        EXCEPTION WHEN OTHERS THEN
            RETURN NEXT jsonb_build_object('resultat', 'refusee', 'piece_id', l.piece::text,
                                           'numero', coalesce((SELECT p.numero FROM comptapieces p
                                                               WHERE p.id = l.piece), ''),
                                           'message', SQLERRM);
        END;
    END LOOP;
END
$$;
