/*
 * Paints the grid's cells and runs their editors. Painting asks the controller for the row's kind
 * and takes the first branch that fits: indicator column, group row, group footer, then data cell.
 * An edit goes through createEditor, setEditorData and, on commit, setModelData; the last two
 * recognise most editors by their class, so a new editor kind has to be known to all three. The
 * key filter ends an edit by emitting commitData and closeEditor itself. All state lives in the
 * view and its controller, and the delegate holds only a pointer to the view.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/SaisieDate.h"
#include "platform/grid/GridDraw.h"
#include "platform/grid/GridEditors.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridTableWidget.h"
#include "platform/popup/DropDownEdit.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

using namespace GridDraw;

void TGridDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    TGridDataController *dc = FView->FController;
    const int row = index.row();
    const TGridRowInfo info = dc->RowInfo(row);
    const bool focused = row == dc->FocusedRowIndex();
    const QPalette &pal = option.palette;
    const QRect r = option.rect;
    // The same painter goes on to other cells, so each way out of this method has to pass through
    // a restore.
    p->save();
    // Tested before the row's kind, because group rows have an indicator too and column 0 stands
    // for no grid column.
    if (index.column() == 0) { // indicator
        p->fillRect(r, pal.color(QPalette::Button));
        if (focused) {
            p->setPen(Qt::NoPen);
            p->setBrush(pal.color(QPalette::ButtonText));
            const QPoint c = r.center();
            QPolygon tri;
            // An arrow pointing right, set left of the centre to leave room for the check box: a
            // centre of (20, 10) gives (13, 6), (17, 10) and (13, 14).
            tri << QPoint(c.x() - 7, c.y() - 4) << QPoint(c.x() - 3, c.y()) << QPoint(c.x() - 7, c.y() + 4);
            p->drawPolygon(tri);
        }
        const TGridOptionsSelection &s = FView->FOptionsSelection;
        const bool box = s.CheckBoxIndicator && ((info.Kind == TGridRowKind::Data && s.CheckBoxDataRows) ||
                                                 (info.Kind == TGridRowKind::Group && s.CheckBoxGroupRows));
        // Moving the left edge by 6 moves the centre by 3, so the 13-pixel box starts 3 pixels
        // left of the cell's centre, just where the arrow's tip ends.
        if (box)
            DrawCheck(p, r.adjusted(6, 0, 0, 0), dc->RowCheckState(row), FView);
        p->restore();
        return;
    }
    if (info.Kind == TGridRowKind::Group) {
        QColor bg = pal.color(QPalette::AlternateBase).darker(104);
        if (focused)
            bg = pal.color(QPalette::Highlight).lighter(170);
        p->fillRect(r, bg);
        // Each grouping level moves the expand box and the title one GroupIndent further right.
        const int x0 = r.left() + 4 + info.Level * GroupIndent;
        const QRect box(x0, r.center().y() - 5, 10, 10);
        p->setPen(pal.color(QPalette::Dark));
        p->drawRect(box);
        p->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The stroke already drawn makes a minus; a collapsed group gets the vertical one as well,
        // which turns it into a plus.
        if (!dc->IsGroupExpanded(info.Group))
            p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(pal.color(QPalette::Text));
        // The title takes the width left after the box: at level 0 in a cell 300 wide starting at
        // 0, the box ends at 13, so the text starts at 21 and is 279 wide.
        p->drawText(QRect(box.right() + 8, r.top(), r.width() - (box.right() + 8 - r.left()), r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        p->restore();
        return;
    }
    TGridColumn *col = FView->ModelColumn(index.column());
    if (info.Kind == TGridRowKind::GroupFooter) {
        p->fillRect(r, pal.color(QPalette::Window));
        // The background is filled beforehand, so a column without a group footer summary shows as
        // an empty footer cell.
        if (const TGridSummaryItem *it = dc->SummaryItem(col, TGridSummaryPosition::GroupFooter)) {
            const QString t = dc->SummaryText(*it, dc->GroupSummaryValue(info.Group, *it));
            p->setPen(pal.color(QPalette::Text));
            p->drawText(r.adjusted(3, 0, -3, 0), int(ToQt(col->FooterAlignment())), t);
        }
        p->restore();
        return;
    }
    // Data cell.
    TGridCellDrawInfo d;
    // These fields are the defaults offered to the custom draw hook; the painting below reads them
    // back from here, so a change made by the hook takes effect.
    d.Painter = p;
    d.Rect = r;
    d.Column = col;
    d.RecordIndex = info.RecordIndex;
    d.RowIndex = row;
    d.Focused = focused;
    // With cell selection a cell is selected on its own; otherwise its record is.
    const bool cellules = FView->FOptionsSelection.CellMultiSelect;
    d.Selected = cellules ? FView->FTable->selectionModel()->isSelected(index)
                          : dc->IsRecordSelected(info.RecordIndex);
    d.Text = index.data().toString();
    d.Font = option.font;
    d.Background = pal.color(QPalette::Base);
    d.TextColor = pal.color(QPalette::Text);
    // Also true without keyboard focus when HideSelection is off: the selection colours then stay
    // when the user leaves the table.
    const bool hasFocus = FView->Table()->hasFocus() || !FView->FOptionsSelection.HideSelection;
    if (d.Selected && hasFocus) {
        d.Background = pal.color(QPalette::Highlight).lighter(150);
    }
    // Applied after the lighter selection colour and so wins over it. With cell selection only the
    // current column's cell of the focused row gets it, otherwise the whole row does.
    const bool surligne =
        focused && hasFocus && (!cellules || index.column() == FView->FTable->currentIndex().column());
    if (surligne) {
        d.Background = pal.color(QPalette::Highlight);
        d.TextColor = pal.color(QPalette::HighlightedText);
    }
    if (FView->OnCustomDrawCell) {
        FView->OnCustomDrawCell(FView, d);
        // The focused row keeps the theme's selection colours: a screen's text colour for a kind
        // of row (teal, green…) would be unreadable on the selection, unless the screen paints
        // that row's background too.
        if (surligne && d.Background == pal.color(QPalette::Highlight))
            d.TextColor = pal.color(QPalette::HighlightedText);
    }
    // A hook that sets Handled has painted the whole cell: not even the background is filled after
    // it.
    if (!d.Handled) {
        p->fillRect(r, d.Background);
        // Setting a font resolves it for the device: only when it changes.
        if (p->font() != d.Font)
            p->setFont(d.Font);
        p->setPen(d.TextColor);
        // Only the first data column follows the grouping depth: at level 2 its text starts 3 + 2
        // * GroupIndent pixels in. Check boxes ignore this margin and are centred on the full
        // cell.
        const QRect tr = r.adjusted(3 + (index.column() == 1 ? info.Level * GroupIndent : 0), 0, -3, 0);
        if (col->EditorKind() == TGridEditorKind::CheckBox) {
            // The box depends on the stored value, not on the displayed text. A null value draws
            // no box at all, and any value other than ValueChecked draws an unchecked one.
            const QVariant v = dc->Value(info.RecordIndex, col->Index());
            if (v.isValid() && !v.isNull())
                DrawCheck(p, r, v == col->Properties().ValueChecked ? 2 : 0, FView);
        } else if (col->EditorKind() == TGridEditorKind::Image) {
            const QVariant v = dc->Value(info.RecordIndex, col->Index());
            QImage img;
            // Anything but a byte array that decodes as a picture falls back to the cell's text.
            if (v.typeId() == QMetaType::QByteArray && img.loadFromData(v.toByteArray())) {
                // Fitted into the cell with its proportions kept, enlarged if need be: a 200 x 100
                // picture in a 50 x 50 area becomes 50 x 25.
                const QImage scaled = img.scaled(tr.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                const QPoint at = col->Properties().PictureCentered
                                      ? tr.center() - QPoint(scaled.width() / 2, scaled.height() / 2)
                                      : tr.topLeft();
                p->drawImage(at, scaled);
            } else {
                p->drawText(tr, Qt::AlignCenter, d.Text);
            }
        } else {
            const Qt::Alignment al = ToQt(col->Alignment());
            const bool elide = FView->FOptionsView.CellEndEllipsis;
            if (FView->FFindPanel.HighlightSearchResults && !dc->FindWords().isEmpty()) {
                // The marks are measured on the text as shown, so it is elided here.
                const QString shown =
                    elide ? p->fontMetrics().elidedText(d.Text, Qt::ElideRight, tr.width()) : d.Text;
                // The marks are opaque, so they go down before the text, which would otherwise be
                // covered.
                PaintHighlights(p, tr, al, shown);
                p->setPen(d.TextColor);
                p->drawText(tr, int(al), shown);
            } else {
                DrawCellText(p, tr, al, d.Text, elide);
            }
        }
    }
    p->restore();
}

// Finds where the text will start from its alignment, then measures each match from there; the
// font must already be set on the painter. A text 40 wide in a cell from 0 to 99 starts at 59 when
// aligned right and at 30 when centred.
void TGridDelegate::PaintHighlights(QPainter *p, const QRect &tr, Qt::Alignment al,
                                    const QString &text) const {
    const QStringList words = FView->FController->FindWords();
    if (words.isEmpty() || text.isEmpty())
        return;
    const QFontMetrics fm = p->fontMetrics();
    const int full = fm.horizontalAdvance(text);
    int x0 = tr.left();
    if (al & Qt::AlignRight)
        x0 = tr.right() - full;
    else if (al & Qt::AlignHCenter)
        x0 = tr.left() + (tr.width() - full) / 2;
    for (QString w : words) {
        // A word with a leading minus gets no mark, and a leading plus is dropped before the
        // search. A lone sign is searched as it is: stripped, it would be an empty word, which
        // matches everywhere without moving the search on.
        if (w.size() > 1 && (w.startsWith(QLatin1Char('-')) || w.startsWith(QLatin1Char('+')))) {
            if (w.startsWith(QLatin1Char('-')))
                continue;
            w = w.mid(1);
        }
        int at = 0;
        while ((at = text.indexOf(w, at, Qt::CaseInsensitive)) >= 0) {
            const int x = x0 + fm.horizontalAdvance(text.left(at));
            const int wd = fm.horizontalAdvance(text.mid(at, w.size()));
            p->fillRect(QRect(x, tr.top() + 2, wd, tr.height() - 4), QColor(255, 230, 80));
            // Continues after the match, so marks never overlap: "aa" in "aaaa" is marked at 0 and
            // at 2.
            at += w.size();
        }
    }
}

// Chooses the widget by the column's editor kind. The handlers set on an editor keep the column's
// pointer, so the column must outlive the editor.
QWidget *TGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const {
    TGridColumn *col = FView->ModelColumn(index.column());
    // No grid column behind the cell means no editor, so the cell cannot be edited.
    if (!col)
        return nullptr;
    if (col->EditorKind() == TGridEditorKind::Date) {
        // The kit's editor: a date typed whole (a 31 is not checked against the month shown
        // before), and an empty cell shown and written as null.
        auto *e = new TKvDateTimeEdit(parent);
        e->SetDisplayFormat(col->Properties().ShowTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                       : QStringLiteral("dd/MM/yyyy"));
        return e;
    }
    if (col->EditorKind() == TGridEditorKind::Time) {
        auto *e = new QDateTimeEdit(parent);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    }
    switch (col->EditorKind()) {
    case TGridEditorKind::ComboBox:
    case TGridEditorKind::Lookup:
    case TGridEditorKind::MRU: {
        auto *c = new TGridPopupCombo(parent);
        // Only the MRU list takes free text; setModelData relies on this to tell typed text from a
        // chosen object.
        c->setEditable(col->EditorKind() == TGridEditorKind::MRU);
        // ItemObjects may be shorter than Items: with three items and two objects, the third entry
        // carries a null value.
        const auto fill = [c, col] {
            c->clear();
            const TGridEditProperties &p = col->Properties();
            for (int i = 0; i < p.Items.size(); ++i)
                c->addItem(p.Items[i], i < p.ItemObjects.size() ? p.ItemObjects[i] : QVariant());
        };
        // Filled at once, not just when the list opens, because setEditorData looks for the
        // current value among the entries.
        fill();
        // The column's handler may change the items, so the list is built again after it has run.
        if (col->Properties().OnInitPopup)
            c->OnInitPopup = [col, fill] {
                col->Properties().OnInitPopup(col);
                fill();
            };
        return c;
    }
    case TGridEditorKind::Button: {
        auto *e = new TGridButtonEdit(parent);
        e->setFrame(false);
        e->setAlignment(ToQt(col->Alignment()));
        // Resolved when the editor opens: the click handler receives this record index even if the
        // rows are reordered in the meantime.
        const int record = FView->FController->RowToRecord(index.row());
        e->OnButtonClick = [col, record, e] {
            if (col->Properties().OnButtonClick)
                col->Properties().OnButtonClick(col, record, e->text());
        };
        return e;
    }
    case TGridEditorKind::Custom:
        // A custom column without a factory gets the plain line edit below.
        if (col->Properties().CreateEditor)
            return col->Properties().CreateEditor(col, parent);
        break;
    default:
        break;
    }
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    e->setAlignment(ToQt(col->Alignment()));
    return e;
}

void TGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    TGridColumn *col = FView->ModelColumn(index.column());
    const QVariant v = index.data(Qt::EditRole);
    if (auto *kde = dynamic_cast<TKvDateTimeEdit *>(editor)) {
        // Dates travel as numbers; null is passed on as null, so that an empty date does not turn
        // into day 0.
        kde->SetEditValue(v.isNull() ? QVariant() : QVariant(v.toDouble()));
        return;
    }
    if (auto *de = qobject_cast<QDateTimeEdit *>(editor)) {
        de->setDateTime(DateTime::ToQDateTime(v.toDouble()));
        return;
    }
    if (col && col->EditorKind() == TGridEditorKind::Custom && col->Properties().SetEditorValue) {
        col->Properties().SetEditorValue(editor, v);
        return;
    }
    if (auto *c = qobject_cast<QComboBox *>(editor)) {
        // The value is first looked up among the item objects, then taken as text. In a fixed list
        // a text that is not found gives index -1, which leaves nothing selected.
        const int i = col ? col->Properties().IndexOfObject(v) : -1;
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(v.toString());
        else
            c->setCurrentIndex(c->findText(v.toString()));
        return;
    }
    auto *e = qobject_cast<QLineEdit *>(editor);
    if (!e)
        return;
    // For numeric columns setModelData parses this text again, so an EditFormat has to produce
    // something TryStrToFloat accepts.
    if (!v.isValid() || v.isNull())
        e->clear();
    else if (col && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float))
        e->setText(col->Properties().EditFormat.isEmpty()
                       ? FloatToStr(v.toDouble())
                       : FormatFloat(col->Properties().EditFormat, v.toDouble()));
    else
        e->setText(v.toString());
    // The first key typed then replaces the old value.
    e->selectAll();
}

// Works in three steps: read the editor, let the column validate, write to the model. Every early
// return comes before the write and so leaves the cell unchanged.
void TGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    TGridColumn *col = FView->ModelColumn(index.column());
    if (!col)
        return;
    QVariant value;
    if (col->EditorKind() == TGridEditorKind::Custom && col->Properties().EditorValue) {
        value = col->Properties().EditorValue(editor);
    } else if (auto *kde = dynamic_cast<TKvDateTimeEdit *>(editor)) {
        // What is still being typed is read first; a refused date leaves the cell as it was.
        if (!SaisieDate::Appliquer(kde))
            return;
        value = kde->EditValue();
    } else if (auto *de = qobject_cast<QDateTimeEdit *>(editor)) {
        value = DateTime::FromQDateTime(de->dateTime());
    } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
        // A combo with objects gives the chosen item's object; an MRU list the typed text.
        if (!col->Properties().ItemObjects.isEmpty() && !c->isEditable())
            value = c->currentIndex() >= 0 ? c->currentData() : QVariant();
        else
            value = c->currentText();
    } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
        const QString t = le->text();
        // The column's value type decides the conversion, not the type of the value the cell held
        // before.
        switch (col->ValueType()) {
        case TGridValueType::Integer:
        case TGridValueType::LargeInt:
        case TGridValueType::Float: {
            double d = 0;
            // Blank text is a null and not a zero. Whole-number columns round halves away from
            // zero: 2.5 is stored as 3 and -2.5 as -3.
            if (t.trimmed().isEmpty())
                value = QVariant();
            else if (TryStrToFloat(t, d))
                value = col->ValueType() == TGridValueType::Float ? QVariant(d)
                                                                  : QVariant(qint64(std::llround(d)));
            else {
                // The message names the column, so that the user knows which value to correct.
                Prompts::ShowWarning(
                    QStringLiteral("Valeur numérique non valide pour « %1 » : %2").arg(col->Caption(), t));
                return; // the cell keeps its value
            }
            break;
        }
        default:
            value = t;
        }
    } else {
        return;
    }
    if (col->Properties().Validate) {
        // Validation sees the converted value, which may be null. An empty answer accepts it; any
        // other text is the message shown to the user.
        const QString refus = col->Properties().Validate(col, value);
        if (!refus.isEmpty()) {
            Prompts::ShowWarning(refus);
            return; // the cell keeps its value
        }
    }
    model->setData(index, value, Qt::EditRole);
}

// Returning true swallows the key, so neither the editor nor Qt's own handling sees it.
bool TGridDelegate::eventFilter(QObject *object, QEvent *event) {
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Called for every key press in an editor, before the delegate acts on the key itself.
        if (FView->OnEditKeyDown)
            FView->OnEditKeyDown(FView, FView->FocusedColumn(), ke);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        const auto *combo = qobject_cast<QComboBox *>(editor);
        const auto *deroulant = dynamic_cast<const TKvDropDownEdit *>(editor);
        // While a list is open, the arrows and Enter belong to it, for moving through the entries
        // and choosing one.
        const bool listeOuverte =
            (combo && combo->view() && combo->view()->isVisible()) || (deroulant && deroulant->DroppedDown());
        // Up and Down move between rows and never change a value, unless a list is open.
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && ke->modifiers() == Qt::NoModifier &&
            !listeOuverte) {
            // The order matters: the value is read while the editor still exists, and the focus
            // moves last, so that the edit goes to the row it was typed in.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            FView->MoveFocusedRow(ke->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (enter && FView->FOptionsBehavior.GoToNextCellOnEnter && ke->modifiers() == Qt::NoModifier &&
            !listeOuverte) {
            // Enter commits the cell and goes on to the next one, as Tab does.
            emit commitData(editor);
            // The hint asks the view to open an editor on the next cell.
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    // Other keys and events, such as Tab, Escape or a loss of focus, keep Qt's standard behaviour.
    return QStyledItemDelegate::eventFilter(object, event);
}
