#pragma once
// TcxTableGridViewStateStorage: what the user sees of a grid table view (focused, selected and
// expanded rows, focused column, top row, find panel) captured before the view is refilled and
// put back after it. Rows are recognised again by key, not by position. The state can also be
// kept in an XML document with root "ViewState", one "Component" element per view.

#include <QtCore/QVariant>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TGridColumn;
class TGridTableView;
class TcxViewInfo;

// One remembered row: its key (data row) or group path (group row) and its states.
class TcxViewRecordInfo {
public:
    QVariant KeyValues;
    // States of the row's open detail views, in detail-view order.
    std::vector<std::unique_ptr<TcxViewInfo>> ViewInfos;
    bool IsData = false;
    bool IsSelected = false;
    bool IsFocused = false;
    bool IsExpanded = false;
    bool isTopIndex = false;
    int Level = 0;
};

// The state of one view.
class TcxViewInfo {
public:
    int FocusedItemIndex = -1;
    bool IsFocused = false;
    // Set while restoring: the displayed row to bring to the top.
    int TopRecordIndex = 0;
    bool FindPanelVisible = false;
    std::vector<std::unique_ptr<TcxViewRecordInfo>> RecordInfos;
};

class TcxCustomTableGridViewStateStorage {
public:
    TcxCustomTableGridViewStateStorage();
    virtual ~TcxCustomTableGridViewStateStorage();
    TcxViewInfo *ViewInfo() const { return FViewInfo.get(); }

protected:
    std::unique_ptr<TcxViewInfo> FViewInfo;
};

class TcxTableGridViewStateStorage : public TcxCustomTableGridViewStateStorage {
public:
    TcxTableGridViewStateStorage();

    bool LoadExpanding = true;
    bool LoadSelection = true;
    bool LoadFocus = true;
    bool LoadFocusedView = true;
    bool LoadFocusedItem = true;
    bool LoadTopRecord = true;
    bool LoadWithDetails = true;

    // The key column of the views (set by the XML operations from their AItem); without it a
    // row's key is its record index.
    TGridColumn *ItemKey() const { return FItemKey; }
    void SetItemKey(TGridColumn *v) { FItemKey = v; }

    // Captures the view's state, replacing the previous one. Arefresh: the caller refills the
    // view in place and keeps its expansion itself, so expansion is not captured.
    void SaveState(TGridTableView *AView, bool Arefresh);
    // Puts the captured state back.
    void LoadState(TGridTableView *AView, bool Arefresh);

    void SaveStateToXmlDoc(TGridTableView *AView, TGridColumn *AItem, QDomDocument &ADoc);
    void SaveStateToXmlNode(TGridTableView *AView, QDomElement &AParentNode);
    // Nothing for a document that was never opened (a null document). XML conversion errors
    // (EConvertError) reach the caller.
    void LoadStateFromXmlDoc(TGridTableView *AView, TGridColumn *AItem, QDomDocument &ADoc);
    void LoadStateFromXmlNode(TGridTableView *AView, const QDomElement &AParentNode);

    // The root of a document: its first element, an element "ViewState" added when it has none.
    static QDomElement Root(QDomDocument &ADoc);

private:
    void Capture(TGridTableView *view, TcxViewInfo &info, bool refresh);
    QVariant RecordKey(TGridTableView *view, int record) const;
    int FindRow(TGridTableView *view, const TcxViewRecordInfo &r) const;
    TGridColumn *FItemKey = nullptr;
};
