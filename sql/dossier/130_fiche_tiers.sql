-- The third-party record: every CLIENT column the record reads and writes, the category's code
-- format, account number and store, the accounts of third parties with the document category
-- that carries their opening balances, the third party's photo, and the two functions of the
-- opening balances (AFFSOLDEINIT lists them, addcomptecliinit writes one). Idempotent.

CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codecatprix_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codereglement_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codeclient text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS raisonsociale text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS adresse text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS ville text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS commune text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS pays text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS codepostal text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS regcom text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS matfiscal text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS artimpos text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS nis text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS rib text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS lieu text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS tel text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS contacter text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS taic boolean NOT NULL DEFAULT false;
ALTER TABLE client ADD COLUMN IF NOT EXISTS soldemax double precision NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS remisemax double precision NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS recherche1 text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS recherche2 text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS cpauxilier text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS activite text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS segmentation text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS email text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS siteweb text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS flag text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS datevalid timestamp;
ALTER TABLE client ADD COLUMN IF NOT EXISTS datedebvalid timestamp;
ALTER TABLE client ADD COLUMN IF NOT EXISTS gpslatitude double precision NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS gpslongitude double precision NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS flgupdcmptcli boolean NOT NULL DEFAULT false;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codeabarres text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS monnaie text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS identite text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS vehicule text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS ptac double precision NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS tare double precision NOT NULL DEFAULT 0;
ALTER TABLE client ADD COLUMN IF NOT EXISTS matricule_tracteur text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS matricule_remorque text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS matricule_porteur text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS banni text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS observation text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS iscommercial boolean NOT NULL DEFAULT false;
-- The node that made the record: codes are unique per kind and node among live third parties.
ALTER TABLE client ADD COLUMN IF NOT EXISTS noeud text NOT NULL DEFAULT public.get_current_noeud();
ALTER TABLE client ADD COLUMN IF NOT EXISTS datesuppression timestamp;
CREATE INDEX IF NOT EXISTS client_code ON client (typex, codeclient) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS catclient (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
-- The code format of the category's third parties ("CL#####" when empty or blank).
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS fmtcode text;
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS mag_id uuid;

-- Accounts of third parties: each keeps its opening balances as documents of kind 12 in its
-- own document category.
CREATE TABLE IF NOT EXISTS catcomptecli (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catcomptecli ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catcomptecli ADD COLUMN IF NOT EXISTS catfactinit_id uuid;

-- The photo of a third party (one live row per third party; deletion is soft).
CREATE TABLE IF NOT EXISTS media_client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE media_client ADD COLUMN IF NOT EXISTS client_id uuid;
ALTER TABLE media_client ADD COLUMN IF NOT EXISTS image bytea;
ALTER TABLE media_client ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE media_client ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE INDEX IF NOT EXISTS media_client_client ON media_client (client_id) WHERE datesuppression IS NULL;

-- The opening balances of a third party in an exercise: one row per account category, with the
-- live document of kind 12 that carries it (its number, date and amount) when there is one. The
-- current balance is the third party's own balance in that account for the exercise, as its
-- statement ends (soldeactuel), dated by its last movement; the opening balance without movements.
DROP FUNCTION IF EXISTS public.affsoldeinit(uuid, uuid);
CREATE FUNCTION public.affsoldeinit(p_periode uuid, p_cli uuid)
RETURNS TABLE (code integer, catcompte text, categorie text, numfact text, dateinit timestamp,
               soldeinit double precision, dateactuelle timestamp, soldeactuel double precision,
               codecli integer, attrib integer)
-- plpgsql: the balances table is made by a later script.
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
