// libVLC, loaded at run time: only its types come from the headers; every entry point is looked
// up by name in the library found, so the program starts and shows pictures without it.

#include "platform/media/LecteurMedia.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>
#include <chrono>
#include <thread>
#include <vector>
#include <vlc/vlc.h>

namespace {

// libVLC 4 replaced the blocking stop by an asynchronous one; 3 has only the former.
using TStopVlc = int (*)(libvlc_media_player_t *);
using TStopVlc3 = void (*)(libvlc_media_player_t *);

// FInstance and FLecteur guard the rest: they are set only once the required entry points are
// bound, and Liberer clears them before the library goes. A method that calls through a function
// pointer must test one of them first, as the pointers themselves are not reset.
class TLecteurVlc final : public ILecteurMedia {
public:
    explicit TLecteurVlc(QString ADossier) : FDossier(std::move(ADossier)) {}
    // The base class, with its mutex and callback, is still alive while this runs. After an
    // explicit Liberer it finds nothing left to release.
    ~TLecteurVlc() override { Liberer(); }

    bool Charger(QString &AErreur) override;
    bool Jouer(const QString &AFichier, QWidget *AFenetre) override;
    void DemanderArret() override;
    // The test of FLecteur comes first, so the answer is false before loading and after release
    // without calling into the library.
    bool EnLecture() override { return FLecteur && FIsPlaying(FLecteur) == 1; }
    unsigned Version() const override { return FVersion; }
    void Liberer() override;

private:
    // Static because libVLC takes a plain C function; AData is the object given when attaching.
    // The receiver runs with FMutexFin held, so it must not call SetOnFinMedia, and it should not
    // call back into the player from this thread.
    static void FinAtteinte(const libvlc_event_t *, void *AData) {
        static_cast<TLecteurVlc *>(AData)->SignalerFinMedia();
    }
    // F is deduced from the member passed in, so the address takes the type declared in the libVLC
    // headers. Nothing checks that the library agrees with that signature. A name not found leaves
    // the member null.
    template <class F> bool Lier(F &AFonction, const char *ANom) {
        AFonction = reinterpret_cast<F>(FBibliotheque.resolve(ANom));
        return AFonction != nullptr;
    }

    QString FDossier;
    QLibrary FBibliotheque;
    unsigned FVersion = 0;
    libvlc_instance_t *FInstance = nullptr;
    libvlc_media_player_t *FLecteur = nullptr;
    libvlc_event_manager_t *FEvenements = nullptr;

