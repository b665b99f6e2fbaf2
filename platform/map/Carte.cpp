#include "platform/map/Carte.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtGui/QGlyphRun>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The background where no tile is drawn: the paper colour of a street map.
const QColor Fond(0xF2, 0xEF, 0xE9);
const QColor FondPunaise(0x1E, 0x5A, 0xB4);
const QColor BordPunaise(0x15, 0x3F, 0x7E);

QPointF Arrondi(const QPointF &APoint) {
    return {std::round(APoint.x()), std::round(APoint.y())};
}

// An image of AW x AH pixels on this screen, transparent, for a painter at the screen's scale.
QImage ImageVide(double AW, double AH, double AEchelle) {
    QImage i(int(std::ceil(AW * AEchelle)), int(std::ceil(AH * AEchelle)),
             QImage::Format_ARGB32_Premultiplied);
    i.setDevicePixelRatio(AEchelle);
    i.fill(Qt::transparent);
    return i;
}

// Labels are document numbers in the Latin script: their glyphs are taken from the font's table
// and set side by side, without the shaping a text in any script needs, which costs far more.
struct TPoliceEtiquettes {
    QRawFont Police = QRawFont::fromFont(QFont());

    // The label's glyphs on its baseline, none when a character asks for shaping or is missing
    // from the font (the label is then written as a text).
    QGlyphRun Glyphes(const QString &ATexte) const {
        QGlyphRun r;
        if (!Police.isValid() || ATexte.isEmpty())
            return r;
        for (const QChar c : ATexte)
            if (c.unicode() >= 0x0250 || c.isMark() || c.isSurrogate())
                return r;
        const QList<quint32> glyphes = Police.glyphIndexesForString(ATexte);
        if (glyphes.size() != ATexte.size() || glyphes.contains(0u))
            return r;
        const QList<QPointF> avances = Police.advancesForGlyphIndexes(glyphes);
        QList<QPointF> positions;
        positions.reserve(glyphes.size());
        QPointF x;
        for (const QPointF &a : avances) {
            positions.append(x);
            x += a;
        }
        r.setRawFont(Police);
        r.setGlyphIndexes(glyphes);
        r.setPositions(positions);
        return r;
    }
};

const TPoliceEtiquettes &PoliceEtiquettes() {
    static const TPoliceEtiquettes p;
    return p;
}

quint64 CleTuile(int z, int x, int y) {
    return (quint64(quint32(z)) << 58) | (quint64(quint32(x)) << 29) | quint64(quint32(y));
}

} // namespace

// ---------------------------------------------------------------- tiles

TTuilesCarte::TTuilesCarte(const QString &ADossier) : FDossier(ADossier), FCache(256) {
    if (FDossier.isEmpty())
        return;
    const QDir d(FDossier);
    if (!d.exists())
        return;
    for (const QString &n : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool nombre = false;
        n.toInt(&nombre);
        if (nombre) {
            FPresentes = true;
            break;
        }
    }
}

QString TTuilesCarte::Chemin(int AZoom, int AX, int AY) const {
    return QStringLiteral("%1/%2/%3/%4.png").arg(FDossier).arg(AZoom).arg(AX).arg(AY);
}

QImage TTuilesCarte::Tuile(int AZoom, int AX, int AY) {
    if (!FPresentes)
        return {};
    const quint64 cle = CleTuile(AZoom, AX, AY);
    if (QImage *i = FCache.object(cle))
        return *i;
    QImage image;
    const QString chemin = Chemin(AZoom, AX, AY);
    if (QFileInfo::exists(chemin))
        image.load(chemin, "PNG"); // an unreadable file reads as a missing tile
    FCache.insert(cle, new QImage(image));
    return image;
}

// ---------------------------------------------------------------- widget

TCarte::TCarte(QWidget *AParent) : QWidget(AParent), FTuiles(std::make_unique<TTuilesCarte>()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
    FVue.SetTaille(size());
}

TCarte::~TCarte() = default;

void TCarte::SetDossierTuiles(const QString &ADossier) {
    FTuiles = std::make_unique<TTuilesCarte>(ADossier);
    Redessiner();
}

void TCarte::AjouterElement(TElementCarte AElement) {
    FElements.Ajouter(std::move(AElement));
    FTraces.resize(size_t(FElements.Nombre()));
    FEtiquettes.resize(size_t(FElements.Nombre()));
    FPunaisesAJour = false;
    Redessiner();
}

