// The posting engine on a real dossier: the lines a sales model gives for an invoice (third
// party, HT net of the global discount per line, VAT per rate, taxes, stamp) and for a credit note
// of negative amounts, the options of the simulation, the formulas' grammar, the line errors that
// block a draft, and the drafts' life: fingerprint, regeneration, reversal and replacement.

#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaModelesFixture.h"

#include <gtest/gtest.h>

namespace {

// Wraps the engine's functions so that a test reads as calls and short texts: a preview becomes a
// list of lines, a save returns its JSON, and a refusal becomes its message.
class ComptaModelesSql : public ComptaModelesDossierTest {
protected:
    // Without a choice for negative amounts, the preview used before a save is called and the VAT
    // flag is ignored. To get gross VAT a test must therefore also pass a choice, as the first
    // test does with "inverser".
    TJsonValue Apercu(const char *ADocument, const QString &ANegatifs = {}, bool ATvaNette = true) {
        const QString texte =
            ANegatifs.isEmpty()
                ? Appeler(QStringLiteral("SELECT public.compta_preparer_brouillon(:d,:m,:p)::text"),
                          {{"d", QLatin1String(ADocument)},
                           {"m", QLatin1String(Modele)},
                           {"p", QLatin1String(POuvert)}})
                : Appeler(
                      QStringLiteral(
                          "SELECT public.compta_previsualiser_document(:d,:m,:p,:n,:t::text::boolean)::text"),
                      {{"d", QLatin1String(ADocument)},
                       {"m", QLatin1String(Modele)},
                       {"p", QLatin1String(POuvert)},
                       {"n", ANegatifs},
                       {"t", ATvaNette ? QStringLiteral("true") : QStringLiteral("false")}});
        return ComptaJson::Lire(texte);
    }
    // The lines of the first model as "compte/auxiliaire D|C montant [erreur]".
    static QStringList Lignes(const TJsonValue &AApercu) {
        // Reads the first model of the answer alone.
        QStringList r;
        for (const TJsonValue &l : AApercu.at("modeles").at(0).at("lignes")) {
            const QString debit = ComptaJson::Texte(l, "debit");
            // A line without a debit is written as a credit. A line in error has neither amount,
            // hence the two spaces in "/ C  [Aucun compte ...]", which the expected texts must
            // keep.
            QString t = ComptaJson::Texte(l, "compte") + u'/' + ComptaJson::Texte(l, "auxiliaire") +
                        (debit.isEmpty() ? QStringLiteral(" C ") + ComptaJson::Texte(l, "credit")
                                         : QStringLiteral(" D ") + debit);
            if (!ComptaJson::Texte(l, "erreur").isEmpty())
                t += QStringLiteral(" [") + ComptaJson::Texte(l, "erreur") + u']';
            r << t;
        }
        return r;
    }
    // An empty fingerprint asks for no comparison with an earlier preview. The token matters for a
    // regeneration, where it must be the current one of the piece.
    QString Enregistrer(const char *ADocument, const QString &AEmpreinte, bool ARegenerer = false,
                        const QString &AVersion = {}) {
        return Appeler(
            QStringLiteral(
                "SELECT public.compta_enregistrer_brouillon(:d,:m,:p,:e,NULL,:r::text::boolean,:v)::text"),
            {{"d", QLatin1String(ADocument)},
             {"m", QLatin1String(Modele)},
             {"p", QLatin1String(POuvert)},
             {"e", AEmpreinte},
             {"r", ARegenerer ? QStringLiteral("true") : QStringLiteral("false")},
             {"v", AVersion}});
    }
    // Turns a refusal into the text the user would read, so that it can be compared like any
    // value. When nothing is thrown the result is "(accepté)", which makes an unexpected success
    // visible in the failure.
    QString Refus(const std::function<void()> &AAppel) {
        try {
            AAppel();
        } catch (const Exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("(accepté)");
    }
};

TEST_F(ComptaModelesSql, SalesInvoiceGivesABalancedPieceAndEachOptionItsLines) {
    const TJsonValue a = Apercu(Facture);
    // The global discount is 100 / 1000 = 0.1, so the lines give 600 x 0.9 = 540 and 400 x 0.9 =
    // 360. VAT is grouped by rate, the 9 % first: 36 x 0.9 = 32.40 and 114 x 0.9 = 102.60. The
    // credits, 540 + 360 + 32.40 + 102.60 + 10 + 5, equal the debit of 1050.
    EXPECT_EQ(Lignes(a), (QStringList{"411/C001 D 1050.00", "700/ C 540.00", "700/ C 360.00", "4457/ C 32.40",
                                      "4457/ C 102.60", "4471/ C 10.00", "4421/ C 5.00"}));
    const TJsonValue &m = a.at("modeles").at(0);
    EXPECT_EQ(ComptaJson::Texte(m, "total_debit"), QStringLiteral("1050.00"));
    // The gap is the debits less the credits; the gross VAT case below shows its sign.
    EXPECT_EQ(ComptaJson::Texte(m, "ecart"), QStringLiteral("0.00"));
    EXPECT_EQ(ComptaJson::Texte(m, "erreurs"), QStringLiteral("0"));
    EXPECT_EQ(ComptaJson::Texte(a, "arrondi_applique"), QStringLiteral("true"));
    EXPECT_EQ(ComptaJson::Texte(a.at("document"), "numero"), QStringLiteral("FV-0001"));
    EXPECT_EQ(ComptaJson::Texte(a.at("document"), "tiers"), QStringLiteral("SARL Alpha Négoce"));
    // Gross VAT is the lines' own, unrounded, and no longer balances.
    const TJsonValue brute = Apercu(Facture, QStringLiteral("inverser"), false);
    // Skips the third party and the two base lines to reach the VAT lines.
    EXPECT_EQ(Lignes(brute).mid(3, 2), (QStringList{"4457/ C 36", "4457/ C 114"}));
    // Gross VAT is 150 instead of 135, so the credits reach 1065 against a debit of 1050 and the
    // gap is -15.
    EXPECT_EQ(ComptaJson::Texte(brute.at("modeles").at(0), "ecart"), QStringLiteral("-15.00"));
    EXPECT_EQ(ComptaJson::Texte(brute, "arrondi_applique"), QStringLiteral("false"));
}

TEST_F(ComptaModelesSql, CreditNoteNegativeAmountsInvertedOrKept) {
    // A negative amount changes side and loses its sign: the debit rule on -238 gives a credit of
    // 238. There are three lines, not five, because the taxes and the stamp of this credit note
    // are zero and give none.
    EXPECT_EQ(Lignes(Apercu(Avoir)).join(u'|').toStdString(),
              "411/C001 C 238.00|700/ D 200.00|4457/ D 38.00");
    // Kept amounts stay on the side of their rule with their sign, and this simulation writes them
    // without the two decimals of the prepared draft.
    EXPECT_EQ(Lignes(Apercu(Avoir, QStringLiteral("conserver"))).join(u'|').toStdString(),
              "411/C001 D -238|700/ C -200|4457/ C -38");
}

TEST_F(ComptaModelesSql, EachSourceGivesItsAccountAndTextsComeBackIntact) {
    // A client category, a payment mode's treasury, the document's own accounts, and two
    // articles: one with its accounts and a label of quotes and a tab, one with none.
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO catclient (id, categorie, typex, cpnumero) VALUES "
            "('0190a1b2-0c04-7000-8000-000000000011', "
            "'Grossistes', 1, '4111');"
            "UPDATE client SET codecat_id = '0190a1b2-0c04-7000-8000-000000000011';"
            "INSERT INTO tresorerie (id, typex, nocompte, cpnumero) VALUES "
            "('0190a1b2-0c04-7000-8000-000000000012', 1, "
            "'CAISSE', '531');"
            "INSERT INTO reglement (id, modereglement, codecompte_id) VALUES "
            "('0190a1b2-0c04-7000-8000-000000000013', "
            "'Espèces', '0190a1b2-0c04-7000-8000-000000000012');"
            "UPDATE facture SET codereglement_id = '0190a1b2-0c04-7000-8000-000000000013', montantpaye = 50, "
            "cpnumero = '467', cpauxilier = 'DOC\\1' WHERE numfact = 'FV-0001';"
            "INSERT INTO article (id, codearticle, designation, cpnumero) VALUES"
            " ('0190a1b2-0c04-7000-8000-000000000014', 'V6', E'Vis \"6 mm\"\\tinox', '7001'),"
            " ('0190a1b2-0c04-7000-8000-000000000015', '', E'Sans\\ncompte', '');"
            "INSERT INTO article_compta (article_id, cp_stock) VALUES "
            "('0190a1b2-0c04-7000-8000-000000000014', '300');"
            "UPDATE listfacture SET codeart_id = CASE nordre WHEN 1 THEN "
            "'0190a1b2-0c04-7000-8000-000000000014'::uuid "
            "ELSE '0190a1b2-0c04-7000-8000-000000000015'::uuid END;"
            "DELETE FROM comptaecrituresmodel;"
            "INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, "
            "source_compte, "
            "cpnumero, source_auxiliaire, cpauxilier, sens, script) VALUES"
            " ('%1', 1, 'Catégorie \"client\"', 1, 'categorie_client', '', 'document', '', 'D', "
            "'DOCUMENT.HT'),"
            " ('%1', 2, 'Trésorerie', 1, 'tresorerie', '', 'fixe', 'F\\2', 'C', 'DOCUMENT.MONTANT_PAYE'),"
            " ('%1', 3, 'Article', 2, 'article', '', 'aucun', '', 'C', 'LIGNE.HT'),"
            " ('%1', 4, 'Stock', 2, 'article_stock', '', 'client', '', 'D', 'LIGNE.QUANTITE * 10'),"
            " ('%1', 5, 'TVA', 3, 'tva', '', 'aucun', '', 'C', 'TVA.BASE * TVA.TAUX * 0.01'),"
            " ('%1', 6, 'Nul', 1, 'fixe', '700', 'aucun', '', 'C', '0 * DOCUMENT.HT');")
            .arg(QLatin1String(Modele)));
    // One preview covers all the sources set above, so a single list shows what each rule made of
    // the same invoice.
    const TJsonValue a = Apercu(Facture);
    QStringList lignes;
    for (const TJsonValue &l : a.at("modeles").at(0).at("lignes"))
        lignes << ComptaJson::Texte(l, "libelle") + u'|' + ComptaJson::Texte(l, "origine") + u'|' +
                      ComptaJson::Texte(l, "compte") + u'/' + ComptaJson::Texte(l, "auxiliaire") + u'|' +
                      ComptaJson::Texte(l, "debit") + u'|' + ComptaJson::Texte(l, "credit") + u'|' +
                      ComptaJson::Texte(l, "erreur");
    // Six rules give eight lines: two for the document, two for each of the article, stock and VAT
    // rules, and none for the last, whose amount is zero. The article without accounts and the 9 %
    // rate give errors with blank amounts, and the stock line still shows its auxiliary account.
    // The stock amount is 6 x 10 = 60, and VAT at 19 % is 540 x 19 x 0.01 = 102.60. Quotes, tab,
    // line break and backslashes must come through the SQL and the JSON unchanged.
    EXPECT_EQ(lignes, (QStringList{
                          "Catégorie \"client\"|FV-0001|4111/DOC\\1|1000.00||",
                          "Trésorerie|FV-0001|531/F\\2||50.00|",
                          "Article|V6 — Vis \"6 mm\"\tinox|7001/||600.00|",
                          "Article|Sans\ncompte|/|||Aucun compte : source article non renseignée.",
                          "Stock|V6 — Vis \"6 mm\"\tinox|300/C001|60.00||",
                          "Stock|Sans\ncompte|/C001|||Aucun compte : source article stock non renseignée.",
                          "TVA|TVA Réduit — 9 %|/|||Aucun compte : source TVA non renseignée.",
                          "TVA|TVA Normal — 19 %|4457/||102.60|",
                      }));
}

