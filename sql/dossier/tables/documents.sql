-- Documents: their categories, headers and lines, the links between documents (as links and as
-- groups), the link categories that say which documents may be linked, and the carriers.

-- Document categories: the settings the document engine reads and the category settings page
-- writes. usecompteur stays nullable: NULL means the counter is in use. catprod names the
-- category of production documents a sales category's automatic production uses.
CREATE TABLE IF NOT EXISTS catfacture (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie      text NOT NULL DEFAULT '',
    typex          integer NOT NULL DEFAULT 0,
    flgvehicule    boolean NOT NULL DEFAULT false,
    noeud          text NOT NULL DEFAULT '',
    flgca          boolean NOT NULL DEFAULT false,
    flgtva         boolean NOT NULL DEFAULT false,
    flgtaxe        boolean NOT NULL DEFAULT false,
    flgtimbre      boolean NOT NULL DEFAULT false,
    flgremisetht   boolean NOT NULL DEFAULT false,
    flgputtc       boolean NOT NULL DEFAULT false,
    flgstknegatif  boolean NOT NULL DEFAULT false,
    flgmarge       boolean NOT NULL DEFAULT false,
    flgpuachat     boolean NOT NULL DEFAULT false,
    flgcheckpoint  boolean NOT NULL DEFAULT false,
    flgsaveonly    boolean NOT NULL DEFAULT false,
    flgbackup      boolean NOT NULL DEFAULT true,
    flgclidivers   boolean NOT NULL DEFAULT false,
    distribcharg   integer NOT NULL DEFAULT 0,
    fmtcode        text,
    usecompteur    boolean,
    arrondi        integer NOT NULL DEFAULT -1,
    numcompt       integer NOT NULL DEFAULT 0,
    catprod        uuid,
    tremise        boolean NOT NULL DEFAULT false,
    arremise       boolean NOT NULL DEFAULT false,
    typeprod       smallint NOT NULL DEFAULT 1,
    flgcompos      boolean NOT NULL DEFAULT false,
    flgprodauto    boolean NOT NULL DEFAULT false,
    flgmarque      boolean NOT NULL DEFAULT false,
    flgenprod      boolean NOT NULL DEFAULT false,
    flgconsmat     boolean NOT NULL DEFAULT false,
    margeprod      double precision NOT NULL DEFAULT 0,
    flgpontbascule boolean NOT NULL DEFAULT false,
    typemarge      smallint NOT NULL DEFAULT 0,
    reserve        integer NOT NULL DEFAULT 0,
    numfactres     boolean NOT NULL DEFAULT false,
    catbreserv     uuid,
    delaireserve   integer NOT NULL DEFAULT 0,
    flgverrou      boolean NOT NULL DEFAULT false,
    intervalverrou integer NOT NULL DEFAULT 0,
    observation    text,
    flag           text,
    catpayrem_id   uuid,
    minecheance    double precision NOT NULL DEFAULT 0,
    annulreserv    boolean NOT NULL DEFAULT false,
    datenotime     boolean NOT NULL DEFAULT false,
    cpnumero       text NOT NULL DEFAULT '',
    flgnostock     boolean NOT NULL DEFAULT false,
    moderemise     smallint NOT NULL DEFAULT -1,
    datemodif      timestamptz
);

