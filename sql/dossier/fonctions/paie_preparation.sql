-- The monthly payroll run of an employer: the list of the month's employees with their slips and
-- what was paid on them, the preparation of the missing slips, their recomputation, the lock of
-- the month (slips, time clocking and the loan instalments it deducted) and the payment of the
-- salaries and of advances on salary, as employee payments (kind 16).

-- An amount as the run's messages write it: "45 230,50".
CREATE OR REPLACE FUNCTION paie__montant(p double precision)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT translate(to_char(round(coalesce(p, 0)::numeric, 2), 'FM999,999,999,990.00'), ',.', ' ,')
$$;

-- The key of the advisory lock of an employer's payroll month.
CREATE OR REPLACE FUNCTION paie__cle_mois(p_employeur uuid, p_periode date)
RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
    SELECT hashtextextended('paie_mois/' || p_employeur::text || '/' || date_trunc('month', p_periode)::date::text, 0)
$$;

-- The category of the payroll payments: the oldest category of employee payments, else one made
-- on first use.
CREATE OR REPLACE FUNCTION paie_categorie_reglement()
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_id uuid;
BEGIN
    SELECT id INTO v_id FROM catfacture WHERE typex = 16 ORDER BY id LIMIT 1;
    IF v_id IS NULL THEN
        INSERT INTO catfacture (id, categorie, typex)
        VALUES ('01a0b35c-7c35-7a16-9e51-5f1c4e0b2a16', 'Règlement Employés', 16)
        ON CONFLICT (id) DO NOTHING;
        v_id := '01a0b35c-7c35-7a16-9e51-5f1c4e0b2a16';
    END IF;
    RETURN v_id;
END
$$;

-- The advances on salary of an employee: live employee payments marked as advances (by payroll or
-- by the payment window), each with what is left of it once its imputations on slips are taken.
CREATE OR REPLACE FUNCTION paie__acomptes_employe(p_employe uuid)
RETURNS TABLE (id uuid, datefact timestamp, datecreation timestamptz, montant double precision,
               disponible double precision)
LANGUAGE sql STABLE AS $$
    SELECT d.id, d.datefact, d.datecreation, d.ttc,
           d.ttc - coalesce((SELECT sum(i.montant) FROM paie_imputation i WHERE i.reglement_id = d.id), 0)
    FROM facture d
    LEFT JOIN paie_reglement r ON r.facture_id = d.id
    WHERE d.typex = 16 AND d.datesuppression IS NULL
      AND (coalesce(d.metadata ->> 'paie' = 'acompte', false) OR coalesce(r.acompte, false))
      AND (r.employe_id = p_employe
           OR (r.facture_id IS NULL
               AND d.codecli_id = (SELECT e.codecli_id FROM employe e WHERE e.id = p_employe)))
$$;

-- A new employee payment of payroll: numbered in the payroll payments' category, dated, paid
-- through the payment mode (whose treasury account receives it), marked "salaire" or "acompte".
CREATE OR REPLACE FUNCTION paie__creer_reglement(p_employe uuid, p_reglement uuid, p_date date,
                                                 p_montant double precision, p_acompte boolean,
                                                 p_designation text)
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_cat  uuid := paie_categorie_reglement();
    v_fmt  text;
    v_num  integer;
    v_mode text;
    v_cli  uuid;
    v_id   uuid;
