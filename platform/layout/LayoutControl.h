#pragma once
// The layout control of windows and frames: a tree of named groups and items, each found by its
// name (the code of the screens addresses "ItmValider", "GrpRoot", "TabGrpDoc" …). Items hold one
// control with an optional caption; groups lay out their children horizontally, vertically or
// as tabs, with an optional border and caption, and may be collapsible; splitter items let the
// user resize the element before them. The user's arrangement (tab shown, groups expanded,
// splitter sizes) is saved and loaded as bytes; the settings store frames them with a checksum
// of ChildControlNames().

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QLayout;
class QTabWidget;
class QToolButton;
class TLayoutControl;
class TLayoutGroup;

enum TLayoutDirection { ldHorizontal, ldVertical, ldTabbed };

// How the captions of the items and groups that use it look: a text colour (invalid: the
// palette's) and a font (unset: the control's). A group that uses it is also painted flat in its
// background colour, with a one-pixel border of the border colour when it shows a border, and
// keeps its padding around its children and its spacing between them (-1: the control's own).
// Several elements share one look; a change reaches every one of them.
class TLayoutLookAndFeel : public QObject {
    Q_OBJECT
public:
    explicit TLayoutLookAndFeel(QObject *AOwner = nullptr) : QObject(AOwner) {}
    QColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(const QColor &v);
    bool UseDefaultFont() const { return FUseDefaultFont; }
    QFont CaptionFont() const { return FCaptionFont; }
    // A font of its own: the default font is no longer used.
    void SetCaptionFont(const QFont &v);
    // Invalid: the group is not filled (the parent's background shows).
    QColor Color() const { return FColor; }
    void SetColor(const QColor &v);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor &v);
    int Padding() const { return FPadding; }
    void SetPadding(int v);
    int ItemSpacing() const { return FItemSpacing; }
    void SetItemSpacing(int v);

Q_SIGNALS:
    void Changed();

private:
    QColor FCaptionColor, FColor, FBorderColor;
    QFont FCaptionFont;
    bool FUseDefaultFont = true;
    int FPadding = -1;
    int FItemSpacing = -1;
};
enum TLayoutAlignHorz { ahParentManaged, ahLeft, ahCenter, ahRight, ahClient };
enum TLayoutAlignVert { avParentManaged, avTop, avCenter, avBottom, avClient };

// What groups and items share. Visible() is the element's own flag: a visible element inside a
// hidden group is not shown but stays Visible().
class TLayoutElement : public QObject {
public:
    ~TLayoutElement() override;

    QString Name() const { return objectName(); }
    TLayoutControl *Container() const { return FContainer; }
    TLayoutGroup *Parent() const { return FParent; }
    int Index() const; // position among the parent's children, -1 for the root

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &v);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    QString Hint() const { return FHint; }
    void SetHint(const QString &v);
    TLayoutAlignHorz AlignHorz() const { return FAlignHorz; }
    void SetAlignHorz(TLayoutAlignHorz v);
    TLayoutAlignVert AlignVert() const { return FAlignVert; }
    void SetAlignVert(TLayoutAlignVert v);
    // Visible, and every group above visible (and, in a collapsed group, not shown).
    bool ActuallyVisible() const;

    // The widget that shows the element.
    QWidget *Widget() const { return FWidget; }

    // Width or height (by the parent's direction) set by a splitter; 0 for the natural size.
    int Size() const { return FSize; }
    void SetSize(int v);

protected:
    TLayoutElement(TLayoutControl *container, TLayoutGroup *parent, const QString &name);
    void SetWidget(QWidget *w);
    virtual void UpdateLook() {}
    void ParentChanged();

private:
    friend class TLayoutGroup;
    friend class TLayoutControl;
    TLayoutControl *FContainer;
    TLayoutGroup *FParent;
    QPointer<QWidget> FWidget;
    QString FCaption, FHint;
    bool FShowCaption = true;
    bool FVisible = true;
    bool FEnabled = true;
    // a group (known without a cast: the control walks its groups at each update)
    bool FEstGroupe = false;
    TLayoutAlignHorz FAlignHorz = ahParentManaged;
    TLayoutAlignVert FAlignVert = avParentManaged;
    int FSize = 0;
};

