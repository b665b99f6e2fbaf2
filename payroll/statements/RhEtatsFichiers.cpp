/*
 * Turns the rows of an HR statement into delimited text and writes it to disk, and interprets the
 * three texts typed for a final settlement. For e-filing, a statement number selects a header and
 * a parallel list of column names. LignesTeledeclaration resolves those names against an
 * ISourceEtatRh and formats each cell by its nature. The resulting lines can go to
 * EcrireFichierRh, which has ContenuFichierRh encode them before it touches the disk. Nothing is
 * kept between calls except constant column lists, so the functions can be called in any order.
 */
#include "payroll/statements/RhEtatsFichiers.h"

#include "data/KvPgBinary.h"
#include "payroll/logic/SaisiePaie.h"
#include "platform/FileErrors.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <cmath>

namespace RhEtats {

namespace {

// The field separator of every statement file.
constexpr QChar RhFichSeparateur = QLatin1Char(';');

QString RhFichMoisAAAAMM(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(QStringLiteral("yyyyMM"));
}

// Padded to four digits so that the year field and the file names keep a fixed width: year 987
// gives "0987".
QString RhFichAnnee(TDateTime ADate) {
    return QString::number(DateTime::ToQDate(ADate).year()).rightJustified(4, QLatin1Char('0'));
}

// Never returns, so callers need no branch after it. Both texts go through a single two-argument
// arg() call, so a "%2" inside a file name is left as it is and not replaced by the reason.
[[noreturn]] void RhFichEchec(const QString &ANom, const QString &ARaison) {
    throw EFCreateError(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                            .arg(QDir::toNativeSeparators(ANom), ARaison));
}

} // namespace

// The nature decides how a cell is written later: a Numeric 1500 becomes "1500.00" while an Int4
// 1500 stays "1500". Both timestamp types count as dates, so their time of day is not written. A
// type not listed here is handled as text.
TNatureValeurRh NatureTypePg(unsigned AOid) {
    switch (AOid) {
    case PgOid::Int2:
    case PgOid::Int4:
    case PgOid::Int8:
        return TNatureValeurRh::Entier;
    case PgOid::Float4:
    case PgOid::Float8:
    case PgOid::Numeric:
        return TNatureValeurRh::Decimal;
    case PgOid::Date:
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        return TNatureValeurRh::Date;
    default:
        return TNatureValeurRh::Texte;
    }
}

// The switches below pass through this function first, which is why their default branch is the
// DAC: -1 and 4 both come back as 0. The range test relies on teDAC and teDAS being the first and
// last values of the enum.
int TypeEtatValide(int AType) {
    return AType >= teDAC && AType <= teDAS ? AType : teDAC;
}

QString ValeurTeledeclaration(const QVariant &AValeur, TNatureValeurRh ANature) {
    if (AValeur.isNull() || !AValeur.isValid())
        return QString();
    switch (ANature) {
    // QString::number ignores the locale, so the decimal separator is a point and there is no
    // thousands separator: 1234.5 gives "1234.50" and -0.004 gives "0.00".
    case TNatureValeurRh::Decimal: {
        const double v = AValeur.toDouble();
        // No "-0.00" for an amount that rounds to nothing.
        return QString::number(std::fabs(v) < 0.005 ? 0.0 : v, 'f', 2);
    }
    case TNatureValeurRh::Entier:
        return QString::number(AValeur.toLongLong());
    // The cell is read as a TDateTime number, not as a formatted text. A value that yields no
    // valid date leaves the field empty.
    case TNatureValeurRh::Date: {
        // The administration reads its own day order whatever the user's regional formats.
        const QDate d = DateTime::ToQDate(AValeur.toDouble());
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case TNatureValeurRh::Texte:
        break;
    }
    // Each forbidden character is replaced by one space, so "12;Rue A" becomes "12 Rue A" and
    // still counts as one field.
    QString t = AValeur.toString().trimmed();
    // A separator or a line break inside a value would shift the fields or split the record.
    for (QChar &c : t)
        if (c == RhFichSeparateur || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return t;
}

QString ChampTableur(const QString &ATexte, TNatureValeurRh ANature) {
    QString t = ATexte;
    // Only text cells get the apostrophe; a negative amount such as -12.50 has another nature and
    // stays a number. The text =1+1 becomes "'=1+1" with its quotes.
    if (ANature == TNatureValeurRh::Texte && !t.isEmpty() && QStringLiteral("=+-@").contains(t.at(0)))
        t.prepend(QLatin1Char('\''));
    // Quotes are doubled before the outer pair is added, otherwise the enclosing quotes would be
    // doubled as well.
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Each heading must stay at the same position as its column in ColonnesTeledeclaration. The two
// lists are matched by order alone, since the names can differ: N_ADHERENT heads the values of
// EMPLOYEUR_ADHERENT.
QString EnteteTeledeclaration(int AType) {
    switch (TypeEtatValide(AType)) {
    case teIRG:
        return QStringLiteral(
            "NIF_EMPLOYEUR;ANNEE;MATRICULE;NOM;PRENOM;N_SS;ADRESSE;QUALITE;DATE_ENTREE;"
            "DATE_SORTIE;SITUATION;ENFANTS;BRUT;COTISABLE;CNAS_SALARIE;IMPOSABLE;IRG_RETENU;NET");
    case teDAS:
        return QStringLiteral("N_ADHERENT;ANNEE;N_SS;NOM;PRENOM;DATE_NAIS;DATE_ENTREE;DATE_SORTIE;J_T1;"
                              "ASSIETTE_T1;J_T2;ASSIETTE_T2;J_T3;ASSIETTE_T3;J_T4;ASSIETTE_T4;TOTAL_JOURS;"
                              "TOTAL_ASSIETTE;PART_SALARIALE;PART_PATRONALE;TOTAL_CNAS");
    case teRegistre:
        return QString();
    default:
        return QStringLiteral(
            "N_ADHERENT;PERIODE;N_SS;NOM;PRENOM;DATE_NAIS;DATE_ENTREE;DATE_SORTIE;JOURS;BRUT;"
            "BASE_COTISABLE;PART_SALARIALE;PART_PATRONALE;TOTAL_CNAS");
    }
}

// The lists are static, so the returned reference stays valid after the call. Adding, removing or
// moving a name here requires the same change in EnteteTeledeclaration; nothing checks that the
// two agree.
const QStringList &ColonnesTeledeclaration(int AType) {
    static const QStringList dac{QStringLiteral("EMPLOYEUR_ADHERENT"),
                                 QString(),
                                 QStringLiteral("NOSS"),
                                 QStringLiteral("NOM"),
                                 QStringLiteral("PRENOM"),
                                 QStringLiteral("DATENAIS"),
                                 QStringLiteral("DATEENTREE"),
                                 QStringLiteral("DATESORTIE"),
                                 QStringLiteral("JOURS_TRAVAILLES"),
                                 QStringLiteral("BRUT"),
                                 QStringLiteral("BASE_COTISABLE"),
                                 QStringLiteral("PART_SALARIALE"),
                                 QStringLiteral("PART_PATRONALE"),
                                 QStringLiteral("TOTAL_COTISATION")};
    static const QStringList das{QStringLiteral("EMPLOYEUR_ADHERENT"),
                                 QString(),
                                 QStringLiteral("NOSS"),
                                 QStringLiteral("NOM"),
                                 QStringLiteral("PRENOM"),
                                 QStringLiteral("DATENAIS"),
                                 QStringLiteral("DATEENTREE"),
                                 QStringLiteral("DATESORTIE"),
                                 QStringLiteral("J_T1"),
                                 QStringLiteral("ASSIETTE_T1"),
                                 QStringLiteral("J_T2"),
                                 QStringLiteral("ASSIETTE_T2"),
                                 QStringLiteral("J_T3"),
                                 QStringLiteral("ASSIETTE_T3"),
                                 QStringLiteral("J_T4"),
                                 QStringLiteral("ASSIETTE_T4"),
                                 QStringLiteral("TOTAL_JOURS"),
                                 QStringLiteral("TOTAL_ASSIETTE"),
                                 QStringLiteral("PART_SALARIALE"),
                                 QStringLiteral("PART_PATRONALE"),
                                 QStringLiteral("TOTAL_COTISATION")};
    // This layout does not follow the order of the other two: MATRICULE takes the third place,
    // NOSS comes after the names, and the employer is identified by EMPLOYEUR_FISCAL.
    static const QStringList irg{QStringLiteral("EMPLOYEUR_FISCAL"),
                                 QString(),
                                 QStringLiteral("MATRICULE"),
                                 QStringLiteral("NOM"),
                                 QStringLiteral("PRENOM"),
                                 QStringLiteral("NOSS"),
                                 QStringLiteral("ADRESSE"),
                                 QStringLiteral("QUALITE"),
                                 QStringLiteral("DATEENTREE"),
                                 QStringLiteral("DATESORTIE"),
                                 QStringLiteral("ETATCIVIL"),
                                 QStringLiteral("ENFANTS"),
                                 QStringLiteral("BRUT"),
                                 QStringLiteral("COTISABLE"),
                                 QStringLiteral("CNAS_SALARIE"),
                                 QStringLiteral("IMPOSABLE"),
                                 QStringLiteral("IRG_RETENU"),
                                 QStringLiteral("NET")};
    // A reference has to be returned even for the register, hence a named empty list and not a
    // temporary.
    static const QStringList aucune;
    switch (TypeEtatValide(AType)) {
    case teIRG:
        return irg;
    case teDAS:
        return das;
    case teRegistre:
        return aucune;
    default:
        return dac;
    }
}

// For a period from March to June 2025, the DAC gives "202503" and the other statements "2025".
QString PeriodeTeledeclaration(int AType, TDateTime ADu, TDateTime AAu) {
    return TypeEtatValide(AType) == teDAC ? RhFichMoisAAAAMM(ADu) : RhFichAnnee(AAu);
}

// The IRG copy is named after the first month, whereas its e-filing file takes the year of the
// last one: March to June 2025 gives IRG_G50_202503.csv here and 301BIS_JIBAYATIC_2025.csv there.
QString NomFichierTableur(int AType, TDateTime ADu, TDateTime AAu) {
    switch (TypeEtatValide(AType)) {
    case teIRG:
        return QStringLiteral("IRG_G50_") + RhFichMoisAAAAMM(ADu) + QStringLiteral(".csv");
    case teRegistre:
        return QStringLiteral("Registre_Personnel_") + RhFichMoisAAAAMM(ADu) + QStringLiteral(".csv");
    case teDAS:
        return QStringLiteral("CNAS_DAS_") + RhFichAnnee(AAu) + QStringLiteral(".csv");
    default:
        return QStringLiteral("CNAS_DAC_") + RhFichMoisAAAAMM(ADu) + QStringLiteral(".csv");
    }
}

QString NomFichierTeledeclaration(int AType, TDateTime ADu, TDateTime AAu) {
    switch (TypeEtatValide(AType)) {
    case teIRG:
        return QStringLiteral("301BIS_JIBAYATIC_") + RhFichAnnee(AAu) + QStringLiteral(".csv");
    case teRegistre:
        return QString();
    case teDAS:
        return QStringLiteral("DAS_CNAS_") + RhFichAnnee(AAu) + QStringLiteral(".csv");
    default:
        return QStringLiteral("DAC_CNAS_") + RhFichMoisAAAAMM(ADu) + QStringLiteral(".csv");
    }
}

QStringList LignesTeledeclaration(int AType, TDateTime ADu, TDateTime AAu, const ISourceEtatRh &ASource) {
    const QStringList &noms = ColonnesTeledeclaration(AType);
    const QString periode = PeriodeTeledeclaration(AType, ADu, AAu);
    // The columns are looked up once; a column the statement does not return gives empty fields.
    std::vector<int> colonnes;
    // Kept parallel to colonnes: entry i of both describes field i. The Texte stored for an index
    // of -1 is only a filler that keeps them aligned and is never used for formatting.
    std::vector<TNatureValeurRh> natures;
    colonnes.reserve(size_t(noms.size()));
    for (const QString &n : noms) {
        const int c = n.isEmpty() ? -1 : ASource.Colonne(n);
        colonnes.push_back(c);
        natures.push_back(c >= 0 ? ASource.Nature(c) : TNatureValeurRh::Texte);
    }
    const int n = ASource.Nombre();
    QStringList lignes;
    lignes.reserve(n + 1);
    lignes << EnteteTeledeclaration(AType);
    QString ligne;
    for (int r = 0; r < n; ++r) {
        ligne.clear();
        for (size_t i = 0; i < colonnes.size(); ++i) {
            // The separator is written before the field is examined, so an empty or absent value
            // still holds its place and the following fields stay under their headings.
            if (i > 0)
                ligne += RhFichSeparateur;
            // The period is tested first because its column index is also -1, like that of a
            // column the source lacks.
            if (noms.at(qsizetype(i)).isEmpty())
                ligne += periode;
            else if (colonnes[i] >= 0)
                ligne += ValeurTeledeclaration(ASource.Valeur(r, colonnes[i]), natures[i]);
        }
        lignes << ligne;
    }
    return lignes;
}

QByteArray ContenuFichierRh(const QStringList &ALignes) {
    // Only a reservation: 3 bytes for the mark and 2 per line end, plus a quarter for letters that
    // take several bytes in UTF-8. Lines "AB" and "C" count 3 + 4 + 3 = 10, which is also their
    // exact size. The array still grows if accents need more.
    qsizetype taille = 3;
    for (const QString &l : ALignes)
        taille += l.size() + 2;
    QByteArray data;
    data.reserve(taille + taille / 4);
    data += QByteArrayLiteral("\xEF\xBB\xBF");
    for (const QString &l : ALignes) {
        data += l.toUtf8();
        data += "\r\n";
    }
    return data;
}

// An existing file is replaced only by commit(). When opening or writing fails, the exception
// destroys the QSaveFile uncommitted, which discards the temporary file and leaves the previous
// one intact.
void EcrireFichierRh(const QString &ANom, const QStringList &ALignes) {
    const QByteArray data = ContenuFichierRh(ALignes);
    // Written under another name and put in place once complete.
    QSaveFile f(ANom);
    if (!f.open(QIODevice::WriteOnly))
        RhFichEchec(ANom, f.errorString());
    // The order matters: a short write skips commit(), so incomplete data never replaces the
    // target.
    if (f.write(data) != data.size() || !f.commit())
        RhFichEchec(ANom, f.errorString());
}

std::optional<TDateTime> MoisStc(const QString &ATexte) {
    return SaisiePaie::LirePremierMois(ATexte);
}

// The comparison is exact after upper-casing: " trentieme " gives TRENTIEME, but the accented
// "trentième" becomes "TRENTIÈME", matches neither word and gives MAX.
QString ModeBaseStc(const QString &ATexte) {
    const QString m = ATexte.trimmed().toUpper();
    if (m == QLatin1String("DOUZIEME") || m == QLatin1String("TRENTIEME"))
        return m;
    return QStringLiteral("MAX");
}

// Blank input is handled before parsing so that "no indemnity" (0) stays distinct from
// "unreadable" (no value). Callers must test the optional itself, since 0 is a valid result.
std::optional<double> IndemniteStc(const QString &ATexte) {
    if (ATexte.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> v = SaisiePaie::LireDecimal(ATexte);
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

} // namespace RhEtats
