// The stock card over a real dossier, offscreen: what CALMVTSTOCK and CALMVTSTOCKMAG answer for
// each key of their parameter, the card's statement over the stock categories the group may see,
// the parameter it builds, and the card itself: the store switch, the unit button, the focus on
// a document's row, the purchase columns of a group that hides them, the saved filters, the
// ledger recalculation, the freeze after a failed refresh and the reuse of an open card.
#include "stock/FicheStock.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/InterfaceShell.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// The categories differ by flgmarque: S1 has it set, which decides whether a brand is sent and
// whether the brand box is shown.
const char *const S1 = "0190a1b2-0215-7000-8001-000000000001"; // kept by brand
const char *const S2 = "0190a1b2-0215-7000-8001-000000000002"; // not kept by brand
const char *const S3 = "0190a1b2-0215-7000-8001-000000000003"; // hidden from the group, when there is one
const char *const M1 = "0190a1b2-0215-7000-8002-000000000001";
const char *const M2 = "0190a1b2-0215-7000-8002-000000000002";
const char *const A1 = "0190a1b2-0215-7000-8003-000000000001";
const char *const A2 = "0190a1b2-0215-7000-8003-000000000002";
const char *const K1 = "0190a1b2-0215-7000-8005-000000000001";
const char *const L1 = "0190a1b2-0215-7000-8006-000000000001";
const char *const D1 = "0190a1b2-0215-7000-8007-000000000001";
// The exercise runs over the whole of 2026, so every movement of the test data falls inside it.
const char *const P1 = "0190a1b2-0215-7000-8009-000000000001";
const char *const U1 = "0190a1b2-0215-7000-800a-000000000001";

