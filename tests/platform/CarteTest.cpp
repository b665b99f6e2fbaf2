// The map: the Web Mercator projection against known street-map tiles, the view's conversions,
// zoom to fit, zoom around the mouse and drag, hit-testing of the elements, thinning of a long
// track, tiles read from a folder, and a map without elements keeping its place.

#include "platform/map/Carte.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Eps = 1e-9;

// The default tolerance serves both pixels and world units, which are not equally strict: as a
// world distance at level 12, where the world is 1,048,576 pixels wide, 1e-6 is about one pixel.
void ProchePoint(const QPointF &a, const QPointF &b, double eps = 1e-6) {
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
}

} // namespace

// VersUnite puts a place in a square of side 1, x growing eastward and y southward, so multiplying
// by 2 to the power of the level and rounding down gives the tile. Algiers: (3.0588 + 180) / 360 =
// 0.5085, times 1024 is 520.7, hence column 520. Null island lies on the corner shared by the four
// tiles of level 1 and counts as the south-east one.
TEST(CarteProjection, PlacesLandOnTheirStreetMapTiles) {
    const struct {
        const char *lieu;
        TCoordGeo place;
        int zoom, x, y;
    } cas[] = {
        {"null island", {0, 0}, 1, 1, 1},
        {"just north-west of null island", {0.001, -0.001}, 1, 0, 0},
        {"Algiers", {36.7538, 3.0588}, 10, 520, 399},
        {"Tamanrasset", {22.785, 5.5228}, 8, 131, 111},
        {"Sydney", {-33.8688, 151.2093}, 6, 58, 38},
        {"beyond the north edge is held at it", {89.9, 0}, 3, 4, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.lieu);
        const QPointF u = WebMercator::VersUnite(c.place) * std::ldexp(1.0, c.zoom);
        // The floor matters at the edges: a value just below 0 must show as -1, where the cast
        // alone would round it toward zero and let it pass as tile 0.
        EXPECT_EQ(int(std::floor(u.x())), c.x);
        EXPECT_EQ(int(std::floor(u.y())), std::min(c.y, (1 << c.zoom) - 1));
    }
    // Back and forth within the tiles' latitudes.
    for (const TCoordGeo p : {TCoordGeo{36.7538, 3.0588}, TCoordGeo{-60, -120}, TCoordGeo{85, 179.9}}) {
        const TCoordGeo r = WebMercator::DepuisUnite(WebMercator::VersUnite(p));
        EXPECT_NEAR(r.Latitude, p.Latitude, 1e-9);
        EXPECT_NEAR(r.Longitude, p.Longitude, 1e-9);
    }
}

TEST(CarteVue, ScreenAndWorldAgreeThroughMovesAndZooms) {
    TVueCarte v;
    v.SetTaille(QSizeF(800, 600));
    v.SetZoom(10);
    const QPointF alger = WebMercator::VersUnite({36.7538, 3.0588});
    v.SetCentre(alger);
    ProchePoint(v.UniteVersEcran(alger), QPointF(400, 300));
    ProchePoint(v.EcranVersUnite(QPointF(123, 456)),
                v.EcranVersUnite(v.UniteVersEcran(v.EcranVersUnite({123, 456}))));

    // A drag of the map by (100, -50) pixels carries the place under the mouse along.
    const QPointF sous = v.EcranVersUnite(QPointF(200, 200));
    // The centre moves the opposite way in the world, west and south: the middle of the window now
    // shows what stood at (300, 350).
    v.Deplacer(QPointF(100, -50));
    ProchePoint(v.UniteVersEcran(sous), QPointF(300, 150));

    // Zooming in and out around a point keeps the place under it where it is.
    for (int crans : {1, 3, -2, -5}) {
        SCOPED_TRACE(crans);
        const QPointF souris(650, 80);
        const QPointF avant = v.EcranVersUnite(souris);
        const int zoom = v.Zoom();
        v.ZoomerAutour(souris, crans);
        // The levels run 10, 11, 14, 12, 7, each step starting where the one before ended. They
        // stay clear of both limits, so no step is cut short.
        EXPECT_EQ(v.Zoom(), zoom + crans);
        ProchePoint(v.UniteVersEcran(avant), souris, 1e-6);
    }
    v.SetZoom(40);
    EXPECT_EQ(v.Zoom(), WebMercator::ZoomMax);
    v.SetZoom(-3);
    EXPECT_EQ(v.Zoom(), WebMercator::ZoomMin);
}

