/*
 * Pins down the value helpers of the core types header: amounts written out in French, quantities
 * split into packages, the optional integer, and the conversions to SQL text, dates and variants
 * with a default. The two widest input ranges run as value tables through parameterised fixtures;
 * the rest are plain tests. Tests that need a decimal comma change the shared format settings, so
 * they save them first and restore them at the end.
 */
#include "data/KvCoreTypes.h"
#include "platform/FormatSettings.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

// The trailing blank belongs to the currency text. It shows at the end of expected words without
// cents, and it is the only blank before the cents in "ALGERIEN 25 CTS".
const QString kDinars = QStringLiteral("DINARS ALGERIEN ");

// One row of the table; words is UTF-8 and is compared whole, blanks included.
struct WordsCase {
    double amount;
    const char *words;
};
// GoogleTest finds this by argument-dependent lookup and names a failing row by its amount instead
// of dumping the bytes of the struct.
void PrintTo(const WordsCase &c, std::ostream *os) {
    *os << c.amount;
}

class AmountToWordsTable : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountToWordsTable, WritesFrenchWordsThenCurrencyThenCents) {
    const WordsCase c = GetParam();
    EXPECT_EQ(AmountToWords(c.amount, kDinars), QString::fromUtf8(c.words)) << c.amount;
}

// The sign is dropped: -15.25 reads like 15.25. A single thousand is MILLE with no UN, while a
// million and a milliard take UN. CENT and MILLION stay singular after a number, and ET appears
// for 21, 71, 81 and 91. For 22054 the groups are 22 (VINGT-DEUX MILLE) and 54 (CINQUANTE-QUATRE).
INSTANTIATE_TEST_SUITE_P(
    Table, AmountToWordsTable,
    ::testing::Values(
        WordsCase{0, "ZERO DINARS ALGERIEN "}, WordsCase{-15.25, "QUINZE DINARS ALGERIEN 25 CTS"},
        WordsCase{15.25, "QUINZE DINARS ALGERIEN 25 CTS"}, WordsCase{100, "CENT DINARS ALGERIEN "},
        WordsCase{200, "DEUX CENT DINARS ALGERIEN "}, WordsCase{1001, "MILLE UN DINARS ALGERIEN "},
        WordsCase{1100, "MILLE CENT DINARS ALGERIEN "}, WordsCase{2000, "DEUX MILLE DINARS ALGERIEN "},
        WordsCase{1000000, "UN MILLION DINARS ALGERIEN "},
        WordsCase{3000000, "TROIS MILLION DINARS ALGERIEN "},
        WordsCase{1000000000, "UN MILLIARD DINARS ALGERIEN "}, WordsCase{21, "VINGT ET UN DINARS ALGERIEN "},
        WordsCase{71, "SOIXANTE ET ONZE DINARS ALGERIEN "}, WordsCase{80, "QUATRE-VINGT DINARS ALGERIEN "},
        WordsCase{81, "QUATRE-VINGT ET UN DINARS ALGERIEN "},
        WordsCase{91, "QUATRE-VINGT ET ONZE DINARS ALGERIEN "},
        // Tens and units joined by a hyphen.
        WordsCase{97, "QUATRE-VINGT-DIX-SEPT DINARS ALGERIEN "},
        WordsCase{54, "CINQUANTE-QUATRE DINARS ALGERIEN "}, WordsCase{72, "SOIXANTE-DOUZE DINARS ALGERIEN "},
        WordsCase{70, "SOIXANTE-DIX DINARS ALGERIEN "},
        WordsCase{22054, "VINGT-DEUX MILLE CINQUANTE-QUATRE DINARS ALGERIEN "},
        WordsCase{1250.5, "MILLE DEUX CENT CINQUANTE DINARS ALGERIEN 50 CTS"},
        WordsCase{123456789.12, "CENT VINGT-TROIS MILLION QUATRE CENT CINQUANTE-SIX MILLE SEPT CENT "
                                "QUATRE-VINGT-NEUF DINARS ALGERIEN 12 CTS"},
        WordsCase{0.05, "ZERO DINARS ALGERIEN 05 CTS"},
        // 12.5 and 37.5 cents: halves go to the even cent.
        WordsCase{0.125, "ZERO DINARS ALGERIEN 12 CTS"}, WordsCase{0.375, "ZERO DINARS ALGERIEN 38 CTS"},
        // Cents that round up to a whole unit carry into the units.
        WordsCase{1.999, "DEUX DINARS ALGERIEN "}, WordsCase{99.996, "CENT DINARS ALGERIEN "}));

