/*
 * Plays a looping show of images, videos and sound read from an ini file, using one libVLC player
 * shared by the whole program. The playlist, its positions and the player state are static, so
 * they outlive a given slideshow object. The player loads on a worker thread, and its result is
 * queued to the main thread, where waiting callbacks run. A timer tick, a left click or the end of
 * a media moves the show on through WMAffichePub or MediaPlayerEndReached. The player should be
 * created before the slideshow object, whose constructor hooks the end-of-media callback only on
 * an existing player.
 */
#include "settings/MediaPlayer.h"

#include "data/KvSession.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FileErrors.h"
#include "platform/IniFile.h"
#include "platform/editors/ImageEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/media/LecteurMedia.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>
#include <chrono>
#include <thread>

namespace {

const QString NomFichierPub = QStringLiteral("MEDIAPUB.INI");
const QString ContexteEcranPub = QStringLiteral("Écran publicitaire");

// The one media player of the program and its loading.
struct TEtatLecteurPub {
    std::function<std::unique_ptr<ILecteurMedia>()> Fabrique;
    std::unique_ptr<ILecteurMedia> Lecteur;
    TEtatVlc Etat = TEtatVlc::NonCharge;
    std::thread Chargeur;
    int Generation = 0; // a load ended after FreeVlcMediaPlayer is ignored
    // Callbacks waiting for the load to end, each with its context object; the entry is skipped if
    // that object has been destroyed meanwhile.
    QList<QPair<QPointer<QObject>, std::function<void()>>> Attentes;

    // The thread is joined first because it works on Lecteur through a raw pointer, and because
    // destroying a joinable std::thread terminates the program.
    ~TEtatLecteurPub() {
        if (Chargeur.joinable())
            Chargeur.join();
        if (Lecteur)
            Lecteur->Liberer();
    }
};

TEtatLecteurPub &EtatPub() {
    static TEtatLecteurPub etat;
    return etat;
}

// Runs on the main thread, queued there by the loading thread. Joining that thread earlier does
// not remove a message already queued, hence the generation test: a load started at generation 0
// and then freed arrives when the counter is 1 and is dropped.
void FinChargementPub(int AGeneration, bool AOk, const QString &AErreur) {
    TEtatLecteurPub &e = EtatPub();
    if (AGeneration != e.Generation)
        return;
    // The thread has already queued its result, so this wait is short. Without the join, Chargeur
    // would stay joinable and assigning a later thread to it would terminate the program.
    if (e.Chargeur.joinable())
        e.Chargeur.join();
    e.Etat = AOk ? TEtatVlc::Pret : TEtatVlc::Echec;
    if (!AOk)
        Prompts::ShowError(AErreur);
    // The list is emptied before the callbacks run, so one that registers or clears waiters does
    // not disturb this loop. They also run after a failed load, so a callback that needs the
    // player has to check EtatVlc.
    const auto attentes = std::exchange(e.Attentes, {});
    for (const auto &a : attentes)
        if (a.first)
            a.second();
}

// Texts written on one line of the ini file.
QString SurUneLignePub(QString ATexte) {
    // A line break inside a name or path would start a new line in the ini file and be read as
    // another entry. A CR LF pair becomes two spaces.
    ATexte.replace(QLatin1Char('\r'), QLatin1Char(' '));
    ATexte.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return ATexte;
}

// The Qt timer of the slideshow.
class TMinuteriePubQt final : public IMinuteriePub {
public:
    explicit TMinuteriePubQt(QObject *AOwner) : FTimer(new QTimer(AOwner)) {
        FTimer->setSingleShot(false);
        QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    // The QTimer also belongs to its Qt parent, which may have deleted it first; the QPointer is
    // then null and the delete does nothing.
    ~TMinuteriePubQt() override { delete FTimer.data(); }
    void SetInterval(int AMs) override { FTimer->setInterval(AMs); }
    int Interval() const override { return FTimer->interval(); }
    void Start() override { FTimer->start(); }
    void Stop() override { FTimer->stop(); }
    bool Active() const override { return FTimer->isActive(); }

private:
    QPointer<QTimer> FTimer;
};

} // namespace

int TMediaplayer::IndexMedia = -1;
int TMediaplayer::IndexAudio = -1;
bool TMediaplayer::AudioEnLecture = false;
int TMediaplayer::DelaiArretMs = 5000;

QList<TMediaRec> &TMediaplayer::Medias() {
    static QList<TMediaRec> medias;
    return medias;
}

QList<int> &TMediaplayer::AudioIdx() {
    static QList<int> audio;
    return audio;
}

// Looks for the file name without regard to case, so that an existing "mediapub.ini" is found on a
// case-sensitive file system and is also the one rewritten on saving. If there is none, the
// default name is returned, whether or not the file exists.
QString TMediaplayer::MediaPath() {
    const QDir dossier(InfoUserDossier()->Configpath());
    const QStringList fichiers = dossier.entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : fichiers)
        if (f.compare(NomFichierPub, Qt::CaseInsensitive) == 0)
            return dossier.filePath(f);
    return dossier.filePath(NomFichierPub);
}

