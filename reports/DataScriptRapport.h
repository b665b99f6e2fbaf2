#pragma once
// The report family of the stored models: table RAPPORT, its parameters in LISTPARAMRAP, its
// content as the report layer's bytes. A model loads into a report from its file or its stored
// content (the newer of the two), saves a designed report back into both, hands its stored values
// to the report as variables, stores the values a user entered, and rebuilds its parameters from
// those of the report's queries.

#include "reports/DataScript.h"

#include <QtCore/QStringList>

class TRptReport;

class TDataScriptRap : public TDataScript {
public:
    TDataScriptSql Sql() const override;
    QString GetTitleClass() const override { return QStringLiteral("Rapports"); }
    QString GetFiltreFichier() const override;
    // The parameters from those of the queries of the report in AFileName (an existing file),
    // else of the model itself; nothing changes for a model with neither file nor content.
    void RetreiveParamDataFromFile(const QString &AFileName, bool AMajTitre) override;

    // Loads the model into AReport; false (AReport untouched) when it has neither file nor
    // content. Content of another format raises the report layer's refusal after the title.
    bool LoadFastReport(TRptReport &AReport);
    // Saves AReport into the model's file (when its folder exists) and into its content.
    void EnregistrerModele(TRptReport &AReport);
    // Each stored value becomes the report variable of its parameter.
    void AppliquerValeursParDefaut(TRptReport &AReport) const;
    // Stores the values entered for the named parameters, each statement on its own.
    void EnregistrerValeurs(const QStringList &ANoms, const QStringList &AValeurs);
    // The report's description, or an empty text when the model has neither file nor content.
    QString LireDescription();
};
