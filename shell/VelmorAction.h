#pragma once
// The objects that binding creates for a bar item: the action that routes its click through the
// registry's right check, and the click relay of items that keep their own click code.

#include "platform/bars/Bars.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QPointer>

// The action bound to a bar item: runs the registered handler after the right check, or the
// item's own click code when no handler is registered.
class TVelmorAction : public TBarAction {
    Q_OBJECT
public:
    TVelmorAction(TVelmorRegistreActions *registre, const TVelmorDefinitionAction *definition,
                  TBarItem *bouton, QObject *owner);
    bool Execute() override;

    const TVelmorDefinitionAction *Definition() const { return FDefinition; }
    TBarItem *Bouton() const { return FBouton; }

    TVelmorExecution FExecution;
    TVelmorExecutionBouton FExecutionBouton;

private:
    TVelmorRegistreActions *FRegistre;
    const TVelmorDefinitionAction *FDefinition;
    QPointer<TBarItem> FBouton;
    bool FEnCours = false; // the item's own click is running
};

// The click of a checked-style item bound to a button handler: checks the right, then runs it.
class TVelmorDeclencheur : public QObject {
    Q_OBJECT
public:
    TVelmorDeclencheur(TVelmorRegistreActions *registre, const TVelmorDefinitionAction *definition,
                       TVelmorExecutionBouton execution, QObject *owner);
    void Clic(QObject *Sender);

private:
    TVelmorRegistreActions *FRegistre;
    const TVelmorDefinitionAction *FDefinition;
    TVelmorExecutionBouton FExecution;
};
