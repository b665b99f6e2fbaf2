/*
 * Paints the action icons at run time from names such as "client+ajout" instead of loading picture
 * files. IconeAction trims the name, looks in a cache keyed by name and skin, and on a miss has
 * Peindre draw it at each size. Peindre looks up the word before the first "+" in a table that
 * pairs words with a drawing function and a colour area, runs that function through TPeintre, then
 * lays at most two badges over it for the remaining words. IconeImage turns a catalogue image
 * number into a name and goes through the same path. The lookup tables and the cache are
 * function-local statics built on first use; the cache has no lock and holds pixmaps, so calls
 * belong on the GUI thread with the application object alive.
 */
#include "kit/ActionIcons.h"

#include "platform/JsonFull.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QtMath>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <initializer_list>

extern "C" int velmor_resources_present(); // keeps the resource library (and its catalogue) linked

namespace {

// ---------------------------------------------------------------- palette

// Business areas: one colour each, so that the ribbon reads by area at a glance. Rental shares the
// teal of human resources.
enum class TZone {
    // As an area this resolves to the same neutral grey as Outils. In the word table it has a
    // second use: when such a word is drawn as a modifier, it borrows the colour of the base word.
    Aucune,
    Vente,
    Achat,
    Stock,
    Tresor,
    Compta,
    Rh,
    Location,
    Outils,
    Fenetre,
    Rapport,
    Dossier
};

// There is no default label, so a compiler that checks switches over enums can report a new area
// left without a colour. The dark variant of each area is the lighter one, because it has to stand
// out on a dark background.
QColor CouleurZone(TZone zone, bool sombre) {
    switch (zone) {
    case TZone::Vente:
        return sombre ? QColor(0x6A, 0xAE, 0xFF) : QColor(0x1F, 0x6F, 0xD1);
    case TZone::Achat:
        return sombre ? QColor(0xFF, 0xAA, 0x55) : QColor(0xE0, 0x7A, 0x12);
    case TZone::Stock:
        return sombre ? QColor(0xE3, 0xAC, 0x62) : QColor(0x9A, 0x63, 0x23);
    case TZone::Tresor:
        return sombre ? QColor(0x5F, 0xD6, 0x8A) : QColor(0x23, 0x95, 0x4A);
    case TZone::Compta:
        return sombre ? QColor(0xBB, 0x98, 0xF5) : QColor(0x74, 0x45, 0xC2);
    case TZone::Rh:
    case TZone::Location:
        return sombre ? QColor(0x4F, 0xD6, 0xCC) : QColor(0x0F, 0x8F, 0x87);
    case TZone::Fenetre:
        return sombre ? QColor(0x9C, 0xB8, 0xD6) : QColor(0x3E, 0x5A, 0x78);
    case TZone::Rapport:
        return sombre ? QColor(0xFF, 0x7E, 0x80) : QColor(0xC7, 0x37, 0x3B);
    case TZone::Dossier:
        return sombre ? QColor(0x8E, 0xA8, 0xF2) : QColor(0x1E, 0x3A, 0x80);
    case TZone::Outils:
    case TZone::Aucune:
        break;
    }
    return sombre ? QColor(0xBA, 0xC4, 0xCE) : QColor(0x5B, 0x66, 0x70);
}

// Linear mix per channel: t = 0 gives a, t = 1 gives b. Keep t between 0 and 1, since fromRgbF
// expects channels in that range. Alpha is not mixed, so the result is opaque even if an input was
// not.
QColor Melange(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// These four colours depend neither on the business area nor on the skin. Glyphs and badges use
// them where the colour itself carries the meaning, such as green for adding or red for deleting.
const QColor Rouge(0xD6, 0x3A, 0x3A);
const QColor Vert(0x2B, 0xA0, 0x52);
const QColor Or(0xF0, 0xB4, 0x2E);
const QColor Blanc(Qt::white);

// ---------------------------------------------------------------- drawing helpers

// Glyphs are drawn on a 32-unit square with 2-unit strokes, rounded caps and joins: the stroke
// colour of the area, a light tint of it for surfaces and "paper" for sheets and screens.
struct TPeintre {
    // Held by reference, so the painter must outlive this object. Pen and brush live in the
    // painter and stay as the last call left them, which is why drawing functions set the pen
    // before their first shape.
    QPainter &p;
    bool sombre;
    // Base stroke width in the 32-unit drawing space, not in pixels. Peindre works it out from the
    // icon size, and the half-size drawings receive a larger value to make up for their scale.
    qreal w;
    // Stroke colour, light surface tint and sheet colour. They are created empty and hold no
    // usable colour until Zone or Couleur has run, so one of those must come before any glyph.
    QColor c, teinte, papier;

    void Zone(TZone zone) { Couleur(CouleurZone(zone, sombre)); }
    // Sets the three colours together so that they match, but leaves the pen alone. A glyph picks
    // up the new colour when it calls Stylo.
    void Couleur(const QColor &couleur) {
        c = couleur;
        // On light skins 74% of the tint is white: the sales blue (31, 111, 209) becomes about
        // (197, 218, 243). On dark skins the mix goes 55% towards a dark slate instead, so that
        // surfaces stay darker than the strokes.
        teinte = sombre ? Melange(couleur, QColor(0x22, 0x27, 0x2E), 0.55) : Melange(couleur, Blanc, 0.74);
        papier = sombre ? QColor(0x2E, 0x34, 0x3B) : Blanc;
    }
    // The factor k multiplies the base width, so thin and thick lines keep their proportion when
    // Peindre widens strokes for small icons. The pen stays in force until the next call, so a
    // glyph that needs the normal width again calls Stylo() afterwards.
    void Stylo(const QColor &couleur, qreal k = 1.0) {
        p.setPen(QPen(couleur, w * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    void Stylo() { Stylo(c); }
    void Ligne(qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    // Draws the points as one open path rather than as separate lines, so that the corners get the
    // round join of the pen. An empty list draws nothing.
    void Traits(std::initializer_list<QPointF> points) {
        QPainterPath path;
        bool premier = true;
        for (const QPointF &pt : points) {
            if (premier)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            premier = false;
        }
        // drawPath also fills an open path, closing it implicitly. Without this reset, the brush
        // left by an earlier surface would flood the area between the strokes.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // Unlike Traits, this closes the outline and fills it. Callers do not repeat the first point:
    // closeSubpath adds the last edge and gives its corner a proper join.
    void Polygone(std::initializer_list<QPointF> points, const QBrush &fond) {
        QPainterPath path;
        bool premier = true;
        for (const QPointF &pt : points) {
            if (premier)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            premier = false;
        }
        path.closeSubpath();
        Chemin(path, fond);
    }
    // The outline uses the current pen and the surface the given brush. For an open path the fill
    // is closed implicitly but the missing edge is not stroked; pass Qt::NoBrush for a plain
    // curve.
    void Chemin(const QPainterPath &path, const QBrush &fond) {
        p.setBrush(fond);
        p.drawPath(path);
    }
    // The arguments are left, top, width, height, corner radius and fill. A radius of 0 gives
    // square corners, and half the height gives a pill shape, as in the chain links.
    void Rect(qreal x, qreal y, qreal l, qreal h, qreal r, const QBrush &fond) {
        p.setBrush(fond);
        p.drawRoundedRect(QRectF(x, y, l, h), r, r);
    }
    void Cercle(qreal cx, qreal cy, qreal r, const QBrush &fond) {
        p.setBrush(fond);
        p.drawEllipse(QPointF(cx, cy), r, r);
    }
    // A line ending in an open arrow head.
    void Fleche(qreal x1, qreal y1, qreal x2, qreal y2, qreal tete = 5.5) {
        Ligne(x1, y1, x2, y2);
        // The angle is measured in screen coordinates, where y grows downwards. The export arrow
        // from (16, 22) to (16, 4) gives atan2(-18, 0), that is -90 degrees, which points up.
        Tete(QPointF(x2, y2), std::atan2(y2 - y1, x2 - x1), tete);
    }
    void Tete(QPointF bout, qreal angle, qreal tete) {
        // The two arms leave the tip 0.65 radian (about 37 degrees) to either side of the backward
        // direction. For a tip at (27, 16), angle 0 and length 8, they end near (20.6, 20.8) and
        // (20.6, 11.2).
        const qreal a1 = angle + M_PI - 0.65, a2 = angle + M_PI + 0.65;
        Traits({bout + QPointF(std::cos(a1), std::sin(a1)) * tete, bout,
                bout + QPointF(std::cos(a2), std::sin(a2)) * tete});
    }
    // An arc of a circle (degrees, counter-clockwise when positive) ending in an arrow head.
    void ArcFleche(qreal cx, qreal cy, qreal r, qreal debut, qreal etendue, qreal tete = 5.0) {
        QPainterPath path;
        const QRectF cadre(cx - r, cy - r, 2 * r, 2 * r);
        // Moves to the start of the arc first. Otherwise arcTo would draw a line to it from the
        // path's initial position at (0, 0).
        path.arcMoveTo(cadre, debut);
        path.arcTo(cadre, debut, etendue);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        const qreal fin = qDegreesToRadians(debut + etendue);
        // Arc angles run counter-clockwise while y grows downwards, hence the minus before the
        // sine. With centre (16, 16), radius 9, start 160 and sweep -140, the arc ends at 20
        // degrees, about (24.5, 12.9).
        const QPointF bout(cx + r * std::cos(fin), cy - r * std::sin(fin));
        const qreal sens = etendue >= 0 ? 1.0 : -1.0;
        // The head follows the tangent, not the radius. Differentiating (cos, -sin) gives (-sin,
        // -cos) for a counter-clockwise arc, and the sign flips it for a clockwise one. At 20
        // degrees clockwise the direction is about (0.34, 0.94): mostly down, slightly right.
        Tete(bout, std::atan2(-std::cos(fin) * sens, -std::sin(fin) * sens), tete);
    }
};

using TGlyphe = void (*)(TPeintre &);

// ---------------------------------------------------------------- glyphs: sheets and lists

void Page(TPeintre &g, qreal x = 6, qreal y = 3, qreal l = 20, qreal h = 26) {
    // The folded corner takes 30% of the width. With the default sheet of 20 units it is 6 units,
    // running from (20, 3) to (26, 9).
    const qreal pli = l * 0.3;
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + l - pli, y);
    path.lineTo(x + l, y + pli);
    path.lineTo(x + l, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    // The pen is set here, so glyphs that begin with Page can draw their lines straight away at
    // normal width.
    g.Stylo();
    g.Chemin(path, g.papier);
    g.Traits({{x + l - pli, y}, {x + l - pli, y + pli}, {x + l, y + pli}});
}
// A glyph assumes that the colours are set and draws inside the 32-unit square. Its signature must
// match TGlyphe to fit in the word table, which is why helpers taking extra arguments, such as
// Personne or Cadenas, are wrapped in small functions.
void GDocument(TPeintre &g) {
    Page(g);
    g.Ligne(10, 13, 22, 13);
    g.Ligne(10, 18, 22, 18);
    g.Ligne(10, 23, 18, 23);
}
void GFacture(TPeintre &g) {
    Page(g);
    g.Ligne(10, 12, 19, 12);
    g.Ligne(10, 17, 22, 17);
    g.Stylo(g.c, 1.8);
    g.Ligne(15, 24, 22, 24);
}
void GContrat(TPeintre &g) {
    Page(g);
    g.Ligne(10, 12, 22, 12);
    g.Ligne(10, 17, 22, 17);
    QPainterPath sig;
    sig.moveTo(10, 25);
    sig.cubicTo(12, 19, 14, 28, 16, 23);
    sig.cubicTo(17, 21, 19, 26, 22, 23);
    // The signature is an open curve, so it is passed without a brush; a fill would close it into
    // blobs.
    g.Chemin(sig, Qt::NoBrush);
}
void GCsv(TPeintre &g) {
    Page(g);
    // The grid lines are only a little over 4 units apart. Three-quarter strokes leave visible
    // gaps between them at small sizes.
    g.Stylo(g.c, 0.75);
    g.Rect(9.5, 12, 13, 13, 0, Qt::NoBrush);
    g.Ligne(9.5, 16.5, 22.5, 16.5);
    g.Ligne(9.5, 20.8, 22.5, 20.8);
    g.Ligne(14, 12, 14, 25);
    g.Ligne(18.3, 12, 18.3, 25);
}
void GScript(TPeintre &g) {
    Page(g);
    g.Traits({{13, 13}, {9.5, 17.5}, {13, 22}});
    g.Traits({{19, 13}, {22.5, 17.5}, {19, 22}});
    g.Ligne(17, 12, 15, 23);
}
void GTexte(TPeintre &g) {
    Page(g);
    // The last line of text is shorter. The exact comparison with 23.0 works because y is copied
    // unchanged from the same literal in the list.
    for (qreal y : {11.0, 15.0, 19.0, 23.0})
        g.Ligne(10, y, y == 23.0 ? 17 : 22, y);
}
void GModele(TPeintre &g) {
    // Flat caps are needed with dashes: round caps would lengthen each dash by half the stroke
    // width at both ends and close up the gaps.
    g.p.setPen(QPen(g.c, g.w, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin));
    g.Rect(6, 3, 20, 26, 2, g.papier);
    g.Stylo();
    g.Ligne(10, 10, 22, 10);
    g.Rect(10, 15, 12, 8, 1, g.teinte);
}
void GListe(TPeintre &g) {
    g.Stylo();
    for (qreal y : {8.0, 16.0, 24.0}) {
        g.Cercle(6.5, y, 1.6, g.c);
        g.Ligne(12, y, 27, y);
    }
}
void GPresse(TPeintre &g) { // clipboard
    g.Stylo();
    g.Rect(6, 5, 20, 24, 2.5, g.papier);
    g.Rect(11, 2.5, 10, 5, 1.5, g.c);
    for (qreal y : {13.0, 18.5, 24.0}) {
        g.Traits({{9.5, y}, {11, y + 1.5}, {13.5, y - 1.5}});
        g.Ligne(16, y, 22.5, y);
    }
}
void GTableau(TPeintre &g) {
    g.Stylo();
    g.Rect(3.5, 5, 25, 22, 2, g.papier);
    g.p.setPen(Qt::NoPen);
    g.Rect(3.5, 5, 25, 6, 2, g.c);
    g.Stylo();
    g.Rect(3.5, 5, 25, 22, 2, Qt::NoBrush);
    g.Stylo(g.c, 0.75);
    g.Ligne(3.5, 16.5, 28.5, 16.5);
    g.Ligne(3.5, 21.8, 28.5, 21.8);
    g.Ligne(12, 11, 12, 27);
    g.Ligne(20, 11, 20, 27);
}
void GDetail(TPeintre &g) {
    g.Stylo();
    g.Ligne(4, 6, 20, 6);
    g.Ligne(4, 12, 14, 12);
    g.Ligne(4, 18, 10, 18);
    g.Cercle(19, 19, 6, g.papier);
    g.Stylo(g.c, 1.6);
    g.Ligne(23.5, 23.5, 28, 28);
}
void GFiche(TPeintre &g) { // card with a portrait
    g.Stylo();
    g.Rect(3, 7, 26, 19, 2.5, g.papier);
    g.Cercle(10.5, 13.5, 2.8, g.teinte);
    g.Traits({{6.5, 21.5}, {7.5, 18.5}, {13.5, 18.5}, {14.5, 21.5}});
    g.Ligne(18, 12, 25.5, 12);
    g.Ligne(18, 16.5, 25.5, 16.5);
    g.Ligne(18, 21, 23, 21);
}

// ---------------------------------------------------------------- people

void Personne(TPeintre &g, qreal dx, qreal dy, qreal k, const QBrush &fond) {
    // Each coordinate is an offset plus a scaled value, so the figure can be moved and shrunk
    // while the stroke keeps its width, which a painter scale would not allow. The caller sets the
    // pen beforehand. With dx = -3, dy = 5 and k = 0.85 the head is centred at (10.6, 13.5).
    QPainterPath corps;
    corps.moveTo(dx + 6 * k, dy + 28 * k);
    corps.cubicTo(dx + 6 * k, dy + 20.5 * k, dx + 10 * k, dy + 17.5 * k, dx + 16 * k, dy + 17.5 * k);
    corps.cubicTo(dx + 22 * k, dy + 17.5 * k, dx + 26 * k, dy + 20.5 * k, dx + 26 * k, dy + 28 * k);
    corps.closeSubpath();
    g.Chemin(corps, fond);
    g.Cercle(dx + 16 * k, dy + 10 * k, 5.5 * k, fond);
}
void GPersonne(TPeintre &g) {
    g.Stylo();
    Personne(g, 0, 0, 1, g.teinte);
}
void GPersonneContour(TPeintre &g) {
    g.Stylo();
    Personne(g, 0, 0, 1, g.papier);
    g.Ligne(13, 23, 19, 23);
}
void GProspect(TPeintre &g) { // a person still to win: outline with a spark
    g.Stylo();
    Personne(g, 2, 0, 1, g.papier);
    g.Polygone({{6, 2.5}, {7.3, 6.2}, {11, 7.5}, {7.3, 8.8}, {6, 12.5}, {4.7, 8.8}, {1, 7.5}, {4.7, 6.2}},
               g.c);
}
void GEmploye(TPeintre &g) {
    g.Stylo();
    Personne(g, 0, 0, 1, g.teinte);
    g.Polygone({{16, 18}, {18, 21}, {16, 27}, {14, 21}}, g.c);
}
void GLocataire(TPeintre &g) {
    g.Stylo();
    Personne(g, 0, 2, 0.95, g.teinte);
    g.Traits({{8, 8}, {16, 2}, {24, 8}});
}
void GGroupe(TPeintre &g) {
    g.Stylo();
    // The figure at the back goes first; the front one is filled with the opaque sheet colour and
    // covers the part of it that overlaps.
    Personne(g, 7, -1, 0.75, g.teinte);
    Personne(g, -3, 5, 0.85, g.papier);
}

// ---------------------------------------------------------------- goods, stock and production

void GBoite(TPeintre &g) {
    g.Stylo();
    g.Polygone({{16, 4}, {27.5, 9.5}, {16, 15}, {4.5, 9.5}}, g.papier);
    g.Polygone({{4.5, 9.5}, {16, 15}, {16, 28.5}, {4.5, 23}}, g.teinte);
    // The right side of the box mixes 30% of the stroke colour into the tint. This shade is what
    // separates it from the left side and gives the box its volume.
    g.Polygone({{27.5, 9.5}, {16, 15}, {16, 28.5}, {27.5, 23}}, Melange(g.teinte, g.c, 0.3));
}
void GStock(TPeintre &g) {
    g.Stylo();
    for (QPointF o : {QPointF(3.5, 16), QPointF(17, 16), QPointF(10.25, 3.5)}) {
        g.Rect(o.x(), o.y(), 11.5, 11.5, 1.5, g.teinte);
        g.Ligne(o.x() + 5.75, o.y(), o.x() + 5.75, o.y() + 4);
    }
}
void GCession(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 17, 10, 10, 1.5, g.teinte);
    g.Rect(19, 17, 10, 10, 1.5, g.teinte);
    g.ArcFleche(16, 16, 9, 160, -140);
}
void GMagasin(TPeintre &g) {
    g.Stylo();
    g.Rect(5.5, 13, 21, 15, 1, g.papier);
    g.Rect(13, 19, 6, 9, 0.5, g.teinte);
    QPainterPath store;
    store.moveTo(4, 13);
    store.lineTo(6, 5);
    store.lineTo(26, 5);
    store.lineTo(28, 13);
    // Draws the awning's scalloped edge from right to left, four curves of 6 units. The first goes
    // from (28, 13) through control point (25, 17) to (22, 13); the fourth ends at (4, 13), where
    // the path began, so the shape is closed without a further line.
    for (int i = 0; i < 4; ++i)
        store.quadTo(28 - 3 - i * 6, 17, 28 - 6 - i * 6, 13);
    g.Chemin(store, g.teinte);
}
void GPanier(TPeintre &g) {
    g.Stylo();
    g.Polygone({{8.5, 10}, {28, 10}, {25.5, 20}, {11, 20}}, g.teinte);
    g.Traits({{3, 5.5}, {7, 5.5}, {11, 20}, {10, 23.5}, {25, 23.5}});
    g.Cercle(12, 27, 1.8, g.c);
    g.Cercle(23, 27, 1.8, g.c);
}
void GEtiquette(TPeintre &g) { // price tag
    g.Stylo();
    g.Polygone({{4, 4}, {15, 4}, {28, 17}, {17, 28}, {4, 15}}, g.teinte);
    g.Cercle(10, 10, 2.2, g.papier);
}
void GUsine(TPeintre &g) {
    g.Stylo();
    g.Polygone(
        {{3, 28}, {3, 14}, {10, 18.5}, {10, 14}, {17, 18.5}, {17, 14}, {22, 17}, {22, 5}, {27, 5}, {27, 28}},
        g.teinte);
    for (qreal x : {6.0, 12.0, 18.0})
        g.Rect(x, 22, 2.5, 2.5, 0, g.c);
}
void GComposition(TPeintre &g) { // bill of materials
    g.Stylo();
    g.Rect(11.5, 3, 9, 8, 1.5, g.c);
    g.Traits({{16, 11}, {16, 15}});
    g.Traits({{7, 19}, {7, 15}, {25, 15}, {25, 19}});
    g.Ligne(16, 15, 16, 19);
    for (qreal x : {2.5, 11.5, 20.5})
        g.Rect(x, 19, 9, 8, 1.5, g.teinte);
}
void GTerminal(TPeintre &g) { // hand-held order terminal
    g.Stylo();
    g.Rect(9, 2.5, 14, 27, 3, g.teinte);
    g.Rect(11.5, 6, 9, 10, 1, g.papier);
    for (qreal y : {20.0, 24.5})
        for (qreal x : {12.5, 16.0, 19.5})
            g.Cercle(x, y, 0.6, g.c);
}
void GPlusMoins(TPeintre &g) { // adjustment
    g.Stylo(g.c, 1.3);
    g.Ligne(5, 10, 15, 10);
    g.Ligne(10, 5, 10, 15);
    g.Ligne(17, 22, 27, 22);
    g.Stylo();
    g.Ligne(24, 6, 8, 26);
}

// ---------------------------------------------------------------- money

void GPieces(TPeintre &g) {
    g.Stylo();
    // The coins are listed from the lowest to the highest, since each one must cover the top of
    // the one beneath it. Reversing the order would break the stack.
    for (qreal y : {22.0, 16.5, 11.0}) {
        QPainterPath pile;
        pile.moveTo(6, y);
        pile.lineTo(6, y + 4);
        // Starts at the left end, (6, y + 4), and sweeps through the bottom to (26, y + 4), which
        // makes the front edge of the coin. The top is left open because the ellipse drawn
        // afterwards covers it.
        pile.arcTo(QRectF(6, y, 20, 8), 180, 180);
        pile.lineTo(26, y);
        g.Chemin(pile, g.teinte);
        g.p.setBrush(g.papier);
        g.p.drawEllipse(QRectF(6, y - 4, 20, 8));
    }
}
void GBillet(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 8, 26, 16, 2, g.teinte);
    g.Cercle(16, 16, 4, g.papier);
    g.Cercle(7.5, 12.5, 0.5, g.c);
    g.Cercle(24.5, 19.5, 0.5, g.c);
}
void GBanque(TPeintre &g) {
    g.Stylo();
    g.Polygone({{3, 11}, {16, 4}, {29, 11}}, g.teinte);
    for (qreal x : {7.5, 13.0, 19.0, 24.5})
        g.Ligne(x, 14, x, 23);
    g.Rect(4, 25, 24, 3, 0.5, g.c);
}
void GCoffre(TPeintre &g) {
    g.Stylo();
    g.Rect(4, 4, 24, 22, 3, g.teinte);
    g.Cercle(13.5, 15, 5.5, g.papier);
    g.Cercle(13.5, 15, 1.2, g.c);
    g.Ligne(13.5, 9.5, 13.5, 11.5);
    g.Stylo(g.c, 1.3);
    g.Ligne(23.5, 11, 23.5, 19);
    g.Stylo();
    g.Ligne(8, 26, 8, 29);
    g.Ligne(24, 26, 24, 29);
}
void GCaisse(TPeintre &g) {
    g.Stylo();
    g.Rect(8, 4, 16, 7, 1, g.papier);
    g.Ligne(16, 11, 16, 14);
    g.Polygone({{6, 14}, {26, 14}, {28, 28}, {4, 28}}, g.teinte);
    for (qreal x : {11.0, 16.0, 21.0})
        g.Cercle(x, 19, 0.7, g.c);
    g.Ligne(9, 24, 23, 24);
}
void GCheque(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 8, 26, 16, 2, g.papier);
    g.Ligne(7, 13, 15, 13);
    g.Ligne(7, 19.5, 16, 19.5);
    QPainterPath sig;
    sig.moveTo(18, 20);
    sig.cubicTo(20, 15, 21, 23, 23, 18);
    sig.cubicTo(24, 16, 25, 20, 26, 18);
    g.Chemin(sig, Qt::NoBrush);
}
void GEffet(TPeintre &g) { // bill of exchange with its seal
    g.Stylo();
    g.Rect(3, 7, 26, 18, 2, g.papier);
    g.Cercle(9.5, 16, 3.5, g.c);
    g.Ligne(16, 12, 25, 12);
    g.Ligne(16, 16, 25, 16);
    g.Ligne(16, 20, 22, 20);
}
void GRecu(TPeintre &g) { // receipt of an expense
    g.Stylo();
    g.Polygone({{7, 3}, {25, 3}, {25, 28}, {22, 26}, {19, 28}, {16, 26}, {13, 28}, {10, 26}, {7, 28}},
               g.papier);
    g.Ligne(11, 9, 21, 9);
    g.Ligne(11, 14, 21, 14);
    g.Ligne(15, 20, 21, 20);
}
void GRecuIndirect(TPeintre &g) {
    g.Stylo();
    g.Rect(11, 3, 17, 20, 1, g.teinte);
    // The front receipt is drawn after the one behind and hides its lower left part, so these two
    // shapes must keep their order.
    g.Polygone({{4, 8}, {21, 8}, {21, 29}, {18, 27.5}, {15, 29}, {12, 27.5}, {9, 29}, {4, 27}}, g.papier);
    g.Ligne(8, 14, 17, 14);
    g.Ligne(8, 19, 17, 19);
}
void GPaie(TPeintre &g) { // pay slip
    Page(g);
    g.Ligne(10, 11, 22, 11);
    g.Ligne(10, 15.5, 17, 15.5);
    g.Cercle(19, 22, 4, g.teinte);
    g.Ligne(19, 20, 19, 24);
}
void GSablier(TPeintre &g) {
    g.Stylo();
    g.Ligne(8, 4, 24, 4);
    g.Ligne(8, 28, 24, 28);
    QPainterPath verre;
    verre.moveTo(10, 4);
    verre.cubicTo(10, 12, 16, 13, 16, 16);
    verre.cubicTo(16, 19, 10, 20, 10, 28);
    verre.lineTo(22, 28);
    verre.cubicTo(22, 20, 16, 19, 16, 16);
    verre.cubicTo(16, 13, 22, 12, 22, 4);
    verre.closeSubpath();
    g.Chemin(verre, g.teinte);
}

// ---------------------------------------------------------------- accounting and reports

void GRegistre(TPeintre &g) { // ledger with a sigma
    g.Stylo();
    g.Rect(6, 3, 21, 26, 2, g.teinte);
    g.Ligne(10.5, 3, 10.5, 29);
    g.Traits({{23, 9}, {14.5, 9}, {19, 16}, {14.5, 23}, {23, 23}});
}
void GAnalytique(TPeintre &g) {
    g.Stylo();
    g.Rect(6, 3, 21, 26, 2, g.teinte);
    g.Ligne(10.5, 3, 10.5, 29);
    g.Cercle(18.75, 16, 5.5, g.papier);
    QPainterPath part;
    part.moveTo(18.75, 16);
    // Starting from the centre, arcTo first adds a line to the top of the circle and then sweeps
    // 110 degrees clockwise; closing the path adds the second radius. The rectangle must frame the
    // circle drawn above: centre (18.75, 16), radius 5.5.
    part.arcTo(QRectF(13.25, 10.5, 11, 11), 90, -110);
    part.closeSubpath();
    g.Chemin(part, g.c);
}
void GJournal(TPeintre &g) { // open book
    g.Stylo();
    QPainterPath livre;
    livre.moveTo(16, 8);
    livre.cubicTo(12, 5, 7, 5, 3, 6);
    livre.lineTo(3, 26);
    livre.cubicTo(7, 25, 12, 25, 16, 28);
    livre.cubicTo(20, 25, 25, 25, 29, 26);
    livre.lineTo(29, 6);
    livre.cubicTo(25, 5, 20, 5, 16, 8);
    livre.closeSubpath();
    g.Chemin(livre, g.papier);
    g.Ligne(16, 8, 16, 28);
    g.Stylo(g.c, 0.75);
    for (qreal y : {11.0, 15.5, 20.0}) {
        g.Ligne(6.5, y, 12.5, y + 0.5);
        g.Ligne(19.5, y + 0.5, 25.5, y);
    }
}
void GBalance(TPeintre &g) { // scales
    g.Stylo();
    g.Ligne(16, 5, 16, 27);
    g.Ligne(10, 27.5, 22, 27.5);
    g.Ligne(5, 8.5, 27, 8.5);
    // The same pan is drawn on both sides around its hanging point x. The arc's rectangle is
    // centred on y = 19, so its lower half begins exactly where the cords end.
    for (qreal x : {6.0, 26.0}) {
        g.Traits({{x - 3.5, 19}, {x, 8.5}, {x + 3.5, 19}});
        QPainterPath plateau;
        plateau.moveTo(x - 4.5, 19);
        plateau.arcTo(QRectF(x - 4.5, 15.5, 9, 7), 180, 180);
        plateau.closeSubpath();
        g.Chemin(plateau, g.teinte);
    }
}
void GCompteT(TPeintre &g) { // T account on its card
    g.Stylo();
    g.Rect(3, 4, 26, 24, 2.5, g.papier);
    g.Stylo(g.c, 1.2);
    g.Ligne(6.5, 10, 25.5, 10);
    g.Ligne(16, 10, 16, 24.5);
    g.Stylo();
    g.Ligne(8, 15, 13, 15);
    g.Ligne(8, 20, 12, 20);
    g.Ligne(19, 15, 24, 15);
}
void GGraphique(TPeintre &g) { // bar chart
    g.Stylo();
    g.Traits({{4.5, 4}, {4.5, 27.5}, {28, 27.5}});
    // The bars are filled without an outline. They stand 2 units apart, and a 2-unit stroke would
    // add 1 unit on each facing side and join them into one block.
    g.p.setPen(Qt::NoPen);
    g.Rect(8.5, 17, 4.5, 10.5, 0.5, g.c);
    g.Rect(15, 11, 4.5, 16.5, 0.5, g.c);
    g.Rect(21.5, 5, 4.5, 22.5, 0.5, g.c);
}
void GJauge(TPeintre &g) { // dashboard gauge
    g.Stylo();
    QPainterPath cadran;
    cadran.moveTo(3.5, 22);
    // The rectangle has its centre at (16, 22) and a radius of 12.5. Going from 180 degrees by
    // -180 passes over the top, which gives the upper half of the dial; the needle starts from the
    // same centre.
    cadran.arcTo(QRectF(3.5, 9.5, 25, 25), 180, -180);
    cadran.closeSubpath();
    g.Chemin(cadran, g.teinte);
    g.Stylo(g.c, 1.2);
    g.Ligne(16, 22, 22.5, 13);
    g.Cercle(16, 22, 1.8, g.c);
    g.Stylo(g.c, 0.8);
    g.Ligne(7.5, 18, 9.5, 19);
    g.Ligne(16, 12, 16, 14.5);
}
void GCible(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 12, g.teinte);
    g.Cercle(16, 16, 7.5, g.papier);
    g.Cercle(16, 16, 3, g.c);
}
void GCamembert(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 11.5, g.teinte);
    QPainterPath part;
    part.moveTo(16, 16);
    // A slice of 120 degrees clockwise from the top, one third of the pie. The line from the
    // centre comes from arcTo itself and the return line from closeSubpath.
    part.arcTo(QRectF(4.5, 4.5, 23, 23), 90, -120);
    part.closeSubpath();
    g.Chemin(part, g.c);
}
void GPourcent(TPeintre &g) {
    g.Stylo();
    g.Cercle(10, 10, 3.5, Qt::NoBrush);
    g.Cercle(22, 22, 3.5, Qt::NoBrush);
    g.Ligne(25, 5, 7, 27);
}
void GLettre(TPeintre &g) { // matching letters
    g.Stylo(g.c, 1.2);
    g.Traits({{6, 27}, {13, 6}, {20, 27}});
    g.Ligne(8.5, 20, 17.5, 20);
    g.Stylo();
    g.Traits({{19, 14}, {22, 17}, {28, 9}});
}
void GImmeuble(TPeintre &g) {
    g.Stylo();
    g.Rect(7, 3.5, 18, 25, 1, g.teinte);
    for (qreal y : {8.0, 13.0, 18.0})
        for (qreal x : {11.0, 18.0})
            g.Rect(x, y, 3, 2.5, 0, g.c);
    g.Rect(14, 23, 4, 5.5, 0, g.papier);
}

// ---------------------------------------------------------------- tools and administration

void GEngrenage(TPeintre &g) {
    QPainterPath roue;
    // Eight teeth, one every 45 degrees. Each has four points given as angle and radius: the tip
    // runs from -9 to 9 degrees at radius 13, the hollow from 15 to 30 at radius 9.5. The next
    // tooth starts at 36, so both flanks span 6 degrees.
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * 45.0;
        for (auto [da, r] : {std::pair{-9.0, 13.0}, {9.0, 13.0}, {15.0, 9.5}, {30.0, 9.5}}) {
            const qreal t = qDegreesToRadians(a + da);
            const QPointF pt(16 + r * std::cos(t), 16 + r * std::sin(t));
            // The very first point opens the outline; the others extend it across all the teeth,
            // so the gear is a single closed shape.
            if (roue.elementCount() == 0)
                roue.moveTo(pt);
            else
                roue.lineTo(pt);
        }
    }
    roue.closeSubpath();
    // Added to the same path on purpose: under the default odd-even fill rule of QPainterPath, the
    // inner circle becomes a hole that shows the background instead of a filled disc.
    roue.addEllipse(QPointF(16, 16), 4, 4);
    g.Stylo();
    g.Chemin(roue, g.teinte);
}
void GDossier(TPeintre &g) {
    g.Stylo();
    g.Polygone({{3, 8}, {12, 8}, {15, 11}, {29, 11}, {29, 27}, {3, 27}}, g.teinte);
    g.Ligne(3, 14.5, 29, 14.5);
}
void GFenetre(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 5, 26, 22, 2, g.papier);
    g.Rect(3, 5, 26, 6, 2, g.c);
}
void GRuban(TPeintre &g) {
    // Reuses the whole window drawing, including its pen, and then adds the band just under the
    // title bar, which ends at y = 11.
    GFenetre(g);
    g.Rect(3, 11, 26, 6, 0, g.teinte);
    for (qreal x : {7.0, 12.0, 17.0})
        g.Rect(x, 12.5, 3, 3, 0.5, g.c);
}
void FenetreEn(TPeintre &g, qreal x, qreal y, qreal l, qreal h) {
    // The caller sets the pen. Windows are opaque, so when they overlap, as in the cascade, the
    // one drawn last appears in front.
    g.Rect(x, y, l, h, 1.5, g.papier);
    g.Rect(x, y, l, 4, 1.5, g.c);
}
void GCascade(TPeintre &g) {
    g.Stylo();
    FenetreEn(g, 3, 3, 16, 13);
    FenetreEn(g, 8, 9, 16, 13);
    FenetreEn(g, 13, 15, 16, 13);
}
void GHorizontal(TPeintre &g) {
    g.Stylo();
    FenetreEn(g, 3, 4, 26, 11);
    FenetreEn(g, 3, 18, 26, 11);
}
void GVertical(TPeintre &g) {
    g.Stylo();
    FenetreEn(g, 3, 4, 11.5, 24);
    FenetreEn(g, 17.5, 4, 11.5, 24);
}
void GMosaique(TPeintre &g) {
    g.Stylo();
    for (qreal y : {4.0, 17.0})
        for (qreal x : {3.0, 17.0})
            FenetreEn(g, x, y, 12, 11);
}
void GAgrandir(TPeintre &g) {
    g.Stylo();
    g.Traits({{4, 11}, {4, 4}, {11, 4}});
    g.Traits({{21, 4}, {28, 4}, {28, 11}});
    g.Traits({{28, 21}, {28, 28}, {21, 28}});
    g.Traits({{11, 28}, {4, 28}, {4, 21}});
    g.Ligne(4, 4, 12, 12);
    g.Ligne(28, 28, 20, 20);
}
void GCamion(TPeintre &g) {
    g.Stylo();
    g.Rect(2.5, 8, 17, 14, 1, g.teinte);
    g.Polygone({{19.5, 12}, {25, 12}, {29.5, 17}, {29.5, 22}, {19.5, 22}}, g.papier);
    // The wheels come after the body and are filled with the sheet colour, so they cut out the
    // lower edge of the truck. The car follows the same order.
    g.Cercle(8.5, 24, 3, g.papier);
    g.Cercle(24, 24, 3, g.papier);
}
void GVoiture(TPeintre &g) {
    g.Stylo();
    g.Polygone({{3, 22}, {3, 16.5}, {8, 15.5}, {11, 9.5}, {22, 9.5}, {26, 15.5}, {29, 16.5}, {29, 22}},
               g.teinte);
    g.Ligne(8, 15.5, 26, 15.5);
    g.Ligne(16.5, 9.5, 16.5, 15.5);
    g.Cercle(9.5, 23, 3, g.papier);
    g.Cercle(22.5, 23, 3, g.papier);
}
void GCalendrier(TPeintre &g) {
    g.Stylo();
    g.Rect(4, 6, 24, 22, 2, g.papier);
    g.Rect(4, 6, 24, 6, 2, g.c);
    g.Ligne(10, 3, 10, 8);
    g.Ligne(22, 3, 22, 8);
    for (qreal y : {17.0, 22.5})
        for (qreal x : {9.5, 16.0, 22.5})
            g.Cercle(x, y, 1.1, g.c);
}
// The shackle runs from the right leg over the top to the left leg. Closed, both legs reach the
// body at y = 14. Open, the left leg stops at 9.5 and the whole shackle is raised by 2.5, so the
// legs end at 11.5 and 7, clear of the body. The body is drawn last to cover the ends of a closed
// shackle.
void Cadenas(TPeintre &g, bool ouvert) {
    g.Stylo();
    QPainterPath anse;
    anse.moveTo(22, 14);
    anse.lineTo(22, 9);
    anse.arcTo(QRectF(10, 3, 12, 12), 0, 180);
    anse.lineTo(10, ouvert ? 9.5 : 14);
    if (ouvert)
        anse.translate(0, -2.5);
    g.Chemin(anse, Qt::NoBrush);
    g.Rect(6.5, 14, 19, 14, 2, g.teinte);
    g.Cercle(16, 20, 1.6, g.c);
    g.Ligne(16, 21, 16, 24);
}
void GCadenas(TPeintre &g) {
    Cadenas(g, false);
}
void GCadenasOuvert(TPeintre &g) {
    Cadenas(g, true);
}
void GSync(TPeintre &g) {
    g.Stylo();
    // Two arcs of 130 degrees, starting half a turn apart. They end at 160 and 340 degrees, which
    // leaves a gap of 50 degrees after each one for its arrow head.
    g.ArcFleche(16, 16, 10, 30, 130);
    g.ArcFleche(16, 16, 10, 210, 130);
}
void GRotation(TPeintre &g) {
    g.Stylo();
    g.ArcFleche(16, 16, 10.5, -60, 290);
}
void GAnnuler(TPeintre &g) {
    g.Stylo();
    QPainterPath retour;
    retour.moveTo(8, 10);
    retour.lineTo(20, 10);
    retour.cubicTo(25.5, 10, 28, 14, 28, 18);
    retour.cubicTo(28, 22.5, 25, 26, 20, 26);
    retour.lineTo(12, 26);
    g.Chemin(retour, Qt::NoBrush);
    // The head is drawn by hand at the start of the curve, because Fleche handles straight lines
    // and ArcFleche parts of a circle.
    g.Traits({{13, 5}, {8, 10}, {13, 15}});
}
void Bac(TPeintre &g) {
    // The tray shared by export and import; the caller sets the pen. Only the direction of the
    // arrow drawn into it tells the two icons apart.
    g.Traits({{4, 17}, {4, 28}, {28, 28}, {28, 17}});
}
void GExport(TPeintre &g) {
    g.Stylo();
    Bac(g);
    g.Fleche(16, 22, 16, 4);
}
void GImport(TPeintre &g) {
    g.Stylo();
    Bac(g);
    g.Fleche(16, 3, 16, 21);
}
void GPlateau(TPeintre &g) { // in-tray
    g.Stylo();
    g.Polygone({{3, 18}, {9, 18}, {11, 22}, {21, 22}, {23, 18}, {29, 18}, {29, 28}, {3, 28}}, g.teinte);
    g.Fleche(16, 3, 16, 15);
}
void GOuvrir(TPeintre &g) {
    g.Stylo();
    g.Traits({{14, 9}, {5, 9}, {5, 27}, {23, 27}, {23, 18}});
    g.Fleche(13, 19, 27, 5);
}
void GImprimante(TPeintre &g) {
    g.Stylo();
    g.Rect(9, 3, 14, 9, 1, g.papier);
    g.Rect(3.5, 11, 25, 11, 2, g.teinte);
    g.Rect(9, 17, 14, 11.5, 1, g.papier);
    g.Ligne(12, 21.5, 20, 21.5);
    g.Ligne(12, 25, 18, 25);
}
void GLoupe(TPeintre &g) {
    g.Stylo();
    g.Cercle(13, 13, 8.5, g.papier);
    g.Stylo(g.c, 1.8);
    g.Ligne(19.5, 19.5, 27, 27);
}
void GVerifier(TPeintre &g) {
    // GLoupe leaves a pen of 1.8 times the width behind for its handle, so the normal pen has to
    // be restored before the tick is drawn.
    GLoupe(g);
    g.Stylo();
    g.Traits({{9, 13}, {12, 16}, {17, 10}});
}
void GCorbeille(TPeintre &g) {
    g.Stylo();
    g.Ligne(5, 8, 27, 8);
    g.Traits({{12, 8}, {12, 4.5}, {20, 4.5}, {20, 8}});
    g.Polygone({{7.5, 8}, {24.5, 8}, {22.5, 28}, {9.5, 28}}, g.teinte);
    g.Ligne(13, 12.5, 13.5, 23.5);
    g.Ligne(19, 12.5, 18.5, 23.5);
}
void GMaison(TPeintre &g) {
    g.Stylo();
    g.Polygone({{7, 14}, {16, 6}, {25, 14}, {25, 28}, {7, 28}}, g.teinte);
    g.Traits({{3, 16.5}, {16, 4.5}, {29, 16.5}});
    g.Rect(13, 19.5, 6, 8.5, 0.5, g.papier);
}
void GCle(TPeintre &g) {
    g.Stylo();
    g.Cercle(9.5, 16, 6, g.teinte);
    g.Cercle(8, 16, 1.5, g.papier);
    g.Traits({{15.5, 16}, {29, 16}, {29, 21}});
    g.Ligne(24, 16, 24, 20);
}
void Cylindre(TPeintre &g, qreal x, qreal y, qreal l, qreal h) {
    // Height of the ellipse seen at the top and bottom, in proportion to the width: 7.92 units for
    // the 22-unit database drum. The body is left open at the top because the upper ellipse closes
    // it. The caller sets the pen.
    const qreal e = l * 0.36;
    QPainterPath corps;
    corps.moveTo(x, y + e / 2);
    corps.lineTo(x, y + h - e / 2);
    corps.arcTo(QRectF(x, y + h - e, l, e), 180, 180);
    corps.lineTo(x + l, y + e / 2);
    g.Chemin(corps, g.teinte);
    g.p.setBrush(g.papier);
    g.p.drawEllipse(QRectF(x, y, l, e));
}
void GBase(TPeintre &g) {
    g.Stylo();
    Cylindre(g, 5, 3, 22, 26);
    g.p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, unlike arcTo, which takes whole degrees. This
    // draws the lower half of each ellipse, as the visible front of the ring.
    for (qreal y : {11.5, 19.0})
        g.p.drawArc(QRectF(5, y, 22, 8), 180 * 16, 180 * 16);
}
void GReplication(TPeintre &g) {
    g.Stylo();
    Cylindre(g, 2.5, 5, 10, 22);
    Cylindre(g, 19.5, 5, 10, 22);
    g.Fleche(14, 12, 18.5, 12, 3.5);
    g.Fleche(18, 21, 13.5, 21, 3.5);
}
void GPalette(TPeintre &g) {
    g.Stylo();
    QPainterPath pal;
    pal.moveTo(16, 3.5);
    pal.cubicTo(24, 3.5, 29, 9, 29, 15);
    pal.cubicTo(29, 21, 24, 21, 21, 21);
    pal.cubicTo(18, 21, 18, 25, 19, 26.5);
    pal.cubicTo(19.5, 28, 18, 29, 16, 29);
    pal.cubicTo(9, 29, 3, 23, 3, 16);
    pal.cubicTo(3, 9, 9, 3.5, 16, 3.5);
    g.Chemin(pal, g.papier);
    // The paint spots have fixed colours and no outline, so that the area colour does not ring
    // them.
    g.p.setPen(Qt::NoPen);
    g.Cercle(10, 11, 2.3, QColor(0xE0, 0x40, 0x40));
    g.Cercle(17, 9, 2.3, QColor(0xF2, 0xB6, 0x2E));
    g.Cercle(23, 13, 2.3, QColor(0x2F, 0xA8, 0x5A));
    g.Cercle(9, 19, 2.3, QColor(0x2E, 0x7B, 0xE0));
}
void GTheme(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 11.5, g.papier);
    QPainterPath moitie;
    moitie.moveTo(16, 4.5);
    // The path begins on the circle, not at its centre. Closing it after half a turn clockwise
    // therefore draws the vertical diameter and fills the right half.
    moitie.arcTo(QRectF(4.5, 4.5, 23, 23), 90, -180);
    moitie.closeSubpath();
    g.Chemin(moitie, g.c);
}
void GPinceau(TPeintre &g) {
    g.Stylo(g.c, 1.4);
    g.Ligne(27, 5, 16.5, 15.5);
    g.Stylo();
    QPainterPath poils;
    poils.moveTo(15, 14);
    poils.cubicTo(10, 14, 9, 19, 8, 22);
    poils.cubicTo(7, 25, 5, 27, 4, 28);
    poils.cubicTo(9, 28, 15, 27, 17.5, 22.5);
    poils.cubicTo(19, 20, 18.5, 17, 15, 14);
    g.Chemin(poils, g.teinte);
}
void GBaguette(TPeintre &g) { // wizard's wand
    g.Stylo(g.c, 1.4);
    g.Ligne(5, 27, 19, 13);
    g.Stylo();
    g.Polygone({{23, 3}, {24.5, 7.5}, {29, 9}, {24.5, 10.5}, {23, 15}, {21.5, 10.5}, {17, 9}, {21.5, 7.5}},
               g.teinte);
}
void GEtoile(TPeintre &g) {
    g.Stylo();
    g.Polygone({{16, 3}, {19, 13}, {29, 16}, {19, 19}, {16, 29}, {13, 19}, {3, 16}, {13, 13}}, g.teinte);
}
void GCalculatrice(TPeintre &g) {
    g.Stylo();
    g.Rect(7, 3, 18, 26, 2.5, g.teinte);
    g.Rect(10, 6.5, 12, 5.5, 1, g.papier);
    for (qreal y : {16.5, 20.5, 24.5})
        for (qreal x : {11.5, 16.0, 20.5})
            g.Cercle(x, y, 0.7, g.c);
}
void GCarte(TPeintre &g) {
    g.Stylo();
    g.Polygone({{3, 7}, {11, 4}, {21, 7.5}, {29, 4.5}, {29, 25}, {21, 28}, {11, 24.5}, {3, 27.5}}, g.teinte);
    // The two fold lines join corners of the outline above, so moving one of those corners means
    // moving the end of its fold as well.
    g.Ligne(11, 4, 11, 24.5);
    g.Ligne(21, 7.5, 21, 28);
}
void GEpingle(TPeintre &g) { // map pin
    g.Stylo();
    QPainterPath pin;
    pin.moveTo(16, 29);
    pin.cubicTo(12, 24, 7, 18, 7, 12);
    pin.cubicTo(7, 7, 11, 3, 16, 3);
    pin.cubicTo(21, 3, 25, 7, 25, 12);
    pin.cubicTo(25, 18, 20, 24, 16, 29);
    g.Chemin(pin, g.teinte);
    g.Cercle(16, 12, 3.5, g.papier);
}
void GPorte(TPeintre &g) { // exit
    g.Stylo();
    g.Traits({{16, 9}, {16, 4}, {5, 4}, {5, 28}, {16, 28}, {16, 23}});
    g.Fleche(11, 16, 28, 16);
}
void GAide(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 12, g.teinte);
    QPainterPath q;
    q.moveTo(12, 12.5);
    q.cubicTo(12, 7.5, 20.5, 7.5, 20.5, 12.5);
    q.cubicTo(20.5, 16, 16, 16, 16, 19.5);
    g.Chemin(q, Qt::NoBrush);
    g.Cercle(16, 23.5, 0.9, g.c);
}
void GInfo(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 12, g.teinte);
    g.Cercle(16, 9.5, 1.0, g.c);
    g.Stylo(g.c, 1.4);
    g.Ligne(16, 14.5, 16, 23);
}
void GHorloge(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 12, g.papier);
    g.Traits({{16, 8.5}, {16, 16}, {21.5, 19}});
}
void GHistorique(TPeintre &g) {
    g.Stylo();
    // Three quarters of a turn clockwise: from the bottom past the left side and the top to the
    // right side, where the head points down.
    g.ArcFleche(16, 16, 11.5, -90, -270, 4.5);
    g.Traits({{16, 9.5}, {16, 16}, {20.5, 18.5}});
}
void GEcran(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 5, 26, 17, 2, g.papier);
    g.Rect(6, 8, 20, 11, 0.5, g.teinte);
    g.Ligne(16, 22, 16, 26.5);
    g.Ligne(10, 27, 22, 27);
}
void GEnveloppe(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 7.5, 26, 18, 2, g.papier);
    g.Traits({{3.5, 8.5}, {16, 18}, {28.5, 8.5}});
}
void GImage(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 5.5, 26, 21, 2, g.papier);
    g.Polygone({{6.5, 23}, {13, 14}, {18, 20}, {21, 17}, {25.5, 23}}, g.teinte);
    g.Cercle(21.5, 11, 2.2, g.c);
}
void GDisquette(TPeintre &g) {
    g.Stylo();
    g.Polygone({{4, 4}, {24, 4}, {28, 8}, {28, 28}, {4, 28}}, g.teinte);
    g.Rect(9, 4, 12, 7.5, 0, g.papier);
    g.Rect(8, 17, 16, 11, 0, g.papier);
}
void GOeil(TPeintre &g) {
    g.Stylo();
    QPainterPath oeil;
    oeil.moveTo(3, 16);
    oeil.cubicTo(8, 8, 24, 8, 29, 16);
    oeil.cubicTo(24, 24, 8, 24, 3, 16);
    g.Chemin(oeil, g.papier);
    g.Cercle(16, 16, 4.5, g.c);
}
void GBouclier(TPeintre &g) {
    g.Stylo();
    QPainterPath b;
    b.moveTo(16, 3);
    b.lineTo(27, 7);
    b.lineTo(27, 15);
    b.cubicTo(27, 22, 22, 26, 16, 29);
    b.cubicTo(10, 26, 5, 22, 5, 15);
    b.lineTo(5, 7);
    b.closeSubpath();
    g.Chemin(b, g.teinte);
    g.Traits({{11, 16}, {15, 20}, {21.5, 12}});
}
void GSoleil(TPeintre &g) {
    g.Stylo();
    g.Cercle(16, 16, 6, g.teinte);
    // Eight rays, 45 degrees apart, from radius 9.5 to 13. The disc has radius 6, so a clear ring
    // remains between it and the rays even with the stroke widths.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(i * 45.0);
        g.Ligne(16 + 9.5 * std::cos(a), 16 + 9.5 * std::sin(a), 16 + 13 * std::cos(a), 16 + 13 * std::sin(a));
    }
}
void GEclair(TPeintre &g) {
    g.Stylo();
    g.Polygone({{19, 3}, {8, 18}, {15, 18}, {13, 29}, {24, 13}, {17, 13}}, g.teinte);
}
void GDrapeau(TPeintre &g) {
    g.Stylo();
    g.Ligne(8, 4, 8, 29);
    g.Polygone({{8, 5}, {26, 5}, {22, 11}, {26, 17}, {8, 17}}, g.teinte);
}
void GFusion(TPeintre &g) {
    g.Stylo();
    QPainterPath f;
    f.moveTo(4, 6);
    f.cubicTo(10, 6, 12, 16, 17, 16);
    // A second moveTo starts another branch in the same path. Both branches end at (17, 16), and
    // the arrow starts 1 unit before that point so that no gap shows at the junction.
    f.moveTo(4, 26);
    f.cubicTo(10, 26, 12, 16, 17, 16);
    g.Chemin(f, Qt::NoBrush);
    g.Fleche(16, 16, 28, 16);
}
void GPermuter(TPeintre &g) {
    g.Stylo();
    g.Fleche(4, 10.5, 27, 10.5);
    g.Fleche(28, 21.5, 5, 21.5);
}
void GFleche(TPeintre &g) {
    g.Stylo(g.c, 1.3);
    g.Fleche(4, 16, 27, 16, 8);
}
void GAvion(TPeintre &g) {
    g.Stylo();
    g.Polygone({{3, 15}, {29, 4}, {21, 28}, {15, 19}}, g.teinte);
    g.Ligne(15, 19, 29, 4);
}
void GLecture(TPeintre &g) {
    // Sets the pen only; the area colour in the painter object stays unchanged. Badges laid over
    // this icon therefore still take the colour of the word's area, not this green.
    g.Stylo(Vert);
    g.Polygone({{9, 5}, {27, 16}, {9, 27}}, Vert);
}
void GCopier(TPeintre &g) {
    g.Stylo();
    g.Rect(4, 4, 16, 19, 2, g.teinte);
    g.Rect(12, 10, 16, 19, 2, g.papier);
}
void GComparer(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 6, 11, 20, 1.5, g.papier);
    g.Rect(18, 6, 11, 20, 1.5, g.teinte);
    g.Ligne(6, 12, 11, 12);
    g.Ligne(21, 12, 26, 12);
    g.Ligne(6, 17, 11, 17);
    g.Ligne(21, 17, 24, 17);
}
void GPile(TPeintre &g) {
    g.Stylo();
    // The sheets are drawn from back to front, each covering most of the previous one.
    g.Rect(9, 3, 19, 14, 1.5, g.teinte);
    g.Rect(6.5, 8.5, 19, 14, 1.5, g.teinte);
    g.Rect(4, 14, 19, 14, 1.5, g.papier);
}
void GSelection(TPeintre &g) {
    g.p.setPen(QPen(g.c, g.w, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin));
    g.Rect(4, 6, 24, 20, 1, Qt::NoBrush);
}
void GCurseur(TPeintre &g) {
    g.Stylo();
    g.Polygone({{8, 3.5}, {8, 25}, {13, 20}, {17, 28.5}, {20.5, 27}, {16.5, 19}, {23.5, 19}}, g.teinte);
}
void GTampon(TPeintre &g) { // customs stamp
    g.Stylo();
    g.Cercle(16, 7, 4, g.teinte);
    g.Rect(13.5, 11, 5, 6, 0.5, g.teinte);
    g.Rect(6, 17, 20, 6, 1.5, g.teinte);
    g.Ligne(6, 27.5, 26, 27.5);
}
void GPlafond(TPeintre &g) {
    g.Stylo(g.c, 1.4);
    g.Ligne(4, 5, 28, 5);
    g.Stylo();
    g.Fleche(16, 28, 16, 10);
}
void GAccolades(TPeintre &g) {
    g.Stylo();
    QPainterPath a;
    a.moveTo(12, 4);
    a.cubicTo(7, 4, 9, 14, 5, 16);
    a.cubicTo(9, 18, 7, 28, 12, 28);
    a.moveTo(20, 4);
    a.cubicTo(25, 4, 23, 14, 27, 16);
    a.cubicTo(23, 18, 25, 28, 20, 28);
    g.Chemin(a, Qt::NoBrush);
}
void GMarteau(TPeintre &g) {
    g.Stylo(g.c, 1.4);
    g.Ligne(6, 27, 18, 15);
    g.Stylo();
    g.Polygone({{12.5, 10.5}, {20, 3}, {29, 12}, {21.5, 19.5}}, g.teinte);
}
void GEquerre(TPeintre &g) {
    g.Stylo();
    QPainterPath e;
    e.moveTo(5, 4);
    e.lineTo(5, 28);
    e.lineTo(29, 28);
    e.closeSubpath();
    // The inner triangle is a second closed outline in the same path, so the odd-even rule leaves
    // it empty like the hole of a real set square.
    e.moveTo(10, 16);
    e.lineTo(10, 23);
    e.lineTo(17, 23);
    e.closeSubpath();
    g.Chemin(e, g.teinte);
}
void GPouls(TPeintre &g) {
    g.Stylo();
    g.Traits({{3, 17}, {10, 17}, {13, 7}, {18, 26}, {21, 17}, {29, 17}});
}
void GVoyant(TPeintre &g) {
    g.Stylo(Vert);
    g.Cercle(16, 16, 11, Qt::NoBrush);
    g.Cercle(16, 16, 6, Vert);
}
void GInterrupteur(TPeintre &g) {
    g.Stylo();
    g.Rect(3, 9, 26, 14, 7, g.c);
    g.p.setPen(Qt::NoPen);
    g.Cercle(22, 16, 4.5, Blanc);
}
void GInterdit(TPeintre &g) {
    g.Stylo(Rouge);
    g.Cercle(16, 16, 11, Qt::NoBrush);
    g.Ligne(8.5, 8.5, 23.5, 23.5);
}
void GRaccourci(TPeintre &g) {
    g.Stylo();
    QPainterPath r;
    r.moveTo(6, 27);
    r.cubicTo(6, 15, 12, 10, 25, 10);
    g.Chemin(r, Qt::NoBrush);
    g.Traits({{19.5, 4.5}, {25, 10}, {19.5, 15.5}});
}
void GCleAnglaise(TPeintre &g) {
    g.Stylo(g.c, 1.6);
    g.Ligne(6, 26, 17, 15);
    g.Stylo();
    QPainterPath tete;
    tete.moveTo(16.5, 13);
    tete.arcTo(QRectF(14, 4, 14, 14), 215, 270);
    tete.lineTo(22.5, 11.5);
    tete.lineTo(20, 9);
    tete.closeSubpath();
    g.Chemin(tete, g.teinte);
}
void GChaine(TPeintre &g) {
    g.Stylo();
    // The links are laid out flat around the origin, then moved to the centre of the icon and
    // turned so that they rise to the right. The painter must be restored, since badges drawn
    // later expect the plain 32-unit coordinates. The links overlap from -2 to 2.
    g.p.save();
    g.p.translate(16, 16);
    g.p.rotate(-45);
    g.Rect(-13, -4.5, 15, 9, 4.5, Qt::NoBrush);
    g.Rect(-2, -4.5, 15, 9, 4.5, Qt::NoBrush);
    g.p.restore();
}
void GChaineCassee(TPeintre &g) {
    g.Stylo();
    g.p.save();
    g.p.translate(16, 16);
    g.p.rotate(-45);
    // Same construction as the whole chain, but the links stop at -3 and start again at 3. The two
    // short lines are drawn after the restore, in ordinary icon coordinates.
    g.Rect(-14, -4.5, 11, 9, 4.5, Qt::NoBrush);
    g.Rect(3, -4.5, 11, 9, 4.5, Qt::NoBrush);
    g.p.restore();
    g.Ligne(19, 7, 20.5, 3.5);
    g.Ligne(13, 25, 11.5, 28.5);
}
void GTri(TPeintre &g) {
    g.Stylo();
    g.Fleche(10, 4, 10, 27);
    g.Fleche(22, 28, 22, 5);
}
void GPlus(TPeintre &g) {
    // Used when the word is the base of the name. As a modifier, "ajout" is taken by the badge
    // table first and drawn by DessinerPastille; the tick and the cross work the same way.
    g.p.setPen(Qt::NoPen);
    g.Cercle(16, 16, 13, Vert);
    g.Stylo(Blanc, 1.6);
    g.Ligne(16, 9, 16, 23);
    g.Ligne(9, 16, 23, 16);
}
void GCoche(TPeintre &g) {
    g.Stylo(Vert, 1.8);
    g.Traits({{5, 17}, {12.5, 24.5}, {27, 8}});
}
void GCroix(TPeintre &g) {
    g.Stylo(Rouge, 1.8);
    g.Ligne(7, 7, 25, 25);
    g.Ligne(25, 7, 7, 25);
}
void GCrayon(TPeintre &g) {
    // The pencil ignores the area colour: its outline depends on the skin alone and its body is
    // yellow. It still needs Couleur to have run, because its tip uses the sheet colour.
    g.Stylo(g.sombre ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x4A, 0x3B, 0x20));
    g.Polygone({{9, 19}, {22, 6}, {26, 10}, {13, 23}}, Or);
    g.Polygone({{9, 19}, {13, 23}, {6.5, 25.5}}, g.papier);
}

