// The customer display's playlist file and slideshow, on a temporary configuration folder, with
// a scripted media player and a timer fired by hand.

#include "settings/MediaPlayer.h"

#include "settings/EcranPub.h"

#include "platform/FormatSettings.h"
#include "platform/editors/ImageEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/settings/EcranPubEssai.h"
#include "tests/support/Fakes.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// Stands in for the slideshow's timer with no real time passing: Start and Stop flip a flag,
// SetInterval records a number, and the test decides when the time is up by calling Declencher.
// Interval and Active then show what the slideshow asked of its timer.
class TMinuterieFactice : public IMinuteriePub {
public:
    void SetInterval(int AMs) override { FInterval = AMs; }
    int Interval() const override { return FInterval; }
    void Start() override { FActive = true; }
    void Stop() override { FActive = false; }
    bool Active() const override { return FActive; }
    // Refuses to fire a stopped timer, since the slideshow could then advance in a state where no
    // time-out would come. The flag is left as it is, so Active stays true afterwards unless the
    // callback calls Stop.
    void Declencher() {
        ASSERT_TRUE(FActive);
        OnTimer();
    }

private:
    int FInterval = 0;
    bool FActive = false;
};

// One section of a test playlist. A null Type or Intervalle leaves that key out of the file
// altogether, which is not the same case as an empty or unreadable value.
struct TItemEssai {
    const char *Nom;
    const char *Type;
    const char *Intervalle;
    bool Present = true;
};

class MediaPlayerTest : public ::testing::Test {
protected:
    // The player goes first because it was built on the host and on an item of the layout inside
    // it. The time separator is global to the process, so it is put back here, where it is reached
    // even when a test stops at a failed ASSERT.
    void TearDown() override {
        FPlayer.reset();
        FHote.reset();
        FormatSettings().TimeSeparator = QLatin1Char(':');
    }

