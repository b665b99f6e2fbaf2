-- Demo pay slips: the two months before the current one, for every demo employee under contract
-- in the month, with the usual variable items entered (meal allowance at the contract's daily
-- rate, a transport allowance, the experience allowance of the manager, a performance bonus of
-- the storekeeper) and computed by the dossier. Rerunnable: a slip already there keeps its
-- entries, and a computed slip is not computed again.

DO $$
DECLARE
    r      record;
    v_id   uuid;
BEGIN
    FOR r IN
        SELECT e.id AS employe, e.nom, m.mois, k.panier
        FROM generate_series(1, 2) AS g (n)
        CROSS JOIN LATERAL (SELECT (date_trunc('month', current_date) - make_interval(months => g.n))::date AS mois) m
        JOIN employe e ON e.id::text LIKE '0190a1b2-0290-7000-8002-%' AND e.datesuppression IS NULL
        CROSS JOIN LATERAL rh_contrat_au(e.id, (m.mois + interval '1 month - 1 day')::date) k
        WHERE k.id IS NOT NULL AND k.dateentree <= (m.mois + interval '1 month - 1 day')::date
          AND (k.datesortie IS NULL OR k.datesortie >= m.mois)
        ORDER BY m.mois, e.nom
    LOOP
        v_id := paie_creer_fiche(r.employe, r.mois, '0190a1b2-0280-7000-8009-000000000001');
        IF NOT EXISTS (SELECT 1 FROM paie_saisie s WHERE s.facture_id = v_id) THEN
            INSERT INTO paie_saisie (facture_id, article_id, nombre, base, taux, montant, observation)
            SELECT v_id, ap.article_id, NULL, s.base, s.taux, s.montant, s.observation
            FROM (VALUES ('PANIER', coalesce(r.panier, 0)::double precision, NULL::double precision,
                          NULL::double precision, 'Panier journalier du contrat'),
                         ('TRANSP', NULL, NULL, 3000, NULL),
                         ('IEP', NULL, CASE WHEN r.nom = 'MEZIANE' THEN 12 END, NULL, 'Six années d''ancienneté'),
                         ('PRI', NULL, CASE WHEN r.nom = 'HAMDI' THEN 10 END, NULL, 'Prime du trimestre')
                 ) AS s (code, base, taux, montant, observation)
            JOIN article_paie ap ON ap.code = s.code
            WHERE coalesce(s.base, s.taux, s.montant) IS NOT NULL;
        END IF;
        IF (SELECT datecalcul FROM facture_paie WHERE facture_id = v_id) IS NULL THEN
            PERFORM paie_calculer_fiche(v_id);
        END IF;
    END LOOP;
END
$$;