// The engine keeps its statement prepared per model shape: a rule edited between two previews
// of one session is previewed as it now stands, and the statements kept stay bounded.
TEST_F(ComptaModelesSql, RuleEditedBetweenTwoPreviewsOfOneSessionIsPreviewedAsItStands) {
    // This first preview matters beyond its check: it makes the session run the model once before
    // the rules change.
    EXPECT_EQ(Lignes(Apercu(Facture)).mid(1, 2), (QStringList{"700/ C 540.00", "700/ C 360.00"}));
    // Touches the three things a rule contributes to a line: its account, its label and its
    // formula.
    db->ExecuteDirect(QStringLiteral("UPDATE comptaecrituresmodel SET cpnumero = '706', libelle = 'Export' "
                                     "WHERE nordre = 2; UPDATE comptaecrituresmodel SET script = "
                                     "'DOCUMENT.TIMBRE * 2' WHERE nordre = 5;"));
    const TJsonValue a = Apercu(Facture);
    // The two base lines move to 706 and the stamp becomes 5 x 2 = 10. The piece no longer
    // balances, with credits of 1055 against 1050, but this test looks at the lines, not at the
    // gap.
    EXPECT_EQ(Lignes(a), (QStringList{"411/C001 D 1050.00", "706/ C 540.00", "706/ C 360.00", "4457/ C 32.40",
                                      "4457/ C 102.60", "4471/ C 10.00", "4421/ C 10.00"}));
    // The label is not part of the short line text, so it is read separately on the first base
    // line.
    EXPECT_EQ(ComptaJson::Texte(a.at("modeles").at(0).at("lignes").at(1), "libelle"),
              QStringLiteral("Export"));
    // The number is written into the statement's text as a literal, so the 70 turns give 70
    // different statements, more than the 64 allowed below.
    for (int n = 0; n < 70; ++n)
        Appeler(QStringLiteral("SELECT lignes FROM velmor_runtime.compta_executer_moteur("
                               "'SELECT ''") +
                QString::number(n) +
                QStringLiteral("'' || $1::text || $2::text || $3[1], 0::numeric, 0::numeric, 0, NULL',"
                               " NULL, true, ARRAY['x'])"));
    // The view pg_prepared_statements lists the statements of the current session alone, so the
    // count must run on the connection that made the previews. The backslashes make the
    // underscores literal in the LIKE pattern.
    EXPECT_LE(Valeur(QStringLiteral("SELECT count(*) FROM pg_prepared_statements "
                                    "WHERE name LIKE 'velmor\\_compta\\_%'"))
                  .toInt(),
              64);
    // After so many other statements the model must still be previewed correctly, whether its own
    // statement was kept or has to be prepared again.
    EXPECT_EQ(Lignes(Apercu(Facture)).at(6), QStringLiteral("4421/ C 10.00"));
}