// The ids are kept bare, as the SQL and the JSON use them; the braces are added here for
// TextToGuid.
TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// ART1 (10 a carton) in S1: +100 in M1 on 05/01 (cost 10), +20 of lot L1 in M1 on 01/02 (cost
// 12), -30 in M2 on 10/02 sold at 15 by invoice FV-1 of the user U1, +5 of brand K1 in M1 on
// 01/03 (cost 11); in S2: +7 in M1 on 07/01; in S3: +1 in M1. ART2 never moves.
const char *const Donnees =
    "DELETE FROM mvtstockart; DELETE FROM stock_ledger; DELETE FROM listfacture; DELETE FROM lot;"
    "DELETE FROM article; DELETE FROM catstock; DELETE FROM magazin; DELETE FROM marque;"
    "DELETE FROM saveparamfenetres;"
    "DELETE FROM facture WHERE id = '0190a1b2-0215-7000-8007-000000000001';"
    "DELETE FROM catarticle WHERE id = '0190a1b2-0215-7000-8004-000000000001';"
    "DELETE FROM periodeclotures WHERE id = '0190a1b2-0215-7000-8009-000000000001';"
    "DELETE FROM utilisateurs WHERE id = '0190a1b2-0215-7000-800b-000000000002';"
    "DELETE FROM usergroups WHERE id = '0190a1b2-0215-7000-800b-000000000001';"
    "DELETE FROM utilisateurs WHERE upper(username) = upper(current_user);"
    "INSERT INTO utilisateurs (id, username, nom, actif) VALUES ('0190a1b2-0215-7000-800b-000000000003',"
    " current_user, 'Moi', true);"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES"
    " ('0190a1b2-0215-7000-8009-000000000001', 'Ex 2026', '2026-01-01', '2026-12-31', false);"
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('0190a1b2-0215-7000-8004-000000000001', "
    "'Revente', 2);"
    "INSERT INTO article (id, codecat_id, codearticle, reference, designation, unite, qutcarton, typex) "
    "VALUES"
    " ('0190a1b2-0215-7000-8003-000000000001', '0190a1b2-0215-7000-8004-000000000001', 'ART1', 'R-1', "
    "'Huile',"
    " 'L', 10, 2),"
    " ('0190a1b2-0215-7000-8003-000000000002', '0190a1b2-0215-7000-8004-000000000001', 'ART2', '', 'Sucre',"
    " 'kg', 0, 2);"
    "INSERT INTO catstock (id, categorie, flgmarque) VALUES"
    " ('0190a1b2-0215-7000-8001-000000000001', 'Principal', true),"
    " ('0190a1b2-0215-7000-8001-000000000002', 'Dépôt', false),"
    " ('0190a1b2-0215-7000-8001-000000000003', 'Réserve', false);"
    "INSERT INTO magazin (id, nom) VALUES ('0190a1b2-0215-7000-8002-000000000001', 'Central'),"
    " ('0190a1b2-0215-7000-8002-000000000002', 'Annexe');"
    "INSERT INTO marque (id, nom) VALUES ('0190a1b2-0215-7000-8005-000000000001', 'Terroir');"
    "INSERT INTO lot (id, nom, codeart_id) VALUES ('0190a1b2-0215-7000-8006-000000000001', 'L1',"
    " '0190a1b2-0215-7000-8003-000000000001');"
    // The invoice's line makes its own movement: its category is attached to S1.
    "DELETE FROM docstock WHERE catfact_id = '0190a1b2-0215-7000-800c-000000000001';"
    "INSERT INTO catfacture (id, categorie, typex) VALUES ('0190a1b2-0215-7000-800c-000000000001', 'Vente',"
    " 1) ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES ('0190a1b2-0215-7000-8001-000000000001',"
    " '0190a1b2-0215-7000-800c-000000000001', 1);"
    "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, iduser_id, mag_id) VALUES "
    "('0190a1b2-0215-7000-8007-000000000001',"
    " 1, '0190a1b2-0215-7000-800c-000000000001', 'FV-1', '2026-02-10', "
    "'0190a1b2-0215-7000-800a-000000000001',"
    " '0190a1b2-0215-7000-8002-000000000002');"
    "INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, prixuht) VALUES"
    " ('0190a1b2-0215-7000-8008-000000000001', 1, '0190a1b2-0215-7000-8007-000000000001',"
    " '0190a1b2-0215-7000-8003-000000000001', 30, 15);"
    "INSERT INTO mvtstockart (catstock_id, mag_id, codeart_id, codemark_id, lot_id, codelistfact_id, datemvt,"
    " quantite, prixunit, coutunit) VALUES"
    " ('0190a1b2-0215-7000-8001-000000000001', '0190a1b2-0215-7000-8002-000000000001',"
    " '0190a1b2-0215-7000-8003-000000000001', NULL, NULL, NULL, '2026-01-05', 100, 9, 10),"
    " ('0190a1b2-0215-7000-8001-000000000001', '0190a1b2-0215-7000-8002-000000000001',"
    " '0190a1b2-0215-7000-8003-000000000001', NULL, '0190a1b2-0215-7000-8006-000000000001', NULL, "
    "'2026-02-01',"
    " 20, 11, 12),"
    " ('0190a1b2-0215-7000-8001-000000000001', '0190a1b2-0215-7000-8002-000000000001',"
    " '0190a1b2-0215-7000-8003-000000000001', '0190a1b2-0215-7000-8005-000000000001', NULL, NULL, "
    "'2026-03-01',"
    " 5, 10, 11),"
    " ('0190a1b2-0215-7000-8001-000000000002', '0190a1b2-0215-7000-8002-000000000001',"
    " '0190a1b2-0215-7000-8003-000000000001', NULL, NULL, NULL, '2026-01-07', 7, 0, 10),"
    " ('0190a1b2-0215-7000-8001-000000000003', '0190a1b2-0215-7000-8002-000000000001',"
    " '0190a1b2-0215-7000-8003-000000000001', NULL, NULL, NULL, '2026-01-08', 1, 0, 10);";

// Each test starts from the same rows, loaded again in SetUp. The windows are held by guarded
// pointers, because a test may close one itself before TearDown comes to it.
class FicheStockTest : public PgDossierTest {
protected:
    // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
    // tested again here before the database is used.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The data holds accented names such as Dépôt, which must be read as UTF-8 to match the
        // expected texts.
        VelmorTest::ExecFixture(*db, QString::fromUtf8(Donnees));
    }
    // A window that is already gone gives a null pointer, and deleting that does nothing. Pending
    // events are handled before the base class ends the test, while its fixture still stands.
    void TearDown() override {
        for (QPointer<TFoBase> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // Gives the first column of the first row, or an empty text when the statement returns no row.
    QString Val(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }

    // The rows of a statement as "ordre:stinit>stfinal" (quantities), or of another column.
    static QStringList Lignes(const QString &ASql, const QString &AJson, const char *AColonne = nullptr) {
        // The statement must have a parameter named param, which receives the JSON text. With
        // AColonne the rows give that column; without it they give the order and the two stocks,
        // so a first entry of 100 reads 1:0>100.
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(AJson);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << (AColonne ? q->AsString(QLatin1String(AColonne))
                           : QStringLiteral("%1:%2>%3")
                                 .arg(q->AsInt32(QStringLiteral("ordre")))
                                 .arg(q->AsDouble(QStringLiteral("stinit")))
                                 .arg(q->AsDouble(QStringLiteral("stfinal"))));
        return r;
    }

    // Opens the card on S1 and A1 unless ARemplir changes the parameter, which it does before the
    // window is created. Events posted during the opening are handled before the frame is handed
    // back, so the tests read a settled card.
    TFrKvMvtStock *Ouvrir(const std::function<void(TMvtStockInfoParams &)> &ARemplir = {}) {
        TMvtStockInfoParams p;
        p.SetCatStock(G(S1));
        p.codeart = G(A1);
        if (ARemplir)
            ARemplir(p);
        fenetres.append(
            TFoBase::Create<TFoKvMvtStock>(nullptr, &p, false, InfoParamsClassOf<TMvtStockInfoParams>()));
        QCoreApplication::processEvents();
        return static_cast<TFrKvMvtStock *>(fenetres.last()->Frame());
    }
    static QString Sql(TFrKvMvtStock *f) { return f->view()->GetSQL().join(QStringLiteral("\r\n")); }
    // Counts the records loaded in the card's grid, not those in the database, so it shows whether
    // a refresh took place.
    static int Lignes(TFrKvMvtStock *f) { return f->view()->DataController()->RecordCount(); }
    // Looks the entry up by its id, so the tests do not depend on the order of the list. An id
    // that is not offered gives -1.
    static int Index(TKvComboBox *c, const char *AId) {
        for (int i = 0; i < c->ItemCount(); ++i)
            if (GetComboItemGuid(c, i) == G(AId))
                return i;
        return -1;
    }
    // Closing may already destroy the window, at once or when the events run. The guarded pointer
    // then reads null, and the delete only acts on a window that is still there. The frame is gone
    // after this call.
    void Fermer(TFrKvMvtStock *f) {
        const QPointer<TFoBase> w = f->HostWindow();
        w->close();
        QCoreApplication::processEvents();
        delete w.data();
    }

    // Every window that Ouvrir creates is added here; one closed earlier stays in the list as a
    // null pointer.
    QList<QPointer<TFoBase>> fenetres;
};

// One row per key of the JSON parameter, all on the same article and category. The keys are added
// one at a time, so a wrong result points to the key that caused it.
TEST_F(FicheStockTest, FunctionsHonourEachKeyOfTheirParameter) {
    // Holds the two keys shared by all the cases, without the outer braces. Each case adds its own
    // text, starting with a comma, and the call closes the object.
    const QString base =
        QStringLiteral(R"("catstock":"%1","codeart":"%2")").arg(QLatin1String(S1), QLatin1String(A1));
    // Over all stores the stock runs 0 + 100 = 100, + 20 = 120, - 30 = 90, + 5 = 95; in cartons of
    // 10 the last step reads 9 to 9.5. A brand, lot, user or store key leaves the other movements
    // out of the running stock, so the user's single exit goes from 0 to -30. A start date works
    // otherwise: from 05/02 the earlier movements still count, the first row opens at 120 and
    // keeps its order number 3.
    const struct {
        const char *nom;
        const char *fonction;
        QString cles;
        QStringList lignes;
        // When set, the case compares this column instead of the running stock.
        const char *colonne = nullptr;
    } cas[] = {
        {"every store, running stock", "calmvtstock", {}, {"1:0>100", "2:100>120", "3:120>90", "4:90>95"}},
        {"the store key is the store form's only",
         "calmvtstock",
         QStringLiteral(R"(,"mag":"%1")").arg(QLatin1String(M2)),
         {"1:0>100", "2:100>120", "3:120>90", "4:90>95"}},
        {"one store", "calmvtstockmag", QStringLiteral(R"(,"mag":"%1")").arg(QLatin1String(M2)), {"1:0>-30"}},
        {"in cartons",
         "calmvtstock",
         QStringLiteral(R"(,"carton":1)"),
         {"1:0>10", "2:10>12", "3:12>9", "4:9>9.5"}},
        {"one brand", "calmvtstock", QStringLiteral(R"(,"marque":"%1")").arg(QLatin1String(K1)), {"1:0>5"}},
        {"one lot", "calmvtstock", QStringLiteral(R"(,"lot":"%1")").arg(QLatin1String(L1)), {"1:0>20"}},
        {"from a date: the stock before it opens the period",
         "calmvtstock",
         QStringLiteral(R"(,"datedeb":"2026-02-05T00:00:00")"),
         {"3:120>90", "4:90>95"}},
        {"up to a date", "calmvtstock", QStringLiteral(R"(,"datefin":"2026-01-31T23:59:59")"), {"1:0>100"}},
        {"of the exercise",
         "calmvtstock",
         QStringLiteral(R"(,"codeperiode":"%1")").arg(QLatin1String(P1)),
         {"1:0>100", "2:100>120", "3:120>90", "4:90>95"}},
        {"the documents of a user",
         "calmvtstock",
         QStringLiteral(R"(,"iduser":"%1")").arg(QLatin1String(U1)),
         {"1:0>-30"}},
        {"the documents of a field-sales session",
         "calmvtstock",
         QStringLiteral(R"(,"idcess":"%1")").arg(QLatin1String(P1)),
         {}},
        {"the document of a movement", "calmvtstock", {}, {"", "", "FV-1", ""}, "numfact"},
        {"the nature of a movement",
         "calmvtstock",
         {},
         {"Entrée", "Entrée", "Facture de Vente", "Entrée"},
         "nature"},
        {"exits are valued at the average cost", "calmvtstock", {}, {"0", "0", "310", "0"}, "valsortie"},
    };
    // The expected exit value comes from the average cost before the exit: (100 x 10 + 20 x 12) /
    // 120 = 10.333, and 30 units at that cost make 310. The sale price of 15 plays no part in it,
    // nor does the entry of 01/03, which comes later.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Lignes(QStringLiteral("SELECT * FROM %1(:param::jsonb)").arg(QLatin1String(c.fonction)),
                         QLatin1Char('{') + base + c.cles + QLatin1Char('}'), c.colonne),
                  c.lignes);
    }
    // An article that never moved gives no row at all, rather than one row with a stock of zero.
    EXPECT_TRUE(
        Lignes(
            QStringLiteral("SELECT * FROM calmvtstock(:param::jsonb)"),
            QStringLiteral(R"({"catstock":"%1","codeart":"%2"})").arg(QLatin1String(S1), QLatin1String(A2)))
            .isEmpty());
}

