#pragma once
// The shell's answers to what the lower layers ask of it: the session's questions and the
// group-rights loader (IInterfaceSession), and the framework's needs (IInterfaceShell). Both are
// installed while the shell is loaded. Tests derive from them to script one answer and keep the
// others.

#include "data/InterfaceSession.h"
#include "framework/InterfaceShell.h"

class TInterfaceSessionShell : public IInterfaceSession {
public:
    // A warning with Yes and No through the prompts service.
    bool Confirmer(const QString &AQuestion) override;
    // The folder dialog.
    bool ChoisirRepertoire(QObject *AOwner, QString &APath) override;
    // The list of the exercises the group may see, opened modally.
    bool ChoisirExercice(const TGUID &ACurrent, TGUID &AChosen) override;
    // The shell's access manager; main-window buttons it could not convert to actions are
    // written to "droits-conversion.log" of the log folder.
    void ChargerDroitsGroupe(TKvPgDataBase &ADatabase, const TGUID &AIdGroupe) override;
    // The password window, then the dossier-choice window.
    bool DemanderMotDePasse(QString &AUsername, QString &APassword) override;
    bool ChoisirDossier(const std::vector<int32_t> &ADossiers, int32_t &AChoisi) override;
};

class TInterfaceShellVelmor : public IInterfaceShell {
public:
    // The action catalogue's binding.
    void LierComposants(QObject *AOwner) override;
    // The session user's purchase-data flag.
    bool MasquerAchat() override;
    // The main window's zoom, when there is a main window.
    void DemanderZoom(int ANewZoomApplication) override;
    // A tab of the main window's MDI area.
    void FenetreRecreee(TFoBase *ANewWindow) override;
    // The catalogue's own check of the action (and of the right it names), with its title.
    QString RefusActionFenetre(const QString &AIdAction) override;
    // The home page's recent items.
    void NoterDocumentRecent(const TGUID &AId) override;
};
