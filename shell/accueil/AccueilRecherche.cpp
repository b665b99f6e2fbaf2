/*
 * Finds the catalogue actions that answer a search typed on the home page. Normaliser reduces text
 * to a plain form; RechercherActions applies it to each action's texts but not to ARecherche, so
 * the caller must normalise the search first. Unavailable actions are dropped, then those missing
 * a word; the rest are sorted, and AMax cuts the list last so that it keeps the best ranked.
 */
#include "shell/accueil/AccueilRecherche.h"

#include "shell/ActionsRegistry.h"

#include <algorithm>
#include <vector>

namespace {

// Titles are ordered with only the letters A to Z folded, as the rest of the program sorts them.
int ComparerTitres(const QString &a, const QString &b) {
    // Beyond A to Z the raw character codes decide, so a title starting with É sorts after one
    // starting with z. When one title begins the other, the shorter comes first.
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        ushort x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z')
            x = ushort(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = ushort(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

QString Normaliser(const QString &ATexte) {
    static const QString de = QString::fromUtf8("àâäáãéèêëíìîïóòôöõúùûüçÀÂÄÁÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÇœŒ");
    // Each letter stands at the index of its accented form in the string above, so both must
    // change together: "Cœur" ends as "cour".
    static const QString vers = QStringLiteral("aaaaaeeeeiiiiooooouuuucAAAAAEEEEIIIIOOOOOUUUUCoO");
    QString r = ATexte;
    for (QChar &c : r) {
        const qsizetype i = de.indexOf(c);
        if (i >= 0)
            c = vers.at(i);
    }
    return r.trimmed().toLower();
}

QStringList RechercherActions(const QString &ARecherche, const TVelmorRegistreActions &ACatalogue,
                              const std::function<bool(const QString &AId)> &ADisponible, int AMax) {
    QStringList resultats;
    if (ARecherche.isEmpty())
        return resultats;
    const QStringList mots = ARecherche.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<TTrouvee> trouvees;
    for (const auto &def : ACatalogue.Definitions()) {
        if (ADisponible && !ADisponible(def->Id()))
            continue;
        const QString titre = def->Titre().isEmpty() ? def->Libelle() : def->Titre();
        const QString nom = Normaliser(titre + QLatin1Char(' ') + def->Libelle());
        const QString details = Normaliser(def->Description() + QLatin1Char(' ') + def->Categorie());
        // The blank between the two parts keeps a word from matching across their boundary.
        const QString tout = nom + QLatin1Char(' ') + details;
        bool correspond = true, dansNom = true;
        for (const QString &mot : mots) {
            if (!tout.contains(mot)) {
                correspond = false;
                break;
            }
            if (!nom.contains(mot))
                dansNom = false;
        }
        if (correspond)
            trouvees.push_back({def->Id(), titre, dansNom ? 0 : 1});
    }
    // A stable sort leaves actions of equal rank and title in catalogue order.
    std::stable_sort(trouvees.begin(), trouvees.end(), [](const TTrouvee &a, const TTrouvee &b) {
        if (a.Rang != b.Rang)
            return a.Rang < b.Rang;
        return ComparerTitres(a.Titre, b.Titre) < 0;
    });
    for (const TTrouvee &t : trouvees) {
        if (resultats.size() >= AMax)
            break;
        resultats << t.Id;
    }
    return resultats;
}
