-- Exercises, the program's server-side context and the work sessions of users.
--
-- The program keeps named values in its PostgreSQL session ("velmor." + key in lower case, for
-- the whole session): CODEPERIODE, the current exercise; IDCESSION, the user's work session;
-- and the defaults that settings pages mark (CATARTICLE_DEFAULT, CATCLIENT_DEFAULT,
-- CATPRIX_DEFAULT, REGLEMENT_DEFAULT). The functions below read them.

CREATE TABLE IF NOT EXISTS periodeclotures (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS nom text NOT NULL DEFAULT '';
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS datedeb timestamp;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS datefin timestamp;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS actif boolean NOT NULL DEFAULT false;
ALTER TABLE periodeclotures ADD COLUMN IF NOT EXISTS cloture boolean NOT NULL DEFAULT false;

-- A value of the context as text; NULL when unset or empty.
CREATE OR REPLACE FUNCTION public.get_context(name text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('velmor.' || lower(name), true), '')
$$;

-- The current exercise and work session as ids; NULL when unset or not an id.
CREATE OR REPLACE FUNCTION public.get_current_period_id() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(btrim(public.get_context('CODEPERIODE')), '')::uuid;
EXCEPTION WHEN invalid_text_representation THEN
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION public.get_current_cession_id() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(btrim(public.get_context('IDCESSION')), '')::uuid;
EXCEPTION WHEN invalid_text_representation THEN
    RETURN NULL;
END
$$;

-- Field-sales work sessions: situation 0 new, 1 in progress, 2 closed by the user, 3 closed by
-- the controller. Documents and visits refer to them by idcession_id.
CREATE TABLE IF NOT EXISTS sessioncontrol (
    id              uuid PRIMARY KEY DEFAULT uuidv7(),
    iduser_id       uuid,
    codeperiode_id  uuid,
    noeud           varchar(50),
    nocession       varchar(50) NOT NULL DEFAULT '',
    utilisateur_id  uuid,
    mag_id          uuid,
    codeprospec_id  uuid,
    datedeb         timestamp,
    dateusercloture timestamp,
    datefin         timestamp,
    situation       integer DEFAULT 0,
    notecession     integer DEFAULT 0,
    observation     text,
    datecreation    timestamp NOT NULL DEFAULT localtimestamp,
    datemodif       timestamp
);
CREATE INDEX IF NOT EXISTS sessioncontrol_utilisateur ON sessioncontrol (utilisateur_id, codeperiode_id);

CREATE SCHEMA IF NOT EXISTS velmor_runtime;

-- The work session of the logged-in user in an exercise: the latest one still open (new or in
-- progress) for that exercise and store, otherwise a new one in progress from now. NULL when the
-- session's role is no user of the dossier.
CREATE OR REPLACE FUNCTION velmor_runtime.ouvrir_session_controle(p_codeperiode_id uuid, p_mag_id uuid,
                                                                  p_nocession text) RETURNS uuid
LANGUAGE plpgsql AS $$
DECLARE
    v_user  uuid := public.get_current_user_id();
    v_id    uuid;
    v_noeud text := '';
BEGIN
    IF v_user IS NULL OR p_codeperiode_id IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT s.id INTO v_id
    FROM sessioncontrol s
    WHERE s.utilisateur_id = v_user
      AND s.codeperiode_id = p_codeperiode_id
      AND coalesce(s.situation, 0) < 2
      AND s.mag_id IS NOT DISTINCT FROM p_mag_id
    ORDER BY s.datecreation DESC
    LIMIT 1;
    IF v_id IS NOT NULL THEN
        RETURN v_id;
    END IF;
    IF to_regprocedure('public.get_current_noeud()') IS NOT NULL THEN
        BEGIN
            EXECUTE 'SELECT public.get_current_noeud()::text' INTO v_noeud;
        EXCEPTION WHEN others THEN
            v_noeud := '';
        END;
    END IF;
    INSERT INTO sessioncontrol (iduser_id, codeperiode_id, noeud, nocession, utilisateur_id, mag_id, datedeb,
                                situation, notecession)
    VALUES (v_user, p_codeperiode_id, left(coalesce(v_noeud, ''), 50), left(coalesce(p_nocession, ''), 50),
            v_user, p_mag_id, localtimestamp, 1, 0)
    RETURNING id INTO v_id;
    RETURN v_id;
END
$$;
