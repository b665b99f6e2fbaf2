// The sub-menus of new charge and employee payments over real categories and document links.
#include "treasury/ChargesMenus.h"
#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "framework/MenuFillers.h"
#include "platform/bars/Bars.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {

// Charge categories: one indirect, one linked to transit (10) and one to production (13)
// through two link categories of a production document; one employee category; one sales
// category that no charge menu lists.
const char *const SetupSql =
    "DELETE FROM doclienfacture; DELETE FROM catlienfacture; DELETE FROM catfacture;"
    "INSERT INTO catfacture (id, categorie, typex) VALUES"
    " ('c0000000-0000-7000-8000-000000000001', 'Loyer', 15),"
    " ('c0000000-0000-7000-8000-000000000002', 'Transit', 15),"
    " ('c0000000-0000-7000-8000-000000000003', 'Atelier', 15),"
    " ('c0000000-0000-7000-8000-000000000004', 'Salaires', 16),"
    " ('c0000000-0000-7000-8000-000000000005', 'Facture', 1),"
    " ('c0000000-0000-7000-8000-000000000006', 'Production', 9);"
    "INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES"
    " ('d0000000-0000-7000-8000-000000000001', 10, 'Frais d''approche', "
    "'c0000000-0000-7000-8000-000000000006'),"
    " ('d0000000-0000-7000-8000-000000000002', 13, 'Charges de production', "
    "'c0000000-0000-7000-8000-000000000006');"
    "INSERT INTO doclienfacture (typex, codecat_id, catfact_id) VALUES"
    " (10, 'd0000000-0000-7000-8000-000000000001', 'c0000000-0000-7000-8000-000000000002'),"
    " (13, 'd0000000-0000-7000-8000-000000000002', 'c0000000-0000-7000-8000-000000000003'),"
    " (13, 'd0000000-0000-7000-8000-000000000002', 'c0000000-0000-7000-8000-000000000006');";

class ChargesMenus : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The script deletes before it inserts, so rows left by an earlier test cannot add entries
        // or clash with the fixed ids.
        db->ExecuteDirect(QString::fromLatin1(SetupSql));
        // The logging test expects this name at the start of the error's context, so both change
        // together.
        sub = new TBarSubItem(&manager, QStringLiteral("GalNewReglementCharges"));
    }

    static QStringList Captions(const TBarSubItem *s) {
        QStringList r;
        for (int i = 0; i < s->ItemCount(); ++i)
            r << s->Item(i)->Caption();
        return r;
    }

    // Declared before manager, which is built with its address: members are destroyed in reverse
    // order, so owner outlives manager.
    QObject owner;
    TBarManager manager{&owner};
    TBarSubItem *sub = nullptr;
};

struct RuleCase {
    const char *name;
    int typex, typelien;
    const char *captions; // the entries, in order, separated by commas
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the bytes of the struct.
void PrintTo(const RuleCase &c, std::ostream *os) {
    *os << c.name;
}

class ChargesRule : public ChargesMenus, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ChargesRule, ListsTheCategoriesOfTheKindAndLink) {
    const RuleCase c = GetParam();
    ChargerMenuCategoriesCharges(c.typex, c.typelien, sub, {});
    EXPECT_EQ(Captions(sub).join(QLatin1Char(',')), QString::fromUtf8(c.captions));
}

