#pragma once
// TKvModuleListFacture: the article lines of the one document an editor shows. It holds the lines
// dataset over the view v_listfacture_complete (edited in the dataset's cache and written when
// the document is saved) and the VAT categories, and keeps the lines consistent: list type and
// stores, order numbers, empty and duplicate lines, lots, linked charges. The computations map the
// current row (or every row, once per pass) to the engine's line record and write back only the
// fields that changed; the stock figures and ordered quantities come from the dossier's stock
// functions; articles are put on lines with their prices, VAT, packing and stock. It has no
// widgets: questions go through the prompts service, and the lots list is reached through the
// window registry (or a chooser the caller installs).

#include "framework/documents/engine/CalculDocument.h"
#include "platform/Guid.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCalCulDistribCharge;
class TCategorieFacture;
class TDocInfoParams;
class TKvModuleFacture;
class TKvPgDataSet;
class TKvPgSql;
class TKvPgParam;

// What the order-to-delivery chain says of one article of a source document.
struct TInfoCommandLivraison {
    double qutCommande = 0;   // quantity ordered
    double QutDejalivree = 0; // quantity already delivered
    double QutRestante = 0;   // quantity left to deliver
    bool ignoreArt = false;   // the article is (almost) fully delivered: not taken again
};

// Raised with the lines dataset after each article insertion that went ahead.
using TOnGetInfoArticleOnAdd = std::function<void(TKvPgDataSet *Alistfact)>;
// Chooses a lot of an article and brand; the empty GUID when none is chosen.
using TChoixLot = std::function<TGUID(const TGUID &Acodeart, const TGUID &AcodeMark)>;

// The chooser that opens the lots list window through the window registry.
TGUID ChoisirLotParFenetre(const TGUID &Acodeart, const TGUID &AcodeMark);

// The written columns of a line, in the order of the insert, and the statements made from them.
const QStringList &ColonnesListFacture();
QString ListFactureSelectSQL();
QString ListFactureInsertSQL();
QString ListFactureUpdateSQL();
QString ListFactureDeleteSQL();

class TKvModuleListFacture : public QObject {
public:
    // AOwner: the document frame. The parameters, header module and list type are set after.
    explicit TKvModuleListFacture(QObject *AOwner = nullptr, TDocInfoParams *AInfoParams = nullptr);
    ~TKvModuleListFacture() override;

    TKvPgDataSet *listfacture() const { return Flistfacture.get(); }
    TKvPgDataSet *cattva() const { return Fcattva.get(); }
    TCategorieFacture *CatInfo() const;

    // State.
    int32_t TypeListfact() const { return FtypeListfact; }
    virtual void SetTypeListfact(int32_t Value);
    const TGUID &Composition() const { return Fcomposition; }
    void SetComposition(const TGUID &v) { Fcomposition = v; }
    bool isNewDoc() const;
    void ChangeMag(const TGUID &AMagExp);
    void ChangeMagDest(const TGUID &AMagDest);

    // Order of lines.
    void checkNordre();
    void RecalculOrdre();
    int32_t NextOrdre() const;
    // Deletes the lines with neither article nor composed article.
    void CheckListfactureOrphelin();
    // Merges the lines of the same article, brand, lot, composition, dimensions and texts.
    void RemoveDupArticles();

    // Lots.
    TGUID choisirLot(const TGUID &Acodeart, const TGUID &acodeMark);
    void SetInfoLot(const TGUID &AcodeLot);

    // Linked charges and vehicles.
    TCalCulDistribCharge *Charges();
    bool SupportCharges(int32_t aTypeLien = 0);
    bool CheckCharge();
    bool SupportGlobalCharges() const { return FtypeListfact == 9; }
    bool SupportVehicule() const;
    int32_t TypelienCharge() const { return FtypelienCharge; }

    // Scans of the lines; nothing (False) when the dataset is closed.
    void ScanRecords(bool AEdit, const std::function<void()> &AProc);
    void ScanRecords(const std::function<void()> &AProc) { ScanRecords(false, AProc); }
    bool ScanRecordsExit(bool AEdit, const std::function<bool()> &AProc);
    bool ScanRecordsExit(const std::function<bool()> &AProc) { return ScanRecordsExit(false, AProc); }
    void fillTarif(QStringList &Aitems) {}

