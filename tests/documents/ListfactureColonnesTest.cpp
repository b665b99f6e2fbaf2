// The line grid's column plans, the rights that switch columns off and the stock sign, as pure
// functions of the category, rights, list type and parameters.

#include "documents/ListfactureColonnes.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <map>

namespace {

// Switches of a kind as its category gives them (with VAT, taxes, discounts and stock shown).
TEntreePlanLF Entree(int K, int L, int P) {
    // Switches that are not assigned below keep the defaults of TEntreePlanLF. PeriodePrecedente
    // and SupportGlobalCharges are among them, and the cases that need one turn it on through
    // Avec.
    TEntreePlanLF e;
    // The switches depend on K alone. L and P are only handed on, so Entree(9, -9, 9) has the same
    // switches as Entree(9, 9, 9) and differs from it in the list type.
    e.K = K;
    e.L = L;
    e.P = P;
    const auto in = [K](std::initializer_list<int> kinds) {
        return std::find(kinds.begin(), kinds.end(), K) != kinds.end();
    };
    // These lists must agree with the expected columns below. Kind 3 is missing from the depot,
    // tariff and purchase price lists, and the purchase plan is expected without Col_Depot,
    // Col_CodeCatPrix and Col_Puachat.
    e.SupportDepot = in({1, 8, 10, 26, 31});
    e.SupportTarif = in({1, 2, 6, 21, 22, 26, 27, 29, 32});
    e.SupportStock = in({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26, 28, 29, 30, 31});
    e.SupportMagazin = in({1, 2, 3, 4, 5, 6, 7, 9, 10, 26});
    e.SupportMontant = in({1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 26, 27});
    // Kind 5 has this switch on, yet its plan is expected without Col_TVA, Col_TauxTVA and
    // Col_PUTTC. The switch alone therefore does not decide whether the VAT columns are there.
    e.SupportTVA = K == 5 || in({1, 2, 3, 4, 26});
    e.SupportRemiseArt = in({1, 2, 3, 4, 5, 26});
    // Both conditions together hold for kind 5 only. A test that needs Col_TAXE on another kind
    // has to set the switch itself, as the order test below does for kind 1.
    e.SupportTAXE = in({1, 2, 3, 4, 5, 26}) && K == 5;
    e.SupportLot = in({1, 2, 3, 4, 5, 6, 7, 8, 9, 26});
    e.SupportQutFact = in({3, 4, 5});
    e.CanShowMarges = in({1, 3, 5, 26});
    e.CanShowCump = e.SupportStock;
    e.CanShowPrixAchat = in({1, 2, 26});
    return e;
}

// Expected flags of one column. The three are checked separately, because a column may be hidden
// and still editable, as Col_PUTTC is on a sale.
struct TDrapeaux {
    const char *Suffixe;
    bool Visible, Edition, Focusable;
};

// One input and what its plan must hold. The lists are samples: a column named in none of them is
// not checked, and an empty list checks nothing.
struct TCasPlan {
    const char *Nom;
    TEntreePlanLF E;
    bool Caisse;
    std::vector<const char *> Presentes;
    std::vector<const char *> Absentes;
    // The key is a pointer, compared by address and not by text. That is enough for walking
    // through the pairs, but a lookup by name would not be reliable.
    std::map<const char *, const char *> Captions;
    std::vector<TDrapeaux> Drapeaux;
};

// Works on a copy, so the entry passed in stays as it was. The parameter is a plain function
// pointer, so a lambda given here must not capture anything.
TEntreePlanLF Avec(TEntreePlanLF e, void (*f)(TEntreePlanLF &)) {
    f(e);
    return e;
}

const std::vector<TCasPlan> &CasPlan() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<TCasPlan> cas = {
        {"vente",
         Entree(1, 1, 1),
         false,
         {"Col_TVA", "Col_TauxTVA", "Col_PUTTC", "Col_CodeCatPrix", "Col_Catprix", "Col_Depot",
          "Col_Stockmag", "Col_Marge", "Col_Margep", "Col_Puachat", "Col_NUMLOT", "Col_DATEENTREE",
          "Col_QUTMAX"},
         {"Col_Puadevise", "Col_Codedouane", "Col_Cuadinar", "Col_THTdevise", "Col_StockmagDest",
          "Col_QUANTFACT", "Col_COMPQUANTITE", "Col_stockprec", "Col_MontantCharge", "Col_ChargeGlobale",
          "Col_Action"},
         {{"Col_Prixuht", "Prix ht"},
          {"Col_Marge", "Marge"},
          {"Col_Margep", "Marge%"},
          {"Col_Montantht", "Montant HT"},
          {"Col_MONTANTTC", "Montant TTC"},
          {"Col_PUTTC", "Prix ttc"}},
         {{"Col_Prixuht", true, true, true},
          {"Col_PUTTC", false, true, true},
          {"Col_Codeart", true, true, true},
          {"Col_Des", true, true, false},
          {"Col_MONTANTTC", false, true, false},
          {"Col_QUANTCONF", false, false, false},
          {"Col_typeart", false, false, false}}},
        {"achat: kind P = 3 names the margin columns",
         Entree(3, 3, 3),
         false,
         {"Col_Marge", "Col_Margep", "Col_QUANTFACT", "Col_QUANTRECU", "Col_QUANTAVAR", "Col_QUANTEST"},
         {"Col_CodeCatPrix", "Col_Catprix", "Col_Depot", "Col_Puachat"},
         {{"Col_Marge", "Dif achat"}, {"Col_Margep", "Hausse prix %"}},
         {}},
        {"dossier d'importation",
         Entree(5, 5, 5),
         false,
         {"Col_Codedouane", "Col_Puadevise", "Col_Cuadinar", "Col_THTdevise", "Col_TAXE", "Col_MONTANTTC",
          "Col_TAXEUNIP", "Col_TOTALTAXEPOIDS"},
         {"Col_TVA", "Col_TauxTVA", "Col_PUTTC"},
         {{"Col_Prixuht", "Pua DA"}, {"Col_Puadevise", "Pua €"}},
         {{"Col_Prixuht", true, false, false},
          {"Col_PUVCARTON", false, false, false},
          {"Col_TAXE", true, true, true},
          {"Col_MONTANTTC", false, false, false},
          {"Col_Codedouane", false, true, false}}},
        {"transfert: destination store stock",
         Entree(6, 6, 6),
         false,
         {"Col_StockmagDest", "Col_CodeCatPrix"},
         {},
         {},
         {}},
        {"stock initial avec période précédente",
         Avec(Entree(8, 8, 8), [](TEntreePlanLF &e) { e.PeriodePrecedente = true; }),
         false,
         {"Col_stockprec", "Col_ValeurPrec", "Col_stockdiff", "Col_Valeurdiff", "Col_Depot"},
         {"Col_TVA", "Col_PUTTC"},
         {},
         {{"Col_stockprec", true, false, false}}},
        {"stock initial sans période précédente",
         Entree(8, 8, 8),
         false,
         {},
         {"Col_stockprec", "Col_Valeurdiff"},
         {},
         {}},
        {"réservation (26)",
         Entree(26, 26, 26),
         false,
         {"Col_Depot", "Col_TVA", "Col_CodeCatPrix"},
         {"Col_StockmagDest"},
         {},
         {}},
        {"produits d'une production (9)",
         Avec(Entree(9, 9, 9), [](TEntreePlanLF &e) { e.SupportGlobalCharges = true; }),
         false,
         {"Col_PUTTC", "Col_MONTANTTC", "Col_ChargeGlobale", "Col_COMPQUANTITE"},
         {"Col_DATEENTREE", "Col_POIDSVIDE"},
         {{"Col_Prixuht", "Coùt unit mat"},
          {"Col_Montantht", "Valeur mat"},
          {"Col_MONTANTTC", "Valuer entrée"},
          {"Col_PUTTC", "Coùt revient"}},
         {{"Col_Prixuht", false, true, true},
          {"Col_Montantht", true, false, false},
          {"Col_MONTANTTC", false, false, false}}},
        {"consommations d'une production (-9)",
         Entree(9, -9, 9),
         false,
         {},
         {"Col_PUTTC"},
         {{"Col_Prixuht", "Coùt achat"}},
         {}},
        {"caisse",
         Entree(1, 1, 1),
         true,
         {"Col_Des", "Col_Action", "Col_Quantite", "Col_PUTTC", "Col_Stockmag", "Col_NUMLOT", "Col_DelArt"},
         {"Col_Codeart", "Col_Stock", "Col_StockmagDest", "Col_Ref", "Col_LIBELLE"},
         {{"Col_Prixuht", "Prix ht"},
          {"Col_PUTTC", "Prix"},
          {"Col_Montantht", "Montant HT"},
          {"Col_MONTANTTC", "Montant"},
          {"Col_Stockmag", "Stock"},
          {"Col_NUMLOT", "Lot"}},
         {{"Col_Prixuht", false, true, false},
          {"Col_PUTTC", true, true, true},
          {"Col_NUMLOT", true, false, false}}},
        {"caisse sans TVA",
         Avec(Entree(1, 1, 1), [](TEntreePlanLF &e) { e.SupportTVA = false; }),
         true,
         {},
         {"Col_PUTTC", "Col_TVA", "Col_MONTANTTC"},
         {{"Col_Prixuht", "Prix"}, {"Col_Montantht", "Montant"}},
         {{"Col_Prixuht", true, true, false}}},
    };
    return cas;
}

