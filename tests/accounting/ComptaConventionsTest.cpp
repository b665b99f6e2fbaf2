// What every accounting window reads alike, without a database: the three readers of a JSON key
// over answers whose numbers keep their text, amounts in fixed point with half-even cents and
// exact sums, the positional date reader and the array literals of the batch functions.

#include "accounting/ComptaJson.h"
#include "accounting/ComptaMontant.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal texts to the readers and compares the results exactly. Lire parses a document that
// is then asked for one key at a time, as text, identifier or amount. Amounts are checked by
// Unites, a count of ten-thousandths, and by their text, which shows two decimals only. Absent
// keys and nulls read as empty or zero, while a text that is no number throws. The batch literals
// are compared character by character, since the server parses them.
TEST(ComptaJson, ReadersOfAKey) {
    const TJsonValue doc = ComptaJson::Lire(QStringLiteral(
        R"({"texte":"Caisse","nul":null,"entier":12,"montant":1234.50,"grand":12345678901234.10,)"
        R"("exp":1.5e3,"vrai":true,"faux":false,"objet":{"a":1},"tableau":[1],)"
        R"("id":"0190a1b2-0275-7000-8002-000000000001","idbrace":"{0190A1B2-0275-7000-8002-000000000001}",)"
        R"("idfaux":"pas-un-id","vide":""})"));
    struct Cas {
        const char *cle;
        const char *texte;
    };
    // Numbers come back as they were written: 1234.50 keeps its last zero and 1.5e3 its exponent.
    // An object, an array, a null and an absent key all give an empty text, so Texte cannot tell
    // them apart.
    const Cas cas[] = {
        {"texte", "Caisse"}, {"absente", ""},        {"nul", ""},
        {"entier", "12"},    {"montant", "1234.50"}, {"grand", "12345678901234.10"},
        {"exp", "1.5e3"},    {"vrai", "true"},       {"faux", "false"},
        {"objet", ""},       {"tableau", ""},        {"vide", ""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ComptaJson::Texte(doc, c.cle), QString::fromUtf8(c.texte)) << c.cle;

    const TGUID id = TextToGuid(QStringLiteral("0190a1b2-0275-7000-8002-000000000001"));
    EXPECT_EQ(ComptaJson::Guid(doc, "id"), id);
    EXPECT_TRUE(ComptaJson::Guid(doc, "absente").IsEmpty());
    EXPECT_TRUE(ComptaJson::Guid(doc, "nul").IsEmpty());
    EXPECT_TRUE(ComptaJson::Guid(doc, "idfaux").IsEmpty());
    // A text already in braces reads the same.
    EXPECT_EQ(ComptaJson::Guid(doc, "idbrace"), id);

    EXPECT_EQ(ComptaJson::Montant(doc, "montant").Unites(), 12345000);
    EXPECT_EQ(ComptaJson::Montant(doc, "grand").Texte(), QStringLiteral("12345678901234.10"));
    EXPECT_EQ(ComptaJson::Montant(doc, "exp").Texte(), QStringLiteral("1500.00"));
    EXPECT_TRUE(ComptaJson::Montant(doc, "absente").EstNul());
    EXPECT_TRUE(ComptaJson::Montant(doc, "nul").EstNul());
    // Guid answers empty for a text that is no id, but Montant throws on a text that is no number,
    // so a bad amount does not pass for zero.
    EXPECT_THROW(ComptaJson::Montant(doc, "texte"), EConvertError);

    // Not an object: every reader answers empty.
    EXPECT_EQ(ComptaJson::Texte(ComptaJson::Lire(QStringLiteral("[1,2]")), "a"), QString());
}

// Empty text, JSON cut short and valid JSON of another kind all end in the caller's message,
// without the detail of a parsing error.
TEST(ComptaJson, AnswersThatAreNotObjectsStopWithTheirMessage) {
    const QString message = QStringLiteral("Réponse de validation invalide.");
    for (const char *texte : {"", "null", "[1]", "\"texte\"", "{\"a\":", "12"}) {
        try {
            ComptaJson::LireObjet(QString::fromUtf8(texte), message);
            ADD_FAILURE() << texte;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), message) << texte;
        }
    }
    const TJsonValue piece =
        ComptaJson::LireObjet(QStringLiteral(R"({"statut":"validee","debit":0.10})"), message);
    EXPECT_EQ(ComptaJson::Texte(piece, "debit"), QStringLiteral("0.10"));
}

