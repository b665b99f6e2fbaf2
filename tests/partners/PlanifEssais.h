#pragma once
// What the planner's tests share: days written as numbers and read back in ISO form, and GUIDs
// from their text.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QDate>
#include <QtCore/QString>

inline TDateTime D(int y, int m, int d) {
    return DateTime::EncodeDate(y, m, d);
}
inline QString Texte(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(Qt::ISODate);
}
inline TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}
