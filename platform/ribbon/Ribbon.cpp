/*
 * Builds a ribbon out of the bars of a TBarManager: tabs hold groups, a group draws its own
 * buttons from the actions of its bar's tool bar, and the tab row hosts other bars as real tool
 * bars. Changes to a group's bar arrive through an event filter and ask the tab for a Reduce,
 * which shrinks groups until they fit the panel. A tab has the same index in FTabs and in the tab
 * bar. Style, zoom and palette changes go through ApplyStyleSheet, which empties the measured
 * widths. Key tips are driven by a filter on the whole application.
 */
#include "platform/ribbon/Ribbon.h"

#include "platform/bars/Bars.h"

#include <QtCore/QEvent>
#include <QtCore/QSet>
#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QPen>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>
#include <algorithm>
#include <iterator>

namespace {

// Sizes at a zoom of 100; LargeIconSize and SmallIconSize scale them.
const QSize BaseLargeIcon(32, 32);
const QSize BaseSmallIcon(16, 16);

// Shown with its caption under a large image: a large button or a sub-menu of new records; the
// other items show theirs beside a small one.
bool EstGrand(const TBarItem *item) {
    // The casts accept a null item, which then counts as small. Callers rely on this for an action
    // whose parent is no TBarItem.
    const auto *sub = qobject_cast<const TBarSubItem *>(item);
    return qobject_cast<const TBarLargeButton *>(item) || (sub && !sub->IsListItem());
}

// What sets one look apart from another; every colour comes from the application palette.
struct TRibbonLook {
    int TabRadius;     // rounded tab corners
    bool TabRowFilled; // the tab row in the selection colour
    bool Underline;    // the active tab marked by a line under its caption
    bool CaptionBand;  // group captions on a band of their own
    bool Gradient;     // the panel shades from the content colour to the window colour
    int TabPadV, TabPadH;
    int FontDelta; // points added to the tab and button font
    int ButtonPad;
};

// FStyle indexes this table, so a row added or moved here has to be matched in StyleNames.
const TRibbonLook Looks[] = {
    {5, false, false, true, true, 3, 12, 0, 2},   // 0: rounded tabs, caption band, shaded panel
    {2, false, false, true, false, 3, 12, 0, 2},  // 1: squarer tabs, caption band
    {0, false, false, false, false, 4, 14, 0, 2}, // 2: flat
    {0, true, false, false, false, 4, 14, 0, 2},  // 3: tab row in the selection colour
    {0, true, false, false, false, 8, 18, 2, 5},  // 4: as 3, roomier for touch
    {0, false, true, false, false, 4, 14, 0, 2},  // 5: flat, active tab underlined
};

// bShare is the weight of b, from 0 to 1: black mixed with white at 0.25 gives 0.25 on each
// channel, a dark grey. Alpha is not carried over; the result is opaque.
QColor Mix(const QColor &a, const QColor &b, double bShare) {
    const double aShare = 1.0 - bShare;
    return QColor::fromRgbF(float(a.redF() * aShare + b.redF() * bShare),
                            float(a.greenF() * aShare + b.greenF() * bShare),
                            float(a.blueF() * aShare + b.blueF() * bShare));
}

// A bar placed in the ribbon's tab row (the quick-access bar and the tab-area bars).
bool EstBarreDuRangOnglets(const QToolBar *t, const QWidget *ribbon) {
    // The parent's object name marks the row. The ancestor test keeps out a bar of another ribbon,
    // whose events also pass through the application-wide filter.
    return t->parentWidget() && t->parentWidget()->objectName() == QLatin1String("RibbonTabRow") &&
           ribbon->isAncestorOf(t);
}

// The application colours the ribbon's sheet is made of.
QString SignaturePalette() {
    // These five roles are the ones ApplyStyleSheet reads. A role used there but left out here
    // would not bring a new sheet when it alone changes.
    const QPalette p = QApplication::palette();
    QString signature;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base,
                                     QPalette::Highlight, QPalette::HighlightedText})
        signature += p.color(role).name();
    return signature;
}

QString Css(const QColor &c) {
    return c.name(QColor::HexRgb);
}

} // namespace

// ---------------------------------------------------------------- groups

