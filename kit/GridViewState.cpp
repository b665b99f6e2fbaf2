/*
 * Capture walks the displayed rows into a tree of TcxViewInfo and TcxViewRecordInfo held in
 * FViewInfo, and LoadState finds the remembered rows again and reapplies their states. The XML
 * operations wrap these two: saving captures first and then writes the tree, loading reads the
 * tree and then applies it. A save or an XML load replaces FViewInfo as a whole, so a pointer got
 * from ViewInfo() must not be kept across them. FItemKey decides what a data row's key is, so the
 * same column has to be set for saving and for loading.
 */
#include "kit/GridViewState.h"

#include "kit/KvVariantType.h"
#include "platform/grid/GridTableView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtXml/QDomDocument>

namespace {

// The group path of a displayed group row: ";" + its value, then the same for each parent
// group up to the top level.
QString GroupPath(TGridDataController *dc, int row) {
    // The walk goes up from the row and takes the nearest group row of each level, so the path
    // reads from the inside out: a level 1 group "Lyon" under a level 0 group "France" gives
    // ";Lyon;France". The parents tell equal values in different branches apart.
    QString path;
    TGridRowInfo info = dc->RowInfo(row);
    int level = info.Level;
    for (int r = row; r >= 0 && level >= 0; --r) {
        const TGridRowInfo i = dc->RowInfo(r);
        // Data rows, deeper groups and siblings are stepped over; the level drops only once its
        // own group has been added.
        if (i.Kind != TGridRowKind::Group || i.Level != level)
            continue;
        path += QLatin1Char(';') + dc->GroupValue(i.Group).toString();
        --level;
    }
    return path;
}

bool ViewHasFocus(TGridTableView *view) {
    QWidget *fw = QApplication::focusWidget();
    return fw && (fw == view || view->isAncestorOf(fw));
}

int TopRow(TGridTableView *view) {
    // Row at the upper edge of the viewport; -1 without a table or when no row lies there.
    QTableView *t = view->Table();
    return t ? t->rowAt(0) : -1;
}

// Views hold records and records hold detail views, so the two writers call each other and one has
// to be declared first.
void WriteView(QDomDocument doc, QDomElement &parent, const TcxViewInfo &info);

// The document is passed by value, but QDom objects are handles: the copy creates elements in the
// same document.
void WriteRecord(QDomDocument doc, QDomElement &view, const TcxViewRecordInfo &r) {
    QDomElement e = doc.createElement(QStringLiteral("Record"));
    e.setAttribute(QStringLiteral("KeyValue"), KvVarType::ToText(r.KeyValues));
    // The type is written beside the text because text alone cannot tell the number 12 from the
    // string "12"; ReadRecord needs both to rebuild the key.
    e.setAttribute(QStringLiteral("KeyValueType"), QString::number(KvVarType::Of(r.KeyValues)));
    e.setAttribute(QStringLiteral("IsData"), KvVarType::BoolToText(r.IsData));
    e.setAttribute(QStringLiteral("IsSelected"), KvVarType::BoolToText(r.IsSelected));
    e.setAttribute(QStringLiteral("IsFocused"), KvVarType::BoolToText(r.IsFocused));
    e.setAttribute(QStringLiteral("IsExpanded"), KvVarType::BoolToText(r.IsExpanded));
    e.setAttribute(QStringLiteral("isTopIndex"), KvVarType::BoolToText(r.isTopIndex));
    e.setAttribute(QStringLiteral("Level"), QString::number(r.Level));
    for (const auto &d : r.ViewInfos)
        WriteView(doc, e, *d);
    view.appendChild(e);
}

void WriteView(QDomDocument doc, QDomElement &parent, const TcxViewInfo &info) {
    QDomElement v = doc.createElement(QStringLiteral("View"));
    v.setAttribute(QStringLiteral("FocusedItemIndex"), QString::number(info.FocusedItemIndex));
    v.setAttribute(QStringLiteral("IsFocused"), KvVarType::BoolToText(info.IsFocused));
    v.setAttribute(QStringLiteral("FindPanelVisible"), KvVarType::BoolToText(info.FindPanelVisible));
    for (const auto &r : info.RecordInfos)
        WriteRecord(doc, v, *r);
    parent.appendChild(v);
}

void ReadView(const QDomElement &v, TcxViewInfo &info);

void ReadRecord(const QDomElement &e, TcxViewRecordInfo &r) {
    const int type = KvVarType::TextToInt(e.attribute(QStringLiteral("KeyValueType")));
    r.KeyValues = KvVarType::FromText(e.attribute(QStringLiteral("KeyValue")), type);
    r.IsData = KvVarType::TextToBool(e.attribute(QStringLiteral("IsData")));
    r.IsSelected = KvVarType::TextToBool(e.attribute(QStringLiteral("IsSelected")));
    r.IsFocused = KvVarType::TextToBool(e.attribute(QStringLiteral("IsFocused")));
    r.IsExpanded = KvVarType::TextToBool(e.attribute(QStringLiteral("IsExpanded")));
    r.isTopIndex = KvVarType::TextToBool(e.attribute(QStringLiteral("isTopIndex")));
    r.Level = KvVarType::TextToInt(e.attribute(QStringLiteral("Level")));
    // Child elements are read as detail views whatever their tag, in document order, which is the
    // order WriteRecord gave them.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        auto d = std::make_unique<TcxViewInfo>();
        ReadView(c, *d);
        r.ViewInfos.push_back(std::move(d));
    }
}