TEST(ListfactureColonnes, PlansFollowKindListTypeAndParameters) {
    for (const TCasPlan &c : CasPlan()) {
        SCOPED_TRACE(c.Nom);
        // The cashier grid has a plan function of its own, fed with the same entry. The same
        // Entree(1, 1, 1) therefore holds Col_Codeart in one plan and lacks it in the other.
        const std::vector<TColonneLF> plan = c.Caisse ? PlanColonnesCaisseLF(c.E) : PlanColonnesLF(c.E);
        // Columns are looked up by suffix, so a suffix given twice would leave one of the two
        // columns out of reach.
        QSet<QString> vus;
        for (const TColonneLF &col : plan) {
            EXPECT_FALSE(vus.contains(col.Suffixe)) << col.Suffixe.toStdString() << " twice";
            vus.insert(col.Suffixe);
        }
        for (const char *s : c.Presentes)
            EXPECT_NE(TrouverColonneLF(plan, QString::fromLatin1(s)), nullptr) << s;
        for (const char *s : c.Absentes)
            EXPECT_EQ(TrouverColonneLF(plan, QString::fromLatin1(s)), nullptr) << s;
        for (const auto &[s, caption] : c.Captions) {
            const TColonneLF *col = TrouverColonneLF(plan, QString::fromLatin1(s));
            // The pointer is dereferenced next, so a missing column ends the whole test here and
            // the cases after it are not run.
            ASSERT_NE(col, nullptr) << s;
            // Captions carry accents and the euro sign and are decoded as UTF-8. The suffixes are
            // plain ASCII, for which Latin-1 is enough.
            EXPECT_EQ(col->Caption, QString::fromUtf8(caption)) << s;
        }
        for (const TDrapeaux &d : c.Drapeaux) {
            const TColonneLF *col = TrouverColonneLF(plan, QString::fromLatin1(d.Suffixe));
            ASSERT_NE(col, nullptr) << d.Suffixe;
            EXPECT_EQ(col->Visible, d.Visible) << d.Suffixe;
            EXPECT_EQ(col->Edition, d.Edition) << d.Suffixe;
            EXPECT_EQ(col->Focusable, d.Focusable) << d.Suffixe;
        }
    }
}

