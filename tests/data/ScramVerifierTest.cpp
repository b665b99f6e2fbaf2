// SCRAM-SHA-256 verifiers made and checked on the client. The known verifiers below were made by
// a PostgreSQL 15 server (CREATE ROLE … PASSWORD with password_encryption scram-sha-256): from
// the same salt the client must give the very same text, or a role given the client's verifier
// would refuse the password typed at any PostgreSQL client.

#include "data/KvScramVerifier.h"

#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

struct TKnownVector {
    const char *what;
    const char16_t *password;
    const char *verifier;
};

// The other tests take kVectors[0] as the verifier of "pencil", so that row must stay first. They
// also edit its text: it has to hold "$4096:", a "+" and a second key that starts with "2QUBO0".
const TKnownVector kVectors[] = {
    {"ASCII, as it is", u"pencil",
     "SCRAM-SHA-256$4096:i/iCV89o1RJ56WIZIhXj6Q==$wcL9OH+jucEJ4Xx9TRLoXM00IaisEPHDX74ePP9HTdA=:"
     "2QUBO0qq4JJyGnQv75/OL4G6Z2BHExFGBcOKA2ZlFDg="},
    {"accents, composed", u"p\u00e4ssw\u00f6rd",
     "SCRAM-SHA-256$4096:5Qk+KYxD3X0VKcrQxpMn+A==$ujqt54mJ1MU5y6ITqs8F3nvFhr/aSl2ehPwPygAFDPk=:"
     "Kuk08Q+SD8Ghpv85R+hwy4RjjtyqIZnWSUzaIlButO8="},
    {"accents, one decomposed: normalised first", u"pa\u0308ssw\u00f6rd",
     "SCRAM-SHA-256$4096:QccHvXUIKTK9xaEPLUMVtw==$/WJn7o6osPvlZzkd0e+A8dSW9c88+bjCIJj8nhmha44=:"
     "Dsu4ieRGDCwOjWMKmVy5GoVx2ZbK4nQ+rRN10/iWt64="},
    {"compatibility character (roman numeral nine)", u"\u2168-cl\u00e9",
     "SCRAM-SHA-256$4096:Xl3kQn1Ejpu5CYgvKjbTgQ==$/xAvPjt3KtgG3Kw2el1jujp6WyzC97VfE9LDxWnXG3U=:"
     "fP2vHYNR+hzDFIn6YpkuQ4P9o5xK37gwqjebFNExJu0="},
    {"soft hyphen mapped to nothing", u"a\u00adb\u00e9",
     "SCRAM-SHA-256$4096:p7Q+Hm00n2BlIIWNUeYJ0Q==$XQniItAJ2Fgc5bicoXNn5zptFaHvNdFhZC3qL3jCywM=:"
     "sTwyEizEcRH5mlUFEliG8TJxHxDW80tE6zC8kuvXV4o="},
    {"no-break space mapped to a blank", u"mot\u00a0de passe\u00e9",
     "SCRAM-SHA-256$4096:XHulvGcg5+ruqUe22e7V6Q==$/HRLSlqdn81Znyb4fEdRXM+L/CGMCcFh/H+hsDVwd7g=:"
     "TMa/4aAoQal6yX5Pov7wNJQTKbwBx2aIfdKLY1C2sP4="},
    {"private-use character: taken as it is", u"\ue000\u00e9x",
     "SCRAM-SHA-256$4096:aTLGUt+DOk/9moGLytmTmg==$bQjYbKs9+5o0P694V32ZPXW4E7L9VnuvCSSQLqtjUWk=:"
     "Ge8VaURdDGhN+yNIJ3ugikOZq4RwfxM2Co0EDDOCa1E="},
    {"right-to-left text", u"\u05d0\u05d1\u05d2",
     "SCRAM-SHA-256$4096:sXTXHe77uGNdL+mQiMXkSg==$eptXNUpkbxp72WAd6uWSPcQ2QaVW+EtyFGy0hE77cCs=:"
     "BQVjbl9PsRnmEllJ01uirddJLVmSE9DFDdWyc0p3aik="},
    {"right-to-left mixed with a latin letter: taken as it is", u"\u05d0b\u05d2",
     "SCRAM-SHA-256$4096:18JPVyn77tL0EG70+78Y7w==$wnCdYFMjG9+x7HPmQBsT7XVQxqpsVARaCKGGIomD3K8=:"
     "Q0VP36KODiUMplHq1iRFKVz5aGwoKekJUBcgT+dRFWM="},
    {"nothing left once mapped: taken as it is", u"\u00ad\u00ad",
     "SCRAM-SHA-256$4096:QVhfG/QGvzimLkRR/L0NhQ==$nzCFgPVcqJcF6jgFW/wgJCZmcY+R6vUxOKJS3dEyw4U=:"
     "XAifLa96iszglOTq71kKLAC9scbQA9YJ5Lxolh7EW7M="},
};

