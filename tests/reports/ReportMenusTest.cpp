// The report sub-menus of the ribbon: models of one class, hidden by the group's rights, in the
// order of their titles.
#include "reports/ReportMenus.h"
#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "framework/MenuFillers.h"
#include "platform/Guid.h"
#include "platform/bars/Bars.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {

// Reads a GUID from its text while the constants below are initialised. Definitions in one source
// file are initialised from top to bottom, so this helper stands before the constants that use it.
TGUID Guid(const char *text) {
    TGUID g;
    TryTextToGuid(QString::fromLatin1(text), g);
    return g;
}

// The same ids are written as text in the codeclass_id values of SetupSql. Change both together,
// or the menus find no model of the class.
const TGUID Ventes = Guid("01a052fd-9b9d-7c43-879f-63380a2623c1");
const TGUID Achats = Guid("01a052fd-9b9d-7d69-bf6f-0752cb84a057");
// No row of SetupSql carries this class, which makes it the case of a class without models.
const TGUID Stocks = Guid("01a052fd-9b9d-7e43-af2f-532008484fb0");

// The connected role is a user of group Vendeurs; "Marges" is hidden from Vendeurs only, and
// "Journal" from Comptables only (and a read-only right, attrib 8, hides nothing).
const char *const SetupSql =
    "DELETE FROM dra_rapport; DELETE FROM rapport;"
    "INSERT INTO usergroups (id, nom) VALUES"
    " ('e0000000-0000-7000-8000-000000000001', 'Vendeurs'),"
    " ('e0000000-0000-7000-8000-000000000002', 'Comptables');"
    "INSERT INTO utilisateurs (username, nom, usergroup_id)"
    " VALUES (current_user, 'Testeur', 'e0000000-0000-7000-8000-000000000001');"
    "INSERT INTO rapport (id, codeclass_id, titre) VALUES"
    " ('f0000000-0000-7000-8000-000000000001', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Ventes par article'),"
    " ('f0000000-0000-7000-8000-000000000002', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Marges'),"
    " ('f0000000-0000-7000-8000-000000000003', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Journal'),"
    " ('f0000000-0000-7000-8000-000000000004', '01a052fd-9b9d-7c43-879f-63380a2623c1', 'Chiffre "
    "d''affaires'),"
    " ('f0000000-0000-7000-8000-000000000005', '01a052fd-9b9d-7d69-bf6f-0752cb84a057', 'Achats du mois');"
    "INSERT INTO dra_rapport (usergroup_id, codecat_id, attrib) VALUES"
    " ('e0000000-0000-7000-8000-000000000001', 'f0000000-0000-7000-8000-000000000002', 0),"
    " ('e0000000-0000-7000-8000-000000000001', 'f0000000-0000-7000-8000-000000000004', 8),"
    " ('e0000000-0000-7000-8000-000000000002', 'f0000000-0000-7000-8000-000000000003', 0);";

// Each test starts from the same rights and an empty sub-menu. The connection comes from
// PgDossierTest, and the tests change rows or tables only after SetUp has filled them.
class ReportMenus : public PgDossierTest {
protected:
    // The base opens the way to db. A skip or a fatal failure in it ends only its own function, so
    // it must be tested here before db is used.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The connected role may already have a user row. It goes first, so that the insert of
        // SetupSql leaves one row, in group Vendeurs.
        VelmorTest::ExecFixture(*db,
                                QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user"));
        VelmorTest::ExecFixture(*db, QString::fromLatin1(SetupSql));
        // The name given here comes back in the context of the logged error, which
        // AFailingReadIsLoggedAndAnswersFalse compares.
        sub = new TBarSubItem(&manager, QStringLiteral("BtRapportsVentes"));
    }
    // Runs after skipped tests too, hence the test of db. The user row is deleted before the
    // groups it points to, and both must go so that the next SetUp can insert the same ids again.
    void TearDown() override {
        PgDossierTest::TearDown();
        if (db) {
            VelmorTest::ExecFixture(
                *db, QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user;"
                                    "DELETE FROM usergroups WHERE nom IN ('Vendeurs', 'Comptables')"));
        }
    }

    // Keeps the order of the entries, so comparing the joined captions checks the sorting as well
    // as the content.
    static QStringList Captions(const TBarSubItem *s) {
        QStringList r;
        for (int i = 0; i < s->ItemCount(); ++i)
            r << s->Item(i)->Caption();
        return r;
    }

    // Declared before manager, which takes its address. Members are destroyed in reverse order, so
    // the manager goes before its owner.
    QObject owner;
    TBarManager manager{&owner};
    TBarSubItem *sub = nullptr;
};

// One row of the table below. The fields are filled by position, so a new one must keep their
// order.
struct ClassCase {
    const char *name;
    const char *group; // the group of the connected user
    TGUID cls;
    // Expected answer of RemplirMenuRapports: true when at least one entry was added, false for an
    // empty class.
    bool result;
    // Expected titles in menu order, joined by commas; a title with a comma in it would make the
    // comparison ambiguous.
    const char *captions;
};
// GoogleTest finds this function through the namespace of ClassCase, so it must stay beside the
// type. Failures then show the name of the case instead of raw bytes.
void PrintTo(const ClassCase &c, std::ostream *os) {
    *os << c.name;
}

class ReportClass : public ReportMenus, public ::testing::WithParamInterface<ClassCase> {};

