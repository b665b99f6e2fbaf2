// The preview window headless on a real dossier: which statement each option calls, the model
// guard, the refusals that come before any call, the buttons of each situation in and out of
// test mode, a selection change that forgets the draft, and the document search.

#include "accounting/ComptaPrevisualisation.h"
#include "accounting/ComptaJson.h"
#include "accounting/ComptaSaisie.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaModelesFixture.h"
#include <QtWidgets/QLabel>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for one preview window at a time. The tests drive the frame through its public methods
// and button clicks, then read the result from the frame, the grid and the database.
class ComptaPrevisualisationFenetre : public ComptaModelesDossierTest {
protected:
    void TearDown() override {
        // The window must go before the base class tears down. Left to the destructor, the
        // unique_ptr would outlive the base TearDown, because gtest destroys the fixture object
        // after that call.
        fenetre.reset();
        ComptaModelesDossierTest::TearDown();
    }
    // Opens a fresh window on the test model and the open exercise, and answers its frame. A null
    // AVersion means the model's current version token, while an empty but non-null string is
    // passed as it is. The window stays owned by the fixture, so a second call destroys the first
    // one and leaves its frame pointer dangling.
    TFrComptaPrevisualisation *Ouvrir(bool ATest = false, const QString &AVersion = QString()) {
        fenetre.reset(TFoBase::Create<TFoComptaPrevisualisation>(nullptr, nullptr, true));
        fenetre->Previsualisation()->Initialiser(G(Modele), G(POuvert),
                                                 AVersion.isNull() ? VersionModele() : AVersion, ATest,
                                                 TGUID::Empty(), TGUID::Empty());
        return fenetre->Previsualisation();
    }
    static void Choisir(TFrComptaPrevisualisation *f, const char *ADocument) {
        // The position in Documents() serves as the combo's item index, so both must keep the same
        // order. An unknown document gives -1 here.
        f->ChoixDocument()->SetItemIndex(int(f->Documents().indexOf(G(ADocument))));
    }
    // The six buttons as "PSRVCX" letters, '-' for a disabled one.
    static std::string Boutons(TFrComptaPrevisualisation *f) {
        // isEnabled() is also false when a parent widget is disabled, so the letters show what a
        // click could really reach. Each letter keeps its place: "PS--C-" means preview, save and
        // reverse.
        std::string r;
        const std::pair<QPushButton *, char> b[] = {{f->BtPrevisualiser(), 'P'}, {f->BtSauver(), 'S'},
                                                    {f->BtRegenerer(), 'R'},     {f->BtValider(), 'V'},
                                                    {f->BtContrepasser(), 'C'},  {f->BtRemplacer(), 'X'}};
        for (const auto &[bouton, lettre] : b)
            r += bouton->isEnabled() ? lettre : '-';
        return r;
    }
    std::unique_ptr<TFoComptaPrevisualisation> fenetre;
};

TEST_F(ComptaPrevisualisationFenetre, OptionsChooseTheCallAndTheModelGuardHolds) {
    TFrComptaPrevisualisation *f = Ouvrir();
    // ASSERT rather than EXPECT, since every later step depends on a selection made from this
    // list.
    ASSERT_EQ(f->Documents().size(), 2);
    Choisir(f, Facture);
    struct Cas {
        int negatifs, tva;
        const char *arrondi;
    };
    // Rounding is applied when both options are at their first choice, and moving either one away
    // turns it off. The number of grid rows stays at 7 in the three cases.
    for (const Cas c : {Cas{0, 0, "true"}, Cas{1, 0, "false"}, Cas{0, 1, "false"}}) {
        f->Negatifs()->SetItemIndex(c.negatifs);
        f->Tva()->SetItemIndex(c.tva);
        f->Previsualiser();
        EXPECT_EQ(ComptaJson::Texte(ComptaJson::Lire(f->ApercuJson()), "arrondi_applique").toStdString(),
                  c.arrondi);
        EXPECT_FALSE(f->Empreinte().isEmpty());
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 7);
    }
    // The model is saved meanwhile: the guarded calls answer no row.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapiecesmodel SET libelle = libelle || ' ' WHERE id = '%1'")
                          .arg(QLatin1String(Modele)));
    // Both options return to the combination that worked first in the loop, so the changed model
    // alone can explain the refusal.
    f->Negatifs()->SetItemIndex(0);
    f->Tva()->SetItemIndex(0);
    try {
        f->Previsualiser();
        ADD_FAILURE() << "preview of a changed model accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le modèle a changé : fermez cette fenêtre puis actualisez la liste "
                                 "avant de la rouvrir."));
    }
    // The refused preview also clears the 7 rows of the earlier one, so no stale result stays
    // under the error.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // A simulation without a version token is not guarded.
    TFrComptaPrevisualisation *g = Ouvrir(false, QStringLiteral(""));
    Choisir(g, Facture);
    g->Tva()->SetItemIndex(1);
    g->Previsualiser();
    EXPECT_FALSE(g->ApercuJson().isEmpty());
}

