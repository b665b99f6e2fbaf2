-- What payroll keeps for each employee beside the file: the list of employees, their loans and
-- salary advances with the monthly schedule, and the paid-leave counters.

-- The employees: one row per live third party of kind 7, with its live file when it has one and
-- the file's current contract (rh_contrat_au today: the one that runs, else the last begun, else
-- the first to come) and the end of its employment (rh_fin_emploi: a contract continued by the
-- next one from the day after has no exit). States: P present (a file whose employment runs
-- today, or a file without contract yet), S gone (the employment ended before today), D third
-- parties without file, T all.
CREATE OR REPLACE FUNCTION rh_liste_employes(p jsonb)
RETURNS TABLE (id uuid, employe_id uuid, codecat_id uuid, matricule text, nom text, prenom text, etat text,
               employeur text, categorie text, qualite text, typecontrat text, dateentree date, datesortie date,
               finprevue date, salaire double precision, codeclient text, datenais date, noss text, tel text,
               email text, iscommercial boolean)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_employeur uuid := nullif(p->>'employeur', '')::uuid;
    v_categorie uuid := nullif(p->>'categorie', '')::uuid;
    v_etat      text := upper(coalesce(nullif(btrim(p->>'etat'), ''), 'P'));
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF v_etat NOT IN ('P', 'S', 'D', 'T') THEN
        RAISE EXCEPTION 'État de salariés inconnu : %', v_etat;
    END IF;
    RETURN QUERY
    SELECT l.id, l.employe_id, l.codecat_id, l.matricule, l.nom, l.prenom, l.etat, l.employeur, l.categorie,
           l.qualite, l.typecontrat, l.dateentree, l.datesortie, l.finprevue, l.salaire, l.codeclient, l.datenais,
           l.noss, l.tel, l.email, l.iscommercial
    FROM (
        SELECT c.id, e.id AS employe_id, c.codecat_id, e.matricule::text AS matricule,
               coalesce(nullif(e.nom, ''), c.raisonsociale)::text AS nom, e.prenom::text AS prenom,
               CASE WHEN e.id IS NULL THEN 'D'
                    WHEN k.fin IS NOT NULL AND k.fin < current_date THEN 'S'
                    ELSE 'P' END AS code_etat,
               CASE WHEN e.id IS NULL THEN 'Sans dossier'
                    WHEN k.id IS NULL THEN 'Sans contrat'
                    WHEN k.fin IS NOT NULL AND k.fin < current_date THEN 'Sorti'
                    WHEN k.dateentree > current_date THEN 'À venir'
                    ELSE 'Présent' END AS etat,
               er.raisonsociale AS employeur, cp.categorie, k.qualite::text AS qualite,
               k.typecontrat::text AS typecontrat, k.dateentree, k.fin AS datesortie,
               CASE WHEN k.dureecontrat > 0 THEN k.dateentree + k.dureecontrat - 1 END AS finprevue,
               k.salaire, c.codeclient, e.datenais, e.noss::text AS noss,
               coalesce(nullif(e.tel, ''), c.tel)::text AS tel, coalesce(nullif(e.email, ''), c.email)::text AS email,
               c.iscommercial, e.codemploy_id, k.codecat_id AS categorie_contrat
        FROM client c
        LEFT JOIN LATERAL (
            SELECT e1.* FROM employe e1
            WHERE e1.codecli_id = c.id AND e1.datesuppression IS NULL
            ORDER BY e1.datecreation DESC LIMIT 1
        ) e ON true
        LEFT JOIN LATERAL (
            -- rh_contrat_au's order, written here so that the list reads it by the index
            SELECT k1.*,
                   -- the walk through the contracts only for the few that another continues
                   CASE WHEN k1.datesortie IS NULL THEN NULL
                        WHEN NOT EXISTS (SELECT 1 FROM mvtemploye k2
                                         WHERE k2.employe_id = e.id AND k2.datesuppression IS NULL
                                           AND k2.dateentree <= k1.datesortie + 1
                                           AND (k2.datesortie IS NULL OR k2.datesortie > k1.datesortie))
                             THEN k1.datesortie
                        ELSE rh_fin_emploi(e.id, current_date) END AS fin
            FROM mvtemploye k1
            WHERE k1.employe_id = e.id AND k1.datesuppression IS NULL
            ORDER BY (k1.dateentree <= current_date) DESC,
                     CASE WHEN k1.dateentree <= current_date THEN k1.dateentree END DESC,
                     k1.dateentree, k1.datecreation DESC
            LIMIT 1
        ) k ON true
        LEFT JOIN employeur er ON er.id = e.codemploy_id
        LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
        WHERE c.typex = 7 AND c.datesuppression IS NULL
    ) l
    WHERE (v_etat = 'T' OR l.code_etat = v_etat)
      AND (v_employeur IS NULL OR l.codemploy_id = v_employeur)
      AND (v_categorie IS NULL OR l.categorie_contrat = v_categorie)
    ORDER BY l.nom, l.prenom, l.id;
