// The simple reference pages (payment modes, stores, treasury flows, brands, taxes, shelving) and
// the discount category page, as the settings window makes them.

#include "settings/FicheCatPayRem.h"
#include "settings/FicheFluxTresorerie.h"
#include "settings/FicheMagasins.h"
#include "settings/FicheMarques.h"
#include "settings/FicheModereglement.h"
#include "settings/FicheRayonnage.h"
#include "settings/FicheTaxes.h"

#include "kit/Kv7MruEdit.h"
#include "platform/editors/LookupComboBox.h"
#include "platform/editors/RadioGroup.h"
#include "platform/prompts/Prompts.h"
#include "tests/settings/ParametresFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// These ids repeat, by hand, the literals in the SQL of SetUp, so an id changed here has to be
// changed there too. The fourth group tells the tables apart: 8011 for payment modes, 8012 for
// treasury accounts, 8014 for stores, 8015 for taxes, and so on.
const char *const ModeEspeces = "0190eeee-0000-7000-8011-000000000001"; // account CPA
const char *const ModeCheque = "0190eeee-0000-7000-8011-000000000002";
const char *const CompteCpa = "0190eeee-0000-7000-8012-000000000001";
const char *const CompteBna = "0190eeee-0000-7000-8012-000000000002";
const char *const CatCession = "0190eeee-0000-7000-8013-000000000006";
const char *const CatInventaire = "0190eeee-0000-7000-8013-000000000007";
const char *const MagBlida = "0190eeee-0000-7000-8014-000000000001"; // cession, inventory, cash
const char *const MagOran = "0190eeee-0000-7000-8014-000000000002";
const char *const TaxeSansType = "0190eeee-0000-7000-8015-000000000000";  // typex 0
const char *const TaxeHorsListe = "0190eeee-0000-7000-8015-000000000009"; // typex 9
const char *const TaxeHtArticle = "0190eeee-0000-7000-8015-000000000003"; // typex 3
const char *const FluxEnc = "0190eeee-0000-7000-8016-000000000001";
const char *const FluxDec = "0190eeee-0000-7000-8016-000000000002";
const char *const MarqueA = "0190eeee-0000-7000-8017-000000000001";
const char *const MarqueB = "0190eeee-0000-7000-8017-000000000002";
const char *const RayonA = "0190eeee-0000-7000-8018-000000000001";
const char *const RayonB = "0190eeee-0000-7000-8018-000000000002";
const char *const RemiseA = "0190eeee-0000-7000-8019-000000000001";         // kind 2
const char *const RemiseHorsListe = "0190eeee-0000-7000-8019-000000000008"; // kind 8

