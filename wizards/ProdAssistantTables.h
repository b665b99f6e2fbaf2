#pragma once
// What the production set-up wizard decides without widgets: the five production document
// categories it proposes, the texts of its eight steps, the columns of its grids (their indexes
// are what the checks, the simulator and the payload read back), the reading rules of the audit
// and of grid cells, the account and journal proposals, and the cost centres: the sections and
// distribution keys of the four industrial profiles, the even split of a key, the keys generated
// from a section tree, the live check line and the checks of the sections and keys steps.

#include "platform/Json.h"
#include "wizards/AssistantsCommun.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <vector>

namespace ProdAssistant {

constexpr int NombreEtapes = 8;

// ---- the production document categories

struct TDefDoc {
    int Typex;
    const char *NomDef;
    const char *FmtDef;
    bool TvaDef;
    bool StockDef;
    const char *Libelle; // as the grid shows the kind
};
// Composition 11, manufacturing order 33, production 9, production credit note 28, production
// charges 15, in that order.
const std::vector<TDefDoc> &DefDocs();
// "9 - Document de production"...; any other kind as its number.
QString LibelleTypeDoc(int ATypex);

// The library ids of the posting models the wizard proposes, in the order of its drop-down.
const QStringList &ModelesProposes();
// The library model proposed for a document kind (9, 28 or 15) under the accounting choice
// (detailed accounts per article category, or the fixed SCF accounts); empty for other kinds.
QString ModelePropose(int ATypex, bool AComptesDetailles);

// ---- steps

struct TEtapeProd {
    const char *Liste;  // entry of the step list
    const char *Titre;  // title line
    const char *Groupe; // object name of the step's page
    const char *Aide;   // help line
};
const TEtapeProd &Etape(int AIndex);
// The explanation memo of a step: its lines joined by CR LF.
QString TextePedagogie(int AIndex);

// ---- grid columns

using TGenreColonneProd = TGenreColonneAssistant;
using TColonneProd = TColonneGrilleAssistant;

namespace ColDocProd {
enum : int { Retenir, Type, Categorie, Masque, Tva, Stock, Etat, Typex, Id, Existe, Nombre };
}
namespace ColCompteProd {
enum : int { Compte, Libelle, Etat, Analytique, Role, Existe, Nature, Parent, Aux, Let, Nombre };
}
namespace ColCatArtProd {
enum : int { Categorie, Stock, Achat, Vente, Variation, Conso, Articles, Id, CpDef, Nombre };
}
namespace ColModeleProd {
enum : int { Creer, Document, ModeleType, Journal, CompteCharge, Etat, Typex, CatId, HasMod, Nombre };
}
namespace ColSection {
enum : int { Code, Libelle, Parent, Nature, UniteOeuvre, Imputable, Nombre };
}
namespace ColCle {
enum : int { Ordre, Source, CleCode, CleLibelle, Cible, Part, Nombre };
}
namespace ColGroupeProd {
enum : int {
    Groupe,
    Utilisateurs,
    FichesProd,
    DocsProd,
    RouvrirOF,
    AnalytConsult,
    AnalytVentil,
    Budgets,
    Nombre
};
}

const std::vector<TColonneProd> &ColonnesDocuments();
const std::vector<TColonneProd> &ColonnesComptes();
const std::vector<TColonneProd> &ColonnesCatArticles();
const std::vector<TColonneProd> &ColonnesModeles();
const std::vector<TColonneProd> &ColonnesSections();
const std::vector<TColonneProd> &ColonnesCles();
const std::vector<TColonneProd> &ColonnesGroupes();

// ---- reading rules

// A decimal member: its text with "," as ".", in the invariant format; ADefaut when it is not a
// number (missing or null included).
double DecimalEtat(const TJsonValue &AObjet, const char *ACle, double ADefaut = 0);
// A grid cell is blank when null, empty or only spaces (the other cell rules are the commercial
// wizard's: CommercialAssistant::CelluleBooleen, CelluleDecimal, CelluleEntier).
bool CelluleVide(const QVariant &AValeur);
// An account number of 2 to 20 digits.
bool NumeroCompteValide(const QString &ANumero);

// ---- the audit

// The diagnostic memo of the first step, one line each.
QStringList LignesDiagnostic(const TJsonValue &AEtat);
// The line that says which of the four production links exist.
QString LigneLiaisons(const TJsonValue &ALiaisons);

// ---- proposals

// The five accounts an article category is proposed, by its trimmed upper-cased name; an empty
// text where the rule proposes nothing. The first rule whose test holds applies.
struct TComptesCategorie {
    QString Stock, Achat, Vente, Variation, Conso;
};
TComptesCategorie ComptesProposes(const QString &ANomMajuscules);
// The journals of the model grid's drop-down: the audit's codes upper-cased, then JSTOCK, JACHAT
// and JOD when missing.
QStringList ListeJournaux(const TJsonValue &AJournaux);
// The journal proposed for a document kind: the first audit journal of the preferred types
// (2 then 5 for charges, 10 then 5 otherwise), else JACHAT for charges and JSTOCK otherwise.
QString JournalPropose(int ATypex, const TJsonValue &AJournaux);

// ---- cost centres and distribution keys

// One row of the section grid, as typed (no case change).
struct TSectionProd {
    QString Code, Libelle, Parent, Nature, UniteOeuvre;
    bool Imputable = true;
};
// One line of a distribution key: the share of a source section sent to a target section.
// Ordre and Part as the cell rules read them; the texts as typed.
struct TLigneCle {
    int Ordre = 10;
    QString Source, CleCode, CleLibelle, Cible;
    double Part = 0;
};

// The section tree and the key lines of an industrial profile (index of "Organisation type :";
// any index other than 1, 2 and 3 takes the multi-workshop profile 0), and the sections the key
// model of the profile needs.
std::vector<TSectionProd> ModeleSections(int AProfil);
std::vector<TLigneCle> ModeleCles(int AProfil);
QStringList SectionsCanoniques(int AProfil);

// The drop-down lists of the key grid: imputable sections with a code (trimmed, upper-cased), in
// grid order; the auxiliary and structure ones are also sources.
struct TListesSections {
    QStringList Sources, Cibles;
};
TListesSections ListesSections(const std::vector<TSectionProd> &ASections);

// Appends the lines of one key split evenly over the targets: each gets the share truncated to
// hundredths, the first one also the remainder. Nothing without a target.
void RepartirCle(std::vector<TLigneCle> &ALignes, int AOrdre, const QString &ASource, const QString &ACode,
                 const QString &ALibelle, const QStringList &ACibles);
// The key lines for a section tree: the profile's model when the tree holds every canonical
// section of the profile, else each structure section spread over the auxiliary and main ones
// (order 10), then each auxiliary one over the main ones (order 20); none without a main section.
std::vector<TLigneCle> GenererCles(const std::vector<TSectionProd> &ASections, int AProfil);

// The section "Ajouter une section" appends to a grid that then holds ANombreApres rows.
TSectionProd NouvelleSection(int ANombreApres);
// The line "Ajouter une ligne" appends, from the drop-down lists.
TLigneCle NouvelleLigneCle(const TListesSections &AListes);

// The live check line under the key grid.
QString LigneControleCles(const std::vector<TLigneCle> &ALignes);
// The checks of the sections step and of the keys step; raise Exception with the message of the
// first fault. Nothing is checked when the CENTRE axis is not ticked.
void ValiderSections(const std::vector<TSectionProd> &ASections, bool AAxeCentre);
void ValiderCles(const std::vector<TSectionProd> &ASections, const std::vector<TLigneCle> &ALignes,
                 bool AAxeCentre);

} // namespace ProdAssistant
