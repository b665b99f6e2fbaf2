// The hourglass of TWaitCursor, installed when the widgets library is loaded. The override cursor
// of the application stacks, so nested scopes restore the cursor once each.

#include "platform/Inscription.h"
#include "platform/WaitCursor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace {

bool HasScreen() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

const TInscription gInscription(
    [] {
        TWaitCursor::Installer(
            [] {
                if (HasScreen())
                    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            },
            [] {
                if (HasScreen())
                    QGuiApplication::restoreOverrideCursor();
            });
    },
    [] { TWaitCursor::Installer({}, {}); });

} // namespace
