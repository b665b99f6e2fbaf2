/*
 * Shows a workbook as tabs of editable grids and imports the active sheet's rows into the database
 * through the CSV importer. Each view's model works directly on its sheet, and Rafraichir resets
 * the model after a change. Tying a column to an importer field inserts a header row at FRow and
 * records the tie in FHeaders, so code that moves rows or columns must keep FRow, FHeaders and
 * FColResultat in step. OutPutData needs at least one tie and sends the rows request by request.
 * Views hold plain pointers to sheets and must be deleted before them.
 */
#include "exchange/Kv7SpreadSheet.h"

#include "data/KvPgErreurUtilisateur.h"

#include "exchange/Kv7ImporterCsv.h"
#include "kit/Kv7Progress.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"
#include "platform/workbook/Workbook.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>
#include <optional>

namespace {

// Rows and columns shown beyond the last cell, so that the user can type past the data.
constexpr int FeuilleMargeLignes = 100;
constexpr int FeuilleMargeColonnes = 12;
constexpr int FeuilleMinLignes = 200;
constexpr int FeuilleMinColonnes = 26;
// With more importer fields than this, the modification entries are split over several numbered
// submenus.
constexpr int ChampsParSousMenu = 20;

const QString &FeuilleAucuneDonnee() {
    static const QString t = QStringLiteral("Aucune données sélectionées pour le remplissage");
    return t;
}

// "A", "Z", "AA"… as the sheets name their columns.
QString FeuilleNomColonne(int ACol) {
    // Base 26 without a zero digit, hence the n - 1 at each step. Column 26 starts with n = 27: 26
    // % 26 gives "A", n becomes 1 and gives "A" again, so the name is "AA". Column 25 gives "Z"
    // and column 701 gives "ZZ".
    QString s;
    for (int n = ACol + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// A cell exists once something was written or formatted in it; the cells a row keeps before
// its last one only to hold their places do not.
bool FeuilleCelluleExiste(const TWbCell *c) {
    // A null pointer counts as no cell, so the result of Cell() can be passed straight in. A cell
    // that is only formatted exists, which lets an empty results cell receive its verdict later.
    return c && (c->Value.isValid() || !c->Text.isEmpty() || c->Style != 0);
}

// What a user types becomes a number (either decimal mark), a date (dd/mm/yyyy) or a text.
void FeuilleSaisir(TWbCell &ACell, const QString &ATexte) {
    // Only the value and the text change here; the style stays, so a cell emptied or retyped keeps
    // its colours. Blanks alone are not empty input: they match neither a number nor a date and
    // are stored as text.
    const QString t = ATexte.trimmed();
    if (ATexte.isEmpty()) {
        ACell.Value = QVariant();
        ACell.Text.clear();
        return;
    }
    bool ok = false;
    QString n = t;
    // "1,5" and "1.5" both give 1.5. With both marks, "1.234,5" turns into "1.234.5", which is no
    // number, and the entry goes on to the date test and ends as text.
    n.replace(u',', u'.');
    const double d = n.toDouble(&ok);
    if (ok && !t.isEmpty()) {
        ACell.Value = d;
        ACell.Text = Workbook::NumberText(d);
        return;
    }
    // A date that does not exist, such as 31/02/2024, fails here and is kept as text.
    const QDate date = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (date.isValid()) {
        ACell.Value = QDateTime(date, QTime(0, 0));
        ACell.Text = Workbook::DateText(ACell.Value.toDateTime());
        return;
    }
    // The text is stored as typed, with its leading and trailing blanks; the trimmed copy serves
    // only for the two tests above.
    ACell.Value = ATexte;
    ACell.Text = ATexte;
}

// Cut, copied and pasted blocks travel as text, tab between cells and a line per row.
QString FeuilleBloc(const TWbSheet &ASheet, int ATop, int ALeft, int ABottom, int ARight) {
    QStringList lignes;
    for (int r = ATop; r <= ABottom; ++r) {
        QStringList cells;
        for (int c = ALeft; c <= ARight; ++c)
            cells << ASheet.Text(r, c);
        lignes << cells.join(u'\t');
    }
    return lignes.join(u'\n');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The cells as the view reads them

class Tkv7SheetModel : public QAbstractTableModel {
public:
    Tkv7SheetModel(Tkv7SpreadSheetTableView *AView, TWbSheet *ASheet)
        : QAbstractTableModel(AView), FView(AView), FSheet(ASheet) {}

    // A sheet of 50 rows shows 200 and one of 150 shows 250. Rows past RowCount() exist only in
    // the view until something is written in them, so an index from the view may lie outside the
    // stored rows.
    int rowCount(const QModelIndex &p = {}) const override {
        return p.isValid() ? 0 : std::max(FSheet->RowCount() + FeuilleMargeLignes, FeuilleMinLignes);
    }
    int columnCount(const QModelIndex &p = {}) const override {
        return p.isValid() ? 0 : std::max(FSheet->ColCount() + FeuilleMargeColonnes, FeuilleMinColonnes);
    }
    Qt::ItemFlags flags(const QModelIndex &) const override {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    // The style of a cell: its own, else the header row's.
    int StyleDe(int ARow, int ACol) const {
        const TWbCell *c = FSheet->Cell(ARow, ACol);
        if (c && c->Style != 0)
            return c->Style;
        // An unstyled cell of the header row still takes the header look, so the band runs across
        // the whole width shown, beyond the tied columns.
        if (ARow == FView->HeaderRow())
            return Tkv7SpreadSheetTableView::StyleMarque(FView->SpreadSheet().Workbook(),
                                                         Tkv7SpreadSheetTableView::TMarque::EnTete);
        return 0;
    }
    const TWbStyle &Style(int AIndex) const {
        const auto &styles = FView->SpreadSheet().Workbook().Styles();
        // An index outside the style table falls back to the first style, so the table must hold
        // at least one.
        return AIndex >= 0 && size_t(AIndex) < styles.size() ? styles[size_t(AIndex)] : styles.front();
    }
    QVariant data(const QModelIndex &i, int role) const override {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return FSheet->Text(i.row(), i.column());
        case Qt::BackgroundRole: {
            const TWbStyle &s = Style(StyleDe(i.row(), i.column()));
            return s.Fill.isValid() ? QVariant(s.Fill) : QVariant();
        }
        case Qt::ForegroundRole: {
            const TWbStyle &s = Style(StyleDe(i.row(), i.column()));
            return s.FontColor.isValid() ? QVariant(s.FontColor) : QVariant();
        }
        case Qt::TextAlignmentRole: {
            const TWbStyle &s = Style(StyleDe(i.row(), i.column()));
            if (s.Align)
                return QVariant(int(s.Align));
            // Without an alignment in the style, the type of the stored value decides: numbers and
            // dates go right and the rest goes left, as in FeuilleSaisir a typed number is kept as
            // a double.
            const QVariant v = FSheet->Value(i.row(), i.column());
            const bool nombre = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::QDateTime;
            return int((nombre ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        // Hands the resolved style index to the border delegate, which thus sees the header row's
        // fallback style too.
        case Qt::UserRole:
            return StyleDe(i.row(), i.column());
        default:
            return {};
        }
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override {
        // Edits are refused while an import runs, because the run reads these same cells row after
        // row.
        if (role != Qt::EditRole || FView->EnExecution())
            return false;
        const QString t = v.toString();
        // Leaving the editor empty on a cell that does not exist counts as done without touching
        // the sheet, so no cell is asked for through CellRef.
        if (t.isEmpty() && !FeuilleCelluleExiste(FSheet->Cell(i.row(), i.column())))
            return true;
        FeuilleSaisir(FSheet->CellRef(i.row(), i.column()), t);
        // A full reset rather than a signal for one cell, since typing in the margin can change
        // the row and column counts.
        FView->Rafraichir();
        return true;
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? FeuilleNomColonne(s) : QString::number(s + 1);
    }
    // Nothing happens between the two calls because the sheet has already been changed by then.
    // Attached views lose their current cell and selection, which is why callers go through
    // Rafraichir.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    Tkv7SpreadSheetTableView *FView;
    TWbSheet *FSheet;
};

namespace {

// Draws the borders of the cells' styles over Qt's own painting.
class FeuilleBordures : public QStyledItemDelegate {
public:
    FeuilleBordures(Tkv7SheetModel *AModel, QObject *AParent)
        : QStyledItemDelegate(AParent), FModel(AModel) {}
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        QStyledItemDelegate::paint(p, o, i);
        const TWbStyle &s = FModel->Style(i.data(Qt::UserRole).toInt());
        if (s.Borders == 0)
            return;
        p->save();
        const QColor c = s.BorderColor.isValid() ? s.BorderColor : QColor(Qt::black);
        const QRect r = o.rect.adjusted(0, 0, -1, -1);
        p->setPen(QPen(c, 1));
        // The border bits are 1 for left, 2 for top, 4 for right and 8 for bottom. StyleMarque
        // builds its styles with the same values.
        if (s.Borders & 1)
            p->drawLine(r.topLeft(), r.bottomLeft());
        if (s.Borders & 2)
            p->drawLine(r.topLeft(), r.topRight());
        if (s.Borders & 4)
            p->drawLine(r.topRight(), r.bottomRight());
        if (s.Borders & 8) {
            // A double bottom line is two strokes, the second two pixels higher inside the cell;
            // the medium one is a single stroke with a pen two pixels wide.
            if (s.BottomLine == TWbStyle::Double) {
                p->drawLine(r.bottomLeft(), r.bottomRight());
                p->drawLine(r.bottomLeft() - QPoint(0, 2), r.bottomRight() - QPoint(0, 2));
            } else {
                p->setPen(QPen(c, s.BottomLine == TWbStyle::Moyenne ? 2 : 1));
                p->drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
        p->restore();
    }

private:
    Tkv7SheetModel *FModel;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Mapped columns

void TInfoHeaders::Add(QPoint Apoint, int AFieldIndex) {
    // The order matters: the title is written, the data zone below it is measured, the colours
    // found there are saved, and only then is the column restyled. FRow must already be the row of
    // the cell given, since ZoneColonne starts from it.
    TWbSheet &sheet = FView->Sheet();
    TWorkbook &book = FView->SpreadSheet().Workbook();
    TInfoHeader h;
    h.FCell = Apoint;
    h.FFieldIndex = AFieldIndex;
    const QString titre = FView->TitreChamp(AFieldIndex);
    sheet.SetCell(Apoint.y(), Apoint.x(), titre, titre,
                  Tkv7SpreadSheetTableView::StyleMarque(book, Tkv7SpreadSheetTableView::TMarque::EnTete));
    h.FColRect = FView->ZoneColonne(Apoint.x());
    // Must run before StylerColonne replaces the style. The first data cell stands for the whole
    // column; when it does not exist the saved colours stay invalid, which means no colour.
    if (const TWbCell *top = sheet.Cell(h.FColRect.top(), Apoint.x()); FeuilleCelluleExiste(top)) {
        const TWbStyle &s = book.Styles()[size_t(top->Style)];
        h.FoldColor = s.Fill;
        h.FoldtextColor = s.FontColor;
    }
    // A field that has the locate role among others is marked as a locating one.
    const TCollectionField *f = FView->ImporterCsv()->Fields().GetItem(AFieldIndex);
    const auto marque = AUnRole(f->UpdKInd(), Upd_Locate) ? Tkv7SpreadSheetTableView::TMarque::Localisation
                                                          : Tkv7SpreadSheetTableView::TMarque::Champ;
    FView->StylerColonne(Apoint.x(), h.FColRect.top(), h.FColRect.bottom(),
                         Tkv7SpreadSheetTableView::StyleMarque(book, marque));
    FItems.push_back(h);
}

// Later ties move down by one index, so a loop that deletes has to run backwards and a reference
// from GetItems must not be used afterwards.
void TInfoHeaders::Delete(int Index) {
    FItems.erase(FItems.begin() + Index);
}

int TInfoHeaders::IndexOf(QPoint ACell) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].FCell == ACell)
            return i;
    return -1;
}

bool TInfoHeaders::IsHeaderContainingFieldIndex(int AFieldIndex) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [&](const TInfoHeader &h) { return h.FFieldIndex == AFieldIndex; });
}

// Ties are stored in the order they were made. The run sorts them first because it takes item 0 as
// the leftmost tied column.
void TInfoHeaders::SortColum() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TInfoHeader &a, const TInfoHeader &b) { return a.FCell.x() < b.FCell.x(); });
}

// ---------------------------------------------------------------------------------------------
// The sheet's view

Tkv7SpreadSheetTableView::Tkv7SpreadSheetTableView(Tkv7SpreadSheet *ASpreadSheet, TWbSheet *ASheet)
    : QTableView(ASpreadSheet), FSpreadSheet(ASpreadSheet), FSheet(ASheet), FHeaders(this) {
    // Delimited text files of the import are read and written with ";" and '"'.
    TWorkbook::SetCsvSeparator(u';');
    // Separator and quote are settings of the class, not of one workbook. The workbook widget
    // creates a first view in its constructor, so both are set before LoadFromFile can be called
    // on it.
    TWorkbook::SetCsvQuote(u'"');
    FModel = new Tkv7SheetModel(this, ASheet);
    setModel(FModel);
    setItemDelegate(new FeuilleBordures(FModel, this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setDefaultSectionSize(90);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumWidth(40);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setCurrentIndex(FModel->index(0, 0));
    // A column or row resized on the sheet is resized on its frozen panes too.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int AColonne, int, int ATaille) {
        // The three pane pointers are null unless rows or columns are frozen, hence the test.
        // PlacerVolets then recomputes the panes' sizes, which are sums of section sizes.
        for (QTableView *v : {FVoletHaut, FVoletGauche, FVoletCoin})
            if (v)
                v->setColumnWidth(AColonne, ATaille);
        PlacerVolets();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int ALigne, int, int ATaille) {
        for (QTableView *v : {FVoletHaut, FVoletGauche, FVoletCoin})
            if (v)
                v->setRowHeight(ALigne, ATaille);
        PlacerVolets();
    });
}

Tkv7SpreadSheetTableView::~Tkv7SpreadSheetTableView() = default;

Tkv7ImporterCsv *Tkv7SpreadSheetTableView::ImporterCsv() const {
    return FSpreadSheet->ImporterCsv();
}

// With no current cell the index gives row -1, which is brought back to 0, so callers can use the
// result as a row without a test.
int Tkv7SpreadSheetTableView::FocusedRow() const {
    return std::max(0, currentIndex().row());
}

int Tkv7SpreadSheetTableView::FocusedCol() const {
    return std::max(0, currentIndex().column());
}

void Tkv7SpreadSheetTableView::SetFocusedCell(int ARow, int ACol) {
    setCurrentIndex(FModel->index(ARow, ACol));
}

// While no header row exists each cell qualifies, so the first tie can start anywhere; afterwards
// only cells of the header row do. The import entries of the menu depend on this.
bool Tkv7SpreadSheetTableView::IsCellInheader() const {
    return FRow < 0 || FocusedRow() == FRow;
}

// Gives the index of the tie under the focused cell, or -1. The points hold the column in x and
// the row in y, so the arguments look reversed next to the (row, column) calls on the sheet.
int Tkv7SpreadSheetTableView::GetCellMyHeaderIndex() const {
    if (FRow < 0)
        return -1;
    return FHeaders.IndexOf(QPoint(FocusedCol(), FocusedRow()));
}

QString Tkv7SpreadSheetTableView::TitreChamp(int AFieldIndex) const {
    return ImporterCsv()->Fields().GetItem(AFieldIndex)->Title;
}

// Builds the look of a mark and returns its index in the workbook's style table. The index belongs
// to that workbook only and must not be used with another.
int Tkv7SpreadSheetTableView::StyleMarque(TWorkbook &ABook, TMarque AMarque) {
    TWbStyle s;
    switch (AMarque) {
    case TMarque::EnTete:
        s.Fill = QColor(0xFD, 0xEE, 0xFB);
        s.FontColor = QColor(0x80, 0x00, 0x00);
        s.Borders = 1 | 2 | 4 | 8;
        s.BorderColor = QColor(0x35, 0x35, 0xFF);
        s.BottomLine = TWbStyle::Double;
        s.Align = Qt::AlignCenter;
        break;
    case TMarque::Localisation:
    case TMarque::Champ:
        s.Fill = AMarque == TMarque::Localisation ? QColor(0xDF, 0xDF, 0xFF) : QColor(0xFF, 0xE8, 0xFF);
        s.FontColor = AMarque == TMarque::Localisation ? QColor(0xDF, 0x00, 0xD5) : QColor(0x00, 0x00, 0xFF);
        s.Borders = 1 | 4 | 8;
        s.BorderColor = QColor(0xF7, 0xE2, 0xDF);
        s.BottomLine = TWbStyle::Moyenne;
        break;
    case TMarque::Resultat:
        s.Fill = QColor(0xED, 0xF7, 0xF4);
        s.FontColor = QColor(0x00, 0x00, 0xFF);
        s.Borders = 1 | 4 | 8;
        s.BorderColor = QColor(0xD9, 0xED, 0xD1);
        s.BottomLine = TWbStyle::Moyenne;
        s.Align = Qt::AlignCenter;
        break;
    }
    return ABook.AddStyle(s);
}

// Searches upwards from the last stored row for the last filled cell, so gaps in the column do not
// end the zone. With the header in row 0 and the last value in row 9 the zone is rows 1 to 9. An
// empty column still gives one row, the one under the header, so the height is never zero.
QRect Tkv7SpreadSheetTableView::ZoneColonne(int ACol) const {
    const int top = FRow + 1;
    int bottom = top;
    for (int r = FSheet->RowCount() - 1; r > top; --r) {
        const TWbCell *c = FSheet->Cell(r, ACol);
        if (FeuilleCelluleExiste(c) && !c->IsEmpty()) {
            bottom = r;
            break;
        }
    }
    return QRect(QPoint(ACol, top), QPoint(ACol, bottom));
}

// Restyles existing cells only. Styling a missing cell would make it exist, and the run would then
// no longer pass over the row when this is its first tied column.
void Tkv7SpreadSheetTableView::StylerColonne(int ACol, int ATop, int ABottom, int AStyle) {
    for (int r = ATop; r <= ABottom && r < FSheet->RowCount(); ++r) {
        const TWbCell *c = FSheet->Cell(r, ACol);
        if (FeuilleCelluleExiste(c))
            FSheet->CellRef(r, ACol).Style = AStyle;
    }
}

// The reset drops the current cell, so its position is noted first and set again on the new model
// state. A selection of several cells shrinks to that one cell.
void Tkv7SpreadSheetTableView::Rafraichir() {
    const QModelIndex courant = currentIndex();
    FModel->Reset();
    if (courant.isValid())
        setCurrentIndex(FModel->index(courant.row(), courant.column()));
}

// --- Menus

void Tkv7SpreadSheetTableView::RemplirMenu(QMenu &AMenu) {
    AMenu.addAction(QStringLiteral("Couper"), this, [this] { TraiterAction([&] { Couper(); }); });
    AMenu.addAction(QStringLiteral("Copier"), this, [this] { TraiterAction([&] { Copier(); }); });
    AMenu.addAction(QStringLiteral("Coller"), this, [this] { TraiterAction([&] { Coller(); }); });
    AMenu.addAction(QStringLiteral("Effacer le contenu"), this,
                    [this] { TraiterAction([&] { EffacerSelection(); }); });
    AMenu.addSeparator();
    AMenu.addAction(QStringLiteral("Insérer une ligne"), this,
                    [this] { TraiterAction([&] { InsererLignes(FocusedRow()); }); });
    AMenu.addAction(QStringLiteral("Supprimer la ligne"), this,
                    [this] { TraiterAction([&] { SupprimerLignes(FocusedRow()); }); });
    AMenu.addAction(QStringLiteral("Insérer une colonne"), this,
                    [this] { TraiterAction([&] { InsererColonnes(FocusedCol()); }); });
    AMenu.addAction(QStringLiteral("Supprimer la colonne"), this,
                    [this] { TraiterAction([&] { SupprimerColonnes(FocusedCol()); }); });
    AjouterEntreesImport(AMenu);
    // During a run the menu still opens with each entry greyed, submenus included, since a submenu
    // appears among the menu's actions.
    if (FEnExecution)
        for (QAction *a : AMenu.actions())
            a->setEnabled(false);
}

void Tkv7SpreadSheetTableView::AjouterEntreesImport(QMenu &AMenu) {
    Tkv7ImporterCsv *imp = ImporterCsv();
    if (!imp || !IsCellInheader())
        return;
    const TCollectionFields &fields = imp->Fields();
    AMenu.addSeparator();
    // The index is captured by the entry, so it is valid only while the ties stay as they are
    // between building the menu and choosing from it.
    const int h = GetCellMyHeaderIndex();
    if (h >= 0)
        AMenu.addAction(QStringLiteral("Annuler ") + TitreChamp(FHeaders.GetItems(h).FFieldIndex), this,
                        [this, h] { TraiterAction([&] { AnnulerChamp(h); }); });
    if (FColResultat >= 0)
        AMenu.addAction(QStringLiteral("Annuler résultats"), this,
                        [this] { TraiterAction([&] { AnnulerResultats(); }); });
    auto entree = [this](QMenu &ASous, int AField) {
        ASous.addAction(TitreChamp(AField), this,
                        [this, AField] { TraiterAction([&] { MapperChamp(AField); }); });
    };
    // Tells whether at least one importer field has one of the given roles, tied or not, which
    // decides whether its submenu is shown.
    auto aRole = [&](TUpdateKInds AKinds) {
        for (int i = 0; i < fields.Count(); ++i)
            if (fields.GetItem(i)->UpdKInd() & AKinds)
                return true;
        return false;
    };
    // UpdKInd() is a set of bits, one per role, and each mask here is built by shifting 1 by the
    // role's number. A field with several roles can therefore be listed in more than one submenu.
    const TUpdateKInds loc = 1u << unsigned(Upd_Locate);
    const TUpdateKInds cle = 1u << unsigned(Upd_Key);
    const TUpdateKInds modif = (1u << unsigned(Upd_Insert)) | (1u << unsigned(Upd_Update)) |
                               (1u << unsigned(Upd_InsUpd)) | (1u << unsigned(Upd_Proc));
    // The menu offers one locating field at a time: once such a field is tied, the whole submenu
    // is left out until that tie is cancelled.
    bool locateMappe = false;
    for (int i = 0; i < FHeaders.Count(); ++i)
        if (AUnRole(fields.GetItem(FHeaders.GetItems(i).FFieldIndex)->UpdKInd(), Upd_Locate))
            locateMappe = true;
    // Lists the fields of a range that have one of the roles and are not tied yet, so that a field
    // is not offered for a second column.
    auto libres = [&](QMenu &ASous, TUpdateKInds AKinds, int AFrom, int ATo) {
        for (int i = AFrom; i < ATo && i < fields.Count(); ++i)
            if ((fields.GetItem(i)->UpdKInd() & AKinds) && !FHeaders.IsHeaderContainingFieldIndex(i))
                entree(ASous, i);
    };
    if (aRole(loc) && !locateMappe)
        libres(*AMenu.addMenu(QStringLiteral("Champs de localisation")), loc, 0, fields.Count());
    if (aRole(cle))
        libres(*AMenu.addMenu(QStringLiteral("Champs des clées unqiues")), cle, 0, fields.Count());
    // The split follows field positions, not the number of entries shown. With 45 fields there are
    // three submenus, for fields 0 to 19, 20 to 39 and 40 to 44, and each may be shorter once tied
    // fields and other roles are left out.
    if (fields.Count() <= ChampsParSousMenu)
        libres(*AMenu.addMenu(QStringLiteral("Champs de modification")), modif, 0, fields.Count());
    else
        for (int debut = 0, n = 1; debut < fields.Count(); debut += ChampsParSousMenu, ++n)
            libres(*AMenu.addMenu(QStringLiteral("Champs de modification ") + QString::number(n)), modif,
                   debut, debut + ChampsParSousMenu);
    AMenu.addAction(QStringLiteral("Résultats"), this, [this] { TraiterAction([&] { CreerResultats(); }); });
}

void Tkv7SpreadSheetTableView::contextMenuEvent(QContextMenuEvent *e) {
    // A click outside the selection moves the current cell there first, because the entries act on
    // the focused cell. A click inside it leaves the selection whole for cut, copy and clear.
    const QModelIndex i = indexAt(viewport()->mapFromGlobal(e->globalPos()));
    if (i.isValid() && !selectionModel()->isSelected(i))
        setCurrentIndex(i);
    QMenu menu(this);
    RemplirMenu(menu);
    menu.exec(e->globalPos());
}

// ---------------------------------------------------------------------------------------------
// Freeze panes

QTableView *Tkv7SpreadSheetTableView::NouveauVolet(bool AEnTeteColonnes, bool AEnTeteLignes) {
    // A pane is a second view on the same model, selection model and delegate, laid over this one.
    // Selecting or editing in it therefore acts on the sheet itself, and only sizes, font and
    // scrolling have to be kept in line by hand.
    auto *v = new QTableView(this);
    v->setModel(model());
    v->setSelectionModel(selectionModel());
    v->setItemDelegate(itemDelegate());
    v->setSelectionMode(selectionMode());
    v->setSelectionBehavior(selectionBehavior());
    v->setFont(font());
    v->setFocusPolicy(Qt::NoFocus);
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A pane never scrolls on its own: it follows the sheet.
    v->setAutoScroll(false);
    v->viewport()->installEventFilter(this);
    v->horizontalHeader()->setVisible(AEnTeteColonnes);
    v->verticalHeader()->setVisible(AEnTeteLignes);
    v->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
    v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    v->verticalHeader()->setMinimumWidth(verticalHeader()->minimumWidth());
    // Only sections whose size differs from the default are copied; the others already follow from
    // the default sizes set above.
    for (int c = 0; c < model()->columnCount(); ++c)
        if (horizontalHeader()->sectionSize(c) != horizontalHeader()->defaultSectionSize())
            v->setColumnWidth(c, columnWidth(c));
    for (int r = 0; r < model()->rowCount(); ++r)
        if (verticalHeader()->sectionSize(r) != verticalHeader()->defaultSectionSize())
            v->setRowHeight(r, rowHeight(r));
    // The sheet's own menu, on a frozen cell too.
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint &APos) {
        const QModelIndex i = v->indexAt(APos);
        if (i.isValid() && !selectionModel()->isSelected(i))
            setCurrentIndex(i);
        QMenu menu(this);
        RemplirMenu(menu);
        menu.exec(v->viewport()->mapToGlobal(APos));
    });
    v->show();
    return v;
}

// The pointers are set back to null because PlacerVolets, eventFilter and the resize handlers test
// them before use.
void Tkv7SpreadSheetTableView::SupprimerVolets() {
    for (QTableView **v : {&FVoletHaut, &FVoletGauche, &FVoletCoin}) {
        delete *v;
        *v = nullptr;
    }
}

// Replaces the current panes; zero for both arguments unfreezes the sheet. The clamp leaves at
// least one row and one column free to scroll: with 200 rows shown, at most 199 can be frozen.
void Tkv7SpreadSheetTableView::FigerVolets(int ARows, int ACols) {
    ARows = std::clamp(ARows, 0, std::max(0, model()->rowCount() - 1));
    ACols = std::clamp(ACols, 0, std::max(0, model()->columnCount() - 1));
    SupprimerVolets();
    FLignesFigees = ARows;
    FColonnesFigees = ACols;
    if (ARows > 0) {
        FVoletHaut = NouveauVolet(false, true);
        // The upper pane follows sideways only and the left one up and down only. Each connection
        // ends with the pane's scroll bar, so deleting a pane leaves none behind.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, FVoletHaut->horizontalScrollBar(),
                &QScrollBar::setValue);
    }
    if (ACols > 0) {
        FVoletGauche = NouveauVolet(true, false);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, FVoletGauche->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    if (ARows > 0 && ACols > 0)
        FVoletCoin = NouveauVolet(false, false);
    // The sheet starts again from its top left cell, so that the panes show what lies under them.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    PlacerVolets();
}

// Fits the panes over the view, in its own coordinates: the frame first, then the headers, then
// the cells. Two frozen rows of 22 pixels give a height of 44. It must be called again after a
// change of size, zoom or section size.
void Tkv7SpreadSheetTableView::PlacerVolets() {
    const int f = frameWidth();
    const int enTeteH = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    const int enTeteV = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    int largeur = 0;
    for (int c = 0; c < FColonnesFigees; ++c)
        largeur += columnWidth(c);
    int hauteur = 0;
    for (int r = 0; r < FLignesFigees; ++r)
        hauteur += rowHeight(r);
    // After a zoom: the sheet's font and default sizes (setting a default size again would put
    // every section back to it, the resized ones too).
    for (QTableView *v : {FVoletHaut, FVoletGauche, FVoletCoin})
        if (v) {
            if (v->font() != font())
                v->setFont(font());
            if (v->horizontalHeader()->defaultSectionSize() != horizontalHeader()->defaultSectionSize())
                v->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
            if (v->verticalHeader()->defaultSectionSize() != verticalHeader()->defaultSectionSize())
                v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        }
    if (FVoletHaut) {
        FVoletHaut->verticalHeader()->setFixedWidth(enTeteV);
        // The upper pane starts at the frame, not after the row header, because it shows row
        // numbers of its own; hence the header's width is added to that of the viewport.
        FVoletHaut->setGeometry(f, f + enTeteH, enTeteV + viewport()->width(), hauteur);
        FVoletHaut->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
        FVoletHaut->verticalScrollBar()->setValue(0);
        FVoletHaut->raise();
    }
    if (FVoletGauche) {
        FVoletGauche->horizontalHeader()->setFixedHeight(enTeteH);
        FVoletGauche->setGeometry(f + enTeteV, f, largeur, enTeteH + viewport()->height());
        FVoletGauche->verticalScrollBar()->setValue(verticalScrollBar()->value());
        FVoletGauche->horizontalScrollBar()->setValue(0);
        FVoletGauche->raise();
    }
    // The corner is raised last, so it covers the crossing of the other two panes, which would
    // otherwise scroll through it.
    if (FVoletCoin) {
        FVoletCoin->setGeometry(f + enTeteV, f + enTeteH, largeur, hauteur);
        FVoletCoin->horizontalScrollBar()->setValue(0);
        FVoletCoin->verticalScrollBar()->setValue(0);
        FVoletCoin->raise();
    }
}

void Tkv7SpreadSheetTableView::scrollTo(const QModelIndex &AIndex, ScrollHint AHint) {
    // A frozen cell is already in sight: the sheet does not scroll for it in that direction.
    if (!AIndex.isValid() || (FLignesFigees == 0 && FColonnesFigees == 0))
        return QTableView::scrollTo(AIndex, AHint);
    const bool ligneFigee = AIndex.row() < FLignesFigees;
    const bool colonneFigee = AIndex.column() < FColonnesFigees;
    if (ligneFigee && colonneFigee)
        return;
    // For a frozen row the target becomes the row now at the top of the viewport, so the vertical
    // position holds while the column may still scroll into view. The same goes the other way
    // round for a frozen column.
    const int ligne = ligneFigee ? std::max(0, rowAt(0)) : AIndex.row();
    const int colonne = colonneFigee ? std::max(0, columnAt(0)) : AIndex.column();
    QTableView::scrollTo(model()->index(ligne, colonne), AHint);
}

void Tkv7SpreadSheetTableView::resizeEvent(QResizeEvent *e) {
    // The base class goes first, since the panes are sized from the viewport it lays out.
    QTableView::resizeEvent(e);
    PlacerVolets();
}

bool Tkv7SpreadSheetTableView::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // The wheel over a pane scrolls the sheet, which the pane follows.
    if (AEvent->type() == QEvent::Wheel)
        for (QTableView *v : {FVoletHaut, FVoletGauche, FVoletCoin})
            if (v && AWatched == v->viewport()) {
                // Sent to the sheet's viewport and reported as handled, so the pane does not
                // scroll by itself as well.
                QCoreApplication::sendEvent(viewport(), AEvent);
                return true;
            }
    return QTableView::eventFilter(AWatched, AEvent);
}

