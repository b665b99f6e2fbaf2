// The employee file over a real dossier, offscreen, hosted in a bare window: the defaults of a
// new file, its save in steps (the file, then its contracts, children and leave adjustments, each
// dataset on its own), the third party the dossier gives it, closing and deleting, and the
// contracts with their checks and amendments.

#include "payroll/employees/FicheEmploye.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FoBase.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Turns an id constant into the type the datasets return. The constants stay as text because they
// are also spliced into SQL.
TGUID FicheEmpTestG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// SetUp inserts employer A and the CADRES category alone; employer B and the AGENTS category are
// added by the tests that need a second choice, since a single row is what triggers the presets.
const char *const EmpEmployeurA = "0190eeee-0000-7000-8030-000000000001";
const char *const EmpEmployeurB = "0190eeee-0000-7000-8030-000000000002";
const char *const EmpCatCadres = "0190eeee-0000-7000-8031-000000000001";
const char *const EmpCatAgents = "0190eeee-0000-7000-8031-000000000002";
// Told apart by creation date in SetUp: this one is the older and numbers its codes SAL###, the
// other is the newer and uses COM###.
const char *const EmpCatTiersAncienne = "0190eeee-0000-7000-8032-000000000001";
const char *const EmpCatTiersRecente = "0190eeee-0000-7000-8032-000000000002";
const char *const EmpTiers = "0190eeee-0000-7000-8033-000000000001";
const char *const EmpSalarie = "0190eeee-0000-7000-8034-000000000001";

// Minimal host: naming the frame class here is what makes TFoBase::Create build the employee file
// inside the window.
class TFoEmployeTest : public TFoBase {
public:
    using TFoBase::TFoBase;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrKvFicheEmploye>();
    }
};

// Each test opens the file with Ouvrir, acts on the frame or its datasets, then checks the stored
// rows through Lignes, so that what the screen shows and what the dossier holds are verified
// separately.
class FicheEmploye : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before the dossier is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One employer and one staff category, so that both are preset on a new file. Clearing
        // compteur_code restarts the numbering: the first third party of the SAL### category gets
        // SAL001, which several tests expect.
        ExecAdmin(
            QStringLiteral("TRUNCATE employe, mvtemploye, enfantemploye, congeajust, employeur, "
                           "catpersonel, paie_modele, "
                           "facture CASCADE;"
                           "DELETE FROM client WHERE typex = 7; DELETE FROM catclient WHERE typex = 7; "
                           "DELETE FROM compteur_code;"
                           "INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SARL ATLAS');"
                           "INSERT INTO catpersonel (id, categorie, nbhrtrav) VALUES ('%2', 'CADRES', 8);"
                           "INSERT INTO catclient (id, categorie, typex, fmtcode, datecreation) VALUES "
                           "('%3', 'Personnel', 7, 'SAL###', '2020-01-01'), ('%4', 'Commerciaux', 7, "
                           "'COM###', '2024-01-01')")
                .arg(QLatin1String(EmpEmployeurA), QLatin1String(EmpCatCadres),
                     QLatin1String(EmpCatTiersAncienne), QLatin1String(EmpCatTiersRecente)));
    }
    void TearDown() override {
        // The window goes before the base class closes the dossier, because its datasets work on
        // it. Deleting a null pointer does nothing, so a test that opened no window passes here
        // too.
        delete window.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    // An empty AId opens a new file. Each call destroys the previous window with its frame, so a
    // frame pointer or dataset reference obtained earlier must not be used after it.
    TFrKvFicheEmploye *Ouvrir(const TGUID &AId = TGUID(), const TGUID &ACodeCli = TGUID(),
                              const TGUID &ACodeCat = TGUID()) {
        delete window.data();
        TFicheEmployeInfoParams info;
        info.SetId(AId);
        info.CodeCli = ACodeCli;
        // Set only when given, which leaves the frame to pick its default category in the other
        // cases.
        if (!ACodeCat.IsEmpty())
            info.SetCodeCat(ACodeCat);
        window = TFoBase::Create<TFoEmployeTest>(nullptr, &info, false,
                                                 InfoParamsClassOf<TFicheEmployeInfoParams>());
        // The cast holds because TFoEmployeTest names this very class in GetFrameClass.
        return static_cast<TFrKvFicheEmploye *>(window->Frame());
    }
    // A file written by the dossier itself, with one running contract.
    void SalarieExistant(const QString &AContrat = QStringLiteral("'2020-01-01', NULL, 60000, 8, NULL")) {
        // AContrat is raw SQL for the last five columns: entry, exit, salary, hours, reason. Text
        // and dates therefore bring their own quotes and NULL stays bare. The employee row comes
        // first because the contract refers to it.
        Exec(QStringLiteral(
                 "INSERT INTO employe (id, codemploy_id, nom, prenom) VALUES ('%1', '%2', 'HADDAD', "
                 "'Samia');"
                 "INSERT INTO mvtemploye (employe_id, codecat_id, qualite, typecontrat, dateentree, "
                 "datesortie, salaire, nbhrtrav, motif) VALUES ('%1', '%3', 'COMPTABLE', 'CDD', %4)")
                 .arg(QLatin1String(EmpSalarie), QLatin1String(EmpEmployeurA), QLatin1String(EmpCatCadres),
                      AContrat));
    }
    bool Sauver(TFrKvFicheEmploye *f) {
        // The result of SauverFiche is not enough to tell a failure: it is also false when there
        // was nothing to write. The error flag separates the two, so an unchanged file counts as
        // saved here.
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    // Goes through real key events rather than setText, so the editor's own handling applies, such
    // as the capitals of the name, and the change counts as the user's.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // Gives one string per row with the fields joined by a bar, so a whole result compares with a
    // literal list: a null exit date after an entry reads 2020-01-02|<null>.
    QStringList Lignes(const QString &ASql) {
        QStringList r;
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            QStringList l;
            // Null is tested before the text is read, so a null field and an empty one give
            // different results.
            for (int i = 0; i < q->FieldCount(); ++i)
                l << (q->IsNull(q->CurrentRecord(), i) ? QStringLiteral("<null>") : q->AsString(i));
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
    // Keeps the texts and drops kinds and captions, for tests that compare the whole sequence of
    // prompts at once.
    static QStringList Textes(const QList<TPromptRequest> &AQuestions) {
        QStringList r;
        for (const TPromptRequest &q : AQuestions)
            r << q.Text;
        return r;
    }

    // Every question of a test is answered from here (none shows a box).
    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    // Becomes null by itself if the window is destroyed elsewhere, so the deletes in Ouvrir and
    // TearDown cannot hit it twice.
    QPointer<TFoBase> window;
};

// ---------------------------------------------------------------------------------------------
// A new file

TEST_F(FicheEmploye, TheOnlyEmployerIsPresetOnANewFileNoneWhenThereAreSeveral) {
    TFrKvFicheEmploye *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Employe().FieldByName(QStringLiteral("codemploy_id"))->AsGuid(),
              FicheEmpTestG(EmpEmployeurA));
    EXPECT_EQ(f->ComboEmployeur()->currentText(), QStringLiteral("SARL ATLAS"));
    // The preset must not look like an edit, or closing an untouched file would ask to save it.
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Nouveau salarié"));

    Exec(QStringLiteral("INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'EURL BATIR')")
             .arg(QLatin1String(EmpEmployeurB)));
    // Opened again because the preset is decided when the file opens; with two employers neither
    // is chosen.
    f = Ouvrir();
    EXPECT_TRUE(f->Employe().FieldByName(QStringLiteral("codemploy_id"))->IsNull());
    EXPECT_EQ(f->ComboEmployeur()->ItemIndex(), -1);
    // Choosing one sets it in the file and counts as the user's change.
    f->ComboEmployeur()->setFocus();
    f->ComboEmployeur()->SetItemIndex(0); // EURL BATIR sorts first
    EXPECT_EQ(f->Employe().FieldByName(QStringLiteral("codemploy_id"))->AsGuid(),
              FicheEmpTestG(EmpEmployeurB));
}

TEST_F(FicheEmploye, ANewFileFromAThirdPartyTakesItsDataCutToTheWidthsAndItsCategory) {
    // Longer than the columns it is copied to. The name becomes 4 + 140 = 144 characters before it
    // is cut to 128.
    const QString longue = QString(140, QLatin1Char('a'));
    Exec(QStringLiteral(
             "INSERT INTO client (id, typex, codecat_id, codeclient, raisonsociale, adresse, codepostal, "
             "tel, email, rib, cpnumero, cpauxilier) VALUES ('%1', 7, '%2', 'COM001', 'ben %3', '%3', "
             "'16000-ALGER-CENTRE', '%3', 'k.b@exemple.dz', '0079 1234', '421000', 'AUX9')")
             .arg(QLatin1String(EmpTiers), QLatin1String(EmpCatTiersRecente), longue));
    TFrKvFicheEmploye *f = Ouvrir(TGUID(), FicheEmpTestG(EmpTiers));
    TKvPgDataSet &e = f->Employe();
    auto v = [&](const char *c) { return e.FieldByName(QLatin1String(c))->AsString(); };
    // Capitals first, then the cut: "BEN " and 124 letters remain.
    EXPECT_EQ(v("nom"), (QStringLiteral("BEN ") + longue.toUpper()).left(128));
    EXPECT_EQ(v("adresse"), longue.left(128));
    // The 18 characters of the postal code are cut to 15, which drops the final TRE.
    EXPECT_EQ(v("codepostal"), QStringLiteral("16000-ALGER-CEN"));
    EXPECT_EQ(v("tel"), longue.left(127));
    EXPECT_EQ(v("email") + '|' + v("rib") + '|' + v("cpnumero") + '|' + v("cpauxilier"),
              QStringLiteral("k.b@exemple.dz|0079 1234|421000|AUX9"));
    EXPECT_EQ(e.FieldByName(QStringLiteral("codecli_id"))->AsGuid(), FicheEmpTestG(EmpTiers));
    // The category comes from the third party itself, not from the default, which would have been
    // the older one.
    EXPECT_EQ(f->InfoParams()->CodeCat(), FicheEmpTestG(EmpCatTiersRecente));
    EXPECT_EQ(f->InfoParams()->CodeCli, FicheEmpTestG(EmpTiers));

    // Saved, the file keeps that third party (no other is made) and takes its code as matricule.
    Taper(f->EditPrenom(), QStringLiteral("Karim"));
    ASSERT_TRUE(Sauver(f));
    // The count of 1 proves that the save linked the existing third party instead of making a
    // second one.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT e.matricule, e.codecli_id::text, (SELECT count(*) FROM client WHERE "
                              "typex = 7) FROM employe e")),
        QStringList{QStringLiteral("COM001|%1|1").arg(QLatin1String(EmpTiers))});
}

