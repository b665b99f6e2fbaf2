// The application's grid print window over a real dossier: its form (hidden "Valider", designer
// and file buttons, "Autres options"), the command's maker, the paper list filling the size boxes
// at once, the buttons and their modal results, and its size kept per user with "RAZ Fenêtre".

#include "framework/FoKvPrintGrid.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/GridExport.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/Exception.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPrint.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {

// These ids are what the replaced get_current_user_id answers, so a test can change user without
// opening another connection.
const QString UserA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString UserB = QStringLiteral("22222222-2222-2222-2222-222222222222");

// A fixed source of two rows: item 0 is a name, the other an amount worked out from the row, 100
// for row 0 and 200 for row 1.
class DeuxLignes : public TGridDataSource {
public:
    int GetRecordCount() override { return 2; }
    QVariant GetValue(int r, int item) override {
        return item == 0 ? QVariant(r == 0 ? QStringLiteral("Benali") : QStringLiteral("Amrani"))
                         : QVariant(100.0 * (r + 1));
    }
};

// Joins a real database, where window settings are stored, to a small grid view in memory that
// gives the window something to print.
class FoKvPrintGridTest : public PgDossierTest {
protected:
    static void SetUpTestSuite() {
        // This static method hides the base one, so the base has to be called by name or the test
        // database would not be prepared.
        PgDatabaseTest::SetUpTestSuite();
        if (!DbName().isEmpty())
            // The session's user, as the test chooses it.
            VelmorTest::AdminExec(
                DbName(),
                QStringLiteral("CREATE OR REPLACE FUNCTION public.get_current_user_id() RETURNS uuid "
                               "LANGUAGE sql STABLE AS $$ SELECT "
                               "nullif(current_setting('velmortest.iduser', true), '')::uuid $$"));
    }
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Settings saved by an earlier test would change the size of a new window, so each test
        // starts without any.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        Utilisateur(UserA);
        for (const char *nom : {"CLIENT", "MONTANT"}) {
            TGridColumn *c = view.CreateColumn();
            c->SetName(QString::fromLatin1(nom));
            c->SetCaption(QString::fromLatin1(nom));
        }
        view.Columns(1)->SetValueType(TGridValueType::Float);
        view.DataController()->SetCustomDataSource(&source);
        // Tells the view to read the rows, once the columns and the source are both in place.
        source.DataChanged();
    }
    // The last argument, false, keeps the setting for the whole session instead of the current
    // transaction, so later statements on this connection see the chosen user.
    void Utilisateur(const QString &id) {
        db->ExecuteDirect(QStringLiteral("select set_config('velmortest.iduser', '%1', false)").arg(id));
    }
    // Counts the saved settings of this window for the current user only, so the answer changes
    // with Utilisateur.
    int Lignes() {
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(
            db.get(), QStringLiteral("select count(*) from saveparamfenetres where nom = 'TFoKvPrintGrid' "
                                     "and iduser = public.get_current_user_id()")));
        q->Execute();
        return q->AsInt32(0);
    }
    // Owned by the list screen, as the command opens it: its settings still go under its own name.
    std::unique_ptr<TFoKvPrintGrid> Fenetre() {
        return TFoKvPrintGrid::createPrintDlg(&ecran, &view, QStringLiteral("Ventes [2024]"));
    }

    QWidget ecran;
    TGridTableView view;
    DeuxLignes source;
    TErreursEnregistrees erreurs;
};

