/*
 * Checks how the days of an exercise become the limits of a date editor. SetDateLimite is tried
 * first on a plain Qt editor, with a table of closed and open periods, then on an editor that may
 * be empty. There the limits apply to typed dates and to the calendar, while the editor's own
 * minimum goes on standing for "no date".
 */
#include "data/KvExercice.h"
#include "kit/KvExerciceDateEdit.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateTimeEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct BoundsCase {
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    TDateTime deb, fin;     // the exercise's days (0: open)
    QDate minimum, maximum; // the editor's bounds afterwards (invalid: the editor's own)
};

class ExerciceDateEdit : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ExerciceDateEdit, TheEditorTakesTheExercisesDaysAsBounds) {
    const BoundsCase &c = GetParam();
    TExerciceDatePeriode e;
    e.FCodePeriode = TGUID::New(); // loaded: nothing is read from a database
    e.FDateDebPeriodeExercice = c.deb;
    e.FDateFinPeriodeExercice = c.fin;
    QDateTimeEdit editor;
    editor.setDateRange(QDate(2020, 5, 1), QDate(2020, 5, 31)); // bounds left by an earlier exercise
    SetDateLimite(e, &editor);
    // An open side has to return to what a new editor allows. In the OpenEnd case the maximum goes
    // from 31 May 2020 back to this editor's default, not to the old limit.
    const QDateTimeEdit fresh;
    EXPECT_EQ(editor.minimumDate(), c.minimum.isValid() ? c.minimum : fresh.minimumDate());
    EXPECT_EQ(editor.maximumDate(), c.maximum.isValid() ? c.maximum : fresh.maximumDate());
    // A null editor is accepted and the call simply returns.
    SetDateLimite(e, nullptr); // nothing to bound
}

// A list's period editors may stay empty: the exercise bounds what they take, typed or chosen in
// the calendar, and their minimum still stands for the empty date.
TEST(ExerciceDateEditNullable, TheExerciseBoundsWhatIsTypedOrChosenAndTheEditorStaysEmptiable) {
    TExerciceDatePeriode ex;
    ex.FCodePeriode = TGUID::New();
    ex.FDateDebPeriodeExercice = DateTime::EncodeDate(2024, 1, 1);
    ex.FDateFinPeriodeExercice = DateTime::EncodeDate(2024, 12, 31);
    TKvDateEdit e;
    // Read before the limits are set: the editor shows this date as empty, so raising the minimum
    // to 1 January 2024 would take away its empty state.
    const QDate vide = e.minimumDate();
    SetDateLimite(ex, &e);
    EXPECT_EQ(e.minimumDate(), vide) << "the empty date is kept";
    EXPECT_TRUE(e.IsNull());

    struct {
        const char *Tape;
        const char *Refus; // empty: taken
        // The days next to the limits are the telling ones: 31/12/2023 and 01/01/2025 each miss by
        // one day, while 31/12/2024 is taken because the last day is included.
        QDate Date;
    } cas[] = {
        {"31122023", "La date « 31122023 » est antérieure au 01/01/2024, première date permise.", {}},
        {"01012025", "La date « 01012025 » est postérieure au 31/12/2024, dernière date permise.", {}},
        {"15062024", "", QDate(2024, 6, 15)},
        {"31122024", "", QDate(2024, 12, 31)},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Tape);
        const QDate avant = e.date();
        TScriptedPrompts prompts({TPromptResult::OK});
        QTest::keyClicks(&e, QLatin1String(c.Tape));
        // Return posts the typed date; a refusal asks one question and puts back the date held
        // before.
        QTest::keyClick(&e, Qt::Key_Return);
        if (*c.Refus) {
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Asked()[0].Text, QString::fromUtf8(c.Refus));
            EXPECT_EQ(e.date(), avant);
        } else {
            EXPECT_TRUE(prompts.Asked().empty());
            EXPECT_EQ(e.date(), c.Date);
        }
    }
    // The last accepted case left 31/12/2024 in the editor, and the calendar part needs it empty.
    e.SetDate(NullDate);
    ASSERT_TRUE(e.IsNull());

    // The calendar of the empty editor: the exercise's days only, opened within them, choosing nothing.
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    // A point 4 pixels from the right edge falls on the drop-down button and opens the calendar.
    // The window must be on screen first, hence the wait.
    QTest::mouseClick(&e, Qt::LeftButton, Qt::NoModifier, QPoint(e.width() - 4, e.height() / 2));
    QCalendarWidget *cal = e.calendarWidget();
    ASSERT_NE(cal, nullptr);
    // The calendar gets the exercise's first day, although the editor's own minimum is still the
    // empty date.
    EXPECT_EQ(cal->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(cal->maximumDate(), QDate(2024, 12, 31));
    // Today, brought back into the exercise: any day after 2024 opens December 2024, a day within
    // 2024 opens its own month.
    const QDate page = std::clamp(QDate::currentDate(), QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_EQ(cal->yearShown(), page.year());
    EXPECT_EQ(cal->monthShown(), page.month());
    cal->window()->close();
    EXPECT_TRUE(e.IsNull()) << "opening chooses nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExerciceDateEdit,
    ::testing::Values(BoundsCase{"Year", DateTime::EncodeDate(2024, 1, 1), DateTime::EncodeDate(2024, 12, 31),
                                 QDate(2024, 1, 1), QDate(2024, 12, 31)},
                      BoundsCase{"OpenEnd", DateTime::EncodeDate(2024, 1, 1), 0, QDate(2024, 1, 1), QDate()},
                      BoundsCase{"Open", 0, 0, QDate(), QDate()}),
    [](const ::testing::TestParamInfo<BoundsCase> &i) { return std::string(i.param.name); });

} // namespace
