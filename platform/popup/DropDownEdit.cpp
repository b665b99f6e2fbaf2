/*
 * Runs a text editor with a pop-up frame that opens and closes while typing stays in the editor.
 * DropDown fills, sizes and places the frame, then shows it. Keys pressed in the frame are caught
 * by its application-wide filter and sent to HandleKey, which offers them to the picker's hook
 * before closing the frame or editing the text. Closing starts either in CloseUp or, from the
 * frame's hide event, in PopupHidden; the shared flags FDroppedDown and FClosing keep one closing
 * from running the hooks twice.
 */
#include "platform/popup/DropDownEdit.h"

#include "platform/ErrorSink.h"
#include "platform/theme/IconesPartagees.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// Frame

TKvDropDownWindow::TKvDropDownWindow(TKvDropDownEdit *AEdit) : QFrame(AEdit, Qt::Popup), FEdit(AEdit) {
    setFrameShape(QFrame::StyledPanel);
    // The frame is a window of its own, and Qt passes the parent's font and palette on to a window
    // only with this attribute.
    setAttribute(Qt::WA_WindowPropagation);
    // The editor keeps the text cursor: the frame hands its focus on to it.
    setFocusProxy(AEdit);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    FClientLayout = new QVBoxLayout;
    FClientLayout->setContentsMargins(0, 0, 0, 0);
    FClientLayout->setSpacing(0);
    // Stretch 1 gives the client area all the extra height; the grip's panel keeps its own.
    l->addLayout(FClientLayout, 1);
    FSysPanel = new QWidget(this);
    auto *sl = new QHBoxLayout(FSysPanel);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addStretch(1);
    FGrip = new QSizeGrip(FSysPanel);
    sl->addWidget(FGrip, 0, Qt::AlignRight | Qt::AlignBottom);
    l->addWidget(FSysPanel);
}

void TKvDropDownWindow::SetSizeable(bool v) {
    FSizeable = v;
    FSysPanel->setVisible(v);
}

void TKvDropDownWindow::showEvent(QShowEvent *e) {
    // Undoes what mousePressEvent may have set at the previous closing, so that the next outside
    // click is replayed to the widget under it.
    setAttribute(Qt::WA_NoMouseReplay, false);
    QFrame::showEvent(e);
    // A filter on the application sees the events of all widgets, so it stays installed only while
    // the frame is shown.
    qApp->installEventFilter(this);
}

void TKvDropDownWindow::hideEvent(QHideEvent *e) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(e);
    // Reached on every hide; when CloseUp did the hiding, PopupHidden finds FDroppedDown already
    // false and returns.
    FEdit->PopupHidden();
}

void TKvDropDownWindow::mousePressEvent(QMouseEvent *e) {
    // A press on the editor only closes the frame: replayed, it would reach the arrow and open
    // the frame again.
    if (!rect().contains(e->position().toPoint()) &&
        FEdit->rect().contains(FEdit->mapFromGlobal(e->globalPosition().toPoint())))
        setAttribute(Qt::WA_NoMouseReplay);
    // The base handler closes a pop-up pressed outside its rectangle, so the replay attribute has
    // to be set before this call.
    QFrame::mousePressEvent(e);
}

bool TKvDropDownWindow::eventFilter(QObject *watched, QEvent *e) {
    // Keys pressed anywhere in the frame belong to the editor.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        auto *w = qobject_cast<QWidget *>(watched);
        // FPassing lets through the keys that SendKeyToPopup sends down; without it they would
        // come straight back to HandleKey.
        if (!FPassing && w && (w == this || isAncestorOf(w))) {
            if (e->type() == QEvent::KeyPress)
                FEdit->UserAction([&] { FEdit->HandleKey(static_cast<QKeyEvent *>(e)); });
            else
                e->accept();
            // An accepted ShortcutOverride makes Qt deliver the key as a normal KeyPress instead
            // of firing a shortcut, and that KeyPress then takes the branch above.
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Editor

TKvDropDownEdit::TKvDropDownEdit(QWidget *parent) : TKvButtonEdit(parent) {
    // a window's filters hold a dozen choosers: the arrow is shared
    AddButton(QStringLiteral("Ouvrir la liste"), IconesPartagees::Standard(style(), QStyle::SP_ArrowDown));
    OnButtonClick = [this](QObject *, int AIndex) {
        UserAction([this, AIndex] {
            if (AIndex != DropDownButton)
                ButtonClick(AIndex);
            else if (FDroppedDown)
                CloseUp(TDropDownCloseReason::Cancel);
            else
                DropDown();
        });
    };
}

TKvDropDownEdit::~TKvDropDownEdit() {
    FClosing = true; // the frame goes with its parent: no choice while destroying
    if (FPopup)
        qApp->removeEventFilter(FPopup);
}

TKvDropDownWindow *TKvDropDownEdit::PopupWindow() const {
    // FPopup is mutable so that this const getter can create the frame; even reading PopupSizeable
    // creates it.
    if (!FPopup)
        FPopup = new TKvDropDownWindow(const_cast<TKvDropDownEdit *>(this));
    return FPopup;
}

void TKvDropDownEdit::DropDown() {
    if (FDroppedDown || ReadOnly() || !CanDropDown())
        return;
    // The order matters: the frame is filled first, so that PreferredPopupSize can measure its
    // content, and it is placed before it shows.
    InitPopup();
    FCloseReason = TDropDownCloseReason::Unknown;
    QSize size = PreferredPopupSize();
    // Takes the larger value of each dimension: a preferred 80x200 with a minimum of 100x60 gives
    // 100x200.
    size = size.expandedTo(FPopupMinSize);
    PlacePopup(size);
    FDroppedDown = true;
    PopupWindow()->show();
    PopupShown();
}

void TKvDropDownEdit::PlacePopup(const QSize &ASize) {
    const QPoint below = mapToGlobal(QPoint(0, height()));
    QPoint pos = below;
    if (!FPopupAlignLeft)
        pos.setX(mapToGlobal(QPoint(width(), 0)).x() - ASize.width());
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        // Flips above the editor only if the frame overflows below and fits above. With the
        // editor's top at 1000, its height 24, a frame 200 high and a screen from 0 to 1079, 1224
        // is too low and 800 fits, so y becomes 800. If neither side has room it stays below.
        if (pos.y() + ASize.height() > avail.bottom() &&
            mapToGlobal(QPoint(0, 0)).y() - ASize.height() >= avail.top())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - ASize.height());
        // The inner max keeps the upper bound from falling under the lower one, which std::clamp
        // requires; a frame wider than the screen starts at its left edge.
        pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() - ASize.width())));
    }
    PopupWindow()->setGeometry(QRect(pos, ASize));
}

