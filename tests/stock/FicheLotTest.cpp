// The lot record over a real dossier, offscreen: the naming rules, the expiry from a number of
// days, the prices written per price category (only those entered, inserted then updated), the
// lot and its prices written together or not at all, deleting, the barcode of another lot, and
// the question asked when moving to another lot with unsaved changes.
#include "stock/FicheLot.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7MruEdit.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// GUIDToString puts the key in braces, 38 characters in all; taking 36 from position 1 leaves the
// bare form used in the SQL texts.
QString GuidToSql(const TGUID &g) {
    return GUIDToString(g).mid(1, 36);
}

// The opposite of GuidToSql: the constants are bare, and the braces are added before parsing.
TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// The same keys are written out in full in Donnees, so a change to one has to be made in both
// places.
const char *const A1 = "0190a1b2-0292-7000-8003-000000000001";
const char *const K1 = "0190a1b2-0292-7000-8005-000000000001";
const char *const L1 = "0190a1b2-0292-7000-8006-000000000001";
const char *const L2 = "0190a1b2-0292-7000-8006-000000000002";
const char *const P1 = "0190a1b2-0292-7000-8007-000000000001";

// ART1 without brand has lots "L-A" (price 50 in "Détail") and "L-B" (barcode "BAR-B"); the brand
// has none. Two price categories, "Détail" and "Gros".
const char *const Donnees =
    "DELETE FROM listprixlot; DELETE FROM mvtstockart; DELETE FROM lot; DELETE FROM article; DELETE FROM "
    "catprix;"
    "DELETE FROM marque; DELETE FROM saveparamfenetres;"
    "ALTER TABLE listprixlot DROP CONSTRAINT IF EXISTS essai_prix_borne;"
    "INSERT INTO article (id, codearticle, designation) VALUES ('0190a1b2-0292-7000-8003-000000000001', "
    "'ART1', "
    "'Yaourt');"
    "INSERT INTO marque (id, nom) VALUES ('0190a1b2-0292-7000-8005-000000000001', 'Terroir');"
    "INSERT INTO catprix (id, categorie) VALUES ('0190a1b2-0292-7000-8007-000000000001', 'Détail'),"
    " ('0190a1b2-0292-7000-8007-000000000002', 'Gros');"
    "INSERT INTO lot (id, nom, codeart_id, nomauto, codeabarre, datelot) VALUES"
    " ('0190a1b2-0292-7000-8006-000000000001', 'L-A', '0190a1b2-0292-7000-8003-000000000001', false, NULL, "
    "'2026-01-01'),"
    " ('0190a1b2-0292-7000-8006-000000000002', 'L-B', '0190a1b2-0292-7000-8003-000000000001', false, "
    "'BAR-B', "
    "NULL);"
    "INSERT INTO listprixlot (lot_id, codecat_id, prix) VALUES ('0190a1b2-0292-7000-8006-000000000001', "
    "'0190a1b2-0292-7000-8007-000000000001', 50);";

// Gives each test the rows of Donnees and one window at a time, held in fenetre.
class FicheLotTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Donnees contains accented names, hence the reading as UTF-8. It also drops the
        // constraint essai_prix_borne, in case a test that added it stopped before removing it.
        ExecAdmin(QString::fromUtf8(Donnees));
    }
    void TearDown() override {
        // Some tests delete the window themselves; the QPointer is then null and this does
        // nothing.
        delete fenetre.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    // Opens the lot page on ART1, with or without a brand. Without a lot the key is empty and the
    // page opens on no particular lot. A test that opens a second window deletes the first
    // beforehand, since fenetre keeps only the latest and TearDown frees only that one.
    TfrKvFicheLot *Ouvrir(const char *ALot, const char *AMarque = nullptr) {
        TFicheLotInfoParams p;
        p.codeart = G(A1);
        p.CodeMark = AMarque ? G(AMarque) : TGUID();
        p.SetId(ALot ? G(ALot) : TGUID());
        fenetre = TFoBase::Create<TFoKvFicheLot>(nullptr, &p, true, InfoParamsClassOf<TFicheLotInfoParams>());
        return static_cast<TfrKvFicheLot *>(fenetre->Frame());
    }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // Enters a price in the category's row of the price grid, as the grid posts it.
    static void SaisirPrix(TfrKvFicheLot *f, const char *ACat, double APrix) {
        // Edit acts on the current row, so the category has to be found first. A failed assertion
        // here leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(f->kvTarifs().Locate(QStringLiteral("id"), GUIDToString(G(ACat))));
        f->kvTarifs().Edit();
        f->kvTarifs().FieldByName(QStringLiteral("PRIX"))->SetAsFloat(APrix);
        f->kvTarifs().Post();
    }
    QPointer<TFoBase> fenetre;
};