// For Vendeurs, class Ventes has four models: "Marges" has a right with attrib 0 and drops out,
// "Chiffre d'affaires" has attrib 8 and stays, so three titles remain. For Comptables it is
// "Journal" that drops out.
TEST_P(ReportClass, ListsTheClassModelsTheGroupMayUseByTitle) {
    const ClassCase c = GetParam();
    // SetUp put the user in Vendeurs; this moves it to the group of the case before the menu is
    // filled.
    VelmorTest::ExecFixture(
        *db, QStringLiteral("UPDATE utilisateurs SET usergroup_id = (SELECT id FROM usergroups WHERE nom = "
                            "'%1') WHERE username = current_user")
                 .arg(QString::fromLatin1(c.group)));
    EXPECT_EQ(RemplirMenuRapports(c.cls, sub, {}), c.result);
    EXPECT_EQ(Captions(sub).join(QLatin1Char(',')), QString::fromUtf8(c.captions));
}

// The last argument builds the test names. GoogleTest accepts only letters, digits and underscores
// there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Table, ReportClass,
                         ::testing::Values(ClassCase{"SalesForSalesmen", "Vendeurs", Ventes, true,
                                                     "Chiffre d'affaires,Journal,Ventes par article"},
                                           ClassCase{"SalesForAccountants", "Comptables", Ventes, true,
                                                     "Chiffre d'affaires,Marges,Ventes par article"},
                                           ClassCase{"PurchasesOnly", "Vendeurs", Achats, true,
                                                     "Achats du mois"},
                                           ClassCase{"ClassWithoutModels", "Vendeurs", Stocks, false, ""}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(ReportMenus, RefillReplacesTheEntriesAndEachCarriesItsModelAndHandler) {
    // Leaves three entries, so the single entry counted after the second filling proves that the
    // old ones were removed and not added to.
    ASSERT_TRUE(RemplirMenuRapports(Ventes, sub, {}));
    QObject *clicked = nullptr;
    ASSERT_TRUE(RemplirMenuRapports(Achats, sub, [&](QObject *sender) { clicked = sender; }));
    ASSERT_EQ(sub->ItemCount(), 1);
    // The count is asserted first, so entry 0 exists. The cast throws if the entry carries
    // anything but a TGUIDItem.
    TBarItem *entry = sub->Item(0);
    EXPECT_EQ(GuidToText(std::any_cast<TGUIDItem>(entry->Data()).Id),
              QStringLiteral("f0000000-0000-7000-8000-000000000005"));
    // The handler gets the clicked entry itself as sender, which lets one handler serve the whole
    // menu and read the model from Data.
    entry->Click();
    EXPECT_EQ(clicked, entry);
    EXPECT_FALSE(RemplirMenuRapports(Stocks, sub, {}));
    EXPECT_EQ(sub->ItemCount(), 0) << "an empty class empties the menu";
}

TEST_F(ReportMenus, WithoutSubMenuOrBarManagerAnswersFalse) {
    EXPECT_FALSE(RemplirMenuRapports(Ventes, nullptr, {}));
    auto *lone = new TBarManager(&owner);
    auto *orphan = new TBarSubItem(lone, QStringLiteral("orphan"));
    orphan->AddItem(new TBarButton(lone, QStringLiteral("kept")));
    // The sub-item outlives its manager here. The entry "kept" is still counted afterwards, so the
    // filler must give up before it clears the menu.
    delete lone;
    EXPECT_FALSE(RemplirMenuRapports(Ventes, orphan, {}));
    EXPECT_EQ(orphan->ItemCount(), 1);
}

TEST_F(ReportMenus, AFailingReadIsLoggedAndAnswersFalse) {
    ASSERT_TRUE(RemplirMenuRapports(Ventes, sub, {}));
    // Created after the first good filling, so that the one error counted below comes from the
    // failed read.
    TErreursEnregistrees erreurs;
    // With the rights table out of reach the filler's query fails on the server. The name is
    // restored before the checks that can stop the test, as the table is shared with what runs
    // next.
    ExecAdmin(QStringLiteral("ALTER TABLE dra_rapport RENAME TO dra_rapport_absente"));
    EXPECT_FALSE(RemplirMenuRapports(Ventes, sub, {}));
    ExecAdmin(QStringLiteral("ALTER TABLE dra_rapport_absente RENAME TO dra_rapport"));
    // The three entries of the first filling are gone: after a failed read the menu is empty
    // rather than out of date.
    EXPECT_EQ(sub->ItemCount(), 0);
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_TRUE(
        erreurs.Rapports[0].Contexte.startsWith(QStringLiteral("Menu BtRapportsVentes\r\nSELECT r.id")));
    EXPECT_TRUE(RemplirMenuRapports(Ventes, sub, {})) << "the next filling works again";
}

// Without a user row there is no group to match against dra_rapport, so nothing is hidden and all
// four models of Ventes appear, "Marges" and "Journal" included.
TEST_F(ReportMenus, AUserWithoutGroupRowSeesEveryModel) {
    VelmorTest::ExecFixture(*db, QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user"));
    EXPECT_TRUE(RemplirMenuRapports(Ventes, sub, {}));
    EXPECT_EQ(Captions(sub).join(QLatin1Char(',')),
              QStringLiteral("Chiffre d'affaires,Journal,Marges,Ventes par article"));
}

} // namespace

// Needs no database: it looks only at whether the hook is set and does not call it. The suite has
// its own name because GoogleTest refuses TEST and TEST_F under one suite name.
TEST(ReportMenusHook, TheMainWindowReachesTheFillerOnceTheAreaIsLoaded) {
    EXPECT_TRUE(bool(RemplisseursMenus().RemplirMenuRapports));
}
