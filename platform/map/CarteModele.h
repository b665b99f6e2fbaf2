#pragma once
// What the map draws and how a place lands on the screen, without any painting: the Web Mercator
// projection of the street-map tiles, the view (centre and zoom level over a viewport), zoom to
// fit, the drawn elements (polylines, dots, pushpins) and which of them lies under the mouse.
// The map widget (Carte.h) only paints what these answer, so they are tested on their own.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFontMetricsF>

#include <functional>
#include <optional>
#include <vector>

struct TCoordGeo {
    double Latitude = 0;
    double Longitude = 0;
};

namespace WebMercator {

// Side of a tile in pixels; the world is one tile at level 0.
constexpr double TailleTuile = 256.0;
// Beyond this latitude the projection runs to infinity; tiles stop there.
constexpr double LatitudeMax = 85.0511287798066;
constexpr int ZoomMin = 1;
constexpr int ZoomMax = 19;

// A place as a point of the unit square: x from west (0) to east (1), y from north (0) to
// south (1). Latitudes beyond the tiles are held at their edge.
QPointF VersUnite(const TCoordGeo &APlace);
TCoordGeo DepuisUnite(const QPointF &APoint);

} // namespace WebMercator

// The part of the world a viewport shows: its centre in the unit square and an integer zoom
// level (the world is 256 × 2^zoom pixels wide), which keeps tiles sharp.
class TVueCarte {
public:
    TVueCarte() = default;

    QSizeF Taille() const { return FTaille; }
    void SetTaille(const QSizeF &ATaille) { FTaille = ATaille; }
    int Zoom() const { return FZoom; }
    void SetZoom(int AZoom);
    QPointF Centre() const { return FCentre; }
    void SetCentre(const QPointF &AUnite);

    // Width of the world in pixels at the current level.
    double Monde() const;
    QPointF VersEcran(const TCoordGeo &APlace) const {
        return UniteVersEcran(WebMercator::VersUnite(APlace));
    }
    QPointF UniteVersEcran(const QPointF &AUnite) const;
    QPointF EcranVersUnite(const QPointF &AEcran) const;

    // Moves the view so that the map follows a drag of ADelta pixels.
    void Deplacer(const QPointF &ADelta);
    // Changes the level by ACrans (positive: closer) keeping the place under AEcran where it is.
    void ZoomerAutour(const QPointF &AEcran, int ACrans);
    // Centres on the box (unit square) grown by AMarge of its size on each side, at the closest
    // level that still shows it whole; a box of one point is shown at the highest level.
    void Ajuster(const QRectF &ABoite, double AMarge);

private:
    QSizeF FTaille{256, 256};
    QPointF FCentre{0.5, 0.5};
    int FZoom = 2;
};

// One drawn element. A polyline has its points, colour and width; a dot its one point, size and
// one colour for fill and border; a pushpin its point and text. Dots and pushpins have a hint.
struct TElementCarte {
    enum class TGenre { Polyligne, Point, Punaise };
    TGenre Genre = TGenre::Point;
    std::vector<TCoordGeo> Points;
    QColor Couleur;
    double Largeur = 1;
    int Taille = 0;
    QString Texte;
    QString Indice;
    // A hint written only when it is shown: a session has tens of thousands of sales and their
    // hints are read one at a time.
    std::function<QString()> IndiceDiffere;
    // Width of a pushpin's text in the map's font, measured once.
    double LargeurTexte = 0;

    bool AIndice() const { return !Indice.isEmpty() || IndiceDiffere; }
    QString TexteIndice() const { return Indice.isEmpty() && IndiceDiffere ? IndiceDiffere() : Indice; }

    static TElementCarte Polyligne(QColor ACouleur, double ALargeur);
    static TElementCarte Point(const TCoordGeo &APlace, int ATaille, QColor ACouleur, const QString &AIndice);
    static TElementCarte Punaise(const TCoordGeo &APlace, const QString &ATexte, const QString &AIndice);
    static TElementCarte Punaise(const TCoordGeo &APlace, const QString &ATexte,
                                 std::function<QString()> AIndiceDiffere);
};

// The font of the map's labels and its measures.
const QFontMetricsF &MetriquesCarte();
// Geometry of a pushpin as drawn: the label box above the place, its tip on the place.
QRectF BoitePunaise(const QPointF &APlace, const TElementCarte &APunaise);

// The elements in drawing order (the last drawn lies on top).
class TElementsCarte {
public:
    void Ajouter(TElementCarte AElement);
    // Adds them all, in their order.
    void Ajouter(std::vector<TElementCarte> AElements);
    void Vider();
    int Nombre() const { return int(FElements.size()); }
    bool Vide() const { return FElements.empty(); }
    const TElementCarte &Element(int i) const { return FElements[size_t(i)]; }
    const std::vector<TElementCarte> &Elements() const { return FElements; }
    // The points of element i in the unit square, projected once when it was added: a track has
    // tens of thousands of them, and every fit and every new level would project them again.
    const std::vector<QPointF> &Unites(int i) const { return FUnites[size_t(i)]; }

    // The box of every point in the unit square; none when there is no point.
    std::optional<QRectF> Boite() const;
    // The topmost element under AEcran that carries a hint, or -1.
    int ElementSous(const QPointF &AEcran, const TVueCarte &AVue) const;

private:
    void Projeter(const TElementCarte &AElement);

    std::vector<TElementCarte> FElements;
    std::vector<std::vector<QPointF>> FUnites;
    double FX0 = 2, FY0 = 2, FX1 = -1, FY1 = -1;
};

// A long track thinned for one zoom level: consecutive points within a pixel of the last one
// kept add nothing a 3-pixel line would show. Answers the kept points as pixels of the world at
// AZoom (not yet shifted to the screen); the first and last points are always kept.
std::vector<QPointF> SimplifierTrace(const std::vector<TCoordGeo> &APoints, int AZoom);
// The same from the track's points already in the unit square.
std::vector<QPointF> SimplifierTraceUnites(const std::vector<QPointF> &AUnites, int AZoom);
// The points of a drawn line without those whose removal moves it by ATolerance pixels or less:
// on a smooth stretch many points a pixel apart make one straight segment. The ends are kept.
std::vector<QPointF> RedresserTrace(const std::vector<QPointF> &APoints, double ATolerance);
