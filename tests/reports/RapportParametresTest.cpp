// The inputs of a model's parameters: one per parameter by its type, starting from the stored
// value or the saved filters, and the values handed on as report variables, SQL literals and
// texts.
#include "reports/RapportParametres.h"

#include "data/KvPgDataBase.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/FormatSettings.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/report/ReportModel.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace {

// The GUID is default-built and the title is empty unless given, so a parameter made without a
// title shows its name in the layout, as DU does below.
TDataParamRap P(const char *ANom, int AType, const QString &AValeur = QString(), const char *ATitre = "") {
    return TDataParamRap{TGUID(), AType, QString::fromLatin1(ANom), QString::fromUtf8(ATitre), AValeur};
}

// Each test gets its own layout group, property store and change counter. The regional settings
// are shared by the whole process, so SetUp replaces them and TearDown puts them back.
class RapportParametres : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Fixed ids let the tests expect exact SQL literals. Deleting first keeps a second run on
        // the same database from inserting the rows twice. The doubled quote stores the label as
        // Banque d'essai.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM magazin WHERE nom LIKE 'Test %';"
            "INSERT INTO magazin (id, nom) VALUES ('e4300000-0000-7000-8000-000000000001', 'Test Central'),"
            " ('e4300000-0000-7000-8000-000000000002', 'Test Annexe');"
            "DELETE FROM comptacomptes WHERE cpnumero = '512900';"
            "INSERT INTO comptacomptes (id, cpnumero, libcompte) VALUES"
            " ('e4300000-0000-7000-8000-000000000011', '512900', 'Banque d''essai')"));
        // The copy has to come before the assignments below, which write into the shared settings;
        // taken later, it would restore the test's own values.
        FAncien = FormatSettings();
        FormatSettings().DecimalSeparator = QLatin1Char(',');
        FormatSettings().ThousandSeparator = QLatin1Char(' ');
        FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        layout = std::make_unique<TLayoutControl>();
        groupe = layout->Root()->AddGroup(QStringLiteral("GParams"), QStringLiteral("Paramètres"));
    }
    void TearDown() override {
        // groupe was handed out by this layout, so it must not be used from here on.
        layout.reset();
        FormatSettings() = FAncien;
        PgDossierTest::TearDown();
    }

    // Every instance fills the same groupe and adds to the same changements. An empty AScope
    // starts from the stored values, a named one from the filters saved in store.
    std::unique_ptr<TRapportParametres> Creer(const QString &AScope = QString(),
                                              const QStringList *AImposes = nullptr) {
        auto r = std::make_unique<TRapportParametres>(groupe, layout.get(), &store, AScope, AImposes);
        r->OnChange = [this](TRapportParametres *) { ++changements; };
        return r;
    }

    std::unique_ptr<TLayoutControl> layout;
    TLayoutGroup *groupe = nullptr;
    Tkv7PropertiesStore store{nullptr};
    int changements = 0;

private:
    TFormatSettings FAncien;
};

TEST_F(RapportParametres, TitleVariablesAreMadeUniqueAndUnknownTypesShowANotice) {
    auto r = Creer();
    // Three parameters of type 14 want the same title variable, so the later ones take a number:
    // TitreCatArt, TitreCatArt1, TitreCatArt2. Names are trimmed and put in upper case, " cat3 "
    // becoming CAT3.
    r->AjouterTout({P("cat1", 14), P("CAT2", 14), P(" cat3 ", 14), P("DU", 3), P("PLANING", 61), P("X", 0)});
    ASSERT_EQ(r->Count(), 6);
    EXPECT_EQ(r->Nom(2), QStringLiteral("CAT3"));
    EXPECT_EQ(r->Param(0).TitreParam, QStringLiteral("TitreCatArt"));
    EXPECT_EQ(r->Param(1).TitreParam, QStringLiteral("TitreCatArt1"));
    EXPECT_EQ(r->Param(2).TitreParam, QStringLiteral("TitreCatArt2"));
    EXPECT_EQ(r->Param(3).TitreParam, QString());
    for (int i : {4, 5}) {
        // Types 61 and 0 have no input here. A label takes the editor's place, so the group still
        // holds one item per parameter, and the value stays invalid.
        auto *avis = qobject_cast<QLabel *>(r->Param(i).Editeur.data());
        ASSERT_NE(avis, nullptr) << i;
        EXPECT_EQ(avis->text(), QStringLiteral("Type de paramètre non disponible dans VELMOR7"));
        EXPECT_TRUE(avis->font().italic());
        EXPECT_FALSE(r->Param(i).Value.isValid());
    }
    // Type 61 keeps its title variable even though it has no input.
    EXPECT_EQ(r->Param(4).TitreParam, QStringLiteral("TitreCatPlaning"));
    EXPECT_EQ(groupe->Count(), 6);
    EXPECT_EQ(static_cast<TLayoutItem *>(groupe->Child(3))->Caption(), QStringLiteral("DU"))
        << "the name without caption";
    // Vider removes the layout items along with the parameters, which lets a second set of
    // parameters use the same group.
    r->Vider();
    EXPECT_EQ(r->Count(), 0);
    EXPECT_EQ(groupe->Count(), 0);
}

