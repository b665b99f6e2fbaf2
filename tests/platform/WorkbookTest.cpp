// Workbooks: what the layer writes reads back cell by cell in each format (values, texts,
// styles, sheets), files written by other tools (openpyxl, odfpy, xlwt from Debian) read as their
// writer meant them, delimited text follows the process-wide separator and quote, and .xls is
// refused for writing.
#include "platform/workbook/Workbook.h"
#include "platform/Exception.h"
#include "platform/workbook/WorkbookZip.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a Python writer of a workbook; the test fails (never skips) when the Debian package is
// missing, so that CI always reads these files.
void WbPython(const QString &AScript) {
    // The script is passed as one argument after -c, without a shell, so its quotes, line ends and
    // accents reach Python as they stand.
    QProcess p;
    // Debian's interpreter, whose packages hold the writers (another python3 may come first in PATH)
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), AScript});
    // The limit is 60 seconds; an interpreter that cannot be started also ends up here as false.
    // ASSERT returns from WbPython alone, not from the test that called it, so that test goes on
    // and meets the absent file when it loads it.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Restores the delimited-text settings a test changed.
struct WbCsvSettings {
    // The member initialisers take the settings when the guard is built, so it must be declared
    // before the first change. The destructor puts them back on each way out of the test, a failed
    // ASSERT included; otherwise the process-wide values would leak into the tests that run after
    // it.
    QChar Sep = TWorkbook::CsvSeparator(), Quote = TWorkbook::CsvQuote();
    ~WbCsvSettings() {
        TWorkbook::SetCsvSeparator(Sep);
        TWorkbook::SetCsvQuote(Quote);
    }
};

// Gives a local-time QDateTime, midnight when no time is passed. The expected values go through
// the same function as the written ones, so both sides of a comparison use one time specification.
QDateTime WbDt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// A workbook of two sheets with every kind of value, a gap, a styled empty cell and styles.
void WbFill(TWorkbook &wb) {
    // The reference is last used before the second AddSheet below, so nothing here depends on it
    // staying valid once the workbook has grown.
    TWbSheet &a = wb.AddSheet(QStringLiteral("Tarifs"));
    TWbStyle rouge;
    rouge.Fill = QColor(QStringLiteral("#ff0000"));
    rouge.FontColor = QColor(QStringLiteral("#0000ff"));
    // Two separate bits, 1 | 8 = 9: a format that lost one edge, or turned the set into a plain
    // yes or no, would not read back as 9.
    rouge.Borders = 1 | 8;
    rouge.Align = Qt::AlignRight;
    const int st = wb.AddStyle(rouge);
    a.SetCell(0, 0, QStringLiteral("Désignation"), {}, st);
    a.SetCell(0, 1, QStringLiteral("Prix"));
    // Spaces at both ends are what XML formats lose first: OpenDocument collapses runs of blanks
    // in a paragraph unless they are written as elements. The test compares the whole text, so a
    // single lost space shows.
    a.SetCell(1, 0, QStringLiteral("  deux espaces  "));
    a.SetCell(1, 1, 1250.75);
    a.SetCell(1, 2, true);
    // The same day twice, at midnight and with a time: the cell at midnight must show the date
    // alone, and the next one must keep its seconds.
    a.SetCell(1, 3, WbDt(2025, 3, 1));
    a.SetCell(1, 4, WbDt(2025, 3, 1, 14, 30, 5));
    // Row 3 comes after row 1, so row 2 has no cell, and columns 0 to 4 of row 3 are gaps too. A
    // writer that skipped gaps without counting them would move this text up or to the left.
    a.SetCell(3, 5, QStringLiteral("loin\nsur deux lignes"));
    TWbSheet &b = wb.AddSheet(QStringLiteral("Autre"));
    b.SetCell(0, 0, -3.0);
    // Index 1 is not the first sheet, so a reader that simply starts on the first one is told
    // apart from a reader that restores the choice.
    wb.SetActiveSheet(1);
}

