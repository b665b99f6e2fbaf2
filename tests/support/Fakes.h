#pragma once
// Fakes of the interfaces the lower layers reach the program through: an error sink that records
// every report, and a guard that installs a fake interface for the life of a test.

#include "platform/ErrorSink.h"
#include "platform/Exception.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Installs AImpl through the interface's installer for the life of the object, then puts back
// the implementation it replaced:  TInstallation<IInterfaceSession, InstallerInterfaceSession>.
template <class I, I *(*Installer)(I *)> class TInstallation {
public:
    explicit TInstallation(I *AImpl) : FAvant(Installer(AImpl)) {}
    ~TInstallation() { Installer(FAvant); }
    TInstallation(const TInstallation &) = delete;
    TInstallation &operator=(const TInstallation &) = delete;

private:
    I *FAvant;
};

// The error sink of a test: records what would be logged (Journaliser) and what the handler
// would log and show (Traiter, context "--"). Installed while it lives.
class TErreursEnregistrees : public IErrorSink {
public:
    struct TRapport {
        QString Message;
        QString Contexte;
        bool Montre = false; // the application's handler would show it
    };

    TErreursEnregistrees() : FAvant(ErrorSink::Installer(this)) {}
    ~TErreursEnregistrees() override { ErrorSink::Installer(FAvant); }
    TErreursEnregistrees(const TErreursEnregistrees &) = delete;
    TErreursEnregistrees &operator=(const TErreursEnregistrees &) = delete;

    void Journaliser(const std::exception &E, const QString &AContexte) override {
        Rapports.append({MessageException(E), AContexte, false});
    }
    void Traiter(const std::exception *E) override {
        Rapports.append({E ? MessageException(*E) : QStringLiteral("Erreur interne : exception inconnue"),
                         QStringLiteral("--"), true});
    }

    // The messages the handler would have shown, in order.
    QStringList Montres() const {
        QStringList r;
        for (const TRapport &x : Rapports)
            if (x.Montre)
                r << x.Message;
        return r;
    }
    void Clear() { Rapports.clear(); }

    QList<TRapport> Rapports;

private:
    IErrorSink *FAvant;
};
