-- Documents: counters and numbers, the header and line views the editors write through, the
-- link groups, the document lists, category settings, charges and the document tabs.

-- The year part of a counter's key: the year of the date when the mask shows a year, else 0.
CREATE OR REPLACE FUNCTION public.compteur_annee(p_fmt text, p_dt timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN position('@yy' IN lower(coalesce(p_fmt, ''))) > 0
                THEN extract(year FROM coalesce(p_dt, now()))::integer ELSE 0 END
$$;

-- The store-tag part of a counter's key: the tag when the mask shows it, else ''. A mask without
-- "@tag" numbers every store's documents in one sequence, whichever store a document is in.
CREATE OR REPLACE FUNCTION public.compteur_tag(p_fmt text, p_tag text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN position('@tag' IN lower(coalesce(p_fmt, ''))) > 0 THEN coalesce(p_tag, '') ELSE '' END
$$;

-- The number that a mask gives for a counter value, a store tag and a date.
CREATE OR REPLACE FUNCTION public.fn_format_code(p_fmt text, p_cnt integer, p_tag text, p_dt timestamptz)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_fmt  text := coalesce(nullif(btrim(p_fmt), ''), '#####');
    v_run  text := substring(v_fmt FROM '#+');
    v_cnt  text := coalesce(p_cnt, 0)::text;
    v_dt   timestamptz := coalesce(p_dt, now());
    v      text;
BEGIN
    v := v_fmt;
    IF v_run IS NOT NULL THEN
        IF length(v_cnt) < length(v_run) THEN
            v_cnt := lpad(v_cnt, length(v_run), '0');
        END IF;
        -- only the first run of "#" carries the counter; the tag is put in afterwards so that a
        -- "#" in a store tag is never taken for a digit
        v := overlay(v PLACING v_cnt FROM position(v_run IN v) FOR length(v_run));
    END IF;
    v := replace(v, '@yyyy', to_char(v_dt, 'YYYY'));
    v := replace(v, '@yy', to_char(v_dt, 'YY'));
    v := replace(v, '@tag', coalesce(p_tag, ''));
    RETURN v;
END
$$;

-- The current value of a counter (0 before its first use); read only.
CREATE OR REPLACE FUNCTION public.compteur_lire(p_fmt text, p_tag text, p_dt timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT c.valeur FROM compteur_code c
                     WHERE c.noeud = coalesce(public.get_current_noeud(), '')
                       AND c.fmt = coalesce(nullif(btrim(p_fmt), ''), '#####')
                       AND c.tag = public.compteur_tag(p_fmt, p_tag)
                       AND c.annee = public.compteur_annee(p_fmt, p_dt)), 0)
$$;

CREATE OR REPLACE FUNCTION public.compteur_lire(p_fmt text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT public.compteur_lire(p_fmt, '', now())
$$;

-- Advances a counter of a node by p_pas and answers the new value. Concurrent callers wait on
-- the counter's row, so each gets its own value.
CREATE OR REPLACE FUNCTION public.next_code_format(p_noeud text, p_fmt varchar, p_pas integer, p_tag text,
                                                   p_dt timestamptz) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    INSERT INTO compteur_code AS c (noeud, fmt, tag, annee, valeur)
    VALUES (coalesce(p_noeud, ''), coalesce(nullif(btrim(p_fmt), ''), '#####'), public.compteur_tag(p_fmt, p_tag),
            public.compteur_annee(p_fmt, p_dt), greatest(coalesce(p_pas, 1), 1))
    ON CONFLICT (noeud, fmt, tag, annee) DO UPDATE SET valeur = c.valeur + greatest(coalesce(p_pas, 1), 1)
    RETURNING valeur
$$;

-- The nodes whose documents count when a number is checked for collisions: this database's own.
CREATE OR REPLACE FUNCTION velmor_runtime.numbering_nodes() RETURNS text[]
LANGUAGE sql STABLE AS $$
    SELECT ARRAY[coalesce(public.get_current_noeud(), '')]
$$;

-- A link changed: its receiving documents (before and after) are regrouped.
CREATE OR REPLACE FUNCTION public.lienfactmvt_lienfact() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM public.lienfactmvt_rebatir(ARRAY[OLD.codefactcolle_id]);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM public.lienfactmvt_rebatir(ARRAY[NEW.codefactcolle_id]);
    END IF;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS lienfactmvt_lienfact ON lienfact;

CREATE TRIGGER lienfactmvt_lienfact AFTER INSERT OR UPDATE OR DELETE ON lienfact
    FOR EACH ROW EXECUTE FUNCTION public.lienfactmvt_lienfact();

-- A document changed category, was deleted (softly or not): the documents it is linked to, on
-- either side, are regrouped.
CREATE OR REPLACE FUNCTION public.lienfactmvt_facture() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id FROM lienfact lf
        WHERE lf.codefactcolle_id = OLD.id OR lf.codefactcopie_id = OLD.id));
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS lienfactmvt_facture ON facture;

CREATE TRIGGER lienfactmvt_facture AFTER UPDATE OF codecat_id, datesuppression OR DELETE ON facture
    FOR EACH ROW EXECUTE FUNCTION public.lienfactmvt_facture();

-- The link categories changed: every group is rebuilt.
CREATE OR REPLACE FUNCTION public.lienfactmvt_categories() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id FROM lienfact lf WHERE lf.codefactcolle_id IS NOT NULL
        UNION SELECT DISTINCT m.codecolle_id FROM lienfactmvt m));
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS lienfactmvt_catlienfacture ON catlienfacture;

CREATE TRIGGER lienfactmvt_catlienfacture AFTER INSERT OR UPDATE OR DELETE ON catlienfacture
    FOR EACH STATEMENT EXECUTE FUNCTION public.lienfactmvt_categories();

DROP TRIGGER IF EXISTS lienfactmvt_doclienfacture ON doclienfacture;

CREATE TRIGGER lienfactmvt_doclienfacture AFTER INSERT OR UPDATE OR DELETE ON doclienfacture
    FOR EACH STATEMENT EXECUTE FUNCTION public.lienfactmvt_categories();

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

-- The groups of the orders pasted into the document ACODEFACT: one row per order with the count
-- of its live documents made from it. Answers the number of orders refreshed.
CREATE OR REPLACE FUNCTION upd_grp_comliv(acodefact uuid) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    n integer := 0;
BEGIN
    INSERT INTO grpcomliv (codecommande_id, nblivraisons, datemaj)
    SELECT c.codefactcopie_id,
           (SELECT count(DISTINCT l.codefactcolle_id)
              FROM lienfact l JOIN facture f ON f.id = l.codefactcolle_id
             WHERE l.codefactcopie_id = c.codefactcopie_id AND l.datesuppression IS NULL
               AND f.datesuppression IS NULL),
           now()
      FROM (SELECT DISTINCT codefactcopie_id FROM lienfact
             WHERE codefactcolle_id = acodefact AND datesuppression IS NULL
               AND codefactcopie_id IS NOT NULL) c
    ON CONFLICT (codecommande_id) DO UPDATE
        SET nblivraisons = EXCLUDED.nblivraisons, datemaj = EXCLUDED.datemaj;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- The view gives the live lines with every column; its writes go to LISTFACTURE through the
