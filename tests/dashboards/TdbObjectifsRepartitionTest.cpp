// How the objectives window reads a cell, totals a line and spreads a typed yearly total: by the
// months already typed, in ten-thousandths, each month to the hundredth (halves to even) and
// December taking what rounding left, so that the twelve months always add up to the total.

#include "dashboards/editors/ListeObjectifs.h"

#include <gtest/gtest.h>

namespace {

TMoisObjectifs MoisRepartitionTest(std::initializer_list<std::pair<int, double>> AValeurs) {
    TMoisObjectifs m;
    for (const auto &[mois, v] : AValeurs)
        m[std::size_t(mois - 1)] = v;
    return m;
}

// The spread a user gets when the line holds AAvant: by its positive months, else equally.
TMoisObjectifs RepartirCommeLaFenetre(double ATotal, const TMoisObjectifs &AAvant) {
    std::array<double, 12> poids{};
    int64_t somme = PoidsObjectifs(AAvant, poids);
    if (somme < 1) {
        poids.fill(1.0);
        somme = 120000;
    }
    return RepartirObjectifs(ATotal, poids, somme);
}

std::string TexteMoisTest(const TMoisObjectifs &AMois) {
    std::string t;
    for (const std::optional<double> &m : AMois)
        t += (m ? QString::number(*m, 'f', 2).toStdString() : std::string("-")) + " ";
    return t;
}

TEST(TdbObjectifsRepartition, ATypedTotalIsSpreadToTheHundredthAndDecemberTakesTheRest) {
    const struct {
        const char *nom;
        double total;
        TMoisObjectifs avant;
        const char *attendu;
    } cas[] = {
        {"1200 on an empty line",
         1200,
         {},
         "100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 "},
        {"1000 on an empty line",
         1000,
         {},
         "83.33 83.33 83.33 83.33 83.33 83.33 83.33 83.33 83.33 83.33 83.33 83.37 "},
        {"by January and March", 2000, MoisRepartitionTest({{1, 100}, {3, 300}}),
         "500.00 0.00 1500.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 "},
        {"a negative month weighs nothing", 1200, MoisRepartitionTest({{2, -50}}),
         "100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 "},
        {"December only", 99.99, MoisRepartitionTest({{12, 1}}),
         "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 99.99 "},
        {"a negative total",
         -120,
         {},
         "-10.00 -10.00 -10.00 -10.00 -10.00 -10.00 -10.00 -10.00 -10.00 -10.00 "
         "-10.00 -10.00 "},
        // 0.125 a month: the halves go to the even hundredth, December gathers the difference
        {"halves to even", 1.5, {}, "0.12 0.12 0.12 0.12 0.12 0.12 0.12 0.12 0.12 0.12 0.12 0.18 "},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const TMoisObjectifs r = RepartirCommeLaFenetre(c.total, c.avant);
        EXPECT_EQ(TexteMoisTest(r), c.attendu);
        EXPECT_DOUBLE_EQ(*TotalObjectifs(r), c.total) << "the months add up to the total";
    }
}

TEST(TdbObjectifsRepartition, ArrondiObjectifGoesToTheEvenHundredthOnAHalf) {
    const struct {
        double valeur, attendu;
    } cas[] = {{0.125, 0.12},   {0.135, 0.14}, {2.675, 2.68}, {83.3333, 83.33},
               {-0.125, -0.12}, {1.005, 1.0},  {10.0, 10.0}};
    for (const auto &c : cas)
        EXPECT_DOUBLE_EQ(ArrondiObjectif(c.valeur), c.attendu) << c.valeur;
}

TEST(TdbObjectifsRepartition, CellsAndTotals) {
    EXPECT_FALSE(ValeurObjectif(QVariant()));
    EXPECT_FALSE(ValeurObjectif(QStringLiteral("   ")));
    EXPECT_EQ(ValeurObjectif(QStringLiteral(" 12,5 ")), 12.5) << "a comma is a decimal separator";
    EXPECT_EQ(ValeurObjectif(0.0), 0.0) << "zero is an objective";
    EXPECT_FALSE(TotalObjectifs(TMoisObjectifs()));
    EXPECT_EQ(TotalObjectifs(MoisRepartitionTest({{1, 0.1}, {2, 0.2}})), 0.3);
    std::array<double, 12> poids{};
    EXPECT_EQ(PoidsObjectifs(MoisRepartitionTest({{1, 0.00004}, {5, -3}}), poids), 0)
        << "a weight below a ten-thousandth counts nothing";
}

} // namespace
