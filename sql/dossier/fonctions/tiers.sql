-- Third parties: opening balances, the account movements and balances kept from the documents,
-- the third-party list and the account statements.

-- Settlement by linked payments. A payment made from documents is linked to each of them
-- (lienfact: the document copied into the payment); the link carries no amount. The payment's
-- amount is spread over its documents oldest first, each taking at most what it still owed after
-- what was paid with it at once, so that two payments of 60 and 40 linked to an invoice of 100
-- settle it, and one payment of 100 linked to invoices of 60 and 60 settles the first and leaves
-- 20 open on the second.
--
-- One row per live document: du (its amount less what was paid with it at once; a payment's own
-- amount), regle (what linked payments gave it; for a payment, what it gave its documents) and
-- reste (what it still owes; for a payment, what it has not spent on its documents). The amounts
-- are spread over every document, as the accounts count them, and a user reads the rows of the
-- documents he sees (velmor_runtime.refus_documents).
--
-- What the session's user is refused of the documents, read once a statement, for the readings
-- made with the owner's rights that must still show him only what he may see: every document
-- (tous) when no row security binds him on the documents (the owner, the functions that run with
-- the owner's rights) or his group is refused nothing of them; else the pay slips (paie: allowed
-- or not), the refused categories, exercises and payment modes, as the documents' own rule has
-- them (fonctions/droits_serveur.sql).
DO $$
BEGIN
    IF to_regtype('velmor_runtime.refus_documents_t') IS NULL THEN
        CREATE TYPE velmor_runtime.refus_documents_t AS (tous boolean, paie boolean, categories uuid[],
                                                        exercices uuid[], modes uuid[]);
    END IF;
END
$$;
CREATE OR REPLACE FUNCTION velmor_runtime.refus_documents() RETURNS velmor_runtime.refus_documents_t
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT row_security_active('public.facture') OR velmor_runtime.documents_filtres() = 1 THEN
        RETURN ROW(true, true, NULL, NULL, NULL)::velmor_runtime.refus_documents_t;
    END IF;
    RETURN ROW(false, velmor_runtime.droit_rubrique('paie'), velmor_runtime.categories_refusees(),
               velmor_runtime.exercices_refuses(), velmor_runtime.modes_refuses())::velmor_runtime.refus_documents_t;
END
$$;

CREATE OR REPLACE VIEW velmor_runtime.reste_documents AS
WITH parts AS (
    SELECT m.codecolle_id AS paiement, m.codefact_id AS doc, fp.ttc::double precision AS montant,
           greatest(fd.ttc - fd.montantpaye, 0)::double precision AS du,
           sum(greatest(fd.ttc - fd.montantpaye, 0)::double precision)
               OVER (PARTITION BY m.codecolle_id ORDER BY fd.datefact, fd.numfact COLLATE "C", fd.id) AS cumul
    FROM lienfactmvt m
    JOIN facture fp ON fp.id = m.codecolle_id AND fp.datesuppression IS NULL AND fp.typex IN (13, 14, 15, 16)
    JOIN facture fd ON fd.id = m.codefact_id AND fd.datesuppression IS NULL
    WHERE m.typex = 4 AND m.codefact_id <> m.codecolle_id
),
alloc AS (
    SELECT paiement, doc, least(du, greatest(montant - (cumul - du), 0)) AS part FROM parts
),
recu AS (SELECT doc, sum(part) AS regle FROM alloc GROUP BY doc),
donne AS (SELECT paiement, sum(part) AS regle FROM alloc GROUP BY paiement)
SELECT f.id AS codefact_id,
       CASE WHEN f.typex IN (13, 14, 15, 16) THEN f.ttc ELSE f.ttc - f.montantpaye END::double precision AS du,
       coalesce(CASE WHEN f.typex IN (13, 14, 15, 16) THEN d.regle ELSE r.regle END, 0) AS regle,
       CASE WHEN f.typex IN (13, 14, 15, 16) THEN f.ttc - coalesce(d.regle, 0)
            ELSE greatest((f.ttc - f.montantpaye)::double precision - coalesce(r.regle, 0), 0) END::double precision
           AS reste
FROM facture f
CROSS JOIN velmor_runtime.refus_documents() x
LEFT JOIN recu r ON r.doc = f.id
LEFT JOIN donne d ON d.paiement = f.id
WHERE f.datesuppression IS NULL
  AND (x.tous
       OR ((f.typex <> 20 OR x.paie)
           AND NOT coalesce(f.codecat_id = ANY (x.categories), false)
           AND NOT coalesce(f.codeperiode_id = ANY (x.exercices), false)
           AND NOT (f.typex BETWEEN 13 AND 16 AND coalesce(f.codereglement_id = ANY (x.modes), false))));

-- What remains open in the payment groups of documents: for a document, what it still owes less
-- what its payments have not spent; for a payment, what its documents still owe less what it has
-- not spent.
CREATE OR REPLACE FUNCTION velmor_runtime.ouvert_reglements(p_docs uuid[])
RETURNS TABLE (codefact_id uuid, ouvert double precision)
LANGUAGE sql STABLE AS $$
    WITH membres AS (
        SELECT DISTINCT m.codefact_id AS doc, o.codefact_id AS autre
        FROM lienfactmvt m
        JOIN lienfactmvt o ON o.codegrp = m.codegrp AND o.codefact_id <> m.codefact_id
        WHERE m.typex = 4 AND m.codefact_id = ANY (p_docs)
    ),
    reste AS (SELECT * FROM velmor_runtime.reste_documents)
    SELECT mb.doc,
           (CASE WHEN fd.typex IN (13, 14, 15, 16) THEN 0 ELSE rd.reste END
            + sum(CASE WHEN fa.typex IN (13, 14, 15, 16) THEN 0 ELSE ra.reste END)
            - CASE WHEN fd.typex IN (13, 14, 15, 16) THEN rd.reste ELSE 0 END
            - sum(CASE WHEN fa.typex IN (13, 14, 15, 16) THEN ra.reste ELSE 0 END))::double precision
    FROM membres mb
    JOIN facture fd ON fd.id = mb.doc
    JOIN facture fa ON fa.id = mb.autre
    JOIN reste rd ON rd.codefact_id = mb.doc
    JOIN reste ra ON ra.codefact_id = mb.autre
    GROUP BY mb.doc, fd.typex, rd.reste
$$;

-- The opening balances of a third party in an exercise: one row per account category, with the
-- live document of kind 12 that carries it (its number, date and amount) when there is one. The
-- current balance is the third party's own balance in that account for the exercise, as its
-- statement ends (soldeactuel), dated by its last movement; the opening balance without movements.
DROP FUNCTION IF EXISTS public.affsoldeinit(uuid, uuid);
CREATE FUNCTION public.affsoldeinit(p_periode uuid, p_cli uuid)
RETURNS TABLE (code integer, catcompte text, categorie text, numfact text, dateinit timestamp,
               soldeinit double precision, dateactuelle timestamp, soldeactuel double precision,
               codecli integer, attrib integer)
-- plpgsql: the balances it reads are kept by the rules further down.
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT (row_number() OVER (ORDER BY cc.categorie, cc.id))::integer,
           cc.id::text,
           cc.categorie,
           d.numfact,
           d.datefact,
           coalesce(d.ttc, 0)::double precision,
           coalesce(sa.datemvt, d.datefact),
           coalesce(sa.solde, d.ttc, 0)::double precision,
           0,
           15
    FROM catcomptecli cc
    LEFT JOIN soldeactuel sa ON sa.codecli_id = p_cli AND sa.catcompte_id = cc.id AND NOT sa.isrep
                            AND sa.codeperiode_id IS NOT DISTINCT FROM p_periode
    LEFT JOIN LATERAL (
        SELECT f.numfact, f.datefact, f.ttc FROM facture f
        WHERE p_cli IS NOT NULL AND f.codecli_id = p_cli AND f.typex = 12
          AND f.codecat_id = cc.catfactinit_id AND f.codeperiode_id IS NOT DISTINCT FROM p_periode
          AND f.datesuppression IS NULL
        ORDER BY f.datecreation DESC LIMIT 1) d ON true;
END
$$;

-- Records the opening balance of a third party in an account category for an exercise: the live
-- document of kind 12 of the account's initial-balance category takes the amount, or a new one
-- is made, dated the first day of the exercise and numbered from the category's format.
CREATE OR REPLACE FUNCTION public.addcomptecliinit(p_periode uuid, p_cli uuid, p_solde double precision,
                                                   p_catcompte uuid)