namespace {
TMediaRec LireSectionPub(const TIniFile &AIni, const QString &ASection) {
    TMediaRec m;
    m.name = ASection;
    m.path = AIni.ReadString(ASection, QStringLiteral("Fichier"), QString());
    // An entry without a type becomes "Inconnu", a kind for which WMAffichePub shows nothing.
    m.typeMedia = AIni.ReadString(ASection, QStringLiteral("Type"), QStringLiteral("Inconnu"));
    // Written with ":"; read with ":" or the regional time separator.
    TDateTime t = 0;
    if (!TIniFile::TryTextToTime(AIni.ReadString(ASection, QStringLiteral("Intervalle"), QString()), t))
        t = 0;
    m.imtime = t;
    return m;
}
} // namespace

// Reads the file, not the list in memory, so changes not yet saved are not seen here.
TMediaRec TMediaplayer::LireSection(const QString &AName) {
    return LireSectionPub(TIniFile(MediaPath()), AName);
}

int TMediaplayer::LoadMdediaPub() {
    Medias().clear();
    const TIniFile ini(MediaPath());
    const QStringList sections = ini.ReadSections();
    for (const QString &s : sections) {
        const TMediaRec m = LireSectionPub(ini, s);
        if (!m.path.isEmpty() && QFileInfo(m.path).isFile())
            Medias().append(m); // a missing file is left out without a word
    }
    RecalculerAudioIdx();
    // Both positions start before the first item because they are incremented before use: the
    // first step goes from -1 to 0.
    IndexMedia = -1;
    IndexAudio = -1;
    return int(Medias().size());
}

// AudioIdx holds positions in Medias, not copies of items, so it must be rebuilt after each
// insertion, removal or change of type. For image, audio, audio it holds 1 and 2.
void TMediaplayer::RecalculerAudioIdx() {
    AudioIdx().clear();
    for (int i = 0; i < Medias().size(); ++i)
        if (Medias().at(i).typeMedia == QLatin1String("Audio"))
            AudioIdx().append(i);
}

// Names identify items without regard to case. A known name is replaced in place and keeps its
// position in the show; a new one goes to the end.
void TMediaplayer::AddMediarec(const TMediaRec &Amedia) {
    bool remplace = false;
    for (TMediaRec &m : Medias())
        if (m.name.compare(Amedia.name, Qt::CaseInsensitive) == 0) {
            m = Amedia;
            remplace = true;
            break;
        }
    if (!remplace)
        Medias().append(Amedia);
    RecalculerAudioIdx();
}

void TMediaplayer::DeleteMediarec(const QString &Aname) {
    for (qsizetype i = 0; i < Medias().size(); ++i)
        if (Medias()[i].name.compare(Aname, Qt::CaseInsensitive) == 0) {
            Medias().removeAt(i);
            break;
        }
    RecalculerAudioIdx();
}

