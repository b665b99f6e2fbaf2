/*
 * Builds the greeting, the context line, the tile hints and the column count of the home page from
 * their arguments alone, with no shared state, so the functions can be called in any order.
 */
#include "shell/accueil/AccueilTextes.h"

#include <QtCore/QLocale>
#include <algorithm>

QString TexteSalutation(const QTime &AHeure, const QString &ANom) {
    const QString salut = AHeure >= QTime(18, 0, 0) ? QStringLiteral("Bonsoir") : QStringLiteral("Bonjour");
    const QString nom = ANom.trimmed();
    return nom.isEmpty() ? salut : salut + QLatin1Char(' ') + nom;
}

QString TexteContexte(const QDate &ADate, const QString &ADossier, const QString &AExercice) {
    QString date =
        QLocale(QLocale::French, QLocale::France).toString(ADate, QStringLiteral("dddd d MMMM yyyy"));
    // Qt gives French day names in lower case; only the first letter is raised: "jeudi" becomes
    // "Jeudi".
    if (!date.isEmpty() && date.at(0) >= QLatin1Char('a') && date.at(0) <= QLatin1Char('z'))
        date[0] = date.at(0).toUpper();
    QString texte = date;
    if (!ADossier.isEmpty())
        texte += QString::fromUtf8("   —   Dossier ") + ADossier;
    // An exercise is usually named "Exercice 2026": the word is not said twice.
    const QString exercice = AExercice.trimmed();
    if (exercice.startsWith(QStringLiteral("Exercice"), Qt::CaseInsensitive))
        texte += QString::fromUtf8("   —   ") + exercice;
    else if (!exercice.isEmpty())
        texte += QString::fromUtf8("   —   Exercice ") + exercice;
    return QStringLiteral("     ") + texte;
}

int ColonnesTuiles(int ALargeurClient, int ALargeurTuile, int AIndentTuile, int AIndentHorz) {
    const int pas = ALargeurTuile + AIndentTuile;
    // Keeps the division below from meeting a zero or negative step.
    if (pas < 1)
        return 0;
    // With a width of 1000, tiles of 120, gaps of 10 and margins of 20, 960 / 130 gives 7 columns;
    // a width of 200 gives 1, raised to 2.
    return std::clamp((ALargeurClient - 2 * AIndentHorz) / pas, 2, 8);
}

QString TexteIndiceTuile(const QString &ATitre, const QString &ALibelle, const QString &ADescription) {
    QString indice = ATitre.isEmpty() ? ALibelle : ATitre;
    if (!ADescription.isEmpty())
        indice += QLatin1Char('\n') + ADescription;
    return indice.replace(QLatin1Char('|'), QLatin1Char('/'));
}