BEGIN
    SELECT coalesce(rg.modereglement, '') INTO v_mode FROM reglement rg WHERE rg.id = p_reglement;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Le mode de règlement choisi n''existe plus.';
    END IF;
    SELECT e.codecli_id INTO v_cli FROM employe e WHERE e.id = p_employe AND e.datesuppression IS NULL;
    IF v_cli IS NULL THEN
        RAISE EXCEPTION 'Le dossier du salarié est introuvable ou n''a pas de tiers.';
    END IF;
    SELECT coalesce(nullif(btrim(cf.fmtcode), ''), '#####') INTO v_fmt FROM catfacture cf WHERE cf.id = v_cat;
    v_num := public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', p_date::timestamptz);
    INSERT INTO facture (typex, codecat_id, numfact, numfactcompteur, datefact, codecli_id, codereglement_id,
                         modereglement, designation, ttc, montantpaye, metadata, codeperiode_id, iduser_id)
    VALUES (16, v_cat, public.fn_format_code(v_fmt, v_num, '', p_date::timestamptz), v_num, p_date, v_cli,
            p_reglement, v_mode, p_designation, p_montant, p_montant,
            jsonb_build_object('paie', CASE WHEN p_acompte THEN 'acompte' ELSE 'salaire' END),
            (SELECT p.id FROM periodeclotures p WHERE p_date BETWEEN p.datedeb::date AND p.datefin::date
             ORDER BY p.datedeb DESC LIMIT 1),
            public.get_current_user_id())
    RETURNING id INTO v_id;
    INSERT INTO paie_reglement (facture_id, employe_id, acompte) VALUES (v_id, p_employe, p_acompte);
    RETURN v_id;
END
$$;

-- The employees of a month ("periode", any day of it) for an employer ("employeur"; every
-- employer when null): those under contract in the month, and those who have a live slip of the
-- month, one row per employee and employer with the slip's figures, its lock, a state text and
-- what was paid on it. Until the slip is paid, "acomptes" also counts (up to what remains) the
-- advances of the employee not yet imputed and dated by the month's end, which the payment will
-- impute first, and "reste" is what the payment will then pay.
CREATE OR REPLACE FUNCTION paie_liste_fiches(p jsonb)
RETURNS TABLE (id uuid, facture_id uuid, employe_id uuid, matricule text, nom text, prenom text,
               categorie text, modele text, numfact text, brut double precision, cotisable double precision,
               imposable double precision, retenues double precision, net double precision,
               patronal double precision, verrou boolean, datecalcul timestamp, etat text,
               acomptes double precision, regle double precision, reste double precision)
