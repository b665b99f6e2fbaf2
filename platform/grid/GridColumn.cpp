/*
 * Stores one column's settings and turns cell values into the text a grid shows. Setters keep the
 * new value and then tell the controller, which holds the lists of columns, sorts, groups and
 * summaries; the summary accessors read and write those lists directly, so a column keeps no copy.
 * For display, DisplayText calls FormatValue, which picks a rule from the editor kind, the value
 * type and the value itself, and then lets the hook rewrite the result. Two marks about column
 * widths live in a table beside the columns, keyed by address, and the destructor removes them.
 */
#include "platform/grid/GridColumn.h"

#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridLargeurs.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <cstdio>

namespace GridFormat {
// Written from the value's calendar parts: a grid writes every date cell it shows or measures,
// and going through a local QDateTime costs a time zone lookup per cell.
QString DateText(double v, bool withTime) {
    const DateTime::Parts p = DateTime::Decode(v);
    // Years outside 1 to 9999 do not fit the four-digit pattern below, so Qt writes them instead.
    if (p.year < 1 || p.year > 9999)
        return DateTime::ToQDateTime(v).toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                          : QStringLiteral("dd/MM/yyyy"));
    // The longest text, with the time, is 19 characters plus the terminator; the year check above
    // keeps it to that.
    char buf[32];
    const int n = withTime ? std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month,
                                           p.year, p.hour, p.minute, p.second)
                           : std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return QString::fromLatin1(buf, n);
}
// A zero is written as a time here: FormatValue blanks a zero date but passes a zero time on.
QString TimeText(double v) {
    const DateTime::Parts p = DateTime::Decode(v);
    if (p.year < 1 || p.year > 9999)
        return DateTime::ToQDateTime(v).toString(QStringLiteral("HH:mm:ss"));
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return QString::fromLatin1(buf, n);
}
} // namespace GridFormat

TGridColumn::TGridColumn(TGridDataController *owner) : FController(owner) {}

TGridColumn::~TGridColumn() {
    // The marks are keyed by address, so a later column allocated at the same place would inherit
    // them if they stayed.
    GridLargeurs::Oublier(this);
    // The members still exist at this point. When DeleteColumn destroys the column it has already
    // left the controller's list, so Index() answers -1 inside the hook.
    if (OnDestroyed)
        OnDestroyed(this);
}

namespace GridLargeurs {
namespace {
// Separate bits, so one column can carry both marks (1 | 2 = 3).
enum : unsigned char { LChoisie = 1, LAjustee = 2 };
// The marks of the columns that have one (main thread, as every widget).
QHash<const TGridColumn *, unsigned char> &Marques() {
    static QHash<const TGridColumn *, unsigned char> m;
    return m;
}
} // namespace
void MarquerChoisie(const TGridColumn *AColumn) {
    // operator[] adds an entry of 0 for a column without marks, and the bit is then set in it,
    // leaving the other bit as it was.
    Marques()[AColumn] |= LChoisie;
}
bool Choisie(const TGridColumn *AColumn) {
    // value() answers 0 for an unknown column without adding an entry, so asking does not grow the
    // table.
    return Marques().value(AColumn) & LChoisie;
}
void MarquerAjustee(const TGridColumn *AColumn) {
    Marques()[AColumn] |= LAjustee;
}
bool Ajustee(const TGridColumn *AColumn) {
    return Marques().value(AColumn) & LAjustee;
}
void Oublier(const TGridColumn *AColumn) {
    Marques().remove(AColumn);
}
} // namespace GridLargeurs

int TGridColumn::Index() const {
    return FController ? FController->IndexOfColumn(this) : -1;
}

// Ends in the controller's OnColumnsChanged, held back during an update. It does not rebuild the
// rows, so sort, filter and grouping stay as computed.
void TGridColumn::Changed(bool layout) {
    if (FController)
        FController->ColumnChanged(this, layout);
}

