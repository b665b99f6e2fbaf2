-- Accounting: the journals, the general ledger and the trial balance over the validated entries of
-- one exercise. Each view is one set-based statement over the entries the filters keep, answered as
-- one document: {lignes: [...], total_debit, total_credit, nombre_ecritures}, amounts as texts.

-- The validated entries of an exercise up to p_fin (null: no end bound) that the journal, the
-- account prefix and the exact auxiliary keep (null or empty: all). A plain SQL function, so the
-- planner inlines it into each view's statement.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_ecritures_consultees(p_periode uuid, p_fin date,
                                                                     p_journal uuid, p_compte text,
                                                                     p_auxiliaire text)
RETURNS TABLE (ecriture_id uuid, piece_id uuid, ordre integer, compte text, auxiliaire text,
               libelle text, debit numeric, credit numeric, date_comptable date, numero text,
               libelle_piece text, anouveaux boolean, journal_id uuid, document_id uuid)
-- parallel safe, or the planner, which judges a query before inlining, would not share its scan
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT e.id, e.piece_id, e.ordre, e.compte, e.auxiliaire, e.libelle, e.debit, e.credit,
           p.date_comptable, p.numero, p.libelle, p.anouveaux, p.journal_id, p.document_id
    FROM comptapieces p
    JOIN comptaecritures e ON e.piece_id = p.id
    WHERE p.periode_id = p_periode
      AND p.statut = 'validee'
      AND (p_fin IS NULL OR p.date_comptable <= p_fin)
      AND (p_journal IS NULL OR p.journal_id = p_journal)
      -- the prefix is compared as a value: a "%" or "_" typed by the user is no wildcard
      AND (coalesce(p_compte, '') = '' OR starts_with(e.compte, p_compte))
      AND (coalesce(p_auxiliaire, '') = '' OR e.auxiliaire = p_auxiliaire)
$$;

-- One view of the validated entries of exercise p_periode:
-- - 'journaux': one line per entry dated from p_debut to p_fin, by date, journal and piece;
-- - 'grand_livre': the same entries by account (and auxiliary when p_detail_auxiliaire), each with
--   `solde`, the running balance D - C from the account's balance before the range;
-- - 'balance': one line per account (or account and auxiliary), its balance before the range,
--   its debit and credit in the range and its final balance, each split into debit or credit.
-- The ledger and the balance count the opening entries (pieces made by the closing) in the
-- balance before the range, where an accountant reads them, never as movements of the range.
-- Null dates take the exercise's bounds (no end bound for an exercise without end). The totals
-- are those of every line of the answer. Refused to a group that may not consult accounting.
--
-- The answer is json, not jsonb: a year of a busy dossier is a million lines, more than a jsonb
-- value may hold, and json_agg writes them far faster than jsonb_agg. Each line is the row of a
-- lateral subquery, its columns the keys (amounts numeric(18,2) written as text), written in the
-- sorted subquery the aggregate reads: the workers of a parallel scan write the lines and sort
-- them, and the aggregate only appends them in the order shown.
DROP FUNCTION IF EXISTS public.compta_consulter(text, uuid, date, date, uuid, text, text, boolean);
CREATE FUNCTION public.compta_consulter(p_vue text, p_periode uuid, p_debut date, p_fin date,
                                                   p_journal uuid, p_compte text, p_auxiliaire text,
                                                   p_detail_auxiliaire boolean)
