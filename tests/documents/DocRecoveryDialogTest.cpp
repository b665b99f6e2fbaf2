// The offer of unsaved documents once a dossier is open, over a real dossier and the article
// editor: which copies are offered, what the dialog's rows and buttons do, and the recovery of a
// chosen copy into its editor, up to the save of the recovered invoice.

#include "framework/documents/DocRecoveryDialog.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "platform/DateTime.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "tests/documents/DocArtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace {

// Puts recovery copies on disk, lets the recovery dialog offer, delete or restore them, then
// checks the files left, the prompts asked and the document windows opened. Faite builds a copy in
// memory, Ecrire saves it and fills in its path, and Copie does both. The offer is modal, so a
// test must queue its answer with AuDialogue before it calls CheckAndOfferRecovery; the dialog's
// own event loop then runs that answer. Restored editors are found as MDI children of the main
// window that SetUp registers. Some tests skip the offer and drive a dialog object, or
// RestoreDocument, directly.
class DocRecoveryDialogTest : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        // The base leaves early when the test is skipped or its own set-up fails. Stopping here
        // too leaves principale null, which TearDown accepts, since googletest still calls
        // TearDown in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        principale = std::make_unique<QMainWindow>();
        // The main window takes ownership of the MDI area, so destroying principale also destroys
        // the area and the document windows still inside it.
        principale->setCentralWidget(new QMdiArea);
        SetFormesMainForm(principale.get());
    }
    // The registered main form is cleared before the window dies, so nothing can reach a destroyed
    // window through it. Pending events run next, while the dossier of the base fixture still
    // exists.
    void TearDown() override {
        SetFormesMainForm(nullptr);
        principale.reset();
        QCoreApplication::processEvents();
        DocArtFixture::TearDown();
    }

    // Inserts a client straight into the table and returns its key, which a test passes to
    // SetCodeCli or stores in a copy. The name goes through UTF-8, so accents survive.
    TGUID Client(const char *nom) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into client (id, raisonsociale, typex) values (:id, :nom, 1)"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->Execute();
        return id;
    }

    // A copy of this dossier and user, as the frame writes it, saved to disk.
    TDocRecoverySnapshot Copie(const char *tiers, bool nouveau = true) {
        return Ecrire(Faite(tiers, nouveau));
    }
    // Fills a copy that the offer would accept, without writing it. A test that needs a foreign or
    // broken copy changes one field of the result and then calls Ecrire.
    TDocRecoverySnapshot Faite(const char *tiers, bool nouveau = true) {
        TDocRecoverySnapshot s;
        // This key and UserId below decide who is offered the copy: both must match the open
        // dossier and the current user.
        s.DatabaseKey = TFrBaseDoc::CleBaseDossier();
        // Every copy gets its own session, so an offer limited to one editing session leaves the
        // others out.
        s.SessionId = TGUID::New();
        s.DocId = nouveau ? TGUID() : TGUID::New();
        s.IsNewDoc = nouveau;
        s.UserId = InfoUserDossier()->IDUser();
        s.TypeX = 1;
        s.TiersNom = QString::fromUtf8(tiers);
        s.CodePeriode = periode;
        // The test of the rows converts this same 46000.5 for the date column and expects 1234.5
        // to end in "234.50", so these values and that test change together.
        s.SavedAt = 46000.5;
        s.TTC = 1234.5;
        // An empty list means no source document. The field must hold a JSON list: the last test
        // shows that an object is refused.
        s.DocsLiesJSON = QStringLiteral("[]");
        return s;
    }
    // Works on its own copy of the snapshot: only the returned value carries FilePath, so a caller
    // that checks the file must keep the result.
    TDocRecoverySnapshot Ecrire(TDocRecoverySnapshot s) {
        EXPECT_TRUE(TDocRecoveryService::GetInstance().SaveSnapshotNow(s));
        s.FilePath = TDocRecoveryService::GetInstance().GetSnapshotFilePath(s);
        return s;
    }
    // Counts the copies directly inside the recovery folder. A folder that does not exist counts
    // as 0, because QDir then lists nothing.
    static int Fichiers() {
        return QDir(TDocRecoveryService::GetInstance().GetRecoveryDir())
            .entryList({"*.json"}, QDir::Files)
            .size();
    }
    // Lists the document windows in the order they were opened. Subwindows that hold something
    // else, or nothing, fail the cast and are left out.
    QList<TfoCustomDocument *> Fenetres() {
        QList<TfoCustomDocument *> r;
        for (QMdiSubWindow *s : principale->findChild<QMdiArea *>()->subWindowList(QMdiArea::CreationOrder))
            if (auto *d = dynamic_cast<TfoCustomDocument *>(s->widget()))
                r << d;
        return r;
    }
    // Runs AReponse on the recovery dialog as soon as it shows; AVu says whether it did.
    static void AuDialogue(bool &AVu, std::function<void(TFoDocRecoveryDialog *)> AReponse) {
        // Cleared before the timer is queued, so true can only come from this dialog. The flag is
        // captured by reference and must outlive the timer, while the answer is captured by copy.
        AVu = false;
        QTimer::singleShot(0, [&AVu, AReponse] {
            // With no modal widget, or one of another class, the cast gives null: the answer is
            // dropped and AVu stays false.
            if (auto *d = dynamic_cast<TFoDocRecoveryDialog *>(QApplication::activeModalWidget())) {
                AVu = true;
                AReponse(d);
            }
        });
    }
    // Reads the text the grid displays, so the comparisons cover the column's formatting and not
    // just the stored value.
    static QString Cellule(TFoDocRecoveryDialog &d, int rang, const char *colonne) {
        TGridTableView *v = d.viewSnapshots();
        return v->CellText(rang, v->FindColumn(QLatin1String(colonne)));
    }

    // Owns the MDI area and, through it, the restored editors. Null when the set-up stopped early.
    std::unique_ptr<QMainWindow> principale;
};

