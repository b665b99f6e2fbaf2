// The article document editor over a real dossier: a document of articles written, saved and
// reopened, a failed save, the lines questions, stores, lots, the lines section of the recovery
// copy, and the editor registered for its kinds.

#include "documents/FrBaseDocArt.h"
#include "data/KvMetadataRegistry.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/Docs.h"
#include "tests/framework/DocFrameFixture.h"

namespace {

// Fixture for tests that drive the real editor window. Articles go in by SQL, lines go through the
// editor, and saved results are read back by a separate query, so an assertion on stored lines
// doesn't depend on what the editor still shows.
class FrBaseDocArtTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before any SQL is run on a dossier that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that refer to these four, so each test counts and reads
        // only the rows it made.
        ExecAdmin("TRUNCATE listfacture, article, catarticle, lot CASCADE");
        GetRegistry()->LoadFromDatabase();
        // These documents sell what no store holds: the user may.
        InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
    }

    // Creates an article in a category of its own and returns its id. The category is inserted
    // first because the article row refers to it. The designation is built from the code, so "A"
    // gives "Désignation A"; the packing stays 0 unless a test needs one.
    TGUID Article(const char *code, double qutcarton = 0) {
        const TGUID cat = TGUID::New(), id = TGUID::New();
        auto c = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catarticle (id, categorie, typex) values (:id, 'Catégorie', 1)"),
            true);
        c->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        c->Execute();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into article (id, codecat_id, typex, codearticle, "
                                                 "designation, qutcarton) values (:id, :cat, 1, :code, "
                                                 "'Désignation ' || :code, :qc)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("code"))->SetAsString(QString::fromUtf8(code));
        q->ParamByName(QStringLiteral("qc"))->SetAsDouble(qutcarton);
        q->Execute();
        return id;
    }

    // Opens the editor on a new document when doc is empty, or on the stored one otherwise. The
    // previous window is deleted first, so a frame pointer from an earlier call is dead after this
    // one: take what you need from it before calling again.
    TFrBaseDocArt *OuvrirArt(const TGUID &cat, const TGUID &doc = TGUID()) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Events queued while the window was being created are handled here, so that the caller's
        // first assertions see the editor after them.
        QCoreApplication::processEvents();
        return static_cast<TFoKvDocArt *>(window.data())->Frame();
    }

    // Sales and purchases need a store.
    const TGUID magasin = TGUID::New();

    // Returns the editor's own dataset by reference. Moving, editing or closing it in a test
    // therefore acts directly on the document being edited.
    static TKvPgDataSet &Lignes(TFrBaseDocArt *f) { return *f->modListfact()->listfacture(); }

    // Puts an article on a new line with that quantity, as the grid's article entry does.
    static void Ajouter(TFrBaseDocArt *f, const TGUID &art, double quantite) {
        // ASSERT_TRUE leaves only this helper, not the test that called it. After a refused
        // article the test goes on, and its later counts fail too.
        ASSERT_TRUE(f->modListfact()->InsertOrUpdateArt(art, TGUID(), TGUID(), quantite, true, false));
        // The insertion may leave the line in edit or insert state. It is posted only in that
        // case, so that the next call starts from a finished line.
        if (Lignes(f).State() != dsBrowse)
            Lignes(f).Post();
    }

    // The stored lines of a document: article code and quantity, in line order.
    QStringList LignesEnregistrees(const TGUID &doc) {
        // Reads the lines past the editor, from the table itself. The cast to float8 drops
        // trailing zeros, so a quantity of 2 reads as "A=2". Lines marked as deleted are left out,
        // so a removed line is absent whether its row is gone or only marked.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select a.codearticle || '=' || l.quantite::float8 from "
                           "listfacture l join article a on a.id = l.codeart_id "
                           "where l.codefact_id = :doc and l.datesuppression is null order by l.nordre"),
            true);
        q->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->AsString(0);
        return r;
    }
};

