// .xlsx workbooks: the parts read with the zip reader and QXmlStreamReader, written with
// QXmlStreamWriter. Texts are written inline; dates as serial numbers under a date format.
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookZip.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <algorithm>

namespace {

// Turns a relationship target into the name the zip knows. An absolute "/xl/worksheets/sheet1.xml"
// loses its slash, and a relative "worksheets/sheet1.xml" gets "xl/" in front, because targets are
// relative to the folder of workbook.xml; both end as "xl/worksheets/sheet1.xml".
QString XlsxPartPath(const QString &ATarget) {
    if (ATarget.startsWith(QLatin1Char('/')))
        return ATarget.mid(1);
    return QStringLiteral("xl/") + ATarget;
}

// Text of a shared-string item or an inline string: every <t> inside, runs included.
QString XlsxStringItem(QXmlStreamReader &x, QStringView AEnd) {
    // The reader must stand on the start of the item. It is left on the end tag named AEnd, so the
    // caller's own loop carries on with the next element. A malformed document also ends the loop,
    // and the text gathered so far is returned.
    QString t;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"t")
            t += x.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (x.isStartElement() && x.name() == u"rPh")
            x.skipCurrentElement(); // phonetic hints are not part of the text
        else if (x.isEndElement() && x.name() == AEnd)
            break;
    }
    return t;
}

