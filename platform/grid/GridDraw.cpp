#include "platform/grid/GridDraw.h"

#include <QtCore/QThread>
#include <QtGui/QFontMetrics>
#include <QtGui/QGlyphRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <vector>

namespace {

// Longer texts are laid out by Qt: the buffers stay on the stack, and such cells are few.
constexpr int MaxGlyphChars = 256;
// The characters whose glyphs may be set alone, by their advances (see SetAlone).
constexpr char16_t LatinEnd = 0x0250;

// What setting a text from the glyph table needs of one font on one device. Kept because
// QRawFont::fromFont costs about as much as laying out a text.
struct TCellFont {
    QFont Font;
    int Dpi = 0;
    QRawFont Raw;
    QGlyphRun Run; // reused, so that a cell allocates nothing
    // Spacing, capitals and lines are applied by the layout alone.
    bool Plain = false;
    // The font joins f with a following letter (fi, fl …) into one ligature glyph.
    bool JoinsF = false;
    qreal Ascent = 0;
    qreal LineHeight = 0; // ascent + descent, unrounded, as the layout centres a line
    quint32 EllipsisGlyph = 0;
    int EllipsisGlyphs = 0;    // one "…", three ".", none when the font has neither
    qreal EllipsisAdvance = 0; // of one of those glyphs
    qreal EllipsisOverhang = 0;
    // How far each Latin glyph's ink passes its advance, measured when first needed (-1 until).
    std::vector<qreal> Overhangs;

    // The layout counts the ink of a line's last glyph past its advance in the line's width, and
    // clips the text when that width leaves the cell.
    qreal Overhang(QChar c) {
        const char16_t u = c.unicode();
        qreal &o = Overhangs[u];
        if (o < 0)
            o = std::max<qreal>(0, -QFontMetricsF(Font).rightBearing(c));
        return o;
    }
};

bool FontJoinsF(const QFont &f) {
    const QString probe = QStringLiteral("ff fi fj fl ft");
    QTextLayout layout(probe, f);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun &r : layout.glyphRuns())
        glyphs += r.glyphIndexes().size();
    return glyphs != probe.size();
}

TCellFont MakeCellFont(const QFont &f, int dpi) {
    TCellFont c;
    c.Font = f;
    c.Dpi = dpi;
    c.Raw = QRawFont::fromFont(f);
    if (!c.Raw.isValid())
        return c;
    const int stretch = f.stretch();
    c.Plain = !f.underline() && !f.overline() && !f.strikeOut() && f.letterSpacing() == 0 &&
              f.wordSpacing() == 0 && f.capitalization() == QFont::MixedCase &&
              (stretch == QFont::AnyStretch || stretch == QFont::Unstretched);
    if (!c.Plain)
        return c;
    c.JoinsF = FontJoinsF(f);
    c.Ascent = c.Raw.ascent();
    c.LineHeight = c.Raw.ascent() + c.Raw.descent();
    c.Overhangs.assign(LatinEnd, -1);
    // The same choice as QFontMetrics::elidedText: the ellipsis character, else three dots.
    for (const auto &[ch, count] : {std::pair{QChar(0x2026), 1}, std::pair{QChar(u'.'), 3}}) {
        quint32 g = 0;
        int n = 1;
        if (c.Raw.glyphIndexesForChars(&ch, 1, &g, &n) && n == 1 && g != 0) {
            QPointF a;
            c.Raw.advancesForGlyphIndexes(&g, &a, 1);
            c.EllipsisGlyph = g;
            c.EllipsisGlyphs = count;
            c.EllipsisAdvance = a.x();
            c.EllipsisOverhang = std::max<qreal>(0, -QFontMetricsF(f).rightBearing(ch));
            break;
        }
    }
    c.Run.setRawFont(c.Raw);
    return c;
}

