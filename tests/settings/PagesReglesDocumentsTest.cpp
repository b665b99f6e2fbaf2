// The category pages whose categories take rules by document category: stock categories,
// third-party account categories and document link categories, as the settings window makes
// them (through the registry of settings pages, in a host of their own), on the cluster.

#include "settings/FicheCatCompteTiers.h"
#include "settings/FicheCatLienDocs.h"
#include "settings/FicheCatStock.h"

#include "data/KvMetadataRegistry.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/settings/ParametresFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// The final digits of these ids spell the kind in decimal, so kind 22 ends in 022. The shared
// group 8062 is what lets SetUp find and delete the rows of an earlier test.
const char *const CfStockInit = "0190eeee-0000-7000-8062-000000000008";  // kind 8
const char *const CfProduction = "0190eeee-0000-7000-8062-000000000009"; // kind 9
const char *const CfRegul = "0190eeee-0000-7000-8062-000000000010";      // kind 10
const char *const CfVente = "0190eeee-0000-7000-8062-000000000001";      // kind 1
const char *const CfReglement = "0190eeee-0000-7000-8062-000000000013";  // kind 13
const char *const CfLocation = "0190eeee-0000-7000-8062-000000000022";   // kind 22
const char *const CfCession = "0190eeee-0000-7000-8062-000000000006";    // kind 6
const char *const StockA = "0190eeee-0000-7000-8062-00000000a001";
const char *const CompteA = "0190eeee-0000-7000-8062-00000000b001";
const char *const LienA = "0190eeee-0000-7000-8062-00000000c001"; // kind 1, link type 1, main: the invoice

