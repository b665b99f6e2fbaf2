-- Third parties (clients, suppliers, representatives, stores...: typex, the kind), their
-- categories, discounts and photos, and their accounts: one movement per document that moves an
-- account, and the balance of each account.

-- Categories of third parties.
CREATE TABLE IF NOT EXISTS catclient (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie      text NOT NULL DEFAULT '',
    typex          integer NOT NULL DEFAULT 0,
    cpnumero       text NOT NULL DEFAULT '',
    -- The code format of the category's third parties ("CL#####" when empty or blank).
    fmtcode        text,
    mag_id         uuid,
    noeud          text,
    observation    text,
    flgpontbascule boolean,
    flag           text,
    usecompteur    boolean,
    datemodif      timestamptz,
    -- The oldest category of a kind is its default one (new employee files take the oldest of kind 7).
    datecreation   timestamptz NOT NULL DEFAULT now()
);

-- Discount categories: the rate, and "O" in toutcli / toutart / verrou for every client, every
-- article, and a discount the user may not change.
CREATE TABLE IF NOT EXISTS catpayrem (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie text NOT NULL DEFAULT '',
    remise    double precision NOT NULL DEFAULT 0,
    toutcli   text NOT NULL DEFAULT 'N',
    toutart   text NOT NULL DEFAULT 'N',
    verrou    text NOT NULL DEFAULT 'N',
    typex     integer NOT NULL DEFAULT 0
);

-- Account categories of third parties; catfactinit_id is the document category of their opening
-- balances.
CREATE TABLE IF NOT EXISTS catcomptecli (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie      text NOT NULL DEFAULT '',
    catfactinit_id uuid,
    observation    text,
    iduser_id      uuid,
    -- A tag the report queries filter on.
    flag           text
);

-- Third parties. A deleted one keeps its row with datesuppression set.
CREATE TABLE IF NOT EXISTS client (
    id                 uuid PRIMARY KEY DEFAULT uuidv7(),
    raisonsociale      text NOT NULL DEFAULT '',
    typex              integer NOT NULL DEFAULT 0,
    iscommercial       boolean NOT NULL DEFAULT false,
    datesuppression    timestamp,
    codeclient         text NOT NULL DEFAULT '',
    adresse            text NOT NULL DEFAULT '',
    codecat_id         uuid,
    mag_id             uuid,
    codecatprix_id     uuid,
    codereglement_id   uuid,
    ville              text NOT NULL DEFAULT '',
    commune            text NOT NULL DEFAULT '',
    pays               text NOT NULL DEFAULT '',
    monnaie            text NOT NULL DEFAULT '',
    cpnumero           text NOT NULL DEFAULT '',
    cpauxilier         text NOT NULL DEFAULT '',
    observation        text NOT NULL DEFAULT '',
    regcom             text NOT NULL DEFAULT '',
    matfiscal          text NOT NULL DEFAULT '',
    artimpos           text NOT NULL DEFAULT '',
    nis                text NOT NULL DEFAULT '',
    activite           text NOT NULL DEFAULT '',
    soldemax           double precision NOT NULL DEFAULT 0,
    iduser_id          uuid,
    codepostal         text NOT NULL DEFAULT '',
    rib                text NOT NULL DEFAULT '',
    lieu               text NOT NULL DEFAULT '',
    tel                text NOT NULL DEFAULT '',
    contacter          text NOT NULL DEFAULT '',
    taic               boolean NOT NULL DEFAULT false,
    remisemax          double precision NOT NULL DEFAULT 0,
    recherche1         text NOT NULL DEFAULT '',
    recherche2         text NOT NULL DEFAULT '',
    segmentation       text NOT NULL DEFAULT '',
    email              text NOT NULL DEFAULT '',
    siteweb            text NOT NULL DEFAULT '',
    flag               text NOT NULL DEFAULT '',
    datevalid          timestamp,
    datedebvalid       timestamp,
    gpslatitude        double precision NOT NULL DEFAULT 0,
    gpslongitude       double precision NOT NULL DEFAULT 0,
    flgupdcmptcli      boolean NOT NULL DEFAULT false,
    codeabarres        text NOT NULL DEFAULT '',
    identite           text NOT NULL DEFAULT '',
    vehicule           text NOT NULL DEFAULT '',
    ptac               double precision NOT NULL DEFAULT 0,
    tare               double precision NOT NULL DEFAULT 0,
    matricule_tracteur text NOT NULL DEFAULT '',
    matricule_remorque text NOT NULL DEFAULT '',
    matricule_porteur  text NOT NULL DEFAULT '',
    banni              text NOT NULL DEFAULT '',
    -- The node that made the record: codes are unique per kind and node among live third parties.
    noeud              text NOT NULL DEFAULT public.get_current_noeud(),
    datecreation       timestamptz NOT NULL DEFAULT now(),
    isactif            boolean NOT NULL DEFAULT true,
    datemodif          timestamptz,
    nomcom             text,
    prenomcom          text,
    marque             text,
    matricule          text,
    chassis            text,
    typev              text,
    -- A representative stands for the clients whose coderep_id names it ('O'); the documents of those
    -- clients also move the representative's own account (comptemvt.isrep).
    isrepresentant     text NOT NULL DEFAULT 'N',
    coderep_id         uuid
);
-- A live third party's code is unique per kind and node, empty codes aside: the unique index
-- client_code_unique (typex, codeclient, noeud) is made by mise_a_jour.sql, which first reports the
-- doubles a dossier may already hold and keeps the plain index client_code until they are mended.
CREATE INDEX IF NOT EXISTS client_typex_vivants ON client (typex, raisonsociale) WHERE datesuppression IS NULL;
CREATE INDEX IF NOT EXISTS client_coderep ON client (coderep_id) WHERE datesuppression IS NULL;