TEST(Workbook, WhatTheLayerWritesReadsBackCellByCell) {
    QTemporaryDir dir;
    for (const char *ext : {"xlsx", "ods"}) {
        SCOPED_TRACE(ext);
        TWorkbook wb;
        WbFill(wb);
        const QString f = dir.filePath(QStringLiteral("t.") + QLatin1String(ext));
        wb.SaveToFile(f);
        // A fresh workbook does the reading, so a value can only come from the file and not from
        // what wb still holds.
        TWorkbook r;
        r.LoadFromFile(f);
        // ASSERT and not EXPECT: the lines below dereference Sheet(0) and Sheet(1), which need
        // both sheets to be there.
        ASSERT_EQ(r.SheetCount(), 2);
        EXPECT_EQ(r.Sheet(0)->Name(), QStringLiteral("Tarifs"));
        EXPECT_EQ(r.Sheet(1)->Name(), QStringLiteral("Autre"));
        // The sheet was written as "Tarifs" and is asked for as "tarifs": the lookup by name
        // ignores case, while Name() gives back the written spelling.
        const TWbSheet &a = *r.SheetByName(QStringLiteral("tarifs"));
        // The count is the last used row index plus one: the cell at (3, 5) gives 3 + 1 = 4,
        // although row 2 holds nothing.
        EXPECT_EQ(a.RowCount(), 4) << "the empty row 2 counts";
        EXPECT_EQ(a.Value(0, 0), QVariant(QStringLiteral("Désignation")));
        EXPECT_EQ(a.Value(1, 0), QVariant(QStringLiteral("  deux espaces  ")));
        EXPECT_EQ(a.Value(1, 1), QVariant(1250.75));
        // Text is the display form of the typed value: a point as decimal mark and no grouping of
        // thousands, VRAI for a boolean, and day/month/year for a date.
        EXPECT_EQ(a.Text(1, 1), QStringLiteral("1250.75"));
        EXPECT_EQ(a.Value(1, 2), QVariant(true));
        EXPECT_EQ(a.Text(1, 2), QStringLiteral("VRAI"));
        EXPECT_EQ(a.Value(1, 3), QVariant(WbDt(2025, 3, 1)));
        EXPECT_EQ(a.Text(1, 3), QStringLiteral("01/03/2025"));
        EXPECT_EQ(a.Value(1, 4), QVariant(WbDt(2025, 3, 1, 14, 30, 5)));
        EXPECT_EQ(a.CellCount(2), 0);
        EXPECT_EQ(a.Text(3, 5), QStringLiteral("loin\nsur deux lignes"));
        EXPECT_EQ(r.Sheet(1)->Value(0, 0), QVariant(-3.0));
        // Style is an index into the style table of the workbook that was read, so it is looked up
        // in r.Styles(). The number AddStyle gave in WbFill belongs to wb and need not be the same
        // here. at() throws on an index outside the table.
        const TWbStyle &s = r.Styles().at(size_t(a.Cell(0, 0)->Style));
        EXPECT_EQ(s.Fill, QColor(QStringLiteral("#ff0000")));
        EXPECT_EQ(s.FontColor, QColor(QStringLiteral("#0000ff")));
        EXPECT_EQ(s.Borders, 1 | 8);
        // The mask leaves out the vertical alignment bits, which a reader may set as well without
        // changing the horizontal choice being tested.
        EXPECT_EQ(s.Align & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // Index 0 is the style of a cell that was given none; the red style of its neighbour must
        // not spread to it.
        EXPECT_EQ(a.Cell(0, 1)->Style, 0);
    }
    // .xlsx keeps the active sheet
    TWorkbook wb;
    WbFill(wb);
    wb.SaveToFile(dir.filePath(QStringLiteral("a.xlsx")));
    TWorkbook r;
    r.LoadFromFile(dir.filePath(QStringLiteral("a.xlsx")));
    EXPECT_EQ(r.ActiveSheet(), 1);
}

TEST(Workbook, XlsIsReadButNeverWritten) {
    QTemporaryDir dir;
    TWorkbook wb;
    WbFill(wb);
    const QString f = dir.filePath(QStringLiteral("t.xls"));
    // Written as try and catch because the message itself is compared, which EXPECT_THROW cannot
    // do. ADD_FAILURE covers the case where nothing is thrown.
    try {
        wb.SaveToFile(f);
        ADD_FAILURE() << "xls written";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Enregistrement au format .xls non pris en charge"));
    }
    // The refusal must come before the file is created: an empty .xls left behind would look like
    // a successful save.
    EXPECT_FALSE(QFile::exists(f));
}

TEST(Workbook, FilesOfOtherWritersReadAsTheyMeantThem) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("o.xlsx"));
    const QString ods = dir.filePath(QStringLiteral("o.ods"));
    const QString xls = dir.filePath(QStringLiteral("o.xls"));
    // arg() puts the path in place of %1, inside a raw Python string so that a backslash in it is
    // not an escape. Cell A3 is an integer and D3 a date without time, with a gap between them;
    // the sheet 'Vide' has no cell at all.
    WbPython(QStringLiteral("import datetime, openpyxl\n"
                            "from openpyxl.styles import PatternFill, Font, Alignment, Border, Side\n"
                            "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Clients'\n"
                            "ws['A1'] = 'Nom'; ws['B1'] = 'Solde'; ws['C1'] = 'Payé'; ws['D1'] = 'Le'\n"
                            "ws['A2'] = 'Société Émir'; ws['B2'] = 1500.5; ws['C2'] = True\n"
                            "ws['D2'] = datetime.datetime(2024, 12, 31, 8, 15)\n"
                            "ws['A3'] = 42; ws['D3'] = datetime.date(2024, 2, 29)\n"
                            "ws['A1'].fill = PatternFill('solid', fgColor='FFFF00')\n"
                            "ws['A1'].font = Font(color='00FF00')\n"
                            "ws['A1'].alignment = Alignment(horizontal='center')\n"
                            "ws['A1'].border = Border(top=Side(style='thin'))\n"
                            "wb.create_sheet('Vide')\n"
                            "wb.save(r'%1')\n")
                 .arg(xlsx));
    // The script leans on repeat counts: one row element stands for three empty rows, one cell for
    // two x, and the last element for 1,048,000 filler rows of 1024 empty cells. The date cell
    // shows '31/12/24' but carries a full date and time as its value, so a reader that took the
    // displayed text would lose 08:15.
    WbPython(QStringLiteral(
                 "from odf.opendocument import OpenDocumentSpreadsheet\n"
                 "from odf.table import Table, TableRow, TableCell\n"
                 "from odf.text import P\n"
                 "doc = OpenDocumentSpreadsheet(); t = Table(name='Clients')\n"
                 "def row(cells, repeat=1):\n"
                 "    r = TableRow(numberrowsrepeated=repeat) if repeat > 1 else TableRow()\n"
                 "    for c in cells: r.addElement(c)\n"
                 "    t.addElement(r)\n"
                 "def s(v, rep=1):\n"
                 "    c = TableCell(valuetype='string', numbercolumnsrepeated=rep) if rep > 1 else "
                 "TableCell(valuetype='string')\n"
                 "    c.addElement(P(text=v)); return c\n"
                 "def f(v):\n"
                 "    c = TableCell(valuetype='float', value=v); c.addElement(P(text=str(v))); return c\n"
                 "row([s('Nom'), s('Solde'), s('Payé'), s('Le')])\n"
                 "b = TableCell(valuetype='boolean', booleanvalue='true'); b.addElement(P(text='VRAI'))\n"
                 "d = TableCell(valuetype='date', datevalue='2024-12-31T08:15:00'); "
                 "d.addElement(P(text='31/12/24'))\n"
                 "row([s('Société Émir'), f(1500.5), b, d])\n"
                 "row([TableCell()], 3)\n"
                 "row([s('x', 2), TableCell(numbercolumnsrepeated=1000)])\n"
                 "row([TableCell(numbercolumnsrepeated=1024)], 1048000)\n"
                 "doc.spreadsheet.addElement(t); doc.save(r'%1')\n")
                 .arg(ods));
    // An .xls date is stored as a plain number and only its number format marks it as a date.
    // Without the DD/MM/YYYY format the cell would read as a number.
    WbPython(QStringLiteral(
                 "import datetime, xlwt\n"
                 "wb = xlwt.Workbook(); ws = wb.add_sheet('Clients'); wb.add_sheet('Vide')\n"
                 "ws.write(0, 0, 'Nom'); ws.write(0, 1, 'Solde')\n"
                 "ws.write(1, 0, 'Société Émir'); ws.write(1, 1, 1500.5); ws.write(1, 2, True)\n"
                 "ws.write(1, 3, datetime.date(2024, 12, 31), xlwt.easyxf(num_format_str='DD/MM/YYYY'))\n"
                 "ws.write(2, 0, 42)\n"
                 "wb.save(r'%1')\n")
                 .arg(xls));

    TWorkbook x;
    x.LoadFromFile(xlsx);
    ASSERT_EQ(x.SheetCount(), 2);
    const TWbSheet &c = *x.Sheet(0);
    EXPECT_EQ(c.Name(), QStringLiteral("Clients"));
    EXPECT_EQ(c.Value(1, 0), QVariant(QStringLiteral("Société Émir")));
    EXPECT_EQ(c.Value(1, 1), QVariant(1500.5));
    EXPECT_EQ(c.Value(1, 2), QVariant(true));
    EXPECT_EQ(c.Value(1, 3), QVariant(WbDt(2024, 12, 31, 8, 15)));
    // The time was given as 08:15 without seconds; a value that is not at midnight is shown with
    // its time down to the seconds.
    EXPECT_EQ(c.Text(1, 3), QStringLiteral("31/12/2024 08:15:00"));
    EXPECT_EQ(c.Value(2, 3), QVariant(WbDt(2024, 2, 29)));
    EXPECT_EQ(c.Text(2, 0), QStringLiteral("42"));
    const TWbStyle &st = x.Styles().at(size_t(c.Cell(0, 0)->Style));
    // openpyxl writes a six-digit colour with 00 in front as its alpha part. The expected QColor
    // is opaque, so the reader has to drop that part instead of making the colour transparent.
    EXPECT_EQ(st.Fill, QColor(QStringLiteral("#ffff00")));
    EXPECT_EQ(st.FontColor, QColor(QStringLiteral("#00ff00")));
    EXPECT_EQ(st.Align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The thin top edge alone gives bit 2, which sits between the two bits WbFill uses.
    EXPECT_EQ(st.Borders, 2);
    // A sheet without cells still counts as a sheet, with no row.
    EXPECT_EQ(x.Sheet(1)->RowCount(), 0);

    TWorkbook o;
    o.LoadFromFile(ods);
    ASSERT_EQ(o.SheetCount(), 1);
    const TWbSheet &oc = *o.Sheet(0);
    EXPECT_EQ(oc.Value(1, 0), QVariant(QStringLiteral("Société Émir")));
    EXPECT_EQ(oc.Value(1, 1), QVariant(1500.5));
    EXPECT_EQ(oc.Value(1, 2), QVariant(true));
    EXPECT_EQ(oc.Value(1, 3), QVariant(WbDt(2024, 12, 31, 8, 15)));
    // The heading, the data row, three empty rows and the row of x make 1 + 1 + 3 + 1 = 6. The
    // empty rows count because a filled row follows them; the 1,048,000 after it are followed by
    // nothing.
    EXPECT_EQ(oc.RowCount(), 6) << "three empty rows, then the repeated cells; the filler rows are none";
    EXPECT_EQ(oc.CellCount(5), 2) << "the trailing empty cells only fill the row";
    EXPECT_EQ(oc.Text(5, 1), QStringLiteral("x"));

    TWorkbook l;
    l.LoadFromFile(xls);
    ASSERT_EQ(l.SheetCount(), 2);
    const TWbSheet &lc = *l.Sheet(0);
    EXPECT_EQ(lc.Name(), QStringLiteral("Clients"));
    EXPECT_EQ(lc.Value(1, 0), QVariant(QStringLiteral("Société Émir")));
    EXPECT_EQ(lc.Value(1, 1), QVariant(1500.5));
    EXPECT_EQ(lc.Value(1, 3), QVariant(WbDt(2024, 12, 31)));
    EXPECT_EQ(lc.Text(2, 0), QStringLiteral("42"));
}