void ReadView(const QDomElement &v, TcxViewInfo &info) {
    info.FocusedItemIndex = KvVarType::TextToInt(v.attribute(QStringLiteral("FocusedItemIndex")));
    info.IsFocused = KvVarType::TextToBool(v.attribute(QStringLiteral("IsFocused")));
    info.FindPanelVisible = KvVarType::TextToBool(v.attribute(QStringLiteral("FindPanelVisible")));
    for (QDomElement c = v.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        auto r = std::make_unique<TcxViewRecordInfo>();
        ReadRecord(c, *r);
        info.RecordInfos.push_back(std::move(r));
    }
}

// Only direct children are searched and the first match wins. A null element means that nothing is
// stored under this name.
QDomElement FindComponent(const QDomElement &parent, const QString &name) {
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.attribute(QStringLiteral("ComponentName")) == name)
            return c;
    return QDomElement();
}

} // namespace

// An empty state exists from the start, so LoadState can dereference FViewInfo before anything was
// saved.
TcxCustomTableGridViewStateStorage::TcxCustomTableGridViewStateStorage()
    : FViewInfo(std::make_unique<TcxViewInfo>()) {}

TcxCustomTableGridViewStateStorage::~TcxCustomTableGridViewStateStorage() = default;

TcxTableGridViewStateStorage::TcxTableGridViewStateStorage() = default;

// Without a key column the key is the record index, which finds the same row only while the
// records keep their positions. A read that throws gives an invalid key; FindRow answers -1 for it
// and the row is left out of the restore.
QVariant TcxTableGridViewStateStorage::RecordKey(TGridTableView *view, int record) const {
    try {
        if (FItemKey)
            return view->DataController()->Value(record, FItemKey->Index());
        return record;
    } catch (...) {
        return QVariant();
    }
}

void TcxTableGridViewStateStorage::Capture(TGridTableView *view, TcxViewInfo &info, bool refresh) {
    TGridDataController *dc = view->DataController();
    info.IsFocused = ViewHasFocus(view);
    TGridColumn *fc = view->FocusedColumn();
    info.FocusedItemIndex = fc ? fc->Index() : -1;
    info.FindPanelVisible = view->FindPanelVisible();
    // The record shown at the top; the row that shows it is marked.
    const int top = dc->RowToRecord(TopRow(view));
    // This is a displayed row index, whereas top above is a record index; each is compared below
    // with its own kind.
    const int focused = dc->FocusedRowIndex();
    for (int row = 0; row < dc->RowCount(); ++row) {
        const TGridRowInfo ri = dc->RowInfo(row);
        const bool isData = ri.Kind == TGridRowKind::Data;
        const bool isGroup = ri.Kind == TGridRowKind::Group;
        if (!isData && !isGroup)
            continue;
        const bool selected = isData && dc->IsRecordSelected(ri.RecordIndex);
        const bool expanded = isGroup && dc->IsGroupExpanded(ri.Group);
        const bool isTop = isData && top >= 0 && ri.RecordIndex == top;
        // Only rows with something to restore are kept: 1000 ungrouped rows with one focused and
        // two others selected give at most four entries, the fourth for the top row. With refresh,
        // expansion alone does not keep a group, but a focused group is still kept.
        if (!(selected || (expanded && !refresh) || row == focused || isTop))
            continue;
        auto r = std::make_unique<TcxViewRecordInfo>();
        r->Level = ri.Level;
        r->IsData = isData;
        // One field carries two kinds of key; IsData tells FindRow which kind to look for.
        r->KeyValues = isData ? RecordKey(view, ri.RecordIndex) : QVariant(GroupPath(dc, row));
        r->IsSelected = selected;
        r->IsFocused = row == focused;
        r->IsExpanded = expanded;
        r->isTopIndex = isTop;
        info.RecordInfos.push_back(std::move(r));
    }
}

