#pragma once
// The tile control: groups of tiles laid out one group under the other, each group a caption
// (bold, in a colour of its own when given) above its tiles, which flow in rows of at most
// MaxColumns() regular tiles. A tile shows a 32-pixel glyph and a wrapped text, painted with its
// own gradient, border and text colours (the control's own colours when none are given); it
// carries a Tag, runs OnClick when clicked or when Enter is pressed on it, and the control tells
// its owner where the mouse moves (for the hint). Moving tiles and groups and renaming groups are
// switched on for editors only. Tiles and groups are owned by the control.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QScrollArea>
#include <functional>

class QLabel;
class QLineEdit;
class TTileControl;
class TTileGroup;

enum TTileItemSize { tisSmall, tisRegular, tisLarge, tisExtraLarge };

class TTileItem : public QWidget {
public:
    TTileGroup *Group() const { return FGroup; }
    TTileControl *Control() const { return FControl; }

    qintptr Tag() const { return FTag; }
    void SetTag(qintptr v) { FTag = v; }
    TTileItemSize Size() const { return FSize; }
    void SetSize(TTileItemSize v);
    QIcon Glyph() const { return FGlyph; }
    void SetGlyph(const QIcon &v);
    // Small tiles show their glyph alone, in the middle.
    bool GlyphCentered() const { return FGlyphCentered; }
    void SetGlyphCentered(bool v);
    QString Text() const { return FText; }
    void SetText(const QString &v);
    // Invalid colours: the control's own.
    QColor GradientBegin() const { return FGradientBegin; }
    QColor GradientEnd() const { return FGradientEnd; }
    void SetGradient(const QColor &ABegin, const QColor &AEnd);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor &v);
    QColor TextColor() const { return FTextColor; }
    void SetTextColor(const QColor &v);
    bool Hovered() const { return FHovered; }

    std::function<void(TTileItem *)> OnClick;
    // Runs OnClick as a click does.
    void Click();

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    friend class TTileGroup;
    friend class TTileControl;
    TTileItem(TTileControl *AControl, TTileGroup *AGroup);
    TTileControl *FControl;
    TTileGroup *FGroup;
    qintptr FTag = 0;
    TTileItemSize FSize = tisRegular;
    QIcon FGlyph;
    bool FGlyphCentered = false;
    QString FText;
    QColor FGradientBegin, FGradientEnd, FBorderColor, FTextColor;
    bool FHovered = false;
    QPoint FPressPos;
    bool FPressed = false;
};

class TTileGroup : public QWidget {
public:
    ~TTileGroup() override;
    TTileControl *Control() const { return FControl; }
    QString Caption() const;
    void SetCaption(const QString &v);
    // Invalid: the control's text colour.
    QColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(const QColor &v);
    bool CaptionBold() const;
    void SetCaptionBold(bool v);
    qintptr Tag() const { return FTag; }
    void SetTag(qintptr v) { FTag = v; }
    // Its position among the control's groups.
    int Index() const;

    TTileItem *CreateItem();
    int Count() const { return int(FItems.size()); }
    TTileItem *Item(int i) const { return FItems.at(i); }
    int IndexOf(const TTileItem *AItem) const { return int(FItems.indexOf(const_cast<TTileItem *>(AItem))); }
    QLabel *CaptionLabel() const { return FCaption; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class TTileControl;
    friend class TTileItem;
    TTileGroup(TTileControl *AControl);
    void Placer(int AMaxWidth);
    void DebutRenommage();
    TTileControl *FControl;
    QLabel *FCaption;
    QPointer<QLineEdit> FEditeur;
    QColor FCaptionColor;
    qintptr FTag = 0;
    QList<TTileItem *> FItems;
};

class TTileControl : public QScrollArea {
public:
    explicit TTileControl(QWidget *AParent = nullptr);
    ~TTileControl() override;

    // Brackets many changes: the tiles are laid out once at the end. Nested brackets count.
    void BeginUpdate();
    void EndUpdate();
    // Removes every group and tile.
    void Clear();
    TTileGroup *CreateGroup();
    int GroupCount() const { return int(FGroups.size()); }
    TTileGroup *Group(int i) const { return FGroups.at(i); }
    // Every tile, group after group.
    QList<TTileItem *> Items() const;

    // The design sizes of a regular tile and the spaces around tiles.
    int ItemWidth() const { return FItemWidth; }
    int ItemHeight() const { return FItemHeight; }
    int ItemIndent() const { return FItemIndent; }
    int IndentHorz() const { return FIndentHorz; }
    int IndentVert() const { return FIndentVert; }
    void SetItemSize(int AWidth, int AHeight);
    void SetIndents(int AItem, int AHorz, int AVert);
    // The number of regular tiles a row of a group holds.
    int MaxColumns() const { return FMaxColumns; }
    void SetMaxColumns(int v);
    // The width inside the scroll bars.
    int ClientWidth() const;
    // The size of a tile of that size.
    QSize TailleTuile(TTileItemSize ASize) const;

    // The tile and the group under a point of the control's viewport; nullptr when none.
    TTileItem *ItemAt(const QPoint &APos) const;
    TTileGroup *GroupAt(const QPoint &APos) const;

    TTileItem *FocusedItem() const { return FFocused; }
    void SetFocusedItem(TTileItem *AItem);

    bool AllowItemMoving() const { return FItemMoving; }
    void SetAllowItemMoving(bool v) { FItemMoving = v; }
    bool AllowGroupMoving() const { return FGroupMoving; }
    void SetAllowGroupMoving(bool v) { FGroupMoving = v; }
    bool AllowGroupRename() const { return FGroupRename; }
    void SetAllowGroupRename(bool v) { FGroupRename = v; }
    // Moves a tile before ABefore (nullptr: at the end of AGroup); moves a group to an index.
    void MoveItem(TTileItem *AItem, TTileGroup *AGroup, TTileItem *ABefore = nullptr);
    void MoveGroup(TTileGroup *AGroup, int AIndex);

    // The mouse moved over the viewport (a point of the viewport), and the viewport was resized.
    std::function<void(const QPoint &APos)> OnMouseMove;
    std::function<void()> OnResize;
    // A tile or group was moved, or a group renamed, by the user.
    std::function<void()> OnArrangementChanged;
    // Something dragged from another control is over a point of the viewport: accept it? And
    // dropped there.
    std::function<bool(const QPoint &APos)> OnDragOver;
    std::function<void(const QPoint &APos)> OnDragDrop;
    // A context menu is asked at a point of the viewport (from the keyboard: the point means
    // nothing, the focused tile is the target).
    std::function<void(const QPoint &APos, bool AFromKeyboard)> OnContextPopup;

    // Lays the groups and tiles out again (done by EndUpdate and on resizing).
    void Placer();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    friend class TTileItem;
    friend class TTileGroup;
    void DeposerGlisse(const QPoint &APosViewport);
    void Retirer(TTileItem *AItem);

    QWidget *FContenu;
    QList<TTileGroup *> FGroups;
    QPointer<TTileItem> FFocused;
    QPointer<TTileItem> FGlisse;
    QPointer<TTileGroup> FGroupeGlisse;
    int FUpdateCount = 0;
    int FItemWidth = 128, FItemHeight = 88, FItemIndent = 8, FIndentHorz = 12, FIndentVert = 12;
    int FMaxColumns = 8;
    bool FItemMoving = false, FGroupMoving = false, FGroupRename = false;
};
