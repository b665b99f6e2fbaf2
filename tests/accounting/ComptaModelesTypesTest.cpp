// The library of posting-model types as the program carries it, and the dossier functions the
// posting-model page calls: the variables of a scope, the check of a formula by the engine's
// parser, and the save of a whole model under its version token.

#include "accounting/ComptaModelesTypes.h"

#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaModelesFixture.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

// The key goes through QLatin1String, so callers pass plain ASCII key names; the value comes back
// as a QString and may hold accented text.
QString TypesTexte(const TJsonValue &AObjet, const char *ACle) {
    return Json::GetString(AObjet, QLatin1String(ACle));
}

// Keys come back in iteration order, and the tests compare them with lists that are not
// alphabetical, such as id, libelle, famille. The comparison therefore also checks the order of
// the keys, and it can pass only while TJsonValue keeps the order in which keys were read.
QStringList TypesCles(const TJsonValue &AObjet) {
    QStringList cles;
    for (auto it = AObjet.begin(); it != AObjet.end(); ++it)
        cles << QString::fromStdString(it.key());
    return cles;
}

// Works on the raw bytes of the embedded resource, because parsing would hide the byte order mark,
// the line ends and the indentation.
TEST(ComptaModelesTypes, TheResourceIsUtf8WithoutBomInCrLfLinesIndentedByTwoBlanks) {
    QFile f(QString::fromLatin1(ComptaModelesTypes::Ressource));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    EXPECT_FALSE(octets.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(octets.startsWith("{\r\n  \"version\": 1,\r\n"));
    // Each CRLF contains one LF, so equal counts mean that no LF stands without its CR. A lone CR
    // would not be noticed here.
    EXPECT_EQ(octets.count("\n"), octets.count("\r\n"));
    // Splitting at LF leaves the CR at the end of each piece, which does no harm since only
    // leading blanks are counted. The size test in the loop covers an empty piece, as found after
    // a final line end.
    for (const QByteArray &ligne : octets.split('\n')) {
        qsizetype indent = 0;
        while (indent < ligne.size() && ligne.at(indent) == ' ')
            ++indent;
        // Stops the test at the first odd indentation and prints that line, rather than repeating
        // the failure for each line after it.
        ASSERT_EQ(indent % 2, 0) << ligne.toStdString();
        ASSERT_FALSE(ligne.contains('\t'));
    }
    // The same bytes must also parse, so a file that is well laid out but broken as JSON fails
    // here.
    EXPECT_NO_THROW(ComptaModelesTypes::Lire(octets));
}

// Covers the ways a library can be wrong: empty text, a root that is not an object, a version that
// is absent, too low, too high, a string or a fraction, and JSON cut short before its closing
// brace.
TEST(ComptaModelesTypes, ALibraryThatIsNotAnObjectOfVersionOneIsRefused) {
    for (const char *texte : {"", "[1, 2]", "\"texte\"", "{\"modeles\": []}", "{\"version\": 0}",
                              "{\"version\": 2, \"modeles\": []}", "{\"version\": \"1\"}",
                              "{\"version\": 1.5}", "{\"version\": 1"}) {
        SCOPED_TRACE(texte);
        try {
            ComptaModelesTypes::Lire(QByteArray(texte));
            // Reached only when Lire accepts the text. An exception of a type other than Exception
            // passes this handler and fails the test through the framework.
            ADD_FAILURE();
        } catch (const Exception &e) {
            // Parse errors and version errors must give the same message, so a caller cannot tell
            // a truncated file from an unsupported version by its text.
            EXPECT_EQ(e.Message(), QStringLiteral("Bibliothèque de modèles comptables invalide."));
        }
    }
    // The smallest accepted library has no types at all. Lire thus does not demand the full set;
    // the number and content of the types are checked by the tests on the loaded library.
    EXPECT_NO_THROW(ComptaModelesTypes::Lire("{\"version\": 1, \"modeles\": []}"));
}

// Loads the library once for the whole suite and shares it through a static pointer. Tests must
// treat the tree as read-only, or the result of one would depend on which others ran before it.
class ComptaModelesTypesContenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Racine = new TJsonValue(ComptaModelesTypes::Charger()); }
    static void TearDownTestSuite() {
        delete Racine;
        Racine = nullptr;
    }
    static const TJsonValue &Modeles() { return (*Racine)["modeles"]; }
    // Types are numbered from 1 by their place in the array, so Type(1) reads index 0 and Type(42)
    // reads index 41. Inserting or moving a type shifts the numbers in the tables of these tests.
    // There is no range check here: the number must lie within the array.
    static const TJsonValue &Type(int ANumero) { return Modeles()[size_t(ANumero - 1)]; }
    static TJsonValue *Racine;
};
// A static data member needs this definition outside the class to link. It stays null until
// SetUpTestSuite runs, and is null again after the suite.
TJsonValue *ComptaModelesTypesContenu::Racine = nullptr;

