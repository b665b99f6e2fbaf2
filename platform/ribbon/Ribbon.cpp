#include "platform/ribbon/Ribbon.h"

#include "platform/bars/Bars.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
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
#include <iterator>

namespace {

const QSize LargeIconSize(32, 32);
const QSize SmallIconSize(16, 16);

// Shown with its caption under a large image: a large button or a sub-menu of new records; the
// other items show theirs beside a small one.
bool EstGrand(const TBarItem *item) {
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

const TRibbonLook Looks[] = {
    {5, false, false, true, true, 3, 12, 0, 2},   // 0: rounded tabs, caption band, shaded panel
    {2, false, false, true, false, 3, 12, 0, 2},  // 1: squarer tabs, caption band
    {0, false, false, false, false, 4, 14, 0, 2}, // 2: flat
    {0, true, false, false, false, 4, 14, 0, 2},  // 3: tab row in the selection colour
    {0, true, false, false, false, 8, 18, 2, 5},  // 4: as 3, roomier for touch
    {0, false, true, false, false, 4, 14, 0, 2},  // 5: flat, active tab underlined
};

QColor Mix(const QColor &a, const QColor &b, double bShare) {
    const double aShare = 1.0 - bShare;
    return QColor::fromRgbF(float(a.redF() * aShare + b.redF() * bShare),
                            float(a.greenF() * aShare + b.greenF() * bShare),
                            float(a.blueF() * aShare + b.blueF() * bShare));
}

QString Css(const QColor &c) {
    return c.name(QColor::HexRgb);
}

} // namespace

// ---------------------------------------------------------------- groups

TRibbonGroup::TRibbonGroup(TRibbonTab *tab, TBar *bar)
    : QObject(tab), FTab(tab), FBar(bar), FCaption(bar->Caption()) {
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
        toolBar->installEventFilter(this);
    }
    auto *caption = new QLabel(FCaption, widget);
    caption->setObjectName(QStringLiteral("RibbonGroupCaption"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    row->addLayout(column);

    auto *separator = new QFrame(widget);
    separator->setObjectName(QStringLiteral("RibbonGroupSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedWidth(1);
    row->addWidget(separator);

    FWidget = widget;
    connect(bar, &QObject::destroyed, this, [this] { SyncVisible(); });
    Arrange();
    SyncVisible();
}

bool TRibbonGroup::Visible() const {
    return FBar && FBar->Visible();
}

void TRibbonGroup::SyncVisible() {
    if (FWidget)
        FWidget->setVisible(Visible());
}

QToolButton *TRibbonGroup::ButtonFor(const TBarItem *item) const {
    if (!item || !FButtons)
        return nullptr;
    for (QToolButton *b : FButtons->findChildren<QToolButton *>())
        if (b->defaultAction() == item->QtAction())
            return b;
    return nullptr;
}

void TRibbonGroup::ArrangeLater() {
    if (FArrangePending)
        return;
    FArrangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FArrangePending = false;
            Arrange();
        },
        Qt::QueuedConnection);
}

void TRibbonGroup::Arrange() {
    FArrangePending = false;
    if (!FButtons)
        return;
    auto *row = static_cast<QHBoxLayout *>(FButtons->layout());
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
    QVBoxLayout *stack = nullptr;
    for (QAction *action : toolBar->actions()) {
        if (!action->isVisible() || qobject_cast<QWidgetAction *>(action))
            continue;
        const bool large = EstGrand(qobject_cast<TBarItem *>(action->parent()));
        auto *button = new QToolButton(FButtons);
        button->setObjectName(QStringLiteral("RibbonButton"));
        button->setAutoRaise(true);
        button->setDefaultAction(action);
        if (action->menu())
            button->setPopupMode(QToolButton::InstantPopup);
        if (large) {
            stack = nullptr;
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(LargeIconSize);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            row->addWidget(button);
        } else {
            if (!stack || stack->count() == 3) {
                stack = new QVBoxLayout;
                stack->setSpacing(0);
                stack->setContentsMargins(0, 0, 0, 0);
                row->addLayout(stack);
            }
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setIconSize(SmallIconSize);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            stack->addWidget(button);
        }
    }
    for (int i = 0; i < row->count(); ++i)
        if (QLayout *l = row->itemAt(i)->layout())
            static_cast<QVBoxLayout *>(l)->addStretch(1);
    // Every group as tall as three small buttons (or one large), so that captions and buttons
    // line up from group to group.
    QToolButton sample;
    sample.setText(QStringLiteral("Ag"));
    sample.setIcon(QIcon(QPixmap(SmallIconSize)));
    sample.setIconSize(SmallIconSize);
    sample.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sample.setAutoRaise(true);
    const int small = sample.sizeHint().height();
    sample.setIconSize(LargeIconSize);
    sample.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FButtons->setFixedHeight(std::max(3 * small, sample.sizeHint().height()));
    FTab->FitHeight();
}

bool TRibbonGroup::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    // Sent when the tool bar itself is shown or hidden, which is what TBar::SetVisible does.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        SyncVisible();
        break;
    // An item added, removed, or shown or hidden by its action.
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
        ArrangeLater();
        break;
    case QEvent::ActionChanged: {
        auto *a = static_cast<QActionEvent *>(event)->action();
        if (a && a->isVisible() != (ButtonFor(qobject_cast<TBarItem *>(a->parent())) != nullptr))
            ArrangeLater();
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
    FPageHost->setWidget(FPage);
    FPageLayout = new QHBoxLayout(FPage);
    FPageLayout->setContentsMargins(4, 2, 4, 2);
    FPageLayout->setSpacing(4);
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
    auto *group = new TRibbonGroup(this, bar);
    FGroups.append(group);
    // Before the closing stretch, so groups pack to the left.
    FPageLayout->insertWidget(FPageLayout->count() - 1, group->Widget());
    FitHeight();
    return group;
}

void TRibbonTab::FitHeight() {
    // The page keeps its whole height; a sideways scroll bar comes below it when needed.
    FPage->adjustSize();
    FPageHost->setMinimumHeight(FPage->sizeHint().height() +
                                FPageHost->horizontalScrollBar()->sizeHint().height());
}

// ---------------------------------------------------------------- backstage

TRibbonBackstage::TRibbonBackstage(TRibbon *ribbon) : QObject(ribbon), FRibbon(ribbon), FMenu(new QMenu) {
    setObjectName(QStringLiteral("RibbonBackstage"));
    FMenu->setObjectName(QStringLiteral("RibbonBackstageMenu"));
    FMenu->setSeparatorsCollapsible(false);
}

TRibbonBackstage::~TRibbonBackstage() {
    delete FMenu;
}

void TRibbonBackstage::AddGroup(const QString &caption) {
    FMenu->addSection(caption);
}

void TRibbonBackstage::AddItem(TBarItem *item) {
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

    auto *tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("RibbonTabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground);
    FTabRow = new QHBoxLayout(tabRow);
    FTabRow->setContentsMargins(2, 2, 2, 0);
    FTabRow->setSpacing(4);

    FAppButton = new QToolButton(tabRow);
    FAppButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    FAppButton->setText(QStringLiteral("Fichier"));
    FAppButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FAppButton->setCursor(Qt::PointingHandCursor);
    connect(FAppButton, &QToolButton::clicked, this, [this] { FBackstage->Popup(); });
    FTabRow->addWidget(FAppButton, 0, Qt::AlignBottom);

    FQuickAccess = manager->AddBar(QStringLiteral("barQuickAccess"), QStringLiteral("Accès rapide"));
    if (QToolBar *quick = FQuickAccess->ToolBar()) {
        quick->setParent(tabRow);
        quick->setMovable(false);
        quick->setFloatable(false);
        quick->setIconSize(SmallIconSize);
        quick->setVisible(FQuickAccess->Visible());
        FTabRow->addWidget(quick, 0, Qt::AlignVCenter);
    }

    FTabBar = new QTabBar(tabRow);
    FTabBar->setObjectName(QStringLiteral("RibbonTabs"));
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FTabBar->setUsesScrollButtons(true);
    FTabBar->setElideMode(Qt::ElideNone);
    FTabRow->addWidget(FTabBar, 0, Qt::AlignBottom);
    FTabRow->addStretch(1);
    FTabAreaLayout = new QHBoxLayout;
    FTabAreaLayout->setContentsMargins(0, 0, 0, 0);
    FTabAreaLayout->setSpacing(2);
    FTabRow->addLayout(FTabAreaLayout);
    layout->addWidget(tabRow);

    FPanel = new QStackedWidget(this);
    FPanel->setObjectName(QStringLiteral("RibbonPanel"));
    FEmptyPage = new QWidget(FPanel);
    FPanel->addWidget(FEmptyPage);
    layout->addWidget(FPanel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) { CurrentTabChanged(index); });
    connect(FTabBar, &QTabBar::tabBarDoubleClicked, this, [this](int) { SetMinimised(!FMinimised); });

    FBackstage = new TRibbonBackstage(this);
    ApplyStyleSheet();
}

TRibbon::~TRibbon() {
    // The bars' tool bars sit in the ribbon's widgets and go with them; each bar knows.
    OnActiveTabChanged = nullptr;
    OnMinimisedChanged = nullptr;
}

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
    if (!tab || tab->Ribbon() != this || !tab->Visible())
        return;
    ActivateTab(tab);
}

void TRibbon::ActivateTab(TRibbonTab *tab) {
    const bool changed = tab != FActiveTab;
    FActiveTab = tab;
    FSyncingTabs = true;
    if (tab)
        FTabBar->setCurrentIndex(IndexOf(tab));
    FSyncingTabs = false;
    FPanel->setCurrentWidget(tab ? static_cast<QWidget *>(tab->FPageHost) : FEmptyPage);
    if (changed && OnActiveTabChanged)
        OnActiveTabChanged();
}

void TRibbon::CurrentTabChanged(int index) {
    if (FSyncingTabs)
        return;
    TRibbonTab *tab = FTabs.value(index);
    if (tab && tab->Visible())
        ActivateTab(tab);
}

void TRibbon::TabVisibilityChanged(TRibbonTab *tab) {
    // The tab bar would pick the neighbour of a hidden current tab; the ribbon picks itself.
    FSyncingTabs = true;
    FTabBar->setTabVisible(IndexOf(tab), tab->Visible());
    FSyncingTabs = false;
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
    // A tool bar hands its own button style and icon size to every button it makes; in the
    // ribbon a large item keeps its caption under a large image and the others show theirs
    // beside a small one, whenever the bar gains items.
    auto *toolBar = qobject_cast<QToolBar *>(toolBarWidget);
    if (!toolBar)
        return;
    for (QAction *action : toolBar->actions()) {
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        if (!button)
            continue;
        const bool large = EstGrand(qobject_cast<TBarItem *>(action->parent()));
        const Qt::ToolButtonStyle style = large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
        const QSize icon = large ? LargeIconSize : SmallIconSize;
        if (button->toolButtonStyle() != style)
            button->setToolButtonStyle(style);
        if (button->iconSize() != icon)
            button->setIconSize(icon);
        if (action->menu() && button->popupMode() != QToolButton::InstantPopup)
            button->setPopupMode(QToolButton::InstantPopup);
    }
}

bool TRibbon::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ActionAdded)
        FitButtons(qobject_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}