// During a run the shortcuts are not intercepted and go to the base class, where setData still
// refuses edits. The Delete key is left alone while a cell editor is open, so that it acts on the
// text being typed.
void Tkv7SpreadSheetTableView::keyPressEvent(QKeyEvent *e) {
    if (!FEnExecution) {
        if (e->matches(QKeySequence::Copy))
            return TraiterAction([&] { Copier(); });
        if (e->matches(QKeySequence::Cut))
            return TraiterAction([&] { Couper(); });
        if (e->matches(QKeySequence::Paste))
            return TraiterAction([&] { Coller(); });
        if (e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState)
            return TraiterAction([&] { EffacerSelection(); });
    }
    QTableView::keyPressEvent(e);
}

// --- Mapping

void Tkv7SpreadSheetTableView::MapperChamp(int AFieldIndex) {
    // Ties the focused column to a field. There are three cases: a first tie inserts the header
    // row at the focused row, a further tie uses the existing one, and a tie on a tied cell
    // replaces it.
    int r = FocusedRow();
    int c = FocusedCol();
    const int h = GetCellMyHeaderIndex();
    std::optional<TInfoHeader> remplace;
    if (h >= 0) {
        // The new mapping takes the place of the old one and keeps the colours the column had
        // before it was first marked.
        remplace = FHeaders.GetItems(h);
        FHeaders.Delete(h);
        // Replacing the only tie removes the header row and the results column, after which the
        // code below inserts a fresh header row. If results stood in column 2 and the focus in
        // column 5, the tied column is now column 4, hence the decrement.
        if (FHeaders.Count() == 0) {
            if (FColResultat >= 0 && FColResultat < c)
                --c;
            SupprimerLigneEnTete();
        }
    }
    if (FRow < 0) {
        // The focused row may lie in the margin past the stored rows, so the insertion point is
        // limited to the end of the sheet.
        FSheet->Rows().insert(FSheet->Rows().begin() + std::min(r, FSheet->RowCount()),
                              std::vector<TWbCell>());
        FRow = r;
        if (FColResultat >= 0)
            StylerResultats();
    }
    FHeaders.Add(QPoint(c, FRow), AFieldIndex);
    // Add has just saved the colours of a column that may still carry the old mark, so they are
    // overwritten with those kept from the first tie.
    if (remplace) {
        FHeaders.GetItems(FHeaders.Count() - 1).FoldColor = remplace->FoldColor;
        FHeaders.GetItems(FHeaders.Count() - 1).FoldtextColor = remplace->FoldtextColor;
    }
    Rafraichir();
    SetFocusedCell(FRow, c);
}

