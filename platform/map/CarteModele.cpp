/*
 * Places go through two stages here. Latitude and longitude become a point of the unit square
 * once, when an element is added, and the view then scales and shifts that point to the screen
 * whenever it is asked. Fitting and hit-testing start from the stored unit points, so the view's
 * size, centre and level must be current before either is used. The two thinning steps for tracks
 * work in pixels instead: SimplifierTraceUnites turns unit points into world pixels and drops
 * those too close together, and RedresserTrace drops those that lie almost on a straight line.
 */
#include "platform/map/CarteModele.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace WebMercator {

// Latitude 0, longitude 0 gives (0.5, 0.5). Holding the latitude keeps the tangent and 1/cos
// finite near the poles. Longitudes are not wrapped: 190 gives 370/360 and is held at 1, the east
// edge.
QPointF VersUnite(const TCoordGeo &APlace) {
    const double lat = std::clamp(APlace.Latitude, -LatitudeMax, LatitudeMax) * std::numbers::pi / 180.0;
    const double x = (APlace.Longitude + 180.0) / 360.0;
    // The logarithm runs from -pi to pi between the two latitude limits, so y covers exactly 0 to
    // 1, growing southwards as screen rows do.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0;
    // At the edges rounding could step just outside the world, onto a tile that does not exist.
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

// Inverse of VersUnite: y = 0.5 gives n = 0 and the equator. Nothing is clamped here, so a point
// left of the square comes back with a longitude below -180.
TCoordGeo DepuisUnite(const QPointF &APoint) {
    const double n = std::numbers::pi * (1.0 - 2.0 * APoint.y());
    return {std::atan(std::sinh(n)) * 180.0 / std::numbers::pi, APoint.x() * 360.0 - 180.0};
}

} // namespace WebMercator

// ---------------------------------------------------------------- view

void TVueCarte::SetZoom(int AZoom) {
    FZoom = std::clamp(AZoom, WebMercator::ZoomMin, WebMercator::ZoomMax);
}

void TVueCarte::SetCentre(const QPointF &AUnite) {
    FCentre = QPointF(std::clamp(AUnite.x(), 0.0, 1.0), std::clamp(AUnite.y(), 0.0, 1.0));
}

double TVueCarte::Monde() const {
    return WebMercator::TailleTuile * std::ldexp(1.0, FZoom);
}

// The centre of the view falls on the middle of the viewport. At level 2 the world is 1024 pixels
// wide, so in a 640-pixel viewport a point 0.25 east of the centre lands at 320 + 256 = 576.
QPointF TVueCarte::UniteVersEcran(const QPointF &AUnite) const {
    return (AUnite - FCentre) * Monde() + QPointF(FTaille.width() / 2, FTaille.height() / 2);
}

QPointF TVueCarte::EcranVersUnite(const QPointF &AEcran) const {
    return FCentre + (AEcran - QPointF(FTaille.width() / 2, FTaille.height() / 2)) / Monde();
}

// The centre goes against the drag: pulling the map right shows what lies further west. SetCentre
// stops it at the edge of the world.
void TVueCarte::Deplacer(const QPointF &ADelta) {
    SetCentre(FCentre - ADelta / Monde());
}

void TVueCarte::ZoomerAutour(const QPointF &AEcran, int ACrans) {
    // Must be read before the level changes, since the conversion depends on it.
    const QPointF sous = EcranVersUnite(AEcran);
    SetZoom(FZoom + ACrans);
    // Puts back the place that was under the mouse.
    SetCentre(sous - (AEcran - QPointF(FTaille.width() / 2, FTaille.height() / 2)) / Monde());
}

// Tries levels from the closest outwards. A box 0.1 wide with a margin of 0.1 grows to 0.12; in
// 640 pixels it needs 983 at level 5 and 492 at level 4, so 4 is taken if the height fits too. The
// lowest level is accepted without a test, even when the box overflows it.
void TVueCarte::Ajuster(const QRectF &ABoite, double AMarge) {
    const QRectF boite = ABoite.normalized();
    const double mx = boite.width() * AMarge;
    const double my = boite.height() * AMarge;
    const QRectF large = boite.adjusted(-mx, -my, mx, my);
    int zoom = WebMercator::ZoomMax;
    while (zoom > WebMercator::ZoomMin) {
        const double monde = WebMercator::TailleTuile * std::ldexp(1.0, zoom);
        if (large.width() * monde <= FTaille.width() && large.height() * monde <= FTaille.height())
            break;
        --zoom;
    }
    SetZoom(zoom);
    SetCentre(large.center());
}

// ---------------------------------------------------------------- elements

