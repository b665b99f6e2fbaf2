#pragma once
// The fixed vocabulary of business codes stored in the dossier database: kinds of document, of
// article and of third party (typex, below 100), family codes (typeoper: 100-104 documents,
// 200-207 articles, 300-303 third parties), treasury kinds and the operations-log labels, with the
// labels and default number masks the program uses when the dossier gives none. Code 0 means no
// kind wherever a filter takes one. Masks are handed unchanged to the dossier's numbering
// functions; the program never expands them.

#include <QtCore/QString>

namespace OperationKinds {

// Document kinds (typex of documents and document categories).
enum TDocKind : int {
    DOC_FACTURE_VENTE = 1,
    DOC_AVOIR_VENTE = 2,
    DOC_FACTURE_ACHAT = 3,
    DOC_AVOIR_ACHAT = 4,
    DOC_IMPORTATION = 5,
    DOC_CESSION_MAGASIN = 6,
    DOC_CESSION_INVENTAIRE = 7,
    DOC_STOCK_INITIAL = 8,
    DOC_PRODUCTION = 9,
    DOC_REGULARISATION = 10,
    DOC_COMPOSITION = 11,
    DOC_SOLDE_INITIAL = 12,
    DOC_REGLEMENT_CLIENT = 13,
    DOC_REGLEMENT_FOURNISSEUR = 14,
    DOC_REGLEMENT_CHARGES = 15,
    DOC_REGLEMENT_EMPLOYES = 16,
    DOC_TRESORERIE_INITIALE = 17,
    DOC_TRESORERIE = 18,
    DOC_ECHEANCIER = 19,
    DOC_FICHE_PAIE = 20,
    DOC_MAINTENANCE = 21,
    DOC_LOCATION = 22,
    DOC_RACCOURCI = 23,
    DOC_REGUL_COMPTE_TIERS = 24,
    DOC_REGUL_COMPTE_BANQUE = 25,
    DOC_RESERVATION_DEVIS = 26,
    DOC_ARTICLE_COMPOSE = 27,
    DOC_AVOIR_PRODUCTION = 28,
    DOC_COMMANDE_CLIENT = 29,
    DOC_COMMANDE_FOURNISSEUR = 30,
    DOC_BON_AVARIE = 31,
    DOC_AVOIR_LOCATION = 32,
    DOC_ORDRE_FABRICATION = 33
};
constexpr int DocKindCount = 33;

// Article kinds (typex of articles).
enum TArtKind : int {
    ART_PRODUIT_FINI = 1,
    ART_REVENTE = 2,
    ART_SEMI_FINI = 3,
    ART_MATIERE_PREMIERE = 4,
    ART_CHARGE_PRODUCTION = 5,
    ART_CONSOMMABLE = 6,
    ART_PRESTATION = 7,
    ART_INVESTISSEMENT = 8,
    ART_LOCATION = 9,
    ART_MAINTENANCE = 10,
    ART_FINANCE = 11,
    ART_ECHEANCE = 12,
    ART_RUBRIQUE_PAIE = 13,
    ART_G50 = 14,
    ART_COMPOSE = 15,
    ART_DECHET = 16
};
constexpr int ArtKindCount = 16;

// Kinds of third party (typex of third parties).
enum TCliKind : int {
    CLI_CLIENT = 1,
    CLI_FOURNISSEUR = 2,
    CLI_MIXTE = 3,
    CLI_MAGASIN = 4,
    CLI_INVESTISSEMENT = 5,
    CLI_CHARGE = 6,
    CLI_EMPLOYE = 7,
    CLI_ASSOCIE = 8,
    CLI_STOCK = 9,
    CLI_TRANSPORTEUR = 10
};
constexpr int CliKindCount = 10;

// Family codes (typeoper of the type tables).
enum TFamily : int {
    FAM_DOC_FACTURE = 100, // invoicing documents
    FAM_DOC_VENTE = 101,   // sales documents
    FAM_DOC_ACHAT = 102,   // purchase documents
    FAM_DOC_CESSION = 103, // transfer documents
    FAM_DOC_STOCK = 104,   // stock documents
    FAM_ART_FACTURATION = 200,
    FAM_ART_VENTE = 201,
    FAM_ART_ACHAT = 202,
    FAM_ART_IMPORTATION = 203,
    FAM_ART_CESSION = 204,
    FAM_ART_PROD_PRODUIT = 205,
    FAM_ART_PROD_MATIERE = 206,
    FAM_ART_STOCK = 207,
    FAM_CLI_FACTURE = 300,
    FAM_CLI_VENTE = 301,     // customers
    FAM_CLI_ACHAT = 302,     // suppliers
    FAM_CLI_COMPTE_CLI = 303 // accounts of third parties
};

// Treasury kinds; kind 2 is the waiting account into which cheques are remitted.
enum TTresorKind : int { TRESOR_CAISSE = 1, TRESOR_REMISE_CHEQUE = 2, TRESOR_BANQUE = 3 };

// The mask text of a kind without default mask.
QString MissingMask();

// Document kinds: the label shown when the dossier gives no caption ("Document (" + code + ")"
// outside 1 to 33), the default number mask (MissingMask() for 17 and outside 1 to 33), and
// whether the kind moves stock (1 to 8).
QString DocKindName(int typex);
QString DocKindMask(int typex);
bool IsDocKindStock(int typex);
// The sign a document of the kind counts with in the totals of a list of documents: -1 for the
// credit notes (sales, purchases, production, rental), which give back what an invoice brought,
// +1 for every other kind.
int DocKindListSign(int typex);

// Article kinds: the set-up caption ("Type " + code for a kind without one), the default code
// mask (MissingMask() outside 1 to 16), and whether the kind is a charge (5 and 6).
QString ArtKindCaption(int typex);
QString ArtKindCodeMask(int typex);
bool IsArtKindCharge(int typex);

// Kinds of third party: the plural set-up caption (empty where the program has none) and the
// default code mask (MissingMask() outside 1 to 10).
QString CliKindCaption(int typex);
QString CliKindCodeMask(int typex);

// Family codes by range.
bool IsDocFamilyCode(int code); // 100-104
bool IsArtFamilyCode(int code); // 200-207
bool IsCliFamilyCode(int code); // 300-303

// Treasury kinds: the title (empty for other codes) and the set-up caption (empty likewise).
QString TresorerieTitle(int kind);
QString TresorerieSetupCaption(int kind);

// Operations-log labels (table JOURNAL) by table code (1-6) and operation code (1-7). Any other
// code gives an empty label with endOfList set, so a caller can count up from 1 until it is set.
QString JournalTableTitle(int code, bool &endOfList);
QString JournalOperTitle(int code, bool &endOfList);

} // namespace OperationKinds
