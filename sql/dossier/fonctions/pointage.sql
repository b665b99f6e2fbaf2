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
