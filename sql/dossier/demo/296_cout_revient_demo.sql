-- A custom source of the sales, "Clients fidèles": the delivered turnover of the goods for resale,
-- whatever each element asks; and the dossier's default method of the cost of goods sold
-- analysis: the real charges of the period with the pay slips, spread by purchase cost.

SELECT public.tdb_variante_enregistrer(jsonb_build_object(
           'code', 'clients-fideles', 'source', 'ventes', 'titre', 'Clients fidèles',
           'domaine', 'Ventes',
           'description', 'Le chiffre d''affaires livré des matériaux de revente, que chaque élément soit réglé en CA comptable ou livré.',
           'parametres', jsonb_build_object(
               'ca', 'livre',
               'filtres', jsonb_build_object('familles', jsonb_build_array('0190a1b2-0070-7000-8004-000000000002')))))
WHERE NOT EXISTS (SELECT 1 FROM tdb_variante WHERE upper(code) = 'CLIENTS-FIDELES')
  AND EXISTS (SELECT 1 FROM tdb_source WHERE code = 'ventes');

INSERT INTO cout_revient_config (id, mode_imputation, base_imputation, taux_forfaitaire, inclure_employes, inclure_paie)
VALUES (true, 2, 0, 0, false, true)
ON CONFLICT (id) DO NOTHING;