TEST_F(FicheEmploye, ANewFileWithoutThirdPartyTakesTheOldestEmployeeCategoryOrKeepsItsOwn) {
    TFrKvFicheEmploye *f = Ouvrir();
    // The creation dates decide: the 2020 category wins over the 2024 one.
    EXPECT_EQ(f->InfoParams()->CodeCat(), FicheEmpTestG(EmpCatTiersAncienne));
    EXPECT_TRUE(f->Employe().FieldByName(QStringLiteral("codecli_id"))->IsNull());

    // With no typex 7 category left there is no default to find, so the id passed at opening
    // stays. It is a staff category id, used here merely as a recognisable value.
    Exec(QStringLiteral("DELETE FROM catclient WHERE typex = 7"));
    f = Ouvrir(TGUID(), TGUID(), FicheEmpTestG(EmpCatCadres));
    EXPECT_EQ(f->InfoParams()->CodeCat(), FicheEmpTestG(EmpCatCadres));
}

TEST_F(FicheEmploye, AnUntouchedNewFileWritesNothingAndLeavesNoRow) {
    TFrKvFicheEmploye *f = Ouvrir();
    EXPECT_TRUE(f->isEmpty());
    // False without the error flag means nothing to write, as opposed to a refusal.
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_FALSE(f->InfoParams()->flgError);
    // The new row started at opening must be abandoned by the save, not left pending in insert
    // state.
    EXPECT_NE(f->Employe().State(), dsInsert);
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT count(*) FROM employe UNION ALL SELECT count(*) FROM client WHERE typex "
                  "= 7")),
              (QStringList{"0", "0"}));
}

