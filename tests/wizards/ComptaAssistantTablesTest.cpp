// The decision tables of the accounting set-up wizard, the diagnostic of its first step and the
// model lines it sends, read from the library the program carries.

#include "wizards/ComptaAssistantTables.h"
#include "accounting/ComptaModelesTypes.h"
#include "platform/JsonFull.h"
#include "wizards/CommercialAssistantTables.h"

#include <gtest/gtest.h>

using namespace ComptaAssistant;

namespace {

// The expected French texts carry accents, so the literals go through UTF-8 decoding. The codes
// and ids compared elsewhere are plain ASCII and use QLatin1String.
QString Ct(const char *s) {
    return QString::fromUtf8(s);
}

} // namespace

TEST(ComptaAssistantTablesTest, ModelTypeOfEachDocumentKind) {
    struct TCas {
        int Typex;
        bool Tva, Permanent;
        const char *Attendu;
    };
    // The permanent inventory outranks the VAT flag for kinds 1 and 3: {1, true, true} and {1,
    // false, true} give the same id. It does not touch the credit note of kind 2, and kinds 16 and
    // 7 have no model type, so they answer an empty id.
    const TCas cas[] = {
        {1, true, false, "vente-marchandises-tva"},
        {1, false, false, "vente-sans-tva"},
        {1, false, true, "vente-marchandises-inventaire-permanent"},
        {1, true, true, "vente-marchandises-inventaire-permanent"},
        {3, true, false, "achat-marchandises-tva"},
        {3, false, false, "achat-sans-tva"},
        {3, true, true, "achat-marchandises-inventaire-permanent"},
        {2, true, true, "avoir-client-positif"},
        {4, false, false, "avoir-fournisseur-positif"},
        {5, true, false, "importation-dossier"},
        {9, true, false, "production-stock"},
        {13, true, false, "encaissement-client-fiches"},
        {14, true, false, "reglement-fournisseur-fiches"},
        {15, true, false, "charges-generales-tva"},
        {22, true, false, "location-tva"},
        {28, true, false, "production-avoir"},
        {32, true, false, "location-avoir-positif"},
        {16, true, false, ""},
        {7, true, true, ""},
    };
    // Loaded once for the whole table, since ModeleParId answers pointers into this value and it
    // must outlive them.
    const TJsonValue biblio = ComptaModelesTypes::Charger();
    for (const TCas &c : cas) {
        const QString id = ModeleTypeParDefaut(c.Typex, c.Tva, c.Permanent);
        EXPECT_EQ(id, QLatin1String(c.Attendu)) << c.Typex << ' ' << c.Tva << ' ' << c.Permanent;
        // Every id proposed is one of the library's.
        if (!id.isEmpty()) {
            // The id is looked up in upper case, so a library id that is missing and a lookup that
            // minds the case would both show here.
            EXPECT_NE(ModeleParId(biblio, id.toUpper()), nullptr) << c.Attendu;
        }
    }
}

TEST(ComptaAssistantTablesTest, JournalOfADocumentKindFallsBackToTheStandardCode) {
    // Two entries share type 2, to show that the first one wins, and one entry has a text as its
    // type, which must be passed over without an error.
    const TJsonValue journaux = Json::Parse(
        QStringLiteral(R"([{"typex":2,"codejournal":"ACH1"},{"typex":2,"codejournal":"ACH2"},{"typex":"x"},
                           {"typex":10,"codejournal":"STK"}])"));
    struct TCas {
        int Typex;
        const char *Avec, *Sans;
    };
    // The list is searched by journal type, not by document kind: kinds 3 and 15 both find the
    // type 2 entry and answer ACH1, and kinds 9 and 28 find type 10 and answer STK. Kinds 1, 32,
    // 13, 20 and 7 find no entry here, so both columns hold the same standard code.
    const TCas cas[] = {{1, "JVENTE", "JVENTE"},    {32, "JVENTE", "JVENTE"}, {3, "ACH1", "JACHAT"},
                        {15, "ACH1", "JACHAT"},     {9, "STK", "JSTOCK"},     {28, "STK", "JSTOCK"},
                        {13, "JBANQUE", "JBANQUE"}, {20, "JPAIE", "JPAIE"},   {7, "JOD", "JOD"}};
    for (const TCas &c : cas) {
        EXPECT_EQ(JournalParDefaut(c.Typex, journaux), QLatin1String(c.Avec)) << c.Typex;
        // With an empty list nothing can be found, so what comes back is the built-in code of the
        // kind.
        EXPECT_EQ(JournalParDefaut(c.Typex, TJsonValue::array()), QLatin1String(c.Sans)) << c.Typex;
    }
}

