/*
 * Turns a Tkv7ImporterCsv into a script text and back, and keeps such scripts in files or in the
 * KVIMPORTERCSV table. Writing goes straight from the importer to text through TEcrivainScript.
 * Reading takes two steps: one of two readers, chosen by the first bytes, builds a neutral
 * TObjetFlux tree, then ScrAppliquer checks that tree and copies it into the importer. The file
 * and table functions wrap these two directions, so both stores hold the same bytes. Unreadable
 * content raises through ScriptIllisible before the importer is changed.
 */
#include "exchange/Kv7ImporterCsvScript.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "exchange/Kv7ImporterCsv.h"
#include "platform/Exception.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

const char *const FiltreFichiersPim = "Fichier paramètres importation des données (*.pim)";

namespace {

// ---------------------------------------------------------------------------------------------
// The streamed form of a component, as both forms read it: properties and child components.

struct TProprieteFlux;

// Tells which member of TValeurFlux carries the value. Both readers map their own syntax to these
// kinds, so the code that fills the importer need not know which form was read.
enum class TSorteFlux { Nul, Entier, Reel, Texte, Ident, Booleen, Ensemble, Liste, Collection, Binaire };

// One value of the tree. Just the member matching Sorte is filled; the others keep their defaults,
// so Booleen read from a value of another kind gives false.
struct TValeurFlux {
    TSorteFlux Sorte = TSorteFlux::Nul;
    qint64 Entier = 0;
    double Reel = 0;
    QString Texte; // a string, or an identifier
    bool Booleen = false;
    QStringList Ensemble;
    std::vector<TValeurFlux> Liste;
    // One property list per collection item. A value holds properties and a property holds a
    // value, hence the forward declaration of TProprieteFlux; std::vector accepts the incomplete
    // type here.
    std::vector<std::vector<TProprieteFlux>> Items;
    QByteArray Binaire;
};

struct TProprieteFlux {
    QString Nom;
    TValeurFlux Valeur;
};

// A component as read. Nom stays empty when the script gives a class alone. Child objects have to
// be parsed too, since the end of the parent comes after them.
struct TObjetFlux {
    QString Nom;
    QString Classe;
    std::vector<TProprieteFlux> Proprietes;
    std::vector<TObjetFlux> Enfants;
};

// Being noreturn, it can close a function that must return a value, as in ScrTexte, with no dummy
// return after it.
[[noreturn]] void ScriptIllisible(const QString &ADetail) {
    throw Exception(QStringLiteral("Script d'importation illisible : ") + ADetail);
}

// ---------------------------------------------------------------------------------------------
// Text form: writer

const char *const NomsRoles[] = {"Upd_Insert", "Upd_Update", "Upd_Locate",
                                 "Upd_InsUpd", "Upd_Key",    "Upd_Proc"};
// Longest piece of a string, in UTF-16 units, put on one line by TEcrivainScript::Chaine. The
// reader has no such limit, so another value would still load the scripts already stored.
constexpr int LongueurRun = 64;

// Encodes a string as quoted runs and #codes, one code per UTF-16 unit: l'été becomes
// 'l'#39#233't'#233. The result is pure ASCII, so it reads the same as Latin-1 or UTF-8. A quote
// is written as #39 and not doubled.
QByteArray ScrEncoderTexte(QStringView s) {
    if (s.isEmpty())
        return QByteArrayLiteral("''");
    QByteArray r;
    // True while a quoted run is open. It must be closed before a #code and reopened after it,
    // otherwise the code would be read as plain characters of the run.
    bool cite = false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == u'\'' || u < 32 || u > 127) {
            if (cite) {
                r += '\'';
                cite = false;
            }
            r += '#' + QByteArray::number(u);
        } else {
            if (!cite) {
                r += '\'';
                cite = true;
            }
            r += char(u);
        }
    }
    // A string that ends on a #code has its run closed already; a second quote here would open a
    // run with no end.
    if (cite)
        r += '\'';
    return r;
}

// Builds the text form line by line in FOut. The caller gives each line's level and must open and
// close the objects, lists and items itself.
class TEcrivainScript {
public:
    void Ligne(int ANiveau, const QByteArray &ATexte) {
        FOut += QByteArray(2 * ANiveau, ' ') + ATexte + "\r\n";
    }
    // A string longer than a run begins on the next line, one level deeper, cut into runs.
    void Chaine(int ANiveau, const char *ANom, const QString &AValeur) {
        // A string of exactly 64 units stays on the line of its name. One of 130 units leaves the
        // name alone on its line, followed by pieces of 64, 64 and 2.
        const QByteArray tete = QByteArray(ANom) + " = ";
        if (AValeur.size() <= LongueurRun) {
            Ligne(ANiveau, tete + ScrEncoderTexte(AValeur));
            return;
        }
        Ligne(ANiveau, tete);
        for (qsizetype i = 0; i < AValeur.size(); i += LongueurRun) {
            // Every piece but the last gets a "+", which is what tells the reader to go on with
            // the same string on the next line. A surrogate pair cut between two pieces comes back
            // whole, as the reader appends unit after unit.
            const bool dernier = i + LongueurRun >= AValeur.size();
            Ligne(ANiveau + 1,
                  ScrEncoderTexte(QStringView(AValeur).mid(i, LongueurRun)) + (dernier ? "" : " +"));
        }
    }
    // Writes a field's value in a syntax that gives its kind back on reading. Types with no case
    // of their own, dates for instance, are written as their text and so come back as strings.
    void Valeur(int ANiveau, const char *ANom, const QVariant &AValeur) {
        const QByteArray tete = QByteArray(ANom) + " = ";
        switch (AValeur.typeId()) {
        case QMetaType::Bool:
            Ligne(ANiveau, tete + (AValeur.toBool() ? "True" : "False"));
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            Ligne(ANiveau, tete + QByteArray::number(AValeur.toLongLong()));
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            // 17 significant digits are enough for a double to be read back unchanged. A whole
            // number such as 5 would come out as "5" and be read back as an integer, so ".0" is
            // added; "1e+20" is already recognisable by its exponent.
            QByteArray n = QByteArray::number(AValeur.toDouble(), 'g', 17);
            if (!n.contains('.') && !n.contains('e') && !n.contains("inf") && !n.contains("nan"))
                n += ".0";
            Ligne(ANiveau, tete + n.toUpper());
            return;
        }
        default:
            Chaine(ANiveau, ANom, AValeur.toString());
        }
    }
    QByteArray FOut;
};