    QString Media(const QString &ANom) { return FEssai.Fichier(ANom); }
    // The bytes go out as given, since the file is not opened in text mode, so callers write their
    // own "\r\n". A failed ASSERT leaves only this helper, not the test that called it.
    void EcrireIni(const QByteArray &ATexte, const QString &ANom = QStringLiteral("MEDIAPUB.INI")) {
        QFile f(FDir.filePath(ANom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte);
    }
    static QString LireIni() { return TEcranPubEssai::Ini(); }
    // A playlist file of these items (file name: name + ".png" for images, ".mp3" otherwise).
    void Playlist(const QList<TItemEssai> &AItems) {
        QByteArray texte;
        for (const TItemEssai &i : AItems) {
            // The extension says nothing of a video: a "Vidéo" item V becomes V.mp3, and so does
            // an item with a null Type, which qstrcmp accepts and finds different from "Image".
            // What an item is must therefore come from its Type key.
            const QString nom =
                QLatin1String(i.Nom) +
                (qstrcmp(i.Type, "Image") == 0 ? QStringLiteral(".png") : QStringLiteral(".mp3"));
            // An absent item gets a path in the same folder without going through Media, so the
            // playlist names a file that is not there.
            const QString chemin = i.Present ? Media(nom) : FDir.filePath(nom);
            texte += "[" + QByteArray(i.Nom) + "]\r\nFichier=" + chemin.toUtf8() + "\r\n";
            if (i.Type)
                texte += "Type=" + QByteArray(i.Type) + "\r\n";
            if (i.Intervalle)
                texte += "Intervalle=" + QByteArray(i.Intervalle) + "\r\n";
        }
        EcrireIni(texte);
    }
    // The slideshow in a shown host, libVLC (the fake) ready.
    void Diaporama(const QList<TItemEssai> &AItems) {
        Playlist(AItems);
        // An ASSERT here returns from Diaporama alone and would leave FPlayer null for the calling
        // test.
        ASSERT_EQ(TMediaplayer::CheckMediasPresent(), !AItems.isEmpty());
        TMediaplayer::InitVlcMediaPlayer();
        // Loading ends asynchronously, so the state is polled while events are processed, for at
        // most 5 seconds.
        ASSERT_TRUE(QTest::qWaitFor([] { return TMediaplayer::EtatVlc() == TEtatVlc::Pret; }, 5000));
        FHote = std::make_unique<QWidget>();
        FHote->resize(400, 300);
        auto *layout = new TLayoutControl(FHote.get());
        layout->resize(400, 300);
        FItem = layout->Root()->AddItem(QStringLiteral("itmMedia"));
        auto minuterie = std::make_unique<TMinuterieFactice>();
        // The address is taken before the move, because the player owns the timer afterwards.
        // FMinuterie is valid for as long as FPlayer lives.
        FMinuterie = minuterie.get();
        FPlayer = std::make_unique<TMediaplayer>(FHote.get(), FItem, std::move(minuterie));
        // Qt reports a child widget as not visible while its window is hidden, so the isVisible
        // checks need the host shown.
        FHote->show();
    }
    // value() gives an empty record for an index outside the list, such as the -1 that stands
    // before the first item, so the name is then empty instead of the access failing.
    QString Montre() const { return TMediaplayer::Medias().value(TMediaplayer::IndexMedia).name; }
    // The media ended: the message crosses to the main thread.
    void FinMedia() {
        FLecteur->Terminer();
        // Without this delivery the test would look at the slideshow before it has heard of the
        // end.
        QCoreApplication::sendPostedEvents();
    }

    TEcranPubEssai FEssai;
    // This reference and the next one are bound to members of FEssai, so FEssai has to be declared
    // before them.
    const QTemporaryDir &FDir = FEssai.Dossier;
    // A reference to the pointer itself, not a copy: it follows whichever fake player is current,
    // and assigning to it changes FEssai.Lecteur too.
    TLecteurMediaFactice *&FLecteur = FEssai.Lecteur;
    TMinuterieFactice *FMinuterie = nullptr;
    std::unique_ptr<QWidget> FHote;
    TLayoutItem *FItem = nullptr;
    // Declared after the host so that it is also destroyed before it, the order TearDown follows.
    std::unique_ptr<TMediaplayer> FPlayer;
};

// ---------------------------------------------------------------------------------------------
// The file

TEST_F(MediaPlayerTest, LoadingSkipsMissingFilesAndReadsDefaults) {
    // Six sections of which one names a missing file, so five load. C has neither key, and the
    // interval of D cannot be read as a time; both end with an interval of 0 and stay in the list.
    Playlist({{"A", "Image", "00:00:05"},
              {"PERDU", "Audio", nullptr, false},
              {"B", "Audio", nullptr},
              {"C", nullptr, nullptr},
              {"D", "Image", "abc"},
              {"E", "Audio", "00:01:00"}});
    EXPECT_EQ(TMediaplayer::LoadMdediaPub(), 5);
    QStringList noms;
    for (const TMediaRec &m : TMediaplayer::Medias())
        noms << m.name;
    EXPECT_EQ(noms, QStringList({"A", "B", "C", "D", "E"}));
    // The missing audio file shifts nothing: the audio items stand at 1 and 4.
    EXPECT_EQ(TMediaplayer::AudioIdx(), QList<int>({1, 4}));
    EXPECT_EQ(TMediaplayer::Medias()[2].typeMedia, QStringLiteral("Inconnu"));
    EXPECT_EQ(TMediaplayer::Medias()[2].imtime, 0.0);
    EXPECT_EQ(TMediaplayer::Medias()[3].imtime, 0.0);
    EXPECT_EQ(TMediaplayer::IntervalleMs(TMediaplayer::Medias()[0].imtime), 5000);
    // Loading leaves both positions before the first item, so the next step forward lands on index
    // 0.
    EXPECT_EQ(TMediaplayer::IndexMedia, -1);
    EXPECT_EQ(TMediaplayer::IndexAudio, -1);
}

// The path returned carries the case found on disk, MediaPub.ini, and not the MEDIAPUB.INI the
// other tests write.
TEST_F(MediaPlayerTest, FileFoundWhateverItsCase) {
    EcrireIni("[A]\r\nFichier=" + Media(QStringLiteral("a.png")).toUtf8() + "\r\nType=Image\r\n",
              QStringLiteral("MediaPub.ini"));
    EXPECT_EQ(TMediaplayer::MediaPath(), FDir.filePath(QStringLiteral("MediaPub.ini")));
    EXPECT_EQ(TMediaplayer::LoadMdediaPub(), 1);
}

TEST_F(MediaPlayerTest, WritingCreatesTheFileAndKeepsTheOrder) {
    // MediaPath gives a path even when there is no file yet; the check proves that the save below
    // is what creates it.
    ASSERT_FALSE(QFile::exists(TMediaplayer::MediaPath()));
    const QString z = Media(QStringLiteral("z.mp4")), a = Media(QStringLiteral("a.png"));
    // Z is added before A so that a file sorted by name would fail the comparison.
    TMediaplayer::AddMediarec(
        {QStringLiteral("Z"), z, QStringLiteral("Vidéo"), DateTime::EncodeTime(0, 0, 10)});
    TMediaplayer::AddMediarec(
        {QStringLiteral("A"), a, QStringLiteral("Image"), DateTime::EncodeTime(1, 2, 3)});
    TMediaplayer::SaveMdediaPub();
    EXPECT_EQ(LireIni(), QStringLiteral("[Z]\r\nFichier=%1\r\nType=Vidéo\r\nIntervalle=00:00:10\r\n"
                                        "[A]\r\nFichier=%2\r\nType=Image\r\nIntervalle=01:02:03\r\n")
                             .arg(z, a));
    EXPECT_EQ(TMediaplayer::LoadMdediaPub(), 2);
    EXPECT_EQ(TMediaplayer::Medias()[0].name, QStringLiteral("Z"));
    EXPECT_EQ(TMediaplayer::Medias()[0].typeMedia, QStringLiteral("Vidéo"));
    // 01:02:03 is 3600 + 120 + 3 = 3723 seconds, hence 3723000 ms.
    EXPECT_EQ(TMediaplayer::IntervalleMs(TMediaplayer::Medias()[1].imtime), 3723000);
}

// An interval that cannot be read becomes 0, so a reader that knew only the current separator
// would silently lose the 10 seconds once "." replaces ":".
TEST_F(MediaPlayerTest, IntervalSurvivesAChangeOfTheTimeSeparator) {
    const QString a = Media(QStringLiteral("a.png"));
    TMediaplayer::AddMediarec(
        {QStringLiteral("A"), a, QStringLiteral("Image"), DateTime::EncodeTime(0, 0, 10)});
    TMediaplayer::SaveMdediaPub();
    FormatSettings().TimeSeparator = QLatin1Char('.');
    ASSERT_EQ(TMediaplayer::LoadMdediaPub(), 1);
    EXPECT_EQ(TMediaplayer::IntervalleMs(TMediaplayer::Medias()[0].imtime), 10000);
    // Written again under the new separator, still with ":"; a file written with the regional
    // separator reads too.
    TMediaplayer::SaveMdediaPub();
    EXPECT_TRUE(LireIni().contains(QLatin1String("Intervalle=00:00:10")));
    EcrireIni("[A]\r\nFichier=" + a.toUtf8() + "\r\nType=Image\r\nIntervalle=00.00.20\r\n");
    ASSERT_EQ(TMediaplayer::LoadMdediaPub(), 1);
    EXPECT_EQ(TMediaplayer::IntervalleMs(TMediaplayer::Medias()[0].imtime), 20000);
}

// Names are compared without case: "promo" takes the place of PROMO at index 0 instead of adding a
// third record, and SON stays at 1. Deleting "Promo" then moves SON to 0, and the audio index must
// follow from 1 to 0. Deleting an unknown name changes nothing.
TEST_F(MediaPlayerTest, ReplaceAndDeleteIgnoreCase) {
    TMediaplayer::AddMediarec(
        {QStringLiteral("PROMO"), QStringLiteral("/p.mp4"), QStringLiteral("Vidéo"), 0});
    TMediaplayer::AddMediarec({QStringLiteral("SON"), QStringLiteral("/s.mp3"), QStringLiteral("Audio"), 0});
    TMediaplayer::AddMediarec(
        {QStringLiteral("promo"), QStringLiteral("/p.jpg"), QStringLiteral("Image"), 0});
    ASSERT_EQ(TMediaplayer::Medias().size(), 2);
    EXPECT_EQ(TMediaplayer::Medias()[0].path, QStringLiteral("/p.jpg"));
    EXPECT_EQ(TMediaplayer::AudioIdx(), QList<int>({1}));
    TMediaplayer::DeleteMediarec(QStringLiteral("Promo"));
    TMediaplayer::DeleteMediarec(QStringLiteral("AUCUN"));
    ASSERT_EQ(TMediaplayer::Medias().size(), 1);
    EXPECT_EQ(TMediaplayer::Medias()[0].name, QStringLiteral("SON"));
    EXPECT_EQ(TMediaplayer::AudioIdx(), QList<int>({0}));
}

// ---------------------------------------------------------------------------------------------
// The slideshow

TEST_F(MediaPlayerTest, IncIndexMediaSkipsAudio) {
    // Each case gives the types in list order and the positions expected. In the first, the steps
    // go from -1 to 0, past the audio at 1 to 2, then past the audio at 3 and round to 0. With a
    // single visible item the search comes back to that same item.
    struct Cas {
        QStringList Types;
        QList<int> Suite; // IndexMedia after each step from -1
    };
    const Cas cas[] = {
        {{"Image", "Audio", "Vidéo", "Audio"}, {0, 2, 0, 2}},
        {{"Audio", "Image", "Audio"}, {1, 1, 1}},
        {{"Image"}, {0, 0}},
        {{"Audio", "Audio"}, {0, 0, 0}}, // only audio: stops at the first
    };
    for (const Cas &c : cas) {
        TMediaplayer::Medias().clear();
        for (const QString &t : c.Types)
            TMediaplayer::Medias().append({t, QString(), t, 0});
        // The records are appended straight to the list, not through AddMediarec, so the audio
        // positions have to be rebuilt by hand.
        TMediaplayer::RecalculerAudioIdx();
        // The position is static and would otherwise carry over from the previous case.
        TMediaplayer::IndexMedia = -1;
        QList<int> suite;
        for (qsizetype i = 0; i < c.Suite.size(); ++i) {
            TMediaplayer::IncIndexMedia();
            suite << TMediaplayer::IndexMedia;
        }
        EXPECT_EQ(suite, c.Suite) << c.Types.join(QLatin1Char(',')).toStdString();
    }
}

// Two sequences run side by side: the images, paced by the timer, and the audio tracks, which play
// beneath them. The test drives each of the three events that can move them: time-out, click and
// end of track.
TEST_F(MediaPlayerTest, ImagesWithBackgroundAudio) {
    Diaporama({{"I1", "Image", "00:00:10"},
               {"S1", "Audio", nullptr},
               {"I2", "Image", "00:00:05"},
               {"S2", "Audio", nullptr}});
    FPlayer->WMAffichePub();
    EXPECT_EQ(Montre(), QStringLiteral("I1"));
    EXPECT_TRUE(FPlayer->Image()->isVisible());
    EXPECT_FALSE(FPlayer->Image()->IsEmpty());
    EXPECT_TRUE(FMinuterie->Active());
    EXPECT_EQ(FMinuterie->Interval(), 10000);
    EXPECT_EQ(FLecteur->Joues(), QStringList({FDir.filePath("S1.mp3")}));

    // The image's time is over: the next image starts the next track.
    FMinuterie->Declencher();
    EXPECT_EQ(Montre(), QStringLiteral("I2"));
    EXPECT_EQ(FMinuterie->Interval(), 5000);
    // Joues keeps growing from the first play, so mid(1) leaves out S1 and shows what the time-out
    // added.
    EXPECT_EQ(FLecteur->Joues().mid(1), QStringList({FDir.filePath("S2.mp3")}));
    EXPECT_TRUE(FLecteur->Appels.contains(QStringLiteral("Arret")));

    // A click changes the image and keeps the track.
    FPlayer->WMAffichePub();
    // From I2 at index 2 the step passes the audio at 3 and wraps to I1. The count of plays is
    // still 2, so the click started no track.
    EXPECT_EQ(Montre(), QStringLiteral("I1"));
    EXPECT_EQ(FLecteur->Joues().size(), 2);

    // The track ends under the image: the next track, the image stays with its time.
    FinMedia();
    EXPECT_EQ(Montre(), QStringLiteral("I1"));
    EXPECT_TRUE(FMinuterie->Active());
    // S2 was the last track, so the one after it is S1 again.
    EXPECT_EQ(FLecteur->Joues().mid(2), QStringList({FDir.filePath("S1.mp3")}));
}

// A video is paced by its own end and not by the timer, which is why the timer must be idle while
// it plays. The layout item holds one control at a time: the frame for the video, then the image.
TEST_F(MediaPlayerTest, VideoPlaysToItsEndThenTheNextItem) {
    Diaporama({{"V", "Vidéo", nullptr}, {"I", "Image", "00:00:00"}});
    FPlayer->WMAffichePub();
    EXPECT_EQ(Montre(), QStringLiteral("V"));
    EXPECT_EQ(FItem->Control(), FPlayer->Frame());
    EXPECT_FALSE(FMinuterie->Active());
    ASSERT_EQ(FLecteur->Appels.filter(QStringLiteral("Jouer")),
              QStringList({QStringLiteral("Jouer %1 FramePub").arg(FDir.filePath("V.mp3"))}));
    FinMedia();
    EXPECT_EQ(Montre(), QStringLiteral("I"));
    EXPECT_EQ(FItem->Control(), FPlayer->Image());
    EXPECT_FALSE(FPlayer->Frame()->isVisible());
    // Time 0: the image stays until a click.
    EXPECT_FALSE(FMinuterie->Active());
}

// One start and three ends make four plays, the third wrapping back to S1. Each end is delivered
// before the next is raised, so it applies to the track that the previous one started.
TEST_F(MediaPlayerTest, AudioOnlyPlaylistPlaysEachInTurn) {
    Diaporama({{"S1", "Audio", nullptr}, {"S2", "Audio", nullptr}});
    FPlayer->WMAffichePub();
    FinMedia();
    FinMedia();
    FinMedia();
    EXPECT_EQ(FLecteur->Joues(), QStringList({FDir.filePath("S1.mp3"), FDir.filePath("S2.mp3"),
                                              FDir.filePath("S1.mp3"), FDir.filePath("S2.mp3")}));
}

// An item without a type puts no control in the layout and plays nothing. The second half empties
// the lists under a living player, where a click or an end of media has no item left to move to.
TEST_F(MediaPlayerTest, NothingShownForEmptyOrUnknownItems) {
    Diaporama({{"X", nullptr, nullptr}});
    FPlayer->WMAffichePub();
    EXPECT_EQ(FItem->Control(), nullptr);
    EXPECT_TRUE(FLecteur->Joues().isEmpty());
    TMediaplayer::Medias().clear();
    TMediaplayer::AudioIdx().clear();
    FPlayer->WMAffichePub();
    // Called directly, without the posted message that FinMedia goes through.
    FPlayer->MediaPlayerEndReached();
    EXPECT_TRUE(FLecteur->Joues().isEmpty());
}

TEST_F(MediaPlayerTest, UnreadableImageReturnsFalse) {
    Diaporama({{"I", "Image", "00:00:03"}});
    // The file is overwritten after the playlist was accepted, so it exists and only its content
    // is wrong.
    QFile f(TMediaplayer::Medias()[0].path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une image");
    // Closed before the image is read, since QFile may still hold the bytes in its buffer.
    f.close();
    TErreursEnregistrees erreurs;
    EXPECT_FALSE(FPlayer->AfficheImage(TMediaplayer::Medias()[0]));
    EXPECT_EQ(erreurs.Rapports.size(), 1);
}

TEST_F(MediaPlayerTest, StopThatNeverEndsIsGivenUp) {
    Diaporama({{"S", "Audio", nullptr}});
    FPlayer->WMAffichePub();
    FLecteur->BloqueALArret = true;
    // The delay is static. It is cut to 100 ms to keep the test short and put back before the
    // first ASSERT, which could leave the test early.
    const int avant = TMediaplayer::DelaiArretMs;
    TMediaplayer::DelaiArretMs = 100;
    TErreursEnregistrees erreurs;
    TMediaplayer::PlayerStop();
    TMediaplayer::DelaiArretMs = avant;
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_TRUE(erreurs.Rapports[0].Message.contains(QStringLiteral("ne s'est pas arrêtée")))
        << erreurs.Rapports[0].Message.toStdString();
    // The fake is released and asked to stop again, so that the blocked stop does not last into
    // the teardown.
    FLecteur->BloqueALArret = false;
    FLecteur->DemanderArret();
}

TEST_F(MediaPlayerTest, FailedLoadShowsItsErrorOnceAndPlaysNothing) {
    // This factory hands out a player whose loading fails. The pointer is kept before ownership
    // passes to the caller, and through FLecteur it becomes the fixture's current player.
    TMediaplayer::SetFabriqueLecteur([this] {
        auto l = std::make_unique<TLecteurMediaFactice>();
        l->Erreur = QStringLiteral("libvlc.so.5 introuvable");
        FLecteur = l.get();
        return l;
    });
    TScriptedPrompts prompts({TPromptResult::OK});
    TMediaplayer::InitVlcMediaPlayer();
    ASSERT_TRUE(QTest::qWaitFor([] { return TMediaplayer::EtatVlc() == TEtatVlc::Echec; }, 5000));
    // A second start after a failure must not show the error again; the play and stop that follow
    // must not reach the player, whose only recorded call is "Charger".
    TMediaplayer::InitVlcMediaPlayer();
    TMediaplayer::PlayerPlay(nullptr, Media(QStringLiteral("s.mp3")));
    TMediaplayer::PlayerStop();
    // Handles pending events first, so that a second error message still in the queue would be
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("libvlc.so.5 introuvable"));
    EXPECT_EQ(FLecteur->Appels, QStringList({QStringLiteral("Charger")}));
}

TEST_F(MediaPlayerTest, CustomerDisplayOpensOnlyWithAPlaylist) {
    {
        // The block limits the scripted answer to the refusal with an empty playlist; no prompt is
        // scripted for the rest of the test.
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_EQ(TFoKvEcranPub::Afficher(nullptr), nullptr);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("La liste de lecture de l'écran client est vide."));
    }
    Playlist({{"I", "Image", "00:00:04"}});
    // One screen here: nothing opens by itself when a dossier is opened.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(TFoKvEcranPub::AfficherAuDossier(nullptr), nullptr);
    // QPointer becomes null when the window is destroyed, which is how the end of the test sees
    // that closing it also deleted it.
    QPointer<TFoKvEcranPub> ecran = TFoKvEcranPub::Afficher(nullptr);
    ASSERT_FALSE(ecran.isNull());
    EXPECT_EQ(TFoKvEcranPub::Afficher(nullptr), ecran.data()); // brought forward, not opened twice
    EXPECT_TRUE(ecran->isFullScreen());
    // The player is not there as soon as the window opens, so it is waited for before Montre is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecran->Player() != nullptr; }, 5000));
    EXPECT_EQ(Montre(), QStringLiteral("I"));
    ecran->close();
    // Deferred deletions are not carried out by a plain sendPostedEvents here, outside a running
    // event loop, so their event type is named.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ecran.isNull());
    EXPECT_EQ(TFoKvEcranPub::Courant(), nullptr);
}

} // namespace
