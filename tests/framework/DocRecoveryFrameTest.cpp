// The recovery copies of the document frame: when a copy is written, what it holds, how a
// document is restored from one and when the copies go; and the grid sections' JSON.

#include "framework/documents/DocRecovery.h"
#include "platform/JsonFull.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

namespace {

// Drives the recovery of a document frame without waiting for the clock: tests call
// RecoveryTimerTimer by hand, then look at the files and the log it leaves in the recovery
// directory. EcrireSnapshot gives them a snapshot with no file involved.
class DocRecoveryFrameTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or a fatal failure in the base set-up returns from that function alone, so it has
        // to be checked here before the database and the user context are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("DELETE FROM magazin");
        // The capital in the host is deliberate: the key expected from CleBaseDossier is
        // "serveur:5433/Dossier", with the host in lower case and the database name as given.
        InfoUserDossier()->SetDossierDbPath(QStringLiteral("Serveur:5433/Dossier"));
        InfoUserDossier()->SetUsername(QStringLiteral("karim"));
    }
    void TearDown() override {
        // A prompt that no test announced fails the test, even when every other expectation held.
        // It is checked before the base class tears down.
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
        DocFrameFixture::TearDown();
    }

    QString Dossier() { return FDonnees.path() + QStringLiteral("/VELMOR7/recovery"); }
    // Reads the directory anew at each call. A directory that does not exist yet gives an empty
    // list, and the *.json filter keeps recovery-errors.log out of the count.
    QStringList Copies() { return QDir(Dossier()).entryList({QStringLiteral("*.json")}, QDir::Files); }
    QString JournalErreurs() {
        QFile f(Dossier() + QStringLiteral("/recovery-errors.log"));
        // A log that was not created reads as empty text, so isEmpty() also covers the case where
        // nothing was ever logged.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Imitates typing in the header. Edit is called from browse alone, so a header already in edit
    // or insert keeps the values written before; nothing is posted, and several calls add up in
    // one pending edit. Setting the modified flag is what starts the recovery timer.
    void Ecrire(TFrBaseDoc *f, const char *champ, const QVariant &valeur) {
        TKvPgDataSet *h = f->ModFact()->Facture();
        if (h->State() == dsBrowse)
            h->Edit();
        h->FieldByName(QLatin1String(champ))->SetValue(valeur);
        f->SetModifiedByUser(true);
    }
    QString Champ(TFrBaseDoc *f, const char *champ) {
        return f->ModFact()->Facture()->FieldByName(QLatin1String(champ))->AsString();
    }
    // The copy written by the last tick, read back from its file.
    TDocRecoverySnapshot CopieEcrite() {
        const QList<TDocRecoverySnapshot> l =
            TDocRecoveryService::GetInstance().GetPendingSnapshots(TFrBaseDoc::CleBaseDossier(), TGUID());
        // last() must not be called on an empty list, so no pending copy gives a default snapshot.
        // A test that needs a real one first asserts that Copies() holds a file.
        return l.isEmpty() ? TDocRecoverySnapshot() : l.last();
    }
    // Runs the call and returns the text of what it raised. Without an exception it returns
    // "<aucune>", so a refusal that did not happen shows up as a readable mismatch.
    QString Message(const std::function<void()> &AProc) {
        try {
            AProc();
        } catch (const std::exception &e) {
            return MessageException(e);
        }
        return QStringLiteral("<aucune>");
    }
};

