// The payroll run window over a real dossier with the demo payroll reference, offscreen, every
// message box answered by a script.

#include "payroll/run/PaiePreparation.h"
#include "tests/payroll/PaieFichesFixture.h"

#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace PaieFichesTest;

namespace {

// The payment method is inserted for each test under this id. The second employer is added only by
// the tests that need two.
const char *const PrepTestMode = "0190c35c-0000-7000-8000-000000000011";
const char *const PrepTestAutreEmployeur = "0190c35c-0000-7000-8001-000000000012";

// Three employees are set up for June: the first two have a computed slip and the third has none,
// which gives each command a case to act on and a case to skip. The message boxes go to invites: a
// test queues its answers before the click that needs them, then reads what was asked. The indexes
// into Asked() therefore count from the start of the test.
class PaiePreparationFenetre : public PaieFichesBase {
protected:
    void SetUp() override {
        PaieFichesBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The old payment methods are removed so that the list holds just these two. The first has
        // a known id, which the payment test uses to count the settlements.
        Exec(QStringLiteral("DELETE FROM reglement; INSERT INTO reglement (id, modereglement) VALUES ('%1', "
                            "'Chèque'), (uuidv7(), 'Virement')")
                 .arg(QLatin1String(PrepTestMode)));
        // The salaries differ on purpose: one test uses a formula that divides by the salary less
        // 50000, which fails for the second employee alone.
        amrani = Employe("AMRANI", {{"2020-01-01", "", 60000}});
        benali = Employe("BENALI", {{"2020-01-01", "", 50000}});
        cherif = Employe("CHERIF", {{"2020-01-01", "", 40000}});
        fa = Fiche(amrani, "2025-06-01");
        fb = Fiche(benali, "2025-06-01");
        // Both slips are computed here so that they already carry a computation time, which the
        // tests compare before and after a command.
        Calculer(fa);
        Calculer(fb);
    }
    void TearDown() override {
        // The authorisation is held outside the fixture, so a refusal set by one test would
        // otherwise still apply in the next.
        RegistreActions().SetAutorisation({});
        // A window destroyed earlier reads as null through its QPointer and is skipped by delete.
        for (QWidget *w : fenetres)
            delete w;
        // Runs the events left by the deletions before the base class takes the dossier down.
        QCoreApplication::processEvents();
        PaieFichesBase::TearDown();
    }

    // Opens the window on June with its list loaded. A null AEmployeur leaves the parameter unset,
    // so the window makes its own choice of employer.
    TFrKvPaiePreparation *Ouvrir(const char *AEmployeur = Employeur) {
        TPaiePreparationInfoParams info;
        // A day in the middle of the month, to show that the window brings the period back to the
        // first day.
        info.SetChamp(QStringLiteral("periode"), QDate(2025, 6, 20));
        if (AEmployeur)
            info.SetChamp(QStringLiteral("employeur"), QString::fromLatin1(AEmployeur));
        auto *w = TFoBase::Create<TFoKvPaiePreparation>(nullptr, &info, false,
                                                        InfoParamsClassOf<TPaiePreparationInfoParams>());
        fenetres << w;
        TFrKvPaiePreparation *f = w->Frame();
        // Finishes loading the list, so the tests can read its rows as soon as they get the frame.
        f->TerminerChargement();
        // A fixed payment date keeps the expected messages independent of the day the test runs.
        f->edDateRegl()->SetDate(DateTime::EncodeDate(2025, 6, 30));
        return f;
    }
    // The record of an employee in the list.
    static int Ligne(TFrKvPaiePreparation *f, const char *ANom) {
        TKv7PgSqlGridView *v = f->view();
        // Searches the records themselves, so the index returned suits the data controller
        // whatever rows the grid displays.
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->DataController()->Value(i, v->ColByName(QStringLiteral("NOM"))->Index()).toString() ==
                QLatin1String(ANom))
                return i;
        // Stands for an employee who is not in the list; the selection test checks for it before
        // using the indexes.
        return -1;
    }
    // Gives the texts of all the boxes since the start of the test, in the order they were shown.
    QStringList Messages() const {
        QStringList r;
        for (const TPromptRequest &q : invites.Asked())
            r << q.Text;
        return r;
    }
    // The time is read down to the microsecond, since two computations can fall within the same
    // second. A slip that was never computed reads <null>.
    QString Calcul(const QString &AFiche) {
        return Texte(
            QStringLiteral("SELECT coalesce(to_char(datecalcul, 'YYYY-MM-DD HH24:MI:SS.US'), '<null>') FROM "
                           "facture_paie WHERE facture_id = '%1'")
                .arg(AFiche));
    }
    static QList<TGUID> Ids(std::initializer_list<QString> AIds) {
        QList<TGUID> r;
        for (const QString &s : AIds)
            r << G(s);
        return r;
    }

    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> fenetres;
    QString amrani, benali, cherif, fa, fb;
};

} // namespace