TEST_F(ComptaModelesSql, FormulasFollowTheGrammarOfTheirScope) {
    // The expected text is either the SQL expression or the message of the refusal.
    struct Cas {
        const char *formule, *portee, *attendu;
    };
    // Numbers and operations come back in parentheses, so the priority of the formula is explicit:
    // in "-DOCUMENT.TTC + 2.5*3" the minus binds to the variable and the product comes before the
    // sum. Names are accepted in lower case. Positions count from 1: DOCUMENT.HT has 11
    // characters, so what follows it is at position 12. The same LIGNE.HT is valid for an article
    // and unknown for a document.
    const Cas cas[] = {
        {"LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)", "article", "(x.l_ht * ((1) - x.l_remise_globale))"},
        {"-DOCUMENT.TTC + 2.5*3", "document", "((-x.d_ttc) + ((2.5) * (3)))"},
        {"tva.montant", "tva", "x.t_montant"},
        {"LIGNE.HT", "document", "Variable inconnue pour la portée « document » : LIGNE.HT."},
        {"DOCUMENT.TTC * ", "document", "Formule invalide : la formule se termine sans opérande."},
        {"(DOCUMENT.HT", "document", "Formule invalide : parenthèse ouvrante non fermée."},
        {"DOCUMENT.HT)", "document", "Formule invalide : parenthèse fermante sans ouvrante (position 12)."},
        {"DOCUMENT.HT; DROP TABLE facture", "document",
         "Formule invalide : caractère « ; » inattendu (position 12)."},
        {"2 3", "document", "Formule invalide : opérateur attendu avant « 3 » (position 3)."},
        {"", "document", "La formule est vide."},
    };
    for (const Cas &c : cas) {
        QString obtenu;
        try {
            obtenu = Appeler(QStringLiteral("SELECT velmor_runtime.compta_formule_sql(:f,:p)"),
                             {{"f", QLatin1String(c.formule)}, {"p", QLatin1String(c.portee)}});
        } catch (const Exception &e) {
            // The message takes the place of the expression, so that one comparison serves both
            // kinds of case.
            obtenu = MessageUtilisateur(e);
        }
        EXPECT_EQ(obtenu.toStdString(), std::string(c.attendu)) << c.formule;
    }
}

