-- Script records: other users' imports run them with their own rights, so only an administrator
-- of the dossier writes them. A session that is no user of the dossier (maintenance, the
-- superuser, the schema scripts) may.

CREATE OR REPLACE FUNCTION velmor_runtime.scripts_exiger_administrateur() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM utilisateurs u
               WHERE u.id = public.get_current_user_id() AND u.administrateur IS NOT TRUE) THEN
        RAISE EXCEPTION 'Seul un administrateur du dossier peut enregistrer un script d''exécution.'
            USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

DROP TRIGGER IF EXISTS scripts_administrateur ON scripts;
CREATE TRIGGER scripts_administrateur BEFORE INSERT OR UPDATE OR DELETE ON scripts
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.scripts_exiger_administrateur();