// A currency text without its trailing blank, as a print model may give it: the cents stand
// apart from it all the same, and nothing is added when there are none.
TEST(AmountToWords, ACurrencyWithoutItsBlankStillSeparatesTheCents) {
    EXPECT_EQ(AmountToWords(3420.9, QStringLiteral("DINARS ALGERIENS")),
              QStringLiteral("TROIS MILLE QUATRE CENT VINGT DINARS ALGERIENS 90 CTS"));
    EXPECT_EQ(AmountToWords(20, QStringLiteral("DINARS ALGERIENS")),
              QStringLiteral("VINGT DINARS ALGERIENS"));
    // With no currency at all, exactly one blank parts the units from the cents.
    EXPECT_EQ(AmountToWords(0.5, QString()), QStringLiteral("ZERO 50 CTS"));
}

// The first pair is the input; whole and remainder are the expected output arguments, and result
// is the expected return value.
struct SplitCase {
    double quantity, unitSize;
    double whole, remainder, result;
};
void PrintTo(const SplitCase &c, std::ostream *os) {
    *os << c.quantity << " by " << c.unitSize;
}

class SplitQuantityTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitQuantityTable, GivesWholePackagesAndUnitsLeft) {
    const SplitCase c = GetParam();
    // Starting from -1 shows that the function really writes its outputs in the rows that expect
    // 0.
    double whole = -1, remainder = -1;
    const double result = SplitQuantity(c.quantity, c.unitSize, whole, remainder);
    EXPECT_DOUBLE_EQ(whole, c.whole);
    EXPECT_DOUBLE_EQ(remainder, c.remainder);
    EXPECT_DOUBLE_EQ(result, c.result);
}

// 25 by 12 gives 2 packages and 1 unit left. A unit size of 0 divides nothing and returns the
// quantity, here 7; a unit size of 1 keeps the fraction in whole and returns 7.5. In the other
// rows the return value equals the remainder. In binary 0.3 / 0.1 falls just under 3, so plain
// truncation would give 2 packages instead of 3. Negative quantities truncate toward zero: -25
// gives -2 and -1.
INSTANTIATE_TEST_SUITE_P(Table, SplitQuantityTable,
                         ::testing::Values(SplitCase{25, 12, 2, 1, 1}, SplitCase{2.5, 0.5, 5, 0, 0},
                                           SplitCase{7, 0, 0, 0, 7}, SplitCase{7.5, 1, 7.5, 0, 7.5},
                                           SplitCase{10, 3, 3, 1, 1}, SplitCase{1.75, 0.5, 3, 0.25, 0.25},
                                           SplitCase{0.3, 0.1, 3, 0, 0}, SplitCase{24, 12, 2, 0, 0},
                                           SplitCase{5, 12, 0, 5, 5}, SplitCase{-25, 12, -2, -1, -1}));

TEST(IntegerKvor, AbsentValueComparesAsZeroExceptGreaterOrEqual) {
    // An absent value equals 0, yet >= 0 is false, so >= cannot be rewritten as "greater or equal"
    // built from the other two operators.
    TIntegerKvor absent;
    EXPECT_FALSE(absent.HasValue());
    EXPECT_TRUE(absent == 0);
    EXPECT_FALSE(absent >= 0);
    EXPECT_FALSE(absent > 0);
    EXPECT_TRUE(absent == TIntegerKvor());

    TIntegerKvor five = 5;
    EXPECT_TRUE(five.HasValue());
    EXPECT_EQ(int32_t(five), 5);
    EXPECT_TRUE(five >= 5);
    EXPECT_TRUE(five > 4);
    EXPECT_TRUE(five != absent);
    EXPECT_EQ(five + TIntegerKvor(3), 8);
    // In a sum an absent operand counts as 0 and the result is still 5.
    EXPECT_EQ(five + absent, 5);

    TIntegerKvor zero = 0;
    EXPECT_TRUE(zero != absent) << "a present 0 is not an absent value";
    EXPECT_TRUE(zero >= 0);
    // Clearing drops the number as well as the presence: the conversion gives 0 afterwards, not
    // the old 5.
    five.ClearValue();
    EXPECT_TRUE(five == absent);
    EXPECT_EQ(int32_t(five), 0);
}

