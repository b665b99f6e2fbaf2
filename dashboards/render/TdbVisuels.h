#pragma once
// What the charts, tables and cross tables of a dashboard compute from a result before they draw
// it, kept apart from the widgets: the ordered keys of the second axis, the values of stacked
// bars, the cumulative percentages of a Pareto chart, the columns of a table element and the
// colour of one of its rows.

#include "dashboards/definition/TdbConfig.h"
#include "dashboards/engine/TdbMoteur.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <vector>

// The distinct "cle2" texts of the rows (Null ones left out): "~autres" last, then for an axis
// that is not temporal ("jour", "mois", "semaine", "tranche") the larger total of the measure
// first, then by character codes.
QStringList ClesSecondAxe(const QString &AAxe, const QString &AMesure, const TTdbResultat &AResultat);
// The same, with the position in the keys of each row's "cle2" (-1 for a Null one) and, when
// asked, each row's measure and whether it is Null (read once for both).
QStringList ClesSecondAxe(const QString &AAxe, const QString &AMesure, const TTdbResultat &AResultat,
                          std::vector<int> *AIndexLignes, std::vector<double> *AMesures,
                          std::vector<char> *ANuls);

// The running sum of the measure as a percentage of its total, row by row; sums are kept in whole
// ten-thousandths so that the last point is exactly 100. A total within ±0.005 gives 0 everywhere.
std::vector<double> CumulPareto(const QString &AMesure, const TTdbResultat &AResultat);

// Stacked bars: one category per distinct "cle" (first appearance order), one series per key of
// the second axis, and the measure of each pair (0 for a pair no row gives).
struct TTdbBarresEmpilees {
    QStringList Categories;                   // the "cle" texts
    QStringList LibellesCategories;           // "libelle" of their first row, or the key
    QStringList Series;                       // the keys of ClesSecondAxe
    QStringList NomsSeries;                   // "libelle2" of the first row of each key, or the key
    std::vector<std::vector<double>> Valeurs; // [series][category]
};
TTdbBarresEmpilees PreparerBarresEmpilees(const QString &AAxe2, const QString &AMesure,
                                          const TTdbResultat &AResultat);

// Tags of the table's computed columns.
constexpr int TagVariationTdb = 100;
constexpr int TagRealisationTdb = 101;

// One column of a table element: the result column it reads and how it shows.
struct TTdbColonneTableau {
    QString Nom;
    QString Titre;
    TTdbRole Role = trInfo;
    TTdbFormat Format = tfTexte;
    TTdbAgregation Agregation = taAucune;
    int Tag = 0;
};
// The columns of a table element in order: the definition's, or by default "libelle", the
// measure and, when the measure has one, its comparison column and "variation"; with an objective
// "objectif" and "realisation" at the end when not named. Names the source lacks and key columns
// are left out.
QList<TTdbColonneTableau> ColonnesTableau(const QStringList &AColonnes, const TTdbSource &ASource,
                                          const QString &AMesure, bool AAvecObjectif);

// The colour of a table row: by the ratio to its objective when there is one, else by the
// thresholds on its value; never for "~autres", a Null value, or a row of an element that has an
// objective but no ratio.
TTdbCouleur CouleurLigneTableau(const TTdbElement &ADefinition, bool APlusMieux, bool AAvecObjectif,
                                const QVariant &AValeur, const QVariant &AObjectif, const QString &ACle,
                                double &ARatio);

// The name of the comparison series: "N-1", "Précédente", empty for none.
QString TdbComparaisonNomSerie(TTdbComparaison AComparaison);
