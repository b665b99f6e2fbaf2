// The registry of document editors and the routines that open, create, transfer and pay
// documents, over a real dossier: which editor a kind finds, the rights and exercise refusals
// before any window, the reuse of an open document's window, the third party of a new document
// (cession, default, chosen in the client list), the composition list of production, the checks
// of a transfer against its link category and the payment categories a document or a third party
// is offered.

#include "framework/documents/Docs.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgText.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "platform/Inscription.h"
#include "tests/framework/DocFrameFixture.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/framework/ListesEssai.h"

#include <QtCore/QMap>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

// Editors registered for these tests: the article editor stand-in under kinds, a payment editor,
// an editor found through a family and a cashier variant.
class TfoEssaiRegl : public TfoDocEssai {
public:
    using TfoDocEssai::TfoDocEssai;
};
// This subclass and TfoEssaiCaisse add no behaviour to TfoDocEssai. They exist for their distinct
// class names, which the registry test compares to tell which registration answered a lookup.
class TfoEssaiFamille : public TfoDocEssai {
public:
    using TfoDocEssai::TfoDocEssai;
};
class TfoEssaiCaisse : public TfoDocEssai {
public:
    using TfoDocEssai::TfoDocEssai;
};

namespace {

// A key is either a document kind (1, 13), a family (104) or a cashier variant (1101). Kind 9 is
// left without a key of its own so that it has to be found through 104, and kind 24 has no editor
// at all, so opening it must be refused. Adding either of them here would void the registry test.
const TInscription gInscription([] {
    const auto params = DocInfoParamsClassOf<TDocInfoParams>();
    InscrireEditeurDocument(FormeClasseOf<TfoDocEssai>(), params, {1, 2, 3, 6, 7});
    InscrireEditeurDocument(FormeClasseOf<TfoEssaiRegl>(), params, {13, 14, 19});
    InscrireEditeurDocument(FormeClasseOf<TfoEssaiFamille>(), params, {104});
    InscrireEditeurDocument(FormeClasseOf<TfoEssaiCaisse>(), params, {1101});
    // The two list windows are needed because some routines open a modal list themselves: the
    // client list when a new document has no third party, and the document list when a production
    // document may take up a composition.
    InscrireFenetre("{b07d0000-0000-4000-8000-000000000001}", FormeClasseOf<TFoKvListeClient>(),
                    InfoParamsClassOf<TParamsListe>());
    InscrireFenetre("{b07d0000-0000-4000-8000-000000000002}", FormeClasseOf<TFoKvListeFactures>(),
                    InfoParamsClassOf<TParamsListe>());
});

} // namespace