// ---------------------------------------------------------------- the vocabulary

struct TMot {
    // Lower case, because Peindre lowers the name before the lookup and the comparison is exact.
    // An entry with a capital letter would not be found.
    const char *mot;
    TGlyphe glyphe;
    TZone zone; // Aucune: the colour of the base word
};

// Every word of the icon names, base or modifier; a modifier written with "_" joining known words
// ("client_ajout", "liste_vente") is read word by word.
const TMot Mots[] = {
    {"accueil", GMaison, TZone::Dossier},
    {"achat", GPanier, TZone::Achat},
    {"actif", GInterrupteur, TZone::Tresor},
    {"actualiser", GSync, TZone::Outils},
    {"administrateur", GBouclier, TZone::Dossier},
    {"administration", GBouclier, TZone::Dossier},
    {"agrandir", GAgrandir, TZone::Fenetre},
    {"aide", GAide, TZone::Dossier},
    {"ajustement", GPlusMoins, TZone::Stock},
    {"analyse", GGraphique, TZone::Rapport},
    {"annuler", GAnnuler, TZone::Outils},
    {"apercu", GOeil, TZone::Aucune},
    {"argent", GPieces, TZone::Tresor},
    {"article", GBoite, TZone::Stock},
    {"article_achat", GBoite, TZone::Achat},
    {"article_location", GBoite, TZone::Location},
    {"article_vente", GBoite, TZone::Vente},
    {"assistant", GBaguette, TZone::Dossier},
    {"balance", GBalance, TZone::Compta},
    {"banque", GBanque, TZone::Tresor},
    {"base", GBase, TZone::Dossier},
    {"budget", GCamembert, TZone::Compta},
    {"caisse", GCaisse, TZone::Tresor},
    {"calcul", GCalculatrice, TZone::Outils},
    {"carte", GCarte, TZone::Vente},
    {"cascade", GCascade, TZone::Fenetre},
    {"cession", GCession, TZone::Stock},
    {"charge", GRecu, TZone::Achat},
    {"charge_indirecte", GRecuIndirect, TZone::Achat},
    {"cheque", GCheque, TZone::Tresor},
    {"chercher", GLoupe, TZone::Outils},
    {"choix", GCurseur, TZone::Aucune},
    {"classeur", GTableau, TZone::Tresor},
    {"cle", GCle, TZone::Dossier},
    {"client", GPersonne, TZone::Vente},
    {"cloture", GCadenas, TZone::Aucune},
    {"commande_achat", GPresse, TZone::Achat},
    {"commande_vente", GPresse, TZone::Vente},
    {"comparer", GComparer, TZone::Aucune},
    {"composition", GComposition, TZone::Stock},
    {"compta", GRegistre, TZone::Compta},
    {"compta_analytique", GAnalytique, TZone::Compta},
    {"compte", GCompteT, TZone::Compta},
    {"concepteur", GEquerre, TZone::Aucune},
    {"conge", GSoleil, TZone::Achat},
    {"connecte", GVoyant, TZone::Tresor},
    {"consulter", GOeil, TZone::Aucune},
    {"contrat", GContrat, TZone::Location},
    {"controle", GBouclier, TZone::Aucune},
    {"construire", GMarteau, TZone::Aucune},
    {"copier", GCopier, TZone::Aucune},
    {"corbeille", GCorbeille, TZone::Outils},
    {"couleur", GPalette, TZone::Fenetre},
    {"courrier", GEnveloppe, TZone::Outils},
    {"creance", GSablier, TZone::Tresor},
    {"creation", GEtoile, TZone::Aucune},
    {"csv", GCsv, TZone::Outils},
    {"delier", GChaineCassee, TZone::Aucune},
    {"detail", GDetail, TZone::Outils},
    {"diagnostic", GPouls, TZone::Rapport},
    {"doc_achat", GDocument, TZone::Achat},
    {"doc_location", GDocument, TZone::Location},
    {"doc_production", GDocument, TZone::Stock},
    {"doc_vente", GDocument, TZone::Vente},
    {"document", GDocument, TZone::Dossier},
    {"donnees", GBase, TZone::Outils},
    {"dossier", GDossier, TZone::Dossier},
    {"douane", GTampon, TZone::Aucune},
    {"echeancier", GCalendrier, TZone::Tresor},
    {"effet", GEffet, TZone::Tresor},
    {"employe", GEmploye, TZone::Rh},
    {"envoyer", GAvion, TZone::Aucune},
    {"executer", GLecture, TZone::Tresor},
    {"exercice", GCalendrier, TZone::Compta},
    {"export", GExport, TZone::Outils},
    {"facture", GFacture, TZone::Vente},
    {"fenetre", GFenetre, TZone::Fenetre},
    {"ferme", GCadenas, TZone::Aucune},
    {"fiche", GFiche, TZone::Aucune},
    {"fichier", GTexte, TZone::Outils},
    {"fournisseur", GPersonne, TZone::Achat},
    {"fusion", GFusion, TZone::Aucune},
    {"generer", GEclair, TZone::Aucune},
    {"groupe", GGroupe, TZone::Dossier},
    {"grouper", GPile, TZone::Aucune},
    {"historique", GHistorique, TZone::Outils},
    {"horizontal", GHorizontal, TZone::Fenetre},
    {"horloge", GHorloge, TZone::Rh},
    {"image", GImage, TZone::Outils},
    {"immobilisation", GImmeuble, TZone::Compta},
    {"import", GImport, TZone::Outils},
    {"imprimante", GImprimante, TZone::Outils},
    {"imprimer", GImprimante, TZone::Outils},
    {"info", GInfo, TZone::Dossier},
    {"initial", GDrapeau, TZone::Aucune},
    {"inverse", GPermuter, TZone::Aucune},
    {"journal", GJournal, TZone::Compta},
    {"lettrage", GLettre, TZone::Compta},
    {"lien", GChaine, TZone::Outils},
    {"liste", GListe, TZone::Aucune},
    {"liste_perso", GListe, TZone::Rapport},
    {"livre", GJournal, TZone::Compta},
    {"locataire", GLocataire, TZone::Location},
    {"magasin", GMagasin, TZone::Stock},
    {"maj", GSync, TZone::Aucune},
    {"mise_a_jour", GSync, TZone::Dossier},
    {"modele", GModele, TZone::Aucune},
    {"modifier", GCrayon, TZone::Outils},
    {"mouvement", GPermuter, TZone::Aucune},
    {"non_facture", GInterdit, TZone::Rapport},
    {"objectif", GCible, TZone::Rapport},
    {"ordre_fabrication", GPresse, TZone::Stock},
    {"organiser", GMosaique, TZone::Fenetre},
    {"ouvert", GCadenasOuvert, TZone::Aucune},
    {"ouvrir", GOuvrir, TZone::Aucune},
    {"paie", GPaie, TZone::Rh},
    {"palette", GPalette, TZone::Fenetre},
    {"panier", GPanier, TZone::Vente},
    {"parametre", GEngrenage, TZone::Outils},
    {"pascal", GAccolades, TZone::Rapport},
    {"plafond", GPlafond, TZone::Aucune},
    {"planning", GCalendrier, TZone::Vente},
    {"poubelle", GCorbeille, TZone::Outils},
    {"prevente", GTerminal, TZone::Stock},
    {"production", GUsine, TZone::Stock},
    {"prospect", GProspect, TZone::Vente},
    {"quitter", GPorte, TZone::Dossier},
    {"raccourci", GRaccourci, TZone::Aucune},
    {"rapport", GGraphique, TZone::Rapport},
    {"reception", GPlateau, TZone::Aucune},
    {"reglement", GBillet, TZone::Tresor},
    {"reglement_achat", GBillet, TZone::Achat},
    {"reglement_vente", GBillet, TZone::Vente},
    {"reinitialiser", GRotation, TZone::Aucune},
    {"remise", GPlateau, TZone::Aucune},
    {"reparation", GCleAnglaise, TZone::Outils},
    {"replication", GReplication, TZone::Dossier},
    {"restaurer", GRotation, TZone::Aucune},
    {"ruban", GRuban, TZone::Fenetre},
    {"sauvegarde", GDisquette, TZone::Dossier},
    {"sauvegarder", GDisquette, TZone::Dossier},
    {"script", GScript, TZone::Rapport},
    {"script_export", GScript, TZone::Outils},
    {"selection", GSelection, TZone::Aucune},
    {"session", GEcran, TZone::Rapport},
    {"solde", GBalance, TZone::Tresor},
    {"source", GBase, TZone::Rapport},
    {"stock", GStock, TZone::Stock},
    {"style", GPinceau, TZone::Fenetre},
    {"suivi", GEpingle, TZone::Aucune},
    {"supprimer", GCroix, TZone::Rapport},
    {"synchroniser", GSync, TZone::Aucune},
    {"tableau", GTableau, TZone::Fenetre},
    {"tableau_de_bord", GJauge, TZone::Rapport},
    {"texte", GTexte, TZone::Outils},
    {"theme", GTheme, TZone::Fenetre},
    {"tiers_charge", GPersonneContour, TZone::Achat},
    {"transfert", GFleche, TZone::Aucune},
    {"transit", GCamion, TZone::Stock},
    {"transporteur", GCamion, TZone::Stock},
    {"tresorerie", GCoffre, TZone::Tresor},
    {"tri", GTri, TZone::Fenetre},
    {"tva", GPourcent, TZone::Compta},
    {"utilisateur", GPersonne, TZone::Dossier},
    {"valider", GCoche, TZone::Tresor},
    {"vehicule", GVoiture, TZone::Location},
    {"vente", GEtiquette, TZone::Vente},
    {"verifier", GVerifier, TZone::Aucune},
    {"verrou", GCadenas, TZone::Dossier},
    {"vertical", GVertical, TZone::Fenetre},
    {"visite", GEpingle, TZone::Vente},
    {"ajout", GPlus, TZone::Tresor},
};

