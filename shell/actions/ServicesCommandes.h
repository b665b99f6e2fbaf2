#pragma once
// What the shell's commands call in business areas above it: the text editor and the report
// designer of the reports area, the spreadsheet importer of the data-exchange area, the new
// employee file of payroll, the control of a field-sales session, the article and third-party
// records on a new record, and the records of third parties, articles and dashboards that the
// home page opens. Each area installs its
// entry here when it loads (a static TInscription); a command whose entry is not installed says
// that its feature is not in this version yet. The printers dialog is Qt's, replaceable by tests.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;
class TKvPgDataBase;
class TDefinitionImporterCsv;

struct TServicesCommandes {
    // The non-modal text editor window on a text file, or on an empty document for ''; the kit's
    // editor unless a test puts its own.
    std::function<void(const QString &AFichier)> OuvrirEditeurTexte;
    // The report designer of the single report engine, on a blank report.
    std::function<void()> OuvrirConcepteur;
    // The spreadsheet and CSV importer on a connection, shown modally with its script editor open.
    std::function<void(TKvPgDataBase *ADatabase)> ImporterCsv;
    // The same importer on the fields and fixed values a screen declares, shown modally without
    // its script set-up.
    std::function<void(TKvPgDataBase *ADatabase, const TDefinitionImporterCsv &AChamps)> ImporterCsvChamps;
    // The employee file on a new employee; answers the id saved (empty when none).
    std::function<TGUID()> FicheEmployeNouveau;
    // The control of a user's field-sales session (an empty session id: the user's current one).
    std::function<void(const TGUID &AIdSession, const TGUID &AIdUser)> OuvrirControleSession;
    // The article record on a new article of a category; answers the id saved (empty when none).
    std::function<TGUID(const TGUID &ACategorie)> FicheArticleNouveau;
    // The third-party record on a new third party of a category; answers the id saved.
    std::function<TGUID(const TGUID &ACategorie)> FicheTiersNouveau;
    // The records the home page's widgets open: an article (its area installs it) and a
    // dashboard, shown for viewing; a third party opens through ServicesDocuments().
    std::function<void(const TGUID &AId)> FicheArticleEdit;
    std::function<void(const TGUID &AId, bool AEdition)> OuvrirTableauBord;
    // The commercial set-up wizard, modal, owned by AOwner. In new-dossier mode it creates,
    // prepares and registers the dossier itself and gives its id in AIdCree (0 when none); true
    // when its settings were applied.
    std::function<bool(QWidget *AOwner, bool ANouveauDossier, const QString &ANomDossier,
                       const QString &ANomBase, double ADateDeb, int &AIdCree)>
        AssistantCommercial;
    // The payroll set-up wizard, modal, owned by AOwner; true when its settings were applied.
    // The HR daily guide's set-up step runs it.
    std::function<bool(QWidget *AOwner)> AssistantPaie;
    // The printers set-up dialog (Qt's by default).
    std::function<std::unique_ptr<QDialog>(QWidget *AOwner)> CreerDialogueImprimantes;
};

TServicesCommandes &ServicesCommandes();
