// The commercial wizard over a real dossier, offscreen: the audit function of the stand-in
// schema, the opening modes of Executer, the first step's names and dates, the step checks of
// the navigation and of the finishing sequence, and the proposals as the grids show them.

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/CommercialAssistantTables.h"
#include "wizards/FrCommercialAssistant.h"

#include <QtCore/QDate>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace CommercialAssistant;

namespace {

QString Ca(const char *s) {
    return QString::fromUtf8(s);
}

// Fixture for the tests below: it holds the administration connection, an open transaction and the
// current wizard window. SQL that a test runs through db belongs to that transaction, so a test
// must neither commit nor roll back by itself.
class CommercialAssistantTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // GoogleTest does not leave this method when the base SetUp skips or fails, so it has to
        // be tested here. FTransaction then stays false and TearDown sends no ROLLBACK.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Executer turns away a user without this flag. The flag sits in the session and not in
        // the database, so ROLLBACK does not restore it and TearDown clears it by hand.
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        // The suite shares one dossier: each test's changes go back at its end.
        // Each test stubs the dossier's audit functions inside its own rolled-back transaction, which
        // only the dossier's owner may: the suite works on the administration connection.
        db = ConnectAdmin();
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        FTransaction = true;
    }
    void TearDown() override {
        // The window goes first, while the connection and the dossier it works on are still there.
        fenetre.reset();
        if (FTransaction)
            db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        PgDossierTest::TearDown();
    }

    TJsonValue Etat() {
        // The function is called afresh each time, so a test can change tables and compare the
        // state before and after.
        std::unique_ptr<TKvPgSql> q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT public.commercial_assistant_etat()"), true);
        q->Execute();
        return Json::Parse(q->AsJsonb(0));
    }

    // The wizard's window over the fixture's dossier, initialised.
    TFrCommercialAssistant *Ouvrir(bool ANouveau = false, const QString &ANom = QString(),
                                   TDateTime ADate = 0) {
        // fenetre owns the window, and a second call replaces it. A pointer returned by an earlier
        // call is then dangling, which is why the tests assign the result to f again.
        fenetre.reset(TFoBase::Create<TFoCommercialAssistant>(nullptr, nullptr, true));
        TFrCommercialAssistant *f = fenetre->Assistant();
        // The base name is left empty for Initialiser to derive, and a date of 0 means that none
        // is given.
        f->Initialiser(ANouveau, ANom, QString(), ADate);
        return f;
    }

    // Returns a record index for Valeur, or -1 when no row has exactly this text in the column.
    // Indexes must be looked up again after the rows have been rebuilt.
    static int Ligne(TGridTableView *AView, int ACol, const char *ANom) {
        for (int r = 0; r < AView->DataController()->RecordCount(); ++r)
            if (AView->DataController()->Value(r, ACol).toString() == Ca(ANom))
                return r;
        return -1;
    }
    static QVariant Valeur(TGridTableView *AView, int ARow, int ACol) {
        return AView->DataController()->Value(ARow, ACol);
    }

    std::unique_ptr<TFoCommercialAssistant> fenetre;
    bool FTransaction = false;
};

} // namespace

