#pragma once
// The shapes that the command units' handlers take: a window opened by the name of its class
// with its fresh parameters filled first, and the three document lists that the sales, purchase
// and charges commands share (order follow-up, schedules, document links). A window whose unit
// is not in the program yet answers with the notice that the action's feature is coming.

#include "framework/InfoParams.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QString>

// Whether the window registry opens another window even when one shows the same thing.
enum class TFenetreMulti {
    Non, // never
    Ctrl // while the Ctrl key is held
};

// A handler opening the window class AClasse, its parameters filled by AFiller.
TVelmorExecution CommandeFenetre(const QString &AClasse, TFillInfoParamsProc AFiller = {},
                                 TFenetreMulti AMulti = TFenetreMulti::Non);
// A filler that sets the operation code.
TFillInfoParamsProc RemplirTypeOper(int32_t ATypeOper);

// The order follow-up list of sales (1) or purchase (2) orders.
void OuvrirSuiviCommandes(const TVelmorDefinitionAction &ADefinition, int ATypeCli);
// The schedules of clients (1) or suppliers (2).
void OuvrirEcheanciers(const TVelmorDefinitionAction &ADefinition, int ATypeCli);
// The document links of the comma-separated link types, under a title; the operation code is
// the first type (0 when it is not a number).
void OuvrirListeLiaisons(const TVelmorDefinitionAction &ADefinition, const QString &ATypesLiens,
                         const QString &ATitre);
