#pragma once
// The program's single report engine: runs a stored report model (table RAPPORT) by its
// identifier on the report layer. It loads the model's file or content, sets the variables
// DOSSIER, UTILISATEUR, NUMRAP and those of the parameters, previews, prints or exports the
// report and stores the values the user entered. Its report queries run on the dossier
// connection. It also opens the designer on a model or on a blank report and saves a designed
// report back into its model. Main thread only.

#include "kit/KvRapportMoteur.h"
#include "platform/Guid.h"
#include "platform/report/ReportEngine.h"

#include <functional>
#include <memory>

class TDataScriptRap;
class TRapportParametres;
class TRptPgComposants;
class TKvRptConcepteur;

// Raised with the identifier of the model a designed report was saved into.
using TRapportEnregistreEvent = std::function<void(const TGUID &AId)>;

class TRapportMoteur : public IRapportMoteur {
public:
    TRapportMoteur();
    ~TRapportMoteur() override;
    TRapportMoteur(const TRapportMoteur &) = delete;
    TRapportMoteur &operator=(const TRapportMoteur &) = delete;

    TRptReport &Report() { return FReport; }
    // The model loaded last (null before the first load and after the designer left it).
    TDataScriptRap *Courant() const { return FCourant.get(); }
    bool ConcepteurOuvert() const;
    TKvRptConcepteur *Concepteur() const { return FDesigner.get(); }
    TRapportEnregistreEvent OnRapportEnregistre;

    // Loads model AId into Courant and into the report; false when it has neither file nor
    // content. A vanished model raises.
    bool ChargerRapport(const TGUID &AId);
    void OuvrirConcepteur() override;
    void ConcevoirRapport(const TGUID &AId);
    void Apercu(const TGUID &AId);
    // Runs model AId on a channel. AParams (may be null): the entered values, applied to the
    // report and stored back into the model whatever the outcome; AListParam (may be null):
    // "NAME=value" lines set as variables over them.
    void Executer(const TGUID &AId, TRapportParametres *AParams, const QStringList *AListParam,
                  TRapportCanal ACanal, bool AShowPrinterDialog, const QString &AFichierExport,
                  bool AAjouterPages);
    void Executer(const TGUID &AId, const QString &AParams, const QStringList &AListParam,
                  TRapportCanal ACanal, bool AShowPrinterDialog, const QString &AFichierExport,
                  bool AAjouterPages) override;
    TRptPrintOptions &PrintOptions() override { return FPrintOptions; }
    bool Print() override;
    bool ConcepteurOffert() const override { return true; }

    // The pages prepared by the last runs.
    const TRptPreparedPages &Prepared() const { return FEngine.Prepared(); }
    // The designer's save event: answers whether the report was saved.
    bool EnregistrerDepuisConcepteur(TRptReport &AReport, bool ASaveAs);
    // The report functions' handler: MONTANTLETTRE (any case), else null.
    static TPsValue AppelFonction(const QString &ANom, const std::vector<TPsValue> &AArgs);
    // Gives every page an endless height and every numeric text the format "#0.########".
    static void MiseEnFormeExport(TRptReport &AReport);

private:
    void ChargerOuRefuser(const TGUID &AId);
    void VariablesSession();
    void OuvrirDesigner();
    void Preparer(bool AClear);
    void Montrer();

    TRptReport FReport;
    TRptEngine FEngine;
    std::unique_ptr<TKvRptConcepteur> FDesigner;
    std::unique_ptr<TRptPgComposants> FPgComponents;
    std::unique_ptr<TDataScriptRap> FCourant;
    TRptPrintOptions FPrintOptions;
};

// The program's engine as installed (RapportMoteur() of the kit), or null when another or none is.
TRapportMoteur *RapportMoteurInstalle();
