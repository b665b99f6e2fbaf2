#include "platform/editors/ImageEdit.h"

#include "platform/FileErrors.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QSaveFile>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QImageCapture>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimediaWidgets/QVideoWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QByteArray EnPng(const QImage &AImage) {
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    AImage.save(&b, "PNG");
    return octets;
}

// "jpg" and "jpeg" name one format.
QString FormatNormalise(QString AFormat) {
    AFormat = AFormat.toLower();
    return AFormat == QLatin1String("jpg") ? QStringLiteral("jpeg") : AFormat;
}

} // namespace

TKvImageEdit::TKvImageEdit(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(32, 32);
    setFocusPolicy(Qt::StrongFocus);
}

TKvImageEdit::~TKvImageEdit() = default;

QVariant TKvImageEdit::EditValue() const {
    return FDonnees.isEmpty() ? QVariant() : QVariant(FDonnees);
}

void TKvImageEdit::DoSetEditValue(const QVariant &AValue) {
    // A value that is not a picture shows nothing, but is kept as it is.
    Charger(AValue.isValid() ? AValue.toByteArray() : QByteArray(), false);
}

void TKvImageEdit::ApplyReadOnly(bool v) {
    FReadOnlyEffectif = v;
}

void TKvImageEdit::Charger(const QByteArray &ADonnees, bool ALeverSiIllisible) {
    QImage image;
    QString format;
    if (!ADonnees.isEmpty()) {
        QBuffer b;
        b.setData(ADonnees);
        b.open(QIODevice::ReadOnly);
        QImageReader lecteur(&b);
        format = QString::fromLatin1(lecteur.format()).toLower();
        image = lecteur.read();
        if (image.isNull()) {
            if (ALeverSiIllisible)
                throw Exception(QStringLiteral("Format d'image inconnu : %1").arg(lecteur.errorString()));
            format.clear();
        }
    }
    FDonnees = ADonnees;
    FImage = image;
    FFormat = format;
    update();
}

void TKvImageEdit::SetPicture(const QByteArray &ADonnees) {
    Charger(ADonnees, true);
    Modifie();
}

void TKvImageEdit::Modifie() {
    if (FActionUtilisateur > 0)
        FModifieDansAction = true;
    else
        UserChanged();
}

void TKvImageEdit::BeginUserAction() {
    if (FActionUtilisateur++ == 0)
        FModifieDansAction = false;
}

void TKvImageEdit::EndUserAction() {
    if (FActionUtilisateur > 0 && --FActionUtilisateur == 0 && FModifieDansAction) {
        FModifieDansAction = false;
        UserChanged();
    }
}

bool TKvImageEdit::DoEditing() {
    return CanModify();
}

bool TKvImageEdit::CanPasteFromClipboard() const {
    if (IsIcon())
        return false; // an icon takes no pasted picture
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasImage();
}

bool TKvImageEdit::CameraPresent() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

void TKvImageEdit::CustomClick() {
    if (OnCustomClick)
        OnCustomClick(this);
}

void TKvImageEdit::CopyToClipboard() {
    if (!FImage.isNull())
        QGuiApplication::clipboard()->setImage(FImage);
}

void TKvImageEdit::CutToClipboard() {
    if (FImage.isNull() || !DoEditing())
        return;
    CopyToClipboard();
    Clear();
}

void TKvImageEdit::PasteFromClipboard() {
    if (!CanPasteFromClipboard() || !DoEditing())
        return;
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    if (image.isNull())
        return;
    SetPicture(EnPng(image));
}

void TKvImageEdit::Clear() {
    if (!DoEditing() || FDonnees.isEmpty())
        return;
    Charger(QByteArray(), false);
    Modifie();
}

void TKvImageEdit::LoadFromFile(const QString &AFichier) {
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(AFichier, f.errorString()));
    const QByteArray octets = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(
            QStringLiteral("Impossible de lire le fichier « %1 » : %2").arg(AFichier, f.errorString()));
    SetPicture(octets);
}

