/*
 * Checks the built-in catalogue of ribbon buttons that rights are defined on. A kind and a window
 * select a resource, whose BSON is decoded into a tab name, ordered categories and their buttons.
 * The table test compares the shape of the catalogue for each pair listed, and the others cover
 * button fields, agreement with the JSON sources, name lookup and loading errors. Categories and
 * buttons are addressed by zero-based position, so their order in the resources matters.
 */
#include "shell/AccessRibbon.h"

#include "platform/Exception.h"
#include "platform/JsonFull.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Describes what one kind and window should load. Texts are UTF-8 and are decoded before
// comparison because several carry accents; an empty tab with no categories stands for a pair
// without a resource.
struct ResourceCase {
    TCompoType kind;
    TTypeStringList list;
    const char *tab;
    std::vector<std::pair<const char *, int>> categories; // name, button count
    const char *name;
};

// Prints the short label, so a failure names the resource instead of dumping the structure.
void PrintTo(const ResourceCase &c, std::ostream *os) {
    *os << c.name;
}

class RibbonResource : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(RibbonResource, LoadsEveryCategoryWithItsButtons) {
    const ResourceCase &c = GetParam();
    const TBarManRessources res(c.kind, c.list);
    EXPECT_EQ(res.TabName(), QString::fromUtf8(c.tab));
    // Fatal on purpose: the loop runs over the catalogue's count while indexing the expected
    // vector, so a larger catalogue would read past its end.
    ASSERT_EQ(res.CatsCount(), int(c.categories.size()));
    for (int i = 0; i < res.CatsCount(); ++i) {
        EXPECT_EQ(res.Categorie(i), QString::fromUtf8(c.categories[size_t(i)].first));
        EXPECT_EQ(res.dxbarButtonCount(i), c.categories[size_t(i)].second) << res.Categorie(i).toStdString();
        const QStringList names = res.Items(i);
        // The names and the count come from separate calls, which have to agree.
        EXPECT_EQ(names.size(), c.categories[size_t(i)].second);
        for (int b = 0; b < res.dxbarButtonCount(i); ++b) {
            const TBarManResBarButon *button = res.BarManCategorie(i)->Item(b);
            EXPECT_FALSE(button->FName.isEmpty());
            EXPECT_FALSE(button->Fcaption.isEmpty()) << button->FName.toStdString();
        }
    }
}

// Positions follow the order of the resource, and empty categories such as G50 are kept because
// dropping one would shift those after it. The blanket denials tested in AccessManagerTest depend
// on the same figures: 13 for Ventes, 14 for the document list and 45 + 4 = 49 for the editor.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RibbonResource,
    ::testing::Values(
        ResourceCase{TCT_MAIN,
                     TSTRL_LIST,
                     "",
                     {{"Configuration", 16},
                      {"Dossier", 2},
                      {"Ventes", 13},
                      {"Achats", 12},
                      {"Charges", 12},
                      {"Production", 3},
                      {"Cessions InterMagasins", 3},
                      {"Reports", 4},
                      {"Trésorerie", 5},
                      {"Aide", 1},
                      {"Véhicules", 2},
                      {"G50", 0},
                      {"Outils", 22},
                      {"Accès rapide", 14},
                      {"Fenêtres", 5},
                      {"poubelle", 2},
                      {"Stocks", 1},
                      {"Controle cessions utilisateurs", 3},
                      {"Logistiques", 5},
                      {"Location", 8}},
                     "main"},
        ResourceCase{TCT_ARTICLE,
                     TSTRL_LIST,
                     "Liste des articles",
                     {{"Listearticles", 17}, {"ArticlesSel", 2}},
                     "article_list"},
        ResourceCase{TCT_ARTICLE, TSTRL_ETAT, "Etat des Stocks", {{"Facturation", 10}}, "article_etat"},
        ResourceCase{TCT_ARTICLE, TSTRL_MVT, "Fiche de stock", {{"Facturation", 10}}, "article_mvt"},
        ResourceCase{TCT_CLIENT, TSTRL_LIST, "Liste des tièrs", {{"Facturation", 11}}, "client_list"},
        ResourceCase{TCT_CLIENT, TSTRL_ETAT, "Etat des comptes tièrs", {{"Facturation", 9}}, "client_etat"},
        ResourceCase{
            TCT_CLIENT, TSTRL_MVT, "Fiche mouvement de compte tiers", {{"Facturation", 24}}, "client_mvt"},
        ResourceCase{TCT_DOCUMENT, TSTRL_LIST, "Liste des documents", {{"Facturation", 14}}, "document_list"},
        ResourceCase{TCT_DOCUMENT,
                     TSTRL_ETAT,
                     "Edition de document",
                     {{"Main", 45}, {"Charges", 4}, {"LIENS", 0}},
                     "document_edit"},
        ResourceCase{
            TCT_DOCREGL, TSTRL_LIST, "Liste des Règlements", {{"Facturation", 10}}, "reglement_list"},
        // Payment documents share the document editor's resource.
        ResourceCase{TCT_DOCREGL,
                     TSTRL_ETAT,
                     "Edition de document",
                     {{"Main", 45}, {"Charges", 4}, {"LIENS", 0}},
                     "docregl_edit"},
        ResourceCase{
            TCT_TRESOR, TSTRL_LIST, "Liste des comptes de trésorerie", {{"Facturation", 7}}, "tresor_list"},
        ResourceCase{TCT_TRESOR,
                     TSTRL_MVT,
                     "Mouvement des comptes de trésorerie",
                     {{"Facturation", 12}},
                     "tresor_mvt"},
        ResourceCase{TCT_DOCREGL, TSTRL_MVT, "", {}, "docregl_mvt_none"},
        ResourceCase{TCT_EXERCICE, TSTRL_LIST, "", {}, "exercice_none"}));

