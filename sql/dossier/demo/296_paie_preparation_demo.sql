-- The demo payroll run: the previous month prepared, locked and paid by cheque (the advances of the
-- month imputed first), the current month prepared. Rerunnable: prepared slips are kept, a locked
-- month stays locked and a paid slip is not paid again.

DO $$
DECLARE
    v_employeur uuid;
    v_prec      date := (date_trunc('month', current_date) - interval '1 month')::date;
    v_mode      uuid;
    v_ids       uuid[];
    -- the demo's files and categories name no pay model: the standard one is the default
    v_modele    uuid := (SELECT id FROM paie_modele WHERE id = '0190a1b2-0280-7000-8009-000000000001');
BEGIN
    SELECT id INTO v_mode FROM reglement
    ORDER BY (id = '0190a1b2-0095-7000-8002-000000000002') DESC, modereglement LIMIT 1;
    FOR v_employeur IN SELECT id FROM employeur WHERE datesuppression IS NULL ORDER BY raisonsociale LOOP
        IF NOT paie_periode_verrouillee(v_employeur, v_prec) THEN
            PERFORM paie_preparer(jsonb_build_object('employeur', v_employeur, 'periode', v_prec, 'modele', v_modele));
            PERFORM paie_verrouiller_periode(v_employeur, v_prec, true);
        END IF;
        SELECT array_agg(l.facture_id ORDER BY l.nom) INTO v_ids
        FROM paie_liste_fiches(jsonb_build_object('employeur', v_employeur, 'periode', v_prec)) l
        WHERE l.facture_id IS NOT NULL;
        IF v_mode IS NOT NULL AND v_ids IS NOT NULL THEN
            PERFORM paie_regler(v_ids, v_mode, (v_prec + interval '1 month - 1 day')::date);
        END IF;
        PERFORM paie_preparer(jsonb_build_object('employeur', v_employeur, 'periode', current_date, 'modele', v_modele));
    END LOOP;
END
$$;
