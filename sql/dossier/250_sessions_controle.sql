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

-- The sessions themselves (sessioncontrol, created with the exercises): a row always has its
-- controller, and its situation always follows its dates, on insert as on update: 3 validated by
-- the controller (datefin), 2 closed by the user (datedeb and dateusercloture), 1 started, else 0.
CREATE OR REPLACE FUNCTION velmor_runtime.sessioncontrol_avant_insertion() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.iduser_id IS NULL THEN
        NEW.iduser_id := public.get_current_user_id();
    END IF;
    IF NEW.iduser_id IS NULL THEN
        RAISE EXCEPTION 'Aucun utilisateur connecté : session refusée.' USING ERRCODE = 'check_violation';
    END IF;
    NEW.situation := CASE WHEN NEW.datefin IS NOT NULL THEN 3
                          WHEN NEW.datedeb IS NOT NULL AND NEW.dateusercloture IS NOT NULL THEN 2
                          WHEN NEW.datedeb IS NOT NULL THEN 1
                          ELSE 0 END;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS sessioncontrol_insertion ON sessioncontrol;
CREATE TRIGGER sessioncontrol_insertion BEFORE INSERT ON sessioncontrol
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.sessioncontrol_avant_insertion();

CREATE INDEX IF NOT EXISTS sessioncontrol_creation ON sessioncontrol (utilisateur_id, datecreation DESC);

-- The journal of operations (made with the document headers): which table (typetable:
-- 1 connexion, 2 documents, 3 articles, 4 third parties, 5 prices, 6 discounts, 7 sessions) and,
-- for the field user's entries, the session and workstation node they were made in.
ALTER TABLE journal ADD COLUMN IF NOT EXISTS typetable integer NOT NULL DEFAULT 0;
ALTER TABLE journal ADD COLUMN IF NOT EXISTS idcession_id uuid;
ALTER TABLE journal ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE journal ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
CREATE INDEX IF NOT EXISTS journal_session ON journal (idcession_id) WHERE idcession_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS journal_utilisateur ON journal (iduser_id, datecreation) WHERE idcession_id IS NULL;

-- The balance of an account as the session control reads it.
ALTER TABLE soldeactuel ADD COLUMN IF NOT EXISTS soldefinal double precision GENERATED ALWAYS AS (solde) STORED;

-- Documents of a session, for its grids and totals.
CREATE INDEX IF NOT EXISTS facture_session ON facture (idcession_id) WHERE idcession_id IS NOT NULL;
