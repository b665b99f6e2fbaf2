/*
 * Builds two constant tables, parameter categories and naming rules, and uses them to propose a
 * caption, a type and a starting value for a report parameter from its name. A rule holds the idx
 * of a category, so a matched name leads through that number to the category, whose typeProc picks
 * the starting value. ProposerParam ties these steps together and fills its three outputs whatever
 * the result. The tables are built at first use and do not change afterwards; their numbers have
 * to be kept in step by hand.
 */
#include "reports/TypesParam.h"

#include "data/KvPgText.h"
#include "platform/FormatSettings.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <cmath>

namespace {

// Lists the types of one family, a family being a value of typeoper. The code goes out as text,
// but ORDER BY names the column itself, so the order follows the column's own type.
QString SqlFormeA(const char *ATable, int AFamille) {
    return QStringLiteral(
               "SELECT typex::text AS CODE, categorie AS NOM FROM %1 WHERE typeoper = %2 ORDER BY typex")
        .arg(QString::fromLatin1(ATable))
        .arg(AFamille);
}

// Lists each typex once, across the families. PostgreSQL requires the ORDER BY of a DISTINCT ON
// query to start with the same expression, and typeoper after it decides which row stays: the
// lowest one gives the caption. The WHERE text carries its own trailing space because %2 is
// followed directly by ORDER BY.
QString SqlFormeB(const char *ATable, bool ASousCent) {
    return QStringLiteral("SELECT DISTINCT ON (typex) typex::text AS CODE, categorie AS NOM FROM %1 %2"
                          "ORDER BY typex, typeoper")
        .arg(QString::fromLatin1(ATable), ASousCent ? QStringLiteral("WHERE typex < 100 ") : QString());
}

// ANom is the column to show. ORDER BY 2 sorts on the second output column, the caption, whatever
// column that is. Both arguments enter the text as they are, so they must be plain SQL
// identifiers.
QString SqlFormeC(const char *ATable, const char *ANom) {
    return QStringLiteral("SELECT id::text AS CODE, %2 AS NOM FROM %1 ORDER BY 2")
        .arg(QString::fromLatin1(ATable), QString::fromLatin1(ANom));
}

// Narrows a category table to the rows whose typex belongs to one family, by joining the type
// table. The codes remain ids of the category table, as in SqlFormeC, so a value means the same in
// the full list and in the narrowed one.
QString SqlFormeD(const char *ATable, const char *AAlias, const char *ATypes, int AFamille) {
    return QStringLiteral("SELECT %2.id::text AS CODE, %2.CATEGORIE AS NOM FROM %1 %2 JOIN %3 ty "
                          "ON ty.typex = %2.typex AND ty.typeoper = %4 ORDER BY 2")
        .arg(QString::fromLatin1(ATable), QString::fromLatin1(AAlias), QString::fromLatin1(ATypes))
        .arg(AFamille);
}

// A category takes its choices from ASql or from AValeurs, and AVar goes to TitreParam. The
// captions are read as UTF-8 because they carry accents; ASql is taken by value so that it can be
// moved into the entry.
TCategorieParam Cat(int AIdx, const char *ATitre, TTypeProc AKind, const char *AVar, QString ASql = QString(),
                    const char *AValeurs = "") {
    return TCategorieParam{AIdx,
                           QString::fromUtf8(ATitre),
                           AKind,
                           QString::fromUtf8(AVar),
                           std::move(ASql),
                           QString::fromUtf8(AValeurs)};
}

// Lookups go by idx and stop at the first match, so a number must be used once. The loops compute
// theirs from a base: adding a line to one of their arrays means changing the loop bound and the
// numbers that follow.
std::vector<TCategorieParam> ConstruireCategories() {
    std::vector<TCategorieParam> c;
    // Codes 1 to 3 are entered directly, so they have neither a caption variable nor choices. The
    // date rules rely on 3 being the date type: that is how ValeurParDefautParam reaches
    // DateParDefautParam.
    c.push_back(Cat(1, "Type Numerique", TP_StdNumeric, ""));
    c.push_back(Cat(2, "Type Chaine", TP_StdString, ""));
    c.push_back(Cat(3, "Type Date", TP_StdDate, ""));
    c.push_back(Cat(4, "Type article", TP_ComboItem, "TitreTypeArt", SqlFormeB("TYPEOPERART", true)));
    const char *const typesArt[][3] = {
        {"Type article facturation", "TitreTypeArtFacturation", nullptr},
        {"Type article vente", "TitreTypeArtVente", nullptr},
        {"Type article achat", "TitreTypeArtAchat", nullptr},
        {"Type article importation", "TitreTypeArtImportation", nullptr},
        {"Type article cession", "TitreTypeArtCession", nullptr},
        {"Type article production produit", "TitreTypeArtProdProduit", nullptr},
        {"Type article production Matière", "TitreTypeArtProdMatiere", nullptr},
        {"Type article stock", "TitreTypeArtStock", nullptr},
        {"Type article charges", "TitreTypeArtCharges", nullptr}};
    // Number and family advance together: i = 0 gives category 5 with family 200, i = 8 gives
    // category 13 with family 208. The order of typesArt therefore selects the query too.
    for (int i = 0; i < 9; ++i)
        c.push_back(
            Cat(5 + i, typesArt[i][0], TP_ComboItem, typesArt[i][1], SqlFormeA("TYPEOPERART", 200 + i)));
    c.push_back(
        Cat(14, "Catégorie article", TP_ComboSql, "TitreCatArt", SqlFormeC("CATARTICLE", "CATEGORIE")));
    const char *const catsArt[][2] = {{"Catégorie articles facturation", "TitreCatArtFacturation"},
                                      {"Catégorie articles vente", "TitreCatArtVente"},
                                      {"Catégorie articles achat", "TitreCatArtAchat"},
                                      {"Catégorie articles importation", "TitreCatArtImportation"},
                                      {"Catégorie articles cession", "TitreCatArtCession"},
                                      {"Catégorie articles production produit", "TitreCatArtProdProduit"},
                                      {"Catégorie articles production matiere", "TitreCatArtProdMatiere"},
                                      {"Catégorie articles stock", "TitreCatArtStock"},
                                      {"Catégorie articles charges", "TitreCatArtCharges"}};
    // Uses the same families as the loop over typesArt, so both arrays must keep the same order.
    // For i = 2, category 17 joins on family 202, the one category 7 lists.
    for (int i = 0; i < 9; ++i)
        c.push_back(Cat(15 + i, catsArt[i][0], TP_ComboSql, catsArt[i][1],
                        SqlFormeD("CATARTICLE", "ca", "TYPEOPERART", 200 + i)));
    // CODE and NOM come first, then the list's own columns. The inner join leaves out an article
    // without a matching category, and the WHERE leaves out those with a deletion date.
    c.push_back(
        Cat(24, "Liste des Articles", TP_Liste, "TitreArticle",
            QStringLiteral("SELECT a.id::text AS CODE, a.DESIGNATION AS NOM, a.CODEARTICLE, a.REFERENCE, "
                           "a.UNITE, ca.CATEGORIE FROM ARTICLE a JOIN CATARTICLE ca ON ca.id = a.codecat_id "
                           "WHERE a.datesuppression IS NULL ORDER BY a.DESIGNATION")));
    c.push_back(Cat(25, "Type tièrs", TP_ComboItem, "TitreTypeCli", SqlFormeB("TYPEOPERCLI", false)));
    const char *const typesCli[][2] = {{"Type tièrs facturation", "TitreTypeCliFacture"},
                                       {"Type client vente", "TitreTypeCliVente"},
                                       {"Type fournisseur achat", "TitreTypeCliAchat"},
                                       {"Type client -> compte tièrs", "TitreTypeCliCession"}};
    // Categories 26 to 29 take families 300 to 303, and the catsCli loop gives the same families
    // to categories 31 to 34.
    for (int i = 0; i < 4; ++i)
        c.push_back(
            Cat(26 + i, typesCli[i][0], TP_ComboItem, typesCli[i][1], SqlFormeA("TYPEOPERCLI", 300 + i)));
    c.push_back(Cat(30, "Catégorie tièrs", TP_ComboSql, "TitreCatCli", SqlFormeC("CATCLIENT", "CATEGORIE")));
    const char *const catsCli[][2] = {{"Tièrs facturation", "TitreCatCli"},
                                      {"Catégorie clients ventes", "TitreCatCliVente"},
                                      {"Catégorie fournisseurs achats", "TitreCatCliAchat"},
                                      {"Catégorie clients -> Compte tièrs", "TitreCatCliCompteTiers"}};
    for (int i = 0; i < 4; ++i)
        c.push_back(Cat(31 + i, catsCli[i][0], TP_ComboSql, catsCli[i][1],
                        SqlFormeD("CATCLIENT", "cc", "TYPEOPERCLI", 300 + i)));
    c.push_back(
        Cat(35, "Liste des tièrs", TP_Liste, "TitreClient",
            QStringLiteral("SELECT c.id::text AS CODE, c.RAISONSOCIALE AS NOM, c.CODECLIENT, c.ADRESSE, "
                           "cc.CATEGORIE FROM CLIENT c JOIN CATCLIENT cc ON cc.id = c.codecat_id "
                           "WHERE c.datesuppression IS NULL ORDER BY c.CODECLIENT")));
    c.push_back(Cat(36, "Type documents", TP_ComboItem, "TitreTypeDoc", SqlFormeB("TYPEOPERDOC", true)));
    const char *const typesDoc[][2] = {{"Type documents facturations", "TitreTypeDocFact"},
                                       {"Type documents Ventes", "TitreTypeFactVente"},
                                       {"Type documents Achats", "TitreTypeFactAchat"},
                                       {"Type documents Cession", "TitreTypeFactCession"},
                                       {"Type documents stock", "TitreTypeFactStock"}};
    for (int i = 0; i < 5; ++i)
        c.push_back(
            Cat(37 + i, typesDoc[i][0], TP_ComboItem, typesDoc[i][1], SqlFormeA("TYPEOPERDOC", 100 + i)));
    c.push_back(
        Cat(42, "Catégorie documents", TP_ComboSql, "TitreDocument", SqlFormeC("CATFACTURE", "CATEGORIE")));
    const char *const catsDoc[][2] = {{"Catégorie documents facturation", "TitreCatFact"},
                                      {"Catégorie documents ventes", "TitreCatFactVente"},
                                      {"Catégorie documents achats", "TitreCatFactAchat"},
                                      {"Catégorie documents cessions", "TitreCatFactCession"},
                                      {"Catégorie documents stocks", "TitreCatStock"}};
    // The rules for sales and purchase documents point at 44 and 45, which this loop makes with
    // families 101 and 102. Moving a line of catsDoc would change what those rules offer.
    for (int i = 0; i < 5; ++i)
        c.push_back(Cat(43 + i, catsDoc[i][0], TP_ComboSql, catsDoc[i][1],
                        SqlFormeD("CATFACTURE", "cf", "TYPEOPERDOC", 100 + i)));
    // Both joins are inner, so a document is listed when its category and its client both exist.
    c.push_back(
        Cat(48, "Liste des documents", TP_Liste, "TitreFacture",
            QStringLiteral("SELECT f.id::text AS CODE, f.NUMFACT AS NOM, cf.CATEGORIE, f.DATEFACT, "
                           "c.RAISONSOCIALE FROM FACTURE f JOIN CATFACTURE cf ON cf.id = f.codecat_id "
                           "JOIN CLIENT c ON c.id = f.codecli_id WHERE cf.typex <= 11 "
                           "ORDER BY cf.CATEGORIE, f.DATEFACT, f.NUMFACT")));
    c.push_back(
        Cat(49, "Catégorie des Prix", TP_ComboSql, "TitreCatPrix", SqlFormeC("CATPRIX", "CATEGORIE")));
    // In SQL, joining a text with NULL gives NULL. COALESCE covers the space and the account
    // number together, so an account without a number shows the bank name alone instead of an
    // empty caption. Bank B with number 12 reads "B 12".
    c.push_back(
        Cat(50, "Comptes de trésorerie", TP_ComboSql, "TitreBanque",
            QStringLiteral("SELECT id::text AS CODE, NOMBANQUE || COALESCE(' ' || NOCOMPTE, '') AS NOM "
                           "FROM TRESORERIE ORDER BY 2")));
    c.push_back(
        Cat(51, "Periodes Comptables", TP_ComboSql, "TitrePeriodes", SqlFormeC("PERIODES", "LIBELLE")));
    c.push_back(Cat(52, "Modes de règlements", TP_ComboSql, "TitreModeRegl",
                    SqlFormeC("REGLEMENT", "MODEREGLEMENT")));
    c.push_back(Cat(53, "Alias", TP_ComboItem, "TitreAlias"));
    c.push_back(Cat(54, "Magasins", TP_ComboSql, "TitreMagasin", SqlFormeC("MAGAZIN", "NOM")));
    c.push_back(
        Cat(55, "Catégorie des stocks", TP_ComboSql, "TitreCatStock", SqlFormeC("CATSTOCK", "CATEGORIE")));
    c.push_back(Cat(56, "Catégorie des comptes tièrs", TP_ComboSql, "TitreCatcompte",
                    SqlFormeC("CATCOMPTECLI", "CATEGORIE")));
    c.push_back(
        Cat(57, "Liste des Lots", TP_ComboSql, "TitreLot",
            QStringLiteral(
                "SELECT id::text AS CODE, NOM AS NOM FROM LOT WHERE datesuppression IS NULL ORDER BY 2")));
    c.push_back(Cat(58, "Formats / Marques", TP_ComboSql, "TitreFormat", SqlFormeC("MARQUE", "NOM")));
    c.push_back(Cat(59, "Liaison documents", TP_ComboSql, "TitreLienFacture",
                    SqlFormeC("CATLIENFACTURE", "CATEGORIE")));
    // The caption repeats the code for the reader. Code 0 is a valid choice here, yet
    // ValeurParDefautParam starts a TP_ComboItem at 1, which in this list is "1: Non nuls".
    c.push_back(Cat(60, "Choix filtre", TP_ComboItem, "Filtrage", QString(),
                    "0=0: Tous|1=1: Non nuls|2=2: Mouvementés|3=3: Mouvementés dans la période|"
                    "4=4: Non mouvementés dans la période|5=5: Cimetière (non utilisés)"));
    c.push_back(Cat(61, "Catégorie planings", TP_ComboSql, "TitreCatPlaning"));
    c.push_back(
        Cat(62, "Flux de trésorerie", TP_ComboSql, "TitreFLUX", SqlFormeC("FLUXTRESORERIE", "CATEGORIE")));
    c.push_back(Cat(63, "Liste des rubriques", TP_ComboSql, "TitreRubrique", SqlFormeC("RUBRIQUE", "NOM")));
    c.push_back(Cat(64, "Catégorie des taxes ", TP_ComboSql, "TitreTaxe", SqlFormeC("TAXES", "LIB")));
    c.push_back(Cat(65, "Type de remises", TP_ComboSql, "TitreRemise"));
    c.push_back(Cat(66, "Liste des Rapports", TP_ComboSql, "TitreRapport", SqlFormeC("RAPPORT", "TITRE")));
    c.push_back(
        Cat(67, "Plan comptable", TP_Liste, "TitrePlanComptable",
            QStringLiteral(
                "SELECT id::text AS CODE, LIBCOMPTE AS NOM, CPNUMERO FROM COMPTACOMPTES ORDER BY CPNUMERO")));
    c.push_back(Cat(68, "Journaux comptables", TP_ComboSql, "TitreJournaux",
                    SqlFormeC("COMPTAJOURNAUX", "CATEGORIE")));
    c.push_back(Cat(69, "Catégorie du personnel", TP_ComboSql, "TitreCatPersonel",
                    SqlFormeC("CATPERSONEL", "CATEGORIE")));
    c.push_back(Cat(70, "Modèle de paye", TP_ComboSql, "TitreModelPaye"));
    c.push_back(
        Cat(71, "Type de taxes", TP_ComboItem, "TitreTypeTaxe", QString(),
            "1=Taxe unique par article|2=Taxe unitaire sur quantité article|3=Taxe sur montant hors TVA|"
            "4=Taxe sur montant TTC article|5=Taxe unique par facture|6=Taxe sur montant hors TVA facture|"
            "7=Taxe sur montant TTC facture"));
    // Draws on the same table as category 42, cut down to typex 9, and the next entry does so with
    // typex 8. The codes are ids of CATFACTURE in all three.
    c.push_back(
        Cat(72, "Catégorie de productions", TP_ComboSql, "TitreCatProd",
            QStringLiteral(
                "SELECT id::text AS CODE, CATEGORIE AS NOM FROM CATFACTURE WHERE typex = 9 ORDER BY 2")));
    c.push_back(
        Cat(73, "Catégorie stock initiaux", TP_ComboSql, "TitreCatStockInit",
            QStringLiteral(
                "SELECT id::text AS CODE, CATEGORIE AS NOM FROM CATFACTURE WHERE typex = 8 ORDER BY 2")));
    c.push_back(Cat(74, "Sous catégorie articles", TP_ComboSql, "TitreSousCatArt",
                    SqlFormeC("SOUSCATARTICLE", "NOM")));
    c.push_back(Cat(75, "Fiche de compositions", TP_ComboSql, "TitreComposition"));
    c.push_back(
        Cat(76, "Raccourcis documents", TP_ComboSql, "TitreRacDocuments", SqlFormeC("RACDOCUMENTS", "NOM")));
    c.push_back(Cat(77, "Catégorie G50", TP_ComboSql, "TitreG50"));
    c.push_back(Cat(78, "Liste des scripts d'exportation des données", TP_ComboSql, "TitreScript",
                    SqlFormeC("EXPORTDATA", "TITRE")));
    c.push_back(Cat(79, "Liste des grilles utilisateurs", TP_ComboSql, "TitreScriptSql",
                    SqlFormeC("USERLISTE", "TITRE")));
    c.push_back(Cat(80, "Modalités de paiement remises articles clients", TP_ComboSql, "TitreCatpayRem",
                    SqlFormeC("CATPAYREM", "CATEGORIE")));
    c.push_back(Cat(81, "Dépots ou lieu de stockages articles", TP_ComboSql, "TitreDépots",
                    SqlFormeC("ARTDEPOT", "NOM")));
    c.push_back(Cat(82, "Utilisateurs", TP_ComboSql, "TitreUtilisateur", SqlFormeC("UTILISATEURS", "NOM")));
    c.push_back(Cat(83, "Type table", TP_ComboItem, "TitreTypeTable", QString(),
                    "1=CONNEXION|2=DOCUMENTS|3=ARTICLES|4=TIERS|5=TARIFS|6=REMISES"));
    c.push_back(Cat(84, "Type opération table", TP_ComboItem, "TitreTypeOperTable", QString(),
                    "1=CONNEXION USER LOGIN|2=DECONNEXION USER LOGOUT|3=AJOUT|4=MODIFICATION|5=EFFACEMENT|"
                    "6=ANNULATION DOCUMENT|7=IMPRESSION DOCUMENT"));
    c.push_back(
        Cat(85, "Cession de controle", TP_ComboSql, "TitreSESSIONCONTROLe",
            QStringLiteral(
                "SELECT id::text AS CODE, NOCESSION::text AS NOM FROM SESSIONCONTROL ORDER BY NOCESSION")));
    // Sorted by start date and not by caption, so the latest period comes first.
    c.push_back(
        Cat(86, "Période de l'exercice", TP_ComboSql, "TitreEercice",
            QStringLiteral("SELECT id::text AS CODE, NOM FROM PERIODECLOTURES ORDER BY DATEDEB DESC")));
    c.push_back(Cat(87, "Catégorie contrat location", TP_ComboSql, "TitrebailLocation",
                    SqlFormeC("CATBAIL", "CATEGORIE")));
    c.push_back(Cat(88, "Catégorie production", TP_ComboSql, "TitreProduction",
                    SqlFormeC("CATPRODUCTION", "CATEGORIE")));
    return c;
}

// The type of a rule is the idx of a category above. Order matters in the prefix search, which
// takes the first rule that fits: BLAV stands before BL, so BLAV2 becomes a "Bon d'avoir
// livraison" and not a "Bon de livraison". Names must be in upper case, because the prefix
// comparison is case-sensitive. Before adding a rule, look for shorter names above it.
std::vector<TRegleParam> ConstruireRegles() {
    const struct {
        const char *nom;
        int type;
        const char *titre;
    } r[] = {{"DATEDEB", 3, "Période du :"},
             {"DATEFIN", 3, "Au:"},
             {"DTDEB", 3, "Période du :"},
             {"DTFIN", 3, "Au:"},
             {"DTDB", 3, "Période du :"},
             {"DTFN", 3, "Au:"},
             {"CLOTURE", 3, "Date Cloture"},
             {"TYPEART", 4, "Choisir le type des articles"},
             {"TYPART", 4, "Choisir le type des articles"},
             {"TYART", 4, "Choisir le type des articles"},
             {"CATART", 14, "Choisir la catégorie des articles"},
             {"CATARTICLE", 14, "Choisir la catégorie des articles"},
             {"CATPRIX", 49, "Choisir la catégorie des Prix"},
             {"CODEART", 24, "Choisir un article"},
             {"CODEAR", 24, "Choisir un article"},
             {"ART", 24, "Choisir un article"},
             {"LOT", 57, "Choisir un numéro de lot"},
             {"FORM", 58, "Choisir un format ou marque"},
             {"MARQ", 58, "Choisir un format ou marque"},
             {"MARK", 58, "Choisir un format ou marque"},
             {"TYPECLI", 25, "Choisir le type des tièrs"},
             {"TYPCLI", 25, "Choisir le type des tièrs"},
             {"CATCLI", 30, "Choisir la catégorie des tièrs"},
             {"CODECLI", 35, "Choisir un tièrs"},
             {"CODCLI", 35, "Choisir un tièrs"},
             {"CLI", 35, "Choisir un tièrs"},
             {"CATCOMPTECLI", 56, "Choisir la catégorie des comptes tièrs"},
             {"COMPTECLI", 56, "Choisir la catégorie des comptes tièrs"},
             {"COMPTETIERS", 56, "Choisir la catégorie des comptes tièrs"},
             {"CATCOMPTETIERS", 56, "Choisir la catégorie des comptes tièrs"},
             {"TYPEFACT", 36, "Choisir le type des documents"},
             {"TYPFACT", 36, "Choisir le type des documents"},
             {"TYPEDOC", 36, "Choisir le type des documents"},
             {"TYPDOC", 36, "Choisir le type des documents"},
             {"CATDOC", 42, "Choisir la catégorie des documents"},
             {"CATFACT", 42, "Choisir la catégorie des documents"},
             {"CODEFACT", 48, "Choisir un document"},
             {"FACT", 48, "Choisir un document"},
             {"DOC", 48, "Choisir un document"},
             {"BLAV", 44, "Bon d'avoir livraison"},
             {"BL", 44, "Bon de livraison"},
             {"FAV", 44, "Facture avoir vente"},
             {"FV", 44, "Facture de vente"},
             {"BRAV", 45, "Bon d'avoir Réception"},
             {"BR", 45, "Bon de réception"},
             {"FAAV", 45, "Facture avoir achat"},
             {"FACH", 45, "Facture d'achat"},
             {"CATLF", 59, "Choisir la catégorie des liaisons Docs"},
             {"CATLD", 59, "Choisir la catégorie des liaisons Docs"},
             {"CATLIENFACT", 59, "Choisir la catégorie des liaisons Docs"},
             {"CATLIENDOC", 59, "Choisir la catégorie des liaisons Docs"},
             {"LIENFACT", 59, "Choisir la catégorie des liaisons Docs"},
             {"LIENDOC", 59, "Choisir la catégorie des liaisons Docs"},
             {"MAG", 54, "Choisir un magasin"},
             {"MAGEXP", 54, "Choisir un magasin expéditeur"},
             {"MAGDEST", 54, "Choisir un magasin déstinataire"},
             {"CATSTOCK", 55, "Choisir la catégorie des stocks"},
             {"STOCK", 55, "Choisir la catégorie des stocks"},
             {"STK", 55, "Choisir la catégorie des stocks"},
             {"CATSTK", 55, "Choisir la catégorie des stocks"},
             {"FILT", 60, "Choisir un filtre"},
             {"FILTRE", 60, "Choisir un filtre"},
             {"PLAN", 67, "Choisir la catégorie des planings"},
             {"CATPLAN", 67, "Choisir la catégorie des planings"}};
    std::vector<TRegleParam> v;
    // The names are plain ASCII, so Latin-1 is enough for them; the captions carry accents and
    // need UTF-8.
    for (const auto &e : r)
        v.push_back(TRegleParam{QString::fromLatin1(e.nom), e.type, QString::fromUtf8(e.titre)});
    return v;
}

// Follows the default locale, so the result depends on the one in force. Names pass through here
// because the rule names and the letters sought by DateParDefautParam are in upper case.
QString MajusculesParam(const QString &ANom) {
    return QLocale().toUpper(ANom);
}

} // namespace

