// The snapshot record, its file text and the parts of its file name.

#include "framework/documents/DocRecovery.h"
#include "framework/documents/DocRecoveryText.h"
#include "platform/JsonFull.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QLocale>

#include <cmath>

EDocRecoveryDeferred::EDocRecoveryDeferred()
    : Exception(QStringLiteral("Capture différée : une ligne est en cours de saisie.")) {}

namespace DocRecovery {

// Each field has a fixed width, with leading zeros and three digits of milliseconds. The final Z
// is a plain letter added without any time zone conversion, and IsoToDate skips it, so the clock
// time is read back as it was written.
QString DateToIso(TDateTime value) {
    const DateTime::Parts p = DateTime::Decode(value);
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'))
        .arg(p.msec, 3, 10, QLatin1Char('0'));
}

namespace {

// Marked as not returning, so the parser can go on after a call without an else branch.
[[noreturn]] void BadDate(const QString &text) {
    throw EConvertError(QStringLiteral("« %1 » n'est pas une date ISO 8601 valide").arg(text));
}

// Reads `count` digits at pos; -1 when they are not all digits.
int Digits(const QString &text, int pos, int count) {
    // Text that is too short gives -1 rather than a read past its end. Callers rely on this: a
    // result of 0 or more proves that the text reaches pos + count.
    if (pos + count > text.size())
        return -1;
    int v = 0;
    for (int i = pos; i < pos + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

// Accepts a date alone, or a date followed by T and hours and minutes, then optional seconds, an
// optional fraction and an optional Z. Anything else raises EConvertError.
TDateTime IsoToDate(const QString &text) {
    DateTime::Parts p;
    p.year = Digits(text, 0, 4);
    p.month = Digits(text, 5, 2);
    p.day = Digits(text, 8, 2);
    // The order of these tests matters: a valid day proves that the text has at least 10
    // characters, so positions 4 and 7 can be read afterwards. The separators between the digits
    // are checked nowhere else.
    if (p.year < 0 || p.month < 0 || p.day < 0 || text.at(4) != QLatin1Char('-') ||
        text.at(7) != QLatin1Char('-'))
        BadDate(text);
    int pos = 10;
    if (pos < text.size() && text.at(pos) == QLatin1Char('T')) {
        p.hour = Digits(text, pos + 1, 2);
        p.minute = Digits(text, pos + 4, 2);
        // In the same way, valid minutes prove that the colon's position exists.
        if (p.hour < 0 || p.minute < 0 || text.at(pos + 3) != QLatin1Char(':'))
            BadDate(text);
        // Steps over the T, two digits, the colon and two digits.
        pos += 6;
        if (pos < text.size() && text.at(pos) == QLatin1Char(':')) {
            p.second = Digits(text, pos + 1, 2);
            if (p.second < 0)
                BadDate(text);
            pos += 3;
            if (pos < text.size() && text.at(pos) == QLatin1Char('.')) {
                // Milliseconds: the first three digits count, further ones are dropped.
                int n = 0;
                int ms = 0;
                ++pos;
                // isDigit also accepts the digits of other scripts; the limit of 128 keeps ASCII
                // ones, for which subtracting '0' gives the value.
                while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
                    if (n < 3)
                        ms = ms * 10 + (text.at(pos).unicode() - '0');
                    ++n;
                    ++pos;
                }
                if (n == 0)
                    BadDate(text);
                // Fills up to three digits: ".5" has n = 1, and 5 becomes 50, then 500 ms. For
                // ".123456" the loop above has kept 123 and n is 6, so nothing is added.
                for (int i = n; i < 3; ++i)
                    ms *= 10;
                p.msec = ms;
            }
        }
        if (pos < text.size() && text.at(pos) == QLatin1Char('Z'))
            ++pos;
    }
    TDateTime out = 0;
    // Leftover characters are refused, for instance an offset such as +01:00 after the time, and
    // so are fields that make no real date or time.
    if (pos != text.size() || !DateTime::TryEncodeDateTime(p, out))
        BadDate(text);
    return out;
}

QString GuidToJson(const TGUID &guid) {
    return GUIDToString(guid);
}

// Strict form only: 38 characters, braces at both ends, hyphens at 9, 14, 19 and 24, hexadecimal
// digits elsewhere in either case. Looser spellings go through RecoveryStrToGuid first.
TGUID JsonToGuid(const QString &text) {
    bool ok = text.size() == 38 && text.front() == QLatin1Char('{') && text.back() == QLatin1Char('}');
    // The ok in the loop condition stops at the first wrong character and also keeps a text of
    // another length from being indexed.
    for (int i = 1; ok && i < 37; ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 9 || i == 14 || i == 19 || i == 24)
            ok = c == '-';
        else
            ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    TGUID g;
    if (!ok || !TryTextToGuid(text, g))
        throw EConvertError(QStringLiteral("« %1 » n'est pas un GUID valide").arg(text));
    return g;
}

namespace {

// The length of QuoteAscii(text).
qsizetype QuotedAsciiSize(const QString &text) {
    qsizetype size = text.size() + 2;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\')
            size += 1;
        else if (u < 32 || u > 127)
            size += 5;
    }
    return size;
}

} // namespace

void AppendQuotedAscii(QByteArray &out, const QString &text) {
    // Sized once and written in place: the lines of a large document make a text of megabytes,
    // escaped again on every save.
    static const char hex[] = "0123456789abcdef";
    const qsizetype at = out.size();
    out.resize(at + QuotedAsciiSize(text));
    // Taken after the resize, which may move the buffer. Writing starts at the old end, so what
    // the buffer already held is kept.
    char *o = out.data() + at;
    *o++ = '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            *o++ = '\\';
            *o++ = char(u);
        } else if (u < 32 || u > 127) {
            *o++ = '\\';
            *o++ = 'u';
            *o++ = hex[(u >> 12) & 15];
            *o++ = hex[(u >> 8) & 15];
            *o++ = hex[(u >> 4) & 15];
            *o++ = hex[u & 15];
        } else {
            *o++ = char(u);
        }
    }
    *o = '"';
}

