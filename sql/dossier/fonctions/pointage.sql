-- Time clocking and the payroll month lock: a month locked for an employer closes the time
-- clocking of its employees and makes its pay slips read-only.

-- Whether the month of p_periode (any day of it) is locked by payroll for the employer.
CREATE OR REPLACE FUNCTION public.paie_periode_verrouillee(p_employeur uuid, p_periode date)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
    SELECT p_employeur IS NOT NULL AND p_periode IS NOT NULL
       AND EXISTS (SELECT 1 FROM paie_periode_verrou v
                   WHERE v.employeur_id = p_employeur
                     AND v.periode = date_trunc('month', p_periode)::date)
$$;

-- A locked month's time clocking is closed at the dossier, whatever writes it (a clocking window
-- opened before the lock, any statement): no day of it is added, changed or removed while the
-- month is locked for the employee's employer.
CREATE OR REPLACE FUNCTION velmor_runtime.pointage_mois_verrouille()
RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_ligne pointage;
    v_nom   text;
BEGIN
    -- A day already there is not added: the insert fails on the key, or its ON CONFLICT clause
    -- does nothing or changes that row (refused below as an update).
    IF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM pointage p
                                    WHERE p.employe_id = NEW.employe_id AND p.datepointage = NEW.datepointage) THEN
        RETURN NEW;
    END IF;
    FOREACH v_ligne IN ARRAY CASE TG_OP WHEN 'INSERT' THEN ARRAY[NEW]
                                        WHEN 'DELETE' THEN ARRAY[OLD]
                                        ELSE ARRAY[OLD, NEW] END LOOP
        IF EXISTS (SELECT 1 FROM employe e
                   WHERE e.id = v_ligne.employe_id
                     AND paie_periode_verrouillee(e.codemploy_id, v_ligne.datepointage)) THEN
            SELECT btrim(e.nom || ' ' || coalesce(e.prenom, '')) INTO v_nom
            FROM employe e WHERE e.id = v_ligne.employe_id;
            RAISE EXCEPTION 'Le mois % est verrouillé par la paie : le pointage de % ne peut plus être modifié.',
                to_char(v_ligne.datepointage, 'MM/YYYY'), v_nom;
        END IF;
    END LOOP;
    RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
END
$$;

DROP TRIGGER IF EXISTS pointage_mois_verrouille ON pointage;

CREATE TRIGGER pointage_mois_verrouille BEFORE INSERT OR UPDATE OR DELETE ON pointage
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.pointage_mois_verrouille();
