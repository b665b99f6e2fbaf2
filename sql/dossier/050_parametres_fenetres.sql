-- Per-user screen settings: one row per user, window or frame class and category GUID, and the
-- conditional-formatting rules of grids per user, frame class and integer category.

-- The user of the running session: the UTILISATEURS row whose user name is the role the
-- session logged in with; NULL when the dossier has no such row (or no user table yet). The
-- session's schema may define it in full; this one is made only when it is missing.
DO $$
BEGIN
    IF to_regprocedure('public.get_current_user_id()') IS NULL THEN
        EXECUTE $f$
            CREATE FUNCTION public.get_current_user_id() RETURNS uuid
            LANGUAGE plpgsql STABLE AS $b$
            DECLARE
                v uuid;
            BEGIN
                IF to_regclass('public.utilisateurs') IS NULL THEN
                    RETURN NULL;
                END IF;
                EXECUTE 'SELECT id FROM public.utilisateurs WHERE upper(username) = upper($1) LIMIT 1'
                    INTO v USING current_user::text;
                RETURN v;
            END
            $b$
        $f$;
    END IF;
END
$$;

CREATE TABLE IF NOT EXISTS saveparamfenetres (
    id            uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser        uuid NOT NULL,
    nom           text NOT NULL,
    cat           uuid NOT NULL,
    val1 double precision, val2 double precision, val3 double precision, val4 double precision,
    val5 double precision, val6 double precision, val7 double precision,
    idx0 integer, idx1 integer, idx2 integer, idx3 integer, idx4 integer, idx5 integer,
    idx6 integer, idx7 integer, idx8 integer, idx9 integer, idxa integer, idxb integer,
    idxc integer, idxd integer, idxe integer, idxf integer,
    st1 text, st2 text, st3 text, st4 text, st5 text, st6 text, st7 text,
    dt1 timestamp, dt2 timestamp, dt3 timestamp, dt4 timestamp, dt5 timestamp, dt6 timestamp,
    dt7 timestamp,
    nameblob      bytea,
    vuesblob      bytea,
    vuestate      bytea,
    popupvues     bytea,
    dico          bytea,
    barmanager    bytea,
    layoutcontrol bytea,
    CONSTRAINT saveparamfenetres_user_nom_cat UNIQUE (iduser, nom, cat)
);

CREATE TABLE IF NOT EXISTS conditionsformat (
    id        uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id uuid NOT NULL,
    nom       text NOT NULL,
    cat       integer NOT NULL DEFAULT 0,
    nameblob  bytea,
    CONSTRAINT conditionsformat_user_nom_cat UNIQUE (iduser_id, nom, cat)
);
