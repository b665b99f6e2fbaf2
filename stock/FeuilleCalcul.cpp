#include "stock/FeuilleCalcul.h"

#include "platform/Exception.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStringDecoder>
#include <QtCore/QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <unzip.h>

int TFeuilleCalcul::ColCount() const {
    int n = 0;
    for (const QStringList &l : Lignes)
        n = std::max(n, int(l.size()));
    return n;
}

QString TFeuilleCalcul::Texte(int ARow, int ACol) const {
    if (ARow < 0 || ARow >= Lignes.size() || ACol < 0)
        return QString();
    const QStringList &l = Lignes.at(ARow);
    return ACol < l.size() ? l.at(ACol) : QString();
}

namespace {

[[noreturn]] void Illisible(const QString &AFichier, const QString &ARaison) {
    throw Exception(QStringLiteral("Impossible de lire le fichier \"") + AFichier + QStringLiteral("\" : ") +
                    ARaison);
}

void Placer(TFeuilleCalcul &AFeuille, int ARow, int ACol, const QString &AText) {
    if (ARow < 0 || ACol < 0)
        return;
    while (AFeuille.Lignes.size() <= ARow)
        AFeuille.Lignes.append(QStringList());
    QStringList &l = AFeuille.Lignes[ARow];
    while (l.size() <= ACol)
        l.append(QString());
    l[ACol] = AText;
}

// A number as a spreadsheet shows it by default: no exponent for ordinary values, no trailing zeros.
QString TexteNombre(double AValue) {
    if (std::isfinite(AValue) && AValue == std::floor(AValue) && std::fabs(AValue) < 1e15)
        return QString::number(qint64(AValue));
    return QString::number(AValue, 'g', 15);
}

// ---- xlsx

// What a part of the workbook may inflate to: far above any mapping sheet, far below what would
// take the machine down.
constexpr qsizetype MaxPartie = 256 * 1024 * 1024;

// The parts of a workbook, read with minizip: the same library the xlsx writer of the grid
// export loads, so that the two never disagree on whose zip functions run.
class TClasseur {
public:
    TClasseur(const QString &AFichier) : FFichier(AFichier) {
        FZip = unzOpen64(QFile::encodeName(AFichier).constData());
        if (!FZip)
            Illisible(AFichier, QStringLiteral("ce n'est pas un classeur xlsx"));
    }
    ~TClasseur() { unzClose(FZip); }
    TClasseur(const TClasseur &) = delete;
    TClasseur &operator=(const TClasseur &) = delete;

    QByteArray Partie(const QString &AName, bool AObligatoire) {
        if (unzLocateFile(FZip, AName.toUtf8().constData(), 1) != UNZ_OK) {
            if (AObligatoire)
                Illisible(FFichier, QStringLiteral("la partie \"") + AName + QStringLiteral("\" manque"));
            return QByteArray();
        }
        if (unzOpenCurrentFile(FZip) != UNZ_OK)
            Illisible(FFichier, QStringLiteral("la partie \"") + AName + QStringLiteral("\" ne s'ouvre pas"));
        QByteArray data;
        char tampon[65536];
        int lus = 0;
        while ((lus = unzReadCurrentFile(FZip, tampon, sizeof tampon)) > 0) {
            if (data.size() + lus > MaxPartie) {
                unzCloseCurrentFile(FZip);
                Illisible(FFichier, QStringLiteral("la partie \"") + AName +
                                        QStringLiteral("\" dépasse 256 Mo une fois décompressée"));
            }
            data.append(tampon, lus);
        }
        const int fin = unzCloseCurrentFile(FZip);
        if (lus < 0 || fin != UNZ_OK)
            Illisible(FFichier, QStringLiteral("la partie \"") + AName + QStringLiteral("\" est endommagée"));
        return data;
    }

private:
    QString FFichier;
    unzFile FZip;
};

// The last cell a sheet may hold, XFD1048576: a reference past it is a damaged or hostile file,
// and honouring it would ask for gigabytes of empty cells.
constexpr int MaxLignes = 1048576;
constexpr int MaxColonnes = 16384;

// "B12" → row 11, column 1. Columns are ASCII letters; a reference past the last cell gives a
// row or column past the limits (the caller refuses it), never an overflow.
bool Reference(QStringView ARef, int &ARow, int &ACol) {
    int col = 0;
    qsizetype i = 0;
    for (; i < ARef.size(); ++i) {
        const char16_t ch = ARef[i].unicode();
        const char16_t up = ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
        if (up < u'A' || up > u'Z')
            break;
        col = std::min(col * 26 + (up - u'A' + 1), MaxColonnes + 1);
    }
    bool ok = false;
    const qlonglong row = ARef.mid(i).toLongLong(&ok);
    if (col == 0 || !ok || row < 1)
        return false;
    ARow = int(std::min<qlonglong>(row, MaxLignes + 1)) - 1;
    ACol = col - 1;
    return true;
}

QString CheminPartie(const QString &ATarget) {
    if (ATarget.startsWith(QLatin1Char('/')))
        return ATarget.mid(1);
    return QStringLiteral("xl/") + ATarget;
}

// Text of a shared-string item or an inline string: every <t> inside, runs included.
QString TexteChaine(QXmlStreamReader &x, QStringView AFin) {
    QString t;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"t")
            t += x.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (x.isStartElement() && (x.name() == u"rPh"))
            x.skipCurrentElement(); // phonetic hints are not part of the text
        else if (x.isEndElement() && x.name() == AFin)
            break;
    }
    return t;
}

} // namespace