-- Discount of a discount category for one article and/or one client (which key counts follows
-- the category's toutcli / toutart).
CREATE TABLE IF NOT EXISTS cliartpayrem (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id uuid,
    codeart_id uuid,
    codecli_id uuid,
    remise     double precision NOT NULL DEFAULT 0,
    -- The user who wrote the discount.
    iduser_id  uuid
);
CREATE INDEX IF NOT EXISTS cliartpayrem_cat_art ON cliartpayrem (codecat_id, codeart_id);
CREATE INDEX IF NOT EXISTS cliartpayrem_cat_cli ON cliartpayrem (codecat_id, codecli_id);
-- One discount per category, client and article (an empty key counts as one value): the
-- documents read a single rate for each.
CREATE UNIQUE INDEX IF NOT EXISTS cliartpayrem_cle ON cliartpayrem (codecat_id, codecli_id, codeart_id)
    NULLS NOT DISTINCT;

-- Third parties marked inactive for one exercise (no longer offered for input there): one live
-- row per third party and exercise; a third party without one is active.
CREATE TABLE IF NOT EXISTS nonactifclient (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    datecreation    timestamptz NOT NULL DEFAULT now(),
    iduser_id       uuid,
    codeperiode_id  uuid NOT NULL,
    codecli_id      uuid NOT NULL,
    datesuppression timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS nonactifclient_periode_cli ON nonactifclient (codeperiode_id, codecli_id)
    WHERE datesuppression IS NULL;

-- The sales representative (a third party) who follows a client.
CREATE TABLE IF NOT EXISTS lienclicom (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    codecli_id      uuid,
    commercial_id   uuid,
    datesuppression timestamptz
);
CREATE INDEX IF NOT EXISTS lienclicom_cli ON lienclicom (codecli_id) WHERE datesuppression IS NULL;
-- The clients a commercial follows, for the list filtered on one commercial.
CREATE INDEX IF NOT EXISTS lienclicom_commercial ON lienclicom (commercial_id) WHERE datesuppression IS NULL;

-- The photo of a third party (one live row per third party; deletion is soft).
CREATE TABLE IF NOT EXISTS media_client (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    client_id       uuid,
    image           bytea,
    datecreation    timestamptz NOT NULL DEFAULT now(),
    datesuppression timestamptz
);
CREATE INDEX IF NOT EXISTS media_client_client ON media_client (client_id) WHERE datesuppression IS NULL;

-- Which payment categories (catfact_id) serve an account category of third parties (codecat_id).
CREATE TABLE IF NOT EXISTS doccomptecli (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    codecat_id   uuid,
    catfact_id   uuid,
    iduser_id    uuid,
    -- The document kind, copied from the category when the rule is made.
    typex        smallint,
    -- Whether the documents move the account by their amount ("Facture") and by what was paid
    -- with them ("Paiement"); empty: the default of the kind (fonctions/tiers.sql).
    mvtcomptclif boolean,
    mvtcomptclip boolean,
    observation  text
);
CREATE INDEX IF NOT EXISTS doccomptecli_codecat ON doccomptecli (codecat_id);
CREATE INDEX IF NOT EXISTS doccomptecli_catfact ON doccomptecli (catfact_id);

-- One movement per live document that moves a third party's account (debit: what the third party
-- owes more, credit: what it owes less), for the third party itself and, when the document names
-- another one as representative, for the representative's own account (isrep). Kept by statement
-- triggers on the documents, so that a bulk write recalculates each touched balance once.
CREATE TABLE IF NOT EXISTS comptemvt (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    codefact_id    uuid,
    codecli_id     uuid,
    codeperiode_id uuid,
    catcompte_id   uuid,
    isrep          boolean NOT NULL DEFAULT false,
    datemvt        timestamp,
    debit          numeric(18, 2) NOT NULL DEFAULT 0,
    credit         numeric(18, 2) NOT NULL DEFAULT 0,
    -- The cash the document brought in (a payment, or what was paid with an invoice).
    montantpaye    numeric(18, 2) NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS comptemvt_codefact ON comptemvt (codefact_id);
CREATE INDEX IF NOT EXISTS comptemvt_compte ON comptemvt (codecli_id, codeperiode_id, catcompte_id, isrep);
CREATE INDEX IF NOT EXISTS comptemvt_periode_compte ON comptemvt (codeperiode_id, catcompte_id, codecli_id);

-- The balance of each third party, exercise, account category and isrep, with the date of its
-- last movement; kept with comptemvt. Amounts of movements and balances are kept to the cent in
-- numeric: a sum of many of them stays exact.
CREATE TABLE IF NOT EXISTS soldeactuel (
    id             uuid PRIMARY KEY DEFAULT uuidv7(),
    codecli_id     uuid,
    codeperiode_id uuid,
    catcompte_id   uuid,
    isrep          boolean NOT NULL DEFAULT false,
    solde          numeric(18, 2) NOT NULL DEFAULT 0,
    datemvt        timestamp,
    -- The balance of an account as the session control reads it.
    soldefinal     numeric(18, 2) GENERATED ALWAYS AS (solde) STORED
);
CREATE UNIQUE INDEX IF NOT EXISTS soldeactuel_compte ON soldeactuel (codecli_id, codeperiode_id, catcompte_id, isrep)
    NULLS NOT DISTINCT;