TEST_F(CommercialAssistantTest, AuditReadsWhatTheDossierHolds) {
    // catprix is emptied first so that the whole list can be compared below. The period's id goes
    // into a session setting, from which the audit finds the exercise. PostgreSQL undoes that
    // setting too when the transaction is rolled back.
    db->ExecuteDirect(Ca("DELETE FROM catprix; INSERT INTO catprix (categorie) VALUES ('Tarif Spécial');"
                         "INSERT INTO periodes (libelle) VALUES ('2026');"
                         "SELECT set_config('velmor.codeperiode', (SELECT id::text FROM periodes WHERE "
                         "libelle = '2026'), false);"));
    TJsonValue e = Etat();
    EXPECT_EQ(TexteEtat(e, "database"), db->DatabaseName());
    EXPECT_EQ(TexteEtat(e, "exercice"), QStringLiteral("2026"));
    EXPECT_EQ(e["catprix"], Json::Parse(Ca(R"([{"categorie":"Tarif Spécial"}])")));
    EXPECT_EQ(EntierEtat(e["compteurs"], "catprix"), 1);
    // Every failing check costs ten points and names what is missing.
    EXPECT_EQ(EntierEtat(e, "score") + 10 * int(e["attention"].size()), 100);
    EXPECT_FALSE(BooleenEtat(e["cout_revient"], "configure"));
    // A key must hold a list even when its table is empty, so that readers can loop over it
    // without testing for its presence.
    for (const char *cle : {"catdocs", "catarticles", "catclients", "tresoreries", "reglements",
                            "charges_achat", "charges_indirectes", "catstocks", "catcomptes", "rapports"})
        EXPECT_TRUE(e[cle].is_array()) << cle;

    // A table this dossier does not have reads as nothing, the other keys keep their values.
    db->ExecuteDirect(QStringLiteral("DROP TABLE catcomptecli CASCADE; DROP TABLE doccomptecli CASCADE;"
                                     "DELETE FROM catprix;"));
    // PostgreSQL can roll back DROP TABLE like any other change, so the tables return for the next
    // test.
    e = Etat();
    EXPECT_EQ(e["catcomptes"], TJsonValue::array());
    EXPECT_EQ(EntierEtat(e["compteurs"], "catcomptes"), 0);
    EXPECT_EQ(EntierEtat(e["compteurs"], "catprix"), 0);
    // The search runs over the dumped list, so the message may stand at any position among the
    // others.
    EXPECT_TRUE(QString::fromStdString(e["attention"].dump()).contains(Ca("Aucun tarif de vente.")));
}

TEST_F(CommercialAssistantTest, AuditTakesTheCostPriceSettingsWhenKept) {
    // The dossier's saved method of the cost of goods sold analysis.
    db->ExecuteDirect(QStringLiteral("DELETE FROM cout_revient_config;"
                                     "INSERT INTO cout_revient_config (mode_imputation, base_imputation, "
                                     "taux_forfaitaire) VALUES (1, 2, 4.5)"));
    TFrCommercialAssistant *f = Ouvrir();
    // The saved settings reach the fields through the audit state, so without it the checks that
    // follow would mean nothing.
    ASSERT_TRUE(f->Etat());
    EXPECT_EQ(f->cbModeImputInd()->currentIndex(), 1);
    EXPECT_EQ(f->cbBaseImputInd()->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(f->edTauxIndirect()->value(), 4.5);
    // Base 2 turns the rate into an amount per unit, and the caption follows. Method 1 opens the
    // rate field and closes the employees box.
    EXPECT_EQ(f->lbTauxIndirect()->text(), Ca("Forfait / unité :"));
    EXPECT_TRUE(f->edTauxIndirect()->isEnabled());
    EXPECT_FALSE(f->chkInclureEmployes()->isEnabled());
    // New-dossier mode proposes the defaults of the profile.
    f->cbModeCible()->setCurrentIndex(1);
    // The saved settings are dropped and the fields go back to 2, 0 and 10. Method 2 reverses the
    // enabling: the rate is closed and the employees box is open.
    EXPECT_EQ(f->cbModeImputInd()->currentIndex(), 2);
    EXPECT_EQ(f->cbBaseImputInd()->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(f->edTauxIndirect()->value(), 10);
    EXPECT_FALSE(f->edTauxIndirect()->isEnabled());
    EXPECT_TRUE(f->chkInclureEmployes()->isEnabled());
    // Method 0 closes the base list as well.
    f->cbModeImputInd()->setCurrentIndex(0);
    EXPECT_FALSE(f->cbBaseImputInd()->isEnabled());
    db->ExecuteDirect(QStringLiteral("DELETE FROM cout_revient_config"));
}

TEST_F(CommercialAssistantTest, ExecuterRefusesWhoIsNotAdministrator) {
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    // The scripted prompts record each question instead of waiting for a user, so they must exist
    // before the call that asks.
    TScriptedPrompts prompts;
    EXPECT_FALSE(TFoCommercialAssistant::Executer(nullptr, false, QString(), QString(), 0));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              Ca("Les assistants de mise en place sont réservés aux administrateurs du dossier."));
}

TEST_F(CommercialAssistantTest, WithoutDossierItOpensToCreateOne) {
    // The accessor is global and has to be put back, or the following tests would find no dossier.
    // Until then the test uses no ASSERT, which would leave before the restoring line.
    const TKvDatabaseAccessor avant = DatabaseAccessor;
    DatabaseAccessor = [](bool) -> TKvPgDataBase * { return nullptr; };
    QStringList diagnostic;
    bool nouveau = false;
    // Executer returns once the window is closed, so the closing must be queued beforehand. The
    // timer fires in the event loop that Executer runs, while the locals captured by reference are
    // still alive.
    QTimer::singleShot(0, [&] {
        // Executer creates the window itself and gives no pointer to it, so it is looked up among
        // the visible top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = dynamic_cast<TFoCommercialAssistant *>(w); fo && fo->isVisible()) {
                // The values are copied out before FermerClick, since the window is not available
                // once Executer has returned.
                nouveau = fo->Assistant()->ModeNouveauDossier();
                diagnostic = fo->Assistant()->memoDiagnostic()->toPlainText().split(QLatin1Char('\n'));
                fo->Assistant()->FermerClick();
            }
    });
    TScriptedPrompts prompts;
    EXPECT_FALSE(TFoCommercialAssistant::Executer(nullptr, false, QString(), QString(), 0));
    DatabaseAccessor = avant;
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_TRUE(nouveau);
    ASSERT_GE(diagnostic.size(), 6);
    EXPECT_EQ(diagnostic[0], Ca("MODE CRÉATION D'UN NOUVEAU DOSSIER POSTGRESQL"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(diagnostic[i + 1].startsWith(QString::number(i) + QStringLiteral(". "))) << i;
    // Closing without creating anything must leave the id at 0.
    EXPECT_EQ(TFoCommercialAssistant::IdDossierCree, 0);
}

TEST_F(CommercialAssistantTest, AFailingAuditKeepsTheWindowClosed) {
    // The drop is not committed, so it shows on this connection alone. The failing call then puts
    // the transaction in error, a state in which PostgreSQL still accepts the ROLLBACK of
    // TearDown.
    db->ExecuteDirect(QStringLiteral("DROP FUNCTION public.commercial_assistant_etat()"));
    TScriptedPrompts prompts;
    EXPECT_FALSE(TFoCommercialAssistant::Executer(nullptr, false, QString(), QString(), 0));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("commercial_assistant_etat")));
}

