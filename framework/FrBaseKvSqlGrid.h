#pragma once
// TFrBasekvSqlGrid: the base of every list screen. One SQL grid view with a bar of common
// buttons, the exercise and control-session combos, a date range, per-user conditional formats,
// a view state kept across refills and per-user saved filters. Each list adds its columns, filter
// editors and buttons, writes its SQL parameters in LoadParams and fills the grid in Actualiser.
// In a modal window the list is a choice list: a double click validates the window.

#include "data/KvExercice.h"
#include "framework/FrBaseFiche.h"
#include "framework/documents/ImpressionDocs.h"

#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtXml/QDomDocument>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QWheelEvent;
class TBar;
class TBarButton;
class TBarManager;
class TGridConditionalRules;
class TKv7ConditionFormatStore;
class TKv7PgSqlGridView;
class TKvPgSql;
class TKvComboBox;
class Tkv7ComboGrid;
class TKvDateEdit;
class TLayoutGroup;
class TLayoutItem;
class TcxTableGridViewStateStorage;
struct TGridCellDrawInfo;
struct TLigneParametresFenetre;
struct TReglesLues;

// What a list adds to the refresh of its grid (TFrBasekvSqlGrid::RemplirGrille); each step may be
// left out.
struct TEtapesRemplissage {
    // Before the fill, once the view state is kept: the list's SQL, title, highlighted filters.
    std::function<void()> Avant;
    // Right after the fill, before the view state comes back: bar rights, sums, footer.
    std::function<void()> Apres;
    // The column holding the id of the row to focus; the key column when empty.
    QString ColonneId;
    // A list's own report of a failure, in place of the shared one (logged and shown with the
    // advice to clear the saved grid settings); the refreshes are stopped all the same.
    std::function<void(const std::exception &)> Echec;
};

// The periods of a list's exercise combo and the control sessions of one period, read with its
// settings: executed statements, taken once by the frame's set-up.
struct TLecturesPeriodes {
    std::unique_ptr<TKvPgSql> Periodes, Sessions; // no sessions where the period or the mode asks none
    TGUID Periode;                                // the sessions'
    int Mode = 0;
};

// What a list reads of its own before its frame is built (TFrBasekvSqlGrid::LireAvance): its saved
// settings row and its saved rules, and its periods where it has them, for a window that builds
// while the server works.
struct TLecturesListe {
    std::unique_ptr<TLigneParametresFenetre> Parametres;
    std::unique_ptr<TReglesLues> Regles;
    std::unique_ptr<TLecturesPeriodes> Periodes;
    TLecturesListe();
    TLecturesListe(TLecturesListe &&) noexcept;
    TLecturesListe &operator=(TLecturesListe &&) noexcept;
    ~TLecturesListe();
};

// The rules dialog of a grid: list, add (expression and named colour), delete.
bool GererReglesDialogue(QWidget *AParent, TGridConditionalRules &ARules);

// The parameters of every list window.
class TBasekvSqlGridInfoParams : public TCustomInfoParams {
public:
    explicit TBasekvSqlGridInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;

    int TriDate() const { return FTriDate; }
    void SetTriDate(int v) { FTriDate = v; }
    const QString &Noeud() const { return FNoeud; }
    void SetNoeud(const QString &v) { FNoeud = v; }
    const QList<TInfoDocTransfert> &SelectedCode() const { return FSelectedCode; }
    QList<TInfoDocTransfert> &SelectedCode() { return FSelectedCode; }
    void SetSelectedCode(const QList<TInfoDocTransfert> &v) { FSelectedCode = v; }

    TDateTime Datedeb = -700000.0;
    TDateTime DateFin = -700000.0;
    bool Exploration = false;
    // The record of the exercise the list works in (re-read when the exercise changes).
    TExerciceDatePeriode ExerciceDatePeriode;

private:
    int FTriDate = 0;
    QString FNoeud;
    QList<TInfoDocTransfert> FSelectedCode;
};