void TKvDropDownEdit::CloseUp(TDropDownCloseReason AReason) {
    if (!FDroppedDown || FClosing)
        return;
    FCloseReason = AReason;
    // Makes a nested CloseUp or PopupHidden return at once while the hooks run.
    FClosing = true;
    // The choice may tell the user something: while its box is up, the grid that owns this
    // editor can close it, and nothing of it may be touched afterwards.
    const QPointer<TKvDropDownEdit> self(this);
    // Clears FClosing on every way out, exceptions included, unless the editor is gone. If
    // DoCloseUp throws, the frame stays open and can be closed again.
    struct Reset {
        const QPointer<TKvDropDownEdit> &edit;
        ~Reset() {
            if (edit)
                edit->FClosing = false;
        }
    } reset{self};
    DoCloseUp(AReason);
    if (!self)
        return;
    // Cleared after the choice but before hiding, so DoCloseUp still sees an open frame and the
    // hide event does not count as a cancel.
    FDroppedDown = false;
    PopupWindow()->hide();
    if (!self)
        return;
    PopupClosed(AReason);
}

void TKvDropDownEdit::PopupHidden() {
    // Hidden by a click outside the frame (or by the window system): a cancel.
    if (!FDroppedDown || FClosing)
        return;
    FCloseReason = TDropDownCloseReason::Cancel;
    FClosing = true;
    const QPointer<TKvDropDownEdit> self(this);
    struct Reset {
        const QPointer<TKvDropDownEdit> &edit;
        ~Reset() {
            if (edit)
                edit->FClosing = false;
        }
    } reset{self};
    // Unlike in CloseUp, the frame is already off the screen when the hook runs here.
    DoCloseUp(TDropDownCloseReason::Cancel);
    if (!self)
        return;
    FDroppedDown = false;
    PopupClosed(TDropDownCloseReason::Cancel);
}

void TKvDropDownEdit::HandleKey(QKeyEvent *e) {
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (FDroppedDown) {
        // The picker has first refusal, so it can use Enter or Escape itself before they close the
        // frame.
        if (DropDownKey(e))
            return;
        if (!alt) {
            switch (e->key()) {
            case Qt::Key_Escape:
                CloseUp(TDropDownCloseReason::Cancel);
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                CloseUp(TDropDownCloseReason::Enter);
                return;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                CloseUp(TDropDownCloseReason::Tab);
                return;
            default:
                break;
            }
        }
    } else {
        if (e->key() == Qt::Key_F4 || (alt && e->key() == Qt::Key_Down)) {
            DropDown();
            return;
        }
        // Opens the frame and falls through, so the typed character still reaches the text: "a"
        // opens and is inserted, while Ctrl+A or Backspace opens nothing.
        if (FImmediateDropDown && !ReadOnly() && !e->text().isEmpty() && e->text().at(0).isPrint() &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            DropDown();
    }
    TextKey(e);
    // Calls QLineEdit directly, as this class's own keyPressEvent would lead back here.
    QLineEdit::keyPressEvent(e);
}

void TKvDropDownEdit::keyPressEvent(QKeyEvent *e) {
    UserAction([&] { HandleKey(e); });
}

void TKvDropDownEdit::SendKeyToPopup(QWidget *ATarget, int AKey, Qt::KeyboardModifiers AModifiers) {
    QKeyEvent ev(QEvent::KeyPress, AKey, AModifiers);
    // sendEvent returns after the key is handled, so the flag covers just this delivery and the
    // event can live on the stack. The guard resets the flag even if a handler throws.
    PopupWindow()->FPassing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FPopup->FPassing};
    QCoreApplication::sendEvent(ATarget, &ev);
}

void TKvDropDownEdit::UserAction(const std::function<void()> &AAction) {
    // Qt does not support exceptions leaving an event handler, so those derived from
    // std::exception end here.
    try {
        AAction();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

bool TKvDropDownEdit::event(QEvent *e) {
    // Tab would move the focus before reaching the key handler: with the frame open it chooses.
    if (FDroppedDown && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            UserAction([&] { HandleKey(ke); });
            // Reported as handled, so QWidget does not also move the focus; with the frame closed,
            // Tab keeps its usual role.
            return true;
        }
    }
    return TKvButtonEdit::event(e);
}
