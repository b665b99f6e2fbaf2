/*
 * A line editor whose drop-down is a grid filled by a query: typed text filters the rows, and
 * closing the list turns the chosen row into a shown text (EditField) and a key (KeyField).
 * InitPopup and ApplyKeyFieldValue both start with PrepareGrid, which sets the grid up once and
 * afterwards refills it only when the parameters changed. DoCloseUp decides between taking the
 * chosen row and going back to the old key. FLastFilterText holds the filter in force and
 * SelectedRecords the chosen records, while FSettingText and FKeyTyped keep texts set by the
 * program from filtering the grid.
 */
#include "kit/Kv7ComboGrid.h"

#include "data/KvPgConnectionAccessor.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvEditorRepository.h"
#include "kit/KvGridViewLayout.h"
#include "kit/KvInterFaceFoBase.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/messenger/Messenger.h"
#include "platform/theme/IconesPartagees.h"

#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The editor's two deferred messages.
constexpr int WM_NOTIFIER_SELECTION = 0x8000 + 100;
constexpr int WM_APPLIQUER_CLE = 0x8000 + 101;

const QSize TailleParDefaut(350, 250);

// An empty string counts as no value, but 0 does not: a record keyed 0 can be located.
bool EstVide(const QVariant &v) {
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The map lives inside the function so that it exists at its first use, even when that use comes
// from the initialisation of a global such as gInscription.
QMap<QString, KvFilterHelpers::TPrepare> &Helpers() {
    static QMap<QString, KvFilterHelpers::TPrepare> m;
    return m;
}

// The second function undoes the first in reverse order. Both use the class name as key, so the
// names must stay identical in the two.
const TInscription gInscription(
    [] {
        KvEditorRepository::Register(
            QStringLiteral("Tkv7ComboGridProperties"),
            QStringLiteral("kvComboGrid|Represente un combo avec une grille de données"));
        KvFilterHelpers::Register(QStringLiteral("Tkv7ComboGridProperties"),
                                  &TkvFilterComboGridHelper::InitializeProperties);
    },
    [] {
        KvFilterHelpers::Unregister(QStringLiteral("Tkv7ComboGridProperties"));
        KvEditorRepository::Unregister(QStringLiteral("Tkv7ComboGridProperties"));
    });

QToolButton *PanelButton(QWidget *AParent, const QString &ACaption, const QString &AHint) {
    auto *b = new QToolButton(AParent);
    b->setText(ACaption);
    b->setToolTip(AHint);
    b->setFixedSize(36, 16);
    // The button takes no focus, so a click on it leaves the keyboard with the editor.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Columns

TGridColItem &TGridColItems::Add() {
    // The reference is to the element inside the list, so the caller fills the column's settings
    // directly through it.
    FItems.emplace_back();
    return FItems.back();
}

// Field names are compared without regard to case and the first match wins; nullptr tells
// BindColumns to leave the column with its defaults.
const TGridColItem *TGridColItems::Find(const QString &AName) const {
    for (const TGridColItem &i : FItems)
        if (i.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

void TGridColItems::remouveName(const QString &AName) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->Name.compare(AName, Qt::CaseInsensitive) == 0) {
            // The erase invalidates the iterator, so the loop must end here; a second item of the
            // same name would stay.
            FItems.erase(it);
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Properties

Tkv7PropertiesStore *Tkv7CustomComboGridProperties::KvPropStore() const {
    return FKvPropStore;
}

void Tkv7CustomComboGridProperties::SetKvPropStore(Tkv7PropertiesStore *v) {
    FKvPropStore = v;
}

void Tkv7CustomComboGridProperties::SetButtonClear(bool v) {
    FButtonClear = v;
    if (FEdit)
        FEdit->UpdateButtons();
}

void Tkv7CustomComboGridProperties::SetButtonAddElem(bool v) {
    FButtonAddElem = v;
    if (FEdit)
        FEdit->UpdateButtons();
}

// Copies the settings but not FEdit, so each object stays attached to its own editor. The fields
// are written directly instead of through the setters, and the buttons are refreshed once at the
// end.
void Tkv7CustomComboGridProperties::Assign(const Tkv7CustomComboGridProperties &s) {
    // Without this test an object assigned to itself would be recorded as its own origin below.
    if (&s == this)
        return;
    FButtonClear = s.FButtonClear;
    FButtonAddElem = s.FButtonAddElem;
    FKvPropStore = s.FKvPropStore;
    EditField = s.EditField;
    KeyField = s.KeyField;
    GridCols = s.GridCols;
    KeyFieldValue = s.KeyFieldValue;
    OnSelectRecord = s.OnSelectRecord;
    OnAddElem = s.OnAddElem;
    OnTextNotFound = s.OnTextNotFound;
    MultiSelect = s.MultiSelect;
    ActualiseGridOnPup = s.ActualiseGridOnPup;
    FDatabase = s.FDatabase;
    ProcSqlParametres = s.ProcSqlParametres;
    StoringName = s.StoringName;
    SQL = s.SQL;
    ProcCheckParamsChanged = s.ProcCheckParamsChanged;
    GetOldKeyValue = s.GetOldKeyValue;
    FilterCaption = s.FilterCaption;
    FilterHint = s.FilterHint;
    IsCategories = s.IsCategories;
    // The first source is remembered and later assignments do not replace it. Only its address is
    // kept.
    if (!FOrigineProperties)
        FOrigineProperties = &s;
    if (FEdit)
        FEdit->UpdateButtons();
}

// ---------------------------------------------------------------------------------------------
// Drop-down grid

Tkv7PopupGrid::Tkv7PopupGrid(Tkv7CustomComboGrid *AEditeur, QWidget *AParent)
    : QWidget(AParent), FEditeur(AEditeur), FView(new TKv7PgSqlGridView(this)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FView);
    // Focus given to this widget lands in the table, which is the part that handles the keys.
    setFocusProxy(FView->Table());
}

// ---------------------------------------------------------------------------------------------
// Editor

Tkv7CustomComboGrid::Tkv7CustomComboGrid(QWidget *parent)
    : TKvDropDownEdit(parent), FProperties(std::make_unique<Tkv7ComboGridProperties>(this)),
      FMessages(new TMessenger(this)) {
    // The indexes returned here are how UpdateButtons and ButtonClick recognise the two buttons
    // later.
    FAddIndex = AddButton(QStringLiteral("Ajouter un élément"),
                          IconesPartagees::Fichier(QStringLiteral(":/kit/BTADDELEM.png")));
    FClearIndex = AddButton(QStringLiteral("Effacer la sélection"),
                            IconesPartagees::Fichier(QStringLiteral(":/kit/BTCLEARFILTER.png")));
    UpdateButtons();

    SetPopupMinSize(QSize(120, 80));

    FMessages->OnMessage = [this](int AMsg, qintptr, qintptr) {
        if (AMsg != WM_NOTIFIER_SELECTION && AMsg != WM_APPLIQUER_CLE)
            return false;
        UserAction([this, AMsg] {
            if (AMsg == WM_NOTIFIER_SELECTION)
                NotifySelection();
            else
                ApplyKeyFieldValue();
        });
        return true;
    };
    // QLineEdit emits textChanged for texts set by code as well; TextChanged sorts out which
    // changes come from typing.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { UserAction([this] { TextChanged(); }); });
    // Text emptied by the user and left: the choice of records goes with it.
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] {
        // FGrid is tested directly because going through Grille() would build the grid just to
        // empty its list.
        if (text().isEmpty() && FGrid)
            FGrid->SelectedRecords.clear();
    });
}

// The drop-down's grid and its buttons are made when first needed (most editors of a window are
// never opened, and a grid view is the heaviest part of a window).
Tkv7PopupGrid *Tkv7CustomComboGrid::Grille() const {
    // The accessor is const for its callers although the first call builds the grid, hence the
    // cast in the next step. Code that must not trigger the construction tests FGrid instead.
    if (!FGrid)
        const_cast<Tkv7CustomComboGrid *>(this)->ConstruireGrille();
    return FGrid;
}

// Builds the grid, and under it a strip with the column search, filter and ok buttons. No query
// runs here: columns and rows come from PrepareGrid.
void Tkv7CustomComboGrid::ConstruireGrille() {
    TKvDropDownWindow *popup = PopupWindow();
    FGrid = new Tkv7PopupGrid(this, popup);
    popup->ClientLayout()->addWidget(FGrid, 1);
    auto *panel = new QWidget(popup);
    panel->setFixedHeight(16);
    auto *pl = new QHBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    FColButton = PanelButton(panel, QStringLiteral("col"), QStringLiteral("Localiser par colonne"));
    FColButton->setCheckable(true);
    FFilterButton = PanelButton(panel, QString(), QString());
    FFilterButton->setCheckable(true);
    // Hidden until InitPopup finds a FilterCaption to put on it.
    FFilterButton->hide();
    FOkButton = PanelButton(panel, QStringLiteral("ok"), QStringLiteral("valider le choix"));
    pl->addWidget(FColButton);
    pl->addStretch(1);
    pl->addWidget(FFilterButton);
    pl->addWidget(FOkButton);
    popup->ClientLayout()->addWidget(panel);

    QObject::connect(FColButton, &QToolButton::clicked, this, [this](bool down) {
        UserAction([this, down] {
            // The mode is changed before the text is applied again, so the list at once shows the
            // result of the other kind of search.
            FColumnSearch = down;
            ApplyFilterText(text());
        });
    });
    QObject::connect(FFilterButton, &QToolButton::clicked, this, [this](bool down) {
        UserAction([this, down] {
            // Stored before the refill, so that whatever is consulted during it already sees the
            // new state.
            FFilterState = down;
            FillGrid();
        });
    });
    QObject::connect(FOkButton, &QToolButton::clicked, this,
                     [this] { UserAction([this] { CloseUp(TDropDownCloseReason::Enter); }); });

    TKv7PgSqlGridView *v = FGrid->view();
    v->OnCellClick = [this](TGridTableView *, int record, TGridColumn *) {
        UserAction([this, record] { CellClicked(record, false); });
    };
    v->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) {
        UserAction([this, record] { CellClicked(record, true); });
    };
}