// Goes through the conditions of a tick one at a time on a single document: clean, busy, deferred,
// failing, then successful. The order matters, since the empty directory after each step proves
// that the step itself wrote nothing.
TEST_F(DocRecoveryFrameTest, TheTimerRunsWhileModifiedAndACleanOrBusyDocumentWritesNothing) {
    const TGUID cat = Categorie(19);
    TFrDocEssai *f = Ouvrir(cat, Document(cat, 19));
    EXPECT_EQ(TFrBaseDoc::CleBaseDossier(), QStringLiteral("serveur:5433/Dossier"));
    EXPECT_FALSE(f->RecoveryTimer()->isActive());
    f->RecoveryTimerTimer();
    EXPECT_TRUE(Copies().isEmpty());

    Ecrire(f, "DESIGNATION", QStringLiteral("modifiée"));
    EXPECT_TRUE(f->RecoveryTimer()->isActive());
    // The interval is in milliseconds, so a copy is due every 20 seconds while the document is
    // modified.
    EXPECT_EQ(f->RecoveryTimer()->interval(), 20000);
    f->SetflgDataChg(true); // a load or a recomputation is under way
    f->RecoveryTimerTimer();
    f->SetflgDataChg(false);
    EXPECT_TRUE(Copies().isEmpty());

    // A line being typed defers the copy silently; any other failure goes to the service's log.
    f->sectionLignes = []() -> QString { throw EDocRecoveryDeferred(); };
    f->RecoveryTimerTimer();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_TRUE(JournalErreurs().isEmpty());
    // Same hook, but an ordinary exception: the tick still lets nothing escape and writes no copy,
    // and this time the log names the document and the reason.
    f->sectionLignes = []() -> QString { throw Exception(QStringLiteral("grille illisible")); };
    f->RecoveryTimerTimer();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_TRUE(JournalErreurs().contains(QStringLiteral("capture du document ") +
                                          GuidToText(f->InfoParams()->Id()) +
                                          QStringLiteral(" : grille illisible")));

    // With the hook removed the next tick succeeds, which shows that neither the deferral nor the
    // logged failure stopped later copies.
    f->sectionLignes = nullptr;
    f->RecoveryTimerTimer();
    EXPECT_EQ(Copies().size(), 1);
    f->SetModifiedByUser(false);
    EXPECT_FALSE(f->RecoveryTimer()->isActive());
}

TEST_F(DocRecoveryFrameTest, ACopyHoldsTheHeaderTheSectionsAndTheSourceDocuments) {
    const TGUID cat = Categorie(19);
    // Opened with a category and no document id, hence the IsNewDoc expected below.
    TFrDocEssai *f = Ouvrir(cat);
    const TGUID tarif = TGUID::New(), source = TGUID::New(), stock = TGUID::New();
    TDocInfoParams *p = f->InfoParams();
    p->SetTarif(tarif);
    p->SetCatStock(stock);
    p->SetCodefacts(QList<TInfoDocTransfert>{{source, cat, TGUID(), TGUID()}});
    f->ModFact()->FSaisieChamps.FSaisieTimbre = true;
    f->ModFact()->FSaisieChamps.FmontantpayeSaisie = 250.5;
    Ecrire(f, "DESIGNATION", QStringLiteral("Désignation €"));
    // A null value must still be written: REF1 is expected as a key of the header, unlike ADRESSE,
    // which the header dataset does not have.
    Ecrire(f, "REF1", QVariant());
    Ecrire(f, "MONAIEVERSEE", 12.5);
    f->sectionLignes = [] { return QStringLiteral("[{\"qte\":2}]"); };

    TDocRecoverySnapshot s;
    f->EcrireSnapshot(s);
    EXPECT_EQ(s.DatabaseKey, QStringLiteral("serveur:5433/Dossier"));
    EXPECT_EQ(s.SessionId, f->DocSessionId());
    EXPECT_TRUE(s.IsNewDoc);
    EXPECT_EQ(s.UserName, QStringLiteral("karim"));
    EXPECT_EQ(s.TypeX, 19);
    EXPECT_EQ(s.CodePeriode, periode);
    EXPECT_EQ(s.LignesJSON, QStringLiteral("[{\"qte\":2}]"));

    const TJsonValue entete = Json::Parse(s.EnteteJSON);
    EXPECT_EQ(entete.begin().key(), "DESIGNATION");
    EXPECT_EQ(Json::GetString(entete, QStringLiteral("DESIGNATION")), QStringLiteral("Désignation €"));
    EXPECT_TRUE(entete.contains("REF1"));
    EXPECT_FALSE(entete.contains("ADRESSE")) << "only the fields the header has";
    EXPECT_EQ(Json::GetString(entete, QStringLiteral("codecatprix_id")), GUIDToString(tarif));
    EXPECT_DOUBLE_EQ(Json::GetDouble(entete, QStringLiteral("MONAIEVERSEE")), 12.5);

    const TJsonValue sections = Json::Parse(s.SectionsJSON);
    EXPECT_EQ(Json::GetInt(sections, QStringLiteral("version")), 2);
    const TJsonValue &e = sections["entete"];
    // The fields that identify or number the document stay out of this section, so they are not
    // among the values it carries to a restore.
    for (const char *exclu : {"id", "typex", "verrou", "codeperiode_id", "numfactcompteur", "metadata"})
        EXPECT_FALSE(e.contains(exclu)) << exclu;
    // JSON keys are case-sensitive: the section holds the field as "designation", while EnteteJSON
    // holds the same value under "DESIGNATION".
    EXPECT_EQ(Json::GetString(e, QStringLiteral("designation")), QStringLiteral("Désignation €"));
    EXPECT_TRUE(Json::GetBool(sections["saisie"], QStringLiteral("timbre")));
    EXPECT_DOUBLE_EQ(Json::GetDouble(sections["saisie"], QStringLiteral("montantPaye")), 250.5);
    EXPECT_EQ(Json::GetString(sections, QStringLiteral("catStock")), GUIDToString(stock));

    const TJsonValue lies = Json::Parse(s.DocsLiesJSON);
    ASSERT_EQ(lies.size(), 1u);
    EXPECT_EQ(Json::GetString(lies[0], QStringLiteral("code")), GUIDToString(source));
    // An empty id is written as the text of the empty GUID, not as null or a missing key.
    EXPECT_EQ(Json::GetString(lies[0], QStringLiteral("codecli")), GUIDToString(TGUID()));
}

