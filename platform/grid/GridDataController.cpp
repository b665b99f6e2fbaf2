/*
 * Turns the records of a data source into the rows a grid shows, and keeps focus, selection and
 * summaries in step with them. A change of data, sort, filter, search or grouping goes through
 * Changed, which rebuilds at once, waits for the outermost EndUpdate, or waits for the end of the
 * filling. Rebuild lists the displayed records in FOrdered, builds a group tree of position ranges
 * over that list, and flattens the tree into FRows. When nothing filters, sorts or groups,
 * FIdentity is set instead: a row number is then the record number and both lists stay empty.
 * Selection is kept by record and focus by row, so a rebuild has to find the focused record's row
 * again.
 */
#include "platform/grid/GridDataController.h"

#include "platform/FormatFloat.h"
#include "platform/grid/GridDataSource.h"

#include <QtCore/QRegularExpression>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {

bool IsNumeric(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    // Bool counts as a number here, so false sorts before true and true equals 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsNull(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

} // namespace

// Nulls first; numbers by value; texts without regard to case; anything else by its text.
int GridCompareValues(const QVariant &a, const QVariant &b) {
    const bool na = IsNull(a), nb = IsNull(b);
    // Two nulls are equal and a null is below any value. In a descending sort the result is
    // negated, which puts nulls last.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (IsNumeric(a) && IsNumeric(b)) {
        // Two 64-bit integers are compared as integers because a double cannot tell all of them
        // apart: 9007199254740992 and 9007199254740993 would come out equal.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Also reached when one side is a number and the other a text: 10 against "9" compares as
    // texts and comes first. Texts that differ by case alone are equal, so they fall into the same
    // group.
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TGridDataController::TGridDataController() = default;

// Unlinks the source so that it keeps no pointer to a dead controller. The columns are destroyed
// here, in the body, while the other members still exist for their OnDestroyed hooks.
TGridDataController::~TGridDataController() {
    FInDestructor = true;
    if (FSource)
        FSource->FController = nullptr;
    FColumns.clear();
}

void TGridDataController::SetCustomDataSource(TGridDataSource *source) {
    if (FSource == source)
        return;
    if (FSource)
        FSource->FController = nullptr;
    FSource = source;
    if (FSource) {
        // A source serves one controller at a time. The other controller lets go first, because
        // letting go clears the source's link; the line after then sets it to this one.
        if (FSource->FController)
            FSource->FController->SetCustomDataSource(nullptr);
        FSource->FController = this;
    }
    if (!FInDestructor)
        DataChanged();
}

// Record numbers may now mean other records, so the selection and the focus cannot be carried
// over.
void TGridDataController::DataChanged() {
    FSelectAll = false;
    FSelectedOrder.clear();
    FSelected.clear();
    if (!FOptions.SaveExpanding)
        FExpandedPaths.clear();
    // The value -2 also tells Changed not to defer this rebuild while records are still arriving.
    FFocusedRow = -2; // chosen afresh by the rebuild
    Changed();
}

// Answers from the current settings, whereas FIdentity describes the last rebuild. They differ
// while a rebuild is waiting: a sort just asked for makes this true with FIdentity still true.
bool TGridDataController::NeedsOrder() const {
    return (FFilterActive && !FFilter.isEmpty()) || !FindWords().isEmpty() || !FSortColumns.empty() ||
           !FGroupColumns.empty();
}

// The quick path for a source that grew at its end: without filter, sort, search or grouping the
// new rows are announced without a rebuild. A count that is equal or smaller is ignored.
void TGridDataController::RecordsAppended() {
    const int before = FRecordCount;
    const int count = FSource ? std::max(0, FSource->GetRecordCount()) : 0;
    if (count <= before)
        return;
    FRecordCount = count;
    // The flags must cover the new record numbers before one is set. An empty list means that
    // nothing is selected and can stay empty.
    if (!FSelected.empty() || FSelectAll)
        FSelected.resize(size_t(count), false);
    // FRecordCount has already grown here, but the rows are untouched; SetFilling(false) performs
    // the deferred rebuild.
    if (!FIdentity || NeedsOrder() || FLockCount > 0) {
        // The displayed order needs every record: the rows wait for the end of the filling.
        FDeferred = true;
        return;
    }
    // A "select all" made during the filling also takes the records that arrive after it.
    if (FSelectAll)
        for (int r = before; r < count; ++r) {
            FSelected[size_t(r)] = true;
            FSelectedOrder.push_back(r);
        }
    if (OnRowsAppended)
        OnRowsAppended(before, count - 1);
    if (FFocusedRow < 0) {
        // The first rows of a list that was empty.
        FFocusedRow = 0;
        if (OnFocusChanged)
            OnFocusChanged(-1, 0);
    }
    if (FSelectAll && OnSelectionChanged)
        OnSelectionChanged();
}

// Starting a filling sets the flag and nothing more. Ending it settles what was put off, in a
// fixed order: rows first, then selection, then summaries.
void TGridDataController::SetFilling(bool AFilling) {
    if (FFilling == AFilling)
        return;
    FFilling = AFilling;
    if (FFilling)
        return;
    // FFilling is already false, so Changed cannot defer again. The rebuild comes before
    // SelectAll, which reads the displayed records from FOrdered.
    if (FDeferred) {
        FDeferred = false;
        Changed();
    }
    // SelectAll is run again over the final rows. It sets FSelectAll from FFilling, which is now
    // false, so the request ends here.
    if (FSelectAll) {
        FSelectAll = false;
        SelectAll();
    }
    // The summaries read every record now.
    if (OnDataValueChanged)
        OnDataValueChanged();
}

// ---------------------------------------------------------------------------------------------
// Columns

TGridColumn *TGridDataController::CreateColumn() {
    // FColumns owns the columns and its order gives the item indexes. FPositions and the sort and
    // group lists hold plain pointers to them. A new column is the last in both orders.
    FColumns.push_back(std::make_unique<TGridColumn>(this));
    TGridColumn *c = FColumns.back().get();
    FPositions.push_back(c);
    if (OnColumnsChanged && !Updating())
        OnColumnsChanged();
    return c;
}

// Every list that points to the column is cleared of it before the column is destroyed. The item
// indexes of the columns after it drop by one.
void TGridDataController::DeleteColumn(TGridColumn *column) {
    const int i = IndexOfColumn(column);
    if (i < 0)
        return;
    std::erase(FPositions, column);
    std::erase(FSortColumns, column);
    // Has to be read before the next line takes the column out of the list.
    const bool grouped = std::find(FGroupColumns.begin(), FGroupColumns.end(), column) != FGroupColumns.end();
    std::erase(FGroupColumns, column);
    std::erase_if(FFooterItems, [&](const TGridSummaryItem &s) { return s.Column == column; });
    std::erase_if(FGroupItems, [&](const TGridSummaryItem &s) { return s.Column == column; });
    if (FSignColumn == column)
        FSignColumn = nullptr;
    FFilter.removeIf([&](const TGridFilterCriterion &c) { return c.Column == column; });
    // Taken out of FColumns first and destroyed afterwards, so its hooks see a controller that no
    // longer lists it.
    std::unique_ptr<TGridColumn> owned = std::move(FColumns[i]);
    FColumns.erase(FColumns.begin() + i);
    owned.reset();
    if (OnColumnsChanged)
        OnColumnsChanged();
    // In identity mode the rows do not depend on any column, so no rebuild is needed.
    if (grouped || !FIdentity)
        Changed();
}

void TGridDataController::ClearColumns() {
    // The lock merges the rebuilds of the deletions into one. Deleting from the back leaves the
    // indexes of the remaining columns unchanged.
    BeginUpdate();
    while (!FColumns.empty())
        DeleteColumn(FColumns.back().get());
    EndUpdate();
}

int TGridDataController::IndexOfColumn(const TGridColumn *column) const {
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].get() == column)
            return int(i);
    return -1;
}