RETURNS SETOF json
-- the sorts of a year's lines stay in memory; the workers that write and sort the lines are cheap
-- next to the leader writing them alone (a table too small for a parallel scan gets none)
LANGUAGE plpgsql STABLE SET work_mem = '64MB' SET parallel_setup_cost = 10 SET parallel_tuple_cost = 0.001 AS $$
DECLARE
    v_vue    text := btrim(coalesce(p_vue, ''));
    v_compte text := btrim(coalesce(p_compte, ''));
    v_aux    text := btrim(coalesce(p_auxiliaire, ''));
    v_detail boolean := coalesce(p_detail_auxiliaire, false);
    v_debut  date;
    v_fin    date;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    IF v_vue NOT IN ('journaux', 'grand_livre', 'balance') THEN
        RAISE EXCEPTION 'Vue comptable inconnue : %', v_vue;
    END IF;
    SELECT coalesce(p_debut, pc.datedeb::date), coalesce(p_fin, pc.datefin::date)
    INTO v_debut, v_fin
    FROM periodeclotures pc
    WHERE pc.id = p_periode AND (velmor_runtime.dra_attrib('dra_periodeclotures', pc.id) & 8) = 8;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Exercice absent ou consultation comptable interdite.';
    END IF;
    -- An exercise without a start still has a first entry.
    v_debut := coalesce(v_debut, '-infinity'::date);

    -- One row, the answer. RETURN QUERY rather than SELECT INTO: only the first may scan a year's
    -- entries in parallel.
    IF v_vue = 'journaux' THEN
        RETURN QUERY SELECT json_build_object(
                   'total_debit', round(coalesce(sum(e.debit), 0), 2)::text,
                   'total_credit', round(coalesce(sum(e.credit), 0), 2)::text,
                   'nombre_ecritures', count(*),
                   'lignes', coalesce(json_agg(e.ligne), '[]'::json))
        FROM (SELECT e.debit, e.credit, row_to_json(l) AS ligne
              FROM velmor_runtime.compta_ecritures_consultees(p_periode, v_fin, p_journal, v_compte, v_aux) e
              LEFT JOIN comptajournaux j ON j.id = e.journal_id
              LEFT JOIN facture f ON f.id = e.document_id
              CROSS JOIN LATERAL (
                  SELECT e.ecriture_id, e.piece_id, e.compte, e.auxiliaire, e.date_comptable,
                         j.codejournal AS journal, e.numero, f.numfact AS document,
                         coalesce(nullif(e.libelle, ''), e.libelle_piece) AS libelle,
                         e.debit::text AS debit, e.credit::text AS credit) l
              WHERE e.date_comptable >= v_debut
              ORDER BY e.date_comptable, j.codejournal, e.numero, e.piece_id, e.ordre, e.ecriture_id) e;
    ELSIF v_vue = 'grand_livre' THEN
        -- One sort: the running balance's, whose order is the ledger's. The workers write each
        -- line but its balance (its object without the closing brace) and sort them; the running
        -- balance, which needs the account's lines in order, is added after, and the lines reach
        -- the aggregate in that order, so nothing sorts them again. The balance before the range
        -- is read apart (a subquery, not a shared CTE, so both reads may run in parallel).
        RETURN QUERY SELECT json_build_object(
                   'total_debit', round(coalesce(sum(m.debit), 0), 2)::text,
                   'total_credit', round(coalesce(sum(m.credit), 0), 2)::text,
                   'nombre_ecritures', count(*),
                   -- a balance is numeric text: the line stays valid json, which the cast checks
                   'lignes', coalesce(json_agg((m.debut_ligne || ',"solde":"' || round(m.solde, 2)::text || '"}')::json),
                                      '[]'::json))
        FROM (SELECT m.debit, m.credit, m.debut_ligne,
                     coalesce(i.solde, 0) + sum(m.debit - m.credit) OVER (
                         PARTITION BY m.compte, m.cle_aux
                         ORDER BY m.date_comptable, m.numero, m.piece_id, m.ordre, m.ecriture_id
                         ROWS UNBOUNDED PRECEDING) AS solde
              FROM (SELECT e.debit, e.credit, e.compte, e.date_comptable, e.numero, e.piece_id, e.ordre,
                           e.ecriture_id, CASE WHEN v_detail THEN e.auxiliaire ELSE '' END AS cle_aux,
                           left(row_to_json(l)::text, -1) AS debut_ligne
                    FROM velmor_runtime.compta_ecritures_consultees(p_periode, v_fin, p_journal, v_compte, v_aux) e
                    LEFT JOIN comptajournaux j ON j.id = e.journal_id
                    LEFT JOIN facture f ON f.id = e.document_id
                    CROSS JOIN LATERAL (
                        SELECT e.ecriture_id, e.piece_id, e.compte, e.auxiliaire, e.date_comptable,
                               j.codejournal AS journal, e.numero, f.numfact AS document,
                               coalesce(nullif(e.libelle, ''), e.libelle_piece) AS libelle,
                               e.debit::text AS debit, e.credit::text AS credit) l
                    WHERE NOT (e.anouveaux OR e.date_comptable < v_debut)
                    -- kept apart (not pulled up), or its lines would be written after the
                    -- running balance, by the leader alone
                    OFFSET 0) m
              LEFT JOIN (SELECT e.compte, CASE WHEN v_detail THEN e.auxiliaire ELSE '' END AS cle_aux,
                                sum(e.debit - e.credit) AS solde
                         FROM velmor_runtime.compta_ecritures_consultees(p_periode, v_fin, p_journal, v_compte, v_aux) e
                         WHERE e.anouveaux OR e.date_comptable < v_debut
                         GROUP BY 1, 2) i ON i.compte = m.compte AND i.cle_aux = m.cle_aux
              ORDER BY m.compte, m.cle_aux, m.date_comptable, m.numero, m.piece_id, m.ordre, m.ecriture_id) m;
    ELSE
        RETURN QUERY WITH comptes AS (
            SELECT e.compte, CASE WHEN v_detail THEN e.auxiliaire ELSE '' END AS auxiliaire,
                   coalesce(sum(e.debit - e.credit) FILTER (WHERE e.anouveaux OR e.date_comptable < v_debut), 0)
                       AS initial,
                   coalesce(sum(e.debit) FILTER (WHERE NOT e.anouveaux AND e.date_comptable >= v_debut), 0) AS debit,
                   coalesce(sum(e.credit) FILTER (WHERE NOT e.anouveaux AND e.date_comptable >= v_debut), 0) AS credit,
                   count(*) FILTER (WHERE NOT e.anouveaux AND e.date_comptable >= v_debut) AS nombre
            FROM velmor_runtime.compta_ecritures_consultees(p_periode, v_fin, p_journal, v_compte, v_aux) e
            GROUP BY 1, 2),
        soldes AS (
            SELECT c.*, c.initial + c.debit - c.credit AS final FROM comptes c)
        SELECT json_build_object(
                   'total_debit', round(coalesce(sum(s.debit), 0), 2)::text,
                   'total_credit', round(coalesce(sum(s.credit), 0), 2)::text,
                   'nombre_ecritures', coalesce(sum(s.nombre), 0),
                   'lignes', coalesce(json_agg(l ORDER BY s.compte, s.auxiliaire), '[]'::json))
        FROM soldes s
        -- a dossier whose chart repeats a number still gives one line per account
        LEFT JOIN LATERAL (SELECT c.libcompte FROM comptacomptes c WHERE c.cpnumero = s.compte
                           ORDER BY c.id LIMIT 1) cc ON true
        CROSS JOIN LATERAL (
            SELECT s.compte, s.auxiliaire, coalesce(cc.libcompte, '') AS libelle_compte,
                   round(greatest(s.initial, 0), 2)::text AS solde_initial_debit,
                   round(greatest(-s.initial, 0), 2)::text AS solde_initial_credit,
                   round(s.debit, 2)::text AS debit, round(s.credit, 2)::text AS credit,
                   round(greatest(s.final, 0), 2)::text AS solde_debit,
                   round(greatest(-s.final, 0), 2)::text AS solde_credit) l;
    END IF;
END
$$;