LANGUAGE sql STABLE AS $$
    WITH b AS MATERIALIZED (
        SELECT m.debut, m.fin, nullif(p ->> 'employeur', '')::uuid AS employeur
        FROM paie__mois(coalesce(nullif(p ->> 'periode', '')::date, current_date)) m
    ),
    -- Each slip with what was paid on it, worked out once a slip whatever the joins below.
    fiches AS MATERIALIZED (
        SELECT fi.*, pr.acomptes, pr.regle, pr.reste,
               CASE WHEN pr.reste > 0.005 THEN
                   least(pr.reste, (SELECT coalesce(sum(a.disponible), 0)
                                    FROM paie__acomptes_employe(fi.employe_id) a, b
                                    WHERE a.disponible > 0 AND a.datefact::date <= b.fin))
               ELSE 0 END AS en_attente
        FROM (SELECT DISTINCT ON (fp.employe_id, fp.employeur_id) fp.*, f.numfact, f.verrou AS verrou_doc
              FROM b
              JOIN facture_paie fp ON fp.periode = b.debut
                                  AND (b.employeur IS NULL OR fp.employeur_id = b.employeur)
              JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
              ORDER BY fp.employe_id, fp.employeur_id, f.datecreation) fi
        CROSS JOIN LATERAL paie_fiche_reglements(fi.facture_id) pr
    ),
    rangs AS (
        SELECT e.id AS employe_id, e.codemploy_id AS employeur_id
        FROM b
        JOIN employe e ON e.datesuppression IS NULL AND e.codemploy_id IS NOT NULL
                      AND (b.employeur IS NULL OR e.codemploy_id = b.employeur)
        WHERE EXISTS (SELECT 1 FROM mvtemploye k
                      WHERE k.employe_id = e.id AND k.datesuppression IS NULL
                        AND k.dateentree <= b.fin AND (k.datesortie IS NULL OR k.datesortie >= b.debut))
        UNION
        SELECT fi.employe_id, fi.employeur_id FROM fiches fi
    ),
    verrous AS MATERIALIZED (
        SELECT v.employeur_id FROM paie_periode_verrou v, b WHERE v.periode = b.debut
    ),
    l AS (
        SELECT r.employe_id, r.employeur_id, e.matricule, e.nom, e.prenom, e.modelpaie_id, fi.facture_id,
               fi.numfact, fi.brut, fi.cotisable, fi.imposable, fi.retenues, fi.net, fi.patronal,
               fi.datecalcul, fi.modele_id,
               (fi.verrou_doc OR EXISTS (SELECT 1 FROM verrous v WHERE v.employeur_id = r.employeur_id)) AS verrou,
               k.codecat_id, fi.acomptes, fi.regle, fi.reste, coalesce(fi.en_attente, 0) AS en_attente
        FROM rangs r
        CROSS JOIN b
        JOIN employe e ON e.id = r.employe_id
        LEFT JOIN fiches fi ON fi.employe_id = r.employe_id AND fi.employeur_id = r.employeur_id
        LEFT JOIN LATERAL rh_contrat_au(r.employe_id, b.fin) k ON true
    )
    SELECT md5(l.employe_id::text || '/' || l.employeur_id::text)::uuid, l.facture_id, l.employe_id,
           l.matricule::text, l.nom::text, l.prenom::text, cp.categorie::text,
           (SELECT (m.code || ' - ' || m.libelle)::text FROM paie_modele m
            WHERE m.id = coalesce(l.modele_id, l.modelpaie_id, cp.modelpaie_id)),
           l.numfact, l.brut, l.cotisable, l.imposable, l.retenues, l.net, l.patronal,
           coalesce(l.verrou, false), l.datecalcul,
           CASE
               WHEN l.facture_id IS NULL THEN 'À préparer'
               WHEN l.datecalcul IS NULL THEN CASE WHEN l.verrou THEN 'Non calculée (verrouillée)'
                                                   ELSE 'À calculer' END
               WHEN l.reste <= 0.005 AND (l.regle > 0 OR l.acomptes > 0) THEN 'Réglée'
               WHEN l.regle > 0 THEN 'Réglée en partie'
               WHEN l.verrou THEN 'Verrouillée'
               ELSE 'Calculée'
           END,
           l.acomptes + l.en_attente, l.regle,
           CASE WHEN l.reste IS NOT NULL THEN greatest(l.reste - l.en_attente, 0) END
    FROM l
    LEFT JOIN catpersonel cp ON cp.id = l.codecat_id
    ORDER BY l.nom, l.prenom, l.matricule, l.employe_id
$$;

-- The employees of an employer under contract in a month (first and last days), by name.
CREATE OR REPLACE FUNCTION paie__salaries_mois(p_employeur uuid, p_debut date, p_fin date)
RETURNS TABLE (id uuid, nom text, rang bigint)
LANGUAGE sql STABLE AS $$
    SELECT e.id, btrim(e.nom || ' ' || coalesce(e.prenom, '')),
           row_number() OVER (ORDER BY e.nom, e.prenom, e.matricule, e.id)
    FROM employe e
    WHERE e.codemploy_id = p_employeur AND e.datesuppression IS NULL
      AND EXISTS (SELECT 1 FROM mvtemploye k
                  WHERE k.employe_id = e.id AND k.datesuppression IS NULL
                    AND k.dateentree <= p_fin AND (k.datesortie IS NULL OR k.datesortie >= p_debut))
$$;

-- The live slip of an employee for an employer and month (first day), the oldest when several.
CREATE OR REPLACE FUNCTION paie__fiche_mois(p_employe uuid, p_employeur uuid, p_debut date)
RETURNS TABLE (facture_id uuid, numfact text, modele_id uuid, datecalcul timestamp, net double precision)
LANGUAGE sql STABLE AS $$
    SELECT fp.facture_id, f.numfact, fp.modele_id, fp.datecalcul, fp.net
    FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    WHERE fp.employe_id = p_employe AND fp.employeur_id = p_employeur AND fp.periode = p_debut
    ORDER BY f.datecreation LIMIT 1
$$;