// Fixture that adds to the dossier of DocFrameFixture a main window with an MDI area, plus helpers
// writing the rows that the document routines read back: third parties, link categories, account
// categories and group rights. Tests then judge a routine by the windows found in that area or by
// the exception message.
class DocsTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Links and account categories left by an earlier test would change which transfers are
        // accepted and which payment categories are offered, so each test starts with these tables
        // empty.
        ExecAdmin("TRUNCATE doclienfacture, catlienfacture, doccomptecli CASCADE");
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
        principale = std::make_unique<QMainWindow>();
        // Fenetres() finds the document windows through this QMdiArea, so it must be in place
        // before a test opens anything.
        principale->setCentralWidget(new QMdiArea);
        SetFormesMainForm(principale.get());
    }
    // Takes down in the reverse order of SetUp: the forms layer forgets the main window before it
    // is destroyed, and pending events are delivered while the base fixture still stands.
    void TearDown() override {
        SetFormesMainForm(nullptr);
        principale.reset();
        QCoreApplication::processEvents();
        DocFrameFixture::TearDown();
    }

    // Inserts a third party and returns its id. typex is the kind of third party, 1 for the
    // clients and 4 for the store's third party used below; mag ties it to a store, which is how a
    // cession finds it.
    TGUID Tiers(int typex, const TGUID &cat = TGUID(), const TGUID &mag = TGUID(),
                const char *nom = "Tiers") {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into client (id, raisonsociale, typex, codecat_id, "
                                                 "mag_id) values (:id, :nom, :t, :c, :m)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(mag);
        q->Execute();
        return id;
    }
    // The returned id serves twice: as the category of a third party in Tiers(), and as a key for
    // Droits(), so that a third party can be hidden independently of the document category.
    TGUID CatTiers(int typex) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catclient (id, categorie, typex) values (:id, 'Cat', :t)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->Execute();
        return id;
    }
    // The name counts in the tests that use this: refusal messages quote it, payment categories of
    // equal name are offered once, and the pop-up entry is picked by its text.
    TGUID CategorieNommee(int typex, const char *nom) {
        const TGUID id = Categorie(typex);
        Ecrire("update catfacture set categorie = :v where id = :id", id, QString::fromUtf8(nom));
        return id;
    }
    // Sets one column of a row given by its id.
    void Ecrire(const char *sql, const TGUID &id, const QVariant &v) {
        // The statement must name both parameters, :id for the row and :v for the new value.
        auto q = TKvPgSql::CreateWrite(QString::fromUtf8(sql), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        // The variant's type decides the binding: a QString is bound as text, and anything else is
        // converted to text and read as a GUID.
        if (v.userType() == QMetaType::QString)
            q->ParamByName(QStringLiteral("v"))->SetAsString(v.toString());
        else
            q->ParamByName(QStringLiteral("v"))->SetAsGuid(TextToGuid(v.toString()));
        q->Execute();
    }
    // Creates the document first and then sets its third party by an update, since Document() is
    // not given one.
    TGUID DocTiers(const TGUID &cat, int typex, const TGUID &tiers, const char *numero = "F-1") {
        const TGUID doc = Document(cat, typex, false, numero);
        Ecrire("update facture set codecli_id = :v where id = :id", doc, GuidToText(tiers));
        return doc;
    }
    // Creates a link category whose catfact_id is the target, the category of the document to be
    // made. It accepts no source until Accepter() adds one.
    TGUID LienCategorie(int typex, const TGUID &catfact, const char *nom = "Lien") {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catlienfacture (id, typex, categorie, catfact_id) "
                           "values (:id, :t, :n, :c)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("n"))->SetAsString(QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(catfact);
        q->Execute();
        return id;
    }
    // Lets the link category take sources of category catfact. Here catfact_id is the source
    // category, whereas in catlienfacture it is the target. clientDiff allows one transfer to
    // gather sources of different third parties.
    void Accepter(const TGUID &lien, const TGUID &catfact, bool clientDiff = false) {
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into doclienfacture (typex, codecat_id, catfact_id, "
                                                 "flgclientdiff) values (1, :l, :c, :d)"),
                                  true);
        q->ParamByName(QStringLiteral("l"))->SetAsGuid(lien);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(catfact);
        q->ParamByName(QStringLiteral("d"))->SetAsBoolean(clientDiff);
        q->Execute();
    }
    // Ties a payment category to an account category. addReglement uses these rows when it is
    // given a third party, and also for a document that has no usable payment link.
    void CompteCategorie(const TGUID &catCompte, const TGUID &catfact) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into doccomptecli (codecat_id, catfact_id) values (:cc, :c)"), true);
        q->ParamByName(QStringLiteral("cc"))->SetAsGuid(catCompte);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(catfact);
        q->Execute();
    }
    // Replaces the group's entry for a category, starting from full access, so a later call wins
    // over an earlier one. The tests use attrib 7 for all rights, 0 for hidden, 8 for read only
    // and 2 for changing without adding. Transfert is a right of its own, checked when a new
    // document is made from sources.
    void Droits(const TGUID &cat, uint8_t attrib, bool transfert = true) {
        TAccessCompe a = FullAccessCompe();
        a.Attrib = attrib;
        a.Transfert = transfert;
        group->entries[GuidToText(cat)] = a;
    }

    // The document windows open in the main window, in opening order.
    QList<TfoCustomDocument *> Fenetres() {
        QList<TfoCustomDocument *> r;
        // Creation order, unlike stacking or activation order, does not change when a window comes
        // forward, so last() is the most recently created window. Subwindows holding something
        // other than a document are passed over.
        for (QMdiSubWindow *s : principale->findChild<QMdiArea *>()->subWindowList(QMdiArea::CreationOrder))
            if (auto *d = dynamic_cast<TfoCustomDocument *>(s->widget()))
                r << d;
        return r;
    }
    // Gives null for a null window, so a test should assert the window before using the result.
    TDocInfoParams *Params(TfoCustomDocument *w) { return w ? w->InfoParams() : nullptr; }

    // Owned here, while the forms layer holds only the raw pointer given in SetUp; TearDown
    // therefore clears that pointer first.
    std::unique_ptr<QMainWindow> principale;
};

// ---------------------------------------------------------------------------------------------
// Registry

