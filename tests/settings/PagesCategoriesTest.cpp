// The VAT and price category pages as the settings window makes them: through the registry of
// settings pages, in a host of their own.

#include "settings/FicheCatPrix.h"
#include "settings/FicheCatTVA.h"

#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "tests/settings/ParametresFixture.h"

#include <QtWidgets/QCheckBox>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// Each test opens a page on a stored row or on an empty id, changes the record through its fields
// or editors, saves it with Sauver and reads the columns back with SQL. The default price category
// takes another path: it is a text in the session's context and not a column of the record, so its
// tests compare that text and expect the page to stay unmodified. TScriptedPrompts stands in for
// the user where a save could ask something.
class PagesCategoriesTest : public ParametresTest {
protected:
    // Returns the stored text itself and not the parsed GUID, so a test can see its braces and
    // case, and can tell an emptied context from one that does not parse.
    QString Contexte() { return InfoUserDossier()->getContext(QStringLiteral("CATPRIX_DEFAULT")).toString(); }
};

// ---------------------------------------------------------------------------------------------
// VAT categories

TEST_F(PagesCategoriesTest, AnUntouchedNewVatCategoryStoresNothingATouchedOneTakesTheSessionsUser) {
    TScriptedPrompts aucune;
    auto *p = Page<TFrKvFicheCatTVA>(TSD_CATTVA, TGUID());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cattva().State(), dsInsert);
    EXPECT_TRUE(p->GetTitleNode().isEmpty());
    EXPECT_FALSE(p->ModifiedByUser());
    // Saving an untouched new record succeeds without inserting: the table still holds the two
    // rates it started with.
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM cattva")), QStringLiteral("2"));

    p->Actualiser(TGUID());
    p->cattva().FieldByName(QStringLiteral("CATEGORIE"))->SetAsString(QStringLiteral("TVA 0"));
    p->cattva().FieldByName(QStringLiteral("TVA"))->SetAsFloat(0);
    p->cattva().FieldByName(QStringLiteral("CPNUMERO"))->SetAsString(QStringLiteral("445660"));
    // The values went in through the record's fields and not through an editor, so the test raises
    // the flag itself before saving.
    p->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(p));
    // The test fills no iduser_id, so finding the session user's id in the row shows that it is
    // supplied on the way to the table.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT iduser_id::text || ' ' || cpnumero FROM cattva WHERE categorie = 'TVA 0'")),
              VelmorTest::EnsureTestUser(DbName()).id + QStringLiteral(" 445660"))
        << "the session's user";
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(PagesCategoriesTest, AReloadIsNoChangeAndTheRateShowsWithItsFormat) {
    auto *p = Page<TFrKvFicheCatTVA>(TSD_CATTVA, G(TauxTva19));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("TVA 19"));
    // Suggestions come in text order, so "TVA 19" stands before "TVA 9".
    EXPECT_EQ(p->Categorie()->Propositions(), QStringList({"TVA 19", "TVA 9"}));
    EXPECT_EQ(p->Flag()->Propositions(), QStringList({"N", "R"}));
    // The row changes behind the page: its flag goes from R to S, and the suggestions must be read
    // again to give N and S.
    db->ExecuteDirect(QStringLiteral("UPDATE cattva SET tva = 5.5, flag = 'S' WHERE id = '%1'")
                          .arg(QLatin1String(TauxTva9)));
    p->InfoParams()->SetId(G(TauxTva9));
    p->Actualiser(G(TauxTva9));
    EXPECT_FALSE(p->ModifiedByUser()) << "refilled suggestions are not the user's";
    EXPECT_EQ(p->Flag()->Propositions(), QStringList({"N", "S"}));
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("TVA 9"));
    EXPECT_DOUBLE_EQ(p->cattva().FieldByName(QStringLiteral("TVA"))->AsFloat(), 5.5);
    EXPECT_EQ(p->Tva()->text(), QStringLiteral("5.50%"));

    // The format keeps at least two decimals, keeps a third when there is one, and groups
    // thousands with a space: 7.125 stays 7.125% and 1234.5 gives 1 234.50%. The rate is not
    // multiplied by 100.
    const std::pair<double, const char *> taux[] = {{19, "19.00%"}, {7.125, "7.125%"}, {1234.5, "1 234.50%"}};
    for (const auto &[v, texte] : taux) {
        // The record is put in edit state on each pass before its field is written; the editor's
        // text must then follow without a reload.
        p->cattva().Edit();
        p->cattva().FieldByName(QStringLiteral("TVA"))->SetAsFloat(v);
        EXPECT_EQ(p->Tva()->text(), QLatin1String(texte)) << v;
    }
}

// ---------------------------------------------------------------------------------------------
// Price categories