// True when a number format shows a date or a time.
bool XlsxIsDateFormat(int AId, const QString &ACode) {
    // Built-in formats are known by their number and normally have no code in the file, so they
    // are tested before the code is looked at.
    if ((AId >= 14 && AId <= 22) || (AId >= 45 && AId <= 47))
        return true;
    if (ACode.isEmpty())
        return false;
    // Quoted text, bracketed parts and escaped characters are dropped first, since their letters
    // say nothing about dates. For example [Red]0.00"dh" leaves 0.00 and is a number, though "Red"
    // and "dh" contain d and h; dd/mm\h leaves dd/mm and is a date.
    QString bare;
    bool inQuote = false, inBracket = false;
    for (qsizetype i = 0; i < ACode.size(); ++i) {
        const QChar ch = ACode.at(i);
        if (inQuote) {
            inQuote = ch != QLatin1Char('"');
        } else if (inBracket) {
            inBracket = ch != QLatin1Char(']');
        } else if (ch == QLatin1Char('"')) {
            inQuote = true;
        } else if (ch == QLatin1Char('[')) {
            inBracket = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else {
            bare += ch.toLower();
        }
    }
    if (bare.contains(QLatin1String("general")))
        return false;
    for (QChar ch : bare)
        if (ch == u'd' || ch == u'm' || ch == u'y' || ch == u'h' || ch == u's')
            return true;
    return false;
}

// The alpha of an eight-digit value is dropped: "FF1F4E78" gives #1F4E78. A colour given another
// way, by theme or index, has no rgb attribute and comes back as an invalid QColor, which the
// callers treat as no colour.
QColor XlsxColor(const QXmlStreamAttributes &a) {
    const QStringView rgb = a.value(QStringLiteral("rgb"));
    if (rgb.size() == 8)
        return QColor(QStringLiteral("#") + rgb.mid(2).toString());
    if (rgb.size() == 6)
        return QColor(QStringLiteral("#") + rgb.toString());
    return QColor();
}

// Each axis is set on its own. A missing or unlisted value, such as "general", sets no flag for
// that axis, and XlsxStyles then writes no attribute for it.
Qt::Alignment XlsxAlignment(const QXmlStreamAttributes &a) {
    Qt::Alignment al;
    const QStringView h = a.value(QStringLiteral("horizontal"));
    if (h == u"left")
        al |= Qt::AlignLeft;
    else if (h == u"center" || h == u"centerContinuous")
        al |= Qt::AlignHCenter;
    else if (h == u"right")
        al |= Qt::AlignRight;
    else if (h == u"justify")
        al |= Qt::AlignJustify;
    const QStringView v = a.value(QStringLiteral("vertical"));
    if (v == u"top")
        al |= Qt::AlignTop;
    else if (v == u"center")
        al |= Qt::AlignVCenter;
    else if (v == u"bottom")
        al |= Qt::AlignBottom;
    return al;
}

// The cell formats of styles.xml: whether each shows a date, and its style in the workbook.
void XlsxReadStyles(const QByteArray &AXml, TWorkbook &AWb, std::vector<bool> &ADates,
                    std::vector<int> &AStyles) {
    // With no styles part both lists stay empty. The bounds checks in ReadXlsxSheetXml then make
    // each cell a plain one of style 0.
    if (AXml.isEmpty())
        return;
    QHash<int, QString> formats;
    std::vector<QColor> fonts, fills;
    std::vector<int> borders;
    QXmlStreamReader x(AXml);
    // The table being read. The same element names occur in several of them: an xf is also found
    // in cellStyleXfs, a font or a fill also in dxfs. Counting those would shift the indexes that
    // the cell formats use.
    QString sectionName;
    int borderSides = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement()) {
            // The sides are children of the border, so their bits are complete only at its end
            // tag. A border without sides is pushed as 0 and keeps its place in the numbering.
            if (x.name() == u"border" && sectionName == u"borders")
                borders.push_back(borderSides);
            else if (x.name() == sectionName)
                sectionName.clear();
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QStringView n = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (n == u"numFmts" || n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" ||
            n == u"cellStyleXfs" || n == u"dxfs") {
            sectionName = n.toString();
        } else if (n == u"numFmt" && sectionName == u"numFmts") {
            formats.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                           a.value(QStringLiteral("formatCode")).toString());
        } else if (n == u"font" && sectionName == u"fonts") {
            // An entry is added before any colour is seen, so that a font without one still takes
            // up its index; the colour child then overwrites the last entry. Fills work the same
            // way.
            fonts.emplace_back();
        } else if (n == u"color" && sectionName == u"fonts" && !fonts.empty()) {
            fonts.back() = XlsxColor(a);
        } else if (n == u"fill" && sectionName == u"fills") {
            fills.emplace_back();
        } else if (n == u"fgColor" && sectionName == u"fills" && !fills.empty()) {
            fills.back() = XlsxColor(a);
        } else if (n == u"border" && sectionName == u"borders") {
            borderSides = 0;
        } else if (sectionName == u"borders" &&
                   (n == u"left" || n == u"top" || n == u"right" || n == u"bottom")) {
            const QStringView st = a.value(QStringLiteral("style"));
            // Side bits: 1 left, 2 top, 4 right, 8 bottom. Left and bottom together give 9.
            // XlsxStyles tests the same bits when writing, and the line style itself is reduced to
            // present or absent.
            if (!st.isEmpty() && st != u"none")
                borderSides |= n == u"left" ? 1 : n == u"top" ? 2 : n == u"right" ? 4 : 8;
        } else if (n == u"xf" && sectionName == u"cellXfs") {
            const int fmt = a.value(QStringLiteral("numFmtId")).toInt();
            // The custom codes must already be in the hash, which holds because numFmts precedes
            // cellXfs in styles.xml. For a built-in number the lookup gives an empty code and the
            // number alone decides.
            ADates.push_back(XlsxIsDateFormat(fmt, formats.value(fmt)));
            TWbStyle st;
            // An index outside its table gives a default value (invalid colour, no borders)
            // instead of reading past the end.
            const auto at = [](const auto &v, int i) {
                return i >= 0 && size_t(i) < v.size() ? v[size_t(i)]
                                                      : typename std::decay_t<decltype(v)>::value_type();
            };
            st.FontColor = at(fonts, a.value(QStringLiteral("fontId")).toInt());
            st.Fill = at(fills, a.value(QStringLiteral("fillId")).toInt());
            st.Borders = at(borders, a.value(QStringLiteral("borderId")).toInt());
            // the default font colour (black) is no style of its own
            if (st.FontColor == QColor(Qt::black))
                st.FontColor = QColor();
            // ADates and AStyles grow together, one entry per xf, since a cell's s attribute
            // indexes both. The slot stays a valid reference because nothing else is pushed before
            // it is filled.
            AStyles.push_back(0);
            int &slot = AStyles.back();
            // the alignment is a child of the xf
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"alignment")
                    st.Align = XlsxAlignment(x.attributes());
                else if (x.isEndElement() && x.name() == u"xf")
                    break;
            }
            // The style is registered after the inner loop, once the alignment is known. AStyles
            // thus maps the file's format number to the workbook's own style number.
            slot = AWb.AddStyle(st);
        }
    }
}

} // namespace

