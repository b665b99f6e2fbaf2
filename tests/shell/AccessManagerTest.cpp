/*
 * Checks how a group's access rights are read, edited and saved by TAccessManager, and how they
 * are answered once installed as the session's rights. Entries carry a category uid that loading
 * compares with the database, so the fixture inserts category rows once for the suite and opens a
 * connection for each test. Most tests feed JSON to a manager, query or edit it and compare the
 * text from SaveData exactly. The session tests hand the manager to SessionRights and ask the free
 * functions instead. SessionRights is process-wide, so the fixture resets it before and after each
 * test.
 */
#include "shell/AccessManager.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace {

// Fixed ids of the categories the fixture creates.
const QString DocCat = QStringLiteral("0190a000-0000-7000-8000-000000000001");
const QString DocCat2 = QStringLiteral("0190a000-0000-7000-8000-000000000002");
// Inserted in catarticle, not catfacture, so it can also serve as an existing id placed under the
// wrong rubric.
const QString ArtCat = QStringLiteral("0190a000-0000-7000-8000-000000000003");
// PeriodRights expects Period1 before Period2 in its answer, so the two must keep this relative
// order.
const QString Period1 = QStringLiteral("0190a000-0000-7000-8000-0000000000a1");
const QString Period2 = QStringLiteral("0190a000-0000-7000-8000-0000000000a2");
// A well-formed GUID that is never inserted: it passes the syntax check but matches no category.
const QString Gone = QStringLiteral("0190a000-0000-7000-8000-0000000000ff");

// The document as SaveData writes it: every rubric present, members in their fixed order.
QString Saved(const QString &documents, const QString &articles = QString(),
              const QString &actions = QString()) {
    // Callers fill in articles, documents and actions; the other rubrics stay empty.
    // Saved(QString()) is therefore the text of a manager that restricts nothing.
    QString s = QStringLiteral("{\"articles\":[") + articles +
                QStringLiteral("],\"clients\":[],\"documents\":[") + documents + QStringLiteral("]");
    // The result is compared as text, so the order of these keys matters as much as their
    // presence.
    for (const char *k :
         {"docreglement", "doecheance", "tresors", "rapports", "listes", "exports", "reglements",
          "catremises", "depots", "magasins", "catstocks", "catcomptecli", "tarif", "exercice"})
        s += QStringLiteral(",\"") + QLatin1String(k) + QStringLiteral("\":[]");
    // With no forbidden action the member is left out altogether instead of being written as an
    // empty object.
    if (!actions.isEmpty())
        s += QStringLiteral(",\"actions\":{") + actions + QLatin1Char('}');
    return s + QLatin1Char('}');
}

class AccessManagerDb : public PgDatabaseTest {
protected:
    // Runs once, after the base class has prepared the database. The rows are shared by the tests
    // of this suite, so a test that deleted or changed one would affect those that follow;
    // inserting them in SetUp would repeat the same ids.
    static void SetUpTestSuite() {
        PgDatabaseTest::SetUpTestSuite();
        if (DbName().isEmpty())
            return; // SetUp reports why
        auto db = Connect();
        db->ExecuteDirect(QStringLiteral("insert into catfacture(id) values ('%1'),('%2');"
                                         "insert into catarticle(id) values ('%3');"
                                         "insert into periodeclotures(id) values ('%4'),('%5')")
                              .arg(DocCat, DocCat2, ArtCat, Period1, Period2));
    }

    void SetUp() override {
        PgDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before a connection is attempted.
        if (IsSkipped() || HasFailure())
            return;
        FDb = Connect();
        SessionRights::SetNoSession();
    }
    // Runs even when a test fails, so its group does not reach the next one. It also ends the
    // session while FDb still exists, since the managers given to SetGroup were built on that raw
    // pointer.
    void TearDown() override { SessionRights::SetNoSession(); }