TEST_F(DocRecoveryDialogTest, OnlyThisUsersCopiesOfThisDossierAreOffered) {
    bool vu = true;
    AuDialogue(vu, [](TFoDocRecoveryDialog *d) { d->reject(); });
    TFoDocRecoveryDialog::CheckAndOfferRecovery(principale.get());
    // No dialog opened, so no nested loop has run the queued answer. It is used up here, where
    // nothing is modal; left in the queue, it would reject the dialog opened further down.
    QCoreApplication::processEvents();
    EXPECT_FALSE(vu) << "no copy: no dialog";

    Copie("Mien");
    // The two foreign copies differ from an acceptable one in a single field each, the user here
    // and the dossier key below, so a missing filter shows up by name in the offered list.
    TDocRecoverySnapshot autreUser = Faite("Autre utilisateur");
    autreUser.UserId = TGUID::New();
    Ecrire(autreUser);
    TDocRecoverySnapshot autreDossier = Faite("Autre dossier");
    autreDossier.DatabaseKey = QStringLiteral("ailleurs:5432/autre");
    Ecrire(autreDossier);
    const int avant = Fichiers();
    QStringList offerts;
    AuDialogue(vu, [&](TFoDocRecoveryDialog *d) {
        // The names are collected before the click, because the click ends the dialog and lets
        // CheckAndOfferRecovery return.
        for (const TDocRecoverySnapshot &s : d->Snapshots())
            offerts << s.TiersNom;
        d->btCancel()->click();
    });
    TFoDocRecoveryDialog::CheckAndOfferRecovery(principale.get());
    EXPECT_TRUE(vu);
    EXPECT_EQ(offerts, QStringList{QStringLiteral("Mien")});
    EXPECT_EQ(Fichiers(), avant) << "closing keeps every file";
    EXPECT_TRUE(Fenetres().isEmpty());
}