void TcxTableGridViewStateStorage::SaveState(TGridTableView *AView, bool Arefresh) {
    // Replaced even when the view is null, so that a state of an earlier view cannot be restored
    // by mistake.
    FViewInfo = std::make_unique<TcxViewInfo>();
    if (AView)
        Capture(AView, *FViewInfo, Arefresh);
}

// Answers the displayed row that now carries the remembered key, or -1 for an unusable key or a
// group path that is not displayed. The key column is scanned from the first record for each call,
// so the cost grows with remembered rows times records.
int TcxTableGridViewStateStorage::FindRow(TGridTableView *view, const TcxViewRecordInfo &r) const {
    TGridDataController *dc = view->DataController();
    if (r.IsData) {
        if (!r.KeyValues.isValid() || r.KeyValues.isNull())
            return -1;
        int record = -1;
        if (FItemKey) {
            const int item = FItemKey->Index();
            for (int i = 0; i < dc->RecordCount() && record < 0; ++i) {
                const QVariant v = dc->Value(i, item);
                // Both tests must pass: values that compare as equal but print differently are
                // different keys. With duplicate keys the first record wins.
                if (v.isValid() && !v.isNull() && GridCompareValues(v, r.KeyValues) == 0 &&
                    v.toString() == r.KeyValues.toString())
                    record = i;
            }
        } else {
            bool ok = false;
            record = r.KeyValues.toInt(&ok);
            if (!ok)
                return -1;
        }
        return dc->RecordToRow(record, false);
    }
    const QString path = r.KeyValues.toString();
    for (int row = 0; row < dc->RowCount(); ++row) {
        const TGridRowInfo ri = dc->RowInfo(row);
        // Only displayed rows are examined, so a group inside a collapsed parent is found once
        // that parent has been expanded.
        if (ri.Kind == TGridRowKind::Group && ri.Level == r.Level && GroupPath(dc, row) == path)
            return row;
    }
    return -1;
}

