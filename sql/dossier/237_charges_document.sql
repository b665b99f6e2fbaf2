-- The linked charges of a document: the charge documents (rows of facture) linked to a purchase
-- invoice, an import file or a production document through lienfact, grouped in lienfactmvt.
-- The third-party categories of the suppliers of charges, one per link type (10 forwarding
-- agents, 11 customs, 12 other charges, 13 production charges), have fixed ids the editor looks
-- for first; a dossier without them falls back on any category of kind 6.

CREATE TABLE IF NOT EXISTS catclient (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
ALTER TABLE catclient ADD COLUMN IF NOT EXISTS typex integer NOT NULL DEFAULT 0;
INSERT INTO catclient (id, categorie, typex) VALUES
    ('01a052fd-9ba8-7c05-b9d0-b10dc672b49c', 'Transitaires', 6),
    ('01a052fd-9ba8-7c42-9214-7a6430776988', 'Douanes', 6),
    ('01a052fd-9ba8-7c8e-8ff9-63ad75a5cded', 'Fournisseurs de charges', 6),
    ('01a052fd-9ba8-7cc9-910c-27da0f5b9328', 'Charges de production', 6)
ON CONFLICT (id) DO NOTHING;

-- What the charge grids read and the save writes of a charge document.
CREATE TABLE IF NOT EXISTS reglement (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE reglement ADD COLUMN IF NOT EXISTS modereglement text NOT NULL DEFAULT '';
ALTER TABLE facture ADD COLUMN IF NOT EXISTS codereglement_id uuid;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS modereglement text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS ref1 text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS ref2 text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS ref3 text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS ref4 text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS ref5 text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS metadata jsonb;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS totaldevise double precision;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS cpnumero text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS cpauxilier text;
ALTER TABLE facture ADD COLUMN IF NOT EXISTS verrou boolean NOT NULL DEFAULT false;

-- A charge document is written by the receiving document's save with its category and its
-- amounts, the references, the foreign-currency total and the account in metadata: its kind
-- comes from its category, and those values land in the columns the lists and the charge grids
-- read.
CREATE OR REPLACE FUNCTION public.facture_charge_colonnes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.typex IS NULL AND NEW.codecat_id IS NOT NULL THEN
        SELECT cf.typex INTO NEW.typex FROM catfacture cf WHERE cf.id = NEW.codecat_id;
    END IF;
    IF NEW.metadata IS NOT NULL AND NEW.metadata ? 'cpauxilier'
       AND (TG_OP = 'INSERT' OR NEW.metadata IS DISTINCT FROM OLD.metadata) THEN
        NEW.totaldevise := coalesce((NEW.metadata ->> 'totaldevise')::double precision, NEW.totaldevise);
        NEW.ref1 := coalesce(NEW.metadata ->> 'ref1', NEW.ref1);
        NEW.ref2 := coalesce(NEW.metadata ->> 'ref2', NEW.ref2);
        NEW.ref3 := coalesce(NEW.metadata ->> 'ref3', NEW.ref3);
        NEW.ref4 := coalesce(NEW.metadata ->> 'ref4', NEW.ref4);
        NEW.ref5 := coalesce(NEW.metadata ->> 'ref5', NEW.ref5);
        NEW.cpnumero := coalesce(NEW.metadata ->> 'cpnumero', NEW.cpnumero);
        NEW.cpauxilier := coalesce(NEW.metadata ->> 'cpauxilier', NEW.cpauxilier);
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS facture_charge_colonnes ON facture;
CREATE TRIGGER facture_charge_colonnes BEFORE INSERT OR UPDATE OF metadata ON facture
    FOR EACH ROW EXECUTE FUNCTION public.facture_charge_colonnes();
