-- The HR statements read over the computed pay slips: the CNAS contribution statement (DAC), the
-- IRG withholding statement (G50 / 301 bis) and the annual CNAS salary statement (DAS, quarters
-- T1 to T4), one row per employee and employer; and the integration of a final settlement into an
-- employee's pay slip. Their amounts are numeric, so that sums are exact to the centime.

-- The computed live slips of a range of months (first days) for one employer (NULL: all), only
-- the locked ones when asked (the slip itself, or its month for its employer), with what their
-- lines withheld and charged by declaration type of the pay item: the CNAS employee share (the
-- deductions of items typed CNAS), the CNAS employer share (the employer part of every line typed
-- CNAS) and the IRG withheld (the deductions of items typed IRG).
DROP FUNCTION IF EXISTS rh__fiches_etat(uuid, date, date, boolean);
CREATE OR REPLACE FUNCTION rh__fiches_etat(p_employeur uuid, p_du date, p_au date, p_verrouillees boolean)
RETURNS TABLE (facture_id uuid, employe_id uuid, employeur_id uuid, periode date, brut numeric,
               cotisable numeric, imposable numeric, net numeric,
               jours numeric, heures numeric, cnas_salarie numeric,
               cnas_patronal numeric, irg numeric)
LANGUAGE sql STABLE AS $$
    SELECT fp.facture_id, fp.employe_id, fp.employeur_id, fp.periode, fp.brut::numeric, fp.cotisable::numeric,
           fp.imposable::numeric, fp.net::numeric, fp.jours_travailles::numeric, fp.heures::numeric,
           coalesce(d.cnas_salarie, 0), coalesce(d.cnas_patronal, 0), coalesce(d.irg, 0)
    FROM facture_paie fp
    JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    LEFT JOIN LATERAL (
        SELECT sum(lp.retenue::numeric) FILTER (WHERE upper(btrim(ap.type_declar)) = 'CNAS') AS cnas_salarie,
               sum(lp.patronal::numeric) FILTER (WHERE upper(btrim(ap.type_declar)) = 'CNAS') AS cnas_patronal,
               sum(lp.retenue::numeric) FILTER (WHERE upper(btrim(ap.type_declar)) = 'IRG') AS irg
        FROM listfacture l
        JOIN listfacture_paie lp ON lp.listfacture_id = l.id
        JOIN article_paie ap ON ap.article_id = l.codeart_id
        WHERE l.codefact_id = fp.facture_id AND l.datesuppression IS NULL
    ) d ON true
    WHERE fp.periode BETWEEN p_du AND p_au
      AND fp.datecalcul IS NOT NULL
      AND (p_employeur IS NULL OR fp.employeur_id = p_employeur)
      AND (NOT p_verrouillees OR f.verrou OR paie_periode_verrouillee(fp.employeur_id, fp.periode))
$$;

-- The range of months of a statement's parameter: "du" and "au" (any day of the first and last
-- months; "au" empty or before "du" gives the month of "du"; nothing gives the current month).
CREATE OR REPLACE FUNCTION rh__mois_etat(p jsonb, OUT du date, OUT au date)
LANGUAGE sql STABLE AS $$
    SELECT x.du, greatest(coalesce(date_trunc('month', nullif(p ->> 'au', '')::date)::date, x.du), x.du)
    FROM (SELECT coalesce(date_trunc('month', nullif(p ->> 'du', '')::date),
                          date_trunc('month', current_date))::date AS du) x
$$;

-- The employment dates a statement prints for an employee at the end of its period: the first
-- entry of every contract, and the end of the employment in force that day, through the
-- contracts that continue it (NULL while it runs).
CREATE OR REPLACE FUNCTION rh__dates_emploi(p_employe uuid, p_fin date, OUT dateentree date, OUT datesortie date,
                                            OUT qualite text)
