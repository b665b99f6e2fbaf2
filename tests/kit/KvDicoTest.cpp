// The layout dictionary and its DICO encoding, byte for byte.

#include "kit/KvDico.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvVariantType.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <map>

namespace {

QByteArray Hex(const char *hex) {
    return QByteArray::fromHex(hex);
}

// Gives the message of the Exception raised by f, or a null string when f returns normally, so a
// comparison with a non-empty text also fails when nothing is raised. Other exception types pass
// through and fail the test.
QString Thrown(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(KvDico, ListFiltersExampleIsWrittenByteForByte) {
    Tkv7PropertiesStore store(nullptr);
    store.SetDico(QStringLiteral("ListFilters"), QStringLiteral("DES"), QStringLiteral("ABC"));
    // Section and name are joined with a dot into one key. After the 4-byte header come the key
    // length (0F, 15 bytes for ListFilters.DES), the key in one byte per character, the record
    // length (0A) and the record. Those 10 bytes are 2 for the type, 6 for ABC in UTF-16 and 2 for
    // the closing zero. Lengths are little-endian.
    const QByteArray bytes = store.SaveALLDico();
    EXPECT_EQ(bytes.toHex(' '), Hex("23010F00"
                                    "0F000000"
                                    "4C69737446696C746572732E444553"
                                    "0A000000"
                                    "0201"
                                    "4100"
                                    "4200"
                                    "4300"
                                    "0000")
                                    .toHex(' '));

    std::unique_ptr<TDictionnaire> back;
    // Load creates the dictionary itself through the reference, so the pointer has to be checked
    // before it is used.
    KvDico::Load(bytes, back);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetItems(QStringLiteral("ListFilters.DES")), QVariant(QStringLiteral("ABC")));
}

// Each kind: the bytes of its value record and what comes back.
struct ValueCase {
    const char *name;
    QVariant value;
    const char *record; // hex; "" when the value has no encoding
    // Differs from value where the encoding loses the exact type: short 7 returns as int 7, and a
    // currency returns as a double.
    QVariant back;
};

void PrintTo(const ValueCase &c, std::ostream *os) {
    *os << c.name;
}

class KvDicoValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(KvDicoValue, EncodesAndReadsBack) {
    const ValueCase &c = GetParam();
    const QByteArray rec = KvDico::EncodeValue(c.value);
    EXPECT_EQ(rec.toHex(), Hex(c.record).toHex());
    // An empty record means the value is skipped on writing, so there is nothing to decode and the
    // back column of such a case is not compared.
    if (rec.isEmpty())
        return;
    const QVariant back = KvDico::DecodeValue(rec);
    // The type is compared separately because QVariant equality converts between numeric types: an
    // int 7 would equal a 64-bit 7 and hide a change of kind.
    EXPECT_EQ(back.metaType(), c.back.metaType());
    EXPECT_EQ(back, c.back);
}

// The record holds this date as a double counting days, with the time as a fraction: 45366.4375,
// where 0.4375 is 10.5 hours out of 24. It is built during static initialisation, and gtest
// evaluates the parameter list after that.
const QDateTime SomeDate = DateTime::ToQDateTime(DateTime::EncodeDateTime(2024, 3, 15, 10, 30, 0));

// A record is a 2-byte type followed by the value, low byte first: -2 is FEFFFFFF, and 2 to the
// power 40 has its single 01 in the sixth byte. Booleans and shorts take four value bytes. Empty
// text still has its type and closing zero, 4 bytes in all, which keeps it distinct from Null.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KvDicoValue,
    ::testing::Values(ValueCase{"BoolTrue", true, "0B00FFFFFFFF", true},
                      ValueCase{"BoolFalse", false, "0B0000000000", false},
                      ValueCase{"Integer", -2, "0300FEFFFFFF", -2},
                      ValueCase{"SmallIntAsInteger", QVariant::fromValue(short(7)), "020007000000", 7},
                      ValueCase{"Double", 1.5, "0500000000000000F83F", 1.5},
                      ValueCase{"CurrencyBackAsDouble", QVariant::fromValue(TKvCurrency::FromDouble(12.25)),
                                "0600"
                                "0000000000802840",
                                12.25},
                      ValueCase{"Int64", QVariant::fromValue(qlonglong(1) << 40),
                                "1400"
                                "0000000000010000",
                                QVariant::fromValue(qlonglong(1) << 40)},
                      ValueCase{"DateStaysDate", SomeDate,
                                "0700"
                                "00000000CE26E640",
                                SomeDate},
                      ValueCase{"EmptyText", QString(""), "02010000", QString("")},
                      ValueCase{"NullNotWritten", QVariant(), "", QVariant()},
                      ValueCase{"ByteArrayNotWritten", QByteArray("x"), "", QVariant()}),
    [](const ::testing::TestParamInfo<ValueCase> &i) { return std::string(i.param.name); });