// The fixture holds one category for each of the three pages, each with a single rule: stock
// category A takes the initial stock, account category A the sales invoice, and link category A
// has the invoice as main document and the customer payment linked to it. The expected lists and
// counts in the tests follow from these rows, so a document category added here changes many of
// them.
class PagesRegles : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        // A skip or fatal failure in the base returns from the base only, so it is looked for here
        // before anything touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The triggers are dropped before the inserts, because one left by a test that stopped
        // halfway would refuse the fixture's own rules. The document categories are deleted by
        // prefix, which keeps those that others put there. The first arg call fills %1 to %9 in
        // one pass, and the second then finds %10 as the lowest marker left. The % of the LIKE
        // pattern has no digit after it and stays as it is.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE catcomptecli, doccomptecli, catlienfacture, doclienfacture CASCADE;"
                "DROP TRIGGER IF EXISTS echec_regles ON docstock;"
                "DROP TRIGGER IF EXISTS echec_regles ON doccomptecli;"
                "DROP TRIGGER IF EXISTS echec_regles ON doclienfacture;"
                "DELETE FROM catfacture WHERE id::text LIKE '0190eeee-0000-7000-8062-%';"
                "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'STOCK INITIAL', 8),"
                " ('%2', 'PRODUCTION', 9), ('%3', 'REGULARISATION', 10), ('%4', 'FACTURE VENTE', 1),"
                " ('%5', 'REGLEMENT CLIENT', 13), ('%6', 'LOCATION', 22), ('%7', 'CESSION', 6);"
                "INSERT INTO catstock (id, categorie, cumpmode) VALUES ('%8', 'STOCK A', 1);"
                "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES ('%8', '%1', 8);"
                "INSERT INTO catcomptecli (id, categorie) VALUES ('%9', 'COMPTE A');"
                "INSERT INTO doccomptecli (codecat_id, catfact_id, typex, mvtcomptclif, mvtcomptclip)"
                " VALUES ('%9', '%4', 1, true, true);"
                "INSERT INTO catlienfacture (id, typex, categorie, catfact_id, typeliendoc, grpos)"
                " VALUES ('%10', 1, 'LIEN A', '%4', 1, 'R');"
                "INSERT INTO doclienfacture (typex, codecat_id, catfact_id, grpos) VALUES (1, '%10', '%5', "
                "'L');")
                .arg(QLatin1String(CfStockInit), QLatin1String(CfProduction), QLatin1String(CfRegul),
                     QLatin1String(CfVente), QLatin1String(CfReglement), QLatin1String(CfLocation),
                     QLatin1String(CfCession), QLatin1String(StockA), QLatin1String(CompteA))
                .arg(QLatin1String(LienA)));
        // The registry is a single instance that outlives a test, so it is loaded again now that
        // the statements above have changed the database.
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }

    // Opens a page through the registry, as the settings window does. The cast gives null both
    // when no page was made and when it is of another class, so callers check the result first.
    // The host is shown and the events are run, so that the page is laid out and has handled its
    // pending messages before a test sends it keys.
    template <class P> P *PageDe(TSettingDialogBox AKind, int ASousType, const TGUID &AId) {
        auto *hote = Garder(new QWidget);
        hote->resize(900, 600);
        auto *p = dynamic_cast<P *>(SettingsDialogInfos().execute(hote, AKind, ASousType, AId));
        hote->show();
        QCoreApplication::processEvents();
        return p;
    }
    static QStringList Disponibles(const TFrFicheDocumentsRegles *p) {
        QStringList l;
        for (int i = 0; i < p->Liste_docs()->count(); ++i)
            l << p->Liste_docs()->item(i)->text();
        return l;
    }
    // Selects the available items of these names and double-clicks them onto the grid.
    static void Attacher(TFrFicheDocumentsRegles *p, const QStringList &ANoms) {
        // An earlier selection would be attached along with the new one, hence the clearing. A
        // name that is not on offer is passed over in silence, so a caller that depends on it
        // should check the number of rules afterwards.
        p->Liste_docs()->clearSelection();
        for (int i = 0; i < p->Liste_docs()->count(); ++i)
            if (ANoms.contains(p->Liste_docs()->item(i)->text()))
                p->Liste_docs()->item(i)->setSelected(true);
        p->Liste_docsDblClick();
    }
    // A choice in a drop-down as the user makes it.
    static void Choisir(QComboBox *ACombo, const QString &ATexte) {
        // An unknown text gives -1 and a failed assertion, which leaves this helper but not the
        // test that called it. The signal is emitted because setCurrentIndex alone does not tell
        // the page of a user's choice.
        const int i = ACombo->findText(ATexte);
        ASSERT_GE(i, 0) << ATexte.toStdString();
        ACombo->setCurrentIndex(i);
        emit ACombo->activated(i);
    }
    // One text for each record, in the order of the data set. NULL becomes "<null>", so an unset
    // flag is not mistaken for "False" or for an empty text.
    static QStringList Valeurs(TKvPgDataSet &ADataSet, const char *AChamp) {
        QStringList l;
        ADataSet.ScanRecords([&] {
            TField *f = ADataSet.FieldByName(QLatin1String(AChamp));
            l << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
        });
        return l;
    }
    // The argument is pasted behind FROM, so it can carry a WHERE clause after the table name.
    int Nombre(const QString &ATable) {
        return Valeur(QStringLiteral("SELECT count(*) FROM ") + ATable).toInt();
    }
    // Inserts into the rules table fail until the trigger is dropped.
    void EchecDesRegles(const char *ATable) {
        // The function is replaced if it exists, so it can serve one table after another, and the
        // trigger can bear the same name on each, since trigger names belong to their table. Only
        // inserts into the rules are refused. The category itself could still be written, which is
        // what makes the half-finished save worth testing.
        ExecAdmin(
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION public.echec_regles_essai() RETURNS trigger LANGUAGE plpgsql "
                "AS $$ BEGIN RAISE EXCEPTION 'règle refusée'; END $$;"
                "CREATE TRIGGER echec_regles BEFORE INSERT ON %1 FOR EACH ROW"
                " EXECUTE FUNCTION public.echec_regles_essai();")
                .arg(QLatin1String(ATable)));
    }
};

// ---------------------------------------------------------------------------------------------
// The shared pattern

