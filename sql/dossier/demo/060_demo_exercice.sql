-- The demo dossier's exercise: the current calendar year, active and open.
INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture)
VALUES ('0190a1b2-0060-7000-8000-000000000001',
        'Exercice ' || extract(year FROM current_date)::integer,
        date_trunc('year', current_date),
        date_trunc('year', current_date) + interval '1 year' - interval '1 day',
        true, false)
ON CONFLICT (id) DO NOTHING;