void TKvImageEdit::SaveToFile(const QString &AFichier) const {
    if (FImage.isNull())
        return;
    const QString suffixe = FormatNormalise(QFileInfo(AFichier).suffix());
    QSaveFile f(AFichier);
    if (!f.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(AFichier, f.errorString()));
    // The picture's own bytes when the name keeps its format, else the picture converted.
    bool ok;
    if (suffixe.isEmpty() || suffixe == FormatNormalise(FFormat))
        ok = f.write(FDonnees) == FDonnees.size();
    else
        ok = FImage.save(&f, suffixe.toLatin1().constData());
    if (!ok || !f.commit())
        throw EInOutError(
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(AFichier, f.errorString()));
}

int TKvImageEdit::ExecuterDialogue(QDialog &ADialogue) {
    return ADialogue.exec();
}

void TKvImageEdit::SaveAs() {
    if (FImage.isNull())
        return;
    QFileDialog d(this);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setWindowTitle(QStringLiteral("Enregistrer sous"));
    QStringList filtres;
    if (!FFormat.isEmpty())
        filtres << QStringLiteral("Image %1 (*.%2)")
                       .arg(FFormat.toUpper(),
                            FFormat == QLatin1String("jpeg") ? QStringLiteral("jpg") : FFormat);
    filtres << QStringLiteral("Tous (*.*)");
    d.setNameFilters(filtres);
    d.setDefaultSuffix(FFormat == QLatin1String("jpeg") ? QStringLiteral("jpg") : FFormat);
    if (ExecuterDialogue(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    SaveToFile(d.selectedFiles().constFirst());
}

void TKvImageEdit::TakeFromCamera() {
    if (!CameraPresent() || !DoEditing())
        return;
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Image de la caméra"));
    auto *video = new QVideoWidget;
    video->setMinimumSize(320, 240);
    auto *capturer = new QPushButton(QStringLiteral("Capturer"));
    capturer->setDefault(true);
    auto *annuler = new QPushButton(QStringLiteral("Annuler"));
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(capturer);
    boutons->addWidget(annuler);
    auto *box = new QVBoxLayout(&d);
    box->addWidget(video, 1);
    box->addLayout(boutons);

    QCamera camera(QMediaDevices::defaultVideoInput());
    QImageCapture capture;
    QMediaCaptureSession session;
    session.setCamera(&camera);
    session.setImageCapture(&capture);
    session.setVideoOutput(video);
    QImage prise;
    QString erreur;
    QObject::connect(capturer, &QPushButton::clicked, &d, [&] { capture.capture(); });
    QObject::connect(annuler, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(&capture, &QImageCapture::imageCaptured, &d, [&](int, const QImage &AImage) {
        prise = AImage;
        d.accept();
    });
    QObject::connect(&capture, &QImageCapture::errorOccurred, &d,
                     [&](int, QImageCapture::Error, const QString &ATexte) {
                         erreur = ATexte;
                         d.reject();
                     });
    QObject::connect(&camera, &QCamera::errorOccurred, &d, [&](QCamera::Error, const QString &ATexte) {
        erreur = ATexte;
        d.reject();
    });
    camera.start();
    const int r = ExecuterDialogue(d);
    camera.stop();
    if (!erreur.isEmpty())
        throw Exception(QStringLiteral("Impossible de prendre l'image de la caméra : %1").arg(erreur));
    if (r != QDialog::Accepted || prise.isNull())
        return;
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    prise.save(&b, "JPEG", 90);
    SetPicture(octets);
}

void TKvImageEdit::paintEvent(QPaintEvent *e) {
    QFrame::paintEvent(e);
    if (FImage.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect zone = contentsRect().adjusted(2, 2, -2, -2);
    QSize taille = FImage.size();
    // Shrunk to fit, proportions kept; a small picture keeps its size.
    if (taille.width() > zone.width() || taille.height() > zone.height())
        taille.scale(zone.size(), Qt::KeepAspectRatio);
    const QRect cible(zone.left() + (zone.width() - taille.width()) / 2,
                      zone.top() + (zone.height() - taille.height()) / 2, taille.width(), taille.height());
    p.drawImage(cible, FImage);
}

void TKvImageEdit::contextMenuEvent(QContextMenuEvent *e) {
    if (!FMenu) {
        QFrame::contextMenuEvent(e);
        return;
    }
    FMenu->popup(e->globalPos());
    e->accept();
}
