-- The computation of pay slips: a slip is created for one employee and month (a document of the
-- category "FICHE DE PAYE" with its payroll header), computed from its pay model's formulas over
-- the employee's variables of the month, its entered items and the legal values in force, and
-- read back with what was paid on it. The pay book lists the computed lines of a range of months.

-- The calendar of a month: its first and last days, its number of days and its working days
-- (Fridays and Saturdays are the rest days).
CREATE OR REPLACE FUNCTION paie__mois(p_periode date, OUT debut date, OUT fin date, OUT jours integer,
                                      OUT ouvrables integer)
LANGUAGE sql IMMUTABLE AS $$
    SELECT m.d, (m.d + interval '1 month - 1 day')::date,
           extract(day FROM m.d + interval '1 month - 1 day')::integer,
           (SELECT count(*)::integer FROM generate_series(m.d, m.d + interval '1 month - 1 day', interval '1 day') j
            WHERE extract(isodow FROM j) NOT IN (5, 6))
    FROM (SELECT date_trunc('month', p_periode)::date AS d) m
$$;

-- The variables of an employee's month, as the formulas name them (paie_variables()):
--   days under contract: the calendar days of the month each contract covers;
--   base salary: each contract's monthly salary for its days of the month paid (its calendar
--   days less the days clocked with an unpaid absence reason), over the days of the month;
--   days and hours worked: from the month's time clocking (days clocked without a reason with
--   hours); a month without any clocked day counts its working days under contract as worked, at
--   the contract's daily hours (the category's, else 8);
--   unpaid absence and paid-leave days: the days clocked with such a reason under contract;
--   children: the live children rows, else the number on the file; seniority: full years from
--   the first contract to the month's last day; loans: the instalments of live loans due that
--   month; the month's normal hours: its working days at the daily hours of the last contract.
CREATE OR REPLACE FUNCTION paie_variables_employe(p_employe uuid, p_periode date)
RETURNS jsonb
LANGUAGE sql STABLE AS $$
    WITH m AS (SELECT * FROM paie__mois(p_periode)),
    k AS (
        SELECT c.*, greatest(c.dateentree, m.debut) AS d1, least(coalesce(c.datesortie, m.fin), m.fin) AS d2
        FROM mvtemploye c CROSS JOIN m
        WHERE c.employe_id = p_employe AND c.datesuppression IS NULL
          AND c.dateentree <= m.fin AND (c.datesortie IS NULL OR c.datesortie >= m.debut)
    ),
    pt AS (
        SELECT p.*, ma.payee, ma.conge,
               EXISTS (SELECT 1 FROM k WHERE p.datepointage BETWEEN k.d1 AND k.d2) AS sous_contrat
        FROM pointage p CROSS JOIN m
        LEFT JOIN motifabsence ma ON ma.id = p.motifabsence_id
        WHERE p.employe_id = p_employe AND p.datesuppression IS NULL
          AND p.datepointage BETWEEN m.debut AND m.fin
    ),
    dernier AS (
        SELECT k.*, coalesce(k.nbhrtrav, cp.nbhrtrav, 8) AS heures_jour
        FROM k LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
        ORDER BY k.dateentree DESC, k.datecreation DESC LIMIT 1
    ),
    par_contrat AS (
        SELECT k.id, k.d2 - k.d1 + 1 AS jours, coalesce(k.salaire, 0) AS salaire,
               (SELECT count(*) FROM pt WHERE pt.motifabsence_id IS NOT NULL AND NOT coalesce(pt.payee, false)
                                         AND pt.datepointage BETWEEN k.d1 AND k.d2) AS non_payes,
               (SELECT count(*) FROM generate_series(k.d1, k.d2, interval '1 day') j
                WHERE extract(isodow FROM j) NOT IN (5, 6)) AS ouvrables,
               coalesce(k.nbhrtrav, cp.nbhrtrav, 8) AS heures_jour
        FROM k LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
    ),
    agr AS (
        SELECT coalesce(sum(pc.jours), 0) AS jours_contrat,
               coalesce(sum(pc.salaire * (pc.jours - pc.non_payes) / (SELECT jours FROM m)), 0) AS salaire_base,
               coalesce(sum(pc.ouvrables), 0) AS ouvrables_contrat,
               coalesce(sum(pc.ouvrables * pc.heures_jour), 0) AS heures_contrat
        FROM par_contrat pc
    ),
    clk AS (
        SELECT count(*) AS lignes,
               count(*) FILTER (WHERE sous_contrat AND motifabsence_id IS NULL AND hrtrav > 0) AS travailles,
               coalesce(sum(hrtrav) FILTER (WHERE sous_contrat AND motifabsence_id IS NULL), 0) AS heures,
               coalesce(sum(hrsup) FILTER (WHERE sous_contrat), 0) AS heures_sup,
               count(*) FILTER (WHERE sous_contrat AND motifabsence_id IS NOT NULL
                                  AND NOT coalesce(payee, false)) AS absences,
               count(*) FILTER (WHERE sous_contrat AND coalesce(conge, false)) AS conges
        FROM pt
    ),
    e AS (SELECT * FROM employe WHERE id = p_employe)
    SELECT jsonb_build_object(
        'EMPLOYE.SALAIRE_BASE', round(agr.salaire_base::numeric, 2),
        'EMPLOYE.SALAIRE_CONTRAT', coalesce((SELECT salaire FROM dernier), 0),
        'EMPLOYE.JOURS_CONTRAT', agr.jours_contrat,
        'EMPLOYE.JOURS_TRAVAILLES', CASE WHEN clk.lignes > 0 THEN clk.travailles ELSE agr.ouvrables_contrat END,
        'EMPLOYE.HEURES_TRAVAILLEES', CASE WHEN clk.lignes > 0 THEN clk.heures ELSE agr.heures_contrat END,
        'EMPLOYE.HEURES_SUP', clk.heures_sup,
        'EMPLOYE.JOURS_ABSENCE', clk.absences,
        'EMPLOYE.JOURS_CONGE', clk.conges,
        'EMPLOYE.ENFANTS', coalesce(nullif((SELECT count(*) FROM enfantemploye c
                                             WHERE c.employe_id = p_employe AND c.datesuppression IS NULL), 0),
                                    (SELECT nbrenfant FROM e), 0),
        'EMPLOYE.ENFANTS_SCOLARISES', (SELECT count(*) FROM enfantemploye c
                                       WHERE c.employe_id = p_employe AND c.datesuppression IS NULL
                                         AND c.scolarise = 'O'),
        'EMPLOYE.ANCIENNETE', coalesce((SELECT extract(year FROM age((SELECT fin FROM m) + 1, min(c.dateentree)))
                                        FROM mvtemploye c
                                        WHERE c.employe_id = p_employe AND c.datesuppression IS NULL
                                          AND c.dateentree <= (SELECT fin FROM m)), 0),
        'EMPLOYE.RETENUE_PRET', (SELECT coalesce(sum(x.montant), 0) FROM paie_pret_echeance x
                                 JOIN paie_pret p ON p.id = x.pret_id AND p.datesuppression IS NULL
                                 WHERE p.employe_id = p_employe AND x.mois = (SELECT debut FROM m)),
        'MOIS.JOURS_OUVRABLES', (SELECT ouvrables FROM m),
        'MOIS.HEURES_NORMALES', (SELECT ouvrables FROM m) * coalesce((SELECT heures_jour FROM dernier), 8))
    FROM agr CROSS JOIN clk