void Tkv7SpreadSheetTableView::AnnulerChamp(int AIndex) {
    // A copy, because the tie is deleted below while its cell and colours are still needed.
    const TInfoHeader h = FHeaders.GetItems(AIndex);
    const int col = h.FCell.x();
    // Measured while FRow is still valid; SupprimerLigneEnTete sets it to -1 when this was the
    // last tie.
    const QRect zone = ZoneColonne(col);
    TWbStyle ancien;
    ancien.Fill = h.FoldColor;
    ancien.FontColor = h.FoldtextColor;
    StylerColonne(col, zone.top(), zone.bottom(), SpreadSheet().Workbook().AddStyle(ancien));
    if (TWbCell *cell = FSheet->Cell(h.FCell.y(), col) ? &FSheet->CellRef(h.FCell.y(), col) : nullptr)
        *cell = TWbCell();
    FHeaders.Delete(AIndex);
    if (FHeaders.Count() == 0)
        SupprimerLigneEnTete();
    Rafraichir();
}

// Returns the sheet to its state without ties: the results column, the header row and what is left
// in FHeaders all go. It does not refresh the view, so the caller has to call Rafraichir
// afterwards.
void Tkv7SpreadSheetTableView::SupprimerLigneEnTete() {
    FHeaders.Clear();
    if (FColResultat >= 0) {
        // Rows have different lengths, and one that ends before the results column has nothing to
        // erase.
        for (auto &row : FSheet->Rows())
            if (size_t(FColResultat) < row.size())
                row.erase(row.begin() + FColResultat);
        FColResultat = -1;
    }
    if (FRow >= 0 && FRow < FSheet->RowCount())
        FSheet->Rows().erase(FSheet->Rows().begin() + FRow);
    FRow = -1;
}

