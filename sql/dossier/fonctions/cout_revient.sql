-- The cost of goods sold analysis: per article sold over a period, its quantity, turnover,
-- weighted average purchase cost, the indirect charges imputed to it, its full cost and its
-- margins; and the dossier's default method of imputation, which administrators alone change.

-- Keys of p: datedeb, datefin (the whole end day counts), mag, idcess (the sales of one store or
-- field-sales session), codeperiode (the exercise whose current stock gives the cost of a line
-- that carries none), mode (0 purchase cost only, 1 flat rate, 2 real charges of the period), base
-- (the allocation key: 0 purchase cost, 1 turnover excluding tax, 2 quantities sold), taux (mode
-- 1: a percentage of the key, or an amount per unit sold on quantities), inclure_employes and
-- inclure_paie (mode 2: the employee payments, kind 16, and the pay slips, kind 20, of the period
-- join the charge documents, kind 15, in the pool).
-- The sales are the lines of the stock-moving sales documents (kind 1; returns, kind 2, count
-- negative); a line's cost is its quantity by its own CUMP, else by the article's current one.
DROP FUNCTION IF EXISTS public.calc_cout_revient_ventes(jsonb);
CREATE FUNCTION public.calc_cout_revient_ventes(param jsonb)
RETURNS TABLE (id text, codearticle text, designation text, catarticle text, unite text, quantite numeric,
               ca_ht numeric, pu_vente_moyen numeric, cout_achat_direct numeric, cout_achat_unitaire numeric,
               charges_indirectes numeric, charges_indirectes_unit numeric, cout_revient_total numeric,
               cout_revient_unitaire numeric, marge_brute numeric, marge_nette numeric, taux_marge_nette numeric,
               taux_indirect_applique numeric, pool_charges_indirectes numeric, pool_charges_employes numeric,
               mode_applique integer, base_applique integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    p        jsonb := CASE WHEN jsonb_typeof(param) = 'object' THEN param ELSE '{}'::jsonb END;
    v_deb    timestamp := velmor_runtime.date_parametre(p ->> 'datedeb');
    v_fin    timestamp := date_trunc('day', velmor_runtime.date_parametre(p ->> 'datefin')) + interval '1 day';
    v_mag    uuid := nullif(p ->> 'mag', '')::uuid;
    v_cess   uuid := nullif(p ->> 'idcess', '')::uuid;
    v_per    uuid := nullif(p ->> 'codeperiode', '')::uuid;
    v_mode   integer := CASE WHEN jsonb_typeof(p -> 'mode') = 'number' AND (p ->> 'mode')::numeric IN (0, 1, 2)
                             THEN (p ->> 'mode')::integer ELSE 0 END;
    v_base   integer := CASE WHEN jsonb_typeof(p -> 'base') = 'number' AND (p ->> 'base')::numeric IN (0, 1, 2)
                             THEN (p ->> 'base')::integer ELSE 0 END;
    v_taux   numeric := CASE WHEN jsonb_typeof(p -> 'taux') = 'number' THEN (p ->> 'taux')::numeric ELSE 0 END;
    v_empl   boolean := (p -> 'inclure_employes') = 'true'::jsonb;
    v_paie   boolean := (p -> 'inclure_paie') = 'true'::jsonb;
    v_pool   numeric := 0;
    v_poole  numeric := 0;
BEGIN
    IF v_mode = 2 THEN
        -- the real charges of the period, on the same store
        SELECT coalesce(sum(f.montantht) FILTER (WHERE f.typex = 15), 0),
               coalesce(sum(f.ttc) FILTER (WHERE f.typex = 16 AND v_empl), 0)
                   + coalesce(sum(f.montantht) FILTER (WHERE f.typex = 20 AND v_paie), 0)
        INTO v_pool, v_poole
        FROM facture f
        WHERE f.datesuppression IS NULL AND f.typex IN (15, 16, 20)
          AND (v_deb IS NULL OR f.datefact >= v_deb) AND (v_fin IS NULL OR f.datefact < v_fin)
          AND (v_mag IS NULL OR f.mag_id = v_mag);
    END IF;
    RETURN QUERY
    WITH lignes AS (
        SELECT l.codeart_id, CASE WHEN f.typex = 2 THEN -1 ELSE 1 END AS signe, coalesce(l.quantite, 0) AS qte,
               coalesce(l.montantht, 0) AS ht, l.cump
        FROM facture f
        JOIN catfacture k ON k.id = f.codecat_id AND NOT k.flgnostock
        JOIN listfacture l ON l.codefact_id = f.id AND l.datesuppression IS NULL AND l.codeart_id IS NOT NULL
        WHERE f.datesuppression IS NULL AND f.typex IN (1, 2)
          AND (v_deb IS NULL OR f.datefact >= v_deb) AND (v_fin IS NULL OR f.datefact < v_fin)
          AND (v_mag IS NULL OR f.mag_id = v_mag)
          AND (v_cess IS NULL OR f.idcession_id = v_cess)
    ),
    parart AS (
        SELECT x.codeart_id,
               sum(x.signe * x.qte) AS qte,
               sum(x.signe * x.ht) AS ht,
               sum(x.signe * x.qte * x.cump) FILTER (WHERE x.cump > 0) AS cout_connu,
               sum(x.signe * x.qte) FILTER (WHERE x.cump IS NULL OR x.cump <= 0) AS qte_sans_cout
        FROM lignes x
        GROUP BY x.codeart_id
    ),
    -- the article's current CUMP (over its stores, weighted by their entries), for lines without one
    actuel AS (
        SELECT s.codeart_id,
               CASE WHEN sum(s.qentree) > 0 THEN sum(s.ventree) / sum(s.qentree) ELSE max(s.cump) END AS cump
        FROM stockactuel s
        WHERE s.codeart_id IN (SELECT a.codeart_id FROM parart a WHERE a.qte_sans_cout IS NOT NULL)
          AND (v_per IS NULL OR s.codeperiode_id = v_per)
        GROUP BY s.codeart_id
    ),
    couts AS (
        SELECT a.codeart_id, a.qte, a.ht,
               coalesce(a.cout_connu, 0) + coalesce(a.qte_sans_cout * c.cump, 0) AS cout
        FROM parart a
        LEFT JOIN actuel c ON c.codeart_id = a.codeart_id
    ),
    cles AS (
        SELECT c.*, CASE v_base WHEN 1 THEN c.ht WHEN 2 THEN c.qte ELSE c.cout END AS cle
        FROM couts c
    ),
    totaux AS (
        SELECT coalesce(sum(k.cle), 0) AS cle FROM cles k
    ),
    -- the rate applied to each unit of the key: a percentage of an amount, or an amount per unit
    taux AS (
        SELECT CASE v_mode
                   WHEN 0 THEN 0::numeric
                   WHEN 1 THEN v_taux
                   ELSE CASE WHEN t.cle = 0 THEN 0::numeric
                             WHEN v_base = 2 THEN (v_pool + v_poole) / t.cle
                             ELSE (v_pool + v_poole) * 100 / t.cle END
               END AS taux
        FROM totaux t
    ),
    imputes AS (
        SELECT k.*, CASE WHEN v_base = 2 THEN k.cle * t.taux ELSE k.cle * t.taux / 100 END AS chg, t.taux
        FROM cles k CROSS JOIN taux t
    )
    SELECT i.codeart_id::text, coalesce(a.codearticle, ''), coalesce(a.designation, ''),
           coalesce(ca.categorie, ''), coalesce(a.unite, ''),
           round(i.qte::numeric, 4), round(i.ht::numeric, 2),
           CASE WHEN i.qte <> 0 THEN round((i.ht / i.qte)::numeric, 4) END,
           round(i.cout::numeric, 2),
           CASE WHEN i.qte <> 0 THEN round((i.cout / i.qte)::numeric, 4) END,
           round(i.chg::numeric, 2),
           CASE WHEN i.qte <> 0 THEN round((i.chg / i.qte)::numeric, 4) END,
           round((i.cout + i.chg)::numeric, 2),
           CASE WHEN i.qte <> 0 THEN round(((i.cout + i.chg) / i.qte)::numeric, 4) END,
           round((i.ht - i.cout)::numeric, 2),
           round((i.ht - i.cout - i.chg)::numeric, 2),
           CASE WHEN i.ht <> 0 THEN round(((i.ht - i.cout - i.chg) * 100 / i.ht)::numeric, 2) END,
           round(i.taux::numeric, 4),
           round(CASE WHEN v_mode = 1 THEN sum(i.chg) OVER () ELSE v_pool END::numeric, 2),
           round(v_poole::numeric, 2),
           v_mode, v_base
    FROM imputes i
    LEFT JOIN article a ON a.id = i.codeart_id
    LEFT JOIN catarticle ca ON ca.id = a.codecat_id
    ORDER BY i.ht DESC, a.codearticle, i.codeart_id;
END
$$;

-- The default method as a JSON object (mode_imputation, base_imputation, taux_forfaitaire,
-- inclure_employes, inclure_paie); NULL while none was saved. The method belongs to the dossier:
-- the exercise is accepted for callers that name one and changes nothing.
CREATE OR REPLACE FUNCTION public.cout_revient_config_lire(p_codeperiode uuid) RETURNS jsonb
LANGUAGE sql STABLE AS $$
    SELECT jsonb_build_object('mode_imputation', c.mode_imputation, 'base_imputation', c.base_imputation,
                              'taux_forfaitaire', c.taux_forfaitaire, 'inclure_employes', c.inclure_employes,
                              'inclure_paie', c.inclure_paie)
    FROM cout_revient_config c
$$;

-- Saves the default method; an administrator of the dossier alone may (so may a session that is
-- no user of the dossier: maintenance, the superuser). Values out of their range are refused.
CREATE OR REPLACE FUNCTION public.cout_revient_config_enregistrer(p jsonb) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_admin boolean;
    v_mode  integer;
    v_base  integer;
    v_taux  numeric;
BEGIN
    SELECT coalesce((SELECT u.administrateur IS TRUE FROM utilisateurs u WHERE u.id = public.get_current_user_id()),
                    true)
    INTO v_admin;
    IF NOT v_admin THEN
        RAISE EXCEPTION 'Seul un administrateur du dossier peut enregistrer le paramétrage par défaut.';
    END IF;
    IF jsonb_typeof(p) IS DISTINCT FROM 'object'
       OR jsonb_typeof(p -> 'mode_imputation') IS DISTINCT FROM 'number'
       OR jsonb_typeof(p -> 'base_imputation') IS DISTINCT FROM 'number'
       OR jsonb_typeof(p -> 'taux_forfaitaire') IS DISTINCT FROM 'number'
       OR jsonb_typeof(p -> 'inclure_employes') IS DISTINCT FROM 'boolean'
       OR jsonb_typeof(p -> 'inclure_paie') IS DISTINCT FROM 'boolean' THEN
        RAISE EXCEPTION 'Paramétrage du coût de revient illisible.';
    END IF;
    v_mode := CASE WHEN (p ->> 'mode_imputation')::numeric IN (0, 1, 2) THEN (p ->> 'mode_imputation')::integer END;
    v_base := CASE WHEN (p ->> 'base_imputation')::numeric IN (0, 1, 2) THEN (p ->> 'base_imputation')::integer END;
    v_taux := (p ->> 'taux_forfaitaire')::numeric;
    IF v_mode IS NULL OR v_base IS NULL THEN
        RAISE EXCEPTION 'Paramétrage du coût de revient illisible : le mode et la base vont de 0 à 2.';
    END IF;
    INSERT INTO cout_revient_config (id, mode_imputation, base_imputation, taux_forfaitaire, inclure_employes,
                                     inclure_paie, iduser_id, datemodif)
    VALUES (true, v_mode, v_base, v_taux, (p ->> 'inclure_employes')::boolean, (p ->> 'inclure_paie')::boolean,
            public.get_current_user_id(), clock_timestamp())
    ON CONFLICT (id) DO UPDATE
    SET mode_imputation = EXCLUDED.mode_imputation, base_imputation = EXCLUDED.base_imputation,
        taux_forfaitaire = EXCLUDED.taux_forfaitaire, inclure_employes = EXCLUDED.inclure_employes,
        inclure_paie = EXCLUDED.inclure_paie, iduser_id = EXCLUDED.iduser_id, datemodif = EXCLUDED.datemodif;
END
$$;
