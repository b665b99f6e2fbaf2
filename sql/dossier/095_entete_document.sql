-- Document headers as the document editors read and write them: FACTURE grows to every header
-- column (amounts in double precision, since the lines and the totals computed from them are kept
-- unrounded), and the updatable view v_facture_complete gives one row per document, deleted ones
-- included, with the header columns in the editors' order, then any other FACTURE column. Its
-- insert and update write FACTURE, metadata included; its delete only marks the row deleted. The
-- row version an editor checks stays FACTURE's xmin.
-- Also the third-party, payment-mode, copy-paste link, sales-representative and history columns
-- the header module reads.

-- The view is rebuilt below; it goes first so that the amount columns can change type.
DROP VIEW IF EXISTS v_facture_complete CASCADE;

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

ALTER TABLE facture ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS idcession_id uuid;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS codecatpayrem_id uuid;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS tva double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS taxe double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS timbre double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS monaieversee double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS monaierendue double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS numfactlie text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS datefournis timestamp;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS verrou boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS commission double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS accuserecept boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS metadata jsonb;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS monnaie text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS totaldevise double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS transport double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS transittht double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS transittva double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS datetransit timestamp;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS codetransit integer;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS autrechargeht double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS autrechargetva double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS numfour text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS codevehic_id uuid;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS vehicdatentree timestamp;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS vehicdatesortie timestamp;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS vehickilometre double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS vehicetat text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS reparation text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS nbecheances integer;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS nbjoursech integer;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS payremise double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS chqescompte boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS dateesc timestamp;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS codetft integer;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS cpauxilier text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS taic boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS stkinvent boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS transfere boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS flgoldvers boolean NOT NULL DEFAULT false;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS oldmontantht double precision NOT NULL DEFAULT 0;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS adresselivraison text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS numbcom text NOT NULL DEFAULT '';

-- The view: the header columns in the editors' order (month, day and year of the document date
-- computed unless FACTURE has them), then FACTURE's other columns.
DO $$
DECLARE
    entete text[] := ARRAY[
        'id', 'iduser_id', 'datecreation', 'datemodif', 'noeud', 'typex', 'codeperiode_id', 'codecat_id',
        'codecli_id', 'coderep_id', 'idcession_id', 'numfact', 'numfactcompteur', 'datefact', 'mois', 'jour',
        'annee', 'designation', 'bondecommande', 'modereglement', 'codereglement_id', 'codecatprix_id',
        'codecatpayrem_id', 'mag_id', 'magdest_id', 'montantpaye', 'montantht', 'remise', 'tva', 'taxe',
        'timbre', 'ttc', 'monaieversee', 'monaierendue', 'numfactlie', 'datefournis', 'verrou',
        'datedeclare', 'commission', 'accuserecept', 'commercial_id', 'metadata', 'datesuppression',
        'dated3', 'd3num', 'd3cours', 'd3tva', 'd3ht', 'monnaie', 'totaldevise', 'transport', 'transittht',
        'transittva', 'datetransit', 'codetransit', 'autrechargeht', 'autrechargetva', 'numfour',
        'codevehic_id', 'vehicdatentree', 'vehicdatesortie', 'vehickilometre', 'vehicetat', 'reparation',
        'nbecheances', 'nbjoursech', 'payremise', 'chqescompte', 'dateesc', 'codetft', 'nomgen', 'adrgen',
        'telgen', 'cpnumero', 'cpauxilier', 'taic', 'stkinvent', 'transfere', 'flgoldvers', 'oldmontantht',
        'ref1', 'ref2', 'ref3', 'ref4', 'ref5', 'delailivraison', 'modelivraison', 'adresselivraison',
        'offrevalidite', 'numbcom', 'gpslatitude', 'gpslongitude'];
    c text;
    liste text := '';