// Every test starts from the same few rows, chosen so that each page has one row with its values
// set and one that is bare or holds a value its lists do not know. The tests edit and save these
// rows, so they are made anew in SetUp rather than once for the suite.
class PagesReferenceTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        // A skip or a fatal failure inside the base SetUp ends only that function, not this one.
        // Without the check the statements below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows come after the rows they refer to: accounts before payment modes, modes and
        // categories before stores. BNA goes in before CPA although its number, 002, is the higher
        // one, so a list that opens with CPA can owe its order neither to insertion nor to the
        // name. The category of kind 1 is there to be left out of the store lists.
        ExecAdmin(QStringLiteral(
            "TRUNCATE reglement, magazin, taxes, fluxtresorerie, marque, artdepot, catpayrem CASCADE;"
            "INSERT INTO tresorerie (id, typex, nombanque, nocompte) VALUES"
            " ('0190eeee-0000-7000-8012-000000000002', 2, 'BNA Blida', '002'),"
            " ('0190eeee-0000-7000-8012-000000000001', 2, 'CPA Alger', '001');"
            "INSERT INTO reglement (id, modereglement, libelle, especes, encaisse, codecompte_id) VALUES"
            " ('0190eeee-0000-7000-8011-000000000001', 'Espèces', 'Caisse', true, true,"
            "  '0190eeee-0000-7000-8012-000000000001'),"
            " ('0190eeee-0000-7000-8011-000000000002', 'Chèque', 'Banque', false, false, NULL);"
            "INSERT INTO catfacture (id, categorie, typex) VALUES"
            " ('0190eeee-0000-7000-8013-000000000006', 'Transfert', 6),"
            " ('0190eeee-0000-7000-8013-000000000007', 'Inventaire annuel', 7),"
            " ('0190eeee-0000-7000-8013-000000000001', 'Facture essai', 1) ON CONFLICT (id) DO NOTHING;"
            "INSERT INTO magazin (id, nom, catfactc_id, catfacti_id, codereglement_id) VALUES"
            " ('0190eeee-0000-7000-8014-000000000001', 'Blida', '0190eeee-0000-7000-8013-000000000006',"
            "  '0190eeee-0000-7000-8013-000000000007', '0190eeee-0000-7000-8011-000000000001'),"
            " ('0190eeee-0000-7000-8014-000000000002', 'Oran', NULL, NULL, NULL);"
            "INSERT INTO taxes (id, lib, typex, taxe) VALUES"
            " ('0190eeee-0000-7000-8015-000000000000', 'Sans type', 0, 1),"
            " ('0190eeee-0000-7000-8015-000000000009', 'Hors liste', 9, 2),"
            " ('0190eeee-0000-7000-8015-000000000003', 'Sur HT article', 3, 2.5);"
            "INSERT INTO fluxtresorerie (id, codetft, categorie) VALUES"
            " ('0190eeee-0000-7000-8016-000000000001', 'ENC', 'Encaissements'),"
            " ('0190eeee-0000-7000-8016-000000000002', 'DEC', 'Décaissements');"
            "INSERT INTO marque (id, nom) VALUES ('0190eeee-0000-7000-8017-000000000001', 'Cosider'),"
            " ('0190eeee-0000-7000-8017-000000000002', 'Lafarge');"
            "INSERT INTO artdepot (id, nom) VALUES ('0190eeee-0000-7000-8018-000000000001', 'Rayon A'),"
            " ('0190eeee-0000-7000-8018-000000000002', 'Rayon B');"
            "INSERT INTO catpayrem (id, categorie, remise, toutcli, toutart, verrou, typex) VALUES"
            " ('0190eeee-0000-7000-8019-000000000001', 'Grossistes', 5, 'N', 'O', 'O', 2),"
            " ('0190eeee-0000-7000-8019-000000000008', 'Ancienne', 0, 'O', 'O', 'N', 8);"));
        // The default payment mode is kept in a context value, not in a table, so the TRUNCATE
        // above does not reset it. Left over from another test, it could show the default box
        // ticked on a page that has just been opened.
        InfoUserDossier()->SetContext(QStringLiteral("REGLEMENT_DEFAULT"), QString());
    }

    // The context value exactly as the connection holds it (NULL reads as "<null>").
    QString ReglementDefaut() {
        // The second argument makes current_setting return NULL instead of raising an error for a
        // setting that was never made. A value never written ("<null>") and one written as empty
        // text can therefore be told apart.
        return Valeur(QStringLiteral("SELECT current_setting('velmor.reglement_default', true)"));
    }
    // The texts come in list order, so comparing the result checks the sorting of a drop-down as
    // well as its content.
    static QStringList Elements(const QComboBox *ACombo) {
        QStringList l;
        for (int i = 0; i < ACombo->count(); ++i)
            l << ACombo->itemText(i);
        return l;
    }
};

// ---------------------------------------------------------------------------------------------
// The family

