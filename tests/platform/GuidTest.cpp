/*
 * Checks the conversions between TGUID, its two text forms and QVariant. A table of spellings goes
 * through TryTextToGuid, which reports success and fills an out value, while the plain tests cover
 * the calls that return an empty or fallback GUID instead of failing. Round trips tie the
 * formatting functions to the parser, so a change to either side shows up here.
 */
#include "platform/Guid.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *text;
    bool ok;
};

// GoogleTest finds this by argument-dependent lookup and prints the case as its text instead of as
// raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class GuidParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GuidParse, AcceptsOnlyThirtyTwoDigitsAmongSeparators) {
    const ParseCase c = GetParam();
    TGUID g;
    // A marker value: if a refused text had been written even partly into g, D1 would no longer
    // match.
    g.D1 = 0xDEADBEEF;
    EXPECT_EQ(TryTextToGuid(QString::fromUtf8(c.text), g), c.ok) << c.text;
    // The accepted spellings in the table denote the same GUID, so one expected text serves them.
    if (c.ok)
        EXPECT_EQ(GuidToText(g), QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    else
        EXPECT_EQ(g.D1, 0xDEADBEEFu) << "out value must stay untouched on failure";
}

// Braces, hyphens and spaces are skipped wherever they stand, so even reversed braces pass; what
// counts is 32 hexadecimal digits. An underscore is not a separator, and an accented letter is
// refused like any other non-digit.
INSTANTIATE_TEST_SUITE_P(
    Table, GuidParse,
    ::testing::Values(ParseCase{"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
                      ParseCase{"01234567-89ab-cdef-0123-456789abcdef", true},
                      ParseCase{"0123456789abcdef0123456789abcdef", true},
                      ParseCase{"  {0123 4567-89ab-cdef-0123-456789abcdef}  ", true},
                      ParseCase{"}0123456789abcdef0123456789abcdef{", true},
                      ParseCase{"0123456789abcdef0123456789abcde", false},   // 31 digits
                      ParseCase{"0123456789abcdef0123456789abcdef0", false}, // 33 digits
                      ParseCase{"0123456789abcdef0123456789abcdeg", false},  // letter beyond F
                      ParseCase{"01234567_89ab-cdef-0123-456789abcdef", false},
                      ParseCase{"0123456789abcdef0123456789abcdé", false}, ParseCase{"", false}));

TEST(Guid, TextFormsAndRoundTrip) {
    EXPECT_EQ(GuidToText(TGUID{}), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(TextToGuid(QStringLiteral("not a guid")).IsEmpty());

    const TGUID fallback = TGUID::New();
    EXPECT_EQ(TextToGuidDef(QStringLiteral("xyz"), fallback), fallback);

    for (int i = 0; i < 50; ++i) {
        const TGUID g = TGUID::New();
        EXPECT_FALSE(g.IsEmpty());
        EXPECT_EQ(TextToGuid(GuidToText(g)), g);
        EXPECT_EQ(TextToGuid(GUIDToString(g)), g);
    }
    const TGUID g = TextToGuid(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_EQ(GUIDToString(g), QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    // The first three fields are read as numbers, so the digits 01234567 give 0x01234567. D4 keeps
    // the last eight bytes in text order, from 01 to ef.
    EXPECT_EQ(g.D1, 0x01234567u);
    EXPECT_EQ(g.D2, 0x89abu);
    EXPECT_EQ(g.D3, 0xcdefu);
    EXPECT_EQ(g.D4[0], 0x01);
    EXPECT_EQ(g.D4[7], 0xef);
}

// Cells and fields hand GUIDs over as a TGUID, a QUuid or text in either form; anything else,
// null included, reads as the empty GUID.
TEST(Guid, FromAVariantOfEveryForm) {
    const TGUID g = TextToGuid(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_EQ(VarVersGuid(QVariant::fromValue(g)), g);
    EXPECT_EQ(VarVersGuid(QVariant(QUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}")))), g);
    EXPECT_EQ(VarVersGuid(QVariant(GUIDToString(g))), g);
    EXPECT_EQ(VarVersGuid(QVariant(GuidToText(g))), g);
    EXPECT_EQ(VarVersGuid(QVariant(QStringLiteral("  ") + GuidToText(g) + QStringLiteral(" "))), g);
    // Covers an invalid variant, a null and an empty string variant, text with too few digits, and
    // a number.
    for (const QVariant &v : {QVariant(), QVariant(QMetaType::fromType<QString>()), QVariant(QString()),
                              QVariant(QStringLiteral("ABC")), QVariant(42)})
        EXPECT_TRUE(VarVersGuid(v).IsEmpty()) << v.toString().toStdString();
}

} // namespace
