/*
 * Carries message numbers on Qt's own event queue and hands them back to one handler. Post, Send
 * and RemovePending go through EventType first, so a number out of range raises before anything is
 * queued, removed or handled. Posted numbers come back through event(), which calls OnMessage;
 * Send calls it directly.
 */
#include "platform/messenger/Messenger.h"

#include "platform/Exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace {

class TMessageEvent : public QEvent {
public:
    TMessageEvent(int type, int msg, qintptr w, qintptr l)
        : QEvent(QEvent::Type(type)), Msg(msg), WParam(w), LParam(l) {}
    int Msg;
    qintptr WParam;
    qintptr LParam;
};

} // namespace

TMessenger::TMessenger(QObject *AOwner) : QObject(AOwner) {}

TMessenger::~TMessenger() {
    QCoreApplication::removePostedEvents(this);
}

int TMessenger::EventType(int AMsg) {
    if (AMsg < 0 || AMsg > MaxMessage)
        throw Exception(QStringLiteral("Erreur interne : message privé hors limites (%1)").arg(AMsg));
    return QEvent::User + AMsg;
}

void TMessenger::Post(int AMsg, qintptr AWParam, qintptr ALParam) {
    const int type = EventType(AMsg);
    QCoreApplication::removePostedEvents(this, type);
    QCoreApplication::postEvent(this, new TMessageEvent(type, AMsg, AWParam, ALParam));
}

bool TMessenger::Send(int AMsg, qintptr AWParam, qintptr ALParam) {
    // Called for its range check alone; the type is not needed here.
    EventType(AMsg);
    return OnMessage ? OnMessage(AMsg, AWParam, ALParam) : false;
}

void TMessenger::RemovePending(int AMsg) {
    QCoreApplication::removePostedEvents(this, EventType(AMsg));
}

bool TMessenger::event(QEvent *e) {
    if (e->type() >= QEvent::User && e->type() <= QEvent::User + MaxMessage) {
        // Another sender's event may have a type in this range; it fails the cast and goes on to
        // QObject.
        if (auto *m = dynamic_cast<TMessageEvent *>(e)) {
            if (OnMessage)
                OnMessage(m->Msg, m->WParam, m->LParam);
            return true;
        }
    }
    return QObject::event(e);
}
