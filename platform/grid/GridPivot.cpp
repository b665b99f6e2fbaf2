/*
 * Sums keyed records into a table of cells and shows it through the base grid as a read-only data
 * source. SetRecordCount sizes the parallel record arrays and SetRecord fills one slot; outside a
 * BeginRecords/EndRecords pair, an accepted call rebuilds everything at once. Rebuild turns the
 * distinct keys into rows and columns, sums the cells, derives the totals from them, then fits the
 * grid's columns to the result. The source holds no data of its own: it reads the grid's sums when
 * asked, item 0 being the row header and item c + 1 the pivot column c.
 */
#include "platform/grid/GridPivot.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"

#include <algorithm>
#include <unordered_map>

namespace {

const QString TotalGeneralPivot = QStringLiteral("Total général");

// Dense indices of whole-number keys: a table over their range when it is small, a hash else.
class TIndexCles {
public:
    // Gives each distinct key its rank in ascending order, skipping the entries ANuls marks. Keys
    // 7, 3, 7, 5 give FDistincts 3, 5, 7 and the ranks 0, 1, 2. With no usable key it leaves the
    // lists empty, and Index must not be called.
    void Construire(const std::vector<int> &ACles, const std::vector<char> *ANuls) {
        FDistincts.clear();
        FTable.clear();
        FHash.clear();
        bool premier = true;
        int bas = 0, haut = 0;
        for (std::size_t i = 0; i < ACles.size(); ++i) {
            if (ANuls && (*ANuls)[i])
                continue;
            bas = premier ? ACles[i] : std::min(bas, ACles[i]);
            haut = premier ? ACles[i] : std::max(haut, ACles[i]);
            premier = false;
        }
        if (premier)
            return;
        FBas = bas;
        // Widened to 64 bits before the subtraction, since the distance between two ints may not
        // fit in an int.
        const qint64 etendue = qint64(haut) - bas + 1;
        // The table may have four slots per record plus 1024. For 100 records the limit is 1424:
        // keys 10 to 1433 use the table, keys 10 to 1434 the hash.
        FDense = etendue <= qint64(ACles.size()) * 4 + 1024;
        if (FDense) {
            std::vector<char> vu(std::size_t(etendue), 0);
            for (std::size_t i = 0; i < ACles.size(); ++i)
                if (!(ANuls && (*ANuls)[i]))
                    vu[std::size_t(ACles[i] - bas)] = 1;
            // Slots between two keys stay at -1. For keys 3, 5 and 7 the table is 0, -1, 1, -1, 2.
            FTable.assign(std::size_t(etendue), -1);
            for (qint64 k = 0; k < etendue; ++k)
                if (vu[std::size_t(k)]) {
                    FTable[std::size_t(k)] = int(FDistincts.size());
                    FDistincts.push_back(int(bas + k));
                }
        } else {
            for (std::size_t i = 0; i < ACles.size(); ++i)
                if (!(ANuls && (*ANuls)[i]))
                    FHash.emplace(ACles[i], 0);
            for (const auto &p : FHash)
                FDistincts.push_back(p.first);
            // A hash has no order: the keys are sorted first and their ranks written back after,
            // so both branches give the same indices.
            std::sort(FDistincts.begin(), FDistincts.end());
            for (std::size_t i = 0; i < FDistincts.size(); ++i)
                FHash[FDistincts[i]] = int(i);
        }
    }
    // Precondition: ACle was among the keys given to Construire and not marked null. The table
    // branch does not check its range.
    int Index(int ACle) const {
        if (FDense)
            return FTable[std::size_t(ACle - FBas)];
        return FHash.at(ACle);
    }
    const std::vector<int> &Distincts() const { return FDistincts; }

private:
    std::vector<int> FDistincts;
    std::vector<int> FTable;
    std::unordered_map<int, int> FHash;
    int FBas = 0;
    bool FDense = true;
};

} // namespace