TEST_F(PaiePreparationFenetre, TheSingleEmployerIsChosenAndTwoOpenOnAllEmployers) {
    // The first round has the one employer of the reference; the second adds another and opens a
    // new window.
    for (const bool deux : {false, true}) {
        SCOPED_TRACE(deux);
        if (deux)
            Exec(QStringLiteral("INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SPA AUTRE')")
                     .arg(QLatin1String(PrepTestAutreEmployeur)));
        TFrKvPaiePreparation *f = Ouvrir(nullptr);
        EXPECT_EQ(f->cbEmployeur()->ItemText(0), QStringLiteral("Tous les employeurs"));
        // Entry 0 stands for all employers, so a single employer is found at 1. With two of them
        // the window does not choose and stays on 0.
        EXPECT_EQ(f->cbEmployeur()->ItemIndex(), deux ? 0 : 1);
        EXPECT_EQ(f->GetInfoParams()->Employeur.IsEmpty(), deux);
        EXPECT_EQ(f->cbModele()->ItemText(0), QString::fromUtf8("Modèle du dossier ou de la catégorie"));
        EXPECT_EQ(f->cbModeRegl()->ItemText(f->cbModeRegl()->ItemIndex()), QString::fromUtf8("Chèque"));
        // These are the parameters handed to the list's SQL function: a null employer means all of
        // them, and the period has become the first of the month although the window was opened on
        // the 20th.
        EXPECT_EQ(
            TFrKvPaiePreparation::ParametreListe(*f->GetInfoParams()),
            deux ? QStringLiteral(R"({"employeur":null,"periode":"2025-06-01"})")
                 : QStringLiteral(
                       R"({"employeur":"0190a1b2-0280-7000-8001-000000000001","periode":"2025-06-01"})"));
        // The list has one row per employee, with or without a slip. The added employer has no
        // employees, so the count is 3 in both rounds.
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);
        EXPECT_TRUE(f->lbEtat()->text().startsWith(
            QString::fromUtf8("Paie de 06/2025 : 3 salarié(s). Préparer crée")))
            << f->lbEtat()->text().toStdString();
    }
    EXPECT_TRUE(invites.Asked().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(PaiePreparationFenetre,
       WithAllEmployersTheMonthlyCommandsAskForTheEmployerAndTheOthersActOnTheRowsShown) {
    Exec(QStringLiteral("INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SPA AUTRE')")
             .arg(QLatin1String(PrepTestAutreEmployeur)));
    // This fourth employee belongs to the second employer and has a computed slip, so the row
    // appears only when all employers are shown.
    const QString dahmani = Employe("DAHMANI", {{"2020-01-01", "", 45000}}, PrepTestAutreEmployeur);
    Calculer(Fiche(dahmani, "2025-06-01"));
    TFrKvPaiePreparation *f = Ouvrir(nullptr);
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 4);
    const QString refus =
        QString::fromUtf8("Choisissez l'employeur : la paie se prépare et se verrouille par employeur.");
    // No answer is queued: the three commands must stop at the missing employer before they ask
    // for any confirmation.
    f->PreparerClick();
    f->VerrouillerClick(f->btVerrouiller());
    f->VerrouillerClick(f->btDeverrouiller());
    EXPECT_EQ(Messages(), (QStringList{refus, refus, refus}));
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Information);
    // the whole month of every employer is recomputed
    f->chkToutLeMois()->setChecked(true);
    // Answering No is enough, since the number in the question already shows the scope: the two
    // slips of the first employer and the one of the second. The employee without a slip is not
    // counted.
    invites.Add(TPromptResult::No);
    f->RecalculerClick();
    EXPECT_EQ(Messages().last(),
              QString::fromUtf8("Recalculer 3 fiche(s) de paye ? Les montants reprennent les "
                                "formules, constantes et éléments saisis."));
}

