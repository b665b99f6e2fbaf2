-- The home page: each user group's home model (usergroups.accueil, only the differences from the
-- built-in default home; NULL follows the default), the recent and favourite items of each user,
-- and the due dates that the "to handle" lists read through docecheancier.

ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS accueil jsonb;
ALTER TABLE usergroups ADD COLUMN IF NOT EXISTS datemodif timestamptz;

-- Articles and third parties as the recent items name them (their screens add their other columns).
CREATE TABLE IF NOT EXISTS article (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE article ADD COLUMN IF NOT EXISTS codearticle text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS designation text NOT NULL DEFAULT '';
ALTER TABLE article ADD COLUMN IF NOT EXISTS datesuppression timestamp;
ALTER TABLE client ADD COLUMN IF NOT EXISTS codeclient text NOT NULL DEFAULT '';

-- The group's stored home model of the connected user (one row, NULL when the group has none).
CREATE OR REPLACE FUNCTION public.accueil_lire() RETURNS TABLE (groupe jsonb)
LANGUAGE sql STABLE AS $$
    SELECT (SELECT g.accueil
              FROM public.utilisateurs u
              JOIN public.usergroups g ON g.id = u.usergroup_id
             WHERE u.id = public.get_current_user_id())
$$;

-- Recent and favourite items, per PostgreSQL role (each user logs in under a role of their own).
CREATE TABLE IF NOT EXISTS accueil_element (
    id          uuid PRIMARY KEY DEFAULT uuidv7(),
    utilisateur text NOT NULL DEFAULT current_user,
    nature      text NOT NULL CHECK (nature IN ('document', 'tiers', 'article')),
    objet_id    uuid NOT NULL,
    favori      boolean NOT NULL DEFAULT false,
    dateacces   timestamptz NOT NULL DEFAULT clock_timestamp(),
    UNIQUE (utilisateur, nature, objet_id)
);

CREATE OR REPLACE FUNCTION public.accueil_elements()
RETURNS TABLE (nature text, objet_id uuid, favori boolean, dateacces timestamptz)
LANGUAGE sql STABLE AS $$
    SELECT e.nature, e.objet_id, e.favori, e.dateacces
      FROM public.accueil_element e
     WHERE e.utilisateur = current_user
$$;

-- Notes the object as opened now.
CREATE OR REPLACE FUNCTION public.accueil_element_noter(p_nature text, p_objet uuid) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO public.accueil_element (nature, objet_id, dateacces)
    VALUES (lower(p_nature), p_objet, clock_timestamp())
    ON CONFLICT (utilisateur, nature, objet_id) DO UPDATE SET dateacces = EXCLUDED.dateacces
$$;

-- Sets or clears the favourite flag; an item not yet listed is added with it.
CREATE OR REPLACE FUNCTION public.accueil_element_favori(p_nature text, p_objet uuid, p_favori boolean)
RETURNS void
LANGUAGE sql AS $$
    INSERT INTO public.accueil_element (nature, objet_id, favori)
    VALUES (lower(p_nature), p_objet, coalesce(p_favori, false))
    ON CONFLICT (utilisateur, nature, objet_id) DO UPDATE SET favori = EXCLUDED.favori
$$;

CREATE OR REPLACE FUNCTION public.accueil_element_retirer(p_nature text, p_objet uuid) RETURNS void
LANGUAGE sql AS $$
    DELETE FROM public.accueil_element
     WHERE utilisateur = current_user AND nature = lower(p_nature) AND objet_id = p_objet
$$;

-- The instalments of payment schedules: a schedule is a document of kind 19 (codefact_id) tied to
-- the document it schedules by a link (lienfact: the scheduled document copied into the
-- schedule); each instalment has its due date, what is due and what was paid of it, and may point
-- to the payment document that paid it (codefactcolle_id).
CREATE TABLE IF NOT EXISTS echeances (id uuid PRIMARY KEY DEFAULT uuidv7());
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS iduser_id uuid;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS codefact_id uuid;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS dateecheance timestamp;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS datepaiement timestamp;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS montantdu numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS modereglement text;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS codereglement_id uuid;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS montantpaye numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS monaieversee numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS monaierendue numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS nordre integer NOT NULL DEFAULT 0;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS codefactcolle_id uuid;
ALTER TABLE echeances ADD COLUMN IF NOT EXISTS datesuppression timestamptz;
CREATE INDEX IF NOT EXISTS echeances_codefact ON echeances (codefact_id, nordre) WHERE datesuppression IS NULL;

-- One row per document with an unpaid instalment, for the third-party family of {"typeoper": 301
-- (clients) or 302 (suppliers)}: what remains to pay of its instalments and the state of its most
-- urgent due date (3 overdue, 2 due today, 1 due within "relance" days, 4 later). "relance"
-- defaults to 7. The document is the one the schedule schedules (the schedule itself when it is
-- tied to none).
CREATE OR REPLACE FUNCTION public.docecheancier(p jsonb)
RETURNS TABLE (id uuid, categorie text, numfact text, raisonsociale text, datefact timestamp,
               resteapayer numeric, etat integer, etatlib text)
LANGUAGE sql STABLE AS $$
    WITH par AS (
        SELECT (p ->> 'typeoper')::integer AS typeoper,
               coalesce((p ->> 'relance')::integer, 7) AS relance
    ), ech AS (
        SELECT coalesce(src.id, e.codefact_id) AS facture_id, e.montantdu - e.montantpaye AS reste,
               CASE WHEN e.dateecheance::date < current_date THEN 3
                    WHEN e.dateecheance::date = current_date THEN 2
                    WHEN e.dateecheance::date <= current_date + par.relance THEN 1
                    ELSE 4 END AS etat,
               e.dateecheance::date AS dateecheance
          FROM public.echeances e
          JOIN public.facture s ON s.id = e.codefact_id AND s.datesuppression IS NULL
          CROSS JOIN par
          LEFT JOIN LATERAL (
              SELECT lf.codefactcopie_id AS id
                FROM public.lienfact lf
                JOIN public.facture fs ON fs.id = lf.codefactcopie_id AND fs.datesuppression IS NULL
               WHERE lf.codefactcolle_id = e.codefact_id AND lf.datesuppression IS NULL
               ORDER BY lf.datecreation, lf.id
               LIMIT 1) src ON true
         WHERE e.datesuppression IS NULL AND e.dateecheance IS NOT NULL AND e.montantdu - e.montantpaye > 0
    ), doc AS (
        SELECT ech.facture_id, sum(ech.reste) AS reste,
               max(CASE WHEN ech.etat = 4 THEN 0 ELSE ech.etat END) AS pire,
               min(ech.dateecheance) FILTER (WHERE ech.etat <> 4) AS premiere
          FROM ech
         GROUP BY ech.facture_id
    )
    SELECT f.id, coalesce(c.categorie, ''), f.numfact, coalesce(t.raisonsociale, ''), f.datefact,
           doc.reste,
           CASE WHEN doc.pire = 0 THEN 4 ELSE doc.pire END,
           CASE doc.pire
               WHEN 3 THEN 'En retard depuis le ' || to_char(doc.premiere, 'DD/MM/YYYY')
               WHEN 2 THEN 'Échéance aujourd''hui'
               WHEN 1 THEN 'Échéance le ' || to_char(doc.premiere, 'DD/MM/YYYY')
               ELSE 'À venir' END
      FROM doc
      JOIN public.facture f ON f.id = doc.facture_id AND f.datesuppression IS NULL
      LEFT JOIN public.catfacture c ON c.id = f.codecat_id
      LEFT JOIN public.client t ON t.id = f.codecli_id
     WHERE f.typex IN (SELECT d.typex FROM public.typeoperdoc d, par WHERE d.typeopercli = par.typeoper)
$$;
