/*
 * Finds the JSON library of report models and the folder of their .fr4 templates, decides which
 * entries a profile ticks, and builds the metadata that goes with a template. LireBibliotheque
 * yields the array whose entries RapportCochePourProfil and MetaRapport take one at a time, while
 * PremierDossierRapports picks from a candidate list the folder that CheminRapport joins to a file
 * name. The Cellule functions and CibleCharge turn cell values and labels back into typed values.
 * Unusable input gives an empty or default value, and nothing is kept between calls except the
 * constant column list.
 */
#include "wizards/CommercialAssistantRapports.h"

#include "platform/FormatSettings.h"
#include "platform/JsonFull.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace CommercialAssistant {

namespace {

QString CarU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

TColonneAssistant CarCol(const char *ATitre, TGenreColonne AGenre, int ALargeur, bool AVisible = true) {
    return {CarU(ATitre), AGenre, ALargeur, AVisible, {}};
}

// The bytes of a file or a resource, or nothing when it cannot be read.
bool CarLire(const QString &AChemin, QByteArray &AOctets) {
    if (AChemin.isEmpty())
        return false;
    // QFile opens ":/" resource paths as well, so one reader serves both the resource and the
    // file. AOctets is untouched on failure, and an existing empty file still counts as read.
    QFile f(AChemin);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    AOctets = f.readAll();
    return true;
}

// The a-to-z case folding the wizard compares keys with (accented letters stay as they are).
QString CarMinusculesAZ(const QString &ATexte) {
    QString r = ATexte;
    // A to Z lie 32 below a to z, so 'K' (75) becomes 'k' (107).
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

bool CarDossierAvecModele(const QString &ADossier) {
    const QDir d(ADossier);
    // The name filter ignores case, so a model named X.FR4 counts too; subfolders are not
    // searched.
    return d.exists() &&
           !d.entryList({QStringLiteral("*.fr4")}, QDir::Files | QDir::Readable | QDir::Hidden).isEmpty();
}

} // namespace

const std::vector<TColonneAssistant> &ColonnesRapports() {
    // The order has to follow the ColRap enumerators, which number these same columns from 0.
    // Index has width 0 and is hidden.
    static const std::vector<TColonneAssistant> c = {
        CarCol("Installer", TGenreColonne::Coche, 60),
        CarCol("Classe", TGenreColonne::Etat, 150),
        CarCol("Titre du rapport", TGenreColonne::Texte, 290),
        CarCol("Fichier .fr4", TGenreColonne::Etat, 230),
        CarCol("Document lié", TGenreColonne::Etat, 170),
        CarCol("Fichier", TGenreColonne::Etat, 80),
        CarCol("État base", TGenreColonne::Etat, 95),
        CarCol("Index", TGenreColonne::Entier, 0, false),
    };
    return c;
}

QString TexteDisponible() {
    return CarU("Disponible");
}
QString TexteAbsent() {
    return CarU("Absent");
}
QString TexteDejaInstalle() {
    return CarU("Déjà installé");
}
QString TexteAInstaller() {
    return CarU("À installer");
}

// ---- library

QString RessourceBibliotheque() {
    return QStringLiteral(":/wizards/COMMERCIAL_RAPPORTS_BIBLIO.json");
}

QString FichierSecoursBibliotheque(const QString &ADossierProgramme) {
    return QDir::cleanPath(
        QDir(ADossierProgramme)
            .filePath(QStringLiteral("../RESSOURCES/COMMERCIAL/bibliotheque-rapports.json")));
}

TJsonValue LireBibliotheque(const QString &ARessource, const QString &AFichierSecours) {
    QByteArray octets;
    // The second path is opened only when the first cannot be. Its result needs no test: octets
    // then stays empty and the empty array below is returned.
    if (!CarLire(ARessource, octets))
        CarLire(AFichierSecours, octets);
    if (!octets.isEmpty()) {
        try {
            TJsonValue v = Json::ParseUtf8(octets);
            if (v.is_object()) {
                const auto it = v.find("rapports");
                // The iterator points into v, which ends with this block, so the array leaves as a
                // copy.
                if (it != v.end() && it->is_array())
                    return *it;
            }
        } catch (const EJsonError &) {
            // An unreadable library is an empty one: the grid stays empty and nothing is sent.
        }
    }
    return TJsonValue::array();
}

// ---- folder

QStringList CandidatsDossierRapports(const QString &ADossierProgramme, const QString &AConfigPath) {
    QString programme = ADossierProgramme;
    // Stops at one character so that the root "/" survives. From "/opt/app/bin/" the first two
    // candidates are "/opt/app/RAPPORTS" and "/opt/app/bin/RAPPORTS".
    while (programme.size() > 1 &&
           (programme.endsWith(QLatin1Char('/')) || programme.endsWith(QLatin1Char('\\'))))
        programme.chop(1);
    QStringList r;
    r << QDir::cleanPath(QDir(programme).absoluteFilePath(QStringLiteral("../RAPPORTS")));
    r << QDir::cleanPath(QDir(programme).filePath(QStringLiteral("RAPPORTS")));
    if (!AConfigPath.trimmed().isEmpty())
        r << QDir::cleanPath(QDir(AConfigPath.trimmed()).filePath(QStringLiteral("RAPPORTS")));
    return r;
}

QString PremierDossierRapports(const QStringList &ACandidats) {
    for (const QString &d : ACandidats)
        if (CarDossierAvecModele(d))
            return d;
    // No folder has a template: the first candidate is still given, so the result may hold no
    // template or not exist on disk.
    return ACandidats.isEmpty() ? QString() : ACandidats.front();
}

bool NomFichierRapportSur(const QString &AFichier) {
    const QString f = AFichier.trimmed();
    // The colon rules out drive prefixes such as "C:x.fr4". Two dots are refused anywhere, so
    // "a..b.fr4" fails as well.
    return !f.isEmpty() && !f.contains(QLatin1Char('/')) && !f.contains(QLatin1Char('\\')) &&
           !f.contains(QLatin1Char(':')) && !f.contains(QStringLiteral("..")) && f != QLatin1String(".");
}

QString CheminRapport(const QString &ADossier, const QString &AFichier) {
    const QString d = ADossier.trimmed();
    if (d.isEmpty() || !NomFichierRapportSur(AFichier))
        return QString();
    // QDir::filePath returns an absolute name unchanged, dropping the folder, hence the name test
    // before it. Whether the file exists is not checked here.
    return QDir(d).filePath(AFichier.trimmed());
}

// ---- choosing and sending

bool RapportCochePourProfil(const TJsonValue &ARapport, const QString &ACleProfil, bool ADisponible) {
    if (!ADisponible || !ARapport.is_object())
        return false;
    const QString cle = CarMinusculesAZ(ACleProfil);
    bool liste = false;
    const auto it = ARapport.find("profils");
    if (it != ARapport.end() && it->is_array())
        for (const TJsonValue &p : *it)
            if (p.is_string() && CarMinusculesAZ(Json::FromStd(p.get<std::string>())) == cle) {
                liste = true;
                break;
            }
    // For a report that lists "negoce" and "sur_mesure" with "defaut" false, the key "NEGOCE"
    // gives false and "sur_mesure" gives true. The profile has to be in "profils" in both cases.
    return liste && (Json::GetBool(ARapport, QStringLiteral("defaut")) || cle == QLatin1String("sur_mesure"));
}

TJsonValue MetaRapport(const TJsonValue &ARapport, const QString &ATitre, const TJsonValue *AIds) {
    // The whole entry is copied, so its other members travel along; the title then replaces the
    // library's own.
    TJsonValue meta = ARapport.is_object() ? ARapport : TJsonValue::object();
    meta["titre"] = Json::ToStd(ATitre);
    if (AIds && AIds->is_object())
        for (const char *cle : {"catstock_id", "catcompte_id", "catprix_id", "tresorerie_id", "mag_id"}) {
            const auto it = AIds->find(cle);
            if (it == AIds->end())
                continue;
            // A number such as 12 becomes the text "12". A null, missing or blank id is skipped,
            // which leaves a value the entry already holds under that name.
            QString texte;
            if (it->is_string())
                texte = Json::FromStd(it->get<std::string>());
            else if (it->is_number() || it->is_boolean())
                texte = Json::FromStd(it->dump());
            if (!texte.trimmed().isEmpty())
                meta[cle] = Json::ToStd(texte);
        }
    return meta;
}

QString ResumeInstallation(int ACrees, int AMisAJour, int AManquants) {
    QString r = CarU("Bibliothèque de rapports : %1 créé(s), %2 mis à jour").arg(ACrees).arg(AMisAJour);
    if (AManquants > 0)
        r += CarU(" (%1 fichier(s) .fr4 introuvable(s))").arg(AManquants);
    return r;
}

// ---- cells

QString CelluleTexte(const QVariant &AValeur) {
    return AValeur.isValid() && !AValeur.isNull() ? AValeur.toString().trimmed() : QString();
}

bool CelluleBooleen(const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull() || AValeur.toString().isEmpty())
        return false;
    // For text, QVariant gives false for "0" and "false" in either case, and true for other
    // non-empty text.
    return AValeur.toBool();
}

double CelluleDecimal(const QVariant &AValeur, double ADefaut) {
    QString t = CelluleTexte(AValeur);
    if (t.isEmpty())
        return ADefaut;
    const QChar regional = FormatSettings().DecimalSeparator;
    if (!regional.isNull())
        t.replace(regional, QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : ADefaut;
}

int CelluleEntier(const QVariant &AValeur) {
    // Whole numbers only: "12" gives 12, while "12.5" or a word gives 0.
    bool ok = false;
    const int v = CelluleTexte(AValeur).toInt(&ok);
    return ok ? v : 0;
}

QString CibleCharge(const QString &ATexte) {
    // Of the labels in the Cible column, "Achats locaux" gives "achat", "Importation" gives
    // "import" and "Achats & Import", which holds both words, gives "tous".
    const QString t = ATexte.toUpper();
    if (!t.contains(QLatin1String("IMPORT")))
        return QStringLiteral("achat");
    return t.contains(QLatin1String("ACHAT")) ? QStringLiteral("tous") : QStringLiteral("import");
}

} // namespace CommercialAssistant