TEST_F(PaiePreparationFenetre, TheSlipsChosenFollowTheBoxTheSelectionOrTheFocusedRow) {
    // The slip is locked before the window opens, so the list reads it in that state.
    Exec(QStringLiteral("UPDATE facture SET verrou = true WHERE id = '%1'").arg(fb));
    TFrKvPaiePreparation *f = Ouvrir();
    TGridDataController *dc = f->view()->DataController();
    const int a = Ligne(f, "AMRANI"), b = Ligne(f, "BENALI"), c = Ligne(f, "CHERIF");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    // Each case gives the box, the selected records in order and the focused record, then the
    // slips expected with the locked ones and without them.
    struct Cas {
        const char *nom;
        bool toutLeMois;
        std::vector<int> selection;
        int focus;
        // In the second case the records are selected as c, b, a. The employee at c has no slip
        // and drops out, which leaves fb then fa: the order of selection, not that of the list.
        // Without the locked slips only fa remains.
        QList<TGUID> avecVerrouillees, sansVerrouillees;
    } cas[] = {
        {"tout le mois, malgré la sélection", true, {c}, c, Ids({fa, fb}), Ids({fa})},
        {"la sélection, dans son ordre", false, {c, b, a}, a, Ids({fb, fa}), Ids({fa})},
        {"la ligne active seule", false, {}, b, Ids({fb}), {}},
        {"la ligne active sans fiche", false, {}, c, {}, {}},
    };
    // grouped rows change nothing: the records count, never the group rows
    f->view()->ColByName(QStringLiteral("ETAT"))->SetGroupIndex(0);
    // The cases show the priority: the box wins over the selection, the selection over the focused
    // row, and the focused row counts only when nothing is selected.
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        // The window is shared by the cases, so the selection of the previous one has to be
        // removed first.
        dc->ClearSelection();
        f->chkToutLeMois()->setChecked(k.toutLeMois);
        dc->SetFocusedRecordIndex(k.focus);
        for (const int i : k.selection)
            dc->SelectRecord(i, true);
        EXPECT_EQ(f->FichesSelectionnees(true), k.avecVerrouillees);
        EXPECT_EQ(f->FichesSelectionnees(false), k.sansVerrouillees);
    }
    // only a locked slip chosen: nothing is recomputed
    dc->ClearSelection();
    f->chkToutLeMois()->setChecked(false);
    dc->SetFocusedRecordIndex(b);
    const QString avant = Calcul(fb);
    // No answer is queued: with nothing left to recompute, the command gives its message without
    // asking for confirmation, and the locked slip keeps its computation time.
    f->RecalculerClick();
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(
                              "Aucune fiche à recalculer : préparez la paie du mois ou déverrouillez-le.")});
    EXPECT_EQ(Calcul(fb), avant);
}

TEST_F(PaiePreparationFenetre, RecomputingReportsTheCountAloneOrTheSlipsInError) {
    // a slip whose employee has no model anywhere
    const QString sans =
        Texte(QStringLiteral("SELECT paie_creer_fiche('%1', '2025-06-01', NULL)").arg(cherif));
    // Opened after the slip was created, so the list includes it.
    TFrKvPaiePreparation *f = Ouvrir();
    TGridDataController *dc = f->view()->DataController();
    dc->SelectRecord(Ligne(f, "AMRANI"), true);
    dc->SelectRecord(Ligne(f, "BENALI"), true);
    const QString avant = Calcul(fa);
    // The answer has to be queued before the click, because the question is asked and answered
    // inside the call.
    invites.Add(TPromptResult::Yes);
    f->RecalculerClick();
    // Two boxes, the question and the report. When no slip fails, the report is the count alone.
    EXPECT_EQ(Messages(),
              (QStringList{QString::fromUtf8("Recalculer 2 fiche(s) de paye ? Les montants reprennent "
                                             "les formules, constantes et éléments saisis."),
                           QString::fromUtf8("2 fiche(s) recalculée(s).")}));
    EXPECT_NE(Calcul(fa), avant);

    // The whole month adds the slip without a model: three are tried, two succeed and one is
    // reported. With the two boxes of the first run this makes four, and the report is at index 3.
    f->chkToutLeMois()->setChecked(true);
    invites.Add(TPromptResult::Yes);
    f->RecalculerClick();
    ASSERT_EQ(invites.Asked().size(), 4);
    const QString r = invites.Asked().at(3).Text;
    EXPECT_TRUE(r.startsWith(QString::fromUtf8("2 fiche(s) recalculée(s), 1 en erreur :\r\nFiche n° ")))
        << r.toStdString();
    EXPECT_TRUE(r.contains(QString::fromUtf8("Aucun modèle de paie pour CHERIF Test"))) << r.toStdString();
    // The slip in error has no computation time, so the failed attempt left no trace of a result
    // on it.
    EXPECT_EQ(Calcul(sans), QStringLiteral("<null>"));
}

