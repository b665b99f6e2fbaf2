#include "shell/actions/ImporterCsvChamps.h"

namespace {
bool Meme(const TChampImporterCsv &c, const QString &ATable, const QString &AField) {
    return c.Table.compare(ATable, Qt::CaseInsensitive) == 0 &&
           c.FieldName.compare(AField, Qt::CaseInsensitive) == 0;
}
} // namespace

TChampImporterCsv &TDefinitionImporterCsv::Ajouter(const QString &ATable, const QString &AFieldName,
                                                   TUpdateKInds AKinds, const QString &ATitle,
                                                   const QString &ARefTable, const QString &AReference) {
    TChampImporterCsv c;
    c.Table = ATable;
    c.FieldName = AFieldName;
    c.UpdKInd = AKinds;
    c.Title = ATitle;
    c.RefTable = ARefTable;
    c.Reference = AReference;
    Champs.push_back(std::move(c));
    return Champs.back();
}

void TDefinitionImporterCsv::AddConstante(const QString &ATable, const QString &AField, const QString &ATitle,
                                          const QString &ARefTable, const QString &ARefName,
                                          TUpdateKInds AKinds, const QVariant &AValue) {
    for (TChampImporterCsv &c : Champs)
        if (Meme(c, ATable, AField) && (c.UpdKInd & AKinds) != 0) {
            c.Constante = true;
            c.Valeur = AValue;
            return;
        }
    TChampImporterCsv &c = Ajouter(ATable, AField, AKinds, ATitle, ARefTable, ARefName);
    c.visible = false;
    c.Constante = true;
    c.Valeur = AValue;
}

const TChampImporterCsv *TDefinitionImporterCsv::Champ(const QString &ATable, const QString &AField) const {
    for (const TChampImporterCsv &c : Champs)
        if (Meme(c, ATable, AField))
            return &c;
    return nullptr;
}
