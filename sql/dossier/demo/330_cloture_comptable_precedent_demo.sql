-- Last year's accounting closed by the closing itself, once all its documents are posted: every
-- month locked, and the balances of its validated pieces carried into this year's opening piece
-- (JAN-yy/00001), validated as the accountant validates it. The closing screen shows it as made
-- by the administrator. This year's months stay open: they hold drafts, which a lock would
-- strand. A closed exercise is left as it is, so a second load changes nothing.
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