END
$$;

-- A loan or salary advance and its schedule: instalments from the first month until the amount is
-- covered, the last one the remainder. Answers the loan's id.
CREATE OR REPLACE FUNCTION paie_pret_creer(p_employe uuid, p_date_octroi date, p_montant numeric,
                                           p_mensualite numeric, p_premier_mois date, p_reglement uuid,
                                           p_motif text)
RETURNS uuid LANGUAGE plpgsql AS $$
DECLARE
    v_id       uuid := uuidv7();
    v_montant  numeric := round(p_montant, 2);
    v_mens     numeric := round(p_mensualite, 2);
    v_mois     date := date_trunc('month', p_premier_mois)::date;
    v_reste    numeric;
    v_i        integer := 0;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF NOT EXISTS (SELECT 1 FROM employe e WHERE e.id = p_employe AND e.datesuppression IS NULL) THEN
        RAISE EXCEPTION 'Le dossier du salarié est introuvable ou supprimé.';
    END IF;
    IF v_montant IS NULL OR v_montant <= 0 THEN
        RAISE EXCEPTION 'Le montant du prêt doit être strictement positif.';
    END IF;
    IF v_mens IS NULL OR v_mens <= 0 THEN
        RAISE EXCEPTION 'La mensualité doit être strictement positive.';
    END IF;
    IF v_mens > v_montant THEN
        RAISE EXCEPTION 'La mensualité (% DA) dépasse le montant du prêt (% DA).', v_mens, v_montant;
    END IF;
    IF v_mois IS NULL THEN
        RAISE EXCEPTION 'Le premier mois de retenue est obligatoire.';
    END IF;
    INSERT INTO paie_pret (id, employe_id, date_octroi, montant_total, mensualite, premier_mois, reglement_id, motif)
    VALUES (v_id, p_employe, coalesce(p_date_octroi, current_date), v_montant, v_mens, v_mois, p_reglement,
            left(nullif(btrim(p_motif), ''), 160));
    v_reste := v_montant;
    WHILE v_reste > 0 LOOP
        INSERT INTO paie_pret_echeance (pret_id, mois, montant)
        VALUES (v_id, (v_mois + make_interval(months => v_i))::date, least(v_mens, v_reste));
        v_reste := v_reste - least(v_mens, v_reste);
        v_i := v_i + 1;
    END LOOP;
    RETURN v_id;
END
$$;

-- The loans of an employee, the latest first, with what was deducted so far and what remains.
CREATE OR REPLACE FUNCTION paie_prets_employe(p_employe uuid)
RETURNS TABLE (id uuid, date_octroi date, montant_total numeric, mensualite numeric, premier_mois date,
               statut text, motif text, montant_retenu numeric, capital_restant numeric,
               nb_echeances_restantes integer, prochaine_echeance date)
LANGUAGE sql STABLE AS $$
    SELECT p.id, p.date_octroi, p.montant_total, p.mensualite, p.premier_mois,
           CASE WHEN s.restant <= 0 THEN 'Soldé'
                WHEN s.retenu = 0 AND p.premier_mois > current_date THEN 'À venir'
                ELSE 'En cours' END,
           p.motif::text, s.retenu, greatest(s.restant, 0), s.nb, s.prochaine
    FROM paie_pret p
    CROSS JOIN LATERAL (
        SELECT coalesce(sum(x.montant) FILTER (WHERE x.date_retenue IS NOT NULL), 0) AS retenu,
               p.montant_total - coalesce(sum(x.montant) FILTER (WHERE x.date_retenue IS NOT NULL), 0) AS restant,
               count(*) FILTER (WHERE x.date_retenue IS NULL)::integer AS nb,
               min(x.mois) FILTER (WHERE x.date_retenue IS NULL) AS prochaine
        FROM paie_pret_echeance x WHERE x.pret_id = p.id
    ) s
    WHERE p.employe_id = p_employe AND p.datesuppression IS NULL
    ORDER BY p.date_octroi DESC, p.datecreation DESC