TEST_F(FicheEmploye, SavingANewFileWritesItsRowsAndReadsBackTheThirdPartyTheDossierGaveIt) {
    TFrKvFicheEmploye *f = Ouvrir();
    Taper(f->EditNom(), QStringLiteral("benali"));
    Taper(f->EditPrenom(), QStringLiteral("Karim"));
    EXPECT_EQ(f->EditNom()->text(), QStringLiteral("BENALI"));
    // Neither this row nor the two below are posted by the test: the save has to post the pending
    // inserts itself before writing them.
    f->Enfants().Append();
    f->Enfants().FieldByName(QStringLiteral("prenom"))->SetAsString(QStringLiteral("Lina"));
    f->Ajustements().Append();
    f->Ajustements().FieldByName(QStringLiteral("jours"))->SetAsFloat(12.5);
    f->Contrats().Append(); // the only staff category is preset
    f->Contrats().FieldByName(QStringLiteral("salaire"))->SetAsFloat(60000);

    ASSERT_TRUE(Sauver(f)) << Textes(invites.Asked()).join('\n').toStdString();
    // The test types just the two names. The matricule and the code SAL001 come from the
    // category's SAL### format, and the third party's name is built from both names. nbrenfant
    // stays 0 although a child was added: it is not a count of the child rows.
    EXPECT_EQ(
        Lignes(QStringLiteral(
                   "SELECT e.nom, e.prenom, e.matricule, e.anemregul, e.nbrenfant, c.codeclient, "
                   "c.raisonsociale, "
                   "c.typex, (c.codecat_id = '%1')::text FROM employe e JOIN client c ON c.id = e.codecli_id")
                   .arg(QLatin1String(EmpCatTiersAncienne))),
        QStringList{"BENALI|Karim|SAL001|N|0|SAL001|BENALI Karim|7|true"});
    // Checks the defaults of each new row as well as the typed values: N for schooling, CDI for
    // the contract, and the current day for both dates.
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT (SELECT prenom || '/' || scolarise FROM enfantemploye), (SELECT jours || "
                  "'/' || (dateeffet = current_date) FROM congeajust), (SELECT typecontrat || '/' "
                  "|| salaire || '/' || (dateentree = current_date) FROM mvtemploye)")),
              QStringList{"Lina/N|12.5/true|CDI/60000/true"});
    // The id held in the parameters must be the one stored in the row, which shows that it was
    // read back after the write.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT (codecli_id = '%1')::text FROM employe")
                         .arg(GUIDToString(f->InfoParams()->CodeCli))),
              QStringList{"true"});
    EXPECT_FALSE(f->InfoParams()->CodeCli.IsEmpty());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Dossier salarié — BENALI Karim"));
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->Employe().FieldByName(QStringLiteral("matricule"))->AsString(), QStringLiteral("SAL001"));
    // Still one contract after the save: the written row is not listed a second time.
    EXPECT_EQ(f->Contrats().RecordCount(), 1);
}

TEST_F(FicheEmploye, AChildAddedAloneToAnExistingFileIsWritten) {
    SalarieExistant();
    TFrKvFicheEmploye *f = Ouvrir(FicheEmpTestG(EmpSalarie));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Dossier salarié — HADDAD Samia"));
    EXPECT_EQ(f->Contrats().RecordCount(), 1);
    // No field of the employee is touched, so the file has to look at the child rows to know that
    // it has something to write.
    f->Enfants().Append();
    f->Enfants().FieldByName(QStringLiteral("prenom"))->SetAsString(QStringLiteral("Adam"));
    f->Enfants().Post();
    EXPECT_FALSE(f->isEmpty());
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Lignes(QStringLiteral("SELECT prenom FROM enfantemploye WHERE employe_id = '%1'")
                         .arg(QLatin1String(EmpSalarie))),
              QStringList{"Adam"});
}