// Returns null for an unknown word, which callers must handle. The word has to be trimmed and in
// lower case already.
const TMot *ChercherMot(const QString &mot) {
    // Built once, on the first lookup. The stored pointers remain valid because they point into a
    // constant array that lives as long as the program. If a word were listed twice, the later
    // entry would replace the earlier one.
    static const QHash<QString, const TMot *> index = [] {
        QHash<QString, const TMot *> h;
        for (const TMot &m : Mots)
            h.insert(QString::fromLatin1(m.mot), &m);
        return h;
    }();
    return index.value(mot, nullptr);
}

// ---------------------------------------------------------------- badges

// Modifiers with a badge of their own: a disc with a white sign, or the pencil.
enum class TPastille { Aucune, Ajout, Supprimer, Valider, Liste, Modifier, Rapport, Lien, Export, Import };

TPastille PastilleDe(const QString &mot) {
    // Some words here are synonyms that lead to the same badge, such as "fermer" for the red cross
    // or "etat" for the report bars. Words such as "liste" or "export" are also in the main table;
    // there they give the full glyph used for a base word.
    static const QHash<QString, TPastille> pastilles{
        {QStringLiteral("ajout"), TPastille::Ajout},
        {QStringLiteral("supprimer"), TPastille::Supprimer},
        {QStringLiteral("fermer"), TPastille::Supprimer},
        {QStringLiteral("valider"), TPastille::Valider},
        {QStringLiteral("liste"), TPastille::Liste},
        {QStringLiteral("modifier"), TPastille::Modifier},
        {QStringLiteral("modification"), TPastille::Modifier},
        {QStringLiteral("editer"), TPastille::Modifier},
        {QStringLiteral("rapport"), TPastille::Rapport},
        {QStringLiteral("etat"), TPastille::Rapport},
        {QStringLiteral("lien"), TPastille::Lien},
        {QStringLiteral("export"), TPastille::Export},
        {QStringLiteral("import"), TPastille::Import},
    };
    return pastilles.value(mot, TPastille::Aucune);
}

