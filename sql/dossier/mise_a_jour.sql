-- What brings a dossier made by earlier scripts to the tables of tables/*.sql. CREATE TABLE IF
-- NOT EXISTS leaves an existing table as it is: a column, key or type a table gets after dossiers
-- have it is written in its definition AND here, as a statement that changes nothing on a
-- dossier that has it already (ADD COLUMN IF NOT EXISTS, a check of the catalogue first).
-- Runs after every table exists and before the functions and views.

-- Amounts of document headers once were numeric.
DO $$
DECLARE
    c text;
BEGIN
    FOREACH c IN ARRAY ARRAY['montantht', 'remise', 'ttc', 'montantpaye', 'd3tva', 'd3cours', 'd3ht'] LOOP
        IF EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = 'public' AND table_name = 'facture' AND column_name = c
                     AND data_type <> 'double precision') THEN
            EXECUTE format('ALTER TABLE facture ALTER COLUMN %I TYPE double precision', c);
        END IF;
    END LOOP;
END
$$;

-- Movements and balances of third-party accounts once were double precision: they are kept to
-- the cent (the generated balance of the session control is made again over the new type).
DO $$
DECLARE
    c text;
BEGIN
    FOREACH c IN ARRAY ARRAY['debit', 'credit', 'montantpaye'] LOOP
        IF EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = 'public' AND table_name = 'comptemvt' AND column_name = c
                     AND data_type <> 'numeric') THEN
            EXECUTE format('ALTER TABLE comptemvt ALTER COLUMN %I DROP DEFAULT, '
                           'ALTER COLUMN %I TYPE numeric(18, 2) USING round(%I::numeric, 2), '
                           'ALTER COLUMN %I SET DEFAULT 0', c, c, c, c);
        END IF;
    END LOOP;
    IF EXISTS (SELECT 1 FROM information_schema.columns
               WHERE table_schema = 'public' AND table_name = 'soldeactuel' AND column_name = 'solde'
                 AND data_type <> 'numeric') THEN
        ALTER TABLE soldeactuel DROP COLUMN IF EXISTS soldefinal;
        ALTER TABLE soldeactuel ALTER COLUMN solde DROP DEFAULT,
            ALTER COLUMN solde TYPE numeric(18, 2) USING round(solde::numeric, 2),
            ALTER COLUMN solde SET DEFAULT 0;
        ALTER TABLE soldeactuel ADD COLUMN soldefinal numeric(18, 2) GENERATED ALWAYS AS (solde) STORED;
    END IF;
END
$$;

-- The article record writes an empty editor as NULL; the lines read NULL as zero or empty.
ALTER TABLE article
    ALTER COLUMN reference DROP NOT NULL,
    ALTER COLUMN unite DROP NOT NULL,
    ALTER COLUMN codedouane DROP NOT NULL,
    ALTER COLUMN rayonnage DROP NOT NULL,
    ALTER COLUMN rubrique DROP NOT NULL,
    ALTER COLUMN fabricant DROP NOT NULL,
    ALTER COLUMN qutcarton DROP NOT NULL,
    ALTER COLUMN qutsachet DROP NOT NULL,
    ALTER COLUMN qutpalette DROP NOT NULL,
    ALTER COLUMN qutgratuite DROP NOT NULL,
    ALTER COLUMN qutmax DROP NOT NULL,
    ALTER COLUMN tvaachat DROP NOT NULL,
    ALTER COLUMN tvavente DROP NOT NULL,
    ALTER COLUMN taxe DROP NOT NULL,
    ALTER COLUMN poids DROP NOT NULL,
    ALTER COLUMN volume DROP NOT NULL,
    ALTER COLUMN taxepoids DROP NOT NULL,
    ALTER COLUMN taxevolume DROP NOT NULL,
    ALTER COLUMN taxeunip DROP NOT NULL,
    ALTER COLUMN taxeuniq DROP NOT NULL,
    ALTER COLUMN longueur DROP NOT NULL,
    ALTER COLUMN largeur DROP NOT NULL,
    ALTER COLUMN hauteur DROP NOT NULL,
    ALTER COLUMN inventorie DROP NOT NULL,
    ALTER COLUMN chargefixe DROP NOT NULL,
    ALTER COLUMN puaref DROP NOT NULL,
    ALTER COLUMN puarefdevise DROP NOT NULL,
    ALTER COLUMN typex DROP NOT NULL;

-- catprod names a category of production documents (a catfacture row), so it holds its key.
DO $$
BEGIN
    IF (SELECT data_type FROM information_schema.columns
        WHERE table_schema = 'public' AND table_name = 'catfacture' AND column_name = 'catprod') <> 'uuid' THEN
        ALTER TABLE catfacture ALTER COLUMN catprod DROP DEFAULT;
        ALTER TABLE catfacture ALTER COLUMN catprod DROP NOT NULL;
        ALTER TABLE catfacture ALTER COLUMN catprod TYPE uuid USING NULL;
    END IF;
END
$$;

-- The account rules' movement flags, the content of the operations log, and the instalments of
-- payment schedules as the schedule document writes them (in place of the home page's private
-- model of due dates, which nothing wrote but the demo).
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS typex smallint;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS mvtcomptclif boolean;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS mvtcomptclip boolean;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE journal ADD COLUMN IF NOT EXISTS contenu jsonb;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS datepaiement timestamp;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS montantdu numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS modereglement text;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS codereglement_id uuid;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS monaieversee numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS monaierendue numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS nordre integer NOT NULL DEFAULT 0;
ALTER TABLE echeances DROP COLUMN IF EXISTS facture_id;
ALTER TABLE echeances DROP COLUMN IF EXISTS montant;
ALTER TABLE echeances ALTER COLUMN dateecheance DROP NOT NULL;
ALTER TABLE echeances ALTER COLUMN dateecheance DROP DEFAULT;
ALTER TABLE echeances ALTER COLUMN dateecheance TYPE timestamp;
-- The group rights on document categories are read from the rights documents (a view).
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = to_regclass('public.dra_facture') AND c.relkind = 'r') THEN
        DROP TABLE public.dra_facture;
    END IF;
END
$$;

-- The current stock as the stock rules keep it (fonctions/mouvements_stock.sql): what it is made
-- of, room for updates in place, and one row per key. A dossier without that key has its rows
-- dropped first (they were not kept by these rules and may repeat a key); the rules' file then
-- rebuilds them from the documents.
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS qentree double precision NOT NULL DEFAULT 0;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS ventree double precision NOT NULL DEFAULT 0;
ALTER TABLE stockactuel ADD COLUMN IF NOT EXISTS nbmvt integer NOT NULL DEFAULT 0;
ALTER TABLE stockactuel SET (fillfactor = 50);
DO $$
BEGIN
    IF to_regclass('public.stockactuel_cle') IS NULL THEN
        DELETE FROM stockactuel;
        CREATE UNIQUE INDEX stockactuel_cle
            ON stockactuel (codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, mag_id) NULLS NOT DISTINCT;
    END IF;
END
$$;
-- The movements' index by article and store: the one by article, stock category and date serves
-- every reader of an article's movements, and each saved line wrote both. Nor one by exercise
-- alone, nor by stock category first: a dossier holds one exercise or two and one stock category
-- or a few, so they narrowed no reader.
DROP INDEX IF EXISTS mvtstockart_art_mag;
DROP INDEX IF EXISTS mvtstockart_periode;
DROP INDEX IF EXISTS mvtstockart_catstock;

-- Stored models: report models gain their key, file, stored content as bytes (a text content
-- made earlier is kept, as its UTF-8 bytes), its date and the creator; export scripts and user
-- lists, key-only before, gain their columns.
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS cle text NOT NULL DEFAULT '';
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS fichier text NOT NULL DEFAULT '';
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS contenu bytea;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS blobdate timestamptz;
ALTER TABLE rapport ADD COLUMN IF NOT EXISTS datemodif timestamptz NOT NULL DEFAULT now();
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.columns
               WHERE table_schema = 'public' AND table_name = 'rapport' AND column_name = 'contenu'
                 AND data_type = 'text') THEN
        ALTER TABLE rapport ALTER COLUMN contenu TYPE bytea USING convert_to(contenu, 'UTF8');
    END IF;
END
$$;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS codeclass_id uuid;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS codemodel_id uuid;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS cle text NOT NULL DEFAULT '';
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS titre text NOT NULL DEFAULT '';
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS fichier text NOT NULL DEFAULT '';
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS contenu text;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS blobdate timestamptz;
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS datemodif timestamptz NOT NULL DEFAULT now();
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS outputfile text NOT NULL DEFAULT '';
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS corbeille text NOT NULL DEFAULT '';
ALTER TABLE exportdata ADD COLUMN IF NOT EXISTS separateur text NOT NULL DEFAULT ';';
CREATE INDEX IF NOT EXISTS exportdata_codeclass ON exportdata (codeclass_id, titre);
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS noeud text;
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS codeclass_id uuid;
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS cle text NOT NULL DEFAULT '';
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS titre text NOT NULL DEFAULT '';
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS fichier text NOT NULL DEFAULT '';
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS contenu text;
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS blobdate timestamptz;
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS datemodif timestamptz NOT NULL DEFAULT now();
ALTER TABLE userliste ADD COLUMN IF NOT EXISTS keyfieldname text NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS userliste_codeclass ON userliste (codeclass_id, titre);

-- Accounting: the period's closing and month lock, the chart's card and switches (one row per
-- number), the journals' label and piece format.
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS compta_cloture boolean NOT NULL DEFAULT false;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS compta_verrou_mois date;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS compta_cloture_le timestamptz;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS compta_cloture_par uuid;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS compta_anouveaux_id uuid;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS classe integer;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS nature text;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS parentcp text;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS estauxiliaire boolean NOT NULL DEFAULT false;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS estlettrable boolean NOT NULL DEFAULT false;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS estrapprochable boolean NOT NULL DEFAULT false;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS estanalytique boolean NOT NULL DEFAULT false;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS documentation text;
ALTER TABLE comptacomptes ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE comptajournaux ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE comptajournaux ADD COLUMN IF NOT EXISTS fmtpiece text;
-- New accounts name their author; a journal has its type (1 to 11) and a code. Rows written before
-- the checks keep what they hold until they are written again.
ALTER TABLE comptacomptes ALTER COLUMN iduser_id SET DEFAULT public.get_current_user_id();
DO $$
DECLARE
    k record;
BEGIN
    FOR k IN SELECT * FROM (VALUES
            ('comptajournaux_typex_ck', 'CHECK (typex BETWEEN 1 AND 11)'),
            ('comptajournaux_codejournal_ck', 'CHECK (btrim(codejournal) <> '''')')) AS v(nom, def) LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_constraint
                       WHERE conrelid = 'comptajournaux'::regclass AND conname = k.nom) THEN
            EXECUTE format('ALTER TABLE comptajournaux ADD CONSTRAINT %I %s NOT VALID', k.nom, k.def);
            BEGIN
                EXECUTE format('ALTER TABLE comptajournaux VALIDATE CONSTRAINT %I', k.nom);
            EXCEPTION WHEN check_violation THEN
                RAISE WARNING 'contrainte % : des journaux existants ne la respectent pas', k.nom;
            END;
        END IF;
    END LOOP;
END
$$;

-- Staff categories of earlier dossiers held only their name.
ALTER TABLE catpersonel ADD COLUMN IF NOT EXISTS nbhrtrav double precision;
ALTER TABLE catpersonel ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catpersonel ADD COLUMN IF NOT EXISTS jrscongemois double precision;
ALTER TABLE catpersonel ADD COLUMN IF NOT EXISTS modelpaie_id uuid;

-- Treasury accounts of earlier dossiers kept no creation date.
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT localtimestamp;

-- Categories of third parties of earlier dossiers kept no creation date.
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
-- Reference tables of the settings window: the creator and the account of a VAT category, the
-- remarks of price categories, brands, stores, stock and account categories, taxes and treasury
-- flows, the tag of a price category.
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS cpnumero text;
-- The collected and deductible VAT accounts of a VAT category, for the posting models.
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS cp_tva_collectee text;
ALTER TABLE cattva ADD COLUMN IF NOT EXISTS cp_tva_deductible text;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE marque ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE magazin ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catcomptecli ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE taxes ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE fluxtresorerie ADD COLUMN IF NOT EXISTS observation text;
-- The global controls of user groups.
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS notmodifdate boolean NOT NULL DEFAULT false;
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS autoristockneg boolean NOT NULL DEFAULT false;
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS periodedeb timestamp;
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS periodefin timestamp;
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS nbjours smallint;
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS artdepot_id uuid;
-- The user record's columns that earlier dossiers lacked.
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS datecreation timestamptz DEFAULT now();
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS noeud varchar(50) DEFAULT public.get_current_noeud();
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS fonction varchar(35);
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS tel varchar(35);
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS datenais date;
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS lieunais varchar(100);
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS adresse varchar(100);
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS email varchar(80);
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS info text;
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS connecte boolean DEFAULT false;
ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS dateconnect timestamptz;
-- The simple reference pages of the settings window: identity tags, the creators of treasury
-- flows, brands and taxes, the code of a flow, the calculation of a tax, the document categories
-- of a store's transfers and inventories; payment modes and stores saved without a label, a
-- cash or encashed flag or a tag.
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE reglement ALTER COLUMN libelle DROP NOT NULL;
ALTER TABLE reglement ALTER COLUMN especes DROP NOT NULL;
ALTER TABLE reglement ALTER COLUMN encaisse DROP NOT NULL;
ALTER TABLE fluxtresorerie ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE fluxtresorerie ADD COLUMN IF NOT EXISTS codetft text;
ALTER TABLE fluxtresorerie ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE taxes ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE taxes ADD COLUMN IF NOT EXISTS typex smallint NOT NULL DEFAULT 1;
ALTER TABLE taxes ADD COLUMN IF NOT EXISTS taxe double precision DEFAULT 0;
ALTER TABLE taxes ADD COLUMN IF NOT EXISTS tvaapres boolean;
ALTER TABLE taxes ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE magazin ALTER COLUMN tag DROP NOT NULL;
ALTER TABLE magazin ADD COLUMN IF NOT EXISTS catfactc_id uuid;
ALTER TABLE magazin ADD COLUMN IF NOT EXISTS catfacti_id uuid;
ALTER TABLE magazin ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE marque ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE marque ADD COLUMN IF NOT EXISTS flag text;
-- Document shortcuts name the document category they start (once codecat_id) and carry their
-- third party, model document, description, colour, keyboard shortcut and switches; lease
-- categories name their creator, node and last change.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = 'public'
               AND table_name = 'racdocuments' AND column_name = 'codecat_id') THEN
        ALTER TABLE racdocuments RENAME COLUMN codecat_id TO catfact_id;
    END IF;
END
$$;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS flgcodebarres boolean DEFAULT false;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS hint text;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS couleur integer;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS hotkey integer DEFAULT 0;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS flgcaissier boolean DEFAULT false;
ALTER TABLE racdocuments ADD COLUMN IF NOT EXISTS flgdemarrage boolean DEFAULT false;
ALTER TABLE catbail ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE catbail ADD COLUMN IF NOT EXISTS noeud varchar(50);
ALTER TABLE catbail ADD COLUMN IF NOT EXISTS datemodif timestamp;
-- The company's tax identification number.
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS nif text NOT NULL DEFAULT '';
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS datecreation timestamp;
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS datemodif timestamp;
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS noeud varchar(50);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS nom1 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS nom2 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS nom3 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS adresse1 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS adresse2 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS adresse3 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS tel1 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS tel2 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS tel3 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS fax1 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS fax2 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS fax3 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS email1 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS email2 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS email3 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS web1 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS web2 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS web3 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS capitalsocial varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS matfiscal varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS artimpos varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS regcom varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS nis varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS rib1 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS rib2 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS rib3 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS rib4 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS rib5 varchar(45);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS lib1 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS lib2 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS lib3 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS lib4 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS lib5 varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS newversion varchar(15);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS urlnewversion varchar(512);
ALTER TABLE entreprise ADD COLUMN IF NOT EXISTS magsynchro text;
-- Stock categories carry their costing mode, switches, tag and inventory numbering, and their
-- document rows their creator and remark; account categories their creator and tag. The columns a
-- settings page writes from a record the user left empty accept NULL (their defaults kept).
ALTER TABLE catstock ALTER COLUMN flgmarque DROP NOT NULL;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS flgmajpuvente boolean DEFAULT false;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS flgproduction boolean DEFAULT false;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS flgstknegatif boolean DEFAULT false;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS cumpmode integer DEFAULT 0;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS fmtinvent text;
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS numinvent text;
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE docstock ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE catcomptecli ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE catcomptecli ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE catlienfacture ALTER COLUMN charquant DROP NOT NULL;
ALTER TABLE catlienfacture ALTER COLUMN catcompte DROP NOT NULL;
ALTER TABLE catlienfacture ALTER COLUMN observation DROP NOT NULL;
ALTER TABLE catlienfacture ALTER COLUMN flag DROP NOT NULL;
ALTER TABLE doclienfacture ALTER COLUMN observation DROP NOT NULL;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS flag text;
ALTER TABLE tresorerie ADD COLUMN IF NOT EXISTS observation text;
-- A discount records who wrote it, and a category holds one discount per client and article: the
-- newest of twins is kept (the documents read only one of them).
ALTER TABLE cliartpayrem ADD COLUMN IF NOT EXISTS iduser_id uuid;
DELETE FROM cliartpayrem r
WHERE EXISTS (SELECT 1 FROM cliartpayrem n
              WHERE n.codecat_id IS NOT DISTINCT FROM r.codecat_id AND n.codecli_id IS NOT DISTINCT FROM r.codecli_id
                AND n.codeart_id IS NOT DISTINCT FROM r.codeart_id AND n.id > r.id);
CREATE UNIQUE INDEX IF NOT EXISTS cliartpayrem_cle ON cliartpayrem (codecat_id, codecli_id, codeart_id)
    NULLS NOT DISTINCT;
-- Documents remember their first export through an export script.
ALTER TABLE facture ADD COLUMN IF NOT EXISTS exporte boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS dateexport timestamptz;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS userexport_id uuid;

-- The industrial accounts of the SCF reference chart, read by the production set-up.
ALTER TABLE compta_scf_comptes ADD COLUMN IF NOT EXISTS role_production text;
ALTER TABLE compta_scf_comptes ADD COLUMN IF NOT EXISTS ordre_production integer NOT NULL DEFAULT 0;
ALTER TABLE compta_scf_comptes ADD COLUMN IF NOT EXISTS rec_ana boolean NOT NULL DEFAULT false;

-- The other codes of the payroll wizard's standard constants.
ALTER TABLE paie_type_constante ADD COLUMN IF NOT EXISTS autres_codes text[] NOT NULL DEFAULT '{}';

-- The roles of the dossier's users get the rights of this version: what it adds now, and, through
-- the default rights given with them, what the rest of the update creates. Roles made as
-- superusers are left as they are. Then no role keeps the extensions' outside-reaching functions.
DO $velmor$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT DISTINCT g.rolname
        FROM public.utilisateurs u JOIN pg_roles g ON lower(g.rolname) = lower(u.username)
        WHERE u.actif IS TRUE AND NOT g.rolsuper
    LOOP
        PERFORM velmor_runtime.accorder_droits_role(r.rolname);
    END LOOP;
    PERFORM velmor_runtime.revoquer_fonctions_externes();
END
$velmor$;


-- Third-party codes unique per kind and node among live third parties (empty codes aside). A
-- dossier that already holds doubles is not refused: the update names them, in French, and keeps
-- the plain index; the unique one is made by the first update after they are mended.
DO $$
DECLARE
    v_doubles text;
BEGIN
    IF to_regclass('public.client_code_unique') IS NOT NULL THEN
        RETURN;
    END IF;
    SELECT string_agg(format('« %s » (%s, %s tiers%s)', d.codeclient,
                             coalesce((SELECT t.categorie FROM typeopercli t WHERE t.typex = d.typex
                                       ORDER BY t.typeoper LIMIT 1), 'type ' || d.typex),
                             d.n, CASE WHEN d.noeud <> '' THEN ', nœud ' || d.noeud ELSE '' END),
                      ', ' ORDER BY d.typex, d.codeclient, d.noeud)
    INTO v_doubles
    FROM (SELECT c.typex, c.codeclient, c.noeud, count(*) AS n
          FROM client c
          WHERE c.datesuppression IS NULL AND c.codeclient <> ''
          GROUP BY c.typex, c.codeclient, c.noeud
          HAVING count(*) > 1) d;
    IF v_doubles IS NOT NULL THEN
        RAISE WARNING 'Codes tiers en double : %. Ces codes restent acceptés tant qu''ils ne sont pas corrigés (fiche tiers) ; la mise à jour suivante rendra alors le code unique par type de tiers.', v_doubles;
        CREATE INDEX IF NOT EXISTS client_code ON client (typex, codeclient) WHERE datesuppression IS NULL;
        RETURN;
    END IF;
    CREATE UNIQUE INDEX client_code_unique ON client (typex, codeclient, noeud)
        WHERE datesuppression IS NULL AND codeclient <> '';
    DROP INDEX IF EXISTS client_code;
END
$$;
