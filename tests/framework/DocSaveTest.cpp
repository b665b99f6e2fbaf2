// Saving, deleting and closing a document through the test editor on the real server: what is
// written, what is refused before anything is written, and what a failed transaction leaves.

#include "data/KvDocVersion.h"
#include "data/KvExercice.h"
#include "framework/documents/DocRecovery.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "tests/framework/DocFrameFixture.h"

#include <QtCore/QDir>

namespace {

// Each test starts with empty counters and no store, and ends with a check that no question came
// up unexpectedly. The helpers read the state from the database or the disk, so that results do
// not rest on what the editor believes.
class DocSaveTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or a failed ASSERT in the base SetUp only returns from that function, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Empty counters make the first number taken 1, which a test below compares literally.
        ExecAdmin("TRUNCATE compteur_code, grpcomliv");
        // The test of the close question needs a category that takes a store while none exists.
        Exec("DELETE FROM magazin");
    }

    void TearDown() override {
        // Checked before the base teardown, while the fixture is still whole, so a surprise
        // question fails a test whose other checks passed.
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
        DocFrameFixture::TearDown();
    }

    // The questions asked since the index.
    QList<TPromptRequest> Depuis(int debut) { return prompts.Asked().mid(debut); }

    // Text that is not a number converts to 0, so a query that returns nothing reads as zero.
    int Nombre(const QString &sql) { return Texte(sql).toInt(); }
    // Counts all rows, including documents marked as deleted, since deletion only sets
    // datesuppression.
    int Documents() { return Nombre(QStringLiteral("select count(*) from facture")); }
    // Compared before and after a call to tell whether the row was written in between.
    QString Version(const TGUID &doc) { return ReadDocVersion(db.get(), doc); }
    // The recovery files on disk.
    QStringList Copies() {
        // A folder that does not exist lists as empty, so this can be called before any copy was
        // taken.
        return QDir(FDonnees.path() + QStringLiteral("/VELMOR7/recovery"))
            .entryList({QStringLiteral("*.json")}, QDir::Files);
    }
    TKvPgDataSet *Facture(TFrBaseDoc *f) { return f->ModFact()->Facture(); }
    // Imitates typing in a header field. A new document is already in insert state and must stay
    // there, so Edit is called only from browse. The flag is set by hand: without it an existing
    // document counts as untouched and its save writes nothing.
    void Ecrire(TFrBaseDoc *f, const char *champ, const QString &valeur) {
        TKvPgDataSet *h = Facture(f);
        if (h->State() == dsBrowse)
            h->Edit();
        h->FieldByName(QLatin1String(champ))->SetAsString(valeur);
        f->SetModifiedByUser(true);
    }
    // Turns an exception into its text, so a loop over cases can compare it and go on. When
    // nothing is raised the marker <aucune> comes back, which cannot be mistaken for an empty
    // message.
    QString Message(const std::function<void()> &AProc) {
        try {
            AProc();
        } catch (const std::exception &e) {
            return MessageException(e);
        }
        return QStringLiteral("<aucune>");
    }
};

// --- what a save writes ---

