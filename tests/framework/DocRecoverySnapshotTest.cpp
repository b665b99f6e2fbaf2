// The recovery file's text, its reading, the file names and the labels of the snapshots.

#include "framework/documents/DocRecovery.h"

#include <gtest/gtest.h>

using namespace DocRecovery;

namespace {

TGUID G(const char *text) {
    return TextToGuid(QString::fromLatin1(text));
}

// Nothing here is random or taken from the current time, because other tests compare the result
// with literal text. The members left unset show their defaults in the file.
TDocRecoverySnapshot FixedSnapshot() {
    TDocRecoverySnapshot s;
    s.DatabaseKey = QStringLiteral("localhost:5432/dossier");
    s.SessionId = G("11111111-2222-3333-4444-555555555555");
    s.DocId = G("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    s.UserId = G("0000000a-0000-0000-0000-00000000000b");
    s.UserName = QStringLiteral("Hélène");
    s.TypeX = 1;
    s.NumFact = QStringLiteral("FV\n1");
    // The 42 ms must be padded to three digits, .042; written as .42 they would read back as 420
    // ms.
    s.DateFact = DateTime::EncodeDateTime(2026, 3, 5, 14, 7, 9, 42);
    s.SavedAt = DateTime::EncodeDateTime(2026, 3, 5, 14, 7, 10, 0);
    s.MontantHT = 1234.5;
    // A tenth has no exact binary form; the writer must give the short 0.1 and not its long
    // expansion.
    s.TVA = 0.1;
    s.TTC = 100;
    // JSON held inside a text member: it is written as a string with its quotes escaped, not as a
    // nested object.
    s.EnteteJSON = QStringLiteral("{\"REF1\":\"a\"}");
    return s;
}

} // namespace

TEST(DocRecoverySnapshot, FileTextIsByteExact) {
    // The order of the members, the lack of spaces, and the braces and capitals of the GUIDs all
    // count. A member added to the writer, renamed or moved has to be changed here too. The dates
    // end in Z although the hour is the one given, 14:07, with no shift.
    const QString expected = QStringLiteral(
        "{\"databaseKey\":\"localhost:5432/dossier\","
        "\"sessionId\":\"{11111111-2222-3333-4444-555555555555}\","
        "\"docId\":\"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\","
        "\"isNewDoc\":false,"
        "\"userId\":\"{0000000A-0000-0000-0000-00000000000B}\","
        "\"userName\":\"H\\u00e9l\\u00e8ne\","
        "\"codeCat\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"libelleCat\":\"\","
        "\"typeX\":1,"
        "\"codeCli\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"tiersNom\":\"\","
        "\"codePeriode\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"mag\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"magDest\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"codeReglement\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"numFact\":\"FV\\u000a1\","
        "\"dateFact\":\"2026-03-05T14:07:09.042Z\","
        "\"savedAt\":\"2026-03-05T14:07:10.000Z\","
        "\"montantHT\":1234.5,\"remise\":0,\"tva\":0.1,\"timbre\":0,\"ttc\":100,\"montantPaye\":0,"
        "\"enteteJSON\":\"{\\\"REF1\\\":\\\"a\\\"}\","
        "\"lignesJSON\":\"\",\"sectionsJSON\":\"\",\"docsLiesJSON\":\"\","
        "\"catFactDest\":\"{00000000-0000-0000-0000-000000000000}\","
        "\"appVersion\":\"\",\"machineName\":\"\"}");
    EXPECT_EQ(FixedSnapshot().ToJSON(), expected);
}

TEST(DocRecoverySnapshot, ReadsBackWhatItWrites) {
    const TDocRecoverySnapshot s = FixedSnapshot();
    const TDocRecoverySnapshot r = TDocRecoverySnapshot::FromJSON(s.ToJSON(), QStringLiteral("/x.json"));
    // The second argument is only kept as the path; no file of that name is opened.
    EXPECT_EQ(r.FilePath, QStringLiteral("/x.json"));
    EXPECT_EQ(r.DatabaseKey, s.DatabaseKey);
    EXPECT_EQ(r.SessionId, s.SessionId);
    EXPECT_EQ(r.DocId, s.DocId);
    EXPECT_EQ(r.UserName, s.UserName);
    EXPECT_EQ(r.NumFact, s.NumFact);
    EXPECT_EQ(r.TypeX, 1);
    // A date is a floating count of days, so both sides are turned into milliseconds before they
    // are compared for equality.
    EXPECT_EQ(DateTime::ToWallMsecs(r.DateFact), DateTime::ToWallMsecs(s.DateFact));
    EXPECT_DOUBLE_EQ(r.MontantHT, 1234.5);
    EXPECT_DOUBLE_EQ(r.TVA, 0.1);
    EXPECT_EQ(r.EnteteJSON, s.EnteteJSON);
    EXPECT_TRUE(r.CodeCat.IsEmpty());
}

// A member of the wrong JSON type is not converted but ignored: "3" as text leaves TypeX at 0, "9"
// leaves TTC at 0, and the number 1 leaves IsNewDoc false. A null counts as absent, even for an id
// or a date.
TEST(DocRecoverySnapshot, MissingNullAndForeignMembersTakeDefaults) {
    // Taken before the reading because absent dates become the current time, which can only be
    // checked against a lower bound.
    const TDateTime before = DateTime::Now();
    const TDocRecoverySnapshot r = TDocRecoverySnapshot::FromJSON(
        QStringLiteral("{\"databaseKey\":null,\"userName\":5,\"typeX\":\"3\",\"isNewDoc\":1,"
                       "\"dateFact\":null,\"ttc\":\"9\",\"docId\":null}"),
        QStringLiteral("f"));
    EXPECT_TRUE(r.DatabaseKey.isEmpty());
    EXPECT_TRUE(r.UserName.isEmpty());
    EXPECT_EQ(r.TypeX, 0);
    EXPECT_FALSE(r.IsNewDoc);
    EXPECT_DOUBLE_EQ(r.TTC, 0);
    EXPECT_TRUE(r.DocId.IsEmpty());
    EXPECT_GE(r.DateFact, before);
    EXPECT_GE(r.SavedAt, before);

    // Text that is no JSON object gives a blank snapshot instead of an exception. Only the path is
    // filled, so the caller can still tell which file it was.
    for (const char *text : {"[1,2]", "\"x\"", "not json", ""}) {
        const TDocRecoverySnapshot e =
            TDocRecoverySnapshot::FromJSON(QString::fromLatin1(text), QStringLiteral("p"));
        EXPECT_EQ(e.FilePath, QStringLiteral("p")) << text;
        EXPECT_TRUE(e.DatabaseKey.isEmpty() && e.UserId.IsEmpty() && e.TypeX == 0) << text;
    }
}

// An id or a date that is present as text but malformed raises, where an absent or null one takes
// a default. The cases are an id without braces, an empty id, a date with the day first, a month
// 13, and a time offset.
TEST(DocRecoverySnapshot, BadGuidOrDateRaises) {
    for (const char *text : {"{\"docId\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\"}", "{\"userId\":\"\"}",
                             "{\"dateFact\":\"05/03/2026\"}", "{\"savedAt\":\"2026-13-01T00:00:00.000Z\"}",
                             "{\"dateFact\":\"2026-03-05T10:00:00+01:00\"}"}) {
        EXPECT_THROW(TDocRecoverySnapshot::FromJSON(QString::fromLatin1(text), QString()), EConvertError)
            << text;
    }
}

TEST(DocRecoverySnapshot, IsoDatesKeepLocalTime) {
    // Missing parts of the time count as zero. The fraction is decimal, so .5 means 500 ms and
    // .042 means 42 ms. A final Z is accepted and shifts nothing.
    struct Case {
        const char *text;
        int h, m, s, ms;
    } cases[] = {{"2026-03-05", 0, 0, 0, 0},
                 {"2026-03-05T14:07", 14, 7, 0, 0},
                 {"2026-03-05T14:07:09", 14, 7, 9, 0},
                 {"2026-03-05T14:07:09.5Z", 14, 7, 9, 500},
                 {"2026-03-05T14:07:09.042Z", 14, 7, 9, 42}};
    for (const Case &c : cases) {
        const TDateTime v = IsoToDate(QString::fromLatin1(c.text));
        EXPECT_EQ(DateTime::ToWallMsecs(v),
                  DateTime::ToWallMsecs(DateTime::EncodeDateTime(2026, 3, 5, c.h, c.m, c.s, c.ms)))
            << c.text;
    }
}

TEST(DocRecoverySnapshot, FileNames) {
    const QString sha = QStringLiteral("-"); // the digest follows the sanitised key
    // Outer blanks and braces are dropped, letters are lowered, and separators and accented
    // letters become dashes: in srv:5432/été the slash and both accented letters give
    // srv-5432--t-. A key with nothing left becomes defaultdb.
    struct Case {
        const char *key;
        const char *sanitised;
    } keys[] = {{"localhost:5432/dossier", "localhost-5432-dossier"},
                {"  SRV:5432/{Dos}  ", "srv-5432-dos"},
                {"srv:5432/été", "srv-5432--t-"},
                {"   ", "defaultdb"},
                {"", "defaultdb"}};
    for (const Case &c : keys) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(SanitizeDatabaseKey(key), QString::fromUtf8(c.sanitised)) << c.key;
        const QString part = KeyPart(key);
        EXPECT_TRUE(part.startsWith(QString::fromUtf8(c.sanitised) + sha)) << c.key;
        // The 17 characters added are one dash and a digest of 16 hexadecimal digits.
        EXPECT_EQ(part.size(), SanitizeDatabaseKey(key).size() + 17) << c.key;
    }
    // Keys that sanitise alike stay apart by their digest; case does not count.
    EXPECT_EQ(SanitizeDatabaseKey(QStringLiteral("srv:5432/a.b")),
              SanitizeDatabaseKey(QStringLiteral("srv:5432/a-b")));
    // The dot and the dash give the same sanitised text, so the digest has to come from the key
    // before that step.
    EXPECT_NE(KeyPart(QStringLiteral("srv:5432/a.b")), KeyPart(QStringLiteral("srv:5432/a-b")));
    EXPECT_EQ(KeyPart(QStringLiteral("SRV:5432/A")), KeyPart(QStringLiteral("srv:5432/a")));
    // The known digest of "localhost:5432/dossier".
    EXPECT_EQ(KeyPart(QStringLiteral("LocalHost:5432/dossier")).mid(23), QStringLiteral("179d33e83caf8b95"));