void TGridDataController::MoveColumn(TGridColumn *column, int position) {
    auto it = std::find(FPositions.begin(), FPositions.end(), column);
    if (it == FPositions.end())
        return;
    FPositions.erase(it);
    // The position counts the columns without the moved one, so it is the final place: in A B C D,
    // moving A to 2 gives B C A D. Too large a value puts the column last.
    position = std::clamp(position, 0, int(FPositions.size()));
    FPositions.insert(FPositions.begin() + position, column);
    if (OnColumnsChanged && !Updating())
        OnColumnsChanged();
}

void TGridDataController::ColumnChanged(TGridColumn *, bool) {
    if (OnColumnsChanged && !Updating())
        OnColumnsChanged();
}

void TGridDataController::ColumnSortChanged(TGridColumn *column) {
    // A column whose order changes goes to the end of the keys: sorted by A then B, turning A to
    // descending gives B then A.
    std::erase(FSortColumns, column);
    if (column->SortOrder() != TGridSortOrder::None)
        FSortColumns.push_back(column);
    Changed();
    // During an update the rows are not rebuilt yet; SetSort moves the focus itself after its
    // EndUpdate.
    if (FOptions.FocusTopRowAfterSorting && !Updating())
        SetFocusedRowIndex(RowCount() > 0 ? 0 : -1);
}

// The column is taken out and put back at its index, limited to the number of groups left. With A,
// B and C at 0, 1 and 2, ungrouping A renumbers B and C to 0 and 1. The indexes are written
// straight to the field, since the setter would call this method again.
void TGridDataController::ColumnGroupChanged(TGridColumn *column) {
    std::erase(FGroupColumns, column);
    if (column->GroupIndex() >= 0) {
        const int at = std::min<int>(column->GroupIndex(), int(FGroupColumns.size()));
        FGroupColumns.insert(FGroupColumns.begin() + at, column);
    }
    // Keep the columns' group indexes consecutive.
    for (size_t i = 0; i < FGroupColumns.size(); ++i)
        FGroupColumns[i]->FGroupIndex = int(i);
    Changed();
}

// ---------------------------------------------------------------------------------------------
// Cells

QVariant TGridDataController::Value(int recordIndex, int itemIndex) const {
    // The limit is the count last taken over, not the source's current one, so records that have
    // not been announced yet are not read. Out of range gives an invalid value, which the callers
    // treat as null.
    if (!FSource || recordIndex < 0 || recordIndex >= FRecordCount || itemIndex < 0 ||
        itemIndex >= int(FColumns.size()))
        return QVariant();
    return FSource->GetValue(recordIndex, itemIndex);
}

void TGridDataController::SetValue(int recordIndex, int itemIndex, const QVariant &value) {
    if (!FSource || recordIndex < 0 || recordIndex >= FRecordCount || itemIndex < 0 ||
        itemIndex >= int(FColumns.size()))
        return;
    // No rebuild follows from here: the edited record keeps its row even if its new value would
    // sort, group or filter differently.
    FSource->SetValue(recordIndex, itemIndex, value);
    if (OnDataValueChanged)
        OnDataValueChanged();
}

QString TGridDataController::DisplayText(int recordIndex, int itemIndex) const {
    if (itemIndex < 0 || itemIndex >= int(FColumns.size()))
        return QString();
    return FColumns[itemIndex]->DisplayText(Value(recordIndex, itemIndex), recordIndex);
}

// ---------------------------------------------------------------------------------------------
// Rows

int TGridDataController::RowCount() const {
    // Three layouts: the records as they are, the flattened group rows, or the ordered records. In
    // a grouped view headings and footers count as rows and the content of collapsed groups does
    // not.
    if (FIdentity)
        return FRecordCount;
    if (!FGroupColumns.empty())
        return int(FRows.size());
    return int(FOrdered.size());
}

TGridRowInfo TGridDataController::RowInfo(int row) const {
    TGridRowInfo info;
    // Accepts any number, including the -1 and -2 of a missing focus, and answers a row without a
    // record.
    if (row < 0 || row >= RowCount()) {
        info.RecordIndex = -1;
        return info;
    }
    if (FIdentity) {
        info.RecordIndex = row;
        return info;
    }
    if (!FGroupColumns.empty())
        return FRows[row];
    info.RecordIndex = FOrdered[row];
    return info;
}

int TGridDataController::RowToRecord(int row) const {
    const TGridRowInfo i = RowInfo(row);
    return i.Kind == TGridRowKind::Data ? i.RecordIndex : -1;
}

