/*
 * Derives a SCRAM-SHA-256 verifier from a password and later tests a typed password by deriving
 * the same two keys again. Making and checking take the same path: Prepare turns the text into
 * bytes, SaltedPassword stretches them with the salt and the iteration count, and two HMACs under
 * fixed labels lead to the stored and server keys. Parse alone decides what counts as a verifier,
 * so testing, checking and storing agree on it. The functions share no state; only the random salt
 * makes two results for one password differ.
 */
#include "data/KvScramVerifier.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QList>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <algorithm>
#include <iterator>

namespace {

const QLatin1String kScramPrefix("SCRAM-SHA-256$");
constexpr int kKeyLength = 32;

// Both bounds belong to the range: {0x180B, 0x180D} covers three characters, and a single
// character is written twice.
struct TRange {
    char32_t first, last;
};

// A linear scan, so the tables need no order and their ranges may overlap, as some in kProhibited
// do.
bool InRanges(char32_t c, const TRange *ABegin, const TRange *AEnd) {
    return std::any_of(ABegin, AEnd, [c](const TRange &r) { return c >= r.first && c <= r.last; });
}

// Non-ASCII spaces, mapped to a blank.
const TRange kNonAsciiSpaces[] = {{0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200B},
                                  {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};
// Characters commonly mapped to nothing (soft hyphen, joiners, variation selectors, ...).
const TRange kMappedToNothing[] = {{0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x1806, 0x1806}, {0x180B, 0x180D},
                                   {0x200B, 0x200D}, {0x2060, 0x2060}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}};
// What the prepared password may not hold: spaces other than the blank, controls, private use,
// non-characters, surrogates, characters unfit for plain text or that change the display, tags.
const TRange kProhibited[] = {
    {0x00A0, 0x00A0},   {0x1680, 0x1680},     {0x2000, 0x200B},   {0x202F, 0x202F},   {0x205F, 0x205F},
    {0x3000, 0x3000},   {0x0000, 0x001F},     {0x007F, 0x007F},   {0x0080, 0x009F},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x180E, 0x180E},     {0x200C, 0x200D},   {0x2028, 0x2029},   {0x2060, 0x2063},
    {0x206A, 0x206F},   {0xFEFF, 0xFEFF},     {0xFFF9, 0xFFFC},   {0x1D173, 0x1D17A}, {0xE000, 0xF8FF},
    {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}, {0xFDD0, 0xFDEF},   {0xFFFE, 0xFFFF},   {0x1FFFE, 0x1FFFF},
    {0x2FFFE, 0x2FFFF}, {0x3FFFE, 0x3FFFF},   {0x4FFFE, 0x4FFFF}, {0x5FFFE, 0x5FFFF}, {0x6FFFE, 0x6FFFF},
    {0x7FFFE, 0x7FFFF}, {0x8FFFE, 0x8FFFF},   {0x9FFFE, 0x9FFFF}, {0xAFFFE, 0xAFFFF}, {0xBFFFE, 0xBFFFF},
    {0xCFFFE, 0xCFFFF}, {0xDFFFE, 0xDFFFF},   {0xEFFFE, 0xEFFFF}, {0xFFFFE, 0xFFFFF}, {0x10FFFE, 0x10FFFF},
    {0xD800, 0xDFFF},   {0xFFFA, 0xFFFD},     {0x2FF0, 0x2FFB},   {0x0340, 0x0341},   {0x200E, 0x200F},
    {0x202A, 0x202E},   {0xE0001, 0xE0001},   {0xE0020, 0xE007F}};

template <size_t N> bool In(char32_t c, const TRange (&ATable)[N]) {
    return InRanges(c, std::begin(ATable), std::end(ATable));
}

// Unassigned in the Unicode version the preparation is defined on (3.2): a character assigned
// later is refused like one still unassigned.
bool Unassigned(char32_t c) {
    const QChar::UnicodeVersion v = QChar::unicodeVersion(c);
    // The version enumerators grow with the version, but the unassigned value lies below them all
    // and needs its own test.
    return v == QChar::Unicode_Unassigned || v > QChar::Unicode_3_2;
}

