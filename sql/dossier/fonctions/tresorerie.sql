-- Treasury: the rights on accounts, the treasury movements and the encashment of documents.

-- Rights of the user groups on the accounts, read from the one place the program reads them: the
-- "tresors" entries of the group's rights document. An account without entry is fully allowed
-- (7); an account the group may not see (0) has no row.
CREATE OR REPLACE VIEW dra_tresorerie AS
SELECT g.id AS usergroup_id, t.id AS codecat_id, coalesce(e.attrib, 7) AS attrib
FROM usergroups g
CROSS JOIN tresorerie t
LEFT JOIN LATERAL (
    SELECT CASE WHEN jsonb_typeof(x -> 'access') = 'number' THEN (x ->> 'access')::numeric::integer
                ELSE 0 END AS attrib
    FROM jsonb_array_elements(CASE WHEN jsonb_typeof(g.access -> 'tresors') = 'array'
                                   THEN g.access -> 'tresors' ELSE '[]'::jsonb END) x
    WHERE jsonb_typeof(x -> 'uid') = 'string'
      AND lower(translate(x ->> 'uid', '{}- ', '')) = replace(t.id::text, '-', '')
    LIMIT 1) e ON true
WHERE coalesce(e.attrib, 7) <> 0;

CREATE OR REPLACE FUNCTION velmor_runtime.facture_echeancier_depuis_entete() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.chqescompte OR NEW.dateesc IS NOT NULL
       OR EXISTS (SELECT 1 FROM facture_echeancier fe WHERE fe.facture_id = NEW.id) THEN
        INSERT INTO facture_echeancier AS fe (facture_id, codeperiode_id, chqescompte, dateesc)
        VALUES (NEW.id, NEW.codeperiode_id, NEW.chqescompte, NEW.dateesc)
        ON CONFLICT (facture_id) DO UPDATE
            SET chqescompte = excluded.chqescompte, dateesc = excluded.dateesc
            WHERE (fe.chqescompte, fe.dateesc) IS DISTINCT FROM (excluded.chqescompte, excluded.dateesc);
    END IF;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS facture_echeancier_entete ON facture;

CREATE TRIGGER facture_echeancier_entete AFTER INSERT OR UPDATE OF chqescompte, dateesc ON facture
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.facture_echeancier_depuis_entete();

CREATE OR REPLACE FUNCTION velmor_runtime.facture_echeancier_vers_entete() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE facture f SET chqescompte = NEW.chqescompte, dateesc = NEW.dateesc
    WHERE f.id = NEW.facture_id
      AND (f.chqescompte, f.dateesc) IS DISTINCT FROM (NEW.chqescompte, NEW.dateesc::timestamp);
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS facture_echeancier_vers_entete ON facture_echeancier;

CREATE TRIGGER facture_echeancier_vers_entete AFTER INSERT OR UPDATE ON facture_echeancier
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.facture_echeancier_vers_entete();

-- Transfers between accounts: a link of kind 5 (or 6 from the cheques waiting account) whose
-- receiving document is an operation of a treasury account puts the sending document (the copied
-- one) on the "L" side of its group and the receiving one on the other, whatever the link
-- categories say, so that either side finds its partner and knows which it is. Links of those
-- kinds between other documents keep the general rule. This trigger fires after the general
-- side rule (trigger names run in order).
CREATE OR REPLACE FUNCTION velmor_runtime.lienfactmvt_transfert() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.typex IN (5, 6) AND EXISTS (
        SELECT 1 FROM facture f JOIN tresorerie t ON t.catfact_id = f.codecat_id
        WHERE f.id = NEW.codecolle_id) THEN
        NEW.grpos := CASE WHEN NEW.codefact_id = NEW.codecolle_id THEN 'R' ELSE 'L' END;
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS lienfactmvt_transfert ON lienfactmvt;

CREATE TRIGGER lienfactmvt_transfert BEFORE INSERT OR UPDATE ON lienfactmvt
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lienfactmvt_transfert();