// Locked from its editor, a document is saved with its lock: the fields the lock made read-only
// are written by the save (its discount category, its totals) and read-only again afterwards;
// unlocked the same way, it is saved open.
TEST_F(DocSaveTest, ADocumentLockedFromItsEditorIsSavedLocked) {
    const TGUID cat = Categorie(19);
    const TGUID doc = Document(cat, 19);
    // Reads the lock from the table and not from the editor, since the point is what was saved.
    // The cast gives the words true and false.
    auto verrou = [&] {
        return Texte(QStringLiteral("select verrou::text from facture where id = '%1'").arg(GuidToText(doc)));
    };
    TFrDocEssai *f = Ouvrir(cat, doc);
    f->BarItem(QStringLiteral("btVerrou"))->Click();
    ASSERT_TRUE(f->readonly());
    // Two checks in one: SauverFiche must return true and must not raise. If it raised, the inner
    // check would not run, but the text would differ from <aucune>.
    EXPECT_EQ(Message([&] { EXPECT_TRUE(f->SauverFiche()); }), QStringLiteral("<aucune>"));
    // No question is expected here; the text of any that came is put in the failure report.
    for (const TPromptRequest &r : prompts.Asked())
        ADD_FAILURE() << r.Text.toStdString();
    EXPECT_EQ(verrou(), QStringLiteral("true"));
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_TRUE(Facture(f)->FieldByName(QStringLiteral("codecatpayrem_id"))->ReadOnly());
    // The editor is destroyed, so the next Ouvrir reads the document from the server again. The
    // pointer f must not be used until it is set anew.
    delete window.data();

    f = Ouvrir(cat, doc);
    // No button was clicked in this window: the document is read-only because of the lock that was
    // saved.
    ASSERT_TRUE(f->readonly());
    f->BarItem(QStringLiteral("btDeverrou"))->Click();
    EXPECT_EQ(Message([&] { EXPECT_TRUE(f->SauverFiche()); }), QStringLiteral("<aucune>"));
    EXPECT_EQ(verrou(), QStringLiteral("false"));
}

// A new document whose proposed date the user left takes the server's date at save; dated by the
// day alone, it keeps the day its editor shows, without the server's time.
TEST_F(DocSaveTest, ADocumentDatedByTheDayIsSavedWithoutTheServersTime) {
    // The argument of Categorie decides whether the category dates its documents by the day alone.
    for (const bool jour : {true, false}) {
        SCOPED_TRACE(jour ? "by the day" : "with the time");
        TFrDocEssai *f = Ouvrir(Categorie(19, jour));
        ASSERT_TRUE(f->SauverFiche());
        // The comparison is made by the server, so the format and the time zone of the client play
        // no part.
        const QString heure = Texte(QStringLiteral("select (datefact::time = '00:00:00')::text from facture "
                                                   "where id = '%1'")
                                        .arg(GuidToText(f->InfoParams()->Id())));
        EXPECT_EQ(heure, jour ? QStringLiteral("true") : QStringLiteral("false"));
        // In both cases the day must be the server's; only the time of day differs.
        EXPECT_EQ(
            Texte(QStringLiteral("select (datefact::date = current_date)::text from facture where id = '%1'")
                      .arg(GuidToText(f->InfoParams()->Id()))),
            QStringLiteral("true"));
        delete window.data();
    }
}

// An existing document is skipped when the user changed nothing, but a new one is written even so,
// because it has no row yet.
TEST_F(DocSaveTest, AnUntouchedExistingDocumentWritesNothingAnUntouchedNewOneIsWritten) {
    const TGUID cat = Categorie(19);
    const TGUID doc = Document(cat, 19);
    const QString avant = Version(doc);
    TFrDocEssai *f = Ouvrir(cat, doc);
    ASSERT_FALSE(f->ModifiedByUser());
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_EQ(Version(doc), avant);
    // Not even the lines were written, so the save stopped before its transaction work.
    EXPECT_EQ(f->lignesEcrites, 0);
    delete window.data();

    QList<TGUID> signales;
    f = Ouvrir(cat);
    // Collects the ids announced. Comparing them with a list of one element checks both the id and
    // that the call came exactly once.
    f->InfoParams()->SetOnSaveDocument([&](const TGUID &g) { signales << g; });
    ASSERT_FALSE(f->ModifiedByUser());
    EXPECT_TRUE(f->SauverFiche());
    // The document made at the start plus the new one.
    EXPECT_EQ(Documents(), 2);
    EXPECT_FALSE(f->InfoParams()->IsNewDoc());
    EXPECT_EQ(signales, QList<TGUID>{f->InfoParams()->Id()});
    EXPECT_EQ(f->lignesEcrites, 1);
    EXPECT_FALSE(f->flgDataChg());
    EXPECT_TRUE(Copies().isEmpty()) << "the copy taken before the save is removed once it succeeds";
    // The counter was taken inside the transaction: the saved number is the definitive one.
    EXPECT_EQ(Texte(QStringLiteral("select numfact || '/' || numfactcompteur from facture where id = '") +
                    GuidToText(f->InfoParams()->Id()) + QStringLiteral("'")),
              Facture(f)->FieldByName(QStringLiteral("NUMFACT"))->AsString() + QStringLiteral("/1"));
    // The number is now definitive, so it is no longer an automatic proposal.
    EXPECT_FALSE(f->ModFact()->FautoNumfact);
}

