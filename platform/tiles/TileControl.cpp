/*
 * Shows tiles in captioned groups inside a scroll area and lets the user click, focus, rename and
 * rearrange them. The control keeps the ordered list of groups, and each group the ordered list of
 * its tiles; changing a list or a size calls Placer, which sets positions afresh from those lists.
 * Tiles and captions start a drag by storing themselves in the control, and the release hands the
 * drop point to DeposerGlisse. Hit tests take viewport coordinates. Between BeginUpdate and
 * EndUpdate no layout is done.
 */
#include "platform/tiles/TileControl.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <algorithm>

namespace {

// Height of the caption strip at the top of a group; the first row of tiles starts right below it.
const int HauteurTitre = 26;
// Side of a tile's picture, and the most it may take when a caption shares the tile.
const int Glyphe = 32;

} // namespace

// ---------------------------------------------------------------------------------------------
// Tiles

TTileItem::TTileItem(TTileControl *AControl, TTileGroup *AGroup)
    : QWidget(AGroup), FControl(AControl), FGroup(AGroup) {
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves arrive only while a button is held, and OnMouseMove would miss plain
    // hovering.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The mouse moves over tiles too: the control hears about them for its hint.
    installEventFilter(AControl);
}

// One tile's size can shift the tiles after it and the groups below, so the whole control is laid
// out again.
void TTileItem::SetSize(TTileItemSize v) {
    if (FSize == v)
        return;
    FSize = v;
    FControl->Placer();
}

void TTileItem::SetGlyph(const QIcon &v) {
    FGlyph = v;
    update();
}

void TTileItem::SetGlyphCentered(bool v) {
    FGlyphCentered = v;
    update();
}

void TTileItem::SetText(const QString &v) {
    FText = v;
    update();
}

void TTileItem::SetGradient(const QColor &ABegin, const QColor &AEnd) {
    FGradientBegin = ABegin;
    FGradientEnd = AEnd;
    update();
}

void TTileItem::SetBorderColor(const QColor &v) {
    FBorderColor = v;
    update();
}

void TTileItem::SetTextColor(const QColor &v) {
    FTextColor = v;
    update();
}

// Used by both the mouse release and the keyboard, so OnClick fires the same way for each.
void TTileItem::Click() {
    if (OnClick)
        OnClick(this);
}

// Colours that were not set are invalid and fall back to the widget's palette at each paint, so
// such tiles follow a change of theme.
void TTileItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor debut = FGradientBegin.isValid() ? FGradientBegin : pal.color(QPalette::Button).lighter(104);
    const QColor fin = FGradientEnd.isValid() ? FGradientEnd : pal.color(QPalette::Button);
    QColor bord = FBorderColor.isValid() ? FBorderColor : pal.color(QPalette::Mid);
    const QColor texte = FTextColor.isValid() ? FTextColor : pal.color(QPalette::ButtonText);
    // Half a pixel inwards puts a pen one pixel wide wholly inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, debut);
    g.setColorAt(1, fin);
    p.setBrush(g);
    if (FHovered)
        bord = bord.darker(125);
    p.setPen(QPen(bord, FHovered ? 2 : 1));
    // The hovered border is two pixels wide and needs another half pixel: on a tile 100 wide the
    // line runs at 1 and 99 and covers 0 to 100, so nothing is cut off.
    p.drawRoundedRect(
        r.adjusted(FHovered ? 0.5 : 0, FHovered ? 0.5 : 0, FHovered ? -0.5 : 0, FHovered ? -0.5 : 0), 3, 3);
    // The dotted frame shows only while the control has the keyboard; the focused tile itself is
    // remembered without it.
    if (FControl->FocusedItem() == this && FControl->hasFocus()) {
        p.setPen(QPen(texte, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 2, 2);
    }
    const int dpr = 1;
    Q_UNUSED(dpr);
    // A centred picture takes the tile alone: the text is not drawn.
    if (FGlyphCentered) {
        const QRect zone((width() - Glyphe) / 2, (height() - Glyphe) / 2, Glyphe, Glyphe);
        FGlyph.paint(&p, zone);
        return;
    }
    // The caption is read whole: a caption of several lines takes room from the picture rather
    // than losing its first line above the tile's text area.
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    // Measured with the same width and flags as the drawing below, so the lines wrap alike; the
    // large height keeps the measure from being limited.
    const int hauteurTexte =
        p.fontMetrics().boundingRect(QRect(0, 0, width() - 12, 10000), flags, FText).height();
    // What remains after the margins and the text, at most 32. On a tile 80 high, a caption of 16
    // leaves 50, so the picture gets 32; a caption of 48 leaves 18, and the text zone then starts
    // at 28 and is exactly 48 high.
    const int glyphe = std::clamp(height() - 8 - 2 - 4 - hauteurTexte, 0, Glyphe);
    if (glyphe > 0)
        FGlyph.paint(&p, QRect((width() - glyphe) / 2, 8, glyphe, glyphe));
    p.setPen(texte);
    const QRect zoneTexte(6, 8 + glyphe + 2, width() - 12, height() - (8 + glyphe + 2) - 4);
    p.drawText(zoneTexte, flags, FText);
}