TEST_F(DocsTest, AKindFindsItsEditorDirectlyThroughAFamilyOrAsCashier) {
    // One lookup and its expected answer; typeopercli is the list kind offered for choosing the
    // third party, for example 301 for kind 1.
    struct Cas {
        int typex;
        bool caissier;
        QString classe; // empty: no editor
        int typeopercli;
    } cas[] = {
        {1, false, QStringLiteral("TfoDocEssai"), 301},     // the narrow family of sales, not 100
        {13, false, QStringLiteral("TfoEssaiRegl"), 301},   // client payment
        {9, false, QStringLiteral("TfoEssaiFamille"), 300}, // production, through family 104
        {1, true, QStringLiteral("TfoEssaiCaisse"), 301},   // the cashier variant of family 101
        {3, true, QStringLiteral("TfoDocEssai"), 302},      // no cashier variant for purchases
        {24, false, QString(), 0},                          // "Régul. Compte Tiers"
    };
    for (const Cas &c : cas) {
        // The outputs start at values no case expects, which proves that the lookup writes them
        // even when it finds nothing: for kind 24 the third-party list kind must become 0, not
        // stay at -1.
        int32_t cli = -1, art = -1;
        TGUID defaut = TGUID::New();
        TDocItem *item = Docs().ActionByTypeXWithParam(c.typex, c.caissier, cli, art, defaut);
        SCOPED_TRACE(c.typex);
        EXPECT_EQ(item ? item->BaseClasses().ClassName() : QString(), c.classe);
        EXPECT_EQ(cli, c.typeopercli);
        EXPECT_TRUE(defaut.IsEmpty());
        // This lookup has no cashier flag. Kind 1 therefore gives TfoDocEssai here even in the row
        // where the cashier lookup gives TfoEssaiCaisse; in the other rows both lookups agree.
        TDocItem *parType = Docs().ActionByTypeX(c.typex);
        EXPECT_EQ(parType ? parType->BaseClasses().ClassName() : QString(),
                  c.caissier && c.typex == 1 ? QStringLiteral("TfoDocEssai") : c.classe);
    }
    // The refusal must be the same on both paths, opening an existing document and creating one
    // from its category alone.
    const TGUID cat = Categorie(24);
    const TGUID doc = Document(cat, 24);
    try {
        GetDocument(doc);
        FAIL() << "a kind without editor opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Ce type de document n'a pas d'éditeur dans VELMOR7 (type 24)."));
    }
    try {
        GetNewDocument(cat);
        FAIL() << "a kind without editor opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Ce type de document n'a pas d'éditeur dans VELMOR7 (type 24)."));
    }
}

TEST_F(DocsTest, ASecondEditorUnderOneKeyIsAnInternalError) {
    try {
        // Key 1 is already held by TfoDocEssai from the registrations above, so adding another
        // class under it must throw and name both the key and the rejected class.
        Docs().AddAction(FormeClasseOf<TfoEssaiRegl>(), DocInfoParamsClassOf<TDocInfoParams>(), 1);
        FAIL() << "a duplicate was accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erreur interne : Action pour le type 1 Classe : TfoEssaiRegl existe déjà"));
    }
    // The failed addition must leave the first registration in place, since the registry is shared
    // with the other tests.
    EXPECT_EQ(Docs().ActionByTypeOper(1)->BaseClasses().ClassName(), QStringLiteral("TfoDocEssai"));
}

// ---------------------------------------------------------------------------------------------
// Opening