TEST(KvDico, DecodingRules) {
    EXPECT_FALSE(KvDico::DecodeValue(Hex("0B00")).isValid()) << "2 bytes or fewer is Null";
    EXPECT_EQ(KvDico::DecodeValue(Hex("0B0001000000")), QVariant(true)) << "any non-zero is True";
    // The type word reads 2003 in hex; without its high flag bits it is 3, the integer type, and
    // 0A is 10.
    EXPECT_EQ(KvDico::DecodeValue(Hex("03200A000000")), QVariant(10)) << "flag bits are masked";
    // Two value bytes are present where an integer needs four. Unlike the bare type word above,
    // which gives Null, a value that has begun but is too short raises.
    EXPECT_EQ(Thrown([] { KvDico::DecodeValue(Hex("0300FFFF")); }), QStringLiteral("Buffer Trop petit"));
    EXPECT_EQ(Thrown([] { KvDico::DecodeValue(Hex("0500000000")); }), QStringLiteral("Buffer Trop petit"));
    // Four value bytes follow, so the type alone causes the refusal.
    EXPECT_EQ(Thrown([] { KvDico::DecodeValue(Hex("0D0000000000")); }),
              QStringLiteral("type de variant non supporte"));
}

TEST(KvDico, ReadingStopsQuietlyOnBadMagicAndShortRecords) {
    std::unique_ptr<TDictionnaire> d;
    // Only the first byte differs from a valid header and the entry behind it is well formed, so
    // the header alone decides.
    KvDico::Load(Hex("24010F00"
                     "01000000"
                     "41"
                     "06000000"
                     "030001000000"),
                 d);
    EXPECT_FALSE(d) << "wrong magic loads nothing";
    // Shorter than the 4-byte header, which is treated like a wrong one: no dictionary is created.
    KvDico::Load(Hex("2301"), d);
    EXPECT_FALSE(d);

    // One whole entry, then a record whose value is cut short.
    const QByteArray data = Hex("23010F00"
                                "01000000"
                                "41"
                                "06000000"
                                "030001000000"
                                "01000000"
                                "42"
                                "06000000"
                                "0300");
    // The second record announces 6 bytes and 2 remain, so B is dropped without an exception while
    // A stays.
    KvDico::Load(data, d);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Count(), 1);
    EXPECT_EQ(d->GetItems(QStringLiteral("A")), QVariant(1));

    // A huge announced length is a short read, not an allocation.
    std::unique_ptr<TDictionnaire> e;
    // The key length reads 2147483647 with one byte behind it. The header was good, so an empty
    // dictionary exists here, whereas a bad header leaves the pointer null.
    KvDico::Load(Hex("23010F00"
                     "FFFFFF7F"
                     "41"),
                 e);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Count(), 0);

    // A bad value raises and keeps what was read before it.
    std::unique_ptr<TDictionnaire> f;
    // This time the record is complete at its announced 4 bytes, so it reaches decoding, which
    // raises because an integer needs four value bytes after the type. The dictionary must already
    // be in f by then, otherwise A would be lost with the exception.
    EXPECT_EQ(Thrown([&] {
                  KvDico::Load(Hex("23010F00"
                                   "01000000"
                                   "41"
                                   "06000000"
                                   "030001000000"
                                   "01000000"
                                   "42"
                                   "04000000"
                                   "0300FFFF"),
                               f);
              }),
              QStringLiteral("Buffer Trop petit"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Count(), 1);
}

TEST(KvDico, NullValueIsLeftOutAndAbsentAfterReading) {
    Tkv7PropertiesStore store(nullptr);
    // The store accepts a Null value; the entry disappears when the bytes are written, so reading
    // back cannot tell it from one that was not set.
    store.SetDico(QStringLiteral("S"), QStringLiteral("gone"), QVariant());
    store.SetDico(QStringLiteral("S"), QStringLiteral("kept"), 3);
    std::unique_ptr<TDictionnaire> back;
    KvDico::Load(store.SaveALLDico(), back);
    EXPECT_EQ(back->Count(), 1);
    EXPECT_FALSE(back->GetItems(QStringLiteral("S.gone")).isValid());
    EXPECT_TRUE(Tkv7PropertiesStore(nullptr).SaveALLDico().isEmpty()) << "no dictionary, no column";
    EXPECT_FALSE(Tkv7PropertiesStore(nullptr).GetDico(QStringLiteral("S"), QStringLiteral("x")).isValid());
}

