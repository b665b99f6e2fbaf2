// The worked costing example of the production set-up wizard: cost prices under both ways of
// spreading the global charges, the cascade of indirect costs by the distribution keys, the
// simulated entries, and the colours of the rows.

#include "wizards/ProdAssistantSimulation.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

using namespace ProdSimulation;
using ProdAssistant::TLigneCle;

namespace {

// Used wherever an expected text holds an accent, a star or a long dash, which Latin-1 decoding
// would garble.
QString Ps(const char *s) {
    return QString::fromUtf8(s);
}

// A null cell also reads as 0 here, so tests that must tell a blank cell from a zero amount check
// isNull() on the cell itself.
double Nombre(const TLigneSimulee &ALigne, int AColonne) {
    return ALigne.Cellules.at(AColonne).toDouble();
}

QString Texte(const TLigneSimulee &ALigne, int AColonne) {
    return ALigne.Cellules.at(AColonne).toString();
}

// The application's separators for the time of a test.
class TSeparateurs {
public:
    // The current settings are copied in the initialiser list, before the body overwrites them;
    // copying later would save the test's separators instead. The object must be a named local,
    // since an unnamed one would be destroyed, and its effect undone, at the end of its own
    // statement.
    TSeparateurs(QChar ADecimal, QChar AMilliers) : FAvant(FormatSettings()) {
        FormatSettings().DecimalSeparator = ADecimal;
        FormatSettings().ThousandSeparator = AMilliers;
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // later tests find the settings unchanged.
    ~TSeparateurs() { FormatSettings() = FAvant; }

private:
    TFormatSettings FAvant;
};

// The multi-workshop keys: ADMIN at order 10 over MAINT, ATEL-A, ATEL-B; MAINT at 20.
std::vector<TLigneCle> ClesMultiAteliers() {
    // The one-letter parameters are, in order, the cascade order, source, key code, target and
    // percentage share.
    const auto l = [](int o, const char *s, const char *c, const char *t, double p) {
        TLigneCle k;
        k.Ordre = o;
        k.Source = QLatin1String(s);
        k.CleCode = QLatin1String(c);
        k.Cible = QLatin1String(t);
        k.Part = p;
        return k;
    };
    // Each source's shares add up to 100. MAINT is a target at order 10 and a source at order 20,
    // which is what makes the cascade more than a single split. Tests address these lines by
    // position, so their order matters.
    return {l(10, "ADMIN", "CLE-ADMIN", "MAINT", 20), l(10, "ADMIN", "CLE-ADMIN", "ATEL-A", 40),
            l(10, "ADMIN", "CLE-ADMIN", "ATEL-B", 40), l(20, "MAINT", "CLE-MAINT", "ATEL-A", 60),
            l(20, "MAINT", "CLE-MAINT", "ATEL-B", 40)};
}

} // namespace

// Both spreading modes are computed on each run, and the active mode changes only labels, styles
// and the impact column. The amounts are therefore checked identically for both values of mode.
TEST(ProdAssistantSimulationTest, CostPricesOfTheInitialBatchUnderEitherActiveMode) {
    // The impact and summary texts contain formatted amounts, so the separators have to be fixed
    // for the comparison.
    TSeparateurs sep(QLatin1Char(','), QLatin1Char(' '));
    for (const int mode : {0, 1}) {
        const TResultat r = Simuler(TEntrees(), mode, {});
        ASSERT_EQ(r.Couts.size(), 6u);
        // The rows come in two blocks of three, mode 0 then mode 1, each holding the first
        // product, the second product and a total.
        const TLigneSimulee &pf1 = r.Couts[0], &pf2 = r.Couts[1], &tot0 = r.Couts[2];
        const TLigneSimulee &qf1 = r.Couts[3], &qf2 = r.Couts[4], &tot1 = r.Couts[5];
        // By value, the 12000 of global charges follow the direct costs of 32000 and 11000: 12000
        // × 32000 / 43000 = 8930.23. The unit cost of the first product is then (32000 + 8930.23)
        // / 10 = 4093.02.
        EXPECT_NEAR(Nombre(pf1, ColCout::ChgGlob), 8930.23, 0.005);
        EXPECT_NEAR(Nombre(pf2, ColCout::ChgGlob), 3069.77, 0.005);
        EXPECT_NEAR(Nombre(pf1, ColCout::Cump), 4093.02, 0.005);
        EXPECT_NEAR(Nombre(pf2, ColCout::Cump), 468.99, 0.005);
        // By quantity, the 12000 follow 10 and 30 units, giving 3000 and 9000. The unit costs
        // become 35000 / 10 = 3500 and 20000 / 30 = 666.67.
        EXPECT_NEAR(Nombre(qf1, ColCout::ChgGlob), 3000, 1e-9);
        EXPECT_NEAR(Nombre(qf2, ColCout::ChgGlob), 9000, 1e-9);
        EXPECT_NEAR(Nombre(qf1, ColCout::Cump), 3500, 1e-9);
        EXPECT_NEAR(Nombre(qf2, ColCout::Cump), 666.67, 0.005);
        // Spreading moves the global charges between products without changing their sum, so both
        // totals agree: 43000 + 12000 = 55000, or 1375 for each of the 40 units.
        for (const TLigneSimulee *t : {&tot0, &tot1}) {
            EXPECT_EQ(t->Style, 3);
            EXPECT_DOUBLE_EQ(Nombre(*t, ColCout::CoutStock), 55000);
            EXPECT_DOUBLE_EQ(Nombre(*t, ColCout::Cump), 1375);
            EXPECT_DOUBLE_EQ(Nombre(*t, ColCout::Matieres), 40000);
            EXPECT_EQ(Texte(*t, ColCout::Impact), Ps("100 % réparti"));
        }
        EXPECT_EQ(Texte(tot0, ColCout::Mode), QLatin1String("Total Mode 0 (Valeur)"));
        EXPECT_EQ(Texte(tot1, ColCout::Mode), Ps("Total Mode 1 (Quantité)"));
        // The last cell repeats the row's style, so a column added after it would break this.
        EXPECT_EQ(pf1.Cellules.back().toInt(), pf1.Style) << "the hidden style column";

        if (mode == 0) {
            EXPECT_EQ(Texte(pf1, ColCout::Mode), Ps("★ Mode 0 — Valeur (ACTIF)"));
            EXPECT_EQ(Texte(qf1, ColCout::Mode), Ps("Mode 1 — Sur la quantité"));
            EXPECT_EQ(pf1.Style, 1);
            EXPECT_EQ(qf2.Style, 2);
            EXPECT_EQ(Texte(pf1, ColCout::Impact), Ps("Référence"));
            // The impact is the unit cost of this row less that of the same product in the active
            // mode: 3500 - 4093.02 = -593.02 and 666.67 - 468.99 = +197.67 after rounding.
            EXPECT_EQ(Texte(qf1, ColCout::Impact), Ps("-593,02 DA/u"));
            EXPECT_EQ(Texte(qf2, ColCout::Impact), Ps("+197,67 DA/u"));
            // The indirect costs are added only to the overall figure, 55000 + 16000 = 71000; the
            // stock cost leaves them out.
            EXPECT_EQ(r.Synthese,
                      Ps("Coût de stock total : 55 000,00 DA   |   Indirects déversés (CENTRE) : 16 000,00 "
                         "DA   |   Coût complet global : 71 000,00 DA   |   Choix actif : ★ Mode 0 — Sur la "
                         "valeur"));
        } else {
            EXPECT_EQ(Texte(pf1, ColCout::Mode), Ps("Mode 0 — Sur la valeur"));
            EXPECT_EQ(Texte(qf2, ColCout::Mode), Ps("★ Mode 1 — Quantité (ACTIF)"));
            EXPECT_EQ(pf2.Style, 2);
            EXPECT_EQ(qf1.Style, 1);
            EXPECT_EQ(Texte(qf1, ColCout::Impact), Ps("Référence"));
            // With mode 1 active the reference changes sides, so the same differences appear with
            // opposite signs.
            EXPECT_EQ(Texte(pf1, ColCout::Impact), Ps("+593,02 DA/u"));
            EXPECT_EQ(Texte(pf2, ColCout::Impact), Ps("-197,67 DA/u"));
            EXPECT_TRUE(r.Synthese.endsWith(Ps("Choix actif : ★ Mode 1 — Sur la quantité")));
        }
    }
}

TEST(ProdAssistantSimulationTest, DegenerateInputsNeitherDivideByZeroNorGoNegative) {
    // With every cost at nil, both the shares by value and the unit costs would have a zero
    // divisor if the inputs were used as they are.
    TEntrees zero;
    zero.Qte1 = 0;
    zero.Qte2 = -5;
    zero.Mat1 = zero.Mat2 = zero.ChgDir1 = zero.ChgDir2 = zero.ChgGlob = 0;
    zero.ChgAux = -100;
    const TResultat r = Simuler(zero, 0, ClesMultiAteliers());
    // A zero or negative quantity is raised to 0.01, which keeps the unit cost defined.
    EXPECT_DOUBLE_EQ(Nombre(r.Couts[0], ColCout::Qte), 0.01);
    EXPECT_DOUBLE_EQ(Nombre(r.Couts[1], ColCout::Qte), 0.01);
    for (const TLigneSimulee &l : r.Couts) {
        EXPECT_DOUBLE_EQ(Nombre(l, ColCout::Cump), 0);
        // Total rows show the share that was spread, not a comparison, so they are left out of
        // this check.
        if (l.Style != 3) {
            EXPECT_TRUE(Texte(l, ColCout::Impact) == QLatin1String("Identique") ||
                        Texte(l, ColCout::Impact) == Ps("Référence"));
        }
    }
    // Equal unit costs in the inactive mode give a word of their own instead of a signed zero;
    // this is the first product's row in mode 1.
    EXPECT_EQ(Texte(r.Couts[3], ColCout::Impact), QLatin1String("Identique"));
    // No indirect costs: nothing leaves a source, the total row still closes the cascade.
    ASSERT_EQ(r.Cascade.size(), 1u);
    EXPECT_EQ(r.Cascade[0].Style, 5);
    EXPECT_DOUBLE_EQ(Nombre(r.Cascade[0], ColCascade::Cede), 0);
}

// Sources are settled by ascending order, and what a source passes on includes what earlier ones
// sent to it. The starting amount is 16000 shared equally between the two sources, 8000 each.
TEST(ProdAssistantSimulationTest, CascadeCarriesWhatASectionReceivedIntoItsLaterOrder) {
    TSeparateurs sep(QLatin1Char(','), QLatin1Char(' '));
    const TResultat r = Simuler(TEntrees(), 0, ClesMultiAteliers());
    struct TAttendu {
        const char *Etape, *Source;
        double Cede;
        const char *Cle, *Cible;
        double Recu;
        int Style;
    };
    // ADMIN sends 20 % of 8000, that is 1600, to MAINT, which then holds 9600 and gives 5760 and
    // 3840. The amount given up is the source's whole balance, repeated on each of its rows, so
    // adding up that column would count it several times.
    const TAttendu attendus[] = {
        {"Ordre 10", "ADMIN", 8000, "CLE-ADMIN (20,00 %)", "MAINT", 1600, 1},
        {"Ordre 10", "ADMIN", 8000, "CLE-ADMIN (40,00 %)", "ATEL-A", 3200, 1},
        {"Ordre 10", "ADMIN", 8000, "CLE-ADMIN (40,00 %)", "ATEL-B", 3200, 1},
        {"Ordre 20", "MAINT", 9600, "CLE-MAINT (60,00 %)", "ATEL-A", 5760, 2},
        {"Ordre 20", "MAINT", 9600, "CLE-MAINT (40,00 %)", "ATEL-B", 3840, 2},
    };
    // Five rows for the rules, two for the sections that still hold costs, and one total.
    ASSERT_EQ(r.Cascade.size(), 8u);
    for (size_t i = 0; i < std::size(attendus); ++i) {
        const TAttendu &a = attendus[i];
        const TLigneSimulee &l = r.Cascade[i];
        EXPECT_EQ(Texte(l, ColCascade::Etape), QLatin1String(a.Etape)) << i;
        EXPECT_EQ(Texte(l, ColCascade::Source), QLatin1String(a.Source)) << i;
        EXPECT_NEAR(Nombre(l, ColCascade::Cede), a.Cede, 1e-6) << i;
        EXPECT_EQ(Texte(l, ColCascade::Cle), QLatin1String(a.Cle)) << i;
        EXPECT_EQ(Texte(l, ColCascade::Cible), QLatin1String(a.Cible)) << i;
        EXPECT_NEAR(Nombre(l, ColCascade::Recu), a.Recu, 1e-6) << i;
        // The status names the source of the row, since a source stands at zero once its order has
        // been handled.
        EXPECT_EQ(Texte(l, ColCascade::Statut), Ps("%1 soldée à 0,00 DA").arg(QLatin1String(a.Source))) << i;
        EXPECT_EQ(l.Style, a.Style) << i;
    }
    // The closing rows list who holds the costs at the end: ATEL-A has 3200 + 5760 = 8960, ATEL-B
    // 3200 + 3840 = 7040. Their percentages are taken on the 16000 spread, hence 56 and 44. MAINT
    // and ADMIN, now empty, get no row.
    const TLigneSimulee &a = r.Cascade[5], &b = r.Cascade[6], &total = r.Cascade[7];
    EXPECT_EQ(Texte(a, ColCascade::Etape), Ps("★ Bilan final"));
    EXPECT_EQ(Texte(a, ColCascade::Cible), QLatin1String("ATEL-A"));
    EXPECT_NEAR(Nombre(a, ColCascade::Recu), 8960, 1e-6);
    EXPECT_EQ(Texte(a, ColCascade::Cle), QLatin1String("56,0 % du total"));
    // A closing row gives nothing away, so the cell is blank rather than zero.
    EXPECT_TRUE(a.Cellules[ColCascade::Cede].isNull());
    EXPECT_EQ(Texte(b, ColCascade::Cible), QLatin1String("ATEL-B"));
    EXPECT_NEAR(Nombre(b, ColCascade::Recu), 7040, 1e-6);
    EXPECT_EQ(Texte(b, ColCascade::Cle), QLatin1String("44,0 % du total"));
    EXPECT_EQ(a.Style, 3);
    EXPECT_EQ(Texte(total, ColCascade::Etape), QLatin1String("TOTAL CASCADE"));
    // The total row puts counts in the text columns: distinct sources on one side, sections left
    // with a balance on the other.
    EXPECT_EQ(Texte(total, ColCascade::Source), QLatin1String("2 source(s)"));
    EXPECT_EQ(Texte(total, ColCascade::Cible), QLatin1String("2 atelier(s)"));
    EXPECT_NEAR(Nombre(total, ColCascade::Recu), 16000, 1e-6);
    EXPECT_EQ(Texte(total, ColCascade::Statut), Ps("Écart compta générale : 0,00 DA"));
    EXPECT_EQ(total.Style, 5);
}

// Shares are applied as typed, without scaling them to 100 %, and the total row reports the
// difference between the costs put in and those that reached a final section.
TEST(ProdAssistantSimulationTest, CascadeGapShowsWhatAKeyNotTotallingAHundredPercentLosesOrAdds) {
    TSeparateurs sep(QLatin1Char(','), QLatin1Char(' '));
    struct TCas {
        double PartAtelB; // ADMIN's share to ATEL-B (MAINT 20 %, ATEL-A 40 %)
        double Finales;
        const char *Ecart;
    };
    // ADMIN's shares add up to 60 % plus the tested value. At 20 it sends 6400 of its 8000, so
    // 16000 - 14400 leaves 1600; at 50 it sends 8800, and 16000 - 16800 gives -800.
    const TCas cas[] = {
        {20, 14400, "Écart compta générale : 1 600,00 DA"}, // 80 %: a fifth of ADMIN's 8000 is lost
        {40, 16000, "Écart compta générale : 0,00 DA"},
        {50, 16800, "Écart compta générale : -800,00 DA"}, // 110 %: the keys create costs
    };
    for (const TCas &c : cas) {
        std::vector<TLigneCle> cles = ClesMultiAteliers();
        // Index 2 is the line from ADMIN to ATEL-B in the list built by ClesMultiAteliers.
        cles[2].Part = c.PartAtelB;
        const TResultat r = Simuler(TEntrees(), 0, cles);
        const TLigneSimulee &total = r.Cascade.back();
        EXPECT_NEAR(Nombre(total, ColCascade::Recu), c.Finales, 1e-6) << c.PartAtelB;
        // The amount given up on the total row stays at the indirect costs put in, whatever the
        // shares, so the gap can be read against it.
        EXPECT_NEAR(Nombre(total, ColCascade::Cede), 16000, 1e-6) << c.PartAtelB;
        EXPECT_EQ(Texte(total, ColCascade::Statut), Ps(c.Ecart)) << c.PartAtelB;
        // ADMIN is still cleared, whatever its key sent on.
        for (const TLigneSimulee &l : r.Cascade)
            EXPECT_FALSE(l.Style == 3 && Texte(l, ColCascade::Cible) == QLatin1String("ADMIN"));
    }
}

// Each source is handled once, at its own order, and the cascade does not go back to one that
// receives later. Such an amount has to show up in the closing rows, or it would vanish from the
// total.
TEST(ProdAssistantSimulationTest, SectionThatReceivesAfterItsOwnOrderKeepsItInTheFinalBalance) {
    std::vector<TLigneCle> cles = ClesMultiAteliers();
    // A key at order 30 sends to ADMIN, whose turn (order 10) has passed: ADMIN keeps it.
    TLigneCle retour;
    retour.Ordre = 30;
    // MAINT2 is a new source that nobody sends to, so what it passes on is exactly its starting
    // share.
    retour.Source = QStringLiteral("MAINT2");
    retour.CleCode = QStringLiteral("CLE-M2");
    retour.Cible = QStringLiteral("ADMIN");
    retour.Part = 100;
    cles.push_back(retour);
    const TResultat r = Simuler(TEntrees(), 0, cles);
    // Three sources share 16000: ADMIN, MAINT, MAINT2 start at 5333.33 each.
    double admin = -1;
    // The starting value of -1 remains if ADMIN has no closing row, so a missing row fails the
    // check below.
    for (const TLigneSimulee &l : r.Cascade)
        if (l.Style == 3 && Texte(l, ColCascade::Cible) == QLatin1String("ADMIN"))
            admin = Nombre(l, ColCascade::Recu);
    // This is MAINT2's share alone. Had ADMIN not been cleared at order 10, its own 5333.33 would
    // be added and the row would show 10666.67.
    EXPECT_NEAR(admin, 16000.0 / 3, 1e-6);
    EXPECT_EQ(Texte(r.Cascade.back(), ColCascade::Source), QLatin1String("3 source(s)"));
    // ADMIN counts among the final holders together with ATEL-A and ATEL-B, although it is also a
    // source.
    EXPECT_EQ(Texte(r.Cascade.back(), ColCascade::Cible), QLatin1String("3 atelier(s)"));
}

TEST(ProdAssistantSimulationTest, NoKeyLineGivesTheSingleInfoRow) {
    // This line has a target and a share but no source, so it cannot start a cascade and must be
    // treated like an empty list.
    std::vector<TLigneCle> sansSource(1);
    sansSource[0].Cible = QStringLiteral("ATEL-A");
    sansSource[0].Part = 100;
    for (const std::vector<TLigneCle> &cles : {std::vector<TLigneCle>(), sansSource}) {
        const TResultat r = Simuler(TEntrees(), 0, cles);
        ASSERT_EQ(r.Cascade.size(), 1u);
        const TLigneSimulee &l = r.Cascade[0];
        EXPECT_EQ(Texte(l, ColCascade::Etape), QLatin1String("Info"));
        // Both amounts are null so that the row shows no figures; Nombre would read them as 0 and
        // could not tell the difference.
        EXPECT_TRUE(l.Cellules[ColCascade::Cede].isNull());
        EXPECT_TRUE(l.Cellules[ColCascade::Recu].isNull());
        EXPECT_EQ(Texte(l, ColCascade::Statut),
                  Ps("Aucune règle de déversement définie à l'étape 6 (analyse directe)."));
        // Style 4 sets this row apart from the total row of style 5, which closes a cascade that
        // has rules but no costs.
        EXPECT_EQ(l.Style, 4);
    }
}

// The indirect costs belong to the analytical side only, so three very different amounts must
// produce the same eight entries.
TEST(ProdAssistantSimulationTest, EntriesBalanceWithoutTheIndirectCosts) {
    for (const double indirects : {0.0, 16000.0, 999999.0}) {
        TEntrees e;
        e.ChgAux = indirects;
        const TResultat r = Simuler(e, 1, ClesMultiAteliers());
        ASSERT_EQ(r.Ecritures.size(), 8u);
        // The expected amounts are fixed by the default inputs: with 19 % tax on 12000, T is 2280,
        // the supplier line is 14280 and each side of the total is 109280. In the table, -1 marks
        // a cell that must be blank.
        const double M = 40000, S = 55000, G = 12000, T = 12000 * 0.19;
        const struct {
            const char *Journal, *Compte;
            double Debit, Credit;
            int Style;
        } attendus[] = {
            {"JSTOCK", "601", M, -1, 1},     {"JSTOCK", "31", -1, M, 1},
            {"JSTOCK", "355", S, -1, 1},     {"JSTOCK", "724", -1, S, 1},
            {"JACHAT", "611", G, -1, 2},     {"JACHAT", "44566", T, -1, 2},
            {"JACHAT", "401", -1, G + T, 2}, {"TOTAL", "ÉQUILIBRE", M + S + G + T, M + S + G + T, 3}};
        double debit = 0, credit = 0;
        for (size_t i = 0; i < 8; ++i) {
            const TLigneSimulee &l = r.Ecritures[i];
            EXPECT_EQ(Texte(l, ColEcriture::Journal), QLatin1String(attendus[i].Journal));
            EXPECT_EQ(Texte(l, ColEcriture::Compte), Ps(attendus[i].Compte));
            EXPECT_EQ(l.Style, attendus[i].Style);
            // Each row is checked on both sides, so an amount placed in the wrong column fails
            // twice: once for the blank that is filled and once for the amount that is missing.
            for (const auto &[col, valeur] : {std::pair{ColEcriture::Debit, attendus[i].Debit},
                                              std::pair{ColEcriture::Credit, attendus[i].Credit}}) {
                if (valeur < 0) {
                    EXPECT_TRUE(l.Cellules[col].isNull()) << i;
                } else {
                    EXPECT_NEAR(Nombre(l, col), valeur, 1e-6) << i;
                }
            }
            // The last row is already a total; adding it would double both sums. Blank cells count
            // as 0 here.
            if (i < 7) {
                debit += Nombre(l, ColEcriture::Debit);
                credit += Nombre(l, ColEcriture::Credit);
            }
        }
        EXPECT_NEAR(debit, credit, 1e-6);
        EXPECT_TRUE(r.Synthese.contains(QLatin1String("Indirects")));
    }
}

// Grid cells may hold numbers, text or nothing, and all of them must give a usable line without an
// error.
TEST(ProdAssistantSimulationTest, KeyLineCellsReadByTheWizardsRules) {
    struct TCas {
        QVariant Ordre, Part;
        int OrdreLu;
        double PartLue;
    };
    // Text is trimmed, and a decimal comma is accepted, so "33,34" reads as 33.34. An order that
    // is missing or unreadable falls back to 10, and a share to 0.
    const TCas cas[] = {
        {QVariant(20), QVariant(40.5), 20, 40.5},
        {QVariant(QStringLiteral(" 30 ")), QVariant(QStringLiteral("33,34")), 30, 33.34},
        {QVariant(), QVariant(), 10, 0},
        {QVariant(QStringLiteral("dix")), QVariant(QStringLiteral("abc")), 10, 0},
        {QVariant(QStringLiteral("")), QVariant(QStringLiteral("  ")), 10, 0},
    };
    for (const TCas &c : cas) {
        // The label goes before the target in the argument list. The codes are trimmed and put in
        // upper case, while the label is only trimmed, so "Déversement" keeps its case.
        const TLigneCle l = LireLigneCle(c.Ordre, QStringLiteral(" maint "), QStringLiteral("cle-m"),
                                         QStringLiteral(" Déversement "), QStringLiteral("atel-a "), c.Part);
        EXPECT_EQ(l.Ordre, c.OrdreLu) << c.Ordre.toString().toStdString();
        EXPECT_DOUBLE_EQ(l.Part, c.PartLue) << c.Part.toString().toStdString();
        EXPECT_EQ(l.Source, QLatin1String("MAINT"));
        EXPECT_EQ(l.CleCode, QLatin1String("CLE-M"));
        EXPECT_EQ(l.Cible, QLatin1String("ATEL-A"));
        EXPECT_EQ(l.CleLibelle, Ps("Déversement"));
    }
}

TEST(ProdAssistantSimulationTest, RowColoursFollowTheStyleAndTheDisplay) {
    EXPECT_TRUE(AffichageSombre(QColor(0x30, 0x30, 0x30)));
    EXPECT_FALSE(AffichageSombre(QColor(Qt::white)));
    // 128 × 1000 is exactly the threshold: not dark.
    EXPECT_FALSE(AffichageSombre(QColor(128, 128, 128)));
    // One step less on red alone is enough to fall below the threshold.
    EXPECT_TRUE(AffichageSombre(QColor(127, 128, 128)));
    struct TCas {
        TGrille Grille;
        int Style, Colonne;
        const char *Texte;
        bool Sombre;
        const char *Fond, *Encre;
        bool Gras;
    };
    // Colours depend on the grid, the style, the column and the light or dark display; the cell
    // text matters for the impact column, where a plus, a minus and "Référence" are each tried.
    // Bold is decided by column within a row: Recu is bold where Source is not. Styles are
    // numbered per grid, so style 1 has a different background in each.
    const TCas cas[] = {
        {TGrille::Couts, 1, ColCout::Mode, "", false, "#eaf4ff", "#122a4c", true},
        {TGrille::Couts, 1, ColCout::Qte, "", true, "#1c304a", "#e2eeff", false},
        {TGrille::Couts, 2, ColCout::Cump, "", false, "#daebff", "#0c3a94", true},
        {TGrille::Couts, 2, ColCout::Impact, "+197.67 DA/u", false, "#eefbf4", "#ba440a", true},
        {TGrille::Couts, 2, ColCout::Impact, "-593.02 DA/u", true, "#183428", "#78eba8", true},
        {TGrille::Couts, 1, ColCout::Impact, "Référence", false, "#eaf4ff", "#185ab9", true},
        {TGrille::Couts, 3, ColCout::Cump, "", true, "#2c3646", "#f0f6ff", true},
        {TGrille::Cascade, 1, ColCascade::Recu, "", false, "#fff7e8", "#733a08", true},
        {TGrille::Cascade, 2, ColCascade::Source, "", true, "#302448", "#e8dcff", false},
        {TGrille::Cascade, 3, ColCascade::Cible, "", false, "#e8f8ee", "#106634", true},
        {TGrille::Cascade, 3, ColCascade::Statut, "", false, "#e8f8ee", "#106634", false},
        {TGrille::Cascade, 5, ColCascade::Statut, "", true, "#224834", "#e1ffeb", true},
        {TGrille::Ecritures, 1, ColEcriture::Compte, "", false, "#f0f7ff", "#142c4a", true},
        {TGrille::Ecritures, 2, ColEcriture::Debit, "", true, "#3c2618", "#82c6ff", true},
        {TGrille::Ecritures, 1, ColEcriture::Credit, "", false, "#f0f7ff", "#0f7c42", true},
        {TGrille::Ecritures, 2, ColEcriture::Ventilation, "", false, "#fff4eb", "#5c36a8", false},
        {TGrille::Ecritures, 3, ColEcriture::Libelle, "", true, "#163e2a", "#c3fcd7", true},
    };
    for (const TCas &c : cas) {
        const TCouleurs k = CouleursCellule(c.Grille, c.Style, c.Colonne, Ps(c.Texte), c.Sombre);
        // The table is long, so grid, style and column are printed to identify the failing case.
        EXPECT_EQ(k.Fond.name(), QLatin1String(c.Fond))
            << int(c.Grille) << ' ' << c.Style << ' ' << c.Colonne;
        EXPECT_EQ(k.Texte.name(), QLatin1String(c.Encre))
            << int(c.Grille) << ' ' << c.Style << ' ' << c.Colonne;
        EXPECT_EQ(k.Gras, c.Gras) << int(c.Grille) << ' ' << c.Style << ' ' << c.Colonne;
    }
    // The row without a rule keeps the grid's own colours.
    const TCouleurs info = CouleursCellule(TGrille::Cascade, 4, ColCascade::Statut, QString(), false);
    EXPECT_FALSE(info.Fond.isValid());
    EXPECT_FALSE(info.Texte.isValid());
}
