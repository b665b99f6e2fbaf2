#pragma once
// What a screen hands the spreadsheet and CSV importer: the importable fields of its table, each
// with how a row is matched and written, the title of its file column and the table a file value
// is looked up in, and the fixed values the screen imposes. The data-exchange area reads it.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <initializer_list>
#include <vector>

enum TUpdateKInd { Upd_Insert, Upd_Update, Upd_Locate, Upd_InsUpd, Upd_Key, Upd_Proc };
// A set of kinds, one bit per kind.
using TUpdateKInds = unsigned;
constexpr TUpdateKInds UpdKinds(std::initializer_list<TUpdateKInd> AKinds) {
    TUpdateKInds k = 0;
    for (TUpdateKInd i : AKinds)
        k |= 1u << unsigned(i);
    return k;
}

struct TChampImporterCsv {
    QString FieldName;
    QString Table;
    TUpdateKInds UpdKInd = 0;
    QString Title;     // the file column's title
    QString Reference; // the column a file value is looked up in, to get an id
    QString RefTable;  // and its table
    bool visible = true;
    // A fixed value: every imported row takes it, whatever the file holds.
    bool Constante = false;
    QVariant Valeur;
};

class TDefinitionImporterCsv {
public:
    std::vector<TChampImporterCsv> Champs;

    TChampImporterCsv &Ajouter(const QString &ATable, const QString &AFieldName, TUpdateKInds AKinds,
                               const QString &ATitle, const QString &ARefTable = {},
                               const QString &AReference = {});
    // When a field of that table and name (case ignored) shares one of the kinds, its value
    // becomes AValue; else a hidden field with that value is added.
    void AddConstante(const QString &ATable, const QString &AField, const QString &ATitle,
                      const QString &ARefTable, const QString &ARefName, TUpdateKInds AKinds,
                      const QVariant &AValue);
    // The field of that table and name (case ignored), nullptr when none.
    const TChampImporterCsv *Champ(const QString &ATable, const QString &AField) const;
};
