#include "partners/BailRegles.h"

#include <QtCore/QLocale>
#include <cmath>
#include <cstdlib>

namespace {

QString Jours(long long AJours) {
    // "#,0": groups of thousands with a space, as the French locale writes them.
    return QLocale(QLocale::French, QLocale::France).toString(AJours);
}

} // namespace

TExpirationBail ExpirationBail(TDateTime ADateFin, TDateTime AMaintenant) {
    TExpirationBail r;
    if (ADateFin == 0)
        return r;
    // Halves go to the even neighbour: rint rounds under the default rounding mode.
    const long long d = std::llrint(ADateFin - AMaintenant);
    const QString suffixe = std::llabs(d) >= 2 ? QStringLiteral("s") : QString();
    if (d >= 1)
        r.Texte = QStringLiteral("le contrat de location va expirer dans ") + Jours(d) +
                  QStringLiteral(" jour") + suffixe;
    else if (d == 0)
        r.Texte = QStringLiteral("le contrat de location expire aujourd'hui");
    else
        r.Texte = QStringLiteral("le contrat de location a expiré depuis ") + Jours(-d) +
                  QStringLiteral(" jour") + suffixe;
    r.Rouge = d <= 3;
    return r;
}

QStringList ParametresImpressionBail(const TGUID &ABail) {
    return {QStringLiteral("CODEFACT=") + GUIDToString(ABail),
            QStringLiteral("CATCOMPTE={00000000-0000-0000-0000-000000000000}")};
}