TEST_F(ComptaModelesTypesContenu, RootTypesRolesAndLinesHoldEveryKeyInItsOrder) {
    EXPECT_EQ(TypesCles(*Racine), (QStringList{"version", "reference_scf", "modeles"}));
    EXPECT_TRUE(TypesTexte(*Racine, "reference_scf").startsWith(QStringLiteral("https://")));
    // An ASSERT, because the loop below indexes up to 42 and must not run on a shorter array.
    ASSERT_EQ(Modeles().size(), 42u);
    const QStringList familles{"Ventes et avoirs clients",
                               "Achats et avoirs fournisseurs",
                               "Règlements et trésorerie",
                               "Importations",
                               "Production",
                               "Location"};
    // Both sets drop duplicates, so their sizes after the loop tell how many distinct ids and
    // families were met.
    QSet<QString> ids, vues;
    for (int n = 1; n <= 42; ++n) {
        SCOPED_TRACE(n);
        const TJsonValue &t = Type(n);
        EXPECT_EQ(TypesCles(t), (QStringList{"id", "libelle", "famille", "type_document", "journal_types",
                                             "description", "roles", "lignes"}));
        const QString id = TypesTexte(t, "id");
        EXPECT_EQ(id, id.toLower());
        EXPECT_FALSE(id.contains(QLatin1Char(' ')) || id.contains(QLatin1Char('_')));
        ids.insert(id);
        EXPECT_TRUE(familles.contains(TypesTexte(t, "famille")));
        vues.insert(TypesTexte(t, "famille"));
        EXPECT_TRUE(t["type_document"].is_number_integer());
        // Must hold before the loop over the journals, which reads each element as an integer.
        ASSERT_TRUE(t["journal_types"].is_array());
        EXPECT_FALSE(t["journal_types"].empty());
        for (const TJsonValue &j : t["journal_types"])
            EXPECT_TRUE(j.is_number_integer() && j.get<int>() >= 1 && j.get<int>() <= 11);
        QSet<QString> roles;
        for (const TJsonValue &r : t["roles"]) {
            EXPECT_EQ(TypesCles(r), (QStringList{"id", "libelle", "compte"}));
            EXPECT_FALSE(TypesTexte(r, "compte").isEmpty());
            roles.insert(TypesTexte(r, "id"));
        }
        ASSERT_FALSE(t["lignes"].empty());
        for (const TJsonValue &l : t["lignes"]) {
            // A line has six keys, or seven when it names a role. The seventh must be role and
            // must stand last; takeLast removes it so that one comparison serves both forms. With
            // eight keys nothing is removed and the comparison fails.
            QStringList cles = TypesCles(l);
            if (cles.size() == 7) {
                EXPECT_EQ(cles.takeLast(), QStringLiteral("role"));
            }
            EXPECT_EQ(cles, (QStringList{"libelle", "portee", "source_compte", "source_auxiliaire", "sens",
                                         "formule"}));
            EXPECT_TRUE(QStringList({"document", "article", "tva"}).contains(TypesTexte(l, "portee")));
            EXPECT_TRUE(QStringList({"D", "C"}).contains(TypesTexte(l, "sens")));
            EXPECT_TRUE(QStringList({"aucun", "client"}).contains(TypesTexte(l, "source_auxiliaire")));
            // A fixed account comes from a role of the type, unless the type has no roles.
            if (TypesTexte(l, "source_compte") == QLatin1String("fixe") && !roles.isEmpty()) {
                // Only lines whose source is fixe are held to this. Type 39 shows why: its first
                // line names the role tiers_fournisseur while its role list holds just
                // taxes_achat, which is allowed because that account comes from the client source.
                EXPECT_TRUE(roles.contains(TypesTexte(l, "role"))) << TypesTexte(l, "libelle").toStdString();
            }
        }
    }
    // 42 distinct ids for 42 types means that no id is used twice.
    EXPECT_EQ(ids.size(), 42);
    // Together with the membership check in the loop, this proves that each of the six families
    // has at least one type.
    EXPECT_EQ(vues.size(), 6);
    // These ids must exist wherever they stand in the array, so renaming one fails here even when
    // its place is not pinned by the next test.
    for (const char *id :
         {"production-stock", "production-stock-multi-comptes", "production-avoir",
          "production-avoir-multi-comptes", "production-charges-tva",
          "vente-marchandises-inventaire-permanent", "vente-marchandises-tva", "vente-sans-tva",
          "avoir-client-positif", "achat-marchandises-inventaire-permanent", "achat-marchandises-tva",
          "achat-sans-tva", "avoir-fournisseur-positif", "importation-dossier", "encaissement-client-fiches",
          "reglement-fournisseur-fiches", "charges-generales-tva", "location-tva", "location-avoir-positif"})
        EXPECT_TRUE(ids.contains(QLatin1String(id))) << id;
}

