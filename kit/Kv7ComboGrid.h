#pragma once
// Tkv7ComboGrid: the picker by which a screen lets the user choose one record of an SQL query.
// Its drop-down shows the query in an SQL grid view; the editor shows one result column (the edit
// field) and keeps another (the key field) as KeyFieldValue. Typing filters the drop-down (find
// text on every column, or LIKE on the edit field with the "col" toggle); the grid may allow
// multiple selection with check boxes; two optional buttons add an element or clear the choice; a
// key value set by code is applied once, after the caller returns to the event loop; the size and
// layout of each drop-down are kept in the window's layout store.

#include "kit/Kv7PgSqlGridView.h"
#include "platform/popup/DropDownEdit.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class QToolButton;
class TKvPgDataBase;
class TMessenger;
class Tkv7CustomComboGrid;
class Tkv7PropertiesStore;

// One column of the drop-down grid.
struct TGridColItem {
    QString Name; // result column, compared without case
    QString Title;
    bool Visible = false;
    int Width = 0; // 0 or less keeps the grid's width
    TGridAlign Alignment = TGridAlign::Left;
    QString Format; // not empty: right-aligned cells shown with this format
};

class TGridColItems {
public:
    TGridColItem &Add();
    int Count() const { return int(FItems.size()); }
    TGridColItem &Items(int AIndex) { return FItems.at(size_t(AIndex)); }
    const TGridColItem &Items(int AIndex) const { return FItems.at(size_t(AIndex)); }
    // The first item of that name (case ignored), nullptr when none.
    const TGridColItem *Find(const QString &AName) const;
    // Deletes the first item of that name; nothing when none.
    void remouveName(const QString &AName);
    void Clear() { FItems.clear(); }

private:
    std::vector<TGridColItem> FItems;
};

using TSelectedRecords = std::vector<int>;
using TSelectRecordEvent =
    std::function<void(TKv7PgSqlGridView *AView, const TSelectedRecords &ASelectedRecordIndexes)>;
using TCheckParamsChanged = std::function<bool()>;
using TGetOldKeyValue = std::function<QVariant()>;

class Tkv7CustomComboGridProperties {
public:
    explicit Tkv7CustomComboGridProperties(Tkv7CustomComboGrid *AEdit = nullptr) : FEdit(AEdit) {}
    Tkv7CustomComboGridProperties(const Tkv7CustomComboGridProperties &) = delete;
    Tkv7CustomComboGridProperties &operator=(const Tkv7CustomComboGridProperties &) = delete;
    virtual ~Tkv7CustomComboGridProperties() = default;

    bool ButtonClear() const { return FButtonClear; }
    void SetButtonClear(bool v);
    bool ButtonAddElem() const { return FButtonAddElem; }
    void SetButtonAddElem(bool v);
    Tkv7PropertiesStore *KvPropStore() const;
    void SetKvPropStore(Tkv7PropertiesStore *v);
    QString EditField;
    QString KeyField;
    TGridColItems GridCols;
    bool MultiSelect = false;
    bool ActualiseGridOnPup = false; // carried, no behaviour depends on it
    QString FilterCaption;           // empty: the filter toggle stays hidden
    QString FilterHint;
    QStringList SQL;
    TProcParametres ProcSqlParametres;
    TCheckParamsChanged ProcCheckParamsChanged;
    TGetOldKeyValue GetOldKeyValue;
    TKvPgDataBase *Database() const { return FDatabase; }
    void SetDatabase(TKvPgDataBase *v) { FDatabase = v; }
    TSelectRecordEvent OnSelectRecord;
    std::function<void(QObject *Sender)> OnAddElem;
    // Enter on a typed text that no row carries: the owner tells the user (the text stays).
    std::function<void(const QString &AText)> OnTextNotFound;
    QVariant KeyFieldValue;
    QString StoringName;
    bool IsCategories = false; // carried, no behaviour depends on it

    // Copies the settings of another editor's properties (and remembers the first source).
    virtual void Assign(const Tkv7CustomComboGridProperties &ASource);
    const Tkv7CustomComboGridProperties *OrigineProperties() const { return FOrigineProperties; }
    Tkv7CustomComboGrid *Edit() const { return FEdit; }

private:
    Tkv7CustomComboGrid *FEdit;
    bool FButtonClear = false;
    bool FButtonAddElem = false;
    QPointer<Tkv7PropertiesStore> FKvPropStore;
    TKvPgDataBase *FDatabase = nullptr;
    const Tkv7CustomComboGridProperties *FOrigineProperties = nullptr;
};

class Tkv7ComboGridProperties : public Tkv7CustomComboGridProperties {
public:
    using Tkv7CustomComboGridProperties::Tkv7CustomComboGridProperties;
};

// The drop-down's grid: one SQL grid view, the owning editor and the records of the last choice.
class Tkv7PopupGrid : public QWidget {
public:
    Tkv7PopupGrid(Tkv7CustomComboGrid *AEditeur, QWidget *AParent);
    TKv7PgSqlGridView *view() const { return FView; }
    Tkv7CustomComboGrid *Editeur() const { return FEditeur; }
    TSelectedRecords SelectedRecords;

private:
    Tkv7CustomComboGrid *FEditeur;
    TKv7PgSqlGridView *FView;
};

