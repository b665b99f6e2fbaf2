#pragma once
// What the screens use of the report engine: run a stored report model on an output channel,
// print the prepared pages, open the designer. The reports area installs the engine when it is
// loaded; without one, running a report says that no report engine is loaded.

#include "platform/report/ReportPrint.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <functional>

struct TGUID;

// Where a run goes: previewed, printed, previewed with its export settings, written as CSV, or
// prepared for a later print (its pages added to those already prepared when asked).
enum TRapportCanal { rcApercu, rcImpression, rcExportApercu, rcExportCsv, rcPreparationImpression };

class IRapportMoteur {
public:
    virtual ~IRapportMoteur() = default;
    // Loads model AId, sets its variables DOSSIER, UTILISATEUR, NUMRAP and one per "NAME=value"
    // line of AListParam (the value as a text), then sends it to ACanal. AFichierExport names
    // the file of rcExportCsv (raises when empty); AAjouterPages keeps the pages prepared before.
    virtual void Executer(const TGUID &AId, const QString &AParams, const QStringList &AListParam,
                          TRapportCanal ACanal, bool AShowPrinterDialog, const QString &AFichierExport,
                          bool AAjouterPages) = 0;
    // Print options and printing of the pages prepared by rcPreparationImpression runs; false
    // when the user cancelled the printer dialog.
    virtual TRptPrintOptions &PrintOptions() = 0;
    virtual bool Print() = 0;
    // The report designer, and whether this engine offers one.
    virtual bool ConcepteurOffert() const = 0;
    virtual void OuvrirConcepteur() = 0;
};

// Installs the engine (null: none); answers the one it replaces. Main thread only.
IRapportMoteur *InstallerRapportMoteur(IRapportMoteur *AMoteur);
// The installed engine; raises Exception "Aucun moteur d'états n'est chargé." without one.
IRapportMoteur &RapportMoteur();
bool RapportMoteurCharge();

// Opens the window in which the user enters a report's parameters before running it, for model
// AId with its "NAME=value" lines (null: none). The reports area installs it when it is loaded.
using TOuvertureRapport = std::function<void(const TGUID &AId, const QStringList *AParamList)>;
// Installs the opener (empty: none); answers the one it replaces. Main thread only.
TOuvertureRapport InstallerOuvertureRapport(TOuvertureRapport AOuverture);

// Opens a report model with its parameters ("NAME=value" lines) in the installed opener; without
// one, the model is previewed at once with its stored values.
void ExecuterRapport(const TGUID &AId, const QStringList &AParamList = {});
// Opens the window in which the user chooses the export script that receives documents ADocuments.
// The reports area installs it when it is loaded.
using TOuvertureExportDocuments = std::function<void(const QList<TGUID> &ADocuments)>;
// Installs the opener (empty: none); answers the one it replaces. Main thread only.
TOuvertureExportDocuments InstallerExportDocuments(TOuvertureExportDocuments AOuverture);
// Exports documents through an export script chosen in the installed opener; nothing for an empty
// list; without an opener, says that exporting is not available.
void ExporterDocuments(const QList<TGUID> &ADocuments);
