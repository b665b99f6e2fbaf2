#pragma once
// Tkv7ListfactureView: the grid in which a document editor shows and edits the article lines of
// one document. It is bound to the lines dataset of the lines module through the grid's dataset
// source, builds its columns from a plan (ListfactureColonnes.h) chosen by the category, the
// rights, the list type and the window's parameters, switches off what the group may not change,
// and turns each edit of a computing column into its line rule, the line's computation, the post
// of the line and one deferred request for the document's totals. Enter moves from stop column to
// stop column and leaves the line after the last; the store-stock cell carries a sign of the
// stock left; double-clicks on the stock cells, the navigator's add and delete buttons and the
// ellipsis buttons go to the host editor through events.
//
// Deferred work goes through the view's own messenger (insertion of chosen articles, focus after
// an insertion, skipping to the next stop column) and the editor's (its totals).

#include "data/KvCoreTypes.h"
#include "data/KvDomainEntities.h"
#include "documents/ListfactureColonnes.h"
#include "platform/Guid.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class TDataSet;
class TDataSource;
class TGridDataSetSource;
class TKvModuleFacture;
class TKvModuleListFacture;
class TMessenger;
class Tkv7ListfactureView;
class Tkv7ComboGrid;
class Tkv7PropertiesStore;
class TKvPgSql;

// The private messages of the line grid.
namespace MessagesLF {
constexpr int Insertion = 0x800A;    // insert the waiting lines
constexpr int FocusLigne = 0x800B;   // wParam: the record to focus, then its next stop column
constexpr int Totaux = 0x800C;       // to the editor: recompute the document's totals
constexpr int ColonneArret = 0x800D; // wParam: the visible column from which to find a stop column
} // namespace MessagesLF

// An article waiting to be put on a line.
struct TInfoUpdorInsRec {
    Tkv7ListfactureView *view = nullptr;
    TGUID codeart, codeMark, codelot;
    double quantite = 0;
};

// The text the user typed in the code, designation or reference cell.
struct TSearchArticleInfo {
    QString FCodearticle, FDesignation, FReference;
};

// What the host editor gives the grid: its own messenger, which receives the totals requests.
class TGetWndHandle {
public:
    virtual ~TGetWndHandle() = default;
    virtual TMessenger *WindowHandle() = 0;
};

using TCalculateFieldsInRecoredEvent = std::function<void(class Tkv7GridLFColumnn *Aitems)>;
using TUpdateSettingsEvent = std::function<void(Tkv7ListfactureView *Aview)>;
using TOnStockclick =
    std::function<void(Tkv7ListfactureView *Aview, const TGUID &AcodeArt, const TGUID &AcodeMArk)>;
using TOnAddArticle =
    std::function<void(Tkv7ListfactureView *Aview, const TSearchArticleInfo &ASearchArticleInfo)>;
using TOnDelArticle = std::function<void(Tkv7ListfactureView *Aview)>;
using TOnEditLotChange = std::function<void(Tkv7ListfactureView *Aview, const TGUID &ACodeLot)>;

// A line column: the grid column with its line rule and navigation flags.
class Tkv7GridLFColumnn {
public:
    Tkv7GridLFColumnn(TGridColumn *AColumn, const TColonneLF &APlan);

    TGridColumn *Column() const { return FColumn; }
    const QString &Name() const;
    const QString &Suffixe() const { return FSuffixe; }
    TEditeurLF Editeur() const { return FEditeur; }

    TChangeHorizontal ModeCalculs = MCR_NONE;
    bool Located = false;
    bool Editable = false;
    bool Focusable = false;
    QVariant EditingValue; // the last value posted from the column's editor
    TSommeDuplicateArticleInfo FSommeDuplicateArticleInfo = SDA_NONE;

    // A value read from the cell as its editor shows it: for a combo, the text of the item whose
    // object the value names (a text read as an integer), else the value itself.
    QVariant GetEditValue(const QVariant &AValue) const;

private:
    TGridColumn *FColumn;
    QString FSuffixe;
    TEditeurLF FEditeur;
};

class Tkv7ListfactureView;

// Deletion of the selected lines, and the duplicate-lines display switch.
class Tkv7ListfactureDataController {
public:
    explicit Tkv7ListfactureDataController(Tkv7ListfactureView *AView) : FView(AView) {}
    // Deletes the checked lines (the focused one when none is checked), renumbers the lines and
    // asks for the totals.
    void DeleteSelection();
    bool FDuplicat = true;

private:
    Tkv7ListfactureView *FView;
};

