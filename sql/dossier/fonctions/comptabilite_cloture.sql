-- Accounting closing of an exercise: the state of the exercise and of its months, the lock of the
-- months (moved forward to the end of a chosen month, back by one month), the closing itself
-- with the draft opening piece (the "à-nouveaux") it makes in the next exercise, and the
-- consistency checks of an exercise's accounting. Every write checks the right to validate.

-- The exercises that follow and precede v in time (whatever the group may see: a closing's
-- rules hold for the whole dossier), or a row of nulls.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_cloture_suivant(v periodeclotures) RETURNS periodeclotures
LANGUAGE sql STABLE AS $$
    SELECT pc.* FROM periodeclotures pc
    WHERE v.datefin IS NOT NULL AND pc.id <> v.id AND pc.datedeb IS NOT NULL AND pc.datedeb > v.datefin
    ORDER BY pc.datedeb, pc.id
    LIMIT 1
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.compta_cloture_precedent(v periodeclotures) RETURNS periodeclotures
LANGUAGE sql STABLE AS $$
    SELECT pc.* FROM periodeclotures pc
    WHERE v.datedeb IS NOT NULL AND pc.id <> v.id AND pc.datefin IS NOT NULL AND pc.datefin < v.datedeb
    ORDER BY pc.datefin DESC, pc.id
    LIMIT 1
$$;

-- The lines of an opening piece from the balances of an exercise's validated pieces, one per
-- account and auxiliary (debit - credit, in parallel arrays): each balance-sheet account
-- (classes 1 to 5) on the side of its balance, then the result of classes 7 - 6 to 120 (a profit,
-- on the credit) or 129 (a loss, on the debit).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_anouveaux_depuis(p_comptes text[], p_auxiliaires text[],
                                                                 p_soldes numeric[])
RETURNS TABLE (ordre integer, compte text, auxiliaire text, debit numeric, credit numeric, resultat boolean)
LANGUAGE sql IMMUTABLE AS $$
    WITH soldes AS (
        SELECT s.compte, s.auxiliaire, s.solde FROM unnest(p_comptes, p_auxiliaires, p_soldes) s (compte, auxiliaire, solde)),
    bilan AS (
        SELECT s.compte, s.auxiliaire, s.solde FROM soldes s
        WHERE left(s.compte, 1) IN ('1', '2', '3', '4', '5') AND s.solde <> 0),
    resultat AS (
        SELECT coalesce(sum(-s.solde) FILTER (WHERE left(s.compte, 1) IN ('6', '7')), 0) AS r FROM soldes s)
    SELECT (row_number() OVER (ORDER BY b.compte, b.auxiliaire))::integer, b.compte, b.auxiliaire,
           greatest(b.solde, 0), greatest(-b.solde, 0), false
    FROM bilan b
    UNION ALL
    SELECT (SELECT count(*) FROM bilan)::integer + 1, CASE WHEN r.r > 0 THEN '120' ELSE '129' END, '',
           greatest(-r.r, 0), greatest(r.r, 0), true
    FROM resultat r WHERE r.r <> 0
$$;

-- The lines of the opening piece of an exercise (see compta_anouveaux_depuis).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_anouveaux_lignes(p_periode uuid)
RETURNS TABLE (ordre integer, compte text, auxiliaire text, debit numeric, credit numeric, resultat boolean)
LANGUAGE sql STABLE AS $$
    SELECT l.*
    FROM (SELECT array_agg(x.compte) AS c, array_agg(x.auxiliaire) AS a, array_agg(x.solde) AS s
          FROM (SELECT e.compte, e.auxiliaire, sum(e.debit) - sum(e.credit) AS solde
                FROM comptapieces p
                JOIN comptaecritures e ON e.piece_id = p.id
                WHERE p.periode_id = p_periode AND p.statut = 'validee'
                GROUP BY e.compte, e.auxiliaire) x) y
    CROSS JOIN LATERAL velmor_runtime.compta_anouveaux_depuis(y.c, y.a, y.s) l
$$;

