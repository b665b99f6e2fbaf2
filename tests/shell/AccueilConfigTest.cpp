// The home page's model: reading and writing its JSON document, the differences stored for a
// group, the palette, and the statements over a real dossier.

#include "shell/accueil/AccueilConfig.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

namespace {

// Checks the home model at two levels. The first tests work in memory: a text is applied over a
// copy of the default configuration and the result is compared through VersJson, so one string
// covers options, sections and tiles together. The later ones, built on AccueilBase, seed two
// groups and a user in a dossier, put raw JSON in the group's row with Stocker, call the reading
// and writing functions, and look at the column again with Stocke. In both halves Origine tells
// whether a stored model was applied or the default kept.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// The sections of the default home as written, to compare with.
QString SectionsParDefaut() {
    // Cut from the key to the end of the text, so the options and message written before it cannot
    // satisfy a search made on the result.
    const QString tout = TAccueilConfig::ParDefaut().VersJson();
    return tout.mid(tout.indexOf(QStringLiteral("\"sections\"")));
}

// One row of the reading table. Plain pointers are enough because the texts are string literals,
// which live as long as the program.
struct LectureCas {
    const char *nom;
    const char *json;
    const char *attendu; // the whole configuration written back; nullptr: the default home
    TAccueilOrigine origine;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const LectureCas &c, std::ostream *os) {
    *os << c.nom;
}

class AccueilLecture : public ::testing::TestWithParam<LectureCas> {};

TEST_P(AccueilLecture, ReadingOverTheDefaultGivesTheConfiguration) {
    const LectureCas &c = GetParam();
    // The default is needed as the starting point because Appliquer overlays it: in the case
    // "no_sections" the text never mentions the two options, yet they are written back with the
    // default's false and true.
    TAccueilConfig config = TAccueilConfig::ParDefaut();
    config.Appliquer(U(c.json), aoGroupe);
    const QString attendu = c.attendu ? U(c.attendu) : TAccueilConfig::ParDefaut().VersJson();
    EXPECT_EQ(config.VersJson(), attendu);
    // Checked apart from the text: when every key has the wrong type the content equals the
    // default home, but the origin is still aoGroupe because a JSON object was read.
    EXPECT_EQ(config.Origine, c.origine);
}

// In the clamping case a max of 80 comes back as 50 and -3 leaves no key; the entries 7 and
// "texte" are not objects and disappear. In the last case the blank id, the object without an id
// and the number 3 are dropped. The unknown size "enorme" counts as no size, which leaves
// "stock.etat" with nothing but its id, so it is written as a plain string. Only "vente.articles"
// keeps the object form, its colour trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cas, AccueilLecture,
    ::testing::Values(
        LectureCas{"empty_text_keeps_the_default", "", nullptr, aoDefaut},
        LectureCas{"blank_text_keeps_the_default", "  \n ", nullptr, aoDefaut},
        LectureCas{"no_sections", R"({"sections":[],"version":1})",
                   R"({"version":1,"ouvrirAuDemarrage":false,"interfaceComplete":true,"sections":[]})",
                   aoGroupe},
        LectureCas{
            "options_and_trimmed_message",
            R"({"ouvrirAuDemarrage":true,"interfaceComplete":false,"message":"  Bonne journée ","sections":[]})",
            R"({"version":1,"ouvrirAuDemarrage":true,"interfaceComplete":false,"message":"Bonne journée","sections":[]})",
            aoGroupe},
        LectureCas{"keys_of_another_type_are_ignored",
                   R"({"ouvrirAuDemarrage":"oui","interfaceComplete":0,"message":3,"sections":{}})", nullptr,
                   aoGroupe},
        LectureCas{"max_clamped_type_lower_cased_default_type",
                   R"({"sections":[{"titre":" A ","type":"ATRAITER","max":80,"liste":"x"},)"
                   R"({"titre":"B","type":"Recents","max":-3},{"titre":"C","ids":[]},7,"texte"]})",
                   R"({"version":1,"ouvrirAuDemarrage":false,"interfaceComplete":true,"sections":[)"
                   R"({"titre":"A","type":"atraiter","max":50,"liste":"x"},{"titre":"B","type":"recents"},)"
                   R"({"titre":"C","type":"actions","ids":[]}]})",
                   aoGroupe},
        LectureCas{
            "tiles_dropped_and_plain_ones_written_as_strings",
            R"({"sections":[{"titre":"V","couleur":"bleu","taille":"LARGE","ids":["   ",{"taille":"large"},)"
            R"(3,{"id":" vente.clients "},{"id":"vente.articles","taille":"petite","couleur":" #C62828"},)"
            R"({"id":"stock.etat","taille":"enorme"}]}]})",
            R"({"version":1,"ouvrirAuDemarrage":false,"interfaceComplete":true,"sections":[)"
            R"({"titre":"V","type":"actions","taille":"large","couleur":"bleu","ids":["vente.clients",)"
            R"({"id":"vente.articles","taille":"petite","couleur":"#C62828"},"stock.etat"]}]})",
            aoGroupe}));