// The statement must apply the group's rights by itself, even when the parameter names a hidden
// category, and its rows must keep distinct keys when several categories are read together.
TEST_F(FicheStockTest, TheCardReadsOnlyTheCategoriesTheGroupMaySeeWithDistinctRowKeys) {
    // Replaces the user without a group by one who belongs to Vendeurs, under the same database
    // login. The group has access 0 on S3 and 8 on S2; S1 is not listed and remains visible. The
    // group comes first because the user's row refers to it.
    VelmorTest::ExecFixture(
        *db,
        QStringLiteral("DELETE FROM utilisateurs WHERE upper(username) = upper(current_user);"
                       "INSERT INTO usergroups (id, nom, access) VALUES "
                       "('0190a1b2-0215-7000-800b-000000000001', 'Vendeurs', "
                       "'{\"catstocks\":[{\"uid\":\"{0190A1B2-0215-7000-8001-000000000003}\",\"access\":0},"
                       "{\"uid\":\"{0190A1B2-0215-7000-8001-000000000002}\",\"access\":8}]}');"
                       "INSERT INTO utilisateurs (id, username, nom, actif, usergroup_id) VALUES "
                       "('0190a1b2-0215-7000-800b-000000000002', current_user, 'Moi', true, "
                       "'0190a1b2-0215-7000-800b-000000000001')"));
    // Without a category the user gets the four movements of S1 and the one of S2; the movement of
    // S3 is left out. Asking for S3 by name gives nothing either.
    const struct {
        const char *nom;
        const char *categorie; // nullptr: "Tous les stocks"
        QStringList categories;
    } cas[] = {
        {"every category", nullptr, {"Dépôt", "Principal", "Principal", "Principal", "Principal"}},
        {"a category without the right to see it, chosen", S3, {}},
        {"a read-only category", S2, {"Dépôt"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The quotes go in with the id, so that a missing category becomes a JSON null and not the
        // text "null".
        const QString json = QStringLiteral(R"({"catstock":%1,"codeart":"%2"})")
                                 .arg(c.categorie ? QStringLiteral("\"%1\"").arg(QLatin1String(c.categorie))
                                                  : QStringLiteral("null"),
                                      QLatin1String(A1));
        QStringList noms = Lignes(SqlMvtStock(), json, "catstock");
        // Only which categories come back matters here, so the names are sorted before the
        // comparison.
        noms.sort();
        EXPECT_EQ(noms, c.categories);
    }
    // The first movement of each category has the id 1; the row keys still differ.
    const QString tous = QStringLiteral(R"({"catstock":null,"codeart":"%1"})").arg(QLatin1String(A1));
    // Two rows have this id, one for S1 and one for S2. The hidden S3 would have made a third.
    EXPECT_EQ(Lignes(SqlMvtStock(), tous, "id").count(QStringLiteral("1")), 2);
    const QStringList cles = Lignes(SqlMvtStock(), tous, "ligne_id");
    // Putting the keys into a set drops duplicates, so equal sizes mean that no key occurs twice.
    EXPECT_EQ(QSet<QString>(cles.begin(), cles.end()).size(), cles.size());
}

// The brand stays in the parameter throughout and only the category changes, which shows that the
// JSON builder decides whether to send it.
TEST_F(FicheStockTest, TheParameterKeepsItsKeyOrderAndSendsTheBrandOnlyForACategoryKeptByBrand) {
    TMvtStockInfoParams p;
    p.SetCatStock(G(S1));
    p.codeart = G(A1);
    p.codemark = G(K1);
    p.flgCarton = 2;
    // Each entry pairs a category with whether it is kept by brand; the builder finds its answer
    // in this list.
    const TInfoCatStocks categories = {{G(S1), true}, {G(S2), false}};
    const QString marque = QStringLiteral("\"%1\"").arg(QLatin1String(K1));
    const struct {
        const char *categorie;
        QString marque;
    } cas[] = {{S1, marque}, {S2, QStringLiteral("null")}, {nullptr, QStringLiteral("null")}};
    // S1 is kept by brand and sends K1; S2 is not and sends null; with no category at all the
    // brand is null as well.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.categorie ? c.categorie : "none");
        p.SetCatStock(c.categorie ? G(c.categorie) : TGUID());
        const QString cat =
            c.categorie ? QStringLiteral("\"%1\"").arg(QLatin1String(c.categorie)) : QStringLiteral("null");
        // The whole text is compared, so the order of the keys counts, and so do the explicit
        // nulls for unset values. The unit 2 goes out under the key carton.
        EXPECT_EQ(ParametreMvtStock(p, categories)->ToJson(),
                  QStringLiteral(R"({"catstock":%1,"mag":null,"codeart":"%2","datedeb":null,"datefin":null,)"
                                 R"("carton":2,"marque":%3,"lot":null,"codeperiode":null,"idcess":null,)"
                                 R"("iduser":null})")
                      .arg(cat, QLatin1String(A1), c.marque));
    }
}

TEST_F(FicheStockTest, ChoosingAStoreSwitchesToTheStoreFormAndBack) {
    TFrKvMvtStock *f = Ouvrir();
    EXPECT_TRUE(f->ItmCatMag()->Visible());
    // The opening parenthesis matters: without it the search would also match CALMVTSTOCKMAG,
    // which begins with the same letters.
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALMVTSTOCK(")));
    EXPECT_EQ(Lignes(f), 4);
    // Choosing the entry is enough to change the parameter, switch the statement and reload the
    // grid; no refresh is clicked. Only the invoice's exit took place in M2, hence one row.
    f->CatMag()->SetItemIndex(Index(f->CatMag(), M2));
    EXPECT_EQ(f->InfoParams()->mag(), G(M2));
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALMVTSTOCKMAG(")));
    EXPECT_EQ(Lignes(f), 1);
    // The first entry stands for all stores and carries no store id, which empties the parameter
    // and brings the first statement back.
    f->CatMag()->SetItemIndex(0);
    EXPECT_EQ(f->CatMag()->currentText(), QStringLiteral("Tous les magasins"));
    EXPECT_TRUE(f->InfoParams()->mag().IsEmpty());
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALMVTSTOCK(")));
    EXPECT_FALSE(Sql(f).contains(QStringLiteral("CALMVTSTOCKMAG(")));
    EXPECT_EQ(Lignes(f), 4);
}

TEST_F(FicheStockTest, TheFormatBoxFollowsTheCategoryAndAHiddenBrandStaysInForce) {
    // With expand at 1 and a category kept by brand, both the format box and the brand box are on
    // show.
    TFrKvMvtStock *f = Ouvrir([](TMvtStockInfoParams &p) {
        p.expand = 1;
        p.codemark = G(K1);
    });
    EXPECT_TRUE(f->ItmEclater()->Visible());
    EXPECT_TRUE(f->Eclater_formats()->isChecked());
    EXPECT_TRUE(f->ItmMarque()->Visible());
    EXPECT_EQ(Lignes(f), 1) << "the brand's movement only";
    // Unticking the box only hides the brand box. The brand is still sent, otherwise all four
    // movements would come back.
    f->Eclater_formats()->setChecked(false);
    EXPECT_FALSE(f->ItmMarque()->Visible());
    EXPECT_EQ(Lignes(f), 1) << "the brand chosen stays in force";

    f->Catstock()->SetItemIndex(Index(f->Catstock(), S2));
    EXPECT_EQ(f->InfoParams()->CatStock(), G(S2));
    EXPECT_FALSE(f->ItmEclater()->Visible());
    EXPECT_FALSE(f->ItmMarque()->Visible());
    // The category change resets expand to 0. An unset value would read -1 here and fail, so the
    // test also requires that it be set.
    EXPECT_EQ(f->InfoParams()->expand.value_or(-1), 0);
    // The only movement of S2 has no brand, so sending K1 would have left the grid empty.
    EXPECT_EQ(Lignes(f), 1) << "the brand is not sent for a category not kept by brand";
}

TEST_F(FicheStockTest, TheUnitButtonCyclesOnClicksOnlyAndTheCardShowsTheArticle) {
    TFrKvMvtStock *f = Ouvrir([](TMvtStockInfoParams &p) { p.flgCarton = 1; });
    EXPECT_EQ(f->QtCarton()->text(), QStringLiteral("Cartons"))
        << "opening shows the unit without changing it";
    // The first movement of 100 pieces shows as 100 / 10 = 10 cartons.
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("STFINAL"), 0).toDouble(), 10);
    EXPECT_EQ(f->lbCodearticle()->text(), QStringLiteral("ART1"));
    EXPECT_EQ(f->lbdesignation()->text(), QStringLiteral("Huile"));
    EXPECT_TRUE(f->ItmReference()->Visible());
    EXPECT_EQ(f->HostWindow()->windowTitle(), QStringLiteral("ART1"));
    // The opening gave no article category; the card has filled it in from the article itself.
    EXPECT_EQ(f->InfoParams()->CodeCat(), G("0190a1b2-0215-7000-8004-000000000001"));
    // The card opens on unit 1, so the first click leads to 2, then 3, then round to 0 and back to
    // 1. The label and the hint must follow at each step.
    const struct {
        int mode;
        const char *titre, *bulle;
    } cycle[] = {{2, "Sachets", "Les quantités sont exprimées en sachets."},
                 {3, "Palettes", "Les quantités sont exprimées en palettes."},
                 {0, "Pièces", "Les quantités sont exprimées en pièces ou unités."},
                 {1, "Cartons", "Les quantités sont exprimées en cartons."}};
    for (const auto &c : cycle) {
        SCOPED_TRACE(c.titre);
        f->QtCarton()->click();
        EXPECT_EQ(f->InfoParams()->flgCarton.value_or(-1), c.mode);
        EXPECT_EQ(f->QtCarton()->text(), QString::fromUtf8(c.titre));
        EXPECT_EQ(f->QtCarton()->toolTip(), QString::fromUtf8(c.bulle));
    }
    // ART2 has an empty reference and no movement, so the card must open on an empty grid and hide
    // the reference line.
    TFrKvMvtStock *sans = Ouvrir([](TMvtStockInfoParams &p) { p.codeart = G(A2); });
    EXPECT_FALSE(sans->ItmReference()->Visible()) << "an empty reference is not shown";
    EXPECT_EQ(Lignes(sans), 0);
}

TEST_F(FicheStockTest, OpenedFromADocumentTheCardFocusesItsRow) {
    // The parameter's id carries the document here, while category and article keep their
    // defaults.
    TFrKvMvtStock *f = Ouvrir([](TMvtStockInfoParams &p) { p.SetId(G(D1)); });
    const int r = f->view()->FocusedRecordIndex();
    // A negative index means that no row has the focus; the test stops then, since the index is
    // used to read the row below.
    ASSERT_GE(r, 0);
    EXPECT_EQ(f->view()->GetGuidByColName(QStringLiteral("CODEFACT_ID"), r), G(D1));
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("NUMFACT"), r).toString(), QStringLiteral("FV-1"));
}

