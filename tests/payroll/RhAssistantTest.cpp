// The HR daily guide over a dossier with the demo payroll reference, offscreen: the audit of a
// month as the dossier computes it, the employer followed, the summary lines, the screens each
// step opens with the guide's month and employer, the rights of the steps, the payroll set-up
// wizard, notifications and the recovery after a failed analysis.

#include "payroll/guide/RhAssistant.h"
#include "payroll/employees/ListeEmployes.h"
#include "payroll/run/ListeConges.h"
#include "payroll/run/PaieLivre.h"
#include "payroll/run/PaiePreparation.h"
#include "payroll/statements/RhEtats.h"
#include "payroll/timeclock/Pointage.h"
#include "tests/payroll/PaieFichesFixture.h"
#include "tests/shell/FenetresEnregistrees.h"

#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QPushButton>

// The accounts of third parties live in an area this binary does not link: a recording stand-in
// under the class name the guide opens.
VELMOR_FENETRE_ENREGISTREE(TFoKvListeComptesTiers)

namespace {

using namespace PaieFichesTest;

const TInscription gInscriptionGuideRhComptes([] {
    // Registered under the class name that the guide asks for, this window keeps the parameters it
    // was opened with. The test of the steps reads the operation type from them.
    InscrireEnregistree<TFoKvListeComptesTiers>("0190c39a", 1);
});

// Gives the guide a real main window with an MDI area, so that the screens opened by its steps can
// be counted and inspected. The guide itself is created without a parent and is not among those
// windows.
class RhAssistant : public PaieFichesBase {
protected:
    void SetUp() override {
        PaieFichesBase::SetUp();
        // The base SetUp may have skipped or failed, and its return does not stop this one;
        // without the test, the employees below would be inserted with no dossier ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        principale.resize(1200, 800);
        // The area is a child of the main window, which destroys it, so TearDown does not delete
        // it.
        zone = new QMdiArea(&principale);
        principale.show();
        SetFormesMainForm(&principale);
        // May 2025: two employees under contract, one of them clocked.
        salarie = Employe("AMRANI", {{"2024-01-01", "", 60000}});
        // A contract is given as entry, exit and salary, with an empty exit for one still open.
        // Only the first employee's id is kept, since he is the one clocked. The "1 sur 2" and the
        // counts of 2 in the tests below come from these rows.
        Employe("BELKACEM", {{"2025-05-01", "", 50000}});
        Pointer(salarie, QDate(2025, 5, 1), {});
    }
    // Opened screens and the guide go before the main form is withdrawn and before the base closes
    // the dossier. The settings shared by the process are then put back: the wizard service, whose
    // functions capture variables local to a test, the rights filter and the decimal mark.
    void TearDown() override {
        for (TFoBase *w : FenetresMdi(&principale))
            delete w;
        delete guide.data();
        QCoreApplication::processEvents();
        SetFormesMainForm(nullptr);
        ServicesCommandes().AssistantPaie = {};
        RegistreActions().SetAutorisation({});
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        // The suite's dossier serves the next tests: the audit put back where a test hid it.
        if (db)
            ExecAdmin(
                QStringLiteral("DO $$ BEGIN IF to_regproc('rh_assistant_guide_ancienne') IS NOT NULL THEN "
                               "ALTER FUNCTION rh_assistant_guide_ancienne(uuid, date) RENAME TO "
                               "rh_assistant_guide_grille; END IF; END $$"));
        PaieFichesBase::TearDown();
    }
    // Opens the guide on May 2025 and on no particular employer unless told otherwise. An earlier
    // guide is deleted first, so frame pointers taken from it are no longer valid after this call.
    TFrKvRhAssistant *Ouvrir(TDateTime APeriode = DateTime::EncodeDate(2025, 5, 1),
                             const TGUID &AEmployeur = {}) {
        delete guide.data();
        TRhAssistantInfoParams info;
        info.Periode = APeriode;
        info.Employeur = AEmployeur;
        guide = TFoBase::Create<TFoKvRhAssistant>(nullptr, &info, false,
                                                  InfoParamsClassOf<TRhAssistantInfoParams>());
        auto *f = static_cast<TFrKvRhAssistant *>(guide->Frame());
        // Completes the loading before returning, so a test can read the rows and the labels at
        // once without running the event loop.
        f->TerminerChargement();
        return f;
    }
    // A cell of the task of code ACode.
    static QString Tache(TFrKvRhAssistant *f, const char *ACode, const char *AColonne) {
        // Looks the task up by its code, not by its position, so the order of the grid does not
        // matter. "<absent>" tells a missing task from a task whose cell is empty.
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetValueByColName(QStringLiteral("CODE"), i).toString() == QLatin1String(ACode))
                return v->GetValueByColName(QLatin1String(AColonne), i).toString();
        return QStringLiteral("<absent>");
    }
    // Counts only the screens in the main window's MDI area, so the tests can expect exactly one
    // after a step although the guide is open too.
    QList<TFoBase *> Ouvertes() { return FenetresMdi(&principale); }

