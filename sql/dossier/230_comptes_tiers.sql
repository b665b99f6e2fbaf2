-- Third-party accounts: the statement of a third party or of a representative's clients, the
-- state of every account, the treasury account each payment reached, the rights of the groups on
-- the account categories and the recalculation of one account.

-- A representative stands for the clients whose coderep_id names it ('O'); the documents of those
-- clients also move the representative's own account (comptemvt.isrep).
ALTER TABLE client ADD COLUMN IF NOT EXISTS isrepresentant text NOT NULL DEFAULT 'N';
ALTER TABLE client ADD COLUMN IF NOT EXISTS coderep_id uuid;
CREATE INDEX IF NOT EXISTS client_coderep ON client (coderep_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS comptemvt_periode_compte ON comptemvt (codeperiode_id, catcompte_id, codecli_id);

-- Rights of the user groups on the account categories, read from the "catcomptecli" entries of the
-- group's rights document, with the same rule as velmor_runtime.dra_attrib: no entry is every
-- right (15), 8 alone is "see", 0 hides the category (no row).
CREATE OR REPLACE VIEW dra_catcomptecli AS
SELECT g.id AS usergroup_id, c.id AS codecat_id, e.attrib
FROM usergroups g
CROSS JOIN catcomptecli c
CROSS JOIN LATERAL (
    SELECT coalesce((
        SELECT CASE WHEN btrim(x ->> 'access') !~ '^[0-9]+$' THEN 15
                    WHEN btrim(x ->> 'access')::integer = 0 THEN 0
                    WHEN btrim(x ->> 'access')::integer = 8 THEN 8
                    ELSE (btrim(x ->> 'access')::integer & 7) | 8 END
        FROM jsonb_array_elements(CASE WHEN jsonb_typeof(g.access -> 'catcomptecli') = 'array'
                                       THEN g.access -> 'catcomptecli' ELSE '[]'::jsonb END) x
        WHERE velmor_runtime.uuid_ou_null(x ->> 'uid') = c.id
        LIMIT 1), 15) AS attrib) e
WHERE e.attrib <> 0;

-- The treasury account each document moved: the documents of an account's own categories, and
-- the third parties' documents paid through a payment mode tied to an account. Debit is money in.
CREATE OR REPLACE VIEW tresormvt AS
SELECT t.id AS codetresor_id, f.id AS codefact_id, f.codeperiode_id, f.datefact,
       f.ttc AS debit, f.montantpaye AS credit
FROM tresorerie t
JOIN facture f ON f.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)
WHERE f.datesuppression IS NULL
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
  AND velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye) <> 0;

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
