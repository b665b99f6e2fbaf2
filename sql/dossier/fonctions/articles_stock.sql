-- Articles and stock: prices, the article record and list, supplier references, the stock
-- movements, the stock state and card, reserved and ordered quantities.

-- Price dates are kept to the millisecond: the program handles dates at that precision, so that
-- a date read back from a row designates that row exactly when prices are written at it again.
CREATE OR REPLACE FUNCTION public.listprix_dateprix_ms() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.dateprix := date_trunc('milliseconds', NEW.dateprix);
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS listprix_dateprix_ms ON listprix;

CREATE TRIGGER listprix_dateprix_ms BEFORE INSERT OR UPDATE OF dateprix ON listprix
    FOR EACH ROW EXECUTE FUNCTION public.listprix_dateprix_ms();

-- Records the initial stock of an article in a stock category, brand and lot for a period: the
-- period's initial-stock document of that stock category (a document of kind 8 whose category
-- moves the stock category; each such document category belongs to one stock category, as the
-- record reads the lines back by the stock category of their document's category) is found or made, and its line for the article, brand and lot is
-- written (made or replaced). A stock category without such a document category refuses.
-- Answers the document.
CREATE OR REPLACE FUNCTION public.addstockinit(p_periode uuid, p_catstock uuid, p_codeart uuid, p_codemark uuid,
                                               p_lot uuid, p_stockinit double precision,
                                               p_valeurinit double precision, p_puachat double precision,
                                               p_cuachat double precision, p_puadevise double precision,
                                               p_stocksecurite double precision, p_inventaire double precision)
RETURNS uuid
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_catfact uuid;
    v_fmt     text;
    v_doc     uuid;
    v_date    timestamp;
    v_ligne   uuid;
    v_stock   double precision := coalesce(p_stockinit, 0);
    v_valeur  double precision := coalesce(p_valeurinit, 0);
BEGIN
    IF p_periode IS NULL THEN
        RAISE EXCEPTION 'Aucun exercice courant : le stock initial ne peut être enregistré.';
    END IF;
    IF p_catstock IS NULL OR p_codeart IS NULL THEN
        RAISE EXCEPTION 'Stock initial : catégorie de stock ou article manquant.';
    END IF;
    SELECT cf.id, cf.fmtcode INTO v_catfact, v_fmt
    FROM docstock ds JOIN catfacture cf ON cf.id = ds.catfact_id AND cf.typex = 8
    WHERE ds.codecat_id = p_catstock
    ORDER BY cf.categorie, cf.id LIMIT 1;
    IF v_catfact IS NULL THEN
        RAISE EXCEPTION 'Aucune catégorie de document de stock initial n''est liée à la catégorie de stock « % ».',
            coalesce((SELECT categorie FROM catstock WHERE id = p_catstock), p_catstock::text);
    END IF;
    -- one initial-stock document per stock category and period
    PERFORM pg_advisory_xact_lock(hashtext('addstockinit'), hashtext(p_periode::text || p_catstock::text));
    SELECT f.id INTO v_doc FROM facture f
    WHERE f.codecat_id = v_catfact AND f.typex = 8 AND f.codeperiode_id = p_periode AND f.datesuppression IS NULL
    ORDER BY f.datefact, f.id LIMIT 1;
    IF v_doc IS NULL THEN
        SELECT coalesce(p.datedeb, localtimestamp) INTO v_date FROM periodeclotures p WHERE p.id = p_periode;
        v_date := coalesce(v_date, localtimestamp);
        v_fmt := coalesce(nullif(btrim(v_fmt), ''), 'SI#####');
        INSERT INTO facture (id, typex, codecat_id, codeperiode_id, datefact, numfact, numfactcompteur, iduser_id)
        SELECT uuidv7(), 8, v_catfact, p_periode, v_date,
               public.fn_format_code(v_fmt, n.v, '', v_date), n.v, public.get_current_user_id()
        FROM (SELECT public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_date) AS v) n
        RETURNING id INTO v_doc;
    END IF;
    SELECT l.id INTO v_ligne FROM listfacture l
    WHERE l.codefact_id = v_doc AND l.codeart_id = p_codeart AND l.datesuppression IS NULL
      AND l.codemark_id IS NOT DISTINCT FROM p_codemark AND l.lot_id IS NOT DISTINCT FROM p_lot
    ORDER BY l.id LIMIT 1;
    IF v_ligne IS NULL THEN
        INSERT INTO listfacture (typex, codefact_id, codeperiode_id, codeart_id, codemark_id, lot_id, quantite,
                                 montantht, prixuht, cump, puachat, cuachat, puadevise, stocksecurite, inventaire)
        VALUES (8, v_doc, p_periode, p_codeart, p_codemark, p_lot, v_stock, v_valeur,
                CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
                CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
                coalesce(p_puachat, 0), coalesce(p_cuachat, 0), coalesce(p_puadevise, 0),
                coalesce(p_stocksecurite, 0), coalesce(p_inventaire, 0));
    ELSE
        UPDATE listfacture SET quantite = v_stock, montantht = v_valeur,
               prixuht = CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
               cump = CASE WHEN v_stock <> 0 THEN v_valeur / v_stock ELSE 0 END,
               puachat = coalesce(p_puachat, 0), cuachat = coalesce(p_cuachat, 0),
               puadevise = coalesce(p_puadevise, 0), stocksecurite = coalesce(p_stocksecurite, 0),
               inventaire = coalesce(p_inventaire, 0), datemodif = now()
        WHERE id = v_ligne;
    END IF;
    UPDATE facture SET montantht = (SELECT coalesce(sum(l.montantht), 0) FROM listfacture l
                                    WHERE l.codefact_id = v_doc AND l.datesuppression IS NULL),
           datemodif = now()
    WHERE id = v_doc;
    RETURN v_doc;
END
$$;

-- The MIME type of a stored picture, from its first bytes (NULL for no picture).
CREATE OR REPLACE FUNCTION public.media_mime_type(p_image bytea) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_image IS NULL OR octet_length(p_image) = 0 THEN NULL
        WHEN substring(p_image FROM 1 FOR 8) = '\x89504e470d0a1a0a'::bytea THEN 'image/png'
        WHEN substring(p_image FROM 1 FOR 3) = '\xffd8ff'::bytea THEN 'image/jpeg'
        WHEN substring(p_image FROM 1 FOR 4) = '\x47494638'::bytea THEN 'image/gif'
        WHEN substring(p_image FROM 1 FOR 2) = '\x424d'::bytea THEN 'image/bmp'
        ELSE 'application/octet-stream'
    END
$$;