-- trigger below, made from the view's own columns so that both always agree.
CREATE OR REPLACE VIEW v_listfacture_complete AS
SELECT * FROM listfacture WHERE datesuppression IS NULL;

DO $$
DECLARE
    c text;
    noms text := '';
    valeurs text := '';
    affect text := '';
BEGIN
    FOR c IN SELECT column_name FROM information_schema.columns
             WHERE table_schema = 'public' AND table_name = 'v_listfacture_complete'
               AND column_name NOT IN ('id', 'datecreation', 'datemodif', 'datesuppression')
             ORDER BY ordinal_position LOOP
        noms := noms || format('%I, ', c);
        valeurs := valeurs || format('NEW.%I, ', c);
        affect := affect || format('%I = NEW.%I, ', c, c);
    END LOOP;
    EXECUTE format($f$
CREATE OR REPLACE FUNCTION velmor_runtime.v_listfacture_complete_ecrire() RETURNS trigger
LANGUAGE plpgsql AS $b$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO listfacture (id, %s datecreation)
        VALUES (coalesce(NEW.id, uuidv7()), %s now())
        RETURNING id INTO NEW.id;
        RETURN NEW;
    ELSIF TG_OP = 'UPDATE' THEN
        UPDATE listfacture SET %s datemodif = now()
        WHERE id = OLD.id AND datesuppression IS NULL;
        IF NOT FOUND THEN
            RETURN NULL;
        END IF;
        RETURN NEW;
    END IF;
    -- a line is never removed: it is marked deleted and every reader skips it
    UPDATE listfacture SET datesuppression = now(), datemodif = now()
    WHERE id = OLD.id AND datesuppression IS NULL;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN OLD;
END
$b$
$f$, noms, valeurs, left(affect, -2) || ',');
END
$$;

DROP TRIGGER IF EXISTS v_listfacture_complete_ecrire ON v_listfacture_complete;

CREATE TRIGGER v_listfacture_complete_ecrire INSTEAD OF INSERT OR UPDATE OR DELETE ON v_listfacture_complete
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.v_listfacture_complete_ecrire();

CREATE OR REPLACE FUNCTION velmor_runtime.lienfactmvt_grpos() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    SELECT coalesce(nullif(btrim(NEW.grpos), ''), CASE WHEN f.typex IN (29, 30) THEN 'L' ELSE 'R' END),
           f.codeperiode_id
    INTO NEW.grpos, NEW.codeperiode_id
    FROM facture f WHERE f.id = NEW.codefact_id;
    -- looked up first: an insert that meets the row would still use up a group number
    IF NEW.codegrp IS NOT NULL AND NOT EXISTS (SELECT 1 FROM grp_liaison g WHERE g.id = NEW.codegrp) THEN
        INSERT INTO grp_liaison (id) VALUES (NEW.codegrp) ON CONFLICT (id) DO NOTHING;
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS lienfactmvt_grpos ON lienfactmvt;

CREATE TRIGGER lienfactmvt_grpos BEFORE INSERT OR UPDATE OF codefact_id, codegrp ON lienfactmvt
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.lienfactmvt_grpos();

UPDATE lienfactmvt SET codefact_id = codefact_id WHERE grpos IS NULL OR codeperiode_id IS NULL;

-- Stock of an article (a brand, a lot: NULL for all) in a store (NULL: all stores) up to a date,
-- without the movement of the line being edited; its weighted average cost, and the price and
-- cost of its last entry.
DROP FUNCTION IF EXISTS public.calmvtstockart(uuid, uuid, uuid, uuid, uuid, timestamp, uuid, integer, uuid);

CREATE FUNCTION public.calmvtstockart(p_catstock uuid, p_mag uuid, p_codeart uuid, p_codemark uuid,
                                      p_codelot uuid, p_datefin timestamp, p_codelistfact uuid,
                                      p_typedoc integer, p_codeperiode uuid)
RETURNS TABLE (stock double precision, cump double precision, prixachat double precision,
               coutachat double precision)
LANGUAGE sql STABLE AS $$
    WITH m AS (
        SELECT mv.quantite, mv.prixunit, mv.coutunit, mv.datemvt, mv.id, mv.achat
        FROM mvtstockart mv
        WHERE mv.codeart_id = p_codeart AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
          AND (p_mag IS NULL OR mv.mag_id = p_mag)
          AND (p_codemark IS NULL OR mv.codemark_id = p_codemark)
          AND (p_codelot IS NULL OR mv.lot_id = p_codelot)
          -- the exercise's own movements, as the stock state and the stock card count them: the
          -- stock an exercise opens with is its opening-stock documents (what the year-end closing
          -- carries), not the previous exercise's movements counted a second time
          AND (p_codeperiode IS NULL OR mv.codeperiode_id IS NULL OR mv.codeperiode_id = p_codeperiode)
          -- a document of a day sees every movement of that day (a receipt saved after it was opened)
          AND (p_datefin IS NULL OR mv.datemvt < date_trunc('day', p_datefin) + interval '1 day')
          AND (p_codelistfact IS NULL OR mv.codelistfact_id IS DISTINCT FROM p_codelistfact)
    ), dernier AS (
        SELECT prixunit, coutunit FROM m WHERE quantite > 0 ORDER BY datemvt DESC, id DESC LIMIT 1
    ), achat AS (
        -- the last purchase price: from what was bought in, not from a credit note or a production
        SELECT prixunit FROM m WHERE quantite > 0 AND achat ORDER BY datemvt DESC, id DESC LIMIT 1
    )
    SELECT coalesce((SELECT sum(quantite) FROM m), 0),
           coalesce((SELECT sum(quantite * coutunit) / nullif(sum(quantite), 0) FROM m WHERE quantite > 0), 0),
           coalesce((SELECT prixunit FROM achat), 0),
           coalesce((SELECT coutunit FROM dernier), 0);
$$;

