#pragma once
// The login against the parameter database: user name and password, up to three tries, then the
// choice among the dossiers the pair opens. The administrator names ("ADMIN", "postgres", any
// case) with the parameter database's administrator password make an administrator session that
// opens no dossier. The two questions go through the hooks below so the sequence runs without a
// window (tests answer them); empty hooks open the password and dossier-choice windows.

#include "data/KvSession.h"

#include <QtCore/QString>
#include <functional>

// Asks the pair: AUsername holds the name to show and receives the typed one; false: cancelled.
using TDemandeMotDePasse = std::function<bool(QString &AUsername, QString &APassword)>;
// Asks which of the dossiers to open; false: cancelled.
using TChoixDossierLogin = std::function<bool(const TKvArrayInteger &ADossiers, int32_t &AChoisi)>;

extern TDemandeMotDePasse DemandeMotDePasse;
extern TChoixDossierLogin ChoixDossierLogin;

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
