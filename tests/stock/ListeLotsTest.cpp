// The lots list over a real dossier, offscreen: which lots it offers for an article and brand (only
// those whose movements leave something, brand-less lots for an article without brand, soonest
// expiry first and undated last), the days relative to the expiry, the caption, and what
// validation hands back.
#include "stock/ListeLots.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// The constants are written without braces, in the form used by the SQL text, and the braces are
// added here for TextToGuid.
TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// These values must stay identical to the ids inserted by Donnees: A1 is ART1, A2 is ART2, K1 is
// the brand of "Marqué" and LProche is the lot "Proche".
const char *const A1 = "0190a1b2-0291-7000-8003-000000000001";
const char *const A2 = "0190a1b2-0291-7000-8003-000000000002";
const char *const K1 = "0190a1b2-0291-7000-8005-000000000001";
const char *const LProche = "0190a1b2-0291-7000-8006-000000000002";

// Lots of ART1 without brand: "Proche" (expires in 10 days, 5 left), "Lointain" (in 100 days, 8
// left), "Sans date" (no expiry, 2 left), "Vide" (in + out: 0 left), "Neuf" (no movement),
// "Supprimé" (deleted); "Marqué" of the brand (3 left); "Autre" of ART2.
const char *const Donnees =
    "DELETE FROM listprixlot; DELETE FROM mvtstockart; DELETE FROM lot; DELETE FROM article;"
    "DELETE FROM saveparamfenetres;"
    "INSERT INTO article (id, codearticle, designation) VALUES ('0190a1b2-0291-7000-8003-000000000001', "
    "'ART1', "
    "'Yaourt nature'), ('0190a1b2-0291-7000-8003-000000000002', 'ART2', 'Lait');"
    "INSERT INTO lot (id, nom, codeart_id, codemark_id, dateperempt, datesuppression) VALUES"
    " ('0190a1b2-0291-7000-8006-000000000001', 'Lointain', '0190a1b2-0291-7000-8003-000000000001', NULL, "
    "localtimestamp + interval '100 days', NULL),"
    " ('0190a1b2-0291-7000-8006-000000000002', 'Proche', '0190a1b2-0291-7000-8003-000000000001', NULL, "
    "localtimestamp + interval '10 days', NULL),"
    " ('0190a1b2-0291-7000-8006-000000000003', 'Sans date', '0190a1b2-0291-7000-8003-000000000001', NULL, "
    "NULL, "
    "NULL),"
    " ('0190a1b2-0291-7000-8006-000000000004', 'Vide', '0190a1b2-0291-7000-8003-000000000001', NULL, "
    "localtimestamp, NULL),"
    " ('0190a1b2-0291-7000-8006-000000000005', 'Neuf', '0190a1b2-0291-7000-8003-000000000001', NULL, "
    "localtimestamp, NULL),"
    " ('0190a1b2-0291-7000-8006-000000000006', 'Supprimé', '0190a1b2-0291-7000-8003-000000000001', NULL, "
    "localtimestamp, localtimestamp),"
    " ('0190a1b2-0291-7000-8006-000000000007', 'Marqué', '0190a1b2-0291-7000-8003-000000000001', "
    "'0190a1b2-0291-7000-8005-000000000001', localtimestamp, NULL),"
    " ('0190a1b2-0291-7000-8006-000000000008', 'Autre', '0190a1b2-0291-7000-8003-000000000002', NULL, "
    "localtimestamp, NULL);"
    "INSERT INTO mvtstockart (codeart_id, lot_id, quantite) "
    "SELECT l.codeart_id, l.id, q FROM lot l JOIN (VALUES ('Lointain', 8), ('Proche', 6), ('Proche', -1), "
    "('Sans date', 2), ('Vide', 4), ('Vide', -4), ('Supprimé', 9), ('Marqué', 3), ('Autre', 1)) v(nom, q) "
    "ON v.nom = l.nom;";