    // Owns the connection. Managers receive the bare pointer, so none may use it after the fixture
    // is gone.
    std::unique_ptr<TKvPgDataBase> FDb;
};

TEST_F(AccessManagerDb, ReadsTheThreeStoredFormsAndWritesTheSameOrderedDocument) {
    // Members in another order than the writer's, braces on one uid, an unknown member.
    const QString source =
        QStringLiteral(
            R"({"documents":[{"access":8,"uid":"{%1}","categorie":"Ventes","mvt":["x"],"affmarge":false,"autre":{"a":[1]}},)"
            R"({"uid":"%2","categorie":"Achats","access":3,"list":["ExportCsv","PrintView"],"etat_edit":["btValider"]}],)"
            R"("articles":[{"uid":"%3","categorie":"Divers","access":0,"modifprix":false}],)"
            R"("actions":{"vente.documents":false,"achat.documents":false}})")
            .arg(DocCat.toUpper(), DocCat2, ArtCat);
    // What normalising does to the source: members are put in writer's order, "autre" disappears,
    // actions are sorted by name, and the article loses "modifprix" because its access is 0. The
    // first uid keeps its braces and capitals although it matched a lower-case row.
    const QString expected = Saved(
        QStringLiteral(
            R"({"uid":"{%1}","categorie":"Ventes","access":8,"affmarge":false,"mvt":["x"]},)"
            R"({"uid":"%2","categorie":"Achats","access":3,"list":["ExportCsv","PrintView"],"etat_edit":["btValider"]})")
            .arg(DocCat.toUpper(), DocCat2),
        QStringLiteral(R"({"uid":"%1","categorie":"Divers","access":0})").arg(ArtCat),
        QStringLiteral(R"("achat.documents":false,"vente.documents":false)"));

    const QByteArray text = source.toUtf8();
    // PostgreSQL's binary form of jsonb is a version byte, 1, followed by the JSON text.
    const QByteArray jsonb = QByteArray(1, '\x01') + text;
    const QByteArray bson = Json::ToBson(Json::Parse(source));
    // The constructor is not told which form it gets, so it must recognise it from the bytes.
    // Leading blanks must not make text look like one of the binary forms.
    const std::pair<const char *, QByteArray> forms[] = {
        {"text", text}, {"text after blanks", QByteArray("\n\t ") + text}, {"jsonb", jsonb}, {"bson", bson}};
    for (const auto &[name, bytes] : forms) {
        TAccessManager m(bytes, FDb.get());
        // Reordering and dropping members while loading does not count as a change, even though
        // the saved text will differ from the source.
        EXPECT_FALSE(m.Modified()) << name;
        EXPECT_EQ(m.SaveData(), expected) << name;
        // Written back and read again, the document stays the same.
        TAccessManager again(m.SaveData(), FDb.get());
        EXPECT_EQ(again.SaveData(), expected) << name;
    }

    TAccessManager m(source, FDb.get());
    // Starts non-empty to prove that SaveData replaces the buffer instead of appending to it.
    QByteArray stream("old content");
    m.SaveData(stream);
    EXPECT_EQ(stream, expected.toUtf8());
    EXPECT_EQ(m.getAttribcat(TCT_DOCUMENT, 1), 7) << "loaded entries have code 0 until linked";
    // Linking finds the entry by uid and gives it a code. Before this, a lookup by code 1 finds
    // nothing and answers the default 7; afterwards code 5 reaches the second entry and answers
    // its stored 3.
    m.LinkCodeCat(TCT_DOCUMENT, DocCat2, 5);
    EXPECT_EQ(m.getAttribcat(TCT_DOCUMENT, 5), 3);
    EXPECT_EQ(m.getAccListCat(TCT_DOCUMENT, 5, TSTRL_LIST), (QStringList{"ExportCsv", "PrintView"}));
}