TEST(AccueilConfig, TextThatIsNotAJsonObjectIsRefused) {
    // An array, a truncated object and two bare scalars: valid JSON is not enough, the root must
    // be an object.
    for (const char *texte : {"[1,2]", "{\"sections\":", "42", "\"accueil\""}) {
        SCOPED_TRACE(texte);
        TAccueilConfig config = TAccueilConfig::ParDefaut();
        // A try block, not EXPECT_THROW, because the text of the exception is compared too; the
        // ADD_FAILURE line is reached only when the call returns.
        try {
            config.Appliquer(U(texte), aoGroupe);
            ADD_FAILURE() << "accepted";
        } catch (const EAccueilConfig &e) {
            EXPECT_EQ(e.Message(), U("Configuration de l'accueil illisible : un objet JSON est attendu"));
        }
        EXPECT_EQ(config.Origine, aoDefaut) << "nothing changed";
    }
}

TEST(AccueilConfig, DifferencesFromTheDefault) {
    const TAccueilConfig base = TAccueilConfig::ParDefaut();
    TAccueilConfig message = base;
    message.Message = U("Inventaire vendredi");
    TAccueilConfig inverse = base;
    // The second default section is "Achats", so after the swap it must open the stored list.
    inverse.Sections.swapItemsAt(0, 1);
    TAccueilConfig demarrage = base;
    demarrage.OuvrirAuDemarrage = true;
    demarrage.InterfaceComplete = false;
    // An empty expected text means nothing to store. Without avecMessage a changed message counts
    // for nothing, and the version is not written alone either.
    const struct {
        const char *nom;
        TAccueilConfig config;
        bool avecMessage;
        QString attendu;
    } cas[] = {
        {"the default itself", base, true, QString()},
        {"message only", message, true, U(R"({"message":"Inventaire vendredi","version":1})")},
        {"message not asked for", message, false, QString()},
        {"options", demarrage, true,
         U(R"({"ouvrirAuDemarrage":true,"interfaceComplete":false,"version":1})")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.config.DifferencesJson(base, c.avecMessage), c.attendu);
    }
    // Any change of the sections stores the whole list, in its new order.
    const QString sections = inverse.DifferencesJson(base, true);
    // Starting with the sections key also shows that the unchanged options were left out, since
    // they would be written before it.
    EXPECT_TRUE(sections.startsWith(U(R"({"sections":[{"titre":"Achats")"))) << sections.toStdString();
    EXPECT_TRUE(sections.endsWith(U(R"(,"version":1})")));
    // Read over a fresh default, as a stored text is: the unchanged options come from there, the
    // section list from the text.
    TAccueilConfig relu = TAccueilConfig::ParDefaut();
    relu.Appliquer(sections, aoGroupe);
    EXPECT_EQ(relu.VersJson(), inverse.VersJson()) << "what is stored reads back as the edited home";
}

TEST(AccueilConfig, WidgetSectionsWithoutTilesAreWrittenWithoutIds) {
    const QString sections = SectionsParDefaut();
    // The closing brace is part of the searched text, which proves that no ids key follows the
    // type.
    EXPECT_TRUE(sections.contains(U(R"({"titre":"Récents","type":"recents"})")));
    EXPECT_TRUE(sections.contains(
        U(R"({"titre":"Échéances clients à traiter","type":"atraiter","liste":"echeances-clients"})")));
    TAccueilConfig c;
    // An actions section is the opposite case: its list is written even when empty.
    c.Sections = {SectionActions(U("Vide"), QString(), {})};
    EXPECT_TRUE(c.VersJson().contains(U(R"({"titre":"Vide","type":"actions","ids":[]})")));
}