// Keyboard navigation: Enter from stop column to stop column, Tab through every cell. A line the
// grid leaves is posted when it was modified and cancelled otherwise (the dataset source moves the
// cursor), whether it holds an article or not, so that nothing typed on it is lost.
class TKv7GridTableController {
public:
    explicit TKv7GridTableController(Tkv7ListfactureView *AView) : FView(AView) {}
    // A column the Enter navigation stops on: visible, Editable, editable in the grid, Focusable.
    bool IsStopColumn(const Tkv7GridLFColumnn *AColumn) const;
    void KeyDown(QKeyEvent *AKey);
    void FocusedColumnChanged(TGridColumn *AColumn);
    // The first stop column among the visible columns from AIndex on; when none, Enter at the end
    // of the line.
    void FocusStopColumnFrom(int AIndex);
    // Focuses ARecord and the first stop column after the focused column.
    void FocusRecordNextStop(int ARecord);
    // Leaves the line: the next line's first column, or the line posted on the last one.
    void EnterEndOfLine();
    bool FDoKeyDown = false;

private:
    Tkv7ListfactureView *FView;
};

class Tkv7ListfactureView : public TGridTableView {
public:
    explicit Tkv7ListfactureView(QWidget *AOwner = nullptr);
    ~Tkv7ListfactureView() override;

    // Set by the host before initialisation; not owned.
    TKvModuleListFacture *modListfact = nullptr;
    TKvModuleFacture *modfact = nullptr;
    TGetWndHandle *FGetWndHandle = nullptr;
    const QStringList &SqlSearchArt() const { return FSqlSearchArt; }
    void SetSqlSearchArt(const QStringList &AValue) { FSqlSearchArt = AValue; }
    Tkv7PropertiesStore *kvSt() const { return FkvSt; }

    // The editor's window; raises when the host gave none.
    TMessenger *WindowHandle() const;
    // The view's own messenger.
    TMessenger *Messages() const { return FHandleWndProc; }

    // Read-only editor: the action buttons of the cashier mode do nothing.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }

    virtual void InsertSelectedRecords();
    // Articles chosen elsewhere (the editor's parameters, the article list): inserted after the
    // current event, the first one possibly on the current line.
    void AddArticlesFromInfoArts(const QList<TInfoArticle> &AInfo);
    // A scanned code: its article on a new line with the quantity of the matched code; false
    // (nothing done) when no article carries the code.
    bool ScanCodeBarreEvent(int AIndex, const QString &ABarreCode);
    // Set when articles may have been created: the search popup reads its rows again.
    bool TableArtChange = false;
    virtual bool IsLigneVide();
    virtual void InitOptionView();
    virtual void CreateAllCols();
    virtual void CreateCaisseCols();
    // Opens or closes the discount columns as the document's discount category makes them count.
    void AppliquerRemiseColonnes();
    virtual void UpdateSettings();
    virtual void CalculateFieldsInRecored(Tkv7GridLFColumnn *Aitems);
    virtual double QuantiteFromColis(bool AReset);
    virtual double QuantiteFromDimensions(bool AReset);
    virtual void initialisation(Tkv7PropertiesStore *AkvSt);

    // Runs the rule of the column "Col_" + aName from code; nothing when there is none.
    void CalculateItemCol(const QString &aName);
    // An edit of a column (nullptr: lines were deleted); the view's edit-value-changed handler.
    void EditValueChanged(Tkv7GridLFColumnn *AColumn, const QVariant &AValue);
    // Posts the totals request to the editor, a pending one removed first.
    void DemanderTotaux();
    void SetCompactLignes(bool AValue);

    // A plain left double-click on a stock cell; true when it raised a stock event.
    bool StockDblClick(int ARecord, TGridColumn *AColumn, Qt::KeyboardModifiers AModifiers);
    // The cashier mode's buttons: one unit more or less on the current line, and deletion.
    void ActionQuantite(bool APlus);
    void SupprimerLignesCaisse();

    // The line columns (in creation order), by grid column and by suffix.
    int ColonneLFCount() const { return int(FColonnes.size()); }
    Tkv7GridLFColumnn *ColonneLF(int AIndex) const { return FColonnes.at(size_t(AIndex)).get(); }
    Tkv7GridLFColumnn *ColonneLF(const TGridColumn *AColumn) const;
    Tkv7GridLFColumnn *ColonneParSuffixe(const QString &ASuffixe) const;
    // The plan's inputs and the rights as this view's modules give them.
    TEntreePlanLF EntreePlan() const;
    TDroitsLF Droits() const;

    Tkv7ListfactureDataController *DataControllerLF() { return &FDataControllerLF; }
    TKv7GridTableController *Controller() { return &FControllerLF; }
    TGridDataSetSource *Source() const { return FSource.get(); }
    TDataSet *Lignes() const;

    // References to columns (nullptr when not created).
    Tkv7GridLFColumnn *FColtypeart = nullptr, *FColStock = nullptr, *FColStockMag = nullptr,
                      *FColStockMagDes = nullptr, *FColCodeLot = nullptr, *FColNordreDup = nullptr,
                      *FColNordre = nullptr, *FColCodefact = nullptr, *FColtarif = nullptr,
                      *FColTva = nullptr, *FcolQutCart = nullptr, *FcolQutSach = nullptr,
                      *FcolQutPal = nullptr, *FColQuantite = nullptr, *FColPrix = nullptr,
                      *FColQuantUnite = nullptr, *FColQuantCart = nullptr, *FColQuantSachet = nullptr,
                      *FColQuantPalette = nullptr, *FColRemise = nullptr, *FColTotalRemise = nullptr;

