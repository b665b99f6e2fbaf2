// The ribbon and the bar-layer pieces it relies on: where items are linked, list sub-menus,
// tabs and groups following their bars, the application menu, update brackets, looks and the
// minimised state.
#include "platform/ribbon/Ribbon.h"
#include "platform/bars/Bars.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace {

// Builds a ribbon in a shown window with three tabs: Vente holds two groups, Achat and Stocks one
// each. The tests rely on that order, since tab indexes 0, 1 and 2 and the fallback to the first
// visible tab follow it.
class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ribbon = new TRibbon(Manager, &Fenetre);
        // Placed as in a main window: as wide as the window, its own height.
        auto *disposition = new QVBoxLayout(&Fenetre);
        disposition->setContentsMargins(0, 0, 0, 0);
        disposition->addWidget(Ribbon);
        // The stretch takes the spare height, so the ribbon keeps its own instead of filling the
        // window.
        disposition->addStretch(1);
        Vente = Ribbon->AddTab(QStringLiteral("TabVente"), QStringLiteral("Vente"));
        Achat = Ribbon->AddTab(QStringLiteral("Tabachat"), QStringLiteral("Achat"));
        Stocks = Ribbon->AddTab(QStringLiteral("TabStocks"), QStringLiteral("Stocks"));
        BarDocs = Manager->AddBar(QStringLiteral("barDocumentsVentes"), QStringLiteral("Document ventes"));
        BarClients = Manager->AddBar(QStringLiteral("BarClients"), QStringLiteral("Clients"));
        BarAchats = Manager->AddBar(QStringLiteral("BarDocumentsAchats"), QStringLiteral("Documents achats"));
        BarStocks = Manager->AddBar(QStringLiteral("barStocks"), QStringLiteral("Stocks"));
        Vente->AddGroup(BarDocs);
        Vente->AddGroup(BarClients);
        Achat->AddGroup(BarAchats);
        Stocks->AddGroup(BarStocks);
        // Connected after the tabs exist, so an activation caused by building them is not counted.
        Ribbon->OnActiveTabChanged = [this] { ++ActiveChanges; };
        Fenetre.resize(1000, 300);
        Fenetre.show();
    }

    // Finds the button that stands for an item on the ribbon's face. The result is null when the
    // bar is on no tab, or when its group has no button for the item, as for a hidden item or a
    // folded group.
    QToolButton *ButtonOf(TBar *bar, TBarItem *item) const {
        TRibbonTab *tab = Ribbon->TabOfBar(bar);
        for (int g = 0; tab && g < tab->GroupCount(); ++g)
            if (tab->Group(g)->Bar() == bar)
                return tab->Group(g)->ButtonFor(item);
        return nullptr;
    }

    // Declared before Manager, whose initialiser passes this window and so needs it constructed.
    QWidget Fenetre;
    TBarManager *Manager = new TBarManager(&Fenetre);
    TRibbon *Ribbon = nullptr;
    TRibbonTab *Vente = nullptr, *Achat = nullptr, *Stocks = nullptr;
    TBar *BarDocs = nullptr, *BarClients = nullptr, *BarAchats = nullptr, *BarStocks = nullptr;
    int ActiveChanges = 0;
};

TEST_F(RibbonTest, AnItemKnowsEveryContainerThatStillShowsIt) {
    auto *item = new TBarButton(Manager, QStringLiteral("btListeFactures"));
    auto *sub = new TBarSubItem(Manager, QStringLiteral("galVentes"));
    auto *popup = new TBarPopupMenu(Manager, QStringLiteral("PopupListe"));
    BarDocs->AddItem(item);
    sub->AddItem(item);
    popup->AddItem(item);
    Ribbon->Backstage()->AddItem(item);
    BarDocs->AddItem(item); // a second link in the same bar is the same container
    // Containers are listed in the order of their first link, and the repeated link to BarDocs
    // adds no second entry.
    EXPECT_EQ(item->LinkContainers(), (QList<QObject *>{BarDocs, sub, popup, Ribbon->Backstage()}));
    EXPECT_EQ(Ribbon->Backstage()->Item(0), item);

    // A deleted container must leave the item's list, or LinkContainers would hand out dangling
    // pointers.
    delete sub;
    delete popup;
    EXPECT_EQ(item->LinkContainers(), (QList<QObject *>{BarDocs, Ribbon->Backstage()}));

    // A freed item leaves the backstage too.
    delete item;
    EXPECT_EQ(Ribbon->Backstage()->ItemCount(), 0);
}

