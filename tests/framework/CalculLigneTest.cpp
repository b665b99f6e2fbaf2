// The computation of one article line on plain records: dimensions, free quantities, packing,
// discounts by mode, import lines with freight and exchange rate, VAT categories, landed cost,
// margins, linked orders, previous period and what the grid may let the user type.

#include "framework/documents/engine/CalculDocument.h"
#include "framework/documents/engine/DistribCharge.h"
#include "tests/framework/CalculTestDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Each test builds a Doc for one document kind, which ties a context, a vector of lines and the
// engine together, then sets fields on the context and the line before asking for a computation.
// The engine reads both at the time of the call, so a field changed after a call counts only in
// the next one. Results come back in two ways: amounts written into the line record itself, and a
// TEditionLigne telling what the grid may edit. Many cases preset output fields with odd values,
// so that a field left alone can be told from one computed as zero.
struct Doc : TDocCalculTest {
    using TDocCalculTest::TDocCalculTest;
    // The default article kind 2 is a stockable one. The reference points into the document's
    // vector, which reserves room for eight lines; a ninth line could move them and leave earlier
    // references dangling.
    TLigneCalcul &Ajouter(double quantite, double prix, int32_t typeart = 2) {
        return AjouterLigne(quantite, prix, typeart);
    }
};

// A discount category of the given mode, offered for every client and article.
void Remise(TCategorieCalcul &cat, int32_t typeRemise, bool verrou = false) {
    // This writes mode 1 over whatever the category held, so a case that needs another mode must
    // set it after this call. The fresh code matters too: with an empty one the category discounts
    // nothing.
    cat.ModeRemise = 1;
    cat.CatPayRemRec.Code = TGUID::New();
    cat.CatPayRemRec.TypeRemise = typeRemise;
    cat.CatPayRemRec.verrou = verrou;
}

TEST(CalculLigne, LineWithoutArticleIsLeftAsItIsAndItsQuantityTyped) {
    Doc d(1);
    TLigneCalcul &l = d.Ajouter(3, 100);
    // The empty article id is the only thing that stops the computation here. With an article, the
    // length 2 would turn the missing width into 1, and the amount would become a computed one
    // instead of the 7 set below.
    l.codeart_id = TGUID();
    l.longueur = 2;
    l.montantht = 7;
    const TEditionLigne ed = d.calc.calculHorizontal(l);
    EXPECT_TRUE(ed.QuantiteDirecte);
    EXPECT_FALSE(ed.AppliqueQuantites);
    EXPECT_FALSE(ed.AppliqueRemise);
    EXPECT_EQ(l.quantite, 3);
    EXPECT_EQ(l.largeur, 0);
    EXPECT_EQ(l.montantht, 7);
}

