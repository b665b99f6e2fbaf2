#pragma once
// What the commercial set-up wizard proposes, without widgets: the columns of its seven step
// grids (their indexes are what the payload reads back), the labels of the type columns and how
// a label decodes into a type number, the eleven business profiles with the sets of profiles the
// proposals name, the proposed rows of every grid and the proposed options for one profile, and
// the reading of the audit state (lenient: a missing key reads as empty).

#include "platform/Json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdint>
#include <vector>

namespace CommercialAssistant {

// ---- columns of the grids

enum class TGenreColonne { Coche, Liste, Texte, Decimal, Entier, Etat };

struct TColonneAssistant {
    QString Titre;
    TGenreColonne Genre;
    int Largeur;
    bool Visible;
    QStringList Items; // fixed-list columns
};

// Column indexes, grid by grid.
namespace ColDoc {
enum : int {
    Retenir,
    Type,
    Categorie,
    Format,
    Tva,
    Ca,
    Timbre,
    Stock,
    Compte,
    Etat,
    Typex,
    Existe,
    CliDiv,
    StkNeg,
    TypeProd,
    FlgCompos,
    FlgProdAuto,
    FlgEnProd,
    FlgMarque,
    FlgVehicule,
    Nombre
};
}
namespace ColFam {
enum : int { Retenir, Type, CodeCourt, Famille, Format, TvaVente, TvaAchat, Etat, Typex, Existe, Nombre };
}
namespace ColTarif {
enum : int { Retenir, Tarif, Marge, ModeCalcul, Observation, Etat, Existe, Nombre };
}
namespace ColTiers {
enum : int { Retenir, Type, Categorie, Format, Etat, Typex, Existe, Nombre };
}
namespace ColTresor {
enum : int { Retenir, Type, Nom, Banque, Encaissement, Etat, Typex, Existe, Nombre };
}
namespace ColRegl {
enum : int { Retenir, Mode, Libelle, Especes, Encaissee, Compte, Etat, Existe, Nombre };
}
namespace ColChgAchat {
enum : int { Retenir, Categorie, Format, Tva, Repartition, Cible, Compte, Etat, Existe, Nombre };
}
namespace ColChgInd {
enum : int { Retenir, Categorie, Format, Tva, CompteTiers, Etat, Existe, Nombre };
}

const std::vector<TColonneAssistant> &ColonnesDocuments();
const std::vector<TColonneAssistant> &ColonnesFamilles();
const std::vector<TColonneAssistant> &ColonnesTarifs();
const std::vector<TColonneAssistant> &ColonnesTiers();
const std::vector<TColonneAssistant> &ColonnesTresor();
const std::vector<TColonneAssistant> &ColonnesReglements();
const std::vector<TColonneAssistant> &ColonnesChargesAchat();
const std::vector<TColonneAssistant> &ColonnesChargesInd();

// Texts of the state column.
QString TexteDejaPresent();
QString TexteACreer();

// ---- labels of the type columns

QStringList LibellesTypesDoc();
QString LibelleTypeDoc(int AType);
int TypeDocDepuisLibelle(const QString &ALibelle);
QStringList LibellesTypesArticle();
QString LibelleTypeArticle(int AType);
int TypeArticleDepuisLibelle(const QString &ALibelle);
QString LibelleTypeTiers(int AType);
int TypeTiersDepuisLibelle(const QString &ALibelle);
QString LibelleTypeTresor(int AType);
int TypeTresorDepuisLibelle(const QString &ALibelle);

// ---- profiles

constexpr int NombreProfils = 11;
QString CleProfil(int AProfil);
QString LibelleProfil(int AProfil);

// Sets of profiles: bit n stands for profile n.
namespace Ensemble {
constexpr uint16_t Tous = 0x07FF;
constexpr uint16_t Stock = 0x07E7;
constexpr uint16_t Commandes = 0x06E5;
constexpr uint16_t Comptoir = 0x0502;
constexpr uint16_t Import = 0x0484;
constexpr uint16_t Location = 0x0410;
constexpr uint16_t Maintenance = 0x0610;
constexpr uint16_t Marques = 0x04C4;
constexpr uint16_t Production = 0x05E0;
constexpr uint16_t Fabrication = 0x04E0;
} // namespace Ensemble
inline bool DansEnsemble(uint16_t AEnsemble, int AProfil) {
    return AProfil >= 0 && AProfil < 16 && (AEnsemble >> AProfil) & 1u;
}
// The transformation mode (1 to 3) of a profile.
int TypeProdProfil(int AProfil);
// The production document of a profile: its category name and numbering mask.
QString NomDocumentProduction(int AProfil);
QString FormatDocumentProduction(int AProfil);

// ---- proposals

using TLigne = std::vector<QVariant>;

// The proposed rows of a profile, "Retenir" as proposed, "État" "À créer", "Existe" clear.
std::vector<TLigne> ProposerDocuments(int AProfil);
std::vector<TLigne> ProposerFamilles(int AProfil);
std::vector<TLigne> ProposerTarifs(int AProfil);
std::vector<TLigne> ProposerTiers(int AProfil);
std::vector<TLigne> ProposerTresor(int AProfil);
std::vector<TLigne> ProposerReglements(int AProfil);
std::vector<TLigne> ProposerChargesAchat(int AProfil);
std::vector<TLigne> ProposerChargesInd(int AProfil);

// The rows the add buttons append.
TLigne NouveauDocument();
TLigne NouvelleFamille();
TLigne NouveauTarif();
TLigne NouvelleCategorieTiers();
TLigne NouveauMode();
TLigne NouvelleChargeAchat();
TLigne NouvelleChargeInd();

// Marks a proposed row found in the dossier: "Retenir" ticked, "État" and "Existe" say so.
void MarquerPresence(TLigne &ALigne, bool APresent, int AColEtat, int AColExiste);

// Options of steps 2, 6 and 7 that a profile proposes.
struct TOptionsProfil {
    bool CreerLiaisons = true;
    bool BailVisible = false, CreerBail = false;
    QString BailNom, BailFormat;
    bool ProdVisible = false, CreerCatProd = false;
    QString ProdNom, ProdFormat;
    int TypeProdIndex = 0;
    bool LierChargesAchats = false;
    bool CreerStock = false, StockNegatif = false, Marques = false, MajPrixVente = false, Production = false;
    bool CreerCompte = true;
};
TOptionsProfil ProposerOptions(int AProfil);

// The cost-price imputation proposed: the state's settings when it holds configured ones (open
// dossier only), else the defaults of the profile.
struct TCoutRevient {
    int Methode = 2, Base = 0;
    double Taux = 10;
    bool Employes = true, Paie = false;
};
TCoutRevient ProposerCoutRevient(const TJsonValue *AEtat, int AProfil);

// ---- the audit state, read leniently

// A member's own text: a string as it is, a number or a Boolean as written; empty when missing,
// null or the container is not an object.
QString TexteEtat(const TJsonValue &AObjet, const char *ACle);
int EntierEtat(const TJsonValue &AObjet, const char *ACle, int ADefaut = 0);
bool BooleenEtat(const TJsonValue &AObjet, const char *ACle);
// The array under that key, or AVide when the key is missing or holds something else.
const TJsonValue &TableauEtat(const TJsonValue &AObjet, const char *ACle, const TJsonValue &AVide);
// Whether some element of the array AChamp of the state has the text AMembre equal to AValeur,
// the letters a to z compared without case; false without a state.
bool ExisteDansEtat(const TJsonValue *AEtat, const char *AChamp, const char *AMembre, const QString &AValeur);

// The diagnostic of the first step.
QStringList LignesDiagnostic(bool ANouveauDossier, const TJsonValue *AEtat);

// A database name from a dossier name: trimmed, blanks made "_", and with AMinuscules the letters
// A to Z lower-cased (other letters, accented ones included, unchanged).
QString NomBaseDepuisDossier(const QString &ANomDossier, bool AMinuscules);

} // namespace CommercialAssistant
