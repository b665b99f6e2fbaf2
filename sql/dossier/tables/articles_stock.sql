-- Articles and stock: the article record and what it chooses from (categories, VAT categories,
-- depots, stores, brands, lots, price categories and dated prices), supplier references, and the
-- stock: movements per document line, the current stock and the recalculated ledger.

-- Article categories: the code format, and the defaults a new article of the category takes.
CREATE TABLE IF NOT EXISTS catarticle (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie       text NOT NULL DEFAULT '',
    typex           integer NOT NULL DEFAULT 0,
    catart          text,
    fmtcode         text,
    tvavente        double precision,
    tvaachat        double precision,
    codetvavente_id uuid,
    codetvaachat_id uuid,
    cpnumero        text,
    iduser_id       uuid,
    noeud           text,
    observation     text,
    flag            text,
    usecompteur     boolean,
    datemodif       timestamptz
);

-- Depots an article is kept in (its codeartdepot_id).
CREATE TABLE IF NOT EXISTS artdepot (
    id  uuid PRIMARY KEY DEFAULT uuidv7(),
    nom text NOT NULL DEFAULT ''
);

-- Stores: every stock row and movement names one (mag_id).
CREATE TABLE IF NOT EXISTS magazin (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    nom              text NOT NULL DEFAULT '',
    -- The prefix of its documents' numbers where the category's format has @tag (none: empty).
    tag              text DEFAULT '',
    -- The payment mode a store's sales take: a reservation turned into its delivery document there is
    -- entered as paid with it.
    codereglement_id uuid,
    observation      text,
    -- The document categories of the transfers into this store (kind 6) and of its inventories
    -- (kind 7); an identity tag for the reports' filters.
    catfactc_id      uuid,
    catfacti_id      uuid,
    flag             text
);

-- Stock categories: the stocks kept apart (with brands or without, flgmarque).
CREATE TABLE IF NOT EXISTS catstock (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie   text NOT NULL DEFAULT '',
    -- Empty reads as false: a category saved from its page before the box was touched.
    flgmarque   boolean DEFAULT false,
    observation text,
    -- Whether a movement updates the article's sale price, and whether the stock is a production one.
    flgmajpuvente boolean DEFAULT false,
    flgproduction boolean DEFAULT false,
    -- Negative stock allowed.
    flgstknegatif boolean DEFAULT false,
    flag          text,
    -- Costing: 0 weighted average cost, 1 first in first out, 2 last in first out.
    cumpmode      integer DEFAULT 0,
    -- The numbering format and last number of the category's inventories.
    fmtinvent     text,
    numinvent     text
);

-- Price categories and their defaults for an article without a price of its own.
CREATE TABLE IF NOT EXISTS catprix (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie  text NOT NULL DEFAULT '',
    prix       double precision,
    margebenef double precision,
    modecalcul integer,
    observation text,
    -- an identity tag for SQL filters
    flag       text
);

-- Brands of articles.
-- iduser_id is the user who created it, flag an identity tag for the reports' filters.
CREATE TABLE IF NOT EXISTS marque (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    nom         text NOT NULL DEFAULT '',
    observation text,
    iduser_id   uuid,
    flag        text
);