-- The object of an opening piece as the closing screen reads it, or null.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_cloture_piece(p_piece uuid) RETURNS jsonb
LANGUAGE sql STABLE AS $$
    SELECT jsonb_build_object('id', p.id::text, 'periode_id', p.periode_id::text, 'statut', p.statut,
                              'numero', p.numero)
    FROM comptapieces p WHERE p.id = p_piece
$$;

-- The reasons why exercise v cannot be closed now (an empty array when it can, or when it is
-- closed already).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_cloture_blocages(v periodeclotures, p_brouillons bigint,
                                                                 p_debit numeric, p_credit numeric)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_suivant   periodeclotures := velmor_runtime.compta_cloture_suivant(v);
    v_precedent periodeclotures := velmor_runtime.compta_cloture_precedent(v);
    v_raisons   text[] := '{}';
BEGIN
    IF v.compta_cloture THEN
        RETURN '[]'::jsonb;
    END IF;
    IF p_brouillons > 0 THEN
        v_raisons := v_raisons || format('%s pièce(s) en brouillon : validez-les ou supprimez-les.', p_brouillons);
    END IF;
    IF v.datefin IS NULL THEN
        v_raisons := v_raisons || 'L’exercice n’a pas de date de fin.'::text;
    ELSIF v_suivant.id IS NULL THEN
        v_raisons := v_raisons
            || 'Aucun exercice suivant pour recevoir les à-nouveaux : créez-le d’abord.'::text;
    ELSIF v_suivant.compta_cloture THEN
        v_raisons := v_raisons
            || format('L’exercice suivant « %s » est déjà clôturé en comptabilité.', v_suivant.nom);
    END IF;
    IF v_precedent.id IS NOT NULL AND NOT v_precedent.compta_cloture THEN
        v_raisons := v_raisons
            || format('L’exercice précédent « %s » n’est pas clôturé en comptabilité.', v_precedent.nom);
    END IF;
    IF p_debit <> p_credit THEN
        v_raisons := v_raisons
            || format('Les pièces validées ne sont pas équilibrées : débit %s, crédit %s.',
                      velmor_runtime.compta_montant_texte(p_debit), velmor_runtime.compta_montant_texte(p_credit));
    END IF;
    RETURN to_jsonb(v_raisons);
END
$$;