TFeuilleCalcul LireFeuilleXlsx(const QString &AFichier) {
    TClasseur zip(AFichier);

    // The workbook lists its sheets; the view names the active one.
    const QByteArray workbook = zip.Partie(QStringLiteral("xl/workbook.xml"), true);
    QStringList idsFeuilles;
    int actif = 0;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"workbookView")
                actif = x.attributes().value(QStringLiteral("activeTab")).toInt();
            else if (x.name() == u"sheet")
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == u"id")
                        idsFeuilles.append(a.value().toString());
        }
        if (x.hasError())
            Illisible(AFichier, x.errorString());
    }
    if (idsFeuilles.isEmpty())
        Illisible(AFichier, QStringLiteral("le classeur n'a aucune feuille"));
    if (actif < 0 || actif >= idsFeuilles.size())
        actif = 0;

    QString cheminFeuille;
    {
        QXmlStreamReader x(zip.Partie(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship" &&
                x.attributes().value(QStringLiteral("Id")) == idsFeuilles.at(actif))
                cheminFeuille = CheminPartie(x.attributes().value(QStringLiteral("Target")).toString());
        }
    }
    if (cheminFeuille.isEmpty())
        Illisible(AFichier, QStringLiteral("la feuille active est introuvable"));

    QStringList partagees;
    {
        QXmlStreamReader x(zip.Partie(QStringLiteral("xl/sharedStrings.xml"), false));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si")
                partagees.append(TexteChaine(x, u"si"));
        }
    }

    return LireFeuilleXlsxXml(zip.Partie(cheminFeuille, true), partagees, AFichier);
}

TFeuilleCalcul LireFeuilleXlsxXml(const QByteArray &AFeuille, const QStringList &APartagees,
                                  const QString &AFichier) {
    const QStringList &partagees = APartagees;
    TFeuilleCalcul feuille;
    QXmlStreamReader x(AFeuille);
    int ligne = -1;
    int colonne = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            const qlonglong r = x.attributes().value(QStringLiteral("r")).toLongLong();
            if (r > MaxLignes)
                Illisible(AFichier, QStringLiteral("la ligne %1 dépasse la dernière ligne d'une feuille (%2)")
                                        .arg(r)
                                        .arg(MaxLignes));
            ligne = r > 0 ? int(r) - 1 : ligne + 1;
            colonne = -1;
        } else if (x.name() == u"c") {
            const QXmlStreamAttributes at = x.attributes();
            int r = ligne;
            int c = colonne + 1;
            if (at.hasAttribute(QStringLiteral("r")))
                Reference(at.value(QStringLiteral("r")), r, c);
            if (r >= MaxLignes || c >= MaxColonnes)
                Illisible(AFichier, QStringLiteral(
                                        "la cellule « %1 » dépasse la dernière cellule d'une feuille (XFD%2)")
                                        .arg(at.hasAttribute(QStringLiteral("r"))
                                                 ? at.value(QStringLiteral("r")).toString().left(40)
                                                 : QStringLiteral("%1:%2").arg(r + 1).arg(c + 1))
                                        .arg(MaxLignes));
            colonne = c;
            const QString type = at.value(QStringLiteral("t")).toString();
            QString valeur;
            bool aValeur = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == u"c")
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"v") {
                    valeur = x.readElementText();
                    aValeur = true;
                } else if (x.name() == u"is") {
                    valeur = TexteChaine(x, u"is");
                    aValeur = true;
                }
            }
            if (!aValeur)
                continue;
            QString texte;
            if (type == u"s") {
                const int i = valeur.toInt();
                texte = i >= 0 && i < partagees.size() ? partagees.at(i) : QString();
            } else if (type == u"b") {
                texte = valeur == u"1" ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
            } else if (type.isEmpty() || type == u"n") {
                bool ok = false;
                const double d = valeur.toDouble(&ok);
                texte = ok ? TexteNombre(d) : valeur;
            } else {
                texte = valeur; // str, inlineStr, e
            }
            Placer(feuille, r, c, texte);
        }
    }
    if (x.hasError())
        Illisible(AFichier, x.errorString());
    return feuille;
}