Tkv7CustomComboGrid::~Tkv7CustomComboGrid() {
    delete FMessages; // no deferred message reaches a half-destroyed editor
    FMessages = nullptr;
}

void Tkv7CustomComboGrid::UpdateButtons() {
    // The buttons stay in place and only their visibility changes, so the stored indexes remain
    // valid.
    Button(FAddIndex)->setVisible(FProperties && FProperties->ButtonAddElem());
    Button(FClearIndex)->setVisible(FProperties && FProperties->ButtonClear());
}

bool Tkv7CustomComboGrid::AddButtonVisible() const {
    return Button(FAddIndex)->isVisible();
}

bool Tkv7CustomComboGrid::ClearButtonVisible() const {
    return Button(FClearIndex)->isVisible();
}

// The property changes at once, but the grid lookup and the shown text wait for the posted
// message. ApplyKeyFieldValue reads the property when it runs, so after two calls in a row with 5
// and then 8, both messages show record 8.
void Tkv7CustomComboGrid::SetKeyFieldValue(const QVariant &AValue) {
    FProperties->KeyFieldValue = AValue;
    FMessages->Post(WM_APPLIQUER_CLE);
}

// The name under which size and layout are stored: the editor's own, else the one in the
// properties, else its parent's. When all are empty nothing is stored or restored, and editors
// sharing a name share one entry.
QString Tkv7CustomComboGrid::StoringName() const {
    if (!objectName().isEmpty())
        return objectName();
    if (!FProperties->StoringName.isEmpty())
        return FProperties->StoringName;
    return parentWidget() ? parentWidget()->objectName() : QString();
}

