// The distribution of a document's linked charges over its stockable lines: charge totals from
// grid rows, line totals, and each line's share.

#include "framework/documents/engine/DistribCharge.h"
#include "framework/documents/engine/CalculDocument.h"
#include "tests/framework/CalculTestDoc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Doc : TDocCalculTest {
    TCalCulDistribCharge charges;

    explicit Doc(int32_t kind) : TDocCalculTest(kind) { ctx.Charges = &charges; }
    void Ajouter(double quantite, double prix, int32_t typeart = 2) { AjouterLigne(quantite, prix, typeart); }
    std::vector<double> Parts() {
        calc.calculVertical();
        std::vector<double> p;
        for (const TLigneCalcul &l : lignes)
            p.push_back(l.montantcharge);
        return p;
    }
};

TChargeGrille Ligne(double ht, const char *type, double tva = 0) {
    return {QVariant(ht), QVariant(tva), QString::fromUtf8(type)};
}

TEST(DistribCharge, SplitTextsByQuantityOrByValue) {
    struct Cas {
        const char *texte;
        bool parQuantite;
    } const cas[] = {{"O", true},  {"o", true}, {" true ", true}, {"1", true},  {"T", true},   {"TRUE", true},
                     {"N", false}, {"", false}, {"0", false},     {"F", false}, {"oui", false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(TCalCulDistribCharge::EstParQuantite(QString::fromUtf8(c.texte)), c.parQuantite);
        TCalCulDistribCharge d;
        d.CalCulChargesModule({Ligne(70, c.texte)}, 12);
        EXPECT_EQ(d.FMontantChargeQutAutre, c.parQuantite ? 70 : 0);
        EXPECT_EQ(d.FMontantChargeValAutre, c.parQuantite ? 0 : 70);
    }
}

TEST(DistribCharge, GridTotalsGoToTheirLinkType) {
    const std::vector<TChargeGrille> rows = {
        Ligne(100, "O", 19),
        Ligne(50, "N", 9.5),
        {QStringLiteral(" 25.5 "), QStringLiteral("x"), QStringLiteral("N")},
        {QVariant(), QVariant(), QStringLiteral("O")}};
    TCalCulDistribCharge d;
    d.CalCulChargesModule(rows, 10);
    EXPECT_DOUBLE_EQ(d.FTransitHt, 175.5);
    EXPECT_DOUBLE_EQ(d.FTransitTva, 28.5);
    EXPECT_DOUBLE_EQ(d.FMontantChargeQutTransit, 100);
    EXPECT_DOUBLE_EQ(d.FMontantChargeValTransit, 75.5);
    d.CalCulChargesModule(rows, 12);
    EXPECT_DOUBLE_EQ(d.FAutreHt, 175.5);
    EXPECT_DOUBLE_EQ(d.FTvaAutre, 28.5);
    EXPECT_DOUBLE_EQ(d.FMontantChargeQutAutre, 100);
    d.CalCulChargesModule(rows, 13);
    EXPECT_DOUBLE_EQ(d.FProduction, 175.5);
    EXPECT_DOUBLE_EQ(d.FTvaProduction, 28.5);
    EXPECT_DOUBLE_EQ(d.FMontantChargeValProduction, 75.5);
    // Customs receipts are all spread by value, whatever their rows say.
    d.CalCulChargesModule(rows, 11);
    EXPECT_DOUBLE_EQ(d.FQuittanceTaxe, 175.5);
    EXPECT_DOUBLE_EQ(d.FQuittanceTva, 28.5);
    EXPECT_DOUBLE_EQ(d.FMontantChargeD3, 175.5);

    // An unknown link type stores nothing; untouched link types keep their totals.
    d.CalCulChargesModule({Ligne(999, "O", 1)}, 14);
    EXPECT_DOUBLE_EQ(d.FTransitHt, 175.5);
    EXPECT_DOUBLE_EQ(d.FAutreHt, 175.5);
    EXPECT_DOUBLE_EQ(d.FProduction, 175.5);
    EXPECT_DOUBLE_EQ(d.FQuittanceTaxe, 175.5);
    // Removing the last charge of a grid empties its link type only.
    d.CalCulChargesModule({}, 12);
    EXPECT_EQ(d.FAutreHt, 0);
    EXPECT_EQ(d.FTvaAutre, 0);
    EXPECT_EQ(d.FMontantChargeQutAutre, 0);
    EXPECT_EQ(d.FMontantChargeValAutre, 0);
    EXPECT_DOUBLE_EQ(d.FTransitHt, 175.5);
}

TEST(DistribCharge, SharesByQuantityAndByValue) {
    struct Cas {
        const char *nom;
        const char *type;
        std::vector<double> attendu;
    } const cas[] = {
        // quantities 3, 1, 0 at prices 10, 50, 7: values 30, 50, 0
        {"by quantity", "O", {75, 25, 0}},
        {"by value", "N", {37.5, 62.5, 0}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(3);
        d.charges.CalCulChargesModule({Ligne(100, c.type)}, 12);
        d.Ajouter(3, 10);
        d.Ajouter(1, 50);
        d.Ajouter(0, 7);
        const std::vector<double> p = d.Parts();
        ASSERT_EQ(p.size(), c.attendu.size());
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_DOUBLE_EQ(p[i], c.attendu[i]) << "line " << i;
    }
}

// Forwarding agent by quantity, production charges by value: each kind follows its own rule.
TEST(DistribCharge, EachLinkTypeFollowsItsOwnSplit) {
    Doc d(9);
    d.charges.CalCulChargesModule({Ligne(40, "O")}, 10);
    d.charges.CalCulChargesModule({Ligne(80, "N")}, 13);
    d.Ajouter(1, 60);
    d.Ajouter(3, 20);
    const std::vector<double> p = d.Parts();
    EXPECT_DOUBLE_EQ(p[0], 10 + 40);
    EXPECT_DOUBLE_EQ(p[1], 30 + 40);
}

// Import file, rate 1: lines of foreign values 300 and 100 with taxes 10 % (30 and 10). Customs
// receipts of 60 exceed the lines' taxes by 20, spread by value only when some charge is.
TEST(DistribCharge, CustomsSurplusFollowsTheValueSplitOnly) {
    struct Cas {
        const char *nom;
        double autreParValeur;
        std::vector<double> attendu;
    } const cas[] = {
        {"receipts alone: own taxes only", 0, {30, 10}},
        {"with charges by value", 40, {30 + 30 + 15, 10 + 10 + 5}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(5);
        d.ctx.D3COURS = 1;
        d.charges.CalCulChargesModule({Ligne(60, "O")}, 11);
        if (c.autreParValeur != 0)
            d.charges.CalCulChargesModule({Ligne(c.autreParValeur, "N")}, 12);
        for (double pua : {300.0, 100.0}) {
            TLigneCalcul l;
            l.codeart_id = TGUID::New();
            l.typeart = 2;
            l.quantite = 1;
            l.puadevise = pua;
            l.taxe = 10;
            d.lignes.push_back(l);
        }
        const std::vector<double> p = d.Parts();
        EXPECT_DOUBLE_EQ(d.charges.FTotalTaxe, 40);
        EXPECT_DOUBLE_EQ(d.charges.FTotalMontant, 400);
        EXPECT_DOUBLE_EQ(p[0], c.attendu[0]);
        EXPECT_DOUBLE_EQ(p[1], c.attendu[1]);
    }
}

// A line of a charge article (kind 5) is spread by value over the stockable lines and receives
// nothing itself; kind 6 is stocked, so it counts as a stockable line.
TEST(DistribCharge, ChargeArticlesAreSpreadByValue) {
    Doc d(3);
    d.Ajouter(1, 300);
    d.Ajouter(1, 100);
    d.Ajouter(1, 40, 5);
    d.calc.calculVertical(); // the charge line gets its HT first
    const std::vector<double> p = d.Parts();
    EXPECT_DOUBLE_EQ(d.charges.FTotalArtCharge, 40);
    EXPECT_DOUBLE_EQ(d.charges.FTotalMontant, 400);
    EXPECT_DOUBLE_EQ(p[0], 30);
    EXPECT_DOUBLE_EQ(p[1], 10);
    EXPECT_EQ(p[2], 0);
}

TEST(DistribCharge, WithoutStockableLinesEachLineKeepsItsOwnTaxes) {
    TCalCulDistribCharge d;
    d.CalCulChargesModule({Ligne(100, "O")}, 12);
    d.CalCulChargesModule({Ligne(100, "N")}, 10);
    d.CalCulChargesModule({Ligne(100, "N")}, 11);
    Doc doc(3);
    doc.Ajouter(2, 10, 7);
    d.CalTotalQuantiteMontant(doc.calc);
    EXPECT_EQ(d.FTotalQuantite, 0);
    EXPECT_EQ(d.FTotalMontant, 0);
    EXPECT_DOUBLE_EQ(d.CalChargeArt(2, 20, 3.5), 3.5);
}

} // namespace
