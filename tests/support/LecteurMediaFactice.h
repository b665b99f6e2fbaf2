#pragma once
// A media player for tests: it records every call, plays until the test ends the media (the end
// reported from another thread, as libVLC does) or asks it to stop, and loads or fails as told.

#include "platform/media/LecteurMedia.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <thread>

class TLecteurMediaFactice : public ILecteurMedia {
public:
    bool Charger(QString &AErreur) override {
        Appels << QStringLiteral("Charger");
        if (!Erreur.isEmpty())
            AErreur = Erreur;
        return Erreur.isEmpty();
    }
    bool Jouer(const QString &AFichier, QWidget *AFenetre) override {
        Appels << QStringLiteral("Jouer %1 %2")
                      .arg(AFichier, AFenetre ? AFenetre->objectName() : QStringLiteral("-"));
        FEnLecture = true;
        return true;
    }
    void DemanderArret() override {
        Appels << QStringLiteral("Arret");
        FEnLecture = BloqueALArret;
    }
    bool EnLecture() override { return FEnLecture; }
    unsigned Version() const override { return 0x030018; }
    void Liberer() override { Appels << QStringLiteral("Liberer"); }

    // The media ends, reported from another thread.
    void Terminer() {
        FEnLecture = false;
        std::thread([this] { SignalerFinMedia(); }).join();
    }
    // The files played, in order.
    QStringList Joues() const {
        QStringList r;
        for (const QString &a : Appels)
            if (a.startsWith(QLatin1String("Jouer ")))
                r << a.mid(6).section(QLatin1Char(' '), 0, -2);
        return r;
    }

    QString Erreur;             // set: Charger fails with it
    bool BloqueALArret = false; // a stop that never ends
    QStringList Appels;

private:
    bool FEnLecture = false;
};

// A media file of a test folder: a real picture for ".png", a few bytes for any other name.
inline QString FichierMediaEssai(const QString &ADossier, const QString &ANom) {
    const QString chemin = QDir(ADossier).filePath(ANom);
    if (ANom.endsWith(QLatin1String(".png"))) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(chemin);
    } else {
        QFile f(chemin);
        if (f.open(QIODevice::WriteOnly))
            f.write("media");
    }
    return chemin;
}

// The text of a file written as UTF-8, "<absent>" when there is none.
inline QString TexteFichierEssai(const QString &AChemin) {
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<absent>");
}
