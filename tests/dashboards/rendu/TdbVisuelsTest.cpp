// The charts, tables and cross tables of the dashboard renderer: what they compute from a result
// (second-axis keys, stacked values, Pareto percentages, table columns and row colours) and what
// they show once a result arrives, offscreen.

#include "dashboards/render/TdbVisuels.h"

#include "dashboards/render/TdbIndicateur.h"
#include "platform/FormatFloat.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPivot.h"
#include "platform/grid/GridTableView.h"
#include "tests/dashboards/rendu/TdbVisuelsSupport.h"

#include <gtest/gtest.h>

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <QtWidgets/QTableView>
#include <cmath>

namespace {

// The cells passed with these names form one flat list, five to a row: first-axis key and label,
// second-axis key and label, amount. Changing a name or the order here shifts the meaning of every
// list built on it.
const QStringList NomsAxe2Visuels = {QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("cle2"),
                                     QStringLiteral("libelle2"), QStringLiteral("ca")};

TEST(TdbVisuelsCalculs, SecondAxisKeysFollowTextOrTotalsWithTheRemainderLast) {
    // Amounts add up per second-axis key: 2026-02 gives 300, 2026-03 gives 10, 2026-01 gives 5 + 1
    // = 6. The remainder's 500 and the Null key's 900 exceed them all, so a plain sort by total
    // would put those two first.
    const auto R = ResultatVisuelsTest(
        NomsAxe2Visuels, {"a", "A", "2026-03", "Mars",  10.0,  "a", "A", "~autres",  "Autres",   500.0,
                          "b", "B", "2026-01", "Janv.", 5.0,   "b", "B", QVariant(), QVariant(), 900.0,
                          "c", "C", "2026-02", "Févr.", 300.0, "c", "C", "2026-01",  "Janv.",    1.0});
    // The month and the "tranche" sort by key text, the client by total. "MOIS" shows that the
    // axis name is matched whatever its case.
    struct {
        const char *axe;
        QStringList attendu;
    } cas[] = {
        {"mois", {"2026-01", "2026-02", "2026-03", "~autres"}},
        {"MOIS", {"2026-01", "2026-02", "2026-03", "~autres"}},
        {"tranche", {"2026-01", "2026-02", "2026-03", "~autres"}},
        // larger totals first; a Null key is left out whatever its amount
        {"client", {"2026-02", "2026-03", "2026-01", "~autres"}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ClesSecondAxe(QString::fromLatin1(c.axe), QStringLiteral("ca"), *R), c.attendu) << c.axe;

    // equal totals fall back on the character codes
    const auto egaux = ResultatVisuelsTest(NomsAxe2Visuels, {"a", "A", "b", "", 7.0, "a", "A", "B", "", 7.0});
    // Both keys total 7, so the codes decide: "B" (66) comes before "b" (98). The two also stay
    // separate keys although they differ in case alone.
    EXPECT_EQ(ClesSecondAxe(QStringLiteral("client"), QStringLiteral("ca"), *egaux),
              QStringList({QStringLiteral("B"), QStringLiteral("b")}));
}

// Each point is the running sum over the total: 100, 160 and 200 out of 200 give 50, 80 and 100.
// The rows are taken in the order of the result.
TEST(TdbVisuelsCalculs, ParetoRunsToAHundredPercentAndAZeroTotalGivesZero) {
    const auto R = ResultatVisuelsTest({QStringLiteral("ca")}, {100.0, 60.0, 40.0});
    const std::vector<double> p = CumulPareto(QStringLiteral("ca"), *R);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p[0], 50);
    EXPECT_DOUBLE_EQ(p[1], 80);
    EXPECT_DOUBLE_EQ(p[2], 100);
    // thirds: the last point is exactly 100 however the sums round
    const auto tiers = ResultatVisuelsTest({QStringLiteral("ca")}, {1.0 / 3, 1.0 / 3, 1.0 / 3});
    EXPECT_DOUBLE_EQ(CumulPareto(QStringLiteral("ca"), *tiers).back(), 100);
    // The second list totals 0.004, not 0, so a total this close to zero has to count as zero too.
    // Divided as it stands, its first point would be 5 / 0.004, that is 125000 %.
    for (const auto &zero : {ResultatVisuelsTest({QStringLiteral("ca")}, {0.0, 0.0}),
                             ResultatVisuelsTest({QStringLiteral("ca")}, {5.0, -5.0, 0.004})})
        for (double x : CumulPareto(QStringLiteral("ca"), *zero))
            EXPECT_EQ(x, 0);
}

TEST(TdbVisuelsCalculs, StackedBarsHaveOneValuePerCategoryAndKey) {
    // Read the cells by fives: (c1, m2, 10), (c1, m1, 20), (c2, m1, 30), (c1, m1, 25) and (c2,
    // Null, 99). The pair c1/m1 comes twice with different labels, and c2 never has a label.
    const auto R = ResultatVisuelsTest(NomsAxe2Visuels, {"c1",
                                                         "Client 1",
                                                         "m2",
                                                         "Février",
                                                         10.0,
                                                         "c1",
                                                         "",
                                                         "m1",
                                                         "Janvier",
                                                         20.0,
                                                         "c2",
                                                         "",
                                                         "m1",
                                                         "",
                                                         30.0,
                                                         "c1",
                                                         "Autre libellé",
                                                         "m1",
                                                         "x",
                                                         25.0,
                                                         "c2",
                                                         "",
                                                         QVariant(),
                                                         "",
                                                         99.0});
    const TTdbBarresEmpilees b = PreparerBarresEmpilees(QStringLiteral("mois"), QStringLiteral("ca"), *R);
    // Categories keep the order in which the rows first name them.
    EXPECT_EQ(b.Categories, QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));
    // The first label met for a category stays, so "Autre libellé" on a later c1 row changes
    // nothing. c2 has empty labels throughout and shows its key instead.
    EXPECT_EQ(b.LibellesCategories, QStringList({QStringLiteral("Client 1"), QStringLiteral("c2")}));
    // The series follow the second axis' key order, not the rows: m2 comes first in the result but
    // second here. The row with the Null key creates no series, and its 99 is found in no value
    // below.
    EXPECT_EQ(b.Series, QStringList({QStringLiteral("m1"), QStringLiteral("m2")}));
    EXPECT_EQ(b.NomsSeries, QStringList({QStringLiteral("Janvier"), QStringLiteral("Février")}));
    // The outer index is the series and the inner one the category, so Valeurs[0] holds m1 for c1
    // and then for c2.
    ASSERT_EQ(b.Valeurs.size(), 2u);
    // a later row of the same pair replaces the earlier one; a missing pair is 0
    EXPECT_EQ(b.Valeurs[0], (std::vector<double>{25.0, 30.0}));
    // m2 has an amount for c1 alone. The 0 for c2 keeps the list as long as the categories, so
    // that positions still match.
    EXPECT_EQ(b.Valeurs[1], (std::vector<double>{10.0, 0.0}));
}

