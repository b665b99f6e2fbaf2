-- Bank reconciliation: the validated entries of a reconcilable bank account compared with the
-- bank's statements. Entries are pointed on a statement; a statement is validated, and frozen,
-- only when its final balance equals the balance of the pointed entries up to its date. The
-- bank-fee operation is made here as a draft of a bank journal. Every rule is checked here (the
-- rights, the closed exercise, the account, the frozen statements), whatever the window allowed.

-- The validated entries of account p_compte in exercise p_periode dated up to p_date (null: no
-- limit), each with the statement it is pointed on.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_rapproch_ecritures(p_periode uuid, p_compte text, p_date date)
RETURNS TABLE (ecriture_id uuid, piece_id uuid, date_comptable date, journal text, numero text,
               document text, libelle text, ordre integer, debit numeric, credit numeric, releve_id uuid,
               reference_releve text, date_releve date, valide boolean)
LANGUAGE sql STABLE AS $$
    SELECT e.id, e.piece_id, p.date_comptable, coalesce(j.codejournal, ''), p.numero,
           coalesce(f.numfact, ''), e.libelle, e.ordre, e.debit, e.credit, r.id, r.reference,
           r.date_releve, r.valide
    FROM comptaecritures e
    JOIN comptapieces p ON p.id = e.piece_id
    LEFT JOIN comptajournaux j ON j.id = p.journal_id
    LEFT JOIN facture f ON f.id = p.document_id
    LEFT JOIN comptareleves_ecritures re ON re.ecriture_id = e.id
    LEFT JOIN comptareleves r ON r.id = re.releve_id
    WHERE e.compte = p_compte
      AND p.statut = 'validee'
      AND p.periode_id = p_periode
      AND (p_date IS NULL OR p.date_comptable <= p_date)
$$;