$$;

-- The items entered on a slip as the formulas read them: SAISIE.CODE.NOMBRE, BASE, TAUX and
-- MONTANT, the live entries of one item added up.
CREATE OR REPLACE FUNCTION paie_saisies_fiche(p_fiche uuid)
RETURNS jsonb
LANGUAGE sql STABLE AS $$
    SELECT coalesce(jsonb_object_agg(x.nom, x.valeur), '{}'::jsonb)
    FROM (
        SELECT 'SAISIE.' || upper(ap.code) || '.' || c.col AS nom,
               sum(CASE c.col WHEN 'NOMBRE' THEN s.nombre WHEN 'BASE' THEN s.base
                              WHEN 'TAUX' THEN s.taux ELSE s.montant END) AS valeur
        FROM paie_saisie s
        JOIN article_paie ap ON ap.article_id = s.article_id
        CROSS JOIN (VALUES ('NOMBRE'), ('BASE'), ('TAUX'), ('MONTANT')) AS c (col)
        WHERE s.facture_id = p_fiche AND s.datesuppression IS NULL
        GROUP BY ap.code, c.col
    ) x
    WHERE x.valeur IS NOT NULL
$$;

-- Creates, all at once, the pay slips of a month (first day) for the employees given, in their
-- order (which their numbers follow): documents of the category "FICHE DE PAYE" numbered as any
-- document of it, dated the month's last day, with their payroll headers for the employee's
-- employer, keeping the model given for the computation. The callers check the employees first
-- (live files with an employer, no live slip of the month, the month not locked). Answers each
-- employee with its new slip.
CREATE OR REPLACE FUNCTION paie__creer_fiches(p_employes uuid[], p_periode date, p_modele uuid)
RETURNS TABLE (employe_id uuid, facture_id uuid)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_mois     record;
    v_cat      uuid := paie_categorie_fiche();
    v_fmt      text;
    v_exercice uuid;