void TGridColumn::SetCaption(const QString &v) {
    FCaption = v;
    Changed(false);
}
void TGridColumn::SetWidth(int v) {
    // A negative width becomes 0. There is no test for an equal value, so setting the same width
    // still notifies.
    FWidth = std::max(0, v);
    Changed(true);
}
void TGridColumn::SetVisible(bool v) {
    if (FVisible == v)
        return;
    FVisible = v;
    Changed(true);
}
void TGridColumn::SetFixed(bool v) {
    if (FFixed == v)
        return;
    FFixed = v;
    Changed(true);
}
// Searches the display order, which is separate from Index(): a third column moved to the front
// has Index() 2 and Position() 0.
int TGridColumn::Position() const {
    if (!FController)
        return -1;
    const auto &p = FController->ColumnsByPosition();
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == this)
            return int(i);
    return -1;
}
void TGridColumn::SetPosition(int v) {
    if (FController)
        FController->MoveColumn(this, v);
}
void TGridColumn::SetAlignment(TGridAlign v) {
    FAlignment = v;
    Changed(false);
}
void TGridColumn::SetHeaderAlignment(TGridAlign v) {
    FHeaderAlignment = v;
    Changed(false);
}
void TGridColumn::SetFooterAlignment(TGridAlign v) {
    FFooterAlignment = v;
    Changed(false);
}
void TGridColumn::SetEditorKind(TGridEditorKind v) {
    // This test protects the settings: repeating the current kind must not reach the reset below.
    // Choose the kind first and fill Properties() afterwards, since a change of kind drops the
    // display format, items and callbacks.
    if (v == FEditorKind)
        return;
    FEditorKind = v;
    FProperties = TGridEditProperties(); // a new editor starts with its own defaults
    Changed(false);
}
void TGridColumn::SetDisplayFormat(const QString &v) {
    FProperties.DisplayFormat = v;
    Changed(false);
}
void TGridColumn::SetSortOrder(TGridSortOrder v) {
    if (FSortOrder == v)
        return;
    // Stored before the call because ColumnSortChanged reads SortOrder() back to decide whether
    // the column joins the sort list.
    FSortOrder = v;
    if (FController)
        FController->ColumnSortChanged(this);
}
void TGridColumn::SetGroupIndex(int v) {
    if (FGroupIndex == v)
        return;
    // The controller reads this value, clamps it and may write another one back: index 5 given to
    // the first grouped column ends as 0.
    FGroupIndex = v;
    if (FController)
        FController->ColumnGroupChanged(this);
}

// Generates the four accessors of one summary position. Without an item the getters answer None
// and an empty text. The summary setter passes its format on even when the caller omitted it, so
// changing the kind alone clears an earlier format; the format setter needs an existing item and
// raises no notification.
#define VELMOR_SUMMARY_ACCESSORS(Pos, KindName, FormatName, SetName, SetFormatName)                          \
    TGridSummaryKind TGridColumn::KindName() const {                                                         \
        const TGridSummaryItem *i = FController ? FController->SummaryItem(this, Pos) : nullptr;             \
        return i ? i->Kind : TGridSummaryKind::None;                                                         \
    }                                                                                                        \
    QString TGridColumn::FormatName() const {                                                                \
        const TGridSummaryItem *i = FController ? FController->SummaryItem(this, Pos) : nullptr;             \
        return i ? i->Format : QString();                                                                    \
    }                                                                                                        \
    void TGridColumn::SetName(TGridSummaryKind kind, const QString &format) {                                \
        if (FController)                                                                                     \
            FController->SetSummaryItem(this, Pos, kind, &format);                                           \
    }                                                                                                        \
    void TGridColumn::SetFormatName(const QString &format) {                                                 \
        if (TGridSummaryItem *i = FController ? FController->SummaryItem(this, Pos) : nullptr)               \
            i->Format = format;                                                                              \
    }
VELMOR_SUMMARY_ACCESSORS(TGridSummaryPosition::Footer, FooterKind, FooterFormat, SetFooterSummary,
                         SetFooterFormat)