// Pins a sample of types to their number. The other tables of this suite address types by number
// alone, so this is what shows that a number still means the same type.
TEST_F(ComptaModelesTypesContenu, TypesKeepTheirPlaceFamilyDocumentTypeAndJournals) {
    struct Cas {
        int n;
        const char *id, *famille;
        int type;
        // Compared as a list, so the order counts: type 29 must give 10 then 5, and 5 then 10
        // would fail.
        QList<int> journaux;
        int lignes;
    };
    const Cas cas[] = {
        {1, "vente-marchandises-tva", "Ventes et avoirs clients", 1, {1}, 5},
        {4, "vente-sans-tva", "Ventes et avoirs clients", 1, {1}, 4},
        {13, "achat-sans-tva", "Achats et avoirs fournisseurs", 3, {2}, 4},
        {18, "encaissement-client-fiches", "Règlements et trésorerie", 13, {3, 4}, 2},
        {22, "importation-dossier", "Importations", 5, {2}, 2},
        {25, "importation-frais-autres", "Importations", 15, {2}, 5},
        {29, "production-avoir-multi-comptes", "Production", 28, {10, 5}, 4},
        {31, "vente-produits-inventaire-permanent", "Ventes et avoirs clients", 1, {1}, 7},
        {34, "location-avoir-positif", "Location", 32, {1}, 5},
        {38, "achat-immobilisation-tva", "Achats et avoirs fournisseurs", 3, {9, 2}, 5},
        {42, "acompte-fournisseur-tresorerie", "Règlements et trésorerie", 14, {3, 4}, 2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.n);
        const TJsonValue &t = Type(c.n);
        EXPECT_EQ(TypesTexte(t, "id"), QLatin1String(c.id));
        EXPECT_EQ(TypesTexte(t, "famille"), QString::fromUtf8(c.famille));
        EXPECT_EQ(t["type_document"].get<int>(), c.type);
        QList<int> j;
        for (const TJsonValue &x : t["journal_types"])
            j << x.get<int>();
        EXPECT_EQ(j, c.journaux);
        EXPECT_EQ(int(t["lignes"].size()), c.lignes);
    }
    // Variants: sides exchanged, sources from the records, the detailed production accounts.
    EXPECT_EQ(TypesTexte(Type(7)["lignes"][0], "sens"), QStringLiteral("C"));
    // Types 7 and 15 are the credit notes that expect positive amounts, so their sides are already
    // exchanged: the first line is a credit for type 7 and a debit for type 15.
    EXPECT_EQ(TypesTexte(Type(15)["lignes"][0], "sens"), QStringLiteral("D"));
    EXPECT_EQ(TypesTexte(Type(28)["lignes"][3], "libelle"), QStringLiteral("Retour au stock de matières"));
    EXPECT_EQ(TypesTexte(Type(28)["lignes"][3], "sens"), QStringLiteral("D"));
    // Collects the account sources in line order. The stock account must appear twice, first and
    // last, with the variation and consumption accounts between.
    QStringList sources;
    for (const TJsonValue &l : Type(27)["lignes"])
        sources << TypesTexte(l, "source_compte");
    EXPECT_EQ(sources,
              (QStringList{"article_stock", "article_variation", "article_consommation", "article_stock"}));
    sources.clear();
    // Joins source and role to check them as a pair. The last two lines share the same fixed
    // account through the role taxes_achat.
    for (const TJsonValue &l : Type(39)["lignes"])
        sources << TypesTexte(l, "source_compte") + QLatin1Char('/') + TypesTexte(l, "role");
    EXPECT_EQ(sources, (QStringList{"client/tiers_fournisseur", "article_achat/achat", "tva/tva_deductible",
                                    "fixe/taxes_achat", "fixe/taxes_achat"}));
    // Tests that the key is absent, not merely empty. By the rule on fixed accounts above, this
    // fifth line of type 30 must then take its account from a source other than fixe, since the
    // type has roles.
    EXPECT_FALSE(Type(30)["lignes"][4].contains("role"));
    // Types 24 and 25 have the same three role ids, yet their third lines differ in the auxiliary
    // source: client for type 25, none for type 24.
    EXPECT_EQ(TypesTexte(Type(25)["lignes"][2], "source_auxiliaire"), QStringLiteral("client"));
    EXPECT_EQ(TypesTexte(Type(24)["lignes"][2], "source_auxiliaire"), QStringLiteral("aucun"));
}

