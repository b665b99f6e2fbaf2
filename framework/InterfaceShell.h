#pragma once
// What the window framework needs of the shell above it: binding a window's or frame's buttons to
// the action catalogue, whether the user's group hides purchase data, the application-wide zoom,
// placing a window re-created after a reload, the refusal text of a catalogue action and the
// recent items of the home page. The
// shell installs its implementation when it is loaded; without one the answers below are given
// (nothing bound, nothing hidden, no zoom, the group's forbidden actions read directly). Tests
// install a fake that overrides what they observe.

#include "platform/Guid.h"

#include <QtCore/QString>

class QObject;
class TFoBase;

class IInterfaceShell {
public:
    virtual ~IInterfaceShell() = default;

    // Binds the bar items a window or frame owns to the action catalogue.
    virtual void LierComposants(QObject *AOwner);
    // Whether the logged-in user's group hides purchase data.
    virtual bool MasquerAchat();
    // Asks the application for a new ZoomApplication.
    virtual void DemanderZoom(int ANewZoomApplication);
    // A window re-created after a reload (the shell puts it in its MDI area).
    virtual void FenetreRecreee(TFoBase *ANewWindow);
    // The refusal text when the group may not use a catalogue action; empty when allowed.
    virtual QString RefusActionFenetre(const QString &AIdAction);
    // A document about to be opened, noted among the user's recent items of the home page.
    virtual void NoterDocumentRecent(const TGUID &AId);
};

// Installs the implementation (null: back to the answers without a shell); answers the one it
// replaces. Main thread only.
IInterfaceShell *InstallerInterfaceShell(IInterfaceShell *AInterface);

// The installed implementation, or the one without a shell.
IInterfaceShell &InterfaceShell();