// Follows one piece through its whole life in the same window: draft, validated, reversed,
// replaced. The steps build on each other and cannot be reordered.
TEST_F(ComptaPrevisualisationFenetre, SituationsEnableTheirButtonsAndRefusalsComeFirst) {
    TFrComptaPrevisualisation *f = Ouvrir();
    Choisir(f, Facture);
    EXPECT_EQ(Boutons(f), "PS----");
    // The answers are used in order. The two OK close the refusals read back below as Asked() 0
    // and 1, and the three Yes are left for the confirmations of the later clicks.
    TScriptedPrompts prompts(
        {TPromptResult::OK, TPromptResult::OK, TPromptResult::Yes, TPromptResult::Yes, TPromptResult::Yes});
    // Without a draft the button is disabled and click() would do nothing. Enabling it by force
    // reaches the handler's own check.
    f->BtRegenerer()->setEnabled(true);
    f->BtRegenerer()->click();
    EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Ouvrez le brouillon avant de le régénérer."));

    f->Previsualiser();
    f->Enregistrer(false);
    EXPECT_EQ(Boutons(f), "PSRV--");
    // Saving drops the fingerprint that the preview had set.
    EXPECT_TRUE(f->Empreinte().isEmpty());
    f->DateComptable()->SetDate(NullDate);
    f->BtValider()->click();
    EXPECT_EQ(prompts.Asked().at(1).Text, QStringLiteral("Renseignez la date comptable."));
    // The query has no WHERE, so it relies on the table holding one piece, the draft just saved.
    // The refused click left its status alone.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT statut FROM comptapieces")), QStringLiteral("brouillon"));

    // A selection change forgets the draft; "Ouvrir / créer" brings it back.
    f->Tva()->SetItemIndex(1);
    EXPECT_TRUE(f->Piece().IsEmpty());
    EXPECT_EQ(Boutons(f), "PS----");
    f->Tva()->SetItemIndex(0);
    f->Enregistrer(false);
    EXPECT_FALSE(f->Piece().IsEmpty());
    // This time the validation goes through although the accounting date was emptied earlier:
    // forgetting and reopening the draft has filled it again.
    f->BtValider()->click();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT statut FROM comptapieces")), QStringLiteral("validee"));
    // Once the piece is validated, regenerating and validating are withdrawn and reversal is
    // offered instead.
    EXPECT_EQ(Boutons(f), "PS--C-");

    // The reversal draft: validated only, never previewed.
    f->DateCorrection()->SetDate(ComptaJson::Date(QStringLiteral("2026-04-01")));
    // The reversal loads into the same frame, so Piece() and Nature() now speak of the new draft
    // and no longer of the original piece.
    f->BtContrepasser()->click();
    EXPECT_EQ(f->Nature(), QStringLiteral("contrepassation"));
    EXPECT_EQ(Boutons(f), "---V--");
    EXPECT_THROW(f->Previsualiser(), Exception);
    // The refused preview emptied the grid; the piece opens again as the opener would open it.
    f->Initialiser(TGUID::Empty(), G(POuvert), QString(), false, TGUID::Empty(), f->Piece());
    EXPECT_EQ(Boutons(f), "---V--");
    f->BtValider()->click();
    // With its reversal validated, a replacement is the one action left.
    EXPECT_EQ(Boutons(f), "-----X");
    f->DateCorrection()->SetDate(ComptaJson::Date(QStringLiteral("2026-04-02")));
    f->BtRemplacer()->click();
    EXPECT_EQ(f->Nature(), QStringLiteral("remplacement"));
    EXPECT_EQ(f->BtSauver()->text(), QStringLiteral("Créer le remplacement"));
    // The replacement starts like a new document, with preview and save enabled and nothing yet to
    // regenerate or validate.
    EXPECT_EQ(Boutons(f), "PS----");
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(ComptaPrevisualisationFenetre, TestModeHidesTheGroupsAndSearchFiltersDocuments) {
    TFrComptaPrevisualisation *f = Ouvrir(true);
    EXPECT_FALSE(f->GroupeBrouillon()->Visible());
    EXPECT_FALSE(f->GroupeCorrection()->Visible());
    EXPECT_EQ(f->Titre()->text(), QStringLiteral("Test du modèle — lecture seule"));
    Choisir(f, Avoir);
    f->Previsualiser();
    EXPECT_FALSE(f->ApercuJson().isEmpty());
    // Hiding the groups is not the sole protection: a direct call to save is refused in test mode
    // too.
    EXPECT_THROW(f->Enregistrer(false), Exception);
    struct Cas {
        const char *texte;
        int attendus;
    };
    for (const Cas c : {Cas{"av-0", 1}, Cas{"alpha", 2}, Cas{"", 2}, Cas{"zzz", 0}}) {
        f->Recherche()->setText(QString::fromUtf8(c.texte));
        // Loading is called directly, so the count does not depend on when the window reacts to
        // the text change.
        f->ChargerDocuments();
        EXPECT_EQ(f->Documents().size(), c.attendus) << c.texte;
    }
    // A category the group may not see lists nothing.
    ExecAdmin(QStringLiteral("UPDATE usergroups SET access = access || jsonb_build_object('documents', "
                             "jsonb_build_array(jsonb_build_object('uid', '%1', 'access', 0)))")
                  .arg(QLatin1String(CatVente)));
    f->ChargerDocuments();
    EXPECT_TRUE(f->Documents().isEmpty());
}

// Opens three pieces through the common entry point: one typed by hand, one generated from a
// model, and an id that matches no piece. A timer identifies and closes the modal window, because
// the opening call blocks until then.
TEST_F(ComptaPrevisualisationFenetre, OpenerChoosesTheWindowByTheSaisieFlag) {
    const QString manuelle =
        Appeler(QStringLiteral("SELECT public.compta_enregistrer_saisie(NULL,:p,'',:j,'2026-03-01','Loyer',"
                               "CAST(:l AS jsonb),NULL)->>'id'"),
                {{"p", QLatin1String(POuvert)}, {"j", QLatin1String(JOd)}, {"l", LignesLoyer()}});
    const QString generee = Appeler(
        QStringLiteral("SELECT public.compta_enregistrer_brouillon(:d,:m,:p,'',NULL,false,'')->>'id'"),
        {{"d", QLatin1String(Facture)}, {"m", QLatin1String(Modele)}, {"p", QLatin1String(POuvert)}});
    struct Cas {
        QString piece;
        const char *fenetre;
    };
    // The third case expects no window. Its text is the exception's message, which the catch below
    // stores in the same string as the window names.
    for (const Cas &c :
         {Cas{manuelle, "saisie"}, Cas{generee, "previsualisation"},
          Cas{QStringLiteral("0190a1b2-0c04-7000-8000-0000000000ff"), "Pièce comptable introuvable."}}) {
        // Looks for the modal window until it shows, then closes it (a few seconds at most); the
        // state outlives the loop, since a last look may still be pending when no window came.
        auto ouverte = std::make_shared<std::string>();
        auto guetter = std::make_shared<std::function<void(int)>>();
        // The function has to call itself again. Capturing its own shared_ptr would form a cycle
        // that is never freed, so it holds a weak one.
        std::weak_ptr<std::function<void(int)>> faible = guetter;
        *guetter = [ouverte, faible](int AEssais) {
            // The timer fires inside the event loop that the modal window runs, which is how this
            // code gets a turn while the opening call is blocked.
            QTimer::singleShot(10, [ouverte, faible, AEssais] {
                // Fails once the loop has dropped its pointer, so a look still pending from a case
                // without a window ends quietly.
                auto suite = faible.lock();
                if (!suite)
                    return;
                QWidget *w = QApplication::activeModalWidget();
                if (dynamic_cast<TFoComptaSaisie *>(w))
                    *ouverte = "saisie";
                else if (dynamic_cast<TFoComptaPrevisualisation *>(w))
                    *ouverte = "previsualisation";
                // Any modal window is closed, even one of another type, so the test cannot hang.
                // The string then stays empty and the comparison fails.
                if (w)
                    w->close();
                else if (AEssais > 0)
                    (*suite)(AEssais - 1);
            });
        };
        (*guetter)(300);
        try {
            OuvrirPieceComptable(nullptr, TextToGuid(c.piece), G(POuvert));
        } catch (const Exception &e) {
            *ouverte = e.Message().toStdString();
        }
        EXPECT_EQ(*ouverte, c.fenetre);
        guetter.reset();
    }
}

} // namespace