// Reduces the columns to their names, in order, so that one comparison checks both the choice and
// the sequence.
QStringList NomsColonnes(const QList<TTdbColonneTableau> &AColonnes) {
    QStringList r;
    for (const auto &c : AColonnes)
        r << c.Nom;
    return r;
}

// An empty definition asks for the default columns. With a definition, its order is kept, but an
// objective that was asked for and not listed is still added at the end: "objectif" comes after
// "ca", while "realisation" stays where the definition put it. Without an objective, both are
// dropped even when the definition names them.
TEST(TdbVisuelsCalculs, TableColumnsByDefaultByDefinitionAndWithAnObjective) {
    const TTdbSource s = SourceVisuelsTest();
    struct {
        const char *nom;
        QStringList colonnes;
        QString mesure;
        bool objectif;
        QStringList attendu;
    } cas[] = {
        {"no comparison column", {}, QStringLiteral("taux"), false, {"libelle", "taux"}},
        {"comparison", {}, QStringLiteral("ca"), false, {"libelle", "ca", "comparaison", "variation"}},
        {"objective",
         {},
         QStringLiteral("ca"),
         true,
         {"libelle", "ca", "comparaison", "variation", "objectif", "realisation"}},
        // unknown and key columns are left out, names kept as the source spells them
        {"definition",
         {"LIBELLE", "inconnue", "cle", "Realisation", "ca"},
         QStringLiteral("ca"),
         true,
         {"libelle", "realisation", "ca", "objectif"}},
        {"objective asked without one",
         {"ca", "objectif", "realisation"},
         QStringLiteral("ca"),
         false,
         {"ca"}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(NomsColonnes(ColonnesTableau(c.colonnes, s, c.mesure, c.objectif)), c.attendu) << c.nom;

    // Variation, objective and realisation are not among the source's columns, so their titles,
    // formats and tags are made up by ColonnesTableau. They sit at 3, 4 and 5, after libelle, ca
    // and comparaison. The objective has the amount format like the turnover and is summed; the
    // variation is a rate.
    const auto cols = ColonnesTableau({}, s, QStringLiteral("ca"), true);
    EXPECT_EQ(cols[3].Titre, QStringLiteral("Variation"));
    EXPECT_EQ(cols[3].Tag, TagVariationTdb);
    EXPECT_EQ(cols[3].Format, tfTaux);
    EXPECT_EQ(cols[4].Titre, QStringLiteral("Objectif"));
    EXPECT_EQ(cols[4].Format, tfMontant);
    EXPECT_EQ(cols[4].Agregation, taSomme);
    EXPECT_EQ(cols[5].Titre, QStringLiteral("Réalisation"));
    EXPECT_EQ(cols[5].Tag, TagRealisationTdb);
}

// Without an objective the value itself is held against the thresholds: 150 is above 100, 10 is
// below 50. With one, the share of the objective decides: 120 of 100 is green, 10 of 100 is red.
TEST(TdbVisuelsCalculs, TableRowColours) {
    TTdbElement seuils = ElementVisuelsTest(teTableau);
    seuils.SeuilVert = 100;
    seuils.SeuilRouge = 50;
    const TTdbElement sans = ElementVisuelsTest(teTableau);
    struct {
        const char *nom;
        const TTdbElement *def;
        bool avecObjectif;
        QVariant v, o;
        const char *cle;
        TTdbCouleur attendu;
    } cas[] = {
        {"above the green threshold", &seuils, false, 150.0, QVariant(), "a", tcoVert},
        {"below the red threshold", &seuils, false, 10.0, QVariant(), "a", tcoRouge},
        {"the remainder row", &seuils, false, 150.0, QVariant(), "~autres", tcoAucune},
        {"no value", &seuils, false, QVariant(), QVariant(), "a", tcoAucune},
        {"no thresholds", &sans, false, 150.0, QVariant(), "a", tcoAucune},
        {"objective of 0", &seuils, true, 150.0, 0.0, "a", tcoAucune},
        {"objective reached", &sans, true, 120.0, 100.0, "a", tcoVert},
        {"objective far from reached", &sans, true, 10.0, 100.0, "a", tcoRouge},
    };
    for (const auto &c : cas) {
        double ratio = 0;
        EXPECT_EQ(
            CouleurLigneTableau(*c.def, true, c.avecObjectif, c.v, c.o, QString::fromLatin1(c.cle), ratio),
            c.attendu)
            << c.nom;
    }
}

// ---- the controls

class TdbVisuelsRendu : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so requests, cached results and focused rows
    // do not carry over from one test to the next.
    TRenduVisuelsTest T;
};

// The layout for results on a single axis: key, label, turnover, comparison, objective. The cells
// again come five to a row.
const QStringList NomsCaVisuels = {QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("ca"),
                                   QStringLiteral("comparaison"), QStringLiteral("objectif")};

// The rows cover the edge cases that the tests below count on: c1 is complete, c2 has no label, a
// comparison of 0 and no objective, and the remainder has neither comparison nor objective. The
// amounts total 200, which gives round Pareto percentages. Changing a number here changes the
// expectations of many tests.
TTdbResultatPtr TroisClients() {
    return ResultatVisuelsTest(NomsCaVisuels,
                               {"c1", "Alpha", 100.0, 80.0, 90.0, "c2", "", 60.0, 0.0, QVariant(), "~autres",
                                "Autres", 40.0, QVariant(), QVariant()});
}

// Copies a bar set into a list, so that a failed comparison prints all the values at once.
QList<qreal> ValeursSet(const QBarSet *ASet) {
    QList<qreal> r;
    for (int i = 0; i < ASet->count(); ++i)
        r << ASet->at(i);
    return r;
}

// All the charts are created in the same layout row and stay there while the loop goes on, so each
// form must also work next to the earlier ones.
TEST_F(TdbVisuelsRendu, EveryFormIsDrawnWithItsSeries) {
    for (TTdbForme f : {tgBarres, tgBarresHorizontales, tgCourbe, tgAires, tgAnneau, tgSecteurs, tgCombine,
                        tgPareto, tgBarresEmpilees}) {
        TTdbElement d = ElementVisuelsTest(teGraphique, f);
        // Asked for on every form on purpose: the checks below show that rings, pies, Pareto and
        // stacked bars get no objective series even so.
        d.Objectif = true;
        d.Axe2 = f == tgBarresEmpilees ? QStringLiteral("mois") : QString();
        d.Hauteur = thPetite;
        TTdbElementAffiche *A = T.Creer(d);
        ASSERT_TRUE(A && A->Graphique && A->ItmControle) << f;
        // 150 is the height that thPetite gives; the default height would fail here.
        EXPECT_EQ(A->Graphique->height(), 150);
        EXPECT_GE(A->Graphique->minimumWidth(), 280);
        T.Montrer(A, f == tgBarresEmpilees
                         ? ResultatVisuelsTest(NomsAxe2Visuels,
                                               {"c1", "A", "m1", "Janv.", 5.0, "c2", "B", "m2", "Fév.", 7.0})
                         : TroisClients());
        EXPECT_FALSE(A->LblEtat->Visible()) << f;
        EXPECT_TRUE(A->ItmControle->Visible()) << f;
        const bool camembert = f == tgAnneau || f == tgSecteurs;
        // The objective and the comparison exist for the same five forms: both kinds of bars, the
        // curve, the areas and the combined chart.
        EXPECT_EQ(A->SerieObjectif != nullptr, !camembert && f != tgPareto && f != tgBarresEmpilees) << f;
        EXPECT_EQ(A->SerieCumul != nullptr, f == tgPareto) << f;
        EXPECT_EQ(A->SerieComparaison != nullptr, !camembert && f != tgPareto && f != tgBarresEmpilees) << f;
        EXPECT_TRUE(A->Diagramme->legend()->isVisible()) << f;
        // Grabbing makes the widget paint itself without a screen, so the drawing code of each
        // form runs as well, not just the building of its series.
        const QImage image = A->Graphique->grab().toImage();
        EXPECT_FALSE(image.isNull()) << f;
        if (camembert) {
            auto *pie = qobject_cast<QPieSeries *>(A->SerieValeur);
            ASSERT_TRUE(pie);
            ASSERT_EQ(pie->count(), 3);
            EXPECT_EQ(pie->slices().at(1)->label(), QStringLiteral("c2")) << "an empty label gives the key";
        }
    }
}

TEST_F(TdbVisuelsRendu, HorizontalBarsListTheFirstRowAtTheTop) {
    TTdbElementAffiche *A = T.Creer(ElementVisuelsTest(teGraphique, tgBarresHorizontales));
    T.Montrer(A, TroisClients());
    // With horizontal bars the categories lie on the vertical axis and the amounts on the
    // horizontal one.
    const QList<QAbstractAxis *> axes = A->Diagramme->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    auto *cat = qobject_cast<QBarCategoryAxis *>(axes.constFirst());
    ASSERT_TRUE(cat);
    // the categories run upwards from the axis' origin: the first row is the last one, at the top
    EXPECT_EQ(cat->categories().constLast(), QStringLiteral("Alpha"));
    EXPECT_EQ(cat->categories().constFirst(), QStringLiteral("Autres"));
    // The values are turned round together with the categories; reversing one without the other
    // would give each client another client's amount.
    EXPECT_EQ(ValeursSet(A->BarresValeur), QList<qreal>({40, 60, 100}));
    // the bar under the mouse still names its row
    emit qobject_cast<QAbstractBarSeries *>(A->SerieValeur)->hovered(true, 2, A->BarresValeur);
    // Position 2 in the reversed set is row 3 - 1 - 2 = 0, Alpha. The row has to be turned back
    // like this, or a hover on the top bar would name the remainder.
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), 0);
}

