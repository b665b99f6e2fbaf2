#pragma once
// What the session of the data layer asks of the program above it: the user's answers (a
// confirmation, a folder, an exercise, the login pair and dossier), and the loading of a group's
// rights by the shell's access manager. The shell installs its implementation when it is loaded;
// without one, the answers below are given (every question refused, no right granted), so the
// data layer runs alone in tests. Tests install a fake that overrides what they script.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <cstdint>
#include <vector>

class QObject;
class TKvPgDataBase;

class IInterfaceSession {
public:
    virtual ~IInterfaceSession() = default;

    // A warning with Yes and No buttons; true for Yes.
    virtual bool Confirmer(const QString &AQuestion);
    // An existing folder picked from APath; true with APath replaced when confirmed.
    virtual bool ChoisirRepertoire(QObject *AOwner, QString &APath);
    // The exercises the group may see; true with the one picked (false: keep the current).
    virtual bool ChoisirExercice(const TGUID &ACurrent, TGUID &AChosen);
    // Loads the rights of a group and makes them the session's; raises when they cannot be read
    // (without a shell: no right is granted and the opening stops with that reason).
    virtual void ChargerDroitsGroupe(TKvPgDataBase &ADatabase, const TGUID &AIdGroupe);
    // The login pair: AUsername holds the name to show and receives the typed one; false:
    // cancelled.
    virtual bool DemanderMotDePasse(QString &AUsername, QString &APassword);
    // Which of the dossiers the login pair opens; false: cancelled.
    virtual bool ChoisirDossier(const std::vector<int32_t> &ADossiers, int32_t &AChoisi);
};

// Installs the implementation (null: back to the answers without a shell); answers the one it
// replaces. Main thread only.
IInterfaceSession *InstallerInterfaceSession(IInterfaceSession *AInterface);

// The installed implementation, or the one without a shell.
IInterfaceSession &InterfaceSession();
