-- Accounting: the group's accounting rights and the piece document the accounting windows read.

-- Whether the connected user's group holds the accounting right p_droit ('consulter', 'generer',
-- 'valider', 'lettrer', 'analytique.consulter' ...): the action "comptabilite.<right>" of the
-- group's rights document (usergroups.access -> 'actions') is allowed unless it is listed with
-- another value than true, as the program reads that document. An administrator holds every
-- right; a session that is no user of the dossier (maintenance, the superuser) too.
CREATE OR REPLACE FUNCTION public.compta_droit(p_droit text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT u.administrateur IS TRUE OR NOT EXISTS (
                   SELECT 1
                   FROM jsonb_each(CASE WHEN jsonb_typeof(g.access -> 'actions') = 'object'
                                        THEN g.access -> 'actions' ELSE '{}'::jsonb END) a
                   WHERE lower(a.key) = lower('comptabilite.' || btrim(coalesce(p_droit, '')))
                     AND a.value IS DISTINCT FROM 'true'::jsonb)
        FROM utilisateurs u
        LEFT JOIN usergroups g ON g.id = u.usergroup_id
        WHERE u.id = public.get_current_user_id()), true)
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

-- An amount as the accounting documents carry it: two decimals, a point, no separator.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_montant_texte(p numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT to_char(round(coalesce(p, 0), 2), 'FM9999999999999990.00')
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
               'modele_version', p.modele_version,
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
