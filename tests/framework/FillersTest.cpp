// The shared routines of the frame unit: combo and menu fillers over real reference tables, the
// SQL markers, the quantity unit switch and the hiding of empty layout groups.
#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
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

// Fixed ids let rows and expected results be written as constants. Alpha's text sorts before
// Beta's, as do the names given to them in catstock, so a list in name order puts Alpha first.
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
// No test inserts a row with this id. It stands for a default that points at a record missing from
// the table.
const TGUID Absent = [] {
    TGUID g;
    TryTextToGuid(QStringLiteral("cccccccc-0000-0000-0000-000000000003"), g);
    return g;
}();

// Gives each test the same two stocks and empty brand and document category tables, so expected
// indexes and counts don't depend on what an earlier test inserted.
class Fillers : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested again here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Beta is inserted before Alpha on purpose: finding Alpha first in a filled list then
        // shows that the order comes from the filler's reading and not from insertion.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM catstock; DELETE FROM marque; DELETE FROM catfacture; DELETE FROM typeoperdoc;"
            "INSERT INTO catstock(id, categorie, flgmarque) VALUES "
            "('bbbbbbbb-0000-0000-0000-000000000002', 'Beta', false), "
            "('aaaaaaaa-0000-0000-0000-000000000001', 'Alpha', true)"));
    }
    void TearDown() override {
        PgDossierTest::TearDown();
        // The rights group is set through static calls and outlives the test object. Without this
        // reset, the group installed by the vehicle menu test would still filter the lists of the
        // tests that follow.
        SessionRights::SetNoSession();
    }
};

// One call of the stock filler and its outcome. A non-empty def decides the selection alone; saved
// counts only when def is empty.
struct FillCase {
    const char *name;
    int saved;
    TGUID def;
    bool addNull, unfiltered;
    // -1 means that nothing is selected, which happens when def is given but matches no row.
    int index;        // the item left selected
    TGUID result;     // what the filler answers
    const char *last; // the last item's text
};
// googletest finds this overload by argument lookup and prints the case name in its messages
// instead of a dump of the structure's bytes.
void PrintTo(const FillCase &c, std::ostream *os) {
    *os << c.name;
}

// Fillers already derives from the googletest Test class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class StockFiller : public Fillers, public ::testing::WithParamInterface<FillCase> {};

TEST_P(StockFiller, SelectsByDefaultThenSavedIndex) {
    const FillCase c = GetParam();
    TKvComboBox combo;
    TInfoStock info;
    const TGUID r = info.remplissage_catstock(&combo, c.saved, c.def, c.addNull, c.unfiltered);
    EXPECT_EQ(GuidToText(r), GuidToText(c.result));
    EXPECT_EQ(combo.ItemIndex(), c.index);
    // The last text tells where the entry for all stocks went: \"Beta\" when it is first or left
    // out, \"Tous les stocks\" when the unfiltered mode puts it at the end.
    EXPECT_EQ(combo.ItemText(combo.ItemCount() - 1), QString::fromUtf8(c.last));
    EXPECT_TRUE(info.flgStock);
    // InfoCatstock holds the two table rows only, whatever entry for all the combo has. The ASSERT
    // stops the test before the index below could run past a short list.
    ASSERT_EQ(info.InfoCatstock.size(), 2);
    EXPECT_TRUE(info.InfoCatstock[0].flgMark) << "Alpha comes first and tracks brands";
}

