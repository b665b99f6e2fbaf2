// The barcode assignment over a real dossier, offscreen: the slot proposed for the new code, the
// four codes and pack quantities written back by "Valider" (the chosen slot replaced, the others
// kept, empty codes as NULL, quantities of 0 as 1), a confirmation without article, the articles
// the picker offers, and the dialog opened through the registry as the document editor opens it.
#include "stock/AffecterCodeBarres.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/editors/Editors.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QButtonGroup>
#include <gtest/gtest.h>

namespace {

const char *const B1 = "0190a1b2-0215-7000-8103-000000000001"; // no code, no pack quantity
const char *const B2 = "0190a1b2-0215-7000-8103-000000000002"; // unit and carton codes
const char *const B3 = "0190a1b2-0215-7000-8103-000000000003"; // four codes

// Adds the braces that the id constants lack, so one constant serves both here and as plain text
// in the SQL of Ligne().
TGUID G(const char *s) {
    return TextToGuid(QLatin1Char('{') + QLatin1String(s) + QLatin1Char('}'));
}

// The leading DELETE lets the script run again at any time to restore the same five rows. B1 and
// B2 mix NULL and '' so that both forms of an empty code are exercised. B4 (typex 5) and B5 (typex
// 2 like B1, but with a deletion date) are the rows the picker has to leave out.
const char *const Donnees =
    "DELETE FROM article;"
    "INSERT INTO article (id, codearticle, reference, designation, unite, typex, codeabarre, codeabarre2,"
    " codeabarre3, codeabarre4, qutcarton, qutsachet, qutpalette, datesuppression) VALUES"
    " ('0190a1b2-0215-7000-8103-000000000001', 'B1', 'R1', 'Vide', 'U', 2, NULL, '', NULL, NULL, 0, 0, 0, "
    "NULL),"
    " ('0190a1b2-0215-7000-8103-000000000002', 'B2', '', 'Deux', 'kg', 1, 'u2', 'c2', '', NULL, 12, 0, 48, "
    "NULL),"
    " ('0190a1b2-0215-7000-8103-000000000003', 'B3', '', 'Quatre', 'L', 4, 'u3', 'c3', 's3', 'p3', 6, 3, 60, "
    "NULL),"
    " ('0190a1b2-0215-7000-8103-000000000004', 'B4', '', 'Charge', 'U', 5, NULL, NULL, NULL, NULL, 0, 0, 0, "
    "NULL),"
    " ('0190a1b2-0215-7000-8103-000000000005', 'B5', '', 'Supprimé', 'U', 2, NULL, NULL, NULL, NULL, 0, 0, 0,"
    " now());";

// Gives each test the five articles of Donnees and at most one open window, held in fenetre.
class AffecterCodeBarresTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(Donnees));
    }
    void TearDown() override {
        // The window goes before the base fixture is torn down, and events still queued are
        // processed in between. Deleting is harmless when no window was opened, as the pointer is
        // then null.
        delete fenetre.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // Opens the window on an article, or on none when AArticle is nullptr, which is passed on as
    // an empty TGUID. A frame returned by an earlier call must not be used after this one, because
    // the earlier window is deleted first.
    TFrKvAffecterCodeBarres *Ouvrir(const char *AArticle, const QString &ACode = QStringLiteral("NEW")) {
        delete fenetre.data();
        TAffecterCodeBarresInfoParams p;
        p.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(AArticle ? G(AArticle) : TGUID()));
        p.SetChamp(QStringLiteral("codebarres"), ACode);
        fenetre = TFoBase::Create<TfoKvAffecterCodeBarres>(
            nullptr, &p, true, InfoParamsClassOf<TAffecterCodeBarresInfoParams>());
        // The cast is unchecked: it relies on the class created just above having this frame type.
        return static_cast<TFrKvAffecterCodeBarres *>(fenetre->Frame());
    }

    // "cb1|cb2|cb3|cb4|carton|sachet|palette" as stored, NULL shown as "-".
    QString Ligne(const char *AArticle) {
        // concat_ws skips NULL arguments, so without the coalesce a NULL code would shift the
        // following fields to the left. An empty string stays visible as an empty field: B1 as
        // loaded reads "-||-|-|0|0|0".
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT concat_ws('|', coalesce(codeabarre, '-'), coalesce(codeabarre2, '-'), "
                           "coalesce(codeabarre3, '-'), coalesce(codeabarre4, '-'), qutcarton, qutsachet, "
                           "qutpalette) FROM article WHERE id = '%1'")
                .arg(QLatin1String(AArticle)),
            true);
        q->Execute();
        return q->AsString(0);
    }

    // Becomes null by itself if the window is destroyed elsewhere, which keeps the deletes in
    // Ouvrir and TearDown from freeing it twice.
    QPointer<TFoBase> fenetre;
};

