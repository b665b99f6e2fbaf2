#pragma once
// The article list: the articles of one family or kind, read from the dossier function
// LISTEARTICLE_NEW with one JSON parameter made of the list's filters, with their stock (one
// column per store when asked), the prices of a price category at a date, and a search the
// database applies. Its commands open the article's record, stock card, documents and
// production; the basket gathers articles with quantities; opened modally it is the article
// chooser of the document editors and hands the basket (or the selection) back in CodeArts.

#include "data/KvDomainEntities.h"
#include "data/KvPgJsonParams.h"
#include "framework/ChampsLisibles.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class QTimer;
class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TGridMemorySource;
class TGridTableView;
class TKvCheckBox;
class TKvComboBox;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class Tkv7ComboGrid;
class Tkv7ScanCodeBarres;
class QPushButton;

// The parameters of the article list (the inherited ones carry the family, kind, category,
// store, depot, stock category, focused article, stock date and exercise).
class TListeArticleInfoParams : public TBasekvSqlGridInfoParams, public IChampsLisibles {
public:
    explicit TListeArticleInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list when the family is the same (both absent, or both the same value).
    bool Compare(const TCustomInfoParams &info) const override;
    // The fields below, by their names (case ignored); GUIDs as TGUID or as text; "CodeArts" as
    // a TInfoArticleList.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;
    // "CodeArts": the articles chosen, as a TInfoArticleList.
    QVariant Champ(const QString &ANom) const override;

    // The articles chosen in chooser mode; setting replaces the whole list.
    const TInfoArticleList &CodeArts() const { return FCodeArts; }
    TInfoArticleList &CodeArts() { return FCodeArts; }
    void SetCodeArts(const TInfoArticleList &v) { FCodeArts = v; }

    bool flgNoStock = false;  // the caller wants no stock figures
    TOptionalInt flgCarton;   // unit mode: 0 pieces, 1 cartons, 2 sachets, 3 pallets
    TGUID catprix;            // price category of the price columns
    TGUID codecli;            // client of the brand choice (kept and saved)
    TGUID codefour;           // supplier whose articles are listed
    TGUID codemark;           // brand (kept and saved)
    TOptionalInt expand;      // 1: formats and brands shown
    TOptionalInt Actif;       // 1 active, 2 inactive, 3 all
    TDateTime dateprix = 0;   // price date; -1 or 0: the current prices
    QString codearticle, ref; // texts a caller hands over; carried only
    QString des;              // the search text
    bool Listmags = false;    // one stock column per store

private:
    TInfoArticleList FCodeArts;
};

// The JSON parameter of LISTEARTICLE_NEW for these parameters, keys in the order the function
// reads them.
IKvPgJsonParamsPtr ParametreListeArticle(const TListeArticleInfoParams &AParams);

// The result field (and column suffix) of a store's stock: the name in upper case, only 0-9,
// A-Z, a-z and "_" kept, at most 32 characters.
QString NomChampMagasin(const QString &ANom);
// The fields of the stores in order: NomChampMagasin, with "MAG" for a name that keeps nothing
// and "_2", "_3"… after a field already taken, so that each store has its own column. The
// database function names its columns by the same rule.
QStringList NomsChampsMagasins(const QStringList &ANoms);

class TFrKvListeArticle : public TFrBasekvSqlGrid {
public:
    static constexpr int MaxMagasins = 32;
    // The private message of the host window: 1 when the grid takes the focus, 0 when it leaves.
    static constexpr int WM_RACCOURCIS = 42767;

    explicit TFrKvListeArticle(QWidget *aOwner);
    ~TFrKvListeArticle() override;

    TListeArticleInfoParams *GetInfoParams() const {
        return static_cast<TListeArticleInfoParams *>(FInfo.get());
    }