// One slip's formula divides by zero: the other slip is computed, the report names the employee,
// the line and the item.
TEST_F(PaiePreparationFenetre, OneSlipInErrorLeavesTheOthersComputedAndSaysWhere) {
    // With a salary of 60000 the base is 1000000 / 10000 = 100. With 50000 the divisor is 0, so
    // only the second employee's slip fails.
    Exec(QStringLiteral("UPDATE paie_modele_ligne SET fbase = '1000000 / (EMPLOYE.SALAIRE_BASE - 50000)' "
                        "WHERE id = '0190a1b2-0280-7000-800a-000000000005'"));
    TFrKvPaiePreparation *f = Ouvrir();
    TGridDataController *dc = f->view()->DataController();
    dc->SelectRecord(Ligne(f, "AMRANI"), true);
    dc->SelectRecord(Ligne(f, "BENALI"), true);
    const QString avantA = Calcul(fa), avantB = Calcul(fb);
    invites.Add(TPromptResult::Yes);
    f->RecalculerClick();
    ASSERT_EQ(invites.Asked().size(), 2);
    // The slip's number is given when it is created, so the expected text has to read it back.
    const QString numB = Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(fb));
    EXPECT_EQ(invites.Asked().at(1).Text,
              QString::fromUtf8("1 fiche(s) recalculée(s), 1 en erreur :\r\nFiche n° %1 de BENALI Test non "
                                "recalculée : ligne 50, rubrique PANIER (Base) : Division par zéro dans une "
                                "formule de paie.\r\n")
                  .arg(numB));
    // The slips are computed independently: the time moves for the one that succeeded and stays
    // for the one that failed.
    EXPECT_NE(Calcul(fa), avantA);
    EXPECT_EQ(Calcul(fb), avantB) << "the slip in error is left as it was";
}

TEST_F(PaiePreparationFenetre, TheReportShowsTwentyFiveLinesThenHowManyWereLeftOut) {
    // Thirty lines are enough to test both sides of the limit: the first 25 fit exactly, and all
    // 30 leave 5 over.
    QStringList trente;
    for (int i = 1; i <= 30; ++i)
        trente << QStringLiteral("ligne %1").arg(i);
    // Without lines a fixed sentence follows the title. Up to 25 lines each one ends with a line
    // break and nothing is added. With 30, the first 25 are followed by a count of the rest, 30 -
    // 25 = 5.
    struct Cas {
        QStringList lignes;
        QString texte;
    } cas[] = {
        {{}, QString::fromUtf8("Titre\r\nRien à traiter.")},
        {{"a", "b"}, QStringLiteral("Titre\r\na\r\nb\r\n")},
        {trente.mid(0, 25), QStringLiteral("Titre\r\n") + trente.mid(0, 25).join(QStringLiteral("\r\n")) +
                                QStringLiteral("\r\n")},
        {trente, QStringLiteral("Titre\r\n") + trente.mid(0, 25).join(QStringLiteral("\r\n")) +
                     QString::fromUtf8("\r\n… et 5 autre(s).")},
    };
    for (const Cas &c : cas) {
        // A static call, so no window has to be opened for this test.
        TFrKvPaiePreparation::AfficherCompteRendu(QStringLiteral("Titre"), c.lignes);
        EXPECT_EQ(invites.Asked().last().Text, c.texte);
        EXPECT_EQ(invites.Asked().last().Kind, TPromptKind::Information);
    }
}