void TTileItem::enterEvent(QEnterEvent *e) {
    FHovered = true;
    update();
    QWidget::enterEvent(e);
}

void TTileItem::leaveEvent(QEvent *e) {
    FHovered = false;
    update();
    QWidget::leaveEvent(e);
}

void TTileItem::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    FPressed = true;
    FPressPos = e->position().toPoint();
    // Set before the control takes the keyboard: otherwise focusInEvent, finding no focused tile,
    // would choose the first one and scroll to it.
    FControl->SetFocusedItem(this);
    FControl->setFocus(Qt::MouseFocusReason);
    e->accept();
}

void TTileItem::mouseMoveEvent(QMouseEvent *e) {
    // A drag starts once the pointer has gone far enough, so a shaky click stays a click. The
    // distance is horizontal plus vertical: with a threshold of 10, moving 6 across and 4 down is
    // enough. The tile stays where it is until the release.
    if (FPressed && FControl->AllowItemMoving() && !FControl->FGlisse &&
        (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        FControl->FGlisse = this;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mouseMoveEvent(e);
}

void TTileItem::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !FPressed) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    FPressed = false;
    // A release that ends a drag never counts as a click. It may happen far from this tile, so its
    // point goes through global coordinates to the viewport's.
    if (FControl->FGlisse == this) {
        setCursor(Qt::PointingHandCursor);
        FControl->DeposerGlisse(FControl->viewport()->mapFromGlobal(e->globalPosition().toPoint()));
        return;
    }
    // Leaving the tile before releasing cancels the click.
    if (rect().contains(e->position().toPoint()))
        Click();
}

// ---------------------------------------------------------------------------------------------
// Groups

TTileGroup::TTileGroup(TTileControl *AControl) : QWidget(AControl->FContenu), FControl(AControl) {
    FCaption = new QLabel(this);
    FCaption->setObjectName(QStringLiteral("Caption"));
    // The group watches its own label, since double clicks and drags on the caption act on the
    // group.
    FCaption->installEventFilter(this);
    FCaption->setMouseTracking(true);
    setMouseTracking(true);
    installEventFilter(AControl);
}

TTileGroup::~TTileGroup() = default;

QString TTileGroup::Caption() const {
    return FCaption->text();
}

void TTileGroup::SetCaption(const QString &v) {
    FCaption->setText(v);
}

void TTileGroup::SetCaptionColor(const QColor &v) {
    FCaptionColor = v;
    QPalette pal = FCaption->palette();
    // An invalid colour gives the caption the group's own text colour as it is at this moment.
    pal.setColor(QPalette::WindowText, v.isValid() ? v : palette().color(QPalette::WindowText));
    FCaption->setPalette(pal);
}

bool TTileGroup::CaptionBold() const {
    return FCaption->font().bold();
}

void TTileGroup::SetCaptionBold(bool v) {
    QFont f = FCaption->font();
    f.setBold(v);
    FCaption->setFont(f);
}

// The place in the control's list, -1 once the control has dropped the group.
int TTileGroup::Index() const {
    return int(FControl->FGroups.indexOf(const_cast<TTileGroup *>(this)));
}

TTileItem *TTileGroup::CreateItem() {
    auto *item = new TTileItem(FControl, this);
    FItems.append(item);
    // A child made under a parent already on screen stays hidden until it is shown.
    item->show();
    FControl->Placer();
    return item;
}