    QWidget principale;
    QMdiArea *zone = nullptr;
    QString salarie;
    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    QPointer<TFoBase> guide;
};

} // namespace

TEST_F(RhAssistant, TheGuideIsRegisteredAndFollowsTheOnlyLiveEmployerByItself) {
    // The form and the user's action are registered separately, each under its own id. Both are
    // looked up here, and the action must lead back to the same class name.
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvRhAssistant"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Guid(), TextToGuid(QStringLiteral("{F62C8E45-9D3B-4B27-9F56-4C0D2E83A704}")));
    TUserListeActionItem *action = UserListeActions().UserActionByGuid(
        TextToGuid(QStringLiteral("{E51B9D34-7C2A-4A16-8E45-3B9C1D72F603}")));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->BaseClasses().ClassName(), QStringLiteral("TFoKvRhAssistant"));

    // No employer is passed. The single live one is selected and also written to the parameters,
    // which the steps later hand to the screens they open.
    TFrKvRhAssistant *f = Ouvrir();
    EXPECT_EQ(guide->windowTitle(),
              QString::fromUtf8("Assistant Ressources Humaines — Guide interactif des tâches"));
    EXPECT_EQ(f->cbEmployeur()->currentText(), QStringLiteral("SARL VELMOR DEMO"));
    EXPECT_EQ(f->GetInfoParams()->Employeur, G(QLatin1String(Employeur)));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 21);
    // Only the start of the title is compared, because the score that follows depends on the
    // weights of the audit.
    EXPECT_TRUE(f->lbTitre()->text().startsWith(QString::fromUtf8(
        "Assistant Ressources Humaines — SARL VELMOR DEMO (05/2025) — Score de préparation : ")))
        << f->lbTitre()->text().toStdString();

    // With a second employer and no choice kept from before, all employers stay asked for.
    Exec(QStringLiteral("INSERT INTO employeur (raisonsociale) VALUES ('EURL SECONDE')"));
    // the employer the first window took by itself, kept in the user's window settings as it
    // closes, forgotten
    delete guide.data();
    // This comes after the window is deleted, since closing is what writes the settings. In the
    // other order the employer would be saved again and the next guide would restore it.
    Exec(QStringLiteral("DELETE FROM saveparamfenetres"));
    f = Ouvrir();
    EXPECT_EQ(f->cbEmployeur()->currentText(), QStringLiteral("Tous les employeurs"));
    // An empty id stands for all employers, in the parameters as in the list.
    EXPECT_TRUE(f->GetInfoParams()->Employeur.IsEmpty());
    EXPECT_TRUE(f->lbTitre()->text().contains(QStringLiteral("Tous les employeurs (05/2025)")));
    EXPECT_TRUE(invites.Asked().isEmpty());
}