TRibbonGroup::TRibbonGroup(TRibbonTab *tab, TBar *bar)
    : QObject(tab), FTab(tab), FBar(bar), FCaption(bar->Caption()) {
    // The group object belongs to the tab, its widget to the tab's page. The button area and the
    // caption label must exist before Arrange at the end, which fills the one and shows or hides
    // the other.
    auto *widget = new QWidget(tab->FPage);
    widget->setObjectName(QStringLiteral("RibbonGroup"));
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(2, 2, 2, 0);
    column->setSpacing(0);
    FButtons = new QWidget(widget);
    FButtons->setObjectName(QStringLiteral("RibbonGroupButtons"));
    auto *buttons = new QHBoxLayout(FButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    column->addWidget(FButtons, 1, Qt::AlignLeft | Qt::AlignTop);
    if (QToolBar *toolBar = bar->ToolBar()) {
        // The bar's tool bar keeps the items' actions and the bar's shown state; the group draws
        // the buttons itself, so the tool bar takes no room.
        toolBar->setParent(widget);
        toolBar->setMovable(false);
        toolBar->setFloatable(false);
        toolBar->setFixedSize(0, 0);
        // A new parent hides the tool bar; the bar's own state decides.
        toolBar->setVisible(bar->Visible());
        // This is how the group learns that its bar was shown or hidden or that an action changed.
        // It is installed after setVisible, so that call does not come back here.
        toolBar->installEventFilter(this);
    }
    FCaptionLabel = new QLabel(FCaption, widget);
    FCaptionLabel->setObjectName(QStringLiteral("RibbonGroupCaption"));
    FCaptionLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(FCaptionLabel);
    row->addLayout(column);

    auto *separator = new QFrame(widget);
    separator->setObjectName(QStringLiteral("RibbonGroupSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedWidth(1);
    row->addWidget(separator);

    FWidget = widget;
    connect(bar, &QObject::destroyed, this, [this] { SyncVisible(); });
    Arrange(gsLarge);
    SyncVisible();
}

bool TRibbonGroup::Visible() const {
    return FBar && FBar->Visible();
}

void TRibbonGroup::SyncVisible() {
    if (FWidget)
        FWidget->setVisible(Visible());
}

// While the group may not collapse, Arrange turns gsCollapsed into gsIcons. A width cached for
// gsCollapsed would therefore be wrong once the flag changes, hence the Invalidate.
void TRibbonGroup::SetCollapsible(bool v) {
    if (FCollapsible == v)
        return;
    FCollapsible = v;
    Invalidate();
}

// Buttons are matched by their default action. A collapsed group has no button per item, so the
// answer there is null, as it is for a hidden item. The pointer lasts until the next Arrange,
// which deletes the buttons.
QToolButton *TRibbonGroup::ButtonFor(const TBarItem *item) const {
    if (!item || !FButtons)
        return nullptr;
    for (QToolButton *b : FButtons->findChildren<QToolButton *>())
        if (b->defaultAction() == item->QtAction())
            return b;
    return nullptr;
}

QList<QToolButton *> TRibbonGroup::Buttons() const {
    QList<QToolButton *> out;
    if (!FButtons)
        return out;
    if (FCollapsedButton)
        return {FCollapsedButton};
    // The outer loop runs over FShown so that the buttons come out in the order of the bar's
    // actions, which key tips and focus moves then follow.
    for (QAction *a : FShown)
        for (QToolButton *b : FButtons->findChildren<QToolButton *>())
            if (b->defaultAction() == a)
                out << b;
    return out;
}

// Forgets the measured widths and asks for a Reduce. The buttons are not touched here, so a burst
// of changes to one bar costs a single rebuild later.
void TRibbonGroup::Invalidate() {
    std::fill(std::begin(FWidths), std::end(FWidths), -1);
    FDirty = true;
    FTab->ReduceLater();
}

int TRibbonGroup::WidthAt(TSize size) {
    // A negative width means not measured yet. Measuring really builds the group at that size, so
    // it may be left at another size than the one wanted in the end; Reduce arranges it again
    // after its choice.
    if (FWidths[size] < 0) {
        Arrange(size);
        // Layouts keep the size hints they computed last: the new buttons are measured only once
        // the caches are dropped, from the buttons up to the group.
        if (FWidget) {
            FButtons->updateGeometry();
            FCaptionLabel->updateGeometry();
            for (QLayout *l : FWidget->findChildren<QLayout *>())
                l->invalidate();
            FWidget->layout()->invalidate();
        }
        FWidths[size] = FWidget ? FWidget->sizeHint().width() : 0;
    }
    return FWidths[size];
}

// Rebuilds the buttons for one size. Those of the previous arrangement are deleted, so pointers
// obtained from ButtonFor or Buttons are dead afterwards. A group without a tool bar ends up
// empty.
void TRibbonGroup::Arrange(TSize size) {
    if (!FButtons)
        return;
    FDirty = false;
    FSize = size;
    FShown.clear();
    FCollapsedButton = nullptr;
    auto *row = static_cast<QHBoxLayout *>(FButtons->layout());
    // Stacks of small buttons are layouts inside the row. Their widgets have to be deleted one by
    // one, because deleting a layout does not delete the widgets it places. The stretch that
    // closes a stack has no widget, and deleting null does nothing.
    while (QLayoutItem *li = row->takeAt(0)) {
        if (QLayout *l = li->layout()) {
            while (QLayoutItem *inner = l->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete li->widget();
        delete li;
    }
    QToolBar *toolBar = FBar ? FBar->ToolBar() : nullptr;
    if (!toolBar)
        return;
    const TRibbon *ribbon = FTab->Ribbon();
    const QSize large = ribbon->LargeIconSize();
    const QSize small = ribbon->SmallIconSize();
    // Separators and actions that bring their own widget get no button, so they are missing from
    // FShown as well.
    for (QAction *action : toolBar->actions())
        if (action->isVisible() && !action->isSeparator() && !qobject_cast<QWidgetAction *>(action))
            FShown << action;

    // FSize records the size really built, which Reduce later compares with its choice.
    if (size == gsCollapsed && !FCollapsible)
        size = FSize = gsIcons;
    // The collapsed button carries the caption as its text, so the label goes; an empty group has
    // no such button and keeps its label.
    FCaptionLabel->setVisible(size != gsCollapsed || FShown.isEmpty());
    if (size == gsCollapsed && !FShown.isEmpty()) {
        // One button named after the group; its menu holds every item, sub-menus included.
        auto *button = new QToolButton(FButtons);
        button->setObjectName(QStringLiteral("RibbonCollapsedGroup"));
        button->setAutoRaise(true);
        button->setText(FCaption);
        button->setToolTip(FCaption);
        QIcon icon;
        // The first item that has an image lends it to the collapsed button; without one the
        // button shows its caption alone.
        for (QAction *a : FShown)
            if (!a->icon().isNull()) {
                icon = a->icon();
                break;
            }
        button->setIcon(icon);
        button->setIconSize(large);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("RibbonCollapsedGroupMenu"));
        // The menu shares the items' own actions, so texts and the checked and enabled states stay
        // current without a rebuild.
        for (QAction *a : FShown)
            menu->addAction(a);
        button->setMenu(menu);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        row->addWidget(button);
        button->show();
        FCollapsedButton = button;
    } else {
        QVBoxLayout *stack = nullptr;
        // Small buttons stack three high. One large item followed by five small ones gives the
        // large button, a stack of three and a stack of two. A large item closes the open stack,
        // which keeps the bar's order from left to right.
        for (QAction *action : std::as_const(FShown)) {
            const bool isLarge = size == gsLarge && EstGrand(qobject_cast<TBarItem *>(action->parent()));
            auto *button = new QToolButton(FButtons);
            button->setObjectName(QStringLiteral("RibbonButton"));
            button->setAutoRaise(true);
            button->setDefaultAction(action);
            // Shown now rather than on the layout's next turn, so that the group measures it.
            button->show();
            // With the default popup mode a click would trigger the action itself and the menu
            // would need a long press.
            if (action->menu())
                button->setPopupMode(QToolButton::InstantPopup);
            if (isLarge) {
                stack = nullptr;
                button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                button->setIconSize(large);
                button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
                row->addWidget(button);
            } else {
                if (!stack || stack->count() == 3) {
                    stack = new QVBoxLayout;
                    stack->setSpacing(0);
                    stack->setContentsMargins(0, 0, 0, 0);
                    row->addLayout(stack);
                }
                button->setToolButtonStyle(size == gsIcons ? Qt::ToolButtonIconOnly
                                                           : Qt::ToolButtonTextBesideIcon);
                button->setIconSize(small);
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                stack->addWidget(button);
            }
        }
        // The stretch pushes a stack of one or two buttons to the top instead of spreading them
        // over the height.
        for (int i = 0; i < row->count(); ++i)
            if (QLayout *l = row->itemAt(i)->layout())
                static_cast<QVBoxLayout *>(l)->addStretch(1);
    }
    // Every group as tall as three small buttons (or one large), measured with the ribbon's own
    // look, so that captions and buttons line up from group to group and a roomier look makes
    // the group taller rather than squeezing its stacks.
    QToolButton sample(FButtons);
    // The parent and the object name make the ribbon's sheet apply to the sample, so it measures
    // like a real button. It is not shown and goes at the end of the method.
    sample.setObjectName(QStringLiteral("RibbonButton"));
    sample.setText(QStringLiteral("Ag"));
    sample.setIcon(QIcon(QPixmap(small)));
    sample.setIconSize(small);
    sample.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sample.setAutoRaise(true);
    const int smallHeight = sample.sizeHint().height();
    sample.setIconSize(large);
    sample.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const int largeHeight = sample.sizeHint().height();
    // With small buttons 24 high and a large one 66 high, the area gets max(3 * 24, 66) = 72.
    FButtons->setFixedHeight(std::max(3 * smallHeight, largeHeight));
    FTab->FitHeight();
}

bool TRibbonGroup::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    // Sent when the tool bar itself is shown or hidden, which is what TBar::SetVisible does.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        SyncVisible();
        // A group that appears or goes changes the room left to its neighbours.
        FTab->ReduceLater();
        break;
    // An item added, removed, or shown or hidden by its action.
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
        Invalidate();
        break;
    case QEvent::ActionChanged: {
        auto *a = static_cast<QActionEvent *>(event)->action();
        // ActionChanged also reports a new text, image or enabled state, which a button follows by
        // itself through its default action. The rebuild is for an action whose visibility no
        // longer agrees with FShown.
        if (a && a->isVisible() != FShown.contains(a))
            Invalidate();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- tabs

TRibbonTab::TRibbonTab(TRibbon *ribbon, const QString &name, const QString &caption)
    : QObject(ribbon), FRibbon(ribbon), FCaption(caption), FPage(new QWidget) {
    setObjectName(name);
    FPage->setObjectName(QStringLiteral("RibbonPage"));
    FPageHost = new QScrollArea;
    FPageHost->setObjectName(QStringLiteral("RibbonPageHost"));
    FPageHost->setFrameShape(QFrame::NoFrame);
    FPageHost->setWidgetResizable(true);
    FPageHost->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPageHost->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // From here on the scroll area owns the page; AddTab in turn hands the scroll area to the
    // ribbon's panel.
    FPageHost->setWidget(FPage);
    FPageLayout = new QHBoxLayout(FPage);
    FPageLayout->setContentsMargins(4, 2, 4, 2);
    FPageLayout->setSpacing(4);
    // Has to stay the last entry of the layout, as AddGroup inserts in front of it.
    FPageLayout->addStretch(1);
}

void TRibbonTab::SetVisible(bool v) {
    if (FVisible == v)
        return;
    FVisible = v;
    FRibbon->TabVisibilityChanged(this);
}

TRibbonGroup *TRibbonTab::AddGroup(TBar *bar) {
    if (!bar)
        return nullptr;
    // The constructor already arranges the group at its large size, so it has buttons before it
    // enters the page. With two groups present the layout holds three entries, and the new one
    // goes in at index 2.
    auto *group = new TRibbonGroup(this, bar);
    FGroups.append(group);
    // Before the closing stretch, so groups pack to the left.
    FPageLayout->insertWidget(FPageLayout->count() - 1, group->Widget());
    FitHeight();
    ReduceLater();
    return group;
}

void TRibbonTab::FitHeight() {
    // The page keeps its whole height; a sideways scroll bar comes below it when needed.
    FPage->adjustSize();
    // The scroll bar's height is set aside even while no bar shows, so the ribbon keeps its height
    // as the window narrows.
    FPageHost->setMinimumHeight(FPage->sizeHint().height() +
                                FPageHost->horizontalScrollBar()->sizeHint().height());
}

// Gathers requests: until the pending one has been served, further ones are dropped. Those made
// while Reduce runs are dropped too, so a pass cannot ask for another one. During an update just
// the flag is set.
void TRibbonTab::ReduceLater() {
    if (FReducePending || FReducing)
        return;
    FReducePending = true;
    if (FRibbon->IsUpdating())
        return; // EndUpdate reduces
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct Reduce, after a resize for instance, may have cleared the flag already; the
            // queued call then has nothing left to do.
            if (FReducePending)
                Reduce();
        },
        Qt::QueuedConnection);
}

bool TRibbonTab::Scrolls() const {
    return FPage->sizeHint().width() > FPageHost->viewport()->width();
}

// Chooses a size for the visible groups, then builds them. Margins of 4 + 4 and two gaps of 4 make
// 16 fixed, so three groups of 300, 200 and 180 need 696. With 650 available the rightmost group
// goes to small first; if it then takes 120, the total is 636 and the other two stay large.
void TRibbonTab::Reduce() {
    FReducePending = false;
    if (FReducing)
        return;
    FReducing = true;
    // Hidden groups take no part in sharing the width. A dirty one is still rebuilt, so that its
    // buttons agree with its bar when it comes back.
    QList<TRibbonGroup *> shown;
    for (TRibbonGroup *g : std::as_const(FGroups))
        if (g->Visible())
            shown << g;
        else if (g->FDirty)
            g->Arrange(TRibbonGroup::gsLarge);
    // The width the groups may take: the panel's, as every page of the panel gets it.
    const int available = FRibbon->FPanel->contentsRect().width();
    QList<TRibbonGroup::TSize> sizes(shown.size(), TRibbonGroup::gsLarge);
    // A panel that has no width yet leaves the groups large; the Resize event brings a new pass.
    if (available > 0 && !shown.isEmpty()) {
        const QMargins m = FPageLayout->contentsMargins();
        const int fixed = m.left() + m.right() + FPageLayout->spacing() * int(shown.size() - 1);
        auto total = [&] {
            int w = fixed;
            for (int i = 0; i < shown.size(); ++i)
                w += shown[i]->WidthAt(sizes[i]);
            return w;
        };
        bool fits = total() <= available;
        // One step at a time, from the rightmost group leftwards, until the groups fit.
        for (int step = TRibbonGroup::gsSmall; step <= TRibbonGroup::gsCollapsed && !fits; ++step)
            for (int i = int(shown.size()) - 1; i >= 0 && !fits; --i) {
                // The inner loop offers one step to the groups in turn before the next step
                // begins, so no group collapses while another could still shrink less. A group
                // that may not collapse keeps its last size. If the total is still too wide at the
                // end, the page scrolls sideways.
                if (sizes[i] >= step || (step == TRibbonGroup::gsCollapsed && !shown[i]->Collapsible()))
                    continue;
                sizes[i] = TRibbonGroup::TSize(step);
                fits = total() <= available;
            }
    }
    // Measuring may have left a group built at another size than the one chosen, so the size
    // really built is compared, not the one the group had before.
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i]->FSize != sizes[i] || shown[i]->FDirty)
            shown[i]->Arrange(sizes[i]);
    FPage->updateGeometry();
    FReducing = false;
}

// ---------------------------------------------------------------- backstage

TRibbonBackstage::TRibbonBackstage(TRibbon *ribbon) : QObject(ribbon), FRibbon(ribbon), FMenu(new QMenu) {
    setObjectName(QStringLiteral("RibbonBackstage"));
    FMenu->setObjectName(QStringLiteral("RibbonBackstageMenu"));
    // Qt would otherwise hide a section title standing at the start or end of the menu or directly
    // before another one.
    FMenu->setSeparatorsCollapsible(false);
}

TRibbonBackstage::~TRibbonBackstage() {
    // The menu was made without a parent widget, so the backstage has to delete it itself.
    delete FMenu;
}

void TRibbonBackstage::AddGroup(const QString &caption) {
    FMenu->addSection(caption);
}

void TRibbonBackstage::AddItem(TBarItem *item) {
    // An item is taken once. The menu shows the item's own action, and the connection below drops
    // the item from FItems when it is destroyed, so no dead pointer stays in the list.
    if (!item || FItems.contains(item))
        return;
    FMenu->addAction(item->QtAction());
    FItems.append(item);
    item->AddLinkContainer(this);
    connect(item, &QObject::destroyed, this, [this, item] { FItems.removeOne(item); });
}

bool TRibbonBackstage::IsOpen() const {
    return FMenu->isVisible();
}

// OnPopup runs before the menu opens and may change it or call it off. Close has no open menu to
// hide at that point, so it leaves FCloseAsked for the test below. FPopping keeps a Popup called
// from within OnPopup from starting a second round.
void TRibbonBackstage::Popup() {
    if (!FRibbon->ApplicationMenuShown() || FPopping)
        return;
    FCloseAsked = false;
    FPopping = true;
    if (OnPopup)
        OnPopup(this);
    FPopping = false;
    // OnPopup may have refused the menu, or switched the application menu off.
    if (FCloseAsked || !FRibbon->ApplicationMenuShown())
        return;
    QWidget *anchor = FRibbon->FAppButton;
    // Under the application button, or at the ribbon's top left corner while the button is not
    // visible.
    const QPoint at = anchor->isVisible() ? anchor->mapToGlobal(QPoint(0, anchor->height()))
                                          : FRibbon->mapToGlobal(QPoint(0, 0));
    FMenu->popup(at);
}

void TRibbonBackstage::Close() {
    if (FPopping)
        FCloseAsked = true;
    FMenu->hide();
}

// ---------------------------------------------------------------- ribbon

TRibbon::TRibbon(TBarManager *manager, QWidget *parent) : QWidget(parent), FManager(manager) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Two lines: the quick-access bar and the tab-area bars above, the application button and
    // the tabs under them, so that the tabs keep the window's whole width.
    auto *tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("RibbonTabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground);
    auto *lines = new QVBoxLayout(tabRow);
    lines->setContentsMargins(2, 1, 2, 0);
    lines->setSpacing(0);
    auto *barLine = new QHBoxLayout;
    barLine->setContentsMargins(0, 0, 0, 0);
    barLine->setSpacing(4);
    lines->addLayout(barLine);
    FTabRow = new QHBoxLayout;
    FTabRow->setContentsMargins(0, 0, 0, 0);
    FTabRow->setSpacing(4);
    lines->addLayout(FTabRow);

    FAppButton = new QToolButton(tabRow);
    FAppButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    FAppButton->setText(QStringLiteral("Fichier"));
    FAppButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FAppButton->setCursor(Qt::PointingHandCursor);
    // FBackstage is made further down; it is read when the click comes, not here.
    connect(FAppButton, &QToolButton::clicked, this, [this] { FBackstage->Popup(); });
    FTabRow->addWidget(FAppButton, 0, Qt::AlignBottom);

    // The quick-access bar comes from the manager, so manager must not be null.
    FQuickAccess = manager->AddBar(QStringLiteral("barQuickAccess"), QStringLiteral("Accès rapide"));
    if (QToolBar *quick = FQuickAccess->ToolBar()) {
        // A new parent hides the tool bar, hence the setVisible further down. The parent's object
        // name is what later tells the bars of the tab row from those of the groups.
        quick->setParent(tabRow);
        quick->setMovable(false);
        quick->setFloatable(false);
        quick->setIconSize(BaseSmallIcon);
        quick->setVisible(FQuickAccess->Visible());
        barLine->addWidget(quick, 0, Qt::AlignVCenter);
    }
    barLine->addStretch(1);

    FTabBar = new QTabBar(tabRow);
    FTabBar->setObjectName(QStringLiteral("RibbonTabs"));
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FTabBar->setUsesScrollButtons(true);
    FTabBar->setElideMode(Qt::ElideNone);
    // A window narrower than every tab scrolls the tabs rather than growing.
    FTabBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FTabRow->addWidget(FTabBar, 1, Qt::AlignBottom);
    FTabAreaLayout = new QHBoxLayout;
    FTabAreaLayout->setContentsMargins(0, 0, 0, 0);
    FTabAreaLayout->setSpacing(2);
    barLine->addLayout(FTabAreaLayout);
    layout->addWidget(tabRow);

    FPanel = new QStackedWidget(this);
    FPanel->setObjectName(QStringLiteral("RibbonPanel"));
    // Current page of the panel while no tab is active.
    FEmptyPage = new QWidget(FPanel);
    FPanel->addWidget(FEmptyPage);
    layout->addWidget(FPanel);
    // The ribbon never widens its window: its groups shrink and its bars overflow instead, even
    // at a large zoom.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) { CurrentTabChanged(index); });
    connect(FTabBar, &QTabBar::tabBarDoubleClicked, this, [this](int) { SetMinimised(!FMinimised); });

    FBackstage = new TRibbonBackstage(this);
    if (FQuickAccess)
        WatchToolBar(FQuickAccess);
    // The panel's Resize makes the active tab fit its groups to the new width.
    FPanel->installEventFilter(this);
    // Key tips listen to the keys of the ribbon's window, whichever control has the focus.
    qApp->installEventFilter(this);
    // Comes last because it fits the quick-access buttons through InvalidateGroups and needs the
    // tab row and panel in place.
    ApplyStyleSheet();
}

TRibbon::~TRibbon() {
    // Keys and clicks of the application no longer reach a ribbon being taken down. The callbacks
    // are emptied for a like reason: what the children do while they are destroyed must not call
    // the owner back.
    qApp->removeEventFilter(this);
    // The bars' tool bars sit in the ribbon's widgets and go with them; each bar knows.
    OnActiveTabChanged = nullptr;
    OnMinimisedChanged = nullptr;
}

// The tab is appended to FTabs and to the tab bar together, since one index serves both. The first
// tab added to an empty QTabBar becomes current and emits currentChanged; FSyncingTabs mutes that
// signal, and ActivateTab does the work below, with its callback.
TRibbonTab *TRibbon::AddTab(const QString &name, const QString &caption) {
    auto *tab = new TRibbonTab(this, name, caption);
    FTabs.append(tab);
    FPanel->addWidget(tab->FPageHost);
    FSyncingTabs = true;
    FTabBar->addTab(caption);
    FSyncingTabs = false;
    if (!FActiveTab)
        ActivateTab(tab);
    else
        FTabBar->setCurrentIndex(IndexOf(FActiveTab));
    return tab;
}

// Case is ignored, and the first match wins when a name is used twice.
TRibbonTab *TRibbon::TabByName(const QString &name) const {
    for (TRibbonTab *tab : FTabs)
        if (tab->Name().compare(name, Qt::CaseInsensitive) == 0)
            return tab;
    return nullptr;
}

TRibbonTab *TRibbon::TabOfBar(const TBar *bar) const {
    if (!bar)
        return nullptr;
    for (TRibbonTab *tab : FTabs)
        for (TRibbonGroup *group : std::as_const(tab->FGroups))
            if (group->Bar() == bar)
                return tab;
    return nullptr;
}

TRibbonTab *TRibbon::FirstVisibleTab() const {
    for (TRibbonTab *tab : FTabs)
        if (tab->Visible())
            return tab;
    return nullptr;
}

void TRibbon::SetActiveTab(TRibbonTab *tab) {
    // A null, foreign or hidden tab is ignored, and the active tab stays as it was.
    if (!tab || tab->Ribbon() != this || !tab->Visible())
        return;
    ActivateTab(tab);
}

// Null is allowed and shows the empty page. FSyncingTabs keeps setCurrentIndex from coming back
// through CurrentTabChanged. The callback runs last, when the tab, the tab bar and the panel
// agree, and for a real change only: callers also pass the active tab again just to set the tab
// bar right.
void TRibbon::ActivateTab(TRibbonTab *tab) {
    const bool changed = tab != FActiveTab;
    FActiveTab = tab;
    FSyncingTabs = true;
    if (tab)
        FTabBar->setCurrentIndex(IndexOf(tab));
    FSyncingTabs = false;
    FPanel->setCurrentWidget(tab ? static_cast<QWidget *>(tab->FPageHost) : FEmptyPage);
    if (tab)
        tab->ReduceLater();
    if (changed && OnActiveTabChanged)
        OnActiveTabChanged();
}

void TRibbon::CurrentTabChanged(int index) {
    if (FSyncingTabs)
        return;
    // For the index -1, which a tab bar gives when it has no current tab, value() answers null.
    TRibbonTab *tab = FTabs.value(index);
    if (tab && tab->Visible())
        ActivateTab(tab);
}

void TRibbon::TabVisibilityChanged(TRibbonTab *tab) {
    // The tab bar would pick the neighbour of a hidden current tab; the ribbon picks itself.
    FSyncingTabs = true;
    FTabBar->setTabVisible(IndexOf(tab), tab->Visible());
    FSyncingTabs = false;
    // Without an active tab, one that appears becomes active. When the active tab is hidden, the
    // first visible one takes over, or the empty page if there is none. Otherwise the active tab
    // is set again, in case the tab bar moved its current index.
    if (!FActiveTab || (FActiveTab == tab && !tab->Visible()))
        ActivateTab(FirstVisibleTab());
    else
        ActivateTab(FActiveTab);
}

void TRibbon::AddTabAreaToolbar(TBar *bar) {
    if (!bar || !bar->ToolBar())
        return;
    QToolBar *toolBar = bar->ToolBar();
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Adding it to this layout makes the tab row its parent, which EstBarreDuRangOnglets looks
    // for. The new parent can hide the tool bar, so its visibility is set again from the bar.
    FTabAreaLayout->addWidget(toolBar, 0, Qt::AlignVCenter);
    toolBar->setVisible(bar->Visible());
    WatchToolBar(bar);
}

void TRibbon::WatchToolBar(TBar *bar) {
    if (QToolBar *toolBar = bar->ToolBar()) {
        toolBar->removeEventFilter(this);
        toolBar->installEventFilter(this);
        FitButtons(toolBar);
    }
}

void TRibbon::FitButtons(QWidget *toolBarWidget) {
    // A tool bar hands its own button style and icon size to every button it makes. In the tab
    // row the quick-access buttons show their images only (their names are in the tips), the
    // other bars' buttons their caption beside a small image.
    auto *toolBar = qobject_cast<QToolBar *>(toolBarWidget);
    if (!toolBar)
        return;
    const bool quick = FQuickAccess && toolBar == FQuickAccess->ToolBar();
    // Values are written when they differ. A change of size or style posts a LayoutRequest, which
    // eventFilter sends back here, and the comparisons let that exchange come to rest.
    if (toolBar->iconSize() != SmallIconSize())
        toolBar->setIconSize(SmallIconSize());
    for (QAction *action : toolBar->actions()) {
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        if (!button)
            continue;
        // A quick-access action without an image would give a blank button, so it falls through to
        // the styles with a caption. Its icon size stays small there, even for a large item.
        const bool large = EstGrand(qobject_cast<TBarItem *>(action->parent()));
        const Qt::ToolButtonStyle style = quick && !action->icon().isNull() ? Qt::ToolButtonIconOnly
                                          : large                           ? Qt::ToolButtonTextUnderIcon
                                                                            : Qt::ToolButtonTextBesideIcon;
        const QSize icon = large && !quick ? LargeIconSize() : SmallIconSize();
        if (button->toolButtonStyle() != style)
            button->setToolButtonStyle(style);
        if (button->iconSize() != icon)
            button->setIconSize(icon);
        if (action->menu() && button->popupMode() != QToolButton::InstantPopup)
            button->setPopupMode(QToolButton::InstantPopup);
    }
    HookOverflow(toolBar);
}

void TRibbon::HookOverflow(QToolBar *toolBar) {
    // A tool bar outside a main window lists what it cannot show in the menu of its extension
    // button, but a combo cannot show there; the ribbon fills that menu itself as it opens.
    auto *extension = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    // The colour last used is kept on the button as a property, so the arrows are drawn again
    // after FTabTextColour has changed and not at each call.
    if (extension && extension->property("velmorColour").toString() != FTabTextColour.name()) {
        // The platform draws the overflow button's arrows in a fixed dark colour, lost on a dark
        // skin: they are drawn in the tab row's text colour.
        const qreal ratio = extension->devicePixelRatioF();
        // At a device ratio of 2 the pixmap has 24 x 32 real pixels, while the painting below
        // still counts in units of 12 x 16.
        QPixmap pm(QSize(12, 16) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(FTabTextColour, 1.5));
        // Two chevrons pointing right, with their tips at x = 5.5 and x = 10.5.
        for (int x : {2, 7}) {
            painter.drawLine(QPointF(x, 4), QPointF(x + 3.5, 8));
            painter.drawLine(QPointF(x + 3.5, 8), QPointF(x, 12));
        }
        painter.end();
        extension->setIcon(QIcon(pm));
        extension->setProperty("velmorColour", FTabTextColour.name());
    }
    QMenu *menu = extension ? extension->menu() : nullptr;
    // The menu may not exist yet; the hook is tried again at the next fitting, resize or relayout.
    // The property keeps one menu from being connected twice.
    if (!menu || menu->property("velmorOverflow").toBool())
        return;
    menu->setProperty("velmorOverflow", true);
    QPointer<QToolBar> guard(toolBar);
    connect(menu, &QMenu::aboutToShow, this, [this, guard, menu] {
        if (!guard)
            return;
        // The bar is looked up from the tool bar as the menu opens, so the connection holds no
        // TBar pointer that could have died since.
        TBar *bar = nullptr;
        if (FManager)
            for (int i = 0; i < FManager->BarCount() && !bar; ++i)
                if (FManager->Bar(i)->ToolBar() == guard)
                    bar = FManager->Bar(i);
        if (bar)
            FillOverflowMenu(bar, menu);
    });
}

void TRibbon::FillOverflowMenu(TBar *bar, QMenu *menu) const {
    // clear() deletes the actions the menu owns; the bar's own actions belong elsewhere and
    // survive.
    menu->clear();
    QToolBar *toolBar = bar ? bar->ToolBar() : nullptr;
    if (!toolBar)
        return;
    for (QAction *action : toolBar->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QWidget *shown = toolBar->widgetForAction(action);
        // Qt hides the widget of an action that has no room, so a widget that is not hidden is
        // already on the bar and its action is left out of the menu.
        if (shown && !shown->isHidden())
            continue;
        auto *item = qobject_cast<TBarItem *>(action->parent());
        auto *combo = qobject_cast<TBarCombo *>(item);
        if (!combo) {
            menu->addAction(action);
            continue;
        }
        // A combo becomes a sub-menu of its entries, the current one checked.
        QString title = combo->Caption();
        if (title.isEmpty())
            title = combo->Hint();
        QMenu *sub = menu->addMenu(title);
        sub->setEnabled(combo->Enabled() && combo->Combo()->isEnabled());
        QComboBox *box = combo->Combo();
        QPointer<QComboBox> guard(box);
        for (int i = 0; i < box->count(); ++i) {
            QAction *entry = sub->addAction(box->itemIcon(i), box->itemText(i));
            entry->setCheckable(true);
            entry->setChecked(i == box->currentIndex());
            connect(entry, &QAction::triggered, box, [guard, i] {
                if (!guard)
                    return;
                // setCurrentIndex does not emit activated, the signal of a user's choice. It is
                // emitted by hand, so that handlers run as if the entry had been picked in the box
                // itself.
                guard->setCurrentIndex(i);
                emit guard->activated(i);
            });
        }
    }
}

// Installed on the application, so it sees events of unrelated windows and the cases have to check
// that the object belongs here. True, which stops the event, is answered just for keys that
// KeyTipKey has taken.
bool TRibbon::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        // Qt hands a key to the native window object before the focus widget. That object is no
        // QWidget, so the cast leaves this first delivery alone.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == window() && isVisible() && KeyTipKey(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
        // A click in the window, or its loss of activation, ends the tips; the event itself goes
        // on to its target.
        if (FKeyTipsLevel > 0 && qobject_cast<QWidget *>(watched) &&
            static_cast<QWidget *>(watched)->window() == window())
            HideKeyTips();
        // A click while Alt is held means that Alt is not being used alone.
        FAltAlone = false;
        break;
    // The filter also sees every other window's events: only the ribbon's own bars are fitted.
    case QEvent::Resize:
        // Reduced at once rather than queued, so that the groups fit the new width within the same
        // resize.
        if (watched == FPanel && FActiveTab)
            FActiveTab->Reduce();
        else if (auto *t = qobject_cast<QToolBar *>(watched); t && EstBarreDuRangOnglets(t, this))
            HookOverflow(t);
        break;
    case QEvent::LayoutRequest:
    case QEvent::ActionAdded:
        if (auto *t = qobject_cast<QToolBar *>(watched); t && EstBarreDuRangOnglets(t, this))
            FitButtons(t);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TRibbon::SetApplicationMenuShown(bool v) {
    // When OnPopup passes false here, the menu does not open: Close leaves its request and Popup
    // also tests this flag.
    FApplicationMenuShown = v;
    if (!v)
        FBackstage->Close();
    FAppButton->setVisible(v);
}

void TRibbon::BeginUpdate() {
    // Calls nest: the outermost BeginUpdate freezes painting and the manager, inner ones just
    // count.
    if (FUpdateCount++ > 0)
        return;
    setUpdatesEnabled(false);
    if (FManager)
        FManager->BeginUpdate();
}

void TRibbon::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored. After two BeginUpdate calls the first
    // EndUpdate brings the count to 1 and returns; the second brings it to 0 and does the work.
    // The manager is released before the tabs are reduced, so that what this does to the bars is
    // counted in.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (FManager)
        FManager->EndUpdate();
    for (TRibbonTab *tab : std::as_const(FTabs))
        if (tab->FReducePending)
            tab->Reduce();
    // The layout is settled now instead of at the next turn of the event loop, because painting is
    // switched on again just after it.
    if (QLayout *l = layout()) {
        l->invalidate();
        l->activate();
    }
    updateGeometry();
    setUpdatesEnabled(true);
    update();
}