TEST_F(DocsTest, AnOpenDocumentIsBroughtForwardButNewAndJournalDocumentsGetTheirOwnWindow) {
    const TGUID cat = Categorie(1);
    const TGUID client = Tiers(1);
    const TGUID doc = DocTiers(cat, 1, client);
    // Each opening of an existing document is noted among the recent items of the home page.
    struct TShellNotes : IInterfaceShell {
        QList<TGUID> notes;
        void NoterDocumentRecent(const TGUID &AId) override { notes << AId; }
    } shell;
    // Declared after shell, so it is destroyed before the object it points to.
    TInstallation<IInterfaceShell, InstallerInterfaceShell> installation(&shell);
    TfoCustomDocument *premier = OpenDocument(doc);
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(Params(premier)->CodeCli(), client);
    EXPECT_EQ(Params(premier)->TypeX().value_or(0), 1);
    // The second opening returns the very same window, yet it is still noted as recent, hence the
    // document appears twice in the notes.
    EXPECT_EQ(OpenDocument(doc), premier);
    EXPECT_EQ(Fenetres().size(), 1);
    EXPECT_EQ(shell.notes, (QList<TGUID>{doc, doc}));

    // The parameters carry the id of a document that is already open. Going through executeDocJour
    // must nevertheless give a second window, marked in its title as taken from the journal.
    TDocInfoParams jour;
    jour.SetId(doc);
    jour.SetCodeCat(cat);
    jour.SetCatInfo(std::make_shared<TCategorieFacture>(cat, TCT_DOCUMENT));
    jour.SetOnGetJournalJsonContenu([] { return QStringLiteral("{}"); });
    TfoCustomDocument *duJournal = Docs().ActionByTypeX(1)->executeDocJour(&jour, {});
    ASSERT_NE(duJournal, nullptr);
    EXPECT_NE(duJournal, premier);
    EXPECT_TRUE(duJournal->windowTitle().endsWith(QStringLiteral(" « tiré du journal »")))
        << duJournal->windowTitle().toStdString();

    // Presetting the third party keeps GetNewDocument from opening the modal client list.
    const TFillDocInfoParamsProc avecTiers = [client](TDocInfoParams &p) { p.SetCodeCli(client); };
    TfoCustomDocument *nouveau1 = GetNewDocument(cat, avecTiers);
    TfoCustomDocument *nouveau2 = GetNewDocument(cat, avecTiers);
    ASSERT_NE(nouveau1, nullptr);
    EXPECT_NE(nouveau1, nouveau2);
    EXPECT_TRUE(Params(nouveau1)->IsNewDoc());
    // One window for the opened document, one from the journal and two new ones make four; the
    // repeated opening added none.
    EXPECT_EQ(Fenetres().size(), 4);
}

