-- Maintenance tools over articles and third parties: the uniqueness of typed article codes, the
-- third parties with their opening balances in one account category, and the merge of two
-- articles or two third parties.

-- A typed article code is unique per kind and node among live articles: a new article, or a
-- change of code, onto another live article's code is refused (the article record proposes the
-- next free code before it saves; a grid of articles and the spreadsheet import get this refusal
-- for the row). The unique index article_code_vivant_uk closes the window between two sessions.
CREATE OR REPLACE FUNCTION velmor_runtime.article_code_unique() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM article a
               WHERE a.codearticle = NEW.codearticle AND a.typex IS NOT DISTINCT FROM NEW.typex
                 AND a.noeud = NEW.noeud AND a.id <> NEW.id AND a.datesuppression IS NULL) THEN
        RAISE EXCEPTION 'Le code article « % » existe déjà.', NEW.codearticle;
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS article_code_unique ON article;
CREATE TRIGGER article_code_unique BEFORE UPDATE OF codearticle, datesuppression ON article
    FOR EACH ROW
    WHEN ((NEW.codearticle IS DISTINCT FROM OLD.codearticle OR NEW.datesuppression IS DISTINCT FROM OLD.datesuppression)
          AND NEW.datesuppression IS NULL AND btrim(coalesce(NEW.codearticle, '')) <> '')
    EXECUTE FUNCTION velmor_runtime.article_code_unique();
DROP TRIGGER IF EXISTS article_code_unique_ins ON article;
CREATE TRIGGER article_code_unique_ins BEFORE INSERT ON article
    FOR EACH ROW
    WHEN (NEW.datesuppression IS NULL AND btrim(coalesce(NEW.codearticle, '')) <> '')
    EXECUTE FUNCTION velmor_runtime.article_code_unique();

-- Two sessions that insert the same code at once both pass the check above: the index refuses
-- the second. A dossier that already holds live duplicates keeps the check alone until they are
-- merged or renamed (the maintenance lists show them).
DO $$
BEGIN
    IF to_regclass('public.article_code_vivant_uk') IS NULL AND NOT EXISTS (
        SELECT 1 FROM article
        WHERE datesuppression IS NULL AND btrim(coalesce(codearticle, '')) <> ''
        GROUP BY codearticle, coalesce(typex, -1), noeud HAVING count(*) > 1) THEN
        CREATE UNIQUE INDEX article_code_vivant_uk ON article (codearticle, coalesce(typex, -1), noeud)
            WHERE datesuppression IS NULL AND btrim(coalesce(codearticle, '')) <> '';
    END IF;
END
$$;