RETURNS uuid
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_cat   uuid;
    v_fmt   text;
    v_date  timestamp;
    v_id    uuid;
    v_num   integer;
BEGIN
    IF p_cli IS NULL OR NOT EXISTS (SELECT 1 FROM client WHERE id = p_cli) THEN
        RAISE EXCEPTION 'Solde initial : tiers introuvable.';
    END IF;
    SELECT cc.catfactinit_id INTO v_cat FROM catcomptecli cc WHERE cc.id = p_catcompte;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Solde initial : catégorie de compte introuvable.';
    END IF;
    IF v_cat IS NULL THEN
        -- A zero balance has nothing to carry: no document is needed for it.
        IF coalesce(p_solde, 0) = 0 THEN
            RETURN NULL;
        END IF;
        RAISE EXCEPTION 'Solde initial : la catégorie de compte « % » n''a pas de catégorie de document de solde initial.',
            (SELECT categorie FROM catcomptecli WHERE id = p_catcompte);
    END IF;
    SELECT f.id INTO v_id FROM facture f
    WHERE f.codecli_id = p_cli AND f.typex = 12 AND f.codecat_id = v_cat
      AND f.codeperiode_id IS NOT DISTINCT FROM p_periode AND f.datesuppression IS NULL
    ORDER BY f.datecreation DESC LIMIT 1
    FOR UPDATE;
    IF v_id IS NOT NULL THEN
        UPDATE facture SET ttc = coalesce(p_solde, 0), datemodif = now() WHERE id = v_id;
        RETURN v_id;
    END IF;
    SELECT coalesce(nullif(btrim(cf.fmtcode), ''), 'SI#####') INTO v_fmt FROM catfacture cf WHERE cf.id = v_cat;
    SELECT coalesce(p.datedeb, date_trunc('year', localtimestamp)) INTO v_date
    FROM (SELECT 1) x LEFT JOIN periodeclotures p ON p.id = p_periode;
    v_num := public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', v_date);
    INSERT INTO facture (typex, codecat_id, codeperiode_id, codecli_id, numfact, numfactcompteur, datefact,
                         ttc, designation, iduser_id)
    VALUES (12, v_cat, p_periode, p_cli, public.fn_format_code(v_fmt, v_num, '', v_date), v_num, v_date,
            coalesce(p_solde, 0), 'Solde initial', public.get_current_user_id())
    RETURNING id INTO v_id;
    RETURN v_id;
END
$$;

-- The account category a document category feeds: the account whose opening balances it holds,
-- else the first account it serves; NULL (the third party's general account) for none.
CREATE OR REPLACE FUNCTION velmor_runtime.catcompte_document(p_catfact uuid) RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT coalesce(
        (SELECT cc.id FROM catcomptecli cc WHERE cc.catfactinit_id = p_catfact ORDER BY cc.id LIMIT 1),
        (SELECT dc.codecat_id FROM doccomptecli dc WHERE dc.catfact_id = p_catfact ORDER BY dc.id LIMIT 1))
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.comptemvt_apres_insertion() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT n.id FROM nouveaux n));
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.comptemvt_apres_modification() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT n.id FROM nouveaux n UNION SELECT a.id FROM anciens a));
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.comptemvt_apres_suppression() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT a.id FROM anciens a));
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS comptemvt_insertion ON facture;

CREATE TRIGGER comptemvt_insertion AFTER INSERT ON facture REFERENCING NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.comptemvt_apres_insertion();

DROP TRIGGER IF EXISTS comptemvt_modification ON facture;

CREATE TRIGGER comptemvt_modification AFTER UPDATE ON facture
    REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.comptemvt_apres_modification();

DROP TRIGGER IF EXISTS comptemvt_suppression ON facture;

CREATE TRIGGER comptemvt_suppression AFTER DELETE ON facture REFERENCING OLD TABLE AS anciens
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.comptemvt_apres_suppression();

-- Documents written before the triggers existed get their movements once.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM comptemvt) AND EXISTS (SELECT 1 FROM facture) THEN
        PERFORM public.comptemvt_rebatir(ARRAY(SELECT f.id FROM facture f));
    END IF;
END
$$;

-- Keys: codeperiode (the exercise of the balance; null: every exercise), catcompte (one account
-- category; null: every account), typeoper (a third-party kind or family of typeopercli; 0 or
-- null: every third party), typex (one kind when above 0), catcli, catprix, commercial (the
-- clients it follows), mag, actif ("O" active, "N" not active, anything else: all).
DROP FUNCTION IF EXISTS public.listeclients(jsonb);

CREATE FUNCTION public.listeclients(param jsonb)
RETURNS TABLE (
    id text, codeclient text, raisonsociale text, adresse text, ville text, tel text, soldefinal double precision,
    iduser text, datecreation timestamp, datemodif timestamp, noeud text, typex integer, codecat text,
    typecli text, catclient text, magasin text, tarif text, modereglement text, isactif text, commune text,
    pays text, codepostal text, regcom text, matfiscal text, artimpos text, nis text, rib text, lieu text,
    contacter text, nomcom text, prenomcom text, marque text, matricule text, chassis text, typev text,
    taic text, recherche1 text, recherche2 text, cpcodeaux text, cpnocompte text, activite text, email text,
    siteweb text, flag text, datevalid timestamp, datedebvalid timestamp, soldemax double precision,
    remisemax double precision, gpslatitude double precision, gpslongitude double precision,
    flgupdcmptcli boolean, codeabarres text, monnaie text, identite text, vehicule text,
    ptac double precision, tare double precision, matricule_tracteur text, matricule_remorque text,
    matricule_porteur text, banni text, observation text, segmentation text, commercial integer, image bytea,
    iscommercial text, nomcomm text, derdatefact timestamp, derdateregl timestamp, agecreance timestamp)