// Compares the whole role list of a type as one string, so a missing, added, moved or relabelled
// role fails, as does a changed default account.
TEST_F(ComptaModelesTypesContenu, RoleLabelsAndDefaultAccountsFollowTheirTypes) {
    struct Cas {
        int n;
        const char *roles; // id=compte=libelle, joined by ";"
    };
    // Type 21 has an empty entry because it declares no roles: the list stays empty and joins to
    // an empty string. That is the case in which a fixed line needs no matching role.
    const Cas cas[] = {
        {1,
         "tiers_client=411=Client;vente=700=Ventes;tva_collectee=4457=TVA collectée;taxes=4471=Autres taxes "
         "collectées sur les ventes;timbre=4421=Droits de timbre collectés"},
        {4, "tiers_client=411=Client;vente=700=Ventes;taxes=4471=Autres taxes collectées sur les "
            "ventes;timbre=4421=Droits de timbre collectés"},
        {5, "taxes=4471=Autres taxes collectées sur les ventes;timbre=4421=Droits de timbre collectés"},
        {11,
         "tiers_fournisseur=401=Fournisseur;achat=604=Achats;tva_deductible=44566=TVA déductible sur biens "
         "et services"},
        {17, "tiers_client=411=Client;tresorerie=5121=Trésorerie"},
        {21, ""},
        {22, "tiers_fournisseur=4011=Fournisseur étranger;achat=380=Marchandises importées"},
        {23, "tiers_fournisseur=4472=Administration des douanes;achat=380=Coût d’achat des marchandises "
             "importées;tva_deductible=44566=TVA déductible sur biens et services"},
        {24, "tiers_fournisseur=4012=Transitaire;achat=380=Coût d’achat des marchandises "
             "importées;tva_deductible="
             "44566=TVA déductible sur biens et services"},
        {25,
         "tiers_fournisseur=401=Prestataire;achat=380=Coût d’achat des marchandises importées;tva_deductible="
         "44566=TVA déductible sur biens et services"},
        {26, "produits=355=Stock de produits finis;production_stockee=724=Variation de stocks de "
             "produits;consommation=601=Matières premières consommées;stock_matieres=31=Stock de matières "
             "premières"},
        {30, "charge_prod=611=Charge de production (611 / 615 / 607);tva_deductible=44566=TVA déductible sur "
             "biens "
             "et services;tiers_fournisseur=401=Fournisseur / prestataire"},
        {31,
         "tiers_client=411=Client;vente=701=Ventes de produits finis;tva_collectee=4457=TVA collectée;taxes="
         "4471=Autres taxes collectées sur les ventes;timbre=4421=Droits de timbre "
         "collectés;production_stockee="
         "724=Variation de stocks de produits;produits=355=Stock de produits finis"},
        {33,
         "tiers_client=411=Client;vente=706=Produits de location;tva_collectee=4457=TVA collectée;taxes=4471="
         "Autres taxes collectées sur les ventes;timbre=4421=Droits de timbre collectés"},
        {35, "tiers_client=411=Client;vente=700=Ventes de marchandises;tva_collectee=4457=TVA "
             "collectée;taxes=4471="
             "Autres taxes collectées sur les ventes;timbre=4421=Droits de timbre "
             "collectés;cout_vente=600=Achats de "
             "marchandises vendues;stock_marchandises=30=Stocks de marchandises"},
        {36,
         "tiers_fournisseur=401=Fournisseur;achat=380=Marchandises stockées;stock_marchandises=30=Stocks de "
         "marchandises;tva_deductible=44566=TVA déductible sur biens et services"},
        {37, "tiers_fournisseur=401=Fournisseur;achat=381=Matières premières "
             "stockées;stock_matieres=31=Stocks de "
             "matières premières;tva_deductible=44566=TVA déductible sur biens et services"},
        {38,
         "tiers_fournisseur=404=Fournisseur d’immobilisations;immobilisation=218=Immobilisation (213 / 215 / "
         "218);tva_immo=44562=TVA déductible sur immobilisations"},
        {39, "taxes_achat=380=Taxes et timbres sur achats"},
        {40,
         "charge_gen=613=Compte de charge générale (607 / 613 / 616 / 624 / 626);tva_deductible=44566=TVA "
         "déductible sur biens et services;tiers_fournisseur=401=Fournisseur / prestataire"},
        {41, "tiers_client=419=Clients — avances et acomptes reçus"},
        {42, "tiers_fournisseur=409=Fournisseurs — avances et acomptes versés"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.n);
        QStringList roles;
        for (const TJsonValue &r : Type(c.n)["roles"])
            roles << TypesTexte(r, "id") + QLatin1Char('=') + TypesTexte(r, "compte") + QLatin1Char('=') +
                         TypesTexte(r, "libelle");
        // The table holds accented text, hence fromUtf8; reading it as Latin-1 would garble the
        // labels and fail the comparison.
        EXPECT_EQ(roles.join(QLatin1Char(';')), QString::fromUtf8(c.roles));
    }
}

