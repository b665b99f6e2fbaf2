/*
 * Loads the model library from the program's resources and checks its format, with one error
 * message whether opening, parsing or the version check fails.
 */
#include "accounting/ComptaModelesTypes.h"

#include "platform/Exception.h"
#include "platform/JsonFull.h"

#include <QtCore/QFile>

namespace ComptaModelesTypes {

TJsonValue Lire(const QByteArray &AOctets) {
    const QString invalide = QStringLiteral("Bibliothèque de modèles comptables invalide.");
    TJsonValue racine;
    try {
        racine = Json::ParseUtf8(AOctets);
    } catch (const EJsonError &) {
        throw Exception(invalide);
    }
    // A missing version reads as 0 and is refused before racine["version"] is indexed; the last
    // test requires a number stored as an integer.
    if (!racine.is_object() || Json::GetInt(racine, QStringLiteral("version"), 0) != Version ||
        !racine["version"].is_number_integer())
        throw Exception(invalide);
    return racine;
}

TJsonValue Charger() {
    QFile fichier{QString::fromLatin1(Ressource)};
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Bibliothèque de modèles comptables invalide."));
    return Lire(fichier.readAll());
}

} // namespace ComptaModelesTypes