// Holds one window at a time. Ouvrir overwrites the pointer without deleting the previous window,
// so a test that opens several must delete fenetre in between.
class ListeLotsTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Decoded as UTF-8 because lot names such as "Supprimé" and "Marqué" carry accents.
        db->ExecuteDirect(QString::fromUtf8(Donnees));
    }
    void TearDown() override {
        // The window is destroyed before the base class tears down the dossier. If the test
        // already deleted it, the QPointer is null and the delete does nothing.
        delete fenetre.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    // A null argument becomes an empty GUID, which means no article or no brand. The returned
    // frame belongs to the window in fenetre and dies with it.
    TFrKvListeLots *Ouvrir(const char *AArt, const char *AMarque) {
        TListeLotsInfoParams p;
        p.codeart = AArt ? G(AArt) : TGUID();
        p.codemark = AMarque ? G(AMarque) : TGUID();
        fenetre =
            TFoBase::Create<TfoKvListeLots>(nullptr, &p, true, InfoParamsClassOf<TListeLotsInfoParams>());
        return static_cast<TFrKvListeLots *>(fenetre->Frame());
    }
    // Gives "name=quantity" for each row in display order, so one comparison covers the lots
    // offered, their remaining stock and their sorting. "Proche" has movements of 6 and -1 and
    // reads "Proche=5".
    static QStringList Noms(TFrKvListeLots *f) {
        QStringList r;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            r << f->view()->GetValueByColName(QStringLiteral("NOM"), i).toString() + QLatin1Char('=') +
                     f->view()->GetValueByColName(QStringLiteral("QUANTITE"), i).toString();
        return r;
    }
    QPointer<TFoBase> fenetre;
};

TEST_F(ListeLotsTest, OnlyLotsHoldingStockOfTheArticleAndBrandSoonestExpiryFirst) {
    // For ART1 without brand, "Vide" drops out because 4 - 4 leaves 0, "Neuf" because it has no
    // movement, and "Supprimé" despite its 9 because it is deleted. "Marqué" appears only when its
    // brand is asked for.
    const struct {
        const char *nom;
        const char *art, *marque;
        QStringList lots;
    } cas[] = {
        {"no brand matches brand-less lots", A1, nullptr, {"Proche=5", "Lointain=8", "Sans date=2"}},
        {"a brand matches its own lots", A1, K1, {"Marqué=3"}},
        {"another article", A2, nullptr, {"Autre=1"}},
        {"no article", nullptr, nullptr, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Noms(Ouvrir(c.art, c.marque)), c.lots);
        delete fenetre.data();
    }
}

TEST_F(ListeLotsTest, ExpiryIsInDaysAndTheCaptionNamesTheArticle) {
    TFrKvListeLots *f = Ouvrir(A1, nullptr);
    // The caption uses the article's designation, not its code ART1.
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Liste des lots disponible pour Yaourt nature"));
    TKv7PgSqlGridView *v = f->view();
    ASSERT_EQ(v->DataController()->RecordCount(), 3);
    // The sign is today minus expiry, so a lot with 10 days to go reads -10. The tolerance of 0.01
    // day, about 14 minutes, absorbs the time elapsed between the insert and the query.
    EXPECT_NEAR(v->GetValueByColName(QStringLiteral("JOUREXPIRE"), 0).toDouble(), -10, 0.01);
    EXPECT_NEAR(v->GetValueByColName(QStringLiteral("JOUREXPIRE"), 1).toDouble(), -100, 0.01);
    EXPECT_TRUE(v->GetValueByColName(QStringLiteral("JOUREXPIRE"), 2).isNull()) << "no expiry, no days";
}

TEST_F(ListeLotsTest, ValidationHandsBackTheFocusedLotOrTheEmptyGuid) {
    TFrKvListeLots *f = Ouvrir(A1, nullptr);
    // Row 0 is "Proche", the soonest to expire. The focus is set through the key column's value.
    f->view()->SetFocusRecordAt(f->FitemKey, f->view()->GetValueAtRecordIndex(f->FitemKey, 0));
    // Id starts with an article's GUID, which no lot has, so the check below fails if validation
    // leaves it untouched.
    f->InfoParams()->SetId(G(A2));
    f->BoutonOk();
    EXPECT_EQ(f->InfoParams()->Id(), G(LProche));
    delete fenetre.data();

    // The only lot of ART2 has no brand, so asking for K1 gives an empty list.
    TFrKvListeLots *vide = Ouvrir(A2, K1);
    ASSERT_EQ(vide->view()->DataController()->RecordCount(), 0);
    // Filled beforehand so that the empty result must come from validation clearing it, not from a
    // value that was empty all along.
    vide->InfoParams()->SetId(G(A2));
    vide->BoutonOk();
    EXPECT_TRUE(vide->InfoParams()->Id().IsEmpty());
}

} // namespace
