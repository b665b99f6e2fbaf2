-- The dossier itself: its schema version, the company, the exercises, the per-user settings of
-- windows and grids, the journal of operations, the home page's recent items, code counters and
-- the background tasks' runs.

-- The version of each component of the schema ('dossier').
CREATE TABLE IF NOT EXISTS velmor_schema (
    composant text PRIMARY KEY,
    version   integer NOT NULL,
    datemodif timestamptz NOT NULL DEFAULT now()
);

-- Exercises (accounting periods): the active one is the session's default CODEPERIODE; a closed
-- one (cloture) takes no more documents.
CREATE TABLE IF NOT EXISTS periodeclotures (
    id      uuid PRIMARY KEY DEFAULT uuidv7(),
    nom     text NOT NULL DEFAULT '',
    datedeb timestamp,
    datefin timestamp,
    actif   boolean NOT NULL DEFAULT false,
    cloture boolean NOT NULL DEFAULT false,
    -- The period's accounting is closed: its pieces are frozen and its opening entries made.
    compta_cloture      boolean NOT NULL DEFAULT false,
    -- Months are locked in order: no piece may be dated on or before this day.
    compta_verrou_mois  date,
    -- When and by whom the accounting was closed.
    compta_cloture_le   timestamptz,
    compta_cloture_par  uuid,
    -- The opening piece that the accounting closing made in the next exercise.
    compta_anouveaux_id uuid
);

-- Per-user screen settings: one row per user, window or frame class (nom) and category GUID
-- (cat), with numbered values of each kind and the saved layouts of grids and bars.
CREATE TABLE IF NOT EXISTS saveparamfenetres (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser        uuid NOT NULL,
    nom           text NOT NULL,
    cat           uuid NOT NULL,
    val1          double precision,
    val2          double precision,
    val3          double precision,
    val4          double precision,
    val5          double precision,
    val6          double precision,
    val7          double precision,
    idx0          integer,
    idx1          integer,
    idx2          integer,
    idx3          integer,
    idx4          integer,
    idx5          integer,
    idx6          integer,
    idx7          integer,
    idx8          integer,
    idx9          integer,
    idxa          integer,
    idxb          integer,
    idxc          integer,
    idxd          integer,
    idxe          integer,
    idxf          integer,
    st1           text,
    st2           text,
    st3           text,
    st4           text,
    st5           text,
    st6           text,
    st7           text,
    dt1           timestamp,
    dt2           timestamp,
    dt3           timestamp,
    dt4           timestamp,
    dt5           timestamp,
    dt6           timestamp,
    dt7           timestamp,
    nameblob      bytea,
    vuesblob      bytea,
    vuestate      bytea,
    popupvues     bytea,
    dico          bytea,
    barmanager    bytea,
    layoutcontrol bytea,
    CONSTRAINT saveparamfenetres_user_nom_cat UNIQUE (iduser, nom, cat)
);

-- The conditional-formatting rules of grids per user, frame class and integer category.
CREATE TABLE IF NOT EXISTS conditionsformat (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id uuid NOT NULL,
    nom       text NOT NULL,
    cat       integer NOT NULL DEFAULT 0,
    nameblob  bytea,
    CONSTRAINT conditionsformat_user_nom_cat UNIQUE (iduser_id, nom, cat)
);

-- Events a user registered for (alerts of the main window).
CREATE TABLE IF NOT EXISTS registevent (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser       uuid NOT NULL,
    event        text NOT NULL DEFAULT '',
    datecreation timestamptz NOT NULL DEFAULT now()
);

-- The company the dossier keeps the books of: one row.
CREATE TABLE IF NOT EXISTS entreprise (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    nom       text NOT NULL DEFAULT '',
    versionno integer NOT NULL DEFAULT 0,
    -- The company's tax identification number (NIF), as the tax statements and the accounting
    -- export carry it; empty until it is entered.
    nif       text NOT NULL DEFAULT '',
    -- The company record of the settings: who made it, when, on which node; names, addresses and
    -- contacts (up to three of each), the fiscal identifiers, bank references, free labels printed
    -- on documents, the program version announced to the workstations, and the stores whose stock
    -- is kept in step with the current stock: "(" then each store's id in braces, comma-separated,
    -- then ")". Unbounded: a dossier may synchronise every store it has.
    iduser_id     uuid,
    datecreation  timestamp,
    datemodif     timestamp,
    noeud         varchar(50),
    nom1          varchar(512),
    nom2          varchar(512),
    nom3          varchar(512),
    adresse1      varchar(512),
    adresse2      varchar(512),
    adresse3      varchar(512),
    tel1          varchar(45),
    tel2          varchar(45),
    tel3          varchar(45),
    fax1          varchar(45),
    fax2          varchar(45),
    fax3          varchar(45),
    email1        varchar(45),
    email2        varchar(45),
    email3        varchar(45),
    web1          varchar(45),
    web2          varchar(45),
    web3          varchar(45),
    capitalsocial varchar(45),
    matfiscal     varchar(45),
    artimpos      varchar(45),
    regcom        varchar(45),
    nis           varchar(45),
    rib1          varchar(45),
    rib2          varchar(45),
    rib3          varchar(45),
    rib4          varchar(45),
    rib5          varchar(45),
    lib1          varchar(512),
    lib2          varchar(512),
    lib3          varchar(512),
    lib4          varchar(512),
    lib5          varchar(512),
    newversion    varchar(15),
    urlnewversion varchar(512),
    magsynchro    text
);