// The two strongly right-to-left classes, R (Hebrew, for example) and AL (Arabic). Digits and most
// punctuation belong to neither.
bool RandAL(char32_t c) {
    const QChar::Direction d = QChar::direction(c);
    return d == QChar::DirR || d == QChar::DirAL;
}

// SASLprep; false when the password holds something it refuses (the caller then keeps the
// password as it is, as the server does).
bool SaslPrep(const QString &APassword, QString &AOut) {
    QList<uint> mapped;
    // Works on code points, not UTF-16 units, so that a character above 0xFFFF is one element the
    // tables can match.
    for (const uint c : APassword.toUcs4()) {
        // Spaces are tested first: 0x200B stands in both tables and so becomes a blank instead of
        // vanishing.
        if (In(c, kNonAsciiSpaces))
            mapped.push_back(uint(' '));
        else if (!In(c, kMappedToNothing))
            mapped.push_back(c);
    }
    // A password of soft hyphens alone ends here, which also keeps front() and back() below from
    // meeting an empty list.
    if (mapped.isEmpty())
        return false;
    const QString normalised =
        QString::fromUcs4(reinterpret_cast<const char32_t *>(mapped.constData()), mapped.size())
            .normalized(QString::NormalizationForm_KC);
    // The tests read the normalised text, since NFKC can replace characters: the ligature U+FB01
    // becomes "fi".
    const QList<uint> chars = normalised.toUcs4();
    bool anyRandAL = false, anyL = false;
    for (const uint c : chars) {
        if (In(c, kProhibited) || Unassigned(c))
            return false;
        anyRandAL = anyRandAL || RandAL(c);
        anyL = anyL || QChar::direction(c) == QChar::DirL;
    }
    // Right-to-left text: no left-to-right character, and it starts and ends right-to-left.
    if (anyRandAL && (anyL || !RandAL(chars.front()) || !RandAL(chars.back())))
        return false;
    // Written only on success; after a refusal the caller's string is untouched.
    AOut = normalised;
    return true;
}

// Takes the key first, whereas the Qt function takes the message first. Swapping them would
// compile and silently give other keys.
QByteArray Hmac(const QByteArray &AKey, const QByteArray &AMessage) {
    return QMessageAuthenticationCode::hash(AMessage, AKey, QCryptographicHash::Sha256);
}

// PBKDF2-HMAC-SHA-256 of one block: the 32 bytes SCRAM derives its keys from.
QByteArray SaltedPassword(const QByteArray &APassword, const QByteArray &ASalt, int AIterations) {
    // The password is the HMAC key; reset() below drops the message but keeps that key.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, APassword);
    mac.addData(ASalt);
    // The block number 1 as four big-endian bytes. The length is explicit because the literal
    // starts with zero bytes and would otherwise read as empty.
    mac.addData("\0\0\0\1", 4);
    QByteArray u = mac.result();
    QByteArray result = u;
    // The first HMAC above counts as one iteration, so 4096 iterations mean 4095 rounds here. Each
    // round hashes the previous output and XORs it into the result.
    for (int i = 1; i < AIterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < result.size(); ++k)
            result[k] = char(result[k] ^ u[k]);
    }
    return result;
}

bool SameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of stopping at the first, so the time
    // taken does not tell where two equally long values part.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray Base64(const QString &AText, bool &AOk) {
    const QByteArray in = AText.toLatin1();
    const auto r = QByteArray::fromBase64Encoding(in, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the bytes again must give the same text, so only one spelling of a value passes:
    // "QR==" decodes to the same byte as "QQ==" and is refused.
    AOk = r.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !in.isEmpty() &&
          r.decoded.toBase64() == in;
    return r.decoded;
}

} // namespace

QByteArray TScramVerifier::Prepare(const QString &APassword) {
    QString prepared;
    // True for an empty password too, which therefore gives empty bytes.
    const bool ascii =
        std::all_of(APassword.cbegin(), APassword.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii && SaslPrep(APassword, prepared))
        return prepared.toUtf8();
    return APassword.toUtf8();
}

