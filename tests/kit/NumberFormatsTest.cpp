/*
 * Checks how numbers become text, from single masks up to whole grid columns. FormatFloat applies
 * a mask to a value, while other functions choose that mask from a column's name and caption or
 * build it from the currency settings. Text that already holds a number has its own formatter,
 * which the column handlers reuse. The last tests set columns up first and then apply the formats,
 * since the result depends on the editor kind, caption and summaries present at that moment. Most
 * expectations use the fixed settings of Fr(), so they do not depend on the machine's locale.
 */
#include "kit/Kv7NumberFormats.h"
#include "platform/FormatFloat.h"
#include "platform/grid/GridTableView.h"

#include <gtest/gtest.h>

namespace {

// The locale of the examples: blank thousands, decimal comma, "DA" after the amount.
TFormatSettings Fr() {
    TFormatSettings fs;
    fs.ThousandSeparator = QLatin1Char(' ');
    fs.DecimalSeparator = QLatin1Char(',');
    fs.CurrencyString = QStringLiteral("DA");
    // With these two codes the symbol follows the amount after a blank, and a negative amount
    // takes a leading minus: -1 500,00 DA.
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    return fs;
}

struct MaskCase {
    const char *mask;
    double value;
    const char *expected;
};
void PrintTo(const MaskCase &c, std::ostream *os) {
    *os << c.mask << " @ " << c.value;
}

class Mask : public ::testing::TestWithParam<MaskCase> {};
TEST_P(Mask, FormatsLikeTheGridMasks) {
    const MaskCase c = GetParam();
    // Masks and results hold accented letters, so both sides are read as UTF-8.
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value, Fr()), QString::fromUtf8(c.expected));
}
// Rounding comes before the choice of sign and section: -0.004 loses its minus, and 0.001 takes
// the third section because it rounds to 0.00. The double nearest 2.675 lies slightly below it, so
// it is first brought to 15 significant digits; rounding the raw value would give 2,67. A # prints
// no digit for a zero, hence the empty text for 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Mask,
    ::testing::Values(
        MaskCase{"#,0.00", 1234567.891, "1 234 567,89"}, MaskCase{"#,0.00", -0.004, "0,00"},
        MaskCase{"#,0.00", 2.675, "2,68"}, // 15 digits, halves away from zero
        MaskCase{"#,0.00", -1234.5, "-1 234,50"}, MaskCase{"#,0.###", 12.5, "12,5"},
        MaskCase{"#,0.###", 3, "3"}, MaskCase{"#,0.###", 0.12345, "0,123"},
        MaskCase{"#,0.####", 19.25, "19,25"}, MaskCase{"0", 2024, "2024"}, MaskCase{"#,0", 2024, "2 024"},
        MaskCase{"#,0", 999.5, "1 000"}, MaskCase{"#,0.00%", 12.5, "12,50%"},
        MaskCase{"#,0.00' DA';-#,0.00' DA'", -1500, "-1 500,00 DA"},
        MaskCase{"#,##0' DA';-#,##0' DA'", 1500.4, "1 500 DA"},
        MaskCase{"#,0.00;(#,0.00);'zéro'", 0.001, "zéro"}, MaskCase{"#,0.00;(#,0.00)", -5, "(5,00)"},
        MaskCase{"#,0.00###", 100.02, "100,02"}, MaskCase{"#,0.00###", 0.123456, "0,12346"},
        MaskCase{"0.00E+00", 12345, "1,23E+04"}, MaskCase{"#", 0, ""}, MaskCase{"00000", 42, "00042"},
        // Each mask read once serves every value after it: the same masks again.
        MaskCase{"#,0.00", 0.005, "0,01"}, MaskCase{"#,0.00", -999999999.995, "-1 000 000 000,00"},
        MaskCase{"#,0.00;(#,0.00);'zéro'", -0.001, "zéro"},
        MaskCase{"#,0.00;(#,0.00);'zéro'", 1234.5, "1 234,50"}, MaskCase{"0.00E+00", 0.00012345, "1,23E-04"},
        MaskCase{"#,0.###", 1e20, "100 000 000 000 000 000 000"}));

struct NameCase {
    const char *name;
    const char *caption;
    bool integer; // int column (year rule) or float column
    const char *format;
};
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name << " / " << c.caption;
}