QString QuoteAscii(const QString &text) {
    QByteArray out;
    AppendQuotedAscii(out, text);
    return QString::fromLatin1(out);
}

// Turns the key into text fit for a file name: trimmed, in lower case, braces dropped, and other
// characters outside a-z, 0-9 and the hyphen replaced by a hyphen. "{Base 01}" gives "base-01". An
// underscore becomes a hyphen as well, which keeps the underscore free as the separator between
// the parts of the file name.
QString SanitizeDatabaseKey(const QString &ADatabaseKey) {
    int from = 0;
    int to = ADatabaseKey.size();
    while (from < to && ADatabaseKey.at(from).unicode() <= ' ')
        ++from;
    while (to > from && ADatabaseKey.at(to - 1).unicode() <= ' ')
        --to;
    const QString key = QLocale().toLower(ADatabaseKey.mid(from, to - from));
    // A blank key still needs a name part, so it gets a fixed one.
    if (key.isEmpty())
        return QStringLiteral("defaultdb");
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '-' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z'))
            out += c;
        else if (u != '{' && u != '}')
            out += QLatin1Char('-');
    }
    return out;
}

// Different keys can clean up to the same text: "a b" and "a-b" both give "a-b". The first 16
// hexadecimal digits of the SHA-256 digest tell them apart. The key is lowered before hashing
// because the service compares keys without regard to case.
QString KeyPart(const QString &ADatabaseKey) {
    const QByteArray digest =
        QCryptographicHash::hash(QLocale().toLower(ADatabaseKey).toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    return SanitizeDatabaseKey(ADatabaseKey) + QLatin1Char('-') + QString::fromLatin1(digest.left(16));
}

// One fixed case, because file names and patterns may be matched case-sensitively and the same
// identifier must give the same text.
QString GuidPart(const TGUID &guid) {
    return guid.IsEmpty() ? QString() : GuidToText(guid).toUpper();
}

// Five parts joined by underscores: key, user, kind, document, session. ClearRecovery builds its
// pattern from the same parts and SearchPattern relies on the first two, so a change of order or
// of separator must be made in all three.
QString SnapshotFileName(const TDocRecoverySnapshot &s) {
    return QStringLiteral("%1_%2_%3_%4_%5.json")
        .arg(KeyPart(s.DatabaseKey), GuidPart(s.UserId), QString::number(s.TypeX),
             s.DocId.IsEmpty() ? QStringLiteral("new") : GuidPart(s.DocId), GuidPart(s.SessionId));
}

// Uses the cleaned key without its digest and lets a star cover the rest, so "base-1" also finds
// files of "base-10". Callers must therefore check the key stored in the file. With no user given,
// the files of every user match.
QString SearchPattern(const QString &ADatabaseKey, const TGUID &AUserId) {
    const QString user = AUserId.IsEmpty() ? QString() : GuidPart(AUserId) + QLatin1Char('_');
    return QStringLiteral("%1*_%2*.json").arg(SanitizeDatabaseKey(ADatabaseKey), user);
}

} // namespace DocRecovery

