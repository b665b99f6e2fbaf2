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
    return qint64(std::llround(double(ASomme) + AValeur * 10000.0));
}

} // namespace

QStringList ClesSecondAxe(const QString &AAxe, const QString &AMesure, const TTdbResultat &R) {
    const int col2 = R.IndexColonne(QStringLiteral("cle2"));
    if (col2 < 0)
        return {};
    QStringList cles;
    QHash<QString, double> totaux;
    for (int i = 0; i < R.NombreLignes(); ++i) {
        const QVariant v = R.Valeur(i, col2);
        if (EstNulVisuels(v))
            continue;
        const QString k = v.toString();
        auto it = totaux.find(k);
        if (it == totaux.end()) {
            cles << k;
            it = totaux.insert(k, 0);
        }
        *it += R.Nombre(i, AMesure);
    }
    const bool temporel = AxeTemporel(AAxe) || AAxe.compare(QLatin1String("tranche"), Qt::CaseInsensitive) == 0;
    std::stable_sort(cles.begin(), cles.end(), [&](const QString &a, const QString &b) {
        const bool autresA = a == AutresVisuels, autresB = b == AutresVisuels;
        if (autresA != autresB)
            return autresB;
        if (!temporel) {
            const double ta = totaux.value(a), tb = totaux.value(b);
            if (ta != tb)
                return ta > tb;
        }
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return cles;
}

std::vector<double> CumulPareto(const QString &AMesure, const TTdbResultat &R) {
    qint64 total = 0;
    for (int i = 0; i < R.NombreLignes(); ++i)
        total = AjouterDixMilliemes(total, R.Nombre(i, AMesure));
    std::vector<double> points;
    points.reserve(std::size_t(R.NombreLignes()));
    qint64 cumul = 0;
    for (int i = 0; i < R.NombreLignes(); ++i) {
        cumul = AjouterDixMilliemes(cumul, R.Nombre(i, AMesure));
        points.push_back(std::llabs(total) > 50 ? double(cumul) / double(total) * 100.0 : 0.0);
    }
    return points;
}

TTdbBarresEmpilees PreparerBarresEmpilees(const QString &AAxe2, const QString &AMesure, const TTdbResultat &R) {
    TTdbBarresEmpilees b;
    b.Series = ClesSecondAxe(AAxe2, AMesure, R);
    const int colCle = R.IndexColonne(QStringLiteral("cle"));
    const int colCle2 = R.IndexColonne(QStringLiteral("cle2"));
    QHash<QString, int> categories;
    QHash<QString, QString> nomsSeries;
    QHash<QString, double> valeurs; // "cle" TAB "cle2"
    for (int i = 0; i < R.NombreLignes(); ++i) {
        const QString cle = colCle >= 0 ? R.Valeur(i, colCle).toString() : QString();
        if (!categories.contains(cle)) {
            categories.insert(cle, int(b.Categories.size()));
            b.Categories << cle;
            const QString libelle = R.Texte(i, QStringLiteral("libelle"));
            b.LibellesCategories << (libelle.isEmpty() ? cle : libelle);
        }
        const QVariant v2 = colCle2 >= 0 ? R.Valeur(i, colCle2) : QVariant();
        if (EstNulVisuels(v2))
            continue;
        const QString cle2 = v2.toString();
        if (!nomsSeries.contains(cle2))
            nomsSeries.insert(cle2, R.Texte(i, QStringLiteral("libelle2")));
        valeurs.insert(cle + QLatin1Char('\t') + cle2, R.Nombre(i, AMesure));
    }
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
    auto contient = [&noms](const QString &n) { return noms.contains(n, Qt::CaseInsensitive); };
    if (AAvecObjectif) {
        if (!contient(QStringLiteral("objectif")))
            noms << QStringLiteral("objectif");
        if (!contient(QStringLiteral("realisation")))
            noms << QStringLiteral("realisation");
    }
    TTdbColonne mesure;
    const bool avecMesure = ASource.Colonne(AMesure, mesure);
    QList<TTdbColonneTableau> r;
    for (const QString &n : std::as_const(noms)) {
        TTdbColonneTableau c;
        if (n.compare(QLatin1String("variation"), Qt::CaseInsensitive) == 0) {
            c = {QStringLiteral("variation"), QStringLiteral("Variation"), trComparaison, tfTaux, taAucune,
                 TagVariationTdb};
        } else if (n.compare(QLatin1String("objectif"), Qt::CaseInsensitive) == 0) {
            if (!AAvecObjectif || !avecMesure)
                continue;
            c = {QStringLiteral("objectif"), QStringLiteral("Objectif"), trInfo, mesure.Format, mesure.Agregation, 0};
        } else if (n.compare(QLatin1String("realisation"), Qt::CaseInsensitive) == 0) {
            if (!AAvecObjectif)
                continue;
            c = {QStringLiteral("realisation"), QStringLiteral("Réalisation"), trInfo, tfTaux, taAucune,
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
    ARatio = RatioObjectif(AValeur, AObjectif);
    if (!std::isnan(ARatio))
        return CouleurValeur(ADefinition, APlusMieux, true, ARatio);
    if (AAvecObjectif || !ADefinition.AvecSeuils() || EstNulTdb(AValeur) || ACle == AutresVisuels)
        return tcoAucune;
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