// ---------------------------------------------------------------------------------------------
// Text form: reader

class TLecteurTexte {
public:
    // The text is decoded once, so FPos counts UTF-16 units and the positions quoted in the
    // messages are counted from the start of that decoded text.
    explicit TLecteurTexte(const QByteArray &ATexte) : FTexte(QString::fromUtf8(ATexte)) {}

    // Reads one object and refuses whatever but blanks follows its "end", so that two scripts put
    // together or a damaged tail are not half loaded.
    TObjetFlux Lire() {
        TObjetFlux o = Objet();
        Blancs();
        if (FPos < FTexte.size())
            ScriptIllisible(QStringLiteral("texte après la fin de l'objet"));
        return o;
    }

private:
    void Blancs() {
        while (FPos < FTexte.size() && FTexte[FPos].isSpace())
            ++FPos;
    }
    // Skips blanks and looks at the next character without consuming it. At the end of the text it
    // gives a null QChar, which equals none of the delimiters tested, so Attendre then raises
    // instead of reading past the end.
    QChar Suivant() {
        Blancs();
        return FPos < FTexte.size() ? FTexte[FPos] : QChar();
    }
    // The dot belongs to a word, so that "ProcSql.Strings" and "Datafact.IbFacturation" are each
    // read as one name.
    static bool EstIdent(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }
    QString Ident() {
        Blancs();
        const qsizetype debut = FPos;
        while (FPos < FTexte.size() && EstIdent(FTexte[FPos]))
            ++FPos;
        // Raising on an empty word also ends the loops that call Ident: at the end of a cut text
        // they fail here instead of turning for ever.
        if (FPos == debut)
            ScriptIllisible(QStringLiteral("nom attendu à la position %1").arg(FPos));
        return FTexte.mid(debut, FPos - debut);
    }
    void Attendre(QChar c) {
        if (Suivant() != c)
            ScriptIllisible(QStringLiteral("« %1 » attendu à la position %2").arg(c).arg(FPos));
        ++FPos;
    }
    // Quoted runs and #codes side by side, runs joined by "+" across lines.
    QString Chaine() {
        QString r;
        for (;;) {
            Blancs();
            bool lu = false;
            // Pieces must touch each other to belong together: no blank is skipped inside this
            // loop. Two strings on successive lines without "+" are therefore two strings, which
            // is how the lines of ProcSql stay apart in their list.
            while (FPos < FTexte.size() && (FTexte[FPos] == u'\'' || FTexte[FPos] == u'#')) {
                lu = true;
                if (FTexte[FPos] == u'#') {
                    ++FPos;
                    const qsizetype debut = FPos;
                    while (FPos < FTexte.size() && FTexte[FPos].isDigit())
                        ++FPos;
                    bool ok = false;
                    const uint code = FTexte.mid(debut, FPos - debut).toUInt(&ok);
                    // A code stands for one UTF-16 unit, hence the bound 0xFFFF; a character
                    // beyond it is given as two codes. toUInt also fails on a "#" without digits.
                    if (!ok || code > 0xFFFF)
                        ScriptIllisible(
                            QStringLiteral("code de caractère invalide à la position %1").arg(debut));
                    r += QChar(char16_t(code));
                } else {
                    ++FPos;
                    for (;;) {
                        if (FPos >= FTexte.size())
                            ScriptIllisible(QStringLiteral("chaîne non terminée"));
                        if (FTexte[FPos] == u'\'') {
                            // A doubled quote inside a run stands for one quote. The test on the
                            // following character comes first, otherwise the run would end at the
                            // first of the two.
                            if (FPos + 1 < FTexte.size() && FTexte[FPos + 1] == u'\'') {
                                r += u'\'';
                                FPos += 2;
                                continue;
                            }
                            ++FPos;
                            break;
                        }
                        r += FTexte[FPos++];
                    }
                }
            }
            if (!lu)
                ScriptIllisible(QStringLiteral("chaîne attendue à la position %1").arg(FPos));
            // Without a "+" the string is over. Suivant has moved past blanks by then, which does
            // no harm as each caller skips them anyway.
            if (Suivant() != u'+')
                return r;
            ++FPos;
        }
    }
    TValeurFlux Valeur() {
        TValeurFlux v;
        // The first character alone decides the kind of value. Whatever opens with no known sign
        // is taken as a word: a boolean, nil or null, or an identifier.
        const QChar c = Suivant();
        if (c == u'\'' || c == u'#') {
            v.Sorte = TSorteFlux::Texte;
            v.Texte = Chaine();
        } else if (c == u'[') {
            ++FPos;
            v.Sorte = TSorteFlux::Ensemble;
            // Accepts [], [a] and [a, b]. After a name, either a comma or the closing bracket must
            // follow; the bracket is left for the loop test.
            while (Suivant() != u']') {
                v.Ensemble << Ident();
                if (Suivant() == u',')
                    ++FPos;
                else if (Suivant() != u']')
                    ScriptIllisible(QStringLiteral("« ] » attendu à la position %1").arg(FPos));
            }
            ++FPos;
        } else if (c == u'(') {
            ++FPos;
            v.Sorte = TSorteFlux::Liste;
            while (Suivant() != u')') {
                if (FPos >= FTexte.size())
                    ScriptIllisible(QStringLiteral("« ) » attendu"));
                // Elements follow each other with no separator, each read as a full value, so
                // lists can be nested.
                v.Liste.push_back(Valeur());
            }
            ++FPos;
        } else if (c == u'<') {
            ++FPos;
            v.Sorte = TSorteFlux::Collection;
            while (Suivant() != u'>') {
                if (Ident().compare(QLatin1String("item"), Qt::CaseInsensitive) != 0)
                    ScriptIllisible(QStringLiteral("« item » attendu à la position %1").arg(FPos));
                if (Suivant() == u'[') { // the item's order, not kept
                    ++FPos;
                    Ident();
                    Attendre(u']');
                }
                std::vector<TProprieteFlux> props;
                // An item's properties run up to the word "end", which thus can't be a property
                // name. In "end>" the word stops before ">", leaving the sign to close the
                // collection.
                for (;;) {
                    const QString nom = Ident();
                    if (nom.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
                        break;
                    Attendre(u'=');
                    props.push_back({nom, Valeur()});
                }
                v.Items.push_back(std::move(props));
            }
            ++FPos;
        } else if (c == u'{') {
            ++FPos;
            // The bytes are hexadecimal digits up to the next brace, possibly spread over several
            // lines, hence the removal of blanks before decoding.
            const qsizetype fin = FTexte.indexOf(u'}', FPos);
            if (fin < 0)
                ScriptIllisible(QStringLiteral("« } » attendu"));
            QString hex = FTexte.mid(FPos, fin - FPos);
            hex.remove(QRegularExpression(QStringLiteral("\\s")));
            v.Sorte = TSorteFlux::Binaire;
            v.Binaire = QByteArray::fromHex(hex.toLatin1());
            FPos = fin + 1;
        } else if (c == u'-' || c == u'+' || c.isDigit()) {
            // The first character is consumed at once, so looking back at FPos - 1 below stays
            // inside the number. A sign is accepted after e or E alone: 1.5E+3 is one number.
            // Letters are taken in too, so that 12abc fails as a whole instead of being read as 12
            // and a stray word.
            const qsizetype debut = FPos++;
            while (FPos < FTexte.size() && (FTexte[FPos].isLetterOrNumber() || FTexte[FPos] == u'.' ||
                                            ((FTexte[FPos] == u'-' || FTexte[FPos] == u'+') &&
                                             (FTexte[FPos - 1] == u'e' || FTexte[FPos - 1] == u'E'))))
                ++FPos;
            const QString n = FTexte.mid(debut, FPos - debut);
            bool ok = false;
            // A point or an exponent makes a real, the counterpart of the ".0" added by the
            // writer: 5.0 comes back as a real and 5 as an integer.
            if (n.contains(u'.') || n.contains(u'e', Qt::CaseInsensitive)) {
                v.Sorte = TSorteFlux::Reel;
                v.Reel = n.toDouble(&ok);
            } else {
                v.Sorte = TSorteFlux::Entier;
                v.Entier = n.toLongLong(&ok);
            }
            if (!ok)
                ScriptIllisible(QStringLiteral("nombre invalide : ") + n);
        } else {
            const QString id = Ident();
            if (id.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                id.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                v.Sorte = TSorteFlux::Booleen;
                v.Booleen = id.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            } else if (id.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0 ||
                       id.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) {
                v.Sorte = TSorteFlux::Nul;
            } else {
                v.Sorte = TSorteFlux::Ident;
                v.Texte = id;
            }
        }
        return v;
    }
    // The three words that open an object are treated alike: an inherited or inline object is read
    // as a plain one.
    static bool EstDebutObjet(const QString &AMot) {
        return AMot.compare(QLatin1String("object"), Qt::CaseInsensitive) == 0 ||
               AMot.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0 ||
               AMot.compare(QLatin1String("inline"), Qt::CaseInsensitive) == 0;
    }
    TObjetFlux Objet() {
        if (!EstDebutObjet(Ident()))
            ScriptIllisible(QStringLiteral("« object » attendu au début"));
        TObjetFlux o;
        // A name that is no plain word (blanks, control characters, other letters) comes quoted.
        const QChar c = Suivant();
        if (c == u'\'' || c == u'#') {
            o.Nom = Chaine();
            Attendre(u':');
            o.Classe = Ident();
        } else {
            // The word may be a name or the class; the colon that follows decides. "object Imp:
            // Tkv7ImporterCsv" has both, "object Tkv7ImporterCsv" has a class and leaves the name
            // empty.
            const QString premier = Ident();
            if (Suivant() == u':') {
                ++FPos;
                o.Nom = premier;
                o.Classe = Ident();
            } else {
                o.Classe = premier;
            }
        }
        if (Suivant() == u'[') { // the position among the owner's children, not kept
            ++FPos;
            Ident();
            Attendre(u']');
        }
        for (;;) {
            // The position is taken after the blanks and before the word, so that a word opening a
            // child can be given back: Objet reads that word itself.
            const qsizetype avant = (Blancs(), FPos);
            const QString mot = Ident();
            if (mot.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
                return o;
            if (EstDebutObjet(mot)) {
                FPos = avant;
                o.Enfants.push_back(Objet());
                continue;
            }
            Attendre(u'=');
            o.Proprietes.push_back({mot, Valeur()});
        }
    }

    QString FTexte;
    qsizetype FPos = 0;
};

// ---------------------------------------------------------------------------------------------
// Binary form: reader

class TLecteurBinaire {
public:
    // Keeps a reference to the bytes, not a copy: they must outlive the reader. LireImporterCsv
    // meets this by reading within the same expression.
    explicit TLecteurBinaire(const QByteArray &AData) : FData(AData) {}

    TObjetFlux Lire() {
        if (!FData.startsWith("TPF0"))
            ScriptIllisible(QStringLiteral("signature TPF0 absente"));
        FPos = 4;
        return Objet();
    }

private:
    // Checks that n bytes remain before each access, so a cut file raises instead of being read
    // past its end. n must not be negative; Octets tests that for lengths that come from the data.
    void Besoin(qsizetype n) const {
        if (FPos + n > FData.size())
            ScriptIllisible(QStringLiteral("fin de données inattendue"));
    }
    quint8 Octet() {
        Besoin(1);
        return quint8(FData[FPos++]);
    }
    quint8 Regarder() const {
        Besoin(1);
        return quint8(FData[FPos]);
    }
    // Reads a little-endian number whatever the machine's own order. The copy by memcpy is needed
    // because a value can start at an odd address in the stream.
    template <typename T> T Nombre() {
        Besoin(sizeof(T));
        T v;
        std::memcpy(&v, FData.constData() + FPos, sizeof(T));
        FPos += qsizetype(sizeof(T));
        return qFromLittleEndian(v);
    }
    QByteArray Octets(qsizetype n) {
        if (n < 0)
            ScriptIllisible(QStringLiteral("longueur négative"));
        Besoin(n);
        const QByteArray r = FData.mid(FPos, n);
        FPos += n;
        return r;
    }
    // A short string: one length byte, then that many characters. An empty one is just a zero
    // byte, which the format also uses to end property lists and sets.
    QString Court() { return QString::fromLatin1(Octets(Octet())); }
    // The platform's 10-byte extended real.
    double Etendu() {
        // The mantissa has 64 bits with its leading 1 written out, and the exponent is biased by
        // 16383. For 2.5 the exponent is 16384 and the mantissa 1.25 × 2^63; scaling by 16384 -
        // 16383 - 63 = -62 gives 1.25 × 2 = 2.5. Precision beyond a double's 53 bits is rounded
        // off.
        const quint64 mantisse = Nombre<quint64>();
        const quint16 exp = Nombre<quint16>();
        if (mantisse == 0)
            return 0;
        const double v = std::ldexp(double(mantisse), int(exp & 0x7FFF) - 16383 - 63);
        return (exp & 0x8000) ? -v : v;
    }
    // Reads one type byte, then the value in that type's layout. An unknown type has to raise: its
    // length isn't known, so what follows could not be found.
    TValeurFlux Valeur() {
        TValeurFlux v;
        const quint8 sorte = Octet();
        switch (sorte) {
        case 0:  // null
        case 13: // nil
            break;
        case 1: // list
            v.Sorte = TSorteFlux::Liste;
            // The list ends at a zero byte, which is looked at first and consumed after the loop.
            // Left in place, it would be taken for the start of the next element or property.
            while (Regarder() != 0)
                v.Liste.push_back(Valeur());
            Octet();
            break;
        case 2:
            v.Sorte = TSorteFlux::Entier;
            // One signed byte: 0xFF is -1, not 255.
            v.Entier = qint8(Octet());
            break;
        case 3:
            v.Sorte = TSorteFlux::Entier;
            v.Entier = Nombre<qint16>();
            break;
        case 4:
            v.Sorte = TSorteFlux::Entier;
            v.Entier = Nombre<qint32>();
            break;
        case 19:
            v.Sorte = TSorteFlux::Entier;
            v.Entier = Nombre<qint64>();
            break;
        case 5:
            v.Sorte = TSorteFlux::Reel;
            v.Reel = Etendu();
            break;
        case 15: {
            v.Sorte = TSorteFlux::Reel;
            // The bits are read as an integer, to put the bytes in order, and then copied into the
            // float. A plain conversion would turn the bit pattern into a number.
            const quint32 bits = Nombre<quint32>();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v.Reel = f;
            break;
        }
        case 17: // date
        case 21: {
            v.Sorte = TSorteFlux::Reel;
            const quint64 bits = Nombre<quint64>();
            std::memcpy(&v.Reel, &bits, sizeof v.Reel);
            break;
        }
        case 16: // currency: 4 decimals fixed
            v.Sorte = TSorteFlux::Reel;
            // The stored integer counts ten-thousandths: 12345 gives 1.2345.
            v.Reel = double(Nombre<qint64>()) / 10000.0;
            break;
        case 6:
            v.Sorte = TSorteFlux::Texte;
            v.Texte = QString::fromLatin1(Octets(Octet()));
            break;
        case 12:
            v.Sorte = TSorteFlux::Texte;
            v.Texte = QString::fromLatin1(Octets(Nombre<qint32>()));
            break;
        case 20:
            v.Sorte = TSorteFlux::Texte;
            v.Texte = QString::fromUtf8(Octets(Nombre<qint32>()));
            break;
        case 18: {
            const qint32 n = Nombre<qint32>();
            // The length counts characters of two bytes and is widened before it is doubled.
            // Octets comes before the resize, so a negative or too large length raises before
            // memory is taken for the text.
            const QByteArray b = Octets(qsizetype(n) * 2);
            v.Sorte = TSorteFlux::Texte;
            v.Texte.resize(n);
            for (qint32 i = 0; i < n; ++i)
                v.Texte[i] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
            break;
        }
        case 7:
            v.Sorte = TSorteFlux::Ident;
            v.Texte = Court();
            // A boolean may be stored as a word too; it is turned into the same kind as types 8
            // and 9, so that flags are read alike in every form.
            if (v.Texte.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                v.Texte.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                v.Sorte = TSorteFlux::Booleen;
                v.Booleen = v.Texte.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            }
            break;
        case 8:
        case 9:
            v.Sorte = TSorteFlux::Booleen;
            v.Booleen = sorte == 9;
            break;
        case 10:
            v.Sorte = TSorteFlux::Binaire;
            v.Binaire = Octets(Nombre<qint32>());
            break;
        case 11:
            v.Sorte = TSorteFlux::Ensemble;
            // Names follow each other up to an empty one, so an empty set is a single zero byte.
            for (QString n = Court(); !n.isEmpty(); n = Court())
                v.Ensemble << n;
            break;
        case 14:
            v.Sorte = TSorteFlux::Collection;
            while (Regarder() != 0) {
                // An item may be preceded by an integer, recognised by its type byte (2, 3 or 4).
                // It must be read to reach the byte 1 that opens the item's properties.
                if (Regarder() == 2 || Regarder() == 3 || Regarder() == 4)
                    Valeur(); // the item's order, not kept
                if (Octet() != 1)
                    ScriptIllisible(QStringLiteral("élément de collection invalide"));
                v.Items.push_back(Proprietes());
            }
            Octet();
            break;
        default:
            ScriptIllisible(QStringLiteral("type de valeur inconnu (%1)").arg(sorte));
        }
        return v;
    }
    // Pairs of name and value up to an empty name, whose zero byte is consumed here. Used for
    // objects as well as for collection items.
    std::vector<TProprieteFlux> Proprietes() {
        std::vector<TProprieteFlux> r;
        for (QString nom = Court(); !nom.isEmpty(); nom = Court())
            r.push_back({nom, Valeur()});
        return r;
    }
    TObjetFlux Objet() {
        // An optional prefix byte with its four high bits set comes before the class name.
        // Otherwise the byte is the length of that name and must stay unread for Court. The low
        // bits are flags; 0x02 announces a value that has to be skipped.
        if ((Regarder() & 0xF0) == 0xF0) {
            const quint8 drapeaux = Octet() & 0x0F;
            if (drapeaux & 0x02) // the position among the owner's children
                Valeur();
        }
        // The class comes before the name here, the reverse of the text form. The properties end
        // with their own zero byte, and a second one ends the children, even when there are none.
        TObjetFlux o;
        o.Classe = Court();
        o.Nom = Court();
        o.Proprietes = Proprietes();
        while (Regarder() != 0)
            o.Enfants.push_back(Objet());
        Octet();
        return o;
    }

    const QByteArray &FData;
    qsizetype FPos = 0;
};

// ---------------------------------------------------------------------------------------------
// The streamed form into an importer

QString ScrTexte(const TValeurFlux &v, const QString &ANom) {
    // Words without quotes are accepted as text, and null as the empty string. Other kinds raise
    // with the property's name, so a number is not silently turned into text.
    if (v.Sorte == TSorteFlux::Texte || v.Sorte == TSorteFlux::Ident)
        return v.Texte;
    if (v.Sorte == TSorteFlux::Nul)
        return {};
    ScriptIllisible(QStringLiteral("texte attendu pour ") + ANom);
}

// Names are compared without regard to case, so "updkind" in a script is read as UpdKInd.
bool ScrEgal(const QString &a, const char *b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QVariant ScrVariant(const TValeurFlux &v) {
    switch (v.Sorte) {
    case TSorteFlux::Entier:
        // Gives back an int when the number fits and a 64-bit integer otherwise, since the stream
        // keeps no trace of the original width. Kinds without a case here yield an empty variant.
        return v.Entier >= INT_MIN && v.Entier <= INT_MAX ? QVariant(int(v.Entier)) : QVariant(v.Entier);
    case TSorteFlux::Reel:
        return v.Reel;
    case TSorteFlux::Texte:
    case TSorteFlux::Ident:
        return v.Texte;
    case TSorteFlux::Booleen:
        return v.Booleen;
    default:
        return {};
    }
}

TUpdateKInds ScrRoles(const TValeurFlux &v) {
    if (v.Sorte != TSorteFlux::Ensemble)
        ScriptIllisible(QStringLiteral("ensemble attendu pour UpdKInd"));
    TUpdateKInds k = 0;
    for (const QString &n : v.Ensemble) {
        // The index in NomsRoles is the bit of the role: [Upd_Insert, Upd_Key] gives bits 0 and 4,
        // that is 17. The order of that table must therefore follow the values of TUpdateKInd. A
        // role named twice changes nothing.
        int i = 0;
        while (i < 6 && !ScrEgal(n, NomsRoles[i]))
            ++i;
        if (i == 6)
            ScriptIllisible(QStringLiteral("rôle inconnu : ") + n);
        k |= 1u << unsigned(i);
    }
    return k;
}

// Copies an item's properties into a field, in the order of the script. Names not listed here are
// ignored, so a script with additional properties still loads; a name given twice keeps its last
// value.
void ScrLireChamp(TCollectionField &f, const std::vector<TProprieteFlux> &AProps) {
    for (const TProprieteFlux &p : AProps) {
        const QString &n = p.Nom;
        if (ScrEgal(n, "FieldName"))
            f.FieldName = ScrTexte(p.Valeur, n);
        else if (ScrEgal(n, "Table"))
            f.Table = ScrTexte(p.Valeur, n);
        else if (ScrEgal(n, "UpdKInd"))
            f.SetUpdKInd(ScrRoles(p.Valeur));
        else if (ScrEgal(n, "Title"))
            f.Title = ScrTexte(p.Valeur, n);
        else if (ScrEgal(n, "Reference"))
            f.Reference = ScrTexte(p.Valeur, n);
        else if (ScrEgal(n, "RefTable"))
            f.RefTable = ScrTexte(p.Valeur, n);
        else if (ScrEgal(n, "IsCategorie"))
            f.IsCategorie = p.Valeur.Booleen;
        else if (ScrEgal(n, "Sql"))
            f.Sql = ScrTexte(p.Valeur, n);
        else if (ScrEgal(n, "visible"))
            f.visible = p.Valeur.Booleen;
        else if (ScrEgal(n, "Value")) {
            // A value kept in a script is a constant of every run.
            f.SetValeurBrute(ScrVariant(p.Valeur));
            // Must follow SetValeurBrute, since HasValue is asked about the value just set.
            f.SetConstante(f.HasValue());
        }
    }
}

// Works in two passes: the first converts and checks the properties into locals, the second
// changes the importer. A wrong class, kind or role raises in the first pass and leaves the
// importer as it was.
void ScrAppliquer(Tkv7ImporterCsv &AImp, const TObjetFlux &AObjet) {
    if (AObjet.Classe.compare(QLatin1String("Tkv7ImporterCsv"), Qt::CaseInsensitive) != 0)
        ScriptIllisible(QStringLiteral("classe ") + AObjet.Classe);
    // Everything is read before the importer changes.
    TCollectionFields champs;
    bool avecChamps = false;
    // The optionals tell a property that is absent, for which the importer keeps its own value,
    // from one present but empty, which replaces it.
    std::optional<QStringList> proc;
    std::optional<QString> titre;
    std::optional<int> gauche, haut;
    bool base = false;
    for (const TProprieteFlux &p : AObjet.Proprietes) {
        const QString &n = p.Nom;
        if (ScrEgal(n, "Fields")) {
            if (p.Valeur.Sorte != TSorteFlux::Collection)
                ScriptIllisible(QStringLiteral("collection attendue pour Fields"));
            avecChamps = true;
            for (const auto &item : p.Valeur.Items) {
                TCollectionField &f = *champs.Add();
                ScrLireChamp(f, item);
                if (f.UpdKInd() == 0) // a field without role is refused as its setter refuses it
                    f.SetUpdKInd(0);
            }
        } else if (ScrEgal(n, "ProcSql.Strings")) {
            QStringList l;
            for (const TValeurFlux &v : p.Valeur.Liste)
                l << ScrTexte(v, n);
            proc = l;
        } else if (ScrEgal(n, "Titre")) {
            titre = ScrTexte(p.Valeur, n);
        } else if (ScrEgal(n, "Left")) {
            gauche = int(p.Valeur.Entier);
        } else if (ScrEgal(n, "Top")) {
            haut = int(p.Valeur.Entier);
        } else if (ScrEgal(n, "Database")) {
            // The connection is stored as a fixed word and not as parameters. That word stands for
            // the dossier's connection at the time of loading; another word leaves the importer's
            // connection alone.
            base = ScrEgal(ScrTexte(p.Valeur, n), "Datafact.IbFacturation");
        }
    }
    // A script with "Fields = <>" comes through here with no item and empties the importer's
    // fields, whereas one without the property keeps them.
    if (avecChamps) {
        AImp.ClearData();
        AImp.Fields().Clear();
        for (int i = 0; i < champs.Count(); ++i) {
            TCollectionField *f = AImp.Fields().Add();
            f->Assign(*champs.GetItem(i));
            // The value and the visibility are set after Assign, so that what the script gives is
            // what the field ends up with.
            f->SetValeurBrute(champs.GetItem(i)->Value());
            f->visible = champs.GetItem(i)->visible;
        }
    }
    if (proc)
        AImp.ProcSql() = *proc;
    if (titre)
        AImp.SetTitre(*titre);
    if (gauche)
        AImp.Left = *gauche;
    if (haut)
        AImp.Top = *haut;
    if (base)
        if (TKvPgDataBase *db = TInfoUserDossier::IbFacturation())
            AImp.SetDatabase(db);
    if (!AObjet.Nom.isEmpty() && AImp.objectName() != AObjet.Nom) {
        // A name is taken when another direct child of the same parent has it. Without a parent,
        // any name is free.
        auto pris = [&](const QString &ANom) {
            if (!AImp.parent())
                return false;
            for (QObject *o : AImp.parent()->children())
                if (o != &AImp && o->objectName() == ANom)
                    return true;
            return false;
        };
        QString nom = AObjet.Nom;
        // Tries the script's name first and then adds a counter: with Imp and Imp_1 taken, the
        // importer becomes Imp_2.
        for (int i = 1; pris(nom); ++i)
            nom = AObjet.Nom + u'_' + QString::number(i);
        AImp.setObjectName(nom);
    }
}

// The importer's own connection comes first, then the dossier's. It raises when there is neither,
// so callers can use the result without testing it.
TKvPgDataBase *ScrConnexion(const Tkv7ImporterCsv &AImp) {
    TKvPgDataBase *db = AImp.Database() ? AImp.Database() : TInfoUserDossier::IbFacturation();
    if (!db)
        throw Exception(
            QStringLiteral("Erreur interne : aucune connexion au dossier pour les scripts d'importation"));
    return db;
}

// The chooser of a stored script.
class TFoChoixScriptImporterCsv : public QDialog {
public:
    TFoChoixScriptImporterCsv(QWidget *AOwner, const QStringList &ATitres) : QDialog(AOwner) {
        setObjectName(QStringLiteral("FoChoixScriptImporterCsv"));
        setWindowTitle(QStringLiteral("Choix d'script de paramètres"));
        setSizeGripEnabled(true);
        auto *l = new QVBoxLayout(this);
        FListe = new QListWidget(this);
        FListe->setObjectName(QStringLiteral("lstScripts"));
        FListe->addItems(ATitres);
        // The first title is selected at once, so "Ok" pressed straight away gives a choice.
        // ChoisirScriptImporterCsv doesn't open the dialog on an empty list.
        FListe->setCurrentRow(0);
        l->addWidget(FListe);
        auto *boutons = new QHBoxLayout;
        boutons->addStretch();
        auto *annuler = new QPushButton(QStringLiteral("Annuler"), this);
        annuler->setObjectName(QStringLiteral("btAnnuler"));
        auto *ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setObjectName(QStringLiteral("btOk"));
        ok->setDefault(true);
        boutons->addWidget(annuler);
        boutons->addWidget(ok);
        l->addLayout(boutons);
        connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        resize(410, 465);
        // Centres the dialog on the free area of the main screen. It has to come after resize, as
        // the rectangle is built from size().
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            QRect r(QPoint(), size());
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QString Choisi() const { return FListe->currentItem() ? FListe->currentItem()->text() : QString(); }

private:
    QListWidget *FListe;
};

} // namespace

// ---------------------------------------------------------------------------------------------

QByteArray ImporterCsvVersTexte(const Tkv7ImporterCsv &AImporter) {
    TEcrivainScript w;
    const QByteArray classe("Tkv7ImporterCsv");
    const QString nom = AImporter.objectName();
    // A name made of ASCII letters, digits and "_" is written bare; another one goes through
    // ScrEncoderTexte, and the reader knows it by its leading quote or "#". all_of is true for an
    // empty name, which the test below handles first by writing the class alone.
    const bool mot = std::all_of(nom.cbegin(), nom.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
    w.Ligne(0, "object " +
                   (nom.isEmpty() ? classe : (mot ? nom.toLatin1() : ScrEncoderTexte(nom)) + ": " + classe));
    // Records that a connection is set, not which one: ScrAppliquer puts the dossier's in its
    // place on loading.
    if (AImporter.Database())
        w.Ligne(1, "Database = Datafact.IbFacturation");
    if (!AImporter.ProcSql().isEmpty()) {
        w.Ligne(1, "ProcSql.Strings = (");
        const QStringList &l = AImporter.ProcSql();
        // Each statement line is one list element on a line of its own, whatever its length:
        // cutting it as Chaine does would need "+" signs. The closing bracket goes on the last
        // element's line.
        for (qsizetype i = 0; i < l.size(); ++i)
            w.Ligne(2, ScrEncoderTexte(l[i]) + (i + 1 == l.size() ? ")" : ""));
    }
    if (!AImporter.Titre().isEmpty())
        w.Chaine(1, "Titre", AImporter.Titre());
    if (!nom.isEmpty()) {
        w.Ligne(1, "Left = " + QByteArray::number(AImporter.Left));
        w.Ligne(1, "Top = " + QByteArray::number(AImporter.Top));
    }
    const TCollectionFields &champs = AImporter.Fields();
    // The empty collection is written out, because without it a load would keep the fields the
    // importer already has.
    if (champs.Count() == 0) {
        w.Ligne(1, "Fields = <>");
    } else {
        w.Ligne(1, "Fields = <");
        for (int i = 0; i < champs.Count(); ++i) {
            const TCollectionField &f = *champs.GetItem(i);
            w.Ligne(2, "item");
            if (!f.FieldName.isEmpty())
                w.Chaine(3, "FieldName", f.FieldName);
            if (!f.Table.isEmpty())
                w.Chaine(3, "Table", f.Table);
            // Bit r of the roles is written as the r-th name of NomsRoles, the inverse of
            // ScrRoles: 17 gives [Upd_Insert, Upd_Key].
            QByteArrayList roles;
            for (int r = 0; r < 6; ++r)
                if (AUnRole(f.UpdKInd(), TUpdateKInd(r)))
                    roles << NomsRoles[r];
            // Written without condition, unlike the item's other properties: a field loaded
            // without roles goes to SetUpdKInd(0) in ScrAppliquer.
            w.Ligne(3, "UpdKInd = [" + roles.join(", ") + "]");
            if (!f.Title.isEmpty())
                w.Chaine(3, "Title", f.Title);
            if (!f.Reference.isEmpty())
                w.Chaine(3, "Reference", f.Reference);
            if (!f.RefTable.isEmpty())
                w.Chaine(3, "RefTable", f.RefTable);
            if (f.IsCategorie)
                w.Ligne(3, "IsCategorie = True");
            if (!f.Sql.isEmpty())
                w.Chaine(3, "Sql", f.Sql);
            if (f.HasValue())
                w.Valeur(3, "Value", f.Value());
            if (!f.visible)
                w.Ligne(3, "visible = False");
            w.Ligne(2, i + 1 == champs.Count() ? "end>" : "end");
        }
    }
    w.Ligne(0, "end");
    return w.FOut;
}

// Chooses the reader by the four-byte signature of the binary form; anything else is taken as
// text. Writing produces text, so a binary script loaded and saved again changes form.
void LireImporterCsv(Tkv7ImporterCsv &AImporter, const QByteArray &AContenu) {
    if (AContenu.startsWith("TPF0"))
        ScrAppliquer(AImporter, TLecteurBinaire(AContenu).Lire());
    else
        ScrAppliquer(AImporter, TLecteurTexte(AContenu).Lire());
}

void SauverImporterCsvFichier(const Tkv7ImporterCsv &AImporter, const QString &AFichier) {
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves the previous script in place. The tests are chained in that order: commit isn't
    // reached after a failed open or write.
    QSaveFile f(AFichier);
    if (!f.open(QIODevice::WriteOnly) || f.write(ImporterCsvVersTexte(AImporter)) < 0 || !f.commit())
        throw Exception(QStringLiteral("Impossible d'écrire le fichier ") + AFichier + QStringLiteral(" : ") +
                        f.errorString());
}

// Raises when the file can't be opened or its content can't be read as a script. The title is the
// one in the script, if it has one; the file's name plays no part.
void ChargerImporterCsvFichier(Tkv7ImporterCsv &AImporter, const QString &AFichier) {
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Impossible de lire le fichier ") + AFichier + QStringLiteral(" : ") +
                        f.errorString());
    LireImporterCsv(AImporter, f.readAll());
}

// The title is the key: saving under an existing one replaces its content and change date, while
// the user columns keep what the first insert gave them. PostgreSQL needs a unique index on TITRE
// for this "on conflict".
void SauverImporterCsvBase(const Tkv7ImporterCsv &AImporter) {
    auto q = TKvPgSql::CreateWrite(
        ScrConnexion(AImporter),
        QStringLiteral(
            "insert into KVIMPORTERCSV (TITRE, CONTENU, IDUSER, iduser_id) values (:TITRE, :CONTENU, 0, "
            "public.get_current_user_id()) on conflict (TITRE) do update set CONTENU = EXCLUDED.CONTENU, "
            "DATEMODIF = CURRENT_TIMESTAMP"));
    q->Params().ParamByName(QStringLiteral("TITRE"))->SetAsString(AImporter.Titre());
    q->Params().ParamByName(QStringLiteral("CONTENU"))->SetAsBytes(ImporterCsvVersTexte(AImporter));
    q->Execute();
}

// Returns false when the title has no row or its content is null or empty, the importer being
// unchanged then. Content that can't be read raises instead.
bool ChargerImporterCsvBase(Tkv7ImporterCsv &AImporter, const QString &ATitre) {
    auto q = TKvPgSql::CreateRead(ScrConnexion(AImporter),
                                  QStringLiteral("select contenu from KVIMPORTERCSV where titre = :titre"));
    q->Params().ParamByName(QStringLiteral("titre"))->SetAsString(ATitre);
    q->Execute();
    if (q->RecordCount() == 0 || q->AsIsNull(0, 0))
        return false;
    QByteArray contenu;
    {
        // The buffer writes into contenu and lives in its own block, so it is closed and gone
        // before the bytes are used.
        QBuffer b(&contenu);
        b.open(QIODevice::WriteOnly);
        q->ReadBlobToStream(0, &b, 0);
    }
    if (contenu.isEmpty())
        return false;
    LireImporterCsv(AImporter, contenu);
    // Comes after the load so that the title of the row wins over the one inside the script.
    // Saving again then updates the same row.
    AImporter.SetTitre(ATitre);
    return true;
}

// Returns false when no script is stored or the dialog is cancelled; the importer is untouched in
// both cases. The titles come sorted from the database and are shown in that order.
bool ChoisirScriptImporterCsv(Tkv7ImporterCsv &AImporter, QWidget *AOwner) {
    auto q = TKvPgSql::CreateRead(ScrConnexion(AImporter),
                                  QStringLiteral("select titre from KVIMPORTERCSV order by titre"));
    q->Execute();
    QStringList titres;
    for (int i = 0; i < q->RecordCount(); ++i)
        titres << q->AsString(0, i);
    if (titres.isEmpty())
        return false;
    TFoChoixScriptImporterCsv dlg(AOwner, titres);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!dlg.Choisi().isEmpty())
        ChargerImporterCsvBase(AImporter, dlg.Choisi());
    return true;
}