// The few fonts a grid paints with (its font, the bold of a custom draw …), most recent first.
// Emptied with the application, before the font engines go, and when the fonts change.
std::vector<TCellFont> &CellFonts() {
    static std::vector<TCellFont> fonts;
    return fonts;
}

void ForgetCellFonts() {
    CellFonts().clear();
}

TCellFont &CellFont(const QFont &f, int dpi) {
    std::vector<TCellFont> &fonts = CellFonts();
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].Dpi == dpi && fonts[i].Font == f) {
            if (i == 0)
                return fonts[0];
            std::swap(fonts[i], fonts[i - 1]);
            return fonts[i - 1];
        }
    static bool watching = false;
    if (!watching) {
        watching = true;
        qAddPostRoutine([] {
            ForgetCellFonts();
            watching = false;
        });
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, ForgetCellFonts);
    }
    constexpr size_t MaxFonts = 4;
    if (fonts.size() == MaxFonts)
        fonts.pop_back();
    fonts.insert(fonts.begin(), MakeCellFont(f, dpi));
    return fonts.front();
}

// Characters that take their glyph from the font's table as they are: Latin (which leaves out
// every combining mark and surrogate), none a control or a soft hyphen.
bool SetAlone(char16_t u) {
    return u >= 0x20 && (u < 0x7F || u >= 0xA0) && u != 0xAD && u < LatinEnd;
}

// The layout holds the line's origin in 1/64 pixel, cut toward zero, before it adds the advances.
qreal ToFixed(qreal v) {
    return qreal(int(v * 64)) / 64;
}

bool JoinedF(const QChar *chars, int n) {
    for (int i = 0; i + 1 < n; ++i)
        if (chars[i] == u'f') {
            const char16_t next = chars[i + 1].unicode();
            if (next == u'f' || next == u'i' || next == u'j' || next == u'l' || next == u't')
                return true;
        }
    return false;
}

// Writes the text from the font's glyphs, placed and clipped as QPainter::drawText places and
// clips a single line; false when the text must be laid out.
bool DrawGlyphs(QPainter *p, const QRect &cell, Qt::Alignment align, const QString &text, bool elide) {
    const int n = int(text.size());
    const QChar *chars = text.constData();
    constexpr Qt::Alignment handled = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignAbsolute |
                                      Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
    if (n > MaxGlyphChars || (align & ~handled) || p->layoutDirection() == Qt::RightToLeft)
        return false;
    for (int i = 0; i < n; ++i)
        if (!SetAlone(chars[i].unicode()))
            return false;
    // The fonts are kept for the thread of the application's windows only.
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return false;
    if (cell.width() <= 0 || cell.height() <= 0)
        return true; // drawText writes nothing in an empty rectangle
    TCellFont &f = CellFont(p->font(), p->device()->logicalDpiY());
    if (!f.Plain || (f.JoinsF && JoinedF(chars, n)))
        return false;
    quint32 glyphs[MaxGlyphChars + 3];
    QPointF pos[MaxGlyphChars + 3];
    int count = MaxGlyphChars;
    if (!f.Raw.glyphIndexesForChars(chars, n, glyphs, &count) || count != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (glyphs[i] == 0) // missing from the font: the layout takes it from another one
            return false;
    if (!f.Raw.advancesForGlyphIndexes(glyphs, pos, n))
        return false;
    // Advances become positions. They are multiples of 1/64 pixel, so their sums are exactly the
    // layout's.
    qreal width = 0;
    for (int i = 0; i < n; ++i) {
        const qreal a = pos[i].x();
        pos[i] = QPointF(width, 0);
        width += a;
    }
    const QChar last = chars[n - 1];
    qreal overhang = last == u' ' ? 0 : f.Overhang(last);
    // Elided as QFontMetrics::elidedText does: the characters that fit before the ellipsis,
    // measured from the same advances; a single character is never elided.
    if (elide && n > 1 && width > cell.width()) {
        if (f.EllipsisGlyphs == 0)
            return false;
        const qreal available = cell.width() - f.EllipsisGlyphs * f.EllipsisAdvance;
        if (available < 0)
            return true; // nothing fits, not even the ellipsis
        int kept = 0;
        while (kept + 1 < n && pos[kept + 1].x() < available)
            ++kept;
        count = kept;
        qreal x = pos[kept].x();
        for (int i = 0; i < f.EllipsisGlyphs; ++i) {
            glyphs[count] = f.EllipsisGlyph;
            pos[count++] = QPointF(x, 0);
            x += f.EllipsisAdvance;
        }
        width = x;
        overhang = f.EllipsisOverhang;
    }
    qreal dx = 0, boxDx = 0;
    if (align & Qt::AlignRight) {
        dx = cell.width() - width;
        boxDx = dx - overhang;
    } else if (align & Qt::AlignHCenter) {
        dx = (cell.width() - width) / 2;
        boxDx = (cell.width() - width - overhang) / 2;
    }
    qreal dy = 0;
    if (align & Qt::AlignBottom)
        dy = cell.height() - f.LineHeight;
    else if (align & Qt::AlignVCenter)
        dy = (cell.height() - f.LineHeight) / 2;
    const QRectF box(cell.x() + boxDx, cell.y() + dy, width + overhang, f.LineHeight);
    const bool clip = !QRectF(cell).contains(box);
    if (clip) {
        p->save();
        p->setClipRect(cell, Qt::IntersectClip);
    }
    f.Run.setRawData(glyphs, pos, count);
    p->drawGlyphRun(QPointF(ToFixed(cell.x() + dx), ToFixed(cell.y() + dy) + f.Ascent), f.Run);
    f.Run.setRawData(nullptr, nullptr, 0); // the arrays are about to go
    if (clip)
        p->restore();
    return true;
}

} // namespace

