/*
 * Holds key/value pairs in a growing array and turns them into one little-endian byte string and
 * back. After the magic, each entry is a key length, the key in UTF-8, a value length and the
 * value record. Save walks the entries with Scanekey and encodes them with EncodeValue; Load reads
 * through a Reader and passes what DecodeValue returns to Add. The round trip keeps values but not
 * always their types, since several kinds share one payload form.
 */
#include "kit/KvDico.h"

#include "kit/KvVariantType.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QtCore/QDateTime>
#include <QtCore/QtEndian>
#include <cstring>

namespace {

constexpr int Room = 15;

void PutU32(QByteArray &out, uint32_t v) {
    char b[4];
    qToLittleEndian<uint32_t>(v, b);
    out.append(b, 4);
}

template <typename T> void PutLE(QByteArray &out, T v) {
    char b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(b, sizeof(T));
}

void PutDouble(QByteArray &out, double v) {
    uint64_t bits;
    // Copies the bit pattern; a cast would convert the number and turn 1.5 into 1.
    std::memcpy(&bits, &v, 8);
    PutLE<uint64_t>(out, bits);
}

// A cursor over a byte buffer that reports short reads instead of running past the end.
struct Reader {
    // A reference, so the buffer must outlive the reader.
    const QByteArray &data;
    qsizetype pos = 0;
    bool Read(void *dst, qsizetype n) {
        // Compares with the bytes left instead of adding n to pos, which a huge length could
        // overflow. A refused read leaves pos where it was.
        if (n < 0 || data.size() - pos < n)
            return false;
        std::memcpy(dst, data.constData() + pos, size_t(n));
        pos += n;
        return true;
    }
    bool ReadI32(int32_t &v) {
        char b[4];
        if (!Read(b, 4))
            return false;
        v = qFromLittleEndian<int32_t>(b);
        return true;
    }
    bool ReadBytes(QByteArray &out, int32_t n) {
        if (n < 0 || data.size() - pos < n)
            return false;
        out = data.mid(pos, n);
        pos += n;
        return true;
    }
};

[[noreturn]] void TooSmall() {
    throw Exception(QStringLiteral("Buffer Trop petit"));
}

// The payload of a record after its type word; raises when it holds fewer than n bytes.
const char *Payload(const QByteArray &record, int n) {
    // The 2 is the type word at the head of the record.
    if (record.size() - 2 < n)
        TooSmall();
    return record.constData() + 2;
}

} // namespace

TDictionnaire::TDictionnaire() {
    // The array is sized ahead of use: slots from Fcount on are blank, and its size is the room,
    // not the number of entries.
    FItemsDico.resize(Room);
}

void TDictionnaire::Add(const QString &AKey, const QVariant &Avalue) {
    for (int i = 0; i < Fcount; ++i)
        if (FItemsDico[size_t(i)].Key == AKey) {
            FItemsDico[size_t(i)].Value = Avalue;
            return;
        }
    // A free slot is certain here because the array grows right after the append that fills it.
    // The 15th entry goes into slot 14, Fcount reaches 15 and the room becomes 30.
    FItemsDico[size_t(Fcount)] = TDico{AKey, Avalue};
    ++Fcount;
    if (Fcount >= int(FItemsDico.size()))
        FItemsDico.resize(FItemsDico.size() + Room);
}

QVariant TDictionnaire::GetItems(const QString &AKey) const {
    for (int i = 0; i < Fcount; ++i)
        if (FItemsDico[size_t(i)].Key == AKey)
            return FItemsDico[size_t(i)].Value;
    return QVariant();
}

void TDictionnaire::Scanekey(const THookItemsDic &Aproc) const {
    if (!Aproc)
        return;
    // Aproc receives references into the array. It must not add to this same dictionary, since a
    // resize would leave them dangling.
    for (int i = 0; i < Fcount; ++i)
        Aproc(FItemsDico[size_t(i)].Key, FItemsDico[size_t(i)].Value);
}

void TDictionnaire::ScanekeyFiltre(const THookItemsDic &Aproc, const QString &Afiltre) const {
    if (Afiltre.isEmpty()) {
        Scanekey(Aproc);
        return;
    }
    if (!Aproc)
        return;
    qsizetype b = 0, e = Afiltre.size();
    // Trims blanks and control characters, up to code 32; a no-break space stays.
    while (b < e && Afiltre[b].unicode() <= 32)
        ++b;
    while (e > b && Afiltre[e - 1].unicode() <= 32)
        --e;
    // With " Grid " the prefix is "Grid.": the key "grid.Width" passes as "Width", while
    // "Grid2.Width" does not match. A filter of blanks alone is not the empty filter: its prefix
    // is ".", so just keys beginning with a dot pass.
    const QString prefix = Afiltre.mid(b, e - b) + QLatin1Char('.');
    for (int i = 0; i < Fcount; ++i) {
        const TDico &d = FItemsDico[size_t(i)];
        if (d.Key.startsWith(prefix, Qt::CaseInsensitive)) {
            const QString rest = d.Key.mid(prefix.size());
            if (!rest.isEmpty())
                Aproc(rest, d.Value);
        }
    }
}

