-- A demo loan under repayment: 60,000 DA lent to the first demo employee four months ago, repaid
-- by 10,000 DA a month from three months ago; the instalments of the months gone are settled.

DO $$
DECLARE
    v_pret uuid := '0190a1b2-0292-7000-8001-000000000001';
    v_mois date := (date_trunc('month', current_date) - interval '3 months')::date;
BEGIN
    IF EXISTS (SELECT 1 FROM paie_pret WHERE id = v_pret)
       OR NOT EXISTS (SELECT 1 FROM employe WHERE id = '0190a1b2-0290-7000-8002-000000000001') THEN
        RETURN;
    END IF;
    INSERT INTO paie_pret (id, employe_id, date_octroi, montant_total, mensualite, premier_mois, motif)
    VALUES (v_pret, '0190a1b2-0290-7000-8002-000000000001', (current_date - interval '4 months')::date,
            60000, 10000, v_mois, 'Avance / prêt sur salaire (compte 425)');
    INSERT INTO paie_pret_echeance (pret_id, mois, montant, date_retenue)
    SELECT v_pret, (v_mois + make_interval(months => i))::date, 10000,
           CASE WHEN v_mois + make_interval(months => i) < date_trunc('month', current_date)
                THEN (v_mois + make_interval(months => i + 1) - interval '1 day')::date END
    FROM generate_series(0, 5) AS i;
END
$$;
