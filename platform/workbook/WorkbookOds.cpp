// .ods workbooks: content.xml read and written with the XML stream classes. Repeated rows and
// cells are expanded, except the trailing empty ones a writer uses to fill the sheet to its end;
// what they expand to is counted before it is made (Workbook::MaxCells).
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookZip.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace {
// Turns the content.xml of an .ods package into sheets, cells and styles, and writes a workbook
// back as such a package. Loading runs from LoadOds, which takes the part out of the zip, through
// ReadOdsContentXml, which empties the workbook, to ReadOdsContent, a single forward pass over the
// XML. OdsCellText shares that pass's reader and moves it to the end of the cell, so the cell's
// attributes have to be taken before it runs. Styles are gathered by name ahead of the tables that
// use them, and become workbook indexes when a cell needs them. SaveOds does the reverse, naming
// each style after its index. Names are qualified by these namespace URIs, so a file may use
// whatever prefixes it likes.
const QString OdsTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString OdsOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString OdsTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString OdsStyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString OdsFoNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// "PT13H05M00S" → the time of day as a date-time on the serial's day 0.
QDateTime OdsTime(QStringView AText) {
    static const QRegularExpression re(
        QStringLiteral(R"(^-?P(?:(\d+)D)?T(?:(\d+)H)?(?:(\d+)M)?(?:([\d.]+)S)?$)"));
    const auto m = re.match(AText);
    if (!m.hasMatch())
        return QDateTime();
    // For PT13H05M00S: 13 * 3600 + 5 * 60 = 47100 seconds, or about 0.545 of a day. Hours may
    // exceed 23: PT30H gives 1.25, which is 6:00 on the day after day 0.
    const double secs = m.captured(1).toDouble() * 86400 + m.captured(2).toDouble() * 3600 +
                        m.captured(3).toDouble() * 60 + m.captured(4).toDouble();
    return Workbook::FromSerial(secs / 86400.0);
}

// Ends the read by an exception, so callers need no return after it. The limit is shown with
// French digit grouping.
[[noreturn]] void CellTooLong(const QString &AFileName) {
    Workbook::Unreadable(AFileName,
                         QStringLiteral("le texte d'une cellule dépasse %1 caractères")
                             .arg(QLocale(QLocale::French).toString(qint64(Workbook::MaxCellText))));
}

// A count of repeats as the file gives it (any number), at least 1.
qint64 OdsRepeat(const QXmlStreamAttributes &a, const char *AName) {
    // A missing, unreadable, zero or negative count becomes 1, and so does one too large for 64
    // bits, since toLongLong answers 0 for it. There is no upper bound here: callers must cap the
    // result before they add to it or allocate from it.
    return std::max<qint64>(1, a.value(OdsTableNs, QString::fromLatin1(AName)).toLongLong());
}

// The text of a cell, one per line, spaces and tabs expanded.
QString OdsCellText(QXmlStreamReader &x, const QString &AFileName) {
    // Expects the reader on the cell's start tag and leaves it on the matching end tag, even when
    // the cell is empty. The row loop relies on this to find the next cell.
    QString text;
    int paragraphs = 0;
    // Open elements, counting the cell itself as 1. A paragraph is at 2 and a span inside it at 3;
    // the loop stops when the cell's own end tag brings the count to 0.
    int depth = 1;
    while (!x.atEnd() && depth > 0) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (x.namespaceUri() == OdsTextNs) {
                if (x.name() == u"p" && paragraphs++ > 0)
                    text += QLatin1Char('\n');
                else if (x.name() == u"s") {
                    const qint64 n = std::max<qint64>(
                        1, x.attributes().value(OdsTextNs, QStringLiteral("c")).toLongLong());
                    // Compared before the spaces are made, because the count comes from the file
                    // and could ask for any amount of memory. With 32,760 characters already read,
                    // 7 more spaces pass and 8 are refused. The check at the end of each turn
                    // keeps the subtraction from going negative.
                    if (n > Workbook::MaxCellText - text.size())
                        CellTooLong(AFileName);
                    text += QString(qsizetype(n), QLatin1Char(' '));
                } else if (x.name() == u"tab")
                    text += QLatin1Char('\t');
                else if (x.name() == u"line-break")
                    text += QLatin1Char('\n');
            } else if (x.namespaceUri() == OdsOfficeNs && x.name() == u"annotation") {
                x.skipCurrentElement(); // comments are not the cell's text
                // The skip consumed the annotation's end tag, so the loop will not see it; this
                // undoes the increment made at its start tag. Without it the loop would run on
                // past the end of the cell.
                --depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        } else if (x.isCharacters() && depth >= 2) {
            // Characters at depth 1 are the indentation between the cell's child elements, not
            // text, and are left out.
            text += x.text();
        }
        if (text.size() > Workbook::MaxCellText)
            CellTooLong(AFileName);
    }
    return text;
}
} // namespace

