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

-- The rows a rule of each scope is evaluated on, as SQL texts over the document $1: the document's
-- variables and records (d_*, the CTE "d"), then, over d, for the article scope, one row per live line with
-- its variables and the accounts of its article and article category (l_*), and for the VAT
-- scope one row per VAT category and rate with its base and amount (t_*), $2 telling whether the
-- VAT is taken net of the global discount.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_entete_sql() RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT 'd AS (SELECT f.id AS d_id, f.typex AS d_typex, f.numfact AS d_numfact,'
        || ' f.montantht::numeric AS d_ht, f.remise::numeric AS d_remise, f.tva::numeric AS d_tva,'
        || ' f.taxe::numeric AS d_taxe, f.timbre::numeric AS d_timbre, f.ttc::numeric AS d_ttc,'
        -- a payment document records what it pays as its total
        || ' CASE WHEN f.typex IN (13, 14, 16) AND coalesce(f.montantpaye, 0) = 0 THEN f.ttc ELSE f.montantpaye END::numeric AS d_montant_paye,'
        || ' CASE WHEN f.montantht::numeric <> 0 THEN f.remise::numeric / f.montantht::numeric ELSE 0 END AS d_taux_remise,'
        -- a pay slip's employer charges (0 for any other document)
        || ' coalesce((SELECT fp.patronal FROM facture_paie fp WHERE fp.facture_id = f.id), 0)::numeric AS d_patronal,'
        || ' nullif(btrim(f.cpnumero), '''') AS d_cp_document, nullif(btrim(f.cpauxilier), '''') AS d_aux_document,'
        || ' nullif(btrim(c.cpnumero), '''') AS d_cp_client, nullif(btrim(c.cpauxilier), '''') AS d_aux_client,'
        || ' nullif(btrim(cc.cpnumero), '''') AS d_cp_categorie_client,'
        || ' nullif(btrim(t.cpnumero), '''') AS d_cp_tresorerie'
        || ' FROM v_facture_complete f LEFT JOIN client c ON c.id = f.codecli_id'
        || ' LEFT JOIN catclient cc ON cc.id = c.codecat_id'
        || ' LEFT JOIN reglement r ON r.id = f.codereglement_id LEFT JOIN tresorerie t ON t.id = r.codecompte_id'
        || ' WHERE f.id = $1)'
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.compta_lignes_sql(p_portee text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_portee
           WHEN 'article' THEN
               'SELECT d.*, coalesce(l.nordre, 2147483647)::bigint AS l_ordre, l.id AS l_id,'
            || ' concat_ws('' — '', nullif(a.codearticle, ''''), coalesce(nullif(l.libelle, ''''), a.designation)) AS l_origine,'
            || ' coalesce(l.montantht, 0)::numeric AS l_ht, d.d_taux_remise AS l_remise_globale,'
            || ' coalesce(l.quantite, 0)::numeric AS l_quantite, coalesce(l.cump, 0)::numeric AS l_cump,'
            || ' (coalesce(l.montantht, 0) + coalesce(l.montantcharge, 0) + coalesce(l.chargeglobale, 0))::numeric AS l_cout_total,'
            || ' (coalesce(l.typex, 0) > 0)::integer::numeric AS l_entree, (coalesce(l.typex, 0) < 0)::integer::numeric AS l_sortie,'
            || ' nullif(btrim(a.cpnumero), '''') AS l_cp_article, nullif(btrim(ca.cpnumero), '''') AS l_cp_categorie_article,'
            || ' nullif(btrim(ac.cp_stock), '''') AS l_cp_article_stock, nullif(btrim(ac.cp_achat), '''') AS l_cp_article_achat,'
            || ' nullif(btrim(ac.cp_vente), '''') AS l_cp_article_vente, nullif(btrim(ac.cp_variation), '''') AS l_cp_article_variation,'
            || ' nullif(btrim(ac.cp_consommation), '''') AS l_cp_article_consommation,'
            || ' nullif(btrim(cac.cp_stock), '''') AS l_cp_categorie_article_stock, nullif(btrim(cac.cp_achat), '''') AS l_cp_categorie_article_achat,'
            || ' nullif(btrim(cac.cp_vente), '''') AS l_cp_categorie_article_vente, nullif(btrim(cac.cp_variation), '''') AS l_cp_categorie_article_variation,'
            || ' nullif(btrim(cac.cp_consommation), '''') AS l_cp_categorie_article_consommation,'
            || ' nullif(btrim(CASE WHEN velmor_runtime.compta_type_vente(d.d_typex) THEN tv.cp_tva_collectee ELSE tv.cp_tva_deductible END), '''') AS l_cp_tva'
            || ' FROM d JOIN listfacture l ON l.codefact_id = d.d_id AND l.datesuppression IS NULL'
            || ' LEFT JOIN article a ON a.id = l.codeart_id LEFT JOIN catarticle ca ON ca.id = a.codecat_id'
            || ' LEFT JOIN article_compta ac ON ac.article_id = a.id LEFT JOIN catarticle_compta cac ON cac.catarticle_id = ca.id'
            || ' LEFT JOIN cattva tv ON tv.id = l.codetva_id'
           WHEN 'tva' THEN
               'SELECT d.*, row_number() OVER (ORDER BY g.taux, g.categorie NULLS FIRST) AS l_ordre, NULL::uuid AS l_id,'
            || ' ''TVA '' || coalesce(nullif(g.categorie, '''') || '' — '', '''') || rtrim(rtrim(g.taux::text, ''0''), ''.'') || '' %'' AS l_origine,'
            || ' g.base * CASE WHEN $2 THEN 1 - d.d_taux_remise ELSE 1 END AS t_base,'
            || ' g.montant * CASE WHEN $2 THEN 1 - d.d_taux_remise ELSE 1 END AS t_montant, g.taux AS t_taux,'
            || ' g.cp_tva AS l_cp_tva'
            || ' FROM d CROSS JOIN LATERAL (SELECT tv.categorie,'
            || ' coalesce(l.tva, tv.tva, 0)::numeric AS taux, sum(coalesce(l.montantht, 0))::numeric AS base,'
            || ' sum(coalesce(l.totaltva, coalesce(l.montantht, 0) * coalesce(l.tva, tv.tva, 0) / 100))::numeric AS montant,'
            || ' nullif(btrim(CASE WHEN velmor_runtime.compta_type_vente(d.d_typex) THEN tv.cp_tva_collectee ELSE tv.cp_tva_deductible END), '''') AS cp_tva'
            || ' FROM listfacture l LEFT JOIN cattva tv ON tv.id = l.codetva_id'
            || ' WHERE l.codefact_id = d.d_id AND l.datesuppression IS NULL'
            || ' GROUP BY tv.id, tv.categorie, 2, 5) g'
           ELSE
               'SELECT d.*, 1::bigint AS l_ordre, NULL::uuid AS l_id, d.d_numfact AS l_origine FROM d'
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

-- One model applied to one document: the model's object of a preview (id, codejournal, libelle,
-- journal, actif, totals of the lines without error, difference, error count, lignes). A rule
-- gives one line per row of its scope whose amount is not zero; a negative amount goes to the
-- other side (p_inverser) or keeps its sign on the expected side; p_arrondi rounds each amount to
-- the cent. A line in error (formula, account or auxiliary missing) has no debit nor credit. The
-- rules make one set-based statement over the document's rows, planned once, and the answer is
-- the JSON text of the object, written as the lines come (a long preview never goes through a
-- binary document on its way to the window).
DROP FUNCTION IF EXISTS velmor_runtime.compta_appliquer_modele(uuid, uuid, boolean, boolean, boolean) CASCADE;
CREATE FUNCTION velmor_runtime.compta_appliquer_modele(p_document uuid, p_modele uuid, p_inverser boolean,
                                                       p_tva_nette boolean, p_arrondi boolean)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    m         record;
    r         record;
    v_n       integer := 0;
    v_portee  text;
    v_expr    text;
    v_err     text;
    v_cpt     text;
    v_aux     text;
    v_parties text[] := '{}';
    v_portees text[] := '{}';
    -- per rule, by its rank in the statement
    v_comptes text[] := '{}';
    v_auxs    text[] := '{}';
    v_errs    text[] := '{}';
    v_msgcpt  text[] := '{}';
    v_msgaux  text[] := '{}';
    v_sens    text[] := '{}';
    v_libs    text[] := '{}';
    v_sql     text;
    v_tab     text;
    v_deb     numeric := 0;
    v_cre     numeric := 0;
    v_nerr    integer := 0;
    -- an amount as the documents carry it, written inline in the statement
    v_txt     text := 'to_char(round(%s, 2), ''FM9999999999999990.00'')';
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
        v_err := NULL;
        BEGIN
            v_expr := velmor_runtime.compta_formule_sql(r.script, v_portee);
        EXCEPTION WHEN raise_exception THEN
            -- The rule's formula is wrong: each of its rows is a line in error.
            v_err := SQLERRM;
            v_expr := 'NULL::numeric';
        END;
        -- The account and auxiliary columns come from fixed tables; a fixed one is a bound value.
        v_cpt := CASE WHEN r.source_compte = 'fixe' THEN format('$3[%s]', v_n)
                      ELSE coalesce('x.' || velmor_runtime.compta_source_colonne(r.source_compte, v_portee, false),
                                    'NULL::text') END;
        v_aux := CASE WHEN r.source_auxiliaire = 'aucun' THEN '''''::text'
                      WHEN r.source_auxiliaire = 'fixe' THEN format('$4[%s]', v_n)
                      ELSE coalesce('x.' || velmor_runtime.compta_source_colonne(r.source_auxiliaire, v_portee, true),
                                    'NULL::text') END;
        v_parties := v_parties || format(
            'SELECT %s AS n, x.l_ordre, x.l_id, x.l_origine, %s AS compte, %s AS auxiliaire, '
            'CASE WHEN $7 THEN round((%s)::numeric, 2) ELSE (%s)::numeric END AS mt FROM x_%s x',
            v_n, v_cpt, v_aux, v_expr, v_expr, v_portee);
        IF NOT v_portee = ANY (v_portees) THEN
            v_portees := v_portees || v_portee;
        END IF;
        v_comptes := v_comptes || nullif(btrim(r.cpnumero), '');
        v_auxs := v_auxs || nullif(btrim(r.cpauxilier), '');
        v_errs := v_errs || v_err;
        v_msgcpt := v_msgcpt || ('Aucun compte : source ' || velmor_runtime.compta_source_libelle(r.source_compte)
                                 || ' non renseignée.');
        v_msgaux := v_msgaux || ('Aucun auxiliaire : source '
                                 || velmor_runtime.compta_source_libelle(r.source_auxiliaire) || ' non renseignée.');
        v_sens := v_sens || r.sens;
        v_libs := v_libs || to_json(r.libelle)::text;
    END LOOP;
    IF v_n > 0 THEN
        v_sql := 'WITH ' || velmor_runtime.compta_entete_sql();
        FOREACH v_portee IN ARRAY v_portees LOOP
            v_sql := v_sql || ', x_' || v_portee || ' AS (' || velmor_runtime.compta_lignes_sql(v_portee) || ')';
        END LOOP;
        v_sql := v_sql
            || ', e AS (' || array_to_string(v_parties, ' UNION ALL ') || '), '
            || 'f AS (SELECT e.*, CASE WHEN $5[e.n] IS NOT NULL THEN $5[e.n] WHEN e.compte IS NULL THEN $8[e.n] '
            || 'WHEN e.auxiliaire IS NULL THEN $9[e.n] END AS err FROM e '
            || 'WHERE $5[e.n] IS NOT NULL OR coalesce(e.mt, 0) <> 0), '
            || 's AS (SELECT f.*, CASE WHEN f.err IS NOT NULL THEN NULL WHEN f.mt < 0 AND $6 '
            || 'THEN CASE WHEN $10[f.n] = ''C'' THEN -f.mt END ELSE CASE WHEN $10[f.n] = ''D'' THEN f.mt END END AS deb, '
            || 'CASE WHEN f.err IS NOT NULL THEN NULL WHEN f.mt < 0 AND $6 '
            || 'THEN CASE WHEN $10[f.n] = ''D'' THEN -f.mt END ELSE CASE WHEN $10[f.n] = ''C'' THEN f.mt END END AS cre '
            || 'FROM f) '
            || 'SELECT string_agg(''{"libelle":'' || $11[s.n] || '',"origine":'' || to_json(s.l_origine)::text '
            || '|| '',"compte":'' || to_json(coalesce(s.compte, ''''))::text '
            || '|| '',"auxiliaire":'' || to_json(coalesce(s.auxiliaire, ''''))::text '
            || '|| '',"montant_formule":'' || coalesce(''"'' || CASE WHEN $7 THEN ' || format(v_txt, 's.mt')
            || ' ELSE trim_scale(s.mt)::text END || ''"'', ''null'') '
            || '|| '',"sens_parametre":"'' || $10[s.n] || ''"'' '
            || '|| '',"debit":'' || coalesce(''"'' || CASE WHEN $7 THEN ' || format(v_txt, 's.deb')
            || ' ELSE trim_scale(s.deb)::text END || ''"'', ''null'') '
            || '|| '',"credit":'' || coalesce(''"'' || CASE WHEN $7 THEN ' || format(v_txt, 's.cre')
            || ' ELSE trim_scale(s.cre)::text END || ''"'', ''null'') '
            || '|| '',"erreur":'' || to_json(coalesce(s.err, ''''))::text || ''}'', '','' ORDER BY s.n, s.l_ordre, s.l_id), '
            || 'coalesce(sum(s.deb), 0), coalesce(sum(s.cre), 0), count(s.err)::integer FROM s';
        EXECUTE v_sql INTO v_tab, v_deb, v_cre, v_nerr
            USING p_document, p_tva_nette, v_comptes, v_auxs, v_errs, p_inverser, p_arrondi, v_msgcpt, v_msgaux,
                  v_sens, v_libs;
    END IF;
    RETURN ('{"id":' || to_json(m.id::text)::text || ',"codejournal":' || to_json(coalesce(m.codejournal, ''))::text
        || ',"libelle":' || to_json(m.libelle)::text || ',"journal":' || to_json(coalesce(m.journal, ''))::text
        || ',"actif":"' || m.actif::text || '","total_debit":"' || velmor_runtime.compta_montant_texte(v_deb)
        || '","total_credit":"' || velmor_runtime.compta_montant_texte(v_cre)
        || '","ecart":"' || velmor_runtime.compta_montant_texte(v_deb - v_cre)
        || '","erreurs":' || v_nerr || ',"lignes":[' || coalesce(v_tab, '') || ']}');
