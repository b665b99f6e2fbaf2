-- Accounting: the financial statements over the validated entries of an exercise (SCF balance
-- sheet and income statement by nature, aged balance of third parties, VAT summary of the G50
-- declaration, fiscal annex État 104), the legal accounting export and the draft settlement of
-- a period's VAT. Every statement answers one document {lignes: [...], totals}, amounts as texts
-- with two decimals.

-- The exercise a statement is computed on (null: the session's), when the group may consult
-- accounting and see it.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_etat_exercice(p_periode uuid) RETURNS periodeclotures
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v periodeclotures;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    SELECT * INTO v FROM periodeclotures pc
    WHERE pc.id = coalesce(p_periode, public.get_current_period_id())
      AND (velmor_runtime.dra_attrib('dra_periodeclotures', pc.id) & 8) = 8;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Exercice absent ou consultation comptable interdite.';
    END IF;
    RETURN v;
END
$$;

-- The exercise before p (the visible one that ends last before p starts), or a row of nulls.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_exercice_precedent(p periodeclotures) RETURNS periodeclotures
LANGUAGE sql STABLE AS $$
    SELECT pc.* FROM periodeclotures pc
    WHERE p.datedeb IS NOT NULL AND pc.datefin IS NOT NULL AND pc.datefin < p.datedeb AND pc.id <> p.id
      AND (velmor_runtime.dra_attrib('dra_periodeclotures', pc.id) & 8) = 8
    ORDER BY pc.datefin DESC, pc.id
    LIMIT 1
$$;

-- The balance sheet's amounts of an exercise at p_fin (null: all its entries): per rubric of both
-- sides, brut (assets: debit - credit; liabilities: credit - debit) and amort (the depreciation,
-- credit - debit). Each account with a balance goes to one rubric, the one with its longest
-- prefix among those that accept the side of its balance; a third-party account is weighed per
-- third party (its auxiliary), so that debtor clients stand in the assets and a client in credit
-- among the debts, instead of netting the two. The liabilities' result rubric also takes the
-- result of classes 6 and 7, so that the two sides balance whenever the entries do.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_bilan_montants(p_periode uuid, p_fin date)
RETURNS TABLE (etat text, code text, brut numeric, amort numeric, resultat numeric)
LANGUAGE sql STABLE AS $$
    WITH soldes AS (
        SELECT e.compte, coalesce(e.auxiliaire, '') AS auxiliaire, sum(e.debit - e.credit) AS s
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        WHERE p.periode_id = p_periode AND p.statut = 'validee'
          AND (p_fin IS NULL OR p.date_comptable <= p_fin)
        GROUP BY e.compte, coalesce(e.auxiliaire, '')
        HAVING sum(e.debit - e.credit) <> 0
    ),
    candidats AS (
        SELECT s.compte, s.auxiliaire, s.s, r.etat, r.code, r.ordre, false AS amort, length(x.p) AS lg
        FROM soldes s
        JOIN comptarubriques r ON r.etat IN ('actif', 'passif') AND r.niveau = 1
        CROSS JOIN LATERAL unnest(r.prefixes) x(p)
        WHERE starts_with(s.compte, x.p) AND (r.solde IS NULL OR (r.solde = 'debiteur') = (s.s > 0))
        UNION ALL
        SELECT s.compte, s.auxiliaire, s.s, r.etat, r.code, r.ordre, true, length(x.p)
        FROM soldes s
        JOIN comptarubriques r ON r.etat = 'actif' AND r.niveau = 1
        CROSS JOIN LATERAL unnest(r.amort_prefixes) x(p)
        WHERE starts_with(s.compte, x.p)
    ),
    choix AS (
        SELECT DISTINCT ON (c.compte, c.auxiliaire) c.*
        FROM candidats c
        ORDER BY c.compte, c.auxiliaire, c.lg DESC, c.amort DESC, c.etat, c.ordre
    ),
    resultat AS (
        SELECT coalesce(sum(-s.s), 0) AS r FROM soldes s WHERE left(s.compte, 1) IN ('6', '7')
    ),
    detail AS (
        SELECT r.etat, r.code,
               coalesce(sum(CASE WHEN NOT c.amort THEN CASE r.etat WHEN 'actif' THEN c.s ELSE -c.s END END), 0)
                   + CASE WHEN r.resultat THEN (SELECT x.r FROM resultat x) ELSE 0 END AS brut,
               coalesce(sum(CASE WHEN c.amort THEN -c.s END), 0) AS amort
        FROM comptarubriques r
        LEFT JOIN choix c ON c.etat = r.etat AND c.code = r.code
        WHERE r.etat IN ('actif', 'passif') AND r.niveau = 1
        GROUP BY r.etat, r.code, r.resultat
    )
    SELECT d.etat, d.code, d.brut, d.amort, (SELECT x.r FROM resultat x) FROM detail d
    UNION ALL
    SELECT t.etat, t.code, coalesce(sum(d.brut), 0), coalesce(sum(d.amort), 0), (SELECT x.r FROM resultat x)
    FROM comptarubriques t
    LEFT JOIN detail d ON d.etat = t.etat AND d.code = ANY (t.total_de)
    WHERE t.etat IN ('actif', 'passif') AND t.niveau <> 1
    GROUP BY t.etat, t.code
$$;

-- One side (p_cote 'actif' or 'passif') of the balance sheet of exercise p_periode at p_fin (null:
-- its end), with the previous exercise's net at its end when there is one:
-- {lignes: [{code, section, comptes, libelle, niveau, brut, amort, net, net_n1, variation}],
--  total_actif_net, total_passif_net, resultat_net, ecart, exercice_n1_nom}.
CREATE OR REPLACE FUNCTION public.compta_etat_bilan(p_periode uuid, p_fin date, p_cote text) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_cote text := lower(btrim(coalesce(p_cote, '')));
    v      periodeclotures;
    v_prec periodeclotures;
    v_fin  date;
    v_res  jsonb;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    IF v_cote NOT IN ('actif', 'passif') THEN
        RAISE EXCEPTION 'Côté du bilan inconnu : %', p_cote;
    END IF;
    v_fin := coalesce(p_fin, v.datefin::date);
    v_prec := velmor_runtime.compta_exercice_precedent(v);
    WITH n AS (SELECT * FROM velmor_runtime.compta_bilan_montants(v.id, v_fin)),
    n1 AS (SELECT * FROM velmor_runtime.compta_bilan_montants(v_prec.id, NULL) WHERE v_prec.id IS NOT NULL),
    lignes AS (
        SELECT r.ordre, r.code, r.section, r.comptes, r.libelle, r.niveau,
               CASE WHEN v_cote = 'actif' THEN n.brut END AS brut,
               CASE WHEN v_cote = 'actif' THEN n.amort END AS amort,
               n.brut - n.amort AS net,
               CASE WHEN v_prec.id IS NOT NULL THEN coalesce(n1.brut - n1.amort, 0) END AS net_n1
        FROM comptarubriques r
        JOIN n ON n.etat = r.etat AND n.code = r.code
        LEFT JOIN n1 ON n1.etat = r.etat AND n1.code = r.code
        WHERE r.etat = v_cote
    )
    SELECT jsonb_build_object(
               'lignes', coalesce((SELECT jsonb_agg(jsonb_build_object(
                                       'code', l.code, 'section', l.section, 'comptes', l.comptes,
                                       'libelle', l.libelle, 'niveau', l.niveau,
                                       'brut', velmor_runtime.compta_montant_texte(l.brut),
                                       'amort', velmor_runtime.compta_montant_texte(l.amort),
                                       'net', velmor_runtime.compta_montant_texte(l.net),
                                       'net_n1', CASE WHEN l.net_n1 IS NOT NULL
                                                      THEN velmor_runtime.compta_montant_texte(l.net_n1) END,
                                       'variation', CASE WHEN l.net_n1 IS NOT NULL
                                                         THEN velmor_runtime.compta_montant_texte(l.net - l.net_n1) END)
                                       ORDER BY l.ordre, l.code)
                                   FROM lignes l), '[]'::jsonb),
               'total_actif_net', velmor_runtime.compta_montant_texte(a.brut - a.amort),
               'total_passif_net', velmor_runtime.compta_montant_texte(p.brut),
               'resultat_net', velmor_runtime.compta_montant_texte(a.resultat),
               'ecart', velmor_runtime.compta_montant_texte(a.brut - a.amort - p.brut),
               'exercice_n1_nom', coalesce(v_prec.nom, ''))
    INTO v_res
    FROM (SELECT coalesce(sum(x.brut), 0) AS brut, coalesce(sum(x.amort), 0) AS amort,
                 coalesce(max(x.resultat), 0) AS resultat
          FROM n x JOIN comptarubriques r ON r.etat = x.etat AND r.code = x.code
          WHERE x.etat = 'actif' AND r.niveau = 1) a,
         (SELECT coalesce(sum(x.brut), 0) AS brut
          FROM n x JOIN comptarubriques r ON r.etat = x.etat AND r.code = x.code
          WHERE x.etat = 'passif' AND r.niveau = 1) p;
    RETURN v_res;
END
$$;

-- The income statement's amounts of an exercise from p_debut to p_fin (null: no bound), per
-- rubric: credit - debit of the accounts of classes 6 and 7 (products positive, charges
-- negative), the opening entries left out; a total adds its detail rubrics.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_tcr_montants(p_periode uuid, p_debut date, p_fin date)
RETURNS TABLE (code text, montant numeric)
LANGUAGE sql STABLE AS $$
    WITH soldes AS (
        SELECT e.compte, sum(e.credit - e.debit) AS s
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        WHERE p.periode_id = p_periode AND p.statut = 'validee' AND NOT p.anouveaux
          AND (p_debut IS NULL OR p.date_comptable >= p_debut)
          AND (p_fin IS NULL OR p.date_comptable <= p_fin)
          AND left(e.compte, 1) IN ('6', '7')
        GROUP BY e.compte
    ),
    choix AS (
        SELECT DISTINCT ON (s.compte) s.compte, s.s, r.code
        FROM soldes s
        JOIN comptarubriques r ON r.etat = 'tcr' AND r.niveau = 1
        CROSS JOIN LATERAL unnest(r.prefixes) x(p)
        WHERE starts_with(s.compte, x.p)
        ORDER BY s.compte, length(x.p) DESC, r.ordre
    ),
    detail AS (
        SELECT r.code, coalesce(sum(c.s), 0) AS montant
        FROM comptarubriques r
        LEFT JOIN choix c ON c.code = r.code
        WHERE r.etat = 'tcr' AND r.niveau = 1
        GROUP BY r.code
    )
    SELECT d.code, d.montant FROM detail d
    UNION ALL
    SELECT t.code, coalesce(sum(d.montant), 0)
    FROM comptarubriques t
    LEFT JOIN detail d ON d.code = ANY (t.total_de)
    WHERE t.etat = 'tcr' AND t.niveau <> 1
    GROUP BY t.code
$$;

-- The income statement by nature of exercise p_periode from p_debut to p_fin (null: its bounds),
-- with the same days of the previous exercise when there is one:
-- {lignes: [{code, comptes, libelle, niveau, montant_n, montant_n1, variation, pct_ca}],
--  chiffre_affaires, valeur_ajoutee, ebe, resultat_net, exercice_n1_nom}.
CREATE OR REPLACE FUNCTION public.compta_etat_tcr(p_periode uuid, p_debut date, p_fin date) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v        periodeclotures;
    v_prec   periodeclotures;
    v_ecart  integer;
    v_res    jsonb;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    v_prec := velmor_runtime.compta_exercice_precedent(v);
    -- the previous exercise's days that match the range: as many days after its start
    v_ecart := v.datedeb::date - v_prec.datedeb::date;
    WITH n AS (SELECT * FROM velmor_runtime.compta_tcr_montants(v.id, p_debut, p_fin)),
    n1 AS (SELECT * FROM velmor_runtime.compta_tcr_montants(v_prec.id, p_debut - v_ecart, p_fin - v_ecart)
           WHERE v_prec.id IS NOT NULL),
    ca AS (SELECT coalesce(max(n.montant), 0) AS m FROM n WHERE n.code = 'T10'),
    lignes AS (
        SELECT r.ordre, r.code, r.comptes, r.libelle, r.niveau, n.montant,
               CASE WHEN v_prec.id IS NOT NULL THEN coalesce(n1.montant, 0) END AS montant_n1
        FROM comptarubriques r
        JOIN n ON n.code = r.code
        LEFT JOIN n1 ON n1.code = r.code
        WHERE r.etat = 'tcr'
    )
    SELECT jsonb_build_object(
               'lignes', coalesce((SELECT jsonb_agg(jsonb_build_object(
                                       'code', l.code, 'comptes', l.comptes, 'libelle', l.libelle,
                                       'niveau', l.niveau,
                                       'montant_n', velmor_runtime.compta_montant_texte(l.montant),
                                       'montant_n1', CASE WHEN l.montant_n1 IS NOT NULL
                                                          THEN velmor_runtime.compta_montant_texte(l.montant_n1) END,
                                       'variation', CASE WHEN l.montant_n1 IS NOT NULL
                                                         THEN velmor_runtime.compta_montant_texte(l.montant - l.montant_n1) END,
                                       'pct_ca', CASE WHEN ca.m <> 0
                                                      THEN velmor_runtime.compta_montant_texte(l.montant * 100 / ca.m) END)
                                       ORDER BY l.ordre, l.code)
                                   FROM lignes l), '[]'::jsonb),
               'chiffre_affaires', velmor_runtime.compta_montant_texte(ca.m),
               'valeur_ajoutee', velmor_runtime.compta_montant_texte((SELECT n.montant FROM n WHERE n.code = 'T30')),
               'ebe', velmor_runtime.compta_montant_texte((SELECT n.montant FROM n WHERE n.code = 'T39')),
               'resultat_net', velmor_runtime.compta_montant_texte((SELECT n.montant FROM n WHERE n.code = 'T99')),
               'exercice_n1_nom', coalesce(v_prec.nom, ''))
    INTO v_res
    FROM ca;
    RETURN v_res;
END
$$;

-- The aged balance at p_fin (null: the exercise's end, or today) of the validated entries of the
-- accounts starting with p_prefixe that are not wholly lettered at that day: per account and
-- auxiliary, the open amount (debit positive) by age of the entry, 0-30, 31-60, 61-90 and more
-- than 90 days: {lignes: [{compte, auxiliaire, tiers, plus_ancienne, nb_ecritures, t_0_30, t_31_60,
-- t_61_90, t_plus_90, total}], t_0_30, t_31_60, t_61_90, t_plus_90, total}.
CREATE OR REPLACE FUNCTION public.compta_balance_agee(p_periode uuid, p_fin date, p_prefixe text) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v        periodeclotures;
    v_ref    date;
    v_prefixe text := btrim(coalesce(p_prefixe, ''));
    v_res    jsonb;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    v_ref := coalesce(p_fin, v.datefin::date, current_date);
    WITH ouvertes AS (
        SELECT e.compte, e.auxiliaire, p.date_comptable, v_ref - p.date_comptable AS age,
               (e.debit - e.credit) - sign(e.debit - e.credit) * coalesce((
                   SELECT sum(le.montant)
                   FROM comptalettrages_ecritures le
                   JOIN comptalettrages t ON t.id = le.lettrage_id
                   WHERE le.ecriture_id = e.id AND t.date_lettrage <= v_ref), 0) AS ouvert
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        WHERE p.periode_id = v.id AND p.statut = 'validee' AND p.date_comptable <= v_ref
          AND starts_with(e.compte, v_prefixe)
    ),
    lignes AS (
        SELECT o.compte, o.auxiliaire, min(o.date_comptable) AS plus_ancienne, count(*) AS nb,
               coalesce(sum(o.ouvert) FILTER (WHERE o.age <= 30), 0) AS t1,
               coalesce(sum(o.ouvert) FILTER (WHERE o.age BETWEEN 31 AND 60), 0) AS t2,
               coalesce(sum(o.ouvert) FILTER (WHERE o.age BETWEEN 61 AND 90), 0) AS t3,
               coalesce(sum(o.ouvert) FILTER (WHERE o.age > 90), 0) AS t4,
               sum(o.ouvert) AS total
        FROM ouvertes o
        WHERE o.ouvert <> 0
        GROUP BY o.compte, o.auxiliaire
    )
    SELECT jsonb_build_object(
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                             'compte', l.compte, 'auxiliaire', l.auxiliaire,
                             'tiers', coalesce((SELECT c.raisonsociale FROM client c
                                                WHERE l.auxiliaire <> '' AND c.codeclient = l.auxiliaire
                                                  AND c.datesuppression IS NULL
                                                ORDER BY c.typex, c.id LIMIT 1), ''),
                             'plus_ancienne', to_char(l.plus_ancienne, 'DD/MM/YYYY'),
                             'nb_ecritures', l.nb,
                             't_0_30', velmor_runtime.compta_montant_texte(l.t1),
                             't_31_60', velmor_runtime.compta_montant_texte(l.t2),
                             't_61_90', velmor_runtime.compta_montant_texte(l.t3),
                             't_plus_90', velmor_runtime.compta_montant_texte(l.t4),
                             'total', velmor_runtime.compta_montant_texte(l.total))
                             ORDER BY l.compte, l.auxiliaire), '[]'::jsonb),
               't_0_30', velmor_runtime.compta_montant_texte(sum(l.t1)),
               't_31_60', velmor_runtime.compta_montant_texte(sum(l.t2)),
               't_61_90', velmor_runtime.compta_montant_texte(sum(l.t3)),
               't_plus_90', velmor_runtime.compta_montant_texte(sum(l.t4)),
               'total', velmor_runtime.compta_montant_texte(sum(l.total)))
    INTO v_res
    FROM lignes l
    -- entries that settle each other within every bucket leave nothing open
    WHERE l.t1 <> 0 OR l.t2 <> 0 OR l.t3 <> 0 OR l.t4 <> 0;
    RETURN v_res;
