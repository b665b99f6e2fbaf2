INSERT INTO catclient (id, categorie, typex) VALUES
    ('01a052fd-9ba8-7c05-b9d0-b10dc672b49c', 'Transitaires', 6),
    ('01a052fd-9ba8-7c42-9214-7a6430776988', 'Douanes', 6),
    ('01a052fd-9ba8-7c8e-8ff9-63ad75a5cded', 'Fournisseurs de charges', 6),
    ('01a052fd-9ba8-7cc9-910c-27da0f5b9328', 'Charges de production', 6)
ON CONFLICT (id) DO NOTHING;
