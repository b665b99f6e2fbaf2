-- Accounting: the group's accounting rights and the piece document the accounting windows read.

-- Whether the connected user's group holds the accounting right p_droit ('consulter', 'generer',
-- 'valider', 'lettrer', 'analytique.consulter' ...): the action "comptabilite.<right>" of the
-- group's rights document (usergroups.access -> 'actions') is allowed unless it is listed with
-- another value than true, as the program reads that document. An administrator holds every
-- right, and so does the dossier's administration (the superuser, maintenance); a role that is no
-- active user of the dossier holds none (velmor_runtime.droit_actions).
CREATE OR REPLACE FUNCTION public.compta_droit(p_droit text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT velmor_runtime.droit_actions(ARRAY['comptabilite.' || btrim(coalesce(p_droit, ''))])
$$;

-- Every write of a piece or of its lines raises the piece's version token.
CREATE OR REPLACE FUNCTION velmor_runtime.comptapieces_version() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW IS DISTINCT FROM OLD THEN
        NEW.version := OLD.version + 1;
        NEW.datemodif := now();
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS comptapieces_version ON comptapieces;
CREATE TRIGGER comptapieces_version BEFORE UPDATE ON comptapieces
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.comptapieces_version();

CREATE OR REPLACE FUNCTION velmor_runtime.comptaecritures_version() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE comptapieces SET version = version + 1, datemodif = now()
    WHERE id IN (SELECT DISTINCT piece_id FROM lignes_changees);
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS comptaecritures_version_ins ON comptaecritures;
DROP TRIGGER IF EXISTS comptaecritures_version_upd ON comptaecritures;
DROP TRIGGER IF EXISTS comptaecritures_version_del ON comptaecritures;
CREATE TRIGGER comptaecritures_version_ins AFTER INSERT ON comptaecritures
    REFERENCING NEW TABLE AS lignes_changees
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.comptaecritures_version();
CREATE TRIGGER comptaecritures_version_upd AFTER UPDATE ON comptaecritures
    REFERENCING NEW TABLE AS lignes_changees
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.comptaecritures_version();
CREATE TRIGGER comptaecritures_version_del AFTER DELETE ON comptaecritures
    REFERENCING OLD TABLE AS lignes_changees
    FOR EACH STATEMENT EXECUTE FUNCTION velmor_runtime.comptaecritures_version();

-- A journal that pieces (accounting pieces, production charge postings) name stays: the refusal
-- says why in the user's words instead of the foreign key's text.
CREATE OR REPLACE FUNCTION velmor_runtime.comptajournaux_suppression() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM comptapieces WHERE journal_id = OLD.id)
       OR EXISTS (SELECT 1 FROM compta_piece_production WHERE journal_id = OLD.id) THEN
        RAISE EXCEPTION 'Le journal « % » est utilisé par des pièces comptables : il ne peut pas être supprimé.',
            OLD.categorie;
    END IF;
    RETURN OLD;
END
$$;

DROP TRIGGER IF EXISTS comptajournaux_suppression ON comptajournaux;
CREATE TRIGGER comptajournaux_suppression BEFORE DELETE ON comptajournaux
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.comptajournaux_suppression();

