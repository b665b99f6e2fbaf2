/*
 * Proposes the content of an accounting set-up wizard: grid columns, default journals, accounts
 * and model entries, and the diagnostic text. Nothing here keeps changing state; the results
 * depend on the arguments and on constant tables. JSON input goes through the lenient readers of
 * CommercialAssistant, so missing keys read as empty text instead of failing. Two numberings share
 * the name ATypex: LibelleTypeJournal and JournalRetenuParDefaut take a journal type, while
 * ModeleTypeParDefaut, JournalParDefaut and ProfilConcerne take a document type. An id from
 * ModeleTypeParDefaut can be looked up with ModeleParId, and the model found can be turned into
 * entry lines by LignesPourPayload.
 */
#include "wizards/ComptaAssistantTables.h"

#include "platform/JsonFull.h"
#include "wizards/CommercialAssistantTables.h"

#include <initializer_list>

namespace ComptaAssistant {

using CommercialAssistant::TableauEtat;
using CommercialAssistant::TexteEtat;

namespace {

// Accented literals must pass through here: QLatin1String would read each UTF-8 byte as a separate
// character.
QString CptU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// The search is case-sensitive and the words passed are upper case, so the name has to be
// upper-cased beforehand.
bool CptContient(const QString &ANom, const char *AMot) {
    return ANom.contains(QLatin1String(AMot));
}

} // namespace

// ---- grid columns

const std::vector<TColonneCpt> &ColonnesPlan() {
    using G = TGenreColonneCpt;
    // Built once and returned by reference. A column's position is its index, so inserting or
    // moving one shifts those after it, including the six untitled zero-width ones at the end.
    static const std::vector<TColonneCpt> c = {{"Compte", G::Texte, 85},
                                               {"Libellé SCF", G::Texte, 280},
                                               {"État", G::Texte, 90},
                                               {"Auxiliaire", G::Coche, 75},
                                               {"Lettrable", G::Coche, 75},
                                               {"Rapprochable", G::Coche, 90},
                                               {"Analytique", G::Coche, 80},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneCpt> &ColonnesJournaux() {
    using G = TGenreColonneCpt;
    // Code, label and piece format are the entry columns; type and state are plain text.
    static const std::vector<TColonneCpt> c = {{"Créer / garder", G::Coche, 95},
                                               {"Type", G::Texte, 175},
                                               {"Code journal", G::Saisie, 100},
                                               {"Libellé", G::Saisie, 250},
                                               {"Format pièce", G::Saisie, 145},
                                               {"État", G::Texte, 95},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneCpt> &ColonnesImputations() {
    using G = TGenreColonneCpt;
    // Only the account is an entry column; the other titled columns describe the record it applies
    // to.
    static const std::vector<TColonneCpt> c = {{"Type de fiche", G::Texte, 130},
                                               {"Fiche / Catégorie", G::Texte, 240},
                                               {"Détail", G::Texte, 210},
                                               {"Compte SCF", G::Saisie, 110},
                                               {"Statut", G::Texte, 95},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneCpt> &ColonnesModeles() {
    using G = TGenreColonneCpt;
    // The proposed model and the journal are list columns, whose choices are not set in this
    // table.
    static const std::vector<TColonneCpt> c = {{"Créer", G::Coche, 60},
                                               {"Catégorie de document", G::Texte, 210},
                                               {"Docs", G::Nombre, 55},
                                               {"Modèle existant", G::Texte, 160},
                                               {"Modèle type SCF proposé", G::Liste, 270},
                                               {"Journal", G::Liste, 100},
                                               {"", G::Cache, 0},
                                               {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneCpt> &ColonnesGroupes() {
    using G = TGenreColonneCpt;
    // Unlike the other grids, this one has no tick, entry, list or hidden column: it only reports
    // on the groups.
    static const std::vector<TColonneCpt> c = {
        {"Groupe", G::Texte, 160},        {"Utilisateurs", G::Nombre, 80}, {"Consulter", G::Texte, 75},
        {"Générer", G::Texte, 75},        {"Valider", G::Texte, 75},       {"Lettrer", G::Texte, 75},
        {"Recommandation", G::Texte, 260}};
    return c;
}

// ---- labels

QString LibelleTypeJournal(int ATypex) {
    // The order is the numbering: journal type n is at index n - 1, so a new label can only go at
    // the end, with the upper bound below raised to match.
    static const char *const libelles[] = {"Ventes",
                                           "Achats",
                                           "Banques",
                                           "Caisses",
                                           "Opérations diverses",
                                           "À-nouveaux",
                                           "Paie",
                                           "Effets",
                                           "Immobilisations",
                                           "Stocks & inventaires",
                                           "Situation & clôture"};
    // An unknown type shows its bare number, which also keeps the index inside the array.
    if (ATypex < 1 || ATypex > 11)
        return QString::number(ATypex);
    // Type 3 gives "3 - Banques".
    return QStringLiteral("%1 - %2").arg(ATypex).arg(CptU(libelles[ATypex - 1]));
}

// ---- decisions

QString ModeleTypeParDefaut(int ATypex, bool AFlgTva, bool AInventairePermanent) {
    // Stays null for a document type without a default model, which then yields an empty string.
    const char *id = nullptr;
    switch (ATypex) {
    case 1:
        // Permanent inventory takes precedence over the tax flag: with both set, the permanent
        // inventory model is chosen. The purchase case follows the same order.
        id = AInventairePermanent ? "vente-marchandises-inventaire-permanent"
                                  : (AFlgTva ? "vente-marchandises-tva" : "vente-sans-tva");
        break;
    case 2:
        id = "avoir-client-positif";
        break;
    case 3:
        id = AInventairePermanent ? "achat-marchandises-inventaire-permanent"
                                  : (AFlgTva ? "achat-marchandises-tva" : "achat-sans-tva");
        break;
    case 4:
        id = "avoir-fournisseur-positif";
        break;
    case 5:
        id = "importation-dossier";
        break;
    case 9:
        id = "production-stock";
        break;
    case 13:
        id = "encaissement-client-fiches";
        break;
    case 14:
        id = "reglement-fournisseur-fiches";
        break;
    case 15:
        id = "charges-generales-tva";
        break;
    case 22:
        id = "location-tva";
        break;
    case 28:
        id = "production-avoir";
        break;
    case 32:
        id = "location-avoir-positif";
        break;
    default:
        break;
    }
    return id ? QLatin1String(id) : QString();
}

// Goes from document type to journal type, then to the code of a journal of that type. For
// document type 14, the rule gives journal type 3: the first journal listed with typex 3 supplies
// its own code, and without one the result is "JBANQUE".
QString JournalParDefaut(int ATypex, const TJsonValue &AJournaux) {
    struct TRegle {
        std::initializer_list<int> Types;
        int TypeJournal;
        const char *Code;
    };
    // Each document type appears in one rule only, so the search below needs no early exit; a
    // duplicate would let the later rule win.
    static const TRegle regles[] = {{{1, 2, 22, 32}, 1, "JVENTE"},
                                    {{3, 4, 5, 15}, 2, "JACHAT"},
                                    {{9, 28}, 10, "JSTOCK"},
                                    {{13, 14}, 3, "JBANQUE"},
                                    {{16, 20}, 7, "JPAIE"}};
    // Document types absent from the rules fall back to journal type 5 and "JOD".
    int typeJournal = 5;
    const char *code = "JOD";
    for (const TRegle &r : regles)
        for (int t : r.Types)
            if (t == ATypex) {
                typeJournal = r.TypeJournal;
                code = r.Code;
            }
    // Existing journals come before the standard code, so that a dossier with its own codes keeps
    // them. An entry without a typex reads as 0, which no rule uses.
    if (AJournaux.is_array())
        for (const TJsonValue &j : AJournaux)
            if (CommercialAssistant::EntierEtat(j, "typex") == typeJournal)
                return TexteEtat(j, "codejournal");
    return QLatin1String(code);
}

// Tells whether a document type matters for the activities ticked. Type 15 is the one served by
// several activities, any of which is enough; an unlisted type concerns none.
bool ProfilConcerne(int ATypex, const TActivites &A) {
    switch (ATypex) {
    case 1:
    case 2:
    case 13:
        return A.Ventes;
    case 3:
    case 4:
    case 14:
        return A.Achats;
    case 5:
        return A.Import;
    case 9:
    case 28:
        return A.Production;
    case 15:
        return A.Charges || A.Import || A.Production;
    case 16:
    case 20:
        return A.Paie;
    case 22:
    case 32:
        return A.Location;
    default:
        return false;
    }
}

// Recognises by name the categories that give no accounting entry, whatever the case: "Bon de
// livraison" and "Devis client" both match.
bool EstCategorieNonComptable(const QString &ACategorie) {
    const QString n = ACategorie.toUpper();
    for (const char *mot : {"PROFORMA", "DEVIS", "COMMANDE", "LIVRAISON", "BON DE "})
        if (CptContient(n, mot))
            return true;
    // Tested only at the start and with its space, so "Blanchisserie" is not taken for a "BL"
    // category.
    return n.startsWith(QLatin1String("BL "));
}

// An existing or essential journal is kept whatever the activities, and type 11 is always kept.
// Types 7, 9 and 10 depend on the activities, type 10 also on permanent inventory.
bool JournalRetenuParDefaut(int ATypex, bool AExiste, bool AEssentiel, const TActivites &A,
                            bool AInventairePermanent) {
    return AExiste || AEssentiel || (ATypex == 7 && A.Paie) || (ATypex == 9 && A.Achats) ||
           (ATypex == 10 && (A.Production || AInventairePermanent)) || ATypex == 11;
}

// N must already be upper case. The tests run in order and the first hit wins: for "catarticle",
// "PRODUITS ET SERVICES" gives 706, not 701, because "SERVICE" is tested first. "MATI" stops
// before the accent so that both spellings of "MATIÈRE" match. An unknown genre gives an empty
// account.
QString CompteParDefaut(const QString &AGenre, const QString &N, int AType) {
    const char *c = "";
    if (AGenre == QLatin1String("tva"))
        c = CptContient(N, "ACHAT") ? "44566" : CptContient(N, "IMMO") ? "44562" : "4457";
    else if (AGenre == QLatin1String("tresorerie"))
        c = AType == 1 || CptContient(N, "CAISSE") ? "531" : "5121";
    else if (AGenre == QLatin1String("catclient"))
        c = AType == 2 || CptContient(N, "FOURN")                               ? "401"
            : CptContient(N, "TRANSIT")                                         ? "4012"
            : AType == 4 || CptContient(N, "SALAR") || CptContient(N, "EMPLOY") ? "421"
                                                                                : "411";
    else if (AGenre == QLatin1String("catarticle"))
        c = CptContient(N, "SERVICE")   ? "706"
            : CptContient(N, "PRODUIT") ? "701"
            : CptContient(N, "MATI")    ? "381"
                                        : "700";
    return QLatin1String(c);
}

// The order of the tests sets the priority: a group that can consult, generate and validate gets
// the advice to separate roles, not the message of conformity.
QString RecommandationGroupe(bool AAdmin, bool AConsulter, bool AGenerer, bool AValider) {
    if (AAdmin)
        return CptU("Administrateur (tous droits)");
    if (AGenerer && AValider)
        return CptU("Séparation conseillée : distinguer opérateur (Générer) et comptable (Valider)");
    if (AConsulter)
        return CptU("Séparation des rôles conforme");
    return CptU("Aucun accès comptable");
}

// ---- the audit

QStringList LignesDiagnostic(const TJsonValue &AEtat) {
    static const TJsonValue vide = TJsonValue::object();
    // Returns a reference, so the fallback object has to be static to outlive the call.
    const auto membre = [](const TJsonValue &AObjet, const char *ACle) -> const TJsonValue & {
        if (!AObjet.is_object())
            return vide;
        const auto it = AObjet.find(ACle);
        return it != AObjet.end() ? *it : vide;
    };
    const TJsonValue &score = membre(AEtat, "score");
    const TJsonValue &dossier = membre(AEtat, "dossier");
    QStringList l;
    // The three values go in with one arg call, so a "%2" inside a value is not taken for a
    // placeholder.
    l << CptU("Score actuel de solidité comptable : %1 / %2 (%3)")
             .arg(TexteEtat(score, "points"), TexteEtat(score, "total"), TexteEtat(score, "niveau"));
    l << CptU("Exercice courant : %1 | Exercices ouverts : %2 | Pièces validées : %3 | Brouillons : %4")
             .arg(TexteEtat(dossier, "exercice_nom"), TexteEtat(dossier, "exercices_ouverts"),
                  TexteEtat(dossier, "nb_pieces_validees"), TexteEtat(dossier, "nb_brouillons"));
    l << QString();
    // Has to stay alive as long as points, which may refer to it.
    const TJsonValue aucun = TJsonValue::array();
    const TJsonValue &points = TableauEtat(score, "points_attention", aucun);
    if (points.empty()) {
        l << CptU("Tous les prérequis fondamentaux sont en place.");
    } else {
        l << CptU("Points d'attention détectés sur le dossier :");
        // A point that is not a string is shown as its JSON text rather than dropped.
        for (const TJsonValue &p : points)
            l << CptU("  \u2022 ") + (p.is_string() ? Json::FromStd(p.get<std::string>()) : Json::Dump(p));
    }
    return l;
}

// ---- the library of model types

namespace {
// Returns the first match, ignoring case, as a pointer into ABiblio: it is valid only while the
// library lives unchanged.
const TJsonValue *CptModeleOu(const TJsonValue &ABiblio, const char *ACle, const QString &AValeur) {
    static const TJsonValue aucun = TJsonValue::array();
    // Without this test, an empty value would match the first model lacking the key, since a
    // missing key reads as empty.
    if (AValeur.isEmpty())
        return nullptr;
    for (const TJsonValue &m : TableauEtat(ABiblio, "modeles", aucun))
        if (TexteEtat(m, ACle).compare(AValeur, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}
} // namespace

const TJsonValue *ModeleParId(const TJsonValue &ABiblio, const QString &AId) {
    return CptModeleOu(ABiblio, "id", AId);
}

// Labels are not checked for uniqueness: if two models share one, the first is returned.
const TJsonValue *ModeleParLibelle(const TJsonValue &ABiblio, const QString &ALibelle) {
    return CptModeleOu(ABiblio, "libelle", ALibelle);
}

// Turns the model's lines into entry lines with the roles resolved to accounts. With a role of id
// "tva" and compte "4457", a "fixe" line whose role is "TVA" loses its role key and gets cpnumero
// "4457".
TJsonValue LignesPourPayload(const TJsonValue &AModele) {
    const TJsonValue aucun = TJsonValue::array();
    const TJsonValue &roles = TableauEtat(AModele, "roles", aucun);
    TJsonValue lignes = TJsonValue::array();
    for (const TJsonValue &ligne : TableauEtat(AModele, "lignes", aucun)) {
        TJsonValue copie = TJsonValue::object();
        if (ligne.is_object())
            for (auto it = ligne.begin(); it != ligne.end(); ++it)
                if (it.key() != "role")
                    copie[it.key()] = it.value();
        // Stays empty when the line is not "fixe" or its role is not found.
        QString compte;
        if (TexteEtat(ligne, "source_compte") == QLatin1String("fixe") && !roles.empty()) {
            const QString role = TexteEtat(ligne, "role");
            for (const TJsonValue &r : roles)
                if (TexteEtat(r, "id").compare(role, Qt::CaseInsensitive) == 0)
                    compte = TexteEtat(r, "compte");
        }
        // Written after the copy, so these two keys replace any values the model line had and are
        // present on every line.
        copie["cpnumero"] = Json::ToStd(compte);
        copie["cpauxilier"] = "";
        lignes.push_back(std::move(copie));
    }
    return lignes;
}

} // namespace ComptaAssistant