// The entries of a list item are plain strings filled in when its menu opens, and a click reports
// the position of the entry rather than an item.
TEST_F(RibbonTest, AListItemIsNoSubMenuAndReportsTheClickedIndex) {
    TBarSubItem *sub = new TBarSubItem(Manager, QStringLiteral("galAchats"));
    auto *list = new TBarListItem(Manager, QStringLiteral("btListeFenetres"));
    const struct {
        TBarSubItem *Item;
        bool List;
    } cases[] = {{sub, false}, {list, true}};
    for (const auto &c : cases)
        EXPECT_EQ(c.Item->IsListItem(), c.List) << c.Item->Name().toStdString();

    QStringList events;
    // A stale entry, so that finding exactly three entries later proves the opening replaced the
    // list instead of adding to it.
    list->SetStrings({QStringLiteral("ancien")});
    list->OnGetStrings = [&] {
        events << QStringLiteral("remplir");
        list->SetStrings({QStringLiteral("Factures"), QStringLiteral("Clients"), QStringLiteral("Stock")});
    };
    list->OnListClick = [&](int index) { events << QStringLiteral("clic %1").arg(index); };
    // Emitted by hand to stand for the menu opening, without showing a popup. The actions must be
    // read after it, because the handler refills the list.
    emit list->Menu()->aboutToShow();
    const QList<QAction *> entries = list->Menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(1)->text(), QStringLiteral("Clients"));
    entries.at(1)->trigger();
    // The position counts from 0, so "Clients" reports 1. One fill and one click also show that
    // SetStrings inside the handler does not start another fill.
    EXPECT_EQ(events, (QStringList{QStringLiteral("remplir"), QStringLiteral("clic 1")}));
    EXPECT_EQ(list->Strings().size(), 3);
}

TEST_F(RibbonTest, GroupsFollowTheirBarsAndHiddenTabsNeverBecomeActive) {
    TRibbonGroup *docs = Vente->Group(0);
    EXPECT_EQ(docs->Caption(), QStringLiteral("Document ventes"));
    EXPECT_EQ(docs->Tab(), Vente);
    BarDocs->SetVisible(false);
    EXPECT_FALSE(docs->Visible());
    // isHidden tells whether this widget itself was hidden; isVisible would also depend on its
    // parents, such as the page of an inactive tab.
    EXPECT_TRUE(docs->Widget()->isHidden());
    EXPECT_FALSE(Vente->Group(1)->Widget()->isHidden());
    BarDocs->SetVisible(true);
    EXPECT_TRUE(docs->Visible());
    EXPECT_FALSE(docs->Widget()->isHidden());

    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    Achat->SetVisible(false);
    // Asking for a hidden tab is ignored: Vente stays active and no change is reported.
    Ribbon->SetActiveTab(Achat);
    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    EXPECT_EQ(ActiveChanges, 0);

    // Hiding the active tab hands the ribbon to the first tab that shows, not to a neighbour.
    Ribbon->SetActiveTab(Stocks);
    Achat->SetVisible(true);
    Vente->SetVisible(false);
    Ribbon->SetActiveTab(Stocks);
    // Only Achat still shows at this point, since Vente was hidden while Stocks was active, so the
    // ribbon has to pass to Achat.
    Stocks->SetVisible(false);
    EXPECT_EQ(Ribbon->ActiveTab(), Achat);
    auto *tabs = Ribbon->findChild<QTabBar *>();
    // Hidden tabs keep their place in the tab bar, so Achat is still index 1 although it is the
    // only one showing. Tab bar indexes thus stay in line with the order of creation.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(tabs->isTabVisible(0));

    // With no tab left to show, the active tab is null, so callers of ActiveTab must expect that.
    // The first tab shown again becomes active by itself.
    Achat->SetVisible(false);
    EXPECT_EQ(Ribbon->ActiveTab(), nullptr);
    Stocks->SetVisible(true);
    EXPECT_EQ(Ribbon->ActiveTab(), Stocks);

    // A click of the user on a tab activates it.
    Vente->SetVisible(true);
    // Reset because the steps above also changed the active tab; from here exactly one report is
    // expected.
    ActiveChanges = 0;
    // Changing the index emits the same signal as a click. A count of 1 shows that the ribbon does
    // not report twice when it brings its own state in line.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    EXPECT_EQ(ActiveChanges, 1);
}