// Splits the descriptions in two groups: those assembled from shared sentences, which must match
// to the letter, and those with a text of their own, for which only length and uniqueness are
// checked.
TEST_F(ComptaModelesTypesContenu, DescriptionsBuiltFromTheSentencesAreExact) {
    // Shared sentences under short keys. Changing one here changes the text expected for each type
    // that lists its key, so the library must change in all those types together.
    const QHash<QString, QString> phrases{
        {"A",
         "Les montants viennent du document : HT des lignes net de remise globale, TVA ventilée, taxes et "
         "timbre enregistrés. Aucun taux fiscal n’est calculé par le modèle."},
        {"B",
         "Les taxes et timbres de ces modèles sont traités comme coûts non récupérables affectés au compte "
         "d’achat choisi. Les entrées/sorties de stock et écritures d’inventaire sont à traiter séparément."},
        {"N", "Montants de l’avoir attendus négatifs : le moteur inverse le sens des lignes négatives."},
        {"Q", "Montants de l’avoir attendus positifs : sens déjà inversés."},
        {"Z", "Variante réservée aux documents dont la TVA est nulle."},
        {"K", "Les comptes et auxiliaires ne sont jamais remplacés par une valeur de repli ; renseigner les "
              "fiches "
              "sources."},
        {"R", "Règlement du montant enregistré. La TVA est constatée dans la facture ; elle n’est pas "
              "comptabilisée une seconde fois au règlement."},
        {"R1", "Comptes fixes proposés, modifiables avant utilisation."},
        {"R2", "Les comptes proviennent des fiches du tiers et de trésorerie."},
        {"L",
         "Location facturée au locataire : produit de prestations de services (706 ; 708 si la location est "
         "une activité annexe), TVA collectée, taxes et timbre enregistrés."},
        {"I",
         "Frais lié au dossier d’importation, enregistré comme document de charge (type 15). Le coût (HT, "
         "taxes et timbre) est incorporé au compte d’achat, comme VELMOR7 le répartit sur les articles ; la "
         "TVA est déductible. Le règlement enregistré solde le tiers, sur la trésorerie (caisse ou banque) "
         "du "
         "mode de règlement du document ; un montant payé nul n’ajoute aucune ligne."},
    };
    // Maps a type number to its sentences, in the order in which they appear. Type 14, for
    // instance, expects A, then B, then N, joined by single blanks. A number left out of this
    // table is treated as having its own text.
    const QHash<int, QStringList> construites{
        {1, {"A"}},
        {2, {"A"}},
        {3, {"A"}},
        {4, {"A", "Z"}},
        {5, {"A", "K"}},
        {6, {"A", "N"}},
        {7, {"A", "Q"}},
        {8, {"A", "B"}},
        {9, {"A", "B"}},
        {10, {"A", "B"}},
        {11, {"A", "B"}},
        {12, {"A", "B"}},
        {13, {"A", "B", "Z"}},
        {14, {"A", "B", "N"}},
        {15, {"A", "B", "Q"}},
        {16, {"R", "R1"}},
        {17, {"R", "R1"}},
        {18, {"R", "R2"}},
        {19, {"R", "R1"}},
        {20, {"R", "R1"}},
        {21, {"R", "R2"}},
        {23, {"I"}},
        {24, {"I"}},
        {25, {"I"}},
        {32, {"L"}},
        {33, {"L", "N"}},
        {34, {"L", "Q"}},
    };
    QSet<QString> propres;
    for (int n = 1; n <= 42; ++n) {
        SCOPED_TRACE(n);
        const QString d = TypesTexte(Type(n), "description");
        if (construites.contains(n)) {
            QStringList attendu;
            for (const QString &k : construites.value(n))
                attendu << phrases.value(k);
            // An exact match, so a doubled blank between sentences or a straight apostrophe in
            // place of a typographic one fails.
            EXPECT_EQ(d, attendu.join(QLatin1Char(' ')));
        } else {
            EXPECT_GT(d.size(), 80);
            // A duplicate text does not enlarge the set. With 27 assembled descriptions, the set
            // must end at 42 - 27 = 15.
            propres.insert(d);
        }
    }
    // Each type with a text of its own says something of its own.
    EXPECT_EQ(propres.size(), 42 - int(construites.size()));
}