LANGUAGE plpgsql STABLE AS $f$
BEGIN
    -- The query is planned at each call with the parameter's value, never once for any value:
    -- the unused filters then fold away, the planner sees the real number of third parties and
    -- joins the per-third-party aggregates by hash. Read behind a one-row CTE, or left unknown in
    -- the generic plan a prepared statement takes after a few refreshes of the list, the filters
    -- look selective, the planner expects one third party and rescans the aggregates for each
    -- of them (minutes at 200,000). The text is constant and the parameter bound.
    RETURN QUERY EXECUTE $q$
        WITH tiers AS (
            SELECT c.* FROM client c
            WHERE c.datesuppression IS NULL
              AND (coalesce(($1 ->> 'typeoper')::integer, 0) = 0
                   OR c.typex IN (SELECT t.typex FROM typeopercli t
                                  WHERE t.typeoper = ($1 ->> 'typeoper')::integer))
              AND (coalesce(($1 ->> 'typex')::integer, 0) <= 0 OR c.typex = ($1 ->> 'typex')::integer)
              AND (nullif($1 ->> 'catcli', '') IS NULL OR c.codecat_id = nullif($1 ->> 'catcli', '')::uuid)
              AND (nullif($1 ->> 'catprix', '') IS NULL
                   OR c.codecatprix_id = nullif($1 ->> 'catprix', '')::uuid)
              AND (nullif($1 ->> 'mag', '') IS NULL OR c.mag_id = nullif($1 ->> 'mag', '')::uuid)
              AND (upper(coalesce($1 ->> 'actif', 'A')) NOT IN ('O', 'N')
                   OR c.isactif = (upper($1 ->> 'actif') = 'O'))
              AND (nullif($1 ->> 'commercial', '') IS NULL
                   OR c.id IN (SELECT lc.codecli_id FROM lienclicom lc
                               WHERE lc.commercial_id = nullif($1 ->> 'commercial', '')::uuid
                                 AND lc.datesuppression IS NULL))
        ),
        soldes AS (
            SELECT s.codecli_id, sum(s.solde) AS solde FROM soldeactuel s
            WHERE NOT s.isrep
              AND (nullif($1 ->> 'codeperiode', '') IS NULL
                   OR s.codeperiode_id = nullif($1 ->> 'codeperiode', '')::uuid)
              AND (nullif($1 ->> 'catcompte', '') IS NULL
                   OR s.catcompte_id = nullif($1 ->> 'catcompte', '')::uuid)
            GROUP BY s.codecli_id
        ),
        docs AS (
            SELECT f.codecli_id,
                   max(f.datefact) FILTER (WHERE f.typex IN (1, 3, 5)) AS derfact,
                   max(f.datefact) FILTER (WHERE f.typex IN (13, 14)) AS derregl,
                   -- The oldest document that still owes something once its linked payments count.
                   min(f.datefact) FILTER (WHERE f.typex IN (1, 3, 5) AND rd.reste > 0.005) AS creance
            FROM facture f
            LEFT JOIN velmor_runtime.reste_documents rd ON rd.codefact_id = f.id
            WHERE f.datesuppression IS NULL AND f.typex IN (1, 3, 5, 13, 14)
              AND (nullif($1 ->> 'codeperiode', '') IS NULL
                   OR f.codeperiode_id = nullif($1 ->> 'codeperiode', '')::uuid)
            GROUP BY f.codecli_id
        ),
        suivis AS (
            SELECT DISTINCT ON (lc.codecli_id) lc.codecli_id, k.raisonsociale, count(*) OVER w AS nb
            FROM lienclicom lc JOIN client k ON k.id = lc.commercial_id
            WHERE lc.datesuppression IS NULL
            WINDOW w AS (PARTITION BY lc.codecli_id)
            ORDER BY lc.codecli_id, k.raisonsociale
        ),
        titres AS (
            SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeopercli t ORDER BY t.typex, t.typeoper
        ),
        photos AS (
            SELECT DISTINCT ON (x.client_id) x.client_id, x.image FROM media_client x
            WHERE x.datesuppression IS NULL
            ORDER BY x.client_id, x.datecreation DESC
        )
        SELECT c.id::text, c.codeclient, c.raisonsociale, c.adresse, c.ville, c.tel,
               coalesce(s.solde, 0)::double precision,
               u.nom, c.datecreation::timestamp, c.datemodif::timestamp, c.noeud, c.typex, c.codecat_id::text,
               ti.categorie, cc.categorie, m.nom, cp.categorie, rg.modereglement,
               CASE WHEN c.isactif THEN 'O' ELSE 'N' END, c.commune, c.pays, c.codepostal, c.regcom, c.matfiscal,
               c.artimpos, c.nis, c.rib, c.lieu, c.contacter, c.nomcom, c.prenomcom, c.marque, c.matricule,
               c.chassis, c.typev, CASE WHEN c.taic THEN 'O' ELSE 'N' END, c.recherche1, c.recherche2,
               c.cpauxilier, c.cpnumero, c.activite, c.email, c.siteweb, c.flag, c.datevalid, c.datedebvalid,
               c.soldemax, c.remisemax, c.gpslatitude, c.gpslongitude, c.flgupdcmptcli, c.codeabarres, c.monnaie,
               c.identite, c.vehicule, c.ptac, c.tare, c.matricule_tracteur, c.matricule_remorque,
               c.matricule_porteur, c.banni, c.observation, c.segmentation, coalesce(sv.nb, 0)::integer, mc.image,
               CASE WHEN c.iscommercial THEN 'O' ELSE 'N' END, sv.raisonsociale, d.derfact, d.derregl, d.creance
        FROM tiers c
        LEFT JOIN soldes s ON s.codecli_id = c.id
        LEFT JOIN docs d ON d.codecli_id = c.id
        LEFT JOIN suivis sv ON sv.codecli_id = c.id
        LEFT JOIN titres ti ON ti.typex = c.typex
        LEFT JOIN catclient cc ON cc.id = c.codecat_id
        LEFT JOIN magazin m ON m.id = c.mag_id
        LEFT JOIN catprix cp ON cp.id = c.codecatprix_id
        LEFT JOIN reglement rg ON rg.id = c.codereglement_id
        LEFT JOIN utilisateurs u ON u.id = c.iduser_id
        LEFT JOIN photos mc ON mc.client_id = c.id
        ORDER BY c.raisonsociale, c.codeclient, c.id
    $q$ USING param;
END
$f$;

-- Keys: typeoper (1 the client side, 2 the supplier side, anything else both), typex (one kind
-- when above 0), catcompte (documents whose category serves that account category), datedeb,
-- datefin, catfacts, catclis, codeclis, coderegs, magexps, codeperiode, idcess; each null or
-- absent for no filter. Rows: the live payments of the side and its documents paid in part or in
-- whole, without the categories the user's group may not see.
DROP FUNCTION IF EXISTS public.docreglement(jsonb);

CREATE FUNCTION public.docreglement(param jsonb)
RETURNS TABLE (
    id text, typefacture text, catfacture text, codeclient text, raisonsociale text, numfact text,
    datefact timestamp, remise double precision, montantht double precision, tva double precision,
    taxe double precision, timbre double precision, ttc double precision, montantpaye double precision,
    catreglement text, modereglement text, designation text, mag text, cpnumero text, cpauxilier text,
    verrou boolean, ref1 text, ref2 text, ref3 text, ref4 text, ref5 text, nomgen text, codereglement text,
    codecat text, codecli text, accuserecept text, payremise double precision, codecatpayrem text,
    monnaie text, typefact integer, nocession text, catclient text, typecli integer, codecatcli text,
    adresse text, ville text, regcom text, matfiscal text, artimpos text, r1 text, r2 text, iduser text,
    datecreation timestamp, datemodif timestamp, noeud text)
LANGUAGE plpgsql STABLE AS $f$
BEGIN
    -- Planned at each call with the parameter's value, as listeclients, so that the unused
    -- filters fold away and the planner joins the names by hash instead of looping over every
    -- document. The hidden categories are read once, not for each document.
    RETURN QUERY EXECUTE $q$
        WITH titres AS (
            SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeoperdoc t ORDER BY t.typex, t.typeoper
        )
        SELECT f.id::text, td.categorie, c.categorie, cl.codeclient, cl.raisonsociale, f.numfact, f.datefact,
               f.remise::double precision, f.montantht::double precision, f.tva::double precision, f.taxe, f.timbre,
               f.ttc::double precision, f.montantpaye::double precision, rg.modereglement, f.modereglement,
               f.designation, m.nom, f.cpnumero, f.cpauxilier, f.verrou, f.ref1, f.ref2, f.ref3, f.ref4, f.ref5,
               f.nomgen, f.codereglement_id::text, f.codecat_id::text, f.codecli_id::text,
               CASE WHEN f.accuserecept THEN 'O' ELSE 'N' END, f.payremise, f.codecatpayrem_id::text, f.monnaie,
               f.typex, sc.nocession::text, cc.categorie, cl.typex, cl.codecat_id::text, cl.adresse, cl.ville,
               cl.regcom, cl.matfiscal, cl.artimpos, cl.recherche1, cl.recherche2, u.nom, f.datecreation::timestamp,
               f.datemodif::timestamp, f.noeud
        FROM facture f
        LEFT JOIN catfacture c ON c.id = f.codecat_id
        LEFT JOIN titres td ON td.typex = f.typex
        LEFT JOIN client cl ON cl.id = f.codecli_id
        LEFT JOIN catclient cc ON cc.id = cl.codecat_id
        LEFT JOIN reglement rg ON rg.id = f.codereglement_id
        LEFT JOIN magazin m ON m.id = f.mag_id
        LEFT JOIN sessioncontrol sc ON sc.id = f.idcession_id
        LEFT JOIN utilisateurs u ON u.id = f.iduser_id
        WHERE f.datesuppression IS NULL
          AND f.typex = ANY (CASE coalesce(($1 ->> 'typeoper')::integer, 0)
                                 WHEN 1 THEN ARRAY[13, 1, 2]
                                 WHEN 2 THEN ARRAY[14, 3, 4, 5]
                                 ELSE ARRAY[13, 1, 2, 14, 3, 4, 5] END)
          AND (f.typex IN (13, 14) OR f.montantpaye <> 0)
          AND (coalesce(($1 ->> 'typex')::integer, 0) <= 0 OR f.typex = ($1 ->> 'typex')::integer)
          AND NOT coalesce(f.codecat_id = ANY ((SELECT velmor_runtime.categories_documents_masquees())::uuid[]),
                           false)
          AND (nullif($1 ->> 'catcompte', '') IS NULL
               OR f.codecat_id IN (SELECT dc.catfact_id FROM doccomptecli dc
                                   WHERE dc.codecat_id = nullif($1 ->> 'catcompte', '')::uuid))
          AND (velmor_runtime.date_parametre($1 ->> 'datedeb') IS NULL
               OR f.datefact >= velmor_runtime.date_parametre($1 ->> 'datedeb'))
          AND (velmor_runtime.date_parametre($1 ->> 'datefin') IS NULL
               OR f.datefact <= velmor_runtime.date_parametre($1 ->> 'datefin'))
          AND (nullif($1 ->> 'catfacts', '') IS NULL OR f.codecat_id = nullif($1 ->> 'catfacts', '')::uuid)
          AND (nullif($1 ->> 'catclis', '') IS NULL OR cl.codecat_id = nullif($1 ->> 'catclis', '')::uuid)
          AND (nullif($1 ->> 'codeclis', '') IS NULL OR f.codecli_id = nullif($1 ->> 'codeclis', '')::uuid)
          AND (nullif($1 ->> 'coderegs', '') IS NULL
               OR f.codereglement_id = nullif($1 ->> 'coderegs', '')::uuid)
          AND (nullif($1 ->> 'magexps', '') IS NULL OR f.mag_id = nullif($1 ->> 'magexps', '')::uuid)
          AND (nullif($1 ->> 'codeperiode', '') IS NULL
               OR f.codeperiode_id = nullif($1 ->> 'codeperiode', '')::uuid)
          AND (nullif($1 ->> 'idcess', '') IS NULL OR f.idcession_id = nullif($1 ->> 'idcess', '')::uuid)
        ORDER BY f.datefact, f.numfact, f.id
    $q$ USING param;
