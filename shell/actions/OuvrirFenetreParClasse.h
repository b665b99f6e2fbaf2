#pragma once
// Opening a window by the name of its class, for commands whose window lives in an area above the
// shell. Some of those windows are still to be written: they are listed here by name, and a
// command that opens one tells the user that the feature is coming. Any other name that nothing
// registered is a fault of the program, never passed off as a feature to come.

#include "framework/InfoParams.h"

#include <QtCore/QString>

class TVelmorDefinitionAction;

// Whether AClassName is one of the windows still to be written.
bool FenetreAVenir(const QString &AClassName);

// Opens the window class registered under AClassName through the window registry (AOut makes
// it a dialog whose parameters are read back; AMulti opens another window even when one shows
// the same record); true when it was opened. A window still to be written opens nothing and says
// nothing. Any other unregistered name opens nothing: the error goes to the error log and the
// user reads its French message. The registry's refusal ("Permission refusée") propagates.
bool OuvrirFenetreParClasse(const QString &AClassName, const TFillInfoParamsProc &AOut = {},
                            bool AMulti = false);

// The same for the handler of a catalogue action: a window still to be written shows the notice
// that the action's feature is coming.
bool OuvrirFenetreAction(const TVelmorDefinitionAction &ADefinition, const QString &AClassName,
                         const TFillInfoParamsProc &AOut = {}, bool AMulti = false);

// The same with a filler of the fresh parameters (AIn), run before the window is created.
bool OuvrirFenetreRemplie(const TVelmorDefinitionAction &ADefinition, const QString &AClassName,
                          const TFillInfoParamsProc &AIn, bool AMulti = false);