END
$$;

-- The balances of the VAT accounts (4456 deductible, 4457 collected) of the validated entries of
-- an exercise from p_debut to p_fin (null: no bound), per account, debit - credit.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_soldes_tva(p_periode uuid, p_debut date, p_fin date)
RETURNS TABLE (compte text, solde numeric)
LANGUAGE sql STABLE AS $$
    SELECT e.compte, sum(e.debit - e.credit)
    FROM comptapieces p
    JOIN comptaecritures e ON e.piece_id = p.id
    WHERE p.periode_id = p_periode AND p.statut = 'validee'
      AND (p_debut IS NULL OR p.date_comptable >= p_debut)
      AND (p_fin IS NULL OR p.date_comptable <= p_fin)
      AND (starts_with(e.compte, '4456') OR starts_with(e.compte, '4457'))
    GROUP BY e.compte
$$;

-- The VAT summary that prepares the monthly G50 declaration, over the validated entries of
-- exercise p_periode from p_debut to p_fin (null: its bounds): the turnover before tax (70, 71),
-- the collected VAT per 4457 account, the deductible VAT per 4456 account, the net VAT to pay or
-- the credit to carry forward, and the other taxes the G50 carries (442 withholdings, 447 other
-- taxes): {lignes: [{code, section, comptes, libelle, niveau, montant}], ca_ht, tva_collectee,
-- tva_deductible, tva_a_payer, credit_tva_reporter, total_g50_a_payer}.
CREATE OR REPLACE FUNCTION public.compta_synthese_tva_g50(p_periode uuid, p_debut date, p_fin date) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v     periodeclotures;
    v_res jsonb;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    WITH soldes AS (
        SELECT e.compte, sum(e.debit - e.credit) AS solde,
               coalesce(nullif(max(c.libcompte), ''), CASE WHEN starts_with(e.compte, '4457') THEN 'TVA collectée'
                                                          WHEN starts_with(e.compte, '4456') THEN 'TVA déductible'
                                                          ELSE 'Impôts et taxes à reverser' END) AS libelle
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        LEFT JOIN comptacomptes c ON c.cpnumero = e.compte
        WHERE p.periode_id = v.id AND p.statut = 'validee'
          AND (p_debut IS NULL OR p.date_comptable >= p_debut)
          AND (p_fin IS NULL OR p.date_comptable <= p_fin)
          AND (starts_with(e.compte, '4456') OR starts_with(e.compte, '4457') OR starts_with(e.compte, '442')
               OR starts_with(e.compte, '447')
               OR ((starts_with(e.compte, '70') OR starts_with(e.compte, '71')) AND NOT p.anouveaux))
        GROUP BY e.compte
    ),
    t AS (
        SELECT coalesce(sum(-solde) FILTER (WHERE starts_with(compte, '70') OR starts_with(compte, '71')), 0) AS ca,
               coalesce(sum(-solde) FILTER (WHERE starts_with(compte, '4457')), 0) AS col,
               coalesce(sum(solde) FILTER (WHERE starts_with(compte, '4456')), 0) AS ded,
               coalesce(sum(greatest(-solde, 0)) FILTER (WHERE starts_with(compte, '442')
                                                          OR starts_with(compte, '447')), 0) AS autre
        FROM soldes
    ),
    lignes AS (
        SELECT 1 AS rang, '' AS cle, 'ca_ht' AS code, 'Chiffre d''affaires' AS section, '70, 71' AS comptes,
               'Chiffre d''affaires hors taxes' AS libelle, 1 AS niveau, t.ca AS montant FROM t
        UNION ALL
        SELECT 2, s.compte, 'col-' || s.compte, 'TVA collectée', s.compte, s.libelle, 1, -s.solde
        FROM soldes s WHERE starts_with(s.compte, '4457')
        UNION ALL
        SELECT 3, '', 'tva_collectee', 'TVA collectée', '4457', 'Total TVA collectée', 2, t.col FROM t
        UNION ALL
        SELECT 4, s.compte, 'ded-' || s.compte, 'TVA déductible', s.compte, s.libelle, 1, s.solde
        FROM soldes s WHERE starts_with(s.compte, '4456')
        UNION ALL
        SELECT 5, '', 'tva_deductible', 'TVA déductible', '4456', 'Total TVA déductible', 2, t.ded FROM t
        UNION ALL
        SELECT 6, '', 'tva_a_payer', 'Liquidation', '4455', 'TVA nette à payer', 2, greatest(t.col - t.ded, 0)
        FROM t
        UNION ALL
        SELECT 7, '', 'credit_tva', 'Liquidation', '44567', 'Crédit de TVA à reporter', 2,
               greatest(t.ded - t.col, 0) FROM t
        UNION ALL
        SELECT 8, s.compte, 'autre-' || s.compte, 'Autres impôts (G50)', s.compte, s.libelle, 1,
               greatest(-s.solde, 0)
        FROM soldes s WHERE starts_with(s.compte, '442') OR starts_with(s.compte, '447')
        UNION ALL
        SELECT 9, '', 'total_g50', 'Total', '', 'Total estimé G50 à payer', 0,
               greatest(t.col - t.ded, 0) + t.autre FROM t
    )
    SELECT jsonb_build_object(
               'lignes', (SELECT jsonb_agg(jsonb_build_object('code', l.code, 'section', l.section,
                                                              'comptes', l.comptes, 'libelle', l.libelle,
                                                              'niveau', l.niveau,
                                                              'montant', velmor_runtime.compta_montant_texte(l.montant))
                                           ORDER BY l.rang, l.cle)
                          FROM lignes l),
               'ca_ht', velmor_runtime.compta_montant_texte(t.ca),
               'tva_collectee', velmor_runtime.compta_montant_texte(t.col),
               'tva_deductible', velmor_runtime.compta_montant_texte(t.ded),
               'tva_a_payer', velmor_runtime.compta_montant_texte(greatest(t.col - t.ded, 0)),
               'credit_tva_reporter', velmor_runtime.compta_montant_texte(greatest(t.ded - t.col, 0)),
               'total_g50_a_payer', velmor_runtime.compta_montant_texte(greatest(t.col - t.ded, 0) + t.autre))
    INTO v_res
    FROM t;
    RETURN v_res;
