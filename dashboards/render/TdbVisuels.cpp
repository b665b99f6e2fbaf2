/*
 * Turns the rows of a query result into what charts and tables need to draw: ordered series keys,
 * percentages, columns and colours. The functions keep no state between calls and work from their
 * arguments alone. PreparerBarresEmpilees takes its series order from ClesSecondAxe, then lines
 * the measures up with it. ClesSecondAxe and CouleurLigneTableau both single out the "~autres"
 * key, the first to sort it last, the second to leave it uncoloured.
 */
#include "dashboards/render/TdbVisuels.h"

#include "dashboards/render/TdbIndicateur.h"

#include <algorithm>
#include <cmath>

namespace {

const QString AutresVisuels = QStringLiteral("~autres");

bool EstNulVisuels(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

// A sum kept in whole ten-thousandths, rounded after each addition.
qint64 AjouterDixMilliemes(qint64 ASomme, double AValeur) {
    // Working in whole units stops binary fractions from piling up: 0.1 then 0.2 gives 1000 then
    // 3000 units, exactly 0.3.
    return qint64(std::llround(double(ASomme) + AValeur * 10000.0));
}

} // namespace

QStringList ClesSecondAxe(const QString &AAxe, const QString &AMesure, const TTdbResultat &R) {
    return ClesSecondAxe(AAxe, AMesure, R, nullptr, nullptr, nullptr);
}

QStringList ClesSecondAxe(const QString &AAxe, const QString &AMesure, const TTdbResultat &R,
                          std::vector<int> *AIndexLignes, std::vector<double> *AMesures,
                          std::vector<char> *ANuls) {
    const int col2 = R.IndexColonne(QStringLiteral("cle2"));
    const int colMesure = R.IndexColonne(AMesure);
    const int n = R.NombreLignes();
    // Filled before the early return below, so a result without a "cle2" column still gives -1 for
    // each of its rows.
    if (AIndexLignes)
        AIndexLignes->assign(std::size_t(n), -1);
    if (AMesures && ANuls) {
        AMesures->resize(std::size_t(n));
        ANuls->resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            (*ANuls)[std::size_t(i)] = R.EstNul(i, colMesure);
            (*AMesures)[std::size_t(i)] = R.Nombre(i, colMesure);
        }
    }
    if (col2 < 0)
        return {};
    QStringList cles;
    std::vector<double> totaux;
    QHash<QString, int> vus;
    for (int i = 0; i < n; ++i) {
        // A Null row keeps its -1 and its measure enters no total.
        if (R.EstNul(i, col2))
            continue;
        const QString k = R.Texte(i, col2);
        auto it = vus.constFind(k);
        // cles and totaux grow together, so the position stored in vus is valid in both; a key
        // seen again adds to its existing total.
        if (it == vus.cend()) {
            it = vus.insert(k, int(cles.size()));
            cles << k;
            totaux.push_back(0);
        }
        totaux[std::size_t(it.value())] += AMesures ? (*AMesures)[std::size_t(i)] : R.Nombre(i, colMesure);
        if (AIndexLignes)
            (*AIndexLignes)[std::size_t(i)] = it.value();
    }
    // On a temporal axis the totals are ignored and the key texts alone give the order.
    const bool temporel =
        AxeTemporel(AAxe) || AAxe.compare(QLatin1String("tranche"), Qt::CaseInsensitive) == 0;
    std::vector<int> ordre(std::size_t(cles.size()));
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = int(i);
    // Sorts positions rather than keys, because totaux and AIndexLignes still refer to the order
    // of first appearance. For B (10), ~autres (50) and A (30) on a non-temporal axis, ordre
    // becomes 2, 0, 1: A, B, ~autres.
    std::stable_sort(ordre.begin(), ordre.end(), [&](int ia, int ib) {
        const QString &a = cles.at(ia), &b = cles.at(ib);
        const bool autresA = a == AutresVisuels, autresB = b == AutresVisuels;
        // Tested before the totals, so that "~autres" stays last however large its sum is.
        if (autresA != autresB)
            return autresB;
        if (!temporel) {
            const double ta = totaux[std::size_t(ia)], tb = totaux[std::size_t(ib)];
            if (ta != tb)
                return ta > tb;
        }
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    QStringList tries;
    std::vector<int> rang(ordre.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) {
        tries << cles.at(ordre[i]);
        // rang is the inverse of ordre, from old position to new. With ordre 2, 0, 1, a row that
        // pointed to 0 must now point to 1.
        rang[std::size_t(ordre[i])] = int(i);
    }
    if (AIndexLignes)
        for (int &x : *AIndexLignes)
            if (x >= 0)
                x = rang[std::size_t(x)];
    return tries;
}

// Two passes, the total first and then the running sum. Both round in the same way over the same
// rows, so they end on the same integer. Three rows of 1 give 30000 units and the points 33.33,
// 66.67 and 100.
std::vector<double> CumulPareto(const QString &AMesure, const TTdbResultat &R) {
    qint64 total = 0;
    for (int i = 0; i < R.NombreLignes(); ++i)
        total = AjouterDixMilliemes(total, R.Nombre(i, AMesure));
    std::vector<double> points;
    points.reserve(std::size_t(R.NombreLignes()));
    qint64 cumul = 0;
    for (int i = 0; i < R.NombreLignes(); ++i) {
        cumul = AjouterDixMilliemes(cumul, R.Nombre(i, AMesure));
        // The limit of 50 units is 0.005 in the measure and guards the division. The absolute
        // value lets a negative total through.
        points.push_back(std::llabs(total) > 50 ? double(cumul) / double(total) * 100.0 : 0.0);
    }
    return points;
}

TTdbBarresEmpilees PreparerBarresEmpilees(const QString &AAxe2, const QString &AMesure,
                                          const TTdbResultat &R) {
    TTdbBarresEmpilees b;
    b.Series = ClesSecondAxe(AAxe2, AMesure, R);
    const int colCle = R.IndexColonne(QStringLiteral("cle"));
    const int colCle2 = R.IndexColonne(QStringLiteral("cle2"));
    QHash<QString, int> categories;
    QHash<QString, QString> nomsSeries;
    QHash<QString, double> valeurs; // "cle" TAB "cle2"
    for (int i = 0; i < R.NombreLignes(); ++i) {
        // Without a "cle" column the rows all fall into one category with an empty key.
        const QString cle = colCle >= 0 ? R.Valeur(i, colCle).toString() : QString();
        if (!categories.contains(cle)) {
            categories.insert(cle, int(b.Categories.size()));
            b.Categories << cle;
            const QString libelle = R.Texte(i, QStringLiteral("libelle"));
            b.LibellesCategories << (libelle.isEmpty() ? cle : libelle);
        }
        const QVariant v2 = colCle2 >= 0 ? R.Valeur(i, colCle2) : QVariant();
        // Skipped only after the category is recorded, so a category whose rows all have a Null
        // "cle2" still appears, with 0 in each series.
        if (EstNulVisuels(v2))
            continue;
        // This text has to equal the one ClesSecondAxe read through Texte, since names and values
        // are looked up below by the series key.
        const QString cle2 = v2.toString();
        if (!nomsSeries.contains(cle2))
            nomsSeries.insert(cle2, R.Texte(i, QStringLiteral("libelle2")));
        // The tab keeps the pairs "a", "bc" and "ab", "c" apart. A later row for the same pair
        // replaces the earlier value; it is not added.
        valeurs.insert(cle + QLatin1Char('\t') + cle2, R.Nombre(i, AMesure));
    }
    // Walking Series outside and Categories inside gives each inner vector one value per category,
    // in the order of LibellesCategories.
    for (const QString &k : std::as_const(b.Series)) {
        const QString nom = nomsSeries.value(k);
        b.NomsSeries << (nom.isEmpty() ? k : nom);
        std::vector<double> ligne;
        ligne.reserve(std::size_t(b.Categories.size()));
        for (const QString &c : std::as_const(b.Categories))
            ligne.push_back(valeurs.value(c + QLatin1Char('\t') + k, 0.0));
        b.Valeurs.push_back(std::move(ligne));
    }
    return b;
}

QList<TTdbColonneTableau> ColonnesTableau(const QStringList &AColonnes, const TTdbSource &ASource,
                                          const QString &AMesure, bool AAvecObjectif) {
    QStringList noms = AColonnes;
    if (noms.isEmpty()) {
        noms << QStringLiteral("libelle") << AMesure;
        const QString k = ASource.ColonneComparaison(AMesure);
        if (!k.isEmpty())
            noms << k << QStringLiteral("variation");
    }
    // Captures noms by reference, so the second test below also sees a name the first one has just
    // added.
    auto contient = [&noms](const QString &n) { return noms.contains(n, Qt::CaseInsensitive); };
    if (AAvecObjectif) {
        if (!contient(QStringLiteral("objectif")))
            noms << QStringLiteral("objectif");
        if (!contient(QStringLiteral("realisation")))
            noms << QStringLiteral("realisation");
    }
    TTdbColonne mesure;
    // The objective is shown with the format and aggregation of the measure, so its column is
    // dropped when the source does not know the measure.
    const bool avecMesure = ASource.Colonne(AMesure, mesure);
    QList<TTdbColonneTableau> r;
    for (const QString &n : std::as_const(noms)) {
        TTdbColonneTableau c;
        // The three computed names are tested before the source is asked, so they take precedence
        // over a source column of the same name.
        if (n.compare(QLatin1String("variation"), Qt::CaseInsensitive) == 0) {
            c = {QStringLiteral("variation"),
                 QStringLiteral("Variation"),
                 trComparaison,
                 tfTaux,
                 taAucune,
                 TagVariationTdb};
        } else if (n.compare(QLatin1String("objectif"), Qt::CaseInsensitive) == 0) {
            if (!AAvecObjectif || !avecMesure)
                continue;
            c = {QStringLiteral("objectif"),
                 QStringLiteral("Objectif"),
                 trInfo,
                 mesure.Format,
                 mesure.Agregation,
                 0};
        } else if (n.compare(QLatin1String("realisation"), Qt::CaseInsensitive) == 0) {
            // A definition may name this column while the element has no objective; it is then
            // left out rather than shown empty.
            if (!AAvecObjectif)
                continue;
            c = {QStringLiteral("realisation"),
                 QStringLiteral("Réalisation"),
                 trInfo,
                 tfTaux,
                 taAucune,
                 TagRealisationTdb};
        } else {
            TTdbColonne s;
            if (!ASource.Colonne(n, s))
                continue;
            c = {s.Nom, s.Titre.isEmpty() ? s.Nom : s.Titre, s.Role, s.Format, s.Agregation, 0};
        }
        if (c.Role == trCle)
            continue;
        r << c;
    }
    return r;
}

TTdbCouleur CouleurLigneTableau(const TTdbElement &ADefinition, bool APlusMieux, bool AAvecObjectif,
                                const QVariant &AValeur, const QVariant &AObjectif, const QString &ACle,
                                double &ARatio) {
    // Written on each call, whatever colour comes out; NaN tells the caller that the row has no
    // ratio.
    ARatio = RatioObjectif(AValeur, AObjectif);
    if (!std::isnan(ARatio))
        return CouleurValeur(ADefinition, APlusMieux, true, ARatio);
    if (AAvecObjectif || !ADefinition.AvecSeuils() || EstNulTdb(AValeur) || ACle == AutresVisuels)
        return tcoAucune;
    // The flag is false because a raw value is compared here, where the call above passes true
    // with a ratio.
    return CouleurValeur(ADefinition, APlusMieux, false, AValeur.toDouble());
}

QString TdbComparaisonNomSerie(TTdbComparaison AComparaison) {
    switch (AComparaison) {
    case tcN1:
        return QStringLiteral("N-1");
    case tcPrecedente:
        return QStringLiteral("Précédente");
    case tcAucune:
        break;
    }
    return QString();
}
