/*
 * Ties named bar items to Qt: an item drives one QAction, and tool bars, sub-menus and pop-up
 * menus show that same action. A click travels from QAction::triggered to DoClick, then Click,
 * which runs OnClick or else the bound TBarAction. In the other direction a TBarAction emits
 * Changed and its items copy its state in ActionChanged. The manager and the containers hold plain
 * pointers to items that belong to the manager's owner, so a dying item takes itself out of their
 * lists while the manager lives.
 */
#include "platform/bars/Bars.h"

#include "platform/Visibilite.h"

#include "platform/messenger/Messenger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QEvent>
#include <QtCore/QIODevice>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

namespace {

// The deferred click, as the button's private message.
constexpr int WM_CLIC_DIFFERE = 0x801;
const quint32 LayoutMagic = 0x56424152; // "VBAR"
const quint16 LayoutVersion = 1;

// Escapes first and inserts the line-break tags after; the other way round the tags would be
// escaped and shown as text.
QString HtmlEscaped(const QString &text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

} // namespace

// ---------------------------------------------------------------- screen tips

QString TScreenTip::ToolTipHtml() const {
    // Separators are added only when something precedes them: a header and a footer without
    // description are parted by a rule, while a footer alone gets none. Three empty parts give an
    // empty text.
    QString html;
    if (!Header.isEmpty())
        html += QStringLiteral("<b>") + HtmlEscaped(Header) + QStringLiteral("</b>");
    if (!Description.isEmpty()) {
        if (!html.isEmpty())
            html += QStringLiteral("<br>");
        html += HtmlEscaped(Description);
    }
    if (!Footer.isEmpty()) {
        if (!html.isEmpty())
            html += QStringLiteral("<hr>");
        html += QStringLiteral("<i>") + HtmlEscaped(Footer) + QStringLiteral("</i>");
    }
    return html;
}

// Each tip is allocated on its own, so the pointer handed out stays valid when the vector grows.
TScreenTip *TScreenTipRepository::Add() {
    FTips.push_back(std::make_unique<TScreenTip>());
    return FTips.back().get();
}

// ---------------------------------------------------------------- actions

TBarAction::TBarAction(QObject *owner) : QObject(owner) {}
TBarAction::~TBarAction() = default;

// An equal value returns before the signal, so bound items are refreshed only by a real change.
// The parameter is taken by value, which does not fit the two texts, declared with const
// references; their setters are written out below.
#define BAR_ACTION_SETTER(Name, Field)                                                                       \
    void TBarAction::Set##Name(decltype(Field) v) {                                                          \
        if (Field == v)                                                                                      \
            return;                                                                                          \
        Field = v;                                                                                           \
        emit Changed();                                                                                      \
    }

void TBarAction::SetCaption(const QString &v) {
    if (FCaption == v)
        return;
    FCaption = v;
    emit Changed();
}

void TBarAction::SetHint(const QString &v) {
    if (FHint == v)
        return;
    FHint = v;
    emit Changed();
}

BAR_ACTION_SETTER(ImageIndex, FImageIndex)
BAR_ACTION_SETTER(Enabled, FEnabled)
BAR_ACTION_SETTER(Visible, FVisible)
BAR_ACTION_SETTER(Checked, FChecked)
BAR_ACTION_SETTER(ShortCut, FShortCut)
#undef BAR_ACTION_SETTER

