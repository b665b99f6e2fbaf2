#pragma once
// Windows of the business areas (lists, records, account movements) that the document routines
// and commands open by the name of their class. Their units may not be in the program yet: such a
// window is then announced as a feature to come instead of being opened.

#include "framework/InfoParams.h"

#include <QtCore/QString>

// Opens the window class registered under AClassName through the window registry (AOut makes it
// a dialog whose parameters are read back after OK); true when it was opened. A class that
// nothing registered shows the notice that AFonction is not in this version yet and answers false.
bool OuvrirFenetreDocument(const QString &AClassName, const QString &AFonction,
                           const TFillInfoParamsProc &AIn, const TFillInfoParamsProc &AOut = {});