// The right shows in two ways: whether a column is visible and whether the user may add it through
// customization. Hiding a purchase column is not enough if the user can bring it back.
TEST_F(FicheStockTest, AGroupHidingPurchasePricesCanNeitherSeeNorOfferThePurchaseColumns) {
    const char *const achat[] = {"MONTANTHT", "MONTANTCHARGE", "VALINIT", "VALENTREE",
                                 "VALSORTIE", "VALFINAL",      "PUACHAT", "PUADEVISE",
                                 "CUACHAT",   "CUMP",          "MARGE",   "MARGEP"};
    // Answers only the question about purchase prices, from a flag that the test can change; the
    // rest of the interface keeps its default behaviour.
    struct TShellMasque : IInterfaceShell {
        bool Masquer = false;
        bool MasquerAchat() override { return Masquer; }
    } shell;
    TInstallation<IInterfaceShell, InstallerInterfaceShell> installe(&shell);
    for (bool masquer : {false, true}) {
        SCOPED_TRACE(masquer);
        // The flag is set before the card opens, and the same shell serves both rounds.
        shell.Masquer = masquer;
        TFrKvMvtStock *f = Ouvrir();
        for (const char *c : achat) {
            TGridColumn *col = f->view()->ColByName(QLatin1String(c));
            // These columns start hidden in both rounds, so this check alone would not tell the
            // groups apart; the one on customization does.
            EXPECT_FALSE(col->Visible()) << c;
            EXPECT_EQ(col->VisibleForCustomization(), !masquer) << c;
        }
        // A sales column remains on offer whatever the right, and the technical row key is offered
        // in neither round.
        EXPECT_TRUE(f->view()->ColByName(QStringLiteral("VENTE"))->VisibleForCustomization());
        EXPECT_FALSE(f->view()->ColByName(QStringLiteral("LIGNE_ID"))->VisibleForCustomization());
        Fermer(f);
    }
}

