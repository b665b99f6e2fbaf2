// The report manager and picker over a real dossier and the program's report engine: the menu and
// its rules, the refusals while the designer is open, blank reports, the tree following the
// designer's saves, who holds the engine's save event, the picker opening the parameter window,
// and the registered windows.

#include "reports/FrKvEditRapport.h"
#include "reports/DataScriptRapport.h"
#include "reports/FrKvListeParamRap.h"
#include "reports/RapportMoteur.h"

#include "data/KvPgDataBase.h"
#include "framework/Formes.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/KvRptConcepteur.h"
#include "platform/Guid.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportModel.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

// Runs the report manager and the report picker against the installed report engine and a real
// dossier with two stored reports. A test builds a frame, focuses a node, uses a button or a menu
// action, then looks at the engine, the model or the recorded previews. The frames share one
// engine, hence one designer and one save event, so what one frame does is felt by the others.
// Previews go through a global hook, which the fixture replaces with a recorder and puts back
// afterwards.
const TGUID EditRapUn = TextToGuid(QStringLiteral("f4710000-0000-7000-8000-000000000101"));
const TGUID EditRapDeux = TextToGuid(QStringLiteral("f4710000-0000-7000-8000-000000000102"));

// Builds a one-page report whose title band holds the given text, then saves it into an existing
// model. The row must already be there, since the model is loaded by its id first.
void StockerEditRap(const TGUID &AId, const QString &ATexte) {
    TRptReport r;
    TRptObject &page = r.AddPage(QStringLiteral("Page1"));
    TRptObject &titre = page.Add(RptKind::ReportTitle, QStringLiteral("Titre"));
    titre.SetNum(QStringLiteral("Height"), 6);
    titre.Add(RptKind::Text, QStringLiteral("Memo")).SetProp(QStringLiteral("Text"), ATexte);
    TDataScriptRap m;
    m.CreateFromId(AId);
    m.EnregistrerModele(r);
}

// Holds the engine by a plain pointer, as it does not own it, and leaves the frames to the tests,
// some of which need two kinds or two at once.
class FrKvEditRapport : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        moteur = RapportMoteurInstalle();
        ASSERT_NE(moteur, nullptr);
        ASSERT_TRUE(dir.isValid());
        db->ExecuteDirect(
            QStringLiteral("DELETE FROM dra_rapport; DELETE FROM rapport;"
                           "DELETE FROM catclasse WHERE codeapp_id IN (SELECT id FROM catapplication);"
                           "DELETE FROM catapplication;"
                           "INSERT INTO catapplication (id, categorie) VALUES "
                           "('f4710000-0000-7000-8000-0000000000a1', 'Ventes');"
                           "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES"
                           " ('f4710000-0000-7000-8000-0000000000c1', "
                           "'f4710000-0000-7000-8000-0000000000a1', 'Etats', 'ET');"
                           "INSERT INTO rapport (id, codeclass_id, cle, titre, fichier) VALUES"
                           " ('f4710000-0000-7000-8000-000000000101', "
                           "'f4710000-0000-7000-8000-0000000000c1', 'ET1', 'Chiffre',"
                           "  ''),"
                           " ('f4710000-0000-7000-8000-000000000102', "
                           "'f4710000-0000-7000-8000-0000000000c1', 'ET2', 'Marges',"
                           "  '')"));
        // The rows were inserted without contents; this gives both reports something to design and
        // preview.
        StockerEditRap(EditRapUn, QStringLiteral("Un"));
        StockerEditRap(EditRapDeux, QStringLiteral("Deux"));
        apercuAvant = ApercuRapport();
        // Records the title instead of opening a preview window. The lambda captures the fixture,
        // so the hook must not outlive it.
        ApercuRapport() = [this](const TRptPreparedPages &, const QString &t, QWidget *) { Apercus << t; };
        // Set last, so TearDown restores the hook only if the old one was really saved; after an
        // early return it would put back an empty function.
        pret = true;
    }
    // Hides the designer so that no test leaves it open behind it, and restores the hook before
    // the base class closes the dossier.
    void TearDown() override {
        if (pret) {
            if (moteur->Concepteur())
                moteur->Concepteur()->hide();
            ApercuRapport() = apercuAvant;
        }
        PgDossierTest::TearDown();
    }

    // Builds any of the frame types with the same steps: the layout switch first, then the size,
    // then CreateFrame. The caller owns the result, which is destroyed at the end of the test
    // body, before TearDown runs.
    template <class F> std::unique_ptr<F> Cadre() {
        auto f = std::make_unique<F>(nullptr);
        f->FNoSaveLayoutForm = true;
        f->resize(1000, 700);
        f->CreateFrame();
        return f;
    }
    static TKvTreeNode *Noeud(const TFrKvCollection &AFrame, const QString &ATitre) {
        TKvTreeNode *r = nullptr;
        AFrame.TreeData()->ForEachNode([&](TKvTreeNode *n) {
            if (!r && n->text(0) == ATitre)
                r = n;
        });
        return r;
    }
    static void Focus(TFrKvCollection &AFrame, const QString &ATitre) {
        TKvTreeNode *n = Noeud(AFrame, ATitre);
        ASSERT_NE(n, nullptr) << ATitre.toStdString();
        AFrame.TreeData()->SetFocusedNode(n);
    }
    // Separators are left out, so positions in the list count commands alone.
    static QStringList Menu(const TFrKvEditRapport &AFrame) {
        QStringList r;
        for (QAction *a : AFrame.PopupActions()->actions())
            if (!a->isSeparator())
                r << a->text();
        return r;
    }

    TRapportMoteur *moteur = nullptr;
    QTemporaryDir dir;
    QStringList Apercus;
    TApercuRapport apercuAvant;
    bool pret = false;
    // Lives as long as the test and collects the errors shown, so a test can require that there
    // were none.
    TErreursEnregistrees erreurs;
};

