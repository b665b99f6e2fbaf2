#pragma once
// The document list: the documents of one family or kind, read from the dossier function
// DOCLIGHT with one JSON parameter made of the list's filters, refreshed when documents change
// elsewhere, and its actions on the rows: open (or hand back in choice mode), new document,
// transfer, payment, print, export, the lines of the focused document and the recalculation of
// the links between documents of the exercise.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "treasury/ActionsDocuments.h"

#include <QtCore/QStringList>
#include <memory>
#include <optional>

class QMenu;
class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TKvPgSql;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class Tkv7ComboGrid;

// The parameters of the document list (the inherited ones carry the kind, family, category,
// store, stock category, session, user, depot, exercise, period and sort).
class TListeFacturesInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeFacturesInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The fields below, by their names (case ignored); GUIDs as TGUID or as text.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;        // third party
    TGUID coderep;        // representative
    TGUID codechauf;      // carried only
    TGUID codeart;        // article; also the article an opened document shows
    TGUID codemark;       // carried only
    TGUID commercial;     // commercial following the clients
    TOptionalInt typecli; // kind of third party
    TGUID catcli;         // third-party category
    TGUID magdest;        // receiving store
    TGUID codereglement;  // payment mode
    TGUID catpayrem;      // discount category
    QString Numfact;      // number of the document chosen in choice mode
    // A dashboard's drill-down: the JSON text {"fonction": source function, "requete": request}
    // of the figure, so that the list shows the documents that figure counts; empty otherwise.
    QString ExplorationTdb;
};

// The JSON parameter of DOCLIGHT for these parameters (keys in the order the function reads).
IKvPgJsonParamsPtr ParametreDocLight(const TListeFacturesInfoParams &AParams);