class ColumnName : public ::testing::TestWithParam<NameCase> {};
TEST_P(ColumnName, ChoosesTheFormatOfTheColumn) {
    const NameCase c = GetParam();
    const QString n = QString::fromUtf8(c.name), cap = QString::fromUtf8(c.caption);
    // The flag selects the function under test, since the year rule belongs to integer columns.
    EXPECT_EQ(c.integer ? FormatEntierColonne(n, cap) : FormatFlottantColonne(n, cap),
              QString::fromUtf8(c.format));
}
// A year is shown without thousands, 2024 and not 2 024. The field name matches in either case and
// may continue after an underscore, but ANNEES is not a year; the caption matches ANNÉE in
// capitals and not Année. When a caption holds both Qté and prix, the two decimals of a price win.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnName,
    ::testing::Values(NameCase{"PRIXVENTE", "", false, "#,0.00"}, NameCase{"QTESTOCK", "", false, "#,0.###"},
                      NameCase{"TAUXTVA", "", false, "#,0.####"}, NameCase{"LATITUDE", "", false, "#,0.00"},
                      NameCase{"X", "Durée (J)", false, "#,0.###"},
                      NameCase{"X", "ST rayon", false, "#,0.###"}, NameCase{"X", "Stock", false, "#,0.###"},
                      NameCase{"X", "Prévu", false, "#,0.00"}, NameCase{"X", "Remise (%)", false, "#,0.####"},
                      NameCase{"poids_net", "", false, "#,0.00"}, NameCase{"duree", "", false, "#,0.###"},
                      NameCase{"X", "Quantité vendue", false, "#,0.###"},
                      NameCase{"X", "Qté prix", false, "#,0.00"}, NameCase{"ANNEE_EXERCICE", "", true, "0"},
                      NameCase{"annee", "", true, "0"}, NameCase{"X", "ANNÉE", true, "0"},
                      NameCase{"X", "Année", true, "#,0"}, NameCase{"NB", "", true, "#,0"},
                      NameCase{"ANNEES", "", true, "#,0"}));

TEST(NumberFormats, PercentagePredicate) {
    // One sign is enough: a percent sign in the format, one in the caption, or a known field name
    // in either case. MARGE alone is not such a name.
    EXPECT_TRUE(EstChampPourcentage("X", "", "#,0.00%"));
    EXPECT_TRUE(EstChampPourcentage("X", "Marge %", ""));
    EXPECT_TRUE(EstChampPourcentage("margebenef", "", ""));
    EXPECT_FALSE(EstChampPourcentage("MARGE", "Marge", "#,0.00"));
}

