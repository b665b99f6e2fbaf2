// The report parameter window over a real dossier and the program's report engine: one window per
// call of ExecuterRapport, the description and parameter inputs shown only when there are some,
// the values entered proposed again, the list's lines set after them, the channel of each button,
// the CSV file of the export dialog, and the window closed after a run but kept on a refusal.

#include "reports/FrKvListeParamRap.h"
#include "reports/DataScriptRapport.h"
#include "reports/RapportMoteur.h"
#include "reports/RapportParametres.h"

#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/KvRapportMoteur.h"
#include "kit/KvRptConcepteur.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/layout/LayoutControl.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportPrint.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the report parameter frame against three rows inserted afresh for each test, and watches
// what it does through recorders instead of a screen or a printer. SetUp stores a model for two of
// the rows and replaces the global preview and printer dialog hooks by lambdas that fill Apercus
// and Impressions; TearDown puts the hooks back. A test reaches the frame through ExecuterRapport,
// which opens an MDI window on main, or through Cadre, which builds it without a window. The
// installed report engine is shared by all the tests, so its current report or designer is read
// right after the click that set it.
const TGUID ParamRapA = TextToGuid(QStringLiteral("f4700000-0000-7000-8000-000000000001"));
const TGUID ParamRapB = TextToGuid(QStringLiteral("f4700000-0000-7000-8000-000000000002"));
// Has a row in rapport but no stored model, which is what makes a run on it refused.
const TGUID ParamRapVide = TextToGuid(QStringLiteral("f4700000-0000-7000-8000-000000000003"));

// A report of one title band holding one text, with its description.
void StockerParamRap(const TGUID &AId, const QString &ATexte, const QString &ADescription) {
    TRptReport r;
    TRptObject &page = r.AddPage(QStringLiteral("Page1"));
    // The heights nest: a text of 5 in a band of 6 on paper of 40.
    page.SetNum(QStringLiteral("PaperHeight"), 40);
    TRptObject &titre = page.Add(RptKind::ReportTitle, QStringLiteral("Titre"));
    titre.SetNum(QStringLiteral("Height"), 6);
    TRptObject &t = titre.Add(RptKind::Text, QStringLiteral("Memo"));
    t.SetProp(QStringLiteral("Text"), ATexte);
    t.SetNum(QStringLiteral("Width"), 150);
    t.SetNum(QStringLiteral("Height"), 5);
    r.Description = ADescription;
    TDataScriptRap m;
    // SetUp inserts the rows first, so AId already names a row of rapport when the model is stored
    // under it.
    m.CreateFromId(AId);
    m.EnregistrerModele(r);
}