// Does nothing until there is both a results column and a tie, so it can be called whichever of
// the two comes first.
void Tkv7SpreadSheetTableView::StylerResultats() {
    if (FColResultat < 0 || FHeaders.Count() == 0)
        return;
    // Ties may not be sorted yet, so the leftmost is looked up. Its zone sets the rows that get a
    // results cell, the same rows the run goes through.
    int gauche = 0;
    for (int i = 1; i < FHeaders.Count(); ++i)
        if (FHeaders.GetItems(i).FCell.x() < FHeaders.GetItems(gauche).FCell.x())
            gauche = i;
    const QRect zone = ZoneColonne(FHeaders.GetItems(gauche).FCell.x());
    const int style = StyleMarque(SpreadSheet().Workbook(), TMarque::Resultat);
    // Every row of the area gets its cell, so that each row imported receives its verdict.
    for (int r = zone.top(); r <= zone.bottom() && r < FSheet->RowCount(); ++r)
        FSheet->CellRef(r, FColResultat).Style = style;
}

void Tkv7SpreadSheetTableView::CreerResultats() {
    // Puts the results column at the focused column. An existing one is removed first, so there is
    // one at most, and the target moves left if it stood before: from column 2 to a focus on 5,
    // the target becomes 4.
    int c = FocusedCol();
    if (FColResultat >= 0) {
        const int ancienne = FColResultat;
        SupprimerColonnes(FColResultat);
        if (ancienne < c)
            --c;
        SetFocusedCell(FocusedRow(), c);
    }
    // Tested after the old results column is gone, since the focused cell may have changed. A tied
    // column is refused and the sheet stays without results.
    if (GetCellMyHeaderIndex() >= 0) {
        Rafraichir();
        Prompts::ShowError(
            QStringLiteral("Vous ne pouvez utiliser cette colonne, elle contient des données"));
        return;
    }
    InsererColonnes(c);
    // Set after the insertion: InsererColonnes shifts a results column at or right of the
    // insertion point, and would push this one too far.
    FColResultat = c;
    StylerResultats();
    TWbCell &cell = FSheet->CellRef(FocusedRow(), c);
    cell.Value = QStringLiteral("Résultats");
    cell.Text = QStringLiteral("Résultats");
    if (cell.Style == 0)
        cell.Style = StyleMarque(SpreadSheet().Workbook(), TMarque::Resultat);
    Rafraichir();
}

