#include "kit/Kv7ImageKvor.h"

#include "platform/theme/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cmath>

Tkv7ImageKvor::Tkv7ImageKvor(QWidget *AOwner) : QWidget(AOwner) {
    ftitre = QStringLiteral("VL7");
    fdescription1 = QStringLiteral("LOGICIEL DE FACTURATION");
    fdescription2 = QStringLiteral("GESTION DES COMPTES DE TIERS ET COMPTES DE TRESORERIE");
    fdescription3 = QStringLiteral("GESTION DES STOCKS ET PRODUCTION");
    fversion = QStringLiteral("Version");
    fcopyright = QStringLiteral("Copyright");
    FEcouteur = Theme::AjouterEcouteur([this] { SkinChanged(); });
    // The colours a banner starts with, before any skin: the palette's, so that a program
    // running without a skin shows a readable banner rather than a black one.
    AppliquerCouleurs();
    FFirstTime = true;
}

Tkv7ImageKvor::~Tkv7ImageKvor() {
    Theme::RetirerEcouteur(FEcouteur);
}

void Tkv7ImageKvor::SetIndex(int &AField, int v) {
    if (AField == v)
        return;
    AField = v;
    update();
}

void Tkv7ImageKvor::SetTexte(QString &AField, const QString &v) {
    if (AField == v)
        return;
    AField = v;
    update();
}