TEST(Workbook, DelimitedTextFollowsTheProcessSettings) {
    WbCsvSettings garde;
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("t.csv"));
    TWorkbook wb;
    TWbSheet &s = wb.AddSheet(QStringLiteral("t"));
    s.SetCell(0, 0, QStringLiteral("a|b"));
    s.SetCell(0, 1, QStringLiteral("dit 'x'"));
    s.SetCell(1, 0, 2.5);
    // The settings belong to the class and not to a workbook, so they are changed after filling
    // but before saving, and then hold for both wb and r.
    TWorkbook::SetCsvSeparator(QLatin1Char('|'));
    TWorkbook::SetCsvQuote(QLatin1Char('\''));
    wb.SaveToFile(f);
    QFile in(f);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Traced by bytes: the UTF-8 mark comes first. The first field is quoted because it holds the
    // separator, the second because it holds the quote, which is doubled inside: dit 'x' becomes
    // 'dit ''x'''. The number stays bare with a point. Each row ends in CR LF, and the short
    // second row gets no trailing separator.
    EXPECT_EQ(in.readAll(), QByteArray("\xEF\xBB\xBF'a|b'|'dit ''x'''\r\n2.5\r\n"));
    TWorkbook r;
    r.LoadFromFile(f);
    EXPECT_EQ(r.Sheet(0)->Text(0, 0), QStringLiteral("a|b"));
    EXPECT_EQ(r.Sheet(0)->Text(0, 1), QStringLiteral("dit 'x'"));
    // the same file under the defaults is one column
    TWorkbook::SetCsvSeparator(QChar());
    // A null QChar stands for the default, as the two checks below show: semicolon and double
    // quote.
    TWorkbook::SetCsvQuote(QChar());
    EXPECT_EQ(TWorkbook::CsvSeparator(), QLatin1Char(';'));
    EXPECT_EQ(TWorkbook::CsvQuote(), QLatin1Char('"'));
    r.LoadFromFile(f);
    // Loading again replaces what r held. The line has no semicolon and the single quote is now an
    // ordinary character, so the whole line, doubled quotes included, is one field.
    EXPECT_EQ(r.Sheet(0)->Text(0, 0), QStringLiteral("'a|b'|'dit ''x'''"));
}

