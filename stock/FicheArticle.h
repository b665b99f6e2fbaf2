#pragma once
// The article record: one article of the dossier created, read, changed or deleted in the frame
// TFrKvFicheArticle hosted by the window TFoTaFicheArticle ("Fiche article"). Beside the article
// row it keeps the article's picture and technical sheet, its detailed accounts, its dated sale
// prices per price category ("Tarifs" tab) and the initial stock of the current period per stock
// category, brand and lot ("Stock" tab, a card view). A save writes the row, then in one
// transaction the prices, the initial stock and the accounts, then the media row.
//
// Other areas open it through the window registry (class name "TFoTaFicheArticle"); this area's
// own callers use FicheArticleEdit and FicheArticleNew.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/DateTime.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <vector>

class QCompleter;
class QPushButton;
class TDataSource;
class TGridColumn;
class TKvButtonEdit;
class TKvCalcEdit;
class TKvCardView;
class TKvComboBox;
class TKvImageEdit;
class TKvMemo;
class TKvPgDataSet;
class TKvPgSql;
class TKvTextEdit;
class TKv7PgSqlGridView;
class TLayoutGroup;
class TLayoutItem;
class Tkv7ComboGrid;
class Tkv7DBPopupEditComptable;
class Tkv7PopupEditComptable;
class Tkv7PopupMenuImage;
class Tkv7ScanCodeBarres;

// The parameters of the article record: the article (Id, empty for a new one), its kind (TypeX)
// and category (CodeCat, whose rights are those of article categories), with the category's
// code format and defaults and the price date chosen in the price grid.
class TFicheArticleInfoParams : public TCustomInfoParams {
public:
    explicit TFicheArticleInfoParams(IInfoParamsFrame *aFrame = nullptr);
    bool GetIsNewDoc() const override;
    void assign(const TCustomInfoParams &info) override;
    const TGUID &CodeCatId() const { return CodeCat(); }
    void SetCodeCatId(const TGUID &v) { SetCodeCat(v); }

    QString FFormatCode;      // the category's code format ("PR#####")
    TDateTime FdatePrix = -1; // price date of the grid; -1 for the current prices
    double tvaachat = 0;
    double tvavente = 0;
    TGUID Codetvaachat_id;
    TGUID Codetvavente_id;
    QString cpnumero;
};

class TFrKvFicheArticle : public TFrBaseFiche {
public:
    // Private message: fill the suggestions of an edit once the current event is over.
    static constexpr int WM_SUGGESTIONS = 0x8006;

    explicit TFrKvFicheArticle(QWidget *AOwner);
    ~TFrKvFicheArticle() override;

    TFicheArticleInfoParams *Info() const;
    TKvPgDataSet *GetDataSet() override;
    TKvPgDataSet *Articles() const { return FArticles.get(); }
    TKvPgDataSet *MediaArticle() const { return FMedia.get(); }
    TKvPgDataSet *Stocks() const { return FStocks.get(); }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    void MasquerAchat() override;
    int VersionDisposition() const override { return 1; }
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;
    QString GetTitleNode() override;

    // Commands of the window and of the user's edits.
    void AjoutArticle();
    void CodeButtonClick();
    void VerifierCodeArticle();
    // The user chose a category in the category combo.
    void ChoisirCategorie(const TGUID &ACatId);
    // A scanned barcode.
    void ScanCodeBarresGetCodeBarresEvent(int AIndex, const QString &ACode);
    void artFourButClick();

    // Codes.
    QString ProchainCodeArticle(bool AFinal);
    bool AutoCodearticle() const { return FAutoCodearticle; }

    // Initial stock (the "Stock" tab).
    void ChargerStocks();
    bool StocksModifies() const;
    bool SauverStocksInitiaux();
    // Prices (the "Tarifs" tab).
    void RemplirDatesPrix();
    void ActualiserTarifs();
    bool TarifsModifies() const;
    void RecalculerPrixTTC(double ATva);
    void CalculerPrixLigne();
    void SauverTarifs();
    void ChoisirDatePrix(int AIndex);
    const std::vector<TDateTime> &DateTarifs() const { return FDateTarifs; }
    // Detailed accounts.
    void ChargerComptesDetail(const TGUID &AArticle);
    void SauverComptesDetail();