TEST(ComptaMontant, ReadingAndHalfEvenCents) {
    struct Cas {
        const char *texte;
        int64_t unites;
        const char *sortie;
    };
    // Two roundings follow each other. Reading keeps four decimals: 2.00015 is halfway between
    // 20001 and 20002 units and goes to the even 20002. Texte then keeps two: 150 units are 1.5
    // cents and 250 units 2.5 cents, and both go to 2, hence 0.02 twice.
    const Cas cas[] = {
        {"", 0, "0.00"},
        {"  12.5 ", 125000, "12.50"},
        {"0.005", 50, "0.00"}, // half to the even cent
        {"0.015", 150, "0.02"},
        {"0.025", 250, "0.02"},
        {"-0.005", -50, "0.00"}, // never "-0.00"
        {"-1.235", -12350, "-1.24"},
        {"2.00005", 20000, "2.00"}, // fifth decimal half to even
        {"2.00015", 20002, "2.00"},
        {"2.000051", 20001, "2.00"},
        {"+7", 70000, "7.00"},
        {"1e-2", 100, "0.01"},
        {"922337203685477.5807", INT64_MAX, "922337203685477.58"},
    };
    for (const Cas &c : cas) {
        const TMontant m = TMontant::Lire(QString::fromUtf8(c.texte));
        EXPECT_EQ(m.Unites(), c.unites) << c.texte;
        EXPECT_EQ(m.Texte(), QString::fromUtf8(c.sortie)) << c.texte;
    }
    // The comma is no decimal mark, and nothing may follow the number. 922337203685477.5808 is one
    // unit above INT64_MAX and is refused instead of wrapping round.
    for (const char *faux :
         {"abc", "1,50", "1.2.3", "12 DA", "-", ".", "1e", "922337203685477.5808", "1e30"}) {
        TMontant m;
        EXPECT_FALSE(TMontant::TryLire(QString::fromUtf8(faux), m)) << faux;
    }
    try {
        TMontant::Lire(QStringLiteral("1,50"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("« 1,50 » n'est pas une valeur en virgule flottante correcte"));
    }
}

TEST(ComptaMontant, SumsAreExact) {
    // Ten thousand lines of 0.10: a floating sum drifts, the fixed-point one does not.
    TMontant total;
    // 0.10 has no exact binary form, so each addition to the double brings a small error. In units
    // it is 1000, and ten thousand times 1000 is exactly 10000000, or 1000.00.
    double flottant = 0;
    for (int i = 0; i < 10000; ++i) {
        total += TMontant::Lire(QStringLiteral("0.10"));
        flottant += 0.10;
    }
    EXPECT_EQ(total.Texte(), QStringLiteral("1000.00"));
    EXPECT_NE(flottant, 1000.0);
    EXPECT_EQ((TMontant::Lire(QStringLiteral("1500.25")) - TMontant::Lire(QStringLiteral("1500.26"))).Texte(),
              QStringLiteral("-0.01"));
    EXPECT_LT(TMontant::Lire(QStringLiteral("-1")), TMontant());
}

TEST(ComptaJson, DatesByPosition) {
    using DateTime::EncodeDate;
    EXPECT_EQ(ComptaJson::Date(QStringLiteral("2026-03-09")), EncodeDate(2026, 3, 9));
    // The positions count, not the separators nor what follows the day.
    EXPECT_EQ(ComptaJson::Date(QStringLiteral("2026/12/31T10:00:00")), EncodeDate(2026, 12, 31));
    // Nine characters do not fill the ten positions of a date, so the answer is 0, no date, as for
    // an empty text. A text that is long enough but has letters in the month throws.
    EXPECT_EQ(ComptaJson::Date(QStringLiteral("2026-03-9")), 0);
    EXPECT_EQ(ComptaJson::Date(QString()), 0);
    EXPECT_THROW(ComptaJson::Date(QStringLiteral("2026-xx-09")), EConvertError);
    EXPECT_EQ(ComptaJson::TexteDate(EncodeDate(2026, 3, 9)), QStringLiteral("2026-03-09"));
    EXPECT_EQ(ComptaJson::TexteDate(0), QString());
}

TEST(ComptaJson, ArrayLiterals) {
    EXPECT_EQ(ComptaJson::TableauTextes({}), QStringLiteral("{}"));
    // Each text is quoted, so a comma does not split it and an empty text still counts as an
    // element.
    EXPECT_EQ(ComptaJson::TableauTextes({QStringLiteral("12"), QString(), QStringLiteral("a,b")}),
              QStringLiteral(R"({"12","","a,b"})"));
    // A version token is passed as it was read: quotes and backslashes cannot end the element.
    EXPECT_EQ(ComptaJson::TableauTextes({QStringLiteral(R"(x"},{"y)"), QStringLiteral(R"(c:\d)")}),
              QStringLiteral(R"({"x\"},{\"y","c:\\d"})"));
    EXPECT_EQ(ComptaJson::TableauUuid({}), QStringLiteral("{}"));
    // Ids are written in lower case without braces or quotes. An empty id becomes zeros instead of
    // being left out, so the array keeps one element per id.
    EXPECT_EQ(ComptaJson::TableauUuid(
                  {TextToGuid(QStringLiteral("{0190A1B2-0275-7000-8002-000000000001}")), TGUID()}),
              QStringLiteral("{0190a1b2-0275-7000-8002-000000000001,00000000-0000-0000-0000-000000000000}"));
}

} // namespace
