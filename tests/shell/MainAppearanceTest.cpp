// The main window's appearance settings without a database: ribbon style, skin and palette saved
// per dossier, the folded ribbon remembered, the new-version toggle and the keys of the window.

#include "data/KvSession.h"
#include "kit/KvDataFactModule.h"
#include "platform/Registry.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/theme/Theme.h"
#include "shell/Login.h"
#include "shell/MainFactForm.h"
#include "shell/MainRibbon.h"
#include "tests/shell/MainWindowSansBase.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>

namespace {

// Builds a new main window for each test, after the base fixture has prepared the program to run
// without a database.
class MainAppearance : public MainWindowSansBase {
protected:
    void SetUp() override {
        MainWindowSansBase::SetUp();
        w = std::make_unique<TMainFactForm>();
        w->OnArret = [] {};
    }
    // The session points at a dossier database named velmor_essai.
    void OuvrirDossierFictif() {
        // The last part of the path, velmor_essai, is the name under which the settings of the
        // dossier are saved and read back.
        InfoUserDossier()->SetDossierDbPath(QStringLiteral("127.0.0.1:5432/velmor_essai"));
    }
    int StyleSauve() {
        // The value -1 is not a style, so a loadTheme that finds nothing can't pass for a saved
        // choice.
        int style = -1;
        FDatafact->loadTheme(QStringLiteral("velmor_essai"), style);
        return style;
    }
};

TEST_F(MainAppearance, RibbonStyleOutOfRangeChangesNothingAndAValidOneIsSaved) {
    OuvrirDossierFictif();
    TRibbon *ruban = w->Ruban()->Ribbon();
    // Tries values just outside the range at both ends, and one far beyond it. The style is read
    // again at each round, so each value is judged alone.
    for (int index : {-1, 6, 42}) {
        const int avant = ruban->Style();
        w->setStyleruban(index);
        EXPECT_EQ(ruban->Style(), avant) << index;
    }
    // Chosen in the combo: applied and saved under the dossier's database name.
    QComboBox *combo = w->Ruban()->btStyleRuban()->Combo();
    combo->setCurrentIndex(3);
    // The handler is called directly with its own item as sender, so the test does not depend on
    // the combo announcing the change.
    w->Ruban()->btStyleRuban()->OnChange(w->Ruban()->btStyleRuban());
    EXPECT_EQ(ruban->Style(), 3);
    EXPECT_EQ(StyleSauve(), 3);
}

TEST_F(MainAppearance, ASkinChosenIsAppliedAndSavedWithItsPalettes) {
    OuvrirDossierFictif();
    TBarCombo *skins = w->Ruban()->btnSkinChooser();
    // Skins are found by their internal name, held as item data; the text shown to the user is
    // another string, checked just after.
    const int sombre = skins->Combo()->findData(QStringLiteral("Velmor_Theme_sombre"));
    ASSERT_GE(sombre, 0);
    EXPECT_EQ(skins->Items().value(sombre), QStringLiteral("Velmor sombre"));
    skins->SetItemIndex(sombre);
    skins->OnChange(skins);
    EXPECT_EQ(Theme::SkinName(), QStringLiteral("Velmor_Theme_sombre"));
    QStringList palettes;
    // Palettes are shown by label, so the names of the skin are translated, in order, before being
    // compared with the chooser's list.
    for (const QString &p : Theme::PaletteNames(QStringLiteral("Velmor_Theme_sombre")))
        palettes << Theme::LibellePalette(p);
    EXPECT_EQ(w->Ruban()->btSkinPaletteChooser()->Items(), palettes);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\VELMOR7\\DATABASE\\velmor_essai")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("THEME")), QStringLiteral("Velmor_Theme_sombre"));
}

TEST_F(MainAppearance, WithoutADossierNothingIsSaved) {
    // The style still applies to the ribbon; only the saving depends on an open dossier.
    w->setStyleruban(2);
    EXPECT_EQ(w->Ruban()->Ribbon()->Style(), 2);
    TRegistry reg;
    // Other tests of this fixture write this very key, so the check holds only if each test starts
    // from settings without it.
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\VELMOR7\\DATABASE\\velmor_essai")));
    w->Ruban()->Ribbon()->SetMinimised(false);
    EXPECT_TRUE(FDatafact->LoadRubanVisible());
    w->Ruban()->Ribbon()->SetMinimised(true);
    EXPECT_TRUE(FDatafact->LoadRubanVisible()) << "no dossier path: the folded state is not kept";
}

TEST_F(MainAppearance, TheFoldedRibbonIsRememberedUnlessTheProgramFoldsIt) {
    OuvrirDossierFictif();
    TRibbon *ruban = w->Ruban()->Ribbon();
    // Unfolding first makes the next call a real change of state, whatever state the ribbon
    // started in.
    ruban->SetMinimised(false);
    ruban->SetMinimised(true);
    EXPECT_FALSE(FDatafact->LoadRubanVisible());
    ruban->SetMinimised(false);
    EXPECT_TRUE(FDatafact->LoadRubanVisible());
    // While this counter is above zero, a change counts as the program's own and is not saved.
    // Each increment needs its decrement, or later choices of the user would be lost too.
    ++w->flgDataChg;
    ruban->SetMinimised(true);
    --w->flgDataChg;
    // The ribbon is folded at this point, yet the saved state is still the earlier, unfolded one.
    EXPECT_TRUE(FDatafact->LoadRubanVisible());
}

TEST_F(MainAppearance, TheNewVersionToggleFollowsTheSession) {
    TBarItem *b = w->Ruban()->Item(QStringLiteral("btCheckVelmorNewVersion"));
    ASSERT_NE(b, nullptr);
    // The starting state is read, not assumed, and the second click puts it back, as the session
    // object is shared.
    const bool avant = InfoUserDossier()->CheckVelmorUpdateVersion();
    b->Click();
    EXPECT_EQ(InfoUserDossier()->CheckVelmorUpdateVersion(), !avant);
    EXPECT_EQ(static_cast<TBarButton *>(b)->Down(), !avant);
    EXPECT_EQ(b->Caption(), !avant ? QStringLiteral("Vérification des nouvelles versions activée")
                                   : QStringLiteral("Vérification des nouvelles versions désactivée"));
    b->Click();
    EXPECT_EQ(InfoUserDossier()->CheckVelmorUpdateVersion(), avant);
    // The caption tells the present state and the hint what a click would do. With checking on,
    // the hint therefore speaks of turning it off.
    EXPECT_EQ(b->Hint(),
              avant
                  ? QStringLiteral("Appuyer pour désactiver la vérification d'une nouvelle version de Velmor")
                  : QStringLiteral("Appuyer pour activer la vérification d'une nouvelle version de Velmor"));
}

TEST_F(MainAppearance, CtrlAltStarTellsTheWindowsFontAndScale) {
    TScriptedPrompts prompts({TPromptResult::OK});
    // The event describes the star of the numeric keypad, so the shortcut has to accept the keypad
    // modifier along with Ctrl and Alt.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Asterisk,
                Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    QApplication::sendEvent(w.get(), &e);
    ASSERT_EQ(prompts.Asked().size(), 1);
    const QString texte = prompts.Asked()[0].Text;
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Class ->Name:TMainFactForm font ->name:")));
    EXPECT_TRUE(texte.contains(QStringLiteral("\r\nEchelle : "))) << texte.toStdString();
}

TEST_F(MainAppearance, TheCloseAllButtonShowsOnlyWithWindows) {
    w->show();
    TBarItem *fermer = w->Ruban()->Item(QStringLiteral("btnFermerTout"));
    EXPECT_EQ(fermer->Visible(), ivNever);
    auto *sub = w->MdiArea()->addSubWindow(new QWidget);
    sub->show();
    w->MdiArea()->setActiveSubWindow(sub);
    // Lets the events pending after the activation be handled before the button is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(fermer->Visible(), ivAlways);
}

// A "&" of a caption is a character of the tab and of the window list, not a mnemonic marker:
// at opening and after the window is retitled.
TEST_F(MainAppearance, AnAmpersandOfACaptionReadsAsItIsInTheTabAndTheWindowList) {
    w->show();
    auto *fenetre = new QWidget;
    fenetre->setWindowTitle(QStringLiteral("Centre des assistants — Administration & mise en place"));
    auto *sub = w->MdiArea()->addSubWindow(fenetre);
    sub->show();
    w->MdiArea()->setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    auto *tabs = w->MdiArea()->findChild<QTabBar *>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 1);
    // Qt tab bars read a single "&" as a mnemonic marker and draw "&&" as one "&", so the tab text
    // is doubled. Tooltips have no mnemonics and keep the title as it is.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Centre des assistants — Administration && mise en place"));
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("Centre des assistants — Administration & mise en place"));

    fenetre->setWindowTitle(QStringLiteral("Achats & ventes"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Achats && ventes"));

    auto *liste = qobject_cast<TBarListItem *>(w->Ruban()->Item(QStringLiteral("btFenetres")));
    ASSERT_TRUE(liste);
    // The list is filled on request. Calling the handler after the retitling shows that it gives
    // the current title, doubled in the same way.
    liste->OnGetStrings();
    EXPECT_EQ(liste->Strings(), QStringList{QStringLiteral("Achats && ventes")});
}

} // namespace
