#include "platform/Guid.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>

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
    if (value.metaType() == QMetaType::fromType<QUuid>())
        return TextToGuid(value.toUuid().toString());
    return TextToGuid(value.toString());
}

QString GuidToText(const TGUID &g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.8x-%.4x-%.4x-%.2x%.2x-%.2x%.2x%.2x%.2x%.2x%.2x", g.D1, g.D2, g.D3,
                  g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return QString::fromLatin1(buf);
}

QString GUIDToString(const TGUID &g) {
    return QLatin1Char('{') + GuidToText(g).toUpper() + QLatin1Char('}');
}

size_t qHash(const TGUID &g, size_t seed) noexcept {
    return qHashBits(&g, sizeof(TGUID), seed);
}
