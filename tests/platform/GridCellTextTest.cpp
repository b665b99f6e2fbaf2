// The text of a grid cell: written from the font's glyphs, it must look exactly as the laid-out
// text (QFontMetrics::elidedText then QPainter::drawText) looks, pixel for pixel, whatever the
// alignment, the width and the elision; texts that need shaping are still laid out.

#include "platform/grid/GridDraw.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTextItem>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using TDraw = std::function<void(QPainter &, const QRect &)>;

// A font as set on an image of some resolution.
struct TFace {
    const char *Name;
    QFont Font;
    int Dpi = 96;
};

QImage Blank(const QSize &size, int dpi) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    return img;
}

// The cell stands inside a larger white image, so that anything drawn outside it shows.
QImage Render(const TFace &face, const QSize &cell, const TDraw &draw) {
    QImage img = Blank(cell + QSize(12, 8), face.Dpi);
    QPainter p(&img);
    p.setFont(face.Font);
    p.setPen(QColor(20, 30, 110));
    draw(p, QRect(QPoint(5, 3), cell));
    return img;
}

void OldWay(QPainter &p, const QRect &r, Qt::Alignment al, const QString &text, bool elide) {
    const QString shown = elide ? p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()) : text;
    p.drawText(r, int(al), shown);
}

QImage Helper(const TFace &face, const QSize &cell, Qt::Alignment al, const QString &text, bool elide) {
    return Render(face, cell,
                  [&](QPainter &p, const QRect &r) { GridDraw::DrawCellText(&p, r, al, text, elide); });
}

QImage Reference(const TFace &face, const QSize &cell, Qt::Alignment al, const QString &text, bool elide) {
    return Render(face, cell, [&](QPainter &p, const QRect &r) { OldWay(p, r, al, text, elide); });
}

int DifferentPixels(const QImage &a, const QImage &b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QFont Bold() {
    QFont f;
    f.setBold(true);
    return f;
}

QFont Sized(int pixels, bool italic = false) {
    QFont f;
    f.setPixelSize(pixels);
    f.setItalic(italic);
    return f;
}

// Texts the glyph table alone cannot set: shaped (Arabic), a combining accent, a tab, a line break,
// a character beyond Latin.
const QStringList NeedLayout = {QStringLiteral("Client سلام"), QStringLiteral("Cafe\u0301 noir"),
                                QStringLiteral("a\tb"), QStringLiteral("ligne\nsuivante"),
                                QStringLiteral("Prix 12 €")};

const std::pair<const char *, Qt::Alignment> Alignments[] = {
    {"gauche", Qt::AlignLeft | Qt::AlignVCenter},
    {"droite", Qt::AlignRight | Qt::AlignVCenter},
    {"centre", Qt::AlignHCenter | Qt::AlignVCenter},
};

// Records what reaches the paint engine: a laid-out text arrives with its characters, glyphs set
// from the font's table arrive without.
class TTextRecorder : public QPaintEngine {
public:
    TTextRecorder() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &ti) override { Items << ti.text(); }
    Type type() const override { return User; }
    QStringList Items;
};

class TRecordingDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &Engine; }
    mutable TTextRecorder Engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 300;
        case PdmHeight:
            return 40;
        case PdmWidthMM:
            return 79;
        case PdmHeightMM:
            return 11;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// The text items a cell's text reaches the engine as.
QStringList Items(const QString &text, bool elide, int width = 280) {
    TRecordingDevice dev;
    QPainter p(&dev);
    GridDraw::DrawCellText(&p, QRect(0, 0, width, 20), Qt::AlignLeft | Qt::AlignVCenter, text, elide);
    p.end();
    return dev.Engine.Items;
}

} // namespace