// With addNull the items are all=0, Alpha=1, Beta=2, so saved 1 gives Alpha and a default of Beta
// gives index 2. Without it Alpha is 0 and Beta 1, and unfiltered adds the entry for all at 2. A
// saved index outside the list, such as 9, -1 or 7, falls back to the entry for all if there is
// one, else to the first row.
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
    // Renaming the table makes the server reject the filler's SELECT, a real query error that
    // needs no fake connection.
    ExecAdmin(QStringLiteral("ALTER TABLE catprix RENAME TO catprix_absent"));
    TKvComboBox combo;
    // The object name has to be set before filling, as the error report uses it to say which list
    // failed.
    combo.setObjectName(QStringLiteral("cbTarifs"));
    TInfoStock info;
    TErreursEnregistrees erreurs;
    EXPECT_EQ(info.remplissage_catprix(&combo, 0, TGUID::Empty(), true), TGUID::Empty());
    ASSERT_EQ(erreurs.Rapports.size(), 1);
    // The context is the combo's name, a line break and then the SQL text, enough to find the
    // failing list from the log alone.
    EXPECT_TRUE(erreurs.Rapports[0].Contexte.startsWith(QStringLiteral("Liste cbTarifs\r\nSELECT")));
    // The error is recorded without being shown to the user, and the filler returns the empty id
    // instead of throwing.
    EXPECT_FALSE(erreurs.Rapports[0].Montre);
    // The entry for all is added before the rows are read, so it survives the failure, while
    // flgcatprix stays false because no row was loaded.
    EXPECT_EQ(combo.ItemCount(), 1);
    EXPECT_EQ(combo.ItemText(0), QStringLiteral("Tous les tarifs"));
    EXPECT_FALSE(info.flgcatprix);
    // The rename is undone so that later work on this database finds catprix again.
    ExecAdmin(QStringLiteral("ALTER TABLE catprix_absent RENAME TO catprix"));
    EXPECT_EQ(info.remplissage_Marques(nullptr, 0, Beta, true), Beta) << "no combo: the default comes back";
}

// TestMarque keeps its first answer in the TInfoStock object. SetUp emptied marque, so info
// answers false and goes on doing so after the insert, while a new object asks the table and
// answers true.
TEST_F(Fillers, BrandQuestionIsAskedOncePerFrame) {
    TInfoStock info;
    EXPECT_FALSE(info.TestMarque());
    db->ExecuteDirect(QStringLiteral("INSERT INTO marque(nom) VALUES ('Condor')"));
    EXPECT_FALSE(info.TestMarque()) << "the first answer is kept";
    TInfoStock other;
    EXPECT_TRUE(other.TestMarque());
}

TEST_F(Fillers, VehicleMenuShowsOnlyCategoriesTheGroupMayAddTo) {
    // The two rows meet on typex 40: typeoperdoc declares that type and catfacture holds one
    // vehicle category of it, so a full menu has exactly one entry.
    db->ExecuteDirect(QStringLiteral("INSERT INTO typeoperdoc(typeoper, typex, categorie, famille) VALUES "
                                     "(101, 40, 'Location', 'Location');"
                                     "INSERT INTO catfacture(id, categorie, typex, flgvehicule) VALUES "
                                     "('aaaaaaaa-0000-0000-0000-000000000001', 'Location', 40, true)"));
    // Locals are destroyed in reverse order, so the manager goes before the owner it was given.
    QObject owner;
    TBarManager manager(&owner);
    auto *sub = new TBarSubItem(&manager, QStringLiteral("btVehicules"));
    RemplirMenuCategoriesVehicules(sub, {});
    ASSERT_EQ(sub->ItemCount(), 1) << "without a session every right is allowed";
    EXPECT_EQ(sub->Item(0)->Caption(), QStringLiteral("Location"));
    // The button carries the category id in its Data. any_cast throws if another type is stored
    // there, which fails the test.
    EXPECT_EQ(std::any_cast<TGUIDItem>(sub->Item(0)->Data()).Id, Alpha);
    EXPECT_EQ(sub->Visible(), ivAlways);

    // Answers the same rights for every category. The menu leaves out a category with these
    // rights, since choosing an entry is meant to add a document to it.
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
    // Filling the same submenu again must first drop the earlier entry: the count goes from 1 to
    // 0, and a submenu left empty is hidden as a whole.
    RemplirMenuCategoriesVehicules(sub, {});
    EXPECT_EQ(sub->ItemCount(), 0);
    EXPECT_EQ(sub->Visible(), ivNever);
}