TEST_F(ComptaModelesSql, MissingAccountOrBadFormulaIsALineErrorThatBlocksTheDraft) {
    // The 9 % category has no collected account: no default account replaces it.
    db->ExecuteDirect(QStringLiteral("UPDATE comptaecrituresmodel SET source_compte = 'tva' WHERE nordre = 3;"
                                     "UPDATE comptaecrituresmodel SET script = 'DOCUMENT.TAXE * LIGNE.HT' "
                                     "WHERE nordre = 4;"));
    // The preview itself succeeds: the faults are carried by the lines, and the other lines are
    // still computed.
    const TJsonValue a = Apercu(Facture);
    const QStringList l = Lignes(a);
    // The rate without an account fails alone; the 19 % line that follows keeps its account and
    // its amount.
    EXPECT_EQ(l.at(3), QStringLiteral("/ C  [Aucun compte : source TVA non renseignée.]"));
    EXPECT_EQ(l.at(4), QStringLiteral("4457/ C 102.60"));
    // Here the account is known, being fixed by the rule, and the amount is what is missing. A
    // document rule cannot read a line's variable.
    EXPECT_EQ(l.at(5),
              QStringLiteral("4471/ C  [Variable inconnue pour la portée « document » : LIGNE.HT.]"));
    EXPECT_EQ(ComptaJson::Texte(a.at("modeles").at(0), "erreurs"), QStringLiteral("2"));
    // The fingerprint sent is that of this very preview, so the refusal comes from the lines in
    // error and not from an outdated preview.
    EXPECT_EQ(Refus([&] { Enregistrer(Facture, ComptaJson::Texte(a, "empreinte")); }),
              QStringLiteral("L'aperçu compte 2 ligne(s) en erreur : renseignez les comptes manquants avant "
                             "d'enregistrer."));
    // The refusal must leave no piece without its entries.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("0"));
}