// The language runs this initialisation once, even with several threads. The vector is constant
// and lives until the program ends, so the pointers that TrouverCategorieParam returns into it
// stay valid.
const std::vector<TCategorieParam> &CategoriesParam() {
    static const std::vector<TCategorieParam> c = ConstruireCategories();
    return c;
}

// Built without a check against the categories: a rule whose number has no category shows itself
// only when a lookup returns null.
const std::vector<TRegleParam> &ReglesParam() {
    static const std::vector<TRegleParam> r = ConstruireRegles();
    return r;
}

// Compares idx and does not use the code as a position: code 1 is the element at position 0. Code
// 0, which the searches give back when they have no type, matches no entry.
const TCategorieParam *TrouverCategorieParam(int ACode) {
    for (const TCategorieParam &c : CategoriesParam()) {
        if (c.idx == ACode)
            return &c;
    }
    return nullptr;
}

QString TitreCategorieParam(int ACode) {
    const TCategorieParam *c = TrouverCategorieParam(ACode);
    return c ? c->titre : QString();
}

// Sets both outputs on each path, so a miss leaves nothing from an earlier call. With APrefixe,
// CLIENT meets the rule CLI and gets type 35; without it, CLIENT finds nothing.
bool ChercherRegleParam(const QString &ANom, bool APrefixe, QString &ATitre, int &AType) {
    const QString nom = MajusculesParam(ANom);
    for (const TRegleParam &r : ReglesParam()) {
        const bool ok = APrefixe ? nom.startsWith(r.Nom) : nom.compare(r.Nom, Qt::CaseInsensitive) == 0;
        if (ok) {
            ATitre = r.Titre;
            AType = r.Type;
            return true;
        }
    }
    ATitre.clear();
    AType = 0;
    return false;
}