TEST(Workbook, SortKeepsNumbersBeforeTextsAndEmptyCellsLast) {
    TWbSheet s(QStringLiteral("s"));
    const QVariantList col{
        QStringLiteral("Nom"), QStringLiteral("b"), 10.0, QVariant(), QStringLiteral("A"), 2.0};
    for (int r = 0; r < col.size(); ++r) {
        // The null entry is row 3. Its key cell is left out altogether, while column 1 is still
        // written, so the row exists and has to be placed by the sort.
        if (!col[r].isNull())
            s.SetCell(r, 0, col[r]);
        s.SetCell(r, 1, double(r));
    }
    s.SortRows(1, 1, {0}, true);
    QStringList order;
    for (int r = 0; r < s.RowCount(); ++r)
        order << s.Text(r, 0) + QLatin1Char('/') + s.Text(r, 1);
    // Column 1 holds the original row number, which proves that whole rows move and not just the
    // key column. Numbers are compared as numbers, 2 before 10, where text order would put "10"
    // first. The heading in row 0 stays where it is.
    EXPECT_EQ(order, (QStringList{"Nom/0", "2/5", "10/2", "A/4", "b/1", "/3"}));
    s.SortRows(1, 1, {0}, false);
    order.clear();
    for (int r = 0; r < s.RowCount(); ++r)
        order << s.Text(r, 0);
    // Descending order reverses numbers and texts together, so texts now come before numbers. The
    // empty key is left out of the reversal and stays last.
    EXPECT_EQ(order, (QStringList{"Nom", "b", "A", "10", "2", ""}));
}

} // namespace