QString TScramVerifier::Make(const QString &APassword) {
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // The text records its own salt and count, so changing the class constants affects new
    // verifiers only.
    return Make(APassword, salt, Iterations);
}

QString TScramVerifier::Make(const QString &APassword, const QByteArray &ASalt, int AIterations) {
    const QByteArray salted = SaltedPassword(Prepare(APassword), ASalt, AIterations);
    // StoredKey is the hash of the client key; the client key itself is not written into the
    // verifier.
    const QByteArray storedKey =
        QCryptographicHash::hash(Hmac(salted, QByteArrayLiteral("Client Key")), QCryptographicHash::Sha256);
    const QByteArray serverKey = Hmac(salted, QByteArrayLiteral("Server Key"));
    // Base64 uses neither ':' nor '$', so Parse can split at these marks without ambiguity.
    return kScramPrefix + QString::number(AIterations) + QLatin1Char(':') +
           QString::fromLatin1(ASalt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(storedKey.toBase64()) + QLatin1Char(':') +
           QString::fromLatin1(serverKey.toBase64());
}

bool TScramVerifier::Parse(const QString &AText, TParts &AOut) {
    if (!AText.startsWith(kScramPrefix))
        return false;
    const QStringList halves = AText.mid(kScramPrefix.size()).split(QLatin1Char('$'));
    if (halves.size() != 2)
        return false;
    const QStringList head = halves[0].split(QLatin1Char(':'));
    const QStringList keys = halves[1].split(QLatin1Char(':'));
    if (head.size() != 2 || keys.size() != 2)
        return false;
    bool ok = false;
    // AOut is filled as the parse goes and may hold partial values after false. A count too large
    // for an int clears ok and is refused.
    AOut.iterations = head[0].toInt(&ok);
    if (!ok || AOut.iterations <= 0)
        return false;
    bool okSalt = false, okStored = false, okServer = false;
    AOut.salt = Base64(head[1], okSalt);
    AOut.storedKey = Base64(keys[0], okStored);
    AOut.serverKey = Base64(keys[1], okServer);
    return okSalt && okStored && okServer && AOut.storedKey.size() == kKeyLength &&
           AOut.serverKey.size() == kKeyLength;
}

bool TScramVerifier::IsVerifier(const QString &AText) {
    TParts parts;
    return Parse(AText, parts);
}

bool TScramVerifier::Check(const QString &APassword, const QString &AVerifier) {
    TParts parts;
    if (!Parse(AVerifier, parts))
        return false;
    // Salt and count come from the verifier, not from the class constants, so one made with
    // another count still checks.
    const QByteArray salted = SaltedPassword(Prepare(APassword), parts.salt, parts.iterations);
    const QByteArray storedKey =
        QCryptographicHash::hash(Hmac(salted, QByteArrayLiteral("Client Key")), QCryptographicHash::Sha256);
    const QByteArray serverKey = Hmac(salted, QByteArrayLiteral("Server Key"));
    // Both keys, so that neither half of a tampered verifier lets a wrong password in.
    return SameBytes(storedKey, parts.storedKey) & SameBytes(serverKey, parts.serverKey);
}

bool TScramVerifier::Matches(const QString &APassword, const QString &AStored) {
    if (AStored.isEmpty())
        return false;
    // The form is tested first: a stored verifier is never compared as clear text, so typing the
    // verifier itself goes through the derivation like any other password.
    if (IsVerifier(AStored))
        return Check(APassword, AStored);
    return SameBytes(APassword.toUtf8(), AStored.toUtf8());
}

QString TScramVerifier::ForStorage(const QString &APasswordOrVerifier) {
    // Makes the call repeatable: passing its own result back returns the same text instead of a
    // verifier of a verifier.
    if (APasswordOrVerifier.isEmpty() || IsVerifier(APasswordOrVerifier))
        return APasswordOrVerifier;
    return Make(APasswordOrVerifier);
}