TEST_F(TdbVisuelsRendu, ParetoCumulatesOnItsOwnAxisAndTheComparisonFollowsTheElement) {
    TTdbElementAffiche *A = T.Creer(ElementVisuelsTest(teGraphique, tgPareto));
    T.Montrer(A, TroisClients());
    auto *cumul = qobject_cast<QLineSeries *>(A->SerieCumul);
    ASSERT_TRUE(cumul);
    EXPECT_EQ(cumul->name(), QStringLiteral("Cumul (%)"));
    ASSERT_EQ(cumul->count(), 3);
    EXPECT_DOUBLE_EQ(cumul->at(0).y(), 50);
    EXPECT_DOUBLE_EQ(cumul->at(1).y(), 80);
    EXPECT_DOUBLE_EQ(cumul->at(2).y(), 100);
    EXPECT_EQ(cumul->attachedAxes().size(), 2);
    EXPECT_NE(cumul->attachedAxes().at(1), A->BarresValeur ? nullptr : cumul->attachedAxes().at(0));
    // The cumulated line has the percentage axis on the right, apart from the amounts. On a shared
    // axis, the scale of the amounts would flatten or stretch the percentages.
    EXPECT_EQ(cumul->attachedAxes().at(1)->alignment(), Qt::AlignRight);

    // bars with a comparison: a second set, taken away without comparison, back with one
    TTdbElement d = ElementVisuelsTest(teGraphique, tgBarres);
    // With this flag the element's own comparison wins over the one passed to Creer, tcN1 by
    // default. That is why no comparison is shown at first.
    d.AvecComparaison = true;
    d.Comparaison = tcAucune;
    TTdbElementAffiche *B = T.Creer(d);
    T.Montrer(B, TroisClients());
    auto *barres = qobject_cast<QAbstractBarSeries *>(B->SerieValeur);
    ASSERT_TRUE(barres && B->BarresComparaison);
    // The comparison set already exists here but is not in the series, and with a single set the
    // legend is hidden.
    EXPECT_EQ(barres->count(), 1);
    EXPECT_FALSE(B->Diagramme->legend()->isVisible());
    // Changing the configuration is enough: the next result puts the set back. The pointer to the
    // series is read again afterwards, so the series must be kept and not rebuilt.
    B->Config.Comparaison = tcPrecedente;
    T.Montrer(B, TroisClients());
    EXPECT_EQ(barres->count(), 2);
    EXPECT_EQ(B->BarresComparaison->label(), QStringLiteral("Précédente"));
    // The first 0 is a real comparison of 0, the second stands for the remainder's Null: a bar set
    // has one number per category, so a Null has to become 0.
    EXPECT_EQ(ValeursSet(B->BarresComparaison), QList<qreal>({80, 0, 0}));
    EXPECT_TRUE(B->Diagramme->legend()->isVisible());
}

