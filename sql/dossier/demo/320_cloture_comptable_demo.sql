-- Demo rows of the accounting closing: last year's exercise was closed by the administrator,
-- every month locked, and its closing made this year's opening piece (JAN-yy/00001), which the
-- closing screen shows as made by the one and received by the other. This year's months stay
-- open: January holds drafts, which a lock would strand.
UPDATE periodeclotures
SET compta_anouveaux_id = '0190a1b2-0275-7000-8002-000000000003',
    compta_cloture_par = '018f0000-0000-7000-8000-000000000021',
    compta_verrou_mois = datefin::date
WHERE id = '0190a1b2-0275-7000-8000-000000000001' AND compta_anouveaux_id IS NULL
  AND EXISTS (SELECT 1 FROM comptapieces WHERE id = '0190a1b2-0275-7000-8002-000000000003')
  AND EXISTS (SELECT 1 FROM utilisateurs WHERE id = '018f0000-0000-7000-8000-000000000021');