TEST(CalculLigne, DimensionsCountMissingOnesAsOneAndGiveTheQuantity) {
    struct Cas {
        const char *nom;
        // L, W, H and N are the typed length, width, height and number; the e fields are what the
        // line must hold afterwards. With all given, 2 x 3 x 0.5 x 4 makes 12. With none, the
        // dimensions stay 0 rather than becoming 1, and the typed quantity is kept.
        double L, W, H, N;
        double eL, eW, eH, eN, eQuantite;
        bool directe;
    } const cas[] = {
        {"length alone", 2, 0, 0, 0, 2, 1, 1, 1, 2, false},
        {"number alone", 0, 0, 0, 3, 1, 1, 1, 3, 3, false},
        {"all given", 2, 3, 0.5, 4, 2, 3, 0.5, 4, 12, false},
        {"width alone", 0, 5, 0, 0, 1, 5, 1, 1, 5, false},
        {"none", 0, 0, 0, 0, 0, 0, 0, 0, 7, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(1);
        // The typed quantity 7 equals none of the products expected from dimensions, so a quantity
        // that was not replaced would show.
        TLigneCalcul &l = d.Ajouter(7, 10);
        l.longueur = c.L;
        l.largeur = c.W;
        l.hauteur = c.H;
        l.nombre = c.N;
        const TEditionLigne ed = d.calc.calculHorizontal(l);
        EXPECT_EQ(l.longueur, c.eL);
        EXPECT_EQ(l.largeur, c.eW);
        EXPECT_EQ(l.hauteur, c.eH);
        EXPECT_EQ(l.nombre, c.eN);
        EXPECT_DOUBLE_EQ(l.quantite, c.eQuantite);
        EXPECT_DOUBLE_EQ(l.montantht, c.eQuantite * 10);
        EXPECT_EQ(ed.QuantiteDirecte, c.directe);
        EXPECT_EQ(ed.QuantitesEditables, c.directe);
    }
}

// Ten sold, one free per four: the HT charges 10, everything that moves counts 12.5.
TEST(CalculLigne, FreeQuantityIsNotChargedButWeighsAndPaysUnitTaxes) {
    Doc d(1);
    d.ctx.Categorie.Flgtva = true;
    d.ctx.Categorie.Flgtaxe = true;
    // The line starts at quantity 0, so every figure checked below comes from the SetQuantite
    // call.
    TLigneCalcul &l = d.Ajouter(0, 100);
    l.qutgratuite = 4;
    l.poids = 2;
    l.volume = 0.5;
    l.taxepoids = 0.1;
    l.taxevolume = 2;
    l.taxeunip = 1;
    l.taxeuniq = 3;
    l.tva = 19;
    // With true as last argument the amounts are computed within the call; further down, calls
    // passing false leave them to a later calculHorizontal.
    EXPECT_EQ(d.calc.SetQuantite(l, 10, false, true), 10);
    // One free per 4 sold gives 10 / 4 = 2.5, kept as a fraction and not rounded down to 2.
    EXPECT_DOUBLE_EQ(l.quantgratuite, 2.5);
    EXPECT_DOUBLE_EQ(l.montantht, 1000);
    EXPECT_DOUBLE_EQ(l.totaltva, 190);
    EXPECT_DOUBLE_EQ(l.totalpoids, 25);
    EXPECT_DOUBLE_EQ(l.totalvolume, 6.25);
    // The weight tax applies to the total weight, 0.1 x 25, and the volume tax to the total
    // volume, 2 x 6.25. The tax per unit counts the 12.5 units, while taxeuniq is taken once for
    // the line.
    EXPECT_DOUBLE_EQ(l.totaltaxepoids, 2.5);
    EXPECT_DOUBLE_EQ(l.totaltaxevolume, 12.5);
    EXPECT_DOUBLE_EQ(l.totaltaxeunip, 12.5);
    EXPECT_DOUBLE_EQ(l.totaltaxeuniq, 3);
    EXPECT_DOUBLE_EQ(l.totaltaxe, 2.5 + 12.5 + 12.5 + 3);
    // The unit taxes, 30.5 in all, stay out of the line's TTC: 1000 + 190. The TTC unit price then
    // divides by the 12.5 units moved, not by the 10 charged.
    EXPECT_DOUBLE_EQ(l.montanttc, 1190);
    EXPECT_DOUBLE_EQ(l.puttc, 1190 / 12.5);
}

TEST(CalculLigne, SetQuantiteSpreadsTheQuantityOverPackingUnits) {
    struct Cas {
        const char *nom;
        // Each packing size is independent and 0 means not used. 25 in cartons of 12 gives 2
        // cartons and 1 loose unit; sachets of 10 and pallets of 24 keep whole packs only, 2 and
        // 1, and their remainder is not put in the loose units. A carton size may be a fraction:
        // 12.5 / 2.5 = 5 with nothing left over.
        double val, carton, sachet, palette;
        double eCartons, eUnites, eSachets, ePalettes;
    } const cas[] = {
        {"cartons of 12", 25, 12, 0, 0, 2, 1, 0, 0},
        {"cartons of 1 count nothing", 25, 1, 0, 0, 0, 0, 0, 0},
        {"sachets and pallets", 25, 0, 10, 24, 0, 0, 2, 1},
        {"fractions of a carton", 12.5, 2.5, 0, 0, 5, 0, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(1);
        TLigneCalcul &l = d.Ajouter(0, 4);
        l.qutcarton = c.carton;
        l.qutsachet = c.sachet;
        l.qutpalette = c.palette;
        // The 99s prove that a packing count expected at 0 is really written, so that no count
        // from an earlier quantity survives.
        l.quantcarton = l.quantsachet = l.quantpalette = l.quantunite = 99;
        d.calc.SetQuantite(l, c.val, false, true);
        EXPECT_EQ(l.quantite, c.val);
        EXPECT_EQ(l.quantcarton, c.eCartons);
        EXPECT_EQ(l.quantunite, c.eUnites);
        EXPECT_EQ(l.quantsachet, c.eSachets);
        EXPECT_EQ(l.quantpalette, c.ePalettes);
        EXPECT_DOUBLE_EQ(l.montantht, c.val * 4);
    }
}

TEST(CalculLigne, SetQuantiteOfZeroClearsTheQuantitiesAndComputesNothing) {
    Doc d(1);
    TLigneCalcul &l = d.Ajouter(5, 10);
    l.quantgratuite = 1;
    l.nombre = 2;
    l.quantcarton = 3;
    l.montantht = 50;
    // Even with the last argument true, a zero quantity stops before the amounts: the 50 set above
    // remains although the quantity is now 0.
    EXPECT_EQ(d.calc.SetQuantite(l, 0, false, true), 0);
    EXPECT_EQ(l.quantite, 0);
    EXPECT_EQ(l.quantgratuite, 0);
    EXPECT_EQ(l.nombre, 0);
    EXPECT_EQ(l.quantcarton, 0);
    EXPECT_EQ(l.montantht, 50);
}

TEST(CalculLigne, SetQuantiteOfALineSoldByDimensionsGivesTheNumberOfPieces) {
    Doc d(1);
    TLigneCalcul &l = d.Ajouter(0, 10);
    l.longueur = 2;
    l.largeur = 0.5;
    l.hauteur = 3;
    // One piece measures 2 x 0.5 x 3 = 3, so 6 asked makes 2 pieces. The quantity itself stays 0
    // until calculHorizontal multiplies the dimensions by that number, 3 x 2 = 6.
    d.calc.SetQuantite(l, 6, false, false);
    EXPECT_DOUBLE_EQ(l.nombre, 2);
    EXPECT_EQ(l.quantite, 0);
    d.calc.calculHorizontal(l);
    EXPECT_DOUBLE_EQ(l.quantite, 6);
    EXPECT_DOUBLE_EQ(l.montantht, 60);

    // Only the quantity asked: the dimensions are not used to find the number of pieces.
    TLigneCalcul &m = d.Ajouter(0, 10);
    m.longueur = 2;
    m.largeur = 0.5;
    m.hauteur = 3;
    d.calc.SetQuantite(m, 6, true, false);
    EXPECT_EQ(m.quantite, 6);
    EXPECT_EQ(m.nombre, 0);
}

TEST(CalculLigne, ArticleDiscountFollowsTheModeOfTheDiscountCategory) {
    struct Cas {
        const char *nom;
        int32_t modeCategorie;
        int32_t typeRemise;
        // The same field is read according to the type: on a gross value of 3 x 100, 10 as a
        // percentage takes 30, 5 per unit takes 15, and 7 for the line takes 7 whatever the
        // quantity. Types 4 and 5 take nothing here.
        double remise;
        double eTotalrem;
    } const cas[] = {
        {"percentage", 1, 1, 10, 30},
        {"amount per unit (2)", 1, 2, 5, 15},
        {"amount per unit (3)", 1, 3, 5, 15},
        {"amount for the line", 1, 6, 7, 7},
        {"mode 4", 1, 4, 5, 0},
        {"mode 5", 1, 5, 5, 0},
        {"no article discount", -1, 1, 10, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(1);
        Remise(d.ctx.Categorie, c.typeRemise);
        // This must follow the Remise call, which sets mode 1; the other way round the case with
        // mode -1 would still be discounted.
        d.ctx.Categorie.ModeRemise = c.modeCategorie;
        TLigneCalcul &l = d.Ajouter(3, 100);
        l.remise = c.remise;
        d.calc.calculHorizontal(l);
        EXPECT_DOUBLE_EQ(l.totalrem, c.eTotalrem);
        EXPECT_DOUBLE_EQ(l.montantht, 300 - c.eTotalrem);
    }
    // A kind that takes no article discount (stock transfer) and a category without discount
    // record discount nothing.
    Doc transfert(6);
    Remise(transfert.ctx.Categorie, 1);
    TLigneCalcul &t = transfert.Ajouter(3, 100);
    t.remise = 10;
    transfert.calc.calculHorizontal(t);
    EXPECT_EQ(t.totalrem, 0);
    Doc sansCode(1);
    Remise(sansCode.ctx.Categorie, 1);
    // Only the code is emptied; type, mode and the 10 on the line match the percentage case above,
    // so the zero discount can come from nothing else.
    sansCode.ctx.Categorie.CatPayRemRec.Code = TGUID();
    TLigneCalcul &s = sansCode.Ajouter(3, 100);
    s.remise = 10;
    sansCode.calc.calculHorizontal(s);
    EXPECT_EQ(s.totalrem, 0);
    EXPECT_EQ(s.montantht, 300);
}

// Gross foreign values 300 and 100, freight 40 at the rate 150.
TEST(CalculLigne, ImportLinesShareTheFreightByGrossForeignValue) {
    Doc d(5);
    d.ctx.D3COURS = 150;
    d.ctx.TRANSPORT = 40;
    TLigneCalcul &a = d.Ajouter(3, 0);
    a.puadevise = 100;
    a.taxe = 10;
    a.taxeuniq = 5;
    a.taxeunip = 2;
    // VAT, TTC and TTC unit price are preset to 11, 12 and 13 to tell which of them an import line
    // overwrites: only the TTC.
    a.totaltva = 11;
    a.montanttc = 12;
    a.puttc = 13;
    TLigneCalcul &b = d.Ajouter(1, 0);
    b.puadevise = 100;
    d.calc.calculHorizontal(d.lignes[0]);
    const TLigneCalcul &l = d.lignes[0];
    // This line holds 300 of the 400 gross, so it takes 30 of the freight: 330. At the rate 150
    // that makes 49 500, and over 3 units 16 500 each.
    EXPECT_DOUBLE_EQ(l.thtdevise, 330);
    EXPECT_DOUBLE_EQ(l.montantht, 49500);
    EXPECT_DOUBLE_EQ(l.prixuht, 16500);
    // Customs taxes on the foreign amount; the unit tax only when asked.
    EXPECT_DOUBLE_EQ(l.totaltaxe, 33 + 16.5);
    // On an import line taxeuniq acts as a percentage, 5 % of 330 = 16.5, unlike the fixed amount
    // it is on a sale. The extra 6 is the unit tax, 2 x 3 units, which the stored total leaves
    // out.
    EXPECT_DOUBLE_EQ(d.calc.GetTaxe(l, true), 33 + 16.5 + 6);
    // An import line computes no VAT nor TTC price; its TTC column holds the landed cost.
    EXPECT_EQ(l.totaltva, 11);
    EXPECT_EQ(l.puttc, 13);
    EXPECT_DOUBLE_EQ(l.montanttc, 49500);
    EXPECT_DOUBLE_EQ(l.cuadinar, 16500);
    (void)b;

    // Without freight nothing is added; a return that cancels the gross value adds nothing
    // either, rather than dividing by zero.
    d.ctx.TRANSPORT = 0;
    EXPECT_DOUBLE_EQ(d.calc.GetThtRDevise(d.lignes[0]), 300);
    d.ctx.TRANSPORT = 40;
    // The second line now weighs -300 against the first line's 300, so the gross total used as
    // divisor is 0.
    d.lignes[1].quantite = -3;
    EXPECT_DOUBLE_EQ(d.calc.GetThtRDevise(d.lignes[0]), 300);
}

TEST(CalculLigne, ImportDiscountIsAlwaysAPercentage) {
    Doc d(5);
    // Type 6 means a fixed amount on a sale, yet here the 10 is read as a percentage: 4 x 25 = 100
    // becomes 90, then 180 at the rate 2, or 45 a unit.
    Remise(d.ctx.Categorie, 6);
    d.ctx.D3COURS = 2;
    TLigneCalcul &l = d.Ajouter(4, 0);
    l.puadevise = 25;
    l.remise = 10;
    d.calc.calculHorizontal(l);
    EXPECT_DOUBLE_EQ(l.thtdevise, 90);
    EXPECT_DOUBLE_EQ(l.montantht, 180);
    EXPECT_DOUBLE_EQ(l.prixuht, 45);
    // A line without quantity gets a zero price, not a division by zero.
    TLigneCalcul &z = d.Ajouter(0, 7);
    z.puadevise = 25;
    d.calc.calculHorizontal(z);
    // The price was 7 beforehand, so the zero is written and not merely left.
    EXPECT_EQ(z.prixuht, 0);
}

// A pass over all lines reads the gross value once and follows the quantities it changes: the
// second line's length doubles its quantity during the pass.
TEST(CalculLigne, RecomputingAllImportLinesFollowsQuantitiesChangedOnTheWay) {
    Doc d(5);
    d.ctx.D3COURS = 1;
    d.ctx.TRANSPORT = 40;
    d.Ajouter(3, 0).puadevise = 100;
    TLigneCalcul &b = d.Ajouter(1, 0);
    b.puadevise = 100;
    // The length replaces the typed quantity 1 by 2 when the pass reaches this line, after the
    // first line has been computed.
    b.longueur = 2;
    d.calc.calculVertical();
    // The first line was computed while the gross total was still 400, hence 300 x 1.1. The second
    // sees 500, hence 200 x 1.08 = 216. The stored 330 is not revised afterwards, whereas asking
    // again below gives 324.
    EXPECT_DOUBLE_EQ(d.lignes[0].thtdevise, 330);
    EXPECT_DOUBLE_EQ(d.lignes[1].quantite, 2);
    EXPECT_DOUBLE_EQ(d.lignes[1].thtdevise, 200 * (1 + 40.0 / 500));
    // Out of the pass, each line reads the document as it now stands.
    EXPECT_DOUBLE_EQ(d.calc.GetThtRDevise(d.lignes[0]), 300 * (1 + 40.0 / 500));
}

TEST(CalculLigne, VatCategoryByCodeThenByRateToOneTenThousandth) {
    const TGUID neuf = TGUID::New(), dixneuf = TGUID::New(), dixneufBis = TGUID::New();
    // The order of this list matters: two categories share the rate 19, and a search by rate
    // returns the first. The second can be reached only by its code.
    const std::vector<TCatTvaLigne> cats = {{neuf, 9}, {dixneuf, 19}, {dixneufBis, 19}};
    struct Cas {
        const char *nom;
        TGUID code;
        double taux;
        // When nothing matches, the answer is an empty code with the rate as it was asked. When a
        // rate matches within the tolerance, the category's own rate is returned, so 19.00004
        // becomes 19.
        bool trouve;
        TGUID eCode;
        double eTaux;
    } const cas[] = {
        {"by code", dixneufBis, 0, true, dixneufBis, 19},
        {"rate within 1/10 000", TGUID(), 19.00004, true, dixneuf, 19},
        {"rate beyond 1/10 000", TGUID(), 19.0002, false, TGUID(), 19.0002},
        {"unknown code falls back to the rate", TGUID::New(), 9, true, neuf, 9},
        {"no rate of that kind", TGUID(), 7, false, TGUID(), 7},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Both outputs start with values no case expects, which proves they are written even when
        // the search fails.
        TGUID code = TGUID::New();
        double taux = -1;
        EXPECT_EQ(TrouverCatTva(cats, c.code, c.taux, code, taux), c.trouve);
        EXPECT_EQ(code, c.eCode);
        EXPECT_DOUBLE_EQ(taux, c.eTaux);

        Doc d(1);
        TLigneCalcul &l = d.Ajouter(1, 1);
        // The line already has a category, so a failed search must clear it rather than leave a
        // code that disagrees with the new rate.
        l.codetva_id = TGUID::New();
        d.calc.SetLigneTva(cats, l, c.code, c.taux);
        EXPECT_EQ(l.codetva_id, c.eCode);
        EXPECT_DOUBLE_EQ(l.tva, c.eTaux);
    }
}

// HT 1 000, charges 100 spread by value, global charge 50: the TTC column holds the landed cost
// 1 150 on the cost lists only.
TEST(CalculLigne, CostListsHoldTheLandedCost) {
    struct Cas {
        int32_t liste;
        bool cout;
    } const cas[] = {{3, true}, {4, true}, {5, true}, {9, true}, {1, false}, {-9, false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.liste);
        Doc d(3);
        // The document kind stays 3 and only the list type varies, which shows that the list type
        // decides what the TTC column holds. The sign counts: 9 is a cost list, -9 is not.
        d.ctx.TypeListfact = c.liste;
        TCalCulDistribCharge charges;
        // Only the first figure of the row reaches the line: its share is 100, and the 19 beside
        // it is not added.
        charges.CalCulChargesModule({{100.0, 19.0, QStringLiteral("N")}}, 12);
        d.ctx.Charges = &charges;
        TLigneCalcul &l = d.Ajouter(4, 250);
        l.chargeglobale = 50;
        d.calc.calculVertical();
        EXPECT_DOUBLE_EQ(l.montantcharge, 100);
        if (c.cout) {
            EXPECT_DOUBLE_EQ(l.montanttc, 1150);
            // The landed unit cost is the landed total over the quantity, 1150 / 4 = 287.5.
            EXPECT_DOUBLE_EQ(l.cuadinar, 1150 / 4.0);
        } else {
            EXPECT_DOUBLE_EQ(l.montanttc, 1000);
            EXPECT_EQ(l.cuadinar, 0);
        }
    }
}

TEST(CalculLigne, OnlyStockableLinesReceiveCharges) {
    Doc d(3);
    TCalCulDistribCharge charges;
    charges.CalCulChargesModule({{100.0, 0.0, QStringLiteral("N")}}, 12);
    d.ctx.Charges = &charges;
    d.Ajouter(4, 250, 2);
    // If this service counted, a split by value would give it 100 x 80 / 1080, about 7.4, and the
    // stocked line would no longer bear the full 100.
    d.Ajouter(1, 80, 7); // a service
    d.calc.calculVertical();
    EXPECT_DOUBLE_EQ(d.lignes[0].montantcharge, 100);
    EXPECT_EQ(d.lignes[1].montantcharge, 0);
    // Without charges object nothing is shared.
    d.ctx.Charges = nullptr;
    d.calc.calculVertical();
    // The earlier share of 100 is reset by the new pass, so a line does not keep a charge whose
    // source is gone.
    EXPECT_EQ(d.lignes[0].montantcharge, 0);
}

// Quantity 2 (+ 1 free) at 100: HT 200; costs 60 (average), 70 (purchase cost), 80 (last price).
TEST(CalculLigne, MarginOnTheCostChosenByTheCategory) {
    struct Cas {
        int32_t typemarge;
        // Types 0 and 1 both read the average cost, and type 4 finds no cost at all.
        double cout;
    } const cas[] = {{0, 60}, {1, 60}, {2, 70}, {3, 80}, {4, 0}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typemarge);
        Doc d(1);
        d.ctx.Categorie.AffMarge = true;
        d.ctx.Categorie.Flgmarge = true;
        d.ctx.Categorie.Typemarge = c.typemarge;
        TLigneCalcul &l = d.Ajouter(2, 100);
        l.quantgratuite = 1;
        l.cump = 60;
        l.cuachat = 70;
        l.puachat = 80;
        d.calc.calculHorizontal(l);
        EXPECT_DOUBLE_EQ(d.calc.GetPrixAchat(l), c.cout);
        // The free unit costs as much as a sold one, so the cost counts 3 units against 2 charged:
        // at 60, 200 - 180 = 20, and 20 / 180 is about 11.1 %. At 80 the margin goes negative, to
        // -40. Without a cost the whole 200 is margin and the percentage stays 0.
        EXPECT_DOUBLE_EQ(l.marge, 200 - c.cout * 3);
        EXPECT_DOUBLE_EQ(l.margep, c.cout > 0 ? (200 - c.cout * 3) / c.cout / 3 * 100 : 0);
    }
}

TEST(CalculLigne, MarginNeverDividesByZeroAndNeedsTheRight) {
    struct Cas {
        const char *nom;
        double quantite, gratuit, cump;
        bool droit;
        double eMarge, eMargep;
    } const cas[] = {
        {"no cost", 2, 0, 0, true, 200, 0},
        {"no quantity", 0, 0, 60, true, 0, 0},
        {"free quantity cancelling the sold one", 2, -2, 60, true, 200, 0},
        {"margins hidden from the group", 2, 0, 60, false, -1, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(1);
        d.ctx.Categorie.AffMarge = c.droit;
        d.ctx.Categorie.Flgmarge = true;
        TLigneCalcul &l = d.Ajouter(c.quantite, 100);
        l.quantgratuite = c.gratuit;
        l.cump = c.cump;
        // The -1 tells a margin never computed, as when the group may not see it, from one
        // computed as 0.
        l.marge = l.margep = -1;
        d.calc.calculHorizontal(l);
        EXPECT_DOUBLE_EQ(l.marge, c.eMarge);
        EXPECT_DOUBLE_EQ(l.margep, c.eMargep);
        // The TTC unit price has the same risk as the margin: sold plus free quantity is 0 in two
        // of these cases.
        EXPECT_TRUE(std::isfinite(l.puttc));
    }
}

TEST(CalculLigne, OrderedAndDeliveredQuantitiesOfLinkedOrders) {
    struct Cas {
        const char *nom;
        int32_t kind;
        bool lien;
        double eComm, eLivree, eRest;
    } const cas[] = {
        {"client order", 29, true, 10, 3, 7},
        {"supplier order", 30, true, 10, 3, 7},
        {"delivery", 1, true, 5, 8, -3},
        {"no order link", 1, false, -1, -1, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(c.kind);
        if (c.lien)
            d.ctx.CatBCommand = TGUID::New();
        TLigneCalcul &l = d.Ajouter(4, 1);
        l.quantgratuite = 1;
        // These are the quantities already ordered and delivered before this line, which itself
        // moves 4 + 1 free = 5. On an order the 5 adds to the ordered side, 10 against 3; on a
        // delivery it adds to the delivered side, 5 against 8. The remainder may go negative, -3,
        // when more is delivered than ordered.
        l.qcomold = 5;
        l.qlivold = 3;
        // Without an order link the three fields are left untouched, which the -1 makes visible.
        l.quntcomm = l.quntlivree = l.quntrest = -1;
        d.calc.calculHorizontal(l);
        EXPECT_EQ(l.quntcomm, c.eComm);
        EXPECT_EQ(l.quntlivree, c.eLivree);
        EXPECT_EQ(l.quntrest, c.eRest);
    }
}

TEST(CalculLigne, PreviousPeriodDifferencesOfInitialStock) {
    Doc d(8);
    TLigneCalcul &l = d.Ajouter(8, 20);
    l.quantgratuite = 2;
    l.stockprec = 4;
    l.valeurprec = 100;
    d.calc.calculHorizontal(l);
    EXPECT_EQ(l.stockdiff, 0);
    EXPECT_EQ(l.valeurdiff, 0);
    // The differences stay at 0 until a previous period is set, even though the line already holds
    // previous figures.
    d.ctx.FPeriodePrecStock = TGUID::New();
    d.calc.calculHorizontal(l);
    // The free quantity counts in both differences: 8 + 2 - 4 = 6 units, and 10 x 20 - 100 = 100
    // in value.
    EXPECT_DOUBLE_EQ(l.stockdiff, 6);
    EXPECT_DOUBLE_EQ(l.valeurdiff, 100);
}

TEST(CalculLigne, WhatTheGridMayLetTheUserType) {
    struct Cas {
        const char *nom;
        int32_t kind;
        bool caissier, verrou, modifPrix, longueur;
        // A lock or a missing right to change prices closes the discount to typing but still
        // applies it; a cashier loses both, as does a kind that takes no article discount.
        bool eQuantites, eQuantitesEditables, eRemise, eRemiseEditable;
    } const cas[] = {
        {"discount open", 1, false, false, true, false, true, true, true, true},
        {"discount locked", 1, false, true, true, false, true, true, true, false},
        {"no right to change prices", 1, false, false, false, false, true, true, true, false},
        {"sold by length", 1, false, false, true, true, true, false, true, true},
        {"kind without article discount", 6, false, false, true, false, true, true, false, false},
        {"cashier", 1, true, false, true, false, false, false, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(c.kind);
        Remise(d.ctx.Categorie, 1, c.verrou);
        d.ctx.Categorie.ModifPrix = c.modifPrix;
        d.ctx.Caissier = c.caissier;
        TLigneCalcul &l = d.Ajouter(1, 1);
        // A length makes the quantity a result of the dimensions, so it can no longer be typed,
        // while the discount remains open.
        l.longueur = c.longueur ? 2 : 0;
        const TEditionLigne ed = d.calc.calculHorizontal(l);
        // This flag follows the dimensions alone: it stays true for a cashier, although the other
        // four flags are then false.
        EXPECT_EQ(ed.QuantiteDirecte, !c.longueur);
        EXPECT_EQ(ed.AppliqueQuantites, c.eQuantites);
        EXPECT_EQ(ed.QuantitesEditables, c.eQuantitesEditables);
        EXPECT_EQ(ed.AppliqueRemise, c.eRemise);
        EXPECT_EQ(ed.RemiseEditable, c.eRemiseEditable);
    }
}

TEST(CalculLigne, ProductionHookSetsThePriceBeforeTheAmounts) {
    Doc d(9);
    // The hook must run before the amounts: 3 x 50 = 150, where the price typed on the line would
    // have given 30.
    d.ctx.doCalCulprixPreoduit = [](TLigneCalcul &l) { l.prixuht = 50; };
    TLigneCalcul &l = d.Ajouter(3, 10);
    d.calc.calculHorizontal(l);
    EXPECT_DOUBLE_EQ(l.montantht, 150);
}

// Kinds outside the amount kinds (a reservation of stock, kind 10) compute quantities only.
TEST(CalculLigne, KindsWithoutAmountsKeepTheirAmounts) {
    Doc d(10);
    TLigneCalcul &l = d.Ajouter(3, 10);
    l.poids = 2;
    l.montantht = 5;
    d.calc.calculHorizontal(l);
    EXPECT_EQ(l.totalpoids, 6);
    EXPECT_EQ(l.montantht, 5);
    // For such a kind the computed HT is 0, neither the 5 stored on the line nor the 30 that
    // quantity and price would give.
    EXPECT_EQ(d.calc.GetThtR(l), 0);
}

} // namespace