TEST_F(TdbVisuelsRendu, TheObjectiveLineShowsOnlyWhenARowHasOne) {
    TTdbElement d = ElementVisuelsTest(teGraphique, tgCombine);
    d.Objectif = true;
    TTdbElementAffiche *A = T.Creer(d);
    T.Montrer(A, TroisClients());
    ASSERT_TRUE(A->SerieObjectif);
    EXPECT_TRUE(A->SerieObjectif->isVisible());
    // The line has a point for all three rows although only the first has an objective; one
    // objective is enough to show it.
    EXPECT_EQ(qobject_cast<QLineSeries *>(A->SerieObjectif)->count(), 3);
    T.Montrer(
        A, ResultatVisuelsTest({QStringLiteral("libelle"), QStringLiteral("ca"), QStringLiteral("objectif")},
                               {"a", 1.0, QVariant()}));
    // The series is hidden and not deleted, so the pointer stays valid and a later result can show
    // it again.
    EXPECT_FALSE(A->SerieObjectif->isVisible());
    T.Montrer(A, ResultatVisuelsTest({QStringLiteral("libelle"), QStringLiteral("ca")}, {"a", 1.0}));
    EXPECT_FALSE(A->SerieObjectif->isVisible()) << "a result without the column";
}

TEST_F(TdbVisuelsRendu, StackedSeriesFollowTheSecondAxisOrder) {
    TTdbElement d = ElementVisuelsTest(teGraphique, tgBarresEmpilees);
    // With the client as second axis the series sort by total: "gros" has 700 + 100 = 800 and
    // "petit" 5. The remainder's 900 is the largest but still goes last.
    d.Axe2 = QStringLiteral("client");
    TTdbElementAffiche *A = T.Creer(d);
    EXPECT_EQ(T.Services.Sources.size(), 1);
    T.Montrer(A, ResultatVisuelsTest(NomsAxe2Visuels, {"m1", "Janv.", "petit",   "Petit client", 5.0,
                                                       "m1", "Janv.", "~autres", "Autres",       900.0,
                                                       "m2", "Fév.",  "gros",    "Gros client",  700.0,
                                                       "m1", "Janv.", "gros",    "Gros client",  100.0}));
    // The second axis has to reach the calculation's parameters; without it the result would not
    // be split by client.
    EXPECT_EQ(T.Services.Parametres.back().Axe2, QStringLiteral("client"));
    auto *pile = qobject_cast<QAbstractBarSeries *>(A->SerieValeur);
    ASSERT_TRUE(pile);
    QStringList noms;
    for (QBarSet *s : pile->barSets())
        noms << s->label();
    EXPECT_EQ(noms, QStringList({QStringLiteral("Gros client"), QStringLiteral("Petit client"),
                                 QStringLiteral("Autres")}));
    // The values follow the categories m1 and m2, not the rows: the 100 for m1 comes after the 700
    // for m2 in the result.
    EXPECT_EQ(ValeursSet(pile->barSets().at(0)), QList<qreal>({100, 700}));
    EXPECT_EQ(ValeursSet(pile->barSets().at(1)), QList<qreal>({5, 0}));
    // no row under the mouse for stacked bars
    emit pile->hovered(true, 0, pile->barSets().at(0));
    // A segment stands for a category and a key together, and its position gives the category
    // alone, so no row is named.
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), -1);
}