// Small hand-made files whose repeats or far cells expand to more than a workbook may hold are
// refused before they are expanded, with a French message naming the file; repeats of any size
// are counted without overflow, and a run of empty cells inside a row keeps the cells after it in
// their columns.
TEST(Workbook, FilesThatExpandBeyondWhatASheetHoldsAreRefused) {
    QTemporaryDir dir;
    const QByteArray odsDebut =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"F\">";
    const QByteArray odsFin = "</table:table></office:spreadsheet></office:body></office:document-content>";
    QByteArray larges = "<worksheet><sheetData>";
    // XFD is column 16,384, the last one of an .xlsx sheet (24 × 676 + 6 × 26 + 4). Each row holds
    // a single cell, but rows filled up to it would make 300 × 16,384 = 4,915,200 cells. arg()
    // replaces both %1 in the text with the row number.
    for (int i = 1; i <= 300; ++i)
        larges += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(i).toUtf8();
    larges += "</sheetData></worksheet>";
    // The first case asks for 1,000,000 × 1000 = 1,000,000,000 cells. In the second, two repeats
    // of 2,147,483,647 empty rows add up to 4,294,967,294, which no 32-bit signed counter can
    // hold; a wrapped sum could place the last cell on a valid row.
    const struct {
        const char *nom;
        // The column case repeats a cell 99,999,999,999 times, a count that is itself too big for
        // 32 bits. The text case asks for 2,000,000,000 spaces in one cell, to be refused from the
        // count and not after building the string.
        QByteArray contenu; // content.xml of an .ods file, or the sheet of an .xlsx one
        // The null case, gap.ods, guards against refusing too much: 1000 rows of 302 cells,
        // 302,000 in all, must still load.
        const char *refus;  // nullptr: read
    } cas[] = {
        {"repeats.ods",
         "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
         "table:number-columns-repeated=\"1000\" office:value-type=\"float\" office:value=\"1\"/>"
         "</table:table-row>",
         "ne tient pas en mémoire"},
        {"rows.ods",
         "<table:table-row table:number-rows-repeated=\"2147483647\"><table:table-cell/></table:table-row>"
         "<table:table-row table:number-rows-repeated=\"2147483647\"><table:table-cell/></table:table-row>"
         "<table:table-row><table:table-cell office:value-type=\"float\" "
         "office:value=\"1\"/></table:table-row>",
         "dépasse la dernière ligne d'une feuille"},
        {"columns.ods",
         "<table:table-row><table:table-cell table:number-columns-repeated=\"99999999999\" "
         "office:value-type=\"float\" office:value=\"1\"/></table:table-row>",
         "dépasse la dernière colonne d'une feuille"},
        {"spaces.ods",
         "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>x<text:s "
         "text:c=\"2000000000\"/></text:p></table:table-cell></table:table-row>",
         "le texte d'une cellule dépasse 32\u202f767 caractères"},
        {"gap.ods",
         "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell "
         "office:value-type=\"string\">"
         "<text:p>a</text:p></table:table-cell><table:table-cell table:number-columns-repeated=\"300\"/>"
         "<table:table-cell office:value-type=\"string\"><text:p>b</text:p></table:table-cell>"
         "<table:table-cell table:number-columns-repeated=\"16000\"/></table:table-row>",
         nullptr},
        {"wide.xlsx", larges, "ne tient pas en mémoire"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString fichier = dir.filePath(QString::fromLatin1(c.nom));
        const bool ods = fichier.endsWith(QLatin1String(".ods"));
        {
            // The block ends the writer's life before the file is measured and read; Close has by
            // then finished the archive.
            TWbZipWriter zip(fichier);
            if (ods) {
                // An OpenDocument package has its mimetype entry first, so the order of these two
                // calls matters.
                zip.Add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", true);
                zip.Add(QStringLiteral("content.xml"), odsDebut + c.contenu + odsFin);
            } else {
                zip.Add(
                    QStringLiteral("xl/workbook.xml"),
                    "<workbook><sheets><sheet name=\"F\" r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>");
                // The sheet is reached in steps: its r:id is rId1, which this entry turns into a
                // target relative to the xl folder, where the next entry puts it.
                zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"),
                        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                        "</Relationships>");
                zip.Add(QStringLiteral("xl/worksheets/sheet1.xml"), c.contenu);
            }
            zip.Close();
        }
        // Shows that the danger lies in the counts and not in the size of the file: a limit on
        // file size would let all of these through.
        EXPECT_LT(QFileInfo(fichier).size(), 30000);
        TWorkbook wb;
        if (!c.refus) {
            ASSERT_NO_THROW(wb.LoadFromFile(fichier));
            const TWbSheet &s = *wb.Sheet(0);
            EXPECT_EQ(s.RowCount(), 1000);
            // One a, 300 empty cells and one b make 302, so b is at index 301. The 16,000 empty
            // cells after it add nothing. The last row, 999, is looked at because it comes from
            // the repeat.
            EXPECT_EQ(s.CellCount(999), 302) << "the trailing empty cells only fill the row";
            EXPECT_EQ(s.Text(999, 301), QStringLiteral("b")) << "the empty cells before it keep its column";
            continue;
        }
        try {
            wb.LoadFromFile(fichier);
            ADD_FAILURE() << "read";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible de lire le fichier \"") + fichier))
                << e.Message().toStdString();
            // The expected texts hold accents and a narrow no-break space as UTF-8 bytes, hence
            // fromUtf8 here, while the plain ASCII names above can go through fromLatin1.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.refus))) << e.Message().toStdString();
        }
        EXPECT_EQ(wb.SheetCount(), 0) << "nothing half read is left";
    }
}
