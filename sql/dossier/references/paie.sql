-- Rows every dossier has: the category of the pay slips (documents of kind 20).

INSERT INTO catfacture (id, categorie, typex) VALUES
    ('01a0b31d-7c31-7a20-9e51-5f1c4e0b2a01', 'FICHE DE PAYE', 20)
ON CONFLICT (id) DO NOTHING;