// Takes the name as well as the code because the starting value of a date depends on the name. An
// unknown code gives an empty value.
QString ValeurParDefautParam(int ACode, const QString &ANom) {
    const TCategorieParam *c = TrouverCategorieParam(ACode);
    if (!c)
        return QString();
    switch (c->typeProc) {
    case TP_StdNumeric:
        return QStringLiteral("0");
    case TP_StdDate:
        return DateParDefautParam(ANom);
    case TP_ComboItem:
        return QStringLiteral("1");
    // Free text starts empty, and so do the query and list types, whose codes come from the
    // database.
    default:
        return QString();
    }
}

QString DateParDefautParam(const QString &ANom) {
    return DateParDefautParam(ANom, DateTime::Today());
}

// The tests look for a beginning, then for an end, and the first hit wins. DATEDEB contains DEB
// and gives 1 January; DATEFIN gives 31 December; CLOTURE has neither a D nor an F and keeps the
// day passed in.
QString DateParDefautParam(const QString &ANom, TDateTime AAujourdhui) {
    QString reste = MajusculesParam(ANom);
    // A leading PE must go before the letters are located. In PEDATEFIN the first D stands at
    // index 2 and would count as a beginning; once PE is removed it stands at 0, and FIN gives 31
    // December.
    if (reste.startsWith(QLatin1String("PE")))
        reste = reste.mid(2);
    const int annee = DateTime::Decode(AAujourdhui).year;
    // A TDateTime holds the day in its whole part and the time in its fraction, so floor drops the
    // time.
    TDateTime date = std::floor(AAujourdhui);
    // indexOf gives the first occurrence, or -1. A letter at index 0 does not count, so the D that
    // opens DATE or DT says nothing by itself: DTFN has its D at 0 and its F at 2, and gives 31
    // December.
    const qsizetype d = reste.indexOf(QLatin1Char('D'));
    const qsizetype f = reste.indexOf(QLatin1Char('F'));
    if (reste.contains(QLatin1String("DEB")) || d > 0)
        date = DateTime::EncodeDate(annee, 1, 1);
    else if (reste.contains(QLatin1String("FIN")) || f > 0)
        date = DateTime::EncodeDate(annee, 12, 31);
    // The text depends on the short date format in force, so reading the value back needs the same
    // format.
    return PgText::FormatDateTimePattern(FormatSettings().ShortDateFormat, date);
}