void TRibbon::SetMinimised(bool v) {
    if (FMinimised == v)
        return;
    FMinimised = v;
    // The tab row stays visible, so a double click on a tab can unfold the panel. Key tips may
    // show the panel for a while without changing FMinimised.
    FPanel->setVisible(!v);
    updateGeometry();
    if (OnMinimisedChanged)
        OnMinimisedChanged(v);
}

QStringList TRibbon::StyleNames() {
    // The place of a name is the index SetStyle takes, so this list must keep the order and length
    // of Looks.
    return {QStringLiteral("office 2007"),          QStringLiteral("office 2010"),
            QStringLiteral("office 2013"),          QStringLiteral("office 2016"),
            QStringLiteral("office 2016 tablette"), QStringLiteral("office 2019")};
}

void TRibbon::SetStyle(int index) {
    // Refusing an index outside the table keeps Looks[FStyle] within bounds.
    if (index < 0 || index >= int(std::size(Looks)) || index == FStyle)
        return;
    FStyle = index;
    ApplyStyleSheet();
}

void TRibbon::SetZoom(int percent) {
    if (percent <= 0 || percent == FZoom)
        return;
    FZoom = percent;
    ApplyStyleSheet();
}

QSize TRibbon::LargeIconSize() const {
    // Multiplied before it is divided, so no pixels are lost on the way: 32 at a zoom of 150 gives
    // 4800 / 100 = 48.
    return BaseLargeIcon * FZoom / 100;
}

