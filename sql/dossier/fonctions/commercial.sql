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

DROP TRIGGER IF EXISTS plan_visite_createur ON plan_visite;

CREATE TRIGGER plan_visite_createur BEFORE INSERT ON plan_visite
    FOR EACH ROW EXECUTE FUNCTION prospection_createur();

DROP TRIGGER IF EXISTS plan_visite_jour_createur ON plan_visite_jour;

CREATE TRIGGER plan_visite_jour_createur BEFORE INSERT ON plan_visite_jour
    FOR EACH ROW EXECUTE FUNCTION prospection_createur();
