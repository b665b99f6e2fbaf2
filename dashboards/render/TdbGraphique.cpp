// The chart element of the renderer on Qt Charts: bars (vertical or horizontal, the first row at
// the top), line, area, doughnut, pie, bars with a comparison line, Pareto with its cumulative
// percentage on a secondary axis, and stacked bars with one series per key of the second axis;
// the comparison and objective series, the legend and the tool tips of the points.

#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "dashboards/render/TdbVisuels.h"
#include "platform/FormatFloat.h"
#include "platform/layout/LayoutControl.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QCursor>
#include <QtGui/QPen>
#include <QtWidgets/QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Dynamic property on a series holding the labels of its rows, in row order. The fill methods
// write it and the hover handlers read it, so a refill changes the tool tips without any signal
// being reconnected.
const char *const ProprieteArgumentsGraphique = "velmorArguments";
// True on the line whose values are percentages; its hover handler reads it to pick the format of
// the tool tip.
const char *const ProprieteCumulGraphique = "velmorCumul";

// "{S}" CR LF "{A} : {V:#,##0}", or with a Pareto's percentage "{A} : {V:0.0} %".
QString InfoBulleGraphique(const QString &ASerie, const QString &AArgument, double AValeur, bool APourcent) {
    // A percentage arrives already on the 0 to 100 scale: nothing is multiplied here, the sign is
    // just appended.
    const QString valeur = APourcent ? FormatFloat(QStringLiteral("0.0"), AValeur) + QStringLiteral(" %")
                                     : FormatFloat(QStringLiteral("#,##0"), AValeur);
    const QString ligne = AArgument + QStringLiteral(" : ") + valeur;
    return ASerie.isEmpty() ? ligne : ASerie + QStringLiteral("\r\n") + ligne;
}

// Horizontal bars run from the last row at the bottom to the first at the top: the position of
// a point along the categories is then counted from the end.
const char *const ProprieteInverseGraphique = "velmorInverse";

// Turns a position along the category axis into a row of the result. With 5 rows and the inverse
// flag set, position 0 (the bottom bar) gives row 4 and position 4 gives row 0. A series without
// the flag, such as the stacked bars, reads it as false and keeps the position. The result is not
// bounded here; ArgumentGraphique and TTdbRendu::LigneAuPoint check it.
int LigneGraphique(const QObject *ASerie, int APosition) {
    const int n = int(ASerie->property(ProprieteArgumentsGraphique).toStringList().size());
    return ASerie->property(ProprieteInverseGraphique).toBool() ? n - 1 - APosition : APosition;
}

// Accepts any index, including the -1 of a slice that is not found: outside the list the label is
// empty.
QString ArgumentGraphique(const QObject *ASerie, int ALigne) {
    const QStringList a = ASerie->property(ProprieteArgumentsGraphique).toStringList();
    return ALigne >= 0 && ALigne < a.size() ? a.at(ALigne) : QString();
}

// The forms whose main series is made of plain bars. CreerGraphique uses it to decide whether the
// comparison can be a second bar set; stacked bars are left out because they take another path.
bool FormeBarres(TTdbForme AForme) {
    return AForme == tgBarres || AForme == tgBarresHorizontales || AForme == tgCombine || AForme == tgPareto;
}

