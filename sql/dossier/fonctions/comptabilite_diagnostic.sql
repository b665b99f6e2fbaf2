-- The consistency checks of an exercise's accounting, in one call: eleven checks over the
-- pieces, the entries, the chart, the set-up, the lettering, the bank reconciliation, the VAT
-- categories and the cash accounts, each with its count, its amount, what was found and what to do, and a health score.

-- One check of the answer; gravite 'critique', 'avertissement', 'info' or 'ok' (nothing found).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_diagnostic_controle(p_code text, p_categorie text,
                                                                    p_gravite text, p_titre text, p_nombre bigint,
                                                                    p_montant numeric, p_detail text,
                                                                    p_recommandation text)
RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT jsonb_build_object('code', p_code, 'categorie', p_categorie,
                              'gravite', CASE WHEN coalesce(p_nombre, 0) = 0 THEN 'ok' ELSE p_gravite END,
                              'titre', p_titre, 'nombre', coalesce(p_nombre, 0),
                              'montant', velmor_runtime.compta_montant_texte(p_montant),
                              'detail', p_detail,
                              'recommandation', CASE WHEN coalesce(p_nombre, 0) = 0 THEN 'Rien à faire.'
                                                     ELSE p_recommandation END)
$$;

-- The checks of an exercise (null: the session's), for a group that may consult accounting and
-- see it: {exercice_nom, score, total_debit, total_credit, nb_critiques, nb_avertissements,
-- controles: [...]}, the checks in a fixed order. Old unlettered entries are those of more than
-- 90 days, unreconciled bank entries those of more than 30 days, both before today or the
-- exercise's end when it is over.
CREATE OR REPLACE FUNCTION public.compta_diagnostic_coherence(p_periode uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v          periodeclotures := velmor_runtime.compta_etat_exercice(p_periode);
    v_ref      date := least(current_date, coalesce(v.datefin::date, current_date));
    c          jsonb := '[]'::jsonb;
    r          record;
    v_deb      numeric;
    v_cre      numeric;
    v_manques  text[];
    v_crit     integer;
    v_avert    integer;
    v_info     integer;
    v_inactifs_n bigint;
    v_inactifs_m numeric;
    v_inactifs   text;
    v_inconnus_n bigint;
    v_inconnus_m numeric;
    v_inconnus   text;
BEGIN
    -- Per account, in one pass over the exercise's entries: the validated balance (and totals),
    -- the inactive accounts that carry one, the entries on accounts missing from the chart.
    WITH comptes AS MATERIALIZED (
        SELECT e.compte, sum(e.debit) FILTER (WHERE p.statut = 'validee') AS debit,
               sum(e.credit) FILTER (WHERE p.statut = 'validee') AS credit,
               sum(e.debit + e.credit) AS mouvements, count(*) AS lignes
        FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
        WHERE p.periode_id = v.id
        GROUP BY e.compte),
    lus AS (
        SELECT d.*, cc.cpnumero IS NOT NULL AS connu, coalesce(cc.actif, true) AS actif,
               coalesce(d.debit, 0) - coalesce(d.credit, 0) AS solde
        FROM comptes d LEFT JOIN comptacomptes cc ON cc.cpnumero = d.compte)
    SELECT coalesce(sum(l.debit), 0), coalesce(sum(l.credit), 0),
           count(*) FILTER (WHERE NOT l.actif AND l.solde <> 0),
           sum(abs(l.solde)) FILTER (WHERE NOT l.actif AND l.solde <> 0),
           string_agg(l.compte, ', ' ORDER BY l.compte) FILTER (WHERE NOT l.actif AND l.solde <> 0),
           coalesce(sum(l.lignes) FILTER (WHERE NOT l.connu), 0),
           sum(l.mouvements) FILTER (WHERE NOT l.connu),
           string_agg(l.compte, ', ' ORDER BY l.compte) FILTER (WHERE NOT l.connu)
    INTO v_deb, v_cre, v_inactifs_n, v_inactifs_m, v_inactifs, v_inconnus_n, v_inconnus_m, v_inconnus
    FROM lus l;

    -- 1. Drafts waiting for validation.
    SELECT count(*) AS n, sum(t.debit) AS montant, min(p.date_comptable) AS plus_ancien INTO r
    FROM comptapieces p
    LEFT JOIN LATERAL (SELECT sum(e.debit) AS debit FROM comptaecritures e WHERE e.piece_id = p.id) t ON true
    WHERE p.periode_id = v.id AND p.statut = 'brouillon';
    c := c || velmor_runtime.compta_diagnostic_controle('BROUILLONS_ATTENTE', 'Saisie et validation', 'avertissement',
        'Brouillons en attente de validation', r.n, r.montant,
        CASE WHEN r.n = 0 THEN 'Aucun brouillon en attente.'
             ELSE format('%s brouillon(s) en attente, le plus ancien daté du %s.', r.n,
                         to_char(r.plus_ancien, 'DD/MM/YYYY')) END,
        'Validez ou supprimez les brouillons depuis la validation par lot.');

    -- 2. Documents of a category with an active posting model that have no piece.
    SELECT count(*) AS n, sum(coalesce(f.ttc, 0))::numeric AS montant INTO r
    FROM facture f
    WHERE f.codeperiode_id = v.id AND f.datesuppression IS NULL
      AND f.typex IN (1, 2, 3, 4, 5, 9, 13, 14, 15, 16, 20, 22, 28, 32)
      AND EXISTS (SELECT 1 FROM comptapiecesmodel m WHERE m.catfact_id = f.codecat_id AND m.actif)
      AND NOT EXISTS (SELECT 1 FROM comptapieces p
                      WHERE p.document_id = f.id AND p.nature_piece <> 'contrepassation');
    c := c || velmor_runtime.compta_diagnostic_controle('DOCS_NON_COMPTABILISES', 'Comptabilisation', 'avertissement',
        'Documents non comptabilisés', r.n, r.montant,
        CASE WHEN r.n = 0 THEN 'Chaque document d’une catégorie à modèle comptable a sa pièce.'
             ELSE format('%s document(s) d’une catégorie à modèle comptable actif n’ont pas de pièce.', r.n) END,
        'Générez leurs brouillons depuis la génération par lot.');

    -- 3. Validated entries of an analytic account that an active axis follows, not wholly allocated.
    SELECT count(DISTINCT x.id) AS n, sum(x.reste) AS montant INTO r
    FROM (SELECT e.id, e.debit + e.credit - coalesce(sum(va.debit + va.credit), 0) AS reste
          FROM comptapieces p
          JOIN comptaecritures e ON e.piece_id = p.id
          JOIN comptacomptes cc ON cc.cpnumero = e.compte AND cc.estanalytique
          JOIN compta_analyt_axes a ON a.actif AND velmor_runtime.compta_analyt_compte_suivi(e.compte, a.classes)
          LEFT JOIN compta_analyt_ventilations va ON va.ecriture_id = e.id AND va.axe_id = a.id
          WHERE p.periode_id = v.id AND p.statut = 'validee'
          GROUP BY e.id, a.id, e.debit, e.credit
          HAVING coalesce(sum(va.debit + va.credit), 0) < e.debit + e.credit) x;
    c := c || velmor_runtime.compta_diagnostic_controle('ANALYTIQUE_NON_VENTILEE', 'Analytique', 'avertissement',
        'Écritures analytiques non ventilées', r.n, r.montant,
        CASE WHEN r.n = 0 THEN 'Toutes les écritures suivies en analytique sont ventilées.'
             ELSE format('%s écriture(s) validée(s) d’un compte analytique ne sont pas entièrement ventilées.', r.n) END,
        'Ventilez-les depuis le contrôle des écritures non ventilées.');

    -- 4. The set-up the accounting needs.
    v_manques := '{}';
    IF NOT EXISTS (SELECT 1 FROM comptacomptes) THEN
        v_manques := v_manques || 'plan comptable'::text;
    END IF;
    SELECT v_manques || coalesce(array_agg(t.nom ORDER BY t.typex), '{}') INTO v_manques
    FROM (VALUES (1, 'journal de vente'), (2, 'journal d’achat'), (3, 'journal de banque'),
                 (5, 'journal des opérations diverses'), (6, 'journal des à-nouveaux')) t (typex, nom)
    WHERE NOT EXISTS (SELECT 1 FROM comptajournaux j WHERE j.typex = t.typex);
    IF NOT EXISTS (SELECT 1 FROM comptapiecesmodel WHERE actif) THEN
        v_manques := v_manques || 'modèle comptable actif'::text;
    END IF;
    SELECT v_manques || coalesce(array_agg('compte ' || t.cpt ORDER BY t.cpt), '{}') INTO v_manques
    FROM (VALUES ('120'), ('129')) t (cpt)
    WHERE NOT EXISTS (SELECT 1 FROM comptacomptes cc WHERE cc.cpnumero = t.cpt);
    c := c || velmor_runtime.compta_diagnostic_controle('PREREQUIS_PARAMETRAGE', 'Paramétrage',
        CASE WHEN 'plan comptable' = ANY (v_manques) THEN 'critique' ELSE 'avertissement' END,
        'Paramétrage comptable', cardinality(v_manques), 0,
        CASE WHEN cardinality(v_manques) = 0 THEN 'Le paramétrage comptable est complet.'
             ELSE 'Manque : ' || array_to_string(v_manques, ', ') || '.' END,
        'Complétez le paramétrage avec l’assistant de mise en place.');

    -- 5. Inactive accounts that still carry a balance.
    c := c || velmor_runtime.compta_diagnostic_controle('COMPTES_INACTIFS_SOLDES', 'Plan comptable', 'avertissement',
        'Comptes inactifs soldés', v_inactifs_n, v_inactifs_m,
        CASE WHEN v_inactifs_n = 0 THEN 'Aucun compte inactif ne porte de solde.'
             ELSE format('Comptes inactifs avec un solde : %s.', v_inactifs) END,
        'Soldez-les ou réactivez-les avant la clôture de l’exercice.');

    -- 6. The validated balance and the validated pieces that do not balance.
    SELECT count(*) AS n INTO r
    FROM (SELECT p.id FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
          WHERE p.periode_id = v.id AND p.statut = 'validee'
          GROUP BY p.id HAVING sum(e.debit) <> sum(e.credit)) x;
    c := c || velmor_runtime.compta_diagnostic_controle('BALANCE_DESEQUILIBREE', 'Balance', 'critique',
        'Équilibre de la balance validée', CASE WHEN v_deb <> v_cre THEN greatest(r.n, 1) ELSE r.n END,
        abs(v_deb - v_cre),
        CASE WHEN v_deb = v_cre AND r.n = 0 THEN 'Débit et crédit validés sont égaux.'
             ELSE format('Débit %s, crédit %s ; %s pièce(s) validée(s) déséquilibrée(s).',
                         velmor_runtime.compta_montant_texte(v_deb), velmor_runtime.compta_montant_texte(v_cre), r.n) END,
        'Corrigez les pièces déséquilibrées par contrepassation.');

    -- 7. Entries on accounts absent from the chart.
    c := c || velmor_runtime.compta_diagnostic_controle('COMPTES_INCONNUS', 'Plan comptable', 'critique',
        'Écritures sur des comptes inconnus', v_inconnus_n, v_inconnus_m,
        CASE WHEN v_inconnus_n = 0 THEN 'Chaque écriture porte un compte du plan comptable.'
             ELSE format('Comptes absents du plan comptable : %s.', v_inconnus) END,
        'Créez ces comptes dans le plan comptable ou corrigez les pièces.');

    -- 8. Old unlettered entries of lettrable accounts.
    SELECT count(*) AS n, sum(x.reste) AS montant INTO r
    FROM (SELECT e.debit + e.credit - coalesce(sum(le.montant), 0) AS reste
          FROM comptapieces p
          JOIN comptaecritures e ON e.piece_id = p.id
          JOIN comptacomptes cc ON cc.cpnumero = e.compte AND cc.estlettrable
          LEFT JOIN comptalettrages_ecritures le ON le.ecriture_id = e.id
          WHERE p.periode_id = v.id AND p.statut = 'validee' AND p.date_comptable < v_ref - 90
          GROUP BY e.id, e.debit, e.credit
          HAVING coalesce(sum(le.montant), 0) < e.debit + e.credit) x;
    c := c || velmor_runtime.compta_diagnostic_controle('LETTRAGE_ANCIEN', 'Tiers', 'info',
        'Écritures anciennes non lettrées', r.n, r.montant,
        CASE WHEN r.n = 0 THEN 'Aucune écriture de plus de 90 jours ne reste à lettrer.'
             ELSE format('%s écriture(s) de plus de 90 jours restent à lettrer.', r.n) END,
        'Lettrez les comptes de tiers.');

    -- 9. Old bank entries pointed on no statement.
    SELECT count(*) AS n, sum(e.debit + e.credit) AS montant INTO r
    FROM comptapieces p
    JOIN comptaecritures e ON e.piece_id = p.id
    JOIN comptacomptes cc ON cc.cpnumero = e.compte AND cc.estrapprochable
    WHERE p.periode_id = v.id AND p.statut = 'validee' AND p.date_comptable < v_ref - 30
      AND NOT EXISTS (SELECT 1 FROM comptareleves_ecritures re WHERE re.ecriture_id = e.id);
    c := c || velmor_runtime.compta_diagnostic_controle('RAPPROCHEMENT_EN_ATTENTE', 'Trésorerie', 'info',
        'Écritures bancaires non rapprochées', r.n, r.montant,
        CASE WHEN r.n = 0 THEN 'Les écritures bancaires de plus de 30 jours sont rapprochées.'
             ELSE format('%s écriture(s) bancaire(s) de plus de 30 jours ne sont pointées sur aucun relevé.', r.n) END,
        'Rapprochez les comptes bancaires avec leurs relevés.');

    -- 10. VAT rates whose collected or deductible account is missing or inactive.
    SELECT count(*) AS n, string_agg(t.categorie, ', ' ORDER BY t.categorie) AS taux INTO r
    FROM cattva t
    WHERE t.tva > 0
      AND (NOT EXISTS (SELECT 1 FROM comptacomptes cc WHERE cc.cpnumero = btrim(t.cp_tva_collectee) AND cc.actif)
           OR NOT EXISTS (SELECT 1 FROM comptacomptes cc WHERE cc.cpnumero = btrim(t.cp_tva_deductible) AND cc.actif));
    c := c || velmor_runtime.compta_diagnostic_controle('COMPTES_TVA', 'Fiscalité', 'avertissement',
        'Comptes de TVA des taux', r.n, 0,
        CASE WHEN r.n = 0 THEN 'Chaque taux de TVA a ses comptes collectée et déductible.'
             ELSE format('Taux sans compte de TVA collectée ou déductible actif : %s.', r.taux) END,
        'Renseignez les comptes de TVA des taux dans les paramètres.');

    -- 11. Cash accounts (53) in credit at the end of a day: a till cannot hold less than nothing,
    -- so a receipt is missing or an outflow is wrong. Each account is reported with the largest
    -- credit it reached and that day, even when later entries brought it back into debit.
    SELECT count(*) AS n, sum(x.credit) AS montant,
           string_agg(format('%s (crédit de %s le %s)', x.compte, velmor_runtime.compta_montant_texte(x.credit),
                             to_char(x.jour, 'DD/MM/YYYY')), ', ' ORDER BY x.compte) AS comptes INTO r
    FROM (SELECT DISTINCT ON (j.compte) j.compte, -j.solde AS credit, j.jour
          FROM (SELECT d.compte, d.jour, sum(d.mouvement) OVER (PARTITION BY d.compte ORDER BY d.jour) AS solde
                FROM (SELECT e.compte, p.date_comptable AS jour, sum(e.debit - e.credit) AS mouvement
                      FROM comptapieces p JOIN comptaecritures e ON e.piece_id = p.id
                      WHERE p.periode_id = v.id AND p.statut = 'validee'
                        AND e.compte >= '53' AND e.compte < '54' AND starts_with(e.compte, '53')
                      GROUP BY e.compte, p.date_comptable) d) j
          WHERE j.solde < 0
          ORDER BY j.compte, j.solde, j.jour) x;
    c := c || velmor_runtime.compta_diagnostic_controle('CAISSE_CREDITRICE', 'Trésorerie', 'critique',
        'Caisses en solde créditeur', r.n, r.montant,
        CASE WHEN r.n = 0 THEN 'Aucune caisse n’est passée en solde créditeur.'
             ELSE format('Caisses passées en solde créditeur : %s.', r.comptes) END,
        'Recherchez les encaissements manquants ou les sorties de caisse erronées et corrigez les pièces.');

    SELECT count(*) FILTER (WHERE x->>'gravite' = 'critique'), count(*) FILTER (WHERE x->>'gravite' = 'avertissement'),
           count(*) FILTER (WHERE x->>'gravite' = 'info')
    INTO v_crit, v_avert, v_info
    FROM jsonb_array_elements(c) x;
    RETURN jsonb_build_object(
        'exercice_nom', v.nom,
        'score', greatest(0, 100 - 25 * v_crit - 10 * v_avert - 2 * v_info),
        'total_debit', velmor_runtime.compta_montant_texte(v_deb),
        'total_credit', velmor_runtime.compta_montant_texte(v_cre),
        'nb_critiques', v_crit,
        'nb_avertissements', v_avert,
        'controles', c);
END
$$;
