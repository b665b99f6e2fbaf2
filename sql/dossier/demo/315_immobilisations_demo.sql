-- Demo rows of the fixed assets register: a forklift in service since the start of last year
-- (last year's annuity posted in the closed exercise, this year's and the next ones forecast), a
-- delivery van bought this year on declining balance, and computers scrapped this year. Guarded
-- by the assets' codes, so the script can run again.

DO $$
DECLARE
    v_courant   uuid := '0190a1b2-0060-7000-8000-000000000001';
    v_precedent uuid := '0190a1b2-0275-7000-8000-000000000001';
    v_journal   uuid;
    v_an        integer := extract(year FROM current_date)::integer;
    v_id        uuid;
    v_piece     uuid;
    v_dot       numeric;
BEGIN
    IF EXISTS (SELECT 1 FROM comptaimmobilisations WHERE code LIKE 'IMMO-DEMO-%')
       OR NOT EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_courant) THEN
        RETURN;
    END IF;
    v_journal := velmor_runtime.compta_immo_journal(NULL, ARRAY[9]);

    v_id := (public.compta_immo_enregistrer(NULL, 'IMMO-DEMO-001', 'Chariot élévateur électrique', '215', NULL,
                                            '681', make_date(v_an - 1, 1, 1)::text, make_date(v_an - 1, 1, 1)::text,
                                            2400000, 0, 5, 'lineaire', NULL, 'Entrepôt central') ->> 'id')::uuid;
    -- Last year's annuity, posted and validated in last year's exercise.
    IF EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_precedent) THEN
        SELECT dotation INTO v_dot FROM comptaimmo_plan WHERE immo_id = v_id AND annee = v_an - 1;
        INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, saisie,
                                  validee_le, validee_utilisateur)
        VALUES (v_precedent, v_journal, velmor_runtime.compta_numero_suivant(v_journal, v_precedent),
                make_date(v_an - 1, 12, 31), 'Dotations aux amortissements ' || (v_an - 1), 'validee', true,
                make_date(v_an, 1, 15), 'Comptable')
        RETURNING id INTO v_piece;
        INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) VALUES
            (v_piece, 1, '681', 'Dotations aux amortissements ' || (v_an - 1), v_dot, 0),
            (v_piece, 2, '2815', 'Dotations aux amortissements ' || (v_an - 1), 0, v_dot);
        UPDATE comptaimmo_plan SET piece_id = v_piece WHERE immo_id = v_id AND annee = v_an - 1;
    END IF;

    PERFORM public.compta_immo_enregistrer(NULL, 'IMMO-DEMO-002', 'Fourgon de livraison', '218', NULL, '681',
                                           make_date(v_an, 3, 10)::text, make_date(v_an, 3, 10)::text,
                                           3600000, 0, 5, 'degressif', NULL, NULL);

    v_id := (public.compta_immo_enregistrer(NULL, 'IMMO-DEMO-003', 'Postes informatiques du service vente', '218',
                                            NULL, '681', make_date(v_an - 3, 9, 1)::text,
                                            make_date(v_an - 3, 9, 1)::text, 450000, 0, 3, 'lineaire', NULL,
                                            NULL) ->> 'id')::uuid;
    PERFORM public.compta_immo_ceder(v_id, v_courant, greatest(current_date, make_date(v_an, 1, 2)), 0, '462',
                                     NULL, true);
END
$$;