TEST_F(RhAssistant, TheAuditFollowsTheMonthFromClockingToPaymentAndTheNextStepWithIt) {
    const QString employeur = QLatin1String(Employeur);
    // Returns the status and the count of one task, such as "a_faire/1". The date passed is 20 May
    // while the other queries pass 1 May: any day of the month must select the same month.
    const auto etat = [this, &employeur](const char *ACode) {
        return Texte(QStringLiteral("SELECT statut || '/' || nombre FROM rh_assistant_guide_grille('%1', "
                                    "'2025-05-20') WHERE code = '%2'")
                         .arg(employeur, QLatin1String(ACode)));
    };
    // The next action is read from a single row, like the score further down, since both describe
    // the month as a whole and not one task.
    const auto prochaine = [this, &employeur] {
        return Texte(
            QStringLiteral("SELECT prochaine_action FROM rh_assistant_guide_grille('%1', '2025-05-01') "
                           "LIMIT 1")
                .arg(employeur));
    };
    // Two employees are under contract and one is clocked, so one clocking and two pay slips
    // remain to do. Locking waits because there is no slip to lock yet.
    EXPECT_EQ(etat("PTG_SAISIE"), QStringLiteral("a_faire/1"));
    EXPECT_EQ(etat("PAIE_FICHES"), QStringLiteral("a_faire/2"));
    EXPECT_EQ(etat("PAIE_VERROU"), QStringLiteral("attente/0"));
    EXPECT_EQ(etat("EMP_NOSS"), QStringLiteral("attention/2"));
    // Clocking comes before the pay slips although both are still to do. On failure, the message
    // lists the status of all the tasks in their order, which shows what the audit preferred.
    EXPECT_EQ(prochaine(), QStringLiteral("charges.pointage"))
        << Texte(QStringLiteral("SELECT string_agg(code || '=' || statut, ' ' ORDER BY ordre) FROM "
                                "rh_assistant_guide_grille('%1', '2025-05-01')")
                     .arg(employeur))
               .toStdString();
    // The score is kept to be compared with the one after locking. The test asks only for an
    // increase, so the weights of the tasks may change without breaking it.
    const int avant =
        Texte(QStringLiteral("SELECT score FROM rh_assistant_guide_grille('%1', '2025-05-01') LIMIT 1")
                  .arg(employeur))
            .toInt();

    // Prepares the month for the whole employer from the standard model, which creates and
    // computes the two slips. The lock task can then move from waiting to two slips to do, while
    // the declarations go on waiting.
    Exec(QStringLiteral(
             "SELECT * FROM paie_preparer(jsonb_build_object('employeur', '%1', 'periode', '2025-05-01', "
             "'modele', '%2'))")
             .arg(employeur, QLatin1String(Standard)));
    EXPECT_EQ(etat("PAIE_FICHES"), QStringLiteral("ok/0"));
    EXPECT_EQ(etat("PAIE_CALCUL"), QStringLiteral("ok/0"));
    EXPECT_EQ(etat("PAIE_VERROU"), QStringLiteral("a_faire/2"));
    EXPECT_EQ(etat("DECL_CNAS"), QStringLiteral("attente/0"));
    // Locking is what opens the later steps: payment and accounting entries each get two slips to
    // handle, and the IRG declaration becomes ready.
    Exec(QStringLiteral("SELECT paie_verrouiller_periode('%1', '2025-05-01', true)").arg(employeur));
    EXPECT_EQ(etat("PAIE_VERROU"), QStringLiteral("ok/0"));
    EXPECT_EQ(etat("REG_SALAIRES"), QStringLiteral("a_faire/2"));
    EXPECT_EQ(etat("CPT_PIECES"), QStringLiteral("a_faire/2"));
    EXPECT_EQ(etat("DECL_IRG"), QStringLiteral("pret/0"));
    EXPECT_GT(Texte(QStringLiteral("SELECT score FROM rh_assistant_guide_grille('%1', '2025-05-01') LIMIT 1")
                        .arg(employeur))
                  .toInt(),
              avant);
    // A null employer asks for all of them. The only slips are the two of the demo employer, so
    // the month counts as locked with 2 locked out of 2.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT periode_verrouillee::text || '/' || nb_fiches || '/' || nb_verrouillees "
                             "FROM rh_assistant_guide_grille(NULL, '2025-05-01') LIMIT 1")),
        QStringLiteral("true/2/2"));
    // An employer that no longer exists has nothing to audit.
    EXPECT_EQ(Texte(QStringLiteral("SELECT count(*) FROM rh_assistant_guide_grille('%1', '2025-05-01')")
                        .arg(GuidToText(TGUID::New()))),
              QStringLiteral("0"));
}