TEST_F(PaiePreparationFenetre, AnAdvanceTakesADecimalCommaAndRefusesOtherAmounts) {
    TFrKvPaiePreparation *f = Ouvrir();
    f->view()->DataController()->SetFocusedRecordIndex(Ligne(f, "AMRANI"));
    // Only the first amount is accepted, its comma read as the decimal sign. A blank between the
    // digits, a negative amount, zero and a word are all refused with the same warning.
    struct Cas {
        const char *montant;
        bool enregistre;
    } cas[] = {{"12,5", true}, {"1 500", false}, {"-3", false}, {"0", false}, {"douze", false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.montant);
        // The boxes add up over the cases, so the entry box of this case is at n and the reply to
        // it at n + 1.
        const qsizetype n = invites.Asked().size();
        // One answer closes the entry box, and the two texts fill its two fields in the order of
        // their labels.
        invites.Add(TPromptResult::OK);
        invites.AddText(QString::fromUtf8(c.montant));
        invites.AddText(QStringLiteral("  Avance de juin  "));
        f->AcompteClick();
        ASSERT_EQ(invites.Asked().size(), n + 2);
        EXPECT_EQ(invites.Asked().at(n).Caption,
                  QString::fromUtf8("Verser un acompte sur salaire — AMRANI Test"));
        EXPECT_EQ(invites.Asked().at(n).Labels, (QStringList{QStringLiteral("Montant de l'acompte (DA)"),
                                                             QStringLiteral("Observation (facultatif)")}));
        const TPromptRequest &r = invites.Asked().at(n + 1);
        if (c.enregistre) {
            EXPECT_EQ(r.Kind, TPromptKind::Information);
            // The expected amount goes through FormatFloat, so the test does not have to write the
            // separators out itself.
            EXPECT_TRUE(
                r.Text.startsWith(QString::fromUtf8("Acompte de %1 DA enregistré pour AMRANI Test (Chèque). "
                                                    "Il sera imputé")
                                      .arg(FormatFloat(QStringLiteral(",0.00"), 12.5))))
                << r.Text.toStdString();
        } else {
            EXPECT_EQ(r.Kind, TPromptKind::Warning);
            EXPECT_EQ(r.Text, QString::fromUtf8("Saisissez un montant d'acompte strictement positif."));
        }
    }
    // The query joins every row of this kind, so a single entry proves that the four refused
    // amounts stored nothing. It also shows that the observation was trimmed.
    EXPECT_EQ(Texte("SELECT string_agg(ttc::text || ' ' || designation || ' ' || (metadata ->> 'paie'), ',') "
                    "FROM facture WHERE typex = 16"),
              QStringLiteral("12.5 Avance de juin acompte"));
    // the advance goes to the slip's row
    EXPECT_EQ(f->view()->DataController()->Value(Ligne(f, "AMRANI"),
                                                 f->view()->ColByName(QStringLiteral("ACOMPTES"))->Index()),
              12.5);
    // cancelled: nothing asked further
    invites.Add(TPromptResult::Cancel);
    // A cancelled entry box is the only one shown, hence one more and not two.
    const qsizetype n = invites.Asked().size();
    f->AcompteClick();
    EXPECT_EQ(invites.Asked().size(), n + 1);
}

TEST_F(PaiePreparationFenetre, OpeningTakesTheLeftButtonAndAnEmployeeWithoutSlipIsToldToPrepare) {
    TFrKvPaiePreparation *f = Ouvrir();
    f->view()->DataController()->SetFocusedRecordIndex(Ligne(f, "CHERIF"));
    // The right button is reported as handled, yet it opens nothing and shows no message. The same
    // row then gets its message with the left button.
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::RightButton));
    EXPECT_TRUE(invites.Asked().isEmpty());
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(
                              "Ce salarié n'a pas de fiche de paye ce mois : utilisez Préparer.")});
}