// Splits the text in two steps. For the first vector, the part between the first two "$" is
// "4096:i/iCV89o1RJ56WIZIhXj6Q==", and what follows its colon is the salt. Neither "$" nor ":"
// belongs to the base64 alphabet, so the salt itself cannot upset the split.
QByteArray SaltOf(const QString &AVerifier) {
    // SCRAM-SHA-256$<iterations>:<salt>$...
    const QString head = AVerifier.section(QLatin1Char('$'), 1, 1);
    // Gives the raw bytes, which is what Make takes: 24 base64 characters ending in "==" decode to
    // 16 bytes. A text without these fields gives an empty array, not an error.
    return QByteArray::fromBase64(head.section(QLatin1Char(':'), 1, 1).toLatin1());
}

// With password, salt and iteration count fixed, the result is fully determined, so whole texts
// can be compared. Each row runs both ways: Make must rebuild the text, and Check must accept the
// password against it.
TEST(ScramVerifier, GivesTheServersOwnVerifierFromTheSameSalt) {
    for (const TKnownVector &v : kVectors) {
        const QString password = QString::fromUtf16(v.password);
        const QString expected = QString::fromLatin1(v.verifier);
        // The count passed here must be the one written in the vectors, since it is part of the
        // text and also changes both keys.
        EXPECT_EQ(TScramVerifier::Make(password, SaltOf(expected), 4096), expected) << v.what;
        EXPECT_TRUE(TScramVerifier::Check(password, expected)) << v.what;
    }
}

// Each candidate is tried against the verifier of "pencil". The last one is the verifier text
// itself, which must not serve as a password.
TEST(ScramVerifier, RefusesEveryOtherPassword) {
    const QString pencil = QString::fromLatin1(kVectors[0].verifier);
    const struct {
        const char *what;
        QString password;
    } refused[] = {
        {"another case", QStringLiteral("Pencil")},
        {"a trailing blank", QStringLiteral("pencil ")},
        {"a prefix", QStringLiteral("penci")},
        {"empty", QString()},
        {"the verifier itself", pencil},
    };
    for (const auto &r : refused)
        EXPECT_FALSE(TScramVerifier::Check(r.password, pencil)) << r.what;

    // A verifier whose one key was changed lets no password in.
    QString stored = pencil;
    // Changes one character of the key after the colon and leaves the length and the base64 form
    // intact, so the refusal has to come from comparing keys and not from parsing. If the pattern
    // were not found, the text would stay valid and the expectation below would fail.
    stored.replace(QStringLiteral(":2QUBO0"), QStringLiteral(":3QUBO0"));
    EXPECT_FALSE(TScramVerifier::Check(QStringLiteral("pencil"), stored));
}

