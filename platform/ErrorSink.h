#pragma once
// The one place failures go. Code that catches an exception and goes on (a menu that could not be
// filled, a setting that could not be read) hands it to Journaliser with its context; the slot or
// handler at the boundary of a user action hands it to Traiter, which logs it and shows its French
// message. The shell installs the sink that writes the error log and shows the message through the
// prompts service; until then (and in tests that install nothing) reports go to qWarning, so a
// failure is never silent.

#include <QtCore/QString>
#include <exception>

class IErrorSink {
public:
    virtual ~IErrorSink() = default;
    // Appends the report of E with its context to the error log. Must not raise; may be called
    // from any thread (the notification listener logs a payload it cannot read).
    virtual void Journaliser(const std::exception &E, const QString &AContexte) = 0;
    // The application's handler: the report (context "--"), then the message shown to the user.
    // E is null for an exception that is not a std::exception. Must not raise; main thread only.
    virtual void Traiter(const std::exception *E) = 0;
};

namespace ErrorSink {
// Installs the sink (null: back to qWarning); answers the one it replaces. Main thread only.
IErrorSink *Installer(IErrorSink *ASink);
IErrorSink *Courant();

// Logs E with its context and goes on. Never raises.
void Journaliser(const std::exception &E, const QString &AContexte);
// Logs and shows E (null: an unknown exception). Never raises.
void Traiter(const std::exception *E);
} // namespace ErrorSink

// Runs f; an exception is logged with AContexte and the caller goes on. For work whose failure
// must not stop what follows (filling one menu among many).
template <typename F> bool JournaliserEchec(const QString &AContexte, F &&f) {
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, AContexte);
    }
    return false;
}

// Runs a user's action (a click, a changed filter); its failure reaches the application's handler
// instead of escaping into Qt.
template <typename F> void TraiterAction(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}