// Rows: the pivot's rows then its grand total; items: the row header, the cells, the row total.
class TGridPivotSource final : public TGridDataSource {
public:
    explicit TGridPivotSource(TGridPivotGrid &AGrid) : FGrid(AGrid) {}
    // The total row exists only when there are rows to total, so an empty pivot shows no record at
    // all.
    int GetRecordCount() override {
        const int n = int(FGrid.FRows.size());
        return n + (FGrid.FRowTotals && n > 0 ? 1 : 0);
    }
    QVariant GetValue(int ARecord, int AItem) override {
        const int lignes = int(FGrid.FRows.size());
        const int colonnes = int(FGrid.FColumns.size());
        // The record just past the last row is the grand total. In the same way, an item past the
        // last pivot column is the row total.
        const bool total = ARecord >= lignes;
        if (AItem == 0)
            return total ? TotalGeneralPivot : FGrid.RowText(ARecord);
        const int c = AItem - 1;
        if (c >= colonnes)
            return total ? FGrid.GrandTotal() : FGrid.RowTotal(ARecord);
        return total ? FGrid.ColumnTotal(c) : FGrid.CellValue(ARecord, c);
    }
    bool CanEditItem(int) const override { return false; }

private:
    TGridPivotGrid &FGrid;
};

TGridPivotGrid::TGridPivotGrid(QWidget *AParent)
    : TGridTableView(AParent), FSource(new TGridPivotSource(*this)) {
    // The base class has already built the view with its default options: they are changed here,
    // then OptionsChanged applies them.
    DataController()->SetCustomDataSource(FSource);
    OptionsData().Editing = false;
    OptionsData().Deleting = false;
    OptionsData().Inserting = false;
    OptionsView().GroupByBox = false;
    OptionsView().Indicator = false;
    OptionsView().Footer = false;
    OptionsCustomize().ColumnFiltering = false;
    OptionsCustomize().ColumnGrouping = false;
    OptionsCustomize().ColumnMoving = false;
    OptionsCustomize().ColumnSorting = false;
    OptionsCustomize().ColumnHiding = false;
    OptionsSelection().CellSelect = false;
    OptionsChanged();
    // the grand totals stand out
    OnCustomDrawCell = [this](TGridTableView *, TGridCellDrawInfo &AInfo) {
        // Uses the same limits as the source's GetValue. With 3 pivot columns, column index 0 is
        // the row header, 1 to 3 are the cells and 4 is the total.
        const bool ligneTotal = AInfo.RecordIndex >= int(FRows.size());
        const bool colonneTotal = AInfo.Column && AInfo.Column->Index() > int(FColumns.size());
        if (ligneTotal || colonneTotal || (AInfo.Column && AInfo.Column->Index() == 0))
            AInfo.Font.setBold(true);
    };
}

// The controller is deleted later, by the base destructor, so it must let go of the source before
// the source is deleted.
TGridPivotGrid::~TGridPivotGrid() {
    DataController()->SetCustomDataSource(nullptr);
    delete FSource;
}

void TGridPivotGrid::BeginRecords() {
    ++FUpdating;
}

// Drops all former records. A slot that SetRecord does not fill afterwards keeps row key 0, a null
// column key and a null value, and still brings row 0 and the null column into the table.
void TGridPivotGrid::SetRecordCount(int ACount) {
    const std::size_t n = std::size_t(std::max(0, ACount));
    FRowKeys.assign(n, 0);
    FColKeys.assign(n, 0);
    FColNull.assign(n, 1);
    FValues.assign(n, 0);
    FValueNull.assign(n, 1);
    if (FUpdating == 0)
        Rebuild();
}

