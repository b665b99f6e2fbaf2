/*
 * Interprets raw values and error texts before they are shown, without touching any widget or
 * keeping any state. CouleurIndicateur relies on RatioObjectif, and both rely on EstNulTdb, so a
 * missing value ends as no colour instead of being read as 0. NaN is the mark of an absent ratio
 * throughout. The renderer passes its failures through SeparerMessageErreur to get a caption and a
 * hint.
 */
#include "dashboards/render/TdbIndicateur.h"

#include <QtCore/QStringList>
#include <cmath>
#include <limits>

namespace {

// Blanks and control characters off both ends, as the server's texts carry them.
QString RognerIndicateur(const QString &ATexte) {
    int debut = 0, fin = int(ATexte.size());
    while (debut < fin && ATexte.at(debut).unicode() <= 32)
        ++debut;
    while (fin > debut && ATexte.at(fin - 1).unicode() <= 32)
        --fin;
    return ATexte.mid(debut, fin - debut);
}

} // namespace

bool EstNulTdb(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return true;
    bool ok = false;
    // Text that reads as a number counts as one: "12.5" is accepted, "n/a" is treated as null.
    AValeur.toDouble(&ok);
    return !ok;
}

void SeparerMessageErreur(const QString &AMessage, QString &AShort, QString &ADetail) {
    AShort.clear();
    ADetail.clear();
    QString message = AMessage;
    message.remove(QLatin1Char('\r'));
    static const QStringList prefixes = {QStringLiteral("ERREUR:"), QStringLiteral("ERROR:"),
                                         QStringLiteral("FATAL:")};
    for (const QString &brute : message.split(QLatin1Char('\n'))) {
        const QString ligne = RognerIndicateur(brute);
        if (ligne.isEmpty())
            continue;
        if (ligne.startsWith(QLatin1String("CONTEXT"), Qt::CaseInsensitive))
            break;
        if (AShort.isEmpty()) {
            AShort = ligne;
            // Each prefix is tried once, in the order of the list, so "ERREUR: ERROR: x" becomes
            // "x". The detail keeps the line as it came.
            for (const QString &p : prefixes)
                if (AShort.startsWith(p, Qt::CaseInsensitive))
                    AShort = RognerIndicateur(AShort.mid(p.size()));
        }
        if (!ADetail.isEmpty())
            ADetail += QStringLiteral("\r\n");
        ADetail += ligne;
    }
    // Reached when no usable line precedes the first "CONTEXT" one; the whole text is then better
    // than an empty caption.
    if (AShort.isEmpty())
        AShort = RognerIndicateur(message);
}

double RatioObjectif(const QVariant &AValeur, const QVariant &AObjectif) {
    if (EstNulTdb(AValeur) || EstNulTdb(AObjectif))
        return std::numeric_limits<double>::quiet_NaN();
    const double o = AObjectif.toDouble();
    // Written as a negation so that a NaN objective is refused as well as a small one.
    if (!(o > 0.005))
        return std::numeric_limits<double>::quiet_NaN();
    return AValeur.toDouble() / o;
}

TTdbCouleur CouleurIndicateur(const TTdbElement &AElement, bool APlusMieux, bool AAvecObjectif,
                              const QVariant &AValeur, const QVariant &AObjectif, double &ARatio) {
    ARatio = std::numeric_limits<double>::quiet_NaN();
    if (!AAvecObjectif) {
        if (AElement.AvecSeuils() && !EstNulTdb(AValeur))
            return CouleurValeur(AElement, APlusMieux, false, AValeur.toDouble());
        return tcoAucune;
    }
    ARatio = RatioObjectif(AValeur, AObjectif);
    if (std::isnan(ARatio))
        return tcoAucune;
    return CouleurValeur(AElement, APlusMieux, true, ARatio);
}

QString Signe(double ANombre) {
    return ANombre > 0 ? QStringLiteral("+") : QString();
}
