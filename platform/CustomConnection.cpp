/*
 * Wraps the subclass's connect or disconnect work between its two events; an exception from any
 * step skips the steps after it.
 */
#include "platform/CustomConnection.h"

void TCustomConnection::SetConnected(bool value) {
    if (value == GetConnected() && (value || !GetLinkLost()))
        return;
    if (value) {
        if (BeforeConnect)
            BeforeConnect(this);
        DoConnect();
        if (AfterConnect)
            AfterConnect(this);
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect(this);
        DoDisconnect();
        if (AfterDisconnect)
            AfterDisconnect(this);
    }
}