UPDATE lienfactmvt SET grpos = grpos
WHERE typex IN (5, 6) AND codecolle_id IN (SELECT f.id FROM facture f JOIN tresorerie t ON t.catfact_id = f.codecat_id);

-- What a third party's document puts into a treasury account through its payment mode (negative:
-- what it takes out): a payment moves its whole amount (a client's comes in; a supplier's, a
-- charge's or an employee's goes out), an invoice, credit note or pay slip what it records as
-- paid at once. The sign is the opposite of the movement on the third party's account.
CREATE OR REPLACE FUNCTION velmor_runtime.encaissement_tresorerie(p_typex integer, p_ttc double precision,
                                                                   p_paye double precision)
RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN p_typex = 13 THEN p_ttc
               WHEN p_typex IN (14, 15, 16) THEN -p_ttc
               WHEN p_typex IN (1, 4, 21, 22) THEN p_paye
               WHEN p_typex IN (2, 3, 5, 20, 32) THEN -p_paye
               ELSE 0 END
$$;

-- The statement of one treasury account, empty for an account refused to the user's group
-- (fonctions/droits_serveur.sql). Parameter keys: codeperiode_id (exercise), idcess
-- (field-sales session), codetresor_id (account), datedeb / datefin (period, null for none),
-- filtre (0 all; 1 encashed, by encashment date; 2 encashed, 3 not encashed, by document date;
-- 4 transferred, by transfer date; 5 transferred, 6 not transferred, by document date).
-- Debit is the header's ttc, credit its montantpaye; for a third party's document paid through a
-- payment mode tied to the account, the money it moved in (debit) or out (credit). soldeinit /
-- soldefinal are the balance before and after each movement, counting every movement of the
-- exercise dated before it.
-- exp / des: the sending and receiving documents of the transfer the movement belongs to (exp
-- stays empty on the receiving side when several documents were sent to it at once).
-- typeoper: 0 initial balance, 1 adjustment, 2 operation, 3 any other document.
CREATE OR REPLACE FUNCTION public.calmvtbanque(p_params jsonb)
RETURNS TABLE (
    id uuid, datefact timestamp, numfact text, libelle text, soldeinit numeric, debit numeric,
    credit numeric, soldefinal numeric, chqesc boolean, dateesc timestamptz, ordre bigint,
    codeclient text, raisonsociale text, magasin text, ttc numeric, montantpaye numeric,
    modereglement text, codegrp text, grpos text, codefact_id uuid, codecli_id uuid, typex integer,
    exp uuid, des uuid, typeoper integer, catfact_id uuid, dateremis timestamp, numexp text,
    numdes text)
