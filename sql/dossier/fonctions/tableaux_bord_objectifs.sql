-- Dashboards: the cards flagged for the home page, and the monthly objectives the objectives
-- window shows, spreads and saves (table tdb_objectif, read by tdb_objectifs for the engine).

-- ---- alerts of the home page

-- The cards flagged "alerte" of the dashboards the connected user sees: one row per flagged
-- element, with its dashboard's id, title and filters. Which of them is a card, and what it
-- signals, the program decides when it computes them.
CREATE OR REPLACE FUNCTION public.tdb_alertes()
RETURNS TABLE (tdb_id uuid, titre text, filtres jsonb, element jsonb)
LANGUAGE sql STABLE AS $$
    SELECT t.id, t.titre,
           CASE WHEN jsonb_typeof(t.config -> 'filtres') = 'object' THEN t.config -> 'filtres'
                ELSE '{}'::jsonb END,
           e.element
    FROM tdb_tableau t
    CROSS JOIN LATERAL jsonb_array_elements(CASE WHEN jsonb_typeof(t.config -> 'lignes') = 'array'
                                                 THEN t.config -> 'lignes' ELSE '[]'::jsonb END)
                       WITH ORDINALITY AS l (ligne, rang)
    CROSS JOIN LATERAL jsonb_array_elements(CASE WHEN jsonb_typeof(l.ligne -> 'elements') = 'array'
                                                 THEN l.ligne -> 'elements' ELSE '[]'::jsonb END)
                       WITH ORDINALITY AS e (element, rang)
    WHERE jsonb_typeof(e.element) = 'object'
      AND e.element -> 'alerte' = 'true'::jsonb
      AND velmor_runtime.tdb_tableau_visible(t.id)
    ORDER BY t.domaine, t.titre, t.code, t.id, l.rang, e.rang
$$;

-- ---- objectives