namespace {

// Labels are document numbers, mostly ASCII: their widths add up from a table of the character
// advances instead of shaping every text (kerning left aside; the label has room to spare).
double MesurerTexte(const QString &ATexte) {
    // Filled at the first call, which needs the application object to exist because fonts depend
    // on it.
    static const std::vector<double> ascii = [] {
        std::vector<double> r(128);
        for (int c = 0; c < 128; ++c)
            r[size_t(c)] = MetriquesCarte().horizontalAdvance(QChar(c));
        return r;
    }();
    double l = 0;
    for (const QChar c : ATexte)
        l += c.unicode() < 128 ? ascii[c.unicode()] : MetriquesCarte().horizontalAdvance(c);
    return l;
}

} // namespace

// Points stay empty: the caller fills them before adding the element, because projection happens
// at that moment.
TElementCarte TElementCarte::Polyligne(QColor ACouleur, double ALargeur) {
    TElementCarte e;
    e.Genre = TGenre::Polyligne;
    e.Couleur = ACouleur;
    e.Largeur = ALargeur;
    return e;
}

TElementCarte TElementCarte::Point(const TCoordGeo &APlace, int ATaille, QColor ACouleur,
                                   const QString &AIndice) {
    TElementCarte e;
    e.Genre = TGenre::Point;
    e.Points = {APlace};
    e.Taille = ATaille;
    e.Couleur = ACouleur;
    e.Indice = AIndice;
    return e;
}

TElementCarte TElementCarte::Punaise(const TCoordGeo &APlace, const QString &ATexte, const QString &AIndice) {
    TElementCarte e;
    e.Genre = TGenre::Punaise;
    e.Points = {APlace};
    e.Texte = ATexte;
    e.Indice = AIndice;
    // Changing Texte afterwards does not update this width, and BoitePunaise relies on it.
    e.LargeurTexte = MesurerTexte(ATexte);
    return e;
}

TElementCarte TElementCarte::Punaise(const TCoordGeo &APlace, const QString &ATexte,
                                     std::function<QString()> AIndiceDiffere) {
    // The empty fixed hint matters: TexteIndice calls the function only when Indice is empty.
    TElementCarte e = Punaise(APlace, ATexte, QString());
    e.IndiceDiffere = std::move(AIndiceDiffere);
    return e;
}

const QFontMetricsF &MetriquesCarte() {
    // Takes the default font as it is at the first call; a later change of application font does
    // not reach the labels.
    static const QFontMetricsF fm{QFont()};
    return fm;
}

// For a text 40 wide, a font height of 16 and a place at (100, 100), the box is 50 by 20 with its
// corner at (75, 73), so its bottom is at 93.
QRectF BoitePunaise(const QPointF &APlace, const TElementCarte &APunaise) {
    const double l = APunaise.LargeurTexte + 10;
    const double h = MetriquesCarte().height() + 4;
    // The label stands on a tip 7 pixels high whose point is the place.
    return {APlace.x() - l / 2, APlace.y() - 7 - h, l, h};
}

// Adds one entry to FUnites even for an element without points, so that both lists keep the same
// indexes. The limits start outside the unit square, so the first point replaces all four.
void TElementsCarte::Projeter(const TElementCarte &AElement) {
    std::vector<QPointF> unites;
    unites.reserve(AElement.Points.size());
    for (const TCoordGeo &c : AElement.Points) {
        const QPointF u = WebMercator::VersUnite(c);
        FX0 = std::min(FX0, u.x());
        FY0 = std::min(FY0, u.y());
        FX1 = std::max(FX1, u.x());
        FY1 = std::max(FY1, u.y());
        unites.push_back(u);
    }
    FUnites.push_back(std::move(unites));
}

void TElementsCarte::Ajouter(TElementCarte AElement) {
    // Comes before the move, which takes the points away from AElement.
    Projeter(AElement);
    FElements.push_back(std::move(AElement));
}

void TElementsCarte::Ajouter(std::vector<TElementCarte> AElements) {
    FElements.reserve(FElements.size() + AElements.size());
    FUnites.reserve(FUnites.size() + AElements.size());
    for (TElementCarte &e : AElements) {
        Projeter(e);
        FElements.push_back(std::move(e));
    }
}

void TElementsCarte::Vider() {
    FElements.clear();
    FUnites.clear();
    FX0 = FY0 = 2;
    FX1 = FY1 = -1;
}

std::optional<QRectF> TElementsCarte::Boite() const {
    // The four limits change together, so comparing one pair is enough. A single point gives a box
    // of zero size, not an absent one.
    if (FX1 < FX0)
        return std::nullopt;
    return QRectF(QPointF(FX0, FY0), QPointF(FX1, FY1));
}

