// The customer display on the real libVLC, sending sound and pictures to its dummy outputs: media
// made by the test end and the show goes on. Skipped, with the reason, where libVLC cannot be
// loaded; the still-image show runs with or without it.

#include "settings/EcranPub.h"
#include "settings/MediaPlayer.h"

#include "data/KvSession.h"
#include "platform/editors/ImageEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/media/LecteurMedia.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The real player, with the files it was asked to play counted.
class TLecteurEspion : public ILecteurMedia {
public:
    // Takes over the real player's end callback, counts the end, then raises it again from the
    // spy, because the program subscribes to the spy and not to the player inside.
    explicit TLecteurEspion(std::unique_ptr<ILecteurMedia> AReel) : FReel(std::move(AReel)) {
        FReel->SetOnFinMedia([this] {
            ++Fins;
            SignalerFinMedia();
        });
    }
    // The callback captures this, so it is removed before the spy's members go; the real player is
    // destroyed after this body and could still signal.
    ~TLecteurEspion() override { FReel->SetOnFinMedia({}); }
    bool Charger(QString &AErreur) override { return FReel->Charger(AErreur); }
    bool Jouer(const QString &AFichier, QWidget *AFenetre) override {
        // Noted before the call, so a file the player refuses is listed too.
        Joues << AFichier;
        return FReel->Jouer(AFichier, AFenetre);
    }
    void DemanderArret() override { FReel->DemanderArret(); }
    bool EnLecture() override { return FReel->EnLecture(); }
    unsigned Version() const override { return FReel->Version(); }
    void Liberer() override { FReel->Liberer(); }

    QStringList Joues;
    // Atomic because libVLC raises its events on its own threads.
    std::atomic<int> Fins{0};

private:
    std::unique_ptr<ILecteurMedia> FReel;
};

// A mono 16-bit WAV of a 440 Hz tone.
void EcrireWav(const QString &AChemin, double ASecondes) {
    const int frequence = 8000;
    const int n = int(ASecondes * frequence);
    QFile f(AChemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream s(&f);
    // WAV fields are little-endian, while QDataStream writes big-endian by default.
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of header plus 2 per sample. Half a
    // second gives n = 4000, so 8036 here and 8000 in the data chunk.
    s << quint32(36 + n * 2);
    s.writeRawData("WAVEfmt ", 8);
    // In order: chunk length 16, PCM, one channel, sample rate, bytes per second (8000 * 2 =
    // 16000), bytes per frame, bits per sample.
    s << quint32(16) << quint16(1) << quint16(1) << quint32(frequence) << quint32(frequence * 2) << quint16(2)
      << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(n * 2);
    for (int i = 0; i < n; ++i)
        s << qint16(8000 * std::sin(2 * M_PI * 440 * i / frequence));
}

// Returns the path it was given, so that a playlist entry can create its picture in place.
QString Image(const QString &AChemin, Qt::GlobalColor ACouleur) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(ACouleur);
    image.save(AChemin);
    return AChemin;
}

class LecteurVlcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a player can be created, so the variable is already there when libVLC is
        // loaded.
        qputenv("VELMOR_VLC_SORTIES_FACTICES", "1");
        FConfigAvant = InfoUserDossier()->Configpath();
        InfoUserDossier()->SetConfigpath(FDir.path());
        TMediaplayer::SetFabriqueLecteur([this] {
            auto l = std::make_unique<TLecteurEspion>(CreerLecteurVlc(QString()));
            // A borrowed pointer, taken before ownership passes to the caller. It is valid only
            // until TearDown frees the player.
            FEspion = l.get();
            return l;
        });
    }
    void TearDown() override {
        // The window goes before the shared player. FHote is still null when a test was skipped
        // early, which delete accepts.
        delete FHote;
        TMediaplayer::FreeVlcMediaPlayer();
        // The factory captures this fixture, so it must not outlive the test.
        TMediaplayer::SetFabriqueLecteur({});
        // The playlist and the audio state are static and would otherwise carry over into the next
        // test.
        TMediaplayer::Medias().clear();
        TMediaplayer::AudioIdx().clear();
        TMediaplayer::AudioEnLecture = false;
        InfoUserDossier()->SetConfigpath(FConfigAvant);
    }
    // Loads libVLC; the reason it could not be loaded, empty when it is ready.
    QString ChargerVlc() {
        // Answers the error message in advance, so a failed load does not wait for a click.
        TScriptedPrompts prompts({TPromptResult::OK});
        TMediaplayer::InitVlcMediaPlayer();
        (void)QTest::qWaitFor([] { return TMediaplayer::EtatVlc() != TEtatVlc::Chargement; }, 20000);
        if (TMediaplayer::EtatVlc() == TEtatVlc::Pret)
            return QString();
        // No message asked means the 20 seconds ran out while still loading; otherwise the text of
        // the first message is the reason.
        return prompts.Asked().isEmpty() ? QStringLiteral("chargement inachevé") : prompts.Asked()[0].Text;
    }
    void Playlist(const QList<TMediaRec> &AItems) {
        TMediaplayer::Medias() = AItems;
        TMediaplayer::SaveMdediaPub();
        // Saves and reloads, so the show runs on what was read back; the count proves that no
        // entry was lost on the way.
        ASSERT_EQ(TMediaplayer::LoadMdediaPub(), AItems.size());
    }
    // Call it after Playlist and once per test, since FHote keeps a single host for TearDown to
    // delete.
    TMediaplayer *Diaporama() {
        FHote = new QWidget;
        FHote->resize(320, 240);
        auto *layout = new TLayoutControl(FHote);
        layout->resize(320, 240);
        TLayoutItem *item = layout->Root()->AddItem(QStringLiteral("itmMedia"));
        FHote->show();
        return new TMediaplayer(FHote, item);
    }

    QTemporaryDir FDir;
    QString FConfigAvant;
    TLecteurEspion *FEspion = nullptr;
    QWidget *FHote = nullptr;
};

TEST_F(LecteurVlcTest, SoundsEndAndTheNextFollows) {
    if (const QString raison = ChargerVlc(); !raison.isEmpty())
        GTEST_SKIP() << "libVLC ne se charge pas : " << raison.toStdString();
    EcrireWav(FDir.filePath(QStringLiteral("un.wav")), 0.5);
    EcrireWav(FDir.filePath(QStringLiteral("deux.wav")), 0.5);
    Playlist(
        {{QStringLiteral("UN"), FDir.filePath(QStringLiteral("un.wav")), QStringLiteral("Audio"), 0},
         {QStringLiteral("DEUX"), FDir.filePath(QStringLiteral("deux.wav")), QStringLiteral("Audio"), 0}});
    TMediaplayer *player = Diaporama();
    player->WMAffichePub();
    // Two sounds of 0.5 s need a third play to show that the list starts again at the first one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEspion->Joues.size() >= 3; }, 5000))
        << FEspion->Joues.join(QLatin1Char(',')).toStdString();
    // Only the first three are compared, as another play may have started in the meantime.
    EXPECT_EQ(FEspion->Joues.mid(0, 3),
              QStringList({FDir.filePath(QStringLiteral("un.wav")), FDir.filePath(QStringLiteral("deux.wav")),
                           FDir.filePath(QStringLiteral("un.wav"))}));
    (void)QTest::qWaitFor([] { return TMediaplayer::Lecteur()->EnLecture(); }, 2000);
    QElapsedTimer montre;
    montre.start();
    // The stop has to be complete on return: playback is checked at once, with no wait, and the
    // call must take under 5 seconds.
    TMediaplayer::PlayerStop();
    EXPECT_FALSE(TMediaplayer::Lecteur()->EnLecture());
    EXPECT_LT(montre.elapsed(), 5000);
}