    TDocRecoverySnapshot s = FixedSnapshot();
    const QString kp = KeyPart(s.DatabaseKey);
    // The parts are key, user, type, document and session, joined by underscores, with the ids in
    // capitals and without braces.
    EXPECT_EQ(SnapshotFileName(s), kp + QStringLiteral("_0000000A-0000-0000-0000-00000000000B_1_"
                                                       "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE_"
                                                       "11111111-2222-3333-4444-555555555555.json"));
    s.DocId = TGUID();
    s.UserId = TGUID();
    s.SessionId = TGUID();
    s.TypeX = 26;
    // An empty user or session leaves its place blank between the underscores, while an empty
    // document is written as new.
    EXPECT_EQ(SnapshotFileName(s), kp + QStringLiteral("__26_new_.json"));

    // The star after the key covers the digest, so the pattern can also match files of another key
    // with the same beginning. Whoever uses it has to compare the key stored inside the file.
    EXPECT_EQ(SearchPattern(s.DatabaseKey, G("0000000a-0000-0000-0000-00000000000b")),
              QStringLiteral("localhost-5432-dossier*_0000000A-0000-0000-0000-00000000000B_*.json"));
    // Without a user the user part disappears, and the last star takes in the copies of all users.
    EXPECT_EQ(SearchPattern(s.DatabaseKey, TGUID()), QStringLiteral("localhost-5432-dossier*_*.json"));
}

