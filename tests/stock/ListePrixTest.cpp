// The price history over a real dossier, offscreen: the JSON parameter and the rows of
// HISTORIQUEPRIX per history type, the choosers' lists per type, the window registry's
// comparison, and the price handed back on validation.
#include "stock/ListePrix.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// Adds the braces before calling TextToGuid, so that constants such as A1 can be written bare,
// exactly as their keys stand in the SQL of Donnees.
TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// These keys must stay equal to the ones inserted by Donnees. A1 is the article 'Revente', the one
// article that has invoice lines; C2 is the supplier, whose codeclient in the data is 'F1', not
// 'C2'.
const char *const A1 = "0190a1b2-0293-7000-8003-000000000001";
const char *const C1 = "0190a1b2-0293-7000-8004-000000000001";
const char *const C2 = "0190a1b2-0293-7000-8004-000000000002";

// A client C1 (kind 1), a supplier C2 (kind 2), articles of kinds 1, 2 and 4; a sale to C1 of 10
// at 100 less 10 % (FV-1), a purchase from C2 at 60 (FA-1), a line without price (FV-2).
const char *const Donnees =
    "DELETE FROM listfacture; DELETE FROM facture; DELETE FROM client; DELETE FROM catclient; DELETE FROM "
    "article;"
    "DELETE FROM catarticle; DELETE FROM catfacture; DELETE FROM saveparamfenetres;"
    "INSERT INTO catarticle (id, categorie, typex) VALUES ('0190a1b2-0293-7000-8001-000000000001', 'Tous', "
    "2);"
    "INSERT INTO article (id, codecat_id, typex, codearticle, designation) VALUES"
    " ('0190a1b2-0293-7000-8003-000000000001', '0190a1b2-0293-7000-8001-000000000001', 2, 'ART1', 'Revente'),"
    " ('0190a1b2-0293-7000-8003-000000000002', '0190a1b2-0293-7000-8001-000000000001', 1, 'ART2', 'Produit'),"
    " ('0190a1b2-0293-7000-8003-000000000003', '0190a1b2-0293-7000-8001-000000000001', 4, 'ART3', 'Matière');"
    "INSERT INTO catclient (id, categorie, typex) VALUES ('0190a1b2-0293-7000-8002-000000000001', 'Clients', "
    "1);"
    "INSERT INTO client (id, codecat_id, typex, codeclient, raisonsociale) VALUES"
    " ('0190a1b2-0293-7000-8004-000000000001', '0190a1b2-0293-7000-8002-000000000001', 1, 'C1', 'Client Un'),"
    " ('0190a1b2-0293-7000-8004-000000000002', '0190a1b2-0293-7000-8002-000000000001', 2, 'F1', "
    "'Fournisseur');"
    "INSERT INTO catfacture (id, categorie, typex) VALUES ('0190a1b2-0293-7000-8005-000000000001', "
    "'Facture', 1),"
    " ('0190a1b2-0293-7000-8005-000000000003', 'Achat', 3), ('0190a1b2-0293-7000-8005-000000000005', "
    "'Retour', "
    "5), ('0190a1b2-0293-7000-8005-000000000002', 'Avoir', 2);"
    "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, remise) VALUES"
    " ('0190a1b2-0293-7000-8006-000000000001', 1, '0190a1b2-0293-7000-8005-000000000001', 'FV-1', "
    "'2026-03-01', "
    "'0190a1b2-0293-7000-8004-000000000001', 0),"
    " ('0190a1b2-0293-7000-8006-000000000002', 3, '0190a1b2-0293-7000-8005-000000000003', 'FA-1', "
    "'2026-02-01', "
    "'0190a1b2-0293-7000-8004-000000000002', 0),"
    " ('0190a1b2-0293-7000-8006-000000000003', 1, '0190a1b2-0293-7000-8005-000000000001', 'FV-2', "
    "'2026-01-01', "
    "'0190a1b2-0293-7000-8004-000000000001', 0);"
    "INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, prixuht, remise) VALUES"
    " ('0190a1b2-0293-7000-8007-000000000001', 1, '0190a1b2-0293-7000-8006-000000000001', "
    "'0190a1b2-0293-7000-8003-000000000001', 10, 100, 10),"
    " ('0190a1b2-0293-7000-8007-000000000002', 3, '0190a1b2-0293-7000-8006-000000000002', "
    "'0190a1b2-0293-7000-8003-000000000001', 5, 60, 0),"
    " ('0190a1b2-0293-7000-8007-000000000003', 1, '0190a1b2-0293-7000-8006-000000000003', "
    "'0190a1b2-0293-7000-8003-000000000001', 1, NULL, 0);";