class TFrBasekvSqlGrid : public TFrBaseFiche {
    Q_OBJECT
public:
    // Private messages of the list.
    static constexpr int WM_DATEDEB = 0x83EE;
    static constexpr int WM_DATEFIN = 0x83EF;
    static constexpr int WM_OUVRIR = 0x83F0;

    explicit TFrBasekvSqlGrid(QWidget *aOwner, TCustomInfoParamsClass aInfoClass = {});
    ~TFrBasekvSqlGrid() override;

    TBasekvSqlGridInfoParams *InfoParams() const {
        return static_cast<TBasekvSqlGridInfoParams *>(FInfo.get());
    }

    // Components.
    TKv7PgSqlGridView *view() const { return Fview; }
    TBarManager *dxBarManager() const { return FBarManager; }
    TBar *mainbar() const { return Fmainbar; }
    TBarButton *bActualiser() const { return FbActualiser; }
    TBarButton *tridatecreation() const { return Ftridatecreation; }
    TBarButton *trierdatemodif() const { return Ftrierdatemodif; }
    TBarButton *btShowRuleManager() const { return FbtShowRuleManager; }
    TKvComboBox *btExercice() const { return FbtExercice; }
    TKvComboBox *btControlCession() const { return FbtControlCession; }
    TKvDateEdit *Datedeb() const { return FDatedeb; }
    TKvDateEdit *DateFin() const { return FDateFin; }
    TLayoutGroup *Container() const { return FContainer; }
    TGridConditionalRules *ConditionalFormatting() const { return FRules.get(); }
    TKv7ConditionFormatStore *KvConditionFormatStore() const { return FConditionFormatStore; }
    QDomDocument &FxmlDocViewState() { return FXmlDocViewState; }
    TGridColumn *FitemKey = nullptr;

    // Virtual operations of the lists.
    virtual int IndexColonneDate() { return -1; }
    virtual bool OuvrirEnregistrement(int AButton) { return false; }
    virtual void Initialisation();
    virtual void StockerFiltres(bool ARestore);
    virtual bool PeutColorerCellule(const TGridCellDrawInfo &ACell);
    virtual bool GetIndexFocus(int &AIndex);
    virtual void LoadParams() {}
    virtual void AppliquerDroitsBarre(int AColumnIndex);
    virtual void AppliquerDroitsCategorie(const TGUID &ACodeCat);

    // Record-frame operations.
    void OnShow() override;
    void FermerDonnees() override;
    void LectureSeuleChange(bool AReadOnly) override;
    bool Getreadonly() override { return false; }
    void CreateFrame() override;
    void ActualiseGrille(THandleCodeEvent &AcodeEvent) override;
    bool SaisieEnCours() override;
    TGridTableView *VueGrille() override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;

    // Conditional formats; the colour name is one of the named colours ("red"), any case.
    void AddConditinalFormatting(const QString &Aexpression, const QString &AColorName);
    void AddConditinalFormatting(const QString &Aexpression, const QColor &ATextColor);

    // Saved filters ("ListFilters" section of the layout store); each answers the resulting value.
    TGUID FiltreListeGuid(const QString &AName, const TGUID &AValue, bool ARestore);
    std::optional<int> FiltreListeEntierOpt(const QString &AName, const std::optional<int> &AValue,
                                            bool ARestore, int ADefault);
    int FiltreListeEntier(const QString &AName, int AValue, bool ARestore, int ADefault);
    QString FiltreListeTexte(const QString &AName, const QString &AValue, bool ARestore);
    bool FiltreListeBooleen(const QString &AName, bool AValue, bool ARestore, bool AAlreadySet, int ADefault);
    int DefautFiltreListe(int AFallback, const QString &AName);

