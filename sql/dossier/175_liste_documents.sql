-- The document list: DOCLIGHT answers one row per live document of a kind or family, narrowed by
-- the filters of its JSON parameter and by the categories the user's group may see; the
-- recalculation of links rebuilds the link groups of an exercise from the live links.

CREATE TABLE IF NOT EXISTS docstock (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS catfact_id uuid;
CREATE TABLE IF NOT EXISTS lienclicom (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lienclicom ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE lienclicom ADD COLUMN IF NOT EXISTS commercial_id uuid;
ALTER TABLE lienclicom ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE TABLE IF NOT EXISTS sessioncontrol (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE sessioncontrol ADD COLUMN IF NOT EXISTS nocession text;
CREATE TABLE IF NOT EXISTS catprix (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS categorie text;
CREATE INDEX IF NOT EXISTS facture_codecat ON facture (codecat_id) WHERE datesuppression IS NULL;

-- A GUID written by the program ("{...}", upper case) or by the builder; NULL for anything else,
-- so that a damaged rights entry hides nothing rather than failing the list.
CREATE OR REPLACE FUNCTION velmor_runtime.uuid_ou_null(t text) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN t ~* '^\s*\{?[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12}\}?\s*$'
        THEN replace(replace(btrim(t), '{', ''), '}', '')::uuid
    END
$$;

-- The document categories the group of the connected user may not see (an entry of the
-- "documents" rubric of its rights with access 0). Empty without a user of the dossier.
CREATE OR REPLACE FUNCTION velmor_runtime.categories_documents_masquees() RETURNS uuid[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(velmor_runtime.uuid_ou_null(e ->> 'uid')), '{}')
    FROM utilisateurs u
    JOIN usergroups g ON g.id = u.usergroup_id
    CROSS JOIN LATERAL jsonb_array_elements(
        CASE WHEN jsonb_typeof(g.access -> 'documents') = 'array' THEN g.access -> 'documents'
             ELSE '[]'::jsonb END) e
    WHERE u.id = public.get_current_user_id()
      AND (e ->> 'access') ~ '^\s*0+\s*$'
      AND velmor_runtime.uuid_ou_null(e ->> 'uid') IS NOT NULL
$$;

-- A date-time of the list's parameter: the local date and time the user chose, its zone offset
-- left aside since document dates are kept as local time.
CREATE OR REPLACE FUNCTION velmor_runtime.date_parametre(t text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(regexp_replace(btrim(t), '(Z|[+-][0-9]{2}(:?[0-9]{2})?)$', ''), '')::timestamp
$$;

-- Keys: typeoper (a kind below 100, else a family of typeoperdoc; 0 or null: every document),
-- datedeb, datefin, catfacts, typeclis (0: any kind of third party), catclis, codeclis, codereps
-- (the representative's own documents and those it represents), commercials (the documents of
-- the clients the commercial follows, or that name it), coderegs, tarifs, catpayrems, magexps,
-- magdests, codeperiode, idcess, iduser, codeart (documents holding a line of the article),
-- catstock (documents whose category moves that stock category), tridate (1 newest created
-- first, 2 newest modified first, otherwise by date and number).
DROP FUNCTION IF EXISTS public.doclight(jsonb);
CREATE FUNCTION public.doclight(param jsonb)
RETURNS TABLE (
    id uuid, typex integer, codecat_id uuid, typedoc text, categorie text, codecli_id uuid, coderep_id uuid,
    codeclient text, raisonsociale text, adresse text, ville text, commune text, regcom text, matfiscal text,
    artimpos text, r1 text, r2 text, numfact text, numfactcompteur integer, datefact timestamp,
    designation text, catreglement text, modereglement text, datefournis timestamp, mag text, magdest text,
    tarif text, remise double precision, montantht double precision, tva double precision,
    taxe double precision, timbre double precision, ttc double precision, montantpaye double precision,
    verrou boolean, taic text, ref1 text, ref2 text, ref3 text, ref4 text, ref5 text, nomgen text,
    accuserecept text, representant text, nomcomm text, transporteur text, nocession text, iduser text,
    datecreation timestamp, datemodif timestamp, noeud text, annulreserv text, bondecommande text,
    dated3 timestamp, commercial_id integer)
LANGUAGE sql STABLE AS $$
    WITH prm AS MATERIALIZED (
        SELECT coalesce((param ->> 'typeoper')::integer, 0) AS typeoper,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'catfacts', '')::uuid AS catfact,
               coalesce((param ->> 'typeclis')::integer, 0) AS typecli,
               nullif(param ->> 'catclis', '')::uuid AS catcli,
               nullif(param ->> 'codeclis', '')::uuid AS codecli,
               nullif(param ->> 'codereps', '')::uuid AS coderep,
               nullif(param ->> 'commercials', '')::uuid AS commercial,
               nullif(param ->> 'coderegs', '')::uuid AS codereg,
               nullif(param ->> 'tarifs', '')::uuid AS tarif,
               nullif(param ->> 'catpayrems', '')::uuid AS catpayrem,
               nullif(param ->> 'magexps', '')::uuid AS magexp,
               nullif(param ->> 'magdests', '')::uuid AS magdest,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode,
               nullif(param ->> 'idcess', '')::uuid AS idcess,
               nullif(param ->> 'iduser', '')::uuid AS iduser,
               nullif(param ->> 'codeart', '')::uuid AS codeart,
               nullif(param ->> 'catstock', '')::uuid AS catstock,
               coalesce((param ->> 'tridate')::integer, 0) AS tridate,
               -- read once for the whole list (materialized), not once per document
               velmor_runtime.categories_documents_masquees() AS masquees
    ),
    titres AS (
        SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeoperdoc t ORDER BY t.typex, t.typeoper
    ),
    suivis AS (
        SELECT lc.codecli_id, count(*)::integer AS nb FROM lienclicom lc
        WHERE lc.datesuppression IS NULL GROUP BY lc.codecli_id
    )
    SELECT f.id, f.typex, f.codecat_id, td.categorie, c.categorie, f.codecli_id, f.coderep_id,
           cl.codeclient, cl.raisonsociale, cl.adresse, cl.ville, cl.commune, cl.regcom, cl.matfiscal,
           cl.artimpos, cl.recherche1, cl.recherche2, f.numfact, f.numfactcompteur, f.datefact,
           f.designation, rg.modereglement, f.modereglement, f.datefournis, m.nom, md.nom,
           cp.categorie, f.remise::double precision, f.montantht::double precision, f.tva::double precision,
           f.taxe::double precision, f.timbre::double precision, f.ttc::double precision,
           f.montantpaye::double precision, f.verrou, CASE WHEN f.taic THEN 'O' ELSE 'N' END,
           f.ref1, f.ref2, f.ref3, f.ref4, f.ref5, f.nomgen, CASE WHEN f.accuserecept THEN 'O' ELSE 'N' END,
           rep.raisonsociale, com.raisonsociale, coalesce(f.metadata ->> 'transporteur', ''), sc.nocession,
           u.nom, f.datecreation::timestamp, f.datemodif::timestamp, f.noeud,
           CASE WHEN coalesce(f.metadata ->> 'annulreserv', '') IN ('O', 'true', '1') THEN 'O' ELSE 'N' END,
           f.bondecommande, f.dated3, coalesce(sv.nb, 0)
    FROM prm
    JOIN facture f ON f.datesuppression IS NULL
    LEFT JOIN catfacture c ON c.id = f.codecat_id
    LEFT JOIN titres td ON td.typex = f.typex
    LEFT JOIN suivis sv ON sv.codecli_id = f.codecli_id
    LEFT JOIN client cl ON cl.id = f.codecli_id
    LEFT JOIN client rep ON rep.id = f.coderep_id
    LEFT JOIN client com ON com.id = f.commercial_id
    LEFT JOIN reglement rg ON rg.id = f.codereglement_id
    LEFT JOIN magazin m ON m.id = f.mag_id
    LEFT JOIN magazin md ON md.id = f.magdest_id
    LEFT JOIN catprix cp ON cp.id = f.codecatprix_id
    LEFT JOIN sessioncontrol sc ON sc.id = f.idcession_id
    LEFT JOIN utilisateurs u ON u.id = f.iduser_id
    WHERE (prm.typeoper = 0
           OR (prm.typeoper < 100 AND f.typex = prm.typeoper)
           OR (prm.typeoper >= 100 AND f.typex IN (SELECT t.typex FROM typeoperdoc t
                                                   WHERE t.typeoper = prm.typeoper)))
      AND NOT coalesce(f.codecat_id = ANY (prm.masquees), false)
      AND (prm.datedeb IS NULL OR f.datefact >= prm.datedeb)
      AND (prm.datefin IS NULL OR f.datefact <= prm.datefin)
      AND (prm.catfact IS NULL OR f.codecat_id = prm.catfact)
      AND (prm.typecli = 0 OR cl.typex = prm.typecli)
      AND (prm.catcli IS NULL OR cl.codecat_id = prm.catcli)
      AND (prm.codecli IS NULL OR f.codecli_id = prm.codecli)
      AND (prm.coderep IS NULL OR f.coderep_id = prm.coderep OR f.codecli_id = prm.coderep)
      AND (prm.commercial IS NULL OR f.commercial_id = prm.commercial
           OR EXISTS (SELECT 1 FROM lienclicom lc WHERE lc.codecli_id = f.codecli_id
                      AND lc.commercial_id = prm.commercial AND lc.datesuppression IS NULL))
      AND (prm.codereg IS NULL OR f.codereglement_id = prm.codereg)
      AND (prm.tarif IS NULL OR f.codecatprix_id = prm.tarif)
      AND (prm.catpayrem IS NULL OR f.codecatpayrem_id = prm.catpayrem)
      AND (prm.magexp IS NULL OR f.mag_id = prm.magexp)
      AND (prm.magdest IS NULL OR f.magdest_id = prm.magdest)
      AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
      AND (prm.idcess IS NULL OR f.idcession_id = prm.idcess)
      AND (prm.iduser IS NULL OR f.iduser_id = prm.iduser)
      AND (prm.codeart IS NULL OR EXISTS (SELECT 1 FROM listfacture l WHERE l.codefact_id = f.id
                                          AND l.codeart_id = prm.codeart AND l.datesuppression IS NULL))
      AND (prm.catstock IS NULL OR f.codecat_id IN (SELECT ds.catfact_id FROM docstock ds
                                                    WHERE ds.codecat_id = prm.catstock))
    ORDER BY CASE prm.tridate WHEN 1 THEN f.datecreation WHEN 2 THEN coalesce(f.datemodif, f.datecreation) END
                 DESC NULLS LAST,
             f.datefact, f.numfact, f.id
$$;

-- Rebuilds the link groups of an exercise (every exercise when NULL) from the live links, by the
-- rule the link triggers follow; the background task and the document list share it.
CREATE OR REPLACE FUNCTION recalcul_liaisons(codeperiode uuid) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taches_executer('recalcul_liaisons', recalcul_liaisons.codeperiode);
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT lf.codefactcolle_id FROM lienfact lf
        JOIN facture f ON f.id = lf.codefactcolle_id
        WHERE lf.codefactcolle_id IS NOT NULL
          AND (recalcul_liaisons.codeperiode IS NULL OR f.codeperiode_id = recalcul_liaisons.codeperiode)
        UNION
        SELECT m.codecolle_id FROM lienfactmvt m
        JOIN facture f ON f.id = m.codecolle_id
        WHERE recalcul_liaisons.codeperiode IS NULL OR f.codeperiode_id = recalcul_liaisons.codeperiode
        UNION
        -- groups whose receiving document is gone entirely
        SELECT m.codecolle_id FROM lienfactmvt m
        WHERE NOT EXISTS (SELECT 1 FROM facture f WHERE f.id = m.codecolle_id)));
END
$$;
