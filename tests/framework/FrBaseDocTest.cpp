/*
 * Runs a document frame inside its window and checks what loading, the header lists, the access
 * rights, the lock and the history do to it. A typical test creates category and document rows,
 * opens a window on them with Ouvrir, drives the returned frame through its bar items or handlers,
 * then reads back the frame, its parameters and the header row. The fixture's window member holds
 * the current window, which a test deletes before opening the next. Rights, masks and session
 * period are shared fixture state and are set before opening, because the frame takes them into
 * account as it loads. Posted messages take effect when the event loop runs, so the place of
 * processEvents is part of what is tested.
 */
#include "framework/documents/FrBaseDocument.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InterfaceShell.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "tests/framework/DocFrameFixture.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// A document window whose frame is an ordinary record frame.
class TFrFicheSimple : public TFrBaseFiche {
public:
    explicit TFrFicheSimple(QWidget *o) : TFrBaseFiche(o) {}
    // Left empty because the test that uses this frame needs it to exist, not to load a record.
    void Actualiser(const TGUID &) override {}
};
// Derives from the document window but supplies a frame class that is not a document frame, which
// is how DocFrame() comes to be null in the test on validation.
class TfoDocSansDoc : public TfoCustomDocument {
public:
    using TfoCustomDocument::TfoCustomDocument;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFicheSimple>();
    }
};

// Gives these tests their own suite name over the shared fixture. The ChoixItems test further down
// uses plain TEST, as it needs neither a window nor database rows.
class FrBaseDocTest : public DocFrameFixture {};

// --- loading ---

TEST_F(FrBaseDocTest, ANewDocumentIsModifiedWhileLoadingAndCleanAfterTheLoop) {
    // The last argument, false, leaves the messages posted by the load in the queue, so the first
    // checks see the frame before its modified mark is reset.
    TFrDocEssai *f = Ouvrir(Categorie(1), TGUID(), false);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Nouveau"));
    // Delivers the pending WM_RAZMODIFICATION. The recus count of 1 shows that the mark was
    // cleared by that message, received once, and not by something else.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->recus.value(TFrBaseDoc::WM_RAZMODIFICATION), 1);
    EXPECT_FALSE(f->flgDataChg());
}

TEST_F(FrBaseDocTest, ARestoredDocumentStaysModifiedAndALinkedChargeIsNeverMarked) {
    TFrDocEssai *f = Ouvrir(Categorie(1), TGUID(), false);
    // Must be set before the loop runs: the reset message is still waiting, and on arrival it has
    // to spare a frame that names a recovery file.
    f->FRecoverySourceFile = QStringLiteral("copie.json");
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->ModifiedByUser());
    // Destroys the frame along with its window, so f must not be used again unless it is
    // reassigned.
    delete window.data();

    // Has to be raised before Ouvrir. The loop is not run afterwards, so the unmodified state
    // checked below comes from the load itself and not from a later reset message.
    gChargeLie = true;
    TFrDocEssai *charge = Ouvrir(Categorie(15), TGUID(), false);
    EXPECT_FALSE(charge->ModifiedByUser());
    EXPECT_EQ(charge->GetAttribDra(), 2);
}

TEST_F(FrBaseDocTest, DateOnlyForANewDocumentOfACategoryWithoutTime) {
    // The same category serves both openings, so the difference in date format can come from the
    // document alone: new the first time, saved the second.
    const TGUID cat = Categorie(1, true);
    TFrDocEssai *f = Ouvrir(cat);
    EXPECT_EQ(f->DateOper()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    delete window.data();
    // A stored document may carry a time of day, so its time stays visible even though the
    // category asks for dates without one.
    f = Ouvrir(cat, Document(cat, 1));
    EXPECT_EQ(f->DateOper()->displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    EXPECT_EQ(f->GetAttribDra(), 2);
}

TEST_F(FrBaseDocTest, WindowSettingsAreKeptPerDocumentCategory) {
    // Two categories are needed: settings kept under one common key could satisfy a single opening
    // but not both.
    for (const TGUID &cat : {Categorie(1), Categorie(3)}) {
        EXPECT_EQ(Ouvrir(cat)->kvSt()->Cat(), cat);
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, TwoPrintClicksQueueOneCommand) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    f->BarItem(QStringLiteral("btPrint"))->Click();
    // Clicked before the loop has run, so the first command is still queued and this one must
    // merge with it. Running the loop between the two clicks would deliver two separate commands
    // and test nothing.
    f->BarItem(QStringLiteral("btPrint"))->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->recus.value(TFrBaseDoc::WM_IMPRIMER), 1);
}

TEST_F(FrBaseDocTest, AFailedLoadLowersTheCounterAndPropagates) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    // A fresh identifier matches no row, which makes the reload fail. The exception must reach the
    // caller, and flgDataChg must still come down on that path, or the frame would look as if it
    // were loading for good.
    f->InfoParams()->SetId(TGUID::New());
    EXPECT_THROW(f->Actualiser(), Exception);
    EXPECT_FALSE(f->flgDataChg());
    EXPECT_FALSE(f->ModifiedByUser()); // an existing document is not marked by the failed load
}

