/*
 * Checks the application zoom and the main window's status bar, from the arithmetic alone up to a
 * real window. The zoom lives in two shared globals, ZoomWindows for the system scale in percent
 * and ZoomApplication for the offset added to it, and both go to the registry as a pair: 100 and
 * 30 make 130 %. These globals outlive a test, so the tests set the values they rely on
 * beforehand. The caption test passes its own clock to the status bar and moves it by hand. The
 * last test follows a slider change through its rest timer to the registry.
 */
#include "shell/MainStatusBar.h"

#include "data/KvResponseTimer.h"
#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "platform/Registry.h"
#include "platform/prompts/Prompts.h"
#include "platform/statusbar/StatusBar.h"
#include "shell/Login.h"
#include "shell/MainFactForm.h"
#include "tests/shell/SessionScriptee.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QSlider>

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test a registry file of its own in a temporary directory and a zoom of 100 % with no
// offset.
class MainZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRegistry::SetStorageFile(FDir.filePath(QStringLiteral("registry.ini")));
        ZoomApplication = 0;
        ZoomWindows = 100;
    }
    // Detaches the registry from the file while the directory still exists; FDir is removed later,
    // with the fixture.
    void TearDown() override { TRegistry::SetStorageFile(QString()); }
    // ASSERT needs a function returning void, and a failure leaves this helper only, not the
    // calling test.
    static void StorePair(int AApplication, int AWindows) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\VL7"), true));
        reg.WriteInteger(QStringLiteral("ZoomApplication"), AApplication);
        reg.WriteInteger(QStringLiteral("ZoomWindows"), AWindows);
    }
    // Returns the offset first, then the scale. The names are spelled in lower case, unlike in
    // StorePair, so the checks also need a registry that ignores case.
    static std::pair<int, int> StoredPair() {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("software\\vl7")));
        return {reg.ReadInteger(QStringLiteral("zoomapplication")),
                reg.ReadInteger(QStringLiteral("zoomwindows"))};
    }
    QTemporaryDir FDir;
};

TEST_F(MainZoomTest, StoredOffsetKeptAtTheSameScaleOnly) {
    StorePair(30, 100);
    // The stored scale equals the one passed in, so the offset counts: 100 + 30 = 130.
    EXPECT_EQ(TMainZoom::Load(100), 130);
    EXPECT_EQ(ZoomApplication, 30);

    // The stored pair was taken at 100 %: at 150 % the offset is dropped and the pair replaced.
    EXPECT_EQ(TMainZoom::Load(150), 150);
    EXPECT_EQ(ZoomApplication, 0);
    EXPECT_EQ(StoredPair(), std::make_pair(0, 150));
}

TEST_F(MainZoomTest, NothingStoredStartsAtTheSystemScaleAndStoresIt) {
    EXPECT_EQ(TMainZoom::Load(125), 125);
    EXPECT_EQ(ZoomApplication, 0);
    EXPECT_EQ(StoredPair(), std::make_pair(0, 125));
}

TEST_F(MainZoomTest, SliderPositionBecomesTheStoredOffset) {
    TMainZoom::Load(100);
    // The slider gives the total, and what is stored is the total less the scale: 180 - 100 = 80.
    EXPECT_EQ(TMainZoom::SetTotal(180), 180);
    EXPECT_EQ(StoredPair(), std::make_pair(80, 100));
    EXPECT_EQ(TMainZoom::SetTotal(400), 250) << "kept at the upper limit";
    EXPECT_EQ(TMainZoom::SetTotal(10), 70) << "kept at the lower limit";
    // The limit applies to the total before the offset is taken: 10 becomes 70, and 70 - 100 =
    // -30.
    EXPECT_EQ(StoredPair(), std::make_pair(-30, 100));
    EXPECT_EQ(TMainZoom::PercentText(), "70%");
}

struct TWheelCase {
    const char *name;
    int windows, application;
    bool up;
    // The new offset after one wheel step, or nothing when the step is refused.
    std::optional<int> offset;
};

// A step moves the offset by 5, and the total must stay within 70 and 250. From 245 the step up
// reaches 250 and is taken. From 72 the step down would give 67 and is refused outright, not
// shortened to 70.
TEST_F(MainZoomTest, WheelTable) {
    const TWheelCase cases[] = {
        {"up from 100", 100, 0, true, 5},     {"down from 100", 100, 0, false, -5},
        {"down at 75", 100, -25, false, -30}, {"down at 70", 100, -30, false, std::nullopt},
        {"up at 245", 100, 145, true, 150},   {"up at 250", 100, 150, true, std::nullopt},
        {"up at 150 scale", 150, 0, true, 5}, {"down at 72", 72, 0, false, std::nullopt},
    };
    for (const auto &c : cases) {
        ZoomWindows = c.windows;
        ZoomApplication = c.application;
        EXPECT_EQ(TMainZoom::WheelOffset(c.up), c.offset) << c.name;
    }
}

