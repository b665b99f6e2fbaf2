#pragma once
// TGUID: the identifier of business rows (uuid columns), documents, users and sessions.
// Held in the platform's native layout: one 32-bit group, two 16-bit groups and 8 bytes.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <cstdint>
#include <cstring>
#include <functional>

class QVariant;

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    bool IsEmpty() const {
        return D1 == 0 && D2 == 0 && D3 == 0 && std::memcmp(D4, "\0\0\0\0\0\0\0\0", 8) == 0;
    }
    friend bool operator==(const TGUID &a, const TGUID &b) {
        return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, 8) == 0;
    }
    friend bool operator!=(const TGUID &a, const TGUID &b) { return !(a == b); }
    // Ordering by the text form, so sorted lists read naturally.
    friend bool operator<(const TGUID &a, const TGUID &b);

    static TGUID Empty() { return TGUID{}; }
    // A new random (version 4) GUID, as the client makes for new documents and articles.
    static TGUID New();
};

// Reads exactly 32 hexadecimal digits; blanks, '-', '{' and '}' are skipped wherever they stand.
// The out value is written only on success.
bool TryTextToGuid(const QString &text, TGUID &out);
inline bool PgTryStrToGuid(const QString &text, TGUID &out) {
    return TryTextToGuid(text, out);
}
TGUID TextToGuidDef(const QString &text, const TGUID &def);
TGUID TextToGuid(const QString &text);
// The GUID a cell, field or chooser value holds: a TGUID, or its text in either form; the empty
// GUID for a null or empty value and for any text that is not a GUID.
TGUID VarVersGuid(const QVariant &value);

// The system's text form: lower case, 8-4-4-4-12, no braces.
QString GuidToText(const TGUID &guid);
// The platform's text form: upper case within braces, as uuid values reach screens.
QString GUIDToString(const TGUID &guid);

size_t qHash(const TGUID &guid, size_t seed = 0) noexcept;

template <> struct std::hash<TGUID> {
    size_t operator()(const TGUID &g) const noexcept { return ::qHash(g, 0); }
};
