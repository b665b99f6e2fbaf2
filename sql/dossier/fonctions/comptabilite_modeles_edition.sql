-- Accounting: what the posting-model settings page asks of the dossier. The variables a formula
-- of a scope may use, the check of one formula by the engine's own parser, and the save of a
-- whole model (header and ordered rules) in one call under its version token.

-- The variables of a scope, as the engine evaluates them (velmor_runtime.compta_variable_colonne),
-- each with what it holds. The document's variables come with every scope; an unknown scope has
-- none.
CREATE OR REPLACE FUNCTION public.compta_variables_modele(p_portee text)
RETURNS TABLE (nom text, description text)
LANGUAGE sql STABLE AS $$
    SELECT v.nom, v.description
    FROM (VALUES
        (1, NULL, 'DOCUMENT.TTC', 'Total TTC du document'),
        (2, NULL, 'DOCUMENT.HT', 'Total HT des lignes du document, avant remise globale'),
        (3, NULL, 'DOCUMENT.REMISE', 'Remise globale du document'),
        (4, NULL, 'DOCUMENT.TVA', 'TVA totale du document'),
        (5, NULL, 'DOCUMENT.TAXE', 'Autres taxes enregistrées sur le document'),
        (6, NULL, 'DOCUMENT.TIMBRE', 'Droit de timbre du document'),
        (7, NULL, 'DOCUMENT.MONTANT_PAYE', 'Montant payé enregistré sur le document'),
        (11, 'article', 'LIGNE.HT', 'Montant HT de la ligne article'),
        (12, 'article', 'LIGNE.REMISE_GLOBALE', 'Part de la remise globale : remise du document / HT du document'),
        (13, 'article', 'LIGNE.QUANTITE', 'Quantité de la ligne article'),
        (14, 'article', 'LIGNE.CUMP', 'Coût unitaire moyen pondéré de l''article'),
        (15, 'article', 'LIGNE.COUT_TOTAL', 'Coût complet de la ligne : matières, charges directes et charges communes réparties'),
        (16, 'article', 'LIGNE.ENTREE', 'Facteur 1 pour une ligne produite (entrée en stock), 0 sinon'),
        (17, 'article', 'LIGNE.SORTIE', 'Facteur 1 pour une ligne consommée (sortie de stock), 0 sinon'),
        (21, 'tva', 'TVA.MONTANT', 'Montant de TVA de la ventilation (catégorie et taux)'),
        (22, 'tva', 'TVA.BASE', 'Base HT de la ventilation de TVA'),
        (23, 'tva', 'TVA.TAUX', 'Taux de TVA de la ventilation, en pour cent')
    ) AS v (ordre, portee, nom, description)
    WHERE p_portee IN ('document', 'article', 'tva')
      AND (v.portee IS NULL OR v.portee = p_portee)
    ORDER BY v.ordre
$$;

-- The scope codes of the rules and their stored kind (typeecriture); null for any other code.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_type_ecriture(p_portee text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_portee WHEN 'document' THEN 1 WHEN 'article' THEN 2 WHEN 'tva' THEN 3 END
$$;

-- Checks one formula for a scope with the engine's parser: answers true, or raises the French
-- sentence that names the fault (empty formula, bad syntax, variable unknown for the scope).
CREATE OR REPLACE FUNCTION public.compta_verifier_formule_modele(p_formule text, p_portee text)
RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF velmor_runtime.compta_type_ecriture(p_portee) IS NULL THEN
        RAISE EXCEPTION 'Portée inconnue : « % ». Choisissez Document, Chaque ligne article ou Chaque ventilation de TVA.',
            coalesce(p_portee, '');
    END IF;
    PERFORM velmor_runtime.compta_formule_sql(p_formule, p_portee);
    RETURN true;
END
$$;

-- Saves a whole posting model and answers its id. A new model (p_id null) is created; an existing
-- one must still carry the version token it was read with (xmin of its row), else nothing is
-- written. The header is written, then the rules of p_lignes in array order (nordre 1, 2, ...):
-- a rule with an id of this model is updated, one without an id is created, and the stored rules
-- missing from the array are removed. Each rule's kind (typeecriture) follows its scope. A
-- formula is checked by the engine's parser when it is not empty (an empty one stays a line
-- error of the preview, so a model can be saved while it is being written); codes of sources
-- outside the engine's lists are refused, an empty code is kept as the page sent it.
CREATE OR REPLACE FUNCTION public.compta_enregistrer_modele(p_id uuid, p_version text, p_libelle text,
    p_categorie uuid, p_journal uuid, p_actif boolean, p_lignes jsonb)
RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_id      uuid := p_id;
    v_version text;
    r         jsonb;
    n         integer := 0;
    v_regle   uuid;
    v_garder  uuid[] := '{}';
    v_portee  text;
    v_sens    text;
    v_src     text;
    v_aux     text;
    v_formule text;