TEST_F(MainZoomTest, ScaleChangeDropsTheOffset) {
    ZoomApplication = 20;
    TMainZoom::ScaleChanged(175);
    EXPECT_EQ(ZoomWindows, 175);
    EXPECT_EQ(ZoomApplication, 0);
}

TEST(MainStatusBarTest, PanelsFollowTheSessionAndEmptyOnesHide) {
    // This test does not use the zoom fixture, so it sets the globals itself; 100 + 25 gives the
    // 125% expected below.
    ZoomWindows = 100;
    ZoomApplication = 25;
    TStatusBar bar;
    TMainStatusBar status(&bar);
    ASSERT_EQ(bar.PanelCount(), TMainStatusBar::PanelCount);
    EXPECT_FALSE(bar.PanelVisible(TMainStatusBar::piSpare));

    status.InfoStatusBar({"admin", "Société A", "2026", "Ouvrir une facture"});
    EXPECT_EQ(bar.PanelText(TMainStatusBar::piUser), "Uti.: admin");
    EXPECT_EQ(bar.PanelText(TMainStatusBar::piDossier), "Dos.: Société A[2026]");
    EXPECT_EQ(bar.PanelText(TMainStatusBar::piZoomPercent), "125%");
    EXPECT_EQ(bar.PanelText(TMainStatusBar::piHint), "Ouvrir une facture");
    EXPECT_TRUE(bar.PanelVisible(TMainStatusBar::piHint));
    // A panel is as wide as its text plus 5 pixels.
    EXPECT_EQ(bar.PanelWidth(TMainStatusBar::piUser), bar.TextWidth("Uti.: admin") + 5);

    status.InfoStatusBar({"admin", "Société A", "2026", ""});
    EXPECT_FALSE(bar.PanelVisible(TMainStatusBar::piHint)) << "an empty panel is hidden";
    EXPECT_TRUE(bar.PanelVisible(TMainStatusBar::piUser));
    status.InfoStatusBar({"admin", "Société A", "2026", "Suite"});
    EXPECT_TRUE(bar.PanelVisible(TMainStatusBar::piHint)) << "and shown again with a text";
}

// A clock the test moves by hand: each tick is 500 ms later than the one before.
class THorlogeManuelle : public IMainStatusHorloge {
public:
    explicit THorlogeManuelle(int AMillisecondes) : FMs(AMillisecondes) {}
    // Keeps the callback and starts no timer, so time moves only when the test calls Tic.
    void Demarrer(std::function<void()> ATic) override { FTic = std::move(ATic); }
    // Wraps like the seconds of a real clock: 27500 ms gives 27, and 60000 ms gives 0.
    int Seconde() const override { return FMs / 1000 % 60; }
    // Moves the clock 500 ms on and ticks; false when the status bar never started the clock.
    bool Tic() {
        // The time moves before the callback runs, so the status bar reads the new second during
        // its tick.
        FMs += 500;
        if (!FTic)
            return false;
        FTic();
        return true;
    }

private:
    std::function<void()> FTic;
    int FMs;
};

TEST(MainStatusBarTest, CaptionRotatesOnTheClocksTicksFromTheFirstHalfMinute) {
    TStatusBar bar;
    // 12:00:27.500; the first tick is at 28.0 s.
    auto horloge = std::make_unique<THorlogeManuelle>(27500);
    // The status bar takes ownership of the clock on the next line; this pointer stays usable
    // while status lives.
    THorlogeManuelle *h = horloge.get();
    TMainStatusBar status(&bar, std::move(horloge));
    const QString initial = bar.PanelText(TMainStatusBar::piCaption);

    // Each change of the caption, with the tick it came on (tick 5 is 30.0 s).
    QList<std::pair<int, QString>> vus;
    // Tick n falls at 27.5 + n / 2 seconds. Seventy ticks cover two whole cycles, from ticks 5 and
    // 35, and the start of a third at 65.
    for (int tic = 1; tic <= 70; ++tic) {
        ASSERT_TRUE(h->Tic()) << "the status bar started its clock";
        const QString texte = bar.PanelText(TMainStatusBar::piCaption);
        // Until a first change is recorded the text is compared with the initial caption,
        // afterwards with the last one recorded.
        if (vus.isEmpty() ? texte != initial : vus.last().second != texte)
            vus.append({tic, texte});
    }
    // Counts 29..0 over 30 ticks from the first tick on a multiple of 30 seconds: phases 0
    // (29-26), 2 (25-21), 3 (20-16), 4 (15-0), then again.
    const QList<std::pair<int, QString>> attendus = {
        {5, QStringLiteral("Bienvenue dans VELMOR")},
        {9, QStringLiteral("Bon travail")},
        {14, QStringLiteral("Gestion commerciale et comptabilité")},
        {19, QStringLiteral(" ")},
        {35, QStringLiteral("Bienvenue dans VELMOR")},
        {39, QStringLiteral("Bon travail")},
        {44, QStringLiteral("Gestion commerciale et comptabilité")},
        {49, QStringLiteral(" ")},
        {65, QStringLiteral("Bienvenue dans VELMOR")},
        {69, QStringLiteral("Bon travail")},
    };
    // Within a cycle the captions last 4, 5, 5 and 16 ticks, 30 in all, which is why the list
    // repeats 30 ticks later.
    EXPECT_EQ(vus, attendus);
}