// Reloads the same small dossier before each test and holds one window at a time through fenetre.
// A test that opens a second window must delete the first itself, because Ouvrir merely overwrites
// the pointer.
class ListePrixTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The data holds accented text ('Matière') that the tests compare, hence the UTF-8
        // conversion rather than a Latin-1 one.
        db->ExecuteDirect(QString::fromUtf8(Donnees));
    }
    void TearDown() override {
        // The QPointer is null when no window was opened or when the test has already deleted it,
        // and deleting null does nothing. The window goes before the base fixture is torn down.
        delete fenetre.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    // Opens the window on parameters that ARemplir may fill first; without it they keep their
    // defaults. The local p ends with this call, so tests read and write the parameters afterwards
    // through the frame's InfoParams().
    TFrKvListePrix *Ouvrir(const std::function<void(TListePrixInfoParams &)> &ARemplir = {}) {
        TListePrixInfoParams p;
        if (ARemplir)
            ARemplir(p);
        fenetre =
            TFoBase::Create<TFoKvListePrix>(nullptr, &p, true, InfoParamsClassOf<TListePrixInfoParams>());
        // The cast is unchecked: it relies on TFoKvListePrix holding a TFrKvListePrix as its
        // frame.
        return static_cast<TFrKvListePrix *>(fenetre->Frame());
    }
    // Gives one text per record in the grid's own order, so comparing the result with a list
    // checks the number of rows and their sort as well as their values.
    static QStringList Colonne(TKv7PgSqlGridView *v, const char *AColonne) {
        QStringList r;
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << v->GetValueByColName(QLatin1String(AColonne), i).toString();
        return r;
    }
    // The rows a chooser's statement gives for the history type, one column.
    static QStringList Choix(Tkv7ComboGrid *AChoix, int AType, const char *AColonne) {
        // Runs the combo's own statement apart from the combo, with atype bound by hand. This
        // proves what the SQL filters for a type, not how the window binds the parameter.
        auto q = TKvPgSql::CreateRead(AChoix->Properties().SQL.join(QStringLiteral("\r\n")), true);
        q->ParamByName(QStringLiteral("atype"))->SetAsInteger(AType);
        QStringList r;
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(QLatin1String(AColonne));
        return r;
    }
    QPointer<TFoBase> fenetre;
};

