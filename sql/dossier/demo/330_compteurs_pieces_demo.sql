-- The demo scripts write pieces with their numbers: once they have all run, each journal's counter
-- of an exercise starts after the highest number written, so that the next piece a user numbers
-- takes no number already given.
INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier)
SELECT p.journal_id, p.periode_id, max(substring(p.numero FROM '([0-9]+)$')::integer)
FROM comptapieces p
WHERE p.journal_id IS NOT NULL AND p.numero ~ '[0-9]+$'
GROUP BY p.journal_id, p.periode_id
ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = excluded.dernier
WHERE c.dernier < excluded.dernier;
