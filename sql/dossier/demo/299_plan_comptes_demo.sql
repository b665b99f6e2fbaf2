-- The chart holds every account the demo names elsewhere: its treasury accounts, the accounts of
-- its categories of third parties, articles and VAT, of its pay items and of its fixed assets,
-- so that a piece made from any of them can be validated. An account the dossier has already is
-- left as it is.
INSERT INTO comptacomptes (id, cpnumero, libcompte, classe, nature, parentcp, estauxiliaire, estlettrable,
                           estrapprochable)
SELECT v.id::uuid, v.cpnumero, v.libcompte, left(v.cpnumero, 1)::integer, v.nature, v.parentcp,
       v.cpnumero IN ('401000', '411000'), v.cpnumero IN ('401000', '411000'), v.cpnumero LIKE '512%'
FROM (VALUES
    ('0190a1b2-0299-7000-8001-000000000001', '2815', 'Amortissements des installations techniques, matériel et outillage', 'P', '28'),
    ('0190a1b2-0299-7000-8001-000000000002', '355', 'Produits finis', 'A', '3'),
    ('0190a1b2-0299-7000-8001-000000000003', '401000', 'Fournisseurs de stocks et services', 'T', '401'),
    ('0190a1b2-0299-7000-8001-000000000004', '411000', 'Clients', 'T', '411'),
    ('0190a1b2-0299-7000-8001-000000000005', '421000', 'Personnel, rémunérations dues', 'T', '421'),
    ('0190a1b2-0299-7000-8001-000000000006', '425', 'Personnel, avances et acomptes accordés', 'T', '42'),
    ('0190a1b2-0299-7000-8001-000000000007', '425000', 'Personnel, avances et acomptes accordés', 'T', '425'),
    ('0190a1b2-0299-7000-8001-000000000008', '431', 'Sécurité sociale', 'T', '43'),
    ('0190a1b2-0299-7000-8001-000000000009', '442', 'État, impôts et taxes retenus sur des tiers', 'T', '44'),
    ('0190a1b2-0299-7000-8001-000000000010', '445710', 'TVA collectée au taux normal', 'T', '4457'),
    ('0190a1b2-0299-7000-8001-000000000011', '445720', 'TVA collectée au taux réduit', 'T', '4457'),
    ('0190a1b2-0299-7000-8001-000000000012', '511000', 'Chèques en attente de remise', 'A', '51'),
    ('0190a1b2-0299-7000-8001-000000000013', '512100', 'Banque BDL Blida', 'A', '512'),
    ('0190a1b2-0299-7000-8001-000000000014', '512110', 'Banque BDL Blida, second compte', 'A', '512'),
    ('0190a1b2-0299-7000-8001-000000000015', '512200', 'Banque CPA Blida', 'A', '512'),
    ('0190a1b2-0299-7000-8001-000000000016', '531000', 'Caisse magasin central', 'A', '53'),
    ('0190a1b2-0299-7000-8001-000000000017', '601', 'Matières premières', 'C', '60'),
    ('0190a1b2-0299-7000-8001-000000000018', '602', 'Autres approvisionnements', 'C', '60'),
    ('0190a1b2-0299-7000-8001-000000000019', '631', 'Rémunérations du personnel', 'C', '63'),
    ('0190a1b2-0299-7000-8001-000000000020', '6311', 'Salaires de base', 'C', '631'),
    ('0190a1b2-0299-7000-8001-000000000021', '6312', 'Primes et gratifications', 'C', '631'),
    ('0190a1b2-0299-7000-8001-000000000022', '6313', 'Indemnités', 'C', '631'),
    ('0190a1b2-0299-7000-8001-000000000023', '6318', 'Autres rémunérations', 'C', '631'),
    ('0190a1b2-0299-7000-8001-000000000024', '635', 'Cotisations aux organismes sociaux', 'C', '63'),
    ('0190a1b2-0299-7000-8001-000000000025', '706', 'Prestations de services', 'R', '70')
) AS v (id, cpnumero, libcompte, nature, parentcp)
WHERE NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = v.cpnumero)
ON CONFLICT (id) DO NOTHING;