LANGUAGE sql STABLE AS $$
    SELECT (SELECT min(k.dateentree) FROM mvtemploye k WHERE k.employe_id = p_employe AND k.datesuppression IS NULL),
           -- the walk through the contracts only where another continues this one
           CASE WHEN c.datesortie IS NULL THEN NULL
                WHEN NOT EXISTS (SELECT 1 FROM mvtemploye k
                                 WHERE k.employe_id = p_employe AND k.datesuppression IS NULL
                                   AND k.dateentree <= c.datesortie + 1
                                   AND (k.datesortie IS NULL OR k.datesortie > c.datesortie))
                     THEN c.datesortie
                ELSE rh_fin_emploi(p_employe, p_fin) END,
           c.qualite::text
    FROM (SELECT 1) one LEFT JOIN LATERAL rh_contrat_au(p_employe, p_fin) c ON true
$$;

-- The CNAS contribution statement of a range of months: p "employeur" (uuid, null for all),
-- "du", "au", "verrouillees_seulement". Days are whole days.
DROP FUNCTION IF EXISTS rh_etat_cnas(jsonb);
CREATE OR REPLACE FUNCTION rh_etat_cnas(p jsonb)
RETURNS TABLE (id uuid, employeur text, employeur_adherent text, matricule text, nom text, prenom text,
               noss text, datenais date, dateentree date, datesortie date, nb_fiches integer,
               jours_travailles integer, heures numeric, brut numeric,
               base_cotisable numeric, part_salariale numeric,
               part_patronale numeric, total_cotisation numeric)
LANGUAGE sql STABLE AS $$
    WITH m AS (SELECT * FROM rh__mois_etat(p)),
    s AS (
        SELECT x.employe_id, x.employeur_id, count(*)::integer AS n, sum(x.jours) AS jours, sum(x.heures) AS heures,
               sum(x.brut) AS brut, sum(x.cotisable) AS cotisable, sum(x.cnas_salarie) AS sal,
               sum(x.cnas_patronal) AS pat
        FROM m CROSS JOIN LATERAL rh__fiches_etat(nullif(p ->> 'employeur', '')::uuid, m.du, m.au,
                                                  coalesce((p ->> 'verrouillees_seulement')::boolean, false)) x
        GROUP BY x.employe_id, x.employeur_id
    )
    SELECT e.id, er.raisonsociale, er.noadherent, e.matricule::text, e.nom::text, e.prenom::text, e.noss::text,
           e.datenais, de.dateentree, de.datesortie, s.n, round(s.jours)::integer, s.heures, s.brut,
           s.cotisable, s.sal, s.pat, s.sal + s.pat
    FROM s
    CROSS JOIN m
    JOIN employe e ON e.id = s.employe_id
    LEFT JOIN employeur er ON er.id = s.employeur_id
    CROSS JOIN LATERAL rh__dates_emploi(e.id, (m.au + interval '1 month - 1 day')::date) de
    ORDER BY er.raisonsociale, e.nom, e.prenom, e.matricule, e.id
$$;

-- The IRG withholding statement of a range of months (the G50, or the 301 bis over a year), with
-- the same parameter as the CNAS statement.
DROP FUNCTION IF EXISTS rh_etat_irg(jsonb);
CREATE OR REPLACE FUNCTION rh_etat_irg(p jsonb)
RETURNS TABLE (id uuid, employeur text, employeur_fiscal text, matricule text, nom text, prenom text,
               noss text, adresse text, etatcivil text, enfants integer, qualite text, dateentree date,
               datesortie date, nb_fiches integer, brut numeric, cotisable numeric,
               cnas_salarie numeric, imposable numeric, irg_retenu numeric,
               net numeric)
