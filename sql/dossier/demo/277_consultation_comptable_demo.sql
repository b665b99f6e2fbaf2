-- Demo rows of the journals, general ledger and trial balance: three months of validated pieces
-- of the current exercise, as a small trading company posts them (sales invoices, purchases,
-- bank receipts and payments, counter sales, charges, a monthly payroll), on top of the opening
-- entries of 275. Keys are derived from the piece's rank, so the script may run again.

WITH ex AS (
    SELECT id, datedeb::date AS debut FROM periodeclotures WHERE id = '0190a1b2-0060-7000-8000-000000000001'
),
rang AS (
    SELECT g, g % 6 AS nature,
           -- about one piece a working day over the first three months
           ex.debut + ((g - 1) * 88 / 95) + 1 AS jour,
           -- amounts before VAT in hundreds of dinars, spread without looking repeated
           (100 + (g * 7919) % 1400) * 100 AS ht,
           (ARRAY['C0001', 'C0002', 'C00001', 'C00175', 'C00195'])[1 + g % 5] AS client,
           (ARRAY['F0001', 'FR0001', 'FR0002'])[1 + g % 3] AS fournisseur,
           ex.id AS periode
    FROM ex, generate_series(1, 95) g
),
piece AS (
    SELECT r.*, md5('demo-consultation-piece-' || r.g)::uuid AS id,
           CASE r.nature WHEN 0 THEN '0190a1b2-0275-7000-8001-000000000001'
                         WHEN 1 THEN '0190a1b2-0275-7000-8001-000000000002'
                         WHEN 2 THEN '0190a1b2-0275-7000-8001-000000000003'
                         WHEN 3 THEN '0190a1b2-0275-7000-8001-000000000003'
                         WHEN 4 THEN '0190a1b2-0275-7000-8001-000000000004'
                         ELSE CASE WHEN r.g % 30 = 5 THEN '0190a1b2-0275-7000-8001-000000000007'
                                   ELSE '0190a1b2-0275-7000-8001-000000000004' END
           END::uuid AS journal,
           CASE r.nature WHEN 0 THEN 'Facture client ' || r.client
                         WHEN 1 THEN 'Facture fournisseur ' || r.fournisseur
                         WHEN 2 THEN 'Encaissement client ' || r.client
                         WHEN 3 THEN 'Règlement fournisseur ' || r.fournisseur
                         WHEN 4 THEN 'Ventes au comptoir du jour'
                         ELSE CASE WHEN r.g % 30 = 5 THEN 'Salaires du mois' ELSE 'Frais divers payés en caisse' END
           END AS libelle
    FROM rang r
),
numerote AS (
    SELECT p.*, j.fmtpiece,
           row_number() OVER (PARTITION BY p.journal ORDER BY p.jour, p.g)
               -- the demo of 275 already numbered the first sale and the first bank piece
               + CASE WHEN p.journal IN ('0190a1b2-0275-7000-8001-000000000001',
                                         '0190a1b2-0275-7000-8001-000000000003') THEN 1 ELSE 0 END AS rang_journal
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
CROSS JOIN LATERAL (
    SELECT round(p.ht * 0.19, 2) AS tva, round(p.ht * 1.19, 2) AS ttc
) m
CROSS JOIN LATERAL (VALUES
    -- sale: client, sales, collected VAT
    (0, 1, '411', p.client, p.libelle, m.ttc, 0::numeric),
    (0, 2, '700', '', 'Ventes de marchandises', 0, p.ht),
    (0, 3, '4457', '', 'TVA collectée', 0, m.tva),
    -- purchase: purchases, deductible VAT, supplier
    (1, 1, '600', '', 'Achats de marchandises', p.ht, 0),
    (1, 2, '4456', '', 'TVA déductible', m.tva, 0),
    (1, 3, '401', p.fournisseur, p.libelle, 0, m.ttc),
    -- bank receipt of an earlier sale
    (2, 1, '512', '', 'Virement reçu', m.ttc, 0),
    (2, 2, '411', p.client, p.libelle, 0, m.ttc),
    -- bank payment of an earlier purchase
    (3, 1, '401', p.fournisseur, p.libelle, m.ttc, 0),
    (3, 2, '512', '', 'Virement émis', 0, m.ttc),
    -- counter sales cashed in the shop's till
    (4, 1, '532', '', 'Recette du jour', m.ttc, 0),
    (4, 2, '70011', '', 'Ventes au comptoir', 0, p.ht),
    (4, 3, '4457', '', 'TVA collectée', 0, m.tva),
    -- small charges paid from the shop's till (which the counter sales fill), or the month's
    -- payroll through the bank
    (5, 1, CASE WHEN p.g % 30 = 5 THEN '63' ELSE '61' END, '', p.libelle, p.ht, 0),
    (5, 2, CASE WHEN p.g % 30 = 5 THEN '512' ELSE '532' END, '', p.libelle, 0, p.ht)
) AS l (nature, ordre, compte, aux, lib, debit, credit)
WHERE l.nature = p.nature;

-- New pieces of these journals go on from the demo's last numbers.
INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier)
SELECT p.journal_id, p.periode_id, count(*)::integer
FROM comptapieces p
WHERE p.periode_id = '0190a1b2-0060-7000-8000-000000000001' AND p.numero <> ''
GROUP BY p.journal_id, p.periode_id
ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = greatest(c.dernier, excluded.dernier);
