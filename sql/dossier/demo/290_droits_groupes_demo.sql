-- Demo rights of the groups: "Administration" restricts nothing, while "Ventes" sees the
-- treasury documents read-only, may not delete in the depot, cannot reach the administration
-- of groups and keeps the closed exercise read-only. Its users are tied to the demo depot.
UPDATE usergroups SET
    autoristockneg = false,
    notmodifdate = true,
    nbjours = 90,
    artdepot_id = '0190a1b2-0101-7000-8002-000000000001',
    access = jsonb_build_object(
        'documents', jsonb_build_array(
            jsonb_build_object('uid', '0190a1b2-0070-7000-8001-000000000062',
                               'categorie', 'Mouvements de caisse', 'access', 8,
                               'modifprix', false, 'modiftotaux', false)),
        'depots', jsonb_build_array(
            jsonb_build_object('uid', '0190a1b2-0101-7000-8002-000000000001',
                               'categorie', 'Dépôt Ouled Yaïch', 'access', 3)),
        'exercice', jsonb_build_array(
            jsonb_build_object('uid', '0190a1b2-0275-7000-8000-000000000001',
                               'categorie', 'Exercice clos', 'access', 8)),
        'actions', jsonb_build_object('dossiers.groupes-utilisateurs', false))
WHERE id = '0190a1b2-0070-7000-8010-000000000001' AND access IS NULL;