TEST_F(RapportParametres, DatesEndingWithFinTakeTheEndOfTheDay) {
    auto r = Creer();
    // The end of the name decides: DATEFIN moves from 00:00:00 to 23:59:59, while FINHEURE only
    // begins with FIN and keeps its 10:30.
    r->AjouterTout({P("DATEDEB", 3, QStringLiteral("2024-03-01T00:00:00")),
                    P("DATEFIN", 3, QStringLiteral("2024-03-31T00:00:00")),
                    P("FINHEURE", 3, QStringLiteral("31/03/2024 10:30")),
                    P("VIDE", 3, QStringLiteral("pas une date"))});
    EXPECT_EQ(r->GetValStr(0), QStringLiteral("2024-03-01T00:00:00"));
    EXPECT_EQ(r->GetValStr(1), QStringLiteral("2024-03-31T23:59:59"));
    EXPECT_EQ(r->GetValStr(2), QStringLiteral("2024-03-31T10:30:00"))
        << "regional form; a name not ending with FIN";
    // Text that does not read as a date raises nothing: the value is empty as text and NULL as a
    // literal.
    EXPECT_EQ(r->GetValStr(3), QString());
    EXPECT_EQ(r->ValeurSql(3), QStringLiteral("NULL"));
    auto *fin = dynamic_cast<TKvDateTimeEdit *>(r->Param(1).Editeur.data());
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(fin->dateTime(), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    // The pick arrives as 30 April at midnight. The parameter moves it to 23:59:59 and writes that
    // back into the editor, which must not count as another change.
    fin->ChoisirParUtilisateur(DateTime::EncodeDate(2024, 4, 30));
    EXPECT_EQ(r->GetValStr(1), QStringLiteral("2024-04-30T23:59:59"));
    EXPECT_EQ(fin->dateTime(), QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59)));
    EXPECT_EQ(changements, 1) << "the editor shows the end of the day without a second change";
    auto *debut = dynamic_cast<TKvDateTimeEdit *>(r->Param(0).Editeur.data());
    debut->ChoisirParUtilisateur(DateTime::EncodeDate(2024, 4, 1));
    EXPECT_EQ(r->GetValStr(0), QStringLiteral("2024-04-01T00:00:00"));
    EXPECT_EQ(r->ValeurSql(0), QStringLiteral("'2024-04-01T00:00:00'"));
    // An emptied end date stays null; the move to the end of the day applies to real dates only.
    fin->ChoisirParUtilisateur(QVariant());
    EXPECT_EQ(r->ValeurSql(1), QStringLiteral("NULL"));
    // One notice for each of the three picks: fin, debut, then fin emptied.
    EXPECT_EQ(changements, 3);
}

