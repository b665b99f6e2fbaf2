// The bar layer on real Qt widgets: clicks, actions, visibility and shortcuts, check-style
// buttons, run-time sub-menus, combos, pop-up menus, the deferred large button and the layout.
#include "platform/bars/Bars.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace {

// Drives the bar classes through the Qt objects beneath them: a test triggers a QAction, sends a
// key or emits a combo's signal, then reads the state back from the wrapper, or sets the wrapper
// and looks at Qt. Each fixture test has one window and one manager; items register with the
// manager under a name and become children of the window. Work that Qt queues, such as a new tool
// bar layout or a deferred click, shows only after processEvents(). The FinishEdit hook is shared
// by all deferred buttons, so the test that replaces it must restore it.
class BarsTest : public ::testing::Test {
protected:
    QWidget Fenetre;
    // Must stay declared after Fenetre: members are initialized in declaration order and this one
    // takes the window's address.
    TBarManager *Manager = new TBarManager(&Fenetre);
};

TEST_F(BarsTest, ItemsBelongToTheOwnerAndAreFoundByName) {
    auto *bouton = new TBarButton(Manager, QStringLiteral("btValider"));
    auto *grand = new TBarLargeButton(Manager, QStringLiteral("btImprimer"));
    EXPECT_EQ(bouton->parent(), &Fenetre);
    // The lookup ignores case: "BTVALIDER" finds "btValider".
    EXPECT_EQ(Manager->ItemByName(QStringLiteral("BTVALIDER")), bouton);
    EXPECT_EQ(Manager->ItemByName(QStringLiteral("absent")), nullptr);
    EXPECT_EQ(Manager->ItemCount(), 2);
    // Deleting an item directly also takes it off the manager's list, so the count drops from 2 to
    // 1.
    delete grand;
    EXPECT_EQ(Manager->ItemCount(), 1);
}

TEST_F(BarsTest, ClickRunsTheOwnCodeOrElseTheAction) {
    auto *bouton = new TBarButton(Manager, QStringLiteral("bt"));
    auto *action = new TBarAction(&Fenetre);
    int propre = 0, executions = 0;
    action->OnExecute = [&](QObject *) { ++executions; };
    action->SetCaption(QStringLiteral("Valider"));
    action->SetHint(QStringLiteral("Enregistre."));
    action->SetShortCut(int(Qt::Key_F2));
    // The caption, hint and shortcut were set on the action before this call, so linking alone
    // must carry them to the button.
    bouton->SetAction(action);
    EXPECT_EQ(bouton->Caption(), QStringLiteral("Valider"));
    EXPECT_EQ(bouton->Hint(), QStringLiteral("Enregistre."));
    EXPECT_EQ(bouton->ShortCutText(), QStringLiteral("F2"));

    bouton->QtAction()->trigger();
    EXPECT_EQ(executions, 1);
    // From here the button has its own handler, which replaces the action's: the next trigger
    // raises propre to 1 and leaves executions at 1.
    bouton->OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, bouton);
        ++propre;
    };
    bouton->QtAction()->trigger();
    EXPECT_EQ(propre, 1);
    EXPECT_EQ(executions, 1);

    // The item follows later changes of its action.
    action->SetVisible(false);
    // The action's visibility is a bool, the item's an enumeration; false arrives as ivNever.
    EXPECT_EQ(bouton->Visible(), ivNever);
    action->SetEnabled(false);
    EXPECT_FALSE(bouton->QtAction()->isEnabled());
}