// Saves the filters from one card and opens a second one without them. What the opening leaves
// unset must come back both in the parameter and in the controls that show it.
TEST_F(FicheStockTest, FiltersAndSlotsComeBackWhenTheCardIsOpenedWithoutThem) {
    TFrKvMvtStock *f = Ouvrir([](TMvtStockInfoParams &p) {
        p.expand = 1;
        p.flgCarton = 2;
        p.codelot = G(L1);
    });
    // The store is chosen through its box, as a user would do it; the other filters came with the
    // opening.
    f->CatMag()->SetItemIndex(Index(f->CatMag(), M1));
    // Read before the window closes, because the frame is destroyed with it.
    const int catstock = f->Catstock()->ItemIndex();
    // What closing the window writes.
    f->kvSt()->StoreTo(false);
    Fermer(f);

    // The category that Ouvrir sets by default is emptied again, so a category in the second card
    // can only come from the saved state.
    TFrKvMvtStock *g = Ouvrir([](TMvtStockInfoParams &p) { p.SetCatStock(TGUID()); });
    EXPECT_EQ(g->InfoParams()->expand.value_or(-1), 1);
    EXPECT_EQ(g->InfoParams()->flgCarton.value_or(-1), 2);
    EXPECT_EQ(g->QtCarton()->text(), QStringLiteral("Sachets"));
    EXPECT_EQ(g->InfoParams()->codelot, G(L1));
    EXPECT_EQ(g->choixlot()->currentText(), QStringLiteral("L1"));
    EXPECT_EQ(g->InfoParams()->mag(), G(M1));
    EXPECT_EQ(g->Catstock()->ItemIndex(), catstock);
    // Slots 3 and 7 keep the positions of the category and the store in their lists; slots 5 and 6
    // keep the expand flag and the unit themselves.
    for (const auto &[slot, valeur] :
         {std::pair{3, catstock}, std::pair{5, 1}, std::pair{6, 2}, std::pair{7, Index(g->CatMag(), M1)}})
        EXPECT_EQ(g->kvSt()->idx(slot), valeur) << "slot " << slot;
}