// The centre of the badge slot: bottom-right first, then top-right.
QPointF CentreEmplacement(int emplacement) {
    // A badge of radius 7 centred here spans 17.5 to 31.5, just inside the 32-unit square. Any
    // slot other than 0 gives the top corner.
    return emplacement == 0 ? QPointF(24.5, 24.5) : QPointF(24.5, 7.5);
}

// Erases a disc down to full transparency, so that a badge is separated from the glyph by a gap
// that suits any background. With radius 9.5 around a badge of radius 7, the gap is 2.5 units.
void Detourer(QPainter &p, QPointF centre, qreal rayon) {
    p.save();
    // In Clear mode the brush colour has no effect, but a brush must be set for the disc to be
    // filled at all. The restore below is essential: later drawing in this mode would erase
    // instead of paint.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, rayon, rayon);
    p.restore();
}

// Works in two steps: the first switch picks the colour of the disc, the second draws the white
// sign on it. The pencil takes neither path and returns early. The pen is left white afterwards,
// so whatever is drawn next must set its own.
void DessinerPastille(TPeintre &g, TPastille pastille, QPointF o, const QColor &couleurBase) {
    QPainter &p = g.p;
    const qreal r = 7.0;
    QColor fond = couleurBase;
    switch (pastille) {
    case TPastille::Ajout:
    case TPastille::Valider:
        fond = Vert;
        break;
    case TPastille::Supprimer:
        fond = Rouge;
        break;
    case TPastille::Rapport:
        // Takes the light-skin red whatever the skin is, because the white bars need a deep
        // background; the dark-skin red is a pale one.
        fond = CouleurZone(TZone::Rapport, false);
        break;
    default:
        if (g.sombre) // white signs need a deeper disc than the light strokes of dark skins
            fond = Melange(fond, QColor(Qt::black), 0.3);
        break;
    }
    if (pastille == TPastille::Modifier) {
        p.save();
        // Maps the 32-unit glyph space onto a 16-unit square around o: the glyph's centre (16, 16)
        // is halved to (8, 8) and lands exactly on o. The translation has to come before the
        // scale.
        p.translate(o - QPointF(8, 8));
        p.scale(0.5, 0.5);
        // A separate painter object for the reduced drawing. At half scale, 1.5 times the width
        // comes out as three quarters of the normal stroke, thick enough to read. Its colours are
        // empty until the Couleur call that follows.
        TPeintre mini{p, g.sombre, g.w * 1.5, {}, {}, {}};
        mini.Couleur(couleurBase);
        GCrayon(mini);
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawEllipse(o, r, r);
    const qreal x = o.x(), y = o.y();
    g.Stylo(Blanc, 0.8);
    switch (pastille) {
    case TPastille::Ajout:
        g.Stylo(Blanc, 0.9);
        g.Ligne(x, y - 4, x, y + 4);
        g.Ligne(x - 4, y, x + 4, y);
        break;
    case TPastille::Supprimer:
        g.Stylo(Blanc, 0.9);
        g.Ligne(x - 3, y - 3, x + 3, y + 3);
        g.Ligne(x + 3, y - 3, x - 3, y + 3);
        break;
    case TPastille::Valider:
        g.Stylo(Blanc, 0.9);
        g.Traits({{x - 3.8, y + 0.2}, {x - 1, y + 3}, {x + 3.8, y - 2.8}});
        break;
    case TPastille::Liste:
        for (qreal dy : {-3.0, 0.0, 3.0})
            g.Ligne(x - 3.5, y + dy, x + 3.5, y + dy);
        break;
    case TPastille::Rapport:
        g.Ligne(x - 3, y + 3.5, x - 3, y + 1);
        g.Ligne(x, y + 3.5, x, y - 1.5);
        g.Ligne(x + 3, y + 3.5, x + 3, y - 3.5);
        break;
    case TPastille::Lien:
        g.p.save();
        // Moves the origin to the centre of the badge, so that the two links can be written as
        // flat rectangles and turned together.
        g.p.translate(o);
        g.p.rotate(-45);
        g.Rect(-5, -2, 6, 4, 2, Qt::NoBrush);
        g.Rect(-1, -2, 6, 4, 2, Qt::NoBrush);
        g.p.restore();
        break;
    case TPastille::Export:
        // Export points up and to the right, out of the icon; import runs along the same diagonal
        // in the opposite direction.
        g.Fleche(x - 3, y + 3, x + 3, y - 3, 3);
        break;
    case TPastille::Import:
        g.Fleche(x + 3, y - 3, x - 3, y + 3, 3);
        break;
    default:
        break;
    }
}

// A modifier without a badge of its own: the word's glyph at half size, or a dot of the base's
// colour for a word the vocabulary does not know.
void DessinerMiniature(TPeintre &g, const TMot *mot, QPointF o, const QColor &couleurBase) {
    QPainter &p = g.p;
    // A null word is an expected case, not an error: an unknown modifier still leaves a visible
    // mark on the icon.
    if (!mot) {
        p.setPen(Qt::NoPen);
        p.setBrush(couleurBase);
        p.drawEllipse(o, 4.5, 4.5);
        return;
    }
    p.save();
    p.translate(o - QPointF(8, 8));
    p.scale(0.5, 0.5);
    // Strokes are widened before the half scale. In a 16-pixel icon g.w is 2.5, so this gives 3.75
    // units, which appear as 1.875 units or a little under one pixel.
    TPeintre mini{p, g.sombre, std::max(3.0, g.w * 1.5), {}, {}, {}};
    // A word without an area takes the colour of the base word, so it reads as part of the same
    // icon. Other words keep their own area colour and show that two areas meet.
    mini.Couleur(mot->zone == TZone::Aucune ? couleurBase : CouleurZone(mot->zone, g.sombre));
    mot->glyphe(mini);
    p.restore();
}

// The words a modifier stands for: itself when known, else its parts joined by "_" when each is
// known (badges last, so that "client_ajout" shows the client with a plus over it).
QStringList MotsDuModificateur(const QString &modificateur) {
    // The whole word is tried first because some entries contain "_" themselves. "tableau_de_bord"
    // would otherwise be split into parts, and "de" is not a known word.
    if (ChercherMot(modificateur) || PastilleDe(modificateur) != TPastille::Aucune)
        return {modificateur};
    // Empty parts are dropped, so "client__ajout" reads like "client_ajout". A modifier made of
    // underscores alone yields an empty list and draws nothing.
    const QStringList parties = modificateur.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QStringList glyphes, pastilles;
    for (const QString &partie : parties) {
        // The badge table is asked first because some words are in both tables. For "liste_vente",
        // "liste" counts as a badge and "vente" as a glyph, and the result is "vente", "liste".
        // One unknown part makes the whole modifier come back unsplit, and it is then drawn as a
        // dot.
        if (PastilleDe(partie) != TPastille::Aucune)
            pastilles << partie;
        else if (ChercherMot(partie))
            glyphes << partie;
        else
            return {modificateur};
    }
    return glyphes + pastilles;
}

// ---------------------------------------------------------------- rendering

void Tuile(TPeintre &g, const QString &mot) {
    // Fallback for a base word that has no glyph. The area colour must be set first.
    g.Stylo();
    g.Rect(3.5, 3.5, 25, 25, 6, g.teinte);
    // The base is empty when the name starts with "+". The tile then stays blank and the badges
    // are still added.
    if (mot.isEmpty())
        return;
    QFont police;
    police.setBold(true);
    // The pixel size counts in the 32-unit space and is scaled with the painter, so the letter
    // keeps the same proportion to its tile at each icon size.
    police.setPixelSize(17);
    g.p.setFont(police);
    g.p.setPen(g.c);
    g.p.drawText(QRectF(3.5, 3.5, 25, 25), Qt::AlignCenter, mot.left(1).toUpper());
}

QImage Peindre(const QString &nom, int taille, bool sombre) {
    QImage image(taille, taille, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before painting. The alpha
    // channel is also what lets Detourer cut see-through gaps.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on, all coordinates are in 32nds of the icon. At 16 pixels a unit is half a pixel,
    // and the stroke formula below gives 2.5 units, or 1.25 pixels. At 20 pixels it gives exactly
    // 2, so of the sizes in use only the smallest gets wider strokes.
    p.scale(taille / 32.0, taille / 32.0);
    // At the smallest sizes a 2-unit stroke would fall under one pixel: keep strokes readable.
    TPeintre g{p, sombre, std::max(2.0, 1.25 * 32.0 / taille), {}, {}, {}};

    const QStringList parties = nom.split(QLatin1Char('+'));
    // split returns at least one part, even for an empty text, so first() is valid here. Spaces
    // around a word and its case do not matter.
    const QString base = parties.first().trimmed().toLower();
    const TMot *motBase = ChercherMot(base);
    if (motBase) {
        g.Zone(motBase->zone);
        motBase->glyphe(g);
    } else {
        // An unknown word still gives an icon: a grey tile with its first letter, so "xyz" shows
        // an X.
        g.Zone(TZone::Outils);
        Tuile(g, base);
    }
    // Taken from the colour of the area rather than from the pen, which some glyphs set to green
    // or red.
    const QColor couleurBase = g.c;

    QStringList modificateurs;
    for (int i = 1; i < parties.size(); ++i) {
        const QString m = parties.at(i).trimmed().toLower();
        // Skips what a doubled or trailing "+" leaves behind. One modifier can add several words,
        // so the list may end up longer than the number of parts.
        if (!m.isEmpty())
            modificateurs << MotsDuModificateur(m);
    }
    int emplacement = 0;
    for (const QString &m : modificateurs) {
        // There are two slots, and further words are ignored. For "client+vente_ajout+liste" the
        // words are "vente", "ajout" and "liste": the first goes bottom right, the second top
        // right, and the third is dropped.
        if (emplacement > 1)
            break;
        const QPointF o = CentreEmplacement(emplacement++);
        // The gap must be cut before the badge is drawn, or it would erase the badge. The cut for
        // the top slot reaches down to y = 17 and the lower badge starts at 17.5, so the second
        // cut does not bite into the first badge.
        Detourer(p, o, 9.5);
        // The badge table has priority over the glyph table, so a word found in both is shown here
        // as a disc with a white sign, not as a reduced glyph.
        const TPastille pastille = PastilleDe(m);
        if (pastille != TPastille::Aucune)
            DessinerPastille(g, pastille, o, couleurBase);
        else
            DessinerMiniature(g, ChercherMot(m), o, couleurBase);
    }
    // Ends the painting before the image is handed back, so that no active painter is still
    // attached to it while it is returned.
    p.end();
    return image;
}

// Sizes painted for every icon: the usual ones and their doubles for high-density screens.
constexpr int Tailles[] = {16, 20, 24, 32, 40, 48, 64, 96};

} // namespace

// An empty or blank name gives a null icon, but an unknown name does not: it is painted as a
// letter tile and cached like any other.
QIcon IconeAction(const QString &AIcone, bool ADark) {
    const QString nom = AIcone.trimmed();
    if (nom.isEmpty())
        return QIcon();
    static QHash<QString, QIcon> cache;
    // The skin is part of the key because the two variants differ in colour. Case and outer spaces
    // are removed, so "Client" and "client " share an entry. Spaces around an inner "+" are kept,
    // which costs a second entry with the same picture.
    const QString cle = nom.toLower() + (ADark ? QStringLiteral("|sombre") : QStringLiteral("|clair"));
    auto it = cache.constFind(cle);
    if (it != cache.constEnd())
        return it.value();
    QIcon icone;
    // Each size is painted afresh instead of being scaled from a large one, which keeps strokes
    // sharp and lets the smallest size use its wider pen. QIcon then picks the most suitable
    // pixmap for the size it is asked for.
    for (int taille : Tailles)
        icone.addPixmap(QPixmap::fromImage(Peindre(nom, taille, ADark)));
    // Entries are not removed, so the cache grows with the number of distinct names and skins
    // requested. Returning an icon is cheap because QIcon shares its data between copies.
    cache.insert(cle, icone);
    return icone;
}

// A negative index means "no image". An index that no action carries ends the same way, with a
// null icon.
QIcon IconeImage(int AImageIndex, bool ADark) {
    if (AImageIndex < 0)
        return QIcon();
    // Image index -> icon name of the first catalogue action that carries it.
    static const QHash<int, QString> noms = [] {
        QHash<int, QString> h;
        velmor_resources_present();
        QFile file(QStringLiteral(":/actions/CATALOGUE_ACTIONS.json"));
        // The map is built a single time. If the catalogue cannot be opened, the empty map is kept
        // for the rest of the run and each index gives a null icon.
        if (!file.open(QIODevice::ReadOnly))
            return h;
        try {
            const TJsonValue racine = Json::ParseUtf8(file.readAll());
            // The search is made only when the root is an object; for any other root the end
            // position stands for "not found", and the test below leaves with an empty map.
            const auto actions = racine.is_object() ? racine.find("actions") : racine.end();
            if (actions == racine.end() || !actions->is_object())
                return h;
            for (auto it = actions->begin(); it != actions->end(); ++it) {
                const int image = Json::GetInt(it.value(), QStringLiteral("image"), -1);
                // An action without an image number reads as -1 and is skipped. When two actions
                // carry image 12, the first one met keeps it, so the order of iteration decides
                // which icon the number shows.
                if (image >= 0 && !h.contains(image))
                    h.insert(image, Json::GetString(it.value(), QStringLiteral("icone")));
            }
        } catch (const EJsonError &) {
            // An error may occur after some entries are already in. They are dropped, so that the
            // map is either complete or empty and does not depend on where the reading stopped.
            h.clear();
        }
        return h;
    }();
    // For an unknown index the lookup returns an empty name, which IconeAction turns into a null
    // icon, so no separate test is needed here.
    return IconeAction(noms.value(AImageIndex), ADark);
}
