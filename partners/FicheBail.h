#pragma once
// The rental contract record: one row of baillocation under a lease category (its number format,
// its rent, charge and credit-note document categories and default articles), the tenant and the
// notary chosen from the third-party list, the contract's dates, billing period and termination,
// the days left before it expires, the signed copy kept as the PDF bytes the user chose, and the
// documents linked to the contract. Rent, charge, credit-note and payment documents made from the
// window are linked to the contract when they are saved; a contract with live linked documents
// cannot be deleted.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/DateTime.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <memory>

class QAction;
class QLabel;
class QPdfDocument;
class QPdfView;
class TBar;
class TBarButton;
class TBarManager;
class TBarSubItem;
class TDocInfoParams;
class TKv7PgSqlGridView;
class TKvButtonEdit;
class TKvCheckBox;
class TKvComboBox;
class TKvDateEdit;
class TKvImpressionBailLoc;
class TKvMemo;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;
class Tkv7ComboGrid;
struct TGridCellDrawInfo;
struct TInfoArticle;

class TFicheContratLocationInfoParams : public TCustomInfoParams {
public:
    explicit TFicheContratLocationInfoParams(IInfoParamsFrame *aFrame = nullptr)
        : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;
    // The same contract; every new contract is "the same" one, so a second request brings the
    // open new contract forward.
    bool Compare(const TCustomInfoParams &info) const override;
    bool GetIsNewDoc() const override;

    TGUID fCatfactloc;       // category of rent documents
    TGUID fCatAvFactLoc;     // category of rent credit notes
    TGUID fCatfactchargeloc; // category of charge documents
    TGUID fArtloc;           // rent article
    TGUID fArtChageLoc;      // charge article
};

class TTFrKvFicheContratLocation : public TFrBaseFiche {
    Q_OBJECT
public:
    // Private messages of the bar.
    static constexpr int WM_RAPPORT = 32774;
    static constexpr int WM_APERCU = 32775;
    static constexpr int WM_IMPRIMER = 32776;
    static constexpr int WM_VALIDER = 32777;
    static constexpr int WM_ACTUALISER = 32778;

    explicit TTFrKvFicheContratLocation(QWidget *aOwner);
    ~TTFrKvFicheContratLocation() override;

    TFicheContratLocationInfoParams *InfoParams() const {
        return static_cast<TFicheContratLocationInfoParams *>(FInfo.get());
    }

    TKvPgDataSet *GetDataSet() override { return &FBail; }
    // A new contract the user has not touched (its defaults are the program's).
    bool isEmpty() const override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    bool SupprimerFiche() override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;
    // A combo showing the key the frame gave it is not a change of the user's.
    void EditeurModifie(QObject *Sender) override;
    QString GetTitleNode() override { return QStringLiteral("Fiche de contrat de location"); }

    // The contract's number from the category's counter: a preview, or (AConsommer) drawn.
    QString LireNumeroBail(bool AConsommer);
    // Reads the category's defaults; ACategorieChangee takes them even over values already set.
    void ChargerCategorie(bool ACategorieChangee);
    void ActiverBoutonsDocuments();
    void AfficherExpiration();
    // Saves a new or changed contract first; true when the contract is saved and unchanged.
    bool SauverAvantDocument();
    // The on-save callback of the documents made or opened here.
    void LierDocument(const TGUID &ACodeFact);
    void RafraichirDocuments();

    // Handlers (public for the tests).
    void catbailSelectRecord();
    void ArticleSelectRecord(bool ALocation);
    void cbresiliationChange();
    void NumBailButtonClick();
    void ChoisirTiers(bool ALocataire);
    void btAddDocLocationClick();
    void btAddDocChargeLocClick();
    void btAddAvDoclocationClick();
    void OnAjoutFacture(QObject *ASender);
    void btSupFicheProdClick();
    void OuvrirCopie(const QString &AFichier);
    void viewCellDblClick(int ARecord);
    void viewCustomDrawCell(TGridCellDrawInfo &ACell);
    // The bar's period container: the window's exercise, and the control session of it.
    void btExerciceChange();
    void btControlCessionChange();