void Tkv7SpreadSheetTableView::AnnulerResultats() {
    if (FColResultat >= 0)
        SupprimerColonnes(FColResultat);
}

// --- Rows and columns

void Tkv7SpreadSheetTableView::InsererLignes(int ARow, int ACount) {
    auto &rows = FSheet->Rows();
    // An insertion past the last stored row moves nothing, as those rows exist only in the view.
    if (ARow < int(rows.size()))
        rows.insert(rows.begin() + ARow, size_t(ACount), std::vector<TWbCell>());
    // Without a header row FRow is -1 and the test fails. Otherwise the ties' cells must follow
    // the header row, or GetCellMyHeaderIndex would no longer find them.
    if (FRow >= ARow) {
        FRow += ACount;
        for (int i = 0; i < FHeaders.Count(); ++i)
            FHeaders.GetItems(i).FCell.setY(FRow);
    }
    Rafraichir();
}

void Tkv7SpreadSheetTableView::SupprimerLignes(int ARow, int ACount) {
    auto &rows = FSheet->Rows();
    // The range is cut at the last stored row: deleting 3 rows from row 8 in a sheet of 10 erases
    // rows 8 and 9 only.
    const int fin = std::min(ARow + ACount, int(rows.size()));
    if (ARow < fin)
        rows.erase(rows.begin() + ARow, rows.begin() + fin);
    if (FRow >= ARow && FRow < ARow + ACount) {
        // The header row went with the rows: the mappings go with it.
        FHeaders.Clear();
        FRow = -1;
        FColResultat = -1;
    } else if (FRow >= ARow + ACount) {
        // The deleted range lies wholly above the header row, which moves up by its full height
        // together with the ties.
        FRow -= ACount;
        for (int i = 0; i < FHeaders.Count(); ++i)
            FHeaders.GetItems(i).FCell.setY(FRow);
    }
    Rafraichir();
}