TEST_F(AccessManagerDb, BlankInputClearsAndAnUnknownArrayIsRefused) {
    TAccessManager m(Saved(QString(), QString(), QStringLiteral(R"("a.b":false)")), FDb.get());
    EXPECT_EQ(m.NbActionsInterdites(), 1);
    // Blank text is accepted as an empty document, and loading replaces the previous content, so
    // the action forbidden above is gone.
    m.LoadData(QStringLiteral("   "));
    EXPECT_EQ(m.NbActionsInterdites(), 0);
    m.LoadData(QByteArray());
    EXPECT_EQ(m.SaveData(), Saved(QString()));

    // A plain EXPECT_THROW would not look at the message, which has to name the offending member.
    try {
        m.LoadData(QStringLiteral(R"({"actions":{"x":false},"produits":[{"uid":"%1"}]})").arg(DocCat));
        FAIL() << "an array under an unknown member must be refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Token produits inconnu"));
    }
    // Scalars and objects under unknown names are passed over.
    m.LoadData(QStringLiteral(R"({"version":2,"extra":{"documents":1},"documents":[]})"));
    // The "documents" nested in "extra" is passed over with its parent, and no trace is left of
    // action "x" from the refused load.
    EXPECT_EQ(m.SaveData(), Saved(QString()));
}