// Ajuster must take the closest level at which the box and its margin fit both ways. A side in
// pixels is its world size times 256 times 2 to the power of the level. For "the height decides",
// 0.01 makes 163.84 pixels at level 6 and 327.68 at level 7, over the 300 available, although the
// width would allow more. A single point has no size to limit the level; the whole world is
// already 256 pixels wide at level 0, too much for a window of 200.
TEST(CarteVue, FitPicksTheClosestLevelShowingTheBoxAndItsMargin) {
    const struct {
        const char *nom;
        QSizeF taille;
        QRectF boite;
        double marge;
        int zoom;
    } cas[] = {
        // An eighth of the world: 32 px wide at level 0, so 512 px at level 4.
        {"exactly the window", {512, 512}, {0.5, 0.5, 0.125, 0.125}, 0, 4},
        {"the margin grows it past the window", {512, 512}, {0.5, 0.5, 0.125, 0.125}, 0.15, 3},
        {"the height decides", {1600, 300}, {0.2, 0.2, 0.01, 0.01}, 0.15, 6},
        {"the width decides", {300, 1600}, {0.2, 0.2, 0.01, 0.01}, 0.15, 6},
        {"one point: the closest level", {800, 600}, {0.3, 0.4, 0, 0}, 0.15, WebMercator::ZoomMax},
        {"wider than the world: the farthest level", {200, 200}, {0, 0, 1, 1}, 0.15, WebMercator::ZoomMin},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TVueCarte v;
        v.SetTaille(c.taille);
        v.Ajuster(c.boite, c.marge);
        EXPECT_EQ(v.Zoom(), c.zoom);
        ProchePoint(v.Centre(), c.boite.center(), Eps);
        // Whatever the level, the box is inside the window.
        if (c.zoom > WebMercator::ZoomMin) {
            // In the first case the corners of the box fall exactly on the window's edges, 0 and
            // 512, where rounding could put them a hair outside, so the window is widened by Eps.
            // The farthest level is left out because the box may be larger than the window there.
            const QRectF fenetre = QRectF(QPointF(0, 0), c.taille).adjusted(-Eps, -Eps, Eps, Eps);
            EXPECT_TRUE(fenetre.contains(v.UniteVersEcran(c.boite.topLeft())));
            EXPECT_TRUE(fenetre.contains(v.UniteVersEcran(c.boite.bottomRight())));
        }
    }
}