void Tkv7SpreadSheetTableView::InsererColonnes(int ACol, int ACount) {
    // A row that ends before the insertion point is left short, since its missing cells already
    // read as empty.
    for (auto &row : FSheet->Rows())
        if (size_t(ACol) < row.size())
            row.insert(row.begin() + ACol, size_t(ACount), TWbCell());
    for (int i = 0; i < FHeaders.Count(); ++i)
        if (FHeaders.GetItems(i).FCell.x() >= ACol)
            FHeaders.GetItems(i).FCell.rx() += ACount;
    if (FColResultat >= ACol)
        FColResultat += ACount;
    Rafraichir();
}

void Tkv7SpreadSheetTableView::SupprimerColonnes(int ACol, int ACount) {
    for (auto &row : FSheet->Rows()) {
        // The end is cut to each row's length. A row of 3 cells asked to lose column 5 gets fin =
        // 3, and as 5 is not below 3 it stays as it is.
        const size_t fin = std::min(row.size(), size_t(ACol + ACount));
        if (size_t(ACol) < fin)
            row.erase(row.begin() + ACol, row.begin() + std::ptrdiff_t(fin));
    }
    // Backwards, because Delete moves the later ties down. Ties right of the range shift left and
    // those inside it are dropped; after the deletion the reference p is not used again.
    for (int i = FHeaders.Count() - 1; i >= 0; --i) {
        QPoint &p = FHeaders.GetItems(i).FCell;
        if (p.x() >= ACol + ACount)
            p.rx() -= ACount;
        else if (p.x() >= ACol)
            FHeaders.Delete(i);
    }
    // Must be settled before the header row is removed: SupprimerLigneEnTete erases the column
    // FColResultat points to, and a stale number would erase a column of data.
    if (FColResultat >= ACol + ACount)
        FColResultat -= ACount;
    else if (FColResultat >= ACol)
        FColResultat = -1;
    if (FHeaders.Count() == 0 && FRow >= 0)
        SupprimerLigneEnTete();
    Rafraichir();
}

void Tkv7SpreadSheetTableView::TrierColonne(bool AAscending) {
    // The sort starts under the header row, which keeps its place; without one it starts at the
    // first row.
    const int premiere = FRow >= 0 ? FRow + 1 : 0;
    FSheet->SortRows(premiere, std::max(0, FSheet->ColCount() - 1), {FocusedCol()}, AAscending);
    Rafraichir();
}

bool Tkv7SpreadSheetTableView::Chercher(const QString &ATexte) {
    if (ATexte.isEmpty())
        return false;
    const int lignes = FSheet->RowCount();
    const int colonnes = std::max(1, FSheet->ColCount());
    // Cells are numbered row by row. The search starts just after the focused cell, wraps round at
    // the end and comes back to the start last: in 2 rows of 3 columns from cell 4, the order is
    // 5, 0, 1, 2, 3, 4. An empty sheet has a total of 0, so the loop and its modulo are not
    // entered.
    const int depart = FocusedRow() * colonnes + FocusedCol();
    const int total = lignes * colonnes;
    for (int k = 1; k <= total; ++k) {
        const int n = (depart + k) % total;
        if (FSheet->Text(n / colonnes, n % colonnes).contains(ATexte, Qt::CaseInsensitive)) {
            SetFocusedCell(n / colonnes, n % colonnes);
            scrollTo(currentIndex());
            return true;
        }
    }
    return false;
}

void Tkv7SpreadSheetTableView::Copier() {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    // Starts from the focused cell, which is thus always part of the block, and widens to the
    // selection's bounds. With nothing selected, the focused cell alone is copied.
    int top = FocusedRow(), bottom = top, left = FocusedCol(), right = left;
    for (const QModelIndex &i : sel) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    QGuiApplication::clipboard()->setText(FeuilleBloc(*FSheet, top, left, bottom, right));
}

void Tkv7SpreadSheetTableView::Couper() {
    Copier();
    EffacerSelection();
}

void Tkv7SpreadSheetTableView::Coller() {
    const QString texte = QGuiApplication::clipboard()->text();
    if (texte.isEmpty())
        return;
    QStringList lignes = texte.split(u'\n');
    // A block that ends with a line break gives one empty last piece, which is dropped so that it
    // does not blank the row under the pasted ones.
    if (lignes.size() > 1 && lignes.back().isEmpty())
        lignes.removeLast();
    const int r0 = FocusedRow(), c0 = FocusedCol();
    for (int r = 0; r < lignes.size(); ++r) {
        QString ligne = lignes[r];
        // Text with Windows line ends leaves a carriage return on each line; kept, it would become
        // part of the last cell and stop a number from being recognised.
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        const QStringList cells = ligne.split(u'\t');
        for (int c = 0; c < cells.size(); ++c)
            FeuilleSaisir(FSheet->CellRef(r0 + r, c0 + c), cells[c]);
    }
    Rafraichir();
}