TEST_F(DocsTest, AModalEditorHandsItsParametersBackAfterOkAndAReadOnlyOneIsLeftWithQuitter) {
    const TGUID cat = Categorie(1);
    const TGUID doc = DocTiers(cat, 1, Tiers(1));
    // droits is the right on the document's category, resultat the way the dialog is closed, and
    // rendu whether the parameters must come back to the caller.
    struct Cas {
        const char *nom;
        uint8_t droits;
        TModalResult resultat;
        QString bouton;
        bool rendu;
    } cas[] = {
        {"modifiable, OK", 7, mrOk, QStringLiteral("Valider"), true},
        {"modifiable, annulé", 7, mrCancel, QStringLiteral("Valider"), false},
        {"lecture seule", 8, mrOk, QStringLiteral("Quitter"), true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Droits(cat, c.droits);
        QString bouton;
        // The answer has to be prepared before GetDocument, which blocks while the dialog is open.
        // The button's text is copied here because the dialog is gone once the call returns.
        RepondreAuDialogue([&](TFoBase *d) {
            bouton = d->btValider()->text();
            d->SetModalResult(c.resultat);
        });
        TGUID rendu;
        // With a receiving callback the editor runs modally, so no window pointer is returned and
        // none stays in the MDI area. The callback runs on mrOk alone; after a cancel, rendu keeps
        // its empty GUID.
        EXPECT_EQ(GetDocument(doc, {}, [&](TDocInfoParams &p) { rendu = p.Id(); }), nullptr);
        EXPECT_EQ(bouton, c.bouton);
        EXPECT_EQ(rendu, c.rendu ? doc : TGUID());
        EXPECT_TRUE(Fenetres().isEmpty());
    }
}

TEST_F(DocsTest, RightsOnCategoryAndThirdPartyAreCheckedBeforeAnyWindow) {
    const TGUID cat = Categorie(1), catTiers = CatTiers(1);
    const TGUID client = Tiers(1, catTiers);
    // Two documents of one category, with and without a third party, separate the two checks:
    // hiding the third party's category must block the first and leave the second open.
    const TGUID avecTiers = DocTiers(cat, 1, client), sansTiers = Document(cat, 1);
    const QString refuseDoc = QStringLiteral("Accès refusé pour ce document");
    const QString refuseTiers = QStringLiteral("Accès refusé pour ce tiers");
    const QString ajout = QStringLiteral("Vous n'avez pas l'autorisation d'ajouter un nouveau document.");
    struct Cas {
        const char *nom;
        uint8_t droitDoc, droitTiers;
        bool transfert;
        QString ouverture;          // with third party; empty: opens
        QString ouvertureSansTiers; // without third party
        QString creation;           // a new document
        QString transfertTexte;     // a new document made from a source
    } cas[] = {
        {"tous les droits", 7, 7, true, {}, {}, {}, {}},
        {"catégorie cachée",
         0,
         7,
         true,
         refuseDoc,
         refuseDoc,
         QStringLiteral("Vous n'avez pas l'autorisation de visualiser cette catégorie de document."),
         {}},
        {"tiers caché", 7, 0, true, refuseTiers, {}, {}, {}},
        {"lecture seule",
         8,
         7,
         false,
         {},
         {},
         ajout,
         QStringLiteral("Vous n'avez pas l'autorisation de transférer vers ce document.")},
        {"modification sans ajout", 2, 7, true, {}, {}, ajout, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Droits(cat, c.droitDoc, c.transfert);
        Droits(catTiers, c.droitTiers);
        // Runs one attempt and turns its outcome into text: the exception message if refused, an
        // empty string if it went through.
        auto essai = [&](const std::function<void()> &f) -> QString {
            try {
                f();
            } catch (const Exception &e) {
                return e.Message();
            }
            return {};
        };
        const int avant = Fenetres().size();
        EXPECT_EQ(essai([&] { OpenDocument(avecTiers); }), c.ouverture);
        EXPECT_EQ(essai([&] { OpenDocument(sansTiers); }), c.ouvertureSansTiers);
        EXPECT_EQ(essai([&] { GetNewDocument(cat, [&](TDocInfoParams &p) { p.SetCodeCli(client); }); }),
                  c.creation);
        // The same creation, but with a source document set. It is then judged by the transfer
        // right instead of the right to add: with attrib 2 and transfer allowed, plain creation is
        // refused while this one opens.
        const QString transfert = essai([&] {
            GetNewDocument(cat, [&](TDocInfoParams &p) {
                p.SetCodeCli(client);
                TInfoDocTransfert s;
                s.Code = sansTiers;
                p.SetCodefacts(QList<TInfoDocTransfert>{s});
            });
        });
        // A hidden category is refused before the transfer right matters, so the message is that
        // of plain creation; the table leaves transfertTexte empty in that row.
        EXPECT_EQ(transfert, c.droitDoc == 0 ? c.creation : c.transfertTexte);
        // Counts the attempts that were not refused. With full rights that is 4; with attrib 2 it
        // is 3, the two openings and the transfer.
        const int ouvertes = int(c.ouverture.isEmpty()) + int(c.ouvertureSansTiers.isEmpty()) +
                             int(c.creation.isEmpty()) + int(transfert.isEmpty());
        // An open document comes forward instead of a second window.
        EXPECT_LE(Fenetres().size() - avant, ouvertes);
        // When both openings and the creation are refused, as for the hidden category, not a
        // single window may have appeared, even briefly registered in the area.
        if (!c.ouverture.isEmpty() && !c.ouvertureSansTiers.isEmpty() && !c.creation.isEmpty()) {
            EXPECT_EQ(Fenetres().size(), avant);
        }
        // Windows left from one row would be brought forward in the next instead of being opened
        // under the new rights. Fenetres() returns a separate list, so deleting the windows does
        // not disturb the loop.
        for (TfoCustomDocument *w : Fenetres())
            delete w;
        QCoreApplication::processEvents();
    }
}

TEST_F(DocsTest, ANewDocumentInAClosedOrInactiveExerciseIsRefusedBeforeAnyWindow) {
    const TGUID cat = Categorie(1);
    const TGUID client = Tiers(1);
    const QString refus = QStringLiteral(
        "Vous ne pouvez pas ajouter un nouveau document sur un exercice précédent (non actif).");
    // Each pass isolates one reason for the refusal. With clos true the session is on the
    // document's own exercise, which is closed; with clos false the exercise is open but the
    // session is on another one. Both must give the same message.
    for (const bool clos : {true, false}) {
        exerciceClos = clos;
        const TGUID autre = TGUID::New();
        periodeSession = clos ? periode : autre; // the parameters keep working in `periode`
        try {
            GetNewDocument(cat, [&](TDocInfoParams &p) {
                p.SetCodeCli(client);
                p.SetCodePeriode(periode);
            });
            ADD_FAILURE() << "opened with clos=" << clos;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), refus);
        }
    }
    EXPECT_TRUE(Fenetres().isEmpty());
}

