-- The empty GUID stands for "no filter" in the lists' parameters.
CREATE OR REPLACE FUNCTION velmor_runtime.guid_filtre(p uuid) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(p, '00000000-0000-0000-0000-000000000000'::uuid)
$$;

-- The next number of a production category as text. Without p_save the counter is only read, so
-- a number shown on a new record costs nothing; with it the counter advances. A number that a
-- live record of the category already carries is passed over.
CREATE OR REPLACE FUNCTION public.getlastnumprod(p_cat uuid, p_dt timestamptz, p_save boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt  text := coalesce((SELECT nullif(btrim(c.fmtcode), '') FROM catproduction c WHERE c.id = p_cat),
                            'PRD#####');
    v_dt   timestamptz := coalesce(p_dt, now());
    v_n    integer;
    v_num  text;
BEGIN
    IF coalesce(p_save, false) THEN
        v_n := public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_dt);
    ELSE
        v_n := public.compteur_lire(v_fmt, '', v_dt) + 1;
    END IF;
    LOOP
        v_num := public.fn_format_code(v_fmt, v_n, '', v_dt);
        EXIT WHEN NOT EXISTS (SELECT 1 FROM production p
                              WHERE p.codecat_id IS NOT DISTINCT FROM p_cat AND p.numprod = v_num
                                AND p.datesuppression IS NULL);
        IF coalesce(p_save, false) THEN
            v_n := public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_dt);
        ELSE
            v_n := v_n + 1;
        END IF;
    END LOOP;
    RETURN v_num;
END
$$;

-- The production documents of an exercise, one row per document and produced article.
-- p_mode: -2 every document, -1 those linked to no record, 0 those linked to a record (to
-- p_prod when given).
CREATE OR REPLACE FUNCTION public.listdocprod(p_mode integer, p_prod uuid, p_cat uuid, p_datedeb timestamptz,
                                              p_datefin timestamptz, p_periode uuid)
RETURNS TABLE (id uuid, numfact text, datefact timestamp, libelle text, codeart uuid, codearticle text,
               reference text, designation text, unite text, quantite double precision,
               montantht double precision, montantcharge double precision, chargeglobale double precision,
               numprod text, dateprod timestamp, titre text)
LANGUAGE sql STABLE AS $$
    WITH docs AS (
        SELECT f.id, f.numfact, f.datefact, f.designation AS libelle, lp.codeprod_id
        FROM facture f
        LEFT JOIN LATERAL (
            SELECT l.codeprod_id FROM lien_production_fact l
            JOIN production p ON p.id = l.codeprod_id AND p.datesuppression IS NULL
            WHERE l.codefact_id = f.id AND l.datesuppression IS NULL
            ORDER BY p.numprod LIMIT 1) lp ON true
        WHERE f.typex = 9 AND f.datesuppression IS NULL
          AND (velmor_runtime.guid_filtre(p_cat) IS NULL OR f.codecat_id = p_cat)
          AND (velmor_runtime.guid_filtre(p_periode) IS NULL OR f.codeperiode_id = p_periode)
          AND (p_datedeb IS NULL OR f.datefact >= p_datedeb)
          AND (p_datefin IS NULL OR f.datefact <= p_datefin)
          AND CASE coalesce(p_mode, -2)
                  WHEN -1 THEN lp.codeprod_id IS NULL
                  WHEN 0 THEN EXISTS (SELECT 1 FROM lien_production_fact l
                                      JOIN production p ON p.id = l.codeprod_id AND p.datesuppression IS NULL
                                      WHERE l.codefact_id = f.id AND l.datesuppression IS NULL
                                        AND (velmor_runtime.guid_filtre(p_prod) IS NULL
                                             OR l.codeprod_id = p_prod))
                  ELSE true
              END)
    SELECT d.id, d.numfact, d.datefact, d.libelle, lf.codeart_id, a.codearticle, a.reference, a.designation,
           a.unite, sum(lf.quantite), sum(lf.montantht), sum(coalesce(lf.montantcharge, 0)),
           sum(coalesce(lf.chargeglobale, 0)),
           p.numprod, p.dateprod, p.designation
    FROM docs d
    JOIN listfacture lf ON lf.codefact_id = d.id AND lf.typex = 9 AND lf.datesuppression IS NULL
    LEFT JOIN article a ON a.id = lf.codeart_id
    LEFT JOIN production p ON p.id = CASE WHEN coalesce(p_mode, -2) = 0
                                               AND velmor_runtime.guid_filtre(p_prod) IS NOT NULL
                                          THEN p_prod ELSE d.codeprod_id END
    GROUP BY d.id, d.numfact, d.datefact, d.libelle, lf.codeart_id, a.codearticle, a.reference,
             a.designation, a.unite, p.numprod, p.dateprod, p.designation
    ORDER BY d.datefact, d.numfact, a.designation