TEST_F(RapportParametres, DropDownsWithAndWithoutAFilterScope) {
    // Without a scope: the stored code, else the first choice.
    auto sans = Creer();
    // Code 3 exists among the choices and is selected. Code 99 does not, and MAG has no stored
    // value, so both fall back to their first choice.
    sans->AjouterTout(
        {P("TAXE", 71, QStringLiteral("3")), P("TAXE2", 71, QStringLiteral("99")), P("MAG", 54)});
    auto *taxe = dynamic_cast<TKvComboBox *>(sans->Param(0).Editeur.data());
    ASSERT_NE(taxe, nullptr);
    EXPECT_EQ(taxe->ItemCount(), 7);
    EXPECT_EQ(taxe->maxVisibleItems(), 20);
    EXPECT_EQ(taxe->toolTip(), QStringLiteral("Type de taxes"));
    EXPECT_EQ(sans->Param(0).TitreValue, QStringLiteral("Taxe sur montant hors TVA"));
    EXPECT_EQ(sans->ValeurSql(0), QStringLiteral("3")) << "a code that reads as an integer is unquoted";
    EXPECT_EQ(sans->Param(1).TitreValue, QStringLiteral("Taxe unique par article"));
    // This needs 'Test Annexe' to come ahead of every other row of magazin in the query's order.
    EXPECT_EQ(sans->Param(2).TitreValue, QStringLiteral("Test Annexe")) << "choices in the query's order";
    EXPECT_EQ(sans->ValeurSql(2), QStringLiteral("'e4300000-0000-7000-8000-000000000002'"));
    // Index 6 is the last of the seven choices and carries code 7: the value handed on is the
    // choice's code, not its position. Setting the index by code counts as a change.
    taxe->setCurrentIndex(6);
    EXPECT_EQ(sans->GetValStr(0), QStringLiteral("7"));
    EXPECT_EQ(sans->Param(0).TitreValue, QStringLiteral("Taxe sur montant TTC facture"));
    EXPECT_EQ(changements, 1);
    // The second set of parameters goes into the same group, so the first must leave it empty.
    sans->Vider();

    // With a scope: the saved filter, imposed filters first; nothing matched selects nothing.
    store.SetDico(QStringLiteral("ListFilters.{X}"), QStringLiteral("TAXE"), QStringLiteral("5"));
    store.SetDico(QStringLiteral("ListFilters.{X}"), QStringLiteral("MAG"),
                  QStringLiteral("e4300000-0000-7000-8000-000000000001"));
    store.SetDico(QStringLiteral("ListFilters.{X}"), QStringLiteral("TYPETABLE"), QStringLiteral("inconnu"));
    // The key in lower case still finds the parameter MAG. The list is passed by address and lives
    // until the end of the test.
    const QStringList imposes{QStringLiteral("mag=e4300000-0000-7000-8000-000000000002")};
    auto avec = Creer(QStringLiteral("ListFilters.{X}"), &imposes);
    avec->AjouterTout({P("TAXE", 71, QStringLiteral("1")), P("MAG", 54), P("TYPETABLE", 83), P("FILTRE", 60),
                       P("NOMBRE", 1), P("AUTRE", 0)});
    EXPECT_EQ(avec->GetValStr(0), QStringLiteral("5")) << "the stored value is not used under a scope";
    EXPECT_EQ(avec->Param(1).TitreValue, QStringLiteral("Test Annexe")) << "the imposed filter wins";
    auto *type = dynamic_cast<TKvComboBox *>(avec->Param(2).Editeur.data());
    // Without a scope the unknown code 99 fell back to the first choice; here the unmatched filter
    // 'inconnu' leaves the index at -1 and the value invalid.
    EXPECT_EQ(type->ItemIndex(), -1);
    EXPECT_FALSE(avec->Param(2).Value.isValid());
    auto *filtre = dynamic_cast<TKvComboBox *>(avec->Param(3).Editeur.data());
    EXPECT_EQ(filtre->ItemText(filtre->ItemCount() - 1), QStringLiteral("Tous / Aucun filtre"));
    EXPECT_EQ(filtre->ItemIndex(), filtre->ItemCount() - 1) << "an empty filter is 'Tous'";
    EXPECT_EQ(avec->ValeurSql(3), QStringLiteral("NULL"));
    EXPECT_FALSE(avec->Param(4).Value.isValid()) << "an empty number under a scope is null";

    QStringList noms, valeurs;
    // AUTRE is missing from these names, yet SaveWindowFilters below does store it: the two
    // methods do not select the same parameters.
    avec->ValeursSaisies(noms, valeurs);
    EXPECT_EQ(noms, (QStringList{QStringLiteral("TAXE"), QStringLiteral("MAG"), QStringLiteral("TYPETABLE"),
                                 QStringLiteral("FILTRE"), QStringLiteral("NOMBRE")}))
        << "a parameter of no type is left out";
    filtre->setCurrentIndex(1);
    avec->SaveWindowFilters();
    EXPECT_EQ(store.GetDico(QStringLiteral("ListFilters.{X}"), QStringLiteral("FILTRE")).toString(),
              QStringLiteral("1"));
    // The imposed id is what gets saved, so it replaces the filter ending in 0001 that was stored
    // at the start.
    EXPECT_EQ(store.GetDico(QStringLiteral("ListFilters.{X}"), QStringLiteral("MAG")).toString(),
              QStringLiteral("e4300000-0000-7000-8000-000000000002"));
    EXPECT_TRUE(store.GetDico(QStringLiteral("ListFilters.{X}"), QStringLiteral("AUTRE")).isValid())
        << "a parameter of no type is stored too";
}