-- The account p_compte when it is an active reconcilable account, else the refusal.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_rapproch_compte(p_compte text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_compte text := btrim(coalesce(p_compte, ''));
BEGIN
    IF v_compte = '' THEN
        RAISE EXCEPTION 'Choisissez le compte bancaire à rapprocher.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM comptacomptes WHERE cpnumero = v_compte AND actif AND estrapprochable) THEN
        RAISE EXCEPTION 'Le compte % n''est pas un compte bancaire rapprochable actif.', v_compte;
    END IF;
    RETURN v_compte;
END
$$;

-- The exercise p_periode (null: the session's) when its accounting is open, else the refusal.
CREATE OR REPLACE FUNCTION velmor_runtime.compta_rapproch_exercice(p_periode uuid) RETURNS periodeclotures
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v periodeclotures;
BEGIN
    SELECT * INTO v FROM periodeclotures WHERE id = coalesce(p_periode, public.get_current_period_id());
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Exercice comptable introuvable.';
    END IF;
    IF v.compta_cloture THEN
        RAISE EXCEPTION 'L''exercice « % » est clôturé en comptabilité : ses rapprochements sont figés.', v.nom;
    END IF;
    RETURN v;
END
$$;

-- The accounts the reconciliation offers: [{cpnumero, libelle}] of the active reconcilable
-- accounts, by number.
CREATE OR REPLACE FUNCTION public.compta_rapproch_comptes() RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    RETURN coalesce((
        SELECT jsonb_agg(jsonb_build_object('cpnumero', c.cpnumero,
                                            'libelle', c.cpnumero || ' - ' || c.libcompte)
                         ORDER BY c.cpnumero)
        FROM comptacomptes c WHERE c.actif AND c.estrapprochable), '[]'::jsonb);
END
$$;

-- The state of the reconciliation of account p_compte in exercise p_periode at p_date_releve
-- (null: no date limit) against a statement balance: {lignes: [{ecriture_id, piece_id,
-- date_comptable, journal, numero, document, libelle, debit, credit, etat, reference_releve,
-- date_releve, pointee}], solde_comptable, solde_pointe, non_pointe_debit, non_pointe_credit,
-- solde_releve, ecart, equilibre, cloture, nb_pointees, nb_non_pointees}. The balances are
-- debits less credits of the entries up to the date (the bank's balance as the books see it);
-- the difference is the statement's balance less the pointed balance. p_filtre ('toutes',
-- 'non_pointees', 'pointees') chooses the lines only, never the totals.
CREATE OR REPLACE FUNCTION public.compta_rapproch_etat(p_periode uuid, p_compte text, p_date_releve date,
                                                       p_solde_releve numeric, p_filtre text)
RETURNS jsonb
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_periode uuid := coalesce(p_periode, public.get_current_period_id());
    v_compte  text := btrim(coalesce(p_compte, ''));
    v_filtre  text := coalesce(nullif(btrim(p_filtre), ''), 'toutes');
    v_solde   numeric := round(coalesce(p_solde_releve, 0), 2);
    v_clos    boolean;
    t         record;
BEGIN
    IF NOT public.compta_droit('consulter') THEN
        RAISE EXCEPTION 'Consultation comptable interdite pour ce groupe.';
    END IF;
    IF v_filtre NOT IN ('toutes', 'non_pointees', 'pointees') THEN
        RAISE EXCEPTION 'Filtre de rapprochement inconnu : %.', p_filtre;
    END IF;
    SELECT pc.compta_cloture IS TRUE INTO v_clos FROM periodeclotures pc WHERE pc.id = v_periode;
    -- The entries once; the totals over every one, the lines through the filter. The lines are
    -- rows turned into one array at the end, which is much cheaper than an array built object by
    -- object on a busy account.
    WITH l AS MATERIALIZED (
        SELECT * FROM velmor_runtime.compta_rapproch_ecritures(v_periode, v_compte, p_date_releve))
    SELECT (SELECT coalesce(to_jsonb(array_agg(x ORDER BY x.date_comptable, x.numero, x.ecriture_id)), '[]'::jsonb)
            FROM (SELECT e.ecriture_id::text AS ecriture_id,
                         e.piece_id::text AS piece_id,
                         to_char(e.date_comptable, 'YYYY-MM-DD') AS date_comptable,
                         e.journal, e.numero, e.document, e.libelle,
                         velmor_runtime.compta_montant_texte(e.debit) AS debit,
                         velmor_runtime.compta_montant_texte(e.credit) AS credit,
                         CASE WHEN e.releve_id IS NULL THEN 'Non pointée'
                              WHEN e.valide THEN 'Rapprochée' ELSE 'Pointée' END AS etat,
                         coalesce(e.reference_releve, '') AS reference_releve,
                         coalesce(to_char(e.date_releve, 'YYYY-MM-DD'), '') AS date_releve,
                         e.releve_id IS NOT NULL AS pointee
                  FROM l e
                  WHERE v_filtre = 'toutes'
                     OR (v_filtre = 'pointees' AND e.releve_id IS NOT NULL)
                     OR (v_filtre = 'non_pointees' AND e.releve_id IS NULL)) x) AS lignes,
           coalesce(sum(l.debit - l.credit), 0) AS solde,
           coalesce(sum(l.debit - l.credit) FILTER (WHERE l.releve_id IS NOT NULL), 0) AS pointe,
           coalesce(sum(l.debit) FILTER (WHERE l.releve_id IS NULL), 0) AS np_debit,
           coalesce(sum(l.credit) FILTER (WHERE l.releve_id IS NULL), 0) AS np_credit,
           count(*) FILTER (WHERE l.releve_id IS NOT NULL) AS nb_pointees,
           count(*) FILTER (WHERE l.releve_id IS NULL) AS nb_non_pointees
    INTO t
    FROM l;
    RETURN jsonb_build_object(
        'lignes', t.lignes,
        'solde_comptable', velmor_runtime.compta_montant_texte(t.solde),
        'solde_pointe', velmor_runtime.compta_montant_texte(t.pointe),
        'non_pointe_debit', velmor_runtime.compta_montant_texte(t.np_debit),
        'non_pointe_credit', velmor_runtime.compta_montant_texte(t.np_credit),
        'solde_releve', velmor_runtime.compta_montant_texte(v_solde),
        'ecart', velmor_runtime.compta_montant_texte(v_solde - t.pointe),
        'equilibre', v_solde - t.pointe = 0,
        'cloture', coalesce(v_clos, false),
        'nb_pointees', t.nb_pointees,
        'nb_non_pointees', t.nb_non_pointees);
END
$$;

-- Points the entries p_ecritures on the statement p_reference of account p_compte (created, or
-- given the date and balance sent while it is not validated) and, with p_valider, validates the
-- statement: its final balance must equal the balance of the entries pointed up to its date
-- (the difference the state shows), then the statement and its entries are frozen. Answers
-- {releve_id, reference, date_releve, nombre_pointees, ecart, valide}.
CREATE OR REPLACE FUNCTION public.compta_rapproch_enregistrer(p_periode uuid, p_compte text, p_reference text,
                                                              p_date_releve date, p_solde_releve numeric,
                                                              p_ecritures uuid[], p_valider boolean)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_exo       periodeclotures;
    v_compte    text;
    v_reference text := btrim(coalesce(p_reference, ''));
    v_solde     numeric := round(coalesce(p_solde_releve, 0), 2);
    v_ids       uuid[];
    v_trouves   integer;
    v_releve    comptareleves;
    v_pointe    numeric;
    v_ecart     numeric;
    r           record;
BEGIN
    IF NOT public.compta_droit('lettrer') THEN
        RAISE EXCEPTION 'Rapprochement bancaire non autorisé pour ce groupe.';
    END IF;
    v_exo := velmor_runtime.compta_rapproch_exercice(p_periode);
    v_compte := velmor_runtime.compta_rapproch_compte(p_compte);
    IF v_reference = '' THEN
        RAISE EXCEPTION 'Saisissez une référence de relevé bancaire (ex. REL-2026-03).';
    END IF;
    IF p_date_releve IS NULL THEN
        RAISE EXCEPTION 'Renseignez la date du relevé.';
    END IF;

    SELECT * INTO v_releve FROM comptareleves WHERE compte = v_compte AND reference = v_reference FOR UPDATE;
    IF FOUND THEN
        IF v_releve.valide THEN
            RAISE EXCEPTION 'Le relevé « % » est déjà validé : il est figé.', v_reference;
        END IF;
        IF v_releve.periode_id <> v_exo.id THEN
            RAISE EXCEPTION 'Le relevé « % » appartient à un autre exercice.', v_reference;
        END IF;
        UPDATE comptareleves SET date_releve = p_date_releve, solde_releve = v_solde, datemodif = now()
        WHERE id = v_releve.id RETURNING * INTO v_releve;
    ELSE
        INSERT INTO comptareleves (compte, reference, periode_id, date_releve, solde_releve)
        VALUES (v_compte, v_reference, v_exo.id, p_date_releve, v_solde)
        RETURNING * INTO v_releve;
    END IF;

    -- The entries: validated, of this account and exercise, dated up to the statement, and not
    -- pointed on another statement.
    SELECT coalesce(array_agg(DISTINCT x), '{}') INTO v_ids FROM unnest(coalesce(p_ecritures, '{}')) x
    WHERE x IS NOT NULL;
    PERFORM 1 FROM comptaecritures e WHERE e.id = ANY (v_ids) ORDER BY e.id FOR UPDATE;
    GET DIAGNOSTICS v_trouves = ROW_COUNT;
    IF v_trouves <> cardinality(v_ids) THEN
        RAISE EXCEPTION 'Écriture comptable introuvable : rechargez la liste.';
    END IF;
    SELECT p.numero, e.compte, p.statut, p.periode_id, p.date_comptable INTO r
    FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id
    WHERE e.id = ANY (v_ids)
      AND (e.compte <> v_compte OR p.statut <> 'validee' OR p.periode_id <> v_exo.id
           OR p.date_comptable > p_date_releve)
    ORDER BY p.date_comptable, p.numero LIMIT 1;
    IF FOUND THEN
        IF r.compte <> v_compte THEN
            RAISE EXCEPTION 'L''écriture de la pièce % n''est pas sur le compte %.', r.numero, v_compte;
        ELSIF r.statut <> 'validee' THEN
            RAISE EXCEPTION 'Seules les écritures validées se pointent (pièce %).', r.numero;
        ELSIF r.periode_id <> v_exo.id THEN
            RAISE EXCEPTION 'L''écriture de la pièce % appartient à un autre exercice.', r.numero;
        ELSE
            RAISE EXCEPTION 'L''écriture de la pièce % est datée du %, après le relevé du %.', r.numero,
                to_char(r.date_comptable, 'DD/MM/YYYY'), to_char(p_date_releve, 'DD/MM/YYYY');
        END IF;
    END IF;
    SELECT p.numero, rl.reference INTO r
    FROM comptareleves_ecritures re
    JOIN comptareleves rl ON rl.id = re.releve_id
    JOIN comptaecritures e ON e.id = re.ecriture_id
    JOIN comptapieces p ON p.id = e.piece_id
    WHERE re.ecriture_id = ANY (v_ids) AND re.releve_id <> v_releve.id
    ORDER BY p.date_comptable, p.numero LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'L''écriture de la pièce % est déjà pointée sur le relevé « % ».', r.numero, r.reference;
    END IF;
    INSERT INTO comptareleves_ecritures (ecriture_id, releve_id)
    SELECT x, v_releve.id FROM unnest(v_ids) x
    ON CONFLICT (ecriture_id) DO NOTHING;

    SELECT coalesce(sum(e.debit - e.credit) FILTER (WHERE e.releve_id IS NOT NULL), 0) INTO v_pointe
    FROM velmor_runtime.compta_rapproch_ecritures(v_exo.id, v_compte, p_date_releve) e;
    v_ecart := v_solde - v_pointe;
    IF p_valider THEN
        IF v_ecart <> 0 THEN
            RAISE EXCEPTION 'Écart de rapprochement de % : la validation exige un écart nul (solde du relevé %, solde pointé %).',
                velmor_runtime.compta_montant_texte(v_ecart), velmor_runtime.compta_montant_texte(v_solde),
                velmor_runtime.compta_montant_texte(v_pointe);
        END IF;
        UPDATE comptareleves
        SET valide = true, valide_le = now(), datemodif = now(),
            valide_utilisateur = coalesce((SELECT nullif(u.nom, '') FROM utilisateurs u
                                           WHERE u.id = public.get_current_user_id()), session_user)
        WHERE id = v_releve.id RETURNING * INTO v_releve;
    END IF;
    RETURN jsonb_build_object(
        'releve_id', v_releve.id::text,
        'reference', v_releve.reference,
        'date_releve', to_char(v_releve.date_releve, 'YYYY-MM-DD'),
        'nombre_pointees', (SELECT count(*) FROM comptareleves_ecritures WHERE releve_id = v_releve.id),
        'ecart', velmor_runtime.compta_montant_texte(v_ecart),
        'valide', v_releve.valide);
END
$$;

-- Unpoints the entries p_ecritures (those not pointed are left as they are); the entries of a
-- validated statement, or of a closed exercise, stay. Answers {nombre}.
CREATE OR REPLACE FUNCTION public.compta_rapproch_depointer(p_ecritures uuid[]) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    r   record;
    v_n integer;
BEGIN
    IF NOT public.compta_droit('lettrer') THEN
        RAISE EXCEPTION 'Rapprochement bancaire non autorisé pour ce groupe.';
    END IF;
    PERFORM 1 FROM comptareleves rl
    WHERE rl.id IN (SELECT re.releve_id FROM comptareleves_ecritures re WHERE re.ecriture_id = ANY (p_ecritures))
    ORDER BY rl.id FOR UPDATE;
    SELECT p.numero, rl.reference, rl.valide, pc.nom, pc.compta_cloture INTO r
    FROM comptareleves_ecritures re
    JOIN comptareleves rl ON rl.id = re.releve_id
    JOIN periodeclotures pc ON pc.id = rl.periode_id
    JOIN comptaecritures e ON e.id = re.ecriture_id
    JOIN comptapieces p ON p.id = e.piece_id
    WHERE re.ecriture_id = ANY (p_ecritures) AND (rl.valide OR pc.compta_cloture)
    ORDER BY p.date_comptable, p.numero LIMIT 1;
    IF FOUND THEN
        IF r.compta_cloture THEN
            RAISE EXCEPTION 'L''exercice « % » est clôturé en comptabilité : ses rapprochements sont figés.', r.nom;
        END IF;
        RAISE EXCEPTION 'L''écriture de la pièce % appartient au relevé validé « % » : son pointage est figé.',
            r.numero, r.reference;
    END IF;
    DELETE FROM comptareleves_ecritures WHERE ecriture_id = ANY (p_ecritures);
    GET DIAGNOSTICS v_n = ROW_COUNT;
    RETURN jsonb_build_object('nombre', v_n);
END
$$;

-- The draft operation of bank fees on account p_compte_banque at p_date: p_compte_charge (627
-- when empty) in debit for the net amount, 44566 in debit for the VAT when there is some, the
-- bank in credit for the total, in journal p_journal or the first bank journal (type 3). It is a
-- draft entered by hand, numbered now, that the manual entry opens and validates. Answers
-- {piece_id, numero, montant_ht, tva, montant_ttc}.
CREATE OR REPLACE FUNCTION public.compta_rapproch_generer_od_frais(p_periode uuid, p_compte_banque text,
                                                                   p_date date, p_libelle text, p_montant numeric,
                                                                   p_compte_charge text, p_tva numeric,
                                                                   p_journal uuid)
RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    v_exo     periodeclotures;
    v_banque  text;
    v_charge  text := coalesce(nullif(btrim(p_compte_charge), ''), '627');
    v_ht      numeric := round(coalesce(p_montant, 0), 2);
    v_tva     numeric := round(coalesce(p_tva, 0), 2);
    v_libelle text := coalesce(nullif(btrim(p_libelle), ''), 'Frais bancaires');
    v_journal uuid;
    v_numero  text;
    v_piece   uuid;
    v_lignes  jsonb;
    c         text;
BEGIN
    IF NOT public.compta_droit('generer') THEN
        RAISE EXCEPTION 'Génération comptable non autorisée pour ce groupe.';
    END IF;
    v_exo := velmor_runtime.compta_rapproch_exercice(p_periode);
    v_banque := velmor_runtime.compta_rapproch_compte(p_compte_banque);
    IF v_ht <= 0 THEN
        RAISE EXCEPTION 'Le montant HT des frais doit être strictement positif.';
    END IF;
    IF v_tva < 0 THEN
        RAISE EXCEPTION 'Le montant de TVA déductible ne peut pas être négatif.';
    END IF;
    IF p_date IS NULL THEN
        RAISE EXCEPTION 'Renseignez la date comptable.';
    END IF;
    PERFORM velmor_runtime.compta_controler_exercice(v_exo.id, p_date, false);
    FOREACH c IN ARRAY CASE WHEN v_tva > 0 THEN ARRAY[v_charge, '44566'] ELSE ARRAY[v_charge] END LOOP
        IF NOT EXISTS (SELECT 1 FROM comptacomptes WHERE cpnumero = c AND actif) THEN
            RAISE EXCEPTION 'Le compte % est absent du plan comptable ou inactif.', c;
        END IF;
    END LOOP;
    IF p_journal IS NOT NULL THEN
        SELECT id INTO v_journal FROM comptajournaux WHERE id = p_journal;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Journal comptable introuvable.';
        END IF;
    ELSE
        SELECT id INTO v_journal FROM comptajournaux WHERE typex = 3 ORDER BY codejournal, id LIMIT 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Aucun journal de banque (type 3) : créez-en un dans les paramètres de la comptabilité.';
        END IF;
    END IF;

    v_numero := velmor_runtime.compta_numero_suivant(v_journal, v_exo.id);
    INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, libelle, statut, saisie, iduser_id)
    VALUES (v_exo.id, v_journal, v_numero, p_date, v_libelle, 'brouillon', true, public.get_current_user_id())
    RETURNING id INTO v_piece;
    v_lignes := jsonb_build_array(jsonb_build_object('compte', v_charge, 'libelle', v_libelle,
                                                     'debit', v_ht::text, 'credit', '0'));
    IF v_tva > 0 THEN
        v_lignes := v_lignes || jsonb_build_array(jsonb_build_object(
            'compte', '44566', 'libelle', 'TVA déductible sur frais bancaires', 'debit', v_tva::text, 'credit', '0'));
    END IF;
    v_lignes := v_lignes || jsonb_build_array(jsonb_build_object(
        'compte', v_banque, 'libelle', v_libelle, 'debit', '0', 'credit', (v_ht + v_tva)::text));
    PERFORM velmor_runtime.compta_ecrire_lignes(v_piece, v_libelle, v_lignes);
    RETURN jsonb_build_object('piece_id', v_piece::text, 'numero', v_numero,
                              'montant_ht', velmor_runtime.compta_montant_texte(v_ht),
                              'tva', velmor_runtime.compta_montant_texte(v_tva),
                              'montant_ttc', velmor_runtime.compta_montant_texte(v_ht + v_tva));
END
$$;
