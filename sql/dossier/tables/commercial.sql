-- Field sales: work sessions, prospection tours, positions and visits, visit plans.

-- Field-sales work sessions: situation 0 new, 1 in progress, 2 closed by the user, 3 closed by
-- the controller. Documents and visits refer to them by idcession_id.
CREATE TABLE IF NOT EXISTS sessioncontrol (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    codeperiode_id  uuid,
    noeud           varchar(50),
    nocession       varchar(50) NOT NULL DEFAULT '',
    utilisateur_id  uuid,
    mag_id          uuid,
    codeprospec_id  uuid,
    datedeb         timestamp,
    dateusercloture timestamp,
    datefin         timestamp,
    situation       integer DEFAULT 0,
    notecession     integer DEFAULT 0,
    observation     text,
    datecreation    timestamp NOT NULL DEFAULT localtimestamp,
    datemodif       timestamp
);
CREATE INDEX IF NOT EXISTS sessioncontrol_utilisateur ON sessioncontrol (utilisateur_id, codeperiode_id);
CREATE INDEX IF NOT EXISTS sessioncontrol_creation ON sessioncontrol (utilisateur_id, datecreation DESC);

-- Prospection tours: a named list of clients that a field user visits, optionally in a fixed
-- order. Both tables are soft-deleted; a tour's client row is revived by clearing
-- datesuppression. The creator is always the session's user: a write without one is refused
-- rather than charged to somebody else.
CREATE TABLE IF NOT EXISTS prospecvente (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    nom             varchar(50) NOT NULL DEFAULT '',
    useordre        boolean NOT NULL DEFAULT false,
    observation     varchar(255),
    datecreation    timestamp NOT NULL DEFAULT now(),
    datemodif       timestamp,
    noeud           text DEFAULT public.get_current_noeud(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS prospecvente_vivantes ON prospecvente (datecreation DESC) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS listeprospecvente (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    codeprospec_id  uuid,
    codecli_id      uuid,
    soldeactuel     numeric(18, 2) NOT NULL DEFAULT 0,
    nordre          integer NOT NULL DEFAULT 0,
    datecreation    timestamp NOT NULL DEFAULT now(),
    datemodif       timestamp,
    noeud           text DEFAULT public.get_current_noeud(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS listeprospecvente_tournee ON listeprospecvente (codeprospec_id, nordre)
    WHERE datesuppression IS NULL;

-- Field-sales sessions: the GPS positions a device reports during a session and the visits a
-- field user records at clients. Both belong to a session (idcession_id); a visit is
-- soft-deleted.
CREATE TABLE IF NOT EXISTS localisation (
    id           uuid PRIMARY KEY DEFAULT uuidv7(),
    idcession_id uuid,
    latitude     double precision,
    longitude    double precision,
    dateposition timestamp,
    typex        integer NOT NULL DEFAULT 0,
    -- Accuracy reported by the device, in metres.
    precis       double precision,
    datecreation timestamp NOT NULL DEFAULT localtimestamp
);
CREATE INDEX IF NOT EXISTS localisation_session ON localisation (idcession_id, dateposition);

CREATE TABLE IF NOT EXISTS visitecli (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    idcession_id    uuid,
    codecli_id      uuid,
    gpslatitude     double precision,
    gpslongitude    double precision,
    nature          text,
    datecreation    timestamp NOT NULL DEFAULT localtimestamp,
    datemodif       timestamp,
    noeud           text DEFAULT public.get_current_noeud(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS visitecli_session ON visitecli (idcession_id, datecreation) WHERE datesuppression IS NULL;

-- Visit plans of the field users: which prospection tour a user visits on which weekday, in
-- cycles of 1, 2 or 4 weeks. A plan runs from date_debut to date_fin (open-ended when NULL);
-- week 1 of every cycle starts on date_ancrage (the Monday of the start's week) plus a multiple
-- of the cycle. Weekdays are ISO numbers, 1 Monday to 7 Sunday. Both tables are soft-deleted; a
-- slot row is revived by clearing datesuppression. The creator is the session's user, as for
-- the tours: a write without one is refused.
CREATE TABLE IF NOT EXISTS plan_visite (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    utilisateur_id  uuid,
    nom             varchar(100) NOT NULL DEFAULT '',
    cycle_semaines  integer NOT NULL DEFAULT 1,
    date_debut      date,
    date_fin        date,
    date_ancrage    date,
    actif           boolean NOT NULL DEFAULT true,
    datecreation    timestamp NOT NULL DEFAULT now(),
    datemodif       timestamp,
    noeud           text DEFAULT public.get_current_noeud(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS plan_visite_utilisateur ON plan_visite (utilisateur_id, date_debut DESC)
    WHERE actif AND datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS plan_visite_jour (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    plan_visite_id  uuid,
    semaine_cycle   integer NOT NULL DEFAULT 1,
    jour_semaine    integer NOT NULL DEFAULT 1,
    codeprospec_id  uuid,
    datecreation    timestamp NOT NULL DEFAULT clock_timestamp(),
    datemodif       timestamp,
    noeud           text DEFAULT public.get_current_noeud(),
    datesuppression timestamp
);
CREATE INDEX IF NOT EXISTS plan_visite_jour_creneau
    ON plan_visite_jour (plan_visite_id, semaine_cycle, jour_semaine);
