// The totals of a document from its computed lines, the header amounts they write, and the
// refresh of landed cost and TTC price of every line.

#include "framework/documents/engine/CalculDocument.h"
#include "framework/documents/engine/DistribCharge.h"
#include "tests/framework/CalculTestDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Doc : TDocCalculTest {
    explicit Doc(int32_t kind, bool tva = true) : TDocCalculTest(kind) { ctx.Categorie.Flgtva = tva; }
    TLigneCalcul &Ajouter(double quantite, double prix, double tva = 0, int32_t typeart = 2) {
        return AjouterLigne(quantite, prix, typeart, tva);
    }
    TMontantsEntete Totaux(TMontantsEntete e = {}) {
        calc.calculVertical();
        TCalCulTotaux t;
        calc.CalCulMontantTotaux(t, e);
        return e;
    }
};

// The stamp of a cash payment: 1 % of the net, whole units, between 5 and 2 500.
double Timbre(double net, const TMontantsEntete &) {
    return std::min(2500.0, std::max(5.0, std::round(net / 100)));
}

TEST(CalculTotaux, GlobalDiscountReducesTheVatInItsProportion) {
    struct Cas {
        const char *nom;
        bool tva;
        double prixA, prixB, remise;
        double eHt, eTva, eTtc;
    } const cas[] = {
        {"discount 100 on 1 000", true, 600, 400, 100, 1000, 171, 1071},
        {"no discount", true, 600, 400, 0, 1000, 190, 1190},
        {"HT 0 whatever the lines hold", true, 600, -600, 0, 0, 0, 0},
        {"category without VAT", false, 600, 400, 100, 1000, 0, 900},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(1, c.tva);
        d.Ajouter(1, c.prixA, 19);
        d.Ajouter(1, c.prixB, c.prixB < 0 ? 9 : 19);
        TMontantsEntete e;
        e.remise = c.remise;
        e = d.Totaux(e);
        EXPECT_DOUBLE_EQ(e.montantht, c.eHt);
        EXPECT_DOUBLE_EQ(e.remise, c.remise);
        EXPECT_NEAR(e.tva, c.eTva, 1e-9);
        EXPECT_NEAR(e.ttc, c.eTtc, 1e-9);
        EXPECT_TRUE(std::isfinite(e.tva));
    }
}