// An exact rule comes before the history, so a past entry cannot change a known name. The history
// comes before the prefix rules, so a title once given to CLIENT wins over the general one of CLI.
// True means that a source was found, not that the type has a category.
bool ProposerParam(const QString &ANom, const THistoriqueParams *AHistorique, QString &ATitre,
                   QString &AValeur, int &AType) {
    if (ChercherRegleParam(ANom, false, ATitre, AType)) {
        AValeur = ValeurParDefautParam(AType, ANom);
        return true;
    }
    if (AHistorique) {
        const QString nom = MajusculesParam(ANom);
        for (qsizetype i = 0; i < AHistorique->Lignes.size(); ++i) {
            // A history line is "name=title", and Types runs parallel to Lignes by position. The
            // first equals sign splits the line, so a title may contain others; a line without one
            // is a name with no title.
            const QString &ligne = AHistorique->Lignes[i];
            const qsizetype eq = ligne.indexOf(QLatin1Char('='));
            const QString n = eq < 0 ? ligne : ligne.left(eq);
            if (n.compare(nom, Qt::CaseInsensitive) != 0)
                continue;
            // Types may be shorter than Lignes. A line beyond its end gets type 0, which gives an
            // empty value and still counts as found.
            AType = i < qsizetype(AHistorique->Types.size()) ? AHistorique->Types[size_t(i)] : 0;
            ATitre = eq < 0 ? QString() : ligne.mid(eq + 1);
            if (ATitre.isEmpty())
                ATitre = TitreCategorieParam(AType);
            AValeur = ValeurParDefautParam(AType, ANom);
            return true;
        }
    }
    // The exact search has cleared the title and the type by now, and this one sets them again; on
    // a miss the caller gets empty texts and type 0.
    const bool ok = ChercherRegleParam(ANom, true, ATitre, AType);
    AValeur = ok ? ValeurParDefautParam(AType, ANom) : QString();
    return ok;
}
