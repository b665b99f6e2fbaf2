#include "stock/ProductionCommun.h"

#include "platform/Exception.h"

TGUID VarVersGuid(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return TGUID::Empty();
    if (AValeur.metaType() == QMetaType::fromType<TGUID>())
        return AValeur.value<TGUID>();
    QString t = AValeur.toString().trimmed();
    if (t.isEmpty())
        return TGUID::Empty();
    if (!t.startsWith(QLatin1Char('{')))
        t = QLatin1Char('{') + t + QLatin1Char('}');
    TGUID g;
    return TryTextToGuid(t, g) ? g : TGUID::Empty();
}

QString MessageErreurListeProduction(const std::exception &e) {
    return MessageException(e) + QStringLiteral("\r") +
           QStringLiteral("Effacer la sauvegarde des paramètres de la grille et recommencer");
}