BEGIN
    IF btrim(coalesce(p_libelle, '')) = '' THEN
        RAISE EXCEPTION 'Saisissez le libellé du modèle.';
    END IF;
    IF p_categorie IS NULL OR p_journal IS NULL THEN
        RAISE EXCEPTION 'Choisissez une catégorie de document et un journal.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM catfacture WHERE id = p_categorie) THEN
        RAISE EXCEPTION 'La catégorie de document choisie n''existe plus.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM comptajournaux WHERE id = p_journal) THEN
        RAISE EXCEPTION 'Le journal choisi n''existe plus.';
    END IF;
    IF p_lignes IS NULL OR jsonb_typeof(p_lignes) <> 'array' THEN
        RAISE EXCEPTION 'Liste de règles invalide.';
    END IF;

    IF v_id IS NULL THEN
        INSERT INTO comptapiecesmodel (libelle, catfact_id, codejournal_id, actif)
        VALUES (btrim(p_libelle), p_categorie, p_journal, coalesce(p_actif, false))
        RETURNING id INTO v_id;
    ELSE
        SELECT m.xmin::text INTO v_version FROM comptapiecesmodel m WHERE m.id = v_id FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Ce modèle comptable n’existe plus.';
        END IF;
        IF v_version IS DISTINCT FROM p_version THEN
            RAISE EXCEPTION 'Le modèle comptable a été modifié entre-temps : rechargez-le avant d’enregistrer vos changements.';
        END IF;
        UPDATE comptapiecesmodel
        SET libelle = btrim(p_libelle), catfact_id = p_categorie, codejournal_id = p_journal,
            actif = coalesce(p_actif, false), datemodif = now()
        WHERE id = v_id;
    END IF;

    -- The rules that stay are known before any is written, so that a rule moved up is never
    -- deleted on its way.
    FOR r IN SELECT e FROM jsonb_array_elements(p_lignes) AS t (e) LOOP
        n := n + 1;
        IF jsonb_typeof(r) <> 'object' THEN
            RAISE EXCEPTION 'Liste de règles invalide.';
        END IF;
        IF coalesce(r ->> 'id', '') <> '' THEN
            BEGIN
                v_regle := (r ->> 'id')::uuid;
            EXCEPTION WHEN invalid_text_representation THEN
                RAISE EXCEPTION 'Ligne % : identifiant de règle invalide.', n;
            END;
            IF NOT EXISTS (SELECT 1 FROM comptaecrituresmodel WHERE id = v_regle AND codetmpieces_id = v_id) THEN
                RAISE EXCEPTION 'Ligne % : cette règle n''appartient plus au modèle ; rechargez-le.', n;
            END IF;
            IF v_regle = ANY (v_garder) THEN
                RAISE EXCEPTION 'Ligne % : règle en double dans la liste.', n;
            END IF;
            v_garder := v_garder || v_regle;
        END IF;
    END LOOP;
    DELETE FROM comptaecrituresmodel WHERE codetmpieces_id = v_id AND NOT (id = ANY (v_garder));

    n := 0;
    FOR r IN SELECT e FROM jsonb_array_elements(p_lignes) AS t (e) LOOP
        n := n + 1;
        v_portee := coalesce(r ->> 'portee', '');
        v_sens := coalesce(r ->> 'sens', '');
        v_src := coalesce(r ->> 'source_compte', '');
        v_aux := coalesce(r ->> 'source_auxiliaire', '');
        v_formule := btrim(coalesce(r ->> 'formule', ''), E' \t\r\n');
        IF velmor_runtime.compta_type_ecriture(v_portee) IS NULL THEN
            RAISE EXCEPTION 'Ligne % : choisissez la portée de la règle.', n;
        END IF;
        IF v_sens NOT IN ('D', 'C') THEN
            RAISE EXCEPTION 'Ligne % : choisissez le sens de la règle (débit ou crédit).', n;
        END IF;
        IF v_src <> '' AND v_src NOT IN ('fixe', 'document', 'article', 'categorie_article', 'client',
                'categorie_client', 'tva', 'tresorerie', 'article_stock', 'article_achat', 'article_vente',
                'article_variation', 'article_consommation', 'categorie_article_stock',
                'categorie_article_achat', 'categorie_article_vente', 'categorie_article_variation',
                'categorie_article_consommation') THEN
            RAISE EXCEPTION 'Ligne % : source du compte inconnue « % ».', n, v_src;
        END IF;
        IF v_aux <> '' AND v_aux NOT IN ('aucun', 'fixe', 'document', 'client') THEN
            RAISE EXCEPTION 'Ligne % : source de l''auxiliaire inconnue « % ».', n, v_aux;
        END IF;
        IF v_formule <> '' THEN
            BEGIN
                PERFORM velmor_runtime.compta_formule_sql(v_formule, v_portee);
            EXCEPTION WHEN raise_exception THEN
                RAISE EXCEPTION 'Ligne % : %', n, SQLERRM;
            END;
        END IF;
        IF coalesce(r ->> 'id', '') <> '' THEN
            UPDATE comptaecrituresmodel
            SET nordre = n, libelle = coalesce(r ->> 'libelle', ''),
                typeecriture = velmor_runtime.compta_type_ecriture(v_portee), source_compte = v_src,
                cpnumero = btrim(coalesce(r ->> 'cpnumero', '')), source_auxiliaire = v_aux,
                cpauxilier = btrim(coalesce(r ->> 'cpauxilier', '')), sens = v_sens, script = v_formule
            WHERE id = (r ->> 'id')::uuid;
        ELSE
            INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, source_compte,
                                              cpnumero, source_auxiliaire, cpauxilier, sens, script)
            VALUES (v_id, n, coalesce(r ->> 'libelle', ''), velmor_runtime.compta_type_ecriture(v_portee), v_src,
                    btrim(coalesce(r ->> 'cpnumero', '')), v_aux, btrim(coalesce(r ->> 'cpauxilier', '')),
                    v_sens, v_formule);
        END IF;
    END LOOP;
    RETURN v_id;
END
$$;