TEST_F(FrBaseDocArtTest, AnInvoiceOfTwoArticlesIsSavedAndReopenedAsLeft) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article("A"), b = Article("B");
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    // A new document starts its first line at once.
    EXPECT_EQ(Lignes(f).State(), dsInsert);
    EXPECT_FALSE(f->DocModified());
    // The blank line started at opening is dropped, so the document holds just the two articles
    // added below.
    Lignes(f).Cancel();
    Ajouter(f, a, 2);
    Ajouter(f, b, 5);
    ASSERT_TRUE(f->SauverFiche());
    // The id is read after the save and kept in a local copy, because the frame and its parameters
    // go away when the document is reopened.
    const TGUID doc = f->InfoParams()->Id();
    ASSERT_FALSE(doc.IsEmpty());
    EXPECT_EQ(LignesEnregistrees(doc), (QStringList{QStringLiteral("A=2"), QStringLiteral("B=5")}));
    // No change is left pending: a second save would have no line to write again.
    EXPECT_EQ(Lignes(f).ChangeCount(), 0);

    f = OuvrirArt(cat, doc);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Lignes(f).RecordCount(), 2);
    EXPECT_EQ(Lignes(f).State(), dsBrowse); // an opened document starts no line
    EXPECT_FALSE(f->DocModified());
    Lignes(f).First();
    EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid(), a);
    Lignes(f).Last();
    EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid(), b);

    // A line removed and saved again leaves the other.
    Lignes(f).First();
    Lignes(f).Delete();
    // The line was deleted straight on the dataset, without the editor's own commands, so the test
    // itself marks the document as modified before saving.
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(LignesEnregistrees(doc), QStringList{QStringLiteral("B=5")});
}

TEST_F(FrBaseDocArtTest, AnInvoiceFromTwoDeliveryNotesTakesTheirLinesInOrderAndSumsTheirDiscounts) {
    const TGUID catBl = Categorie(2), catFacture = Categorie(1);
    // The update reaches only categories that already exist, so it has to follow Categorie(1), and
    // it comes before the window is opened so that the new invoice is created under these
    // switches.
    Exec("update catfacture set flgremisetht = true, tremise = false where typex = 1");
    const TGUID a = Article("A"), b = Article("B"), c = Article("C");
    // Builds one stored delivery note: the header comes from Document, the discount is set by an
    // update, then the lines are numbered from 1 in the order given. It returns the id used below
    // as a source.
    auto note = [&](const char *numero, double remise, std::vector<std::pair<TGUID, double>> lignes) {
        const TGUID doc = Document(catBl, 2, false, numero);
        auto q = TKvPgSql::CreateWrite(QStringLiteral("update facture set remise = :r where id = :d"), true);
        q->ParamByName(QStringLiteral("r"))->SetAsDouble(remise);
        q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        q->Execute();
        int ordre = 0;
        for (const auto &[art, quantite] : lignes) {
            auto l = TKvPgSql::CreateWrite(QStringLiteral("insert into listfacture (id, codefact_id, typex, "
                                                          "codeart_id, quantite, nordre) values (:id, :d, 2, "
                                                          ":a, :q, :o)"),
                                           true);
            l->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
            l->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
            l->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
            l->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
            l->ParamByName(QStringLiteral("o"))->SetAsInteger(++ordre);
            l->Execute();
        }
        return doc;
    };
    // Given in this order, the second note first: the lines follow the order of the sources.
    const TGUID bl2 = note("BL-2", 5, {{c, 1}});
    const TGUID bl1 = note("BL-1", 10, {{a, 2}, {b, 3}});

    TDocInfoParams p;
    p.ChangeCat(catFacture);
    p.SetCodePeriode(periode);
    p.Setmag(magasin);
    p.SetCodefacts(QList<TInfoDocTransfert>{{bl2, catBl, TGUID(), TGUID()}, {bl1, catBl, TGUID(), TGUID()}});
    window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    QCoreApplication::processEvents();
    TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(window.data())->Frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ModFact()->lienfactColle()->RecordCount(), 2);
    // The discounts of the two notes are added: 5 + 10 = 15.
    EXPECT_DOUBLE_EQ(f->ModFact()->Facture()->FieldByName(QStringLiteral("remise"))->AsFloat(), 15);
    // A blank line may be pending here. It is cancelled so that the scan below meets the copied
    // lines only.
    if (Lignes(f).State() == dsInsert)
        Lignes(f).Cancel();
    std::vector<TGUID> articles;
    f->modListfact()->ScanRecords(
        [&] { articles.push_back(Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid()); });
    // C comes first because BL-2 was listed first; A and B follow in their own order within BL-1.
    // Sorting by note number would have given A, B, C.
    EXPECT_EQ(articles, (std::vector<TGUID>{c, a, b}));

    ASSERT_TRUE(f->SauverFiche());
    const TGUID facture = f->InfoParams()->Id();
    EXPECT_EQ(LignesEnregistrees(facture),
              (QStringList{QStringLiteral("C=1"), QStringLiteral("A=2"), QStringLiteral("B=3")}));
    // The invoice must stay linked to both sources in the database, one row for each note, and not
    // only in the editor's memory.
    auto liens = TKvPgSql::CreateRead(
        QStringLiteral("select count(*) from lienfact where codefactcolle_id = :f"), true);
    liens->ParamByName(QStringLiteral("f"))->SetAsGuid(facture);
    liens->Execute();
    EXPECT_EQ(liens->AsInt32(0), 2);
}