// Every page is registered under its kind, loads the row it is given, and shows another row of its
// kind without taking the reload for the user's change. An empty key is a new record for payment
// modes and stores; the other pages first fall back on the parameters' id.
TEST_F(PagesReferenceTest, EveryPageReloadsAnotherRowWithoutBeingModified) {
    struct TCasPage {
        TSettingDialogBox Kind;
        const char *Premier, *Second, *TitrePremier, *TitreSecond;
        // Tells what Actualiser does with an empty key while InfoParams still holds an id. True:
        // the page opens a new record all the same. False: it loads the row of that id again.
        bool CleVideNouvelle;
    };
    const TCasPage cas[] = {
        {TSD_MODEREGLEMENT, ModeEspeces, ModeCheque, "Espèces", "Chèque", true},
        {TSD_MAGASIN, MagBlida, MagOran, "Blida", "Oran", true},
        {TSD_FLUXTRESOR, FluxEnc, FluxDec, "Encaissements", "Décaissements", false},
        {TSD_MARQUE, MarqueA, MarqueB, "Cosider", "Lafarge", false},
        {TSD_TAXE, TaxeHtArticle, TaxeSansType, "Sur HT article", "Sans type", false},
        {TSD_RAYONNAGE, RayonA, RayonB, "Rayon A", "Rayon B", false},
        {TSD_REMISEART, RemiseA, RemiseHorsListe, "Grossistes", "Ancienne", false},
    };
    // No answers are scripted, and the test ends by checking that nothing was asked: moving
    // between records of an unmodified page must not raise a question.
    TScriptedPrompts aucune;
    for (const TCasPage &c : cas) {
        // The pages are taken by their common base, which is enough for the title, the state and
        // the modified flag, so one loop serves every kind in the table.
        auto *p = Page<TFrTaFicheReference>(c.Kind, G(c.Premier));
        ASSERT_TRUE(p) << int(c.Kind);
        EXPECT_EQ(p->GetTitleNode(), QString::fromUtf8(c.TitrePremier));
        EXPECT_FALSE(p->ModifiedByUser()) << int(c.Kind);
        // The id in the parameters is what the fallback reads a few lines below. It has to name
        // the second row by then, since the title expected after the empty key is the second one.
        p->InfoParams()->SetId(G(c.Second));
        p->Actualiser(G(c.Second));
        EXPECT_EQ(p->GetTitleNode(), QString::fromUtf8(c.TitreSecond));
        EXPECT_FALSE(p->ModifiedByUser()) << int(c.Kind);
        // Here the two behaviours part. With the second id still in the parameters, the brand page
        // stays on "Lafarge" in dsBrowse, while the store page goes to dsInsert with an empty
        // title.
        p->Actualiser(TGUID());
        EXPECT_EQ(p->GetDataSet()->State(), c.CleVideNouvelle ? dsInsert : dsBrowse) << int(c.Kind);
        EXPECT_EQ(p->GetTitleNode(), c.CleVideNouvelle ? QString() : QString::fromUtf8(c.TitreSecond));
        // With the id in the parameters emptied as well there is nothing left to fall back on, so
        // now each kind must open a new record, still unmodified and counted as empty.
        p->InfoParams()->SetId(TGUID());
        p->Actualiser(TGUID());
        EXPECT_EQ(p->GetDataSet()->State(), dsInsert) << int(c.Kind) << ": a new record";
        EXPECT_FALSE(p->ModifiedByUser()) << int(c.Kind);
        EXPECT_TRUE(p->isEmpty()) << int(c.Kind);
    }
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

// Flows, brands and taxes record who created them: the user the dossier knows under the
// connection's role, else the nil uuid.
TEST_F(PagesReferenceTest, NewFlowsBrandsAndTaxesCarryTheSessionsUser) {
    struct TCasCreateur {
        TSettingDialogBox Kind;
        // Champ serves twice, as the field name in the data set and as the column name in the
        // query. The upper case does no harm there, because PostgreSQL folds unquoted names to
        // lower case.
        const char *Table, *Champ;
    };
    const TCasCreateur cas[] = {{TSD_FLUXTRESOR, "fluxtresorerie", "CATEGORIE"},
                                {TSD_MARQUE, "marque", "NOM"},
                                {TSD_TAXE, "taxes", "LIB"}};
    // The session's user, made unknown to the dossier by deactivating its row.
    const QString utilisateur = VelmorTest::EnsureTestUser(DbName()).id;
    // The unknown user comes first and the known one last, so a run that reaches the end leaves
    // the user's row active again.
    for (bool connu : {false, true}) {
        ExecAdmin(QStringLiteral("UPDATE utilisateurs SET actif = %1 WHERE id = '%2'")
                      .arg(connu ? QLatin1String("true") : QLatin1String("false"), utilisateur));
        for (const TCasCreateur &c : cas) {
            auto *p = Page<TFrTaFicheReference>(c.Kind, TGUID());
            ASSERT_TRUE(p);
            // The flag is formatted as a number, giving "Nouveau 0" and then "Nouveau 1". Each
            // pass thus has a name of its own, and the query below finds just the row saved in
            // that pass.
            const QString nom = QStringLiteral("Nouveau %1").arg(connu);
            p->GetDataSet()->FieldByName(QLatin1String(c.Champ))->SetAsString(nom);
            // The field was written through the data set and not typed into an editor, so the test
            // itself marks the page as changed by the user before saving.
            p->SetModifiedByUser(true);
            ASSERT_TRUE(Sauver(p)) << c.Table;
            // An unknown user must be stored as the nil uuid and not as NULL, which Valeur would
            // return as "<null>" and so fail the comparison.
            EXPECT_EQ(Valeur(QStringLiteral("SELECT iduser_id::text FROM %1 WHERE %2 = '%3'")
                                 .arg(QLatin1String(c.Table), QLatin1String(c.Champ), nom)),
                      connu ? utilisateur : QStringLiteral("00000000-0000-0000-0000-000000000000"))
                << c.Table;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Payment modes

TEST_F(PagesReferenceTest, TheDefaultBoxWritesTheContextAtOnceAndFollowsTheRecord) {
    auto *p = Page<TFrTaFicheModereglement>(TSD_MODEREGLEMENT, G(ModeEspeces));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->regldefault()->isChecked());
    p->regldefault()->click();
    EXPECT_EQ(InfoUserDossier()->getContext(QStringLiteral("REGLEMENT_DEFAULT")).toString(),
              QStringLiteral("{0190EEEE-0000-7000-8011-000000000001}"))
        << "braced, upper case, before any save";
    EXPECT_TRUE(p->regldefault()->isChecked());
    EXPECT_FALSE(p->ModifiedByUser()) << "the default is no change of the record";

    // The context still names the cash mode while the cheque mode is on show. The box must follow
    // the comparison of the two at each load: unticked here, ticked again once the cash mode is
    // back.
    p->InfoParams()->SetId(G(ModeCheque));
    p->Actualiser(G(ModeCheque));
    EXPECT_FALSE(p->regldefault()->isChecked());
    p->Actualiser(G(ModeEspeces));
    EXPECT_TRUE(p->regldefault()->isChecked());
    p->regldefault()->click();
    EXPECT_FALSE(p->regldefault()->isChecked());
    EXPECT_EQ(ReglementDefaut(), QString()) << "unticking writes the empty text";

    // A mode not saved yet has no key: nothing is written and the box falls back.
    p->regldefault()->click();
    p->Actualiser(G(ModeCheque));
    // Only one mode can be the default. The cash mode was ticked just before, and this click
    // replaces it in the context without the cash mode being touched.
    p->regldefault()->click();
    const QString cheque = ReglementDefaut();
    p->Actualiser(TGUID());
    // The click ticks the box on a record without key, and the page has to take the tick back. The
    // cheque mode must remain the default, which the comparison with the text kept before shows.
    p->regldefault()->click();
    EXPECT_FALSE(p->regldefault()->isChecked());
    EXPECT_EQ(ReglementDefaut(), cheque);
    EXPECT_EQ(cheque, QStringLiteral("{0190EEEE-0000-7000-8011-000000000002}"));
}

TEST_F(PagesReferenceTest, AContextThatIsNoGuidTicksNoMode) {
    auto *p = Page<TFrTaFicheModereglement>(TSD_MODEREGLEMENT, G(ModeEspeces));
    ASSERT_TRUE(p);
    // A plain text, a GUID cut short, and the full key of the cash mode with one character too
    // many. The last would tick the cash mode if only the beginning of the text were read.
    for (const char *texte :
         {"pas un guid", "{0190EEEE-0000-7000-8011}", "0190eeee-0000-7000-8011-000000000001x"}) {
        InfoUserDossier()->SetContext(QStringLiteral("REGLEMENT_DEFAULT"), QString::fromLatin1(texte));
        for (const char *mode : {ModeEspeces, ModeCheque}) {
            p->Actualiser(G(mode));
            EXPECT_FALSE(p->regldefault()->isChecked()) << texte << " " << mode;
        }
    }
    // The page writes the key in braces and upper case, while this text has neither. The box is
    // ticked all the same, so it is the GUID values that are compared and not their spelling.
    InfoUserDossier()->SetContext(QStringLiteral("REGLEMENT_DEFAULT"),
                                  QStringLiteral("0190eeee-0000-7000-8011-000000000001"));
    p->Actualiser(G(ModeEspeces));
    EXPECT_TRUE(p->regldefault()->isChecked()) << "any GUID text form reads";
}

TEST_F(PagesReferenceTest, CtrlDelClearsTheTreasuryAccountWhichIsSavedAsNull) {
    TScriptedPrompts aucune;
    auto *p = Page<TFrTaFicheModereglement>(TSD_MODEREGLEMENT, G(ModeEspeces));
    ASSERT_TRUE(p);
    TKvLookupComboBox *banque = p->Codecompte();
    EXPECT_EQ(Elements(banque), QStringList({"CPA Alger", "BNA Blida"}))
        << "in the order of the account numbers";
    EXPECT_EQ(banque->currentText(), QStringLiteral("CPA Alger"));
    EXPECT_TRUE(p->Encaisse()->isChecked());
    EXPECT_TRUE(p->Espece()->isChecked());

    // Ctrl+Del is the way to empty a drop-down that has no blank entry. It must reach the field as
    // NULL and count as the user's change, otherwise the save below would leave the CPA account in
    // place.
    QTest::keyClick(banque, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(banque->currentIndex(), -1);
    EXPECT_TRUE(p->ModesReglement().FieldByName(QStringLiteral("codecompte_id"))->IsNull());
    EXPECT_TRUE(p->ModifiedByUser());
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codecompte_id::text FROM reglement WHERE id = '%1'")
                         .arg(QLatin1String(ModeEspeces))),
              QStringLiteral("<null>"));

    // Choosing an account again stores its key.
    banque->setCurrentIndex(1);
    // QComboBox emits activated only when the user chooses, not on setCurrentIndex, so the test
    // emits it to play the user's part. Position 1 is BNA Blida, since the list runs CPA, BNA.
    emit banque->activated(1);
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codecompte_id::text FROM reglement WHERE id = '%1'")
                         .arg(QLatin1String(ModeEspeces))),
              QLatin1String(CompteBna));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(PagesReferenceTest, AModeAddedIsNeitherCashNorEncashedOneFromARefreshLeavesBothUnset) {
    TScriptedPrompts aucune;
    auto *p = Page<TFrTaFicheModereglement>(TSD_MODEREGLEMENT, G(ModeCheque));
    ASSERT_TRUE(p);
    // There are two ways to a new record. AjouterFiche sets both flags to false, whereas
    // Actualiser with an empty key, used further down, leaves them NULL. The test saves one mode
    // by each way and compares the stored rows.
    ASSERT_TRUE(p->AjouterFiche());
    EXPECT_FALSE(p->ModifiedByUser());
    p->ModesReglement().FieldByName(QStringLiteral("MODEREGLEMENT"))->SetAsString(QStringLiteral("Virement"));
    p->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(p));

    p->Actualiser(TGUID());
    // An unset flag also shows as an unticked box, so the page cannot tell NULL from false. That
    // is why the query below reads the columns themselves.
    EXPECT_FALSE(p->Espece()->isChecked());
    p->ModesReglement().FieldByName(QStringLiteral("MODEREGLEMENT"))->SetAsString(QStringLiteral("Traite"));
    p->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(p));
    // Joining a text with NULL gives NULL, and string_agg passes over NULL rows. Without the
    // coalesce "Traite" would simply be missing from the result instead of showing its two unset
    // flags.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(modereglement || ' ' || coalesce(especes::text, 'null') || ' ' "
                  "|| coalesce(encaisse::text, 'null'), ', ' ORDER BY modereglement) FROM reglement "
                  "WHERE modereglement IN ('Virement', 'Traite')")),
              QStringLiteral("Traite null null, Virement false false"));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Stores