TEST_F(PagesRegles, AnAttachedCategoryIsNotOfferedAndComesBackOnceItsRuleIsRemoved) {
    TScriptedPrompts aucune;
    // Qt's own default is 10 as well, so the distance is first set to something else. Only then
    // does reading 10 below prove that the page has set it.
    QApplication::setStartDragDistance(3);
    auto *p = PageDe<TFrKvFicheCatStocks>(TSD_CATSTOCK, 0, G(StockA));
    ASSERT_TRUE(p);
    EXPECT_EQ(QApplication::startDragDistance(), 10);
    // Stock document kinds only, the attached one left out.
    EXPECT_EQ(Disponibles(p), QStringList({"PRODUCTION", "REGULARISATION"}));
    EXPECT_FALSE(p->ModifiedByUser());

    // Ctrl+Del on the focused row: the list is refilled after the deletion is over.
    p->view()->SetFocusedRecordIndex(0);
    p->view()->Table()->setFocus();
    // The key goes to the inner table with its first row focused, that is to the rule for "STOCK
    // INITIAL", the only one this category has.
    QTest::keyClick(p->view()->Table(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(p->DocStock().RecordCount(), 0);
    EXPECT_TRUE(p->ModifiedByUser());
    EXPECT_EQ(Disponibles(p), QStringList({"PRODUCTION", "REGULARISATION"}))
        << "refilled later, not in the delete";
    // The refill waits in the event queue until the events are run. Only then is the freed
    // category offered again, at its alphabetical place.
    QCoreApplication::processEvents();
    EXPECT_EQ(Disponibles(p), QStringList({"PRODUCTION", "REGULARISATION", "STOCK INITIAL"}));
    EXPECT_EQ(Nombre(QStringLiteral("docstock WHERE catfact_id = '") + QLatin1String(CfStockInit) + "'"), 1)
        << "nothing written before the save";

    // Two quick deletions refill the list once (the pending message is replaced, not added).
    Attacher(p, {"PRODUCTION", "REGULARISATION"});
    ASSERT_EQ(p->DocStock().RecordCount(), 2);
    int remplissages = 0;
    // Clearing a QListWidget resets its model, while adding items only inserts rows, so the resets
    // count the refills. The lambda refers to the local counter, which is declared before the page
    // is deleted and outlives it.
    QObject::connect(p->Liste_docs()->model(), &QAbstractItemModel::modelReset, [&] { ++remplissages; });
    const int avant = remplissages;
    p->view()->SetFocusedRecordIndex(0);
    // No events run between the two calls, so both deletions ask for a refill before the first one
    // is carried out. The second call takes the row that is left, which is why the count reaches
    // 0.
    p->RetirerDocument();
    p->RetirerDocument();
    EXPECT_EQ(p->DocStock().RecordCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(remplissages - avant, 1);
    EXPECT_EQ(Disponibles(p), QStringList({"PRODUCTION", "REGULARISATION", "STOCK INITIAL"}));

    // "Retirer le document" is offered only on a row.
    p->PopupMenuDocsPopup();
    EXPECT_FALSE(p->miRetirerDoc()->isEnabled());
    Attacher(p, {"PRODUCTION"});
    // The menu's state is worked out when it pops up, so this has to be called again after the
    // rule was attached. Triggering a disabled QAction does nothing, and the removal below would
    // then not happen.
    p->PopupMenuDocsPopup();
    EXPECT_TRUE(p->miRetirerDoc()->isEnabled());
    p->miRetirerDoc()->trigger();
    EXPECT_EQ(p->DocStock().RecordCount(), 0);

    // The drag distance stays set for the application once the page is gone.
    delete p;
    EXPECT_EQ(QApplication::startDragDistance(), 10);
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

TEST_F(PagesRegles, SelectedCategoriesAttachInListOrderWithTheirKindsAndTheNewKeyReachesThem) {
    TScriptedPrompts aucune;
    auto *p = PageDe<TFrKvFicheCatStocks>(TSD_CATSTOCK, 0, TGUID());
    ASSERT_TRUE(p);
    EXPECT_EQ(Disponibles(p), QStringList({"PRODUCTION", "REGULARISATION", "STOCK INITIAL"}));
    // Dropped as the list's drag object would carry them.
    std::unique_ptr<TTextDragObject> objet;
    for (int i = 0; i < 3; ++i)
        p->Liste_docs()->item(i)->setSelected(true);
    // The test owns the drag object and only lends it to the grid, first to ask whether it may be
    // dropped and then for the drop itself. A drag without object, as checked below, is refused.
    objet = p->Liste_docsStartDrag();
    ASSERT_TRUE(objet);
    ASSERT_TRUE(p->viewDragOver(objet.get()));
    EXPECT_FALSE(p->viewDragOver(nullptr));
    p->GridDragDrop(*objet);
    EXPECT_EQ(Valeurs(p->DocStock(), "CATEGORIE"),
              QStringList({"PRODUCTION", "REGULARISATION", "STOCK INITIAL"}));
    // The rules keep the alphabetical order of the list, so the kinds read 9, 10, 8 and not in
    // numerical order. Each kind was taken over from its document category.
    EXPECT_EQ(Valeurs(p->DocStock(), "TYPEX"), QStringList({"9", "10", "8"}));
    // The category is new and has no key to hand on yet. The rules wait with NULL, and the save
    // fills in the key once it exists.
    EXPECT_EQ(Valeurs(p->DocStock(), "codecat_id"), QStringList({"<null>", "<null>", "<null>"}));
    EXPECT_TRUE(Disponibles(p).isEmpty());
    EXPECT_TRUE(p->ModifiedByUser());

    QTest::keyClicks(p->Categorie(), QStringLiteral("STOCK NEUF"));
    ASSERT_TRUE(Sauver(p));
    const QString cle = Valeur(QStringLiteral("SELECT id FROM catstock WHERE categorie = 'STOCK NEUF'"));
    // The parameters must receive the key of the new row. If they stayed empty, the page would
    // still stand for a new category after the save.
    EXPECT_EQ(p->InfoParams()->Id(), TextToGuid(cle));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT string_agg(typex::text, ',' ORDER BY typex) FROM docstock WHERE "
                                    "codecat_id = '%1'")
                         .arg(cle)),
              QStringLiteral("8,9,10"));
    // The page shows the saved category and its rows, unmodified.
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("STOCK NEUF"));
    EXPECT_EQ(p->DocStock().RecordCount(), 3);
    EXPECT_FALSE(p->ModifiedByUser());
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

TEST_F(PagesRegles, TheModeAndTypeTextsGoBothWays) {
    TScriptedPrompts aucune;
    auto *p = PageDe<TFrKvFicheCatStocks>(TSD_CATSTOCK, 0, G(StockA));
    ASSERT_TRUE(p);
    // The stored mode is the position of its text counted from 0, so the fixture's mode 1 shows
    // the second text.
    EXPECT_EQ(p->ModeCalcul()->currentText(), TFrKvFicheCatStocks::ModesCalcul().at(1));
    TField *mode = p->CatStock().FieldByName(QStringLiteral("CUMPMODE"));
    p->CatStock().Edit();
    struct {
        QVariant Valeur;
        int Libelle; // -1: empty
    } const modes[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}, {QVariant(), -1}};
    // Modes 0 and 2 give their texts. The number 3 lies past the last one, and like -1 and NULL it
    // gives an empty text.
    for (const auto &c : modes) {
        mode->SetValue(c.Valeur);
        EXPECT_EQ(mode->Text(), c.Libelle < 0 ? QString() : TFrKvFicheCatStocks::ModesCalcul().at(c.Libelle))
            << c.Valeur.toString().toStdString();
    }
    mode->SetText(TFrKvFicheCatStocks::ModesCalcul().at(2));
    EXPECT_EQ(mode->AsInteger(), 2);
    // A text that is no mode is stored as -1, which in turn reads back as an empty text.
    mode->SetText(QStringLiteral("FIFO"));
    EXPECT_EQ(mode->AsInteger(), -1);
    // The drop-down writes through the same texts.
    Choisir(p->ModeCalcul(), TFrKvFicheCatStocks::ModesCalcul().at(0));
    EXPECT_EQ(mode->AsInteger(), 0);
    EXPECT_TRUE(p->ModifiedByUser());

    TField *type = p->DocStock().FieldByName(QStringLiteral("TYPEX"));
    p->DocStock().Edit();
    EXPECT_EQ(type->Text(), QStringLiteral("Stock Initial"));
    // Kind 1 is a known document kind, but this page names only those of stock documents, so its
    // text stays empty.
    type->SetValue(1);
    EXPECT_TRUE(type->Text().isEmpty()) << "a kind that is no stock document kind";
    type->Clear();
    EXPECT_TRUE(type->Text().isEmpty());
    type->SetText(QStringLiteral("Régularisation"));
    EXPECT_EQ(type->AsInteger(), 10);
    // Unlike the calculation mode, which falls to -1, a type text the page does not know clears
    // the field to NULL.
    type->SetText(QStringLiteral("Facture de Vente"));
    EXPECT_TRUE(type->IsNull());
    // The changes to the rule were trials of the conversion only, and cancelling drops them with
    // the record's edit state.
    p->DocStock().Cancel();
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

// The three pages: a category without rule is refused, with nothing written; an untouched new
// category writes nothing; a failure of the rules leaves the category unwritten, and a second
// save once the fault is mended writes both.
struct TCasPageRegles {
    // Besides naming the case in a failure message, this text decides in Page which page is
    // opened.
    const char *Nom;
    const char *TableCategories;
    const char *TableRegles;
    // The whole text of the refusal, compared word for word. The link page words it differently
    // from the other two.
    const char *Refus;
    std::function<void(TFrFicheDocumentsRegles *, const QString &)> Nommer;
    const char *Document; // an available document category
};

class PagesReglesCas : public PagesRegles {
protected:
    // Opens the page as the base class the three have in common, so that one test body can run on
    // all of them.
    TFrFicheDocumentsRegles *Ouvrir(TSettingDialogBox AKind, int ASousType, const TGUID &AId) {
        return PageDe<TFrFicheDocumentsRegles>(AKind, ASousType, AId);
    }
    std::vector<TCasPageRegles> Cas() {
        auto nommer = [](TFrFicheDocumentsRegles *p, const QString &ANom) {
            TKvPgDataSet *d = p->GetDataSet();
            // A new category may already be in insert state, where Edit has no place, so it is
            // called only when the record is neither being edited nor inserted.
            if (d->State() != dsEdit && d->State() != dsInsert)
                d->Edit();
            d->FieldByName(QStringLiteral("CATEGORIE"))->SetAsString(ANom);
        };
        return {
            {"stock", "catstock", "docstock", "Vous devez sélectionner un document copié", nommer,
             "PRODUCTION"},
            {"compte", "catcomptecli", "doccomptecli", "Vous devez sélectionner un document copié", nommer,
             "FACTURE VENTE"},
            {"lien", "catlienfacture", "doclienfacture", "Vous devez sélectionner au moins un document lié",
             nommer, "LOCATION"},
        };
    }
    // Opens a new category of the case given. Any name other than "stock" and "compte" ends at the
    // link page, opened with kind 1.
    TFrFicheDocumentsRegles *Page(const TCasPageRegles &c) {
        const QString nom = QLatin1String(c.Nom);
        if (nom == QLatin1String("stock"))
            return Ouvrir(TSD_CATSTOCK, 0, TGUID());
        if (nom == QLatin1String("compte"))
            return Ouvrir(TSD_CATCOMPTETIERS, 0, TGUID());
        auto *l = dynamic_cast<TFrKvFicheCatLienDocs *>(Ouvrir(TSD_LIAISONDOC, 1, TGUID()));
        // The main document first: the available documents depend on it.
        if (l)
            Choisir(l->DocPrincipal(), QStringLiteral("FACTURE VENTE"));
        return l;
    }
};

TEST_F(PagesReglesCas, NoRuleIsRefusedAndAnUntouchedNewCategoryWritesNothing) {
    for (const TCasPageRegles &c : Cas()) {
        SCOPED_TRACE(c.Nom);
        const QString table = QLatin1String(c.TableCategories);
        // The tests compare with the count taken here rather than with a fixed number, because the
        // fixture has already put a category of its own into the table.
        const int avant = Nombre(table);
        {
            TScriptedPrompts aucune;
            TFrFicheDocumentsRegles *p = Page(c);
            ASSERT_TRUE(p);
            // The link case is left out because Page has chosen a main document for it, so it is
            // no longer untouched. Its own check stands at the end of the test, without that
            // choice.
            if (QLatin1String(c.Nom) != QLatin1String("lien")) {
                // Saving with nothing to write counts as a success, not as a refusal: the result
                // is true, no message appears and the table does not grow.
                EXPECT_TRUE(Sauver(p));
                EXPECT_EQ(Nombre(table), avant);
                EXPECT_TRUE(aucune.Asked().isEmpty());
            }
        }
        // One answer is scripted because exactly one message is expected, the refusal that the
        // user confirms with OK.
        TScriptedPrompts refus({TPromptResult::OK});
        TFrFicheDocumentsRegles *p = Page(c);
        ASSERT_TRUE(p);
        c.Nommer(p, QStringLiteral("SANS REGLE"));
        p->SetModifiedByUser(true);
        EXPECT_FALSE(Sauver(p));
        ASSERT_EQ(refus.Asked().size(), 1);
        EXPECT_EQ(refus.Asked().at(0).Kind, TPromptKind::Error);
        EXPECT_EQ(refus.Asked().at(0).Text, QString::fromUtf8(c.Refus));
        EXPECT_EQ(Nombre(table), avant);
        // The refused category must remain a new one. A key kept in the parameters would point to
        // a row that was never written.
        EXPECT_TRUE(p->InfoParams()->Id().IsEmpty());
    }
    // The link page's untouched new category: its key is made at once, yet nothing is written.
    TScriptedPrompts aucune;
    auto *l = PageDe<TFrKvFicheCatLienDocs>(TSD_LIAISONDOC, 2, TGUID());
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->Catliendoc().FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty());
    // The key alone must not make the record count as filled in, or the save below would write a
    // category nobody has entered.
    EXPECT_TRUE(l->isEmpty());
    const int avant = Nombre(QStringLiteral("catlienfacture"));
    EXPECT_TRUE(Sauver(l));
    EXPECT_EQ(Nombre(QStringLiteral("catlienfacture")), avant);
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(PagesReglesCas, AFailureOfTheRulesWritesNeitherAndASecondSaveWritesBoth) {
    for (const TCasPageRegles &c : Cas()) {
        SCOPED_TRACE(c.Nom);
        const QString table = QLatin1String(c.TableCategories);
        const QString regles = QLatin1String(c.TableRegles);
        EchecDesRegles(c.TableRegles);
        TScriptedPrompts aucune;
        TFrFicheDocumentsRegles *p = Page(c);
        ASSERT_TRUE(p);
        c.Nommer(p, QStringLiteral("NOUVELLE ") + QString::fromLatin1(c.Nom).toUpper());
        Attacher(p, {QLatin1String(c.Document)});
        // Attacher says nothing when the name is not offered, so the count is checked here, and
        // the message lists what the page did offer.
        ASSERT_EQ(p->Regles().RecordCount(), 1) << Disponibles(p).join(QLatin1Char(',')).toStdString();
        const int categories = Nombre(table), lignes = Nombre(regles);
        p->InfoParams()->flgError = false;
        // SauverFiche is called directly, so that the exception raised by the trigger arrives
        // here.
        EXPECT_ANY_THROW(p->SauverFiche());
        // The trigger sits on the rules table only, so the insert of the category would succeed by
        // itself. An unchanged count shows that both writes stand or fall together.
        EXPECT_EQ(Nombre(table), categories) << "the category goes with its rules";
        EXPECT_EQ(Nombre(regles), lignes);
        EXPECT_TRUE(p->InfoParams()->Id().IsEmpty()) << "still a new category";
        // The page has to keep the entry after the failure: still modified and with its rule in
        // the grid. The second save depends on that, as nothing is typed again.
        EXPECT_TRUE(p->ModifiedByUser());
        EXPECT_EQ(p->Regles().RecordCount(), 1);

        ExecAdmin(QStringLiteral("DROP TRIGGER echec_regles ON %1;").arg(regles));
        ASSERT_TRUE(Sauver(p));
        // Exactly one more, so the failed attempt has left no second copy behind.
        EXPECT_EQ(Nombre(table), categories + 1);
        const QString cle = GuidToText(p->InfoParams()->Id());
        ASSERT_FALSE(p->InfoParams()->Id().IsEmpty());
        EXPECT_EQ(Valeur(QStringLiteral("SELECT categorie FROM %1 WHERE id = '%2'").arg(table, cle)),
                  QStringLiteral("NOUVELLE ") + QString::fromLatin1(c.Nom).toUpper());
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE codecat_id = '%2'").arg(regles, cle)),
                  QStringLiteral("1"));
        EXPECT_FALSE(p->ModifiedByUser());
        EXPECT_TRUE(aucune.Unexpected().isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// Third-party account categories

TEST_F(PagesRegles, AccountRulesTakeTheDefaultFlagsOfTheirKind) {
    // The flags are variants because they have three states. Sales kinds such as 1 get both,
    // payment kinds such as 13 only the payment flag, and kinds 12 and 22 get neither true nor
    // false but no value at all.
    struct {
        int Typex;
        QVariant Facture, Paiement;
    } const cas[] = {{1, true, true},
                     {5, true, true},
                     {13, false, true},
                     {16, false, true},
                     {12, QVariant(), QVariant()},
                     {22, QVariant(), QVariant()}};
    for (const auto &c : cas) {
        const auto m = TFrKvFicheCatCompteCli::MouvementsDefaut(c.Typex);
        EXPECT_EQ(m.Facture, c.Facture) << c.Typex;
        EXPECT_EQ(m.Paiement, c.Paiement) << c.Typex;
    }

    TScriptedPrompts aucune;
    auto *p = PageDe<TFrKvFicheCatCompteCli>(TSD_CATCOMPTETIERS, 0, TGUID());
    ASSERT_TRUE(p);
    // Only the kinds of the account family: neither the stock kinds nor a store transfer.
    EXPECT_EQ(Disponibles(p), QStringList({"FACTURE VENTE", "LOCATION", "REGLEMENT CLIENT"}));
    // One at a time, since a single call would attach them in list order. This gives the kinds 1,
    // 13, 22, where the alphabetical list would have put the rental before the payment.
    for (const char *d : {"FACTURE VENTE", "REGLEMENT CLIENT", "LOCATION"})
        Attacher(p, {QLatin1String(d)});
    EXPECT_EQ(Valeurs(p->DocCompteCli(), "TYPEX"), QStringList({"1", "13", "22"}));
    // This list and the next run parallel to the kinds above: the invoice has True and True, the
    // payment False and True, the rental two unset flags.
    EXPECT_EQ(Valeurs(p->DocCompteCli(), "MVTCOMPTCLIF"), QStringList({"True", "False", "<null>"}));
    EXPECT_EQ(Valeurs(p->DocCompteCli(), "MVTCOMPTCLIP"), QStringList({"True", "True", "<null>"}));
    QTest::keyClicks(p->nom(), QStringLiteral("COMPTE NEUF"));
    ASSERT_TRUE(Sauver(p));
    // concat_ws leaves NULL out together with its separator, so the rental shows as a bare "22". A
    // flag stored as false would appear as "/f".
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(concat_ws('/', d.typex, d.mvtcomptclif, d.mvtcomptclip), ' ' "
                  "ORDER BY d.typex) FROM doccomptecli d JOIN catcomptecli c ON c.id = d.codecat_id "
                  "WHERE c.categorie = 'COMPTE NEUF'")),
              QStringLiteral("1/t/t 13/f/t 22"));

    // Unticking "Facture" on an existing category's rule is written and read back.
    auto *e = PageDe<TFrKvFicheCatCompteCli>(TSD_CATCOMPTETIERS, 0, G(CompteA));
    ASSERT_TRUE(e);
    EXPECT_EQ(Disponibles(e), QStringList({"LOCATION", "REGLEMENT CLIENT"}));
    e->DocCompteCli().First();
    e->DocCompteCli().Edit();
    e->DocCompteCli().FieldByName(QStringLiteral("MVTCOMPTCLIF"))->SetAsBoolean(false);
    e->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(e));
    // Loading the category again makes the next check read what the database holds, not what the
    // grid still had in memory.
    e->Actualiser(G(CompteA));
    EXPECT_EQ(Valeurs(e->DocCompteCli(), "MVTCOMPTCLIF"), QStringList({"False"}));
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Document link categories

TEST_F(PagesRegles, ANewLinkCategoryCarriesItsKeysBeforeAnythingIsWritten) {
    TScriptedPrompts aucune;
    // Kind 2: link type 2 takes any kind as main and as linked document.
    auto *p = PageDe<TFrKvFicheCatLienDocs>(TSD_LIAISONDOC, 2, TGUID());
    ASSERT_TRUE(p);
    const TGUID cle = p->Catliendoc().FieldByName(QStringLiteral("id"))->AsGuid();
    ASSERT_FALSE(cle.IsEmpty());
    ASSERT_EQ(p->typelien()->ItemCount(), 1);
    // The choice gives the link type's number, not its position: the list has a single item, yet
    // the result is 2.
    EXPECT_EQ(p->TypeLienChoisi(), 2);
    // Seven is the number of document categories inserted by SetUp, so this figure moves with the
    // fixture.
    EXPECT_EQ(p->DocPrincipal()->count(), 7) << "every category that has a kind";
    EXPECT_TRUE(Disponibles(p).isEmpty()) << "no main document yet";

    Choisir(p->DocPrincipal(), QStringLiteral("FACTURE VENTE"));
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("Avoir établi sur une facture"))
        << "named after the link type";
    EXPECT_EQ(p->Catliendoc().FieldByName(QStringLiteral("GRPOS"))->AsString(), QStringLiteral("R"));
    EXPECT_EQ(Disponibles(p), QStringList({"CESSION", "LOCATION", "PRODUCTION", "REGLEMENT CLIENT",
                                           "REGULARISATION", "STOCK INITIAL"}))
        << "every category but the main one";
    EXPECT_TRUE(p->ModifiedByUser());

    Attacher(p, {"LOCATION"});
    ASSERT_EQ(p->doclientdoc().RecordCount(), 1);
    TKvPgDataSet &d = p->doclientdoc();
    EXPECT_FALSE(d.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty());
    // The key of the category is known from the start, so a link rule carries it as soon as it is
    // attached. The rules of the stock page have to wait for the save.
    EXPECT_EQ(d.FieldByName(QStringLiteral("codecat_id"))->AsGuid(), cle);
    EXPECT_EQ(d.FieldByName(QStringLiteral("TYPEX"))->AsInteger(), 2);
    EXPECT_EQ(d.FieldByName(QStringLiteral("GRPOS"))->AsString(), QStringLiteral("L"));
    // Kept to find this very row after the save, which must write the key given here and not make
    // another.
    const TGUID ligne = d.FieldByName(QStringLiteral("id"))->AsGuid();
    // The one row is the fixture's link category A.
    EXPECT_EQ(Nombre(QStringLiteral("catlienfacture")), 1) << "nothing written yet";

    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(p->InfoParams()->Id(), cle);
    // The main document is part of the condition, so a category saved with another one would
    // return no row. GRPOS is R on the main side, against L on the linked rows.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT concat_ws('/', typex, typeliendoc, categorie, grpos) FROM catlienfacture "
                         "WHERE id = '%1' AND catfact_id = '%2'")
                         .arg(GuidToText(cle), QLatin1String(CfVente))),
              QStringLiteral("2/2/Avoir établi sur une facture/R"));
    EXPECT_EQ(
        TextToGuid(Valeur(
            QStringLiteral("SELECT codecat_id FROM doclienfacture WHERE id = '%1'").arg(GuidToText(ligne)))),
        cle);
    // Three times f means that false was stored in each flag. A NULL would be skipped by concat_ws
    // and leave a shorter text.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT concat_ws('/', tremise, flgnumfactlie, flgclientdiff) FROM doclienfacture "
                         "WHERE id = '%1'")
                         .arg(GuidToText(ligne))),
              QStringLiteral("f/f/f"));
    EXPECT_EQ(p->doclientdoc().RecordCount(), 1) << "read back under the category";
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

