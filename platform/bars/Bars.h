#pragma once
// The bar layer: the named buttons, sub-menus and combos that every window and frame owns, shown
// through Qt tool bars and menus. An item is a QObject child of its owner (the window or frame),
// so code finds it by name and the action catalogue walks the owner's children to bind them; each
// item drives one QAction, which Qt shows in every bar, sub-menu and pop-up menu that links it.
//
// Rules the rest of the system relies on:
// - Visible() is ivAlways, ivNever or ivInCustomizing; only ivAlways shows the item. A hidden or
//   disabled item's shortcut does nothing (its QAction is hidden or disabled).
// - Click() runs OnClick when assigned, otherwise the item's action (TBarAction::Execute). A click
//   of the user reaches Click() through DoClick(), which a deferred large button delays.
// - SetAction copies the action's caption, hint, image, enabled, visible, checked and shortcut to
//   the item, and the item follows later changes of the action.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <any>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QIcon;
class QMenu;
class QPoint;
class QToolBar;
class QWidget;

enum TBarItemVisible { ivNever, ivInCustomizing, ivAlways };
enum TBarButtonStyle { bsDefault, bsChecked };

using TNotifyEvent = std::function<void(QObject *sender)>;

class TBarAction;
class TBarItem;
class TBarManager;
class TBarSubItem;
class TMessenger;

// A screen tip: the rich tool tip of a bar item (a bold header, a description, a footer).
class TScreenTip {
public:
    QString Header;
    QString Description;
    QString Footer;
    // The tool-tip text Qt shows (rich text).
    QString ToolTipHtml() const;
};

// Owns screen tips; items only point to them.
class TScreenTipRepository {
public:
    TScreenTip *Add();
    int Count() const { return int(FTips.size()); }
    TScreenTip *Item(int index) const { return FTips.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TScreenTip>> FTips;
};

// A command with texts, image and state, shared by the bar items bound to it.
class TBarAction : public QObject {
    Q_OBJECT
public:
    explicit TBarAction(QObject *owner);
    ~TBarAction() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &v);
    QString Hint() const { return FHint; }
    void SetHint(const QString &v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    int ShortCut() const { return FShortCut; }
    void SetShortCut(int v);
    QString HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString &v) { FHelpKeyword = v; }
    QString Category() const { return FCategory; }
    void SetCategory(const QString &v) { FCategory = v; }

    // Runs the command; false when nothing ran. The base runs OnExecute.
    virtual bool Execute();
    TNotifyEvent OnExecute;

signals:
    void Changed();

private:
    QString FCaption, FHint, FHelpKeyword, FCategory;
    int FImageIndex = -1;
    int FShortCut = 0;
    bool FEnabled = true, FVisible = true, FChecked = false;
};

// A list of actions of one window; while suspended its actions are not updated when idle.
class TBarActionList : public QObject {
    Q_OBJECT
public:
    explicit TBarActionList(QObject *owner) : QObject(owner) {}
    bool Suspended() const { return FSuspended; }
    void SetSuspended(bool v) { FSuspended = v; }
    void Add(TBarAction *action) { action->setParent(this); }

private:
    bool FSuspended = false;
};

// One named item of a bar manager. The shortcut is a Qt key combination as an integer (0: none).
class TBarItem : public QObject {
    Q_OBJECT
    friend class TBarManager;

public:
    TBarItem(TBarManager *manager, const QString &name);
    ~TBarItem() override;