// The order the user first sees, the VAT step between the discount total and the tax, the
// document key shown as text and never offered, and the sums of the footer.
TEST(ListfactureColonnes, OrderKeyAndFooterOfTheOrdinaryPlan) {
    TEntreePlanLF e = Entree(1, 1, 1);
    // Entree leaves the tax off for kind 1. It is turned on here so that the place of Col_TAXE
    // after the VAT columns can be checked.
    e.SupportTAXE = true;
    const std::vector<TColonneLF> plan = PlanColonnesLF(e);
    // Guards the direct accesses to the first, second and last columns below.
    ASSERT_GE(plan.size(), 4u);
    EXPECT_EQ(plan[0].Suffixe, QStringLiteral("Col_typeart"));
    EXPECT_EQ(plan[1].Suffixe, QStringLiteral("Col_Codeart"));
    EXPECT_EQ(plan.back().Suffixe, QStringLiteral("Col_Codefact"));
    EXPECT_EQ(plan.back().Editeur, TEditeurLF::Texte);
    EXPECT_FALSE(plan.back().Offerte);
    // Subtracting the start of the plan from the found pointer gives the column's index. This
    // holds only for a column that is in the plan, since a null pointer has no place in it.
    const auto pos = [&](const char *s) {
        return TrouverColonneLF(plan, QString::fromLatin1(s)) - plan.data();
    };
    // The three checks together fix four neighbours in a row: discount total, VAT, VAT rate, tax.
    // A column slipped in between any two of them fails one check.
    EXPECT_EQ(pos("Col_TVA"), pos("Col_TotalRemise") + 1);
    EXPECT_EQ(pos("Col_TauxTVA"), pos("Col_TVA") + 1);
    EXPECT_EQ(pos("Col_TAXE"), pos("Col_TauxTVA") + 1);
    // Collected in plan order, so the comparison checks the order of the summed columns as well as
    // which ones they are.
    QStringList sommes;
    for (const TColonneLF &c : plan)
        if (c.SommePied)
            sommes << c.Suffixe;
    EXPECT_EQ(sommes, (QStringList{"Col_TotalRemise", "Col_Montantht", "Col_MONTANTTC", "Col_TOTALTAXEPOIDS",
                                   "Col_TOTALTAXEVOLUME"}));
    // The stop columns, whose headers the grid draws in red, are the data entry ones.
    for (const TColonneLF &c : plan) {
        // Located columns are left out: one of them may take the focus without being editable.
        if (c.Focusable && !c.Located) {
            EXPECT_TRUE(c.Edition) << c.Suffixe.toStdString();
        }
    }
}