TEST_F(PagesRegles, LinkListsFollowTheLinkTypeAndTheKind) {
    TScriptedPrompts aucune;
    // Kind 1, link type 1: sales documents on both sides; the main one is never available.
    auto *p = PageDe<TFrKvFicheCatLienDocs>(TSD_LIAISONDOC, 1, G(LienA));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->DocPrincipalChoisi(), G(CfVente));
    // Link type 1 admits only three of the seven categories. The three stock kinds and the
    // transfer are left out.
    EXPECT_EQ(p->DocPrincipal()->count(), 3); // invoice, payment, rental
    EXPECT_EQ(Disponibles(p), QStringList({"LOCATION"})) << "the invoice is the main one, the payment linked";
    EXPECT_FALSE(p->ModifiedByUser());

    // A name typed stays when the main document changes.
    Choisir(p->DocPrincipal(), QStringLiteral("LOCATION"));
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("LIEN A"));
    // The invoice is free again because it is no longer the main document, and the rental has
    // taken its place. The payment is still missing, since the fixture's rule has it linked.
    EXPECT_EQ(Disponibles(p), QStringList({"FACTURE VENTE"}));

    // The page's kind changes: the category takes it and the page is modified.
    p->Actualiser(G(LienA));
    EXPECT_FALSE(p->ModifiedByUser());
    // Setting the kind on the parameters is enough: the page takes it over into the record by
    // itself, without a reload, and counts it as a change.
    p->InfoParams()->SetTypeX(3);
    EXPECT_EQ(p->Catliendoc().FieldByName(QStringLiteral("TYPEX"))->AsInteger(), 3);
    EXPECT_TRUE(p->ModifiedByUser());

    // A kind without link type: both lists stay empty.
    auto *v = PageDe<TFrKvFicheCatLienDocs>(TSD_LIAISONDOC, 14, TGUID());
    ASSERT_TRUE(v);
    // Kind 14 has no link type, and the main documents and the available ones both depend on that
    // choice. The page must open with empty lists rather than fail or offer every category.
    EXPECT_EQ(v->typelien()->ItemCount(), 0);
    EXPECT_EQ(v->DocPrincipal()->count(), 0);
    EXPECT_TRUE(Disponibles(v).isEmpty());
    EXPECT_TRUE(aucune.Unexpected().isEmpty());
}

} // namespace