TEST(ComptaAssistantTablesTest, ProfileBoxOfEachDocumentKind) {
    struct TCas {
        int Typex;
        // A pointer to member lets one row name the box to tick or clear, so the loop below needs
        // no branch per activity.
        bool TActivites::*Case; // null: no box concerns the kind
    };
    const TCas cas[] = {{1, &TActivites::Ventes},
                        {2, &TActivites::Ventes},
                        {13, &TActivites::Ventes},
                        {3, &TActivites::Achats},
                        {4, &TActivites::Achats},
                        {14, &TActivites::Achats},
                        {5, &TActivites::Import},
                        {9, &TActivites::Production},
                        {28, &TActivites::Production},
                        {16, &TActivites::Paie},
                        {20, &TActivites::Paie},
                        {22, &TActivites::Location},
                        {32, &TActivites::Location},
                        {7, nullptr},
                        {33, nullptr}};
    for (const TCas &c : cas) {
        // The test relies on a default TActivites having its boxes off: this one gets all seven
        // ticked, and the one named seule further down gets a single box.
        TActivites tout;
        for (bool TActivites::*m :
             {&TActivites::Ventes, &TActivites::Achats, &TActivites::Import, &TActivites::Production,
              &TActivites::Location, &TActivites::Paie, &TActivites::Charges})
            tout.*m = true;
        // With all the boxes ticked, a refusal can only come from the kind itself, which is the
        // case of kinds 7 and 33.
        EXPECT_EQ(ProfilConcerne(c.Typex, tout), c.Case != nullptr) << c.Typex;
        if (!c.Case)
            continue;
        TActivites seule;
        seule.*(c.Case) = true;
        EXPECT_TRUE(ProfilConcerne(c.Typex, seule)) << c.Typex;
        // Clearing the kind's own box while the six others stay ticked shows that no other box
        // stands in for it. Together with the single-box check above, this ties the kind to
        // exactly one activity.
        tout.*(c.Case) = false;
        EXPECT_FALSE(ProfilConcerne(c.Typex, tout)) << c.Typex;
    }
    // Charges belong to any of three activities.
    for (bool TActivites::*m : {&TActivites::Charges, &TActivites::Import, &TActivites::Production}) {
        TActivites a;
        a.*m = true;
        EXPECT_TRUE(ProfilConcerne(15, a));
    }
    // The counterpart of the loop above: for kind 15, sales and purchases together are not enough
    // without charges, import or production.
    TActivites ventes;
    ventes.Ventes = ventes.Achats = true;
    EXPECT_FALSE(ProfilConcerne(15, ventes));
}

TEST(ComptaAssistantTablesTest, CategoriesThatNeverPost) {
    struct TCas {
        const char *Nom;
        bool NonComptable;
    };
    // The short words count as a start followed by more text, not as any beginning of letters: "Bl
    // client" is a delivery note, while "BL" alone and "BLOC NOTES" are not, and "Bon livraison"
    // is refused posting where "BONDEREAU" is not. Case plays no part, as "devis client" and "BON
    // DE RETOUR" show.
    const TCas cas[] = {{"Facture proforma", true},  {"devis client", true},  {"Bon de commande", true},
                        {"BON DE RETOUR", true},     {"Bl client", true},     {"BL", false},
                        {"BLOC NOTES", false},       {"Bon livraison", true}, {"BONDEREAU", false},
                        {"Facture de vente", false}, {"Avoir client", false}};
    for (const TCas &c : cas)
        EXPECT_EQ(EstCategorieNonComptable(Ct(c.Nom)), c.NonComptable) << c.Nom;
}