void TWorkbook::LoadOds(const QString &AFileName) {
    Clear();
    Workbook::Read(
        AFileName,
        [&] {
            // Only content.xml is opened, so a cell whose style is defined in another part of the
            // package keeps the default style.
            TWbZipReader zip(AFileName, QStringLiteral("ods"));
            ReadOdsContentXml(zip.Part(QStringLiteral("content.xml"), true), AFileName);
        },
        [this] { Clear(); });
}

// Entry point for both LoadOds and callers that already hold the XML. The workbook is emptied
// first because reading appends sheets: without that, a second load would add to the first.
void TWorkbook::ReadOdsContentXml(const QByteArray &AXml, const QString &AFileName) {
    Clear();
    Workbook::Read(
        AFileName, [&] { ReadOdsContent(AXml, AFileName); }, [this] { Clear(); });
}

// Each turn of the outer loop handles one event: a style, one of its properties, a table or a row.
// A row is read whole by the inner loop, which builds its cells once and then copies them as often
// as the row repeats. Sheets are filled as the pass goes, so an error found late leaves partly
// read sheets behind for the caller's Clear.
void TWorkbook::ReadOdsContent(const QByteArray &AXml, const QString &AFileName) {
    QXmlStreamReader x(AXml);
    TWbSheet *sheet = nullptr;
    // Rows and repeats in 64 bits: a file may give any count, the sheet's end refuses it.
    qint64 row = 0;
    // Stops at MaxRows + 1 instead of overflowing. From row 10, a repeat of 9,000,000,000 gives
    // 1,048,577, and any later row with cells is then refused. Comparing with the room left,
    // rather than with the sum, keeps the test itself from overflowing.
    const auto advance = [&row](qint64 ARepeat) {
        row = ARepeat > Workbook::MaxRows - row ? Workbook::MaxRows + 1 : row + ARepeat;
    };
    // Declared outside the table loop, so all the sheets of the file draw on one allowance.
    Workbook::TWbCellBudget budget(AFileName);
    // Styles of cells: fill, font colour, borders and alignment by style name.
    QHash<QString, TWbStyle> styles;
    // Not empty only while inside a named table-cell style. The property branches test it, so the
    // properties of column, row or text styles are not taken for a cell's.
    QString styleName;
    TWbStyle style;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement()) {
            if (x.namespaceUri() == OdsStyleNs && x.name() == u"style" && !styleName.isEmpty()) {
                // Stored at the end tag, once the child elements have filled in the style.
                styles.insert(styleName, style);
                styleName.clear();
            } else if (x.namespaceUri() == OdsTableNs && x.name() == u"table" && sheet) {
                // the trailing empty rows a writer fills the sheet with are no rows
                auto &rows = sheet->Rows();
                while (!rows.empty() && rows.back().empty())
                    rows.pop_back();
                sheet = nullptr;
            }
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.namespaceUri() == OdsStyleNs) {
            if (x.name() == u"style" && a.value(OdsStyleNs, QStringLiteral("family")) == u"table-cell") {
                styleName = a.value(OdsStyleNs, QStringLiteral("name")).toString();
                style = TWbStyle();
            } else if (!styleName.isEmpty() && x.name() == u"table-cell-properties") {
                const QStringView bg = a.value(OdsFoNs, QStringLiteral("background-color"));
                if (bg.startsWith(u'#'))
                    style.Fill = QColor(bg.toString());
                const QStringView all = a.value(OdsFoNs, QStringLiteral("border"));
                const auto side = [&](const char *AName, int ABit) {
                    const QStringView v = a.value(OdsFoNs, QString::fromLatin1(AName));
                    if (!v.isEmpty() && v != u"none")
                        style.Borders |= ABit;
                };
                // The shorthand sets all four sides (1 + 2 + 4 + 8 = 15); the separate attributes
                // below add theirs to it.
                if (!all.isEmpty() && all != u"none")
                    style.Borders = 15;
                side("border-left", 1);
                side("border-top", 2);
                side("border-right", 4);
                side("border-bottom", 8);
            } else if (!styleName.isEmpty() && x.name() == u"text-properties") {
                const QStringView c = a.value(OdsFoNs, QStringLiteral("color"));
                // Black is left as the default font colour, so a style that only says "black text"
                // still equals the default style and takes no index.
                if (c.startsWith(u'#') && c != u"#000000")
                    style.FontColor = QColor(c.toString());
            } else if (!styleName.isEmpty() && x.name() == u"paragraph-properties") {
                const QStringView al = a.value(OdsFoNs, QStringLiteral("text-align"));
                if (al == u"center")
                    style.Align |= Qt::AlignHCenter;
                else if (al == u"end" || al == u"right")
                    style.Align |= Qt::AlignRight;
                else if (al == u"start" || al == u"left")
                    style.Align |= Qt::AlignLeft;
                else if (al == u"justify")
                    style.Align |= Qt::AlignJustify;
            }
            continue;
        }
        if (x.namespaceUri() != OdsTableNs)
            continue;
        if (x.name() == u"table") {
            // The sheet is held through a unique_ptr in FSheets, so this pointer stays good if the
            // vector grows. It is reset at the table's end tag, and rows met outside a table are
            // ignored.
            sheet = &AddSheet(a.value(OdsTableNs, QStringLiteral("name")).toString());
            row = 0;
        } else if (x.name() == u"table-row" && sheet) {
            const qint64 repeat = OdsRepeat(a, "number-rows-repeated");
            std::vector<TWbCell> cells;
            // A run of empty cells is placed when a cell follows it; at the row's end it only
            // filled the sheet.
            qint64 blanks = 0;
            while (!x.atEnd()) {
                x.readNext();
                // A table nested in a cell cannot end the row early: OdsCellText has already
                // consumed everything inside the cell.
                if (x.isEndElement() && x.name() == u"table-row")
                    break;
                if (!x.isStartElement() || x.namespaceUri() != OdsTableNs ||
                    (x.name() != u"table-cell" && x.name() != u"covered-table-cell"))
                    continue;
                const QXmlStreamAttributes ca = x.attributes();
                const qint64 times = OdsRepeat(ca, "number-columns-repeated");
                const QStringView type = ca.value(OdsOfficeNs, QStringLiteral("value-type"));
                const QString styleOf = ca.value(OdsTableNs, QStringLiteral("style-name")).toString();
                TWbCell cell;
                // Called for every cell whatever its type, because it is also what moves the
                // reader past the cell. The attributes in ca were copied out beforehand and stay
                // usable after it.
                const QString text = OdsCellText(x, AFileName);
                if (type == u"float" || type == u"percentage" || type == u"currency") {
                    cell.Value = ca.value(OdsOfficeNs, QStringLiteral("value")).toDouble();
                } else if (type == u"date") {
                    const QString v = ca.value(OdsOfficeNs, QStringLiteral("date-value")).toString();
                    // When the whole value does not parse, its first ten characters are tried as a
                    // date at midnight; if that fails too, the cell keeps its displayed text.
                    QDateTime d = QDateTime::fromString(v, Qt::ISODateWithMs);
                    if (!d.isValid())
                        d = QDateTime(QDate::fromString(v.left(10), Qt::ISODate), QTime(0, 0));
                    // Rebuilt from its date and time alone, which drops a zone or offset: 10:00
                    // with a "Z" stays 10:00 on the clock.
                    cell.Value = d.isValid() ? QVariant(QDateTime(d.date(), d.time())) : QVariant(text);
                } else if (type == u"time") {
                    const QDateTime t = OdsTime(ca.value(OdsOfficeNs, QStringLiteral("time-value")));
                    cell.Value = t.isValid() ? QVariant(t) : QVariant(text);
                } else if (type == u"boolean") {
                    cell.Value = ca.value(OdsOfficeNs, QStringLiteral("boolean-value")) == u"true";
                } else if (!text.isEmpty()) {
                    cell.Value = text;
                }
                // For numbers, dates, times and booleans the text is made anew from the value, so
                // the writer's own formatting is not kept: a percentage cell showing "25 %" has
                // the value 0.25 and that number's text.
                cell.Text = cell.Value.isNull()                         ? text
                            : cell.Value.typeId() == QMetaType::QString ? cell.Value.toString()
                                                                        : Workbook::ValueText(cell.Value);
                // Styles enter the workbook only when a cell uses them, and names that look the
                // same share one index. An unknown name leaves the cell at style 0.
                if (!styleOf.isEmpty() && styles.contains(styleOf) && !styles.value(styleOf).IsDefault())
                    cell.Style = AddStyle(styles.value(styleOf));
                if (cell.IsEmpty() && cell.Style == 0) {
                    // Both the count added and the total are capped, so the sum cannot overflow.
                    // The total may reach MaxCols + 1, one more than a row can hold, which makes
                    // the check below refuse any cell that follows. An empty cell with a visible
                    // style does not come here: it is kept as a cell.
                    blanks = std::min<qint64>(blanks + std::min<qint64>(times, Workbook::MaxCols),
                                              Workbook::MaxCols + 1);
                    continue;
                }
                // Checked before the row grows, so a huge repeat is refused without allocating.
                // The room left can be negative, and times is at least 1, so that case is refused
                // too.
                if (times > Workbook::MaxCols - qint64(cells.size()) - blanks)
                    Workbook::Unreadable(
                        AFileName, QStringLiteral("une ligne dépasse la dernière colonne d'une feuille"));
                // Puts the pending empty cells in place so that the new one lands in its own
                // column. After one cell and a run of 3 blanks, the row grows from 1 to 4 and the
                // next cell gets index 4, column E.
                cells.resize(cells.size() + size_t(blanks));
                blanks = 0;
                cells.insert(cells.end(), size_t(times), cell);
            }
            auto &rows = sheet->Rows();
            if (cells.empty()) {
                // empty rows count only when a row with cells follows
                advance(repeat);
                continue;
            }
            // Also catches a row counter already past the end: at 1,048,577 the room left is -1,
            // below any repeat.
            if (repeat > Workbook::MaxRows - row)
                Workbook::Unreadable(AFileName,
                                     QStringLiteral("la feuille dépasse la dernière ligne d'une feuille (%1)")
                                         .arg(Workbook::MaxRows));
            // at most 16,384 cells a row and a million rows: no overflow
            budget.Add(qint64(cells.size()) * repeat);
            // Creates the empty rows passed over since the last row with cells. If rows 0 and 1
            // hold cells and 3 empty rows follow, row is 5: the resize adds rows 2 to 4, and this
            // one goes in at 5. Each insertion leaves the size equal to row, so the resize never
            // cuts anything off.
            rows.resize(size_t(row));
            rows.insert(rows.end(), size_t(repeat), cells);
            advance(repeat);
        }
    }
    // The stream also reports its end after an XML error, which stops the inner loops as well, so
    // malformed or truncated content is detected here.
    if (x.hasError())
        Workbook::Unreadable(AFileName, x.errorString());
    // Well-formed XML that holds no table is refused here.
    if (FSheets.empty())
        Workbook::Unreadable(AFileName, QStringLiteral("le classeur n'a aucune feuille"));
    FActive = 0;
}

