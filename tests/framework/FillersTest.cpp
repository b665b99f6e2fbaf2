// The shared routines of the frame unit: combo and menu fillers over real reference tables, the
// SQL markers, the quantity unit switch and the hiding of empty layout groups.
#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "framework/FrameRoutines.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace {

const TGUID Alpha = [] {
    TGUID g;
    TryTextToGuid(QStringLiteral("aaaaaaaa-0000-0000-0000-000000000001"), g);
    return g;
}();
const TGUID Beta = [] {
    TGUID g;
    TryTextToGuid(QStringLiteral("bbbbbbbb-0000-0000-0000-000000000002"), g);
    return g;
}();
const TGUID Absent = [] {
    TGUID g;
    TryTextToGuid(QStringLiteral("cccccccc-0000-0000-0000-000000000003"), g);
    return g;
}();

class Fillers : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM catstock; DELETE FROM marque; DELETE FROM catfacture; DELETE FROM typeoperdoc;"
            "INSERT INTO catstock(id, categorie, flgmarque) VALUES "
            "('bbbbbbbb-0000-0000-0000-000000000002', 'Beta', false), "
            "('aaaaaaaa-0000-0000-0000-000000000001', 'Alpha', true)"));
    }
    void TearDown() override {
        PgDossierTest::TearDown();
        SessionRights::SetNoSession();
    }
};

struct FillCase {
    const char *name;
    int saved;
    TGUID def;
    bool addNull, unfiltered;
    int index;        // the item left selected
    TGUID result;     // what the filler answers
    const char *last; // the last item's text
};
void PrintTo(const FillCase &c, std::ostream *os) {
    *os << c.name;
}

class StockFiller : public Fillers, public ::testing::WithParamInterface<FillCase> {};

TEST_P(StockFiller, SelectsByDefaultThenSavedIndex) {
    const FillCase c = GetParam();
    TKvComboBox combo;
    TInfoStock info;
    const TGUID r = info.remplissage_catstock(&combo, c.saved, c.def, c.addNull, c.unfiltered);
    EXPECT_EQ(GuidToText(r), GuidToText(c.result));
    EXPECT_EQ(combo.ItemIndex(), c.index);
    EXPECT_EQ(combo.ItemText(combo.ItemCount() - 1), QString::fromUtf8(c.last));
    EXPECT_TRUE(info.flgStock);
    ASSERT_EQ(info.InfoCatstock.size(), 2);
    EXPECT_TRUE(info.InfoCatstock[0].flgMark) << "Alpha comes first and tracks brands";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StockFiller,
    ::testing::Values(
        FillCase{"DefaultFound", 0, Beta, true, false, 2, Beta, "Beta"},
        FillCase{"DefaultAbsentLeavesNoSelection", 1, Absent, true, false, -1, Absent, "Beta"},
        FillCase{"SavedOutOfRangeTakesTheAllItem", 9, TGUID::Empty(), true, false, 0, TGUID::Empty(), "Beta"},
        FillCase{"SavedOutOfRangeWithoutAllItem", -1, TGUID::Empty(), false, false, 0, Alpha, "Beta"},
        FillCase{"SavedIndex", 1, TGUID::Empty(), true, false, 1, Alpha, "Beta"},
        FillCase{"UnfilteredPutsAllLastAndSelectsIt", 7, TGUID::Empty(), false, true, 2, TGUID::Empty(),
                 "Tous les stocks"},
        FillCase{"UnfilteredWithDefault", 0, Alpha, false, true, 0, Alpha, "Tous les stocks"}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(Fillers, AFailingQueryIsLoggedAndLeavesThePartialList) {
    ExecAdmin(QStringLiteral("ALTER TABLE catprix RENAME TO catprix_absent"));
    TKvComboBox combo;
    combo.setObjectName(QStringLiteral("cbTarifs"));
    TInfoStock info;
    TErreursEnregistrees erreurs;
    EXPECT_EQ(info.remplissage_catprix(&combo, 0, TGUID::Empty(), true), TGUID::Empty());
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    EXPECT_TRUE(erreurs.Rapports[0].Contexte.startsWith(QStringLiteral("Liste cbTarifs\r\nSELECT")));
    EXPECT_FALSE(erreurs.Rapports[0].Montre);
    EXPECT_EQ(combo.ItemCount(), 1);
    EXPECT_EQ(combo.ItemText(0), QStringLiteral("Tous les tarifs"));
    EXPECT_FALSE(info.flgcatprix);
    ExecAdmin(QStringLiteral("ALTER TABLE catprix_absent RENAME TO catprix"));
    EXPECT_EQ(info.remplissage_Marques(nullptr, 0, Beta, true), Beta) << "no combo: the default comes back";
}

TEST_F(Fillers, BrandQuestionIsAskedOncePerFrame) {
    TInfoStock info;
    EXPECT_FALSE(info.TestMarque());
    db->ExecuteDirect(QStringLiteral("INSERT INTO marque(nom) VALUES ('Condor')"));
    EXPECT_FALSE(info.TestMarque()) << "the first answer is kept";
    TInfoStock other;
    EXPECT_TRUE(other.TestMarque());
}

TEST_F(Fillers, VehicleMenuShowsOnlyCategoriesTheGroupMayAddTo) {
    db->ExecuteDirect(QStringLiteral("INSERT INTO typeoperdoc(typeoper, typex, categorie, famille) VALUES "
                                     "(101, 40, 'Location', 'Location');"
                                     "INSERT INTO catfacture(id, categorie, typex, flgvehicule) VALUES "
                                     "('aaaaaaaa-0000-0000-0000-000000000001', 'Location', 40, true)"));
    QObject owner;
    TBarManager manager(&owner);
    auto *sub = new TBarSubItem(&manager, QStringLiteral("btVehicules"));
    RemplirMenuCategoriesVehicules(sub, {});
    ASSERT_EQ(sub->ItemCount(), 1) << "without a session every right is allowed";
    EXPECT_EQ(sub->Item(0)->Caption(), QStringLiteral("Location"));
    EXPECT_EQ(std::any_cast<TGUIDItem>(sub->Item(0)->Data()).Id, Alpha);
    EXPECT_EQ(sub->Visible(), ivAlways);

    struct ReadOnlyRights : IKvGroupRights {
        TAccessCompe AccessCompe(TCompoType, const TGUID &) const override {
            TAccessCompe a;
            a.Attrib = 8;
            return a;
        }
        bool ActionInterdite(const QString &) const override { return false; }
        QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return {}; }
    };
    SessionRights::SetGroup(std::make_shared<ReadOnlyRights>());
    RemplirMenuCategoriesVehicules(sub, {});
    EXPECT_EQ(sub->ItemCount(), 0);
    EXPECT_EQ(sub->Visible(), ivNever);
}

TEST(FrameRoutines, SqlMarkersTakeWhereThenAnd) {
    QString sql = QStringLiteral("SELECT * FROM t /*cond1*/ /*COND2*/ ORDER BY 1 /*fin*/");
    bool first = true;
    InsererConditionSql(sql, QStringLiteral("Cond1"), QStringLiteral("a = :a"), first);
    EXPECT_FALSE(first);
    InsererConditionSql(sql, QStringLiteral("cond2"), QStringLiteral("b = :b"), first);
    RemplacerMarqueurSql(sql, QStringLiteral("FIN"), QStringLiteral("LIMIT 10"));
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM t  WHERE a = :a  AND b = :b ORDER BY 1  LIMIT 10"));
}

TEST(FrameRoutines, QuantityUnitCyclesThroughFourUnits) {
    TInfoUniteCarton info = TInfoUniteCarton::Create(0, nullptr, 12, 6, 240);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        BasculerUniteQuantite(true, info);
        captions << info.Caption;
    }
    EXPECT_EQ(captions, (QStringList{"Cartons", "Sachets", "Palettes", "Pièces"}));
    EXPECT_EQ(info.hint, QStringLiteral("Les quantités sont exprimées en pièces ou unités."));
    info.flgCarton = 7;
    EXPECT_EQ(BasculerUniteQuantite(false, info), 7);
    EXPECT_EQ(info.Caption, QStringLiteral("Pièces"));
}

