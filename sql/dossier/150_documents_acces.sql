-- Opening documents from anywhere, transfers and payments from documents, document commands.
--
-- doclienfacture.flgclientdiff: a link category that accepts documents of different third
-- parties in one transfer. doccomptecli: which payment categories (catfact_id) serve an account
-- category of third parties (codecat_id). client.mag_id names the store a store-kind third party
-- (typex 4) stands for. The instalments of payment schedules (echeances) are described with their
-- table (100_accueil.sql).

ALTER TABLE doclienfacture ADD COLUMN IF NOT EXISTS flgclientdiff boolean NOT NULL DEFAULT false;

CREATE TABLE IF NOT EXISTS doccomptecli (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS codecat_id uuid;
ALTER TABLE doccomptecli ADD COLUMN IF NOT EXISTS catfact_id uuid;
CREATE INDEX IF NOT EXISTS doccomptecli_codecat ON doccomptecli (codecat_id);

CREATE TABLE IF NOT EXISTS client (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE client ADD COLUMN IF NOT EXISTS mag_id uuid;
ALTER TABLE client ADD COLUMN IF NOT EXISTS datecreation timestamptz NOT NULL DEFAULT now();

CREATE INDEX IF NOT EXISTS echeances_codefactcolle ON echeances (codefactcolle_id) WHERE datesuppression IS NULL;

-- Balance of a third party in an exercise before a date: what its sales documents left unpaid,
-- less what its purchase documents left unpaid, less its payments received, plus the payments
-- made to it. One row, one column. The account category is accepted for the callers' sake; this
-- dossier keeps one account per third party.
CREATE OR REPLACE FUNCTION public.calsoldecli(p_codeperiode uuid, p_catcompte uuid, p_codecli uuid,
                                              p_datefin timestamp)
RETURNS TABLE (solde numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(CASE
               WHEN f.typex IN (1, 2, 22, 26, 29, 32) THEN f.ttc - f.montantpaye
               WHEN f.typex IN (3, 4, 30) THEN f.montantpaye - f.ttc
               WHEN f.typex = 13 THEN -f.ttc
               WHEN f.typex = 14 THEN f.ttc
               ELSE 0 END), 0)::numeric
      FROM public.facture f
     WHERE f.codecli_id = p_codecli
       AND f.datesuppression IS NULL
       AND (p_codeperiode IS NULL OR f.codeperiode_id = p_codeperiode)
       AND (p_datefin IS NULL OR f.datefact < p_datefin)
$$;