TEST(GridCellText, PlainTextLooksAsTheLaidOutText) {
    // Texts without kerning pairs nor ligatures, trailing and leading blanks included: glyphs set
    // by their advances then fall where the layout puts them.
    const QStringList texts = {"0",    "12",  "1 234,50", "5 659.52", "-22.5",        "OK",
                               "kg",   "Sac", "m3",       "RUPTURE",  "Débit",        "12  ",
                               "  12", "   ", "10/12",    "REV0260",  "Ciment 42,5 N"};
    // The same font on a finer device takes other glyphs: it must not be taken for the first.
    const TFace faces[] = {{"normal", QFont()},  {"normal à 144 ppp", QFont(), 144},
                           {"gras", Bold()},     {"13 px", Sized(13)},
                           {"15 px", Sized(15)}, {"italique", Sized(14, true)}};
    QStringList failures;
    for (const TFace &face : faces) {
        QImage probe = Blank(QSize(1, 1), face.Dpi);
        QPainter pp(&probe);
        pp.setFont(face.Font);
        const qreal w = QFontMetricsF(pp.font()).horizontalAdvance(QStringLiteral("…"));
        const int ellipsis = int(std::ceil(w));
        for (const QString &text : texts) {
            const qreal full = QFontMetricsF(pp.font()).horizontalAdvance(text);
            // Wide, exactly fitting, a pixel short, half, room for the ellipsis only, for nothing.
            const int widths[] = {int(std::ceil(full)) + 17,
                                  int(std::ceil(full)),
                                  int(std::ceil(full)) - 1,
                                  int(full / 2),
                                  ellipsis + 1,
                                  ellipsis - 1};
            for (const int width : widths)
                for (const int height : {19, 20, 9}) // odd, even, lower than the line
                    for (const auto &[alName, al] : Alignments)
                        for (const bool elide : {true, false}) {
                            if (width < 1)
                                continue;
                            const QSize cell(width, height);
                            const int diff = DifferentPixels(Helper(face, cell, al, text, elide),
                                                             Reference(face, cell, al, text, elide));
                            if (diff)
                                failures << QStringLiteral("« %1 » %2 %3×%4 %5%6 : %7 pixels")
                                                .arg(text, QString::fromUtf8(face.Name))
                                                .arg(width)
                                                .arg(height)
                                                .arg(QLatin1String(alName),
                                                     elide ? QStringLiteral(" élidé") : QString())
                                                .arg(diff);
                        }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " cellules différentes, dont :\n"
                                    << failures.mid(0, 20).join(u'\n').toStdString();
}

TEST(GridCellText, PlainLatinTextIsSetFromGlyphsOthersAreLaidOut) {
    // Set from the font's glyphs: one item, without characters.
    for (const QString &text :
         {QStringLiteral("RUPTURE"), QStringLiteral("5 659.52"), QStringLiteral("Débit")}) {
        EXPECT_EQ(Items(text, true), QStringList{QString()}) << text.toStdString();
        EXPECT_EQ(Items(text, true, 30), QStringList{QString()}) << text.toStdString() << " élidé";
    }
    // The layout hands the engine the characters.
    for (const QString &text : NeedLayout) {
        const QStringList items = Items(text, false);
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        for (const QString &item : items)
            EXPECT_FALSE(item.isEmpty()) << text.toStdString();
    }
}

TEST(GridCellText, TextsNeedingLayoutLookAsBefore) {
    // With "fichier", a font that joins f and i into one ligature glyph.
    const TFace face{"normal", QFont()};
    for (const QString &text : NeedLayout + QStringList{QStringLiteral("fichier")})
        for (const int width : {200, 40})
            for (const auto &[alName, al] : Alignments)
                for (const bool elide : {true, false}) {
                    const QSize cell(width, 20);
                    EXPECT_EQ(DifferentPixels(Helper(face, cell, al, text, elide),
                                              Reference(face, cell, al, text, elide)),
                              0)
                        << text.toStdString() << " " << alName << " " << width << (elide ? " élidé" : "");
                }
}

TEST(GridCellText, EmptyTextDrawsNothing) {
    const QImage white = Blank(QSize(60, 20) + QSize(12, 8), 96);
    for (const auto &[alName, al] : Alignments)
        for (const bool elide : {true, false})
            EXPECT_EQ(Helper({"normal", QFont()}, QSize(60, 20), al, QString(), elide), white) << alName;
    EXPECT_TRUE(Items(QString(), true).isEmpty());
}