TEST(FrameRoutines, EmptyGroupsAreHiddenRecursively) {
    TLayoutControl layout;
    TLayoutGroup *filtres = layout.Root()->AddGroup(QStringLiteral("GrpFiltres"));
    TLayoutGroup *stock = filtres->AddGroup(QStringLiteral("GrpStock"));
    TLayoutItem *mag = stock->AddItem(QStringLiteral("ItmMag"), new QLabel);
    TLayoutGroup *lots = filtres->AddGroup(QStringLiteral("GrpLots"));
    lots->AddItem(QStringLiteral("ItmLot"), new QLabel)->SetVisible(false);
    EXPECT_TRUE(MasquerGroupesVides(layout.Root()));
    EXPECT_TRUE(stock->Visible());
    EXPECT_FALSE(lots->Visible());
    mag->SetVisible(false);
    EXPECT_FALSE(MasquerGroupesVides(filtres));
    EXPECT_FALSE(filtres->Visible());
    EXPECT_FALSE(MasquerGroupesVides(filtres)) << "a hidden group is left alone";
}

TEST(FrameRoutines, ModifierStateAndMigrationNotice) {
    EXPECT_EQ(GetEtatClavier(Qt::ShiftModifier | Qt::ControlModifier), 5);
    EXPECT_EQ(GetEtatClavier(Qt::AltModifier | Qt::ControlModifier), 6);
    QObject owner;
    TBarManager manager(&owner);
    TBarButton b(&manager, QStringLiteral("btX"));
    b.SetCaption(QStringLiteral("&Importer"));
    EXPECT_EQ(TexteFonctionnaliteEnMigration(&b),
              QStringLiteral(
                  "La fonctionnalité \"Importer\" est en cours de migration vers VELMOR7 (PostgreSQL)."));
    EXPECT_THROW(ParcourirSelection(nullptr, {}, true), Exception);
}

} // namespace