TEST(AccueilConfig, TheSizeAndColourOfATileComeFromItsSection) {
    // The section has a colour but no size, and its tile "a" has neither, so the tile takes vert
    // from the section and falls through to atNormale for the size.
    TAccueilSection s = SectionActions(U("S"), U("vert"), {U("a")});
    // Not one of the section's tiles: the section's methods take the tile as an argument, and the
    // tile's own values win.
    const TAccueilTuile propre{U("b"), atLarge, U("rouge")};
    EXPECT_EQ(s.TailleTuile(s.Tuiles.first()), atNormale);
    EXPECT_EQ(s.CouleurTuile(s.Tuiles.first()), U("vert"));
    EXPECT_EQ(s.TailleTuile(propre), atLarge);
    EXPECT_EQ(s.CouleurTuile(propre), U("rouge"));
    // The size is worked out on each call, so changing the section reaches a tile that was not
    // touched.
    s.Taille = atPetite;
    EXPECT_EQ(s.TailleTuile(s.Tuiles.first()), atPetite);
    EXPECT_EQ(TailleDepuisTexte(U(" Tres-Large ")), atTresLarge);
    // The accented spelling is not a known size and gives atDefaut, without an error.
    EXPECT_EQ(TailleDepuisTexte(U("très-large")), atDefaut);
}

TEST(AccueilConfig, ColoursResolveFromNamesAndHashForms) {
    // The expected backgrounds fit the edge colour moved 84% of the way to white, rounded down:
    // for black, 0.84 x 255 = 214.2, so 0xD6 in each channel.
    const struct {
        const char *nom;
        bool resolue;
        uint32_t fond, bord;
    } cas[] = {
        {"bleu", true, 0xDDE8F3, 0x2E75B6},
        {" BLEU ", true, 0xDDE8F3, 0x2E75B6},
        {"#2E75B6", true, 0xDDE8F3, 0x2E75B6},
        {"#2e75b6", true, 0xDDE8F3, 0x2E75B6},
        {"#000000", true, 0xD6D6D6, 0x000000},
        {"gris", true, 0xE8E8E8, 0x757575},
        {"#2E75B", false, 0, 0},
        {"#2E75BG", false, 0, 0},
        {"2E75B6", false, 0, 0},
        {"pourpre", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Filled with 1 and not 0, since 0 is a real result for the edge of black and an untouched
        // output must be told from it.
        uint32_t fond = 1, bord = 1, texte = 1;
        EXPECT_EQ(ResoudreCouleur(U(c.nom), fond, bord, texte), c.resolue);
        if (c.resolue) {
            EXPECT_EQ(fond, c.fond);
            EXPECT_EQ(bord, c.bord);
            EXPECT_EQ(texte, 0x202020u);
        } else {
            EXPECT_EQ(bord, 1u) << "nothing written";
        }
    }
    // The order counts: the editor's menu numbers its colours by their place here, vert second as
    // 1202 and rouge fourth as 204.
    EXPECT_EQ(NomsTeintes(), (QStringList{U("bleu"), U("vert"), U("orange"), U("rouge"), U("violet"),
                                          U("turquoise"), U("jaune"), U("gris")}));
}

// ---------------------------------------------------------------------------------------------
// Statements over a real dossier

const char *const Groupe = "0190bbbb-0000-7000-8000-000000000001";
// No user belongs to it, and it shows whether a write meant for the first group spilled over.
const char *const Autre = "0190bbbb-0000-7000-8000-000000000002";

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Rows are prepared through ExecAdmin, while the code under test and Stocke read through the
// dossier's ordinary connection.
class AccueilBase : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so without
        // this test the statements below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // the connected role is a member of the group, an administrator of the dossier (who
        // writes the groups' home models), written as the dossier's administration
        ExecAdmin(
            QStringLiteral("delete from utilisateurs; delete from usergroups;"
                           "insert into usergroups (id, nom) values ('%1', 'Ventes '), ('%2', 'Comptables');"
                           "insert into utilisateurs (username, nom, usergroup_id, administrateur) values "
                           "('%3', 'Samia', '%1', true);")
                .arg(QLatin1String(Groupe), QLatin1String(Autre), db->UserName()));
    }
    // A null pointer stores SQL NULL. The text is placed inside a quoted literal and cast to
    // jsonb, so it must be valid JSON without a single quote.
    void Stocker(const char *AJson) {
        ExecAdmin(QStringLiteral("update usergroups set accueil = %1 where id = '%2'")
                      .arg(AJson ? QStringLiteral("'%1'::jsonb").arg(QString::fromUtf8(AJson))
                                 : QStringLiteral("NULL"),
                           QLatin1String(Groupe)));
    }
    // SQL NULL comes back as the word NULL, so one string comparison serves both states. Other
    // values are PostgreSQL's own rendering of jsonb, with a space after colons and commas, not
    // the text that was sent.
    QString Stocke(const char *AGroupe = Groupe) {
        auto q = TKvPgSql::CreateRead(db.get(),
                                      QStringLiteral("select accueil::text from usergroups where id = :id"));
        q->ParamByName(QStringLiteral("id"))->SetUUID(G(AGroupe));
        q->Execute();
        return q->AsIsNull(0) ? QStringLiteral("NULL") : q->AsString(0);
    }
};

