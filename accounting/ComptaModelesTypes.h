#pragma once
// The library of posting-model types the program carries (resource COMPTA_MODELES_TYPES): a JSON
// object with its format version, the reference of the chart of accounts its default accounts
// follow, and the model types in the order the assistant lists them. Each type gives its document
// type, the journal types that may receive it, its roles (the accounts the user adapts) and its
// rules; the assistant and the set-up wizards read it.

#include "platform/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ComptaModelesTypes {

// Where the library is stored with the program.
inline const char *const Ressource = ":/accounting/COMPTA_MODELES_TYPES.json";
// The only format version read.
constexpr int Version = 1;

// Parses library bytes (UTF-8): anything but a JSON object of version 1 (a missing version
// counts as 0) raises "Bibliothèque de modèles comptables invalide.".
TJsonValue Lire(const QByteArray &AOctets);
// The library of the program.
TJsonValue Charger();

} // namespace ComptaModelesTypes