TEST_F(TdbVisuelsRendu, TheChartPointUnderTheMouseGivesItsRowButNotTheRemainder) {
    TTdbElementAffiche *A = T.Creer(ElementVisuelsTest(teGraphique, tgBarres));
    T.Montrer(A, TroisClients());
    auto *barres = qobject_cast<QAbstractBarSeries *>(A->SerieValeur);
    // For a chart the point passed in does not matter: the row comes from the last hover or click
    // signal. None has been sent yet, hence -1.
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), -1);
    emit barres->hovered(true, 1, A->BarresValeur);
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), 1);
    emit barres->hovered(true, 2, A->BarresValeur);
    // The remainder groups several clients, so there is no single key that an action on this row
    // could use.
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), -1) << "~autres";
    // Leaving the bar clears the row, otherwise a later action would still hit the last bar
    // touched.
    emit barres->hovered(false, 1, A->BarresValeur);
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), -1);
    // A click sets the row by itself, without a hover before it.
    emit barres->clicked(0, A->BarresValeur);
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Graphique, QPoint()), 0);
}

TEST_F(TdbVisuelsRendu, EmptyResultsSayThereIsNoData) {
    // The columns are there but no cells, so the result has zero rows. This differs from a result
    // that has not arrived.
    const auto vide = ResultatVisuelsTest(NomsAxe2Visuels, {});
    TTdbElement pile = ElementVisuelsTest(teGraphique, tgBarresEmpilees);
    pile.Axe2 = QStringLiteral("mois");
    TTdbElement croise = ElementVisuelsTest(teCroise);
    croise.Axe2 = QStringLiteral("mois");
    for (const TTdbElement &d :
         {ElementVisuelsTest(teGraphique), pile, ElementVisuelsTest(teTableau), croise}) {
        TTdbElementAffiche *A = T.Creer(d);
        T.Montrer(A, vide);
        EXPECT_TRUE(A->LblEtat->Visible()) << d.TypeElement;
        EXPECT_EQ(A->LblEtat->Caption(), QStringLiteral("Aucune donnée sur la période.")) << d.TypeElement;
        EXPECT_EQ(A->LblEtat->LookAndFeel(), T.Rendu->LafGris());
        EXPECT_TRUE(A->ItmControle->Visible()) << "above an empty visual";
    }
}