TEST_F(CommercialAssistantTest, DatesAndExerciseOfTheFirstStep) {
    db->ExecuteDirect(QStringLiteral("INSERT INTO periodes (libelle) VALUES ('Exercice 2025');"
                                     "SELECT set_config('velmor.codeperiode', (SELECT id::text FROM periodes "
                                     "WHERE libelle = 'Exercice 2025'), false);"));
    TFrCommercialAssistant *f = Ouvrir();
    // Without a date the start falls on 1 January of the current year, whatever period the dossier
    // is set to.
    EXPECT_EQ(f->deDateDeb()->date(), QDate(QDate::currentDate().year(), 1, 1));
    // The exercise is the label of the period whose id the session setting holds, not a year taken
    // from the start date.
    EXPECT_EQ(f->edExercice()->text(), QStringLiteral("Exercice 2025"));
    EXPECT_FALSE(f->ModeNouveauDossier());
    EXPECT_TRUE(f->memoDiagnostic()->toPlainText().startsWith(QStringLiteral("DOSSIER OUVERT : ")));
    db->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', '', false)"));
    // The field is filled at initialisation, so a new window is needed to see the emptied setting.
    f = Ouvrir();
    EXPECT_EQ(f->edExercice()->text(), QString());
    f = Ouvrir(true, QString(), DateTime::EncodeDate(2027, 4, 1));
    EXPECT_EQ(f->deDateDeb()->date(), QDate(2027, 4, 1));
    // A given date supplies the exercise in new-dossier mode: 1 April 2027 gives "2027", although
    // the session has no period.
    EXPECT_EQ(f->edExercice()->text(), QStringLiteral("2027"));
    // The window is not shown in this test, so isVisible() would be false. isVisibleTo() tells
    // whether the group would appear along with the window.
    EXPECT_TRUE(f->grpNouveauDossier()->isVisibleTo(fenetre.get()));
    EXPECT_EQ(f->btTerminer()->text(), Ca("Créer et préparer le dossier"));
}