// --- lists and handlers ---

TEST_F(FrBaseDocTest, EmptyParametersTakeTheFirstPaymentModeByNameAndTheDepotStaysEmpty) {
    // Inserted before "Chèque" so that insertion order and name order disagree; a frame that took
    // the first row inserted would pick the wrong mode.
    Reglement("Virement");
    const TGUID premier = Reglement("Chèque");
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_EQ(f->InfoParams()->Codereglement(), premier);
    EXPECT_EQ(Entete(f, "codereglement_id"), premier);
    // An empty depot is a valid choice meaning all depots, as the list text below shows, so unlike
    // the payment mode it is not replaced by a first entry.
    EXPECT_TRUE(f->InfoParams()->ArtDepot().IsEmpty());
    EXPECT_TRUE(f->SupportDepot(false));
    EXPECT_EQ(f->Liste(QStringLiteral("Depot"))->currentText(), QStringLiteral("Tous les dépôts"));
}

TEST_F(FrBaseDocTest, ListsApplyByKind) {
    struct Cas {
        int typex;
        bool regl, tarif, depot, stock;
    };
    // Kind 13 is the row that separates payment mode from tariff, which go together in the other
    // three. Kind 8 has the depot and stock lists without either of them.
    const Cas cas[] = {
        {1, true, true, true, true},
        {8, false, false, true, true},
        {13, true, false, false, false},
        {19, false, false, false, false},
    };
    for (const Cas &c : cas) {
        TFrDocEssai *f = Ouvrir(Categorie(c.typex));
        SCOPED_TRACE(c.typex);
        EXPECT_EQ(f->SupportModeReglement(false), c.regl);
        EXPECT_EQ(f->SupportTarif(false), c.tarif);
        EXPECT_EQ(f->SupportDepot(false), c.depot);
        EXPECT_EQ(f->SupportCatStock(false), c.stock);
        // The loop opens one window per kind, so each is closed before the next replaces it in the
        // window member.
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, RepresentativeClearAndANonGuidCommercialWriteNull) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    // Fills the field first, so that finding it empty afterwards proves the handler cleared it and
    // does not merely show a new row's default.
    f->ModFact()->SetGuidField(f->ModFact()->Facture(), QStringLiteral("coderep_id"), TGUID::New());
    // Button index 1 is the one that clears the representative; the index is passed by hand
    // because no real click takes place.
    f->RepresentantPropertiesButtonClick(f->Representant(), 1);
    EXPECT_TRUE(Entete(f, "coderep_id").IsEmpty());
    EXPECT_TRUE(f->ModifiedByUser());

    // Drops the mark left by the first half, so the modified state checked at the end is owed to
    // the commercial handler.
    f->RazModification();
    f->ModFact()->SetGuidField(f->ModFact()->Facture(), QStringLiteral("commercial_id"), TGUID::New());
    // A key that cannot be read as a GUID must end as null in the row, replacing the valid
    // identifier just written, without raising an error.
    f->Commerciale()->Properties().KeyFieldValue = QStringLiteral("pas un guid");
    f->CommercialePropertiesSelectRecord();
    EXPECT_TRUE(Entete(f, "commercial_id").IsEmpty());
    EXPECT_TRUE(f->ModifiedByUser());
}