// Fills rows from left to right and starts a new one when a tile would pass AMaxWidth. With 320,
// tiles 100 wide and an indent of 10, three stand at 0, 110 and 220 and the third ends exactly at
// 320; the fourth would start at 330 and wraps. Each row is as high as its tallest tile.
void TTileGroup::Placer(int AMaxWidth) {
    const int indent = FControl->ItemIndent();
    FCaption->setGeometry(0, 0, std::max(AMaxWidth, 50), HauteurTitre);
    int x = 0, y = HauteurTitre, hauteurLigne = 0, largeur = 0;
    for (TTileItem *item : FItems) {
        const QSize s = FControl->TailleTuile(item->Size());
        // The test on x lets a tile wider than the row stand first in it, instead of leaving an
        // empty row above.
        if (x > 0 && x + s.width() > AMaxWidth) {
            x = 0;
            y += hauteurLigne + indent;
            hauteurLigne = 0;
        }
        item->setGeometry(x, y, s.width(), s.height());
        x += s.width() + indent;
        largeur = std::max(largeur, x - indent);
        hauteurLigne = std::max(hauteurLigne, s.height());
    }
    // At least the full row width, even with few tiles, so GroupAt also finds the group in the
    // empty room to their right.
    resize(std::max(largeur, AMaxWidth), y + hauteurLigne);
}

void TTileGroup::DebutRenommage() {
    if (FEditeur)
        return;
    auto *ed = new QLineEdit(FCaption->text(), this);
    FEditeur = ed;
    ed->setGeometry(FCaption->geometry().adjusted(0, 1, 0, -1));
    ed->selectAll();
    ed->show();
    ed->setFocus();
    // The signal can come twice, from Enter and then from losing the focus. FEditeur is cleared
    // first, so the second one is ignored. The editor is still sending the signal, hence
    // deleteLater rather than delete.
    QObject::connect(ed, &QLineEdit::editingFinished, this, [this, ed] {
        if (FEditeur != ed)
            return;
        FEditeur = nullptr;
        // Compared before the caption is overwritten; an unchanged name reports nothing.
        const bool change = ed->text() != FCaption->text();
        FCaption->setText(ed->text());
        ed->deleteLater();
        if (change && FControl->OnArrangementChanged)
            FControl->OnArrangementChanged();
    });
}

