// The action catalogue compiled into the program: its shape, its counts and its cross-references,
// and the ids that the command units register.
#include "platform/JsonFull.h"
#include "shell/ActionsRegistry.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

// The suite parses the catalogue once and keeps it in a static pointer, because parsing it again
// for each test would give the same tree. The tests that look at the raw JSON go through
// Actions(), Liaisons() and Ids() and change nothing, so they can run in whatever order. The last
// two tests build a TVelmorRegistreActions instead and check what the program sees of the same
// catalogue.
class CatalogueTest : public ::testing::Test {
protected:
    // The ASSERT macros return from this function on failure, so Root is assigned only after the
    // resource has been opened and its first bytes checked.
    static void SetUpTestSuite() {
        QFile file(QStringLiteral(":/actions/CATALOGUE_ACTIONS.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the catalogue resource is missing";
        const QByteArray bytes = file.readAll();
        // The check is made on the raw bytes before parsing, so the result does not depend on
        // whether the parser would accept or skip a mark.
        ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "the catalogue has no byte-order mark";
        Root = new TJsonValue(Json::ParseUtf8(bytes));
    }
    // Resetting the pointer after the delete lets the suite be set up again in the same process,
    // for example when the test program is run with repetition.
    static void TearDownTestSuite() {
        delete Root;
        Root = nullptr;
    }
    // The reference points into the tree held by Root, so it is valid only between SetUpTestSuite
    // and TearDownTestSuite.
    static const TJsonValue &Actions() { return (*Root)["actions"]; }
    static const TJsonValue &Liaisons() { return (*Root)["liaisons"]; }
    // Folding to lower case makes two ids that differ only by case collapse into one entry:
    // "Vente.stock" and "vente.stock" would count once. That is why comparing this set's size with
    // the size of the JSON object detects such duplicates.
    static QSet<QString> Ids() {
        QSet<QString> ids;
        for (auto it = Actions().begin(); it != Actions().end(); ++it)
            ids.insert(Json::FromStd(it.key()).toLower());
        return ids;
    }

    static TJsonValue *Root;
};

TJsonValue *CatalogueTest::Root = nullptr;

// The counts are exact, so an action added to the catalogue or removed from it must be followed
// here: in the total, in its prefix's row, and in whichever of the image, help and category
// counters it touches.
TEST_F(CatalogueTest, ActionsAreUniqueAndComplete) {
    ASSERT_TRUE(Actions().is_object());
    // The suffix u keeps the comparison between unsigned values, since the JSON size is unsigned;
    // the size of a QSet is signed, hence the plain 342 for the ids.
    EXPECT_EQ(Actions().size(), 342u);
    EXPECT_EQ(Ids().size(), 342) << "ids must be unique ignoring case";

    // maxImage starts at -1, the lowest index an action may have, so the first action read can
    // only keep or raise it.
    int sansCategorie = 0, sansImage = 0, aideAutre = 0, maxImage = -1;
    QSet<QString> categories;
    for (auto it = Actions().begin(); it != Actions().end(); ++it) {
        const QString id = Json::FromStd(it.key());
        const TJsonValue &a = it.value();
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(id, id.toLower()) << "ids are lower case";
        // The presence test comes first so that a missing member is reported by name and is not
        // read through a constant object. The members must exist even when their text is empty, as
        // "icone" and "categorie" may be.
        for (const char *m : {"libelle", "titre", "description", "icone", "aide", "categorie"})
            EXPECT_TRUE(a.contains(m) && a[m].is_string()) << m;
        EXPECT_TRUE(a.contains("image") && a["image"].is_number_integer());
        EXPECT_FALSE(Json::GetString(a, QStringLiteral("libelle")).isEmpty());
        EXPECT_FALSE(Json::GetString(a, QStringLiteral("titre")).isEmpty());
        EXPECT_FALSE(Json::GetString(a, QStringLiteral("description")).isEmpty());
        const int image = Json::GetInt(a, QStringLiteral("image"));
        EXPECT_GE(image, -1);
        maxImage = std::max(maxImage, image);
        // An index of -1 stands for no image, and such an action must not name an icon either. The
        // converse is not required: an action with an index may leave "icone" empty without
        // failing here.
        if (image == -1) {
            ++sansImage;
            EXPECT_TRUE(Json::GetString(a, QStringLiteral("icone")).isEmpty());
        }
        // The help id normally repeats the action's own id. The single exception counted below is
        // production.of.rouvrir, whose help is production.ordres, as TextsGivenForTellingRows
        // checks.
        if (Json::GetString(a, QStringLiteral("aide")) != id)
            ++aideAutre;
        // An empty category is allowed and counted. With 182 of them among 342 actions, the other
        // 160 share the 52 distinct categories expected below.
        const QString categorie = Json::GetString(a, QStringLiteral("categorie"));
        if (categorie.isEmpty())
            ++sansCategorie;
        else {
            EXPECT_EQ(categorie.count(QStringLiteral(" > ")), 1) << "an area and a group";
            categories.insert(categorie);
        }
    }
    // Ids by prefix (the text before the first full stop; none for window and frame commands).
    QHash<QString, int> parPrefixe;
    // Only the text before the first full stop counts: "comptabilite.analytique.controle" goes
    // under "comptabilite". An id without a full stop goes under a null string, which compares
    // equal to the "" key of the expected table. The subscript creates a missing counter at 0
    // before the increment.
    for (const QString &id : Ids())
        ++parPrefixe[id.contains(QLatin1Char('.')) ? id.section(QLatin1Char('.'), 0, 0) : QString()];
    // The rows add up to the 342 actions, 236 with a prefix and 106 without, so moving an action
    // from one prefix to another changes two rows while the total stays the same.
    const QHash<QString, int> attendu{
        {"acces", 7},       {"achat", 15},     {"charges", 29},  {"commun", 9},     {"comptabilite", 21},
        {"controle", 1},    {"documents", 1},  {"dossiers", 16}, {"exercice", 6},   {"fenetres", 8},
        {"gestion", 12},    {"interface", 18}, {"location", 12}, {"logistique", 7}, {"outils", 18},
        {"production", 11}, {"rapports", 8},   {"stock", 10},    {"tresorerie", 7}, {"vehicules", 2},
        {"vente", 18},      {"", 106}};
    EXPECT_EQ(parPrefixe, attendu);
    EXPECT_EQ(sansImage, 18);
    EXPECT_EQ(maxImage, 522);
    EXPECT_EQ(aideAutre, 1);
    EXPECT_EQ(sansCategorie, 182);
    EXPECT_EQ(categories.size(), 52);
    EXPECT_TRUE(categories.contains(QStringLiteral("Production > Rpports productions")));
}

// A right is itself named by an action id, so a misspelt one would refer to nothing. For instance
// comptabilite.immobilisations is governed by comptabilite.consulter.
TEST_F(CatalogueTest, RightsNameKnownActions) {
    const QSet<QString> ids = Ids();
    int droits = 0;
    for (auto it = Actions().begin(); it != Actions().end(); ++it) {
        // The member is optional; an action without it is left out of the count instead of
        // failing.
        if (!it.value().contains("droit"))
            continue;
        ++droits;
        const QString droit = Json::GetString(it.value(), QStringLiteral("droit"));
        EXPECT_TRUE(ids.contains(droit.toLower())) << it.key() << " -> " << droit.toStdString();
    }
    EXPECT_EQ(droits, 16);
}

// A link's key is a class name, a full stop and the rest, and its "action" must be an id of the
// catalogue. Both sides are folded to lower case before the lookup, so a link may write the id
// with capitals.
TEST_F(CatalogueTest, LinksNameKnownActions) {
    ASSERT_TRUE(Liaisons().is_object());
    EXPECT_EQ(Liaisons().size(), 495u);
    const QSet<QString> ids = Ids();
    QSet<QString> cles, classes;
    int principale = 0, avecDescription = 0;
    for (auto it = Liaisons().begin(); it != Liaisons().end(); ++it) {
        const QString cle = Json::FromStd(it.key());
        cles.insert(cle.toLower());
        // The class name keeps its case here, unlike the key put in cles, so the comparison with
        // TMainFactForm is exact, and two spellings of one class would raise the number of classes
        // above 62.
        const QString classe = cle.section(QLatin1Char('.'), 0, 0);
        classes.insert(classe);
        if (classe == QLatin1String("TMainFactForm"))
            ++principale;
        const QString action = Json::GetString(it.value(), QStringLiteral("action"));
        EXPECT_TRUE(ids.contains(action.toLower())) << cle.toStdString() << " -> " << action.toStdString();
        if (!Json::GetString(it.value(), QStringLiteral("description")).isEmpty())
            ++avecDescription;
    }
    EXPECT_EQ(cles.size(), 495) << "link keys are unique ignoring case";
    EXPECT_EQ(classes.size(), 62);
    EXPECT_EQ(principale, 208);
    EXPECT_EQ(avecDescription, 75);
}

// These rows are read through the registry, so they check the loading of the catalogue as well as
// its text, accents included. The source strings are UTF-8, hence fromUtf8.
TEST_F(CatalogueTest, TextsGivenForTellingRows) {
    TVelmorRegistreActions registre;
    struct Cas {
        const char *id, *libelle, *titre, *droit;
        int image;
    };
    // An image of 0 in this table means that the index is not compared for that row. The -1 of
    // production.of.rouvrir is a real expectation.
    const Cas cas[] = {
        {"vente.documents", "Liste doc ventes", "Documents de vente", "vente.documents", 386},
        {"commun.exporter-csv", "Exporter vers csv", "Exporter vers CSV", "commun.exporter-csv", 469},
        {"comptabilite.immobilisations", "Immobilisations", "Immobilisations et travaux d’inventaire",
         "comptabilite.consulter", 0},
        {"comptabilite.analytique.controle", "Non ventilées", "Écritures non ventilées",
         "comptabilite.analytique.consulter", 0},
        {"production.of.rouvrir", "Rouvrir OF clôturé", "Rouvrir un ordre de fabrication clôturé",
         "production.of.rouvrir", -1},
    };
    for (const Cas &c : cas) {
        const TVelmorDefinitionAction *d = registre.Definition(QString::fromUtf8(c.id));
        // This has to be a fatal assertion because the pointer is dereferenced on the next line.
        // It also covers the two lookups after the loop, whose ids are both rows of the table.
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(d->Libelle(), QString::fromUtf8(c.libelle));
        EXPECT_EQ(d->Titre(), QString::fromUtf8(c.titre));
        EXPECT_EQ(d->Droit(), QString::fromUtf8(c.droit));
        if (c.image != 0) {
            EXPECT_EQ(d->Image(), c.image);
        }
    }
    const TVelmorDefinitionAction *ventes = registre.Definition(QStringLiteral("vente.documents"));
    EXPECT_EQ(
        ventes->Description(),
        QStringLiteral("Liste des documents de vente : devis, commandes, bons de livraison et factures."));
    EXPECT_EQ(ventes->Icone(), QStringLiteral("doc_vente+liste"));
    EXPECT_EQ(ventes->Categorie(), QStringLiteral("Vente > Document ventes"));
    const TVelmorDefinitionAction *rouvrir = registre.Definition(QStringLiteral("production.of.rouvrir"));
    EXPECT_EQ(rouvrir->Aide(), QStringLiteral("production.ordres"));
    EXPECT_EQ(rouvrir->Categorie(), QStringLiteral("Production > Ordres de fabrication"));
    EXPECT_EQ(rouvrir->Description(),
              QStringLiteral("Autorise la réouverture d'un ordre de fabrication déjà clôturé."));
    // The registry's links are looked up by keys in lower case. value() gives a default entry for
    // an absent key, so a lost link shows up as a wrong description and not as a crash.
    EXPECT_EQ(registre.Liaisons().value(QStringLiteral("tfrkvlistearticle.btfichestock")).Description,
              QStringLiteral("Afficher la fiche de stock de l'article."));
    EXPECT_EQ(registre.Liaisons().value(QStringLiteral("tfrkvmvtcomptecli.btcompacter")).Description,
              QStringLiteral("Élimine les mouvements debit=crédit=0."));
}

// The ids the command units register at start-up: each must be in the catalogue, or the
// start-up stops on the registry's internal error.
TEST_F(CatalogueTest, EveryCommandUnitIdIsKnown) {
    // These 154 ids go through Ajouter and the five of the next table through AjouterPourBouton.
    // When a command unit gains a command, its id belongs in one of the two tables, and the total
    // at the end grows by one.
    const char *const plain[] = {
        // windows
        "fenetres.accueil",
        "fenetres.fermer-toutes",
        "fenetres.cascade",
        "fenetres.mosaique-horizontale",
        "fenetres.mosaique-verticale",
        "fenetres.reorganiser",
        "fenetres.reinitialiser",
        // management
        "gestion.tableaux-de-bord",
        "gestion.objectifs",
        "gestion.tableaux-de-bord-sources",
        // administration
        "dossiers.mot-de-passe",
        "dossiers.groupes-utilisateurs",
        "dossiers.accueil-groupes",
        "dossiers.utilisateurs-connectes",
        // documents
        "acces.documents",
        "acces.articles",
        "acces.tiers",
        "acces.comptes-tiers",
        "acces.reglement-tiers",
        "acces.reception",
        // sales
        "vente.documents",
        "vente.articles",
        "vente.stock",
        "vente.clients",
        "vente.comptes-clients",
        "vente.reglements-clients",
        "vente.prospects",
        "vente.nouvelle-prospection",
        "vente.liaisons-bl-factures",
        "vente.liaisons-reglements-factures",
        "documents.liaisons-standard",
        "vente.suivi-commandes",
        "vente.echeanciers",
        // purchases
        "achat.documents",
        "achat.articles",
        "achat.stock",
        "achat.fournisseurs",
        "achat.comptes-fournisseurs",
        "achat.reglements-fournisseurs",
        "achat.liaisons-br-factures",
        "achat.liaisons-reglements-factures",
        "achat.suivi-commandes",
        "achat.echeanciers",
        // charges
        "charges.tiers",
        "charges.liste",
        "charges.transitaires",
        "charges.autres",
        "charges.production",
        "charges.d3",
        "charges.indirectes",
        "charges.cout-revient-ventes",
        "charges.employes",
        "charges.comptes-tiers",
        "charges.liste-employes",
        "charges.nouvel-employe",
        "charges.pointage",
        "charges.conges",
        "charges.paie-preparation",
        "charges.livre-paie",
        "charges.rh-etats",
        "charges.comptes-employes",
        "charges.liaisons-reglements",
        // treasury
        "tresorerie.operation-caisse",
        "tresorerie.operation-banque",
        "tresorerie.comptes",
        "tresorerie.tresor",
        "tresorerie.cheques-remis",
        "tresorerie.effets",
        // vehicles and logistics
        "vehicules.nouveau",
        "vehicules.liste",
        "logistique.transporteurs",
        "logistique.comptes-transporteurs",
        "logistique.rapports-transporteurs",
        "logistique.preventes",
        "logistique.planificateur-visites",
        // tools
        "outils.maj-stock",
        "outils.maj-comptes-tiers",
        "outils.maj-tresorerie",
        "outils.maj-articles-fournisseurs",
        "outils.journal",
        "outils.editeur-texte",
        "outils.articles-actifs",
        "outils.tiers-actifs",
        "outils.modeles-documents",
        "outils.verrouillage-documents",
        "outils.corbeille",
        "outils.import-csv",
        "outils.fusion-tiers",
        "outils.fusion-articles",
        "outils.edition-articles",
        "outils.editeur-pascal",
        "outils.recalcul-documents",
        // reports
        "rapports.choix",
        "rapports.construction",
        "rapports.fastreport",
        "rapports.imprimantes",
        "rapports.choix-liste",
        "rapports.choix-script",
        "rapports.construction-listes",
        "rapports.construction-scripts",
        "outils.transfert-documents",
        // exercise
        "exercice.stocks-initiaux",
        "exercice.soldes-tresorerie",
        "exercice.cloture",
        "exercice.soldes-clients",
        "exercice.soldes-fournisseurs",
        // dossiers
        "dossiers.ouvrir",
        "dossiers.quitter",
        "dossiers.parametres",
        "dossiers.administration",
        "dossiers.controles-sessions",
        "dossiers.a-propos",
        "dossiers.sauvegarde",
        "dossiers.restauration",
        "dossiers.synchronisation",
        "dossiers.assistants",
        "dossiers.mise-a-jour-version",
        // accounting
        "comptabilite.analytique.balance",
        "comptabilite.analytique.budgets",
        "comptabilite.analytique.controle",
        "comptabilite.analytique.cout-revient",
        "comptabilite.analytique.grand-livre",
        "comptabilite.balance",
        "comptabilite.cloture",
        "comptabilite.consulter",
        "comptabilite.diagnostic",
        "comptabilite.etats-financiers",
        "comptabilite.export",
        "comptabilite.generer",
        "comptabilite.grand-livre",
        "comptabilite.immobilisations",
        "comptabilite.journaux",
        "comptabilite.lettrer",
        "comptabilite.prod.rapprochement",
        "comptabilite.rapprochement",
        "comptabilite.tva-g50",
        "comptabilite.valider",
        // rental
        "location.articles",
        "location.locataires",
        "location.comptes-locataires",
        "location.reglements-locataires",
        "location.documents",
        "location.contrats",
        "location.rapports",
        "location.documents-charges",
        // production and stock
        "production.compositions",
        "production.productions",
        "production.documents",
        "production.ordres",
        "stock.etat",
        "stock.stock-cessions",
        "stock.articles-magasins",
        "stock.ajustements",
        "stock.cessions",
    };
    const char *const bouton[] = {"commun.imprimer-grille", "commun.exporter-csv", "commun.exporter-excel",
                                  "commun.plein-ecran", "commun.reinitialiser"};
    // A set, so that an id written twice in the tables would leave the total below 159.
    QSet<QString> tous;
    // The registry is local to the test: the registrations made here stay out of the one the
    // program shares through RegistreActions().
    TVelmorRegistreActions registre;
    for (const char *id : plain) {
        EXPECT_NO_THROW(registre.Ajouter(QString::fromLatin1(id), ExecutionNonMigree)) << id;
        tous.insert(QString::fromLatin1(id));
    }
    for (const char *id : bouton) {
        // The handler is an empty generic lambda taking a reference and a pointer; it is only
        // registered, not run.
        EXPECT_NO_THROW(registre.AjouterPourBouton(QString::fromLatin1(id), [](auto &, auto *) {})) << id;
        tous.insert(QString::fromLatin1(id));
    }
    EXPECT_EQ(tous.size(), 159);
    int comptabilite = 0;
    for (const QString &id : std::as_const(tous))
        comptabilite += id.startsWith(QLatin1String("comptabilite.")) ? 1 : 0;
    // The catalogue holds 21 ids under this prefix, so one of them is known without being
    // registered by these tables.
    EXPECT_EQ(comptabilite, 20);
}

} // namespace
