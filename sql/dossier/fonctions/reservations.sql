-- Reservation slips (documents of kind 26): what the list of reservations reads beside the
-- document header, the assignment of reservations to another store by a cession, and their
-- transformation into the delivery document of their category.

-- The import data of a document, read where the document keeps it (facture.dated3 holds the
-- expiry of a reservation and the customs date of an import): one row per live document that has
-- one.
CREATE OR REPLACE VIEW facture_importation AS
    SELECT f.id AS facture_id, f.dated3, f.d3num, f.d3cours, f.d3tva, f.d3ht
    FROM facture f
    WHERE f.dated3 IS NOT NULL OR f.d3num <> '';

-- The walk-in customer of a document (a sale to a third party with no record of its own), read
-- where the document keeps it.
CREATE OR REPLACE VIEW facture_client_passager AS
    SELECT f.id AS facture_id, f.nomgen, f.adrgen, f.telgen
    FROM facture f
    WHERE f.nomgen <> '' OR f.adrgen <> '' OR f.telgen <> '';

-- The next number of a document category for a store and a date: the counter of the category's
-- mask, or the highest number of the exercise plus one for a category without counter.
CREATE OR REPLACE FUNCTION velmor_runtime.numero_document_suivant(p_cat uuid, p_mag uuid, p_dt timestamp,
                                                                   p_periode uuid, OUT numfact text,
                                                                   OUT compteur integer)
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt  text;
    v_cpt  boolean;
    v_typex integer;
    v_numero text;
    v_tag  text := coalesce((SELECT m.tag FROM magazin m WHERE m.id = p_mag), '');
BEGIN
    SELECT coalesce(nullif(btrim(cf.fmtcode), ''), '#####'), coalesce(cf.usecompteur, true), cf.typex
    INTO v_fmt, v_cpt, v_typex FROM catfacture cf WHERE cf.id = p_cat;
    IF NOT v_cpt THEN
        PERFORM pg_advisory_xact_lock(hashtext('numfact:' || p_cat::text), hashtext(coalesce(p_periode::text, '')));
        compteur := coalesce((SELECT max(d.numfactcompteur) FROM facture d
                              WHERE d.codecat_id = p_cat AND d.codeperiode_id IS NOT DISTINCT FROM p_periode
                                AND d.datesuppression IS NULL), 0);
    END IF;
    -- a number already given in the exercise (typed by hand, imported) is passed over, as the
    -- document editor does
    FOR essai IN 1..100 LOOP
        IF v_cpt THEN
            compteur := public.next_code_format(public.get_current_noeud(), v_fmt, 1, v_tag, p_dt::timestamptz);
        ELSE
            compteur := compteur + 1;
        END IF;
        v_numero := public.fn_format_code(v_fmt, compteur, v_tag, p_dt::timestamptz);
        IF NOT EXISTS (SELECT 1 FROM facture d
                       WHERE d.codeperiode_id IS NOT DISTINCT FROM p_periode AND d.numfact = v_numero
                         AND d.typex = v_typex AND d.datesuppression IS NULL) THEN
            numfact := v_numero;
            RETURN;
        END IF;
    END LOOP;
    RAISE EXCEPTION 'Numérotation impossible : le format de la catégorie ne produit pas de numéro libre.';
END
$$;

-- Assigns reservations to the store p_magdest: one cession (kind 6, the first cession category by
-- name) from the reservations' store to p_magdest carries their live lines, each reservation is
-- linked to it and now reserves in p_magdest. Answers the cession's id (NULL for an empty list).
-- Refused when a reservation is not a live reservation, when their stores differ or when their
-- store is the destination.
CREATE OR REPLACE FUNCTION public.affectbonres(p_codes jsonb, p_magdest uuid) RETURNS uuid
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_ids     uuid[];
    v_source  uuid;
    v_nb      integer;
    v_cat     uuid;
    v_tiers   uuid;
    v_periode uuid := public.get_current_period_id();
    v_date    timestamp := localtimestamp;
    v_num     record;
    v_id      uuid := uuidv7();
    r         record;
