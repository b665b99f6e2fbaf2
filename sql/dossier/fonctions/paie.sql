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
    SELECT article_id, code INTO v_article, v_code FROM article_paie WHERE id = p_id FOR UPDATE;
    IF v_article IS NULL THEN
        RETURN;
    END IF;
    -- The lines of pay models come with the pay model pages; a dossier may not have them yet.
    IF to_regclass('paie_modele_ligne') IS NOT NULL THEN
        EXECUTE 'SELECT EXISTS (SELECT 1 FROM paie_modele_ligne WHERE rubrique_id = $1)'
            INTO v_utilise USING p_id;
    END IF;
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
