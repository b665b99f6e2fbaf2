-- The year-end closing of the commercial exercise: the open exercise is closed and the next one
-- opened with the stocks, the third parties' balances and the treasury balances carried forward
-- as opening documents of the new exercise.
--
-- cloture_exercice (same database): the documents of the open exercise dated from the new
-- start move into the new exercise. cloture_nouvelle_base (run on a copy of the dossier, made
-- for the new exercise): the same, then the documents of every earlier exercise are purged, so
-- that the copy keeps only the new exercise's documents and the carried balances.
--
-- Each is one statement: whatever fails leaves the database as it was. Documents are locked
-- against writers meanwhile. The start is a text "yyyy-mm-dd hh:mi:ss" (the caller's).

-- The third parties' and treasury accounts' balances at the end of exercise p_anc (its
-- documents and movements as they stand), carried into exercise p_nouv as its opening documents
-- dated p_deb: one opening balance (kind 12) per third party and account category, one (kind 17)
-- per treasury account left with a balance. Raises, writing nothing, when a balance has no
-- opening-balance document category to be carried in.
CREATE OR REPLACE FUNCTION velmor_runtime.cloture_reporter_soldes(p_anc periodeclotures, p_nouv uuid,
                                                                  p_deb timestamp)
RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_anc    periodeclotures := p_anc;
    v_nouv   uuid := p_nouv;
    v_deb    timestamp := p_deb;
    v_manque text;
BEGIN
    -- ---- third parties: one opening balance (kind 12) per third party and account category,
    -- in the account's opening-balance document category.
    DROP TABLE IF EXISTS pg_temp.velmor_cloture_soldes;
    CREATE TEMP TABLE velmor_cloture_soldes ON COMMIT DROP AS
        SELECT m.codecli_id, m.catcompte_id, sum(m.debit - m.credit) AS solde
        FROM comptemvt m
        WHERE m.codeperiode_id = v_anc.id AND NOT m.isrep AND m.codecli_id IS NOT NULL
        GROUP BY m.codecli_id, m.catcompte_id
        HAVING round(sum(m.debit - m.credit)::numeric, 2) <> 0;
    SELECT string_agg(DISTINCT coalesce(cc.categorie, 'compte général'), ', ') INTO v_manque
    FROM velmor_cloture_soldes s LEFT JOIN catcomptecli cc ON cc.id = s.catcompte_id
    WHERE cc.catfactinit_id IS NULL;
    IF v_manque IS NOT NULL THEN
        RAISE EXCEPTION 'Les soldes des tiers ne peuvent être reportés : la catégorie de compte « % » n''a pas de catégorie de document de solde initial.', v_manque;
    END IF;
    INSERT INTO facture (typex, codecat_id, codeperiode_id, codecli_id, datefact, numfact, numfactcompteur, ttc,
                         designation, iduser_id)
    SELECT 12, cc.catfactinit_id, v_nouv, s.codecli_id, v_deb, public.fn_format_code(n.fmt, n.v, '', v_deb), n.v,
           s.solde, 'Solde reporté de ' || v_anc.nom, public.get_current_user_id()
    FROM velmor_cloture_soldes s
    JOIN catcomptecli cc ON cc.id = s.catcompte_id
    JOIN catfacture cf ON cf.id = cc.catfactinit_id
    CROSS JOIN LATERAL (SELECT coalesce(nullif(btrim(cf.fmtcode), ''), 'SI#####') AS fmt) f0
    CROSS JOIN LATERAL (SELECT f0.fmt,
                               public.next_code_format(public.get_current_noeud(), f0.fmt::varchar, 1, '', v_deb) AS v) n
    ORDER BY s.codecli_id, s.catcompte_id;

    -- ---- treasury: one opening balance (kind 17) per account, as its statement adds it up: its own
    -- documents (amount less paid) and what third parties' documents moved through its payment modes.
    DROP TABLE IF EXISTS pg_temp.velmor_cloture_tresor;
    CREATE TEMP TABLE velmor_cloture_tresor ON COMMIT DROP AS
        SELECT t.id, t.catfactinit_id, t.nocompte, coalesce(a.solde, 0) + coalesce(b.solde, 0) AS solde
        FROM tresorerie t
        LEFT JOIN LATERAL (
            SELECT sum(f.ttc - f.montantpaye) AS solde FROM facture f
            WHERE f.datesuppression IS NULL AND f.codeperiode_id = v_anc.id
              AND f.codecat_id IN (t.catfactinit_id, t.catfact_id, t.catregul_id)) a ON true
        LEFT JOIN LATERAL (
            SELECT sum(velmor_runtime.encaissement_tresorerie(f.typex, f.ttc, f.montantpaye)) AS solde
            FROM reglement rg JOIN facture f ON f.codereglement_id = rg.id
            WHERE rg.codecompte_id = t.id AND f.datesuppression IS NULL AND f.codeperiode_id = v_anc.id
              AND f.typex IN (1, 2, 3, 4, 5, 13, 14, 15, 16, 20, 21, 22, 32)
              AND f.codecat_id IS DISTINCT FROM t.catfactinit_id
              AND f.codecat_id IS DISTINCT FROM t.catfact_id
              AND f.codecat_id IS DISTINCT FROM t.catregul_id) b ON true;
    DELETE FROM velmor_cloture_tresor WHERE round(solde::numeric, 2) = 0;
    SELECT string_agg(nocompte, ', ') INTO v_manque FROM velmor_cloture_tresor WHERE catfactinit_id IS NULL;
    IF v_manque IS NOT NULL THEN
        RAISE EXCEPTION 'Les soldes de trésorerie ne peuvent être reportés : le compte « % » n''a pas de catégorie de document de solde initial.', v_manque;
    END IF;
    INSERT INTO facture (typex, codecat_id, codeperiode_id, datefact, numfact, numfactcompteur, ttc, montantpaye,
                         designation, iduser_id)
    SELECT 17, t.catfactinit_id, v_nouv, v_deb, public.fn_format_code(n.fmt, n.v, '', v_deb), n.v,
           greatest(t.solde, 0), greatest(-t.solde, 0), 'Solde reporté de ' || v_anc.nom,
           public.get_current_user_id()
    FROM velmor_cloture_tresor t
    JOIN catfacture cf ON cf.id = t.catfactinit_id
    CROSS JOIN LATERAL (SELECT coalesce(nullif(btrim(cf.fmtcode), ''), 'SI#####') AS fmt) f0
    CROSS JOIN LATERAL (SELECT f0.fmt,
                               public.next_code_format(public.get_current_noeud(), f0.fmt::varchar, 1, '', v_deb) AS v) n
    ORDER BY t.nocompte;
END
$$;

CREATE OR REPLACE FUNCTION velmor_runtime.cloture_executer(p_nom text, p_datedeb text, p_purger boolean)
RETURNS uuid
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_nom    text := btrim(coalesce(p_nom, ''));
    v_deb    timestamp;
    v_anc    periodeclotures;
    v_prec   periodeclotures;
    v_nouv   uuid;
    v_zero   constant uuid := '00000000-0000-0000-0000-000000000000';
    v_manque text;
BEGIN
    IF v_nom = '' THEN
        RAISE EXCEPTION 'Indiquez le nom du nouvel exercice.';
    END IF;
    BEGIN
        v_deb := p_datedeb::timestamp;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'Date de début du nouvel exercice invalide : %', coalesce(p_datedeb, '');
    END;
    IF v_deb IS NULL THEN
        RAISE EXCEPTION 'Indiquez la date de début du nouvel exercice.';
    END IF;

    -- Nobody saves a document while they move and their balances are read.
    LOCK TABLE facture, listfacture IN SHARE ROW EXCLUSIVE MODE;
    -- The movements of both exercises are rebuilt whole below: the stock triggers need not follow
    -- each moved document (until the transaction ends).
    PERFORM set_config('velmor.stock_reconstruit', 'on', true);
    SELECT * INTO v_anc FROM periodeclotures p
    WHERE p.actif AND NOT p.cloture
    ORDER BY p.datedeb DESC NULLS LAST LIMIT 1
    FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Aucun exercice ouvert à clôturer.';
    END IF;
    IF v_anc.datedeb IS NOT NULL AND v_deb <= v_anc.datedeb THEN
        -- The exercise the caller saw open (the one the new start falls in) was closed meanwhile,
        -- from another workstation: say so, rather than name only the exercise that closing opened.
        SELECT * INTO v_prec FROM periodeclotures p
        WHERE p.cloture AND p.datedeb < v_deb
        ORDER BY p.datedeb DESC LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION 'L''exercice « % » est déjà clôturé (sur un autre poste peut-être) : l''exercice ouvert est maintenant « % », commencé le %, et le nouvel exercice doit commencer après.',
                v_prec.nom, v_anc.nom, to_char(v_anc.datedeb, 'DD/MM/YYYY');
        END IF;
        RAISE EXCEPTION 'Le nouvel exercice doit commencer après le début de l''exercice « % » (%).',
            v_anc.nom, to_char(v_anc.datedeb, 'DD/MM/YYYY');
    END IF;

    -- The new exercise, a year long (its end may be changed on its settings page).
    INSERT INTO periodeclotures (nom, datedeb, datefin, actif, cloture)
    VALUES (v_nom, v_deb, (v_deb + interval '1 year' - interval '1 day')::date, false, false)
    RETURNING id INTO v_nouv;

    -- The documents dated from the new start, with what hangs on them.
    DROP TABLE IF EXISTS pg_temp.velmor_cloture_docs;
    CREATE TEMP TABLE velmor_cloture_docs ON COMMIT DROP AS
        SELECT f.id FROM facture f WHERE f.codeperiode_id = v_anc.id AND f.datefact >= v_deb;
    UPDATE facture f SET codeperiode_id = v_nouv FROM velmor_cloture_docs d WHERE f.id = d.id;
    UPDATE listfacture l SET codeperiode_id = v_nouv FROM velmor_cloture_docs d WHERE l.codefact_id = d.id;
    UPDATE lienfact l SET codeperiode_id = v_nouv FROM velmor_cloture_docs d WHERE l.codefactcolle_id = d.id;
    UPDATE lienfactmvt l SET codeperiode_id = v_nouv FROM velmor_cloture_docs d WHERE l.codefact_id = d.id;
    UPDATE facture_echeancier e SET codeperiode_id = v_nouv FROM velmor_cloture_docs d WHERE e.facture_id = d.id;

    -- What tests set to make the closing fail here, once it has written.
    PERFORM taches_executer(CASE WHEN p_purger THEN 'cloture_nouvelle_base' ELSE 'cloture_exercice' END, v_nouv);

    -- The old exercise's movements without the documents that left it: what it ends with.
    PERFORM velmor_runtime.stock_reconstruire(v_anc.id);
    PERFORM public.comptemvt_rebatir(ARRAY(
        SELECT d.id FROM velmor_cloture_docs d
        UNION SELECT m.codefact_id FROM comptemvt m WHERE m.codeperiode_id = v_anc.id));

    -- ---- stocks: one opening document (kind 8) per stock category, a line per article, brand,
    -- lot and store (or none) left with stock, valued at the weighted average cost of its article.
    DROP TABLE IF EXISTS pg_temp.velmor_cloture_stocks;
    CREATE TEMP TABLE velmor_cloture_stocks ON COMMIT DROP AS
        WITH g AS (
            SELECT mv.catstock_id, mv.codeart_id, mv.codemark_id, mv.lot_id, mv.mag_id, sum(mv.quantite) AS stfinal
            FROM mvtstockart mv
            WHERE mv.codeperiode_id = v_anc.id AND mv.codeart_id IS NOT NULL AND mv.catstock_id IS NOT NULL
            GROUP BY 1, 2, 3, 4, 5
            HAVING round(sum(mv.quantite)::numeric, 6) <> 0)
        SELECT g.catstock_id, g.codeart_id, nullif(g.codemark_id, v_zero) AS codemark_id,
               nullif(g.lot_id, v_zero) AS lot_id, g.mag_id, g.stfinal, coalesce(t.cump, 0) AS cump,
               coalesce(t.puachat, 0) AS puachat, coalesce(t.cuachat, 0) AS cuachat
        FROM g
        LEFT JOIN velmor_runtime.stock_actuel_mouvements t
               ON t.codeperiode_id = v_anc.id AND t.mag_id = v_zero AND t.catstock_id = g.catstock_id
              AND t.codeart_id = g.codeart_id AND t.codemark_id = coalesce(g.codemark_id, v_zero)
              AND t.lot_id = coalesce(g.lot_id, v_zero);
    DROP TABLE IF EXISTS pg_temp.velmor_cloture_catstock;
    CREATE TEMP TABLE velmor_cloture_catstock ON COMMIT DROP AS
        SELECT c.catstock_id,
               (SELECT cf.id FROM docstock ds JOIN catfacture cf ON cf.id = ds.catfact_id AND cf.typex = 8
                WHERE ds.codecat_id = c.catstock_id ORDER BY cf.categorie, cf.id LIMIT 1) AS catfact_id,
               NULL::uuid AS doc
        FROM (SELECT DISTINCT catstock_id FROM velmor_cloture_stocks) c;
    SELECT string_agg(coalesce(cs.categorie, c.catstock_id::text), ', ') INTO v_manque
    FROM velmor_cloture_catstock c LEFT JOIN catstock cs ON cs.id = c.catstock_id
    WHERE c.catfact_id IS NULL;
    IF v_manque IS NOT NULL THEN
        RAISE EXCEPTION 'Le stock ne peut être reporté : aucune catégorie de document de stock initial n''est liée à la catégorie de stock « % ».', v_manque;
    END IF;
    WITH faits AS (
        INSERT INTO facture (typex, codecat_id, codeperiode_id, datefact, numfact, numfactcompteur, designation,
                             iduser_id)
        SELECT 8, c.catfact_id, v_nouv, v_deb, public.fn_format_code(n.fmt, n.v, '', v_deb), n.v,
               'Stock reporté de ' || v_anc.nom, public.get_current_user_id()
        FROM velmor_cloture_catstock c
        JOIN catfacture cf ON cf.id = c.catfact_id
        CROSS JOIN LATERAL (SELECT coalesce(nullif(btrim(cf.fmtcode), ''), 'SI#####') AS fmt) f0
        CROSS JOIN LATERAL (SELECT f0.fmt,
                                   public.next_code_format(public.get_current_noeud(), f0.fmt::varchar, 1, '', v_deb) AS v) n
        RETURNING id, codecat_id
    )
    UPDATE velmor_cloture_catstock c SET doc = faits.id FROM faits WHERE faits.codecat_id = c.catfact_id;
    INSERT INTO listfacture (typex, codefact_id, codeperiode_id, codeart_id, codemark_id, lot_id, mag_id, quantite,
                             montantht, prixuht, cump, puachat, cuachat)
    SELECT 8, c.doc, v_nouv, s.codeart_id, s.codemark_id, s.lot_id, s.mag_id, s.stfinal, s.stfinal * s.cump,
           s.cump, s.cump, s.puachat, s.cuachat
    FROM velmor_cloture_stocks s JOIN velmor_cloture_catstock c ON c.catstock_id = s.catstock_id;
    UPDATE facture f SET montantht = t.total
    FROM (SELECT l.codefact_id, sum(l.montantht) AS total FROM listfacture l
          WHERE l.codefact_id IN (SELECT doc FROM velmor_cloture_catstock) GROUP BY l.codefact_id) t
    WHERE f.id = t.codefact_id;

    PERFORM velmor_runtime.cloture_reporter_soldes(v_anc, v_nouv, v_deb);

    -- ---- the exercises: the old one ends the day before the new start and is closed; the new
    -- one is the active exercise.
    UPDATE periodeclotures SET actif = false WHERE actif AND id <> v_nouv;
    UPDATE periodeclotures
    SET cloture = true,
        datefin = CASE WHEN datefin IS NULL OR datefin >= v_deb THEN (v_deb - interval '1 day')::date ELSE datefin END
    WHERE id = v_anc.id;
    UPDATE periodeclotures SET actif = true WHERE id = v_nouv;

    IF p_purger THEN
        -- The copy keeps the new exercise's documents only; the earlier exercises stay, closed and
        -- empty (their accounting is not the commercial closing's).
        -- (a document without exercise belongs where its date falls)
        DELETE FROM facture f
        WHERE CASE WHEN f.codeperiode_id IS NULL THEN f.datefact < v_deb ELSE f.codeperiode_id <> v_nouv END;
        DELETE FROM mvtstockart WHERE codeperiode_id IS DISTINCT FROM v_nouv;
        DELETE FROM stockactuel WHERE codeperiode_id IS DISTINCT FROM v_nouv;
        DELETE FROM comptemvt WHERE codeperiode_id IS DISTINCT FROM v_nouv;
        DELETE FROM soldeactuel WHERE codeperiode_id IS DISTINCT FROM v_nouv;
        UPDATE periodeclotures SET cloture = true, actif = false WHERE id <> v_nouv;
    END IF;
    -- The new exercise's movements from its documents, the carried ones included.
    PERFORM velmor_runtime.stock_reconstruire(v_nouv);
    PERFORM public.comptemvt_rebatir(ARRAY(
        SELECT f.id FROM facture f WHERE f.codeperiode_id = v_nouv
        UNION SELECT m.codefact_id FROM comptemvt m WHERE m.codeperiode_id = v_nouv));
    RETURN v_nouv;
END
$$;

-- Closes the open exercise in this database; answers the new exercise.
CREATE OR REPLACE FUNCTION public.cloture_exercice(nom text, datedeb text) RETURNS uuid
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.cloture_executer(nom, datedeb, false)
$$;

-- Run on the new database a closing copied the dossier into: closes, carries forward and purges
-- the earlier exercises' documents; answers the new exercise.
CREATE OR REPLACE FUNCTION public.cloture_nouvelle_base(nom text, datedeb text) RETURNS uuid
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.cloture_executer(nom, datedeb, true)
$$;

-- The exercise page writes what its record holds: an active or closed flag left unset on a new
-- exercise reads as no (the name stays required).
CREATE OR REPLACE FUNCTION velmor_runtime.periodeclotures_drapeaux() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.actif := coalesce(NEW.actif, false);
    NEW.cloture := coalesce(NEW.cloture, false);
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS periodeclotures_drapeaux ON periodeclotures;
CREATE TRIGGER periodeclotures_drapeaux BEFORE INSERT OR UPDATE OF actif, cloture ON periodeclotures
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.periodeclotures_drapeaux();