// The value is raw JSON spliced into the document unquoted, so a string case has to bring its own
// quotes.
struct ActionValueCase {
    const char *value;
    bool forbidden;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then show the JSON value instead of raw bytes.
void PrintTo(const ActionValueCase &c, std::ostream *os) {
    *os << c.value;
}

// Needs no database fixture: a document holding just actions has no category uid to check.
class RightsActionValues : public ::testing::TestWithParam<ActionValueCase> {};

TEST_P(RightsActionValues, OnlyTheBooleanTrueAllows) {
    TAccessManager m(
        QStringLiteral(R"({"actions":{"vente.documents":%1}})").arg(QLatin1String(GetParam().value)));
    // The name is asked in another case than it was stored in, because action names compare
    // without case.
    EXPECT_EQ(m.ActionInterdite(QStringLiteral("Vente.Documents")), GetParam().forbidden);
    EXPECT_EQ(m.NbActionsInterdites(), GetParam().forbidden ? 1 : 0);
}

// A value of the wrong type counts as a refusal. Both 1 and the string "true" forbid the action,
// as does an object that contains true, so a malformed value cannot open a right.
INSTANTIATE_TEST_SUITE_P(Table, RightsActionValues,
                         ::testing::Values(ActionValueCase{"false", true}, ActionValueCase{"true", false},
                                           ActionValueCase{"0", true}, ActionValueCase{"1", true},
                                           ActionValueCase{"\"true\"", true}, ActionValueCase{"null", true},
                                           ActionValueCase{"{\"a\":true}", true}));

TEST_F(AccessManagerDb, EntriesOfCategoriesThatDoNotExistAreDropped) {
    // Five document entries go in and one comes out. ArtCat does exist, but as an article
    // category, so existence is checked per rubric and not across all categories. The period entry
    // is checked in its own table and kept.
    TAccessManager m(QStringLiteral(R"({"documents":[)"
                                    R"({"uid":"%1","access":8},)"          // no such category
                                    R"({"uid":"pas-un-guid","access":8},)" // not a GUID
                                    R"({"categorie":"sans uid","access":8},)"
                                    R"({"uid":"%2","access":2},)"
                                    R"({"uid":"%3","access":4}],)" // an article category
                                    R"("exercice":[{"uid":"%4","access":8}]})")
                         .arg(Gone, DocCat, ArtCat, Period1),
                     FDb.get());
    // A fatal assertion, since the pointer is dereferenced on the next line.
    ASSERT_NE(m.EditAcessRub(TCT_DOCUMENT), nullptr);
    ASSERT_EQ(m.EditAcessRub(TCT_DOCUMENT)->size(), 1u);
    EXPECT_EQ(m.getUidCat(TCT_DOCUMENT, 0), DocCat);
    // getAttrib takes a position in the rubric, unlike getAttribcat, which takes a category code.
    EXPECT_EQ(m.getAttrib(TCT_EXERCICE, 0), 8);

    // A later entry for the same category replaces the earlier one.
    m.LoadData(QStringLiteral(R"({"documents":[{"uid":"%1","access":2},{"uid":"{%2}","access":4}]})")
                   .arg(DocCat, DocCat.toUpper()));
    // The two uids differ in braces and case but are the same GUID, so they count as duplicates:
    // one entry remains, with the later access 4 instead of 2.
    ASSERT_EQ(m.EditAcessRub(TCT_DOCUMENT)->size(), 1u);
    EXPECT_EQ(m.getAttrib(TCT_DOCUMENT, 0), 4);
}

TEST_F(AccessManagerDb, WithoutConnectionTheChecksFail) {
    TAccessManager m;
    const QString doc = QStringLiteral(R"({"documents":[{"uid":"%1","access":8}]})").arg(DocCat);
    // Without a connection the category's existence cannot be established; loading raises instead
    // of keeping or dropping the entry.
    EXPECT_THROW(m.LoadData(doc), Exception);
    // Documents without entries need no connection.
    m.LoadData(QStringLiteral(R"({"documents":[],"actions":{"a":false}})"));
    EXPECT_TRUE(m.ActionInterdite(QStringLiteral("A")));
}

// The access values and extra rights as the session's answers give them.
TEST_F(AccessManagerDb, AccessValuesAndExtraRights) {
    auto m = std::make_shared<TAccessManager>(
        QStringLiteral(
            R"({"documents":[{"uid":"%1","access":8},)"
            R"({"uid":"%2","access":0,"affmarge":false,"transfert":"false","modifprix":1,"depasscredit":true}],)"
            R"("articles":[{"uid":"%3","access":5,"affprixachat":false}]})")
            .arg(DocCat, DocCat2, ArtCat),
        FDb.get());
    // From here the free functions answer from this manager. It is shared, so edits made through m
    // are seen by the session as well.
    SessionRights::SetGroup(m);

    const TAccessCompe ro = GetAccessCompe(TCT_DOCUMENT, TextToGuid(DocCat));
    EXPECT_EQ(ro.Attrib, 8);
    // Extra rights are separate from the access value: the entry is read-only, yet rights it does
    // not mention stay allowed.
    EXPECT_TRUE(ro.AffMarge && ro.Transfert && ro.ModifPrix && ro.Modiftarif && ro.DepassCredit &&
                ro.ModifTotaux && ro.AffPrixAchat)
        << "absent extra rights are allowed";
    // Finding an entry does not set this flag.
    EXPECT_FALSE(ro.Assigned);

    const TAccessCompe hidden = GetAccessCompe(TCT_DOCUMENT, TextToGuid(DocCat2));
    EXPECT_EQ(hidden.Attrib, 0);
    EXPECT_FALSE(hidden.AffMarge);
    EXPECT_FALSE(hidden.Transfert) << "a string is not the boolean true";
    EXPECT_FALSE(hidden.ModifPrix) << "a number is not the boolean true";
    EXPECT_TRUE(hidden.DepassCredit);
    EXPECT_TRUE(hidden.Modiftarif);

    const TAccessCompe art = GetAccessCompe(TCT_ARTICLE, TextToGuid(ArtCat));
    EXPECT_EQ(art.Attrib, 5);
    EXPECT_FALSE(art.AffPrixAchat);

    // DocCat has an entry, but under documents. The lookup is by kind and uid together, so asking
    // for it as a client finds nothing.
    const TAccessCompe none = GetAccessCompe(TCT_CLIENT, TextToGuid(DocCat));
    EXPECT_EQ(none.Attrib, 7) << "a category without entry allows everything";
    EXPECT_TRUE(none.AffMarge && none.AffPrixAchat && none.ModifTotaux);

    // A hidden category is written back without its extra rights.
    EXPECT_TRUE(
        m->SaveData().contains(QStringLiteral(R"({"uid":"%1","categorie":"","access":0}])").arg(DocCat2)));
}

// Expected coding of the five boxes: 1 for adding, 2 for modifying and 4 for deleting are summed,
// while 0 means not visible and 8 read-only.
struct AttribCase {
    bool visible, ajouter, modifier, supprimer, lecture;
    int attrib;
};
// Prints a case compactly, for example v1a1m0s0r0 for a visible category where just adding is
// ticked.
void PrintTo(const AttribCase &c, std::ostream *os) {
    *os << "v" << c.visible << "a" << c.ajouter << "m" << c.modifier << "s" << c.supprimer << "r"
        << c.lecture;
}
class RightsAttribFromBoxes : public ::testing::TestWithParam<AttribCase> {};

TEST_P(RightsAttribFromBoxes, SetArrtibAndBack) {
    const AttribCase c = GetParam();
    TEditAcessOper e;
    e.FVisible = c.visible;
    e.FAjouter = c.ajouter;
    e.FModifier = c.modifier;
    e.FSupprimer = c.supprimer;
    e.FLectureSeul = c.lecture;
    e.SetArrtib();
    EXPECT_EQ(e.FAttrib, c.attrib);

    // A fresh object, so its boxes can come from FAttrib alone and not from the values set above.
    TEditAcessOper back;
    back.FAttrib = e.FAttrib;
    back.SetcheckValue();
    // The way back is not an exact inverse: a case with visible off and read-only on gives 8,
    // which is read back as visible.
    EXPECT_EQ(back.FVisible, c.attrib != 0);
    EXPECT_EQ(back.FLectureSeul, c.attrib == 8);
    // For 0 and 8 the three operation boxes carry no information, so nothing is asserted about
    // them.
    if (c.attrib != 0 && c.attrib != 8) {
        EXPECT_EQ(back.FAjouter, bool(c.attrib & 1));
        EXPECT_EQ(back.FModifier, bool(c.attrib & 2));
        EXPECT_EQ(back.FSupprimer, bool(c.attrib & 4));
    }
}

// Sums such as add plus delete, 1 + 4 = 5, are the plain cases. Ticking nothing means no
// restriction and gives 7, an invisible category gives 0 whatever is ticked, and read-only wins
// over both and gives 8.
INSTANTIATE_TEST_SUITE_P(Table, RightsAttribFromBoxes,
                         ::testing::Values(AttribCase{true, true, true, true, false, 7},
                                           AttribCase{true, false, false, false, false, 7}, // nothing ticked
                                           AttribCase{true, true, false, false, false, 1},
                                           AttribCase{true, false, true, false, false, 2},
                                           AttribCase{true, false, false, true, false, 4},
                                           AttribCase{true, true, true, false, false, 3},
                                           AttribCase{true, true, false, true, false, 5},
                                           AttribCase{true, false, true, true, false, 6},
                                           AttribCase{false, true, true, true, false, 0},
                                           AttribCase{true, true, true, true, true, 8},
                                           AttribCase{false, false, false, false, true, 8}));

TEST_F(AccessManagerDb, EditingEntriesAndWhatTheSaveKeeps) {
    TAccessManager m(FDb.get());
    // AddEditOpers reports through this argument the position where the entry was placed.
    int i = -1;
    m.AddEditOpers(TCT_DOCUMENT, 3, DocCat, QStringLiteral("Ventes"), i);
    EXPECT_TRUE(m.Modified());
    EXPECT_TRUE(m.isAcessEmptyCat(TCT_DOCUMENT, 3));
    // The entry is left out of the text but stays in memory, as the lookups below show. Saving
    // also clears the modified flag.
    EXPECT_EQ(m.SaveData(), Saved(QString())) << "an entry that allows everything is not written";
    EXPECT_FALSE(m.Modified());

    // Code 1 sorts before code 3, so the new entry takes position 0 and pushes the first one to 1.
    // A position kept from before an insertion is therefore stale.
    m.AddEditOpers(TCT_DOCUMENT, 1, DocCat2, QStringLiteral("Achats"), i);
    EXPECT_EQ(i, 0) << "entries are sorted by code";
    EXPECT_EQ(m.GetEditAcessIndex(TCT_DOCUMENT, 3), 1);
    EXPECT_EQ(m.GetEditAcessIndex(TCT_DOCUMENT, TextToGuid(DocCat)), 1);
    // A missing code and a rubric without entries give the same answer, -1.
    EXPECT_EQ(m.GetEditAcessIndex(TCT_DOCUMENT, 0), -1);
    EXPECT_EQ(m.GetEditAcessIndex(TCT_CLIENT, 3), -1);

    const TNodeInfo node{TCT_DOCUMENT, 0, 3, DocCat, QStringLiteral("Ventes"), false};
    // Takes the delete bit from the full value: 7 - 4 = 3. The read-only call that follows
    // replaces the value instead of combining with it.
    m.SetAcess(&node, ASA_DENYDELALL);
    EXPECT_EQ(m.getAttribcat(TCT_DOCUMENT, 3), 3);
    m.SetAcess(&node, ASA_READONLYALL);
    EXPECT_EQ(m.getAttribcat(TCT_DOCUMENT, 3), 8);
    m.SetAcess(&node, ASA_DENYALL);
    EXPECT_EQ(m.getAttribcat(TCT_DOCUMENT, 3), 0);
    // A blanket denial also fills the button lists from the ribbon catalogue. The list window has
    // 14 buttons; the editor has 45 in Main, 4 in Charges and none in LIENS, hence 49.
    EXPECT_EQ(m.getAccListCat(TCT_DOCUMENT, 3, TSTRL_LIST).size(), 14);
    EXPECT_EQ(m.getAccListCat(TCT_DOCUMENT, 3, TSTRL_ETAT).size(), 49);
    EXPECT_EQ(m.getAccListCat(TCT_DOCUMENT, 3, TSTRL_MVT).size(), 0) << "documents have no movement window";
    EXPECT_FALSE(m.isAcessEmptyCat(TCT_DOCUMENT, 3));

    // The first two calls name one action in different case, so with the third the count is 2. The
    // saved names are lower-case and sorted.
    m.InterdireAction(QStringLiteral("vente.documents"), true);
    m.InterdireAction(QStringLiteral("VENTE.DOCUMENTS"), true);
    m.InterdireAction(QStringLiteral("achat.articles"), true);
    EXPECT_EQ(m.NbActionsInterdites(), 2);
    const QString text = m.SaveData();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral(R"("actions":{"achat.articles":false,"vente.documents":false}})")));
    m.InterdireAction(QStringLiteral("Vente.Documents"), false);
    EXPECT_FALSE(m.ActionInterdite(QStringLiteral("vente.documents")));

    // Granting removes the entry itself instead of resetting it to 7.
    m.GrantAcess(&node);
    EXPECT_EQ(m.GetEditAcessIndex(TCT_DOCUMENT, 3), -1);
    EXPECT_TRUE(m.Modified());

    // The main window's blanket denial hides every button of its ribbon category.
    const TNodeInfo ventes{TCT_MAIN, 0, 3, QString(), QStringLiteral("Ventes"), false};
    // Read-only does nothing for the main window: no entry is created, while the full denial below
    // creates one.
    m.SetAcess(&ventes, ASA_READONLYALL);
    EXPECT_EQ(m.GetEditAcessIndex(TCT_MAIN, 3), -1);
    m.SetAcess(&ventes, ASA_DENYALL);
    EXPECT_EQ(m.getAccListCat(TCT_MAIN, 3, TSTRL_LIST).size(), 13);
    EXPECT_EQ(m.getAccListCat(TCT_MAIN, 3, TSTRL_LIST).first(), QStringLiteral("BtnDocsVente"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("droits.json"));
    m.SaveToJSFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), m.SaveData());
    // The missing folder is not created; the failure to write is reported as an exception.
    EXPECT_THROW(m.SaveToJSFile(dir.filePath(QStringLiteral("absent/droits.json"))), Exception);

    // Clears category entries, main-window lists and forbidden actions together, so the saved text
    // has empty rubrics and no "actions" member.
    m.GrantAllAccess();
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(m.SaveData(), Saved(QString()));
}

