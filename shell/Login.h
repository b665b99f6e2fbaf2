#pragma once
// The login against the parameter database: user name and password, up to three tries, then the
// choice among the dossiers the pair opens. The administrator names ("ADMIN", "postgres", any
// case) with the parameter database's administrator password make an administrator session that
// opens no dossier. The two questions go through the session's interface (InterfaceSession), whose
// shell implementation opens the password and dossier-choice windows; tests install a fake.

#include "data/KvSession.h"

#include <QtCore/QString>

// One login run on the session.
class TLogin {
public:
    static constexpr int NombreEssais = 3;

    // ARelogin: a dossier is open and stays open when the login fails, so an unreachable
    // parameter database fails the login instead of stopping the program.
    TLogin(TInfoUserDossier &ASession, bool ARelogin);

    // Runs the login; true when a dossier was chosen or the administrator logged in.
    bool GetUserPassword();
    int EssaisRestants() const { return FEssais; }

private:
    bool TestPassWord();
    // One try less, and the user is told so.
    void EchecEssai();
    bool DemanderPaire();
    bool ChoisirDossier(int32_t &AChoisi);

    TInfoUserDossier &FSession;
    bool FRelogin;
    int FEssais = NombreEssais;
    QString Fdefusername;
    TKvArrayInteger FCodedossiers;
};

// True for "ADMIN" and "postgres" in any case.
bool EstNomAdministrateur(const QString &AUsername);