TEST_F(FrBaseDocArtTest, AServerErrorDuringTheLinesRollsTheWholeSaveBackAndKeepsTheInput) {
    // The trigger refuses a line whose quantity is 13 and lets others through by returning NEW.
    // The failure thus comes from the server while lines are being inserted, not from a check made
    // by the editor beforehand.
    ExecAdmin("CREATE OR REPLACE FUNCTION essai_refuse_ligne() RETURNS trigger LANGUAGE plpgsql AS $$ "
              "BEGIN IF NEW.quantite = 13 THEN RAISE EXCEPTION 'ligne refusée'; END IF; RETURN NEW; END $$");
    ExecAdmin("CREATE OR REPLACE TRIGGER essai_refuse_ligne BEFORE INSERT ON listfacture FOR EACH ROW "
              "EXECUTE FUNCTION essai_refuse_ligne()");
    const TGUID cat = Categorie(1);
    TFrBaseDocArt *f = OuvrirArt(cat);
    Lignes(f).Cancel();
    Ajouter(f, Article("A"), 1);
    Ajouter(f, Article("B"), 13);
    // A server error leaves SauverFiche as an exception, not as a false result, so callers have to
    // be ready for both.
    EXPECT_ANY_THROW(f->SauverFiche());
    // The trigger is dropped before anything is checked, so that it can't refuse lines of later
    // tests in the same dossier.
    ExecAdmin("DROP TRIGGER essai_refuse_ligne ON listfacture");
    // The counts take in rows marked as deleted too. Zero in both tables means the header was
    // rolled back along with the lines, including line A, which the trigger accepted.
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture")), QStringLiteral("0"));
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from listfacture")), QStringLiteral("0"));
    // The editor's side must not be touched by the rollback: the document still counts as new, its
    // two lines are still there as unsaved changes, and the failure is remembered in
    // SaveTransactionFailed.
    EXPECT_TRUE(f->InfoParams()->IsNewDoc());
    EXPECT_EQ(Lignes(f).RecordCount(), 2);
    EXPECT_EQ(Lignes(f).ChangeCount(), 2); // still waiting to be written
    EXPECT_TRUE(f->DocModified());
    EXPECT_TRUE(f->SaveTransactionFailed());
}

TEST_F(FrBaseDocArtTest, DeletingLinesAsksOnceForOneOrSeveral) {
    struct Cas {
        int nombre;
        QList<TPromptResult> reponses;
        bool attendu;
        const char *question; // nullptr: nothing asked
    };
    // With 0 lines the answer is false and no question appears. One line gets the singular
    // wording, and from several on the text carries the number, as in "ces 3 articles". The result
    // then follows the user's Yes or No.
    const Cas cas[] = {
        {0, {}, false, nullptr},
        {1, {TPromptResult::Yes}, true, "Voulez-vous supprimer cet article ?"},
        {3, {TPromptResult::Yes}, true, "Voulez-vous supprimer ces 3 articles ?"},
        {3, {TPromptResult::No}, false, "Voulez-vous supprimer ces 3 articles ?"},
    };
    TFrBaseDocArt *f = OuvrirArt(Categorie(1));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nombre);
        // The scripted answers live for one case only, so Asked() holds just the questions of that
        // case.
        TScriptedPrompts questions(c.reponses);
        EXPECT_EQ(f->ConfirmerSuppressionLignes(c.nombre), c.attendu);
        if (c.question) {
            ASSERT_EQ(questions.Asked().size(), 1);
            EXPECT_EQ(questions.Asked()[0].Text, QString::fromUtf8(c.question));
            EXPECT_EQ(questions.Asked()[0].Buttons, pbYesNo);
        } else {
            EXPECT_TRUE(questions.Asked().isEmpty());
        }
    }
}

