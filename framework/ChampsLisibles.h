#pragma once
// A window's answer read back by name: the parameters class of a business area that hands a
// result to its caller (a chosen price, chosen articles) also implements this interface, so that
// a caller of another area reads the result without including that area. Writing goes through
// TCustomInfoParams::SetChamp.

#include "framework/InfoParams.h"
#include "platform/Exception.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class IChampsLisibles {
public:
    virtual ~IChampsLisibles() = default;
    // The field of that name (case ignored); raises for a name the class does not declare.
    virtual QVariant Champ(const QString &ANom) const = 0;
};

// The field ANom of a window's parameters; internal error when they answer no such field.
inline QVariant LireChamp(const TCustomInfoParams &AParams, const QString &ANom) {
    if (const auto *c = dynamic_cast<const IChampsLisibles *>(&AParams))
        return c->Champ(ANom);
    throw Exception(
        QStringLiteral("Erreur interne : les paramètres de la fenêtre n'ont pas de champ « %1 »").arg(ANom));
}