    // Computation of the current line (the dataset in edit or insert mode).
    TContexteCalcul Contexte();
    TEditionLigne calculHorizontal();
    double SetQuantite(double val, bool isOnlyQuantie, bool DoCalcul);
    virtual void ActualiseMarge();
    double GetPrixAchat();
    double GetRemise();
    void SetLigneTva(const TGUID &ACodeTva, double ATaux);
    // Every line: read once, computed, the changed fields written back.
    void calculVertical();
    virtual void ActualiseTTCVert();
    void ActualiseRemise();
    void CalculerPrixAChat();
    // The lines of composition ACompos take their quantity in it times ARatio (split into the
    // packing units) at their weighted average cost, and are computed again; answers the sum of
    // their amounts. One read and one write of the lines, whatever the number of compositions.
    double RecalculQuantiteComposition(const TGUID &ACompos, double ARatio);
    void CalculInfoTotaux(TCalCulTotaux *pinfo);
    // The totals of the lines written into the header row, with the header module's discount,
    // stamp duty, paid amount and cash (ModuleListFactureTotaux.cpp).
    void CalCulMontantTotaux(TCalCulTotaux &ainfo);
    // The document's VAT after the header's discount, and its tax.
    double calculTotalTva(double atotaltva, double amontant);
    double calculTotalTaxe(double atotaltaxe);
    // The VAT categories (read once).
    const std::vector<TCatTvaLigne> &CatTva();

    // Stock figures and ordered quantities.
    void Getstockmag(TKvPgSql &ib, const TGUID &Amag, const TGUID &Acodeart, const TGUID &acodeMark,
                     const TGUID &AcodeLot, const TGUID &AcodeListfact, int32_t AtypeDoc, double &Astfinal,
                     double &Acump, double &AprixAchat, double &AcoutAchat);
    virtual void calculStocksVert();
    virtual void calculComLivraisonVert();

    // Article insertion and source documents.
    virtual bool InsertOrUpdateArt(const TGUID &Acodeart, const TGUID &acodeMark, const TGUID &AcodeLot,
                                   double AQuantite, bool flgAppend, bool allowDuplicate);
    virtual void AddArticlesFromDoc(int Aindex);
    TInfoCommandLivraison getQuantResteAlivrer(const TGUID &Acatlienfact, const TGUID &Acodeart,
                                               double AQutComm);

    // Public fields.
    TDocInfoParams *infoparams = nullptr; // not owned
    TKvModuleFacture *modFact = nullptr;  // not owned
    TGUID Fmag, FmagDest;
    TGUID FPeriodePrecStock;
    bool MbAllArticle = false;
    QString FsqlQuantrest;
    // Binds what FsqlQuantrest needs beyond :CODEART (the source documents, the link kind).
    std::function<void(TKvPgSql &)> FParamsQuantrest;
    TOnGetInfoArticleOnAdd OnGetInfoArticleOnAdd;
    // Installed by the production editor: may change a line's price before its amounts.
    std::function<void(TLigneCalcul &)> doCalCulprixPreoduit;
    // The lots list; by default the window registry's.
    TChoixLot ChoixLot = ChoisirLotParFenetre;
    QObject *FlistDoc = nullptr;

private:
    // The document kind of the parameters (0 without).
    int32_t TypeDoc() const;
    int32_t TypeCategorie() const;
    // The packing divisor of the current line: 1 when the document counts units.
    double DiviseurEmballage() const;
    // The document's date as the date up to which a stock read counts.
    void LierDateStock(TKvPgParam &ADateFin) const;
    // One stock call, the figures in the packing unit of divisor d.
    void LireStock(TKvPgSql &ib, const TGUID &Amag, const TGUID &Acodeart, const TGUID &acodeMark,
                   const TGUID &AcodeLot, const TGUID &AcodeListfact, int32_t AtypeDoc, double d,
                   double &Astfinal, double &Acump, double &AprixAchat, double &AcoutAchat);
    // The stock read of a line being inserted.
    void LireStockNouvelleLigne(const TGUID &Acodeart, const TGUID &acodeMark, const TGUID &AcodeLot);

    std::unique_ptr<TKvPgDataSet> Flistfacture;
    std::unique_ptr<TKvPgDataSet> Fcattva;
    std::unique_ptr<TCalCulDistribCharge> FCharges;
    std::unique_ptr<std::vector<TCatTvaLigne>> FCatTva;
    int32_t FSupportCharges = -1;
    int32_t FtypeListfact = 0;
    int32_t FtypelienCharge = 0;
    TGUID Fcomposition;
};