END
$$;

-- The fiscal annex État 104 of exercise p_periode from p_debut to p_fin (null: its bounds): per
-- third party, its identifiers and the documents of the range, sales invoices less sales credit
-- notes for 'clients', purchase and import invoices less purchase credit notes for
-- 'fournisseurs': {lignes: [{codeclient, rc, nif, raisonsociale, nis, art_impos, adresse,
-- nb_pieces, montant_ht, montant_tva, montant_ttc}], total_ht, total_tva, total_ttc,
-- nif_manquants}.
CREATE OR REPLACE FUNCTION public.compta_etat_104(p_periode uuid, p_debut date, p_fin date, p_type_tiers text)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v       periodeclotures;
    v_type  text := lower(btrim(coalesce(p_type_tiers, '')));
    v_plus  integer[];
    v_moins integer[];
    v_debut date;
    v_fin   date;
    v_res   jsonb;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    IF v_type = 'clients' THEN
        v_plus := '{1}';
        v_moins := '{2}';
    ELSIF v_type = 'fournisseurs' THEN
        v_plus := '{3,5}';
        v_moins := '{4}';
    ELSE
        RAISE EXCEPTION 'Type de tiers inconnu : %', p_type_tiers;
    END IF;
    v_debut := coalesce(p_debut, v.datedeb::date);
    v_fin := coalesce(p_fin, v.datefin::date);
    WITH docs AS (
        SELECT f.codecli_id, CASE WHEN f.typex = ANY (v_moins) THEN -1 ELSE 1 END AS signe,
               round(f.montantht::numeric, 2) AS ht, f.tva, round(f.ttc::numeric, 2) AS ttc
        FROM facture f
        WHERE f.datesuppression IS NULL AND (f.typex = ANY (v_plus) OR f.typex = ANY (v_moins))
          AND (v_debut IS NULL OR f.datefact::date >= v_debut)
          AND (v_fin IS NULL OR f.datefact::date <= v_fin)
    ),
    tiers AS (
        SELECT d.codecli_id, count(*) AS nb, sum(d.signe * d.ht) AS ht, sum(d.signe * d.tva) AS tva,
               sum(d.signe * d.ttc) AS ttc
        FROM docs d
        GROUP BY d.codecli_id
    ),
    lignes AS (
        SELECT coalesce(c.codeclient, '') AS codeclient, coalesce(c.regcom, '') AS rc,
               coalesce(btrim(c.matfiscal), '') AS nif,
               coalesce(c.raisonsociale, 'Tiers non renseigné') AS raisonsociale, coalesce(c.nis, '') AS nis,
               coalesce(c.artimpos, '') AS art_impos,
               btrim(concat_ws(' ', nullif(c.adresse, ''), nullif(c.codepostal, ''), nullif(c.ville, ''))) AS adresse,
               t.nb, t.ht, t.tva, t.ttc
        FROM tiers t
        LEFT JOIN client c ON c.id = t.codecli_id
    )
    SELECT jsonb_build_object(
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                             'codeclient', l.codeclient, 'rc', l.rc, 'nif', l.nif,
                             'raisonsociale', l.raisonsociale, 'nis', l.nis, 'art_impos', l.art_impos,
                             'adresse', l.adresse, 'nb_pieces', l.nb,
                             'montant_ht', velmor_runtime.compta_montant_texte(l.ht),
                             'montant_tva', velmor_runtime.compta_montant_texte(l.tva),
                             'montant_ttc', velmor_runtime.compta_montant_texte(l.ttc))
                             ORDER BY l.raisonsociale, l.codeclient), '[]'::jsonb),
               'total_ht', velmor_runtime.compta_montant_texte(sum(l.ht)),
               'total_tva', velmor_runtime.compta_montant_texte(sum(l.tva)),
               'total_ttc', velmor_runtime.compta_montant_texte(sum(l.ttc)),
               'nif_manquants', count(*) FILTER (WHERE l.nif = ''))
    INTO v_res
    FROM lignes l;
    RETURN v_res;