void Tkv7CustomComboGrid::ApplyParentFont(QWidget *ATarget) {
    QWidget *form = window();
    // An editor that is its own window has no form to take a font from.
    if (!form || form == this)
        return;
    if (const auto *fo = dynamic_cast<const IKvInterFaceFoBase *>(form))
        ATarget->setFont(fo->GetFontFoBase());
    else
        ATarget->setFont(form->font());
}

// The first call names the view, sets query, parameters and database, binds the columns and loads
// the rows. Later calls load again only when ProcCheckParamsChanged answers true; without that
// callback the rows already loaded are kept.
void Tkv7CustomComboGrid::PrepareGrid() {
    TKv7PgSqlGridView *v = Grille()->view();
    if (FLayoutPending) {
        ApplyParentFont(FGrid);
        v->setObjectName(StoringName());
        if (v->GetSQL() != FProperties->SQL) {
            // Columns made from another query would hide the fields of this one.
            v->DataController()->ClearColumns();
            v->SetSQL(FProperties->SQL);
        }
        v->NeedParam(FProperties->ProcSqlParametres);
        v->SetDatabase(FProperties->Database() ? FProperties->Database() : GetFactDatabase());
        BindColumns();
        // Cleared only after BindColumns has succeeded: if it throws for a missing field, the next
        // call goes through the whole setup again.
        FLayoutPending = false;
        FillGrid();
    } else {
        ApplyParentFont(this);
        if (FProperties->ProcCheckParamsChanged && FProperties->ProcCheckParamsChanged())
            FillGrid();
    }
}