// Checks the captions, then the enabled states on an application, a class and a report, and
// finally runs a preview.
TEST_F(FrKvEditRapport, TheMenuOffersBlankReportsAndPreviewsUnderItsRules) {
    auto f = Cadre<TFrKvEditRapport>();
    EXPECT_EQ(f->btEditer()->text(), QStringLiteral("Concevoir"));
    EXPECT_EQ(f->btEditer()->toolTip(), QStringLiteral("Ouvrir le rapport dans le concepteur d'états"));
    const QStringList menu = Menu(*f);
    ASSERT_GE(menu.size(), 4);
    // Only the first four entries are compared; more commands may follow them.
    EXPECT_EQ(menu.mid(0, 4),
              (QStringList{QStringLiteral("Nouveau rapport vierge"),
                           QStringLiteral("Ajouter depuis des fichiers..."), QStringLiteral("Concevoir"),
                           QStringLiteral("Aperçu (valeurs par défaut)")}));
    // A blank report needs a class to go into, given directly or through one of its reports; a
    // preview needs a report. Hence nothing on Ventes, one command on Etats and both on Marges.
    const struct {
        const char *focus;
        bool nouveau, apercu;
    } cas[] = {{"Ventes", false, false}, {"Etats", true, false}, {"Marges", true, true}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.focus);
        Focus(*f, QString::fromUtf8(c.focus));
        // The signal Qt sends before a menu opens is where the rules are applied; sending it
        // avoids opening a real menu.
        emit f->PopupActions()->aboutToShow();
        EXPECT_EQ(f->mnNouveau()->isEnabled(), c.nouveau);
        EXPECT_EQ(f->mnApercu()->isEnabled(), c.apercu);
    }
    // The last case left Marges focused, so that is the title the recorder receives.
    f->mnApercu()->trigger();
    EXPECT_EQ(Apercus, QStringList{QStringLiteral("Marges")});
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('|')).toStdString();
}