BEGIN
    FOREACH c IN ARRAY entete LOOP
        IF EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = 'public' AND table_name = 'facture' AND column_name = c) THEN
            liste := liste || format('f.%I, ', c);
        ELSIF c IN ('mois', 'jour', 'annee') THEN
            liste := liste || format('extract(%s FROM f.datefact)::integer AS %I, ',
                                     CASE c WHEN 'mois' THEN 'month' WHEN 'jour' THEN 'day' ELSE 'year' END, c);
        ELSE
            RAISE EXCEPTION 'colonne d''en-tête absente de facture : %', c;
        END IF;
    END LOOP;
    FOR c IN SELECT column_name FROM information_schema.columns
             WHERE table_schema = 'public' AND table_name = 'facture' AND NOT (column_name = ANY (entete))
             ORDER BY ordinal_position LOOP
        liste := liste || format('f.%I, ', c);
    END LOOP;
    EXECUTE 'CREATE VIEW v_facture_complete AS SELECT ' || left(liste, -2) || ' FROM facture f';
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.v_facture_complete_ecrire() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO facture (
        id, iduser_id, typex, codeperiode_id, codecat_id, codecli_id, coderep_id, idcession_id, numfact,
        numfactcompteur, datefact, designation, bondecommande, modereglement, codereglement_id,
        codecatprix_id, codecatpayrem_id, mag_id, magdest_id, montantpaye, montantht, remise, tva, taxe,
        timbre, ttc, monaieversee, monaierendue, numfactlie, datefournis, verrou, datedeclare, commission,
        accuserecept, commercial_id, metadata, dated3, d3num, d3cours, d3tva, d3ht, monnaie, totaldevise,
        transport, transittht, transittva, datetransit, codetransit, autrechargeht, autrechargetva, numfour,
        codevehic_id, vehicdatentree, vehicdatesortie, vehickilometre, vehicetat, reparation, nbecheances,
        nbjoursech, payremise, chqescompte, dateesc, codetft, nomgen, adrgen, telgen, cpnumero, cpauxilier,
        taic, stkinvent, transfere, flgoldvers, oldmontantht, ref1, ref2, ref3, ref4, ref5, delailivraison,
        modelivraison, adresselivraison, offrevalidite, numbcom, gpslatitude, gpslongitude
        ) VALUES (
        coalesce(NEW.id, uuidv7()), NEW.iduser_id, NEW.typex, NEW.codeperiode_id, NEW.codecat_id,
        NEW.codecli_id, NEW.coderep_id, NEW.idcession_id, coalesce(NEW.numfact, ''), NEW.numfactcompteur,
        coalesce(NEW.datefact, localtimestamp), coalesce(NEW.designation, ''),
        coalesce(NEW.bondecommande, ''), coalesce(NEW.modereglement, ''), NEW.codereglement_id,
        NEW.codecatprix_id, NEW.codecatpayrem_id, NEW.mag_id, NEW.magdest_id, coalesce(NEW.montantpaye, 0),
        coalesce(NEW.montantht, 0), coalesce(NEW.remise, 0), coalesce(NEW.tva, 0), coalesce(NEW.taxe, 0),
        coalesce(NEW.timbre, 0), coalesce(NEW.ttc, 0), coalesce(NEW.monaieversee, 0),
        coalesce(NEW.monaierendue, 0), coalesce(NEW.numfactlie, ''), NEW.datefournis,
        coalesce(NEW.verrou, false), NEW.datedeclare, coalesce(NEW.commission, 0),
        coalesce(NEW.accuserecept, false), NEW.commercial_id, NEW.metadata, NEW.dated3,
        coalesce(NEW.d3num, ''), coalesce(NEW.d3cours, 0), coalesce(NEW.d3tva, 0), coalesce(NEW.d3ht, 0),
        coalesce(NEW.monnaie, ''), coalesce(NEW.totaldevise, 0), coalesce(NEW.transport, 0),
        coalesce(NEW.transittht, 0), coalesce(NEW.transittva, 0), NEW.datetransit, NEW.codetransit,
        coalesce(NEW.autrechargeht, 0), coalesce(NEW.autrechargetva, 0), coalesce(NEW.numfour, ''),
        NEW.codevehic_id, NEW.vehicdatentree, NEW.vehicdatesortie, coalesce(NEW.vehickilometre, 0),
        coalesce(NEW.vehicetat, ''), coalesce(NEW.reparation, ''), NEW.nbecheances, NEW.nbjoursech,
        coalesce(NEW.payremise, 0), coalesce(NEW.chqescompte, false), NEW.dateesc, NEW.codetft,
        coalesce(NEW.nomgen, ''), coalesce(NEW.adrgen, ''), coalesce(NEW.telgen, ''),
        coalesce(NEW.cpnumero, ''), coalesce(NEW.cpauxilier, ''), coalesce(NEW.taic, false),
        coalesce(NEW.stkinvent, false), coalesce(NEW.transfere, false), coalesce(NEW.flgoldvers, false),
        coalesce(NEW.oldmontantht, 0), coalesce(NEW.ref1, ''), coalesce(NEW.ref2, ''),
        coalesce(NEW.ref3, ''), coalesce(NEW.ref4, ''), coalesce(NEW.ref5, ''),
        coalesce(NEW.delailivraison, ''), coalesce(NEW.modelivraison, ''),
        coalesce(NEW.adresselivraison, ''), coalesce(NEW.offrevalidite, ''), coalesce(NEW.numbcom, ''),
        coalesce(NEW.gpslatitude, 0), coalesce(NEW.gpslongitude, 0)
        ) RETURNING id INTO NEW.id;
        RETURN NEW;
    ELSIF TG_OP = 'UPDATE' THEN
        UPDATE facture SET
        typex = NEW.typex,
        codeperiode_id = NEW.codeperiode_id,
        codecat_id = NEW.codecat_id,
        codecli_id = NEW.codecli_id,
        coderep_id = NEW.coderep_id,
        idcession_id = NEW.idcession_id,
        numfact = coalesce(NEW.numfact, ''),
        numfactcompteur = NEW.numfactcompteur,
        datefact = coalesce(NEW.datefact, localtimestamp),
        designation = coalesce(NEW.designation, ''),
        bondecommande = coalesce(NEW.bondecommande, ''),
        modereglement = coalesce(NEW.modereglement, ''),
        codereglement_id = NEW.codereglement_id,
        codecatprix_id = NEW.codecatprix_id,
        codecatpayrem_id = NEW.codecatpayrem_id,
        mag_id = NEW.mag_id,
        magdest_id = NEW.magdest_id,
        montantpaye = coalesce(NEW.montantpaye, 0),
        montantht = coalesce(NEW.montantht, 0),
        remise = coalesce(NEW.remise, 0),
        tva = coalesce(NEW.tva, 0),
        taxe = coalesce(NEW.taxe, 0),
        timbre = coalesce(NEW.timbre, 0),
        ttc = coalesce(NEW.ttc, 0),
        monaieversee = coalesce(NEW.monaieversee, 0),
        monaierendue = coalesce(NEW.monaierendue, 0),
        numfactlie = coalesce(NEW.numfactlie, ''),
        datefournis = NEW.datefournis,
        verrou = coalesce(NEW.verrou, false),
        datedeclare = NEW.datedeclare,
        commission = coalesce(NEW.commission, 0),
        accuserecept = coalesce(NEW.accuserecept, false),
        commercial_id = NEW.commercial_id,
        metadata = NEW.metadata,
        dated3 = NEW.dated3,
        d3num = coalesce(NEW.d3num, ''),
        d3cours = coalesce(NEW.d3cours, 0),
        d3tva = coalesce(NEW.d3tva, 0),
        d3ht = coalesce(NEW.d3ht, 0),
        monnaie = coalesce(NEW.monnaie, ''),
        totaldevise = coalesce(NEW.totaldevise, 0),
        transport = coalesce(NEW.transport, 0),
        transittht = coalesce(NEW.transittht, 0),
        transittva = coalesce(NEW.transittva, 0),
        datetransit = NEW.datetransit,
        codetransit = NEW.codetransit,
        autrechargeht = coalesce(NEW.autrechargeht, 0),
        autrechargetva = coalesce(NEW.autrechargetva, 0),
        numfour = coalesce(NEW.numfour, ''),
        codevehic_id = NEW.codevehic_id,
        vehicdatentree = NEW.vehicdatentree,
        vehicdatesortie = NEW.vehicdatesortie,
        vehickilometre = coalesce(NEW.vehickilometre, 0),
        vehicetat = coalesce(NEW.vehicetat, ''),
        reparation = coalesce(NEW.reparation, ''),
        nbecheances = NEW.nbecheances,
        nbjoursech = NEW.nbjoursech,
        payremise = coalesce(NEW.payremise, 0),
        chqescompte = coalesce(NEW.chqescompte, false),
        dateesc = NEW.dateesc,
        codetft = NEW.codetft,
        nomgen = coalesce(NEW.nomgen, ''),
        adrgen = coalesce(NEW.adrgen, ''),
        telgen = coalesce(NEW.telgen, ''),
        cpnumero = coalesce(NEW.cpnumero, ''),
        cpauxilier = coalesce(NEW.cpauxilier, ''),
        taic = coalesce(NEW.taic, false),
        stkinvent = coalesce(NEW.stkinvent, false),
        transfere = coalesce(NEW.transfere, false),
        flgoldvers = coalesce(NEW.flgoldvers, false),
        oldmontantht = coalesce(NEW.oldmontantht, 0),
        ref1 = coalesce(NEW.ref1, ''),
        ref2 = coalesce(NEW.ref2, ''),
        ref3 = coalesce(NEW.ref3, ''),
        ref4 = coalesce(NEW.ref4, ''),
        ref5 = coalesce(NEW.ref5, ''),
        delailivraison = coalesce(NEW.delailivraison, ''),
        modelivraison = coalesce(NEW.modelivraison, ''),
        adresselivraison = coalesce(NEW.adresselivraison, ''),
        offrevalidite = coalesce(NEW.offrevalidite, ''),
        numbcom = coalesce(NEW.numbcom, ''),
        gpslatitude = coalesce(NEW.gpslatitude, 0),
        gpslongitude = coalesce(NEW.gpslongitude, 0),
        datemodif = now()
        WHERE id = OLD.id;
        IF NOT FOUND THEN
            RETURN NULL;
        END IF;
        RETURN NEW;
    END IF;
    -- a document is never removed: it is marked deleted and every reader skips it
    UPDATE facture SET datesuppression = now(), datemodif = now()
    WHERE id = OLD.id AND datesuppression IS NULL;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER v_facture_complete_ecrire INSTEAD OF INSERT OR UPDATE OR DELETE ON v_facture_complete
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.v_facture_complete_ecrire();