using namespace DocRecovery;

namespace {

// JSON has no infinity or NaN, so these are written as null, which NumberMember reads back as 0.
// Other values get the fewest digits that read back to the same double.
QString Number(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("null");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A member that is missing or of another type reads as empty, so one absent text does not make the
// copy unreadable.
QString StringMember(const TJsonValue &o, const char *name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? Json::FromStd(it->get<std::string>()) : QString();
}

// Absence gives an empty GUID, but a text that is present and malformed raises EConvertError, and
// the service then leaves that copy out.
TGUID GuidMember(const TJsonValue &o, const char *name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? JsonToGuid(Json::FromStd(it->get<std::string>())) : TGUID();
}

// A missing date is replaced by the time of reading; a malformed one raises.
TDateTime DateMember(const TJsonValue &o, const char *name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? IsoToDate(Json::FromStd(it->get<std::string>()))
                                            : DateTime::Now();
}

double NumberMember(const TJsonValue &o, const char *name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace

// The member names are the file format and must stay equal to those TryFromJSON looks up. The text
// is added after what the buffer holds, which lets WriteSnapshotFile put the byte-order mark
// first. FilePath is not written, since the reader supplies it.
void AppendSnapshotJson(QByteArray &out, const TDocRecoverySnapshot &s) {
    // One buffer sized for the whole text: the sections hold the document's lines, megabytes
    // that every copy before a save writes, and each intermediate text cost a copy of them.
    out.reserve(out.size() + 1024 + QuotedAsciiSize(s.DatabaseKey) + QuotedAsciiSize(s.UserName) +
                QuotedAsciiSize(s.LibelleCat) + QuotedAsciiSize(s.TiersNom) + QuotedAsciiSize(s.NumFact) +
                QuotedAsciiSize(s.EnteteJSON) + QuotedAsciiSize(s.LignesJSON) +
                QuotedAsciiSize(s.SectionsJSON) + QuotedAsciiSize(s.DocsLiesJSON) +
                QuotedAsciiSize(s.AppVersion) + QuotedAsciiSize(s.MachineName));
    bool first = true;
    // The first member opens the object and the later ones put a comma before themselves, so no
    // member needs to know its place. Names are written unescaped and must be plain ASCII.
    auto name = [&](const char *n) {
        out += first ? '{' : ',';
        first = false;
        out += '"';
        out += n;
        out += "\":";
    };
    // For values that are already JSON: numbers, true, false or null. Free text has to go through
    // str, which escapes it.
    auto member = [&](const char *n, const QString &jsonValue) {
        name(n);
        out += jsonValue.toLatin1();
    };
    auto str = [&](const char *n, const QString &v) {
        name(n);
        AppendQuotedAscii(out, v);
    };
    auto guid = [&](const char *n, const TGUID &v) { str(n, GuidToJson(v)); };
    str("databaseKey", s.DatabaseKey);
    guid("sessionId", s.SessionId);
    guid("docId", s.DocId);
    member("isNewDoc", s.IsNewDoc ? QStringLiteral("true") : QStringLiteral("false"));
    guid("userId", s.UserId);
    str("userName", s.UserName);
    guid("codeCat", s.CodeCat);
    str("libelleCat", s.LibelleCat);
    member("typeX", QString::number(s.TypeX));
    guid("codeCli", s.CodeCli);
    str("tiersNom", s.TiersNom);
    guid("codePeriode", s.CodePeriode);
    guid("mag", s.Mag);
    guid("magDest", s.MagDest);
    guid("codeReglement", s.CodeReglement);
    str("numFact", s.NumFact);
    str("dateFact", DateToIso(s.DateFact));
    str("savedAt", DateToIso(s.SavedAt));
    member("montantHT", Number(s.MontantHT));
    member("remise", Number(s.Remise));
    member("tva", Number(s.TVA));
    member("timbre", Number(s.Timbre));
    member("ttc", Number(s.TTC));
    member("montantPaye", Number(s.MontantPaye));
    // These sections are JSON themselves but are stored as strings, so their quotes are escaped
    // here and they need a second parse when used, as DocsLies does for the linked documents.
    str("enteteJSON", s.EnteteJSON);
    str("lignesJSON", s.LignesJSON);
    str("sectionsJSON", s.SectionsJSON);
    str("docsLiesJSON", s.DocsLiesJSON);
    guid("catFactDest", s.CatFactDest);
    str("appVersion", s.AppVersion);
    str("machineName", s.MachineName);
    out += '}';
}

QString TDocRecoverySnapshot::ToJSON() const {
    QByteArray out;
    AppendSnapshotJson(out, *this);
    return QString::fromLatin1(out);
}

// False means the text is not JSON or not an object, while a malformed GUID or date inside a valid
// object raises. The record is built in a local and assigned at the end, so out keeps its value in
// both cases.
bool TDocRecoverySnapshot::TryFromJSON(const QString &AJSONStr, const QString &AFilePath,
                                       TDocRecoverySnapshot &out) {
    TJsonValue o;
    try {
        o = Json::Parse(AJSONStr);
    } catch (const EJsonError &) {
        return false; // not JSON at all: the caller decides what an unreadable text means
    }
    if (!o.is_object())
        return false;
    TDocRecoverySnapshot s;
    s.FilePath = AFilePath;
    s.DatabaseKey = StringMember(o, "databaseKey");
    s.SessionId = GuidMember(o, "sessionId");
    s.DocId = GuidMember(o, "docId");
    const auto isNew = o.find("isNewDoc");
    // Only a JSON true marks a new document; a missing member or another type means an existing
    // one, which is then opened by its DocId.
    s.IsNewDoc = isNew != o.end() && isNew->is_boolean() && isNew->get<bool>();
    s.UserId = GuidMember(o, "userId");
    s.UserName = StringMember(o, "userName");
    s.CodeCat = GuidMember(o, "codeCat");
    s.LibelleCat = StringMember(o, "libelleCat");
    s.TypeX = Json::GetInt(o, QStringLiteral("typeX"));
    s.CodeCli = GuidMember(o, "codeCli");
    s.TiersNom = StringMember(o, "tiersNom");
    s.CodePeriode = GuidMember(o, "codePeriode");
    s.Mag = GuidMember(o, "mag");
    s.MagDest = GuidMember(o, "magDest");
    s.CodeReglement = GuidMember(o, "codeReglement");
    s.NumFact = StringMember(o, "numFact");
    s.DateFact = DateMember(o, "dateFact");
    s.SavedAt = DateMember(o, "savedAt");
    s.MontantHT = NumberMember(o, "montantHT");
    s.Remise = NumberMember(o, "remise");
    s.TVA = NumberMember(o, "tva");
    s.Timbre = NumberMember(o, "timbre");
    s.TTC = NumberMember(o, "ttc");
    s.MontantPaye = NumberMember(o, "montantPaye");
    s.EnteteJSON = StringMember(o, "enteteJSON");
    s.LignesJSON = StringMember(o, "lignesJSON");
    s.SectionsJSON = StringMember(o, "sectionsJSON");
    s.DocsLiesJSON = StringMember(o, "docsLiesJSON");
    s.CatFactDest = GuidMember(o, "catFactDest");
    s.AppVersion = StringMember(o, "appVersion");
    s.MachineName = StringMember(o, "machineName");
    out = s;
    return true;
}

// Text that is no JSON object gives a blank record carrying just the path, so callers who must
// notice it should use TryFromJSON. A malformed GUID or date still raises from here.
TDocRecoverySnapshot TDocRecoverySnapshot::FromJSON(const QString &AJSONStr, const QString &AFilePath) {
    TDocRecoverySnapshot s;
    if (!TryFromJSON(AJSONStr, AFilePath, s))
        s.FilePath = AFilePath;
    return s;
}

// The copy's own label wins; the table serves copies without one. TypeX counts from 1, so its
// value 3 reads entry 2, "Facture d'Achat", and the order of the entries must not change. A number
// outside the table, 0 for example, gives "Document (0)".
QString TDocRecoverySnapshot::GetDocTypeLibelle() const {
    static const char *const Libelles[] = {"Facture de Vente",     "Avoir sur Vente",
                                           "Facture d'Achat",      "Avoir sur Achat",
                                           "Importation",          "Cession Magasin",
                                           "Cession Inventaire",   "Stock Initial",
                                           "Production",           "Régularisation",
                                           "Composition",          "Solde Initial",
                                           "Règlement Client",     "Règlement Fournisseur",
                                           "Règlement Charges",    "Règlement Employés",
                                           "Trésorerie Initiale",  "Trésorerie",
                                           "Échéancier",           "Fiche de Paie",
                                           "Maintenance",          "Location",
                                           "Raccourci Document",   "Régul. Compte Tiers",
                                           "Régul. Compte Banque", "Réservation / Devis",
                                           "Article Composé",      "Avoir Production",
                                           "Commande Client",      "Commande Fournisseur",
                                           "Bon d'Avarie",         "Avoir Location",
                                           "Ordre de fabrication"};
    if (!LibelleCat.isEmpty())
        return LibelleCat;
    if (TypeX >= 1 && TypeX <= int(std::size(Libelles)))
        return QString::fromUtf8(Libelles[TypeX - 1]);
    return QStringLiteral("Document (%1)").arg(TypeX);
}

// An empty user, period or category in the copy, or a TypeX of 0, matches any context; an empty
// argument has no such effect. The database key is always compared, without regard to case. A new
// document skips the comparison of DocId.
bool TDocRecoverySnapshot::MatchesContext(const QString &ADatabaseKey, const TGUID &AUserId,
                                          const TGUID &ACodePeriode, const TGUID &ACodeCat,
                                          const TGUID &ADocId, int ATypeX) const {
    return DatabaseKey.compare(ADatabaseKey, Qt::CaseInsensitive) == 0 &&
           (UserId.IsEmpty() || UserId == AUserId) &&
           (CodePeriode.IsEmpty() || CodePeriode == ACodePeriode) &&
           (CodeCat.IsEmpty() || CodeCat == ACodeCat) && (TypeX == 0 || TypeX == ATypeX) &&
           (IsNewDoc || DocId == ADocId);
}

// Removes the first opening and the first closing brace, if present, and puts one pair back, so
// both spellings reach the strict check of JsonToGuid. A second brace or an empty text fails there
// and raises EConvertError.
TGUID RecoveryStrToGuid(const QString &AText) {
    QString text = AText;
    const int open = text.indexOf(QLatin1Char('{'));
    if (open >= 0)
        text.remove(open, 1);
    const int close = text.indexOf(QLatin1Char('}'));
    if (close >= 0)
        text.remove(close, 1);
    return JsonToGuid(QLatin1Char('{') + text + QLatin1Char('}'));
}