// One control with its caption.
class TLayoutItem : public TLayoutElement {
public:
    QWidget *Control() const { return FControl; }
    // The control moves into the item (the item's widget becomes its parent).
    void SetControl(QWidget *control);
    QLabel *CaptionLabel() const { return FLabel; }
    // The look of the caption; null: the control's colour and font. The look is not owned.
    TLayoutLookAndFeel *LookAndFeel() const { return FLook; }
    void SetLookAndFeel(TLayoutLookAndFeel *ALook);
    // Long captions go on several lines within the item's width (or stay on one); the caption
    // starts at the item's left.
    void SetWordWrap(bool v);

protected:
    void UpdateLook() override;

private:
    friend class TLayoutGroup;
    TLayoutItem(TLayoutControl *container, TLayoutGroup *parent, const QString &name);
    void ApplyLook();
    QPointer<QWidget> FControl;
    QPointer<TLayoutLookAndFeel> FLook;
    QMetaObject::Connection FLookConnection;
    QLabel *FLabel;
    QBoxLayout *FBox;
};

// A bar the user drags to resize the visible sibling before it, or, when it resizes the next one,
// the visible sibling after it (a panel under a list keeps its own height, the list takes the rest).
class TLayoutSplitterItem : public TLayoutElement {
public:
    // The element it resizes, nullptr when none.
    TLayoutElement *Target() const;
    bool ResizesNext() const { return FResizesNext; }
    void SetResizesNext(bool v) { FResizesNext = v; }
    // What a drag by Delta pixels does (used by the mouse and by tests): down or right grows the
    // element before, shrinks the element after.
    void DragBy(int ADelta);

private:
    friend class TLayoutGroup;
    TLayoutSplitterItem(TLayoutControl *container, TLayoutGroup *parent, const QString &name);
    bool FResizesNext = false;
};

// Free room: it holds no control and takes the space its alignment gives it (aligned to the
// client, it shares the row with the others as a child would).
class TLayoutEmptySpaceItem : public TLayoutElement {
private:
    friend class TLayoutGroup;
    TLayoutEmptySpaceItem(TLayoutControl *container, TLayoutGroup *parent, const QString &name);
};

class TLayoutGroup : public TLayoutElement {
public:
    ~TLayoutGroup() override;
    TLayoutDirection Direction() const { return FDirection; }
    void SetDirection(TLayoutDirection v);
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool v);
    // A horizontal group that wraps: children that do not fit on the line go to a new line below.
    // Each child takes its Size() as width (its natural width when 0); the children of a line
    // aligned to the client share what is left of it, a child wider than the group is narrowed.
    bool Wrap() const { return FWrap; }
    void SetWrap(bool v);

    int Count() const { return int(FChildren.size()); }
    TLayoutElement *Child(int i) const { return FChildren.at(i); }
    // New children, appended (or inserted at AIndex); names must be unique in the control.
    TLayoutItem *AddItem(const QString &AName, QWidget *AControl = nullptr,
                         const QString &ACaption = QString(), int AIndex = -1);
    TLayoutGroup *AddGroup(const QString &AName, const QString &ACaption = QString(), int AIndex = -1);
    // A row of controls side by side: a horizontal group without caption or border.
    TLayoutGroup *AddLigne(const QString &AName, int AIndex = -1);
    TLayoutSplitterItem *AddSplitter(const QString &AName, int AIndex = -1);
    TLayoutEmptySpaceItem *AddEmptySpace(const QString &AName, int AIndex = -1);
    // Moves a child of this group to another place (of this or another group).
    void MoveTo(TLayoutElement *AChild, TLayoutGroup *ATarget, int AIndex = -1);

    // Tabbed groups: the child group shown; hidden children have no tab.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    // After the user or the code shows another tab (lazy filling of a tab).
    std::function<void(TLayoutGroup *sender)> OnTabChanged;

    // Collapsible groups: a button in the caption expands and collapses the group.
    bool ButtonsVisible() const { return FButtonsVisible; }
    void SetButtonsVisible(bool v);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool v);
    std::function<void(TLayoutGroup *sender)> OnExpandedChanged;

    // The widget that holds the children's widgets.
    QWidget *Body() const { return FBody; }

    // The look of the group's caption, background, border and spacing; null: the control's
    // own. The look is not owned.
    TLayoutLookAndFeel *LookAndFeel() const { return FLook; }
    void SetLookAndFeel(TLayoutLookAndFeel *ALook);