TEST_F(PaiePreparationFenetre, AFailedRefreshKeepsTheListEmptyUntilTheMonthChangesOrAnActionSucceeds) {
    // the dossier's owner takes the list's function away for a while
    ExecAdmin("ALTER FUNCTION paie_liste_fiches(jsonb) RENAME TO paie_liste_fiches_c35");
    // Shared by the guard and the body of the test, so the name is put back in the same way on
    // either path.
    const auto remettre = [] {
        ExecAdmin("ALTER FUNCTION paie_liste_fiches_c35(jsonb) RENAME TO paie_liste_fiches");
    };
    // Puts the function's name back if an assertion leaves the test early; otherwise the later
    // users of this dossier would not find it.
    auto retablir = qScopeGuard(remettre);
    TFrKvPaiePreparation *f = Ouvrir();
    // The failed load shows one error and no more. The flag and the status text keep its trace in
    // the window.
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().first().Kind, TPromptKind::Error);
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    EXPECT_TRUE(f->lbEtat()->text().contains(QStringLiteral("paie_liste_fiches")))
        << f->lbEtat()->text().toStdString();
    // The guard is released before the name is put back by hand. If it still ran at the end of the
    // test, it would rename a function that no longer has that name.
    retablir.dismiss();
    remettre();
    // The function is available again, but a plain refresh does not load the list while flgError
    // is up, so the count stays at 0.
    f->Actualiser(TGUID());
    f->TerminerChargement();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // Another month is a new request: FiltreModifie clears the error and the three employees are
    // listed again.
    f->edPeriode()->SetDate(DateTime::EncodeDate(2025, 7, 1));
    f->FiltreModifie();
    f->TerminerChargement();
    EXPECT_FALSE(f->GetInfoParams()->flgError);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);
    // an action that went through clears it as well
    f->GetInfoParams()->flgError = true;
    // Together with the flag set by hand, closing the list imitates a failed refresh while the
    // function itself works.
    f->view()->CloseSql();
    invites.Add(TPromptResult::Yes);
    // A preparation that succeeds clears the flag and reloads the list without any change of
    // filter.
    f->PreparerClick();
    EXPECT_FALSE(f->GetInfoParams()->flgError);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);
}

TEST_F(PaiePreparationFenetre, TheMonthIsPreparedLockedAndPaidAndThenStaysLocked) {
    TFrKvPaiePreparation *f = Ouvrir();
    // CHERIF's file and category name no model: the default one is given
    ASSERT_EQ(f->Modeles().size(), 2);
    // Entry 0 leaves the model to the dossier or the category, so entry 1 is the first real one.
    // The check after the click confirms that it is the standard model.
    f->cbModele()->SetItemIndex(1);
    invites.Add(TPromptResult::Yes);
    f->PreparerClick();
    EXPECT_EQ(f->GetInfoParams()->Modele, G(QLatin1String(Standard)));
    ASSERT_EQ(invites.Asked().size(), 2);
    EXPECT_EQ(invites.Asked().at(0).Text,
              QString::fromUtf8("Créer les fiches de paye de 06/2025 des salariés de "
                                "SARL VELMOR DEMO qui n'en ont pas ?"));
    // The report also names the first employee, whose slip existed before the command, and not
    // just the employee whose slip has now been created.
    const QString r = invites.Asked().at(1).Text;
    EXPECT_TRUE(r.startsWith(QString::fromUtf8("Préparation de la paie\r\nAMRANI Test : fiche n° ")))
        << r.toStdString();
    EXPECT_TRUE(r.contains(QString::fromUtf8("CHERIF Test : fiche n° "))) << r.toStdString();

    invites.Add(TPromptResult::Yes);
    f->VerrouillerClick(f->btVerrouiller());
    EXPECT_EQ(invites.Asked().at(2).Text,
              QString::fromUtf8("Verrouiller la paie de 06/2025 pour SARL VELMOR DEMO ? "
                                "Les fiches ne pourront plus être recalculées ni modifiées."));
    // Locking adds its question and nothing else. The result is read from the status text.
    EXPECT_EQ(invites.Asked().size(), 3) << "nothing else is reported";
    EXPECT_TRUE(f->lbEtat()->text().contains(
        QString::fromUtf8(" Mois verrouillé : fiches en lecture seule. Préparer")))
        << f->lbEtat()->text().toStdString();

    // The whole month now holds three slips, the two from SetUp and the one just created, all
    // locked by the previous step. Only locked slips are paid, so the order of the steps matters.
    f->chkToutLeMois()->setChecked(true);
    invites.Add(TPromptResult::Yes);
    f->ReglerClick();
    ASSERT_EQ(invites.Asked().size(), 5);
    EXPECT_EQ(invites.Asked().at(3).Text,
              QString::fromUtf8(
                  "Régler 3 fiche(s) de paye par « Chèque » le 30/06/2025 ?\r\nChaque fiche verrouillée "
                  "reçoit un règlement employé pour son reste à payer, après imputation FIFO des acomptes "
                  "antérieurs et du mois (le surplus éventuel est automatiquement reporté sur le mois "
                  "suivant). Les fiches non verrouillées sont ignorées."));
    // No advance was made in this test, so nothing is deducted and the amount paid is the sum of
    // the net amounts.
    const double total = Nombre("SELECT sum(net) FROM facture_paie WHERE periode = '2025-06-01'");
    EXPECT_TRUE(
        invites.Asked().at(4).Text.startsWith(QString::fromUtf8("Règlement des salaires : %1 versé(s).\r\n")
                                                  .arg(FormatFloat(QStringLiteral(",0.00"), total))))
        << invites.Asked().at(4).Text.toStdString();
    // One settlement for each slip, made with the payment method chosen in the window.
    EXPECT_EQ(Nombre("SELECT count(*) FROM facture WHERE typex = 16 AND codereglement_id = '" +
                     QLatin1String(PrepTestMode) + "'"),
              3);

    invites.Add(TPromptResult::Yes);
    f->VerrouillerClick(f->btDeverrouiller());
    // Two more boxes: the question, answered Yes, and then the refusal, because the month has been
    // paid.
    ASSERT_EQ(invites.Asked().size(), 7);
    EXPECT_EQ(invites.Asked().at(5).Text,
              QString::fromUtf8("Déverrouiller la paie de 06/2025 pour SARL VELMOR DEMO ? "
                                "Les fiches redeviennent modifiables."));
    EXPECT_EQ(invites.Asked().at(6).Kind, TPromptKind::Error);
    EXPECT_TRUE(invites.Asked().at(6).Text.contains(QString::fromUtf8("ne peut plus être déverrouillé")))
        << invites.Asked().at(6).Text.toStdString();
    // Read from the database, to make sure that the refused unlocking changed nothing.
    EXPECT_EQ(Texte(QStringLiteral("SELECT paie_periode_verrouillee('%1', '2025-06-01')")
                        .arg(QLatin1String(Employeur))),
              QStringLiteral("True"));
}