TEST_F(CommercialAssistantTest, BaseNameFollowsTheDossierName) {
    TScriptedPrompts prompts;
    TFrCommercialAssistant *f = Ouvrir(true, Ca(" Ma Société "));
    // The name is trimmed at initialisation and the base name derived from it in lower case.
    EXPECT_EQ(f->edNomDossier()->text(), Ca("Ma Société"));
    EXPECT_EQ(f->edNomBase()->text(), Ca("ma_société"));
    EXPECT_EQ(f->edExercice()->text(), QString()); // the dossier has no exercise
    f->edExercice()->setText(QStringLiteral("2026"));
    // The field is emptied because the derived name fills in for a missing one when the dossier
    // name loses the focus.
    f->edNomBase()->clear();
    f->NomDossierExit();
    EXPECT_EQ(f->edNomBase()->text(), Ca("ma_société"));
    f->edNomBase()->clear();
    // Leaving the step also fills an empty base name, but keeps the capitals: "Ma_Société" here
    // against "ma_société" from NomDossierExit.
    f->AllerEtape(1);
    EXPECT_EQ(f->Etape(), 1);
    EXPECT_EQ(f->edNomBase()->text(), Ca("Ma_Société"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // Etape() counts from 0 while the title counts from 1, so step 1 reads "Étape 2 / 9".
    EXPECT_EQ(f->lbTitre()->text(),
              Ca("Étape 2 / 9 — Types de documents (commerce & production) et liaisons"));
}

TEST_F(CommercialAssistantTest, MovesCheckOnlyTheStepLeft) {
    TScriptedPrompts prompts;
    TFrCommercialAssistant *f = Ouvrir(true);
    f->edExercice()->setText(QStringLiteral("2026"));
    // Step 7's name is empty, yet jumping from step 1 to step 8 checks step 1 alone.
    f->AllerEtape(6);
    // One prompt, about the dossier name, shows that the check ran on the step being left. The
    // move is refused, so both Etape() and the list stay at 0.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, Ca("Saisissez le nom du nouveau dossier."));
    EXPECT_EQ(f->Etape(), 0);
    EXPECT_EQ(f->Etapes()->currentRow(), 0);
    f->edNomDossier()->setText(QStringLiteral("Essai"));
    // Selecting a row in the list is a move like AllerEtape and goes through the same check, which
    // now passes.
    f->Etapes()->setCurrentRow(6);
    EXPECT_EQ(f->Etape(), 6);
    f->edStockNom()->clear();
    f->Etapes()->setCurrentRow(7);
    EXPECT_EQ(f->Etape(), 6);
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[1].Text, Ca("Indiquez le nom de la catégorie de stock."));
    // The user had already selected row 7, so the refusal must also put the selection back to 6.
    // Otherwise the list and the page shown would disagree.
    EXPECT_EQ(f->Etapes()->currentRow(), 6);
    // Backwards too: the step left is checked.
    f->Naviguer(false);
    EXPECT_EQ(f->Etape(), 6);
    EXPECT_EQ(prompts.Asked().size(), 3);
    // With the name filled in, the moves 6 to 3 and 3 to 1 pass, and the number of prompts stays
    // at 3.
    f->edStockNom()->setText(QStringLiteral("STOCK"));
    f->AllerEtape(3);
    f->AllerEtape(1);
    EXPECT_EQ(f->Etape(), 1);
    EXPECT_EQ(prompts.Asked().size(), 3);
    EXPECT_FALSE(f->btSuivant()->isEnabled() && f->Etape() == 8);
}

TEST_F(CommercialAssistantTest, FinishingChecksEveryStepThenAsks) {
    // Answers are used in the order of the questions: OK for the warning about the stock name, No
    // for the first confirmation, Yes for the second. The final information box comes after the
    // last of them.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::No, TPromptResult::Yes});
    TFrCommercialAssistant *f = Ouvrir();
    f->AllerEtape(1);
    f->edStockNom()->clear();
    f->TerminerClick();
    // Finishing was asked from step 1, yet the check runs through the steps and stops on the first
    // one that fails, showing it so that the user can correct it.
    EXPECT_EQ(f->Etape(), 6);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, Ca("Indiquez le nom de la catégorie de stock."));
    f->edStockNom()->setText(QStringLiteral("STOCK GENERAL"));
    f->TerminerClick();
    // Once the steps pass, the last one is shown with its summary before the question is asked, so
    // the user can read what is about to be applied.
    EXPECT_EQ(f->Etape(), 8);
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Confirmation);
    EXPECT_EQ(prompts.Asked()[1].Text, Ca("Appliquer le paramétrage commercial et installer les rapports "
                                          "sélectionnés sur le dossier ouvert ?"));
    // No: the summary stays.
    const QString synthese = f->memoRecap()->toPlainText();
    EXPECT_TRUE(synthese.startsWith(Ca("SYNTHÈSE DE PRÉPARATION DU DOSSIER COMMERCIAL")));
    EXPECT_TRUE(synthese.contains(Ca("Cliquez sur « Préparer le dossier » pour exécuter la préparation.")));
    // Yes: the set-up is applied to the open dossier, the log replaces the summary.
    f->TerminerClick();
    // The second run adds two prompts: the confirmation at index 2, answered Yes, and the closing
    // information at index 3.
    ASSERT_EQ(prompts.Asked().size(), 4);
    EXPECT_EQ(prompts.Asked()[3].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[3].Text, Ca("Préparation commerciale terminée avec succès."));
    EXPECT_TRUE(f->Applique());
    const QStringList journal = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
    // Guards the indexing up to journal[4]. The log keeps the order of the work: the set-up and
    // its result, the reports and their result, then the new score.
    ASSERT_GE(journal.size(), 5);
    EXPECT_EQ(journal[0], Ca("Application du paramétrage commercial sur le dossier ouvert..."));
    EXPECT_TRUE(journal[1].startsWith(Ca("Paramétrage commercial appliqué : "))) << journal[1].toStdString();
    EXPECT_EQ(journal[2], Ca("Installation de la bibliothèque de rapports..."));
    EXPECT_TRUE(journal[3].startsWith(Ca("Bibliothèque de rapports : "))) << journal[3].toStdString();
    EXPECT_TRUE(journal[4].startsWith(Ca("Nouveau score de préparation commerciale : ")))
        << journal[4].toStdString();
}