void TCarte::AjouterElements(std::vector<TElementCarte> AElements) {
    FElements.Ajouter(std::move(AElements));
    FTraces.resize(size_t(FElements.Nombre()));
    FEtiquettes.resize(size_t(FElements.Nombre()));
    FPunaisesAJour = false;
    Redessiner();
}

void TCarte::ViderElements() {
    FElements.Vider();
    FTraces.clear();
    FEtiquettes.clear();
    FPunaisesAJour = false;
    Redessiner();
}

void TCarte::FinMiseAJour() {
    if (FMiseAJour > 0 && --FMiseAJour == 0)
        update();
}

void TCarte::Redessiner() {
    if (FMiseAJour == 0)
        update();
}

void TCarte::ZoomerSurElements(double AMarge) {
    const std::optional<QRectF> boite = FElements.Boite();
    if (!boite)
        return;
    FVue.Ajuster(*boite, AMarge);
    FMargeEnAttente.reset();
    if (!isVisible())
        FMargeEnAttente = AMarge;
    Redessiner();
}

bool TCarte::event(QEvent *AEvent) {
    if (AEvent->type() == QEvent::ToolTip) {
        auto *aide = static_cast<QHelpEvent *>(AEvent);
        const int i = FElements.ElementSous(aide->pos(), FVue);
        if (i >= 0) {
            // Hints are kept with CR LF line breaks; a tooltip breaks on LF alone.
            QString texte = FElements.Element(i).TexteIndice();
            texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            QToolTip::showText(aide->globalPos(), texte, this);
        } else {
            QToolTip::hideText();
            AEvent->ignore();
        }
        return true;
    }
    return QWidget::event(AEvent);
}

void TCarte::resizeEvent(QResizeEvent *AEvent) {
    FVue.SetTaille(size());
    QWidget::resizeEvent(AEvent);
    if (FMargeEnAttente && isVisible())
        ZoomerSurElements(*FMargeEnAttente);
}

void TCarte::showEvent(QShowEvent *AEvent) {
    QWidget::showEvent(AEvent);
    FVue.SetTaille(size());
    if (FMargeEnAttente)
        ZoomerSurElements(*FMargeEnAttente);
}

void TCarte::wheelEvent(QWheelEvent *AEvent) {
    // A notch is 120; touchpads send smaller steps that add up to one.
    FRestantMolette += AEvent->angleDelta().y();
    const int crans = FRestantMolette / 120;
    if (crans != 0) {
        FRestantMolette -= crans * 120;
        FVue.ZoomerAutour(AEvent->position(), crans);
        Redessiner();
    }
    AEvent->accept();
}

void TCarte::mousePressEvent(QMouseEvent *AEvent) {
    if (AEvent->button() == Qt::LeftButton) {
        FGlisse = true;
        FDernierePosition = AEvent->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(AEvent);
}

void TCarte::mouseMoveEvent(QMouseEvent *AEvent) {
    if (FGlisse) {
        FVue.Deplacer(AEvent->position() - FDernierePosition);
        FDernierePosition = AEvent->position();
        Redessiner();
    }
    QWidget::mouseMoveEvent(AEvent);
}

void TCarte::mouseReleaseEvent(QMouseEvent *AEvent) {
    if (AEvent->button() == Qt::LeftButton && FGlisse) {
        FGlisse = false;
        unsetCursor();
    }
    QWidget::mouseReleaseEvent(AEvent);
}

void TCarte::PeindreTuiles(QPainter &APeintre) {
    if (!FTuiles->Presentes())
        return;
    const int z = FVue.Zoom();
    const int n = 1 << z;
    const QPointF hautGauche = FVue.EcranVersUnite(QPointF(0, 0)) * n;
    const QPointF basDroite = FVue.EcranVersUnite(QPointF(width(), height())) * n;
    const int x0 = std::max(0, int(std::floor(hautGauche.x())));
    const int y0 = std::max(0, int(std::floor(hautGauche.y())));
    const int x1 = std::min(n - 1, int(std::floor(basDroite.x())));
    const int y1 = std::min(n - 1, int(std::floor(basDroite.y())));
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const QImage tuile = FTuiles->Tuile(z, x, y);
            if (tuile.isNull())
                continue;
            const QPointF coin = FVue.UniteVersEcran(QPointF(double(x) / n, double(y) / n));
            APeintre.drawImage(QRectF(coin, QSizeF(WebMercator::TailleTuile, WebMercator::TailleTuile)),
                               tuile);
        }
}

