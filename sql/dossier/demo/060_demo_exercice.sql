-- The demo dossier's exercises: the current calendar year, active and open, and the previous one,
-- closed (its accounting is closed by the closing itself once its documents are posted).
INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture)
VALUES ('0190a1b2-0060-7000-8000-000000000001',
        'Exercice ' || extract(year FROM current_date)::integer,
        date_trunc('year', current_date),
        date_trunc('year', current_date) + interval '1 year' - interval '1 day',
        true, false)
ON CONFLICT (id) DO NOTHING;
INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture, compta_cloture)
VALUES ('0190a1b2-0275-7000-8000-000000000001',
        'Exercice ' || (extract(year FROM current_date)::integer - 1),
        date_trunc('year', current_date) - interval '1 year',
        date_trunc('year', current_date) - interval '1 day',
        false, true, false)
ON CONFLICT (id) DO NOTHING;