TEST_F(ComptaModelesSql, DraftFingerprintRegenerationReversalAndReplacement) {
    // The fingerprint identifies what the preview was made from, the document and the model. Sent
    // back with the save, it shows that what was read is what will be posted.
    const QString empreinte = ComptaJson::Texte(Apercu(Facture), "empreinte");
    EXPECT_EQ(
        Refus([&] { Enregistrer(Facture, QStringLiteral("ancienne")); }),
        QStringLiteral("Le document ou le modèle a changé depuis l'aperçu : prévisualisez de nouveau avant "
                       "d'enregistrer."));
    // The preceding refusal must have taken no number: this first accepted save gets 0001.
    const TJsonValue piece = ComptaJson::Lire(Enregistrer(Facture, empreinte));
    EXPECT_EQ(ComptaJson::Texte(piece, "numero"), QStringLiteral("VT-26/0001"));
    EXPECT_EQ(ComptaJson::Texte(piece, "saisie"), QStringLiteral("false"));
    EXPECT_EQ(ComptaJson::Texte(piece, "date_comptable"), QStringLiteral("2026-03-10"));
    // As many entries as lines in the preview of this invoice.
    EXPECT_EQ(piece.at("ecritures").size(), 7u);
    // A second save opens the same piece.
    EXPECT_EQ(ComptaJson::Guid(ComptaJson::Lire(Enregistrer(Facture, QString())), "id"),
              ComptaJson::Guid(piece, "id"));

    // The invoice changes: the old fingerprint is refused, a regeneration keeps the number.
    db->ExecuteDirect(QStringLiteral("UPDATE facture SET timbre = 7, ttc = 1052 WHERE id = '%1'")
                          .arg(QLatin1String(Facture)));
    // The token of the first save serves three attempts. The two refused ones must leave it valid,
    // or the third would fail.
    const QString version = ComptaJson::Texte(piece, "version");
    // The token is right and the fingerprint is the one from before the change. The check accepts
    // whatever message comes, as long as the save is refused.
    EXPECT_NE(Refus([&] { Enregistrer(Facture, empreinte, true, version); }), QStringLiteral("(accepté)"));
    // The reverse case: no fingerprint to compare, but a token that is not the piece's.
    EXPECT_EQ(
        Refus([&] { Enregistrer(Facture, QString(), true, QStringLiteral("1")); }),
        QStringLiteral("La pièce VT-26/0001 a été modifiée entre-temps : rouvrez-la avant de la régénérer."));
    const TJsonValue regeneree = ComptaJson::Lire(Enregistrer(Facture, QString(), true, version));
    EXPECT_EQ(ComptaJson::Texte(regeneree, "numero"), QStringLiteral("VT-26/0001"));
    // The entries were computed again from the changed invoice: 900 + 135 + 10 + 7 = 1052.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT debit::text FROM comptaecritures WHERE compte = '411'")),
              QStringLiteral("1052.00"));

    // Validated, reversed (the reversal keeps the document and model), replaced.
    const QString id = ComptaJson::Texte(regeneree, "id");
    // Validation takes the token returned by the regeneration, as the earlier one belongs to the
    // piece before it was rebuilt.
    Appeler(QStringLiteral("SELECT public.compta_valider_piece_id(:i,NULL,:v,NULL)::text"),
            {{"i", id}, {"v", ComptaJson::Texte(regeneree, "version")}});
    // The reversal gets the validated piece's token, read from the table after the validation
    // rather than from an older answer. It is dated 1 April, while the invoice is of March.
    const TJsonValue cp = ComptaJson::Lire(Appeler(
        QStringLiteral("SELECT public.compta_creer_contrepassation(:i,:p,:v,'2026-04-01')::text"),
        {{"i", id},
         {"p", QLatin1String(POuvert)},
         {"v", Valeur(QStringLiteral("SELECT version::text FROM comptapieces WHERE id = '%1'").arg(id))}}));
    // A reversal is not a manual entry, although no document was sent to create it: it takes the
    // document from the piece it reverses.
    EXPECT_EQ(ComptaJson::Texte(cp, "saisie"), QStringLiteral("false"));
    EXPECT_EQ(ComptaJson::Texte(cp, "document_id"), QLatin1String(Facture));
    // The side changes and the amount stays: the debit of 1052 on the client becomes a credit.
    EXPECT_EQ(Lignes(cp.at("apercu")).at(0), QStringLiteral("411/C001 C 1052.00"));
    const QString cpId = ComptaJson::Texte(cp, "id");
    // The reversal is still a draft at this point. Replacing the piece now would leave the
    // original standing beside its replacement, so the reversal has to be validated first.
    EXPECT_EQ(Refus([&] {
                  Appeler(
                      QStringLiteral("SELECT public.compta_enregistrer_remplacement(:c,:p,'',NULL,false,'')"),
                      {{"c", cpId}, {"p", QLatin1String(POuvert)}});
              }),
              QStringLiteral("Seule une contrepassation validée peut être remplacée."));
    // The token comes from the reversal's creation, the refused replacement in between having
    // changed nothing.
    Appeler(QStringLiteral("SELECT public.compta_valider_piece_id(:i,NULL,:v,NULL)::text"),
            {{"i", cpId}, {"v", ComptaJson::Texte(cp, "version")}});
    const TJsonValue rp = ComptaJson::Lire(Appeler(
        QStringLiteral("SELECT public.compta_enregistrer_remplacement(:c,:p,'','2026-04-02',false,'')::text"),
        {{"c", cpId}, {"p", QLatin1String(POuvert)}}));
    EXPECT_EQ(ComptaJson::Texte(rp, "nature_piece"), QStringLiteral("remplacement"));
    // The source of the replacement is the reversal, not the first piece, so the chain runs from
    // the original through the reversal to the replacement.
    EXPECT_EQ(ComptaJson::Texte(rp, "piece_source_id"), cpId);
    // The replacement starts as a draft and needs its own validation like any other piece.
    EXPECT_EQ(ComptaJson::Texte(rp, "statut"), QStringLiteral("brouillon"));
    // The document's current piece is now the replacement.
    EXPECT_EQ(ComptaJson::Texte(ComptaJson::Lire(Appeler(
                                    QStringLiteral("SELECT public.compta_lire_brouillon(:d,:m,NULL)::text"),
                                    {{"d", QLatin1String(Facture)}, {"m", QLatin1String(Modele)}})),
                                "id"),
              ComptaJson::Texte(rp, "id"));
}

} // namespace