// Follows a copy through its whole life: written by a tick, left behind by a closed window,
// restored into the reopened document, then removed by a successful save.
TEST_F(DocRecoveryFrameTest, ACopyIsRestoredIntoItsDocumentAndGoesWithTheNextSave) {
    const TGUID cat = Categorie(19);
    const TGUID doc = Document(cat, 19);
    TFrDocEssai *f = Ouvrir(cat, doc);
    Ecrire(f, "DESIGNATION", QStringLiteral("saisie perdue"));
    Ecrire(f, "NUMFACT", QStringLiteral("F-77"));
    Ecrire(f, "REF2", QStringLiteral("réf"));
    f->ModFact()->FSaisieChamps.FSaisieremiseV = true;
    f->sectionLignes = [] { return QStringLiteral("[1]"); };
    f->RecoveryTimerTimer();
    ASSERT_EQ(Copies().size(), 1);
    // Clearing the flag stops the timer but leaves the file on disk; CopieEcrite reads it back
    // after the window is gone.
    f->SetModifiedByUser(false);
    delete window.data(); // the program stopped

    const TDocRecoverySnapshot copie = CopieEcrite();
    f = Ouvrir(cat, doc, false); // restored before the end of the load is handled
    // The stored document has no designation, so the text found after the restore can come from
    // the copy alone.
    EXPECT_EQ(Champ(f, "DESIGNATION"), QString());
    f->RestoreFromSnapshot(copie);
    EXPECT_EQ(Champ(f, "DESIGNATION"), QStringLiteral("saisie perdue"));
    EXPECT_EQ(Champ(f, "NUMFACT"), QStringLiteral("F-77"));
    EXPECT_EQ(Champ(f, "REF2"), QStringLiteral("réf"));
    EXPECT_TRUE(f->ModFact()->FSaisieChamps.FSaisieremiseV);
    EXPECT_EQ(f->lignesRestaurees, QStringLiteral("[1]"));
    // The frame remembers the file it was restored from, since this editing session writes its own
    // copy under another name and the save has to remove both.
    EXPECT_EQ(f->FRecoverySourceFile, copie.FilePath);
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_FALSE(f->RecoveryRestoreFailed());
    EXPECT_FALSE(f->flgDataChg());
    // Runs the end of the load that was still queued when the copy was restored; it must not reset
    // the modified flag.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->ModifiedByUser()) << "the end of the load leaves a restored document modified";

    f->RecoveryTimerTimer(); // a copy of the new editing session beside the restored one
    EXPECT_EQ(Copies().size(), 2);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Texte(QStringLiteral("select designation from facture")), QStringLiteral("saisie perdue"));
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_TRUE(f->FRecoverySourceFile.isEmpty());
}