// Goes through a refusal, an article with nothing to recalculate and a full recalculation, and
// compares both the ledger and the grid.
TEST_F(FicheStockTest, MajStockRecalculatesTheLedgerOfTheExerciseAndRefreshes) {
    // The rows expected for ART1 follow from its movements, with the stores added together: 100 -
    // 30 = 70 without brand or lot, 20 for lot L1 and 5 for the brand, which makes the 95 of the
    // running stock. S2 adds 7 and S3 adds 1. The movement of 2027 would have turned 70 into 71.
    const struct {
        const char *nom;
        const char *article;
        TPromptResult reponse;
        QString ledger; // "catstock:brand:lot=stock" of the ledger rows, in order
    } cas[] = {
        {"refused", A1, TPromptResult::No, QString()},
        {"an article without movement in the exercise", A2, TPromptResult::Yes, QString()},
        {"every category, brand and lot moved", A1, TPromptResult::Yes,
         QStringLiteral("Dépôt::=7,Principal::=70,Principal::L1=20,Principal:Terroir:=5,Réserve::=1")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrKvMvtStock *f = Ouvrir([&](TMvtStockInfoParams &p) {
            p.codeart = G(c.article);
            p.SetCodePeriode(G(P1));
        });
        // A movement after the exercise: the card shows it once refreshed, the ledger ignores it.
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO mvtstockart (catstock_id, codeart_id, datemvt, quantite) "
                           "VALUES ('%1', '%2', '2027-04-01', 1)")
                .arg(QLatin1String(S1), QLatin1String(c.article)));
        // The second answer closes the end message; after a refusal it is never asked for.
        TScriptedPrompts prompts({c.reponse, TPromptResult::OK});
        TErreursEnregistrees erreurs;
        // The card was loaded before the 2027 movement was inserted, so it does not count it yet:
        // 4 rows for ART1 and none for ART2.
        const int avant = Lignes(f);
        f->btmajstock()->Click();
        // After a refusal there is no second prompt, so the count must be right before the text of
        // the second one is read.
        ASSERT_EQ(prompts.Asked().size(), c.reponse == TPromptResult::Yes ? 2 : 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Recalcul des mouvements stock\rConfirmer s.v.p ..."));
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Confirmation);
        if (c.reponse == TPromptResult::Yes) {
            EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("Recalcul du stock de l'article terminé."))
                << "the end is said";
        }
        EXPECT_TRUE(erreurs.Rapports.isEmpty());
        // Brings the ledger into one line of text, with empty brands and lots first so that the
        // order is fixed. With no ledger row the aggregate is null, which compares equal to the
        // empty text expected.
        EXPECT_EQ(
            Val(QStringLiteral(
                    "SELECT string_agg(c.categorie || ':' || coalesce(m.nom, '') || ':' || coalesce(l.nom, "
                    "'') || "
                    "'=' || s.quantite, ',' ORDER BY c.categorie, m.nom NULLS FIRST, l.nom NULLS FIRST) "
                    "FROM stock_ledger s JOIN catstock c ON c.id = s.catstock_id "
                    "LEFT JOIN marque m ON m.id = s.codemark_id LEFT JOIN lot l ON l.id = s.lot_id "
                    "WHERE s.codeart_id = '%1'")
                    .arg(QLatin1String(c.article))),
            c.ledger);
        // The added movement appears only if the grid was read again: 4 rows become 5 for ART1 and
        // 0 become 1 for ART2. A refusal leaves the count as it was.
        EXPECT_EQ(Lignes(f) - avant, c.reponse == TPromptResult::Yes ? 1 : 0)
            << "the card is refreshed after the recalculation";
        // Removes what this round added, so that the next one starts with an empty ledger and the
        // original movements.
        db->ExecuteDirect(QStringLiteral("DELETE FROM mvtstockart WHERE datemvt >= '2027-01-01'; "
                                         "DELETE FROM stock_ledger"));
        Fermer(f);
    }
}