END
$f$;

-- Rights of the user groups on the account categories, read from the "catcomptecli" entries of the
-- group's rights document, with the same rule as velmor_runtime.dra_attrib: no entry is every
-- right (15), 8 alone is "see", 0 hides the category (no row).
CREATE OR REPLACE VIEW dra_catcomptecli AS
SELECT g.id AS usergroup_id, c.id AS codecat_id, e.attrib
FROM usergroups g
CROSS JOIN catcomptecli c
CROSS JOIN LATERAL (SELECT velmor_runtime.attrib_groupe(g.access, 'catcomptecli', c.id) AS attrib) e
WHERE e.attrib <> 0;

-- The treasury account each document moved: the documents of an account's own categories, and
-- the third parties' documents paid through a payment mode tied to an account. Debit is money in.
-- An account refused to the user's group moves nothing he reads (fonctions/droits_serveur.sql).
CREATE OR REPLACE VIEW tresormvt AS
SELECT t.id AS codetresor_id, f.id AS codefact_id, f.codeperiode_id, f.datefact,
       f.ttc AS debit, f.montantpaye AS credit
FROM tresorerie t
JOIN facture f ON f.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
WHERE f.datesuppression IS NULL
  AND NOT coalesce(t.id = ANY ((SELECT velmor_runtime.entrees_refusees(ARRAY['tresors']))::uuid[]), false)
UNION ALL
SELECT t.id, f.id, f.codeperiode_id, f.datefact,
       greatest(velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye), 0),
       greatest(-velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye), 0)
FROM tresorerie t
JOIN reglement rg ON rg.codecompte_id = t.id
JOIN facture f ON f.codereglement_id = rg.id
WHERE f.datesuppression IS NULL
  AND f.typex IN (1, 2, 3, 4, 5, 13, 14, 15, 16, 20, 21, 22, 32)
  AND f.codecat_id IS DISTINCT FROM t.catfactinit_id
  AND f.codecat_id IS DISTINCT FROM t.catfact_id
  AND f.codecat_id IS DISTINCT FROM t.catregul_id
  AND velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye) <> 0
  AND NOT coalesce(t.id = ANY ((SELECT velmor_runtime.entrees_refusees(ARRAY['tresors']))::uuid[]), false);

-- The state of every treasury account over a date range of one exercise, from the movements of
-- tresormvt: the balance before the range (movements of the exercise dated before it), the debits
-- and credits within it and the balance after. Keys: codeperiode_id (the exercise; null: every
-- movement), datedeb / datefin (null: the exercise's first day / the end of its last day).
CREATE OR REPLACE FUNCTION public.caletatbanque(p_params jsonb)
RETURNS TABLE (
    nocompte text, nombanque text, soldeinit numeric, debit numeric, credit numeric, soldefinal numeric,
    datecreation timestamp, codetresor_id uuid, cpnumero text)
LANGUAGE sql STABLE AS $$
    WITH cle AS (
        SELECT nullif(p_params ->> 'codeperiode_id', '')::uuid AS periode,
               nullif(p_params ->> 'datedeb', '')::timestamptz::timestamp AS deb,
               nullif(p_params ->> 'datefin', '')::timestamptz::timestamp AS fin
    ),
    p AS (
        SELECT c.periode, coalesce(c.deb, e.datedeb) AS deb,
               coalesce(c.fin, e.datefin + interval '1 day' - interval '1 millisecond') AS fin
        FROM cle c
        LEFT JOIN periodeclotures e ON e.id = c.periode
    ),
    mvt AS (
        SELECT m.codetresor_id,
               sum(m.debit - m.credit) FILTER (WHERE p.deb IS NOT NULL AND m.datefact < p.deb) AS avant,
               sum(m.debit) FILTER (WHERE (p.deb IS NULL OR m.datefact >= p.deb)
                                      AND (p.fin IS NULL OR m.datefact <= p.fin)) AS debit,
               sum(m.credit) FILTER (WHERE (p.deb IS NULL OR m.datefact >= p.deb)
                                       AND (p.fin IS NULL OR m.datefact <= p.fin)) AS credit
        FROM tresormvt m, p
        WHERE p.periode IS NULL OR m.codeperiode_id = p.periode
        GROUP BY m.codetresor_id
    )
    SELECT t.nocompte, t.nombanque, coalesce(m.avant, 0), coalesce(m.debit, 0), coalesce(m.credit, 0),
           coalesce(m.avant, 0) + coalesce(m.debit, 0) - coalesce(m.credit, 0), t.datecreation, t.id,
           t.cpnumero
    FROM tresorerie t
    LEFT JOIN mvt m ON m.codetresor_id = t.id
    ORDER BY t.typex, t.nocompte, t.id
$$;

-- Rebuilds the movements and balances of one third party's account (its own documents and, as a
-- representative, those of its clients) in one exercise (null: every exercise).
CREATE OR REPLACE FUNCTION public.recalculcompte_cli(p_codeperiode uuid, p_codecli uuid) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_codecli IS NULL THEN
        RETURN;
    END IF;
    PERFORM public.comptemvt_rebatir(ARRAY(
        SELECT f.id FROM facture f
        WHERE (f.codecli_id = p_codecli OR f.coderep_id = p_codecli)
          AND (p_codeperiode IS NULL OR f.codeperiode_id = p_codeperiode)
        UNION
        SELECT m.codefact_id FROM comptemvt m
        WHERE m.codecli_id = p_codecli
          AND (p_codeperiode IS NULL OR m.codeperiode_id = p_codeperiode)));
END
$$;

-- The statement of one account. Keys: codeperiode_id (exercise), idcess (field-sales session),
-- catcompte_id (account category), client_id (the third party, or the representative), datedeb /
-- datefin (null for none), compact (1: movements whose debit and credit are both zero are left
-- out). p_rep false: the third party's own account; true: the representative's account, which
-- holds its own documents and those of its clients. soldeinit / soldefinal: the balance before and
-- after each movement, counting every movement of the exercise dated before it. The group
-- columns tell, for link kinds 2 (delivery note / invoice) and 4 (payment / invoice), the group
-- number, what remains open in the group ("L" side less "R" side) and an "R" document's share of
-- the group's "L" total in %.
-- One row type for both statement kinds; the functions that return it are dropped before it is
-- made again.
DROP FUNCTION IF EXISTS public.calmvtcomptecli(jsonb);

DROP FUNCTION IF EXISTS public.calmvtcompterepresentant(jsonb);

DROP FUNCTION IF EXISTS velmor_runtime.mvtcompte(jsonb, boolean);

DROP TYPE IF EXISTS velmor_runtime.ligne_mvtcompte;

CREATE TYPE velmor_runtime.ligne_mvtcompte AS (
    id uuid, datefact timestamp, numfact text, libelle text, libreglement text, soldeinit double precision,
    debit double precision, credit double precision, soldefinal double precision, ordre bigint,
    ttc double precision, montantpaye double precision, grpblfa bigint, difblfa double precision,
    taublfa double precision, grpregl bigint, difregl double precision, tauregl double precision,
    flgblfa integer, codefact_id uuid, codecli_id uuid, coderep_id uuid, catcli_id uuid, codeclient text,
    raisonsociale text, adresse text, modereglement text, coderepresentant text, representant text,
    adresserep text, typex integer, codereglement_id uuid, typetraite text, nocession text, nomuser text,
    noeud text, derdatefact timestamp, derdateregl timestamp, agecreance timestamp);

