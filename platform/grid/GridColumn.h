#pragma once
// One column of a grid table view: caption, width, visibility, position, alignment, editor kind
// with its display format, summaries, sort and grouping, and the hook that rewrites its display
// text. Columns belong to their grid's data controller; the item index of a column is its index
// in the controller's column list.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>

class QWidget;

class TGridDataController;
class TGridColumn;

// Button: a text cell with an ellipsis button (OnButtonClick); MRU: a text cell whose drop-down of
// earlier values is filled each time it opens (OnInitPopup); ComboBox: a fixed list, whose items
// may carry objects (ItemObjects), the cell then holding the object and showing its item's text;
// Lookup: a ComboBox over keys (ItemObjects) shown by their text; Custom: an editor the screen
// makes itself (CreateEditor), such as a drop-down grid.
enum class TGridEditorKind {
    None,
    Text,
    CheckBox,
    Image,
    Spin,
    Calc,
    Currency,
    Date,
    Time,
    Label,
    ComboBox,
    Button,
    MRU,
    Lookup,
    Custom
};
enum class TGridValueType { Variant, String, Integer, LargeInt, Float, Boolean, DateTime, Blob };
enum class TGridSummaryKind { None, Sum, Min, Max, Count, Average };
enum class TGridSortOrder { None, Ascending, Descending };
enum class TGridAlign { Left, Center, Right };

// Settings of the column's editor that matter for display and in-cell editing.
struct TGridEditProperties {
    QString DisplayFormat; // number mask, or date mask for date editors
    QString EditFormat;
    bool UseDisplayFormatWhenEditing = true;
    bool ShowTime = false;        // date editor showing date and time
    QVariant ValueChecked = true; // check box
    QVariant ValueUnchecked = false;
    QString ImageCaption; // image editor: text shown when the cell holds no picture
    bool PictureCentered = true;
    bool WordWrap = false; // label editor
    bool ReadOnly = false;
    QStringList Items; // drop-down list: the texts the cell may take
    // Objects attached to Items, index for index (a combo with objects, a lookup's keys): the
    // cell holds the object and shows its item's text. Empty: the cell holds the text.
    QVariantList ItemObjects;
    // Refills Items (and ItemObjects) each time the drop-down opens (MRU lists, lookups).
    std::function<void(TGridColumn *column)> OnInitPopup;
    // The ellipsis button of a Button editor: the edited record and the text in the editor.
    std::function<void(TGridColumn *column, int recordIndex, const QString &text)> OnButtonClick;
    // Custom editors: makes the editor widget, and moves the value in and out of it.
    std::function<QWidget *(TGridColumn *column, QWidget *parent)> CreateEditor;
    std::function<void(QWidget *editor, const QVariant &value)> SetEditorValue;
    std::function<QVariant(QWidget *editor)> EditorValue;
    // Checks a typed value before it reaches the record: a non-empty answer is the French
    // refusal shown to the user, and the cell keeps its value.
    std::function<QString(TGridColumn *column, const QVariant &value)> Validate;
    // The item whose object equals `value` (-1 when none or no objects).
    int IndexOfObject(const QVariant &value) const;
};

using TGridDisplayTextEvent = std::function<void(TGridColumn *column, int recordIndex, QString &text)>;

class TGridColumn {
public:
    explicit TGridColumn(TGridDataController *owner);
    ~TGridColumn();
    TGridColumn(const TGridColumn &) = delete;
    TGridColumn &operator=(const TGridColumn &) = delete;

    TGridDataController *Controller() const { return FController; }
    int Index() const;

