/*
 * Checks how a measured time is displayed and how it is published. A timer is started with a
 * source name, and its first Finish publishes source, time and a new revision together, which
 * GetLastResponseTime then gives to any thread. That last measure is shared by the whole process,
 * so revisions are compared with the one read at the start of the test.
 */
#include "data/KvResponseTimer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct DisplayCase {
    uint64_t revision;
    int64_t ms;
    const char *source;
    const char *text;
};
void PrintTo(const DisplayCase &c, std::ostream *os) {
    *os << c.ms << "ms";
}

class ResponseDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ResponseDisplay, FormatsMinutesSecondsMilliseconds) {
    const DisplayCase &c = GetParam();
    TResponseTimeInfo info;
    info.Revision = c.revision;
    info.ElapsedMilliseconds = c.ms;
    info.Source = QString::fromUtf8(c.source);
    EXPECT_EQ(info.DisplayText(), QString::fromUtf8(c.text));
}

// Revision 0 means nothing was measured yet, whatever the other fields hold. 61250 ms gives 1 min,
// 1 s and 250 ms; minutes do not turn into hours, so 3600000 ms shows 60:00. An empty source drops
// the bar as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ResponseDisplay,
    ::testing::Values(DisplayCase{0, 1250, "S", "T= --"}, DisplayCase{1, 1250, "S", "T= 00:01.250 | S"},
                      DisplayCase{2, 61250, "TFoArticle : ouverture",
                                  "T= 01:01.250 | TFoArticle : ouverture"},
                      DisplayCase{3, 3600000, "", "T= 60:00.000"}, DisplayCase{4, 0, "", "T= 00:00.000"},
                      DisplayCase{5, 7, "Liste : chargement", "T= 00:00.007 | Liste : chargement"}));

TEST(ResponseTimer, PublishesOncePerFinishedTimer) {
    const uint64_t before = GetLastResponseTime().Revision;

    TResponseTimer t = TResponseTimer::Start(QStringLiteral("Fiche : affichage"));
    EXPECT_GE(t.ElapsedMilliseconds(), 0);
    // The argument is added to the time measured, hence at least 5000; the upper bound leaves a
    // minute for a slow machine.
    t.Finish(5000);
    TResponseTimeInfo last = GetLastResponseTime();
    EXPECT_EQ(last.Revision, before + 1);
    EXPECT_EQ(last.Source, QStringLiteral("Fiche : affichage"));
    EXPECT_GE(last.ElapsedMilliseconds, 5000);
    EXPECT_LT(last.ElapsedMilliseconds, 65000);
    EXPECT_TRUE(t.Finished());

    t.Finish(); // twice: nothing more
    EXPECT_EQ(GetLastResponseTime().Revision, before + 1);

    TResponseTimer never;
    never.Finish();
    EXPECT_EQ(GetLastResponseTime().Revision, before + 1);

    TResponseTimer negative = TResponseTimer::Start(QStringLiteral("négatif"));
    // The total falls below zero, so nothing is published and the earlier measure stays.
    negative.Finish(-3600000);
    last = GetLastResponseTime();
    EXPECT_EQ(last.Revision, before + 1);
    EXPECT_EQ(last.Source, QStringLiteral("Fiche : affichage"));
}

// Readers on other threads always see a source with its own time.
TEST(ResponseTimer, ReadersNeverSeeMixedMeasures) {
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!stop) {
            const TResponseTimeInfo i = GetLastResponseTime();
            // Skips a measure left by another test. The division drops the few real milliseconds
            // added: 3000004 still gives m3.
            if (i.Source.startsWith(QStringLiteral("m")) &&
                i.Source != QStringLiteral("m%1").arg(i.ElapsedMilliseconds / 1000000))
                ++mixed;
        }
    });
    for (int k = 1; k <= 2000; ++k) {
        TResponseTimer t = TResponseTimer::Start(QStringLiteral("m%1").arg(k));
        t.Finish(int64_t(k) * 1000000); // the source names the millions of its time
    }
    // Must come before join, or the reader would loop forever.
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace
