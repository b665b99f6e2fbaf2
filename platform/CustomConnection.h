#pragma once
// Base of connection components: the Connected switch and its four events. Subclasses supply
// DoConnect, DoDisconnect and GetConnected.

#include <QtCore/QObject>
#include <functional>

class TCustomConnection : public QObject {
public:
    using TNotifyEvent = std::function<void(TCustomConnection *sender)>;

    explicit TCustomConnection(QObject *owner = nullptr) : QObject(owner) {}
    ~TCustomConnection() override = default;

    bool Connected() { return GetConnected(); }
    // Setting the value GetConnected already gives does nothing, except that False still
    // releases a link that broke by itself; otherwise runs the Before event, the work and the
    // After event.
    void SetConnected(bool value);

    TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

protected:
    virtual void DoConnect() = 0;
    virtual void DoDisconnect() = 0;
    virtual bool GetConnected() = 0;
    // A link that broke by itself: it reads as disconnected but still holds what disconnecting
    // releases.
    virtual bool GetLinkLost() { return false; }
};