void Tkv7SpreadSheetTableView::EffacerSelection() {
    // Clears contents and keeps the styles. Cells that do not exist are passed over, so clearing a
    // large area of the margin does not enlarge the sheet.
    QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        sel << currentIndex();
    for (const QModelIndex &i : sel)
        if (FeuilleCelluleExiste(FSheet->Cell(i.row(), i.column())))
            FeuilleSaisir(FSheet->CellRef(i.row(), i.column()), QString());
    Rafraichir();
}

// --- The run

Tkv7SpreadSheetTableView::TBilan Tkv7SpreadSheetTableView::OutPutData() {
    TBilan bilan;
    Tkv7ImporterCsv *imp = ImporterCsv();
    // Thrown before the run state is set, so there is nothing to undo at this point.
    if (FHeaders.Count() == 0 || !imp)
        throw Exception(FeuilleAucuneDonnee());
    FHeaders.SortColum();
    // The areas as the sheet stands now: cells typed since the mapping count.
    for (int i = 0; i < FHeaders.Count(); ++i)
        FHeaders.GetItems(i).FColRect = ZoneColonne(FHeaders.GetItems(i).FCell.x());
    StylerResultats();
    // The leftmost tied column rules the run: its last filled cell fixes the last row, and longer
    // columns beside it are not followed further down.
    const QRect zone = FHeaders.GetItems(0).FColRect;
    const int premiere = FHeaders.GetItems(0).FCell.x();
    std::vector<int> champs;
    std::vector<int> colonnes;
    for (int i = 0; i < FHeaders.Count(); ++i) {
        // The two lists run in parallel: the importer field at one position takes its value from
        // the sheet column at the same position.
        champs.push_back(FHeaders.GetItems(i).FFieldIndex);
        colonnes.push_back(FHeaders.GetItems(i).FCell.x());
    }
    const int nbLignes = zone.bottom() - zone.top() + 1;

    FEnExecution = true;
    if (FSpreadSheet->OnExecution)
        FSpreadSheet->OnExecution(true);
    setUpdatesEnabled(false);
    // Ends the run on each way out, exceptions included. The flag falls before the refresh and
    // before OnExecution(false), so listeners find the view ready for edits.
    struct TFinExecution {
        Tkv7SpreadSheetTableView *v;
        ~TFinExecution() {
            v->FEnExecution = false;
            v->setUpdatesEnabled(true);
            v->Rafraichir();
            if (v->FSpreadSheet->OnExecution)
                v->FSpreadSheet->OnExecution(false);
        }
    } finExecution{this};

    // The verdict each row ends with, over every pass: a row is refused when one request refused it.
    std::vector<int> verdicts(size_t(std::max(0, nbLignes)), -1);
    // All passes run inside this one call to the importer, and the function's result tells it
    // whether the run went to its end.
    imp->ExecuterEnCadre(champs, [&](int &succes) {
        // The passes follow this fixed order whatever the order of the importer's requests, and
        // requests of another kind are not run here. Each request goes through the whole zone
        // before the next starts, so a row is visited once per request.
        for (TUpdateKInd passe : {Upd_InsUpd, Upd_Update, Upd_Insert, Upd_Proc}) {
            for (int q = 0; q < imp->Requettes().Count(); ++q) {
                TRequette &req = *imp->Requettes()[q];
                if (req.FKind != passe)
                    continue;
                TFormProgress progres(window());
                switch (passe) {
                case Upd_InsUpd:
                    progres.SetTitle(QStringLiteral("Insert or update: ") + req.FTable);
                    break;
                case Upd_Update:
                    progres.SetTitle(QStringLiteral("Update: ") + req.FTable);
                    break;
                case Upd_Insert:
                    progres.SetTitle(QStringLiteral("Insert: ") + req.FTable);
                    break;
                default:
                    progres.SetTitle(QStringLiteral("Execute requête sql"));
                    break;
                }
                progres.SetMinvalue(0);
                progres.SetMaxvalue(nbLignes);
                progres.initialize();
                progres.SetErreurCount(0);
                progres.show();
                for (int k = 0; k < nbLignes; ++k) {
                    const int r = zone.top() + k;
                    const TWbCell *tete = FSheet->Cell(r, premiere);
                    if (!FeuilleCelluleExiste(tete)) {
                        // Passed over, as the mapping says; the summary names it when the row
                        // holds anything.
                        bool garnie = false;
                        // A row with an empty first column is not sent, but it is reported if
                        // another tied column holds text. The contains test keeps it listed once
                        // although each request meets it, and r + 1 is the number shown in the row
                        // header.
                        for (int col : colonnes) {
                            const TWbCell *c = FSheet->Cell(r, col);
                            garnie = garnie || (FeuilleCelluleExiste(c) && !c->Text.trimmed().isEmpty());
                        }
                        if (garnie && !bilan.Ignorees.contains(r + 1))
                            bilan.Ignorees << r + 1;
                    } else if (!tete->Text.contains(QLatin1String("CATEGORIE="), Qt::CaseInsensitive)) {
                        // Each tied field is set again for each row, with an empty value where the
                        // cell is missing, so nothing stays from the row before.
                        for (size_t h = 0; h < champs.size(); ++h) {
                            const TWbCell *c = FSheet->Cell(r, colonnes[h]);
                            imp->SetParamSqlCol(champs[h], c ? c->Value : QVariant());
                        }
                        int res = 0;
                        try {
                            res = imp->Executer(req);
                        } catch (const std::exception &e) {
                            // The row the server refused is named, and its cell of results says why.
                            const QString raison = MessageUtilisateur(e);
                            if (FColResultat >= 0 && FeuilleCelluleExiste(FSheet->Cell(r, FColResultat))) {
                                TWbCell &cell = FSheet->CellRef(r, FColResultat);
                                cell.Value = cell.Text = QStringLiteral("Echec : ") + raison;
                            }
                            // Leaves through the importer's call and stops the whole run; no
                            // summary is returned, and finExecution restores the view on the way.
                            throw Exception(QStringLiteral("Ligne %1 : %2").arg(r + 1).arg(raison));
                        }
                        int &verdict = verdicts[size_t(k)];
                        // Zero sticks: results 1 then 0, or 0 then 1, both end as 0, while 1 then
                        // 2 ends as 1. Rows passed over or holding "CATEGORIE=" keep -1 and enter
                        // neither count of the summary.
                        verdict = verdict == 0 ? 0 : (res == 0 ? 0 : 1);
                        if (FColResultat >= 0 && FeuilleCelluleExiste(FSheet->Cell(r, FColResultat))) {
                            // The cell shows the verdict of the latest request for this row,
                            // whereas the summary uses the one combined over the passes.
                            TWbCell &cell = FSheet->CellRef(r, FColResultat);
                            const QString verdict = res == 1  ? QStringLiteral("Ok")
                                                    : res > 1 ? QStringLiteral("Doublé")
                                                              : QStringLiteral("Echec");
                            cell.Value = verdict;
                            cell.Text = verdict;
                            if (res != 0)
                                ++succes;
                        }
                        if (res != 1)
                            progres.IncErreurCount();
                    }
                    progres.Avancer(k);
                    if (OnLigneTraitee)
                        OnLigneTraitee(progres);
                    // "Annuler" stops the run after this row; nothing of it is kept.
                    if (progres.Canceled()) {
                        bilan.Annulee = true;
                        return false;
                    }
                }
            }
        }
        return true;
    });
    // Counts rows, not requests: a row sent by three requests adds one to a single total.
    for (int v : verdicts) {
        if (v == 1)
            ++bilan.Importees;
        else if (v == 0)
            ++bilan.Echecs;
    }
    return bilan;
}