// The library's formulas and the scope functions, on the dossier's engine.
class ComptaModelesServeur : public ComptaModelesDossierTest {
protected:
    // Turns a call into its user-facing message, with an empty string for success. Tests can then
    // compare accepted and refused calls in the same way.
    QString Erreur(const QString &ASql, const QList<std::pair<QString, QString>> &AParams = {}) {
        try {
            Appeler(ASql, AParams);
        } catch (const std::exception &e) {
            return MessageUtilisateur(e);
        }
        return QString();
    }
    // The formula and the scope travel as bound parameters, so quotes or operators in a formula
    // cannot alter the SQL. An empty result means that the formula was accepted.
    QString Verifier(const QString &AFormule, const QString &APortee) {
        return Erreur(QStringLiteral("SELECT public.compta_verifier_formule_modele(:formule, :portee)"),
                      {{"formule", AFormule}, {"portee", APortee}});
    }
    // Gives the stored rules as one line of text in nordre order, for comparison before and after
    // a save. concat_ws skips NULL but keeps empty strings, so an empty column still shows as two
    // slashes in a row, while a NULL would drop one. The column cpauxilier is not part of this
    // text.
    QString Lignes(const char *AModele) {
        return Valeur(
            QStringLiteral("SELECT string_agg(concat_ws('/', nordre, libelle, typeecriture, source_compte, "
                           "cpnumero, source_auxiliaire, sens, script), ' | ' ORDER BY nordre) FROM "
                           "comptaecrituresmodel WHERE codetmpieces_id = '%1'")
                .arg(QLatin1String(AModele)));
    }
    // Saves with a fixed label, category and journal, so that tests vary only the id, the token,
    // the rules and the active flag. It returns the id given by the function; empty id and version
    // are used to create a model. Errors are not caught here and reach the caller.
    QString Enregistrer(const QString &AId, const QString &AVersion, const QString &ALignes,
                        bool AActif = true) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("SELECT public.compta_enregistrer_modele(:id, :version, :libelle, :categorie,\r\n"
                           "  :journal, :actif, CAST(:lignes AS jsonb)) AS id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsString(AId);
        q->ParamByName(QStringLiteral("version"))->SetAsString(AVersion);
        // The blanks around the label are deliberate: the tests expect it stored as "Ventes
        // révisées", which shows that the save trims it.
        q->ParamByName(QStringLiteral("libelle"))->SetAsString(QStringLiteral("  Ventes révisées "));
        q->ParamByName(QStringLiteral("categorie"))->SetAsString(QLatin1String(CatVente));
        q->ParamByName(QStringLiteral("journal"))->SetAsString(QLatin1String(JVente));
        q->ParamByName(QStringLiteral("actif"))->SetAsBoolean(AActif);
        // Sent as text and cast to jsonb in the statement, so the rules must be well-formed JSON
        // for the function to be reached at all.
        q->ParamByName(QStringLiteral("lignes"))->SetAsString(ALignes);
        q->Execute();
        return GuidToText(q->AsUuid(0));
    }
    // Finds the id of the rule at a position in the test model. Reading it before and after a save
    // shows whether a moved rule kept its identity.
    QString Regle(int ANordre) {
        return Valeur(
            QStringLiteral(
                "SELECT id::text FROM comptaecrituresmodel WHERE codetmpieces_id = '%1' AND nordre = %2")
                .arg(QLatin1String(Modele))
                .arg(ANordre));
    }
};

// Runs the library's formulas through the server's own check, each under the scope its line
// declares. This ties the two sides together: a variable renamed in the engine, or a scope name
// spelled differently in the library, fails here with the type and line named.
TEST_F(ComptaModelesServeur, EveryFormulaOfTheLibraryPassesTheCheckOfItsScope) {
    const TJsonValue racine = ComptaModelesTypes::Charger();
    for (const TJsonValue &t : racine["modeles"])
        for (const TJsonValue &l : t["lignes"])
            EXPECT_EQ(Verifier(TypesTexte(l, "formule"), TypesTexte(l, "portee")), QString())
                << TypesTexte(t, "id").toStdString() << " " << TypesTexte(l, "libelle").toStdString();
}

TEST_F(ComptaModelesServeur, EachScopeListsTheVariablesItsFormulasMayUse) {
    for (const char *portee : {"document", "article", "tva"}) {
        SCOPED_TRACE(portee);
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT nom, description FROM public.compta_variables_modele(:portee)"), true);
        q->ParamByName(QStringLiteral("portee"))->SetAsString(QLatin1String(portee));
        q->Execute();
        QStringList noms;
        // AsString takes the column first and the row second.
        for (int r = 0; r < q->RecordCount(); ++r) {
            noms << q->AsString(0, r);
            EXPECT_FALSE(q->AsString(1, r).isEmpty());
            // Each listed variable is tried in a small formula, such as DOCUMENT.TTC * 2, so the
            // list offered to the user and the names known to the check cannot drift apart.
            EXPECT_EQ(Verifier(q->AsString(0, r) + QStringLiteral(" * 2"), QLatin1String(portee)), QString());
        }
        // The seven document variables come first, in this order, whatever the scope; those of the
        // article or tax scope follow them.
        EXPECT_EQ(noms.mid(0, 7),
                  (QStringList{"DOCUMENT.TTC", "DOCUMENT.HT", "DOCUMENT.REMISE", "DOCUMENT.TVA",
                               "DOCUMENT.TAXE", "DOCUMENT.TIMBRE", "DOCUMENT.MONTANT_PAYE"}));
        // Compares two booleans, so it demands the variable in the article scope and forbids it in
        // the two others.
        EXPECT_EQ(noms.contains(QStringLiteral("LIGNE.COUT_TOTAL")),
                  QLatin1String(portee) == QLatin1String("article"));
        EXPECT_EQ(noms.contains(QStringLiteral("TVA.MONTANT")),
                  QLatin1String(portee) == QLatin1String("tva"));
    }
    // An unknown scope gives an empty list here and no error, whereas the formula check refuses it
    // with a message.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM public.compta_variables_modele('autre')")), "0");
}