TEST(CarteElements, TheTopmostElementWithAHintIsUnderTheMouse) {
    TVueCarte v;
    v.SetTaille(QSizeF(400, 400));
    // At this level 0.05 degrees of longitude is about 146 pixels, so the pushpin's tip falls some
    // 146 pixels left of the centre and 182 below it, well away from the two dots.
    v.SetZoom(12);
    const TCoordGeo ici{36.75, 3.05};
    v.SetCentre(WebMercator::VersUnite(ici));
    const QPointF c(200, 200);

    TElementsCarte e;
    EXPECT_FALSE(e.Boite().has_value());
    EXPECT_EQ(e.ElementSous(c, v), -1);
    // The track goes in first and without a hint. It takes index 0, which no probe below expects.
    TElementCarte trace = TElementCarte::Polyligne(Qt::red, 3);
    trace.Points = {{36.70, 3.00}, ici, {36.80, 3.10}};
    e.Ajouter(trace);
    e.Ajouter(TElementCarte::Point(ici, 14, Qt::gray, QStringLiteral("grand")));
    e.Ajouter(TElementCarte::Point(ici, 10, Qt::magenta, QStringLiteral("petit")));
    e.Ajouter(TElementCarte::Punaise({36.70, 3.00}, QStringLiteral("FV-1"), QStringLiteral("vente")));
    const QPointF punaise = v.VersEcran({36.70, 3.00});
    const QRectF etiquette = BoitePunaise(punaise, e.Element(3));

    const struct {
        const char *nom;
        QPointF ou;
        int element;
    } cas[] = {
        {"on both dots: the last drawn", c, 2},
        {"within the big dot only", c + QPointF(7, 0), 1},
        {"just outside the big dot, on the track without hint", c + QPointF(6, 6), -1},
        {"on the pushpin's label", etiquette.center(), 3},
        {"on the pushpin's tip", punaise + QPointF(0, -2), 3},
        {"beside the label", etiquette.topRight() + QPointF(3, 0), -1},
    };
    for (const auto &k : cas) {
        // The dot of 14 reaches 7 pixels from its centre and the dot of 10 reaches 5. So (7, 0)
        // touches just the big one, on its very edge, while (6, 6), about 8.5 pixels away, misses
        // both.
        SCOPED_TRACE(k.nom);
        EXPECT_EQ(e.ElementSous(k.ou, v), k.element);
    }
    const QRectF boite = *e.Boite();
    // As y grows southward, the top left corner joins the western longitude, 3.00, to the northern
    // latitude, 36.80, a corner where no element stands.
    ProchePoint(boite.topLeft(), QPointF(WebMercator::VersUnite({36.70, 3.00}).x(),
                                         WebMercator::VersUnite({36.80, 3.10}).y()));
    ProchePoint(boite.bottomRight(), QPointF(WebMercator::VersUnite({36.80, 3.10}).x(),
                                             WebMercator::VersUnite({36.70, 3.00}).y()));

    // Added all at once they are the same elements, in the same order, with the same box; emptied,
    // nothing is left of the box.
    TElementsCarte lot;
    lot.Ajouter(std::vector<TElementCarte>(e.Elements()));
    ASSERT_EQ(lot.Nombre(), e.Nombre());
    for (int i = 0; i < e.Nombre(); ++i) {
        EXPECT_EQ(lot.Element(i).Indice, e.Element(i).Indice);
        EXPECT_EQ(lot.Unites(i), e.Unites(i));
    }
    EXPECT_EQ(lot.Boite(), e.Boite());
    EXPECT_EQ(lot.ElementSous(c, v), 2);
    lot.Vider();
    EXPECT_FALSE(lot.Boite().has_value());
    lot.Ajouter(TElementCarte::Point(ici, 14, Qt::gray, QString()));
    // After Vider the box must start again from the new element instead of growing from the old
    // extent. For a single point it has no width or height, yet it still counts as a box:
    // emptiness is told by the optional, not by a null rectangle.
    EXPECT_EQ(lot.Boite(), QRectF(WebMercator::VersUnite(ici), QSizeF(0, 0)));
}

TEST(CarteElements, ALongTrackKeepsAtMostOnePointPerPixelAndItsEnds) {
    // 50,000 positions a metre or so apart, some fifty kilometres of road.
    std::vector<TCoordGeo> trace;
    for (int i = 0; i < 50000; ++i)
        trace.push_back({36.75 + i * 1e-5 * std::sin(i / 5000.0), 3.05 + i * 1e-5});
    size_t avant = 0;
    for (int zoom : {5, 12, 17}) {
        SCOPED_TRACE(zoom);
        // The width of the world in pixels. The track's half degree of longitude spans about 11
        // pixels at level 5, 1,456 at level 12 and 46,600 at level 17, so the points go from
        // heavily crowded to nearly one per pixel.
        const double monde = 256 * std::ldexp(1.0, zoom);
        double longueur = 0; // of the whole track, in pixels of this level
        for (size_t i = 1; i < trace.size(); ++i) {
            const QPointF d =
                (WebMercator::VersUnite(trace[i]) - WebMercator::VersUnite(trace[i - 1])) * monde;
            longueur += std::hypot(d.x(), d.y());
        }
        // The points come back in pixels of the level asked for, not in world units, hence the
        // factor monde in the comparisons below.
        const std::vector<QPointF> s = SimplifierTrace(trace, zoom);
        // Each kept point stands a pixel or more from the one before.
        EXPECT_LE(double(s.size()), longueur + 2);
        EXPECT_GE(s.size(), avant) << "closer levels keep more";
        avant = s.size();
        ProchePoint(s.front(), WebMercator::VersUnite(trace.front()) * monde);
        ProchePoint(s.back(), WebMercator::VersUnite(trace.back()) * monde);
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            EXPECT_TRUE(std::abs(s[i].x() - s[i - 1].x()) >= 1 || std::abs(s[i].y() - s[i - 1].y()) >= 1);
        }
    }
    EXPECT_LT(SimplifierTrace(trace, 5).size(), 1000u)
        << "far out, 50,000 positions come down to a few hundred";
    EXPECT_EQ(SimplifierTrace({}, 10).size(), 0u);
    EXPECT_EQ(SimplifierTrace({{1, 1}}, 10).size(), 1u);
}