    // Combo fillers, shared with the main window's period and control-session combos: the
    // periods the user may see (answers the index of APeriode, else 0, -1 when empty); the
    // control sessions of a period (answers the session chosen).
    static int RemplirPeriodes(TKvComboBox *AItems, const TGUID &APeriode);
    static TGUID RemplirSessionsControle(TKvComboBox *ACombo, const TGUID &ASession, const TGUID &APeriode);
    // The same in two steps, to read them with others (TKvPgSql::ExecuteTogether): the statement
    // (none for the sessions of no period, AMode the user's session mode), then the combo filled
    // from its executed rows.
    static std::unique_ptr<TKvPgSql> RequetePeriodes();
    static int PeriodesDe(TKvComboBox *AItems, TKvPgSql &AQ, const TGUID &APeriode);
    static std::unique_ptr<TKvPgSql> RequeteSessionsControle(const TGUID &APeriode, int &AMode);
    static TGUID SessionsControleDe(TKvComboBox *ACombo, TKvPgSql *AQ, int AMode, const TGUID &ASession);
    // Shows the period's control sessions (read from ASessions when given, executed for the
    // period's) and its dates.
    void AppliquerPeriode(TBasekvSqlGridInfoParams *AParams, TKvPgSql *ASessions = nullptr, int AMode = 0);
    // After a refill, focuses the first row whose column holds AId (a row just saved or asked
    // for); nothing when AId is empty or no row holds it.
    void FocaliserLigne(TGridColumn *AColonne, const TGUID &AId);
    void FocaliserLigne(const QString &AColonne, const TGUID &AId);

    // Handlers (public so that derived lists and tests can drive them).
    void btExerciceChange();
    void btControlCessionChange();
    void DateDebChanged();
    void DateFinChanged();
    void tridatecreationClick();
    void trierdatemodifClick();
    void bActualiserClick();
    void btShowRuleManagerClick();
    void viewCellDblClick(int ARecordIndex, int AButton = Qt::LeftButton);
    void viewCustomDrawCell(TGridCellDrawInfo &ACell);
    void ViewKeyDown(QKeyEvent *AKey, bool &AHandled);
    // Ctrl and the wheel: the frame's font grows (turned down) or shrinks (turned up).
    bool ZoomMolette(QWheelEvent *AWheel);

    // Prints the selected documents in one job (a model asked per category), or exports them (the
    // focused row when none is ticked); aremp fills one document from a record of the view.
    void ImprimerDoc(const TRemplirGrilleT<TPrnCodeRap> &aremp);
    void ExporterDoc(const TRemplirGrilleT<TCodeExp> &aremp);

    // Small services of the lists.
    static QColor AjusterCouleur(const QColor &AColor, int ADelta);
    QVariant GetValeurFocus(TGridColumn *AColumn);
    void SurlignerFiltre(TCustomEdit *AEditor, bool AActive);
    bool FiltreSurligne(TCustomEdit *AEditor) const;
    // The end of day an end-date editor's date stands for: a date without time gets the last
    // millisecond of its day; a date with a time is kept.
    static TDateTime FinDeJournee(TDateTime ADate);
    // The category the layout store and the saved filters are kept under.
    TGUID CategorieFenetre();
    static TGUID CategorieFenetre(const TCustomInfoParams &AInfo);

    // Reads what the frame of class name ANomCadre would read of its own on AInfo, with the
    // window's own reads AAvec in the same round trip (TKvPgSql::ExecuteTogether); raises on a
    // failure. Given to the frame between its construction and its creation, which then reads
    // none of it again (what is not of its name and category is read as usual).
    // A frame with periods (APeriodes) reads them too.
    static TLecturesListe LireAvance(const TCustomInfoParams &AInfo, const QString &ANomCadre,
                                     const std::vector<TKvPgSql *> &AAvec = {}, bool APeriodes = false);
    // The same reads made and not run, for a window that sends them (TKvPgSql::SendTogether)
    // and builds its frame while the server answers: Lues() once each has been executed.
    struct TRequetesAvance {
        std::unique_ptr<TKvPgSql> Parametres, Regles; // no rules read where there is no store
        std::unique_ptr<TLecturesPeriodes> Periodes;
        QString NomCadre;
        TGUID Categorie, Utilisateur;
        std::vector<TKvPgSql *> Toutes() const;
        TLecturesListe Lues();
    };
    static TRequetesAvance RequetesAvance(const TCustomInfoParams &AInfo, const QString &ANomCadre,
                                          bool APeriodes = false);
    void SetLecturesAvance(TLecturesListe ALectures);