// A column key or value that does not convert to a number is treated as null. An index outside the
// count set by SetRecordCount is ignored.
void TGridPivotGrid::SetRecord(int AIndex, int ARowKey, const QVariant &AColumnKey, const QVariant &AValue) {
    if (AIndex < 0 || AIndex >= RecordCount())
        return;
    const std::size_t i = std::size_t(AIndex);
    FRowKeys[i] = ARowKey;
    bool ok = false;
    const int col = AColumnKey.isNull() ? 0 : AColumnKey.toInt(&ok);
    FColNull[i] = !ok;
    FColKeys[i] = ok ? col : 0;
    const double v = AValue.isNull() ? 0 : AValue.toDouble(&ok);
    FValueNull[i] = AValue.isNull() || !ok;
    FValues[i] = FValueNull[i] ? 0 : v;
    if (FUpdating == 0)
        Rebuild();
}

void TGridPivotGrid::SetRecord(int AIndex, int ARowKey, int AColumnKey, double AValue, bool AValueNull) {
    if (AIndex < 0 || AIndex >= RecordCount())
        return;
    const std::size_t i = std::size_t(AIndex);
    FRowKeys[i] = ARowKey;
    FColNull[i] = AColumnKey < 0;
    FColKeys[i] = AColumnKey < 0 ? 0 : AColumnKey;
    FValueNull[i] = AValueNull;
    FValues[i] = AValueNull ? 0 : AValue;
    if (FUpdating == 0)
        Rebuild();
}

// Only the outermost call rebuilds, and a call without its BeginRecords does nothing.
void TGridPivotGrid::EndRecords() {
    if (FUpdating > 0 && --FUpdating == 0)
        Rebuild();
}

// Row and column lists come from all the records, even those without a value: such a record can
// show a row or a column whose cells are empty.
void TGridPivotGrid::Rebuild() {
    TIndexCles lignes, colonnes;
    lignes.Construire(FRowKeys, nullptr);
    colonnes.Construire(FColKeys, &FColNull);
    const bool avecNul = std::find(FColNull.begin(), FColNull.end(), char(1)) != FColNull.end();
    FRows = lignes.Distincts();
    FColumns.clear();
    if (avecNul)
        FColumns.emplace_back();
    for (int k : colonnes.Distincts())
        FColumns.emplace_back(k);
    const std::size_t nl = FRows.size(), nc = FColumns.size();
    // The null column takes place 0 and moves the others by one. With column keys null, 3 and 7,
    // key 3 has index 0 among the distinct keys and column 1 in the table.
    const int decalage = avecNul ? 1 : 0;
    FCells.assign(nl * nc, 0);
    FFilled.assign(nl * nc, 0);
    FRowSums.assign(nl, 0);
    FRowFilled.assign(nl, 0);
    FColumnSums.assign(nc, 0);
    FColumnFilled.assign(nc, 0);
    FGrandSum = 0;
    FGrandFilled = false;
    for (std::size_t i = 0; i < FRowKeys.size(); ++i) {
        if (FValueNull[i])
            continue;
        const std::size_t r = std::size_t(lignes.Index(FRowKeys[i]));
        const std::size_t c = FColNull[i] ? 0 : std::size_t(colonnes.Index(FColKeys[i]) + decalage);
        const double v = FValues[i];
        // Cells are stored row after row: with 4 columns, row 2 column 1 is at 9. FFilled tells a
        // sum of zero from a cell no value reached.
        FCells[r * nc + c] += v;
        FFilled[r * nc + c] = 1;
    }
    // totals from the cells: each sums its cells in the order shown
    for (std::size_t r = 0; r < nl; ++r)
        for (std::size_t c = 0; c < nc; ++c)
            if (FFilled[r * nc + c]) {
                const double v = FCells[r * nc + c];
                FRowSums[r] += v;
                FRowFilled[r] = 1;
                FColumnSums[c] += v;
                FColumnFilled[c] = 1;
                FGrandSum += v;
                FGrandFilled = true;
            }

    // The columns are kept from one filling to the next (a refresh brings the same ones back):
    // only their number and captions change, and the widths they were given stay.
    TGridDataController *dc = DataController();
    dc->BeginUpdate();
    // The header column, one per pivot column, and the total column if wanted. With 3 pivot
    // columns and the total that makes 5; with none, the header alone remains.
    const int voulues = 1 + int(nc) + (FColumnTotals && nc > 0 ? 1 : 0);
    // Columns go from the end, so the header and the first ones keep their index, on which the
    // source relies.
    while (ColumnCount() > voulues)
        dc->DeleteColumn(Columns(ColumnCount() - 1));
    if (ColumnCount() == 0) {
        TGridColumn *entete = CreateColumn();
        entete->SetName(QStringLiteral("Lignes"));
        entete->SetValueType(TGridValueType::String);
        entete->SetWidth(200);
        entete->SetEditing(false);
        entete->SetFiltering(false);
        entete->SetSorting(false);
        entete->SetGrouping(false);
        entete->SetVisibleForCustomization(false);
    }
    while (ColumnCount() < voulues) {
        TGridColumn *c = CreateColumn();
        c->SetValueType(TGridValueType::Float);
        c->SetAlignment(TGridAlign::Right);
        c->SetHeaderAlignment(TGridAlign::Right);
        c->SetWidth(100);
        c->SetEditing(false);
        c->SetFiltering(false);
        c->SetSorting(false);
        c->SetGrouping(false);
        c->SetVisibleForCustomization(false);
    }
    for (int i = 1; i < voulues; ++i) {
        TGridColumn *c = Columns(i);
        // Names and captions are set again for all columns but the header, because a column that
        // showed the total may now show a key, or the reverse.
        const bool total = std::size_t(i) > nc;
        c->SetName(total ? QStringLiteral("TotalLignes") : QStringLiteral("Colonne%1").arg(i - 1));
        c->SetCaption(total ? TotalGeneralPivot : ColumnText(i - 1));
        c->SetDisplayFormat(FDataField.DisplayFormat);
    }
    dc->EndUpdate();
    dc->DataChanged();
}