TEST_F(RhAssistant, TheSummaryWritesTheFiguresAndAnEmptyAmountAsZeroWhateverTheDecimalMark) {
    // The guide is opened again for each mark because its texts are written when it loads. Both
    // passes must show the empty amounts as "0,00".
    for (const char separateur : {'.', ','}) {
        SCOPED_TRACE(separateur);
        FormatSettings().DecimalSeparator = QLatin1Char(separateur);
        TFrKvRhAssistant *f = Ouvrir();
        EXPECT_EQ(f->lbSynthese()->text(),
                  QString::fromUtf8(
                      "Effectif sous contrat : 2 | Pointés : 1 | Fiches : 0 (verrouillées : 0, réglées : "
                      "0) — Brut : 0,00 DA | Net : 0,00 DA | CNAS : 0,00 DA | IRG : 0,00 DA | Reste à "
                      "payer : 0,00 DA"));
        EXPECT_EQ(f->lbProchaine()->text(),
                  QString::fromUtf8("Pointage du mois — 1 salarié(s) pointé(s) sur 2 sous contrat."));
        // The line, the action code and the button's text are three views of the same next step,
        // so they are checked together to keep the button from opening something other than what
        // it says.
        EXPECT_EQ(f->ProchaineAction(), QStringLiteral("charges.pointage"));
        EXPECT_EQ(f->btProchaine()->text(), QStringLiteral("Ouvrir le pointage"));
    }
    // Computed and locked: the amounts with the regional marks, the month said locked.
    Exec(QStringLiteral(
             "SELECT * FROM paie_preparer(jsonb_build_object('employeur', '%1', 'periode', '2025-05-01', "
             "'modele', '%2')); SELECT paie_verrouiller_periode('%1', '2025-05-01', true)")
             .arg(QLatin1String(Employeur), QLatin1String(Standard)));
    // The total is read from the slips and formatted with the settings in force, so the expected
    // text follows the demo payroll rules. The loop above ended on a comma, which is therefore the
    // mark used from here on.
    const double brut = Nombre(QStringLiteral("SELECT sum(brut) FROM facture_paie"));
    TFrKvRhAssistant *f = Ouvrir();
    EXPECT_TRUE(f->lbTitre()->text().contains(QString::fromUtf8("(05/2025 — Mois verrouillé)")));
    EXPECT_TRUE(f->lbSynthese()->text().contains(
        QStringLiteral("Brut : %1 DA").arg(FormatFloat(QStringLiteral(",0.00"), brut))))
        << f->lbSynthese()->text().toStdString();
    EXPECT_TRUE(
        f->lbSynthese()->text().contains(QString::fromUtf8("Fiches : 2 (verrouillées : 2, réglées : 0)")));
}