-- The live third parties of a family or kind (typeoper: a code of typeopercli, 0 or null: every
-- kind) and of a category (catcli, null: every category) with, for one account category
-- (catcompte) and one exercise (codeperiode): the opening balance (the live document of kind 12
-- of the account's opening-balance category for that exercise, the one addcomptecliinit writes), the final balance of the previous exercise and their difference. An account category
-- the group of the connected user may not see gives no row, nor does a missing one.
DROP FUNCTION IF EXISTS public.editclients(jsonb);

CREATE FUNCTION public.editclients(param jsonb)
RETURNS TABLE (
    id uuid, iduser text, datecreation timestamp, datemodif timestamp, noeud text, typex integer,
    codecat text, typecli text, catclient text, magasin text, segmentation text, tarif text,
    modereglement text, codeclient text, raisonsociale text, adresse text, ville text, commune text,
    pays text, codepostal text, regcom text, matfiscal text, artimpos text, nis text, rib text, lieu text,
    tel text, contacter text, nomcomm text, commercial integer, iscommercial text,
    soldeinitial double precision, soldefinalprec double precision, soldefinaldiff double precision,
    cpnumero text, cpauxilier text, taic text, recherche1 text, recherche2 text, activite text,
    email text, siteweb text, flag text, datevalid timestamp, datedebvalid timestamp, monnaie text,
    identite text, vehicule text, ptac double precision, tare double precision, matricule_tracteur text,
    matricule_remorque text, matricule_porteur text, banni text, observation text)
LANGUAGE sql STABLE AS $$
    WITH prm AS (
        SELECT cc.id AS catcompte, cc.catfactinit_id AS catinit,
               nullif(param ->> 'codeperiode', '')::uuid AS periode,
               coalesce((param ->> 'typeoper')::integer, 0) AS typeoper,
               nullif(param ->> 'catcli', '')::uuid AS catcli
        FROM catcomptecli cc
        WHERE cc.id = nullif(param ->> 'catcompte', '')::uuid
          AND (velmor_runtime.dra_attrib('dra_catcomptecli', cc.id) & 8) = 8
    ),
    prec AS (
        SELECT (SELECT p.id FROM periodeclotures p
                WHERE p.datedeb < e.datedeb ORDER BY p.datedeb DESC LIMIT 1) AS periode
        FROM prm
        LEFT JOIN periodeclotures e ON e.id = prm.periode
    ),
    titres AS (
        SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeopercli t ORDER BY t.typex, t.typeoper
    ),
    suivis AS (
        SELECT DISTINCT ON (lc.codecli_id) lc.codecli_id, k.raisonsociale, count(*) OVER w AS nb
        FROM lienclicom lc JOIN client k ON k.id = lc.commercial_id
        WHERE lc.datesuppression IS NULL
        WINDOW w AS (PARTITION BY lc.codecli_id)
        ORDER BY lc.codecli_id, k.raisonsociale
    )
    SELECT c.id, u.nom, c.datecreation::timestamp, c.datemodif::timestamp, c.noeud, c.typex,
           c.codecat_id::text, ti.categorie, ca.categorie, m.nom, c.segmentation, cp.categorie,
           rg.modereglement, c.codeclient, c.raisonsociale, c.adresse, c.ville, c.commune, c.pays,
           c.codepostal, c.regcom, c.matfiscal, c.artimpos, c.nis, c.rib, c.lieu, c.tel, c.contacter,
           sv.raisonsociale, coalesce(sv.nb, 0)::integer, CASE WHEN c.iscommercial THEN 'O' ELSE 'N' END,
           coalesce(si.ttc, 0)::double precision, coalesce(sp.solde, 0)::double precision,
           (coalesce(si.ttc, 0) - coalesce(sp.solde, 0))::double precision,
           c.cpnumero, c.cpauxilier, CASE WHEN c.taic THEN 'O' ELSE 'N' END, c.recherche1, c.recherche2,
           c.activite, c.email, c.siteweb, c.flag, c.datevalid, c.datedebvalid, c.monnaie, c.identite,
           c.vehicule, c.ptac, c.tare, c.matricule_tracteur, c.matricule_remorque, c.matricule_porteur,
           c.banni, c.observation
    FROM prm
    CROSS JOIN prec
    JOIN client c ON c.datesuppression IS NULL
                 AND (prm.typeoper = 0
                      OR c.typex IN (SELECT t.typex FROM typeopercli t WHERE t.typeoper = prm.typeoper))
                 AND (prm.catcli IS NULL OR c.codecat_id = prm.catcli)
    LEFT JOIN LATERAL (
        SELECT f.ttc FROM facture f
        WHERE f.codecli_id = c.id AND f.typex = 12 AND f.codecat_id = prm.catinit
          AND f.codeperiode_id IS NOT DISTINCT FROM prm.periode AND f.datesuppression IS NULL
        ORDER BY f.datecreation DESC LIMIT 1) si ON true
    LEFT JOIN soldeactuel sp ON sp.codecli_id = c.id AND sp.catcompte_id = prm.catcompte AND NOT sp.isrep
                            AND prec.periode IS NOT NULL AND sp.codeperiode_id = prec.periode
    LEFT JOIN titres ti ON ti.typex = c.typex
    LEFT JOIN catclient ca ON ca.id = c.codecat_id
    LEFT JOIN magazin m ON m.id = c.mag_id
    LEFT JOIN catprix cp ON cp.id = c.codecatprix_id
    LEFT JOIN reglement rg ON rg.id = c.codereglement_id
    LEFT JOIN utilisateurs u ON u.id = c.iduser_id
    LEFT JOIN suivis sv ON sv.codecli_id = c.id
    ORDER BY c.raisonsociale, c.codeclient, c.id
$$;

-- The checks both merges share: two live elements, not the same one, of the same kind. Answers
-- the kind.
CREATE OR REPLACE FUNCTION velmor_runtime.fusion_verifier(p_table text, p_ancien uuid, p_nouveau uuid)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_nom     text := CASE p_table WHEN 'article' THEN 'article' ELSE 'tiers' END;
    v_ancien  integer;
    v_nouveau integer;
BEGIN
    IF p_ancien IS NULL OR p_nouveau IS NULL THEN
        RAISE EXCEPTION 'Fusion impossible : choisir l''élément à remplacer et l''élément conservé.';
    END IF;
    IF p_ancien = p_nouveau THEN
        RAISE EXCEPTION 'Fusion impossible : l''élément conservé est l''élément à remplacer.';
    END IF;
    IF p_table = 'article' THEN
        SELECT a.typex INTO v_ancien FROM article a WHERE a.id = p_ancien AND a.datesuppression IS NULL;
        SELECT a.typex INTO v_nouveau FROM article a WHERE a.id = p_nouveau AND a.datesuppression IS NULL;
    ELSE
        SELECT c.typex INTO v_ancien FROM client c WHERE c.id = p_ancien AND c.datesuppression IS NULL;
        SELECT c.typex INTO v_nouveau FROM client c WHERE c.id = p_nouveau AND c.datesuppression IS NULL;
    END IF;
    IF v_ancien IS NULL OR v_nouveau IS NULL THEN
        RAISE EXCEPTION 'Fusion impossible : % introuvable ou supprimé.', v_nom;
    END IF;
    IF v_ancien IS DISTINCT FROM v_nouveau THEN
        RAISE EXCEPTION 'Fusion impossible : les deux éléments ne sont pas du même type.';
    END IF;
    IF p_table <> 'article' AND v_ancien NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'Fusion impossible : seuls les clients, fournisseurs et tiers mixtes se fusionnent.';
    END IF;
    RETURN v_ancien;
END
$$;

-- Serialises the merges of two elements until the end of the transaction. The same merge sent
-- twice waits for the first one, then finds nothing left to move. Any other merge that names one
-- of the two elements while this one runs (the reverse one, or one onto a third element) is
-- refused at once rather than queued: its choice was made on what this merge is about to change.
-- The elements' rows are then locked in one order (never crosswise) and checked again, on what
-- was committed before the locks.
CREATE OR REPLACE FUNCTION velmor_runtime.fusion_verrouiller(p_table text, p_ancien uuid, p_nouveau uuid)
RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_typex  integer;
    v_id     uuid;
    v_essais integer;
BEGIN
    v_typex := velmor_runtime.fusion_verifier(p_table, p_ancien, p_nouveau);
    PERFORM pg_advisory_xact_lock(hashtextextended('fusion/' || p_table || '/' || p_ancien::text || '/'
                                                   || p_nouveau::text, 0));
    -- A merge that waited behind the identical one is woken as soon as that one's first lock is
    -- released, while its other locks are still being let go: a few tries over some milliseconds
    -- tell a commit in progress from a merge still running on another workstation.
    FOR v_id IN SELECT e FROM unnest(ARRAY[p_ancien, p_nouveau]) e ORDER BY e LOOP
        v_essais := 0;
        WHILE NOT pg_try_advisory_xact_lock(7150, hashtext(p_table || '/' || v_id::text)) LOOP
            v_essais := v_essais + 1;
            IF v_essais > 20 THEN
                RAISE EXCEPTION 'Fusion impossible : % « % » est en cours de fusion sur un autre poste.',
                    CASE p_table WHEN 'article' THEN 'l''article' ELSE 'le tiers' END,
                    velmor_runtime.fusion_nom(p_table, v_id);
            END IF;
            PERFORM pg_sleep(0.005);
        END LOOP;
    END LOOP;
    IF p_table = 'article' THEN
        PERFORM 1 FROM article a WHERE a.id IN (p_ancien, p_nouveau) ORDER BY a.id FOR UPDATE;
    ELSE
        PERFORM 1 FROM client c WHERE c.id IN (p_ancien, p_nouveau) ORDER BY c.id FOR UPDATE;
    END IF;
    RETURN velmor_runtime.fusion_verifier(p_table, p_ancien, p_nouveau);
END
$$;

-- The code and name of an element, as the merge window shows them.
CREATE OR REPLACE FUNCTION velmor_runtime.fusion_nom(p_table text, p_id uuid) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT concat_ws(' - ', a.codearticle, a.designation) FROM article a
                     WHERE p_table = 'article' AND a.id = p_id),
                    (SELECT concat_ws(' - ', c.codeclient, c.raisonsociale) FROM client c
                     WHERE p_table <> 'article' AND c.id = p_id),
                    p_id::text)
