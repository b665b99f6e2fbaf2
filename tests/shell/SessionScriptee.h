#pragma once
// The shell's session answers with the login questions scripted (refused when no script is set),
// installed for the life of the object.

#include "shell/SessionWiring.h"
#include "tests/support/Fakes.h"

#include <functional>

class TSessionScriptee : public TInterfaceSessionShell {
public:
    std::function<bool(QString &AUsername, QString &APassword)> MotDePasse;
    std::function<bool(const std::vector<int32_t> &ADossiers, int32_t &AChoisi)> Dossier;

    bool DemanderMotDePasse(QString &AUsername, QString &APassword) override {
        return MotDePasse && MotDePasse(AUsername, APassword);
    }
    bool ChoisirDossier(const std::vector<int32_t> &ADossiers, int32_t &AChoisi) override {
        return Dossier && Dossier(ADossiers, AChoisi);
    }

private:
    TInstallation<IInterfaceSession, InstallerInterfaceSession> FInstallee{this};
};