// Builds the whole content.xml in memory, then adds it to the package. The styles must come before
// the body, since ReadOdsContent looks them up as it meets the cells.
void TWorkbook::SaveOds(const QString &AFileName) const {
    TWbZipWriter zip(AFileName);
    // The OpenDocument package format wants this entry first, so that the file type can be told
    // from the first bytes.
    zip.Add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", true);
    zip.Add(QStringLiteral("META-INF/manifest.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
            "manifest:version=\"1.2\">"
            "<manifest:file-entry manifest:full-path=\"/\" "
            "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
            "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
            "</manifest:manifest>");
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before any element is started, the namespaces all go on the root, and the elements
    // below only use the prefixes.
    w.writeNamespace(OdsOfficeNs, QStringLiteral("office"));
    w.writeNamespace(OdsTableNs, QStringLiteral("table"));
    w.writeNamespace(OdsTextNs, QStringLiteral("text"));
    w.writeNamespace(OdsStyleNs, QStringLiteral("style"));
    w.writeNamespace(OdsFoNs, QStringLiteral("fo"));
    w.writeStartElement(OdsOfficeNs, QStringLiteral("document-content"));
    w.writeAttribute(OdsOfficeNs, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(OdsOfficeNs, QStringLiteral("automatic-styles"));
    // Index 0 is the default style and needs no definition. Style 3 is written as "ce3", the name
    // its cells build again from their own index.
    for (size_t i = 1; i < FStyles.size(); ++i) {
        const TWbStyle &s = FStyles[i];
        w.writeStartElement(OdsStyleNs, QStringLiteral("style"));
        w.writeAttribute(OdsStyleNs, QStringLiteral("name"), QStringLiteral("ce%1").arg(i));
        w.writeAttribute(OdsStyleNs, QStringLiteral("family"), QStringLiteral("table-cell"));
        // An element begun by writeEmptyElement stays open for attributes until the next element
        // is written, so the fill and borders must be written before the paragraph properties.
        w.writeEmptyElement(OdsStyleNs, QStringLiteral("table-cell-properties"));
        if (s.Fill.isValid())
            w.writeAttribute(OdsFoNs, QStringLiteral("background-color"), s.Fill.name());
        const std::pair<const char *, int> sides[] = {
            {"border-left", 1}, {"border-top", 2}, {"border-right", 4}, {"border-bottom", 8}};
        for (const auto &[name, bit] : sides)
            if (s.Borders & bit)
                w.writeAttribute(OdsFoNs, QString::fromLatin1(name), QStringLiteral("0.06pt solid #000000"));
        // Masks out the vertical flags, which would otherwise produce a text-align for a cell that
        // has no horizontal alignment. What is neither centred, right nor justified is written as
        // "start".
        const Qt::Alignment h = s.Align & Qt::AlignHorizontal_Mask;
        if (h) {
            w.writeEmptyElement(OdsStyleNs, QStringLiteral("paragraph-properties"));
            w.writeAttribute(OdsFoNs, QStringLiteral("text-align"),
                             h & Qt::AlignHCenter   ? QStringLiteral("center")
                             : h & Qt::AlignRight   ? QStringLiteral("end")
                             : h & Qt::AlignJustify ? QStringLiteral("justify")
                                                    : QStringLiteral("start"));
        }
        if (s.FontColor.isValid()) {
            w.writeEmptyElement(OdsStyleNs, QStringLiteral("text-properties"));
            w.writeAttribute(OdsFoNs, QStringLiteral("color"), s.FontColor.name());
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(OdsOfficeNs, QStringLiteral("body"));
    w.writeStartElement(OdsOfficeNs, QStringLiteral("spreadsheet"));
    // Stands in when the workbook has no sheet: the loop runs at least once, so the file holds one
    // table and ReadOdsContent will accept it.
    const TWbSheet empty(QStringLiteral("Feuille1"));
    for (int i = 0; i < std::max(1, SheetCount()); ++i) {
        const TWbSheet &s = Sheet(i) ? *Sheet(i) : empty;
        w.writeStartElement(OdsTableNs, QStringLiteral("table"));
        // An unnamed sheet is named by its position, counted from 1: the third becomes "Feuille3".
        w.writeAttribute(OdsTableNs, QStringLiteral("name"),
                         s.Name().isEmpty() ? QStringLiteral("Feuille%1").arg(i + 1) : s.Name());
        const int cols = s.ColCount();
        if (cols > 0) {
            w.writeEmptyElement(OdsTableNs, QStringLiteral("table-column"));
            w.writeAttribute(OdsTableNs, QStringLiteral("number-columns-repeated"), QString::number(cols));
        }
        for (const auto &row : s.Rows()) {
            w.writeStartElement(OdsTableNs, QStringLiteral("table-row"));
            // A table-row must hold at least one cell. On reading, this one counts as blank and
            // the row is empty again.
            if (row.empty())
                w.writeEmptyElement(OdsTableNs, QStringLiteral("table-cell"));
            for (const TWbCell &c : row) {
                w.writeStartElement(OdsTableNs, QStringLiteral("table-cell"));
                if (c.Style > 0)
                    w.writeAttribute(OdsTableNs, QStringLiteral("style-name"),
                                     QStringLiteral("ce%1").arg(c.Style));
                const QVariant &v = c.Value;
                const int t = v.typeId();
                // An empty cell gets neither type nor paragraph but keeps its style, so coloured
                // or bordered blanks survive. A null value with a text goes through the last
                // branch, as a string.
                if (!v.isNull() || !c.Text.isEmpty()) {
                    if (t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int ||
                        t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong) {
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("value-type"), QStringLiteral("float"));
                        // 17 significant digits are enough for any double to read back as the same
                        // value.
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("value"),
                                         QString::number(v.toDouble(), 'g', 17));
                    } else if (t == QMetaType::Bool) {
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("value-type"),
                                         QStringLiteral("boolean"));
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("boolean-value"),
                                         v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
                    } else if (t == QMetaType::QDateTime || t == QMetaType::QDate) {
                        const QDateTime d =
                            t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("value-type"), QStringLiteral("date"));
                        // Midnight is written as a date alone and reads back as midnight. Other
                        // times are written to the second, without milliseconds. A cell read as a
                        // time of day is a date-time on day 0, so it is saved here as a date of
                        // 1899-12-30 with its time.
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("date-value"),
                                         d.time() == QTime(0, 0)
                                             ? d.date().toString(Qt::ISODate)
                                             : d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                    } else {
                        w.writeAttribute(OdsOfficeNs, QStringLiteral("value-type"), QStringLiteral("string"));
                    }
                    const QString text = t == QMetaType::QString ? v.toString() : c.Text;
                    const QStringList lines = text.split(QLatin1Char('\n'));
                    // One paragraph per line, which OdsCellText joins again with line feeds. An
                    // empty line still gets its paragraph, so the number of lines is kept.
                    for (const QString &l : lines)
                        w.writeTextElement(OdsTextNs, QStringLiteral("p"), l);
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The buffer is complete only after writeEndDocument, so this entry comes last, just before
    // the package is closed.
    zip.Add(QStringLiteral("content.xml"), out);
    zip.Close();
}
