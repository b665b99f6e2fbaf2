-- The payroll set-up wizard's two functions: the state of the dossier's payroll set-up, and the
-- apply of what the user chose, in the one transaction of its statement.
--
-- paie_assistant_etat() describes employers, constants with their value in force, the IRG scale,
-- pay items, pay models, staff categories, the employees' situation, the document categories of
-- pay slips (kind 20) and salary payments (kind 16), account categories, the payment links
-- between them, the posting models and journals. Constants and items the standard model needs
-- and the dossier lacks come from the reference rows (paie_type_*), with "existe" false.
--
-- paie_assistant_appliquer(payload) reads its members as the commercial apply does (cca_texte,
-- cca_oui), writes only what is new or changed, compares names and codes
-- without regard to case, and answers a French report, one line each. A second run of the same
-- payload creates nothing. Only administrators of the dossier apply it.

-- The code under which the dossier holds a standard constant: its own, else one of its other
-- codes (autres_codes, in their order); NULL when the dossier has neither.
CREATE OR REPLACE FUNCTION public.paie_assistant_code_constante(p_code text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT c.code FROM paie_type_constante t
    CROSS JOIN LATERAL unnest(ARRAY[t.code] || t.autres_codes) WITH ORDINALITY AS a (code, rang)
    JOIN paie_constante c ON upper(c.code) = a.code AND c.datesuppression IS NULL
    WHERE t.code = upper(p_code)
    ORDER BY a.rang LIMIT 1
$$;

-- A formula of the standard model reading the dossier's own code of each standard constant it
-- holds under another code.
CREATE OR REPLACE FUNCTION public.paie_assistant_formule(p_formule text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    t record;
    r text := p_formule;
BEGIN
    IF r IS NULL THEN
        RETURN NULL;
    END IF;
    FOR t IN SELECT x.code, public.paie_assistant_code_constante(x.code) AS propre FROM paie_type_constante x LOOP
        IF t.propre IS NOT NULL AND upper(t.propre) <> t.code THEN
            r := regexp_replace(r, 'CONST\.' || t.code || '(?![A-Za-z0-9_])', 'CONST.' || upper(t.propre), 'gi');
        END IF;
    END LOOP;
    RETURN r;
END
$$;

-- The month of reference of the wizard.
CREATE OR REPLACE FUNCTION public.paie_assistant_mois() RETURNS date
LANGUAGE sql STABLE AS $$
    SELECT date_trunc('month', current_date)::date
$$;

-- The value of a constant in force on a day, and the date it applies from.
CREATE OR REPLACE FUNCTION public.paie_assistant_valeur(p_constante uuid, p_jour date,
                                                       OUT valeur numeric, OUT dateeffet date)
LANGUAGE sql STABLE AS $$
    SELECT v.valeur, v.dateeffet FROM paie_constante_valeur v
    WHERE v.constante_id = p_constante AND v.datesuppression IS NULL AND v.dateeffet <= p_jour
    ORDER BY v.dateeffet DESC, v.id DESC LIMIT 1
$$;

-- The date of the IRG brackets in force at the end of a month (else the first ones to come).
CREATE OR REPLACE FUNCTION public.paie_assistant_date_bareme(p_bareme uuid, p_jour date) RETURNS date
LANGUAGE sql STABLE AS $$
    SELECT t.dateeffet FROM paie_bareme_tranche t
    WHERE t.bareme_id = p_bareme AND t.datesuppression IS NULL
    ORDER BY t.dateeffet <= p_jour DESC, CASE WHEN t.dateeffet <= p_jour THEN t.dateeffet END DESC, t.dateeffet
    LIMIT 1
$$;

CREATE OR REPLACE FUNCTION public.paie_assistant_etat() RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_mois    date := public.paie_assistant_mois();
    v_fin     date := (public.paie_assistant_mois() + interval '1 month - 1 day')::date;
    v_bareme  uuid;
    v_date    date;
    r         jsonb := '{}'::jsonb;
    v_patron  text;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    r := r || jsonb_build_object('mois', to_char(v_mois, 'YYYY-MM-DD'));

    r := r || jsonb_build_object('employeurs', coalesce((
        SELECT jsonb_agg(jsonb_build_object(
                   'id', e.id::text, 'raisonsociale', e.raisonsociale, 'adresse', coalesce(e.adresse, ''),
                   'noadherent', coalesce(e.noadherent, ''), 'regcom', coalesce(e.regcom, ''),
                   'matfiscal', coalesce(e.matfiscal, ''), 'artimpos', coalesce(e.artimpos, ''),
                   'cpnumero', coalesce(e.cpnumero, ''), 'cpauxilier', coalesce(e.cpauxilier, ''),
                   'salaries', (SELECT count(*) FROM employe s
                                WHERE s.codemploy_id = e.id AND s.datesuppression IS NULL))
                   ORDER BY e.raisonsociale, e.id)
        FROM employeur e WHERE e.datesuppression IS NULL), '[]'::jsonb));

    -- Constants: the dossier's, then those of the standard model it lacks (under its code or
    -- another one for the same figure).
    r := r || jsonb_build_object('constantes', coalesce((
        SELECT jsonb_agg(x.o ORDER BY x.rang, x.cle)
        FROM (SELECT 0 AS rang, c.code AS cle,
                     jsonb_build_object('code', c.code, 'libelle', c.libelle, 'valeur', v.valeur,
                                        'dateeffet', coalesce(to_char(v.dateeffet, 'YYYY-MM-DD'), ''),
                                        'existe', true) AS o
              FROM paie_constante c
              LEFT JOIN LATERAL public.paie_assistant_valeur(c.id, v_fin) v ON true
              WHERE c.datesuppression IS NULL
              UNION ALL
              SELECT 1, lpad(t.ordre::text, 10, '0') || t.code,
                     jsonb_build_object('code', t.code, 'libelle', t.libelle, 'valeur', NULL,
                                        'dateeffet', '', 'existe', false)
              FROM paie_type_constante t
              WHERE public.paie_assistant_code_constante(t.code) IS NULL) x),
        '[]'::jsonb));

    SELECT b.id INTO v_bareme FROM paie_bareme b
    WHERE upper(b.code) = 'IRG' AND b.datesuppression IS NULL ORDER BY b.id LIMIT 1;
    v_date := public.paie_assistant_date_bareme(v_bareme, v_fin);
    IF v_date IS NOT NULL THEN
        r := r || jsonb_build_object('bareme', jsonb_build_object(
            'dateeffet', to_char(v_date, 'YYYY-MM-DD'),
            'tranches', (SELECT coalesce(jsonb_agg(jsonb_build_object('borne', t.borne, 'taux', t.taux)
                                                   ORDER BY t.borne), '[]'::jsonb)
                         FROM paie_bareme_tranche t
                         WHERE t.bareme_id = v_bareme AND t.dateeffet = v_date AND t.datesuppression IS NULL)));
    END IF;

    r := r || jsonb_build_object('rubriques', coalesce((
        SELECT jsonb_agg(x.o ORDER BY x.rang, x.ordre, x.code)
        FROM (SELECT 0 AS rang, p.ordre, p.code,
                     jsonb_build_object('id', p.id::text, 'code', p.code, 'designation', a.designation,
                                        'nature', p.nature, 'cotisable', p.cotisable, 'imposable', p.imposable,
                                        'ordre', p.ordre, 'cpnumero', coalesce(p.cpnumero, ''), 'existe', true) AS o
              FROM article_paie p JOIN article a ON a.id = p.article_id AND a.datesuppression IS NULL
              UNION ALL
              SELECT 1, t.ordre, t.code,
                     jsonb_build_object('id', '', 'code', t.code, 'designation', t.designation,
                                        'nature', t.nature, 'cotisable', t.cotisable, 'imposable', t.imposable,
                                        'ordre', t.ordre, 'cpnumero', coalesce(t.cpnumero, ''), 'existe', false)
              FROM paie_type_rubrique t
              WHERE NOT EXISTS (SELECT 1 FROM article_paie p JOIN article a ON a.id = p.article_id
                                WHERE upper(p.code) = t.code AND a.datesuppression IS NULL)) x),
        '[]'::jsonb));

    r := r || jsonb_build_object('modeles', coalesce((
        SELECT jsonb_agg(jsonb_build_object('code', m.code) ORDER BY m.code)
        FROM paie_modele m WHERE m.datesuppression IS NULL), '[]'::jsonb));

    r := r || jsonb_build_object('categories_personnel', coalesce((
        SELECT jsonb_agg(jsonb_build_object('id', c.id::text, 'categorie', c.categorie,
                                            'modele', coalesce(m.code, '')) ORDER BY c.categorie, c.id)
        FROM catpersonel c
        LEFT JOIN paie_modele m ON m.id = c.modelpaie_id AND m.datesuppression IS NULL), '[]'::jsonb));

    r := r || jsonb_build_object('salaries', (
        SELECT jsonb_build_object(
                   'actifs', count(*),
                   'sans_contrat', count(*) FILTER (WHERE k.id IS NULL),
                   'sans_modele', count(*) FILTER (WHERE k.id IS NOT NULL AND e.modelpaie_id IS NULL
                                                    AND cp.modelpaie_id IS NULL))
        FROM employe e
        LEFT JOIN LATERAL (SELECT m.id, m.codecat_id FROM mvtemploye m
                           WHERE m.employe_id = e.id AND m.datesuppression IS NULL
                             AND m.dateentree <= v_fin AND (m.datesortie IS NULL OR m.datesortie >= v_mois)
                           ORDER BY m.dateentree DESC LIMIT 1) k ON true
        LEFT JOIN catpersonel cp ON cp.id = k.codecat_id
        WHERE e.datesuppression IS NULL));

    r := r || jsonb_build_object(
        'catfiches', coalesce((SELECT jsonb_agg(jsonb_build_object('id', f.id::text, 'categorie', f.categorie)
                                                ORDER BY f.categorie, f.id)
                               FROM catfacture f WHERE f.typex = 20), '[]'::jsonb),
        'catreglements', coalesce((SELECT jsonb_agg(jsonb_build_object('id', f.id::text, 'categorie', f.categorie)
                                                    ORDER BY f.categorie, f.id)
                                   FROM catfacture f WHERE f.typex = 16), '[]'::jsonb),
        'catcomptes', coalesce((SELECT jsonb_agg(jsonb_build_object('id', c.id::text, 'categorie', c.categorie)
                                                 ORDER BY c.categorie, c.id)
                                FROM catcomptecli c), '[]'::jsonb),
        -- A payment link: the payment category receives the pay slips.
        'liaisons', coalesce((SELECT jsonb_agg(DISTINCT jsonb_build_object('catfiche', d.catfact_id::text,
                                                                           'catreglement', l.catfact_id::text))
                              FROM catlienfacture l
                              JOIN doclienfacture d ON d.codecat_id = l.id
                              JOIN catfacture fr ON fr.id = l.catfact_id AND fr.typex = 16
                              JOIN catfacture ff ON ff.id = d.catfact_id AND ff.typex = 20
                              WHERE l.typex = 4), '[]'::jsonb),
        'comptes_documents', coalesce((SELECT jsonb_agg(jsonb_build_object('catfact_id', d.catfact_id::text,
                                                                           'catcompte_id', d.codecat_id::text)
                                                        ORDER BY d.id)
                                       FROM doccomptecli d JOIN catfacture f ON f.id = d.catfact_id
                                       WHERE f.typex IN (16, 20) AND d.codecat_id IS NOT NULL), '[]'::jsonb),
        'modeles_comptables', coalesce((SELECT jsonb_agg(DISTINCT m.catfact_id::text)
                                        FROM comptapiecesmodel m JOIN catfacture f ON f.id = m.catfact_id
                                        WHERE f.typex IN (16, 20)), '[]'::jsonb),
        'journaux', coalesce((SELECT jsonb_agg(jsonb_build_object('id', j.id::text, 'code', j.codejournal,
                                                                  'categorie', j.categorie, 'typex', j.typex)
                                               ORDER BY j.codejournal, j.id)
                              FROM comptajournaux j), '[]'::jsonb));

    -- The employer's social charges: the first account of 635 in the chart, else 635 itself.
    SELECT c.cpnumero INTO v_patron FROM comptacomptes c
    WHERE c.cpnumero LIKE '635%' ORDER BY length(c.cpnumero), c.cpnumero LIMIT 1;
    r := r || jsonb_build_object('compte_patronal', coalesce(v_patron, '635'));
    RETURN r;
END
$$;

-- The elements of an array member (none when it is no array) that are objects.
CREATE OR REPLACE FUNCTION public.paie_assistant_elements(p jsonb, k text) RETURNS SETOF jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT e FROM jsonb_array_elements(CASE WHEN jsonb_typeof(p -> k) = 'array' THEN p -> k
                                            ELSE '[]'::jsonb END) AS e
    WHERE jsonb_typeof(e) = 'object'
$$;

-- A uuid given as text: NULL for '', an error naming the member for anything else that is no uuid.
CREATE OR REPLACE FUNCTION public.paie_assistant_uuid(p jsonb, k text) RETURNS uuid
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := public.cca_texte(p, k);
BEGIN
    IF t = '' THEN
        RETURN NULL;
    END IF;
    RETURN t::uuid;
EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'Identifiant « % » illisible (%).', t, k;
END
$$;

-- A date given as yyyy-mm-dd ('' NULL).
CREATE OR REPLACE FUNCTION public.paie_assistant_date(p jsonb, k text) RETURNS date
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := public.cca_texte(p, k);
BEGIN
    IF t = '' THEN
        RETURN NULL;
    END IF;
    RETURN to_date(t, 'YYYY-MM-DD');
EXCEPTION WHEN others THEN
    RAISE EXCEPTION 'Date « % » illisible (%).', t, k;
END
$$;

CREATE OR REPLACE FUNCTION public.paie_assistant_appliquer(p jsonb) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_user     uuid := public.get_current_user_id();
    v_mois     date := public.paie_assistant_mois();
    e          jsonb;
    d          jsonb;
    v_id       uuid;
    v_id2      uuid;
    v_code     text;
    v_texte    text;
    v_nombre   numeric;
    v_date     date;
    v_ancien   record;
    v_bareme   uuid;
    v_modele   uuid;
    v_fiche    uuid;
    v_regl     uuid;
    v_compte   uuid;
    v_journal  uuid;
    v_lien     uuid;
    v_patron   text;
    v_nature   integer;
    v_ordre    integer;
    n          integer;
    n2         integer;
    rapport    text[] := '{}';
    v_permis   boolean;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    -- A dossier user must administer the dossier; a session that is no user of it must be the
    -- superuser's (maintenance).
    v_permis := CASE WHEN v_user IS NOT NULL
                     THEN EXISTS (SELECT 1 FROM utilisateurs u WHERE u.id = v_user AND u.administrateur IS TRUE)
                     ELSE coalesce((SELECT rolsuper FROM pg_roles WHERE rolname = current_user), false) END;
    IF NOT v_permis THEN
        RAISE EXCEPTION 'Le paramétrage de la paie est réservé aux administrateurs du dossier.';
    END IF;
    IF jsonb_typeof(p) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'Paramétrage de la paie illisible : un objet JSON est attendu.';
    END IF;

    -- Employer: the one chosen, or a new one unless one of that name exists.
    e := p -> 'employeur';
    IF jsonb_typeof(e) = 'object' AND public.cca_texte(e, 'raisonsociale') <> '' THEN
        v_id := public.paie_assistant_uuid(e, 'id');
        IF v_id IS NULL THEN
            SELECT id INTO v_id FROM employeur
            WHERE datesuppression IS NULL AND lower(raisonsociale) = lower(public.cca_texte(e, 'raisonsociale'))
            ORDER BY id LIMIT 1;
            IF v_id IS NULL THEN
                INSERT INTO employeur (raisonsociale, adresse, noadherent, regcom, matfiscal, artimpos, cpnumero, cpauxilier)
                VALUES (public.cca_texte(e, 'raisonsociale'), public.cca_texte(e, 'adresse'),
                        public.cca_texte(e, 'noadherent'), public.cca_texte(e, 'regcom'),
                        public.cca_texte(e, 'matfiscal'), public.cca_texte(e, 'artimpos'),
                        public.cca_texte(e, 'cpnumero'), public.cca_texte(e, 'cpauxilier'));
                rapport := rapport || ('Employeur créé : ' || public.cca_texte(e, 'raisonsociale') || '.');
                v_id := NULL;
            END IF;
        ELSIF NOT EXISTS (SELECT 1 FROM employeur WHERE id = v_id AND datesuppression IS NULL) THEN
            RAISE EXCEPTION 'L''employeur choisi n''existe plus.';
        END IF;
        IF v_id IS NOT NULL THEN
            UPDATE employeur SET raisonsociale = public.cca_texte(e, 'raisonsociale'),
                                 adresse = public.cca_texte(e, 'adresse'),
                                 noadherent = public.cca_texte(e, 'noadherent'),
                                 regcom = public.cca_texte(e, 'regcom'),
                                 matfiscal = public.cca_texte(e, 'matfiscal'),
                                 artimpos = public.cca_texte(e, 'artimpos'),
                                 cpnumero = public.cca_texte(e, 'cpnumero'),
                                 cpauxilier = public.cca_texte(e, 'cpauxilier')
            WHERE id = v_id
              AND (raisonsociale, coalesce(adresse, ''), coalesce(noadherent, ''), coalesce(regcom, ''),
                   coalesce(matfiscal, ''), coalesce(artimpos, ''), coalesce(cpnumero, ''), coalesce(cpauxilier, ''))
                  IS DISTINCT FROM
                  (public.cca_texte(e, 'raisonsociale'), public.cca_texte(e, 'adresse'),
                   public.cca_texte(e, 'noadherent'), public.cca_texte(e, 'regcom'),
                   public.cca_texte(e, 'matfiscal'), public.cca_texte(e, 'artimpos'),
                   public.cca_texte(e, 'cpnumero'), public.cca_texte(e, 'cpauxilier'));
            IF FOUND THEN
                rapport := rapport || ('Employeur mis à jour : ' || public.cca_texte(e, 'raisonsociale') || '.');
            END IF;
        END IF;
    END IF;

    -- Constants, and their new values from the date given.
    n := 0;
    n2 := 0;
    FOR e IN SELECT * FROM public.paie_assistant_elements(p, 'constantes') LOOP
        v_code := upper(public.cca_texte(e, 'code'));
        CONTINUE WHEN v_code = '';
        IF v_code !~ '^[A-Z_][A-Z0-9_]*$' OR length(v_code) > 20 THEN
            RAISE EXCEPTION 'Constante % : code invalide (lettres, chiffres et souligné, 20 caractères, sans chiffre en tête).', v_code;
        END IF;
        v_texte := public.cca_texte(e, 'libelle');
        SELECT id INTO v_id FROM paie_constante WHERE upper(code) = v_code AND datesuppression IS NULL;
        IF v_id IS NULL THEN
            INSERT INTO paie_constante (code, libelle) VALUES (v_code, coalesce(nullif(v_texte, ''), v_code))
            RETURNING id INTO v_id;
            n := n + 1;
        ELSIF v_texte <> '' THEN
            UPDATE paie_constante SET libelle = v_texte WHERE id = v_id AND libelle IS DISTINCT FROM v_texte;
        END IF;
        IF jsonb_typeof(e -> 'valeur') = 'number' THEN
            v_nombre := (e ->> 'valeur')::numeric;
            v_date := public.paie_assistant_date(e, 'dateeffet');
            IF v_date IS NULL THEN
                RAISE EXCEPTION 'Constante % : indiquez la date à partir de laquelle la valeur s''applique.', v_code;
            END IF;
            UPDATE paie_constante_valeur SET valeur = v_nombre
            WHERE constante_id = v_id AND dateeffet = v_date AND datesuppression IS NULL AND valeur <> v_nombre;
            IF FOUND THEN
                n2 := n2 + 1;
            ELSIF NOT EXISTS (SELECT 1 FROM paie_constante_valeur
                              WHERE constante_id = v_id AND dateeffet = v_date AND datesuppression IS NULL) THEN
                INSERT INTO paie_constante_valeur (constante_id, dateeffet, valeur) VALUES (v_id, v_date, v_nombre);
                n2 := n2 + 1;
            END IF;
        END IF;
    END LOOP;
    IF n > 0 THEN
        rapport := rapport || format('Constantes créées : %s.', n);
    END IF;
    IF n2 > 0 THEN
        rapport := rapport || format('Valeurs de constantes enregistrées : %s.', n2);
    END IF;

    -- The IRG scale: the brackets of the date given replace those of the same date when they differ.
    d := p -> 'bareme';
    IF jsonb_typeof(d) = 'object' AND EXISTS (SELECT 1 FROM public.paie_assistant_elements(d, 'tranches')) THEN
        v_date := public.paie_assistant_date(d, 'dateeffet');
        IF v_date IS NULL THEN
            RAISE EXCEPTION 'Indiquez la date d''effet du barème.';
        END IF;
        IF EXISTS (SELECT 1 FROM public.paie_assistant_elements(d, 'tranches') t
                   WHERE jsonb_typeof(t -> 'borne') IS DISTINCT FROM 'number'
                      OR jsonb_typeof(t -> 'taux') IS DISTINCT FROM 'number'
                      OR (t ->> 'borne')::numeric < 0 OR (t ->> 'taux')::numeric NOT BETWEEN 0 AND 100) THEN
            RAISE EXCEPTION 'Les bornes sont positives ou nulles et les taux compris entre 0 et 100.';
        END IF;
        IF EXISTS (SELECT 1 FROM public.paie_assistant_elements(d, 'tranches') t
                   GROUP BY round((t ->> 'borne')::numeric, 4) HAVING count(*) > 1) THEN
            RAISE EXCEPTION 'Deux tranches ont la même borne inférieure.';
        END IF;
        SELECT id INTO v_bareme FROM paie_bareme WHERE upper(code) = 'IRG' AND datesuppression IS NULL ORDER BY id LIMIT 1;
        IF v_bareme IS NULL THEN
            INSERT INTO paie_bareme (code, libelle) VALUES ('IRG', 'Barème de l''impôt sur le revenu global')
            RETURNING id INTO v_bareme;
        END IF;
        IF (SELECT coalesce(array_agg(ARRAY[t.borne, t.taux] ORDER BY t.borne), '{}')
            FROM paie_bareme_tranche t
            WHERE t.bareme_id = v_bareme AND t.dateeffet = v_date AND t.datesuppression IS NULL)
           IS DISTINCT FROM
           (SELECT coalesce(array_agg(ARRAY[(t ->> 'borne')::numeric, (t ->> 'taux')::numeric]
                                      ORDER BY (t ->> 'borne')::numeric), '{}')
            FROM public.paie_assistant_elements(d, 'tranches') t) THEN
            UPDATE paie_bareme_tranche SET datesuppression = clock_timestamp()
            WHERE bareme_id = v_bareme AND dateeffet = v_date AND datesuppression IS NULL;
            INSERT INTO paie_bareme_tranche (bareme_id, dateeffet, borne, taux)
            SELECT v_bareme, v_date, (t ->> 'borne')::numeric, (t ->> 'taux')::numeric
            FROM public.paie_assistant_elements(d, 'tranches') t;
            GET DIAGNOSTICS n = ROW_COUNT;
            rapport := rapport || format('Barème IRG : %s tranche(s) au %s.', n, to_char(v_date, 'DD/MM/YYYY'));
        END IF;
    END IF;

    -- Pay items, through the payroll's own function, when new or changed.
    n := 0;
    n2 := 0;
    FOR e IN SELECT * FROM public.paie_assistant_elements(p, 'rubriques') LOOP
        v_code := upper(public.cca_texte(e, 'code'));
        CONTINUE WHEN v_code = '';
        IF v_code !~ '^[A-Z_][A-Z0-9_]*$' OR length(v_code) > 20 THEN
            RAISE EXCEPTION 'Rubrique % : code invalide (lettres, chiffres et souligné, 20 caractères, sans chiffre en tête).', v_code;
        END IF;
        v_nature := CASE WHEN public.cca_texte(e, 'nature') IN ('1', '2', '3')
                         THEN public.cca_texte(e, 'nature')::integer ELSE 1 END;
        v_ordre := CASE WHEN jsonb_typeof(e -> 'ordre') = 'number' THEN round((e ->> 'ordre')::numeric)::integer ELSE 0 END;
        v_id := public.paie_assistant_uuid(e, 'id');
        IF v_id IS NULL THEN
            SELECT p2.id INTO v_id FROM article_paie p2 JOIN article a ON a.id = p2.article_id
            WHERE upper(p2.code) = v_code AND a.datesuppression IS NULL;
        END IF;
        SELECT p2.*, a.designation INTO v_ancien FROM article_paie p2 JOIN article a ON a.id = p2.article_id
        WHERE p2.id = v_id;
        IF v_ancien.id IS NULL THEN
            PERFORM public.paie_rubrique_enregistrer(
                NULL, v_code, public.cca_texte(e, 'designation'), v_nature,
                public.cca_oui(e, 'cotisable'), public.cca_oui(e, 'imposable'), v_ordre,
                nullif(public.cca_texte(e, 'cpnumero'), ''), NULL,
                coalesce((SELECT t.type_declar FROM paie_type_rubrique t WHERE t.code = v_code), ''));
            n := n + 1;
        ELSIF (v_ancien.code, v_ancien.designation, v_ancien.nature, v_ancien.cotisable, v_ancien.imposable,
               v_ancien.ordre, coalesce(v_ancien.cpnumero, ''))
              IS DISTINCT FROM
              (v_code, upper(public.cca_texte(e, 'designation')), v_nature::smallint,
               public.cca_oui(e, 'cotisable'), public.cca_oui(e, 'imposable'), v_ordre,
               public.cca_texte(e, 'cpnumero')) THEN
            PERFORM public.paie_rubrique_enregistrer(
                v_ancien.id, v_code, public.cca_texte(e, 'designation'), v_nature,
                public.cca_oui(e, 'cotisable'), public.cca_oui(e, 'imposable'), v_ordre,
                nullif(public.cca_texte(e, 'cpnumero'), ''), v_ancien.observation, v_ancien.type_declar);
            n2 := n2 + 1;
        END IF;
    END LOOP;
    IF n > 0 THEN
        rapport := rapport || format('Rubriques créées : %s.', n);
    END IF;
    IF n2 > 0 THEN
        rapport := rapport || format('Rubriques corrigées : %s.', n2);
    END IF;

    -- The standard model: a line for each of its items that the dossier has.
    IF public.cca_oui(p, 'modele_type')
       AND NOT EXISTS (SELECT 1 FROM paie_modele WHERE upper(code) = 'ALGERIE' AND datesuppression IS NULL) THEN
        INSERT INTO paie_modele (code, libelle, observation)
        VALUES ('ALGERIE', 'Modèle de paie type', 'Créé par l''assistant de paie : formules à faire vérifier.')
        RETURNING id INTO v_modele;
        INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fnombre, fbase, ftaux, fmontant, fpatronal)
        SELECT v_modele, r.article_id, t.ordre, public.paie_assistant_formule(t.fnombre),
               public.paie_assistant_formule(t.fbase), public.paie_assistant_formule(t.ftaux),
               public.paie_assistant_formule(t.fmontant), public.paie_assistant_formule(t.fpatronal)
        FROM paie_type_rubrique t
        JOIN article_paie r ON upper(r.code) = t.code
        JOIN article a ON a.id = r.article_id AND a.datesuppression IS NULL
        ORDER BY t.ordre;
        GET DIAGNOSTICS n = ROW_COUNT;
        rapport := rapport || format('Modèle de paie ALGERIE créé (%s ligne(s)) : faites vérifier ses formules.', n);
    END IF;

    -- The default model of each staff category.
    n := 0;
    FOR e IN SELECT * FROM public.paie_assistant_elements(p, 'categories_personnel') LOOP
        v_id := public.paie_assistant_uuid(e, 'id');
        CONTINUE WHEN v_id IS NULL;
        v_code := public.cca_texte(e, 'modele');
        v_modele := NULL;
        IF v_code <> '' THEN
            SELECT id INTO v_modele FROM paie_modele
            WHERE upper(code) = upper(v_code) AND datesuppression IS NULL ORDER BY id LIMIT 1;
            IF v_modele IS NULL THEN
                RAISE EXCEPTION 'Modèle de paie inconnu : %.', v_code;
            END IF;
        END IF;
        UPDATE catpersonel SET modelpaie_id = v_modele WHERE id = v_id AND modelpaie_id IS DISTINCT FROM v_modele;
        IF FOUND THEN
            n := n + 1;
        END IF;
    END LOOP;
    IF n > 0 THEN
        rapport := rapport || format('Catégories du personnel : %s modèle(s) par défaut changé(s).', n);
    END IF;

    -- Documents: the two categories and their account category.
    d := CASE WHEN jsonb_typeof(p -> 'documents') = 'object' THEN p -> 'documents' ELSE '{}'::jsonb END;
    v_fiche := public.paie_assistant_uuid(d, 'catfiche');
    IF v_fiche IS NULL AND public.cca_texte(d, 'catfiche_nouvelle') <> '' THEN
        v_texte := public.cca_texte(d, 'catfiche_nouvelle');
        SELECT id INTO v_fiche FROM catfacture WHERE typex = 20 AND lower(categorie) = lower(v_texte) ORDER BY id LIMIT 1;
        IF v_fiche IS NULL THEN
            IF upper(v_texte) = 'FICHE DE PAYE' THEN
                v_fiche := public.paie_categorie_fiche();
            ELSE
                INSERT INTO catfacture (categorie, typex) VALUES (v_texte, 20) RETURNING id INTO v_fiche;
            END IF;
            rapport := rapport || ('Catégorie des fiches de paye créée : ' || v_texte || '.');
        END IF;
    END IF;
    v_regl := public.paie_assistant_uuid(d, 'catreglement');
    IF v_regl IS NULL AND public.cca_texte(d, 'catreglement_nouvelle') <> '' THEN
        v_texte := public.cca_texte(d, 'catreglement_nouvelle');
        SELECT id INTO v_regl FROM catfacture WHERE typex = 16 AND lower(categorie) = lower(v_texte) ORDER BY id LIMIT 1;
        IF v_regl IS NULL THEN
            INSERT INTO catfacture (categorie, typex) VALUES (v_texte, 16) RETURNING id INTO v_regl;
            rapport := rapport || ('Catégorie des règlements des salaires créée : ' || v_texte || '.');
        END IF;
    END IF;
    IF v_fiche IS NOT NULL AND NOT EXISTS (SELECT 1 FROM catfacture WHERE id = v_fiche AND typex = 20) THEN
        RAISE EXCEPTION 'La catégorie des fiches de paye choisie n''existe plus.';
    END IF;
    IF v_regl IS NOT NULL AND NOT EXISTS (SELECT 1 FROM catfacture WHERE id = v_regl AND typex = 16) THEN
        RAISE EXCEPTION 'La catégorie des règlements des salaires choisie n''existe plus.';
    END IF;
    v_compte := public.paie_assistant_uuid(d, 'catcompte');
    IF v_compte IS NULL AND public.cca_texte(d, 'catcompte_nouvelle') <> '' THEN
        v_texte := public.cca_texte(d, 'catcompte_nouvelle');
        SELECT id INTO v_compte FROM catcomptecli WHERE lower(categorie) = lower(v_texte) ORDER BY id LIMIT 1;
        IF v_compte IS NULL THEN
            INSERT INTO catcomptecli (categorie, iduser_id) VALUES (v_texte, v_user) RETURNING id INTO v_compte;
            rapport := rapport || ('Catégorie de compte tiers créée : ' || v_texte || '.');
        END IF;
    END IF;
    IF v_compte IS NOT NULL THEN
        IF NOT EXISTS (SELECT 1 FROM catcomptecli WHERE id = v_compte) THEN
            RAISE EXCEPTION 'La catégorie de compte tiers choisie n''existe plus.';
        END IF;
        -- A category already kept in another account category stays there.
        FOR v_id IN SELECT x FROM unnest(ARRAY[v_fiche, v_regl]) x WHERE x IS NOT NULL LOOP
            IF NOT EXISTS (SELECT 1 FROM doccomptecli WHERE catfact_id = v_id AND codecat_id IS NOT NULL) THEN
                INSERT INTO doccomptecli (codecat_id, catfact_id, iduser_id, typex)
                VALUES (v_compte, v_id, v_user, (SELECT typex FROM catfacture WHERE id = v_id));
                rapport := rapport || ('Catégorie « ' || (SELECT categorie FROM catfacture WHERE id = v_id)
                                       || ' » rattachée au compte tiers « '
                                       || (SELECT categorie FROM catcomptecli WHERE id = v_compte) || ' ».');
            END IF;
        END LOOP;
    END IF;

    -- The payment link: the salary payments receive the pay slips.
    IF public.cca_oui(d, 'liaison') AND v_fiche IS NOT NULL AND v_regl IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM catlienfacture l JOIN doclienfacture x ON x.codecat_id = l.id
                       WHERE l.typex = 4 AND l.catfact_id = v_regl AND x.catfact_id = v_fiche) THEN
        SELECT id INTO v_lien FROM catlienfacture
        WHERE typex = 4 AND catfact_id = v_regl AND lower(categorie) = lower('Règlement fiche de paye') LIMIT 1;
        IF v_lien IS NULL THEN
            INSERT INTO catlienfacture (typex, categorie, catfact_id, iduser_id, typeliendoc, grpos)
            VALUES (4, 'Règlement fiche de paye', v_regl, v_user,
                    (SELECT id FROM typeliendoc WHERE typex = 4 ORDER BY id LIMIT 1), 'R')
            RETURNING id INTO v_lien;
        END IF;
        INSERT INTO doclienfacture (typex, codecat_id, catfact_id, iduser_id, grpos)
        VALUES (4, v_lien, v_fiche, v_user, 'L');
        rapport := rapport || 'Liaison « Règlement fiche de paye » créée.'::text;
    END IF;

    -- The journal and the inactive posting models.
    v_journal := public.paie_assistant_uuid(d, 'journal');
    IF v_journal IS NULL AND public.cca_oui(d, 'journal_nouveau') THEN
        SELECT id INTO v_journal FROM comptajournaux WHERE upper(codejournal) = 'JPAIE' ORDER BY id LIMIT 1;
        IF v_journal IS NULL THEN
            INSERT INTO comptajournaux (codejournal, libelle, typex, categorie, fmtpiece)
            VALUES ('JPAIE', 'JOURNAL DE PAIE', 7, 'JOURNAL DE PAIE', 'PAIE-@yy/#####')
            RETURNING id INTO v_journal;
            rapport := rapport || 'Journal de paie JPAIE créé.'::text;
        END IF;
    END IF;
    IF public.cca_oui(d, 'modeles_comptables') THEN
        IF NOT public.compta_droit('administration') THEN
            rapport := rapport || 'Modèles comptables non créés : le droit d''administration comptable manque.'::text;
        ELSE
            v_patron := public.cca_texte(d, 'compte_patronal');
            IF v_patron = '' THEN
                RAISE EXCEPTION 'Indiquez le compte des charges patronales des modèles comptables, ou décochez leur création.';
            END IF;
            IF v_fiche IS NOT NULL AND NOT EXISTS (SELECT 1 FROM comptapiecesmodel WHERE catfact_id = v_fiche) THEN
                INSERT INTO comptapiecesmodel (libelle, catfact_id, codejournal_id, actif)
                VALUES ('Fiches de paye — modèle type', v_fiche, v_journal, false) RETURNING id INTO v_id;
                INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, source_compte,
                                                  cpnumero, source_auxiliaire, sens, script)
                VALUES (v_id, 1, 'Rémunérations brutes', 1, 'fixe', '631', 'aucun', 'D', 'DOCUMENT.HT'),
                       (v_id, 2, 'Retenues sur salaires', 1, 'fixe', '431', 'aucun', 'C', 'DOCUMENT.HT - DOCUMENT.TTC'),
                       (v_id, 3, 'Net à payer au salarié', 1, 'client', '', 'client', 'C', 'DOCUMENT.TTC'),
                       (v_id, 4, 'Charges patronales', 1, 'fixe', v_patron, 'aucun', 'D', 'DOCUMENT.PATRONAL'),
                       (v_id, 5, 'Organismes sociaux, part patronale', 1, 'fixe', '431', 'aucun', 'C', 'DOCUMENT.PATRONAL');
                rapport := rapport || 'Modèle comptable des fiches de paye créé (inactif).'::text;
            END IF;
            IF v_regl IS NOT NULL AND NOT EXISTS (SELECT 1 FROM comptapiecesmodel WHERE catfact_id = v_regl) THEN
                INSERT INTO comptapiecesmodel (libelle, catfact_id, codejournal_id, actif)
                VALUES ('Règlements des salaires — modèle type', v_regl, v_journal, false) RETURNING id INTO v_id;
                INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, source_compte,
                                                  cpnumero, source_auxiliaire, sens, script)
                VALUES (v_id, 1, 'Salarié', 1, 'client', '', 'client', 'D', 'DOCUMENT.MONTANT_PAYE'),
                       (v_id, 2, 'Trésorerie', 1, 'tresorerie', '', 'aucun', 'C', 'DOCUMENT.MONTANT_PAYE');
                rapport := rapport || 'Modèle comptable des règlements des salaires créé (inactif).'::text;
            END IF;
        END IF;
    END IF;

    IF cardinality(rapport) = 0 THEN
        rapport := ARRAY['Rien à créer ni à modifier : le paramétrage de la paie était déjà complet.'];
    END IF;
    RETURN array_to_string(rapport, E'\n');
END
$$;
