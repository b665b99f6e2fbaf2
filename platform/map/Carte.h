#pragma once
// A street map of our own: street-map tiles read from a folder laid out as z/x/y.png when it holds
// them (nothing is ever downloaded), a plain background otherwise, and over it a layer of
// elements (polylines, dots, pushpins) drawn in the order they were added, their hints shown as
// tooltips. The wheel zooms around the mouse, a drag with the left button moves the map.
// Projection, fit and hit-testing live in CarteModele.h.

#include "platform/map/CarteModele.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

// The street-map tiles of one folder: "<folder>/<z>/<x>/<y>.png". A tile that is not there is
// remembered as missing, so that a paint does not look for it on disk again.
class TTuilesCarte {
public:
    explicit TTuilesCarte(const QString &ADossier = QString());
    const QString &Dossier() const { return FDossier; }
    // The folder holds tiles when it has at least one level folder.
    bool Presentes() const { return FPresentes; }
    QString Chemin(int AZoom, int AX, int AY) const;
    // The tile's image, or a null image when the folder has none for it.
    QImage Tuile(int AZoom, int AX, int AY);

private:
    QString FDossier;
    bool FPresentes = false;
    QCache<quint64, QImage> FCache;
};

class TCarte : public QWidget {
public:
    explicit TCarte(QWidget *AParent = nullptr);
    ~TCarte() override;

    // Where the tiles are read from; an empty or tile-less folder leaves the plain background.
    void SetDossierTuiles(const QString &ADossier);
    const TTuilesCarte &Tuiles() const { return *FTuiles; }
    // What the map says on its plain background when no street-map tile is installed (tiles are
    // never downloaded): empty while the folder holds tiles.
    QString AvisFond() const;

    TVueCarte &Vue() { return FVue; }
    const TVueCarte &Vue() const { return FVue; }
    const TElementsCarte &Elements() const { return FElements; }
    void AjouterElement(TElementCarte AElement);
    void AjouterElements(std::vector<TElementCarte> AElements);
    void ViderElements();

    // Changes between the two are painted once, at the end.
    void DebutMiseAJour() { ++FMiseAJour; }
    void FinMiseAJour();
    bool EnMiseAJour() const { return FMiseAJour > 0; }

    // Shows every element, with AMarge of their extent as room around them; does nothing when
    // there is no element, so the map keeps its place. On a map not shown yet the fit is done
    // again when it is shown, at its real size.
    void ZoomerSurElements(double AMarge);

    QSize sizeHint() const override { return {640, 480}; }

protected:
    bool event(QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void Redessiner();
    void PeindreTuiles(QPainter &APeintre);
    void PeindrePolyligne(QPainter &APeintre, size_t AIndex);
    // The track of a polyline thinned for the current level, kept until the level changes.
    const std::vector<QPointF> &TraceAuZoom(size_t AIndex);
    // Marks the pushpins that a later one at the same place covers whole: several documents of
    // one client stack up there, and only the top one can be seen.
    void MarquerPunaisesCachees();
    // What is drawn many times over, made once: an image and where the element's place lies in it.
    struct TImageCarte {
        QImage Image;
        QPointF Origine;
    };
    const TImageCarte &Pastille(int ATaille, const QColor &ACouleur);
    const TImageCarte &CorpsPunaise(double ALargeur);
    // The glyphs of a pushpin's label, set once; empty when the label is written as a text.
    const QGlyphRun &Etiquette(size_t AIndex);

    TVueCarte FVue;
    TElementsCarte FElements;
    std::unique_ptr<TTuilesCarte> FTuiles;
    struct TTrace {
        int Zoom = -1;
        std::vector<QPointF> Points;
    };
    std::vector<TTrace> FTraces;
    std::vector<bool> FPunaisesCachees;
    QHash<quint64, TImageCarte> FPastilles;
    QHash<int, TImageCarte> FCorpsPunaises;
    double FEchelleImages = 0;
    std::vector<std::optional<QGlyphRun>> FEtiquettes;
    bool FPunaisesAJour = false;
    int FMiseAJour = 0;
    std::optional<double> FMargeEnAttente;
    int FRestantMolette = 0;
    bool FGlisse = false;
    QPointF FDernierePosition;
};

// Begin/end update of a map as a scope, so that an exception still ends it.
class TMiseAJourCarte {
public:
    explicit TMiseAJourCarte(TCarte *ACarte) : FCarte(ACarte) { FCarte->DebutMiseAJour(); }
    ~TMiseAJourCarte() { FCarte->FinMiseAJour(); }
    TMiseAJourCarte(const TMiseAJourCarte &) = delete;
    TMiseAJourCarte &operator=(const TMiseAJourCarte &) = delete;

private:
    TCarte *FCarte;
};
