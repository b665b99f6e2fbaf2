#pragma once
// The commercial wizard's library of report models and the reading of its step grids into the
// set-up sent to the dossier, without widgets: where the library and the template folder are
// found, which report a profile ticks, what is sent with each template, the summary of an
// installation, and the reading rules of grid cells.

#include "platform/Json.h"
#include "wizards/CommercialAssistantTables.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace CommercialAssistant {

// ---- the report grid of step 8
namespace ColRap {
enum : int { Installer, Classe, Titre, Fichier, Document, Disponibilite, EtatBase, Index, Nombre };
}
const std::vector<TColonneAssistant> &ColonnesRapports();
QString TexteDisponible();
QString TexteAbsent();
QString TexteDejaInstalle();
QString TexteAInstaller();

// ---- the library
// The resource the program carries, and the file read in its place, beside the program.
QString RessourceBibliotheque();
QString FichierSecoursBibliotheque(const QString &ADossierProgramme);
// The array "rapports" of the first text that reads (the resource, else the file) as an object
// holding one; an empty array when neither does.
TJsonValue LireBibliotheque(const QString &ARessource, const QString &AFichierSecours);

// ---- the template folder
// The folders the templates are looked for in, in order: beside the program, in the program's
// folder, in the configuration folder (none without one).
QStringList CandidatsDossierRapports(const QString &ADossierProgramme, const QString &AConfigPath);
// The first candidate holding at least one template, else the first candidate.
QString PremierDossierRapports(const QStringList &ACandidats);
// Whether a library's file name names a file of the folder itself: no separator, no "..".
bool NomFichierRapportSur(const QString &AFichier);
// The template's path in the folder, or '' when the folder is blank or the name not plain.
QString CheminRapport(const QString &ADossier, const QString &AFichier);

// ---- choosing and sending
// Whether a report is ticked for a profile key: available, listed for that profile (letters a to
// z without case), and selected by default or the profile is "sur_mesure".
bool RapportCochePourProfil(const TJsonValue &ARapport, const QString &ACleProfil, bool ADisponible);
// What is sent with a template: the library's entry with the title of the grid, then each of the
// ids catstock_id, catcompte_id, catprix_id, tresorerie_id and mag_id that AIds holds as a
// non-empty text (AIds may be null or no object).
TJsonValue MetaRapport(const TJsonValue &ARapport, const QString &ATitre, const TJsonValue *AIds);
// The line an installation writes to the log.
QString ResumeInstallation(int ACrees, int AMisAJour, int AManquants);

// ---- grid cells as the set-up reads them
QString CelluleTexte(const QVariant &AValeur);
bool CelluleBooleen(const QVariant &AValeur);
// The trimmed text read as a number, with a point, a comma or the regional separator; ADefaut
// when empty or unreadable.
double CelluleDecimal(const QVariant &AValeur, double ADefaut);
int CelluleEntier(const QVariant &AValeur);
// "achat", "import" or "tous" from the target text of a purchase charge.
QString CibleCharge(const QString &ATexte);

} // namespace CommercialAssistant
