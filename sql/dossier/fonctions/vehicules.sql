CREATE OR REPLACE FUNCTION vehicules_datemodif() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.datemodif := now();
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS vehicules_datemodif ON vehicules;

CREATE TRIGGER vehicules_datemodif BEFORE UPDATE ON vehicules
    FOR EACH ROW EXECUTE FUNCTION vehicules_datemodif();

-- One row per live document that names a vehicle, rewritten whenever the document's vehicle
-- columns change; none for a document without vehicle or deleted.
CREATE OR REPLACE FUNCTION facture_vehicule_suivre() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM facture_vehicule WHERE facture_id = OLD.id;
    ELSIF NEW.codevehic_id IS NULL OR NEW.datesuppression IS NOT NULL THEN
        DELETE FROM facture_vehicule WHERE facture_id = NEW.id;
    ELSE
        INSERT INTO facture_vehicule (facture_id, codevehic_id, vehicdatentree, vehicdatesortie, vehickilometre,
                                      vehicetat, reparation)
        VALUES (NEW.id, NEW.codevehic_id, NEW.vehicdatentree, NEW.vehicdatesortie, NEW.vehickilometre,
                NEW.vehicetat, NEW.reparation)
        ON CONFLICT (facture_id) DO UPDATE SET
            codevehic_id = EXCLUDED.codevehic_id,
            vehicdatentree = EXCLUDED.vehicdatentree,
            vehicdatesortie = EXCLUDED.vehicdatesortie,
            vehickilometre = EXCLUDED.vehickilometre,
            vehicetat = EXCLUDED.vehicetat,
            reparation = EXCLUDED.reparation;
    END IF;
    RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS facture_vehicule_suivre ON facture;

CREATE TRIGGER facture_vehicule_suivre
    AFTER INSERT OR DELETE OR UPDATE OF codevehic_id, vehicdatentree, vehicdatesortie, vehickilometre, vehicetat,
        reparation, datesuppression ON facture
    FOR EACH ROW EXECUTE FUNCTION facture_vehicule_suivre();

-- Documents written before the link table existed.
INSERT INTO facture_vehicule (facture_id, codevehic_id, vehicdatentree, vehicdatesortie, vehickilometre, vehicetat,
                              reparation)
SELECT f.id, f.codevehic_id, f.vehicdatentree, f.vehicdatesortie, f.vehickilometre, f.vehicetat, f.reparation
FROM facture f
WHERE f.codevehic_id IS NOT NULL AND f.datesuppression IS NULL
ON CONFLICT (facture_id) DO NOTHING;