TEST_F(FicheLotTest, OpeningShowsTheArticleTheLotAndHidesAnEmptyBrand) {
    TfrKvFicheLot *f = Ouvrir(L2);
    EXPECT_EQ(f->ChoixArticle()->text(), QStringLiteral("Yaourt"));
    EXPECT_FALSE(f->ItemMarque()->Visible());
    EXPECT_EQ(f->kvLot().FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("L-B"));
    // Both lots of the article are offered, although the page was opened on one of them.
    EXPECT_EQ(f->kvLots().RecordCount(), 2);
    EXPECT_FALSE(f->ModifiedByUser());
    delete fenetre.data();

    // The lots of ART1 have no brand, so opening the same article with the brand must find none of
    // them.
    TfrKvFicheLot *marque = Ouvrir(nullptr, K1);
    EXPECT_TRUE(marque->ItemMarque()->Visible());
    EXPECT_EQ(marque->ChoixMarque()->text(), QStringLiteral("Terroir"));
    EXPECT_EQ(marque->kvLot().RecordCount(), 0) << "the brand's lots only";
}

TEST_F(FicheLotTest, NamingRulesAndTheNameTheDatabaseGives) {
    const struct {
        const char *saisi;
        bool automatique;
    } cas[] = {{"Auto", true}, {"", true}, {"LOT-2026", false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.saisi);
        TfrKvFicheLot *f = Ouvrir(nullptr);
        ASSERT_TRUE(f->AjouterFiche());
        EXPECT_EQ(f->kvLot().FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Auto"));
        // The field already shows Auto, so entering Auto again might not count as a change.
        // Passing through another value makes each case a real entry.
        f->edLot()->SetEditValue(QStringLiteral("x"));
        f->edLot()->SetEditValue(QString::fromUtf8(c.saisi));
        EXPECT_EQ(f->kvLot().FieldByName(QStringLiteral("NOMAUTO"))->AsBoolean(), c.automatique);
        ASSERT_TRUE(f->SauverFiche());
        const TGUID id = f->InfoParams()->Id();
        ASSERT_FALSE(id.IsEmpty());
        const QString nom = Valeur(QStringLiteral("SELECT nom FROM lot WHERE id = '%1'").arg(GuidToSql(id)));
        // An automatic name is given by the database at the save: it starts with L, contains a
        // hyphen and is no longer the word Auto. A name typed by the user must come back
        // unchanged.
        if (c.automatique)
            EXPECT_TRUE(nom.startsWith(QLatin1Char('L')) && nom.contains(QLatin1Char('-')) &&
                        nom != QLatin1String("Auto"))
                << nom.toStdString();
        else
            EXPECT_EQ(nom, QString::fromUtf8(c.saisi));
        delete fenetre.data();
    }
}

TEST_F(FicheLotTest, ExpiryFollowsTheDaysAndTheDaysFollowTheExpiry) {
    EXPECT_EQ(JoursEntre(46023, 46053), 30);
    // A date of 0 stands for no date, so there is no interval to count. Likewise 0 days gives no
    // expiry, instead of one on the day of manufacture.
    EXPECT_EQ(JoursEntre(0, 46053), 0);
    EXPECT_EQ(PeremptionApres(46023, 0), 0);
    TfrKvFicheLot *f = Ouvrir(L1); // made on 01/01/2026
    f->EdNbJours()->SetEditValue(30);
    const TDateTime peremption = f->kvLot().FieldByName(QStringLiteral("DATEPEREMPT"))->AsDateTime();
    // Dates are day numbers counted from 30 December 1899. The lot was made on 1 January 2026, and
    // 30 days later is 31 January.
    EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(peremption)), QDate(2026, 1, 31));
    EXPECT_TRUE(f->ModifiedByUser());
    // Writes the expiry straight into the record, so DatesChange is called by hand to have the
    // days worked out again: 30 plus 15 gives 45.
    f->kvLot().FieldByName(QStringLiteral("DATEPEREMPT"))->SetAsDateTime(peremption + 15);
    f->DatesChange();
    EXPECT_EQ(f->EdNbJours()->EditValue().toInt(), 45);
}