namespace GridDraw {

Qt::Alignment ToQt(TGridAlign a) {
    switch (a) {
    case TGridAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TGridAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString ColumnTitle(const TGridColumn *c) {
    return c->Caption().isEmpty() ? c->Name() : c->Caption();
}

void DrawCheck(QPainter *p, const QRect &cell, int state, const QWidget *w) {
    QStyleOptionButton opt;
    const int s = 13;
    opt.state = QStyle::State_Enabled | (state == 2   ? QStyle::State_On
                                         : state == 1 ? QStyle::State_NoChange
                                                      : QStyle::State_Off);
    // A column of check boxes is one box drawn once per look (state, style, palette, pixel
    // ratio) and copied: the style's gradients cost more than the rest of a cell.
    constexpr int marge = 2;
    const qreal dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
    const QString cle = QStringLiteral("velmor-grid-check-%1-%2-%3-%4")
                            .arg(state)
                            .arg(quintptr(w->style()))
                            .arg(opt.palette.cacheKey())
                            .arg(dpr);
    QPixmap boite;
    if (!QPixmapCache::find(cle, &boite)) {
        boite = QPixmap(QSize(s + 2 * marge, s + 2 * marge) * dpr);
        boite.setDevicePixelRatio(dpr);
        boite.fill(Qt::transparent);
        QPainter bp(&boite);
        opt.rect = QRect(marge, marge, s, s);
        w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &bp, w);
        bp.end();
        QPixmapCache::insert(cle, boite);
    }
    p->drawPixmap(cell.center().x() - s / 2 - marge, cell.center().y() - s / 2 - marge, boite);
}

void DrawCellText(QPainter *p, const QRect &cell, Qt::Alignment align, const QString &text, bool elide) {
    if (text.isEmpty() || DrawGlyphs(p, cell, align, text, elide))
        return;
    const QString shown = elide ? p->fontMetrics().elidedText(text, Qt::ElideRight, cell.width()) : text;
    p->drawText(cell, int(align), shown);
}

} // namespace GridDraw
