-- Accounting: the posting engine. A posting model applied to a document gives, rule by rule,
-- entry lines for the document, for each of its article lines or for each of its VAT rates; the
-- account and the auxiliary account of a line come from the rule's sources (a fixed account, the
-- third party, the treasury of the payment mode, the VAT category, the article and its category,
-- the document), and a source that yields none makes the line an error: no account is ever
-- replaced by a default. The amount is the rule's formula over the variables of its scope.
-- Then the preview of a model on a document, and the drafts made from it.

-- The column of the engine's rows that a formula variable names in a scope, or null when the
-- scope has no such variable. Every scope has the document's variables; the article scope adds
-- the line's, the VAT scope the rate's.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_variable_colonne(p_variable text, p_portee text)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_variable = 'DOCUMENT.TTC' THEN 'd_ttc'
        WHEN p_variable = 'DOCUMENT.HT' THEN 'd_ht'
        WHEN p_variable = 'DOCUMENT.REMISE' THEN 'd_remise'
        WHEN p_variable = 'DOCUMENT.TVA' THEN 'd_tva'
        WHEN p_variable = 'DOCUMENT.TAXE' THEN 'd_taxe'
        WHEN p_variable = 'DOCUMENT.TIMBRE' THEN 'd_timbre'
        WHEN p_variable = 'DOCUMENT.MONTANT_PAYE' THEN 'd_montant_paye'
        WHEN p_variable = 'DOCUMENT.PATRONAL' THEN 'd_patronal'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.HT' THEN 'l_ht'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.REMISE_GLOBALE' THEN 'l_remise_globale'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.QUANTITE' THEN 'l_quantite'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.CUMP' THEN 'l_cump'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.COUT_TOTAL' THEN 'l_cout_total'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.ENTREE' THEN 'l_entree'
        WHEN p_portee = 'article' AND p_variable = 'LIGNE.SORTIE' THEN 'l_sortie'
        WHEN p_portee = 'tva' AND p_variable = 'TVA.MONTANT' THEN 't_montant'
        WHEN p_portee = 'tva' AND p_variable = 'TVA.BASE' THEN 't_base'
        WHEN p_portee = 'tva' AND p_variable = 'TVA.TAUX' THEN 't_taux'
    END
$$;