QString Tkv7ImageKvor::GetVersion() {
    const QString path = QCoreApplication::instance()
                             ? QCoreApplication::applicationFilePath()
                             : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Error");
    const QDateTime t = f.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    f.close();
    if (!t.isValid())
        return QStringLiteral("Error");
    const QDate d = t.date();
    return QStringLiteral("%1.%2.%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

void Tkv7ImageKvor::LoadSkinColors() {
    FFirstTime = false;
    // Only a skin gives the colours; the platform's own look leaves them as they are.
    if (Theme::SkinName().isEmpty())
        return;
    AppliquerCouleurs();
}

void Tkv7ImageKvor::AppliquerCouleurs() {
    // Without a skin, Theme::CouleurSkin gives invalid colours and the defaults come from the
    // application's palette.
    const TSkinDefaultColors c = Theme::CouleursParDefaut();
    auto ou = [](const QColor &skin, const QColor &defaut) { return skin.isValid() ? skin : defaut; };
    FTextColor = c.ContentText;
    FVersionColor = c.ContentText;
    FLineColor = ou(Theme::CouleurSkin(QStringLiteral("ContentEven")), c.Content);
    FTitleColor = c.HeaderText;
    FCopyrightColor = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    FGradientStartColor1 = ou(Theme::CouleurSkin(QStringLiteral("EditorBackground")), c.Content);
    FGradientEndColor1 = ou(Theme::CouleurSkin(QStringLiteral("ContainerBorder")), c.Control);
    FGradientStartColor2 = ou(Theme::CouleurSkin(QStringLiteral("SpreadSheetContent")), c.Content);
    FGradientEndColor2 = ou(Theme::CouleurSkin(QStringLiteral("LayoutViewContent")), c.Control);
    FGradientStartColor3 = c.Header;
    FGradientEndColor3 = c.HeaderText;
}

void Tkv7ImageKvor::SkinChanged() {
    LoadSkinColors();
    update();
}

void Tkv7ImageKvor::paintEvent(QPaintEvent *) {
    QPainter p(this);
    Dessiner(p);
}

void Tkv7ImageKvor::Dessiner(QPainter &p) {
    if (FFirstTime)
        LoadSkinColors();
    if (OnPaint)
        OnPaint(this);
    FLignes.clear();
    const int W = width();
    const int H = height();
    const QPoint t1[3] = {{1, 1}, {1, H - 1}, {W - 1, H - 1}};
    const QPoint t2[3] = {{1, 1}, {W - 1, 1}, {W - 1, H - 1}};
    const QPoint t3[3] = {{W, H - 4 * H / 10}, {W - 1, H - 1}, {8 * W / 10, 8 * H / 10}};
    FillTriangle(p, FGradientStartColor1, FGradientEndColor1, t1, Findex11, Findex12, Findex13);
    FillTriangle(p, FGradientStartColor2, FGradientEndColor2, t2, Findex21, Findex22, Findex23);
    FillTriangle(p, FGradientStartColor3, FGradientEndColor3, t3, Findex31, Findex32, Findex33);

    p.setPen(QPen(FLineColor, 1, Qt::SolidLine));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawLine(1, 1, W - 1, H - 1);
    p.drawLine(W - 1, H - 4 * H / 10, W - 4 * W / 10, H - 1);

    CurPos = H / 10;
    DrawTextLine(p, ftitre, 44, FTitleColor, true);
    DrawTextLine(p, fversion, 20, FVersionColor, false);
    CurPos += H / 10;
    for (const QString *d : {&fdescription1, &fdescription2, &fdescription3, &fdescription4})
        if (!d->isEmpty())
            DrawTextLine(p, *d, 20, FTextColor, false);
    CurPos = H - H / 10;
    if (!fcopyright.isEmpty())
        DrawTextLine(p, fcopyright, 18, FCopyrightColor, false);
}

void Tkv7ImageKvor::FillTriangle(QPainter &p, const QColor &AStart, const QColor &AEnd,
                                 const QPoint (&APoints)[3], int i1, int i2, int i3) {
    const int idx[3] = {i1, i2, i3};
    for (int i : idx)
        if (i < 0 || i > 2)
            return;
    // The first two points carry the start colour, the third the end colour.
    const QColor cols[3] = {AStart.toRgb(), AStart.toRgb(), AEnd.toRgb()};
    const QPointF a = APoints[idx[0]], b = APoints[idx[1]], c = APoints[idx[2]];
    const QColor ca = cols[idx[0]], cb = cols[idx[1]], cc = cols[idx[2]];
    const double det = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    if (std::abs(det) < 1e-9)
        return;
    const int x0 = int(std::floor(std::min({a.x(), b.x(), c.x()})));
    const int x1 = int(std::ceil(std::max({a.x(), b.x(), c.x()})));
    const int y0 = int(std::floor(std::min({a.y(), b.y(), c.y()})));
    const int y1 = int(std::ceil(std::max({a.y(), b.y(), c.y()})));
    if (x1 <= x0 || y1 <= y0)
        return;
    QImage img(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y - y0));
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double l1 = ((b.y() - c.y()) * (px - c.x()) + (c.x() - b.x()) * (py - c.y())) / det;
            const double l2 = ((c.y() - a.y()) * (px - c.x()) + (a.x() - c.x()) * (py - c.y())) / det;
            const double l3 = 1 - l1 - l2;
            if (l1 < 0 || l2 < 0 || l3 < 0)
                continue;
            auto mix = [&](int va, int vb, int vc) {
                return std::clamp(int(l1 * va + l2 * vb + l3 * vc + 0.5), 0, 255);
            };
            line[x - x0] = qRgb(mix(ca.red(), cb.red(), cc.red()), mix(ca.green(), cb.green(), cc.green()),
                                mix(ca.blue(), cb.blue(), cc.blue()));
        }
    }
    p.drawImage(x0, y0, img);
}

void Tkv7ImageKvor::DrawTextLine(QPainter &p, const QString &AText, int ASize, const QColor &AColor,
                                 bool AShadow) {
    const int W = width();
    const int H = height();
    QFont f = font();
    f.setPointSize(ASize);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QRect mesure = fm.boundingRect(QRect(0, 0, W, H), Qt::AlignLeft | Qt::AlignTop, AText);
    const int h = AText.isEmpty() ? 0 : mesure.height();
    if (h == 0)
        return;
    const int largeur = mesure.width();
    QRect r;
    r.setRight(W - W / 20);
    r.setLeft(std::max(0, r.right() - largeur));
    r.setTop(CurPos);
    r.setBottom(std::min(CurPos + h, H));
    p.save();
    p.setClipRect(QRect(0, 0, W - W / 20, H));
    FLignes.append({AText, r});
    if (AShadow) {
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, AText);
        r.adjust(1, 1, -1, -1);
    }
    p.setPen(AColor);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, AText);
    p.restore();
    CurPos += h + 1;
}
