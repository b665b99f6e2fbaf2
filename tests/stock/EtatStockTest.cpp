// The stock state over a real dossier, offscreen: what the four stock functions answer for a small
// set of movements (stores, lots and brands, compacted, units, movement filters, period), the
// stock categories the user's group may not see, and the list itself: its statement switching
// between the store and compact forms, the defaults it mends, the stock category combo and the
// stock card it opens.
#include "stock/FicheStock.h"
#include "stock/ListeStock.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// These ids are also written out as literals inside Donnees, so a change to one must be made in
// both places. They are kept without braces because they are spliced as they stand into JSON
// parameters and into SQL.
const char *const S1 = "0190a1b2-0290-7000-8001-000000000001";
const char *const S2 = "0190a1b2-0290-7000-8001-000000000002";
const char *const M1 = "0190a1b2-0290-7000-8002-000000000001";
const char *const M2 = "0190a1b2-0290-7000-8002-000000000002";
const char *const A1 = "0190a1b2-0290-7000-8003-000000000001";

// Adds the braces to a bare id before handing it to TextToGuid, which lets one constant serve both
// as SQL or JSON text and as a TGUID to compare with.
TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// Two stock categories, two stores, a brand and a lot; ART1 (10 a carton) moves, ART2 never does:
// S1: +100 in M1 (05/01, cost 10), +20 of lot L1 in M1 (01/02, cost 12), -30 in M2 (10/02, sold
// at 15), +5 of the brand in M1 (01/03, cost 11); S2: +7 in M1.
const char *const Donnees =
    "DELETE FROM listprixlot; DELETE FROM mvtstockart; DELETE FROM lot; DELETE FROM article;"
    "DELETE FROM catarticle; DELETE FROM catstock; DELETE FROM magazin; DELETE FROM marque;"
    "DELETE FROM saveparamfenetres;"
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('0190a1b2-0290-7000-8004-000000000001', "
    "'Revente', 2);"
    "INSERT INTO article (id, codecat_id, codearticle, designation, unite, qutcarton) VALUES"
    " ('0190a1b2-0290-7000-8003-000000000001', '0190a1b2-0290-7000-8004-000000000001', 'ART1', 'Huile', 'L', "
    "10),"
    " ('0190a1b2-0290-7000-8003-000000000002', '0190a1b2-0290-7000-8004-000000000001', 'ART2', 'Sucre', "
    "'kg', 0);"
    "INSERT INTO catstock (id, categorie, flgmarque) VALUES ('0190a1b2-0290-7000-8001-000000000001', "
    "'Principal', "
    "true), ('0190a1b2-0290-7000-8001-000000000002', 'Dépôt', false);"
    "INSERT INTO magazin (id, nom) VALUES ('0190a1b2-0290-7000-8002-000000000001', 'Central'),"
    " ('0190a1b2-0290-7000-8002-000000000002', 'Annexe');"
    "INSERT INTO marque (id, nom) VALUES ('0190a1b2-0290-7000-8005-000000000001', 'Terroir');"
    "INSERT INTO lot (id, nom, codeart_id) VALUES ('0190a1b2-0290-7000-8006-000000000001', 'L1', "
    "'0190a1b2-0290-7000-8003-000000000001');"
    "INSERT INTO mvtstockart (catstock_id, mag_id, codeart_id, codemark_id, lot_id, datemvt, quantite, "
    "prixunit, "
    "coutunit) VALUES"
    " ('0190a1b2-0290-7000-8001-000000000001', '0190a1b2-0290-7000-8002-000000000001', "
    "'0190a1b2-0290-7000-8003-000000000001', NULL, NULL, '2026-01-05', 100, 9, 10),"
    " ('0190a1b2-0290-7000-8001-000000000001', '0190a1b2-0290-7000-8002-000000000001', "
    "'0190a1b2-0290-7000-8003-000000000001', NULL, '0190a1b2-0290-7000-8006-000000000001', '2026-02-01', 20, "
    "11, "
    "12),"
    " ('0190a1b2-0290-7000-8001-000000000001', '0190a1b2-0290-7000-8002-000000000002', "
    "'0190a1b2-0290-7000-8003-000000000001', NULL, NULL, '2026-02-10', -30, 15, 0),"
    " ('0190a1b2-0290-7000-8001-000000000001', '0190a1b2-0290-7000-8002-000000000001', "
    "'0190a1b2-0290-7000-8003-000000000001', '0190a1b2-0290-7000-8005-000000000001', NULL, '2026-03-01', 5, "
    "10, "
    "11),"
    " ('0190a1b2-0290-7000-8001-000000000002', '0190a1b2-0290-7000-8002-000000000001', "
    "'0190a1b2-0290-7000-8003-000000000001', NULL, NULL, '2026-01-07', 7, 0, 10);";

// Reloads the same small dossier before each test and keeps hold of every list window opened
// through Ouvrir. A test may therefore delete movements or categories and use the frames it opened
// up to its last line, without cleaning up either.
class EtatStockTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, not this one.
        // Without this check the SQL below would still run, on a dossier that may not have been
        // opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The data holds an accented name, 'Dépôt', hence the UTF-8 conversion. That name matters:
        // it sorts before 'Principal', which makes S2 the first stock category when a list opens
        // without one.
        db->ExecuteDirect(QString::fromUtf8(Donnees));
    }
    void TearDown() override {
        // The windows go before the base TearDown, while the dossier they read from is still
        // there. A window already destroyed has left a null QPointer in the list, and deleting
        // null does nothing.
        for (QPointer<TFoBase> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // The rows of a statement for a JSON parameter, as "code[/lot][/brand]=final stock".
    static QStringList Lignes(const QString &ASql, const QString &AJson, const char *AColonne = "stfinal") {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(AJson);
        QStringList r;
        // Rows are collected in the order the statement gives them, and the callers compare whole
        // lists, so a change in the order of a function's rows fails the test as surely as a wrong
        // figure.
        for (q->Execute(); !q->Eof(); q->Next()) {
            QString l = q->AsString(QStringLiteral("codearticle"));
            // The lot comes before the brand in the text. A movement of lot L1 reads "ART1/L1=20",
            // one of the brand "ART1/Terroir=5", and a row with both columns null is just
            // "ART1=70".
            for (const char *c : {"lot", "marque"})
                if (!q->AsIsNull(QLatin1String(c)))
                    l += QLatin1Char('/') + q->AsString(QLatin1String(c));
            // QString::number drops trailing zeros, so 95.0 is expected as "95" and 9.5 as "9.5".
            r << l + QLatin1Char('=') + QString::number(q->AsDouble(QLatin1String(AColonne)));
        }
        return r;
    }

    // Opens a stock list on category S1. ARemplir runs after that default is set, so a test can
    // replace it, for instance with an empty TGUID, to see what the list does when it opens
    // without a category.
    TFrKvListeStock *Ouvrir(const std::function<void(TListeStockInfoParams &)> &ARemplir = {}) {
        TListeStockInfoParams p;
        p.SetCatStock(G(S1));
        if (ARemplir)
            ARemplir(p);
        // The window is recorded at once, so the frame returned below stays valid until TearDown.
        // Several lists may be open in one test, and the frame returned is that of the last one.
        fenetres.append(
            TFoBase::Create<TFoTaListeStock>(nullptr, &p, false, InfoParamsClassOf<TListeStockInfoParams>()));
        QCoreApplication::processEvents();
        return static_cast<TFrKvListeStock *>(fenetres.last()->Frame());
    }
    static QString Sql(TFrKvListeStock *f) { return f->view()->GetSQL().join(QStringLiteral("\r\n")); }
    // Finds a combo entry by its id and not by its position, so the tests don't depend on how the
    // stores are sorted. Returns -1 when no entry carries the id.
    static int Index(TKvComboBox *c, const char *AId) {
        for (int i = 0; i < c->ItemCount(); ++i)
            if (GetComboItemGuid(c, i) == G(AId))
                return i;
        return -1;
    }

    // QPointer becomes null by itself when a window is destroyed elsewhere, which keeps the loop
    // in TearDown from deleting it twice.
    QList<QPointer<TFoBase>> fenetres;
};

// The figures come straight from Donnees. For S1 the movements without lot or brand give 100 - 30
// = 70, the lot 20 and the brand 5, so one line per article gives 95. ART2 has no movement and is
// still listed with 0, unless a filter removes it.
TEST_F(EtatStockTest, FunctionsAnswerPerStoreLotBrandUnitFilterAndPeriod) {
    const QString s1 = QLatin1String(S1);
    // Each case is one function, one JSON parameter and the exact rows expected. In cartons 95
    // becomes 95 / 10 = 9.5, while ART2, whose carton quantity is 0, stays at 0. From 5 February
    // the initial stock is 100 + 20 = 120 and the exits are 30, given as a positive number. With a
    // period starting on 2 March both articles count as not moved, since the last movement is
    // dated 1 March.
    const struct {
        const char *nom;
        const char *fonction;
        QString json;
        QStringList lignes;
        // The default lets most cases leave the column out; only those about the initial stock and
        // the exits name another one.
        const char *colonne = "stfinal";
    } cas[] = {
        {"all stores, per lot and brand",
         "caletatstock",
         QStringLiteral(R"({"catstock":"%1"})").arg(s1),
         {"ART1=70", "ART1/L1=20", "ART1/Terroir=5", "ART2=0"}},
        {"one line per article",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1"})").arg(s1),
         {"ART1=95", "ART2=0"}},
        {"one store",
         "caletatstockmag",
         QStringLiteral(R"({"catstock":"%1","mag":"%2"})").arg(s1, QLatin1String(M1)),
         {"ART1=100", "ART1/L1=20", "ART1/Terroir=5", "ART2=0"}},
        {"one store, compacted",
         "caletatstockmag_compact",
         QStringLiteral(R"({"catstock":"%1","mag":"%2"})").arg(s1, QLatin1String(M2)),
         {"ART1=-30", "ART2=0"}},
        {"the store key is ignored by the all-stores form",
         "caletatstock",
         QStringLiteral(R"({"catstock":"%1","mag":"%2"})").arg(s1, QLatin1String(M2)),
         {"ART1=70", "ART1/L1=20", "ART1/Terroir=5", "ART2=0"}},
        {"in cartons",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","carton":1})").arg(s1),
         {"ART1=9.5", "ART2=0"}},
        {"stock not zero",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","filtre":1})").arg(s1),
         {"ART1=95"}},
        {"never moved",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","filtre":5})").arg(s1),
         {"ART2=0"}},
        {"not moved in the period",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","filtre":4,"datedeb":"2026-03-02T00:00:00"})").arg(s1),
         {"ART1=95", "ART2=0"}},
        {"initial stock before the period",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","datedeb":"2026-02-05T00:00:00"})").arg(s1),
         {"ART1=120", "ART2=0"},
         "stinit"},
        {"exits of the period",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","datedeb":"2026-02-05T00:00:00"})").arg(s1),
         {"ART1=30", "ART2=0"},
         "sortie"},
        {"up to the end of the period",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","datefin":"2026-01-31T23:59:59"})").arg(s1),
         {"ART1=100", "ART2=0"}},
        {"the other stock category",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1"})").arg(QLatin1String(S2)),
         {"ART1=7", "ART2=0"}},
        {"another article kind",
         "caletatstock_compact",
         QStringLiteral(R"({"catstock":"%1","typeoper":1})").arg(s1),
         {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // A function name cannot be a bound parameter, so it is put into the text, while the JSON
        // goes through :param and is cast to jsonb by the server.
        EXPECT_EQ(Lignes(QStringLiteral("SELECT * FROM %1(:param::jsonb)").arg(QLatin1String(c.fonction)),
                         c.json, c.colonne),
                  c.lignes);
    }
}

