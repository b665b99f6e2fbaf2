-- Demo rows of the journals, general ledger and trial balance: three months of validated pieces
-- of the current exercise that no document makes, as a small trading company enters them by hand
-- (charges paid by cheque, a monthly payroll through the bank), beside the pieces its documents
-- are posted into. Sales, purchases and their settlements come from the documents alone, so that
-- the third-party and VAT accounts are the documents' own. Keys are derived from the piece's
-- rank, so the script may run again.

WITH ex AS (
    SELECT id, datedeb::date AS debut FROM periodeclotures WHERE id = '0190a1b2-0060-7000-8000-000000000001'
),
rang AS (
    SELECT g, g % 6 AS nature,
           -- one piece every six working days over the first three months
           ex.debut + ((g - 1) * 88 / 95) + 1 AS jour,
           -- amounts before VAT in hundreds of dinars, spread without looking repeated
           (100 + (g * 7919) % 1400) * 100 AS ht,
           ex.id AS periode
    FROM ex, generate_series(1, 95) g
    WHERE g % 6 = 5
),
piece AS (
    SELECT r.*, md5('demo-consultation-piece-' || r.g)::uuid AS id,
           CASE WHEN r.g % 30 = 5 THEN '0190a1b2-0275-7000-8001-000000000007'
                ELSE '0190a1b2-0275-7000-8001-000000000003' END::uuid AS journal,
           CASE WHEN r.g % 30 = 5 THEN 'Salaires du mois' ELSE 'Frais divers réglés par chèque' END AS libelle
    FROM rang r
),
numerote AS (
    SELECT p.*, j.fmtpiece,
           row_number() OVER (PARTITION BY p.journal ORDER BY p.jour, p.g)
               -- the demo of 275 already numbered the first bank piece
               + CASE WHEN p.journal = '0190a1b2-0275-7000-8001-000000000003' THEN 1 ELSE 0 END AS rang_journal
    FROM piece p JOIN comptajournaux j ON j.id = p.journal
),
ins AS (
    INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, saisie,
                              anouveaux, validee_le, validee_utilisateur)
    SELECT n.id, n.periode, n.journal,
           public.fn_format_code(n.fmtpiece, n.rang_journal::integer, '', n.jour::timestamp),
           n.jour, n.libelle, 'validee', n.nature >= 4, false, n.jour + interval '18 hours', 'admin'
    FROM numerote n
    ON CONFLICT (id) DO NOTHING
    RETURNING id
)
INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
SELECT md5('demo-consultation-ligne-' || p.g || '-' || l.ordre)::uuid, p.id, l.ordre, l.compte, l.aux, l.lib,
       l.debit, l.credit
FROM piece p
JOIN ins ON ins.id = p.id
CROSS JOIN LATERAL (VALUES
    -- small charges paid by cheque, or the month's payroll, through the bank
    (5, 1, CASE WHEN p.g % 30 = 5 THEN '63' ELSE '61' END, '', p.libelle, p.ht, 0::numeric),
    (5, 2, '512', '', p.libelle, 0, p.ht)
) AS l (nature, ordre, compte, aux, lib, debit, credit)
WHERE l.nature = p.nature;

-- New pieces of these journals go on from the demo's last numbers.
INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier)
SELECT p.journal_id, p.periode_id, count(*)::integer
FROM comptapieces p
WHERE p.periode_id = '0190a1b2-0060-7000-8000-000000000001' AND p.numero <> ''
GROUP BY p.journal_id, p.periode_id
ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = greatest(c.dernier, excluded.dernier);
