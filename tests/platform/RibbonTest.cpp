// The ribbon and the bar-layer pieces it relies on: where items are linked, list sub-menus,
// tabs and groups following their bars, the application menu, update brackets, looks and the
// minimised state.
#include "platform/ribbon/Ribbon.h"
#include "platform/bars/Bars.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

namespace {

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ribbon = new TRibbon(Manager, &Fenetre);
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
        Ribbon->OnActiveTabChanged = [this] { ++ActiveChanges; };
        Fenetre.resize(1000, 200);
        Fenetre.show();
    }

    QToolButton *ButtonOf(TBar *bar, TBarItem *item) const {
        TRibbonTab *tab = Ribbon->TabOfBar(bar);
        for (int g = 0; tab && g < tab->GroupCount(); ++g)
            if (tab->Group(g)->Bar() == bar)
                return tab->Group(g)->ButtonFor(item);
        return nullptr;
    }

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
    EXPECT_EQ(item->LinkContainers(), (QList<QObject *>{BarDocs, sub, popup, Ribbon->Backstage()}));
    EXPECT_EQ(Ribbon->Backstage()->Item(0), item);

    delete sub;
    delete popup;
    EXPECT_EQ(item->LinkContainers(), (QList<QObject *>{BarDocs, Ribbon->Backstage()}));

    // A freed item leaves the backstage too.
    delete item;
    EXPECT_EQ(Ribbon->Backstage()->ItemCount(), 0);
}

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
    list->SetStrings({QStringLiteral("ancien")});
    list->OnGetStrings = [&] {
        events << QStringLiteral("remplir");
        list->SetStrings({QStringLiteral("Factures"), QStringLiteral("Clients"), QStringLiteral("Stock")});
    };
    list->OnListClick = [&](int index) { events << QStringLiteral("clic %1").arg(index); };
    emit list->Menu()->aboutToShow();
    const QList<QAction *> entries = list->Menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(1)->text(), QStringLiteral("Clients"));
    entries.at(1)->trigger();
    EXPECT_EQ(events, (QStringList{QStringLiteral("remplir"), QStringLiteral("clic 1")}));
    EXPECT_EQ(list->Strings().size(), 3);
}

TEST_F(RibbonTest, GroupsFollowTheirBarsAndHiddenTabsNeverBecomeActive) {
    TRibbonGroup *docs = Vente->Group(0);
    EXPECT_EQ(docs->Caption(), QStringLiteral("Document ventes"));
    EXPECT_EQ(docs->Tab(), Vente);
    BarDocs->SetVisible(false);
    EXPECT_FALSE(docs->Visible());
    EXPECT_TRUE(docs->Widget()->isHidden());
    EXPECT_FALSE(Vente->Group(1)->Widget()->isHidden());
    BarDocs->SetVisible(true);
    EXPECT_TRUE(docs->Visible());
    EXPECT_FALSE(docs->Widget()->isHidden());

    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    Achat->SetVisible(false);
    Ribbon->SetActiveTab(Achat);
    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    EXPECT_EQ(ActiveChanges, 0);

    // Hiding the active tab hands the ribbon to the first tab that shows, not to a neighbour.
    Ribbon->SetActiveTab(Stocks);
    Achat->SetVisible(true);
    Vente->SetVisible(false);
    Ribbon->SetActiveTab(Stocks);
    Stocks->SetVisible(false);
    EXPECT_EQ(Ribbon->ActiveTab(), Achat);
    auto *tabs = Ribbon->findChild<QTabBar *>();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(tabs->isTabVisible(0));

    Achat->SetVisible(false);
    EXPECT_EQ(Ribbon->ActiveTab(), nullptr);
    Stocks->SetVisible(true);
    EXPECT_EQ(Ribbon->ActiveTab(), Stocks);

    // A click of the user on a tab activates it.
    Vente->SetVisible(true);
    ActiveChanges = 0;
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Ribbon->ActiveTab(), Vente);
    EXPECT_EQ(ActiveChanges, 1);
}

TEST_F(RibbonTest, TabOfBarFindsOnlyBarsPlacedOnTabs) {
    TBar *seule = Manager->AddBar(QStringLiteral("barSeule"), QStringLiteral("Seule"));
    TBar *recherche = Manager->AddBar(QStringLiteral("barseach"), QStringLiteral("Recherche"));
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
    for (const auto &c : cases)
        EXPECT_EQ(Ribbon->TabOfBar(c.Bar), c.Tab) << (c.Bar ? c.Bar->Name().toStdString() : "nul");
    EXPECT_EQ(Ribbon->TabByName(QStringLiteral("TABACHAT")), Achat);
    EXPECT_EQ(Ribbon->TabByName(QStringLiteral("absent")), nullptr);
}

TEST_F(RibbonTest, LargeItemsShowCaptionsUnderImagesAndSubMenusDropDown) {
    auto *grand = new TBarLargeButton(Manager, QStringLiteral("btListeClients"));
    auto *petit = new TBarButton(Manager, QStringLiteral("btSituation"));
    auto *sub = new TBarSubItem(Manager, QStringLiteral("btnAjoutClient"));
    for (TBarItem *item :
         {static_cast<TBarItem *>(grand), static_cast<TBarItem *>(petit), static_cast<TBarItem *>(sub)})
        BarClients->AddItem(item);
    QCoreApplication::processEvents();
    EXPECT_EQ(ButtonOf(BarClients, grand)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(ButtonOf(BarClients, grand)->iconSize(), QSize(32, 32));
    EXPECT_EQ(ButtonOf(BarClients, petit)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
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
    const int x0 = ButtonOf(BarClients, petits[0])->x();
    EXPECT_GT(x0, ButtonOf(BarClients, sub)->x());
    EXPECT_EQ(ButtonOf(BarClients, petits[1])->x(), x0);
    EXPECT_EQ(ButtonOf(BarClients, petits[2])->x(), x0);
    EXPECT_GT(ButtonOf(BarClients, petits[3])->x(), x0) << "the fourth starts a new column";
    petits[1]->SetVisible(ivNever);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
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
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(menu->IsOpen());

    Ribbon->SetApplicationMenuShown(false);
    EXPECT_FALSE(Ribbon->ApplicationMenuShown());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(button->isHidden());
    menu->Popup();
    EXPECT_FALSE(menu->IsOpen());

    Ribbon->SetApplicationMenuShown(true);
    EXPECT_FALSE(button->isHidden());
    int popups = 0;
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
    Ribbon->BeginUpdate();
    EXPECT_FALSE(Ribbon->updatesEnabled());
    Ribbon->EndUpdate();
}

TEST_F(RibbonTest, EachStyleHasItsOwnLookAndOtherIndexesChangeNothing) {
    const QStringList names = TRibbon::StyleNames();
    EXPECT_EQ(names.value(4), QStringLiteral("office 2016 tablette"));
    QStringList sheets;
    for (int i = names.size() - 1; i >= 0; --i) {
        Ribbon->SetStyle(i);
        EXPECT_EQ(Ribbon->Style(), i);
        EXPECT_FALSE(sheets.contains(Ribbon->styleSheet())) << names.at(i).toStdString();
        sheets << Ribbon->styleSheet();
    }
    Ribbon->SetStyle(2);
    const QString sheet = Ribbon->styleSheet();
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
    Ribbon->SetMinimised(true);
    EXPECT_TRUE(Ribbon->Minimised());
    EXPECT_TRUE(panel->isHidden());

    auto *tabs = Ribbon->findChild<QTabBar *>();
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(Ribbon->Minimised());
    EXPECT_FALSE(panel->isHidden());
    Ribbon->SetMinimised(false);
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

} // namespace