    // decltype only reads the type of each function and never refers to its address, so the
    // program does not have to be linked with libVLC.
    decltype(&libvlc_new) FNew = nullptr;
    decltype(&libvlc_release) FRelease = nullptr;
    decltype(&libvlc_errmsg) FErrmsg = nullptr;
    decltype(&libvlc_get_version) FGetVersion = nullptr;
    decltype(&libvlc_media_player_new) FPlayerNew = nullptr;
    decltype(&libvlc_media_player_release) FPlayerRelease = nullptr;
    decltype(&libvlc_media_player_event_manager) FEventManager = nullptr;
    decltype(&libvlc_event_attach) FAttach = nullptr;
    decltype(&libvlc_event_detach) FDetach = nullptr;
    decltype(&libvlc_media_new_path) FMediaNewPath = nullptr;
    decltype(&libvlc_media_release) FMediaRelease = nullptr;
    decltype(&libvlc_video_set_key_input) FKeyInput = nullptr;
    decltype(&libvlc_video_set_mouse_input) FMouseInput = nullptr;
    decltype(&libvlc_media_player_set_xwindow) FSetXWindow = nullptr;
    decltype(&libvlc_media_player_set_media) FSetMedia = nullptr;
    decltype(&libvlc_media_player_play) FPlay = nullptr;
    decltype(&libvlc_media_player_is_playing) FIsPlaying = nullptr;
    // At most one of these two is bound, depending on the version; DemanderArret takes whichever
    // is not null.
    TStopVlc FStopAsync = nullptr;
    TStopVlc3 FStop = nullptr;
};

// "3.0.24 Vetinari" -> 0x030018.
unsigned VersionVlcLue(const char *ATexte) {
    // Only the text before the first space counts, cut at the dots: "3.0.24" gives 3, 0 and 24,
    // hence 3 * 65536 + 0 * 256 + 24.
    const QStringList parties =
        QString::fromLatin1(ATexte).section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
    unsigned v = 0;
    // A part that is absent or not a number counts as 0, and the mask keeps each within its own
    // byte so that versions compare as plain numbers.
    for (int i = 0; i < 3; ++i)
        v = v * 256 + (i < parties.size() ? parties[i].toUInt() & 0xFF : 0);
    return v;
}

// Binds the library in stages: load, look up, start an instance, create the player. When one of
// the first three fails, AErreur is filled and false returned with FInstance still null, so the
// other methods do nothing.
bool TLecteurVlc::Charger(QString &AErreur) {
    const QString nom = QStringLiteral("libvlc.so.5");
    QStringList essais;
    if (!FDossier.isEmpty() && QFileInfo::exists(QDir(FDossier).filePath(nom)))
        essais << QDir(FDossier).filePath(nom);
    // The bare name leaves the search to the system's loader. It comes last, so when both attempts
    // fail its error is the one reported.
    essais << nom;
    QString raison;
    for (const QString &chemin : std::as_const(essais)) {
        FBibliotheque.setFileName(chemin);
        if (FBibliotheque.load())
            break;
        raison = FBibliotheque.errorString();
    }
    if (!FBibliotheque.isLoaded()) {
        AErreur =
            QStringLiteral("La bibliothèque de lecture des vidéos (libVLC) n'a pas pu être chargée : %1\n"
                           "Les images seront affichées, les vidéos et les sons non.")
                .arg(raison);
        return false;
    }
    // The chain stops at the first missing name and leaves the following members null.
    const bool lie =
        Lier(FNew, "libvlc_new") && Lier(FRelease, "libvlc_release") && Lier(FErrmsg, "libvlc_errmsg") &&
        Lier(FGetVersion, "libvlc_get_version") && Lier(FPlayerNew, "libvlc_media_player_new") &&
        Lier(FPlayerRelease, "libvlc_media_player_release") &&
        Lier(FEventManager, "libvlc_media_player_event_manager") && Lier(FAttach, "libvlc_event_attach") &&
        Lier(FDetach, "libvlc_event_detach") && Lier(FMediaNewPath, "libvlc_media_new_path") &&
        Lier(FMediaRelease, "libvlc_media_release") && Lier(FKeyInput, "libvlc_video_set_key_input") &&
        Lier(FMouseInput, "libvlc_video_set_mouse_input") &&
        Lier(FSetXWindow, "libvlc_media_player_set_xwindow") &&
        Lier(FSetMedia, "libvlc_media_player_set_media") && Lier(FPlay, "libvlc_media_player_play") &&
        Lier(FIsPlaying, "libvlc_media_player_is_playing");
    if (!lie) {
        AErreur = QStringLiteral("La bibliothèque libVLC chargée (%1) n'offre pas les fonctions attendues.")
                      .arg(FBibliotheque.fileName());
        FBibliotheque.unload();
        return false;
    }
    FVersion = VersionVlcLue(FGetVersion());
    // The version has to be known before the stop function is chosen, since the name looked up
    // differs between the major versions.
    if (FVersion >= 0x040000)
        Lier(FStopAsync, "libvlc_media_player_stop_async");
    else
        Lier(FStop, "libvlc_media_player_stop");

    // The user's own VLC settings are ignored so that they cannot alter playback, and the file's
    // title is not written over the picture.
    std::vector<QByteArray> arguments = {"--intf=dummy", "--ignore-config", "--quiet",
                                         "--no-video-title-show", "--no-xlib"};
    if (qEnvironmentVariable("VELMOR_VLC_SORTIES_FACTICES") == QLatin1String("1")) {
        arguments.emplace_back("--aout=adummy");
        arguments.emplace_back("--vout=vdummy");
    }
    // These pointers borrow the bytes held by arguments, which must stay alive and unchanged until
    // FNew returns.
    std::vector<const char *> argv;
    for (const QByteArray &a : arguments)
        argv.push_back(a.constData());
    FInstance = FNew(int(argv.size()), argv.data());
    if (!FInstance) {
        // The message belongs to the library, so it is copied into AErreur before the unload.
        const char *message = FErrmsg();
        AErreur = QStringLiteral("libVLC n'a pas pu démarrer : %1")
                      .arg(message ? QString::fromUtf8(message) : QStringLiteral("raison inconnue"));
        FBibliotheque.unload();
        return false;
    }
    FLecteur = FPlayerNew(FInstance);
    if (FLecteur) {
        FEvenements = FEventManager(FLecteur);
        // A file libVLC opens but cannot play ends as well: the show goes on to the next item.
        if (FEvenements) {
            FAttach(FEvenements, libvlc_MediaPlayerEndReached, &TLecteurVlc::FinAtteinte, this);
            FAttach(FEvenements, libvlc_MediaPlayerEncounteredError, &TLecteurVlc::FinAtteinte, this);
        }
    }
    return true;
}

bool TLecteurVlc::Jouer(const QString &AFichier, QWidget *AFenetre) {
    if (!FInstance)
        return false;
    // The encoded name is a temporary that lives until the end of this statement, long enough for
    // the call.
    libvlc_media_t *media = FMediaNewPath(FInstance, QFile::encodeName(AFichier).constData());
    if (!media)
        return false;
    if (FLecteur) {
        // With 0, libVLC leaves keys and mouse events over the picture to the window instead of
        // handling them itself.
        FKeyInput(FLecteur, 0);
        FMouseInput(FLecteur, 0);
        // The picture goes into our window only where windows are X11 ones; elsewhere libVLC
        // is given none (and, sent to no output, shows nothing).
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        // The window is given before play starts because libVLC reads it when it opens its video
        // output. winId creates the native window if there is none yet, so this belongs on the
        // main thread.
        FSetXWindow(FLecteur, AFenetre && x11 ? uint32_t(AFenetre->winId()) : 0);
        FSetMedia(FLecteur, media);
        FPlay(FLecteur);
    }
    // The player holds its own reference to the media it was given; this drops ours, which is also
    // needed when there is no player.
    FMediaRelease(media);
    return FLecteur != nullptr;
}

// The asynchronous stop returns at once; the older one holds the caller until playback has ended.
void TLecteurVlc::DemanderArret() {
    if (!FLecteur)
        return;
    if (FStopAsync)
        FStopAsync(FLecteur);
    else if (FStop)
        FStop(FLecteur);
}

// The order matters: events are detached first so that none reaches this object during its
// release, then the player goes, then the instance it was made from. Detaching must repeat the
// function and data used when attaching, or libVLC does not find the registration.
void TLecteurVlc::Liberer() {
    if (FLecteur) {
        if (FEvenements) {
            FDetach(FEvenements, libvlc_MediaPlayerEndReached, &TLecteurVlc::FinAtteinte, this);
            FDetach(FEvenements, libvlc_MediaPlayerEncounteredError, &TLecteurVlc::FinAtteinte, this);
        }
        FPlayerRelease(FLecteur);
        FLecteur = nullptr;
        FEvenements = nullptr;
        // The player's threads end a moment after its release; the instance goes after them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (FInstance) {
        FRelease(FInstance);
        FInstance = nullptr;
    }
    // Last, because every release above runs code inside the library.
    if (FBibliotheque.isLoaded())
        FBibliotheque.unload();
}

} // namespace

// Only builds the object; no library is looked for until Charger, so this costs little on the main
// thread. With an empty folder only the system's search is tried.
std::unique_ptr<ILecteurMedia> CreerLecteurVlc(const QString &ADossierProgramme) {
    return std::make_unique<TLecteurVlc>(ADossierProgramme);
}