TEST(EmplacementProposeTest, TheFirstEmptySlotElseTheUnitSlot) {
    const struct {
        const char *codes[4];
        // The first gap counts, even with filled slots after it: u, empty, s, empty gives 2. With
        // no gap the answer is 1, so confirming that proposal overwrites the unit code.
        int slot;
    } cas[] = {{{"", "", "", ""}, 1},   {{"", "c", "s", "p"}, 1}, {{"u", "", "s", ""}, 2},
               {{"u", "c", "", ""}, 3}, {{"u", "c", "s", ""}, 4}, {{"u", "c", "s", "p"}, 1}};
    for (const auto &c : cas) {
        EXPECT_EQ(EmplacementPropose(QLatin1String(c.codes[0]), QLatin1String(c.codes[1]),
                                     QLatin1String(c.codes[2]), QLatin1String(c.codes[3])),
                  c.slot)
            << c.codes[0] << c.codes[1] << c.codes[2] << c.codes[3];
    }
}

TEST_F(AffecterCodeBarresTest, ValiderWritesTheCodeIntoTheChosenSlotAndKeepsTheOthers) {
    const struct {
        const char *nom;
        const char *article;
        int propose;
        int choisi;          // 0: the proposed slot
        // The marker is -1 because 0 is itself a typed value under test, expected to be stored as
        // 1.
        double carton;       // typed carton quantity, -1 for none
        const char *affiche; // carton|sachet|palette as shown on loading
        const char *attendu; // the row written
    } cas[] = {
        {"empty unit slot, quantities 0", B1, 1, 0, -1, "1|1|1", "NEW|-|-|-|1|1|1"},
        {"unit and carton filled", B2, 3, 0, -1, "12|1|48", "u2|c2|NEW|-|12|1|48"},
        {"another slot than the proposed one", B2, 3, 4, -1, "12|1|48", "u2|c2|-|NEW|12|1|48"},
        {"all four filled: the unit code is replaced", B3, 1, 0, -1, "6|3|60", "NEW|c3|s3|p3|6|3|60"},
        {"a carton quantity typed as 0", B3, 1, 2, 0, "6|3|60", "u3|NEW|s3|p3|1|3|60"},
        {"a carton quantity typed", B1, 1, 0, 24, "1|1|1", "NEW|-|-|-|24|1|1"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The cases share articles and each one writes its row, so the data is reloaded every
        // time. Otherwise the last case would find NEW already in B1's first slot and be offered
        // slot 2 instead of 1.
        db->ExecuteDirect(QString::fromUtf8(Donnees));
        TFrKvAffecterCodeBarres *f = Ouvrir(c.article);
        EXPECT_EQ(f->InfoParams()->Attribue, c.propose);
        EXPECT_EQ(f->SlotChoisi(), c.propose);
        EXPECT_EQ(f->edCodebarreatribue()->text(), QStringLiteral("NEW"));
        EXPECT_EQ(f->edQutUnite()->value(), 1);
        EXPECT_EQ(QStringLiteral("%1|%2|%3")
                      .arg(f->edQutCarton()->value())
                      .arg(f->edQutSachet()->value())
                      .arg(f->edQutPalette()->value()),
                  QLatin1String(c.affiche));
        // The choice comes after the checks on the proposal. For B2 the proposal is 3; choosing 4
        // leaves slot 3 empty, and its '' is written back as NULL, hence "u2|c2|-|NEW".
        if (c.choisi)
            f->ChoisirSlot(c.choisi);
        if (c.carton >= 0)
            f->edQutCarton()->setValue(c.carton);
        fenetre->btValiderClick();
        EXPECT_EQ(fenetre->ModalResult(), mrOk);
        // Attribue carries the proposal while the window is open and the slot really used once
        // confirmed.
        EXPECT_EQ(f->InfoParams()->Attribue, c.choisi ? c.choisi : c.propose);
        EXPECT_EQ(Ligne(c.article), QLatin1String(c.attendu));
    }
}

TEST_F(AffecterCodeBarresTest, ConfirmingWithoutArticleWritesNothingAndCloses) {
    const QString avant = Ligne(B2);
    TFrKvAffecterCodeBarres *f = Ouvrir(nullptr);
    EXPECT_TRUE(f->edcodearticle()->text().isEmpty());
    EXPECT_EQ(f->edQutCarton()->value(), 1);
    // Without an article all four codes are empty, so the first slot is proposed.
    EXPECT_EQ(f->SlotChoisi(), 1);
    fenetre->btValiderClick();
    EXPECT_EQ(fenetre->ModalResult(), mrOk);
    // Here 0 means that no slot was assigned, although slot 1 was selected on screen.
    EXPECT_EQ(f->InfoParams()->Attribue, 0);
    EXPECT_EQ(Ligne(B2), avant);
    // B1 would betray an unwanted write: saving it would turn its '' into NULL and its quantities
    // of 0 into 1.
    EXPECT_EQ(Ligne(B1), QStringLiteral("-||-|-|0|0|0"));
}

TEST_F(AffecterCodeBarresTest, ChoosingAnArticleLoadsItAndClearingTheChoiceEmptiesTheWindow) {
    TFrKvAffecterCodeBarres *f = Ouvrir(nullptr);
    f->ChoixArticle(G(B2));
    EXPECT_EQ(f->InfoParams()->codeart, G(B2));
    EXPECT_EQ(f->edcodearticle()->text(), QStringLiteral("B2"));
    EXPECT_EQ(f->eddesignation()->text(), QStringLiteral("Deux"));
    EXPECT_EQ(f->edUnite()->text(), QStringLiteral("kg"));
    EXPECT_EQ(f->edcodebarre(2)->text(), QStringLiteral("c2"));
    // B2 has its unit and carton codes, and its third code is '', which counts as free.
    EXPECT_EQ(f->SlotChoisi(), 3);
    // An empty id undoes the choice: the article's fields are cleared and the quantity and slot
    // return to their defaults, while the code to assign stays.
    f->ChoixArticle(TGUID());
    EXPECT_TRUE(f->InfoParams()->codeart.IsEmpty());
    for (TKvTextEdit *e : {f->edcodearticle(), f->eddesignation(), f->edcodebarre(1), f->edcodebarre(2)}) {
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    }
    EXPECT_EQ(f->edQutPalette()->value(), 1);
    EXPECT_EQ(f->SlotChoisi(), 1);
    EXPECT_EQ(f->edCodebarreatribue()->text(), QStringLiteral("NEW"));
}

TEST_F(AffecterCodeBarresTest, ThePickerOffersLiveArticlesOfTheFourStockKinds) {
    TFrKvAffecterCodeBarres *f = Ouvrir(nullptr);
    // Runs the picker's own query. Its lines are joined with a space so that words at line ends do
    // not run together.
    auto q = TKvPgSql::CreateRead(f->choixarticle()->Properties().SQL.join(QLatin1Char(' ')), true);
    QStringList codes;
    for (q->Execute(); !q->Eof(); q->Next())
        codes << q->AsString(QStringLiteral("codearticle"));
    // The comparison includes the order, so the query has to return the articles sorted this way.
    EXPECT_EQ(codes, (QStringList{"B1", "B2", "B3"}));
    EXPECT_EQ(f->choixarticle()->Properties().StoringName, QStringLiteral("choixarticleDESIGNATION"));
    EXPECT_FALSE(f->choixarticle()->Properties().ButtonClear());
}

TEST_F(AffecterCodeBarresTest, OpenedThroughTheRegistryAsADialogWithTheScannedCode) {
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TfoKvAffecterCodeBarres"));
    ASSERT_TRUE(item);
    // Has to be set up before execute(), since the checks after that call expect the dialog to
    // have been answered already.
    RepondreAuDialogue([](TFoBase *w) {
        auto *f = static_cast<TFrKvAffecterCodeBarres *>(w->Frame());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Affectation d'un code à barre à l'article désigné"));
        EXPECT_EQ(f->edCodebarreatribue()->text(), QStringLiteral("6130000000099"));
        f->ChoixArticle(G(B3));
        // B3 has four codes, so slot 1 would be proposed; picking 3 shows that the choice made in
        // the dialog decides, replacing only s3.
        f->ChoisirSlot(3);
        w->btValiderClick();
    });
    int sorties = 0;
    // The first callback fills the parameters with an empty article and the scanned code; the
    // second counts the returns and must run exactly once.
    item->execute(
        [](TCustomInfoParams &p) {
            p.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(TGUID::Empty()));
            p.SetChamp(QStringLiteral("codebarres"), QStringLiteral("6130000000099"));
        },
        [&sorties](TCustomInfoParams &) { ++sorties; }, false);
    EXPECT_EQ(sorties, 1);
    EXPECT_EQ(Ligne(B3), QStringLiteral("u3|c3|6130000000099|p3|6|3|60"));
}

} // namespace