void TRibbon::SetApplicationMenuShown(bool v) {
    FApplicationMenuShown = v;
    if (!v)
        FBackstage->Close();
    FAppButton->setVisible(v);
}

void TRibbon::BeginUpdate() {
    if (FUpdateCount++ > 0)
        return;
    setUpdatesEnabled(false);
    if (FManager)
        FManager->BeginUpdate();
}

void TRibbon::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (FManager)
        FManager->EndUpdate();
    for (TRibbonTab *tab : std::as_const(FTabs))
        for (TRibbonGroup *group : std::as_const(tab->FGroups))
            if (group->FArrangePending)
                group->Arrange();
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
    FPanel->setVisible(!v);
    updateGeometry();
    if (OnMinimisedChanged)
        OnMinimisedChanged(v);
}

QStringList TRibbon::StyleNames() {
    return {QStringLiteral("office 2007"),          QStringLiteral("office 2010"),
            QStringLiteral("office 2013"),          QStringLiteral("office 2016"),
            QStringLiteral("office 2016 tablette"), QStringLiteral("office 2019")};
}

void TRibbon::SetStyle(int index) {
    if (index < 0 || index >= int(std::size(Looks)) || index == FStyle)
        return;
    FStyle = index;
    ApplyStyleSheet();
}

bool TRibbon::event(QEvent *e) {
    // The ribbon's colours are drawn from the application palette: follow a change of theme.
    if (e->type() == QEvent::ApplicationPaletteChange)
        ApplyStyleSheet();
    return QWidget::event(e);
}

