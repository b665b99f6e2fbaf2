#pragma once
// The customer display's playlist and its slideshow. The playlist is the workstation's file
// "MEDIAPUB.INI" of the configuration folder: one section per item, in playlist order, with the
// media file ("Fichier"), its kind ("Type": "Image", "Vidéo", "Audio") and an image's display
// time ("Intervalle", hh:mm:ss). The class-level part (one copy for the program) holds the
// loaded playlist and the one media player; an instance is the slideshow of one host window:
// images for their time, videos to their end, audio tracks in the background while images show.

#include "platform/DateTime.h"
#include "platform/editors/ImageEdit.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

class ILecteurMedia;
class QTimer;
class QWidget;
class TLayoutItem;
class TMessenger;

// One playlist item.
struct TMediaRec {
    QString name;      // section name
    QString path;      // full path of the media file
    QString typeMedia; // "Image", "Vidéo", "Audio" or any other text
    TDateTime imtime = 0;
};

// The slideshow's timer, replaced in tests by one they fire by hand.
class IMinuteriePub {
public:
    virtual ~IMinuteriePub() = default;
    virtual void SetInterval(int AMs) = 0;
    virtual int Interval() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    std::function<void()> OnTimer;
};

// Where libVLC stands: not loaded, loading on its worker thread, ready, or failed (plays are
// then ignored, and the reason was shown once).
enum class TEtatVlc { NonCharge, Chargement, Pret, Echec };

class TMediaplayer : public QObject {
public:
    // The private message of the end of a media.
    static constexpr int WM_AFFICHEPUB = 0x509;

    // --- The playlist and the player, for the whole program.
    static QList<TMediaRec> &Medias();
    // Positions in Medias of the items of type "Audio".
    static QList<int> &AudioIdx();
    static int IndexMedia;
    static int IndexAudio;
    static bool AudioEnLecture;

    // The playlist file of the configuration folder (its name found whatever its case).
    static QString MediaPath();
    // (Re)loads the playlist; items whose file is missing are left out. Answers the count.
    static int LoadMdediaPub();
    // One section of the file as the editors show it: "Fichier" (empty), "Type" ("Inconnu"),
    // "Intervalle" (0, also when it is not a time).
    static TMediaRec LireSection(const QString &AName);
    // AudioIdx again from Medias, after the playlist changed in memory.
    static void RecalculerAudioIdx();
    // Replaces the item of the same name (case ignored), else appends.
    static void AddMediarec(const TMediaRec &Amedia);
    // Removes the first item of that name (case ignored).
    static void DeleteMediarec(const QString &Aname);
    // Writes the file from Medias: the old file is replaced; raises EFCreateError.
    static void SaveMdediaPub();
    // Loads the playlist and, when it holds items, starts libVLC; whether it holds items.
    static bool CheckMediasPresent();
    // The display time of an item in milliseconds.
    static int IntervalleMs(TDateTime ATemps);
    // The "Intervalle" text: hh:mm:ss with ":", whatever the regional time separator.
    static QString TexteIntervalle(TDateTime ATemps);

    // Starts loading libVLC on a worker thread when it is not loaded.
    static void InitVlcMediaPlayer();
    static TEtatVlc EtatVlc();
    // Runs AProc on the main thread once libVLC is ready or has failed (at once when it is);
    // nothing when AContexte is destroyed first.
    static void QuandVlcPret(QObject *AContexte, std::function<void()> AProc);
    // Plays a file into a window (nullptr: sound only); nothing while libVLC is not ready.
    static void PlayerPlay(QWidget *AHandle, const QString &AfileName);
    // Stops playback and waits, in steps of 50 ms, until it has stopped (given up and logged
    // after 5 s, so that the window never hangs).
    static void PlayerStop();
    // How long PlayerStop waits for the player (5000 ms; tests shorten it).
    static int DelaiArretMs;
    // Stops playback and releases libVLC; the next InitVlcMediaPlayer loads it again.
    static void FreeVlcMediaPlayer();
    // The player used from the next InitVlcMediaPlayer on (tests put a fake; empty: libVLC).
    static void SetFabriqueLecteur(std::function<std::unique_ptr<ILecteurMedia>()> AFabrique);
    static ILecteurMedia *Lecteur();

    // --- The slideshow of a host window. The image and the video frame are owned by AOwner and
    // shown in AitmMedia; the timer is a QTimer unless one is given.
    TMediaplayer(QWidget *AOwner, TLayoutItem *AitmMedia, std::unique_ptr<IMinuteriePub> ATimer = {});
    ~TMediaplayer() override;

    // Shows the next item (also what a click on the picture does).
    void WMAffichePub();
    bool AfficheImage(const TMediaRec &med);
    bool AfficheVideo(const TMediaRec &med);
    bool AfficheAudio(const TMediaRec &med);
    // Moves IndexMedia to the next item that is not an audio item (it stays on the first item
    // of a playlist made only of audio items).
    static void IncIndexMedia();
    // The end of a media, on the main thread.
    void MediaPlayerEndReached();

    IMinuteriePub *Timer() const { return FTimer.get(); }
    TKvImageEdit *Image() const { return FImage; }
    QWidget *Frame() const { return FFrame; }
    TLayoutItem *itmMedia() const { return FitmMedia; }
    TMessenger *Handle() const { return FHandle; }

    // The hidden picture (scaled, read-only, no menu) and video frame (black) of a preview.
    static TKvImageEdit *CreerImage(QWidget *AOwner, const QString &ANom);
    static QWidget *CreerCadreVideo(QWidget *AOwner, const QString &ANom);
    // Shows AControl in the item, hiding the control it showed (kept by AOwner).
    static void MontrerDans(TLayoutItem *AItem, QWidget *AControl, QWidget *AOwner);

protected:
    bool eventFilter(QObject *AObjet, QEvent *AEvenement) override;

private:
    static bool ToutAudio();
    static void PisteSuivante();

    QWidget *FOwner;
    TLayoutItem *FitmMedia;
    std::unique_ptr<IMinuteriePub> FTimer;
    // The owner may free them first (they stand in its layout).
    QPointer<TKvImageEdit> FImage;
    QPointer<QWidget> FFrame;
    TMessenger *FHandle;
};