TEST(MainStatusBarTest, ResponseTimeShowsTheLastMeasure) {
    TStatusBar bar;
    TMainStatusBar status(&bar);
    status.RefreshResponseTime();
    const QString before = bar.PanelText(TMainStatusBar::piResponseTime);
    // Only the prefix is checked, since the last measure is shared and an earlier test may have
    // left one.
    EXPECT_TRUE(before.startsWith("T= "));

    TResponseTimer::Start("Factures : ouverture").Finish(1234);
    status.RefreshResponseTime();
    const QString text = bar.PanelText(TMainStatusBar::piResponseTime);
    EXPECT_EQ(text, GetLastResponseTime().DisplayText());
    EXPECT_TRUE(text.endsWith(" | Factures : ouverture")) << text.toStdString();
    EXPECT_LE(bar.PanelWidth(TMainStatusBar::piResponseTime), 500);

    TResponseTimer::Start(QString(2000, QLatin1Char('x'))).Finish();
    status.RefreshResponseTime();
    EXPECT_EQ(bar.PanelWidth(TMainStatusBar::piResponseTime), 500) << "a long name is cut at 500 pixels";
}

TEST(MainWindowNotice, NotMigratedFeatureNamesItInQuotes) {
    QString shown;
    Prompts::SetHandler([&](const TPromptRequest &r) {
        shown = r.Text;
        return TPromptResult{};
    });
    TMainFactForm::ActionNonMigree("Scan code-barres");
    // The handler refers to the local string, so it is removed before the test ends.
    Prompts::SetHandler(nullptr);
    EXPECT_EQ(shown,
              "La fonctionnalité \"Scan code-barres\" est en cours de migration vers VELMOR7 (PostgreSQL).");
}

TEST_F(MainZoomTest, MainWindowTakesTheStoredZoomAndStoresTheSliderOnceItRests) {
    LibererInfoUserDossier();
    RechargementDemande = false;
    // Declared outside the block below, so the scripted login stays in place for the window's
    // whole life.
    const TSessionScriptee sansLogin; // the start-up login is cancelled
    {
        TMainFactForm w;
        w.OnArret = [] {};
        // 96 dpi is 100 %, so 144 dpi gives 150. The pair is stored with the window's real scale;
        // with another one the offset of 30 would be dropped.
        const int scale = qRound(w.logicalDpiX() * 100.0 / 96.0);
        StorePair(30, scale);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(ZoomWindows, scale);
        EXPECT_EQ(ZoomApplication, 30);
        EXPECT_EQ(w.ZoomTrack()->value(), scale + 30);
        EXPECT_EQ(w.statusBar()->findChildren<QWidget *>().contains(w.ZoomTrack()), true);

        // The slider comes to rest: the timer its change started runs out, at once.
        auto *repos = w.findChild<QTimer *>(QStringLiteral("TimerZoom"));
        ASSERT_NE(repos, nullptr);
        // Emits the timer's signal without waiting for the delay. Emitting it does not stop a
        // running timer, so the last check shows that the handler stops it.
        const auto reposer = [repos] {
            ASSERT_TRUE(repos->isActive()) << "the change started the rest timer";
            QMetaObject::invokeMethod(repos, "timeout");
            EXPECT_FALSE(repos->isActive());
        };
        // Takes the offset, not the total: the zoom becomes scale - 10.
        w.SetZoomValue(-10);
        EXPECT_EQ(StoredPair(), std::make_pair(30, scale)) << "stored only once the slider rests";
        reposer();
        EXPECT_EQ(ZoomApplication, -10);
        EXPECT_EQ(StoredPair(), std::make_pair(-10, scale));
        // Ctrl + numeric-pad 0: back to the system scale.
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        // Both keys changed the zoom, but the registry still holds the earlier offset until the
        // timer runs out. One write then stores the result, 0 + 5.
        EXPECT_EQ(StoredPair(), std::make_pair(-10, scale));
        reposer();
        EXPECT_EQ(ZoomApplication, 5);
        EXPECT_EQ(StoredPair(), std::make_pair(5, scale));
        auto *status = w.StatusPanels();
        EXPECT_EQ(status->Bar()->PanelText(TMainStatusBar::piZoomPercent), QString::number(scale + 5) + "%");
    }
    // Released after the block has destroyed the window, so that the next test starts without this
    // session's info.
    LibererInfoUserDossier();
}

} // namespace
