-- The foreign keys between the tables of tables/*.sql, kept here because a table may point to
-- one of a domain loaded after its own, and so that a dossier made before a key existed gets it
-- too: velmor_runtime.cle_etrangere adds a key its table does not have yet (see base.sql).
--
-- Links left without a key, and why:
-- - comptemvt.codefact_id: the balance triggers of facture read the movements of a deleted
--   document to find the accounts to recompute; a cascade would remove them first.
-- - facture_vehicule.facture_id: see its table (maintenance tools empty facture alone).
-- - mag_id, codeperiode_id, idcession_id, iduser_id and the category columns of documents,
--   articles and third parties: they may hold the empty GUID for "none" or "all" (the stock row
--   of the all-zero store is the total of every store), and a removed user, session or category
--   leaves the documents that name it.
-- - stockactuel, stock_ledger, soldeactuel and grp_liaison: rebuilt from the documents by the
--   recalculations, never written on their own.
-- - mvtstockart.codelistfact_id and codeart_id: a movement's line and article are checked, and its
--   movements follow an erased line, by the stock rules' triggers, once a statement rather than
--   once a row (fonctions/mouvements_stock.sql).

-- ---- articles and stock
-- An article's own rows go with it.
SELECT velmor_runtime.cle_etrangere('media_article', 'media_article_article_id_fkey',
    'FOREIGN KEY (article_id) REFERENCES article (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('article_compta', 'article_compta_article_id_fkey',
    'FOREIGN KEY (article_id) REFERENCES article (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('listprix', 'listprix_codeart_id_fkey',
    'FOREIGN KEY (codeart_id) REFERENCES article (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('artfour', 'artfour_codeart_id_fkey',
    'FOREIGN KEY (codeart_id) REFERENCES article (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lot', 'lot_codeart_id_fkey',
    'FOREIGN KEY (codeart_id) REFERENCES article (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('listprixlot', 'listprixlot_lot_id_fkey',
    'FOREIGN KEY (lot_id) REFERENCES lot (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('souscatarticle', 'souscatarticle_codecat_id_fkey',
    'FOREIGN KEY (codecat_id) REFERENCES catarticle (id) ON DELETE CASCADE');
-- The document kinds a stock category allows go with it (the settings window also deletes them
-- first, in the transaction that deletes the category).
SELECT velmor_runtime.cle_etrangere('docstock', 'docstock_codecat_id_fkey',
    'FOREIGN KEY (codecat_id) REFERENCES catstock (id) ON DELETE CASCADE');

-- ---- third parties
SELECT velmor_runtime.cle_etrangere('media_client', 'media_client_client_id_fkey',
    'FOREIGN KEY (client_id) REFERENCES client (id) ON DELETE CASCADE');

-- ---- documents
-- Lines, links, due dates, encashment and manufacturing-order data belong to their document and
-- go with it.
SELECT velmor_runtime.cle_etrangere('listfacture', 'listfacture_codefact_id_fkey',
    'FOREIGN KEY (codefact_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lienfact', 'lienfact_codefactcopie_id_fkey',
    'FOREIGN KEY (codefactcopie_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lienfact', 'lienfact_codefactcolle_id_fkey',
    'FOREIGN KEY (codefactcolle_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lienfactmvt', 'lienfactmvt_codefact_id_fkey',
    'FOREIGN KEY (codefact_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('facture_echeancier', 'facture_echeancier_facture_id_fkey',
    'FOREIGN KEY (facture_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('facture_ordre_fab', 'facture_ordre_fab_facture_id_fkey',
    'FOREIGN KEY (facture_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lien_fact_transport', 'lien_fact_transport_codefact_id_fkey',
    'FOREIGN KEY (codefact_id) REFERENCES facture (id) ON DELETE CASCADE');

-- ---- production, rental contracts, field sales
SELECT velmor_runtime.cle_etrangere('lien_production_fact', 'lien_production_fact_codeprod_id_fkey',
    'FOREIGN KEY (codeprod_id) REFERENCES production (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lien_production_fact', 'lien_production_fact_codefact_id_fkey',
    'FOREIGN KEY (codefact_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lien_prod_compos', 'lien_prod_compos_codeprod_id_fkey',
    'FOREIGN KEY (codeprod_id) REFERENCES production (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('compta_piece_production', 'compta_piece_production_codeprod_id_fkey',
    'FOREIGN KEY (codeprod_id) REFERENCES production (id) ON DELETE CASCADE');
-- ---- accounting pieces
SELECT velmor_runtime.cle_etrangere('comptaecritures', 'comptaecritures_piece_id_fkey',
    'FOREIGN KEY (piece_id) REFERENCES comptapieces (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('comptapieces', 'comptapieces_periode_id_fkey',
    'FOREIGN KEY (periode_id) REFERENCES periodeclotures (id)');
SELECT velmor_runtime.cle_etrangere('comptapieces', 'comptapieces_journal_id_fkey',
    'FOREIGN KEY (journal_id) REFERENCES comptajournaux (id)');
-- The parent of an account is an account of the chart (once its numbers are unique).
DO $$
BEGIN
    IF to_regclass('public.comptacomptes_cpnumero_uk') IS NOT NULL THEN
        PERFORM velmor_runtime.cle_etrangere('comptacomptes', 'comptacomptes_parentcp_fkey',
            'FOREIGN KEY (parentcp) REFERENCES comptacomptes (cpnumero)');
    END IF;
END
$$;
SELECT velmor_runtime.cle_etrangere('lien_baillocation_fact', 'lien_baillocation_fact_codebail_id_fkey',
    'FOREIGN KEY (codebail_id) REFERENCES baillocation (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('lien_baillocation_fact', 'lien_baillocation_fact_codefact_id_fkey',
    'FOREIGN KEY (codefact_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('listeprospecvente', 'listeprospecvente_codeprospec_id_fkey',
    'FOREIGN KEY (codeprospec_id) REFERENCES prospecvente (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('plan_visite_jour', 'plan_visite_jour_plan_visite_id_fkey',
    'FOREIGN KEY (plan_visite_id) REFERENCES plan_visite (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('article_paie', 'article_paie_article_id_fkey',
    'FOREIGN KEY (article_id) REFERENCES article (id)');
SELECT velmor_runtime.cle_etrangere('catpersonel', 'catpersonel_modelpaie_id_fkey',
    'FOREIGN KEY (modelpaie_id) REFERENCES paie_modele (id)');
-- ---- inactive third parties and articles
SELECT velmor_runtime.cle_etrangere('nonactifclient', 'nonactifclient_codecli_id_fkey',
    'FOREIGN KEY (codecli_id) REFERENCES client (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('nonactifclient', 'nonactifclient_codeperiode_id_fkey',
    'FOREIGN KEY (codeperiode_id) REFERENCES periodeclotures (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('nonactifarticle', 'nonactifarticle_codeart_id_fkey',
    'FOREIGN KEY (codeart_id) REFERENCES article (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('nonactifarticle', 'nonactifarticle_codeperiode_id_fkey',
    'FOREIGN KEY (codeperiode_id) REFERENCES periodeclotures (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('paie_modele_ligne', 'paie_modele_ligne_modele_id_fkey',
    'FOREIGN KEY (modele_id) REFERENCES paie_modele (id)');
SELECT velmor_runtime.cle_etrangere('paie_constante_valeur', 'paie_constante_valeur_constante_id_fkey',
    'FOREIGN KEY (constante_id) REFERENCES paie_constante (id)');
SELECT velmor_runtime.cle_etrangere('paie_bareme_tranche', 'paie_bareme_tranche_bareme_id_fkey',
    'FOREIGN KEY (bareme_id) REFERENCES paie_bareme (id)');
-- An employee file points to its employer, its third party and its pay model; its contracts,
-- children and leave adjustments to it, a contract to its staff category (a category in use
-- cannot be deleted).
SELECT velmor_runtime.cle_etrangere('employe', 'employe_codemploy_id_fkey',
    'FOREIGN KEY (codemploy_id) REFERENCES employeur (id)');
SELECT velmor_runtime.cle_etrangere('employe', 'employe_codecli_id_fkey',
    'FOREIGN KEY (codecli_id) REFERENCES client (id)');
SELECT velmor_runtime.cle_etrangere('employe', 'employe_modelpaie_id_fkey',
    'FOREIGN KEY (modelpaie_id) REFERENCES paie_modele (id)');
SELECT velmor_runtime.cle_etrangere('mvtemploye', 'mvtemploye_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('mvtemploye', 'mvtemploye_codecat_id_fkey',
    'FOREIGN KEY (codecat_id) REFERENCES catpersonel (id)');
SELECT velmor_runtime.cle_etrangere('enfantemploye', 'enfantemploye_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('congeajust', 'congeajust_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');

-- Time clocking, loans and their instalments, and leave closings belong to an employee file.
SELECT velmor_runtime.cle_etrangere('pointage', 'pointage_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('paie_pret', 'paie_pret_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('paie_pret_echeance', 'paie_pret_echeance_pret_id_fkey',
    'FOREIGN KEY (pret_id) REFERENCES paie_pret (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('rh_conge_cloture', 'rh_conge_cloture_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('rh_conge_cloture', 'rh_conge_cloture_employeur_id_fkey',
    'FOREIGN KEY (employeur_id) REFERENCES employeur (id)');
-- A pay slip's header and lines belong to its document; its header to its employee, employer and
-- model; payroll payments and their imputations to their documents and slips.
SELECT velmor_runtime.cle_etrangere('facture_paie', 'facture_paie_facture_id_fkey',
    'FOREIGN KEY (facture_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('facture_paie', 'facture_paie_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('facture_paie', 'facture_paie_employeur_id_fkey',
    'FOREIGN KEY (employeur_id) REFERENCES employeur (id)');
SELECT velmor_runtime.cle_etrangere('facture_paie', 'facture_paie_modele_id_fkey',
    'FOREIGN KEY (modele_id) REFERENCES paie_modele (id)');
SELECT velmor_runtime.cle_etrangere('listfacture_paie', 'listfacture_paie_listfacture_id_fkey',
    'FOREIGN KEY (listfacture_id) REFERENCES listfacture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('paie_reglement', 'paie_reglement_facture_id_fkey',
    'FOREIGN KEY (facture_id) REFERENCES facture (id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('paie_reglement', 'paie_reglement_employe_id_fkey',
    'FOREIGN KEY (employe_id) REFERENCES employe (id)');
SELECT velmor_runtime.cle_etrangere('paie_imputation', 'paie_imputation_reglement_id_fkey',
    'FOREIGN KEY (reglement_id) REFERENCES paie_reglement (facture_id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('paie_imputation', 'paie_imputation_fiche_id_fkey',
    'FOREIGN KEY (fiche_id) REFERENCES facture_paie (facture_id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('paie_saisie', 'paie_saisie_facture_id_fkey',
    'FOREIGN KEY (facture_id) REFERENCES facture_paie (facture_id) ON DELETE CASCADE');
SELECT velmor_runtime.cle_etrangere('paie_saisie', 'paie_saisie_article_id_fkey',
    'FOREIGN KEY (article_id) REFERENCES article (id)');
SELECT velmor_runtime.cle_etrangere('paie_periode_verrou', 'paie_periode_verrou_employeur_id_fkey',
    'FOREIGN KEY (employeur_id) REFERENCES employeur (id)');

-- ---- company
-- A logo goes with its company row.
SELECT velmor_runtime.cle_etrangere('entreprise_media', 'entreprise_media_entreprise_id_fkey',
    'FOREIGN KEY (entreprise_id) REFERENCES entreprise (id) ON DELETE CASCADE');