LANGUAGE sql STABLE AS $$
    -- The parameter's keys are inlined where they are used, not read from a one-row table: with
    -- the call's parameter known, the filters left empty fold away and the planner sees every
    -- movement of the account (a one-row table hides them, and the transfer groups are then
    -- rescanned once per movement).
    WITH p AS NOT MATERIALIZED (
        SELECT nullif(p_params ->> 'codeperiode_id', '')::uuid AS periode,
               nullif(p_params ->> 'idcess', '')::uuid AS cess,
               nullif(p_params ->> 'codetresor_id', '')::uuid AS tresor,
               nullif(p_params ->> 'datedeb', '')::timestamptz::timestamp AS deb,
               nullif(p_params ->> 'datefin', '')::timestamptz::timestamp AS fin,
               coalesce(nullif(p_params ->> 'filtre', '')::integer, 0) AS filtre
    ),
    docs AS (
        SELECT f.id, f.datefact, f.numfact, f.designation, f.ttc, f.montantpaye, f.codecli_id, f.mag_id,
               f.modereglement, f.typex, f.codecat_id, p.filtre
        FROM p
        JOIN tresorerie t ON t.id = p.tresor
                         AND NOT coalesce(t.id = ANY ((SELECT velmor_runtime.entrees_refusees(ARRAY['tresors']))::uuid[]), false)
        JOIN facture f ON f.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
        WHERE f.datesuppression IS NULL
          AND (p.periode IS NULL OR f.codeperiode_id = p.periode)
          AND (p.cess IS NULL OR f.idcession_id = p.cess)
        UNION ALL
        -- Money a third party's document moved through a payment mode tied to this account: the
        -- amount in on the debit side, the amount out on the credit side.
        SELECT v.id, v.datefact, v.numfact, v.designation, greatest(v.net, 0), greatest(-v.net, 0),
               v.codecli_id, v.mag_id, v.modereglement, v.typex, v.codecat_id, v.filtre
        FROM (
            SELECT f.id, f.datefact, f.numfact, f.designation, f.codecli_id, f.mag_id, f.modereglement,
                   f.typex, f.codecat_id, p.filtre, velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye) AS net
            FROM p
            JOIN tresorerie t ON t.id = p.tresor
                             AND NOT coalesce(t.id = ANY ((SELECT velmor_runtime.entrees_refusees(ARRAY['tresors']))::uuid[]), false)
            JOIN reglement rg ON rg.codecompte_id = t.id
            JOIN facture f ON f.codereglement_id = rg.id
            WHERE f.datesuppression IS NULL
              AND f.typex IN (1, 2, 3, 4, 5, 13, 14, 15, 16, 20, 21, 22, 32)
              AND f.codecat_id IS DISTINCT FROM t.catfactinit_id
              AND f.codecat_id IS DISTINCT FROM t.catfact_id
              AND f.codecat_id IS DISTINCT FROM t.catregul_id
              AND (p.periode IS NULL OR f.codeperiode_id = p.periode)
              AND (p.cess IS NULL OR f.idcession_id = p.cess)) v
        WHERE v.net <> 0
    ),
    -- The transfer groups of these documents, read once: the sending side of each group when it
    -- has only one sender, and each member's row, the sending side first.
    membres AS (
        SELECT m.codefact_id, m.codegrp, m.grpos, m.codecolle_id,
               row_number() OVER (PARTITION BY m.codefact_id ORDER BY m.grpos = 'L' DESC) AS rang
        FROM lienfactmvt m
        WHERE m.typex IN (5, 6) AND m.codefact_id IN (SELECT d.id FROM docs d)
    ),
    expediteurs AS (
        SELECT o.codegrp, CASE WHEN count(*) = 1 THEN min(o.codefact_id::text)::uuid END AS exp
        FROM lienfactmvt o
        WHERE o.grpos = 'L' AND o.typex IN (5, 6) AND o.codegrp IN (SELECT m.codegrp FROM membres m)
        GROUP BY o.codegrp
    ),
    tr AS (
        SELECT m.codefact_id, m.codegrp::text AS codegrp, m.grpos::text AS grpos,
               CASE WHEN m.grpos = 'L' THEN m.codefact_id ELSE e.exp END AS exp,
               m.codecolle_id AS des, fd.datefact AS dateremis, fx.numfact AS numexp, fd.numfact AS numdes
        FROM membres m
        JOIN facture fd ON fd.id = m.codecolle_id
        LEFT JOIN expediteurs e ON e.codegrp = m.codegrp
        LEFT JOIN facture fx ON fx.id = CASE WHEN m.grpos = 'L' THEN m.codefact_id ELSE e.exp END
        WHERE m.rang = 1
    ),
    mvt AS (
        SELECT d.*, coalesce(fe.chqescompte, false) AS chq, fe.dateesc AS desc_esc,
               tr.codegrp, tr.grpos, tr.exp, tr.des, tr.dateremis, tr.numexp, tr.numdes
        FROM docs d
        LEFT JOIN facture_echeancier fe ON fe.facture_id = d.id
        LEFT JOIN tr ON tr.codefact_id = d.id
    ),
    retenus AS (
        SELECT m.*, CASE m.filtre WHEN 1 THEN m.desc_esc::timestamp WHEN 4 THEN m.dateremis
                                  ELSE m.datefact END AS jour
        FROM mvt m
        WHERE CASE m.filtre
                  WHEN 1 THEN m.chq AND m.desc_esc IS NOT NULL
                  WHEN 2 THEN m.chq
                  WHEN 3 THEN NOT m.chq
                  WHEN 4 THEN m.des IS NOT NULL AND m.des <> m.id
                  WHEN 5 THEN m.des IS NOT NULL AND m.des <> m.id
                  WHEN 6 THEN m.des IS NULL OR m.des = m.id
                  ELSE true END
    ),
    soldes AS (
        SELECT r.*,
               sum(r.ttc - r.montantpaye) OVER w AS cumul, row_number() OVER w AS ordre
        FROM retenus r
        WINDOW w AS (ORDER BY r.jour, r.numfact COLLATE "C", r.id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
    )
    SELECT s.id, s.jour, s.numfact, s.designation, s.cumul - (s.ttc - s.montantpaye), s.ttc, s.montantpaye,
           s.cumul, s.chq, s.desc_esc, s.ordre,
           c.codeclient, c.raisonsociale, mg.nom, s.ttc, s.montantpaye, s.modereglement, s.codegrp,
           s.grpos, s.id, s.codecli_id, s.typex, s.exp, s.des,
           CASE s.typex WHEN 17 THEN 0 WHEN 25 THEN 1 WHEN 18 THEN 2 ELSE 3 END, s.codecat_id,
           s.dateremis, s.numexp, s.numdes
    FROM soldes s
    CROSS JOIN p
    LEFT JOIN client c ON c.id = s.codecli_id
    LEFT JOIN magazin mg ON mg.id = s.mag_id
    WHERE (p.deb IS NULL OR s.jour >= p.deb) AND (p.fin IS NULL OR s.jour <= p.fin)
    ORDER BY s.ordre
$$;

-- The treasury figures are read from the documents themselves; what the rules keep beside them
-- is the encashment row of each document (kept equal to its header) and the transfer groups of
-- the treasury accounts' documents. Both are rebuilt for the exercise (null: every exercise).
CREATE OR REPLACE PROCEDURE recalcul_tresorerie(codeperiode uuid)
LANGUAGE plpgsql AS $$
DECLARE
    p uuid := codeperiode;
BEGIN
    PERFORM taches_executer('recalcul_tresorerie', p);
    INSERT INTO facture_echeancier AS fe (facture_id, codeperiode_id, chqescompte, dateesc)
    SELECT f.id, f.codeperiode_id, coalesce(f.chqescompte, false), f.dateesc
    FROM facture f
    WHERE (p IS NULL OR f.codeperiode_id = p)
      AND (f.chqescompte OR f.dateesc IS NOT NULL
           OR EXISTS (SELECT 1 FROM facture_echeancier x WHERE x.facture_id = f.id))
    ON CONFLICT (facture_id) DO UPDATE
        SET chqescompte = excluded.chqescompte, dateesc = excluded.dateesc
        WHERE (fe.chqescompte, fe.dateesc) IS DISTINCT FROM (excluded.chqescompte, excluded.dateesc);
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id
        FROM lienfact lf
        JOIN facture f ON f.id = lf.codefactcolle_id
        JOIN tresorerie t ON f.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
        WHERE p IS NULL OR f.codeperiode_id = p));