BEGIN
    IF p_magdest IS NULL THEN
        RAISE EXCEPTION 'Magasin de destination non indiqué';
    END IF;
    SELECT coalesce(array_agg(DISTINCT velmor_runtime.uuid_ou_null(e.v)) FILTER (WHERE e.v <> ''), '{}')
    INTO v_ids FROM jsonb_array_elements_text(coalesce(p_codes, '[]'::jsonb)) AS e (v);
    IF cardinality(v_ids) = 0 THEN
        RETURN NULL;
    END IF;
    SELECT count(*) INTO v_nb FROM facture f
    WHERE f.id = ANY (v_ids) AND f.typex = 26 AND f.datesuppression IS NULL;
    IF v_nb <> cardinality(v_ids) THEN
        RAISE EXCEPTION 'Un des documents choisis n''est pas un bon de réservation en cours';
    END IF;
    FOR r IN SELECT f.id, f.numfact, f.mag_id, m.nom FROM facture f LEFT JOIN magazin m ON m.id = f.mag_id
             WHERE f.id = ANY (v_ids) ORDER BY f.datefact, f.numfact FOR UPDATE OF f LOOP
        IF r.mag_id = p_magdest THEN
            RAISE EXCEPTION 'Le magasin % de la facture % est le magasin de destination', r.nom, r.numfact;
        END IF;
        IF v_source IS NULL THEN
            v_source := r.mag_id;
        ELSIF v_source IS DISTINCT FROM r.mag_id THEN
            RAISE EXCEPTION 'Les magasins sélectionnés sont différents';
        END IF;
    END LOOP;
    IF v_source IS NULL THEN
        RAISE EXCEPTION 'Les bons de réservation choisis n''ont pas de magasin';
    END IF;
    SELECT cf.id INTO v_cat FROM catfacture cf WHERE cf.typex = 6 ORDER BY cf.categorie, cf.id LIMIT 1;
    IF v_cat IS NULL THEN
        RAISE EXCEPTION 'Aucune catégorie de cession magasin n''existe';
    END IF;
    -- the receiving store's own third-party record, the one the cession editor takes
    SELECT c.id INTO v_tiers FROM client c
    WHERE c.mag_id = p_magdest AND c.typex = 4 AND c.datesuppression IS NULL
    ORDER BY c.datecreation LIMIT 1;
    v_num := velmor_runtime.numero_document_suivant(v_cat, v_source, v_date, v_periode);

    INSERT INTO facture (id, typex, codecat_id, numfact, numfactcompteur, datefact, codecli_id, mag_id, magdest_id,
                         montantht, remise, tva, ttc, designation, codeperiode_id, iduser_id)
    SELECT v_id, 6, v_cat, v_num.numfact, v_num.compteur, v_date, v_tiers, v_source, p_magdest,
           coalesce(sum(f.montantht), 0), coalesce(sum(f.remise), 0), coalesce(sum(f.tva), 0),
           coalesce(sum(f.ttc), 0), 'Affectation de ' || string_agg(f.numfact, ', ' ORDER BY f.datefact, f.numfact),
           v_periode, public.get_current_user_id()
    FROM facture f WHERE f.id = ANY (v_ids);

    INSERT INTO listfacture (typex, codefact_id, codeperiode_id, codeart_id, codemark_id, lot_id, mag_id, magdest_id,
                             quantunite, quantcarton, quantite, quantgratuite, prixuht, remise, montantht, tva,
                             totaltva, cump, libelle, nordre, datecreation, noeud)
    SELECT 6, v_id, v_periode, l.codeart_id, l.codemark_id, l.lot_id, v_source, p_magdest,
           l.quantunite, l.quantcarton, l.quantite, l.quantgratuite, l.prixuht, l.remise, l.montantht, l.tva,
           l.totaltva, l.cump, l.libelle,
           row_number() OVER (ORDER BY f.datefact, f.numfact, l.nordre, l.id)::integer, now(),
           public.get_current_noeud()
    FROM listfacture l JOIN facture f ON f.id = l.codefact_id
    WHERE l.codefact_id = ANY (v_ids) AND l.datesuppression IS NULL AND l.codeart_id IS NOT NULL
      AND coalesce(l.typex, 26) > 0;

    INSERT INTO lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id, iduser_id)
    SELECT f.id, v_id, v_periode, public.get_current_user_id() FROM facture f WHERE f.id = ANY (v_ids);

    -- the reservations now reserve in the store their articles went to
    UPDATE listfacture l SET mag_id = p_magdest, datemodif = now()
    WHERE l.codefact_id = ANY (v_ids) AND l.datesuppression IS NULL;
    UPDATE facture f SET mag_id = p_magdest, datemodif = now() WHERE f.id = ANY (v_ids);
    RETURN v_id;
