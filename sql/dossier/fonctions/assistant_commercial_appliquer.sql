-- The commercial wizard's set-up applied to a dossier, and its report models installed.
--
-- commercial_assistant_appliquer(payload) creates, in the one transaction of its statement, what
-- the payload names and the dossier lacks: nothing that exists is changed, names are compared
-- without regard to case, and a second run with the same payload creates nothing. It answers
-- {resume: one French line, ids: {catstock_id, catcompte_id, catprix_id, tresorerie_id, mag_id}},
-- the ids as texts ('' when the dossier has none), which the report installation resolves the
-- "@..." defaults of the report parameters with.

-- The text of a member ('' when missing or null), its Boolean (false unless JSON true), its
-- number (ADefaut when it is no number).
CREATE OR REPLACE FUNCTION public.cca_texte(p jsonb, k text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN jsonb_typeof(p -> k) IN ('string', 'number', 'boolean') THEN btrim(p ->> k) ELSE '' END
$$;

CREATE OR REPLACE FUNCTION public.cca_oui(p jsonb, k text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(jsonb_typeof(p -> k) = 'boolean' AND (p ->> k)::boolean, false)
$$;

CREATE OR REPLACE FUNCTION public.cca_nombre(p jsonb, k text, d double precision DEFAULT 0)
RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN jsonb_typeof(p -> k) = 'number' THEN (p ->> k)::double precision ELSE d END
$$;

-- The retained elements of an array member (none when it is no array): objects whose retenir is
-- not false.
CREATE OR REPLACE FUNCTION public.cca_elements(p jsonb, k text) RETURNS SETOF jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT e FROM jsonb_array_elements(CASE WHEN jsonb_typeof(p -> k) = 'array' THEN p -> k
                                            ELSE '[]'::jsonb END) AS e
    WHERE jsonb_typeof(e) = 'object' AND (e -> 'retenir') IS DISTINCT FROM 'false'::jsonb
$$;

CREATE OR REPLACE FUNCTION public.commercial_assistant_appliquer(p jsonb) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    e          jsonb;
    o          jsonb;
    v_id       uuid;
    v_id2      uuid;
    v_nom      text;
    v_typex    integer;
    v_user     uuid := public.get_current_user_id();
    v_noeud    text := coalesce(public.get_current_noeud(), '001');
    crees      integer := 0;
    presents   integer := 0;
    n_tva      integer := 0;
    n_docs     integer := 0;
    n_fam      integer := 0;
    n_tiers    integer := 0;
    n_prix     integer := 0;
    n_tres     integer := 0;
    n_regl     integer := 0;
    n_chg      integer := 0;
    n_liens    integer := 0;
    n_regles   integer := 0;
    -- the document categories of the payload with their kinds, as created or found
    docs       jsonb := '[]'::jsonb;
    chg_achat  jsonb := '[]'::jsonb;
    chg_ind    jsonb := '[]'::jsonb;
    v_catstock uuid;
    v_catcpt   uuid;
    v_catprix  uuid;
    v_tres     uuid;
    v_mag      uuid;
    v_debut    date;
    d          jsonb;
    s          jsonb;
    v_cible    text;
BEGIN
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'Paramétrage commercial illisible : un objet JSON est attendu.';
    END IF;

    -- The first exercise of a new dossier.
    IF public.cca_texte(p, 'exercice') <> '' AND NOT EXISTS (
           SELECT 1 FROM periodes WHERE lower(libelle) = lower(public.cca_texte(p, 'exercice'))) THEN
        v_debut := coalesce(CASE WHEN public.cca_texte(p, 'datedeb') ~ '^\d{4}-\d{2}-\d{2}$'
                                 THEN public.cca_texte(p, 'datedeb')::date END,
                            date_trunc('year', current_date)::date);
        INSERT INTO periodes (libelle, datedeb, datefin)
        VALUES (public.cca_texte(p, 'exercice'), v_debut, (v_debut + interval '1 year' - interval '1 day'));
        crees := crees + 1;
    END IF;

    -- The company: a missing record is made; an existing one only gets what it lacks.
    o := p -> 'entreprise';
    IF jsonb_typeof(o) = 'object' AND public.cca_texte(o, 'nom1') <> '' THEN
        IF NOT EXISTS (SELECT 1 FROM entreprise) THEN
            INSERT INTO entreprise (nom, nom1, adresse1, tel1, regcom, matfiscal, nif, iduser_id, noeud,
                                    datecreation)
            VALUES (public.cca_texte(o, 'nom1'), public.cca_texte(o, 'nom1'), public.cca_texte(o, 'adresse1'),
                    public.cca_texte(o, 'tel1'), public.cca_texte(o, 'regcom'), public.cca_texte(o, 'matfiscal'),
                    public.cca_texte(o, 'matfiscal'), v_user, v_noeud, localtimestamp);
            crees := crees + 1;
        ELSE
            UPDATE entreprise t SET
                nom1 = coalesce(nullif(btrim(t.nom1), ''), public.cca_texte(o, 'nom1')),
                adresse1 = coalesce(nullif(btrim(t.adresse1), ''), public.cca_texte(o, 'adresse1')),
                tel1 = coalesce(nullif(btrim(t.tel1), ''), public.cca_texte(o, 'tel1')),
                regcom = coalesce(nullif(btrim(t.regcom), ''), public.cca_texte(o, 'regcom')),
                matfiscal = coalesce(nullif(btrim(t.matfiscal), ''), public.cca_texte(o, 'matfiscal'))
            WHERE t.id = (SELECT id FROM entreprise ORDER BY id LIMIT 1);
        END IF;
    END IF;

    -- VAT rates.
    FOR e IN SELECT * FROM public.cca_elements(p, 'cattva') LOOP
        v_nom := public.cca_texte(e, 'categorie');
        CONTINUE WHEN v_nom = '';
        IF EXISTS (SELECT 1 FROM cattva WHERE lower(categorie) = lower(v_nom)) THEN
            presents := presents + 1;
        ELSE
            INSERT INTO cattva (categorie, tva, iduser_id) VALUES (v_nom, public.cca_nombre(e, 'tva'), v_user);
            n_tva := n_tva + 1;
        END IF;
    END LOOP;

    -- Document categories, then the charge categories (documents of kind 15).
    FOR e IN SELECT * FROM public.cca_elements(p, 'catdocs') LOOP
        v_nom := public.cca_texte(e, 'categorie');
        CONTINUE WHEN v_nom = '';
        v_typex := public.cca_nombre(e, 'typex', 1)::integer;
        SELECT id INTO v_id FROM catfacture WHERE lower(categorie) = lower(v_nom) ORDER BY id LIMIT 1;
        IF v_id IS NOT NULL THEN
            presents := presents + 1;
            SELECT typex INTO v_typex FROM catfacture WHERE id = v_id;
        ELSE
            INSERT INTO catfacture (categorie, typex, fmtcode, flgtva, flgca, flgtimbre, flgclidivers,
                                    flgstknegatif, typeprod, flgcompos, flgprodauto, flgenprod, flgmarque,
                                    flgvehicule, noeud, usecompteur)
            VALUES (v_nom, v_typex, nullif(public.cca_texte(e, 'fmtcode'), ''), public.cca_oui(e, 'flgtva'),
                    public.cca_oui(e, 'flgca'), public.cca_oui(e, 'flgtimbre'), public.cca_oui(e, 'flgclidivers'),
                    public.cca_oui(e, 'flgstknegatif'), greatest(public.cca_nombre(e, 'typeprod', 1), 1)::smallint,
                    public.cca_oui(e, 'flgcompos'), public.cca_oui(e, 'flgprodauto'),
                    public.cca_oui(e, 'flgenprod'), public.cca_oui(e, 'flgmarque'),
                    public.cca_oui(e, 'flgvehicule'), v_noeud, public.cca_texte(e, 'fmtcode') <> '')
            RETURNING id INTO v_id;
            n_docs := n_docs + 1;
        END IF;
        docs := docs || jsonb_build_array(jsonb_build_object(
            'id', v_id, 'typex', v_typex, 'categorie', v_nom,
            'lier_stock', public.cca_oui(e, 'lier_stock'), 'lier_comptecli', public.cca_oui(e, 'lier_comptecli')));
    END LOOP;
    FOR e IN SELECT x FROM (SELECT x, 1 AS g FROM public.cca_elements(p, 'charges_achat') x
                            UNION ALL SELECT x, 2 FROM public.cca_elements(p, 'charges_indirectes') x) c
             ORDER BY g LOOP
        v_nom := public.cca_texte(e, 'categorie');
        CONTINUE WHEN v_nom = '';
        SELECT id INTO v_id FROM catfacture WHERE lower(categorie) = lower(v_nom) ORDER BY id LIMIT 1;
        IF v_id IS NOT NULL THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catfacture (categorie, typex, fmtcode, flgtva, noeud, usecompteur)
            VALUES (v_nom, 15, nullif(public.cca_texte(e, 'fmtcode'), ''), public.cca_oui(e, 'flgtva'), v_noeud,
                    public.cca_texte(e, 'fmtcode') <> '')
            RETURNING id INTO v_id;
            n_chg := n_chg + 1;
        END IF;
        IF e ? 'cible' THEN
            chg_achat := chg_achat || jsonb_build_array(e || jsonb_build_object('id', v_id, 'typex', 15));
        ELSE
            chg_ind := chg_ind || jsonb_build_array(e || jsonb_build_object('id', v_id, 'typex', 15));
        END IF;
    END LOOP;

    -- Article families, with the VAT categories of their rates when the dossier has them.
    FOR e IN SELECT * FROM public.cca_elements(p, 'catarticles') LOOP
        v_nom := public.cca_texte(e, 'categorie');
        CONTINUE WHEN v_nom = '';
        IF EXISTS (SELECT 1 FROM catarticle WHERE lower(categorie) = lower(v_nom)) THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catarticle (categorie, typex, catart, fmtcode, tvavente, tvaachat, codetvavente_id,
                                    codetvaachat_id, iduser_id, noeud, usecompteur, datemodif)
            VALUES (v_nom, public.cca_nombre(e, 'typex', 2)::integer, nullif(public.cca_texte(e, 'catart'), ''),
                    nullif(public.cca_texte(e, 'fmtcode'), ''), public.cca_nombre(e, 'tvavente', 19),
                    public.cca_nombre(e, 'tvaachat', 19),
                    (SELECT id FROM cattva WHERE tva = public.cca_nombre(e, 'tvavente', 19) ORDER BY id LIMIT 1),
                    (SELECT id FROM cattva WHERE tva = public.cca_nombre(e, 'tvaachat', 19) ORDER BY id LIMIT 1),
                    v_user, v_noeud, public.cca_texte(e, 'fmtcode') <> '', clock_timestamp());
            n_fam := n_fam + 1;
        END IF;
    END LOOP;

    -- Third-party categories, and those of the charges with their default third party.
    FOR e IN SELECT x FROM (SELECT x, 1 AS g FROM public.cca_elements(p, 'catclients') x
                            UNION ALL SELECT x, 2 FROM public.cca_elements(p, 'catclients_charges') x) c
             ORDER BY g LOOP
        v_nom := public.cca_texte(e, 'categorie');
        CONTINUE WHEN v_nom = '';
        SELECT id INTO v_id FROM catclient WHERE lower(categorie) = lower(v_nom) ORDER BY datecreation, id LIMIT 1;
        IF v_id IS NOT NULL THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catclient (categorie, typex, fmtcode, noeud, usecompteur, datemodif)
            VALUES (v_nom, CASE WHEN e ? 'creer_tiers_defaut' THEN 6 ELSE public.cca_nombre(e, 'typex', 1)::integer END,
                    nullif(public.cca_texte(e, 'fmtcode'), ''), v_noeud, public.cca_texte(e, 'fmtcode') <> '',
                    clock_timestamp())
            RETURNING id INTO v_id;
            n_tiers := n_tiers + 1;
        END IF;
        IF public.cca_oui(e, 'creer_tiers_defaut') AND public.cca_texte(e, 'codeclient') <> '' THEN
            IF EXISTS (SELECT 1 FROM client WHERE lower(codeclient) = lower(public.cca_texte(e, 'codeclient'))
                                              AND datesuppression IS NULL) THEN
                presents := presents + 1;
            ELSE
                INSERT INTO client (codeclient, raisonsociale, typex, codecat_id, iduser_id)
                VALUES (public.cca_texte(e, 'codeclient'), public.cca_texte(e, 'raisonsociale'), 6, v_id, v_user);
                crees := crees + 1;
            END IF;
        END IF;
    END LOOP;

    -- Price lists.
    FOR e IN SELECT * FROM public.cca_elements(p, 'catprix') LOOP
        v_nom := public.cca_texte(e, 'categorie');
        CONTINUE WHEN v_nom = '';
        SELECT id INTO v_id FROM catprix WHERE lower(categorie) = lower(v_nom) ORDER BY id LIMIT 1;
        IF v_id IS NOT NULL THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catprix (categorie, margebenef, modecalcul, observation)
            VALUES (v_nom, public.cca_nombre(e, 'margebenef'), public.cca_nombre(e, 'modecalcul')::integer,
                    nullif(public.cca_texte(e, 'observation'), ''))
            RETURNING id INTO v_id;
            n_prix := n_prix + 1;
        END IF;
        v_catprix := coalesce(v_catprix, v_id);
    END LOOP;

    -- Treasury accounts, then the payment modes with their account.
    FOR e IN SELECT * FROM public.cca_elements(p, 'tresoreries') LOOP
        v_nom := public.cca_texte(e, 'nocompte');
        CONTINUE WHEN v_nom = '';
        SELECT id INTO v_id FROM tresorerie WHERE lower(nocompte) = lower(v_nom) ORDER BY id LIMIT 1;
        IF v_id IS NOT NULL THEN
            presents := presents + 1;
        ELSE
            INSERT INTO tresorerie (typex, nocompte, nombanque, flgesc)
            VALUES (public.cca_nombre(e, 'typex', 1)::smallint, v_nom, public.cca_texte(e, 'nombanque'),
                    public.cca_oui(e, 'flgesc'))
            RETURNING id INTO v_id;
            n_tres := n_tres + 1;
        END IF;
        v_tres := coalesce(v_tres, v_id);
    END LOOP;
    FOR e IN SELECT * FROM public.cca_elements(p, 'reglements') LOOP
        v_nom := public.cca_texte(e, 'modereglement');
        CONTINUE WHEN v_nom = '';
        IF EXISTS (SELECT 1 FROM reglement WHERE lower(modereglement) = lower(v_nom)) THEN
            presents := presents + 1;
        ELSE
            INSERT INTO reglement (modereglement, libelle, especes, encaisse, codecompte_id)
            VALUES (v_nom, public.cca_texte(e, 'libelle'), public.cca_oui(e, 'especes'), public.cca_oui(e, 'encaisse'),
                    (SELECT id FROM tresorerie
                     WHERE public.cca_texte(e, 'compte_nom') <> ''
                       AND lower(nocompte) = lower(public.cca_texte(e, 'compte_nom'))
                     ORDER BY id LIMIT 1));
            n_regl := n_regl + 1;
        END IF;
    END LOOP;

    -- The cost-price method of sales, when the dossier has none yet.
    o := p -> 'cout_revient';
    IF jsonb_typeof(o) = 'object' AND to_regclass('public.cout_revient_config') IS NOT NULL THEN
        EXECUTE 'INSERT INTO cout_revient_config (id, mode_imputation, base_imputation, taux_forfaitaire, '
                '    inclure_employes, inclure_paie, iduser_id, datemodif) '
                'SELECT true, $1, $2, $3, $4, $5, $6, clock_timestamp() '
                'WHERE NOT EXISTS (SELECT 1 FROM cout_revient_config)'
        USING least(greatest(public.cca_nombre(o, 'mode_imputation')::integer, 0), 2),
              least(greatest(public.cca_nombre(o, 'base_imputation')::integer, 0), 2),
              public.cca_nombre(o, 'taux_forfaitaire'), public.cca_oui(o, 'inclure_employes'),
              public.cca_oui(o, 'inclure_paie'), v_user;
    END IF;

    -- The stock category and the documents that move it.
    o := p -> 'catstock';
    IF jsonb_typeof(o) = 'object' AND public.cca_oui(o, 'retenir') AND public.cca_texte(o, 'categorie') <> '' THEN
        SELECT id INTO v_catstock FROM catstock WHERE lower(categorie) = lower(public.cca_texte(o, 'categorie'))
        ORDER BY id LIMIT 1;
        IF v_catstock IS NOT NULL THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catstock (categorie, cumpmode, flgstknegatif, flgmarque, flgmajpuvente, flgproduction)
            VALUES (public.cca_texte(o, 'categorie'), least(greatest(public.cca_nombre(o, 'cumpmode')::integer, 0), 2),
                    public.cca_oui(o, 'flgstknegatif'), public.cca_oui(o, 'flgmarque'),
                    public.cca_oui(o, 'flgmajpuvente'), public.cca_oui(o, 'flgproduction'))
            RETURNING id INTO v_catstock;
            crees := crees + 1;
        END IF;
        FOR d IN SELECT x FROM jsonb_array_elements(docs) x WHERE (x ->> 'lier_stock')::boolean LOOP
            IF NOT EXISTS (SELECT 1 FROM docstock WHERE codecat_id = v_catstock AND catfact_id = (d ->> 'id')::uuid) THEN
                INSERT INTO docstock (codecat_id, catfact_id, typex, iduser_id)
                VALUES (v_catstock, (d ->> 'id')::uuid, (d ->> 'typex')::integer, v_user);
                n_regles := n_regles + 1;
            END IF;
        END LOOP;
    END IF;

    -- The third-party account category and the documents and charges that move it.
    o := p -> 'catcomptecli';
    IF jsonb_typeof(o) = 'object' AND public.cca_oui(o, 'retenir') AND public.cca_texte(o, 'categorie') <> '' THEN
        SELECT id INTO v_catcpt FROM catcomptecli WHERE lower(categorie) = lower(public.cca_texte(o, 'categorie'))
        ORDER BY id LIMIT 1;
        IF v_catcpt IS NOT NULL THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catcomptecli (categorie, iduser_id) VALUES (public.cca_texte(o, 'categorie'), v_user)
            RETURNING id INTO v_catcpt;
            crees := crees + 1;
        END IF;
        FOR d IN SELECT x FROM jsonb_array_elements(docs || chg_achat || chg_ind) x
                 WHERE (x ->> 'lier_comptecli')::boolean LOOP
            IF NOT EXISTS (SELECT 1 FROM doccomptecli WHERE codecat_id = v_catcpt AND catfact_id = (d ->> 'id')::uuid) THEN
                INSERT INTO doccomptecli (codecat_id, catfact_id, typex, iduser_id)
                VALUES (v_catcpt, (d ->> 'id')::uuid, (d ->> 'typex')::smallint, v_user);
                n_regles := n_regles + 1;
            END IF;
        END LOOP;
    END IF;

    -- Links between documents: for each chain, the first category of the target kind follows the
    -- categories of the source kinds (its other categories of the same kind included).
    IF public.cca_oui(p, 'creer_liaisons') THEN
        FOR o IN SELECT * FROM jsonb_array_elements(jsonb_build_array(
                jsonb_build_object('nom', 'LIAISON VENTES', 'typex', 5, 'cible', 1, 'sources', jsonb_build_array(1, 26, 29)),
                jsonb_build_object('nom', 'LIAISON ACHATS', 'typex', 6, 'cible', 3, 'sources', jsonb_build_array(3, 30)),
                jsonb_build_object('nom', 'LIAISON AVOIRS VENTE', 'typex', 2, 'cible', 2, 'sources', jsonb_build_array(1)),
                jsonb_build_object('nom', 'LIAISON AVOIRS ACHAT', 'typex', 2, 'cible', 4, 'sources', jsonb_build_array(3)),
                jsonb_build_object('nom', 'LIAISON PRODUCTION', 'typex', 1, 'cible', 9, 'sources', jsonb_build_array(11, 33)),
                jsonb_build_object('nom', 'LIAISON AVOIRS LOCATION', 'typex', 2, 'cible', 32, 'sources', jsonb_build_array(22))))
        LOOP
            SELECT x INTO d FROM jsonb_array_elements(docs) WITH ORDINALITY AS t (x, n)
            WHERE (x ->> 'typex')::integer = (o ->> 'cible')::integer ORDER BY n LIMIT 1;
            CONTINUE WHEN d IS NULL;
            CONTINUE WHEN NOT EXISTS (
                SELECT 1 FROM jsonb_array_elements(docs) x
                WHERE (x ->> 'typex')::integer IN (SELECT jsonb_array_elements_text(o -> 'sources')::integer)
                  AND x ->> 'id' <> d ->> 'id');
            SELECT id INTO v_id FROM catlienfacture
            WHERE catfact_id = (d ->> 'id')::uuid AND lower(categorie) = lower(o ->> 'nom') LIMIT 1;
            IF v_id IS NULL THEN
                INSERT INTO catlienfacture (typex, categorie, catfact_id, iduser_id,
                                            typeliendoc, grpos)
                VALUES ((o ->> 'typex')::smallint, o ->> 'nom', (d ->> 'id')::uuid, v_user,
                        (SELECT id FROM typeliendoc WHERE typex = (o ->> 'typex')::integer ORDER BY id LIMIT 1), 'R')
                RETURNING id INTO v_id;
                n_liens := n_liens + 1;
            END IF;
            FOR s IN SELECT x FROM jsonb_array_elements(docs) x
                     WHERE (x ->> 'typex')::integer IN (SELECT jsonb_array_elements_text(o -> 'sources')::integer)
                       AND x ->> 'id' <> d ->> 'id' LOOP
                IF NOT EXISTS (SELECT 1 FROM doclienfacture WHERE codecat_id = v_id AND catfact_id = (s ->> 'id')::uuid) THEN
                    INSERT INTO doclienfacture (typex, codecat_id, catfact_id, iduser_id)
                    VALUES ((o ->> 'typex')::smallint, v_id, (s ->> 'id')::uuid, v_user);
                    n_regles := n_regles + 1;
                END IF;
            END LOOP;
        END LOOP;
    END IF;

    -- Purchase charges followed by the purchase documents of their target ("achat": purchases,
    -- "import": imports, "tous": both), split by quantity or by value.
    IF public.cca_oui(p, 'lier_charges_achats') THEN
        FOR e IN SELECT * FROM jsonb_array_elements(chg_achat) LOOP
            v_cible := public.cca_texte(e, 'cible');
            FOR d IN SELECT x FROM jsonb_array_elements(docs) x
                     WHERE ((x ->> 'typex')::integer = 3 AND v_cible IN ('achat', 'tous'))
                        OR ((x ->> 'typex')::integer = 5 AND v_cible IN ('import', 'tous')) LOOP
                v_nom := (e ->> 'categorie') || ' / ' || (d ->> 'categorie');
                SELECT id INTO v_id FROM catlienfacture
                WHERE catfact_id = (d ->> 'id')::uuid AND lower(categorie) = lower(v_nom) LIMIT 1;
                IF v_id IS NULL THEN
                    INSERT INTO catlienfacture (typex, categorie, catfact_id, charquant, iduser_id, typeliendoc, grpos)
                    VALUES (12, v_nom, (d ->> 'id')::uuid, public.cca_oui(e, 'charquant'), v_user,
                            (SELECT id FROM typeliendoc WHERE typex = 12 ORDER BY id LIMIT 1), 'L')
                    RETURNING id INTO v_id;
                    n_liens := n_liens + 1;
                END IF;
                IF NOT EXISTS (SELECT 1 FROM doclienfacture WHERE codecat_id = v_id AND catfact_id = (e ->> 'id')::uuid) THEN
                    INSERT INTO doclienfacture (typex, codecat_id, catfact_id, iduser_id)
                    VALUES (12, v_id, (e ->> 'id')::uuid, v_user);
                    n_regles := n_regles + 1;
                END IF;
            END LOOP;
        END LOOP;
    END IF;

    -- The lease category, printed on the rental invoices and credit notes.
    o := p -> 'catbail';
    IF jsonb_typeof(o) = 'object' AND public.cca_oui(o, 'retenir') AND public.cca_texte(o, 'categorie') <> '' THEN
        IF EXISTS (SELECT 1 FROM catbail WHERE lower(categorie) = lower(public.cca_texte(o, 'categorie'))) THEN
            presents := presents + 1;
        ELSE
            SELECT (x ->> 'id')::uuid INTO v_id FROM jsonb_array_elements(docs) WITH ORDINALITY t (x, n)
            WHERE (x ->> 'typex')::integer = 22 ORDER BY n LIMIT 1;
            SELECT (x ->> 'id')::uuid INTO v_id2 FROM jsonb_array_elements(docs) WITH ORDINALITY t (x, n)
            WHERE (x ->> 'typex')::integer = 32 ORDER BY n LIMIT 1;
            INSERT INTO catbail (categorie, fmtcode, catfactloc_id, catfactavloc_id, iduser_id, noeud, datemodif)
            VALUES (public.cca_texte(o, 'categorie'), nullif(public.cca_texte(o, 'fmtcode'), ''), v_id, v_id2,
                    v_user, v_noeud, localtimestamp);
            crees := crees + 1;
        END IF;
    END IF;

    -- The production-record category with its production, composition and charge documents.
    o := p -> 'catproduction';
    IF jsonb_typeof(o) = 'object' AND public.cca_oui(o, 'retenir') AND public.cca_texte(o, 'categorie') <> '' THEN
        IF EXISTS (SELECT 1 FROM catproduction WHERE lower(categorie) = lower(public.cca_texte(o, 'categorie'))) THEN
            presents := presents + 1;
        ELSE
            INSERT INTO catproduction (categorie, fmtcode, catfactprod_id, catfactcomp_id, catfactchar_id, iduser_id,
                                       noeud, datemodif)
            VALUES (public.cca_texte(o, 'categorie'), nullif(public.cca_texte(o, 'fmtcode'), ''),
                    (SELECT (x ->> 'id')::uuid FROM jsonb_array_elements(docs) WITH ORDINALITY t (x, n)
                     WHERE (x ->> 'typex')::integer = 9 ORDER BY n LIMIT 1),
                    (SELECT (x ->> 'id')::uuid FROM jsonb_array_elements(docs) WITH ORDINALITY t (x, n)
                     WHERE (x ->> 'typex')::integer = 11 ORDER BY n LIMIT 1),
                    (SELECT (x ->> 'id')::uuid FROM jsonb_array_elements(docs) WITH ORDINALITY t (x, n)
                     WHERE (x ->> 'typex')::integer = 15 ORDER BY n LIMIT 1),
                    v_user, v_noeud, clock_timestamp());
            crees := crees + 1;
        END IF;
    END IF;

    -- The objects the report parameters default to: those of the payload, else the dossier's first.
    v_catstock := coalesce(v_catstock, (SELECT id FROM catstock ORDER BY id LIMIT 1));
    v_catcpt := coalesce(v_catcpt, (SELECT id FROM catcomptecli ORDER BY id LIMIT 1));
    v_catprix := coalesce(v_catprix, (SELECT id FROM catprix ORDER BY id LIMIT 1));
    v_tres := coalesce(v_tres, (SELECT id FROM tresorerie ORDER BY datecreation, id LIMIT 1));
    v_mag := (SELECT id FROM magazin ORDER BY id LIMIT 1);

    crees := crees + n_tva + n_docs + n_fam + n_tiers + n_prix + n_tres + n_regl + n_chg + n_liens + n_regles;
    RETURN jsonb_build_object(
        'resume', format('Paramétrage commercial appliqué : %s élément(s) créé(s), %s déjà présent(s) '
                         '(TVA %s, documents %s, charges %s, familles %s, tiers %s, tarifs %s, trésorerie %s, '
                         'règlements %s, liaisons %s, rattachements %s).',
                         crees, presents, n_tva, n_docs, n_chg, n_fam, n_tiers, n_prix, n_tres, n_regl, n_liens,
                         n_regles),
        'ids', jsonb_build_object(
            'catstock_id', coalesce(v_catstock::text, ''),
            'catcompte_id', coalesce(v_catcpt::text, ''),
            'catprix_id', coalesce(v_catprix::text, ''),
            'tresorerie_id', coalesce(v_tres::text, ''),
            'mag_id', coalesce(v_mag::text, '')));
END
$$;

-- Stores one report model of the wizard's library: meta is the library's entry (fichier, titre,
-- classe, doc_typex, doc_categorie, params) with the ids of the objects its "@..." defaults name
-- (catstock_id, catcompte_id, catprix_id, tresorerie_id, mag_id), contenu the template's bytes.
-- The model is found by its file name, else by its title (any case); a found model gets the new
-- content and the parameters it lacks (values a user entered are kept); a print model follows the
-- document category of its name. Answers {action: 'cree' or 'mis_a_jour', id}.
CREATE OR REPLACE FUNCTION public.commercial_assistant_installer_rapport(meta jsonb, contenu bytea)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_fichier text := public.cca_texte(meta, 'fichier');
    v_titre   text := public.cca_texte(meta, 'titre');
    v_classe  text := upper(public.cca_texte(meta, 'classe'));
    v_id      uuid;
    v_class   uuid;
    v_modele  uuid;
    v_fmt     text;
    v_action  text;
    v_valeur  text;
    prm       jsonb;
BEGIN
    IF jsonb_typeof(meta) IS DISTINCT FROM 'object' OR (v_fichier = '' AND v_titre = '') THEN
        RAISE EXCEPTION 'Modèle de rapport illisible : fichier et titre manquants.';
    END IF;
    IF v_titre = '' THEN
        v_titre := v_fichier;
    END IF;
    -- The class of its kind: the fixed classes of the program, by their ids.
    v_class := CASE v_classe
        WHEN 'IMPRESSIONS DOCUMENTS' THEN '01a052fd-9b9d-7fdb-a471-2ab2947bebee'
        WHEN 'VENTES' THEN '01a052fd-9b9d-7c43-879f-63380a2623c1'
        WHEN 'TABLEAUX DE BORD' THEN '01a052fd-9b9d-7c43-879f-63380a2623c1'
        WHEN 'STOCK' THEN '01a052fd-9b9d-7e43-af2f-532008484fb0'
        WHEN 'COMPTE TIERS' THEN '01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77'
        WHEN 'TRESORERIES' THEN '01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65'
        ELSE '01a052fd-9b9d-7c43-879f-63380a2623c1' END::uuid;
    IF NOT EXISTS (SELECT 1 FROM catclasse WHERE id = v_class) THEN
        v_class := NULL;
    END IF;
    IF public.cca_nombre(meta, 'doc_typex') > 0 AND public.cca_texte(meta, 'doc_categorie') <> '' THEN
        SELECT id INTO v_modele FROM catfacture
        WHERE lower(categorie) = lower(public.cca_texte(meta, 'doc_categorie')) ORDER BY id LIMIT 1;
    END IF;

    SELECT id INTO v_id FROM rapport
    WHERE v_fichier <> '' AND lower(fichier) = lower(v_fichier) ORDER BY id LIMIT 1;
    IF v_id IS NULL THEN
        SELECT id INTO v_id FROM rapport WHERE lower(titre) = lower(v_titre) ORDER BY id LIMIT 1;
    END IF;
    IF v_id IS NULL THEN
        SELECT fmtcle INTO v_fmt FROM catclasse WHERE id = v_class;
        INSERT INTO rapport (codeclass_id, codemodel_id, titre, contenu, iduser_id, noeud, cle, fichier, blobdate,
                             datemodif)
        VALUES (v_class, v_modele, v_titre, contenu, public.get_current_user_id(),
                coalesce(public.get_current_noeud(), '001'),
                CASE WHEN coalesce(v_fmt, '') <> ''
                     THEN public.fn_format_code(v_fmt, (SELECT count(*) + 1 FROM rapport WHERE codeclass_id = v_class)::integer,
                                                '', localtimestamp)
                     ELSE '' END,
                v_fichier, clock_timestamp(), clock_timestamp())
        RETURNING id INTO v_id;
        v_action := 'cree';
    ELSE
        UPDATE rapport SET contenu = coalesce(commercial_assistant_installer_rapport.contenu, rapport.contenu),
                           fichier = CASE WHEN btrim(fichier) = '' THEN v_fichier ELSE fichier END,
                           codemodel_id = coalesce(codemodel_id, v_modele),
                           blobdate = clock_timestamp(), datemodif = clock_timestamp()
        WHERE id = v_id;
        v_action := 'mis_a_jour';
    END IF;

    FOR prm IN SELECT x FROM jsonb_array_elements(CASE WHEN jsonb_typeof(meta -> 'params') = 'array'
                                                       THEN meta -> 'params' ELSE '[]'::jsonb END) x
               WHERE jsonb_typeof(x) = 'object' AND public.cca_texte(x, 'param') <> '' LOOP
        CONTINUE WHEN EXISTS (SELECT 1 FROM listparamrap
                              WHERE coderap_id = v_id AND lower(param) = lower(public.cca_texte(prm, 'param')));
        v_valeur := public.cca_texte(prm, 'valeur');
        v_valeur := CASE upper(v_valeur)
            WHEN '@CATSTOCK' THEN public.cca_texte(meta, 'catstock_id')
            WHEN '@CATCOMPTE' THEN public.cca_texte(meta, 'catcompte_id')
            WHEN '@CATPRIX' THEN public.cca_texte(meta, 'catprix_id')
            WHEN '@MAGASIN' THEN public.cca_texte(meta, 'mag_id')
            WHEN '@TRESORERIE' THEN public.cca_texte(meta, 'tresorerie_id')
            ELSE v_valeur END;
        INSERT INTO listparamrap (coderap_id, param, typex, titre, valeur, iduser_id, noeud)
        VALUES (v_id, public.cca_texte(prm, 'param'), public.cca_nombre(prm, 'typex')::integer,
                public.cca_texte(prm, 'titre'), v_valeur, public.get_current_user_id(),
                coalesce(public.get_current_noeud(), '001'));
    END LOOP;
    RETURN jsonb_build_object('action', v_action, 'id', v_id);
END
$$;