-- The company's logos, one row per logo number (1 to 3) that holds a picture; a cleared logo's
-- row goes.
CREATE TABLE IF NOT EXISTS entreprise_media (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    entreprise_id uuid NOT NULL,
    logo_no       smallint NOT NULL CHECK (logo_no BETWEEN 1 AND 3),
    image         bytea,
    datecreation  timestamp NOT NULL DEFAULT localtimestamp,
    datemodif     timestamp,
    CONSTRAINT entreprise_media_logo UNIQUE (entreprise_id, logo_no)
);

-- Code and number counters: the last value given per node, format, tag and year (annee 0 for a
-- format without a year).
CREATE TABLE IF NOT EXISTS compteur_code (
    noeud  text    NOT NULL DEFAULT '',
    fmt    text    NOT NULL,
    tag    text    NOT NULL DEFAULT '',
    annee  integer NOT NULL DEFAULT 0,
    valeur integer NOT NULL DEFAULT 0,
    PRIMARY KEY (noeud, fmt, tag, annee)
);

-- The history of records: one row per operation on a record (uidtable), by a user.
CREATE TABLE IF NOT EXISTS journal (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    datecreation   timestamptz NOT NULL DEFAULT now(),
    typeoper       integer NOT NULL DEFAULT 0,
    description    text NOT NULL DEFAULT '',
    iduser_id      uuid,
    uidtable       uuid,
    -- Which table (typetable: 1 connexion, 2 documents, 3 articles, 4 third parties, 5 prices,
    -- 6 discounts, 7 sessions) and, for the field user's entries, the session and workstation node
    -- they were made in.
    typetable      integer NOT NULL DEFAULT 0,
    idcession_id   uuid,
    codeperiode_id uuid,
    noeud          text DEFAULT public.get_current_noeud(),
    -- The row as it is after the change (before it, for an erasure).
    contenu        jsonb
);
CREATE INDEX IF NOT EXISTS journal_uidtable ON journal (uidtable, datecreation);
CREATE INDEX IF NOT EXISTS journal_session ON journal (idcession_id) WHERE idcession_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS journal_utilisateur ON journal (iduser_id, datecreation) WHERE idcession_id IS NULL;
-- The operations log of one exercise, newest first.
CREATE INDEX IF NOT EXISTS journal_periode ON journal (codeperiode_id, datecreation DESC);

-- Recent and favourite items, per PostgreSQL role (each user logs in under a role of their own).
CREATE TABLE IF NOT EXISTS accueil_element (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    utilisateur text NOT NULL DEFAULT current_user,
    nature      text NOT NULL CHECK (nature IN ('document', 'tiers', 'article')),
    objet_id    uuid NOT NULL,
    favori      boolean NOT NULL DEFAULT false,
    dateacces   timestamptz NOT NULL DEFAULT clock_timestamp(),
    UNIQUE (utilisateur, nature, objet_id)
);

-- The regenerations that the background tasks run: stock, third parties' accounts, treasury,
-- document links and the supplier-article table. Each records its run and its period in
-- taches_executions; a row of taches_reglages makes one wait (on advisory lock 7140, held by
-- whoever must see it running) or fail with a message.
CREATE TABLE IF NOT EXISTS taches_executions (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    routine     text NOT NULL DEFAULT '',
    codeperiode uuid,
    dateexec    timestamptz NOT NULL DEFAULT clock_timestamp()
);

-- What a background routine does when it starts: wait, or fail with the message.
CREATE TABLE IF NOT EXISTS taches_reglages (
    routine text PRIMARY KEY,
    mode    text NOT NULL DEFAULT '',
    message text
);
