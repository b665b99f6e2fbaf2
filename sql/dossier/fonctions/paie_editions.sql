-- What the payroll printouts read: the pay slips with their lines, the employee's documents
-- (attestations, certificate, final settlement) and the legal staff register.

-- The category of the pay slips: documents of kind 20 named "FICHE DE PAYE", made the first time
-- payroll asks for it (a dossier without payroll keeps its list of categories as it was).
CREATE OR REPLACE FUNCTION paie_categorie_fiche()
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_id uuid;
BEGIN
    SELECT id INTO v_id FROM catfacture WHERE typex = 20 AND categorie = 'FICHE DE PAYE' ORDER BY id LIMIT 1;
    IF v_id IS NULL THEN
        INSERT INTO catfacture (id, categorie, typex)
        VALUES ('01a0b31d-7c31-7a20-9e51-5f1c4e0b2a01', 'FICHE DE PAYE', 20)
        ON CONFLICT (id) DO NOTHING;
        v_id := '01a0b31d-7c31-7a20-9e51-5f1c4e0b2a01';
    END IF;
    RETURN v_id;
END;
$$;

-- The contract of an employee on a day: the one that covers it, else the last one begun by then,
-- else the first one to come.
CREATE OR REPLACE FUNCTION rh_contrat_au(p_employe uuid, p_jour date)
RETURNS mvtemploye
LANGUAGE sql STABLE AS $$
    SELECT k.* FROM mvtemploye k
    WHERE k.employe_id = p_employe AND k.datesuppression IS NULL
    ORDER BY (k.dateentree <= p_jour) DESC,
             CASE WHEN k.dateentree <= p_jour THEN k.dateentree END DESC,
             k.dateentree, k.datecreation DESC
    LIMIT 1
$$;

-- The end of an employee's employment in force on a day: the exit of the contract of the day
-- (rh_contrat_au), carried on while another contract continues it (one that starts by the day
-- after that exit: an amendment or a renewal is no departure). NULL while it runs with no end.
CREATE OR REPLACE FUNCTION rh_fin_emploi(p_employe uuid, p_jour date)
RETURNS date
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_fin    date;
    v_suite  date;
    v_ouvert boolean;
BEGIN
    SELECT c.datesortie INTO v_fin FROM rh_contrat_au(p_employe, p_jour) c WHERE c.id IS NOT NULL;
    -- Each turn moves the end later, so the walk ends.
    WHILE v_fin IS NOT NULL LOOP
        SELECT bool_or(k.datesortie IS NULL), max(k.datesortie) INTO v_ouvert, v_suite
        FROM mvtemploye k
        WHERE k.employe_id = p_employe AND k.datesuppression IS NULL
          AND k.dateentree <= v_fin + 1 AND (k.datesortie IS NULL OR k.datesortie > v_fin);
        IF v_ouvert THEN
            RETURN NULL;
        END IF;
        EXIT WHEN v_suite IS NULL;
        v_fin := v_suite;
    END LOOP;
    RETURN v_fin;
END;
$$;

-- The civil status letter of the employee file, as printed.
CREATE OR REPLACE FUNCTION rh_etat_civil_texte(p_code text)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE upper(btrim(coalesce(p_code, '')))
        WHEN 'C' THEN 'Célibataire' WHEN 'M' THEN 'Marié(e)'
        WHEN 'D' THEN 'Divorcé(e)' WHEN 'V' THEN 'Veuf(ve)'
        ELSE coalesce(p_code, '') END
$$;

-- What was imputed on a slip from live payment documents: the advances and the payments of
-- the slip itself, with the mode and the date of its last payment.
CREATE OR REPLACE FUNCTION paie_imputations_fiche(p_fiche uuid)
RETURNS TABLE (acomptes double precision, regle double precision, mode_reglement text, date_reglement date)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(i.montant) FILTER (WHERE r.acompte), 0),
           coalesce(sum(i.montant) FILTER (WHERE NOT r.acompte), 0),
           (array_agg(coalesce(nullif(btrim(m.libelle), ''), nullif(btrim(m.modereglement), ''),
                               nullif(btrim(d.modereglement), ''))
                      ORDER BY d.datefact DESC, i.datecreation DESC) FILTER (WHERE NOT r.acompte))[1],
           (array_agg(d.datefact::date ORDER BY d.datefact DESC, i.datecreation DESC)
                FILTER (WHERE NOT r.acompte))[1]
    FROM paie_imputation i
    JOIN paie_reglement r ON r.facture_id = i.reglement_id
    JOIN facture d ON d.id = r.facture_id AND d.datesuppression IS NULL
    LEFT JOIN reglement m ON m.id = d.codereglement_id
    WHERE i.fiche_id = p_fiche