    // Controls (named as the layout names them).
    Tkv7ComboGrid *CatArticles() const { return FCatArticles; }
    TKvComboBox *Codesouscat() const { return FCodesouscat; }
    TKvTextEdit *Designation() const { return FDesignation; }
    TKvButtonEdit *Codearticle() const { return FCodearticle; }
    TKvTextEdit *Reference() const { return FReference; }
    TKvComboBox *cbDepot() const { return FcbDepot; }
    TKvComboBox *Codetvavente() const { return FCodetvavente; }
    TKvComboBox *CodeTvaAchat() const { return FCodeTvaAchat; }
    TKvComboBox *DatePrix() const { return FDatePrix; }
    TKv7PgSqlGridView *ViewTarif() const { return FViewTarif; }
    TKvCardView *StockView() const { return FStockView; }
    TKvImageEdit *Image() const { return FImage; }
    TKvMemo *FicheTechnique() const { return FFicheTechnique; }
    TKvTextEdit *CodeBarre(int AIndex) const { return FCodesBarres[size_t(AIndex)]; }
    Tkv7PopupEditComptable *CompteDetail(int AIndex) const { return FComptes[size_t(AIndex)]; }
    TLayoutGroup *GrpComptesDetail() const { return FGrpComptesDetail; }
    TLayoutGroup *Onglets() const { return FOnglets; }
    QCompleter *Suggestions(QWidget *AEdit) const;
    Tkv7ScanCodeBarres *ScanCodeBarres() const { return FScan; }

protected:
    void InitComponent() override;
    void FermerDonnees() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ConstruireEcran();
    void ConstruireTarifs(TLayoutGroup *AOnglet);
    void ConstruireStock(TLayoutGroup *AOnglet);
    void CreerGroupeComptesDetail(TLayoutGroup *AOnglet);
    void LireCategorie(bool AForcerParametres);
    void AppliquerTypeArticle();
    void OuvrirArticle(const TGUID &AId);
    void articlesAfterInsert();
    void RemplirDepots();
    void RemplirSousCategories();
    void RemplirTva();
    void SelectionnerParId(TKvComboBox *ACombo, const TGUID &AId);
    void AppliquerNature();
    void DemanderSuggestions(QWidget *AEdit);
    void RemplirSuggestions(QWidget *AEdit);
    void StockModifie(TGridColumn *AColumn, int ARecord);
    void TarifModifie(TGridColumn *AColumn, int ARecord);
    void IndexerColonnesStock();
    TGUID UtilisateurCourant();
    bool OngletStockVisible() const;
    bool TarifsVisibles() const;
    void PasserEnEdition();

    std::unique_ptr<TKvPgDataSet> FArticles, FMedia, FStocks;
    std::unique_ptr<TDataSource> FdsArticles, FdsMedia, FdsStocks;

    bool FAutoCodearticle = false;
    QString FsqlMruChange;
    QPointer<QWidget> FEditSuggestion;
    QHash<QWidget *, QCompleter *> FSuggestions;
    TLayoutGroup *FGrpComptesDetail = nullptr;
    std::array<Tkv7PopupEditComptable *, 5> FComptes{};
    bool FComptesDetailModifies = false;
    std::vector<TDateTime> FDateTarifs;
    QString FDerniereSaisieCode;

    // Stock item indexes, cached before each load and save.
    struct TIndexStock {
        int CatStock = -1, CodeMark = -1, CodeLot = -1, StockInit = -1, CumpInit = -1, ValeurInit = -1,
            PuAchatInit = -1, CuAchatInit = -1, PuaDeviseInit = -1, StockSecurite = -1, Inventaire = -1,
            Cump = -1, PuAchat = -1, CuAchat = -1, Etat = -1;
    } FIdx;

    Tkv7ComboGrid *FCatArticles;
    TKvComboBox *FCodesouscat;
    TKvTextEdit *FDesignation;
    TKvComboBox *FcbDepot;
    TKvButtonEdit *FCodearticle;
    TKvTextEdit *FReference;
    TKvTextEdit *FUnite;
    TKvTextEdit *FFabricant;
    QPushButton *FbtArtFour;
    TLayoutGroup *FOnglets;
    TLayoutGroup *FTabTarifs, *FTabDescription, *FTabStock, *FTabAutre, *FTabImage;
    TKvComboBox *FCodetvavente, *FCodeTvaAchat;
    TKvCalcEdit *FTvavente, *FTvaachat;
    TKvComboBox *FDatePrix;
    TKv7PgSqlGridView *FViewTarif;
    TKvTextEdit *FCodedouane;
    TKvComboBox *FNatureArticle;
    TKvTextEdit *FTokens;
    TKvMemo *FDesA;
    TKvMemo *FFicheTechnique;
    TKvCardView *FStockView;
    Tkv7DBPopupEditComptable *FCPNocompte;
    std::array<TKvTextEdit *, 4> FCodesBarres{};
    TKvTextEdit *FRubrique;
    TKvTextEdit *FRayonnage;
    TKvImageEdit *FImage;
    Tkv7PopupMenuImage *FMenuImage;
    Tkv7ScanCodeBarres *FScan;
};

class TFoTaFicheArticle : public TFoBase {
public:
    explicit TFoTaFicheArticle(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    QPushButton *btAjouter() const { return FbtAjouter; }
    QPushButton *btSupprimer() const { return FbtSupprimer; }
    void btAjouterClick();
    void btSupprimerClick();

protected:
    void FormShow() override;

private:
    QPushButton *FbtAjouter;
    QPushButton *FbtSupprimer;
};

// Opens the record of an existing article modally (the category read from the article when
// ACatId is empty); true when closed with Valider.
bool FicheArticleEdit(const TGUID &AId, const TGUID &ACatId);
bool FicheArticleEdit(const TGUID &AId);
// Opens the record on a new article of the category; the new article's id after Valider, else
// the empty GUID.
TGUID FicheArticleNew(const TGUID &ACatId);