BEGIN
    SELECT * INTO v_mois FROM paie__mois(p_periode);
    SELECT coalesce(nullif(btrim(cf.fmtcode), ''), '#####') INTO v_fmt FROM catfacture cf WHERE cf.id = v_cat;
    SELECT p.id INTO v_exercice FROM periodeclotures p
    WHERE v_mois.fin BETWEEN p.datedeb::date AND p.datefin::date ORDER BY p.datedeb DESC LIMIT 1;
    RETURN QUERY
    WITH e AS MATERIALIZED (
        SELECT o.*, public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '',
                                            v_mois.fin::timestamptz) AS num
        FROM (SELECT x.id, x.n, emp.codemploy_id, emp.codecli_id, uuidv7() AS fid,
                     btrim(emp.nom || ' ' || coalesce(emp.prenom, '')) AS nom
              FROM unnest(p_employes) WITH ORDINALITY AS x (id, n)
              JOIN employe emp ON emp.id = x.id
              ORDER BY x.n) o
    ),
    documents AS (
        INSERT INTO facture (id, typex, codecat_id, numfact, numfactcompteur, datefact, codecli_id, designation,
                             codeperiode_id, iduser_id)
        SELECT e.fid, 20, v_cat, public.fn_format_code(v_fmt, e.num, '', v_mois.fin::timestamptz), e.num,
               v_mois.fin, e.codecli_id, 'Paie ' || to_char(v_mois.debut, 'MM/YYYY') || ' - ' || e.nom,
               v_exercice, public.get_current_user_id()
        FROM e
        RETURNING id
    ),
    entetes AS (
        INSERT INTO facture_paie (facture_id, periode, employe_id, employeur_id, modele_id)
        SELECT e.fid, v_mois.debut, e.id, e.codemploy_id, p_modele
        FROM e JOIN documents d ON d.id = e.fid
        RETURNING facture_paie.employe_id, facture_paie.facture_id
    )
    SELECT h.employe_id, h.facture_id FROM entetes h;
END
$$;