TEST_F(AccessManagerDb, PeriodRights) {
    auto m = std::make_shared<TAccessManager>(FDb.get());
    SessionRights::SetGroup(m);
    QString json = DroitsPeriodesJson(FDb.get());
    // Periods without an entry are listed with the full value 7.
    EXPECT_EQ(json, QStringLiteral(R"({"%1":7,"%2":7})").arg(Period1, Period2));

    // The session holds this same object, so reloading it is enough and SetGroup need not be
    // called again.
    m->LoadData(QStringLiteral(R"({"exercice":[{"uid":"%1","access":8}]})").arg(Period2));
    EXPECT_EQ(DroitsPeriodesJson(FDb.get()), QStringLiteral(R"({"%1":7,"%2":8})").arg(Period1, Period2));

    m->LoadData(QStringLiteral(R"({"exercice":[{"uid":"%1","access":0},{"uid":"%2","access":0}]})")
                    .arg(Period1, Period2));
    // A period with access 0 is left out of the answer, not listed with 0, so two hidden periods
    // give an empty object.
    EXPECT_EQ(DroitsPeriodesJson(FDb.get()), QStringLiteral("{}"));
}

// The group's rights as the session loads them from USERGROUPS, and the safe answers when they
// cannot be read.
TEST_F(AccessManagerDb, SessionLoadingAndUnreadableRights) {
    const TGUID group = TGUID::New();
    FDb->ExecuteDirect(
        QStringLiteral(
            "insert into usergroups(id, nom, access) values ('%1', 'Ventes', "
            "'{\"documents\":[{\"uid\":\"%2\",\"access\":8}],\"actions\":{\"vente.documents\":false}}')")
            .arg(GuidToText(group), DocCat));
    // Reads the group's row, installs the rights in the session and returns the same manager the
    // session now uses.
    auto loaded = InstallerDroitsGroupe(*FDb, group);
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::Group);
    EXPECT_EQ(SessionAccessManager(), loaded);
    EXPECT_EQ(GetAccessCompe(TCT_DOCUMENT, TextToGuid(DocCat)).Attrib, 8);
    EXPECT_FALSE(DroitActionAccorde(QStringLiteral("VENTE.documents")));
    EXPECT_TRUE(DroitActionAccorde(QStringLiteral("achat.documents")));

    // A group that no longer exists: the message, and no right at all afterwards.
    try {
        InstallerDroitsGroupe(*FDb, TGUID::New());
        FAIL() << "an unknown group must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("id du groupe utilisateur introuvable"));
    }
    // The failed load does not leave the previous group in force. The 8 and the permitted action
    // seen above are replaced by refusals.
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::Refused);
    // A null manager here does not mean unrestricted access; callers have to look at the state.
    EXPECT_EQ(SessionAccessManager(), nullptr);
    EXPECT_TRUE(SessionRights::RefusalReason().contains(QStringLiteral("aucun droit n'est accordé")));
    EXPECT_FALSE(DroitActionAccorde(QStringLiteral("achat.documents")));
    const TAccessCompe refused = GetAccessCompe(TCT_CLIENT, TGUID::New());
    EXPECT_EQ(refused.Attrib, 0);
    EXPECT_FALSE(refused.AffMarge || refused.ModifPrix || refused.AffPrixAchat);
    EXPECT_FALSE(AccesAutorise(QStringLiteral("ExportCsv"), TCT_DOCUMENT, TextToGuid(DocCat), TSTRL_LIST));

    // A document that does not parse leaves the session without rights too.
    const TGUID broken = TGUID::New();
    // The stored text is valid JSON. It is refused because an array stands under an unknown
    // member.
    FDb->ExecuteDirect(
        QStringLiteral("insert into usergroups(id, access) values ('%1', '{\"produits\":[1]}')")
            .arg(GuidToText(broken)));
    EXPECT_THROW(InstallerDroitsGroupe(*FDb, broken), Exception);
    EXPECT_EQ(SessionRights::State(), TSessionRightsState::Refused);

    // Only the built-in administrator profile, or no dossier at all, allows everything.
    SessionRights::SetAdministrator();
    EXPECT_TRUE(DroitActionAccorde(QStringLiteral("achat.documents")));
    EXPECT_EQ(GetAccessCompe(TCT_CLIENT, TGUID::New()).Attrib, 7);
    // No session answers as the administrator does, the opposite of the refused state: the
    // ExportCsv button denied above is now permitted.
    SessionRights::SetNoSession();
    EXPECT_TRUE(DroitActionAccorde(QStringLiteral("achat.documents")));
    EXPECT_TRUE(AccesAutorise(QStringLiteral("ExportCsv"), TCT_DOCUMENT, TextToGuid(DocCat), TSTRL_LIST));
}

