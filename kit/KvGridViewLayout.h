#pragma once
// The saved layout of a grid table view, kept in the layout columns of the window settings row:
// per column its position, width, visibility, sorting, grouping and summaries (filters are not
// kept). It is a small JSON document of ours:
//   {"format":"velmor.gridview","version":1,"view":…,"owner":…,"columns":[{"name":…,
//    "position":…,"width":…,"visible":…,"sort":0|1|2,"sortIndex":…,"groupIndex":…,
//    "footer":[kind,format],"groupFooter":[kind,format],"group":[kind,format]},…]}
// Kinds and sort orders are the values of TGridSummaryKind and TGridSortOrder.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TGridTableView;

namespace KvGridViewLayout {

QByteArray StoreToStream(TGridTableView *view, const QString &storageName, const QString &ownerName);

// Applies a saved layout to the columns the view has, matched by name; no column is created or
// deleted and columns the layout does not name keep their settings. Raises EJsonError on bytes
// that are not such a document.
void RestoreFromStream(TGridTableView *view, const QByteArray &data, const QString &storageName,
                       const QString &ownerName);

} // namespace KvGridViewLayout