CREATE FUNCTION velmor_runtime.mvtcompte(p_params jsonb, p_rep boolean)
RETURNS SETOF velmor_runtime.ligne_mvtcompte
LANGUAGE sql STABLE AS $$
    WITH p AS (
        SELECT nullif(p_params ->> 'codeperiode_id', '')::uuid AS periode,
               nullif(p_params ->> 'idcess', '')::uuid AS cess,
               nullif(p_params ->> 'catcompte_id', '')::uuid AS catcompte,
               nullif(p_params ->> 'client_id', '')::uuid AS tiers,
               nullif(p_params ->> 'datedeb', '')::timestamptz::timestamp AS deb,
               nullif(p_params ->> 'datefin', '')::timestamptz::timestamp AS fin,
               coalesce(nullif(p_params ->> 'compact', '')::integer, 0) AS compact
    ),
    mvt AS (
        SELECT m.id, m.codefact_id, m.debit, m.credit, f.datefact, f.numfact, f.designation, f.ttc,
               f.montantpaye, f.codecli_id, f.coderep_id, f.modereglement, f.codereglement_id, f.typex,
               f.idcession_id, f.iduser_id, f.noeud
        FROM p
        JOIN comptemvt m ON m.codecli_id = p.tiers
                        AND (p_rep OR NOT m.isrep)
                        AND m.catcompte_id IS NOT DISTINCT FROM p.catcompte
                        AND (p.periode IS NULL OR m.codeperiode_id = p.periode)
        JOIN facture f ON f.id = m.codefact_id
        WHERE p.cess IS NULL OR f.idcession_id = p.cess
    ),
    soldes AS (
        SELECT v.*, sum(v.debit - v.credit) OVER w AS cumul, row_number() OVER w AS rang
        FROM mvt v
        WINDOW w AS (ORDER BY v.datefact, v.numfact COLLATE "C", v.id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
    ),
    groupes AS (
        SELECT g.codefact_id, g.typex, gl.numero,
               sum(CASE WHEN o.grpos = 'L' THEN fo.ttc ELSE -fo.ttc END)::double precision AS dif,
               sum(CASE WHEN o.grpos = 'L' THEN fo.ttc ELSE 0 END)::double precision AS totall,
               g.grpos
        FROM lienfactmvt g
        JOIN grp_liaison gl ON gl.id = g.codegrp
        JOIN lienfactmvt o ON o.codegrp = g.codegrp
        JOIN facture fo ON fo.id = o.codefact_id
        WHERE g.typex IN (2, 4) AND g.codefact_id IN (SELECT m.codefact_id FROM mvt m)
        GROUP BY g.codefact_id, g.typex, gl.numero, g.grpos
    )
    SELECT s.id, s.datefact, s.numfact, s.designation, rg.libelle, s.cumul - (s.debit - s.credit), s.debit,
           s.credit, s.cumul, s.rang, s.ttc::double precision, s.montantpaye::double precision,
           b.numero, b.dif,
           CASE WHEN b.grpos = 'R' AND b.totall <> 0 THEN s.ttc::double precision / b.totall * 100 END,
           r.numero, CASE WHEN r.numero IS NOT NULL THEN ov.ouvert END,
           CASE WHEN r.grpos = 'R' AND r.totall <> 0 THEN s.ttc::double precision / r.totall * 100 END,
           CASE WHEN b.numero IS NULL THEN 0 ELSE 1 END,
           s.codefact_id, s.codecli_id, s.coderep_id, c.codecat_id, c.codeclient, c.raisonsociale, c.adresse,
           s.modereglement, rp.codeclient, rp.raisonsociale, rp.adresse, s.typex, s.codereglement_id,
           NULL::text, sc.nocession::text, u.nom, s.noeud, NULL::timestamp, NULL::timestamp, NULL::timestamp
    FROM soldes s
    CROSS JOIN p
    LEFT JOIN client c ON c.id = s.codecli_id
    LEFT JOIN client rp ON rp.id = s.coderep_id
    LEFT JOIN reglement rg ON rg.id = s.codereglement_id
    LEFT JOIN utilisateurs u ON u.id = s.iduser_id
    LEFT JOIN sessioncontrol sc ON sc.id = s.idcession_id
    LEFT JOIN LATERAL (SELECT x.* FROM groupes x WHERE x.codefact_id = s.codefact_id AND x.typex = 2
                       ORDER BY x.numero LIMIT 1) b ON true
    LEFT JOIN LATERAL (SELECT x.* FROM groupes x WHERE x.codefact_id = s.codefact_id AND x.typex = 4
                       ORDER BY x.numero LIMIT 1) r ON true
    LEFT JOIN velmor_runtime.ouvert_reglements(ARRAY(SELECT m.codefact_id FROM mvt m)) ov
           ON ov.codefact_id = s.codefact_id
    WHERE (p.deb IS NULL OR s.datefact >= p.deb) AND (p.fin IS NULL OR s.datefact <= p.fin)
      AND (p.compact <> 1 OR s.debit <> 0 OR s.credit <> 0)
    ORDER BY s.rang
$$;

CREATE FUNCTION public.calmvtcomptecli(p_params jsonb) RETURNS SETOF velmor_runtime.ligne_mvtcompte
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.mvtcompte(p_params, false) $$;

CREATE FUNCTION public.calmvtcompterepresentant(p_params jsonb) RETURNS SETOF velmor_runtime.ligne_mvtcompte
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.mvtcompte(p_params, true) $$;

-- The state of every account of one account category. Keys: catcompte_id, typeoper (a
-- third-party kind, or a family of typeopercli; 0 or null: every third party), catclis_id (the
-- third-party category), commercials_id (the clients a commercial follows), datedeb / datefin,
-- filtre (0 every account; 1 final balance not zero; 2 moved in the exercise; 3 moved in the
-- period; 4 not moved in the period; 5 never moved: no movement in any exercise), coderep_id (the
-- clients of one representative), codeperiode_id. p_rep false: one row per third party, its own
-- account; true: one row per representative (third parties marked 'O'), the account that holds
-- its documents and its clients'. soldeinit is the balance before the period, soldefinal after it.
-- typeriode: 1 when the account moved in the period, else 0. One row type for both kinds, as for
-- the statement.
DROP FUNCTION IF EXISTS public.caletatcomptecli(jsonb);

DROP FUNCTION IF EXISTS public.caletatcompterepresentant(jsonb);

DROP FUNCTION IF EXISTS velmor_runtime.etatcompte(jsonb, boolean);

DROP TYPE IF EXISTS velmor_runtime.ligne_etatcompte;

CREATE TYPE velmor_runtime.ligne_etatcompte AS (
    codecli_id uuid, typeclient text, catclient text, codeclient text, raisonsociale text, adresse text,
    ville text, commune text, tel text, pays text, email text, soldeinit double precision,
    debit double precision, credit double precision, soldefinal double precision, typeriode integer,
    nomcomm text, derdatefact timestamp, derdateregl timestamp, agecreance timestamp, catcli_id uuid,
    commercial_id uuid);

CREATE FUNCTION velmor_runtime.etatcompte(p_params jsonb, p_rep boolean)
RETURNS SETOF velmor_runtime.ligne_etatcompte
LANGUAGE plpgsql STABLE AS $f$
BEGIN
    -- Planned at each call with the parameter's value (see LISTECLIENTS): the unused filters fold
    -- away and the movements are totalled once per third party and joined by hash.
    RETURN QUERY EXECUTE $q$
        WITH p AS (
            SELECT nullif($1 ->> 'catcompte_id', '')::uuid AS catcompte,
                   coalesce(nullif($1 ->> 'typeoper', '')::integer, 0) AS typeoper,
                   nullif($1 ->> 'catclis_id', '')::uuid AS catcli,
                   nullif($1 ->> 'commercials_id', '')::uuid AS commercial,
                   nullif($1 ->> 'datedeb', '')::timestamptz::timestamp AS deb,
                   nullif($1 ->> 'datefin', '')::timestamptz::timestamp AS fin,
                   coalesce(nullif($1 ->> 'filtre', '')::integer, 0) AS filtre,
                   nullif($1 ->> 'coderep_id', '')::uuid AS rep,
                   nullif($1 ->> 'codeperiode_id', '')::uuid AS periode
        ),
        tiers AS (
            SELECT c.* FROM client c, p
            WHERE c.datesuppression IS NULL
              AND (NOT $2 OR c.isrepresentant = 'O')
              AND (p.typeoper = 0 OR c.typex = p.typeoper
                   OR c.typex IN (SELECT t.typex FROM typeopercli t WHERE t.typeoper = p.typeoper))
              AND (p.catcli IS NULL OR c.codecat_id = p.catcli)
              AND (p.rep IS NULL OR (CASE WHEN $2 THEN c.id ELSE c.coderep_id END) = p.rep)
              AND (p.commercial IS NULL
                   OR c.id IN (SELECT lc.codecli_id FROM lienclicom lc
                               WHERE lc.commercial_id = p.commercial AND lc.datesuppression IS NULL))
        ),
        mvt AS (
            SELECT m.codecli_id,
                   sum(m.debit - m.credit) FILTER (WHERE p.deb IS NOT NULL AND m.datemvt < p.deb) AS avant,
                   sum(m.debit) FILTER (WHERE (p.deb IS NULL OR m.datemvt >= p.deb)
                                          AND (p.fin IS NULL OR m.datemvt <= p.fin)) AS debit,
                   sum(m.credit) FILTER (WHERE (p.deb IS NULL OR m.datemvt >= p.deb)
                                           AND (p.fin IS NULL OR m.datemvt <= p.fin)) AS credit,
                   count(*) FILTER (WHERE (p.deb IS NULL OR m.datemvt >= p.deb)
                                      AND (p.fin IS NULL OR m.datemvt <= p.fin)) AS nbperiode,
                   count(*) AS nb
            FROM comptemvt m, p
            WHERE (p.periode IS NULL OR m.codeperiode_id = p.periode)
              AND m.catcompte_id IS NOT DISTINCT FROM p.catcompte
              AND ($2 OR NOT m.isrep)
            GROUP BY m.codecli_id
        ),
        jamais AS (
            SELECT DISTINCT m.codecli_id FROM comptemvt m, p
            WHERE p.filtre = 5 AND m.catcompte_id IS NOT DISTINCT FROM p.catcompte
        ),
        docs AS (
            SELECT f.codecli_id,
                   max(f.datefact) FILTER (WHERE f.typex IN (1, 3, 5)) AS derfact,
                   max(f.datefact) FILTER (WHERE f.typex IN (13, 14)) AS derregl,
                   -- The oldest document that still owes something once its linked payments count.
                   min(f.datefact) FILTER (WHERE f.typex IN (1, 3, 5) AND rd.reste > 0.005) AS creance
            FROM p, facture f
            LEFT JOIN velmor_runtime.reste_documents rd ON rd.codefact_id = f.id
            WHERE f.datesuppression IS NULL AND f.typex IN (1, 3, 5, 13, 14)
              AND (p.periode IS NULL OR f.codeperiode_id = p.periode)
            GROUP BY f.codecli_id
        ),
        suivis AS (
            SELECT DISTINCT ON (lc.codecli_id) lc.codecli_id, lc.commercial_id, k.raisonsociale
            FROM lienclicom lc JOIN client k ON k.id = lc.commercial_id
            WHERE lc.datesuppression IS NULL
            ORDER BY lc.codecli_id, k.raisonsociale
        ),
        titres AS (
            SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeopercli t ORDER BY t.typex, t.typeoper
        ),
        lignes AS (
            SELECT c.id, ti.categorie AS typeclient, cc.categorie AS catclient, c.codeclient, c.raisonsociale,
                   c.adresse, c.ville, c.commune, c.tel, c.pays, c.email,
                   coalesce(m.avant, 0)::double precision AS soldeinit,
                   coalesce(m.debit, 0)::double precision AS debit,
                   coalesce(m.credit, 0)::double precision AS credit,
                   coalesce(m.nb, 0) AS nb, coalesce(m.nbperiode, 0) AS nbperiode,
                   sv.raisonsociale AS nomcomm, d.derfact, d.derregl, d.creance, c.codecat_id,
                   sv.commercial_id, j.codecli_id IS NULL AS jamais
            FROM tiers c
            LEFT JOIN mvt m ON m.codecli_id = c.id
            LEFT JOIN jamais j ON j.codecli_id = c.id
            LEFT JOIN docs d ON d.codecli_id = c.id
            LEFT JOIN suivis sv ON sv.codecli_id = c.id
            LEFT JOIN titres ti ON ti.typex = c.typex
            LEFT JOIN catclient cc ON cc.id = c.codecat_id
        )
        SELECT l.id, l.typeclient, l.catclient, l.codeclient, l.raisonsociale, l.adresse, l.ville, l.commune,
               l.tel, l.pays, l.email, l.soldeinit, l.debit, l.credit, l.soldeinit + l.debit - l.credit,
               CASE WHEN l.nbperiode > 0 THEN 1 ELSE 0 END, l.nomcomm, l.derfact, l.derregl, l.creance,
               l.codecat_id, l.commercial_id
        FROM lignes l, p
        WHERE CASE p.filtre
                  WHEN 1 THEN round((l.soldeinit + l.debit - l.credit)::numeric, 2) <> 0
                  WHEN 2 THEN l.nb > 0
                  WHEN 3 THEN l.nbperiode > 0
                  WHEN 4 THEN l.nbperiode = 0
                  WHEN 5 THEN l.jamais
                  ELSE true END
        ORDER BY l.raisonsociale, l.codeclient, l.id
    $q$ USING p_params, p_rep;
END
$f$;

CREATE FUNCTION public.caletatcomptecli(p_params jsonb) RETURNS SETOF velmor_runtime.ligne_etatcompte
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etatcompte(p_params, false) $$;

CREATE FUNCTION public.caletatcompterepresentant(p_params jsonb) RETURNS SETOF velmor_runtime.ligne_etatcompte
LANGUAGE sql STABLE AS $$ SELECT * FROM velmor_runtime.etatcompte(p_params, true) $$;

-- Third-party accounts follow the movement rules of their account categories. A document moves
-- an account only when its category has a rule there (doccomptecli), or is the account's
-- opening-balance category (catcomptecli.catfactinit_id): a category without a rule moves no
-- account. A rule says whether the documents move the account by their amount
-- (mvtcomptclif, "Facture") and by what was paid with them (mvtcomptclip, "Paiement"); a flag
-- left empty takes the default of the document kind (both for invoices and credit notes, the
-- payment alone for payments). The direction comes from the kind: what the third party owes more
-- is a debit.


-- +1 when a document of the kind makes the third party owe more (sales, maintenance and rental
-- invoices, purchase credit notes, payments made to it, opening balances and account
-- adjustments, which carry their own sign), -1 when it owes less (sales and rental credit notes,
-- purchase and import invoices, pay slips, payments received), NULL for kinds that never move an
-- account (stock, production, treasury, schedules, quotes, orders...).
CREATE OR REPLACE FUNCTION velmor_runtime.sens_compte(p_typex integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN p_typex IN (1, 4, 12, 14, 15, 16, 21, 22, 24) THEN 1
               WHEN p_typex IN (2, 3, 5, 13, 20, 32) THEN -1
           END
$$;

-- The account a document category moves, with the rule's flags (NULL: the kind's default): the
-- account whose opening balances it holds, else the first account whose rules name it. A document
-- moves one account, however many account categories offer its category.
CREATE OR REPLACE VIEW velmor_runtime.regles_compte AS
SELECT DISTINCT ON (r.catfact_id) r.catfact_id, r.catcompte_id, r.mvtf, r.mvtp
FROM (
    SELECT cc.catfactinit_id AS catfact_id, cc.id AS catcompte_id, dc.mvtcomptclif AS mvtf, dc.mvtcomptclip AS mvtp,
           0 AS rang, cc.id::text AS cle
    FROM catcomptecli cc
    LEFT JOIN doccomptecli dc ON dc.catfact_id = cc.catfactinit_id AND dc.codecat_id = cc.id
    WHERE cc.catfactinit_id IS NOT NULL
    UNION ALL
    SELECT dc.catfact_id, dc.codecat_id, dc.mvtcomptclif, dc.mvtcomptclip, 1, dc.id::text
    FROM doccomptecli dc
    WHERE dc.catfact_id IS NOT NULL AND dc.codecat_id IS NOT NULL
) r
ORDER BY r.catfact_id, r.rang, r.cle;

-- The movements of documents, one row per document and side (the third party,
-- and its representative when the document names one). Set-based: the rebuild of one document
-- and of the whole dossier (p_docs null) run the same query.
-- Amounts to the cent, as comptemvt keeps them (the documents' own are double precision).
DROP FUNCTION IF EXISTS velmor_runtime.mouvements_compte(uuid[]);
CREATE FUNCTION velmor_runtime.mouvements_compte(p_docs uuid[])
RETURNS TABLE (codefact_id uuid, codecli_id uuid, codeperiode_id uuid, catcompte_id uuid, isrep boolean,
               datemvt timestamp, debit numeric, credit numeric, montantpaye numeric)
-- plpgsql, so that the query is planned once per session, not at every saved document
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    WITH mvt AS (
        SELECT f.id, f.codecli_id, f.coderep_id, f.codeperiode_id, f.datefact, r.catcompte_id, f.typex,
               velmor_runtime.sens_compte(f.typex) AS sens,
               round(CASE WHEN f.typex IN (13, 14, 15, 16) THEN
                              CASE WHEN coalesce(r.mvtp, true) OR coalesce(r.mvtf, false) THEN f.ttc ELSE 0 END
                          WHEN coalesce(r.mvtf, true) THEN f.ttc - coalesce(src.ttc, 0)
                          ELSE 0 END::numeric, 2) AS montant,
               round(CASE WHEN f.typex IN (12, 13, 14, 15, 16, 24) THEN 0
                          WHEN coalesce(r.mvtp, true) THEN f.montantpaye ELSE 0 END::numeric, 2) AS paye
        -- two branches rather than "p_docs IS NULL OR ...", which hides the key from the planner:
        -- one saved document would read the whole table
        FROM (SELECT * FROM facture WHERE p_docs IS NULL
              UNION ALL
              SELECT * FROM facture WHERE id = ANY (p_docs)) f
        JOIN velmor_runtime.regles_compte r ON r.catfact_id = f.codecat_id
        -- A document made from others that put its money on the same account the same way
        -- already (an invoice made from its delivery notes: the link kinds of transformation,
        -- delivery and receipt, 1, 2, 3, 5 and 6) moves only the difference.
        LEFT JOIN LATERAL (
            SELECT sum(fo.ttc) AS ttc
            FROM lienfactmvt g
            JOIN lienfactmvt o ON o.codegrp = g.codegrp AND o.codefact_id <> g.codefact_id
            JOIN facture fo ON fo.id = o.codefact_id AND fo.datesuppression IS NULL
                               AND fo.codecli_id = f.codecli_id
                               AND velmor_runtime.sens_compte(fo.typex) = velmor_runtime.sens_compte(f.typex)
                               AND fo.typex NOT IN (13, 14, 15, 16)
            JOIN velmor_runtime.regles_compte ro ON ro.catfact_id = fo.codecat_id
                                                 AND ro.catcompte_id IS NOT DISTINCT FROM r.catcompte_id
                                                 AND coalesce(ro.mvtf, true)
            WHERE g.codefact_id = f.id AND g.codecolle_id = f.id AND g.typex IN (1, 2, 3, 5, 6)
        ) src ON true
        WHERE f.datesuppression IS NULL AND f.codecli_id IS NOT NULL
          AND velmor_runtime.sens_compte(f.typex) IS NOT NULL
    ),
    net AS (
        -- What the document brought in or paid out in cash: a payment its whole amount, another
        -- document what was paid with it at once (received on the client side, positive).
        SELECT mvt.*, sens * (montant - paye) AS solde,
               CASE WHEN typex IN (13, 14, 15, 16) THEN montant ELSE sens * paye END AS encaisse
        FROM mvt
    )
    SELECT id, codecli_id, codeperiode_id, catcompte_id, false, datefact, greatest(solde, 0), greatest(-solde, 0),
           encaisse
    FROM net
    UNION ALL
    SELECT id, coderep_id, codeperiode_id, catcompte_id, true, datefact, greatest(solde, 0), greatest(-solde, 0),
           0::numeric
    FROM net
    WHERE coderep_id IS NOT NULL AND coderep_id <> codecli_id;
END
$$;

-- Rebuilds the movements of the given documents and the balances they touch (before and after).
CREATE OR REPLACE FUNCTION public.comptemvt_rebatir(p_docs uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_docs  uuid[];
    v_tiers uuid[];
BEGIN
    -- Run with the owner's rights (fonctions/droits_serveur.sql): its work tables are its own,
    -- never tables of these names that the user made in his session.
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_class c
               WHERE c.relnamespace = pg_catalog.pg_my_temp_schema()
                 AND c.relname IN ('comptes_docs', 'comptes_touches')
                 AND c.relowner <> (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_user)) THEN
        RAISE EXCEPTION 'Les tables de travail des comptes de tiers existent déjà dans cette session.'
            USING ERRCODE = '42501';
    END IF;
    -- A few documents (the save of one): followed through their keys' indexes, in arrays; the
    -- temporary tables below would cost such a save more than its whole account work (their
    -- catalogue rows written at its first call and dropped again at its commit, their statistics
    -- gathered at each call).
    IF coalesce(cardinality(p_docs), 0) <= 20 THEN
        v_docs := ARRAY(
            SELECT d FROM unnest(p_docs) d WHERE d IS NOT NULL
            UNION
            -- the documents made from these (an invoice from its delivery notes) move what these do not
            SELECT g.codecolle_id FROM lienfactmvt g
            WHERE g.codefact_id = ANY (p_docs) AND g.typex IN (1, 2, 3, 5, 6)
              AND g.codecolle_id IS NOT NULL AND g.codecolle_id <> g.codefact_id);
        IF cardinality(v_docs) = 0 THEN
            RETURN;
        END IF;
        WITH anc AS (
            DELETE FROM comptemvt m WHERE m.codefact_id = ANY (v_docs) RETURNING m.codecli_id
        ), nouv AS (
            INSERT INTO comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit,
                                   credit, montantpaye)
            SELECT * FROM velmor_runtime.mouvements_compte(v_docs)
            RETURNING codecli_id
        )
        SELECT array_agg(DISTINCT t.c) INTO v_tiers
        FROM (SELECT a.codecli_id FROM anc a UNION ALL SELECT n.codecli_id FROM nouv n) t(c)
        WHERE t.c IS NOT NULL;
        PERFORM velmor_runtime.soldes_rebatir_tiers(v_tiers);
        RETURN;
    END IF;
    -- Joined rather than compared with = ANY: a bulk write hands over every document at once.
    IF to_regclass('pg_temp.comptes_docs') IS NULL THEN
        CREATE TEMP TABLE comptes_docs (id uuid PRIMARY KEY) ON COMMIT DROP;
        CREATE TEMP TABLE comptes_touches (
            codecli_id uuid, codeperiode_id uuid, catcompte_id uuid, isrep boolean) ON COMMIT DROP;
    END IF;
    DELETE FROM comptes_docs;
    DELETE FROM comptes_touches;
    INSERT INTO comptes_docs SELECT DISTINCT d FROM unnest(p_docs) d WHERE d IS NOT NULL;
    -- the documents made from these (an invoice from its delivery notes) move what these do not
    INSERT INTO comptes_docs
    SELECT DISTINCT g.codecolle_id
    FROM comptes_docs d
    JOIN lienfactmvt g ON g.codefact_id = d.id AND g.typex IN (1, 2, 3, 5, 6)
    WHERE g.codecolle_id IS NOT NULL AND g.codecolle_id <> d.id
    ON CONFLICT DO NOTHING;
    ANALYZE comptes_docs;

    INSERT INTO comptes_touches
    SELECT DISTINCT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
    FROM comptemvt m JOIN comptes_docs d ON d.id = m.codefact_id;
    DELETE FROM comptemvt m USING comptes_docs d WHERE m.codefact_id = d.id;

    INSERT INTO comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit, credit,
                           montantpaye)
    SELECT * FROM velmor_runtime.mouvements_compte(ARRAY(SELECT d.id FROM comptes_docs d));

    INSERT INTO comptes_touches
    SELECT DISTINCT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
    FROM comptemvt m JOIN comptes_docs d ON d.id = m.codefact_id;

    PERFORM velmor_runtime.soldes_rebatir();
    DELETE FROM comptes_docs;
    DELETE FROM comptes_touches;