// Fixes the exact wording shown to the user for each kind of refusal. An empty message marks a
// formula that must be accepted, such as one with blanks around it and a leading minus.
TEST_F(ComptaModelesServeur, TheFormulaCheckNamesTheFault) {
    struct Cas {
        const char *formule, *portee, *message;
    };
    // The position in a message counts from one: in "DOCUMENT.HT / 2" the name fills 1 to 11, the
    // blank is 12 and the slash is 13. Division is refused as an unexpected character.
    const Cas cas[] = {
        {"LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)", "article", ""},
        {"  -DOCUMENT.TTC + 2.5 ", "tva", ""},
        {"LIGNE.HT", "document", "Variable inconnue pour la portée « document » : LIGNE.HT."},
        {"TVA.MONTANT", "article", "Variable inconnue pour la portée « article » : TVA.MONTANT."},
        {"   ", "document", "La formule est vide."},
        {"DOCUMENT.HT +", "document", "Formule invalide : la formule se termine sans opérande."},
        {"(DOCUMENT.HT", "document", "Formule invalide : parenthèse ouvrante non fermée."},
        {"DOCUMENT.HT / 2", "document", "Formule invalide : caractère « / » inattendu (position 13)."},
        {"DOCUMENT.HT", "ligne",
         "Portée inconnue : « ligne ». Choisissez Document, Chaque ligne article ou Chaque ventilation de "
         "TVA."},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(Verifier(QString::fromUtf8(c.formule), QLatin1String(c.portee)),
                  QString::fromUtf8(c.message))
            << c.formule;
}

// Follows one model through a save that reorders, renames, adds and removes rules, then a save
// with an outdated token, then the creation of a new model.
TEST_F(ComptaModelesServeur, ASaveWritesTheHeaderAndTheRulesInArrayOrder) {
    const QString version = VersionModele();
    // Both ids must be read before the save, since Regle looks rules up by position and the save
    // renumbers them.
    const QString tiers = Regle(1), tva = Regle(3);
    // Rule 3 moves first and is renamed, rule 1 stays, a new rule comes last, 2, 4 and 5 go.
    const QString lignes =
        QStringLiteral(
            R"([{"id":"{%1}","libelle":"TVA collectée","portee":"tva","source_compte":"tva",)"
            R"("cpnumero":"","source_auxiliaire":"aucun","cpauxilier":"","sens":"C","formule":"TVA.MONTANT"},)"
            R"({"id":"%2","libelle":"Tiers","portee":"document","source_compte":"fixe","cpnumero":" 411 ",)"
            R"("source_auxiliaire":"client","cpauxilier":"","sens":"D","formule":"DOCUMENT.TTC"},)"
            R"({"libelle":"Ventes","portee":"article","source_compte":"article_vente","cpnumero":"",)"
            R"("source_auxiliaire":"fixe","cpauxilier":"C9","sens":"C","formule":" LIGNE.HT\r\n"}])")
            .arg(tva.toUpper(), tiers);
    // The first rule's id is sent in braces and upper case, the second's in plain form, and both
    // must be recognised. The new rule has no id. Passing false also checks that the active flag
    // is written.
    EXPECT_EQ(Enregistrer(QLatin1String(Modele), version, lignes, false), QLatin1String(Modele));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', libelle, catfact_id, codejournal_id, actif) FROM "
                                    "comptapiecesmodel WHERE id = '%1'")
                         .arg(QLatin1String(Modele))),
              QStringLiteral("Ventes révisées/%1/%2/f").arg(QLatin1String(CatVente), QLatin1String(JVente)));
    // Positions follow the array: the former rule 3 is now 1. Scopes are stored as numbers, with
    // document as 1, article as 2 and tva as 3. The account " 411 " and the formula "
    // LIGNE.HT\r\n" were sent with white space around them and come back trimmed.
    EXPECT_EQ(Lignes(Modele),
              QStringLiteral("1/TVA collectée/3/tva//aucun/C/TVA.MONTANT | 2/Tiers/1/fixe/411/client/D/"
                             "DOCUMENT.TTC | 3/Ventes/2/article_vente//fixe/C/LIGNE.HT"));
    // The moved rule and the kept one still have their ids, so the save updates existing rules
    // under their identity instead of giving them new ids.
    EXPECT_EQ(Regle(1), tva);
    EXPECT_EQ(Regle(2), tiers);
    // A save must change the token; the refusal tested next depends on it.
    EXPECT_NE(VersionModele(), version);

    // The token read before is stale now: nothing is written.
    EXPECT_EQ(
        Erreur(
            QStringLiteral("SELECT public.compta_enregistrer_modele('%1', '%2', 'x', '%3', '%4', true, '[]')")
                .arg(QLatin1String(Modele), version, QLatin1String(CatVente), QLatin1String(JVente))),
        QStringLiteral("Le modèle comptable a été modifié entre-temps : rechargez-le avant d’enregistrer vos "
                       "changements."));
    // The refused call carried an empty rule list, which would have removed the rules had it been
    // applied. Three remaining rules show that it stopped before writing.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptaecrituresmodel WHERE codetmpieces_id = '%1'")
                         .arg(QLatin1String(Modele))),
              "3");

    // A new model without rules.
    const QString nouveau = Enregistrer(QString(), QString(), QStringLiteral("[]"));
    // Looks the model up by the returned id, so this also proves that the id belongs to the stored
    // row. The count of 0 shows that an empty rule list is valid for a new model.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT concat_ws('/', libelle, actif, (SELECT count(*) FROM comptaecrituresmodel "
                         "e WHERE e.codetmpieces_id = m.id)) FROM comptapiecesmodel m WHERE id = '%1'")
                         .arg(nouveau)),
              QStringLiteral("Ventes révisées/t/0"));
}

