#pragma once
// Workbooks of sheets of typed cells, read from and written to the files users exchange with
// their spreadsheets: .xlsx and .ods (read and written), .xls (read only) and delimited text
// (.csv, .txt: read and written with the process-wide value separator and quote).
//
//   TWorkbook wb;
//   wb.LoadFromFile(QStringLiteral("/tmp/tarifs.xlsx"));   // the format follows the extension
//   const TWbSheet &s = *wb.Sheet(0);
//   s.Text(0, 2);                                            // what a user reads in C1
//   wb.SaveToFile(QStringLiteral("/tmp/tarifs.ods"));
//
// A cell keeps its value (double, text, bool, date-time; null when empty), the text a user reads
// in it, and a small style (fill, font colour, borders, alignment). Formulas are not computed:
// a cell holds the value its writer cached. Errors raise Exception with a French message that
// names the file.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <memory>
#include <vector>

struct TWbStyle {
    QColor Fill;      // invalid: none
    QColor FontColor; // invalid: the writer's default
    int Borders = 0;  // sides: 1 left, 2 top, 4 right, 8 bottom
    Qt::Alignment Align = {};
    // How the sheet view draws the borders (the files keep thin black lines): their colour
    // (invalid: the text's) and the bottom line.
    QColor BorderColor;
    enum TLigne : quint8 { Fine, Moyenne, Double };
    TLigne BottomLine = Fine;
    bool operator==(const TWbStyle &o) const {
        return Fill == o.Fill && FontColor == o.FontColor && Borders == o.Borders && Align == o.Align &&
               BorderColor == o.BorderColor && BottomLine == o.BottomLine;
    }
    bool IsDefault() const { return *this == TWbStyle(); }
};

struct TWbCell {
    QVariant Value; // null: an empty cell
    QString Text;   // what a user reads
    int Style = 0;  // index into the workbook's styles; 0 is the default style
    bool IsEmpty() const { return Value.isNull() && Text.isEmpty(); }
};

class TWbSheet {
public:
    explicit TWbSheet(QString AName) : FName(std::move(AName)) {}

    const QString &Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }

    // Rows up to the last existing one (empty rows below it count); a row's cells up to its last.
    int RowCount() const { return int(FRows.size()); }
    int CellCount(int ARow) const;
    int ColCount() const; // the widest row
    const TWbCell *Cell(int ARow, int ACol) const;
    QString Text(int ARow, int ACol) const;
    QVariant Value(int ARow, int ACol) const;

    // The text is the value's own when empty (numbers as a spreadsheet shows them).
    void SetCell(int ARow, int ACol, const QVariant &AValue, const QString &AText = QString(),
                 int AStyle = 0);
    TWbCell &CellRef(int ARow, int ACol); // creates the row and cell when missing
    void SetRowCount(int ACount);

    // Sorts rows AFirst..last by the given columns, each in the same direction; the rows keep
    // their cells from column 0 to ALastCol. Numbers come before texts, empty cells last.
    void SortRows(int AFirst, int ALastCol, const std::vector<int> &AColumns, bool AAscending);

    std::vector<std::vector<TWbCell>> &Rows() { return FRows; }
    const std::vector<std::vector<TWbCell>> &Rows() const { return FRows; }

private:
    QString FName;
    std::vector<std::vector<TWbCell>> FRows;
};

class TWorkbook {
public:
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    int SheetCount() const { return int(FSheets.size()); }
    TWbSheet *Sheet(int AIndex) const;
    TWbSheet *SheetByName(const QString &AName) const; // case ignored
    TWbSheet &AddSheet(const QString &AName);
    // Removes the sheet (its cells with it); the active sheet stays in bounds.
    void RemoveSheet(int AIndex);
    // The sheet the file showed when it was saved (0 for formats that do not say).
    int ActiveSheet() const { return FActive; }
    void SetActiveSheet(int AIndex) { FActive = AIndex; }

    // Styles: 0 is the default; AddStyle answers the index of an equal style when there is one.
    const std::vector<TWbStyle> &Styles() const { return FStyles; }
    int AddStyle(const TWbStyle &AStyle);

    void Clear();
    // By the extension: xlsx, ods, xls, csv or txt (case ignored).
    void LoadFromFile(const QString &AFileName);
    // By the extension: xlsx, ods, csv or txt; .xls is refused.
    void SaveToFile(const QString &AFileName) const;

    void LoadXlsx(const QString &AFileName);
    void LoadOds(const QString &AFileName);
    void LoadXls(const QString &AFileName);
    // ASeparator null: the process-wide setting. The whole file is one sheet named after it.
    void LoadCsv(const QString &AFileName, QChar ASeparator = QChar(), QChar AQuote = QChar());
    void LoadCsvBytes(const QByteArray &AData, const QString &ASheetName, QChar ASeparator = QChar(),
                      QChar AQuote = QChar());
    void SaveXlsx(const QString &AFileName) const;
    void SaveOds(const QString &AFileName) const;
    // The active sheet, UTF-8 with its byte-order mark.
    void SaveCsv(const QString &AFileName) const;

    // One sheet part of an xlsx file, its shared strings already read (also for fuzzing).
    // ACellsBefore: the cells the workbook holds already, counted against Workbook::MaxCells.
    static void ReadXlsxSheetXml(TWbSheet &ASheet, const QByteArray &AXml, const QStringList &AShared,
                                 const QString &AFileName, const std::vector<bool> &ADateStyles = {},
                                 const std::vector<int> &AStyleMap = {}, qint64 ACellsBefore = 0);
    // The content.xml part of an .ods file (also for fuzzing); AFileName names it in errors.
    void ReadOdsContentXml(const QByteArray &AXml, const QString &AFileName);

    // The value separator and quote of delimited text files, for the whole process: ";" and '"'
    // until set.
    static QChar CsvSeparator();
    static QChar CsvQuote();
    static void SetCsvSeparator(QChar ASeparator);
    static void SetCsvQuote(QChar AQuote);

private:
    void ReadOdsContent(const QByteArray &AXml, const QString &AFileName);
    void ReadXls(const QString &AFileName);
    void ReadCsv(const QByteArray &AData, const QString &ASheetName, QChar ASeparator, QChar AQuote);

    std::vector<std::unique_ptr<TWbSheet>> FSheets;
    std::vector<TWbStyle> FStyles;
    int FActive = 0;
};

namespace Workbook {
// A number as a spreadsheet shows it by default: no exponent for ordinary values, no trailing
// zeros.
QString NumberText(double AValue);
// A date-time as the sheets show it: "dd/MM/yyyy", with " hh:mm:ss" when it has a time.
QString DateText(const QDateTime &AValue);
// Days since 1899-12-30 (the spreadsheets' serial dates) and back.
QDateTime FromSerial(double ASerial);
double ToSerial(const QDateTime &AValue);
// The text a value shows by default.
QString ValueText(const QVariant &AValue);
// "B12" → row 11, column 1; false when not a reference.
bool ParseReference(QStringView ARef, int &ARow, int &ACol);
// The last cell a sheet may hold, XFD1048576.
constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;
// What a reader may expand a workbook to in memory: its cells, the empty ones before the last cell
// of each row included (they take as much room), some 4 million at the size of one cell (about
// 256 MB) - ten times a large import. A file that would make more is refused before they are
// made, however few bytes its repeats take.
constexpr qint64 MaxCells = 4 * 1024 * 1024;
constexpr qint64 MaxCellBytes = MaxCells * qint64(sizeof(TWbCell));
// The longest text of a cell (what the spreadsheets themselves hold).
constexpr qsizetype MaxCellText = 32767;
} // namespace Workbook