// The save takes the server's date only when the field still holds the date proposed and no date
// is imposed. In the two other cases the date in the field is kept.
TEST_F(DocSaveTest, TheServerDateReplacesOnlyAnUntouchedProposal) {
    // Far enough in the past that it cannot be confused with the current date.
    const TDateTime propose = DateTime::EncodeDateTime(2024, 1, 10, 9, 0, 0);
    struct Cas {
        const char *nom;
        bool change, impose;
        bool serveur;
    };
    for (const Cas &c : {Cas{"proposée", false, false, true}, Cas{"changée", true, false, false},
                         Cas{"imposée", false, true, false}}) {
        SCOPED_TRACE(c.nom);
        TFrDocEssai *f = Ouvrir(Categorie(19));
        TField *date = Facture(f)->FieldByName(QStringLiteral("DATEFACT"));
        Facture(f)->Edit();
        date->SetAsDateTime(propose);
        // The editor compares the field with this proposal. Set three days earlier, it differs
        // from the field as if the user had typed another date.
        f->DateProposee() = c.change ? propose - 3 : propose;
        // Zero stands for "no date imposed".
        f->InfoParams()->SetDateDocImpose(c.impose ? propose : 0);
        ASSERT_TRUE(f->SauverFiche());
        // The server writes the date as ISO text, which makes the reading independent of any
        // display format.
        const TDateTime enregistre = DateTime::FromQDateTime(QDateTime::fromString(
            Texte(QStringLiteral(
                      "select to_char(datefact, 'YYYY-MM-DD\"T\"HH24:MI:SS') from facture where id = '") +
                  GuidToText(f->InfoParams()->Id()) + QStringLiteral("'")),
            Qt::ISODate));
        if (c.serveur) {
            // A difference of 1.0 / 24 is one hour in days: wide enough for a slow run and
            // slightly different clocks, yet far from the 2024 date.
            EXPECT_NEAR(enregistre, DateTime::Now(), 1.0 / 24);
        } else {
            EXPECT_DOUBLE_EQ(enregistre, propose);
        }
        delete window.data();
    }
}