TEST_F(BarsTest, OnlyAlwaysVisibleItemsShowAndAnswerTheirShortcut) {
    auto *layout = new QVBoxLayout(&Fenetre);
    TBar *bar = Manager->AddBar(QStringLiteral("mainBar"), QStringLiteral("Barre Principal"));
    // The shortcut needs its action on a widget inside the window, so the tool bar has to be laid
    // out there.
    layout->addWidget(bar->ToolBar());
    auto *bouton = new TBarButton(Manager, QStringLiteral("btActualiser"));
    bouton->SetCaption(QStringLiteral("Actualiser"));
    bouton->SetShortCut((Qt::CTRL | Qt::Key_R).toCombined());
    int clics = 0;
    bouton->OnClick = [&](QObject *) { ++clics; };
    bar->AddItem(bouton);
    Fenetre.show();
    QApplication::setActiveWindow(&Fenetre);
    // Qt delivers a window shortcut only in the active window. Without this wait, the "does
    // nothing" checks below could pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenetre));

    QTest::keyClick(&Fenetre, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(clics, 1);
    for (TBarItemVisible v : {ivNever, ivInCustomizing}) {
        bouton->SetVisible(v);
        QCoreApplication::processEvents(); // the tool bar lays itself out again
        EXPECT_FALSE(bar->ToolBar()->widgetForAction(bouton->QtAction())->isVisible());
        QTest::keyClick(&Fenetre, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(clics, 1) << "hidden: the shortcut does nothing";
    }
    bouton->SetVisible(ivAlways);
    // Visible again but disabled, so this press tests the enabled state alone.
    bouton->SetEnabled(false);
    QTest::keyClick(&Fenetre, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(clics, 1);
    bouton->SetEnabled(true);
    QTest::keyClick(&Fenetre, Qt::Key_R, Qt::ControlModifier);
    // The count goes from 1 to 2, which shows that hiding and disabling only suspended the
    // shortcut.
    EXPECT_EQ(clics, 2);
}

TEST_F(BarsTest, CheckStyleButtonsToggleTheirDownState) {
    auto *bouton = new TBarButton(Manager, QStringLiteral("btFiltre"));
    bouton->SetButtonStyle(bsChecked);
    std::vector<bool> etats;
    // Records the state seen inside the handler. The expected true, false means that the button
    // toggles before OnClick runs.
    bouton->OnClick = [&](QObject *) { etats.push_back(bouton->Down()); };
    bouton->QtAction()->trigger();
    bouton->QtAction()->trigger();
    EXPECT_EQ(etats, (std::vector<bool>{true, false}));
    bouton->SetDown(true);
    EXPECT_TRUE(bouton->Down());

    auto *plain = new TBarButton(Manager, QStringLiteral("btSauve"));
    plain->SetDown(true);
    EXPECT_TRUE(plain->Down());
    plain->SetDown(false);
    EXPECT_FALSE(plain->Down());
    plain->QtAction()->trigger();
    EXPECT_FALSE(plain->Down()) << "a plain button does not toggle";
}

TEST_F(BarsTest, SubMenusAreFilledAndEmptiedAtRunTime) {
    auto *menu = new TBarSubItem(Manager, QStringLiteral("smCategories"));
    // QPointer turns null when its object is destroyed, so the test can ask about entries after
    // they are freed.
    QList<QPointer<TBarItem>> entrees;
    int clic = -1;
    for (int i = 0; i < 3; ++i) {
        auto *b = new TBarButton(Manager, QStringLiteral("cat%1").arg(i));
        b->SetCaption(QStringLiteral("Catégorie %1").arg(i));
        b->SetData(i * 10);
        // any_cast needs the exact stored type: SetData received an int, and asking for another
        // type would throw.
        b->OnClick = [&clic](QObject *s) { clic = std::any_cast<int>(static_cast<TBarItem *>(s)->Data()); };
        menu->AddItem(b);
        entrees << b;
    }
    EXPECT_EQ(menu->ItemCount(), 3);
    EXPECT_EQ(menu->Menu()->actions().size(), 3);
    // The entries carry 0, 10 and 20, so triggering index 2 must give 20.
    menu->Menu()->actions().at(2)->trigger();
    EXPECT_EQ(clic, 20);

    delete entrees[1].data();
    EXPECT_EQ(menu->ItemCount(), 2) << "a freed item leaves its menus";
    // Only entries 0 and 2 are left to free; entry 1 must already be out of the list, or it would
    // be deleted twice.
    menu->Clear();
    EXPECT_EQ(menu->ItemCount(), 0);
    EXPECT_TRUE(menu->Menu()->actions().isEmpty());
    for (const auto &e : entrees)
        EXPECT_TRUE(e.isNull()) << "the entries are freed";
    // Of the four items registered, only the sub-menu itself remains.
    EXPECT_EQ(Manager->ItemCount(), 1);
}

TEST_F(BarsTest, CombosAndPopupMenus) {
    auto *combo = new TBarCombo(Manager, QStringLiteral("btPeriode"));
    combo->SetItems({QStringLiteral("2025"), QStringLiteral("2026")});
    combo->SetText(QStringLiteral("2026"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    int changements = 0;
    combo->OnChange = [&](QObject *) { ++changements; };
    // Qt emits activated when the user picks an entry, not when code changes the selection, so the
    // test emits it by hand.
    emit combo->Combo()->activated(0);
    EXPECT_EQ(changements, 1);

    auto *popup = new TBarPopupMenu(Manager, QStringLiteral("dxBarPopupMenu"));
    auto *imprimer = new TBarButton(Manager, QStringLiteral("btPrint"));
    popup->AddItem(imprimer);
    // The true argument puts a separator before this item, hence the three actions counted below.
    popup->AddItem(new TBarButton(Manager, QStringLiteral("btFullScreen")), true);
    bool avant = false;
    popup->OnPopup = [&](TBarPopupMenu *m) {
        avant = !m->Menu()->isVisible();
        // A change made in the hook takes effect for the menu about to be shown.
        imprimer->SetEnabled(false);
    };
    popup->Popup(QPoint(10, 10));
    EXPECT_TRUE(avant) << "the hook runs before the menu shows";
    EXPECT_FALSE(imprimer->QtAction()->isEnabled());
    EXPECT_EQ(popup->Menu()->actions().size(), 3) << "two items and a separator";
    popup->Menu()->close();
}

TEST_F(BarsTest, DeferredLargeButtonsRunOnceAfterTheEditEnds) {
    auto *bouton = new TBarDeferredLargeButton(Manager, QStringLiteral("btValider"));
    int clics = 0, finis = 0;
    bouton->OnClick = [&](QObject *) {
        EXPECT_EQ(finis, 1) << "the focused editor has finished first";
        ++clics;
    };
    // FinishEdit() returns a reference to the shared hook; this copy keeps the previous one for
    // the end of the test.
    const auto ancien = TBarDeferredLargeButton::FinishEdit();
    TBarDeferredLargeButton::FinishEdit() = [&] { ++finis; };
    bouton->QtAction()->trigger();
    // A second click before the event loop turns must merge with the first: one command and one
    // FinishEdit call.
    bouton->QtAction()->trigger();
    EXPECT_EQ(clics, 0) << "not before the event loop turns";
    QCoreApplication::processEvents();
    EXPECT_EQ(clics, 1) << "repeated clicks give one command";
    // The replacement captures the local finis by reference, so it must not stay installed once
    // this test returns.
    TBarDeferredLargeButton::FinishEdit() = ancien;
}

TEST_F(BarsTest, TheLayoutStreamKeepsWhichBarsShow) {
    TBar *principale = Manager->AddBar(QStringLiteral("mainBar"), QStringLiteral("Principale"));
    TBar *outils = Manager->AddBar(QStringLiteral("outils"), QStringLiteral("Outils"));
    outils->SetVisible(false);
    const QByteArray flux = Manager->SaveToStream();
    // Shows every bar again, so a hidden "outils" after loading can only come from the stream.
    Manager->ResetBars();
    EXPECT_TRUE(outils->Visible());
    Manager->LoadFromStream(flux);
    EXPECT_FALSE(outils->Visible());
    EXPECT_TRUE(principale->Visible());

    Manager->ResetBars();
    Manager->LoadFromStream(QByteArray("n'importe quoi"));
    EXPECT_TRUE(outils->Visible()) << "an unreadable layout changes nothing";

    // This manager has just one of the two bars saved in the stream; the entry for "mainBar" finds
    // no match and does not disturb the other.
    TBarManager autre(&Fenetre);
    TBar *seule = autre.AddBar(QStringLiteral("outils"), QStringLiteral("Outils"));
    autre.LoadFromStream(flux);
    EXPECT_FALSE(seule->Visible()) << "bars are matched by name";

    // Updates nest: after two begins and one end the manager is still updating, and the second end
    // clears it.
    Manager->BeginUpdate();
    Manager->BeginUpdate();
    Manager->EndUpdate();
    EXPECT_TRUE(Manager->IsUpdating());
    Manager->EndUpdate();
    EXPECT_FALSE(Manager->IsUpdating());
}

TEST(ScreenTipTest, TheToolTipShowsHeaderDescriptionAndFooter) {
    // The angle brackets check the escaping: the description's text is escaped, while the tags
    // around the three parts stay markup.
    TScreenTip tip{QStringLiteral("Exporter vers CSV"), QStringLiteral("Exporte <tout>."),
                   QStringLiteral("F1 : aide")};
    EXPECT_EQ(tip.ToolTipHtml(),
              QStringLiteral("<b>Exporter vers CSV</b><br>Exporte &lt;tout&gt;.<hr><i>F1 : aide</i>"));
}

} // namespace
