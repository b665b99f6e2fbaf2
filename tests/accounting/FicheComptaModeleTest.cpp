// The posting-model page over a real dossier, offscreen, made as the settings window makes it:
// the load of a model with its rules, the rule list and editor, moves and removals, the coded
// combos, the formula check, the save under the version token, the test on a document (saving
// first) and a new model filled from the assistant.

#include "accounting/FicheComptaModele.h"

#include "accounting/ComptaAssistant.h"
#include "accounting/ComptaPrevisualisation.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaModelesFixture.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs AAction on the modal window once it shows (looking again at each pass of the event loop,
// a bounded number of times), then lets the caller's modal call return.
void ModeleQuandModale(std::function<void(QWidget *)> AAction) {
    // The function is shared because the timers fire after this call has returned. It also
    // captures its own pointer, a cycle that would never be freed, so each way of ending sets it
    // to nullptr.
    auto essai = std::make_shared<std::function<void(int)>>();
    *essai = [essai, AAction](int AReste) {
        // A zero timer also fires inside the nested event loop of a modal window, so the action
        // runs while the caller's click is still blocked. The helper must therefore be called
        // before that click.
        QTimer::singleShot(0, [essai, AAction, AReste] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                // The action has to close the window itself: nothing here does it, and the blocked
                // click would otherwise not return.
                AAction(w);
                *essai = nullptr;
            } else if (AReste > 0) {
                (*essai)(AReste - 1);
            } else {
                *essai = nullptr;
            }
        });
    };
    (*essai)(2000);
}

// Pages are opened on the posting model stored by the base fixture. Prompts are answered from a
// script, so a question or message is checked through prompts.Asked() and needs no window.
class FicheComptaModele : public ComptaModelesDossierTest {
protected:
    // Hosts are deleted and pending events processed before the base class is torn down, so that
    // no queued page work outlives it.
    void TearDown() override {
        for (QWidget *w : hotes)
            delete w;
        QCoreApplication::processEvents();
        ComptaModelesDossierTest::TearDown();
    }
    // Without an id the page starts a new model; with one it loads that model, and an exception
    // thrown while loading passes through to the test.
    TFrKvFicheComptaModele *Page(const TGUID &AId = TGUID()) {
        auto *hote = new QWidget;
        hotes.append(hote);
        return dynamic_cast<TFrKvFicheComptaModele *>(
            SettingsDialogInfos().execute(hote, TSD_COMPTAMODELES, 0, AId));
    }
    static QStringList ListeTextes(TFrKvFicheComptaModele *f) {
        QStringList r;
        for (int i = 0; i < f->ListeLignes()->count(); ++i)
            r << f->ListeLignes()->item(i)->text();
        return r;
    }
    // Writes the stored rules as one line in nordre order. concat_ws keeps empty strings but skips
    // NULLs, so "aucun//C" means an auxiliary account stored as an empty text between its source
    // and the direction.
    QString Regles(const QString &AModele) {
        return Valeur(
            QStringLiteral("SELECT string_agg(concat_ws('/', nordre, libelle, typeecriture, source_compte, "
                           "cpnumero, source_auxiliaire, cpauxilier, sens, script), ' | ' ORDER BY nordre) "
                           "FROM comptaecrituresmodel WHERE codetmpieces_id = '%1'")
                .arg(AModele));
    }
    QString DernierMessage() const {
        return prompts.Asked().isEmpty() ? QString() : prompts.Asked().last().Text;
    }

    TScriptedPrompts prompts;
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> hotes;
};

