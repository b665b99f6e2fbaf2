/*
 * Saves a grid's column settings as JSON and puts them back on a view. Storing writes one entry
 * per column, in the controller's order. Restoring checks the document first, then sets widths,
 * visibility and summaries column by column while collecting the rest. Positions, sorting and
 * grouping are applied afterwards in three passes, each sorted by its saved rank, because they
 * depend on the columns' order among themselves.
 */
#include "kit/KvGridViewLayout.h"

#include "platform/JsonFull.h"
#include "platform/grid/GridLargeurs.h"
#include "platform/grid/GridTableView.h"

#include <algorithm>

namespace KvGridViewLayout {

namespace {

const char *const FormatName = "velmor.gridview";
constexpr int Version = 1;

// The kind and format pair written here is what ReadSummary expects: an array of exactly two
// items, the first an integer.
TJsonValue Summary(TGridSummaryKind kind, const QString &format) {
    return TJsonValue::array({int(kind), Json::ToStd(format)});
}

// Returns false on a missing or malformed pair and leaves both outputs untouched, so the caller
// keeps the column's present summary. The range is checked before the cast, so that no value
// outside the enumeration reaches the grid.
bool ReadSummary(const TJsonValue &c, const char *name, TGridSummaryKind &kind, QString &format) {
    auto it = c.find(name);
    if (it == c.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer())
        return false;
    const int k = (*it)[0].get<int>();
    if (k < int(TGridSummaryKind::None) || k > int(TGridSummaryKind::Average))
        return false;
    kind = TGridSummaryKind(k);
    format = Json::AsString((*it)[1]);
    return true;
}

} // namespace

QByteArray StoreToStream(TGridTableView *view, const QString &storageName, const QString &ownerName) {
    TGridDataController *dc = view->DataController();
    TJsonValue cols = TJsonValue::array();
    const std::vector<TGridColumn *> sorted = dc->SortedColumns();
    for (int i = 0; i < dc->ColumnCount(); ++i) {
        TGridColumn *c = dc->Column(i);
        const auto s = std::find(sorted.begin(), sorted.end(), c);
        TJsonValue col = TJsonValue::object();
        col["name"] = Json::ToStd(c->Name());
        col["position"] = c->Position();
        col["width"] = c->Width();
        col["visible"] = c->Visible();
        col["sort"] = int(c->SortOrder());
        // The rank among the sorted columns, from 0: sorted by Date then Montant, Date gets 0,
        // Montant 1 and the others -1.
        col["sortIndex"] = s == sorted.end() ? -1 : int(s - sorted.begin());
        col["groupIndex"] = c->GroupIndex();
        col["footer"] = Summary(c->FooterKind(), c->FooterFormat());
        col["groupFooter"] = Summary(c->GroupFooterKind(), c->GroupFooterFormat());
        col["group"] = Summary(c->GroupKind(), c->GroupFormat());
        cols.push_back(std::move(col));
    }
    TJsonValue doc = TJsonValue::object();
    doc["format"] = FormatName;
    doc["version"] = Version;
    doc["view"] = Json::ToStd(storageName);
    doc["owner"] = Json::ToStd(ownerName);
    doc["columns"] = std::move(cols);
    return Json::DumpUtf8(doc);
}

// The two names written by StoreToStream are not compared on reading, so a layout can be applied
// to another view.
void RestoreFromStream(TGridTableView *view, const QByteArray &data, const QString &, const QString &) {
    const TJsonValue doc = Json::ParseUtf8(data);
    if (!doc.is_object() || Json::GetString(doc, QStringLiteral("format")) != QLatin1String(FormatName))
        throw EJsonError(QStringLiteral("Disposition de grille non reconnue."));
    // Another version is ignored without an error and the view keeps its settings, unlike a
    // foreign document, which raises.
    if (Json::GetInt(doc, QStringLiteral("version")) != Version)
        return;
    auto it = doc.find("columns");
    if (it == doc.end() || !it->is_array())
        return;

    TGridDataController *dc = view->DataController();
    // One layout of the grid at the end, not one after each column's width, visibility or sum;
    // the bracket closes even when a saved value cannot be read.
    view->BeginUpdate();
    struct Fin {
        TGridTableView *v;
        ~Fin() { v->EndUpdate(); }
    } fin{view};
    struct Saved {
        TGridColumn *column;
        int position, sort, sortIndex, groupIndex;
    };
    std::vector<Saved> found;
    for (const TJsonValue &c : *it) {
        const QString name = Json::GetString(c, QStringLiteral("name"));
        TGridColumn *column = nullptr;
        for (int i = 0; i < dc->ColumnCount() && !column; ++i)
            if (dc->Column(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
                column = dc->Column(i);
        if (!column)
            continue;
        // The defaults make a missing key harmless: -1 as position or group index skips that pass,
        // and a sort of 0 is neither ascending nor descending.
        found.push_back({column, Json::GetInt(c, QStringLiteral("position"), -1),
                         Json::GetInt(c, QStringLiteral("sort")),
                         Json::GetInt(c, QStringLiteral("sortIndex"), -1),
                         Json::GetInt(c, QStringLiteral("groupIndex"), -1)});
        // A missing or negative width leaves the column's width alone and does not mark it as
        // chosen.
        if (Json::GetInt(c, QStringLiteral("width"), -1) >= 0) {
            column->SetWidth(Json::GetInt(c, QStringLiteral("width"), column->Width()));
            GridLargeurs::MarquerChoisie(column);
        }
        column->SetVisible(Json::GetBool(c, QStringLiteral("visible"), column->Visible()));
        TGridSummaryKind kind;
        QString format;
        if (ReadSummary(c, "footer", kind, format))
            column->SetFooterSummary(kind, format);
        if (ReadSummary(c, "groupFooter", kind, format))
            column->SetGroupFooterSummary(kind, format);
        if (ReadSummary(c, "group", kind, format))
            column->SetGroupSummary(kind, format);
    }

    // Columns are moved from the lowest position up, so a later move does not shift those already
    // placed. With A, B, C saved as C 0, A 1, B 2, moving C to 0 gives C, A, B, and the next two
    // moves change nothing.
    std::vector<Saved> byPosition = found;
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const Saved &a, const Saved &b) { return a.position < b.position; });
    for (const Saved &s : byPosition)
        if (s.position >= 0)
            dc->MoveColumn(s.column, s.position);

    // The present sorting is dropped even when the layout holds none. Keys are then added by rank,
    // the main one first; a sort value other than the two directions leaves its column unsorted.
    dc->ClearSorting();
    std::vector<Saved> bySort;
    for (const Saved &s : found)
        if (s.sort == int(TGridSortOrder::Ascending) || s.sort == int(TGridSortOrder::Descending))
            bySort.push_back(s);
    std::stable_sort(bySort.begin(), bySort.end(),
                     [](const Saved &a, const Saved &b) { return a.sortIndex < b.sortIndex; });
    for (const Saved &s : bySort)
        dc->SetSort(s.column, TGridSortOrder(s.sort), true);

    // Groups are rebuilt in the same way, from the lowest index. The saved index serves for order
    // alone: 0 and 2 give the same result as 0 and 1.
    dc->ClearGrouping();
    std::vector<Saved> byGroup;
    for (const Saved &s : found)
        if (s.groupIndex >= 0)
            byGroup.push_back(s);
    std::stable_sort(byGroup.begin(), byGroup.end(),
                     [](const Saved &a, const Saved &b) { return a.groupIndex < b.groupIndex; });
    for (const Saved &s : byGroup)
        dc->GroupBy(s.column);
}

} // namespace KvGridViewLayout