-- Parses an amount formula of scope p_portee (numbers, variables of the scope, + - * and
-- parentheses, a leading minus) and answers it as an SQL expression over the engine's row "x".
-- The expression is built from the parse only: each variable becomes the engine's own column
-- name, each number the text of the parsed numeric, each operator one of four fixed texts, so no
-- character of the formula reaches SQL. Raises a French sentence on a syntax error or an unknown
-- variable.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_formule_sql(p_formule text, p_portee text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s        text := upper(coalesce(p_formule, ''));
    n        integer := length(coalesce(p_formule, ''));
    i        integer := 1;
    c        text;
    jeton    text;
    col      text;
    pile     text[] := '{}';  -- operands, as SQL fragments
    ops      text[] := '{}';  -- pending operators: + - * ( and u (leading minus)
    operande boolean := true; -- whether an operand is expected next
    op       text;
    a        text;
    b        text;
BEGIN
    IF btrim(s) = '' THEN
        RAISE EXCEPTION 'La formule est vide.';
    END IF;
    WHILE i <= n LOOP
        c := substr(s, i, 1);
        IF c IN (' ', E'\t', E'\n', E'\r') THEN
            i := i + 1;
            CONTINUE;
        END IF;
        IF c ~ '[0-9]' THEN
            jeton := substring(substr(s, i) FROM '^[0-9]+(?:\.[0-9]+)?');
            IF NOT operande THEN
                RAISE EXCEPTION 'Formule invalide : opérateur attendu avant « % » (position %).', jeton, i;
            END IF;
            pile := pile || ('(' || jeton::numeric::text || ')');
            i := i + length(jeton);
            operande := false;
            CONTINUE;
        END IF;
        IF c ~ '[A-Z_]' THEN
            jeton := substring(substr(s, i) FROM '^[A-Z_]+(?:\.[A-Z_]+)?');
            IF NOT operande THEN
                RAISE EXCEPTION 'Formule invalide : opérateur attendu avant « % » (position %).', jeton, i;
            END IF;
            col := velmor_runtime.compta_variable_colonne(jeton, p_portee);
            IF col IS NULL THEN
                RAISE EXCEPTION 'Variable inconnue pour la portée « % » : %.', coalesce(p_portee, ''), jeton;
            END IF;
            pile := pile || ('x.' || col);
            i := i + length(jeton);
            operande := false;
            CONTINUE;
        END IF;
        IF c = '(' THEN
            IF NOT operande THEN
                RAISE EXCEPTION 'Formule invalide : opérateur attendu avant « ( » (position %).', i;
            END IF;
            ops := ops || '('::text;
        ELSIF c = ')' THEN
            IF operande THEN
                RAISE EXCEPTION 'Formule invalide : opérande attendu avant « ) » (position %).', i;
            END IF;
            LOOP
                IF cardinality(ops) = 0 THEN
                    RAISE EXCEPTION 'Formule invalide : parenthèse fermante sans ouvrante (position %).', i;
                END IF;
                op := ops[cardinality(ops)];
                ops := ops[1:cardinality(ops) - 1];
                EXIT WHEN op = '(';
                IF op = 'u' THEN
                    pile[cardinality(pile)] := '(-' || pile[cardinality(pile)] || ')';
                ELSE
                    b := pile[cardinality(pile)];
                    a := pile[cardinality(pile) - 1];
                    pile := pile[1:cardinality(pile) - 2] || ('(' || a || ' ' || op || ' ' || b || ')');
                END IF;
            END LOOP;
        ELSIF c IN ('+', '-', '*') THEN
            IF operande THEN
                IF c = '*' THEN
                    RAISE EXCEPTION 'Formule invalide : opérande attendu avant « * » (position %).', i;
                ELSIF c = '-' THEN
                    ops := ops || 'u'::text;
                END IF;
            ELSE
                -- Apply what binds at least as tightly: the leading minus, then *, then + and -.
                WHILE cardinality(ops) > 0 AND ops[cardinality(ops)] <> '('
                      AND (ops[cardinality(ops)] IN ('u', '*') OR c IN ('+', '-')) LOOP
                    op := ops[cardinality(ops)];
                    ops := ops[1:cardinality(ops) - 1];
                    IF op = 'u' THEN
                        pile[cardinality(pile)] := '(-' || pile[cardinality(pile)] || ')';
                    ELSE
                        b := pile[cardinality(pile)];
                        a := pile[cardinality(pile) - 1];
                        pile := pile[1:cardinality(pile) - 2] || ('(' || a || ' ' || op || ' ' || b || ')');
                    END IF;
                END LOOP;
                ops := ops || c;
                operande := true;
            END IF;
        ELSE
            RAISE EXCEPTION 'Formule invalide : caractère « % » inattendu (position %).', c, i;
        END IF;
        i := i + 1;
    END LOOP;
    IF operande THEN
        RAISE EXCEPTION 'Formule invalide : la formule se termine sans opérande.';
    END IF;
    WHILE cardinality(ops) > 0 LOOP
        op := ops[cardinality(ops)];
        ops := ops[1:cardinality(ops) - 1];
        IF op = '(' THEN
            RAISE EXCEPTION 'Formule invalide : parenthèse ouvrante non fermée.';
        ELSIF op = 'u' THEN
            pile[cardinality(pile)] := '(-' || pile[cardinality(pile)] || ')';
        ELSE
            b := pile[cardinality(pile)];
            a := pile[cardinality(pile) - 1];
            pile := pile[1:cardinality(pile) - 2] || ('(' || a || ' ' || op || ' ' || b || ')');
        END IF;
    END LOOP;
    RETURN pile[1];
END
$$;

-- Whether documents of this kind post their VAT as collected (sales, customer payments, rentals)
-- rather than deductible.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_type_vente(p_typex integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_typex IN (1, 2, 13, 22, 32)
$$;

-- The SQL expression of each column of the engine's rows. The document's columns (d_*) are read
-- over facture f, its third party c with its category cc and the treasury account t of its payment
-- mode; a line's (l_*) over listfacture l, its article a with its category ca, their accounts ac
-- and cac and its VAT category tv; a VAT rate's (t_*) over the rate's group g (category id, rate,
-- base and amount of its lines) and its category gt. The engine's statement names only the
-- columns its rules read, so that the planner has no more than that to prepare.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_colonne_sql(p_portee text, p_colonne text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_portee IN ('article', 'tva') AND p_colonne LIKE 'd\_%' THEN 'd.' || p_colonne
        WHEN p_portee = 'document' THEN CASE p_colonne
            WHEN 'd_id' THEN 'f.id'
            WHEN 'd_typex' THEN 'f.typex'
            WHEN 'd_numfact' THEN 'f.numfact'
            WHEN 'd_ht' THEN 'f.montantht::numeric'
            WHEN 'd_remise' THEN 'f.remise::numeric'
            WHEN 'd_tva' THEN 'f.tva::numeric'
            WHEN 'd_taxe' THEN 'f.taxe::numeric'
            WHEN 'd_timbre' THEN 'f.timbre::numeric'
            WHEN 'd_ttc' THEN 'f.ttc::numeric'
            -- a payment document records what it pays as its total
            WHEN 'd_montant_paye' THEN
                'CASE WHEN f.typex IN (13, 14, 16) AND coalesce(f.montantpaye, 0) = 0 THEN f.ttc ELSE f.montantpaye END::numeric'
            WHEN 'd_taux_remise' THEN
                'CASE WHEN f.montantht::numeric <> 0 THEN f.remise::numeric / f.montantht::numeric ELSE 0 END'
            -- a pay slip's employer charges (0 for any other document)
            WHEN 'd_patronal' THEN
                'coalesce((SELECT fp.patronal FROM facture_paie fp WHERE fp.facture_id = f.id), 0)::numeric'
            WHEN 'd_cp_document' THEN 'nullif(btrim(f.cpnumero), '''')'
            WHEN 'd_aux_document' THEN 'nullif(btrim(f.cpauxilier), '''')'
            WHEN 'd_cp_client' THEN 'nullif(btrim(c.cpnumero), '''')'
            WHEN 'd_aux_client' THEN 'nullif(btrim(c.cpauxilier), '''')'
            WHEN 'd_cp_categorie_client' THEN 'nullif(btrim(cc.cpnumero), '''')'
            WHEN 'd_cp_tresorerie' THEN 'nullif(btrim(t.cpnumero), '''')'
            END
        WHEN p_portee = 'article' THEN CASE p_colonne
            WHEN 'l_ordre' THEN 'coalesce(l.nordre, 2147483647)::bigint'
            WHEN 'l_id' THEN 'l.id'
            WHEN 'l_origine' THEN
                'concat_ws('' — '', nullif(a.codearticle, ''''), coalesce(nullif(l.libelle, ''''), a.designation))'
            WHEN 'l_ht' THEN 'coalesce(l.montantht, 0)::numeric'
            WHEN 'l_remise_globale' THEN 'd.d_taux_remise'
            WHEN 'l_quantite' THEN 'coalesce(l.quantite, 0)::numeric'
            WHEN 'l_cump' THEN 'coalesce(l.cump, 0)::numeric'
            WHEN 'l_cout_total' THEN
                '(coalesce(l.montantht, 0) + coalesce(l.montantcharge, 0) + coalesce(l.chargeglobale, 0))::numeric'
            WHEN 'l_entree' THEN '(coalesce(l.typex, 0) > 0)::integer::numeric'
            WHEN 'l_sortie' THEN '(coalesce(l.typex, 0) < 0)::integer::numeric'
            WHEN 'l_cp_article' THEN 'nullif(btrim(a.cpnumero), '''')'
            WHEN 'l_cp_categorie_article' THEN 'nullif(btrim(ca.cpnumero), '''')'
            WHEN 'l_cp_article_stock' THEN 'nullif(btrim(ac.cp_stock), '''')'
            WHEN 'l_cp_article_achat' THEN 'nullif(btrim(ac.cp_achat), '''')'
            WHEN 'l_cp_article_vente' THEN 'nullif(btrim(ac.cp_vente), '''')'
            WHEN 'l_cp_article_variation' THEN 'nullif(btrim(ac.cp_variation), '''')'
            WHEN 'l_cp_article_consommation' THEN 'nullif(btrim(ac.cp_consommation), '''')'
            WHEN 'l_cp_categorie_article_stock' THEN 'nullif(btrim(cac.cp_stock), '''')'
            WHEN 'l_cp_categorie_article_achat' THEN 'nullif(btrim(cac.cp_achat), '''')'
            WHEN 'l_cp_categorie_article_vente' THEN 'nullif(btrim(cac.cp_vente), '''')'
            WHEN 'l_cp_categorie_article_variation' THEN 'nullif(btrim(cac.cp_variation), '''')'
            WHEN 'l_cp_categorie_article_consommation' THEN 'nullif(btrim(cac.cp_consommation), '''')'
            WHEN 'l_cp_tva' THEN
                'nullif(btrim(CASE WHEN velmor_runtime.compta_type_vente(d.d_typex) THEN tv.cp_tva_collectee ELSE tv.cp_tva_deductible END), '''')'
            END
        WHEN p_portee = 'tva' THEN CASE p_colonne
            -- ties of rate and category name (two categories alike) follow the category's id
            WHEN 'l_ordre' THEN 'row_number() OVER (ORDER BY g.taux, gt.categorie NULLS FIRST, g.id)'
            WHEN 'l_id' THEN 'NULL::uuid'
            WHEN 'l_origine' THEN
                '''TVA '' || coalesce(nullif(gt.categorie, '''') || '' — '', '''') || rtrim(rtrim(g.taux::text, ''0''), ''.'') || '' %'''
            WHEN 't_base' THEN 'g.base * CASE WHEN $2 THEN 1 - d.d_taux_remise ELSE 1 END'
            WHEN 't_montant' THEN 'g.montant * CASE WHEN $2 THEN 1 - d.d_taux_remise ELSE 1 END'
            WHEN 't_taux' THEN 'g.taux'
            WHEN 'l_cp_tva' THEN
                'nullif(btrim(CASE WHEN velmor_runtime.compta_type_vente(d.d_typex) THEN gt.cp_tva_collectee ELSE gt.cp_tva_deductible END), '''')'
            END
    END
$$;

-- The rows a rule of each scope is evaluated on, as the SQL text of a CTE over the document $1
-- holding the columns p_colonnes: "d", the document's variables and records; over d, "x_article",
-- one row per live line with its variables and the accounts of its article and article category,
-- and "x_tva", one row per VAT category and rate of the lines with its base and amount, $2
-- telling whether the VAT is taken net of the global discount. A document rule reads d itself.
DROP FUNCTION IF EXISTS velmor_runtime.compta_entete_sql();
DROP FUNCTION IF EXISTS velmor_runtime.compta_lignes_sql(text);
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lignes_sql(p_portee text, p_colonnes text[]) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_col  text;
    v_expr text;
    v_sel  text[] := '{}';
BEGIN
    FOREACH v_col IN ARRAY p_colonnes LOOP
        v_expr := velmor_runtime.compta_colonne_sql(p_portee, v_col);
        IF v_expr IS NULL THEN
            RAISE EXCEPTION 'Colonne % inconnue du moteur comptable (portée %).', v_col, p_portee;
        END IF;
        v_sel := v_sel || (v_expr || ' AS ' || v_col);
    END LOOP;
    RETURN CASE p_portee
        WHEN 'document' THEN
            'd AS (SELECT ' || array_to_string(v_sel, ', ')
            || ' FROM facture f LEFT JOIN client c ON c.id = f.codecli_id'
            || ' LEFT JOIN catclient cc ON cc.id = c.codecat_id'
            || ' LEFT JOIN reglement r ON r.id = f.codereglement_id LEFT JOIN tresorerie t ON t.id = r.codecompte_id'
            || ' WHERE f.id = $1)'
        WHEN 'article' THEN
            'x_article AS (SELECT ' || array_to_string(v_sel, ', ')
            || ' FROM d JOIN listfacture l ON l.codefact_id = d.d_id AND l.datesuppression IS NULL'
            || ' LEFT JOIN article a ON a.id = l.codeart_id LEFT JOIN catarticle ca ON ca.id = a.codecat_id'
            || ' LEFT JOIN article_compta ac ON ac.article_id = a.id'
            || ' LEFT JOIN catarticle_compta cac ON cac.catarticle_id = ca.id'
            || ' LEFT JOIN cattva tv ON tv.id = l.codetva_id)'
        WHEN 'tva' THEN
            -- Grouped by category and rate alone (the category's name and accounts follow from
            -- it): first by the lines' own rate, then by that rate as a decimal, so that a line's
            -- rate is not converted on each line.
            'x_tva AS (SELECT ' || array_to_string(v_sel, ', ')
            || ' FROM d CROSS JOIN LATERAL (SELECT p.id, p.taux::numeric AS taux, sum(p.base)::numeric AS base,'
            || ' sum(p.montant)::numeric AS montant'
            || ' FROM (SELECT tv.id, coalesce(l.tva, tv.tva, 0) AS taux, sum(coalesce(l.montantht, 0)) AS base,'
            || ' sum(coalesce(l.totaltva, coalesce(l.montantht, 0) * coalesce(l.tva, tv.tva, 0) / 100)) AS montant'
            || ' FROM listfacture l LEFT JOIN cattva tv ON tv.id = l.codetva_id'
            || ' WHERE l.codefact_id = d.d_id AND l.datesuppression IS NULL GROUP BY tv.id, 2) p GROUP BY p.id, 2) g'
            || ' LEFT JOIN cattva gt ON gt.id = g.id)'
    END;
END
$$;

-- The column of the engine's rows holding the account (p_auxiliaire: the auxiliary account) a
-- source gives in a scope; null when the source gives none there (an article's accounts outside
-- the article scope, for instance), which makes every line of the rule an error.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_source_colonne(p_source text, p_portee text, p_auxiliaire boolean)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_auxiliaire THEN CASE p_source WHEN 'document' THEN 'd_aux_document' WHEN 'client' THEN 'd_aux_client' END
        WHEN p_source = 'document' THEN 'd_cp_document'
        WHEN p_source = 'client' THEN 'd_cp_client'
        WHEN p_source = 'categorie_client' THEN 'd_cp_categorie_client'
        WHEN p_source = 'tresorerie' THEN 'd_cp_tresorerie'
        WHEN p_source = 'tva' AND p_portee IN ('article', 'tva') THEN 'l_cp_tva'
        WHEN p_portee = 'article' AND p_source IN ('article', 'categorie_article', 'article_stock', 'article_achat',
                                                   'article_vente', 'article_variation', 'article_consommation',
                                                   'categorie_article_stock', 'categorie_article_achat',
                                                   'categorie_article_vente', 'categorie_article_variation',
                                                   'categorie_article_consommation')
            THEN 'l_cp_' || p_source
    END
$$;

-- The French name of an account source, for the line errors.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_source_libelle(p_source text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_source
        WHEN 'fixe' THEN 'compte fixe' WHEN 'document' THEN 'document' WHEN 'article' THEN 'article'
        WHEN 'categorie_article' THEN 'catégorie article' WHEN 'client' THEN 'tiers'
        WHEN 'categorie_client' THEN 'catégorie client' WHEN 'tva' THEN 'TVA' WHEN 'tresorerie' THEN 'trésorerie'
        ELSE replace(coalesce(p_source, ''), '_', ' ')
    END
$$;

-- Runs an engine statement (parameters: the document, whether VAT is net of the global discount,
-- the bound texts) and answers its lines' JSON, debit and credit totals, error count, and the
-- document's header (number, third party, date) as JSON, read with the lines. The statement is
-- kept prepared in the session under a name drawn from its own text, with one plan for every
-- document: a model previewed again, or saved after its preview, is not planned again (the text
-- holds no value of the model, only its shape). The values travel as quoted literals, a prepared
-- statement taking no bound parameter. Past 64 statements kept, they are all let go.
DROP FUNCTION IF EXISTS velmor_runtime.compta_executer_moteur(text, uuid, boolean, text[]);
CREATE FUNCTION velmor_runtime.compta_executer_moteur(p_sql text, p_document uuid, p_tva_nette boolean,
                                                      p_lies text[], OUT lignes text, OUT debit numeric,
                                                      OUT credit numeric, OUT erreurs integer,
                                                      OUT document text)
LANGUAGE plpgsql AS $$
DECLARE
    v_nom     text := 'velmor_compta_' || md5(p_sql);
    v_appel   text := format('EXECUTE %I(%L, %L, %L)', v_nom, p_document, p_tva_nette, p_lies);
    v_mode    text := current_setting('plan_cache_mode');
    v_ancien  text;
BEGIN
    -- The plan does not depend on the values: the document's lines are reached through its row.
    PERFORM set_config('plan_cache_mode', 'force_generic_plan', true);
    BEGIN
        EXECUTE v_appel INTO lignes, debit, credit, erreurs, document;
    EXCEPTION WHEN invalid_sql_statement_name THEN
        IF (SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'velmor\_compta\_%') >= 64 THEN
            FOR v_ancien IN SELECT name FROM pg_prepared_statements WHERE name LIKE 'velmor\_compta\_%' LOOP
                EXECUTE format('DEALLOCATE %I', v_ancien);
            END LOOP;
        END IF;
        EXECUTE format('PREPARE %I(uuid, boolean, text[]) AS %s', v_nom, p_sql);
        EXECUTE v_appel INTO lignes, debit, credit, erreurs, document;
    END;
    PERFORM set_config('plan_cache_mode', v_mode, true);
END
$$;

-- One model applied to one document: the model's object of a preview (id, codejournal, libelle,
-- journal, actif, totals of the lines without error, difference, error count, lignes). A rule
-- gives one line per row of its scope whose amount is not zero; a negative amount goes to the
-- other side (p_inverser) or keeps its sign on the expected side; p_arrondi rounds each amount to
-- the cent. A line in error (formula, account or auxiliary missing) has no debit nor credit. The
-- rules make one set-based statement over the document's rows, and the answer is the JSON text
-- of the object, written as the lines come (a long preview never goes through a binary document
-- on its way to the window), with the document's header read by the same statement (null when
-- the model has no rule).
--
-- The statement is built from the model's parse only: each rule is one branch over its scope's
-- rows, made of fixed texts (the formula's parse, the engine's column names, the options' fixed
-- forms); every text of the model (labels, accounts, messages) is a bound value ($3), already
-- written as JSON, read once a run (a sub-select of its own, not on each line). What a rule's
-- setting decides for all its lines (a fixed account, a formula in error, the expected side, the
-- options) is decided here once; a line's amount is computed once, below the filter that drops the
-- zero amounts; the statement reads only the columns its rules read.
DROP FUNCTION IF EXISTS velmor_runtime.compta_appliquer_modele(uuid, uuid, boolean, boolean, boolean) CASCADE;
CREATE FUNCTION velmor_runtime.compta_appliquer_modele(p_document uuid, p_modele uuid, p_inverser boolean,
                                                       p_tva_nette boolean, p_arrondi boolean,
                                                       OUT modele text, OUT document text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    m          record;
    r          record;
    v_n        integer := 0;
    v_portee   text;
    v_expr     text;
    v_ferr     text;
    v_col      text;
    v_lus      text[];
    -- the account (auxiliary) of the rule's lines: a column of its scope's rows, or else the
    -- rule's fixed value, null when missing; no auxiliary at all for v_sans_aux
    v_cpt      text;
    v_cpt_fixe text;
    v_aux      text;
    v_aux_fixe text;
    v_sans_aux boolean;
    -- bound texts, $3[k]
    v_lies     text[] := '{}';
    -- the engine's columns the rules read, by scope; the document's are read by every scope
    v_cols_d   text[] := ARRAY['d_id', 'd_typex', 'd_numfact', 'd_taux_remise'];
    v_cols_a   text[] := ARRAY['l_ordre', 'l_id', 'l_origine'];
    v_cols_t   text[] := ARRAY['l_ordre', 'l_id', 'l_origine'];
    v_article  boolean := false;
    v_tva      boolean := false;
    -- pieces of a rule's branch
    v_num      text := CASE WHEN p_arrondi THEN '(%s)::text' ELSE 'trim_scale(%s)::text' END;
    v_cas      text;
    v_cond     text;
    v_final    text;
    v_msg      text;
    v_e        text;
    v_seg      text[];
    v_lit      boolean[];
    v_acc      text;
    v_j        text;
    v_deb      text;
    v_cre      text;
    v_bras     text[] := '{}';
    v_sql      text;
    v_tab      text;
    v_debit    numeric := 0;
    v_credit   numeric := 0;
    v_nerr     integer := 0;
BEGIN
    SELECT pm.id, pm.libelle, pm.actif, j.codejournal, j.categorie AS journal INTO m
    FROM comptapiecesmodel pm LEFT JOIN comptajournaux j ON j.id = pm.codejournal_id
    WHERE pm.id = p_modele;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Modèle comptable introuvable.';
    END IF;
    FOR r IN SELECT * FROM comptaecrituresmodel WHERE codetmpieces_id = p_modele ORDER BY nordre, id LOOP
        v_n := v_n + 1;
        v_portee := CASE r.typeecriture WHEN 2 THEN 'article' WHEN 3 THEN 'tva' ELSE 'document' END;
        v_ferr := NULL;
        BEGIN
            v_expr := velmor_runtime.compta_formule_sql(r.script, v_portee);
        EXCEPTION WHEN raise_exception THEN
            -- The rule's formula is wrong: each of its rows is a line in error.
            v_ferr := SQLERRM;
            v_expr := NULL;
        END;
        v_cpt := NULL;
        v_cpt_fixe := NULL;
        IF r.source_compte = 'fixe' THEN
            v_cpt_fixe := nullif(btrim(r.cpnumero), '');
        ELSE
            v_cpt := velmor_runtime.compta_source_colonne(r.source_compte, v_portee, false);
        END IF;
        v_aux := NULL;
        v_aux_fixe := NULL;
        v_sans_aux := r.source_auxiliaire = 'aucun';
        IF r.source_auxiliaire = 'fixe' THEN
            v_aux_fixe := nullif(btrim(r.cpauxilier), '');
        ELSIF NOT v_sans_aux THEN
            v_aux := velmor_runtime.compta_source_colonne(r.source_auxiliaire, v_portee, true);
        END IF;

        -- The columns this rule reads (the formula's are the engine's own names, "x.col").
        v_lus := ARRAY(SELECT (regexp_matches(coalesce(v_expr, ''), 'x\.([a-z_]+)', 'g'))[1]);
        IF v_cpt IS NOT NULL THEN
            v_lus := v_lus || v_cpt;
        END IF;
        IF v_aux IS NOT NULL THEN
            v_lus := v_lus || v_aux;
        END IF;
        FOREACH v_col IN ARRAY v_lus LOOP
            IF v_col LIKE 'd\_%' AND NOT v_col = ANY (v_cols_d) THEN
                v_cols_d := v_cols_d || v_col;
            END IF;
            IF v_portee = 'article' AND NOT v_col = ANY (v_cols_a) THEN
                v_cols_a := v_cols_a || v_col;
            ELSIF v_portee = 'tva' AND NOT v_col = ANY (v_cols_t) THEN
                v_cols_t := v_cols_t || v_col;
            END IF;
        END LOOP;
        v_article := v_article OR v_portee = 'article';
        v_tva := v_tva OR v_portee = 'tva';

        -- The line's error: the formula's for every line; else a missing account, then a missing
        -- auxiliary, for every line when the rule's own value is missing, on the lines whose
        -- column is empty otherwise. v_final: the message (JSON) of the lines not caught before.
        v_cas := '';
        v_cond := NULL;
        v_final := NULL;
        IF v_ferr IS NOT NULL THEN
            v_final := to_json(v_ferr)::text;
        ELSE
            IF v_cpt IS NOT NULL OR v_cpt_fixe IS NULL THEN
                v_msg := to_json('Aucun compte : source ' || velmor_runtime.compta_source_libelle(r.source_compte)
                                 || ' non renseignée.')::text;
                IF v_cpt IS NOT NULL THEN
                    v_lies := v_lies || v_msg;
                    v_cas := v_cas || format(' WHEN y.c IS NULL THEN (SELECT $3[%s])', cardinality(v_lies));
                    v_cond := 'y.c IS NULL';
                ELSE
                    v_final := v_msg;
                END IF;
            END IF;
            IF v_final IS NULL AND NOT v_sans_aux AND (v_aux IS NOT NULL OR v_aux_fixe IS NULL) THEN
                v_msg := to_json('Aucun auxiliaire : source '
                                 || velmor_runtime.compta_source_libelle(r.source_auxiliaire)
                                 || ' non renseignée.')::text;
                IF v_aux IS NOT NULL THEN
                    v_lies := v_lies || v_msg;
                    v_cas := v_cas || format(' WHEN y.a IS NULL THEN (SELECT $3[%s])', cardinality(v_lies));
                    v_cond := concat_ws(' OR ', v_cond, 'y.a IS NULL');
                ELSE
                    v_final := v_msg;
                END IF;
            END IF;
        END IF;
        IF v_final IS NOT NULL THEN
            v_e := '1';
        ELSIF v_cond IS NOT NULL THEN
            v_e := 'CASE WHEN ' || v_cond || ' THEN 1 END';
        ELSE
            v_e := 'NULL::integer';
        END IF;

        -- Debit and credit: none for a line in error; else the amount on the expected side, a
        -- negative one to the other side when inverted.
        v_deb := 'NULL::numeric';
        v_cre := 'NULL::numeric';
        IF v_final IS NULL THEN
            IF r.sens = 'D' THEN
                v_deb := CASE WHEN p_inverser THEN 'CASE WHEN y.mt < 0 THEN NULL ELSE y.mt END' ELSE 'y.mt' END;
                v_cre := CASE WHEN p_inverser THEN 'CASE WHEN y.mt < 0 THEN -y.mt END' ELSE 'NULL::numeric' END;
            ELSIF r.sens = 'C' THEN
                v_deb := CASE WHEN p_inverser THEN 'CASE WHEN y.mt < 0 THEN -y.mt END' ELSE 'NULL::numeric' END;
                v_cre := CASE WHEN p_inverser THEN 'CASE WHEN y.mt < 0 THEN NULL ELSE y.mt END' ELSE 'y.mt' END;
            END IF;
            IF v_cond IS NOT NULL THEN
                v_deb := CASE WHEN v_deb = 'NULL::numeric' THEN v_deb
                              ELSE 'CASE WHEN ' || v_cond || ' THEN NULL ELSE ' || v_deb || ' END' END;
                v_cre := CASE WHEN v_cre = 'NULL::numeric' THEN v_cre
                              ELSE 'CASE WHEN ' || v_cond || ' THEN NULL ELSE ' || v_cre || ' END' END;
            END IF;
        END IF;

        -- The line's JSON text, piece by piece: the rule's own (v_lit: a JSON text, bound) and the
        -- line's (an SQL expression giving never null).
        v_seg := ARRAY['{"libelle":' || to_json(r.libelle)::text || ',"origine":',
                       'to_json(coalesce(y.lo, ''''))::text', ',"compte":',
                       CASE WHEN v_cpt IS NOT NULL THEN 'to_json(coalesce(y.c, ''''))::text'
                            ELSE to_json(coalesce(v_cpt_fixe, ''))::text END,
                       ',"auxiliaire":',
                       CASE WHEN v_aux IS NOT NULL THEN 'to_json(coalesce(y.a, ''''))::text'
                            ELSE to_json(coalesce(v_aux_fixe, ''))::text END,
                       ',"montant_formule":'];
        v_lit := ARRAY[true, false, true, v_cpt IS NULL, true, v_aux IS NULL, true];
        IF v_ferr IS NOT NULL THEN
            v_seg := v_seg || 'null'::text;
            v_lit := v_lit || true;
        ELSE
            v_seg := v_seg || ARRAY['"', format(v_num, 'y.mt'), '"'];
            v_lit := v_lit || ARRAY[true, false, true];
        END IF;
        v_seg := v_seg || (',"sens_parametre":' || to_json(r.sens)::text) || ',"debit":'::text;
        v_lit := v_lit || ARRAY[true, true];
        -- the amount itself is never null: quoted as it is; a side's may be: quoted or null
        v_seg := v_seg || CASE v_deb WHEN 'NULL::numeric' THEN ARRAY['null']
                                     WHEN 'y.mt' THEN ARRAY['"', format(v_num, 'y.mt'), '"']
                                     ELSE ARRAY['coalesce(''"'' || ' || format(v_num, v_deb) || ' || ''"'', ''null'')'] END
                       || ',"credit":'::text
                       || CASE v_cre WHEN 'NULL::numeric' THEN ARRAY['null']
                                     WHEN 'y.mt' THEN ARRAY['"', format(v_num, 'y.mt'), '"']
                                     ELSE ARRAY['coalesce(''"'' || ' || format(v_num, v_cre) || ' || ''"'', ''null'')'] END
                       || ',"erreur":'::text;
        v_lit := v_lit || CASE v_deb WHEN 'NULL::numeric' THEN ARRAY[true] WHEN 'y.mt' THEN ARRAY[true, false, true]
                                     ELSE ARRAY[false] END
                       || true
                       || CASE v_cre WHEN 'NULL::numeric' THEN ARRAY[true] WHEN 'y.mt' THEN ARRAY[true, false, true]
                                     ELSE ARRAY[false] END
                       || true;
        IF v_cas = '' THEN
            v_seg := v_seg || coalesce(v_final, '""');
            v_lit := v_lit || true;
        ELSE
            IF v_final IS NOT NULL THEN
                v_lies := v_lies || v_final;
            END IF;
            v_seg := v_seg || ('CASE' || v_cas || ' ELSE '
                               || CASE WHEN v_final IS NOT NULL THEN format('(SELECT $3[%s])', cardinality(v_lies))
                                       ELSE '''""''' END || ' END');
            v_lit := v_lit || false;
        END IF;
        v_seg := v_seg || '}'::text;
        v_lit := v_lit || true;
        -- consecutive pieces of the rule make one bound text
        v_j := '';
        v_acc := NULL;
        FOR k IN 1 .. cardinality(v_seg) LOOP
            IF v_lit[k] THEN
                v_acc := concat(v_acc, v_seg[k]);
            ELSE
                IF v_acc IS NOT NULL THEN
                    v_lies := v_lies || v_acc;
                    v_j := v_j || format('(SELECT $3[%s]) || ', cardinality(v_lies));
                    v_acc := NULL;
                END IF;
                v_j := v_j || v_seg[k] || ' || ';
            END IF;
        END LOOP;
        v_lies := v_lies || v_acc;
        v_j := v_j || format('(SELECT $3[%s])', cardinality(v_lies));

        v_bras := v_bras || (
            'SELECT ' || v_n || ' AS n, y.o, y.i, ' || v_j || ' AS j, '
            || v_deb || ' AS deb, ' || v_cre || ' AS cre, ' || v_e || ' AS e FROM ('
            -- the scope's rows with the line's amount, account and auxiliary
            || CASE WHEN v_portee = 'document' THEN 'SELECT 1::bigint AS o, NULL::uuid AS i, x.d_numfact AS lo'
                    ELSE 'SELECT x.l_ordre AS o, x.l_id AS i, x.l_origine AS lo' END
            || CASE WHEN v_cpt IS NOT NULL THEN ', x.' || v_cpt || ' AS c' ELSE '' END
            || CASE WHEN v_aux IS NOT NULL THEN ', x.' || v_aux || ' AS a' ELSE '' END
            || ', ' || CASE WHEN v_ferr IS NOT NULL THEN 'NULL::numeric'
                            WHEN p_arrondi THEN 'round((' || v_expr || ')::numeric, 2)'
                            ELSE '(' || v_expr || ')::numeric' END || ' AS mt'
            || ' FROM ' || CASE v_portee WHEN 'document' THEN 'd' ELSE 'x_' || v_portee END || ' x OFFSET 0) y'
            || CASE WHEN v_ferr IS NULL THEN ' WHERE coalesce(y.mt, 0) <> 0' ELSE '' END);
    END LOOP;
    IF v_n > 0 THEN
        v_sql := 'WITH ' || velmor_runtime.compta_lignes_sql('document', v_cols_d)
            || CASE WHEN v_article THEN ', ' || velmor_runtime.compta_lignes_sql('article', v_cols_a) ELSE '' END
            || CASE WHEN v_tva THEN ', ' || velmor_runtime.compta_lignes_sql('tva', v_cols_t) ELSE '' END
            || ' SELECT string_agg(s.j, '','' ORDER BY s.n, s.o, s.i), coalesce(sum(s.deb), 0), coalesce(sum(s.cre), 0),'
            || ' count(s.e)::integer,'
            || ' (SELECT json_build_object(''numero'', f.numfact, ''tiers'', coalesce(c.raisonsociale, ''''),'
            || ' ''date'', to_char(f.datefact, ''YYYY-MM-DD''))::text FROM facture f'
            || ' LEFT JOIN client c ON c.id = f.codecli_id WHERE f.id = $1 AND f.datesuppression IS NULL)'
            || ' FROM (' || array_to_string(v_bras, ' UNION ALL ') || ') s';
        SELECT * INTO v_tab, v_debit, v_credit, v_nerr, document
        FROM velmor_runtime.compta_executer_moteur(v_sql, p_document, p_tva_nette, v_lies);
    END IF;
    modele := concat('{"id":', to_json(m.id::text), ',"codejournal":', to_json(coalesce(m.codejournal, '')),
        ',"libelle":', to_json(m.libelle), ',"journal":', to_json(coalesce(m.journal, '')),
        ',"actif":"', m.actif::text, '","total_debit":"', velmor_runtime.compta_montant_texte(v_debit),
        '","total_credit":"', velmor_runtime.compta_montant_texte(v_credit),
        '","ecart":"', velmor_runtime.compta_montant_texte(v_debit - v_credit),
        '","erreurs":', v_nerr, ',"lignes":[', v_tab, ']}');
END
$$;

-- The preview of a model on a document: the document's number, third party and date, the model's
-- object, whether the amounts were rounded (only the posting options round: VAT net of the
-- global discount, negative amounts to the other side), and the fingerprint of the computed
-- lines, which a save compares with a fresh computation. Answered as the JSON text it is written
-- as: the window reads text, and a save casts it once to jsonb; a json value would be parsed once
-- more only to check what this function wrote.
DROP FUNCTION IF EXISTS velmor_runtime.compta_calculer_apercu(uuid, uuid, boolean, boolean, text);
CREATE FUNCTION velmor_runtime.compta_calculer_apercu(p_document uuid, p_modele uuid,
                                                      p_inverser boolean, p_tva_nette boolean,
                                                      p_avertissement text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_doc     text;
    v_lu      text;
    v_modele  text;
    v_arrondi boolean := p_inverser AND p_tva_nette;
    v_tva_doc numeric;
    v_tva_lig numeric;
    v_sans    bigint;
    v_motif   text;
BEGIN
    SELECT json_build_object('numero', f.numfact, 'tiers', coalesce(c.raisonsociale, ''),
                             'date', to_char(f.datefact, 'YYYY-MM-DD'))::text
    INTO v_doc
    FROM facture f LEFT JOIN client c ON c.id = f.codecli_id
    WHERE f.id = p_document AND f.datesuppression IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Document introuvable ou supprimé.';
    END IF;
    -- The VAT rules post the VAT of the lines, the third party's rule the header's TTC: a header
    -- whose VAT its lines do not carry (lines without rate or VAT category) gives a piece that does
    -- not balance, and the user is told why rather than left with the difference alone.
    SELECT f.tva::numeric,
           coalesce(sum(coalesce(l.totaltva, coalesce(l.montantht, 0) * coalesce(l.tva, 0) / 100)), 0)::numeric
               * CASE WHEN f.montantht::numeric <> 0 THEN 1 - f.remise::numeric / f.montantht::numeric ELSE 1 END,
           count(l.id) FILTER (WHERE l.codeart_id IS NOT NULL AND l.tva IS NULL AND l.codetva_id IS NULL)
    INTO v_tva_doc, v_tva_lig, v_sans
    FROM facture f LEFT JOIN listfacture l ON l.codefact_id = f.id AND l.datesuppression IS NULL
    WHERE f.id = p_document
    GROUP BY f.id;
    IF abs(v_tva_doc - v_tva_lig) >= 0.01 THEN
        v_motif := format('La TVA de l''en-tête (%s) n''est pas celle que portent les lignes (%s)%s : '
                          'rouvrez et enregistrez le document pour recalculer ses lignes avant de le comptabiliser.',
                          velmor_runtime.compta_montant_texte(v_tva_doc), velmor_runtime.compta_montant_texte(v_tva_lig),
                          CASE WHEN v_sans > 0 THEN format(' ; %s ligne(s) sans taux ni catégorie de TVA', v_sans)
                               ELSE '' END);
    END IF;
    -- The header as the engine read it with the lines (the engine's statement may see a later
    -- state of the document than this function's own reads).
    SELECT a.modele, a.document INTO v_modele, v_lu
    FROM velmor_runtime.compta_appliquer_modele(p_document, p_modele, p_inverser, p_tva_nette, v_arrondi) a;
    v_doc := coalesce(v_lu, v_doc);
    RETURN concat('{"document":', v_doc, ',"avertissement":',
                  to_json(concat_ws(' ', nullif(p_avertissement, ''), v_motif)),
                  ',"modeles":[', v_modele, '],"arrondi_applique":', v_arrondi::text,
                  ',"empreinte":"', md5(concat(p_document::text, '|', p_modele::text, '|', v_modele)), '"}');
END
$$;

-- The document a model may post: it exists, is live and belongs to the model's category.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_controler_document(p_document uuid, p_modele uuid)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    IF p_document IS NULL THEN
        RAISE EXCEPTION 'Choisissez un document.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM comptapiecesmodel WHERE id = p_modele) THEN
        RAISE EXCEPTION 'Modèle comptable introuvable.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM facture f JOIN comptapiecesmodel m ON m.catfact_id = f.codecat_id
                   WHERE f.id = p_document AND m.id = p_modele AND f.datesuppression IS NULL) THEN
        RAISE EXCEPTION 'Ce document n''est pas de la catégorie du modèle comptable.';
    END IF;
END
$$;

-- The piece a document currently has: the latest of nature origine or remplacement, whatever
-- model made it. A document is posted once: with two active models on its category, the second
-- finds the first one's piece and keeps it instead of posting the document again. p_modele is
-- kept for the callers' sake and no longer narrows the search.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_piece_document(p_document uuid, p_modele uuid)
RETURNS comptapieces
LANGUAGE sql STABLE AS $$
    SELECT p.* FROM comptapieces p
    WHERE p.document_id = p_document AND p.nature_piece <> 'contrepassation'
    ORDER BY p.datecreation DESC, p.id DESC LIMIT 1
$$;

-- The preview a draft of the document would store: VAT net of the global discount, negative
-- amounts to the other side, rounded; a warning when the document already has its piece.
DROP FUNCTION IF EXISTS public.compta_preparer_brouillon(uuid, uuid, uuid);
CREATE FUNCTION public.compta_preparer_brouillon(p_document uuid, p_modele uuid, p_periode uuid)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v comptapieces;
BEGIN
    PERFORM velmor_runtime.compta_controler_document(p_document, p_modele);
    v := velmor_runtime.compta_piece_document(p_document, p_modele);
    RETURN velmor_runtime.compta_calculer_apercu(p_document, p_modele, true, true,
        CASE WHEN v.id IS NOT NULL THEN
            format('Ce document a déjà la pièce %s (%s).', v.numero, v.statut) END);
END
$$;

-- A simulation of the model on the document with other options (p_negatifs 'inverser' or
-- 'conserver', VAT net or gross), unrounded.
DROP FUNCTION IF EXISTS public.compta_previsualiser_document(uuid, uuid, uuid, text, boolean);
CREATE FUNCTION public.compta_previsualiser_document(p_document uuid, p_modele uuid, p_periode uuid,
                                                                p_negatifs text, p_tva_nette boolean)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM velmor_runtime.compta_controler_document(p_document, p_modele);
    IF coalesce(p_negatifs, '') NOT IN ('inverser', 'conserver') THEN
        RAISE EXCEPTION 'Option des montants négatifs inconnue : %.', coalesce(p_negatifs, '');
    END IF;
    RETURN velmor_runtime.compta_calculer_apercu(p_document, p_modele, p_negatifs = 'inverser',
                                                 coalesce(p_tva_nette, true), NULL);
END
$$;

-- The piece of a document posted by a model (null when it has none yet).
CREATE OR REPLACE FUNCTION public.compta_lire_brouillon(p_document uuid, p_modele uuid, p_periode uuid)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v comptapieces;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    v := velmor_runtime.compta_piece_document(p_document, p_modele);
    IF v.id IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN public.compta_lire_piece(v.id, NULL);
END
$$;

-- The validated reversal a replacement is made for, and the piece it reversed.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_source_remplacement(p_contrepassation uuid)
RETURNS comptapieces
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r comptapieces;
    s comptapieces;
BEGIN
    SELECT * INTO r FROM comptapieces WHERE id = p_contrepassation;
    IF NOT FOUND OR r.nature_piece <> 'contrepassation' OR r.statut <> 'validee' THEN
        RAISE EXCEPTION 'Seule une contrepassation validée peut être remplacée.';
    END IF;
    SELECT * INTO s FROM comptapieces WHERE id = r.piece_source_id;
    IF NOT FOUND OR s.document_id IS NULL OR s.modele_id IS NULL THEN
        RAISE EXCEPTION 'La pièce contrepassée ne vient pas d''un document : remplacez-la par une saisie.';
    END IF;
    RETURN s;
END
$$;

-- The preview of the replacement of a validated reversal: the reversed piece's document under
-- its model, computed afresh.
DROP FUNCTION IF EXISTS public.compta_preparer_remplacement(uuid, uuid);
CREATE FUNCTION public.compta_preparer_remplacement(p_contrepassation uuid, p_periode uuid)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    s comptapieces;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    s := velmor_runtime.compta_source_remplacement(p_contrepassation);
    RETURN velmor_runtime.compta_calculer_apercu(s.document_id, s.modele_id, true, true, NULL);
END
$$;

-- Writes a computed preview into a piece: its lines (the lines of every model, in order) and the
-- preview itself. Refuses a preview whose fingerprint differs from the one the user saw (when one
-- is given), a line in error, no line at all, or debits that differ from the credits.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_ecrire_apercu(p_piece uuid, p_apercu jsonb, p_empreinte text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    m      jsonb;
    v_err  integer := 0;
    v_deb  numeric := 0;
    v_cre  numeric := 0;
BEGIN
    IF nullif(p_empreinte, '') IS NOT NULL AND p_empreinte IS DISTINCT FROM p_apercu->>'empreinte' THEN
        RAISE EXCEPTION 'Le document ou le modèle a changé depuis l''aperçu : prévisualisez de nouveau avant d''enregistrer.';
    END IF;
    FOR m IN SELECT jsonb_array_elements(p_apercu->'modeles') LOOP
        v_err := v_err + coalesce((m->>'erreurs')::integer, 0);
        v_deb := v_deb + (m->>'total_debit')::numeric;
        v_cre := v_cre + (m->>'total_credit')::numeric;
    END LOOP;
    IF v_err > 0 THEN
        RAISE EXCEPTION 'L''aperçu compte % ligne(s) en erreur : renseignez les comptes manquants avant d''enregistrer.', v_err;
    END IF;
    IF v_deb = 0 AND v_cre = 0 THEN
        RAISE EXCEPTION 'L''aperçu ne donne aucune écriture : rien à enregistrer.';
    END IF;
    IF v_deb <> v_cre THEN
        RAISE EXCEPTION 'L''aperçu n''est pas équilibré : débit %, crédit % (écart %).',
            velmor_runtime.compta_montant_texte(v_deb), velmor_runtime.compta_montant_texte(v_cre),
            velmor_runtime.compta_montant_texte(v_deb - v_cre);
    END IF;
    DELETE FROM comptaecritures WHERE piece_id = p_piece;
    INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
    SELECT p_piece, row_number() OVER (ORDER BY mm.n, ll.n)::integer, ll.l->>'compte', ll.l->>'auxiliaire',
           ll.l->>'libelle', coalesce((ll.l->>'debit')::numeric, 0), coalesce((ll.l->>'credit')::numeric, 0)
    FROM jsonb_array_elements(p_apercu->'modeles') WITH ORDINALITY mm(m, n)
    CROSS JOIN LATERAL jsonb_array_elements(mm.m->'lignes') WITH ORDINALITY ll(l, n);
    UPDATE comptapieces SET apercu = p_apercu WHERE id = p_piece;
END
$$;

-- Creates the draft of a computed preview: the model's journal, numbered now, dated p_date or the
-- document's date, of nature p_nature, derived from p_source.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_creer_piece_document(p_document uuid, p_modele uuid,
                                                                      p_periode uuid, p_date date,
                                                                      p_nature text, p_source uuid,
                                                                      p_apercu jsonb, p_empreinte text)
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    m      record;
    v_date date;
    v_id   uuid;
BEGIN
    SELECT pm.*, pm.xmin::text AS version INTO m FROM comptapiecesmodel pm WHERE pm.id = p_modele;
    IF m.codejournal_id IS NULL THEN
        RAISE EXCEPTION 'Le modèle comptable « % » n''a pas de journal.', m.libelle;
    END IF;
    v_date := coalesce(p_date, (p_apercu #>> '{document,date}')::date);
    PERFORM velmor_runtime.compta_controler_exercice(p_periode, v_date, false);
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, nature_piece,
                              saisie, piece_source_id, modele_id, modele_version, document_id, iduser_id)
    VALUES (p_periode, m.codejournal_id, velmor_runtime.compta_numero_suivant(m.codejournal_id, p_periode),
            v_date, btrim(m.libelle || ' ' || coalesce(p_apercu #>> '{document,numero}', '')), 'brouillon',
            p_nature, false, p_source, p_modele, m.version, p_document, public.get_current_user_id())
    RETURNING id INTO v_id;
    PERFORM velmor_runtime.compta_ecrire_apercu(v_id, p_apercu, p_empreinte);
    RETURN v_id;
END
$$;

-- Regenerates a draft from a fresh computation: the token it names is the piece's, the piece is
-- still a draft made from a document; its lines and preview are replaced, its number kept.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_regenerer_piece(p_piece uuid, p_version text, p_date date,
                                                                 p_apercu jsonb, p_empreinte text)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v comptapieces;
BEGIN
    SELECT * INTO v FROM comptapieces WHERE id = p_piece FOR UPDATE;
    IF v.version::text IS DISTINCT FROM p_version THEN
        RAISE EXCEPTION 'La pièce % a été modifiée entre-temps : rouvrez-la avant de la régénérer.', v.numero;
    END IF;
    IF v.statut <> 'brouillon' OR v.nature_piece = 'contrepassation' OR v.saisie THEN
        RAISE EXCEPTION 'La pièce % n''est pas un brouillon régénérable.', v.numero;
    END IF;
    PERFORM velmor_runtime.compta_controler_exercice(v.periode_id, coalesce(p_date, v.date_comptable), false);
    UPDATE comptapieces
    SET date_comptable = coalesce(p_date, date_comptable),
        modele_version = (SELECT xmin::text FROM comptapiecesmodel WHERE id = v.modele_id)
    WHERE id = v.id;
    PERFORM velmor_runtime.compta_ecrire_apercu(v.id, p_apercu, p_empreinte);
END
$$;

-- Saves the draft of a document posted by a model and answers the piece. Without a piece, the
-- draft is made from a fresh computation; with one, that piece opens, unless p_regenerer, which
-- rebuilds the draft (see compta_regenerer_piece).
CREATE OR REPLACE FUNCTION public.compta_enregistrer_brouillon(p_document uuid, p_modele uuid, p_periode uuid,
                                                               p_empreinte text, p_date date,
                                                               p_regenerer boolean, p_version text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v         comptapieces;
    v_id      uuid;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée.';
    END IF;
    PERFORM velmor_runtime.compta_controler_document(p_document, p_modele);
    -- One writer per document at a time: concurrent saves of the same document wait here.
    PERFORM 1 FROM facture WHERE id = p_document FOR UPDATE;
    v := velmor_runtime.compta_piece_document(p_document, p_modele);
    IF coalesce(p_regenerer, false) THEN
        IF v.id IS NULL THEN
            RAISE EXCEPTION 'Ouvrez le brouillon avant de le régénérer.';
        END IF;
        -- The piece is rebuilt by the model that made it, which may not be the one asked for.
        PERFORM velmor_runtime.compta_regenerer_piece(v.id, p_version, p_date,
            velmor_runtime.compta_calculer_apercu(p_document, v.modele_id, true, true, NULL)::jsonb, p_empreinte);
        v_id := v.id;
    ELSIF v.id IS NOT NULL THEN
        v_id := v.id;
    ELSE
        v_id := velmor_runtime.compta_creer_piece_document(p_document, p_modele, v_periode, p_date, 'origine', NULL,
            velmor_runtime.compta_calculer_apercu(p_document, p_modele, true, true, NULL)::jsonb, p_empreinte);
    END IF;
    RETURN public.compta_lire_piece(v_id, NULL);
END
$$;

-- Saves the replacement of a validated reversal and answers it: created from a fresh computation
-- of the reversed piece's document (piece_source_id naming the reversal), opened when it exists,
-- rebuilt when p_regenerer.
CREATE OR REPLACE FUNCTION public.compta_enregistrer_remplacement(p_contrepassation uuid, p_periode uuid,
                                                                  p_empreinte text, p_date date,
                                                                  p_regenerer boolean, p_version text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    s         comptapieces;
    v_id      uuid;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée.';
    END IF;
    PERFORM 1 FROM comptapieces WHERE id = p_contrepassation FOR UPDATE;
    s := velmor_runtime.compta_source_remplacement(p_contrepassation);
    SELECT id INTO v_id FROM comptapieces
    WHERE piece_source_id = p_contrepassation AND nature_piece = 'remplacement'
    ORDER BY datecreation DESC LIMIT 1;
    IF v_id IS NOT NULL THEN
        IF coalesce(p_regenerer, false) THEN
            PERFORM velmor_runtime.compta_regenerer_piece(v_id, p_version, p_date,
                velmor_runtime.compta_calculer_apercu(s.document_id, s.modele_id, true, true, NULL)::jsonb, p_empreinte);
        END IF;
    ELSIF coalesce(p_regenerer, false) THEN
        RAISE EXCEPTION 'Ouvrez le brouillon avant de le régénérer.';
    ELSE
        v_id := velmor_runtime.compta_creer_piece_document(s.document_id, s.modele_id, v_periode, p_date,
            'remplacement', p_contrepassation,
            velmor_runtime.compta_calculer_apercu(s.document_id, s.modele_id, true, true, NULL)::jsonb, p_empreinte);
    END IF;
    RETURN public.compta_lire_piece(v_id, NULL);
END
$$;

-- The preview of a reversal: the reversed piece's preview with every debit and credit exchanged
-- (totals too, the difference changing sign).
CREATE OR REPLACE FUNCTION velmor_runtime.compta_apercu_inverse(p_apercu jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_apercu IS NULL OR jsonb_typeof(p_apercu->'modeles') <> 'array' THEN p_apercu
    ELSE jsonb_set(p_apercu, '{modeles}', coalesce((
        SELECT jsonb_agg(mm.m || jsonb_build_object(
                   'total_debit', mm.m->'total_credit', 'total_credit', mm.m->'total_debit',
                   'ecart', velmor_runtime.compta_montant_texte(-(coalesce(mm.m->>'ecart', '0'))::numeric),
                   'lignes', coalesce((SELECT jsonb_agg(ll.l || jsonb_build_object('debit', ll.l->'credit',
                                                                                   'credit', ll.l->'debit')
                                                        ORDER BY ll.n)
                                       FROM jsonb_array_elements(mm.m->'lignes') WITH ORDINALITY ll(l, n)),
                                      '[]'::jsonb))
                   ORDER BY mm.n)
        FROM jsonb_array_elements(p_apercu->'modeles') WITH ORDINALITY mm(m, n)), '[]'::jsonb))
    END
$$;
