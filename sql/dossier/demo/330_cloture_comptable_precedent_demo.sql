-- Last year closed by the closings themselves, once all its documents are posted: the third
-- parties' and treasury accounts' balances its documents leave carried into this year's opening
-- documents as the year-end closing carries them (the stock was carried by 298), then its
-- accounting closed, every month locked and the balances of its validated pieces carried into
-- this year's opening piece (JAN-yy/00001), validated as the accountant validates it. The closing
-- screen shows it as made by the administrator. This year's months stay open: they hold drafts,
-- which a lock would strand. A closed exercise is left as it is, so a second load changes nothing.
DO $$
DECLARE
    v_precedent constant uuid := '0190a1b2-0275-7000-8000-000000000001';
    v_courant   constant uuid := '0190a1b2-0060-7000-8000-000000000001';
    v_admin     constant uuid := '018f0000-0000-7000-8000-000000000021';
    v_piece     uuid;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_precedent AND NOT compta_cloture)
       OR NOT EXISTS (SELECT 1 FROM periodeclotures WHERE id = v_courant) THEN
        RETURN;
    END IF;
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT f.id FROM facture f WHERE f.codeperiode_id = v_precedent));
    PERFORM velmor_runtime.cloture_reporter_soldes(p, v_courant, n.datedeb::timestamp)
    FROM periodeclotures p, periodeclotures n
    WHERE p.id = v_precedent AND n.id = v_courant
      AND NOT EXISTS (SELECT 1 FROM facture f WHERE f.codeperiode_id = v_courant AND f.typex IN (12, 17)
                                                AND f.designation = 'Solde reporté de ' || p.nom);
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT f.id FROM facture f WHERE f.codeperiode_id = v_courant
                                                                         AND f.typex IN (12, 17)));

    PERFORM public.compta_cloturer_exercice(v_precedent, '0190a1b2-0275-7000-8001-000000000006');
    SELECT compta_anouveaux_id INTO v_piece FROM periodeclotures WHERE id = v_precedent;
    IF v_piece IS NOT NULL THEN
        PERFORM public.compta_valider_lot(v_courant, ARRAY[v_piece],
                                          ARRAY(SELECT version::text FROM comptapieces WHERE id = v_piece));
    END IF;
    UPDATE periodeclotures SET compta_cloture_par = v_admin
    WHERE id = v_precedent AND compta_cloture_par IS NULL
      AND EXISTS (SELECT 1 FROM utilisateurs WHERE id = v_admin);
END
$$;