END
$$;

-- The payment categories of charges and employees that a kind and a link type keep: kind 16 the
-- employee payment categories; kind 15 the charge categories, all of them for link type 0, those
-- that no document link category names for link type 1, and for a link type above 1 those named
-- by a link category of that type; any other kind the categories of kinds 15 and 16. The
-- "new charge" menus, the charges list's category chooser and DOCCHARGES all read this one rule.
CREATE OR REPLACE FUNCTION public.categories_charges(p_typex integer, p_typelien integer)
RETURNS TABLE (id uuid, nom text, typex integer)
LANGUAGE sql STABLE AS $$
    SELECT cf.id, cf.categorie, cf.typex
    FROM catfacture cf
    WHERE CASE
        WHEN p_typex = 16 THEN cf.typex = 16
        WHEN p_typex = 15 THEN cf.typex = 15 AND (
               coalesce(p_typelien, 0) = 0
            OR (p_typelien = 1 AND NOT EXISTS (SELECT 1 FROM doclienfacture d WHERE d.catfact_id = cf.id))
            OR (p_typelien > 1 AND EXISTS (SELECT 1 FROM doclienfacture d
                                           JOIN catlienfacture c ON c.id = d.codecat_id
                                           WHERE d.catfact_id = cf.id AND c.typex = p_typelien)))
        ELSE cf.typex IN (15, 16)
    END