VELMOR_SUMMARY_ACCESSORS(TGridSummaryPosition::GroupFooter, GroupFooterKind, GroupFooterFormat,
                         SetGroupFooterSummary, SetGroupFooterFormat)
VELMOR_SUMMARY_ACCESSORS(TGridSummaryPosition::GroupRow, GroupKind, GroupFormat, SetGroupSummary,
                         SetGroupFormat)
#undef VELMOR_SUMMARY_ACCESSORS

void TGridColumn::SetOnGetDisplayText(TGridDisplayTextEvent handler, const void *owner) {
    FOnGetDisplayText = std::move(handler);
    // Tests the stored member, since the parameter has been moved from. Removing the handler also
    // forgets its owner.
    FOnGetDisplayTextOwner = FOnGetDisplayText ? owner : nullptr;
    Changed(false);
}

// Bool is left out, unlike in the controller's numeric test, so that FormatValue reaches its
// Vrai/Faux rule for booleans.
static bool IsNumberType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The order of the rules matters: null gives an empty text, then come attached objects, the editor
// kind, the value type, and last the type of the value itself.
QString TGridColumn::FormatValue(const QVariant &value) const {
    if (!value.isValid() || value.isNull())
        return QString();
    const bool number = IsNumberType(value);
    if (!FProperties.ItemObjects.isEmpty() &&
        (FEditorKind == TGridEditorKind::ComboBox || FEditorKind == TGridEditorKind::Lookup)) {
        // With objects 10 and 20 for the items "A" and "B", 20 shows "B". A key that is not in the
        // list, such as 30, falls through to the ordinary rules and shows itself.
        const int i = FProperties.IndexOfObject(value);
        if (i >= 0)
            return i < FProperties.Items.size() ? FProperties.Items[i] : QString();
    }
    switch (FEditorKind) {
    case TGridEditorKind::CheckBox:
        return value == FProperties.ValueChecked ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    case TGridEditorKind::Image:
        return FProperties.ImageCaption;
    case TGridEditorKind::Date:
        // Zero stands for the empty date. A value that is not a number, such as a text, leaves the
        // switch and is shown by the general rules.
        if (number)
            return value.toDouble() == 0 ? QString()
                                         : GridFormat::DateText(value.toDouble(), FProperties.ShowTime);
        break;
    case TGridEditorKind::Time:
        if (number)
            return GridFormat::TimeText(value.toDouble());
        break;
    default:
        break;
    }
    // Must come before the number rule, which would show a date held as a number as that plain
    // number. It covers date columns whose editor is not a date or time editor.
    if (FValueType == TGridValueType::DateTime && number)
        return value.toDouble() == 0 ? QString() : GridFormat::DateText(value.toDouble(), true);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    if (number) {
        if (!FProperties.DisplayFormat.isEmpty())
            return FormatFloat(FProperties.DisplayFormat, value.toDouble());
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return FloatToStr(value.toDouble());
        return value.toString();
    }
    // Raw bytes are replaced by the caption text instead of being converted to characters.
    if (value.typeId() == QMetaType::QByteArray)
        return FProperties.ImageCaption;
    return value.toString();
}

QString TGridColumn::DisplayText(const QVariant &value, int recordIndex) const {
    // A check box starts the hook with an empty text, while FormatValue still gives Vrai or Faux
    // to callers such as the filter text.
    QString text = FEditorKind == TGridEditorKind::CheckBox ? QString() : FormatValue(value);
    if (FOnGetDisplayText)
        FOnGetDisplayText(const_cast<TGridColumn *>(this), recordIndex, text);
    return text;
}

int TGridEditProperties::IndexOfObject(const QVariant &value) const {
    // Without this test a null value would match a null object, because two nulls compare as
    // equal.
    if (!value.isValid() || value.isNull())
        return -1;
    for (int i = 0; i < ItemObjects.size(); ++i)
        if (GridCompareValues(ItemObjects[i], value) == 0)
            return i;
    return -1;
}