namespace {

// The fraction t is held within the segment, so beyond an end the distance is to that end: from
// (13, 4) to the segment (0, 0)-(10, 0) it is 5. A segment of zero length counts as its point.
double DistanceSegment(const QPointF &p, const QPointF &a, const QPointF &b) {
    const QPointF ab = b - a;
    const double l2 = QPointF::dotProduct(ab, ab);
    const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

// AUnites: the element's points in the unit square.
bool Sous(const TElementCarte &e, const std::vector<QPointF> &AUnites, const QPointF &AEcran,
          const TVueCarte &AVue) {
    if (AUnites.empty())
        return false;
    switch (e.Genre) {
    case TElementCarte::TGenre::Point: {
        const QPointF d = AVue.UniteVersEcran(AUnites.front()) - AEcran;
        // One pixel of slack: a dot of size 8 answers up to 5 pixels from its centre.
        return std::hypot(d.x(), d.y()) <= e.Taille / 2.0 + 1;
    }
    case TElementCarte::TGenre::Punaise: {
        const QPointF p = AVue.UniteVersEcran(AUnites.front());
        const QRectF b = BoitePunaise(p, e);
        // The tip belongs to the pushpin as well as its label.
        return b.contains(AEcran) || QRectF(p.x() - 4, b.bottom(), 8, p.y() - b.bottom()).contains(AEcran);
    }
    case TElementCarte::TGenre::Polyligne:
        // Two pixels of slack on each side make a thin line easier to hit: width 3 answers within
        // 3.5 pixels.
        for (size_t i = 0; i + 1 < AUnites.size(); ++i)
            if (DistanceSegment(AEcran, AVue.UniteVersEcran(AUnites[i]),
                                AVue.UniteVersEcran(AUnites[i + 1])) <= e.Largeur / 2 + 2)
                return true;
        return AUnites.size() == 1 && DistanceSegment(AEcran, AVue.UniteVersEcran(AUnites[0]),
                                                      AVue.UniteVersEcran(AUnites[0])) <= e.Largeur / 2 + 2;
    }
    return false;
}

} // namespace

// Goes from the last drawn to the first. An element without a hint is passed over before any
// geometry is computed, so it does not hide a hinted one beneath it.
int TElementsCarte::ElementSous(const QPointF &AEcran, const TVueCarte &AVue) const {
    for (int i = Nombre() - 1; i >= 0; --i) {
        const TElementCarte &e = FElements[size_t(i)];
        if (e.AIndice() && Sous(e, FUnites[size_t(i)], AEcran, AVue))
            return i;
    }
    return -1;
}

std::vector<QPointF> SimplifierTrace(const std::vector<TCoordGeo> &APoints, int AZoom) {
    std::vector<QPointF> unites;
    unites.reserve(APoints.size());
    for (const TCoordGeo &c : APoints)
        unites.push_back(WebMercator::VersUnite(c));
    return SimplifierTraceUnites(unites, AZoom);
}

std::vector<QPointF> SimplifierTraceUnites(const std::vector<QPointF> &AUnites, int AZoom) {
    std::vector<QPointF> r;
    if (AUnites.empty())
        return r;
    const double monde = WebMercator::TailleTuile * std::ldexp(1.0, AZoom);
    r.reserve(std::min<size_t>(AUnites.size(), 4096));
    QPointF dernier;
    for (size_t i = 0; i < AUnites.size(); ++i) {
        const QPointF p = AUnites[i] * monde;
        const bool fin = i + 1 == AUnites.size();
        // Compares with the last kept point, not the previous one, so small steps add up: x at 0,
        // 0.6, 1.2 and 1.5 on a level line keeps 0, 1.2 and, as the end, 1.5.
        if (r.empty() || std::abs(p.x() - dernier.x()) >= 1 || std::abs(p.y() - dernier.y()) >= 1) {
            r.push_back(p);
            dernier = p;
        } else if (fin) {
            r.push_back(p);
        }
    }
    return r;
}

// Stretches a segment from the kept point a to j as long as every point between stays within the
// tolerance; otherwise j - 1 is kept and becomes the new start. With 0.5, the points (0, 0), (1,
// 0), (2, 0), (2, 5) lose only (1, 0).
std::vector<QPointF> RedresserTrace(const std::vector<QPointF> &APoints, double ATolerance) {
    const size_t n = APoints.size();
    if (n < 3)
        return APoints;
    // Each kept stretch runs over at most this many points, which bounds the work on a track that
    // winds on itself.
    constexpr size_t Portee = 32;
    std::vector<QPointF> r;
    r.reserve(n);
    r.push_back(APoints[0]);
    size_t a = 0;
    for (size_t j = 2; j < n; ++j) {
        // Past the limit the inner loop does not run at all. A straight line of 100 points
        // therefore keeps indexes 0, 32, 64, 96 and 99.
        bool droit = j - a <= Portee;
        for (size_t k = a + 1; droit && k < j; ++k)
            droit = DistanceSegment(APoints[k], APoints[a], APoints[j]) <= ATolerance;
        if (!droit) {
            a = j - 1;
            r.push_back(APoints[a]);
        }
    }
    // The loop keeps index n - 2 at most, so the last point is not added twice.
    r.push_back(APoints[n - 1]);
    return r;
}