// The hooks, the main form and the configuration path are global, so each one changed in SetUp has
// its counterpart in TearDown.
class FrKvListeParamRap : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function; without
        // this test the code below would go on with a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(RapportMoteurInstalle(), nullptr);
        ASSERT_TRUE(dir.isValid());
        // The ids are fixed, so rows left by an earlier run are deleted before the insert. The
        // single listparamrap row gives ParamRapA one input, proposed as "ancienne"; the two other
        // reports have none.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM rapport WHERE id::text LIKE 'f4700000-%';"
            "INSERT INTO rapport (id, codeclass_id, cle, titre) VALUES"
            " ('f4700000-0000-7000-8000-000000000001', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'V-1', "
            "'Ventes du mois'),"
            " ('f4700000-0000-7000-8000-000000000002', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'V-2', "
            "'Sans paramètre'),"
            " ('f4700000-0000-7000-8000-000000000003', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'V-3', "
            "'Vide');"
            "INSERT INTO listparamrap (coderap_id, typex, param, titre, valeur) VALUES"
            " ('f4700000-0000-7000-8000-000000000001', 2, 'REMARQUE', 'Remarque', 'ancienne')"));
        // REMARQUE comes from the parameter row, while CODETEMPFACT has no input and can only come
        // from the list given to ExecuterRapport. With "saisie" entered and CODETEMPFACT=abc the
        // text becomes "saisie|abc".
        StockerParamRap(ParamRapA, QStringLiteral("[<REMARQUE>]|[<CODETEMPFACT>]"),
                        QStringLiteral("Chiffre d'affaires\npar client"));
        // Three spaces, to check that a blank description counts as none.
        StockerParamRap(ParamRapB, QStringLiteral("B"), QStringLiteral("   "));

        // The previous hook is kept before it is replaced. The lambda captures this, so it must
        // not stay installed after the fixture is gone. Turning the pages into CSV text lets a
        // test compare a preview as a string.
        apercuAvant = ApercuRapport();
        ApercuRapport() = [this](const TRptPreparedPages &p, const QString &, QWidget *) {
            Apercus << QString::fromUtf8(RptCsvBytes(p));
        };
        dialogueAvant = RptDialogueImprimante();
        // Records the page count and answers false, so a request to print shows up as one entry in
        // Impressions.
        RptDialogueImprimante() = [this](QPrinter &, int APages, QWidget *) {
            Impressions << APages;
            return false;
        };
        // An export with no file name lands in this folder as export.csv, which keeps it inside
        // the temporary directory.
        configAvant = InfoUserDossier()->Configpath();
        InfoUserDossier()->SetConfigpath(dir.path());
        main.setCentralWidget(new QMdiArea(&main));
        SetFormesMainForm(&main);
        // Set last: if SetUp stopped earlier, the saved hooks are still empty and TearDown must
        // not install them.
        pret = true;
    }
    void TearDown() override {
        // Windows a test left open, such as the one kept after a refusal, are destroyed while the
        // main form is still registered.
        for (TFoBase *w : FenetresMdi(&main))
            delete w;
        SetFormesMainForm(nullptr);
        // The designer is reached through the engine, which outlives the test, so it is hidden and
        // not deleted. The test on Concepteur() covers runs that never opened it.
        if (TRapportMoteur *m = RapportMoteurInstalle(); m && m->Concepteur())
            m->Concepteur()->hide();
        if (pret) {
            ApercuRapport() = apercuAvant;
            RptDialogueImprimante() = dialogueAvant;
            InfoUserDossier()->SetConfigpath(configAvant);
        }
        PgDossierTest::TearDown();
    }

    // A frame on its own (no window), on model AId.
    std::unique_ptr<TFrKvListeParamRap> Cadre(const TGUID &AId, int ACanal = 0,
                                              const QString &AFichier = {}) {
        // The parameters are filled before CreateFrame because what the frame shows depends on
        // them: a channel of 1 or 2 hides three of its buttons. The caller owns the frame.
        auto f = std::make_unique<TFrKvListeParamRap>(nullptr);
        f->FNoSaveLayoutForm = true;
        f->Params()->SetId(AId);
        f->Params()->CanalSortie = ACanal;
        f->Params()->ExportFileName = AFichier;
        f->CreateFrame();
        return f;
    }
    static TFrKvListeParamRap *CadreDe(TFoBase *w) { return dynamic_cast<TFrKvListeParamRap *>(w->Frame()); }
    static QLineEdit *Saisie(TFrKvListeParamRap *f, int I) {
        return qobject_cast<QLineEdit *>(f->ParamsRapport()->Param(I).Editeur.data());
    }
    // A window released with deleteLater dies only when its DeferredDelete event is delivered. No
    // event loop runs between the steps of a test, so this must come before a QPointer is expected
    // to be null.
    static void Fermetures() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QMainWindow main;
    QTemporaryDir dir;
    QStringList Apercus;
    QList<int> Impressions;
    TApercuRapport apercuAvant;
    TRptDialogueImprimante dialogueAvant;
    QString configAvant;
    bool pret = false;
    TErreursEnregistrees erreurs;
};