// Each refused save must leave both the rules and the token as they were, even though most of the
// lists begin with a valid rule.
TEST_F(ComptaModelesServeur, ASaveRefusesWhatTheEngineCouldNotPostAndWritesNothing) {
    const QString version = VersionModele();
    const QString avant = Lignes(Modele);
    auto regle = [](const QString &AChamps) {
        return QStringLiteral(
                   R"([{"libelle":"Tiers","portee":"document","source_compte":"fixe","cpnumero":"411",)"
                   R"("source_auxiliaire":"client","cpauxilier":"","sens":"D","formule":"DOCUMENT.TTC"},{)") +
               AChamps + QStringLiteral("}]");
    };
    struct Cas {
        QString lignes;
        const char *message;
    };
    // Each case leaves out the fields it does not test, and absent ones raise no error of their
    // own: the case on the auxiliary source gives no account source and still gets the message
    // about the auxiliary. SQL placed in a source code is only quoted back as an unknown code. The
    // formula case repeats the message of the formula check behind the line number.
    const Cas cas[] = {
        {QStringLiteral(R"({"a": 1})"), "Liste de règles invalide."},
        {QStringLiteral(R"([1])"), "Liste de règles invalide."},
        {regle(R"("portee":"ligne","sens":"D")"), "Ligne 2 : choisissez la portée de la règle."},
        {regle(R"("portee":"document","sens":"")"),
         "Ligne 2 : choisissez le sens de la règle (débit ou crédit)."},
        {regle(R"("portee":"document","sens":"D","source_compte":"fixe; DROP TABLE x")"),
         "Ligne 2 : source du compte inconnue « fixe; DROP TABLE x »."},
        {regle(R"("portee":"document","sens":"D","source_auxiliaire":"tiers")"),
         "Ligne 2 : source de l'auxiliaire inconnue « tiers »."},
        {regle(R"("portee":"document","sens":"C","formule":"LIGNE.HT")"),
         "Ligne 2 : Variable inconnue pour la portée « document » : LIGNE.HT."},
        {regle(R"("id":"0190a1b2-0c04-7000-8000-0000000000ff","portee":"document","sens":"C")"),
         "Ligne 2 : cette règle n'appartient plus au modèle ; rechargez-le."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.message);
        try {
            Enregistrer(QLatin1String(Modele), version, c.lignes);
            // Reached only if the save went through, which is a failure for each of these cases.
            ADD_FAILURE();
        } catch (const std::exception &e) {
            EXPECT_EQ(MessageUtilisateur(e), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(Lignes(Modele), avant);
        // The token must survive a refusal. The same version value is used again for the next case
        // and for the accepted save after the loop, which would otherwise be refused as stale.
        EXPECT_EQ(VersionModele(), version);
    }
    // An empty source code and an empty formula are kept: the preview shows them as line errors.
    Enregistrer(QLatin1String(Modele), version, regle(R"("portee":"article","sens":"C","source_compte":"")"));
    // The second rule reads 2//2////C/ : position 2, empty label, scope 2 for article, then empty
    // account source, account number and auxiliary source, side C and an empty formula. The
    // missing fields were stored as empty strings, since NULL would have shortened the row of
    // slashes.
    EXPECT_EQ(Lignes(Modele), QStringLiteral("1/Tiers/1/fixe/411/client/D/DOCUMENT.TTC | 2//2////C/"));
}

} // namespace