// Loads the rows with column widths frozen, so that a refill does not undo widths set by the user
// or by GridCols.
void Tkv7CustomComboGrid::FillGrid() {
    TKv7PgSqlGridView *v = Grille()->view();
    const bool widths = v->DontChangeWidthCol();
    v->SetDontChangeWidthCol(true);
    v->BeginUpdate();
    struct End {
        TKv7PgSqlGridView *v;
        bool widths;
        // Runs on a throwing query too. The update ends before the width flag gets its earlier
        // value back, so the widths are still frozen while the view catches up.
        ~End() {
            v->EndUpdate();
            v->SetDontChangeWidthCol(widths);
        }
    } end{v, widths};
    v->FillGrid();
}

// Makes columns from the query's fields, applies GridCols to those it names, and finds the two
// columns the editor lives on. A query that lacks the edit or the key field raises an exception
// here.
void Tkv7CustomComboGrid::BindColumns() {
    TKv7PgSqlGridView *v = Grille()->view();
    v->FillColwWithSqlField();
    SetupViewOptions();
    // ClearColumns may have removed the columns these pointed to, so they are looked up afresh;
    // the first column matching each field is kept.
    FColViewKeyField = FColViewEditField = nullptr;
    for (int i = 0; i < v->ColumnCount(); ++i) {
        TGridColumn *c = v->Columns(i);
        const QString field = v->NomChampColonne(c);
        if (!FColViewKeyField && field.compare(FProperties->KeyField, Qt::CaseInsensitive) == 0)
            FColViewKeyField = c;
        if (!FColViewEditField && field.compare(FProperties->EditField, Qt::CaseInsensitive) == 0)
            FColViewEditField = c;
        const TGridColItem *item = FProperties->GridCols.Find(field);
        if (!item)
            continue;
        c->SetCaption(item->Title);
        c->SetVisible(item->Visible);
        c->SetVisibleForCustomization(true);
        // A width of 0 or less means that none was chosen, and the column keeps its own.
        if (item->Width > 0)
            c->SetWidth(item->Width);
        // A display format implies right alignment and takes precedence over the item's Alignment,
        // which counts only without a format.
        if (!item->Format.isEmpty()) {
            c->SetAlignment(TGridAlign::Right);
            c->SetDisplayFormat(item->Format);
        } else {
            c->SetAlignment(item->Alignment);
        }
    }
    if (!FColViewEditField)
        throw Exception(QStringLiteral("EditField manquant"));
    if (!FColViewKeyField)
        throw Exception(QStringLiteral("KeyField manquant"));
    // Last, so that the layout saved for the user prevails over the captions, widths and
    // visibility just set.
    RestoreLayout();
}

// Makes the view a read-only list. MultiSelect switches the check boxes, the indicator and
// selection by dragging together, so the grid is either a plain one-row list or a list to tick.
void Tkv7CustomComboGrid::SetupViewOptions() {
    TKv7PgSqlGridView *v = Grille()->view();
    const bool multi = FProperties->MultiSelect;
    v->SetReadOnly(true);
    TGridOptionsBehavior &b = v->OptionsBehavior();
    b.IncSearch = false;
    b.PullFocusing = multi;
    b.AlwaysShowEditor = false;
    b.GoToNextCellOnEnter = false;
    TGridDataController *dc = v->DataController();
    // SaveSelectedRecords tests this option to decide whether collapsed groups must be opened
    // before collecting the records.
    dc->Options().MultiSelectionSyncGroupWithChildren = true;
    v->OptionsView().NoDataToDisplayInfoText = QStringLiteral("<Aucune donnée à afficher>");
    v->OptionsView().GroupByBox = false;
    v->OptionsCustomize().ColumnFiltering = true;
    v->OptionsCustomize().ColumnsQuickCustomization = true;
    TGridOptionsData &d = v->OptionsData();
    d.Appending = d.CancelOnExit = d.Deleting = d.DeletingConfirmation = d.Editing = d.Inserting = false;
    v->HideFindPanel();
    v->FindPanel().UseExtendedSyntax = true;
    v->FindPanel().HighlightSearchResults = true;
    TGridOptionsSelection &s = v->OptionsSelection();
    s.CellSelect = false;
    s.CellMultiSelect = false;
    s.CheckBoxIndicator = true;
    s.MultiSelect = multi;
    s.InvertSelect = multi;
    s.ShowCheckBoxesDynamically = multi;
    s.MultiSelectMode = TGridMultiSelectMode::Standard;
    s.CheckBoxDataRows = s.CheckBoxGroupRows = s.CheckBoxColumnHeader = multi;
    s.HideFocusRect = false;
    s.UnselectFocusedRecordOnExit = false;
    TGridNavigatorOptions &n = v->Navigator();
    n.Visible = true;
    // Buttons 0 to 5 are shown and 6 to 12 hidden.
    for (int i = 0; i < 13; ++i)
        n.ButtonVisible[i] = i < 6;
    n.InfoPanelVisible = true;
    n.InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    v->OptionsView().Indicator = multi;
    // The options were written through references, so the view is told of the changes once they
    // are all in place.
    v->OptionsChanged();
}