-- Creates the pay slip of an employee for a month (any day of it) and answers its document id;
-- the employee's live slip of that month and employer is answered when there is one. The
-- document is numbered as any document of its category and dated the month's last day; the
-- model given is kept for the computation when neither the file nor the category names one.
CREATE OR REPLACE FUNCTION paie_creer_fiche(p_employe uuid, p_periode date, p_modele uuid DEFAULT NULL)
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_mois   record;
    v_emp    record;
    v_id     uuid;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_periode IS NULL THEN
        RAISE EXCEPTION 'Le mois de la fiche de paye est obligatoire.';
    END IF;
    SELECT * INTO v_mois FROM paie__mois(p_periode);
    SELECT e.id, e.codemploy_id, btrim(e.nom || ' ' || coalesce(e.prenom, '')) AS nom
      INTO v_emp FROM employe e WHERE e.id = p_employe AND e.datesuppression IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Le dossier du salarié est introuvable ou supprimé.';
    END IF;
    IF v_emp.codemploy_id IS NULL THEN
        RAISE EXCEPTION 'Le salarié % n''a pas d''employeur : choisissez-le dans son dossier.', v_emp.nom;
    END IF;
    SELECT fp.facture_id INTO v_id
    FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    WHERE fp.employe_id = p_employe AND fp.employeur_id = v_emp.codemploy_id AND fp.periode = v_mois.debut
    ORDER BY f.datecreation LIMIT 1;
    IF v_id IS NOT NULL THEN
        RETURN v_id;
    END IF;
    IF paie_periode_verrouillee(v_emp.codemploy_id, v_mois.debut) THEN
        RAISE EXCEPTION 'Le mois % est verrouillé pour cet employeur : aucune fiche ne peut y être préparée.',
            to_char(v_mois.debut, 'MM/YYYY');
    END IF;
    SELECT c.facture_id INTO v_id FROM paie__creer_fiches(ARRAY[p_employe], v_mois.debut, p_modele) c;
    RETURN v_id;
END
$$;

-- The pay model a slip is computed with: the employee file's, else the staff category's of the
-- contract at the month's end, else the one kept on the slip (live models only); NULL when none.
CREATE OR REPLACE FUNCTION paie__modele_fiche(p_employe uuid, p_periode date, p_modele_fiche uuid)
RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT m.id
    FROM (SELECT e.modelpaie_id AS id, 1 AS rang FROM employe e WHERE e.id = p_employe
          UNION ALL
          SELECT cp.modelpaie_id, 2
          FROM rh_contrat_au(p_employe, (date_trunc('month', p_periode) + interval '1 month - 1 day')::date) k
          JOIN catpersonel cp ON cp.id = k.codecat_id
          UNION ALL
          SELECT p_modele_fiche, 3) c
    JOIN paie_modele m ON m.id = c.id AND m.datesuppression IS NULL
    ORDER BY c.rang LIMIT 1
$$;

