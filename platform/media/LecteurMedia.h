#pragma once
// The media player behind the customer display: one instance for the whole program, loaded once
// (on a worker thread: loading the library and its plugins takes a while), then asked to play a
// file into a window, or without one for sound, to stop, and to say whether it is still playing.
// The end of a media is reported through OnFinMedia on the player's own thread: the receiver
// only posts a message to the main thread. Two implementations: libVLC (CreerLecteurVlc) and a
// scripted fake for tests.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <mutex>

class QWidget;

class ILecteurMedia {
public:
    virtual ~ILecteurMedia() = default;

    // Loads the library and creates the player; false with the reason in AErreur. Runs on a
    // worker thread, once; nothing else is called before it has answered.
    virtual bool Charger(QString &AErreur) = 0;
    // Plays AFichier, drawn into AFenetre (nullptr: sound only); false when the file could not be
    // opened as a media.
    virtual bool Jouer(const QString &AFichier, QWidget *AFenetre) = 0;
    // Asks playback to stop; EnLecture says when it has.
    virtual void DemanderArret() = 0;
    virtual bool EnLecture() = 0;
    // major * 65536 + minor * 256 + patch.
    virtual unsigned Version() const = 0;
    // Releases the player and the library.
    virtual void Liberer() = 0;

    // The end-of-media callback, called on any thread; empty: none.
    void SetOnFinMedia(std::function<void()> AFin) {
        const std::lock_guard<std::mutex> garde(FMutexFin);
        FOnFinMedia = std::move(AFin);
    }

protected:
    void SignalerFinMedia() {
        const std::lock_guard<std::mutex> garde(FMutexFin);
        if (FOnFinMedia)
            FOnFinMedia();
    }

private:
    std::mutex FMutexFin;
    std::function<void()> FOnFinMedia;
};

// libVLC ("libvlc.so.5"), looked for in ADossierProgramme first, then where the system finds it.
// The environment variable VELMOR_VLC_SORTIES_FACTICES set to 1 sends sound and pictures nowhere
// (tests on machines without a sound card or display).
std::unique_ptr<ILecteurMedia> CreerLecteurVlc(const QString &ADossierProgramme);