$$;

-- The computed slips of a list, one row per pay line, the slips in the order of the list and
-- their lines in order; the slip's columns repeat on each of its lines. The cumulative figures
-- add the employee's computed slips of the same employer from January to the slip's month; the
-- leave figures are the counters at the month's last day (those of the employee's employer). A slip without a computed line gives
-- no row.
CREATE OR REPLACE FUNCTION paie_bulletin(p_ids uuid[])
RETURNS TABLE (facture_id text, numfact text, periode date, employeur text, employeur_adresse text,
               employeur_adherent text, employeur_fiscal text, employeur_regcom text,
               employeur_artimpos text, matricule text, nom text, prenom text, noss text, rib text,
               qualite text, categorie text, dateentree date, etatcivil text, enfants integer, modele text,
               jours_travailles double precision, heures double precision, brut double precision,
               cotisable double precision, imposable double precision, retenues double precision,
               net double precision, patronal double precision, verrou boolean, ordre integer, code text,
               rubrique text, nature integer, nombre double precision, base double precision,
               taux double precision, gain double precision, retenue double precision,
               part_patronale double precision, acomptes double precision, solde double precision,
               cumul_brut double precision, cumul_cotisable double precision,
               cumul_imposable double precision, cumul_cnas double precision, cumul_irg double precision,
               cumul_net double precision, solde_conges double precision, mode_reglement text,
               date_reglement date, conges_reliquat double precision, conges_acquis double precision,
               conges_pris double precision)
LANGUAGE sql STABLE AS $$
    WITH choix AS (
        SELECT DISTINCT ON (c.id) c.id, c.rang
        FROM unnest(p_ids) WITH ORDINALITY AS c(id, rang)
        ORDER BY c.id, c.rang
    ), fiche AS (
        SELECT ch.rang, fp.*, fa.numfact AS f_numfact, fa.verrou AS f_verrou,
               (fp.periode + interval '1 month' - interval '1 day')::date AS fin_mois
        FROM choix ch
        JOIN facture_paie fp ON fp.facture_id = ch.id
        JOIN facture fa ON fa.id = fp.facture_id AND fa.datesuppression IS NULL
    ), conges AS MATERIALIZED (
        -- the counters of a whole employer at a month's end come in one call
        SELECT m.fin_mois, s.*
        FROM (SELECT DISTINCT e.codemploy_id, f.fin_mois FROM fiche f JOIN employe e ON e.id = f.employe_id) m
        CROSS JOIN LATERAL rh_conges_soldes(
            jsonb_build_object('employeur', m.codemploy_id, 'date', m.fin_mois, 'etat', 'T')) s
    )
    SELECT f.facture_id::text, f.f_numfact, f.periode, er.raisonsociale, er.adresse, er.noadherent,
           er.matfiscal, er.regcom, er.artimpos, e.matricule::text, e.nom::text, e.prenom::text,
           e.noss::text, e.rib::text, k.qualite::text, cp.categorie::text,
           (SELECT min(k2.dateentree) FROM mvtemploye k2
            WHERE k2.employe_id = e.id AND k2.datesuppression IS NULL),
           rh_etat_civil_texte(e.etatcivil),
           -- the live children rows, as the formulas and the IRG statement count them; the number
           -- typed in the file when none is entered
           coalesce(nullif((SELECT count(*) FROM enfantemploye c
                            WHERE c.employe_id = e.id AND c.datesuppression IS NULL), 0)::integer,
                    e.nbrenfant, 0),
           CASE WHEN pm.id IS NOT NULL THEN pm.code || ' - ' || pm.libelle END,
           f.jours_travailles, f.heures, f.brut, f.cotisable, f.imposable, f.retenues, f.net, f.patronal,
           f.f_verrou, coalesce(l.nordre, ap.ordre), ap.code, l.libelle, lp.nature::integer,
           lp.nombre, lp.base, lp.taux, lp.gain, lp.retenue, lp.patronal,
           im.acomptes, f.net - im.acomptes,
           cu.brut, cu.cotisable, cu.imposable, cu.cnas, cu.irg, cu.net,
           cg.solde::double precision, im.mode_reglement, im.date_reglement,
           cg.reliquat::double precision, cg.acquis_periode::double precision,
           cg.pris_periode::double precision
    FROM fiche f
    JOIN employe e ON e.id = f.employe_id
    JOIN employeur er ON er.id = f.employeur_id
    LEFT JOIN paie_modele pm ON pm.id = f.modele_id
    LEFT JOIN LATERAL rh_contrat_au(e.id, f.fin_mois) k ON k.id IS NOT NULL
    LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
    CROSS JOIN LATERAL paie_imputations_fiche(f.facture_id) im
    CROSS JOIN LATERAL (
        SELECT coalesce(sum(c.brut), 0) AS brut, coalesce(sum(c.cotisable), 0) AS cotisable,
               coalesce(sum(c.imposable), 0) AS imposable, coalesce(sum(c.net), 0) AS net,
               coalesce(sum(x.cnas), 0) AS cnas, coalesce(sum(x.irg), 0) AS irg
        FROM facture_paie c
        JOIN facture cf ON cf.id = c.facture_id AND cf.datesuppression IS NULL
        LEFT JOIN LATERAL (
            SELECT sum(lp2.retenue) FILTER (WHERE upper(ap2.type_declar) = 'CNAS') AS cnas,
                   sum(lp2.retenue) FILTER (WHERE upper(ap2.type_declar) = 'IRG') AS irg
            FROM listfacture l2
            JOIN listfacture_paie lp2 ON lp2.listfacture_id = l2.id
            JOIN article_paie ap2 ON ap2.article_id = l2.codeart_id
            WHERE l2.codefact_id = c.facture_id AND l2.datesuppression IS NULL
        ) x ON true
        WHERE c.employe_id = f.employe_id AND c.employeur_id = f.employeur_id
          AND c.datecalcul IS NOT NULL
          AND c.periode BETWEEN date_trunc('year', f.periode)::date AND f.periode
    ) cu
    LEFT JOIN conges cg ON cg.id = e.id AND cg.fin_mois = f.fin_mois
    JOIN listfacture l ON l.codefact_id = f.facture_id AND l.datesuppression IS NULL
    JOIN listfacture_paie lp ON lp.listfacture_id = l.id
    LEFT JOIN article_paie ap ON ap.article_id = l.codeart_id
    ORDER BY f.rang, l.nordre, ap.ordre, l.id