TEST_F(RhAssistant, EachStepOpensItsScreenOnTheGuidesMonthAndEmployer) {
    TFrKvRhAssistant *f = Ouvrir();
    const TGUID employeur = G(QLatin1String(Employeur));
    const TDateTime mai = DateTime::EncodeDate(2025, 5, 1);
    // The month shown is the one passed, even before a new analysis ran.
    f->edMois()->SetDate(DateTime::EncodeDate(2025, 5, 17));
    // The month field was set to 17 May, yet the screens expect 1 May: the guide passes the first
    // day of the month, not the day picked. Each row gives the step's code, the window class it
    // must open and a check on the parameters that window received.
    const struct {
        const char *code;
        const char *classe;
        std::function<void(TCustomInfoParams *)> verifier;
    } cas[] = {
        {"charges.liste-employes", "TFoKvListeEmployes",
         [&](TCustomInfoParams *p) {
             EXPECT_EQ(dynamic_cast<TListeEmployesInfoParams *>(p)->Employeur, employeur);
         }},
        {"charges.pointage", "TFoKvPointage",
         [&](TCustomInfoParams *p) {
             auto *x = dynamic_cast<TPointageInfoParams *>(p);
             EXPECT_EQ(x->Mois, mai);
             EXPECT_EQ(x->Employeur, employeur);
         }},
        {"charges.conges", "TFoKvListeConges",
         [&](TCustomInfoParams *p) {
             auto *x = dynamic_cast<TListeCongesInfoParams *>(p);
             // Leave is asked up to the last millisecond of 31 May and not from the first of the
             // month, so that the whole month counts in the balances.
             EXPECT_EQ(DateTime::ToQDateTime(x->Au), QDateTime(QDate(2025, 5, 31), QTime(23, 59, 59, 999)));
             EXPECT_EQ(x->Employeur, employeur);
         }},
        {"charges.paie-preparation", "TFoKvPaiePreparation",
         [&](TCustomInfoParams *p) {
             auto *x = dynamic_cast<TPaiePreparationInfoParams *>(p);
             EXPECT_EQ(x->Periode, mai);
             EXPECT_EQ(x->Employeur, employeur);
         }},
        {"charges.livre-paie", "TFoKvPaieLivre",
         [&](TCustomInfoParams *p) {
             auto *x = dynamic_cast<TPaieLivreInfoParams *>(p);
             // The range is given by the first day of its first and last months, so a single month
             // has the same date at both ends.
             EXPECT_EQ(x->Du, mai);
             EXPECT_EQ(x->Au, mai);
             EXPECT_EQ(x->Employeur, employeur);
         }},
        {"charges.rh-etats", "TFoKvRhEtats",
         [&](TCustomInfoParams *p) {
             auto *x = dynamic_cast<TRhEtatsInfoParams *>(p);
             EXPECT_EQ(x->Du, mai);
             EXPECT_EQ(x->Au, mai);
             EXPECT_EQ(x->Employeur, employeur);
         }},
        {"charges.comptes-employes", "TFoKvListeComptesTiers",
         [&](TCustomInfoParams *p) { EXPECT_EQ(p->TypeOper().value_or(0), 7); }},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.code);
        f->ExecuterActionCode(QLatin1String(c.code));
        const QList<TFoBase *> ouvertes = Ouvertes();
        // A fatal check, because the following lines read the first window. It also catches a step
        // that opens two screens or none.
        ASSERT_EQ(ouvertes.size(), 1);
        EXPECT_EQ(NomDeClasse(typeid(*ouvertes.at(0))), QLatin1String(c.classe));
        ASSERT_NE(ouvertes.at(0)->InfoParams(), nullptr);
        c.verifier(ouvertes.at(0)->InfoParams());
        // Each screen is destroyed before the next step runs; otherwise the count of one would
        // fail and an open window could be reused.
        delete ouvertes.at(0);
        QCoreApplication::processEvents();
    }
    // The shortcut buttons past the wizard's run their steps.
    const char *const classes[] = {"TFoKvListeEmployes", "TFoKvPointage", "TFoKvPaiePreparation",
                                   "TFoKvRhEtats"};
    // The first of the five buttons belongs to the wizard and is tested elsewhere, so the loop
    // below reads the button at i + 1 for the class at i.
    ASSERT_EQ(f->Raccourcis().size(), 5);
    // Qt takes a single ampersand in a button's text as the mark of a keyboard shortcut; doubled,
    // it is shown as a character.
    EXPECT_EQ(f->Raccourcis().at(4)->text(), QString::fromUtf8("États && Déclarations"))
        << "one ampersand shown";
    for (int i = 0; i < 4; ++i) {
        f->Raccourcis().at(i + 1)->click();
        const QList<TFoBase *> ouvertes = Ouvertes();
        ASSERT_EQ(ouvertes.size(), 1) << classes[i];
        EXPECT_EQ(NomDeClasse(typeid(*ouvertes.at(0))), QLatin1String(classes[i]));
        delete ouvertes.at(0);
        QCoreApplication::processEvents();
    }
    // Codes of no step open nothing and say nothing.
    for (const char *code : {"", "inconnu", "CHARGES.POINTAGE"}) {
        // Codes are matched with their case: "CHARGES.POINTAGE" is not the clocking step. An empty
        // or unknown code is ignored without a message.
        f->ExecuterActionCode(QLatin1String(code));
        EXPECT_TRUE(Ouvertes().isEmpty()) << code;
    }
    // value(0) gives a default request when the list is empty, so writing the failure text never
    // reads past the end of the list.
    EXPECT_TRUE(invites.Asked().isEmpty()) << invites.Asked().value(0).Text.toStdString();
}