END
$$;

-- The legal accounting export of exercise p_periode from p_debut to p_fin (null: its bounds): one
-- line per validated entry, by date, journal, piece and line, under the 18 keys of the FEC layout
-- (dates "YYYYMMDD", amounts "0.00"), with its ecriture_id and piece_id; the count and totals of
-- the lines, the company's NIF and the exercise's closing date ("YYYYMMDD", null without an end).
--
-- The answer is json, not jsonb: a year of a busy dossier is more entries than a jsonb value may
-- hold, and json_agg over rows writes them far faster. Each line is the row of a subquery, its
-- columns the keys.
DROP FUNCTION IF EXISTS public.compta_export_fec(uuid, date, date);
CREATE FUNCTION public.compta_export_fec(p_periode uuid, p_debut date, p_fin date)
RETURNS SETOF json
LANGUAGE plpgsql STABLE SET work_mem = '64MB' AS $$
DECLARE
    v periodeclotures;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    RETURN QUERY
    WITH lignes AS (
        SELECT e.id, p.id AS piece, p.date_comptable, coalesce(j.codejournal, '') AS journal, p.numero, e.ordre,
               coalesce(j.libelle, '') AS journal_lib, e.compte, e.auxiliaire, e.libelle, e.debit, e.credit,
               coalesce(f.numfact, '') AS numfact, f.datefact, p.validee_le
        FROM comptapieces p
        JOIN comptaecritures e ON e.piece_id = p.id
        LEFT JOIN comptajournaux j ON j.id = p.journal_id
        LEFT JOIN facture f ON f.id = p.document_id
        WHERE p.periode_id = v.id AND p.statut = 'validee'
          AND (p_debut IS NULL OR p.date_comptable >= p_debut)
          AND (p_fin IS NULL OR p.date_comptable <= p_fin)
    ),
    comptes AS (
        SELECT DISTINCT ON (c.cpnumero) c.cpnumero, c.libcompte FROM comptacomptes c ORDER BY c.cpnumero, c.id
    ),
    tiers AS (
        SELECT DISTINCT ON (c.codeclient) c.codeclient, c.raisonsociale
        FROM client c
        WHERE c.datesuppression IS NULL AND c.codeclient <> ''
        ORDER BY c.codeclient, c.typex, c.id
    ),
    lettres AS (
        SELECT DISTINCT ON (le.ecriture_id) le.ecriture_id, t.code, t.date_lettrage
        FROM comptalettrages_ecritures le
        JOIN comptalettrages t ON t.id = le.lettrage_id
        ORDER BY le.ecriture_id, t.datecreation DESC, t.id DESC
    )
    SELECT json_build_object(
               'lignes', coalesce((
                   SELECT json_agg(y ORDER BY x.o1, x.o2, x.o3, x.o4)
                   FROM (SELECT l.date_comptable AS o1, l.journal AS o2, l.numero AS o3, l.ordre AS o4,
                                l.journal AS "JournalCode", l.journal_lib AS "JournalLib",
                                l.numero AS "EcritureNum", to_char(l.date_comptable, 'YYYYMMDD') AS "EcritureDate",
                                l.compte AS "CompteNum", coalesce(c.libcompte, '') AS "CompteLib",
                                l.auxiliaire AS "CompAuxNum",
                                CASE WHEN l.auxiliaire <> '' THEN coalesce(t.raisonsociale, '') ELSE '' END
                                    AS "CompAuxLib",
                                CASE WHEN l.numfact <> '' THEN l.numfact ELSE l.numero END AS "PieceRef",
                                to_char(coalesce(l.datefact::date, l.date_comptable), 'YYYYMMDD') AS "PieceDate",
                                l.libelle AS "EcritureLib",
                                to_char(l.debit, 'FM9999999999999990.00') AS "Debit",
                                to_char(l.credit, 'FM9999999999999990.00') AS "Credit",
                                coalesce(lt.code, '') AS "EcritureLet",
                                coalesce(to_char(lt.date_lettrage, 'YYYYMMDD'), '') AS "DateLet",
                                to_char(coalesce(l.validee_le::date, l.date_comptable), 'YYYYMMDD') AS "ValidDate",
                                '' AS "Montantdevise", '' AS "Idevise",
                                l.id AS ecriture_id, l.piece AS piece_id
                         FROM lignes l
                         LEFT JOIN comptes c ON c.cpnumero = l.compte
                         LEFT JOIN tiers t ON t.codeclient = l.auxiliaire
                         LEFT JOIN lettres lt ON lt.ecriture_id = l.id) x
                   -- the line's keys without the sort columns
                   CROSS JOIN LATERAL (SELECT x."JournalCode", x."JournalLib", x."EcritureNum", x."EcritureDate",
                                              x."CompteNum", x."CompteLib", x."CompAuxNum", x."CompAuxLib",
                                              x."PieceRef", x."PieceDate", x."EcritureLib", x."Debit", x."Credit",
                                              x."EcritureLet", x."DateLet", x."ValidDate", x."Montantdevise",
                                              x."Idevise", x.ecriture_id, x.piece_id) y), '[]'::json),
               'nombre_ecritures', (SELECT count(*) FROM lignes),
               'total_debit', (SELECT velmor_runtime.compta_montant_texte(sum(l.debit)) FROM lignes l),
               'total_credit', (SELECT velmor_runtime.compta_montant_texte(sum(l.credit)) FROM lignes l),
               'entreprise_nif', coalesce((SELECT btrim(en.nif) FROM entreprise en ORDER BY en.id LIMIT 1), ''),
               'date_cloture', to_char(v.datefin, 'YYYYMMDD'));
