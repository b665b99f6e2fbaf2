-- January's sales posted from the documents, allocated on the axis "Centres" to the commercial
-- section as the demo's hand-entered January entries are (see 278): the analytic follow-up shows
-- the turnover beside the charges. Each entry once, so a second load finds the same.
INSERT INTO compta_analyt_ventilations (id, ecriture_id, axe_id, section_id, debit, credit, origine, motif)
SELECT md5('demo-ventilation-' || e.id || '-0190a1b2-0276-7000-8001-000000000005')::uuid, e.id,
       '0190a1b2-0276-7000-8000-000000000001', '0190a1b2-0276-7000-8001-000000000005', e.debit, e.credit, 'saisie',
       'Ventilation de janvier'
FROM comptaecritures e
JOIN comptapieces p ON p.id = e.piece_id
JOIN facture f ON f.id = p.document_id AND f.id::text LIKE '0190a1b2-%'
WHERE p.periode_id = '0190a1b2-0060-7000-8000-000000000001' AND p.statut = 'validee'
  AND p.date_comptable < date_trunc('year', p.date_comptable) + interval '1 month'
  AND starts_with(e.compte, '70')
  AND EXISTS (SELECT 1 FROM compta_analyt_sections s WHERE s.id = '0190a1b2-0276-7000-8001-000000000005')
  AND NOT EXISTS (SELECT 1 FROM compta_analyt_ventilations v
                  WHERE v.ecriture_id = e.id AND v.axe_id = '0190a1b2-0276-7000-8000-000000000001')
ON CONFLICT (id) DO NOTHING;