$$;

-- One employee's documents at an edition day, as one JSON object: the employer, the employee
-- (in post when a contract covers the day), the contract of the day and every contract, the
-- last twelve computed slips up to the day (the latest first), and what a final settlement on
-- that day would pay: the indemnity of the leave days left (the better of the last gross over
-- 30 days and the average gross of the twelve slips over 30 days, per day left), the nets of
-- slips not yet paid, less the advances not yet imputed and the loan instalments not yet
-- deducted. NULL when the employee file does not exist.
CREATE OR REPLACE FUNCTION rh_document_salarie(p_employe uuid, p_date date)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_jour     date := coalesce(p_date, current_date);
    e          employe;
    k          mvtemploye;
    v_cat      text;
    v_embauche date;
    v_jours    numeric;
    v_dernier  numeric;
    v_moyen    numeric;
    v_trentieme numeric;
    v_douzieme numeric;
    v_indemn   numeric;
    v_dus      numeric;
    v_acomptes numeric;
    v_prets    numeric;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    SELECT * INTO e FROM employe WHERE id = p_employe AND datesuppression IS NULL;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    k := rh_contrat_au(e.id, v_jour);
    SELECT categorie INTO v_cat FROM catpersonel WHERE id = k.codecat_id;
    SELECT min(dateentree) INTO v_embauche FROM mvtemploye WHERE employe_id = e.id AND datesuppression IS NULL;

    SELECT coalesce(max(s.solde), 0) INTO v_jours
    FROM rh_conges_soldes(jsonb_build_object('employe', e.id, 'date', v_jour, 'etat', 'T')) s;
    SELECT (array_agg(b.brut ORDER BY b.periode DESC))[1], avg(b.brut) INTO v_dernier, v_moyen
    FROM (SELECT fp.brut, fp.periode FROM facture_paie fp
          JOIN facture fa ON fa.id = fp.facture_id AND fa.datesuppression IS NULL
          WHERE fp.employe_id = e.id AND fp.datecalcul IS NOT NULL AND fp.periode <= v_jour
          ORDER BY fp.periode DESC LIMIT 12) b;
    v_trentieme := round(coalesce(v_dernier, 0) / 30 * v_jours, 2);
    v_douzieme := round(coalesce(v_moyen, 0) / 30 * v_jours, 2);
    v_indemn := greatest(v_trentieme, v_douzieme);

    SELECT coalesce(sum(greatest(fp.net - im.acomptes - im.regle, 0)), 0) INTO v_dus
    FROM facture_paie fp
    JOIN facture fa ON fa.id = fp.facture_id AND fa.datesuppression IS NULL
    CROSS JOIN LATERAL paie_imputations_fiche(fp.facture_id) im
    WHERE fp.employe_id = e.id AND fp.datecalcul IS NOT NULL;

    SELECT coalesce(sum(greatest(d.ttc - coalesce(
               (SELECT sum(i.montant) FROM paie_imputation i WHERE i.reglement_id = r.facture_id), 0), 0)), 0)
      INTO v_acomptes
    FROM paie_reglement r
    JOIN facture d ON d.id = r.facture_id AND d.datesuppression IS NULL
    WHERE r.employe_id = e.id AND r.acompte;

    SELECT coalesce(sum(ech.montant), 0) INTO v_prets
    FROM paie_pret p JOIN paie_pret_echeance ech ON ech.pret_id = p.id
    WHERE p.employe_id = e.id AND p.datesuppression IS NULL AND ech.date_retenue IS NULL;

    RETURN jsonb_build_object(
        'employeur', (SELECT jsonb_build_object('raisonsociale', er.raisonsociale, 'adresse', er.adresse,
                                                'noadherent', er.noadherent, 'matfiscal', er.matfiscal,
                                                'regcom', er.regcom, 'artimpos', er.artimpos)
                      FROM employeur er WHERE er.id = e.codemploy_id),
        'salarie', jsonb_build_object(
            'nom', e.nom, 'prenom', e.prenom, 'datenais', e.datenais, 'lieunais', e.lieunais,
            'adresse', e.adresse, 'matricule', e.matricule, 'noss', e.noss,
            'date_embauche', coalesce(v_embauche, e.daterecrut),
            'en_poste', EXISTS (SELECT 1 FROM mvtemploye x
                                WHERE x.employe_id = e.id AND x.datesuppression IS NULL
                                  AND x.dateentree <= v_jour AND (x.datesortie IS NULL OR x.datesortie >= v_jour))),
        'contrat_actuel', CASE WHEN k.id IS NOT NULL THEN jsonb_build_object(
            'date_embauche', v_embauche, 'dateentree', k.dateentree,
            'datesortie', rh_fin_emploi(e.id, v_jour),
            'qualite', k.qualite, 'categorie', v_cat, 'typecontrat', k.typecontrat) END,
        'contrats', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                         'dateentree', x.dateentree, 'datesortie', x.datesortie, 'qualite', x.qualite,
                         'categorie', c.categorie, 'typecontrat', x.typecontrat)
                         ORDER BY x.dateentree, x.datecreation), '[]'::jsonb)
                     FROM mvtemploye x LEFT JOIN catpersonel c ON c.id = x.codecat_id
                     WHERE x.employe_id = e.id AND x.datesuppression IS NULL),
        'salaires_12m', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                             'periode', s.periode, 'jours_travailles', s.jours_travailles, 'brut', s.brut,
                             'cotisable', s.cotisable, 'cnas', s.cnas, 'irg', s.irg, 'net', s.net)
                             ORDER BY s.periode DESC), '[]'::jsonb)
                         FROM (SELECT fp.periode, fp.jours_travailles, fp.brut, fp.cotisable, fp.net,
                                      coalesce((SELECT sum(lp.retenue) FROM listfacture l
                                                JOIN listfacture_paie lp ON lp.listfacture_id = l.id
                                                JOIN article_paie ap ON ap.article_id = l.codeart_id
                                                WHERE l.codefact_id = fp.facture_id AND l.datesuppression IS NULL
                                                  AND upper(ap.type_declar) = 'CNAS'), 0) AS cnas,
                                      coalesce((SELECT sum(lp.retenue) FROM listfacture l
                                                JOIN listfacture_paie lp ON lp.listfacture_id = l.id
                                                JOIN article_paie ap ON ap.article_id = l.codeart_id
                                                WHERE l.codefact_id = fp.facture_id AND l.datesuppression IS NULL
                                                  AND upper(ap.type_declar) = 'IRG'), 0) AS irg
                               FROM facture_paie fp
                               JOIN facture fa ON fa.id = fp.facture_id AND fa.datesuppression IS NULL
                               WHERE fp.employe_id = e.id AND fp.datecalcul IS NOT NULL AND fp.periode <= v_jour
                               ORDER BY fp.periode DESC LIMIT 12) s),
        'stc', jsonb_build_object(
            'jours_conges_restants', v_jours, 'indemnite_conges_trentieme', v_trentieme,
            'indemnite_conges_douzieme', v_douzieme, 'indemnite_conges', v_indemn,
            'salaires_restant_dus', round(v_dus, 2), 'acomptes_a_deduire', round(v_acomptes, 2),
            'prets_restant_dus', round(v_prets, 2),
            'total_net_stc', round(v_indemn + v_dus - v_acomptes - v_prets, 2)),
        'date_edition', v_jour);