// Null for an index out of range or an empty cell. Values 5 and -5 in one cell give 0, not null.
QVariant TGridPivotGrid::CellValue(int ARow, int AColumn) const {
    const std::size_t nc = FColumns.size();
    if (ARow < 0 || AColumn < 0 || std::size_t(ARow) >= FRows.size() || std::size_t(AColumn) >= nc)
        return {};
    const std::size_t i = std::size_t(ARow) * nc + std::size_t(AColumn);
    return FFilled[i] ? QVariant(FCells[i]) : QVariant();
}

QVariant TGridPivotGrid::RowTotal(int ARow) const {
    if (ARow < 0 || std::size_t(ARow) >= FRows.size() || !FRowFilled[std::size_t(ARow)])
        return {};
    return FRowSums[std::size_t(ARow)];
}

QVariant TGridPivotGrid::ColumnTotal(int AColumn) const {
    if (AColumn < 0 || std::size_t(AColumn) >= FColumns.size() || !FColumnFilled[std::size_t(AColumn)])
        return {};
    return FColumnSums[std::size_t(AColumn)];
}

QVariant TGridPivotGrid::GrandTotal() const {
    return FGrandFilled ? QVariant(FGrandSum) : QVariant();
}

// The text is the key in decimal unless the hook replaces it. The hook takes a non-const field,
// hence the cast.
QString TGridPivotGrid::RowText(int ARow) const {
    if (ARow < 0 || std::size_t(ARow) >= FRows.size())
        return {};
    const QVariant v = FRows[std::size_t(ARow)];
    QString t = v.toString();
    if (FRowField.OnGetGroupText)
        FRowField.OnGetGroupText(const_cast<TGridPivotField *>(&FRowField), v, t);
    return t;
}

QString TGridPivotGrid::ColumnText(int AColumn) const {
    if (AColumn < 0 || std::size_t(AColumn) >= FColumns.size())
        return {};
    const QVariant &v = FColumns[std::size_t(AColumn)];
    // The null column has an empty caption and its hook is not called.
    if (v.isNull())
        return {};
    QString t = v.toString();
    if (FColumnField.OnGetGroupText)
        FColumnField.OnGetGroupText(const_cast<TGridPivotField *>(&FColumnField), v, t);
    return t;
}