TEST_F(FrKvListeParamRap, EachCallOpensAWindowOfItsOwnAndAVanishedModelNone) {
    ExecuterRapport(ParamRapA, {QStringLiteral("CODETEMPFACT=abc")});
    ExecuterRapport(ParamRapA);
    const QList<TFoBase *> w = FenetresMdi(&main);
    ASSERT_EQ(w.size(), 2) << "parameters never compare equal";
    EXPECT_EQ(w[0]->windowTitle(), QStringLiteral("Paramètres du rapport : Ventes du mois"));
    EXPECT_FALSE(w[0]->ItmValider()->Visible());
    // Beyond the id and the list, a plain call leaves the defaults: channel 0, no export file,
    // printer dialog wanted.
    const TListeParamRapInfoParams *p = CadreDe(w[0])->Params();
    EXPECT_EQ(p->Id(), ParamRapA);
    EXPECT_EQ(p->FListParam, QStringList{QStringLiteral("CODETEMPFACT=abc")});
    EXPECT_EQ(p->CanalSortie, 0);
    EXPECT_TRUE(p->ExportFileName.isEmpty());
    EXPECT_TRUE(p->ShowPrinterDialog);
    EXPECT_TRUE(CadreDe(w[1])->Params()->FListParam.isEmpty());

    // ADD_FAILURE is needed because a call that did not throw would otherwise pass unnoticed; the
    // count after it shows that the refused call opened no third window.
    try {
        ExecuterRapport(TextToGuid(QStringLiteral("f4700000-0000-7000-8000-0000000000ff")));
        ADD_FAILURE() << "a vanished model opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le modèle demandé n'existe plus (Rapports)."));
    }
    EXPECT_EQ(FenetresMdi(&main).size(), 2);
}

TEST_F(FrKvListeParamRap, TheDescriptionAndTheParametersShowOnlyWhenThereAreSome) {
    const struct {
        const char *nom;
        TGUID id;
        bool description, parametres;
    } cas[] = {{"with both", ParamRapA, true, true},
               {"blank description, no parameter", ParamRapB, false, false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        auto f = Cadre(c.id);
        EXPECT_EQ(f->ItmDescription()->Visible(), c.description);
        EXPECT_EQ(f->GParams()->Visible(), c.parametres);
        EXPECT_EQ(f->GParams()->Caption(), QStringLiteral("Paramètres"));
        EXPECT_TRUE(f->Description()->isReadOnly());
    }
    // The temporary frame lives until the end of the full expression, so its text can be read
    // here.
    EXPECT_EQ(Cadre(ParamRapA)->Description()->toPlainText(),
              QStringLiteral("Chiffre d'affaires\npar client"));
}

TEST_F(FrKvListeParamRap, EnteredValuesComeBackAndTheListLinesComeAfterThem) {
    ExecuterRapport(ParamRapA, {QStringLiteral("CODETEMPFACT=abc")});
    // A QPointer, as the window is destroyed by its own run; value(0) gives null instead of
    // failing when no window opened.
    QPointer<TFoBase> w = FenetresMdi(&main).value(0);
    ASSERT_TRUE(w);
    QLineEdit *remarque = Saisie(CadreDe(w), 0);
    ASSERT_NE(remarque, nullptr);
    EXPECT_EQ(remarque->text(), QStringLiteral("ancienne"));
    // The insertion replaces the selection, giving "saisie" and not a text joined to "ancienne".
    remarque->selectAll();
    remarque->insert(QStringLiteral("saisie"));
    CadreDe(w)->btApercu()->click();
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('|')).toStdString();
    Fermetures();
    EXPECT_TRUE(w.isNull()) << "the window closes after the run";
    ASSERT_EQ(Apercus.size(), 1);
    EXPECT_TRUE(Apercus[0].startsWith(QStringLiteral("saisie|abc"))) << Apercus[0].toStdString();

    // Proposed again; a line of the same name wins over the value entered.
    ExecuterRapport(ParamRapA, {QStringLiteral("REMARQUE=de la liste"), QStringLiteral("CODETEMPFACT=def")});
    w = FenetresMdi(&main).value(0);
    ASSERT_TRUE(w);
    // The first run replaced the stored "ancienne", so the new window proposes what was entered
    // last.
    EXPECT_EQ(Saisie(CadreDe(w), 0)->text(), QStringLiteral("saisie"));
    CadreDe(w)->btApercu()->click();
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Apercus.size(), 2);
    EXPECT_TRUE(Apercus[1].startsWith(QStringLiteral("de la liste|def"))) << Apercus[1].toStdString();

    // Enter in an input presses "Aperçu", the default button.
    ExecuterRapport(ParamRapA);
    w = FenetresMdi(&main).value(0);
    ASSERT_TRUE(w);
    QTest::keyClick(Saisie(CadreDe(w), 0), Qt::Key_Return);
    EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('|')).toStdString();
    Fermetures();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Apercus.size(), 3);
}

