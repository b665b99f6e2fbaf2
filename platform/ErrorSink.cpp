/*
 * Routes reports to the installed sink or, when there is none, to qWarning. The pointer is atomic
 * because a report may come from another thread while the sink is being replaced.
 */
#include "platform/ErrorSink.h"

#include "platform/Exception.h"

#include <QtCore/QDebug>
#include <atomic>

namespace {
std::atomic<IErrorSink *> gSink{nullptr};
}

namespace ErrorSink {

// Nothing here deletes a sink; the old one must outlive calls already running on it.
IErrorSink *Installer(IErrorSink *ASink) {
    return gSink.exchange(ASink);
}

IErrorSink *Courant() {
    return gSink.load();
}

void Journaliser(const std::exception &E, const QString &AContexte) {
    try {
        if (IErrorSink *sink = gSink.load()) {
            sink->Journaliser(E, AContexte);
            return;
        }
        qWarning().noquote() << AContexte << ":" << MessageException(E);
    } catch (...) {
        qWarning("ErrorSink: the report of an error could not be written");
    }
}

void Traiter(const std::exception *E) {
    try {
        if (IErrorSink *sink = gSink.load()) {
            sink->Traiter(E);
            return;
        }
        qWarning().noquote() << (E ? MessageException(*E)
                                   : QStringLiteral("Erreur interne : exception inconnue"));
    } catch (...) {
        qWarning("ErrorSink: an error could not be shown");
    }
}

} // namespace ErrorSink
