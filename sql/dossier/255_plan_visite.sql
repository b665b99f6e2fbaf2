-- Visit plans of the field users: which prospection tour a user visits on which weekday, in
-- cycles of 1, 2 or 4 weeks. A plan runs from date_debut to date_fin (open-ended when NULL);
-- week 1 of every cycle starts on date_ancrage (the Monday of the start's week) plus a multiple
-- of the cycle. Weekdays are ISO numbers, 1 Monday to 7 Sunday. Both tables are soft-deleted; a
-- slot row is revived by clearing datesuppression. The creator is the session's user, as for
-- the tours: a write without one is refused.

CREATE TABLE IF NOT EXISTS plan_visite (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS utilisateur_id uuid;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS nom varchar(100) NOT NULL DEFAULT '';
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS cycle_semaines integer NOT NULL DEFAULT 1;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS date_debut date;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS date_fin date;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS date_ancrage date;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS actif boolean NOT NULL DEFAULT true;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT now();
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS datemodif timestamp;
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
ALTER TABLE plan_visite ADD COLUMN IF NOT EXISTS datesuppression timestamp;

CREATE INDEX IF NOT EXISTS plan_visite_utilisateur ON plan_visite (utilisateur_id, date_debut DESC)
    WHERE actif AND datesuppression IS NULL;

CREATE TABLE IF NOT EXISTS plan_visite_jour (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS plan_visite_id uuid;
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS semaine_cycle integer NOT NULL DEFAULT 1;
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS jour_semaine integer NOT NULL DEFAULT 1;
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS codeprospec_id uuid;
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS datecreation timestamp NOT NULL DEFAULT clock_timestamp();
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS datemodif timestamp;
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
ALTER TABLE plan_visite_jour ADD COLUMN IF NOT EXISTS datesuppression timestamp;

CREATE INDEX IF NOT EXISTS plan_visite_jour_creneau
    ON plan_visite_jour (plan_visite_id, semaine_cycle, jour_semaine);

DROP TRIGGER IF EXISTS plan_visite_createur ON plan_visite;
CREATE TRIGGER plan_visite_createur BEFORE INSERT ON plan_visite
    FOR EACH ROW EXECUTE FUNCTION prospection_createur();
DROP TRIGGER IF EXISTS plan_visite_jour_createur ON plan_visite_jour;
CREATE TRIGGER plan_visite_jour_createur BEFORE INSERT ON plan_visite_jour
    FOR EACH ROW EXECUTE FUNCTION prospection_createur();