// Opens the designer on Chiffre, then tries to design and to preview Marges: two messages, and the
// engine keeps its report.
TEST_F(FrKvEditRapport, WhileTheDesignerIsOpenDesigningAnotherOrPreviewingIsRefused) {
    auto f = Cadre<TFrKvEditRapport>();
    Focus(*f, QStringLiteral("Chiffre"));
    f->btEditer()->click();
    ASSERT_TRUE(moteur->ConcepteurOuvert());
    EXPECT_EQ(moteur->Courant()->Id, EditRapUn);
    // One answer for each refusal, in the order of the clicks below.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
    Focus(*f, QStringLiteral("Marges"));
    f->btEditer()->click();
    f->mnApercu()->trigger();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(
        prompts.Asked()[0].Text,
        QStringLiteral("Le concepteur d'états est déjà ouvert : fermez-le avant d'éditer un autre rapport."));
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Fermez le concepteur d'états avant de lancer un aperçu."));
    // The current report is checked as well as the messages, because a warning followed by a
    // switch would lose the work in the designer.
    EXPECT_EQ(moteur->Courant()->Id, EditRapUn);
    EXPECT_TRUE(Apercus.isEmpty());
}

// The new model is saved before the designer opens, so it exists even if the user leaves without
// saving a report in it.
TEST_F(FrKvEditRapport, ABlankReportIsSavedDesignedAndStaysGreyWhenLeftUnsaved) {
    auto f = Cadre<TFrKvEditRapport>();
    // A report is focused rather than a class, so the blank one must go into the class of that
    // report.
    Focus(*f, QStringLiteral("Marges"));
    f->mnNouveau()->trigger();
    const TDataScript *m = f->ModeleCourant();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Titre, QStringLiteral("Nouveau rapport"));
    EXPECT_EQ(m->IdClass, TextToGuid(QStringLiteral("f4710000-0000-7000-8000-0000000000c1")));
    EXPECT_FALSE(m->Id.IsEmpty());
    EXPECT_EQ(f->Count(), 3);
    ASSERT_TRUE(moteur->ConcepteurOuvert());
    EXPECT_EQ(moteur->Courant()->Id, m->Id);
    EXPECT_TRUE(moteur->Report().Pages().empty()) << "an empty report";
    // Read back through a second object, to show that the row is in the database and not just in
    // the frame.
    TDataScriptRap relu;
    relu.CreateFromId(m->Id);
    EXPECT_EQ(relu.Titre, QStringLiteral("Nouveau rapport"));
    EXPECT_NE(relu.Cle, QStringLiteral("ET1"));
    EXPECT_NE(relu.Cle, QStringLiteral("ET2"));

    // Leaves the designer without saving, so the model still has no contents.
    moteur->Concepteur()->hide();
    TKvTreeNode *n = Noeud(*f, QStringLiteral("Nouveau rapport"));
    ASSERT_NE(n, nullptr);
    QStyleOptionViewItem o;
    // The drawing handler is called with a style option of its own, and the result is read from
    // the font and the palette instead of the screen.
    f->TreeData()->OnCustomDraw(n, 0, o);
    EXPECT_TRUE(o.font.italic());
    EXPECT_EQ(o.palette.color(QPalette::Text), QColor(128, 128, 128));
}

// After a save in the designer the tree must reload and focus the saved report, even if the user
// has moved to another one.
TEST_F(FrKvEditRapport, TheDesignersSaveRefreshesTheTreeOnThatModel) {
    TDataScriptRap m;
    m.CreateFromId(EditRapDeux);
    // The file name is stored before the frame is built, so the frame loads it and the save has a
    // file to write to.
    m.Fichier = dir.filePath(QStringLiteral("marges.fr3"));
    m.SaveDataItemToDataBase();
    auto f = Cadre<TFrKvEditRapport>();
    Focus(*f, QStringLiteral("Marges"));
    f->btEditer()->click();
    ASSERT_TRUE(moteur->ConcepteurOuvert());
    // Moves the focus away on purpose: ending on Marges below is then due to the save and not to
    // the focus left by the click.
    Focus(*f, QStringLiteral("Chiffre"));
    // Adds a band so that the save has a change to write.
    moteur->Concepteur()->Ajouter(RptKind::MasterData);
    ASSERT_TRUE(moteur->Concepteur()->Enregistrer());
    ASSERT_NE(f->ModeleCourant(), nullptr);
    EXPECT_EQ(f->ModeleCourant()->Id, EditRapDeux);
    EXPECT_EQ(f->ModeleCourant()->CodeExistanceFichier, FSC_BOTH) << "the file written is shown";
}

