-- A second bank account, so that a new bank operation asks which account it is for; the cash desk,
-- the cheques waiting for remittance and the first bank account come with the document
-- categories.
INSERT INTO catfacture (id, categorie, typex) VALUES
    ('0190a1b2-0155-7000-8001-000000000001', 'Trésorerie initiale banque CPA', 17),
    ('0190a1b2-0155-7000-8001-000000000002', 'Mouvements bancaires CPA', 18),
    ('0190a1b2-0155-7000-8001-000000000003', 'Régularisation bancaire CPA', 25)
ON CONFLICT (id) DO NOTHING;

INSERT INTO tresorerie (id, typex, catfactinit_id, catfact_id, catregul_id, nocompte, nombanque, cpnumero, flgesc)
VALUES
    ('0190a1b2-0155-7000-800a-000000000001', 3, '0190a1b2-0155-7000-8001-000000000001',
     '0190a1b2-0155-7000-8001-000000000002', '0190a1b2-0155-7000-8001-000000000003', '00400456000987654321',
     'CPA Blida', '512200', false)
ON CONFLICT (id) DO NOTHING;