TEST_F(FicheStockTest, AFailedRefreshShowsItsMessageAndFreezesTheCard) {
    TFrKvMvtStock *f = Ouvrir();
    ASSERT_EQ(Lignes(f), 4);
    // Renaming the function makes the next refresh fail in the database, with an error that names
    // the function.
    ExecAdmin(QStringLiteral("ALTER FUNCTION calmvtstock(jsonb) RENAME TO calmvtstock_absente"));
    TScriptedPrompts prompts;
    f->bActualiser()->Click();
    // The name is put back before the first check, since a failed ASSERT leaves the test at once
    // and would leave the database without the function. It also means that a later refresh would
    // work again, so what holds the card back is its own error flag.
    ExecAdmin(QStringLiteral("ALTER FUNCTION calmvtstock_absente(jsonb) RENAME TO calmvtstock"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("calmvtstock")));
    // The error text is followed by an offer to clear the saved grid settings, so only the end of
    // the message is compared here.
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(f->InfoParams()->flgError);

    db->ExecuteDirect(QStringLiteral("DELETE FROM mvtstockart"));
    f->bActualiser()->Click();
    // On a working card this choice switches to CALMVTSTOCKMAG and reloads. After the failure the
    // statement must stay as it was.
    f->CatMag()->SetItemIndex(Index(f->CatMag(), M2));
    EXPECT_EQ(prompts.Asked().size(), 1) << "nothing more is tried";
    EXPECT_TRUE(Sql(f).contains(QStringLiteral("CALMVTSTOCK("))) << "the statement is no longer switched";
}