END
$$;

-- The preview of a model on a document: the document's number, third party and date, the model's
-- object, whether the amounts were rounded (only the posting options round: VAT net of the
-- global discount, negative amounts to the other side), and the fingerprint of the computed
-- lines, which a save compares with a fresh computation.
DROP FUNCTION IF EXISTS velmor_runtime.compta_calculer_apercu(uuid, uuid, boolean, boolean, text);
CREATE FUNCTION velmor_runtime.compta_calculer_apercu(p_document uuid, p_modele uuid,
                                                      p_inverser boolean, p_tva_nette boolean,
                                                      p_avertissement text)
RETURNS json
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_doc     text;
    v_modele  text;
    v_arrondi boolean := p_inverser AND p_tva_nette;
BEGIN
    SELECT json_build_object('numero', f.numfact, 'tiers', coalesce(c.raisonsociale, ''),
                             'date', to_char(f.datefact, 'YYYY-MM-DD'))::text
    INTO v_doc
    FROM v_facture_complete f LEFT JOIN client c ON c.id = f.codecli_id
    WHERE f.id = p_document AND f.datesuppression IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Document introuvable ou supprimé.';
    END IF;
    v_modele := velmor_runtime.compta_appliquer_modele(p_document, p_modele, p_inverser, p_tva_nette, v_arrondi);
    RETURN ('{"document":' || v_doc || ',"avertissement":' || to_json(coalesce(p_avertissement, ''))::text
            || ',"modeles":[' || v_modele || '],"arrondi_applique":' || v_arrondi::text
            || ',"empreinte":"' || md5(p_document::text || '|' || p_modele::text || '|' || v_modele) || '"}')::json;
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

-- The piece that a document posted by a model currently has: the latest of nature origine or
-- remplacement.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_piece_document(p_document uuid, p_modele uuid)
RETURNS comptapieces
LANGUAGE sql STABLE AS $$
    SELECT p.* FROM comptapieces p
    WHERE p.document_id = p_document AND p.modele_id = p_modele AND p.nature_piece <> 'contrepassation'
    ORDER BY p.datecreation DESC, p.id DESC LIMIT 1
$$;

-- The preview a draft of the document would store: VAT net of the global discount, negative
-- amounts to the other side, rounded; a warning when the document already has its piece.
DROP FUNCTION IF EXISTS public.compta_preparer_brouillon(uuid, uuid, uuid);
CREATE FUNCTION public.compta_preparer_brouillon(p_document uuid, p_modele uuid, p_periode uuid)
RETURNS json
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
RETURNS json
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
RETURNS json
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
        PERFORM velmor_runtime.compta_regenerer_piece(v.id, p_version, p_date,
            velmor_runtime.compta_calculer_apercu(p_document, p_modele, true, true, NULL)::jsonb, p_empreinte);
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