    TBarManager *BarManager() const { return FManager; }
    QString Name() const { return objectName(); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &v);
    QString Hint() const { return FHint; }
    void SetHint(const QString &v);
    int ShortCut() const { return FShortCut; }
    void SetShortCut(int v);
    // The shortcut as the user reads it ("Ctrl+S"), empty without one.
    QString ShortCutText() const;
    TBarItemVisible Visible() const { return FVisible; }
    void SetVisible(TBarItemVisible v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    int LargeImageIndex() const { return FLargeImageIndex; }
    void SetLargeImageIndex(int v);
    qintptr Tag() const { return FTag; }
    void SetTag(qintptr v) { FTag = v; }
    // The item's own object (a record id of a category or report menu); kept with the item.
    const std::any &Data() const { return FData; }
    void SetData(std::any v) { FData = std::move(v); }
    // Index in the manager's categories, -1 for none.
    int Category() const { return FCategory; }
    void SetCategory(int v) { FCategory = v; }
    TScreenTip *ScreenTip() const { return FScreenTip; }
    void SetScreenTip(TScreenTip *tip);

    TBarAction *Action() const { return FAction; }
    void SetAction(TBarAction *action);

    // The item's own click code.
    TNotifyEvent OnClick;
    // Runs OnClick, or the action when there is no OnClick.
    virtual void Click();
    // What a click of the user does: Click() at once (a deferred button waits a turn).
    virtual void DoClick();

    QAction *QtAction() const { return FQtAction; }

    // The bars, sub-menus, pop-up menus and other containers that show this item, in the order
    // it was placed in them; containers already freed are left out. One item may show in many.
    QList<QObject *> LinkContainers() const;
    // Notes one more container showing the item (a container records each of its items once).
    void AddLinkContainer(QObject *container);

protected:
    TBarItem(TBarManager *manager, const QString &name, QAction *qtAction);
    virtual void ActionChanged();
    void UpdateToolTip();
    void UpdateIcon();

    TBarManager *FManager;
    QAction *FQtAction;

private:
    void Init();

    QString FCaption, FHint;
    int FShortCut = 0;
    TBarItemVisible FVisible = ivAlways;
    bool FEnabled = true;
    int FImageIndex = -1, FLargeImageIndex = -1, FCategory = -1;
    qintptr FTag = 0;
    std::any FData;
    TScreenTip *FScreenTip = nullptr;
    QList<QPointer<QObject>> FLinks;

protected:
    TBarAction *FAction = nullptr;
};

// A button; with the checked style it toggles its Down state on every click.
class TBarButton : public TBarItem {
    Q_OBJECT
public:
    TBarButton(TBarManager *manager, const QString &name);
    TBarButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TBarButtonStyle v);
    bool Down() const;
    void SetDown(bool v);

protected:
    void ActionChanged() override;

private:
    TBarButtonStyle FButtonStyle = bsDefault;
};

// A large button (caption under a large image) for the main commands of a bar.
class TBarLargeButton : public TBarButton {
    Q_OBJECT
public:
    TBarLargeButton(TBarManager *manager, const QString &name) : TBarButton(manager, name) {}
};

// A large button whose click waits one turn of the event loop after making the focused editor
// finish its edit, so a command reads what the user has just typed. Repeated clicks before that
// turn give one command.
class TBarDeferredLargeButton : public TBarLargeButton {
    Q_OBJECT
public:
    TBarDeferredLargeButton(TBarManager *manager, const QString &name);
    void DoClick() override;
    // How the focused editor finishes its edit; the default moves the focus away and back, which
    // makes Qt editors commit their value.
    static std::function<void()> &FinishEdit();

private:
    TMessenger *FMessages;
};

// A sub-menu whose entries are bar items; menus of categories and reports are filled at run time.
class TBarSubItem : public TBarItem {
    Q_OBJECT
public:
    TBarSubItem(TBarManager *manager, const QString &name);
    ~TBarSubItem() override;
    int ItemCount() const { return int(FItems.size()); }
    TBarItem *Item(int index) const { return FItems.at(index); }
    void AddItem(TBarItem *item, bool beginGroup = false);
    // Removes every entry and frees the entries' items.
    void Clear();
    QMenu *Menu() const { return FMenu; }
    // A list item lists strings rather than bar items; rules about sub-menus leave it out.
    virtual bool IsListItem() const { return false; }

private:
    friend class TBarItem;
    QMenu *FMenu;
    QList<TBarItem *> FItems;
};

// A sub-menu listing strings; a click on one reports its index. OnGetStrings runs just before
// the menu shows, so the owner can fill it with what is current.
class TBarListItem : public TBarSubItem {
    Q_OBJECT
public:
    TBarListItem(TBarManager *manager, const QString &name);
    bool IsListItem() const override { return true; }
    QStringList Strings() const { return FStrings; }
    void SetStrings(const QStringList &strings);
    std::function<void()> OnGetStrings;
    std::function<void(int index)> OnListClick;

private:
    void RebuildMenu();
    QStringList FStrings;
};

