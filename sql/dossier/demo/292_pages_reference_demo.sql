-- The simple reference pages of the settings window: calculated taxes, coded treasury flows,
-- stores with their transfer and inventory categories, tagged payment modes and brands, and the
-- dossier's default payment mode.

INSERT INTO catfacture (id, categorie, typex) VALUES
    ('0190a1b2-0292-7000-8001-000000000001', 'Inventaire magasin', 7)
ON CONFLICT (id) DO NOTHING;

UPDATE taxes SET typex = 5, taxe = 1, tvaapres = false, flag = 'TIMBRE'
WHERE id = '0190a1b2-0290-7000-8001-000000000001' AND flag IS NULL;
UPDATE taxes SET typex = 6, taxe = 2, tvaapres = true, flag = 'TFP'
WHERE id = '0190a1b2-0290-7000-8001-000000000002' AND flag IS NULL;

UPDATE fluxtresorerie SET codetft = 'ENC-CLI', flag = 'ENC' WHERE id = '0190a1b2-0290-7000-8002-000000000001'
    AND codetft IS NULL;
UPDATE fluxtresorerie SET codetft = 'DEC-FOU', flag = 'DEC' WHERE id = '0190a1b2-0290-7000-8002-000000000002'
    AND codetft IS NULL;
UPDATE fluxtresorerie SET codetft = 'DEC-SAL', flag = 'DEC' WHERE id = '0190a1b2-0290-7000-8002-000000000003'
    AND codetft IS NULL;

UPDATE magazin SET catfactc_id = '0190a1b2-0070-7000-8001-000000000021',
                   catfacti_id = '0190a1b2-0292-7000-8001-000000000001',
                   codereglement_id = coalesce(codereglement_id, '0190a1b2-0095-7000-8002-000000000001')
WHERE id IN ('0190a1b2-0070-7000-8006-000000000001', '0190a1b2-0070-7000-8006-000000000002')
    AND catfactc_id IS NULL;

UPDATE reglement SET flag = 'CAISSE' WHERE id = '0190a1b2-0095-7000-8002-000000000001' AND flag IS NULL;
UPDATE reglement SET flag = 'BANQUE' WHERE id = '0190a1b2-0095-7000-8002-000000000002' AND flag IS NULL;
UPDATE marque SET flag = 'CIMENT' WHERE id = '0190a1b2-0125-7000-8008-000000000001' AND flag IS NULL;

-- The default payment mode is a context value of the connection; the demo dossier gives every
-- new connection cash as its default (a session may still change it for itself).
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET velmor.reglement_default = %L', current_database(),
                   '{0190A1B2-0095-7000-8002-000000000001}');
EXCEPTION WHEN insufficient_privilege THEN
    RAISE NOTICE 'default payment mode not kept: %', SQLERRM;
END
$$;