-- The stock figures of a document's lines in one call, each line as calmvtstockart and
-- calmvtstockart_prec answer for it: up to the document's date p_datefin, without the line's own
-- movement, the stock of all stores, of the store p_mag and of the store p_magdest (NULL: all
-- stores), the weighted average cost and the price and cost of the last entry; with
-- p_periodeprec, the stock and value of that period. p_lignes is a JSON array of the lines, each
-- {"art", "marque", "lot", "ligne"} (a brand, a lot or a line left null: none); the rows come in
-- its order, numbered from 1 (rang). The movements of the lines' articles are read once, together.
-- p_codeperiode, the document's exercise: its own movements only, as calmvtstockart counts them;
-- the price of the last entry from what was bought in.
DROP FUNCTION IF EXISTS public.calmvtstockart_lignes(uuid, timestamp, uuid, uuid, uuid, jsonb);
DROP FUNCTION IF EXISTS public.calmvtstockart_lignes(uuid, timestamp, uuid, uuid, uuid, jsonb, uuid);

CREATE FUNCTION public.calmvtstockart_lignes(p_catstock uuid, p_datefin timestamp, p_mag uuid, p_magdest uuid,
                                             p_periodeprec uuid, p_lignes jsonb, p_codeperiode uuid DEFAULT NULL)
RETURNS TABLE (rang integer, stock double precision, stockmag double precision, stockmagdest double precision,
               cump double precision, prixachat double precision, coutachat double precision,
               stockprec double precision, valeurprec double precision)
LANGUAGE sql STABLE AS $$
    WITH l AS MATERIALIZED (
        SELECT x.rang::integer AS rang, nullif(x.e ->> 'art', '')::uuid AS art,
               nullif(x.e ->> 'marque', '')::uuid AS marque, nullif(x.e ->> 'lot', '')::uuid AS lot,
               nullif(x.e ->> 'ligne', '')::uuid AS ligne
        FROM jsonb_array_elements(coalesce(p_lignes, '[]'::jsonb)) WITH ORDINALITY AS x(e, rang)
    ), m AS (
        SELECT l.rang, mv.mag_id, mv.quantite, mv.prixunit, mv.coutunit, mv.datemvt, mv.id, mv.achat
        FROM l
        JOIN mvtstockart mv ON mv.codeart_id = l.art AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
             AND (l.marque IS NULL OR mv.codemark_id = l.marque)
             AND (l.lot IS NULL OR mv.lot_id = l.lot)
             AND (p_codeperiode IS NULL OR mv.codeperiode_id IS NULL OR mv.codeperiode_id = p_codeperiode)
             -- a document of a day sees every movement of that day (a receipt saved after it was opened)
             AND (p_datefin IS NULL OR mv.datemvt < date_trunc('day', p_datefin) + interval '1 day')
             AND (l.ligne IS NULL OR mv.codelistfact_id IS DISTINCT FROM l.ligne)
    ), g AS (
        SELECT m.rang, sum(m.quantite) AS stock,
               sum(m.quantite) FILTER (WHERE p_mag IS NULL OR m.mag_id = p_mag) AS stockmag,
               sum(m.quantite) FILTER (WHERE p_magdest IS NULL OR m.mag_id = p_magdest) AS stockmagdest,
               sum(m.quantite * m.coutunit) FILTER (WHERE m.quantite > 0)
                   / nullif(sum(m.quantite) FILTER (WHERE m.quantite > 0), 0) AS cump,
               (array_agg(m.prixunit ORDER BY m.datemvt DESC, m.id DESC) FILTER (WHERE m.quantite > 0 AND m.achat))[1] AS prixachat,
               (array_agg(m.coutunit ORDER BY m.datemvt DESC, m.id DESC) FILTER (WHERE m.quantite > 0))[1] AS coutachat
        FROM m
        GROUP BY m.rang
    ), p AS (
        SELECT l.rang, sum(mv.quantite) AS stock, sum(mv.quantite * mv.coutunit) AS valeur
        FROM l
        JOIN mvtstockart mv ON mv.codeperiode_id = p_periodeprec AND mv.codeart_id = l.art
             AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
             AND (l.marque IS NULL OR mv.codemark_id = l.marque)
             AND (l.lot IS NULL OR mv.lot_id = l.lot)
        WHERE p_periodeprec IS NOT NULL
        GROUP BY l.rang
    )
    SELECT l.rang, coalesce(g.stock, 0), coalesce(g.stockmag, 0), coalesce(g.stockmagdest, 0),
           coalesce(g.cump, 0), coalesce(g.prixachat, 0), coalesce(g.coutachat, 0),
           coalesce(p.stock, 0), coalesce(p.valeur, 0)
    FROM l
    LEFT JOIN g ON g.rang = l.rang
    LEFT JOIN p ON p.rang = l.rang
    ORDER BY l.rang;
$$;

-- Stock and value of an article in one period (the initial-stock documents compare with it).
DROP FUNCTION IF EXISTS public.calmvtstockart_prec(uuid, uuid, uuid, uuid, uuid);

CREATE FUNCTION public.calmvtstockart_prec(p_codeperiode uuid, p_catstock uuid, p_codeart uuid,
                                           p_codemark uuid, p_codelot uuid)
RETURNS TABLE (stock double precision, valeur double precision)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(mv.quantite), 0), coalesce(sum(mv.quantite * mv.coutunit), 0)
    FROM mvtstockart mv
    WHERE mv.codeperiode_id = p_codeperiode AND mv.codeart_id = p_codeart
      AND mv.catstock_id IS NOT DISTINCT FROM p_catstock
      AND (p_codemark IS NULL OR mv.codemark_id = p_codemark)
      AND (p_codelot IS NULL OR mv.lot_id = p_codelot);
$$;

-- A GUID written by the program ("{...}", upper case) or by the builder; NULL for anything else,
-- so that a damaged rights entry hides nothing rather than failing the list.
CREATE OR REPLACE FUNCTION velmor_runtime.uuid_ou_null(t text) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN t ~* '^\s*\{?[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12}\}?\s*$'
        THEN replace(replace(btrim(t), '{', ''), '}', '')::uuid
    END
$$;

