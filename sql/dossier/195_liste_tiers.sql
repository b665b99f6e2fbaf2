-- The third-party list and the payments list.
-- comptemvt holds one movement per live document that moves a third party's account (debit:
-- what the third party owes more, credit: what it owes less), for the third party itself and,
-- when the document names another one as representative, for the representative's own account
-- (isrep). soldeactuel keeps the balance of each third party, exercise, account category and
-- isrep, with the date of its last movement. Both follow the documents through statement
-- triggers, so that a bulk write recalculates each touched balance once.
-- LISTECLIENTS answers the live third parties of a kind or family with their balance;
-- DOCREGLEMENT the payments and paid documents of the client side, the supplier side or both.

ALTER TABLE client ADD COLUMN IF NOT EXISTS isactif boolean NOT NULL DEFAULT true;
ALTER TABLE client ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE client ADD COLUMN IF NOT EXISTS nomcom text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS prenomcom text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS marque text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS matricule text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS chassis text;
ALTER TABLE client ADD COLUMN IF NOT EXISTS typev text;
CREATE INDEX IF NOT EXISTS client_typex_vivants ON client (typex, raisonsociale) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_coderep ON facture (coderep_id) WHERE datesuppression IS NULL;
-- The clients a commercial follows, for the list filtered on one commercial.
CREATE INDEX IF NOT EXISTS lienclicom_commercial ON lienclicom (commercial_id) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS comptemvt (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS catcompte_id uuid;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS isrep boolean NOT NULL DEFAULT false;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS datemvt timestamp;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS debit double precision NOT NULL DEFAULT 0;
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS credit double precision NOT NULL DEFAULT 0;
-- The cash the document brought in (a payment, or what was paid with an invoice).
ALTER TABLE comptemvt ADD COLUMN IF NOT EXISTS montantpaye double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS comptemvt_codefact ON comptemvt (codefact_id);
CREATE INDEX IF NOT EXISTS comptemvt_compte ON comptemvt (codecli_id, codeperiode_id, catcompte_id, isrep);

CREATE TABLE IF NOT EXISTS soldeactuel (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS catcompte_id uuid;
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS isrep boolean NOT NULL DEFAULT false;
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS solde double precision NOT NULL DEFAULT 0;
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS datemvt timestamp;
CREATE UNIQUE INDEX IF NOT EXISTS soldeactuel_compte ON soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep)
    NULLS NOT DISTINCT;

-- The account category a document category feeds: the account whose opening balances it holds,
-- else the first account it serves; NULL (the third party's general account) for none.
CREATE OR REPLACE FUNCTION velmor_runtime.catcompte_document(p_catfact uuid) RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT coalesce(
        (SELECT cc.id FROM catcomptecli cc WHERE cc.catfactinit_id = p_catfact ORDER BY cc.id LIMIT 1),
        (SELECT dc.codecat_id FROM doccomptecli dc WHERE dc.catfact_id = p_catfact ORDER BY dc.id LIMIT 1))
$$;

-- Rebuilds the movements of the given documents and the balances they touch (before and after).
-- Sales and supplier-side debits: invoices of sale, purchase credit notes, opening balances and
-- payments to suppliers; credits: sales credit notes, purchase and import invoices and payments
-- of clients. What an invoice records as paid at once moves the account the other way.
CREATE OR REPLACE FUNCTION public.comptemvt_rebatir(p_docs uuid[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    -- Joined rather than compared with = ANY: a bulk write hands over every document at once.
    IF to_regclass('pg_temp.comptes_docs') IS NULL THEN
        CREATE TEMP TABLE comptes_docs (id uuid PRIMARY KEY) ON COMMIT DROP;
        CREATE TEMP TABLE comptes_touches (
            codecli_id uuid, codeperiode_id uuid, catcompte_id uuid, isrep boolean) ON COMMIT DROP;
    END IF;
    DELETE FROM comptes_docs;
    DELETE FROM comptes_touches;
    INSERT INTO comptes_docs SELECT DISTINCT d FROM unnest(p_docs) d WHERE d IS NOT NULL;
    ANALYZE comptes_docs;

    INSERT INTO comptes_touches
    SELECT DISTINCT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
    FROM comptemvt m JOIN comptes_docs d ON d.id = m.codefact_id;
    DELETE FROM comptemvt m USING comptes_docs d WHERE m.codefact_id = d.id;

    WITH categories AS (
        SELECT c.id, velmor_runtime.catcompte_document(c.id) AS catcompte FROM catfacture c
    ),
    mvt AS (
        SELECT f.id, f.codecli_id, f.coderep_id, f.codeperiode_id, f.datefact, cat.catcompte,
               CASE WHEN f.typex IN (1, 4, 12, 14) THEN 1 ELSE -1 END AS sens,
               f.ttc::double precision AS montant,
               CASE WHEN f.typex BETWEEN 1 AND 5 THEN f.montantpaye::double precision ELSE 0 END AS paye,
               f.typex
        FROM comptes_docs d
        JOIN facture f ON f.id = d.id
        LEFT JOIN categories cat ON cat.id = f.codecat_id
        WHERE f.datesuppression IS NULL AND f.codecli_id IS NOT NULL
          AND f.typex IN (1, 2, 3, 4, 5, 12, 13, 14)
    ),
    net AS (
        -- What the document brought in or paid out in cash: a payment its whole amount, an
        -- invoice or a credit note what was paid at once.
        SELECT mvt.*, sens * (montant - paye) AS solde,
               CASE WHEN typex IN (13, 14) THEN montant ELSE sens * paye END AS encaisse
        FROM mvt
    ),
    lignes AS (
        SELECT id, codecli_id, codeperiode_id, catcompte, false AS isrep, datefact, solde, encaisse FROM net
        UNION ALL
        SELECT id, coderep_id, codeperiode_id, catcompte, true, datefact, solde, 0 FROM net
        WHERE coderep_id IS NOT NULL AND coderep_id <> codecli_id
    )
    INSERT INTO comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, isrep, datemvt, debit, credit,
                           montantpaye)
    SELECT id, codecli_id, codeperiode_id, catcompte, isrep, datefact, greatest(solde, 0), greatest(-solde, 0),
           encaisse
    FROM lignes;

    INSERT INTO comptes_touches
    SELECT DISTINCT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep
    FROM comptemvt m JOIN comptes_docs d ON d.id = m.codefact_id;

    -- Every balance of each touched third party is read again from its movements: a join on
    -- the third party alone stays a hash join however many documents a statement wrote.
    DELETE FROM soldeactuel s WHERE s.codecli_id IN (SELECT t.codecli_id FROM comptes_touches t);
    INSERT INTO soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep, solde, datemvt)
    SELECT m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, sum(m.debit - m.credit), max(m.datemvt)
    FROM comptemvt m
    WHERE m.codecli_id IN (SELECT t.codecli_id FROM comptes_touches t)
    GROUP BY m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep;
    DELETE FROM comptes_docs;
    DELETE FROM comptes_touches;
END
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
        SELECT c.id::text, c.codeclient, c.raisonsociale, c.adresse, c.ville, c.tel, coalesce(s.solde, 0),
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
