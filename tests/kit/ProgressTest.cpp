// The progress window: its duration texts, its estimate of the time left, its information line,
// its error counter and the cancel flags of its opener, on an injected clock.

#include "kit/Kv7Progress.h"

#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Passed explicitly to DureeEnTexte, so these cases do not depend on the program-wide format
// settings.
TFormatSettings Virgule() {
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    return s;
}

struct DureeCase {
    int64_t ms;
    const char *texte;
};
class Duree : public ::testing::TestWithParam<DureeCase> {};
TEST_P(Duree, SecondsBelowOneMinuteThenHoursMinutesSeconds) {
    EXPECT_EQ(DureeEnTexte(GetParam().ms, Virgule()), QString::fromUtf8(GetParam().texte));
}
// 59999 is the last value written in seconds, 60000 the first in hours, minutes and seconds.
// 3723000 ms is 3600 + 120 + 3 seconds; beyond a minute the milliseconds are dropped, not rounded,
// so 3723999 gives the same text. Hours may take three digits.
INSTANTIATE_TEST_SUITE_P(Limites, Duree,
                         ::testing::Values(DureeCase{0, "0,000s"}, DureeCase{1234, "1,234s"},
                                           DureeCase{59999, "59,999s"}, DureeCase{60000, "00:01:00"},
                                           DureeCase{3723000, "01:02:03"}, DureeCase{3723999, "01:02:03"},
                                           DureeCase{360000000, "100:00:00"}));

// A window on a clock the test moves, with the comma as decimal mark.
class Progression : public ::testing::Test {
protected:
    // The window reads the program-wide settings for its texts, so the comma is set there for the
    // test and the former settings are put back afterwards.
    void SetUp() override {
        FAvant = FormatSettings();
        FormatSettings().DecimalSeparator = QLatin1Char(',');
    }
    void TearDown() override { FormatSettings() = FAvant; }
    // Declared before f, whose clock reads it: it must have its value by the time the window is
    // built.
    uint64_t maintenant = 1000;
    TFormProgress f{nullptr, [this] { return maintenant; }};
    TFormatSettings FAvant;
};

// The time left is the elapsed time scaled by what remains: 10 s for 5 of 10 leaves 10 s. Before
// the first position there is only a waiting text.
TEST_F(Progression, EstimateAtZeroHalfAndFull) {
    f.SetMinvalue(0);
    f.SetMaxvalue(10);
    EXPECT_EQ(f.TexteEstime(), QStringLiteral("En cours d'évaluation ..."));
    f.SetCurvalue(0);
    EXPECT_EQ(f.TexteEstime(), QStringLiteral("00:00:00"));
    maintenant += 10000;
    f.SetCurvalue(5);
    EXPECT_EQ(f.TexteEcoule(), QStringLiteral("10,000s"));
    EXPECT_EQ(f.TexteEstime(), QStringLiteral("10,000s"));
    // The estimate waits for the next whole percent; the elapsed time follows every move.
    maintenant += 3000;
    // 50.4 % is still 50 whole percent, so the estimate made at 10 s stays while the elapsed time
    // moves on to 13 s.
    f.SetCurvalue(5.04);
    EXPECT_EQ(f.TexteEcoule(), QStringLiteral("13,000s"));
    EXPECT_EQ(f.TexteEstime(), QStringLiteral("10,000s"));
    f.SetCurvalue(10);
    EXPECT_EQ(f.TexteEstime(), QStringLiteral("0,000s"));
    EXPECT_EQ(f.Pourcentage(), 100);
}

// Only the peak is kept: after 6 then 3 out of 10, Pic stays at 6 while the percentage falls to
// 30. initialize clears the peak.
TEST_F(Progression, BarKeepsItsPeakWhenThePositionGoesBack) {
    f.SetMaxvalue(10);
    f.SetCurvalue(6);
    f.SetCurvalue(3);
    EXPECT_EQ(f.Pic(), 6);
    EXPECT_EQ(f.Pourcentage(), 30);
    f.initialize();
    EXPECT_EQ(f.Pic(), 0);
}

// A long loop's steps move the bar and let the events through at its first step, then not
// before 40 ms have passed; a new measure lets the next step through again.
TEST_F(Progression, StepsOfALoopShowAFewTimesASecond) {
    f.SetMaxvalue(100);
    int montres = 0;
    // Returns whether the step was shown; the callback counts how often events were let through.
    const auto pas = [&](double APosition) { return f.Avancer(APosition, [&] { ++montres; }); };
    EXPECT_TRUE(pas(1));
    maintenant += 39;
    EXPECT_FALSE(pas(2));
    EXPECT_EQ(f.Pourcentage(), 1) << "a step left out does not move the bar";
    // 39 + 1 makes exactly 40 ms, the first moment at which a step passes again.
    maintenant += 1;
    EXPECT_TRUE(pas(3));
    EXPECT_EQ(f.Pourcentage(), 3);
    EXPECT_EQ(montres, 2);
    // The clock does not move here, so the next step passes because of initialize alone.
    f.initialize();
    EXPECT_TRUE(pas(4));
    EXPECT_EQ(montres, 3);
}