TEST_F(FrBaseDocTest, ATypedNumberIsNoLongerReproposedWhenTheDateChanges) {
    TFrDocEssai *f = Ouvrir(Categorie(1, true));
    TKvPgDataSet *h = f->ModFact()->Facture();
    h->FieldByName(QStringLiteral("NUMFACT"))->SetAsString(QStringLiteral("MANUEL"));
    // Called directly in place of a user's edit. It turns automatic numbering off, and that flag
    // is what protects "MANUEL" when the date handler runs below.
    f->NumfactPropertiesEditValueChanged(f->Numfact());
    EXPECT_FALSE(f->ModFact()->FautoNumfact);
    // The date counts in days, so 1.5 changes both the day and the time. From a row date of 45000,
    // the editor holds 45001.5 and the row must receive 45001, since this category keeps no time.
    f->DateOper()->SetDate(h->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime() + 1.5);
    f->DateOperPropertiesEditValueChanged(f->DateOper());
    EXPECT_EQ(h->FieldByName(QStringLiteral("NUMFACT"))->AsString(), QStringLiteral("MANUEL"));
    const TDateTime d = h->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime();
    EXPECT_EQ(d, std::floor(d)); // cut to the day
    EXPECT_TRUE(f->changes.contains(MCV_DATEFACT));
}

TEST_F(FrBaseDocTest, AStoreChangeRunsOnceAndTheSameStoreChangesNothing) {
    // Inserts a store and returns the identifier generated here, so the checks can compare
    // identifiers without reading the row back.
    auto magasin = [this](const char *nom) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom) values (:id, :nom)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->Execute();
        return id;
    };
    // The default store is the first by name. "00 second" is created first so that creation order
    // would give the wrong answer, and the 00 prefix sorts both ahead of names starting with a
    // letter.
    const TGUID second = magasin("00 second"), premier = magasin("00 premier");
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_EQ(f->InfoParams()->mag(), premier);
    EXPECT_EQ(Entete(f, "mag_id"), premier);

    TKvComboBox *liste = f->Liste(QStringLiteral("Magasin"));
    // The list still shows the store loaded with the document, so the handler must find nothing to
    // do and report no change.
    f->MagasinPropertiesEditValueChanged(liste);
    EXPECT_FALSE(f->changes.contains(MCV_MAGASIN));
    // Changing the index fires the handler by itself, so it is not called here. The count of 1
    // would catch a change that runs twice, for instance by setting the list again from within the
    // handler.
    liste->SetItemIndex(liste->findText(QStringLiteral("00 second")));
    EXPECT_EQ(f->changes.count(MCV_MAGASIN), 1);
    EXPECT_EQ(f->InfoParams()->mag(), second);
    EXPECT_EQ(Entete(f, "mag_id"), second);
}

TEST_F(FrBaseDocTest, PaymentModeAndTariffHandlersIgnoreTheValueTheyAlreadyHave) {
    Reglement("Chèque");
    Reglement("Virement");
    // With at least one tariff present the frame has a default to put in both the parameters and
    // the row, which the "same tariff" check below relies on.
    for (const char *nom : {"00 détail", "01 gros"}) {
        auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into catprix (categorie) values (:n)"), true);
        q->ParamByName(QStringLiteral("n"))->SetAsString(QString::fromUtf8(nom));
        q->Execute();
    }
    TFrDocEssai *f = Ouvrir(Categorie(1));
    TKvComboBox *regl = f->Liste(QStringLiteral("Modereglement"));
    TKvComboBox *tarif = f->Liste(QStringLiteral("Tarif"));
    f->ModereglementPropertiesEditValueChanged(regl);
    f->TarifPropertiesEditValueChanged(tarif);
    EXPECT_TRUE(f->changes.isEmpty()) << "same payment mode, same tariff in the parameters and the row";

    // The parameters hold the tariff but the row does not: choosing it again writes the row.
    f->ModFact()->SetGuidField(f->ModFact()->Facture(), QStringLiteral("codecatprix_id"), TGUID());
    f->TarifPropertiesEditValueChanged(tarif);
    // Compares the whole list, so a second notification or one of another kind would fail as well.
    EXPECT_EQ(f->changes, QList<TChangeVertical>{MCV_TARIF});
    EXPECT_EQ(Entete(f, "codecatprix_id"), f->InfoParams()->Tarif());

    f->changes.clear();
    // Selecting another mode fires the handler, which must write two header fields: the identifier
    // and, checked last, the mode's name as text.
    regl->SetItemIndex(regl->findText(QStringLiteral("Virement")));
    EXPECT_EQ(f->changes, QList<TChangeVertical>{MCV_MODEREGLEMENT});
    EXPECT_EQ(Entete(f, "codereglement_id"), f->InfoParams()->Codereglement());
    EXPECT_EQ(f->ModFact()->Facture()->FieldByName(QStringLiteral("MODEREGLEMENT"))->AsString(),
              QStringLiteral("Virement"));
}