$$;

-- The production records of an exercise; an article keeps the records that produced it.
CREATE OR REPLACE FUNCTION public.docproduction(p_cat uuid, p_datedeb timestamptz, p_datefin timestamptz,
                                                p_art uuid, p_periode uuid)
RETURNS TABLE (id uuid, categorie text, noeud text, datecreation timestamptz, datemodif timestamptz,
               dateprod timestamp, numprod text, designation text, observation text, utilisateur text)
LANGUAGE sql STABLE AS $$
    SELECT p.id, cp.categorie, p.noeud, p.datecreation, p.datemodif, p.dateprod, p.numprod, p.designation,
           p.observation, u.nom
    FROM production p
    LEFT JOIN catproduction cp ON cp.id = p.codecat_id
    LEFT JOIN utilisateurs u ON u.id = p.iduser_id
    WHERE p.datesuppression IS NULL
      AND (velmor_runtime.guid_filtre(p_cat) IS NULL OR p.codecat_id = p_cat)
      AND (velmor_runtime.guid_filtre(p_periode) IS NULL OR p.codeperiode_id = p_periode)
      AND (p_datedeb IS NULL OR p.dateprod >= p_datedeb)
      AND (p_datefin IS NULL OR p.dateprod <= p_datefin)
      AND (velmor_runtime.guid_filtre(p_art) IS NULL
           OR EXISTS (SELECT 1 FROM lien_production_fact l
                      JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
                      JOIN listfacture lf ON lf.codefact_id = f.id AND lf.typex = 9
                                         AND lf.datesuppression IS NULL AND lf.codeart_id = p_art
                      WHERE l.codeprod_id = p.id AND l.datesuppression IS NULL))
    ORDER BY p.dateprod, p.numprod
$$;

-- What a record produced, by article, with the global charges each article carries.
CREATE OR REPLACE FUNCTION public.docchargeglobaleprod(p_prod uuid)
RETURNS TABLE ("DESIGNATION" text, "NUMERO" text, "DATEPROD" timestamp, "CODEART" uuid, "CODEARTICLE" text,
               "REFERENCE" text, "DESARTICLE" text, "UNITE" text, "DATEDEB" timestamp, "DATEFIN" timestamp,
               "QUTPROD" double precision, "VALPROD" double precision, "CHARGEPROD" double precision,
               "CHAREGLOBAL" double precision)
LANGUAGE sql STABLE AS $$
    SELECT p.designation, p.numprod, p.dateprod, lf.codeart_id, a.codearticle, a.reference, a.designation,
           a.unite, min(f.datefact), max(f.datefact), sum(lf.quantite), sum(lf.montantht),
           sum(coalesce(lf.montantcharge, 0)), sum(coalesce(lf.chargeglobale, 0))
    FROM production p
    JOIN lien_production_fact l ON l.codeprod_id = p.id AND l.datesuppression IS NULL
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
    JOIN listfacture lf ON lf.codefact_id = f.id AND lf.typex = 9 AND lf.datesuppression IS NULL
    LEFT JOIN article a ON a.id = lf.codeart_id
    WHERE p.id = p_prod
    GROUP BY p.designation, p.numprod, p.dateprod, lf.codeart_id, a.codearticle, a.reference, a.designation,
             a.unite
    ORDER BY a.designation