TEST_F(AccueilBase, TheUsersGroupModelIsReadOverTheDefault) {
    TErreursEnregistrees erreurs;
    Stocker(nullptr);
    TAccueilConfig c = LireAccueilUtilisateur();
    EXPECT_EQ(c.Origine, aoDefaut);
    EXPECT_EQ(c.VersJson(), TAccueilConfig::ParDefaut().VersJson());
    Stocker(R"({"ouvrirAuDemarrage":true,"version":1})");
    c = LireAccueilUtilisateur();
    EXPECT_EQ(c.Origine, aoGroupe);
    EXPECT_TRUE(c.OuvrirAuDemarrage);
    // The stored text has no sections key, so the eleven of the default home stay.
    EXPECT_EQ(c.Sections.size(), 11);
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(AccueilBase, AnUnreadableModelOrAMissingFunctionGivesTheDefaultAndIsLogged) {
    TErreursEnregistrees erreurs;
    // An array is valid jsonb, so the column takes it and only the reader refuses it.
    Stocker(R"([1,2])");
    TAccueilConfig c = LireAccueilUtilisateur();
    EXPECT_EQ(c.Origine, aoDefaut);
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_EQ(erreurs.Rapports[0].Contexte, U("Configuration de l'accueil du groupe"));
    QString nom;
    // The name is filled even though the model cannot be read, and the log context carries it with
    // its trailing blank.
    c = LireAccueilGroupe(G(Groupe), nom);
    EXPECT_EQ(c.Origine, aoDefaut);
    EXPECT_EQ(nom, U("Ventes "));
    ASSERT_EQ(erreurs.Rapports.size(), 2);
    EXPECT_EQ(erreurs.Rapports[1].Contexte, U("Configuration de l'accueil du groupe Ventes "));

    ExecAdmin(QStringLiteral("alter function public.accueil_lire() rename to accueil_lire_cache"));
    c = LireAccueilUtilisateur();
    // Put back before any check: an ASSERT that ended the test earlier would leave the function
    // renamed in the database.
    ExecAdmin(QStringLiteral("alter function public.accueil_lire_cache() rename to accueil_lire"));
    EXPECT_EQ(c.Origine, aoDefaut);
    ASSERT_EQ(erreurs.Rapports.size(), 3);
    EXPECT_EQ(erreurs.Rapports[2].Contexte, U("Lecture de la configuration de l'accueil"));
}

TEST_F(AccueilBase, AGroupStoresOnlyItsDifferencesAndTheDefaultStoresNull) {
    TAccueilConfig c = TAccueilConfig::ParDefaut();
    c.Message = U("Réunion à 10 h");
    EnregistrerAccueilGroupe(G(Groupe), c);
    EXPECT_EQ(Stocke(), U(R"({"message": "Réunion à 10 h", "version": 1})"));
    QString nom;
    const TAccueilConfig relu = LireAccueilGroupe(G(Groupe), nom);
    EXPECT_EQ(relu.Message, c.Message);
    EXPECT_EQ(relu.Origine, aoGroupe);
    // The default has no difference from itself, so the column returns to NULL and the earlier
    // message goes with it.
    EnregistrerAccueilGroupe(G(Groupe), TAccueilConfig::ParDefaut());
    EXPECT_EQ(Stocke(), QStringLiteral("NULL"));
    EXPECT_EQ(Stocke(Autre), QStringLiteral("NULL")) << "only the group named";
    try {
        // A null identifier raises an exception instead of passing for an update that matches no
        // row.
        EcrireAccueilGroupe(TGUID(), U(R"({"version":1})"));
        ADD_FAILURE() << "written without a group";
    } catch (const EAccueilConfig &e) {
        EXPECT_EQ(e.Message(), U("Groupe d'utilisateurs non indiqué"));
    }
}

TEST_F(AccueilBase, GroupsAreListedByNameTrimmed) {
    const QList<TAccueilGroupe> groupes = ListerGroupesAccueil();
    // The positions below are read only if both groups are there. "Comptables" was inserted second
    // and comes first, which shows the sort.
    ASSERT_EQ(groupes.size(), 2);
    EXPECT_EQ(groupes[0].Nom, U("Comptables"));
    EXPECT_EQ(groupes[1].Nom, U("Ventes"));
    EXPECT_EQ(groupes[1].Id, G(Groupe));
}

} // namespace