// Here Coupees is the complete list of columns that are switched off. One column too many fails
// the case just as one too few does.
struct TCasDroits {
    const char *Nom;
    TDroitsLF D;
    QStringList Coupees;
};

TEST(ListfactureColonnes, RightsSwitchOffWhatTheGroupMayNotChange) {
    // A sale with a discount category applied and no lock has nothing cut when both rights are
    // given. Each case then changes one condition, so the columns that go can be put down to it.
    const auto vente = [](bool prix, bool tarif, bool verrou) {
        TDroitsLF d;
        d.K = 1;
        d.SupportTarif = d.SupportMontant = d.SupportRemiseArt = d.CanShowCump = true;
        d.canModifPrix = prix;
        d.CanModifTarif = tarif;
        d.RemiseVerrouillee = verrou;
        d.RemiseAppliquee = true;
        return d;
    };
    // Losing the price right also closes the discount and margin groups below. A typed margin is
    // turned into a unit price, so leaving it open would be another way to change the price.
    const QStringList prix{"Col_Prixuht", "Col_PUTTC",     "Col_PUVCARTON", "Col_TVA",
                           "Col_TAXE",    "Col_Montantht", "Col_MONTANTTC"};
    const QStringList remise{"Col_Remise", "Col_TotalRemise"};
    const QStringList marges{"Col_Marge", "Col_Margep"};
    // The rights keep their default values here, and so does SupportTarif. That is why
    // Col_CodeCatPrix is not in the expected list although no tariff right was given.
    TDroitsLF achat;
    achat.K = 3;
    achat.SupportMontant = achat.SupportRemiseArt = achat.CanShowCump = true;
    const std::vector<TCasDroits> cas = {
        {"tous les droits", vente(true, true, false), {}},
        {"sans ModifPrix", vente(false, true, false), prix + remise + marges},
        {"sans Modiftarif", vente(true, false, false), {"Col_CodeCatPrix"}},
        {"remise verrouillée", vente(true, true, true), remise},
        {"aucune catégorie de remise: la remise ne compte pas",
         [&] {
             // Starts from full rights and clears one flag, so the result shows that a missing
             // discount category closes the same two columns as a lock does.
             TDroitsLF d = vente(true, true, false);
             d.RemiseAppliquee = false;
             return d;
         }(),
         remise},
        {"achat sans aucun droit: pas de tarif", achat, prix + remise + marges},
    };
    for (const TCasDroits &c : cas) {
        SCOPED_TRACE(c.Nom);
        // The order of the result does not matter, so both lists are sorted first. They stay lists
        // and not sets, so a column reported twice would still fail.
        QStringList attendu = c.Coupees, obtenu = ColonnesSansDroitLF(c.D);
        attendu.sort();
        obtenu.sort();
        EXPECT_EQ(obtenu, attendu);
    }
}

