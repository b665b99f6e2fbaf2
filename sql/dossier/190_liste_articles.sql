-- The article list: LISTEARTICLE_NEW answers one row per article of a family or kind with its
-- reference data, its stock (from the stock movements, up to a date, per stock category and
-- store, optionally one column per store) and its price in a price category at a date. The
-- per-store columns are part of the function's result type, so the function is made again
-- whenever the stores change.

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

-- Makes LISTEARTICLE_NEW again for the current stores.
-- Keys of its parameter: codeperiode (movements of that exercise), typeoper (a kind below 100,
-- else a family of typeoperart), mag, catart, depot, catstock, catprix, datefin (stock up to
-- that date), datepris (prices in force at that date; null: now), codefour (articles the
-- supplier sells), carton (0 pieces, 1 cartons, 2 sachets, 3 pallets), search (every word in the
-- code, reference, designation or a barcode), actif ("O", "N", "A"), stock (false: no stock
-- figures), listmag (the per-store columns are filled).
CREATE OR REPLACE FUNCTION velmor_runtime.creer_listearticle_new() RETURNS void
LANGUAGE plpgsql AS $fn$
DECLARE
    v_decl text := '';
    v_agg  text := '';
    v_sel  text := '';
    r      record;
BEGIN
    FOR r IN SELECT * FROM velmor_runtime.champs_magasins_liste_articles() ORDER BY rang LOOP
        v_decl := v_decl || format(', %I double precision', lower(r.champ));
        v_agg := v_agg || format(', sum(q.quantite) FILTER (WHERE q.mag_id = %L) AS m%s', r.mag_id, r.rang);
        v_sel := v_sel || format(', CASE WHEN p.listmag THEN coalesce(st.m%s, 0) / coalesce(nullif(a.unite_div, 0), 1) END', r.rang);
    END LOOP;
    DROP FUNCTION IF EXISTS public.listearticle_new(jsonb);
    EXECUTE format($body$
CREATE FUNCTION public.listearticle_new(param jsonb)
RETURNS TABLE (
    id uuid, codecat_id uuid, typex integer, codearticle text, designation text, unite text,
    prixttc double precision, stfinal double precision, stfinalar double precision, catarticle text,
    typeart text, codeabarre text, codeabarre2 text, codeabarre3 text, codeabarre4 text, codesouscat text,
    reference text, codedouane text, cpnumero text, refa text, desa text, unitea text, rayonnage text,
    artdepot text, rubrique text, flag text, fabricant text, iduser text, noeud text, mags text,
    codetvavente text, codetvaachat text, isactif text, chargefixe text, flgcump text, inventorie text,
    qutcarton double precision, qutsachet double precision, qutpalette double precision,
    poids double precision, volume double precision, longueur double precision, largeur double precision,
    hauteur double precision, qutmax double precision, qtreservsom double precision,
    stocksecurite double precision, stprevision double precision, qtcommclisom double precision,
    qtcommfousom double precision, tvaachat double precision, tvavente double precision, taxe double precision,
    puaref double precision, puarefdevise double precision, taxepoids double precision,
    taxevolume double precision, taxeunip double precision, taxeuniq double precision,
    prixuht double precision, cump double precision, puachat double precision, cuachat double precision,
    dateprix timestamp, datecreation timestamp, datemodif timestamp %1$s)
-- Compiling the plan of one call costs more than it saves on a list.
LANGUAGE sql STABLE SET jit = off AS $q$
    WITH p AS (
        SELECT nullif(param ->> 'codeperiode', '')::uuid AS periode,
               coalesce((param ->> 'typeoper')::integer, 0) AS typeoper,
               nullif(param ->> 'mag', '')::uuid AS mag,
               nullif(param ->> 'catart', '')::uuid AS catart,
               nullif(param ->> 'depot', '')::uuid AS depot,
               nullif(param ->> 'catstock', '')::uuid AS catstock,
               nullif(param ->> 'catprix', '')::uuid AS catprix,
               velmor_runtime.date_parametre(param ->> 'datefin') AS datefin,
               velmor_runtime.date_parametre(param ->> 'datepris') AS datepris,
               nullif(param ->> 'codefour', '')::uuid AS codefour,
               coalesce((param ->> 'carton')::integer, 0) AS carton,
               coalesce(btrim(param ->> 'search'), '') AS search,
               upper(coalesce(param ->> 'actif', 'A')) AS actif,
               coalesce((param ->> 'stock')::boolean, true) AS stock,
               coalesce((param ->> 'listmag')::boolean, false) AS listmag
    ), mots AS (
        SELECT array_agg('%%' || lower(m) || '%%') AS motifs
        FROM p, regexp_split_to_table(p.search, '\s+') m WHERE m <> ''
    ), a AS (
        SELECT a.*, ca.categorie AS cat_nom, coalesce(a.typex, ca.typex) AS kind,
               CASE p.carton WHEN 1 THEN a.qutcarton WHEN 2 THEN a.qutsachet WHEN 3 THEN a.qutpalette END AS unite_div
        FROM p CROSS JOIN mots
        JOIN article a ON a.datesuppression IS NULL
        JOIN catarticle ca ON ca.id = a.codecat_id
        WHERE (p.typeoper <= 0
               OR (p.typeoper < 100 AND coalesce(a.typex, ca.typex) = p.typeoper)
               OR (p.typeoper >= 100 AND EXISTS (SELECT 1 FROM typeoperart t
                                                 WHERE t.typeoper = p.typeoper
                                                   AND t.typex = coalesce(a.typex, ca.typex))))
          AND (p.catart IS NULL OR a.codecat_id = p.catart)
          AND (p.depot IS NULL OR a.codeartdepot_id = p.depot)
          AND (p.codefour IS NULL OR EXISTS (SELECT 1 FROM artfour af
                                             WHERE af.codeart_id = a.id AND af.codecli_id = p.codefour))
          AND (p.actif = 'A' OR (p.actif = 'O') = (coalesce(a.isactif, 'O') <> 'N'))
          AND (mots.motifs IS NULL OR (
                SELECT bool_and(lower(concat_ws(' ', a.codearticle, a.reference, a.designation, a.codeabarre,
                                                a.codeabarre2, a.codeabarre3, a.codeabarre4)) LIKE x)
                FROM unnest(mots.motifs) x))
    ), q AS (
        SELECT mv.codeart_id, mv.mag_id, sum(mv.quantite) AS quantite,
               sum(mv.quantite * mv.coutunit) FILTER (WHERE mv.quantite > 0) AS valeur_entrees,
               sum(mv.quantite) FILTER (WHERE mv.quantite > 0) AS qte_entrees,
               max(mv.datemvt) FILTER (WHERE mv.quantite > 0) AS derniere_entree
        FROM p, mvtstockart mv
        WHERE p.stock
          AND (p.periode IS NULL OR mv.codeperiode_id = p.periode)
          AND (p.catstock IS NULL OR mv.catstock_id = p.catstock)
          AND (p.datefin IS NULL OR mv.datemvt <= p.datefin)
        GROUP BY mv.codeart_id, mv.mag_id
    ), st AS (
        SELECT q.codeart_id, sum(q.quantite) FILTER (WHERE p.mag IS NULL OR p.listmag OR q.mag_id = p.mag) AS total,
               sum(q.valeur_entrees) / nullif(sum(q.qte_entrees), 0) AS cump,
               string_agg(m.nom, ', ' ORDER BY m.nom) FILTER (WHERE q.quantite <> 0) AS mags %2$s
        FROM p, q LEFT JOIN magazin m ON m.id = q.mag_id
        GROUP BY q.codeart_id
    ), ent AS (
        SELECT DISTINCT ON (mv.codeart_id) mv.codeart_id, mv.prixunit, mv.coutunit
        FROM p, mvtstockart mv
        WHERE p.stock AND mv.quantite > 0
          AND (p.periode IS NULL OR mv.codeperiode_id = p.periode)
          AND (p.catstock IS NULL OR mv.catstock_id = p.catstock)
          AND (p.datefin IS NULL OR mv.datemvt <= p.datefin)
        ORDER BY mv.codeart_id, mv.datemvt DESC, mv.id DESC
    ), ty AS (
        SELECT t.typex, min(t.categorie) AS nom FROM typeoperart t GROUP BY t.typex
    ), secu AS (
        SELECT l.codeart_id, sum(l.stocksecurite) AS stocksecurite
        FROM p, listfacture l
        WHERE p.stock AND l.typex = 8 AND l.datesuppression IS NULL
          AND (p.periode IS NULL OR l.codeperiode_id = p.periode)
        GROUP BY l.codeart_id
    )
    SELECT a.id, a.codecat_id, a.kind, a.codearticle, a.designation, a.unite,
           pr.prix * (1.0 + coalesce(a.tvavente, 0.0) / 100.0),
           CASE WHEN p.stock THEN coalesce(st.total, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN coalesce(st.total, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           a.cat_nom, ty.nom,
           a.codeabarre, a.codeabarre2, a.codeabarre3, a.codeabarre4, sc.nom, a.reference, a.codedouane,
           a.cpnumero, a.refa, a.desa, a.unitea, a.rayonnage, d.nom, a.rubrique, a.flag, a.fabricant,
           u.username, a.noeud, st.mags, tv.categorie, ta.categorie,
           CASE WHEN coalesce(a.isactif, 'O') = 'N' THEN 'N' ELSE 'O' END,
           CASE WHEN a.chargefixe THEN 'O' ELSE 'N' END, CASE WHEN a.flgcump THEN 'O' ELSE 'N' END,
           CASE WHEN coalesce(a.inventorie, 'N') IN ('N', '') THEN 'N' ELSE 'O' END,
           a.qutcarton, a.qutsachet, a.qutpalette, a.poids, a.volume, a.longueur, a.largeur, a.hauteur,
           a.qutmax, CASE WHEN p.stock THEN 0.0 END,
           CASE WHEN p.stock THEN coalesce(secu.stocksecurite, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN coalesce(st.total, 0) / coalesce(nullif(a.unite_div, 0), 1) END,
           CASE WHEN p.stock THEN 0.0 END, CASE WHEN p.stock THEN 0.0 END,
           a.tvaachat, a.tvavente, a.taxe, a.puaref, a.puarefdevise, a.taxepoids, a.taxevolume, a.taxeunip,
           a.taxeuniq, pr.prix, st.cump, ent.prixunit, ent.coutunit, pr.dateprix, a.datecreation::timestamp,
           a.datemodif::timestamp %3$s
    FROM p CROSS JOIN a
    LEFT JOIN st ON st.codeart_id = a.id
    LEFT JOIN ent ON ent.codeart_id = a.id
    LEFT JOIN secu ON secu.codeart_id = a.id
    LEFT JOIN ty ON ty.typex = a.kind
    LEFT JOIN souscatarticle sc ON sc.id = a.codesouscat_id
    LEFT JOIN artdepot d ON d.id = a.codeartdepot_id
    LEFT JOIN utilisateurs u ON u.id = a.iduser_id
    LEFT JOIN cattva tv ON tv.id = a.codetvavente_id
    LEFT JOIN cattva ta ON ta.id = a.codetvaachat_id
    LEFT JOIN LATERAL (
        SELECT lp.prix, lp.dateprix FROM listprix lp
        WHERE p.catprix IS NOT NULL AND lp.codecat_id = p.catprix AND lp.codeart_id = a.id
          AND lp.dateprix <= coalesce(p.datepris, localtimestamp)
        ORDER BY lp.dateprix DESC LIMIT 1) pr ON true
    ORDER BY a.designation, a.codearticle, a.id
$q$
$body$, v_decl, v_agg, v_sel);
END
$fn$;

CREATE OR REPLACE FUNCTION velmor_runtime.magazin_listearticle_trigger() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM velmor_runtime.creer_listearticle_new();
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS magazin_listearticle ON magazin;
CREATE TRIGGER magazin_listearticle AFTER INSERT OR DELETE OR UPDATE OF nom OR TRUNCATE ON magazin
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.magazin_listearticle_trigger();

SELECT velmor_runtime.creer_listearticle_new();