TEST_F(PagesReferenceTest, AStoreListsOnlyTransferAndInventoryCategoriesAndItsPaymentModeIsAChange) {
    TScriptedPrompts aucune;
    auto *p = Page<TFrTaFicheMagasins>(TSD_MAGASIN, G(MagBlida));
    ASSERT_TRUE(p);
    // The table holds categories of kinds 6, 7 and 1. The transfer list takes kind 6 only and the
    // inventory list kind 7 only, so "Facture essai" of kind 1 must appear in neither.
    EXPECT_EQ(Elements(p->cbCession()), QStringList({"Transfert"}));
    EXPECT_EQ(Elements(p->cbInventaire()), QStringList({"Inventaire annuel"}));
    EXPECT_EQ(Elements(p->cbReglement()), QStringList({"Chèque", "Espèces"}));
    EXPECT_EQ(p->cbCession()->currentText(), QStringLiteral("Transfert")) << "the list opens after the row";
    EXPECT_EQ(p->cbInventaire()->currentText(), QStringLiteral("Inventaire annuel"));
    EXPECT_EQ(p->cbReglement()->currentText(), QStringLiteral("Espèces"));
    EXPECT_FALSE(p->ModifiedByUser());

    // The modes are sorted by name, so position 0 is "Chèque" and differs from the store's current
    // "Espèces". The signal is emitted by hand because setCurrentIndex does not send it.
    p->cbReglement()->setCurrentIndex(0);
    emit p->cbReglement()->activated(0);
    EXPECT_TRUE(p->ModifiedByUser());
    p->Tag()->setText(QStringLiteral("BLI"));
    // QLineEdit sends textEdited only for typing, not for setText, so the signal is added to make
    // the new tag count as an edit.
    emit p->Tag()->textEdited(p->Tag()->text());
    ASSERT_TRUE(Sauver(p));
    // One row proves three things: the new mode and the tag were stored, and the transfer
    // category, which nobody touched, kept its key through the save.
    EXPECT_EQ(
        Valeur(QStringLiteral(
                   "SELECT r.modereglement || ' ' || m.tag || ' ' || m.catfactc_id::text FROM magazin m "
                   "JOIN reglement r ON r.id = m.codereglement_id WHERE m.id = '%1'")
                   .arg(QLatin1String(MagBlida))),
        QStringLiteral("Chèque BLI %1").arg(QLatin1String(CatCession)));

    // A store with none of them shows no choice; a new one is saved without tag.
    p->Actualiser(G(MagOran));
    // The same page showed Blida a moment ago, so these checks also prove that its choices do not
    // linger when the next row holds NULL.
    EXPECT_EQ(p->cbCession()->currentIndex(), -1);
    EXPECT_EQ(p->cbReglement()->currentIndex(), -1);
    p->Actualiser(TGUID());
    p->Magasins().FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Sétif"));
    p->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(p));
    // The coalesce replaces only NULL. Had the empty tag been stored as empty text, the query
    // would return that and the test would fail.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT coalesce(tag, 'sans tag') FROM magazin WHERE nom = 'Sétif'")),
              QStringLiteral("sans tag"));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Taxes