TEST_F(DocsTest, TheThirdPartyOfANewDocument) {
    const TGUID facture = Categorie(1), cession = Categorie(6);
    const TGUID magasin = TGUID::New();
    // The only link between the store and its third party is the mag_id of this row.
    const TGUID tiersMagasin = Tiers(4, TGUID(), magasin);
    const TGUID client = Tiers(1);

    // A cession without destination store opens with no third party, of the store kind.
    TfoCustomDocument *w = GetNewDocument(cession);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Params(w)->CodeCli().IsEmpty());
    EXPECT_EQ(int(Params(w)->TypeCli()), 4);
    // With one, the store's third party.
    w = GetNewDocument(cession, [&](TDocInfoParams &p) { p.SetMagDest(magasin); });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Params(w)->CodeCli(), tiersMagasin);

    // Without preset third party, the client list of the kind's third-party family is offered;
    // cancelling it opens nothing.
    const int avant = Fenetres().size();
    int typeOperListe = 0;
    // Closing the list with mrCancel must make GetNewDocument return null. The list kind is
    // recorded to show that it is the one the registry gives for kind 1, namely 301.
    RepondreAuDialogue([&](TFoBase *d) {
        typeOperListe = d->InfoParams()->TypeOper().value_or(0);
        d->SetModalResult(mrCancel);
    });
    EXPECT_EQ(GetNewDocument(facture), nullptr);
    EXPECT_EQ(typeOperListe, 301);
    EXPECT_EQ(Fenetres().size(), avant);
    // The third party chosen there is the document's.
    RepondreAuDialogue([&](TFoBase *d) {
        // The list hands its choice back through the Id of its parameters, so setting it stands
        // for picking a row.
        d->InfoParams()->SetId(client);
        d->SetModalResult(mrOk);
    });
    w = GetNewDocument(facture);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Params(w)->CodeCli(), client);
    // The document's third-party kind comes from the chosen client, created with typex 1.
    EXPECT_EQ(int(Params(w)->TypeCli()), 1);
    // A third party that does not exist is named.
    const TGUID inconnu = TGUID::New();
    try {
        GetNewDocument(facture, [&](TDocInfoParams &p) { p.SetCodeCli(inconnu); });
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le code Tiers non trouvé : ") + GUIDToString(inconnu));
    }
}

TEST_F(DocsTest, TheCompositionListIsOfferedOnlyForProductionWhenTheExerciseHasOne) {
    const TGUID production = Categorie(9), facture = Categorie(1);
    const TGUID client = Tiers(1);
    // Third party and exercise are both preset, so the client list stays out of the way and the
    // compositions are sought in the fixture's exercise.
    auto creer = [&](const TGUID &cat) {
        return GetNewDocument(cat, [&](TDocInfoParams &p) {
            p.SetCodeCli(client);
            p.SetCodePeriode(periode);
        });
    };
    // No composition yet: the document opens directly (a modal list would fail the test).
    TfoCustomDocument *w = creer(production);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Params(w)->Codefacts().isEmpty());

    // From here on the exercise has a composition, a document of kind 11, which is what makes the
    // list appear for production.
    const TGUID composition = Document(Categorie(11), 11);
    for (const TGUID &cat : {facture}) {
        w = creer(cat); // an invoice never asks
        ASSERT_NE(w, nullptr);
    }
    int typeOper = 0;
    RepondreAuDialogue([&](TFoBase *d) {
        typeOper = d->InfoParams()->TypeOper().value_or(0);
        TInfoDocTransfert s;
        s.Code = composition;
        // The list returns its choice as selected codes, not through Id as the client list does.
        // The cast is unchecked and relies on the dialog being the document list, whose parameters
        // are of the grid kind.
        static_cast<TBasekvSqlGridInfoParams *>(d->InfoParams())->SetSelectedCode({s});
        d->SetModalResult(mrOk);
    });
    w = creer(production);
    ASSERT_NE(w, nullptr);
    // The list is opened for kind 11, the kind of the composition, not for kind 9, the document
    // being created.
    EXPECT_EQ(typeOper, 11);
    ASSERT_EQ(Params(w)->Codefacts().size(), 1);
    EXPECT_EQ(Params(w)->Codefacts().first().Code, composition);
}

// ---------------------------------------------------------------------------------------------
// Transfers