// Filters in one of two ways: normally through the grid's find text, or with FColumnSearch through
// a Like condition on the edit column alone. An empty text lifts the filter in either mode.
// FLastFilterText receives the raw text in the first mode and the pattern with its percent signs
// in the second.
void Tkv7CustomComboGrid::ApplyFilterText(const QString &AText) {
    TGridDataController *dc = Grille()->view()->DataController();
    dc->BeginUpdate();
    struct End {
        // The guard ends the update on the early returns as well as at the end of the method.
        TGridDataController *dc;
        ~End() { dc->EndUpdate(); }
    } end{dc};
    if (AText.isEmpty() || !FColumnSearch) {
        dc->SetFindText(AText);
        // A reset also lifts the column search's filter: a later drop-down under an empty
        // editor must show every row again.
        if (AText.isEmpty() && FColViewEditField)
            dc->RemoveFilter(FColViewEditField);
        FLastFilterText = AText;
        return;
    }
    if (!FColViewEditField)
        return; // the grid was never prepared: nothing to filter yet
    const QString pattern = QLatin1Char('%') + AText + QLatin1Char('%');
    dc->ClearFilter();
    TGridFilterCriterion c;
    c.Column = FColViewEditField;
    c.Operator = TGridFilterOperator::Like;
    // Typing "a1" filters on "%A1%" but remembers "%a1%", which is why InitPopup compares without
    // regard to case.
    c.Value = QLocale().toUpper(pattern);
    dc->AddFilter(c);
    dc->SetFilterActive(true);
    FLastFilterText = pattern;
}

void Tkv7CustomComboGrid::TextChanged() {
    // TextKey raises the flag and the next change uses it up, so one key stroke filters at most
    // once and a text set by the program does not filter.
    if (FSettingText || !FKeyTyped)
        return;
    FKeyTyped = false;
    ApplyFilterText(text());
}

void Tkv7CustomComboGrid::TextKey(QKeyEvent *) {
    FKeyTyped = true;
}

// The caller's GetOldKeyValue has priority when it gives a value; a null or invalid answer falls
// back to the key kept in the properties.
QVariant Tkv7CustomComboGrid::OldKeyValue() const {
    if (FProperties->GetOldKeyValue) {
        const QVariant v = FProperties->GetOldKeyValue();
        if (v.isValid() && !v.isNull())
            return v;
    }
    return FProperties->KeyFieldValue;
}

// When the key is empty or not found, no row stays focused. That matters on closing:
// SaveSelectedRecords falls back on the focused record, and a leftover focus would be taken for a
// choice.
void Tkv7CustomComboGrid::FocusKey(const QVariant &AKey) {
    TKv7PgSqlGridView *v = Grille()->view();
    if (EstVide(AKey) || !v->SetFocusRecordAt(FColViewKeyField, AKey))
        v->DataController()->SetFocusedRowIndex(-1);
}

// The order counts: PrepareGrid supplies the key column that FocusKey uses, and the filter is
// settled before the key is looked for among the rows.
void Tkv7CustomComboGrid::InitPopup() {
    PrepareGrid();
    // A column search for the text still in the editor is kept: "a1" matches a remembered "%a1%".
    // Any other remembered filter is lifted, including a find text, which is remembered without
    // percent signs.
    if ((QLatin1Char('%') + text() + QLatin1Char('%')).compare(FLastFilterText, Qt::CaseInsensitive) != 0)
        ApplyFilterText(QString());
    FocusKey(OldKeyValue());
    if (!FProperties->FilterCaption.isEmpty()) {
        FFilterButton->setText(FProperties->FilterCaption);
        FFilterButton->setToolTip(FProperties->FilterHint);
        FFilterButton->show();
    } else {
        FFilterButton->hide();
    }
    // Each opening starts without chosen records; they are collected again when the list closes.
    Grille()->SelectedRecords.clear();
}

void Tkv7CustomComboGrid::PopupShown() {
    Grille()->view()->MakeFocusedRowVisible();
}