TEST_F(RhAssistant, CtrlOpensASecondAccountsWindowAndARefusedStepOpensNothing) {
    TFrKvRhAssistant *f = Ouvrir();
    f->ExecuterActionCode(QStringLiteral("charges.comptes-employes"));
    f->ExecuterActionCode(QStringLiteral("charges.comptes-employes"));
    EXPECT_EQ(Ouvertes().size(), 1) << "the open window is brought forward";
    // The key is pressed as a real event on the main window and held while the step runs, because
    // it changes what the step does: a new window is opened instead of the existing one being
    // brought forward. It is released before anything else is checked.
    QTest::keyPress(&principale, Qt::Key_Control, Qt::ControlModifier);
    f->ExecuterActionCode(QStringLiteral("charges.comptes-employes"));
    QTest::keyRelease(&principale, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Ouvertes().size(), 2);
    // Clears the accounts windows, since the refused steps below must each leave the main window
    // without any screen.
    for (TFoBase *w : Ouvertes())
        delete w;

    // Each step is checked on its own catalogue action, the wizard's and the batch generation's
    // on the action that governs them.
    const struct {
        const char *code, *droit;
    } refus[] = {
        {"charges.pointage", "charges.pointage"},
        {"charges.comptes-employes", "charges.comptes-employes"},
        {"paie.assistant", "dossiers.assistants"},
        {"comptabilite.generation-lot", "comptabilite.generer"},
    };
    // Counts the calls of the wizard service. It must still be zero at the end: the right is
    // checked before the service is called, not after.
    int appels = 0;
    ServicesCommandes().AssistantPaie = [&appels](QWidget *) {
        ++appels;
        return false;
    };
    for (const auto &r : refus) {
        SCOPED_TRACE(r.code);
        const QString droit = QLatin1String(r.droit);
        // The right is captured by value, because the filter stays in the registry after this turn
        // of the loop, when the local string no longer exists. Only that right is refused, so a
        // step checked on another one would open and fail the test.
        RegistreActions().SetAutorisation([droit](const QString &d) { return d != droit; });
        invites.Add(TPromptResult::OK);
        f->ExecuterActionCode(QLatin1String(r.code));
        // Fatal, because last() needs at least one request.
        ASSERT_FALSE(invites.Asked().isEmpty());
        EXPECT_EQ(invites.Asked().last().Kind, TPromptKind::Warning);
        EXPECT_EQ(invites.Asked().last().Text,
                  QString::fromUtf8("Votre groupe d'utilisateurs n'a pas accès à cette étape."));
        EXPECT_TRUE(Ouvertes().isEmpty());
    }
    EXPECT_EQ(appels, 0);
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(RhAssistant, TheWizardRunsFromTheNextStepWithoutRowsAndAnAppliedWizardReadsTheFiltersAgain) {
    // Not installed: the wizard and the batch generation tell that their feature is coming.
    TFrKvRhAssistant *f = Ouvrir();
    // One answer for each of the two notices. With no wizard service set, the step informs the
    // user instead of failing.
    invites.Add(TPromptResult::OK);
    invites.Add(TPromptResult::OK);
    f->ExecuterActionCode(QStringLiteral("paie.assistant"));
    f->ExecuterActionCode(QStringLiteral("comptabilite.generation-lot"));
    ASSERT_EQ(invites.Asked().size(), 2);
    for (const TPromptRequest &q : invites.Asked())
        EXPECT_EQ(q.Kind, TPromptKind::Information);

    // The employer followed deleted meanwhile: no row, and the next step is the wizard.
    QList<QWidget *> proprietaires;
    // Decides what the fake wizard does: false closes it without any change, true makes it create
    // an employer and report that it was applied. It is captured by reference, so the test can
    // switch it between two clicks.
    bool applique = false;
    ServicesCommandes().AssistantPaie = [&](QWidget *AOwner) {
        proprietaires << AOwner;
        if (applique)
            Exec(QStringLiteral("INSERT INTO employeur (raisonsociale) VALUES ('EURL NOUVELLE')"));
        return applique;
    };
    // The employer is marked as deleted and not removed, so its row stays but the audit no longer
    // counts it as live.
    Exec(QStringLiteral("UPDATE employeur SET datesuppression = now()"));
    f->ActualiserClick();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(f->lbTitre()->text(), QStringLiteral("Assistant Ressources Humaines"));
    EXPECT_EQ(f->lbSynthese()->text(), QString::fromUtf8("Aucune donnée d'analyse disponible."));
    EXPECT_EQ(f->lbProchaine()->text(), QStringLiteral("Cliquez sur Actualiser pour relancer l'analyse."));
    // Without rows there is no next step to read, and the button falls back on the wizard. The
    // guide passes itself as owner, so the wizard opens over it.
    f->ExecuterProchaineClick();
    ASSERT_EQ(proprietaires.size(), 1);
    EXPECT_EQ(proprietaires.at(0), guide.data());
    EXPECT_EQ(f->cbEmployeur()->currentText(), QStringLiteral("SARL VELMOR DEMO"))
        << "a wizard closed without applying changes nothing";

    // Applied: the employer it made is the only live one, followed by itself, and one analysis
    // runs (it fails here, once).
    ExecAdmin(QStringLiteral(
        "ALTER FUNCTION rh_assistant_guide_grille(uuid, date) RENAME TO rh_assistant_guide_ancienne"));
    // The audit function has just been renamed, so each analysis fails and shows one error.
    // Counting the errors therefore counts the analyses, and a second run after the wizard would
    // show as 2.
    applique = true;
    invites.Add(TPromptResult::OK);
    f->ExecuterProchaineClick();
    // The list now holds the entry for all employers and the new one; the deleted employer has
    // left it.
    EXPECT_EQ(f->cbEmployeur()->ItemCount(), 2);
    EXPECT_EQ(f->cbEmployeur()->currentText(), QStringLiteral("EURL NOUVELLE"));
    int erreursMontrees = 0;
    for (const TPromptRequest &q : invites.Asked())
        erreursMontrees += q.Kind == TPromptKind::Error;
    EXPECT_EQ(erreursMontrees, 1);
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(RhAssistant, AFailedAnalysisWaitsForAFilterChangeOrANewAnalysis) {
    TFrKvRhAssistant *f = Ouvrir();
    // Renaming the function makes the analysis fail in the dossier itself, so the error goes
    // through the same path as a real one. TearDown puts the name back if the test stops before it
    // does so.
    ExecAdmin(QStringLiteral(
        "ALTER FUNCTION rh_assistant_guide_grille(uuid, date) RENAME TO rh_assistant_guide_ancienne"));
    invites.Add(TPromptResult::OK);
    f->btRelancer()->click();
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Error);
    // The summary line repeats the error, so the reason stays visible after the message is closed.
    EXPECT_EQ(f->lbSynthese()->text(), invites.Asked().at(0).Text);
    EXPECT_TRUE(invites.Asked().at(0).Text.contains(QStringLiteral("rh_assistant_guide_grille")));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // No answer is queued for this call: while flgError is set, a refresh must neither run the
    // analysis nor show the message again.
    f->Actualiser(TGUID());
    EXPECT_EQ(invites.Asked().size(), 1) << "no refresh while the analysis has failed";

    ExecAdmin(QStringLiteral(
        "ALTER FUNCTION rh_assistant_guide_ancienne(uuid, date) RENAME TO rh_assistant_guide_grille"));
    // Changing the month clears the error and starts a new analysis by itself, so the rows are
    // back without a click on the button. The function had to be restored first, or this analysis
    // would fail too.
    f->edMois()->SetDate(DateTime::EncodeDate(2025, 6, 1));
    EXPECT_FALSE(f->GetInfoParams()->flgError);
    EXPECT_EQ(f->GetInfoParams()->Periode, DateTime::EncodeDate(2025, 6, 1));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 21);
    EXPECT_TRUE(f->lbTitre()->text().contains(QStringLiteral("(06/2025)")));
}