TEST_F(DocRecoveryDialogTest, TheRowsShowEachCopyAndTheButtonsFollowTheList) {
    TDocRecoverySnapshot a = Copie("Alpha");
    TDocRecoverySnapshot b = Copie("Beta", false);
    // Set after the file was written, so these two values exist only in memory. That is enough
    // here, since LoadSnapshots is given the snapshots themselves.
    b.LibelleCat = QStringLiteral("Facture de vente");
    b.NumFact = QStringLiteral("F-12");
    TFoDocRecoveryDialog d;
    d.LoadSnapshots({a, b});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Récupération de documents non sauvegardés"));
    // The first copy has no category label, so the column falls back on its TypeX of 1 and shows
    // "Type 1". The second one has a label and shows it.
    EXPECT_EQ(Cellule(d, 0, "colType"), QStringLiteral("Type 1"));
    EXPECT_EQ(Cellule(d, 1, "colType"), QStringLiteral("Facture de vente"));
    EXPECT_EQ(Cellule(d, 1, "colNum"), QStringLiteral("F-12"));
    EXPECT_EQ(Cellule(d, 0, "colStatus"), QStringLiteral("Nouveau"));
    EXPECT_EQ(Cellule(d, 1, "colStatus"), QStringLiteral("Modification"));
    // Only the end is compared: 1234.5 must show two decimals, while whatever separates the 1 from
    // 234 is left free.
    EXPECT_TRUE(Cellule(d, 0, "colTTC").endsWith(QStringLiteral("234.50")))
        << Cellule(d, 0, "colTTC").toStdString();
    EXPECT_EQ(Cellule(d, 0, "colDate"),
              DateTime::ToQDateTime(46000.5).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    EXPECT_TRUE(d.btRecuperer()->isEnabled());

    // "Tout supprimer" answered No keeps everything; Yes deletes every file and closes.
    d.setResult(-1);
    prompts.Add(TPromptResult::No);
    d.btToutSupprimerClick();
    EXPECT_EQ(d.Snapshots().size(), 2);
    EXPECT_EQ(Fichiers(), 2);
    // The -1 set before the click is neither Accepted (1) nor Rejected (0), so finding it again
    // proves that the dialog did not close.
    EXPECT_EQ(d.result(), -1);
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Voulez-vous vraiment supprimer tous les documents récupérables ?"));
    prompts.Add(TPromptResult::Yes);
    d.btToutSupprimerClick();
    EXPECT_EQ(Fichiers(), 0);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    // With the list empty, the three buttons that act on a copy must be off. The loop variable
    // hides the snapshot of the same name.
    for (QPushButton *b : {d.btRecuperer(), d.btSupprimer(), d.btToutSupprimer()}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(DocRecoveryDialogTest, DeletingOneRowKeepsTheOthersAndTheLastOneClosesTheDialog) {
    TDocRecoverySnapshot a = Copie("Alpha"), b = Copie("Beta");
    TFoDocRecoveryDialog d;
    d.LoadSnapshots({a, b});
    // Rejected is 0, which is also the result of a dialog never closed. Starting from -1 makes a
    // real closing visible.
    d.setResult(-1);
    // The delete button acts on the focused record, so the row is chosen first.
    d.viewSnapshots()->SetFocusedRecordIndex(0);
    d.btSupprimerClick();
    EXPECT_FALSE(QFile::exists(a.FilePath));
    EXPECT_TRUE(QFile::exists(b.FilePath));
    ASSERT_EQ(d.Snapshots().size(), 1);
    EXPECT_EQ(d.Snapshots().at(0).TiersNom, QStringLiteral("Beta"));
    EXPECT_EQ(d.result(), -1);
    // Beta has moved up to index 0 once Alpha is gone.
    d.viewSnapshots()->SetFocusedRecordIndex(0);
    d.btSupprimerClick();
    EXPECT_FALSE(QFile::exists(b.FilePath));
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    // With no row left, the selection is a blank snapshot, so a caller has to test FilePath before
    // using it.
    EXPECT_TRUE(d.GetSelectedSnapshot().FilePath.isEmpty());
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "one file goes without a question";
}

TEST_F(DocRecoveryDialogTest, DoubleClickingARowRecoversThatRowsCopyAfterSorting) {
    TFoDocRecoveryDialog d;
    // Loaded in an order that is neither ascending nor descending. After the sort, row 1 shows
    // Beta while index 1 of the loaded list is Gamma, so mistaking a displayed row for a list
    // index would recover the wrong copy.
    d.LoadSnapshots({Copie("Alpha"), Copie("Gamma"), Copie("Beta")});
    // The view must be shown and its events processed before visualRect can give a place to click.
    d.show();
    QCoreApplication::processEvents();
    d.viewSnapshots()->FindColumn(QStringLiteral("colTiers"))->SetSortOrder(TGridSortOrder::Descending);
    QCoreApplication::processEvents();
    QTableView *t = d.viewSnapshots()->Table();
    int colonne = 0;
    // The column is found by its header text, so reordering the columns does not break the test.
    // The row alone decides which copy is recovered.
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (t->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Tiers"))
            colonne = c;
    const QRect cellule = t->visualRect(t->model()->index(1, colonne));
    ASSERT_TRUE(cellule.isValid());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cellule.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cellule.center());
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.GetSelectedSnapshot().TiersNom, QStringLiteral("Beta")); // second of Gamma, Beta, Alpha
}

TEST_F(DocRecoveryDialogTest, ANewInvoiceTypedBeforeACrashIsRecoveredIntoItsEditorAndSaved) {
    const TGUID cat = Categorie(1);
    Sql(QStringLiteral("update catfacture set flgstknegatif = true where id = :id"), cat);
    const TGUID client = Client("Client récupéré"), art = Article("A");
    Sql(QStringLiteral("insert into magazin (id, nom) values (:id, 'Central')"), magasin);
    // A source document the user may see, and one of a category hidden from the user.
    const TGUID catCachee = Categorie(2);
    // An access entry left at its defaults gives no right on this category. The recovery is
    // expected to drop the second source because of it.
    group->entries[GuidToText(catCachee)] = TAccessCompe();
    const TGUID source = Document(cat, 1, false, "BL-1"), cachee = Document(catCachee, 2, false, "BL-2");
    {
        TFrBaseDocArt *f = OuvrirArt(cat);
        ASSERT_NE(f, nullptr);
        f->InfoParams()->SetCodeCli(client);
        Ligne(f, art, 3, 40);
        f->ActualiseMontants();
        TDocRecoverySnapshot s;
        // The editor fills the copy itself, so the header and the line come from real input. Only
        // the list of sources is replaced below, with one visible and one hidden document.
        f->EcrireSnapshot(s);
        s.DocsLiesJSON = QStringLiteral(R"([{"code":"%1","cat":"%2","codecli":"%3","mag":"%4"},)"
                                        R"({"code":"%5","cat":"%6","codecli":"%3","mag":"%4"}])")
                             .arg(DocRecovery::GuidToJson(source), DocRecovery::GuidToJson(cat),
                                  DocRecovery::GuidToJson(client), DocRecovery::GuidToJson(magasin),
                                  DocRecovery::GuidToJson(cachee), DocRecovery::GuidToJson(catCachee));
        // Must be on disk before the window goes, because the recovery below has nothing else to
        // start from.
        ASSERT_TRUE(TDocRecoveryService::GetInstance().SaveSnapshotNow(s));
        // The crash: the window goes without any save.
        delete window.data();
    }
    ASSERT_EQ(Fichiers(), 1);

    bool vu = false;
    AuDialogue(vu, [](TFoDocRecoveryDialog *d) {
        d->viewSnapshots()->SetFocusedRecordIndex(0);
        d->btRecuperer()->click();
    });
    TFoDocRecoveryDialog::CheckAndOfferRecovery(principale.get());
    ASSERT_TRUE(vu);
    const QList<TfoCustomDocument *> fenetres = Fenetres();
    ASSERT_EQ(fenetres.size(), 1);
    auto *f = dynamic_cast<TFrBaseDocArt *>(fenetres.at(0)->DocFrame());
    ASSERT_NE(f, nullptr);
    TDocInfoParams *p = f->InfoParams();
    // From here the restored editor is compared with what was typed: still a new document, with
    // the same category, client, store and period.
    EXPECT_TRUE(p->IsNewDoc());
    EXPECT_EQ(p->CodeCat(), cat);
    EXPECT_EQ(p->CodeCli(), client);
    EXPECT_EQ(p->mag(), magasin);
    EXPECT_EQ(p->CodePeriode(), periode);
    EXPECT_TRUE(p->SkipChoixComposition());
    ASSERT_EQ(p->Codefacts().size(), 1) << "the hidden category's document is left out";
    EXPECT_EQ(p->Codefacts().at(0).Code, source);
    // Recovered input is not stored yet, so the editor must treat it as an unsaved change.
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_EQ(Lignes(f).RecordCount(), 1);
    EXPECT_EQ(Fichiers(), 1) << "the copy stays until the document is saved";

    ASSERT_TRUE(f->SauverFiche());
    // The successful save removes the copy, so the same invoice is not offered again at the next
    // start.
    EXPECT_EQ(Fichiers(), 0);
    // Counted in the database by the document's key, which shows that the line was stored and not
    // merely displayed.
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from v_listfacture_complete where codefact_id = '") +
                    GuidToText(p->Id()) + QStringLiteral("'")),
              QStringLiteral("1"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// The server ends the session around the save of a 500-line invoice: nothing is stored and the
// input stays. Lost before the save began, the same editor saves once the connection is made
// again. Lost inside the save's transaction, the editor keeps the rule of a failed save; once
// reconnected and closed, the offer limited to its editing session brings its copy back
// (another copy waits for the next start), and that save stores the one document, every line.
TEST_F(DocRecoveryDialogTest, ASaveLostWithTheConnectionIsSavedOnceReconnected) {
    const TGUID cat = Categorie(1);
    Sql(QStringLiteral("update catfacture set flgstknegatif = true where id = :id"), cat);
    Sql(QStringLiteral("insert into magazin (id, nom) values (:id, 'Central')"), magasin);
    const TGUID client = Client("Client coupé");
    constexpr int kLignes = 500;
    std::vector<TGUID> articles;
    // Codes run from L0 to L499. The articles are made once, outside the loop, and serve both
    // passes, because the TRUNCATE inside it names only the document tables.
    for (int i = 0; i < kLignes; ++i)
        articles.push_back(Article(QByteArray("L" + QByteArray::number(i)).constData()));
    // Gives "documents:lines", so "0:0" means that nothing was stored and "1:500" one complete
    // invoice.
    const auto stockes = [&] {
        return Texte(QStringLiteral("select count(distinct codefact_id) || ':' || count(*) from "
                                    "v_listfacture_complete"));
    };
    for (const bool pendantLaTransaction : {false, true}) {
        SCOPED_TRACE(pendantLaTransaction);
        ExecAdmin("TRUNCATE facture, listfacture CASCADE");
        // A copy from another session, which must survive both passes. It explains the count of 2
        // files before the recovery and 1 at the end.
        Copie("Autre document");
        TFrBaseDocArt *f = OuvrirArt(cat);
        ASSERT_NE(f, nullptr);
        f->InfoParams()->SetCodeCli(client);
        for (int i = 0; i < kLignes; ++i)
            Ligne(f, articles[size_t(i)], 1 + i % 7, 10);
        f->ActualiseMontants();
        // Read while the editor exists; the window is deleted before the offer that needs this
        // value.
        const TGUID session = f->DocSessionId();
        if (pendantLaTransaction) {
            // The session ends itself at the first line written, inside the save's transaction.
            ExecAdmin("CREATE OR REPLACE FUNCTION essai_coupure() RETURNS trigger LANGUAGE plpgsql AS $$ "
                      "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$");
            ExecAdmin("CREATE OR REPLACE TRIGGER essai_coupure BEFORE INSERT ON listfacture FOR EACH ROW "
                      "EXECUTE FUNCTION essai_coupure()");
        } else {
            const QString pid = Texte(QStringLiteral("select pg_backend_pid()"));
            // The second argument makes PostgreSQL wait up to 10000 ms for the session to end, so
            // the connection is gone before the save starts.
            Connect()->ExecuteDirect(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid));
        }
        // A lost connection comes out of SauverFiche as an exception, not as a false result. The
        // line after the call is reached only if the save wrongly returns.
        try {
            f->SauverFiche();
            ADD_FAILURE() << "the save cannot succeed without its connection";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_EQ(e.Kind(), TKvPgErrorKind::ConnectionLost);
            EXPECT_EQ(e.Message(), EKvPostgreSQLError::TexteConnexionPerdue());
        }
        EXPECT_EQ(Lignes(f).RecordCount(), kLignes);
        db->SetConnected(true); // the reconnection the main window offers
        // Removed before the next save, which would otherwise be cut off at its first line as
        // well.
        if (pendantLaTransaction)
            ExecAdmin("DROP TRIGGER essai_coupure ON listfacture");
        EXPECT_EQ(stockes(), QStringLiteral("0:0"));
        // Only a loss inside the transaction marks the editor as failed. In the first pass it
        // stays usable and saves again directly.
        EXPECT_EQ(f->SaveTransactionFailed(), pendantLaTransaction);
        if (!pendantLaTransaction) {
            ASSERT_TRUE(f->SauverFiche());
        } else {
            ASSERT_EQ(Fichiers(), 2);
            delete window.data(); // closed, as its failed save asks
            bool vu = false;
            int offertes = 0;
            AuDialogue(vu, [&offertes](TFoDocRecoveryDialog *d) {
                offertes = int(d->Snapshots().size());
                d->viewSnapshots()->SetFocusedRecordIndex(0);
                d->btRecuperer()->click();
            });
            // Two copies are on disk, but the session given here narrows the offer to the one of
            // the closed editor.
            TFoDocRecoveryDialog::CheckAndOfferRecovery(principale.get(), {session});
            ASSERT_TRUE(vu);
            EXPECT_EQ(offertes, 1);
            const QList<TfoCustomDocument *> fenetres = Fenetres();
            ASSERT_EQ(fenetres.size(), 1);
            // The earlier frame died with its window, so f must point to the restored one before
            // it is used again.
            f = dynamic_cast<TFrBaseDocArt *>(fenetres.at(0)->DocFrame());
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(Lignes(f).RecordCount(), kLignes);
            ASSERT_TRUE(f->SauverFiche());
        }
        // One document with 500 lines: the failed attempt left neither a second invoice nor a
        // partial one.
        EXPECT_EQ(stockes(), QStringLiteral("1:%1").arg(kLignes));
        EXPECT_EQ(Fichiers(), 1) << "the other copy waits for its offer";
        // The restored editor was opened by the dialog, not by OuvrirArt, so it is closed here.
        // Fenetres returns its own list, which the deletions do not disturb.
        for (TfoCustomDocument *d : Fenetres())
            delete d;
        // Starts the next pass with no copy on disk, since the file counts above are exact.
        QDir(TDocRecoveryService::GetInstance().GetRecoveryDir()).removeRecursively();
    }
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(DocRecoveryDialogTest, ARefusedCopyIsReportedAndItsFileKept) {
    const TGUID cat = Categorie(1), autreCat = Categorie(1);
    const TGUID client = Client("Client");
    const TGUID doc = Document(cat, 1);
    // One refused copy: nom is both its third party and the label of a failure, copie spoils an
    // acceptable snapshot, and erreur is the whole message expected.
    struct Cas {
        const char *nom;
        std::function<void(TDocRecoverySnapshot &)> copie;
        QString erreur;
    } cas[] = {
        {"sources that are not a list",
         [&](TDocRecoverySnapshot &s) {
             // Category and client are valid, so the list of sources is the only thing wrong: "{}"
             // is sound JSON but an object, not a list.
             s.CodeCat = cat;
             s.CodeCli = client;
             s.DocsLiesJSON = QStringLiteral("{}");
         },
         QStringLiteral(
             "Impossible de restaurer le document : Documents liés de la récupération invalides.")},
        {"an existing document of another category",
         [&](TDocRecoverySnapshot &s) {
             // The document exists in cat while the copy claims autreCat. Both categories are of
             // kind 1, so only the category itself differs.
             s.IsNewDoc = false;
             s.DocId = doc;
             s.CodeCat = autreCat;
         },
         QStringLiteral("Impossible de restaurer le document : Le contexte du document ne correspond pas au "
                        "fichier de récupération.")},
    };
    for (const Cas &c : cas) {
        TDocRecoverySnapshot s = Faite(c.nom);
        c.copie(s);
        // Written after the change, and reassigned to obtain the path checked at the end.
        s = Ecrire(s);
        // Prompts add up over the cases, so the count before the call is also the index of the
        // message it adds: 0 for the first case, 1 for the second.
        const int avant = prompts.Asked().size();
        EXPECT_FALSE(TFoDocRecoveryDialog::RestoreDocument(s)) << c.nom;
        ASSERT_EQ(prompts.Asked().size(), avant + 1) << c.nom;
        EXPECT_EQ(prompts.Asked().at(avant).Text, c.erreur) << c.nom;
        EXPECT_EQ(prompts.Asked().at(avant).Kind, TPromptKind::Error) << c.nom;
        EXPECT_TRUE(QFile::exists(s.FilePath)) << c.nom;
    }
}

} // namespace