TEST(TDictionnaire, AddReplacesInPlaceAndKeysAreCaseSensitive) {
    TDictionnaire d;
    d.Add(QStringLiteral("a.X"), 1);
    d.Add(QStringLiteral("A.x"), 2);
    d.Add(QStringLiteral("b"), 3);
    // Replacing keeps the entry at index 0 and the count at 3; removing and adding again would
    // move it to the end.
    d.Add(QStringLiteral("a.X"), 9);
    ASSERT_EQ(d.Count(), 3);
    EXPECT_EQ(d.Item(0).Key, QStringLiteral("a.X"));
    EXPECT_EQ(d.Item(0).Value, QVariant(9));
    EXPECT_EQ(d.GetItems(QStringLiteral("A.x")), QVariant(2));
    EXPECT_FALSE(d.GetItems(QStringLiteral("A.X")).isValid());

    QStringList seen;
    // The callback receives the part after the dot, in insertion order. Exact lookup stays
    // case-sensitive, so A.X above finds neither key although this filter takes both.
    d.ScanekeyFiltre([&](const QString &k, const QVariant &) { seen << k; }, QStringLiteral("A"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("X"), QStringLiteral("x")})) << "section filter ignores case";
}

TEST(TDictionnaire, SectionFilterIsTrimmedAndNeedsARest) {
    TDictionnaire d;
    d.Add(QStringLiteral("ListFilters.DES"), 1);
    d.Add(QStringLiteral("ListFilters."), 2);
    d.Add(QStringLiteral("ListFiltersX.DES"), 3);
    d.Add(QStringLiteral("Volets.Arbre"), 4);
    QStringList seen;
    // Of the four keys one passes: "ListFilters." has nothing after the dot, and in
    // "ListFiltersX.DES" the dot does not directly follow the section.
    d.ScanekeyFiltre([&](const QString &k, const QVariant &) { seen << k; },
                     QStringLiteral("  ListFilters \t"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("DES")});
    seen.clear();
    d.ScanekeyFiltre([&](const QString &k, const QVariant &) { seen << k; }, QString());
    EXPECT_EQ(seen.size(), 4) << "an empty filter passes whole keys";
}

TEST(TDictionnaire, RoomGrowsFifteenAtATime) {
    TDictionnaire d;
    EXPECT_EQ(d.Capacity(), 15);
    // Capacity after each addition, indexed by the number of entries. The room grows as soon as it
    // is full, not at the next addition, so one slot stays free.
    std::map<int, int> room;
    for (int i = 1; i <= 30; ++i) {
        d.Add(QString::number(i), i);
        room[i] = d.Capacity();
    }
    EXPECT_EQ(room[14], 15);
    EXPECT_EQ(room[15], 30) << "the 15th entry grows the room";
    EXPECT_EQ(room[29], 30);
    EXPECT_EQ(room[30], 45);
}

TEST(Kv7Store, Adler32AndAnsiText) {
    EXPECT_EQ(Kv7Store::Adler32(QByteArray()), 1u);
    // The low half is 1 plus the sum of the bytes, 920 or 0398 in hex; the high half adds up the
    // running sums, 4582 or 11E6.
    EXPECT_EQ(Kv7Store::Adler32("Wikipedia"), 0x11E60398u);
    // The euro sign has a place at 80 in the Windows Western code page; a letter without one, such
    // as the omega, becomes a question mark.
    EXPECT_EQ(Kv7Store::ToAnsi(QStringLiteral("é€Ω")), QByteArray("\xE9\x80?"));
}

TEST(Kv7PropertiesStore, PopupNamesIgnoreCaseAndGrowSixteenAtATime) {
    // Looking up an unknown name adds it and returns its new position, which is why the calls
    // below also fill the table.
    Tkv7PropertiesStore store(nullptr);
    EXPECT_EQ(store.IndexOfPopupName(QStringLiteral("Articles")), 0);
    EXPECT_EQ(store.IndexOfPopupName(QStringLiteral("ARTICLES")), 0);
    EXPECT_EQ(store.PopupCapacity(), 16);
    for (int i = 1; i < 16; ++i)
        store.IndexOfPopupName(QStringLiteral("p%1").arg(i));
    EXPECT_EQ(store.PopupCapacity(), 16);
    // The 17th name forces the growth. Unlike the dictionary, this table may be completely full,
    // as with 16 names in 16 places.
    EXPECT_EQ(store.IndexOfPopupName(QStringLiteral("p16")), 16);
    EXPECT_EQ(store.PopupCapacity(), 32);
}