-- Document headers: one row per document of any kind (invoices, credit notes, transfers,
-- payments, orders...). typex is the document kind, codecat_id its document category.
-- A deleted document keeps its row with datesuppression set; every program query ignores such
-- rows. Editors remember the row's xmin when they open a document and compare it, under a row
-- lock, when they save, so that a document changed on another workstation is not overwritten.
CREATE TABLE IF NOT EXISTS facture (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    typex            integer NOT NULL CHECK (typex > 0 AND typex < 100),
    codecat_id       uuid,
    numfact          text NOT NULL DEFAULT '',
    datefact         timestamp NOT NULL DEFAULT localtimestamp,
    codecli_id       uuid,
    coderep_id       uuid,
    commercial_id    uuid,
    mag_id           uuid,
    magdest_id       uuid,
    modereglement    text NOT NULL DEFAULT '',
    codereglement_id uuid,
    codecatprix_id   uuid,
    montantht        double precision NOT NULL DEFAULT 0,
    remise           double precision NOT NULL DEFAULT 0,
    ttc              double precision NOT NULL DEFAULT 0,
    montantpaye      double precision NOT NULL DEFAULT 0,
    datedeclare      timestamp,
    dated3           timestamp,
    d3num            text NOT NULL DEFAULT '',
    d3tva            double precision NOT NULL DEFAULT 0,
    d3cours          double precision NOT NULL DEFAULT 0,
    d3ht             double precision NOT NULL DEFAULT 0,
    gpslatitude      double precision NOT NULL DEFAULT 0,
    gpslongitude     double precision NOT NULL DEFAULT 0,
    bondecommande    text NOT NULL DEFAULT '',
    designation      text NOT NULL DEFAULT '',
    ref1             text NOT NULL DEFAULT '',
    ref2             text NOT NULL DEFAULT '',
    ref3             text NOT NULL DEFAULT '',
    ref4             text NOT NULL DEFAULT '',
    ref5             text NOT NULL DEFAULT '',
    nomgen           text NOT NULL DEFAULT '',
    adrgen           text NOT NULL DEFAULT '',
    telgen           text NOT NULL DEFAULT '',
    offrevalidite    text NOT NULL DEFAULT '',
    delailivraison   text NOT NULL DEFAULT '',
    modelivraison    text NOT NULL DEFAULT '',
    datecreation     timestamptz NOT NULL DEFAULT now(),
    datemodif        timestamptz,
    datesuppression  timestamptz,
    -- Numbering columns of documents: the counter value the number was made from, the node that
    -- made the document, its exercise.
    numfactcompteur  integer,
    noeud            text NOT NULL DEFAULT public.get_current_noeud(),
    codeperiode_id   uuid,
    tva              numeric(18, 2) NOT NULL DEFAULT 0,
    metadata         jsonb,
    iduser_id        uuid,
    idcession_id     uuid,
    codecatpayrem_id uuid,
    taxe             double precision NOT NULL DEFAULT 0,
    timbre           double precision NOT NULL DEFAULT 0,
    monaieversee     double precision NOT NULL DEFAULT 0,
    monaierendue     double precision NOT NULL DEFAULT 0,
    numfactlie       text NOT NULL DEFAULT '',
    datefournis      timestamp,
    verrou           boolean NOT NULL DEFAULT false,
    commission       double precision NOT NULL DEFAULT 0,
    accuserecept     boolean NOT NULL DEFAULT false,
    monnaie          text NOT NULL DEFAULT '',
    totaldevise      double precision NOT NULL DEFAULT 0,
    transport        double precision NOT NULL DEFAULT 0,
    transittht       double precision NOT NULL DEFAULT 0,
    transittva       double precision NOT NULL DEFAULT 0,
    datetransit      timestamp,
    codetransit      integer,
    autrechargeht    double precision NOT NULL DEFAULT 0,
    autrechargetva   double precision NOT NULL DEFAULT 0,
    numfour          text NOT NULL DEFAULT '',
    codevehic_id     uuid,
    vehicdatentree   timestamp,
    vehicdatesortie  timestamp,
    vehickilometre   double precision NOT NULL DEFAULT 0,
    vehicetat        text NOT NULL DEFAULT '',
    reparation       text NOT NULL DEFAULT '',
    nbecheances      integer,
    nbjoursech       integer,
    payremise        double precision NOT NULL DEFAULT 0,
    chqescompte      boolean NOT NULL DEFAULT false,
    dateesc          timestamp,
    codetft          integer,
    cpnumero         text NOT NULL DEFAULT '',
    cpauxilier       text NOT NULL DEFAULT '',
    taic             boolean NOT NULL DEFAULT false,
    stkinvent        boolean NOT NULL DEFAULT false,
    transfere        boolean NOT NULL DEFAULT false,
    flgoldvers       boolean NOT NULL DEFAULT false,
    oldmontantht     double precision NOT NULL DEFAULT 0,
    adresselivraison text NOT NULL DEFAULT '',
    numbcom          text NOT NULL DEFAULT '',
    -- The first export of the document through an export script: when, by whom (documents_exportes).
    exporte          boolean NOT NULL DEFAULT false,
    dateexport       timestamptz,
    userexport_id    uuid
);
-- The documents of some kinds over some dates, with what the dashboards sum of each: their totals
-- read the index alone (an index-only scan), never the wide rows.
DROP INDEX IF EXISTS facture_typex_datefact;
CREATE INDEX IF NOT EXISTS facture_typex_datefact_totaux ON facture (typex, datefact)
    INCLUDE (codecat_id, mag_id, codecli_id, commercial_id, coderep_id, montantht) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_codecli ON facture (codecli_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_numero ON facture (codeperiode_id, numfact) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_compteur ON facture (codecat_id, codeperiode_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_codecat ON facture (codecat_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_coderep ON facture (coderep_id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_codecat_datefact ON facture (codecat_id, datefact);
CREATE INDEX IF NOT EXISTS facture_codereglement ON facture (codereglement_id) WHERE datesuppression IS NULL;
-- A supplier's purchases, newest first in the order its article links take their last price: the
-- link of one article is found by walking them down to the first that has the article.
CREATE INDEX IF NOT EXISTS facture_achats_fournisseur ON facture (codecli_id, datefact, numfact COLLATE "C")
    WHERE typex IN (3, 5) AND datesuppression IS NULL;
-- The documents list in each of its three orders (by date and number; newest created first;
-- newest modified first), the document's key last: its first page is read down the index at
-- once instead of sorting every live document first.
CREATE INDEX IF NOT EXISTS facture_liste_date ON facture (datefact, numfact, id) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_liste_creation ON facture (datecreation DESC NULLS LAST, datefact, numfact, id)
    WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS facture_liste_modif
    ON facture ((coalesce(datemodif, datecreation)) DESC NULLS LAST, datefact, numfact, id)
    WHERE datesuppression IS NULL;
-- Documents of a session, for its grids and totals.
CREATE INDEX IF NOT EXISTS facture_session ON facture (idcession_id) WHERE idcession_id IS NOT NULL;

-- A link category (catlienfacture) names a main document category (catfact_id) and its kind
-- (typex: 10 transit charges, 11 customs D3/D10, 12 purchase or other charges, 13 production
-- charges...); its doclienfacture rows name the document categories whose documents may be
-- linked to it (catfact_id). A charge category that no doclienfacture row names is an indirect
-- charge.
CREATE TABLE IF NOT EXISTS catlienfacture (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    typex       smallint NOT NULL,
    categorie   text NOT NULL DEFAULT '',
    catfact_id  uuid REFERENCES catfacture (id) ON DELETE CASCADE,
    -- Whether the category's charges are split by quantity (otherwise by value).
    charquant   boolean DEFAULT false,
    -- The side of an order-to-delivery link a category takes ('L' the ordering documents, 'R' the
    -- deliveries), read when a document chooses the link category it follows its order under.
    grpos       text,
    iduser_id   uuid,
    typeliendoc integer REFERENCES typeliendoc (id) ON DELETE SET NULL,
    catcompte   integer DEFAULT 0,
    observation text DEFAULT '',
    flag        text DEFAULT ''
);
CREATE INDEX IF NOT EXISTS catlienfacture_typeliendoc ON catlienfacture (typeliendoc);

-- The document categories (catfact_id) whose documents may be linked under a link category
-- (codecat_id).
CREATE TABLE IF NOT EXISTS doclienfacture (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    typex         smallint NOT NULL,
    codecat_id    uuid NOT NULL REFERENCES catlienfacture (id) ON DELETE CASCADE,
    catfact_id    uuid NOT NULL REFERENCES catfacture (id) ON DELETE CASCADE,
    -- Documents of different third parties are accepted in one transfer.
    flgclientdiff boolean NOT NULL DEFAULT false,
    grpos         text,
    iduser_id     uuid,
    tremise       boolean NOT NULL DEFAULT false,
    flgnumfactlie boolean NOT NULL DEFAULT false,
    observation   text DEFAULT ''
);
CREATE INDEX IF NOT EXISTS doclienfacture_catfact ON doclienfacture (catfact_id);

-- Links between documents: the copied document (a charge, a delivery...) and the document it
-- is attached to.
CREATE TABLE IF NOT EXISTS lienfact (
    id               uuid PRIMARY KEY DEFAULT uuidv7(),
    codefactcopie_id uuid,
    codefactcolle_id uuid,
    codeperiode_id   uuid,
    datesuppression  timestamptz,
    iduser_id        uuid,
    datecreation     timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS lienfact_colle ON lienfact (codefactcolle_id);
CREATE INDEX IF NOT EXISTS lienfact_copie ON lienfact (codefactcopie_id);

-- The links as groups: one group per receiving document and link category that applies to it
-- (the category names the receiving document's category and, through doclienfacture, the
-- category of the linked one). Each member of a group (the receiving document and every linked
-- document) has one row. Live links between live documents only; codecolle_id is the receiving
-- document, by which the rows are rebuilt.
CREATE TABLE IF NOT EXISTS lienfactmvt (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    codegrp        uuid,
    codefact_id    uuid,
    codecat_id     uuid,
    typex          smallint,
    codecolle_id   uuid,
    grpos          char(1),
    codeperiode_id uuid
);
CREATE UNIQUE INDEX IF NOT EXISTS lienfactmvt_membre ON lienfactmvt (codegrp, codefact_id);
CREATE INDEX IF NOT EXISTS lienfactmvt_fact ON lienfactmvt (codefact_id, typex);
-- Which side of its group a member stands on, blank meaning the ordered side: the orders'
-- follow-up filters on it, and without figures on the expression the planner takes it for a
-- rare value and picks nested loops over every order.
CREATE STATISTICS IF NOT EXISTS lienfactmvt_cote ON (coalesce(nullif(btrim(grpos), ''), 'L')) FROM lienfactmvt;
CREATE INDEX IF NOT EXISTS lienfactmvt_colle ON lienfactmvt (codecolle_id);
CREATE INDEX IF NOT EXISTS lienfactmvt_codegrp ON lienfactmvt (codegrp);
CREATE INDEX IF NOT EXISTS lienfactmvt_codecat ON lienfactmvt (codecat_id, codegrp);

-- The number of deliveries made from an order.
CREATE TABLE IF NOT EXISTS grpcomliv (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codecommande_id uuid,
    nblivraisons    integer NOT NULL DEFAULT 0,
    datemaj         timestamptz NOT NULL DEFAULT now()
);
CREATE UNIQUE INDEX IF NOT EXISTS grpcomliv_commande ON grpcomliv (codecommande_id);

-- The lines. A deleted line keeps its row with datesuppression set.
CREATE TABLE IF NOT EXISTS listfacture (
    id                   uuid PRIMARY KEY DEFAULT uuidv7(),
    typex                smallint,
    codefact_id          uuid,
    codeperiode_id       uuid,
    codeart_id           uuid,
    codemark_id          uuid,
    codecatprix_id       uuid,
    mag_id               uuid,
    magdest_id           uuid,
    lot_id               uuid,
    quantunite           double precision,
    quantcarton          double precision,
    quantsachet          double precision,
    quantpalette         double precision,
    quantgratuite        double precision,
    quantite             double precision,
    montantht            double precision,
    montantcharge        double precision,
    chargeglobale        double precision,
    totaltva             double precision,
    totaltaxe            double precision,
    totalrem             double precision,
    qutcarton            double precision,
    qutsachet            double precision,
    qutpalette           double precision,
    qutgratuite          double precision,
    prixuht              double precision,
    remise               double precision,
    remisequt            double precision,
    tva                  double precision,
    taxe                 double precision,
    cump                 double precision,
    puachat              double precision,
    cuachat              double precision,
    puadevise            double precision,
    datepuachat          timestamp,
    derdatesort          timestamp,
    stocksecurite        double precision,
    inventaire           double precision,
    libelle              text,
    datesaisie           timestamp,
    poids                double precision,
    volume               double precision,
    numinvent            text,
    nordre               integer,
    nordredup            integer,
    remisepglob          double precision,
    flgoldvers           boolean,
    codefactartcompos_id uuid,
    codeartcompos_id     uuid,
    compquantunite       double precision,
    compquantcarton      double precision,
    compqutcarton        double precision,
    complargeur          double precision,
    complongueur         double precision,
    comphauteur          double precision,
    compnombre           double precision,
    compquantite         double precision,
    comptaux             double precision,
    compcoeff            double precision,
    comptype             smallint,
    compauto             boolean,
    numdoc               text,
    quantfact            double precision,
    quantrecu            double precision,
    quantavar            double precision,
    quantconf            double precision,
    quantest             double precision,
    quntcomm             double precision,
    quntlivree           double precision,
    quntrest             double precision,
    reffour              text,
    desfour              text,
    puafour              double precision,
    thtdevise            double precision,
    totalpoids           double precision,
    totalvolume          double precision,
    totaltaxeunip        double precision,
    totaltaxeuniq        double precision,
    totaltaxepoids       double precision,
    totaltaxevolume      double precision,
    cuadinar             double precision,
    taxeunip             double precision,
    taxeuniq             double precision,
    taxepoids            double precision,
    taxevolume           double precision,
    largeur              double precision,
    longueur             double precision,
    hauteur              double precision,
    nombre               double precision,
    idxi                 double precision,
    idxf                 double precision,
    noidx                integer,
    dateentree           timestamp,
    datesortie           timestamp,
    poidsvide            double precision,
    poidscharge          double precision,
    info1                text,
    info2                text,
    info3                text,
    numserie             text,
    qutmax               double precision,
    cliartpayrem         integer,
    artcliremise         double precision,
    commisval            double precision,
    commistaux           double precision,
    codetva_id           uuid,
    datecreation         timestamptz,
    datemodif            timestamptz,
    noeud                text,
    datesuppression      timestamptz
);
CREATE INDEX IF NOT EXISTS listfacture_fact ON listfacture (codefact_id, typex) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS listfacture_art ON listfacture (codeart_id) WHERE datesuppression IS NULL;
-- the last line of an article in one document
CREATE INDEX IF NOT EXISTS listfacture_document_art ON listfacture (codefact_id, codeart_id, id)
    WHERE datesuppression IS NULL;
-- every line of a document, deleted ones too: what the stock rules follow at commit, and what goes with a
-- document erased
CREATE INDEX IF NOT EXISTS listfacture_document ON listfacture (codefact_id);
CREATE INDEX IF NOT EXISTS listfacture_compos ON listfacture (codefactartcompos_id)
    WHERE datesuppression IS NULL AND codefactartcompos_id IS NOT NULL;

-- Link groups: each group has a row of its own, and each member tells whether it orders (L) or
-- delivers (R) and carries the period of its document. The position comes from the link
-- category when it gives one (the rebuild writes it); otherwise from the kind of the document
-- (orders are kinds 29 and 30).
CREATE TABLE IF NOT EXISTS grp_liaison (
    id     uuid PRIMARY KEY DEFAULT uuidv7(),
    numero bigint GENERATED BY DEFAULT AS IDENTITY
);

-- The rights of the user groups on document categories (dra_facture) are a view of the groups'
-- rights documents (fonctions/utilisateurs.sql).

-- The carrier of a document: at most one live link per document, older links ended
-- (datesuppression) when the carrier changes or is removed.
CREATE TABLE IF NOT EXISTS lien_fact_transport (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codefact_id     uuid,
    codetran_id     uuid,
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datesuppression timestamptz
);
CREATE INDEX IF NOT EXISTS lien_fact_transport_doc ON lien_fact_transport (codefact_id) WHERE datesuppression IS NULL;

-- Categories of taxes other than VAT that documents may carry (stamp duty, parafiscal taxes).
-- typex is how the tax is computed: 1 one amount per article, 2 per quantity of the article, 3 on
-- the article's amount before tax, 4 on its amount with tax, 5 one amount per invoice, 6 on the
-- invoice's amount before tax, 7 on its amount with tax (0: none chosen); taxe its value;
-- tvaapres whether the VAT is computed after it; flag an identity tag for the reports' filters.
CREATE TABLE IF NOT EXISTS taxes (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    lib         text NOT NULL DEFAULT '',
    observation text,
    iduser_id   uuid,
    typex       smallint NOT NULL DEFAULT 1,
    taxe        double precision DEFAULT 0,
    tvaapres    boolean,
    flag        text
);

-- Document shortcuts: a named way to start a new document of a category, optionally for a third
-- party and from a model document (a document of kind 23), with a description, a colour (red in
-- the low byte), a keyboard shortcut (virtual-key code in the low byte, 0x2000 Shift, 0x4000
-- Ctrl, 0x8000 Alt; 0 none) and the barcode, cash-register and start-up switches.
CREATE TABLE IF NOT EXISTS racdocuments (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    nom           text NOT NULL DEFAULT '',
    catfact_id    uuid,
    iduser_id     uuid,
    codecli_id    uuid,
    codefact_id   uuid,
    flgcodebarres boolean DEFAULT false,
    hint          text,
    couleur       integer,
    hotkey        integer DEFAULT 0,
    flgcaissier   boolean DEFAULT false,
    flgdemarrage  boolean DEFAULT false
);