// A combo box in a bar.
class TBarCombo : public TBarItem {
    Q_OBJECT
public:
    TBarCombo(TBarManager *manager, const QString &name);
    // With a combo of the caller's (a combo whose entries carry objects); the item owns it.
    TBarCombo(TBarManager *manager, const QString &name, QComboBox *combo);
    QStringList Items() const;
    void SetItems(const QStringList &items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString Text() const;
    void SetText(const QString &text);
    // Called when the user picks another entry.
    TNotifyEvent OnChange;
    QComboBox *Combo() const { return FCombo; }

private:
    QComboBox *FCombo;
};

// A tool bar: named, with its items in order.
class TBar : public QObject {
    Q_OBJECT
public:
    TBar(TBarManager *manager, const QString &name, const QString &caption);
    ~TBar() override;
    QString Name() const { return objectName(); }
    QString Caption() const;
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    void AddItem(TBarItem *item, bool beginGroup = false);
    // Puts item before the one at index (at the end past the last).
    void InsertItem(int index, TBarItem *item);
    int ItemCount() const { return int(FItems.size()); }
    TBarItem *Item(int index) const { return FItems.at(index); }
    // The Qt tool bar; the window places it (in its layout or as a main-window tool bar).
    QToolBar *ToolBar() const { return FToolBarGuard ? FToolBar : nullptr; }

private:
    friend class TBarManager;
    friend class TBarItem;
    QToolBar *FToolBar;
    // The tool bar may be placed in a container that deletes it before the bar.
    QPointer<QObject> FToolBarGuard;
    QList<TBarItem *> FItems;
    bool FVisible = true;
};

// A pop-up menu of bar items; OnPopup runs just before it shows.
class TBarPopupMenu : public QObject {
    Q_OBJECT
public:
    TBarPopupMenu(TBarManager *manager, const QString &name);
    ~TBarPopupMenu() override;
    void AddItem(TBarItem *item, bool beginGroup = false);
    int ItemCount() const { return int(FItems.size()); }
    TBarItem *Item(int index) const { return FItems.at(index); }
    std::function<void(TBarPopupMenu *)> OnPopup;
    // Runs OnPopup, then shows the menu at a screen position without waiting for it.
    void Popup(const QPoint &globalPos);
    QMenu *Menu() const { return FMenu; }

private:
    friend class TBarItem;
    QMenu *FMenu;
    QList<TBarItem *> FItems;
};

// The bars, items and categories of one window or frame.
class TBarManager : public QObject {
    Q_OBJECT
public:
    // The owner (the window or frame) owns the manager and every item, bar and menu made with it.
    explicit TBarManager(QObject *owner, const QString &name = QStringLiteral("BarManager"));
    ~TBarManager() override;

    QObject *Owner() const { return parent(); }
    QWidget *OwnerWidget() const;

    TBar *AddBar(const QString &name, const QString &caption);
    int BarCount() const { return int(FBars.size()); }
    TBar *Bar(int index) const { return FBars.at(index); }
    TBar *BarByName(const QString &name) const;

    QStringList Categories() const { return FCategories; }
    void SetCategories(const QStringList &v) { FCategories = v; }

    // Every item made with this manager, in creation order.
    int ItemCount() const { return int(FItems.size()); }
    TBarItem *Item(int index) const { return FItems.at(index); }
    TBarItem *ItemByName(const QString &name) const; // ignores case; nullptr when none

    // Brackets many changes: the bars repaint what changed once, from the event loop. Nested
    // brackets count.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // The user's layout of the bars (which are shown); bars unknown to the stream keep theirs.
    QByteArray SaveToStream() const;
    void LoadFromStream(const QByteArray &data);
    // Every bar back to its state at creation (shown).
    void ResetBars();

    // The large image list in use (compared by identity) and how an image index becomes an icon.
    const QObject *LargeImages() const { return FLargeImages; }
    void SetLargeImages(const QObject *v) { FLargeImages = v; }
    std::function<QIcon(int imageIndex, bool large)> IconProvider;
    // Asks every item for its icon again (after the images changed, e.g. with the skin).
    void RefreshIcons();

    TScreenTipRepository &ScreenTips() { return FScreenTips; }

private:
    friend class TBarItem;
    friend class TBar;
    QList<TBar *> FBars;
    QList<TBarItem *> FItems;
    QStringList FCategories;
    int FUpdateCount = 0;
    const QObject *FLargeImages = nullptr;
    TScreenTipRepository FScreenTips;
};

// Runs ALier (a binding that may rename buttons, such as the action catalogue's) and gives the
// buttons back the captions and hints they had, on their action when they have one: a window
// whose buttons say more than the actions' short labels keeps its own texts.
void GarderTextesBoutons(const std::vector<TBarItem *> &ABoutons, const std::function<void()> &ALier);