// Type 0 must give the union of types 1 and 2. The history is expected newest first: FV-1 of
// March, FA-1 of February, FV-2 of January. Among the choices, 'Revente' (kind 2) belongs to both
// sides, 'Produit' (kind 1) to sales only and 'Matière' (kind 4) to purchases only, while the
// category 'Avoir' (kind 2) appears nowhere.
TEST_F(ListePrixTest, EachHistoryTypeListsItsLinesAndItsChoices) {
    const struct {
        int type;
        QStringList numeros, categories, articles, tiers;
    } cas[] = {
        {1, {"FV-1", "FV-2"}, {"Facture"}, {"Produit", "Revente"}, {"Client Un"}},
        {2, {"FA-1"}, {"Achat", "Retour"}, {"Matière", "Revente"}, {"Fournisseur"}},
        {0,
         {"FV-1", "FA-1", "FV-2"},
         {"Achat", "Facture", "Retour"},
         {"Matière", "Produit", "Revente"},
         {"Client Un", "Fournisseur"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.type);
        TFrKvListePrix *f = Ouvrir([&](TListePrixInfoParams &p) {
            p.atype = c.type;
            p.codeart = G(A1);
        });
        EXPECT_EQ(Colonne(f->view(), "NUMFACT"), c.numeros);
        EXPECT_EQ(Choix(f->Catfactcombo(), c.type, "categorie"), c.categories);
        EXPECT_EQ(Choix(f->Articles(), c.type, "designation"), c.articles);
        EXPECT_EQ(Choix(f->Clients(), c.type, "raisonsociale"), c.tiers);
        // Needed on each turn, as the next Ouvrir replaces the pointer and the window would then
        // escape TearDown. The QPointer becomes null here, so nothing is deleted twice.
        delete fenetre.data();
    }
}

// The position in the combo is not the history type: position 2 stands for type 0 and position 1
// for type 2. An unset type must leave as 0, whereas the other unset filters leave as null.
TEST_F(ListePrixTest, OpenedWithoutTypeShowsEveryHistoryAndSendsZero) {
    TFrKvListePrix *f = Ouvrir();
    ASSERT_EQ(f->TypefactCombo()->ItemCount(), 3);
    EXPECT_EQ(f->TypefactCombo()->ItemIndex(), 2);
    EXPECT_EQ(f->TypefactCombo()->currentText(), QStringLiteral("Tous les historiques"));
    // Compared as text, so the order of the keys and the presence of the null ones count too.
    EXPECT_EQ(ParametreHistoriquePrix(*f->InfoParams())->ToJson(),
              QStringLiteral(R"({"type":0,"codeart":null,"codecli":null,"catfact":null,"datedeb":null,)"
                             R"("datefin":null,"codeperiode":null})"));
    // Choosing an item must both store the type and reload the grid at once, since the rows are
    // read below without any refresh being asked for.
    f->TypefactCombo()->SetItemIndex(1);
    // The fallback of -1 matches no expected type, so a type left unset fails the comparison
    // instead of dereferencing an empty optional.
    EXPECT_EQ(f->InfoParams()->atype.value_or(-1), 2);
    EXPECT_EQ(Colonne(f->view(), "NUMFACT"), QStringList{"FA-1"});
    f->TypefactCombo()->SetItemIndex(2);
    EXPECT_EQ(f->InfoParams()->atype.value_or(-1), 0);
}

// Compare decides on the type and the article: a and b differ by codecli and still match. Type 1
// differs from type 2 and also from an unset type.
TEST_F(ListePrixTest, TheRegistryComparesTypeAndArticleButNotTheThirdParty) {
    TListePrixInfoParams a, b;
    a.atype = 1;
    a.codeart = G(A1);
    a.codecli = G(C1);
    b.atype = 1;
    b.codeart = G(A1);
    b.codecli = G(C2);
    EXPECT_TRUE(a.Compare(b));
    b.atype = 2;
    EXPECT_FALSE(a.Compare(b));
    b.atype.reset();
    EXPECT_FALSE(a.Compare(b));
    TCustomInfoParams autre;
    EXPECT_TRUE(a.Compare(autre)) << "no price history to compare with";
    // assign takes the filters over, here codecli, but leaves the price: a.Prix is 12 and
    // copie.Prix stays at its initial 0.
    TListePrixInfoParams copie;
    a.Prix = 12;
    copie.assign(a);
    EXPECT_EQ(copie.codecli, G(C1));
    EXPECT_EQ(copie.Prix, 0) << "the price is the window's answer, never copied in";
}

TEST_F(ListePrixTest, ValidationHandsBackTheDiscountedPriceUnlessItIsEmpty) {
    TFrKvListePrix *f = Ouvrir([](TListePrixInfoParams &p) {
        p.atype = 1;
        p.codeart = G(A1);
    });
    // A recognisable value set after opening: if validating a line without price wrote anything,
    // even 0, the 7 would be lost.
    f->InfoParams()->Prix = 7;
    TKv7PgSqlGridView *v = f->view();
    ASSERT_EQ(v->DataController()->RecordCount(), 2);
    // The focus is set by key, taken from the record's position in the newest-first list: position
    // 1 is FV-2, position 0 is FV-1.
    v->SetFocusRecordAt(f->FitemKey, v->GetValueAtRecordIndex(f->FitemKey, 1)); // FV-2, no price
    f->BoutonOk();
    EXPECT_EQ(f->InfoParams()->Prix, 7);
    delete fenetre.data();

    f = Ouvrir([](TListePrixInfoParams &p) {
        p.atype = 1;
        p.codeart = G(A1);
    });
    f->view()->SetFocusRecordAt(f->FitemKey, f->view()->GetValueAtRecordIndex(f->FitemKey, 0));
    f->BoutonOk();
    // FV-1 is priced 100 with a line discount of 10 %, so 100 less 10 gives 90; the raw unit price
    // would give 100.
    EXPECT_DOUBLE_EQ(f->InfoParams()->Prix, 90);
}

} // namespace