TEST_F(RibbonTest, TabOfBarFindsOnlyBarsPlacedOnTabs) {
    TBar *seule = Manager->AddBar(QStringLiteral("barSeule"), QStringLiteral("Seule"));
    TBar *recherche = Manager->AddBar(QStringLiteral("barseach"), QStringLiteral("Recherche"));
    // A bar placed in the tab row belongs to the ribbon but to no tab, so its lookup gives null
    // just like that of a bar placed nowhere.
    Ribbon->AddTabAreaToolbar(recherche);
    const struct {
        const TBar *Bar;
        TRibbonTab *Tab;
    } cases[] = {{BarDocs, Vente},
                 {BarClients, Vente},
                 {BarAchats, Achat},
                 {BarStocks, Stocks},
                 {seule, nullptr},
                 {recherche, nullptr},
                 {Ribbon->QuickAccessToolbar(), nullptr},
                 {nullptr, nullptr}};
    // The null row checks that a missing bar is accepted, which is why the message has to avoid
    // calling Name on it.
    for (const auto &c : cases)
        EXPECT_EQ(Ribbon->TabOfBar(c.Bar), c.Tab) << (c.Bar ? c.Bar->Name().toStdString() : "nul");
    // The tab was created as "Tabachat", so the lookup by name ignores case.
    EXPECT_EQ(Ribbon->TabByName(QStringLiteral("TABACHAT")), Achat);
    EXPECT_EQ(Ribbon->TabByName(QStringLiteral("absent")), nullptr);
}