TEST_F(FrBaseDocTest, AnAutomaticNumberIsProposedAgainWhenTheDateChanges) {
    const TGUID cat = Categorie(1);
    // Set before the window opens, so that the new document starts with a number built from this
    // format.
    Exec("update catfacture set fmtcode = 'FV@yy/####'");
    TFrDocEssai *f = Ouvrir(cat);
    TKvPgDataSet *h = f->ModFact()->Facture();
    // Stops the test here if numbering is not automatic, because a new proposal would then not be
    // expected and the later checks would mean nothing.
    ASSERT_TRUE(f->ModFact()->FautoNumfact);
    // A stale value that does not start with FV, so the prefix found after the date change proves
    // the number was replaced.
    h->FieldByName(QStringLiteral("NUMFACT"))->SetAsString(QStringLiteral("périmé"));
    f->DateOper()->SetDate(h->FieldByName(QStringLiteral("DATEFACT"))->AsDateTime() + 1);
    f->DateOperPropertiesEditValueChanged(f->DateOper());
    EXPECT_TRUE(h->FieldByName(QStringLiteral("NUMFACT"))->AsString().startsWith(QStringLiteral("FV")));

    // Nothing happens for the date the row already holds.
    h->FieldByName(QStringLiteral("NUMFACT"))->SetAsString(QStringLiteral("inchangé"));
    // Forgets the change recorded for the first date, so the list stays empty only if the repeated
    // date is ignored.
    f->changes.clear();
    f->DateOperPropertiesEditValueChanged(f->DateOper());
    EXPECT_EQ(h->FieldByName(QStringLiteral("NUMFACT"))->AsString(), QStringLiteral("inchangé"));
    EXPECT_TRUE(f->changes.isEmpty());
}

TEST_F(FrBaseDocTest, TheDiscountListFollowsTheCategorysDiscountMode) {
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("insert into catpayrem (id, categorie) values (:id, '00 remise')"), true);
    // The identifier is chosen here so that the default placed in the parameters can be compared
    // with this very row.
    const TGUID remise = TGUID::New();
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(remise);
    q->Execute();
    struct Cas {
        int mode;
        bool applicable, active;
    };
    // Mode -1 means no discount list, 0 a list the user can change, and 1 a list that applies but
    // is disabled. The default discount must reach the parameters in mode 1 too, although the user
    // cannot pick it.
    for (const Cas &c : {Cas{-1, false, false}, Cas{0, true, true}, Cas{1, true, false}}) {
        SCOPED_TRACE(c.mode);
        TFrDocEssai *f = Ouvrir(Categorie(1, false, c.mode));
        EXPECT_EQ(f->SupportCatRemise(false), c.applicable);
        if (c.applicable) {
            EXPECT_EQ(f->InfoParams()->CatRemise(), remise);
            EXPECT_EQ(f->LayoutItem(QStringLiteral("itmCatRemise"))->Enabled(), c.active);
        }
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, StockAndAccountAnswersAreKeptAfterTheFirstFill) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_TRUE(f->SupportCatCompte(false));
    EXPECT_TRUE(f->SupportCatStock(false)); // the kind decides until the first fill
    EXPECT_TRUE(f->SupportCatStock(true));
    // Changes the category under a frame that is already filled. A window opened on kind 19
    // answers false for stock, so the true answers below show that the first result is kept and
    // not worked out again.
    f->InfoParams()->ChangeCat(Categorie(19)); // a kind without either list
    EXPECT_TRUE(f->SupportCatCompte(false));
    EXPECT_TRUE(f->SupportCatStock(false));
}

TEST_F(FrBaseDocTest, TheSalesRepresentativePickerShowsOnlyWhenOneExistsAndItsListRuns) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    EXPECT_FALSE(f->LayoutItem(QStringLiteral("itmCommerciale"))->Visible());
    delete window.data();
    // Two representatives that differ in name and note; the second is then marked as deleted. The
    // row itself remains, so it is up to the picker's query to leave it out.
    Exec("insert into client (id, codeclient, raisonsociale, typex, iscommercial, observation) values "
         "(gen_random_uuid(), 'E1', 'Karim', 7, true, 'Blida'), (gen_random_uuid(), 'E2', 'Ancien', 7, true, "
         "'')");
    Exec("update client set datesuppression = now() where codeclient = 'E2'");
    f = Ouvrir(Categorie(1));
    EXPECT_TRUE(f->LayoutItem(QStringLiteral("itmCommerciale"))->Visible());
    // Runs the picker's own query text. Its lines are joined with no separator, so each line must
    // carry the spacing it needs.
    auto q = TKvPgSql::CreateRead(f->Commerciale()->Properties().SQL.join(QString()), true);
    q->Execute();
    EXPECT_EQ(q->AsString(QStringLiteral("RAISONSOCIALE")), QStringLiteral("Karim"));
    EXPECT_EQ(q->AsString(QStringLiteral("OBSERVATION")), QStringLiteral("Blida"));
    EXPECT_FALSE(q->Next()) << "a deleted representative is not offered";
}