END
$$;

-- Every balance of each touched third party (comptes_touches) read again from its movements: a
-- join on the third party alone stays a hash join however many documents a statement wrote.
CREATE OR REPLACE FUNCTION velmor_runtime.soldes_rebatir() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    -- Two sessions saving documents of one third party at once: the second waits for the first
    -- to commit, then reads its movements too (each statement sees what was committed before it).
    -- Taken in one order, so that two sessions never wait for each other.
    PERFORM pg_advisory_xact_lock(7141, hashtext(t.codecli_id::text))
    FROM (SELECT DISTINCT c.codecli_id FROM comptes_touches c WHERE c.codecli_id IS NOT NULL ORDER BY 1) t;
    DELETE FROM soldeactuel s WHERE s.codecli_id IN (SELECT t.codecli_id FROM comptes_touches t);
    INSERT INTO soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep, solde, datemvt)
    SELECT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, sum(m.debit - m.credit), max(m.datemvt)
    FROM comptemvt m
    WHERE m.codecli_id IN (SELECT t.codecli_id FROM comptes_touches t)
    GROUP BY m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep;
END
$$;

-- The same for the third parties p_tiers, given by their keys (a few, those of a saved document).
CREATE OR REPLACE FUNCTION velmor_runtime.soldes_rebatir_tiers(p_tiers uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_tiers IS NULL OR cardinality(p_tiers) = 0 THEN
        RETURN;
    END IF;
    -- the locks of soldes_rebatir, in its order
    PERFORM pg_advisory_xact_lock(7141, hashtext(t.c::text))
    FROM (SELECT DISTINCT c FROM unnest(p_tiers) c WHERE c IS NOT NULL ORDER BY 1) t;
    DELETE FROM soldeactuel s WHERE s.codecli_id = ANY (p_tiers);
    INSERT INTO soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep, solde, datemvt)
    SELECT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, sum(m.debit - m.credit), max(m.datemvt)
    FROM comptemvt m
    WHERE m.codecli_id = ANY (p_tiers)
    GROUP BY m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep;