TEST_F(FicheEmploye, ANameOfBlanksIsRefusedOnTheIdentityTabAndNothingIsWritten) {
    TFrKvFicheEmploye *f = Ouvrir();
    Taper(f->EditNom(), QStringLiteral("   "));
    // Leaves the identity tab on purpose, so that index 0 further down proves the refusal brought
    // the user back to it.
    f->Onglets()->SetItemIndex(2);
    // A pending child gives the final count something to catch: it would be 1 if the children were
    // written despite the refusal.
    f->Enfants().Append();
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(Textes(invites.Asked()), QStringList{QString::fromUtf8("Le nom du salarié est obligatoire.")});
    EXPECT_EQ(f->Onglets()->ItemIndex(), 0);
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT (SELECT count(*) FROM employe) + (SELECT count(*) FROM enfantemploye)")),
              QStringList{"0"});
}

TEST_F(FicheEmploye, ClosingWithoutSavingDropsTheCachedRows) {
    SalarieExistant();
    TFrKvFicheEmploye *f = Ouvrir(FicheEmpTestG(EmpSalarie));
    f->Enfants().Append();
    f->Enfants().FieldByName(QStringLiteral("prenom"))->SetAsString(QStringLiteral("Adam"));
    f->Enfants().Post();
    // Left in insert state while the child above is posted, so that Cancel has to drop both a
    // cached row and one still being entered.
    f->Ajustements().Append();
    // Starts from another value so that caFree can only come from Cancel.
    TCloseAction action = caNone;
    f->Cancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(f->Enfants().ChangeCount() + f->Ajustements().ChangeCount(), 0);
    EXPECT_NE(f->Ajustements().State(), dsInsert);

    // Modified by the user: answering No drops them as well.
    EXPECT_TRUE(invites.Asked().isEmpty());
    // Queued before the close, which now asks because the file is marked as modified.
    invites.Add(TPromptResult::No);
    f->Contrats().Append();
    f->SetModifiedByUser(true);
    action = caNone;
    f->Cancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(f->Contrats().ChangeCount(), 0);
    // The 1 is the contract inserted by SalarieExistant; no child, adjustment or second contract
    // was added to it.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT (SELECT count(*) FROM enfantemploye) + (SELECT count(*) FROM "
                                    "congeajust) + (SELECT count(*) FROM mvtemploye)")),
              QStringList{"1"});
}

TEST_F(FicheEmploye, AFailureOnTheContractsLeavesTheFileWrittenTheContractsCachedAndASecondSaveWritesThem) {
    TFrKvFicheEmploye *f = Ouvrir();
    Taper(f->EditNom(), QStringLiteral("saidi"));
    // Takes the preset CADRES category, whose row is deleted before the save; the cached contract
    // keeps that id.
    f->Contrats().Append();
    f->Enfants().Append();
    // The category goes away meanwhile: the dossier refuses the contract.
    Exec(QStringLiteral("DELETE FROM catpersonel"));
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_TRUE(f->InfoParams()->flgError);
    // The file stays modified, since part of it is still waiting to be written.
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Error);
    // The steps are not undone together: the employee is stored, the contract is refused, and the
    // children, which come after the contracts, are not reached.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT nom FROM employe UNION ALL SELECT count(*)::text FROM mvtemploye UNION "
                              "ALL SELECT count(*)::text FROM enfantemploye")),
        (QStringList{"SAIDI", "0", "0"}));
    EXPECT_EQ(f->Contrats().ChangeCount(), 1);
    EXPECT_EQ(f->Enfants().ChangeCount(), 1);

    // The same id is put back, so the cached contract becomes valid without being edited.
    Exec(QStringLiteral("INSERT INTO catpersonel (id, categorie) VALUES ('%1', 'CADRES')")
             .arg(QLatin1String(EmpCatCadres)));
    ASSERT_TRUE(Sauver(f));
    // One employee and not two: the second save must know that the file's own row already exists.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT count(*) FROM employe UNION ALL SELECT count(*) FROM mvtemploye UNION "
                              "ALL SELECT count(*) FROM enfantemploye")),
        (QStringList{"1", "1", "1"}));
}

