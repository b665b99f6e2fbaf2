#pragma once
// Exporting chosen documents: "Exportation de documents", a dialog in which the user picks one of
// the export scripts the group may see (those of the document print models first), fills its
// other parameters and starts the background data-export task. The script receives the
// documents' ids through its parameter CODEFACTS; once the export has succeeded, the documents
// are stamped as exported in the dossier. The list frames and document printing reach it through
// ExporterDocuments (kit/KvRapportMoteur.h), whose opener this unit installs.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "platform/Guid.h"
#include "shell/tasks/Taches.h"

#include <QtCore/QList>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class TDataScriptExp;
class TLayoutGroup;
class TLayoutItem;
class TRapportParametres;

// The texts of a list of ids, each written in lower case without braces: the array literal
// "{a,b}" and the SQL array expression "ARRAY['a','b']::uuid[]".
QString DocumentsLitteralTableau(const QList<TGUID> &ADocuments);
QString DocumentsTableauSql(const QList<TGUID> &ADocuments);

// The end of an export of ADocuments: when it succeeded, the documents are stamped as exported;
// a failure of the stamping does not undo the export, it is only shown as a warning.
void DocumentsExportTermine(const QList<TGUID> &ADocuments, bool ASucces);

class TExportDocumentsInfoParams : public TCustomInfoParams {
public:
    explicit TExportDocumentsInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    QList<TGUID> Documents;
};

class TFrKvExportDocuments : public TFrBaseFiche {
public:
    explicit TFrKvExportDocuments(QWidget *AOwner);
    ~TFrKvExportDocuments() override;

    TExportDocumentsInfoParams *InfoParams() const {
        return static_cast<TExportDocumentsInfoParams *>(TFrBaseFiche::InfoParams());
    }

    // The caption for the count of documents, then the scripts listed.
    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    // Valider: the window stays open unless the export was started.
    void BoutonOk() override;

    // Lists the scripts again, keeping the chosen one when it is still there.
    void ChargerScripts();
    // The script at that position of the list (none outside it), with its inputs.
    void ChoisirScript(int APosition);
    // "Construire les scripts...": the export-script manager, modal over this dialog, then the
    // list again once the user has closed it.
    void ConstruireScripts();

    QComboBox *cbScript() const { return FcbScript; }
    QPushButton *btConstruire() const { return FbtConstruire; }
    TLayoutItem *ItmAucun() const { return FItmAucun; }
    QLabel *lbAucun() const { return FlbAucun; }
    TLayoutGroup *GParams() const { return FGParams; }
    const std::vector<TGUID> &Scripts() const { return FScripts; }
    TDataScriptExp *Exp() const { return FExp.get(); }
    TRapportParametres *Params() const { return FParams.get(); }

protected:
    // Starts the data-export task with this one export; false when an export already runs (the
    // end is then never called).
    virtual bool LancerExport(const TExportTache &ATache, TNotifyThreadDone AFin);

private:
    TLayoutGroup *FGParams = nullptr;
    QComboBox *FcbScript = nullptr;
    QPushButton *FbtConstruire = nullptr;
    TLayoutItem *FItmAucun = nullptr;
    QLabel *FlbAucun = nullptr;
    std::vector<TGUID> FScripts;
    std::unique_ptr<TDataScriptExp> FExp;
    // Freed before the script (its inputs live in GParams).
    std::unique_ptr<TRapportParametres> FParams;
    bool FChargement = false;
};

class TFoKvExportDocuments : public TFoBase {
public:
    explicit TFoKvExportDocuments(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
