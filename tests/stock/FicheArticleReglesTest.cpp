// The article record's rules that need no window: what each article kind shows, where a scanned
// barcode goes, how the initial stock's quantity, average cost and value follow each other, and
// how a sale price follows its calculation mode.
#include "stock/FicheArticleRegles.h"

#include <gtest/gtest.h>

namespace {

// One article kind and the parts it is expected to show. The flags are given by position in the
// table, so their order here must not change.
struct VisibiliteCase {
    int typex;
    bool achat, vente, stock, tarifs, mesures;
};

TEST(VisibiliteParType, EachKindShowsItsParts) {
    // Kinds 5 and 6 show the purchase VAT alone, and kinds 15 and 0 show nothing.
    const VisibiliteCase cases[] = {
        {1, false, true, true, true, true},      {2, true, true, true, true, true},
        {3, true, true, true, true, true},       {4, true, false, true, false, true},
        {5, true, false, false, false, false},   {6, true, false, false, false, false},
        {7, false, true, false, true, false},    {8, true, true, true, true, false},
        {9, false, true, false, true, false},    {10, false, true, false, true, true},
        {15, false, false, false, false, false}, {16, false, true, true, true, true},
        {0, false, false, false, false, false}};
    for (const VisibiliteCase &c : cases) {
        const TVisibiliteArticle v = VisibiliteParType(c.typex);
        EXPECT_EQ(v.TvaAchat, c.achat) << c.typex;
        EXPECT_EQ(v.TvaVente, c.vente) << c.typex;
        // The VAT line is expected as soon as either VAT is shown: kind 4 has it through purchases
        // alone, kind 7 through sales alone.
        EXPECT_EQ(v.LigneTva(), c.achat || c.vente) << c.typex;
        EXPECT_EQ(v.OngletStock, c.stock) << c.typex;
        EXPECT_EQ(v.Tarifs, c.tarifs) << c.typex;
        EXPECT_EQ(v.Mesures, c.mesures) << c.typex;
    }
}

// FormatCodeEffectif trims the format and falls back to "PR#####" when nothing is left.
// FormatCodeUtilisable makes no such fallback: it refuses an empty format and one without a '#',
// such as "ARTICLE".
TEST(FormatCode, EmptyFormatCountsAsPrButCannotReplaceATypedCode) {
    EXPECT_EQ(FormatCodeEffectif(QStringLiteral("  ")), QStringLiteral("PR#####"));
    EXPECT_EQ(FormatCodeEffectif(QStringLiteral(" AR### ")), QStringLiteral("AR###"));
    EXPECT_FALSE(FormatCodeUtilisable(QString()));
    EXPECT_FALSE(FormatCodeUtilisable(QStringLiteral("ARTICLE")));
    EXPECT_TRUE(FormatCodeUtilisable(QStringLiteral("AR###")));
}

// In focus, -1 means that no barcode field has the focus; in attendu, it means that the code goes
// nowhere.
struct EmplacementCase {
    const char *name;
    int focus;
    std::array<const char *, 4> codes;
    int attendu;
};

TEST(EmplacementCodeBarre, FocusedFieldElseFirstEmptyNeverADuplicate) {
    // The scanned code is "X" in every case. A focused field wins even when filled. Otherwise an
    // "X" already present stops the search, and a lower-case "x" does not count as the same code,
    // so "X" goes to field 1.
    const EmplacementCase cases[] = {
        {"focused field, even when filled", 2, {"A", "B", "C", "D"}, 2},
        {"no focus, unit empty", -1, {"", "", "", ""}, 0},
        {"no focus, first empty after filled ones", -1, {"A", "B", "", ""}, 2},
        {"same code already in an earlier field", -1, {"X", "", "", ""}, -1},
        {"all four full with other codes", -1, {"A", "B", "C", "D"}, -1},
        {"comparison is exact", -1, {"x", "", "", ""}, 1},
    };
    for (const EmplacementCase &c : cases) {
        std::array<QString, 4> codes;
        for (int i = 0; i < 4; ++i)
            codes[size_t(i)] = QString::fromLatin1(c.codes[size_t(i)]);
        EXPECT_EQ(EmplacementCodeBarre(c.focus, codes, QStringLiteral("X")), c.attendu) << c.name;
    }
}

struct SaisieCase {
    const char *name;
    TStockInitial avant;
    TChampStockInitial champ;
    TStockInitial apres;
};

TEST(SaisieStockInitial, QuantityCostAndValueFollowEachOther) {
    using C = TChampStockInitial;
    // Each line holds stock, cump and value before and after one entry. With 1500 for 10 the cump
    // is 1500 / 10 = 150; with 5 at 20 the value is 5 x 20 = 100. On stock 0 nothing is divided: a
    // typed value sets the cump to 0.
    const SaisieCase cases[] = {
        {"stock 10 with value 1500 gives cump 150", {10, 0, 1500}, C::Stock, {10, 150, 1500}},
        {"value 1500 on stock 10 gives cump 150", {10, 0, 1500}, C::Valeur, {10, 150, 1500}},
        {"cump 20 on stock 0 leaves the value", {0, 20, 0}, C::Cump, {0, 20, 0}},
        {"then stock 5 gives value 100", {5, 20, 0}, C::Stock, {5, 20, 100}},
        {"value on stock 0 sets cump 0", {0, 20, 700}, C::Valeur, {0, 0, 700}},
        {"cump on stock 4 gives the value", {4, 2.5, 0}, C::Cump, {4, 2.5, 10}},
        {"stock 0 changes nothing", {0, 20, 50}, C::Stock, {0, 20, 50}},
    };
    for (const SaisieCase &c : cases) {
        // The rule changes the row in place, so it works on a copy and the case stays as written.
        TStockInitial l = c.avant;
        AppliquerSaisieStockInitial(c.champ, l);
        EXPECT_DOUBLE_EQ(l.Stock, c.apres.Stock) << c.name;
        EXPECT_DOUBLE_EQ(l.Cump, c.apres.Cump) << c.name;
        EXPECT_DOUBLE_EQ(l.Valeur, c.apres.Valeur) << c.name;
    }
}

TEST(ModeCalcul, LeadingDigitOfTheTextElseManual) {
    EXPECT_EQ(ModeCalculDeTexte(QStringLiteral("2.-Mode calcul avec marge au prix achat")), 2);
    EXPECT_EQ(ModeCalculDeTexte(QStringLiteral("Mode")), 0);
    EXPECT_EQ(ModeCalculDeTexte(QString()), 0);
    // Modes 0 to 3 must survive the trip to text and back. A number outside them, such as 7, gets
    // the text of the manual mode.
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(ModeCalculDeTexte(TexteModeCalcul(m)), m);
    EXPECT_EQ(TexteModeCalcul(7), QStringLiteral("0.-Mode Manuel"));
}

TEST(CoutDeBase, FocusedRowElseFirstNonZeroOfTheModesColumn) {
    // Columns are cump, P.U.A and C.U.A, for modes 1, 2 and 3. Mode 1 on row 0 meets a 0 and takes
    // the first non-zero of its column, 120; on row 2 it keeps that row's 130. A focus of -1 goes
    // straight to the search, so mode 3 gives 95.
    const std::vector<TCoutsStock> rows = {{0, 80, 0}, {120, 90, 95}, {130, 0, 97}};
    EXPECT_DOUBLE_EQ(CoutDeBase(1, 0, rows), 120) << "focused cump 0: the first non-zero";
    EXPECT_DOUBLE_EQ(CoutDeBase(1, 2, rows), 130);
    EXPECT_DOUBLE_EQ(CoutDeBase(2, 2, rows), 80) << "focused P.U.A 0: the first non-zero";
    EXPECT_DOUBLE_EQ(CoutDeBase(3, -1, rows), 95);
    EXPECT_DOUBLE_EQ(CoutDeBase(0, 1, rows), 0) << "manual mode has no base";
    EXPECT_DOUBLE_EQ(CoutDeBase(1, -1, {}), 0) << "no stock rows";
    EXPECT_DOUBLE_EQ(CoutDeBase(1, 0, {{0, 0, 0}}), 0);
}

TEST(CalculerPrix, MarginOverTheBaseThenVat) {
    double ht = 7, ttc = 8;
    // 120 with a margin of 25 % is 150, and 150 with 19 % VAT is 178.5.
    ASSERT_TRUE(CalculerPrix(120, 25, 19, ht, ttc));
    EXPECT_DOUBLE_EQ(ht, 150);
    EXPECT_DOUBLE_EQ(ttc, 178.5);
    // The odd starting values show that a base of 0 returns false and leaves both prices alone,
    // rather than setting them to 0.
    ht = 7, ttc = 8;
    EXPECT_FALSE(CalculerPrix(0, 25, 19, ht, ttc));
    EXPECT_EQ(ht, 7);
    EXPECT_EQ(ttc, 8);
    EXPECT_DOUBLE_EQ(PrixHtDeTtc(PrixTtcDeHt(100, 19), 19), 100);
}

} // namespace