$$;

-- The charge documents of a record.
CREATE OR REPLACE FUNCTION public.docchargeglprod(p_prod uuid)
RETURNS TABLE ("CODE" uuid, "CODEFACT" uuid, "NUMFACT" text, "DATEFACT" timestamp, "DESIGNATION" text,
               "MONTANT" numeric)
LANGUAGE sql STABLE AS $$
    SELECT l.id, f.id, f.numfact, f.datefact, f.designation, f.montantht
    FROM lien_production_fact l
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 15 AND f.datesuppression IS NULL
    WHERE l.codeprod_id = p_prod AND l.datesuppression IS NULL
    ORDER BY f.datefact, f.numfact
$$;

-- Spreads the record's global charges over its production lines without asking whether the
-- accounts allow it; shares are rounded to the cent and the last line takes the remainder so
-- that the lines add up to the charges exactly. Answers the amount spread.
CREATE OR REPLACE FUNCTION velmor_runtime.repartir_charges_production(p_prod uuid) RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_mode   integer;
    v_total  numeric;
    v_base   double precision;
    v_reste  numeric;
    v_part   numeric;
    v_n      integer;
    v_i      integer := 0;
    r        record;
BEGIN
    SELECT coalesce(p.modecalcul, 0) INTO v_mode FROM production p WHERE p.id = p_prod;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    SELECT coalesce(sum(f.montantht), 0) INTO v_total
    FROM lien_production_fact l
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 15 AND f.datesuppression IS NULL
    WHERE l.codeprod_id = p_prod AND l.datesuppression IS NULL;

    CREATE TEMP TABLE IF NOT EXISTS velmor_lignes_prod (id uuid, base double precision) ON COMMIT DROP;
    DELETE FROM velmor_lignes_prod;
    INSERT INTO velmor_lignes_prod
    SELECT lf.id, greatest(coalesce(CASE WHEN v_mode = 1 THEN lf.quantite ELSE lf.montantht END, 0), 0)
    FROM lien_production_fact l
    JOIN facture f ON f.id = l.codefact_id AND f.typex = 9 AND f.datesuppression IS NULL
    JOIN listfacture lf ON lf.codefact_id = f.id AND lf.typex = 9 AND lf.datesuppression IS NULL
    WHERE l.codeprod_id = p_prod AND l.datesuppression IS NULL;

    SELECT coalesce(sum(base), 0), count(*) FILTER (WHERE base > 0) INTO v_base, v_n FROM velmor_lignes_prod;
    UPDATE listfacture lf SET chargeglobale = 0 FROM velmor_lignes_prod t WHERE lf.id = t.id;
    IF v_base <= 0 OR v_total = 0 THEN
        DELETE FROM velmor_lignes_prod;
        RETURN 0;
    END IF;
    v_reste := v_total;
    FOR r IN SELECT t.id, t.base FROM velmor_lignes_prod t WHERE t.base > 0 ORDER BY t.id LOOP
        v_i := v_i + 1;
        v_part := CASE WHEN v_i = v_n THEN v_reste ELSE round(v_total * r.base::numeric / v_base::numeric, 2) END;
        v_reste := v_reste - v_part;
        UPDATE listfacture SET chargeglobale = v_part, datemodif = now() WHERE id = r.id;
    END LOOP;
    DELETE FROM velmor_lignes_prod;
    RETURN v_total;
END
$$;

-- The spread asked by the user: refused once validated pieces post the run.
CREATE OR REPLACE FUNCTION public.recalculchargeprod(p_prod uuid) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_num text;
BEGIN
    SELECT string_agg(c.numero, ', ' ORDER BY c.numero) INTO v_num
    FROM compta_piece_production c WHERE c.codeprod_id = p_prod AND c.valide;
    IF v_num IS NOT NULL THEN
        RAISE EXCEPTION 'Répartition impossible : la production est comptabilisée par des pieces comptables validees (%)',
            v_num;
    END IF;
    PERFORM velmor_runtime.repartir_charges_production(p_prod);
END
$$;