bool TTileGroup::eventFilter(QObject *o, QEvent *e) {
    if (o == FCaption) {
        if (e->type() == QEvent::MouseButtonDblClick && FControl->AllowGroupRename()) {
            DebutRenommage();
            return true;
        }
        // A press alone marks the group as dragged, without a distance to cover: releasing over
        // the same group moves nothing. The event is passed on so the label still gets it.
        if (e->type() == QEvent::MouseButtonPress && FControl->AllowGroupMoving() &&
            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            FControl->FGroupeGlisse = this;
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease && FControl->FGroupeGlisse == this) {
            FControl->DeposerGlisse(FControl->viewport()->mapFromGlobal(
                static_cast<QMouseEvent *>(e)->globalPosition().toPoint()));
            return false;
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// The control

TTileControl::TTileControl(QWidget *AParent) : QScrollArea(AParent) {
    setFrameShape(QFrame::NoFrame);
    // Placer sizes the content itself; the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    FContenu = new QWidget;
    FContenu->setObjectName(QStringLiteral("Contenu"));
    FContenu->setAutoFillBackground(false);
    FContenu->setMouseTracking(true);
    FContenu->installEventFilter(this);
    setWidget(FContenu);
    viewport()->setAutoFillBackground(false);
    // drops from other controls reach OnDragOver and OnDragDrop (refused without them)
    setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
}

TTileControl::~TTileControl() = default;

void TTileControl::BeginUpdate() {
    ++FUpdateCount;
}

// Calls nest, and only the last EndUpdate lays out; one without its BeginUpdate is ignored.
void TTileControl::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Placer();
}

// Pointers to tiles and groups are dropped first and the list is emptied before the groups go.
// They are deleted later, not at once, so a tile whose OnClick calls this still exists when its
// handler returns.
void TTileControl::Clear() {
    BeginUpdate();
    FFocused = nullptr;
    FGlisse = nullptr;
    FGroupeGlisse = nullptr;
    const QList<TTileGroup *> groupes = FGroups;
    FGroups.clear();
    for (TTileGroup *g : groupes) {
        g->hide();
        g->deleteLater();
        // the tiles' filters must not reach a control that forgets them
        for (TTileItem *i : g->FItems)
            i->removeEventFilter(this);
        g->removeEventFilter(this);
        g->setParent(nullptr);
    }
    EndUpdate();
}

TTileGroup *TTileControl::CreateGroup() {
    auto *g = new TTileGroup(this);
    FGroups.append(g);
    g->show();
    Placer();
    return g;
}

// Group after group, each in its own order; the arrow keys follow this same sequence.
QList<TTileItem *> TTileControl::Items() const {
    QList<TTileItem *> r;
    for (TTileGroup *g : FGroups)
        r += g->FItems;
    return r;
}

void TTileControl::SetItemSize(int AWidth, int AHeight) {
    FItemWidth = AWidth;
    FItemHeight = AHeight;
    Placer();
}

void TTileControl::SetIndents(int AItem, int AHorz, int AVert) {
    FItemIndent = AItem;
    FIndentHorz = AHorz;
    FIndentVert = AVert;
    Placer();
}

// Values below 1 are ignored, since a row needs at least one column.
void TTileControl::SetMaxColumns(int v) {
    if (v == FMaxColumns || v < 1)
        return;
    FMaxColumns = v;
    Placer();
}

int TTileControl::ClientWidth() const {
    return viewport()->width();
}

// Sizes are chosen so that mixed tiles line up. With tiles of 100 by 80 and an indent of 10, a
// small one is 45 wide, so two and their gap make 100; a large one is 210 wide, as two and their
// gap; an extra large one is 210 by 170.
QSize TTileControl::TailleTuile(TTileItemSize ASize) const {
    switch (ASize) {
    case tisSmall:
        return {(FItemWidth - FItemIndent) / 2, FItemHeight};
    case tisLarge:
        return {2 * FItemWidth + FItemIndent, FItemHeight};
    case tisExtraLarge:
        return {2 * FItemWidth + FItemIndent, 2 * FItemHeight + FItemIndent};
    default:
        return {FItemWidth, FItemHeight};
    }
}

void TTileControl::Placer() {
    if (FUpdateCount > 0)
        return;
    // The gaps lie between columns only: three columns of 100 with an indent of 10 make 3 * 110 -
    // 10 = 320.
    const int largeurMax = FMaxColumns * (FItemWidth + FItemIndent) - FItemIndent;
    int y = FIndentVert, largeur = 0;
    for (TTileGroup *g : FGroups) {
        g->Placer(largeurMax);
        g->move(FIndentHorz, y);
        y += g->height() + FIndentVert + 4;
        largeur = std::max(largeur, g->width());
    }
    // Never smaller than the viewport; beyond that size the scroll bars take over.
    FContenu->resize(std::max(largeur + 2 * FIndentHorz, viewport()->width()),
                     std::max(y, viewport()->height()));
}

// Goes from the viewport to the content, which brings in the scrolling, then to each group.
// Scrolled down by 100, a point at 20 is looked for at 120. A gap between tiles gives null.
TTileItem *TTileControl::ItemAt(const QPoint &APos) const {
    const QPoint p = FContenu->mapFrom(viewport(), APos);
    for (TTileGroup *g : FGroups) {
        if (!g->isVisible())
            continue;
        const QPoint q = g->mapFrom(FContenu, p);
        for (TTileItem *i : g->FItems)
            if (i->isVisible() && i->geometry().contains(q))
                return i;
    }
    return nullptr;
}

TTileGroup *TTileControl::GroupAt(const QPoint &APos) const {
    const QPoint p = FContenu->mapFrom(viewport(), APos);
    for (TTileGroup *g : FGroups)
        if (g->isVisible() && g->geometry().contains(p))
            return g;
    return nullptr;
}

// Both the old and the new tile are repainted so the dotted frame moves; null just clears the
// focus.
void TTileControl::SetFocusedItem(TTileItem *AItem) {
    TTileItem *avant = FFocused;
    FFocused = AItem;
    if (avant)
        avant->update();
    if (AItem) {
        AItem->update();
        ensureWidgetVisible(AItem, FIndentHorz, FIndentVert);
    }
}

// Takes the tile off its group's list only; its parent and FGroup stay, so the caller must put it
// in a list again.
void TTileControl::Retirer(TTileItem *AItem) {
    AItem->FGroup->FItems.removeOne(AItem);
}

void TTileControl::MoveItem(TTileItem *AItem, TTileGroup *AGroup, TTileItem *ABefore) {
    if (!AItem || !AGroup || AItem == ABefore)
        return;
    Retirer(AItem);
    if (AItem->FGroup != AGroup) {
        AItem->setParent(AGroup);
        // FGroup must follow the Qt parent, as the hit tests and later moves rely on both.
        // Changing the parent hides the tile, hence the show.
        AItem->FGroup = AGroup;
        AItem->show();
    }
    // Looked up after the removal, so the index fits the shortened list: moving A before C in A B
    // C finds C at 1 and gives B A C. A null ABefore, or one from another group, appends.
    const int at = ABefore ? int(AGroup->FItems.indexOf(ABefore)) : -1;
    if (at < 0)
        AGroup->FItems.append(AItem);
    else
        AGroup->FItems.insert(at, AItem);
    Placer();
}

void TTileControl::MoveGroup(TTileGroup *AGroup, int AIndex) {
    const int from = int(FGroups.indexOf(AGroup));
    if (from < 0)
        return;
    FGroups.removeAt(from);
    // AIndex is the place after the removal. In A B C, dropping A on C gives index 2 and B C A,
    // while dropping C on A gives C A B.
    FGroups.insert(std::clamp(AIndex, 0, int(FGroups.size())), AGroup);
    Placer();
}

void TTileControl::DeposerGlisse(const QPoint &APosViewport) {
    TTileItem *item = FGlisse;
    TTileGroup *groupe = FGroupeGlisse;
    // Cleared before anything else, so the drag is over whichever way this ends, even when the
    // drop falls outside the groups.
    FGlisse = nullptr;
    FGroupeGlisse = nullptr;
    TTileGroup *cible = GroupAt(APosViewport);
    bool change = false;
    if (item && cible) {
        TTileItem *avant = ItemAt(APosViewport);
        if (avant != item) {
            // Dropped on another tile, it goes before that one; dropped on the empty part of a
            // group, it goes to the end.
            MoveItem(item, cible, avant && avant->Group() == cible ? avant : nullptr);
            change = true;
        }
    } else if (groupe && cible && cible != groupe) {
        MoveGroup(groupe, cible->Index());
        change = true;
    }
    if (change && OnArrangementChanged)
        OnArrangementChanged();
}

void TTileControl::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    // Called before the layout, so a handler can fit the column count to the new ClientWidth.
    if (OnResize)
        OnResize();
    Placer();
}

void TTileControl::focusInEvent(QFocusEvent *e) {
    QScrollArea::focusInEvent(e);
    if (!FFocused) {
        const QList<TTileItem *> items = Items();
        if (!items.isEmpty())
            SetFocusedItem(items.first());
    } else {
        FFocused->update();
    }
}

void TTileControl::keyPressEvent(QKeyEvent *e) {
    const QList<TTileItem *> items = Items();
    // Without a focused tile i is -1: Right or Down then picks the first tile, Left or Up does
    // nothing. At either end the key is still accepted, so the scroll area does not scroll
    // instead.
    const int i = FFocused ? int(items.indexOf(FFocused.data())) : -1;
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (i + 1 < items.size())
            SetFocusedItem(items.at(i + 1));
        e->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (i > 0)
            SetFocusedItem(items.at(i - 1));
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (FFocused)
            FFocused->Click();
        e->accept();
        return;
    default:
        QScrollArea::keyPressEvent(e);
    }
}