namespace KvDico {

QByteArray EncodeValue(const QVariant &value) {
    const int code = KvVarType::Of(value);
    if (code < 0)
        return QByteArray();
    QByteArray out;
    // Writes the full code, though the switch looks at its masked part; DecodeValue masks it
    // again. Each supported case calls this itself, so an unsupported kind leaves the record empty
    // and Save skips it.
    auto type = [&] { PutLE<uint16_t>(out, uint16_t(code)); };
    switch (code & KvVarType::TypeMask) {
    case KvVarType::SmallInt:
    case KvVarType::Integer:
    case KvVarType::ShortInt:
    case KvVarType::Byte:
    case KvVarType::Word:
        type();
        // The small integer kinds are all widened to 4 bytes, which makes a 6-byte record, and
        // they come back as int.
        PutLE<int32_t>(out, int32_t(value.toInt()));
        break;
    case KvVarType::Boolean:
        type();
        PutLE<int32_t>(out, value.toBool() ? -1 : 0);
        break;
    case KvVarType::Single:
    case KvVarType::Double:
        type();
        PutDouble(out, value.toDouble());
        break;
    case KvVarType::Currency:
        type();
        // Stored as a double and decoded as one: the currency type is not restored.
        PutDouble(out, value.value<TKvCurrency>().ToDouble());
        break;
    case KvVarType::Date: {
        type();
        // Dates and date-times share one double; DecodeValue returns a QDateTime for both.
        const TDateTime d = value.metaType().id() == QMetaType::QDate
                                ? DateTime::FromQDate(value.toDate())
                                : DateTime::FromQDateTime(value.toDateTime());
        PutDouble(out, d);
        break;
    }
    case KvVarType::LongWord:
    case KvVarType::Int64:
    case KvVarType::UInt64:
        type();
        // An unsigned 64-bit value keeps its bits.
        PutLE<int64_t>(out, (code & KvVarType::TypeMask) == KvVarType::UInt64 ? int64_t(value.toULongLong())
                                                                              : int64_t(value.toLongLong()));
        break;
    case KvVarType::OleStr:
    case KvVarType::String:
    case KvVarType::UString: {
        type();
        const QString s = value.toString();
        for (QChar c : s)
            PutLE<uint16_t>(out, c.unicode());
        // The closing zero keeps an empty string apart from no value: its record has 4 bytes, and
        // DecodeValue treats 2 or fewer as null.
        PutLE<uint16_t>(out, 0);
        break;
    }
    default:
        break; // null, empty and the other kinds are not written
    }
    return out;
}

QVariant DecodeValue(const QByteArray &record) {
    if (record.size() <= 2)
        return QVariant();
    const uint16_t full = qFromLittleEndian<uint16_t>(record.constData());
    switch (full & KvVarType::TypeMask) {
    case KvVarType::SmallInt:
    case KvVarType::Integer:
    case KvVarType::ShortInt:
    case KvVarType::Byte:
    case KvVarType::Word:
        return qFromLittleEndian<int32_t>(Payload(record, 4));
    case KvVarType::Boolean:
        return qFromLittleEndian<int32_t>(Payload(record, 4)) != 0;
    case KvVarType::Single:
    case KvVarType::Double:
    case KvVarType::Currency: {
        const uint64_t bits = qFromLittleEndian<uint64_t>(Payload(record, 8));
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case KvVarType::Date: {
        const uint64_t bits = qFromLittleEndian<uint64_t>(Payload(record, 8));
        double d;
        std::memcpy(&d, &bits, 8);
        return DateTime::ToQDateTime(d);
    }
    case KvVarType::LongWord:
    case KvVarType::Int64:
    case KvVarType::UInt64:
        return qlonglong(qFromLittleEndian<int64_t>(Payload(record, 8)));
    case KvVarType::OleStr:
    case KvVarType::String:
    case KvVarType::UString: {
        // Takes off the type word and the closing zero: "AB" makes 8 bytes, and (8 - 2) / 2 - 1
        // gives 2 characters.
        const qsizetype n = (record.size() - 2) / 2 - 1;
        QString s;
        if (n > 0) {
            const char *p = Payload(record, int(2 * n));
            s.resize(n);
            for (qsizetype i = 0; i < n; ++i)
                s[i] = QChar(qFromLittleEndian<uint16_t>(p + 2 * i));
        }
        return s;
    }
    default:
        throw Exception(QStringLiteral("type de variant non supporte"));
    }
}

QByteArray Save(const TDictionnaire &dico) {
    QByteArray out;
    PutU32(out, Magic);
    dico.Scanekey([&](const QString &key, const QVariant &value) {
        // An entry without an encoding is left out with its key, so after a Load that key reads as
        // missing.
        const QByteArray v = EncodeValue(value);
        if (v.isEmpty())
            return;
        const QByteArray k = key.toUtf8();
        // The length counts UTF-8 bytes, not characters: "é" counts 2.
        PutU32(out, uint32_t(k.size()));
        out.append(k);
        PutU32(out, uint32_t(v.size()));
        out.append(v);
    });
    return out;
}

void Load(const QByteArray &data, std::unique_ptr<TDictionnaire> &dico) {
    Reader r{data};
    int32_t magic = 0;
    if (!r.ReadI32(magic) || uint32_t(magic) != Magic)
        return;
    // Created after the magic check, so foreign data leaves a null pointer null. Data holding the
    // magic alone still yields an empty dictionary: the first length read fails and ends the loop.
    if (!dico)
        dico = std::make_unique<TDictionnaire>();
    do {
        int32_t klen = 0;
        if (!r.ReadI32(klen))
            return;
        if (klen > 0) {
            QByteArray k;
            if (!r.ReadBytes(k, klen))
                return;
            const QString key = QString::fromUtf8(k);
            int32_t vlen = 0;
            if (!r.ReadI32(vlen))
                return;
            if (vlen > 0) {
                QByteArray v;
                if (!r.ReadBytes(v, vlen))
                    return;
                dico->Add(key, DecodeValue(v));
            }
        }
    } while (r.pos < data.size());
}

} // namespace KvDico