TEST_F(PagesCategoriesTest, TheDefaultBoxFollowsTheRecordAndMovingWritesNothing) {
    TFrKvFicheCatPrix::SetIdDefaut(G(PrixDetail));
    const QString defaut = Contexte();
    EXPECT_EQ(defaut, QStringLiteral("{0190EEEE-0000-7000-8002-000000000001}")) << "kept in braces";
    auto *p = Page<TFrKvFicheCatPrix>(TSD_TARIF, G(PrixDetail));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Default()->isChecked());
    p->InfoParams()->SetId(G(PrixGros));
    p->Actualiser(G(PrixGros));
    EXPECT_FALSE(p->Default()->isChecked());
    // The reload unticked the box by program. If that took the same path as a click, the context
    // would be emptied here.
    EXPECT_EQ(Contexte(), defaut);
    EXPECT_FALSE(p->ModifiedByUser());

    // Ticking replaces the default at once; unticking leaves none.
    p->Default()->click();
    EXPECT_EQ(TFrKvFicheCatPrix::GetIdDefaut(), G(PrixGros));
    EXPECT_FALSE(p->ModifiedByUser()) << "the default is no change of the record";
    p->Default()->click();
    // Both are checked because GetIdDefaut also returns an empty id for a text it cannot read.
    EXPECT_TRUE(Contexte().isEmpty());
    EXPECT_TRUE(TFrKvFicheCatPrix::GetIdDefaut().IsEmpty());

    // A new record has no key yet: ticking it clears the default.
    TFrKvFicheCatPrix::SetIdDefaut(G(PrixDetail));
    p->Actualiser(TGUID());
    p->InfoParams()->SetId(TGUID());
    p->Actualiser(TGUID());
    EXPECT_FALSE(p->Default()->isChecked());
    // PrixDetail is the default at this point. Ticking stores the page's own id, which is empty,
    // so the context ends empty instead of keeping PrixDetail.
    p->Default()->click();
    EXPECT_TRUE(Contexte().isEmpty());
}

TEST_F(PagesCategoriesTest, AContextThatIsNoGuidMeansNoDefault) {
    // The last text is a GUID without its final group: a partial id counts as none.
    for (const char *texte : {"", "pas un guid", "{0190EEEE-0000-7000-8002}"}) {
        InfoUserDossier()->SetContext(QStringLiteral("CATPRIX_DEFAULT"), QString::fromLatin1(texte));
        EXPECT_TRUE(TFrKvFicheCatPrix::GetIdDefaut().IsEmpty()) << texte;
    }
    InfoUserDossier()->SetContext(QStringLiteral("CATPRIX_DEFAULT"),
                                  QStringLiteral("0190eeee-0000-7000-8002-000000000002"));
    EXPECT_EQ(TFrKvFicheCatPrix::GetIdDefaut(), G(PrixGros)) << "every GUID text form reads";
}

TEST_F(PagesCategoriesTest, TheCalculationModeShowsItsLabelAndStoresItsPosition) {
    // Positions 0 to 3 have a label; 4, -1 and a null value give an empty text. Null is thus not
    // shown as mode 0.
    const std::pair<QVariant, const char *> textes[] = {
        {QVariant(0), "0: Tarif saisie manuellement"},
        {QVariant(1), "1: CUMP *(1+ MARGE/100)"},
        {QVariant(2), "2: PUA * (1+MARGE/100)"},
        {QVariant(3), "3: CUA *(1+ MARGE/100)"},
        {QVariant(4), ""},
        {QVariant(-1), ""},
        {QVariant(), ""},
    };
    for (const auto &[v, texte] : textes)
        EXPECT_EQ(TFrKvFicheCatPrix::TexteModeCalcul(v), QString::fromUtf8(texte))
            << v.toString().toStdString();
    EXPECT_EQ(TFrKvFicheCatPrix::ValeurModeCalcul(QStringLiteral("3: CUA *(1+ MARGE/100)")), 3);
    // The two conversions are not exact inverses: mode 4 gives an empty text, and an empty text
    // gives 0.
    EXPECT_EQ(TFrKvFicheCatPrix::ValeurModeCalcul(QString()), 0);

    TScriptedPrompts aucune;
    auto *p = Page<TFrKvFicheCatPrix>(TSD_TARIF, G(PrixDetail));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ModeCalcul()->currentText(), QStringLiteral("2: PUA * (1+MARGE/100)"));
    EXPECT_EQ(p->MargeBenef()->text(), QStringLiteral("30.00%"));
    // The editor holds the label while the record holds the position, so picking this text must
    // store 0 in place of 2.
    p->ModeCalcul()->SetEditValue(QStringLiteral("0: Tarif saisie manuellement")); // as the user picks it
    EXPECT_TRUE(p->ModifiedByUser());
    EXPECT_EQ(p->catprix().FieldByName(QStringLiteral("MODECALCUL"))->AsInteger(), 0);
    p->catprix().FieldByName(QStringLiteral("OBSERVATION"))->SetAsString(QStringLiteral("Clients comptoir"));
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(
        Valeur(QStringLiteral(
                   "SELECT modecalcul || ' ' || prix || ' ' || observation FROM catprix WHERE id = '%1'")
                   .arg(QLatin1String(PrixDetail))),
        QStringLiteral("0 12.5 Clients comptoir"))
        << "the price no editor shows stays as it was";
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

} // namespace