-- Redoes the spread of a run posted with validated pieces and drafts the adjusting piece for the
-- difference between the charges now spread and those the pieces posted (stock 355 against
-- variation 724 unless other accounts are given). Answers {"piece": {...}, "ecart_total": "x.xx"}.
CREATE OR REPLACE FUNCTION public.compta_prod_ajuster_charges(p_prod uuid, p_periode uuid, p_date date,
                                                              p_journal uuid, p_compte_stock text,
                                                              p_compte_variation text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_total   numeric;
    v_poste   numeric;
    v_ecart   numeric;
    v_numero  text;
    v_id      uuid;
    v_stock   text := coalesce(nullif(btrim(p_compte_stock), ''), '355');
    v_var     text := coalesce(nullif(btrim(p_compte_variation), ''), '724');
BEGIN
    IF NOT EXISTS (SELECT 1 FROM production p WHERE p.id = p_prod AND p.datesuppression IS NULL) THEN
        RAISE EXCEPTION 'Fiche de production introuvable';
    END IF;
    v_total := velmor_runtime.repartir_charges_production(p_prod);
    SELECT coalesce(sum(c.montant), 0) INTO v_poste FROM compta_piece_production c WHERE c.codeprod_id = p_prod;
    v_ecart := round(v_total - v_poste, 2);
    v_numero := 'AJP-' || lpad((SELECT count(*) + 1 FROM compta_piece_production)::text, 5, '0');
    INSERT INTO compta_piece_production (codeprod_id, journal_id, codeperiode_id, numero, datepiece,
                                         compte_stock, compte_variation, montant, valide)
    VALUES (p_prod, p_journal, p_periode, v_numero, coalesce(p_date, current_date), v_stock, v_var, v_ecart,
            false)
    RETURNING id INTO v_id;
    RETURN jsonb_build_object(
        'piece', jsonb_build_object('id', v_id, 'numero', v_numero, 'journal', p_journal,
                                    'compte_stock', v_stock, 'compte_variation', v_var),
        'ecart_total', to_char(v_ecart, 'FM999999999990.00'));
END
$$;

-- The status names as the refusals write them.
CREATE OR REPLACE FUNCTION velmor_runtime.of_nom_statut(p_statut integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_statut WHEN 0 THEN 'Brouillon' WHEN 1 THEN 'Planifié' WHEN 2 THEN 'En cours'
                         WHEN 3 THEN 'Clôturé' WHEN 4 THEN 'Annulé' ELSE p_statut::text END
$$;

-- The live production (kind 9) made from an order, the latest when there are several; NULL when
-- none.
CREATE OR REPLACE FUNCTION velmor_runtime.of_production_liee(p_of uuid) RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT p.id
    FROM lienfact l
    JOIN facture p ON p.id = l.codefactcolle_id AND p.typex = 9 AND p.datesuppression IS NULL
    WHERE l.codefactcopie_id = p_of AND l.datesuppression IS NULL
    ORDER BY p.datefact DESC, p.id DESC
    LIMIT 1
$$;

-- Sets codeprod_id of an order (kind 33) to its live production; an order that has no row yet
-- gets one with the defaults.
CREATE OR REPLACE FUNCTION velmor_runtime.of_actualiser_production(p_of uuid) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid;
BEGIN
    SELECT f.codeperiode_id INTO v_periode FROM facture f WHERE f.id = p_of AND f.typex = 33;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    INSERT INTO facture_ordre_fab (facture_id, codeperiode_id, codeprod_id, datemodif)
    VALUES (p_of, v_periode, velmor_runtime.of_production_liee(p_of), CURRENT_TIMESTAMP)
    ON CONFLICT (facture_id) DO UPDATE SET codeprod_id = EXCLUDED.codeprod_id, datemodif = CURRENT_TIMESTAMP
    WHERE facture_ordre_fab.codeprod_id IS DISTINCT FROM EXCLUDED.codeprod_id;
END
$$;

-- A link written, moved or removed: the orders on either side of it follow.
CREATE OR REPLACE FUNCTION velmor_runtime.of_lienfact_maj() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.codefactcopie_id IS NOT NULL THEN
        PERFORM velmor_runtime.of_actualiser_production(NEW.codefactcopie_id);
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.codefactcopie_id IS NOT NULL
       AND (TG_OP = 'DELETE' OR OLD.codefactcopie_id IS DISTINCT FROM NEW.codefactcopie_id) THEN
        PERFORM velmor_runtime.of_actualiser_production(OLD.codefactcopie_id);
    END IF;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS lienfact_ordre_fab ON lienfact;

CREATE TRIGGER lienfact_ordre_fab AFTER INSERT OR UPDATE OR DELETE ON lienfact
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.of_lienfact_maj();

-- A production deleted or restored: the orders it was made from follow.
CREATE OR REPLACE FUNCTION velmor_runtime.of_production_maj() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_of uuid;
BEGIN
    FOR v_of IN SELECT DISTINCT l.codefactcopie_id FROM lienfact l
                WHERE l.codefactcolle_id = NEW.id AND l.datesuppression IS NULL LOOP
        PERFORM velmor_runtime.of_actualiser_production(v_of);
    END LOOP;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS facture_production_ordre_fab ON facture;

CREATE TRIGGER facture_production_ordre_fab AFTER UPDATE OF datesuppression ON facture
    FOR EACH ROW WHEN (NEW.typex = 9 AND OLD.datesuppression IS DISTINCT FROM NEW.datesuppression)
    EXECUTE FUNCTION velmor_runtime.of_production_maj();

-- Moves an order to another status and answers its status, lock and actual dates.
--   0 Brouillon -> 1 Planifié, 2 En cours, 4 Annulé
--   1 Planifié  -> 2 En cours, 4 Annulé
--   2 En cours  -> 3 Clôturé, 4 Annulé
--   3 Clôturé   -> 2 En cours (reopened)
--   4 Annulé    -> nothing
-- Asking for the current status changes nothing. Closed and cancelled orders are locked. The
-- first start sets the actual start, which a reopening keeps; closing sets the actual end, which a
-- reopening clears. An order with a live production cannot be cancelled. The caller's group needs
-- the modify right on the order's category and the order's exercise must not be closed.
DROP FUNCTION IF EXISTS public.of_changer_statut(uuid, smallint);

CREATE FUNCTION public.of_changer_statut(p_codefact uuid, p_statut smallint)
RETURNS TABLE (statut smallint, verrouille boolean, date_debut_reel timestamp, date_fin_reel timestamp)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_doc  record;
    v_of   facture_ordre_fab%ROWTYPE;
    v_ok   boolean;
BEGIN
    SELECT f.id, f.codecat_id, f.codeperiode_id INTO v_doc
    FROM facture f
    WHERE f.id = p_codefact AND f.typex = 33 AND f.datesuppression IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Ordre de fabrication introuvable ou supprimé.' USING ERRCODE = 'P0002';
    END IF;
    IF p_statut IS NULL OR p_statut NOT BETWEEN 0 AND 4 THEN
        RAISE EXCEPTION 'Statut d''ordre de fabrication inconnu : %', coalesce(p_statut::text, 'NULL')
            USING ERRCODE = '22023';
    END IF;
    IF velmor_runtime.dra_attrib('dra_catfacture', v_doc.codecat_id) & 2 = 0 THEN
        RAISE EXCEPTION 'Vous n''avez pas l''autorisation de modifier cet ordre de fabrication.'
            USING ERRCODE = '42501';
    END IF;
    IF EXISTS (SELECT 1 FROM periodeclotures p WHERE p.id = v_doc.codeperiode_id AND p.cloture) THEN
        RAISE EXCEPTION 'L''exercice de cet ordre de fabrication est clôturé : changement de statut impossible.'
            USING ERRCODE = 'P0001';
    END IF;

    INSERT INTO facture_ordre_fab (facture_id, codeperiode_id, datemodif)
    VALUES (p_codefact, v_doc.codeperiode_id, CURRENT_TIMESTAMP)
    ON CONFLICT (facture_id) DO NOTHING;
    SELECT * INTO v_of FROM facture_ordre_fab o WHERE o.facture_id = p_codefact FOR UPDATE;

    IF v_of.statut <> p_statut THEN
        v_ok := CASE v_of.statut
                    WHEN 0 THEN p_statut IN (1, 2, 4)
                    WHEN 1 THEN p_statut IN (2, 4)
                    WHEN 2 THEN p_statut IN (3, 4)
                    WHEN 3 THEN p_statut = 2
                    ELSE false
                END;
        IF v_of.statut = 4 THEN
            RAISE EXCEPTION 'Cet ordre de fabrication est annulé : son statut ne peut plus changer.'
                USING ERRCODE = 'P0001';
        END IF;
        IF NOT v_ok THEN
            RAISE EXCEPTION 'Passage du statut « % » au statut « % » non autorisé.',
                velmor_runtime.of_nom_statut(v_of.statut), velmor_runtime.of_nom_statut(p_statut)
                USING ERRCODE = 'P0001';
        END IF;
        IF p_statut = 4 AND velmor_runtime.of_production_liee(p_codefact) IS NOT NULL THEN
            RAISE EXCEPTION 'Annulation impossible : une production est liée à cet ordre de fabrication.'
                USING ERRCODE = 'P0001';
        END IF;
        UPDATE facture_ordre_fab o
        SET statut = p_statut,
            verrouille = p_statut IN (3, 4),
            date_debut_reel = CASE WHEN p_statut = 2 THEN coalesce(o.date_debut_reel, localtimestamp)
                                   ELSE o.date_debut_reel END,
            date_fin_reel = CASE WHEN p_statut = 3 THEN localtimestamp
                                 WHEN p_statut = 2 THEN NULL
                                 ELSE o.date_fin_reel END,
            datemodif = CURRENT_TIMESTAMP
        WHERE o.id = v_of.id
        RETURNING * INTO v_of;
    END IF;

    RETURN QUERY SELECT v_of.statut, v_of.verrouille, v_of.date_debut_reel, v_of.date_fin_reel;
END
$$;

-- The material needs of a manufacturing order (kind 33), one row per material of its live
-- material lines (kind -33), in the order the materials first appear on it:
--   QTE_PREVUE     what the order plans to consume;
--   QTE_CONSOMMEE  what the live productions (kind 9) made from the order consumed: their live
--                  material lines (kind -9). A production is made from the order when it holds the
--                  order as a linked source document (lienfact), which importing the order into
--                  the production records and saving the production keeps;
--   QTE_RESTANTE   what remains to consume (never below 0);
--   STOCK_MAG      the stock of the material store, STOCK_GLOBAL the stock of every store;
--   MANQUANT_MAG   what the material store lacks for the rest, MANQUANT_GLOBAL what every store
--                  together lacks (a negative stock supplies nothing);
--   CUMP           the weighted average cost of the entries, every store together;
--   COUT_ESTIME_MANQUANT the global shortage at that cost (what must be bought);
--   STATUT_DISPO   "RUPTURE" when every store together lacks some, "TRANSFERT" when only the
--                  other stores can supply the material store, "OK" otherwise; a shortage counts
--                  from two millionths on (below, figures are rounding noise).
-- p_mag is the material store; NULL takes the store of a live material line of the order, else
-- the order's own store. p_catstock restricts the stock to one stock category; NULL counts every
-- stock category. An order that does not exist, is deleted or is not a manufacturing order gives
-- no row.
DROP FUNCTION IF EXISTS public.of_besoins_matieres(uuid, uuid, uuid);

CREATE FUNCTION public.of_besoins_matieres(p_codefact uuid, p_mag uuid, p_catstock uuid DEFAULT NULL)
RETURNS TABLE ("CODEART_ID" uuid, "CODEARTICLE" text, "REFERENCE" text, "DESIGNATION" text, "UNITE" text,
               "QTE_PREVUE" double precision, "QTE_CONSOMMEE" double precision,
               "QTE_RESTANTE" double precision, "STOCK_MAG" double precision,
               "STOCK_GLOBAL" double precision, "MANQUANT_MAG" double precision,
               "MANQUANT_GLOBAL" double precision, "CUMP" double precision,
               "COUT_ESTIME_MANQUANT" double precision, "STATUT_DISPO" text)
LANGUAGE sql STABLE AS $$
    WITH ordre AS (
        SELECT f.id,
               coalesce(p_mag,
                        (SELECT lf.mag_id FROM listfacture lf
                         WHERE lf.codefact_id = f.id AND lf.typex = -33 AND lf.datesuppression IS NULL
                           AND lf.mag_id IS NOT NULL
                         LIMIT 1),
                        f.mag_id) AS mag
        FROM facture f
        WHERE f.id = p_codefact AND f.typex = 33 AND f.datesuppression IS NULL
    ), prevu AS MATERIALIZED (
        SELECT lf.codeart_id, sum(coalesce(lf.quantite, 0)) AS q, min(lf.nordre) AS rang
        FROM ordre o
        JOIN listfacture lf ON lf.codefact_id = o.id
        WHERE lf.typex = -33 AND lf.datesuppression IS NULL AND lf.codeart_id IS NOT NULL
        GROUP BY lf.codeart_id
    ), productions AS (
        SELECT DISTINCT p.id
        FROM ordre o
        JOIN lienfact lk ON lk.codefactcopie_id = o.id AND lk.datesuppression IS NULL
        JOIN facture p ON p.id = lk.codefactcolle_id AND p.typex = 9 AND p.datesuppression IS NULL
    ), consomme AS (
        SELECT lm.codeart_id, sum(coalesce(lm.quantite, 0)) AS q
        FROM productions p
        JOIN listfacture lm ON lm.codefact_id = p.id
        WHERE lm.typex = -9 AND lm.datesuppression IS NULL
        GROUP BY lm.codeart_id
    ), stock AS (
        SELECT mv.codeart_id,
               sum(mv.quantite) FILTER (WHERE mv.mag_id = (SELECT o.mag FROM ordre o)) AS mag,
               sum(mv.quantite) AS total,
               sum(mv.quantite * mv.coutunit) FILTER (WHERE mv.quantite > 0)
                   / nullif(sum(mv.quantite) FILTER (WHERE mv.quantite > 0), 0) AS cump
        FROM mvtstockart mv
        WHERE mv.codeart_id IN (SELECT pr.codeart_id FROM prevu pr)
          AND (p_catstock IS NULL OR mv.catstock_id = p_catstock)
        GROUP BY mv.codeart_id
    ), besoin AS (
        SELECT pr.codeart_id, pr.rang, pr.q AS prevu, coalesce(c.q, 0) AS consomme,
               greatest(pr.q - coalesce(c.q, 0), 0) AS reste,
               coalesce(s.mag, 0) AS stmag, coalesce(s.total, 0) AS stglobal, coalesce(s.cump, 0) AS cump
        FROM prevu pr
        LEFT JOIN consomme c ON c.codeart_id = pr.codeart_id
        LEFT JOIN stock s ON s.codeart_id = pr.codeart_id
    ), manque AS (
        SELECT b.*,
               greatest(b.reste - greatest(b.stmag, 0), 0) AS mqmag,
               greatest(b.reste - greatest(b.stglobal, 0), 0) AS mqglobal
        FROM besoin b
    )
    SELECT m.codeart_id, coalesce(a.codearticle, ''), coalesce(a.reference, ''), coalesce(a.designation, ''),
           coalesce(a.unite, ''), m.prevu, m.consomme, m.reste, m.stmag, m.stglobal, m.mqmag, m.mqglobal,
           m.cump, m.mqglobal * m.cump,
           CASE WHEN m.mqglobal > 0.000001 THEN 'RUPTURE'
                WHEN m.mqmag > 0.000001 THEN 'TRANSFERT'
                ELSE 'OK' END
    FROM manque m
    LEFT JOIN article a ON a.id = m.codeart_id
    ORDER BY m.rang NULLS LAST, a.codearticle, m.codeart_id;
$$;