$$;

-- The first day of an employer's leave reference period in a year (a day past the month's end is
-- its last day).
CREATE OR REPLACE FUNCTION rh__conges_debut(p_annee integer, p_mois integer, p_jour integer)
RETURNS date LANGUAGE sql IMMUTABLE AS $$
    SELECT make_date(p_annee, p_mois,
                     least(p_jour, extract(day FROM make_date(p_annee, p_mois, 1) + interval '1 month - 1 day')::integer))
$$;

-- Days of paid leave an employee earns between two days, within a reference period of that many
-- days: each day under contract earns the monthly days of the contract's staff category (2.5 when
-- it has none) spread over the period, except the days clocked with a reason that suspends them.
CREATE OR REPLACE FUNCTION rh__conges_acquis(p_employe uuid, p_debut date, p_fin date, p_longueur integer)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(t.jours * t.taux), 0)::numeric
    FROM (
        SELECT (least(p_fin, coalesce(k.datesortie, p_fin)) - greatest(p_debut, k.dateentree) + 1)
               - (SELECT count(*) FROM pointage pt
                  JOIN motifabsence m ON m.id = pt.motifabsence_id AND m.suspend_conge
                  WHERE pt.employe_id = p_employe AND pt.datesuppression IS NULL
                    AND pt.datepointage BETWEEN greatest(p_debut, k.dateentree)
                                            AND least(p_fin, coalesce(k.datesortie, p_fin))) AS jours,
               coalesce(c.jrscongemois, 2.5)::numeric * 12 / p_longueur AS taux
        FROM mvtemploye k
        LEFT JOIN catpersonel c ON c.id = k.codecat_id
        WHERE k.employe_id = p_employe AND k.datesuppression IS NULL
          AND k.dateentree <= p_fin AND (k.datesortie IS NULL OR k.datesortie >= p_debut)
    ) t
$$;

-- Days of paid leave taken between two days: the days clocked with a leave reason.
CREATE OR REPLACE FUNCTION rh__conges_pris(p_employe uuid, p_debut date, p_fin date)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT count(*)::numeric FROM pointage pt
    JOIN motifabsence m ON m.id = pt.motifabsence_id AND m.conge
    WHERE pt.employe_id = p_employe AND pt.datesuppression IS NULL
      AND pt.datepointage BETWEEN p_debut AND p_fin
$$;