-- The right one entry of a group's rights document gives one category of a section: 1 add,
-- 2 modify, 4 delete and 8 "may see". An entry with access 0 hides the category (0); read-only (8)
-- stays 8; any other access is shown (| 8); without an entry every right is granted (15).
CREATE OR REPLACE FUNCTION velmor_runtime.attrib_groupe(p_access jsonb, p_section text, p_id uuid)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce((
        SELECT CASE WHEN btrim(x ->> 'access') !~ '^[0-9]+$' THEN 15
                    WHEN btrim(x ->> 'access')::integer = 0 THEN 0
                    WHEN btrim(x ->> 'access')::integer = 8 THEN 8
                    ELSE (btrim(x ->> 'access')::integer & 7) | 8 END
        FROM jsonb_array_elements(CASE WHEN jsonb_typeof(p_access -> p_section) = 'array'
                                       THEN p_access -> p_section ELSE '[]'::jsonb END) x
        WHERE velmor_runtime.uuid_ou_null(x ->> 'uid') = p_id
        LIMIT 1), 15)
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
-- left aside since document dates are kept as local time. Only what follows a time is an offset:
-- a date alone ("2026-01-01") keeps its day.
CREATE OR REPLACE FUNCTION velmor_runtime.date_parametre(t text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(regexp_replace(btrim(t), '([0-9]{2}:[0-9]{2}(:[0-9]{2}(\.[0-9]+)?)?)\s*(Z|[+-][0-9]{2}(:?[0-9]{2})?)$',
                                 '\1'), '')::timestamp
$$;

-- The documents that a figure of a document source counts over the request's period (not its
-- comparison): what the figure's drill-down lists, so that the list and the figure agree. The
-- rule is tdb_documents' own (kinds of the family, the turnover's category rule, stores,
-- document categories, client categories, commercials; for the article families, the documents
-- holding a line of them). A source that is not one of the document families gives no
-- restriction (NULL). Kept beside the document list that reads it; the dashboards' helpers it
-- calls are made with the dashboard sources.
CREATE OR REPLACE FUNCTION velmor_runtime.tdb_documents_comptes(p jsonb, p_fonction text) RETURNS uuid[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
    b        record;
    v_famille text := CASE lower(btrim(coalesce(p_fonction, '')))
                          WHEN 'tdb_ventes' THEN 'ventes' WHEN 'tdb_marge' THEN 'marge'
                          WHEN 'tdb_achats' THEN 'achats' WHEN 'tdb_charges' THEN 'charges' END;
    v_ca     text;
    v_types  integer[];
    v_mags   uuid[] := velmor_runtime.tdb_magasins(p);
    v_cats   uuid[] := velmor_runtime.tdb_ids(p, 'categories');
    v_cattie uuid[] := velmor_runtime.tdb_ids(p, 'categoriesTiers');
    v_coms   uuid[] := velmor_runtime.tdb_ids(p, 'commerciaux');
    v_fams   uuid[] := velmor_runtime.tdb_ids(p, 'familles');
    v_ids    uuid[];
BEGIN
    IF v_famille IS NULL THEN
        RETURN NULL;
    END IF;
    v_ca := CASE WHEN v_famille = 'charges' THEN 'tout'
                 WHEN v_famille <> 'marge' AND p ->> 'ca' = 'comptable' THEN 'comptable'
                 ELSE 'livre' END;
    v_types := CASE v_famille WHEN 'achats' THEN ARRAY[3, 4, 5] WHEN 'charges' THEN ARRAY[15] ELSE ARRAY[1, 2] END;
    SELECT * INTO b FROM velmor_runtime.tdb_bornes(p);
    SELECT coalesce(array_agg(f.id), '{}') INTO v_ids
    FROM facture f
    JOIN catfacture k ON k.id = f.codecat_id
    WHERE f.datesuppression IS NULL AND f.typex = ANY (v_types)
      AND f.datefact >= b.debut AND f.datefact < b.fin + 1
      AND (v_ca = 'tout' OR (v_ca = 'comptable' AND k.flgca) OR (v_ca = 'livre' AND NOT k.flgnostock))
      AND (v_mags IS NULL OR f.mag_id = ANY (v_mags))
      AND (v_cats IS NULL OR f.codecat_id = ANY (v_cats))
      AND (v_coms IS NULL OR f.commercial_id = ANY (v_coms))
      AND (v_cattie IS NULL OR EXISTS (SELECT 1 FROM client c WHERE c.id = f.codecli_id
                                                               AND c.codecat_id = ANY (v_cattie)))
      AND (v_fams IS NULL OR EXISTS (SELECT 1 FROM listfacture l JOIN article a ON a.id = l.codeart_id
                                     WHERE l.codefact_id = f.id AND l.datesuppression IS NULL
                                       AND a.codecat_id = ANY (v_fams)));
    RETURN v_ids;
END
$$;

-- Keys: typeoper (a kind below 100, else a family of typeoperdoc; 0 or null: every document),
-- datedeb, datefin, catfacts, typeclis (0: any kind of third party), catclis, codeclis, codereps
-- (the representative's own documents and those it represents), commercials (the documents of
-- the clients the commercial follows, or that name it), coderegs, tarifs, catpayrems, magexps,
-- magdests, codeperiode, idcess, iduser, codeart (documents holding a line of the article),
-- catstock (documents whose category moves that stock category), tridate (1 newest created
-- first, 2 newest modified first, otherwise by date and number), corbeille (true: the deleted
-- documents instead of the live ones), tdb (a dashboard's drill-down: the JSON text of
-- {"fonction": the figure's source, "requete": its request}, the documents that figure counts).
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
    dated3 timestamp, commercial_id integer, statut text)
LANGUAGE sql STABLE AS $$
    -- The parameter's keys are read in a plain subquery, not a materialized one: with the call's
    -- parameter known, every filter left empty folds away before planning, and the planner sees
    -- the rows that remain (a join over the whole client table is then hashed once).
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
           f.bondecommande, f.dated3, coalesce(sv.nb, 0),
           -- a manufacturing order's status; an order without its row is still a draft
           CASE WHEN f.typex = 33 THEN
               CASE coalesce(ofab.statut, 0) WHEN 0 THEN 'Brouillon' WHEN 1 THEN 'Planifié'
                   WHEN 2 THEN 'En cours' WHEN 3 THEN 'Clôturé' WHEN 4 THEN 'Annulé' END
           END
    FROM (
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
               coalesce((param ->> 'corbeille')::boolean, false) AS corbeille,
               -- folds to NULL before planning when the list is no drill-down
               CASE WHEN nullif(param ->> 'tdb', '') IS NOT NULL
                    THEN velmor_runtime.tdb_documents_comptes((param ->> 'tdb')::jsonb -> 'requete',
                                                              (param ->> 'tdb')::jsonb ->> 'fonction') END AS tdb
    ) prm
    -- with the parameter known the CASE folds to one of its two tests before planning
    JOIN facture f ON CASE WHEN prm.corbeille THEN f.datesuppression IS NOT NULL
                           ELSE f.datesuppression IS NULL END
    LEFT JOIN catfacture c ON c.id = f.codecat_id
    LEFT JOIN (
        SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeoperdoc t ORDER BY t.typex, t.typeoper
    ) td ON td.typex = f.typex
    LEFT JOIN (
        SELECT lc.codecli_id, count(*)::integer AS nb FROM lienclicom lc
        WHERE lc.datesuppression IS NULL GROUP BY lc.codecli_id
    ) sv ON sv.codecli_id = f.codecli_id
    LEFT JOIN client cl ON cl.id = f.codecli_id
    LEFT JOIN client rep ON rep.id = f.coderep_id
    LEFT JOIN client com ON com.id = f.commercial_id
    LEFT JOIN reglement rg ON rg.id = f.codereglement_id
    LEFT JOIN magazin m ON m.id = f.mag_id
    LEFT JOIN magazin md ON md.id = f.magdest_id
    LEFT JOIN catprix cp ON cp.id = f.codecatprix_id
    LEFT JOIN sessioncontrol sc ON sc.id = f.idcession_id
    LEFT JOIN utilisateurs u ON u.id = f.iduser_id
    LEFT JOIN facture_ordre_fab ofab ON ofab.facture_id = f.id
    WHERE (prm.typeoper = 0
           OR (prm.typeoper < 100 AND f.typex = prm.typeoper)
           OR (prm.typeoper >= 100 AND f.typex = ANY (ARRAY(SELECT t.typex FROM typeoperdoc t
                                                            WHERE t.typeoper = prm.typeoper))))
      -- the hidden categories are read once for the whole list, not once per document
      AND NOT coalesce(f.codecat_id = ANY ((SELECT velmor_runtime.categories_documents_masquees())::uuid[]), false)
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
      AND (prm.tdb IS NULL OR f.id = ANY (prm.tdb))
    ORDER BY CASE prm.tridate WHEN 1 THEN f.datecreation WHEN 2 THEN coalesce(f.datemodif, f.datecreation) END
                 DESC NULLS LAST,
             f.datefact, f.numfact, f.id
$$;

-- Takes one document out of the bin: its deletion is cleared, with that of the lines deleted
-- with it (in the same transaction), and its stock movements come back with the check at commit.
-- Refused, with the reason, when the document is not in the bin, when its exercise is closed and
-- when its number is now that of a live document of its category.
CREATE OR REPLACE FUNCTION public.restaurerdocument(p_code uuid) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_doc facture%ROWTYPE;
    v_cat text;
BEGIN
    SELECT * INTO v_doc FROM facture WHERE id = p_code FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Document introuvable.';
    END IF;
    IF v_doc.datesuppression IS NULL THEN
        RAISE EXCEPTION 'Le document « % » n''est pas dans la corbeille.', v_doc.numfact;
    END IF;
    IF EXISTS (SELECT 1 FROM periodeclotures p WHERE p.id = v_doc.codeperiode_id AND p.cloture) THEN
        RAISE EXCEPTION 'Le document « % » appartient à un exercice clôturé : il ne peut être restauré.',
            v_doc.numfact;
    END IF;
    IF coalesce(btrim(v_doc.numfact), '') <> '' AND EXISTS (
        SELECT 1 FROM facture f
        WHERE f.codecat_id IS NOT DISTINCT FROM v_doc.codecat_id AND f.numfact = v_doc.numfact
          AND f.datesuppression IS NULL AND f.id <> v_doc.id) THEN
        SELECT c.categorie INTO v_cat FROM catfacture c WHERE c.id = v_doc.codecat_id;
        RAISE EXCEPTION 'Le numéro « % » est aujourd''hui celui d''un autre document de la catégorie « % ».',
            v_doc.numfact, coalesce(v_cat, '');
    END IF;
    UPDATE listfacture SET datesuppression = NULL, datemodif = now()
    WHERE codefact_id = v_doc.id AND datesuppression = v_doc.datesuppression;
    UPDATE facture SET datesuppression = NULL, datemodif = now() WHERE id = v_doc.id;
END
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

-- Rewrites the numbers of one category's live documents under its mask. Each document keeps its
-- store's tag and its own date. Renumbering gives the documents of each counter (tag, and year
-- when the mask shows it) the numbers 1, 2, … in the order of their dates; otherwise each keeps
-- its number (its counter value, else the last run of digits of its number; a number without
-- digits draws the next value of the counter). The counters then stand at least at the highest
-- number written, so that the next document never repeats one. Answers the documents rewritten.
CREATE OR REPLACE FUNCTION velmor_runtime.renumeroter_documents(p_cat uuid, p_renumeroter boolean)
RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt   text;
    v_noeud text := coalesce(public.get_current_noeud(), '');
    v_nb    integer := 0;
    v_num   integer;
    v_num_t text;
    v_rang  integer := 0;
    v_cle   text;
    v_avant text := NULL;
    v_numfact text;
    r       record;
BEGIN
    IF p_cat IS NULL THEN
        RETURN 0;
    END IF;
    SELECT coalesce(nullif(btrim(cf.fmtcode), ''), '#####') INTO v_fmt FROM catfacture cf WHERE cf.id = p_cat;
    IF v_fmt IS NULL THEN
        RETURN 0;
    END IF;
    FOR r IN
        SELECT f.id, f.numfact, f.numfactcompteur,
               coalesce(f.datefact::timestamptz, f.datecreation, now()) AS dt,
               coalesce((SELECT m.tag FROM magazin m WHERE m.id = f.mag_id), '') AS tag
        FROM facture f
        WHERE f.codecat_id = p_cat AND f.datesuppression IS NULL
        ORDER BY coalesce((SELECT m.tag FROM magazin m WHERE m.id = f.mag_id), ''),
                 public.compteur_annee(v_fmt, coalesce(f.datefact::timestamptz, f.datecreation, now())),
                 f.datefact, f.numfactcompteur NULLS LAST, f.numfact, f.id
        FOR UPDATE OF f
    LOOP
        v_nb := v_nb + 1;
        IF p_renumeroter THEN
            v_cle := r.tag || '|' || public.compteur_annee(v_fmt, r.dt)::text;
            IF v_avant IS DISTINCT FROM v_cle THEN
                v_rang := 0;
                v_avant := v_cle;
            END IF;
            v_rang := v_rang + 1;
            v_num := v_rang;
        ELSE
            v_num := CASE WHEN r.numfactcompteur >= 1 THEN r.numfactcompteur END;
            IF v_num IS NULL THEN
                v_num_t := (regexp_match(coalesce(r.numfact, ''), '(\d+)\D*$'))[1];
                IF v_num_t IS NOT NULL AND length(ltrim(v_num_t, '0')) <= 9 THEN
                    v_num := v_num_t::integer;
                END IF;
            END IF;
            IF v_num IS NULL OR v_num < 1 THEN
                v_num := public.next_code_format(v_noeud, v_fmt, 1, r.tag, r.dt);
            END IF;
        END IF;
        v_numfact := public.fn_format_code(v_fmt, v_num, r.tag, r.dt);
        UPDATE facture SET numfact = v_numfact, numfactcompteur = v_num, datemodif = now() WHERE id = r.id;
        PERFORM public.sync_code_format(v_noeud, v_fmt, v_numfact, r.tag, r.dt);
    END LOOP;
    RETURN v_nb;
END
$$;

CREATE OR REPLACE FUNCTION public.recalculnumfact(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.renumeroter_documents(p_cat, true)
$$;

CREATE OR REPLACE FUNCTION public.ajustnumfact(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.renumeroter_documents(p_cat, false)
$$;

-- The numbers of a set of link types ("9,12,13"); what is not a number is left out rather than
-- failing the list.
CREATE OR REPLACE FUNCTION velmor_runtime.typeliens(t text) RETURNS integer[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(array_agg(btrim(e)::integer), '{}')
    FROM unnest(string_to_array(coalesce(t, ''), ',')) e
    WHERE btrim(e) ~ '^[0-9]{1,9}$'
$$;

-- One group per target document and link category: the target takes the category's position,
-- each source the position of its source category; a position left empty is filled from the
-- kind of the document by the membership trigger. The target documents are joined as a set, not
-- looked up in the array row by row: a whole exercise's recalculation passes them all. Runs with
-- the owner's rights (fonctions/droits_serveur.sql), so that the groups keep the documents the
-- user who fires it cannot see; true when a receiving document moved its stock and account again.
CREATE OR REPLACE FUNCTION velmor_runtime.lienfactmvt_regrouper(p_colle uuid[]) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_avant  text[];
    v_apres  text[];
    v_colles uuid[];
    v_doc    uuid;
BEGIN
    -- The groups of the link kinds by which a document is made from another that moved its goods
    -- and money already (1, 2, 3, 5 and 6), before and after: a receiving document whose
    -- membership changed moves its stock and account again.
    v_avant := ARRAY(SELECT m.codecolle_id || '/' || m.codefact_id FROM lienfactmvt m
                     WHERE m.codecolle_id = ANY (p_colle) AND m.typex IN (1, 2, 3, 5, 6));
    DELETE FROM lienfactmvt WHERE codecolle_id IN (SELECT DISTINCT unnest(p_colle));
    WITH colles AS MATERIALIZED (SELECT DISTINCT unnest(p_colle) AS id),
    liens AS (
        SELECT lf.codefactcopie_id AS copie, lf.codefactcolle_id AS colle, clf.id AS catlien,
               clf.typex, md5(lf.codefactcolle_id::text || '/' || clf.id::text)::uuid AS grp,
               nullif(btrim(clf.grpos), '') AS poscolle, nullif(btrim(dlf.grpos), '') AS poscopie
        FROM colles c
        JOIN lienfact lf ON lf.codefactcolle_id = c.id
        JOIN facture fc ON fc.id = lf.codefactcolle_id AND fc.datesuppression IS NULL
        JOIN facture fp ON fp.id = lf.codefactcopie_id AND fp.datesuppression IS NULL
        JOIN catlienfacture clf ON clf.catfact_id = fc.codecat_id
        JOIN doclienfacture dlf ON dlf.codecat_id = clf.id AND dlf.catfact_id = fp.codecat_id
        WHERE lf.datesuppression IS NULL
          AND lf.codefactcopie_id <> lf.codefactcolle_id
        UNION ALL
        -- A payment made from documents whose category no link category of payments names (it
        -- was offered by the account rules): its documents form a payment group all the same,
        -- without a category, so that the payment settles them and shows among their links.
        SELECT lf.codefactcopie_id, lf.codefactcolle_id, NULL::uuid, 4::smallint,
               md5(lf.codefactcolle_id::text || '/reglement')::uuid, NULL, NULL
        FROM colles c
        JOIN lienfact lf ON lf.codefactcolle_id = c.id
        JOIN facture fc ON fc.id = lf.codefactcolle_id AND fc.datesuppression IS NULL
                           AND fc.typex IN (13, 14, 15, 16)
        JOIN facture fp ON fp.id = lf.codefactcopie_id AND fp.datesuppression IS NULL
        WHERE lf.datesuppression IS NULL
          AND lf.codefactcopie_id <> lf.codefactcolle_id
          AND NOT EXISTS (SELECT 1 FROM catlienfacture clf
                          JOIN doclienfacture dlf ON dlf.codecat_id = clf.id AND dlf.catfact_id = fp.codecat_id
                          WHERE clf.catfact_id = fc.codecat_id)
    ),
    membres AS (
        SELECT grp, colle AS fact, catlien, typex, colle, poscolle AS pos FROM liens
        UNION ALL
        SELECT grp, copie, catlien, typex, colle, poscopie FROM liens
    )
    INSERT INTO lienfactmvt (codegrp, codefact_id, codecat_id, typex, codecolle_id, grpos)
    SELECT DISTINCT ON (grp, fact) grp, fact, catlien, typex, colle, pos
    FROM membres
    ORDER BY grp, fact, pos NULLS LAST;
    v_apres := ARRAY(SELECT m.codecolle_id || '/' || m.codefact_id FROM lienfactmvt m
                     WHERE m.codecolle_id = ANY (p_colle) AND m.typex IN (1, 2, 3, 5, 6));
    v_colles := ARRAY(
        SELECT DISTINCT split_part(x, '/', 1)::uuid
        FROM (SELECT unnest(v_avant) EXCEPT SELECT unnest(v_apres)
              UNION
              (SELECT unnest(v_apres) EXCEPT SELECT unnest(v_avant))) d(x));
    IF cardinality(v_colles) = 0 THEN
        RETURN false;
    END IF;
    FOREACH v_doc IN ARRAY v_colles LOOP
        PERFORM velmor_runtime.stock_suivre_lignes(
            ARRAY(SELECT l.id FROM listfacture l WHERE l.codefact_id = v_doc), v_doc);
    END LOOP;
    PERFORM public.comptemvt_rebatir(v_colles);
    RETURN true;
END
$$;

-- The groups of the target documents p_colle rebuilt. With the caller's rights: what it notes in
-- the transaction's settings stays there.
CREATE OR REPLACE FUNCTION public.lienfactmvt_rebatir(p_colle uuid[]) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    -- the lines' own pass at commit runs again, with the links as they now stand
    IF velmor_runtime.lienfactmvt_regrouper(p_colle) AND current_setting('velmor.stock_doc', true) <> '' THEN
        PERFORM set_config('velmor.stock_doc', '', true);
    END IF;
END
$$;

-- Payments linked to documents before their links made a group without a category get it.
DO $$
BEGIN
    PERFORM public.lienfactmvt_rebatir(ARRAY(
        SELECT DISTINCT lf.codefactcolle_id
        FROM lienfact lf
        JOIN facture f ON f.id = lf.codefactcolle_id AND f.typex IN (13, 14, 15, 16) AND f.datesuppression IS NULL
        WHERE lf.datesuppression IS NULL AND lf.codefactcopie_id <> lf.codefactcolle_id
          AND NOT EXISTS (SELECT 1 FROM lienfactmvt m
                          WHERE m.codecolle_id = lf.codefactcolle_id AND m.codefact_id = lf.codefactcopie_id)));
END
$$;

-- The members of the link groups of a set of link types, group by group, or (factlie false) the
-- documents of the categories of those links that take part in none of their groups.
-- Keys: typeliens (link type ids, "9,12,13"), factlie, datedeb, datefin, catliens (one link
-- category), catfacts, catclis, codeclis, coderegs, commercials, magexps, codeperiode, idcess,
-- tridate. GrpChange alternates 1 and 2 from one group to the next in the order of the answer;
-- DIFF is the row's part of the group's balance (the ordered side counts positive, the delivered
-- side negative), TAUX the part of the ordered amount the row delivers, in percent.
DROP FUNCTION IF EXISTS public.doclienfact(jsonb);

CREATE FUNCTION public.doclienfact(param jsonb)
RETURNS TABLE (
    id uuid, groupe bigint, grpos text, grpchange integer, catlien uuid, catlienfacture text,
    codecat uuid, codecli uuid, codecatprix uuid, codereglement uuid, codecatpayrem uuid, codecatcli uuid,
    typefact integer, typecli integer, commercial uuid, catfacture text, codeclient text,
    raisonsociale text, numfact text, datefact timestamp, ttc double precision, diff double precision,
    taux double precision, modereglement text, montantpaye double precision, remise double precision,
    montantht double precision, tva double precision, taxe double precision, timbre double precision,
    catreglement text, bondecommande text, numfactlie text, designation text, datefournis timestamp,
    totaldevise double precision, dated3 timestamp, d3num text, d3cours double precision,
    d3ht double precision, d3tva double precision, datetransit timestamp, transittht double precision,
    transittva double precision, numfour text, mag text, verrou boolean, taic text, ref1 text, ref2 text,
    ref3 text, ref4 text, ref5 text, nomgen text, cpnumero text, cpauxilier text, accuserecept text,
    payremise double precision, monnaie text, tarif text, nocession text, catclient text, adresse text,
    ville text, commune text, pays text, regcom text, matfiscal text, artimpos text, r1 text, r2 text,
    representant text, iduser text, datecreation timestamp, datemodif timestamp, noeud text,
    nomcomm text)
LANGUAGE sql STABLE AS $$
    WITH prm AS MATERIALIZED (
        SELECT velmor_runtime.typeliens(param ->> 'typeliens') AS typeliens,
               coalesce((param ->> 'factlie')::boolean, true) AS factlie,
               velmor_runtime.date_parametre(param ->> 'datedeb') AS datedeb,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               nullif(param ->> 'catliens', '')::uuid AS catlien,
               nullif(param ->> 'catfacts', '')::uuid AS catfact,
               nullif(param ->> 'catclis', '')::uuid AS catcli,
               nullif(param ->> 'codeclis', '')::uuid AS codecli,
               nullif(param ->> 'coderegs', '')::uuid AS codereg,
               nullif(param ->> 'commercials', '')::uuid AS commercial,
               nullif(param ->> 'magexps', '')::uuid AS magexp,
               nullif(param ->> 'codeperiode', '')::uuid AS codeperiode,
               nullif(param ->> 'idcess', '')::uuid AS idcess,
               coalesce((param ->> 'tridate')::integer, 0) AS tridate,
               velmor_runtime.categories_documents_masquees() AS masquees
    ),
    cats AS MATERIALIZED (
        SELECT clf.id, clf.categorie, clf.catfact_id, nullif(btrim(clf.grpos), '') AS grpos
        FROM prm JOIN catlienfacture clf ON clf.typeliendoc = ANY (prm.typeliens)
        WHERE prm.catlien IS NULL OR clf.id = prm.catlien
    ),
    -- the document categories of the chosen links, with the position their documents take
    catdocs AS (
        SELECT DISTINCT ON (catfact_id) catfact_id, grpos FROM (
            SELECT c.catfact_id, c.grpos, 0 AS o FROM cats c
            UNION ALL
            SELECT d.catfact_id, nullif(btrim(d.grpos), ''), 1 FROM doclienfacture d JOIN cats c ON c.id = d.codecat_id
        ) x
        WHERE catfact_id IS NOT NULL
        ORDER BY catfact_id, o
    ),
    membres AS MATERIALIZED (
        SELECT m.codefact_id AS fact, g.numero, m.grpos::text AS pos, c.id AS catlien, c.categorie AS catnom
        FROM prm CROSS JOIN cats c
        JOIN lienfactmvt m ON m.codecat_id = c.id
        JOIN grp_liaison g ON g.id = m.codegrp
        WHERE prm.factlie
        UNION ALL
        SELECT f.id, NULL::bigint, coalesce(cd.grpos, CASE WHEN f.typex IN (29, 30) THEN 'L' ELSE 'R' END),
               NULL::uuid, ''
        FROM prm CROSS JOIN catdocs cd
        JOIN facture f ON f.codecat_id = cd.catfact_id AND f.datesuppression IS NULL
        WHERE NOT prm.factlie
          AND NOT EXISTS (SELECT 1 FROM lienfactmvt m JOIN cats c ON c.id = m.codecat_id
                          WHERE m.codefact_id = f.id)
    ),
    -- the documents first, then the filters: the filters' values are unknown to the planner, which
    -- would otherwise take them for very selective and go over the members once per document
    docs AS MATERIALIZED (
        SELECT mb.fact, mb.numero, mb.pos, mb.catlien, mb.catnom, f.*
        FROM membres mb
        JOIN facture f ON f.id = mb.fact AND f.datesuppression IS NULL
    ),
    lignes AS (
        SELECT f.*, f.id AS fid, f.ttc AS fttc,
               sum(CASE WHEN f.pos = 'L' THEN f.ttc ELSE 0 END) OVER (PARTITION BY f.numero) AS totl
        FROM prm CROSS JOIN docs f
        LEFT JOIN client cl ON cl.id = f.codecli_id
        WHERE NOT coalesce(f.codecat_id = ANY (prm.masquees), false)
          AND (prm.datedeb IS NULL OR f.datefact >= prm.datedeb)
          AND (prm.datefin IS NULL OR f.datefact <= prm.datefin)
          AND (prm.catfact IS NULL OR f.codecat_id = prm.catfact)
          AND (prm.catcli IS NULL OR cl.codecat_id = prm.catcli)
          AND (prm.codecli IS NULL OR f.codecli_id = prm.codecli)
          AND (prm.commercial IS NULL OR f.commercial_id = prm.commercial
               OR EXISTS (SELECT 1 FROM lienclicom lc WHERE lc.codecli_id = f.codecli_id
                          AND lc.commercial_id = prm.commercial AND lc.datesuppression IS NULL))
          AND (prm.codereg IS NULL OR f.codereglement_id = prm.codereg)
          AND (prm.magexp IS NULL OR f.mag_id = prm.magexp)
          AND (prm.codeperiode IS NULL OR f.codeperiode_id = prm.codeperiode)
          AND (prm.idcess IS NULL OR f.idcession_id = prm.idcess)
    )
    SELECT l.fid, l.numero, l.pos,
           CASE WHEN l.numero IS NULL THEN 0
                ELSE 2 - (dense_rank() OVER (ORDER BY l.numero) % 2)::integer END,
           l.catlien, l.catnom, l.codecat_id, l.codecli_id, l.codecatprix_id, l.codereglement_id,
           l.codecatpayrem_id, cl.codecat_id, l.typex, cl.typex, l.commercial_id, c.categorie,
           cl.codeclient, cl.raisonsociale, l.numfact, l.datefact, l.fttc,
           CASE WHEN l.numero IS NULL THEN 0 WHEN l.pos = 'L' THEN l.fttc ELSE -l.fttc END,
           CASE WHEN l.numero IS NULL OR l.pos = 'L' OR l.totl = 0 THEN 0 ELSE l.fttc * 100 / l.totl END,
           l.modereglement, l.montantpaye, l.remise, l.montantht, l.tva::double precision, l.taxe, l.timbre,
           rg.modereglement, l.bondecommande, l.numfactlie, l.designation, l.datefournis, l.totaldevise,
           l.dated3, l.d3num, l.d3cours, l.d3ht, l.d3tva, l.datetransit, l.transittht, l.transittva,
           l.numfour, m.nom, l.verrou, CASE WHEN l.taic THEN 'O' ELSE 'N' END, l.ref1, l.ref2, l.ref3,
           l.ref4, l.ref5, l.nomgen, l.cpnumero, l.cpauxilier,
           CASE WHEN l.accuserecept THEN 'O' ELSE 'N' END, l.payremise, l.monnaie, cp.categorie,
           sc.nocession, cc.categorie, cl.adresse, cl.ville, cl.commune, cl.pays, cl.regcom, cl.matfiscal,
           cl.artimpos, cl.recherche1, cl.recherche2, rep.raisonsociale, u.nom, l.datecreation::timestamp,
           l.datemodif::timestamp, l.noeud, com.raisonsociale
    FROM prm CROSS JOIN lignes l
    LEFT JOIN catfacture c ON c.id = l.codecat_id
    LEFT JOIN client cl ON cl.id = l.codecli_id
    LEFT JOIN catclient cc ON cc.id = cl.codecat_id
    LEFT JOIN client rep ON rep.id = l.coderep_id
    LEFT JOIN client com ON com.id = l.commercial_id
    LEFT JOIN reglement rg ON rg.id = l.codereglement_id
    LEFT JOIN magazin m ON m.id = l.mag_id
    LEFT JOIN catprix cp ON cp.id = l.codecatprix_id
    LEFT JOIN sessioncontrol sc ON sc.id = l.idcession_id
    LEFT JOIN utilisateurs u ON u.id = l.iduser_id
    ORDER BY l.numero NULLS LAST, l.pos, l.datefact, l.numfact, l.fid
$$;

-- A charge document is written by the receiving document's save with its category and its
-- amounts, the references, the foreign-currency total and the account in metadata: its kind
-- comes from its category, and those values land in the columns the lists and the charge grids
-- read.
CREATE OR REPLACE FUNCTION public.facture_charge_colonnes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.typex IS NULL AND NEW.codecat_id IS NOT NULL THEN
        SELECT cf.typex INTO NEW.typex FROM catfacture cf WHERE cf.id = NEW.codecat_id;
    END IF;
    IF NEW.metadata IS NOT NULL AND NEW.metadata ? 'cpauxilier'
       AND (TG_OP = 'INSERT' OR NEW.metadata IS DISTINCT FROM OLD.metadata) THEN
        NEW.totaldevise := coalesce((NEW.metadata ->> 'totaldevise')::double precision, NEW.totaldevise);
        NEW.ref1 := coalesce(NEW.metadata ->> 'ref1', NEW.ref1);
        NEW.ref2 := coalesce(NEW.metadata ->> 'ref2', NEW.ref2);
        NEW.ref3 := coalesce(NEW.metadata ->> 'ref3', NEW.ref3);
        NEW.ref4 := coalesce(NEW.metadata ->> 'ref4', NEW.ref4);
        NEW.ref5 := coalesce(NEW.metadata ->> 'ref5', NEW.ref5);
        NEW.cpnumero := coalesce(NEW.metadata ->> 'cpnumero', NEW.cpnumero);
        NEW.cpauxilier := coalesce(NEW.metadata ->> 'cpauxilier', NEW.cpauxilier);
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS facture_charge_colonnes ON facture;

CREATE TRIGGER facture_charge_colonnes BEFORE INSERT OR UPDATE OF metadata ON facture
    FOR EACH ROW EXECUTE FUNCTION public.facture_charge_colonnes();

-- Rights of the user groups on document categories, read from the one place the program reads
-- them: the "documents" entries of the group's rights document (usergroups.access), with the rule
-- of velmor_runtime.dra_attrib: no entry is every right (15), 8 alone is "see", any other access
-- is shown (| 8) and 0 hides the category (no row). Bit 8 lets the group's users see the documents
-- of the category, among the links of another document for instance.
CREATE OR REPLACE VIEW dra_facture AS
SELECT g.id AS usergroup_id, c.id AS codecat_id, e.attrib
FROM usergroups g
CROSS JOIN catfacture c
CROSS JOIN LATERAL (SELECT velmor_runtime.attrib_groupe(g.access, 'documents', c.id) AS attrib) e
WHERE e.attrib <> 0;

-- The documents an export script has just written to a file: each is stamped as exported with the
-- time and the user, once (a document exported again keeps its first stamp). Answers the count of
-- documents stamped now.
CREATE OR REPLACE FUNCTION public.documents_exportes(p_documents uuid[]) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_nb integer;
BEGIN
    UPDATE facture f
       SET exporte = true, dateexport = now(), userexport_id = public.get_current_user_id()
     WHERE f.id = ANY (p_documents) AND NOT f.exporte;
    GET DIAGNOSTICS v_nb = ROW_COUNT;
    RETURN v_nb;
END
$$;