// Round steps of a value axis: about five graduations over the values, zero included.
void GraduerAxeGraphique(QCategoryAxis *AAxe, double ABas, double AHaut) {
    // The labels of the previous scale go first, since the axis is graded again at each fill.
    // categoriesLabels() returns a copy, so removing while looping is sound.
    for (const QString &l : AAxe->categoriesLabels())
        AAxe->remove(l);
    // Zero is forced into the range because bars and areas start from it: values from 40 to 870
    // are graded from 0.
    ABas = std::min(0.0, ABas);
    AHaut = std::max(0.0, AHaut);
    // A flat range (no rows, or zeros alone) is widened to one unit; otherwise the raw step would
    // be 0 and its logarithm below infinite.
    if (AHaut - ABas < 1e-9)
        AHaut = ABas + 1;
    // The raw step is rounded up to 1, 2, 2.5, 5 or 10 times a power of ten. For 0 to 870 it is
    // 174, the power is 100, 1 × 100 is too small and 2 × 100 fits, so the step is 200. Rounding
    // up keeps the number of graduations low.
    const double brut = (AHaut - ABas) / 5;
    const double puissance = std::pow(10.0, std::floor(std::log10(brut)));
    double pas = puissance;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * puissance >= brut) {
            pas = m * puissance;
            break;
        }
    // The ends are pushed outwards to whole steps so that no value leaves the plot: with a step of
    // 200, -30 to 870 becomes -200 to 1000.
    const double debut = std::floor(ABas / pas) * pas;
    const double fin = std::ceil(AHaut / pas) * pas;
    AAxe->setStartValue(debut);
    // Half a step of tolerance keeps the last graduation when the repeated additions drift
    // slightly above the end. The same drift can leave a tiny residue instead of zero, which is
    // written as a plain 0.
    for (double v = debut; v <= fin + pas / 2; v += pas)
        AAxe->append(FormatFloat(QStringLiteral("#,##0"), std::abs(v) < pas / 1e6 ? 0 : v), v);
    AAxe->setRange(debut, fin);
}

} // namespace

void TTdbRendu::AjouterControle(TTdbElementAffiche *A, QWidget *AControle) {
    static const int hauteurs[] = {150, 260, 360};
    AControle->setMinimumWidth(280);
    // The configured height is used directly as an index, so it must be 0, 1 or 2, for 150, 260 or
    // 360 pixels. These are sizes at 100 %, which AjusterEchelle converts once the control is in
    // the layout.
    AControle->setFixedHeight(hauteurs[A->Config.Hauteur]);
    PreparerControle(AControle);
    A->ItmControle = A->Groupe->AddItem(QString(), AControle);
    A->ItmControle->SetAlignHorz(ahClient);
    A->ItmControle->SetAlignVert(avClient);
    A->ItmControle->SetShowCaption(false);
    AjusterEchelle(AControle, FLayout);
}