-- Prepares a month ("periode") of an employer ("employeur"): every employee of the employer under
-- contract in the month gets a computed slip. A missing slip is created (with "modele" kept for
-- employees whose file and category name no model) and computed; a slip not computed yet is
-- computed; a computed one is left as it is. Slips are made and computed all at once, a slip whose
-- formula cannot be computed failing alone (its message says why). One row per
-- employee, by name, with its message; an employee without any model keeps no slip.
-- A month that adds a large part of a table's rows (the slips and their documents in a dossier's
-- first months) would leave the server planning the month's list as if they were not there, until
-- its own analysis comes round: seconds instead of milliseconds for the list shown right after.
-- Those two tables' statistics are brought up to date at once when p_ajoutees slips were just
-- made. Only their owner may analyse them: this runs with the owner's rights, on those two tables
-- alone, for a user who may do the payroll.
CREATE OR REPLACE FUNCTION velmor_runtime.paie_analyser_fiches(p_ajoutees integer) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_table regclass;
BEGIN
    IF p_ajoutees IS NULL OR NOT velmor_runtime.droit_rubrique('paie') THEN
        RETURN;
    END IF;
    FOREACH v_table IN ARRAY ARRAY['public.facture_paie', 'public.facture']::regclass[] LOOP
        IF p_ajoutees >= 50 + 0.1 * (SELECT greatest(c.reltuples, 0) FROM pg_class c WHERE c.oid = v_table) THEN
            EXECUTE format('ANALYZE %s', v_table);
        END IF;
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION paie_preparer(p jsonb)
RETURNS TABLE (employe_id uuid, nom text, facture_id uuid, message text)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_employeur uuid := nullif(p ->> 'employeur', '')::uuid;
    v_modele    uuid := nullif(p ->> 'modele', '')::uuid;
    v_mois      record;
    v_creer     uuid[];
    v_calculer  uuid[];
    v_deja      uuid[];
    v_erreurs   jsonb;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF v_employeur IS NULL THEN
        RAISE EXCEPTION 'Choisissez l''employeur : la paie se prépare et se verrouille par employeur.';
    END IF;
    SELECT * INTO v_mois FROM paie__mois(coalesce(nullif(p ->> 'periode', '')::date, current_date));
    -- One preparation, lock or unlock of a month at a time: two preparations would make two slips
    -- for an employee.
    PERFORM pg_advisory_xact_lock(paie__cle_mois(v_employeur, v_mois.debut));
    IF paie_periode_verrouillee(v_employeur, v_mois.debut) THEN
        RAISE EXCEPTION 'Le mois % est verrouillé pour cet employeur : déverrouillez-le avant de préparer la paie.',
            to_char(v_mois.debut, 'MM/YYYY');
    END IF;
    SELECT array_agg(x.id ORDER BY x.rang) FILTER (WHERE x.fiche IS NULL AND x.modele IS NOT NULL),
           array_agg(x.fiche ORDER BY x.rang) FILTER (WHERE x.fiche IS NOT NULL AND x.datecalcul IS NULL
                                                        AND x.modele IS NOT NULL),
           array_agg(x.fiche ORDER BY x.rang) FILTER (WHERE x.datecalcul IS NOT NULL)
      INTO v_creer, v_calculer, v_deja
    FROM (SELECT s.id, s.rang, f.facture_id AS fiche, f.datecalcul,
                 paie__modele_fiche(s.id, v_mois.debut, CASE WHEN f.facture_id IS NULL THEN v_modele
                                                             ELSE f.modele_id END) AS modele
          FROM paie__salaries_mois(v_employeur, v_mois.debut, v_mois.fin) s
          LEFT JOIN LATERAL paie__fiche_mois(s.id, v_employeur, v_mois.debut) f ON true) x;
    IF v_creer IS NOT NULL THEN
        v_calculer := coalesce(v_calculer, '{}')
                      || ARRAY(SELECT c.facture_id FROM paie__creer_fiches(v_creer, v_mois.debut, v_modele) c);
    END IF;
    IF v_calculer IS NOT NULL THEN
        -- One slip in error leaves the others computed.
        SELECT jsonb_object_agg(x.facture_id, x.erreur) INTO v_erreurs
        FROM paie__calculer_fiches_isolees(v_calculer) x;
    END IF;
    PERFORM velmor_runtime.paie_analyser_fiches(cardinality(v_creer));
    RETURN QUERY
    SELECT s.id, s.nom, f.facture_id,
           CASE
               WHEN v_erreurs ? f.facture_id::text THEN
                   'fiche n° ' || f.numfact || CASE WHEN s.id = ANY (v_creer) THEN ' créée,' ELSE '' END
                   || ' non calculée : ' || (v_erreurs ->> f.facture_id::text)
               WHEN f.facture_id = ANY (v_deja) THEN 'fiche n° ' || f.numfact || ' déjà calculée.'
               WHEN f.datecalcul IS NULL THEN
                   'Aucun modèle de paie pour ' || s.nom || ' : choisissez-en un dans son dossier ou dans sa catégorie.'
               ELSE 'fiche n° ' || f.numfact
                    || CASE WHEN s.id = ANY (v_creer) THEN ' créée' ELSE ' calculée' END
                    || ', net à payer ' || paie__montant(f.net) || ' DA.'
           END
    FROM paie__salaries_mois(v_employeur, v_mois.debut, v_mois.fin) s
    LEFT JOIN LATERAL paie__fiche_mois(s.id, v_employeur, v_mois.debut) f ON true
    ORDER BY s.rang;