// Flgcarton tells in which pack Stock is counted: 0 for units, 1 for cartons, 2 for sachets and 3
// for palettes. The size that goes with it turns the stock into units before it is compared with
// Quantite.
struct TCasSigne {
    const char *Nom;
    bool Sortie;
    double Stock;
    int Flgcarton;
    double Qutcarton, Qutsachet, Qutpalette, Quantite;
    bool Negatif;
    TSigneStock Signe;
};

TEST(ListfactureColonnes, StockSignOfALine) {
    // One carton of 12 covers 10 units and gives green, but not 13, which gives red. Two sachets
    // of 6 make exactly 12, and equality is still green. A carton of size 0 counts as 1, so 4
    // cartons are 4 units, too few for 5. A palette of 100 falls short of 101, and since negative
    // stock is allowed the sign is orange and not red. A quantity of 0 or less, or an entry
    // document, gives no sign.
    const std::vector<TCasSigne> cas = {
        {"stock 5, quantité 5", true, 5, 0, 0, 0, 0, 5, false, TSigneStock::Vert},
        {"stock 4, quantité 5, négatif permis", true, 4, 0, 0, 0, 0, 5, true, TSigneStock::Orange},
        {"stock 4, quantité 5", true, 4, 0, 0, 0, 0, 5, false, TSigneStock::Rouge},
        {"quantité 0", true, 0, 0, 0, 0, 0, 0, false, TSigneStock::Aucun},
        {"quantité négative", true, 0, 0, 0, 0, 0, -2, false, TSigneStock::Aucun},
        {"document d'entrée", false, 0, 0, 0, 0, 0, 5, false, TSigneStock::Aucun},
        {"1 carton de 12 pour 10 unités", true, 1, 1, 12, 0, 0, 10, false, TSigneStock::Vert},
        {"1 carton de 12 pour 13 unités", true, 1, 1, 12, 0, 0, 13, false, TSigneStock::Rouge},
        {"carton sans taille: 1 unité", true, 4, 1, 0, 0, 0, 5, false, TSigneStock::Rouge},
        {"2 sachets de 6 pour 12", true, 2, 2, 0, 6, 0, 12, false, TSigneStock::Vert},
        {"1 palette de 100 pour 101", true, 1, 3, 0, 0, 100, 101, true, TSigneStock::Orange},
    };
    for (const TCasSigne &c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(SigneStockLF(c.Sortie, c.Stock, c.Flgcarton, c.Qutcarton, c.Qutsachet, c.Qutpalette,
                               c.Quantite, c.Negatif),
                  c.Signe);
    }
    EXPECT_EQ(ImageSigneStock(TSigneStock::Orange), QStringLiteral("SBORANGE"));
    // No sign means an empty name, so a caller must expect an empty string and not the name of a
    // blank picture.
    EXPECT_TRUE(ImageSigneStock(TSigneStock::Aucun).isEmpty());
}

} // namespace
