-- Field-sales sessions: the GPS positions a device reports during a session and the visits a
-- field user records at clients. Both belong to a session (idcession_id); a visit is
-- soft-deleted.

CREATE TABLE IF NOT EXISTS localisation (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS idcession_id uuid;
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS latitude double precision;
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS longitude double precision;
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS dateposition timestamp;
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
-- Accuracy reported by the device, in metres.
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS precis double precision;
ALTER TABLE localisation ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT localtimestamp;

CREATE INDEX IF NOT EXISTS localisation_session ON localisation (idcession_id, dateposition);

CREATE TABLE IF NOT EXISTS visitecli (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS idcession_id uuid;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS gpslatitude double precision;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS gpslongitude double precision;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS nature text;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS datemodif timestamp;
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
ALTER TABLE visitecli ADD COLUMN IF NOT EXISTS datesuppression timestamp;

CREATE INDEX IF NOT EXISTS visitecli_session ON visitecli (idcession_id, datecreation) WHERE datesuppression IS NULL;