TEST_F(CommercialAssistantTest, NewDossierQuestionNamesItsNames) {
    // The answer No ends the sequence at the question, so no database is created by this test.
    TScriptedPrompts prompts({TPromptResult::No});
    TFrCommercialAssistant *f = Ouvrir(true, QStringLiteral("Alger Nord"));
    f->edExercice()->setText(QStringLiteral("2026"));
    f->TerminerClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              Ca("Créer le nouveau dossier \"Alger Nord\" (base alger_nord) et y appliquer le "
                 "paramétrage commercial sélectionné ?"));
    EXPECT_TRUE(f->memoRecap()->toPlainText().contains(
        Ca("Mode      : Création d'un nouveau dossier PostgreSQL (Alger Nord / base alger_nord)")));
}

TEST_F(CommercialAssistantTest, PresentCategoriesAreMarkedAndKept) {
    // The category is stored in lower case while the proposal is in capitals, so the row is found
    // present through the comparison that ignores case.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO catfacture (categorie, typex) VALUES ('bon de livraison', 1)"));
    TFrCommercialAssistant *f = Ouvrir();
    f->cbProfilCommercial()->setCurrentIndex(3); // services: no delivery note proposed
    TGridTableView *v = f->ViewDocs();
    const int bl = Ligne(v, ColDoc::Categorie, "BON DE LIVRAISON");
    ASSERT_GE(bl, 0);
    // Ticked although the profile does not propose it: being present in the dossier overrides the
    // profile.
    EXPECT_TRUE(Valeur(v, bl, ColDoc::Retenir).toBool());
    EXPECT_EQ(Valeur(v, bl, ColDoc::Etat).toString(), Ca("Déjà présent"));
    const int br = Ligne(v, ColDoc::Categorie, "BON DE RECEPTION");
    EXPECT_FALSE(Valeur(v, br, ColDoc::Retenir).toBool());
    EXPECT_EQ(Valeur(v, br, ColDoc::Etat).toString(), Ca("À créer"));
    // "Retirer" leaves a present row, removes one to create.
    const int n = v->DataController()->RecordCount();
    // The button acts on the focused row, so the focus is placed on the present one first.
    v->SetFocusedRecordIndex(bl);
    f->RetirerDocClick();
    EXPECT_EQ(v->DataController()->RecordCount(), n);
    f->AjouterDocClick();
    EXPECT_EQ(v->DataController()->RecordCount(), n + 1);
    // The new row goes to the end and takes the focus, so the next removal hits it: the count goes
    // n, n + 1, n.
    EXPECT_EQ(v->FocusedRecordIndex(), n);
    EXPECT_EQ(Valeur(v, n, ColDoc::Categorie).toString(), QStringLiteral("NOUVEAU DOCUMENT"));
    f->RetirerDocClick();
    EXPECT_EQ(v->DataController()->RecordCount(), n);
    // Never present in new-dossier mode.
    f->cbModeCible()->setCurrentIndex(1);
    // Changing the mode fills the grid again, so the row is looked up by name rather than through
    // bl. The tick goes back to what the profile proposes.
    EXPECT_EQ(Valeur(v, Ligne(v, ColDoc::Categorie, "BON DE LIVRAISON"), ColDoc::Etat).toString(),
              Ca("À créer"));
    EXPECT_FALSE(Valeur(v, Ligne(v, ColDoc::Categorie, "BON DE LIVRAISON"), ColDoc::Retenir).toBool());
}

