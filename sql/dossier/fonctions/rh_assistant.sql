-- The HR daily guide: the audit of one month of HR and payroll work for one employer (NULL: all
-- employers), as a list of tasks in six phases, each with a status, the number of items left to
-- handle, the current situation, advice and the action code of the screen that settles it; every
-- row also carries the month's figures, the preparation score out of 100 and the recommended next
-- step (the first task blocking or to do, else the first to check).
--
-- Statuses: ok (done), pret (ready, nothing left to the dossier), a_faire, bloquant, attention
-- (to check), attente (waits for an earlier task) and info (not scored). The score counts each
-- scored task once: done or ready for a whole point, to check for half a point.
CREATE OR REPLACE FUNCTION rh_assistant_guide_grille(p_employeur uuid, p_periode date)
RETURNS TABLE (id uuid, ordre integer, code text, phase text, titre text, statut text, statut_libelle text,
               nombre integer, detail text, explication text, action_code text, action_libelle text,
               score integer, employeur_nom text, periode_verrouillee boolean, nb_sous_contrat integer,
               nb_pointes integer, nb_fiches integer, nb_verrouillees integer, nb_reglees integer,
               total_brut double precision, total_net double precision, total_cnas double precision,
               total_irg double precision, total_reste double precision, prochaine_titre text,
               prochaine_detail text, prochaine_action text, prochaine_libelle text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_debut        date := date_trunc('month', coalesce(p_periode, current_date))::date;
    v_fin          date := (date_trunc('month', coalesce(p_periode, current_date)) + interval '1 month - 1 day')::date;
    v_mois         text := to_char(date_trunc('month', coalesce(p_periode, current_date)), 'MM/YYYY');
    v_nom          text;
    v_employeurs   integer;
    v_constantes   integer;
    v_baremes      integer;
    v_rubriques    integer;
    v_rub_cnas     integer;
    v_rub_irg      integer;
    v_modeles      integer;
    v_effectif     integer;
    v_sans_modele  integer;
    v_incomplets   integer;
    v_sans_noss    integer;
    v_echeances    integer;
    v_pointes      integer;
    v_negatifs     integer;
    v_a_cloturer   integer;
    v_a_preparer   integer;
    v_fiches       integer;
    v_a_calculer   integer;
    v_verrouillees integer;
    v_reglees      integer;
    v_reste_verr   integer;
    v_reste_ouv    integer;
    v_acomptes     integer;
    v_sans_piece   integer;
    v_verrou       boolean;
    v_brut         double precision;
    v_net          double precision;
    v_cnas         double precision;
    v_irg          double precision;
    v_reste        double precision;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_employeur IS NOT NULL THEN
        SELECT er.raisonsociale INTO v_nom FROM employeur er WHERE er.id = p_employeur AND er.datesuppression IS NULL;
        -- An employer that no longer exists has nothing to audit.
        IF NOT FOUND THEN
            RETURN;
        END IF;
    ELSE
        v_nom := 'Tous les employeurs';
    END IF;

    -- Phase 1: the payroll settings in force in the month.
    SELECT count(*) INTO v_employeurs FROM employeur er WHERE er.datesuppression IS NULL;
    SELECT count(*) INTO v_constantes FROM paie_constante c
    WHERE c.datesuppression IS NULL
      AND EXISTS (SELECT 1 FROM paie_constante_valeur v
                  WHERE v.constante_id = c.id AND v.datesuppression IS NULL AND v.dateeffet <= v_fin);
    SELECT count(*) INTO v_baremes FROM paie_bareme b
    WHERE b.datesuppression IS NULL
      AND EXISTS (SELECT 1 FROM paie_bareme_tranche t
                  WHERE t.bareme_id = b.id AND t.datesuppression IS NULL AND t.dateeffet <= v_fin);
    SELECT count(*), count(*) FILTER (WHERE upper(btrim(ap.type_declar)) = 'CNAS'),
           count(*) FILTER (WHERE upper(btrim(ap.type_declar)) = 'IRG')
    INTO v_rubriques, v_rub_cnas, v_rub_irg
    FROM article_paie ap JOIN article a ON a.id = ap.article_id AND a.datesuppression IS NULL;
    SELECT count(*) INTO v_modeles FROM paie_modele m WHERE m.datesuppression IS NULL;

    -- Phase 2: the files of the employees under contract in the month.
    WITH e AS (
        SELECT x.*, k.codecat_id, k.dureecontrat, k.dateentree
        FROM employe x
        CROSS JOIN LATERAL rh_contrat_au(x.id, v_fin) k
        WHERE x.datesuppression IS NULL AND x.codemploy_id IS NOT NULL
          AND (p_employeur IS NULL OR x.codemploy_id = p_employeur)
          AND EXISTS (SELECT 1 FROM mvtemploye c
                      WHERE c.employe_id = x.id AND c.datesuppression IS NULL
                        AND c.dateentree <= v_fin AND (c.datesortie IS NULL OR c.datesortie >= v_debut))
    )
    SELECT count(*),
           count(*) FILTER (WHERE NOT EXISTS (
               SELECT 1 FROM paie_modele m
               LEFT JOIN catpersonel cp ON cp.id = e.codecat_id
               WHERE m.datesuppression IS NULL AND m.id = coalesce(e.modelpaie_id, cp.modelpaie_id))
                                AND NOT EXISTS (
               SELECT 1 FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
               WHERE fp.employe_id = e.id AND fp.periode = v_debut AND fp.modele_id IS NOT NULL)),
           count(*) FILTER (WHERE nullif(btrim(coalesce(e.noss, '')), '') IS NULL),
           count(*) FILTER (WHERE e.dureecontrat > 0
                              AND e.dateentree + e.dureecontrat - 1 BETWEEN v_debut AND v_fin),
           count(*) FILTER (WHERE EXISTS (SELECT 1 FROM pointage pt
                                          WHERE pt.employe_id = e.id AND pt.datesuppression IS NULL
                                            AND pt.datepointage BETWEEN v_debut AND v_fin))
    INTO v_effectif, v_sans_modele, v_sans_noss, v_echeances, v_pointes
    FROM e;
    -- Files that cannot be paid: no contract at all, or (for all employers) no employer.
    SELECT count(*) INTO v_incomplets FROM employe x
    WHERE x.datesuppression IS NULL
      AND ((p_employeur IS NULL AND x.codemploy_id IS NULL) OR
           ((p_employeur IS NULL OR x.codemploy_id = p_employeur)
            AND NOT EXISTS (SELECT 1 FROM mvtemploye c WHERE c.employe_id = x.id AND c.datesuppression IS NULL)));

    -- Phase 3: leave balances at the month's end, and reference periods ending in the month
    -- without their closing.
    SELECT count(*) INTO v_negatifs
    FROM rh_conges_soldes(jsonb_build_object('employeur', p_employeur, 'date', v_fin, 'etat', 'P')) s
    WHERE s.solde < 0;
    SELECT count(*) INTO v_a_cloturer
    FROM employeur er
    CROSS JOIN LATERAL (SELECT rh__conges_debut(extract(year FROM v_fin)::integer, coalesce(er.conge_debut_mois, 7),
                                                coalesce(er.conge_debut_jour, 1)) - 1 AS fin_ref) r
    WHERE er.datesuppression IS NULL AND (p_employeur IS NULL OR er.id = p_employeur)
      AND r.fin_ref BETWEEN v_debut AND v_fin
      AND EXISTS (SELECT 1 FROM employe x WHERE x.codemploy_id = er.id AND x.datesuppression IS NULL)
      AND NOT EXISTS (SELECT 1 FROM rh_conge_cloture c WHERE c.employeur_id = er.id AND c.periode_fin = r.fin_ref);

    -- Phases 4 and 5: the month's slips and what was paid on them.
    SELECT count(*) FILTER (WHERE f.facture_id IS NULL),
           count(*) FILTER (WHERE f.facture_id IS NOT NULL),
           count(*) FILTER (WHERE f.facture_id IS NOT NULL AND f.datecalcul IS NULL),
           count(*) FILTER (WHERE f.facture_id IS NOT NULL AND f.verrou),
           count(*) FILTER (WHERE f.etat = 'Réglée'),
           count(*) FILTER (WHERE f.facture_id IS NOT NULL AND f.verrou AND f.reste > 0.005),
           count(*) FILTER (WHERE f.facture_id IS NOT NULL AND NOT f.verrou AND f.reste > 0.005),
           sum(f.reste) FILTER (WHERE f.facture_id IS NOT NULL)
    INTO v_a_preparer, v_fiches, v_a_calculer, v_verrouillees, v_reglees, v_reste_verr, v_reste_ouv, v_reste
    FROM paie_liste_fiches(jsonb_build_object('employeur', p_employeur, 'periode', v_debut)) f;
    SELECT sum(x.brut), sum(x.net), sum(x.cnas_salarie + x.cnas_patronal), sum(x.irg)
    INTO v_brut, v_net, v_cnas, v_irg
    FROM rh__fiches_etat(p_employeur, v_debut, v_debut, false) x;
    SELECT count(DISTINCT x.id) INTO v_acomptes
    FROM employe x
    CROSS JOIN LATERAL paie__acomptes_employe(x.id) a
    WHERE x.datesuppression IS NULL AND x.codemploy_id IS NOT NULL
      AND (p_employeur IS NULL OR x.codemploy_id = p_employeur)
      AND a.disponible > 0.005 AND a.datefact::date <= v_fin;

    -- The month is locked when every employer with employees or slips in it has locked it.
    SELECT count(*) > 0 AND bool_and(paie_periode_verrouillee(er.id, v_debut))
    INTO v_verrou
    FROM employeur er
    WHERE er.datesuppression IS NULL AND (p_employeur IS NULL OR er.id = p_employeur)
      AND (EXISTS (SELECT 1 FROM employe x
                   JOIN mvtemploye c ON c.employe_id = x.id AND c.datesuppression IS NULL
                                    AND c.dateentree <= v_fin AND (c.datesortie IS NULL OR c.datesortie >= v_debut)
                   WHERE x.codemploy_id = er.id AND x.datesuppression IS NULL)
           OR EXISTS (SELECT 1 FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
                      WHERE fp.employeur_id = er.id AND fp.periode = v_debut));
    v_verrou := coalesce(v_verrou, false);

    -- Phase 6: computed slips of the month without their accounting piece.
    SELECT count(*) INTO v_sans_piece
    FROM facture_paie fp
    JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    WHERE fp.periode = v_debut AND fp.datecalcul IS NOT NULL
      AND (p_employeur IS NULL OR fp.employeur_id = p_employeur)
      AND NOT EXISTS (SELECT 1 FROM comptapieces p
                      WHERE p.document_id = fp.facture_id AND p.nature_piece <> 'contrepassation');

    RETURN QUERY
    WITH t (ordre, code, phase, titre, statut, nombre, detail, explication, action_code, action_libelle) AS (
        VALUES
        (1, 'PARAM_EMPLOYEUR', '1. Paramétrage', 'Déclarer l''employeur',
         CASE WHEN v_employeurs > 0 THEN 'ok' ELSE 'bloquant' END, CASE WHEN v_employeurs > 0 THEN 0 ELSE 1 END,
         CASE WHEN v_employeurs > 0 THEN v_employeurs || ' employeur(s) actif(s) dans le dossier.'
              ELSE 'Aucun employeur n''est déclaré.' END,
         'L''employeur porte le numéro d''adhérent CNAS, l''identifiant fiscal et la période de référence des congés.',
         'paie.assistant', 'Paramétrer la paie'),
        (2, 'PARAM_CONSTANTES', '1. Paramétrage', 'Constantes légales de paie',
         CASE WHEN v_constantes > 0 THEN 'ok' ELSE 'bloquant' END, CASE WHEN v_constantes > 0 THEN 0 ELSE 1 END,
         CASE WHEN v_constantes > 0 THEN v_constantes || ' constante(s) en vigueur au ' || to_char(v_fin, 'DD/MM/YYYY') || '.'
              ELSE 'Aucune constante n''a de valeur en vigueur ce mois.' END,
         'Les taux CNAS, l''abattement et l''exonération de l''IRG sont des constantes datées : une nouvelle valeur est une nouvelle date d''effet.',
         'paie.assistant', 'Paramétrer la paie'),
        (3, 'PARAM_BAREME', '1. Paramétrage', 'Barème de l''IRG',
         CASE WHEN v_baremes > 0 THEN 'ok' ELSE 'bloquant' END, CASE WHEN v_baremes > 0 THEN 0 ELSE 1 END,
         CASE WHEN v_baremes > 0 THEN v_baremes || ' barème(s) avec des tranches en vigueur.'
              ELSE 'Aucun barème n''a de tranches en vigueur ce mois.' END,
         'Le barème mensuel de l''IRG salaires s''applique au revenu imposable de chaque fiche.',
         'paie.assistant', 'Paramétrer la paie'),
        (4, 'PARAM_RUBRIQUES', '1. Paramétrage', 'Rubriques de paie',
         CASE WHEN v_rubriques = 0 THEN 'bloquant' WHEN v_rub_cnas = 0 OR v_rub_irg = 0 THEN 'attention' ELSE 'ok' END,
         CASE WHEN v_rubriques = 0 THEN 1 ELSE (v_rub_cnas = 0)::integer + (v_rub_irg = 0)::integer END,
         v_rubriques || ' rubrique(s), dont ' || v_rub_cnas || ' déclarée(s) CNAS et ' || v_rub_irg || ' IRG.',
         'Les retenues typées CNAS et IRG alimentent les déclarations ; sans elles les états restent vides.',
         'paie.assistant', 'Paramétrer la paie'),
        (5, 'PARAM_MODELES', '1. Paramétrage', 'Modèles de paie des salariés',
         CASE WHEN v_modeles = 0 THEN 'bloquant' WHEN v_sans_modele > 0 THEN 'attention' ELSE 'ok' END,
         CASE WHEN v_modeles = 0 THEN 1 ELSE v_sans_modele END,
         v_modeles || ' modèle(s) de paie ; ' || v_sans_modele || ' salarié(s) sans modèle ni fiche ce mois.',
         'Chaque salarié est payé selon le modèle de son dossier, à défaut celui de sa catégorie, à défaut celui choisi à la préparation.',
         CASE WHEN v_modeles = 0 THEN 'paie.assistant' ELSE 'charges.liste-employes' END,
         CASE WHEN v_modeles = 0 THEN 'Paramétrer la paie' ELSE 'Ouvrir les employés' END),
        (6, 'EMP_EFFECTIF', '2. Dossiers salariés', 'Salariés sous contrat ce mois',
         CASE WHEN v_effectif > 0 THEN 'ok' WHEN v_employeurs = 0 THEN 'attente' ELSE 'bloquant' END,
         CASE WHEN v_effectif > 0 THEN 0 ELSE 1 END,
         v_effectif || ' salarié(s) sous contrat en ' || v_mois || '.',
         'Un salarié est payé pour les jours du mois couverts par un contrat de son dossier.',
         'charges.liste-employes', 'Ouvrir les employés'),
        (7, 'EMP_DOSSIERS', '2. Dossiers salariés', 'Compléter les dossiers sans contrat ou sans employeur',
         CASE WHEN v_incomplets > 0 THEN 'a_faire' ELSE 'ok' END, v_incomplets,
         CASE WHEN v_incomplets > 0 THEN v_incomplets || ' dossier(s) sans contrat ou sans employeur.'
              ELSE 'Tous les dossiers ont un contrat et un employeur.' END,
         'Un dossier sans contrat ni employeur n''entre dans aucune paie ni aucune déclaration.',
         'charges.liste-employes', 'Ouvrir les employés'),
        (8, 'EMP_NOSS', '2. Dossiers salariés', 'Numéros de sécurité sociale',
         CASE WHEN v_sans_noss > 0 THEN 'attention' ELSE 'ok' END, v_sans_noss,
         CASE WHEN v_sans_noss > 0 THEN v_sans_noss || ' salarié(s) sous contrat sans numéro de sécurité sociale.'
              ELSE 'Tous les salariés sous contrat ont leur numéro.' END,
         'La déclaration CNAS identifie chaque salarié par son numéro de sécurité sociale.',
         'charges.liste-employes', 'Ouvrir les employés'),
        (9, 'EMP_ECHEANCES', '2. Dossiers salariés', 'Contrats à durée déterminée échus ce mois',
         CASE WHEN v_echeances > 0 THEN 'attention' ELSE 'ok' END, v_echeances,
         CASE WHEN v_echeances > 0 THEN v_echeances || ' contrat(s) arrivent à leur terme en ' || v_mois || '.'
              ELSE 'Aucun contrat n''arrive à son terme ce mois.' END,
         'Renouvelez le contrat par un avenant ou saisissez la date de sortie avant de préparer la paie.',
         'charges.liste-employes', 'Ouvrir les employés'),
        (10, 'PTG_SAISIE', '3. Pointage et congés', 'Pointage du mois',
         CASE WHEN v_effectif = 0 THEN 'attente' WHEN v_pointes < v_effectif THEN 'a_faire' ELSE 'ok' END,
         v_effectif - v_pointes,
         v_pointes || ' salarié(s) pointé(s) sur ' || v_effectif || ' sous contrat.',
         'Les absences et les heures supplémentaires pointées entrent dans le calcul des fiches du mois.',
         'charges.pointage', 'Ouvrir le pointage'),
        (11, 'CNG_SOLDES', '3. Pointage et congés', 'Soldes de congés négatifs',
         CASE WHEN v_negatifs > 0 THEN 'attention' ELSE 'ok' END, v_negatifs,
         CASE WHEN v_negatifs > 0 THEN v_negatifs || ' salarié(s) ont pris plus de congés qu''acquis au ' || to_char(v_fin, 'DD/MM/YYYY') || '.'
              ELSE 'Aucun solde de congés négatif.' END,
         'Un solde négatif se régularise par un ajustement de congés ou une absence non payée.',
         'charges.conges', 'Ouvrir les congés'),
        (12, 'CNG_CLOTURE', '3. Pointage et congés', 'Clôture de la période de référence des congés',
         CASE WHEN v_a_cloturer > 0 THEN 'a_faire' ELSE 'ok' END, v_a_cloturer,
         CASE WHEN v_a_cloturer > 0 THEN v_a_cloturer || ' employeur(s) terminent leur période de référence ce mois sans l''avoir clôturée.'
              ELSE 'Aucune période de référence à clôturer ce mois.' END,
         'La clôture fige les jours reportés et perdus de chaque salarié ; la période suivante part des reports.',
         'charges.conges', 'Ouvrir les congés'),
        (13, 'PAIE_FICHES', '4. Préparation de la paie', 'Préparer les fiches de paye',
         CASE WHEN v_effectif = 0 THEN 'attente' WHEN v_a_preparer > 0 THEN 'a_faire' ELSE 'ok' END, v_a_preparer,
         v_fiches || ' fiche(s) du mois ; ' || v_a_preparer || ' salarié(s) sans fiche.',
         'La préparation crée et calcule la fiche de chaque salarié sous contrat.',
         'charges.paie-preparation', 'Préparer la paie'),
        (14, 'PAIE_CALCUL', '4. Préparation de la paie', 'Calculer les fiches',
         CASE WHEN v_fiches = 0 THEN 'attente' WHEN v_a_calculer > 0 THEN 'a_faire' ELSE 'ok' END, v_a_calculer,
         v_a_calculer || ' fiche(s) à calculer sur ' || v_fiches || '.',
         'Recalculez après toute modification du pointage, des éléments variables ou des contrats.',
         'charges.paie-preparation', 'Préparer la paie'),
        (15, 'PAIE_VERROU', '4. Préparation de la paie', 'Verrouiller le mois',
         CASE WHEN v_fiches = 0 THEN 'attente' WHEN v_verrou THEN 'ok' ELSE 'a_faire' END, v_fiches - v_verrouillees,
         CASE WHEN v_verrou THEN 'Mois ' || v_mois || ' verrouillé (' || v_verrouillees || ' fiche(s)).'
              ELSE v_verrouillees || ' fiche(s) verrouillée(s) sur ' || v_fiches || '.' END,
         'Le verrouillage fige les fiches et le pointage du mois et permet de régler les salaires.',
         'charges.paie-preparation', 'Verrouiller la paie'),
        (16, 'REG_SALAIRES', '5. Règlements', 'Régler les salaires',
         CASE WHEN v_fiches = 0 THEN 'attente' WHEN v_reste_verr > 0 THEN 'a_faire' WHEN v_reste_ouv > 0 THEN 'attente'
              ELSE 'ok' END,
         v_reste_verr + v_reste_ouv,
         v_reglees || ' fiche(s) réglée(s) sur ' || v_fiches || ' ; reste à payer ' || paie__montant(v_reste) || ' DA.',
         'Les salaires se règlent sur les fiches verrouillées, déduction faite des acomptes versés.',
         'charges.paie-preparation', 'Régler les salaires'),
        (17, 'REG_ACOMPTES', '5. Règlements', 'Acomptes non imputés',
         CASE WHEN v_acomptes > 0 THEN 'attention' ELSE 'ok' END, v_acomptes,
         CASE WHEN v_acomptes > 0 THEN v_acomptes || ' salarié(s) ont un acompte versé non encore imputé sur une fiche.'
              ELSE 'Aucun acompte en attente d''imputation.' END,
         'Un acompte s''impute sur la fiche au règlement du salaire ; vérifiez les comptes des salariés.',
         'charges.comptes-employes', 'Comptes des salariés'),
        (18, 'CPT_PIECES', '6. Comptabilité et déclarations', 'Comptabiliser la paie',
         CASE WHEN v_fiches - v_a_calculer = 0 THEN 'attente' WHEN v_sans_piece = 0 THEN 'ok'
              WHEN v_verrou THEN 'a_faire' ELSE 'attente' END,
         v_sans_piece,
         v_sans_piece || ' fiche(s) calculée(s) sans pièce comptable.',
         'Générez les pièces de paie une fois le mois verrouillé, puis validez-les en comptabilité.',
         'comptabilite.generation-lot', 'Générer les pièces'),
        (19, 'CPT_LIVRE', '6. Comptabilité et déclarations', 'Contrôler le livre de paie',
         'info', 0,
         CASE WHEN v_fiches > 0 THEN 'Brut ' || paie__montant(v_brut) || ' DA, net ' || paie__montant(v_net) || ' DA.'
              ELSE 'Aucune fiche ce mois.' END,
         'Le livre de paie détaille chaque rubrique de chaque fiche du mois.',
         'charges.livre-paie', 'Ouvrir le livre de paie'),
        (20, 'DECL_CNAS', '6. Comptabilité et déclarations', 'Déclaration CNAS du mois',
         CASE WHEN v_fiches - v_a_calculer = 0 THEN 'attente' WHEN v_verrou THEN 'pret' ELSE 'attente' END, 0,
         'Cotisations CNAS du mois : ' || paie__montant(v_cnas) || ' DA.',
         'La déclaration des cotisations se fait sur les fiches du mois verrouillé.',
         'charges.rh-etats', 'États & Déclarations'),
        (21, 'DECL_IRG', '6. Comptabilité et déclarations', 'Déclaration IRG du mois (G50)',
         CASE WHEN v_fiches - v_a_calculer = 0 THEN 'attente' WHEN v_verrou THEN 'pret' ELSE 'attente' END, 0,
         'IRG retenu du mois : ' || paie__montant(v_irg) || ' DA.',
         'L''IRG retenu sur les salaires se reverse avec la G50 du mois suivant.',
         'charges.rh-etats', 'États & Déclarations')
    ),
    s AS (
        SELECT round(100.0 * sum(CASE WHEN t.statut IN ('ok', 'pret') THEN 1 WHEN t.statut = 'attention' THEN 0.5 ELSE 0 END)
                     / nullif(count(*), 0))::integer AS score
        FROM t WHERE t.statut <> 'info'
    ),
    n AS (
        SELECT t.titre, t.detail, t.action_code, t.action_libelle FROM t
        WHERE t.statut IN ('bloquant', 'a_faire', 'attention')
        ORDER BY (t.statut = 'attention'), t.ordre LIMIT 1
    )
    SELECT md5('rh_guide/' || t.code)::uuid, t.ordre, t.code, t.phase, t.titre, t.statut,
           CASE t.statut WHEN 'ok' THEN 'Terminé' WHEN 'pret' THEN 'Prête' WHEN 'a_faire' THEN 'À faire'
                         WHEN 'bloquant' THEN 'Bloquant' WHEN 'attention' THEN 'À vérifier'
                         WHEN 'attente' THEN 'En attente' ELSE 'Information' END,
           t.nombre, t.detail, t.explication, t.action_code, t.action_libelle,
           s.score, v_nom, v_verrou, v_effectif, v_pointes, v_fiches, v_verrouillees, v_reglees,
           v_brut, v_net, v_cnas, v_irg, v_reste,
           coalesce(n.titre, 'Mois ' || v_mois || ' à jour'),
           coalesce(n.detail, 'Toutes les tâches du mois sont faites : contrôlez le livre de paie et établissez les déclarations.'),
           coalesce(n.action_code, 'charges.livre-paie'),
           coalesce(n.action_libelle, 'Ouvrir le livre de paie')
    FROM t CROSS JOIN s LEFT JOIN n ON true
    ORDER BY t.ordre;
END
$$;
