#pragma once
// The catalogue of the types of a stored model's parameters (how a value is entered, where the
// choices come from, which report variable receives the caption of the chosen value) and the
// naming rules that give a new parameter its type and caption from its name alone.

#include "reports/DataScript.h"

#include <QtCore/QString>
#include <vector>

enum TTypeProc { TP_StdNumeric, TP_StdDate, TP_StdString, TP_ComboItem, TP_ComboSql, TP_Liste };

struct TCategorieParam {
    int idx = 0;
    QString titre;
    TTypeProc typeProc = TP_StdNumeric;
    QString TitreParam; // report variable of the chosen value's caption
    QString Sql;        // choices: CODE and NOM columns (and a list's own columns)
    QString Valeurs;    // fixed choices "code=caption|..." when Sql is empty
};

struct TRegleParam {
    QString Nom;
    int Type = 0;
    QString Titre;
};

// The 88 entries, in their order, and the 64 rules.
const std::vector<TCategorieParam> &CategoriesParam();
const std::vector<TRegleParam> &ReglesParam();

// The entry of that code, or null.
const TCategorieParam *TrouverCategorieParam(int ACode);
QString TitreCategorieParam(int ACode);
// The first rule whose name equals the upper-cased name (or, with APrefixe, begins it).
bool ChercherRegleParam(const QString &ANom, bool APrefixe, QString &ATitre, int &AType);
QString ValeurParDefautParam(int ACode, const QString &ANom);
// 1 January or 31 December of the current year, or today, by the name; in the short date format.
QString DateParDefautParam(const QString &ANom);
QString DateParDefautParam(const QString &ANom, TDateTime AAujourdhui);
// An exact rule, else the history (AHistorique may be null), else a prefix rule.
bool ProposerParam(const QString &ANom, const THistoriqueParams *AHistorique, QString &ATitre,
                   QString &AValeur, int &AType);
