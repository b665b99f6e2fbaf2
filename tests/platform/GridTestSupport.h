#pragma once
// Helpers of the grid tests: an error sink that records what would be logged and shown, and the
// navigator's buttons by their hint.

#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QStringList>
#include <QtWidgets/QToolButton>

// Installed while it lives; the messages the user would see in Shown, the logged ones in Logged.
class TRecordingSink : public IErrorSink {
public:
    TRecordingSink() { FPrevious = ErrorSink::Installer(this); }
    ~TRecordingSink() override { ErrorSink::Installer(FPrevious); }
    void Journaliser(const std::exception &E, const QString &AContexte) override {
        Logged << AContexte + QStringLiteral(" : ") + MessageException(E);
    }
    void Traiter(const std::exception *E) override {
        Shown << (E ? MessageException(*E) : QStringLiteral("?"));
    }
    QStringList Shown, Logged;

private:
    IErrorSink *FPrevious = nullptr;
};

// The navigator button whose hint is AHint ("Ajouter", "Supprimer", "Valider" …).
inline QToolButton *NavigatorButton(TGridTableView &AView, const char *AHint) {
    for (QToolButton *b : AView.findChildren<QToolButton *>())
        if (b->property("hintText").toString() == QString::fromUtf8(AHint))
            return b;
    return nullptr;
}