TEST(CarteElements, AStraightenedLineStaysWithinItsToleranceOfEveryPointDropped) {
    // Measures to the stretch between a and b, not to the endless line through them: t is the
    // position along the stretch, held between 0 and 1. The two ends must differ, or the division
    // would be 0 by 0.
    auto distance = [](const QPointF &p, const QPointF &a, const QPointF &b) {
        const QPointF ab = b - a;
        const double t = std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        const QPointF d = p - (a + ab * t);
        return std::hypot(d.x(), d.y());
    };
    struct TCas {
        const char *Nom;
        std::vector<QPointF> Points;
        size_t AuPlus, AuMoins;
    };
    std::vector<QPointF> droite, zigzag, courbe;
    for (int i = 0; i < 100; ++i) {
        droite.push_back({double(i), 0.5 * i});
        zigzag.push_back({double(i), i % 2 ? 1.0 : 0.0});
        courbe.push_back({double(i), 30 * std::sin(i / 15.0)});
    }
    // A line of 100 points cut into stretches of at most 32 makes four stretches, so five points.
    // In the zigzag a dropped corner would lie 1 pixel from the line joining its neighbours, four
    // times the tolerance, so none may go.
    for (const TCas &c :
         {TCas{"a straight line: its ends, one stretch in 32 points at most", droite, 5, 2},
          TCas{"a zigzag of a pixel: every corner", zigzag, 100, 100},
          TCas{"a smooth curve: fewer points", courbe, 60, 5}, TCas{"two points", {{0, 0}, {1, 1}}, 2, 2}}) {
        SCOPED_TRACE(c.Nom);
        const std::vector<QPointF> r = RedresserTrace(c.Points, 0.25);
        EXPECT_LE(r.size(), c.AuPlus);
        EXPECT_GE(r.size(), c.AuMoins);
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r.front(), c.Points.front());
        EXPECT_EQ(r.back(), c.Points.back());
        // Every point of the line lies within the tolerance of the kept stretch over it.
        size_t k = 0;
        // Here k is the start of the kept stretch over p. It just moves forward, which works
        // because x rises by 1 at each point of these lines. A point that was itself kept counts
        // as distance 0.
        for (const QPointF &p : c.Points) {
            while (k + 1 < r.size() && p != r[k] && r[k + 1].x() < p.x())
                ++k;
            const double d = p == r[k] ? 0 : distance(p, r[k], r[std::min(k + 1, r.size() - 1)]);
            EXPECT_LE(d, 0.25 + 1e-9) << p.x();
        }
    }
}