class Tkv7CustomComboGrid : public TKvDropDownEdit {
public:
    explicit Tkv7CustomComboGrid(QWidget *parent = nullptr);
    ~Tkv7CustomComboGrid() override;

    Tkv7CustomComboGridProperties &Properties() { return *FProperties; }
    Tkv7CustomComboGridProperties &ActiveProperties() { return *FProperties; }
    // The drop-down's grid, made on first use.
    Tkv7PopupGrid *PopupGrid() const { return Grille(); }
    TKv7PgSqlGridView *View() const { return Grille()->view(); }

    // Setting it applies it later, once, after the caller is back in the event loop.
    QVariant KeyFieldValue() const { return FProperties->KeyFieldValue; }
    void SetKeyFieldValue(const QVariant &AValue);
    const TSelectedRecords &SelectedRecords() const { return FGrid ? FGrid->SelectedRecords : AucunChoix; }
    int SelectedRecordCount() const { return FGrid ? int(FGrid->SelectedRecords.size()) : 0; }
    bool ButonFIlterGridState() const { return FFilterState; }
    bool ValeurParDefautEnCours() const { return FValeurParDefautEnCours; }
    // The text last applied to the grid (the LIKE pattern of a column search).
    const QString &LastFilterText() const { return FLastFilterText; }
    bool ColumnSearch() const { return FColumnSearch; }
    // The name the drop-down's layout is stored under; empty stores nothing.
    QString StoringName() const;

    // Empties the editor and the choice.
    void Clear();
    // Fires once after each accepted choice (never on a mouse click on the editor).
    std::function<void(QObject *Sender)> OnClick;

    // The drop-down's buttons.
    QToolButton *ColButton() const {
        Grille();
        return FColButton;
    }
    QToolButton *FilterButton() const {
        Grille();
        return FFilterButton;
    }
    QToolButton *OkButton() const {
        Grille();
        return FOkButton;
    }
    void ClickAddButton() { ButtonClick(FAddIndex); }
    void ClickClearButton() { ButtonClick(FClearIndex); }
    bool AddButtonVisible() const;
    bool ClearButtonVisible() const;

    // Binds the columns, restores the stored layout and runs the query the first time; later
    // runs it again only when the screen says its parameters changed.
    void PrepareGrid();
    TGridColumn *ColViewKeyField() const { return FColViewKeyField; }
    TGridColumn *ColViewEditField() const { return FColViewEditField; }

protected:
    bool CanDropDown() override { return true; }
    void InitPopup() override;
    void PopupShown() override;
    QSize PreferredPopupSize() override;
    void DoCloseUp(TDropDownCloseReason AReason) override;
    void PopupClosed(TDropDownCloseReason AReason) override;
    bool DropDownKey(QKeyEvent *e) override;
    void ButtonClick(int AIndex) override;
    void TextKey(QKeyEvent *e) override;
    void DoSetEditValue(const QVariant &AValue) override;

private:
    friend class Tkv7CustomComboGridProperties;
    void UpdateButtons();
    Tkv7PopupGrid *Grille() const;
    void ConstruireGrille();
    void BindColumns();
    void SetupViewOptions();
    void FillGrid();
    void ApplyParentFont(QWidget *ATarget);
    void ApplyFilterText(const QString &AText);
    void FocusKey(const QVariant &AKey);
    QVariant OldKeyValue() const;
    void SaveSelectedRecords();
    void NotifySelection();
    void ApplySelectionColors();
    void ApplyKeyFieldValue();
    void Locate(const QVariant &AKey);
    void RestoreLayout();
    void StoreLayout();
    void TextChanged();
    void CellClicked(int ARecord, bool ADouble);

    std::unique_ptr<Tkv7CustomComboGridProperties> FProperties;
    inline static const TSelectedRecords AucunChoix{};
    Tkv7PopupGrid *FGrid = nullptr;
    TMessenger *FMessages;
    QToolButton *FColButton = nullptr;
    QToolButton *FFilterButton = nullptr;
    QToolButton *FOkButton = nullptr;
    int FAddIndex = -1;
    int FClearIndex = -1;
    TGridColumn *FColViewKeyField = nullptr;
    TGridColumn *FColViewEditField = nullptr;
    bool FLayoutPending = true;
    bool FColumnSearch = false;
    bool FFilterState = false;
    bool FKeyTyped = false;
    bool FValeurParDefautEnCours = false;
    bool FSettingText = false;
    QString FLastFilterText;
};

class Tkv7ComboGrid : public Tkv7CustomComboGrid {
public:
    using Tkv7CustomComboGrid::Tkv7CustomComboGrid;
};

// Makes a filter control edit the values of a combo-grid column with a combo grid of its own:
// no glyph on the drop-down button, no drop-down on a key, the drop-down aligned left.
class TkvFilterComboGridHelper {
public:
    static void InitializeProperties(Tkv7CustomComboGrid *AEdit);
};

// The column-filter helpers by properties class name (the combo grid registers its own).
namespace KvFilterHelpers {
using TPrepare = std::function<void(Tkv7CustomComboGrid *)>;
void Register(const QString &APropertiesClass, TPrepare APrepare);
void Unregister(const QString &APropertiesClass);
// The helper of a properties class; empty when none.
TPrepare Find(const QString &APropertiesClass);
} // namespace KvFilterHelpers