-- Computes pay slips again, all at once: each slip's model (paie__modele_fiche; a slip without
-- one is left as it is) run over the employee's variables of the month, the entered items and the
-- legal values of the month, each model read once and the legal values once a month. The computed
-- lines replace the slips' lines (a line whose amount and employer share are both nil is not
-- written); the headers take the totals, the days and hours paid, the model used and the time of
-- computation. The callers check the slips first (paie_calculer_fiche, the payroll run).
CREATE OR REPLACE FUNCTION paie__calculer_fiches(p_fiches uuid[])
RETURNS void
LANGUAGE sql AS $$
    WITH s AS MATERIALIZED (
        SELECT fp.facture_id, fp.employe_id, fp.periode, f.codeperiode_id,
               paie__modele_fiche(fp.employe_id, fp.periode, fp.modele_id) AS modele
        FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id
        WHERE fp.facture_id = ANY (p_fiches)
    ),
    pr AS MATERIALIZED (
        SELECT x.modele, paie_modele_programme(x.modele) AS prog
        FROM (SELECT DISTINCT modele FROM s WHERE modele IS NOT NULL) x
    ),
    lg AS MATERIALIZED (
        SELECT x.periode, paie_valeurs_legales(x.periode) AS legal FROM (SELECT DISTINCT periode FROM s) x
    ),
    v AS MATERIALIZED (
        SELECT s.*, paie_variables_employe(s.employe_id, s.periode) || paie_saisies_fiche(s.facture_id) AS vars
        FROM s WHERE s.modele IS NOT NULL
    ),
    r AS MATERIALIZED (
        SELECT uuidv7() AS lid, v.facture_id, v.codeperiode_id,
               (row_number() OVER (PARTITION BY v.facture_id ORDER BY x.n))::integer AS n, x.article_id,
               x.nature, coalesce(x.nombre, 0) AS nombre, coalesce(x.base, 0) AS base,
               coalesce(x.taux, 0) AS taux,
               CASE WHEN x.nature = 1 THEN x.montant ELSE 0 END AS gain,
               CASE WHEN x.nature = 2 THEN x.montant ELSE 0 END AS retenue,
               coalesce(x.patronal, 0) AS patronal,
               EXISTS (SELECT 1 FROM paie_saisie ps WHERE ps.facture_id = v.facture_id
                                                      AND ps.datesuppression IS NULL
                                                      AND ps.article_id = x.article_id) AS saisie
        FROM v
        JOIN pr ON pr.modele = v.modele
        JOIN lg ON lg.periode = v.periode
        CROSS JOIN LATERAL paie_modele_executer(pr.prog, v.vars, lg.legal)
             WITH ORDINALITY AS x (ligne_id, ordre, article_id, code, nature, nombre, base, taux, montant,
                                   patronal, n)
        WHERE x.montant <> 0 OR coalesce(x.patronal, 0) <> 0
    ),
    anciennes AS (
        DELETE FROM listfacture WHERE codefact_id IN (SELECT facture_id FROM v) RETURNING id
    ),
    l AS (
        INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, libelle, nordre, quantite,
                                 prixuht, montantht)
        SELECT r.lid, 20, r.facture_id, r.codeperiode_id, r.article_id, a.designation, r.n, r.nombre, r.base,
               r.gain - r.retenue
        FROM r LEFT JOIN article a ON a.id = r.article_id
        RETURNING id
    ),
    lp AS (
        INSERT INTO listfacture_paie (listfacture_id, nature, nombre, base, taux, gain, retenue, patronal, saisie)
        SELECT r.lid, r.nature, r.nombre, r.base, r.taux, r.gain, r.retenue, r.patronal, r.saisie
        FROM r JOIN l ON l.id = r.lid
        RETURNING listfacture_id
    ),
    t AS MATERIALIZED (
        SELECT v.facture_id, v.modele, v.vars,
               coalesce(sum(r.gain), 0) AS brut, coalesce(sum(r.retenue), 0) AS retenues,
               coalesce(sum(r.patronal), 0) AS patronal,
               coalesce(sum(r.gain - r.retenue) FILTER (WHERE ap.cotisable), 0) AS cotisable,
               coalesce(sum(r.gain - r.retenue) FILTER (WHERE ap.imposable), 0) AS imposable
        FROM v
        LEFT JOIN r ON r.facture_id = v.facture_id
        LEFT JOIN article_paie ap ON ap.article_id = r.article_id
        GROUP BY v.facture_id, v.modele, v.vars
    ),
    -- (data-modifying parts run whether or not they are read)
    entetes AS (
        UPDATE facture_paie fp SET
            brut = t.brut, cotisable = t.cotisable, imposable = t.imposable, retenues = t.retenues,
            net = t.brut - t.retenues, patronal = t.patronal,
            jours_travailles = (t.vars ->> 'EMPLOYE.JOURS_TRAVAILLES')::double precision,
            heures = (t.vars ->> 'EMPLOYE.HEURES_TRAVAILLEES')::double precision,
            modele_id = t.modele, datecalcul = localtimestamp
        FROM t
        WHERE fp.facture_id = t.facture_id
        RETURNING fp.facture_id
    )
    UPDATE facture f SET montantht = t.brut, ttc = t.brut - t.retenues, datemodif = now()
    FROM t
    WHERE f.id = t.facture_id
$$;