// A card is recognised by category, article and brand together: the same three bring the open
// window forward, and a change in one of them opens another.
TEST_F(FicheStockTest, TheRegistryBringsForwardTheCardOfTheSameCategoryArticleAndBrand) {
    QMainWindow main;
    auto *zone = new QMdiArea(&main);
    main.setCentralWidget(zone);
    // Makes this window the main form, so that the cards opened below land in its MDI area, where
    // FenetresMdi counts them.
    SetFormesMainForm(&main);
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvMvtStock"));
    ASSERT_TRUE(item);
    // Opens a card through the registry and returns how many windows the MDI area then holds. That
    // number stays the same when an open card is reused.
    auto ouvrir = [&](const char *ACategorie, const char *AMarque) {
        // The inner function copies its two arguments, so it does not depend on the variables of
        // this call.
        item->execute(
            [=](TCustomInfoParams &c) {
                c.SetCatStock(G(ACategorie));
                // The fields are set by name on the general parameter type: the article as an id,
                // the brand as text or as an empty value when there is none.
                c.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(G(A1)));
                c.SetChamp(QStringLiteral("codemark"),
                           AMarque ? QVariant(QLatin1String(AMarque)) : QVariant());
            },
            {}, false);
        QCoreApplication::processEvents();
        return FenetresMdi(&main).size();
    };
    // The count goes 1, 1, 2, 3: only the second call repeats a combination that is already open.
    EXPECT_EQ(ouvrir(S1, nullptr), 1);
    EXPECT_EQ(ouvrir(S1, nullptr), 1) << "the same card is brought forward";
    EXPECT_EQ(ouvrir(S1, K1), 2) << "another brand";
    EXPECT_EQ(ouvrir(S2, nullptr), 3) << "another stock category";
    // Hands the windows to the list of guarded pointers, so that they can be deleted below while
    // the main window still exists.
    for (TFoBase *w : FenetresMdi(&main))
        fenetres.append(w);
    // The main window is a local variable, so the registry must forget it before the test returns.
    SetFormesMainForm(nullptr);
    for (QPointer<TFoBase> &w : fenetres)
        delete w.data();
    // All these windows are deleted by now, which leaves nothing for TearDown to do.
    fenetres.clear();
}

} // namespace
