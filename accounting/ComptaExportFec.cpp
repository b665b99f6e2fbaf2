#include "accounting/ComptaExportFec.h"

#include "platform/Exception.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 18> FecColonnes = {
    "JournalCode", "JournalLib",  "EcritureNum", "EcritureDate", "CompteNum",     "CompteLib",
    "CompAuxNum",  "CompAuxLib",  "PieceRef",    "PieceDate",    "EcritureLib",   "Debit",
    "Credit",      "EcritureLet", "DateLet",     "ValidDate",    "Montantdevise", "Idevise"};
constexpr int FecColonneDebit = 11;
constexpr int FecColonneCredit = 12;

QString FecTexteIllisible() {
    return QStringLiteral("Impossible de lire les données d'export comptable.");
}

[[noreturn]] void FecIllisible() {
    throw Exception(FecTexteIllisible());
}

void FecAjouterUtf8(std::string &AOut, uint32_t ACode) {
    if (ACode < 0x80) {
        AOut.push_back(char(ACode));
    } else if (ACode < 0x800) {
        AOut.push_back(char(0xC0 | (ACode >> 6)));
        AOut.push_back(char(0x80 | (ACode & 0x3F)));
    } else if (ACode < 0x10000) {
        AOut.push_back(char(0xE0 | (ACode >> 12)));
        AOut.push_back(char(0x80 | ((ACode >> 6) & 0x3F)));
        AOut.push_back(char(0x80 | (ACode & 0x3F)));
    } else {
        AOut.push_back(char(0xF0 | (ACode >> 18)));
        AOut.push_back(char(0x80 | ((ACode >> 12) & 0x3F)));
        AOut.push_back(char(0x80 | ((ACode >> 6) & 0x3F)));
        AOut.push_back(char(0x80 | (ACode & 0x3F)));
    }
}

// A reader of the answer's JSON text that hands over the scalar values it meets as the bytes of
// their text (a string decoded, a number, true or false as written) and skips what it is not
// asked for.
class TFecLecteur {
public:
    TFecLecteur(const char *ATexte, qsizetype ATaille) : p(ATexte), fin(ATexte + ATaille) {}