// Lists the captions by column index. Without AVisibles, hidden columns are listed too.
QStringList EnTetes(TGridTableView *AGrille, bool AVisibles) {
    QStringList r;
    for (int i = 0; i < AGrille->ColumnCount(); ++i)
        if (!AVisibles || AGrille->Columns(i)->Visible())
            r << AGrille->Columns(i)->Caption();
    return r;
}

TEST_F(TdbVisuelsRendu, TableShowsItsColumnsTextsColoursAndSums) {
    TTdbElement d = ElementVisuelsTest(teTableau);
    d.Objectif = true;
    TTdbElementAffiche *A = T.Creer(d);
    ASSERT_TRUE(A && A->Grille);
    EXPECT_EQ(A->Vue, A->Grille);
    T.Montrer(A, TroisClients());
    TGridTableView *g = A->Grille;
    // The comparison column is headed "N-1", after the comparison in force, and not "CA comparé",
    // its title in the source.
    EXPECT_EQ(EnTetes(g, true),
              QStringList({"Libellé", "Chiffre d'affaires", "N-1", "Variation", "Objectif", "Réalisation"}));
    ASSERT_EQ(g->DataController()->RecordCount(), 3);
    EXPECT_EQ(g->CellText(0, g->Columns(1)), FormatFloat(QStringLiteral("#,##0"), 100.0));
    // (100 - 80) / 80 = 0.25, shown with its sign.
    EXPECT_EQ(g->CellText(0, g->Columns(3)), QStringLiteral("+25.0 %"));
    EXPECT_EQ(g->CellText(1, g->Columns(3)), QString()) << "against 0 the variation means nothing";
    // The realisation is a ratio of the turnover to the objective, 100 / 90, or about 1.11; the
    // rate format turns it into a percentage. The second row has no objective and its cell stays
    // empty.
    EXPECT_EQ(g->CellText(0, g->Columns(5)), FormaterValeur(tfTaux, 100.0 / 90));
    EXPECT_EQ(g->CellText(1, g->Columns(5)), QString());
    EXPECT_EQ(g->Columns(1)->FooterKind(), TGridSummaryKind::Sum);
    EXPECT_EQ(g->Columns(1)->FooterFormat(), QStringLiteral("#,##0"));
    // Amounts can be added up in the footer, variations cannot: a sum of percentages would mean
    // nothing.
    EXPECT_EQ(g->Columns(3)->FooterKind(), TGridSummaryKind::None);
    // Alpha reaches 111 % of its objective and is green. The second row has no objective and the
    // third is the remainder, so neither gets a colour.
    EXPECT_EQ(A->Couleurs, (QList<TTdbCouleur>{tcoVert, tcoAucune, tcoAucune}));

    // the measure and the realisation take the row's colour, in bold; other columns do not
    TGridCellDrawInfo info;
    info.Column = g->Columns(1);
    info.RecordIndex = 0;
    // The drawing handler is called directly with a cell description made by hand, so the check
    // needs neither a painted grid nor a screen.
    g->OnCustomDrawCell(g, info);
    EXPECT_EQ(info.TextColor, QColor(0x2E, 0x7D, 0x32));
    EXPECT_TRUE(info.Font.bold());
    TGridCellDrawInfo autre;
    autre.Column = g->Columns(2);
    autre.RecordIndex = 0;
    g->OnCustomDrawCell(g, autre);
    // An invalid colour means that the handler left the cell alone.
    EXPECT_FALSE(autre.TextColor.isValid());

    // without comparison the comparison and the variation are hidden, not removed
    A->Config.AvecComparaison = true;
    A->Config.Comparaison = tcAucune;
    T.Montrer(A, TroisClients());
    EXPECT_EQ(EnTetes(g, true), QStringList({"Libellé", "Chiffre d'affaires", "Objectif", "Réalisation"}));
    // The six columns remain, so indexes such as Columns(3) still point to the same column when
    // the comparison is switched off.
    EXPECT_EQ(g->ColumnCount(), 6);
    // a rate shows as a percentage of the stored fraction
    TTdbElement taux = ElementVisuelsTest(teTableau, tgBarres, QStringLiteral("taux"));
    taux.Colonnes = {QStringLiteral("libelle"), QStringLiteral("taux")};
    TTdbElementAffiche *B = T.Creer(taux);
    T.Montrer(B, ResultatVisuelsTest({QStringLiteral("libelle"), QStringLiteral("taux")}, {"a", 0.255}));
    EXPECT_EQ(B->Grille->CellText(0, B->Grille->Columns(1)), QStringLiteral("25.5 %"));
    // The source gives the rate the aggregation "aucune", hence no footer.
    EXPECT_EQ(B->Grille->Columns(1)->FooterKind(), TGridSummaryKind::None);
}