TEST_F(FicheEmploye, DeletingSoftDeletesTheFileAndItsThirdPartyOrIsRefusedWhenThatCarriesDocuments) {
    SalarieExistant();
    // SalarieExistant names no third party, so the dossier made one on insert; its id is needed to
    // attach a document to it.
    const QString tiers = Lignes(QStringLiteral("SELECT codecli_id FROM employe")).value(0);
    Exec(QStringLiteral("INSERT INTO facture (typex, codecli_id) VALUES (20, '%1')").arg(tiers));
    {
        invites.Add(TPromptResult::Yes);
        TFrKvFicheEmploye *f = Ouvrir(FicheEmpTestG(EmpSalarie));
        EXPECT_FALSE(f->SupprimerFiche());
        // The confirmation, then the refusal. ASSERT stops the test here, as reading the second
        // prompt would otherwise go out of range.
        ASSERT_EQ(invites.Asked().size(), 2);
        const QString refus = invites.Asked().at(1).Text;
        EXPECT_TRUE(
            refus.startsWith(QString::fromUtf8("Cette Fiche ne peut être supprimée : \r")) &&
            refus.contains(QString::fromUtf8(
                "Le tiers SAL001 du salarié porte des documents : le dossier ne peut pas être supprimé.")))
            << refus.toStdString();
        EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM employe WHERE datesuppression IS NULL")),
                  QStringList{"1"});
    }
    // Once soft-deleted, the document no longer holds the third party back.
    Exec(QStringLiteral("UPDATE facture SET datesuppression = now()"));
    invites.Add(TPromptResult::Yes);
    TFrKvFicheEmploye *f = Ouvrir(FicheEmpTestG(EmpSalarie));
    EXPECT_TRUE(f->SupprimerFiche());
    // The prompts add up over the test: two from the refused attempt and one confirmation now,
    // hence no new refusal.
    EXPECT_EQ(invites.Asked().size(), 3);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT (SELECT datesuppression IS NOT NULL FROM employe)::text, (SELECT "
                                    "datesuppression IS NOT NULL FROM client WHERE id = '%1')::text")
                         .arg(tiers)),
              QStringList{"true|true"});
}

// ---------------------------------------------------------------------------------------------
// Contracts