-- An amount as the accounting documents carry it: two decimals, a point, no separator. A number
-- rounded to two decimals is written so by its own output, several times faster than to_char,
-- which a ledger of a year calls millions of times (the argument read once, so the function is
-- inlined); past sixteen digits it is written in full where to_char wrote only "#" marks.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_montant_texte(p numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT round(coalesce(p, 0), 2)::text
$$;

-- The document of one piece of a period (p_periode null: any period), or null when there is no
-- such piece. Refused to a group that may not consult accounting.
CREATE OR REPLACE FUNCTION public.compta_lire_piece(p_piece uuid, p_periode uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_doc jsonb;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    SELECT jsonb_build_object(
               'id', p.id::text,
               'periode_id', p.periode_id::text,
               'version', p.version::text,
               'nature_piece', p.nature_piece,
               'statut', p.statut,
               'numero', p.numero,
               'date_comptable', to_char(p.date_comptable, 'YYYY-MM-DD'),
               'journal_id', p.journal_id::text,
               'libelle', p.libelle,
               'saisie', p.saisie::text,
               'anouveaux', p.anouveaux::text,
               'piece_source_id', p.piece_source_id::text,
               'piece_source_numero', src.numero,
               'contrepassation_id', cp.id::text,
               'contrepassation_periode_id', cp.periode_id::text,
               'remplacement_id', rp.id::text,
               'remplacement_periode_id', rp.periode_id::text,
               'validee_le', to_char(p.validee_le, 'YYYY-MM-DD HH24:MI:SS'),
               'validee_utilisateur', p.validee_utilisateur,
               'modele_id', p.modele_id::text,
               -- the model's current token, which the preview's statements check against it
               'modele_version', coalesce((SELECT m.xmin::text FROM comptapiecesmodel m WHERE m.id = p.modele_id),
                                          p.modele_version),
               'document_id', p.document_id::text,
               'apercu', p.apercu)
           || jsonb_build_object('ecritures', coalesce((
               SELECT jsonb_agg(jsonb_build_object(
                          'compte', e.compte, 'auxiliaire', e.auxiliaire, 'libelle', e.libelle,
                          'debit', velmor_runtime.compta_montant_texte(e.debit),
                          'credit', velmor_runtime.compta_montant_texte(e.credit))
                      ORDER BY e.ordre, e.id)
               FROM comptaecritures e WHERE e.piece_id = p.id), '[]'::jsonb))
    INTO v_doc
    FROM comptapieces p
    LEFT JOIN comptapieces src ON src.id = p.piece_source_id
    LEFT JOIN LATERAL (SELECT c.id, c.periode_id FROM comptapieces c
                       WHERE p.nature_piece <> 'contrepassation' AND c.piece_source_id = p.id
                         AND c.nature_piece = 'contrepassation'
                       ORDER BY c.datecreation DESC LIMIT 1) cp ON true
    LEFT JOIN LATERAL (SELECT r.id, r.periode_id FROM comptapieces r
                       WHERE p.nature_piece = 'contrepassation' AND r.piece_source_id = p.id
                         AND r.nature_piece = 'remplacement'
                       ORDER BY r.datecreation DESC LIMIT 1) rp ON true
    WHERE p.id = p_piece AND (p_periode IS NULL OR p.periode_id = p_periode);
    RETURN v_doc;
END
$$;

-- ---------------------------------------------------------------------------------------------
-- Manual entry: drafts, validation, reversal, templates. Every rule the entry window shows is
-- enforced here too, so that no client can post an unbalanced, stale or misplaced piece.

-- The next number of a journal's pieces in an exercise, in the journal's format (fmtpiece; the
-- journal's code, the year and five digits when it has none). The counter only grows, and
-- concurrent callers wait on its row.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_numero_suivant(p_journal uuid, p_periode uuid)
RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_n   integer;
    v_fmt text;
    v_dt  timestamptz;
BEGIN
    SELECT coalesce(nullif(btrim(j.fmtpiece), ''), j.codejournal || '-@yy/#####') INTO v_fmt
    FROM comptajournaux j WHERE j.id = p_journal;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Journal comptable introuvable.';
    END IF;
    SELECT p.datedeb INTO v_dt FROM periodeclotures p WHERE p.id = p_periode;
    INSERT INTO comptacompteurs AS c (journal_id, periode_id, dernier) VALUES (p_journal, p_periode, 1)
    ON CONFLICT (journal_id, periode_id) DO UPDATE SET dernier = c.dernier + 1
    RETURNING dernier INTO v_n;
    RETURN public.fn_format_code(v_fmt, v_n, '', v_dt);
END
$$;

-- The exercise a write goes to: it exists and its accounting is not closed; p_date (when given)
-- lies inside it and, when p_verrou, after its last locked month.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_controler_exercice(p_periode uuid, p_date date,
                                                                   p_verrou boolean)
RETURNS periodeclotures
LANGUAGE plpgsql AS $$
DECLARE
    v periodeclotures;
BEGIN
    SELECT * INTO v FROM periodeclotures WHERE id = p_periode;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Exercice comptable introuvable.';
    END IF;
    IF v.compta_cloture THEN
        RAISE EXCEPTION 'L''exercice « % » est clôturé : aucune pièce ne peut y être écrite.', v.nom;
    END IF;
    IF p_date IS NOT NULL THEN
        IF (v.datedeb IS NOT NULL AND p_date < v.datedeb::date)
           OR (v.datefin IS NOT NULL AND p_date > v.datefin::date) THEN
            RAISE EXCEPTION 'La date comptable du % est hors de l''exercice « % ».',
                to_char(p_date, 'DD/MM/YYYY'), v.nom;
        END IF;
        IF p_verrou AND v.compta_verrou_mois IS NOT NULL AND p_date <= v.compta_verrou_mois THEN
            RAISE EXCEPTION 'Le mois du % est verrouillé : datez la pièce après le %.',
                to_char(p_date, 'DD/MM/YYYY'), to_char(v.compta_verrou_mois, 'DD/MM/YYYY');
        END IF;
    END IF;
    RETURN v;
END
$$;

-- Writes the lines of a piece (its former lines removed): each an account, one positive amount
-- of debit or credit; an empty label takes the piece's label.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_ecrire_lignes(p_piece uuid, p_libelle text, p_lignes jsonb)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    l      jsonb;
    n      bigint;
    v_deb  numeric;
    v_cre  numeric;
BEGIN
    IF p_lignes IS NULL OR jsonb_typeof(p_lignes) <> 'array' THEN
        RAISE EXCEPTION 'Les lignes de la pièce doivent être une liste.';
    END IF;
    DELETE FROM comptaecritures WHERE piece_id = p_piece;
    FOR l, n IN SELECT x.l, x.n FROM jsonb_array_elements(p_lignes) WITH ORDINALITY x(l, n) LOOP
        IF jsonb_typeof(l) <> 'object' OR btrim(coalesce(l->>'compte', '')) = '' THEN
            RAISE EXCEPTION 'Ligne % : le compte est obligatoire.', n;
        END IF;
        BEGIN
            v_deb := round(coalesce(nullif(btrim(l->>'debit'), ''), '0')::numeric, 2);
            v_cre := round(coalesce(nullif(btrim(l->>'credit'), ''), '0')::numeric, 2);
        EXCEPTION WHEN invalid_text_representation THEN
            RAISE EXCEPTION 'Ligne % : montant invalide.', n;
        END;
        IF v_deb < 0 OR v_cre < 0 OR (v_deb > 0) = (v_cre > 0) THEN
            RAISE EXCEPTION 'Ligne % : saisissez un seul montant positif, au débit ou au crédit.', n;
        END IF;
        INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
        VALUES (p_piece, n::integer, btrim(l->>'compte'), btrim(coalesce(l->>'auxiliaire', '')),
                coalesce(nullif(btrim(coalesce(l->>'libelle', '')), ''), p_libelle), v_deb, v_cre);
    END LOOP;
END
$$;

-- Creates (p_piece null) or updates a manual draft and answers its document. A new piece is of
-- nature "origine", or "remplacement" when it replaces the validated reversal p_contrepassation;
-- it is numbered at this first save. An update names the version token it read; the piece must
-- still be a manual draft of nature "origine" or "remplacement", outside the opening entries.
CREATE OR REPLACE FUNCTION public.compta_enregistrer_saisie(p_piece uuid, p_periode uuid, p_version text,
                                                            p_journal uuid, p_date date, p_libelle text,
                                                            p_lignes jsonb, p_contrepassation uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_libelle text := btrim(coalesce(p_libelle, ''));
    v         comptapieces;
    r         comptapieces;
    v_id      uuid;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Saisie comptable non autorisée pour ce groupe.';
    END IF;
    IF p_journal IS NULL OR NOT EXISTS (SELECT 1 FROM comptajournaux WHERE id = p_journal) THEN
        RAISE EXCEPTION 'Choisissez le journal.';
    END IF;
    IF p_date IS NULL THEN
        RAISE EXCEPTION 'Renseignez la date comptable.';
    END IF;
    IF v_libelle = '' THEN
        RAISE EXCEPTION 'Renseignez le libellé de la pièce.';
    END IF;
    PERFORM velmor_runtime.compta_controler_exercice(v_periode, p_date, false);

    IF p_piece IS NULL THEN
        IF p_contrepassation IS NOT NULL THEN
            SELECT * INTO r FROM comptapieces WHERE id = p_contrepassation FOR UPDATE;
            IF NOT FOUND OR r.nature_piece <> 'contrepassation' OR r.statut <> 'validee' THEN
                RAISE EXCEPTION 'Seule une contrepassation validée peut être remplacée.';
            END IF;
            IF EXISTS (SELECT 1 FROM comptapieces WHERE piece_source_id = r.id
                                                    AND nature_piece = 'remplacement') THEN
                RAISE EXCEPTION 'Cette contrepassation a déjà sa pièce de remplacement.';
            END IF;
        END IF;
        INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut,
                                  nature_piece, saisie, piece_source_id, iduser_id)
        VALUES (v_periode, p_journal, velmor_runtime.compta_numero_suivant(p_journal, v_periode), p_date,
                v_libelle, 'brouillon',
                CASE WHEN p_contrepassation IS NULL THEN 'origine' ELSE 'remplacement' END, true,
                p_contrepassation, public.get_current_user_id())
        RETURNING id INTO v_id;
    ELSE
        SELECT * INTO v FROM comptapieces WHERE id = p_piece FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Pièce comptable introuvable.';
        END IF;
        IF v.version::text IS DISTINCT FROM p_version THEN
            RAISE EXCEPTION 'La pièce % a été modifiée entre-temps : rouvrez-la avant de l''enregistrer.', v.numero;
        END IF;
        IF NOT v.saisie OR v.statut <> 'brouillon' OR v.nature_piece = 'contrepassation' OR v.anouveaux THEN
            RAISE EXCEPTION 'La pièce % n''est pas un brouillon modifiable.', v.numero;
        END IF;
        IF v.periode_id <> v_periode THEN
            RAISE EXCEPTION 'La pièce % appartient à un autre exercice.', v.numero;
        END IF;
        IF v.journal_id IS DISTINCT FROM p_journal THEN
            RAISE EXCEPTION 'Le journal d''une pièce enregistrée ne change pas.';
        END IF;
        UPDATE comptapieces SET date_comptable = p_date, libelle = v_libelle WHERE id = v.id;
        v_id := v.id;
    END IF;
    PERFORM velmor_runtime.compta_ecrire_lignes(v_id, v_libelle, p_lignes);
    RETURN public.compta_lire_piece(v_id, v_periode);
END
$$;

-- Validates a draft definitively at p_date (null: its own date) and answers its document: the
-- token it names is the piece's, the exercise is open, the date inside it and after its locked
-- months, the debits equal the credits and are not zero, and every account exists and is active.
CREATE OR REPLACE FUNCTION public.compta_valider_piece_id(p_piece uuid, p_periode uuid, p_version text,
                                                          p_date date)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v       comptapieces;
    v_date  date;
    v_deb   numeric;
    v_cre   numeric;
    v_cpt   text;
BEGIN
    IF NOT public.compta_droit('valider') THEN
        RAISE EXCEPTION 'Validation comptable non autorisée.';
    END IF;
    SELECT * INTO v FROM comptapieces
    WHERE id = p_piece AND (p_periode IS NULL OR periode_id = p_periode) FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Pièce comptable introuvable.';
    END IF;
    IF v.version::text IS DISTINCT FROM p_version THEN
        RAISE EXCEPTION 'La pièce % a été modifiée entre-temps : rouvrez-la avant de la valider.', v.numero;
    END IF;
    IF v.statut <> 'brouillon' THEN
        RAISE EXCEPTION 'La pièce % est déjà validée.', v.numero;
    END IF;
    v_date := coalesce(p_date, v.date_comptable);
    PERFORM velmor_runtime.compta_controler_exercice(v.periode_id, v_date, true);
    SELECT coalesce(sum(debit), 0), coalesce(sum(credit), 0) INTO v_deb, v_cre
    FROM comptaecritures WHERE piece_id = v.id;
    IF v_deb = 0 AND v_cre = 0 THEN
        RAISE EXCEPTION 'La pièce % n''a aucun montant : rien à valider.', v.numero;
    END IF;
    IF v_deb <> v_cre THEN
        RAISE EXCEPTION 'La pièce % n''est pas équilibrée : débit % , crédit % (écart %).', v.numero,
            velmor_runtime.compta_montant_texte(v_deb), velmor_runtime.compta_montant_texte(v_cre),
            velmor_runtime.compta_montant_texte(v_deb - v_cre);
    END IF;
    SELECT e.compte INTO v_cpt FROM comptaecritures e
    LEFT JOIN comptacomptes c ON c.cpnumero = e.compte
    WHERE e.piece_id = v.id AND (c.id IS NULL OR NOT c.actif)
    ORDER BY e.ordre LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Le compte % est absent du plan comptable ou inactif.', v_cpt;
    END IF;
    UPDATE comptapieces
    SET statut = 'validee', date_comptable = v_date, validee_le = now(),
        validee_utilisateur = coalesce((SELECT nullif(u.nom, '') FROM utilisateurs u
                                        WHERE u.id = public.get_current_user_id()), session_user),
        numero = CASE WHEN numero = '' THEN velmor_runtime.compta_numero_suivant(journal_id, periode_id)
                      ELSE numero END
    WHERE id = v.id;
    RETURN public.compta_lire_piece(v.id, v.periode_id);
END
$$;

-- Makes the draft reversal of a validated piece in the open exercise p_periode at p_date: the
-- same lines with debit and credit exchanged, linked to the piece it reverses. A reversal is
-- not reversed, and a piece has one reversal at most.
CREATE OR REPLACE FUNCTION public.compta_creer_contrepassation(p_piece uuid, p_periode uuid, p_version text,
                                                               p_date date)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v     comptapieces;
    v_id  uuid;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée.';
    END IF;
    SELECT * INTO v FROM comptapieces WHERE id = p_piece FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Pièce comptable introuvable.';
    END IF;
    IF v.version::text IS DISTINCT FROM p_version THEN
        RAISE EXCEPTION 'La pièce % a été modifiée entre-temps : rouvrez-la avant de la contrepasser.', v.numero;
    END IF;
    IF v.statut <> 'validee' THEN
        RAISE EXCEPTION 'Seule une pièce validée se contrepasse : la pièce % est un brouillon.', v.numero;
    END IF;
    IF v.nature_piece = 'contrepassation' THEN
        RAISE EXCEPTION 'La pièce % est une contrepassation : elle ne se contrepasse pas.', v.numero;
    END IF;
    IF EXISTS (SELECT 1 FROM comptapieces WHERE piece_source_id = v.id AND nature_piece = 'contrepassation') THEN
        RAISE EXCEPTION 'La pièce % a déjà sa contrepassation.', v.numero;
    END IF;
    IF p_periode IS NULL OR p_date IS NULL THEN
        RAISE EXCEPTION 'Choisissez l’exercice ouvert et la date de correction.';
    END IF;
    PERFORM velmor_runtime.compta_controler_exercice(p_periode, p_date, true);
    -- A reversal opens where its piece opens: a piece made from a document keeps its document,
    -- model and preview (sides exchanged).
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, nature_piece,
                              saisie, piece_source_id, modele_id, modele_version, document_id, apercu, iduser_id)
    VALUES (p_periode, v.journal_id, velmor_runtime.compta_numero_suivant(v.journal_id, p_periode), p_date,
            'Contrepassation : ' || v.numero, 'brouillon', 'contrepassation', v.saisie OR v.document_id IS NULL,
            v.id, v.modele_id, v.modele_version, v.document_id, velmor_runtime.compta_apercu_inverse(v.apercu),
            public.get_current_user_id())
    RETURNING id INTO v_id;
    INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)
    SELECT v_id, e.ordre, e.compte, e.auxiliaire, e.libelle, e.credit, e.debit
    FROM comptaecritures e WHERE e.piece_id = v.id;
    RETURN public.compta_lire_piece(v_id, p_periode);
END
$$;

-- The recurring templates of the manual entry, by code: [{id, code, libelle, journal_id, lignes}].
CREATE OR REPLACE FUNCTION public.compta_trames_lister() RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    RETURN coalesce((SELECT jsonb_agg(jsonb_build_object('id', t.id::text, 'code', t.code,
                                                         'libelle', t.libelle,
                                                         'journal_id', t.journal_id::text,
                                                         'lignes', t.lignes) ORDER BY t.code)
                     FROM comptatrames t), '[]'::jsonb);
END
$$;

-- Saves a template under its code, upper-cased (p_id: that template, else the one of the code,
-- else a new one): an existing code is replaced. Answers the template.
CREATE OR REPLACE FUNCTION public.compta_trame_enregistrer(p_id uuid, p_code text, p_libelle text,
                                                           p_journal uuid, p_lignes jsonb)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_code text := upper(btrim(coalesce(p_code, '')));
    v_id   uuid;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Saisie comptable non autorisée pour ce groupe.';
    END IF;
    IF v_code = '' THEN
        RAISE EXCEPTION 'Le code de la trame est obligatoire.';
    END IF;
    IF p_lignes IS NULL OR jsonb_typeof(p_lignes) <> 'array' THEN
        RAISE EXCEPTION 'Les lignes de la trame doivent être une liste.';
    END IF;
    IF p_journal IS NOT NULL AND NOT EXISTS (SELECT 1 FROM comptajournaux WHERE id = p_journal) THEN
        RAISE EXCEPTION 'Journal comptable introuvable.';
    END IF;
    IF p_id IS NOT NULL THEN
        UPDATE comptatrames SET code = v_code, libelle = btrim(coalesce(p_libelle, '')), journal_id = p_journal,
                                lignes = p_lignes, datemodif = now()
        WHERE id = p_id RETURNING id INTO v_id;
    END IF;
    IF v_id IS NULL THEN
        INSERT INTO comptatrames AS t (code, libelle, journal_id, lignes)
        VALUES (v_code, btrim(coalesce(p_libelle, '')), p_journal, p_lignes)
        ON CONFLICT (code) DO UPDATE SET libelle = EXCLUDED.libelle, journal_id = EXCLUDED.journal_id,
                                         lignes = EXCLUDED.lignes, datemodif = now()
        RETURNING t.id INTO v_id;
    END IF;
    RETURN (SELECT jsonb_build_object('id', t.id::text, 'code', t.code, 'libelle', t.libelle,
                                      'journal_id', t.journal_id::text, 'lignes', t.lignes)
            FROM comptatrames t WHERE t.id = v_id);
END
$$;