TEST_F(FoKvPrintGridTest, TheGridPrintCommandOpensThisWindowInItsForm) {
    // The maker is a function that can be empty, and calling an empty one would throw, so it is
    // tested first.
    ASSERT_TRUE(CreerDialogueImpressionGrille());
    std::unique_ptr<IKvFenetreImpressionGrille> faite =
        CreerDialogueImpressionGrille()(nullptr, &view, QString());
    // The maker returns the interface; the cast shows which class stands behind it. faite keeps
    // ownership, and w is valid only as long as it lives.
    auto *w = dynamic_cast<TFoKvPrintGrid *>(faite.get());
    ASSERT_TRUE(w) << "the framework's window takes the place of the kit's dialog";
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Impression de la grille"));
    EXPECT_TRUE(w->IsModal());
    EXPECT_EQ(w->FormStyle(), fsNormal);
    EXPECT_FALSE(w->ItmValider()->Visible()) << "nothing to confirm";
    EXPECT_TRUE(w->BoutonImp()->isDefault());
    EXPECT_EQ(w->BoutonCancel()->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(w->BoutonVisualiser()->toolTip(), QStringLiteral("Visulaliser la grille"));
    for (const char *item : {"ItmDesigner", "ItmFichier"})
        EXPECT_TRUE(w->Layout()->FindItem(QString::fromLatin1(item))->Visible()) << item;
    // The tab is hidden and not removed, so the page indexes stay as they were.
    EXPECT_FALSE(w->Options()->Onglets()->isTabVisible(1)) << "\"Other Options\" out of sight";
    EXPECT_EQ(w->Options()->Onglets()->tabText(0), QStringLiteral("Paper"));
    EXPECT_EQ(w->RazParamFenetre()->text(), QStringLiteral("RAZ Fenêtre"));
    EXPECT_EQ(w->RazParamFenetre()->toolTip(), QStringLiteral("Supprimer le réglages de la fenêtre"));

    // A try block is used because the message is checked as well as the throw; ADD_FAILURE is
    // reached only if nothing was thrown.
    try {
        TFoKvPrintGrid::createPrintDlg(nullptr, nullptr, QString());
        ADD_FAILURE() << "a window without a view";
    } catch (const Exception &e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("User DataSet non initialisé"));
    }
}

// Picking a paper fills the size boxes at once, laid as the orientation asks, without waiting for
// a click on an orientation button.
TEST_F(FoKvPrintGridTest, ThePaperListFillsTheSizeBoxesAtOnce) {
    auto w = Fenetre();
    w->show(); // the page's settings reach the controls
    TKv7PageOptions *o = w->Options();
    // 21 is the width of A4 in centimetres, the page the window starts with.
    EXPECT_EQ(o->Largeur()->text(), QStringLiteral("21"));
    struct Cas {
        const char *papier;
        bool paysage;
        const char *largeur, *hauteur;
    };
    // A5 is 148 by 210 mm, shown as 14.80 and 21: two decimals, or none for a whole number.
    // Landscape swaps the two boxes.
    const Cas cas[] = {
        {"A5", false, "14.80", "21"}, {"A3", false, "29.70", "42"}, {"A5", true, "21", "14.80"}};
    for (const Cas &c : cas) {
        // setChecked changes the orientation without the clicked signal a user's click would send,
        // so the boxes can only be filled by the choice of paper below.
        SCOPED_TRACE(c.papier);
        (c.paysage ? o->Paysage() : o->Portrait())->setChecked(true);
        const int i = o->Papier()->findText(QString::fromLatin1(c.papier));
        o->Papier()->setCurrentIndex(i);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test has to send it.
        emit o->Papier()->activated(i);
        EXPECT_EQ(o->Largeur()->text(), QString::fromLatin1(c.largeur));
        EXPECT_EQ(o->Hauteur()->text(), QString::fromLatin1(c.hauteur));
    }
}