-- Computes the slips given (paie__calculer_fiches) so that one slip's formula that cannot be
-- computed (VF002: a division by zero, a constant without a value; or a number out of range)
-- fails that slip alone: the others are computed, and each slip in error is answered with its
-- refusal (naming the line, the item and the column) and left as it was. The slips are computed
-- together; a group with a slip in error is halved until that slip stands alone.
CREATE OR REPLACE FUNCTION paie__calculer_fiches_isolees(p_fiches uuid[])
RETURNS TABLE (facture_id uuid, erreur text)
LANGUAGE plpgsql AS $$
DECLARE
    n integer := coalesce(cardinality(p_fiches), 0);
BEGIN
    IF n = 0 THEN
        RETURN;
    END IF;
    BEGIN
        PERFORM paie__calculer_fiches(p_fiches);
        RETURN;
    EXCEPTION WHEN SQLSTATE 'VF002' OR data_exception THEN
        IF n = 1 THEN
            facture_id := p_fiches[1];
            erreur := SQLERRM;
            RETURN NEXT;
            RETURN;
        END IF;
    END;
    RETURN QUERY SELECT * FROM paie__calculer_fiches_isolees(p_fiches[1:n / 2]);
    RETURN QUERY SELECT * FROM paie__calculer_fiches_isolees(p_fiches[n / 2 + 1:n]);
END
$$;

-- Computes one pay slip again (paie__calculer_fiches). Refused on a locked slip, a month locked for
-- the employer or a slip without a model.
CREATE OR REPLACE FUNCTION paie_calculer_fiche(p_fiche uuid)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_fp      record;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    SELECT fp.*, f.numfact, f.verrou, f.datesuppression AS supprime,
           btrim(e.nom || ' ' || coalesce(e.prenom, '')) AS nom
      INTO v_fp
    FROM facture_paie fp
    JOIN facture f ON f.id = fp.facture_id
    JOIN employe e ON e.id = fp.employe_id
    WHERE fp.facture_id = p_fiche
    FOR UPDATE OF fp;
    IF NOT FOUND OR v_fp.supprime IS NOT NULL THEN
        RAISE EXCEPTION 'Ce document n''est pas une fiche de paye préparée.';
    END IF;
    IF v_fp.verrou THEN
        RAISE EXCEPTION 'La fiche de paye n° % est verrouillée : elle ne peut pas être recalculée.', v_fp.numfact;
    END IF;
    IF paie_periode_verrouillee(v_fp.employeur_id, v_fp.periode) THEN
        RAISE EXCEPTION 'Le mois % est verrouillé pour cet employeur : la fiche n° % ne peut pas être recalculée.',
            to_char(v_fp.periode, 'MM/YYYY'), v_fp.numfact;
    END IF;
    IF paie__modele_fiche(v_fp.employe_id, v_fp.periode, v_fp.modele_id) IS NULL THEN
        RAISE EXCEPTION 'Aucun modèle de paie pour % : choisissez-en un dans son dossier ou dans sa catégorie.',
            v_fp.nom;
    END IF;
    BEGIN
        PERFORM paie__calculer_fiches(ARRAY[p_fiche]);
    EXCEPTION WHEN SQLSTATE 'VF002' OR data_exception THEN
        RAISE EXCEPTION USING ERRCODE = 'VF002',
            MESSAGE = format('Fiche n° %s de %s non calculée : %s', v_fp.numfact, v_fp.nom, SQLERRM);
    END;
END
$$;