-- The catalogue row of a source whose measure accepts an objective; raises otherwise.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_objectif_source(p_source text, p_mesure text)
RETURNS TABLE (code text, fonction text, parametres jsonb)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    SELECT s.code, s.fonction, s.parametres
    FROM public.tdb_sources() s
    WHERE lower(s.code) = lower(btrim(coalesce(p_source, '')))
      AND EXISTS (SELECT 1
                  FROM jsonb_array_elements_text(CASE WHEN jsonb_typeof(s.parametres -> 'objectifs') = 'array'
                                                      THEN s.parametres -> 'objectifs' ELSE '[]'::jsonb END) o
                  WHERE lower(o) = lower(btrim(coalesce(p_mesure, ''))))
    LIMIT 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'La mesure « % » de la source « % » n''accepte pas d''objectif.',
            coalesce(p_mesure, ''), coalesce(p_source, '');
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.tdb_objectif_annee(p_annee integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_annee IS NULL OR p_annee NOT BETWEEN 2000 AND 2100 THEN
        RAISE EXCEPTION 'L''année des objectifs va de 2000 à 2100.';
    END IF;
END
$$;

-- The grid of a measure's objectives for one year: every store together, each store the user
-- may see, each salesman, then each store by salesman; one column per month and the year's
-- total (NULL when no month has an objective). "ligne" names the line and never changes:
-- 'tous', 'm:' store, 'c:' salesman, 'mc:' store ':' salesman. The salesmen are the third parties
-- flagged as such, and those that already have objectives of the measure that year.
CREATE OR REPLACE FUNCTION public.tdb_objectifs_grille(p_source text, p_mesure text, p_annee integer)
RETURNS TABLE (ligne text, mag_id uuid, commercial_id uuid, magasin text, commercial text,
               m01 numeric, m02 numeric, m03 numeric, m04 numeric, m05 numeric, m06 numeric,
               m07 numeric, m08 numeric, m09 numeric, m10 numeric, m11 numeric, m12 numeric, total numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_code text;
    v_mags uuid[] := velmor_runtime.tdb_magasins('{}'::jsonb);
BEGIN
    PERFORM velmor_runtime.tdb_objectif_annee(p_annee);
    SELECT s.code INTO v_code FROM velmor_runtime.tdb_objectif_source(p_source, p_mesure) s;
    RETURN QUERY
    WITH objectifs AS (
        SELECT o.mag_id, o.commercial_id, o.mois, o.objectif
        FROM tdb_objectif o
        WHERE lower(o.source) = lower(v_code) AND lower(o.mesure) = lower(btrim(p_mesure)) AND o.annee = p_annee
    ),
    magasins AS (
        SELECT m.id, m.nom FROM magazin m WHERE v_mags IS NULL OR m.id = ANY (v_mags)
    ),
    commerciaux AS (
        SELECT c.id, coalesce(nullif(c.raisonsociale, ''), c.codeclient) AS nom
        FROM client c
        WHERE (c.iscommercial AND c.datesuppression IS NULL)
           OR c.id IN (SELECT x.commercial_id FROM objectifs x)
    ),
    lignes AS (
        SELECT 1 AS niveau, 'tous' AS ligne, NULL::uuid AS mag_id, NULL::uuid AS commercial_id,
               'Tous les magasins' AS magasin, 'Tous les commerciaux' AS commercial
        UNION ALL
        SELECT 2, 'm:' || m.id, m.id, NULL, m.nom, 'Tous les commerciaux' FROM magasins m
        UNION ALL
        SELECT 3, 'c:' || c.id, NULL, c.id, 'Tous les magasins', c.nom FROM commerciaux c
        UNION ALL
        SELECT 4, 'mc:' || m.id || ':' || c.id, m.id, c.id, m.nom, c.nom FROM magasins m CROSS JOIN commerciaux c
    )
    SELECT l.ligne, l.mag_id, l.commercial_id, l.magasin, l.commercial,
           max(x.objectif) FILTER (WHERE x.mois = 1), max(x.objectif) FILTER (WHERE x.mois = 2),
           max(x.objectif) FILTER (WHERE x.mois = 3), max(x.objectif) FILTER (WHERE x.mois = 4),
           max(x.objectif) FILTER (WHERE x.mois = 5), max(x.objectif) FILTER (WHERE x.mois = 6),
           max(x.objectif) FILTER (WHERE x.mois = 7), max(x.objectif) FILTER (WHERE x.mois = 8),
           max(x.objectif) FILTER (WHERE x.mois = 9), max(x.objectif) FILTER (WHERE x.mois = 10),
           max(x.objectif) FILTER (WHERE x.mois = 11), max(x.objectif) FILTER (WHERE x.mois = 12),
           sum(x.objectif)
    FROM lignes l
    LEFT JOIN objectifs x ON x.mag_id IS NOT DISTINCT FROM l.mag_id
                         AND x.commercial_id IS NOT DISTINCT FROM l.commercial_id
    GROUP BY l.niveau, l.ligne, l.mag_id, l.commercial_id, l.magasin, l.commercial
    ORDER BY l.niveau, l.magasin, l.commercial, l.ligne;
END
$$;

-- The weights of the months of a year for spreading a yearly objective: the source's measure in
-- each month of the year before (one store, or every store the user may see), negative months
-- counting nothing. Months without figures give no row.
CREATE OR REPLACE FUNCTION public.tdb_objectifs_saisonnalite(p_source text, p_mesure text, p_annee integer,
                                                              p_mag uuid)
RETURNS TABLE (mois integer, poids numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    s        record;
    v_mesure text;
    v_req    jsonb;
BEGIN
    PERFORM velmor_runtime.tdb_objectif_annee(p_annee);
    SELECT * INTO s FROM velmor_runtime.tdb_objectif_source(p_source, p_mesure);
    IF s.fonction !~ '^tdb_[a-z0-9_]+$' THEN
        RAISE EXCEPTION 'Source de tableau de bord invalide : %', s.code;
    END IF;
    -- the measure's column as the source writes it (the objective list may differ in case)
    SELECT c ->> 'nom' INTO v_mesure
    FROM public.tdb_sources() x, jsonb_array_elements(x.colonnes) c
    WHERE x.code = s.code AND lower(c ->> 'nom') = lower(btrim(p_mesure)) AND c ->> 'role' = 'mesure'
    LIMIT 1;
    IF v_mesure IS NULL THEN
        RETURN;
    END IF;
    v_req := jsonb_build_object('periode', 'personnalisee',
                                'debut', make_date(p_annee - 1, 1, 1)::text,
                                'fin', make_date(p_annee - 1, 12, 31)::text,
                                'comparaison', 'aucune', 'axe', 'mois')
             || CASE WHEN p_mag IS NULL THEN '{}'::jsonb
                     ELSE jsonb_build_object('magasins', jsonb_build_array(p_mag::text)) END
             || coalesce(CASE WHEN jsonb_typeof(s.parametres -> 'fixes') = 'object' THEN s.parametres -> 'fixes' END,
                         '{}'::jsonb);
    RETURN QUERY EXECUTE format(
        'SELECT substr(r.cle, 6, 2)::integer, greatest(coalesce(r.%I, 0), 0)::numeric
           FROM public.%I($1) r
          WHERE r.cle ~ ''^[0-9]{4}-[0-9]{2}$''
          ORDER BY 1', v_mesure, s.fonction)
        USING v_req;
END
$$;

-- Saves the objectives of changed lines: {"source", "mesure", "annee", "lignes": [{"mag_id",
-- "commercial_id", "valeurs": [12 numbers or nulls]}]}. Each line replaces every month of its
-- store and salesman for that year; an empty month has no objective.
CREATE OR REPLACE FUNCTION public.tdb_objectifs_enregistrer(p jsonb) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_code   text;
    v_mesure text := btrim(coalesce(p ->> 'mesure', ''));
    v_annee  integer;
    l        jsonb;
    v_mag    uuid;
    v_com    uuid;
    v_mois   integer;
    v_val    jsonb;
BEGIN
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' OR jsonb_typeof(p -> 'lignes') IS DISTINCT FROM 'array'
       OR jsonb_typeof(p -> 'annee') IS DISTINCT FROM 'number' THEN
        RAISE EXCEPTION 'Enregistrement des objectifs illisible.';
    END IF;
    PERFORM velmor_runtime.tdb_exiger_droit(ARRAY['gestion.objectifs'], 'saisir les objectifs');
    v_annee := trunc((p ->> 'annee')::numeric)::integer;
    PERFORM velmor_runtime.tdb_objectif_annee(v_annee);
    SELECT s.code INTO v_code FROM velmor_runtime.tdb_objectif_source(p ->> 'source', v_mesure) s;
    FOR l IN SELECT x FROM jsonb_array_elements(p -> 'lignes') x LOOP
        IF jsonb_typeof(l) IS DISTINCT FROM 'object' OR jsonb_typeof(l -> 'valeurs') IS DISTINCT FROM 'array'
           OR jsonb_array_length(l -> 'valeurs') <> 12 THEN
            RAISE EXCEPTION 'Ligne d''objectifs illisible : douze mois attendus.';
        END IF;
        BEGIN
            v_mag := nullif(btrim(coalesce(l ->> 'mag_id', '')), '')::uuid;
            v_com := nullif(btrim(coalesce(l ->> 'commercial_id', '')), '')::uuid;
        EXCEPTION WHEN invalid_text_representation THEN
            RAISE EXCEPTION 'Ligne d''objectifs illisible : magasin ou commercial inconnu.';
        END;
        DELETE FROM tdb_objectif o
        WHERE lower(o.source) = lower(v_code) AND lower(o.mesure) = lower(v_mesure) AND o.annee = v_annee
          AND o.mag_id IS NOT DISTINCT FROM v_mag AND o.commercial_id IS NOT DISTINCT FROM v_com;
        FOR v_mois IN 1 .. 12 LOOP
            v_val := l -> 'valeurs' -> (v_mois - 1);
            CONTINUE WHEN v_val IS NULL OR jsonb_typeof(v_val) = 'null';
            IF jsonb_typeof(v_val) <> 'number' THEN
                RAISE EXCEPTION 'Objectif illisible pour le mois %.', v_mois;
            END IF;
            INSERT INTO tdb_objectif (source, mesure, mag_id, commercial_id, annee, mois, objectif)
            VALUES (v_code, v_mesure, v_mag, v_com, v_annee, v_mois, round((v_val #>> '{}')::numeric, 2));
        END LOOP;
    END LOOP;
END
$$;