QSize Tkv7CustomComboGrid::PreferredPopupSize() {
    Tkv7PropertiesStore *store = FProperties->KvPropStore();
    const QString name = StoringName();
    if (store && !name.isEmpty()) {
        // Both sides must be at least 1: a stored 300 by 0 gives the default 350 by 250.
        const TkvPoppVue &entry = store->GetPopupVues(name);
        if (entry.width >= 1 && entry.Height >= 1)
            return QSize(entry.width, entry.Height);
    }
    return TailleParDefaut;
}

// The focus stays in the editor, so the keys that move through the list are passed on to the
// table. True means that the key was used up; with false it goes on as an ordinary key, which lets
// typed characters reach the text.
bool Tkv7CustomComboGrid::DropDownKey(QKeyEvent *e) {
    if (e->modifiers() & Qt::AltModifier)
        return false;
    QTableView *table = Grille()->view()->Table();
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        SendKeyToPopup(table, e->key(), Qt::NoModifier);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // No cell selection: Home and End go to the first and last record.
        SendKeyToPopup(table, e->key(), Qt::ControlModifier);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tab closes with the reason Enter, so a typed text that matches nothing is reported
        // through OnTextNotFound for Tab as well. A read-only editor lets the user browse but
        // takes nothing.
        CloseUp(ReadOnly() ? TDropDownCloseReason::Cancel : TDropDownCloseReason::Enter);
        return true;
    case Qt::Key_Escape:
        CloseUp(TDropDownCloseReason::Cancel);
        return true;
    default:
        return false;
    }
}

// With a single choice one click takes the row, unless Shift is held. With MultiSelect a click
// toggles the record and the list stays open until a plain double click, a key or the ok button
// closes it.
void Tkv7CustomComboGrid::CellClicked(int ARecord, bool ADouble) {
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    if (ADouble) {
        if (mods == Qt::NoModifier)
            CloseUp(TDropDownCloseReason::Tab);
        return;
    }
    if (!FProperties->MultiSelect) {
        if (!(mods & Qt::ShiftModifier))
            CloseUp(TDropDownCloseReason::Tab);
        return;
    }
    TGridDataController *dc = Grille()->view()->DataController();
    dc->SelectRecord(ARecord, !dc->IsRecordSelected(ARecord));
}

// Collects the selected records in display order, not in record order: records 7 and 2 shown in
// that sequence give {7, 2}. With no selection, or without MultiSelect, the list holds the focused
// record, and it stays empty when there is none.
void Tkv7CustomComboGrid::SaveSelectedRecords() {
    TSelectedRecords &list = Grille()->SelectedRecords;
    list.clear();
    TGridDataController *dc = Grille()->view()->DataController();
    if (FProperties->MultiSelect) {
        // The loop below sees displayed rows only; without the expansion, selected records inside
        // collapsed groups would be missed.
        if (dc->Options().MultiSelectionSyncGroupWithChildren && !dc->GroupedColumns().empty())
            dc->FullExpand();
        for (int r = 0; r < dc->RowCount(); ++r) {
            const TGridRowInfo info = dc->RowInfo(r);
            if (info.Kind == TGridRowKind::Data && dc->IsRecordSelected(info.RecordIndex))
                list.push_back(info.RecordIndex);
        }
    }
    if (list.empty() && dc->FocusedRecordIndex() >= 0)
        list.push_back(dc->FocusedRecordIndex());
}