namespace {

// The draft, its validation and its reversal are made in SQL while the group still has the right.
// The right is then removed, and the window must still lead to the existing reversal.
TEST_F(ComptaPrevisualisationFenetre, ExistingReversalOpensWithoutTheGenerationRight) {
    const TJsonValue piece = ComptaJson::Lire(Appeler(
        QStringLiteral("SELECT public.compta_enregistrer_brouillon(:d,:m,:p,'',NULL,false,'')::text"),
        {{"d", QLatin1String(Facture)}, {"m", QLatin1String(Modele)}, {"p", QLatin1String(POuvert)}}));
    const QString id = ComptaJson::Texte(piece, "id");
    Appeler(QStringLiteral("SELECT public.compta_valider_piece_id(:i,NULL,:v,NULL)::text"),
            {{"i", id}, {"v", ComptaJson::Texte(piece, "version")}});
    // The version is read again inside the call, because the one in the draft's JSON dates from
    // before the validation.
    Appeler(QStringLiteral(
                "SELECT public.compta_creer_contrepassation(:i,:p,(SELECT version::text FROM comptapieces "
                "WHERE id = CAST(:i AS uuid)),'2026-04-01')::text"),
            {{"i", id}, {"p", QLatin1String(POuvert)}});
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // Ouvrir() does not fit here, as it passes a model and no piece.
    fenetre.reset(TFoBase::Create<TFoComptaPrevisualisation>(nullptr, nullptr, true));
    TFrComptaPrevisualisation *f = fenetre->Previsualisation();
    f->Initialiser(TGUID::Empty(), G(POuvert), QString(), false, TGUID::Empty(), TextToGuid(id));
    EXPECT_EQ(f->BtContrepasser()->text(), QStringLiteral("Ouvrir contrepassation"));
    // A validated piece shows "PS--C-" when the group may generate. Without the right, saving is
    // gone but the reversal button stays, since it opens a piece that already exists.
    EXPECT_EQ(Boutons(f), "P---C-");
    f->BtContrepasser()->click();
    EXPECT_EQ(f->Nature(), QStringLiteral("contrepassation"));
    EXPECT_EQ(ComptaJson::Texte(ComptaJson::Lire(f->ApercuJson()).at("modeles").at(0), "total_credit"),
              QStringLiteral("1050.00"));
}

} // namespace