TEST_F(LecteurVlcTest, FileThatCannotBePlayedEndsLikeTheOthers) {
    if (const QString raison = ChargerVlc(); !raison.isEmpty())
        GTEST_SKIP() << "libVLC ne se charge pas : " << raison.toStdString();
    QFile abime(FDir.filePath(QStringLiteral("abime.mp4")));
    ASSERT_TRUE(abime.open(QIODevice::WriteOnly));
    // 4096 identical bytes under an .mp4 name: the entry is treated as a video, but there is
    // nothing to decode.
    abime.write(QByteArray(4096, '\x5a'));
    abime.close();
    Playlist({{QStringLiteral("ABIME"), abime.fileName(), QStringLiteral("Vidéo"), 0},
              {QStringLiteral("FIN"), Image(FDir.filePath(QStringLiteral("fin.png")), Qt::green),
               QStringLiteral("Image"), 0}});
    TMediaplayer *player = Diaporama();
    player->WMAffichePub();
    // Index 1 is the picture, reached only if the broken file lets the show move on.
    ASSERT_TRUE(QTest::qWaitFor([] { return TMediaplayer::IndexMedia == 1; }, 5000));
    EXPECT_EQ(player->itmMedia()->Control(), player->Image());
}

TEST_F(LecteurVlcTest, ClipEndsAndThePictureFollows) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg absent : pas de séquence vidéo à lire";
    if (const QString raison = ChargerVlc(); !raison.isEmpty())
        GTEST_SKIP() << "libVLC ne se charge pas : " << raison.toStdString();
    const QString clip = FDir.filePath(QStringLiteral("clip.mp4"));
    QProcess p;
    p.start(ffmpeg,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("testsrc=duration=1:size=160x120:rate=10"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    // True only says that ffmpeg ended, even with an error, hence the check on the clip itself,
    // which prints its error output.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(clip)) << p.readAllStandardError().toStdString();
    Playlist({{QStringLiteral("CLIP"), clip, QStringLiteral("Vidéo"), 0},
              {QStringLiteral("FIN"), Image(FDir.filePath(QStringLiteral("fin.png")), Qt::green),
               QStringLiteral("Image"), 0}});
    TMediaplayer *player = Diaporama();
    player->WMAffichePub();
    // Checked without waiting: the video frame must be in the layout as soon as the show starts,
    // and the picture takes its place once the one-second clip ends.
    EXPECT_EQ(player->itmMedia()->Control(), player->Frame());
    ASSERT_TRUE(QTest::qWaitFor([] { return TMediaplayer::IndexMedia == 1; }, 5000));
    EXPECT_EQ(player->itmMedia()->Control(), player->Image());
}

TEST_F(LecteurVlcTest, StillImagesTakeTurnsOnTheTimer) {
    Playlist({{QStringLiteral("ROUGE"), Image(FDir.filePath(QStringLiteral("rouge.png")), Qt::red),
               QStringLiteral("Image"), DateTime::EncodeTime(0, 0, 1)},
              {QStringLiteral("BLEU"), Image(FDir.filePath(QStringLiteral("bleu.png")), Qt::blue),
               QStringLiteral("Image"), DateTime::EncodeTime(0, 0, 1)}});
    // Must stay alive through the wait below, since the load runs after Demarrer returns.
    TScriptedPrompts prompts({TPromptResult::OK}); // the load error, where libVLC is missing
    FHote = new QWidget;
    auto *ecran = new TFoKvEcranPub(FHote);
    ASSERT_TRUE(ecran->Demarrer());
    ecran->resize(320, 240);
    ecran->show();
    // The player appears only some time after the start, so nothing may be read from it before
    // this wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([ecran] { return ecran->Player() != nullptr; }, 20000));
    EXPECT_EQ(TMediaplayer::IndexMedia, 0);
    // The shown pixel serves as reference: it must differ on the second picture and come back when
    // the index returns to 0.
    const QRgb rouge = ecran->Player()->Image()->Image().pixel(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return TMediaplayer::IndexMedia == 1; }, 5000));
    EXPECT_NE(ecran->Player()->Image()->Image().pixel(0, 0), rouge);
    ASSERT_TRUE(QTest::qWaitFor([] { return TMediaplayer::IndexMedia == 0; }, 5000));
    EXPECT_EQ(ecran->Player()->Image()->Image().pixel(0, 0), rouge);
    // Escape closes the display.
    QPointer<TFoKvEcranPub> garde(ecran);
    QTest::keyClick(ecran, Qt::Key_Escape);
    // A deferred delete is not carried out by ordinary event processing here, so it is forced. The
    // destroyed display also leaves its parent, so deleting FHote later does not touch it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
}

} // namespace