// Ends a drop-down in one of three ways: the chosen row is taken, a typed text without a match is
// reported, or the editor goes back to the old key. The last also happens when an accepting close
// finds no record.
void Tkv7CustomComboGrid::DoCloseUp(TDropDownCloseReason AReason) {
    TKv7PgSqlGridView *v = Grille()->view();
    bool accept = AReason == TDropDownCloseReason::Enter || AReason == TDropDownCloseReason::Tab ||
                  AReason == TDropDownCloseReason::Close;
    const QString tape = text().trimmed();
    // The exact-match search and OnTextNotFound need both a filter in force and a text; a list
    // opened and browsed without typing skips them.
    const bool filtre = !FLastFilterText.isEmpty() && !tape.isEmpty();
    if (accept) {
        SaveSelectedRecords();
        // A typed text names its row: the one whose shown field is exactly that text wins over
        // the row that happens to be focused (typing "A1" means A1, not A10).
        if (filtre && (!FProperties->MultiSelect || Grille()->SelectedRecords.size() <= 1)) {
            TGridDataController *dc = v->DataController();
            const QString champ = v->NomChampColonne(FColViewEditField);
            for (int r = 0; r < dc->RowCount(); ++r) {
                const TGridRowInfo info = dc->RowInfo(r);
                if (info.Kind == TGridRowKind::Data && v->GetValueByColName(champ, info.RecordIndex)
                                                               .toString()
                                                               .trimmed()
                                                               .compare(tape, Qt::CaseInsensitive) == 0) {
                    Grille()->SelectedRecords = {info.RecordIndex};
                    // The focus moves along with the list, because the values read at the end come
                    // from the view without naming a record.
                    dc->SetFocusedRowIndex(r);
                    break;
                }
            }
        }
        accept = !Grille()->SelectedRecords.empty();
        if (!accept && filtre && AReason == TDropDownCloseReason::Enter && FProperties->OnTextNotFound) {
            // Nothing carries the typed text: the user is told and the text stays to be corrected.
            ApplyFilterText(QString());
            setModified(false);
            FProperties->OnTextNotFound(tape);
            // Leaves before any change to the key, so KeyFieldValue still holds the previous
            // record while the text awaits correction.
            return;
        }
    }
    if (!accept) {
        // Without a filter the text is left as it is. Otherwise the filter goes first, so that the
        // old key is looked for among all rows, and its text replaces what was typed; without an
        // old key the editor is emptied.
        if (!FLastFilterText.isEmpty()) {
            ApplyFilterText(QString());
            const QVariant key = OldKeyValue();
            if (EstVide(key)) {
                SetEditValue(QVariant());
            } else {
                FocusKey(key);
                SetEditValue(v->GetValue(FColViewEditField));
            }
        }
        setModified(false);
        return;
    }
    // Key and text are read before the filter is lifted, while the focus is on the chosen row.
    // With several selected records they still come from that one row, and the full choice goes to
    // OnSelectRecord.
    const QVariant key = v->GetValue(FColViewKeyField);
    SetEditValue(v->GetValue(FColViewEditField));
    setModified(true); // after the text: setting a text clears the flag
    // Set before the notifications, so that OnSelectRecord and OnClick find the new key in the
    // properties.
    FProperties->KeyFieldValue = key;
    NotifySelection();
    if (OnClick)
        OnClick(this);
    ApplyFilterText(QString());
}

// Size and layout are stored however the list was closed, a cancel included, and the keyboard
// returns to the editor.
void Tkv7CustomComboGrid::PopupClosed(TDropDownCloseReason) {
    StoreLayout();
    setFocus();
}

void Tkv7CustomComboGrid::ApplySelectionColors() {
    if (FGrid && !FGrid->SelectedRecords.empty()) {
        SetStyleColor(palette().color(QPalette::Active, QPalette::Highlight));
        SetStyleTextColor(palette().color(QPalette::Active, QPalette::HighlightedText));
    } else {
        // An invalid colour stands for no colour of its own, which takes the highlight off again.
        SetStyleColor(QColor());
        SetStyleTextColor(QColor());
    }
}

// Colours follow the records first, then the handler is called. With a handler set this builds the
// grid if necessary, since the handler receives its view.
void Tkv7CustomComboGrid::NotifySelection() {
    ApplySelectionColors();
    if (FProperties->OnSelectRecord)
        FProperties->OnSelectRecord(Grille()->view(), Grille()->SelectedRecords);
}

// Shows the record of a key: selects it alone and displays its edit field. An empty or unknown key
// empties the editor, but KeyFieldValue is left as it was.
void Tkv7CustomComboGrid::Locate(const QVariant &AKey) {
    TKv7PgSqlGridView *v = Grille()->view();
    v->DataController()->ClearSelection();
    if (EstVide(AKey) || !v->SetFocusRecordAt(FColViewKeyField, AKey)) {
        SetEditValue(QVariant());
        return;
    }
    v->DataController()->SelectRecord(v->FocusedRecordIndex(), true);
    SetEditValue(v->GetValue(FColViewEditField));
}

void Tkv7CustomComboGrid::ApplyKeyFieldValue() {
    QScopedValueRollback<bool> scope(FValeurParDefautEnCours, true);
    // A key set by the program is no change of the user's: the frames that track the user's
    // changes read it from this property while the editor shows the keyed record.
    setProperty("ValeurParDefautEnCours", true);
    // The property must fall back to false even if PrepareGrid throws, for instance on a missing
    // field; otherwise later changes by the user would pass for the program's.
    struct TFin {
        Tkv7CustomComboGrid *c;
        ~TFin() { c->setProperty("ValeurParDefautEnCours", false); }
    } fin{this};
    // A key set by the program therefore builds and fills the grid even if the list is never
    // opened, because the shown text comes from its rows.
    PrepareGrid();
    // An empty key empties the editor too: its text must never name a record it no longer keys.
    Locate(FProperties->KeyFieldValue);
    // The colours are updated without NotifySelection, so OnSelectRecord does not fire for a key
    // set by the program.
    ApplySelectionColors();
}

