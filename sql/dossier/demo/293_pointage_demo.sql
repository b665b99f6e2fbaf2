-- Demo time clocking: the previous month whole and the current month up to yesterday, for every
-- demo employee under contract on the day, Fridays and Saturdays off. Each worked day has the
-- contract's hours; two employees did overtime on a few days, one took a week of paid leave in
-- the previous month and one was sick two days this month. Rerunnable: a day already clocked
-- (by the user or an earlier run) is kept.

INSERT INTO pointage (employe_id, datepointage, hrtrav, hrsup, motifabsence_id)
SELECT k.employe_id, j.jour,
       CASE WHEN m.id IS NULL THEN COALESCE(NULLIF(k.nbhrtrav, 0), 8) ELSE 0 END,
       CASE WHEN m.id IS NULL AND e.nom IN ('HAMDI', 'KACI') AND extract(day FROM j.jour) IN (3, 10, 17, 24)
            THEN 2 ELSE 0 END,
       m.id
FROM generate_series((date_trunc('month', current_date) - interval '1 month')::date,
                     current_date - 1, interval '1 day') AS g (d)
CROSS JOIN LATERAL (SELECT g.d::date AS jour) j
JOIN mvtemploye k ON k.datesuppression IS NULL AND k.dateentree <= j.jour
                 AND (k.datesortie IS NULL OR k.datesortie >= j.jour)
JOIN employe e ON e.id = k.employe_id AND e.datesuppression IS NULL
LEFT JOIN motifabsence m ON m.code = CASE
        -- a week of paid leave in the middle of the previous month
        WHEN e.nom = 'BOUZID' AND j.jour < date_trunc('month', current_date)
             AND extract(day FROM j.jour) BETWEEN 12 AND 18 THEN 'CP'
        -- two days of sickness at the start of this month
        WHEN e.nom = 'KACI' AND j.jour >= date_trunc('month', current_date)
             AND extract(day FROM j.jour) IN (6, 7) THEN 'MAL'
    END
WHERE e.id::text LIKE '0190a1b2-0290-7000-8002-%'
  AND extract(isodow FROM j.jour) NOT IN (5, 6)
ON CONFLICT (employe_id, datepointage) DO NOTHING;