END
$$;

-- Computes the slips given again, in their order: the message is "Net a payer : <amount> DA" for
-- each one computed, the reason otherwise (locked slips, the document or its month, are passed
-- over; a slip without a model is left as it is). The slips are computed all at once; one whose
-- formula cannot be computed is left as it was, its message naming the employee, line and item.
CREATE OR REPLACE FUNCTION paie_recalculer(p_ids uuid[])
RETURNS TABLE (facture_id uuid, message text)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_calculer uuid[];
    v_erreurs  jsonb;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    CREATE TEMP TABLE IF NOT EXISTS paie__recalcul (n bigint, facture_id uuid, numfact text, refus text)
        ON COMMIT DROP;
    TRUNCATE paie__recalcul;
    INSERT INTO paie__recalcul
    SELECT u.n, u.id, f.numfact,
           CASE
               WHEN f.id IS NULL THEN 'Ce document n''est pas une fiche de paye préparée.'
               WHEN f.verrou OR paie_periode_verrouillee(fp.employeur_id, fp.periode) THEN
                   'Fiche n° ' || f.numfact || ' verrouillée : elle n''a pas été recalculée.'
               WHEN paie__modele_fiche(fp.employe_id, fp.periode, fp.modele_id) IS NULL THEN
                   'Fiche n° ' || f.numfact || ' : Aucun modèle de paie pour '
                   || btrim(e.nom || ' ' || coalesce(e.prenom, ''))
                   || ' : choisissez-en un dans son dossier ou dans sa catégorie.'
           END
    FROM (SELECT DISTINCT ON (x.id) x.id, x.n FROM unnest(p_ids) WITH ORDINALITY AS x (id, n)
          WHERE x.id IS NOT NULL ORDER BY x.id, x.n) u
    LEFT JOIN facture_paie fp ON fp.facture_id = u.id
    LEFT JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
    LEFT JOIN employe e ON e.id = fp.employe_id;
    -- The slips stay as they are while they are computed.
    PERFORM 1 FROM facture_paie fp
    WHERE fp.facture_id IN (SELECT r.facture_id FROM paie__recalcul r WHERE r.refus IS NULL)
    ORDER BY fp.facture_id FOR UPDATE;
    SELECT array_agg(r.facture_id) INTO v_calculer FROM paie__recalcul r WHERE r.refus IS NULL;
    IF v_calculer IS NOT NULL THEN
        -- One slip in error is that slip's message; the others are computed.
        SELECT jsonb_object_agg(x.facture_id, x.erreur) INTO v_erreurs
        FROM paie__calculer_fiches_isolees(v_calculer) x;
        UPDATE paie__recalcul r
        SET refus = 'Fiche n° ' || r.numfact || ' de ' || btrim(e.nom || ' ' || coalesce(e.prenom, ''))
                    || ' non recalculée : ' || (v_erreurs ->> r.facture_id::text)
        FROM facture_paie fp, employe e
        WHERE v_erreurs ? r.facture_id::text AND fp.facture_id = r.facture_id AND e.id = fp.employe_id;
    END IF;
    RETURN QUERY
    SELECT r.facture_id, coalesce(r.refus, 'Net a payer : ' || paie__montant(fp.net) || ' DA')
    FROM paie__recalcul r LEFT JOIN facture_paie fp ON fp.facture_id = r.facture_id
    ORDER BY r.n;
