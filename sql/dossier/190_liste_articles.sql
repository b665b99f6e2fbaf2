-- The article list's tables and the fields of its per-store stock columns. LISTEARTICLE_NEW itself
-- (one row per article of a family or kind with its reference data, its stock, what is reserved
-- and ordered of it, and its price in a price category at a date) is made by 220_quantites_reservees,
-- after the reservation and order rule it reads, and made again whenever the stores change.

CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS isactif text NOT NULL DEFAULT 'O';
ALTER TABLE article ADD COLUMN IF NOT EXISTS codeartdepot_id uuid;
CREATE INDEX IF NOT EXISTS article_designation ON article (designation);

-- The articles that carry a technical sheet, rebuilt on demand from the article list.
CREATE TABLE IF NOT EXISTS article_ft (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article_ft ADD COLUMN IF NOT EXISTS codeart_id uuid;
CREATE INDEX IF NOT EXISTS article_ft_art ON article_ft (codeart_id);

CREATE TABLE IF NOT EXISTS lot (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE lot ADD COLUMN IF NOT EXISTS codeabarre text;
CREATE TABLE IF NOT EXISTS catstock (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catstock ADD COLUMN IF NOT EXISTS flgmarque boolean NOT NULL DEFAULT false;
CREATE TABLE IF NOT EXISTS catprix (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE catprix ADD COLUMN IF NOT EXISTS categorie text NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS magazin (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE magazin ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';

CREATE TABLE IF NOT EXISTS mvtstockart (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS catstock_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeperiode_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS codeart_id uuid;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS datemvt timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS quantite double precision NOT NULL DEFAULT 0;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS prixunit double precision NOT NULL DEFAULT 0;
ALTER TABLE mvtstockart ADD COLUMN IF NOT EXISTS coutunit double precision NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS mvtstockart_art_mag ON mvtstockart (codeart_id, mag_id);

-- The result field of a store's stock: the name in upper case, only 0-9, A-Z, a-z and "_" kept,
-- at most 32 characters. The program names its columns by the same rule.
CREATE OR REPLACE FUNCTION velmor_runtime.nom_champ_magasin(p_nom text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT left(regexp_replace(upper(coalesce(p_nom, '')), '[^0-9A-Za-z_]', '', 'g'), 32)
$$;

-- The fields of the stock columns that the function itself already answers; a store whose
-- name gives one of them takes a numbered suffix like a second store of the same name.
CREATE OR REPLACE FUNCTION velmor_runtime.champs_fixes_liste_articles() RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT ARRAY['ID', 'CODECAT_ID', 'TYPEX', 'CODEARTICLE', 'DESIGNATION', 'UNITE', 'PRIXTTC', 'STFINAL',
                 'STFINALAR', 'CATARTICLE', 'TYPEART', 'CODEABARRE', 'CODEABARRE2', 'CODEABARRE3', 'CODEABARRE4',
                 'CODESOUSCAT', 'REFERENCE', 'CODEDOUANE', 'CPNUMERO', 'REFA', 'DESA', 'UNITEA', 'RAYONNAGE',
                 'ARTDEPOT', 'RUBRIQUE', 'FLAG', 'FABRICANT', 'IDUSER', 'NOEUD', 'MAGS', 'CODETVAVENTE',
                 'CODETVAACHAT', 'ISACTIF', 'CHARGEFIXE', 'FLGCUMP', 'INVENTORIE', 'QUTCARTON', 'QUTSACHET',
                 'QUTPALETTE', 'POIDS', 'VOLUME', 'LONGUEUR', 'LARGEUR', 'HAUTEUR', 'QUTMAX', 'QTRESERVSOM',
                 'STOCKSECURITE', 'STPREVISION', 'QTCOMMCLISOM', 'QTCOMMFOUSOM', 'TVAACHAT', 'TVAVENTE', 'TAXE',
                 'PUAREF', 'PUAREFDEVISE', 'TAXEPOIDS', 'TAXEVOLUME', 'TAXEUNIP', 'TAXEUNIQ', 'PRIXUHT', 'CUMP',
                 'PUACHAT', 'CUACHAT', 'DATEPRIX', 'DATECREATION', 'DATEMODIF']
$$;

-- The stores that get a stock column (the first 32 by name, none with fewer than two stores)
-- with their field: a name that keeps no character gives "MAG", a field already taken gets
-- "_2", "_3"...
CREATE OR REPLACE FUNCTION velmor_runtime.champs_magasins_liste_articles()
RETURNS TABLE (mag_id uuid, nom text, champ text, rang integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r      record;
    v_pris text[] := velmor_runtime.champs_fixes_liste_articles();
    v_base text;
    v_champ text;
    v_n    integer;
    v_rang integer := 0;
BEGIN
    IF (SELECT count(*) FROM magazin) < 2 THEN
        RETURN;
    END IF;
    FOR r IN SELECT m.id, m.nom FROM magazin m ORDER BY m.nom, m.id LIMIT 32 LOOP
        v_base := coalesce(nullif(velmor_runtime.nom_champ_magasin(r.nom), ''), 'MAG');
        v_champ := v_base;
        v_n := 2;
        WHILE v_champ = ANY (v_pris) LOOP
            v_champ := v_base || '_' || v_n;
            v_n := v_n + 1;
        END LOOP;
        v_pris := v_pris || v_champ;
        v_rang := v_rang + 1;
        mag_id := r.id; nom := r.nom; champ := v_champ; rang := v_rang;
        RETURN NEXT;
    END LOOP;
END
$$;