// Watches the tiles, the groups, the content and the viewport, and turns each position into
// viewport coordinates so OnMouseMove hears one system, the one ItemAt takes. The events go on to
// their widgets.
bool TTileControl::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::MouseMove && OnMouseMove)
        if (auto *w = qobject_cast<QWidget *>(o))
            OnMouseMove(viewport()->mapFromGlobal(
                w->mapToGlobal(static_cast<QMouseEvent *>(e)->position().toPoint())));
    if (e->type() == QEvent::Leave && o == viewport() && OnMouseMove)
        OnMouseMove(QPoint(-1, -1));
    return QScrollArea::eventFilter(o, e);
}

void TTileControl::dragEnterEvent(QDragEnterEvent *e) {
    if (OnDragOver && OnDragOver(e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTileControl::dragMoveEvent(QDragMoveEvent *e) {
    if (OnDragOver && OnDragOver(e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTileControl::dropEvent(QDropEvent *e) {
    // OnDragOver is asked once more for the final point, and both handlers must be set for a drop
    // to be taken.
    if (!OnDragDrop || !OnDragOver || !OnDragOver(e->position().toPoint())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    OnDragDrop(e->position().toPoint());
}

void TTileControl::contextMenuEvent(QContextMenuEvent *e) {
    if (!OnContextPopup) {
        QScrollArea::contextMenuEvent(e);
        return;
    }
    e->accept();
    // The second argument is true when the menu was asked for from the keyboard rather than with
    // the mouse.
    OnContextPopup(e->pos(), e->reason() == QContextMenuEvent::Keyboard);
}