END
$$;

-- Locks (p_verrou) or unlocks the month of p_periode for an employer. Locking closes the month's
-- slips and time clocking and settles the loan instalments of the month that its computed slips
-- deducted; it is refused while a live slip of the month is not computed. Unlocking is refused once
-- a salary of the month is paid or a slip of it posted to the accounts; it puts the settled
-- instalments back.
CREATE OR REPLACE FUNCTION paie_verrouiller_periode(p_employeur uuid, p_periode date, p_verrou boolean)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_mois date := date_trunc('month', p_periode)::date;
    v_txt  text := to_char(p_periode, 'MM/YYYY');
    v_num  text;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_employeur IS NULL OR p_periode IS NULL THEN
        RAISE EXCEPTION 'Choisissez l''employeur : la paie se prépare et se verrouille par employeur.';
    END IF;
    -- One preparation, lock or unlock of a month at a time, and none while its salaries are paid.
    PERFORM pg_advisory_xact_lock(paie__cle_mois(p_employeur, v_mois));
    IF coalesce(p_verrou, false) THEN
        IF paie_periode_verrouillee(p_employeur, v_mois) THEN
            RETURN;
        END IF;
        SELECT f.numfact INTO v_num
        FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
        WHERE fp.employeur_id = p_employeur AND fp.periode = v_mois AND fp.datecalcul IS NULL
        ORDER BY f.numfact LIMIT 1;
        IF v_num IS NOT NULL THEN
            RAISE EXCEPTION 'La fiche de paye n° % n''est pas calculée : recalculez-la avant de verrouiller le mois %.',
                v_num, v_txt;
        END IF;
        INSERT INTO paie_periode_verrou (employeur_id, periode, utilisateur_id)
        VALUES (p_employeur, v_mois, public.get_current_user_id());
        UPDATE paie_pret_echeance x SET date_retenue = (v_mois + interval '1 month - 1 day')::date,
                                        fiche_id = fp.facture_id
        FROM paie_pret pr, facture_paie fp, facture f
        WHERE pr.id = x.pret_id AND pr.datesuppression IS NULL AND x.mois = v_mois AND x.date_retenue IS NULL
          AND fp.employe_id = pr.employe_id AND fp.employeur_id = p_employeur AND fp.periode = v_mois
          AND fp.datecalcul IS NOT NULL AND f.id = fp.facture_id AND f.datesuppression IS NULL;
    ELSE
        IF NOT paie_periode_verrouillee(p_employeur, v_mois) THEN
            RETURN;
        END IF;
        SELECT f.numfact INTO v_num
        FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
        WHERE fp.employeur_id = p_employeur AND fp.periode = v_mois
          AND (EXISTS (SELECT 1 FROM paie_imputation i JOIN facture d ON d.id = i.reglement_id
                       AND d.datesuppression IS NULL WHERE i.fiche_id = fp.facture_id)
               OR EXISTS (SELECT 1 FROM lienfact lf JOIN facture d ON d.datesuppression IS NULL AND d.typex = 16
                                                    AND d.metadata ->> 'paie' = 'salaire'
                                                    AND d.id IN (lf.codefactcolle_id, lf.codefactcopie_id)
                          WHERE lf.datesuppression IS NULL AND d.id <> fp.facture_id
                            AND fp.facture_id IN (lf.codefactcolle_id, lf.codefactcopie_id)))
        ORDER BY f.numfact LIMIT 1;
        IF v_num IS NOT NULL THEN
            RAISE EXCEPTION 'Le mois % ne peut plus être déverrouillé : le salaire de la fiche n° % est réglé.',
                v_txt, v_num;
        END IF;
        SELECT f.numfact INTO v_num
        FROM facture_paie fp JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
        WHERE fp.employeur_id = p_employeur AND fp.periode = v_mois
          AND EXISTS (SELECT 1 FROM comptapieces cp WHERE cp.document_id = fp.facture_id)
        ORDER BY f.numfact LIMIT 1;
        IF v_num IS NOT NULL THEN
            RAISE EXCEPTION 'Le mois % ne peut plus être déverrouillé : la fiche n° % est comptabilisée.',
                v_txt, v_num;
        END IF;
        DELETE FROM paie_periode_verrou WHERE employeur_id = p_employeur AND periode = v_mois;
        UPDATE paie_pret_echeance x SET date_retenue = NULL, fiche_id = NULL
        FROM facture_paie fp
        WHERE x.fiche_id = fp.facture_id AND fp.employeur_id = p_employeur AND fp.periode = v_mois
          AND x.mois = v_mois;
    END IF;
