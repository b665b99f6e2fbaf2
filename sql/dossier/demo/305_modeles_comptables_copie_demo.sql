-- A fourth demo posting model, saved as the settings page saves a copy of a library type: the
-- sales without VAT on the demo invoice category, left inactive as every copy starts.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM comptapiecesmodel WHERE libelle = 'Vente de marchandises sans TVA') THEN
        PERFORM public.compta_enregistrer_modele(NULL, '', 'Vente de marchandises sans TVA',
    '0190a1b2-0070-7000-8001-000000000001', '0190a1b2-0275-7000-8001-000000000001', false,
    '[{"libelle": "Tiers", "portee": "document", "source_compte": "fixe", "cpnumero": "411",
       "source_auxiliaire": "client", "cpauxilier": "", "sens": "D", "formule": "DOCUMENT.TTC"},
      {"libelle": "Base HT nette de remise globale", "portee": "article", "source_compte": "fixe",
       "cpnumero": "700", "source_auxiliaire": "aucun", "cpauxilier": "", "sens": "C",
       "formule": "LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)"},
      {"libelle": "Taxes enregistrées", "portee": "document", "source_compte": "fixe", "cpnumero": "4471",
       "source_auxiliaire": "aucun", "cpauxilier": "", "sens": "C", "formule": "DOCUMENT.TAXE"},
      {"libelle": "Timbre enregistré", "portee": "document", "source_compte": "fixe", "cpnumero": "4421",
       "source_auxiliaire": "aucun", "cpauxilier": "", "sens": "C", "formule": "DOCUMENT.TIMBRE"}]'::jsonb);
    END IF;
END
$$;
