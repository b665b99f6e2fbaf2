-- Pay items: an item and its article (kind 13) are written and removed together.

CREATE OR REPLACE FUNCTION paie_rubrique_enregistrer(
    p_id uuid, p_code text, p_designation text, p_nature integer, p_cotisable boolean,
    p_imposable boolean, p_ordre integer, p_cpnumero text, p_observation text, p_type_declar text)
RETURNS uuid LANGUAGE plpgsql AS $$
DECLARE
    v_id      uuid := COALESCE(p_id, uuidv7());
    v_code    text := upper(btrim(COALESCE(p_code, '')));
    v_design  text := upper(btrim(COALESCE(p_designation, '')));
    v_article uuid;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    IF v_code = '' OR v_design = '' THEN
        RAISE EXCEPTION 'Le code et le libellé de la rubrique sont obligatoires.';
    END IF;
    IF COALESCE(p_nature, 1) NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'Nature de rubrique inconnue : %.', p_nature;
    END IF;
    IF EXISTS (SELECT 1 FROM article_paie WHERE code = v_code AND id <> v_id) THEN
        RAISE EXCEPTION 'Le code de rubrique % existe déjà.', v_code;
    END IF;
    SELECT article_id INTO v_article FROM article_paie WHERE id = v_id FOR UPDATE;
    IF v_article IS NULL THEN
        INSERT INTO article (codearticle, designation, typex, cpnumero)
        VALUES (v_code, v_design, 13, p_cpnumero)
        RETURNING id INTO v_article;
        INSERT INTO article_paie (id, article_id, code, nature, cotisable, imposable, ordre, cpnumero,
                                  type_declar, observation)
        VALUES (v_id, v_article, v_code, COALESCE(p_nature, 1), COALESCE(p_cotisable, false),
                COALESCE(p_imposable, false), COALESCE(p_ordre, 0), p_cpnumero,
                COALESCE(p_type_declar, ''), p_observation);
    ELSE
        UPDATE article SET codearticle = v_code, designation = v_design, cpnumero = p_cpnumero,
                           datesuppression = NULL
        WHERE id = v_article;
        UPDATE article_paie SET code = v_code, nature = COALESCE(p_nature, 1),
                                cotisable = COALESCE(p_cotisable, false),
                                imposable = COALESCE(p_imposable, false), ordre = COALESCE(p_ordre, 0),
                                cpnumero = p_cpnumero, type_declar = COALESCE(p_type_declar, ''),
                                observation = p_observation
        WHERE id = v_id;
    END IF;
    RETURN v_id;
END;
$$;

-- Refuses an item that a pay model line or a pay slip line uses; otherwise removes the item and
-- soft-deletes its article (document lines of other kinds may still name it).
CREATE OR REPLACE FUNCTION paie_rubrique_supprimer(p_id uuid)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_article uuid;
    v_code    text;
    v_utilise boolean := false;
BEGIN
    PERFORM velmor_runtime.exiger_rubrique('paie');
    SELECT article_id, code INTO v_article, v_code FROM article_paie WHERE id = p_id FOR UPDATE;
    IF v_article IS NULL THEN
        RETURN;
    END IF;
    SELECT EXISTS (SELECT 1 FROM paie_modele_ligne l JOIN paie_modele m ON m.id = l.modele_id
                   WHERE l.article_id = v_article AND l.datesuppression IS NULL
                     AND m.datesuppression IS NULL)
    INTO v_utilise;
    IF v_utilise THEN
        RAISE EXCEPTION 'La rubrique % est utilisée par un modèle de paie : suppression impossible.', v_code;
    END IF;
    IF EXISTS (SELECT 1 FROM listfacture l WHERE l.codeart_id = v_article) THEN
        RAISE EXCEPTION 'La rubrique % figure sur des bulletins de paie : suppression impossible.', v_code;
    END IF;
    DELETE FROM article_paie WHERE id = p_id;
    UPDATE article SET datesuppression = CURRENT_TIMESTAMP WHERE id = v_article AND datesuppression IS NULL;
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- Pay formulas. A formula is text typed by the user; it never reaches SQL as text. It is cut into
-- tokens of a closed set (numbers, references, the functions below, operators), parsed into a
-- program of those tokens (postfix order, with jumps for SI so that only the branch taken is
-- computed), and the program is run over a set of named values. A pay run parses each formula of
-- a model once (paie_modele_programme) and runs the programs for every employee
-- (paie_modele_executer).
--
-- Grammar:  formule    := comparaison
--           comparaison:= somme { ( = | <> | < | <= | > | >= ) somme }     (true 1, false 0)
--           somme      := produit { ( + | - ) produit }
--           produit    := unaire { ( * | / ) unaire }
--           unaire     := ( - | + ) unaire | terme
--           terme      := nombre | reference | ( formule ) | FONCTION ( arguments separated by ; )
-- Numbers take a point or a comma before their decimals. References: RUB.CODE.MONTANT (BASE,
-- NOMBRE, TAUX, PATRONAL) of a line computed before, SAISIE.CODE.MONTANT (BASE, NOMBRE, TAUX) of
-- the items entered on the slip, CONST.CODE, and the variables of paie_variables(). Functions:
-- SI(c; a; b), MIN(a; b), MAX(a; b), ARRONDI(x; n), PLANCHER(x; m), PLAFOND(x; m), ABS(x),
-- BAREME(CODE; x). Names are read without regard to case.
--
-- Program instructions (text): N:number, V:reference, O:operator (NEG for the unary minus),
-- F:function, B:scale code, JZ:target (pops; jumps when zero), J:target (1-based positions).

