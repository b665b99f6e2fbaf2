-- The opening balance of a treasury account in an exercise: the account's initial treasury
-- document (kind 17) of that exercise, in the account's opening-balance category. What it holds
-- comes in on the debit side (ttc) or, for an overdrawn account, on the credit side (montantpaye),
-- as the account's statement reads its documents.

-- One row per account and exercise: the opening document's category, number, date, label and
-- balance, the account's balance today in that exercise, the user's rights on the category and
-- the account's ledger account. An account without opening document (a new account: no account
-- at all) answers one row at 0 dated the first day of the exercise.
CREATE OR REPLACE FUNCTION public.afftresorinit(p_codeperiode uuid, p_codetres uuid)
RETURNS TABLE (id text, categorie text, numfact text, dateinit date, designation text,
               soldeinit double precision, dateactuelle date, soldeactuel double precision,
               attrib integer, codetresor text, cperiode text, cpnumero text)
LANGUAGE sql STABLE AS $$
    WITH compte AS (
        SELECT t.id, t.catfactinit_id, t.cpnumero FROM tresorerie t WHERE t.id = p_codetres
        UNION ALL
        SELECT NULL::uuid, NULL::uuid, '' WHERE NOT EXISTS (SELECT 1 FROM tresorerie t WHERE t.id = p_codetres)
    ),
    exercice AS (
        SELECT pc.id, pc.datedeb::date AS debut FROM periodeclotures pc WHERE pc.id = p_codeperiode
    ),
    ouverture AS (
        SELECT f.id, f.numfact, f.datefact::date AS jour, f.designation,
               coalesce(f.ttc, 0) - coalesce(f.montantpaye, 0) AS solde
        FROM compte c
        JOIN facture f ON f.codecat_id = c.catfactinit_id AND f.typex = 17 AND f.datesuppression IS NULL
                      AND f.codeperiode_id = p_codeperiode
        ORDER BY f.datefact, f.id
        LIMIT 1
    )
    SELECT coalesce(o.id::text, md5(coalesce(c.id::text, '') || '|' || coalesce(p_codeperiode::text, ''))::uuid::text),
           coalesce(k.categorie, ''), coalesce(o.numfact, ''), coalesce(o.jour, e.debut),
           coalesce(o.designation, ''), coalesce(o.solde, 0)::double precision, current_date,
           coalesce((SELECT m.soldefinal FROM public.calmvtbanque(jsonb_build_object(
                         'codeperiode_id', p_codeperiode, 'codetresor_id', c.id)) m
                     ORDER BY m.ordre DESC LIMIT 1), coalesce(o.solde, 0))::double precision,
           CASE WHEN c.catfactinit_id IS NULL THEN 15
                ELSE velmor_runtime.dra_attrib('dra_catfacture', c.catfactinit_id) END,
           coalesce(c.id::text, ''), coalesce(p_codeperiode::text, ''), coalesce(c.cpnumero, '')
    FROM compte c
    LEFT JOIN exercice e ON true
    LEFT JOIN ouverture o ON true
    LEFT JOIN catfacture k ON k.id = c.catfactinit_id
$$;

-- Records the opening balance of an account in an exercise: the account's opening document of
-- that exercise is updated, or created (with the account's opening-balance category, made when
-- the account has none yet). A zero balance creates no document; an existing one is set to 0.
CREATE OR REPLACE FUNCTION public.addtresorinit(p_codeperiode uuid, p_codetresor uuid,
                                                p_soldeinit double precision)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    t        tresorerie;
    v_debut  date;
    v_cat    uuid;
    v_doc    uuid;
    v_solde  numeric := round(coalesce(p_soldeinit, 0)::numeric, 2);
    v_nom    text;
BEGIN
    SELECT * INTO t FROM tresorerie WHERE id = p_codetresor FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Compte de trésorerie introuvable.';
    END IF;
    SELECT pc.datedeb::date INTO v_debut FROM periodeclotures pc WHERE pc.id = p_codeperiode;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Exercice introuvable : le solde initial du compte n''est pas enregistré.';
    END IF;
    v_nom := coalesce(nullif(btrim(t.nombanque), ''), nullif(btrim(t.nocompte), ''), 'compte');
    v_cat := t.catfactinit_id;
    IF v_cat IS NOT NULL THEN
        SELECT f.id INTO v_doc
        FROM facture f
        WHERE f.codecat_id = v_cat AND f.typex = 17 AND f.datesuppression IS NULL
          AND f.codeperiode_id = p_codeperiode
        ORDER BY f.datefact, f.id
        LIMIT 1
        FOR UPDATE;
    END IF;
    IF v_doc IS NOT NULL THEN
        UPDATE facture
        SET ttc = greatest(v_solde, 0), montantpaye = greatest(-v_solde, 0)
        WHERE id = v_doc
          AND (ttc, montantpaye) IS DISTINCT FROM (greatest(v_solde, 0), greatest(-v_solde, 0));
        RETURN;
    END IF;
    IF v_solde = 0 THEN
        RETURN;
    END IF;
    IF v_cat IS NULL THEN
        INSERT INTO catfacture (categorie, typex) VALUES ('Solde initial ' || v_nom, 17) RETURNING id INTO v_cat;
        UPDATE tresorerie SET catfactinit_id = v_cat WHERE id = t.id;
    END IF;
    INSERT INTO facture (typex, codecat_id, codeperiode_id, numfact, datefact, designation, ttc, montantpaye,
                         iduser_id)
    VALUES (17, v_cat, p_codeperiode, 'SI-' || to_char(v_debut, 'YYYY') || '-' || upper(left(v_nom, 20)),
            v_debut, 'Solde initial ' || v_nom, greatest(v_solde, 0), greatest(-v_solde, 0),
            coalesce(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::uuid));
END
$$;
