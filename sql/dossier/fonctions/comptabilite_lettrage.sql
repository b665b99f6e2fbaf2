-- Lettering of the validated entries of a lettrable account: the lines and third parties the
-- lettering window lists, full, partial and automatic lettering, lettering with a difference
-- absorbed by a validated miscellaneous operation, and its cancellation. Every rule is checked
-- here (right 'lettrer', closed exercise, one account and one auxiliary, exact balance), whatever
-- the window let the user tick.

-- The code of the n-th lettering of an account: A … Z, AA … ZZ, AAA …
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lettrage_code(p_n integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_n    integer := p_n;
    v_code text := '';
BEGIN
    WHILE v_n > 0 LOOP
        v_code := chr(65 + (v_n - 1) % 26) || v_code;
        v_n := (v_n - 1) / 26;
    END LOOP;
    RETURN v_code;
END
$$;

-- The validated entries of account p_compte in exercise p_periode, of auxiliary p_auxiliaire
-- (null: every auxiliary; '' the entries without one), each with what its letterings matched of
-- it (lettre), and the code, date and id of its latest lettering.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lettrage_ecritures(p_periode uuid, p_compte text,
                                                                   p_auxiliaire text)
RETURNS TABLE (ecriture_id uuid, piece_id uuid, date_comptable date, journal text, numero text,
               document_id uuid, document text, libelle text, auxiliaire text, ordre integer,
               debit numeric, credit numeric, montant numeric, lettre numeric, code text,
               date_lettrage date, lettrage_id uuid)
LANGUAGE sql STABLE AS $$
    SELECT e.id, e.piece_id, p.date_comptable, coalesce(j.codejournal, ''), p.numero, p.document_id,
           coalesce(f.numfact, ''), e.libelle, e.auxiliaire, e.ordre, e.debit, e.credit,
           abs(e.debit - e.credit), coalesce(l.lettre, 0), coalesce(l.code, ''), l.date_lettrage,
           l.lettrage_id
    FROM comptaecritures e
    JOIN comptapieces p ON p.id = e.piece_id
    LEFT JOIN comptajournaux j ON j.id = p.journal_id
    LEFT JOIN facture f ON f.id = p.document_id
    LEFT JOIN (SELECT DISTINCT ON (le.ecriture_id) le.ecriture_id, t.id AS lettrage_id, t.code,
                      t.date_lettrage, sum(le.montant) OVER (PARTITION BY le.ecriture_id) AS lettre
               FROM comptalettrages_ecritures le
               JOIN comptalettrages t ON t.id = le.lettrage_id
               WHERE t.compte = p_compte AND (p_auxiliaire IS NULL OR t.auxiliaire = p_auxiliaire)
               ORDER BY le.ecriture_id, t.datecreation DESC, t.id DESC) l ON l.ecriture_id = e.id
    WHERE e.compte = p_compte
      AND (p_auxiliaire IS NULL OR e.auxiliaire = p_auxiliaire)
      AND p.statut = 'validee'
      AND p.periode_id = p_periode
$$;

-- The lines of the lettering window: {lignes: [{ecriture_id, piece_id, date_comptable, journal,
-- numero, document, libelle, debit, credit, code, date_lettrage, lettrage_id}], nombre,
-- total_debit, total_credit}, by date and piece. p_etat: 'non_lettrees' the entries not wholly
-- lettered, 'lettrees' those that carry a code, 'toutes'.
CREATE OR REPLACE FUNCTION public.compta_lettrage_lignes(p_periode uuid, p_compte text, p_auxiliaire text,
                                                         p_etat text)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_compte  text := btrim(coalesce(p_compte, ''));
    v_etat    text := coalesce(nullif(btrim(p_etat), ''), 'non_lettrees');
    v_doc     jsonb;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    IF v_etat NOT IN ('non_lettrees', 'lettrees', 'toutes') THEN
        RAISE EXCEPTION 'État de lettrage inconnu : %.', p_etat;
    END IF;
    SELECT jsonb_build_object(
               'lignes', coalesce(jsonb_agg(jsonb_build_object(
                   'ecriture_id', e.ecriture_id::text,
                   'piece_id', e.piece_id::text,
                   'date_comptable', to_char(e.date_comptable, 'YYYY-MM-DD'),
                   'journal', e.journal,
                   'numero', e.numero,
                   'document', e.document,
                   'libelle', e.libelle,
                   'debit', velmor_runtime.compta_montant_texte(e.debit),
                   'credit', velmor_runtime.compta_montant_texte(e.credit),
                   'code', e.code,
                   'date_lettrage', coalesce(to_char(e.date_lettrage, 'YYYY-MM-DD'), ''),
                   'lettrage_id', coalesce(e.lettrage_id::text, ''))
                   ORDER BY e.date_comptable, e.numero, e.ordre, e.ecriture_id), '[]'::jsonb),
               'nombre', count(*),
               'total_debit', velmor_runtime.compta_montant_texte(sum(e.debit)),
               'total_credit', velmor_runtime.compta_montant_texte(sum(e.credit)))
    INTO v_doc
    FROM velmor_runtime.compta_lettrage_ecritures(v_periode, v_compte, coalesce(p_auxiliaire, '')) e
    WHERE v_etat = 'toutes'
       OR (v_etat = 'lettrees' AND e.lettrage_id IS NOT NULL)
       OR (v_etat = 'non_lettrees' AND e.lettre < e.montant);
    RETURN v_doc;
END
$$;

-- The third parties of account p_compte in the exercise: [{auxiliaire, nom, nombre,
-- non_lettrees, solde}] by auxiliary, the entries without one first (auxiliaire ''); nom is the
-- name of the third party whose code is the auxiliary.
CREATE OR REPLACE FUNCTION public.compta_lettrage_tiers(p_periode uuid, p_compte text) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    RETURN coalesce((
        SELECT jsonb_agg(jsonb_build_object(
                   'auxiliaire', a.auxiliaire,
                   'nom', coalesce((SELECT c.raisonsociale FROM client c
                                    WHERE a.auxiliaire <> '' AND c.codeclient = a.auxiliaire
                                      AND c.datesuppression IS NULL
                                    ORDER BY c.typex, c.id LIMIT 1), ''),
                   'nombre', a.nombre,
                   'non_lettrees', a.non_lettrees,
                   'solde', velmor_runtime.compta_montant_texte(a.solde))
                   ORDER BY a.auxiliaire)
        FROM (SELECT e.auxiliaire, count(*) AS nombre, count(*) FILTER (WHERE e.lettre < e.montant) AS non_lettrees,
                     sum(e.debit) - sum(e.credit) AS solde
              FROM velmor_runtime.compta_lettrage_ecritures(v_periode, btrim(coalesce(p_compte, '')), NULL) e
              GROUP BY e.auxiliaire) a), '[]'::jsonb);
END
$$;

-- Checks that the entries p_ecritures may be lettered together and locks them: the group holds
-- the right, every entry exists and is validated, all lie on one lettrable account, one
-- auxiliary and one exercise whose accounting is not closed and, when p_aucune_lettree, none
-- carries a lettering yet. Answers the account, auxiliary and exercise, the entries' count and
-- their debits and credits.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lettrage_controler(p_ecritures uuid[], p_aucune_lettree boolean,
                                                                   OUT compte text, OUT auxiliaire text,
                                                                   OUT periode_id uuid, OUT nombre integer,
                                                                   OUT total_debit numeric, OUT total_credit numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_ids     uuid[];
    v_trouves integer;
    v_nom     text;
    v_clos    boolean;
    r         record;
BEGIN
    IF NOT public.compta_droit('lettrer') THEN
        RAISE EXCEPTION 'Lettrage non autorisé pour ce groupe.';
    END IF;
    SELECT coalesce(array_agg(DISTINCT x), '{}') INTO v_ids FROM unnest(p_ecritures) x WHERE x IS NOT NULL;
    nombre := cardinality(v_ids);
    PERFORM 1 FROM comptaecritures e WHERE e.id = ANY (v_ids) ORDER BY e.id FOR UPDATE;
    GET DIAGNOSTICS v_trouves = ROW_COUNT;
    IF v_trouves <> nombre THEN
        RAISE EXCEPTION 'Écriture comptable introuvable : rechargez la liste.';
    END IF;
    IF EXISTS (SELECT 1 FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id
               WHERE e.id = ANY (v_ids) AND p.statut <> 'validee') THEN
        RAISE EXCEPTION 'Seules les écritures validées se lettrent.';
    END IF;
    IF (SELECT count(DISTINCT e.compte) FROM comptaecritures e WHERE e.id = ANY (v_ids)) > 1 THEN
        RAISE EXCEPTION 'Les écritures à lettrer doivent être sur un même compte.';
    END IF;
    IF (SELECT count(DISTINCT e.auxiliaire) FROM comptaecritures e WHERE e.id = ANY (v_ids)) > 1 THEN
        RAISE EXCEPTION 'Les écritures à lettrer doivent concerner un même tiers (auxiliaire).';
    END IF;
    IF (SELECT count(DISTINCT p.periode_id) FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id
        WHERE e.id = ANY (v_ids)) > 1 THEN
        RAISE EXCEPTION 'Les écritures à lettrer doivent appartenir à un même exercice.';
    END IF;
    SELECT min(e.compte), min(e.auxiliaire), min(p.periode_id::text)::uuid,
           coalesce(sum(e.debit), 0), coalesce(sum(e.credit), 0)
    INTO compte, auxiliaire, periode_id, total_debit, total_credit
    FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id
    WHERE e.id = ANY (v_ids);
    IF nombre > 0 AND NOT EXISTS (SELECT 1 FROM comptacomptes c WHERE c.cpnumero = compte AND c.estlettrable) THEN
        RAISE EXCEPTION 'Le compte % n''est pas lettrable.', compte;
    END IF;
    SELECT pc.nom, pc.compta_cloture INTO v_nom, v_clos FROM periodeclotures pc WHERE pc.id = periode_id;
    IF v_clos THEN
        RAISE EXCEPTION 'L''exercice « % » est clôturé en comptabilité : ses lettrages sont figés.', v_nom;
    END IF;
    IF p_aucune_lettree THEN
        SELECT p.numero, t.code INTO r
        FROM comptaecritures e
        JOIN comptapieces p ON p.id = e.piece_id
        JOIN comptalettrages_ecritures le ON le.ecriture_id = e.id
        JOIN comptalettrages t ON t.id = le.lettrage_id
        WHERE e.id = ANY (v_ids)
        ORDER BY p.date_comptable, p.numero LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION 'L''écriture de la pièce % est déjà lettrée (%) : délettrez-la d''abord.',
                r.numero, r.code;
        END IF;
    END IF;
END
$$;

-- Records one lettering of the entries p_ecritures on an account and auxiliary under the
-- account's next code: each entry matched for its whole amount, or for p_partiel when given;
-- p_piece_ecart the difference piece. Answers the lettering.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lettrage_inscrire(p_compte text, p_auxiliaire text,
                                                                  p_periode uuid, p_ecritures uuid[],
                                                                  p_partiel numeric, p_piece_ecart uuid)
RETURNS comptalettrages
LANGUAGE plpgsql AS $$
DECLARE
    v_n integer;
    v   comptalettrages;
BEGIN
    INSERT INTO comptalettrage_compteurs AS c (compte, dernier) VALUES (p_compte, 1)
    ON CONFLICT (compte) DO UPDATE SET dernier = c.dernier + 1
    RETURNING dernier INTO v_n;
    INSERT INTO comptalettrages (code, compte, auxiliaire, periode_id, montant_partiel, piece_ecart_id)
    VALUES (velmor_runtime.compta_lettrage_code(v_n), p_compte, p_auxiliaire, p_periode, p_partiel, p_piece_ecart)
    RETURNING * INTO v;
    INSERT INTO comptalettrages_ecritures (lettrage_id, ecriture_id, montant)
    SELECT v.id, e.id, coalesce(p_partiel, abs(e.debit - e.credit))
    FROM comptaecritures e WHERE e.id = ANY (p_ecritures);
    RETURN v;
END
$$;

-- Letters the entries p_ecritures together in full: at least two, none lettered yet, their
-- debits exactly equal to their credits and not zero. Answers {code, lettrage_id, nombre,
-- montant}.
CREATE OR REPLACE FUNCTION public.compta_lettrer(p_ecritures uuid[]) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    c record;
    v comptalettrages;
BEGIN
    SELECT * INTO c FROM velmor_runtime.compta_lettrage_controler(p_ecritures, true);
    IF c.nombre < 2 THEN
        RAISE EXCEPTION 'Un lettrage réunit au moins deux écritures.';
    END IF;
    IF c.total_debit <> c.total_credit THEN
        RAISE EXCEPTION 'Les écritures ne s''équilibrent pas : débit %, crédit % (écart %).',
            velmor_runtime.compta_montant_texte(c.total_debit), velmor_runtime.compta_montant_texte(c.total_credit),
            velmor_runtime.compta_montant_texte(c.total_debit - c.total_credit);
    END IF;
    IF c.total_debit = 0 THEN
        RAISE EXCEPTION 'Les écritures n''ont aucun montant : rien à lettrer.';
    END IF;
    v := velmor_runtime.compta_lettrage_inscrire(c.compte, c.auxiliaire, c.periode_id, p_ecritures, NULL, NULL);
    RETURN jsonb_build_object('code', v.code, 'lettrage_id', v.id::text, 'nombre', c.nombre,
                              'montant', velmor_runtime.compta_montant_texte(c.total_debit));
END
$$;

-- Letters two entries of opposite sides for the smaller of what remains unmatched of each (a
-- down payment, a partial payment). Answers {code, lettrage_id, montant}.
CREATE OR REPLACE FUNCTION public.compta_lettrer_partiel(p_ecriture1 uuid, p_ecriture2 uuid) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    c       record;
    a       record;
    b       record;
    v_reste numeric;
    v       comptalettrages;
BEGIN
    SELECT * INTO c FROM velmor_runtime.compta_lettrage_controler(ARRAY[p_ecriture1, p_ecriture2], false);
    IF c.nombre <> 2 THEN
        RAISE EXCEPTION 'Un lettrage partiel réunit deux écritures distinctes.';
    END IF;
    SELECT e.debit - e.credit AS solde,
           abs(e.debit - e.credit) - coalesce((SELECT sum(le.montant) FROM comptalettrages_ecritures le
                                               WHERE le.ecriture_id = e.id), 0) AS reste
    INTO a FROM comptaecritures e WHERE e.id = p_ecriture1;
    SELECT e.debit - e.credit AS solde,
           abs(e.debit - e.credit) - coalesce((SELECT sum(le.montant) FROM comptalettrages_ecritures le
                                               WHERE le.ecriture_id = e.id), 0) AS reste
    INTO b FROM comptaecritures e WHERE e.id = p_ecriture2;
    IF sign(a.solde) * sign(b.solde) >= 0 THEN
        RAISE EXCEPTION 'Un lettrage partiel réunit une écriture au débit et une écriture au crédit.';
    END IF;
    v_reste := least(a.reste, b.reste);
    IF v_reste <= 0 THEN
        RAISE EXCEPTION 'L''une des deux écritures est déjà entièrement lettrée.';
    END IF;
    v := velmor_runtime.compta_lettrage_inscrire(c.compte, c.auxiliaire, c.periode_id,
                                                 ARRAY[p_ecriture1, p_ecriture2], v_reste, NULL);
    RETURN jsonb_build_object('code', v.code, 'lettrage_id', v.id::text,
                              'montant', velmor_runtime.compta_montant_texte(v_reste));
END
$$;

-- Letters entries whose debits and credits differ: a validated miscellaneous operation dated in
-- their exercise (the later of today and their last date, at most its last day) brings the
-- difference to the lettered account against p_compte_ecart (null: 658 when the debits exceed,
-- 758 otherwise), in p_journal or the first journal of type 5; then one lettering of all the
-- entries with the operation's line on the lettered account. Answers {code, lettrage_id,
-- piece_ecart_id, piece_ecart_numero, montant_ecart, compte_ecart}.
CREATE OR REPLACE FUNCTION public.compta_lettrer_avec_ecart(p_ecritures uuid[], p_compte_ecart text,
                                                            p_journal uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    c         record;
    v_ecart   numeric;
    v_compte  text;
    v_journal uuid;
    v_exo     periodeclotures;
    v_date    date;
    v_piece   uuid;
    v_numero  text;
    v_ligne   uuid;
    v         comptalettrages;
BEGIN
    SELECT * INTO c FROM velmor_runtime.compta_lettrage_controler(p_ecritures, true);
    IF c.nombre < 2 THEN
        RAISE EXCEPTION 'Un lettrage réunit au moins deux écritures.';
    END IF;
    v_ecart := c.total_debit - c.total_credit;
    IF v_ecart = 0 THEN
        RAISE EXCEPTION 'Les écritures s''équilibrent déjà : lettrez-les sans écart.';
    END IF;
    v_compte := coalesce(nullif(btrim(p_compte_ecart), ''), CASE WHEN v_ecart > 0 THEN '658' ELSE '758' END);
    IF NOT EXISTS (SELECT 1 FROM comptacomptes WHERE cpnumero = v_compte AND actif) THEN
        RAISE EXCEPTION 'Le compte d''écart % est absent du plan comptable ou inactif.', v_compte;
    END IF;
    IF v_compte = c.compte THEN
        RAISE EXCEPTION 'Le compte d''écart doit différer du compte lettré.';
    END IF;
    IF p_journal IS NOT NULL THEN
        SELECT id INTO v_journal FROM comptajournaux WHERE id = p_journal;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Journal comptable introuvable.';
        END IF;
    ELSE
        SELECT id INTO v_journal FROM comptajournaux WHERE typex = 5 ORDER BY codejournal, id LIMIT 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Aucun journal d''opérations diverses (type 5) : créez-en un dans les paramètres de la comptabilité.';
        END IF;
    END IF;
    SELECT * INTO v_exo FROM periodeclotures WHERE id = c.periode_id;
    SELECT greatest(current_date, max(p.date_comptable)) INTO v_date
    FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id WHERE e.id = ANY (p_ecritures);
    IF v_exo.datefin IS NOT NULL AND v_date > v_exo.datefin::date THEN
        v_date := v_exo.datefin::date;
    END IF;
    PERFORM velmor_runtime.compta_controler_exercice(c.periode_id, v_date, true);

    v_numero := velmor_runtime.compta_numero_suivant(v_journal, c.periode_id);
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, saisie,
                              validee_le, validee_utilisateur, iduser_id)
    VALUES (c.periode_id, v_journal, v_numero, v_date, 'Écart de règlement ' || c.compte
                || CASE WHEN c.auxiliaire <> '' THEN ' ' || c.auxiliaire ELSE '' END,
            'validee', true, now(),
            coalesce((SELECT nullif(u.nom, '') FROM utilisateurs u WHERE u.id = public.get_current_user_id()),
                     session_user),
            public.get_current_user_id())
    RETURNING id INTO v_piece;
    INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
    VALUES (v_piece, 1, c.compte, c.auxiliaire, 'Écart de règlement', greatest(-v_ecart, 0), greatest(v_ecart, 0))
    RETURNING id INTO v_ligne;
    INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
    VALUES (v_piece, 2, v_compte, '', 'Écart de règlement', greatest(v_ecart, 0), greatest(-v_ecart, 0));
    v := velmor_runtime.compta_lettrage_inscrire(c.compte, c.auxiliaire, c.periode_id, p_ecritures || v_ligne,
                                                 NULL, v_piece);
    RETURN jsonb_build_object('code', v.code, 'lettrage_id', v.id::text, 'piece_ecart_id', v_piece::text,
                              'piece_ecart_numero', v_numero,
                              'montant_ecart', velmor_runtime.compta_montant_texte(abs(v_ecart)),
                              'compte_ecart', v_compte);
END
$$;

-- Cancels a lettering: its entries are unlettered again (a difference operation stays, its line
-- unlettered with them). Answers {code, nombre}.
CREATE OR REPLACE FUNCTION public.compta_delettrer(p_lettrage uuid) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v      comptalettrages;
    v_nom  text;
    v_clos boolean;
    v_n    integer;
BEGIN
    IF NOT public.compta_droit('lettrer') THEN
        RAISE EXCEPTION 'Lettrage non autorisé pour ce groupe.';
    END IF;
    SELECT * INTO v FROM comptalettrages WHERE id = p_lettrage FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Lettrage introuvable : rechargez la liste.';
    END IF;
    SELECT nom, compta_cloture INTO v_nom, v_clos FROM periodeclotures WHERE id = v.periode_id;
    IF v_clos THEN
        RAISE EXCEPTION 'L''exercice « % » est clôturé en comptabilité : ses lettrages sont figés.', v_nom;
    END IF;
    SELECT count(*) INTO v_n FROM comptalettrages_ecritures WHERE lettrage_id = v.id;
    DELETE FROM comptalettrages WHERE id = v.id;
    RETURN jsonb_build_object('code', v.code, 'nombre', v_n);
END
$$;

-- The groups of entries of account p_compte (auxiliary p_auxiliaire; null: every auxiliary, ''
-- the entries without one) that letter exactly, among the entries that carry no lettering: first
-- an invoice with the documents linked to it (its payments, through lienfact, two links deep),
-- when their entries balance; then one debit and one credit of equal amounts, paired in date
-- order.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_lettrage_propositions(p_periode uuid, p_compte text,
                                                                      p_auxiliaire text)
RETURNS TABLE (auxiliaire text, origine text, ecritures uuid[], nombre integer, montant numeric,
               date_min date)
LANGUAGE sql STABLE AS $$
    WITH cand AS MATERIALIZED (
        SELECT e.* FROM velmor_runtime.compta_lettrage_ecritures(p_periode, p_compte, p_auxiliaire) e
        WHERE e.lettrage_id IS NULL AND e.montant > 0),
    docs AS (SELECT DISTINCT c.document_id AS d FROM cand c WHERE c.document_id IS NOT NULL),
    voisins AS (
        SELECT d, d AS v FROM docs
        UNION
        SELECT l.codefactcolle_id, l.codefactcopie_id FROM lienfact l
        JOIN docs a ON a.d = l.codefactcolle_id JOIN docs b ON b.d = l.codefactcopie_id
        WHERE l.datesuppression IS NULL
        UNION
        SELECT l.codefactcopie_id, l.codefactcolle_id FROM lienfact l
        JOIN docs a ON a.d = l.codefactcopie_id JOIN docs b ON b.d = l.codefactcolle_id
        WHERE l.datesuppression IS NULL),
    cles AS (
        SELECT v1.d, min(v2.v::text)::uuid AS cle
        FROM voisins v1 JOIN voisins v2 ON v2.d = v1.v
        GROUP BY v1.d),
    liens AS (
        SELECT c.auxiliaire, array_agg(c.ecriture_id ORDER BY c.date_comptable, c.numero, c.ordre) AS ecritures,
               count(*)::integer AS nombre, sum(c.debit) AS montant, min(c.date_comptable) AS date_min
        FROM cand c JOIN cles k ON k.d = c.document_id
        GROUP BY c.auxiliaire, k.cle
        HAVING count(*) >= 2 AND count(DISTINCT c.document_id) >= 2
           AND sum(c.debit) = sum(c.credit) AND sum(c.debit) > 0),
    reste AS (
        SELECT c.*, row_number() OVER (PARTITION BY c.auxiliaire, c.debit > c.credit, c.montant
                                       ORDER BY c.date_comptable, c.numero, c.ordre, c.ecriture_id) AS rang
        FROM cand c
        WHERE NOT EXISTS (SELECT 1 FROM liens g WHERE c.ecriture_id = ANY (g.ecritures))),
    paires AS (
        SELECT d.auxiliaire, ARRAY[d.ecriture_id, k.ecriture_id] AS ecritures, 2 AS nombre, d.montant,
               least(d.date_comptable, k.date_comptable) AS date_min
        FROM reste d
        JOIN reste k ON k.auxiliaire = d.auxiliaire AND k.montant = d.montant AND k.rang = d.rang
                    AND k.credit > k.debit
        WHERE d.debit > d.credit)
    SELECT g.auxiliaire, 'liaison facture / règlement', g.ecritures, g.nombre, g.montant, g.date_min FROM liens g
    UNION ALL
    SELECT p.auxiliaire, 'montants identiques', p.ecritures, p.nombre, p.montant, p.date_min FROM paires p
$$;

-- The automatic proposals: {nombre_propositions, montant_total, propositions: [{auxiliaire,
-- montant, nombre, origine, ecritures}]}, by auxiliary, link groups first.
CREATE OR REPLACE FUNCTION public.compta_lettrage_proposer(p_periode uuid, p_compte text, p_auxiliaire text)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_doc jsonb;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    SELECT jsonb_build_object(
               'nombre_propositions', count(*),
               'montant_total', velmor_runtime.compta_montant_texte(sum(p.montant)),
               'propositions', coalesce(jsonb_agg(jsonb_build_object(
                   'auxiliaire', p.auxiliaire, 'montant', velmor_runtime.compta_montant_texte(p.montant),
                   'nombre', p.nombre, 'origine', p.origine, 'ecritures', to_jsonb(p.ecritures::text[]))
                   ORDER BY p.auxiliaire, p.origine, p.date_min, p.ecritures[1]), '[]'::jsonb))
    INTO v_doc
    FROM velmor_runtime.compta_lettrage_propositions(coalesce(p_periode, public.get_current_period_id()),
                                                     btrim(coalesce(p_compte, '')), p_auxiliaire) p;
    RETURN v_doc;
END
$$;

-- Applies the automatic proposals found now, each lettered as compta_lettrer letters (all or
-- none: a refusal undoes the others). Answers {nombre_lettrages, montant_total, codes}.
CREATE OR REPLACE FUNCTION public.compta_lettrage_appliquer_propositions(p_periode uuid, p_compte text,
                                                                         p_auxiliaire text)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    p       record;
    v_codes jsonb := '[]'::jsonb;
    v_total numeric := 0;
    v_rep   jsonb;
BEGIN
    IF NOT public.compta_droit('lettrer') THEN
        RAISE EXCEPTION 'Lettrage non autorisé pour ce groupe.';
    END IF;
    FOR p IN SELECT * FROM velmor_runtime.compta_lettrage_propositions(
                 coalesce(p_periode, public.get_current_period_id()), btrim(coalesce(p_compte, '')), p_auxiliaire) x
             ORDER BY x.auxiliaire, x.origine, x.date_min, x.ecritures[1] LOOP
        v_rep := public.compta_lettrer(p.ecritures);
        v_codes := v_codes || jsonb_build_array(v_rep->>'code');
        v_total := v_total + p.montant;
    END LOOP;
    RETURN jsonb_build_object('nombre_lettrages', jsonb_array_length(v_codes),
                              'montant_total', velmor_runtime.compta_montant_texte(v_total),
                              'codes', v_codes);
END
$$;
