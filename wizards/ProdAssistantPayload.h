#pragma once
// The parts of the production set-up payload that need more than reading a cell, computed
// without widgets: the distribution keys and cascade rules from the key lines, the default
// imputations of charge accounts, the lines of a posting model copied from the library, the
// journals and axes the set-up creates, the default account of an article category, and the
// report the server answers.

#include "platform/JsonFull.h"
#include "wizards/ProdAssistantTables.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

namespace ProdPayload {

// "cles" and "repartitions" in one pass over the lines, in grid order: a line without key code
// or target is ignored; a key code met first makes its key (label of its first line, or the
// code), each line adds its target and part; each new pair of source and key makes a rule with
// that line's order.
struct TClesRepartitions {
    TJsonValue Cles = TJsonValue::array();
    TJsonValue Repartitions = TJsonValue::array();
};
TClesRepartitions ClesEtRepartitions(const std::vector<ProdAssistant::TLigneCle> &ALignes);

// The candidate pairs (615 MAINT, 615 ENERG-M, 607 FROID, 607 ENERG-M, 607 MAINT, 622 ADMIN,
// 626 ADMIN) whose section is an imputable row of the grid.
TJsonValue DefautsComptes(const std::vector<ProdAssistant::TSectionProd> &ASections);

// The lines of a library model as sent: each line without its role, with "cpnumero" (a fixed
// line: the account of its role) and an empty "cpauxilier"; a non-blank ACompteCharge replaces
// the account of the "charge_prod" line.
TJsonValue LignesModele(const TJsonValue &AModele, const QString &ACompteCharge);

// The three journals the set-up creates when asked.
TJsonValue JournauxCreer();

// The axes ticked, in the order PRODUCTION, CATPROD, CENTRE, MAGASIN.
struct TAxesCoches {
    bool Production = false, CatProd = false, Centre = false, Magasin = false, Bloquant = false;
};
TJsonValue Axes(const TAxesCoches &AAxes);
// Their codes separated by blanks, "(aucun)" when none.
QString CodesAxes(const TAxesCoches &AAxes);

// The default account of an article category: its own, else the first non-blank of sale,
// purchase and stock accounts.
QString CompteCategorie(const QString &ACpDef, const QString &AVente, const QString &AAchat,
                        const QString &AStock);

// The server's answer: the report (LF turned into CR LF) and the new score line; both empty
// when the answer is not a JSON object.
struct TRapport {
    QString Resume, Score;
};
TRapport LireRapport(const QString &AReponse);

// The memo after the apply: the report, the score line and the road map.
QString TexteApresApplication(const TRapport &ARapport);

} // namespace ProdPayload