TEST_F(FrBaseDocTest, ASavedDocumentShowsItsSalesRepresentative) {
    // Uses a fixed identifier because the same literal is needed again in the update of the
    // document.
    Exec("insert into client (id, codeclient, raisonsociale, typex, iscommercial, observation) values "
         "('0190a1b2-7777-7000-8000-00000000aa01', 'E1', 'Karim', 7, true, 'Blida')");
    const TGUID cat = Categorie(1);
    const TGUID doc = Document(cat, 1);
    // The byte array behind constData() is a temporary that lives until the end of this full
    // statement, long enough for the call. Keeping the pointer in a variable would leave it
    // dangling.
    Exec(QStringLiteral("update facture set commercial_id = '0190a1b2-7777-7000-8000-00000000aa01' "
                        "where id = '%1'")
             .arg(GuidToText(doc))
             .toUtf8()
             .constData());
    TFrDocEssai *f = Ouvrir(cat, doc);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Commerciale()->text(), QStringLiteral("Karim"));
}

// --- rights, lock and state ---

TEST_F(FrBaseDocTest, StateLabelSaveButtonAndDeleteTipFollowTheDocument) {
    const TGUID cat = Categorie(1);
    TFrDocEssai *f = Ouvrir(cat);
    auto *sauve = static_cast<TBarButton *>(f->BarItem(QStringLiteral("btSauveDoc")));
    // An untouched new document has nothing to save yet: state 0, with the button shown pressed
    // and disabled. Marking it modified moves it to state 2 and enables the button.
    EXPECT_EQ(f->EtatSauvegarde(), 0);
    EXPECT_TRUE(sauve->Down());
    EXPECT_FALSE(sauve->Enabled());
    EXPECT_EQ(f->BarItem(QStringLiteral("btEffacer"))->ScreenTip()->Header,
              QStringLiteral("Annuler le nouveau document"));
    f->SetModifiedByUser(true);
    EXPECT_EQ(f->EtatSauvegarde(), 2);
    EXPECT_TRUE(sauve->Enabled());
    delete window.data();

    f = Ouvrir(cat, Document(cat, 1));
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Enregistré"));
    EXPECT_EQ(f->BarItem(QStringLiteral("btEffacer"))->ScreenTip()->Header,
              QStringLiteral("Supprimer le document"));
    EXPECT_EQ(f->BarItem(QStringLiteral("btVerrou"))->Visible(), ivAlways);
    EXPECT_EQ(f->BarItem(QStringLiteral("btDeverrou"))->Visible(), ivNever);

    // The lock is a value in the document's row, so locking makes the frame read-only and also
    // leaves a change to save. The hint checked below tells the user that this lock is not stored
    // yet.
    f->BarItem(QStringLiteral("btVerrou"))->Click(); // locks
    EXPECT_TRUE(f->readonly());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->BarItem(QStringLiteral("btDeverrou"))->Visible(), ivAlways);
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Modifié"));
    EXPECT_TRUE(f->BarItem(QStringLiteral("stEtatDoc"))
                    ->Hint()
                    .endsWith(QStringLiteral("Le verrouillage du document n'est pas encore enregistré.")));

    f->BarItem(QStringLiteral("btDeverrou"))->Click(); // unlocks, past the lock interval too
    EXPECT_FALSE(f->readonly());
    // Stays true although VERROU is back to false: the flag records that the lock was touched in
    // this session, not that its value differs from the saved one.
    EXPECT_TRUE(f->ModFact()->FVerrouChanged);
    EXPECT_FALSE(f->ModFact()->Facture()->FieldByName(QStringLiteral("VERROU"))->AsBoolean());
    EXPECT_EQ(f->BarItem(QStringLiteral("btVerrou"))->Visible(), ivAlways);
}