-- The variables a formula may name besides the references above.
CREATE OR REPLACE FUNCTION paie_variables()
RETURNS TABLE (nom text, description text) LANGUAGE sql IMMUTABLE AS $$
    VALUES
        ('EMPLOYE.SALAIRE_BASE', 'Salaire de base du mois, au prorata des jours de chaque contrat du mois'),
        ('EMPLOYE.SALAIRE_CONTRAT', 'Salaire de base mensuel du dernier contrat du mois'),
        ('EMPLOYE.JOURS_CONTRAT', 'Jours calendaires du mois couverts par un contrat'),
        ('EMPLOYE.JOURS_TRAVAILLES', 'Jours travaillés du mois (pointage)'),
        ('EMPLOYE.HEURES_TRAVAILLEES', 'Heures travaillées du mois (pointage)'),
        ('EMPLOYE.HEURES_SUP', 'Heures supplémentaires du mois (pointage)'),
        ('EMPLOYE.JOURS_ABSENCE', 'Jours d''absence non payée du mois'),
        ('EMPLOYE.JOURS_CONGE', 'Jours de congé payé pris dans le mois'),
        ('EMPLOYE.ENFANTS', 'Nombre d''enfants à charge'),
        ('EMPLOYE.ENFANTS_SCOLARISES', 'Nombre d''enfants scolarisés'),
        ('EMPLOYE.ANCIENNETE', 'Ancienneté en années complètes à la fin du mois'),
        ('EMPLOYE.RETENUE_PRET', 'Échéances de prêts et d''avances dues dans le mois'),
        ('MOIS.JOURS_OUVRABLES', 'Jours ouvrables du mois (hors vendredis et samedis)'),
        ('MOIS.HEURES_NORMALES', 'Heures normales du mois de la catégorie du salarié'),
        ('BRUT', 'Total des gains des lignes calculées avant'),
        ('BASE_COTISABLE', 'Gains cotisables moins retenues cotisables des lignes calculées avant'),
        ('BASE_IMPOSABLE', 'Gains imposables moins retenues imposables des lignes calculées avant'),
        ('NOMBRE', 'Nombre de la ligne (dans les formules de la base, du taux, du montant et de la part patronale)'),
        ('BASE', 'Base de la ligne (dans les formules du taux, du montant et de la part patronale)'),
        ('TAUX', 'Taux de la ligne (dans les formules du montant et de la part patronale)'),
        ('MONTANT', 'Montant de la ligne (dans la formule de la part patronale)')
$$;

-- The tokens of a formula: kinds (N number, I name, F function, O operator) and their texts;
-- erreur tells the first character that belongs to no token.
CREATE OR REPLACE FUNCTION paie__fx_jetons(p_formule text, OUT genres text[], OUT valeurs text[],
                                           OUT erreur text)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[];
BEGIN
    genres := '{}';
    valeurs := '{}';
    FOR m IN SELECT regexp_matches(p_formule,
            '(\s+)|([0-9]+(?:[.,][0-9]+)?)|([A-Za-z_][A-Za-z0-9_.]*)|(<>|<=|>=|[-+*/();=<>])|(.)', 'g')
    LOOP
        IF m[1] IS NOT NULL THEN
            CONTINUE;
        ELSIF m[2] IS NOT NULL THEN
            genres := genres || 'N'::text;
            valeurs := valeurs || replace(m[2], ',', '.');
        ELSIF m[3] IS NOT NULL THEN
            genres := genres || 'I'::text;
            valeurs := valeurs || upper(m[3]);
        ELSIF m[4] IS NOT NULL THEN
            genres := genres || 'O'::text;
            valeurs := valeurs || m[4];
        ELSE
            erreur := format('caractère « %s » non autorisé', m[5]);
            RETURN;
        END IF;
    END LOOP;
    -- A name followed by "(" is a function.
    FOR i IN 1 .. coalesce(array_length(genres, 1), 0) - 1 LOOP
        IF genres[i] = 'I' AND genres[i + 1] = 'O' AND valeurs[i + 1] = '(' THEN
            IF valeurs[i] NOT IN ('SI', 'MIN', 'MAX', 'ARRONDI', 'PLANCHER', 'PLAFOND', 'ABS', 'BAREME') THEN
                erreur := format('fonction inconnue « %s »', valeurs[i]);
                RETURN;
            END IF;
            genres[i] := 'F';
        END IF;
    END LOOP;
END;
$$;