TEST_F(DocsTest, TransfersOfDifferentThirdPartiesNeedALinkThatAllowsThem) {
    const TGUID bl = CategorieNommee(1, "Bon de livraison"), facture = Categorie(1);
    const TGUID c1 = Tiers(1, TGUID(), TGUID(), "Client Un"), c2 = Tiers(1, TGUID(), TGUID(), "Client Deux");
    // The same two sources are transferred twice, the link's clientDiff flag being the only
    // difference: false must refuse, true must open one document for both.
    for (const bool clientDiff : {false, true}) {
        SCOPED_TRACE(clientDiff);
        const TGUID lien = LienCategorie(2, facture);
        Accepter(lien, bl, clientDiff);
        QList<TInfoDocTransfert> sources;
        for (const TGUID &t : {c1, c2}) {
            TInfoDocTransfert s;
            // Only Code is filled in. The third party and category of each source are read from
            // the database by TransfertDoc and written into this list.
            s.Code = DocTiers(bl, 1, t, "BL-1");
            sources << s;
        }
        const int avant = Fenetres().size();
        try {
            TransfertDoc(sources, facture, TGUID(), lien);
            // Reached only if the transfer did not throw, so it fails the pass in which differing
            // third parties are forbidden; the catch block makes the opposite check.
            EXPECT_TRUE(clientDiff);
            ASSERT_EQ(Fenetres().size(), avant + 1);
            TDocInfoParams *p = Params(Fenetres().last());
            // With several third parties the first source decides: the new document belongs to c1,
            // while the second entry keeps its own third party c2.
            EXPECT_EQ(p->CodeCli(), c1);
            EXPECT_EQ(p->CodeRep(), c1);
            ASSERT_EQ(p->Codefacts().size(), 2);
            EXPECT_EQ(p->Codefacts()[1].codecli, c2);
            EXPECT_EQ(p->Codefacts()[1].cat, bl);
        } catch (const Exception &e) {
            EXPECT_FALSE(clientDiff);
            EXPECT_EQ(e.Message(), QStringLiteral("Liaison entre tiers différents non autorisée"));
            EXPECT_EQ(Fenetres().size(), avant);
        }
        // The sources were completed in place either way.
        EXPECT_EQ(sources[0].codecli, c1);
    }
}