TEST_F(FicheEmploye, ANewContractTakesTheOnlyCategoryAndIsCheckedInOrderBeforeItIsPosted) {
    TFrKvFicheEmploye *f = Ouvrir();
    TKvPgDataSet &c = f->Contrats();
    c.Append();
    EXPECT_EQ(c.FieldByName(QStringLiteral("codecat_id"))->AsGuid(), FicheEmpTestG(EmpCatCadres));
    EXPECT_EQ(c.FieldByName(QStringLiteral("typecontrat"))->AsString(), QStringLiteral("CDI"));
    // The whole part of a date value is the day, so the floor removes the time before comparing
    // with today.
    EXPECT_EQ(std::floor(c.FieldByName(QStringLiteral("dateentree"))->AsDateTime()), DateTime::Today());
    // The link is set from the id the new file already has, before that file is stored.
    EXPECT_EQ(c.FieldByName(QStringLiteral("employe_id"))->AsGuid(),
              f->Employe().FieldByName(QStringLiteral("id"))->AsGuid());
    c.Cancel();

    // A second category removes the preset, which lets the cases below leave it empty.
    Exec(QStringLiteral("INSERT INTO catpersonel (id, categorie) VALUES ('%1', 'AGENTS')")
             .arg(QLatin1String(EmpCatAgents)));
    f = Ouvrir();
    // A new reference is needed: c belonged to the frame that reopening has just destroyed.
    TKvPgDataSet &d = f->Contrats();
    const QString categorie = QString::fromUtf8(
        "Choisissez la catégorie du personnel du contrat (Paramètres > Ressources humaines).");
    const QString entree = QString::fromUtf8("La date d'entrée du contrat est obligatoire.");
    const QString sortie = QString::fromUtf8("La date de sortie précède la date d'entrée.");
    // A null Entree clears the date that Append presets, and an empty Message means that the row
    // is accepted.
    struct TCas {
        bool Categorie;
        const char *Entree, *Sortie;
        QString Message;
    };
    // Each case repairs the fault reported by the one before and keeps the next, which shows the
    // order of the checks: category, entry date, then exit date. An exit on the 9th against an
    // entry on the 10th is refused; the same day is accepted.
    for (const TCas &cas :
         {TCas{false, nullptr, "2020-01-01", categorie}, TCas{true, nullptr, "2020-01-01", entree},
          TCas{true, "2024-05-10", "2024-05-09", sortie}, TCas{true, "2024-05-10", "2024-05-10", {}}}) {
        d.Append();
        if (cas.Categorie)
            d.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(FicheEmpTestG(EmpCatAgents));
        else
            EXPECT_TRUE(d.FieldByName(QStringLiteral("codecat_id"))->IsNull());
        auto jour = [](const char *s) {
            return DateTime::FromQDate(QDate::fromString(QLatin1String(s), Qt::ISODate));
        };
        if (cas.Entree)
            d.FieldByName(QStringLiteral("dateentree"))->SetAsDateTime(jour(cas.Entree));
        else
            d.FieldByName(QStringLiteral("dateentree"))->Clear();
        d.FieldByName(QStringLiteral("datesortie"))->SetAsDateTime(jour(cas.Sortie));
        QString message;
        // Post throws when a check fails; without an exception the message stays empty, as the
        // last case expects.
        try {
            d.Post();
        } catch (const std::exception &e) {
            message = MessageException(e);
        }
        EXPECT_EQ(message, cas.Message) << cas.Message.toStdString();
        // A refused row is still being inserted and has to be dropped before the next Append; an
        // accepted one has left that state and stays cached.
        if (d.State() == dsInsert)
            d.Cancel();
    }
    // A refused row stops the save with its message, before anything is written.
    Taper(f->EditNom(), QStringLiteral("kaci"));
    // Again without a category. The name is valid this time, so the refusal comes from the
    // contract and the zero count shows that contracts are checked before the employee is written.
    d.Append();
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_EQ(Textes(invites.Asked()), QStringList{categorie});
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM employe")), QStringList{"0"});
}

