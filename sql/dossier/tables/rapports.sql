-- Stored models: report models, data-export scripts and user-defined lists, in a tree of
-- applications and classes, each item with its key, title, file on disk, stored content and
-- named parameters; and the rights of the user groups on them.

-- Applications: the top level of the tree of stored models.
CREATE TABLE IF NOT EXISTS catapplication (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    categorie text NOT NULL DEFAULT ''
);

-- Classes of stored models under their application; fmtcle is the key format of the class's
-- items (a run of # receives the number; blank: the family's default).
CREATE TABLE IF NOT EXISTS catclasse (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    codeapp_id uuid REFERENCES catapplication (id),
    categorie  text NOT NULL DEFAULT '',
    fmtcle     text NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS catclasse_codeapp ON catclasse (codeapp_id);

-- Report models: each belongs to a class (the fixed classes of the program's menus among them)
-- and may be attached to a document category (codemodel_id); contenu is the model itself, as
-- the report layer saves it, stamped blobdate (the last-write time of the file it came from);
-- fichier is where the model is kept on disk.
CREATE TABLE IF NOT EXISTS rapport (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    codeclass_id uuid,
    codemodel_id uuid,
    titre        text NOT NULL DEFAULT '',
    contenu      bytea,
    iduser_id    uuid,
    noeud        text,
    cle          text NOT NULL DEFAULT '',
    fichier      text NOT NULL DEFAULT '',
    blobdate     timestamptz,
    datemodif    timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS rapport_codeclass ON rapport (codeclass_id, titre);

-- The parameters of a report model, in the order they were written (datecreation, then id);
-- typex is a code of the catalogue of parameter types, valeur the value last entered.
CREATE TABLE IF NOT EXISTS listparamrap (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    coderap_id   uuid NOT NULL REFERENCES rapport (id) ON DELETE CASCADE,
    param        text NOT NULL DEFAULT '',
    typex        integer NOT NULL DEFAULT 0,
    titre        text NOT NULL DEFAULT '',
    valeur       text,
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp(),
    datemodif    timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS listparamrap_coderap ON listparamrap (coderap_id, datecreation);

-- Data-export scripts: the script text (contenu), the output file, the recycle folder and the
-- column separator of the data file it writes.
CREATE TABLE IF NOT EXISTS exportdata (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    codeclass_id uuid,
    codemodel_id uuid,
    cle          text NOT NULL DEFAULT '',
    titre        text NOT NULL DEFAULT '',
    fichier      text NOT NULL DEFAULT '',
    contenu      text,
    blobdate     timestamptz,
    datemodif    timestamptz NOT NULL DEFAULT now(),
    outputfile   text NOT NULL DEFAULT '',
    corbeille    text NOT NULL DEFAULT '',
    separateur   text NOT NULL DEFAULT ';'
);
-- (its index on the class is made in mise_a_jour.sql, once older dossiers have the column)

-- The parameters of an export script ("PARAMSQL=" lines and the parameters of its queries).
CREATE TABLE IF NOT EXISTS listexportdata (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    codexport_id uuid NOT NULL REFERENCES exportdata (id) ON DELETE CASCADE,
    param        text NOT NULL DEFAULT '',
    typex        integer NOT NULL DEFAULT 0,
    titre        text NOT NULL DEFAULT '',
    valeur       text,
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp(),
    datemodif    timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS listexportdata_codexport ON listexportdata (codexport_id, datecreation);

-- User-defined lists: one SQL query (contenu) shown as a grid, keyfieldname naming the result
-- column that identifies a row.
CREATE TABLE IF NOT EXISTS userliste (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    codeclass_id uuid,
    cle          text NOT NULL DEFAULT '',
    titre        text NOT NULL DEFAULT '',
    fichier      text NOT NULL DEFAULT '',
    contenu      text,
    blobdate     timestamptz,
    datemodif    timestamptz NOT NULL DEFAULT now(),
    keyfieldname text NOT NULL DEFAULT ''
);
-- (its index on the class is made in mise_a_jour.sql, once older dossiers have the column)

-- The parameters of a user list's query.
CREATE TABLE IF NOT EXISTS userlistparam (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    codeuser_id  uuid NOT NULL REFERENCES userliste (id) ON DELETE CASCADE,
    param        text NOT NULL DEFAULT '',
    typex        integer NOT NULL DEFAULT 0,
    titre        text NOT NULL DEFAULT '',
    valeur       text,
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp(),
    datemodif    timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS userlistparam_codeuser ON userlistparam (codeuser_id, datecreation);

-- The columns of a user list's grid: caption, result column, shown or not, display format.
CREATE TABLE IF NOT EXISTS userlistcolumn (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    codeuser_id  uuid NOT NULL REFERENCES userliste (id) ON DELETE CASCADE,
    titre        text NOT NULL DEFAULT '',
    fieldname    text NOT NULL DEFAULT '',
    visible      boolean NOT NULL DEFAULT true,
    format       text NOT NULL DEFAULT '',
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS userlistcolumn_codeuser ON userlistcolumn (codeuser_id, datecreation);

-- The actions a user list offers on a row: typex is the GUID (text in braces) of a window or
-- procedure registered for user lists, fieldname the column whose value it receives.
CREATE TABLE IF NOT EXISTS userlistaction (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id    uuid,
    noeud        text,
    codeuser_id  uuid NOT NULL REFERENCES userliste (id) ON DELETE CASCADE,
    typex        text NOT NULL DEFAULT '',
    fieldname    text NOT NULL DEFAULT '',
    datecreation timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS userlistaction_codeuser ON userlistaction (codeuser_id, datecreation);

-- Rights of the user groups on stored models: a row with attrib 0 hides the model from the
-- group's users where models are listed; a model without a row for the group is allowed.
CREATE TABLE IF NOT EXISTS dra_rapport (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    usergroup_id uuid NOT NULL REFERENCES usergroups (id) ON DELETE CASCADE,
    codecat_id   uuid NOT NULL REFERENCES rapport (id) ON DELETE CASCADE,
    attrib       integer NOT NULL DEFAULT 0,
    UNIQUE (usergroup_id, codecat_id)
);

CREATE TABLE IF NOT EXISTS dra_exportdata (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    usergroup_id uuid NOT NULL REFERENCES usergroups (id) ON DELETE CASCADE,
    codecat_id   uuid NOT NULL REFERENCES exportdata (id) ON DELETE CASCADE,
    attrib       integer NOT NULL DEFAULT 0,
    UNIQUE (usergroup_id, codecat_id)
);

CREATE TABLE IF NOT EXISTS dra_userliste (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    usergroup_id uuid NOT NULL REFERENCES usergroups (id) ON DELETE CASCADE,
    codecat_id   uuid NOT NULL REFERENCES userliste (id) ON DELETE CASCADE,
    attrib       integer NOT NULL DEFAULT 0,
    UNIQUE (usergroup_id, codecat_id)
);

-- Script records: a Pascal script with its context. typex 0 is the transfer script that the list
-- of reservation documents runs to import a spreadsheet or text file: the document category it
-- fills, the client category given to the clients it adds, its title, its source (copied from
-- the file named by path on the workstation that imported it) and the engine's compiled form of
-- that source. The two categories carry no key, as the other category columns.
CREATE TABLE IF NOT EXISTS scripts (
    id         uuid PRIMARY KEY DEFAULT uuidv7(),
    catfact_id uuid NOT NULL,
    catcli_id  uuid NOT NULL,
    typex      smallint NOT NULL DEFAULT 0,
    titre      varchar(160) NOT NULL,
    script     text,
    path       varchar(255),
    ilcode     bytea
);
CREATE INDEX IF NOT EXISTS scripts_typex_titre ON scripts (typex, titre);