TFeuilleCalcul LireFeuilleXls(const QString &AFichier) {
    const void *h = nullptr;
    const QByteArray chemin = QFile::encodeName(AFichier);
    if (freexl_open(chemin.constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        Illisible(AFichier, QStringLiteral("ce n'est pas un classeur xls lisible"));
    }
    // The handle is closed on every way out.
    struct TFermeture {
        const void *h;
        ~TFermeture() { freexl_close(h); }
    } fermeture{h};
    unsigned int lignes = 0;
    unsigned short colonnes = 0;
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &lignes, &colonnes) != FREEXL_OK)
        Illisible(AFichier, QStringLiteral("la première feuille est illisible"));
    TFeuilleCalcul feuille;
    for (unsigned int r = 0; r < lignes; ++r) {
        QStringList l;
        for (unsigned short c = 0; c < colonnes; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                l.append(QString());
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                l.append(QString::number(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                l.append(TexteNombre(v.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                l.append(QString::fromUtf8(v.value.text_value));
                break;
            default:
                l.append(QString());
            }
        }
        feuille.Lignes.append(l);
    }
    return feuille;
}

TFeuilleCalcul LireFeuilleCsv(const QString &AFichier) {
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly))
        Illisible(AFichier, f.errorString());
    return LireTexteCsv(f.readAll());
}

TFeuilleCalcul LireTexteCsv(const QByteArray &data) {
    QString texte;
    if (data.startsWith("\xEF\xBB\xBF")) {
        texte = QString::fromUtf8(data.mid(3));
    } else {
        // Files saved by older tools come in the Windows code page rather than UTF-8; Latin-1
        // reads its accented letters the same.
        QStringDecoder utf8(QStringDecoder::Utf8);
        texte = utf8.decode(data);
        if (utf8.hasError())
            texte = QString::fromLatin1(data);
    }
    // The separator is the one of ";", tab and "," that the first line uses most.
    const QString premiere = texte.section(QLatin1Char('\n'), 0, 0);
    QChar sep = QLatin1Char(';');
    int plus = -1;
    for (QChar s : {QChar(QLatin1Char(';')), QChar(QLatin1Char('\t')), QChar(QLatin1Char(','))})
        if (const int n = int(premiere.count(s)); n > plus) {
            plus = n;
            sep = s;
        }
    TFeuilleCalcul feuille;
    QStringList ligne;
    QString cellule;
    bool guillemets = false;
    bool quelqueChose = false;
    for (int i = 0; i < texte.size(); ++i) {
        const QChar ch = texte.at(i);
        if (guillemets) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < texte.size() && texte.at(i + 1) == QLatin1Char('"')) {
                    cellule += ch;
                    ++i;
                } else {
                    guillemets = false;
                }
            } else {
                cellule += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && cellule.isEmpty()) {
            guillemets = true;
            quelqueChose = true;
        } else if (ch == sep) {
            ligne.append(cellule);
            cellule.clear();
            quelqueChose = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < texte.size() && texte.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ligne.append(cellule);
            feuille.Lignes.append(ligne);
            ligne.clear();
            cellule.clear();
            quelqueChose = false;
        } else {
            cellule += ch;
            quelqueChose = true;
        }
    }
    if (quelqueChose || !cellule.isEmpty()) {
        ligne.append(cellule);
        feuille.Lignes.append(ligne);
    }
    return feuille;
}

TFeuilleCalcul LireFeuilleCalcul(const QString &AFichier) {
    const QString ext = QFileInfo(AFichier).suffix().toLower();
    if (!QFileInfo::exists(AFichier))
        Illisible(AFichier, QStringLiteral("le fichier n'existe pas"));
    if (ext == u"xlsx")
        return LireFeuilleXlsx(AFichier);
    if (ext == u"xls")
        return LireFeuilleXls(AFichier);
    if (ext == u"csv")
        return LireFeuilleCsv(AFichier);
    Illisible(AFichier, QStringLiteral("seuls les fichiers xlsx, xls et csv sont lus"));
}