protected:
    void UpdateLook() override;

private:
    friend class TLayoutControl;
    friend class TLayoutElement;
    QPointer<TLayoutLookAndFeel> FLook;
    QMetaObject::Connection FLookConnection;
    TLayoutGroup(TLayoutControl *container, TLayoutGroup *parent, const QString &name);
    void Attach(TLayoutElement *child, int index);
    void Detach(TLayoutElement *child);
    void Rebuild();
    // A child shown or hidden where its widget already stands: false when the group must be
    // rebuilt (tabs, a child that decides where the free space goes, a widget not placed yet).
    bool ShowInPlace(TLayoutElement *child);
    void TabBarChanged(int tab);
    void ConstruireEntete();

    QList<TLayoutElement *> FChildren;
    TLayoutDirection FDirection = ldVertical;
    bool FShowBorder = true;
    bool FButtonsVisible = false;
    bool FExpanded = true;
    int FItemIndex = 0;
    bool FRebuilding = false;
    QFrame *FFrame;
    QWidget *FHeader = nullptr; // made when first shown (ConstruireEntete)
    QLabel *FTitle = nullptr;
    QToolButton *FExpandButton = nullptr;
    QWidget *FBody;
    QBoxLayout *FBox = nullptr;
    QLayout *FFlow = nullptr;
    bool FWrap = false;
    QTabWidget *FTabs = nullptr;
};

class TLayoutControl : public QWidget {
public:
    explicit TLayoutControl(QWidget *parent = nullptr, const QString &AName = QStringLiteral("Layout"),
                            const QString &ARootName = QStringLiteral("GrpRoot"));
    ~TLayoutControl() override;

    TLayoutGroup *Root() const { return FRoot; }
    // The element of that name (case ignored), nullptr when none.
    TLayoutElement *FindElement(const QString &AName) const;
    TLayoutGroup *FindGroup(const QString &AName) const;
    TLayoutItem *FindItem(const QString &AName) const;
    // The item that holds a control, nullptr when none.
    TLayoutItem *ItemOf(const QWidget *AControl) const;
    // The innermost element whose widget lies under the point (client coordinates); the root
    // when the point is on no child, nullptr outside the control.
    TLayoutElement *HitTest(const QPoint &APoint) const;

    // The factor, numerator over denominator, by which sizes given at 100 % are scaled. Qt
    // already works in device-independent pixels, so it stays 1/1 unless a screen zooms.
    int ScaleNumerator() const { return FScaleNumerator; }
    int ScaleDenominator() const { return FScaleDenominator; }
    void SetScaleFactor(int ANumerator, int ADenominator);

    // Brackets many changes: the layouts are suspended and laid out once at the end. Nested
    // brackets count.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // The names of the controls the items hold, in the order of the tree.
    QStringList ChildControlNames() const;
    // The user's arrangement: shown tab, expanded state and splitter sizes, by element name.
    QByteArray SaveLayoutToStream() const;
    // Applies a saved arrangement; names the control no longer has are skipped, bad bytes ignored.
    void LoadLayoutFromStream(const QByteArray &AData);

protected:
    bool eventFilter(QObject *AObjet, QEvent *AEvent) override;

private:
    friend class TLayoutElement;
    friend class TLayoutGroup;
    void Register(TLayoutElement *e);
    void Unregister(TLayoutElement *e);
    void ForEach(const std::function<void(TLayoutElement *)> &f) const;
    QList<QLayout *> LayoutsExterieurs() const;
    void MontrerElement(QWidget *AWidget, bool AVisible);
    TLayoutGroup *FRoot = nullptr;
    QList<TLayoutElement *> FElements;
    int FUpdateCount = 0;
    // widgets whose layout is laid out again at the end of the update
    QList<QPointer<QWidget>> FAReprendre;
    int FScaleNumerator = 1;
    int FScaleDenominator = 1;
};