QSize TRibbon::SmallIconSize() const {
    return BaseSmallIcon * FZoom / 100;
}

void TRibbon::InvalidateGroups() {
    // Sizes change with the look and the zoom: every group is measured again.
    for (TRibbonTab *tab : std::as_const(FTabs)) {
        // Does what TRibbonGroup::Invalidate does, with one ReduceLater per tab instead of one per
        // group.
        for (TRibbonGroup *group : std::as_const(tab->FGroups)) {
            std::fill(std::begin(group->FWidths), std::end(group->FWidths), -1);
            group->FDirty = true;
        }
        tab->ReduceLater();
    }
    // Bars in the tab row need their buttons fitted here; a group draws its own buttons at the new
    // size when it is arranged.
    if (FManager)
        for (int i = 0; i < FManager->BarCount(); ++i)
            if (QToolBar *t = FManager->Bar(i)->ToolBar();
                t && t->parentWidget() && t->parentWidget()->objectName() == QLatin1String("RibbonTabRow"))
                FitButtons(t);
}

bool TRibbon::event(QEvent *e) {
    // The ribbon's colours are drawn from the application palette: follow a change of theme.
    // Not every palette change reaches a child as ApplicationPaletteChange: a change of the
    // widget's own palette counts too, and the sheet is made again only for new colours.
    if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange) {
        // Once the change has reached every child: a sheet set while it travels is undone.
        if (!FRestylePending && SignaturePalette() != FPaletteSignature) {
            FRestylePending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The signature is compared again here, since a style or zoom change may have
                    // made the sheet between the event and this call.
                    FRestylePending = false;
                    if (SignaturePalette() != FPaletteSignature)
                        ApplyStyleSheet();
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::event(e);
}

void TRibbon::ApplyStyleSheet() {
    // Stored before setStyleSheet, so that palette events raised by the new sheet find the
    // signature up to date and do not ask for another one.
    FPaletteSignature = SignaturePalette();
    const TRibbonLook &look = Looks[FStyle];
    const QPalette p = QApplication::palette();
    const QColor window = p.color(QPalette::Window);
    const QColor windowText = p.color(QPalette::WindowText);
    const QColor base = p.color(QPalette::Base);
    const QColor highlight = p.color(QPalette::Highlight);
    const QColor highlightText = p.color(QPalette::HighlightedText);
    // The tones in between are mixed from palette colours instead of being fixed, so they suit
    // light and dark themes alike: the line lies a quarter of the way from the background to the
    // text.
    const QColor line = Mix(window, windowText, 0.25);
    const QColor panel = Mix(window, base, 0.5);
    const QColor hover = Mix(panel, highlight, 0.18);
    const QColor pressed = Mix(panel, highlight, 0.35);

    const QColor rowBack = look.TabRowFilled ? highlight : window;
    const QColor tabText = look.TabRowFilled ? highlightText : windowText;
    // Kept for HookOverflow, which draws the overflow arrows in it.
    FTabTextColour = tabText;
    const QColor tabHover = look.TabRowFilled ? Mix(highlight, highlightText, 0.2) : hover;
    const QString panelBack = look.Gradient
                                  ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                                                   "stop:1 %2)")
                                        .arg(Css(base), Css(window))
                                  : Css(panel);
    const QString radius = QString::number(look.TabRadius) + QStringLiteral("px");
    // A font sized in pixels answers -1 for its point size; 9 is used then. At 9 points, a
    // FontDelta of 2 and a zoom of 150, the text gets 11 * 1.5 = 16.5pt.
    const double points = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 9.0;
    const QString fontSize =
        QString::number((points + look.FontDelta) * FZoom / 100.0, 'f', 1) + QStringLiteral("pt");

    QString css;
    // The rules find their widgets by object name, so a name changed in a constructor without its
    // rule silently loses its look.
    css += QStringLiteral("QWidget#RibbonTabRow { background: %1; }\n").arg(Css(rowBack));
    css += QStringLiteral("QTabBar#RibbonTabs { font-size: %1; }\n").arg(fontSize);
    // An arg call fills the lowest marker left, so the calls must follow the numbers; %4 stands
    // twice and gives both corners the same radius.
    css += QStringLiteral("QTabBar#RibbonTabs::tab { background: transparent; color: %1; padding: %2px %3px; "
                          "margin-right: 1px; border: 1px solid transparent; border-bottom: none; "
                          "border-top-left-radius: %4; border-top-right-radius: %4; }\n")
               .arg(Css(tabText))
               .arg(look.TabPadV)
               .arg(look.TabPadH)
               .arg(radius);
    css += QStringLiteral("QTabBar#RibbonTabs::tab:hover:!selected { background: %1; }\n").arg(Css(tabHover));
    if (look.Underline)
        css += QStringLiteral("QTabBar#RibbonTabs::tab:selected { color: %1; border: none; "
                              "border-bottom: 3px solid %2; }\n")
                   .arg(Css(windowText), Css(highlight));
    else
        css += QStringLiteral(
                   "QTabBar#RibbonTabs::tab:selected { background: %1; color: %2; border-color: %3; }\n")
                   .arg(look.Gradient ? Css(base) : Css(panel), Css(windowText), Css(line));
    css +=
        QStringLiteral("QToolButton#RibbonApplicationButton { background: %1; color: %2; font-weight: bold; "
                       "font-size: %3; padding: %4px 14px; border: none; border-top-left-radius: %5; "
                       "border-top-right-radius: %5; }\n")
            .arg(Css(look.TabRowFilled ? Mix(highlight, windowText, 0.25) : highlight), Css(highlightText),
                 fontSize)
            .arg(look.TabPadV)
            .arg(radius);
    css += QStringLiteral("QToolButton#RibbonApplicationButton:hover { background: %1; }\n")
               .arg(Css(Mix(highlight, highlightText, 0.2)));
    css +=
        QStringLiteral("QStackedWidget#RibbonPanel { background: %1; border: none; border-top: 1px solid %2; "
                       "border-bottom: 1px solid %2; }\n")
            .arg(panelBack, Css(line));
    css += QStringLiteral("QWidget#RibbonPage, QWidget#RibbonGroup { background: transparent; }\n");
    css += QStringLiteral("QFrame#RibbonGroupSeparator { background: %1; border: none; margin: 4px 0px; }\n")
               .arg(Css(line));
    if (look.CaptionBand)
        css += QStringLiteral("QLabel#RibbonGroupCaption { background: %1; color: %2; padding: 1px 6px; "
                              "border-radius: %3; }\n")
                   .arg(Css(Mix(window, windowText, 0.12)), Css(windowText), radius);
    else
        css += QStringLiteral(
                   "QLabel#RibbonGroupCaption { background: transparent; color: %1; padding: 1px 6px; }\n")
                   .arg(Css(Mix(windowText, window, 0.35)));
    css += QStringLiteral(
        "QStackedWidget#RibbonPanel QToolBar, QWidget#RibbonTabRow QToolBar { background: transparent; "
        "border: none; spacing: 1px; padding: 0px; }\n");
    css += QStringLiteral("QStackedWidget#RibbonPanel QToolButton { color: %1; font-size: %2; padding: %3px; "
                          "border: 1px solid transparent; border-radius: 3px; }\n")
               .arg(Css(windowText), fontSize)
               .arg(look.ButtonPad);
    // Mode 2 is InstantPopup, which Arrange gives to buttons with a menu; they get 10 more pixels
    // on the right for the menu arrow.
    css +=
        QStringLiteral("QStackedWidget#RibbonPanel QToolButton[popupMode=\"2\"] { padding-right: %1px; }\n")
            .arg(look.ButtonPad + 10);
    css +=
        QStringLiteral("QStackedWidget#RibbonPanel QToolButton:hover { background: %1; border-color: %2; }\n")
            .arg(Css(hover), Css(line));
    css += QStringLiteral("QStackedWidget#RibbonPanel QToolButton:pressed, QStackedWidget#RibbonPanel "
                          "QToolButton:checked { background: %1; border-color: %2; }\n")
               .arg(Css(pressed), Css(line));
    css += QStringLiteral("QStackedWidget#RibbonPanel QToolButton:disabled { color: %1; }\n")
               .arg(Css(Mix(windowText, window, 0.55)));
    // The tab row's bars, the captions and the menus follow the same colours and zoom.
    css += QStringLiteral("QWidget#RibbonTabRow QToolButton { color: %1; font-size: %2; }\n")
               .arg(Css(tabText), fontSize);
    css += QStringLiteral("QWidget#RibbonTabRow QComboBox { font-size: %1; }\n").arg(fontSize);
    css += QStringLiteral("QWidget#RibbonTabRow QToolButton:hover { background: %1; }\n").arg(Css(tabHover));
    // Captions leave FontDelta out: at 9 points, a FontDelta of 2 and a zoom of 100, the buttons
    // have 11.0pt and the captions 9.0pt.
    css += QStringLiteral("QLabel#RibbonGroupCaption { font-size: %1; }\n")
               .arg(QString::number(points * FZoom / 100.0, 'f', 1) + QStringLiteral("pt"));
    // The tips sit on the window, outside the ribbon's sheet: they carry their own.
    FKeyTipCss = QStringLiteral("QLabel#RibbonKeyTip { background: %1; color: %2; border: 1px solid %3; "
                                "padding: 0px 3px; font-size: %4; font-weight: bold; }\n")
                     .arg(Css(Mix(windowText, window, 0.15)), Css(window), Css(line), fontSize);
    setStyleSheet(css);
    // Comes after setStyleSheet, because the groups are measured with the padding and fonts the
    // sheet gives them.
    InvalidateGroups();
    // The bars of the tab row measure their items again once the new look has reached them.
    QMetaObject::invokeMethod(
        this, [this] { RelayoutBars(); }, Qt::QueuedConnection);
}

