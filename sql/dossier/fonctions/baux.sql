-- Rental contracts: numbering, the contracts list and the documents of a contract.

-- The next contract number of a category: its format ("BL#####" when blank) with the counter of
-- the current node; a preview reads the counter, a consuming call moves it.
CREATE OR REPLACE FUNCTION public.getlastnumbail(p_cat uuid, p_dt timestamptz, p_save boolean) RETURNS text
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_fmt text := coalesce((SELECT nullif(btrim(cb.fmtcode), '') FROM catbail cb WHERE cb.id = p_cat), 'BL#####');
    v_cnt integer;
BEGIN
    IF coalesce(p_save, false) THEN
        v_cnt := public.next_code_format(public.get_current_noeud(), v_fmt, 1, '', p_dt);
    ELSE
        v_cnt := public.compteur_lire(v_fmt, '', p_dt) + 1;
    END IF;
    RETURN public.fn_format_code(v_fmt, v_cnt, '', p_dt);
END
$$;

-- Rewrites the numbers of one lease category's live contracts under its format ("BL#####" when
-- blank): RECALCULCODEBAIL renumbers them 1, 2, … in the order of their numbers, AJUSTCODEBAIL
-- keeps each one's number under the format; the counter then stands at least at the highest
-- number written. Answer the contracts rewritten.
CREATE OR REPLACE FUNCTION public.recalculcodebail(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('baillocation', 'numbail', 'datebail', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'BL#####') FROM catbail c WHERE c.id = p_cat), true)
$$;

CREATE OR REPLACE FUNCTION public.ajustcodebail(p_cat uuid) RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT velmor_runtime.recoder_categorie('baillocation', 'numbail', 'datebail', p_cat,
        (SELECT coalesce(nullif(btrim(c.fmtcode), ''), 'BL#####') FROM catbail c WHERE c.id = p_cat), false)
$$;

-- The live documents linked to a contract, with what was paid and how long each has been due.
DROP FUNCTION IF EXISTS public.doclocations(uuid);

CREATE FUNCTION public.doclocations(p_bail uuid)
RETURNS TABLE (id uuid, numfact text, datefact timestamp, designation text, modereglement text,
               montantht double precision, remise double precision, tva double precision,
               timbre double precision, ttc double precision, montantpaye double precision,
               expirarion text, docannule text)
LANGUAGE sql STABLE AS $$
    SELECT f.id, f.numfact, f.datefact, f.designation, f.modereglement,
           f.montantht::double precision, f.remise::double precision, f.tva, f.timbre,
           f.ttc::double precision, f.montantpaye::double precision,
           CASE WHEN f.ttc - f.montantpaye <= 0 THEN 'Réglé'
                WHEN f.datefact::date >= current_date THEN 'Non échu'
                ELSE 'Échu depuis ' || (current_date - f.datefact::date)::text || ' jour(s)' END,
           CASE WHEN coalesce(f.metadata ->> 'annulreserv', '') IN ('O', 'true', '1') THEN 'O' ELSE 'N' END
    FROM facture f
    JOIN lien_baillocation_fact l ON l.codefact_id = f.id AND l.codebail_id = p_bail AND l.datesuppression IS NULL
    WHERE f.datesuppression IS NULL
    ORDER BY f.datefact, f.numfact
$$;

-- The contracts list. A contract belongs to a period when its contract date falls in it; the
-- days left count to the end of the contract (negative once expired), none for a terminated one.
-- A contract outlives the exercise it was made in, so the exercise does not filter.
DROP FUNCTION IF EXISTS public.docbaillocation(uuid, timestamptz, timestamptz, uuid, uuid, uuid, uuid, boolean);

CREATE FUNCTION public.docbaillocation(p_codecat uuid, p_datedeb timestamptz, p_datefin timestamptz,
                                       p_locataire uuid, p_notaire uuid, p_codeart uuid, p_codeperiode uuid,
                                       p_resiliation boolean)
RETURNS TABLE (datebail timestamp, numbail text, designation text, codeclient text, raisonsociale text,
               adresse text, datedeb timestamp, datefin timestamp, codenotaire text, perfact double precision,
               nomnotaire text, adrnotaire text, nbjoursrest double precision, dateresil timestamp,
               observation text, id uuid, categorie text, utilisateur text, noeud text,
               datecreation timestamp, datemodif timestamp, codecli uuid, codenot uuid)
LANGUAGE sql STABLE AS $$
    SELECT b.datebail, b.numbail::text, b.designation, c.codeclient, c.raisonsociale, c.adresse,
           b.datedeb, b.datefin, n.codeclient, b.perfact, n.raisonsociale, n.adresse,
           CASE WHEN b.dateresil IS NULL AND b.datefin IS NOT NULL
                THEN round(extract(epoch FROM b.datefin - localtimestamp)::numeric / 86400, 3)::double precision END,
           b.dateresil, b.observation, b.id, cb.categorie, u.username, b.noeud::text,
           b.datecreation, b.datemodif, b.locataire_id, b.notaire_id
    FROM baillocation b
    LEFT JOIN client c ON c.id = b.locataire_id
    LEFT JOIN client n ON n.id = b.notaire_id
    LEFT JOIN catbail cb ON cb.id = b.codecat_id
    LEFT JOIN utilisateurs u ON u.id = b.iduser_id
    WHERE b.datesuppression IS NULL
      AND (p_codecat IS NULL OR b.codecat_id = p_codecat)
      AND (p_datedeb IS NULL OR b.datebail >= p_datedeb)
      AND (p_datefin IS NULL OR b.datebail <= p_datefin)
      AND (p_locataire IS NULL OR b.locataire_id = p_locataire)
      AND (p_notaire IS NULL OR b.notaire_id = p_notaire)
      AND (p_codeart IS NULL OR b.codeartloc_id = p_codeart)
      AND (coalesce(p_resiliation, true) OR b.dateresil IS NULL)
    ORDER BY b.datebail, b.numbail
$$;