END
$$;

-- Pays the salaries of the slips given (their order kept): a locked, computed slip first takes,
-- oldest first, what is left of the employee's advances dated by the month's end; what then
-- remains of its net is paid by one employee payment through the payment mode, dated p_date,
-- linked to the slip. An advance larger than what remains stays to be imputed on the next month.
-- Every slip answers a row: the amount paid (NULL when nothing was paid) and a message; slips not
-- locked are answered and passed over.
CREATE OR REPLACE FUNCTION paie_regler(p_ids uuid[], p_reglement uuid, p_date date)
RETURNS TABLE (facture_id uuid, nom text, reglement_id uuid, montant double precision, message text)
LANGUAGE plpgsql AS $$
DECLARE
    v_id      uuid;
    v_fp      record;
    v_reste   double precision;
    v_impute  double precision;
    v_part    double precision;
    v_report  double precision;
    a         record;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_reglement IS NULL OR NOT EXISTS (SELECT 1 FROM reglement rg WHERE rg.id = p_reglement) THEN
        RAISE EXCEPTION 'Choisissez le mode de règlement des salaires.';
    END IF;
    IF p_date IS NULL THEN
        RAISE EXCEPTION 'Saisissez la date du règlement.';
    END IF;
    FOR v_id IN SELECT x.id FROM (SELECT DISTINCT ON (u.id) u.id, u.n
                                  FROM unnest(p_ids) WITH ORDINALITY AS u (id, n)
                                  WHERE u.id IS NOT NULL ORDER BY u.id, u.n) x ORDER BY x.n LOOP
        facture_id := v_id;
        reglement_id := NULL;
        montant := NULL;
        SELECT fp.*, f.numfact, f.verrou AS verrou_doc, btrim(e.nom || ' ' || coalesce(e.prenom, '')) AS nom_complet
          INTO v_fp
        FROM facture_paie fp
        JOIN facture f ON f.id = fp.facture_id AND f.datesuppression IS NULL
        JOIN employe e ON e.id = fp.employe_id
        WHERE fp.facture_id = v_id
        FOR UPDATE OF fp;
        IF NOT FOUND THEN
            nom := '';
            message := 'Ce document n''est pas une fiche de paye préparée.';
            RETURN NEXT;
            CONTINUE;
        END IF;
        nom := v_fp.nom_complet;
        -- The month is not unlocked while its salaries are paid.
        PERFORM pg_advisory_xact_lock_shared(paie__cle_mois(v_fp.employeur_id, v_fp.periode));
        IF NOT (v_fp.verrou_doc OR paie_periode_verrouillee(v_fp.employeur_id, v_fp.periode)) THEN
            message := 'fiche n° ' || v_fp.numfact || ' non verrouillée : verrouillez le mois avant de la régler.';
            RETURN NEXT;
            CONTINUE;
        END IF;
        IF v_fp.datecalcul IS NULL THEN
            message := 'fiche n° ' || v_fp.numfact || ' non calculée : rien à régler.';
            RETURN NEXT;
            CONTINUE;
        END IF;
        -- One payment of an employee's salaries at a time: an advance is never imputed twice.
        PERFORM pg_advisory_xact_lock(hashtextextended('paie_regler/' || v_fp.employe_id::text, 0));
        SELECT r.reste INTO v_reste FROM paie_fiche_reglements(v_id) r;
        v_reste := round(coalesce(v_reste, 0)::numeric, 2);
        IF v_reste <= 0 THEN
            message := 'fiche n° ' || v_fp.numfact || ' déjà réglée.';
            RETURN NEXT;
            CONTINUE;
        END IF;
        -- Advances first, oldest first.
        v_impute := 0;
        v_report := 0;
        FOR a IN SELECT x.id, x.disponible FROM paie__acomptes_employe(v_fp.employe_id) x
                 WHERE x.disponible > 0.005 AND x.datefact::date <= (v_fp.periode + interval '1 month - 1 day')::date
                 ORDER BY x.datefact, x.datecreation, x.id LOOP
            IF v_reste <= 0 THEN
                v_report := v_report + a.disponible;
                CONTINUE;
            END IF;
            v_part := round(least(a.disponible, v_reste)::numeric, 2);
            INSERT INTO paie_imputation (reglement_id, fiche_id, montant) VALUES (a.id, v_id, v_part);
            v_impute := v_impute + v_part;
            v_reste := round((v_reste - v_part)::numeric, 2);
            v_report := v_report + (a.disponible - v_part);
        END LOOP;
        IF v_reste > 0 THEN
            reglement_id := paie__creer_reglement(v_fp.employe_id, p_reglement, p_date, v_reste, false,
                                                  'Salaire ' || to_char(v_fp.periode, 'MM/YYYY') || ' - '
                                                  || v_fp.nom_complet);
            INSERT INTO paie_imputation (reglement_id, fiche_id, montant) VALUES (reglement_id, v_id, v_reste);
            INSERT INTO lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id, iduser_id)
            VALUES (v_id, reglement_id, (SELECT f.codeperiode_id FROM facture f WHERE f.id = reglement_id),
                    public.get_current_user_id());
            montant := v_reste;
            message := 'fiche n° ' || v_fp.numfact || ' réglée : ' || paie__montant(v_reste) || ' DA';
        ELSE
            montant := 0;
            message := 'fiche n° ' || v_fp.numfact || ' couverte par les acomptes';
        END IF;
        IF v_impute > 0 THEN
            message := message || ', acomptes imputés ' || paie__montant(v_impute) || ' DA';
        END IF;
        IF v_report > 0.005 THEN
            message := message || ', excédent d''acomptes de ' || paie__montant(v_report)
                       || ' DA reporté sur le mois suivant';
        END IF;
        message := message || '.';
        RETURN NEXT;
    END LOOP;