TEST(CarteWidget, WithoutElementsTheMapKeepsItsPlaceElseItShowsThemAll) {
    TCarte carte;
    carte.resize(800, 600);
    carte.Vue().SetZoom(7);
    carte.Vue().SetCentre(QPointF(0.25, 0.75));
    carte.ZoomerSurElements(0.15);
    EXPECT_EQ(carte.Vue().Zoom(), 7);
    EXPECT_EQ(carte.Vue().Centre(), QPointF(0.25, 0.75));

    carte.DebutMiseAJour();
    carte.AjouterElement(TElementCarte::Point({36.75, 3.05}, 14, Qt::green, QStringLiteral("a")));
    carte.AjouterElement(TElementCarte::Point({36.47, 2.83}, 14, Qt::gray, QStringLiteral("b")));
    EXPECT_TRUE(carte.EnMiseAJour());
    carte.FinMiseAJour();
    EXPECT_FALSE(carte.EnMiseAJour());
    carte.ZoomerSurElements(0.15);
    for (const TElementCarte &e : carte.Elements().Elements()) {
        EXPECT_TRUE(QRectF(carte.rect()).contains(carte.Vue().VersEcran(e.Points.front())));
    }
    // At level 7 the two dots are about 20 pixels apart across and 32 down, a small part of 800 by
    // 600, so the fit has to come closer.
    EXPECT_GT(carte.Vue().Zoom(), 7);

    // Fitted while hidden in a small window, it fits again once shown at its size.
    QWidget fenetre;
    TCarte *cachee = new TCarte(&fenetre);
    cachee->AjouterElement(TElementCarte::Point({36.75, 3.05}, 14, Qt::green, QStringLiteral("a")));
    cachee->AjouterElement(TElementCarte::Point({36.47, 2.83}, 14, Qt::gray, QStringLiteral("b")));
    cachee->resize(60, 40);
    cachee->ZoomerSurElements(0.15);
    const int zoomPetit = cachee->Vue().Zoom();
    // Qt holds back the resize event of a hidden widget until it is shown. A fit made for 60 by 40
    // would be far too distant at 1024 by 768, so showing the map has to repeat it.
    cachee->resize(1024, 768);
    fenetre.show();
    EXPECT_EQ(cachee->Vue().Taille(), QSizeF(1024, 768));
    EXPECT_GT(cachee->Vue().Zoom(), zoomPetit);
    cachee->Vue().SetZoom(3);
    cachee->resize(900, 700);
    EXPECT_EQ(cachee->Vue().Zoom(), 3) << "once shown, a resize keeps the user's zoom";

    carte.ViderElements();
    const int zoom = carte.Vue().Zoom();
    const QPointF centre = carte.Vue().Centre();
    // The rule of the new map holds after elements have been shown too: the earlier fit must not
    // be replayed.
    carte.ZoomerSurElements(0.15);
    EXPECT_EQ(carte.Vue().Zoom(), zoom);
    EXPECT_EQ(carte.Vue().Centre(), centre);
}

TEST(CarteWidget, TheWheelZoomsAroundTheMouseAndADragMovesTheMap) {
    TCarte carte;
    carte.resize(800, 600);
    carte.show();
    carte.Vue().SetZoom(8);
    carte.Vue().SetCentre(WebMercator::VersUnite({36.75, 3.05}));
    // The mouse is away from the centre of the window, otherwise a zoom around the centre would
    // pass as well.
    const QPointF souris(600, 150);
    const QPointF sous = carte.Vue().EcranVersUnite(souris);

    // Two half notches of a touchpad make one step.
    for (int pas : {60, 60}) {
        // Qt counts a full wheel notch as 120, so each event is half of one. The first has to be
        // remembered and added to the second: 60 + 60 takes the map from level 8 to 9.
        QWheelEvent w(souris, carte.mapToGlobal(souris), QPoint(), QPoint(0, pas), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&carte, &w);
    }
    EXPECT_EQ(carte.Vue().Zoom(), 9);
    ProchePoint(carte.Vue().UniteVersEcran(sous), souris);

    const QPointF depart(100, 100), arrivee(250, 40);
    const QPointF saisi = carte.Vue().EcranVersUnite(depart);
    QMouseEvent appui(QEvent::MouseButtonPress, depart, carte.mapToGlobal(depart), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&carte, &appui);
    // A Qt move event names no changed button. The left button appears among the buttons held, the
    // last but one argument, and this is what tells a drag from a hover.
    QMouseEvent glisse(QEvent::MouseMove, arrivee, carte.mapToGlobal(arrivee), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&carte, &glisse);
    QMouseEvent lache(QEvent::MouseButtonRelease, arrivee, carte.mapToGlobal(arrivee), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&carte, &lache);
    ProchePoint(carte.Vue().UniteVersEcran(saisi), arrivee);

    // Moving without a button held moves nothing.
    const QPointF centre = carte.Vue().Centre();
    QMouseEvent survol(QEvent::MouseMove, depart, carte.mapToGlobal(depart), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&carte, &survol);
    // This also shows that the release ended the drag: the mouse goes from (250, 40) back to (100,
    // 100) and the map must not follow.
    EXPECT_EQ(carte.Vue().Centre(), centre);
}

