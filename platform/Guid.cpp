/*
 * Creates, reads, writes, orders and hashes GUIDs. Reading goes through TryTextToGuid, which
 * gathers 32 hexadecimal digits and then cuts them into the four groups; the other readers only
 * choose what to return when it fails. Writing goes the opposite way through EcrireGuid, which
 * fills a buffer its two callers have sized beforehand.
 */
#include "platform/Guid.h"

#include <cstring>

#include <QtCore/QUuid>
#include <QtCore/QVariant>

// Numeric order of the groups equals the order of their fixed-width text. Comparing the raw memory
// of D1 to D3 would not on a little-endian machine.
bool operator<(const TGUID &a, const TGUID &b) {
    if (a.D1 != b.D1)
        return a.D1 < b.D1;
    if (a.D2 != b.D2)
        return a.D2 < b.D2;
    if (a.D3 != b.D3)
        return a.D3 < b.D3;
    return std::memcmp(a.D4, b.D4, 8) < 0;
}

TGUID TGUID::New() {
    const QUuid u = QUuid::createUuid();
    TGUID g;
    g.D1 = u.data1;
    g.D2 = u.data2;
    g.D3 = u.data3;
    std::memcpy(g.D4, u.data4, 8);
    return g;
}

bool TryTextToGuid(const QString &text, TGUID &out) {
    uint8_t digits[32];
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int v;
        if (u >= '0' && u <= '9')
            v = u - '0';
        else if (u >= 'a' && u <= 'f')
            v = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            v = u - 'A' + 10;
        else if (u == ' ' || u == '-' || u == '{' || u == '}')
            continue;
        else
            return false;
        // Refuses a 33rd digit before it would be stored past the end of the array.
        if (n == 32)
            return false;
        digits[n++] = static_cast<uint8_t>(v);
    }
    if (n != 32)
        return false;
    auto take = [&](int from, int count) {
        uint32_t r = 0;
        for (int i = 0; i < count; ++i)
            r = (r << 4) | digits[from + i];
        return r;
    };
    TGUID g;
    g.D1 = take(0, 8);
    g.D2 = static_cast<uint16_t>(take(8, 4));
    g.D3 = static_cast<uint16_t>(take(12, 4));
    // The last 16 digits are read in pairs, one per byte, in text order.
    for (int i = 0; i < 8; ++i)
        g.D4[i] = static_cast<uint8_t>(take(16 + 2 * i, 2));
    out = g;
    return true;
}

TGUID TextToGuidDef(const QString &text, const TGUID &def) {
    TGUID g;
    return TryTextToGuid(text, g) ? g : def;
}

TGUID TextToGuid(const QString &text) {
    return TextToGuidDef(text, TGUID{});
}

TGUID VarVersGuid(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return TGUID{};
    if (value.metaType() == QMetaType::fromType<TGUID>())
        return value.value<TGUID>();
    // The braces and dashes of QUuid's text are skipped by the reader.
    if (value.metaType() == QMetaType::fromType<QUuid>())
        return TextToGuid(value.toUuid().toString());
    return TextToGuid(value.toString());
}

namespace {
// The 36 characters 8-4-4-4-12 of a GUID, in lower or upper case hexadecimal: written directly,
// since thousands of them are made at once (every row of a list or planner).
void EcrireGuid(const TGUID &g, char16_t *out, bool majuscules) {
    const char *chiffres = majuscules ? "0123456789ABCDEF" : "0123456789abcdef";
    // Shifts put the high byte of each group first, as the text needs, whatever the machine's byte
    // order.
    uint8_t octets[16] = {uint8_t(g.D1 >> 24), uint8_t(g.D1 >> 16), uint8_t(g.D1 >> 8), uint8_t(g.D1),
                          uint8_t(g.D2 >> 8),  uint8_t(g.D2),       uint8_t(g.D3 >> 8), uint8_t(g.D3)};
    std::memcpy(octets + 8, g.D4, 8);
    int k = 0;
    for (int i = 0; i < 16; ++i) {
        // The dashes stand before bytes 4, 6, 8 and 10; with the 32 digits they make the 36
        // characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[k++] = u'-';
        out[k++] = char16_t(chiffres[octets[i] >> 4]);
        out[k++] = char16_t(chiffres[octets[i] & 0xF]);
    }
}
} // namespace

QString GuidToText(const TGUID &g) {
    QString r(36, Qt::Uninitialized);
    EcrireGuid(g, reinterpret_cast<char16_t *>(r.data()), false);
    return r;
}

QString GUIDToString(const TGUID &g) {
    QString r(38, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(r.data());
    p[0] = u'{';
    EcrireGuid(g, p + 1, true);
    p[37] = u'}';
    return r;
}

// Hashing raw memory agrees with operator== because the fields, 4 + 2 + 2 + 8 bytes, leave no
// padding.
size_t qHash(const TGUID &g, size_t seed) noexcept {
    return qHashBits(&g, sizeof(TGUID), seed);
}