    // Whether the grid waits for the server's answer to fill (RemplirGrilleAuRetour).
    bool EnChargement() const { return FChargement != nullptr; }
    // Fills at once a grid that still waits, waiting for the server: for what reads its rows.
    void TerminerChargement();

    // Shows the rules of the view for editing; true when the user confirmed (the rules are then
    // replaced). Tests put an answer of their own in place of the dialog.
    static std::function<bool(QWidget *AParent, TGridConditionalRules &ARules)> GestionnaireRegles;

    bool FiltersRestored() const { return FFiltersRestored; }
    bool FiltersInitialized() const { return FFiltersInitialized; }

protected:
    void RestaurerFiltres();

    // What the lists' filter editors and bar buttons share. Every handler runs through the error
    // sink (TraiterAction), so a failure shows its message and leaves the list as it was.
    //
    // AEvenement (an editor's OnEditValueChanged) runs AAction.
    static void SurChangement(std::function<void(QObject *)> &AEvenement, std::function<void()> AAction);
    // A pick in the choice grid AChoix runs AAction; AEffacement when the choice was cleared.
    static void SurChoix(Tkv7ComboGrid *AChoix, std::function<void(bool AEffacement)> AAction);
    // The key picked in AChoix, empty when none.
    static TGUID ClefChoix(Tkv7ComboGrid *AChoix);
    // A filter the user changed: AEcrire writes AValeur in the list's parameters and the list
    // re-reads, unless the saved filters are being put back or AValeur is AEnVigueur, the value in
    // force. True when it re-read.
    bool AppliquerFiltre(const TGUID &AEnVigueur, const TGUID &AValeur,
                         const std::function<void(const TGUID &)> &AEcrire);
    bool AppliquerFiltre(TGUID &AChamp, const TGUID &AValeur);
    // The document category filter taken from the choice grid AChoix (cleared: every category).
    void ChoixCategorie(Tkv7ComboGrid *AChoix, bool AEffacement);
    // The GUID of the item chosen in ACombo; empty when none.
    static TGUID GuidCombo(const TKvComboBox *ACombo);
    // A GUID filter taken from the combo ACombo into the field AChamp of the list's parameters, of
    // class P; the combo's index is kept in slot ASlot of the layout store. Nothing while the combo
    // shows no item.
    template <class P> void ComboGuid(TKvComboBox *ACombo, TGUID P::*AChamp, int ASlot) {
        ComboFiltre(ACombo, static_cast<P *>(InfoParams())->*AChamp, ASlot);
    }
    bool ComboFiltre(TKvComboBox *ACombo, TGUID &AChamp, int ASlot);
    // A GUID filter taken from the choice grid AChoix (cleared: no filter) into the field AChamp
    // of the list's parameters, of class P.
    template <class P> void ChoixGuid(Tkv7ComboGrid *AChoix, TGUID P::*AChamp, bool AEffacement) {
        AppliquerFiltre(static_cast<P *>(InfoParams())->*AChamp,
                        AEffacement ? TGUID::Empty() : ClefChoix(AChoix));
    }
    // A button for the list's bar (not put on it), AClick run by a click.
    TBarButton *NouveauBouton(const char *AName, const char *ACaption, const char *AHint,
                              std::function<void()> AClick, int AShortCut = 0);
    // The same button put at the end of the main bar, starting a group when AGroupe.
    TBarButton *AjouterBouton(const char *AName, const char *ACaption, const char *AHint, int AShortCut,
                              std::function<void()> AClick, bool AGroupe = false);
    // The GUID in column AColonne of the focused row; empty without a focused row.
    TGUID GuidFocus(const QString &AColonne) const;
    // The refresh of a list, for its Actualiser. Nothing once a refresh has failed. Otherwise keeps
    // the view state, fills the grid, puts the state back (on the first refresh the layout saved
    // with the window) and focuses the row of AId. A failure ends the refreshes of the window: it
    // is logged under AOrigine and shown once, with the advice to clear the saved grid settings.
    // True when the grid was filled.
    bool RemplirGrille(const TGUID &AId, const QString &AOrigine, const TEtapesRemplissage &AEtapes = {});
    // RemplirGrille once the server has answered the view's statement sent ahead (TKvPgSql::Send),
    // from the event loop: meanwhile the window shows, its grid empty and saying it loads. At once
    // when nothing is on its way. Any other filling first takes its place.
    void RemplirGrilleAuRetour(const TGUID &AId, const QString &AOrigine,
                               const TEtapesRemplissage &AEtapes = {});
    // Sends the view's first page without waiting (TKv7PgSqlGridView::EnvoyerPremierePage): the
    // window shows meanwhile, its grid empty and saying it loads (EnChargement). Once the answer is
    // in, from the event loop, the rows show (within the frame's data-change guard) and
    // ASuite(true) runs; ASuite(false) when another filling comes first. False, sending nothing,
    // where the view reads its first page at once.
    bool EnvoyerPremierePageAuRetour(std::function<void(bool)> ASuite);
    // Set by a list when it is created; the first refresh applies the saved layout.
    bool FPremiereActualisation = true;
    // Set by a list bound to no exercise nor period (before Initialisation, in its constructor):
    // the exercise, session and date filters are hidden, without a drop-down calendar, and the
    // exercises are neither read nor applied.
    bool FSansPeriode = false;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ConstruireComposants();
    void kvStValuesLoaded();
    void kvStSaveValues();
    void PosterDate(int AMsg);
    void TraiterDateDeb();
    void TraiterDateFin();
    void SauverRegles();
    void Rafraichir();