-- Third parties and their categories, as far as a document header reads them.
CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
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
ALTER TABLE client ADD COLUMN IF NOT EXISTS monnaie text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';
ALTER TABLE client ADD COLUMN IF NOT EXISTS cpauxilier text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS catclient (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS cpnumero text NOT NULL DEFAULT '';

-- Payment modes: a mode with a treasury account (codecompte_id) is paid at once, one without is
-- a payment on credit; especes marks cash.
CREATE TABLE IF NOT EXISTS reglement (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS modereglement text NOT NULL DEFAULT '';
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS libelle text NOT NULL DEFAULT '';
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS especes boolean NOT NULL DEFAULT false;
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS codecompte_id uuid;
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS encaisse boolean NOT NULL DEFAULT false;

-- Copy-paste links: the document copied (a source) and the document it was pasted into.
CREATE TABLE IF NOT EXISTS lienfact (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS codefactcopie_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS codefactcolle_id uuid;
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE lienfact ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE INDEX IF NOT EXISTS lienfact_colle ON lienfact (codefactcolle_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS lienfact_copie ON lienfact (codefactcopie_id) WHERE datesuppression IS NULL;

-- The sales representative (a third party) who follows a client.
CREATE TABLE IF NOT EXISTS lienclicom (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lienclicom ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE lienclicom ADD COLUMN IF NOT EXISTS commercial_id uuid;
ALTER TABLE lienclicom ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE INDEX IF NOT EXISTS lienclicom_cli ON lienclicom (codecli_id) WHERE datesuppression IS NULL;

-- The history of records: one row per operation on a record (uidtable), by a user.
CREATE TABLE IF NOT EXISTS journal (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE journal ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE journal ADD COLUMN IF NOT EXISTS typeoper integer NOT NULL DEFAULT 0;
ALTER TABLE journal ADD COLUMN IF NOT EXISTS description text NOT NULL DEFAULT '';
ALTER TABLE journal ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE journal ADD COLUMN IF NOT EXISTS uidtable uuid;
CREATE INDEX IF NOT EXISTS journal_uidtable ON journal (uidtable, datecreation);

ALTER TABLE utilisateurs ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
