#pragma once
// Print models of documents: the choice of the report model to print a document with, among the
// models of a report class that the user's group may use, and its run on the report engine
// (preview, print, export settings). Three families: commercial documents (filtered by the
// document's category), rental leases and production sheets. Screens hold a print helper, give it
// where to find the category and document and which parameters to pass, and bind its operations
// to their print buttons.

#include "kit/KvRapportMoteur.h"
#include "platform/Guid.h"

#include <QtCore/QStringList>
#include <functional>

// The report models of a class (:class; :model narrows them to the models derived from one model,
// NULL takes every model) that the user's group may use, by title.
extern const char *const SqlModelesRapportClasse;

enum TTypeExec { TE_PREVIEW, TE_PRINT, TE_EXPORT, TE_CATDOC };

// The engine's channel of a kind of run (TE_CATDOC previews).
TRapportCanal CanalTypeExec(TTypeExec ATypeExec);

// The fixed report classes shared with the models of the dossier.
namespace ClasseRapport {
extern const TGUID Documents;  // commercial documents
extern const TGUID Baux;       // rental leases
extern const TGUID Production; // production sheets
} // namespace ClasseRapport

class TModelBase {
public:
    virtual ~TModelBase() = default;
    // The report parameters, "NAME=value" lines.
    QStringList &ParamList() { return FParamList; }

protected:
    QStringList FParamList;
};

class TModelImpression : public TModelBase {
public:
    TModelImpression(const TGUID &ACatGuid, const TGUID &AFactGuid, TTypeExec ATypeExec);

    // The report class, and the model filter (the document category; none for the "état" run).
    virtual TGUID GetClasse() const;
    virtual TGUID GetModele() const;

    TTypeExec TypeExec() const { return FTypeExec; }
    void SetTypeExec(TTypeExec v) { FTypeExec = v; }
    // The model to print with: none available says so and answers the empty GUID; one is taken
    // without asking; several are offered in a pop-up (empty when closed without a choice).
    TGUID ChoisirModele();
    // Runs ACodeRap, or the chosen model when it is empty, on the channel of the kind of run,
    // with the parameter list, starting a new report.
    void PrintModel(bool AShowPrinterDialog, const TGUID &ACodeRap);

protected:
    TGUID FCatGuid;
    TGUID FDocGuid;
    TTypeExec FTypeExec;
    bool FShowPrinterDialog = false;
};

class TModelImpBail : public TModelImpression {
public:
    using TModelImpression::TModelImpression;
    TGUID GetClasse() const override { return ClasseRapport::Baux; }
    TGUID GetModele() const override { return TGUID(); }
};

class TModelImpProduction : public TModelImpression {
public:
    using TModelImpression::TModelImpression;
    TGUID GetClasse() const override { return ClasseRapport::Production; }
    TGUID GetModele() const override { return TGUID(); }
};

// Gives the category and document to print for a kind of run; false stops the run.
using TCanPrintFunction = std::function<bool(TGUID &ACatGuid, TGUID &ADocGuid, TTypeExec ATypeExec)>;
// Adds the caller's report parameters to the list.
using TParamProc = std::function<void(QStringList &AParams)>;

// The print helper a screen binds to its print buttons.
class TKvCustomImpression {
public:
    TKvCustomImpression(TParamProc AParamProc, TCanPrintFunction ACanPrint);
    virtual ~TKvCustomImpression() = default;

    const TGUID &CatGuid() const { return FCatGuid; }
    void SetCatGuid(const TGUID &v) { FCatGuid = v; }
    // A model imposed by the caller; empty lets the user choose.
    const TGUID &CodeRap() const { return FCodeRap; }
    void SetCodeRap(const TGUID &v) { FCodeRap = v; }

    virtual void btPrintClick(bool AShowPrinterDialog) {}
    virtual void BtPerviewClick() {}
    virtual void btEtatClick() {}
    void BtPreviewClick() { BtPerviewClick(); }

protected:
    // The run shared by the three families: the chooser of the family, the parameters, the model.
    template <class M> void Imprimer(TTypeExec ATypeExec, bool AShowPrinterDialog, const QString &AManque);

    TGUID FCatGuid;
    TGUID FDocGuid;
    TGUID FCodeRap;
    TParamProc FParamProc;
    TCanPrintFunction FCanPrint;
};

class TKvImpressionDoc : public TKvCustomImpression {
public:
    using TKvCustomImpression::TKvCustomImpression;
    const TGUID &CatDoc() const { return FCatGuid; }
    void SetCatDoc(const TGUID &v) { FCatGuid = v; }
    void btPrintClick(bool AShowPrinterDialog) override { ImpressionDoc(TE_PRINT, AShowPrinterDialog); }
    void BtPerviewClick() override { ImpressionDoc(TE_PREVIEW, true); }
    void btEtatClick() override { ImpressionDoc(TE_CATDOC, true); }
    void btEnvoyerClick() { ExportDoc(); }
    virtual void ImpressionDoc(TTypeExec aTypeExec, bool AShowPrinterDialog);
    virtual void ExportDoc();
};

class TKvImpressionBailLoc : public TKvCustomImpression {
public:
    using TKvCustomImpression::TKvCustomImpression;
    const TGUID &CatBail() const { return FCatGuid; }
    void SetCatBail(const TGUID &v) { FCatGuid = v; }
    void btPrintClick(bool AShowPrinterDialog) override { ImpressionBail(TE_PRINT, AShowPrinterDialog); }
    void BtPerviewClick() override { ImpressionBail(TE_PREVIEW, true); }
    void btEtatClick() override { ImpressionBail(TE_CATDOC, true); }
    virtual void ImpressionBail(TTypeExec aTypeExec, bool AShowPrinterDialog);
};

class TKvImpressionProduction : public TKvCustomImpression {
public:
    using TKvCustomImpression::TKvCustomImpression;
    const TGUID &CatProd() const { return FCatGuid; }
    void SetCatProd(const TGUID &v) { FCatGuid = v; }
    void btPrintClick(bool AShowPrinterDialog) override { ImpressionProd(TE_PRINT, AShowPrinterDialog); }
    void BtPerviewClick() override { ImpressionProd(TE_PREVIEW, true); }
    void btEtatClick() override { ImpressionProd(TE_CATDOC, true); }
    virtual void ImpressionProd(TTypeExec aTypeExec, bool AShowPrinterDialog);
};