// A record removed by the filter gives -1. A record inside a collapsed group also gives -1, unless
// makeVisible opens the groups above it, which changes the numbers of the rows below.
int TGridDataController::RecordToRow(int record, bool makeVisible) {
    if (record < 0 || record >= FRecordCount)
        return -1;
    if (FIdentity)
        return record;
    if (FGroupColumns.empty()) {
        const auto it = std::find(FOrdered.begin(), FOrdered.end(), record);
        return it == FOrdered.end() ? -1 : int(it - FOrdered.begin());
    }
    const auto it = std::find(FOrdered.begin(), FOrdered.end(), record);
    if (it == FOrdered.end())
        return -1;
    const int pos = int(it - FOrdered.begin());
    if (makeVisible) {
        bool changed = false;
        const std::vector<int> *level = &FRootGroups;
        // Goes down the tree one level at a time, following the group whose range holds the
        // position. Position 7 enters the root group 5 to 9 and then its child 6 to 8, and each is
        // opened if it was closed.
        while (level && !level->empty()) {
            const std::vector<int> *next = nullptr;
            for (int g : *level) {
                TGroup &grp = FGroups[g];
                if (pos >= grp.First && pos <= grp.Last) {
                    if (!grp.Expanded) {
                        grp.Expanded = true;
                        // Remembered by path, because group numbers are given anew at each
                        // rebuild.
                        FExpandedPaths.insert(GroupPath(g).join(QChar(0x1F)));
                        changed = true;
                    }
                    next = &grp.Children;
                    break;
                }
            }
            level = next;
        }
        if (changed) {
            // Read before RebuildRows, since FFocusedRow is a number in the old rows. The nested
            // call passes false, so it cannot open groups or come back here.
            const int focusedRecord = FocusedRecordIndex();
            RebuildRows();
            if (focusedRecord >= 0)
                FFocusedRow = RecordToRow(focusedRecord, false);
            if (OnLayoutChanged)
                OnLayoutChanged();
        }
    }
    for (size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r].Kind == TGridRowKind::Data && FRows[r].RecordIndex == record)
            return int(r);
    return -1;
}

// The records that pass the filter, in displayed order, including those hidden in collapsed
// groups. In identity mode FOrdered is empty, so the numbers are made up here.
std::vector<int> TGridDataController::FilteredRecords() const {
    if (FIdentity) {
        std::vector<int> all(FRecordCount);
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return FOrdered;
}

int TGridDataController::FilteredRecordCount() const {
    return FIdentity ? FRecordCount : int(FOrdered.size());
}

// ---------------------------------------------------------------------------------------------
// Sorting, filtering, find

void TGridDataController::SetSort(TGridColumn *column, TGridSortOrder order, bool add) {
    // The lock turns several changes of order into one rebuild. A null column with add false
    // simply clears the sort.
    BeginUpdate();
    if (!add)
        for (TGridColumn *c : std::vector<TGridColumn *>(FSortColumns))
            if (c != column)
                c->SetSortOrder(TGridSortOrder::None);
    if (column)
        column->SetSortOrder(order);
    EndUpdate();
    // ColumnSortChanged skipped this under the lock, and the row count is right only after the
    // rebuild.
    if (FOptions.FocusTopRowAfterSorting)
        SetFocusedRowIndex(RowCount() > 0 ? 0 : -1);
}

void TGridDataController::ClearSorting() {
    SetSort(nullptr, TGridSortOrder::None);
}

// A column holds one criterion: a new one replaces the old one and switches the filter on.
void TGridDataController::AddFilter(const TGridFilterCriterion &criterion) {
    FFilter.removeIf([&](const TGridFilterCriterion &c) { return c.Column == criterion.Column; });
    FFilter.append(criterion);
    FFilterActive = true;
    Changed();
}

void TGridDataController::RemoveFilter(TGridColumn *column) {
    if (FFilter.removeIf([&](const TGridFilterCriterion &c) { return c.Column == column; }) > 0)
        Changed();
}

void TGridDataController::ClearFilter() {
    if (FFilter.isEmpty())
        return;
    FFilter.clear();
    Changed();
}

void TGridDataController::SetFilterActive(bool v) {
    if (FFilterActive == v)
        return;
    FFilterActive = v;
    Changed();
}

// Describes the criteria even while the filter is switched off. Two of them read like "Montant >
// 100 ET Ville dans (Lyon, Paris)". Values are written with the column's format, except the
// pattern of "comme", which stays as given.
QString TGridDataController::FilterText() const {
    QStringList parts;
    for (const TGridFilterCriterion &c : FFilter) {
        if (!c.Column)
            continue;
        const QString name = c.Column->Caption().isEmpty() ? c.Column->Name() : c.Column->Caption();
        auto text = [&](const QVariant &v) { return c.Column->FormatValue(v); };
        switch (c.Operator) {
        case TGridFilterOperator::Equal:
            parts << name + QStringLiteral(" = ") + text(c.Value);
            break;
        case TGridFilterOperator::NotEqual:
            parts << name + QStringLiteral(" <> ") + text(c.Value);
            break;
        case TGridFilterOperator::Less:
            parts << name + QStringLiteral(" < ") + text(c.Value);
            break;
        case TGridFilterOperator::LessEqual:
            parts << name + QStringLiteral(" <= ") + text(c.Value);
            break;
        case TGridFilterOperator::Greater:
            parts << name + QStringLiteral(" > ") + text(c.Value);
            break;
        case TGridFilterOperator::GreaterEqual:
            parts << name + QStringLiteral(" >= ") + text(c.Value);
            break;
        case TGridFilterOperator::Like:
            parts << name + QStringLiteral(" comme ") + c.Value.toString();
            break;
        case TGridFilterOperator::IsNull:
            parts << name + QStringLiteral(" est vide");
            break;
        case TGridFilterOperator::NotNull:
            parts << name + QStringLiteral(" n'est pas vide");
            break;
        case TGridFilterOperator::InList: {
            QStringList vs;
            for (const QVariant &v : c.Values)
                vs << text(v);
            parts << name + QStringLiteral(" dans (") + vs.join(QStringLiteral(", ")) + QLatin1Char(')');
            break;
        }
        }
    }
    return parts.join(QStringLiteral(" ET "));
}

void TGridDataController::SetFindText(const QString &text) {
    if (FFindText == text)
        return;
    FFindText = text;
    Changed();
}

void TGridDataController::SetFindUseExtendedSyntax(bool v) {
    if (FFindExtended == v)
        return;
    FFindExtended = v;
    if (!FFindText.isEmpty())
        Changed();
}

// In simple mode the whole trimmed text is one word. In extended mode spaces separate words except
// between quotes, and the quotes are dropped: table "pied de" -bois gives table, pied de and
// -bois. An unclosed quote runs to the end. Leading signs are left for Rebuild to interpret.
QStringList TGridDataController::FindWords() const {
    const QString t = FFindText.trimmed();
    if (t.isEmpty())
        return {};
    if (!FFindExtended)
        return {t};
    QStringList words;
    QString cur;
    bool quoted = false;
    for (QChar c : t) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (c.isSpace() && !quoted) {
            if (!cur.isEmpty())
                words << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.isEmpty())
        words << cur;
    return words;
}

bool TGridDataController::MatchCriterion(const TGridFilterCriterion &c, const QVariant &v) const {
    switch (c.Operator) {
    case TGridFilterOperator::IsNull:
        // An empty text counts as empty like a null, although the comparison of values keeps the
        // two apart.
        return IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    case TGridFilterOperator::NotNull:
        return !(IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty()));
    case TGridFilterOperator::InList:
        for (const QVariant &x : c.Values)
            if (GridCompareValues(v, x) == 0)
                return true;
        return false;
    case TGridFilterOperator::Like: {
        // Wildcards become their patterns, every other character stands for itself.
        QString pattern;
        for (const QChar ch : c.Value.toString()) {
            if (ch == QLatin1Char('%'))
                pattern += QStringLiteral(".*");
            else if (ch == QLatin1Char('_'))
                pattern += QLatin1Char('.');
            else
                pattern += QRegularExpression::escape(QString(ch));
        }
        // Matched against the formatted text, whole and without regard to case: "a_c%" becomes
        // a.c.* and accepts "ABCDE" but not "xabc". The dot option lets the wildcards pass over
        // line breaks. A null cell gives an empty text, which "%" alone accepts.
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
        return re.match(c.Column->FormatValue(v)).hasMatch();
    }
    default:
        break;
    }
    // A null fails every comparison, NotEqual included. Without this test it would pass Less and
    // LessEqual, since nulls compare below everything.
    if (IsNull(v))
        return false;
    const int cmp = GridCompareValues(v, c.Value);
    switch (c.Operator) {
    case TGridFilterOperator::Equal:
        return cmp == 0;
    case TGridFilterOperator::NotEqual:
        return cmp != 0;
    case TGridFilterOperator::Less:
        return cmp < 0;
    case TGridFilterOperator::LessEqual:
        return cmp <= 0;
    case TGridFilterOperator::Greater:
        return cmp > 0;
    case TGridFilterOperator::GreaterEqual:
        return cmp >= 0;
    default:
        return false;
    }
}