TEST_F(CommercialAssistantTest, TransformationModeReachesProductionRowsOnly) {
    TFrCommercialAssistant *f = Ouvrir(true);
    // Profile 10 keeps documents of all the production types, so the loop below meets each case.
    f->cbProfilCommercial()->setCurrentIndex(10);
    EXPECT_EQ(f->cbTypeProd()->currentIndex(), 2);
    f->cbTypeProd()->setCurrentIndex(1);
    TGridTableView *v = f->ViewDocs();
    for (int r = 0; r < v->DataController()->RecordCount(); ++r) {
        const int type = Valeur(v, r, ColDoc::Typex).toInt();
        // A row holds the list index plus one, so index 1 gives 2 on types 9, 11 and 33. Type 28
        // keeps the 3 of its proposal, and the other types stay at 0.
        const int attendu = type == 9 || type == 11 || type == 33 ? 2 : type == 28 ? 3 : 0;
        EXPECT_EQ(Valeur(v, r, ColDoc::TypeProd).toInt(), attendu) << type;
    }
}

TEST_F(CommercialAssistantTest, StockAndAccountStepCountsAndEnables) {
    // In new-dossier mode nothing is marked as present, so the counts depend on the profile alone
    // and not on what the dossier holds.
    TFrCommercialAssistant *f = Ouvrir(true);
    f->cbProfilCommercial()->setCurrentIndex(0);
    // Négoce: the documents kept that move stock and those that move accounts, plus the charges
    // kept with an account.
    TGridTableView *v = f->ViewDocs();
    int stock = 0, compte = 0;
    for (int r = 0; r < v->DataController()->RecordCount(); ++r)
        if (Valeur(v, r, ColDoc::Retenir).toBool()) {
            // A bool adds 0 or 1, so each total counts the ticked rows that have the flag.
            stock += Valeur(v, r, ColDoc::Stock).toBool();
            compte += Valeur(v, r, ColDoc::Compte).toBool();
        }
    compte += 3 + 5; // the purchase and indirect charges kept for this profile
    EXPECT_EQ(stock, 9);
    // Eight kept documents move accounts and eight charges are added: 8 + 3 + 5 = 16. The label
    // must then contain ": 16 (+ 3".
    EXPECT_EQ(compte, 16);
    EXPECT_TRUE(f->lbInfoStock()->text().contains(QStringLiteral(": %1 (+ 4").arg(stock)));
    EXPECT_TRUE(f->lbInfoCompte()->text().contains(QStringLiteral(": %1 (+ 3").arg(compte)));
    EXPECT_TRUE(f->edStockNom()->isEnabled());
    f->chkCreerStock()->setChecked(false);
    EXPECT_FALSE(f->edStockNom()->isEnabled());
    // The production box depends on the stock category, so it closes together with the name field.
    EXPECT_FALSE(f->chkProduction()->isEnabled());
    f->chkCreerCompte()->setChecked(false);
    EXPECT_FALSE(f->edCompteNom()->isEnabled());
    // Services keep no stock category.
    f->cbProfilCommercial()->setCurrentIndex(3);
    EXPECT_FALSE(f->chkCreerStock()->isChecked());
    EXPECT_EQ(f->cbBaseImputInd()->currentIndex(), 1);
    // Unticking the category does not erase its name; the field keeps its text.
    EXPECT_EQ(f->edStockNom()->text(), QStringLiteral("STOCK GENERAL"));
}