TEST_F(PagesReferenceTest, TheTaxTypeShowsItsModeAndStoresItsPosition) {
    // The type is the position of the text counted from 1, as with 6 for "Taxe sur montant HT
    // facture". Zero, a negative number, a number past the last text and a null value all give an
    // empty text rather than an error.
    const std::pair<QVariant, const char *> textes[] = {{QVariant(1), "Taxe unique par article"},
                                                        {QVariant(6), "Taxe sur montant HT facture"},
                                                        {QVariant(7), "Taxe sur montant TTC facture"},
                                                        {QVariant(0), ""},
                                                        {QVariant(8), ""},
                                                        {QVariant(-1), ""},
                                                        {QVariant(), ""}};
    for (const auto &[v, texte] : textes)
        EXPECT_EQ(TFrTaFicheTaxes::TexteType(v), QString::fromUtf8(texte)) << v.toString().toStdString();

    TScriptedPrompts aucune;
    auto *p = Page<TFrTaFicheTaxes>(TSD_TAXE, G(TaxeHtArticle));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Type()->currentText(), QStringLiteral("Taxe sur montant HT article"));
    // The order matters: the tax with type 9 comes last, so it is the row still open when the next
    // steps pick a type and save, and the query below looks for its id.
    for (const char *taxe : {TaxeSansType, TaxeHorsListe}) {
        p->Actualiser(G(taxe));
        EXPECT_EQ(p->Type()->currentIndex(), -1) << taxe;
        EXPECT_FALSE(p->ModifiedByUser());
    }
    p->Type()->SetEditValue(QStringLiteral("Taxe sur montant HT facture")); // as the user picks it
    EXPECT_TRUE(p->ModifiedByUser());
    EXPECT_EQ(p->Taxes().FieldByName(QStringLiteral("TYPEX"))->AsInteger(), 6);
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT typex FROM taxes WHERE id = '%1'").arg(QLatin1String(TaxeHorsListe))),
        QStringLiteral("6"));

    // A text that is no mode stores 0, and the combo shows none.
    p->Taxes().Edit();
    p->Taxes().FieldByName(QStringLiteral("TYPEX"))->SetText(QStringLiteral("Taxe forfaitaire"));
    EXPECT_EQ(p->Taxes().FieldByName(QStringLiteral("TYPEX"))->AsInteger(), 0);
    EXPECT_EQ(p->Type()->currentIndex(), -1);
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(PagesReferenceTest, ANewTaxStartsAsOneAmountPerArticleOfZeroWithTheVatBefore) {
    auto *p = Page<TFrTaFicheTaxes>(TSD_TAXE, TGUID());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Type()->currentText(), QStringLiteral("Taxe unique par article"));
    EXPECT_DOUBLE_EQ(p->Taxes().FieldByName(QStringLiteral("TAXE"))->AsFloat(), 0);
    // An unticked box would look the same over NULL, so the field is checked too: a new tax must
    // hold a real false.
    EXPECT_FALSE(p->Taxes().FieldByName(QStringLiteral("TVAAPRES"))->IsNull());
    EXPECT_FALSE(p->TvaApres()->isChecked());
    EXPECT_FALSE(p->ModifiedByUser());
    EXPECT_TRUE(p->isEmpty()) << "the defaults are not the user's";
}