TEST(CalculTotaux, StampIsComputedOnTheNetAndATypedOneForgottenBeyondOneCent) {
    struct Cas {
        const char *nom;
        double timbreStocke;
        bool oublie;
    } const cas[] = {
        {"same stamp", 5, false},
        {"within a cent", 5.009, false},
        {"beyond a cent", 5.02, true},
        {"no stamp yet", 0, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Doc d(1);
        d.ctx.Categorie.Flgtaxe = true;
        TLigneCalcul &l = d.Ajouter(1, 30, 10);
        l.taxeuniq = 7;
        double netRecu = -1;
        bool oublie = false;
        d.ctx.Entete.calculTimbre = [&](double net, const TMontantsEntete &e) {
            netRecu = net;
            return Timbre(net, e);
        };
        d.ctx.Entete.OublierTimbreSaisi = [&] { oublie = true; };
        TMontantsEntete e;
        e.timbre = c.timbreStocke;
        e = d.Totaux(e);
        // Net 30 + VAT 3 + tax 7 = 40: stamp 5, TTC 45.
        EXPECT_DOUBLE_EQ(netRecu, 40);
        EXPECT_DOUBLE_EQ(e.taxe, 7);
        EXPECT_DOUBLE_EQ(e.timbre, 5);
        EXPECT_DOUBLE_EQ(e.ttc, 45);
        EXPECT_EQ(oublie, c.oublie);
    }
}

TEST(CalculTotaux, PaidAmountCashAndChangeComeFromTheHeaderAfterTheTtc) {
    Doc d(1, false);
    d.Ajouter(2, 50);
    TMontantsEntete e;
    e.monaieversee = 80;
    e.montantpaye = 12;
    e = d.Totaux(e);
    EXPECT_EQ(e.ttc, 100);
    EXPECT_EQ(e.montantpaye, 12);
    EXPECT_EQ(e.monaieversee, 80);
    EXPECT_EQ(e.monaierendue, 0); // cash below the TTC: no negative change
    e.monaieversee = 130;
    e = d.Totaux(e);
    EXPECT_EQ(e.monaierendue, 30);

    // The header module's answers see the TTC just written.
    double ttcVu = -1;
    d.ctx.Entete.calculMontantPaye = [&](const TMontantsEntete &x) {
        ttcVu = x.ttc;
        return x.ttc;
    };
    e = d.Totaux(e);
    EXPECT_EQ(ttcVu, 100);
    EXPECT_EQ(e.montantpaye, 100);
}

TEST(CalculTotaux, ImportFileTakesItsVatAndTaxFromItsCharges) {
    Doc d(5);
    d.ctx.D3COURS = 10;
    TLigneCalcul &l = d.Ajouter(2, 0, 19);
    l.puadevise = 50;
    l.taxe = 10;
    // Without charge documents: no VAT, no tax.
    TMontantsEntete e = d.Totaux();
    EXPECT_DOUBLE_EQ(e.montantht, 1000);
    EXPECT_DOUBLE_EQ(e.totaldevise, 100);
    EXPECT_EQ(e.tva, 0);
    EXPECT_EQ(e.taxe, 0);
    EXPECT_DOUBLE_EQ(e.ttc, 1000);

    TCalCulDistribCharge charges;
    charges.CalCulChargesModule({{QVariant(100.0), QVariant(10.0), QString()}}, 12);
    charges.CalCulChargesModule({{QVariant(40.0), QVariant(20.0), QString()}}, 11);
    charges.CalCulChargesModule({{QVariant(200.0), QVariant(30.0), QString()}}, 10);
    d.ctx.Charges = &charges;
    e = d.Totaux();
    EXPECT_DOUBLE_EQ(e.tva, 60);
    EXPECT_DOUBLE_EQ(e.taxe, 40);
    EXPECT_DOUBLE_EQ(e.autrechargeht, 100);
    EXPECT_DOUBLE_EQ(e.autrechargetva, 10);
    EXPECT_DOUBLE_EQ(e.d3ht, 40);
    EXPECT_DOUBLE_EQ(e.d3tva, 20);
    EXPECT_DOUBLE_EQ(e.transitht, 200);
    EXPECT_DOUBLE_EQ(e.transittva, 30);
    // Other and transit charges enter the TTC of an import file, before the stamp.
    EXPECT_DOUBLE_EQ(e.ttc, 1000 + 60 + 40 + 100 + 200);

    // A purchase invoice copies the charge columns but keeps its TTC.
    Doc achat(3);
    achat.ctx.Charges = &charges;
    achat.Ajouter(1, 1000, 19);
    e = achat.Totaux();
    EXPECT_DOUBLE_EQ(e.autrechargeht, 100);
    EXPECT_DOUBLE_EQ(e.ttc, 1190);
}

TEST(CalculTotaux, LineSumsOfTheRecord) {
    Doc d(1);
    d.ctx.Categorie.Flgtaxe = true;
    d.ctx.Categorie.AffMarge = true;
    d.ctx.Categorie.Flgmarge = true;
    d.ctx.Categorie.ModeRemise = 1;
    d.ctx.Categorie.CatPayRemRec.Code = TGUID::New();
    d.ctx.Categorie.CatPayRemRec.TypeRemise = 1;
    TCalCulDistribCharge charges;
    charges.CalCulChargesModule({{QVariant(30.0), QVariant(), QStringLiteral("O")}}, 12);
    d.ctx.Charges = &charges;
    TLigneCalcul &a = d.Ajouter(10, 10, 19);
    a.quantgratuite = 2.5;
    a.poids = 2;
    a.volume = 3;
    a.taxeunip = 0.5;
    a.remise = 10;
    a.cump = 4;
    TLigneCalcul &b = d.Ajouter(1, 20, 0, 7); // a service: no charge share
    b.cump = 1;
    d.calc.calculVertical();
    TCalCulTotaux t;
    d.calc.CalculInfoTotaux(&t);
    EXPECT_DOUBLE_EQ(t.cmontantht, 90 + 20);
    EXPECT_DOUBLE_EQ(t.ctotaltva, 90 * 0.19);
    EXPECT_DOUBLE_EQ(t.ctotalremiseart, 10);
    EXPECT_DOUBLE_EQ(t.ctotalCharge, 30 + 6.25);
    EXPECT_DOUBLE_EQ(t.ctotaltaxe, 6.25);
    EXPECT_DOUBLE_EQ(t.ctotaltaxeUp, 5);
    EXPECT_DOUBLE_EQ(t.ctotalAchat, 40 + 1);
    EXPECT_DOUBLE_EQ(t.ctotalmarge, (90 - 4 * 12.5) + (20 - 1));
    // Weights of the totals count the charged quantity, the line's own the free one too.
    EXPECT_DOUBLE_EQ(t.ctotalpoids, 20);
    EXPECT_DOUBLE_EQ(d.lignes[0].totalpoids, 25);
    EXPECT_DOUBLE_EQ(t.ctotalvolume, 30);
    EXPECT_EQ(t.ctotalcommission, 0);
    EXPECT_EQ(t.ctotalDevise, 0);

    // A kind without unit taxes or margins, and an empty document, sum nothing of them.
    Doc vide(1);
    vide.calc.CalculInfoTotaux(&t);
    EXPECT_EQ(t.cmontantht, 0);
    EXPECT_EQ(t.ctotalmarge, 0);
}

// Landed cost and TTC price of every line: list types 3, 5 and 9 only, stockable lines only,
// the TTC price on the charged quantity.
TEST(CalculTotaux, ActualiseTTCVertRefreshesLandedCostOfStockableLines) {
    struct Cas {
        int32_t liste;
        int32_t typeart;
        bool cout;
    } const cas[] = {{3, 2, true}, {5, 2, true}, {9, 4, true}, {4, 2, false}, {3, 7, false}, {1, 2, false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << "list " << c.liste << " article kind " << c.typeart);
        Doc d(3);
        d.ctx.TypeListfact = c.liste;
        TLigneCalcul &l = d.Ajouter(4, 0, 0, c.typeart);
        l.quantgratuite = 1;
        l.montantht = 1000;
        l.montantcharge = 100;
        l.chargeglobale = 50;
        l.montanttc = 1000;
        d.calc.ActualiseTTCVert();
        EXPECT_DOUBLE_EQ(l.montanttc, c.cout ? 1150 : 1000);
        EXPECT_DOUBLE_EQ(l.cuadinar, c.cout ? 1150 / 4.0 : 0);
        EXPECT_DOUBLE_EQ(l.puttc, l.montanttc / 4);
    }
    Doc d(3);
    TLigneCalcul &z = d.Ajouter(0, 0);
    z.montantht = 10;
    z.puttc = 3;
    d.calc.ActualiseTTCVert();
    EXPECT_EQ(z.puttc, 3);
    EXPECT_EQ(z.cuadinar, 0);
}

// The one-pass computation gives exactly what the line pass followed by the totals gives, also
// when a line's foreign-currency value changes in the middle of an import file's pass (a line sold
// by length gets its quantity from its dimensions), which changes the freight share of the lines
// summed before it; or when the production price hook changes a quantity, which nothing can
// foresee before the pass.
TEST(CalculTotaux, OnePassEqualsTheLinePassThenTheTotals) {
    enum Changement { Aucun, Longueur, Crochet };
    for (const int32_t kind : {1, 5}) {
        for (const Changement changement : {Aucun, Longueur, Crochet}) {
            const bool dimensionsEnCours = changement == Longueur;
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", change " << int(changement));
            const auto remplir = [&](Doc &d) {
                if (changement == Crochet)
                    d.ctx.doCalCulprixPreoduit = [](TLigneCalcul &l) {
                        if (l.quantite == 3)
                            l.quantite = 7;
                    };
                d.ctx.Categorie.Flgtaxe = true;
                d.ctx.D3COURS = 148.5;
                d.ctx.TRANSPORT = 1200;
                for (int i = 0; i < 6; ++i) {
                    TLigneCalcul &l = d.Ajouter(1 + i, 10 + 7 * i, i % 2 ? 19 : 9);
                    l.puadevise = 3 + i;
                    l.remise = i;
                    l.taxe = i % 3;
                    l.taxeuniq = 0.5 * i;
                    l.taxeunip = 0.25;
                    l.poids = 2;
                    if (dimensionsEnCours && i == 4)
                        l.longueur = 3; // its quantity becomes 3 in the pass
                }
            };
            Doc separe(kind), fusionne(kind);
            remplir(separe);
            remplir(fusionne);
            TCalCulTotaux tSepare, tFusionne;
            TMontantsEntete eSepare, eFusionne;
            separe.calc.calculVertical();
            separe.calc.CalCulMontantTotaux(tSepare, eSepare);
            fusionne.calc.calculVertical(tFusionne, eFusionne);
            EXPECT_EQ(tFusionne.cmontantht, tSepare.cmontantht);
            EXPECT_EQ(tFusionne.ctotaltva, tSepare.ctotaltva);
            EXPECT_EQ(tFusionne.ctotaltaxe, tSepare.ctotaltaxe);
            EXPECT_EQ(tFusionne.ctotalDevise, tSepare.ctotalDevise);
            EXPECT_EQ(tFusionne.ctotalpoids, tSepare.ctotalpoids);
            EXPECT_EQ(eFusionne.ttc, eSepare.ttc);
            EXPECT_EQ(eFusionne.totaldevise, eSepare.totaldevise);
            for (size_t i = 0; i < separe.lignes.size(); ++i)
                EXPECT_EQ(fusionne.lignes[i].montantht, separe.lignes[i].montantht) << i;
        }
    }
}

} // namespace
