/*
 * Derives codes, labels and interval lists with functions that keep no state between calls beyond
 * constant tables. What CodeDepuisTitre returns is either empty or accepted by CodeTableauValide,
 * so a change to the length or the allowed characters has to be made in both.
 */
#include "dashboards/windows/TdbProprietesRegles.h"

#include "dashboards/definition/TdbConfig.h"

#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {
const int LongueurCodeTableau = 30;
// 22 characters and "-COPIE" make 28, which leaves room for a two-digit number within the 30
// allowed.
const int LongueurBaseCopie = 22;
} // namespace

QString CodeDepuisTitre(const QString &ATitre) {
    // The two strings match index by index: a letter added to one needs its plain form at the same
    // place in the other.
    static const QString accents = QStringLiteral("àâäáãéèêëíìîïóòôöõúùûüçÀÂÄÁÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÇ");
    static const QString simples = QStringLiteral("aaaaaeeeeiiiiooooouuuucAAAAAEEEEIIIIOOOOOUUUUC");
    QString r;
    for (QChar c : ATitre) {
        // Only the plain letters change case here: an accented letter is first made plain.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
        const qsizetype i = accents.indexOf(c);
        if (i >= 0)
            c = simples.at(i).toUpper();
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r.append(c);
        else if (!r.isEmpty() && !r.endsWith(QLatin1Char('-')))
            r.append(QLatin1Char('-'));
    }
    r.truncate(LongueurCodeTableau);
    // The cut or a final punctuation mark can leave a "-" at the end: "Été 2024 !" gives
    // "ETE-2024-", then "ETE-2024".
    while (r.endsWith(QLatin1Char('-')))
        r.chop(1);
    return r;
}

bool CodeTableauValide(const QString &ACode) {
    // One first character and up to 29 more make the 30 allowed; an empty code fails.
    static const QRegularExpression motif(QStringLiteral("^[A-Z0-9][A-Z0-9_-]{0,29}$"));
    return motif.match(ACode).hasMatch();
}

QString LibelleMinutes(int AMinutes) {
    if (AMinutes <= 0)
        return QStringLiteral("Jamais");
    if (AMinutes == 1)
        return QStringLiteral("Toutes les minutes");
    // Only whole hours are told in hours: 90 stays "Toutes les 90 minutes", 120 gives "Toutes les
    // 2 heures".
    if (AMinutes % 60 != 0)
        return QStringLiteral("Toutes les %1 minutes").arg(AMinutes);
    if (AMinutes == 60)
        return QStringLiteral("Toutes les heures");
    return QStringLiteral("Toutes les %1 heures").arg(AMinutes / 60);
}

QList<int> MinutesProposees(int AActuel) {
    QList<int> r = TdbMinutesChoix();
    if (AActuel > 0 && !r.contains(AActuel))
        r.append(AActuel);
    std::sort(r.begin(), r.end());
    return r;
}

QString CodeCopieParmi(const QString &ACode, const QStringList &AExistants) {
    const QString base = ACode.left(LongueurBaseCopie).toUpper() + QStringLiteral("-COPIE");
    QString r = base;
    int k = 1;
    while (AExistants.contains(r, Qt::CaseInsensitive)) {
        // Raised before use, so the first numbered copy ends in 2.
        ++k;
        r = base + QString::number(k);
    }
    return r;
}