$$;

-- The payments of charges (kind 15) and of employees (16). Keys: typex (15 or 16, anything else
-- both), typelien (for kind 15: the link type whose categories are kept, by categories_charges;
-- 0 or absent every one), datedeb, datefin, catfacts, catclis, codeclis, coderegs, magexps,
-- codeperiode, idcess; each null or absent for no filter. Rows: the columns of docreglement and
-- the purchase document the charge is linked to (the oldest live link), without the categories
-- the user's group may not see.
DROP FUNCTION IF EXISTS public.doccharges(jsonb);

CREATE FUNCTION public.doccharges(param jsonb)
RETURNS TABLE (
    id text, typefacture text, catfacture text, codeclient text, raisonsociale text, numfact text,
    datefact timestamp, remise double precision, montantht double precision, tva double precision,
    taxe double precision, timbre double precision, ttc double precision, montantpaye double precision,
    catreglement text, modereglement text, designation text, mag text, cpnumero text, cpauxilier text,
    verrou boolean, ref1 text, ref2 text, ref3 text, ref4 text, ref5 text, nomgen text, codereglement text,
    codecat text, codecli text, accuserecept text, payremise double precision, codecatpayrem text,
    monnaie text, typefact integer, nocession text, catclient text, typecli integer, codecatcli text,
    adresse text, ville text, regcom text, matfiscal text, artimpos text, r1 text, r2 text, iduser text,
    datecreation timestamp, datemodif timestamp, noeud text, codefactlie text, datefactlie timestamp,
    numfactlie text)
LANGUAGE plpgsql STABLE AS $f$
BEGIN
    -- Planned at each call with the parameter's value, as docreglement: the unused filters fold
    -- away. The linked document is looked up per listed charge through the links' index.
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
               f.datemodif::timestamp, f.noeud, lie.id::text, lie.datefact::timestamp, lie.numfact
        FROM facture f
        LEFT JOIN catfacture c ON c.id = f.codecat_id
        LEFT JOIN titres td ON td.typex = f.typex
        LEFT JOIN client cl ON cl.id = f.codecli_id
        LEFT JOIN catclient cc ON cc.id = cl.codecat_id
        LEFT JOIN reglement rg ON rg.id = f.codereglement_id
        LEFT JOIN magazin m ON m.id = f.mag_id
        LEFT JOIN sessioncontrol sc ON sc.id = f.idcession_id
        LEFT JOIN utilisateurs u ON u.id = f.iduser_id
        LEFT JOIN LATERAL (
            SELECT fl.id, fl.datefact, fl.numfact
            FROM lienfact l
            JOIN facture fl ON fl.id = l.codefactcolle_id AND fl.datesuppression IS NULL
            WHERE l.codefactcopie_id = f.id AND l.datesuppression IS NULL
            ORDER BY l.datecreation, l.id
            LIMIT 1) lie ON true
        WHERE f.datesuppression IS NULL
          AND f.typex IN (15, 16)
          AND (coalesce(($1 ->> 'typex')::integer, 0) NOT IN (15, 16) OR f.typex = ($1 ->> 'typex')::integer)
          AND (coalesce(($1 ->> 'typex')::integer, 0) <> 15 OR coalesce(($1 ->> 'typelien')::integer, 0) = 0
               OR f.codecat_id IN (SELECT cg.id FROM public.categories_charges(15, ($1 ->> 'typelien')::integer) cg))
          AND NOT coalesce(f.codecat_id = ANY ((SELECT velmor_runtime.categories_documents_masquees())::uuid[]),
                           false)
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