// A combo's items (text and id) and selection, for comparing two fillings.
QStringList Contenu(const TKvComboBox &ACombo) {
    QStringList out;
    for (int i = 0; i < ACombo.ItemCount(); ++i)
        out << ACombo.ItemText(i) + QLatin1Char('=') + GuidToText(GetComboItemGuid(&ACombo, i));
    // The selection is added as a last line, such as \"choisi 2\", so a single list comparison
    // covers items, ids and selected index.
    out << QStringLiteral("choisi %1").arg(ACombo.ItemIndex());
    return out;
}

// Each filler has two forms: one runs its own query, the other reads a query already executed in a
// batch with others. Both must leave the same combo, result and TInfoStock state, for every way of
// choosing the selection.
TEST_F(Fillers, FillersReadWithOthersFillAsWhenEachReadsAlone) {
    // Two rows per table make each combo three entries long, so indexes 0 and 2 are valid and 9 is
    // out of range for every filler.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO catpayrem(id, categorie) VALUES ('bbbbbbbb-0000-0000-0000-000000000002', 'Gros'),"
        " ('aaaaaaaa-0000-0000-0000-000000000001', 'Détail');"
        "INSERT INTO reglement(id, modereglement) VALUES ('aaaaaaaa-0000-0000-0000-000000000001', 'Chèque'),"
        " ('bbbbbbbb-0000-0000-0000-000000000002', 'Espèces');"
        "INSERT INTO magazin(id, nom) VALUES ('bbbbbbbb-0000-0000-0000-000000000002', 'Central'),"
        " ('aaaaaaaa-0000-0000-0000-000000000001', 'Annexe');"
        "INSERT INTO catclient(id, categorie, typex) VALUES ('aaaaaaaa-0000-0000-0000-000000000001', "
        "'Clients', 1), ('bbbbbbbb-0000-0000-0000-000000000002', 'Revendeurs', 1);"
        "INSERT INTO typeoperdoc(typeoper, typex, categorie, famille) VALUES (101, 1, 'Facture', 'Ventes');"
        "INSERT INTO catfacture(id, categorie, typex) VALUES ('aaaaaaaa-0000-0000-0000-000000000001', "
        "'Facture', 1), ('bbbbbbbb-0000-0000-0000-000000000002', 'Avoir', 1)"));
    using TSeul = std::function<TGUID(TInfoStock &, TKvComboBox *, int, const TGUID &)>;
    using TLu = std::function<TGUID(TInfoStock &, TKvComboBox *, int, const TGUID &, TKvPgSql &)>;
    // Pairs the two forms of a filler: seul fills on its own, requete builds the query for the
    // batch, and lu fills from that query once it has been executed.
    struct Remplisseur {
        const char *nom;
        TSeul seul;
        std::function<std::unique_ptr<TKvPgSql>()> requete;
        TLu lu;
    };
    // The position in this table is also the position of the filler's query in requetes, which the
    // comparison loop relies on.
    const Remplisseur remplisseurs[] = {
        {"remises",
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d) {
             return i.remplissage_Remise(c, s, d, true);
         },
         [] { return TInfoStock::RequeteRemises(); },
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d, TKvPgSql &q) {
             return i.remplissage_Remise(c, s, d, true, q);
         }},
        {"règlements",
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d) {
             return i.remplissage_modereglement(c, s, d, true);
         },
         [] { return TInfoStock::RequeteModesReglement(); },
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d, TKvPgSql &q) {
             return i.remplissage_modereglement(c, s, d, true, q);
         }},
        {"stocks",
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d) {
             return i.remplissage_catstock(c, s, d, true);
         },
         [] { return TInfoStock::RequeteCatStock(); },
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d, TKvPgSql &q) {
             return i.remplissage_catstock(c, s, d, true, q);
         }},
        {"tiers",
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d) {
             return i.remplissage_CatCli(c, s, d, 1, true);
         },
         [] { return TInfoStock::RequeteCatCli(1); },
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d, TKvPgSql &q) {
             // The type of third party is not passed here: it was already given to the query by
             // RequeteCatCli(1).
             return i.remplissage_CatCli(c, s, d, true, q);
         }},
        {"magasins",
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d) {
             return i.remplissage_Magasin(c, s, d, true);
         },
         [] { return TInfoStock::RequeteMagasins(); },
         [](TInfoStock &i, TKvComboBox *c, int s, const TGUID &d, TKvPgSql &q) {
             // This filler takes the shops extracted from the query by MagasinsDe, not the query
             // itself.
             return i.remplissage_Magasin(c, s, d, true, TInfoStock::MagasinsDe(q));
         }},
    };
    struct Choix {
        int saved;
        TGUID def;
    };
    // Covers the entry for all, the last row, an index out of range, a default that exists and a
    // default without a row.
    for (const Choix &c : {Choix{0, TGUID::Empty()}, Choix{2, TGUID::Empty()}, Choix{9, TGUID::Empty()},
                           Choix{0, Beta}, Choix{1, Absent}}) {
        // requetes owns the queries and ensemble only borrows them, in the same order. The vector
        // may grow while being filled, since moving a unique_ptr doesn't move the query it points
        // to. Both are rebuilt for each choice, so every filling reads freshly executed queries.
        std::vector<std::unique_ptr<TKvPgSql>> requetes;
        std::vector<TKvPgSql *> ensemble;
        for (const Remplisseur &r : remplisseurs) {
            requetes.push_back(r.requete());
            ensemble.push_back(requetes.back().get());
        }
        // The two extra queries come after the five fillers': the commercial one is at index 5,
        // std::size(remplisseurs), and the document categories are last, at 6. Another query added
        // to the batch has to keep these places.
        requetes.push_back(TInfoStock::RequeteCommercial());
        ensemble.push_back(requetes.back().get());
        requetes.push_back(RequeteCategoriesDocuments(101));
        ensemble.push_back(requetes.back().get());
        // All seven queries have to be executed before the first one is read below.
        TKvPgSql::ExecuteTogether(ensemble);
        for (size_t i = 0; i < std::size(remplisseurs); ++i) {
            const Remplisseur &r = remplisseurs[i];
            SCOPED_TRACE(std::string(r.nom) + " " + std::to_string(c.saved) + " " +
                         GuidToText(c.def).toStdString());
            TKvComboBox seul, lu;
            // Each form gets its own TInfoStock, because the object keeps flags and lists from a
            // filling and one form could otherwise pass on the other's state.
            TInfoStock infoSeul, infoLu;
            const TGUID attendu = r.seul(infoSeul, &seul, c.saved, c.def);
            EXPECT_EQ(GuidToText(r.lu(infoLu, &lu, c.saved, c.def, *requetes[i])), GuidToText(attendu));
            EXPECT_EQ(Contenu(lu), Contenu(seul));
            // Without this check, two fillings that both failed and stayed empty would compare as
            // equal.
            EXPECT_EQ(seul.ItemCount(), 3) << "the entry for all and the two rows";
            EXPECT_EQ(infoLu.flgStock, infoSeul.flgStock);
            EXPECT_EQ(infoLu.flgMag, infoSeul.flgMag);
            ASSERT_EQ(infoLu.InfoCatstock.size(), infoSeul.InfoCatstock.size());
            for (int k = 0; k < infoSeul.InfoCatstock.size(); ++k) {
                EXPECT_EQ(infoLu.InfoCatstock[k].catstock, infoSeul.InfoCatstock[k].catstock);
                EXPECT_EQ(infoLu.InfoCatstock[k].flgMark, infoSeul.InfoCatstock[k].flgMark);
            }
        }
        EXPECT_EQ(TInfoStock::CommercialDe(*requetes[std::size(remplisseurs)]),
                  TInfoStock().CheckCommercial());

        QObject owner;
        TBarManager manager(&owner);
        auto *seul = new TBarSubItem(&manager, QStringLiteral("btSeul"));
        auto *lu = new TBarSubItem(&manager, QStringLiteral("btLu"));
        RemplirMenuCategoriesDocuments(101, seul, {});
        // requetes.back() is the document category query because it was pushed last.
        RemplirMenuCategoriesDocuments(lu, {}, *requetes.back());
        // Both categories have typex 1, the only type that typeoperdoc links to operation 101
        // here, hence two entries.
        ASSERT_EQ(seul->ItemCount(), 2);
        ASSERT_EQ(lu->ItemCount(), seul->ItemCount());
        for (int k = 0; k < seul->ItemCount(); ++k) {
            EXPECT_EQ(lu->Item(k)->Caption(), seul->Item(k)->Caption());
            EXPECT_EQ(std::any_cast<TGUIDItem>(lu->Item(k)->Data()).Id,
                      std::any_cast<TGUIDItem>(seul->Item(k)->Data()).Id);
        }
    }
}