// Fills one sheet from its XML in a single pass. Positions come from the r attributes where
// present and otherwise follow on from the previous row or cell. AShared, ADateStyles and
// AStyleMap are looked up by the indexes found in the cells, so LoadXlsx builds them beforehand.
// ACellsBefore lets the cell budget take account of the sheets already read.
void TWorkbook::ReadXlsxSheetXml(TWbSheet &ASheet, const QByteArray &AXml, const QStringList &AShared,
                                 const QString &AFileName, const std::vector<bool> &ADateStyles,
                                 const std::vector<int> &AStyleMap, qint64 ACellsBefore) {
    auto &rows = ASheet.Rows();
    rows.clear();
    Workbook::Read(
        AFileName,
        [&] {
            // A row holds every cell up to its last one: a single cell far to the right costs the whole
            // row, which is what the budget counts.
            Workbook::TWbCellBudget budget(AFileName, ACellsBefore);
            QXmlStreamReader x(AXml);
            // Both positions are zero-based and start one before the first, so that a row or a
            // cell without a reference lands on 0.
            int row = -1;
            int col = -1;
            while (!x.atEnd()) {
                x.readNext();
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"row") {
                    const qlonglong r = x.attributes().value(QStringLiteral("r")).toLongLong();
                    // The range is checked on the 64-bit value, before the cast to int below could
                    // cut it. A missing or unreadable number reads as 0 and passes.
                    if (r > Workbook::MaxRows)
                        Workbook::Unreadable(
                            AFileName,
                            QStringLiteral("la ligne %1 dépasse la dernière ligne d'une feuille (%2)")
                                .arg(r)
                                .arg(Workbook::MaxRows));
                    // The file counts from 1: r="5" gives row 4, and a following row without a
                    // number gives row 5.
                    row = r > 0 ? int(r) - 1 : row + 1;
                    col = -1;
                } else if (x.name() == u"c") {
                    const QXmlStreamAttributes at = x.attributes();
                    // Defaults for a cell without a reference: the current row and the column
                    // after the last cell. A reference such as B3 replaces them with row 2, column
                    // 1.
                    int r = std::max(row, 0);
                    int c = col + 1;
                    const QStringView ref = at.value(QStringLiteral("r"));
                    if (!ref.isEmpty())
                        Workbook::ParseReference(ref, r, c);
                    // Indexes are zero-based, so the limits themselves are already out of range.
                    // The check comes before any resize, and covers positions reached by counting
                    // as well as those given by a reference.
                    if (r >= Workbook::MaxRows || c >= Workbook::MaxCols)
                        Workbook::Unreadable(
                            AFileName,
                            QStringLiteral(
                                "la cellule « %1 » dépasse la dernière cellule d'une feuille (XFD%2)")
                                .arg(!ref.isEmpty() ? ref.left(40).toString()
                                                    : QStringLiteral("%1:%2").arg(r + 1).arg(c + 1))
                                .arg(Workbook::MaxRows));
                    // Remembered even if the cell turns out empty and is not stored, so that a
                    // next cell without a reference still falls in the right column.
                    col = c;
                    const QStringView type = at.value(QStringLiteral("t"));
                    // A missing s attribute reads as 0, the first cell format, which may itself
                    // carry a style or a date format.
                    const int xf = at.value(QStringLiteral("s")).toInt();
                    const bool isDate = xf >= 0 && size_t(xf) < ADateStyles.size() && ADateStyles[size_t(xf)];
                    const int style = xf >= 0 && size_t(xf) < AStyleMap.size() ? AStyleMap[size_t(xf)] : 0;
                    const bool isString = type == u"s";
                    const bool isBool = type == u"b";
                    const bool isNumber = type.isEmpty() || type == u"n";
                    const bool isIsoDate = type == u"d";
                    QString raw;
                    bool hasValue = false;
                    // The children are read up to the end of the cell before anything is stored,
                    // since the value may come after a formula. hasValue tells a cell with an
                    // empty text from one with no value at all.
                    while (!x.atEnd()) {
                        x.readNext();
                        if (x.isEndElement() && x.name() == u"c")
                            break;
                        if (!x.isStartElement())
                            continue;
                        if (x.name() == u"v") {
                            raw = x.readElementText();
                            hasValue = true;
                        } else if (x.name() == u"is") {
                            raw = XlsxStringItem(x, u"is");
                            hasValue = true;
                        } else if (x.name() == u"f") {
                            x.skipCurrentElement(); // the cached value is what the cell shows
                        }
                    }
                    // A cell with neither value nor style is not stored and does not lengthen its
                    // row, so it costs nothing in the budget.
                    if (!hasValue && style == 0)
                        continue;
                    // Rows skipped by the file come into being as empty ones and hold no cells.
                    if (size_t(r) >= rows.size())
                        rows.resize(size_t(r) + 1);
                    auto &line = rows[size_t(r)];
                    if (size_t(c) >= line.size()) {
                        // Charged before the row grows, and for the added cells alone: a row of 3
                        // cells reaching column index 9 needs 10 and is charged 7.
                        budget.Add(qint64(c) + 1 - qint64(line.size()));
                        line.resize(size_t(c) + 1);
                    }
                    TWbCell &cell = line[size_t(c)];
                    // Set before the test for a value, so that an empty cell with a fill or a
                    // border keeps its look.
                    cell.Style = style;
                    if (!hasValue)
                        continue;
                    if (isString) {
                        const int i = raw.toInt();
                        // The value of such a cell is an index into the shared texts, not the text
                        // itself. An index outside the list gives an empty text.
                        cell.Text = i >= 0 && i < AShared.size() ? AShared.at(i) : QString();
                        cell.Value = cell.Text;
                    } else if (isBool) {
                        cell.Value = raw == u"1" || raw.compare(u"true", Qt::CaseInsensitive) == 0;
                        cell.Text = Workbook::ValueText(cell.Value);
                    } else if (isNumber) {
                        bool ok = false;
                        const double d = raw.toDouble(&ok);
                        // What does not parse as a number is kept as it stands, as text, rather
                        // than becoming 0.
                        if (!ok) {
                            cell.Value = raw;
                            cell.Text = raw;
                        } else if (isDate) {
                            cell.Value = Workbook::FromSerial(d);
                            cell.Text = Workbook::DateText(cell.Value.toDateTime());
                        } else {
                            cell.Value = d;
                            cell.Text = Workbook::NumberText(d);
                        }
                    } else if (isIsoDate) {
                        // An ISO value may have a time or be a bare date, which becomes midnight
                        // of that day.
                        QDateTime dt = QDateTime::fromString(raw, Qt::ISODateWithMs);
                        if (!dt.isValid())
                            dt = QDateTime(QDate::fromString(raw, Qt::ISODate), QTime(0, 0));
                        // Rebuilt from its date and time so that a zone or offset is dropped and
                        // the clock reading kept: 10:00 with a Z stays 10:00. An invalid value
                        // stays invalid here and is then kept as its raw text.
                        dt = QDateTime(dt.date(), dt.time());
                        cell.Value = dt.isValid() ? QVariant(dt) : QVariant(raw);
                        cell.Text = Workbook::ValueText(cell.Value);
                    } else {
                        cell.Value = raw; // str, inlineStr, e
                        cell.Text = raw;
                    }
                }
            }
            // A parse error also ends the loop above, so without this test a truncated part would
            // pass for a shorter sheet.
            if (x.hasError())
                Workbook::Unreadable(AFileName, x.errorString());
        },
        [&rows] { rows.clear(); });
}