TEST(ComptaAssistantTablesTest, JournalTypesTickedByDefault) {
    TActivites rien;
    TActivites paie;
    paie.Paie = true;
    TActivites achats;
    achats.Achats = true;
    TActivites prod;
    prod.Production = true;
    // Types 1 to 6 and 8 start unticked unless they exist or are essential.
    for (int t : {1, 2, 3, 4, 5, 6, 8}) {
        // Production and the permanent inventory are both on here, the two settings that tick type
        // 10 below. The types of this loop must not react to them.
        EXPECT_FALSE(JournalRetenuParDefaut(t, false, false, prod, true)) << t;
        EXPECT_TRUE(JournalRetenuParDefaut(t, true, false, rien, false)) << t;
        EXPECT_TRUE(JournalRetenuParDefaut(t, false, true, rien, false)) << t;
    }
    // From here each type has its own trigger: payroll for 7, purchases for 9, production or the
    // permanent inventory for 10. Type 11 is ticked with nothing set at all.
    EXPECT_FALSE(JournalRetenuParDefaut(7, false, false, rien, false));
    EXPECT_TRUE(JournalRetenuParDefaut(7, false, false, paie, false));
    EXPECT_FALSE(JournalRetenuParDefaut(9, false, false, rien, false));
    EXPECT_TRUE(JournalRetenuParDefaut(9, false, false, achats, false));
    EXPECT_FALSE(JournalRetenuParDefaut(10, false, false, rien, false));
    EXPECT_TRUE(JournalRetenuParDefaut(10, false, false, prod, false));
    EXPECT_TRUE(JournalRetenuParDefaut(10, false, false, rien, true));
    EXPECT_TRUE(JournalRetenuParDefaut(11, false, false, rien, false));
}