TEST_F(DocRecoveryFrameTest, ACopyOfAnotherContextOrVersionIsRefusedWithoutTouchingTheDocument) {
    const TGUID cat = Categorie(19);
    const TGUID doc = Document(cat, 19);
    TFrDocEssai *f = Ouvrir(cat, doc);
    Ecrire(f, "DESIGNATION", QStringLiteral("copiée"));
    TDocRecoverySnapshot juste;
    f->EcrireSnapshot(juste);
    // Drops the typed designation, so an empty field in the checks below means that the refused
    // restore wrote nothing.
    f->ModFact()->Facture()->Cancel();
    f->SetModifiedByUser(false);

    const QString contexte =
        QStringLiteral("Le contexte du document ne correspond pas au fichier de récupération.");
    const QString version = QStringLiteral("Cette copie a été créée par une autre version de VELMOR7 et ne "
                                           "peut pas être restaurée entièrement.");
    struct Cas {
        const char *nom;
        std::function<void(TDocRecoverySnapshot &)> changer;
        QString attendu;
    };
    // Each case changes one property of a valid snapshot. The last one, "[2]", contains the
    // current version number but in an array, so it is refused as a version mismatch too.
    const Cas cas[] = {
        {"autre base", [](TDocRecoverySnapshot &s) { s.DatabaseKey = QStringLiteral("autre:5432/x"); },
         contexte},
        {"autre utilisateur", [](TDocRecoverySnapshot &s) { s.UserId = TGUID::New(); }, contexte},
        {"autre exercice", [](TDocRecoverySnapshot &s) { s.CodePeriode = TGUID::New(); }, contexte},
        {"autre catégorie", [](TDocRecoverySnapshot &s) { s.CodeCat = TGUID::New(); }, contexte},
        {"autre document", [](TDocRecoverySnapshot &s) { s.DocId = TGUID::New(); }, contexte},
        {"autre type", [](TDocRecoverySnapshot &s) { s.TypeX = 1; }, contexte},
        {"version 1", [](TDocRecoverySnapshot &s) { s.SectionsJSON = QStringLiteral("{\"version\":1}"); },
         version},
        {"sans version", [](TDocRecoverySnapshot &s) { s.SectionsJSON = QStringLiteral("{}"); }, version},
        {"pas un objet", [](TDocRecoverySnapshot &s) { s.SectionsJSON = QStringLiteral("[2]"); }, version},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A fresh copy for each case, so one change does not carry over to the next. The document
        // itself is shared, so a refusal that left a trace would fail here.
        TDocRecoverySnapshot s = juste;
        c.changer(s);
        EXPECT_EQ(Message([&] { f->RestoreFromSnapshot(s); }), c.attendu);
        EXPECT_EQ(Champ(f, "DESIGNATION"), QString());
        EXPECT_FALSE(f->ModifiedByUser());
        EXPECT_FALSE(f->RecoveryRestoreFailed());
        EXPECT_TRUE(f->FRecoverySourceFile.isEmpty());
    }
}