-- The closing state of an exercise (null: the session's), for a group that may consult
-- accounting and see it: {nom, debut, fin, cloture_comptable, cloturable, suivant, resultat,
-- verrou_jusquau, lignes_anouveaux, anouveaux, anouveaux_recus, cloture_commerciale, cloture_le,
-- cloture_par, brouillons, total_debit, total_credit, blocages, mois}. Absent values are left out.
-- Each month: {libelle, debut, fin, verrouille, brouillons, validees, debit, credit}.
CREATE OR REPLACE FUNCTION public.compta_etat_cloture(p_periode uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v          periodeclotures := velmor_runtime.compta_etat_exercice(p_periode);
    v_suivant  periodeclotures := velmor_runtime.compta_cloture_suivant(v);
    v_mois     jsonb;
    v_brouill  bigint;
    v_debit    numeric;
    v_credit   numeric;
    v_resultat numeric;
    v_lignes   bigint;
    v_recus    uuid;
    v_debut    date;
    v_fin      date;
    v_noms     text[] := ARRAY['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août',
                               'Septembre', 'Octobre', 'Novembre', 'Décembre'];
BEGIN
    -- An exercise without bounds shows the months its pieces are dated in (today at least).
    SELECT least(v.datedeb::date, min(p.date_comptable)), greatest(v.datefin::date, max(p.date_comptable))
    INTO v_debut, v_fin
    FROM comptapieces p WHERE p.periode_id = v.id AND (v.datedeb IS NULL OR v.datefin IS NULL);
    v_debut := coalesce(v.datedeb::date, v_debut, current_date);
    v_fin := coalesce(v.datefin::date, greatest(v_fin, current_date));

    -- One pass over the validated entries, by month, account and auxiliary: the months' totals and
    -- the balances the opening piece would carry both come from it.
    WITH pieces AS (
        SELECT date_trunc('month', p.date_comptable)::date AS mois,
               count(*) FILTER (WHERE p.statut = 'brouillon') AS brouillons,
               count(*) FILTER (WHERE p.statut = 'validee') AS validees
        FROM comptapieces p WHERE p.periode_id = v.id
        GROUP BY 1),
    agg AS MATERIALIZED (
        SELECT date_trunc('month', p.date_comptable)::date AS mois, e.compte, e.auxiliaire, sum(e.debit) AS debit,
               sum(e.credit) AS credit
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        WHERE p.periode_id = v.id AND p.statut = 'validee'
        GROUP BY 1, 2, 3),
    montants AS (
        SELECT a.mois, sum(a.debit) AS debit, sum(a.credit) AS credit,
               sum(a.credit - a.debit) FILTER (WHERE left(a.compte, 1) IN ('6', '7')) AS resultat
        FROM agg a GROUP BY 1),
    soldes AS (
        SELECT array_agg(x.compte) AS c, array_agg(x.auxiliaire) AS a, array_agg(x.solde) AS s
        FROM (SELECT a.compte, a.auxiliaire, sum(a.debit) - sum(a.credit) AS solde FROM agg a GROUP BY 1, 2) x),
    mois AS (
        SELECT m::date AS mois, greatest(m::date, v_debut) AS debut,
               least((m + interval '1 month' - interval '1 day')::date, v_fin) AS fin
        FROM generate_series(date_trunc('month', v_debut), date_trunc('month', v_fin), interval '1 month') m)
    SELECT coalesce(jsonb_agg(jsonb_build_object(
                        'libelle', v_noms[extract(month FROM m.mois)::integer] || ' '
                                   || extract(year FROM m.mois)::integer,
                        'debut', to_char(m.debut, 'YYYY-MM-DD'), 'fin', to_char(m.fin, 'YYYY-MM-DD'),
                        'verrouille', v.compta_verrou_mois IS NOT NULL AND v.compta_verrou_mois >= m.fin,
                        'brouillons', coalesce(pc.brouillons, 0), 'validees', coalesce(pc.validees, 0),
                        'debit', velmor_runtime.compta_montant_texte(mt.debit),
                        'credit', velmor_runtime.compta_montant_texte(mt.credit))
                    ORDER BY m.mois), '[]'::jsonb),
           (SELECT coalesce(sum(x.brouillons), 0) FROM pieces x),
           (SELECT coalesce(sum(x.debit), 0) FROM montants x),
           (SELECT coalesce(sum(x.credit), 0) FROM montants x),
           (SELECT coalesce(sum(x.resultat), 0) FROM montants x),
           (SELECT count(*) FROM soldes so CROSS JOIN LATERAL velmor_runtime.compta_anouveaux_depuis(so.c, so.a, so.s))
    INTO v_mois, v_brouill, v_debit, v_credit, v_resultat, v_lignes
    FROM mois m
    LEFT JOIN pieces pc ON pc.mois = m.mois
    LEFT JOIN montants mt ON mt.mois = m.mois;

    SELECT pc.compta_anouveaux_id INTO v_recus
    FROM periodeclotures pc JOIN comptapieces p ON p.id = pc.compta_anouveaux_id
    WHERE p.periode_id = v.id AND pc.id <> v.id
    ORDER BY pc.datedeb DESC NULLS LAST LIMIT 1;

    RETURN jsonb_strip_nulls(jsonb_build_object(
        'periode_id', v.id::text,
        'nom', v.nom,
        'debut', to_char(v.datedeb, 'YYYY-MM-DD'),
        'fin', to_char(v.datefin, 'YYYY-MM-DD'),
        'cloture_comptable', v.compta_cloture,
        'cloturable', NOT v.compta_cloture
                      AND jsonb_array_length(velmor_runtime.compta_cloture_blocages(v, v_brouill, v_debit, v_credit)) = 0,
        'suivant', v_suivant.nom,
        'resultat', velmor_runtime.compta_montant_texte(v_resultat),
        'verrou_jusquau', to_char(v.compta_verrou_mois, 'YYYY-MM-DD'),
        'lignes_anouveaux', v_lignes,
        'anouveaux', velmor_runtime.compta_cloture_piece(v.compta_anouveaux_id),
        'anouveaux_recus', velmor_runtime.compta_cloture_piece(v_recus),
        'cloture_commerciale', v.cloture,
        'cloture_le', to_char(v.compta_cloture_le, 'YYYY-MM-DD HH24:MI:SS'),
        'cloture_par', (SELECT coalesce(nullif(u.nom, ''), u.username) FROM utilisateurs u
                        WHERE u.id = v.compta_cloture_par),
        'brouillons', v_brouill,
        'total_debit', velmor_runtime.compta_montant_texte(v_debit),
        'total_credit', velmor_runtime.compta_montant_texte(v_credit),
        'blocages', velmor_runtime.compta_cloture_blocages(v, v_brouill, v_debit, v_credit),
        'mois', v_mois));
END
$$;

-- The exercise a closing write works on, locked for the write: visible, consultable, and the
-- group may validate.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_cloture_exercice_ecrit(p_periode uuid) RETURNS periodeclotures
LANGUAGE plpgsql AS $$
DECLARE
    v periodeclotures := velmor_runtime.compta_etat_exercice(p_periode);
BEGIN
    IF NOT public.compta_droit('valider') THEN
        RAISE EXCEPTION 'Validation comptable non autorisée.';
    END IF;
    SELECT * INTO v FROM periodeclotures WHERE id = v.id FOR UPDATE;
    RETURN v;
END
$$;

-- Locks the months of an exercise up to the month of p_mois inclusive (the exercise's end at
-- the latest) and answers the new state. The lock only moves forward, never over a draft: a
-- draft dated in a locked month could neither be validated nor deleted.
CREATE OR REPLACE FUNCTION public.compta_verrouiller_mois(p_periode uuid, p_mois date) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v       periodeclotures := velmor_runtime.compta_cloture_exercice_ecrit(p_periode);
    v_fin   date;
    v_nb    bigint;
BEGIN
    IF v.compta_cloture THEN
        RAISE EXCEPTION 'L’exercice « % » est clôturé : tous ses mois sont verrouillés.', v.nom;
    END IF;
    IF p_mois IS NULL THEN
        RAISE EXCEPTION 'Sélectionnez le dernier mois à verrouiller.';
    END IF;
    v_fin := (date_trunc('month', p_mois) + interval '1 month' - interval '1 day')::date;
    IF v.datefin IS NOT NULL THEN
        v_fin := least(v_fin, v.datefin::date);
    END IF;
    IF (v.datedeb IS NOT NULL AND v_fin < v.datedeb::date)
       OR (v.datefin IS NOT NULL AND p_mois > v.datefin::date) THEN
        RAISE EXCEPTION 'Le mois du % est hors de l’exercice « % ».', to_char(p_mois, 'DD/MM/YYYY'), v.nom;
    END IF;
    IF v.compta_verrou_mois IS NOT NULL AND v.compta_verrou_mois >= v_fin THEN
        RAISE EXCEPTION 'Les mois sont déjà verrouillés jusqu’au %.', to_char(v.compta_verrou_mois, 'DD/MM/YYYY');
    END IF;
    SELECT count(*) INTO v_nb FROM comptapieces p
    WHERE p.periode_id = v.id AND p.statut = 'brouillon' AND p.date_comptable <= v_fin;
    IF v_nb > 0 THEN
        RAISE EXCEPTION '% brouillon(s) sont datés de ces mois : validez-les ou supprimez-les avant de verrouiller.',
            v_nb;
    END IF;
    UPDATE periodeclotures SET compta_verrou_mois = v_fin WHERE id = v.id;
    RETURN public.compta_etat_cloture(v.id);
END
$$;

-- Reopens the last locked month of an exercise that is not closed and answers the new state.
CREATE OR REPLACE FUNCTION public.compta_rouvrir_mois(p_periode uuid) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v       periodeclotures := velmor_runtime.compta_cloture_exercice_ecrit(p_periode);
    v_fin   date;
BEGIN
    IF v.compta_cloture THEN
        RAISE EXCEPTION 'L’exercice « % » est clôturé : ses mois ne se rouvrent plus.', v.nom;
    END IF;
    IF v.compta_verrou_mois IS NULL THEN
        RAISE EXCEPTION 'Aucun mois n’est verrouillé dans l’exercice « % ».', v.nom;
    END IF;
    v_fin := (date_trunc('month', v.compta_verrou_mois) - interval '1 day')::date;
    IF v.datedeb IS NOT NULL AND v_fin < v.datedeb::date THEN
        v_fin := NULL;
    END IF;
    UPDATE periodeclotures SET compta_verrou_mois = v_fin WHERE id = v.id;
    RETURN public.compta_etat_cloture(v.id);
END
$$;

-- Closes an exercise in accounting and answers its new state: refused while the state names a
-- blocking reason; every month locked, the exercise marked closed with the date and the user,
-- and, when a balance is to be carried, the draft opening piece made in the next exercise, in
-- journal p_journal (of kind 6), dated on its first day and numbered.
CREATE OR REPLACE FUNCTION public.compta_cloturer_exercice(p_periode uuid, p_journal uuid) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v         periodeclotures := velmor_runtime.compta_cloture_exercice_ecrit(p_periode);
    v_suivant periodeclotures;
    v_etat    jsonb;
    v_piece   uuid;
    v_typex   integer;
BEGIN
    IF v.compta_cloture THEN
        RAISE EXCEPTION 'L’exercice « % » est déjà clôturé en comptabilité.', v.nom;
    END IF;
    SELECT j.typex INTO v_typex FROM comptajournaux j WHERE j.id = p_journal;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Choisissez le journal des à-nouveaux.';
    END IF;
    IF v_typex <> 6 THEN
        RAISE EXCEPTION 'Le journal choisi n’est pas un journal d’à-nouveaux.';
    END IF;
    v_etat := public.compta_etat_cloture(v.id);
    IF jsonb_array_length(v_etat->'blocages') > 0 THEN
        RAISE EXCEPTION 'Clôture impossible : %',
            (SELECT string_agg(b, ' ') FROM jsonb_array_elements_text(v_etat->'blocages') b);
    END IF;
    v_suivant := velmor_runtime.compta_cloture_suivant(v);
    PERFORM velmor_runtime.compta_controler_exercice(v_suivant.id, v_suivant.datedeb::date, false);

    -- The closing runs once a year: reading the balances twice costs less than a scratch table.
    IF (v_etat->>'lignes_anouveaux')::integer > 0 THEN
        INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, nature_piece,
                                  saisie, anouveaux, iduser_id)
        VALUES (v_suivant.id, p_journal, velmor_runtime.compta_numero_suivant(p_journal, v_suivant.id),
                v_suivant.datedeb::date, 'À-nouveaux de l’exercice ' || v.nom, 'brouillon', 'origine', true,
                true, public.get_current_user_id())
        RETURNING id INTO v_piece;
        INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
        SELECT v_piece, l.ordre, l.compte, l.auxiliaire,
               CASE WHEN l.resultat THEN 'Résultat de l’exercice ' || v.nom ELSE 'À-nouveaux ' || v.nom END,
               l.debit, l.credit
        FROM velmor_runtime.compta_anouveaux_lignes(v.id) l;
    END IF;
    UPDATE periodeclotures
    SET compta_cloture = true, compta_verrou_mois = coalesce(v.datefin::date, compta_verrou_mois),
        compta_cloture_le = now(), compta_cloture_par = public.get_current_user_id(),
        compta_anouveaux_id = v_piece
    WHERE id = v.id;
    RETURN public.compta_etat_cloture(v.id);
END
$$;
