/*
 * Checks how the session's rights become visible or hidden buttons, and how older main-window
 * rights are converted to forbidden actions. Tests put buttons on a bar manager, install rights in
 * SessionRights, run a pass and read Visible(). A pass sets visibility both ways, so changed
 * rights take effect at the next pass and not before. Session rights and the action registry's
 * authorisation hook are both global, which is why the fixture restores them.
 */
#include "shell/AccessManager.h"
#include "shell/AccessRibbon.h"

#include "data/KvGroupRights.h"
#include "platform/bars/Bars.h"
#include "shell/ActionsRegistry.h"

#include <gtest/gtest.h>

namespace {

// Owners named like the main window and the list frame, so that the catalogue's links
// ("TMainFactForm.BtnDocsVente", "TFrBasekvSqlGrid.ExportCsv") bind their items. Inside an
// unnamed namespace they never meet the real classes at link time.
class TMainFactForm : public QObject {
    Q_OBJECT
};
// Q_OBJECT is what makes the meta-object report this class name instead of QObject's. Since it is
// used in a .cpp file, the moc output has to be included at the end.
class TFrBasekvSqlGrid : public QObject {
    Q_OBJECT
};

// Built without a connection, so it suits documents that hold no category entries.
std::shared_ptr<TAccessManager> Group(const QString &json) {
    return std::make_shared<TAccessManager>(json);
}

class AccessPasses : public ::testing::Test {
protected:
    void SetUp() override {
        // The current hook must be saved before the rights hook replaces it; TearDown puts it
        // back.
        FPrevious = RegistreActions().Autorisation();
        InstallerAutorisationDroits();
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        SessionRights::SetNoSession();
        RegistreActions().SetAutorisation(FPrevious);
    }
    TVelmorAutorisation FPrevious;
};

TEST_F(AccessPasses, MainRibbonHidesRefusedActionsAndShowsThemAgain) {
    TMainFactForm form;
    auto *bm = new TBarManager(&form);
    bm->SetCategories({QStringLiteral("Configuration"), QStringLiteral("Dossier"), QStringLiteral("Ventes")});
    auto *ventes = new TBarLargeButton(bm, QStringLiteral("BtnDocsVente"));
    ventes->SetCategory(2);
    auto *ouvrir = new TBarLargeButton(bm, QStringLiteral("BtnOuvrirDossier"));
    ouvrir->SetCategory(1);
    auto *sansLien = new TBarButton(bm, QStringLiteral("btSansLien"));
    sansLien->SetCategory(2);
    sansLien->SetVisible(ivNever); // hidden by an earlier pass
    // Guards the premise of the test: without this link the button would stay visible for the
    // wrong reason.
    ASSERT_EQ(RegistreActions().IdentifiantAction(ventes), QStringLiteral("vente.documents"));

    // Without group rights the pass changes nothing.
    AppliquerAccesRuban(bm);
    // The button was hidden by hand, and a pass that touched it would have shown it.
    EXPECT_EQ(sansLien->Visible(), ivNever);

    SessionRights::SetGroup(Group(QStringLiteral(R"({"actions":{"vente.documents":false}})")));
    AppliquerAccesRuban(bm);
    EXPECT_EQ(ventes->Visible(), ivNever);
    EXPECT_EQ(ouvrir->Visible(), ivAlways);
    EXPECT_EQ(sansLien->Visible(), ivAlways) << "a button without link is shown again";
    // The pass must leave the manager out of its update state.
    EXPECT_FALSE(bm->IsUpdating());

    // Rights reloaded without the prohibition: the next pass shows the button again.
    SessionRights::SetGroup(Group(QStringLiteral(R"({"actions":{"achat.documents":false}})")));
    AppliquerAccesRuban(bm);
    EXPECT_EQ(ventes->Visible(), ivAlways);

    // Rights that could not be read: every linked button is hidden.
    SessionRights::SetRefused(QStringLiteral("illisibles"));
    AppliquerAccesRuban(bm);
    EXPECT_EQ(ventes->Visible(), ivNever);
    EXPECT_EQ(ouvrir->Visible(), ivNever);
    // A button without link has no action to refuse, so it stays visible even when the rights are
    // unreadable.
    EXPECT_EQ(sansLien->Visible(), ivAlways);
    EXPECT_FALSE(RegistreActions().Autorisee(QStringLiteral("dossiers.ouvrir")));
}

TEST_F(AccessPasses, OlderMainWindowRightsBecomeForbiddenActions) {
    auto m = Group(QStringLiteral(
        R"({"main":{"Ventes":["BtnDocsVente","btnsaveFenetres","btInconnu",7],"Rubrique disparue":["btInconnu","BtnDocsAchat"]},)"
        R"("documents":[]})"));
    EXPECT_TRUE(m->ActionInterdite(QStringLiteral("vente.documents")));
    // The expected result is taken from the catalogue: the old name forbids the action exactly
    // when it is linked to one. The vanished category around it does not matter.
    EXPECT_EQ(m->ActionInterdite(QStringLiteral("achat.documents")),
              !RegistreActions()
                   .IdentifiantLiaison(QStringLiteral("TMainFactForm"), QStringLiteral("BtnDocsAchat"))
                   .isEmpty());
    // btInconnu stands under both categories but is reported once, and the number 7 is not
    // reported.
    EXPECT_EQ(m->MainNonConvertis(), QStringList{QStringLiteral("btInconnu")});
    EXPECT_TRUE(m->Modified()) << "the converted document differs from the stored one";
    EXPECT_EQ(m->GetEditAcessRub(TCT_MAIN), nullptr) << "main-window entries are not kept";
    EXPECT_FALSE(m->SaveData().contains(QStringLiteral("main")));
    EXPECT_TRUE(m->SaveData().contains(QStringLiteral(R"("vente.documents":false)")));

    // A main-window entry the rights editor made hides its buttons by name in the ribbon pass.
    auto editor = std::make_shared<TAccessManager>();
    const TNodeInfo ventes{TCT_MAIN, 0, 3, QString(), QStringLiteral("Ventes"), false};
    // Unlike the converted form loaded above, an entry made by editing stays under the main-window
    // kind.
    editor->SetAcess(&ventes, ASA_DENYALL);
    SessionRights::SetGroup(editor);
    TMainFactForm form;
    auto *bm = new TBarManager(&form);
    bm->SetCategories({QStringLiteral("Configuration"), QStringLiteral("Dossier"), QStringLiteral("Ventes")});
    auto *liste = new TBarButton(bm, QStringLiteral("btListeBLFact"));
    liste->SetCategory(2);
    // Same name as the button above but in another category, which separates matching by category
    // from matching by name alone.
    auto *autre = new TBarButton(bm, QStringLiteral("btListeBLFact"));
    autre->SetCategory(1);
    AppliquerAccesRuban(bm);
    EXPECT_EQ(liste->Visible(), ivNever);
    EXPECT_EQ(autre->Visible(), ivAlways) << "only the entry of its own ribbon category applies";
}

TEST_F(AccessPasses, ListWindowHidesTheCategoryButtonsInEveryBarCategory) {
    const TGUID catA = TGUID::New(), catB = TGUID::New();
    auto m = std::make_shared<TAccessManager>();
    int i = -1;
    m->AddEditOpers(TCT_DOCUMENT, 1, GuidToText(catA), QStringLiteral("Ventes"), i);
    // AccList gives access to the stored list itself, so assigning to it changes the entry.
    m->AccList(TCT_DOCUMENT, i, TSTRL_LIST) = QStringList{QStringLiteral("ExportCsv")};
    m->AccList(TCT_DOCUMENT, i, TSTRL_ETAT) = QStringList{QStringLiteral("PrintView")};
    m->InterdireAction(QStringLiteral("commun.imprimer-grille"), false);

    TFrBasekvSqlGrid frame;
    auto *bm = new TBarManager(&frame);
    bm->SetCategories({QStringLiteral("Facturation"), QStringLiteral("Autre")});
    auto *csv = new TBarButton(bm, QStringLiteral("ExportCsv"));
    csv->SetCategory(0);
    // Differs from the first button in case and in bar category, so both kinds of matching are
    // exercised.
    auto *csv2 = new TBarButton(bm, QStringLiteral("exportcsv"));
    csv2->SetCategory(1);
    auto *print = new TBarButton(bm, QStringLiteral("PrintView"));
    print->SetCategory(0);
    auto *loose = new TBarButton(bm, QStringLiteral("ExportCsv"));
    loose->SetVisible(ivNever); // in no category: no pass reaches it

    SessionRights::SetGroup(m);
    AppliquerAccesBarManager(TCT_DOCUMENT, bm, catA, TSTRL_LIST);
    EXPECT_EQ(csv->Visible(), ivNever);
    EXPECT_EQ(csv2->Visible(), ivNever) << "names compare without case, in every bar category";
    EXPECT_EQ(print->Visible(), ivAlways);
    EXPECT_EQ(loose->Visible(), ivNever);

    AppliquerAccesBarManager(TCT_DOCUMENT, bm, catB, TSTRL_LIST);
    EXPECT_EQ(csv->Visible(), ivAlways) << "a category without entry shows the button again";
    EXPECT_EQ(csv2->Visible(), ivAlways);

    // Same category, other window: this pass uses the editor's list, which names PrintView and not
    // ExportCsv, so the two buttons swap.
    AppliquerAccesBarManager(TCT_DOCUMENT, bm, catA, TSTRL_ETAT);
    EXPECT_EQ(print->Visible(), ivNever);
    EXPECT_EQ(csv->Visible(), ivAlways);

    // The main window's kind is left to the ribbon pass.
    AppliquerAccesBarManager(TCT_MAIN, bm, catA, TSTRL_LIST);
    // The list-window list would have shown PrintView again; it stays hidden, so the call did
    // nothing.
    EXPECT_EQ(print->Visible(), ivNever);

    // A forbidden action hides its button whatever the category.
    m->InterdireAction(QStringLiteral("commun.exporter-csv"), true);
    // catB has no entry and this window's list names nothing, so the forbidden action alone hides
    // the export button. The session shares m, so no new SetGroup is needed.
    AppliquerAccesBarManager(TCT_DOCUMENT, bm, catB, TSTRL_ETAT);
    EXPECT_EQ(csv->Visible(), ivNever);
    EXPECT_EQ(print->Visible(), ivAlways);

    // Without group rights nothing changes.
    SessionRights::SetAdministrator();
    // A pass that ran would have hidden PrintView through catA's list and shown or hidden the
    // other by its action. Both keep the state the last pass left.
    AppliquerAccesBarManager(TCT_DOCUMENT, bm, catA, TSTRL_ETAT);
    EXPECT_EQ(csv->Visible(), ivNever);
    EXPECT_EQ(print->Visible(), ivAlways);
}

TEST_F(AccessPasses, ItemsPassedOneByOne) {
    TFrBasekvSqlGrid frame;
    auto *bm = new TBarManager(&frame);
    auto *a = new TBarButton(bm, QStringLiteral("btA"));
    auto *b = new TBarButton(bm, QStringLiteral("btB"));
    const QStringList names{QStringLiteral("BTA")};
    // These buttons belong to no bar category, yet they are reached because they are passed
    // directly. The list holds BTA, which matches btA without case.
    AppliquerAccesBoutons({a, b}, &names);
    EXPECT_EQ(a->Visible(), ivNever);
    EXPECT_EQ(b->Visible(), ivAlways);
    // A null list means no button is refused, so the one hidden above is shown again.
    AppliquerAccesBoutons({a, b}, nullptr);
    EXPECT_EQ(a->Visible(), ivAlways);
}

} // namespace

#include "AccessPassesTest.moc"