TEST_F(AccessManagerDb, ButtonListsOfACategory) {
    // Loading tolerates a number among the button names and a string where "mvt" would hold an
    // array.
    SessionRights::SetGroup(std::make_shared<TAccessManager>(
        QStringLiteral(R"({"documents":[{"uid":"%1","list":["ExportCsv",3,"PrintView"],"mvt":"x"}]})")
            .arg(DocCat),
        FDb.get()));
    EXPECT_FALSE(AccesAutorise(QStringLiteral("exportcsv"), TCT_DOCUMENT, TextToGuid(DocCat), TSTRL_LIST));
    EXPECT_FALSE(AccesAutorise(QStringLiteral("PrintView"), TCT_DOCUMENT, TextToGuid(DocCat), TSTRL_LIST));
    // Lists are kept per window: the same button of the same category is refused in the list but
    // not in the editor.
    EXPECT_TRUE(AccesAutorise(QStringLiteral("ExportCsv"), TCT_DOCUMENT, TextToGuid(DocCat), TSTRL_ETAT));
    EXPECT_TRUE(AccesAutorise(QStringLiteral("ExportCsv"), TCT_DOCUMENT, TextToGuid(DocCat2), TSTRL_LIST));
    EXPECT_EQ(SessionAccessManager()->getAccList(TCT_DOCUMENT, 0, TSTRL_LIST).size(), 2)
        << "non-strings are skipped";
}

TEST(AccessConversionLog, AppendsOneLinePerGroup) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("droits-conversion.log"));
    const TGUID g = TextToGuid(QStringLiteral("0190a000-0000-7000-8000-00000000abcd"));
    // With no button to report nothing is written, and the file is not even created.
    JournaliserConversionDroits(file, g, {});
    EXPECT_FALSE(QFile::exists(file));
    JournaliserConversionDroits(file, g, {QStringLiteral("btA"), QStringLiteral("btÉ")});
    JournaliserConversionDroits(file, g, {QStringLiteral("btB")});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // Two lines that each end in CRLF split into three parts, the last one empty. This also shows
    // that the second call appended.
    ASSERT_EQ(lines.size(), 3);
    // The GUID was given in lower case without braces and is logged in upper case with them. The
    // accented name checks that the file is UTF-8.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" groupe {0190A000-0000-7000-8000-00000000ABCD} : boutons "
                                                 "interdits non convertis en actions : btA,btÉ")));
    // The time comes from the clock, so just its shape is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d groupe )"))
                    .match(lines[0])
                    .hasMatch());
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": btB")));
}

} // namespace