$$;

-- Folds the article p_ancien into p_nouveau: its document lines (their stock movements follow at
-- once), its movements written without a line, its lots, prices, supplier links, brands,
-- discounts, sheets, lease links, picture and accounts (where the kept article has none of its
-- own), its inactivity per exercise; p_ancien is marked inactive when p_desactiver.
CREATE OR REPLACE FUNCTION public.fusion_articles(p_ancien uuid, p_nouveau uuid, p_desactiver boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_lignes uuid[];
BEGIN
    -- run with the owner's rights (fonctions/droits_serveur.sql), so that every line follows
    IF NOT velmor_runtime.droit_actions(ARRAY['outils.fusion-articles']) THEN
        RAISE EXCEPTION 'Votre groupe d''utilisateurs n''a pas le droit de fusionner des articles.'
            USING ERRCODE = '42501';
    END IF;
    PERFORM velmor_runtime.fusion_verrouiller('article', p_ancien, p_nouveau);
    PERFORM velmor_runtime.stock_verrouiller(ARRAY[p_ancien, p_nouveau]);
    WITH l AS (
        UPDATE listfacture SET codeart_id = p_nouveau WHERE codeart_id = p_ancien RETURNING id)
    SELECT array_agg(l.id) INTO v_lignes FROM l;
    UPDATE listfacture SET codeartcompos_id = p_nouveau WHERE codeartcompos_id = p_ancien;
    -- the lines' movements now, so that the current stock below counts them under the kept article
    PERFORM velmor_runtime.stock_noter_lignes(v_lignes);
    UPDATE mvtstockart SET codeart_id = p_nouveau WHERE codeart_id = p_ancien AND codelistfact_id IS NULL;
    PERFORM velmor_runtime.stock_actuel_recalculer(ARRAY[p_ancien, p_nouveau]);
    -- the stock card's ledger is made again from the movements when the card is read
    DELETE FROM stock_ledger WHERE codeart_id = p_ancien;
    UPDATE lot SET codeart_id = p_nouveau WHERE codeart_id = p_ancien;
    -- a price the kept article has at the same date in the same category wins
    DELETE FROM listprix o WHERE o.codeart_id = p_ancien
       AND EXISTS (SELECT 1 FROM listprix n WHERE n.codeart_id = p_nouveau AND n.codecat_id = o.codecat_id
                                           AND n.dateprix = o.dateprix);
    UPDATE listprix SET codeart_id = p_nouveau WHERE codeart_id = p_ancien;
    UPDATE artfour o SET datesuppression = localtimestamp
     WHERE o.codeart_id = p_ancien AND o.datesuppression IS NULL
       AND EXISTS (SELECT 1 FROM artfour n WHERE n.codeart_id = p_nouveau AND n.codecli_id = o.codecli_id
                                           AND n.datesuppression IS NULL);
    UPDATE artfour SET codeart_id = p_nouveau, datemodif = now() WHERE codeart_id = p_ancien;
    UPDATE lien_marque SET codeart_id = p_nouveau WHERE codeart_id = p_ancien;
    DELETE FROM cliartpayrem o WHERE o.codeart_id = p_ancien
       AND EXISTS (SELECT 1 FROM cliartpayrem n WHERE n.codeart_id = p_nouveau
                                              AND n.codecat_id IS NOT DISTINCT FROM o.codecat_id
                                              AND n.codecli_id IS NOT DISTINCT FROM o.codecli_id);
    UPDATE cliartpayrem SET codeart_id = p_nouveau WHERE codeart_id = p_ancien;
    UPDATE article_ft SET codeart_id = p_nouveau WHERE codeart_id = p_ancien;
    UPDATE baillocation SET codeartloc_id = p_nouveau WHERE codeartloc_id = p_ancien;
    UPDATE baillocation SET codeartcha_id = p_nouveau WHERE codeartcha_id = p_ancien;
    UPDATE catbail SET codeartloc_id = p_nouveau WHERE codeartloc_id = p_ancien;
    UPDATE catbail SET codeartcha_id = p_nouveau WHERE codeartcha_id = p_ancien;
    UPDATE media_article SET article_id = p_nouveau
     WHERE article_id = p_ancien AND NOT EXISTS (SELECT 1 FROM media_article n WHERE n.article_id = p_nouveau);
    UPDATE article_compta SET article_id = p_nouveau
     WHERE article_id = p_ancien AND NOT EXISTS (SELECT 1 FROM article_compta n WHERE n.article_id = p_nouveau);
    DELETE FROM nonactifarticle o WHERE o.codeart_id = p_ancien
       AND EXISTS (SELECT 1 FROM nonactifarticle n WHERE n.codeart_id = p_nouveau
                                                 AND n.codeperiode_id = o.codeperiode_id
                                                 AND n.datesuppression IS NULL);
    UPDATE nonactifarticle SET codeart_id = p_nouveau WHERE codeart_id = p_ancien;
    IF p_desactiver THEN
        UPDATE article SET isactif = 'N', datemodif = now() WHERE id = p_ancien;
    END IF;
END
$$;

-- Folds the third party p_ancien (a client, supplier or mixed one) into p_nouveau of the same
-- kind: its documents and payments (their account movements and balances follow), the opening
-- balances it had where the kept one has its own (added to them), the documents that name it as
-- representative or commercial, the clients it represents or follows, its supplier links,
-- brands, discounts, shortcuts, tours, visits, vehicles, leases and picture (where the kept one
-- has none), its inactivity per exercise; p_ancien is marked inactive when p_desactiver.
CREATE OR REPLACE FUNCTION public.fusion_tiers(p_ancien uuid, p_nouveau uuid, p_desactiver boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    -- run with the owner's rights (fonctions/droits_serveur.sql), so that every document follows
    IF NOT velmor_runtime.droit_actions(ARRAY['outils.fusion-tiers']) THEN
        RAISE EXCEPTION 'Votre groupe d''utilisateurs n''a pas le droit de fusionner des tiers.'
            USING ERRCODE = '42501';
    END IF;
    PERFORM velmor_runtime.fusion_verrouiller('client', p_ancien, p_nouveau);
    -- one opening balance per account and exercise: the replaced one's adds to the kept one's
    WITH doubles AS (
        SELECT o.id AS ancien_id, n.id AS nouveau_id, o.ttc
        FROM facture o
        JOIN LATERAL (
            SELECT n.id FROM facture n
            WHERE n.codecli_id = p_nouveau AND n.typex = 12 AND n.codecat_id = o.codecat_id
              AND n.codeperiode_id IS NOT DISTINCT FROM o.codeperiode_id AND n.datesuppression IS NULL
            ORDER BY n.datecreation DESC LIMIT 1) n ON true
        WHERE o.codecli_id = p_ancien AND o.typex = 12 AND o.datesuppression IS NULL
    ), ajout AS (
        UPDATE facture f SET ttc = f.ttc + s.total, datemodif = now()
        FROM (SELECT nouveau_id, sum(ttc) AS total FROM doubles GROUP BY nouveau_id) s
        WHERE f.id = s.nouveau_id
    )
    UPDATE facture f SET datesuppression = localtimestamp, datemodif = now()
    FROM doubles d WHERE f.id = d.ancien_id;
    UPDATE facture SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE facture SET coderep_id = p_nouveau WHERE coderep_id = p_ancien;
    UPDATE facture SET commercial_id = p_nouveau WHERE commercial_id = p_ancien;
    UPDATE client SET coderep_id = p_nouveau WHERE coderep_id = p_ancien;
    UPDATE lienclicom o SET datesuppression = now()
     WHERE o.codecli_id = p_ancien AND o.datesuppression IS NULL
       AND EXISTS (SELECT 1 FROM lienclicom n WHERE n.codecli_id = p_nouveau AND n.datesuppression IS NULL);
    UPDATE lienclicom SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE lienclicom SET commercial_id = p_nouveau WHERE commercial_id = p_ancien;
    UPDATE artfour o SET datesuppression = localtimestamp
     WHERE o.codecli_id = p_ancien AND o.datesuppression IS NULL
       AND EXISTS (SELECT 1 FROM artfour n WHERE n.codecli_id = p_nouveau AND n.codeart_id = o.codeart_id
                                           AND n.datesuppression IS NULL);
    UPDATE artfour SET codecli_id = p_nouveau, datemodif = now() WHERE codecli_id = p_ancien;
    UPDATE lien_marque SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    DELETE FROM cliartpayrem o WHERE o.codecli_id = p_ancien
       AND EXISTS (SELECT 1 FROM cliartpayrem n WHERE n.codecli_id = p_nouveau
                                              AND n.codecat_id IS NOT DISTINCT FROM o.codecat_id
                                              AND n.codeart_id IS NOT DISTINCT FROM o.codeart_id);
    UPDATE cliartpayrem SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE racdocuments SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE listeprospecvente SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE visitecli SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE vehicules SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    UPDATE baillocation SET locataire_id = p_nouveau WHERE locataire_id = p_ancien;
    PERFORM velmor_runtime.utilisateurs_remplacer_commercial(p_ancien, p_nouveau);
    UPDATE media_client SET client_id = p_nouveau
     WHERE client_id = p_ancien
       AND NOT EXISTS (SELECT 1 FROM media_client n WHERE n.client_id = p_nouveau AND n.datesuppression IS NULL);
    DELETE FROM nonactifclient o WHERE o.codecli_id = p_ancien
       AND EXISTS (SELECT 1 FROM nonactifclient n WHERE n.codecli_id = p_nouveau
                                                AND n.codeperiode_id = o.codeperiode_id
                                                AND n.datesuppression IS NULL);
    UPDATE nonactifclient SET codecli_id = p_nouveau WHERE codecli_id = p_ancien;
    IF p_desactiver THEN
        UPDATE client SET isactif = false, datemodif = now() WHERE id = p_ancien;
    END IF;
END
$$;