TEST(CarteWidget, AHintShowsOverItsElementWithItsLineBreaks) {
    TCarte carte;
    carte.resize(400, 300);
    carte.show();
    carte.Vue().SetZoom(12);
    carte.Vue().SetCentre(WebMercator::VersUnite({36.75, 3.05}));
    carte.AjouterElement(
        TElementCarte::Point({36.75, 3.05}, 14, Qt::green, QStringLiteral("Alpha\r\nAlger")));
    const QPoint centre(200, 150);
    QHelpEvent dessus(QEvent::ToolTip, centre, carte.mapToGlobal(centre));
    QApplication::sendEvent(&carte, &dessus);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Alpha\nAlger"));

    QHelpEvent ailleurs(QEvent::ToolTip, QPoint(10, 10), carte.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&carte, &ailleurs);
    // Qt creates events accepted, so the map has to ignore this one explicitly when no element
    // with a hint is under the mouse.
    EXPECT_FALSE(ailleurs.isAccepted());
    QToolTip::hideText();
}

TEST(CarteTuiles, TilesAreReadFromTheFolderWhenItHoldsThem) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    {
        TTuilesCarte vide(dossier.path());
        EXPECT_FALSE(vide.Presentes()) << "an empty folder holds no tiles";
        EXPECT_TRUE(vide.Tuile(1, 0, 0).isNull());
        EXPECT_FALSE(TTuilesCarte(dossier.path() + QStringLiteral("/absent")).Presentes());
        EXPECT_FALSE(TTuilesCarte().Presentes());
    }
    // The tile of level 2 that holds Algiers, in plain red.
    const QPointF u = WebMercator::VersUnite({36.75, 3.05}) * 4;
    // Level 2 has 4 by 4 tiles. (3.05 + 180) / 360 * 4 = 2.03 gives column 2, and the row is 1, so
    // the file is 2/2/1.png: level, column, row.
    const int x = int(u.x()), y = int(u.y());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("%1/2/%2").arg(dossier.path()).arg(x)));
    QImage rouge(256, 256, QImage::Format_RGB32);
    rouge.fill(QColor(0xC0, 0x10, 0x10));
    ASSERT_TRUE(rouge.save(QStringLiteral("%1/2/%2/%3.png").arg(dossier.path()).arg(x).arg(y)));
    QFile illisible(QStringLiteral("%1/2/%2/%3.png").arg(dossier.path()).arg(x).arg(y + 1));
    ASSERT_TRUE(illisible.open(QIODevice::WriteOnly));
    illisible.write("pas une image");
    illisible.close();

    {
        TCarte vide;
        vide.SetDossierTuiles(dossier.path() + QStringLiteral("/absent"));
        EXPECT_TRUE(vide.AvisFond().startsWith(
            QStringLiteral("Fond de carte indisponible : aucune tuile de carte n'est installée")))
            << "a blank map says why it is blank";
    }

    TTuilesCarte tuiles(dossier.path());
    EXPECT_TRUE(tuiles.Presentes());
    EXPECT_EQ(tuiles.Tuile(2, x, y).pixelColor(10, 10), QColor(0xC0, 0x10, 0x10));
    EXPECT_TRUE(tuiles.Tuile(2, x, y + 1).isNull()) << "an unreadable file is a missing tile";
    // The same column and row at level 3 are another place, with no file; the image of level 2
    // must not stand in for it.
    EXPECT_TRUE(tuiles.Tuile(3, x, y).isNull());

    // Painted: the tile where it lies, the plain background around it.
    TCarte carte;
    carte.resize(1024, 768);
    carte.Vue().SetZoom(2);
    // Adding 0.5 brings the middle of the tile to the centre of the window, so it covers 128
    // pixels on each side of (512, 384). The probe at 712 falls in the next column, which starts
    // at 640.
    carte.Vue().SetCentre(QPointF((x + 0.5) / 4, (y + 0.5) / 4));
    // Taken before the folder is set, this picture gives the background colour without writing it
    // into the test.
    const QImage sans = carte.grab().toImage();
    carte.SetDossierTuiles(dossier.path());
    const QImage avec = carte.grab().toImage();
    EXPECT_TRUE(carte.AvisFond().isEmpty()) << "nothing to say over the tiles";
    const QColor fond = sans.pixelColor(512, 384);
    EXPECT_EQ(avec.pixelColor(512, 384), QColor(0xC0, 0x10, 0x10));
    EXPECT_EQ(avec.pixelColor(512 + 200, 384), fond) << "the tile on its right is not in the folder";
}