TEST_F(DocsTest, ASourceTheLinkDoesNotAcceptIsNamedAndNothingOpensWithoutThirdParty) {
    const TGUID commande = CategorieNommee(29, "Commande client"), bl = Categorie(1), facture = Categorie(1);
    const TGUID lien = LienCategorie(1, bl);
    // The link accepts delivery category bl alone, so the order created below in category commande
    // is a source it must reject.
    Accepter(lien, bl);
    const TGUID client = Tiers(1, TGUID(), TGUID(), "SARL Atlas");
    TInfoDocTransfert s;
    s.Code = DocTiers(commande, 29, client, "BC-7");
    QList<TInfoDocTransfert> sources{s};
    // The document's date was set when the row was created, so it is read back and formatted with
    // PgText to build the expected message.
    auto q = TKvPgSql::CreateRead(QStringLiteral("select datefact from facture where id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(s.Code);
    q->Execute();
    const QString date = PgText::DateTimeToStr(q->AsDateTime(0));
    try {
        TransfertDoc(sources, bl, TGUID(), lien);
        ADD_FAILURE();
    } catch (const Exception &e) {
        // The message identifies the rejected source by category, third party, number and date,
        // separated by carriage returns.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le document : Commande client n'existe pas dans cette catégorie de "
                                 "liaison\rSARL Atlas\rBC-7\r") +
                      date);
    }
    QList<TInfoDocTransfert> aucune;
    // No source and no third party is not an error: the call returns quietly. The check after it
    // also covers the refused transfer above.
    TransfertDoc(aucune, facture, TGUID(), TGUID());
    EXPECT_TRUE(Fenetres().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Payments

TEST_F(DocsTest, PaymentCategoriesOfADocument) {
    const TGUID facture = Categorie(1), tresor = Categorie(18);
    // Two categories deliberately share one name, to show that they count as a single choice.
    const TGUID reglLie = CategorieNommee(13, "Règlement"), reglLie2 = CategorieNommee(13, "Règlement");
    const TGUID reglCompte = CategorieNommee(13, "Versement");
    const TGUID client = Tiers(1);
    const TGUID mag = TGUID::New();
    const TGUID doc = DocTiers(facture, 1, client);
    // The store is set on the source document so that the payment can be seen to take it over.
    Ecrire("update facture set mag_id = :v where id = :id", doc, GuidToText(mag));
    TInfoDocTransfert source;
    source.Code = doc;

    // No payment link: the client payment categories linked to an account category.
    CompteCategorie(TGUID::New(), reglCompte);
    addReglement(QList<TInfoDocTransfert>{source});
    ASSERT_EQ(Fenetres().size(), 1);
    TDocInfoParams *p = Params(Fenetres().last());
    EXPECT_EQ(p->CodeCat(), reglCompte);
    EXPECT_EQ(p->CodeCli(), client);
    EXPECT_EQ(p->mag(), mag);
    ASSERT_EQ(p->Codefacts().size(), 1);

    // Payment links win; two categories of one name are offered once, so it opens directly.
    for (const TGUID &r : {reglLie, reglLie2}) {
        // Link kind 4 is the one addReglement looks for. The link targets the payment category and
        // accepts the invoice category as its source.
        const TGUID lien = LienCategorie(4, r);
        Accepter(lien, facture);
    }
    addReglement(QList<TInfoDocTransfert>{source});
    ASSERT_EQ(Fenetres().size(), 2);
    // Either of the two same-named categories may be kept, so the test does not depend on which
    // one.
    const TGUID choisie = Params(Fenetres().last())->CodeCat();
    EXPECT_TRUE(choisie == reglLie || choisie == reglLie2);

    // A category the group may not add to is not offered.
    Droits(reglLie, 8);
    Droits(reglLie2, 8);
    addReglement(QList<TInfoDocTransfert>{source});
    EXPECT_EQ(Params(Fenetres().last())->CodeCat(), reglCompte);

    // A treasury document of a client finds no payment kind.
    TInfoDocTransfert operation;
    operation.Code = DocTiers(tresor, 18, client);
    try {
        addReglement(QList<TInfoDocTransfert>{operation});
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pas de document règlement pour ce document"));
    }
    const TGUID inconnu = TGUID::New();
    operation.Code = inconnu;
    try {
        addReglement(QList<TInfoDocTransfert>{operation});
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Document non trouvé : ") + GUIDToString(inconnu));
    }
    // An empty list does nothing. The count of three stands for the three successful payments
    // above and shows that the two refusals opened no window.
    addReglement(QList<TInfoDocTransfert>{});
    EXPECT_EQ(Fenetres().size(), 3);
}

TEST_F(DocsTest, PaymentCategoriesOfAThirdParty) {
    const TGUID compte = TGUID::New();
    const TGUID reglClient = CategorieNommee(13, "Règlement client");
    const TGUID reglFournis = CategorieNommee(14, "Règlement fournisseur");
    // Created now but tied to the account category only after the loop, so that during the loop a
    // client has a single candidate and no pop-up appears.
    const TGUID cheque = CategorieNommee(13, "Chèque");
    CompteCategorie(compte, reglClient);
    CompteCategorie(compte, reglFournis);
    const TGUID mag = TGUID::New();
    // For a third party of kind 3 the client flag chooses between client and supplier payment. For
    // kinds 1 and 2 the flag is set against the kind, to show that it is ignored there: kind 1
    // with false still gives the client payment.
    struct Cas {
        int typex;
        bool client;
        TGUID attendue; // empty: refused
        QString refus;
    } cas[] = {
        {1, false, reglClient, {}},
        {2, true, reglFournis, {}},
        {3, true, reglClient, {}},
        {3, false, reglFournis, {}},
        {6, false, TGUID(), QStringLiteral("Pas de document règlement pour ce tiers")},
        {4, false, TGUID(), QStringLiteral("Type du tiers non compatible : 4")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typex);
        const TGUID tiers = Tiers(c.typex, TGUID(), mag);
        try {
            addReglement(tiers, compte, c.client);
            // Fails a row that should have been refused but opened; conversely, an unexpected
            // refusal fails in the catch block, since its message differs from the empty refus.
            EXPECT_TRUE(c.refus.isEmpty());
            TDocInfoParams *p = Params(Fenetres().last());
            EXPECT_EQ(p->CodeCat(), c.attendue);
            EXPECT_EQ(p->CodeCli(), tiers);
            EXPECT_EQ(p->CatCompteCli(), compte);
            EXPECT_EQ(p->mag(), mag);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.refus);
        }
    }
    // Two categories: the pop-up asks, and the chosen one opens.
    CompteCategorie(compte, cheque);
    // Counted afresh because the windows opened in the loop are still there.
    const int avant = Fenetres().size();
    // The pop-up blocks addReglement in its own event loop, so the choice must be scheduled
    // beforehand; the timer fires inside that loop. If the entry is missing, close() still ends
    // the menu, so the test fails instead of hanging.
    QTimer::singleShot(50, [] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : m->actions())
                if (a->text() == QStringLiteral("Chèque"))
                    a->trigger();
            m->close();
        }
    });
    addReglement(Tiers(1), compte, false);
    ASSERT_EQ(Fenetres().size(), avant + 1);
    EXPECT_EQ(Params(Fenetres().last())->CodeCat(), cheque);
}
