-- Demo rows of the financial statements and the accounting export: the company's NIF and the
-- accounts the VAT settlement posts to.

UPDATE entreprise SET nif = '000216001234567' WHERE nif = '';

INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp) VALUES
    ('0190a1b2-0315-7000-8001-000000000001', '4455', 'TVA à décaisser', 4, 'T', '445'),
    ('0190a1b2-0315-7000-8001-000000000002', '44567', 'Crédit de TVA à reporter', 4, 'T', '4456')
ON CONFLICT DO NOTHING;
