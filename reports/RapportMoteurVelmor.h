#pragma once
// The report engine of the program: runs a stored report model (table RAPPORT) on the report
// layer. A model holding content of the program's report format is run as stored; a model
// without content is laid out by the built-in document layout: the model's title, the dossier,
// the user, the report's parameters and, when CODETEMPFACT names a document, its header, totals
// and amounts in words. No report designer is offered yet.

#include "kit/KvRapportMoteur.h"

#include <memory>

class TRptReport;

class TRapportMoteurVelmor : public IRapportMoteur {
public:
    void Executer(const TGUID &AId, const QString &AParams, const QStringList &AListParam,
                  TRapportCanal ACanal, bool AShowPrinterDialog, const QString &AFichierExport,
                  bool AAjouterPages) override;
    TRptPrintOptions &PrintOptions() override { return FPrintOptions; }
    bool Print() override;
    bool ConcepteurOffert() const override { return false; }
    void OuvrirConcepteur() override;

    // The pages prepared by the print-preparation runs.
    const TRptPreparedPages &Prepared() const { return FPrepared; }
    // The report a run would prepare for model AId with those variables (no output).
    static std::unique_ptr<TRptReport> Charger(const TGUID &AId, const QStringList &AListParam,
                                               QString &ATitre);

private:
    TRptPreparedPages FPrepared;
    TRptPrintOptions FPrintOptions;
};