END
$$;

-- Transforms a reservation into the document its category names (catfacture.catbreserv), as the
-- document editor's "Transformer" does: the document takes that category and its kind, the
-- server's date, the current exercise, the client's price category for the kinds with price
-- lists, the store's payment mode (then paid in full) when the store has one, and a number of the
-- new category unless the reservation's category keeps its number (numfactres). Its lines take
-- the new kind, so that they move stock and stop being reserved. Refused for a reservation that
-- does not exist, is already transformed, or whose expiry date has passed (cancelled when its
-- category cancels expired reservations).
CREATE OR REPLACE FUNCTION public.transformedocreservation(p_code uuid) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    r         record;
    v_kind    integer;
    v_periode uuid := public.get_current_period_id();
    v_date    timestamp := localtimestamp;
    v_num     record;
    v_mode    uuid;
    v_libelle text;
BEGIN
    SELECT f.id, f.typex, f.numfact, f.dated3, f.mag_id, f.codecli_id, f.numfactcompteur, cf.catbreserv,
           cf.numfactres, cf.annulreserv
    INTO r
    FROM facture f LEFT JOIN catfacture cf ON cf.id = f.codecat_id
    WHERE f.id = p_code AND f.datesuppression IS NULL
    FOR UPDATE OF f;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bon de réservation introuvable';
    END IF;
    IF r.typex <> 26 THEN
        RAISE EXCEPTION 'Le document % n''est pas un bon de réservation en cours : il est déjà transformé', r.numfact;
    END IF;
    IF r.dated3 IS NOT NULL AND r.dated3 < v_date THEN
        IF r.annulreserv THEN
            RAISE EXCEPTION 'Le bon de réservation % est annulé : sa date d''expiration est passée', r.numfact;
        END IF;
        RAISE EXCEPTION 'Le bon de réservation % a expiré', r.numfact;
    END IF;
    IF r.catbreserv IS NULL THEN
        RAISE EXCEPTION 'Le document de réservation n''est associé à aucun autre document de livraison';
    END IF;
    SELECT cf.typex INTO v_kind FROM catfacture cf WHERE cf.id = r.catbreserv;
    IF v_kind IS NULL THEN
        RAISE EXCEPTION 'La catégorie de livraison du bon de réservation % n''existe plus', r.numfact;
    END IF;
    SELECT m.codereglement_id, re.modereglement INTO v_mode, v_libelle
    FROM magazin m JOIN reglement re ON re.id = m.codereglement_id WHERE m.id = r.mag_id;
    IF NOT r.numfactres THEN
        v_num := velmor_runtime.numero_document_suivant(r.catbreserv, r.mag_id, v_date, v_periode);
    END IF;

    UPDATE facture f SET
        typex = v_kind,
        codecat_id = r.catbreserv,
        datefact = v_date,
        codeperiode_id = v_periode,
        verrou = false,
        numfact = CASE WHEN r.numfactres THEN f.numfact ELSE v_num.numfact END,
        numfactcompteur = CASE WHEN r.numfactres THEN f.numfactcompteur ELSE v_num.compteur END,
        codecatprix_id = CASE WHEN v_kind IN (1, 2, 6, 21, 22, 26, 27, 29, 32)
                              THEN coalesce((SELECT c.codecatprix_id FROM client c WHERE c.id = r.codecli_id),
                                            f.codecatprix_id)
                              ELSE f.codecatprix_id END,
        codereglement_id = coalesce(v_mode, f.codereglement_id),
        modereglement = coalesce(v_libelle, f.modereglement),
        montantpaye = CASE WHEN v_mode IS NOT NULL THEN f.ttc ELSE f.montantpaye END,
        datemodif = now()
    WHERE f.id = p_code;
    UPDATE listfacture l SET typex = v_kind, codeperiode_id = v_periode, datemodif = now()
    WHERE l.codefact_id = p_code AND l.datesuppression IS NULL AND coalesce(l.typex, 26) > 0;
END
$$;