// Each case brings an editor to a state that must be refused before the transaction starts. The
// loop then checks the message, that the tables are unchanged, and that the editor may try again.
TEST_F(DocSaveTest, ChecksBeforeTheTransactionRefuseWithoutWritingAnything) {
    const TGUID cat = Categorie(19);
    const TGUID ancien = Document(cat, 19, false, "F-1");
    const TGUID autre = Document(cat, 19, false, "F-2");
    const TGUID avecCompte = Reglement("Espèces", true), sansCompte = Reglement("À terme");
    const TGUID catVente = Categorie(1);
    // SetUp emptied the store table; one is put back here for the documents that take a store.
    Exec("insert into magazin (id, nom) values (gen_random_uuid(), '00 central')");
    // The function preparer runs inside the loop, not when the table is built, so each editor is
    // opened just before its own check. The text in attendu is only a part of the message.
    struct Cas {
        const char *nom;
        std::function<TFrDocEssai *()> preparer;
        QString attendu;
    };
    const Cas cas[] = {
        {"date hors exercice",
         [&] {
             TFrDocEssai *f = Ouvrir(cat);
             // With the year starting ten days from now, today's date falls before it. The setting
             // is shared and outlives the editor, which is why the loop sets it back to 0.
             InfoUserDossier()->ExerciceDatePeriode().FDateDebPeriodeExercice = DateTime::Now() + 10;
             return f;
         },
         QStringLiteral("est inférieure à la date début de l'éxercice")},
        {"numéro saisi déjà pris",
         [&] {
             TFrDocEssai *f = Ouvrir(cat);
             Ecrire(f, "NUMFACT", QStringLiteral("F-1"));
             // With automatic numbering off, F-1 is checked as a number the user typed.
             f->ModFact()->FautoNumfact = false;
             return f;
         },
         QStringLiteral("le numéro du document existe déjà :F-1")},
        {"numéro changé vers un numéro pris",
         [&] {
             TFrDocEssai *f = Ouvrir(cat, autre);
             // An existing document, F-2, is renamed to the number of another one; its own number
             // would not be refused.
             Ecrire(f, "NUMFACT", QStringLiteral("F-1"));
             return f;
         },
         QStringLiteral("le numéro du document existe déjà :F-1")},
        {"payé nul avec un compte de trésorerie",
         [&] {
             TFrDocEssai *f = Ouvrir(catVente);
             // The mode is set first and its details are loaded after, in that order, so the check
             // works on the mode just chosen.
             f->InfoParams()->SetCodereglement(avecCompte);
             f->ModFact()->getInfoModeRegl(true);
             return f;
         },
         QStringLiteral("Le montant payé ne peut être nul pour le mode de réglement Espèces")},
        {"payé sans compte de trésorerie",
         [&] {
             TFrDocEssai *f = Ouvrir(catVente);
             f->InfoParams()->SetCodereglement(sansCompte);
             f->ModFact()->getInfoModeRegl(true);
             // An amount is paid while the mode has no treasury account, the reverse of the
             // previous case.
             Ecrire(f, "MONTANTPAYE", QStringLiteral("100"));
             return f;
         },
         QStringLiteral("Le montant payé doit être nul pour le mode de réglement À terme")},
        {"transaction déjà ouverte",
         [&] {
             TFrDocEssai *f = Ouvrir(cat);
             // Left open for the save to find; the loop rolls it back.
             db->BeginTransaction();
             return f;
         },
         QStringLiteral("Une transaction est déjà en cours. Réessayez après sa fin.")},
    };
    (void)ancien;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrDocEssai *f = c.preparer();
        // Counted after the preparation, so that only the effect of the save is measured.
        const int avant = Documents();
        const QString version = Version(autre);
        const QString message = Message([&] { f->SauverFiche(); });
        EXPECT_TRUE(message.contains(c.attendu)) << message.toStdString();
        // Closes the transaction opened by the last case, so that it does not reach the final save
        // below.
        if (db->TransactionLevel() > 0)
            db->RollBackTransaction();
        InfoUserDossier()->ExerciceDatePeriode().FDateDebPeriodeExercice = 0;
        EXPECT_EQ(Documents(), avant);
        EXPECT_EQ(Version(autre), version);
        EXPECT_EQ(f->lignesEcrites, 0);
        EXPECT_FALSE(f->SaveTransactionFailed()) << "a refusal before the transaction allows a new try";
        EXPECT_FALSE(f->flgDataChg());
        delete window.data();
    }
    // With a treasury account and an amount, the payment mode lets the save through.
    TFrDocEssai *f = Ouvrir(catVente);
    f->InfoParams()->SetCodereglement(avecCompte);
    f->ModFact()->getInfoModeRegl(true);
    Ecrire(f, "MONTANTPAYE", QStringLiteral("100"));
    EXPECT_TRUE(f->SauverFiche());
}