// The engine has a single slot for its save event, and the latest frame takes it. An older frame
// must leave it alone when destroyed, or the newer one would stop following the saves.
TEST_F(FrKvEditRapport, OnlyTheFrameHoldingTheSaveEventReleasesIt) {
    auto ancien = Cadre<TFrKvEditRapport>();
    EXPECT_TRUE(ancien->TientEvenementMoteur());
    auto recent = Cadre<TFrKvChoixRapport>();
    EXPECT_FALSE(ancien->TientEvenementMoteur());
    EXPECT_TRUE(recent->TientEvenementMoteur());
    ancien.reset();
    EXPECT_TRUE(recent->TientEvenementMoteur());
    EXPECT_TRUE(bool(moteur->OnRapportEnregistre));
    recent.reset();
    // The holder does empty the slot on its way out; otherwise the engine would call into a
    // destroyed frame.
    EXPECT_FALSE(bool(moteur->OnRapportEnregistre));
}

// A double click must open the parameter window on the chosen report, without running it yet.
TEST_F(FrKvEditRapport, ThePickerOpensTheParameterWindowOnADoubleClick) {
    QMainWindow main;
    main.setCentralWidget(new QMdiArea(&main));
    // The parameter window opens inside the MDI area of the registered main window, so that window
    // has to be set before the double click.
    SetFormesMainForm(&main);
    auto f = Cadre<TFrKvChoixRapport>();
    EXPECT_TRUE(f->EnModeChoix());
    EXPECT_EQ(f->btEditer()->text(), QStringLiteral("Exécuter"));
    EXPECT_EQ(f->btEditer()->toolTip(), QStringLiteral("Saisir les paramètres puis exécuter le rapport"));
    TKvTreeNode *n = Noeud(*f, QStringLiteral("Marges"));
    ASSERT_NE(n, nullptr);
    f->TreeData()->SetFocusedNode(n);
    // Sent by hand in place of the mouse; the node was focused just before, as a real click would
    // do.
    emit f->TreeData()->itemDoubleClicked(n, 0);
    const QList<TFoBase *> w = FenetresMdi(&main);
    ASSERT_EQ(w.size(), 1);
    EXPECT_NE(dynamic_cast<TFoKvListeParamRap *>(w[0]), nullptr);
    EXPECT_EQ(w[0]->Frame()->InfoParams()->Id(), EditRapDeux);
    EXPECT_TRUE(Apercus.isEmpty()) << "nothing runs before the parameters are entered";
    // Deleted here, while the main window and the dossier still exist.
    for (TFoBase *x : w)
        delete x;
    // The main window is local to this test, so the global pointer is cleared before it goes out
    // of scope.
    SetFormesMainForm(nullptr);
}

// Checks two things for the same table: the class name leads to the expected GUID in the registry,
// and a window built directly has the expected title and size.
TEST_F(FrKvEditRapport, TheWindowsAreRegisteredUnderTheirGuids) {
    const struct {
        const char *classe, *guid, *titre;
        int largeur, hauteur;
    } cas[] = {
        {"TFoKvFicheEditRapport", "{E34B4AD7-21CA-4F3D-8408-66187E6D1001}", "Construction des rapports", 1200,
         720},
        {"TFoKvChoixRapport", "{03A285AC-6014-4FA1-9774-1411CA62E394}", "Choix d'un rapport", 1200, 720},
        {"TFoKvListeParamRap", "{5D3C4FCE-EC98-408A-ACB8-579770C611CC}", "Paramètres du rapport", 580, 440},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.classe);
        TFormeItem *item = Formes().ActionByClassName(QString::fromLatin1(c.classe));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Guid(), TextToGuid(QString::fromLatin1(c.guid)));
    }
    TFoKvFicheEditRapport e;
    TFoKvChoixRapport p;
    TFoKvListeParamRap l;
    // Must keep the order of the table above, since both are read with the same index.
    const QWidget *fenetres[] = {&e, &p, &l};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fenetres[i]->windowTitle(), QString::fromUtf8(cas[i].titre));
        EXPECT_EQ(fenetres[i]->size(), QSize(cas[i].largeur, cas[i].hauteur));
    }
}

} // namespace
