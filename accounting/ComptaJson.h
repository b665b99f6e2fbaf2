#pragma once
// What every accounting window does alike with the answers of the dossier's accounting
// functions: reading their JSON so that each number keeps the text it was written with (an
// amount "1234.50" reads back as "1234.50", never through a floating value), the three readers
// of a key (text, GUID, amount), the positional date reader, and the array literals passed to
// the batch functions.

#include "accounting/ComptaMontant.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"
#include "platform/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ComptaJson {

// Parses an answer; every number is held as the string of its text as written. Raises
// EJsonError on bad text.
TJsonValue Lire(const QString &ATexte);
// The answer as an object: any text that is not a JSON object (bad text included) raises an
// Exception with AMessage ("Réponse de validation invalide.").
TJsonValue LireObjet(const QString &ATexte, const QString &AMessage);
// Whether the text is a JSON object (a piece read back, for instance); AObjet receives it.
bool EssayerObjet(const QString &ATexte, TJsonValue &AObjet);

// The text of a key: empty for a missing key, null, an object or an array, or when AObjet is not
// an object; a string without quotes, a number or boolean as written ("true", "false").
QString Texte(const TJsonValue &AObjet, const char *ACle);
// The text reader, then read as a GUID (braces added): the empty GUID for an empty text and for
// a text that is not a GUID.
TGUID Guid(const TJsonValue &AObjet, const char *ACle);
// The text reader, then read as an invariant amount: empty gives 0, a text that is not a number
// raises EConvertError.
TMontant Montant(const TJsonValue &AObjet, const char *ACle);

// A "yyyy-mm-dd" text read by position (year 1-4, month 6-7, day 9-10); shorter than 10
// characters is no date (0). Other characters in those positions raise EConvertError.
TDateTime Date(const QString &ATexte);
// The other way: "yyyy-mm-dd", empty for 0 (no date).
QString TexteDate(TDateTime ADate);

// A PostgreSQL text[] literal: every element quoted, '"' and '\' escaped ("{}" when empty).
QString TableauTextes(const QStringList &AElements);
// A uuid[] literal of parsed GUIDs (never raw text): "{8-4-4-4-12,...}".
QString TableauUuid(const QList<TGUID> &AIds);

} // namespace ComptaJson