bool TBarAction::Execute() {
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

// ---------------------------------------------------------------- items

TBarItem::TBarItem(TBarManager *manager, const QString &name) : TBarItem(manager, name, nullptr) {}

// The manager must not be null: its owner becomes the item's parent. A QAction passed in is
// reparented to the item, so it dies with the item just as one created here does.
TBarItem::TBarItem(TBarManager *manager, const QString &name, QAction *qtAction)
    : QObject(manager->Owner()), FManager(manager), FQtAction(qtAction) {
    setObjectName(name);
    if (!FQtAction)
        FQtAction = new QAction(this);
    else
        FQtAction->setParent(this);
    Init();
}

void TBarItem::Init() {
    FManager->FItems.append(this);
    // DoClick is virtual and resolved at the time of the click, so a deferred button runs its own
    // version although the connection is made in the base constructor.
    connect(FQtAction, &QAction::triggered, this, [this] { DoClick(); });
    // Shortcuts work wherever the item shows, even in a closed sub-menu: the owner's window
    // carries every item's action.
    if (QWidget *w = FManager->OwnerWidget())
        w->addAction(FQtAction);
}

TBarItem::~TBarItem() {
    // FManager is null once the manager has gone. Until then the item must leave the lists that
    // may hold it, or their Item() would return a freed object.
    if (FManager) {
        FManager->FItems.removeOne(this);
        for (TBar *bar : std::as_const(FManager->FBars))
            bar->FItems.removeOne(this);
        for (TBarItem *item : std::as_const(FManager->FItems))
            if (auto *sub = qobject_cast<TBarSubItem *>(item))
                sub->FItems.removeOne(this);
        // The manager keeps no list of its pop-up menus; they are found as its direct children.
        for (auto *popup : FManager->findChildren<TBarPopupMenu *>(QString(), Qt::FindDirectChildrenOnly))
            popup->FItems.removeOne(this);
    }
}

QList<QObject *> TBarItem::LinkContainers() const {
    QList<QObject *> links;
    for (const QPointer<QObject> &link : FLinks)
        if (link)
            links.append(link.data());
    return links;
}

void TBarItem::AddLinkContainer(QObject *container) {
    if (!container)
        return;
    for (const QPointer<QObject> &link : std::as_const(FLinks))
        if (link == container)
            return;
    FLinks.append(container);
}

void TBarItem::SetCaption(const QString &v) {
    FCaption = v;
    FQtAction->setText(v);
    FQtAction->setIconText(v);
}

void TBarItem::SetHint(const QString &v) {
    FHint = v;
    FQtAction->setStatusTip(v);
    UpdateToolTip();
}

void TBarItem::SetShortCut(int v) {
    FShortCut = v;
    FQtAction->setShortcut(v ? QKeySequence(v) : QKeySequence());
}

QString TBarItem::ShortCutText() const {
    return FShortCut ? QKeySequence(FShortCut).toString(QKeySequence::PortableText) : QString();
}

void TBarItem::SetVisible(TBarItemVisible v) {
    FVisible = v;
    FQtAction->setVisible(v == ivAlways);
}

void TBarItem::SetEnabled(bool v) {
    FEnabled = v;
    FQtAction->setEnabled(v);
}

void TBarItem::SetImageIndex(int v) {
    FImageIndex = v;
    UpdateIcon();
}

void TBarItem::SetLargeImageIndex(int v) {
    FLargeImageIndex = v;
    UpdateIcon();
}

// The tip is rendered to text at this moment. A later edit of the tip shows only once the tool tip
// is rebuilt, for instance by SetScreenTip or SetHint.
void TBarItem::SetScreenTip(TScreenTip *tip) {
    FScreenTip = tip;
    UpdateToolTip();
}

void TBarItem::UpdateToolTip() {
    if (FScreenTip)
        FQtAction->setToolTip(FScreenTip->ToolTipHtml());
    else
        FQtAction->setToolTip(FHint.isEmpty() ? FCaption : FHint);
}

void TBarManager::RefreshIcons() {
    for (TBarItem *item : FItems)
        item->UpdateIcon();
}

// The large index takes precedence: large 4 with small 2 asks for (4, true), large -1 with small 2
// asks for (2, false), and both at -1 give an empty icon without a call. Indexes set before
// IconProvider is assigned show nothing until RefreshIcons runs.
void TBarItem::UpdateIcon() {
    if (!FManager || !FManager->IconProvider)
        return;
    const bool large = FLargeImageIndex >= 0;
    const int index = large ? FLargeImageIndex : FImageIndex;
    FQtAction->setIcon(index >= 0 ? FManager->IconProvider(index, large) : QIcon());
}

// Binding null lets go of the action but leaves the item with the last values it copied.
void TBarItem::SetAction(TBarAction *action) {
    if (FAction == action)
        return;
    // Drops both connections to the old action. Were the destroyed one kept, the end of the old
    // action would clear FAction while it points to the new one.
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    if (FAction) {
        connect(FAction, &TBarAction::Changed, this, [this] { ActionChanged(); });
        connect(FAction, &QObject::destroyed, this, [this] { FAction = nullptr; });
        ActionChanged();
    }
}

// The caption goes before the hint, since SetHint rebuilds the tool tip and falls back on FCaption
// when the hint is empty. Values set directly on a bound item last only until the action's next
// change.
void TBarItem::ActionChanged() {
    SetCaption(FAction->Caption());
    SetHint(FAction->Hint());
    SetImageIndex(FAction->ImageIndex());
    SetEnabled(FAction->Enabled());
    SetVisible(FAction->Visible() ? ivAlways : ivNever);
    SetShortCut(FAction->ShortCut());
}

void TBarItem::Click() {
    if (OnClick)
        OnClick(this);
    else if (FAction)
        FAction->Execute();
}

void TBarItem::DoClick() {
    Click();
}

// ---------------------------------------------------------------- buttons

TBarButton::TBarButton(TBarManager *manager, const QString &name) : TBarItem(manager, name) {}

void TBarButton::SetButtonStyle(TBarButtonStyle v) {
    FButtonStyle = v;
    FQtAction->setCheckable(v == bsChecked);
}

bool TBarButton::Down() const {
    return FQtAction->isChecked();
}

// setChecked emits toggled, not triggered, so setting the state from code does not run the click.
// On a plain button, true makes the action checkable and leaves it so; false unchecks it and makes
// it plain again.
void TBarButton::SetDown(bool v) {
    // Qt keeps the state only on a checkable action; a plain button shows it as long as set.
    if (!FQtAction->isCheckable() && v)
        FQtAction->setCheckable(true);
    FQtAction->setChecked(v);
    if (FButtonStyle != bsChecked && !v)
        FQtAction->setCheckable(false);
}

void TBarButton::ActionChanged() {
    TBarItem::ActionChanged();
    if (FAction->Checked() != Down())
        SetDown(FAction->Checked());
}

TBarDeferredLargeButton::TBarDeferredLargeButton(TBarManager *manager, const QString &name)
    : TBarLargeButton(manager, name), FMessages(new TMessenger(this)) {
    // Runs when the message posted by DoClick arrives. The edit is finished first, so that the
    // command started by Click reads the committed value.
    FMessages->OnMessage = [this](int, qintptr, qintptr) {
        if (FinishEdit())
            FinishEdit()();
        Click();
        return true;
    };
}

// One function shared by the deferred buttons; the returned reference lets a caller replace it,
// and an empty function skips the step.
std::function<void()> &TBarDeferredLargeButton::FinishEdit() {
    static std::function<void()> finish = [] {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return;
        focused->clearFocus();
        focused->setFocus(Qt::OtherFocusReason);
    };
    return finish;
}

void TBarDeferredLargeButton::DoClick() {
    FMessages->Post(WM_CLIC_DIFFERE);
}

// ---------------------------------------------------------------- sub-menus

TBarSubItem::TBarSubItem(TBarManager *manager, const QString &name)
    : TBarItem(manager, name), FMenu(new QMenu) {
    FQtAction->setMenu(FMenu);
}

TBarSubItem::~TBarSubItem() {
    delete FMenu;
}

void TBarSubItem::AddItem(TBarItem *item, bool beginGroup) {
    if (beginGroup && !FMenu->isEmpty())
        FMenu->addSeparator();
    FMenu->addAction(item->QtAction());
    FItems.append(item);
    item->AddLinkContainer(this);
}

// The list is copied and emptied first because each deleted item removes itself from FItems.
// QMenu::clear frees the separators but not the items' actions, whose parent is the item.
void TBarSubItem::Clear() {
    const QList<TBarItem *> items = FItems;
    FItems.clear();
    FMenu->clear();
    qDeleteAll(items);
}

TBarListItem::TBarListItem(TBarManager *manager, const QString &name) : TBarSubItem(manager, name) {
    connect(Menu(), &QMenu::aboutToShow, this, [this] {
        if (OnGetStrings)
            OnGetStrings();
    });
}

void TBarListItem::SetStrings(const QStringList &strings) {
    FStrings = strings;
    RebuildMenu();
}

void TBarListItem::RebuildMenu() {
    // The entries are plain menu actions: they belong to the menu and die with its next fill.
    Menu()->clear();
    for (int i = 0; i < FStrings.size(); ++i) {
        QAction *entry = Menu()->addAction(FStrings.at(i));
        // The index is the position at this fill: for the strings A, B, C a click on B reports 1.
        connect(entry, &QAction::triggered, this, [this, i] {
            if (OnListClick)
                OnListClick(i);
        });
    }
}

// ---------------------------------------------------------------- combos

TBarCombo::TBarCombo(TBarManager *manager, const QString &name) : TBarCombo(manager, name, new QComboBox) {}

// The action starts without a parent and is handed to the item by the base constructor.
// setDefaultWidget then gives the combo to the action, so the combo dies with the item.
TBarCombo::TBarCombo(TBarManager *manager, const QString &name, QComboBox *combo)
    : TBarItem(manager, name, new QWidgetAction(nullptr)), FCombo(combo) {
    static_cast<QWidgetAction *>(FQtAction)->setDefaultWidget(FCombo);
    // Qt emits activated only for a choice of the user, so SetItemIndex, SetItems and SetText do
    // not run OnChange.
    connect(FCombo, &QComboBox::activated, this, [this](int) {
        if (OnChange)
            OnChange(this);
    });
}

QStringList TBarCombo::Items() const {
    QStringList items;
    for (int i = 0; i < FCombo->count(); ++i)
        items << FCombo->itemText(i);
    return items;
}

void TBarCombo::SetItems(const QStringList &items) {
    FCombo->clear();
    FCombo->addItems(items);
}

int TBarCombo::ItemIndex() const {
    return FCombo->currentIndex();
}

void TBarCombo::SetItemIndex(int index) {
    FCombo->setCurrentIndex(index);
}

QString TBarCombo::Text() const {
    return FCombo->currentText();
}

// Text matching no entry is taken only by an editable combo; otherwise the selection stays as it
// was.
void TBarCombo::SetText(const QString &text) {
    const int index = FCombo->findText(text);
    if (index >= 0)
        FCombo->setCurrentIndex(index);
    else if (FCombo->isEditable())
        FCombo->setEditText(text);
}

// ---------------------------------------------------------------- bars

TBar::TBar(TBarManager *manager, const QString &name, const QString &caption)
    : QObject(manager), FToolBar(new QToolBar(caption, manager->OwnerWidget())) {
    setObjectName(name);
    FToolBar->setObjectName(name);
    FToolBarGuard = FToolBar;
}

TBar::~TBar() {
    if (FToolBarGuard)
        delete FToolBar;
}

QString TBar::Caption() const {
    return FToolBar->windowTitle();
}

// FVisible records the choice, which Visible() and SaveToStream report. The tool bar itself may be
// left alone while its window is not on screen, since MontrerWidget skips showing a widget that
// nobody hid.
void TBar::SetVisible(bool v) {
    FVisible = v;
    MontrerWidget(FToolBar, v);
}

void TBar::AddItem(TBarItem *item, bool beginGroup) {
    if (beginGroup && !FItems.isEmpty())
        FToolBar->addSeparator();
    FToolBar->addAction(item->QtAction());
    FItems.append(item);
    item->AddLinkContainer(this);
    // For a combo this widget is the combo box itself, so the cast gives null and no button style
    // is applied.
    if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(item->QtAction()))) {
        if (qobject_cast<TBarLargeButton *>(item)) {
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
        }
        if (qobject_cast<TBarSubItem *>(item))
            button->setPopupMode(QToolButton::InstantPopup);
    }
}