-- The paid-leave counters at a day (key "date", today when absent) of the employees with a contract
-- begun by then, filtered by "employe", "employeur", "categorie" and "etat" (P present, S gone,
-- T all). The reference period is the employer's (1 July to 30 June by default); what an
-- employee earns in a period is capped by the employer's yearly ceiling. The last closing before
-- the period gives the days carried over; without one, every earlier period counts, each capped.
CREATE OR REPLACE FUNCTION rh_conges_soldes(p jsonb)
RETURNS TABLE (id uuid, codecli_id uuid, matricule text, nom text, prenom text, employeur text, categorie text,
               dateentree date, datesortie date, periode_code text, periode_debut date, periode_fin date,
               reliquat numeric, acquis_periode numeric, pris_periode numeric, acquis numeric,
               ajustements numeric, pris numeric, solde numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_jour      date := coalesce(nullif(p->>'date', '')::date, current_date);
    v_employe   uuid := nullif(p->>'employe', '')::uuid;
    v_employeur uuid := nullif(p->>'employeur', '')::uuid;
    v_categorie uuid := nullif(p->>'categorie', '')::uuid;
    v_etat      text := upper(coalesce(nullif(btrim(p->>'etat'), ''), 'P'));
    r           record;
    v_mois      integer;
    v_j         integer;
    v_origine   date;
    v_report    numeric;
    v_avant     numeric;
    v_pris_av   numeric;
    v_a         numeric;
    v_s         date;
    v_e         date;
    v_pdeb      date;
    v_pfin      date;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF v_etat NOT IN ('P', 'S', 'T') THEN
        RAISE EXCEPTION 'État de salariés inconnu : %', v_etat;
    END IF;
    FOR r IN
        SELECT e.id, e.codecli_id, e.matricule::text AS matricule, e.nom::text AS nom, e.prenom::text AS prenom,
               er.raisonsociale, coalesce(er.conge_debut_mois, 7) AS mois, coalesce(er.conge_debut_jour, 1) AS jour,
               CASE WHEN er.id IS NULL THEN 30 ELSE er.conge_plafond END AS plafond,
               cp.categorie, k.entree, k.datesortie
        FROM employe e
        JOIN LATERAL (
            SELECT k1.codecat_id, k1.datesortie,
                   (SELECT min(k2.dateentree) FROM mvtemploye k2
                    WHERE k2.employe_id = e.id AND k2.datesuppression IS NULL) AS entree
            FROM mvtemploye k1
            WHERE k1.employe_id = e.id AND k1.datesuppression IS NULL AND k1.dateentree <= v_jour
            ORDER BY k1.dateentree DESC, k1.datecreation DESC LIMIT 1
        ) k ON true
        LEFT JOIN employeur er ON er.id = e.codemploy_id
        LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
        WHERE e.datesuppression IS NULL
          AND (v_employe IS NULL OR e.id = v_employe)
          AND (v_employeur IS NULL OR e.codemploy_id = v_employeur)
          AND (v_categorie IS NULL OR k.codecat_id = v_categorie)
          AND (v_etat = 'T' OR (v_etat = 'P') = (k.datesortie IS NULL OR k.datesortie >= v_jour))
        ORDER BY e.nom, e.prenom, e.id
    LOOP
        v_mois := r.mois;
        v_j := r.jour;
        v_pdeb := rh__conges_debut(extract(year FROM v_jour)::integer, v_mois, v_j);
        IF v_pdeb > v_jour THEN
            v_pdeb := rh__conges_debut(extract(year FROM v_jour)::integer - 1, v_mois, v_j);
        END IF;
        v_pfin := rh__conges_debut(extract(year FROM v_pdeb)::integer + 1, v_mois, v_j) - 1;
        periode_debut := v_pdeb;
        periode_fin := v_pfin;
        periode_code := CASE WHEN v_mois = 1 AND v_j = 1 THEN to_char(v_pdeb, 'YYYY')
                             ELSE to_char(v_pdeb, 'YYYY') || '/' || to_char(v_pfin, 'YYYY') END;

        SELECT c.periode_fin + 1, c.reporte INTO v_origine, v_report
        FROM rh_conge_cloture c
        WHERE c.employe_id = r.id AND c.periode_fin < v_pdeb
        ORDER BY c.periode_fin DESC LIMIT 1;
        IF NOT FOUND THEN
            v_origine := r.entree;
            v_report := 0;
        END IF;

        v_avant := 0;
        v_pris_av := 0;
        IF v_origine < v_pdeb THEN
            FOR y IN extract(year FROM v_origine)::integer - 1 .. extract(year FROM v_pdeb)::integer LOOP
                v_s := rh__conges_debut(y, v_mois, v_j);
                v_e := rh__conges_debut(y + 1, v_mois, v_j) - 1;
                CONTINUE WHEN v_e < v_origine OR v_s >= v_pdeb;
                v_a := rh__conges_acquis(r.id, greatest(v_s, v_origine), v_e, v_e - v_s + 1);
                v_avant := v_avant + CASE WHEN r.plafond IS NULL THEN v_a ELSE least(v_a, r.plafond) END;
            END LOOP;
            v_pris_av := rh__conges_pris(r.id, v_origine, v_pdeb - 1);
        END IF;

        v_a := rh__conges_acquis(r.id, greatest(v_pdeb, v_origine), v_jour, v_pfin - v_pdeb + 1);
        acquis_periode := round(CASE WHEN r.plafond IS NULL THEN v_a ELSE least(v_a, r.plafond) END, 2);
        pris_periode := rh__conges_pris(r.id, greatest(v_pdeb, v_origine), v_jour);
        reliquat := round(v_report + v_avant - v_pris_av, 2);
        ajustements := round(coalesce((SELECT sum(a.jours) FROM congeajust a
                                       WHERE a.employe_id = r.id AND a.datesuppression IS NULL
                                         AND a.dateeffet BETWEEN v_origine AND v_jour), 0)::numeric, 2);
        acquis := round(v_avant, 2) + acquis_periode;
        pris := v_pris_av + pris_periode;
        solde := reliquat + acquis_periode - pris_periode + ajustements;

        id := r.id;
        codecli_id := r.codecli_id;
        matricule := r.matricule;
        nom := r.nom;
        prenom := r.prenom;
        employeur := r.raisonsociale;
        categorie := r.categorie;
        dateentree := r.entree;
        datesortie := r.datesortie;
        RETURN NEXT;
    END LOOP;
END
$$;

-- Closes an employer's leave reference period, the one that contains p_date_fin: for every
-- employee of the employer whose contract runs in the period, the balance at the period's last
-- day, the days carried into the next period (at most p_report_max, else the employer's
-- carry-over ceiling, else all of them) and the days lost are frozen in rh_conge_cloture, which
-- the next period's counters start from. A period closed once is refused a second time. Answers
-- one row per employee closed, by name.
CREATE OR REPLACE FUNCTION rh_conges_cloturer_periode(p_employeur uuid, p_date_fin date, p_report_max numeric,
                                                      p_observation text)
RETURNS TABLE (employe_id uuid, nom text, solde_avant numeric, reporte numeric, perdu numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_er       employeur;
    v_jour     date := coalesce(p_date_fin, current_date);
    v_debut    date;
    v_fin      date;
    v_plafond  numeric;
    v_obs      text := nullif(btrim(coalesce(p_observation, '')), '');
    s          record;
    v_reporte  numeric;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_employeur IS NULL THEN
        RAISE EXCEPTION 'Choisissez l''employeur dont la période de congés est à clôturer.';
    END IF;
    -- One closing of an employer at a time: a second one waits and then finds the first.
    SELECT * INTO v_er FROM employeur er WHERE er.id = p_employeur AND er.datesuppression IS NULL FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'L''employeur est introuvable ou supprimé.';
    END IF;
    IF p_report_max IS NOT NULL AND p_report_max < 0 THEN
        RAISE EXCEPTION 'Le plafond de report doit être un nombre positif ou nul.';
    END IF;
    v_debut := rh__conges_debut(extract(year FROM v_jour)::integer, coalesce(v_er.conge_debut_mois, 7),
                                coalesce(v_er.conge_debut_jour, 1));
    IF v_debut > v_jour THEN
        v_debut := rh__conges_debut(extract(year FROM v_jour)::integer - 1, coalesce(v_er.conge_debut_mois, 7),
                                    coalesce(v_er.conge_debut_jour, 1));
    END IF;
    v_fin := rh__conges_debut(extract(year FROM v_debut)::integer + 1, coalesce(v_er.conge_debut_mois, 7),
                              coalesce(v_er.conge_debut_jour, 1)) - 1;
    IF EXISTS (SELECT 1 FROM rh_conge_cloture c WHERE c.employeur_id = p_employeur AND c.periode_fin = v_fin) THEN
        RAISE EXCEPTION 'La période de référence des congés du % au % est déjà clôturée pour cet employeur.',
            to_char(v_debut, 'DD/MM/YYYY'), to_char(v_fin, 'DD/MM/YYYY');
    END IF;
    v_plafond := coalesce(p_report_max, v_er.conge_report_max);
    FOR s IN
        SELECT k.id, btrim(coalesce(k.nom, '') || ' ' || coalesce(k.prenom, '')) AS nom, k.solde
        FROM rh_conges_soldes(jsonb_build_object('employeur', p_employeur, 'date', v_fin, 'etat', 'T')) k
        WHERE k.datesortie IS NULL OR k.datesortie >= v_debut
        ORDER BY k.nom, k.prenom, k.id
    LOOP
        -- A negative balance is carried as it is: nothing is lost of days owed.
        v_reporte := CASE WHEN v_plafond IS NOT NULL AND s.solde > v_plafond THEN v_plafond ELSE s.solde END;
        INSERT INTO rh_conge_cloture (employe_id, employeur_id, periode_debut, periode_fin, solde_avant, reporte,
                                      perdu, observation)
        VALUES (s.id, p_employeur, v_debut, v_fin, round(s.solde, 2), round(v_reporte, 2),
                round(s.solde - v_reporte, 2), v_obs);
        employe_id := s.id;
        nom := s.nom;
        solde_avant := round(s.solde, 2);
        reporte := round(v_reporte, 2);
        perdu := round(s.solde - v_reporte, 2);
        RETURN NEXT;
    END LOOP;
END
$$;