LANGUAGE sql STABLE AS $$
    WITH m AS (SELECT * FROM rh__mois_etat(p)),
    s AS (
        SELECT x.employe_id, x.employeur_id, count(*)::integer AS n, sum(x.brut) AS brut,
               sum(x.cotisable) AS cotisable, sum(x.cnas_salarie) AS cnas, sum(x.imposable) AS imposable,
               sum(x.irg) AS irg, sum(x.net) AS net
        FROM m CROSS JOIN LATERAL rh__fiches_etat(nullif(p ->> 'employeur', '')::uuid, m.du, m.au,
                                                  coalesce((p ->> 'verrouillees_seulement')::boolean, false)) x
        GROUP BY x.employe_id, x.employeur_id
    )
    SELECT e.id, er.raisonsociale, er.matfiscal, e.matricule::text, e.nom::text, e.prenom::text, e.noss::text,
           e.adresse::text, rh_etat_civil_texte(e.etatcivil),
           coalesce(nullif((SELECT count(*) FROM enfantemploye c
                            WHERE c.employe_id = e.id AND c.datesuppression IS NULL), 0)::integer,
                    e.nbrenfant, 0),
           de.qualite, de.dateentree, de.datesortie, s.n, s.brut, s.cotisable, s.cnas, s.imposable, s.irg, s.net
    FROM s
    CROSS JOIN m
    JOIN employe e ON e.id = s.employe_id
    LEFT JOIN employeur er ON er.id = s.employeur_id
    CROSS JOIN LATERAL rh__dates_emploi(e.id, (m.au + interval '1 month - 1 day')::date) de
    ORDER BY er.raisonsociale, e.nom, e.prenom, e.matricule, e.id
$$;

-- The annual CNAS salary statement: p "employeur" (uuid, null for all), "annee" (integer, the
-- current year when absent) and "verrouillees_seulement". Days and contributory bases by quarter
-- of the slips' months, then the year's totals and shares.
DROP FUNCTION IF EXISTS rh_etat_das_annuelle(jsonb);
CREATE OR REPLACE FUNCTION rh_etat_das_annuelle(p jsonb)
RETURNS TABLE (id uuid, employeur text, employeur_adherent text, matricule text, nom text, prenom text,
               noss text, datenais date, dateentree date, datesortie date,
               j_t1 integer, assiette_t1 numeric, j_t2 integer, assiette_t2 numeric,
               j_t3 integer, assiette_t3 numeric, j_t4 integer, assiette_t4 numeric,
               total_jours integer, total_assiette numeric, part_salariale numeric,
               part_patronale numeric, total_cotisation numeric)
LANGUAGE sql STABLE AS $$
    WITH a AS (
        SELECT make_date(coalesce(nullif(p ->> 'annee', '')::integer, extract(year FROM current_date)::integer),
                         1, 1) AS du
    ),
    s AS (
        SELECT x.employe_id, x.employeur_id,
               round(coalesce(sum(x.jours) FILTER (WHERE extract(quarter FROM x.periode) = 1), 0))::integer AS j1,
               coalesce(sum(x.cotisable) FILTER (WHERE extract(quarter FROM x.periode) = 1), 0) AS a1,
               round(coalesce(sum(x.jours) FILTER (WHERE extract(quarter FROM x.periode) = 2), 0))::integer AS j2,
               coalesce(sum(x.cotisable) FILTER (WHERE extract(quarter FROM x.periode) = 2), 0) AS a2,
               round(coalesce(sum(x.jours) FILTER (WHERE extract(quarter FROM x.periode) = 3), 0))::integer AS j3,
               coalesce(sum(x.cotisable) FILTER (WHERE extract(quarter FROM x.periode) = 3), 0) AS a3,
               round(coalesce(sum(x.jours) FILTER (WHERE extract(quarter FROM x.periode) = 4), 0))::integer AS j4,
               coalesce(sum(x.cotisable) FILTER (WHERE extract(quarter FROM x.periode) = 4), 0) AS a4,
               sum(x.cnas_salarie) AS sal, sum(x.cnas_patronal) AS pat
        FROM a CROSS JOIN LATERAL rh__fiches_etat(nullif(p ->> 'employeur', '')::uuid, a.du,
                                                  (a.du + interval '11 months')::date,
                                                  coalesce((p ->> 'verrouillees_seulement')::boolean, false)) x
        GROUP BY x.employe_id, x.employeur_id
    )
    SELECT e.id, er.raisonsociale, er.noadherent, e.matricule::text, e.nom::text, e.prenom::text, e.noss::text,
           e.datenais, de.dateentree, de.datesortie, s.j1, s.a1, s.j2, s.a2, s.j3, s.a3, s.j4, s.a4,
           s.j1 + s.j2 + s.j3 + s.j4, s.a1 + s.a2 + s.a3 + s.a4, s.sal, s.pat, s.sal + s.pat
    FROM s
    CROSS JOIN a
    JOIN employe e ON e.id = s.employe_id
    LEFT JOIN employeur er ON er.id = s.employeur_id
    CROSS JOIN LATERAL rh__dates_emploi(e.id, (a.du + interval '1 year - 1 day')::date) de
    ORDER BY er.raisonsociale, e.nom, e.prenom, e.matricule, e.id