void TBar::InsertItem(int index, TBarItem *item) {
    // An index out of range appends: with 3 items, -1 and 3 both go to the end, while 1 goes
    // between the first and the second.
    if (index < 0 || index >= FItems.size()) {
        AddItem(item);
        return;
    }
    FToolBar->insertAction(FItems.at(index)->QtAction(), item->QtAction());
    FItems.insert(index, item);
    item->AddLinkContainer(this);
    if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(item->QtAction())))
        if (qobject_cast<TBarSubItem *>(item))
            button->setPopupMode(QToolButton::InstantPopup);
}

// ---------------------------------------------------------------- pop-up menus

TBarPopupMenu::TBarPopupMenu(TBarManager *manager, const QString &name) : QObject(manager), FMenu(new QMenu) {
    setObjectName(name);
}

TBarPopupMenu::~TBarPopupMenu() {
    delete FMenu;
}

void TBarPopupMenu::AddItem(TBarItem *item, bool beginGroup) {
    if (beginGroup && !FMenu->isEmpty())
        FMenu->addSeparator();
    FMenu->addAction(item->QtAction());
    FItems.append(item);
    item->AddLinkContainer(this);
}

// OnPopup can still change the entries, as the menu is not shown yet.
void TBarPopupMenu::Popup(const QPoint &globalPos) {
    if (OnPopup)
        OnPopup(this);
    FMenu->popup(globalPos);
}