TEST(CarteWidget, ElementsArePaintedInTheirOrderWithTheirColoursAndSizes) {
    TCarte carte;
    carte.resize(400, 300);
    carte.show();
    carte.Vue().SetZoom(12);
    carte.Vue().SetCentre(WebMercator::VersUnite({36.75, 3.05}));
    // Works back from a pixel to a place, so that elements can be laid out by offsets. It goes by
    // the current view: the level and centre must not change between this and the picture.
    auto place = [&](double ADx, double ADy) { // a place ADx, ADy pixels from the centre
        return WebMercator::DepuisUnite(carte.Vue().EcranVersUnite(QPointF(200 + ADx, 150 + ADy)));
    };
    const QColor vert(0x00, 0x80, 0x00), violet(0x80, 0x00, 0x80), fondPunaise(0x1E, 0x5A, 0xB4);
    carte.AjouterElement(TElementCarte::Point(place(-120, 0), 14, vert, QStringLiteral("client")));
    carte.AjouterElement(TElementCarte::Point(place(-60, 0), 10, violet, QStringLiteral("visite")));
    carte.AjouterElement(TElementCarte::Punaise(place(40, 60), QStringLiteral("FV-000123"), QString()));
    carte.AjouterElement(TElementCarte::Punaise(place(40, 120), QStringLiteral("فاتورة ١٢"), QString()));
    // Drawn after the first pushpin, over its tip.
    carte.AjouterElement(TElementCarte::Point(place(40, 60), 10, violet, QStringLiteral("dessus")));
    const QImage image = carte.grab().toImage();
    auto pixel = [&](double ADx, double ADy) { return image.pixelColor(int(200 + ADx), int(150 + ADy)); };
    const QColor fond = pixel(150, -120);

    EXPECT_EQ(pixel(-120, 0), vert);
    EXPECT_EQ(pixel(-120 + 5, 0), vert) << "a dot of 14 spans 7 pixels each side";
    EXPECT_EQ(pixel(-120 + 10, 0), fond);
    EXPECT_EQ(pixel(-60, 0), violet);
    EXPECT_EQ(pixel(-60 + 3, 0), violet);
    EXPECT_EQ(pixel(-60 + 8, 0), fond) << "a dot of 10 is smaller";
    EXPECT_EQ(pixel(40, 60), violet) << "the later dot covers the pushpin's tip";

    // Each label is written in white in its box, above the place, the Arabic one as well.
    for (const double dy : {60.0, 120.0}) {
        const QRectF boite =
            BoitePunaise(QPointF(200 + 40, 150 + dy), carte.Elements().Element(dy < 100 ? 2 : 3));
        EXPECT_EQ(image.pixelColor(int(boite.left()) + 3, int(boite.center().y())), fondPunaise) << dy;
        int clairs = 0;
        // The label's own colour has a lightness of (180 + 30) / 2 = 105, so the threshold of 200
        // leaves the near-white pixels of the letters. The number asked for is low because the
        // shapes depend on the font.
        for (int x = int(boite.left()) + 5; x < int(boite.right()) - 5; ++x)
            for (int y = int(boite.top()) + 2; y < int(boite.bottom()) - 2; ++y)
                clairs += image.pixelColor(x, y).lightness() > 200;
        EXPECT_GT(clairs, 10) << dy;
    }
}
