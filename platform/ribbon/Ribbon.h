#pragma once
// The ribbon of the main window: a row of tabs with the application button at its left, the
// quick-access bar beside it and the tab-area bars at its right; under the row, the active tab's
// groups side by side. Each group shows one TBar of the bar layer (its QToolBar) with the bar's
// caption under it, so the buttons stay the bar layer's items and bind to actions as elsewhere.
//
// Rules the shell relies on:
// - A group is visible exactly when its bar is (TBar::SetVisible); hidden groups and tabs take no
//   room. Which tabs show is the caller's choice; the ribbon only keeps an active tab that shows.
// - A hidden tab never becomes active; hiding the active tab activates the first tab that shows.
// - The application button shows the backstage menu; when the application menu is switched off
//   the button is hidden and the menu cannot stay open.
// - The groups of a tab fit its width as long as they can: as the window narrows, the groups from
//   the right first show their large buttons as small ones, then icons only, then fold into one
//   drop-down button that shows the whole group; the page scrolls sideways only when even that
//   does not fit.
// - Every item of a tab-row bar stays reachable: what the bar cannot show goes into its overflow
//   menu, a combo as a sub-menu of its entries.
// - Alt (pressed and released alone) or F10 shows key tips on the tabs and the application button,
//   then on the chosen tab's buttons; arrows move, Enter runs, Escape goes back a level.

#include "platform/bars/Bars.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

class QFrame;
class QKeyEvent;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TBar;
class TBarItem;
class TBarManager;
class TRibbon;
class TRibbonTab;

// One group of a tab: a bar shown with its caption under it.
class TRibbonGroup : public QObject {
    Q_OBJECT
public:
    // How much of the group shows, from the whole to one drop-down button.
    enum TSize { gsLarge, gsSmall, gsIcons, gsCollapsed };
    TSize Size() const { return FSize; }
    // A group that must never fold into one button (it still takes the other steps).
    bool Collapsible() const { return FCollapsible; }
    void SetCollapsible(bool v);
    // The button of the folded group; nullptr while the group is not folded.
    QToolButton *CollapsedButton() const { return FCollapsedButton; }
    // The buttons the group shows now, in order (the folded button alone when folded).
    QList<QToolButton *> Buttons() const;
    TBar *Bar() const { return FBar; }
    QString Caption() const { return FCaption; }
    // The bar's own visibility; a group whose bar is gone is not visible.
    bool Visible() const;
    TRibbonTab *Tab() const { return FTab; }
    // The widget that holds the group's buttons, its caption and the separator after it.
    QWidget *Widget() const { return FWidget; }
    // The button that shows an item in the group; nullptr while the item is hidden.
    QToolButton *ButtonFor(const TBarItem *item) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TRibbonTab;
    friend class TRibbon;
    TRibbonGroup(TRibbonTab *tab, TBar *bar);
    void SyncVisible();
    // Lays the shown items out as a ribbon does at that size: a large item takes the group's
    // height with its caption under a large image; small items stack by three with their caption
    // beside (or alone, icons only); folded, one button drops the whole group down.
    void Arrange(TSize size);
    // The items changed: the widths known for each size are out of date.
    void Invalidate();
    // The group's width at a size (arranged once to be measured, then remembered).
    int WidthAt(TSize size);

    TRibbonTab *FTab;
    QPointer<TBar> FBar;
    QString FCaption;
    QPointer<QWidget> FWidget;
    QWidget *FButtons = nullptr;
    QLabel *FCaptionLabel = nullptr;
    QToolButton *FCollapsedButton = nullptr;
    QList<QAction *> FShown;
    TSize FSize = gsLarge;
    bool FCollapsible = true;
    bool FDirty = true;
    int FWidths[4] = {-1, -1, -1, -1};
};

// One tab of the ribbon with its groups in order.
class TRibbonTab : public QObject {
    Q_OBJECT
public:
    QString Name() const { return objectName(); }
    QString Caption() const { return FCaption; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    // Adds the bar as the tab's last group, under the bar's caption.
    TRibbonGroup *AddGroup(TBar *bar);
    int GroupCount() const { return int(FGroups.size()); }
    TRibbonGroup *Group(int index) const { return FGroups.at(index); }
    TRibbon *Ribbon() const { return FRibbon; }
    // Fits the groups to the ribbon's width (see the rules above).
    void Reduce();
    // True while the page is wider than the ribbon and scrolls sideways.
    bool Scrolls() const;

private:
    friend class TRibbon;
    friend class TRibbonGroup;
    TRibbonTab(TRibbon *ribbon, const QString &name, const QString &caption);
    void ReduceLater();
    bool FReducePending = false;
    bool FReducing = false;

    TRibbon *FRibbon;
    QString FCaption;
    bool FVisible = true;
    QWidget *FPage;
    // Scrolls the page sideways when its groups are wider than the window.
    QScrollArea *FPageHost;
    QHBoxLayout *FPageLayout;
    void FitHeight();
    QList<TRibbonGroup *> FGroups;
};

// The application menu: bar items under titled groups, shown by the application button.
class TRibbonBackstage : public QObject {
    Q_OBJECT
public:
    // Starts a new group under a title; the items added next go into it.
    void AddGroup(const QString &caption);
    // Adds an item to the last group; the item records the backstage among its containers.
    void AddItem(TBarItem *item);
    int ItemCount() const { return int(FItems.size()); }
    TBarItem *Item(int index) const { return FItems.at(index); }