// "Visualiser" and "Imp" build the list with the dialog's page and close with OK once done;
// "Annuler" closes with Cancel; a wrong length is shown and the window stays open.
TEST_F(FoKvPrintGridTest, ButtonsPreviewOrPrintWithThePageSettingsAndClose) {
    // The preview and the printer dialog are replaceable functions shared by the whole program.
    // They are saved here and put back at the end, as the replacements refer to locals of this
    // test.
    const TApercuRapport apercuSauve = ApercuRapport();
    const TRptDialogueImprimante dialogueSauve = RptDialogueImprimante();
    TRptPreparedPages vus;
    QString titre;
    ApercuRapport() = [&](const TRptPreparedPages &p, const QString &t, QWidget *) {
        vus = p;
        titre = t;
    };
    int dialogues = 0;
    RptDialogueImprimante() = [&](QPrinter &, int, QWidget *) {
        ++dialogues;
        // Answers as a user who cancels the printer dialog; nothing reaches a printer, and the
        // window still closes with OK.
        return false;
    };
    {
        auto w = Fenetre();
        // ShowModal blocks until the window closes, so the clicks are queued beforehand and run
        // once its event loop has started.
        QTimer::singleShot(0, w.get(), [&] {
            w->Options()->Paysage()->click();
            w->BoutonVisualiser()->click();
        });
        EXPECT_EQ(w->ShowModal(), mrOk);
        ASSERT_EQ(vus.size(), 1u);
        // A4 is 210 mm wide in portrait and 297 mm in landscape, so this width proves that the
        // option was passed on.
        EXPECT_DOUBLE_EQ(vus[0].Width, 297) << "landscape reached the report";
        EXPECT_EQ(titre, QStringLiteral("Ventes [2024]"));
    }
    {
        auto w = Fenetre();
        QTimer::singleShot(0, w.get(), [&] { w->BoutonImp()->click(); });
        EXPECT_EQ(w->ShowModal(), mrOk);
        EXPECT_EQ(dialogues, 1) << "the printer dialog was asked";
    }
    {
        auto w = Fenetre();
        QTimer::singleShot(0, w.get(), [&] {
            // Index 0 is the left margin, as the expected message confirms.
            w->Options()->Marge(0)->setText(QStringLiteral("abc"));
            w->BoutonVisualiser()->click();
            EXPECT_TRUE(w->isVisible()) << "still open after the error";
            // The failed preview leaves the window open, so without this click ShowModal would not
            // return.
            w->BoutonCancel()->click();
        });
        EXPECT_EQ(w->ShowModal(), mrCancel);
        EXPECT_EQ(erreurs.Montres(),
                  QStringList{QStringLiteral("« abc » n'est pas une longueur valide pour la marge gauche.")});
    }
    ApercuRapport() = apercuSauve;
    RptDialogueImprimante() = dialogueSauve;
}

TEST_F(FoKvPrintGridTest, SizeIsKeptPerUserUntilRazFenetre) {
    // Read before anything is saved, as the reference for a user without settings.
    const QSize defaut = Fenetre()->size();
    {
        auto w = Fenetre();
        // The size is written when the window is destroyed at the end of this block; it never
        // needs to be shown.
        w->resize(720, 480);
    }
    EXPECT_EQ(Lignes(), 1);
    EXPECT_EQ(Fenetre()->size(), QSize(720, 480)) << "the user's size comes back";
    Utilisateur(UserB);
    EXPECT_EQ(Fenetre()->size(), defaut) << "another user's window keeps its own";
    // Lignes and the windows below work for the current user, so the test goes back to the one who
    // has a saved row.
    Utilisateur(UserA);

    struct Cas {
        const char *nom;
        TPromptResult reponse;
        int lignes;
        TModalResult resultat;
    };
    // The order matters: \"No\" needs the saved row and leaves it in place for \"Yes\" to delete.
    const Cas cas[] = {{"No keeps the settings", TPromptResult::No, 1, mrNone},
                       {"Yes forgets them and closes the window", TPromptResult::Yes, 0, mrCancel}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Declared outside the inner block so that the scripted answers are still installed while
        // the window is destroyed.
        TScriptedPrompts prompts({c.reponse});
        {
            auto w = Fenetre();
            w->RazParamFenetre()->trigger();
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Text,
                      QStringLiteral("Voulez-vous effacer les paramètres de la fenêtre?"));
            EXPECT_EQ(w->ModalResult(), c.resultat);
            EXPECT_EQ(w->ReloadForm(), c.reponse == TPromptResult::Yes);
            EXPECT_EQ(Lignes(), c.lignes);
        }
        // Destroying a window normally saves its settings; after a reset it must not, or the
        // deleted row would come back.
        EXPECT_EQ(Lignes(), c.lignes) << "closing after the reset writes nothing again";
    }
    EXPECT_EQ(Fenetre()->size(), defaut);
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

} // namespace