END
$$;

-- Drafts the miscellaneous operation that settles the VAT of exercise p_periode from p_debut to
-- p_fin (null: its bounds): each collected VAT account (4457) and each deductible one (4456) is
-- brought back to zero, the difference going to 4455 (VAT to pay) or 44567 (credit carried
-- forward). The piece goes to journal p_journal, or to the first miscellaneous-operations journal,
-- dated on the range's last day; it is a manual draft, to be checked and validated.
-- Answers {piece_id, numero, tva_collectee, tva_deductible, tva_a_payer, credit_a_reporter}.
CREATE OR REPLACE FUNCTION public.compta_generer_od_tva(p_periode uuid, p_debut date, p_fin date, p_journal uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v        periodeclotures;
    v_journal uuid := p_journal;
    v_date   date;
    v_col    numeric;
    v_ded    numeric;
    v_lignes jsonb;
    v_libelle text;
    v_id     uuid;
    v_numero text;
BEGIN
    v := velmor_runtime.compta_etat_exercice(p_periode);
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée pour ce groupe.';
    END IF;
    v_date := least(coalesce(p_fin, v.datefin::date, current_date), coalesce(v.datefin::date, 'infinity'::date));
    PERFORM velmor_runtime.compta_controler_exercice(v.id, v_date, true);
    IF v_journal IS NULL THEN
        SELECT j.id INTO v_journal FROM comptajournaux j WHERE j.typex = 5 ORDER BY j.codejournal, j.id LIMIT 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Aucun journal d''opérations diverses : créez-en un dans les journaux comptables.';
        END IF;
    ELSIF NOT EXISTS (SELECT 1 FROM comptajournaux WHERE id = v_journal) THEN
        RAISE EXCEPTION 'Journal comptable introuvable.';
    END IF;

    SELECT coalesce(sum(-s.solde) FILTER (WHERE starts_with(s.compte, '4457')), 0),
           coalesce(sum(s.solde) FILTER (WHERE starts_with(s.compte, '4456')), 0),
           coalesce(jsonb_agg(jsonb_build_object(
                        'compte', s.compte, 'libelle', '',
                        'debit', CASE WHEN s.solde < 0 THEN velmor_runtime.compta_montant_texte(-s.solde) ELSE '0' END,
                        'credit', CASE WHEN s.solde > 0 THEN velmor_runtime.compta_montant_texte(s.solde) ELSE '0' END)
                        ORDER BY starts_with(s.compte, '4456'), s.compte) FILTER (WHERE s.solde <> 0), '[]'::jsonb)
    INTO v_col, v_ded, v_lignes
    FROM velmor_runtime.compta_soldes_tva(v.id, p_debut, p_fin) s;
    IF jsonb_array_length(v_lignes) = 0 THEN
        RAISE EXCEPTION 'Aucun solde de TVA à liquider sur la période.';
    END IF;
    IF v_col > v_ded THEN
        v_lignes := v_lignes || jsonb_build_array(jsonb_build_object(
            'compte', '4455', 'libelle', 'TVA à décaisser', 'debit', '0',
            'credit', velmor_runtime.compta_montant_texte(v_col - v_ded)));
    ELSIF v_ded > v_col THEN
        v_lignes := v_lignes || jsonb_build_array(jsonb_build_object(
            'compte', '44567', 'libelle', 'Crédit de TVA à reporter',
            'debit', velmor_runtime.compta_montant_texte(v_ded - v_col), 'credit', '0'));
    END IF;

    v_libelle := 'Liquidation TVA' || coalesce(' du ' || to_char(p_debut, 'DD/MM/YYYY'), '')
                 || ' au ' || to_char(v_date, 'DD/MM/YYYY');
    v_numero := velmor_runtime.compta_numero_suivant(v_journal, v.id);
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, nature_piece,
                              saisie, iduser_id)
    VALUES (v.id, v_journal, v_numero, v_date, v_libelle, 'brouillon', 'origine', true,
            public.get_current_user_id())
    RETURNING id INTO v_id;
    PERFORM velmor_runtime.compta_ecrire_lignes(v_id, v_libelle, v_lignes);
    RETURN jsonb_build_object(
        'piece_id', v_id::text, 'numero', v_numero,
        'tva_collectee', velmor_runtime.compta_montant_texte(v_col),
        'tva_deductible', velmor_runtime.compta_montant_texte(v_ded),
        'tva_a_payer', velmor_runtime.compta_montant_texte(greatest(v_col - v_ded, 0)),
        'credit_a_reporter', velmor_runtime.compta_montant_texte(greatest(v_ded - v_col, 0)));
END
$$;