void TRibbon::RelayoutBars() {
    // A tool bar keeps the sizes it measured: after a new look or new entries in its combos, it
    // would place its items by the old sizes and push the last ones out of sight without
    // offering them in its overflow menu.
    for (QToolBar *toolBar : findChildren<QToolBar *>()) {
        // findChildren also returns the tool bars of the groups; they take no room and are
        // skipped.
        if (!toolBar->parentWidget() ||
            toolBar->parentWidget()->objectName() != QLatin1String("RibbonTabRow"))
            continue;
        for (QWidget *w : toolBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            w->updateGeometry();
        if (toolBar->layout())
            toolBar->layout()->invalidate();
        toolBar->updateGeometry();
        // Also redraws the overflow arrows when the new look has another text colour.
        HookOverflow(toolBar);
    }
}

// ---------------------------------------------------------------- key tips

namespace {

// A letter a user can type for a caption's character: accents dropped, upper case.
QChar LettreTouche(QChar c) {
    // Decomposition splits an accented letter into the letter and its mark: "é" becomes "e" and an
    // accent, and the first character then gives "E". Spaces, "&" and punctuation give a null
    // QChar.
    const QString base = QString(c).normalized(QString::NormalizationForm_D);
    const QChar l = base.isEmpty() ? c : base.at(0);
    return l.isLetterOrNumber() ? l.toUpper() : QChar();
}

// Tips for captions in order: the first free letter of the caption when there is one, else a
// letter and a digit, the letter being one that is no tip on its own (the caption's first letter
// when it can). Letters already taken (the application button's "F") are left to their owner.
QStringList AttribuerTips(const QStringList &captions, const QSet<QString> &reserved) {
    // A tip must not be the beginning of another, because KeyTipKey acts as soon as one is typed
    // in full. The letter of a longer tip therefore joins used but not singles: it cannot become a
    // tip alone, yet serves again with another number. Three captions "A" get "A", "B1" and "B2",
    // since A is already a single and the search for a prefix moves on to B.
    QSet<QString> singles = reserved; // tips of one letter
    QSet<QString> used = reserved;    // every tip, and the first letter of every longer one
    QStringList tips;
    for (const QString &caption : captions) {
        QString tip;
        QChar first;
        for (QChar c : caption) {
            const QChar l = LettreTouche(c);
            if (l.isNull())
                continue;
            if (first.isNull())
                first = l;
            if (!used.contains(QString(l))) {
                tip = QString(l);
                singles.insert(tip);
                break;
            }
        }
        if (tip.isEmpty()) {
            QChar prefix = first;
            // The caption's first letter is kept unless it is a tip on its own; otherwise the
            // search starts at A, as it does for a caption without a usable character.
            for (char c = 'A'; (prefix.isNull() || singles.contains(QString(prefix))) && c <= 'Z'; ++c)
                prefix = QLatin1Char(c);
            for (int n = 1; tip.isEmpty(); ++n)
                if (const QString candidate = QString(prefix) + QString::number(n); !used.contains(candidate))
                    tip = candidate;
            used.insert(tip.left(1));
        }
        used.insert(tip);
        tips << tip;
    }
    return tips;
}

QString TexteBouton(const QToolButton *b) {
    QString t = b->text();
    if (t.isEmpty() && b->defaultAction())
        t = b->defaultAction()->text();
    if (t.isEmpty())
        t = b->toolTip();
    return t;
}

} // namespace

QList<QPair<QString, QWidget *>> TRibbon::KeyTips() const {
    return FKeyTips;
}

QList<QWidget *> TRibbon::KeyTipTargets(int level) const {
    QList<QWidget *> out;
    // Lists the enabled buttons of the active tab's visible groups, from left to right; a
    // collapsed group gives its one button. Level 1 gets an empty list, as its tips name tabs,
    // which are no widgets.
    if (level == 2 && FActiveTab) {
        for (TRibbonGroup *g : std::as_const(FActiveTab->FGroups))
            if (g->Visible())
                for (QToolButton *b : g->Buttons())
                    if (b->isEnabled())
                        out << b;
    }
    return out;
}

void TRibbon::ShowKeyTips() {
    if (!isEnabled() || !isVisible())
        return;
    ShowKeyTipsFor(1);
}

void TRibbon::ClearKeyTipLabels() {
    qDeleteAll(FKeyTipLabels);
    FKeyTipLabels.clear();
}

// Starts a level afresh, dropping the labels, tips and letters of the one before. Level 1 covers
// the application button and the tabs, level 2 the buttons of the active tab.
void TRibbon::ShowKeyTipsFor(int level) {
    ClearKeyTipLabels();
    FKeyTips.clear();
    FKeyTipTyped.clear();
    FKeyTipsLevel = level;
    QWidget *top = window();
    auto label = [&](const QString &tip, QWidget *target, QPoint at) {
        // The label is a child of the window, so it may overlap what lies around the ribbon. It is
        // centred on the given point and pushed back inside at the left and top edges.
        auto *l = new QLabel(tip, top);
        l->setObjectName(QStringLiteral("RibbonKeyTip"));
        l->setStyleSheet(FKeyTipCss);
        l->adjustSize();
        const QPoint p = target->mapTo(top, at) - QPoint(l->width() / 2, l->height() / 2);
        l->move(std::max(0, p.x()), std::max(0, p.y()));
        l->show();
        l->raise();
        FKeyTipLabels << l;
    };
    if (level == 1) {
        QSet<QString> taken;
        if (FAppButton->isVisible() && FApplicationMenuShown) {
            FKeyTips << qMakePair(QStringLiteral("F"), static_cast<QWidget *>(FAppButton));
            // F is held back while the application button shows; without that button a tab may
            // have it.
            taken.insert(QStringLiteral("F"));
            label(QStringLiteral("F"), FAppButton, QPoint(FAppButton->width() / 2, FAppButton->height()));
        }
        QStringList captions;
        // Hidden tabs get no tip, so indexes leads from a tip back to its tab: with the second of
        // three tabs hidden, tip 1 belongs to index 2.
        QList<int> indexes;
        for (int i = 0; i < FTabs.size(); ++i)
            if (FTabs[i]->Visible()) {
                captions << FTabs[i]->Caption();
                indexes << i;
            }
        const QStringList tips = AttribuerTips(captions, taken);
        for (int k = 0; k < tips.size(); ++k) {
            const QRect r = FTabBar->tabRect(indexes[k]);
            // The tips of the tabs share the tab bar as their target, and KeyTipKey counts these
            // entries to find the tab. A tab scrolled out of sight gets no label, but its key
            // still works.
            FKeyTips << qMakePair(tips[k], static_cast<QWidget *>(FTabBar));
            if (FTabBar->rect().intersects(r))
                label(tips[k], FTabBar, QPoint(r.center().x(), r.bottom()));
        }
        FTabBar->setFocus(Qt::ShortcutFocusReason);
    } else {
        const QList<QWidget *> targets = KeyTipTargets(2);
        QStringList captions;
        for (QWidget *w : targets)
            captions << TexteBouton(static_cast<QToolButton *>(w));
        const QStringList tips = AttribuerTips(captions, {});
        for (int k = 0; k < tips.size(); ++k) {
            FKeyTips << qMakePair(tips[k], targets[k]);
            // Under a large button, over the image of a small one.
            auto *b = static_cast<QToolButton *>(targets[k]);
            const bool grand = b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
            label(tips[k], b,
                  grand ? QPoint(b->width() / 2, b->height() - 2)
                        : QPoint(b->iconSize().width() / 2 + 3, b->height() / 2));
        }
        // The first button takes the focus, from which the arrow keys move on and which Enter and
        // Space run.
        if (!targets.isEmpty())
            targets.first()->setFocus(Qt::ShortcutFocusReason);
    }
}

void TRibbon::HideKeyTips() {
    ClearKeyTipLabels();
    FKeyTips.clear();
    FKeyTipTyped.clear();
    FKeyTipsLevel = 0;
    // A panel unfolded just for the tips is folded again, unless the ribbon has stopped being
    // minimised in the meantime.
    if (FKeyTipsUnfolded) {
        FKeyTipsUnfolded = false;
        FPanel->setVisible(!FMinimised);
        updateGeometry();
    }
}

void TRibbon::RunKeyTip(QWidget *target) {
    if (target == FAppButton) {
        HideKeyTips();
        FBackstage->Popup();
        return;
    }
    auto *button = qobject_cast<QToolButton *>(target);
    // The tips go before the command runs, because it may open a menu or a dialog that needs the
    // keys itself. A target that is null or no tool button just ends them.
    HideKeyTips();
    if (!button)
        return;
    // showMenu returns once the menu has been closed, so nothing of the tips may be needed after
    // it.
    if (button->menu() || (button->defaultAction() && button->defaultAction()->menu()))
        button->showMenu();
    else
        button->click();
}

void TRibbon::MoveKeyTipFocus(int step) {
    if (FKeyTipsLevel == 1) {
        int index = FActiveTab ? IndexOf(FActiveTab) : -1;
        // One turn at most: hidden tabs are stepped over, and the loop ends even when none is
        // visible.
        for (int n = 0; n < FTabs.size(); ++n) {
            index = (index + step + int(FTabs.size())) % int(FTabs.size());
            if (FTabs[index]->Visible()) {
                ActivateTab(FTabs[index]);
                break;
            }
        }
        return;
    }
    const QList<QWidget *> targets = KeyTipTargets(2);
    if (targets.isEmpty())
        return;
    int index = int(targets.indexOf(window()->focusWidget()));
    // Focus outside the targets goes to the first one. The count is added before the remainder is
    // taken, so that it does not go negative: from 0 with a step of -1 among 5 buttons, (0 - 1 +
    // 5) % 5 = 4.
    index = index < 0 ? 0 : (index + step + int(targets.size())) % int(targets.size());
    targets[index]->setFocus(Qt::TabFocusReason);
}

// Answers true when the key is consumed. Without tips it watches for F10 and for Alt used alone;
// while tips show, key presses are swallowed whether they mean something or not.
bool TRibbon::KeyTipKey(QKeyEvent *e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // While tips show, letters are tips, not shortcuts of the window.
        if (FKeyTipsLevel > 0) {
            // Accepting the override tells Qt to deliver the key as a plain key press instead of
            // matching it with shortcuts, so the same key comes back and reaches the switch below.
            e->accept();
            return true;
        }
        return false;
    }
    const bool press = e->type() == QEvent::KeyPress;
    if (FKeyTipsLevel == 0) {
        if (!isEnabled())
            return false;
        if (press && e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) {
            ShowKeyTips();
            return true;
        }
        // Alt alone, pressed and released, with no other key between.
        if (e->key() == Qt::Key_Alt) {
            // Alt pressed sets the flag, and Alt released with the flag still set shows the tips.
            // When a second Alt closes them, the flag is already false, so its release does not
            // open them again.
            if (press && !e->isAutoRepeat())
                FAltAlone = true;
            else if (!press && FAltAlone) {
                FAltAlone = false;
                ShowKeyTips();
                return true;
            }
        } else if (press) {
            // Alt with a letter is a shortcut or a mnemonic, so the release of Alt must not open
            // the tips after it.
            FAltAlone = false;
        }
        return false;
    }
    if (!press)
        return e->key() == Qt::Key_Alt;
    switch (e->key()) {
    case Qt::Key_Escape:
        if (FKeyTipsLevel == 2)
            ShowKeyTipsFor(1);
        else
            HideKeyTips();
        return true;
    case Qt::Key_Alt:
    case Qt::Key_F10:
        HideKeyTips();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoveKeyTipFocus(-1);
        // A move at level 1 activates another tab and may scroll the tab bar, so the labels are
        // placed again; at level 2 the focus alone moves.
        if (FKeyTipsLevel == 1)
            ShowKeyTipsFor(1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (FKeyTipsLevel == 1 && e->key() == Qt::Key_Down) {
            // The panel has to be visible before level 2 puts tips on its buttons.
            // FKeyTipsUnfolded reminds HideKeyTips to fold it again.
            if (FMinimised) {
                FKeyTipsUnfolded = true;
                FPanel->setVisible(true);
            }
            ShowKeyTipsFor(2);
            return true;
        }
        MoveKeyTipFocus(1);
        if (FKeyTipsLevel == 1)
            ShowKeyTipsFor(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (FKeyTipsLevel == 1) {
            if (FMinimised) {
                FKeyTipsUnfolded = true;
                FPanel->setVisible(true);
            }
            ShowKeyTipsFor(2);
        } else {
            RunKeyTip(window()->focusWidget());
        }
        return true;
    default:
        break;
    }
    const QString text = e->text().isEmpty() ? QString() : QString(LettreTouche(e->text().at(0)));
    if (text.isEmpty())
        return true; // any other key is swallowed while tips show
    // With the tips "B1" and "C", typing B is a match but not a whole tip: it is kept and the
    // label "C" is hidden. The 1 that follows makes "B1", which is exact and is run.
    const QString typed = FKeyTipTyped + text;
    QList<QPair<QString, QWidget *>> matches;
    int exactIndex = -1;
    for (int i = 0; i < FKeyTips.size(); ++i)
        if (FKeyTips[i].first.startsWith(typed)) {
            matches << FKeyTips[i];
            if (FKeyTips[i].first == typed)
                exactIndex = i;
        }
    if (matches.isEmpty())
        return true; // a letter that names nothing is ignored
    if (exactIndex < 0) {
        FKeyTipTyped = typed; // the start of a longer tip: wait for the rest
        for (QLabel *l : std::as_const(FKeyTipLabels))
            l->setVisible(l->text().startsWith(typed));
        return true;
    }
    // A copy, as running the tip or showing the next level empties FKeyTips.
    const auto chosen = FKeyTips[exactIndex];
    if (FKeyTipsLevel == 1 && chosen.second == FTabBar) {
        // The tips of the tabs follow the visible tabs in order.
        int k = -1;
        // With F first and then three tabs, the third entry brings k to 1, which means the second
        // visible tab. The countdown below leaves hidden tabs out, just as the tips did.
        for (int i = 0; i < FKeyTips.size(); ++i) {
            if (FKeyTips[i].second == FTabBar)
                ++k;
            if (i == exactIndex)
                break;
        }
        for (TRibbonTab *tab : std::as_const(FTabs))
            if (tab->Visible() && k-- == 0) {
                ActivateTab(tab);
                break;
            }
        if (FMinimised) {
            FKeyTipsUnfolded = true;
            FPanel->setVisible(true);
        }
        // Reduced now instead of waiting for the pass ActivateTab has queued. Arrange replaces the
        // buttons, so they have to be settled before level 2 puts tips on them.
        if (FActiveTab)
            FActiveTab->Reduce();
        ShowKeyTipsFor(2);
        return true;
    }
    RunKeyTip(chosen.second);
    return true;
}