TEST_F(RhAssistant, ANotificationRefillsTheTasksAndKeepsTheThreeLines) {
    TFrKvRhAssistant *f = Ouvrir();
    // Taken before the notification, to be compared with the same three labels after it.
    const QStringList lignes{f->lbTitre()->text(), f->lbSynthese()->text(), f->lbProchaine()->text()};
    EXPECT_EQ(Tache(f, "PTG_SAISIE", "DETAIL"),
              QString::fromUtf8("1 salarié(s) pointé(s) sur 2 sous contrat."));
    // The contract began in January 2025 and is still open, so this employee counts in May: the
    // clocking task goes from 1 out of 2 to 1 out of 3.
    Employe("CHERIF", {{"2025-01-01", "", 40000}});
    THandleCodeEvent evenement;
    f->ActualiseGrille(evenement);
    EXPECT_EQ(Tache(f, "PTG_SAISIE", "DETAIL"),
              QString::fromUtf8("1 salarié(s) pointé(s) sur 3 sous contrat."));
    // The grid already counts three employees while the lines still speak of two. A notification
    // only reads the tasks again; the title, summary and next step wait for a full analysis.
    EXPECT_EQ((QStringList{f->lbTitre()->text(), f->lbSynthese()->text(), f->lbProchaine()->text()}), lignes);
}