TEST_F(PaiePreparationFenetre, ARefusedRightHidesItsButtonsAndTheCommandRefuses) {
    // The function receives the name of a right and returns whether it is granted. Three are
    // refused and the others stay open. It is set before the window opens, so the buttons are
    // shown or hidden under it.
    RegistreActions().SetAutorisation([](const QString &d) {
        return d != QLatin1String("charges.paie-verrouiller") && d != QLatin1String("charges.paie-regler") &&
               d != QLatin1String("charges.paie-acompte");
    });
    TFrKvPaiePreparation *f = Ouvrir();
    // The layout item around the button carries the visibility. Locking and unlocking depend on
    // one right, so refusing it hides both buttons.
    for (const QPushButton *b : {f->btVerrouiller(), f->btDeverrouiller(), f->btRegler(), f->btAcompte()})
        EXPECT_FALSE(f->ItemBouton(b)->Visible()) << b->objectName().toStdString();
    for (const QPushButton *b : {f->btPreparer(), f->btRecalculer(), f->btOuvrir(), f->btBulletins()})
        EXPECT_TRUE(f->ItemBouton(b)->Visible()) << b->objectName().toStdString();
    f->chkToutLeMois()->setChecked(true);
    f->view()->DataController()->SetFocusedRecordIndex(0);
    // The handlers are called directly, past the hidden buttons, which shows that each command
    // checks its right itself. No answer is queued, so the refusal has to come before any
    // question.
    f->VerrouillerClick(f->btVerrouiller());
    f->ReglerClick();
    f->AcompteClick();
    EXPECT_EQ(
        Messages(),
        (QStringList{
            QString::fromUtf8("Votre groupe d'utilisateurs n'a pas le droit de verrouiller la paie."),
            QString::fromUtf8("Votre groupe d'utilisateurs n'a pas le droit de régler les salaires."),
            QString::fromUtf8("Votre groupe d'utilisateurs n'a pas le droit de verser des acomptes.")}));
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Warning);
    // The month is still open: the refused command did not reach the database.
    EXPECT_EQ(Texte(QStringLiteral("SELECT paie_periode_verrouillee('%1', '2025-06-01')")
                        .arg(QLatin1String(Employeur))),
              QStringLiteral("False"));

    // With the refusals lifted, a newly opened window shows the payment button again.
    RegistreActions().SetAutorisation({});
    f = Ouvrir();
    EXPECT_TRUE(f->ItemBouton(f->btRegler())->Visible());
}