-- Raises the syntax error of a formula (caught by paie_formule_analyser).
CREATE OR REPLACE FUNCTION paie__fx_refus(p_message text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = 'VF001', MESSAGE = p_message;
END;
$$;

CREATE OR REPLACE FUNCTION paie__fx_vu(g text[], v text[], i integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN i > coalesce(array_length(g, 1), 0) THEN 'fin de la formule'
                ELSE format('« %s »', v[i]) END
$$;

CREATE OR REPLACE FUNCTION paie__fx_attendre(g text[], v text[], INOUT i integer, p_op text)
LANGUAGE plpgsql AS $$
BEGIN
    IF g[i] IS DISTINCT FROM 'O' OR v[i] IS DISTINCT FROM p_op THEN
        PERFORM paie__fx_refus(format('« %s » attendu à la place de %s', p_op, paie__fx_vu(g, v, i)));
    END IF;
    i := i + 1;
END;
$$;

CREATE OR REPLACE FUNCTION paie__fx_comparaison(g text[], v text[], INOUT i integer, INOUT c text[])
LANGUAGE plpgsql AS $$
DECLARE
    op text;
BEGIN
    SELECT * INTO i, c FROM paie__fx_somme(g, v, i, c);
    WHILE g[i] = 'O' AND v[i] IN ('=', '<>', '<', '<=', '>', '>=') LOOP
        op := v[i];
        SELECT * INTO i, c FROM paie__fx_somme(g, v, i + 1, c);
        c := c || ('O:' || op);
    END LOOP;
END;
$$;

CREATE OR REPLACE FUNCTION paie__fx_somme(g text[], v text[], INOUT i integer, INOUT c text[])
LANGUAGE plpgsql AS $$
DECLARE
    op text;
BEGIN
    SELECT * INTO i, c FROM paie__fx_produit(g, v, i, c);
    WHILE g[i] = 'O' AND v[i] IN ('+', '-') LOOP
        op := v[i];
        SELECT * INTO i, c FROM paie__fx_produit(g, v, i + 1, c);
        c := c || ('O:' || op);
    END LOOP;
END;
$$;

CREATE OR REPLACE FUNCTION paie__fx_produit(g text[], v text[], INOUT i integer, INOUT c text[])
LANGUAGE plpgsql AS $$
DECLARE
    op text;
BEGIN
    SELECT * INTO i, c FROM paie__fx_unaire(g, v, i, c);
    WHILE g[i] = 'O' AND v[i] IN ('*', '/') LOOP
        op := v[i];
        SELECT * INTO i, c FROM paie__fx_unaire(g, v, i + 1, c);
        c := c || ('O:' || op);
    END LOOP;
END;
$$;

CREATE OR REPLACE FUNCTION paie__fx_unaire(g text[], v text[], INOUT i integer, INOUT c text[])
LANGUAGE plpgsql AS $$
BEGIN
    IF g[i] = 'O' AND v[i] = '-' THEN
        SELECT * INTO i, c FROM paie__fx_unaire(g, v, i + 1, c);
        c := c || 'O:NEG'::text;
    ELSIF g[i] = 'O' AND v[i] = '+' THEN
        SELECT * INTO i, c FROM paie__fx_unaire(g, v, i + 1, c);
    ELSE
        SELECT * INTO i, c FROM paie__fx_terme(g, v, i, c);
    END IF;
END;
$$;

CREATE OR REPLACE FUNCTION paie__fx_terme(g text[], v text[], INOUT i integer, INOUT c text[])
LANGUAGE plpgsql AS $$
DECLARE
    f     text;
    arite integer;
    saut  integer;
    fin   integer;
BEGIN
    IF g[i] = 'N' THEN
        c := c || ('N:' || v[i]);
        i := i + 1;
    ELSIF g[i] = 'I' THEN
        IF v[i] LIKE '%.' OR v[i] LIKE '%..%' THEN
            PERFORM paie__fx_refus(format('référence incomplète « %s »', v[i]));
        END IF;
        c := c || ('V:' || v[i]);
        i := i + 1;
    ELSIF g[i] = 'O' AND v[i] = '(' THEN
        SELECT * INTO i, c FROM paie__fx_comparaison(g, v, i + 1, c);
        i := paie__fx_attendre(g, v, i, ')');
    ELSIF g[i] = 'F' THEN
        f := v[i];
        i := paie__fx_attendre(g, v, i + 1, '(');
        IF f = 'SI' THEN
            -- condition, JZ to the second branch, first branch, J past the second, second branch
            SELECT * INTO i, c FROM paie__fx_comparaison(g, v, i, c);
            i := paie__fx_attendre(g, v, i, ';');
            c := c || 'JZ:'::text;
            saut := array_length(c, 1);
            SELECT * INTO i, c FROM paie__fx_comparaison(g, v, i, c);
            i := paie__fx_attendre(g, v, i, ';');
            c := c || 'J:'::text;
            fin := array_length(c, 1);
            c[saut] := 'JZ:' || (fin + 1);
            SELECT * INTO i, c FROM paie__fx_comparaison(g, v, i, c);
            c[fin] := 'J:' || (array_length(c, 1) + 1);
        ELSIF f = 'BAREME' THEN
            IF g[i] IS DISTINCT FROM 'I' OR position('.' IN v[i]) > 0 THEN
                PERFORM paie__fx_refus(format('BAREME attend le code d''un barème à la place de %s',
                                              paie__fx_vu(g, v, i)));
            END IF;
            saut := i;
            i := paie__fx_attendre(g, v, i + 1, ';');
            SELECT * INTO i, c FROM paie__fx_comparaison(g, v, i, c);
            c := c || ('B:' || v[saut]);
        ELSE
            arite := CASE WHEN f = 'ABS' THEN 1 ELSE 2 END;
            FOR k IN 1 .. arite LOOP
                IF k > 1 THEN
                    IF g[i] = 'O' AND v[i] = ')' THEN
                        PERFORM paie__fx_refus(format('%s attend %s arguments séparés par « ; »', f, arite));
                    END IF;
                    i := paie__fx_attendre(g, v, i, ';');
                END IF;
                SELECT * INTO i, c FROM paie__fx_comparaison(g, v, i, c);
            END LOOP;
            IF g[i] = 'O' AND v[i] = ';' THEN
                PERFORM paie__fx_refus(format('%s attend %s argument%s', f, arite,
                                              CASE WHEN arite > 1 THEN 's' ELSE '' END));
            END IF;
            c := c || ('F:' || f);
        END IF;
        i := paie__fx_attendre(g, v, i, ')');
    ELSIF i > coalesce(array_length(g, 1), 0) THEN
        PERFORM paie__fx_refus('formule incomplète');
    ELSE
        PERFORM paie__fx_refus(format('%s inattendu', paie__fx_vu(g, v, i)));
    END IF;
END;
$$;

-- The program of a formula, or the reason it is not one (programme NULL). A blank formula has
-- neither.
CREATE OR REPLACE FUNCTION paie_formule_analyser(p_formule text, OUT programme text[], OUT erreur text)
LANGUAGE plpgsql AS $$
DECLARE
    g     text[];
    v     text[];
    i     integer := 1;
    niv   integer := 0;
    signes integer := 0;
    d     numeric;
BEGIN
    IF btrim(coalesce(p_formule, '')) = '' THEN
        RETURN;
    END IF;
    IF length(p_formule) > 1000 THEN
        erreur := 'formule de plus de 1000 caractères';
        RETURN;
    END IF;
    SELECT j.genres, j.valeurs, j.erreur INTO g, v, erreur FROM paie__fx_jetons(p_formule) j;
    IF erreur IS NOT NULL THEN
        RETURN;
    END IF;
    -- Bounded nesting keeps the recursive parser far from the server's stack limit: parentheses,
    -- and signs in a row (each sign is one more level of the parser).
    FOR k IN 1 .. coalesce(array_length(g, 1), 0) LOOP
        IF g[k] = 'O' AND v[k] IN ('-', '+') AND (k = 1 OR (g[k - 1] = 'O' AND v[k - 1] <> ')')) THEN
            signes := signes + 1;
            IF signes > 40 THEN
                erreur := 'formule trop imbriquée (plus de 40 signes « - » ou « + » à la suite)';
                RETURN;
            END IF;
        ELSE
            signes := 0;
        END IF;
        IF g[k] = 'O' AND v[k] = '(' THEN
            niv := niv + 1;
            IF niv > 40 THEN
                erreur := 'formule trop imbriquée (plus de 40 parenthèses ouvertes)';
                RETURN;
            END IF;
        ELSIF g[k] = 'O' AND v[k] = ')' THEN
            niv := niv - 1;
        END IF;
    END LOOP;
    BEGIN
        SELECT * INTO i, programme FROM paie__fx_comparaison(g, v, 1, '{}'::text[]);
        IF i <= coalesce(array_length(g, 1), 0) THEN
            PERFORM paie__fx_refus(format('%s en trop après la fin de la formule', paie__fx_vu(g, v, i)));
        END IF;
    EXCEPTION WHEN SQLSTATE 'VF001' THEN
        programme := NULL;
        erreur := SQLERRM;
    END;
    -- Decimals of ARRONDI written as a number are checked here already (the computation checks
    -- any other).
    FOR k IN 2 .. coalesce(array_length(programme, 1), 0) LOOP
        IF programme[k] = 'F:ARRONDI' THEN
            d := NULL;
            IF programme[k - 1] LIKE 'N:%' THEN
                d := substr(programme[k - 1], 3)::numeric;
            ELSIF programme[k - 1] = 'O:NEG' AND k > 2 AND programme[k - 2] LIKE 'N:%' THEN
                d := -substr(programme[k - 2], 3)::numeric;
            END IF;
            IF d IS NOT NULL AND round(d) NOT BETWEEN -20 AND 20 THEN
                programme := NULL;
                erreur := format('ARRONDI : le nombre de décimales doit être de -20 à 20 (%s donné)', d);
                RETURN;
            END IF;
        END IF;
    END LOOP;
END;
$$;

-- Brackets (an array of [lower bound, rate in percent], ordered by bound) applied progressively:
-- each bracket taxes the part of the amount between its bound and the next one, the last
-- without limit.
CREATE OR REPLACE FUNCTION paie_bareme_calculer(p_tranches jsonb, p_montant numeric)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n     integer := coalesce(jsonb_array_length(p_tranches), 0);
    total numeric := 0;
    borne numeric;
    haut  numeric;
BEGIN
    FOR k IN 0 .. n - 1 LOOP
        borne := (p_tranches -> k ->> 0)::numeric;
        EXIT WHEN p_montant <= borne;
        haut := CASE WHEN k < n - 1 THEN least(p_montant, (p_tranches -> (k + 1) ->> 0)::numeric)
                     ELSE p_montant END;
        total := total + (haut - borne) * (p_tranches -> k ->> 1)::numeric / 100;
    END LOOP;
    RETURN total;
END;
$$;

-- Runs a program over named values (a JSON object of numbers, names in upper case) and the
-- brackets of the scales in force (a JSON object: code -> paie_bareme_calculer brackets). An
-- item not entered on the slip (SAISIE.) counts 0.
CREATE OR REPLACE FUNCTION paie_formule_evaluer(p_programme text[], p_valeurs jsonb, p_baremes jsonb)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    pile  numeric[] := '{}';
    h     integer := 0;
    pc    integer := 1;
    n     integer := coalesce(array_length(p_programme, 1), 0);
    ins   text;
    genre text;
    arg   text;
    a     numeric;
    b     numeric;
    t     jsonb;
BEGIN
    IF n = 0 THEN
        RETURN NULL;
    END IF;
    WHILE pc <= n LOOP
        ins := p_programme[pc];
        genre := split_part(ins, ':', 1);
        arg := substr(ins, length(genre) + 2);
        pc := pc + 1;
        IF genre = 'N' THEN
            h := h + 1;
            pile[h] := arg::numeric;
        ELSIF genre = 'V' THEN
            t := p_valeurs -> arg;
            IF t IS NULL OR jsonb_typeof(t) = 'null' THEN
                IF arg LIKE 'SAISIE.%' THEN
                    t := '0';
                ELSIF arg LIKE 'CONST.%' THEN
                    RAISE EXCEPTION USING ERRCODE = 'VF002',
                        MESSAGE = format('La constante de paie %s n''a pas de valeur en vigueur pour ce mois.',
                                         substr(arg, 7));
                ELSE
                    RAISE EXCEPTION USING ERRCODE = 'VF002',
                        MESSAGE = format('Référence inconnue dans une formule de paie : %s.', arg);
                END IF;
            END IF;
            h := h + 1;
            pile[h] := (t #>> '{}')::numeric;
        ELSIF genre = 'O' AND arg = 'NEG' THEN
            pile[h] := -pile[h];
        ELSIF genre = 'O' THEN
            b := pile[h];
            h := h - 1;
            a := pile[h];
            pile[h] := CASE arg
                WHEN '+' THEN a + b
                WHEN '-' THEN a - b
                WHEN '*' THEN a * b
                WHEN '/' THEN CASE WHEN b = 0 THEN NULL ELSE a / b END
                WHEN '=' THEN (a = b)::integer
                WHEN '<>' THEN (a <> b)::integer
                WHEN '<' THEN (a < b)::integer
                WHEN '<=' THEN (a <= b)::integer
                WHEN '>' THEN (a > b)::integer
                WHEN '>=' THEN (a >= b)::integer
            END;
            IF arg = '/' AND b = 0 THEN
                RAISE EXCEPTION USING ERRCODE = 'VF002', MESSAGE = 'Division par zéro dans une formule de paie.';
            END IF;
        ELSIF genre = 'JZ' THEN
            a := pile[h];
            h := h - 1;
            IF a = 0 THEN
                pc := arg::integer;
            END IF;
        ELSIF genre = 'J' THEN
            pc := arg::integer;
        ELSIF genre = 'F' AND arg = 'ABS' THEN
            pile[h] := abs(pile[h]);
        ELSIF genre = 'F' THEN
            b := pile[h];
            h := h - 1;
            a := pile[h];
            IF arg IN ('PLANCHER', 'PLAFOND') AND b = 0 THEN
                RAISE EXCEPTION USING ERRCODE = 'VF002',
                    MESSAGE = format('%s : le multiple ne peut pas être nul.', arg);
            END IF;
            -- A number of decimals out of these bounds is no rounding a slip needs (and would
            -- overflow, or give a number of thousands of digits).
            IF arg = 'ARRONDI' AND round(b) NOT BETWEEN -20 AND 20 THEN
                RAISE EXCEPTION USING ERRCODE = 'VF002',
                    MESSAGE = format('ARRONDI : le nombre de décimales doit être de -20 à 20 (%s donné).', b);
            END IF;
            pile[h] := CASE arg
                WHEN 'MIN' THEN least(a, b)
                WHEN 'MAX' THEN greatest(a, b)
                WHEN 'ARRONDI' THEN round(a, b::integer)
                WHEN 'PLANCHER' THEN floor(a / b) * b
                WHEN 'PLAFOND' THEN ceil(a / b) * b
            END;
        ELSIF genre = 'B' THEN
            t := p_baremes -> arg;
            IF t IS NULL THEN
                RAISE EXCEPTION USING ERRCODE = 'VF002',
                    MESSAGE = format('Le barème de paie %s n''a pas de tranches en vigueur pour ce mois.', arg);
            END IF;
            pile[h] := paie_bareme_calculer(t, pile[h]);
        ELSE
            RAISE EXCEPTION 'Instruction de formule inconnue : %', ins;
        END IF;
    END LOOP;
    RETURN pile[1];
END;
$$;

-- The constants and scales in force on a day: {"valeurs": {"CONST.CODE": value},
-- "baremes": {"CODE": [[bound, rate], ...]}}. Per constant the most recent live value dated on
-- or before the day; per scale the live brackets of its most recent such date.
CREATE OR REPLACE FUNCTION paie_valeurs_legales_au(p_jour date)
RETURNS jsonb LANGUAGE sql STABLE AS $$
    SELECT jsonb_build_object(
        'valeurs', coalesce((
            SELECT jsonb_object_agg('CONST.' || x.code, x.valeur)
            FROM (SELECT DISTINCT ON (c.id) c.code, v.valeur
                  FROM paie_constante c
                  JOIN paie_constante_valeur v ON v.constante_id = c.id AND v.datesuppression IS NULL
                                              AND v.dateeffet <= p_jour
                  WHERE c.datesuppression IS NULL
                  ORDER BY c.id, v.dateeffet DESC, v.id DESC) x), '{}'::jsonb),
        'baremes', coalesce((
            SELECT jsonb_object_agg(y.code, y.tranches)
            FROM (SELECT b.code,
                         (SELECT jsonb_agg(jsonb_build_array(t.borne, t.taux) ORDER BY t.borne)
                          FROM paie_bareme_tranche t
                          WHERE t.bareme_id = b.id AND t.datesuppression IS NULL
                            AND t.dateeffet = (SELECT max(t2.dateeffet) FROM paie_bareme_tranche t2
                                               WHERE t2.bareme_id = b.id AND t2.datesuppression IS NULL
                                                 AND t2.dateeffet <= p_jour)) AS tranches
                  FROM paie_bareme b
                  WHERE b.datesuppression IS NULL) y
            WHERE y.tranches IS NOT NULL), '{}'::jsonb))
$$;

-- The legal values of a month's pay: those in force on its last day.
CREATE OR REPLACE FUNCTION paie_valeurs_legales(p_mois date)
RETURNS jsonb LANGUAGE sql STABLE AS $$
    SELECT paie_valeurs_legales_au((date_trunc('month', p_mois) + interval '1 month - 1 day')::date)
$$;

-- One formula computed for a month: parsed, then run over the variables given (a JSON object)
-- and the legal values of the month. A syntax error is raised.
CREATE OR REPLACE FUNCTION paie_formule_calculer(p_formule text, p_variables jsonb, p_mois date)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    a      record;
    legal  jsonb := paie_valeurs_legales(p_mois);
BEGIN
    a := paie_formule_analyser(p_formule);
    IF a.erreur IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'VF001', MESSAGE = 'Formule de paie incorrecte : ' || a.erreur || '.';
    END IF;
    RETURN paie_formule_evaluer(a.programme, (legal -> 'valeurs') || coalesce(p_variables, '{}'::jsonb),
                                legal -> 'baremes');
END;
$$;

-- A line of a pay model ready to compute: its item and the programs of its five formulas (NULL
-- for a blank one).
DO $$
BEGIN
    IF to_regtype('paie_ligne_programme') IS NULL THEN
        CREATE TYPE paie_ligne_programme AS (
            ligne_id   uuid,
            ordre      integer,
            article_id uuid,
            code       text,
            nature     integer,
            cotisable  boolean,
            imposable  boolean,
            pnombre    text[],
            pbase      text[],
            ptaux      text[],
            pmontant   text[],
            ppatronal  text[]
        );
    END IF;
END
$$;

-- The lines of a live pay model with their formulas parsed, in computation order. A formula that
-- does not parse is refused here, before any employee is computed.
CREATE OR REPLACE FUNCTION paie_modele_programme(p_modele uuid)
RETURNS paie_ligne_programme[] LANGUAGE plpgsql STABLE AS $$
DECLARE
    l        record;
    a        record;
    ligne    paie_ligne_programme;
    res      paie_ligne_programme[] := '{}';
    progs    text[];
    libelles text[] := ARRAY['Nombre', 'Base', 'Taux (%)', 'Montant', 'Part patronale'];
    f        text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM paie_modele WHERE id = p_modele AND datesuppression IS NULL) THEN
        RAISE EXCEPTION 'Modèle de paie introuvable.';
    END IF;
    FOR l IN
        SELECT ml.*, r.code, r.nature, r.cotisable, r.imposable
        FROM paie_modele_ligne ml
        LEFT JOIN article_paie r ON r.article_id = ml.article_id
        WHERE ml.modele_id = p_modele AND ml.datesuppression IS NULL
        ORDER BY ml.ordre, ml.datecreation, ml.id
    LOOP
        ligne := ROW(l.id, l.ordre, l.article_id, l.code, coalesce(l.nature, 3), coalesce(l.cotisable, false),
                     coalesce(l.imposable, false), NULL, NULL, NULL, NULL, NULL);
        FOR k IN 1 .. 5 LOOP
            f := CASE k WHEN 1 THEN l.fnombre WHEN 2 THEN l.fbase WHEN 3 THEN l.ftaux
                        WHEN 4 THEN l.fmontant ELSE l.fpatronal END;
            a := paie_formule_analyser(f);
            IF a.erreur IS NOT NULL THEN
                RAISE EXCEPTION USING ERRCODE = 'VF001',
                    MESSAGE = format('Formule de paie incorrecte (ligne %s, rubrique %s, %s) : %s.',
                                     l.ordre, coalesce(l.code, '?'), libelles[k], a.erreur);
            END IF;
            CASE k
                WHEN 1 THEN ligne.pnombre := a.programme;
                WHEN 2 THEN ligne.pbase := a.programme;
                WHEN 3 THEN ligne.ptaux := a.programme;
                WHEN 4 THEN ligne.pmontant := a.programme;
                ELSE ligne.ppatronal := a.programme;
            END CASE;
        END LOOP;
        res := res || ligne;
    END LOOP;
    RETURN res;
END;
$$;

-- Computes the lines of one slip from a model's programs (paie_modele_programme), the
-- employee's variables and entered items (a JSON object: "EMPLOYE.SALAIRE_BASE",
-- "SAISIE.PRI.MONTANT"...; a variable not given counts 0) and the legal values of the month
-- (paie_valeurs_legales). A blank amount is BASE x TAUX / 100 when a rate formula is given,
-- else BASE x NOMBRE when a number formula is given, else BASE. Amounts and employer shares are
-- rounded to the centime. Each line makes RUB.CODE.* available to the lines after it (lines of
-- one item add up) and moves BRUT, BASE_COTISABLE and BASE_IMPOSABLE by its item's flags: a
-- contributory (taxable) gain adds to the contributory (taxable) base, a contributory (taxable)
-- deduction comes off it.
CREATE OR REPLACE FUNCTION paie_modele_executer(p_programme paie_ligne_programme[], p_variables jsonb,
                                                p_legal jsonb)
RETURNS TABLE (ligne_id uuid, ordre integer, article_id uuid, code text, nature integer,
               nombre numeric, base numeric, taux numeric, montant numeric, patronal numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v        jsonb;
    baremes  jsonb := coalesce(p_legal -> 'baremes', '{}'::jsonb);
    l        paie_ligne_programme;
    brut     numeric := 0;
    cotis    numeric := 0;
    impos    numeric := 0;
    r        text;
    colonne  text;
BEGIN
    SELECT coalesce(jsonb_object_agg(pv.nom, 0), '{}'::jsonb) INTO v FROM paie_variables() pv;
    v := v || coalesce(p_legal -> 'valeurs', '{}'::jsonb) || coalesce(p_variables, '{}'::jsonb);
    -- A formula that cannot be computed for this slip (a division by zero, a constant without a
    -- value) is refused with the line, the item and the column where it stands.
    BEGIN
    FOREACH l IN ARRAY coalesce(p_programme, '{}') LOOP
        ligne_id := l.ligne_id;
        ordre := l.ordre;
        article_id := l.article_id;
        code := l.code;
        nature := l.nature;
        v := v || jsonb_build_object('BRUT', brut, 'BASE_COTISABLE', cotis, 'BASE_IMPOSABLE', impos,
                                     'NOMBRE', 0, 'BASE', 0, 'TAUX', 0, 'MONTANT', 0);
        colonne := 'Nombre';
        nombre := paie_formule_evaluer(l.pnombre, v, baremes);
        IF nombre IS NOT NULL THEN
            v := jsonb_set(v, '{NOMBRE}', to_jsonb(nombre));
        END IF;
        colonne := 'Base';
        base := paie_formule_evaluer(l.pbase, v, baremes);
        IF base IS NOT NULL THEN
            v := jsonb_set(v, '{BASE}', to_jsonb(base));
        END IF;
        colonne := 'Taux (%)';
        taux := paie_formule_evaluer(l.ptaux, v, baremes);
        IF taux IS NOT NULL THEN
            v := jsonb_set(v, '{TAUX}', to_jsonb(taux));
        END IF;
        colonne := 'Montant';
        IF l.pmontant IS NOT NULL THEN
            montant := paie_formule_evaluer(l.pmontant, v, baremes);
        ELSIF l.ptaux IS NOT NULL THEN
            montant := coalesce(base, 0) * coalesce(taux, 0) / 100;
        ELSIF l.pnombre IS NOT NULL THEN
            montant := coalesce(base, 0) * coalesce(nombre, 0);
        ELSE
            montant := coalesce(base, 0);
        END IF;
        montant := round(coalesce(montant, 0), 2);
        IF l.ppatronal IS NOT NULL THEN
            colonne := 'Part patronale';
            v := jsonb_set(v, '{MONTANT}', to_jsonb(montant));
            patronal := round(paie_formule_evaluer(l.ppatronal, v, baremes), 2);
        ELSE
            patronal := NULL;
        END IF;
        IF nature = 1 THEN
            brut := brut + montant;
            IF l.cotisable THEN
                cotis := cotis + montant;
            END IF;
            IF l.imposable THEN
                impos := impos + montant;
            END IF;
        ELSIF nature = 2 THEN
            IF l.cotisable THEN
                cotis := cotis - montant;
            END IF;
            IF l.imposable THEN
                impos := impos - montant;
            END IF;
        END IF;
        IF code IS NOT NULL THEN
            r := 'RUB.' || code || '.';
            v := v || jsonb_build_object(
                r || 'MONTANT', coalesce((v ->> (r || 'MONTANT'))::numeric, 0) + montant,
                r || 'BASE', coalesce((v ->> (r || 'BASE'))::numeric, 0) + coalesce(base, 0),
                r || 'NOMBRE', coalesce((v ->> (r || 'NOMBRE'))::numeric, 0) + coalesce(nombre, 0),
                r || 'TAUX', coalesce(taux, 0),
                r || 'PATRONAL', coalesce((v ->> (r || 'PATRONAL'))::numeric, 0) + coalesce(patronal, 0));
        END IF;
        RETURN NEXT;
    END LOOP;
    EXCEPTION WHEN SQLSTATE 'VF002' OR data_exception THEN
        RAISE EXCEPTION USING ERRCODE = 'VF002',
            MESSAGE = format('ligne %s, rubrique %s (%s) : %s', ordre, coalesce(code, '?'), colonne, SQLERRM);
    END;
END;
$$;

-- The problems of a model's formulas, one row per finding, in computation order: a formula that
-- does not parse, a reference to nothing known, to an item computed later (or not in the
-- model), to a column of the line computed after, an unknown constant or scale, or one without
-- any value. No row: the formulas are correct.
CREATE OR REPLACE FUNCTION paie_verifier_modele(p_modele uuid)
RETURNS TABLE (ordre text, rubrique text, colonne text, message text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    l        record;
    a        record;
    idx      integer := 0;
    f        text;
    ins      text;
    nom      text;
    parts    text[];
    vus      text[];
    pos      integer;
    libelles text[] := ARRAY['Nombre', 'Base', 'Taux (%)', 'Montant', 'Part patronale'];
    propres  text[] := ARRAY['NOMBRE', 'BASE', 'TAUX', 'MONTANT'];
    variables text[] := ARRAY(SELECT pv.nom FROM paie_variables() pv);
    lignes   text[];
BEGIN
    -- Item code of each line, in computation order (NULL for an item that no longer exists).
    SELECT coalesce(array_agg(r.code ORDER BY ml.ordre, ml.datecreation, ml.id), '{}')
    INTO lignes
    FROM paie_modele_ligne ml
    LEFT JOIN article_paie r ON r.article_id = ml.article_id
    WHERE ml.modele_id = p_modele AND ml.datesuppression IS NULL;

    FOR l IN
        SELECT ml.*, r.code
        FROM paie_modele_ligne ml
        LEFT JOIN article_paie r ON r.article_id = ml.article_id
        WHERE ml.modele_id = p_modele AND ml.datesuppression IS NULL
        ORDER BY ml.ordre, ml.datecreation, ml.id
    LOOP
        idx := idx + 1;
        ordre := l.ordre::text;
        rubrique := coalesce(l.code, '');
        IF l.code IS NULL THEN
            colonne := 'Rubrique';
            message := 'la rubrique de la ligne n''existe plus';
            RETURN NEXT;
        END IF;
        FOR k IN 1 .. 5 LOOP
            f := CASE k WHEN 1 THEN l.fnombre WHEN 2 THEN l.fbase WHEN 3 THEN l.ftaux
                        WHEN 4 THEN l.fmontant ELSE l.fpatronal END;
            CONTINUE WHEN f IS NULL;
            colonne := libelles[k];
            a := paie_formule_analyser(f);
            IF a.erreur IS NOT NULL THEN
                message := 'erreur de syntaxe : ' || a.erreur;
                RETURN NEXT;
                CONTINUE;
            END IF;
            vus := '{}';
            FOREACH ins IN ARRAY coalesce(a.programme, '{}') LOOP
                CONTINUE WHEN ins NOT LIKE 'V:%' AND ins NOT LIKE 'B:%';
                CONTINUE WHEN ins = ANY (vus);
                vus := vus || ins;
                nom := substr(ins, position(':' IN ins) + 1);
                message := NULL;
                IF ins LIKE 'B:%' THEN
                    IF NOT EXISTS (SELECT 1 FROM paie_bareme b WHERE b.code = nom AND b.datesuppression IS NULL) THEN
                        message := format('barème inconnu : %s', nom);
                    ELSIF NOT EXISTS (SELECT 1 FROM paie_bareme b JOIN paie_bareme_tranche t ON t.bareme_id = b.id
                                      WHERE b.code = nom AND b.datesuppression IS NULL
                                        AND t.datesuppression IS NULL) THEN
                        message := format('le barème %s n''a aucune tranche', nom);
                    END IF;
                ELSE
                    parts := string_to_array(nom, '.');
                    IF parts[1] = 'CONST' AND array_length(parts, 1) = 2 THEN
                        IF NOT EXISTS (SELECT 1 FROM paie_constante c WHERE c.code = parts[2]
                                                                        AND c.datesuppression IS NULL) THEN
                            message := format('constante inconnue : %s', parts[2]);
                        ELSIF NOT EXISTS (SELECT 1 FROM paie_constante c
                                          JOIN paie_constante_valeur cv ON cv.constante_id = c.id
                                          WHERE c.code = parts[2] AND c.datesuppression IS NULL
                                            AND cv.datesuppression IS NULL) THEN
                            message := format('la constante %s n''a aucune valeur', parts[2]);
                        END IF;
                    ELSIF parts[1] IN ('RUB', 'SAISIE') AND array_length(parts, 1) = 3 THEN
                        IF NOT (parts[3] = ANY (CASE WHEN parts[1] = 'RUB'
                                                     THEN ARRAY['MONTANT', 'BASE', 'NOMBRE', 'TAUX', 'PATRONAL']
                                                     ELSE ARRAY['MONTANT', 'BASE', 'NOMBRE', 'TAUX'] END)) THEN
                            message := format('référence inconnue : %s', nom);
                        ELSIF NOT EXISTS (SELECT 1 FROM article_paie r JOIN article ar ON ar.id = r.article_id
                                          WHERE r.code = parts[2] AND ar.datesuppression IS NULL) THEN
                            message := format('rubrique inconnue : %s', parts[2]);
                        ELSIF parts[1] = 'RUB' THEN
                            pos := array_position(lignes, parts[2]);
                            IF pos IS NULL THEN
                                message := format('la rubrique %s n''est pas dans le modèle', parts[2]);
                            ELSIF pos >= idx THEN
                                message := format('la rubrique %s est calculée après cette ligne', parts[2]);
                            END IF;
                        END IF;
                    ELSIF nom = ANY (propres) THEN
                        IF array_position(propres, nom) >= k THEN
                            message := format('%s de la ligne est calculé après cette colonne', nom);
                        END IF;
                    ELSIF NOT (nom = ANY (variables)) THEN
                        message := format('référence inconnue : %s', nom);
                    END IF;
                END IF;
                IF message IS NOT NULL THEN
                    RETURN NEXT;
                END IF;
            END LOOP;
        END LOOP;
    END LOOP;
END;
$$;