    // Record-frame and list-frame operations.
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void MasquerAchat() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }
    // Runs "Editer" when it is shown; answers whether the double click was handled.
    virtual bool OnDoubleClick(int AButton);

    // Filter handlers.
    void Type_articleChange();
    void QtCartonClick();
    void catarticleChange();
    void CatstockChange();
    void CatmagChange();
    void CatprixChange();
    void DatePrixChange();
    void FournisseurSelect(bool AEffacement);
    void ActifArtChange();
    void artdepotChange();
    void MarqueChange();
    void Eclater_formatsClick();
    void clientmarqueSelect(bool AEffacement);
    void TextSearchChange();
    // The timed search: the trimmed text becomes the search, remembered, then the refresh.
    void RechercheTemporisee();
    // The price dates of the chosen price category.
    void RemplirDatesTarifs();
    // Shows the filters the family and the dossier call for.
    void AppliquerVisibiliteFiltres();

    // Commands.
    void btEditerArticleClick();
    void btFicheStockClick();
    void btStockInitClick();
    void btartfourClick();
    void btimporterImageClick();
    void btListedocClick() { OuvrirDocumentsArticle(100); }
    void btProductionClick();
    void btComposClick() { OuvrirDocumentsArticle(11); }
    void btRemplirArtftClick();
    void AjouterArticleClick(const TGUID &ACodeCat);
    void NouveauDocumentClick(const TGUID &ACodeCat);
    void OuvrirDocumentsArticle(int ATypeOper);
    // The basket.
    void AddSelectionToPanier();
    void ClearVentes();
    void SelectionnerToutPanier();
    void SupprimerSelectionPanier();
    // One scanned barcode.
    void CodeBarreLu(const QString &ACode);

    // The articles the selection stands for: the selected data rows with an id, or the focused
    // row when nothing is selected (its record indexes).
    QList<int> LignesChoisies();
    // What a choice hands back: the basket's rows with their quantities, else the articles of the
    // selection with AQuantiteSelection.
    TInfoArticleList ArticlesChoisis(double AQuantiteSelection);

    // Components.
    TKvComboBox *Type_article() const { return FType_article; }
    QPushButton *QtCarton() const { return FQtCarton; }
    TKvComboBox *catarticle() const { return Fcatarticle; }
    TKvComboBox *Catstock() const { return FCatstock; }
    TKvComboBox *Catmag() const { return FCatmag; }
    TKvComboBox *Catprix() const { return FCatprix; }
    TKvComboBox *DatePrix() const { return FDatePrix; }
    Tkv7ComboGrid *Fournisseur() const { return FFournisseur; }
    TKvComboBox *ActifArt() const { return FActifArt; }
    TKvComboBox *artdepot() const { return Fartdepot; }
    TKvComboBox *Marque() const { return FMarque; }
    TKvCheckBox *Eclater_formats() const { return FEclater_formats; }
    Tkv7ComboGrid *clientmarque() const { return Fclientmarque; }
    TKvTextEdit *TextSearch() const { return FTextSearch; }
    Tkv7ScanCodeBarres *scBarres() const { return FScanner; }
    QTimer *TimerSearch() const { return FTimerSearch; }
    TGridTableView *Viewsel() const { return FViewsel; }
    TLayoutItem *ItmgridSelect() const { return FItmgridSelect; }
    TLayoutSplitterItem *SepSelection() const { return FSepSelection; }
    TLayoutGroup *Panneau() const { return FPanneau; }
    TBarSubItem *btAjoutArticles() const { return FbtAjoutArticles; }
    TBarSubItem *btRaccDoc() const { return FbtRaccDoc; }
    TBarSubItem *btNouvDoc() const { return FbtNouvDoc; }
    TBarButton *Bouton(const QString &AName) const;
    TLayoutItem *Item(const QString &AName) const;
    const QList<TGridColumn *> &ColonnesMagasins() const { return FcolsAdded; }
    const QList<TDateTime> &DatesTarifs() const { return FDateTarifs; }
    int LignesPanier() const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    // The other areas' side of the commands: the article record (an empty category is read from
    // the article), a new article of a category, a new document of a category with lines, the
    // barcode assignment of a code.
    virtual void OuvrirFicheArticle(const TGUID &AId, const TGUID &ACodeCat);
    virtual void NouvelleFicheArticle(const TGUID &ACodeCat);
    virtual void NouveauDocument(const TGUID &ACodeCat, const TInfoArticleList &ALignes);
    virtual void AffecterCodeBarres(const QString &ACode);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void ConstruirePanier();
    void CreerColonnesMagasins();
    void AfficherUnite();
    void RemplirCategories();
    void RemplirMenuAjouter();
    void MontrerPanier();
    // Moves the focus of the basket to the next quantity cell (the next row's when the current
    // cell is the last one); false when there is none.
public:
    bool PasserQuantiteSuivante();

private:
    void ComboGuid(TKvComboBox *ACombo, const std::function<void(const TGUID &)> &AEcrire);
    void ChoixGuid(TGUID TListeArticleInfoParams::*AChamp, Tkv7ComboGrid *AChoix, bool AEffacement);
    void Actualisation();
    int TypeOperEffectif() const;

    TKvComboBox *FType_article = nullptr;
    QPushButton *FQtCarton = nullptr;
    TKvComboBox *Fcatarticle = nullptr;
    TKvComboBox *FCatstock = nullptr;
    TKvComboBox *FCatmag = nullptr;
    TKvComboBox *FCatprix = nullptr;
    TKvComboBox *FDatePrix = nullptr;
    Tkv7ComboGrid *FFournisseur = nullptr;
    TKvComboBox *FActifArt = nullptr;
    TKvComboBox *Fartdepot = nullptr;
    TKvComboBox *FMarque = nullptr;
    TKvCheckBox *FEclater_formats = nullptr;
    Tkv7ComboGrid *Fclientmarque = nullptr;
    TKvTextEdit *FTextSearch = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TGridTableView *FViewsel = nullptr;
    std::unique_ptr<TGridMemorySource> FPanier;
    TLayoutItem *FItmgridSelect = nullptr;
    TLayoutSplitterItem *FSepSelection = nullptr;
    TBarSubItem *FbtAjoutArticles = nullptr;
    TBarSubItem *FbtRaccDoc = nullptr;
    TBarSubItem *FbtNouvDoc = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
    TBarPopupMenu *FPopupPanier = nullptr;
    QList<TGridColumn *> FcolsAdded;
    QList<TGUID> FIdsMagasins; // the store behind each per-store column
    QList<TDateTime> FDateTarifs;
    QTimer *FTimerSearch = nullptr;
    Tkv7ScanCodeBarres *FScanner = nullptr;
    struct TLignePanier {
        QString Codeart, Code, Reference, Designation, Unite;
        QVariant StFinal;
        double Quantite = 1;
    };
    QList<TLignePanier> FLignesPanier;
    void AfficherPanier();
    void LirePanier();
    bool FMagasinsCrees = false;
};

// The window of the article list.
class TFoKvListeArticle : public TFoBase {
public:
    explicit TFoKvListeArticle(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
