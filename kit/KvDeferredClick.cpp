#include "kit/KvDeferredClick.h"

#include "platform/bars/Bars.h"

#include "kit/Kv7PropertiesStore.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/messenger/Messenger.h"

#include <QtCore/QDebug>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

void KvFinishFocusedEdit() {
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    // The inner control of an editor (the line of a date or spin editor) hands over to its editor.
    QWidget *target = focused;
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (auto *edit = dynamic_cast<TCustomEdit *>(w)) {
            target = edit->EditWidget();
            break;
        }
        if (w->isWindow())
            break;
    }
    // Leaving and re-entering the control runs its exit handling (Qt editors post their value and
    // Velmor editors validate it) while the user keeps the focus where it was.
    target->clearFocus();
    if (focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
}

namespace {
// The bar layer's deferred large buttons finish the focused edit the same way, editors included.
const TInscription gInscription([] { TBarDeferredLargeButton::FinishEdit() = KvFinishFocusedEdit; });
} // namespace

TKvDeferredClick::TKvDeferredClick(QObject *AOwner) : QObject(AOwner), FMessenger(new TMessenger(this)) {
    FMessenger->OnMessage = [this](int AMsg, qintptr, qintptr) {
        if (AMsg != DeferredClickMessage)
            return false;
        Run();
        return true;
    };
}

TKvDeferredClick::~TKvDeferredClick() = default;

void TKvDeferredClick::DoClick() {
    FPending = true;
    FMessenger->Post(DeferredClickMessage);
}

void TKvDeferredClick::Run() {
    FPending = false;
    try {
        KvFinishFocusedEdit();
        if (OnClick)
            OnClick();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TTextDragObject::AddItem(const QString &AText, const QVariant &AObject) {
    // Texts appended without an object before this one keep an invalid object.
    while (FObjects.size() < FItems.size())
        FObjects.append(QVariant());
    FItems.append(AText);
    FObjects.append(AObject);
    FImageMade = false;
}

QVariant TTextDragObject::Object(int i) const {
    return i >= 0 && i < FObjects.size() && i < FItems.size() ? FObjects.at(i) : QVariant();
}

Qt::CursorShape TTextDragObject::DragCursor(bool AAccepted) const {
    if (!AAccepted || FItems.isEmpty())
        return Qt::ForbiddenCursor;
    return FItems.size() > 1 ? Qt::DragCopyCursor : Qt::DragMoveCursor;
}

QPixmap TTextDragObject::DragImage() const {
    if (FItems.isEmpty())
        return {};
    if (FImageMade)
        return FImage;
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    int width = 0, height = 0;
    for (const QString &text : FItems) {
        width = std::max(width, fm.horizontalAdvance(text));
        height += fm.height() + 1;
    }
    QPixmap image(std::max(width, 1), std::max(height, 1));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    int y = 0;
    for (const QString &text : FItems) {
        painter.drawText(QRect(0, y, image.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
        y += fm.height() + 1;
    }
    painter.end();
    FImage = image;
    FImageMade = true;
    return FImage;
}