TEST(NumberFormats, NumberTexts) {
    const TFormatSettings fs = Fr();
    // The decimal count is a minimum, not a rounding: 12.3456 with 2 keeps four decimals, and
    // 12.50 with 0 loses just its last zero. Point and comma are both accepted as input. Text that
    // is not a number, such as 1.2.3 or a lone minus, comes back unchanged, including its leading
    // blank.
    struct Case {
        const char *in;
        int dec;
        const char *out;
    } cases[] = {{"123456789.5", 2, "123 456 789,50"},
                 {"-0.000", 2, "0,00"},
                 {"0012", 0, "12"},
                 {"12.3456", 2, "12,3456"},
                 {"12.50", 0, "12,5"},
                 {"1.2.3", 2, "1.2.3"},
                 {"12a", 2, "12a"},
                 {"", 2, ""},
                 {" -", 2, " -"},
                 {",5", 2, "0,50"},
                 {"+7", 1, "7,0"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormaterTexteNombre(QString::fromUtf8(c.in), c.dec, fs), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(FormaterTexteMontant("-1500", 2, fs), QStringLiteral("-1 500,00 DA"));
    EXPECT_EQ(FormaterTexteMontant("", 2, fs), QString());
    // The amount rounds to zero, so no minus may remain in front of it.
    EXPECT_EQ(FormaterMontant(-1e-13, 2, fs), QStringLiteral("0,00 DA"));
    EXPECT_EQ(FormaterMontant(1234.5, 2, fs), QStringLiteral("1 234,50 DA"));
}

TEST(NumberFormats, CurrencyMasksAndSymbolRemoval) {
    TFormatSettings fs = Fr();
    EXPECT_EQ(FormatMonetaire(2, fs), QStringLiteral("#,0.00' DA';-#,0.00' DA'"));
    // Without decimals the mask is written #,##0 and not #,0, which matters wherever masks are
    // compared as text.
    EXPECT_EQ(FormatMonetaire(0, fs), QStringLiteral("#,##0' DA';-#,##0' DA'"));
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    EXPECT_EQ(FormatMonetaire(2, fs), QStringLiteral("'DA'#,0.00;('DA'#,0.00)"));
    fs.CurrencyFormat = 2;
    // A code outside the known range falls back to a minus in front of the positive mask.
    fs.NegCurrFormat = 99;
    EXPECT_EQ(FormatMonetaire(1, fs), QStringLiteral("'DA '#,0.0;-'DA '#,0.0"));
    // The symbol stands between quotes in the mask, so a quote inside it must be doubled or it
    // would end the literal early.
    fs.CurrencyString = QStringLiteral("O'K");
    fs.CurrencyFormat = 1;
    EXPECT_EQ(FormatMonetaire(2, fs).section(';', 0, 0), QStringLiteral("#,0.00'O''K'"));
    // An empty symbol leaves no empty quotes and no blank behind.
    fs.CurrencyString.clear();
    EXPECT_EQ(FormatMonetaire(2, fs), QStringLiteral("#,0.00;-#,0.00"));

    // The blank before the symbol goes with it. The euro sign and dzd are removed too, although
    // the settings name DA, so removal is not limited to the current symbol.
    EXPECT_EQ(RetirerSymboleMonetaire("#,0.00 DA", Fr()), QStringLiteral("#,0.00"));
    EXPECT_EQ(RetirerSymboleMonetaire(QStringLiteral("#,0.00 €"), Fr()), QStringLiteral("#,0.00"));
    EXPECT_EQ(RetirerSymboleMonetaire("#,0.00 dzd", Fr()), QStringLiteral("#,0.00"));
    EXPECT_EQ(RetirerSymboleMonetaire("", Fr()), QString());
}

TEST(NumberFormats, CurrencyColumnsAndSummaries) {
    TGridTableView view;
    // No display format of its own, so the percent sign in the caption gives it the standard
    // percentage mask. The next column has its own format, which is kept apart from the symbol.
    TGridColumn *pct = view.CreateColumn();
    pct->SetEditorKind(TGridEditorKind::Currency);
    pct->SetCaption("Taux %");
    TGridColumn *pctOwn = view.CreateColumn();
    pctOwn->SetEditorKind(TGridEditorKind::Currency);
    pctOwn->SetCaption("Marge %");
    pctOwn->SetDisplayFormat("0.0% DA");
    TGridColumn *amount = view.CreateColumn();
    amount->SetName("viewMONTANT");
    amount->SetEditorKind(TGridEditorKind::Currency);
    amount->SetDisplayFormat("#,0.00 DA");
    amount->SetFooterSummary(TGridSummaryKind::Sum, "#,0.00 DA");
    // A count is not an amount, so its format must survive although the column is a currency.
    amount->SetGroupFooterSummary(TGridSummaryKind::Count, "0");
    TGridColumn *calc = view.CreateColumn();
    calc->SetEditorKind(TGridEditorKind::Calc);
    calc->SetDisplayFormat("#,0.000 DA");
    // Takes the column's format after the symbol has been removed, not the text set above.
    calc->SetFooterSummary(TGridSummaryKind::Max);

    AppliquerFormatsVue(&view);
    EXPECT_EQ(pct->DisplayFormat(), QStringLiteral("#,0.00%"));
    EXPECT_EQ(pctOwn->DisplayFormat(), QStringLiteral("0.0%"));
    EXPECT_EQ(amount->DisplayFormat(), QStringLiteral("#,0.00"));
    EXPECT_EQ(amount->FooterFormat(), QStringLiteral("#,0.00"));
    EXPECT_EQ(amount->GroupFooterFormat(), QStringLiteral("0")) << "a count keeps its format";
    EXPECT_EQ(calc->DisplayFormat(), QStringLiteral("#,0.000"));
    EXPECT_EQ(calc->FooterFormat(), QStringLiteral("#,0.000"))
        << "an empty summary format takes the column's";
}

TEST(NumberFormats, NumberAndTextColumns) {
    TGridTableView view;
    TGridColumn *c = view.CreateColumn();
    c->SetEditorKind(TGridEditorKind::Calc);
    AppliquerFormatNombreColonne(c, 1);
    EXPECT_EQ(c->EditorKind(), TGridEditorKind::Text);
    EXPECT_EQ(c->Alignment(), TGridAlign::Right);
    // Here 1 stands for two decimals and 0 for none. Both sides use the default settings, so the
    // check holds under any locale.
    EXPECT_EQ(c->DisplayText(QStringLiteral("1234.5"), 0), FormaterTexteNombre("1234.5", 2));
    // The second call has to replace the display handler of the first, otherwise two decimals
    // would still appear.
    AppliquerFormatNombreColonne(c, 0);
    EXPECT_EQ(c->DisplayText(QStringLiteral("1234.50"), 0), FormaterTexteNombre("1234.50", 0));
    AppliquerFormatTexteColonne(c);
    // The handler must be cleared as well as the alignment; left in place, it would go on
    // reformatting the text.
    EXPECT_FALSE(c->OnGetDisplayText());
    EXPECT_EQ(c->Alignment(), TGridAlign::Left);
    EXPECT_EQ(c->DisplayText(QStringLiteral("1234.50"), 0), QStringLiteral("1234.50"));
}

} // namespace
