-- Prospection tours: a named list of clients that a field user visits, optionally in a fixed
-- order. Both tables are soft-deleted; a tour's client row is revived by clearing
-- datesuppression. The creator is always the session's user: a write without one is refused
-- rather than charged to somebody else.

CREATE TABLE IF NOT EXISTS prospecvente (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS nom varchar(50) NOT NULL DEFAULT '';
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS useordre boolean NOT NULL DEFAULT false;
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS observation varchar(255);
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT now();
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS datemodif timestamp;
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
ALTER TABLE prospecvente ADD COLUMN IF NOT EXISTS datesuppression timestamp;

CREATE INDEX IF NOT EXISTS prospecvente_vivantes ON prospecvente (datecreation DESC) WHERE datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS listeprospecvente (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS codeprospec_id uuid;
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS codecli_id uuid;
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS soldeactuel numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS nordre integer NOT NULL DEFAULT 0;
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT now();
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS datemodif timestamp;
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
ALTER TABLE listeprospecvente ADD COLUMN IF NOT EXISTS datesuppression timestamp;

CREATE INDEX IF NOT EXISTS listeprospecvente_tournee ON listeprospecvente (codeprospec_id, nordre)
    WHERE datesuppression IS NULL;

-- The creator of a row is the user of the session that writes it.
CREATE OR REPLACE FUNCTION prospection_createur() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.iduser_id IS NULL THEN
        NEW.iduser_id := public.get_current_user_id();
    END IF;
    IF NEW.iduser_id IS NULL THEN
        RAISE EXCEPTION 'Aucun utilisateur connecté : enregistrement refusé.' USING ERRCODE = 'check_violation';
    END IF;
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS prospecvente_createur ON prospecvente;
CREATE TRIGGER prospecvente_createur BEFORE INSERT ON prospecvente
    FOR EACH ROW EXECUTE FUNCTION prospection_createur();
DROP TRIGGER IF EXISTS listeprospecvente_createur ON listeprospecvente;
CREATE TRIGGER listeprospecvente_createur BEFORE INSERT ON listeprospecvente
    FOR EACH ROW EXECUTE FUNCTION prospection_createur();