const std::vector<QPointF> &TCarte::TraceAuZoom(size_t AIndex) {
    TTrace &t = FTraces[AIndex];
    if (t.Zoom != FVue.Zoom()) {
        // A quarter of a pixel is far below what a line 3 pixels wide shows.
        t.Points = RedresserTrace(SimplifierTraceUnites(FElements.Unites(int(AIndex)), FVue.Zoom()), 0.25);
        t.Zoom = FVue.Zoom();
    }
    return t.Points;
}

void TCarte::PeindrePolyligne(QPainter &APeintre, size_t AIndex) {
    const TElementCarte &e = FElements.Element(int(AIndex));
    const std::vector<QPointF> &trace = TraceAuZoom(AIndex);
    if (trace.empty())
        return;
    APeintre.setPen(QPen(e.Couleur, e.Largeur, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    APeintre.setBrush(Qt::NoBrush);
    const QPointF decalage = FVue.UniteVersEcran(QPointF(0, 0));
    const double bord = e.Largeur + 2;
    const QRectF visible = QRectF(rect()).adjusted(-bord, -bord, bord, bord);
    if (trace.size() == 1) {
        APeintre.drawPoint(trace.front() + decalage);
        return;
    }
    // Only the runs of segments that cross the window are handed to the painter: far inside a
    // long track most of it lies outside. Runs are also cut every few dozen points: the painter
    // fills one wide line as one shape, and a shape that winds over the whole window costs far
    // more than many small ones (the cut, one shared point, does not show).
    constexpr qsizetype PointsParMorceau = 24;
    QPolygonF morceau;
    for (size_t i = 0; i + 1 < trace.size(); ++i) {
        const QPointF a = trace[i] + decalage;
        const QPointF b = trace[i + 1] + decalage;
        if (visible.intersects(QRectF(a, b).normalized().adjusted(-0.5, -0.5, 0.5, 0.5))) {
            if (morceau.isEmpty())
                morceau << a;
            morceau << b;
            if (morceau.size() >= PointsParMorceau) {
                APeintre.drawPolyline(morceau);
                morceau.clear();
            }
        } else if (!morceau.isEmpty()) {
            APeintre.drawPolyline(morceau);
            morceau.clear();
        }
    }
    if (!morceau.isEmpty())
        APeintre.drawPolyline(morceau);
}

void TCarte::MarquerPunaisesCachees() {
    FPunaisesCachees.assign(size_t(FElements.Nombre()), false);
    // Widest label seen so far, walking from the top, per place.
    QHash<QPair<double, double>, double> dessus;
    for (int i = FElements.Nombre() - 1; i >= 0; --i) {
        const TElementCarte &e = FElements.Element(i);
        if (e.Genre != TElementCarte::TGenre::Punaise || e.Points.empty())
            continue;
        const QPair<double, double> place(e.Points.front().Latitude, e.Points.front().Longitude);
        const auto it = dessus.find(place);
        if (it == dessus.end())
            dessus.insert(place, e.LargeurTexte);
        else if (*it >= e.LargeurTexte)
            FPunaisesCachees[size_t(i)] = true;
        else
            *it = e.LargeurTexte;
    }
    FPunaisesAJour = true;
}

// A dot as it is drawn (a smoothed disc, its border of one pixel in its colour), kept as an image:
// copying it costs a fraction of filling a smoothed circle, and a session has thousands of dots.
const TCarte::TImageCarte &TCarte::Pastille(int ATaille, const QColor &ACouleur) {
    const quint64 cle = (quint64(quint32(ATaille)) << 32) | ACouleur.rgba();
    auto it = FPastilles.find(cle);
    if (it != FPastilles.end())
        return *it;
    const double cote = ATaille + 4;
    TImageCarte r{ImageVide(cote, cote, devicePixelRatioF()), QPointF(cote / 2, cote / 2)};
    QPainter p(&r.Image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ACouleur, 1));
    p.setBrush(ACouleur);
    p.drawEllipse(r.Origine, ATaille / 2.0, ATaille / 2.0);
    return *FPastilles.insert(cle, r);
}

// The box and tip of a pushpin whose box is ALargeur wide, without its label, kept as an image:
// labels of one width (document numbers of one length) share it.
const TCarte::TImageCarte &TCarte::CorpsPunaise(double ALargeur) {
    const int cle = qRound(ALargeur * 4);
    auto it = FCorpsPunaises.find(cle);
    if (it != FCorpsPunaises.end())
        return *it;
    TElementCarte modele;
    modele.LargeurTexte = ALargeur - 10;
    const QRectF boite = BoitePunaise(QPointF(0, 0), modele);
    const QPointF origine(std::ceil(-boite.left()) + 1, std::ceil(-boite.top()) + 1);
    TImageCarte r{ImageVide(std::ceil(boite.width()) + 3, origine.y() + 2, devicePixelRatioF()), origine};
    QPainter p(&r.Image);
    // Square labels need no smoothing.
    const QRectF b = boite.translated(origine);
    const QPointF pointe[3] = {origine, {origine.x() - 4, b.bottom()}, {origine.x() + 4, b.bottom()}};
    p.setPen(BordPunaise);
    p.setBrush(FondPunaise);
    p.drawConvexPolygon(pointe, 3);
    p.drawRect(b);
    return *FCorpsPunaises.insert(cle, r);
}

const QGlyphRun &TCarte::Etiquette(size_t AIndex) {
    std::optional<QGlyphRun> &g = FEtiquettes[AIndex];
    if (!g)
        g = PoliceEtiquettes().Glyphes(FElements.Element(int(AIndex)).Texte);
    return *g;
}

QString TCarte::AvisFond() const {
    if (FTuiles->Presentes())
        return QString();
    const QString dossier = QDir::toNativeSeparators(FTuiles->Dossier());
    return dossier.isEmpty()
               ? QStringLiteral("Fond de carte indisponible : aucune tuile de carte n'est installée.")
               : QStringLiteral("Fond de carte indisponible : aucune tuile de carte n'est installée dans "
                                "« %1 ».")
                     .arg(dossier);
}

void TCarte::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Fond);
    PeindreTuiles(p);
    // Points on a blank area would look like a broken map: the user is told why it is blank.
    if (const QString avis = AvisFond(); !avis.isEmpty()) {
        p.save();
        p.setPen(QColor(90, 90, 90));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, avis);
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing);
    // Labels are measured in the default font (MetriquesCarte), so they are written in it.
    p.setFont(QFont());
    p.setPen(Qt::white); // the labels' colour: nothing else is drawn with the pen but the track
    const double ascendante = MetriquesCarte().ascent();
    if (!FPunaisesAJour)
        MarquerPunaisesCachees();
    if (FEchelleImages != devicePixelRatioF()) {
        // Moved to a screen of another scale: the images are made again at its scale.
        FPastilles.clear();
        FCorpsPunaises.clear();
        FEchelleImages = devicePixelRatioF();
    }
    for (size_t i = 0; i < size_t(FElements.Nombre()); ++i) {
        const TElementCarte &e = FElements.Element(int(i));
        if (e.Points.empty())
            continue;
        switch (e.Genre) {
        case TElementCarte::TGenre::Polyligne:
            PeindrePolyligne(p, i);
            p.setPen(Qt::white);
            break;
        case TElementCarte::TGenre::Point: {
            const QPointF c = FVue.UniteVersEcran(FElements.Unites(int(i)).front());
            const double r = e.Taille / 2.0;
            if (!QRectF(rect()).adjusted(-r, -r, r, r).contains(c))
                break;
            const TImageCarte &pastille = Pastille(e.Taille, e.Couleur);
            p.drawImage(Arrondi(c - pastille.Origine), pastille.Image);
            break;
        }
        case TElementCarte::TGenre::Punaise: {
            if (FPunaisesCachees[i])
                break;
            const QPointF c = FVue.UniteVersEcran(FElements.Unites(int(i)).front());
            const QRectF b = BoitePunaise(c, e);
            if (!QRectF(rect()).intersects(b.adjusted(0, 0, 0, 8)))
                break;
            const TImageCarte &corps = CorpsPunaise(b.width());
            const QPointF coin = Arrondi(c - corps.Origine);
            p.drawImage(coin, corps.Image);
            // The label follows its box, which the copy put on whole pixels.
            const QPointF ligne =
                QPointF(b.left() + 5, b.top() + 2 + ascendante) + (coin + corps.Origine - c);
            const QGlyphRun &glyphes = Etiquette(i);
            if (!glyphes.isEmpty())
                p.drawGlyphRun(ligne, glyphes);
            else if (!e.Texte.isEmpty())
                p.drawText(ligne, e.Texte);
            break;
        }
        }
    }
}