-- What was paid on a slip: the advances on salary imputed to it, the salary paid on it (imputed,
-- or linked to the slip for a salary payment without imputation), and what remains of its net
-- (NULL while the slip is not computed). Only live employee payments (kind 16) count; a payment
-- is an advance when its document says so (metadata "paie": "acompte") or payroll recorded it so.
CREATE OR REPLACE FUNCTION paie_fiche_reglements(p_fiche uuid)
RETURNS TABLE (acomptes double precision, regle double precision, reste double precision)
LANGUAGE sql STABLE AS $$
    WITH imp AS (
        SELECT coalesce(sum(i.montant) FILTER (WHERE x.acompte), 0) AS acomptes,
               coalesce(sum(i.montant) FILTER (WHERE NOT x.acompte), 0) AS regle
        FROM paie_imputation i
        JOIN facture d ON d.id = i.reglement_id AND d.typex = 16 AND d.datesuppression IS NULL
        LEFT JOIN paie_reglement r ON r.facture_id = d.id
        CROSS JOIN LATERAL (SELECT coalesce(d.metadata ->> 'paie' = 'acompte', false)
                                   OR coalesce(r.acompte, false) AS acompte) x
        WHERE i.fiche_id = p_fiche
    ), lie AS (
        SELECT coalesce(sum(d.ttc), 0) AS regle
        FROM facture d
        WHERE d.typex = 16 AND d.datesuppression IS NULL AND d.metadata ->> 'paie' = 'salaire'
          AND EXISTS (SELECT 1 FROM lienfact lf
                      WHERE lf.datesuppression IS NULL
                        AND ((lf.codefactcopie_id = d.id AND lf.codefactcolle_id = p_fiche)
                             OR (lf.codefactcolle_id = d.id AND lf.codefactcopie_id = p_fiche)))
          AND NOT EXISTS (SELECT 1 FROM paie_imputation i WHERE i.reglement_id = d.id AND i.fiche_id = p_fiche)
    )
    SELECT imp.acomptes, imp.regle + lie.regle,
           CASE WHEN fp.datecalcul IS NOT NULL THEN fp.net - imp.acomptes - imp.regle - lie.regle END
    FROM facture_paie fp CROSS JOIN imp CROSS JOIN lie
    WHERE fp.facture_id = p_fiche
$$;

-- The pay book: every computed line of the live slips of a range of months ("du" and "au", any
-- day of the first and last months; "du" alone gives its month, nothing gives the current one)
-- for one employer ("employeur") or all, by month, employee and slip, the lines in order.
CREATE OR REPLACE FUNCTION paie_livre(p jsonb)
RETURNS TABLE (id uuid, facture_id uuid, periode date, matricule text, nom text, prenom text, numfact text,
               ordre integer, code text, rubrique text, nature text, nombre double precision,
               base double precision, taux double precision, gain double precision, retenue double precision,
               patronal double precision, verrou boolean)
LANGUAGE sql STABLE AS $$
    WITH b AS (
        SELECT coalesce(date_trunc('month', nullif(p ->> 'du', '')::date), date_trunc('month', current_date))::date AS du,
               coalesce(date_trunc('month', nullif(p ->> 'au', '')::date),
                        date_trunc('month', nullif(p ->> 'du', '')::date),
                        date_trunc('month', current_date))::date AS au,
               nullif(p ->> 'employeur', '')::uuid AS employeur
    )
    SELECT l.id, fp.facture_id, fp.periode, e.matricule::text, e.nom::text, e.prenom::text, f.numfact,
           l.nordre, ap.code, l.libelle,
           CASE lp.nature WHEN 1 THEN 'Gain' WHEN 2 THEN 'Retenue' ELSE 'Information' END,
           lp.nombre, lp.base, lp.taux, lp.gain, lp.retenue, lp.patronal,
           f.verrou OR paie_periode_verrouillee(fp.employeur_id, fp.periode)
    FROM b
    JOIN facture_paie fp ON fp.periode BETWEEN b.du AND greatest(b.au, b.du)
                        AND (b.employeur IS NULL OR fp.employeur_id = b.employeur)
    JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    JOIN employe e ON e.id = fp.employe_id
    JOIN listfacture l ON l.codefact_id = fp.facture_id AND l.datesuppression IS NULL
    JOIN listfacture_paie lp ON lp.listfacture_id = l.id
    LEFT JOIN article_paie ap ON ap.article_id = l.codeart_id
    ORDER BY fp.periode, e.nom, e.prenom, e.matricule, f.numfact, fp.facture_id, l.nordre, l.id
$$;