// Here Make chooses the salt, so the text cannot be known beforehand. The test looks at its form,
// its salt length and whether Check accepts it.
TEST(ScramVerifier, NewVerifiersHaveARandomSaltAndTheServersForm) {
    const QString a = TScramVerifier::Make(QStringLiteral("Secret1"));
    const QString b = TScramVerifier::Make(QStringLiteral("Secret1"));
    EXPECT_NE(a, b) << "two verifiers of one password differ by their salt";
    EXPECT_TRUE(a.startsWith(QStringLiteral("SCRAM-SHA-256$4096:")));
    // The length is counted in decoded bytes, not in base64 characters.
    EXPECT_EQ(SaltOf(a).size(), TScramVerifier::SaltLength);
    EXPECT_TRUE(TScramVerifier::IsVerifier(a));
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("Secret1"), a));
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("Secret1"), b));
    EXPECT_FALSE(TScramVerifier::Check(QStringLiteral("secret1"), a));

    QSet<QByteArray> salts;
    // A set drops duplicates, so 20 entries after 20 calls with the same password mean that no
    // salt came twice.
    for (int i = 0; i < 20; ++i)
        salts.insert(SaltOf(TScramVerifier::Make(QStringLiteral("x"))));
    EXPECT_EQ(salts.size(), 20);
}

// Most refused rows are the good verifier with one thing damaged. Cutting 4 characters from the
// end leaves a second key of 40 base64 characters: still decodable, but to 30 bytes where SHA-256
// gives 32, so the key length has to be checked as well.
TEST(ScramVerifier, TellsVerifiersFromOtherTexts) {
    const QString good = QString::fromLatin1(kVectors[0].verifier);
    const struct {
        QString text;
        bool verifier;
    } cases[] = {
        {good, true},
        {QStringLiteral("Secret1"), false},
        {QString(), false},
        {QStringLiteral("md5a3556571e93b0d20722ba62be61e8c2d"), false},
        {QString(good).replace(QStringLiteral("$4096:"), QStringLiteral("$0:")), false},
        {QString(good).replace(QStringLiteral("$4096:"), QStringLiteral("$x:")), false},
        {good.left(good.size() - 4), false},                                // a key cut short
        {QString(good).replace(QLatin1Char('+'), QLatin1Char('*')), false}, // not base64
        {good + QStringLiteral("$"), false},
        {QStringLiteral("SCRAM-SHA-256$4096:c2Fs$"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TScramVerifier::IsVerifier(c.text), c.verifier) << c.text.toStdString();
        if (!c.verifier) {
            // "pencil" is the right password for the undamaged text, so it is the damage that gets
            // it refused. Check must answer false for such texts and not raise.
            EXPECT_FALSE(TScramVerifier::Check(QStringLiteral("pencil"), c.text)) << c.text.toStdString();
        }
    }
}

TEST(ScramVerifier, StoredValuesOfOlderDatabasesAndWhatIsKept) {
    const QString good = QString::fromLatin1(kVectors[0].verifier);
    // What the login compares: a verifier is checked, an older clear password matched exactly.
    EXPECT_TRUE(TScramVerifier::Matches(QStringLiteral("pencil"), good));
    EXPECT_FALSE(TScramVerifier::Matches(good, good)) << "knowing the verifier is not knowing the password";
    EXPECT_TRUE(TScramVerifier::Matches(QStringLiteral("ancien"), QStringLiteral("ancien")));
    EXPECT_FALSE(TScramVerifier::Matches(QStringLiteral("Ancien"), QStringLiteral("ancien")));
    // Two empty strings are equal, so a plain comparison would let an empty password into an
    // account that has none stored.
    EXPECT_FALSE(TScramVerifier::Matches(QString(), QString())) << "no stored password matches nothing";

    // What is kept: a verifier read back stays as it is, a password becomes a verifier of it.
    EXPECT_EQ(TScramVerifier::ForStorage(good), good);
    // The salt is random, so the stored text differs from call to call and can be judged only
    // through Check. An empty value stays empty and is not turned into a verifier of the empty
    // password.
    const QString kept = TScramVerifier::ForStorage(QStringLiteral("neuf"));
    EXPECT_TRUE(TScramVerifier::Check(QStringLiteral("neuf"), kept));
    EXPECT_EQ(TScramVerifier::ForStorage(QString()), QString());
}

} // namespace