TEST_F(EtatStockTest, ACategoryTheGroupMayNotSeeGivesNoRow) {
    // The rights are tied to the database user, hence current_user in the data. A row this user
    // may already have is removed first, then the user is put in a group whose access is 0 for S1
    // and 8 for S2.
    VelmorTest::ExecFixture(
        *db,
        QStringLiteral("DELETE FROM utilisateurs WHERE upper(username) = upper(current_user);"
                       "INSERT INTO usergroups (id, nom, access) VALUES "
                       "('0190a1b2-0290-7000-800a-000000000001', 'Vendeurs', "
                       "'{\"catstocks\":[{\"uid\":\"{0190A1B2-0290-7000-8001-000000000001}\",\"access\":0},"
                       "{\"uid\":\"{0190A1B2-0290-7000-8001-000000000002}\",\"access\":8}]}');"
                       "INSERT INTO utilisateurs (id, username, nom, actif, usergroup_id) VALUES "
                       "('0190a1b2-0290-7000-800a-000000000002', current_user, 'Moi', true, "
                       "'0190a1b2-0290-7000-800a-000000000001')"));
    // S2 gives two rows in the compact form, ART1=7 and ART2=0. S1 gives none at all, not even the
    // zero line of ART2.
    const struct {
        const char *categorie;
        int lignes;
    } cas[] = {{S1, 0}, {S2, 2}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.categorie);
        const QString json = QStringLiteral(R"({"catstock":"%1"})").arg(QLatin1String(c.categorie));
        EXPECT_EQ(Lignes(SqlEtatStockPour(SqlEtatStock(), false, true), json).size(), c.lignes);
    }
    // The user is deleted before the group it refers to. The checks above are EXPECT and not
    // ASSERT, so this removal is reached even when one of them fails.
    VelmorTest::ExecFixture(
        *db, QStringLiteral("DELETE FROM utilisateurs WHERE id = '0190a1b2-0290-7000-800a-000000000002';"
                            "DELETE FROM usergroups WHERE id = '0190a1b2-0290-7000-800a-000000000001'"));
    // Four rows in the plain form: ART1 without lot or brand, ART1 with lot L1, ART1 with the
    // brand, and ART2.
    EXPECT_EQ(Lignes(SqlEtatStock(), QStringLiteral(R"({"catstock":"%1"})").arg(QLatin1String(S1))).size(), 4)
        << "without a group every category is seen";
    // A null category gives no row, even for a user who is free to see every category.
    EXPECT_TRUE(Lignes(SqlEtatStock(), QStringLiteral(R"({"catstock":null})")).isEmpty());
}