TEST_F(TdbVisuelsRendu, TableRowUnderTheMouseAndDoubleClick) {
    QObject *clique = nullptr;
    T.Rendu->SetOnDblClick([&clique](QObject *c) { clique = c; });
    TTdbElementAffiche *A = T.Creer(ElementVisuelsTest(teTableau));
    T.Montrer(A, TroisClients());
    T.Fenetre.show();
    A->Grille->SetFocusedRecordIndex(1);
    // outside any row: the focused one
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Grille, QPoint(-5000, -5000)), 1);
    A->Grille->SetFocusedRecordIndex(2);
    // The rule for the remainder also holds for the fallback: focusing that row gives no usable
    // row.
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, A->Grille, QPoint(-5000, -5000)), -1) << "~autres";
    // Qt delivers a table's mouse events to its viewport, so the element must be found from this
    // inner widget and not just from the grid.
    EXPECT_EQ(T.Rendu->ElementDe(A->Grille->Table()->viewport()), A);
    A->Grille->OnCellDblClick(A->Grille, 0, A->Grille->Columns(0));
    // The callback receives the grid, not the element.
    EXPECT_EQ(clique, A->Grille);
}

TEST_F(TdbVisuelsRendu, PivotRowsInOrderOfAppearanceColumnsInKeyOrderWithTotalsForSums) {
    TTdbElement d = ElementVisuelsTest(teCroise);
    d.Axe2 = QStringLiteral("mois");
    TTdbElementAffiche *A = T.Creer(d);
    ASSERT_TRUE(A && A->Croise);
    // Zoé has two rows for January, Alain has one with a Null month and one for the remainder. Zoé
    // comes first in the result, so she stays above Alain although "a" sorts before "z".
    const auto R = ResultatVisuelsTest(
        NomsAxe2Visuels,
        {"z", "Zoé",   "2026-02",  "Février",  10.0,   "a", "Alain", "2026-01", "Janvier", 5.0,
         "z", "Zoé",   "2026-01",  "Janvier",  7.5,    "z", "Zoé",   "2026-01", "Janvier", 2.5,
         "a", "Alain", QVariant(), QVariant(), 1000.0, "a", "Alain", "~autres", "Autres",  1.0});
    T.Montrer(A, R);
    EXPECT_EQ(T.Services.Parametres.back().Axe2, QStringLiteral("mois"));
    TGridPivotGrid *p = A->Croise;
    EXPECT_EQ(A->ChampLignes->Caption, QStringLiteral("Client"));
    EXPECT_EQ(A->ChampColonnes->Caption, QStringLiteral("Mois"));
    EXPECT_EQ(A->ChampValeur->DisplayFormat, QStringLiteral("#,##0"));
    ASSERT_EQ(p->RowKeys().size(), 2u);
    EXPECT_EQ(p->RowText(0), QStringLiteral("Zoé"));
    EXPECT_EQ(p->RowText(1), QStringLiteral("Alain"));
    // the Null month first (no header), then the keys in their order
    ASSERT_EQ(p->ColumnKeys().size(), 4u);
    EXPECT_EQ(p->ColumnText(0), QString());
    EXPECT_EQ(p->ColumnText(1), QStringLiteral("Janvier"));
    EXPECT_EQ(p->ColumnText(2), QStringLiteral("Février"));
    EXPECT_EQ(p->ColumnText(3), QStringLiteral("Autres"));
    // Rows of the same pair are added up: 7.5 + 2.5 = 10. The stacked bars do otherwise and keep
    // the later row.
    EXPECT_EQ(p->CellValue(0, 1), QVariant(10.0));
    EXPECT_EQ(p->CellValue(0, 2), QVariant(10.0));
    // A pair without a row stays empty here, where the stacked bars put 0.
    EXPECT_FALSE(p->CellValue(0, 3).isValid());
    // The Null month counts in the totals: 5 + 1000 + 1 = 1006 for Alain, and 1026 with Zoé's 20.
    EXPECT_EQ(p->RowTotal(1), QVariant(1006.0));
    EXPECT_EQ(p->ColumnTotal(1), QVariant(15.0));
    EXPECT_EQ(p->GrandTotal(), QVariant(1026.0));
    // shown: a header column, the four columns and the total; the rows and the total row
    EXPECT_EQ(p->ColumnCount(), 6);
    // Shown indexes are shifted by the header column: January is key 1 but Columns(2). Record 2 is
    // the total row, after the two clients.
    EXPECT_EQ(p->DataController()->RecordCount(), 3);
    EXPECT_EQ(p->CellText(2, p->Columns(0)), QStringLiteral("Total général"));
    EXPECT_EQ(p->CellText(2, p->Columns(5)), FormatFloat(QStringLiteral("#,##0"), 1026.0));
    EXPECT_EQ(p->Columns(2)->Caption(), QStringLiteral("Janvier"));
    EXPECT_EQ(T.Rendu->LigneAuPoint(A, p, QPoint()), -1);

    // an average has no grand totals; a rate shows as a percentage
    TTdbElement moyenne = ElementVisuelsTest(teCroise, tgBarres, QStringLiteral("panier"));
    moyenne.Axe2 = QStringLiteral("mois");
    TTdbElementAffiche *B = T.Creer(moyenne);
    T.Montrer(B,
              ResultatVisuelsTest({QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("cle2"),
                                   QStringLiteral("libelle2"), QStringLiteral("panier")},
                                  {"a", "A", "m", "M", 3.0}));
    // Averages cannot be added up or averaged again without their weights, so both totals are
    // switched off. What remains is the header column, one month and one row.
    EXPECT_FALSE(B->Croise->RowGrandTotals());
    EXPECT_FALSE(B->Croise->ColumnGrandTotals());
    EXPECT_EQ(B->Croise->ColumnCount(), 2);
    EXPECT_EQ(B->Croise->DataController()->RecordCount(), 1);
    TTdbElement taux = ElementVisuelsTest(teCroise, tgBarres, QStringLiteral("taux"));
    taux.Axe2 = QStringLiteral("mois");
    // The format is set when the element is created, so it can be checked before any result
    // arrives.
    EXPECT_EQ(T.Creer(taux)->ChampValeur->DisplayFormat, QStringLiteral("0.0 %"));
}

} // namespace