$$;

-- Integrates a final settlement into the employee's pay slip of a month (any day of it): the
-- compensation for untaken leave as the item INDCP and the departure indemnity as INDDEP, entered
-- on the slip in place of those entered before, then the slip computed again so that CNAS and IRG
-- apply to them. The leave compensation is the one given, else that of the leave days left at
-- the month's end by the basis asked: TRENTIEME the last gross over 30 days, DOUZIEME the average
-- gross of the last twelve slips over 30 days, MAX (any other word) the larger; both read the
-- computed slips up to the month's own, each without the two items. Answers "mode_base",
-- "indemnite_conges", "indemnite_depart", "brut" and "net" of the slip computed again.
CREATE OR REPLACE FUNCTION paie_stc_integrer_fiche(p_employe uuid, p_periode date, p_indemnite_conges numeric,
                                                   p_indemnite_depart numeric, p_mode_base text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_mois     date := date_trunc('month', p_periode)::date;
    v_fin      date;
    v_mode     text := upper(btrim(coalesce(p_mode_base, '')));
    v_nom      text;
    v_fiche    record;
    v_cp       uuid;
    v_dep      uuid;
    v_jours    numeric;
    v_dernier  numeric;
    v_moyen    numeric;
    v_conges   numeric;
    v_depart   numeric := round(coalesce(p_indemnite_depart, 0), 2);
    v_res      record;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_periode IS NULL THEN
        RAISE EXCEPTION 'Le mois de la fiche de paye est obligatoire.';
    END IF;
    v_fin := (v_mois + interval '1 month - 1 day')::date;
    IF v_mode NOT IN ('MAX', 'DOUZIEME', 'TRENTIEME') THEN
        v_mode := 'MAX';
    END IF;
    IF v_depart < 0 OR coalesce(p_indemnite_conges, 0) < 0 THEN
        RAISE EXCEPTION 'Les indemnités du solde de tout compte doivent être positives ou nulles.';
    END IF;
    SELECT btrim(e.nom || ' ' || coalesce(e.prenom, '')) INTO v_nom
    FROM employe e WHERE e.id = p_employe AND e.datesuppression IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Le dossier du salarié est introuvable ou supprimé.';
    END IF;
    SELECT fp.facture_id, fp.employeur_id, f.numfact, f.verrou INTO v_fiche
    FROM facture_paie fp
    JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    WHERE fp.employe_id = p_employe AND fp.periode = v_mois
    ORDER BY f.datecreation DESC
    LIMIT 1
    FOR UPDATE OF fp;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Aucune fiche de paye de % pour % : préparez la paie du mois avant d''y intégrer le solde de tout compte.',
            to_char(v_mois, 'MM/YYYY'), v_nom;
    END IF;
    IF v_fiche.verrou OR paie_periode_verrouillee(v_fiche.employeur_id, v_mois) THEN
        RAISE EXCEPTION 'La fiche de paye n° % de % est verrouillée : le solde de tout compte ne peut pas y être intégré.',
            v_fiche.numfact, to_char(v_mois, 'MM/YYYY');
    END IF;
    SELECT ap.article_id INTO v_cp FROM article_paie ap WHERE upper(ap.code) = 'INDCP';
    SELECT ap.article_id INTO v_dep FROM article_paie ap WHERE upper(ap.code) = 'INDDEP';
    IF v_cp IS NULL OR v_dep IS NULL THEN
        RAISE EXCEPTION 'Les rubriques de paie INDCP et INDDEP sont nécessaires au solde de tout compte : créez-les dans les rubriques de paie.';
    END IF;

    IF p_indemnite_conges IS NOT NULL THEN
        v_conges := round(p_indemnite_conges, 2);
    ELSE
        SELECT coalesce(max(s.solde), 0) INTO v_jours
        FROM rh_conges_soldes(jsonb_build_object('employe', p_employe, 'date', v_fin, 'etat', 'T')) s;
        v_jours := greatest(v_jours, 0);
        -- The month's own computed slip is the last gross (the settlement's month is paid too),
        -- without what a settlement entered on it before.
        SELECT (array_agg(b.brut ORDER BY b.periode DESC))[1], avg(b.brut) INTO v_dernier, v_moyen
        FROM (SELECT fp.brut - coalesce((SELECT sum(lp.gain) FROM listfacture l
                                         JOIN listfacture_paie lp ON lp.listfacture_id = l.id
                                         WHERE l.codefact_id = fp.facture_id AND l.datesuppression IS NULL
                                           AND l.codeart_id IN (v_cp, v_dep)), 0) AS brut,
                     fp.periode
              FROM facture_paie fp
              JOIN facture fa ON fa.id = fp.facture_id AND fa.datesuppression IS NULL
              WHERE fp.employe_id = p_employe AND fp.datecalcul IS NOT NULL AND fp.periode <= v_mois
              ORDER BY fp.periode DESC LIMIT 12) b;
        IF v_dernier IS NULL THEN
            -- A first slip is its own reference, without what a settlement added to it before.
            SELECT fp.brut - coalesce((SELECT sum(lp.gain) FROM listfacture l
                                       JOIN listfacture_paie lp ON lp.listfacture_id = l.id
                                       WHERE l.codefact_id = fp.facture_id AND l.datesuppression IS NULL
                                         AND l.codeart_id IN (v_cp, v_dep)), 0)
              INTO v_dernier
            FROM facture_paie fp WHERE fp.facture_id = v_fiche.facture_id;
            v_moyen := v_dernier;
        END IF;
        v_conges := CASE v_mode
            WHEN 'TRENTIEME' THEN round(coalesce(v_dernier, 0) / 30 * v_jours, 2)
            WHEN 'DOUZIEME' THEN round(coalesce(v_moyen, 0) / 30 * v_jours, 2)
            ELSE greatest(round(coalesce(v_dernier, 0) / 30 * v_jours, 2), round(coalesce(v_moyen, 0) / 30 * v_jours, 2))
        END;
    END IF;

    UPDATE paie_saisie SET datesuppression = clock_timestamp()
    WHERE facture_id = v_fiche.facture_id AND article_id IN (v_cp, v_dep) AND datesuppression IS NULL;
    IF v_conges <> 0 THEN
        INSERT INTO paie_saisie (facture_id, article_id, montant, observation)
        VALUES (v_fiche.facture_id, v_cp, v_conges, 'Solde de tout compte : indemnité compensatrice de congé');
    END IF;
    IF v_depart <> 0 THEN
        INSERT INTO paie_saisie (facture_id, article_id, montant, observation)
        VALUES (v_fiche.facture_id, v_dep, v_depart, 'Solde de tout compte : indemnité de départ');
    END IF;
    PERFORM paie_calculer_fiche(v_fiche.facture_id);

    SELECT fp.brut, fp.net INTO v_res FROM facture_paie fp WHERE fp.facture_id = v_fiche.facture_id;
    RETURN jsonb_build_object('mode_base', v_mode, 'indemnite_conges', v_conges, 'indemnite_depart', v_depart,
                              'brut', round(v_res.brut::numeric, 2), 'net', round(v_res.net::numeric, 2));
END
$$;
