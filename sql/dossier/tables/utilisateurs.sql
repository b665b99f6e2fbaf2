-- Users and their groups. The rights of a group are one document (access) whose entries name
-- categories of other tables (articles, third parties, documents, treasury, reports, lists,
-- exports); reading it keeps an entry only while its category still exists, and the periods'
-- rights list every row of PERIODECLOTURES.

-- User groups with their rights document.
CREATE TABLE IF NOT EXISTS usergroups (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    nom          text NOT NULL DEFAULT '',
    access       jsonb,
    masquerachat boolean NOT NULL DEFAULT false,
    -- The group's home page model: only the differences from the built-in default home; NULL
    -- follows the default.
    accueil      jsonb,
    datemodif    timestamptz,
    -- Global controls of the group's users: no change of a document's entry date, negative
    -- stock allowed, the period they may look at (dates, or a number of days before today) and
    -- the depot they are tied to (NULL: every depot).
    notmodifdate   boolean NOT NULL DEFAULT false,
    autoristockneg boolean NOT NULL DEFAULT false,
    periodedeb     timestamp,
    periodefin     timestamp,
    nbjours        smallint,
    artdepot_id    uuid
);

-- The users of the dossier: each logs in under the PostgreSQL role named username (unique without
-- regard to case), belongs to a group and may be tied to a store, depot, client category and
-- commercial, with the period and working hours they may enter documents in.
CREATE TABLE IF NOT EXISTS utilisateurs (
    id                uuid PRIMARY KEY DEFAULT uuidv7(),
    username          text NOT NULL,
    nom               text NOT NULL DEFAULT '',
    usergroup_id      uuid REFERENCES usergroups (id),
    actif             boolean DEFAULT true,
    administrateur    boolean DEFAULT false,
    notmodifdate      boolean DEFAULT false,
    autoristockneg    boolean DEFAULT false,
    periodedeb        date,
    periodefin        date,
    nbjours           integer,
    mag_id            uuid,
    artdepot_id       uuid,
    catclient_id      uuid,
    datedeb           date,
    datefin           date,
    platform          text,
    cessionuser       integer,
    suivigps          boolean,
    controleurcession boolean,
    heuretravdeb      timestamp,
    heuretravfin      timestamp,
    commercial_id     uuid,
    objectif          numeric(18, 2),
    -- Written by the database: when the row was made and last changed, and on which node.
    datecreation      timestamptz DEFAULT now(),
    datemodif         timestamptz,
    noeud             varchar(50) DEFAULT public.get_current_noeud(),
    -- The user's function (the group's name by default), contact data and free information
    -- (a JSON document the user record edits as text).
    fonction          varchar(35),
    tel               varchar(35),
    datenais          date,
    lieunais          varchar(100),
    adresse           varchar(100),
    email             varchar(80),
    info              text,
    -- Whether the user is connected now, and since when.
    connecte          boolean DEFAULT false,
    dateconnect       timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS utilisateurs_username_uk ON utilisateurs (upper(username));

-- The schema version of a dossier the program made, until it has a company row (get_version()).
CREATE SEQUENCE IF NOT EXISTS version_no;

-- 1 while the program updates the dossier's schema, 0 otherwise.
CREATE SEQUENCE IF NOT EXISTS disable_connect START WITH 1 INCREMENT BY 1 MINVALUE 0;