TEST(ComptaAssistantTablesTest, StandardAccountOfARecordWithoutOne) {
    struct TCas {
        const char *Genre, *Nom;
        int Type;
        const char *Compte;
    };
    // The record's kind chooses the rules, then name and type compete, and the pairs fix who wins.
    // "TVA ACHAT IMMO" gives 44566 because purchases are tested before fixed assets. "CAISSE
    // SIEGE" of type 3 gives 531 by its name, while "BNA AGENCE" of the same type gives 5121.
    // "CLIENTS" of type 2 gives 401 by its type, although "CLIENTS DIVERS" of type 1 gives 411.
    const TCas cas[] = {
        {"tva", "TVA 19 %", 0, "4457"},
        {"tva", "TVA ACHATS", 0, "44566"},
        {"tva", "TVA IMMOBILISATIONS", 0, "44562"},
        {"tva", "TVA ACHAT IMMO", 0, "44566"},
        {"tresorerie", "BNA", 1, "531"},
        {"tresorerie", "CAISSE SIEGE", 3, "531"},
        {"tresorerie", "BNA AGENCE", 3, "5121"},
        {"catclient", "CLIENTS", 2, "401"},
        {"catclient", "FOURNISSEURS", 1, "401"},
        {"catclient", "TRANSITAIRES", 1, "4012"},
        {"catclient", "PERSONNEL", 4, "421"},
        {"catclient", "SALARIES", 1, "421"},
        {"catclient", "EMPLOYES", 1, "421"},
        {"catclient", "CLIENTS DIVERS", 1, "411"},
        {"catarticle", "SERVICES", 7, "706"},
        {"catarticle", "PRODUITS FINIS", 1, "701"},
        {"catarticle", "MATIERES", 4, "381"},
        {"catarticle", "MARCHANDISES", 2, "700"},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(CompteParDefaut(QLatin1String(c.Genre), Ct(c.Nom), c.Type), QLatin1String(c.Compte))
            << c.Genre << ' ' << c.Nom;
}

TEST(ComptaAssistantTablesTest, AdviceForAGroup) {
    // The first flag settles the answer alone. The next three cases then turn on the other flags:
    // generating together with validating calls for a separation, and without the second flag the
    // group has no access even if the last one is set.
    EXPECT_EQ(RecommandationGroupe(true, false, false, false), Ct("Administrateur (tous droits)"));
    EXPECT_EQ(RecommandationGroupe(false, true, true, true),
              Ct("Séparation conseillée : distinguer opérateur (Générer) et comptable (Valider)"));
    EXPECT_EQ(RecommandationGroupe(false, true, true, false), Ct("Séparation des rôles conforme"));
    EXPECT_EQ(RecommandationGroupe(false, false, false, true), Ct("Aucun accès comptable"));
    EXPECT_EQ(LibelleTypeJournal(6), Ct("6 - À-nouveaux"));
    EXPECT_EQ(LibelleTypeJournal(10), Ct("10 - Stocks & inventaires"));
    // A number without a label answers the bare number, with no dash after it.
    EXPECT_EQ(LibelleTypeJournal(12), QStringLiteral("12"));
}

TEST(ComptaAssistantTablesTest, DiagnosticLines) {
    const QStringList complet = LignesDiagnostic(Json::Parse(Ct(
        R"({"score":{"points":70,"total":100,"niveau":"Avancé","points_attention":["Manque JAN.","Manque 411."]},
            "dossier":{"exercice_nom":"2026","exercices_ouverts":1,"nb_pieces_validees":12,"nb_brouillons":3}})")));
    // The blank entry separates the two summary lines from the points, and each point becomes a
    // line of its own behind a bullet. The order of the list is part of what is checked.
    EXPECT_EQ(complet,
              QStringList({Ct("Score actuel de solidité comptable : 70 / 100 (Avancé)"),
                           Ct("Exercice courant : 2026 | Exercices ouverts : 1 | Pièces validées : 12 | "
                              "Brouillons : 3"),
                           QString(), Ct("Points d'attention détectés sur le dossier :"),
                           Ct("  \u2022 Manque JAN."), Ct("  \u2022 Manque 411.")}));
    // Missing keys and values of another kind read as empty.
    const QStringList vide =
        LignesDiagnostic(Json::Parse(QStringLiteral(R"({"score":{"points_attention":"x"}})")));
    // The separators stay when the values are missing, hence the double blanks. A text in place of
    // the list of points counts as no points, so the closing line says that the prerequisites are
    // met.
    EXPECT_EQ(
        vide,
        QStringList({Ct("Score actuel de solidité comptable :  /  ()"),
                     Ct("Exercice courant :  | Exercices ouverts :  | Pièces validées :  | Brouillons : "),
                     QString(), Ct("Tous les prérequis fondamentaux sont en place.")}));
}

TEST(ComptaAssistantTablesTest, ModelLinesAsSent) {
    const TJsonValue biblio = ComptaModelesTypes::Charger();
    // Both lookups ignore case.
    const TJsonValue *vente = ModeleParId(biblio, QStringLiteral("VENTE-MARCHANDISES-TVA"));
    ASSERT_NE(vente, nullptr);
    // Both lookups answer pointers into the same library, so equal addresses prove that the label
    // leads back to the very entry the id found.
    EXPECT_EQ(ModeleParLibelle(biblio, CommercialAssistant::TexteEtat(*vente, "libelle").toUpper()), vente);
    const TJsonValue lignes = LignesPourPayload(*vente);
    // Stops the test on another size, because the loop below reads the five expected accounts by
    // the same index.
    ASSERT_EQ(lignes.size(), 5u);
    const char *comptes[] = {"411", "700", "4457", "4471", "4421"};
    for (size_t i = 0; i < lignes.size(); ++i) {
        const TJsonValue &l = lignes[i];
        // The role only serves to find the account: it is replaced by cpnumero and must not travel
        // with the line.
        EXPECT_FALSE(l.contains("role"));
        std::vector<std::string> cles;
        for (auto it = l.begin(); it != l.end(); ++it)
            cles.push_back(it.key());
        // The comparison covers the order of the keys as well as their names, since the vector is
        // filled in the order the line gives them.
        EXPECT_EQ(cles, (std::vector<std::string>{"libelle", "portee", "source_compte", "source_auxiliaire",
                                                  "sens", "formule", "cpnumero", "cpauxilier"}));
        EXPECT_EQ(l["cpnumero"], comptes[i]);
        EXPECT_EQ(l["cpauxilier"], "");
        EXPECT_EQ(l["formule"], (*vente)["lignes"][i]["formule"]);
    }
    // A line whose account comes from the document carries no account.
    const TJsonValue *encaissement = ModeleParId(biblio, QStringLiteral("encaissement-client-fiches"));
    ASSERT_NE(encaissement, nullptr);
    // Remembers that at least one line was not fixed. Without it, a library where every line is
    // fixed would pass the loop with nothing checked.
    bool nonFixe = false;
    const TJsonValue l2 = LignesPourPayload(*encaissement);
    for (size_t i = 0; i < l2.size(); ++i)
        if ((*encaissement)["lignes"][i]["source_compte"] != "fixe") {
            nonFixe = true;
            EXPECT_EQ(l2[i]["cpnumero"], "");
        }
    EXPECT_TRUE(nonFixe);
    // A fixed line takes the last role of its name, compared without case.
    const TJsonValue fait = Json::Parse(QStringLiteral(
        R"({"roles":[{"id":"Banque","compte":"512"},{"id":"banque","compte":"5121"}],
            "lignes":[{"libelle":"B","source_compte":"fixe","role":"BANQUE"},{"libelle":"X","source_compte":"fixe","role":"autre"}]})"));
    // "BANQUE" matches both "Banque" and "banque", so 5121 replaces 512. The second line names a
    // role that is not in the list and gets an empty account instead of an error.
    const TJsonValue l3 = LignesPourPayload(fait);
    EXPECT_EQ(l3[0]["cpnumero"], "5121");
    EXPECT_EQ(l3[1]["cpnumero"], "");
}