-- The result field of a store's stock: the name in upper case, only 0-9, A-Z, a-z and "_" kept,
-- at most 32 characters. The program names its columns by the same rule.
CREATE OR REPLACE FUNCTION velmor_runtime.nom_champ_magasin(p_nom text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT left(regexp_replace(upper(coalesce(p_nom, '')), '[^0-9A-Za-z_]', '', 'g'), 32)
$$;

-- The fields of the stock columns that the function itself already answers; a store whose
-- name gives one of them takes a numbered suffix like a second store of the same name.
CREATE OR REPLACE FUNCTION velmor_runtime.champs_fixes_liste_articles() RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT ARRAY['ID', 'CODECAT_ID', 'TYPEX', 'CODEARTICLE', 'DESIGNATION', 'UNITE', 'PRIXTTC', 'STFINAL',
                 'STFINALAR', 'CATARTICLE', 'TYPEART', 'CODEABARRE', 'CODEABARRE2', 'CODEABARRE3', 'CODEABARRE4',
                 'CODESOUSCAT', 'REFERENCE', 'CODEDOUANE', 'CPNUMERO', 'REFA', 'DESA', 'UNITEA', 'RAYONNAGE',
                 'ARTDEPOT', 'RUBRIQUE', 'FLAG', 'FABRICANT', 'IDUSER', 'NOEUD', 'MAGS', 'CODETVAVENTE',
                 'CODETVAACHAT', 'ISACTIF', 'CHARGEFIXE', 'FLGCUMP', 'INVENTORIE', 'QUTCARTON', 'QUTSACHET',
                 'QUTPALETTE', 'POIDS', 'VOLUME', 'LONGUEUR', 'LARGEUR', 'HAUTEUR', 'QUTMAX', 'QTRESERVSOM',
                 'STOCKSECURITE', 'STPREVISION', 'QTCOMMCLISOM', 'QTCOMMFOUSOM', 'TVAACHAT', 'TVAVENTE', 'TAXE',
                 'PUAREF', 'PUAREFDEVISE', 'TAXEPOIDS', 'TAXEVOLUME', 'TAXEUNIP', 'TAXEUNIQ', 'PRIXUHT', 'CUMP',
                 'PUACHAT', 'CUACHAT', 'DATEPRIX', 'DATECREATION', 'DATEMODIF']
$$;

-- The stores that get a stock column (the first 32 by name, none with fewer than two stores)
-- with their field: a name that keeps no character gives "MAG", a field already taken gets
-- "_2", "_3"...
CREATE OR REPLACE FUNCTION velmor_runtime.champs_magasins_liste_articles()
RETURNS TABLE (mag_id uuid, nom text, champ text, rang integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r      record;
    v_pris text[] := velmor_runtime.champs_fixes_liste_articles();
    v_base text;
    v_champ text;
    v_n    integer;
    v_rang integer := 0;
BEGIN
    IF (SELECT count(*) FROM magazin) < 2 THEN
        RETURN;
    END IF;
    FOR r IN SELECT m.id, m.nom FROM magazin m ORDER BY m.nom, m.id LIMIT 32 LOOP
        v_base := coalesce(nullif(velmor_runtime.nom_champ_magasin(r.nom), ''), 'MAG');
        v_champ := v_base;
        v_n := 2;
        WHILE v_champ = ANY (v_pris) LOOP
            v_champ := v_base || '_' || v_n;
            v_n := v_n + 1;
        END LOOP;
        v_pris := v_pris || v_champ;
        v_rang := v_rang + 1;
        mag_id := r.id; nom := r.nom; champ := v_champ; rang := v_rang;
        RETURN NEXT;
    END LOOP;
END
$$;

-- "Auto", an empty or a missing name under automatic naming becomes L<yymmdd>-<n>, drawn once.
CREATE OR REPLACE FUNCTION velmor_runtime.lot_nom_auto() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.nomauto AND (NEW.nom IS NULL OR btrim(NEW.nom) IN ('', 'Auto')) THEN
        NEW.nom := 'L' || to_char(coalesce(NEW.datelot, localtimestamp), 'YYMMDD') || '-' ||
                   nextval('lot_nom_auto');
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS lot_nom_auto ON lot;

CREATE TRIGGER lot_nom_auto BEFORE INSERT OR UPDATE ON lot
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lot_nom_auto();

CREATE OR REPLACE VIEW lotmvt AS
    SELECT mv.id, mv.lot_id, mv.mag_id, mv.catstock_id, mv.codelistfact_id, mv.datemvt,
           greatest(mv.quantite, 0) AS entree, greatest(-mv.quantite, 0) AS sortie
    FROM mvtstockart mv
    WHERE mv.lot_id IS NOT NULL;

-- The rights of the connected user's group on one category, from the same rights document the
-- program reads (usergroups.access): 1 add, 2 modify, 4 delete and 8 "may see". An entry with
-- access 0 hides the category (0); read-only (8) stays 8; any other access is shown (| 8); without
-- a user, a group or an entry every right is granted (15). p_rubrique names the category table
-- ('dra_catstock', 'dra_magazin', ...).
CREATE OR REPLACE FUNCTION velmor_runtime.dra_attrib(p_rubrique text, p_id uuid) RETURNS integer
LANGUAGE sql STABLE AS $$
    WITH rub AS (
        SELECT CASE lower(regexp_replace(p_rubrique, '^dra_', '', 'i'))
                   WHEN 'catarticle' THEN 'articles' WHEN 'catclient' THEN 'clients'
                   WHEN 'catfacture' THEN 'documents' WHEN 'tresorerie' THEN 'tresors'
                   WHEN 'rapport' THEN 'rapports' WHEN 'userliste' THEN 'listes'
                   WHEN 'exportdata' THEN 'exports' WHEN 'reglement' THEN 'reglements'
                   WHEN 'catpayrem' THEN 'catremises' WHEN 'artdepot' THEN 'depots'
                   WHEN 'magazin' THEN 'magasins' WHEN 'catstock' THEN 'catstocks'
                   WHEN 'catcomptecli' THEN 'catcomptecli' WHEN 'catprix' THEN 'tarif'
                   WHEN 'periodeclotures' THEN 'exercice'
                   -- the rights views name their rubrics too: documents by category, third
                   -- parties by category
                   WHEN 'facture' THEN 'documents' WHEN 'client' THEN 'clients'
               END AS cle
    )
    SELECT coalesce((
        SELECT velmor_runtime.attrib_groupe(g.access, rub.cle, p_id)
        FROM rub
        JOIN utilisateurs u ON u.id = public.get_current_user_id()
        JOIN usergroups g ON g.id = u.usergroup_id), 15)
$$;

-- The price history: the lines of live documents of an article's sales (type 1: kinds 1, 2, 21,
-- 22, 26, 29), purchases (type 2: kinds 3, 4, 5, 30) or both (0), newest first. Keys: type,
-- codeart, codecli, catfact, datedeb, datefin, codeperiode.
DROP FUNCTION IF EXISTS public.historiqueprix(jsonb);

CREATE FUNCTION public.historiqueprix(param jsonb)
RETURNS TABLE (id uuid, codefact_id uuid, codeart_id uuid, codeclient text, raisonsociale text,
               adresse text, numfact text, datefact timestamp, remise double precision,
               montantht double precision, quantite double precision, prixuht double precision,
               quantgratuite double precision, prix double precision)
LANGUAGE sql STABLE AS $$
    -- The parameter's keys are inlined where they are used, not read from a one-row table: with
    -- the call's parameter known, the filters left empty fold away and those given reach the
    -- indexes.
    WITH prm AS NOT MATERIALIZED (
        SELECT CASE coalesce((param ->> 'type')::integer, 0)
                   WHEN 1 THEN ARRAY[1, 2, 21, 22, 26, 29] WHEN 2 THEN ARRAY[3, 4, 5, 30]
                   ELSE ARRAY[1, 2, 21, 22, 26, 29, 3, 4, 5, 30] END AS genres,
               nullif(param ->> 'codeart', '')::uuid AS codeart,
               nullif(param ->> 'codecli', '')::uuid AS codecli,
               nullif(param ->> 'catfact', '')::uuid AS catfact,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode
    )
    SELECT lf.id, f.id, lf.codeart_id, c.codeclient, c.raisonsociale, c.adresse, f.numfact, f.datefact,
           f.remise::double precision, f.montantht::double precision, lf.quantite, lf.prixuht,
           lf.quantgratuite, lf.prixuht * (1 - coalesce(lf.remise, 0) / 100)
    FROM prm
    JOIN facture f ON f.datesuppression IS NULL AND f.typex = ANY (prm.genres)
         AND (prm.codecli IS NULL OR f.codecli_id = prm.codecli)
         AND (prm.catfact IS NULL OR f.codecat_id = prm.catfact)
         AND (prm.datedeb IS NULL OR f.datefact >= prm.datedeb)
         AND (prm.datefin IS NULL OR f.datefact <= prm.datefin)
         AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
    JOIN listfacture lf ON lf.codefact_id = f.id AND lf.datesuppression IS NULL
         AND (prm.codeart IS NULL OR lf.codeart_id = prm.codeart)
    LEFT JOIN client c ON c.id = f.codecli_id
    ORDER BY f.datefact DESC, f.numfact DESC, lf.id
$$;

-- A movement belongs to the exercise it was written in, else to the exercise of its document,
-- else to the exercise whose dates hold it.
CREATE OR REPLACE VIEW stockmvt AS
    SELECT mv.id, coalesce(mv.codeperiode_id, f.codeperiode_id,
                           (SELECT p.id FROM periodeclotures p
                            WHERE mv.datemvt >= p.datedeb AND mv.datemvt < p.datefin + interval '1 day'
                            ORDER BY p.datedeb DESC LIMIT 1)) AS codeperiode_id,
           mv.catstock_id, mv.mag_id, mv.codeart_id, mv.codemark_id, mv.lot_id, mv.codelistfact_id,
           mv.datemvt, mv.quantite, mv.prixunit, mv.coutunit,
           -- The document of the movement and its figures split into entries and exits.
           lf.codefact_id,
           greatest(mv.quantite, 0) AS stentree, greatest(-mv.quantite, 0) AS stsortie,
           greatest(mv.quantite, 0) * mv.coutunit AS valentree, greatest(-mv.quantite, 0) * mv.coutunit AS valsortie,
           greatest(-mv.quantite, 0) * mv.prixunit AS vente, abs(mv.quantite) * mv.prixunit AS montantht
    FROM mvtstockart mv
    LEFT JOIN listfacture lf ON lf.id = mv.codelistfact_id
    LEFT JOIN facture f ON f.id = lf.codefact_id;

-- recalculate_stock_ledger and the stock card's rows (CALMVTSTOCK, CALMVTSTOCKMAG) are with the
-- stock rules (fonctions/mouvements_stock.sql).

-- What is reserved and ordered of each article, and the two lists that show it: the article list
-- (LISTEARTICLE_NEW) and the stock state (CALETATSTOCK and its store and compact forms).
--
-- Reserved: the lines of the live reservations (kind 26) whose category turns into a delivery
-- document; a plain quote of the same kind holds nothing. A reservation holds from its date until
-- it is transformed (it then takes the delivery's kind) or deleted; once its expiry date has
-- passed it holds nothing when its category cancels expired reservations, and keeps holding
-- otherwise, since nobody cancelled it.
-- Ordered: the lines of the live client orders (kind 29) and supplier orders (kind 30), less what
-- their deliveries brought. An order and its deliveries are members of a link group of kind 3
-- (client) or 14 (supplier), the order on the ordered side ('L'), the delivery on the delivered
-- side ('R'); a delivery that answers several orders of an article is shared between them in
-- proportion to what each ordered, and an order never counts below zero however much was
-- delivered. Material lines (negative list types) are neither reserved nor ordered.
-- At a date: documents dated after it count for nothing, and expiry is judged at it (now when
-- none); in one store: the documents of that store. Stock categories do not apply: documents
-- name none.
-- Then: final stock after reservations = final stock - reserved; forecast stock = final stock -
-- reserved - ordered by clients + ordered from suppliers.

-- The article lines of the live client orders (kind 29) and supplier orders (kind 30) with what
-- their deliveries brought, by the rule above: per order and article, the quantity ordered and the
-- quantity delivered (never more than a share of what the order's groups delivered). At a date:
-- documents dated after it count for nothing; in one store: the orders of that store; p_fact
-- keeps one order.
DROP FUNCTION IF EXISTS velmor_runtime.commandes_articles(timestamp, uuid, uuid);
CREATE FUNCTION velmor_runtime.commandes_articles(p_date timestamp, p_mag uuid, p_fact uuid DEFAULT NULL)
RETURNS TABLE (codefact_id uuid, typex integer, codeart_id uuid, qtcomm double precision,
               qtlivre double precision)
LANGUAGE sql STABLE AS $$
    -- Every part reads the tables themselves, not another part's result, so that the planner
    -- knows how many rows each gives: over a whole dossier a wrong guess means nested loops.
    WITH membre AS NOT MATERIALIZED (
        -- the groups in which an order stands on the ordered side
        SELECT DISTINCT f.id AS fact, m.codegrp
        FROM facture f
        JOIN lienfactmvt m ON m.codefact_id = f.id AND coalesce(nullif(btrim(m.grpos), ''), 'L') = 'L'
        WHERE (f.typex = 29 AND m.typex = 3 OR f.typex = 30 AND m.typex = 14) AND f.datesuppression IS NULL
          AND (p_mag IS NULL OR f.mag_id = p_mag)
          AND (p_date IS NULL OR f.datefact <= p_date)
          AND (p_fact IS NULL OR f.id = p_fact)
    ), groupe AS (
        -- per group and article: what its ordering members ordered and its delivering members
        -- brought, whatever their store (a delivery answers its orders wherever it was made)
        SELECT m.codegrp, lf.codeart_id,
               sum(lf.quantite) FILTER (WHERE pos.cote = 'L') AS qcom,
               sum(lf.quantite) FILTER (WHERE pos.cote = 'R') AS qliv
        FROM lienfactmvt m
        JOIN facture f ON f.id = m.codefact_id AND f.datesuppression IS NULL
             AND (p_date IS NULL OR f.datefact <= p_date)
        JOIN listfacture lf ON lf.codefact_id = f.id AND lf.datesuppression IS NULL
             AND lf.codeart_id IS NOT NULL AND coalesce(lf.typex, f.typex) > 0
        CROSS JOIN LATERAL (
            SELECT coalesce(nullif(btrim(m.grpos), ''), CASE WHEN f.typex IN (29, 30) THEN 'L' ELSE 'R' END) AS cote
        ) pos
        WHERE m.codegrp IN (SELECT mb.codegrp FROM membre mb)
        GROUP BY m.codegrp, lf.codeart_id
    ), part AS (
        -- per order and article: the part of what its groups ordered that they delivered
        SELECT mb.fact, g.codeart_id, sum(coalesce(g.qliv, 0) / nullif(g.qcom, 0)) AS r
        FROM membre mb
        JOIN groupe g ON g.codegrp = mb.codegrp
        GROUP BY mb.fact, g.codeart_id
    ), commande AS (
        SELECT f.id AS fact, f.typex, lf.codeart_id, sum(lf.quantite) AS q
        FROM facture f
        JOIN listfacture lf ON lf.codefact_id = f.id AND lf.datesuppression IS NULL
             AND lf.codeart_id IS NOT NULL AND coalesce(lf.typex, f.typex) > 0
        WHERE f.typex IN (29, 30) AND f.datesuppression IS NULL
          AND (p_mag IS NULL OR f.mag_id = p_mag)
          AND (p_date IS NULL OR f.datefact <= p_date)
          AND (p_fact IS NULL OR f.id = p_fact)
        GROUP BY f.id, f.typex, lf.codeart_id
    )
    SELECT c.fact, c.typex::integer, c.codeart_id, c.q::double precision, coalesce(c.q * p.r, 0)::double precision
    FROM commande c
    LEFT JOIN part p ON p.fact = c.fact AND p.codeart_id = c.codeart_id
$$;

-- One row per document and article (and brand and lot for reservations): the stock card shows
-- them one by one, the lists add them up. A reservation cancelled by its expiry is there with
-- nothing reserved and its flag "zero" set.
DROP FUNCTION IF EXISTS velmor_runtime.engagements_articles(timestamp, uuid);
CREATE FUNCTION velmor_runtime.engagements_articles(p_date timestamp, p_mag uuid)
RETURNS TABLE (codeart_id uuid, codemark_id uuid, lot_id uuid, qtreserv double precision,
               qtcommcli double precision, qtcommfou double precision, codefact_id uuid, flgzero integer,
               dateexpiration timestamp)
LANGUAGE sql STABLE AS $$
    WITH reserve AS (
        SELECT f.id AS fact, lf.codeart_id, lf.codemark_id, lf.lot_id, f.dated3,
               (cf.annulreserv AND f.dated3 IS NOT NULL AND f.dated3 < coalesce(p_date, localtimestamp)) AS annule,
               sum(lf.quantite) AS q
        FROM facture f
        JOIN catfacture cf ON cf.id = f.codecat_id AND cf.catbreserv IS NOT NULL
        JOIN listfacture lf ON lf.codefact_id = f.id AND lf.datesuppression IS NULL
             AND lf.codeart_id IS NOT NULL AND coalesce(lf.typex, 26) > 0
        WHERE f.typex = 26 AND f.datesuppression IS NULL
          AND (p_mag IS NULL OR f.mag_id = p_mag)
          AND (p_date IS NULL OR f.datefact <= p_date)
        GROUP BY f.id, lf.codeart_id, lf.codemark_id, lf.lot_id, f.dated3, 6
    )
    SELECT r.codeart_id, r.codemark_id, r.lot_id, CASE WHEN r.annule THEN 0 ELSE r.q END, 0::double precision,
           0::double precision, r.fact, CASE WHEN r.annule THEN 1 ELSE 0 END, r.dated3
    FROM reserve r
    UNION ALL
    SELECT c.codeart_id, NULL::uuid, NULL::uuid, 0::double precision,
           CASE WHEN c.typex = 29 THEN greatest(c.qtcomm - c.qtlivre, 0) ELSE 0 END,
           CASE WHEN c.typex = 30 THEN greatest(c.qtcomm - c.qtlivre, 0) ELSE 0 END,
           c.codefact_id, 0, NULL::timestamp
    FROM velmor_runtime.commandes_articles(p_date, p_mag) c
$$;

-- The follow-up of orders: the client orders (typeclis 1) or supplier orders (any other kind)
-- with what their deliveries brought, by the rule of commandes_articles. Keys: typeclis, codeclis
-- (third party), catclis (its category), catfacts (order category), codearts (orders holding the
-- article), mags (store), datedeb, datefin, codeperiode, idcess, typeaffich (0 every order, 1
-- those still to deliver, 2 those fully delivered; an order without article lines has nothing
-- delivered). GROUPE is the number of the order's link group with its deliveries, TAUX the part
-- of the ordered quantities delivered, in percent.
DROP FUNCTION IF EXISTS public.docboncommandeliv(jsonb);

CREATE FUNCTION public.docboncommandeliv(param jsonb)
RETURNS TABLE (
    id uuid, catfacture text, codeclient text, raisonsociale text, numfact text, datefact timestamp,
    remise double precision, montantht double precision, tva double precision, timbre double precision,
    ttc double precision, catreglement text, modereglement text, montantpaye double precision,
    groupe bigint, taux double precision, mag text, verrou boolean, nomgen text, codereglement uuid,
    codecat uuid, codecli uuid, payremise double precision, codecatpayrem uuid, typefact integer,
    tarif text, nocession text, catclient text, typecli integer, codecatcli uuid, adresse text,
    ville text, commune text, regcom text, matfiscal text, artimpos text, r1 text, r2 text,
    cpnumero text, cpauxilier text, iduser text, datecreation timestamp, datemodif timestamp,
    noeud text, commercial uuid, nomcomm text, offrevalidite text, delailivraison text,
    modelivraison text, adresselivraison text)
LANGUAGE sql STABLE AS $$
    -- The hidden categories once; the parameter's values stay in sight of the planner (a
    -- materialized parameter row would hide them and make it guess one order of each kind).
    WITH masque AS MATERIALIZED (
        SELECT velmor_runtime.categories_documents_masquees() AS ids
    ),
    prm AS NOT MATERIALIZED (
        SELECT CASE WHEN coalesce(nullif(param ->> 'typeclis', '')::integer, 1) = 1 THEN 29 ELSE 30 END AS kind,
               nullif(param ->> 'codeclis', '')::uuid AS codecli,
               nullif(param ->> 'catclis', '')::uuid AS catcli,
               nullif(param ->> 'catfacts', '')::uuid AS catfact,
               nullif(param ->> 'codearts', '')::uuid AS codeart,
               nullif(param ->> 'mags', '')::uuid AS mag,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode,
               nullif(param ->> 'idcess', '')::uuid AS idcess,
               coalesce(nullif(param ->> 'typeaffich', '')::integer, 0) AS typeaffich
    ),
    commandes AS (
        SELECT f.*
        FROM prm
        JOIN facture f ON f.typex = prm.kind AND f.datesuppression IS NULL
        LEFT JOIN client cl ON cl.id = f.codecli_id
        WHERE NOT coalesce(f.codecat_id = ANY (CAST((SELECT ids FROM masque) AS uuid[])), false)
          AND (prm.datedeb IS NULL OR f.datefact >= prm.datedeb)
          AND (prm.datefin IS NULL OR f.datefact <= prm.datefin)
          AND (prm.catfact IS NULL OR f.codecat_id = prm.catfact)
          AND (prm.catcli IS NULL OR cl.codecat_id = prm.catcli)
          AND (prm.codecli IS NULL OR f.codecli_id = prm.codecli)
          AND (prm.mag IS NULL OR f.mag_id = prm.mag)
          AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
          AND (prm.idcess IS NULL OR f.idcession_id = prm.idcess)
          AND (prm.codeart IS NULL
               OR EXISTS (SELECT 1 FROM listfacture lf WHERE lf.codefact_id = f.id
                          AND lf.codeart_id = prm.codeart AND lf.datesuppression IS NULL))
    ),
    quantites AS (
        SELECT q.codefact_id, sum(q.qtcomm) AS comm, sum(least(q.qtlivre, q.qtcomm)) AS livre,
               bool_or(q.qtcomm - q.qtlivre > 0.0005) AS reste
        FROM prm CROSS JOIN LATERAL velmor_runtime.commandes_articles(NULL, NULL) q
        WHERE q.typex = prm.kind AND q.codefact_id IN (SELECT c.id FROM commandes c)
        GROUP BY q.codefact_id
    ),
    groupes AS (
        SELECT m.codefact_id, min(g.numero) AS numero
        FROM lienfactmvt m
        JOIN grp_liaison g ON g.id = m.codegrp
        WHERE m.typex IN (3, 14) AND m.codefact_id IN (SELECT c.id FROM commandes c)
        GROUP BY m.codefact_id
    )
    SELECT l.id, c.categorie, cl.codeclient, cl.raisonsociale, l.numfact, l.datefact, l.remise, l.montantht,
           l.tva::double precision, l.timbre, l.ttc, rg.modereglement, l.modereglement, l.montantpaye, g.numero,
           CASE WHEN coalesce(q.comm, 0) = 0 THEN 0 ELSE q.livre * 100 / q.comm END, m.nom, l.verrou, l.nomgen,
           l.codereglement_id, l.codecat_id, l.codecli_id, l.payremise, l.codecatpayrem_id, l.typex,
           cp.categorie, sc.nocession, cc.categorie, cl.typex, cl.codecat_id, cl.adresse, cl.ville, cl.commune,
           cl.regcom, cl.matfiscal, cl.artimpos, cl.recherche1, cl.recherche2, l.cpnumero, l.cpauxilier, u.nom,
           l.datecreation::timestamp, l.datemodif::timestamp, l.noeud, l.commercial_id, com.raisonsociale,
           l.offrevalidite, l.delailivraison, l.modelivraison, l.adresselivraison
    FROM prm CROSS JOIN commandes l
    LEFT JOIN quantites q ON q.codefact_id = l.id
    LEFT JOIN groupes g ON g.codefact_id = l.id
    LEFT JOIN catfacture c ON c.id = l.codecat_id
    LEFT JOIN client cl ON cl.id = l.codecli_id
    LEFT JOIN catclient cc ON cc.id = cl.codecat_id
    LEFT JOIN client com ON com.id = l.commercial_id
    LEFT JOIN reglement rg ON rg.id = l.codereglement_id
    LEFT JOIN magazin m ON m.id = l.mag_id
    LEFT JOIN catprix cp ON cp.id = l.codecatprix_id
    LEFT JOIN sessioncontrol sc ON sc.id = l.idcession_id
    LEFT JOIN utilisateurs u ON u.id = l.iduser_id
    WHERE CASE prm.typeaffich
              WHEN 1 THEN coalesce(q.reste, true)
              WHEN 2 THEN NOT coalesce(q.reste, true)
              ELSE true END
    ORDER BY l.datefact, l.numfact, l.id
$$;

-- The article lines of one order (codefact) with what was ordered, delivered and is left to
-- deliver, by the rule of commandes_articles; codearts keeps one article, typeclis the kind of
-- order (1 client, else supplier), codeperiode the exercise.
DROP FUNCTION IF EXISTS public.docbcomartdetail(jsonb);

CREATE FUNCTION public.docbcomartdetail(param jsonb)
RETURNS TABLE (
    code uuid, numfact text, codearticle text, reference text, designation text, unite text,
    quntcomm double precision, quntlivre double precision, quntrest double precision)
LANGUAGE sql STABLE AS $$
    WITH prm AS (
        SELECT nullif(param ->> 'codefact', '')::uuid AS fact,
               nullif(param ->> 'codearts', '')::uuid AS codeart,
               CASE WHEN coalesce(nullif(param ->> 'typeclis', '')::integer, 1) = 1 THEN 29 ELSE 30 END AS kind,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode
    )
    SELECT a.id, f.numfact, a.codearticle, a.reference, a.designation, a.unite, q.qtcomm, q.qtlivre,
           greatest(q.qtcomm - q.qtlivre, 0)
    FROM prm
    JOIN facture f ON f.id = prm.fact AND f.typex = prm.kind AND f.datesuppression IS NULL
         AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
    CROSS JOIN LATERAL velmor_runtime.commandes_articles(NULL, NULL, prm.fact) q
    JOIN article a ON a.id = q.codeart_id
    WHERE prm.codeart IS NULL OR q.codeart_id = prm.codeart
    ORDER BY a.designation, a.codearticle, a.id
$$;

-- Makes LISTEARTICLE_NEW again for the current stores.
-- Keys of its parameter: codeperiode (movements of that exercise), typeoper (a kind below 100,
-- else a family of typeoperart), mag, catart, depot, catstock, catprix, datefin (stock up to
-- that date), datepris (prices in force at that date; null: now), codefour (articles the
-- supplier sells), carton (0 pieces, 1 cartons, 2 sachets, 3 pallets), search (every word in the
-- code, reference, designation or a barcode), actif ("O", "N", "A"), stock (false: no stock
-- figures), listmag (the per-store columns are filled).
-- Runs with the owner's rights: a user who adds or renames a store rebuilds the list's function,
-- which only the dossier's owner may replace; names reach the text only through format's quoting.
CREATE OR REPLACE FUNCTION velmor_runtime.creer_listearticle_new() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, velmor_runtime, pg_temp AS $fn$
DECLARE
    v_decl text := '';
    v_agg  text := '';
    v_sel  text := '';
    r      record;
BEGIN
    FOR r IN SELECT * FROM velmor_runtime.champs_magasins_liste_articles() ORDER BY rang LOOP
        v_decl := v_decl || format(', %I double precision', lower(r.champ));
        v_agg := v_agg || format(', sum(q.quantite) FILTER (WHERE q.mag_id = %L) AS m%s', r.mag_id, r.rang);
        v_sel := v_sel || format(', CASE WHEN p.listmag THEN coalesce(st.m%s, 0) / coalesce(nullif(a.unite_div, 0), 1) END', r.rang);
    END LOOP;
    DROP FUNCTION IF EXISTS public.listearticle_new(jsonb);
    EXECUTE format($body$
CREATE FUNCTION public.listearticle_new(param jsonb)
RETURNS TABLE (
    id uuid, codecat_id uuid, typex integer, codearticle text, designation text, unite text,
    prixttc double precision, stfinal double precision, stfinalar double precision, catarticle text,
    typeart text, codeabarre text, codeabarre2 text, codeabarre3 text, codeabarre4 text, codesouscat text,
    reference text, codedouane text, cpnumero text, refa text, desa text, unitea text, rayonnage text,
    artdepot text, rubrique text, flag text, fabricant text, iduser text, noeud text, mags text,
    codetvavente text, codetvaachat text, isactif text, chargefixe text, flgcump text, inventorie text,
    qutcarton double precision, qutsachet double precision, qutpalette double precision,
    poids double precision, volume double precision, longueur double precision, largeur double precision,
    hauteur double precision, qutmax double precision, qtreservsom double precision,
    stocksecurite double precision, stprevision double precision, qtcommclisom double precision,
    qtcommfousom double precision, tvaachat double precision, tvavente double precision, taxe double precision,
    puaref double precision, puarefdevise double precision, taxepoids double precision,
    taxevolume double precision, taxeunip double precision, taxeuniq double precision,
    prixuht double precision, cump double precision, puachat double precision, cuachat double precision,
    dateprix timestamp, datecreation timestamp, datemodif timestamp %1$s)
LANGUAGE sql STABLE AS $q$
    WITH p AS NOT MATERIALIZED (
        SELECT nullif(param ->> 'codeperiode', '')::uuid AS periode,
               coalesce((param ->> 'typeoper')::integer, 0) AS typeoper,
               nullif(param ->> 'mag', '')::uuid AS mag,
               nullif(param ->> 'catart', '')::uuid AS catart,
               nullif(param ->> 'depot', '')::uuid AS depot,
               nullif(param ->> 'catstock', '')::uuid AS catstock,
               nullif(param ->> 'catprix', '')::uuid AS catprix,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               velmor_runtime.date_parametre(param ->> 'datepris') AS datepris,
               nullif(param ->> 'codefour', '')::uuid AS codefour,
               coalesce((param ->> 'carton')::integer, 0) AS carton,
               coalesce(btrim(param ->> 'search'), '') AS search,
               upper(coalesce(param ->> 'actif', 'A')) AS actif,
               coalesce((param ->> 'stock')::boolean, true) AS stock,
               coalesce((param ->> 'listmag')::boolean, false) AS listmag
    ), mots AS (
        SELECT array_agg('%%' || lower(m) || '%%') AS motifs
        FROM p, regexp_split_to_table(p.search, '\s+') m WHERE m <> ''
    ), a AS (
        SELECT a.*, ca.categorie AS cat_nom, coalesce(a.typex, ca.typex) AS kind,
               CASE p.carton WHEN 1 THEN a.qutcarton WHEN 2 THEN a.qutsachet WHEN 3 THEN a.qutpalette END AS unite_div
        FROM p CROSS JOIN mots
        JOIN article a ON a.datesuppression IS NULL
        JOIN catarticle ca ON ca.id = a.codecat_id
        WHERE (p.typeoper <= 0
               OR (p.typeoper < 100 AND coalesce(a.typex, ca.typex) = p.typeoper)
               OR (p.typeoper >= 100 AND EXISTS (SELECT 1 FROM typeoperart t
                                                 WHERE t.typeoper = p.typeoper
                                                   AND t.typex = coalesce(a.typex, ca.typex))))
          AND (p.catart IS NULL OR a.codecat_id = p.catart)
          AND (p.depot IS NULL OR a.codeartdepot_id = p.depot)
          AND (p.codefour IS NULL OR EXISTS (SELECT 1 FROM artfour af
                                             WHERE af.codeart_id = a.id AND af.codecli_id = p.codefour))
          AND (p.actif = 'A' OR (p.actif = 'O') = (coalesce(a.isactif, 'O') <> 'N'))
          AND (mots.motifs IS NULL OR (
                SELECT bool_and(lower(concat_ws(' ', a.codearticle, a.reference, a.designation, a.codeabarre,
                                                a.codeabarre2, a.codeabarre3, a.codeabarre4)) LIKE x)
                FROM unnest(mots.motifs) x))
    ), q AS (
        SELECT mv.codeart_id, mv.mag_id, sum(mv.quantite) AS quantite,
               sum(mv.quantite * mv.coutunit) FILTER (WHERE mv.quantite > 0) AS valeur_entrees,
               sum(mv.quantite) FILTER (WHERE mv.quantite > 0) AS qte_entrees,
               max(mv.datemvt) FILTER (WHERE mv.quantite > 0) AS derniere_entree
        FROM p, mvtstockart mv
        WHERE p.stock
          AND (p.periode IS NULL OR mv.codeperiode_id = p.periode)
          AND (p.catstock IS NULL OR mv.catstock_id = p.catstock)
          AND (p.datefin IS NULL OR mv.datemvt <= p.datefin)
        GROUP BY mv.codeart_id, mv.mag_id
    ), st AS (
        SELECT q.codeart_id, sum(q.quantite) FILTER (WHERE p.mag IS NULL OR p.listmag OR q.mag_id = p.mag) AS total,
               sum(q.valeur_entrees) / nullif(sum(q.qte_entrees), 0) AS cump,
               string_agg(m.nom, ', ' ORDER BY m.nom) FILTER (WHERE q.quantite <> 0) AS mags %2$s
        FROM p, q LEFT JOIN magazin m ON m.id = q.mag_id
        GROUP BY q.codeart_id
    ), ent AS (
        SELECT DISTINCT ON (mv.codeart_id) mv.codeart_id, mv.prixunit, mv.coutunit
        FROM p, mvtstockart mv
        WHERE p.stock AND mv.quantite > 0
          AND (p.periode IS NULL OR mv.codeperiode_id = p.periode)
          AND (p.catstock IS NULL OR mv.catstock_id = p.catstock)
          AND (p.datefin IS NULL OR mv.datemvt <= p.datefin)
        ORDER BY mv.codeart_id, mv.datemvt DESC, mv.id DESC
    ), ty AS (
        SELECT t.typex, min(t.categorie) AS nom FROM typeoperart t GROUP BY t.typex
    ), secu AS (
        SELECT l.codeart_id, sum(l.stocksecurite) AS stocksecurite
        FROM p, listfacture l
        WHERE p.stock AND l.typex = 8 AND l.datesuppression IS NULL
          AND (p.periode IS NULL OR l.codeperiode_id = p.periode)
        GROUP BY l.codeart_id
    ), eng AS MATERIALIZED (
        -- reserved and ordered in the store shown (every store beside the per-store columns)
        SELECT e.codeart_id, sum(e.qtreserv) AS reserve, sum(e.qtcommcli) AS commcli,
               sum(e.qtcommfou) AS commfou
        FROM p CROSS JOIN LATERAL velmor_runtime.engagements_articles(
                 p.datefin, CASE WHEN p.listmag THEN NULL ELSE p.mag END) e
        WHERE p.stock
        GROUP BY e.codeart_id
    )
    SELECT a.id, a.codecat_id, a.kind, a.codearticle, a.designation, a.unite,
           pr.prix * (1.0 + coalesce(a.tvavente, 0.0) / 100.0),
           CASE WHEN p.stock THEN coalesce(st.total, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN (coalesce(st.total, 0) - coalesce(eng.reserve, 0))
                                  / coalesce(nullif(a.unite_div, 0), 1) END,
           a.cat_nom, ty.nom,
           a.codeabarre, a.codeabarre2, a.codeabarre3, a.codeabarre4, sc.nom, a.reference, a.codedouane,
           a.cpnumero, a.refa, a.desa, a.unitea, a.rayonnage, d.nom, a.rubrique, a.flag, a.fabricant,
           u.username, a.noeud, st.mags, tv.categorie, ta.categorie,
           CASE WHEN coalesce(a.isactif, 'O') = 'N' THEN 'N' ELSE 'O' END,
           CASE WHEN a.chargefixe THEN 'O' ELSE 'N' END, CASE WHEN a.flgcump THEN 'O' ELSE 'N' END,
           CASE WHEN coalesce(a.inventorie, 'N') IN ('N', '') THEN 'N' ELSE 'O' END,
           a.qutcarton, a.qutsachet, a.qutpalette, a.poids, a.volume, a.longueur, a.largeur, a.hauteur,
           a.qutmax, CASE WHEN p.stock THEN coalesce(eng.reserve, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN coalesce(secu.stocksecurite, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN (coalesce(st.total, 0) - coalesce(eng.reserve, 0) - coalesce(eng.commcli, 0)
                                   + coalesce(eng.commfou, 0)) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN coalesce(eng.commcli, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN coalesce(eng.commfou, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           a.tvaachat, a.tvavente, a.taxe, a.puaref, a.puarefdevise, a.taxepoids, a.taxevolume, a.taxeunip,
           a.taxeuniq, pr.prix, st.cump, ent.prixunit, ent.coutunit, pr.dateprix, a.datecreation::timestamp,
           a.datemodif::timestamp %3$s
    FROM p CROSS JOIN a
    LEFT JOIN st ON st.codeart_id = a.id
    LEFT JOIN ent ON ent.codeart_id = a.id
    LEFT JOIN secu ON secu.codeart_id = a.id
    LEFT JOIN eng ON eng.codeart_id = a.id
    LEFT JOIN ty ON ty.typex = a.kind
    LEFT JOIN souscatarticle sc ON sc.id = a.codesouscat_id
    LEFT JOIN artdepot d ON d.id = a.codeartdepot_id
    LEFT JOIN utilisateurs u ON u.id = a.iduser_id
    LEFT JOIN cattva tv ON tv.id = a.codetvavente_id
    LEFT JOIN cattva ta ON ta.id = a.codetvaachat_id
    LEFT JOIN LATERAL (
        SELECT lp.prix, lp.dateprix FROM listprix lp
        WHERE p.catprix IS NOT NULL AND lp.codecat_id = p.catprix AND lp.codeart_id = a.id
          AND lp.dateprix <= coalesce(p.datepris, localtimestamp)
        ORDER BY lp.dateprix DESC LIMIT 1) pr ON true
    ORDER BY a.designation, a.codearticle, a.id
$q$
$body$, v_decl, v_agg, v_sel);
END
$fn$;

CREATE OR REPLACE FUNCTION velmor_runtime.magazin_listearticle_trigger() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.creer_listearticle_new();
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS magazin_listearticle ON magazin;

CREATE TRIGGER magazin_listearticle AFTER INSERT OR DELETE OR UPDATE OF nom OR TRUNCATE ON magazin
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.magazin_listearticle_trigger();

SELECT velmor_runtime.creer_listearticle_new();

-- The stock state behind the four list functions. Keys of the parameter: catstock, mag (a store:
-- its movements only), typeoper (an article family, or a kind below 100; 207 by default),
-- datedeb, datefin, catart, carton (0 pieces, 1 cartons, 2 sachets, 3 pallets: quantities are
-- divided by the article's packing when it has one), marque, lot, codeperiode, filtre (0 all,
-- 1 stock not zero, 2 moved, 3 moved in the period, 4 not moved in the period, 5 never moved).
-- One row per article, brand and lot moved or reserved (p_compact: per article); an article
-- neither moved nor reserved shows one empty row. Entries and exits exclude the cessions between
-- stores, counted apart.
DROP FUNCTION IF EXISTS public.caletatstock(jsonb);

DROP FUNCTION IF EXISTS public.caletatstockmag(jsonb);

DROP FUNCTION IF EXISTS public.caletatstock_compact(jsonb);

DROP FUNCTION IF EXISTS public.caletatstockmag_compact(jsonb);

DROP FUNCTION IF EXISTS velmor_runtime.etat_stock(jsonb, boolean, boolean);

DROP TYPE IF EXISTS velmor_runtime.ligne_etat_stock;

CREATE TYPE velmor_runtime.ligne_etat_stock AS (
    codeart_id uuid, codemark_id uuid, lot_id uuid, typex integer, codecat_id uuid, absmag integer,
    codearticle text, designation text, unite text, typeart text, categorie text, reference text,
    marque text, lot text, qutcarton double precision, qutsachet double precision,
    qutpalette double precision, stinit double precision, entree double precision,
    sortie double precision, cesentree double precision, cessortie double precision,
    stfinal double precision, valinit double precision, valentree double precision,
    cesvalentree double precision, valsortie double precision, cesvalsortie double precision,
    valfinal double precision, cump double precision, caht double precision, marge double precision,
    margep double precision, ecart_valorisation double precision,
    valeursortie_corrige double precision, marge_corrigee double precision, puachat double precision,
    cuachat double precision, puadevise double precision, qtreservsom double precision,
    stfinalar double precision, qtcommclisom double precision, qtcommfousom double precision,
    stprevision double precision, stneg integer, ordremin integer, ordremax integer);

CREATE OR REPLACE FUNCTION velmor_runtime.etat_stock(param jsonb, p_par_mag boolean, p_compact boolean)
RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$
    -- The parameter's keys are inlined where they are used, not read from a one-row table: with
    -- the call's parameter known, the filters left empty fold away and those given reach the
    -- indexes.
    WITH prm AS NOT MATERIALIZED (
        SELECT nullif(param ->> 'catstock', '')::uuid AS catstock,
               CASE WHEN p_par_mag THEN nullif(param ->> 'mag', '')::uuid END AS mag,
               coalesce(nullif((param ->> 'typeoper')::integer, 0), 207) AS typeoper,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'catart', '')::uuid AS catart,
               coalesce((param ->> 'carton')::integer, 0) AS carton,
               nullif(param ->> 'marque', '')::uuid AS marque,
               nullif(param ->> 'lot', '')::uuid AS lot,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode,
               coalesce((param ->> 'filtre')::integer, 0) AS filtre,
               ARRAY(SELECT t.typex FROM typeoperdoc t WHERE t.typeoper = 103) AS cessions
    ),
    genres AS (
        SELECT t.typex FROM typeoperart t, prm WHERE t.typeoper = prm.typeoper
        UNION SELECT prm.typeoper FROM prm WHERE prm.typeoper < 100
    ),
    titres AS (
        SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeoperart t ORDER BY t.typex, t.typeoper
    ),
    arts AS (
        SELECT a.id, a.codecat_id, ca.typex, a.codearticle, a.designation, a.unite, a.reference,
               ca.categorie, a.qutcarton, a.qutsachet, a.qutpalette, a.qutmax,
               coalesce(CASE prm.carton WHEN 1 THEN nullif(a.qutcarton, 0) WHEN 2 THEN nullif(a.qutsachet, 0)
                                        WHEN 3 THEN nullif(a.qutpalette, 0) END, 1) AS facteur
        FROM prm
        JOIN article a ON a.datesuppression IS NULL AND (prm.catart IS NULL OR a.codecat_id = prm.catart)
        JOIN catarticle ca ON ca.id = a.codecat_id AND ca.typex IN (SELECT typex FROM genres)
    ),
    m AS (
        SELECT mv.codeart_id,
               CASE WHEN p_compact THEN NULL ELSE mv.codemark_id END AS codemark_id,
               CASE WHEN p_compact THEN NULL ELSE mv.lot_id END AS lot_id,
               mv.quantite AS q, mv.coutunit, mv.prixunit, mv.datemvt, mv.achat,
               (prm.datedeb IS NOT NULL AND mv.datemvt < prm.datedeb) AS avant,
               coalesce(f.typex = ANY (prm.cessions), false) AS cession
        FROM prm
        JOIN mvtstockart mv ON mv.catstock_id = prm.catstock
             AND (prm.mag IS NULL OR mv.mag_id = prm.mag)
             AND (prm.datefin IS NULL OR mv.datemvt <= prm.datefin)
             AND (prm.codeperiode IS NULL OR mv.codeperiode_id IS NULL OR mv.codeperiode_id = prm.codeperiode)
             AND (prm.marque IS NULL OR mv.codemark_id = prm.marque)
             AND (prm.lot IS NULL OR mv.lot_id = prm.lot)
        LEFT JOIN listfacture lf ON lf.id = mv.codelistfact_id
        LEFT JOIN facture f ON f.id = lf.codefact_id
    ),
    s AS (
        SELECT m.codeart_id, m.codemark_id, m.lot_id,
               sum(q) FILTER (WHERE avant) AS stinit,
               sum(q) FILTER (WHERE NOT avant AND q > 0 AND NOT cession) AS entree,
               -sum(q) FILTER (WHERE NOT avant AND q < 0 AND NOT cession) AS sortie,
               sum(q) FILTER (WHERE NOT avant AND q > 0 AND cession) AS cesentree,
               -sum(q) FILTER (WHERE NOT avant AND q < 0 AND cession) AS cessortie,
               sum(q) AS stfinal,
               sum(q * coutunit) FILTER (WHERE avant) AS valinit,
               sum(q * coutunit) FILTER (WHERE NOT avant AND q > 0 AND NOT cession) AS valentree,
               sum(q * coutunit) FILTER (WHERE NOT avant AND q > 0 AND cession) AS cesvalentree,
               -sum(q * coutunit) FILTER (WHERE NOT avant AND q < 0 AND NOT cession) AS valsortie,
               -sum(q * coutunit) FILTER (WHERE NOT avant AND q < 0 AND cession) AS cesvalsortie,
               sum(q * coutunit) AS valfinal,
               sum(q * coutunit) FILTER (WHERE q > 0) / nullif(sum(q) FILTER (WHERE q > 0), 0) AS cump,
               -sum(q * prixunit) FILTER (WHERE NOT avant AND q < 0 AND NOT cession) AS caht,
               (array_agg(prixunit ORDER BY datemvt DESC) FILTER (WHERE q > 0 AND achat))[1] AS puachat,
               (array_agg(coutunit ORDER BY datemvt DESC) FILTER (WHERE q > 0))[1] AS cuachat,
               count(*) FILTER (WHERE NOT avant) AS nbperiode
        FROM m
        GROUP BY m.codeart_id, m.codemark_id, m.lot_id
    ),
    eng AS MATERIALIZED (
        -- reserved and ordered per row: a reservation line keeps its brand and lot (none once
        -- compacted); an order counts on the article's plain row
        SELECT e.codeart_id,
               CASE WHEN p_compact THEN NULL ELSE e.codemark_id END AS codemark_id,
               CASE WHEN p_compact THEN NULL ELSE e.lot_id END AS lot_id,
               sum(e.qtreserv) AS reserve, sum(e.qtcommcli) AS commcli, sum(e.qtcommfou) AS commfou
        FROM prm CROSS JOIN LATERAL velmor_runtime.engagements_articles(prm.datefin, prm.mag) e
        JOIN arts a ON a.id = e.codeart_id
        WHERE e.flgzero = 0
        GROUP BY 1, 2, 3
    ),
    cles AS (
        -- the rows: what moved, and what is reserved or ordered without having moved
        SELECT coalesce(s.codeart_id, e.codeart_id) AS codeart_id,
               CASE WHEN s.codeart_id IS NOT NULL THEN s.codemark_id ELSE e.codemark_id END AS codemark_id,
               CASE WHEN s.codeart_id IS NOT NULL THEN s.lot_id ELSE e.lot_id END AS lot_id,
               s.nbperiode, s.cump, s.puachat, s.cuachat, s.valinit, s.valentree, s.cesvalentree, s.valsortie,
               s.cesvalsortie, s.valfinal, s.caht, s.stinit, s.entree, s.sortie, s.cesentree, s.cessortie,
               s.stfinal, s.codeart_id IS NOT NULL AS bouge,
               coalesce(e.reserve, 0) AS reserve, coalesce(e.commcli, 0) AS commcli,
               coalesce(e.commfou, 0) AS commfou
        FROM s
        FULL JOIN eng e ON e.codeart_id = s.codeart_id AND e.codemark_id IS NOT DISTINCT FROM s.codemark_id
             AND e.lot_id IS NOT DISTINCT FROM s.lot_id
    ),
    r AS (
        SELECT a.*, s.codemark_id, s.lot_id, s.nbperiode, s.cump,
               s.puachat, s.cuachat, s.valinit, s.valentree, s.cesvalentree, s.valsortie, s.cesvalsortie,
               s.valfinal, s.caht,
               coalesce(s.stinit, 0) AS stinit, coalesce(s.entree, 0) AS entree,
               coalesce(s.sortie, 0) AS sortie, coalesce(s.cesentree, 0) AS cesentree,
               coalesce(s.cessortie, 0) AS cessortie, coalesce(s.stfinal, 0) AS stfinal,
               coalesce(s.bouge, false) AS bouge, coalesce(s.reserve, 0) AS reserve,
               coalesce(s.commcli, 0) AS commcli, coalesce(s.commfou, 0) AS commfou
        FROM arts a
        LEFT JOIN cles s ON s.codeart_id = a.id
    )
    SELECT r.id, r.codemark_id, r.lot_id, r.typex, r.codecat_id, CASE WHEN prm.mag IS NULL THEN 1 ELSE 0 END,
           r.codearticle, r.designation, r.unite, t.categorie, r.categorie, r.reference, mq.nom, l.nom,
           r.qutcarton, r.qutsachet, r.qutpalette,
           r.stinit / r.facteur, r.entree / r.facteur, r.sortie / r.facteur, r.cesentree / r.facteur,
           r.cessortie / r.facteur, r.stfinal / r.facteur,
           coalesce(r.valinit, 0), coalesce(r.valentree, 0), coalesce(r.cesvalentree, 0),
           coalesce(r.valsortie, 0), coalesce(r.cesvalsortie, 0), coalesce(r.valfinal, 0),
           coalesce(r.cump, 0), coalesce(r.caht, 0), coalesce(r.caht, 0) - coalesce(r.valsortie, 0),
           (coalesce(r.caht, 0) - coalesce(r.valsortie, 0)) / nullif(r.caht, 0),
           r.sortie * coalesce(r.cump, 0) - coalesce(r.valsortie, 0),
           r.sortie * coalesce(r.cump, 0),
           coalesce(r.caht, 0) - r.sortie * coalesce(r.cump, 0),
           coalesce(r.puachat, 0), coalesce(r.cuachat, 0), 0::double precision,
           r.reserve / r.facteur, (r.stfinal - r.reserve) / r.facteur, r.commcli / r.facteur,
           r.commfou / r.facteur, (r.stfinal - r.reserve - r.commcli + r.commfou) / r.facteur, CASE WHEN r.stfinal < 0 THEN 1 ELSE 0 END,
           NULL::integer, r.qutmax::integer
    FROM prm
    JOIN r ON CASE prm.filtre
                  WHEN 1 THEN r.stfinal <> 0
                  WHEN 2 THEN r.bouge
                  WHEN 3 THEN r.nbperiode > 0
                  WHEN 4 THEN coalesce(r.nbperiode, 0) = 0
                  WHEN 5 THEN NOT r.bouge
                  ELSE true END
    LEFT JOIN titres t ON t.typex = r.typex
    LEFT JOIN marque mq ON mq.id = r.codemark_id
    LEFT JOIN lot l ON l.id = r.lot_id
    ORDER BY r.codearticle, r.id, mq.nom NULLS FIRST, l.nom NULLS FIRST
$$;

-- The list's four functions: all stores or one store, per brand and lot or per article.
CREATE FUNCTION public.caletatstock(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, false, false) $$;

CREATE FUNCTION public.caletatstockmag(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, true, false) $$;

CREATE FUNCTION public.caletatstock_compact(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, false, true) $$;

CREATE FUNCTION public.caletatstockmag_compact(param jsonb) RETURNS SETOF velmor_runtime.ligne_etat_stock
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etat_stock(param, true, true) $$;

-- The article search of the document line grid: one row per live article, and, in the documents
-- whose kind takes lots (p_typedoc, the kind of the document the search fills: 1 to 9 and 26 to
-- 31; 0 or null: any), one more per live lot of an article that has lots, whose lot column tells
-- it from the article's own row; elsewhere a lot row would only repeat the article's code. Each
-- row has its stock in the document's store up to the document's date, what running
-- reservations hold of it and what is left, counted in the unit the document is typed in (units,
-- cartons, bags or pallets).
-- Every kind searches the same articles. p_codeperiode is accepted for the grid's call: stock runs across exercises, as on the
-- lines themselves.
DROP FUNCTION IF EXISTS public.search_art(uuid, timestamptz, uuid, integer, uuid, uuid, uuid, integer, integer);

CREATE FUNCTION public.search_art(p_codeperiode uuid, p_datefact timestamptz, p_mag uuid, p_typedoc integer,
                                  p_catart uuid, p_depot uuid, p_catstock uuid, p_carton integer,
                                  p_final integer)
RETURNS TABLE (id uuid, codemark_id uuid, lot_id uuid, typeart integer, catarticle text, codearticle text,
               codeabarre text, codesouscat text, reference text, designation text, unite text,
               stfinal double precision, qtreservsom double precision, stfinalar double precision,
               marque text, lot text)
LANGUAGE sql STABLE AS $$
    WITH art AS (
        SELECT a.*,
               -- the size of the counting unit; an article without that packing counts in units
               CASE p_carton WHEN 1 THEN nullif(a.qutcarton, 0) WHEN 2 THEN nullif(a.qutsachet, 0)
                             WHEN 3 THEN nullif(a.qutpalette, 0) END AS colis
        FROM article a
        WHERE a.datesuppression IS NULL
          AND (p_catart IS NULL OR a.codecat_id = p_catart)
          AND (p_depot IS NULL OR a.codeartdepot_id = p_depot)
    ), ligne AS (
        SELECT art.id AS codeart, NULL::uuid AS codemark, NULL::uuid AS codelot, NULL::text AS nomlot
        FROM art
        UNION ALL
        SELECT l.codeart_id, l.codemark_id, l.id, l.nom
        FROM lot l JOIN art ON art.id = l.codeart_id
        WHERE l.datesuppression IS NULL
          AND (coalesce(p_typedoc, 0) = 0 OR p_typedoc BETWEEN 1 AND 9 OR p_typedoc BETWEEN 26 AND 31)
    ), reserve AS (
        SELECT e.codeart_id, e.lot_id, sum(e.qtreserv) AS q
        FROM velmor_runtime.engagements_articles(p_datefact::timestamp, p_mag) e
        WHERE e.qtreserv <> 0
        GROUP BY e.codeart_id, e.lot_id
    ), stock AS (
        SELECT g.codeart, g.codelot,
               coalesce((SELECT sum(mv.quantite) FROM mvtstockart mv
                         WHERE mv.codeart_id = g.codeart
                           AND (g.codelot IS NULL OR mv.lot_id = g.codelot)
                           AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
                           AND (p_mag IS NULL OR mv.mag_id = p_mag)
                           AND (p_datefact IS NULL OR mv.datemvt <= p_datefact::timestamp)), 0) AS unites,
               -- what the running reservations of the store hold at the document's date
               coalesce((SELECT sum(r.q) FROM reserve r
                         WHERE r.codeart_id = g.codeart AND (g.codelot IS NULL OR r.lot_id = g.codelot)),
                        0) AS reserve
        FROM ligne g
    )
    SELECT art.id, g.codemark, g.codelot, art.typex, c.categorie, art.codearticle, art.codeabarre, sc.nom,
           art.reference, art.designation, art.unite,
           s.unites / coalesce(art.colis, 1),
           s.reserve / coalesce(art.colis, 1),
           (s.unites - s.reserve) / coalesce(art.colis, 1),
           m.nom, g.nomlot
    FROM ligne g
    JOIN art ON art.id = g.codeart
    JOIN stock s ON s.codeart = g.codeart AND s.codelot IS NOT DISTINCT FROM g.codelot
    LEFT JOIN catarticle c ON c.id = art.codecat_id
    LEFT JOIN souscatarticle sc ON sc.id = art.codesouscat_id
    LEFT JOIN marque m ON m.id = g.codemark
    WHERE coalesce(p_final, 0) = 0 OR s.unites > 0
    ORDER BY art.codearticle, g.codelot IS NOT NULL, g.nomlot;
$$;

-- Article-supplier links follow the purchases, and the maintenance commands rebuild from the
-- documents what the saving rules keep (the same result as the rules give, saved one by one).

-- The last purchase of each given article (null: every article) from each supplier: the link of
-- the article and the supplier takes its unit price and date, and a supplier that sold an article
-- without a link gets one. Purchases are invoices and imports (kinds 3 and 5) of a third party.
-- A link whose purchases were all deleted keeps its last price. With p_cli, only the links of that
-- supplier are looked at: the lines of one saved purchase change no other supplier's links, and
-- its few documents are far fewer to read than every purchase of a thousand articles.
DROP FUNCTION IF EXISTS velmor_runtime.artfour_rebatir(uuid[]);
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_rebatir(p_arts uuid[], p_cli uuid DEFAULT NULL) RETURNS void
LANGUAGE plpgsql
-- the rebuild of every link sorts every purchase line: in memory, not in files
SET work_mem = '64MB' AS $$
BEGIN
    WITH achats AS (
        SELECT DISTINCT ON (l.codeart_id, f.codecli_id) l.codeart_id, f.codecli_id,
               l.prixuht::double precision AS pu, f.datefact
        FROM listfacture l
        JOIN facture f ON f.id = l.codefact_id
        WHERE f.typex IN (3, 5) AND f.datesuppression IS NULL AND l.datesuppression IS NULL
          AND f.codecli_id IS NOT NULL AND l.codeart_id IS NOT NULL
          AND (p_cli IS NULL OR f.codecli_id = p_cli)
          AND (p_arts IS NULL OR l.codeart_id IN (SELECT unnest(p_arts)))
        ORDER BY l.codeart_id, f.codecli_id, f.datefact DESC, f.numfact COLLATE "C" DESC, l.id DESC
    ),
    maj AS (
        UPDATE artfour a SET puachat = x.pu, datepuachat = x.datefact, datemodif = now()
        FROM achats x
        WHERE a.codeart_id = x.codeart_id AND a.codecli_id = x.codecli_id AND a.datesuppression IS NULL
          AND (a.puachat, a.datepuachat) IS DISTINCT FROM (x.pu, x.datefact)
        RETURNING a.id
    )
    INSERT INTO artfour (codeart_id, codecli_id, puachat, datepuachat)
    SELECT x.codeart_id, x.codecli_id, x.pu, x.datefact
    FROM achats x
    WHERE NOT EXISTS (SELECT 1 FROM artfour a
                      WHERE a.codeart_id = x.codeart_id AND a.codecli_id = x.codecli_id AND a.datesuppression IS NULL);
END
$$;

-- The links of these articles with one supplier, kept from what the document p_doc changed rather
-- than from the supplier's whole history: the same result as artfour_rebatir(p_arts, p_cli). A
-- link's date is that of the supplier's last purchase of the article, so where the document (a
-- live purchase of the supplier) has the article at a later date, its last line of it is the
-- link's new price, read from the document alone. So too for every article of the document when
-- it is the supplier's newest purchase (no other one dated after it, at its date or undated: three
-- probes of facture_achats_fournisseur), link or no link: a new invoice of new articles reads
-- nothing else. Elsewhere (no link yet or the same date or an earlier one under an older document,
-- or the document no longer has the article or is no longer that supplier's purchase) the key's
-- last purchase is looked up: the supplier's purchases are walked from the newest down to the
-- first that has the article (facture_achats_fournisseur, listfacture_document_art).
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_suivre(p_arts uuid[], p_cli uuid, p_doc uuid) RETURNS void
LANGUAGE plpgsql
-- a document's articles are a few thousand keys at most: compiling the queries costs more than it saves
SET jit = off AS $$
BEGIN
    IF p_cli IS NULL OR p_arts IS NULL OR cardinality(p_arts) = 0 THEN
        RETURN;
    END IF;
    WITH cles AS (
        SELECT DISTINCT a AS codeart_id FROM unnest(p_arts) a WHERE a IS NOT NULL
    ),
    dernier AS (
        SELECT f.id FROM facture f
        WHERE f.id = p_doc AND f.codecli_id = p_cli AND f.typex IN (3, 5) AND f.datesuppression IS NULL
          AND f.datefact IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM facture o
                          WHERE o.codecli_id = p_cli AND o.typex IN (3, 5) AND o.datesuppression IS NULL
                            AND o.datefact > f.datefact)
          AND NOT EXISTS (SELECT 1 FROM facture o
                          WHERE o.codecli_id = p_cli AND o.typex IN (3, 5) AND o.datesuppression IS NULL
                            AND o.datefact = f.datefact AND o.id <> f.id)
          AND NOT EXISTS (SELECT 1 FROM facture o
                          WHERE o.codecli_id = p_cli AND o.typex IN (3, 5) AND o.datesuppression IS NULL
                            AND o.datefact IS NULL)
    ),
    doc AS (
        SELECT DISTINCT ON (l.codeart_id) l.codeart_id, l.prixuht::double precision AS pu, f.datefact
        FROM facture f
        JOIN listfacture l ON l.codefact_id = f.id AND l.datesuppression IS NULL
        WHERE f.id = p_doc AND f.codecli_id = p_cli AND f.typex IN (3, 5) AND f.datesuppression IS NULL
          AND l.codeart_id IN (SELECT c.codeart_id FROM cles c)
        ORDER BY l.codeart_id, l.id DESC
    ),
    etat AS (
        -- (the links' dates are read only when the document is not the newest)
        SELECT c.codeart_id, d.pu, d.datefact,
               coalesce(d.datefact IS NOT NULL
                        AND CASE WHEN EXISTS (SELECT 1 FROM dernier) THEN true
                                 ELSE (SELECT max(a.datepuachat) FROM artfour a
                                       WHERE a.codeart_id = c.codeart_id AND a.codecli_id = p_cli
                                         AND a.datesuppression IS NULL) < d.datefact END, false) AS plus_recent
        FROM cles c
        LEFT JOIN doc d ON d.codeart_id = c.codeart_id
    ),
    achats AS (
        SELECT e.codeart_id, e.pu, e.datefact FROM etat e WHERE e.plus_recent
        UNION ALL
        SELECT e.codeart_id, x.pu, x.datefact
        FROM etat e
        -- The date and number of the newest purchase that has the article, in the index's own
        -- order so that the walk stops there whatever the planner counts; then the last line of
        -- the article among the purchases of that date and number (two may share them).
        CROSS JOIN LATERAL (
            SELECT f.datefact, f.numfact FROM facture f
            WHERE f.codecli_id = p_cli AND f.typex IN (3, 5) AND f.datesuppression IS NULL
              AND EXISTS (SELECT 1 FROM listfacture l
                          WHERE l.codefact_id = f.id AND l.codeart_id = e.codeart_id AND l.datesuppression IS NULL)
            ORDER BY f.datefact DESC, f.numfact COLLATE "C" DESC
            LIMIT 1
        ) n
        CROSS JOIN LATERAL (
            SELECT l.prixuht::double precision AS pu, f.datefact
            FROM facture f
            JOIN listfacture l ON l.codefact_id = f.id AND l.codeart_id = e.codeart_id AND l.datesuppression IS NULL
            WHERE f.codecli_id = p_cli AND f.typex IN (3, 5) AND f.datesuppression IS NULL
              AND f.datefact = n.datefact AND f.numfact COLLATE "C" = n.numfact
            ORDER BY l.id DESC
            LIMIT 1
        ) x
        WHERE NOT e.plus_recent
    ),
    maj AS (
        UPDATE artfour a SET puachat = x.pu, datepuachat = x.datefact, datemodif = now()
        FROM achats x
        WHERE a.codeart_id = x.codeart_id AND a.codecli_id = p_cli AND a.datesuppression IS NULL
          AND (a.puachat, a.datepuachat) IS DISTINCT FROM (x.pu, x.datefact)
        RETURNING a.id
    )
    INSERT INTO artfour (codeart_id, codecli_id, puachat, datepuachat)
    SELECT x.codeart_id, p_cli, x.pu, x.datefact
    FROM achats x
    WHERE NOT EXISTS (SELECT 1 FROM artfour a
                      WHERE a.codeart_id = x.codeart_id AND a.codecli_id = p_cli AND a.datesuppression IS NULL);
END
$$;

-- Purchases whose date, supplier, kind or deletion changed.
-- Each such document's articles are followed for its supplier before and after the change (once
-- when it stayed the same).
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_factures() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    d record;
BEGIN
    FOR d IN
        SELECT n.id, n.codecli_id AS nouveau, a.codecli_id AS ancien,
               ARRAY(SELECT DISTINCT l.codeart_id FROM listfacture l
                     WHERE l.codefact_id = n.id AND l.codeart_id IS NOT NULL) AS arts
        FROM nouveaux n
        JOIN anciens a ON a.id = n.id
        WHERE (n.typex IN (3, 5) OR a.typex IN (3, 5))
          AND (n.datefact, n.numfact, n.codecli_id, n.typex, n.datesuppression)
              IS DISTINCT FROM (a.datefact, a.numfact, a.codecli_id, a.typex, a.datesuppression)
    LOOP
        PERFORM velmor_runtime.artfour_suivre(d.arts, d.nouveau, d.id);
        IF d.ancien IS DISTINCT FROM d.nouveau THEN
            PERFORM velmor_runtime.artfour_suivre(d.arts, d.ancien, d.id);
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS listfacture_artfour_i ON listfacture;
DROP TRIGGER IF EXISTS listfacture_artfour_u ON listfacture;
DROP TRIGGER IF EXISTS listfacture_artfour_d ON listfacture;
DROP TRIGGER IF EXISTS facture_artfour_u ON facture;
DROP FUNCTION IF EXISTS velmor_runtime.artfour_lignes();
CREATE TRIGGER facture_artfour_u AFTER UPDATE ON facture REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_factures();

-- Erased lines of purchases, at once and once a statement: the links of their articles with the
-- document's supplier are looked up again (a line moved to another article is followed at
-- commit, with its document's other lines).
CREATE OR REPLACE FUNCTION velmor_runtime.artfour_lignes_effacees() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    d record;
BEGIN
    FOR d IN
        SELECT f.id, f.codecli_id, array_agg(DISTINCT o.codeart_id) AS arts
        FROM anc o
        JOIN facture f ON f.id = o.codefact_id
        WHERE o.codeart_id IS NOT NULL AND f.codecli_id IS NOT NULL AND f.typex IN (3, 5)
        GROUP BY f.id, f.codecli_id
    LOOP
        PERFORM velmor_runtime.artfour_suivre(d.arts, d.codecli_id, d.id);
    END LOOP;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS listfacture_artfour_effacees ON listfacture;
CREATE TRIGGER listfacture_artfour_effacees AFTER DELETE ON listfacture REFERENCING OLD TABLE AS anc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.artfour_lignes_effacees();

-- Saved lines, at commit: a document's lines are saved one statement each, so what their readers
-- need is worked out once per document, when its first line event fires (a later event of the
-- same document finds it done): the notifications of the document and of the stock of its
-- articles, and the supplier links of a purchase's articles. A line moved to another article also
-- reports the article it left. Erased lines are told once a statement (lignes_effacees_notifier).
CREATE OR REPLACE FUNCTION velmor_runtime.lignes_validation() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    doc     uuid;
    parti   uuid;
    achat   boolean;
    fourn   uuid;
    arts    uuid[];
BEGIN
    doc := NEW.codefact_id;
    IF TG_OP = 'UPDATE' AND OLD.codeart_id IS DISTINCT FROM NEW.codeart_id THEN
        parti := OLD.codeart_id;
    END IF;
    IF parti IS NOT NULL THEN
        PERFORM velmor_runtime.notifier_stock_articles(ARRAY[parti]);
        IF current_setting('session_replication_role') <> 'replica' THEN
            SELECT f.codecli_id INTO fourn FROM facture f WHERE f.id = doc AND f.typex IN (3, 5);
            IF fourn IS NOT NULL THEN
                PERFORM velmor_runtime.artfour_suivre(ARRAY[parti], fourn, doc);
            END IF;
        END IF;
    END IF;
    -- The stock rules of a line inserted, or changed in what moves stock (mouvements_stock.sql):
    -- one pass over its document, at its first such event since the document last changed (a
    -- line moved to another document is followed in its new one, the old one keeps nothing of it).
    IF doc IS NOT NULL AND current_setting('velmor.stock_doc', true) IS DISTINCT FROM doc::text
       AND (TG_OP = 'INSERT'
            OR TG_OP = 'UPDATE'
               AND (NEW.codefact_id, NEW.typex, NEW.codeperiode_id, NEW.codeart_id, NEW.codemark_id, NEW.lot_id,
                    NEW.mag_id, NEW.magdest_id, NEW.quantite, NEW.quantgratuite, NEW.prixuht, NEW.cump,
                    NEW.cuachat, NEW.cuadinar, NEW.montantht, NEW.montantcharge, NEW.chargeglobale,
                    NEW.datesuppression)
                   IS DISTINCT FROM
                   (OLD.codefact_id, OLD.typex, OLD.codeperiode_id, OLD.codeart_id, OLD.codemark_id, OLD.lot_id,
                    OLD.mag_id, OLD.magdest_id, OLD.quantite, OLD.quantgratuite, OLD.prixuht, OLD.cump,
                    OLD.cuachat, OLD.cuadinar, OLD.montantht, OLD.montantcharge, OLD.chargeglobale,
                    OLD.datesuppression)) THEN
        PERFORM velmor_runtime.stock_suivre_ligne(doc);
    END IF;
    IF doc IS NULL OR current_setting('velmor.lignes_doc', true) IS NOT DISTINCT FROM doc::text THEN
        RETURN NULL;
    END IF;
    PERFORM set_config('velmor.lignes_doc', doc::text, true);
    -- Replicated lines bring their links with them: only the notifications are sent for them.
    SELECT f.typex IN (3, 5) AND current_setting('session_replication_role') <> 'replica', f.codecli_id
      INTO achat, fourn
    FROM facture f WHERE f.id = doc;
    arts := ARRAY(SELECT DISTINCT l.codeart_id FROM listfacture l WHERE l.codefact_id = doc AND l.codeart_id IS NOT NULL);
    PERFORM velmor_runtime.notifier_documents(velmor_runtime.docs_notif(ARRAY[doc]));
    PERFORM velmor_runtime.notifier_stock_articles(arts);
    IF achat AND fourn IS NOT NULL THEN
        PERFORM velmor_runtime.artfour_suivre(arts, fourn, doc);
    END IF;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS listfacture_validation ON listfacture;
CREATE CONSTRAINT TRIGGER listfacture_validation AFTER INSERT OR UPDATE ON listfacture
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lignes_validation();
-- Replicated lines are reported too.
ALTER TABLE listfacture ENABLE ALWAYS TRIGGER listfacture_validation;

-- Erased lines, once a statement: their documents, and the stock of the articles they had and of
-- those their documents still have, in one notification each (an event a line cost a large
-- erasure a call of the notifier a line). Their stock and supplier links followed with the same
-- statement (listfacture_stock_del, listfacture_artfour_effacees).
CREATE OR REPLACE FUNCTION velmor_runtime.lignes_effacees_notifier() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    docs uuid[];
BEGIN
    docs := ARRAY(SELECT DISTINCT a.codefact_id FROM anc a WHERE a.codefact_id IS NOT NULL);
    PERFORM velmor_runtime.notifier_documents(velmor_runtime.docs_notif(docs));
    PERFORM velmor_runtime.notifier_stock_articles(ARRAY(
        SELECT a.codeart_id FROM anc a WHERE a.codeart_id IS NOT NULL
        UNION
        SELECT l.codeart_id FROM listfacture l WHERE l.codefact_id = ANY (docs) AND l.codeart_id IS NOT NULL));
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS listfacture_effacees_notif ON listfacture;
CREATE TRIGGER listfacture_effacees_notif AFTER DELETE ON listfacture REFERENCING OLD TABLE AS anc
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.lignes_effacees_notifier();
ALTER TABLE listfacture ENABLE ALWAYS TRIGGER listfacture_effacees_notif;

CREATE OR REPLACE FUNCTION recalculartfour() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taches_executer('recalculartfour', NULL);
    PERFORM velmor_runtime.artfour_rebatir(NULL);
END
$$;