    QRect FCellRect;
    int FoldFocusedRecordIndex = -1;
    bool FFiltersRestored = false;
    // Whether the window gave what it read ahead (SetLecturesAvance) before the frame was created.
    bool FLecturesAvanceRecues = false;
    std::unique_ptr<TLecturesPeriodes> FPeriodesLues; // read with the settings, not taken yet
    bool FFiltersInitialized = false;
    bool FWindowCategoryResolved = false;
    TGUID FWindowCategory;
    std::unique_ptr<TcxTableGridViewStateStorage> FViewStorage;
    QDomDocument FXmlDocViewState;

    struct TChargement;
    std::unique_ptr<TChargement> FChargement;
    void AbandonnerChargement();

    TKv7PgSqlGridView *Fview = nullptr;
    TBarManager *FBarManager = nullptr;
    TBar *Fmainbar = nullptr;
    TBarButton *FbActualiser = nullptr;
    TBarButton *FResertManager = nullptr;
    TBarButton *FPrintView = nullptr;
    TBarButton *FExportCsv = nullptr;
    TBarButton *FExportToExcel = nullptr;
    TBarButton *Ftridatecreation = nullptr;
    TBarButton *Ftrierdatemodif = nullptr;
    TBarButton *FbtFullScreen = nullptr;
    TBarButton *FbtShowRuleManager = nullptr;
    TKvComboBox *FbtExercice = nullptr;
    TKvComboBox *FbtControlCession = nullptr;
    TKvDateEdit *FDatedeb = nullptr;
    TKvDateEdit *FDateFin = nullptr;
    TLayoutGroup *FContainer = nullptr;
    TLayoutItem *FitmDateDeb = nullptr;
    TLayoutItem *FItmDateFin = nullptr;
    std::unique_ptr<TGridConditionalRules> FRules;
    TKv7ConditionFormatStore *FConditionFormatStore = nullptr;
};