// ---------------------------------------------------------------------------------------------
// Discount categories

TEST_F(PagesReferenceTest, ANewDiscountCategoryShowsItsDefaultsUntouchedAndStoresYesNoTexts) {
    TScriptedPrompts aucune;
    auto *p = Page<TFrKvFicheCatPayRem>(TSD_REMISEART, TGUID());
    ASSERT_TRUE(p);
    // Items are counted from 0 and stored kinds from 1, so item 0 stands for kind 1.
    EXPECT_EQ(p->TypeRemise()->ItemIndex(), 0);
    EXPECT_EQ(p->TypeRemise()->Text(), QStringLiteral("Remise en % sur prix ht article"));
    EXPECT_TRUE(p->ToutCli()->isChecked());
    EXPECT_TRUE(p->ToutArt()->isChecked());
    EXPECT_FALSE(p->Verrou()->isChecked());
    EXPECT_DOUBLE_EQ(p->CatPayRem().FieldByName(QStringLiteral("REMISE"))->AsFloat(), 0);
    EXPECT_FALSE(p->ModifiedByUser());
    // The names of the existing categories are proposed in alphabetical order, although
    // "Grossistes" was inserted first.
    EXPECT_EQ(p->Categorie()->Propositions(), QStringList({"Ancienne", "Grossistes"}));

    p->ToutCli()->click();
    EXPECT_TRUE(p->ModifiedByUser());
    // Item 3 is stored as kind 4, as the query below confirms.
    p->TypeRemise()->Item(3)->click();
    p->CatPayRem().FieldByName(QStringLiteral("CATEGORIE"))->SetAsString(QStringLiteral("Détaillants"));
    ASSERT_TRUE(Sauver(p));
    // "NON 4 0" reads as all customers N after the click, all articles O and lock N as by default,
    // then kind 4 and a discount of 0.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT toutcli || toutart || verrou || ' ' || typex || ' ' || remise FROM "
                              "catpayrem WHERE categorie = 'Détaillants'")),
        QStringLiteral("NON 4 0"));

    // A kind no item stands for shows none chosen.
    p->Actualiser(G(RemiseHorsListe));
    EXPECT_EQ(p->TypeRemise()->ItemIndex(), -1);
    // This row has kind 2, N for all customers and O for the lock. It checks the way back: 2
    // selects the second item, N unticks a box and O ticks it.
    p->Actualiser(G(RemiseA));
    EXPECT_EQ(p->TypeRemise()->Text(), QStringLiteral("Remise en valeur sur prix article"));
    EXPECT_FALSE(p->ToutCli()->isChecked());
    EXPECT_TRUE(p->Verrou()->isChecked());
    EXPECT_TRUE(aucune.Asked().isEmpty());

    // The parameters copy their own fields.
    TFicheCatPayRemInfoParams a, b;
    a.catfact = G(RemiseA);
    a.sql = QStringLiteral("SELECT 1");
    // The two fields belong to the derived parameters, so assign has to copy them in addition to
    // whatever the base copies. A field added there needs the same care and a line here.
    b.assign(a);
    EXPECT_EQ(b.catfact, G(RemiseA));
    EXPECT_EQ(b.sql, QStringLiteral("SELECT 1"));
}

} // namespace