// A cancelled run gives its message alone, as the counts gathered before the stop do not describe
// anything saved. Refused and passed over rows are mentioned only when there are some.
QString Tkv7SpreadSheetTableView::TexteBilan(const TBilan &ABilan) {
    if (ABilan.Annulee)
        return QStringLiteral("Importation annulée : aucune ligne n'a été enregistrée.");
    QString t = QStringLiteral("Importation terminée : %1 ligne(s) importée(s)").arg(ABilan.Importees);
    if (ABilan.Echecs > 0)
        t += QStringLiteral(", %1 ligne(s) non importée(s) (verdict « Echec »)").arg(ABilan.Echecs);
    t += QLatin1Char('.');
    if (!ABilan.Ignorees.isEmpty()) {
        QStringList lignes;
        for (int l : ABilan.Ignorees)
            lignes << QString::number(l);
        t += QStringLiteral("\n%1 ligne(s) ignorée(s), leur première colonne associée étant vide : %2.")
                 .arg(ABilan.Ignorees.size())
                 .arg(lignes.join(QStringLiteral(", ")));
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// The workbook

Tkv7SpreadSheet::Tkv7SpreadSheet(QWidget *AParent)
    : QTabWidget(AParent), FBook(std::make_unique<TWorkbook>()) {
    setTabPosition(QTabWidget::South);
    setDocumentMode(true);
    NouveauDocument();
}

// Qt would delete the tabs only in the base destructor, after the member FBook and its sheets are
// gone; deleting them here keeps each view's sheet alive as long as the view.
Tkv7SpreadSheet::~Tkv7SpreadSheet() {
    // The views go before the sheets they show.
    while (count() > 0) {
        QWidget *w = widget(0);
        removeTab(0);
        delete w;
    }
}

Tkv7SpreadSheetTableView *Tkv7SpreadSheet::CreerVue(TWbSheet *ASheet) {
    auto *v = new Tkv7SpreadSheetTableView(this, ASheet);
    QFont f = v->font();
    // A view made after a zoom starts from the plain font and takes the current factor at once.
    // The later changes in SetZoom are relative, so a view left at the plain size would stay out
    // of step.
    if (FZoom != 100 && f.pointSizeF() > 0) {
        f.setPointSizeF(f.pointSizeF() * FZoom / 100.0);
        v->setFont(f);
    }
    addTab(v, ASheet->Name());
    return v;
}

// Needs FBook to be the new workbook while the old one is still alive, as the views deleted here
// point into the old sheets. Tabs are made in sheet order, so a tab and its sheet share the same
// index.
void Tkv7SpreadSheet::Reconstruire() {
    while (count() > 0) {
        QWidget *w = widget(0);
        removeTab(0);
        delete w;
    }
    for (int i = 0; i < FBook->SheetCount(); ++i)
        CreerVue(FBook->Sheet(i));
    // The active sheet read from a file may be out of range, so it is brought within the existing
    // tabs.
    setCurrentIndex(std::clamp(FBook->ActiveSheet(), 0, std::max(0, count() - 1)));
}

void Tkv7SpreadSheet::NouveauDocument() {
    auto book = std::make_unique<TWorkbook>();
    book->AddSheet(QStringLiteral("Feuille1"));
    // The swap leaves the old workbook in the local variable, which dies at the end of the
    // function, after Reconstruire has deleted the old views.
    FBook.swap(book);
    Reconstruire();
}

void Tkv7SpreadSheet::LoadFromFile(const QString &AFileName) {
    auto book = std::make_unique<TWorkbook>();
    // Loaded into a separate workbook: if loading throws, the document on screen is untouched.
    book->LoadFromFile(AFileName);
    if (book->SheetCount() == 0)
        book->AddSheet(QStringLiteral("Feuille1"));
    // The views of the old document go before its sheets.
    std::swap(FBook, book);
    Reconstruire();
}

void Tkv7SpreadSheet::SaveToFile(const QString &AFileName) const {
    // The tab in front is recorded in the workbook, so Reconstruire can bring it back when the
    // file keeps that setting.
    FBook->SetActiveSheet(std::max(0, currentIndex()));
    FBook->SaveToFile(AFileName);
}

Tkv7SpreadSheetTableView *Tkv7SpreadSheet::AddSheet(const QString &ACaption) {
    // A caption already in use, whatever its case, gives back the existing view with its contents
    // instead of a second sheet.
    for (int i = 0; i < count(); ++i)
        if (tabText(i).compare(ACaption, Qt::CaseInsensitive) == 0)
            return View(i);
    return CreerVue(&FBook->AddSheet(ACaption));
}

void Tkv7SpreadSheet::InsererFeuille() {
    // With "Feuille1" and "Feuille3" present the search starts at 3, finds it taken and settles on
    // "Feuille4". The free name also makes sure AddSheet creates a sheet rather than returning an
    // old one.
    int n = count() + 1;
    while (FBook->SheetByName(QStringLiteral("Feuille%1").arg(n)))
        ++n;
    setCurrentWidget(AddSheet(QStringLiteral("Feuille%1").arg(n)));
}

void Tkv7SpreadSheet::SupprimerFeuille() {
    // A document keeps one sheet at least.
    if (count() <= 1)
        return;
    // The index is read before the tab goes, since removing it changes the current one, and the
    // view is deleted before its sheet.
    const int i = currentIndex();
    QWidget *w = widget(i);
    removeTab(i);
    delete w;
    FBook->RemoveSheet(i);
}

Tkv7SpreadSheetTableView *Tkv7SpreadSheet::View(int AIndex) const {
    // The cast holds because CreerVue is what adds the tabs here, and it adds only this type of
    // view.
    return static_cast<Tkv7SpreadSheetTableView *>(widget(AIndex));
}

Tkv7SpreadSheetTableView *Tkv7SpreadSheet::ActiveSheet() const {
    return count() > 0 ? View(currentIndex()) : nullptr;
}

void Tkv7SpreadSheet::SetZoom(int APercent) {
    APercent = std::clamp(APercent, 50, 300);
    for (int i = 0; i < count(); ++i) {
        QFont f = View(i)->font();
        // The change is relative to the zoom in force: a 10 point font at 100 becomes 15 at 150,
        // then 15 * 75 / 150 = 7.5 at 75. Row and column sizes start again from the constructor's
        // 22 and 90, which must stay the same in both places.
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * APercent / FZoom);
        View(i)->setFont(f);
        View(i)->verticalHeader()->setDefaultSectionSize(22 * APercent / 100);
        View(i)->horizontalHeader()->setDefaultSectionSize(90 * APercent / 100);
        View(i)->PlacerVolets();
    }
    // Stored only after the loop, because each view's font is computed from the previous zoom.
    FZoom = APercent;
}

Tkv7SpreadSheetTableView::TBilan Tkv7SpreadSheet::OutPutData() {
    Tkv7SpreadSheetTableView *v = ActiveSheet();
    if (!v)
        throw Exception(FeuilleAucuneDonnee());
    return v->OutPutData();
}

QString Tkv7SpreadSheet::FiltreOuvrir() {
    return QStringLiteral("Classeurs (*.xlsx *.ods *.xls *.csv *.txt);;Classeur Excel (*.xlsx);;"
                          "Classeur Excel 97-2003 (*.xls);;Classeur OpenDocument (*.ods);;"
                          "Texte délimité (*.csv *.txt);;Tous les fichiers (*)");
}

QString Tkv7SpreadSheet::FiltreEnregistrer() {
    return QStringLiteral("Classeur Excel (*.xlsx);;Classeur OpenDocument (*.ods);;Texte délimité (*.csv)");
}