TEST(CoreHelpers, TextsForSqlAndDisplay) {
    EXPECT_EQ(IntArrayToSqlList({1, 2, 3}), QStringLiteral("(1,2,3)"));
    EXPECT_EQ(IntArrayToSqlList({7}), QStringLiteral("(7)"));
    // An empty list gives an empty text, not "()", so a caller has to handle that case before
    // building an IN clause.
    EXPECT_EQ(IntArrayToSqlList({}), QString());

    // The settings are shared through a reference, hence the copy by value. The checks in between
    // are EXPECT, which do not leave the test, so the restore is reached even when one fails.
    TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    // SQL text keeps the point although the separator is now a comma. Whole numbers carry no
    // decimals; others are rounded to two, 1234.567 giving 1234.57.
    EXPECT_EQ(FloatToSqlText(12), QStringLiteral("12"));
    EXPECT_EQ(FloatToSqlText(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(FloatToSqlText(1234.567), QStringLiteral("1234.57"));
    EXPECT_EQ(FloatToSqlText(-0.25), QStringLiteral("-0.25"));
    FormatSettings() = saved;

    // The first letter goes to upper case and the rest to lower case, accented letters included.
    EXPECT_EQ(CapitalizeText(QStringLiteral("éTÉ ALGÉRIEN")), QStringLiteral("Été algérien"));
    EXPECT_EQ(CapitalizeText(QString()), QString());
}

TEST(CoreHelpers, EndOfDayIncludesTheLastSecondWhole) {
    // The whole last second of the day is inside the period: 23:59:59.999, not .099.
    const TDateTime end = VarToEndOfDay(QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(end, DateTime::EncodeDateTime(2024, 3, 5, 23, 59, 59, 999));
    // A day has 86400000 ms, so its last one is number 86399999.
    EXPECT_EQ(MillisecondsOfDay(end), 86399999);
    EXPECT_GT(end, DateTime::EncodeDateTime(2024, 3, 5, 23, 59, 59, 500));

    // A date-time at midnight counts as a bare date and is moved to the end of its day; with any
    // other time, as 10:00 below, it is kept as it is.
    EXPECT_DOUBLE_EQ(VarToEndOfDay(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
                     DateTime::EncodeDateTime(2024, 3, 5, 23, 59, 59, 999));
    const QDateTime ten(QDate(2024, 3, 5), QTime(10, 0));
    EXPECT_DOUBLE_EQ(VarToEndOfDay(ten), DateTime::EncodeDateTime(2024, 3, 5, 10, 0, 0));
    // Null falls back to the end of today, and so does a text, even one that looks like a date.
    EXPECT_DOUBLE_EQ(VarToEndOfDay(QVariant()), EndOfDay(DateTime::Today()));
    EXPECT_DOUBLE_EQ(VarToEndOfDay(QStringLiteral("05/03/2024")), EndOfDay(DateTime::Today()));

    // 3600000 + 120000 + 3000 + 4 = 3723004.
    EXPECT_EQ(MillisecondsOfDay(DateTime::EncodeDateTime(2024, 1, 1, 1, 2, 3, 4)), 3723004);
}

TEST(CoreHelpers, VariantsWithDefaults) {
    TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_DOUBLE_EQ(VarToFloatDef(QVariant(), 9), 9);
    EXPECT_DOUBLE_EQ(VarToFloatDef(QStringLiteral(" 12,5 "), 9), 12.5);
    EXPECT_DOUBLE_EQ(VarToFloatDef(QStringLiteral("abc"), 9), 9);
    EXPECT_DOUBLE_EQ(VarToFloatDef(3, 9), 3);
    EXPECT_EQ(VarToIntDef(QStringLiteral("17"), -1), 17);
    // Both halves land on the even integer: 2.5 gives 2 here and 3.5 gives 4 below.
    EXPECT_EQ(VarToIntDef(QStringLiteral("2,5"), -1), 2);
    EXPECT_EQ(VarToIntDef(QStringLiteral("x"), -1), -1);
    EXPECT_EQ(VarToIntDef(3.5, -1), 4);
    EXPECT_EQ(VarToIntDef(QVariant(), -1), -1);
    // 1e12 is beyond the 32-bit range, so the default comes back rather than a wrapped number.
    EXPECT_EQ(VarToIntDef(1e12, -1), -1);
    FormatSettings() = saved;

    EXPECT_TRUE(VarToBoolDef(QStringLiteral("True"), false));
    // Each default here is the opposite of the expected value where the input is understood, so
    // the result cannot come from the default by chance. Text that is not understood and null give
    // the default back.
    EXPECT_FALSE(VarToBoolDef(QStringLiteral("0"), true));
    EXPECT_TRUE(VarToBoolDef(QStringLiteral("peut-être"), true));
    EXPECT_FALSE(VarToBoolDef(QVariant(), false));
    EXPECT_TRUE(VarToBoolDef(2, false));
}

} // namespace
