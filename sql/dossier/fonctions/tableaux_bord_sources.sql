-- The delivered dashboard sources: set-returning functions of one jsonb argument (the request of
-- the dashboard engine) over the business tables, and the objectives joined to their rows.
-- Every source keeps to the stores the user may see, narrowed to "magasins" when the request
-- names some; the keys of the rows are those the drill-down reads (ISO days "yyyy-mm-dd", months
-- "yyyy-mm", ids in lower case), "~autres" gathering the rows beyond "top" when "autres" is set.

-- ---- request helpers

-- The dates of the request: its period, or the last "jours" days up to the reference day when
-- the request (a custom source) fixes a number of days; the comparison period as tdb_periode gives
-- it, moved the same way.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_bornes(p jsonb)
RETURNS TABLE (debut date, fin date, debut_c date, fin_c date)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_jours integer := CASE WHEN jsonb_typeof(p -> 'jours') = 'number' AND (p ->> 'jours')::numeric >= 1
                            THEN least(trunc((p ->> 'jours')::numeric), 36600)::integer END;
    v_ref   date;
    v_comp  text := lower(coalesce(nullif(btrim(p ->> 'comparaison'), ''), 'n-1'));
BEGIN
    IF v_jours IS NULL THEN
        RETURN QUERY SELECT t.debut, t.fin, t.debut_comparaison, t.fin_comparaison FROM public.tdb_periode(p) t;
        RETURN;
    END IF;
    BEGIN
        v_ref := coalesce(nullif(btrim(p ->> 'reference'), '')::date, current_date);
    EXCEPTION WHEN invalid_datetime_format OR datetime_field_overflow THEN
        RAISE EXCEPTION 'Date illisible dans la période demandée.';
    END;
    debut := v_ref - (v_jours - 1);
    fin := v_ref;
    IF v_comp = 'aucune' THEN
        debut_c := NULL;
        fin_c := NULL;
    ELSIF v_comp = 'precedente' THEN
        fin_c := debut - 1;
        debut_c := debut - v_jours;
    ELSE
        debut_c := (debut - interval '1 year')::date;
        fin_c := (fin - interval '1 year')::date;
    END IF;
    RETURN NEXT;
END
$$;