TEST_F(EtatStockTest, TheStatementSwitchesBetweenStoreAndCompactFormsBothWays) {
    const QString base = SqlEtatStock();
    const struct {
        bool mag, compact;
        const char *fonction;
    } cas[] = {{false, false, "CALETATSTOCK("},
               {true, false, "CALETATSTOCKMAG("},
               {false, true, "CALETATSTOCK_COMPACT("},
               {true, true, "CALETATSTOCKMAG_COMPACT("}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.fonction);
        const QString sql = SqlEtatStockPour(base, c.mag, c.compact);
        EXPECT_TRUE(sql.contains(QLatin1String(c.fonction)));
        // The search ignores case and wants exactly one hit, which proves that the function name
        // was replaced in place and that no second call was left behind in the text.
        EXPECT_EQ(sql.count(QStringLiteral("CALETATSTOCK"), Qt::CaseInsensitive), 1);
        // Back from any form to the plain one, whatever the case of the text.
        EXPECT_EQ(SqlEtatStockPour(sql.toLower(), false, false).toLower(),
                  c.mag ? SqlEtatStockPour(base, true, false).toLower() : base.toLower());
    }

    TFrKvListeStock *f = Ouvrir();
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALETATSTOCK(")));
    // Choosing a store is enough to change the statement; no other call is needed between this
    // line and the check.
    f->Magasin()->SetItemIndex(Index(f->Magasin(), M1));
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALETATSTOCKMAG(")));
    // The test sets the button's state and then calls the click handler itself. The order matters,
    // as the handler is expected to act on the new state.
    f->btCompacter()->SetDown(true);
    f->btCompacterClick();
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALETATSTOCKMAG_COMPACT(")));
    // Store M1 compacted has one line per article. ART1 gathers 100 + 20 + 5 there, and ART2 makes
    // the second line.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    // Entry 0 of the store combo stands for every store. Choosing it must empty the store
    // parameter and take MAG out of the function name while the compact form stays.
    f->Magasin()->SetItemIndex(0);
    EXPECT_TRUE(f->InfoParams()->mag().IsEmpty());
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALETATSTOCK_COMPACT(")));
    f->btCompacter()->SetDown(false);
    f->btCompacterClick();
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALETATSTOCK(")));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 4);
}

// The list is opened with three values it cannot use: no category, operation code 0 and unit 5. It
// must replace them by 207 for the code, 0 for the unit and the first category by name.
TEST_F(EtatStockTest, OpeningMendsTheOperationCodeAndTheUnitAndFillsTheCategories) {
    TFrKvListeStock *f = Ouvrir([](TListeStockInfoParams &p) {
        p.SetCatStock(TGUID());
        p.SetTypeOper(0);
        p.flgCarton = 5;
    });
    // value_or(-1) turns an optional left unset into a plain mismatch, instead of reading a value
    // that is not there.
    EXPECT_EQ(f->InfoParams()->TypeOper().value_or(-1), 207);
    EXPECT_EQ(f->InfoParams()->flgCarton.value_or(-1), 0);
    EXPECT_EQ(f->QtCarton()->text(), QStringLiteral("Pièces"));
    EXPECT_EQ(f->Catstock()->ItemCount(), 2);
    EXPECT_TRUE(f->Catstock()->isEnabled());
    EXPECT_EQ(f->InfoParams()->CatStock(), G(S2)) << "the first stock category in name order is chosen";
    // One click moves the unit from 0 to 1, and the button's caption must follow the parameter.
    f->QtCartonClick();
    EXPECT_EQ(f->InfoParams()->flgCarton.value_or(-1), 1);
    EXPECT_EQ(f->QtCarton()->text(), QStringLiteral("Cartons"));

    // The movements go first because they refer to the category by its id. Both %1 marks are
    // filled by the single arg.
    db->ExecuteDirect(QStringLiteral("DELETE FROM mvtstockart WHERE catstock_id = '%1';"
                                     "DELETE FROM catstock WHERE id = '%1'")
                          .arg(QLatin1String(S2)));
    // A second list is opened after the deletion, because the first one filled its combo earlier.
    // The sole category left must be chosen even though the combo is disabled.
    TFrKvListeStock *seule = Ouvrir([](TListeStockInfoParams &p) { p.SetCatStock(TGUID()); });
    EXPECT_EQ(seule->Catstock()->ItemCount(), 1);
    EXPECT_FALSE(seule->Catstock()->isEnabled()) << "one stock category: nothing to choose";
    EXPECT_EQ(seule->InfoParams()->CatStock(), G(S1));
}

TEST_F(EtatStockTest, TheStockCardGetsTheRowAndTheStoreOnlyWhereAsked) {
    // The stock card opens as a sub-window of the main form's MDI area, so the test supplies a
    // main window of its own. It lives on the stack, which is why the main form is set back to
    // null on the last line.
    QMainWindow main;
    auto *zone = new QMdiArea(&main);
    main.setCentralWidget(zone);
    SetFormesMainForm(&main);
    TFrKvListeStock *f = Ouvrir([](TListeStockInfoParams &p) { p.Compacter = 1; });
    f->btCompacter()->SetDown(true);
    // The store reaches the card only when both conditions hold: the entry is "Stock mag" and a
    // store is chosen in the list. The other two cases each break one of them and expect an empty
    // store.
    const struct {
        const char *nom;
        const char *magasin; // chosen in the list, nullptr for every store
        bool avecMagasin;    // "Stock mag" rather than "Stock"
        const char *attendu; // the card's store, nullptr for none
    } cas[] = {{"Stock mag, every store", nullptr, true, nullptr},
               {"Stock mag, one store", M1, true, M1},
               {"Stock, one store", M1, false, nullptr}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        f->Magasin()->SetItemIndex(c.magasin ? Index(f->Magasin(), c.magasin) : 0);
        // The first record is focused by its key value, since FicheStock works on the focused row.
        // In the compact list that row is ART1, which is why the card is expected on A1 below.
        f->view()->SetFocusRecordAt(f->FitemKey, f->view()->GetValueAtRecordIndex(f->FitemKey, 0));
        f->FicheStock(c.avecMagasin);
        QCoreApplication::processEvents();
        QList<QMdiSubWindow *> cartes = zone->subWindowList();
        // An ASSERT, because cartes[0] is read next. The count of one also shows that the previous
        // case's card is gone.
        ASSERT_EQ(cartes.size(), 1);
        auto *carte = dynamic_cast<TFoBase *>(cartes[0]->widget());
        ASSERT_TRUE(carte);
        auto *p = dynamic_cast<TMvtStockInfoParams *>(carte->InfoParams());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->mag(), c.attendu ? G(c.attendu) : TGUID());
        EXPECT_EQ(p->CatStock(), f->InfoParams()->CatStock());
        EXPECT_EQ(p->codeart, G(A1));
        EXPECT_EQ(p->flgCarton.value_or(-1), 0);
        // Closing may already destroy the card. The QPointer then reads null and the delete below
        // does nothing; otherwise the card is destroyed there.
        const QPointer<TFoBase> ouverte = carte;
        cartes[0]->close();
        QCoreApplication::processEvents();
        delete ouverte.data();
        // Sub-windows still in the area are removed by hand, or the next case would find two of
        // them.
        for (QMdiSubWindow *s : zone->subWindowList())
            delete s;
        // The card keeps its filters when it closes; each case checks what the list hands over.
        db->ExecuteDirect(QStringLiteral("DELETE FROM saveparamfenetres"));
    }
    SetFormesMainForm(nullptr);
}

} // namespace
