/*
 * Keeps a workbook in memory as sheets whose rows may differ in length, converts cell values to
 * text and date serials, and reads and writes the files. LoadFromFile and SaveToFile choose the
 * format from the file extension alone; the CSV and xls readers here empty the workbook first,
 * then fill it inside Workbook::Read. Cells hold a value, the text shown for it and an index into
 * the workbook's style list, where index 0 is the default style. The CSV separator and quote are
 * shared by the whole process, and both reading and saving fall back on them.
 */
#include "platform/workbook/Workbook.h"

#include "platform/Exception.h"
#include "platform/workbook/WorkbookZip.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <freexl.h>

namespace {
// Each character is atomic by itself, so a thread may read it while another sets it. The two are
// not changed together: a reader can see a new separator with the old quote.
std::atomic<char16_t> gWbCsvSeparator{u';'};
std::atomic<char16_t> gWbCsvQuote{u'"'};

// Day 0 of the serial numbers. It is in UTC so that every day counts exactly 86400000 ms, with no
// clock change to shift a result.
const QDateTime &WbEpoch() {
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return e;
}
} // namespace

// ---- helpers

namespace Workbook {
QString NumberText(double AValue) {
    // Whole numbers lose their decimals and exponent: 12.0 gives "12". The 1e15 bound keeps the
    // cast to qint64 in range, and the finite test keeps infinities and NaN away from it.
    if (std::isfinite(AValue) && AValue == std::floor(AValue) && std::fabs(AValue) < 1e15)
        return QString::number(qint64(AValue));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
    return QString::number(AValue, 'g', 15);
}

// Shows only the part that carries information: a date at midnight loses its time, and a time on
// day 0 loses its date. Midnight is tested first, so serial 0 gives "30/12/1899" and not
// "00:00:00".
QString DateText(const QDateTime &AValue) {
    const QTime t = AValue.time();
    if (t == QTime(0, 0))
        return AValue.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (AValue.date() == QDate(1899, 12, 30))
        return t.toString(QStringLiteral("hh:mm:ss"));
    return AValue.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Serial 1.25 is 108000000 ms after day 0, which gives 31/12/1899 06:00.
QDateTime FromSerial(double ASerial) {
    // to the millisecond, rounded, so that 0.5 is exactly noon
    const qint64 ms = qint64(std::llround(ASerial * 86400000.0));
    // The date and time are computed in UTC, then reused unchanged in a local QDateTime, so the
    // clock reading is the same in any time zone.
    const QDateTime utc = WbEpoch().addMSecs(ms);
    return QDateTime(utc.date(), utc.time());
}

// Inverse of FromSerial. Only the date and the clock time count: the value's own time zone is
// dropped by relabelling them as UTC, so no offset enters the fraction.
double ToSerial(const QDateTime &AValue) {
    const QDateTime utc(AValue.date(), AValue.time(), Qt::UTC);
    return double(WbEpoch().msecsTo(utc)) / 86400000.0;
}

// The text a cell gets when none is supplied. The integer, date and boolean forms are fixed here
// and do not follow the user's locale; a null value gives an empty text.
QString ValueText(const QVariant &AValue) {
    switch (AValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(AValue.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(AValue.toLongLong());
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    case QMetaType::QDateTime:
        return DateText(AValue.toDateTime());
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return AValue.isNull() ? QString() : AValue.toString();
    }
}

// Turns a reference such as "AB12" into zero-based indexes: A is 1, then B makes 1 * 26 + 2 = 28,
// so the column is 27 and the row 11. Letters may be in either case. On failure it returns false
// and leaves ARow and ACol untouched.
bool ParseReference(QStringView ARef, int &ARow, int &ACol) {
    int col = 0;
    qsizetype i = 0;
    for (; i < ARef.size(); ++i) {
        const char16_t ch = ARef[i].unicode();
        const char16_t up = ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
        if (up < u'A' || up > u'Z')
            break;
        // The cap stops a long run of letters from overflowing the int. A column past the limit
        // ends up as MaxCols, one beyond the last valid index, which CellRef refuses.
        col = std::min(col * 26 + (up - u'A' + 1), MaxCols + 1);
    }
    bool ok = false;
    const qlonglong row = ARef.mid(i).toLongLong(&ok);
    if (col == 0 || !ok || row < 1)
        return false;
    // Same cap for rows: a reference that is well formed but too far down still returns true, with
    // ARow equal to MaxRows. The caller has to check the range, or let CellRef do it.
    ARow = int(std::min<qlonglong>(row, MaxRows + 1)) - 1;
    ACol = col - 1;
    return true;
}
} // namespace Workbook

// ---- sheet

int TWbSheet::CellCount(int ARow) const {
    return ARow >= 0 && ARow < RowCount() ? int(FRows[size_t(ARow)].size()) : 0;
}

// The length of the longest row. Every call walks all the rows, so keep the result rather than
// calling it in a loop.
int TWbSheet::ColCount() const {
    size_t n = 0;
    for (const auto &r : FRows)
        n = std::max(n, r.size());
    return int(n);
}

// Returns nullptr for a position outside the stored cells, which is normal since rows stop at
// different columns. The pointer does not survive a later lengthening of its row, which may move
// the cells.
const TWbCell *TWbSheet::Cell(int ARow, int ACol) const {
    if (ARow < 0 || ARow >= RowCount() || ACol < 0)
        return nullptr;
    const auto &r = FRows[size_t(ARow)];
    return size_t(ACol) < r.size() ? &r[size_t(ACol)] : nullptr;
}

QString TWbSheet::Text(int ARow, int ACol) const {
    const TWbCell *c = Cell(ARow, ACol);
    return c ? c->Text : QString();
}

QVariant TWbSheet::Value(int ARow, int ACol) const {
    const TWbCell *c = Cell(ARow, ACol);
    return c ? c->Value : QVariant();
}

// Creates the cell when needed, lengthening the sheet and that row only; the other rows keep their
// length. The reference is good until the row grows again, so do not hold it across another
// CellRef on the same row.
TWbCell &TWbSheet::CellRef(int ARow, int ACol) {
    // Checked before any resizing, so a wild index throws and allocates nothing. The message
    // counts from 1, as users do.
    if (ARow < 0 || ACol < 0 || ARow >= Workbook::MaxRows || ACol >= Workbook::MaxCols)
        throw Exception(
            QStringLiteral("Cellule hors de la feuille (ligne %1, colonne %2)").arg(ARow + 1).arg(ACol + 1));
    if (size_t(ARow) >= FRows.size())
        FRows.resize(size_t(ARow) + 1);
    auto &r = FRows[size_t(ARow)];
    if (size_t(ACol) >= r.size())
        r.resize(size_t(ACol) + 1);
    return r[size_t(ACol)];
}

void TWbSheet::SetCell(int ARow, int ACol, const QVariant &AValue, const QString &AText, int AStyle) {
    TWbCell &c = CellRef(ARow, ACol);
    c.Value = AValue;
    // An empty AText means "derive it from the value", so a cell with a value cannot be given a
    // blank text through this method.
    c.Text = AText.isEmpty() ? Workbook::ValueText(AValue) : AText;
    c.Style = AStyle;
}

// Cuts rows off the end or adds rows without cells; a negative count empties the sheet.
void TWbSheet::SetRowCount(int ACount) {
    FRows.resize(size_t(std::max(0, ACount)));
}

namespace {
// -1, 0, 1; numbers before texts, empty cells after everything.
int WbCompareCells(const TWbCell *a, const TWbCell *b) {
    // A missing cell counts as an empty one, so short rows compare like rows padded with blanks.
    const bool ea = !a || a->IsEmpty();
    const bool eb = !b || b->IsEmpty();
    if (ea || eb)
        return ea == eb ? 0 : (ea ? 1 : -1);
    // Dates and booleans rank with the numbers: a date compares by its serial, a boolean as 0 or
    // 1. Digits stored as a string are a text and come after every number.
    const auto numeric = [](const TWbCell *c) {
        const int t = c->Value.typeId();
        return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong ||
               t == QMetaType::QDateTime || t == QMetaType::Bool;
    };
    const bool na = numeric(a), nb = numeric(b);
    if (na && nb) {
        const auto num = [](const TWbCell *c) {
            return c->Value.typeId() == QMetaType::QDateTime ? Workbook::ToSerial(c->Value.toDateTime())
                                                             : c->Value.toDouble();
        };
        const double x = num(a), y = num(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (na != nb)
        return na ? -1 : 1;
    // Texts compare by what the cell shows, ignoring case and following the locale's order.
    const int r = QString::localeAwareCompare(a->Text.toLower(), b->Text.toLower());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
} // namespace

// Sorts the rows from AFirst down by the columns in AColumns, the first one deciding and the next
// ones breaking ties. Only columns 0 to ALastCol travel with their row; cells further right stay
// where they are, and rows above AFirst are not touched. A sort column beyond ALastCol reads as
// empty in every row and decides nothing.
void TWbSheet::SortRows(int AFirst, int ALastCol, const std::vector<int> &AColumns, bool AAscending) {
    if (AFirst < 0 || AFirst >= RowCount() || ALastCol < 0)
        return;
    const size_t width = size_t(ALastCol) + 1;
    std::vector<std::vector<TWbCell>> area;
    area.reserve(FRows.size() - size_t(AFirst));
    for (size_t r = size_t(AFirst); r < FRows.size(); ++r) {
        auto &row = FRows[r];
        std::vector<TWbCell> part;
        // The cells are moved out, which leaves the sheet's own cells spent until the last loop
        // overwrites them. Each row keeps its length, which that loop relies on.
        for (size_t c = 0; c < width && c < row.size(); ++c)
            part.push_back(std::move(row[c]));
        area.push_back(std::move(part));
    }
    // A stable sort keeps rows with equal keys in their former order, in descending order too,
    // because only the comparison is reversed and not the result.
    std::stable_sort(area.begin(), area.end(),
                     [&](const std::vector<TWbCell> &x, const std::vector<TWbCell> &y) {
                         for (int col : AColumns) {
                             const TWbCell *a = size_t(col) < x.size() ? &x[size_t(col)] : nullptr;
                             const TWbCell *b = size_t(col) < y.size() ? &y[size_t(col)] : nullptr;
                             int c = WbCompareCells(a, b);
                             // empty cells stay last whichever the direction
                             const bool oneEmpty = (!a || a->IsEmpty()) != (!b || b->IsEmpty());
                             if (!AAscending && !oneEmpty)
                                 c = -c;
                             if (c != 0)
                                 return c < 0;
                         }
                         // Equal on all keys must give false: the sort requires a strict order.
                         return false;
                     });
    for (size_t i = 0; i < area.size(); ++i) {
        auto &row = FRows[size_t(AFirst) + i];
        auto &part = area[i];
        const size_t keep = std::max(row.size(), std::min(width, part.size()));
        // The row must hold the incoming part without losing its cells beyond ALastCol. With width
        // 3, a row of 5 cells receiving a part of 2 stays at 5: cells 0 and 1 are filled, cell 2
        // is blanked, cells 3 and 4 stay.
        row.resize(std::max(keep, part.size()));
        for (size_t c = 0; c < width && c < row.size(); ++c)
            row[c] = c < part.size() ? std::move(part[c]) : TWbCell();
        // Removes the blanks left at the end, so that the row length still means something. A
        // blank cell with a style is kept, since its formatting would be lost.
        while (!row.empty() && row.back().IsEmpty() && row.back().Style == 0)
            row.pop_back();
    }
}

// ---- workbook

TWorkbook::TWorkbook() {
    // Style 0 must exist from the start, since cells without formatting refer to it. Clear puts it
    // back for the same reason.
    FStyles.emplace_back();
}

TWorkbook::~TWorkbook() = default;

TWbSheet *TWorkbook::Sheet(int AIndex) const {
    return AIndex >= 0 && AIndex < SheetCount() ? FSheets[size_t(AIndex)].get() : nullptr;
}

// Ignores case; when several sheets match, the first one is returned.
TWbSheet *TWorkbook::SheetByName(const QString &AName) const {
    for (const auto &s : FSheets)
        if (s->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

void TWorkbook::RemoveSheet(int AIndex) {
    if (AIndex < 0 || AIndex >= SheetCount())
        return;
    FSheets.erase(FSheets.begin() + AIndex);
    // Keeps the active index within the remaining sheets. The inner max gives 0 when none is left,
    // as clamp needs an upper bound that is not below the lower one.
    FActive = std::clamp(FActive, 0, std::max(0, SheetCount() - 1));
}

// Each sheet is allocated separately, so the returned reference stays good when other sheets are
// added or removed, until this one is removed or the workbook cleared.
TWbSheet &TWorkbook::AddSheet(const QString &AName) {
    FSheets.push_back(std::make_unique<TWbSheet>(AName));
    return *FSheets.back();
}

// Returns the index of an equal style when there is one, so repeated formatting shares one entry.
// Styles are appended and never reordered here, which keeps the indexes stored in cells right.
int TWorkbook::AddStyle(const TWbStyle &AStyle) {
    for (size_t i = 0; i < FStyles.size(); ++i)
        if (FStyles[i] == AStyle)
            return int(i);
    FStyles.push_back(AStyle);
    return int(FStyles.size()) - 1;
}

void TWorkbook::Clear() {
    FSheets.clear();
    FStyles.assign(1, TWbStyle());
    FActive = 0;
}

QChar TWorkbook::CsvSeparator() {
    return QChar(gWbCsvSeparator.load());
}
QChar TWorkbook::CsvQuote() {
    return QChar(gWbCsvQuote.load());
}
// A null character restores the default, a semicolon here and a double quote for SetCsvQuote.
void TWorkbook::SetCsvSeparator(QChar ASeparator) {
    gWbCsvSeparator = ASeparator.isNull() ? u';' : ASeparator.unicode();
}
void TWorkbook::SetCsvQuote(QChar AQuote) {
    gWbCsvQuote = AQuote.isNull() ? u'"' : AQuote.unicode();
}

void TWorkbook::LoadFromFile(const QString &AFileName) {
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (!QFileInfo::exists(AFileName))
        Workbook::Unreadable(AFileName, QStringLiteral("le fichier n'existe pas"));
    if (ext == u"xlsx" || ext == u"xlsm")
        LoadXlsx(AFileName);
    else if (ext == u"ods")
        LoadOds(AFileName);
    else if (ext == u"xls")
        LoadXls(AFileName);
    else if (ext == u"csv" || ext == u"txt")
        LoadCsv(AFileName);
    else
        Workbook::Unreadable(AFileName,
                             QStringLiteral("seuls les fichiers xlsx, ods, xls, csv et txt sont lus"));
}

// Fewer formats can be written than read: xls and xlsm files load but are refused here, xls with a
// message of its own.
void TWorkbook::SaveToFile(const QString &AFileName) const {
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == u"xlsx")
        SaveXlsx(AFileName);
    else if (ext == u"ods")
        SaveOds(AFileName);
    else if (ext == u"csv" || ext == u"txt")
        SaveCsv(AFileName);
    else if (ext == u"xls")
        throw Exception(QStringLiteral("Enregistrement au format .xls non pris en charge"));
    else
        Workbook::Unwritable(AFileName,
                             QStringLiteral("seuls les formats xlsx, ods, csv et txt sont écrits"));
}

// ---- delimited text

void TWorkbook::LoadCsv(const QString &AFileName, QChar ASeparator, QChar AQuote) {
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        Workbook::Unreadable(AFileName, f.errorString());
    // The size is tested before readAll, so an oversized file is never brought into memory. The
    // workbook is still intact at this point, as it is emptied only in LoadCsvBytes.
    if (f.size() > Workbook::MaxPart)
        Workbook::Unreadable(AFileName, QStringLiteral("le fichier dépasse 512 Mo"));
    LoadCsvBytes(f.readAll(), QFileInfo(AFileName).completeBaseName(), ASeparator, AQuote);
}

void TWorkbook::LoadCsvBytes(const QByteArray &AData, const QString &ASheetName, QChar ASeparator,
                             QChar AQuote) {
    // The former contents go before parsing starts, so a failed read does not bring them back. The
    // second callback empties the workbook again, to drop sheets that were only partly filled.
    Clear();
    Workbook::Read(
        ASheetName, [&] { ReadCsv(AData, ASheetName, ASeparator, AQuote); }, [this] { Clear(); });
}

void TWorkbook::ReadCsv(const QByteArray &AData, const QString &ASheetName, QChar ASeparator, QChar AQuote) {
    // A cell takes some 64 bytes for the one or two of its separator: the file's size alone does
    // not bound what it expands to.
    Workbook::TWbCellBudget budget(ASheetName);
    // A null character means the shared setting. Both are read once here, so a change made
    // meanwhile cannot split one file between two separators.
    const QChar sep = ASeparator.isNull() ? CsvSeparator() : ASeparator;
    const QChar quote = AQuote.isNull() ? CsvQuote() : AQuote;
    QString text;
    // A UTF-8 byte order mark settles the encoding; its three bytes are skipped so that they do
    // not end up in the first cell.
    if (AData.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(AData.mid(3));
    } else {
        // Files saved by older tools come in the Windows code page rather than UTF-8; Latin-1
        // reads its accented letters the same.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(AData);
        if (utf8.hasError())
            text = QString::fromLatin1(AData);
    }
    TWbSheet &sheet = AddSheet(ASheetName);
    auto &rows = sheet.Rows();
    std::vector<TWbCell> row;
    QString cell;
    bool quoted = false;
    bool something = false;
    // Ends the current cell. The value stays a string even for digits, so "12" read from a file
    // sorts as a text. The budget is charged before the cell is stored, and for empty cells as
    // well.
    const auto push = [&]() {
        TWbCell c;
        if (!cell.isEmpty()) {
            c.Text = cell;
            c.Value = cell;
        }
        budget.Add(1);
        row.push_back(std::move(c));
        cell.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == quote) {
                // Inside quotes, a doubled quote stands for one quote character, and separators
                // and line ends are plain text. With the default characters, "a;b""c";d gives the
                // two cells a;b"c and d.
                if (i + 1 < text.size() && text.at(i + 1) == quote) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens a quoted cell only while the cell is still empty; in ab"c it is an
        // ordinary character.
        if (ch == quote && cell.isEmpty()) {
            quoted = true;
            something = true;
        } else if (ch == sep) {
            push();
            something = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // CR LF counts as one line end, while a lone CR or LF also ends the row. Without the
            // skip, each CR LF would add an empty row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            push();
            // Trailing empty cells are dropped, so "a;;" keeps one cell. A blank line still adds a
            // row without cells, which keeps the following rows at their place.
            while (!row.empty() && row.back().IsEmpty())
                row.pop_back();
            rows.push_back(std::move(row));
            // The row was moved from, so its state is unspecified until it is cleared for reuse.
            row.clear();
            something = false;
        } else {
            cell += ch;
            something = true;
        }
    }
    // Stores a last line that has no line end. After a final line end the flag is false and no
    // extra row appears; a quoted cell left open runs to the end of the text and is stored here.
    if (something || !cell.isEmpty()) {
        push();
        while (!row.empty() && row.back().IsEmpty())
            row.pop_back();
        rows.push_back(std::move(row));
    }
}

void TWorkbook::SaveCsv(const QString &AFileName) const {
    const QChar sep = CsvSeparator();
    const QChar quote = CsvQuote();
    QString out;
    // Only one sheet fits in the file: the active one, or the first when the active index has
    // none. Without any sheet, just the byte order mark is written.
    if (const TWbSheet *s = Sheet(FActive) ? Sheet(FActive) : Sheet(0)) {
        for (const auto &row : s->Rows()) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (c > 0)
                    out += sep;
                // The shown text is written, not the value, so a date goes out as dd/MM/yyyy.
                QString t = row[c].Text;
                if (t.contains(sep) || t.contains(quote) || t.contains(QLatin1Char('\n')) ||
                    t.contains(QLatin1Char('\r'))) {
                    // The inner quotes are doubled before the outer ones are added; the other way
                    // round would double the outer pair too. So a"b becomes "a""b", which ReadCsv
                    // turns back into a"b.
                    t.replace(quote, QString(2, quote));
                    t = quote + t + quote;
                }
                out += t;
            }
            out += QStringLiteral("\r\n");
        }
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the existing file as it was. Errors from the writes also surface at commit.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        Workbook::Unwritable(AFileName, f.errorString());
    // With this mark, ReadCsv takes the file as UTF-8 without having to test its bytes.
    f.write("\xEF\xBB\xBF");
    f.write(out.toUtf8());
    if (!f.commit())
        Workbook::Unwritable(AFileName, f.errorString());
}

// ---- xls (read only)

void TWorkbook::LoadXls(const QString &AFileName) {
    Clear();
    Workbook::Read(
        AFileName, [&] { ReadXls(AFileName); }, [this] { Clear(); });
}

void TWorkbook::ReadXls(const QString &AFileName) {
    Workbook::TWbCellBudget budget(AFileName);
    const void *h = nullptr;
    const QByteArray path = QFile::encodeName(AFileName);
    if (freexl_open(path.constData(), &h) != FREEXL_OK) {
        // A failed open can still leave a handle behind, and the closer below does not exist yet.
        if (h)
            freexl_close(h);
        Workbook::Unreadable(AFileName, QStringLiteral("ce n'est pas un classeur xls lisible"));
    }
    // Closes the file on every way out, including an exception from the budget or an unreadable
    // sheet.
    struct TWbXlsClose {
        const void *h;
        ~TWbXlsClose() { freexl_close(h); }
    } closer{h};
    unsigned int sheets = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        Workbook::Unreadable(AFileName, QStringLiteral("la liste des feuilles est illisible"));
    for (unsigned short i = 0; i < sheets; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, i, &name) != FREEXL_OK)
            name = nullptr;
        TWbSheet &sheet = AddSheet(name ? QString::fromUtf8(name) : QStringLiteral("Feuille%1").arg(i + 1));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(h, i) != FREEXL_OK ||
            freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
            Workbook::Unreadable(AFileName,
                                 QStringLiteral("la feuille \"%1\" est illisible").arg(sheet.Name()));
        // Tested before the rows are allocated, so dimensions announced by a damaged file cannot
        // ask for a huge sheet.
        if (rows > unsigned(Workbook::MaxRows) || cols > Workbook::MaxCols)
            Workbook::Unreadable(AFileName,
                                 QStringLiteral("la feuille \"%1\" dépasse la dernière cellule d'une "
                                                "feuille (XFD%2)")
                                     .arg(sheet.Name())
                                     .arg(Workbook::MaxRows));
        auto &out = sheet.Rows();
        out.resize(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            auto &row = out[r];
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read is left empty and does not stop the import.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                QVariant value;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    // Integers are stored as doubles, so that all numbers of an xls file have one
                    // type.
                    value = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    value = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                    value = QDateTime(QDate::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate),
                                      QTime(0, 0));
                    break;
                case FREEXL_CELL_DATETIME:
                    value = QDateTime::fromString(QString::fromUtf8(v.value.text_value),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                case FREEXL_CELL_TIME:
                    // A time alone is put on day 0, so DateText shows only the time and ToSerial
                    // gives the bare fraction: 18:00:00 is 0.75.
                    value = QDateTime(
                        QDate(1899, 12, 30),
                        QTime::fromString(QString::fromUtf8(v.value.text_value), QStringLiteral("HH:mm:ss")));
                    break;
                default:
                    continue;
                }
                // A date text that does not parse gives an invalid QDateTime; the original text is
                // kept instead, so nothing disappears from the cell.
                if (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())
                    value = QString::fromUtf8(v.value.text_value);
                // The row grows only up to a cell that has content, so trailing blanks take no
                // memory. The gap is charged too: with 2 cells stored and content at column 5, 5 +
                // 1 - 2 = 4 cells are added.
                if (row.size() <= c) {
                    budget.Add(qint64(c) + 1 - qint64(row.size()));
                    row.resize(size_t(c) + 1);
                }
                row[c].Value = value;
                row[c].Text = Workbook::ValueText(value);
            }
        }
    }
    FActive = 0;
}