END;
$$;

-- The legal register of staff entries and exits: one row per contract (its id, with the
-- employee's in employe_id), in chronological order (entry date, then when it was recorded) with
-- its order number. p: "employeur" (uuid, null for
-- every employer) and "etat": T every employee, P those under contract today, S those whose
-- last contract has ended. The movement is the employee's first entry, an amendment (a contract
-- beginning the day after the previous one ended) or a re-entry.
DROP FUNCTION IF EXISTS rh_registre_personnel(jsonb);
CREATE FUNCTION rh_registre_personnel(p jsonb)
RETURNS TABLE (num_ordre integer, matricule text, nom text, prenom text, sexe text, datenais date,
               lieunais text, nationalite text, noss text, qualite text, typecontrat text, nature_mvt text,
               dateentree date, datesortie date, motif text, statut text, employeur text, id uuid,
               employe_id uuid, categorie text, dureecontrat integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_employeur uuid := nullif(p->>'employeur', '')::uuid;
    v_etat      text := upper(coalesce(nullif(btrim(p->>'etat'), ''), 'T'));
BEGIN
    IF v_etat NOT IN ('P', 'S', 'T') THEN
        RAISE EXCEPTION 'État de salariés inconnu : %', v_etat;
    END IF;
    RETURN QUERY
    WITH m AS (
        SELECT k.*, e.matricule AS e_matricule, e.nom AS e_nom, e.prenom AS e_prenom, e.sexe AS e_sexe,
               e.datenais AS e_datenais, e.lieunais AS e_lieunais, e.nationalite AS e_nationalite,
               e.noss AS e_noss, er.raisonsociale, cp.categorie AS c_categorie,
               lag(k.datesortie) OVER w AS sortie_avant, row_number() OVER w AS rang_employe,
               bool_or(k.dateentree <= current_date AND (k.datesortie IS NULL OR k.datesortie >= current_date))
                   OVER (PARTITION BY k.employe_id) AS en_poste
        FROM mvtemploye k
        JOIN employe e ON e.id = k.employe_id AND e.datesuppression IS NULL
        LEFT JOIN employeur er ON er.id = e.codemploy_id
        LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
        WHERE k.datesuppression IS NULL AND (v_employeur IS NULL OR e.codemploy_id = v_employeur)
        WINDOW w AS (PARTITION BY k.employe_id ORDER BY k.dateentree, k.datecreation)
    )
    SELECT (row_number() OVER (ORDER BY m.dateentree, m.datecreation, m.id))::integer,
           m.e_matricule::text, m.e_nom::text, m.e_prenom::text, m.e_sexe::text, m.e_datenais,
           m.e_lieunais::text, m.e_nationalite::text, m.e_noss::text, m.qualite::text, m.typecontrat::text,
           CASE WHEN m.rang_employe = 1 THEN 'Entrée'
                WHEN m.sortie_avant = m.dateentree - 1 THEN 'Avenant'
                ELSE 'Réintégration' END,
           m.dateentree, m.datesortie, m.motif::text,
           CASE WHEN m.dateentree > current_date THEN 'À venir'
                WHEN m.datesortie IS NULL OR m.datesortie >= current_date THEN 'En cours'
                ELSE 'Clos' END,
           m.raisonsociale::text, m.id, m.employe_id, m.c_categorie::text, m.dureecontrat
    FROM m
    WHERE v_etat = 'T' OR (v_etat = 'P' AND m.en_poste) OR (v_etat = 'S' AND NOT m.en_poste)
    ORDER BY m.dateentree, m.datecreation, m.id;
END;
$$;