    const QString &Name() const { return FName; } // component name
    void SetName(const QString &v) { FName = v; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &v);
    const QString &HeaderHint() const { return FHeaderHint; }
    void SetHeaderHint(const QString &v) { FHeaderHint = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    // False: never offered to the user (column chooser, header menus).
    bool VisibleForCustomization() const { return FVisibleForCustomization; }
    void SetVisibleForCustomization(bool v) { FVisibleForCustomization = v; }
    // Display position among the columns (0 = leftmost).
    int Position() const;
    void SetPosition(int v);
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    // Fixed at the left: shown before the other columns and kept in place when the grid scrolls
    // sideways (not edited in the cell).
    bool Fixed() const { return FFixed; }
    void SetFixed(bool v);

    TGridAlign Alignment() const { return FAlignment; }
    void SetAlignment(TGridAlign v);
    TGridAlign HeaderAlignment() const { return FHeaderAlignment; }
    void SetHeaderAlignment(TGridAlign v);
    TGridAlign FooterAlignment() const { return FFooterAlignment; }
    void SetFooterAlignment(TGridAlign v);

    TGridEditorKind EditorKind() const { return FEditorKind; }
    void SetEditorKind(TGridEditorKind v);
    TGridValueType ValueType() const { return FValueType; }
    void SetValueType(TGridValueType v) { FValueType = v; }
    TGridEditProperties &Properties() { return FProperties; }
    const TGridEditProperties &Properties() const { return FProperties; }
    // Shortcuts to the editor's display format.
    const QString &DisplayFormat() const { return FProperties.DisplayFormat; }
    void SetDisplayFormat(const QString &v);

    bool Editing() const { return FEditing; }
    void SetEditing(bool v) { FEditing = v; }
    bool Filtering() const { return FFiltering; }
    void SetFiltering(bool v) { FFiltering = v; }
    bool Sorting() const { return FSorting; }
    void SetSorting(bool v) { FSorting = v; }
    bool Grouping() const { return FGrouping; }
    void SetGrouping(bool v) { FGrouping = v; }

    // A free slot for the owner of the data source (the SQL grid keeps the result column there).
    int DataBinding() const { return FDataBinding; }
    void SetDataBinding(int v) { FDataBinding = v; }
    // The dataset field the column shows when the grid shows a dataset (GridDataSetSource.h).
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &v) { FFieldName = v; }

    // Sorting and grouping (the controller keeps the order among columns).
    TGridSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TGridSortOrder v);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int v);

    // Summaries of this column: footer, group footer and group row. A kind None removes it.
    TGridSummaryKind FooterKind() const;
    QString FooterFormat() const;
    void SetFooterSummary(TGridSummaryKind kind, const QString &format = QString());
    void SetFooterFormat(const QString &format);
    TGridSummaryKind GroupFooterKind() const;
    QString GroupFooterFormat() const;
    void SetGroupFooterSummary(TGridSummaryKind kind, const QString &format = QString());
    void SetGroupFooterFormat(const QString &format);
    TGridSummaryKind GroupKind() const;
    QString GroupFormat() const;
    void SetGroupSummary(TGridSummaryKind kind, const QString &format = QString());
    void SetGroupFormat(const QString &format);

    // The display-text hook and the object it belongs to (so a helper can recognise its own).
    const TGridDisplayTextEvent &OnGetDisplayText() const { return FOnGetDisplayText; }
    void SetOnGetDisplayText(TGridDisplayTextEvent handler, const void *owner = nullptr);
    const void *OnGetDisplayTextOwner() const { return FOnGetDisplayTextOwner; }

    // The text of a value as the cell shows it: the editor's format, then the hook.
    QString DisplayText(const QVariant &value, int recordIndex) const;
    // The value's text without the hook (also used for summaries and filters).
    QString FormatValue(const QVariant &value) const;

    // Called when the column is destroyed (owners of column lists forget it).
    std::function<void(TGridColumn *)> OnDestroyed;

private:
    friend class TGridDataController;
    void Changed(bool layout);

    TGridDataController *FController;
    QString FName, FCaption, FHeaderHint;
    int FWidth = 64;
    bool FVisible = true, FVisibleForCustomization = true;
    bool FFixed = false;
    int FTag = 0;
    TGridAlign FAlignment = TGridAlign::Left, FHeaderAlignment = TGridAlign::Left,
               FFooterAlignment = TGridAlign::Left;
    TGridEditorKind FEditorKind = TGridEditorKind::None;
    TGridValueType FValueType = TGridValueType::Variant;
    TGridEditProperties FProperties;
    bool FEditing = true, FFiltering = true, FSorting = true, FGrouping = true;
    int FDataBinding = -1;
    QString FFieldName;
    TGridSortOrder FSortOrder = TGridSortOrder::None;
    int FGroupIndex = -1;
    TGridDisplayTextEvent FOnGetDisplayText;
    const void *FOnGetDisplayTextOwner = nullptr;
};

// Formats used when a column has no display format of its own.
namespace GridFormat {
QString DateText(double dateTime, bool withTime);
QString TimeText(double dateTime);
} // namespace GridFormat