    bool IsOpen() const;
    // Runs OnPopup, then shows the menu under the application button, unless OnPopup closed it
    // or the application menu is switched off.
    void Popup();
    void Close();
    std::function<void(TRibbonBackstage *)> OnPopup;

    QMenu *Menu() const { return FMenu; }

    ~TRibbonBackstage() override;

private:
    friend class TRibbon;
    explicit TRibbonBackstage(TRibbon *ribbon);

    TRibbon *FRibbon;
    QMenu *FMenu;
    QList<TBarItem *> FItems;
    bool FPopping = false;
    bool FCloseAsked = false;
};

// The ribbon widget itself.
class TRibbon : public QWidget {
    Q_OBJECT
public:
    TRibbon(TBarManager *manager, QWidget *parent = nullptr);
    ~TRibbon() override;

    TBarManager *BarManager() const { return FManager; }

    TRibbonTab *AddTab(const QString &name, const QString &caption);
    int TabCount() const { return int(FTabs.size()); }
    TRibbonTab *Tab(int index) const { return FTabs.at(index); }
    TRibbonTab *TabByName(const QString &name) const; // ignores case; nullptr when none
    // The tab whose groups hold the bar; nullptr for a bar on no tab.
    TRibbonTab *TabOfBar(const TBar *bar) const;

    TRibbonTab *ActiveTab() const { return FActiveTab; }
    // A hidden tab is refused (nothing changes).
    void SetActiveTab(TRibbonTab *tab);
    std::function<void()> OnActiveTabChanged;

    // A bar made by the ribbon for the user's frequent commands; it sits on no tab.
    TBar *QuickAccessToolbar() const { return FQuickAccess; }
    // Shows the bar at the right end of the tab row.
    void AddTabAreaToolbar(TBar *bar);

    TRibbonBackstage *Backstage() const { return FBackstage; }
    // The application button carries the menu and shows.
    bool ApplicationMenuShown() const { return FApplicationMenuShown; }
    // Off closes the menu and hides it with the application button; on gives the button back.
    void SetApplicationMenuShown(bool v);
    QToolButton *ApplicationButton() const { return FAppButton; }

    // Brackets many changes so the ribbon lays out and repaints once; nested brackets count.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Minimised, only the tab row shows; a double click on a tab toggles it.
    bool Minimised() const { return FMinimised; }
    void SetMinimised(bool v);
    std::function<void(bool minimised)> OnMinimisedChanged;

    // The looks offered, by index.
    static QStringList StyleNames();
    int Style() const { return FStyle; }
    // Applies the look of that index; an index outside the list does nothing.
    void SetStyle(int index);

    // The zoom of the ribbon's texts and images in percent (100: as designed).
    int Zoom() const { return FZoom; }
    void SetZoom(int percent);
    QSize LargeIconSize() const;
    QSize SmallIconSize() const;

    QTabBar *TabBar() const { return FTabBar; }
    // Fills a menu with what a tab-row bar cannot show: its hidden buttons, and each hidden combo
    // as a sub-menu of its entries (choosing one is choosing it in the combo).
    void FillOverflowMenu(TBar *bar, QMenu *menu) const;
    // Makes the tab row's bars measure their items again (after their combos changed).
    void RelayoutBars();

    // Key tips: shown on the tabs and the application button (level 1), then on the active tab's
    // buttons (level 2). Typing a tip runs what it names.
    int KeyTipsLevel() const { return FKeyTipsLevel; }
    void ShowKeyTips();
    void HideKeyTips();
    // The tips shown now and what each names.
    QList<QPair<QString, QWidget *>> KeyTips() const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TRibbonTab;
    friend class TRibbonBackstage;
    int IndexOf(const TRibbonTab *tab) const { return int(FTabs.indexOf(const_cast<TRibbonTab *>(tab))); }
    void TabVisibilityChanged(TRibbonTab *tab);
    void ActivateTab(TRibbonTab *tab);
    void CurrentTabChanged(int index);
    TRibbonTab *FirstVisibleTab() const;
    void WatchToolBar(TBar *bar);
    void FitButtons(QWidget *toolBar);
    void HookOverflow(QToolBar *toolBar);
    void ApplyStyleSheet();
    void InvalidateGroups();
    // Key tips
    void ShowKeyTipsFor(int level);
    void ClearKeyTipLabels();
    bool KeyTipKey(QKeyEvent *e);
    void RunKeyTip(QWidget *target);
    void MoveKeyTipFocus(int step);
    QList<QWidget *> KeyTipTargets(int level) const;

    QPointer<TBarManager> FManager;
    QList<TRibbonTab *> FTabs;
    TRibbonTab *FActiveTab = nullptr;
    QPointer<TBar> FQuickAccess;
    TRibbonBackstage *FBackstage = nullptr;
    QToolButton *FAppButton;
    QTabBar *FTabBar;
    QHBoxLayout *FTabRow;
    QHBoxLayout *FTabAreaLayout;
    QStackedWidget *FPanel;
    QWidget *FEmptyPage;
    bool FApplicationMenuShown = true;
    bool FMinimised = false;
    bool FSyncingTabs = false;
    int FUpdateCount = 0;
    int FStyle = 0;
    int FZoom = 100;
    int FKeyTipsLevel = 0;
    bool FAltAlone = false;
    bool FKeyTipsUnfolded = false;
    QString FKeyTipTyped;
    QString FKeyTipCss;
    QString FPaletteSignature;
    QColor FTabTextColour;
    bool FRestylePending = false;
    QList<QPair<QString, QWidget *>> FKeyTips;
    QList<QLabel *> FKeyTipLabels;
};