TEST_F(Progression, InitializeStartsTheMeasureAgain) {
    f.SetMaxvalue(4);
    maintenant += 5000;
    f.SetCurvalue(2);
    f.IncErreurCount();
    f.SetInfoValue(QStringLiteral("Import"));
    maintenant += 1000;
    // Clears the position, the errors and the information but keeps the maximum of 4, since
    // position 2 gives 50 % again below. The 6 s already spent no longer count.
    f.initialize();
    EXPECT_EQ(f.Curvalue(), 0);
    EXPECT_EQ(f.ErreurCount(), 0);
    EXPECT_FALSE(f.LigneErreurVisible());
    EXPECT_EQ(f.TexteInfo(), QString());
    maintenant += 2000;
    f.SetCurvalue(2);
    EXPECT_EQ(f.TexteEcoule(), QStringLiteral("2,000s")) << "measured from initialize";
    EXPECT_EQ(f.TexteEstime(), QStringLiteral("2,000s")) << "50 % again gives an estimate";
}

struct InfoCase {
    const char *info, *detail, *ligne;
};
// Progression is a plain fixture, so the parameter comes from the separate interface class.
class Information : public Progression, public ::testing::WithParamInterface<InfoCase> {};
TEST_P(Information, InformationThenDetail) {
    const InfoCase c = GetParam();
    f.SetInfoValue(QString::fromUtf8(c.info));
    f.SetDotProgress(QString::fromUtf8(c.detail));
    EXPECT_EQ(f.TexteInfo(), QString::fromUtf8(c.ligne));
    // The other order of setting gives the same line.
    TFormProgress g(nullptr, [] { return uint64_t(0); });
    g.SetDotProgress(QString::fromUtf8(c.detail));
    g.SetInfoValue(QString::fromUtf8(c.info));
    EXPECT_EQ(g.TexteInfo(), QString::fromUtf8(c.ligne));
}
// A space joins the two parts only when neither is empty.
INSTANTIATE_TEST_SUITE_P(Lignes, Information,
                         ::testing::Values(InfoCase{"Import", "3/10", "Import 3/10"},
                                           InfoCase{"", "3/10", "3/10"}, InfoCase{"Import", "", "Import"},
                                           InfoCase{"", "", ""}));

TEST_F(Progression, ErrorCounterShownWithFiveDigitsOnlyAboveZero) {
    f.SetErreurCount(0);
    EXPECT_FALSE(f.LigneErreurVisible());
    f.SetErreurCount(12);
    EXPECT_TRUE(f.LigneErreurVisible());
    EXPECT_EQ(f.TexteErreurs(), QStringLiteral("00012"));
    f.SetErreurCount(0);
    EXPECT_FALSE(f.LigneErreurVisible());
    f.IncErreurCount();
    EXPECT_EQ(f.TexteErreurs(), QStringLiteral("00001"));
    EXPECT_TRUE(f.LigneErreurVisible());
}

TEST(ProgressionAnnuler, CancelButtonAndClosingSetTheOpenersFlagAndVariable) {
    for (const bool parBouton : {true, false}) {
        bool arret = false;
        // Allocated on the heap because the test looks at the window after it is closed, then
        // deletes it to check the destructor separately.
        auto *f = new TFormProgress(nullptr, [] { return uint64_t(0); });
        TFormProgress *tenu = f;
        f->SetCanceledPtr(&arret);
        f->SetAdresse(&tenu);
        f->show();
        if (parBouton)
            f->BoutonAnnuler()->click();
        else
            f->close();
        EXPECT_TRUE(arret) << parBouton;
        EXPECT_TRUE(f->Canceled());
        EXPECT_EQ(tenu, nullptr) << "the opener's variable is emptied when the window closes";
        // Closing has already emptied the variable, so it is filled again to show that deletion
        // empties it too.
        tenu = f;
        delete f;
        EXPECT_EQ(tenu, nullptr) << "and when it goes";
    }
}

TEST(ProgressionAnnuler, MarqueeForOperationsOfUnknownLength) {
    TFormProgress f(nullptr, [] { return uint64_t(0); });
    f.SetMarquee(true);
    EXPECT_TRUE(f.Marquee());
    // QProgressBar shows a busy indicator when its minimum and maximum are both 0.
    EXPECT_EQ(f.Barre()->maximum(), 0) << "a busy bar";
    f.SetMarquee(false);
    EXPECT_GT(f.Barre()->maximum(), 0);
}

} // namespace
