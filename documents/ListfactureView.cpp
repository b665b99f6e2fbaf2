/*
 * Builds the line grid from a column plan and routes its events. The constructor sets options and
 * handlers; initialisation, which needs the lines module, then binds the dataset and creates the
 * columns. Edits go to the column rules, Enter to the stop-column search, clicks and navigator
 * buttons to quantity, stock or deletion actions. Work that must wait for the current event is
 * posted as a message and handled in HandleMessage. FCountDataChg, shared by these paths, marks
 * changes the view makes itself, and total requests go to the editor's own messenger.
 */
#include "documents/ListfactureView.h"
#include "kit/KvSearchCodeBarre.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QTableView>
#include <algorithm>

namespace {

// The images come from the program's Qt resources. An unknown name gives a null pixmap of width 0,
// not an error.
QPixmap Image(const QString &ANom) {
    return QPixmap(QStringLiteral(":/documents/%1.png").arg(ANom));
}

// An integer-like variant as the combo's attached objects are: small and large integers,
// Booleans, bytes and words; -1 for anything else.
bool EntierDe(const QVariant &v, qint64 &AEntier) {
    // On a type outside this list, text and floating numbers included, the result is false and
    // AEntier keeps its value, so callers set it before the call.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        AEntier = v.toLongLong();
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Columns

Tkv7GridLFColumnn::Tkv7GridLFColumnn(TGridColumn *AColumn, const TColonneLF &APlan)
    : ModeCalculs(APlan.Regle), Located(APlan.Located), Editable(APlan.Editable), Focusable(APlan.Focusable),
      FSommeDuplicateArticleInfo(APlan.Dup), FColumn(AColumn), FSuffixe(APlan.Suffixe),
      FEditeur(APlan.Editeur) {}

const QString &Tkv7GridLFColumnn::Name() const {
    return FColumn->Name();
}

// For a combo column, turns the stored integer into the item shown: with objects 1, 2, 5 and items
// A, B, C, the value 2 gives B. Other editors, and a number that matches no object, get the value
// back unchanged.
QVariant Tkv7GridLFColumnn::GetEditValue(const QVariant &AValue) const {
    if (FEditeur != TEditeurLF::Combo)
        return AValue;
    qint64 n = 0;
    // The number may arrive as text: "2" is read as 2, and text that is not an integer as 0, which
    // matches nothing.
    if (AValue.typeId() == QMetaType::QString) {
        bool ok = false;
        n = AValue.toString().toLongLong(&ok);
        if (!ok)
            n = 0;
    } else if (!EntierDe(AValue, n)) {
        n = 0;
    }
    // Zero and negative numbers are not looked up and come back as they are.
    if (n > 0) {
        const TGridEditProperties &p = FColumn->Properties();
        // Both lengths are tested because an item without an attached object, or the reverse,
        // cannot be matched.
        for (int i = 0; i < p.ItemObjects.size() && i < p.Items.size(); ++i) {
            qint64 o = 0;
            if (EntierDe(p.ItemObjects[i], o) && o == n)
                return p.Items[i];
        }
    }
    return AValue;
}

// ---------------------------------------------------------------------------------------------
// Deletion

void Tkv7ListfactureDataController::DeleteSelection() {
    // Deletes the selected lines, or the focused one when nothing is selected, then renumbers the
    // lines and asks for the totals.
    TDataSet *ds = FView->Lignes();
    TGridDataSetSource *src = FView->Source();
    if (!ds || !src || !ds->Active())
        return;
    TGridDataController *dc = FView->DataController();
    // The grid's record indexes are turned into dataset rows before anything is deleted, since
    // sorting or filtering can make the two differ and deletions change both.
    std::vector<int> rows;
    for (int i = 0; i < dc->SelectedRecordCount(); ++i)
        rows.push_back(src->RowOfRecord(dc->SelectedRecordIndex(i)));
    if (rows.empty())
        rows.push_back(src->RowOfRecord(dc->FocusedRecordIndex()));
    // Selected rows 2, 5 and 3 become 5, 3, 2. Duplicates are removed next: a row listed twice
    // would delete a second line that took its place.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    {
        const TDataChgGuard garde(FView->FCountDataChg);
        // From the last line up, so that a deletion moves none of the lines still to delete.
        for (int row : rows) {
            // A record that maps to no dataset row is skipped.
            if (row < 0)
                continue;
            if (row >= ds->RecordCount()) {
                if (ds->State() == dsInsert)
                    ds->Cancel(); // the line being appended was never a row
                continue;
            }
            // Record numbers start at 1 and rows at 0: row 4 is record 5.
            ds->SetRecNo(row + 1);
            ds->Delete();
        }
        // The selection still refers to deleted lines and must go before the lines are renumbered.
        dc->ClearSelection();
        FView->modListfact->RecalculOrdre();
    }
    // Called after the guard's scope has ended: with the counter still raised, EditValueChanged
    // would return before asking for the totals.
    FView->EditValueChanged(nullptr, QVariant());
}

// ---------------------------------------------------------------------------------------------
// Keyboard navigation

bool TKv7GridTableController::IsStopColumn(const Tkv7GridLFColumnn *c) const {
    // A column where Enter may stop: shown, open both in the line column and in the grid column,
    // and focusable. UpdateSettings closes both flags for a column without rights, so Enter then
    // passes over it. A null column is no stop.
    return c && c->Column()->Visible() && c->Editable && c->Column()->Editing() && c->Focusable;
}

// FDoKeyDown remembers that the coming focus change was caused by Enter. Tab and Shift+Tab clear
// it, so they walk through the columns one by one; other keys leave it as it is.
void TKv7GridTableController::KeyDown(QKeyEvent *AKey) {
    switch (AKey->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        FDoKeyDown = false;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FDoKeyDown = true;
        break;
    default:
        break;
    }
}

// After Enter, the grid has moved to the next cell. If that column is focusable the search is over
// and the flag is cleared; if not, the message sends the focus on from there.
void TKv7GridTableController::FocusedColumnChanged(TGridColumn *AColumn) {
    if (!FDoKeyDown || !AColumn)
        return;
    const Tkv7GridLFColumnn *c = FView->ColonneLF(AColumn);
    if (c && c->Focusable) {
        FDoKeyDown = false;
        return;
    }
    const std::vector<TGridColumn *> vis = FView->VisibleColumns();
    const auto at = std::find(vis.begin(), vis.end(), AColumn);
    // Posted because the grid is still in the middle of its own focus change. The position among
    // the visible columns travels with the message.
    if (at != vis.end())
        FView->Messages()->Post(MessagesLF::ColonneArret, qintptr(at - vis.begin()));
}

// Looks for a stop column from AIndex on, that column included. A negative index starts at the
// first column. When the line has no further stop, the end of the line is handled.
void TKv7GridTableController::FocusStopColumnFrom(int AIndex) {
    const std::vector<TGridColumn *> vis = FView->VisibleColumns();
    for (int i = std::max(0, AIndex); i < int(vis.size()); ++i)
        if (IsStopColumn(FView->ColonneLF(vis[size_t(i)]))) {
            // The flag is still set at this point; FocusedColumnChanged clears it when it sees the
            // focusable column.
            FView->SetFocusedColumn(vis[size_t(i)]);
            return;
        }
    // The flag must be cleared after this call, not before. EnterEndOfLine focuses the first
    // column of the next line, and if that is not focusable, FocusedColumnChanged needs the flag
    // to post the search for that line's first stop.
    EnterEndOfLine();
    FDoKeyDown = false;
}

// Brings the focus back after an insertion or a scan: to the given record, then to the first stop
// column after the focused one. The search starts at the first column when the focused one is not
// visible, and the column stays as it is when no stop follows.
void TKv7GridTableController::FocusRecordNextStop(int ARecord) {
    FView->SetFocusedRecordIndex(ARecord);
    FView->Table()->setFocus();
    const std::vector<TGridColumn *> vis = FView->VisibleColumns();
    const auto at = std::find(vis.begin(), vis.end(), FView->FocusedColumn());
    for (auto it = at == vis.end() ? vis.begin() : at + 1; it != vis.end(); ++it)
        if (IsStopColumn(FView->ColonneLF(*it))) {
            FView->SetFocusedColumn(*it);
            return;
        }
}

// Goes to the first visible column of the next line: with three lines, from row 1 to row 2. On row
// 2, or with no focused row, it posts the pending line instead.
void TKv7GridTableController::EnterEndOfLine() {
    TGridDataController *dc = FView->DataController();
    const int row = dc->FocusedRowIndex();
    const std::vector<TGridColumn *> vis = FView->VisibleColumns();
    if (row >= 0 && row + 1 < dc->RowCount()) {
        dc->SetFocusedRowIndex(row + 1);
        if (!vis.empty())
            FView->SetFocusedColumn(vis.front());
        return;
    }
    // On the last line there is no line to go to: the line is posted and stays focused.
    const TDataSet *ds = FView->Lignes();
    // A line in browse state has nothing to post.
    if (FView->Source() && ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        FView->Source()->PostRecord();
}

// ---------------------------------------------------------------------------------------------
// The view

Tkv7ListfactureView::Tkv7ListfactureView(QWidget *AOwner)
    : TGridTableView(AOwner), FDataControllerLF(this), FControllerLF(this) {
    FHandleWndProc = new TMessenger(this);
    // The view's own messenger carries insertion, focus and stop-column messages. The totals go
    // through WindowHandle(), which belongs to the editor.
    FHandleWndProc->OnMessage = [this](int msg, qintptr w, qintptr) { return HandleMessage(msg, w); };
    InitOptionView();
}

Tkv7ListfactureView::~Tkv7ListfactureView() {
    // The columns go before the source and the line columns that point at them.
    FSource.reset();
    DataController()->ClearColumns();
    FColonnes.clear();
}

// The editor's messenger. FGetWndHandle must be set before the first edit, deletion or insertion,
// because each of them ends in DemanderTotaux, which calls this and throws without it.
TMessenger *Tkv7ListfactureView::WindowHandle() const {
    if (!FGetWndHandle)
        throw Exception(QStringLiteral("Erreur interne FWindowHandle no trouvé"));
    return FGetWndHandle->WindowHandle();
}

// Null as long as no lines module is attached, so callers test it before use.
TDataSet *Tkv7ListfactureView::Lignes() const {
    return modListfact ? modListfact->listfacture() : nullptr;
}

// Returns true for the three messages of the view, even when their handling failed, and false for
// others.
bool Tkv7ListfactureView::HandleMessage(int AMsg, qintptr AWParam) {
    if (AMsg != MessagesLF::Insertion && AMsg != MessagesLF::FocusLigne && AMsg != MessagesLF::ColonneArret)
        return false;
    try {
        switch (AMsg) {
        case MessagesLF::Insertion:
            InsertSelectedRecords();
            break;
        case MessagesLF::FocusLigne:
            FControllerLF.FocusRecordNextStop(int(AWParam));
            break;
        // Only ColonneArret can reach the default, given the test at the top. A new message must
        // be added in both places or it would be treated as a stop-column search.
        default:
            FControllerLF.FocusStopColumnFrom(int(AWParam));
            break;
        }
    } catch (const std::exception &e) {
        // The error is reported here, because Qt does not support exceptions passing through its
        // event loop.
        ErrorSink::Traiter(&e);
    }
    return true;
}

// Called from the constructor, when there is no module and no column yet. It must therefore only
// set options and install handlers; what depends on the document waits for initialisation.
void Tkv7ListfactureView::InitOptionView() {
    BeginUpdate();
    TGridNavigatorOptions &n = Navigator();
    n.ConfirmDelete = true;
    for (int b : {6, 9, 10, 11, 12})
        n.ButtonVisible[b] = false;
    // Buttons 7 and 8 are the ones NavigatorButton takes over, to add and to delete.
    n.ButtonVisible[7] = n.ButtonVisible[8] = true;
    n.InfoPanelVisible = true;
    n.InfoPanelDisplayMask = QStringLiteral("[RecordIndex]/[RecordCount]");
    n.Visible = true;
    FindPanel().InfoText = QStringLiteral("Entrer le texte à rechercher");
    FindPanel().UseExtendedSyntax = true;
    FindPanel().HighlightSearchResults = true;
    TGridControllerOptions &dco = DataController()->Options();
    dco.AssignGroupingValues = true;
    dco.SaveExpanding = true;
    dco.FocusTopRowAfterSorting = true;
    dco.MultiSelectionSyncGroupWithChildren = true;
    dco.SummaryNullIgnore = true;
    dco.SummaryMultipleSelectedRecords = true;
    DataController()->SetFilterActive(true);
    SetDateTimeFilterFormat(QStringLiteral("dd/mm/yy hh:mm"));
    FilterRow().InfoText = QStringLiteral("Cliquer ici pour définir un filtre");
    FilterRow().Visible = false;
    TGridOptionsBehavior &b = OptionsBehavior();
    b.AlwaysShowEditor = true;
    b.CellHints = true;
    b.NavigatorHints = true;
    b.ColumnHeaderHints = true;
    b.DragDropText = true;
    b.DragFocusing = true;
    b.FocusFirstCellOnNewRecord = true;
    // Enter first moves one cell through the grid; the controller then carries the focus on to the
    // next stop column.
    b.GoToNextCellOnEnter = true;
    b.IncSearch = true;
    b.FocusCellOnCycle = true;
    b.RecordScrollByRecord = true;
    b.PullFocusing = true;
    OptionsCustomize().ColumnHiding = true;
    OptionsCustomize().ColumnsQuickCustomization = true;
    OptionsCustomize().ColumnsQuickCustomizationReordering = true;
    TGridOptionsData &d = OptionsData();
    // New lines are added at the end; inserting in the middle is turned off.
    d.Appending = true;
    d.CancelOnExit = true;
    d.Deleting = true;
    d.DeletingConfirmation = true;
    d.Editing = true;
    d.Inserting = false;
    TGridOptionsSelection &s = OptionsSelection();
    s.CellMultiSelect = false;
    s.CellSelect = true;
    s.CheckBoxIndicator = s.CheckBoxDataRows = s.CheckBoxGroupRows = s.CheckBoxColumnHeader = true;
    s.ClearPersistentSelectionOnOutsideClick = true;
    s.HideFocusRect = false;
    s.HideSelection = false;
    s.InvertSelect = true;
    s.MultiSelect = true;
    s.MultiSelectMode = TGridMultiSelectMode::Persistent;
    s.UnselectFocusedRecordOnExit = false;
    s.ShowCheckBoxesDynamically = false;
    TGridOptionsView &v = OptionsView();
    v.NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    v.GroupByHeaderLayoutHorizontal = true;
    v.GroupFooters = TGridGroupFooters::VisibleWhenExpanded;
    v.CellEndEllipsis = true;
    v.HeaderEndEllipsis = true;
    v.FooterAutoHeight = true;
    v.Indicator = true;
    v.Footer = true; // the sums of the amounts
    // The options above are plain fields of the grid, so the grid is told once, after the last of
    // them.
    OptionsChanged();

    // The grid's edit event reaches the column rules here. A column that is not in FColonnes is
    // ignored, and an error in a rule is reported rather than thrown into the grid.
    OnEditValueChanged = [this](TGridTableView *, TGridColumn *c, int, const QVariant &value) {
        try {
            if (Tkv7GridLFColumnn *lf = ColonneLF(c))
                EditValueChanged(lf, value);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    OnFocusedItemChanged = [this](TGridTableView *, TGridColumn *, TGridColumn *cur) {
        FControllerLF.FocusedColumnChanged(cur);
    };
    // Keys typed in an open cell editor come through here, those typed on the grid itself through
    // OnKeyDown. Both must feed the controller, or Enter would lose its stop search in one of the
    // two cases.
    OnEditKeyDown = [this](TGridTableView *, TGridColumn *, QKeyEvent *e) {
        FControllerLF.KeyDown(e);
        // What counts as typing: a printable character, Backspace or Delete. Arrows have no text
        // and Ctrl+C gives a control character, so neither calls OnSaisie.
        const bool saisie = (!e->text().isEmpty() && e->text().at(0).isPrint()) ||
                            e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
        if (saisie && OnSaisie && FCountDataChg == 0)
            OnSaisie();
    };
    OnKeyDown = [this](TGridTableView *, QKeyEvent *e, bool &) { FControllerLF.KeyDown(e); };
    OnCustomDrawColumnHeader = [this](TGridTableView *, TGridHeaderDrawInfo &h) {
        const Tkv7GridLFColumnn *c = ColonneLF(h.Column);
        if (c && c->Focusable && !c->Located)
            h.TextColor = QColor(Qt::red); // the columns on which Enter stops
    };
    OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &info) { DrawCell(info); };
    OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *c) {
        try {
            StockDblClick(record, c, QGuiApplication::keyboardModifiers());
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    OnCellClick = [this](TGridTableView *, int record, TGridColumn *c) {
        try {
            CellClick(record, c);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    OnNavigatorButtonClick = [this](TGridTableView *, int button, bool &handled) {
        try {
            NavigatorButton(button, handled);
        } catch (const std::exception &e) {
            // Marked as handled after an error, so that the navigator does not go on with its
            // standard action.
            handled = true;
            ErrorSink::Traiter(&e);
        }
    };
    EndUpdate();
    // Called last, so the handler can change the defaults set above.
    if (OnInitOptionView)
        OnInitOptionView(this);
}

// Attaches the view to the lines dataset and builds the columns once. A second call only replaces
// the property store. modListfact must be set before the first call, and the object name too,
// since column names are built from it.
void Tkv7ListfactureView::initialisation(Tkv7PropertiesStore *AkvSt) {
    FkvSt = AkvSt;
    if (FInitialized)
        return;
    if (!modListfact)
        throw Exception(QStringLiteral("Erreur interne : module des lignes absent"));
    BeginUpdate();
    try {
        // The data source is created first because the grid source is given a pointer to it.
        FDataSource = std::make_unique<TDataSource>(modListfact->listfacture());
        FSource = std::make_unique<TGridDataSetSource>(DataController(), FDataSource.get());
        // The cashier has a column plan of its own, and UpdateSettings with its rights is not run
        // for it.
        if (modListfact->infoparams && modListfact->infoparams->Caissier()) {
            CreateCaisseCols();
        } else {
            CreateAllCols();
            UpdateSettings();
        }
        FInitialized = true;
    } catch (...) {
        // BeginUpdate must be matched on the error path too, or the grid would stay locked.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Gathers what the column plan depends on: the category's features, the document type and the
// state of the modules. Whatever has no module or category keeps the default of TEntreePlanLF, so
// this can be called before everything is attached.
TEntreePlanLF Tkv7ListfactureView::EntreePlan() const {
    TEntreePlanLF e;
    const TCategorieFacture *c = modListfact ? modListfact->CatInfo() : nullptr;
    if (c) {
        e.K = c->Typex();
        e.SupportDepot = c->SupportDepot();
        e.SupportTarif = c->SupportTarif();
        e.SupportStock = c->SupportStock();
        e.SupportMagazin = c->SupportMagazin();
        e.SupportMontant = c->SupportMontant();
        e.SupportTVA = c->SupportTVA();
        e.SupportRemiseArt = c->SupportRemiseArt();
        e.SupportTAXE = c->SupportTAXE();
        e.SupportLot = c->SupportLot();
        e.SupportQutFact = c->SupportQutFact();
        e.CanShowMarges = c->CanShowMarges();
        e.CanShowCump = c->CanShowCump();
        e.CanShowPrixAchat = c->CanShowPrixAchat();
    }
    if (modListfact) {
        e.L = modListfact->TypeListfact();
        e.P = modListfact->infoparams ? modListfact->infoparams->TypeX().value_or(0) : 0;
        // Line charges need both a category and the module's agreement, while the global charges
        // below depend on the module alone.
        e.SupportCharges = c && modListfact->SupportCharges();
        e.SupportGlobalCharges = modListfact->SupportGlobalCharges();
        e.PeriodePrecedente = !modListfact->FPeriodePrecStock.IsEmpty();
    }
    if (modfact) {
        e.SupportMark = modfact->SupportMark();
        e.SupportQutComm = modfact->SupportQutComm();
    }
    return e;
}

// The rights that decide which columns are closed to editing. They are read afresh at each call,
// since the discount category can change while the document is open.
TDroitsLF Tkv7ListfactureView::Droits() const {
    TDroitsLF d;
    if (const TCategorieFacture *c = modListfact ? modListfact->CatInfo() : nullptr) {
        d.K = c->Typex();
        d.SupportTarif = c->SupportTarif();
        d.SupportMontant = c->SupportMontant();
        d.SupportRemiseArt = c->SupportRemiseArt();
        d.CanShowCump = c->CanShowCump();
        d.CanModifTarif = c->CanModifTarif();
        d.canModifPrix = c->canModifPrix();
        d.RemiseVerrouillee = c->CatPayRemRec().verrou;
        // A discount counts as applied when the document's discount category has a code.
        d.RemiseAppliquee = !c->CatPayRemRec().Code.IsEmpty();
    }
    return d;
}

void Tkv7ListfactureView::CreateAllCols() {
    CreateColumns(PlanColonnesLF(EntreePlan()));
}

void Tkv7ListfactureView::CreateCaisseCols() {
    CreateColumns(PlanColonnesCaisseLF(EntreePlan()));
}

// Creates one grid column and one line column for each entry of the plan. The editor kind sets the
// general behaviour first; alignment, format and sums from the plan come after the switch so that
// they win over it.
void Tkv7ListfactureView::CreateColumns(const std::vector<TColonneLF> &APlan) {
    BeginUpdate();
    for (const TColonneLF &p : APlan) {
        TGridColumn *col = CreateColumn();
        // CalculateItemCol finds columns by this name, object name plus suffix, so changing the
        // pattern means changing it there too.
        col->SetName(objectName() + p.Suffixe);
        col->SetCaption(p.Caption);
        col->SetHeaderAlignment(TGridAlign::Center);
        col->SetFieldName(p.Champ);
        // Without a width in the plan the grid's default stands.
        if (p.Largeur > 0)
            col->SetWidth(p.Largeur);
        col->SetVisible(p.Visible);
        col->SetVisibleForCustomization(p.Offerte);
        col->SetEditing(p.Edition);
        TGridEditProperties &props = col->Properties();
        auto *lf = new Tkv7GridLFColumnn(col, p);
        // FColonnes owns the line column from here on. The callbacks below keep the raw pointer,
        // which stays valid while the vector grows because it holds pointers, not the objects.
        FColonnes.emplace_back(lf);
        switch (p.Editeur) {
        case TEditeurLF::Entier:
            col->SetValueType(TGridValueType::Integer);
            // A plain integer is typed as text; one with a display format gets the calculator
            // editor.
            col->SetEditorKind(p.Format.isEmpty() ? TGridEditorKind::Text : TGridEditorKind::Calc);
            col->SetAlignment(TGridAlign::Right);
            break;
        case TEditeurLF::Calc:
            col->SetValueType(TGridValueType::Float);
            col->SetEditorKind(p.Monnaie ? TGridEditorKind::Currency : TGridEditorKind::Calc);
            col->SetAlignment(TGridAlign::Right);
            break;
        case TEditeurLF::Date:
            col->SetValueType(TGridValueType::DateTime);
            col->SetEditorKind(TGridEditorKind::Date);
            col->SetAlignment(TGridAlign::Center);
            break;
        case TEditeurLF::Bouton:
            col->SetValueType(TGridValueType::String);
            col->SetEditorKind(TGridEditorKind::Button);
            // Opens the article search of the editor. For a designation the text being typed is
            // used, so a half-typed name can be searched.
            props.OnButtonClick = [this, lf](TGridColumn *, int, const QString &text) {
                if (!OnAddArticle)
                    return;
                TSearchArticleInfo info;
                // The reference searched is the line's own, not what is being typed.
                if (lf->Suffixe() == QLatin1String("Col_Ref"))
                    info.FReference = SearchInfo(lf).FReference;
                else
                    info.FDesignation = text;
                OnAddArticle(this, info);
            };
            break;
        case TEditeurLF::MRU: {
            col->SetValueType(TGridValueType::String);
            col->SetEditorKind(TGridEditorKind::MRU);
            QString sql;
            bool siVide = false;
            if (p.Suffixe == QLatin1String("Col_Codedouane")) {
                sql = QStringLiteral(
                    "select distinct CODEDOUANE from article where CODEDOUANE <> '' order by CODEDOUANE");
            } else if (p.Suffixe == QLatin1String("Col_LIBELLE")) {
                sql = QStringLiteral(
                    "select libelle from listfacture where char_length(libelle) > 0 order by libelle");
                // The labels are read once and then kept, because this list comes from the
                // document lines; the other two queries run again at each opening.
                siVide = true;
            } else {
                // The last character of the suffix chooses the column: a suffix ending in 3 reads
                // info3. One arg() call fills the three places, since it replaces each occurrence
                // of %1.
                const QString n = p.Suffixe.right(1);
                sql = QStringLiteral(
                          "select distinct info%1 from listfacture lf where info%1 <> '' order by info%1")
                          .arg(n);
            }
            // The query runs when the list is opened, not when the grid is built, so columns
            // nobody opens cost nothing.
            props.OnInitPopup = [this, sql, siVide](TGridColumn *c) { RefillMru(c, sql, siVide); };
            break;
        }
        case TEditeurLF::Combo:
            col->SetEditorKind(TGridEditorKind::ComboBox);
            if (modListfact)
                modListfact->fillTarif(props.Items); // the tariff items carry their integer object
            col->SetOnGetDisplayText(
                [](TGridColumn *c, int, QString &text) {
                    // A value that names no item reads "-".
                    if (c->Properties().ItemObjects.isEmpty() || !c->Properties().Items.contains(text))
                        text = QStringLiteral("-");
                },
                this);
            break;
        case TEditeurLF::Lookup:
            col->SetEditorKind(TGridEditorKind::Lookup);
            FillTva(col);
            break;
        case TEditeurLF::Boutons:
            col->SetEditorKind(TGridEditorKind::None);
            props.ReadOnly = true; // the images act on a click, nothing is typed
            break;
        case TEditeurLF::ComboGrid:
            col->SetValueType(TGridValueType::String);
            // The popup installer sets the editor kind itself, along with the callbacks that
            // create and read the editor.
            InstallerPopup(lf);
            break;
        case TEditeurLF::Texte:
            col->SetValueType(TGridValueType::String);
            col->SetEditorKind(TGridEditorKind::Text);
            break;
        }
        if (p.Gauche)
            col->SetAlignment(TGridAlign::Left);
        if (!p.Format.isEmpty())
            col->SetDisplayFormat(p.Format);
        // The sum is shown in the grid footer and in the group footers, with the format of the
        // cells.
        if (p.SommePied) {
            col->SetFooterSummary(TGridSummaryKind::Sum, p.Format);
            col->SetGroupFooterSummary(TGridSummaryKind::Sum, p.Format);
            col->SetFooterAlignment(TGridAlign::Right);
        }
    }
    // Done after the loop, when the columns it looks up exist.
    SetColumnRefs();
    EndUpdate();
}

// Keeps direct pointers to the columns used by name elsewhere. The plan may leave a column out,
// and its pointer is then null: test it before use, as DrawStockSign does for the quantity. The
// pointers follow FColonnes and must be set again if the columns are rebuilt.
void Tkv7ListfactureView::SetColumnRefs() {
    const auto ref = [this](const char *s) { return ColonneParSuffixe(QString::fromLatin1(s)); };
    FColtypeart = ref("Col_typeart");
    FColStock = ref("Col_Stock");
    FColStockMag = ref("Col_Stockmag");
    FColStockMagDes = ref("Col_StockmagDest");
    FColCodeLot = ref("Col_NUMLOT");
    FColNordreDup = ref("Col_NORDREDUP");
    FColNordre = ref("Col_NORDRE");
    FColCodefact = ref("Col_Codefact");
    FColtarif = ref("Col_CodeCatPrix");
    FColTva = ref("Col_TVA");
    FcolQutCart = ref("Col_Qutcarton");
    FcolQutSach = ref("Col_Qutsachet");
    FcolQutPal = ref("Col_QutPalette");
    FColQuantite = ref("Col_Quantite");
    FColPrix = ref("Col_Prixuht");
    FColQuantUnite = ref("Col_Quantunite");
    FColQuantCart = ref("Col_Quantcarton");
    FColQuantSachet = ref("Col_Quantsachet");
    FColQuantPalette = ref("Col_Quantpalette");
    FColRemise = ref("Col_Remise");
    FColTotalRemise = ref("Col_TotalRemise");
    // A unit price is never negative (a return is a negative quantity): the typed value is
    // refused and the line keeps its price.
    for (Tkv7GridLFColumnn *prix : {FColPrix, ColonneParSuffixe(QStringLiteral("Col_PUTTC")),
                                    ColonneParSuffixe(QStringLiteral("Col_PUVCARTON"))})
        if (prix)
            prix->Column()->Properties().Validate = [](TGridColumn *c, const QVariant &v) {
                // An empty text accepts the value, any other refuses it and is the message. -5 is
                // refused; 0 and an emptied cell pass.
                return !v.isNull() && v.toDouble() < 0
                           ? QStringLiteral("« %1 » : un prix négatif n'est pas accepté (%2).")
                                 .arg(c->Caption(), v.toString())
                           : QString();
            };
}

// Finds the line column that belongs to a grid column. A null or foreign column gives null, which
// the event handlers use to ignore it.
Tkv7GridLFColumnn *Tkv7ListfactureView::ColonneLF(const TGridColumn *AColumn) const {
    if (!AColumn)
        return nullptr;
    for (const auto &c : FColonnes)
        if (c->Column() == AColumn)
            return c.get();
    return nullptr;
}

// The suffix must match exactly, upper and lower case included: "Col_NUMLOT" is not "Col_Numlot".
// A column the plan left out gives null.
Tkv7GridLFColumnn *Tkv7ListfactureView::ColonneParSuffixe(const QString &ASuffixe) const {
    for (const auto &c : FColonnes)
        if (c->Suffixe() == ASuffixe)
            return c.get();
    return nullptr;
}

// Fills a suggestion list from the first column of the query. With AOnlyWhenEmpty a list that
// already has items is kept and no query runs.
void Tkv7ListfactureView::RefillMru(TGridColumn *AColumn, const QString &ASql, bool AOnlyWhenEmpty) {
    TGridEditProperties &p = AColumn->Properties();
    if (AOnlyWhenEmpty && !p.Items.isEmpty())
        return;
    p.Items.clear();
    auto q = TKvPgSql::CreateRead(ASql, true);
    // The rows are read once from first to last, so nothing needs to be kept for going back.
    q->SetForwardOnly(true);
    q->Execute();
    while (!q->Eof()) {
        p.Items << q->AsString(0);
        q->Next();
    }
}

// Items and ItemObjects are filled in step: the same index gives a tax category's name and its id.
// Both are cleared first, or a second call would add the categories again. Without a module the
// list stays as it is.
void Tkv7ListfactureView::FillTva(TGridColumn *AColumn) {
    TKvPgDataSet *cats = modListfact ? modListfact->cattva() : nullptr;
    if (!cats)
        return;
    if (!cats->Active())
        cats->Open();
    TGridEditProperties &p = AColumn->Properties();
    p.Items.clear();
    p.ItemObjects.clear();
    TField *id = cats->FieldByName(QStringLiteral("id"));
    TField *nom = cats->FieldByName(QStringLiteral("categorie"));
    cats->ScanRecords(false, [&] {
        p.Items << nom->AsString();
        p.ItemObjects << id->Value();
    });
}

void Tkv7ListfactureView::UpdateSettings() {
    if (FlgSettingAllCols)
        return;
    BeginUpdate();
    // Set before the handler runs, so a handler that calls UpdateSettings again returns at once.
    // It is not reset here, so the pass runs a single time.
    FlgSettingAllCols = true;
    if (OnUpdateSettings)
        OnUpdateSettings(this);
    // Both flags are closed: Editable is tested by the stop-column search and Editing by the grid.
    // This loop closes columns and opens none.
    for (const QString &s : ColonnesSansDroitLF(Droits()))
        if (Tkv7GridLFColumnn *c = ColonneParSuffixe(s)) {
            c->Editable = false;
            c->Column()->SetEditing(false);
        }
    // Comes after the loop because it can open the two discount columns again, working from the
    // plan and the rights.
    AppliquerRemiseColonnes();
    EndUpdate();
}

void Tkv7ListfactureView::AppliquerRemiseColonnes() {
    // The discount columns follow the document's discount category, which the header may change:
    // they open again as their plan has them once a discount counts, and say why they do not.
    const TDroitsLF droits = Droits();
    const QStringList fermees = ColonnesSansDroitLF(droits);
    const QString raison = RaisonRemiseFermeeLF(droits);
    // The plan is computed again because closing a column overwrites its Editable and Editing
    // flags; the plan still has the values to go back to.
    const std::vector<TColonneLF> plan = PlanColonnesLF(EntreePlan());
    for (const char *suffixe : {"Col_Remise", "Col_TotalRemise"}) {
        Tkv7GridLFColumnn *c = ColonneParSuffixe(QLatin1String(suffixe));
        const TColonneLF *p = TrouverColonneLF(plan, QLatin1String(suffixe));
        // A document without discount columns, or a till, has nothing to set.
        if (!c || !p)
            continue;
        c->Column()->SetHeaderHint(raison);
        // A column opens when the rights allow it and the plan had it open; the rights alone do
        // not open a column the plan keeps closed.
        const bool ouverte = !fermees.contains(QLatin1String(suffixe));
        c->Editable = ouverte && p->Editable;
        c->Column()->SetEditing(ouverte && p->Edition);
    }
}

// True when the current line has no article. No dataset, a closed one or no article field count as
// an empty line too.
bool Tkv7ListfactureView::IsLigneVide() {
    TDataSet *ds = Lignes();
    if (!ds || !ds->Active())
        return true;
    TField *f = ds->FindField(QStringLiteral("codeart_id"));
    return !f || f->IsNull() || f->AsGuid().IsEmpty();
}

void Tkv7ListfactureView::SetCompactLignes(bool AValue) {
    // The controller keeps the opposite notion: compact on means duplicates off.
    FDataControllerLF.FDuplicat = !AValue;
    DataController()->DataChanged(); // a new layout; every line stays shown
}

// The request is posted to the editor, so the totals are computed after the current change is
// finished. It throws when no editor is attached.
void Tkv7ListfactureView::DemanderTotaux() {
    WindowHandle()->Post(MessagesLF::Totaux);
}

// Puts the scanned article on a line with its quantity, recomputes and posts it. False means that
// the code names no article or that there is no module, and nothing was changed. Once an article
// is recognised the result is true, even if InsertOrUpdateArt refuses it.
bool Tkv7ListfactureView::ScanCodeBarreEvent(int, const QString &ABarreCode) {
    QString code = ABarreCode;
    const TSearchCodeBarre recherche(code);
    const TCodeBarresInfo &info = recherche.Info();
    if (info.CodeArt.IsEmpty() || !modListfact)
        return false;
    // Remembered before the insertion; the focus comes back to this line at the end.
    const int ligne = FocusedRecordIndex();
    TDataSet *ds = Lignes();
    {
        const TDataChgGuard garde(FCountDataChg);
        ds->DisableControls();
        try {
            // The article goes in with a quantity of 0 because the real one depends on the kind of
            // code and is set below.
            if (modListfact->InsertOrUpdateArt(info.CodeArt, TGUID(), TGUID(), 0, true, false)) {
                // A scale's code carries the weighed quantity, for example 0.75; other codes count
                // as 1.
                const double q = info.IsBalance ? info.QuantBalance : 1;
                auto champ = [ds](const char *nom) { return ds->FieldByName(QLatin1String(nom)); };
                // Chooses the count field for a package code. Null means the code is not for a
                // package and the quantity is set directly.
                const char *colis = info.itm == TTypeCodeABarres::TCA_CARTON    ? "quantcarton"
                                    : info.itm == TTypeCodeABarres::TCA_SACHET  ? "quantsachet"
                                    : info.itm == TTypeCodeABarres::TCA_PALLETE ? "quantpalette"
                                                                                : nullptr;
                if (colis) {
                    champ(colis)->SetAsFloat(q);
                    // Scanning a carton of 12 sets quantcarton to 1 and the quantity to 12, if no
                    // other package count is on the line. The dimensions are cleared by
                    // QuantiteFromColis(true).
                    if (champ("quantcarton")->AsFloat() != 0 || champ("quantunite")->AsFloat() != 0 ||
                        champ("quantsachet")->AsFloat() != 0 || champ("quantpalette")->AsFloat() != 0)
                        champ("quantite")->SetAsFloat(QuantiteFromColis(true));
                } else {
                    modListfact->SetQuantite(q, true, false);
                    // The lot is written only if the plan has a lot column. The key goes on the
                    // line first; the name is then read from the database and stays as it was when
                    // the key finds no row.
                    if (info.itm == TTypeCodeABarres::TCA_LOT && FColCodeLot) {
                        champ("lot_id")->SetAsGuid(info.ArtlotCode);
                        // What the lot cell shows for that key.
                        auto nom =
                            TKvPgSql::CreateRead(QStringLiteral("select nom from lot where id = :id"), true);
                        nom->ParamByName(QStringLiteral("id"))->SetAsGuid(info.ArtlotCode);
                        nom->Execute();
                        if (!nom->Eof())
                            champ("numlot")->SetAsString(nom->AsString(0));
                    }
                }
                // As with the rules, the amounts are computed before the post so that they are
                // stored with the line.
                modListfact->calculHorizontal();
                if (ds->State() != dsBrowse)
                    ds->Post();
            }
        } catch (...) {
            // The grid must be turned back on before the error goes further.
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    }
    // Done outside the guard and with the controls on again, once the line is posted.
    modListfact->calculStocksVert();
    FHandleWndProc->Post(MessagesLF::FocusLigne, ligne < 0 ? 0 : ligne);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Cells, clicks and buttons

QVariant Tkv7ListfactureView::RowValue(int ARecord, const char *AField) const {
    // Reads a field of a given grid record through ReadRow, without SetRecNo, so painting a cell
    // does not change the current line. A record without dataset row, or a closed dataset, gives
    // an invalid value, which converts to 0.
    TDataSet *ds = Lignes();
    const int row = FSource ? FSource->RowOfRecord(ARecord) : -1;
    if (!ds || !ds->Active() || row < 0)
        return QVariant();
    QVariant v;
    ds->ReadRow(row, [&] { v = ds->FieldByName(QString::fromLatin1(AField))->Value(); });
    return v;
}

// Opens the stock detail for one of the three stock columns. A double click with Shift, Ctrl or
// Alt is left alone. True means that a handler was called.
bool Tkv7ListfactureView::StockDblClick(int ARecord, TGridColumn *AColumn, Qt::KeyboardModifiers AModifiers) {
    const Tkv7GridLFColumnn *c = ColonneLF(AColumn);
    if (!c || (c != FColStock && c != FColStockMag && c != FColStockMagDes) ||
        (AModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    TDataSet *ds = Lignes();
    const int row = FSource ? FSource->RowOfRecord(ARecord) : -1;
    if (!ds || row < 0)
        return false;
    // The ids are copied out inside the callback, since the record clicked need not be the current
    // line.
    TGUID art, mark;
    ds->ReadRow(row, [&] {
        art = ds->FieldByName(QStringLiteral("codeart_id"))->AsGuid();
        mark = ds->FieldByName(QStringLiteral("codemark_id"))->AsGuid();
    });
    if (art.IsEmpty())
        return false;
    // The column decides which handler is called; with the test at the top, the last choice can
    // only be the destination stock.
    const TOnStockclick &event = c == FColStock      ? OnStockclick
                                 : c == FColStockMag ? OnStockclickMag
                                                     : OnStockclickMagDest;
    if (!event)
        return false;
    event(this, art, mark);
    return true;
}

// Only the warehouse stock column and the button columns are drawn here. For the others Handled is
// not touched, and the grid draws them itself.
void Tkv7ListfactureView::DrawCell(TGridCellDrawInfo &AInfo) {
    const Tkv7GridLFColumnn *c = ColonneLF(AInfo.Column);
    if (!c)
        return;
    if (c == FColStockMag)
        DrawStockSign(AInfo);
    else if (c->Editeur() == TEditeurLF::Boutons)
        DrawActionButtons(AInfo, *c);
}

// Draws the stock text with a sign at its right. SigneStockLF chooses the sign from the stock, the
// quantity, the package sizes and the category; with no sign the grid draws the cell as usual.
void Tkv7ListfactureView::DrawStockSign(TGridCellDrawInfo &d) {
    const TCategorieFacture *cat = modListfact ? modListfact->CatInfo() : nullptr;
    if (!cat)
        return;
    const QVariant stock = DataController()->Value(d.RecordIndex, d.Column->Index());
    // A plan without a quantity column gives 0.
    const double quantite =
        FColQuantite ? DataController()->Value(d.RecordIndex, FColQuantite->Column()->Index()).toDouble() : 0;
    const int flgcarton = modListfact->infoparams ? int32_t(modListfact->infoparams->Flgcarton()) : 0;
    const TSigneStock signe = SigneStockLF(
        cat->SupportDocMouvemntStock(modListfact->TypeListfact()), stock.toDouble(), flgcarton,
        RowValue(d.RecordIndex, "qutcarton").toDouble(), RowValue(d.RecordIndex, "qutsachet").toDouble(),
        RowValue(d.RecordIndex, "qutpalette").toDouble(), quantite, cat->Supportstkneg());
    if (signe == TSigneStock::Aucun)
        return;
    const QPixmap img = Image(ImageSigneStock(signe));
    QPainter *p = d.Painter;
    p->fillRect(d.Rect, d.Background);
    p->setFont(d.Font);
    p->setPen(d.TextColor);
    // With an image 16 wide, the text ends 23 pixels before the right edge: 16 for the image, 4
    // for its margin and 3 as a gap.
    const QRect texte = d.Rect.adjusted(3, 0, -(img.width() + 4) - 3, 0);
    p->drawText(texte, int(Qt::AlignRight | Qt::AlignVCenter), d.Text);
    // QRect::right() is the last pixel inside the cell, hence the + 1. In a cell from 0 to 99 a
    // 16-pixel image starts at 80 and leaves 4 pixels free. Vertically it is centred.
    p->drawPixmap(d.Rect.right() - 4 - img.width() + 1, d.Rect.top() + (d.Rect.height() - img.height()) / 2,
                  img);
    d.Handled = true;
}

// Draws the images in equal parts of the cell: two for Col_Action, one for the delete column.
// CellClick relies on this layout to tell which image was clicked, so the order and the split must
// change together.
void Tkv7ListfactureView::DrawActionButtons(TGridCellDrawInfo &d, const Tkv7GridLFColumnn &c) {
    const QStringList images = c.Suffixe() == QLatin1String("Col_Action")
                                   ? QStringList{QStringLiteral("ADD_QUANT"), QStringLiteral("DEL_QUANT")}
                                   : QStringList{QStringLiteral("DEL_ARTICLE")};
    QPainter *p = d.Painter;
    p->fillRect(d.Rect, d.Background);
    // At most 32 pixels, and one pixel free above and below: a cell 25 high gives images of 23.
    const int cote = std::min(32, d.Rect.height() - 2);
    const int largeur = d.Rect.width() / int(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QPixmap img =
            Image(images[i]).scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // In a cell 80 wide with two images each part is 40; the second, 23 wide, starts at 40 + 8
        // = 48.
        const int x = d.Rect.left() + i * largeur + (largeur - img.width()) / 2;
        p->drawPixmap(x, d.Rect.top() + (d.Rect.height() - img.height()) / 2, img);
    }
    d.Handled = true;
}

// Acts on the columns drawn as buttons and ignores the rest, as well as clicks outside a record.
void Tkv7ListfactureView::CellClick(int ARecord, TGridColumn *AColumn) {
    const Tkv7GridLFColumnn *c = ColonneLF(AColumn);
    if (!c || c->Editeur() != TEditeurLF::Boutons || ARecord < 0)
        return;
    if (c->Suffixe() == QLatin1String("Col_DelArt")) {
        SupprimerLignesCaisse();
        return;
    }
    // Which of the two images: the left half adds, the right half removes.
    const std::vector<TGridColumn *> vis = VisibleColumns();
    // The table model has its data columns one place further than the list of visible columns,
    // hence the + 1.
    const int mc = int(std::find(vis.begin(), vis.end(), AColumn) - vis.begin()) + 1;
    const QRect cell =
        Table()->visualRect(Table()->model()->index(DataController()->RecordToRow(ARecord), mc));
    // The click event brings no position, so the cursor is read and brought into the table's
    // coordinates.
    const QPoint at = Table()->viewport()->mapFromGlobal(QCursor::pos());
    // A click exactly on the centre counts as the right half and removes one.
    ActionQuantite(at.x() < cell.center().x());
}

// Adds or removes one unit on the current line, then recomputes the line and the stocks. The line
// is not posted here. A read-only view or an empty document changes nothing.
void Tkv7ListfactureView::ActionQuantite(bool APlus) {
    TDataSet *ds = Lignes();
    if (FReadOnly || !ds || !ds->Active() || ds->IsEmpty())
        return;
    {
        const TDataChgGuard garde(FCountDataChg);
        if (ds->State() == dsBrowse)
            ds->Edit();
        const double q = ds->FieldByName(QStringLiteral("quantite"))->AsFloat();
        modListfact->SetQuantite(APlus ? q + 1 : q - 1, false, false);
        modListfact->calculHorizontal();
        modListfact->calculStocksVert();
    }
    // Asked for directly, after the guard: the change did not come from an edit, so
    // EditValueChanged is not involved.
    DemanderTotaux();
}

void Tkv7ListfactureView::SupprimerLignesCaisse() {
    if (!FReadOnly)
        FDataControllerLF.DeleteSelection();
}

// Builds the search from the focused line: the cell's text goes into the code, the reference or
// the designation, according to the column. Another column, a null one or no focused line gives an
// empty search.
TSearchArticleInfo Tkv7ListfactureView::SearchInfo(const Tkv7GridLFColumnn *AColumn) const {
    TSearchArticleInfo info;
    if (!AColumn || FocusedRecordIndex() < 0)
        return info;
    const QString text = DataController()->Value(FocusedRecordIndex(), AColumn->Column()->Index()).toString();
    if (AColumn->Suffixe() == QLatin1String("Col_Codeart"))
        info.FCodearticle = text;
    else if (AColumn->Suffixe() == QLatin1String("Col_Ref"))
        info.FReference = text;
    else if (AColumn->Suffixe() == QLatin1String("Col_Des"))
        info.FDesignation = text;
    return info;
}

// Takes over the add and delete buttons. AHandled tells the navigator whether its standard action
// is still to run; other buttons are left to it, and so is button 7 when no OnAddArticle is set.
void Tkv7ListfactureView::NavigatorButton(int AButton, bool &AHandled) {
    if (AButton == 7 && OnAddArticle) {
        const Tkv7GridLFColumnn *c = ColonneLF(FocusedColumn());
        const bool recherche =
            c && (c->Suffixe() == QLatin1String("Col_Codeart") || c->Suffixe() == QLatin1String("Col_Ref") ||
                  c->Suffixe() == QLatin1String("Col_Des"));
        OnAddArticle(this, recherche ? SearchInfo(c) : TSearchArticleInfo());
        AHandled = !recherche; // with a search column the navigator appends its empty line too
        return;
    }
    if (AButton == 8) {
        // Set before anything else, so the navigator does not delete a line itself, even when the
        // user answers no or no line is focused.
        AHandled = true;
        // A handler takes over the whole deletion, confirmation included; the question below is
        // asked only without one.
        if (OnDelArticle) {
            OnDelArticle(this);
            return;
        }
        if (FocusedRecordIndex() < 0)
            return;
        if (Navigator().ConfirmDelete &&
            Prompts::Confirm(QStringLiteral("Supprimer l'enregistrement ?")) != TPromptResult::Yes)
            return;
        FDataControllerLF.DeleteSelection();
    }
}