// Replaces the contents of this workbook. The parts are read in order of dependence: the sheet
// list, the relationships that turn sheet ids into part names, the shared texts and formats that
// cells refer to by index, and the sheets last.
void TWorkbook::LoadXlsx(const QString &AFileName) {
    Clear();
    Workbook::Read(
        AFileName,
        [&] {
            TWbZipReader zip(AFileName, QStringLiteral("xlsx"));

            // The workbook lists its sheets; the view names the active one.
            struct TWbXlsxSheet {
                QString Name, Id;
            };
            std::vector<TWbXlsxSheet> list;
            int active = 0;
            {
                QXmlStreamReader x(zip.Part(QStringLiteral("xl/workbook.xml"), true));
                while (!x.atEnd()) {
                    x.readNext();
                    if (!x.isStartElement())
                        continue;
                    if (x.name() == u"workbookView") {
                        // A missing attribute reads as 0, the first sheet. The number is checked
                        // at the end, when the sheets exist.
                        active = x.attributes().value(QStringLiteral("activeTab")).toInt();
                    } else if (x.name() == u"sheet") {
                        TWbXlsxSheet s;
                        // The id attribute is normally written with a namespace prefix, as r:id.
                        // Comparing local names finds it whatever the prefix is, and does not
                        // confuse it with sheetId.
                        for (const QXmlStreamAttribute &a : x.attributes()) {
                            if (a.name() == u"id")
                                s.Id = a.value().toString();
                            else if (a.name() == u"name")
                                s.Name = a.value().toString();
                        }
                        list.push_back(s);
                    }
                }
                if (x.hasError())
                    Workbook::Unreadable(AFileName, x.errorString());
            }
            if (list.empty())
                Workbook::Unreadable(AFileName, QStringLiteral("le classeur n'a aucune feuille"));

            QHash<QString, QString> targets;
            {
                QXmlStreamReader x(zip.Part(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
                while (!x.atEnd()) {
                    x.readNext();
                    // Relationships of all kinds are kept, styles and shared texts included; the
                    // sheets then look up their own by id.
                    if (x.isStartElement() && x.name() == u"Relationship")
                        targets.insert(
                            x.attributes().value(QStringLiteral("Id")).toString(),
                            XlsxPartPath(x.attributes().value(QStringLiteral("Target")).toString()));
                }
            }

            QStringList shared;
            {
                // This part is optional, as a workbook may hold its texts inline. An empty part
                // yields no items and the list stays empty.
                QXmlStreamReader x(zip.Part(QStringLiteral("xl/sharedStrings.xml"), false));
                while (!x.atEnd()) {
                    x.readNext();
                    // An item without text is appended too, because cells refer to these texts by
                    // position.
                    if (x.isStartElement() && x.name() == u"si")
                        shared.append(XlsxStringItem(x, u"si"));
                }
            }

            std::vector<bool> dates;
            std::vector<int> styles;
            XlsxReadStyles(zip.Part(QStringLiteral("xl/styles.xml"), false), *this, dates, styles);

            qint64 cells = 0; // of the sheets read so far
            for (const TWbXlsxSheet &s : list) {
                // An id without a relationship gives an empty path, reported here under the
                // sheet's name. A path whose part is absent from the zip is reported by Part
                // instead.
                const QString path = targets.value(s.Id);
                if (path.isEmpty())
                    Workbook::Unreadable(AFileName,
                                         QStringLiteral("la feuille \"%1\" est introuvable").arg(s.Name));
                TWbSheet &sheet = AddSheet(s.Name);
                ReadXlsxSheetXml(sheet, zip.Part(path, true), shared, AFileName, dates, styles, cells);
                // Counts row lengths, padding cells included, which is the same measure that the
                // budget uses while reading.
                for (const auto &r : sheet.Rows())
                    cells += qint64(r.size());
            }
            // An active sheet outside the list falls back to the first one.
            FActive = active >= 0 && active < SheetCount() ? active : 0;
        },
        [this] { Clear(); });
}

// ---- writing

namespace {
// Column letters have no zero digit, hence the minus one at each step. Index 0 gives A and 25
// gives Z. Index 26 starts with c = 27: 26 % 26 gives A, then c = 26 / 26 = 1 gives another A, so
// AA.
QString XlsxColumnName(int ACol) {
    QString s;
    for (int c = ACol + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// The alpha is written as FF, opaque, whatever the colour holds: #1f4e78 becomes FF1F4E78.
QString XlsxArgb(const QColor &c) {
    return QStringLiteral("FF") + c.name(QColor::HexRgb).mid(1).toUpper();
}

// Date kinds of a written value: 0 none, 1 date (format 14), 2 date and time (22), 3 time (21).
int XlsxDateKind(const QVariant &v) {
    // The result is also an offset: XlsxStyles writes four formats per style in this order, and
    // XlsxSheet adds the kind to four times the style number. A new kind must be added in all
    // three places.
    if (v.typeId() == QMetaType::QDate)
        return 1;
    if (v.typeId() != QMetaType::QDateTime)
        return 0;
    const QDateTime d = v.toDateTime();
    // 30 December 1899 is day 0 of the serial numbers, so a value on that day is a time alone and
    // is shown without a date.
    if (d.date() == QDate(1899, 12, 30))
        return 3;
    return d.time() == QTime(0, 0) ? 1 : 2;
}

// Writes one font, one fill and one border per style, without merging equal ones, so that a
// style's index serves for all three; the fills alone are shifted by 2. The formats that cells
// refer to follow, four for each style.
QByteArray XlsxStyles(const std::vector<TWbStyle> &AStyles) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("styleSheet"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.writeStartElement(QStringLiteral("fonts"));
    w.writeAttribute(QStringLiteral("count"), QString::number(AStyles.size()));
    for (const TWbStyle &s : AStyles) {
        w.writeStartElement(QStringLiteral("font"));
        // An empty element stays open for attributes until the next element is written, so each
        // writeAttribute must directly follow its element. The same pattern is used throughout the
        // writers below.
        w.writeEmptyElement(QStringLiteral("sz"));
        w.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
        if (s.FontColor.isValid()) {
            w.writeEmptyElement(QStringLiteral("color"));
            w.writeAttribute(QStringLiteral("rgb"), XlsxArgb(s.FontColor));
        }
        w.writeEmptyElement(QStringLiteral("name"));
        w.writeAttribute(QStringLiteral("val"), QStringLiteral("Calibri"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("fills"));
    w.writeAttribute(QStringLiteral("count"), QString::number(AStyles.size() + 2));
    // The first two fills are reserved by the format for these patterns. The styles' own fills
    // therefore start at index 2, which explains the + 2 in the count and in fillId.
    for (const char *p : {"none", "gray125"}) {
        w.writeStartElement(QStringLiteral("fill"));
        w.writeEmptyElement(QStringLiteral("patternFill"));
        w.writeAttribute(QStringLiteral("patternType"), QString::fromLatin1(p));
        w.writeEndElement();
    }
    for (const TWbStyle &s : AStyles) {
        w.writeStartElement(QStringLiteral("fill"));
        if (s.Fill.isValid()) {
            w.writeStartElement(QStringLiteral("patternFill"));
            w.writeAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
            w.writeEmptyElement(QStringLiteral("fgColor"));
            w.writeAttribute(QStringLiteral("rgb"), XlsxArgb(s.Fill));
            w.writeEndElement();
        } else {
            w.writeEmptyElement(QStringLiteral("patternFill"));
            w.writeAttribute(QStringLiteral("patternType"), QStringLiteral("none"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("borders"));
    w.writeAttribute(QStringLiteral("count"), QString::number(AStyles.size()));
    for (const TWbStyle &s : AStyles) {
        w.writeStartElement(QStringLiteral("border"));
        // The format wants the sides in the order left, right, top, bottom, which is not the order
        // of the bits. A side without a style attribute is written but draws no line.
        const std::pair<const char *, int> sides[] = {{"left", 1}, {"right", 4}, {"top", 2}, {"bottom", 8}};
        for (const auto &[name, bit] : sides) {
            w.writeEmptyElement(QString::fromLatin1(name));
            if (s.Borders & bit)
                w.writeAttribute(QStringLiteral("style"), QStringLiteral("thin"));
        }
        w.writeEmptyElement(QStringLiteral("diagonal"));
        w.writeEndElement();
    }
    w.writeEndElement();
    // The single base format that the xfId="0" of each cell format below points to.
    w.writeStartElement(QStringLiteral("cellStyleXfs"));
    w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("xf"));
    w.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
    w.writeEndElement();
    // four formats per style: plain, date, date and time, time
    w.writeStartElement(QStringLiteral("cellXfs"));
    w.writeAttribute(QStringLiteral("count"), QString::number(AStyles.size() * 4));
    for (size_t i = 0; i < AStyles.size(); ++i) {
        const TWbStyle &s = AStyles[i];
        // This order must match the numbers returned by XlsxDateKind: kind 0 is plain, 1 is format
        // 14, 2 is 22 and 3 is 21. Style 2 thus takes the formats 8 to 11.
        for (int fmt : {0, 14, 22, 21}) {
            w.writeStartElement(QStringLiteral("xf"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(fmt));
            w.writeAttribute(QStringLiteral("fontId"), QString::number(i));
            w.writeAttribute(QStringLiteral("fillId"), QString::number(i + 2));
            w.writeAttribute(QStringLiteral("borderId"), QString::number(i));
            w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (fmt != 0)
                w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            const Qt::Alignment h = s.Align & Qt::AlignHorizontal_Mask;
            const Qt::Alignment v = s.Align & Qt::AlignVertical_Mask;
            if (h || v) {
                // Written before the alignment element is started, since afterwards attributes
                // would go to that child and not to the xf.
                w.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
                w.writeEmptyElement(QStringLiteral("alignment"));
                if (h)
                    w.writeAttribute(QStringLiteral("horizontal"),
                                     h & Qt::AlignHCenter   ? QStringLiteral("center")
                                     : h & Qt::AlignRight   ? QStringLiteral("right")
                                     : h & Qt::AlignJustify ? QStringLiteral("justify")
                                                            : QStringLiteral("left"));
                if (v)
                    w.writeAttribute(QStringLiteral("vertical"),
                                     v & Qt::AlignVCenter ? QStringLiteral("center")
                                     : v & Qt::AlignTop   ? QStringLiteral("top")
                                                          : QStringLiteral("bottom"));
            }
            w.writeEndElement();
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Writes the sheet sparsely: empty rows and cells without content or style are left out. Each row
// and cell written carries its own reference, so the gaps come back in place on reading.
QByteArray XlsxSheet(const TWbSheet &ASheet) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("worksheet"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.writeStartElement(QStringLiteral("sheetData"));
    const auto &rows = ASheet.Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].empty())
            continue;
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const TWbCell &cell = rows[r][c];
            if (cell.IsEmpty() && cell.Style == 0)
                continue;
            const QVariant &v = cell.Value;
            const int kind = XlsxDateKind(v);
            w.writeStartElement(QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), XlsxColumnName(int(c)) + QString::number(r + 1));
            // Style 2 holding a date gives 2 * 4 + 1 = 9. Format 0, the default style without a
            // date, is what a missing attribute means, so it is not written.
            const int xf = cell.Style * 4 + kind;
            if (xf != 0)
                w.writeAttribute(QStringLiteral("s"), QString::number(xf));
            const int t = v.typeId();
            // Tested first, so that a null value of a date or number type writes no v element. A
            // null value that does have a text goes on to the branches below.
            if (v.isNull() && cell.Text.isEmpty()) {
                // a styled empty cell
            } else if (kind != 0) {
                const QDateTime d =
                    t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                // Seventeen significant digits bring a double back exactly, so the time part
                // survives a save and a load. A bare date is taken at midnight and gives a whole
                // number.
                w.writeTextElement(QStringLiteral("v"), QString::number(Workbook::ToSerial(d), 'g', 17));
            } else if (t == QMetaType::Bool) {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
                w.writeTextElement(QStringLiteral("v"),
                                   v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            } else if (t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int ||
                       t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong) {
                w.writeTextElement(QStringLiteral("v"), QString::number(v.toDouble(), 'g', 17));
            } else {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                w.writeStartElement(QStringLiteral("is"));
                w.writeStartElement(QStringLiteral("t"));
                // A cell may have a text and no value; the text is then what gets saved.
                const QString text = v.isNull() ? cell.Text : v.toString();
                // Without this attribute, spaces at the start or end of the text may be dropped by
                // the program that opens the file.
                if (text != text.trimmed())
                    w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                w.writeCharacters(text);
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Sheet names: at most 31 characters, none of []:*?/\, unique.
QStringList XlsxSheetNames(const TWorkbook &AWb) {
    QStringList names;
    for (int i = 0; i < AWb.SheetCount(); ++i) {
        QString n = AWb.Sheet(i)->Name();
        // Forbidden characters are replaced before the cut and the test for uniqueness, because
        // two different names can become equal through either.
        for (QChar bad : QStringLiteral("[]:*?/\\"))
            n.replace(bad, QLatin1Char('_'));
        n = n.left(31);
        if (n.isEmpty())
            n = QStringLiteral("Feuille%1").arg(i + 1);
        QString unique = n;
        // The name is shortened to make room for the suffix, so the result stays within 31: for k
        // = 2 it keeps 29 characters and adds "_2", for k = 10 it keeps 28 and adds "_10". Case is
        // ignored, since the format treats Data and DATA as the same name.
        for (int k = 2; names.contains(unique, Qt::CaseInsensitive); ++k)
            unique = n.left(31 - 1 - int(QString::number(k).size())) + QLatin1Char('_') + QString::number(k);
        names << unique;
    }
    return names;
}
} // namespace

void TWorkbook::SaveXlsx(const QString &AFileName) const {
    const QStringList names = XlsxSheetNames(*this);
    // The format requires at least one sheet, so an empty workbook is saved with one blank sheet
    // named Feuille1.
    const int count = std::max(1, SheetCount());
    TWbZipWriter zip(AFileName);
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // The default for the xml extension is a plain type, so each sheet has to be declared as a
    // worksheet by name. The number of entries must match the sheets added at the end.
    for (int i = 1; i <= count; ++i)
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i) +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";
    zip.Add(QStringLiteral("[Content_Types].xml"), types);
    // The entry point of the package: it leads a reader to xl/workbook.xml.
    zip.Add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"xl/workbook.xml\"/></Relationships>");

    QByteArray workbook;
    {
        QXmlStreamWriter w(&workbook);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        w.writeStartElement(QStringLiteral("workbook"));
        w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        // Declares the prefix on the root element, so that the id attributes of the sheets are
        // written as r:id.
        w.writeNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
            QStringLiteral("r"));
        w.writeStartElement(QStringLiteral("bookViews"));
        w.writeEmptyElement(QStringLiteral("workbookView"));
        w.writeAttribute(QStringLiteral("activeTab"),
                         QString::number(FActive >= 0 && FActive < count ? FActive : 0));
        // Closes bookViews; workbookView was written as an empty element and needs no end of its
        // own.
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("sheets"));
        for (int i = 0; i < count; ++i) {
            w.writeEmptyElement(QStringLiteral("sheet"));
            // The list of names is empty when the workbook has no sheets, and the blank sheet then
            // takes the fixed name.
            w.writeAttribute(QStringLiteral("name"),
                             i < names.size() ? names.at(i) : QStringLiteral("Feuille1"));
            w.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
            // This id is the link to the part: sheet i has rId i + 1 here, and the relationships
            // below give that id the target sheet i + 1.
            w.writeAttribute(
                QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                QStringLiteral("id"), QStringLiteral("rId%1").arg(i + 1));
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
    }
    zip.Add(QStringLiteral("xl/workbook.xml"), workbook);
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 1; i <= count; ++i)
        rels += "<Relationship Id=\"rId" + QByteArray::number(i) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                QByteArray::number(i) + ".xml\"/>";
    // The styles take the first id after the sheets: with 3 sheets, rId4. The targets are relative
    // to the xl folder.
    rels += "<Relationship Id=\"rId" + QByteArray::number(count + 1) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/></Relationships>";
    zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    zip.Add(QStringLiteral("xl/styles.xml"), XlsxStyles(FStyles));
    const TWbSheet empty(QStringLiteral("Feuille1"));
    for (int i = 0; i < count; ++i)
        zip.Add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                XlsxSheet(Sheet(i) ? *Sheet(i) : empty));
    // Must be called explicitly: it finishes the archive and reports a failure, whereas the
    // destructor closes without checking the result.
    zip.Close();
}
