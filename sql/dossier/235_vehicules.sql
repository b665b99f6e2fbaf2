-- Client vehicles kept by a workshop, and the documents raised for each of them. A vehicle is
-- soft-deleted (datesuppression); a document names its vehicle in facture.codevehic_id with the
-- visit columns beside it, and facture_vehicule follows those columns so that a vehicle's history
-- is one indexed read. A deleted document leaves the history.

CREATE TABLE IF NOT EXISTS vehicules (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS marque varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS model varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS matricule varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS codecli_id uuid;
-- First registration; the column keeps the spelling the stored data has always used.
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS cirulation timestamp;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS garantie varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS dategarant timestamp;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS chassis varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS typev varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS pic varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS etat text;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS moteur varchar(80);
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS observation text;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS lastvisite timestamp;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS nextvisite timestamp;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS nextkilometre double precision;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS lastkilometre double precision;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS image bytea;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS iduser_id uuid DEFAULT public.get_current_user_id();
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS datemodif timestamptz;
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS noeud text DEFAULT public.get_current_noeud();
ALTER TABLE vehicules ADD COLUMN IF NOT EXISTS datesuppression timestamptz;

CREATE INDEX IF NOT EXISTS vehicules_codecli ON vehicules (codecli_id) WHERE datesuppression IS NULL;

CREATE OR REPLACE FUNCTION vehicules_datemodif() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.datemodif := now();
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS vehicules_datemodif ON vehicules;
CREATE TRIGGER vehicules_datemodif BEFORE UPDATE ON vehicules
    FOR EACH ROW EXECUTE FUNCTION vehicules_datemodif();

-- No foreign key: the documents' table is emptied by maintenance tools that know nothing of
-- this one; the history joins the documents and so never shows a row without its document.
CREATE TABLE IF NOT EXISTS facture_vehicule (
    facture_id uuid PRIMARY KEY
);
ALTER TABLE facture_vehicule ADD COLUMN IF NOT EXISTS codevehic_id uuid;
ALTER TABLE facture_vehicule ADD COLUMN IF NOT EXISTS vehicdatentree timestamp;
ALTER TABLE facture_vehicule ADD COLUMN IF NOT EXISTS vehicdatesortie timestamp;
ALTER TABLE facture_vehicule ADD COLUMN IF NOT EXISTS vehickilometre double precision;
ALTER TABLE facture_vehicule ADD COLUMN IF NOT EXISTS vehicetat text;
ALTER TABLE facture_vehicule ADD COLUMN IF NOT EXISTS reparation text;

CREATE INDEX IF NOT EXISTS facture_vehicule_vehicule ON facture_vehicule (codevehic_id);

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