TEST_F(FicheLotTest, OnlyThePricesEnteredAreWrittenInsertedThenUpdated) {
    TfrKvFicheLot *f = Ouvrir(L2);
    // L-B has no price yet, so this one has to be inserted. Gros is left alone and must get no
    // row, not even one at 0.
    SaisirPrix(f, P1, 70);
    EXPECT_EQ(f->DirtyTarifs(), QList<TGUID>{G(P1)});
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(f->SauverFiche());
    const QString prix =
        QStringLiteral("SELECT string_agg(c.categorie || '=' || lp.prix, ',' ORDER BY c.categorie) "
                       "FROM listprixlot lp JOIN catprix c ON c.id = lp.codecat_id WHERE lp.lot_id "
                       "= '%1'")
            .arg(QLatin1String(L2));
    EXPECT_EQ(Valeur(prix), QStringLiteral("Détail=70"));
    // The list of changed categories is emptied by a successful save; the next save would
    // otherwise write the same prices again.
    EXPECT_TRUE(f->DirtyTarifs().isEmpty());
    // The row now exists and must be updated. A second insertion would make the query return two
    // prices for Détail.
    SaisirPrix(f, P1, 75);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Valeur(prix), QStringLiteral("Détail=75")) << "the same row, updated";
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT prix FROM listprixlot WHERE lot_id = '%1'").arg(QLatin1String(L1))),
        QStringLiteral("50"));
}

TEST_F(FicheLotTest, AFailingPriceLeavesNoLotAndKeepsWhatWasEntered) {
    // Lets the test make a price fail in the database itself, after the page has accepted it:
    // 5000000 is over the limit.
    ExecAdmin(
        QStringLiteral("ALTER TABLE listprixlot ADD CONSTRAINT essai_prix_borne CHECK (prix < 1000000)"));
    TScriptedPrompts prompts;
    TfrKvFicheLot *f = Ouvrir(L1);
    ASSERT_TRUE(f->AjouterFiche());
    f->edLot()->SetEditValue(QStringLiteral("L-C"));
    SaisirPrix(f, P1, 5e6);
    EXPECT_FALSE(f->SauverFiche());
    ASSERT_EQ(prompts.Asked().size(), 1);
    // Still the two lots of Donnees: the new lot was undone along with its refused price.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM lot")), QStringLiteral("2"));
    EXPECT_TRUE(f->ModifiedByUser());
    // With no row left in the database, the page must not keep a key, or the next save would look
    // for a lot that does not exist.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    // Corrected, it saves.
    ExecAdmin(QStringLiteral("ALTER TABLE listprixlot DROP CONSTRAINT essai_prix_borne"));
    // The flag raised by the refused save is lowered by hand before trying again; the name and the
    // price are not entered a second time.
    f->InfoParams()->flgError = false;
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT l.nom || '=' || lp.prix FROM lot l JOIN listprixlot lp ON lp.lot_id = "
                              "l.id WHERE l.nom = 'L-C'")),
        QStringLiteral("L-C=5000000"));
}