TEST_F(FrKvListeParamRap, EachButtonRunsItsChannel) {
    const QString donne = dir.filePath(QStringLiteral("ventes.csv"));
    const QString parDefaut = dir.filePath(QStringLiteral("export.csv"));
    const struct {
        const char *nom;
        int canal;
        QString fichier;
        // A pointer to the accessor, so that each row names the button to click on its own frame.
        QPushButton *(TFrKvListeParamRap::*bouton)() const;
        int apercus, impressions;
        bool sansSautDePage;
        QString ecrit; // the CSV file written, also left in ExportFileName
    } cas[] = {
        {"preview", 0, {}, &TFrKvListeParamRap::btApercu, 1, 0, false, {}},
        {"print", 0, {}, &TFrKvListeParamRap::btImprimer, 0, 1, false, {}},
        {"export preview", 0, {}, &TFrKvListeParamRap::btExporter, 1, 0, true, {}},
        {"export dialog, file given", 1, donne, &TFrKvListeParamRap::btApercu, 0, 0, true, donne},
        {"export dialog, no file", 2, {}, &TFrKvListeParamRap::btApercu, 0, 0, true, parDefaut},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Apercus.clear();
        Impressions.clear();
        auto f = Cadre(ParamRapB, c.canal, c.fichier);
        const bool dialogue = c.canal > 0;
        // isHidden is used because the frame is never shown: isVisible would be false for each
        // button whatever the channel.
        EXPECT_EQ(f->btImprimer()->isHidden(), dialogue);
        EXPECT_EQ(f->btExporter()->isHidden(), dialogue);
        EXPECT_EQ(f->btConcevoir()->isHidden(), dialogue);
        EXPECT_EQ(f->btApercu()->text(), dialogue ? QStringLiteral("Exporter") : QStringLiteral("Aperçu"));
        (f.get()->*c.bouton)()->click();
        EXPECT_TRUE(erreurs.Montres().isEmpty()) << erreurs.Montres().join(QLatin1Char('|')).toStdString();
        // The recorder serves all the rows, so it is emptied before the next one.
        erreurs.Clear();
        EXPECT_EQ(Apercus.size(), c.apercus);
        EXPECT_EQ(Impressions.size(), c.impressions);
        // Read from the shared engine, which still holds the report just run: both export routes
        // set the flag, preview and print leave it off.
        EXPECT_EQ(RapportMoteurInstalle()->Report().Pages()[0]->Flag("EndlessHeight"), c.sansSautDePage);
        EXPECT_EQ(f->Params()->ExportFileName, c.ecrit);
        if (!c.ecrit.isEmpty()) {
            QFile csv(c.ecrit);
            ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
            EXPECT_EQ(csv.readAll(), QByteArray("B\r\n"));
            csv.close();
            // Removed so that a file found by a later row is one that row wrote.
            csv.remove();
        }
    }
}

TEST_F(FrKvListeParamRap, ARefusalKeepsTheWindowAndConcevoirClosesIt) {
    ExecuterRapport(ParamRapVide);
    QPointer<TFoBase> w = FenetresMdi(&main).value(0);
    ASSERT_TRUE(w);
    EXPECT_FALSE(CadreDe(w)->GParams()->Visible());
    CadreDe(w)->btApercu()->click();
    Fermetures();
    // Checked after Fermetures, so a close that had been scheduled would already have destroyed
    // the window.
    ASSERT_TRUE(w);
    EXPECT_EQ(erreurs.Montres(),
              QStringList{QStringLiteral("Le rapport « Vide » n'a ni contenu en base ni fichier.")});

    ExecuterRapport(ParamRapA);
    // Index 1, since the refused window still holds index 0.
    QPointer<TFoBase> a = FenetresMdi(&main).value(1);
    ASSERT_TRUE(a);
    CadreDe(a)->btConcevoir()->click();
    Fermetures();
    EXPECT_TRUE(a.isNull());
    TRapportMoteur *m = RapportMoteurInstalle();
    ASSERT_TRUE(m->ConcepteurOuvert());
    EXPECT_EQ(m->Courant()->Id, ParamRapA);
    // Still the one message of the refusal: opening the designer added none.
    EXPECT_EQ(erreurs.Montres().size(), 1);
}

} // namespace