void TcxTableGridViewStateStorage::LoadState(TGridTableView *AView, bool Arefresh) {
    if (!AView)
        return;
    TGridDataController *dc = AView->DataController();
    TcxViewInfo &info = *FViewInfo;
    int topRow = -1;
    AView->BeginUpdate();
    try {
        // The panel is shown when the state asks for it, but a state without it does not hide a
        // panel already open.
        if (info.FindPanelVisible)
            AView->ShowFindPanel();
        // Starting from a collapsed grid means that only remembered groups end up open. In a
        // refresh the expansion belongs to the caller and is left alone.
        if (!Arefresh)
            dc->FullCollapse();
        // Remembered rows come in display order, so a group is expanded before its children
        // are looked for.
        for (const auto &r : info.RecordInfos) {
            int row = FindRow(AView, *r);
            if (row < 0)
                continue;
            const TGridRowInfo ri = dc->RowInfo(row);
            if (!Arefresh && ri.Kind == TGridRowKind::Group) {
                dc->SetGroupExpanded(ri.Group, LoadExpanding && r->IsExpanded,
                                     !(LoadExpanding && r->IsExpanded));
                // Changing the expansion can shift the displayed rows, so the index found before
                // it is no longer relied on.
                row = FindRow(AView, *r);
            }
            if (row < 0 || row >= dc->RowCount())
                continue;
            if (LoadFocus && r->IsFocused)
                dc->SetFocusedRowIndex(row);
            // This sets the selection both ways: a remembered row that was not selected, or any
            // remembered data row when LoadSelection is off, is deselected. Rows that were not
            // remembered are not touched.
            if (ri.Kind == TGridRowKind::Data)
                dc->SelectRecord(ri.RecordIndex, LoadSelection && r->IsSelected);
            if (r->isTopIndex)
                topRow = row;
        }
        // The index is checked against the present columns because the view may have fewer than
        // when the state was saved.
        if (LoadFocusedItem && info.FocusedItemIndex >= 0 && info.FocusedItemIndex < dc->ColumnCount())
            AView->SetFocusedColumn(dc->Column(info.FocusedItemIndex));
    } catch (...) {
        // EndUpdate must answer BeginUpdate on the failing path too, or the view would stay locked
        // in its update.
        AView->EndUpdate();
        throw;
    }
    AView->EndUpdate();
    // Expanding may have moved the top row: look for it once the rows are final.
    if (topRow >= 0)
        for (const auto &r : info.RecordInfos)
            if (r->isTopIndex)
                topRow = FindRow(AView, *r);
    // Stored as 0 when there is no top row, while topRow keeps its -1 so that the scroll below is
    // skipped.
    info.TopRecordIndex = std::max(topRow, 0);
    if (LoadFocusedView && info.IsFocused)
        if (QTableView *t = AView->Table())
            t->setFocus();
    if (LoadTopRecord && topRow >= 0)
        if (QTableView *t = AView->Table())
            t->scrollTo(t->model()->index(topRow, 0), QAbstractItemView::PositionAtTop);
}

// A document without any element gets the new root added to it, so even a load can change an empty
// document.
QDomElement TcxTableGridViewStateStorage::Root(QDomDocument &ADoc) {
    // The first element: an XML declaration or a comment ahead of it is not the root.
    QDomElement root = ADoc.documentElement();
    if (root.isNull()) {
        root = ADoc.createElement(QStringLiteral("ViewState"));
        ADoc.appendChild(root);
    }
    return root;
}

void TcxTableGridViewStateStorage::SaveStateToXmlDoc(TGridTableView *AView, TGridColumn *AItem,
                                                     QDomDocument &ADoc) {
    QDomElement root = Root(ADoc); // creating the root opens a null document
    // Set before the capture, because RecordKey reads it; it stays set for later SaveState and
    // LoadState calls.
    FItemKey = AItem;
    SaveStateToXmlNode(AView, root);
}

// Rewrites the view's component and leaves those of other views in place. The object name is all
// that tells components apart, so views sharing a parent node need distinct names. AView must not
// be null.
void TcxTableGridViewStateStorage::SaveStateToXmlNode(TGridTableView *AView, QDomElement &AParentNode) {
    SaveState(AView, false);
    const QString name = AView->objectName();
    QDomElement old = FindComponent(AParentNode, name);
    if (!old.isNull())
        AParentNode.removeChild(old);
    QDomDocument doc = AParentNode.ownerDocument();
    QDomElement c = doc.createElement(QStringLiteral("Component"));
    c.setAttribute(QStringLiteral("ComponentName"), name);
    WriteView(doc, c, *FViewInfo);
    AParentNode.appendChild(c);
}

void TcxTableGridViewStateStorage::LoadStateFromXmlDoc(TGridTableView *AView, TGridColumn *AItem,
                                                       QDomDocument &ADoc) {
    if (ADoc.isNull())
        return;
    QDomElement root = Root(ADoc);
    FItemKey = AItem;
    LoadStateFromXmlNode(AView, root);
}

void TcxTableGridViewStateStorage::LoadStateFromXmlNode(TGridTableView *AView,
                                                        const QDomElement &AParentNode) {
    FViewInfo = std::make_unique<TcxViewInfo>();
    const QDomElement c = FindComponent(AParentNode, AView->objectName());
    // No stored component: the view stays as it is. A component without a child element goes on
    // with an empty state instead, which collapses the groups.
    if (c.isNull())
        return;
    const QDomElement v = c.firstChildElement();
    if (!v.isNull())
        ReadView(v, *FViewInfo);
    LoadState(AView, false);
}