END
$$;

-- A changed rule or opening-balance category: the documents of the categories concerned follow.
CREATE OR REPLACE FUNCTION velmor_runtime.regles_compte_modifiees() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    col  text := CASE WHEN TG_TABLE_NAME = 'doccomptecli' THEN 'catfact_id' ELSE 'catfactinit_id' END;
    src  text;
    cats uuid[];
BEGIN
    src := CASE TG_OP
               WHEN 'INSERT' THEN 'SELECT to_jsonb(n) AS r FROM nouveaux n'
               WHEN 'DELETE' THEN 'SELECT to_jsonb(a) AS r FROM anciens a'
               ELSE 'SELECT to_jsonb(n) AS r FROM nouveaux n UNION ALL SELECT to_jsonb(a) FROM anciens a' END;
    EXECUTE format('SELECT array_agg(DISTINCT (r ->> %L)::uuid) FROM (%s) s', col, src) INTO cats;
    PERFORM public.comptemvt_rebatir(ARRAY(SELECT f.id FROM facture f WHERE f.codecat_id = ANY (cats)));
    RETURN NULL;
END
$$;
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['doccomptecli', 'catcomptecli'] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_comptes_i', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_comptes_u', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_comptes_d', t);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %I REFERENCING NEW TABLE AS nouveaux FOR EACH STATEMENT '
                       'EXECUTE FUNCTION velmor_runtime.regles_compte_modifiees()', t || '_comptes_i', t);
        EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %I REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux '
                       'FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.regles_compte_modifiees()',
                       t || '_comptes_u', t);
        EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON %I REFERENCING OLD TABLE AS anciens FOR EACH STATEMENT '
                       'EXECUTE FUNCTION velmor_runtime.regles_compte_modifiees()', t || '_comptes_d', t);
    END LOOP;
