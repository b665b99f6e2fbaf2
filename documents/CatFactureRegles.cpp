/*
 * Turns a document kind and its switches into what the page shows, and converts between list
 * entries and the values stored for them. Nothing here keeps state, so the functions can be called
 * in any order.
 */
#include "documents/CatFactureRegles.h"

#include "data/KvDomainTypes.h"

#include <cmath>

namespace CatFactureRegles {

TAffichage Affichage(int K, int AModeRemise, bool AFlgVerrou, int AIntervalVerrou) {
    TAffichage a;
    a.Production = KindIn(K, {9, 28});
    a.Fiscalite = KindIn(K, {1, 2, 3, 4, 15, 21, 22, 26, 29, 30, 32});
    a.Control = KindIn(K, {1, 2, 3, 4, 5, 21, 22, 26, 29, 30, 31, 32});
    a.ProductionAuto = K == 1;
    a.RemiseArticles = KindIn(K, {1, 2, 3, 4, 5, 21, 22, 26, 29, 30, 32});
    a.MajPrixAchat = KindIn(K, {3, 5});
    a.Marge = KindIn(K, {1, 3, 26, 29, 30});
    a.Reservation = K == 26;
    a.Vehicules = KindIn(K, {1, 2});
    a.Marques = KindIn(K, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 26, 28, 29, 30, 31});
    a.ClientDivers = KindIn(K, {1, 2, 3, 4, 5, 13, 14, 15, 21, 22, 29, 30, 32});
    a.StockNegatif = KindIn(K, {1, 4, 6, 7, 26, 31});
    a.MontantEcheancier = K == 19;
    a.ChoixRemise = AModeRemise == 1;
    // With an interval of 0 the flag item shows, and with the flag off the interval shows. Flag on
    // and 0 days hides the interval; flag off and 5 days hides the flag; the other cases show
    // both.
    a.IntervalleVerrou = !AFlgVerrou || AIntervalVerrou > 0;
    a.Verrou = AIntervalVerrou == 0 || AFlgVerrou;
    return a;
}

QStringList TypesMarge() {
    return {QStringLiteral("Cout unitaire moyen pondéré"), QStringLiteral("Prix Achat"),
            QStringLiteral("Cout unitaire Achat")};
}

QString TexteTypeMarge(int AIndex) {
    const QStringList l = TypesMarge();
    return AIndex >= 0 && AIndex < l.size() ? l.at(AIndex) : l.first();
}

int IndexTypeMarge(const QString &ATexte) {
    // indexOf gives -1 for an unknown text; max lifts it to the fallback index that TexteTypeMarge
    // also uses.
    return std::max(0, int(TypesMarge().indexOf(ATexte)));
}

QStringList Marques() {
    return {QStringLiteral("Sans formats"), QStringLiteral("Liaisons formats - articles - clients"),
            QStringLiteral("Liaisons formats - articles")};
}

int IndexMarque(bool AValeur) {
    return AValeur ? 1 : 0;
}

bool ValeurMarque(int AIndex) {
    return AIndex > 0;
}

QStringList TypesProduction() {
    return {QStringLiteral("Un article produit -> Plusieures matières consomées "),
            QStringLiteral("Plusieurs articles produits -> Une matière consomée "),
            QStringLiteral("Plusieurs articles produits -> Plusieures matières consomées ")};
}

int ValeurCompteur(double ASaisie) {
    // NaN and both infinities end here as 0, since neither can be rounded to an int.
    if (!std::isfinite(ASaisie) || ASaisie <= 0)
        return 0;
    // The upper bound is tested before rounding, because a larger value would not fit an int. 2.5
    // gives 3, and 3e9 gives 2147483647.
    return ASaisie >= 2147483647.0 ? 2147483647 : int(std::lround(ASaisie));
}

bool MasqueValide(const QString &AMasque) {
    return AMasque.contains(QLatin1Char('#'));
}

QString MessageMasqueInvalide() {
    return QStringLiteral("Le format du numéro doit contenir au moins un # (chiffre du compteur).");
}

QString MessageRemiseImposee() {
    return QStringLiteral("Remise imposée : veuillez choisir une catégorie de remise.");
}

} // namespace CatFactureRegles