TEST_F(FicheComptaModele, AModelLoadsWithItsRulesAndTheFirstRuleInTheEditor) {
    TFrKvFicheComptaModele *f = Page(G(Modele));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Ventes avec TVA"));
    EXPECT_EQ(f->Categorie()->currentText(), QStringLiteral("Ventes essai"));
    EXPECT_EQ(f->Journal()->currentText(), QStringLiteral("Journal des ventes"));
    EXPECT_TRUE(f->Actif()->isChecked());
    // The page holds the same version token as the database; SauverFiche is refused once the two
    // differ.
    EXPECT_EQ(f->Version(), VersionModele());
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_FALSE(f->isEmpty());
    EXPECT_FALSE(f->BtAssistant()->isEnabled());
    EXPECT_EQ(ListeTextes(f), (QStringList{"1. Tiers", "2. Base HT", "3. TVA", "4. Taxes", "5. Timbre"}));
    EXPECT_EQ(f->Selection(), 0);
    EXPECT_EQ(f->Portee()->currentText(), QStringLiteral("Document"));
    // A fixed account source opens the account editor. The auxiliary source below is the third
    // party, so its own account editor stays closed.
    EXPECT_EQ(f->SourceCompte()->currentText(), QStringLiteral("Compte fixe"));
    EXPECT_EQ(f->Compte()->text(), QStringLiteral("411"));
    EXPECT_TRUE(f->Compte()->isEnabled());
    EXPECT_EQ(f->SourceAuxiliaire()->currentText(), QStringLiteral("Tiers (client ou fournisseur)"));
    EXPECT_FALSE(f->Auxiliaire()->isEnabled());
    EXPECT_EQ(f->Sens()->currentText(), QStringLiteral("Débit"));
    EXPECT_EQ(f->Formule()->toPlainText(), QStringLiteral("DOCUMENT.TTC"));
    EXPECT_TRUE(
        f->Variables()->toPlainText().startsWith(QStringLiteral("DOCUMENT.TTC : Total TTC du document\n")));
    // The variable list follows the scope of the rule: a document rule offers no line variables.
    EXPECT_FALSE(f->Variables()->toPlainText().contains(QStringLiteral("LIGNE.")));
    EXPECT_TRUE(f->GroupeRegle()->Enabled());
    EXPECT_FALSE(f->BtMonter()->isEnabled());
    EXPECT_TRUE(f->BtDescendre()->isEnabled());
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("Ventes avec TVA"));
    // The title follows the check box at once, before any save.
    f->Actif()->click();
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("Ventes avec TVA (inactif)"));

    // A model that is gone leaves no page.
    try {
        // The exception leaves Page before it returns, so ADD_FAILURE is reached only if a missing
        // model opens without complaint.
        Page(G("0190a1b2-0c04-7000-8000-0000000000ff"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ce modèle comptable n’existe plus."));
    }
}

TEST_F(FicheComptaModele, EditsGoBackIntoTheRuleAndItsListLineWhenAnotherRuleIsChosen) {
    TFrKvFicheComptaModele *f = Page(G(Modele));
    f->ListeLignesClick(1);
    EXPECT_EQ(f->Portee()->currentText(), QStringLiteral("Chaque ligne article"));
    EXPECT_TRUE(f->Variables()->toPlainText().contains(QStringLiteral("LIGNE.COUT_TOTAL : ")));
    f->LibelleLigne()->setText(QStringLiteral("Ventes HT"));
    // Entry 10 is stored as article_vente, as the comparison below shows. It is not a fixed
    // account, so the account editor closes, yet the rule keeps its old account 700.
    f->SourceCompte()->SetItemIndex(10);
    EXPECT_FALSE(f->Compte()->isEnabled());
    f->SourceAuxiliaire()->SetItemIndex(1);
    EXPECT_TRUE(f->Auxiliaire()->isEnabled());
    // The spaces here, and the tab, spaces and line end around the formula below, must be gone
    // once the values reach the rule.
    f->Auxiliaire()->setText(QStringLiteral(" AUX1 "));
    f->Formule()->setPlainText(QStringLiteral("\t LIGNE.HT \r\n"));
    EXPECT_TRUE(f->ModifiedByUser());
    // Choosing another rule is what carries the editors back into rule 1 and renames its list
    // line.
    f->ListeLignesClick(2);
    EXPECT_EQ(ListeTextes(f).at(1), QStringLiteral("2. Ventes HT"));
    EXPECT_TRUE(f->Variables()->toPlainText().contains(QStringLiteral("TVA.MONTANT : ")));
    const TComptaRegleModele &r = f->Regles().at(1);
    // The rule holds stored codes, not the words of the combos: "Chaque ligne article" is article
    // here.
    EXPECT_EQ(QStringList({r.Libelle, r.Portee, r.SourceCompte, r.Compte, r.SourceAuxiliaire, r.Auxiliaire,
                           r.Sens, r.Formule}),
              (QStringList{"Ventes HT", "article", "article_vente", "700", "fixe", "AUX1", "C", "LIGNE.HT"}));
    // Editing a rule keeps its id, so it remains the same stored rule.
    EXPECT_FALSE(r.Id.IsEmpty());

    // The arrow keys choose a rule as a click does.
    f->ListeLignes()->setCurrentRow(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Selection(), 4);
    EXPECT_EQ(f->LibelleLigne()->text(), QStringLiteral("Timbre"));
}

TEST_F(FicheComptaModele, RulesMoveWithinTheListAndTheSavedOrderFollows) {
    TFrKvFicheComptaModele *f = Page(G(Modele));
    // Copied before the moves, to recognise the rule after the page has saved and reloaded.
    const TGUID tiers = f->Regles().at(0).Id;
    // click() does nothing on a disabled button, so the handler is also called directly below, to
    // show that it checks the ends of the list itself.
    f->BtMonter()->click();
    EXPECT_FALSE(f->ModifiedByUser());
    f->DeplacerClick(f->BtMonter());
    EXPECT_EQ(f->Selection(), 0);
    EXPECT_FALSE(f->ModifiedByUser());
    f->ListeLignesClick(4);
    EXPECT_FALSE(f->BtDescendre()->isEnabled());
    EXPECT_TRUE(f->BtMonter()->isEnabled());
    f->DeplacerClick(f->BtDescendre());
    EXPECT_EQ(f->Selection(), 4);
    EXPECT_FALSE(f->ModifiedByUser());

    f->ListeLignesClick(0);
    // The new label is still only in the editor when the rule moves. It must travel with the rule
    // from position 0 to 2 and not stay behind on the one that takes its place.
    f->LibelleLigne()->setText(QStringLiteral("Client"));
    f->BtDescendre()->click();
    f->BtDescendre()->click();
    EXPECT_EQ(f->Selection(), 2);
    EXPECT_EQ(ListeTextes(f), (QStringList{"1. Base HT", "2. TVA", "3. Client", "4. Taxes", "5. Timbre"}));
    EXPECT_TRUE(f->ModifiedByUser());
    f->InfoParams()->flgError = false;
    ASSERT_TRUE(f->SauverFiche()) << DernierMessage().toStdString();
    EXPECT_FALSE(f->InfoParams()->flgError);
    // The saved nordre values run from 1 to 5 again in the new order: the former first rule is now
    // 3, and the two it passed are 1 and 2.
    EXPECT_EQ(
        Regles(QLatin1String(Modele)),
        QStringLiteral(
            "1/Base HT/2/fixe/700/aucun//C/LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE) | "
            "2/TVA/3/fixe/4457/aucun//C/TVA.MONTANT | 3/Client/1/fixe/411/client//D/DOCUMENT.TTC | "
            "4/Taxes/1/fixe/4471/aucun//C/DOCUMENT.TAXE | 5/Timbre/1/fixe/4421/aucun//C/DOCUMENT.TIMBRE"));
    // The page reloaded what it saved: the rule kept its id, the token is the new one.
    EXPECT_EQ(f->Regles().at(2).Id, tiers);
    EXPECT_EQ(f->Version(), VersionModele());
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(FicheComptaModele, RemovingARuleSelectsItsNeighbourAndTheOnlyRuleLeavesNoSelection) {
    TFrKvFicheComptaModele *f = Page(G(Modele));
    f->ListeLignesClick(1);
    // This edit is pending when its rule is removed. It must vanish with the rule and not land on
    // TVA, which takes over position 1.
    f->LibelleLigne()->setText(QStringLiteral("modifiée puis retirée"));
    f->BtRetirer()->click();
    EXPECT_EQ(ListeTextes(f), (QStringList{"1. Tiers", "2. TVA", "3. Taxes", "4. Timbre"}));
    EXPECT_EQ(f->Selection(), 1);
    EXPECT_EQ(f->LibelleLigne()->text(), QStringLiteral("TVA"));
    // Removing the last rule has no following one to select, so the selection falls back from 3 to
    // 2.
    f->ListeLignesClick(3);
    f->BtRetirer()->click();
    EXPECT_EQ(f->Selection(), 2);
    EXPECT_EQ(ListeTextes(f).size(), 3);

    TFrKvFicheComptaModele *g = Page();
    EXPECT_TRUE(g->isEmpty());
    EXPECT_FALSE(g->GroupeRegle()->Enabled());
    // A rule added to an empty model is numbered in its label and gets a choice in every combo, so
    // the editor opens without a blank selection.
    g->BtAjouter()->click();
    EXPECT_FALSE(g->isEmpty());
    EXPECT_EQ(ListeTextes(g), (QStringList{"1. Ligne 1"}));
    EXPECT_EQ(QStringList({g->Portee()->currentText(), g->SourceCompte()->currentText(),
                           g->SourceAuxiliaire()->currentText(), g->Sens()->currentText()}),
              (QStringList{"Document", "Document", "Aucun auxiliaire", "Débit"}));
    EXPECT_TRUE(g->GroupeRegle()->Enabled());
    // With the only rule gone the selection is -1, and the rule editor and the three buttons that
    // act on a rule are disabled.
    g->BtRetirer()->click();
    EXPECT_EQ(g->Selection(), -1);
    EXPECT_EQ(g->ListeLignes()->count(), 0);
    EXPECT_FALSE(g->GroupeRegle()->Enabled());
    for (QPushButton *b : {g->BtRetirer(), g->BtMonter(), g->BtDescendre()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(g->ModifiedByUser());
    // Cancelling drops the changes without a question.
    TCloseAction action = caNone;
    // action starts as caNone, so caFree can come only from BoutonCancel.
    g->BoutonCancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_FALSE(g->ModifiedByUser());
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(FicheComptaModele, AStoredCodeOutsideTheListsShowsNoChoiceAndIsWrittenBackEmpty) {
    // Puts two codes into rule 1 that the combos do not contain, to follow them through load and
    // save.
    db->ExecuteDirect(
        QStringLiteral("UPDATE comptaecrituresmodel SET source_compte = 'banque', source_auxiliaire = "
                       "'inconnu' WHERE codetmpieces_id = '%1' AND nordre = 1")
            .arg(QLatin1String(Modele)));
    TFrKvFicheComptaModele *f = Page(G(Modele));
    // An unknown code gives index -1 and is not replaced by the first entry, which would silently
    // choose another source.
    EXPECT_EQ(f->SourceCompte()->ItemIndex(), -1);
    EXPECT_EQ(f->SourceAuxiliaire()->ItemIndex(), -1);
    EXPECT_FALSE(f->Compte()->isEnabled());
    EXPECT_FALSE(f->ModifiedByUser());
    // Only the model label is changed; the rule is not touched, yet its two unknown codes are
    // written back empty by this save.
    f->Libelle()->setText(QStringLiteral("Ventes avec TVA (revu)"));
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche()) << DernierMessage().toStdString();
    // Both sources are now empty while account 411 is kept: "1//411" shows the missing account
    // source, and "411///D" the missing auxiliary source and auxiliary account.
    EXPECT_EQ(Regles(QLatin1String(Modele)).section(QStringLiteral(" | "), 0, 0),
              QStringLiteral("1/Tiers/1//411///D/DOCUMENT.TTC"));
}

TEST_F(FicheComptaModele, TheFormulaCheckShowsTheServersAnswerAndStoresNothing) {
    TFrKvFicheComptaModele *f = Page(G(Modele));
    struct Cas {
        const char *formule, *message;
    };
    // The cases are a line variable in a document rule, a formula of blanks only, and a valid one
    // ending in a line break. The first and last also fix the prompt kinds checked after the loop.
    for (const Cas &c :
         {Cas{"LIGNE.HT", "Variable inconnue pour la portée « document » : LIGNE.HT."},
          Cas{" ", "La formule est vide."},
          Cas{"(DOCUMENT.HT - DOCUMENT.REMISE) * 1\n", "La syntaxe et les variables de la formule "
                                                       "sont valides."}}) {
        SCOPED_TRACE(c.formule);
        f->Formule()->SetEditValue(QString::fromUtf8(c.formule));
        // Cleared after the formula is set, so that the check further down shows that verifying
        // does not itself mark the page as modified.
        f->SetModifiedByUser(false);
        f->BtVerifier()->click();
        EXPECT_EQ(DernierMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(f->ModifiedByUser());
        // The check reads the text in the editor; the rule behind it keeps the formula it was
        // loaded with.
        EXPECT_EQ(f->Regles().at(0).Formule, QStringLiteral("DOCUMENT.TTC"));
    }
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked().first().Kind, TPromptKind::Error);
}

TEST_F(FicheComptaModele, ANewModelIsSavedWithAnEmptyRuleArrayAndAStaleTokenIsRefusedWithEditsKept) {
    TFrKvFicheComptaModele *f = Page();
    EXPECT_TRUE(f->BtAssistant()->isEnabled());
    EXPECT_FALSE(f->SauverFiche()); // nothing typed: nothing written
    f->Libelle()->setText(QStringLiteral("Modèle vide"));
    f->SetModifiedByUser(true);
    // A label alone is not enough: without a category and a journal the save stops with a message.
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(DernierMessage(), QStringLiteral("Choisissez une catégorie de document et un journal."));
    f->Categorie()->SetItemIndex(0);
    f->Journal()->SetItemIndex(0);
    // A model without rules gives an empty array, not null, and can be saved like that.
    EXPECT_EQ(Json::Dump(f->ReglesJson()), QStringLiteral("[]"));
    ASSERT_TRUE(f->SauverFiche()) << DernierMessage().toStdString();
    // The save gives the new model its id and passes the same one to InfoParams. From then on it
    // is an existing model, so the assistant is disabled.
    EXPECT_FALSE(f->Id().IsEmpty());
    EXPECT_EQ(f->InfoParams()->Id(), f->Id());
    EXPECT_FALSE(f->BtAssistant()->isEnabled());
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT concat_ws('/', libelle, actif, (SELECT count(*) FROM comptaecrituresmodel e "
                         "WHERE e.codetmpieces_id = m.id)) FROM comptapiecesmodel m WHERE id = '%1'")
                         .arg(GuidToText(f->Id()))),
              QStringLiteral("Modèle vide/f/0"));

    // Someone else saves the model meanwhile: this page's token is stale.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapiecesmodel SET libelle = 'Ailleurs' WHERE id = '%1'")
                          .arg(GuidToText(f->Id())));
    f->Libelle()->setText(QStringLiteral("Ma version"));
    // The page now holds two unsaved changes, a label and a rule. Both must still be there after
    // the refused save, so that the user loses nothing.
    f->BtAjouter()->click();
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(DernierMessage(),
              QStringLiteral("Le modèle comptable a été modifié entre-temps : rechargez-le avant "
                             "d’enregistrer vos changements."));
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Ma version"));
    EXPECT_EQ(f->Regles().size(), 1);
    EXPECT_TRUE(f->ModifiedByUser());
    // The label written by the other save is still in the database: the refused save did not
    // overwrite it.
    EXPECT_EQ(
        Valeur(
            QStringLiteral("SELECT libelle FROM comptapiecesmodel WHERE id = '%1'").arg(GuidToText(f->Id()))),
        QStringLiteral("Ailleurs"));
}

TEST_F(FicheComptaModele, TheTestOnADocumentNeedsASavedModelAndSavesChangesFirst) {
    TFrKvFicheComptaModele *n = Page();
    n->BtPrevisualiser()->click();
    EXPECT_EQ(DernierMessage(), QStringLiteral("Enregistrez le modèle avant de le tester sur un document."));
    // The added rule makes the model modified, so the next test click tries to save first. That
    // save fails for want of a category and a journal, and the model still has no id.
    n->BtAjouter()->click();
    n->BtPrevisualiser()->click();
    EXPECT_EQ(DernierMessage(), QStringLiteral("Choisissez une catégorie de document et un journal."));
    EXPECT_TRUE(n->Id().IsEmpty());

    TFrKvFicheComptaModele *f = Page(G(Modele));
    f->InfoParams()->SetCodePeriode(G(POuvert));
    f->ListeLignesClick(4);
    f->LibelleLigne()->setText(QStringLiteral("Droit de timbre"));
    f->SetModifiedByUser(true);
    // Filled from inside the modal window. If another window shows instead, it stays empty and the
    // comparison below fails.
    QString vu;
    ModeleQuandModale([&vu](QWidget *w) {
        if (auto *p = dynamic_cast<TFoComptaPrevisualisation *>(w)) {
            TFrComptaPrevisualisation *c = p->Previsualisation();
            vu = GuidToText(c->Modele()) + QLatin1Char('/') + c->Version() + QLatin1Char('/') +
                 (c->TestMode() ? QStringLiteral("test") : QStringLiteral("?"));
        }
        // Closes the window whatever its type, since the click below returns only when it is
        // closed.
        w->close();
    });
    f->BtPrevisualiser()->click();
    // The preview received the token now in the database, which the save made before opening it
    // has renewed.
    EXPECT_EQ(vu, QLatin1String(Modele) + QLatin1Char('/') + VersionModele() + QStringLiteral("/test"))
        << DernierMessage().toStdString();
    // Sections count from 0, so 4 is the fifth rule, here with the label typed just before the
    // click.
    EXPECT_EQ(Regles(QLatin1String(Modele)).section(QStringLiteral(" | "), 4, 4),
              QStringLiteral("5/Droit de timbre/1/fixe/4421/aucun//C/DOCUMENT.TIMBRE"));
}

TEST_F(FicheComptaModele, TheAssistantFillsANewInactiveModelThatIsWrittenOnlyOnSave) {
    // The number of models before the assistant runs, compared again further down to show that
    // importing alone writes nothing.
    const QString avant = Valeur(QStringLiteral("SELECT count(*) FROM comptapiecesmodel"));
    TFrKvFicheComptaModele *f = Page();
    f->Libelle()->setText(QStringLiteral("Brouillon"));
    f->SetModifiedByUser(true);
    // The typed label makes the page modified, so the assistant asks before replacing it. No
    // leaves the draft as it was.
    prompts.Add(TPromptResult::No);
    f->BtAssistant()->click();
    EXPECT_EQ(
        DernierMessage(),
        QStringLiteral("Remplacer les règles non enregistrées de ce nouveau modèle par un modèle type ?"));
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Brouillon"));

    // Cancelled in the assistant: nothing changes.
    prompts.Add(TPromptResult::Yes);
    ModeleQuandModale([](QWidget *w) {
        if (auto *a = dynamic_cast<TFoComptaAssistant *>(w))
            a->Assistant()->BtAnnuler()->click();
        else
            w->close();
    });
    f->BtAssistant()->click();
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Brouillon"));
    EXPECT_EQ(f->Regles().size(), 0);

    TFrKvFicheComptaModele *g = Page();
    // The prompts of the first page are in the same list, so the count is taken here to show that
    // an untouched new model opens the assistant without a question.
    const int questions = int(prompts.Asked().size());
    bool assistant = false;
    ModeleQuandModale([&assistant](QWidget *w) {
        auto *a = dynamic_cast<TFoComptaAssistant *>(w);
        // An unexpected window is closed so that the click returns; assistant then stays false and
        // the test fails instead of hanging.
        if (!a) {
            w->close();
            return;
        }
        assistant = true;
        TFrComptaAssistant *c = a->Assistant();
        // Goes through the assistant as a user would: choose the first template, move on, rename
        // it, move on again and import.
        c->Modeles()->setCurrentRow(0);
        c->BtSuivant()->click();
        c->Libelle()->setText(QStringLiteral("Ventes comptoir"));
        c->BtSuivant()->click();
        c->BtImporter()->click();
        // Closes the window only if the import left it open, for example after an error, so that
        // the blocked click can still return.
        if (a->isVisible())
            w->close();
    });
    g->BtAssistant()->click();
    EXPECT_TRUE(assistant);
    EXPECT_EQ(int(prompts.Asked().size()), questions) << DernierMessage().toStdString();
    EXPECT_EQ(g->Libelle()->text(), QStringLiteral("Ventes comptoir"));
    EXPECT_EQ(g->Categorie()->currentText(), QStringLiteral("Ventes essai"));
    EXPECT_EQ(g->Journal()->currentText(), QStringLiteral("Journal des ventes"));
    EXPECT_FALSE(g->Actif()->isChecked());
    EXPECT_TRUE(g->ModifiedByUser());
    EXPECT_EQ(ListeTextes(g),
              (QStringList{"1. Tiers", "2. Base HT nette de remise globale", "3. TVA par catégorie et taux",
                           "4. Taxes enregistrées", "5. Timbre enregistré"}));
    // The imported rules are not stored yet, so they carry no id.
    for (const TComptaRegleModele &r : g->Regles())
        EXPECT_TRUE(r.Id.IsEmpty());
    EXPECT_EQ(g->Compte()->text(), QStringLiteral("411"));
    EXPECT_EQ(g->GetTitleNode(), QStringLiteral("Ventes comptoir (inactif)"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapiecesmodel")), avant);
    ASSERT_TRUE(g->SauverFiche()) << DernierMessage().toStdString();
    // After the save the first three rules are in the table in template order, with codes in place
    // of the words shown in the combos.
    EXPECT_EQ(Regles(GuidToText(g->Id())).section(QStringLiteral(" | "), 0, 2),
              QStringLiteral(
                  "1/Tiers/1/fixe/411/client//D/DOCUMENT.TTC | 2/Base HT nette de remise globale/2/fixe/700/"
                  "aucun//C/LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE) | 3/TVA par catégorie et "
                  "taux/3/fixe/4457/aucun//C/"
                  "TVA.MONTANT"));
}

} // namespace