-- The ids a request key lists (an array of texts); NULL when the key is absent or lists none, so
-- that no filter applies. Texts that are not ids are left out.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_ids(p jsonb, p_cle text) RETURNS uuid[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN count(*) > 0 THEN array_agg(lower(btrim(e))::uuid) END
    FROM jsonb_array_elements_text(CASE WHEN jsonb_typeof(p -> p_cle) = 'array' THEN p -> p_cle ELSE '[]'::jsonb END) e
    WHERE lower(btrim(e)) ~ '^\{?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}?$'
$$;

-- The stores a source may count: those the user may see, narrowed to the request's "magasins".
-- NULL when nothing narrows them (every store and the documents without one).
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_magasins(p jsonb) RETURNS uuid[]
LANGUAGE sql STABLE AS $$
    WITH demandes AS (SELECT velmor_runtime.tdb_ids(p, 'magasins') AS ids),
         caches AS (
             SELECT count(*) AS n FROM magazin m
             WHERE velmor_runtime.dra_attrib('dra_magazin', m.id) & 8 = 0)
    SELECT CASE
               WHEN d.ids IS NULL AND c.n = 0 THEN NULL
               ELSE coalesce((SELECT array_agg(m.id) FROM magazin m
                              WHERE (d.ids IS NULL OR m.id = ANY (d.ids))
                                AND velmor_runtime.dra_attrib('dra_magazin', m.id) & 8 <> 0), '{}')
           END
    FROM demandes d, caches c
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.tdb_entier(p jsonb, p_cle text, p_defaut integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN jsonb_typeof(p -> p_cle) = 'number'
                THEN greatest(least(trunc((p ->> p_cle)::numeric), 1000000), 0)::integer
                ELSE p_defaut END
$$;

-- The key of a row on an axis. STABLE like to_char, so that the planner writes it into the
-- calling query instead of calling it for every row; PARALLEL SAFE, or no source could scan its
-- documents in parallel.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_cle(p_axe text, p_jour date, p_tiers uuid, p_mag uuid,
                                                  p_com uuid, p_rep uuid, p_cat uuid, p_art uuid, p_fam uuid)
RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE p_axe
               WHEN 'total' THEN 'total'
               WHEN 'jour' THEN to_char(p_jour, 'YYYY-MM-DD')
               WHEN 'semaine' THEN to_char(p_jour, 'IYYY-"S"IW')
               WHEN 'mois' THEN to_char(p_jour, 'YYYY-MM')
               WHEN 'client' THEN p_tiers::text
               WHEN 'fournisseur' THEN p_tiers::text
               WHEN 'magasin' THEN p_mag::text
               WHEN 'commercial' THEN p_com::text
               WHEN 'representant' THEN p_rep::text
               WHEN 'categorie' THEN p_cat::text
               WHEN 'nature' THEN p_cat::text
               WHEN 'article' THEN p_art::text
               WHEN 'famille' THEN p_fam::text
           END
$$;

-- What a row's key shows on an axis.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_libelle(p_axe text, p_cle text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE
               WHEN p_cle IS NULL THEN NULL
               WHEN p_cle = '~autres' THEN 'Autres'
               WHEN p_cle = '' THEN 'Non renseigné'
               WHEN p_axe = 'total' THEN 'Total'
               WHEN p_axe = 'jour' THEN to_char(p_cle::date, 'DD/MM/YYYY')
               WHEN p_axe = 'semaine' THEN 'Semaine ' || substr(p_cle, 7) || ' ' || left(p_cle, 4)
               WHEN p_axe = 'mois' THEN substr(p_cle, 6, 2) || '/' || left(p_cle, 4)
               WHEN p_axe IN ('client', 'fournisseur', 'commercial', 'representant') THEN
                   (SELECT coalesce(nullif(c.raisonsociale, ''), c.codeclient) FROM client c WHERE c.id = p_cle::uuid)
               WHEN p_axe = 'magasin' THEN (SELECT m.nom FROM magazin m WHERE m.id = p_cle::uuid)
               WHEN p_axe IN ('categorie', 'nature') THEN (SELECT k.categorie FROM catfacture k WHERE k.id = p_cle::uuid)
               WHEN p_axe = 'article' THEN (SELECT a.designation FROM article a WHERE a.id = p_cle::uuid)
               WHEN p_axe = 'famille' THEN (SELECT k.categorie FROM catarticle k WHERE k.id = p_cle::uuid)
               WHEN p_axe = 'tresorerie' THEN
                   (SELECT coalesce(nullif(t.nombanque, ''), t.nocompte) FROM tresorerie t WHERE t.id = p_cle::uuid)
               ELSE p_cle
           END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.tdb_exiger_axe(p_axe text, p_axes text[]) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_axe IS NOT NULL AND p_axe <> 'total' AND NOT p_axe = ANY (p_axes) THEN
        RAISE EXCEPTION 'Cette source ne se détaille pas par « % ».', p_axe;
    END IF;
END
$$;

-- ---- documents: sales, margin, purchases, charges

-- The documents of a family over the request's period and its comparison period, by the
-- request's axes: amount excluding tax, documents, and for the lines the cost at the weighted
-- average cost and the amount whose cost is known. Credit notes count negatively. The rows are
-- ranked by amount (the first axis alone when there are two); beyond "top" they are left out or,
-- with "autres", gathered in "~autres".
--   p_famille: 'ventes' (kinds 1 and 2), 'marge' (their lines), 'achats' (kinds 3, 4 and 5),
--   'charges' (kind 15). Turnover "comptable" counts the categories flagged as turnover, "livre"
--   (the default) the categories that move stock; charges count every category.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_documents(p jsonb, p_famille text, p_axes text[])
RETURNS TABLE (cle text, libelle text, cle2 text, libelle2 text, montant numeric, montant_c numeric,
               nb bigint, nb_c bigint, cout numeric, cout_c numeric, ht_connu numeric, ca text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    b        record;
    v_axe    text := lower(coalesce(nullif(btrim(p ->> 'axe'), ''), 'total'));
    v_axe2   text := lower(nullif(btrim(p ->> 'axe2'), ''));
    v_ca     text := CASE WHEN p_famille = 'charges' THEN 'tout'
                          WHEN p_famille <> 'marge' AND p ->> 'ca' = 'comptable' THEN 'comptable'
                          ELSE 'livre' END;
    v_types  integer[] := CASE p_famille WHEN 'achats' THEN ARRAY[3, 4, 5] WHEN 'charges' THEN ARRAY[15]
                                         ELSE ARRAY[1, 2] END;
    v_mags   uuid[] := velmor_runtime.tdb_magasins(p);
    v_cats   uuid[] := velmor_runtime.tdb_ids(p, 'categories');
    v_cattie uuid[] := velmor_runtime.tdb_ids(p, 'categoriesTiers');
    v_coms   uuid[] := velmor_runtime.tdb_ids(p, 'commerciaux');
    v_fams   uuid[] := velmor_runtime.tdb_ids(p, 'familles');
    v_top    integer := velmor_runtime.tdb_entier(p, 'top', 0);
    v_autres boolean := (p -> 'autres') = 'true'::jsonb;
    v_lignes boolean;
    v_temps  boolean;
    v_decale interval;
    -- which of a document's values the axes read: the others are left out of the first grouping
    v_axes   text[];
    u_jour   boolean;
    u_tiers  boolean;
    u_mag    boolean;
    u_com    boolean;
    u_rep    boolean;
    u_cat    boolean;
BEGIN
    PERFORM velmor_runtime.tdb_exiger_axe(v_axe, p_axes);
    PERFORM velmor_runtime.tdb_exiger_axe(v_axe2, p_axes);
    SELECT * INTO b FROM velmor_runtime.tdb_bornes(p);
    v_lignes := p_famille = 'marge' OR v_fams IS NOT NULL OR v_axe IN ('article', 'famille')
                OR coalesce(v_axe2, '') IN ('article', 'famille');
    v_temps := v_axe IN ('jour', 'semaine', 'mois');
    v_axes := ARRAY[v_axe, coalesce(v_axe2, 'total')];
    u_jour := v_axes && ARRAY['jour', 'semaine', 'mois'];
    u_tiers := v_axes && ARRAY['client', 'fournisseur'];
    u_mag := 'magasin' = ANY (v_axes);
    u_com := 'commercial' = ANY (v_axes);
    u_rep := 'representant' = ANY (v_axes);
    u_cat := v_axes && ARRAY['categorie', 'nature'];
    -- the comparison's documents are dated onto the period, so that a day or a month meets its
    -- own comparison
    v_decale := CASE WHEN b.debut_c IS NULL THEN interval '0'
                     WHEN lower(coalesce(p ->> 'comparaison', '')) = 'precedente' THEN (b.debut - b.debut_c) * interval '1 day'
                     ELSE interval '1 year' END;
    RETURN QUERY
    WITH docs AS (
        SELECT 0 AS cote, f.id, f.datefact::date AS jour, f.codecli_id, f.mag_id, f.commercial_id,
               f.coderep_id, f.codecat_id, CASE WHEN f.typex IN (2, 4) THEN -1 ELSE 1 END AS signe,
               f.montantht
        FROM facture f
        WHERE f.datesuppression IS NULL AND f.typex = ANY (v_types)
          AND f.datefact >= b.debut AND f.datefact < b.fin + 1
        UNION ALL
        SELECT 1, f.id, (f.datefact + v_decale)::date, f.codecli_id, f.mag_id, f.commercial_id,
               f.coderep_id, f.codecat_id, CASE WHEN f.typex IN (2, 4) THEN -1 ELSE 1 END, f.montantht
        FROM facture f
        WHERE b.debut_c IS NOT NULL AND f.datesuppression IS NULL AND f.typex = ANY (v_types)
          AND f.datefact >= b.debut_c AND f.datefact < b.fin_c + 1
    ),
    retenus AS NOT MATERIALIZED (
        SELECT d.*
        FROM docs d
        JOIN catfacture k ON k.id = d.codecat_id
        WHERE (v_ca = 'tout' OR (v_ca = 'comptable' AND k.flgca) OR (v_ca = 'livre' AND NOT k.flgnostock))
          AND (v_mags IS NULL OR d.mag_id = ANY (v_mags))
          AND (v_cats IS NULL OR d.codecat_id = ANY (v_cats))
          AND (v_coms IS NULL OR d.commercial_id = ANY (v_coms))
          AND (v_cattie IS NULL OR EXISTS (SELECT 1 FROM client c WHERE c.id = d.codecli_id
                                                                   AND c.codecat_id = ANY (v_cattie)))
    ),
    -- documents alone: summed first by the raw values the axes read (a day, a third party, a
    -- store...), a hash grouping without keys to build, then keyed
    bruts AS (
        SELECT r.cote, CASE WHEN u_jour THEN r.jour END AS jour, CASE WHEN u_tiers THEN r.codecli_id END AS tiers,
               CASE WHEN u_mag THEN r.mag_id END AS mag, CASE WHEN u_com THEN r.commercial_id END AS com,
               CASE WHEN u_rep THEN r.coderep_id END AS rep, CASE WHEN u_cat THEN r.codecat_id END AS cat,
               sum(r.signe * r.montantht) AS ht, count(*) AS n
        FROM retenus r
        WHERE NOT v_lignes
        GROUP BY 1, 2, 3, 4, 5, 6, 7
    ),
    lignes AS (
        SELECT r.cote, r.id, r.jour, r.codecli_id, r.mag_id, r.commercial_id, r.coderep_id, r.codecat_id,
               l.codeart_id, a.codecat_id AS famille_id, r.signe * coalesce(l.montantht, 0) AS ht,
               r.signe * coalesce(l.quantite, 0) * coalesce(l.cump, 0) AS cout, coalesce(l.cump, 0) > 0 AS connu
        FROM retenus r
        JOIN listfacture l ON l.codefact_id = r.id AND l.datesuppression IS NULL
        LEFT JOIN article a ON a.id = l.codeart_id
        WHERE v_lignes AND (v_fams IS NULL OR a.codecat_id = ANY (v_fams))
    ),
    agreges AS (
        SELECT coalesce(velmor_runtime.tdb_cle(v_axe, x.jour, x.tiers, x.mag, x.com, x.rep, x.cat, NULL, NULL), '') AS k1,
               CASE WHEN v_axe2 IS NOT NULL
                    THEN coalesce(velmor_runtime.tdb_cle(v_axe2, x.jour, x.tiers, x.mag, x.com, x.rep, x.cat, NULL, NULL), '')
               END AS k2,
               coalesce(sum(x.ht) FILTER (WHERE x.cote = 0), 0) AS m,
               coalesce(sum(x.ht) FILTER (WHERE x.cote = 1), 0) AS mc,
               coalesce(sum(x.n) FILTER (WHERE x.cote = 0), 0) AS n,
               coalesce(sum(x.n) FILTER (WHERE x.cote = 1), 0) AS nc,
               0::float8 AS c, 0::float8 AS cc, 0::numeric AS hc
        FROM bruts x
        GROUP BY 1, 2
        UNION ALL
        -- with lines a document counts once in each row it reaches
        SELECT coalesce(velmor_runtime.tdb_cle(v_axe, x.jour, x.codecli_id, x.mag_id, x.commercial_id, x.coderep_id,
                                               x.codecat_id, x.codeart_id, x.famille_id), ''),
               CASE WHEN v_axe2 IS NOT NULL
                    THEN coalesce(velmor_runtime.tdb_cle(v_axe2, x.jour, x.codecli_id, x.mag_id, x.commercial_id,
                                                         x.coderep_id, x.codecat_id, x.codeart_id, x.famille_id), '')
               END,
               coalesce(sum(x.ht) FILTER (WHERE x.cote = 0), 0),
               coalesce(sum(x.ht) FILTER (WHERE x.cote = 1), 0),
               count(DISTINCT x.id) FILTER (WHERE x.cote = 0),
               count(DISTINCT x.id) FILTER (WHERE x.cote = 1),
               coalesce(sum(x.cout) FILTER (WHERE x.cote = 0), 0),
               coalesce(sum(x.cout) FILTER (WHERE x.cote = 1), 0),
               coalesce(sum(x.ht) FILTER (WHERE x.cote = 0 AND x.connu), 0)
        FROM lignes x
        GROUP BY 1, 2
    ),
    -- a total answers one row even over a period without documents
    complets AS (
        SELECT * FROM agreges
        UNION ALL
        SELECT 'total', NULL, 0, 0, 0, 0, 0, 0, 0
        WHERE v_axe = 'total' AND v_axe2 IS NULL AND NOT EXISTS (SELECT 1 FROM agreges)
    ),
    rangs AS (
        SELECT t.k1, row_number() OVER (ORDER BY t.total DESC, t.k1) AS rang
        FROM (SELECT k1, sum(m) AS total FROM complets GROUP BY k1) t
    ),
    classes AS (
        SELECT CASE WHEN v_top > 0 AND r.rang > v_top THEN '~autres' ELSE a.k1 END AS k1, a.k2,
               CASE WHEN v_top > 0 AND r.rang > v_top THEN v_top + 1 ELSE r.rang END AS rang,
               a.m, a.mc, a.n, a.nc, a.c, a.cc, a.hc
        FROM complets a
        JOIN rangs r ON r.k1 = a.k1
        WHERE v_top = 0 OR r.rang <= v_top OR v_autres
    )
    SELECT q.k1, velmor_runtime.tdb_libelle(v_axe, q.k1), q.k2, velmor_runtime.tdb_libelle(v_axe2, q.k2),
           round(sum(q.m)::numeric, 2), round(sum(q.mc)::numeric, 2), sum(q.n)::bigint, sum(q.nc)::bigint,
           round(sum(q.c)::numeric, 2), round(sum(q.cc)::numeric, 2), round(sum(q.hc)::numeric, 2), v_ca
    FROM classes q
    GROUP BY q.k1, q.k2, q.rang
    ORDER BY CASE WHEN v_temps THEN q.k1 END, q.rang, sum(q.m) DESC, q.k2;
END
$$;

DROP FUNCTION IF EXISTS public.tdb_ventes(jsonb);
CREATE FUNCTION public.tdb_ventes(p jsonb)
RETURNS TABLE (cle text, libelle text, cle2 text, libelle2 text, ca numeric, comparaison numeric,
               nb_documents bigint, nb_documents_comparaison bigint, panier numeric, origine text)
LANGUAGE sql STABLE AS $$
    SELECT d.cle, d.libelle, d.cle2, d.libelle2, d.montant, d.montant_c, d.nb, d.nb_c,
           CASE WHEN d.nb > 0 THEN round(d.montant / d.nb, 2) END,
           CASE d.ca WHEN 'comptable' THEN 'documents' ELSE 'livre' END
    FROM velmor_runtime.tdb_documents(p, 'ventes', ARRAY['jour', 'semaine', 'mois', 'client', 'magasin', 'commercial',
                                                         'representant', 'categorie', 'article', 'famille']) d
$$;

DROP FUNCTION IF EXISTS public.tdb_marge(jsonb);
CREATE FUNCTION public.tdb_marge(p jsonb)
RETURNS TABLE (cle text, libelle text, cle2 text, libelle2 text, ht numeric, cout numeric, marge numeric,
               marge_comparaison numeric, taux numeric, taux_comparaison numeric, couverture numeric,
               origine text)
LANGUAGE sql STABLE AS $$
    SELECT d.cle, d.libelle, d.cle2, d.libelle2, d.montant, d.cout, d.montant - d.cout, d.montant_c - d.cout_c,
           CASE WHEN abs(d.montant) >= 0.005 THEN round((d.montant - d.cout) / d.montant, 4) END,
           CASE WHEN abs(d.montant_c) >= 0.005 THEN round((d.montant_c - d.cout_c) / d.montant_c, 4) END,
           CASE WHEN abs(d.montant) >= 0.005 THEN round(d.ht_connu / d.montant, 4) END,
           'livre'
    FROM velmor_runtime.tdb_documents(p, 'marge', ARRAY['jour', 'semaine', 'mois', 'client', 'magasin', 'commercial',
                                                        'representant', 'categorie', 'article', 'famille']) d
$$;

DROP FUNCTION IF EXISTS public.tdb_achats(jsonb);
CREATE FUNCTION public.tdb_achats(p jsonb)
RETURNS TABLE (cle text, libelle text, cle2 text, libelle2 text, montant numeric, comparaison numeric,
               nb_documents bigint, origine text)
LANGUAGE sql STABLE AS $$
    SELECT d.cle, d.libelle, d.cle2, d.libelle2, d.montant, d.montant_c, d.nb,
           CASE d.ca WHEN 'comptable' THEN 'achats' ELSE 'entrees' END
    FROM velmor_runtime.tdb_documents(p, 'achats', ARRAY['jour', 'semaine', 'mois', 'fournisseur', 'magasin',
                                                         'categorie', 'article', 'famille']) d
$$;

DROP FUNCTION IF EXISTS public.tdb_charges(jsonb);
CREATE FUNCTION public.tdb_charges(p jsonb)
RETURNS TABLE (cle text, libelle text, cle2 text, libelle2 text, montant numeric, comparaison numeric,
               nb_documents bigint)
LANGUAGE sql STABLE AS $$
    SELECT d.cle, d.libelle, d.cle2, d.libelle2, d.montant, d.montant_c, d.nb
    FROM velmor_runtime.tdb_documents(p, 'charges', ARRAY['nature', 'mois', 'fournisseur', 'magasin']) d
$$;

-- ---- receivables, treasury, dormant stock: states on the reference day

-- What clients owe on the reference day, per unpaid sales invoice (kinds 1 and 22, less what was
-- paid with it), by age of the invoice: "0-30", "31-60", "61-90", "plus90" days.
DROP FUNCTION IF EXISTS public.tdb_creances(jsonb);
CREATE FUNCTION public.tdb_creances(p jsonb)
RETURNS TABLE (cle text, libelle text, montant numeric, plus90 numeric, nb_factures bigint, origine text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_axe    text := lower(coalesce(nullif(btrim(p ->> 'axe'), ''), 'total'));
    v_mags   uuid[] := velmor_runtime.tdb_magasins(p);
    v_coms   uuid[] := velmor_runtime.tdb_ids(p, 'commerciaux');
    v_cattie uuid[] := velmor_runtime.tdb_ids(p, 'categoriesTiers');
    v_top    integer := velmor_runtime.tdb_entier(p, 'top', 0);
    v_autres boolean := (p -> 'autres') = 'true'::jsonb;
    v_ref    date;
BEGIN
    PERFORM velmor_runtime.tdb_exiger_axe(v_axe, ARRAY['client', 'magasin', 'commercial', 'tranche']);
    SELECT b.fin INTO v_ref FROM velmor_runtime.tdb_bornes(p || '{"periode":"jour"}'::jsonb - 'jours') b;
    RETURN QUERY
    WITH dus AS (
        SELECT f.id, f.codecli_id, f.mag_id, f.commercial_id, (v_ref - f.datefact::date) AS age,
               (f.ttc - f.montantpaye)::numeric AS reste
        FROM facture f
        WHERE f.datesuppression IS NULL AND f.typex IN (1, 22) AND f.datefact < v_ref + 1
          AND f.ttc - f.montantpaye >= 0.005
          AND (v_mags IS NULL OR f.mag_id = ANY (v_mags))
          AND (v_coms IS NULL OR f.commercial_id = ANY (v_coms))
          AND (v_cattie IS NULL OR EXISTS (SELECT 1 FROM client c WHERE c.id = f.codecli_id
                                                                   AND c.codecat_id = ANY (v_cattie)))
    ),
    agreges AS (
        SELECT coalesce(CASE v_axe
                            WHEN 'total' THEN 'total'
                            WHEN 'client' THEN d.codecli_id::text
                            WHEN 'magasin' THEN d.mag_id::text
                            WHEN 'commercial' THEN d.commercial_id::text
                            ELSE CASE WHEN d.age <= 30 THEN '0-30' WHEN d.age <= 60 THEN '31-60'
                                      WHEN d.age <= 90 THEN '61-90' ELSE 'plus90' END
                        END, '') AS k,
               sum(d.reste) AS m, coalesce(sum(d.reste) FILTER (WHERE d.age > 90), 0) AS m90, count(*) AS n
        FROM dus d
        GROUP BY 1
        UNION ALL
        SELECT 'total', 0, 0, 0 WHERE v_axe = 'total' AND NOT EXISTS (SELECT 1 FROM dus)
    ),
    rangs AS (
        SELECT a.*, row_number() OVER (ORDER BY CASE WHEN v_axe = 'tranche' THEN 0 ELSE -a.m END, a.k) AS rang
        FROM agreges a
    )
    SELECT r.k, CASE WHEN v_axe = 'tranche' THEN
                         CASE r.k WHEN 'plus90' THEN 'Plus de 90 jours' ELSE r.k || ' jours' END
                     ELSE velmor_runtime.tdb_libelle(v_axe, r.k) END,
           round(sum(r.m), 2), round(sum(r.m90), 2), sum(r.n)::bigint, 'factures'
    FROM (SELECT CASE WHEN v_top > 0 AND x.rang > v_top THEN '~autres' ELSE x.k END AS k,
                 CASE WHEN v_top > 0 AND x.rang > v_top THEN v_top + 1 ELSE x.rang END AS rang, x.m, x.m90, x.n
          FROM rangs x
          WHERE v_top = 0 OR x.rang <= v_top OR v_autres) r
    GROUP BY r.k, r.rang
    ORDER BY r.rang;
END
$$;

-- The balance of each treasury account on the reference day (its movements of the exercise the
-- session works in, every movement without one), with what came in and went out over the period.
DROP FUNCTION IF EXISTS public.tdb_tresorerie(jsonb);
CREATE FUNCTION public.tdb_tresorerie(p jsonb)
RETURNS TABLE (cle text, libelle text, solde numeric, entrees numeric, sorties numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    b       record;
    v_axe   text := lower(coalesce(nullif(btrim(p ->> 'axe'), ''), 'total'));
    v_mags  uuid[] := velmor_runtime.tdb_magasins(p);
    v_exo   uuid := public.get_current_period_id();
BEGIN
    PERFORM velmor_runtime.tdb_exiger_axe(v_axe, ARRAY['tresorerie']);
    SELECT * INTO b FROM velmor_runtime.tdb_bornes(p);
    RETURN QUERY
    WITH mvts AS (
        SELECT m.codetresor_id, m.datefact::date AS jour, (m.debit - m.credit)::numeric AS net,
               m.debit::numeric AS debit, m.credit::numeric AS credit
        FROM tresormvt m
        LEFT JOIN facture f ON f.id = m.codefact_id
        WHERE m.datefact < b.fin + 1
          AND (v_exo IS NULL OR m.codeperiode_id = v_exo)
          AND (v_mags IS NULL OR f.mag_id = ANY (v_mags))
    ),
    -- the accounts the user may see, asked once each
    visibles AS (
        SELECT t.id FROM tresorerie t WHERE velmor_runtime.dra_attrib('dra_tresorerie', t.id) & 8 <> 0
    ),
    comptes AS (
        SELECT t.id, coalesce(sum(x.net), 0) AS solde,
               coalesce(sum(x.debit) FILTER (WHERE x.jour >= b.debut), 0) AS entrees,
               coalesce(sum(x.credit) FILTER (WHERE x.jour >= b.debut), 0) AS sorties
        FROM visibles t
        LEFT JOIN mvts x ON x.codetresor_id = t.id
        GROUP BY t.id
    )
    SELECT CASE WHEN v_axe = 'tresorerie' THEN c.id::text ELSE 'total' END,
           CASE WHEN v_axe = 'tresorerie' THEN velmor_runtime.tdb_libelle('tresorerie', c.id::text) ELSE 'Total' END,
           round(sum(c.solde), 2), round(sum(c.entrees), 2), round(sum(c.sorties), 2)
    FROM (SELECT * FROM comptes
          UNION ALL
          SELECT NULL, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM comptes)) c
    WHERE v_axe = 'total' OR c.id IS NOT NULL
    GROUP BY 1, 2
    ORDER BY 3 DESC, 1;
END
$$;

-- The articles in stock on the reference day whose last exit is older than "jours" days (90 by
-- default; never: the first entry counts), valued at their weighted average cost. When some of
-- them have no known cost, "avertissement" says the value is partial.
DROP FUNCTION IF EXISTS public.tdb_stock_dormant(jsonb);
CREATE FUNCTION public.tdb_stock_dormant(p jsonb)
RETURNS TABLE (cle text, libelle text, quantite numeric, valeur numeric, jours integer, nb_articles bigint,
               avertissement text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_axe    text := lower(coalesce(nullif(btrim(p ->> 'axe'), ''), 'total'));
    v_mags   uuid[] := velmor_runtime.tdb_magasins(p);
    v_fams   uuid[] := velmor_runtime.tdb_ids(p, 'familles');
    v_jours  integer := greatest(velmor_runtime.tdb_entier(p, 'jours', 90), 1);
    v_top    integer := velmor_runtime.tdb_entier(p, 'top', 0);
    v_autres boolean := (p -> 'autres') = 'true'::jsonb;
    v_ref    date;
BEGIN
    PERFORM velmor_runtime.tdb_exiger_axe(v_axe, ARRAY['article', 'famille', 'magasin']);
    SELECT b.fin INTO v_ref FROM velmor_runtime.tdb_bornes(p || '{"periode":"jour"}'::jsonb - 'jours') b;
    RETURN QUERY
    WITH stocks AS (
        SELECT m.codeart_id, CASE WHEN v_axe = 'magasin' THEN m.mag_id END AS mag_id,
               sum(m.quantite) AS qte,
               max(m.datemvt) FILTER (WHERE m.quantite < 0) AS derniere_sortie,
               min(m.datemvt) AS premiere,
               sum(m.quantite * m.coutunit) FILTER (WHERE m.quantite > 0) AS valeur_entrees,
               sum(m.quantite) FILTER (WHERE m.quantite > 0) AS qte_entrees
        FROM mvtstockart m
        WHERE m.datemvt < v_ref + 1
          AND (v_mags IS NULL OR m.mag_id = ANY (v_mags))
        GROUP BY 1, 2
    ),
    dormants AS (
        SELECT s.codeart_id, s.mag_id, a.codecat_id AS famille_id, s.qte::numeric AS qte,
               (v_ref - coalesce(s.derniere_sortie, s.premiere)::date) AS age,
               CASE WHEN s.qte_entrees > 0 AND s.valeur_entrees > 0
                    THEN (s.valeur_entrees / s.qte_entrees)::numeric END AS cump
        FROM stocks s
        JOIN article a ON a.id = s.codeart_id AND a.datesuppression IS NULL
        WHERE s.qte > 0.0005
          AND coalesce(s.derniere_sortie, s.premiere) < v_ref + 1 - v_jours
          AND (v_fams IS NULL OR a.codecat_id = ANY (v_fams))
    ),
    agreges AS (
        SELECT coalesce(velmor_runtime.tdb_cle(v_axe, NULL, NULL, d.mag_id, NULL, NULL, NULL, d.codeart_id,
                                               d.famille_id), '') AS k,
               sum(d.qte) AS q, sum(d.qte * coalesce(d.cump, 0)) AS v, max(d.age) AS age, count(*) AS n,
               count(*) FILTER (WHERE d.cump IS NULL) AS sans_cout
        FROM dormants d
        GROUP BY 1
        UNION ALL
        SELECT 'total', 0, 0, NULL, 0, 0 WHERE v_axe = 'total' AND NOT EXISTS (SELECT 1 FROM dormants)
    ),
    rangs AS (SELECT a.*, row_number() OVER (ORDER BY a.v DESC, a.k) AS rang FROM agreges a),
    classes AS (
        SELECT CASE WHEN v_top > 0 AND r.rang > v_top THEN '~autres' ELSE r.k END AS k,
               CASE WHEN v_top > 0 AND r.rang > v_top THEN v_top + 1 ELSE r.rang END AS rang, r.q, r.v, r.age,
               r.n, r.sans_cout
        FROM rangs r
        WHERE v_top = 0 OR r.rang <= v_top OR v_autres
    )
    SELECT c.k, velmor_runtime.tdb_libelle(v_axe, c.k), round(sum(c.q), 3), round(sum(c.v), 2), max(c.age)::integer,
           sum(c.n)::bigint,
           CASE WHEN sum(c.sans_cout) > 0
                THEN 'Coût inconnu pour ' || sum(c.sans_cout) || ' article(s) : la valeur est partielle.' END
    FROM classes c
    GROUP BY c.k, c.rang
    ORDER BY c.rang;
END
$$;

-- ---- objectives

-- The objective of each row key of a request, for the measure it names ("objectif": {"source",
-- "mesure"}), over its period: per month, the objective of every store, else the sum over the
-- stores, else over the salesmen, else over the stores by salesman; a month partly in the period
-- counts for the share of its days. Keys: "total", months "yyyy-mm", stores, salesmen. With
-- "magasins", only objectives of those stores count.
CREATE OR REPLACE FUNCTION public.tdb_objectifs(p jsonb)
RETURNS TABLE (cle text, objectif numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    b        record;
    v_source text := lower(coalesce(p -> 'objectif' ->> 'source', ''));
    v_mesure text := lower(coalesce(p -> 'objectif' ->> 'mesure', ''));
    v_axe    text := lower(coalesce(nullif(btrim(p ->> 'axe'), ''), 'total'));
    v_mags   uuid[] := velmor_runtime.tdb_ids(p, 'magasins');
BEGIN
    IF v_source = '' OR v_mesure = '' OR v_axe NOT IN ('total', 'mois', 'magasin', 'commercial') THEN
        RETURN;
    END IF;
    SELECT * INTO b FROM velmor_runtime.tdb_bornes(p);
    RETURN QUERY
    WITH mois AS (
        SELECT m::date AS debut, (m + interval '1 month')::date - 1 AS fin
        FROM generate_series(date_trunc('month', b.debut), b.fin, interval '1 month') m
    ),
    parts AS (
        SELECT extract(year FROM m.debut)::integer AS annee, extract(month FROM m.debut)::integer AS mois,
               m.debut,
               ((least(m.fin, b.fin) - greatest(m.debut, b.debut) + 1)::numeric / (m.fin - m.debut + 1)) AS part
        FROM mois m
    ),
    lignes AS (
        SELECT o.annee, o.mois, o.mag_id, o.commercial_id, o.objectif,
               CASE WHEN o.mag_id IS NULL AND o.commercial_id IS NULL THEN 1
                    WHEN o.commercial_id IS NULL THEN 2
                    WHEN o.mag_id IS NULL THEN 3 ELSE 4 END AS niveau
        FROM tdb_objectif o
        JOIN parts x ON x.annee = o.annee AND x.mois = o.mois
        WHERE lower(o.source) = v_source AND lower(o.mesure) = v_mesure
          AND (v_mags IS NULL OR o.mag_id = ANY (v_mags))
    ),
    -- the level a month takes: the first that has a row, among those the axis can split
    niveaux AS (
        SELECT l.annee, l.mois, min(l.niveau) AS niveau
        FROM lignes l
        WHERE CASE v_axe WHEN 'magasin' THEN l.niveau IN (2, 4)
                         WHEN 'commercial' THEN l.niveau IN (3, 4)
                         ELSE true END
        GROUP BY l.annee, l.mois
    )
    SELECT CASE v_axe WHEN 'total' THEN 'total'
                      WHEN 'mois' THEN to_char(x.debut, 'YYYY-MM')
                      WHEN 'magasin' THEN l.mag_id::text
                      ELSE l.commercial_id::text END,
           round(sum(l.objectif * x.part), 2)
    FROM lignes l
    JOIN niveaux n ON n.annee = l.annee AND n.mois = l.mois AND n.niveau = l.niveau
    JOIN parts x ON x.annee = l.annee AND x.mois = l.mois
    GROUP BY 1;
END
$$;