TEST_F(FicheLotTest, DeletingRemovesThePricesAndTheLotFromTheChoices) {
    TScriptedPrompts prompts({TPromptResult::Yes});
    TfrKvFicheLot *f = Ouvrir(L1);
    ASSERT_TRUE(f->SupprimerFiche());
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT count(*) FROM listprixlot WHERE lot_id = '%1'").arg(QLatin1String(L1))),
        QStringLiteral("0"));
    // The lot keeps its row and only receives a deletion date, whereas its prices are really
    // removed.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression IS NOT NULL FROM lot WHERE id = '%1'")
                         .arg(QLatin1String(L1))),
              QStringLiteral("True"));
    // Only L-B remains among the choices, and the page still holds one lot instead of being left
    // empty.
    EXPECT_EQ(f->kvLots().RecordCount(), 1);
    EXPECT_EQ(f->kvLot().RecordCount(), 1);
}

TEST_F(FicheLotTest, TheBarcodeOfAnotherLotIsRefused) {
    TfrKvFicheLot *f = Ouvrir(L1);
    // BAR-B belongs to L-B. The refusal has to come before the field is touched, so the page stays
    // unmodified and nothing of the reading can be saved later.
    EXPECT_THROW(f->CodeBarresLu(QStringLiteral("BAR-B")), std::exception);
    EXPECT_TRUE(f->kvLot().FieldByName(QStringLiteral("CODEABARRE"))->IsNull());
    EXPECT_FALSE(f->ModifiedByUser());
    f->CodeBarresLu(QStringLiteral("BAR-NEUF"));
    EXPECT_EQ(f->kvLot().FieldByName(QStringLiteral("CODEABARRE"))->AsString(), QStringLiteral("BAR-NEUF"));
    EXPECT_TRUE(f->ModifiedByUser());
}

// Cancel stays on L-A with the change still pending, No moves and drops it, Yes saves it and then
// moves.
TEST_F(FicheLotTest, MovingWithUnsavedChangesAsksToSaveDropOrStay) {
    const struct {
        TPromptResult reponse;
        bool deplace;
        const char *nomEnBase;
    } cas[] = {{TPromptResult::Cancel, false, "L-A"},
               {TPromptResult::No, true, "L-A"},
               {TPromptResult::Yes, true, "L-A2"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(int(c.reponse));
        // Each case starts from the name L-A, whatever the case before it wrote.
        db->ExecuteDirect(
            QStringLiteral("UPDATE lot SET nom = 'L-A' WHERE id = '%1'").arg(QLatin1String(L1)));
        TScriptedPrompts prompts({c.reponse});
        TfrKvFicheLot *f = Ouvrir(L1);
        f->edLot()->SetEditValue(QStringLiteral("L-A2"));
        ASSERT_TRUE(f->ModifiedByUser());
        EXPECT_EQ(f->ChoisirLot(G(L2)), c.deplace);
        EXPECT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(f->InfoParams()->Id(), c.deplace ? G(L2) : G(L1));
        // Only Cancel leaves the page modified: after No the change is dropped, after Yes it is
        // written.
        EXPECT_EQ(f->ModifiedByUser(), !c.deplace);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT nom FROM lot WHERE id = '%1'").arg(QLatin1String(L1))),
                  QLatin1String(c.nomEnBase));
        delete fenetre.data();
    }
    TScriptedPrompts aucune;
    TfrKvFicheLot *f = Ouvrir(L1);
    EXPECT_TRUE(f->ChoisirLot(G(L2)));
    EXPECT_TRUE(aucune.Asked().isEmpty()) << "nothing to save, nothing asked";
}

} // namespace
