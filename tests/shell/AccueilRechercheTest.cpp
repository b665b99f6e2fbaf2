// The action search of the home page over a small catalogue: accents and case ignored both ways,
// the rank of the words found only in the details, the cap on results and the actions the user
// may not run.

#include "shell/accueil/AccueilRecherche.h"

#include "shell/ActionsRegistry.h"

#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Puts the entries inside a complete catalogue with no liaisons. The caller separates them with
// commas and leaves none at the end, or the JSON would not parse.
QByteArray Catalogue(const QByteArray &AActions) {
    return R"({"version":1,"actions":{)" + AActions + R"(},"liaisons":{}})";
}

// The ligature becomes one letter, so "cœur" gives "cour" and not "coeur", and ñ is kept as it is.
TEST(AccueilRecherche, NormaliserMakesAccentsPlainTrimsAndLowers) {
    const struct {
        const char *texte, *attendu;
    } cas[] = {
        {"  Élément  ", "element"},
        {"ÀÂÄÁÃ àâäáã", "aaaaa aaaaa"},
        {"Çà et là", "ca et la"},
        {"Œuvre cœur", "ouvre cour"},
        {"Règlements", "reglements"},
        {"", ""},
        {"ñ", "ñ"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Normaliser(U(c.texte)), U(c.attendu)) << c.texte;
}

class AccueilRechercheCatalogue : public ::testing::Test {
protected:
    TVelmorRegistreActions catalogue{Catalogue(
        R"("v.factures":{"libelle":"Factures","titre":"Factures de vente","description":"Liste des factures","categorie":"Ventes","image":1},)"
        R"("v.element":{"libelle":"Element","titre":"","description":"","categorie":"Divers"},)"
        R"("v.elements":{"libelle":"Éléments","titre":"Élément de stock","description":"","categorie":"Stock"},)"
        R"("c.regl":{"libelle":"Clients","titre":"Clients et reglements","description":"","categorie":""},)"
        R"("c.compte":{"libelle":"Comptes","titre":"comptes clients","description":"","categorie":"Règlements"},)"
        R"("c.autre":{"libelle":"Autre","titre":"Autre client reglement","description":"","categorie":""},)"
        R"("c.interdit":{"libelle":"Interdit","titre":"Factures interdites","description":"","categorie":""})")};
    // Read again at each search through the filter below, so a test can change the rights between
    // two searches.
    QSet<QString> interdites{QStringLiteral("c.interdit")};
    QStringList Chercher(const char *ATexte) {
        // The typed text is normalised first, because RechercherActions receives it in that form.
        return RechercherActions(Normaliser(U(ATexte)), catalogue,
                                 [this](const QString &AId) { return !interdites.contains(AId); });
    }
};

TEST_F(AccueilRechercheCatalogue, WordsAreFoundAccentsIgnoredBothWays) {
    const struct {
        const char *recherche;
        QStringList attendu;
    } cas[] = {
        {"facture", {U("v.factures")}},
        {"élément", {U("v.element"), U("v.elements")}},
        {"element", {U("v.element"), U("v.elements")}},
        {"  FACTURE   vente ", {U("v.factures")}},
        {"facture  de", {U("v.factures")}},
        {"client reglement", {U("c.autre"), U("c.regl"), U("c.compte")}},
        {"zzz", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Chercher(c.recherche), c.attendu) << c.recherche;
}

TEST_F(AccueilRechercheCatalogue, ActionsTheUserMayNotRunAreNeverFound) {
    EXPECT_FALSE(Chercher("interdites").contains(U("c.interdit")));
    // The same search with the right given back finds the action, so the first miss came from the
    // filter and not from the word.
    interdites.clear();
    EXPECT_EQ(Chercher("interdites"), QStringList{U("c.interdit")});
}

TEST(AccueilRecherche, AtMostThirtyResultsInRankAndTitleOrder) {
    QByteArray actions;
    // Written from 45 down to 1, so the expected order is not that of writing. The number in the
    // title has two digits, which makes 02 sort before 10.
    for (int i = 45; i >= 1; --i) {
        if (!actions.isEmpty())
            actions += ',';
        // every other one holds the word only in its category: rank 1
        actions +=
            QStringLiteral(R"("a.%1":{"libelle":"L%1","titre":"%2 %3","description":"","categorie":"%4"})")
                .arg(i)
                .arg(i % 2 ? QStringLiteral("Stock") : QStringLiteral("Divers"))
                .arg(i, 2, 10, QLatin1Char('0'))
                .arg(i % 2 ? QString() : QStringLiteral("stock"))
                .toUtf8();
    }
    TVelmorRegistreActions catalogue(Catalogue(actions));
    // An empty filter holds no action back.
    const QStringList r = RechercherActions(QStringLiteral("stock"), catalogue, {});
    ASSERT_EQ(r.size(), 30);
    EXPECT_EQ(r.first(), QStringLiteral("a.1")) << "rank 0, first by title";
    EXPECT_EQ(r.at(22), QStringLiteral("a.45")) << "the 23 of rank 0 come first";
    EXPECT_EQ(r.at(23), QStringLiteral("a.2")) << "then rank 1, by title";
    // The 23 odd numbers have the word in their title and fill the first places. Seven remain for
    // the even ones, 2 to 14, so the cap falls on a.14.
    EXPECT_EQ(r.last(), QStringLiteral("a.14"));
}

} // namespace