TEST_F(FrBaseDocArtTest, AStoreChosenAfterLoadingMovesEveryLine) {
    const TGUID cat = Categorie(1);
    TFrBaseDocArt *f = OuvrirArt(cat);
    Lignes(f).Cancel();
    Ajouter(f, Article("A"), 1);
    Ajouter(f, Article("B"), 1);
    ASSERT_TRUE(f->SauverFiche());
    const TGUID doc = f->InfoParams()->Id();
    // The document is reopened so that the store is changed on lines loaded from the database, not
    // on lines just typed.
    f = OuvrirArt(cat, doc);
    EXPECT_EQ(Entete(f, "mag_id"), magasin);
    EXPECT_EQ(f->modListfact()->Fmag, magasin);
    const TGUID nouveau = TGUID::New();
    // One call has to change three places that must agree: the header's mag_id, the store held by
    // the lines module, and mag_id on each existing line.
    f->SetMag(nouveau);
    EXPECT_EQ(Entete(f, "mag_id"), nouveau);
    EXPECT_EQ(f->modListfact()->Fmag, nouveau);
    int lignes = 0;
    f->modListfact()->ScanRecords([&] {
        ++lignes;
        EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("mag_id"))->AsGuid(), nouveau);
    });
    // Without this count the test would also pass on an empty scan, where no line is compared at
    // all.
    EXPECT_EQ(lignes, 2);
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Texte(QStringLiteral(
                        "select count(*) from listfacture where datesuppression is null and mag_id = '") +
                    GuidToText(nouveau) + QStringLiteral("'")),
              QStringLiteral("2"));
}

TEST_F(FrBaseDocArtTest, ALotChangeSetsTheLinesPacking) {
    // The two packings differ on purpose, 6 for the article and 24 for the lot, so the result
    // tells which of them was used.
    const TGUID art = Article("A", 6);
    const TGUID lot = TGUID::New();
    {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lot (id, codeart_id, quantite) values (:id, :art, 24)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(lot);
        q->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
        q->Execute();
    }
    struct Cas {
        const char *nom;
        const char *flaglot;
        double qutcarton;
        bool avecLot;
        const char *flagAttendu;
        double qutAttendue;
    };
    // Choosing the lot sets the flag to "O" and the packing to 24. Removing it from a line flagged
    // "O" goes back to the article's 6. On a line flagged "N" the packing of 10 was not the lot's,
    // so it stays 10 and is not reset to 6.
    const Cas cas[] = {
        {"lot choisi", "N", 6, true, "O", 24},
        {"lot retiré d'une ligne à lot", "O", 24, false, "N", 6},
        {"lot retiré d'une ligne sans lot", "N", 10, false, "N", 10},
    };
    TFrBaseDocArt *f = OuvrirArt(Categorie(1));
    Lignes(f).Cancel();
    Ajouter(f, art, 1);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The three cases share one line. Each writes its own starting flag and packing and posts
        // them, so no case depends on what the one before left.
        Lignes(f).Edit();
        Lignes(f).FieldByName(QStringLiteral("flaglot"))->SetAsString(QString::fromLatin1(c.flaglot));
        Lignes(f).FieldByName(QStringLiteral("qutcarton"))->SetAsFloat(c.qutcarton);
        Lignes(f).Post();
        // An empty id stands for a lot taken off the line.
        f->LotLigneModifie(c.avecLot ? lot : TGUID());
        EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("flaglot"))->AsString(),
                  QString::fromLatin1(c.flagAttendu));
        EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("qutcarton"))->AsFloat(), c.qutAttendue);
        // The call may leave the line in edit state; posting it lets the next case start from
        // browse.
        if (Lignes(f).State() != dsBrowse)
            Lignes(f).Post();
    }
}

TEST_F(FrBaseDocArtTest, TheLinesSectionOfTheRecoveryCopyGoesBackIntoTheLines) {
    const TGUID a = Article("A"), b = Article("B");
    TFrBaseDocArt *f = OuvrirArt(Categorie(1));
    Lignes(f).Cancel();
    Ajouter(f, a, 2);
    Ajouter(f, b, 3);
    // The section is taken before the second editor is opened, since opening it destroys f. What
    // goes back into g is therefore the text alone.
    const QString section = f->GetSectionLignes();
    ASSERT_FALSE(section.isEmpty());

    TFrBaseDocArt *g = OuvrirArt(Categorie(1));
    Lignes(g).Cancel();
    g->RestoreLignesArticles(QStringLiteral("  "));
    EXPECT_EQ(Lignes(g).RecordCount(), 0); // an empty section leaves the lines alone
    g->RestoreLignesArticles(section);
    ASSERT_EQ(Lignes(g).RecordCount(), 2);
    Lignes(g).First();
    EXPECT_EQ(Lignes(g).FieldByName(QStringLiteral("codeart_id"))->AsGuid(), a);
    EXPECT_DOUBLE_EQ(Lignes(g).FieldByName(QStringLiteral("quantite"))->AsFloat(), 2);

    // A JSON object, plain text and a bare number are all refused with the same message: being
    // readable JSON isn't enough.
    for (const char *invalide : {"{}", "pas du json", "12"}) {
        SCOPED_TRACE(invalide);
        try {
            g->RestoreLignesArticles(QString::fromUtf8(invalide));
            // ADD_FAILURE records the failure without throwing, so the catch below doesn't swallow
            // it.
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_EQ(MessageException(e), QStringLiteral("Liste de récupération invalide."));
        }
    }
    // With the dataset closed the two directions differ: reading gives an empty section, while
    // restoring throws. The section used is the one accepted above, so the refusal can only come
    // from the closed lines.
    Lignes(g).Close();
    EXPECT_EQ(g->GetSectionLignes(), QString());
    try {
        g->RestoreLignesArticles(section);
        ADD_FAILURE() << "accepted";
    } catch (const std::exception &e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Les lignes du document ne sont pas ouvertes."));
    }
}

