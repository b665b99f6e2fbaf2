#include "data/KvExercice.h"
#include "kit/KvExerciceDateEdit.h"
#include "platform/DateTime.h"

#include <QtWidgets/QDateTimeEdit>
#include <gtest/gtest.h>

namespace {

struct BoundsCase {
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
    const QDateTimeEdit fresh;
    EXPECT_EQ(editor.minimumDate(), c.minimum.isValid() ? c.minimum : fresh.minimumDate());
    EXPECT_EQ(editor.maximumDate(), c.maximum.isValid() ? c.maximum : fresh.maximumDate());
    SetDateLimite(e, nullptr); // nothing to bound
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExerciceDateEdit,
    ::testing::Values(BoundsCase{"Year", DateTime::EncodeDate(2024, 1, 1), DateTime::EncodeDate(2024, 12, 31),
                                 QDate(2024, 1, 1), QDate(2024, 12, 31)},
                      BoundsCase{"OpenEnd", DateTime::EncodeDate(2024, 1, 1), 0, QDate(2024, 1, 1), QDate()},
                      BoundsCase{"Open", 0, 0, QDate(), QDate()}),
    [](const ::testing::TestParamInfo<BoundsCase> &i) { return std::string(i.param.name); });

} // namespace