// A record must meet every criterion and every search word. The entries of neg match those of
// words, one for one, and mark the words that must be absent.
bool TGridDataController::PassesFilter(int record, const QStringList &words,
                                       const std::vector<bool> &neg) const {
    if (FFilterActive)
        for (const TGridFilterCriterion &c : FFilter) {
            if (!c.Column)
                continue;
            if (!MatchCriterion(c, Value(record, c.Column->Index())))
                return false;
        }
    if (words.isEmpty())
        return true;
    QStringList texts;
    // The search reads what the user sees: visible columns, with the text rewritten by their
    // hooks.
    for (TGridColumn *c : FPositions)
        if (c->Visible())
            texts << DisplayText(record, c->Index());
    for (int w = 0; w < words.size(); ++w) {
        bool found = false;
        for (const QString &t : texts)
            if (t.contains(words[w], Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        // Rejects in two cases: a wanted word was not found (false, false) or an excluded one was
        // found (true, true). Different words may be found in different columns.
        if (found == neg[w])
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rebuild

void TGridDataController::Changed() {
    // Several changes under a lock leave one mark, hence one rebuild at the end.
    if (FLockCount > 0) {
        FPending = true;
        return;
    }
    // Deferred only when rows are already shown. An empty list, or data just replaced (-2), is
    // rebuilt at once even during the filling.
    if (FFilling && NeedsOrder() && FRecordCount > 0 && FFocusedRow != -2) {
        // A sort, filter or grouping asked for while records still arrive applies at the end.
        FDeferred = true;
        if (OnColumnsChanged)
            OnColumnsChanged();
        return;
    }
    Rebuild();
}

void TGridDataController::BeginUpdate() {
    // A counter, so updates can be nested; only the outermost EndUpdate acts.
    ++FLockCount;
}

void TGridDataController::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // below zero. Without a pending rebuild one OnColumnsChanged stands for those the column
    // methods held back.
    if (FLockCount > 0 && --FLockCount == 0) {
        if (FPending) {
            FPending = false;
            Changed();
        } else if (OnColumnsChanged) {
            OnColumnsChanged();
        }
    }
}

// The first key that differs decides, and a descending key reverses its sign. The cache is indexed
// by key and then by record number, not by position in FOrdered. Zero means a tie on every key.
int TGridDataController::CompareRecords(int a, int b, const std::vector<std::pair<int, bool>> &keys,
                                        const std::vector<std::vector<QVariant>> &cache) const {
    for (size_t k = 0; k < keys.size(); ++k) {
        const int c = GridCompareValues(cache[k][a], cache[k][b]);
        if (c != 0)
            return keys[k].second ? -c : c;
    }
    return 0;
}

// Climbs the parents and lists their values from the root down, such as France, Lyon. Callers join
// the list into a key that still identifies the group after a rebuild, when its number may have
// changed.
QStringList TGridDataController::GroupPath(int group) const {
    QStringList path;
    for (int g = group; g >= 0; g = FGroups[g].Parent)
        path.prepend(FGroups[g].Value.toString());
    return path;
}

// The old state is read first (focused record, expanded groups), because the clearing below
// destroys the rows and groups it is read from. The new count comes next, since Value refuses
// records beyond it.
void TGridDataController::Rebuild() {
    const int prevRow = FFocusedRow;
    const bool reset = FFocusedRow == -2;
    const int focusedRecord = reset ? -1 : FocusedRecordIndex();

    // Remember the expansion of the current groups.
    for (size_t g = 0; g < FGroups.size(); ++g) {
        const QString key = GroupPath(int(g)).join(QChar(0x1F));
        if (FGroups[g].Expanded)
            FExpandedPaths.insert(key);
        else
            FExpandedPaths.remove(key);
    }

    FRecordCount = FSource ? std::max(0, FSource->GetRecordCount()) : 0;
    // With another number of records the flags no longer match the records, so the selection is
    // dropped.
    if (!FSelected.empty() && int(FSelected.size()) != FRecordCount) {
        FSelected.clear();
        FSelectedOrder.clear();
    }
    const QStringList words = FindWords();
    std::vector<bool> neg;
    QStringList plainWords;
    // Splits the sign from each word in extended mode: "-bois" becomes bois with neg true and
    // "+bois" becomes bois with neg false. A lone "-" or "+" is searched as it is.
    for (QString w : words) {
        const bool n = FFindExtended && w.size() > 1 && w.startsWith(QLatin1Char('-'));
        if (FFindExtended && w.size() > 1 &&
            (w.startsWith(QLatin1Char('-')) || w.startsWith(QLatin1Char('+'))))
            w = w.mid(1);
        plainWords << w;
        neg.push_back(n);
    }
    const bool filtering = (FFilterActive && !FFilter.isEmpty()) || !plainWords.isEmpty();
    FGroups.clear();
    FRootGroups.clear();
    FRows.clear();
    FOrdered.clear();
    // When this is true the lists just cleared stay empty, so readers must test FIdentity before
    // using FOrdered or FRows.
    FIdentity = !filtering && FSortColumns.empty() && FGroupColumns.empty();
    if (!FIdentity) {
        FOrdered.reserve(FRecordCount);
        for (int r = 0; r < FRecordCount; ++r)
            if (!filtering || PassesFilter(r, plainWords, neg))
                FOrdered.push_back(r);
        std::vector<std::pair<int, bool>> keys; // item index, descending
        // Grouping columns come first so that the records of a group end up side by side. A column
        // that is both grouped and sorted gives its direction here and is not added a second time
        // below.
        for (TGridColumn *c : FGroupColumns)
            keys.emplace_back(c->Index(), c->SortOrder() == TGridSortOrder::Descending);
        for (TGridColumn *c : FSortColumns)
            if (std::find(FGroupColumns.begin(), FGroupColumns.end(), c) == FGroupColumns.end())
                keys.emplace_back(c->Index(), c->SortOrder() == TGridSortOrder::Descending);
        if (!keys.empty()) {
            // Each key is read once per record instead of at every comparison. The rows of the
            // cache have room for all records because they are indexed by record number.
            std::vector<std::vector<QVariant>> cache(keys.size());
            for (size_t k = 0; k < keys.size(); ++k) {
                cache[k].resize(FRecordCount);
                for (int r : FOrdered)
                    cache[k][r] = Value(r, keys[k].first);
            }
            // A stable sort keeps records with equal keys in their source order.
            std::stable_sort(FOrdered.begin(), FOrdered.end(),
                             [&](int a, int b) { return CompareRecords(a, b, keys, cache) < 0; });
        }
        // Group tree over the ordered records.
        if (!FGroupColumns.empty()) {
            // Cuts the range first to last into runs of equal values and calls itself on each run
            // for the next level. Sorted values A A B give groups 0 to 1 and 2 to 2. It relies on
            // the sort above using the same comparison; otherwise one value could form several
            // groups.
            std::function<void(int, int, int, int)> build = [&](int level, int first, int last, int parent) {
                const int item = FGroupColumns[level]->Index();
                int start = first;
                while (start <= last) {
                    const QVariant v = Value(FOrdered[start], item);
                    int end = start;
                    while (end + 1 <= last && GridCompareValues(Value(FOrdered[end + 1], item), v) == 0)
                        ++end;
                    TGroup g;
                    g.Level = level;
                    g.Parent = parent;
                    g.First = start;
                    g.Last = end;
                    g.Value = v;
                    // Groups are reached by number from here on: the nested calls add to FGroups,
                    // which can move its elements and would break a reference.
                    FGroups.push_back(g);
                    const int id = int(FGroups.size()) - 1;
                    if (parent < 0)
                        FRootGroups.push_back(id);
                    else
                        FGroups[parent].Children.push_back(id);
                    // Parent and Value are already set, as GroupPath needs them. A group not known
                    // as expanded starts collapsed.
                    FGroups[id].Expanded = FOptions.GroupsAlwaysExpanded ||
                                           FExpandedPaths.contains(GroupPath(id).join(QChar(0x1F)));
                    if (level + 1 < int(FGroupColumns.size()))
                        build(level + 1, start, end, id);
                    start = end + 1;
                }
            };
            // When no record passes the filter the last position is -1, and no group is made.
            build(0, 0, int(FOrdered.size()) - 1, -1);
            RebuildRows();
        }
    }

    // Focus: the same record when it is still shown, else the nearest row; the first row after a
    // data change.
    const int rows = RowCount();
    int row = -1;
    if (rows > 0) {
        if (reset)
            row = 0;
        else if (focusedRecord >= 0 && (row = RecordToRow(focusedRecord, false)) >= 0) {
        } else
            row = std::clamp(prevRow, 0, rows - 1);
    }
    FFocusedRow = row;
    if (OnLayoutChanged)
        OnLayoutChanged();
    // The new focus is stored and the layout announced before this event, so its listeners see the
    // final rows. The internal -2 is reported as -1.
    if (OnFocusChanged && (prevRow != row || reset))
        OnFocusChanged(prevRow < 0 ? -1 : prevRow, row);
}

// Its caller only asks whether some column has a group footer summary: without one, footers set to
// VisibleWhenExpanded get no row.
static TGridGroupFooters GroupFootersMode(const std::vector<TGridSummaryItem> &items) {
    for (const TGridSummaryItem &i : items)
        if (i.Position == TGridSummaryPosition::GroupFooter)
            return TGridGroupFooters::VisibleWhenExpanded;
    return TGridGroupFooters::Never;
}

// Adds a heading, then the child groups or the records, then the footer. An expanded group of 3
// records with a footer takes 5 rows; a collapsed one takes 1, without a footer. An outer group's
// footer comes after all its children. Records sit one level below their group.
void TGridDataController::AppendGroupRows(int g) {
    const TGroup &grp = FGroups[g];
    TGridRowInfo gr;
    gr.Kind = TGridRowKind::Group;
    gr.Level = grp.Level;
    gr.Group = g;
    FRows.push_back(gr);
    if (!grp.Expanded)
        return;
    if (!grp.Children.empty()) {
        for (int c : grp.Children)
            AppendGroupRows(c);
    } else {
        for (int p = grp.First; p <= grp.Last; ++p) {
            TGridRowInfo d;
            d.Level = grp.Level + 1;
            d.RecordIndex = FOrdered[p];
            FRows.push_back(d);
        }
    }
    if (FOptions.GroupFooters == TGridGroupFooters::Always ||
        (FOptions.GroupFooters == TGridGroupFooters::VisibleWhenExpanded &&
         GroupFootersMode(FGroupItems) != TGridGroupFooters::Never)) {
        TGridRowInfo f;
        f.Kind = TGridRowKind::GroupFooter;
        f.Level = grp.Level;
        f.Group = g;
        FRows.push_back(f);
    }
}

// Flattens the existing tree again without reading, sorting or filtering records, which is enough
// when only expansion or footers change.
void TGridDataController::RebuildRows() {
    FRows.clear();
    for (int g : FRootGroups)
        AppendGroupRows(g);
}

// ---------------------------------------------------------------------------------------------
// Grouping

void TGridDataController::GroupBy(TGridColumn *column, int groupIndex) {
    if (!column)
        return;
    // Without an index, a column already grouped keeps its level and a new one becomes the
    // innermost.
    if (groupIndex < 0) {
        const bool already =
            std::find(FGroupColumns.begin(), FGroupColumns.end(), column) != FGroupColumns.end();
        groupIndex = already ? column->GroupIndex() : int(FGroupColumns.size());
    }
    // Set directly so that the setter below sees a difference even when the level is the same; an
    // equal value would make it return without a rebuild.
    column->FGroupIndex = -1;
    column->SetGroupIndex(groupIndex);
}

void TGridDataController::Ungroup(TGridColumn *column) {
    if (column)
        column->SetGroupIndex(-1);
}

void TGridDataController::ClearGrouping() {
    BeginUpdate();
    // A copy again: each call takes a column out of FGroupColumns and renumbers the others.
    for (TGridColumn *c : std::vector<TGridColumn *>(FGroupColumns))
        c->SetGroupIndex(-1);
    EndUpdate();
}

bool TGridDataController::IsGroupExpanded(int g) const {
    return g >= 0 && g < int(FGroups.size()) && FGroups[g].Expanded;
}

// Works on the Expanded flags alone; the next Rebuild saves them as paths before it clears the
// groups.
void TGridDataController::SetGroupExpanded(int g, bool expanded, bool recursive) {
    if (g < 0 || g >= int(FGroups.size()))
        return;
    if (FOptions.GroupsAlwaysExpanded)
        expanded = true;
    // Both are read from the old rows, before RebuildRows replaces them.
    const int focusedRecord = FocusedRecordIndex();
    const int focusedGroup = RowInfo(FFocusedRow).Group;
    std::function<void(int)> apply = [&](int id) {
        FGroups[id].Expanded = expanded;
        if (recursive)
            for (int c : FGroups[id].Children)
                apply(c);
    };
    apply(g);
    RebuildRows();
    // Focus stays on its record, else on its group row, else on the group just changed.
    int row = focusedRecord >= 0 ? RecordToRow(focusedRecord, false) : -1;
    if (row < 0)
        for (size_t r = 0; r < FRows.size(); ++r)
            if (FRows[r].Kind == TGridRowKind::Group &&
                FRows[r].Group == (focusedGroup >= 0 ? focusedGroup : g)) {
                row = int(r);
                break;
            }
    // Needed when the focus was on a subgroup that has just been hidden: its row is gone, so the
    // focus moves up to the group that was closed.
    if (row < 0)
        for (size_t r = 0; r < FRows.size(); ++r)
            if (FRows[r].Kind == TGridRowKind::Group && FRows[r].Group == g) {
                row = int(r);
                break;
            }
    const int prev = FFocusedRow;
    FFocusedRow = row;
    if (OnLayoutChanged)
        OnLayoutChanged();
    if (OnFocusChanged && prev != row)
        OnFocusChanged(prev, row);
}

// Sets all flags directly, then lets a single call on the first group rebuild the rows, restore
// the focus and raise the events once.
void TGridDataController::FullExpand() {
    for (TGroup &g : FGroups)
        g.Expanded = true;
    if (!FGroups.empty())
        SetGroupExpanded(0, true);
}

void TGridDataController::FullCollapse() {
    if (FOptions.GroupsAlwaysExpanded)
        return;
    for (TGroup &g : FGroups)
        g.Expanded = false;
    if (!FGroups.empty())
        SetGroupExpanded(0, false);
}

QVariant TGridDataController::GroupValue(int g) const {
    return g >= 0 && g < int(FGroups.size()) ? FGroups[g].Value : QVariant();
}

int TGridDataController::GroupLevel(int g) const {
    return g >= 0 && g < int(FGroups.size()) ? FGroups[g].Level : -1;
}

std::vector<int> TGridDataController::GroupRecords(int g) const {
    if (g < 0 || g >= int(FGroups.size()))
        return {};
    // Last is included in the range, hence the + 1. An outer group covers the records of all its
    // subgroups, collapsed or not.
    return std::vector<int>(FOrdered.begin() + FGroups[g].First, FOrdered.begin() + FGroups[g].Last + 1);
}

// Gives a text such as "Ville : Lyon (3)" for a group with a count. Summaries without text are
// skipped, and the parentheses with them when none is left, as during a filling.
QString TGridDataController::GroupRowText(int g) const {
    if (g < 0 || g >= int(FGroups.size()))
        return QString();
    const TGroup &grp = FGroups[g];
    TGridColumn *col = FGroupColumns[grp.Level];
    const QString caption = col->Caption().isEmpty() ? col->Name() : col->Caption();
    // The display hook expects a record, so the group's first one stands for it; a group holds at
    // least one record.
    const int firstRecord = FOrdered[grp.First];
    QString text = caption + QStringLiteral(" : ") + col->DisplayText(grp.Value, firstRecord);
    QStringList sums;
    for (const TGridSummaryItem &item : FGroupItems)
        if (item.Position == TGridSummaryPosition::GroupRow) {
            const QString t = SummaryText(item, GroupSummaryValue(g, item));
            if (!t.isEmpty())
                sums << t;
        }
    if (!sums.isEmpty())
        text += QStringLiteral(" (") + sums.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

// ---------------------------------------------------------------------------------------------
// Summaries

TGridSummaryItem *TGridDataController::SummaryItem(const TGridColumn *column, TGridSummaryPosition position) {
    // Group rows and group footers share one list and are told apart by Position. The answer
    // points into that list, so it must not be kept across a call that adds or removes summaries.
    auto &list = position == TGridSummaryPosition::Footer ? FFooterItems : FGroupItems;
    for (TGridSummaryItem &i : list)
        if (i.Column == column && i.Position == position)
            return &i;
    return nullptr;
}

// Keeps at most one item per column and position. A null format leaves an existing item's format
// alone, while an empty text replaces it.
void TGridDataController::SetSummaryItem(TGridColumn *column, TGridSummaryPosition position,
                                         TGridSummaryKind kind, const QString *format) {
    auto &list = position == TGridSummaryPosition::Footer ? FFooterItems : FGroupItems;
    if (kind == TGridSummaryKind::None) {
        std::erase_if(
            list, [&](const TGridSummaryItem &i) { return i.Column == column && i.Position == position; });
    } else if (TGridSummaryItem *i = SummaryItem(column, position)) {
        i->Kind = kind;
        if (format)
            i->Format = *format;
    } else {
        TGridSummaryItem n;
        n.Column = column;
        n.Kind = kind;
        n.Position = position;
        if (format)
            n.Format = *format;
        list.push_back(n);
    }
    // A group footer summary can decide whether footer rows exist, so the rows are flattened
    // again. The other positions change only texts.
    if (position == TGridSummaryPosition::GroupFooter && !FGroupColumns.empty()) {
        RebuildRows();
        if (OnLayoutChanged)
            OnLayoutChanged();
    } else if (OnColumnsChanged && !Updating()) {
        OnColumnsChanged();
    }
}

// The values 10, null, 20 give a sum of 30 and an average of 15, since nulls are not divided by.
// The count is 2 when nulls are ignored and 3 otherwise. With no value at all, everything but the
// count is null rather than 0.
QVariant TGridDataController::Summarize(TGridSummaryKind kind, const std::vector<QVariant> &values,
                                        bool nullIgnore) {
    qint64 count = 0;
    double sum = 0;
    QVariant best;
    for (const QVariant &v : values) {
        if (IsNull(v)) {
            if (!nullIgnore && kind == TGridSummaryKind::Count)
                ++count;
            continue;
        }
        ++count;
        switch (kind) {
        case TGridSummaryKind::Sum:
        case TGridSummaryKind::Average:
            sum += v.toDouble();
            break;
        case TGridSummaryKind::Min:
            if (IsNull(best) || GridCompareValues(v, best) < 0)
                best = v;
            break;
        case TGridSummaryKind::Max:
            if (IsNull(best) || GridCompareValues(v, best) > 0)
                best = v;
            break;
        default:
            break;
        }
    }
    switch (kind) {
    case TGridSummaryKind::Count:
        return QVariant(count);
    case TGridSummaryKind::Sum:
        return count > 0 ? QVariant(sum) : QVariant();
    case TGridSummaryKind::Average:
        return count > 0 ? QVariant(sum / double(count)) : QVariant();
    case TGridSummaryKind::Min:
    case TGridSummaryKind::Max:
        return best;
    default:
        return QVariant();
    }
}

// For sums and averages each number is multiplied by ASign of the same record's value in AColumn:
// 100 with a sign of -1 adds -100. Counts, minimums and maximums do not use it.
void TGridDataController::SetSummarySign(TGridColumn *AColumn, std::function<double(double)> ASign) {
    FSignColumn = AColumn;
    FSign = std::move(ASign);
    if (OnColumnsChanged && !Updating())
        OnColumnsChanged();
}

std::vector<int> TGridDataController::SummaryRecords(const std::vector<int> &scope) const {
    // The selection narrows the summaries from two selected records on; with none or one the whole
    // scope counts.
    if (!FOptions.SummaryMultipleSelectedRecords || FSelectedOrder.size() < 2)
        return scope;
    std::vector<int> out;
    for (int r : scope)
        if (IsRecordSelected(r))
            out.push_back(r);
    return out;
}

QVariant TGridDataController::FooterSummaryValue(const TGridSummaryItem &item) const {
    // No value while records arrive; SetFilling announces the final ones.
    if (!item.Column || FFilling)
        return QVariant();
    // A null list means all records in order, which saves building a list of every number.
    if (FIdentity && (!FOptions.SummaryMultipleSelectedRecords || FSelectedOrder.size() < 2))
        return SummarizeRecords(item, nullptr);
    const std::vector<int> records = SummaryRecords(FilteredRecords());
    return SummarizeRecords(item, &records);
}

QVariant TGridDataController::GroupSummaryValue(int group, const TGridSummaryItem &item) const {
    if (!item.Column || FFilling)
        return QVariant();
    const std::vector<int> records = SummaryRecords(GroupRecords(group));
    return SummarizeRecords(item, &records);
}

// With a null list, position i is record i. Sums, averages and counts work on plain doubles;
// minimums and maximums keep the original values so that texts compare properly and the result
// keeps its type.
QVariant TGridDataController::SummarizeRecords(const TGridSummaryItem &item,
                                               const std::vector<int> *records) const {
    const int idx = item.Column->Index();
    const int n = records ? int(records->size()) : FRecordCount;
    auto record = [records](int i) { return records ? (*records)[size_t(i)] : i; };
    if (item.Kind != TGridSummaryKind::Sum && item.Kind != TGridSummaryKind::Average &&
        item.Kind != TGridSummaryKind::Count) {
        std::vector<QVariant> values;
        values.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            values.push_back(Value(record(i), idx));
        return Summarize(item.Kind, values, FOptions.SummaryNullIgnore);
    }
    // A footer reads every record of the list at each paint: numbers come straight from the
    // source where it can give them, without a QVariant per cell.
    const bool count = item.Kind == TGridSummaryKind::Count;
    std::vector<double> values(size_t(n), 0.0);
    // A bool array and not a vector<bool>, whose packed bits offer no bool pointer for GetNumbers
    // to fill. It starts as all false.
    const auto nulls = std::make_unique<bool[]>(size_t(n));
    const bool valid = FSource && idx >= 0 && idx < int(FColumns.size());
    // When the source cannot give numbers for this column, the cells are read one by one. A count
    // needs only the null marks, so nothing is converted for it.
    if (!valid ||
        !FSource->GetNumbers(idx, records ? records->data() : nullptr, n, values.data(), nulls.get()))
        for (int i = 0; i < n; ++i) {
            const QVariant v = Value(record(i), idx);
            nulls[size_t(i)] = IsNull(v);
            if (!nulls[size_t(i)] && !count)
                values[size_t(i)] = v.toDouble();
        }
    // The signs follow the same two ways as the values, for the same records in the same order. A
    // null sign is passed to FSign as 0.
    if (!count && FSignColumn && FSign) {
        const int signIdx = FSignColumn->Index();
        std::vector<double> signs(size_t(n), 0.0);
        const auto signNulls = std::make_unique<bool[]>(size_t(n));
        if (!FSource || signIdx < 0 || signIdx >= int(FColumns.size()) ||
            !FSource->GetNumbers(signIdx, records ? records->data() : nullptr, n, signs.data(),
                                 signNulls.get()))
            for (int i = 0; i < n; ++i) {
                const QVariant v = Value(record(i), signIdx);
                signNulls[size_t(i)] = IsNull(v);
                signs[size_t(i)] = signNulls[size_t(i)] ? 0.0 : v.toDouble();
            }
        for (int i = 0; i < n; ++i)
            values[size_t(i)] *= FSign(signNulls[size_t(i)] ? 0.0 : signs[size_t(i)]);
    }
    qint64 taken = 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // A null adds nothing to the sum or to the divisor; it counts only for a Count that does
        // not ignore nulls.
        if (nulls[size_t(i)]) {
            if (count && !FOptions.SummaryNullIgnore)
                ++taken;
            continue;
        }
        ++taken;
        sum += values[size_t(i)];
    }
    if (count)
        return QVariant(taken);
    if (taken == 0)
        return QVariant();
    return item.Kind == TGridSummaryKind::Sum ? QVariant(sum) : QVariant(sum / double(taken));
}

QString TGridDataController::SummaryText(const TGridSummaryItem &item, const QVariant &value) const {
    if (IsNull(value))
        return QString();
    const bool number = IsNumeric(value);
    if (!item.Format.isEmpty() && number)
        return FormatFloat(item.Format, value.toDouble());
    // A count is not a value of the column: in a date column the column's format would turn a
    // count of 3 into a date.
    if (item.Kind == TGridSummaryKind::Count)
        return value.toString();
    return item.Column ? item.Column->FormatValue(value) : value.toString();
}

// ---------------------------------------------------------------------------------------------
// Focus and selection

void TGridDataController::SetFocusedRowIndex(int row) {
    const int rows = RowCount();
    // -1 is allowed and means no focus; beyond the end the last row is taken.
    row = rows == 0 ? -1 : std::clamp(row, -1, rows - 1);
    if (row == FFocusedRow)
        return;
    const int prev = FFocusedRow;
    const int prevRecord = FocusedRecordIndex();
    FFocusedRow = row;
    if (OnFocusChanged)
        OnFocusChanged(prev, row);
    // Read again after the event, whose listener may have moved the focus. The source hears about
    // a record different from the previous one, and nothing when the focus lands on a group row.
    const int record = FocusedRecordIndex();
    if (FSource && record >= 0 && record != prevRecord)
        FSource->FocusedRecordChanged(record);
}

int TGridDataController::FocusedRecordIndex() const {
    return RowToRecord(FFocusedRow);
}

void TGridDataController::SetFocusedRecordIndex(int record) {
    // Opens the collapsed groups around the record if needed. A record that the filter hides
    // leaves the focus where it is.
    const int row = RecordToRow(record, true);
    if (row >= 0)
        SetFocusedRowIndex(row);
}

bool TGridDataController::IsRecordSelected(int record) const {
    // The flags are created at the first selection, so an empty or shorter list means not
    // selected.
    return record >= 0 && record < int(FSelected.size()) && FSelected[record];
}

// FSelected answers whether a record is selected and FSelectedOrder keeps the order of selection;
// both change together here.
void TGridDataController::SelectRecord(int record, bool selected) {
    if (record < 0 || record >= FRecordCount)
        return;
    if (FSelected.size() != size_t(FRecordCount))
        FSelected.assign(FRecordCount, false);
    // Deselecting one record also ends a running "select all", so records still to arrive are not
    // selected.
    if (!selected)
        FSelectAll = false;
    if (FSelected[record] == selected)
        return;
    FSelected[record] = selected;
    if (selected)
        FSelectedOrder.push_back(record);
    else
        std::erase(FSelectedOrder, record);
    if (OnSelectionChanged && !Updating())
        OnSelectionChanged();
}

void TGridDataController::ClearSelection() {
    FSelectAll = false;
    if (FSelectedOrder.empty())
        return;
    FSelectedOrder.clear();
    FSelected.clear();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TGridDataController::SelectAll() {
    // Stays set during a filling so that later records join; otherwise the selection covers the
    // present records once.
    FSelectAll = FFilling;
    if (FSelected.size() != size_t(FRecordCount))
        FSelected.assign(FRecordCount, false);
    if (FIdentity) {
        for (int r = 0; r < FRecordCount; ++r)
            if (!FSelected[r]) {
                FSelected[r] = true;
                FSelectedOrder.push_back(r);
            }
    } else {
        // Selects only records that pass the filter, including those in collapsed groups. Records
        // already selected keep their place in the order, and hidden ones stay selected.
        for (int r : FOrdered)
            if (!FSelected[r]) {
                FSelected[r] = true;
                FSelectedOrder.push_back(r);
            }
    }
    if (OnSelectionChanged)
        OnSelectionChanged();
}

bool TGridDataController::IsRowSelected(int row) const {
    return RowCheckState(row) == 2;
}

// Gives 0 for none, 1 for some and 2 for all. A group from position 4 to 7 holds 4 records: 2
// selected give 1, and 4 give 2. Footer rows give 0.
int TGridDataController::RowCheckState(int row) const {
    const TGridRowInfo info = RowInfo(row);
    if (info.Kind == TGridRowKind::Data)
        return IsRecordSelected(info.RecordIndex) ? 2 : 0;
    if (info.Kind != TGridRowKind::Group || FSelectedOrder.empty())
        return 0;
    const TGroup &g = FGroups[info.Group];
    int n = 0;
    for (int p = g.First; p <= g.Last; ++p)
        n += IsRecordSelected(FOrdered[p]) ? 1 : 0;
    return n == 0 ? 0 : (n == g.Last - g.First + 1 ? 2 : 1);
}

void TGridDataController::SetRowSelected(int row, bool selected) {
    const TGridRowInfo info = RowInfo(row);
    if (info.Kind == TGridRowKind::Data) {
        SelectRecord(info.RecordIndex, selected);
        return;
    }
    if (info.Kind != TGridRowKind::Group || !FOptions.MultiSelectionSyncGroupWithChildren)
        return;
    // The lock silences the event of each SelectRecord; one event for the whole group follows
    // below.
    BeginUpdate();
    for (int r : GroupRecords(info.Group))
        SelectRecord(r, selected);
    --FLockCount; // no rebuild is needed: selection does not change the rows
    if (OnSelectionChanged)
        OnSelectionChanged();
}

// Same scale as RowCheckState, over the displayed records. Selected records hidden by a filter do
// not count, so 2 means that everything shown is selected.
int TGridDataController::AllCheckState() const {
    if (FSelectedOrder.empty())
        return 0;
    const int total = FilteredRecordCount();
    int n = 0;
    if (FIdentity)
        n = int(FSelectedOrder.size());
    else
        for (int r : FOrdered)
            n += IsRecordSelected(r) ? 1 : 0;
    return n == 0 ? 0 : (n >= total ? 2 : 1);
}