// ---------------------------------------------------------------- manager

TBarManager::TBarManager(QObject *owner, const QString &name) : QObject(owner) {
    setObjectName(name);
}

// With FManager null, a surviving item's destructor skips the manager's lists and its UpdateIcon
// does nothing.
TBarManager::~TBarManager() {
    // Items belong to the owner and may outlive the manager for a moment while it is destroyed.
    for (TBarItem *item : std::as_const(FItems))
        item->FManager = nullptr;
    FItems.clear();
}

QWidget *TBarManager::OwnerWidget() const {
    return qobject_cast<QWidget *>(parent());
}

TBar *TBarManager::AddBar(const QString &name, const QString &caption) {
    auto *bar = new TBar(this, name, caption);
    FBars.append(bar);
    return bar;
}

TBar *TBarManager::BarByName(const QString &name) const {
    for (TBar *bar : FBars)
        if (bar->Name().compare(name, Qt::CaseInsensitive) == 0)
            return bar;
    return nullptr;
}

TBarItem *TBarManager::ItemByName(const QString &name) const {
    for (TBarItem *item : FItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

// The bars repaint from the event loop, once, whatever the changes in between: turning their
// updates off and on would only repaint every button of every bar at the end, changed or not.
void TBarManager::BeginUpdate() {
    ++FUpdateCount;
}

// A surplus EndUpdate is ignored; a negative count would make the next BeginUpdate go unnoticed by
// IsUpdating.
void TBarManager::EndUpdate() {
    if (FUpdateCount > 0)
        --FUpdateCount;
}

// Writes the magic (4 bytes), the version (2), the bar count (4), then a name and a flag per bar.
// The stream version is pinned so that the encoding does not change with the Qt release;
// LoadFromStream must set the same one.
QByteArray TBarManager::SaveToStream() const {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << LayoutMagic << LayoutVersion << qint32(FBars.size());
    for (TBar *bar : FBars)
        out << bar->Name() << bar->Visible();
    return data;
}

void TBarManager::LoadFromStream(const QByteArray &data) {
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != LayoutMagic || version != LayoutVersion)
        return;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        bool visible = true;
        in >> name >> visible;
        // Data cut short stops the reading here; bars read before the cut keep the state just
        // restored.
        if (in.status() != QDataStream::Ok)
            return;
        if (TBar *bar = BarByName(name))
            bar->SetVisible(visible);
    }
}

void TBarManager::ResetBars() {
    for (TBar *bar : std::as_const(FBars))
        bar->SetVisible(true);
}

// Null buttons are skipped. The others are held by pointer and must still exist when ALier
// returns.
void GarderTextesBoutons(const std::vector<TBarItem *> &ABoutons, const std::function<void()> &ALier) {
    struct TTexteBouton {
        TBarItem *Bouton;
        QString Caption, Hint;
    };
    std::vector<TTexteBouton> textes;
    for (TBarItem *b : ABoutons)
        if (b)
            textes.push_back({b, b->Caption(), b->Hint()});
    ALier();
    for (const TTexteBouton &t : textes) {
        // The action is read after ALier, which may have just bound it. The texts go on the action
        // because its next Changed would otherwise copy its own over the item's; other items bound
        // to it receive them too.
        if (TBarAction *a = t.Bouton->Action()) {
            a->SetCaption(t.Caption);
            a->SetHint(t.Hint);
        } else {
            t.Bouton->SetCaption(t.Caption);
            t.Bouton->SetHint(t.Hint);
        }
    }
}