TEST_F(RapportParametres, TextsAndLiteralsUnderFrenchSettings) {
    auto r = Creer();
    // With the comma as decimal separator "12,5" reads as 12.5. "abc" is no number and, without a
    // scope, gives 0 and not null.
    r->AjouterTout({P("TAUX", 1, QStringLiteral("12,5")), P("QUANTITE", 1, QStringLiteral("abc")),
                    P("REGION", 2, QStringLiteral("L'EST")), P("VIDE", 2),
                    P("TYPETABLE", 83, QStringLiteral("3")),
                    P("COMPTE", 67, QStringLiteral("e4300000-0000-7000-8000-000000000011"))});
    // valStr follows the regional settings and sql does not: 12,5 becomes 12.5, the quote in L'EST
    // is doubled, an empty text turns into NULL, and an id is quoted while code 3 is not.
    struct Cas {
        int i;
        const char *valStr;
        const char *sql;
    } cas[] = {{0, "12,5", "12.5"},
               {1, "0", "0"},
               {2, "L'EST", "'L''EST'"},
               {3, "", "NULL"},
               {4, "3", "3"},
               {5, "e4300000-0000-7000-8000-000000000011", "'e4300000-0000-7000-8000-000000000011'"}};
    for (const Cas &c : cas) {
        EXPECT_EQ(r->GetValStr(c.i), QString::fromLatin1(c.valStr)) << c.i;
        EXPECT_EQ(r->ValeurSql(c.i), QString::fromLatin1(c.sql)) << c.i;
    }
    EXPECT_EQ(r->Param(5).TitreValue, QStringLiteral("Banque d'essai"));
    QVariant v;
    // The lookup ignores case: "taux" finds TAUX.
    EXPECT_TRUE(r->TrouverValeur(QStringLiteral("taux"), v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    EXPECT_FALSE(r->TrouverValeur(QStringLiteral("ABSENT"), v));
    // v still held 12.5 from the lookup before, so a failed lookup has to reset it.
    EXPECT_FALSE(v.isValid());
    auto *texte = dynamic_cast<TKvTextEdit *>(r->Param(2).Editeur.data());
    ASSERT_NE(texte, nullptr);
    texte->SetEditValue(QStringLiteral("OUEST")); // a change by code raises no change
    EXPECT_EQ(changements, 0);
    // With the whole text selected, the first key replaces OUEST and does not add to it. Each of
    // the three keys raises one notice, hence 3.
    texte->selectAll();
    QTest::keyClicks(texte, QStringLiteral("SUD"));
    EXPECT_EQ(r->GetValStr(2), QStringLiteral("SUD"));
    EXPECT_EQ(changements, 3);
}

TEST_F(RapportParametres, ReportVariablesTakeValuesAndCaptions) {
    auto r = Creer();
    // TitreMagasin is the name of a text parameter and also the title variable of MAG. The caption
    // is joined to the text with a hyphen: "Préfixe-Test Central".
    r->AjouterTout({P("TitreMagasin", 2, QStringLiteral("Préfixe")),
                    P("MAG", 54, QStringLiteral("e4300000-0000-7000-8000-000000000001")),
                    P("TAXE", 71, QStringLiteral("2")), P("DATEFIN", 3, QStringLiteral("2024-01-31")),
                    P("DATEDEB", 3, QStringLiteral("2024-01-01"))});
    TRptReport rapport;
    // A value left in the report shows whether title variables are emptied before captions are
    // joined on; otherwise the old text would remain in front of the new caption.
    rapport.SetVariable(QStringLiteral("TitreTypeTaxe"), QStringLiteral("reste d'une exécution"));
    r->AppliquerAuRapport(rapport);
    EXPECT_EQ(rapport.Variable(QStringLiteral("TitreTypeTaxe")),
              QStringLiteral("Taxe unitaire sur quantité article"))
        << "emptied first";
    EXPECT_EQ(rapport.Variable(QStringLiteral("TitreMagasin")), QStringLiteral("Préfixe-Test Central"));
    EXPECT_EQ(rapport.Variable(QStringLiteral("MAG")),
              QStringLiteral("e4300000-0000-7000-8000-000000000001"));
    EXPECT_EQ(rapport.Variable(QStringLiteral("TAXE")), QStringLiteral("2"));
    // Dates are printed as the user reads them, midnight without its time; the stored and script
    // forms (GetValStr) stay ISO.
    EXPECT_EQ(rapport.Variable(QStringLiteral("DATEFIN")), QStringLiteral("31/01/2024 23:59:59"));
    EXPECT_EQ(rapport.Variable(QStringLiteral("DATEDEB")), QStringLiteral("01/01/2024"));
    // The same parameter printed as 31/01/2024 23:59:59 above, so printing must not alter what the
    // parameter holds.
    EXPECT_EQ(r->GetValStr(3), QStringLiteral("2024-01-31T23:59:59"));
}

} // namespace