TEST_F(RibbonTest, LargeItemsShowCaptionsUnderImagesAndSubMenusDropDown) {
    auto *grand = new TBarLargeButton(Manager, QStringLiteral("btListeClients"));
    auto *petit = new TBarButton(Manager, QStringLiteral("btSituation"));
    auto *sub = new TBarSubItem(Manager, QStringLiteral("btnAjoutClient"));
    // The casts give the braced list a single element type; three different pointer types would
    // not compile in a range-for.
    for (TBarItem *item :
         {static_cast<TBarItem *>(grand), static_cast<TBarItem *>(petit), static_cast<TBarItem *>(sub)})
        BarClients->AddItem(item);
    // Added items get their buttons in a queued arrangement, so events must run before ButtonOf is
    // asked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ButtonOf(BarClients, grand)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(ButtonOf(BarClients, grand)->iconSize(), QSize(32, 32));
    EXPECT_EQ(ButtonOf(BarClients, petit)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the sub-menu on a plain press, with no separate arrow to aim at.
    EXPECT_EQ(ButtonOf(BarClients, sub)->popupMode(), QToolButton::InstantPopup);

    // Small items stack by three (a large item ends a stack); a hidden item leaves no button and
    // no gap.
    QList<TBarButton *> petits;
    for (int i = 0; i < 4; ++i) {
        petits << new TBarButton(Manager, QStringLiteral("btPetit%1").arg(i));
        petits.last()->SetCaption(QStringLiteral("Petit %1").arg(i));
        BarClients->AddItem(petits.last());
    }
    for (int i = 0; i < 3; ++i) // the arrangement, then the layouts
        QCoreApplication::processEvents();
    // The first small button is expected to the right of the sub-menu, so it starts a column of
    // its own and the next two can be compared with its x.
    const int x0 = ButtonOf(BarClients, petits[0])->x();
    EXPECT_GT(x0, ButtonOf(BarClients, sub)->x());
    EXPECT_EQ(ButtonOf(BarClients, petits[1])->x(), x0);
    EXPECT_EQ(ButtonOf(BarClients, petits[2])->x(), x0);
    EXPECT_GT(ButtonOf(BarClients, petits[3])->x(), x0) << "the fourth starts a new column";
    // With the second button hidden, numbers 0, 2 and 3 are three small items and fit one column,
    // so the last one moves back from the second column to the first.
    petits[1]->SetVisible(ivNever);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // A hidden item has no button at all, not a hidden one, so ButtonOf gives null.
    EXPECT_EQ(ButtonOf(BarClients, petits[1]), nullptr);
    ASSERT_NE(ButtonOf(BarClients, petits[3]), nullptr);
    EXPECT_EQ(ButtonOf(BarClients, petits[3])->x(), ButtonOf(BarClients, petits[0])->x())
        << "the column closes up";
}

TEST_F(RibbonTest, TheApplicationMenuNeverStaysOpenWhenSwitchedOffOrRefused) {
    TRibbonBackstage *menu = Ribbon->Backstage();
    menu->AddGroup(QStringLiteral("Dossier"));
    menu->AddItem(new TBarButton(Manager, QStringLiteral("btOuvrirDossier")));
    QToolButton *button = Ribbon->ApplicationButton();
    EXPECT_TRUE(Ribbon->ApplicationMenuShown());
    // Goes through the application button as a user would; the later steps call Popup directly to
    // cover the other way in.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(menu->IsOpen());

    // Switching the menu off has to close it as well, since its button disappears and could no
    // longer do so.
    Ribbon->SetApplicationMenuShown(false);
    EXPECT_FALSE(Ribbon->ApplicationMenuShown());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(button->isHidden());
    // Popup is refused while the menu is switched off, even when code calls it and not the button.
    menu->Popup();
    EXPECT_FALSE(menu->IsOpen());

    Ribbon->SetApplicationMenuShown(true);
    EXPECT_FALSE(button->isHidden());
    int popups = 0;
    // The handler closes the menu while Popup is still running, so Popup must not leave it open
    // after the handler returns. The count of 1 shows that it runs once per call.
    menu->OnPopup = [&](TRibbonBackstage *sender) {
        ++popups;
        sender->Close();
    };
    menu->Popup();
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(menu->IsOpen());

    // Switching the menu off from OnPopup leaves nothing open either.
    menu->OnPopup = [&](TRibbonBackstage *) { Ribbon->SetApplicationMenuShown(false); };
    menu->Popup();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(button->isHidden());
}

// The brackets count their depth: after two begins the first end leaves 1, so painting stays off
// and the bar manager stays in its own update until the second.
TEST_F(RibbonTest, UpdateBracketsNestAndReleaseOnceAtTheEnd) {
    Ribbon->BeginUpdate();
    Ribbon->BeginUpdate();
    EXPECT_FALSE(Ribbon->updatesEnabled());
    EXPECT_TRUE(Manager->IsUpdating());
    Ribbon->EndUpdate();
    EXPECT_FALSE(Ribbon->updatesEnabled());
    EXPECT_TRUE(Manager->IsUpdating());
    Ribbon->EndUpdate();
    EXPECT_TRUE(Ribbon->updatesEnabled());
    EXPECT_FALSE(Manager->IsUpdating());
    Ribbon->EndUpdate(); // one too many is ignored
    EXPECT_FALSE(Ribbon->IsUpdating());
    // Proves that the extra end left the depth at 0. Had it gone to -1, this begin would only
    // bring it back to 0 and updates would stay enabled.
    Ribbon->BeginUpdate();
    EXPECT_FALSE(Ribbon->updatesEnabled());
    Ribbon->EndUpdate();
}

TEST_F(RibbonTest, EachStyleHasItsOwnLookAndOtherIndexesChangeNothing) {
    const QStringList names = TRibbon::StyleNames();
    // value returns an empty string for an index out of range, so a shorter list fails this check
    // instead of stopping the program.
    EXPECT_EQ(names.value(4), QStringLiteral("office 2016 tablette"));
    QStringList sheets;
    // Collects the style sheet of each style and looks for it among the earlier ones, so two
    // styles sharing a sheet fail under the name of the second.
    for (int i = names.size() - 1; i >= 0; --i) {
        Ribbon->SetStyle(i);
        EXPECT_EQ(Ribbon->Style(), i);
        EXPECT_FALSE(sheets.contains(Ribbon->styleSheet())) << names.at(i).toStdString();
        sheets << Ribbon->styleSheet();
    }
    Ribbon->SetStyle(2);
    const QString sheet = Ribbon->styleSheet();
    // One below the first index, one past the last and one far beyond. The cast to int gives the
    // list a single type, as size returns a wider one.
    for (int index : {-1, int(names.size()), 100}) {
        Ribbon->SetStyle(index);
        EXPECT_EQ(Ribbon->Style(), 2) << index;
        EXPECT_EQ(Ribbon->styleSheet(), sheet) << index;
    }
}

TEST_F(RibbonTest, MinimisingShowsOnlyTheTabRowAndReportsEachChangeOnce) {
    QList<bool> changes;
    Ribbon->OnMinimisedChanged = [&](bool minimised) { changes << minimised; };
    auto *panel = Ribbon->findChild<QStackedWidget *>();
    Ribbon->SetMinimised(true);
    // Repeats the current state on purpose: only a real change may be reported, so this call adds
    // nothing to the list.
    Ribbon->SetMinimised(true);
    EXPECT_TRUE(Ribbon->Minimised());
    EXPECT_TRUE(panel->isHidden());

    auto *tabs = Ribbon->findChild<QTabBar *>();
    // A double click on a tab restores the ribbon. It is aimed at the middle of the second tab
    // because it has to land on a tab and not on the empty part of the row.
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(Ribbon->Minimised());
    EXPECT_FALSE(panel->isHidden());
    Ribbon->SetMinimised(false);
    // Three SetMinimised calls and one double click give just two reports, true then false; the
    // repeated calls are silent.
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

// Lets queued arrangements and the layouts that follow them run.
void Settle() {
    // Several rounds, because handling one batch of events can queue the next: the arrangement
    // first, then the layouts it invalidates.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

TEST_F(RibbonTest, GroupsShrinkStepByStepFromTheRightAsTheRibbonNarrows) {
    TBar *base = Manager->AddBar(QStringLiteral("barDataBase"), QStringLiteral("Gestion bases de données"));
    TRibbonGroup *fixe = Vente->AddGroup(base);
    // A group that may not collapse stops at icons only, which gives it a different last step from
    // its two neighbours.
    fixe->SetCollapsible(false);
    const QList<TBar *> bars = {BarDocs, BarClients, base};
    for (TBar *bar : bars)
        for (int i = 0; i < 5; ++i) {
            // Each bar gets two large and three small items, so that every size step has something
            // to shrink.
            TBarItem *item = i < 2 ? static_cast<TBarItem *>(new TBarLargeButton(Manager, QString()))
                                   : static_cast<TBarItem *>(new TBarButton(Manager, QString()));
            item->SetCaption(QStringLiteral("%1 commande numéro %2").arg(bar->Caption()).arg(i));
            // The icon leaves the buttons something to show once their captions are dropped.
            item->QtAction()->setIcon(QIcon(QPixmap(16, 16)));
            bar->AddItem(item);
        }
    Ribbon->SetMinimised(false);
    QList<QList<TRibbonGroup::TSize>> vus;
    // Goes from 2400 down to 120 in steps of 40, which makes 58 widths, each compared with the one
    // before.
    for (int largeur = 2400; largeur >= 120; largeur -= 40) {
        Fenetre.resize(largeur, 300);
        Settle();
        QList<TRibbonGroup::TSize> tailles;
        for (int g = 0; g < Vente->GroupCount(); ++g)
            tailles << Vente->Group(g)->Size();
        // Adds the current width to the message of any check that fails in this round.
        SCOPED_TRACE(largeur);
        // The two left groups may fold; the right one stops at icons only.
        EXPECT_NE(tailles[2], TRibbonGroup::gsCollapsed);
        // Each narrower width shrinks a group or keeps it, never grows it back.
        if (!vus.isEmpty()) {
            // The sizes are ordered from gsLarge up to gsCollapsed, so a greater value means a
            // smaller group and "at least the previous value" means it never grows back.
            for (int g = 0; g < tailles.size(); ++g)
                EXPECT_GE(tailles[g], vus.last()[g]);
        }
        // The groups on the right give way first.
        EXPECT_LE(tailles[0], tailles[1]);
        // Sideways scrolling only once every group took every step it may take.
        const bool auBout = tailles[0] == TRibbonGroup::gsCollapsed &&
                            tailles[1] == TRibbonGroup::gsCollapsed && tailles[2] == TRibbonGroup::gsIcons;
        // Scrolling is allowed at the last step but not demanded there, so nothing is checked once
        // every group has reached its end.
        if (!auBout) {
            EXPECT_FALSE(Vente->Scrolls());
        }
        // Stored after the checks, so that vus.last() is still the previous width while they run.
        vus << tailles;
    }
    EXPECT_EQ(vus.first(), (QList<TRibbonGroup::TSize>{TRibbonGroup::gsLarge, TRibbonGroup::gsLarge,
                                                       TRibbonGroup::gsLarge}));
    EXPECT_EQ(vus.last(), (QList<TRibbonGroup::TSize>{TRibbonGroup::gsCollapsed, TRibbonGroup::gsCollapsed,
                                                      TRibbonGroup::gsIcons}));
    // Looks at the middle group over all widths: it must have stopped at both intermediate sizes
    // at least once and not jumped from large to folded.
    for (TRibbonGroup::TSize t : {TRibbonGroup::gsSmall, TRibbonGroup::gsIcons})
        EXPECT_TRUE(std::any_of(vus.begin(), vus.end(), [t](const auto &v) { return v[1] == t; }))
            << "size " << t << " is a step of its own";

    // A folded group drops down every item it holds; its items leave the ribbon's face.
    QToolButton *plie = Vente->Group(0)->CollapsedButton();
    ASSERT_NE(plie, nullptr);
    EXPECT_EQ(plie->text(), QStringLiteral("Document ventes"));
    ASSERT_NE(plie->menu(), nullptr);
    // All five items are in the drop-down, the large and the small ones alike.
    EXPECT_EQ(plie->menu()->actions().size(), 5);
    // The items have no names, so the first one is fetched by index; BarDocs was filled first,
    // which makes it an item of that bar.
    EXPECT_EQ(ButtonOf(BarDocs, Manager->Item(0)), nullptr);

    // Wide again, everything is back in full.
    Fenetre.resize(2400, 300);
    Settle();
    for (int g = 0; g < Vente->GroupCount(); ++g)
        EXPECT_EQ(Vente->Group(g)->Size(), TRibbonGroup::gsLarge);
    // The drop-down button goes away with the folding, so plie must not be used after the window
    // has been widened.
    EXPECT_EQ(Vente->Group(0)->CollapsedButton(), nullptr);
}

TEST_F(RibbonTest, StackedSmallButtonsKeepTheirHeightInEveryLook) {
    for (int i = 0; i < 3; ++i) {
        auto *b = new TBarButton(Manager, QStringLiteral("btPetit%1").arg(i));
        b->SetCaption(QStringLiteral("Petit %1").arg(i));
        b->QtAction()->setIcon(QIcon(QPixmap(16, 16)));
        BarClients->AddItem(b);
    }
    Ribbon->SetMinimised(false);
    Fenetre.resize(1600, 300);
    // Every style is tried because a style sheet can change the padding and font of the buttons,
    // and with them the height they need in a stack of three.
    for (int style = 0; style < TRibbon::StyleNames().size(); ++style) {
        Ribbon->SetStyle(style);
        Fenetre.resize(1600, 300);
        Settle();
        for (int i = 0; i < 3; ++i) {
            // Looked up again for each style, so the check does not depend on buttons surviving a
            // change of look.
            QToolButton *b = ButtonOf(BarClients, Manager->ItemByName(QStringLiteral("btPetit%1").arg(i)));
            ASSERT_NE(b, nullptr);
            // A button lower than its size hint would have its text or icon cut off.
            EXPECT_GE(b->height(), b->sizeHint().height()) << "style " << style << ", button " << i;
        }
    }
}

TEST_F(RibbonTest, AnOverflowingTabRowBarKeepsEveryItemReachableCombosIncluded) {
    TBar *zone = Manager->AddBar(QStringLiteral("barseach"), QStringLiteral("Chercher une action"));
    QList<TBarButton *> boutons;
    for (int i = 0; i < 4; ++i) {
        boutons << new TBarButton(Manager, QStringLiteral("btZone%1").arg(i));
        boutons.last()->SetCaption(QStringLiteral("Commande assez longue %1").arg(i));
        zone->AddItem(boutons.last());
    }
    auto *combo = new TBarCombo(Manager, QStringLiteral("btStyleRuban"));
    combo->SetHint(QStringLiteral("Style du ruban"));
    combo->SetItems({QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")});
    int changements = 0;
    combo->OnChange = [&](QObject *) { ++changements; };
    // Added last on purpose: the bar overflows from its end, so the combo is the first item to
    // lose its place.
    zone->AddItem(combo);
    Ribbon->AddTabAreaToolbar(zone);
    // Too narrow for four long captions and a combo, which forces the overflow this test is about.
    Fenetre.resize(420, 300);
    Settle();

    QToolBar *barre = zone->ToolBar();
    // This is the object name Qt gives the extension button inside a QToolBar. It is an internal
    // name, so a change of Qt version could make this lookup fail.
    auto *extension = barre->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    ASSERT_NE(extension->menu(), nullptr) << "the bar overflows at this width";
    QMenu *menu = extension->menu();
    // Emitted by hand so that anything filling the menu on opening has run before its actions are
    // read.
    emit menu->aboutToShow();
    // Every item is either on the bar or in its overflow menu.
    int caches = 0;
    for (TBarButton *b : boutons) {
        const bool montre = !barre->widgetForAction(b->QtAction())->isHidden();
        const bool menuLeTient = menu->actions().contains(b->QtAction());
        // Unequal flags mean exactly one of them holds: a button is neither lost from both places
        // nor offered twice.
        EXPECT_NE(montre, menuLeTient) << b->Name().toStdString();
        caches += !montre;
    }
    // At least one button has to be hidden, or the loop would have proved nothing about the
    // overflow menu.
    EXPECT_GT(caches, 0);
    ASSERT_TRUE(barre->widgetForAction(combo->QtAction())->isHidden()) << "the last item goes first";
    QMenu *sousMenu = nullptr;
    // The combo is found by its hint, as it was given no caption, and only an entry that carries a
    // sub-menu counts.
    for (QAction *a : menu->actions())
        if (a->menu() && a->text() == QStringLiteral("Style du ruban"))
            sousMenu = a->menu();
    ASSERT_NE(sousMenu, nullptr) << "the hidden combo is a sub-menu named after it";
    ASSERT_EQ(sousMenu->actions().size(), 3);
    // The combo stands on its first entry, and the sub-menu shows that by a check mark.
    EXPECT_TRUE(sousMenu->actions()[0]->isChecked());
    sousMenu->actions()[2]->trigger();
    // The third entry has index 2. A single OnChange shows that the menu sets the combo once and
    // that no second change comes back.
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changements, 1) << "choosing in the menu is choosing in the combo";
}

// Follows the key tips through their levels: 0 is off, 1 shows the tabs and 2 the buttons of the
// active tab. The steps build on each other, as each one starts from the tab and level the last
// one left.
TEST_F(RibbonTest, KeyTipsLeadFromTheTabsToTheButtonsAndBack) {
    int factures = 0, commandes = 0;
    auto *liste = new TBarLargeButton(Manager, QStringLiteral("btFactures"));
    liste->SetCaption(QStringLiteral("Factures"));
    liste->OnClick = [&](QObject *) { ++factures; };
    BarDocs->AddItem(liste);
    auto *cmd = new TBarButton(Manager, QStringLiteral("btCommandes"));
    cmd->SetCaption(QStringLiteral("Commandes"));
    cmd->OnClick = [&](QObject *) { ++commandes; };
    BarAchats->AddItem(cmd);
    Fenetre.resize(1000, 300);
    Settle();
    // Asks the ribbon again at every call and keeps only the letters, because the set of tips
    // changes with the level.
    auto tips = [&] {
        QStringList t;
        for (const auto &p : Ribbon->KeyTips())
            t << p.first;
        return t;
    };

    // Keys go to the window and not to the ribbon, as they would when the user is working
    // elsewhere in it.
    QTest::keyClick(&Fenetre, Qt::Key_F10);
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 1);
    EXPECT_EQ(tips(), (QStringList{"F", "V", "A", "S"})) << "the application button, then the tabs";
    // A lower-case letter must match the tip "A".
    QTest::keyClicks(&Fenetre, QStringLiteral("a"));
    EXPECT_EQ(Ribbon->ActiveTab(), Achat);
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 2);
    // Achat holds a single button, so one tip is expected, the first letter of its caption.
    EXPECT_EQ(tips(), QStringList{"C"});
    QTest::keyClicks(&Fenetre, QStringLiteral("c"));
    EXPECT_EQ(commandes, 1);
    // Running a command ends the key tips altogether instead of going back to the tabs.
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 0);

    // Alt alone, then Escape one level at a time.
    QTest::keyClick(&Fenetre, Qt::Key_Alt);
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 1);
    // Also makes Vente the active tab again, which the arrow keys below take as their starting
    // point.
    QTest::keyClicks(&Fenetre, QStringLiteral("v"));
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 2);
    QTest::keyClick(&Fenetre, Qt::Key_Escape);
    // Escape goes up one level and not straight out, so leaving from the buttons takes two
    // presses.
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 1);
    QTest::keyClick(&Fenetre, Qt::Key_Escape);
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 0);

    // Arrows move from tab to tab, Enter goes down to the buttons and runs the focused one.
    QTest::keyClick(&Fenetre, Qt::Key_F10);
    QTest::keyClick(&Fenetre, Qt::Key_Right);
    // Vente is index 0, so Right lands on Achat, index 1. Moving activates the tab at once,
    // without Enter.
    EXPECT_EQ(Ribbon->ActiveTab(), Achat);
    QTest::keyClick(&Fenetre, Qt::Key_Left);
    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    // The first Enter only goes down to the buttons, and nothing runs yet. The second one runs the
    // focused button, which is the only one on Vente.
    QTest::keyClick(&Fenetre, Qt::Key_Return);
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 2);
    QTest::keyClick(&Fenetre, Qt::Key_Return);
    EXPECT_EQ(factures, 1);
    EXPECT_EQ(Ribbon->KeyTipsLevel(), 0);
}

} // namespace