// Unlike a wrong context, this failure comes once the restore has begun. The document is then
// marked modified and incomplete, and saving stays blocked until the changes are cancelled.
TEST_F(DocRecoveryFrameTest, AValueNoLongerOfferedStopsTheRestoreAndBlocksSavingUntilCancelled) {
    const TGUID cat = Categorie(19);
    const TGUID doc = Document(cat, 19);
    TFrDocEssai *f = Ouvrir(cat, doc);
    TDocRecoverySnapshot s;
    f->EcrireSnapshot(s);
    s.Mag = TGUID::New(); // a store the user may no longer choose
    // No file is created at this path; the test just compares it with the path the frame
    // remembers.
    s.FilePath = Dossier() + QStringLiteral("/copie.json");
    f->LayoutItem(QStringLiteral("itmMagasin"))->SetVisible(true);
    // Filling the list is marked as a load. The flag is lowered again before the restore, which
    // must also leave it down when it fails.
    f->SetflgDataChg(true);
    f->Liste(QStringLiteral("Magasin"))->AddItem(QStringLiteral("Central"), TGUIDItem(TGUID::New()));
    f->SetflgDataChg(false);

    EXPECT_EQ(Message([&] { f->RestoreFromSnapshot(s); }),
              QStringLiteral("Valeur de récupération indisponible ou non autorisée : Magasin"));
    EXPECT_TRUE(f->RecoveryRestoreFailed());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_FALSE(f->flgDataChg());
    EXPECT_EQ(
        Message([&] { f->SauverFiche(); }),
        QStringLiteral("La récupération est incomplète. Annulez les modifications et rouvrez le document "
                       "avant de réessayer."));
    // The document is modified, so a tick would normally write a copy; the failed restore prevents
    // it, and a half-restored state is not saved as a new copy.
    f->RecoveryTimerTimer();
    EXPECT_TRUE(Copies().isEmpty()) << "the autosave stays silent";

    f->AnnulerModifications();
    EXPECT_FALSE(f->RecoveryRestoreFailed());
    EXPECT_EQ(f->FRecoverySourceFile, s.FilePath) << "the copy the restore came from is kept";
}

TEST_F(DocRecoveryFrameTest, TheEntrySectionAndTheSectionsAreCheckedByName) {
    TFrDocEssai *f = Ouvrir(Categorie(19));
    // The stock category is written without braces and the client account category with them; both
    // must read as the same id. The paid amount is text on purpose.
    const TJsonValue bon = Json::Parse(QStringLiteral(
        R"({"saisie":{"remiseP":false,"remiseV":true,"timbre":false,"paye":true,"monnaie":false,"montantPaye":"x"},)"
        R"("catStock":"6F9619FF-8B86-D011-B42D-00C04FC964FF","catCompte":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}",)"
        R"("representant":"{00000000-0000-0000-0000-000000000000}"})"));
    f->LireSaisie(bon);
    EXPECT_TRUE(f->ModFact()->FSaisieChamps.FSaisiePaye);
    // A wrong type here gives 0 instead of a refusal, whereas a wrong type in one of the flags
    // raises an error.
    EXPECT_EQ(f->ModFact()->FSaisieChamps.FmontantpayeSaisie, 0) << "a paid amount that is not a number";
    EXPECT_EQ(f->InfoParams()->CatStock(), f->InfoParams()->CatCompteCli());
    // Without this check, two ids both left empty would satisfy the equality above.
    EXPECT_FALSE(f->InfoParams()->CatStock().IsEmpty());

    struct Cas {
        const char *nom;
        std::function<void(TJsonValue &)> changer;
        QString attendu;
    };
    // A section that is absent is "manquante" and one of the wrong type "invalide". A flag inside
    // saisie is "invalide" in both cases, with its path, as in saisie.monnaie.
    const Cas cas[] = {
        {"sans saisie", [](TJsonValue &v) { v.erase("saisie"); },
         QStringLiteral("Section de récupération manquante : saisie")},
        {"saisie pas un objet", [](TJsonValue &v) { v["saisie"] = 1; },
         QStringLiteral("Section de récupération invalide : saisie")},
        {"drapeau pas booléen", [](TJsonValue &v) { v["saisie"]["timbre"] = 1; },
         QStringLiteral("Section de récupération invalide : saisie.timbre")},
        {"drapeau absent", [](TJsonValue &v) { v["saisie"].erase("monnaie"); },
         QStringLiteral("Section de récupération invalide : saisie.monnaie")},
        {"sans représentant", [](TJsonValue &v) { v.erase("representant"); },
         QStringLiteral("Section de récupération manquante : representant")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TJsonValue v = bon;
        c.changer(v);
        EXPECT_EQ(Message([&] { f->LireSaisie(v); }), c.attendu);
    }
    // The section exists but is an object, and an array is required here.
    EXPECT_EQ(Message([&] { TFrBaseDoc::TableauRecuperation(bon, QStringLiteral("saisie")); }),
              QStringLiteral("Section de récupération invalide : saisie"));
}