    // Article entry (ListfactureSaisie.cpp).
    // A cell of the search popup's drop-down: record, column name.
    using TLecteurCellule = std::function<QVariant(int ARecord, const QString &AColonne)>;
    // The articles of the chosen search rows; raises "SEARCH_ART : identifiant …" on an "id"
    // missing, empty or not a GUID, or a brand or lot that is not a GUID.
    static std::vector<TInfoUpdorInsRec> LireChoixRecherche(const TLecteurCellule &ALire,
                                                            const std::vector<int> &ARecords);
    // The chosen rows become the waiting articles, inserted after the current event.
    void ChoixRecherche(const TLecteurCellule &ALire, const std::vector<int> &ARecords);
    // The search statement's parameters (FINAL 1 when only positive stocks are wanted), and
    // whether they changed since the last run.
    void RemplirParamsRecherche(TKvPgSql &AStatement, bool AStockPositif);
    bool ParamsRechercheChanges() const;
    void RemplirParamsMarque(TKvPgSql &AStatement);
    bool ParamsMarqueChanges() const;
    void RemplirParamsLot(TKvPgSql &AStatement);
    bool ParamsLotChanges() const;
    // The lot chosen in the lot popup (its "id" and "NOM"), or cleared (AChoisi false).
    void ChoixLot(bool AChoisi, const QString &AId, const QString &ANom);
    // The lot popup's add button: the editor creates a lot.
    void AjouterLot();
    // Sets up a popup editor of the column with that suffix as the grid makes it.
    void ConfigurerPopup(Tkv7ComboGrid *AEdit, const QString &ASuffixe);
    TIntegerKvor FoldFlgcarton;
    TGUID FoldCodePeriode, Foldcatstock, FoldMag;
    int Foldtypelistfact = 0;
    TGUID FoldCodeart, FoldClient, FoldCodeartlot, FoldMark;

    bool FInitialized = false;
    bool FlgSettingAllCols = false;
    int FCountDataChg = 0;
    std::vector<TInfoUpdorInsRec> FSelectedRecords;

    // Events.
    TCalculateFieldsInRecoredEvent OnCalculateFieldsInRecored;
    TUpdateSettingsEvent OnUpdateSettings;
    TUpdateSettingsEvent OnInitOptionView;
    TOnStockclick OnStockclick, OnStockclickMag, OnStockclickMagDest;
    TOnAddArticle OnAddArticle;
    TOnDelArticle OnDelArticle;
    std::function<void(QObject *Sender)> OnEditLot;
    // The user typed in a cell editor (before the value reaches the line): the editor shows the
    // document as modified at once, so that its first "Sauver" click is taken.
    std::function<void()> OnSaisie;
    TOnEditLotChange OnEditLotChange;

private:
    bool HandleMessage(int AMsg, qintptr AWParam);
    void CreateColumns(const std::vector<TColonneLF> &APlan);
    void SetColumnRefs();
    void NavigatorButton(int AButton, bool &AHandled);
    void DrawCell(TGridCellDrawInfo &AInfo);
    void DrawStockSign(TGridCellDrawInfo &AInfo);
    void DrawActionButtons(TGridCellDrawInfo &AInfo, const Tkv7GridLFColumnn &AColumn);
    void CellClick(int ARecord, TGridColumn *AColumn);
    TSearchArticleInfo SearchInfo(const Tkv7GridLFColumnn *AColumn) const;
    void RefillMru(TGridColumn *AColumn, const QString &ASql, bool AOnlyWhenEmpty);
    void FillTva(TGridColumn *AColumn);
    // A value of the record's dataset row.
    QVariant RowValue(int ARecord, const char *AField) const;
    void InstallerPopup(Tkv7GridLFColumnn *ALf);
    bool ColonnesStockRecherche() const;
    bool ColonneLotRecherche() const;
    TGUID ChampCourant(const char *AChamp) const;
    void DemanderArticle(const Tkv7GridLFColumnn *AColumn);
    // The tariff rule.
    void ChoixTarif(const TGUID &ATarif);

    QStringList FSqlSearchArt;
    Tkv7PropertiesStore *FkvSt = nullptr;
    TMessenger *FHandleWndProc = nullptr; // child of the view
    bool FReadOnly = false;
    std::vector<std::unique_ptr<Tkv7GridLFColumnn>> FColonnes;
    std::unique_ptr<TDataSource> FDataSource;
    std::unique_ptr<TGridDataSetSource> FSource;
    Tkv7ListfactureDataController FDataControllerLF;
    TKv7GridTableController FControllerLF;
};
