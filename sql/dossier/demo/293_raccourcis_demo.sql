-- Demo document shortcuts: a counter sale started from a model document with Ctrl+F5, in light
-- green, on the cash register; the cheques to deposit get their description. Fixed keys keep the
-- script idempotent.

INSERT INTO catfacture (id, categorie, typex) VALUES
    ('0190a1b2-0293-7000-8001-000000000001', 'Modèles de documents', 23)
ON CONFLICT (id) DO NOTHING;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, designation, ttc) VALUES
    ('0190a1b2-0293-7000-8002-000000000001', 23, '0190a1b2-0293-7000-8001-000000000001', 'MOD-0001',
     '2026-01-10', 'Vente comptoir parpaings', 0)
ON CONFLICT (id) DO NOTHING;

-- Ctrl+F5 is 0x4074; light green is red 0x80, green 0xFF, blue 0x80 (red in the low byte).
INSERT INTO racdocuments (id, nom, catfact_id, codefact_id, hint, hotkey, couleur, flgcaissier,
                          flgcodebarres, flgdemarrage) VALUES
    ('0190a1b2-0293-7000-8003-000000000001', 'VENTE COMPTOIR', '0190a1b2-0070-7000-8001-000000000001',
     '0190a1b2-0293-7000-8002-000000000001', 'Facture de vente au comptoir, depuis le modèle', 16500,
     8454016, true, false, false)
ON CONFLICT (id) DO NOTHING;

UPDATE racdocuments SET hint = 'Remise des chèques reçus à la banque'
WHERE id = '0190a1b2-0290-7000-8003-000000000001' AND hint IS NULL;
