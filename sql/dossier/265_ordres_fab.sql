-- Manufacturing orders (kind 33): one row per order beside its document, with its status, planned
-- and actual dates, its lock and the production that executes it. The status moves only through
-- public.of_changer_statut, which holds the transition rules; the order's editor writes the planned
-- dates and never the status or the lock. A production made from an order is linked to it by the
-- document link the production's import writes when it is saved (lienfact: the order as copied
-- document, the production as the pasted one); a rule keeps codeprod_id on that link.

CREATE TABLE IF NOT EXISTS facture_ordre_fab (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS facture_id uuid NOT NULL;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS statut smallint NOT NULL DEFAULT 0;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS date_debut_prev timestamp;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS date_fin_prev timestamp;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS date_debut_reel timestamp;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS date_fin_reel timestamp;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS verrouille boolean NOT NULL DEFAULT false;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS codeprod_id uuid;
ALTER TABLE facture_ordre_fab ADD COLUMN IF NOT EXISTS datemodif timestamptz;
CREATE UNIQUE INDEX IF NOT EXISTS facture_ordre_fab_facture ON facture_ordre_fab (facture_id);
ALTER TABLE facture_ordre_fab DROP CONSTRAINT IF EXISTS facture_ordre_fab_statut_check;
ALTER TABLE facture_ordre_fab ADD CONSTRAINT facture_ordre_fab_statut_check CHECK (statut BETWEEN 0 AND 4);
CREATE INDEX IF NOT EXISTS lienfact_copie ON lienfact (codefactcopie_id) WHERE datesuppression IS NULL;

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