// Milliseconds are not written: an interval of 1.5 s is saved as 00:00:01.
QString TMediaplayer::TexteIntervalle(TDateTime ATemps) {
    const DateTime::Parts p = DateTime::Decode(ATemps);
    return QStringLiteral("%1:%2:%3")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

// For example 00:01:30 gives ((0 * 60 + 1) * 60 + 30) * 1000 = 90000 ms.
int TMediaplayer::IntervalleMs(TDateTime ATemps) {
    const DateTime::Parts p = DateTime::Decode(ATemps);
    return ((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
}

void TMediaplayer::SaveMdediaPub() {
    // The whole file at once, in place of the old one, so that a failed write leaves it whole.
    QString texte;
    for (const TMediaRec &m : std::as_const(Medias())) {
        texte += QLatin1Char('[') + SurUneLignePub(m.name) + QStringLiteral("]\r\n");
        texte += QStringLiteral("Fichier=") + SurUneLignePub(m.path) + QStringLiteral("\r\n");
        texte += QStringLiteral("Type=") + SurUneLignePub(m.typeMedia) + QStringLiteral("\r\n");
        texte += QStringLiteral("Intervalle=") + TexteIntervalle(m.imtime) + QStringLiteral("\r\n");
    }
    const QString chemin = MediaPath();
    // QSaveFile does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QSaveFile f(chemin);
    const QByteArray octets = texte.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
        throw EFCreateError(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(chemin, f.errorString()));
}

// Reloads the playlist, which also resets the positions, and starts loading the player only if at
// least one listed file exists. True means there is something to show, not that the player is
// ready.
bool TMediaplayer::CheckMediasPresent() {
    if (LoadMdediaPub() < 1)
        return false;
    InitVlcMediaPlayer();
    return true;
}

void TMediaplayer::SetFabriqueLecteur(std::function<std::unique_ptr<ILecteurMedia>()> AFabrique) {
    EtatPub().Fabrique = std::move(AFabrique);
}

ILecteurMedia *TMediaplayer::Lecteur() {
    return EtatPub().Lecteur.get();
}

TEtatVlc TMediaplayer::EtatVlc() {
    return EtatPub().Etat;
}

// Returns at once while a load is running, done or failed; after a failure, only
// FreeVlcMediaPlayer makes a new attempt possible. A factory set by SetFabriqueLecteur must be in
// place before this call.
void TMediaplayer::InitVlcMediaPlayer() {
    TEtatLecteurPub &e = EtatPub();
    if (e.Etat != TEtatVlc::NonCharge)
        return;
    e.Lecteur = e.Fabrique
                    ? e.Fabrique()
                    : CreerLecteurVlc(QDir(InfoUserDossier()->BinPath()).filePath(QStringLiteral("vlc")));
    e.Etat = TEtatVlc::Chargement;
    // The thread gets a raw pointer, so the player must not be released until the thread has been
    // joined.
    ILecteurMedia *lecteur = e.Lecteur.get();
    const int generation = e.Generation;
    e.Chargeur = std::thread([lecteur, generation] {
        QString erreur;
        const bool ok = lecteur->Charger(erreur);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [generation, ok, erreur] { FinChargementPub(generation, ok, erreur); }, Qt::QueuedConnection);
    });
}

// Calls AProc at once if the load has ended, well or not; otherwise it is kept until then. Nothing
// is started here, so without InitVlcMediaPlayer the callback stays waiting.
void TMediaplayer::QuandVlcPret(QObject *AContexte, std::function<void()> AProc) {
    TEtatLecteurPub &e = EtatPub();
    if (e.Etat == TEtatVlc::Pret || e.Etat == TEtatVlc::Echec)
        AProc();
    else
        e.Attentes.append({QPointer<QObject>(AContexte), std::move(AProc)});
}

void TMediaplayer::PlayerPlay(QWidget *AHandle, const QString &AfileName) {
    TEtatLecteurPub &e = EtatPub();
    if (e.Etat != TEtatVlc::Pret)
        return;
    e.Lecteur->Jouer(AfileName, AHandle); // a file libVLC cannot open is skipped
}

// Asks the player to stop, then blocks the caller until playback has ended or the delay has run
// out.
void TMediaplayer::PlayerStop() {
    TEtatLecteurPub &e = EtatPub();
    if (e.Etat != TEtatVlc::Pret || !e.Lecteur->EnLecture())
        return;
    e.Lecteur->DemanderArret();
    using namespace std::chrono_literals;
    // With a delay of 5000 ms the loop sleeps 100 times for 50 ms, then logs and gives up, so a
    // stuck player cannot block the program for ever.
    for (int attendu = 0; e.Lecteur->EnLecture(); attendu += 50) {
        if (attendu >= DelaiArretMs) {
            ErrorSink::Journaliser(
                Exception(QStringLiteral(
                              "La lecture ne s'est pas arrêtée après %1 ms : l'arrêt n'est plus attendu.")
                              .arg(DelaiArretMs)),
                ContexteEcranPub);
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
}

// The order matters: the thread is joined before its player is released, and playback is stopped
// while the state is still Pret, since PlayerStop does nothing in any other state. Pending
// callbacks are dropped without being called.
void TMediaplayer::FreeVlcMediaPlayer() {
    TEtatLecteurPub &e = EtatPub();
    if (e.Chargeur.joinable())
        e.Chargeur.join();
    if (e.Lecteur) {
        if (e.Etat == TEtatVlc::Pret)
            PlayerStop();
        e.Lecteur->Liberer();
        e.Lecteur.reset();
    }
    e.Etat = TEtatVlc::NonCharge;
    ++e.Generation;
    e.Attentes.clear();
}

// ---------------------------------------------------------------------------------------------
// The slideshow

TMediaplayer::TMediaplayer(QWidget *AOwner, TLayoutItem *AitmMedia, std::unique_ptr<IMinuteriePub> ATimer)
    : QObject(AOwner), FOwner(AOwner), FitmMedia(AitmMedia), FTimer(std::move(ATimer)) {
    FHandle = new TMessenger(this);
    FHandle->OnMessage = [this](int AMsg, qintptr, qintptr) {
        if (AMsg != WM_AFFICHEPUB)
            return false;
        TraiterAction([this] { MediaPlayerEndReached(); });
        return true;
    };
    if (!FTimer)
        FTimer = std::make_unique<TMinuteriePubQt>(this);
    FTimer->Stop();
    FTimer->OnTimer = [this] {
        // Clearing the flag makes a timer tick change the background track along with the image. A
        // click does not clear it, so the current track plays on under the next image.
        AudioEnLecture = false;
        TraiterAction([this] { WMAffichePub(); });
    };
    FImage = CreerImage(AOwner, QStringLiteral("ImagePub"));
    FImage->setFrameShape(QFrame::NoFrame);
    FImage->installEventFilter(this);
    FFrame = CreerCadreVideo(AOwner, QStringLiteral("FramePub"));
    FFrame->installEventFilter(this);
    if (ILecteurMedia *l = Lecteur()) {
        QPointer<TMessenger> fenetre(FHandle);
        l->SetOnFinMedia([fenetre] {
            // On a libVLC thread: only the message crosses to the main thread.
            if (fenetre)
                fenetre->Post(WM_AFFICHEPUB);
        });
    }
}

TMediaplayer::~TMediaplayer() {
    FTimer->Stop();
    if (ILecteurMedia *l = Lecteur()) {
        // The callback is removed before stopping, so that the end of this playback posts nothing
        // to an object being destroyed.
        l->SetOnFinMedia({});
        if (!Medias().isEmpty())
            PlayerStop();
    }
    delete FImage.data();
    delete FFrame.data();
}

bool TMediaplayer::eventFilter(QObject *AObjet, QEvent *AEvenement) {
    if ((AObjet == FImage || AObjet == FFrame) && AEvenement->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvenement)->button() == Qt::LeftButton) {
        TraiterAction([this] { WMAffichePub(); });
        return true;
    }
    return QObject::eventFilter(AObjet, AEvenement);
}

TKvImageEdit *TMediaplayer::CreerImage(QWidget *AOwner, const QString &ANom) {
    auto *image = new TKvImageEdit(AOwner);
    image->setObjectName(ANom);
    image->SetReadOnly(true);
    image->SetMenuLayout(0);
    image->hide();
    return image;
}

QWidget *TMediaplayer::CreerCadreVideo(QWidget *AOwner, const QString &ANom) {
    auto *cadre = new QWidget(AOwner);
    cadre->setObjectName(ANom);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        cadre->setAttribute(Qt::WA_NativeWindow); // libVLC draws into its own X window
    cadre->setAutoFillBackground(true);
    QPalette noir = cadre->palette();
    noir.setColor(QPalette::Window, Qt::black);
    cadre->setPalette(noir);
    cadre->hide();
    return cadre;
}

// Puts AControl into the layout item. The control it replaces is given back to AOwner and hidden,
// not deleted, since the image and the video frame take turns in the same place.
void TMediaplayer::MontrerDans(TLayoutItem *AItem, QWidget *AControl, QWidget *AOwner) {
    QWidget *avant = AItem->Control();
    if (avant != AControl) {
        AItem->SetControl(AControl);
        if (avant) {
            avant->setParent(AOwner);
            avant->hide();
        }
        AItem->SetAlignHorz(ahClient);
        AItem->SetAlignVert(avClient);
    }
    AControl->show();
}

bool TMediaplayer::ToutAudio() {
    return !Medias().isEmpty() && AudioIdx().size() == Medias().size();
}

// Moves to the next item that is not audio, wrapping at the end: with image, audio, image it goes
// from 0 to 2, then back to 0. In an all-audio list, the second wrap ends the search at 0.
void TMediaplayer::IncIndexMedia() {
    const int n = int(Medias().size());
    if (n == 0)
        return;
    int retours = 0;
    do {
        if (++IndexMedia >= n) {
            IndexMedia = 0;
            // Every item is an audio item: the index stops at the first.
            if (++retours == 2)
                return;
        }
    } while (AudioIdx().contains(IndexMedia));
}

void TMediaplayer::WMAffichePub() {
    // After a click the previous image's countdown may still be running and would cut the next
    // item short.
    FTimer->Stop();
    if (Medias().isEmpty())
        return;
    IncIndexMedia();
    const TMediaRec med = Medias().at(IndexMedia);
    if (med.typeMedia.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0) {
        AfficheImage(med);
    } else if (med.typeMedia.compare(QStringLiteral("Vidéo"), Qt::CaseInsensitive) == 0) {
        AfficheVideo(med);
    } else if (med.typeMedia.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0 && !AudioEnLecture) {
        // Aligns the track position with the item shown, so that MediaPlayerEndReached goes on
        // from this one.
        if (ToutAudio())
            IndexAudio = int(AudioIdx().indexOf(IndexMedia));
        AfficheAudio(med);
    }
    // Any other kind shows nothing: the show waits for a click.
}

void TMediaplayer::PisteSuivante() {
    if (++IndexAudio >= AudioIdx().size())
        IndexAudio = 0;
}

bool TMediaplayer::AfficheImage(const TMediaRec &med) {
    try {
        if (!AudioEnLecture)
            PlayerStop();
        FImage->LoadFromFile(med.path);
        MontrerDans(FitmMedia, FImage, FOwner);
        const int ms = IntervalleMs(med.imtime);
        FTimer->SetInterval(ms);
        // An interval of zero leaves the image up until a click; a QTimer started with 0 would
        // fire on every pass of the event loop.
        if (ms != 0)
            FTimer->Start();
        // With audio items at 1 and 2, the first image starts item 1, the next timer tick item 2,
        // then item 1 again.
        if (!AudioEnLecture && !AudioIdx().isEmpty()) {
            PisteSuivante();
            return AfficheAudio(Medias().at(AudioIdx().at(IndexAudio)));
        }
        return true;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, ContexteEcranPub);
        return false;
    }
}

bool TMediaplayer::AfficheVideo(const TMediaRec &med) {
    try {
        // A video takes over the player, so the background track is given up. No timer is started:
        // the end of the video or a click moves the show on.
        AudioEnLecture = false;
        PlayerStop();
        MontrerDans(FitmMedia, FFrame, FOwner);
        PlayerPlay(FFrame, med.path);
        return true;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, ContexteEcranPub);
        return false;
    }
}

bool TMediaplayer::AfficheAudio(const TMediaRec &med) {
    try {
        InitVlcMediaPlayer();
        PlayerStop();
        // No window is passed, since sound needs none; the picture on display stays as it is.
        PlayerPlay(nullptr, med.path);
        AudioEnLecture = true;
        return true;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, ContexteEcranPub);
        return false;
    }
}

void TMediaplayer::MediaPlayerEndReached() {
    // The message is posted, so it can arrive when nothing has been shown yet or the list has
    // become shorter.
    if (IndexMedia < 0 || IndexMedia >= Medias().size())
        return;
    const TMediaRec &shown = Medias().at(IndexMedia);
    if (AudioEnLecture && !AudioIdx().isEmpty() &&
        shown.typeMedia.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0) {
        // The background track ended under an image: the next track, the image keeps its time.
        PisteSuivante();
        AfficheAudio(Medias().at(AudioIdx().at(IndexAudio)));
    } else if (ToutAudio()) {
        // A playlist of audio items only: each plays in turn, looping.
        PisteSuivante();
        IndexMedia = AudioIdx().at(IndexAudio);
        AfficheAudio(Medias().at(IndexMedia));
    } else {
        // A video has ended: with the flag cleared, an image that follows starts its own
        // background track.
        AudioEnLecture = false;
        WMAffichePub();
    }
}
