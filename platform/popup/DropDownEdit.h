#pragma once
// The drop-down editor of the pickers: a text editor with buttons at its end (the drop-down
// arrow first) and a resizable pop-up frame under it. The frame closes with a reason (Enter, Tab
// or Cancel); a click outside it or Escape cancels. While the frame is open the editor keeps the
// keyboard: keys pressed in the frame come back to the editor, which gives the navigation keys to
// the frame's control and keeps typing into its own text.

#include "platform/editors/Editors.h"

#include <QtCore/QSize>
#include <QtWidgets/QFrame>
#include <functional>

class QHBoxLayout;
class QSizeGrip;
class QVBoxLayout;
class TKvDropDownEdit;

enum class TDropDownCloseReason { Unknown, Enter, Tab, Cancel, Close };

// The pop-up frame: a client area for the picker's control and, at the bottom, the system
// panel holding the size grip (shown while the frame is sizeable).
class TKvDropDownWindow : public QFrame {
public:
    explicit TKvDropDownWindow(TKvDropDownEdit *AEdit);

    TKvDropDownEdit *Edit() const { return FEdit; }
    QVBoxLayout *ClientLayout() const { return FClientLayout; }
    QWidget *SysPanel() const { return FSysPanel; }
    void SetSizeable(bool v);
    bool Sizeable() const { return FSizeable; }

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class TKvDropDownEdit;
    TKvDropDownEdit *FEdit;
    bool FPassing = false; // a key on its way to the frame's control, not back to the editor
    QVBoxLayout *FClientLayout;
    QWidget *FSysPanel;
    QSizeGrip *FGrip;
    bool FSizeable = true;
};

class TKvDropDownEdit : public TKvButtonEdit {
public:
    explicit TKvDropDownEdit(QWidget *parent = nullptr);
    ~TKvDropDownEdit() override;

    // Made when first needed: most choosers of a window are never opened.
    TKvDropDownWindow *PopupWindow() const;
    bool DroppedDown() const { return FDroppedDown; }
    // Opens the frame (nothing while read-only, already open, or when CanDropDown refuses).
    void DropDown();
    // Closes the frame with a reason; the choice is handled by DoCloseUp before the frame hides.
    void CloseUp(TDropDownCloseReason AReason);
    TDropDownCloseReason CloseReason() const { return FCloseReason; }

    // The index of the drop-down arrow among the buttons (always the first).
    static constexpr int DropDownButton = 0;
    // The frame's smallest size; its size when the picker prefers none.
    QSize PopupMinSize() const { return FPopupMinSize; }
    void SetPopupMinSize(const QSize &v) { FPopupMinSize = v; }
    bool PopupSizeable() const { return PopupWindow()->Sizeable(); }
    void SetPopupSizeable(bool v) { PopupWindow()->SetSizeable(v); }
    // Left edges of editor and frame line up (true) or right edges do.
    bool PopupAlignLeft() const { return FPopupAlignLeft; }
    void SetPopupAlignLeft(bool v) { FPopupAlignLeft = v; }
    // A printable key opens the frame before it reaches the text.
    bool ImmediateDropDownWhenKeyPressed() const { return FImmediateDropDown; }
    void SetImmediateDropDownWhenKeyPressed(bool v) { FImmediateDropDown = v; }

    // A key for the editor: while the frame is open, also a key pressed in the frame.
    void HandleKey(QKeyEvent *e);

protected:
    // Hooks of the pickers.
    virtual bool CanDropDown() { return true; }
    // Before the frame shows: fill it.
    virtual void InitPopup() {}
    // The frame is shown.
    virtual void PopupShown() {}
    // The frame's size for this opening (the minimum size by default).
    virtual QSize PreferredPopupSize() { return FPopupMinSize; }
    // The choice for this reason, while the frame is still visible.
    virtual void DoCloseUp(TDropDownCloseReason) {}
    // The frame has closed.
    virtual void PopupClosed(TDropDownCloseReason) {}
    // A key while the frame is open; true when it was consumed.
    virtual bool DropDownKey(QKeyEvent *) { return false; }
    // A button other than the arrow was clicked.
    virtual void ButtonClick(int) {}
    // A key about to reach the text (the frame open or not).
    virtual void TextKey(QKeyEvent *) {}

    // Gives a key to a control of the frame.
    void SendKeyToPopup(QWidget *ATarget, int AKey, Qt::KeyboardModifiers AModifiers);
    // Runs a user action: a failure is reported to the user, never thrown into the event loop.
    void UserAction(const std::function<void()> &AAction);

    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    friend class TKvDropDownWindow;
    void PlacePopup(const QSize &ASize);
    void PopupHidden();

    mutable TKvDropDownWindow *FPopup = nullptr;
    TDropDownCloseReason FCloseReason = TDropDownCloseReason::Unknown;
    QSize FPopupMinSize{100, 60};
    bool FDroppedDown = false;
    bool FClosing = false;
    bool FPopupAlignLeft = true;
    bool FImmediateDropDown = true;
};
