#pragma once
// The private message queue of one receiver (a frame, a window): work that must wait until the
// current event is over is posted here as a message number with two arguments and handled on a
// later turn of the event loop. Each message number travels as its own QEvent type, so posting a
// number first removes a copy still queued for this receiver: several posts before the loop
// turns give one delivery, with the last arguments.

#include <QtCore/QObject>
#include <functional>

class TMessenger : public QObject {
public:
    // Highest message number a messenger carries.
    static constexpr int MaxMessage = 0xFFFF - 1000;

    explicit TMessenger(QObject *AOwner = nullptr);
    ~TMessenger() override;

    // Handles one message; true when it was handled. Unhandled messages are dropped.
    std::function<bool(int AMsg, qintptr AWParam, qintptr ALParam)> OnMessage;

    // Removes a queued copy of AMsg, then queues it.
    void Post(int AMsg, qintptr AWParam = 0, qintptr ALParam = 0);
    // Handles AMsg at once (a queued copy stays queued); answers what the handler answered.
    bool Send(int AMsg, qintptr AWParam = 0, qintptr ALParam = 0);
    // Removes a queued copy of AMsg.
    void RemovePending(int AMsg);

    // The event type that carries a message number (raises for a number out of range).
    static int EventType(int AMsg);

protected:
    bool event(QEvent *e) override;
};