// --- grids ---

TGridTableView *Grille(QObject *parent, const QString &nom) {
    auto *v = new TGridTableView();
    // The parent widget owns the view and deletes it. A parent that is not a widget would cast to
    // null and leave the view without an owner.
    v->setParent(qobject_cast<QWidget *>(parent));
    v->setObjectName(nom);
    // The column names become the JSON keys, in column order, and are what matches values to
    // columns on the way back.
    for (const char *c : {"code", "qte", "prix", "actif", "livre", "note"})
        v->CreateColumn()->SetName(QLatin1String(c));
    return v;
}

TEST(GrilleRecuperation, RowsGoToJsonAndBackWithDatesAsTheyStand) {
    QWidget parent;
    TGridTableView *source = Grille(&parent, QStringLiteral("lignes"));
    auto *memoire = new TGridMemorySource(source);
    source->DataController()->SetCustomDataSource(memoire);
    memoire->SetRecordCount(2);
    // The time is written to JSON digit for digit, 10:30:15.250 followed by Z, with no shift for
    // the local time zone.
    const QDateTime livre(QDate(2026, 3, 5), QTime(10, 30, 15, 250));
    // The empty note of the first row becomes null in JSON, as does the missing date of the
    // second.
    const QVariantList rangee[] = {
        {QStringLiteral("A1"), qlonglong(3), 12.75, true, livre, QString()},
        {QStringLiteral("B2"), qlonglong(-1), 0.0, false, QVariant(), QStringLiteral("n")}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            memoire->SetValue(r, c, rangee[r][c]);

    const TJsonValue json = TFrBaseDoc::GrilleVersJson(source);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(Json::Dump(json[0]),
              QStringLiteral(R"({"code":"A1","qte":3,"prix":12.75,"actif":true,)"
                             R"("livre":{"date":"2026-03-05T10:30:15.250Z"},"note":null})"));
    EXPECT_TRUE(json[1]["livre"].is_null());

    TGridTableView *cible = Grille(&parent, QStringLiteral("copie"));
    TJsonValue avecInconnu = json;
    // A key with no matching column must be passed over without an error and without disturbing
    // the other values of its row.
    avecInconnu[0]["colonne_disparue"] = 1;
    TFrBaseDoc::JsonVersGrille(cible, avecInconnu);
    TGridDataController *dc = cible->DataController();
    ASSERT_EQ(dc->RecordCount(), 2);
    // Stops before the note column: its empty text in the first row went through JSON as null. The
    // comparison of the two arrays below covers that column.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(dc->Value(r, c), rangee[r][c]) << r << "," << c;
    EXPECT_EQ(TFrBaseDoc::GrilleVersJson(cible), json) << "a second trip changes nothing";

    // Reading again replaces the rows; a row that is not an object names the grid.
    TFrBaseDoc::JsonVersGrille(cible, TJsonValue::array({json[1]}));
    EXPECT_EQ(dc->RecordCount(), 1);
    try {
        // A valid row followed by a number: the error is expected to carry "copie", the object
        // name of the target grid.
        TFrBaseDoc::JsonVersGrille(cible, TJsonValue::array({json[0], 5}));
        ADD_FAILURE() << "a row that is not an object is refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Une ligne de récupération est invalide : copie"));
    }
}

} // namespace
