-- The employee file and its third party. A file is always tied to a third party of kind 7: one
-- saved without gets a new one here, in the oldest category of kind 7 (its code from that
-- category's counter, its name from the employee's), and an empty matricule takes the third
-- party's code. Soft-deleting a file soft-deletes its third party, unless that third party
-- carries documents: the deletion is then refused.

CREATE OR REPLACE FUNCTION velmor_runtime.employe_tiers() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_cat  uuid;
    v_fmt  text;
    v_cpte text;
    v_code text;
    v_nom  text;
    v_essai integer;
BEGIN
    IF TG_OP = 'UPDATE' AND OLD.datesuppression IS NULL AND NEW.datesuppression IS NOT NULL THEN
        IF OLD.codecli_id IS NOT NULL THEN
            SELECT c.codeclient INTO v_code FROM client c WHERE c.id = OLD.codecli_id;
            IF EXISTS (SELECT 1 FROM facture f WHERE f.codecli_id = OLD.codecli_id AND f.datesuppression IS NULL) THEN
                RAISE EXCEPTION 'Le tiers % du salarié porte des documents : le dossier ne peut pas être supprimé.',
                    coalesce(v_code, '')
                    USING ERRCODE = 'P0001';
            END IF;
            UPDATE client SET datesuppression = localtimestamp
            WHERE id = OLD.codecli_id AND datesuppression IS NULL;
        END IF;
        RETURN NEW;
    END IF;
    IF NEW.datesuppression IS NOT NULL THEN
        RETURN NEW;
    END IF;
    IF NEW.codecli_id IS NULL THEN
        SELECT c.id, coalesce(nullif(btrim(c.fmtcode), ''), 'CL#####'), c.cpnumero
        INTO v_cat, v_fmt, v_cpte
        FROM catclient c WHERE c.typex = 7 ORDER BY c.datecreation, c.id LIMIT 1;
        v_fmt := coalesce(v_fmt, 'CL#####');
        -- The counter may be behind codes typed by hand: the numbers those codes hold are passed
        -- over, since a live third party's code is unique within its kind (a format without a
        -- number gives one code only, and its double is refused by the insert).
        FOR v_essai IN 1..1000 LOOP
            v_code := public.fn_format_code(v_fmt,
                public.next_code_format(public.get_current_noeud(), v_fmt::varchar, 1, '', now()), '', now());
            EXIT WHEN NOT EXISTS (SELECT 1 FROM client c
                                  WHERE c.typex = 7 AND c.codeclient = v_code AND c.datesuppression IS NULL
                                    AND c.noeud = coalesce(public.get_current_noeud(), ''))
                      OR position('#' IN v_fmt) = 0;
        END LOOP;
        v_nom := btrim(upper(btrim(coalesce(NEW.nom, ''))) || ' ' || btrim(coalesce(NEW.prenom, '')));
        INSERT INTO client (raisonsociale, typex, codeclient, codecat_id, adresse, codepostal, tel, email, rib,
                            cpnumero, cpauxilier)
        VALUES (left(v_nom, 128), 7, v_code, v_cat, coalesce(NEW.adresse, ''), coalesce(NEW.codepostal, ''),
                coalesce(NEW.tel, ''), coalesce(NEW.email, ''), coalesce(NEW.rib, ''),
                coalesce(nullif(btrim(NEW.cpnumero), ''), v_cpte, ''), coalesce(NEW.cpauxilier, ''))
        RETURNING id INTO NEW.codecli_id;
    END IF;
    IF nullif(btrim(coalesce(NEW.matricule, '')), '') IS NULL THEN
        IF v_code IS NULL THEN
            SELECT c.codeclient INTO v_code FROM client c WHERE c.id = NEW.codecli_id;
        END IF;
        NEW.matricule := left(nullif(v_code, ''), 15);
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS employe_tiers ON employe;

CREATE TRIGGER employe_tiers BEFORE INSERT OR UPDATE ON employe
    FOR EACH ROW EXECUTE FUNCTION velmor_runtime.employe_tiers();