END
$$;

-- Balance of a third party's account before a date, as its statement counts it: its own
-- movements (not those it holds as a representative) in the exercise (null: every exercise), in
-- one account category (null: every account), dated before p_datefin (null: every movement).
CREATE OR REPLACE FUNCTION public.calsoldecli(p_codeperiode uuid, p_catcompte uuid, p_codecli uuid,
                                              p_datefin timestamp)
RETURNS TABLE (solde numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(m.debit - m.credit), 0)::numeric
      FROM comptemvt m
     WHERE m.codecli_id = p_codecli
       AND NOT m.isrep
       AND (p_codeperiode IS NULL OR m.codeperiode_id = p_codeperiode)
       AND (p_catcompte IS NULL OR m.catcompte_id = p_catcompte)
       AND (p_datefin IS NULL OR m.datemvt < p_datefin)
$$;

-- Rebuilds every account movement and balance of an exercise (null: of the dossier) from the
-- documents, by the same rules as the saving triggers.
CREATE OR REPLACE PROCEDURE recalcul_compte(codeperiode uuid)
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taches_executer('recalcul_compte', codeperiode);
    IF codeperiode IS NULL THEN
        -- Only what differs is removed and written: a rebuild of figures that were right writes
        -- nothing (and tells no window), one of a few wrong figures writes those.
        WITH nouv AS MATERIALIZED (
            SELECT * FROM velmor_runtime.mouvements_compte(NULL)
        ), anc AS (
            -- a second copy of a movement is never right: a document has one a side
            SELECT m.*, row_number() OVER (PARTITION BY m.codefact_id, m.isrep ORDER BY m.id) AS rang
            FROM comptemvt m
        ), garde AS (
            -- the movements that stay: right, and the first copy
            SELECT a.id FROM anc a
            JOIN nouv n ON n.codefact_id = a.codefact_id AND n.isrep = a.isrep
                       AND (n.codecli_id, n.codeperiode_id, n.catcompte_id, n.datemvt, n.debit, n.credit,
                            n.montantpaye)
                           IS NOT DISTINCT FROM
                           (a.codecli_id, a.codeperiode_id, a.catcompte_id, a.datemvt, a.debit, a.credit,
                            a.montantpaye)
            WHERE a.rang = 1
        ), suppr AS (
            DELETE FROM comptemvt m WHERE NOT EXISTS (SELECT 1 FROM garde g WHERE g.id = m.id)
        )
        INSERT INTO comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit, credit,
                               montantpaye)
        SELECT n.* FROM nouv n
        WHERE NOT EXISTS (SELECT 1 FROM anc a
                          WHERE a.rang = 1 AND a.codefact_id = n.codefact_id AND a.isrep = n.isrep
                            AND (n.codecli_id, n.codeperiode_id, n.catcompte_id, n.datemvt, n.debit, n.credit,
                                 n.montantpaye)
                                IS NOT DISTINCT FROM
                                (a.codecli_id, a.codeperiode_id, a.catcompte_id, a.datemvt, a.debit, a.credit,
                                 a.montantpaye));
        INSERT INTO soldeactuel AS s (codecli_id, codeperiode_id, catcompte_id, isrep, solde, datemvt)
        SELECT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, sum(m.debit - m.credit), max(m.datemvt)
        FROM comptemvt m
        GROUP BY m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
        ON CONFLICT (codecli_id, codeperiode_id, catcompte_id, isrep) DO UPDATE
            SET solde = excluded.solde, datemvt = excluded.datemvt
            WHERE (s.solde, s.datemvt) IS DISTINCT FROM (excluded.solde, excluded.datemvt);
        -- (the all-zero id stands for none, so that the keys are compared by hashing)
        DELETE FROM soldeactuel s
        WHERE NOT EXISTS (
            SELECT 1 FROM comptemvt m
            WHERE coalesce(m.codecli_id, '00000000-0000-0000-0000-000000000000')
                      = coalesce(s.codecli_id, '00000000-0000-0000-0000-000000000000')
              AND coalesce(m.codeperiode_id, '00000000-0000-0000-0000-000000000000')
                      = coalesce(s.codeperiode_id, '00000000-0000-0000-0000-000000000000')
              AND coalesce(m.catcompte_id, '00000000-0000-0000-0000-000000000000')
                      = coalesce(s.catcompte_id, '00000000-0000-0000-0000-000000000000')
              AND m.isrep = s.isrep);
    ELSE
        PERFORM public.comptemvt_rebatir(ARRAY(
            SELECT f.id FROM facture f WHERE f.codeperiode_id = recalcul_compte.codeperiode
            UNION
            SELECT m.codefact_id FROM comptemvt m WHERE m.codeperiode_id = recalcul_compte.codeperiode));
    END IF;
END
$$;

-- The documents written before these rules get their movements again.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM facture) THEN
        CALL recalcul_compte(NULL);
    END IF;
END
$$;