END
$$;

-- Records an advance on salary paid to an employee through a payment mode on a day: an employee
-- payment marked "acompte", imputed on the employee's next salary payments. Answers its id.
CREATE OR REPLACE FUNCTION paie_creer_acompte(p_employe uuid, p_reglement uuid, p_date date,
                                              p_montant double precision, p_observation text)
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_nom text;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF p_montant IS NULL OR p_montant <= 0 OR p_montant = 'Infinity'::double precision THEN
        RAISE EXCEPTION 'Saisissez un montant d''acompte strictement positif.';
    END IF;
    IF p_reglement IS NULL THEN
        RAISE EXCEPTION 'Choisissez le mode de règlement de l''acompte.';
    END IF;
    IF p_date IS NULL THEN
        RAISE EXCEPTION 'Saisissez la date de l''acompte.';
    END IF;
    SELECT btrim(e.nom || ' ' || coalesce(e.prenom, '')) INTO v_nom
    FROM employe e WHERE e.id = p_employe AND e.datesuppression IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Le dossier du salarié est introuvable ou supprimé.';
    END IF;
    RETURN paie__creer_reglement(p_employe, p_reglement, p_date, round(p_montant::numeric, 2)::double precision,
                                 true,
                                 coalesce(nullif(btrim(p_observation), ''), 'Acompte sur salaire - ' || v_nom));
END
$$;