void TRibbon::ApplyStyleSheet() {
    const TRibbonLook &look = Looks[FStyle];
    const QPalette p = QApplication::palette();
    const QColor window = p.color(QPalette::Window);
    const QColor windowText = p.color(QPalette::WindowText);
    const QColor base = p.color(QPalette::Base);
    const QColor highlight = p.color(QPalette::Highlight);
    const QColor highlightText = p.color(QPalette::HighlightedText);
    const QColor line = Mix(window, windowText, 0.25);
    const QColor panel = Mix(window, base, 0.5);
    const QColor hover = Mix(panel, highlight, 0.18);
    const QColor pressed = Mix(panel, highlight, 0.35);

    const QColor rowBack = look.TabRowFilled ? highlight : window;
    const QColor tabText = look.TabRowFilled ? highlightText : windowText;
    const QColor tabHover = look.TabRowFilled ? Mix(highlight, highlightText, 0.2) : hover;
    const QString panelBack = look.Gradient
                                  ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                                                   "stop:1 %2)")
                                        .arg(Css(base), Css(window))
                                  : Css(panel);
    const QString radius = QString::number(look.TabRadius) + QStringLiteral("px");
    const double points = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 9.0;
    const QString fontSize = QString::number(points + look.FontDelta, 'f', 1) + QStringLiteral("pt");

    QString css;
    css += QStringLiteral("QWidget#RibbonTabRow { background: %1; }\n").arg(Css(rowBack));
    css += QStringLiteral("QTabBar#RibbonTabs { font-size: %1; }\n").arg(fontSize);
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
    setStyleSheet(css);
}