// Markers are SQL comments found whatever their case, so an unused one does no harm to the
// statement. Each replacement starts with a space of its own, which explains the double spaces in
// the expected text.
TEST(FrameRoutines, SqlMarkersTakeWhereThenAnd) {
    QString sql = QStringLiteral("SELECT * FROM t /*cond1*/ /*COND2*/ ORDER BY 1 /*fin*/");
    // Passed by reference and shared by the calls: the first condition inserted writes WHERE and
    // sets it to false, the next ones write AND.
    bool first = true;
    InsererConditionSql(sql, QStringLiteral("Cond1"), QStringLiteral("a = :a"), first);
    EXPECT_FALSE(first);
    InsererConditionSql(sql, QStringLiteral("cond2"), QStringLiteral("b = :b"), first);
    RemplacerMarqueurSql(sql, QStringLiteral("FIN"), QStringLiteral("LIMIT 10"));
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM t  WHERE a = :a  AND b = :b ORDER BY 1  LIMIT 10"));
}

// Passing true moves to the next unit before setting the caption, so from 0 four switches go
// through cartons, sachets and pallets and come back to pieces.
TEST(FrameRoutines, QuantityUnitCyclesThroughFourUnits) {
    TInfoUniteCarton info = TInfoUniteCarton::Create(0, nullptr, 12, 6, 240);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        BasculerUniteQuantite(true, info);
        captions << info.Caption;
    }
    EXPECT_EQ(captions, (QStringList{"Cartons", "Sachets", "Palettes", "Pièces"}));
    EXPECT_EQ(info.hint, QStringLiteral("Les quantités sont exprimées en pièces ou unités."));
    // With false the unit is only read: an unknown value such as 7 is returned unchanged, and its
    // caption falls back to pieces.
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
    // GrpLots has only a hidden item and gets hidden; GrpStock still shows ItmMag, which keeps
    // GrpFiltres and the root visible. The result says whether the group still has something to
    // show.
    EXPECT_TRUE(MasquerGroupesVides(layout.Root()));
    EXPECT_TRUE(stock->Visible());
    EXPECT_FALSE(lots->Visible());
    mag->SetVisible(false);
    // With ItmMag hidden too, GrpStock becomes empty and then GrpFiltres, which shows that inner
    // groups are settled before the one that holds them.
    EXPECT_FALSE(MasquerGroupesVides(filtres));
    EXPECT_FALSE(filtres->Visible());
    EXPECT_FALSE(MasquerGroupesVides(filtres)) << "a hidden group is left alone";
}

TEST(FrameRoutines, ModifierStateAndMigrationNotice) {
    // The modifiers add up as bits: 5 and 6 fit Shift 1, Alt 2 and Ctrl 4.
    EXPECT_EQ(GetEtatClavier(Qt::ShiftModifier | Qt::ControlModifier), 5);
    EXPECT_EQ(GetEtatClavier(Qt::AltModifier | Qt::ControlModifier), 6);
    QObject owner;
    TBarManager manager(&owner);
    TBarButton b(&manager, QStringLiteral("btX"));
    b.SetCaption(QStringLiteral("&Importer"));
    // The notice quotes the caption without the \"&\" that marks its shortcut letter.
    EXPECT_EQ(TexteFonctionnaliteEnMigration(&b),
              QStringLiteral(
                  "La fonctionnalité \"Importer\" est en cours de migration vers VELMOR7 (PostgreSQL)."));
    EXPECT_THROW(ParcourirSelection(nullptr, {}, true), Exception);
}

} // namespace