TEST_F(FicheEmploye, AnAmendmentClosesTheCurrentContractTheDayBeforeAndCopiesIt) {
    // Questions lists the prompts expected after the one that asks for the date; an empty list
    // also means that the amendment is made.
    struct TCas {
        const char *Nom;
        QString Contrat; // entry, exit, salary, daily hours, reason
        QString Reponse;
        QStringList Attendu; // the contracts afterwards: entry|exit|category|post|kind|salary|hours|reason
        QStringList Questions;
    };
    const QString refus = QString::fromUtf8("La date d'effet de l'avenant doit être strictement postérieure "
                                            "à la date d'entrée du contrat sélectionné.");
    const QString invalide = QString::fromUtf8("Date invalide. Saisissez une date au format JJ/MM/AAAA.");
    const QString cadres = QLatin1String(EmpCatCadres);
    // An amendment effective on 1 July 2023 closes the open contract on 30 June and opens a copy
    // without exit or reason. On the day after entry, the old contract starts and ends the same
    // day. An exit already set is kept, not moved to the eve of the amendment, and a reason
    // already given is not replaced by the standard one. An empty salary is copied as 0, while
    // empty hours stay null. Blanks around the typed date are ignored.
    const QList<TCas> cas = {
        {"on the entry day",
         "'2020-01-01', NULL, 60000, 8, NULL",
         "01/01/2020",
         {"2020-01-01|<null>|" + cadres + "|COMPTABLE|CDD|60000|8|<null>"},
         {refus}},
        {"the next day",
         "'2020-01-01', NULL, 60000, 8, NULL",
         " 02/01/2020 ",
         {"2020-01-01|2020-01-01|" + cadres + "|COMPTABLE|CDD|60000|8|Avenant / changement de conditions",
          "2020-01-02|<null>|" + cadres + "|COMPTABLE|CDD|60000|8|<null>"},
         {}},
        {"after an ended contract",
         "'2020-01-01', '2021-12-31', 60000, 8, 'Fin de CDD'",
         "01/03/2022",
         {"2020-01-01|2021-12-31|" + cadres + "|COMPTABLE|CDD|60000|8|Fin de CDD",
          "2022-03-01|<null>|" + cadres + "|COMPTABLE|CDD|60000|8|<null>"},
         {}},
        {"empty hours and salary, a reason kept",
         "'2020-01-01', NULL, NULL, NULL, 'Promotion'",
         "01/07/2023",
         {"2020-01-01|2023-06-30|" + cadres + "|COMPTABLE|CDD|<null>|<null>|Promotion",
          "2023-07-01|<null>|" + cadres + "|COMPTABLE|CDD|0|<null>|<null>"},
         {}},
        {"an invalid date",
         "'2020-01-01', NULL, 60000, 8, NULL",
         "31/02/2023",
         {"2020-01-01|<null>|" + cadres + "|COMPTABLE|CDD|60000|8|<null>"},
         {invalide}},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // Leaves the single contract of the current case, as the final query reads the whole
        // table.
        ExecAdmin(QStringLiteral("TRUNCATE employe, mvtemploye CASCADE"));
        SalarieExistant(c.Contrat);
        TFrKvFicheEmploye *f = Ouvrir(FicheEmpTestG(EmpSalarie));
        // The prompts recorded by earlier cases remain in the list, so those of this case start at
        // this index.
        const int avant = int(invites.Asked().size());
        // The date prompt uses up both the text and the OK that follows, which is why none must
        // remain afterwards.
        invites.AddText(c.Reponse);
        invites.Add(TPromptResult::OK);
        f->NouvelAvenantClick();
        ASSERT_GE(invites.Asked().size(), avant + 1);
        EXPECT_EQ(invites.Asked().at(avant).Caption,
                  QStringLiteral("Nouvel avenant / changement de salaire ou de poste"));
        EXPECT_EQ(invites.Asked().at(avant).Text,
                  QString::fromUtf8("Date d'effet du nouvel avenant (JJ/MM/AAAA) :"));
        EXPECT_EQ(Textes(invites.Asked().mid(avant + 1)), c.Questions);
        // Warnings are answered OK without a script.
        EXPECT_EQ(invites.Remaining(), 0);
        // A refused date leaves the file unmodified; a completed amendment marks it as changed.
        EXPECT_EQ(f->ModifiedByUser(), c.Questions.isEmpty());
        // Holds for the refused cases too, because having nothing to write raises no error flag.
        ASSERT_TRUE(Sauver(f));
        EXPECT_EQ(
            Lignes(QStringLiteral("SELECT dateentree::text, datesortie::text, codecat_id::text, qualite, "
                                  "typecontrat, salaire::text, nbhrtrav::text, motif FROM mvtemploye WHERE "
                                  "datesuppression IS NULL ORDER BY "
                                  "dateentree")),
            c.Attendu);
    }
}

TEST_F(FicheEmploye, TheAmendmentButtonAppendsOnAFileWithoutContractAndStopsWhenCancelled) {
    TFrKvFicheEmploye *f = Ouvrir();
    {
        // With no contract to amend, the button starts a first one directly and asks for no date.
        f->NouvelAvenantClick();
        EXPECT_TRUE(invites.Asked().isEmpty());
        EXPECT_EQ(f->Contrats().State(), dsInsert);
    }
    SalarieExistant();
    f = Ouvrir(FicheEmpTestG(EmpSalarie));
    // Cancelling the date prompt must come before any change: the current contract is neither
    // closed nor copied, and the file stays unmodified.
    invites.Add(TPromptResult::Cancel);
    f->NouvelAvenantClick();
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().at(0).Caption,
              QStringLiteral("Nouvel avenant / changement de salaire ou de poste"));
    EXPECT_EQ(f->Contrats().ChangeCount(), 0);
    EXPECT_EQ(f->Contrats().RecordCount(), 1);
    EXPECT_FALSE(f->ModifiedByUser());
}

} // namespace