    void Blancs() {
        while (p < fin && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    bool Voir(char c) {
        Blancs();
        return p < fin && *p == c;
    }
    void Attendre(char c) {
        Blancs();
        if (p >= fin || *p != c)
            FecIllisible();
        ++p;
    }
    bool Fini() {
        Blancs();
        return p >= fin;
    }

    // A string, its opening quote next; decoded and appended to AOut.
    void Chaine(std::string &AOut) {
        Attendre('"');
        for (;;) {
            const char *debut = p;
            while (p < fin && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
                ++p;
            AOut.append(debut, size_t(p - debut));
            if (p >= fin)
                FecIllisible();
            if (*p == '"') {
                ++p;
                return;
            }
            if (*p != '\\')
                FecIllisible(); // a raw control character
            if (++p >= fin)
                FecIllisible();
            switch (*p++) {
            case '"':
                AOut.push_back('"');
                break;
            case '\\':
                AOut.push_back('\\');
                break;
            case '/':
                AOut.push_back('/');
                break;
            case 'b':
                AOut.push_back('\b');
                break;
            case 'f':
                AOut.push_back('\f');
                break;
            case 'n':
                AOut.push_back('\n');
                break;
            case 'r':
                AOut.push_back('\r');
                break;
            case 't':
                AOut.push_back('\t');
                break;
            case 'u': {
                uint32_t code = Hex4();
                if (code >= 0xD800 && code < 0xDC00) {
                    if (fin - p < 6 || p[0] != '\\' || p[1] != 'u')
                        FecIllisible();
                    p += 2;
                    const uint32_t bas = Hex4();
                    if (bas < 0xDC00 || bas >= 0xE000)
                        FecIllisible();
                    code = 0x10000 + ((code - 0xD800) << 10) + (bas - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    FecIllisible();
                }
                FecAjouterUtf8(AOut, code);
                break;
            }
            default:
                FecIllisible();
            }
        }
    }

    // A value: a scalar's text goes to AOut (null gives nothing); an object or an array is read
    // and gives nothing. False for null.
    bool Valeur(std::string &AOut) {
        Blancs();
        if (p >= fin)
            FecIllisible();
        switch (*p) {
        case '"':
            Chaine(AOut);
            return true;
        case '{':
        case '[':
            Sauter();
            return true;
        case 't':
            return Mot("true", AOut);
        case 'f':
            return Mot("false", AOut);
        case 'n':
            Mot("null", AOut);
            AOut.clear();
            return false;
        default:
            Nombre(AOut);
            return true;
        }
    }

    // Reads a value without keeping it.
    void Sauter() {
        Blancs();
        if (p >= fin)
            FecIllisible();
        if (*p == '{') {
            ++p;
            if (Voir('}')) {
                ++p;
                return;
            }
            for (;;) {
                FTampon.clear();
                Chaine(FTampon);
                Attendre(':');
                Sauter();
                if (Voir(',')) {
                    ++p;
                    continue;
                }
                Attendre('}');
                return;
            }
        }
        if (*p == '[') {
            ++p;
            if (Voir(']')) {
                ++p;
                return;
            }
            for (;;) {
                Sauter();
                if (Voir(',')) {
                    ++p;
                    continue;
                }
                Attendre(']');
                return;
            }
        }
        FTampon.clear();
        Valeur(FTampon);
    }

    const char *p;
    const char *fin;

private:
    uint32_t Hex4() {
        if (fin - p < 4)
            FecIllisible();
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= uint32_t(c - 'A' + 10);
            else
                FecIllisible();
        }
        return v;
    }
    bool Mot(const char *AMot, std::string &AOut) {
        const size_t n = std::strlen(AMot);
        if (size_t(fin - p) < n || std::memcmp(p, AMot, n) != 0)
            FecIllisible();
        AOut.append(p, n);
        p += n;
        return true;
    }
    void Nombre(std::string &AOut) {
        const char *debut = p;
        if (p < fin && *p == '-')
            ++p;
        const char *chiffres = p;
        while (p < fin &&
               ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-'))
            ++p;
        if (p == chiffres || !(*chiffres >= '0' && *chiffres <= '9'))
            FecIllisible();
        AOut.append(debut, size_t(p - debut));
    }

    std::string FTampon;
};

// Writes one field: cleaned (CR, LF, TAB to blanks), quoted unless the separator is TAB.
void FecEcrireChamp(QByteArray &AOut, const std::string &AValeur, const std::string &ASeparateur,
                    bool AGuillemets) {
    bool quoter = false;
    if (AGuillemets) {
        quoter = AValeur.find('"') != std::string::npos ||
                 (!ASeparateur.empty() && AValeur.find(ASeparateur) != std::string::npos);
        // A separator made of CR, LF or TAB disappears with the cleaning.
    }
    if (quoter)
        AOut.append('"');
    for (const char c : AValeur) {
        if (c == '\r' || c == '\n' || c == '\t')
            AOut.append(' ');
        else if (c == '"' && quoter)
            AOut.append("\"\"", 2);
        else
            AOut.append(c);
    }
    if (quoter)
        AOut.append('"');
}

int FecIndexColonne(std::string_view ACle, int AAttendu) {
    if (AAttendu >= 0 && AAttendu < int(FecColonnes.size()) && FecColonnes[size_t(AAttendu)] == ACle)
        return AAttendu;
    for (size_t i = 0; i < FecColonnes.size(); ++i)
        if (FecColonnes[i] == ACle)
            return int(i);
    return -1;
}

} // namespace

namespace ComptaExportFec {

const QStringList &Colonnes() {
    static const QStringList colonnes = [] {
        QStringList r;
        for (std::string_view c : FecColonnes)
            r << QString::fromLatin1(c.data(), qsizetype(c.size()));
        return r;
    }();
    return colonnes;
}

QString NettoyerChamp(const QString &AChamp, QChar ASeparateur) {
    QByteArray out;
    FecEcrireChamp(out, AChamp.toStdString(), QString(ASeparateur).toStdString(),
                   ASeparateur != QLatin1Char('\t'));
    return QString::fromUtf8(out);
}

QString NomFichierSur(const QString &ANom) {
    QString r;
    r.reserve(ANom.size());
    for (const QChar c : ANom)
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control)
            r.append(c);
    return r;
}

TContenu Construire(const char *ATexte, qsizetype ATaille, bool ACsv, QChar ASeparateur) {
    const QChar separateur = ACsv ? ASeparateur : QLatin1Char('\t');
    const std::string sep = QString(separateur).toStdString();
    const bool guillemets = separateur != QLatin1Char('\t');
    TContenu c;
    c.Octets.reserve(ATaille / 2 + 1024);
    if (ACsv)
        c.Octets.append("\xEF\xBB\xBF", 3);
    // The header: the names as they are.
    for (size_t i = 0; i < FecColonnes.size(); ++i) {
        if (i)
            c.Octets.append(sep.data(), qsizetype(sep.size()));
        c.Octets.append(FecColonnes[i].data(), qsizetype(FecColonnes[i].size()));
    }
    c.Octets.append("\r\n", 2);
    const qsizetype enTete = c.Octets.size();

    TFecLecteur l(ATexte, ATaille);
    if (!l.Voir('{'))
        FecIllisible();
    l.Attendre('{');
    std::array<std::string, FecColonnes.size()> champs;
    std::string cle, valeur;
    const auto lireScalaire = [&](QString &ADest, bool *ANonNul) {
        valeur.clear();
        const bool nonNul = l.Valeur(valeur);
        ADest = QString::fromUtf8(valeur.data(), qsizetype(valeur.size()));
        if (ANonNul)
            *ANonNul = nonNul;
    };
    bool premier = true;
    while (!l.Voir('}')) {
        if (!premier)
            l.Attendre(',');
        premier = false;
        cle.clear();
        l.Chaine(cle);
        l.Attendre(':');
        if (cle == "lignes") {
            // Only the last "lignes" counts, as with any repeated member: the lines written for
            // an earlier one go with their count, whatever the last one holds.
            c.NombreLignes = 0;
            c.Octets.truncate(enTete);
            if (!l.Voir('[')) {
                l.Sauter();
                continue;
            }
            l.Attendre('[');
            bool premiereLigne = true;
            while (!l.Voir(']')) {
                if (!premiereLigne)
                    l.Attendre(',');
                premiereLigne = false;
                if (!l.Voir('{'))
                    throw Exception(QStringLiteral("Ligne %1 de l'export comptable invalide : un objet est "
                                                   "attendu.")
                                        .arg(c.NombreLignes + 1));
                l.Attendre('{');
                for (std::string &s : champs)
                    s.clear();
                int attendu = 0;
                bool premierChamp = true;
                while (!l.Voir('}')) {
                    if (!premierChamp)
                        l.Attendre(',');
                    premierChamp = false;
                    cle.clear();
                    l.Chaine(cle);
                    l.Attendre(':');
                    const int i = FecIndexColonne(cle, attendu);
                    if (i < 0) {
                        l.Sauter();
                        continue;
                    }
                    attendu = i + 1;
                    std::string &champ = champs[size_t(i)];
                    champ.clear();
                    l.Valeur(champ);
                }
                l.Attendre('}');
                for (size_t i = 0; i < champs.size(); ++i) {
                    if (i)
                        c.Octets.append(sep.data(), qsizetype(sep.size()));
                    if (ACsv && (int(i) == FecColonneDebit || int(i) == FecColonneCredit))
                        for (char &ch : champs[i])
                            if (ch == '.')
                                ch = ',';
                    FecEcrireChamp(c.Octets, champs[i], sep, guillemets);
                }
                c.Octets.append("\r\n", 2);
                ++c.NombreLignes;
            }
            l.Attendre(']');
        } else if (cle == "entreprise_nif") {
            lireScalaire(c.Nif, nullptr);
        } else if (cle == "date_cloture") {
            lireScalaire(c.DateCloture, &c.AvecDateCloture);
        } else if (cle == "total_debit") {
            lireScalaire(c.TotalDebit, nullptr);
        } else if (cle == "total_credit") {
            lireScalaire(c.TotalCredit, nullptr);
        } else {
            l.Sauter();
        }
    }
    l.Attendre('}');
    if (!l.Fini())
        FecIllisible();
    return c;
}

} // namespace ComptaExportFec