TEST_F(FrBaseDocArtTest, TheRemainingQuantityOfPastedOrdersIsReadWithBoundIdsAndLinkKind) {
    ExecAdmin("TRUNCATE lienfactmvt, grp_liaison");
    const TGUID art = Article("A");
    const TGUID commande = Document(Categorie(29), 29, false, "BC-1");
    const TGUID livraison = Document(Categorie(2), 2, false, "BL-1");
    const TGUID autreCommande = Document(Categorie(29), 29, false, "BC-2");
    const TGUID groupe = TGUID::New();
    // The order for 10 and the delivery of 4 are put in the same link group, with link kind 3.
    // BC-2 gets neither a line nor a link, so it can't match by itself.
    for (const auto &[doc, quantite] : {std::pair{commande, 10.0}, std::pair{livraison, 4.0}}) {
        auto l = TKvPgSql::CreateWrite(QStringLiteral("insert into listfacture (id, codefact_id, codeart_id, "
                                                      "quantite) values (:id, :d, :a, :q)"),
                                       true);
        l->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
        l->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        l->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
        l->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        l->Execute();
        auto m = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lienfactmvt (codegrp, codefact_id, typex) values (:g, :d, 3)"), true);
        m->ParamByName(QStringLiteral("g"))->SetAsGuid(groupe);
        m->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        m->Execute();
    }
    struct Cas {
        const char *nom;
        QList<TGUID> ids;
        int typeDoc;
        QString attendu; // ordered/delivered, empty when no group matches
    };
    // Document kinds 2 and 1 both find the group stored with link kind 3, while kind 3 doesn't, so
    // the document kind is translated and not compared directly. In a list of several documents
    // one member of the group is enough.
    const Cas cas[] = {
        {"commande d'une livraison client", {commande}, 2, QStringLiteral("10/4")},
        {"plusieurs documents collés", {autreCommande, commande}, 1, QStringLiteral("10/4")},
        {"liaison fournisseur", {commande}, 3, QString()},
        {"autre commande", {autreCommande}, 2, QString()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto q = TKvPgSql::CreateRead(TFrBaseDocArt::SqlQuantiteRestante(), true);
        // Only the document ids and the link kind are bound here. CODEART is left to the caller,
        // so one bound statement can be run for one article after another.
        TFrBaseDocArt::LierQuantiteRestante(*q, c.ids, c.typeDoc);
        q->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(art);
        q->Execute();
        // Column 1 is the ordered quantity and column 2 the delivered one. Doubles are formatted
        // without trailing zeros, so 10.0 and 4.0 read as "10/4".
        const QString lu =
            q->Eof() ? QString() : QStringLiteral("%1/%2").arg(q->AsFloat64(1)).arg(q->AsFloat64(2));
        EXPECT_EQ(lu, c.attendu);
    }
}

// This test doesn't use the fixture and opens no dossier, so the kinds have to be registered
// without one. A kind missing from the registry stops the loop at once, because the item is used
// on the next line.
TEST(FoKvDocArt, IsTheEditorOfTheOrdinarySalesAndPurchaseKinds) {
    for (int kind : {1, 2, 3, 4, 26, 10, 29, 30, 31, 22, 32}) {
        SCOPED_TRACE(kind);
        TDocItem *item = Docs().ActionByTypeOper(kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->BaseClasses().ClassName(), QStringLiteral("TFoKvDocArt"));
    }
}

} // namespace