// Three ways to fail once the transaction is open: an error while writing the lines, a row changed
// by someone else, and a row deleted by someone else. After each, the database is as before, the
// input is still in the editor and on disk, and the same window refuses to save again.
TEST_F(DocSaveTest, AFailedTransactionRollsEverythingBackKeepsTheInputAndRefusesLaterSaves) {
    const TGUID cat = Categorie(19);
    // A case without provoquer fails through the lines hook. An empty attendu accepts any message,
    // as long as there is one.
    struct Cas {
        const char *nom;
        bool nouveau;
        std::function<void(const TGUID &doc)> provoquer;
        QString attendu;
    };
    // A second connection plays the other user; the change has to come from outside the editor's
    // own connection.
    std::unique_ptr<TKvPgDataBase> autre = Connect();
    auto parAutre = [&](const char *sql, const TGUID &doc) {
        autre->ExecuteDirect(QString::fromUtf8(sql).arg(GuidToText(doc)));
    };
    const Cas cas[] = {
        {"lignes en échec", true, {}, QStringLiteral("ligne refusée")},
        {"changé ailleurs",
         false,
         [&](const TGUID &d) { parAutre("update facture set designation = 'ailleurs' where id = '%1'", d); },
         {}},
        {"supprimé ailleurs",
         false,
         [&](const TGUID &d) { parAutre("update facture set datesuppression = now() where id = '%1'", d); },
         {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Emptied at each pass, so a sum of 0 after the failure shows that the counter's step was
        // rolled back with the rest.
        ExecAdmin("TRUNCATE compteur_code");
        // An empty id makes Ouvrir start a new document.
        const TGUID doc = c.nouveau ? TGUID() : Document(cat, 19, false, "F-9");
        TFrDocEssai *f = Ouvrir(cat, doc);
        Ecrire(f, "DESIGNATION", QStringLiteral("saisie de l'utilisateur"));
        // The hook runs when the editor writes its lines, within the save, and its exception makes
        // the transaction fail.
        f->surLignes = [] { throw Exception(QStringLiteral("ligne refusée")); };
        if (c.provoquer) {
            // Without the hook, the outside change is the only possible cause of the failure.
            f->surLignes = nullptr;
            // Done after the editor has loaded the row, so it holds values that are out of date
            // when it saves.
            c.provoquer(doc);
        }
        const int avant = Documents();
        const QString message = Message([&] { f->SauverFiche(); });
        if (!c.attendu.isEmpty()) {
            EXPECT_EQ(message, c.attendu);
        } else {
            EXPECT_FALSE(message == QStringLiteral("<aucune>"));
        }
        // The transaction was closed by the rollback; left open, it would block the next operation
        // that starts one.
        EXPECT_EQ(db->TransactionLevel(), 0);
        EXPECT_EQ(Documents(), avant);
        EXPECT_EQ(Nombre(QStringLiteral("select coalesce(sum(valeur), 0) from compteur_code")), 0)
            << "the number taken is given back";
        EXPECT_EQ(f->InfoParams()->Id(), doc) << "a new document stays new";
        EXPECT_TRUE(f->ModifiedByUser());
        EXPECT_TRUE(f->InfoParams()->flgError);
        EXPECT_EQ(Facture(f)->FieldByName(QStringLiteral("DESIGNATION"))->AsString(),
                  QStringLiteral("saisie de l'utilisateur"));
        EXPECT_EQ(Copies().size(), 1) << "the copy of the input stays on disk";
        // The second try is refused because of the first failure, before it reaches the cause: the
        // message is the same for all three cases.
        EXPECT_EQ(
            Message([&] { f->SauverFiche(); }),
            QStringLiteral("L'enregistrement a échoué. Fermez puis rouvrez le document avant de réessayer. "
                           "La copie de récupération est conservée."));
        // The timer must neither remove the copy nor add a second one after a failed save.
        f->RecoveryTimerTimer();
        EXPECT_EQ(Copies().size(), 1);
        // Closing without saving keeps the copy, since the save failed.
        prompts.Add(TPromptResult::No);
        TCloseAction action = caNone;
        f->Cancel(action);
        EXPECT_EQ(action, caFree);
        EXPECT_EQ(Copies().size(), 1);
        delete window.data();
        // The next pass expects exactly one copy, so those of this pass are removed.
        for (const QString &n : Copies())
            QFile::remove(FDonnees.path() + QStringLiteral("/VELMOR7/recovery/") + n);
    }
}

TEST_F(DocSaveTest, TheLinksTakeTheSavedIdAndTheOrderGroupsAreCounted) {
    const TGUID cat = Categorie(19);
    const TGUID commande = Document(cat, 19, false, "BC-1");
    TFrDocEssai *f = Ouvrir(cat);
    f->InfoParams()->SetCatBCommand(TGUID::New());
    TKvPgDataSet *liens = f->ModFact()->lienfactColle();
    // Reopened for an empty parent id: the document has no id before its first save, so the link
    // is added without one.
    liens->Close();
    liens->ParamByName(QStringLiteral("codefactcolle_id"))->SetAsGuid(TGUID());
    liens->Open();
    liens->Append();
    f->ModFact()->SetGuidField(liens, QStringLiteral("codefactcopie_id"), commande);
    liens->Post();
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    const QString id = GuidToText(f->InfoParams()->Id());
    // One line of text checks both columns: the link now carries the id given at save, and its
    // period is the one of the fixture.
    EXPECT_EQ(Texte(QStringLiteral("select codefactcolle_id::text || ' ' || (codeperiode_id = '") +
                    GuidToText(periode) + QStringLiteral("')::text from lienfact")),
              id + QStringLiteral(" true"));
    // One document is linked to the order BC-1, so its group counts one delivery.
    EXPECT_EQ(Nombre(QStringLiteral("select nblivraisons from grpcomliv where codecommande_id = '") +
                     GuidToText(commande) + QStringLiteral("'")),
              1);
}

// The save button keeps the window and reads the document back, while save and quit writes and
// then closes it.
TEST_F(DocSaveTest, SaveButtonReloadsTheSavedDocumentAndValidateClosesTheWindow) {
    const TGUID cat = Categorie(19);
    TFrDocEssai *f = Ouvrir(cat);
    Ecrire(f, "DESIGNATION", QStringLiteral("première"));
    auto *sauve = static_cast<TBarButton *>(f->BarItem(QStringLiteral("btSauveDoc")));
    sauve->SetDown(true); // as the user's click leaves it
    f->btSauveDocClick();
    // From here on the editor treats the document as an existing one, so the second save must
    // update the row and not add another.
    EXPECT_FALSE(f->InfoParams()->IsNewDoc());
    EXPECT_EQ(Facture(f)->State(), dsBrowse) << "the saved document is read again";
    EXPECT_EQ(Facture(f)->FieldByName(QStringLiteral("DESIGNATION"))->AsString(), QStringLiteral("première"));
    EXPECT_EQ(f->BarItem(QStringLiteral("stEtatDoc"))->Caption(), QStringLiteral("Enregistré"));
    EXPECT_EQ(f->BarItem(QStringLiteral("btEffacer"))->ScreenTip()->Header,
              QStringLiteral("Supprimer le document"))
        << "once saved, the delete button deletes instead of abandoning";

    Ecrire(f, "DESIGNATION", QStringLiteral("seconde"));
    f->SauverDocEtQuitter();
    // The window is closed through the event loop, so events have to be processed before its
    // pointer is checked. After this f is no longer valid.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Texte(QStringLiteral("select designation from facture")), QStringLiteral("seconde"));
    // Still one row: the second save updated the first.
    EXPECT_EQ(Documents(), 1);
}

TEST_F(DocSaveTest, SaveAndNewStartsAFreshDocumentInTheSameWindow) {
    TFrDocEssai *f = Ouvrir(Categorie(19));
    // The barcode belongs to the document just saved and must not pass to the next.
    f->InfoParams()->SetCodeBarre(QStringLiteral("123"));
    ASSERT_TRUE(f->SaveAndNewDoc());
    EXPECT_TRUE(f->InfoParams()->IsNewDoc());
    EXPECT_TRUE(f->InfoParams()->CodeBarre().isEmpty());
    EXPECT_EQ(Facture(f)->State(), dsInsert);
    // The fresh document exists only in the editor until it is saved in its turn.
    EXPECT_EQ(Documents(), 1);
}

// --- deleting ---

TEST_F(DocSaveTest, DeletionAsksChecksRightsAndMarksTheDocumentDeleted) {
    const TGUID cat = Categorie(19);
    // The field reponses holds the answers to the confirmation. It is empty in the two cases
    // refused for lack of rights, since no question is asked there.
    struct Cas {
        const char *nom;
        uint8_t droits;
        QList<TPromptResult> reponses;
        bool transaction;
        QString boite; // the error box, empty when none
        bool supprime;
    };
    // By the case names, 1 | 2 lacks the right to delete that 7 includes, and the 8 added to 7
    // makes the category read-only and so withdraws it again.
    const Cas cas[] = {
        {"sans droit de supprimer",
         1 | 2,
         {},
         false,
         QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche"),
         false},
        {"lecture seule",
         7 | 8,
         {},
         false,
         QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche"),
         false},
        {"réponse non", 7, {TPromptResult::No}, false, {}, false},
        {"transaction ouverte",
         7,
         {TPromptResult::Yes},
         true,
         QStringLiteral("Une transaction est déjà en cours. Réessayez après sa fin."),
         false},
        {"supprimé", 7, {TPromptResult::Yes}, false, {}, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TAccessCompe a = FullAccessCompe();
        a.Attrib = c.droits;
        // Set before the editor is opened, so that it works with the rights of this case.
        group->entries[GuidToText(cat)] = a;
        const TGUID doc = Document(cat, 19, false, "S-1");
        TFrDocEssai *f = Ouvrir(cat, doc);
        // The list of questions grows over the passes, so each one looks only at what came after
        // this index.
        const int debut = int(prompts.Asked().size());
        for (TPromptResult r : c.reponses)
            prompts.Add(r);
        // Answers are used in the order they were added: the confirmation first, then the error
        // box.
        if (!c.boite.isEmpty())
            prompts.Add(TPromptResult::OK);
        if (c.transaction)
            db->BeginTransaction();
        EXPECT_EQ(f->SupprimerFiche(), c.supprime);
        if (c.transaction)
            db->RollBackTransaction();
        QStringList erreurs;
        for (const TPromptRequest &r : Depuis(debut))
            if (r.Kind == TPromptKind::Error)
                erreurs << r.Text;
        EXPECT_EQ(erreurs, c.boite.isEmpty() ? QStringList() : QStringList{c.boite});
        // A deleted document keeps its row and gets a date in datesuppression. The filter on the
        // id matters because earlier passes leave their documents in the table.
        EXPECT_EQ(Nombre(QStringLiteral(
                             "select count(*) from facture where datesuppression is not null and id = '") +
                         GuidToText(doc) + QStringLiteral("'")),
                  c.supprime ? 1 : 0);
        delete window.data();
    }
}

TEST_F(DocSaveTest, AFailedDeletionShowsWhyAndCancelsTheCachedChanges) {
    const TGUID cat = Categorie(19);
    const TGUID doc = Document(cat, 19);
    TFrDocEssai *f = Ouvrir(cat, doc);
    // The temporary connection lives until the end of this statement. It changes the row after the
    // editor has read it, so the deletion meets a row that is no longer the same.
    Connect()->ExecuteDirect(
        QStringLiteral("update facture set designation = 'ailleurs' where id = '%1'").arg(GuidToText(doc)));
    // Yes confirms the deletion, OK closes the box that explains the failure.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    EXPECT_FALSE(f->SupprimerFiche());
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_TRUE(
        prompts.Asked()[1].Text.startsWith(QStringLiteral("Cette Fiche ne peut être supprimée : \r")));
    // The deletion mark is withdrawn from the editor's cache; otherwise it would go out with a
    // later save.
    EXPECT_EQ(Facture(f)->ChangeCount(), 0);
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(Nombre(QStringLiteral("select count(*) from facture where datesuppression is not null")), 0);
}

TEST_F(DocSaveTest, AbandoningANewDocumentWritesNothingAndRemovesItsCopy) {
    TFrDocEssai *f = Ouvrir(Categorie(19));
    Ecrire(f, "DESIGNATION", QStringLiteral("brouillon"));
    // Called by hand instead of waiting for the timer; this writes the copy that abandoning must
    // then remove.
    f->RecoveryTimerTimer();
    ASSERT_EQ(Copies().size(), 1);
    prompts.Add(TPromptResult::Yes);
    // On a document that has never been saved this button abandons it, which is why the question
    // below speaks of cancelling and not of deleting.
    f->btEffacerClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(Documents(), 0);
    EXPECT_EQ(
        prompts.Asked().last().Text,
        QStringLiteral("Voulez-vous vraiment annuler ce nouveau document ? Il n'a pas été enregistré."));
}

// --- closing ---

TEST_F(DocSaveTest, TheCloseQuestion) {
    // Yes saves and closes, No discards and closes, Cancel keeps the window open. A Yes that
    // validation refuses ends like Cancel: nothing is written, the window stays and so does the
    // copy.
    const TGUID cat = Categorie(19);
    const TGUID catMagasin = Categorie(3); // takes a store, none exists: validation refuses
    // The last three members are what is expected afterwards: the close action, the number of
    // documents and whether the copy is still there.
    struct Cas {
        const char *nom;
        bool refuse;
        TPromptResult reponse;
        TCloseAction action;
        int documents;
        bool copie;
    };
    for (const Cas &c : {Cas{"oui et validation refusée", true, TPromptResult::Yes, caNone, 0, true},
                         Cas{"oui", false, TPromptResult::Yes, caFree, 1, false},
                         Cas{"non", false, TPromptResult::No, caFree, 0, false},
                         Cas{"annuler", false, TPromptResult::Cancel, caNone, 0, true}}) {
        SCOPED_TRACE(c.nom);
        // Each pass counts documents from zero. CASCADE also empties the tables that refer to this
        // one.
        ExecAdmin("TRUNCATE facture CASCADE");
        TFrDocEssai *f = Ouvrir(c.refuse ? catMagasin : cat);
        Ecrire(f, "DESIGNATION", QStringLiteral("saisie"));
        f->RecoveryTimerTimer();
        ASSERT_EQ(Copies().size(), 1);
        const int debut = int(prompts.Asked().size());
        prompts.Add(c.reponse);
        // The refused validation shows an error box, which needs an answer of its own after the
        // Yes.
        if (c.refuse)
            prompts.Add(TPromptResult::OK);
        TCloseAction action = caNone;
        f->Cancel(action);
        EXPECT_EQ(action, c.action);
        // An ASSERT, because first() must not be called on an empty list.
        ASSERT_FALSE(Depuis(debut).isEmpty());
        EXPECT_EQ(Depuis(debut).first().Text,
                  QStringLiteral("Voulez-vous enregistrer les modifications apportées au document?"));
        EXPECT_EQ(Documents(), c.documents);
        EXPECT_EQ(Copies().size(), c.copie ? 1 : 0);
        // After No the input is dropped for good: the flag is cleared and the dataset has left
        // insert state. The copy goes too, unlike after a failed save, where No keeps it.
        if (c.reponse == TPromptResult::No) {
            EXPECT_FALSE(f->ModifiedByUser());
            EXPECT_EQ(Facture(f)->State(), dsBrowse);
        }
        if (c.refuse) {
            // The last box gives the reason for the refusal, so the Yes was really tried.
            EXPECT_EQ(Depuis(debut).last().Text,
                      QStringLiteral("Choix du magasin expéduteur incorrect\rCorriger l'erreur"));
        }
        delete window.data();
        // Two of the cases leave their copy behind, and the next pass expects to find exactly one.
        for (const QString &n : Copies())
            QFile::remove(FDonnees.path() + QStringLiteral("/VELMOR7/recovery/") + n);
    }
}

} // namespace