void Tkv7CustomComboGrid::Clear() {
    {
        // Keeps the emptying of the text from being handled as typing.
        QScopedValueRollback<bool> scope(FSettingText, true);
        SetEditValue(QVariant());
    }
    if (FGrid)
        Grille()->SelectedRecords.clear();
    // The handler runs with an empty list of records while KeyFieldValue still holds the former
    // key; the key is emptied after it.
    NotifySelection();
    FProperties->KeyFieldValue = QVariant();
}

void Tkv7CustomComboGrid::ButtonClick(int AIndex) {
    if (AIndex == FClearIndex) {
        Clear();
    } else if (AIndex == FAddIndex) {
        if (FProperties->OnAddElem)
            FProperties->OnAddElem(this);
    }
}

// A null value and an empty string both empty the text but differ for the choice: null leaves
// SelectedRecords alone, "" clears it. FSettingText is raised throughout, so neither filters the
// grid.
void Tkv7CustomComboGrid::DoSetEditValue(const QVariant &AValue) {
    QScopedValueRollback<bool> scope(FSettingText, true);
    if (!EstVide(AValue)) {
        setText(AValue.toString());
        return;
    }
    if (AValue.isValid() && !AValue.isNull() && FGrid)
        Grille()->SelectedRecords.clear(); // an empty text is no value: the choice goes with it
    setText(QString());
}

void Tkv7CustomComboGrid::RestoreLayout() {
    Tkv7PropertiesStore *store = FProperties->KvPropStore();
    const QString name = StoringName();
    if (!store || name.isEmpty())
        return;
    const TkvPoppVue &entry = store->GetPopupVues(name);
    if (entry.buf.isEmpty())
        return;
    // The restore works on its own copy of the bytes and does not depend on the entry in the store
    // staying unchanged.
    const QByteArray buf = entry.buf;
    JournaliserEchec(QStringLiteral("Disposition de la liste ") + name, [&] {
        KvGridViewLayout::RestoreFromStream(Grille()->view(), buf, name, store->FormName());
    });
}

void Tkv7CustomComboGrid::StoreLayout() {
    Tkv7PropertiesStore *store = FProperties->KvPropStore();
    const QString name = StoringName();
    if (!store || name.isEmpty())
        return;
    // Made before the entry is touched, so a failure here leaves the previously stored size and
    // layout intact.
    const QByteArray buf = KvGridViewLayout::StoreToStream(Grille()->view(), name, store->FormName());
    TkvPoppVue &entry = store->GetPopupVues(name);
    entry.name = name;
    // PreferredPopupSize reads this size back at the next opening.
    entry.width = PopupWindow()->width();
    entry.Height = PopupWindow()->height();
    entry.buf = buf;
}

// ---------------------------------------------------------------------------------------------
// Filter helper

void TkvFilterComboGridHelper::InitializeProperties(Tkv7CustomComboGrid *AEdit) {
    // Prepares an editor for use in a filter: the drop-down button loses its icon, and typing does
    // not open the list by itself.
    AEdit->Button(Tkv7CustomComboGrid::DropDownButton)->setIcon(QIcon());
    AEdit->SetImmediateDropDownWhenKeyPressed(false);
    AEdit->SetPopupAlignLeft(true);
}

void KvFilterHelpers::Register(const QString &APropertiesClass, TPrepare APrepare) {
    // A second registration under the same name raises instead of replacing the first, so a clash
    // shows up at once.
    if (Helpers().contains(APropertiesClass))
        throw Exception(QStringLiteral("Erreur interne : assistant de filtre déjà inscrit : ") +
                        APropertiesClass);
    Helpers().insert(APropertiesClass, std::move(APrepare));
}

void KvFilterHelpers::Unregister(const QString &APropertiesClass) {
    // Removing a name that is not registered does nothing.
    Helpers().remove(APropertiesClass);
}

KvFilterHelpers::TPrepare KvFilterHelpers::Find(const QString &APropertiesClass) {
    // An unknown class gives a default-constructed TPrepare, so the caller has to test the result
    // before calling it.
    return Helpers().value(APropertiesClass);
}
