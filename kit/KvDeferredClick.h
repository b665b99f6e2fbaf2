#pragma once
// Commands run from buttons that do not take the focus (ribbon buttons) would read an editor whose
// value the user has typed but not yet posted. TKvDeferredClick runs such a command one turn of the
// event loop later, after making the focused control finish its edit; clicks that come before that
// turn give one command. TTextDragObject carries the texts the user drags from one control to
// another, each with the object it stands for (a node's identity, say) when the source gave one:
// its cursor follows their number and its image shows them.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>
#include <functional>

class TMessenger;

// Makes the focused control finish its edit: a Velmor editor (or the inner control of one) posts
// and validates its value; any other control gets its focus-out handling. Nothing without focus.
void KvFinishFocusedEdit();

class TKvDeferredClick : public QObject {
public:
    // The private message of a deferred click.
    static constexpr int DeferredClickMessage = 0x8001;

    explicit TKvDeferredClick(QObject *AOwner = nullptr);
    ~TKvDeferredClick() override;

    // The command; its exceptions go to the application's exception handler.
    std::function<void()> OnClick;

    // A click of the user: queued once, run on a later turn after the focused edit is finished.
    void DoClick();
    // True while a click waits in the queue.
    bool Pending() const { return FPending; }

private:
    void Run();

    TMessenger *FMessenger = nullptr;
    bool FPending = false;
};

class TTextDragObject {
public:
    // The hot spot of the drag image.
    static constexpr QPoint DragHotSpot{0, 10};

    TTextDragObject() = default;

    // The texts. A text appended here directly has no object.
    QStringList &Items() { return FItems; }
    const QStringList &Items() const { return FItems; }
    // Appends a text with the object it stands for.
    void AddItem(const QString &AText, const QVariant &AObject);
    // The object of item i; an invalid value for a text without one or outside the items.
    QVariant Object(int i) const;

    // No-drop when refused or without text, multi-drag for several texts, drag for one.
    Qt::CursorShape DragCursor(bool AAccepted) const;
    // The texts one under the other (each line text height + 1); a null pixmap without text.
    QPixmap DragImage() const;

private:
    QStringList FItems;
    QList<QVariant> FObjects; // by position; may be shorter than FItems
    mutable QPixmap FImage;
    mutable bool FImageMade = false;
};