TEST_F(FrBaseDocTest, ReadOnlyByRightsLockAndExercise) {
    // Names the outside condition a case sets up in addition to its rights and lock; Aucun leaves
    // the session normal.
    enum Contexte { Aucun, AutreExercice, ExerciceClos, Journal, IntervalVerrou };
    struct Cas {
        const char *nom;
        uint8_t attrib;
        bool verrou;
        Contexte contexte;
        bool lecture, boutonsVerrou;
    };
    // Read-only state and lock buttons are checked apart because they differ by cause. A missing
    // right (1 | 4 = 5, without 2), the lock or an exceeded interval keeps a lock button. Bit 8 (7
    // | 8 = 15), another or closed exercise and the journal view remove both.
    const Cas cas[] = {
        {"plein droit", 7, false, Aucun, false, true},
        {"bit 8", 7 | 8, false, Aucun, true, false},
        {"sans modifier", 1 | 4, false, Aucun, true, true},
        {"VERROU", 7, true, Aucun, true, true},
        {"autre exercice", 7, false, AutreExercice, true, false},
        {"exercice clos", 7, false, ExerciceClos, true, false},
        {"vu du journal", 7, false, Journal, true, false},
        {"au-delà de l'intervalle de verrouillage", 7, false, IntervalVerrou, true, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = Categorie(1);
        // The interval is stored on the category before the document is created and opened. That
        // case passes 10 to Document against an interval of 2, putting it well past the limit; the
        // other cases pass 0.
        if (c.contexte == IntervalVerrou) {
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral("update catfacture set intervalverrou = 2 where id = :id"), true);
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
            q->Execute();
        }
        TAccessCompe a = FullAccessCompe();
        a.Attrib = c.attrib;
        // Rights are looked up by the text form of the category's identifier, so the entry has to
        // be in place before the window opens.
        group->entries[GuidToText(cat)] = a;
        const TGUID doc = Document(cat, 1, c.verrou, c.contexte == IntervalVerrou ? 10 : 0);
        if (c.contexte == AutreExercice)
            periodeSession = TGUID::New();
        exerciceClos = c.contexte == ExerciceClos;
        // Parameters are built by hand here, in place of Ouvrir, so that the period and the
        // journal callback are already set when the window is created.
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        if (c.contexte == Journal)
            p.SetOnGetJournalJsonContenu([] { return QStringLiteral("{}"); });
        window = TFoBase::Create<TfoDocEssai>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        QCoreApplication::processEvents();
        auto *f = static_cast<TFrDocEssai *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
        // Session state is put back once the frame has loaded, so the next case creates its
        // document under the normal period.
        periodeSession = periode;
        exerciceClos = false;
        EXPECT_EQ(f->readonly(), c.lecture);
        EXPECT_EQ(window->windowTitle().endsWith(QStringLiteral(" «En lecture seule»")), c.lecture);
        // Either button counts, since the lock decides which one shows: "plein droit" offers
        // locking, "VERROU" offers unlocking.
        const bool boutons = f->BarItem(QStringLiteral("btVerrou"))->Visible() == ivAlways ||
                             f->BarItem(QStringLiteral("btDeverrou"))->Visible() == ivAlways;
        EXPECT_EQ(boutons, c.boutonsVerrou);
        // The representative and the tariff follow the read-only state.
        EXPECT_EQ(f->LayoutItem(QStringLiteral("itmChoixRepresentant"))->Enabled(), !c.lecture);
        EXPECT_EQ(f->LayoutItem(QStringLiteral("itmTarif"))->Enabled(), !c.lecture);
        delete window.data();
    }
    // A new document is never read-only.
    const TGUID cat = Categorie(1);
    TAccessCompe a = FullAccessCompe();
    // The same bit made a saved document read-only in the table above; a document that is still
    // new must ignore it.
    a.Attrib = 8;
    group->entries[GuidToText(cat)] = a;
    TFrDocEssai *f = Ouvrir(cat);
    EXPECT_FALSE(f->readonly());
    EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral(" «En lecture seule»")));
}