TEST(DocRecoverySnapshot, DocTypeLibelle) {
    TDocRecoverySnapshot s;
    // The codes 0, 34 and -9 have no label of their own and fall back to the number in brackets.
    struct Case {
        int type;
        const char *libelle;
    } cases[] = {{1, "Facture de Vente"},      {19, "Échéancier"},  {26, "Réservation / Devis"},
                 {33, "Ordre de fabrication"}, {0, "Document (0)"}, {34, "Document (34)"},
                 {-9, "Document (-9)"}};
    for (const Case &c : cases) {
        s.TypeX = c.type;
        EXPECT_EQ(s.GetDocTypeLibelle(), QString::fromUtf8(c.libelle)) << c.type;
    }
    // TypeX is still -9 from the last pass, so this shows that a category label wins over both the
    // type label and the fallback.
    s.LibelleCat = QStringLiteral("Ventes comptoir");
    EXPECT_EQ(s.GetDocTypeLibelle(), QStringLiteral("Ventes comptoir"));
}

// The base agrees with the context on each point, and a case changes one member, so a failure
// names the member at fault. An empty id or a type 0 in the snapshot excludes nothing; a value
// that is set and differs does. The key must match, whatever its case.
TEST(DocRecoverySnapshot, MatchesContext) {
    const QString key = QStringLiteral("srv:5432/d");
    const TGUID user = TGUID::New(), periode = TGUID::New(), cat = TGUID::New(), doc = TGUID::New();
    TDocRecoverySnapshot base;
    base.DatabaseKey = key;
    base.UserId = user;
    base.CodePeriode = periode;
    base.CodeCat = cat;
    base.DocId = doc;
    base.TypeX = 1;
    struct Case {
        const char *what;
        std::function<void(TDocRecoverySnapshot &)> change;
        bool matches;
    } cases[] = {
        {"same context", [](TDocRecoverySnapshot &) {}, true},
        {"key in other case", [](TDocRecoverySnapshot &s) { s.DatabaseKey = QStringLiteral("SRV:5432/D"); },
         true},
        {"other key", [](TDocRecoverySnapshot &s) { s.DatabaseKey = QStringLiteral("srv:5432/e"); }, false},
        {"other user", [](TDocRecoverySnapshot &s) { s.UserId = TGUID::New(); }, false},
        {"no user", [](TDocRecoverySnapshot &s) { s.UserId = TGUID(); }, true},
        {"other period", [](TDocRecoverySnapshot &s) { s.CodePeriode = TGUID::New(); }, false},
        {"no period", [](TDocRecoverySnapshot &s) { s.CodePeriode = TGUID(); }, true},
        {"other category", [](TDocRecoverySnapshot &s) { s.CodeCat = TGUID::New(); }, false},
        {"no category", [](TDocRecoverySnapshot &s) { s.CodeCat = TGUID(); }, true},
        {"other kind", [](TDocRecoverySnapshot &s) { s.TypeX = 2; }, false},
        {"kind 0", [](TDocRecoverySnapshot &s) { s.TypeX = 0; }, true},
        {"other document", [](TDocRecoverySnapshot &s) { s.DocId = TGUID::New(); }, false},
        {"new document",
         [](TDocRecoverySnapshot &s) {
             // A different id alone is refused, as the previous case shows; it is the flag that
             // makes the document id count for nothing.
             s.DocId = TGUID::New();
             s.IsNewDoc = true;
         },
         true},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that changes do not add up from one to the next.
        TDocRecoverySnapshot s = base;
        c.change(s);
        EXPECT_EQ(s.MatchesContext(key, user, periode, cat, doc, 1), c.matches) << c.what;
    }
}

TEST(DocRecoverySnapshot, RecoveryStrToGuid) {
    const TGUID g = G("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    // Both forms are accepted here, with and without braces, although the reading of a file
    // insists on them.
    EXPECT_EQ(RecoveryStrToGuid(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")), g);
    EXPECT_EQ(RecoveryStrToGuid(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee")), g);
    // Refused are the empty text, braces around nothing, 32 digits without dashes, a stray letter
    // and doubled braces: one pair at most is taken off.
    for (const char *bad :
         {"", "{}", "aaaaaaaabbbbccccddddeeeeeeeeeeee", "x", "{{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}}"})
        EXPECT_THROW(RecoveryStrToGuid(QString::fromLatin1(bad)), EConvertError) << bad;
}