    // State and components the window and the tests reach.
    bool AutoNumBail() const { return FAutoNumBail; }
    bool PdfChange() const { return FPdfChange; }
    const QByteArray &CopieContrat() const { return FCopie; }
    TKvPgDataSet &Bail() { return FBail; }
    Tkv7ComboGrid *CatBail() const { return FCatBail; }
    Tkv7ComboGrid *ArticleLoc() const { return FArticleLoc; }
    Tkv7ComboGrid *ArtChargeLoc() const { return FArtChargeLoc; }
    QLabel *NbJoursExpir() const { return FNbJoursExpir; }
    TKvButtonEdit *NumBail() const { return FNumBail; }
    TKvTextEdit *Designation() const { return FDesignation; }
    TKvTextEdit *Locataire() const { return FLocataire; }
    TKvTextEdit *Notaire() const { return FNotaire; }
    TKvDateEdit *DateFin() const { return FDateFin; }
    TKvSpinEdit *Perfact() const { return Fperfact; }
    TKvCheckBox *cbresiliation() const { return Fcbresiliation; }
    TLayoutItem *ItemDateResiliation() const { return FItmDateResil; }
    QWidget *btAddDocLocation() const { return FbtAddDocLocation; }
    QWidget *btAddAvDoclocation() const { return FbtAddAvDoclocation; }
    QWidget *btAddDocChargeLoc() const { return FbtAddDocChargeLoc; }
    TKv7PgSqlGridView *View() const { return FView; }
    TKvComboBox *btExercice() const { return FbtExercice; }
    TKvComboBox *btControlCession() const { return FbtControlCession; }
    QAction *Container() const { return FContainer; }
    TBarManager *BarManager() const { return FBarManager; }
    TLayoutGroup *Onglets() const { return FOnglets; }

protected:
    // What reaches other windows, replaced by the tests: a third party chosen in the
    // third-party list (false when none was chosen), the documents chosen in the document list
    // for a credit note, and the document editors.
    virtual bool ChoixTiers(int ATypeOper, TGUID &AId, QString &ANom);
    virtual QList<TInfoDocTransfert> ChoixDocumentsAvoir();
    virtual void NouveauDocument(const TGUID &ACodeCat,
                                 const std::function<void(TDocInfoParams &)> &ARemplir);
    virtual void TransfererDocuments(QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                     const TGUID &ATiers, const TGUID &ACatLien);
    virtual void OuvrirDocument(const TGUID &AId, const std::function<void(TDocInfoParams &)> &ARemplir);

private:
    void Construire();
    void ConstruireBarre();
    void BailAfterInsert();
    void AfficherPeriodes();
    void AfficherArticle(Tkv7ComboGrid *ACombo, const TGUID &AArticle);
    void MontrerExpiration(TDateTime AFin);
    void ChargerCopieContrat();
    void NouveauDocumentArticle(const TGUID &ACodeCat, const TGUID &AArticle);
    void Poster(int AMsg);
    void MettreEnEdition();
    TGUID GuidChamp(const QString &AChamp) const;
    void EcrireGuid(const QString &AChamp, const TGUID &AValeur);
    bool NouveauNonTouche();

    TKvPgDataSet FBail;
    TDataSource FdsBail;
    bool FPdfChange = false;
    bool FAutoNumBail = false;
    QByteArray FCopie;
    std::unique_ptr<TKvImpressionBailLoc> FimpBail;

    TBarManager *FBarManager = nullptr;
    TBar *FBarre = nullptr;
    TBar *FBarrePdf = nullptr;
    QList<TBarSubItem *> FSousMenus;
    QAction *FContainer = nullptr;
    TKvComboBox *FbtExercice = nullptr;
    TKvComboBox *FbtControlCession = nullptr;
    TLayoutGroup *FOnglets = nullptr;
    Tkv7ComboGrid *FCatBail = nullptr;
    QLabel *FNbJoursExpir = nullptr;
    TKvButtonEdit *FNumBail = nullptr;
    TKvTextEdit *FDesignation = nullptr;
    TKvDateEdit *FDateFin = nullptr;
    TKvSpinEdit *Fperfact = nullptr;
    TKvTextEdit *FNotaire = nullptr;
    TKvTextEdit *FLocataire = nullptr;
    Tkv7ComboGrid *FArticleLoc = nullptr;
    Tkv7ComboGrid *FArtChargeLoc = nullptr;
    TKvCheckBox *Fcbresiliation = nullptr;
    TLayoutItem *FItmDateResil = nullptr;
    QWidget *FbtAddDocLocation = nullptr;
    QWidget *FbtAddAvDoclocation = nullptr;
    QWidget *FbtAddDocChargeLoc = nullptr;
    TKv7PgSqlGridView *FView = nullptr;
    QPdfDocument *FPdf = nullptr;
    QPdfView *FVuePdf = nullptr;
};

class TFoKvFicheContratLocation : public TFoBase {
public:
    explicit TFoKvFicheContratLocation(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TTFrKvFicheContratLocation *FicheFrame() { return static_cast<TTFrKvFicheContratLocation *>(GetFrame()); }

protected:
    void FormShow() override;
};
