/*
 * Turns prepared pages into CSV, PDF and PNG. CSV keeps the texts alone, one line per band, while
 * PDF and PNG share one painting routine that converts millimetres and points to the dots of its
 * target. That routine runs through the items in list order, which is therefore the stacking
 * order, and limits pen and font changes by remembering what was last set. CSV and PDF files go
 * through QSaveFile, so a failure before the commit leaves an existing file as it was.
 */
#include "platform/report/ReportOutputs.h"

#include "platform/Exception.h"

#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QPicture>
#include <algorithm>
#include <map>

namespace {
// Quotes a cell only when it holds the separator, a quote or a line end. Inner quotes are doubled
// before the outer ones are added, or the outer ones would be doubled too: with ";" as separator,
// a;"b" becomes "a;""b""".
QString CelluleCsv(const QString &s, QChar sep) {
    if (!s.contains(sep) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void Ecrire(const QString &AFileName, const QByteArray &ABytes) {
    QSaveFile f(AFileName);
    // The tests run in this order and stop at the first failure. Without a commit the temporary
    // file is dropped and the target is not touched.
    if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size() || !f.commit())
        throw Exception(
            QStringLiteral("Écriture du fichier « %1 » impossible : %2").arg(AFileName, f.errorString()));
}
} // namespace

QByteArray RptCsvBytes(const TRptPreparedPages &APages, QChar ASeparator) {
    QByteArray out;
    for (const auto &page : APages) {
        // bands in the order printed, texts of each band by x
        std::vector<int> order;
        // A map sorts by band number, which need not be the printing order, hence the separate
        // list of first appearances. Texts of bands 3, 1, 3 give the order 3, 1 and two lines, the
        // first holding both texts of band 3. The pointers refer to the page's items, which do not
        // change here.
        std::map<int, std::vector<const TRptPrimitive *>> bands;
        for (const auto &p : page.Items) {
            if (p.K != TRptPrimitive::TextKind)
                continue;
            if (!bands.count(p.Band))
                order.push_back(p.Band);
            bands[p.Band].push_back(&p);
        }
        for (int b : order) {
            auto &cells = bands[b];
            // The sort is stable so that texts with the same left edge keep the order in which
            // they were prepared.
            std::stable_sort(cells.begin(), cells.end(), [](const TRptPrimitive *x, const TRptPrimitive *y) {
                return x->Box.left() < y->Box.left();
            });
            QStringList line;
            for (const auto *c : cells)
                line << CelluleCsv(c->Text, ASeparator);
            // A line holds only the texts its band printed, so the number of cells may differ from
            // line to line. A band without texts gives no line at all.
            out += line.join(ASeparator).toUtf8() + "\r\n";
        }
    }
    return out;
}

void RptExportCsv(const TRptPreparedPages &APages, const QString &AFileName, QChar ASeparator) {
    Ecrire(AFileName, RptCsvBytes(APages, ASeparator));
}

void RptPaintPage(QPainter &APainter, const TRptPreparedPage &APage, double ADotsPerMm) {
    const double k = ADotsPerMm;
    // A point is 1/72 inch and an inch is 25.4 mm. At 300 dots per inch ADotsPerMm is about 11.81
    // and a point is 300 / 72 = 4.17 dots.
    const double ptToDots = ADotsPerMm * 25.4 / 72.0;
    auto r = [k](const QRectF &b) { return QRectF(b.x() * k, b.y() * k, b.width() * k, b.height() * k); };
    bool fontSet = false, fontBold = false, fontItalic = false;
    QString fontName;
    int fontPixels = 0;
    // Most cells share their pens too, and a pen set anew is written to the page again.
    auto stylo = [&APainter](const QPen &APen) {
        if (APainter.pen() != APen)
            APainter.setPen(APen);
    };
    // Frame edges of the texts of one band are gathered and stroked together once the band's
    // texts are drawn: a list's row then changes pens twice instead of twice per cell. Side by
    // side cells share an edge (the right one of a cell is the left one of the next): it is
    // stroked once. Anything but a text, a new band, a fill or another pen strokes what is gathered
    // first, so that the drawing order between different objects stays as it was.
    std::vector<QLineF> bords;
    QPen styloBords;
    int bandeBords = 0;
    // Strokes the gathered edges with the pen they were gathered under, then empties the list.
    // With nothing gathered it does not even touch the pen, so it can be called freely.
    auto tracerBords = [&] {
        if (bords.empty())
            return;
        stylo(styloBords);
        APainter.drawLines(bords.data(), int(bords.size()));
        bords.clear();
    };
    auto cadre = [&](const QPointF &A, const QPointF &B) {
        const QLineF l(A, B);
        // Two edges count as the same within a hundredth of a dot, because one cell's right side
        // is computed as x plus width and may differ from its neighbour's x by rounding.
        auto proche = [](const QPointF &u, const QPointF &v) {
            return std::abs(u.x() - v.x()) < 0.01 && std::abs(u.y() - v.y()) < 0.01;
        };
        // Only the edge gathered last is compared, end by end. With two adjoining cells framed
        // left and right, the list receives left, right, then the second cell's left, which is
        // dropped, then its right: three lines instead of four.
        if (!bords.empty() && proche(l.p1(), bords.back().p1()) && proche(l.p2(), bords.back().p2()))
            return;
        bords.push_back(l);
    };
    for (const auto &p : APage.Items) {
        const QRectF box = r(p.Box);
        QPen pen(p.FrameColor);
        // The frame width is in points and never goes under one dot: 0.5 point at 300 dots per
        // inch gives 2.08 dots, while 0.1 point would give 0.42 and is raised to 1.
        pen.setWidthF(std::max(1.0, p.FrameWidth * ptToDots));
        // This must come before the fill, which would otherwise lie under edges belonging to
        // earlier items, and before styloBords is replaced below, or the gathered edges would be
        // stroked with the new item's pen. An unframed, unfilled text of the same band lets the
        // gathering go on.
        if (p.K != TRptPrimitive::TextKind || p.Band != bandeBords || p.Fill.isValid() ||
            (p.Frame && pen != styloBords))
            tracerBords();
        if (p.Fill.isValid())
            APainter.fillRect(box, p.Fill);
        switch (p.K) {
        case TRptPrimitive::LineKind:
            stylo(pen);
            // A line is stored as a box and its longer side gives the direction: 50 by 0.5 mm is
            // drawn along the top, 0 by 20 mm down the left side. The comparison uses millimetres,
            // so it does not depend on the resolution.
            if (p.Box.height() <= 0.001 || p.Box.width() > p.Box.height())
                APainter.drawLine(box.topLeft(), box.topRight());
            else
                APainter.drawLine(box.topLeft(), box.bottomLeft());
            break;
        case TRptPrimitive::RectKind:
            stylo(pen);
            // The background was already filled above; a brush left on the painter would cover it.
            APainter.setBrush(Qt::NoBrush);
            APainter.drawRect(box);
            break;
        case TRptPrimitive::PictureKind: {
            // A recorded drawing (QPicture) is replayed: its texts stay texts in a PDF.
            if (p.Image.startsWith("QPIC")) {
                QPicture dessin;
                dessin.setData(p.Image.constData(), uint(p.Image.size()));
                const QRect cadreDessin = dessin.boundingRect();
                // An empty drawing is skipped, since its size divides below.
                if (cadreDessin.width() > 0 && cadreDessin.height() > 0) {
                    // The matching restore puts back the clip and the scale, and also any font or
                    // pen the replay has set, so the remembered font still describes the painter
                    // afterwards.
                    APainter.save();
                    APainter.setClipRect(box, Qt::IntersectClip);
                    APainter.translate(box.topLeft());
                    // a drawing replays itself scaled from its own resolution to the device's
                    const double dpiX = APainter.device()->logicalDpiX() / double(dessin.logicalDpiX());
                    const double dpiY = APainter.device()->logicalDpiY() / double(dessin.logicalDpiY());
                    // Dividing by dpiX and dpiY cancels the scaling of the replay itself. For a
                    // box 600 dots wide, a drawing 200 wide and a factor of 300 / 96 = 3.125, the
                    // scale is 600 / 200 / 3.125 = 0.96, and 200 * 3.125 * 0.96 gives 600 again.
                    APainter.scale(box.width() / cadreDessin.width() / dpiX,
                                   box.height() / cadreDessin.height() / dpiY);
                    APainter.translate(-cadreDessin.topLeft());
                    APainter.drawPicture(0, 0, dessin);
                    APainter.restore();
                }
                break;
            }
            // Bytes that cannot be decoded give a null image and draw nothing, though the frame
            // still follows. A valid image is stretched to the box, whatever its proportions.
            QImage img = QImage::fromData(p.Image);
            if (!img.isNull())
                APainter.drawImage(box, img);
            break;
        }
        // A 10 point font at 300 dots per inch gives 41.67, rounded to 42 pixels. The minimum of 1
        // is there because QFont refuses a pixel size of zero.
        case TRptPrimitive::TextKind: {
            // sizes in points of the page, whatever the device's resolution
            const int pixels = std::max(1, int(std::lround(p.FontSize * ptToDots)));
            // A list's cells mostly share one font; making and setting it anew for every cell
            // has the painter resolve it again each time.
            if (!fontSet || p.FontName != fontName || pixels != fontPixels || p.Bold != fontBold ||
                p.Italic != fontItalic) {
                QFont f(p.FontName);
                f.setPixelSize(pixels);
                f.setBold(p.Bold);
                f.setItalic(p.Italic);
                APainter.setFont(f);
                // Until this is set, the painter's font is whatever the caller left, so the first
                // text has to set its own whatever the remembered values are.
                fontSet = true;
                fontName = p.FontName;
                fontPixels = pixels;
                fontBold = p.Bold;
                fontItalic = p.Italic;
            }
            stylo(QPen(p.FontColor));
            // Half a millimetre is kept free on the left and right so that the text does not touch
            // its frame; the height is used in full.
            const QRectF inner = box.adjusted(0.5 * k, 0, -0.5 * k, 0);
            APainter.drawText(inner, int(p.Align) | (p.WordWrap ? Qt::TextWordWrap : 0), p.Text);
            break;
        }
        }
        // Frame is a set of bits: 1 left, 2 top, 4 right, 8 bottom, so 5 means both sides and 15
        // the whole box. Lines are left out because their pen has already drawn them.
        if (p.Frame && p.K != TRptPrimitive::LineKind) {
            styloBords = pen;
            bandeBords = p.Band;
            if (p.Frame & 1)
                cadre(box.topLeft(), box.bottomLeft());
            if (p.Frame & 2)
                cadre(box.topLeft(), box.topRight());
            if (p.Frame & 4)
                cadre(box.topRight(), box.bottomRight());
            if (p.Frame & 8)
                cadre(box.bottomLeft(), box.bottomRight());
            // Only texts may wait for their neighbours; the frame of a picture or rectangle is
            // stroked at once, before the next item can cover it.
            if (p.K != TRptPrimitive::TextKind)
                tracerBords();
        }
    }
    // The last band has no following item to trigger its stroking.
    tracerBords();
}

void RptExportPdf(const TRptPreparedPages &APages, const QString &AFileName, const QString &ATitle) {
    if (APages.empty())
        throw Exception(QStringLiteral("Aucune page préparée à exporter."));
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Écriture du fichier « %1 » impossible : %2").arg(AFileName, file.errorString()));
    {
        // The writer and the painter live in this inner block so that both are finished with the
        // file before it is committed.
        QPdfWriter w(&file);
        w.setTitle(ATitle);
        w.setCreator(QStringLiteral("Velmor"));
        const int dpi = 300;
        w.setResolution(dpi);
        auto taille = [&](const TRptPreparedPage &p) {
            // With zero margins the painter's origin is the corner of the paper, which is what the
            // item positions are measured from.
            w.setPageSize(QPageSize(QSizeF(p.Width, p.Height), QPageSize::Millimeter));
            w.setPageMargins(QMarginsF(0, 0, 0, 0));
        };
        // The size applies to pages not yet begun, so it is set before the painter starts for the
        // first page and before newPage for each later one. Pages of different formats can thus
        // share one document.
        taille(APages.front());
        QPainter painter;
        if (!painter.begin(&w))
            throw Exception(QStringLiteral("Écriture du fichier « %1 » impossible").arg(AFileName));
        for (size_t i = 0; i < APages.size(); ++i) {
            if (i > 0) {
                taille(APages[i]);
                w.newPage();
            }
            // At 300 / 25.4 dots per millimetre, a page 210 mm wide spans about 2480 dots.
            RptPaintPage(painter, APages[i], dpi / 25.4);
        }
        painter.end();
    }
    // QSaveFile remembers a write that failed earlier and then refuses the commit, so errors met
    // while painting surface here.
    if (!file.commit())
        throw Exception(
            QStringLiteral("Écriture du fichier « %1 » impossible : %2").arg(AFileName, file.errorString()));
}

void RptExportPng(const TRptPreparedPage &APage, const QString &AFileName, double ADotsPerMm) {
    // The size is cut down to whole dots: 210 mm at 3.78 dots per millimetre is 793.8 and gives
    // 793. A side under one dot gives a null image, which then fails to save.
    QImage img(int(APage.Width * ADotsPerMm), int(APage.Height * ADotsPerMm), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the page paints only its items.
    img.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        RptPaintPage(p, APage, ADotsPerMm);
    }
    if (!img.save(AFileName, "PNG"))
        throw Exception(QStringLiteral("Écriture du fichier « %1 » impossible").arg(AFileName));
}