class TFrKvListeFactures : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeFactures(QWidget *aOwner);
    ~TFrKvListeFactures() override;

    TListeFacturesInfoParams *GetInfoParams() const {
        return static_cast<TListeFacturesInfoParams *>(FInfo.get());
    }

    // What the list reads of its own when it is set up (its saved settings and rules, its periods
    // and their control sessions, the filters' rows), sent before its frame is built so that the server
    // answers while it is built; null where it cannot be sent. Given to the frame once built, which reads
    // none of it again (a failure leaves the frame to read, and report, on its own).
    struct TAnticipation;
    static std::unique_ptr<TAnticipation> Anticiper(const TListeFacturesInfoParams &AInfo);
    void SetAnticipation(std::unique_ptr<TAnticipation> AAnticipation);

    // Record-frame and list-frame operations.
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }
    void FermerDonnees() override;

    // Opens the checked documents (the focused one when none is checked), asking first above two;
    // answers whether documents were collected. Only the left button opens.
    virtual bool OnDoubleClick(int AButton);

    // Filter handlers.
    void TypefactComboClick();
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void RepresentantPropertiesSelectRecord(bool AEffacement);
    void ArticlesPropertiesSelectRecord(bool AEffacement);
    void CommercialePropertiesSelectRecord(bool AEffacement);
    void StockClick();
    void MagExpClick();
    void MagDestClick();
    void CatClientPropertiesEditValueChanged();
    void CodeReglementClick();
    void catpayremPropertiesEditValueChanged();

    // Action handlers.
    void EditDocClick();
    void btImprimerClick();
    void btExporterClick();
    void btDetailClick();
    void grpblfactClick();
    void updblnfClick();
    void btAddReglTiersClick();
    void btTransferPopup();
    void NouveauClick(QObject *ASender);
    void TransfertClick(QObject *ASender);
    void ViewFocusedRecordChanged();
    // Loads the lines of the focused document into the panel (nothing while hidden).
    void GetDetail();

    // The statement texts the frame starts from.
    static QString SqlCategories();
    static QString SqlLignes();
    // The third-party chooser's statement (the links list offers the same).
    static QStringList SqlChoixTiers();
    // The article chooser's statement (parameter :typeoper, the article family).
    static QStringList SqlChoixArticles();
    // The columns DOCLIGHT answers a row's document in.
    static TColonnesDocuments ColonnesDocuments();

    // Components.
    TKvComboBox *TypefactCombo() const { return FTypefactCombo; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    TKvComboBox *Stock() const { return FStock; }
    TKvComboBox *MagExp() const { return FMagExp; }
    TKvComboBox *MagDest() const { return FMagDest; }
    TKvComboBox *CatClient() const { return FCatClient; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Representant() const { return FRepresentant; }
    TKvComboBox *CodeReglement() const { return FCodeReglement; }
    TKvComboBox *catpayrem() const { return Fcatpayrem; }
    Tkv7ComboGrid *Articles() const { return FArticles; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    QAction *ItemCommerciale() const { return FItemCommerciale; }
    TLayoutGroup *PanneauFiltrage() const { return FPanneau; }
    TLayoutItem *ItemMagDest() const { return FItmMagDest; }
    TLayoutItem *ItmListFactures() const { return FLignes->Item(); }
    TKv7PgSqlGridView *viewdetail() const { return FLignes->Vue(); }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarSubItem *btTransfer() const { return FbtTransfer; }
    TBarButton *Bouton(const QString &AName) const;

    // The run of the category chooser's statement (its parameter procedure); public for tests.
    void ParametresCategories(TKvPgSql &AStatement);
    // The choosers' statement texts.
    const QStringList &SqlChoixCategories() const;

protected:
    // The document editors' side of the actions: open one document (on the list's article when
    // it filters one), a new document of a category, a new document of a category made from the
    // documents through a link category, a payment of the documents.
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void NouveauDocument(const TGUID &ACodeCat);
    virtual void TransfererDocuments(const QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat,
                                     const TGUID &ACatLien);
    virtual void ReglerDocuments(const QList<TInfoDocTransfert> &ADocs);

private:
    // What a refresh does once the rows are in: the bar's rights, the saved view state at the first
    // refresh, the row of AId focused.
    void FinirActualisation(const TGUID &AId);
    // The end of the first refresh, once the first page sent ahead is in (ARecue) or gave way.
    void TerminerActualisation(const TGUID &AId, bool ARecue);
    void ConstruireFiltres();
    void ConstruireBarre();
    void ConstruireColonnes();
    void ActualiserFiltresSurlignes();
    void AppliquerVisibilites();
    void FiltreCombo(TKvComboBox *ACombo, const TGUID &AEnVigueur,
                     const std::function<void(const TGUID &)> &AEcrire, int ASlot);
    void RecalculerLiaisons(TBarButton *ABouton);
    bool BoutonActif(TBarButton *ABouton) const;
    int TypeOperEffectif() const;
    struct TLecturesFiltres;
    static std::unique_ptr<TLecturesFiltres> RequetesFiltres(const TListeFacturesInfoParams &AInfo);
    // The reads of the filters sent together (or sent ahead); null where they cannot be (or
    // failed).
    std::unique_ptr<TLecturesFiltres> LireFiltres();

    TKvComboBox *FTypefactCombo = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    TKvComboBox *FStock = nullptr;
    TKvComboBox *FMagExp = nullptr;
    TKvComboBox *FMagDest = nullptr;
    TKvComboBox *FCatClient = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FRepresentant = nullptr;
    TKvComboBox *FCodeReglement = nullptr;
    TKvComboBox *Fcatpayrem = nullptr;
    Tkv7ComboGrid *FArticles = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    QAction *FItemCommerciale = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TLayoutItem *FItmMagDest = nullptr;
    std::unique_ptr<TPanneauLignesDocument> FLignes;
    // Read for every painted cell: found once, when the columns are made.
    TGridColumn *FColAccuse = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarSubItem *FbtTransfer = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
    QString FSqlCategoriesInitial;
    bool FPremiereActualisation = false;
    // Whether a commercial exists, read with the filters for the refresh that follows them.
    std::optional<bool> FCommercialLu;
    // The filters' rows read before the frame was built (SetAnticipation).
    std::unique_ptr<TLecturesFiltres> FFiltresAnticipes;
};

// The window of the document list.
class TFoKvListeFactures : public TFoBase {
public:
    explicit TFoKvListeFactures(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;

protected:
    void Loaded() override;
};