// Loyer has no row in doclienfacture, so link 1 keeps it alone; link 13 finds Atelier and drops
// Production, whose kind is 9. Kinds 0 and 1 give kinds 15 and 16 together, whatever the link. The
// expected order is alphabetical, while the script inserts Loyer, Transit, Atelier, so the sorting
// is checked too.
INSTANTIATE_TEST_SUITE_P(Table, ChargesRule,
                         ::testing::Values(RuleCase{"ChargesAllLinks", 15, 0, "Atelier,Loyer,Transit"},
                                           RuleCase{"ChargesLinkedToNothing", 15, 1, "Loyer"},
                                           RuleCase{"ChargesOfProductionLinks", 15, 13, "Atelier"},
                                           RuleCase{"ChargesOfTransitLinks", 15, 10, "Transit"},
                                           RuleCase{"ChargesOfALinkKindNobodyUses", 15, 12, ""},
                                           RuleCase{"EmployeesWhateverTheLink", 16, 13, "Salaires"},
                                           RuleCase{"AnyOtherKindTakesChargesAndEmployees", 0, 1,
                                                    "Atelier,Loyer,Salaires,Transit"},
                                           RuleCase{"SalesKindTakesChargesAndEmployees", 1, 0,
                                                    "Atelier,Loyer,Salaires,Transit"}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(ChargesMenus, RefillReplacesTheEntriesAndEachCarriesItsCategoryAndHandler) {
    ChargerMenuCategoriesCharges(15, 0, sub, {});
    // Three entries first, so that the single one after the second call shows a replacement and
    // not an addition.
    ASSERT_EQ(sub->ItemCount(), 3);
    QObject *clicked = nullptr;
    ChargerMenuCategoriesCharges(16, 0, sub, [&](QObject *sender) { clicked = sender; });
    ASSERT_EQ(Captions(sub), QStringList{QStringLiteral("Salaires")});
    TBarItem *entry = sub->Item(0);
    // any_cast throws when the entry holds another type than TGUIDItem, so this line checks the
    // type as well as the id.
    EXPECT_EQ(GuidToText(std::any_cast<TGUIDItem>(entry->Data()).Id),
              QStringLiteral("c0000000-0000-7000-8000-000000000004"));
    entry->Click();
    EXPECT_EQ(clicked, entry);
}

TEST_F(ChargesMenus, WithoutBarManagerOrSubMenuNothingHappens) {
    auto *lone = new TBarManager(&owner);
    auto *orphan = new TBarSubItem(lone, QStringLiteral("orphan"));
    orphan->AddItem(new TBarButton(lone, QStringLiteral("kept")));
    // Deleting the manager leaves the sub-menu alive with a null BarManager(), the state under
    // test; the assertion below makes sure of it before the call.
    delete lone;
    ASSERT_EQ(orphan->BarManager(), nullptr);
    ChargerMenuCategoriesCharges(15, 0, orphan, {});
    EXPECT_EQ(orphan->ItemCount(), 1) << "the menu is left as it was";
    // There is nothing to compare here: the test passes if the null sub-menu does not crash the
    // call.
    ChargerMenuCategoriesCharges(15, 0, nullptr, {});
}

TEST_F(ChargesMenus, AFailingReadIsLoggedWithTheMenuAndTheMenuCanBeRefilled) {
    ChargerMenuCategoriesCharges(15, 0, sub, {});
    ASSERT_EQ(sub->ItemCount(), 3);
    TErreursEnregistrees erreurs;
    // Renaming instead of dropping keeps the rows, so the last filling can find its links again.
    ExecAdmin(QStringLiteral("ALTER TABLE doclienfacture RENAME TO doclienfacture_absent"));
    // Link 1 is a case that has to look into doclienfacture, so the renamed table makes its query
    // fail.
    EXPECT_NO_THROW(ChargerMenuCategoriesCharges(15, 1, sub, {}));
    // The table gets its name back before the assertions, as a failed ASSERT leaves the test at
    // once and would leave the table renamed.
    ExecAdmin(QStringLiteral("ALTER TABLE doclienfacture_absent RENAME TO doclienfacture"));
    // The three earlier entries are gone although the read failed: no outdated choices stay in the
    // menu.
    EXPECT_EQ(sub->ItemCount(), 0);
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_FALSE(erreurs.Rapports[0].Montre) << "logged, not shown: the ribbon goes on";
    EXPECT_TRUE(
        erreurs.Rapports[0].Contexte.startsWith(QStringLiteral("Menu GalNewReglementCharges\r\nSELECT")))
        << erreurs.Rapports[0].Contexte.toStdString();
    EXPECT_TRUE(erreurs.Rapports[0].Message.contains(QStringLiteral("doclienfacture")))
        << erreurs.Rapports[0].Message.toStdString();
    ChargerMenuCategoriesCharges(15, 1, sub, {});
    EXPECT_EQ(Captions(sub), QStringList{QStringLiteral("Loyer")}) << "the next filling works again";
}

} // namespace

// Needs no database: it only tests that the hook is set, without calling it.
TEST(ChargesMenusHook, TheMainWindowReachesTheFillerOnceTheAreaIsLoaded) {
    EXPECT_TRUE(bool(RemplisseursMenus().ChargerMenuCategoriesCharges));
}