TEST_F(FrBaseDocTest, ButtonsHiddenByTheGroupStayHiddenAndReadOnlyHidesTheWritingOnes) {
    struct Cas {
        const char *nom;
        QStringList masques;
        bool verrou;
        bool valider, chgTiers, verrouiller, deverrouiller;
    };
    // The last case masks only btDeverrou, yet btVerrou must disappear as well: a group that may
    // not unlock is not offered locking either.
    const Cas cas[] = {
        {"modifiable", {}, false, true, true, true, false},
        {"valider masqué par le groupe", {QStringLiteral("btValider")}, false, false, true, true, false},
        {"verrouillé", {}, true, false, false, false, true},
        {"verrou interdit au groupe", {QStringLiteral("btDeverrou")}, false, true, true, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Set before opening and replaced on each pass, so masks from one case do not carry over
        // to the next.
        group->masques = c.masques;
        const TGUID cat = Categorie(1);
        TFrDocEssai *f = Ouvrir(cat, Document(cat, 1, c.verrou));
        auto visible = [f](const char *n) { return f->BarItem(QLatin1String(n))->Visible() == ivAlways; };
        EXPECT_EQ(visible("btValider"), c.valider);
        EXPECT_EQ(visible("btChgTiers"), c.chgTiers);
        EXPECT_EQ(visible("btVerrou"), c.verrouiller);
        EXPECT_EQ(visible("btDeverrou"), c.deverrouiller);
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, PricesAreReadOnlyForSalesKindsWithoutThePriceRight) {
    struct Cas {
        int typex;
        bool modifPrix;
        bool lecture;
    };
    // Kinds 1, 2, 22, 26 and 32 depend on the price right. Kinds 3 and 4 stay editable without it,
    // and the last row shows kind 1 becoming editable once the right is given.
    const Cas cas[] = {{1, false, true},  {2, false, true},  {22, false, true}, {26, false, true},
                       {32, false, true}, {3, false, false}, {4, false, false}, {1, true, false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typex);
        // Kind 1 appears twice in the table, so the kind alone would not tell which case failed.
        SCOPED_TRACE(c.modifPrix);
        const TGUID cat = Categorie(c.typex);
        TAccessCompe a = FullAccessCompe();
        a.ModifPrix = c.modifPrix;
        group->entries[GuidToText(cat)] = a;
        EXPECT_EQ(Ouvrir(cat)->ReadOnlyPrixDoc(), c.lecture);
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, AccountBalancesAndTariffFollowTheCategory) {
    struct Cas {
        int typex;
        bool modiftarif;
        bool soldes, compteTiers, tarifActif;
    };
    // Kind 8 takes neither payment mode nor account; 19 (schedules) keeps the account button.
    const Cas cas[] = {{1, true, true, true, true},
                       {1, false, true, true, false},
                       {8, true, false, false, false},
                       {19, true, false, true, false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typex);
        const TGUID cat = Categorie(c.typex);
        TAccessCompe a = FullAccessCompe();
        a.Modiftarif = c.modiftarif;
        group->entries[GuidToText(cat)] = a;
        TFrDocEssai *f = Ouvrir(cat);
        for (const char *n : {"itmSoldeActuel", "itmSoldeFinal", "ItmSoldeMax"})
            EXPECT_EQ(f->LayoutItem(QLatin1String(n))->Visible(), c.soldes) << n;
        EXPECT_EQ(f->BarItem(QStringLiteral("btCompteCli"))->Visible() == ivAlways, c.compteTiers);
        EXPECT_EQ(f->LayoutItem(QStringLiteral("itmbtFicheCompteTiers"))->Visible(), c.compteTiers);
        // Takes both the right and a kind that has a tariff: kind 1 without the right is disabled,
        // and so are kinds 8 and 19 although they have it.
        EXPECT_EQ(f->LayoutItem(QStringLiteral("itmTarif"))->Enabled(), c.tarifActif);
        delete window.data();
    }
}

TEST_F(FrBaseDocTest, TheHistoryGridShowsTheJournalOfAnExistingDocument) {
    const TGUID cat = Categorie(1);
    const TGUID doc = Document(cat, 1);
    TKvPgSql::CreateWrite(QStringLiteral("delete from journal"), true)
        ->Execute(); // not the creation just logged
    // Both now() calls in one statement return the same instant, so the hour taken off the first
    // row is what fixes the order. The newest entry must come first in the grid.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("insert into journal (uidtable, description, datecreation) values "
                       "(:d, 'Création', now() - interval '1 hour'), (:d, 'Modification du client', now())"),
        true);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
    q->Execute();
    TFrDocEssai *f = Ouvrir(cat, doc);
    // The history panel starts hidden, yet its grid is already filled, as the two records below
    // show.
    EXPECT_FALSE(f->grpJournal()->Visible());
    TGridTableView *v = f->viewJournal();
    ASSERT_EQ(v->DataController()->RecordCount(), 2);
    QStringList titres;
    for (TGridColumn *c : v->VisibleColumns())
        titres << c->Caption();
    EXPECT_EQ(titres, (QStringList{QStringLiteral("Date & Heure"), QStringLiteral("Utilisateur"),
                                   QStringLiteral("Description")}));
    EXPECT_EQ(v->CellText(0, v->FindColumn(QStringLiteral("Description"))),
              QStringLiteral("Modification du client"));
    // The inserted rows name no user, and the grid must show such entries under "Système".
    EXPECT_EQ(v->CellText(0, v->FindColumn(QStringLiteral("Utilisateur"))), QStringLiteral("Système"));
    const QString moment = v->CellText(0, v->FindColumn(QStringLiteral("Date & Heure")));
    // Checks only the shape of the text, because the time comes from the database clock. The
    // pattern has no end anchor, so seconds after the minutes are accepted.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}")).match(moment).hasMatch())
        << moment.toStdString();
    delete window.data();

    f = Ouvrir(cat); // a new document has no history
    EXPECT_EQ(f->viewJournal()->DataController()->RecordCount(), 0);
}

TEST_F(FrBaseDocTest, MessageOneThousandOneHundredTwentyFiveOpensTheThirdPartyRecord) {
    TFrDocEssai *f = Ouvrir(Categorie(1));
    int clics = 0;
    QObject::connect(f->BoutonFiche(QStringLiteral("btFicheTiers")), &QPushButton::clicked, [&] { ++clics; });
    // The message is expected to work through the button's own click, so counting clicks is enough
    // to see that it arrived and was handled once.
    f->Messenger()->Post(TFrBaseDoc::WM_FICHETIERS);
    QCoreApplication::processEvents();
    EXPECT_EQ(clics, 1);
}

// --- the document window and the choice pop-up ---

TEST_F(FrBaseDocTest, ValidatingAWindowWithoutDocumentFrameDoesNothing) {
    window = TFoBase::Create<TfoDocSansDoc>(nullptr, nullptr, false, InfoParamsClassOf<TDocInfoParams>());
    auto *w = static_cast<TfoCustomDocument *>(window.data());
    EXPECT_EQ(w->DocFrame(), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Document"));
    w->btValiderClick();
    // Besides not crashing on the null document frame, the call must not put any question to the
    // user.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST(ChoixItems, OneItemAnswersAtOnceAMenuClosedWithoutChoiceAnswersNothing) {
    const TGUID a = TGUID::New(), b = TGUID::New();
    QList<TGUID> recus;
    auto reponse = [&](const TGUID &g) { recus << g; };

    TChoixItemList un{{QStringLiteral("A"), TGUIDItem(a)}};
    // A single usable entry is answered within the call itself, without a menu, so no timer is
    // needed to close one.
    TChoixItems(&un, reponse);
    EXPECT_EQ(recus, QList<TGUID>{a});

    recus.clear();
    // The middle entry carries no GUID and could not be answered, so it must be left out of the
    // menu, which then lists A and B.
    TChoixItemList deux{{QStringLiteral("A"), TGUIDItem(a)},
                        {QStringLiteral("texte seul"), std::any()},
                        {QStringLiteral("B"), TGUIDItem(b)}};
    QStringList entrees;
    // Must be armed before TChoixItems, which does not return until the menu is closed: the timer
    // fires in the menu's own event loop. Armed afterwards, it would come too late and the test
    // would hang.
    QTimer::singleShot(0, [&] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *x : m->actions())
                entrees << x->text();
            m->actions().last()->trigger();
            // Triggering an action from code does not close the menu, so it is closed explicitly
            // to let the call return.
            m->close();
        }
    });
    TChoixItems(&deux, reponse);
    EXPECT_EQ(entrees, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(recus, QList<TGUID>{b});

    recus.clear();
    // Closes the menu without triggering an action, the way a user dismisses it; the callback must
    // then stay silent.
    QTimer::singleShot(0, [] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            m->close();
    });
    TChoixItems(&deux, reponse);
    EXPECT_TRUE(recus.isEmpty());

    // No timer is armed for these two calls, so a menu opened by either would block the test. With
    // no usable entry, or no list at all, the call must return at once without an answer.
    TChoixItemList seulTexte{{QStringLiteral("texte"), std::any()}};
    TChoixItems(&seulTexte, reponse);
    TChoixItems(nullptr, reponse);
    EXPECT_TRUE(recus.isEmpty());
}

} // namespace