-- Lots of an article (and brand); a lot named automatically (nomauto) takes its name from the
-- sequence lot_nom_auto.
CREATE TABLE IF NOT EXISTS lot (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    numlot          text NOT NULL DEFAULT '',
    datesuppression timestamp,
    codeart_id      uuid,
    codeabarre      text,
    nom             text NOT NULL DEFAULT '',
    codemark_id     uuid,
    datelot         timestamp,
    dateperempt     timestamp,
    quantite        double precision NOT NULL DEFAULT 0,
    nomauto         boolean NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS lot_codeabarre ON lot (codeabarre);
CREATE INDEX IF NOT EXISTS lot_article ON lot (codeart_id, codemark_id) WHERE datesuppression IS NULL;

-- Articles: goods, services and the like (typex, the kind). A deleted article keeps its row with
-- datesuppression set.
CREATE TABLE IF NOT EXISTS article (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codearticle     text NOT NULL DEFAULT '',
    designation     text NOT NULL DEFAULT '',
    codeabarre      text,
    codeabarre2     text,
    codeabarre3     text,
    codeabarre4     text,
    datesuppression timestamp,
    codecat_id      uuid,
    codeartdepot_id uuid,
    reference       text DEFAULT '',
    unite           text DEFAULT '',
    codedouane      text DEFAULT '',
    rayonnage       text DEFAULT '',
    rubrique        text DEFAULT '',
    fabricant       text DEFAULT '',
    qutcarton       double precision DEFAULT 0,
    qutsachet       double precision DEFAULT 0,
    qutpalette      double precision DEFAULT 0,
    qutgratuite     double precision DEFAULT 0,
    qutmax          double precision DEFAULT 0,
    tvaachat        double precision DEFAULT 0,
    tvavente        double precision DEFAULT 0,
    codetvaachat_id uuid,
    codetvavente_id uuid,
    taxe            double precision DEFAULT 0,
    poids           double precision DEFAULT 0,
    volume          double precision DEFAULT 0,
    taxepoids       double precision DEFAULT 0,
    taxevolume      double precision DEFAULT 0,
    taxeunip        double precision DEFAULT 0,
    taxeuniq        double precision DEFAULT 0,
    longueur        double precision DEFAULT 0,
    largeur         double precision DEFAULT 0,
    hauteur         double precision DEFAULT 0,
    inventorie      text,
    chargefixe      boolean DEFAULT false,
    puaref          double precision DEFAULT 0,
    puarefdevise    double precision DEFAULT 0,
    typex           integer DEFAULT 0,
    iduser_id       uuid,
    codesouscat_id  uuid,
    refa            text,
    desa            text,
    unitea          text,
    flgcump         boolean,
    cpnumero        text,
    flag            text,
    countlot        integer,
    -- The replication node that made the article: a typed code is unique per kind and node.
    noeud           text NOT NULL DEFAULT public.get_current_noeud(),
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datemodif       timestamptz,
    isactif         text NOT NULL DEFAULT 'O'
);
CREATE INDEX IF NOT EXISTS article_codeabarre ON article (codeabarre);
CREATE INDEX IF NOT EXISTS article_codeabarre2 ON article (codeabarre2);
CREATE INDEX IF NOT EXISTS article_codeabarre3 ON article (codeabarre3);
CREATE INDEX IF NOT EXISTS article_codeabarre4 ON article (codeabarre4);
CREATE INDEX IF NOT EXISTS article_codecat ON article (codecat_id);
CREATE INDEX IF NOT EXISTS article_code_vivant ON article (codearticle, typex, noeud) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS article_designation ON article (designation);

-- VAT categories: a name and a rate in percent.
CREATE TABLE IF NOT EXISTS cattva (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie   text NOT NULL DEFAULT '',
    tva         double precision NOT NULL DEFAULT 0,
    observation text,
    flag        text,
    -- the user who created the category, the empty GUID when none
    iduser_id   uuid,
    -- the account of the chart the accounting posts this VAT to
    cpnumero    text,
    -- the accounts a posting model takes for this VAT: collected on sales, deductible on purchases
    cp_tva_collectee  text,
    cp_tva_deductible text
);

-- Dated prices of a price list: the latest one not after now applies.
CREATE TABLE IF NOT EXISTS listprix (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id uuid,
    codeart_id uuid,
    dateprix   timestamp NOT NULL DEFAULT localtimestamp,
    prix       double precision NOT NULL DEFAULT 0,
    iduser_id  uuid,
    margebenef double precision,
    modecalcul integer,
    commistaux double precision,
    datemodif  timestamptz
);
CREATE INDEX IF NOT EXISTS listprix_cat_art ON listprix (codecat_id, codeart_id, dateprix);
CREATE UNIQUE INDEX IF NOT EXISTS listprix_cat_art_date ON listprix (codecat_id, codeart_id, dateprix);
CREATE INDEX IF NOT EXISTS listprix_art_date ON listprix (codeart_id, dateprix);

-- Price of an article for a brand; a row with a third party is that third party's own price.
CREATE TABLE IF NOT EXISTS lien_marque (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    codeart_id uuid,
    codemar_id uuid,
    codecli_id uuid,
    prix       double precision NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS lien_marque_art ON lien_marque (codeart_id, codemar_id);

-- A supplier's reference, designation and price of an article.
CREATE TABLE IF NOT EXISTS artfour (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codeart_id      uuid,
    codecli_id      uuid,
    reference       text NOT NULL DEFAULT '',
    designation     text NOT NULL DEFAULT '',
    puachat         double precision NOT NULL DEFAULT 0,
    codemark_id     uuid,
    delai           integer,
    datepuachat     timestamp,
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datemodif       timestamptz,
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS artfour_art_cli ON artfour (codeart_id, codecli_id);
CREATE INDEX IF NOT EXISTS artfour_cli ON artfour (codecli_id);

-- Stock movements: one row per article, brand, lot and store moved by a document line (quantity
-- signed: entries positive), with the unit price and the unit cost of entries.
CREATE TABLE IF NOT EXISTS mvtstockart (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    catstock_id     uuid,
    codeperiode_id  uuid,
    mag_id          uuid,
    codeart_id      uuid,
    codemark_id     uuid,
    lot_id          uuid,
    codelistfact_id uuid,
    datemvt         timestamp NOT NULL DEFAULT localtimestamp,
    quantite        double precision NOT NULL DEFAULT 0,
    prixunit        double precision NOT NULL DEFAULT 0,
    coutunit        double precision NOT NULL DEFAULT 0,
    -- An entry bought in (a purchase, an import, an initial stock): the article's last purchase
    -- price is the price of the last of these, not of a sale's credit note or a production. The
    -- rules set it for the movements of lines; one written by hand or by an import counts.
    achat           boolean NOT NULL DEFAULT true
);
-- A dossier made before the column: the movements of lines other than entries of purchases,
-- imports and initial stocks are marked once.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = 'public' AND table_name = 'mvtstockart' AND column_name = 'achat') THEN
        ALTER TABLE mvtstockart ADD COLUMN achat boolean NOT NULL DEFAULT true;
        UPDATE mvtstockart mv SET achat = false
        FROM listfacture l JOIN facture f ON f.id = l.codefact_id
        WHERE mv.codelistfact_id = l.id
          AND NOT (mv.quantite > 0 AND coalesce(l.typex, f.typex) IN (3, 5, 8));
    END IF;
END
$$;
-- No index by exercise alone: a dossier keeps one exercise or two (the closing empties the older),
-- so a reader of one exercise reads most of the table, and one of an article's exercise reads the
-- article's index. Nor one by stock category first: a dossier has one category or a few, so the
-- stock state of a category reads most of the table, and an article's movements in a category
-- are in the article's index.
-- The key last: a key's last movement, or its last entry, is the first one read down the index.
DROP INDEX IF EXISTS mvtstockart_art;
CREATE INDEX IF NOT EXISTS mvtstockart_art_date ON mvtstockart (codeart_id, catstock_id, datemvt, id);
CREATE INDEX IF NOT EXISTS mvtstockart_lot ON mvtstockart (lot_id) WHERE lot_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS mvtstockart_ligne ON mvtstockart (codelistfact_id) WHERE codelistfact_id IS NOT NULL;

-- One picture and technical sheet per article; a cleared one is soft-deleted and a new picture
-- revives the row (the unique article is what "on conflict" relies on).
CREATE TABLE IF NOT EXISTS media_article (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    article_id      uuid,
    image           bytea,
    fichetechnique  text,
    mime_type       text,
    size_bytes      bigint,
    content_hash    text,
    file_name       text,
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datemodif       timestamptz,
    datesuppression timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS media_article_article ON media_article (article_id);

-- The detailed accounts of an article (production, permanent inventory).
CREATE TABLE IF NOT EXISTS article_compta (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    article_id      uuid,
    cp_stock        text,
    cp_achat        text,
    cp_vente        text,
    cp_variation    text,
    cp_consommation text,
    datemodif       timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS article_compta_article ON article_compta (article_id);

-- Sub-categories of an article category.
CREATE TABLE IF NOT EXISTS souscatarticle (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id  uuid,
    souscatart  text,
    nom         text NOT NULL DEFAULT '',
    observation text,
    flag        text,
    iduser_id   uuid,
    noeud       text,
    datemodif   timestamptz
);
CREATE INDEX IF NOT EXISTS souscatarticle_codecat ON souscatarticle (codecat_id);

-- Headings of articles, per article category or for every category (codecat_id NULL).
CREATE TABLE IF NOT EXISTS rubrique (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id uuid,
    nom        text NOT NULL DEFAULT ''
);

-- The document categories whose documents move a stock category (with their kind).
CREATE TABLE IF NOT EXISTS docstock (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id  uuid,
    catfact_id  uuid,
    typex       integer,
    iduser_id   uuid,
    observation text
);
CREATE INDEX IF NOT EXISTS docstock_catfact ON docstock (catfact_id);

-- The current stock per period, article, stock category, brand, lot and store; the row whose
-- store is the all-zero id carries the total of all stores.
CREATE TABLE IF NOT EXISTS stockactuel (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    codeperiode_id uuid,
    codeart_id     uuid,
    codecat_id     uuid,
    codemark_id    uuid,
    lot_id         uuid,
    mag_id         uuid,
    derdate        timestamp,
    stfinal        double precision,
    valfinal       double precision,
    cump           double precision,
    puachat        double precision,
    cuachat        double precision,
    -- what the stock is made of, so that a saved line adds to it rather than making it again: the
    -- quantity and value of the entries (their ratio is the weighted average cost) and the count
    -- of movements (a row left with none goes); one row per key (stockactuel_cle, mise_a_jour.sql)
    qentree        double precision NOT NULL DEFAULT 0,
    ventree        double precision NOT NULL DEFAULT 0,
    nbmvt          integer NOT NULL DEFAULT 0
) WITH (fillfactor = 50); -- a saved line updates its rows in place: room on each page keeps those updates off the indexes
CREATE INDEX IF NOT EXISTS stockactuel_art ON stockactuel (codeperiode_id, codeart_id);
CREATE INDEX IF NOT EXISTS stockactuel_article ON stockactuel (codeart_id);

-- At most one row of detailed accounts per category; it goes with its category.
CREATE TABLE IF NOT EXISTS catarticle_compta (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    catarticle_id   uuid REFERENCES catarticle (id) ON DELETE CASCADE,
    cp_stock        text,
    cp_achat        text,
    cp_vente        text,
    cp_variation    text,
    cp_consommation text,
    datemodif       timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS catarticle_compta_categorie ON catarticle_compta (catarticle_id);

-- The articles that carry a technical sheet, rebuilt on demand from the article list.
CREATE TABLE IF NOT EXISTS article_ft (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    codeart_id uuid
);
CREATE INDEX IF NOT EXISTS article_ft_art ON article_ft (codeart_id);

-- The price of a lot in a price category.
CREATE TABLE IF NOT EXISTS listprixlot (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    lot_id     uuid,
    codecat_id uuid,
    prix       double precision,
    margebenef double precision,
    quantite   double precision,
    modecalcul integer
);
CREATE UNIQUE INDEX IF NOT EXISTS listprixlot_lot_cat ON listprixlot (lot_id, codecat_id);

-- The ledger: per exercise, stock category, article, brand and lot, the stock, its value at the
-- weighted average cost of the entries and the count of movements, as last recalculated.
CREATE TABLE IF NOT EXISTS stock_ledger (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    codeperiode_id uuid,
    catstock_id    uuid,
    codeart_id     uuid,
    codemark_id    uuid,
    lot_id         uuid,
    quantite       double precision NOT NULL DEFAULT 0,
    valeur         double precision NOT NULL DEFAULT 0,
    cump           double precision NOT NULL DEFAULT 0,
    nbmvt          integer NOT NULL DEFAULT 0,
    datecalcul     timestamp NOT NULL DEFAULT localtimestamp
);
CREATE UNIQUE INDEX IF NOT EXISTS stock_ledger_cle
    ON stock_ledger (codeperiode_id, catstock_id, codeart_id, codemark_id, lot_id) NULLS NOT DISTINCT;

-- The numbers of the lots named automatically.
CREATE SEQUENCE IF NOT EXISTS lot_nom_auto;

-- Articles marked inactive for one exercise (no longer offered for input there): one live row
-- per article and exercise; an article without one is active.
CREATE TABLE IF NOT EXISTS nonactifarticle (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    datecreation    timestamptz NOT NULL DEFAULT now(),
    iduser_id       uuid,
    codeperiode_id  uuid NOT NULL,
    codeart_id      uuid NOT NULL,
    datesuppression timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS nonactifarticle_periode_art ON nonactifarticle (codeperiode_id, codeart_id)
    WHERE datesuppression IS NULL;
