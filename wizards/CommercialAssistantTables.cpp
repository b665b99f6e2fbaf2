/*
 * Builds the grids of the commercial set-up: their columns, the rows proposed for a profile, the
 * options beside them, and the readers of a dossier's JSON state. A profile is a number from 0 to
 * 10, used as an index into CaProfils and as a bit position in the masks given to DansEnsemble.
 * Each proposed row starts from CaLigneVide as still to be created, and MarquerPresence can then
 * mark it as present. Type numbers and labels convert both ways. Cell positions come from the Col
 * enumerations, so columns and row builders have to change together.
 */
#include "wizards/CommercialAssistantTables.h"

#include "platform/JsonFull.h"

#include <initializer_list>

namespace CommercialAssistant {

namespace {

// The literals are UTF-8 bytes, so going through fromUtf8 keeps accents and arrows whole whatever
// the system's local encoding.
QString CaU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// AItems holds the choices of a Liste column; the other kinds leave it empty. It is taken by value
// and moved on, so a temporary list is not copied again.
TColonneAssistant CaCol(const char *ATitre, TGenreColonne AGenre, int ALargeur, bool AVisible = true,
                        QStringList AItems = {}) {
    return {CaU(ATitre), AGenre, ALargeur, AVisible, std::move(AItems)};
}

// Upper case of the whole text, accented small letters included.
QString CaMajuscules(const QString &ALibelle) {
    return ALibelle.trimmed().toUpper();
}

// One entry of a number-to-label table, searched from either side and listed in its written order.
struct TLibelleType {
    int Type;
    const char *Libelle;
};

// Document types in the order the combo offers them.
const TLibelleType CaTypesDoc[] = {
    {1, "Vente"},
    {2, "Avoir vente"},
    {3, "Achat"},
    {4, "Avoir achat"},
    {5, "Importation"},
    {29, "Commande client"},
    {30, "Commande fourn."},
    {26, "Réservation"},
    {19, "Échéancier"},
    {22, "Location"},
    {32, "Avoir location"},
    {21, "Maintenance"},
    {31, "Avarie / Perte"},
    {11, "Composition"},
    {33, "Ordre de fabrication"},
    {9, "Production"},
    {28, "Avoir production"},
    {15, "Charges production"},
};

// Also the order in which LibellesTypesArticle lists the choices. TypeArticleDepuisLibelle finds
// the numbers again through key words, so a new label needs a key word there too, or it reads back
// as 2.
const TLibelleType CaTypesArticle[] = {
    {1, "Produit fini"},      {2, "Revente en l'état"}, {3, "Semi-fini"},          {4, "Matière première"},
    {5, "Charge production"}, {6, "Consommable"},       {7, "Prestation service"}, {8, "Investissement"},
    {9, "Location"},          {10, "Maintenance"},      {15, "Article composé"},   {16, "Déchet / Rebut"},
};

// Gives a readable label to a number the tables lack: 42 becomes "Type 42".
QString CaTypeInconnu(int AType) {
    return QStringLiteral("Type ") + QString::number(AType);
}

QString CaEtatACreer() {
    return CaU("À créer");
}

// One row of ACount cells, "État" "À créer" and "Existe" clear where the grid has them.
TLigne CaLigneVide(int ACount, int AColEtat, int AColExiste) {
    // ACount is the grid's Nombre enumerator, which gives the row one cell for each column.
    // AColEtat and AColExiste have to be below it. The other cells stay unset until the calling
    // builder fills them.
    TLigne l(static_cast<size_t>(ACount));
    l[size_t(AColEtat)] = CaEtatACreer();
    l[size_t(AColExiste)] = false;
    return l;
}

} // namespace

// ---- columns

const std::vector<TColonneAssistant> &ColonnesDocuments() {
    // Built at the first call and kept until the program ends, so the reference stays valid. The
    // order has to match the ColDoc positions CaDocument writes to, and Retenir has to stay first
    // because MarquerPresence ticks cell 0. The columns from Typex on are hidden and carry values
    // the visible cells do not show, such as the type number behind the label in Type.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Type", TGenreColonne::Liste, 130, true, LibellesTypesDoc()),
        CaCol("Catégorie de document", TGenreColonne::Texte, 210),
        CaCol("Format num.", TGenreColonne::Texte, 120),
        CaCol("TVA", TGenreColonne::Coche, 40),
        CaCol("CA/G50", TGenreColonne::Coche, 55),
        CaCol("Timbre", TGenreColonne::Coche, 50),
        CaCol("Stock", TGenreColonne::Coche, 45),
        CaCol("Compte", TGenreColonne::Coche, 55),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Typex", TGenreColonne::Entier, 0, false),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
        CaCol("CliDiv", TGenreColonne::Coche, 0, false),
        CaCol("StkNeg", TGenreColonne::Coche, 0, false),
        CaCol("TypeProd", TGenreColonne::Entier, 0, false),
        CaCol("FlgCompos", TGenreColonne::Coche, 0, false),
        CaCol("FlgProdAuto", TGenreColonne::Coche, 0, false),
        CaCol("FlgEnProd", TGenreColonne::Coche, 0, false),
        CaCol("FlgMarque", TGenreColonne::Coche, 0, false),
        CaCol("FlgVehicule", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesFamilles() {
    // As in the other grids, État is the text shown and Existe its hidden yes/no twin;
    // MarquerPresence sets both together so that they agree.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Type article", TGenreColonne::Liste, 140, true, LibellesTypesArticle()),
        CaCol("Code court", TGenreColonne::Texte, 75),
        CaCol("Famille d'articles", TGenreColonne::Texte, 220),
        CaCol("Format code", TGenreColonne::Texte, 90),
        CaCol("TVA Vente %", TGenreColonne::Decimal, 75),
        CaCol("TVA Achat %", TGenreColonne::Decimal, 75),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Typex", TGenreColonne::Entier, 0, false),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesTarifs() {
    // The two modes are repeated as text in ProposerTarifs and NouveauTarif. The spelling has to
    // stay identical, or a proposed row would hold a mode the list does not offer.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Tarif de vente", TGenreColonne::Texte, 160),
        CaCol("Marge %", TGenreColonne::Decimal, 65),
        CaCol("Mode calcul", TGenreColonne::Liste, 130, true,
              {CaU("Prix libre / Marge"), CaU("Indexé sur CUMP")}),
        CaCol("Observation", TGenreColonne::Texte, 260),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesTiers() {
    // The four choices are the labels LibelleTypeTiers can return, so the Type cell of a proposed
    // row is one of them.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Type tiers", TGenreColonne::Liste, 120, true,
              {CaU("Clients"), CaU("Fournisseurs"), CaU("Mixtes"), CaU("Transporteurs")}),
        CaCol("Catégorie de tiers", TGenreColonne::Texte, 260),
        CaCol("Format code", TGenreColonne::Texte, 100),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Typex", TGenreColonne::Entier, 0, false),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesTresor() {
    // The choices repeat the three labels of LibelleTypeTresor. TypeTresorDepuisLibelle recognises
    // two of them by ATTENTE and BANQ, so a rename concerns both functions.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Type compte", TGenreColonne::Liste, 130, true,
              {CaU("Caisse"), CaU("Compte d'attente"), CaU("Compte banque")}),
        CaCol("Nom du compte", TGenreColonne::Texte, 180),
        CaCol("Banque / Libellé", TGenreColonne::Texte, 200),
        CaCol("Encaissement", TGenreColonne::Coche, 85),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Typex", TGenreColonne::Entier, 0, false),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesReglements() {
    // This grid has no type column. Compte trésorerie is text holding the name of a treasury
    // account, not a number.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),   CaCol("Mode de règlement", TGenreColonne::Texte, 150),
        CaCol("Libellé", TGenreColonne::Texte, 230),  CaCol("Espèces", TGenreColonne::Coche, 55),
        CaCol("Encaissée", TGenreColonne::Coche, 65), CaCol("Compte trésorerie", TGenreColonne::Texte, 150),
        CaCol("État", TGenreColonne::Etat, 90),       CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesChargesAchat() {
    // CibleCharge reads the Cible labels by the words IMPORT and ACHAT, so a renamed choice has to
    // keep them.
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Catégorie de charge achat", TGenreColonne::Texte, 220),
        CaCol("Format num.", TGenreColonne::Texte, 140),
        CaCol("TVA", TGenreColonne::Coche, 40),
        CaCol("Répartition", TGenreColonne::Liste, 110, true, {CaU("Par valeur HT"), CaU("Par quantité")}),
        CaCol("Cible", TGenreColonne::Liste, 120, true,
              {CaU("Achats locaux"), CaU("Importation"), CaU("Achats & Import")}),
        CaCol("Compte", TGenreColonne::Coche, 55),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

const std::vector<TColonneAssistant> &ColonnesChargesInd() {
    static const std::vector<TColonneAssistant> c = {
        CaCol("Retenir", TGenreColonne::Coche, 55),
        CaCol("Catégorie de charge indirecte", TGenreColonne::Texte, 240),
        CaCol("Format num.", TGenreColonne::Texte, 140),
        CaCol("TVA", TGenreColonne::Coche, 40),
        CaCol("Compte tiers", TGenreColonne::Coche, 80),
        CaCol("État", TGenreColonne::Etat, 90),
        CaCol("Existe", TGenreColonne::Coche, 0, false),
    };
    return c;
}

QString TexteDejaPresent() {
    return CaU("Déjà présent");
}

// The same text CaLigneVide puts in a new row, so a row marked absent reads exactly like a fresh
// one.
QString TexteACreer() {
    return CaEtatACreer();
}

// ---- labels

QStringList LibellesTypesDoc() {
    QStringList l;
    for (const TLibelleType &t : CaTypesDoc)
        l << CaU(t.Libelle);
    return l;
}

QString LibelleTypeDoc(int AType) {
    for (const TLibelleType &t : CaTypesDoc)
        if (t.Type == AType)
            return CaU(t.Libelle);
    return CaTypeInconnu(AType);
}

int TypeDocDepuisLibelle(const QString &ALibelle) {
    // The whole label has to match, apart from case and outer spaces: " réservation " gives 26.
    // Text that matches nothing, the "Type 42" form included, gives 1, the number of "Vente".
    const QString cle = CaMajuscules(ALibelle);
    for (const TLibelleType &t : CaTypesDoc)
        if (CaU(t.Libelle).toUpper() == cle)
            return t.Type;
    return 1;
}

QStringList LibellesTypesArticle() {
    QStringList l;
    for (const TLibelleType &t : CaTypesArticle)
        l << CaU(t.Libelle);
    return l;
}

QString LibelleTypeArticle(int AType) {
    for (const TLibelleType &t : CaTypesArticle)
        if (t.Type == AType)
            return CaU(t.Libelle);
    return CaTypeInconnu(AType);
}

int TypeArticleDepuisLibelle(const QString &ALibelle) {
    const QString l = CaMajuscules(ALibelle);
    // Key words are searched inside the text and the first rule that matches wins, so the order
    // counts. MATI and COMPOS stop before the accented letter, which lets "Matière" and "Matiere"
    // both give 4. DECHET and DÉCHET need two rules because the accent lies inside the word. Text
    // without a key word gives 2.
    static const struct {
        const char *Texte;
        int Type;
    } regles[] = {
        {"PRODUIT FINI", 1}, {"REVENTE", 2},    {"SEMI-FINI", 3}, {"MATI", 4},     {"CHARGE", 5},
        {"CONSOMM", 6},      {"PRESTATION", 7}, {"INVEST", 8},    {"LOCATION", 9}, {"MAINT", 10},
        {"COMPOS", 15},      {"REBUT", 16},     {"DECHET", 16},   {"DÉCHET", 16},
    };
    for (const auto &r : regles)
        if (l.contains(CaU(r.Texte)))
            return r.Type;
    return 2;
}

QString LibelleTypeTiers(int AType) {
    // Numbers other than 2, 3 and 10 show as Clients, which mirrors the fallback to 1 in
    // TypeTiersDepuisLibelle.
    switch (AType) {
    case 2:
        return CaU("Fournisseurs");
    case 3:
        return CaU("Mixtes");
    case 10:
        return CaU("Transporteurs");
    default:
        return CaU("Clients");
    }
}

int TypeTiersDepuisLibelle(const QString &ALibelle) {
    // The fragments cover singular and plural, so "Fournisseur" gives 2 as well. "Clients" has no
    // test of its own: it gets 1 by falling through.
    const QString l = CaMajuscules(ALibelle);
    if (l.contains(QLatin1String("FOURN")))
        return 2;
    if (l.contains(QLatin1String("MIXTE")))
        return 3;
    if (l.contains(QLatin1String("TRANSP")))
        return 10;
    return 1;
}

QString LibelleTypeTresor(int AType) {
    // 1 and unknown numbers both show as Caisse.
    switch (AType) {
    case 2:
        return CaU("Compte d'attente");
    case 3:
        return CaU("Compte banque");
    default:
        return CaU("Caisse");
    }
}

int TypeTresorDepuisLibelle(const QString &ALibelle) {
    // ATTENTE is tested before BANQ, so a text with both, such as "Attente banque", gives 2.
    const QString l = CaMajuscules(ALibelle);
    if (l.contains(QLatin1String("ATTENTE")))
        return 2;
    if (l.contains(QLatin1String("BANQ")))
        return 3;
    return 1;
}

// ---- profiles

namespace {
// The position in this table is the profile's number. The bits of the masks and the numbers
// compared in the functions below rely on it, so entries cannot be reordered or inserted in the
// middle. The keys are compared as text elsewhere, for example "sur_mesure" in
// RapportCochePourProfil. NombreProfils fixes the size: one entry too many does not compile, but
// one too few does and leaves null texts.
const struct {
    const char *Cle;
    const char *Libelle;
} CaProfils[NombreProfils] = {
    {"negoce",
     "Négoce / Distribution (Gros & Demi-gros) — ventes, achats, multi-tarifs, stock, comptes tiers"},
    {"detail", "Commerce de détail / Comptoir — vente comptoir/ticket, clients divers, caisse, stock"},
    {"importation", "Importation & Distribution — négoce + dossiers d'importation, charges transitaire/D3, "
                    "fournisseurs étrangers"},
    {"services",
     "Prestations de services — devis, factures prestations, sans stock obligatoire, comptes tiers & G50"},
    {"location", "Location & Maintenance — baux, facturation location & maintenance, avoirs, comptes tiers"},
    {"fabrication", "Fabrication / Assemblage (Atelier) — 1 produit fini ← N matières, compositions, OF, "
                    "fabrication, rebuts, stock & ventes"},
    {"transformation",
     "Transformation / Découpe & Conditionnement — N produits ← 1 matière, fiches ouvertes, "
     "emballages, rebuts, lots/marques"},
    {"production", "Production industrielle (Usine & Agroalimentaire) — N produits ↔ N matières, chaîne "
                   "OF/charges, lots & importation"},
    {"restauration", "Restauration / Boulangerie / Production à la vente — comptoir avec déstockage auto des "
                     "ingrédients, recettes & caisse"},
    {"atelier_btp",
     "BTP / Chantiers & Atelier / Garage — devis, travaux, maintenance véhicules/engins, pièces, "
     "matériaux & sous-traitance"},
    {"sur_mesure", "Sur mesure (Personnalisé) — jeu complet ajustable étape par étape"},
};
} // namespace

// A number outside the table, such as -1, gives an empty text instead of a read past its bounds.
QString CleProfil(int AProfil) {
    return AProfil >= 0 && AProfil < NombreProfils ? CaU(CaProfils[AProfil].Cle) : QString();
}

QString LibelleProfil(int AProfil) {
    return AProfil >= 0 && AProfil < NombreProfils ? CaU(CaProfils[AProfil].Libelle) : QString();
}

// Profile 6 gives 2, profiles 7 and 10 give 3, and the others, 5 or 8 for example, give 1.
// ProposerDocuments stores the result in TypeProd, while ProposerOptions stores it less 1.
int TypeProdProfil(int AProfil) {
    if (AProfil == 6)
        return 2;
    if (AProfil == 7 || AProfil == 10)
        return 3;
    return 1;
}

// This function and FormatDocumentProduction switch on the same profiles, and ProposerDocuments
// calls them side by side for one row. A special case added to one therefore belongs in the other,
// as with profile 6: BON DE TRANSFORMATION and TRSF@yy/#####.
QString NomDocumentProduction(int AProfil) {
    switch (AProfil) {
    case 5:
        return CaU("BON DE FABRICATION");
    case 6:
        return CaU("BON DE TRANSFORMATION");
    case 8:
        return CaU("PRODUCTION AUTOMATIQUE");
    default:
        return CaU("BON DE PRODUCTION");
    }
}

QString FormatDocumentProduction(int AProfil) {
    switch (AProfil) {
    case 5:
        return CaU("FAB@yy/#####");
    case 6:
        return CaU("TRSF@yy/#####");
    case 8:
        return CaU("PRDA@yy/#####");
    default:
        return CaU("PRD@yy/#####");
    }
}

// ---- proposals

namespace {

// The set Tous without one profile: CaSauf(3) clears bit 3, whose value is 8. The complement is
// made on a wider unsigned type, and the & with Tous removes its high bits before the cast.
// AProfil has to be a real profile number, since a shift by a negative or too large count is
// undefined.
constexpr uint16_t CaSauf(int AProfil) {
    return uint16_t(Ensemble::Tous & ~(1u << AProfil));
}
// A set of one profile: CaSeul(10) is 1 << 10, or 0x0400.
constexpr uint16_t CaSeul(int AProfil) {
    return uint16_t(1u << AProfil);
}
// Profiles 0, 1, 2, 5, 6, 7, 9 and 10: those with returns.
constexpr uint16_t CaRetours = 0x06E7;

// The options of a document row: TVA, CA/G50, Timbre, Stock, Compte, CliDiv, FlgProdAuto,
// FlgEnProd, FlgMarque, FlgVehicule, FlgCompos; TypeProd apart.
enum TOptDoc : unsigned {
    // One bit for each option, so that a row's options join with | into one number: oTva | oCompte
    // is 1 + 16 = 17. The enumeration is unscoped with an unsigned base, which lets its values
    // combine without casts.
    oTva = 1u << 0,
    oCa = 1u << 1,
    oTimbre = 1u << 2,
    oStock = 1u << 3,
    oCompte = 1u << 4,
    oCliDiv = 1u << 5,
    oProdAuto = 1u << 6,
    oEnProd = 1u << 7,
    oMarque = 1u << 8,
    oVehicule = 1u << 9,
    oCompos = 1u << 10,
};

// Fills every cell of a document row from a few arguments. AType goes in twice, as its label in
// Type and as the number in Typex. ATypeProd stays 0 unless the caller passes a production mode.
TLigne CaDocument(bool ARetenir, int AType, const QString &ANom, const QString &AFormat, unsigned AOptions,
                  int ATypeProd = 0) {
    TLigne l = CaLigneVide(ColDoc::Nombre, ColDoc::Etat, ColDoc::Existe);
    l[ColDoc::Retenir] = ARetenir;
    l[ColDoc::Type] = LibelleTypeDoc(AType);
    l[ColDoc::Categorie] = ANom;
    l[ColDoc::Format] = AFormat;
    // The mask leaves 0 or the bit's own value, 16 for oCompte, so the cast is what makes each
    // option cell a real yes or no. With AOptions 17, Tva and Compte are true and the other option
    // cells false.
    l[ColDoc::Tva] = bool(AOptions & oTva);
    l[ColDoc::Ca] = bool(AOptions & oCa);
    l[ColDoc::Timbre] = bool(AOptions & oTimbre);
    l[ColDoc::Stock] = bool(AOptions & oStock);
    l[ColDoc::Compte] = bool(AOptions & oCompte);
    l[ColDoc::Typex] = AType;
    l[ColDoc::CliDiv] = bool(AOptions & oCliDiv);
    l[ColDoc::StkNeg] = false;
    l[ColDoc::TypeProd] = ATypeProd;
    l[ColDoc::FlgCompos] = bool(AOptions & oCompos);
    l[ColDoc::FlgProdAuto] = bool(AOptions & oProdAuto);
    l[ColDoc::FlgEnProd] = bool(AOptions & oEnProd);
    l[ColDoc::FlgMarque] = bool(AOptions & oMarque);
    l[ColDoc::FlgVehicule] = bool(AOptions & oVehicule);
    return l;
}

} // namespace

// Returns the same 23 rows for each profile number; the profile decides ticks, some option flags,
// the production mode, and the name and format of the production document. A document that does
// not suit the profile is returned unticked instead of being left out, so the grid can still show
// it.
std::vector<TLigne> ProposerDocuments(int p) {
    auto dans = [p](uint16_t AEnsemble) { return DansEnsemble(AEnsemble, p); };
    // Gives the option's bit when the profile is in the set and 0 otherwise, so the result joins
    // the other flags with | and needs no branch.
    auto si = [&dans](uint16_t AEnsemble, unsigned AOption) { return dans(AEnsemble) ? AOption : 0u; };
    const unsigned stock = si(Ensemble::Stock, oStock);
    const unsigned comptoir = si(Ensemble::Comptoir, oCliDiv);
    const unsigned marque = si(Ensemble::Marques, oMarque);
    // Profile 8 alone gets these two flags, on its sales invoice and its counter sale. Its
    // production document further down gets oProdAuto without oEnProd.
    const unsigned auto8 = p == 8 ? (oProdAuto | oEnProd) : 0u;
    const int mode = TypeProdProfil(p);
    std::vector<TLigne> r;
    r.push_back(CaDocument(true, 1, CaU("FACTURE DE VENTE"), CaU("FV@yy/#####"),
                           oTva | oCa | oTimbre | oCompte | stock | comptoir | auto8 | marque));
    // Ticked for each profile except 3. Unlike the invoice above, the delivery note has neither
    // oCa nor oTimbre.
    r.push_back(CaDocument(dans(CaSauf(3)), 1, CaU("BON DE LIVRAISON"), CaU("BL@yy/#####"),
                           oTva | oCompte | stock | comptoir | marque));
    r.push_back(CaDocument(dans(Ensemble::Comptoir), 1, CaU("VENTE COMPTOIR"), CaU("TC@yy/#####"),
                           oTva | oCa | oTimbre | oCompte | oCliDiv | stock | auto8 | marque));
    // A proforma gets no stock or account flag, whatever the profile.
    r.push_back(CaDocument(true, 1, CaU("FACTURE PROFORMA"), CaU("FP@yy/#####"), oTva | oCliDiv));
    r.push_back(
        CaDocument(true, 2, CaU("FACTURE AVOIR VENTE"), CaU("FAV@yy/#####"), oTva | oCa | oCompte | stock));
    // The two return slips and the purchase credit note share CaRetours, so they are unticked for
    // profiles 3, 4 and 8, while the sales credit note above is ticked for everyone.
    r.push_back(CaDocument(dans(CaRetours), 2, CaU("BON DE RETOUR CLIENT"), CaU("BRC@yy/#####"),
                           oTva | oCompte | stock));
    r.push_back(CaDocument(dans(Ensemble::Commandes), 29, CaU("COMMANDE CLIENT"), CaU("BCC@yy/#####"), oTva));
    r.push_back(CaDocument(dans(CaSeul(10)), 26, CaU("BON DE RESERVATION"), CaU("RES@yy/#####"), oTva));
    r.push_back(CaDocument(dans(CaSauf(4)), 3, CaU("FACTURE D'ACHAT"), CaU("FA@yy/#####"),
                           oTva | oCompte | stock | marque));
    r.push_back(CaDocument(dans(Ensemble::Stock), 3, CaU("BON DE RECEPTION"), CaU("BR@yy/#####"),
                           oTva | oCompte | stock | marque));
    r.push_back(CaDocument(dans(CaRetours), 4, CaU("FACTURE AVOIR ACHAT"), CaU("FAA@yy/#####"),
                           oTva | oCompte | stock));
    r.push_back(CaDocument(dans(CaRetours), 4, CaU("BON DE RETOUR FOURNISSEUR"), CaU("BRF@yy/#####"),
                           oTva | oCompte | stock));
    // Two sets joined with |: being in either one is enough for the tick.
    r.push_back(CaDocument(dans(Ensemble::Commandes | Ensemble::Comptoir), 30, CaU("COMMANDE FOURNISSEUR"),
                           CaU("BCF@yy/#####"), oTva));
    r.push_back(CaDocument(dans(Ensemble::Import), 5, CaU("DOSSIER IMPORTATION"), CaU("IMP@yy/#####"),
                           oStock | oCompte | marque));
    // COMPOSITION and the production documents after it carry mode in TypeProd, 2 for profile 6
    // for example. CHARGES PRODUCTION does not receive it and keeps 0.
    r.push_back(
        CaDocument(dans(Ensemble::Production), 11, CaU("COMPOSITION"), CaU("COMP.@yy/#####"), marque, mode));
    r.push_back(CaDocument(dans(Ensemble::Fabrication), 33, CaU("ORDRE DE FABRICATION"), CaU("OF@yy/#####"),
                           marque, mode));
    // Name, format and extra flag follow the profile. Profile 6 gets BON DE TRANSFORMATION,
    // TRSF@yy/##### and oCompos; profile 8 gets PRODUCTION AUTOMATIQUE, PRDA@yy/##### and
    // oProdAuto.
    r.push_back(CaDocument(dans(Ensemble::Production), 9, NomDocumentProduction(p),
                           FormatDocumentProduction(p),
                           oStock | (p == 6 ? oCompos : 0u) | (p == 8 ? oProdAuto : 0u) | marque, mode));
    r.push_back(CaDocument(dans(Ensemble::Fabrication), 28, CaU("AVOIR PRODUCTION"), CaU("AVP@yy/#####"),
                           oStock | marque, mode));
    r.push_back(
        CaDocument(dans(Ensemble::Fabrication), 15, CaU("CHARGES PRODUCTION"), CaU("CHGP@yy/#####"), oTva));
    r.push_back(CaDocument(dans(Ensemble::Location), 22, CaU("FACTURE LOCATION"), CaU("LOC@yy/#####"),
                           oTva | oCa | oCompte));
    r.push_back(CaDocument(dans(Ensemble::Location), 32, CaU("AVOIR LOCATION"), CaU("AVLOC@yy/#####"),
                           oTva | oCa | oCompte));
    // The vehicle flag depends on the same set as the tick, so at first it is present exactly when
    // the row is proposed as ticked.
    r.push_back(CaDocument(dans(Ensemble::Maintenance), 21, CaU("FACTURE MAINTENANCE"), CaU("MNT@yy/#####"),
                           oTva | oCa | oCompte | si(Ensemble::Maintenance, oVehicule)));
    r.push_back(CaDocument(dans(Ensemble::Stock), 31, CaU("BON D'AVARIE"), CaU("AVR@yy/#####"), oStock));
    return r;
}

namespace {

// Both TVA rates default to 19, so a call names them only when one differs. They are percentages,
// as in the column titles.
TLigne CaFamille(bool ARetenir, int AType, const char *ACode, const char *ANom, const char *AFormat,
                 double ATvaVente = 19, double ATvaAchat = 19) {
    TLigne l = CaLigneVide(ColFam::Nombre, ColFam::Etat, ColFam::Existe);
    l[ColFam::Retenir] = ARetenir;
    l[ColFam::Type] = LibelleTypeArticle(AType);
    l[ColFam::CodeCourt] = CaU(ACode);
    l[ColFam::Famille] = CaU(ANom);
    l[ColFam::Format] = CaU(AFormat);
    l[ColFam::TvaVente] = ATvaVente;
    l[ColFam::TvaAchat] = ATvaAchat;
    l[ColFam::Typex] = AType;
    return l;
}

// AMarge is a percentage, not a factor: 30 stands for 30 %. AMode has to be spelled as one of the
// choices in the Mode calcul list.
TLigne CaTarif(bool ARetenir, const char *ANom, double AMarge, const char *AMode, const char *AObservation) {
    TLigne l = CaLigneVide(ColTarif::Nombre, ColTarif::Etat, ColTarif::Existe);
    l[ColTarif::Retenir] = ARetenir;
    l[ColTarif::Tarif] = CaU(ANom);
    l[ColTarif::Marge] = AMarge;
    l[ColTarif::ModeCalcul] = CaU(AMode);
    l[ColTarif::Observation] = CaU(AObservation);
    return l;
}

TLigne CaTiers(bool ARetenir, int AType, const char *ANom, const char *AFormat) {
    TLigne l = CaLigneVide(ColTiers::Nombre, ColTiers::Etat, ColTiers::Existe);
    l[ColTiers::Retenir] = ARetenir;
    l[ColTiers::Type] = LibelleTypeTiers(AType);
    l[ColTiers::Categorie] = CaU(ANom);
    l[ColTiers::Format] = CaU(AFormat);
    l[ColTiers::Typex] = AType;
    return l;
}

// There is no tick argument: every account proposed here starts ticked.
TLigne CaTresor(int AType, const char *ANom, const char *ABanque, bool AEncaissement) {
    TLigne l = CaLigneVide(ColTresor::Nombre, ColTresor::Etat, ColTresor::Existe);
    l[ColTresor::Retenir] = true;
    l[ColTresor::Type] = LibelleTypeTresor(AType);
    l[ColTresor::Nom] = CaU(ANom);
    l[ColTresor::Banque] = CaU(ABanque);
    l[ColTresor::Encaissement] = AEncaissement;
    l[ColTresor::Typex] = AType;
    return l;
}

// ACompte is the name of a treasury account, kept as text. Encaissée starts false for every mode,
// cash included.
TLigne CaMode(bool ARetenir, const char *AMode, const char *ALibelle, bool AEspeces, const char *ACompte) {
    TLigne l = CaLigneVide(ColRegl::Nombre, ColRegl::Etat, ColRegl::Existe);
    l[ColRegl::Retenir] = ARetenir;
    l[ColRegl::Mode] = CaU(AMode);
    l[ColRegl::Libelle] = CaU(ALibelle);
    l[ColRegl::Especes] = AEspeces;
    l[ColRegl::Encaissee] = false;
    l[ColRegl::Compte] = CaU(ACompte);
    return l;
}

// TVA and Compte start ticked for every purchase charge. ACible comes as a QString because
// ProposerChargesAchat may choose it according to the profile.
TLigne CaChargeAchat(bool ARetenir, const char *ANom, const char *AFormat, const char *ARepartition,
                     const QString &ACible) {
    TLigne l = CaLigneVide(ColChgAchat::Nombre, ColChgAchat::Etat, ColChgAchat::Existe);
    l[ColChgAchat::Retenir] = ARetenir;
    l[ColChgAchat::Categorie] = CaU(ANom);
    l[ColChgAchat::Format] = CaU(AFormat);
    l[ColChgAchat::Tva] = true;
    l[ColChgAchat::Repartition] = CaU(ARepartition);
    l[ColChgAchat::Cible] = ACible;
    l[ColChgAchat::Compte] = true;
    return l;
}

// TVA and Compte tiers start ticked for every indirect charge.
TLigne CaChargeInd(bool ARetenir, const char *ANom, const char *AFormat) {
    TLigne l = CaLigneVide(ColChgInd::Nombre, ColChgInd::Etat, ColChgInd::Existe);
    l[ColChgInd::Retenir] = ARetenir;
    l[ColChgInd::Categorie] = CaU(ANom);
    l[ColChgInd::Format] = CaU(AFormat);
    l[ColChgInd::Tva] = true;
    l[ColChgInd::CompteTiers] = true;
    return l;
}

} // namespace

std::vector<TLigne> ProposerFamilles(int p) {
    // The hexadecimal sets hold one bit for each profile. 0x04A0 is bits 5, 7 and 10, so
    // semi-finished goods are ticked for those three; 0x07EB leaves out 2 and 4 only. Renumbering
    // the profiles would change what these numbers select without a compile error.
    auto d = [p](uint16_t AEnsemble) { return DansEnsemble(AEnsemble, p); };
    // IMPORT is the one family that departs from the default rates, with 19 on sales and 0 on
    // purchases.
    return {
        CaFamille(d(Ensemble::Production), 1, "PF", "PRODUITS FINIS", "PF#####"),
        CaFamille(d(0x04A0), 3, "PSF", "PRODUITS SEMI-FINIS", "PSF#####"),
        CaFamille(d(Ensemble::Production), 4, "MP", "MATIERES PREMIERES", "MP#####"),
        CaFamille(d(0x05C0), 4, "EMB", "EMBALLAGES ET CONDITIONNEMENT", "EMB#####"),
        CaFamille(d(Ensemble::Fabrication), 5, "CHGP", "CHARGES DE PRODUCTION", "CP#####"),
        CaFamille(d(Ensemble::Fabrication), 16, "REBUT", "DECHETS ET REBUTS", "REB#####"),
        CaFamille(d(0x0507), 2, "MARCH", "MARCHANDISES", "ART#####"),
        CaFamille(d(0x0600), 2, "MATER", "PIECES ET MATERIAUX", "MAT#####"),
        CaFamille(d(Ensemble::Import), 2, "IMPORT", "MARCHANDISES IMPORTEES", "IMP#####", 19, 0),
        CaFamille(d(0x0619), 7, "SERV", "PRESTATIONS DE SERVICES", "SRV#####"),
        CaFamille(d(0x07EB), 6, "CONSO", "FOURNITURES ET CONSOMMABLES", "CNS#####"),
        CaFamille(d(0x0600), 8, "INV", "EQUIPEMENTS ET OUTILLAGE", "INV#####"),
        CaFamille(d(Ensemble::Location), 9, "LOCAT", "BIENS EN LOCATION", "LOC#####"),
        CaFamille(d(Ensemble::Maintenance), 10, "MAINT", "INTERVENTIONS MAINTENANCE", "MNT#####"),
    };
}

std::vector<TLigne> ProposerTarifs(int p) {
    auto d = [p](uint16_t AEnsemble) { return DansEnsemble(AEnsemble, p); };
    // 0x04E5 is bits 0, 2, 5, 6, 7 and 10; both wholesale tariffs use it and are therefore ticked
    // together. 0x0480 keeps the CUMP tariff to profiles 7 and 10. The margin falls from 30 to 20
    // and 12 as the buyers get larger, and the last two tariffs start at 0.
    return {
        CaTarif(d(Ensemble::Stock), "TARIF DETAIL", 30, "Prix libre / Marge", "Prix public / détail"),
        CaTarif(d(0x04E5), "TARIF DEMI-GROS", 20, "Prix libre / Marge", "Clients revendeurs / demi-gros"),
        CaTarif(d(0x04E5), "TARIF GROS", 12, "Prix libre / Marge", "Grossistes et distributeurs"),
        CaTarif(d(0x0618), "TARIF PRESTATIONS", 0, "Prix libre / Marge",
                "Tarif standard prestations / travaux / honoraires"),
        CaTarif(d(0x0480), "TARIF CUMP", 0, "Indexé sur CUMP",
                "Prix indexé sur le coût moyen pondéré / coût de revient"),
    };
}

std::vector<TLigne> ProposerTiers(int p) {
    auto d = [p](uint16_t AEnsemble) { return DansEnsemble(AEnsemble, p); };
    // The second argument is one of the numbers LibelleTypeTiers knows: 1, 2, 3 or 10. Local
    // suppliers are the one row ticked for every profile. 0x070A is bits 1, 3, 8, 9 and 10, so
    // private customers are left unticked for the wholesale profile 0.
    return {
        CaTiers(d(0x04E5), 1, "CLIENTS GROSSISTES", "CLG####"),
        CaTiers(d(0x04E7), 1, "CLIENTS DETAILLANTS", "CLD####"),
        CaTiers(d(0x070A), 1, "CLIENTS PARTICULIERS", "CLP####"),
        CaTiers(d(0x07F8), 1, "CLIENTS ENTREPRISES", "CLE####"),
        CaTiers(d(Ensemble::Location), 1, "LOCATAIRES", "LOC####"),
        CaTiers(true, 2, "FOURNISSEURS LOCAUX", "FRL####"),
        CaTiers(d(Ensemble::Production), 2, "FOURNISSEURS MATIERES PREMIERES", "FMP####"),
        CaTiers(d(Ensemble::Import), 2, "FOURNISSEURS ETRANGERS", "FRE####"),
        CaTiers(d(0x06E0), 2, "SOUS-TRAITANTS", "SST####"),
        CaTiers(d(0x04A5), 3, "TIERS MIXTES", "MIX####"),
        CaTiers(d(Ensemble::Commandes), 10, "TRANSPORTEURS", "TRP####"),
    };
}

std::vector<TLigne> ProposerTresor(int) {
    // The profile is not used: the same three accounts are proposed each time. Their names are
    // repeated as text in ProposerReglements, and the bank's in NouveauMode, so a rename has to
    // reach those too, or a payment mode would name an account that is not proposed.
    return {
        CaTresor(1, "CAISSE PRINCIPALE", "Caisse centrale espèces", false),
        CaTresor(2, "CHEQUES EN ATTENTE", "Portefeuille effets / chèques", false),
        CaTresor(3, "BANQUE PRINCIPALE", "Compte bancaire principal", true),
    };
}

std::vector<TLigne> ProposerReglements(int p) {
    auto d = [p](uint16_t AEnsemble) { return DansEnsemble(AEnsemble, p); };
    // The last argument is an account name from ProposerTresor. Cheques and bills go to the
    // waiting account, while transfers, deposits and cards go straight to the bank. Cash alone has
    // the Espèces flag. The first four modes are ticked for every profile; cards need one of 1, 3,
    // 8, 9 and 10.
    return {
        CaMode(true, "ESPECES", "Paiement en espèces (droit de timbre)", true, "CAISSE PRINCIPALE"),
        CaMode(true, "CHEQUE", "Paiement par chèque bancaire", false, "CHEQUES EN ATTENTE"),
        CaMode(true, "VIREMENT", "Virement bancaire", false, "BANQUE PRINCIPALE"),
        CaMode(true, "VERSEMENT", "Versement bancaire", false, "BANQUE PRINCIPALE"),
        CaMode(d(0x070A), "CARTE CIB/EDAHABIA", "Paiement par carte électronique", false,
               "BANQUE PRINCIPALE"),
        CaMode(d(Ensemble::Commandes), "EFFET / TRAITE", "Effet de commerce / traite", false,
               "CHEQUES EN ATTENTE"),
    };
}

std::vector<TLigne> ProposerChargesAchat(int p) {
    auto d = [p](uint16_t AEnsemble) { return DansEnsemble(AEnsemble, p); };
    // The three choices of the Cible column, held once here so that the rows share the exact
    // spelling.
    const QString locaux = CaU("Achats locaux");
    const QString tous = CaU("Achats & Import");
    const QString import = CaU("Importation");
    // The target of CHARGES AUTRES depends on the profile: purchases and imports together when the
    // profile is in Import, local purchases otherwise. The other rows have a fixed target, and the
    // profile decides their tick alone.
    return {
        CaChargeAchat(d(Ensemble::Stock), "CHARGES AUTRES", "REG-AUTRE.@yy/#####", "Par valeur HT",
                      d(Ensemble::Import) ? tous : locaux),
        CaChargeAchat(d(Ensemble::Stock), "TRANSPORT SUR ACHAT", "CHG-TRP.@yy/#####", "Par quantité", locaux),
        CaChargeAchat(d(Ensemble::Commandes), "MANUTENTION & DECHARGEMENT", "CHG-MAN.@yy/#####",
                      "Par quantité", locaux),
        CaChargeAchat(d(Ensemble::Import), "FRAIS D'APPROCHE & ASSURANCE", "CHG-APP.@yy/#####",
                      "Par valeur HT", tous),
        CaChargeAchat(d(Ensemble::Import), "CHARGES TRANSITAIRE", "REG-TRST.@yy/#####", "Par valeur HT",
                      import),
        CaChargeAchat(d(Ensemble::Import), "CHARGES D3", "REG-D3.@yy/#####", "Par valeur HT", import),
    };
}

std::vector<TLigne> ProposerChargesInd(int p) {
    // Four charges are ticked for every profile. The delivery charge needs a profile in Commandes
    // or profile 8, joined through CaSeul(8), whose value is 256.
    return {
        CaChargeInd(true, "REGLEMENT CHARGE", "REG-CHG.@yy/#####"),
        CaChargeInd(true, "LOYER ET CHARGES LOCATIVES", "CHG-LOY.@yy/#####"),
        CaChargeInd(true, "ENERGIE, EAU ET TELECOM", "CHG-ENR.@yy/#####"),
        CaChargeInd(true, "FRAIS GENERAUX & ADMIN", "CHG-GEN.@yy/#####"),
        CaChargeInd(DansEnsemble(Ensemble::Commandes | CaSeul(8), p), "TRANSPORT & DISTRIBUTION VENTES",
                    "CHG-LIV.@yy/#####"),
    };
}

// A generic row from the same builder as the proposals, so every cell is filled and the state
// starts as "À créer". It is ticked, of type 1, with TVA and Compte on. The functions that follow
// do the same for the other grids.
TLigne NouveauDocument() {
    return CaDocument(true, 1, CaU("NOUVEAU DOCUMENT"), CaU("DOC@yy/#####"), oTva | oCompte);
}

TLigne NouvelleFamille() {
    return CaFamille(true, 2, "FAM", "NOUVELLE FAMILLE", "FAM#####");
}

TLigne NouveauTarif() {
    return CaTarif(true, "NOUVEAU TARIF", 20, "Prix libre / Marge", "");
}

TLigne NouvelleCategorieTiers() {
    return CaTiers(true, 1, "NOUVELLE CATEGORIE", "CLI####");
}

// The account has to keep the name ProposerTresor gives the bank.
TLigne NouveauMode() {
    return CaMode(true, "NOUVEAU MODE", "Mode de règlement personnalisé", false, "BANQUE PRINCIPALE");
}

TLigne NouvelleChargeAchat() {
    return CaChargeAchat(true, "NOUVELLE CHARGE ACHAT", "CHG-A.@yy/#####", "Par valeur HT",
                         CaU("Achats locaux"));
}

TLigne NouvelleChargeInd() {
    return CaChargeInd(true, "NOUVELLE CHARGE INDIRECTE", "CHG-I.@yy/#####");
}

void MarquerPresence(TLigne &ALigne, bool APresent, int AColEtat, int AColExiste) {
    // A present row is forced to ticked; an absent one keeps the tick it had, so a proposal
    // unticked for the profile stays that way. Cell 0 is Retenir in these grids, while the
    // positions of État and Existe differ and come from the caller.
    if (APresent)
        ALigne[0] = true;
    ALigne[size_t(AColEtat)] = APresent ? TexteDejaPresent() : TexteACreer();
    ALigne[size_t(AColExiste)] = APresent;
}

TOptionsProfil ProposerOptions(int p) {
    TOptionsProfil o;
    o.CreerLiaisons = true;
    // Showing and ticking are decided apart: each profile in Ensemble::Location has the lease
    // visible, but profile 4 alone has it ticked.
    o.BailVisible = DansEnsemble(Ensemble::Location, p);
    o.CreerBail = p == 4;
    o.BailNom = CaU("BAIL COMMERCIAL");
    o.BailFormat = CaU("BAIL@yy/####");
    o.ProdVisible = DansEnsemble(Ensemble::Production, p);
    o.CreerCatProd = o.ProdVisible;
    // The production name and format are set even when ProdVisible is false, so the two texts are
    // not empty for any profile.
    o.ProdNom = p == 5   ? CaU("FABRICATION ATELIER")
                : p == 6 ? CaU("TRANSFORMATION")
                : p == 8 ? CaU("PRODUCTION VENTE AUTO")
                         : CaU("PRODUCTION INDUSTRIELLE");
    o.ProdFormat = FormatDocumentProduction(p);
    // Turns 1, 2 or 3 into a position counted from 0: profile 10 gives 3 - 1 = 2.
    o.TypeProdIndex = TypeProdProfil(p) - 1;
    o.LierChargesAchats = DansEnsemble(Ensemble::Stock, p);
    o.CreerStock = DansEnsemble(Ensemble::Stock, p);
    o.StockNegatif = p == 1 || p == 8;
    o.Marques = DansEnsemble(Ensemble::Marques, p);
    o.MajPrixVente = false;
    o.Production = DansEnsemble(Ensemble::Production, p);
    o.CreerCompte = true;
    return o;
}

// Uses the dossier's stored settings when "cout_revient" is an object whose "configure" is true,
// and the profile's proposal otherwise; AEtat may be null. The two sources are not mixed: once the
// stored settings apply, a missing rate becomes 0 and not the proposed 10.
TCoutRevient ProposerCoutRevient(const TJsonValue *AEtat, int AProfil) {
    TCoutRevient c;
    if (AEtat && AEtat->is_object()) {
        const auto it = AEtat->find("cout_revient");
        if (it != AEtat->end() && it->is_object() && BooleenEtat(*it, "configure")) {
            c.Methode = EntierEtat(*it, "mode_imputation", 2);
            c.Base = EntierEtat(*it, "base_imputation", 0);
            bool ok = false;
            // Reading through TexteEtat accepts the rate as a JSON number or as text. The
            // conversion expects a decimal point, and anything it cannot parse leaves 0.
            const double taux = TexteEtat(*it, "taux_forfaitaire").trimmed().toDouble(&ok);
            c.Taux = ok ? taux : 0;
            c.Employes = BooleenEtat(*it, "inclure_employes");
            c.Paie = BooleenEtat(*it, "inclure_paie");
            return c;
        }
    }
    c.Methode = 2;
    // The base is 0 for a profile that keeps stock and 1 for one that does not; the other proposed
    // values are the same for all.
    c.Base = DansEnsemble(Ensemble::Stock, AProfil) ? 0 : 1;
    c.Taux = 10;
    c.Employes = true;
    c.Paie = false;
    return c;
}

// ---- state

QString TexteEtat(const TJsonValue &AObjet, const char *ACle) {
    if (!AObjet.is_object())
        return QString();
    const auto it = AObjet.find(ACle);
    if (it == AObjet.end() || it->is_null())
        return QString();
    if (it->is_string())
        return Json::FromStd(it->get<std::string>());
    return Json::Dump(*it);
}

// Parses the text form, so a number and a numeric string both work. A fraction such as 12.5, a
// boolean or an absent member gives ADefaut.
int EntierEtat(const TJsonValue &AObjet, const char *ACle, int ADefaut) {
    bool ok = false;
    const int v = TexteEtat(AObjet, ACle).trimmed().toInt(&ok);
    return ok ? v : ADefaut;
}

// Stricter than EntierEtat: the value has to be a JSON boolean, so 1 or the string "true" gives
// false.
bool BooleenEtat(const TJsonValue &AObjet, const char *ACle) {
    if (!AObjet.is_object())
        return false;
    const auto it = AObjet.find(ACle);
    return it != AObjet.end() && it->is_boolean() && it->get<bool>();
}

// The result refers either into AObjet or to AVide, so both have to outlive its use. For that
// reason the callers pass a static empty array and not a temporary.
const TJsonValue &TableauEtat(const TJsonValue &AObjet, const char *ACle, const TJsonValue &AVide) {
    if (!AObjet.is_object())
        return AVide;
    const auto it = AObjet.find(ACle);
    return it != AObjet.end() && it->is_array() ? *it : AVide;
}

namespace {
// Lower case of the letters A to Z only.
QString CaMinusculesAscii(const QString &ATexte) {
    QString r = ATexte;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}
} // namespace

bool ExisteDansEtat(const TJsonValue *AEtat, const char *AChamp, const char *AMembre,
                    const QString &AValeur) {
    if (!AEtat)
        return false;
    static const TJsonValue vide = TJsonValue::array();
    // Both sides are folded by the same A-to-Z rule, so "Facture" equals "FACTURE" while "É" and
    // "é" stay different. The comparison is on the whole text, outer spaces included.
    const QString cherche = CaMinusculesAscii(AValeur);
    for (const TJsonValue &e : TableauEtat(*AEtat, AChamp, vide))
        if (CaMinusculesAscii(TexteEtat(e, AMembre)) == cherche)
            return true;
    return false;
}

QStringList LignesDiagnostic(bool ANouveauDossier, const TJsonValue *AEtat) {
    QStringList l;
    // Creation mode is tested first, so AEtat is ignored in that case and may be null.
    if (ANouveauDossier) {
        // U+2500 is the horizontal box-drawing character; 60 of them draw a rule under the title.
        l << CaU("MODE CRÉATION D'UN NOUVEAU DOSSIER POSTGRESQL") << QString(60, QChar(0x2500))
          << CaU("1. Création d'une base PostgreSQL vierge à partir du schéma VELMOR7DATA.")
          << CaU("2. Application transactionnelle du paramétrage commercial choisi (étapes 2 à 6).")
          << CaU("3. Installation de la bibliothèque de rapports VELMOR7 convertis (étape 7).")
          << CaU("4. Provisionnement des utilisateurs et enregistrement du dossier dans PARAM7.") << QString()
          << CaU("Note : Comptabilité générale/analytique SCF et RH/Paie conservent leurs propres assistants "
                 "(l'Assistant Production & Analytique complète ensuite les sections et clés analytiques).");
        return l;
    }
    // The lines below read through AEtat, so a null one has to end here with a single line of
    // advice.
    if (!AEtat) {
        l << CaU("Aucun dossier ouvert : passez en mode « Créer un nouveau dossier PostgreSQL ».");
        return l;
    }
    static const TJsonValue objetVide = TJsonValue::object();
    const auto it = AEtat->find("compteurs");
    // Both branches are lasting const objects, so c is a reference and nothing is copied. Without
    // counters it refers to the empty object, and each count falls back to the default of
    // EntierEtat.
    const TJsonValue &c = it != AEtat->end() && it->is_object() ? *it : objetVide;
    // Counts are turned into text here because the form of arg that takes several values at once
    // works on strings.
    auto n = [&c](const char *ACle) { return QString::number(EntierEtat(c, ACle)); };
    // One arg call fills all the places in a single pass, so a dossier name containing "%2" is not
    // taken for a place, as it could be with chained calls.
    l << CaU("DOSSIER OUVERT : %1   |   EXERCICE : %2   |   SCORE COMMERCIAL : %3 / 100 (%4)")
             .arg(TexteEtat(*AEtat, "database"), TexteEtat(*AEtat, "exercice"),
                  QString::number(EntierEtat(*AEtat, "score")), TexteEtat(*AEtat, "niveau"));
    l << QString(78, QChar(0x2500));
    l << CaU("Documents : %1 vente(s), %2 achat(s), %3 prod.  |  Liaisons : %4  |  Articles : %5 famille(s)  "
             "|  "
             "TVA : %6")
             .arg(n("docs_vente"), n("docs_achat"), n("docs_prod"), n("liaisons"), n("catarticles"),
                  n("cattva"));
    l << CaU("Tiers : %1 catégorie(s)  |  Tarifs : %2  |  Trésorerie : %3 compte(s)  |  Règlements : %4")
             .arg(n("catclients"), n("catprix"), n("tresoreries"), n("reglements"));
    l << CaU("Stocks : %1 catégorie(s) (%2 doc(s))  |  Comptes tiers : %3 catégorie(s) (%4 doc(s))  |  "
             "Rapports : %5")
             .arg(n("catstocks"), n("docstock"), n("catcomptes"), n("doccomptecli"), n("rapports"));
    l << CaU("Charges achat : %1 cat. (%2 liaison(s) achat)  |  Charges indirectes : %3 cat.  |  Tiers "
             "charges : "
             "%4")
             .arg(n("charges_achat"), n("liaisons_charges_achat"), n("charges_indirectes"),
                  n("catclients_charges"));
    l << QString();
    static const TJsonValue vide = TJsonValue::array();
    // A missing "attention", or one that is not an array, counts as empty and leads to the message
    // for a complete set-up.
    const TJsonValue &attention = TableauEtat(*AEtat, "attention", vide);
    if (attention.empty()) {
        l << CaU("Le socle commercial est complet. Vous pouvez relancer l'assistant pour ajouter des "
                 "catégories ou "
                 "rapports manquants.");
    } else {
        l << CaU("Points à compléter :");
        // An entry that is not text is shown as its JSON instead of being dropped.
        for (const TJsonValue &a : attention)
            l << QStringLiteral("  • ") +
                     (a.is_string() ? Json::FromStd(a.get<std::string>()) : Json::Dump(a));
    }
    return l;
}

QString NomBaseDepuisDossier(const QString &ANomDossier, bool AMinuscules) {
    // Trimming comes before the replacement, so outer spaces leave no underscore: " Ma Société 2 "
    // gives "Ma_Société_2", or "ma_société_2" with AMinuscules. Two inner spaces give two
    // underscores, and an accented capital keeps its case.
    QString r = ANomDossier.trimmed();
    for (QChar &c : r)
        if (c.isSpace())
            c = QLatin1Char('_');
    return AMinuscules ? CaMinusculesAscii(r) : r;
}

} // namespace CommercialAssistant