// Builds the view, axes and empty series once; RemplirGraphique then refills these same objects
// for each result. The pointers stored in A tell that method which parts exist, so a form that
// needs no objective, cumulative line or comparison leaves the matching pointer unset. Pies and
// doughnuts have no axes and return early.
void TTdbRendu::CreerGraphique(TTdbElementAffiche *A) {
    const TTdbForme forme = A->Config.Forme;
    TTdbColonne m;
    A->Source.Colonne(A->Mesure, m);
    // A column that is not found or has no title leaves the measure's code as the name of the
    // series.
    const QString titre = m.Titre.isEmpty() ? A->Mesure : m.Titre;
    const QString K = A->Source.ColonneComparaison(A->Mesure);
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setLocalizeNumbers(true);
    A->Diagramme = chart;
    auto *vue = new QChartView(chart);
    vue->setRenderHint(QPainter::Antialiasing);
    vue->setFrameShape(QFrame::NoFrame);
    A->Graphique = vue;
    QPointer<TTdbRendu> rendu(this);

    // The row under the mouse, for the host's menus and drill-down.
    auto suivre = [rendu, A](int AIndex, bool ADessus) {
        // The handlers keep a raw pointer to the element, so Existe compares its address with the
        // living elements before anything is written through it. The renderer is tested first
        // because Existe is called on it. Leaving a point resets the row to -1.
        if (rendu && rendu->Existe(A))
            A->PointGraphique = ADessus ? AIndex : -1;
    };
    auto bulle = [](const QString &ATexte, bool ADessus) {
        if (ADessus)
            QToolTip::showText(QCursor::pos(), ATexte);
        else
            QToolTip::hideText();
    };

    if (forme == tgAnneau || forme == tgSecteurs) {
        auto *pie = new QPieSeries;
        pie->setName(titre);
        if (forme == tgAnneau)
            pie->setHoleSize(0.45);
        chart->addSeries(pie);
        QObject::connect(pie, &QPieSeries::hovered, pie, [pie, suivre, bulle](QPieSlice *s, bool dessus) {
            // Slices are appended in row order, so the index of a slice is its row and no
            // inversion is needed.
            const int i = pie->slices().indexOf(s);
            suivre(i, dessus);
            bulle(ArgumentGraphique(pie, i) + QStringLiteral(" : ") +
                      FormatFloat(QStringLiteral("#,##0"), s->value()),
                  dessus);
        });
        // A click records the row as hovering does, so the row is known even if no hover came
        // before it.
        QObject::connect(pie, &QPieSeries::clicked, pie,
                         [pie, suivre](QPieSlice *s) { suivre(pie->slices().indexOf(s), true); });
        A->SerieValeur = pie;
        // CreerElement set this flag from the definition before calling here. Clearing it for the
        // forms that draw no objective also stops Calculer from asking for one in the request.
        A->AvecObjectif = false;
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->setVisible(true);
        AjouterControle(A, vue);
        return;
    }

    const bool horizontal = forme == tgBarresHorizontales;
    auto *categories = new QBarCategoryAxis;
    auto *valeurs = new QCategoryAxis;
    // Labels sit on their values, not in the middle of the interval between two of them, which
    // makes this category axis read as a numeric scale.
    valeurs->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Horizontal bars swap the sides of the two axes. RemplirGraphique finds them again by
    // orientation, so both methods must agree on this.
    if (horizontal) {
        chart->addAxis(categories, Qt::AlignLeft);
        chart->addAxis(valeurs, Qt::AlignBottom);
    } else {
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(valeurs, Qt::AlignLeft);
    }
    auto attacher = [&](QAbstractSeries *s) {
        // The series must be in the chart before an axis can be attached to it, and both axes must
        // already have been added above.
        chart->addSeries(s);
        s->attachAxis(categories);
        s->attachAxis(valeurs);
    };
    // A line of the diagram: its points are (row, value), turned with the bars.
    auto ligne = [&, horizontal](const QString &ANom, bool APourcent) {
        // Returns a line that belongs to no chart yet: the caller either attaches it to the two
        // main axes, makes it the edge of an area, or, for the Pareto, gives it its own percentage
        // axis.
        auto *l = new QLineSeries;
        l->setName(ANom);
        l->setPointsVisible(true);
        l->setProperty(ProprieteCumulGraphique, APourcent);
        QObject::connect(l, &QLineSeries::hovered, l,
                         [l, horizontal, suivre, bulle](const QPointF &p, bool dessus) {
                             // The reported point is where the pointer meets the line, not
                             // necessarily a data point. Category i is centred on i, so rounding
                             // finds the nearest one: 2.3 gives position 2. For horizontal bars
                             // the categories run along y.
                             const int i = LigneGraphique(l, int(std::lround(horizontal ? p.y() : p.x())));
                             const double v = horizontal ? p.x() : p.y();
                             suivre(i, dessus);
                             bulle(InfoBulleGraphique(l->name(), ArgumentGraphique(l, i), v,
                                                      l->property(ProprieteCumulGraphique).toBool()),
                                   dessus);
                         });
        QObject::connect(l, &QLineSeries::clicked, l, [l, horizontal, suivre](const QPointF &p) {
            suivre(LigneGraphique(l, int(std::lround(horizontal ? p.y() : p.x()))), true);
        });
        return l;
    };
    auto barres = [&](QAbstractBarSeries *b) {
        // These lambdas outlive CreerGraphique, so they capture the series and the two helpers by
        // value; a reference to a local would dangle at the first signal.
        QObject::connect(
            b, &QAbstractBarSeries::hovered, b, [b, suivre, bulle](bool dessus, int i, QBarSet *set) {
                // The bar set is read with the raw position because its values were stored in
                // drawing order, while the label and the recorded row need the position converted.
                // Mixing the two would pair a bar with another row's label.
                const int ligne = LigneGraphique(b, i);
                suivre(ligne, dessus);
                bulle(InfoBulleGraphique(set->label(), ArgumentGraphique(b, ligne), set->at(i), false),
                      dessus);
            });
        QObject::connect(b, &QAbstractBarSeries::clicked, b,
                         [b, suivre](int i, QBarSet *) { suivre(LigneGraphique(b, i), true); });
    };

    if (forme == tgBarresEmpilees) {
        // Stacked bars draw no objective either, so it is not requested. Their sets are not
        // created here: their number depends on the keys found in each result, and
        // RemplirBarresEmpilees builds them.
        A->AvecObjectif = false;
        auto *pile = new QStackedBarSeries;
        barres(pile);
        attacher(pile);
        A->SerieValeur = pile;
    } else {
        // the value series (AjouterSerie)
        switch (forme) {
        case tgCourbe:
            A->SerieValeur = ligne(titre, false);
            attacher(A->SerieValeur);
            break;
        case tgAires: {
            auto *haut = ligne(titre, false);
            auto *aire = new QAreaSeries(haut);
            aire->setName(titre);
            // the comparison's area drawn over it lets it show through
            aire->setOpacity(0.75);
            // The upper line is not added to the chart itself, so the area becomes its parent and
            // frees it.
            haut->setParent(aire);
            attacher(aire);
            A->SerieValeur = aire;
            break;
        }
        default: {
            QAbstractBarSeries *b = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                               : static_cast<QAbstractBarSeries *>(new QBarSeries);
            // A set BarresValeur is how RemplirGraphique recognises a bar series and casts
            // SerieValeur accordingly; lines and areas leave it null.
            A->BarresValeur = new QBarSet(titre);
            b->append(A->BarresValeur);
            barres(b);
            attacher(b);
            A->SerieValeur = b;
            break;
        }
        }
        // The comparison series depends on the source having a comparison column, not on the
        // current choice: with no comparison selected it is still created, and RemplirGraphique
        // hides it. That lets the choice change without rebuilding the chart.
        if (!K.isEmpty() && forme != tgPareto) {
            const QString nom = TdbComparaisonNomSerie(A->Comparaison);
            if (FormeBarres(forme) && forme != tgCombine) {
                // a second set of the same bars, side by side
                A->BarresComparaison = new QBarSet(nom);
                static_cast<QAbstractBarSeries *>(A->SerieValeur)->append(A->BarresComparaison);
                // Pointing at the value series marks the comparison as sharing its bars.
                // RemplirGraphique tests this equality, because hiding SerieComparaison would then
                // hide the values too.
                A->SerieComparaison = A->SerieValeur;
            } else if (forme == tgAires) {
                auto *haut = ligne(nom, false);
                auto *aire = new QAreaSeries(haut);
                aire->setName(nom);
                aire->setOpacity(0.6);
                haut->setParent(aire);
                attacher(aire);
                A->SerieComparaison = aire;
            } else {
                A->SerieComparaison = ligne(nom, false);
                attacher(A->SerieComparaison);
            }
        }
        if (forme == tgPareto) {
            auto *cumul = ligne(QStringLiteral("Cumul (%)"), true);
            // The cumulative line is not passed to attacher, which would tie it to the axis of the
            // amounts. It shares the categories but is measured on the right-hand axis, fixed from
            // 0 to 100 %.
            chart->addSeries(cumul);
            cumul->attachAxis(categories);
            auto *pourcent = new QCategoryAxis;
            pourcent->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            // Its grid lines are off so that they do not mix with those of the left axis, whose
            // steps fall at other heights.
            pourcent->setGridLineVisible(false);
            pourcent->setStartValue(0);
            for (int v = 0; v <= 100; v += 20)
                pourcent->append(QString::number(v) + QStringLiteral(" %"), v);
            pourcent->setRange(0, 100);
            chart->addAxis(pourcent, Qt::AlignRight);
            cumul->attachAxis(pourcent);
            A->SerieCumul = cumul;
            A->AvecObjectif = false;
        }
        if (A->AvecObjectif) {
            // The objective is a line whatever the form. Over horizontal bars it is the one line
            // drawn, with value and row swapped in its points.
            A->SerieObjectif = ligne(QStringLiteral("Objectif"), false);
            // a dashed dark line, apart from the palette's series
            QPen stylo(QColor(0x42, 0x42, 0x42), 2, Qt::DashLine);
            static_cast<QLineSeries *>(A->SerieObjectif)->setPen(stylo);
            attacher(A->SerieObjectif);
        }
    }
    // Gives the axis a valid range until the first result arrives.
    GraduerAxeGraphique(valeurs, 0, 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // A single series needs no legend. RemplirGraphique decides again at each fill, while stacked
    // bars keep the legend shown here.
    chart->legend()->setVisible(A->SerieComparaison || A->SerieObjectif || A->SerieCumul ||
                                forme == tgBarresEmpilees);
    AjouterControle(A, vue);
}

// Refills the existing series from a result whose row order is the drawing order. It collects the
// points and the extremes in one pass, pushes them into whichever series CreerGraphique made, then
// grades the value axis from the extremes.
void TTdbRendu::RemplirGraphique(TTdbElementAffiche *A, const TTdbResultat &R) {
    if (A->Config.Forme == tgBarresEmpilees) {
        RemplirBarresEmpilees(A, R);
        return;
    }
    // AfficherEtat hides this item when a calculation fails, so each successful fill must show it
    // again.
    A->ItmControle->SetVisible(true);
    // The row remembered from the previous result may mean something else, or not exist, in this
    // one.
    A->PointGraphique = -1;
    const TTdbForme forme = A->Config.Forme;
    const bool horizontal = forme == tgBarresHorizontales;
    const QString K = A->Source.ColonneComparaison(A->Mesure);
    bool objectif = A->SerieObjectif && R.IndexColonne(QStringLiteral("objectif")) >= 0;
    const int colObjectif = R.IndexColonne(QStringLiteral("objectif"));
    const int colK = K.isEmpty() ? -1 : R.IndexColonne(K);
    // Repainting is suspended so that half-filled series are not drawn. It is resumed at the end,
    // so nothing in between may return early.
    A->Graphique->setUpdatesEnabled(false);

    QStringList arguments;
    for (int i = 0; i < R.NombreLignes(); ++i) {
        const QString libelle = R.Texte(i, QStringLiteral("libelle"));
        // A row without a label shows its key.
        arguments << (libelle.isEmpty() ? R.Texte(i, QStringLiteral("cle")) : libelle);
    }
    const bool comparaisonVisible = A->Comparaison != tcAucune;
    if (objectif) {
        // The objective line is drawn when at least one row carries a number in that column. If
        // they are all null it is hidden, and the legend no longer counts it.
        bool unObjectif = false;
        for (int i = 0; i < R.NombreLignes() && !unObjectif; ++i)
            unObjectif = !EstNulTdb(R.Valeur(i, colObjectif));
        objectif = unObjectif;
    }

    if (auto *pie = qobject_cast<QPieSeries *>(A->SerieValeur)) {
        pie->clear();
        pie->setProperty(ProprieteArgumentsGraphique, arguments);
        for (int i = 0; i < R.NombreLignes(); ++i) {
            QPieSlice *s = pie->append(arguments.at(i), R.Nombre(i, A->Mesure));
            s->setLabelVisible(true);
        }
        A->Diagramme->legend()->setVisible(true);
    } else {
        // Both extremes start at 0, so all-positive values leave the low end at 0.
        double bas = 0, haut = 0;
        auto borne = [&](double v) {
            bas = std::min(bas, v);
            haut = std::max(haut, v);
        };
        const int n = R.NombreLignes();
        // rotated, the first row at the top: positions counted from the end
        auto point = [horizontal, n](int i, double v) {
            return horizontal ? QPointF(v, n - 1 - i) : QPointF(i, v);
        };
        const QList<QAbstractAxis *> axes = A->Diagramme->axes(horizontal ? Qt::Vertical : Qt::Horizontal);
        if (!axes.isEmpty())
            if (auto *cat = qobject_cast<QBarCategoryAxis *>(axes.constFirst())) {
                cat->clear();
                // a category axis needs distinct texts: a repeated label gets invisible blanks
                QStringList distincts;
                // Each label is taken by copy because blanks are added to it for the axis alone:
                // of two rows named "Nord", the second becomes "Nord" plus one blank, a third gets
                // two. Dropping a duplicate instead would leave fewer categories than bars and
                // shift the labels. The tool tips read the untouched list.
                for (QString a : std::as_const(arguments)) {
                    while (distincts.contains(a))
                        a += QChar(0x200B);
                    distincts << a;
                }
                if (horizontal)
                    std::reverse(distincts.begin(), distincts.end());
                cat->append(distincts);
            }

        QList<QPointF> valeurs, comparaison, cumul, objectifs;
        QList<qreal> barresValeur, barresComparaison;
        // The loop reads one cumulative value per row, so CumulPareto must return at least as many
        // entries as the result has rows. Without a cumulative line the vector stays empty and is
        // not read.
        const std::vector<double> pareto = A->SerieCumul ? CumulPareto(A->Mesure, R) : std::vector<double>();
        for (int i = 0; i < R.NombreLignes(); ++i) {
            const double v = R.Nombre(i, A->Mesure);
            borne(v);
            valeurs << point(i, v);
            barresValeur << v;
            if (A->SerieCumul)
                cumul << point(i, pareto[std::size_t(i)]);
            if (A->SerieComparaison && colK >= 0) {
                const double c = R.Valeur(i, colK).toDouble();
                // A hidden comparison must not stretch the axis. Its points are still stored, so
                // the series is complete whether shown or not.
                if (comparaisonVisible)
                    borne(c);
                comparaison << point(i, c);
                barresComparaison << c;
            }
            if (objectif) {
                const double o = R.Valeur(i, colObjectif).toDouble();
                borne(o);
                objectifs << point(i, o);
            }
        }
        // Fills either kind of line-based series: an area has no points of its own, so its upper
        // line receives both the labels and the points. replace() swaps all the points in one go.
        auto remplirLigne = [&](QAbstractSeries *s, const QList<QPointF> &pts) {
            if (auto *l = qobject_cast<QLineSeries *>(s)) {
                l->setProperty(ProprieteArgumentsGraphique, arguments);
                l->replace(pts);
            } else if (auto *aire = qobject_cast<QAreaSeries *>(s)) {
                aire->upperSeries()->setProperty(ProprieteArgumentsGraphique, arguments);
                aire->upperSeries()->replace(pts);
            }
        };
        if (horizontal) {
            // A bar set is positional, its first value being the lowest bar, so the lists are
            // reversed here. The points of the lines were already turned by point(); reversing
            // them too would be wrong.
            std::reverse(barresValeur.begin(), barresValeur.end());
            std::reverse(barresComparaison.begin(), barresComparaison.end());
        }
        // The flag tells LigneGraphique to undo this reversal. The upper line of an area is not
        // among the chart's series, so it is reached through the area.
        for (QAbstractSeries *s : A->Diagramme->series()) {
            s->setProperty(ProprieteInverseGraphique, horizontal);
            if (auto *aire = qobject_cast<QAreaSeries *>(s))
                aire->upperSeries()->setProperty(ProprieteInverseGraphique, horizontal);
        }
        if (A->BarresValeur) {
            auto *b = static_cast<QAbstractBarSeries *>(A->SerieValeur);
            b->setProperty(ProprieteArgumentsGraphique, arguments);
            // The sets are emptied and refilled, not recreated, so the pointers kept in the
            // element stay valid.
            A->BarresValeur->remove(0, A->BarresValeur->count());
            A->BarresValeur->append(barresValeur);
            if (A->BarresComparaison) {
                // hidden bars leave the series; shown again they come back after the values
                A->BarresComparaison->remove(0, A->BarresComparaison->count());
                A->BarresComparaison->append(barresComparaison);
                A->BarresComparaison->setLabel(TdbComparaisonNomSerie(A->Comparaison));
                const bool dedans = b->barSets().contains(A->BarresComparaison);
                // take() removes the set without deleting it, unlike remove(), so it can be
                // appended again later. Checking whether it is inside avoids adding or removing it
                // twice.
                if (dedans && !comparaisonVisible)
                    b->take(A->BarresComparaison);
                else if (!dedans && comparaisonVisible)
                    b->append(A->BarresComparaison);
            }
        } else
            remplirLigne(A->SerieValeur, valeurs);
        if (A->SerieComparaison && A->SerieComparaison != A->SerieValeur) {
            remplirLigne(A->SerieComparaison, comparaison);
            A->SerieComparaison->setVisible(comparaisonVisible);
            A->SerieComparaison->setName(TdbComparaisonNomSerie(A->Comparaison));
            if (auto *aire = qobject_cast<QAreaSeries *>(A->SerieComparaison))
                aire->upperSeries()->setName(TdbComparaisonNomSerie(A->Comparaison));
        }
        if (A->SerieObjectif) {
            remplirLigne(A->SerieObjectif, objectifs);
            A->SerieObjectif->setVisible(objectif);
        }
        if (A->SerieCumul)
            remplirLigne(A->SerieCumul, cumul);
        const QList<QAbstractAxis *> axesValeur =
            A->Diagramme->axes(horizontal ? Qt::Horizontal : Qt::Vertical);
        // The Pareto's percentage axis is also a vertical category axis. Its right alignment is
        // what keeps it out of this grading, and so at 0 to 100 %.
        for (QAbstractAxis *axe : axesValeur)
            if (auto *c = qobject_cast<QCategoryAxis *>(axe); c && c->alignment() != Qt::AlignRight)
                GraduerAxeGraphique(c, bas, haut);
        const bool comparaisonMontree = A->SerieComparaison && comparaisonVisible;
        A->Diagramme->legend()->setVisible(comparaisonMontree || objectif || A->SerieCumul);
    }
    A->Graphique->setUpdatesEnabled(true);
    // An empty result is not an error: the message appears and the chart stays visible with bare
    // axes.
    if (R.NombreLignes() == 0)
        AfficherEtat(A, QStringLiteral("Aucune donnée sur la période."), false);
}

void TTdbRendu::RemplirBarresEmpilees(TTdbElementAffiche *A, const TTdbResultat &R) {
    A->ItmControle->SetVisible(true);
    A->PointGraphique = -1;
    // Turns the rows into a table of series by categories. Valeurs is read as one list per series,
    // each with at most one value per category, since the totals below use the same index.
    const TTdbBarresEmpilees b = PreparerBarresEmpilees(A->Config.Axe2, A->Mesure, R);
    auto *pile = static_cast<QAbstractBarSeries *>(A->SerieValeur);
    A->Graphique->setUpdatesEnabled(false);
    // clear() deletes the previous sets; new ones are needed because the keys of the second axis,
    // and so the number of series, change with the result.
    pile->clear();
    pile->setProperty(ProprieteArgumentsGraphique, b.LibellesCategories);
    double bas = 0, haut = 0;
    // Positive and negative values are totalled apart because they pile up on opposite sides of
    // zero. For 30, -10 and 20 in one category the bar reaches 50 and -10, whereas the net sum of
    // 40 would cut it off.
    std::vector<double> positifs(std::size_t(b.Categories.size()), 0), negatifs(positifs);
    for (qsizetype s = 0; s < b.Series.size(); ++s) {
        auto *set = new QBarSet(b.NomsSeries.at(s));
        QList<qreal> v;
        for (std::size_t c = 0; c < b.Valeurs[std::size_t(s)].size(); ++c) {
            const double x = b.Valeurs[std::size_t(s)][c];
            v << x;
            (x >= 0 ? positifs[c] : negatifs[c]) += x;
        }
        set->append(v);
        pile->append(set);
    }
    for (std::size_t c = 0; c < positifs.size(); ++c) {
        haut = std::max(haut, positifs[c]);
        bas = std::min(bas, negatifs[c]);
    }
    for (QAbstractAxis *axe : A->Diagramme->axes()) {
        if (auto *cat = qobject_cast<QBarCategoryAxis *>(axe)) {
            cat->clear();
            QStringList distincts;
            // Repeated labels get the same treatment as in RemplirGraphique, without a reversal
            // since these bars are vertical. The totals were completed first because the value
            // axis is graded in this same loop.
            for (QString a : b.LibellesCategories) {
                while (distincts.contains(a))
                    a += QChar(0x200B);
                distincts << a;
            }
            cat->append(distincts);
        } else if (auto *val = qobject_cast<QCategoryAxis *>(axe))
            GraduerAxeGraphique(val, bas, haut);
    }
    A->Graphique->setUpdatesEnabled(true);
    if (R.NombreLignes() == 0)
        AfficherEtat(A, QStringLiteral("Aucune donnée sur la période."), false);
}
