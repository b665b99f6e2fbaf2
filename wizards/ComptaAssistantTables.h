#pragma once
// What the accounting set-up wizard decides without widgets: the columns of its five grids (their
// indexes are what the checks and the payload read back), the labels of the journal types, the
// decision tables of its proposals (model type and journal of a document kind, the activity a
// kind belongs to, the categories that never post, the standard account of a record without
// one, the advice for a group), the diagnostic of the first step, and the lines of a model type
// as the payload carries them.

#include "platform/Json.h"
#include "wizards/AssistantsCommun.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

namespace ComptaAssistant {

// ---- grid columns

using TGenreColonneCpt = TGenreColonneAssistant;
using TColonneCpt = TColonneGrilleAssistant;

namespace ColPlan {
enum : int {
    Compte,
    Libelle,
    Etat,
    Auxiliaire,
    Lettrable,
    Rapprochable,
    Analytique,
    Existe,
    Nature,
    Parent,
    RecAux,
    RecLet,
    RecRap,
    Nombre
};
}
namespace ColJournal {
enum : int { Creer, Type, Code, Libelle, Format, Etat, Typex, Existe, Nombre };
}
namespace ColImput {
enum : int { TypeFiche, Fiche, Detail, Compte, Statut, Genre, Cle, Type, Nombre };
}
namespace ColModele {
enum : int { Creer, Categorie, Docs, Existant, ModeleType, Journal, Cle, AModele, Nombre };
}
namespace ColGroupe {
enum : int { Groupe, Utilisateurs, Consulter, Generer, Valider, Lettrer, Recommandation, Nombre };
}

const std::vector<TColonneCpt> &ColonnesPlan();
const std::vector<TColonneCpt> &ColonnesJournaux();
const std::vector<TColonneCpt> &ColonnesImputations();
const std::vector<TColonneCpt> &ColonnesModeles();
const std::vector<TColonneCpt> &ColonnesGroupes();

// ---- labels

// "1 - Ventes" ... "11 - Situation & clôture"; any other type as its number.
QString LibelleTypeJournal(int ATypex);

// ---- decisions

// The activities ticked on the first step.
struct TActivites {
    bool Ventes = false, Achats = false, Import = false, Production = false, Location = false, Paie = false,
         Charges = false;
};

// The model type proposed for a document kind (empty: none).
QString ModeleTypeParDefaut(int ATypex, bool AFlgTva, bool AInventairePermanent);
// The journal of a document kind: the first of AJournaux (the audit's array) of the journal type
// the kind posts to, else the standard code.
QString JournalParDefaut(int ATypex, const TJsonValue &AJournaux);
// Whether the activity a document kind belongs to is ticked.
bool ProfilConcerne(int ATypex, const TActivites &AActivites);
// Quotes, orders, delivery notes and the like never post.
bool EstCategorieNonComptable(const QString &ACategorie);
// Whether a journal type starts ticked on the journals step.
bool JournalRetenuParDefaut(int ATypex, bool AExiste, bool AEssentiel, const TActivites &AActivites,
                            bool AInventairePermanent);
// The standard account proposed for a record of the imputation grid without one: its hidden kind
// ("tva", "tresorerie", "catclient", "catarticle"), its name in upper case and its type.
QString CompteParDefaut(const QString &AGenre, const QString &ANomMajuscules, int AType);
// The advice shown for a user group.
QString RecommandationGroupe(bool AAdmin, bool AConsulter, bool AGenerer, bool AValider);

// ---- the audit

// The diagnostic of the first step, one line each.
QStringList LignesDiagnostic(const TJsonValue &AEtat);

// ---- the library of model types

// The first model type whose id (or label) equals the text without regard to case; null if none.
const TJsonValue *ModeleParId(const TJsonValue &ABiblio, const QString &AId);
const TJsonValue *ModeleParLibelle(const TJsonValue &ABiblio, const QString &ALibelle);
// The lines of a model type as the payload carries them: each line copied without "role", then
// "cpnumero" (for a "fixe" line, the account of its role, the last one named so; else empty) and
// "cpauxilier" (empty).
TJsonValue LignesPourPayload(const TJsonValue &AModele);

} // namespace ComptaAssistant