TEST(RibbonResourceFile, ButtonFieldsAndExampleButton) {
    const TBarManRessources main(TCT_MAIN, TSTRL_LIST);
    // Position 2 is Ventes, the third category of the main resource.
    const TBarManResBarButon *b = main.BarManCategorie(2)->Item(0);
    EXPECT_EQ(b->FName, QStringLiteral("BtnDocsVente"));
    EXPECT_EQ(b->Fcaption, QStringLiteral("Liste doc ventes"));
    EXPECT_EQ(b->Fdescription, QString());
    EXPECT_EQ(b->Fhint, QStringLiteral("liste des documents ventes"));
    EXPECT_EQ(b->Fimageindex, 46);
    // Counting from zero, 13 is "Accès rapide" and 16 is "Stocks", whose single button makes up
    // the whole list.
    EXPECT_EQ(main.Items(13).first(), QStringLiteral("BtnDocuments"));
    EXPECT_EQ(main.Items(16), QStringList{QStringLiteral("btRegularisationStock")});
}

// The BSON resources are made by the build from their JSON sources (resources/tools): each one
// reads back as its source, members in the same order.
TEST(RibbonResourceFile, EveryBsonResourceMatchesItsJsonSource) {
    const QDir dir(QStringLiteral(":/access"));
    const QStringList bsons = dir.entryList({QStringLiteral("*.bson")}, QDir::Files);
    // Keeps the loop from passing on an empty folder. The table above has 15 rows; two have no
    // resource and one shares the document editor's, which leaves 12.
    EXPECT_EQ(bsons.size(), 12);
    for (const QString &name : bsons) {
        QFile bson(dir.filePath(name));
        // replace changes the string in place, so it works on a copy of the constant name.
        QFile json(dir.filePath(QString(name).replace(QStringLiteral(".bson"), QStringLiteral(".json"))));
        ASSERT_TRUE(bson.open(QIODevice::ReadOnly)) << name.toStdString();
        ASSERT_TRUE(json.open(QIODevice::ReadOnly)) << name.toStdString();
        const TJsonValue fromBson = Json::FromBson(bson.readAll());
        const TJsonValue fromJson = Json::ParseUtf8(json.readAll());
        // Comparing the dumped text makes member order count, which a comparison by key would not
        // show.
        EXPECT_EQ(Json::Dump(fromBson), Json::Dump(fromJson)) << name.toStdString();
    }
}

TEST(RibbonResourceFile, ResourceNamesMatchWithoutCase) {
    EXPECT_FALSE(AccessResourceBytes(QStringLiteral("access_Document_EDIT")).isEmpty());
    // An unknown name gives empty bytes, not an exception.
    EXPECT_TRUE(AccessResourceBytes(QStringLiteral("ACCESS_NOTHING")).isEmpty());
}

TEST(RibbonResourceFile, EmptyCatalogueAndBadMembers) {
    // This pair has no resource, so the constructor succeeds with an empty catalogue that the test
    // then fills through LoadBson.
    TBarManRessources none(TCT_EXERCICE, TSTRL_LIST);
    try {
        none.Categorie(0);
        FAIL() << "an empty catalogue has no category";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("catIndex hors limites"));
    }
    // The same bad position is treated differently by each accessor: Categorie raises, while this
    // one gives null and the button count gives 0.
    EXPECT_EQ(none.BarManCategorie(0), nullptr);
    EXPECT_EQ(none.dxbarButtonCount(0), 0);

    // The layout is tab, then category, then an array of buttons, so "couleur" sits where a button
    // field is expected.
    const TJsonValue bad =
        Json::Parse(QStringLiteral(R"({"T":{"Cat":[{"name":"btA","caption":"A","couleur":"rouge"}]}})"));
    try {
        none.LoadBson(Json::ToBson(bad));
        FAIL() << "a member that is no button field stops the loading";
    } catch (const Exception &e) {
        // The message shows the member with an "f" put in front, so "couleur" is reported as
        // "fcouleur".
        EXPECT_EQ(e.Message(), QStringLiteral("Nom de champs incorrect fcouleur Dans FAccessBoutons"));
    }

    // Field names match without case; an image index may be absent.
    none.LoadBson(Json::ToBson(
        Json::Parse(QStringLiteral(R"({"T":{"Cat":[{"NAME":"btA","Caption":"A"}],"Vide":[]}})"))));
    // The object is reused after the refused load. A count of 2 means that load added no extra
    // category, and that "Vide" counts although it has no buttons.
    ASSERT_EQ(none.CatsCount(), 2);
    EXPECT_EQ(none.BarManCategorie(0)->Item(0)->FName, QStringLiteral("btA"));
    // An absent image index reads as -1, which keeps it distinct from index 0.
    EXPECT_EQ(none.BarManCategorie(0)->Item(0)->Fimageindex, -1);
    EXPECT_EQ(none.dxbarButtonCount(1), 0);
}

} // namespace
