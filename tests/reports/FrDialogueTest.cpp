// The settings page of script records, as the settings window makes it: new and stored records,
// the import of a script file with its compile, the type shown as text, required fields, and the
// refusal of writes by a user who is no administrator of the dossier.

#include "reports/FrDialogue.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7SynEdit.h"
#include "kit/KvScriptPascal.h"
#include "platform/Exception.h"
#include "platform/FileErrors.h"
#include "platform/editors/Editors.h"
#include "platform/editors/LookupComboBox.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

const char *const CatVente = "0190eeee-0000-7000-8045-000000000001";  // catfacture kind 1
const char *const CatClient = "0190eeee-0000-7000-8045-000000000002"; // catclient kind 1
const char *const ScriptStocke = "0190eeee-0000-7000-8045-000000000003";

// Turns an id constant into a TGUID for the page and its fields.
TGUID GuidDialogue(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Opens pages on a dossier that holds exactly one script record, with the user made an
// administrator by default. The user information is shared beyond the test, so what is changed
// there is saved in SetUp and restored in TearDown.
class FrDialogueTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Emptying scripts first gives a known starting count of one. The stored record points to
        // a file that does not exist and has a single byte as its compiled form, so a later change
        // of either is easy to see. The category with typex 40 is there only to be left out of the
        // page's list.
        ExecAdmin(QStringLiteral(
                      "TRUNCATE scripts;"
                      "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'VENTES', 1),"
                      " ('0190eeee-0000-7000-8045-000000000004', 'HORS LISTE', 40) ON CONFLICT DO NOTHING;"
                      "INSERT INTO catclient (id, categorie, typex) VALUES ('%2', 'CLIENTS', 1)"
                      " ON CONFLICT DO NOTHING;"
                      "INSERT INTO scripts (id, catfact_id, catcli_id, typex, titre, script, path, ilcode)"
                      " VALUES ('%3', '%1', '%2', 0, 'Transfert Blida', 'begin end.',"
                      " '/nulle/part/transfert.pas', '\\x01'::bytea)")
                      .arg(QLatin1String(CatVente), QLatin1String(CatClient), QLatin1String(ScriptStocke)));
        // Taken before the change on the next lines, so that TearDown restores the real earlier
        // values.
        FAdminAvant = InfoUserDossier()->InfoUser().FAdministrateur;
        FScriptPathAvant = InfoUserDossier()->ScriptPath();
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        ASSERT_TRUE(dossier.isValid());
    }
    // The pages go first, while the dossier they read from is still open, and the base comes last.
    // The hosts are held by QPointer, so one that is already destroyed has become null, and
    // deleting null does nothing.
    void TearDown() override {
        for (const QPointer<QWidget> &w : hotes)
            delete w.data();
        QCoreApplication::processEvents();
        // May be null when SetUp stopped early, in which case nothing was changed either.
        if (InfoUserDossier()) {
            InfoUserDossier()->InfoUser().FAdministrateur = FAdminAvant;
            InfoUserDossier()->SetScriptPath(FScriptPathAvant);
        }
        PgDossierTest::TearDown();
    }

    // Obtains the page from the same registry as the settings window, inside a host widget that
    // TearDown deletes. An empty id asks for a new record. If the registry gave another kind of
    // page, the cast would return null.
    TFrDialogue *Page(const TGUID &AId) {
        auto *hote = new QWidget;
        hotes.append(hote);
        auto *p = dynamic_cast<TFrDialogue *>(SettingsDialogInfos().execute(hote, TSD_EXECUTESCRIPT, 0, AId));
        hote->show();
        QCoreApplication::processEvents();
        return p;
    }
    // The page reports a refusal through flgError rather than by an exception. The flag is cleared
    // first so that an earlier refusal is not taken for this one, and true means that the record
    // was saved.
    static bool Sauver(TFrDialogue *p) {
        p->InfoParams()->flgError = false;
        p->SauverFiche();
        return !p->InfoParams()->flgError;
    }
    // Writes a UTF-8 file into the temporary folder, or into ADossier, which is created if need
    // be, and returns its absolute path. The QFile closes on return, so the content is complete
    // when the page reads it.
    QString Fichier(const QString &ANom, const QString &ATexte, const QString &ADossier = QString()) {
        const QString d = ADossier.isEmpty() ? dossier.path() : ADossier;
        QDir().mkpath(d);
        QFile f(d + QLatin1Char('/') + ANom);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte.toUtf8());
        return QFileInfo(f).absoluteFilePath();
    }
    // Gives no row, a null and a text three different results, so that a missing record cannot
    // pass for an empty value.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    // Fills the four required fields. A new record is already in insert state and must remain so;
    // any other is first put into edit state. The modified mark is set by hand, since the fields
    // are written by code and not typed.
    static void Remplir(TFrDialogue *p) {
        TKvPgDataSet &s = p->Scripts();
        if (s.State() != dsInsert && s.State() != dsEdit)
            s.Edit();
        s.FieldByName(QStringLiteral("titre"))->SetAsString(QStringLiteral("Import Oran"));
        s.FieldByName(QStringLiteral("catfact_id"))->SetAsGuid(GuidDialogue(CatVente));
        s.FieldByName(QStringLiteral("catcli_id"))->SetAsGuid(GuidDialogue(CatClient));
        s.FieldByName(QStringLiteral("typex"))->SetAsInteger(0);
        p->SetModifiedByUser(true);
    }

    TErreursEnregistrees erreurs;
    // Removed with its files when the fixture is destroyed.
    QTemporaryDir dossier;
    QList<QPointer<QWidget>> hotes;
    bool FAdminAvant = false;
    QString FScriptPathAvant;
};

TEST_F(FrDialogueTest, NoIdStartsANewRecordThatIsSavedWithTheKeyTheDossierGives) {
    TScriptedPrompts prompts;
    TFrDialogue *p = Page(TGUID());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Scripts().State(), dsInsert);
    EXPECT_TRUE(p->Memo()->text().isEmpty());
    EXPECT_FALSE(p->ModifiedByUser());
    // The record already exists in insert state, yet counts as empty until the user changes
    // something.
    EXPECT_TRUE(p->isEmpty()); // untouched: the window cancels it rather than saving defaults
    // Collects what the list of document categories offers, by walking its data set instead of
    // opening the list.
    QStringList offertes;
    p->Catfact().ScanRecords(
        [&] { offertes << p->Catfact().FieldByName(QStringLiteral("categorie"))->AsString(); });
    EXPECT_TRUE(offertes.contains(QStringLiteral("VENTES")));
    EXPECT_FALSE(offertes.contains(QStringLiteral("HORS LISTE"))) << "no document kind 40";

    Remplir(p);
    // Index 0 is the transfer script, which matches the typex 0 set by Remplir.
    p->TypeScript()->setCurrentIndex(0);
    ASSERT_TRUE(Sauver(p)) << prompts.Asked().size();
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT count(*) FROM scripts WHERE titre = 'Import Oran' AND typex = 0")),
        QStringLiteral("1"));
    // Nothing in the test sets the id, so a filled one shows that the save provided it.
    EXPECT_FALSE(p->Scripts().FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty());
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("Import Oran"));
}

TEST_F(FrDialogueTest, EachRequiredFieldLeftEmptyIsRefused) {
    const struct {
        const char *champ, *libelle;
    } cas[] = {{"titre", "Titre"},
               {"catfact_id", "Cat document"},
               {"catcli_id", "Cat clients"},
               {"typex", "Type Script"}};
    // Each turn starts from a new page with every field filled and then clears just one, so the
    // one message expected can only concern that field. The recorder is new at each turn too.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.champ);
        TScriptedPrompts prompts;
        TFrDialogue *p = Page(TGUID());
        Remplir(p);
        p->Scripts().FieldByName(QLatin1String(c.champ))->Clear();
        EXPECT_FALSE(Sauver(p));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral("Le champ '%1' doit avoir une valeur.").arg(QString::fromUtf8(c.libelle)));
    }
    // Only the record from SetUp is there: none of the refused pages wrote anything.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM scripts")), QStringLiteral("1"));
}

TEST_F(FrDialogueTest, AStoredRecordShowsItsSourceEvenWhenItsFileIsGone) {
    TFrDialogue *p = Page(GuidDialogue(ScriptStocke));
    // The source comes from the record, as the path it names leads to no file.
    EXPECT_EQ(p->Memo()->text(), QStringLiteral("begin end."));
    EXPECT_EQ(p->ScriptPas()->text(), QStringLiteral("/nulle/part/transfert.pas"));
    EXPECT_EQ(p->TypeScript()->currentText(), QStringLiteral("1.-Script de transfert"));
    EXPECT_EQ(p->CatDocument()->currentText(), QStringLiteral("VENTES"));
    EXPECT_FALSE(p->ModifiedByUser());

    // importing it now fails on the file and changes nothing
    EXPECT_THROW(p->btactualiseClick(), EFOpenError);
    EXPECT_EQ(p->Memo()->text(), QStringLiteral("begin end."));
}

TEST_F(FrDialogueTest, ImportCompilesTheFileKeepsItsCompiledFormAndReplacesTheIncludePath) {
    TScriptedPrompts prompts;
    TFrDialogue *p = Page(GuidDialogue(ScriptStocke));
    // The include file and the script share this folder, so the include can be found only if the
    // script's own folder is searched.
    const QString inclus = dossier.path() + QStringLiteral("/a");
    Fichier(QStringLiteral("outils.inc"), QStringLiteral("procedure Noter; begin end;\n"), inclus);
    const QString a =
        Fichier(QStringLiteral("premier.pas"),
                QStringLiteral("{$I outils.inc}\nvar FICHIERCSV: String;\nbegin\n  Noter;\nend.\n"), inclus);
    // The data set must be in edit state before a field is written. The path is set directly here,
    // without the file chooser.
    p->Scripts().Edit();
    p->Scripts().FieldByName(QStringLiteral("path"))->SetAsString(a);
    p->btactualiseClick();
    EXPECT_TRUE(p->ModifiedByUser());
    // The editor and the field to be saved must hold the same text after an import.
    EXPECT_EQ(p->Memo()->text(), p->Scripts().FieldByName(QStringLiteral("script"))->AsString());
    EXPECT_TRUE(p->Memo()->text().contains(QStringLiteral("Noter;")));
    EXPECT_EQ(p->Moteur()->fsScript().IncludePath(), QStringList{inclus});
    const QByteArray code = p->Scripts().FieldByName(QStringLiteral("ilcode"))->AsBytes();
    // The compiled form begins with the marker VPSC, so the single byte stored by SetUp has been
    // replaced.
    EXPECT_TRUE(code.startsWith("VPSC"));
    ASSERT_TRUE(Sauver(p));
    // Read back from the table, which shows that the bytes survived the save and not just that the
    // field holds them.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT substr(ilcode, 1, 4) = 'VPSC'::bytea FROM scripts WHERE id = '%1'")
                   .arg(QLatin1String(ScriptStocke))),
        QStringLiteral("True"));

    // a second file in another folder: its folder alone; its include is not found there, so it
    // does not compile: the error is raised, the new source kept, the compiled form left
    const QString b = Fichier(QStringLiteral("second.pas"), QStringLiteral("{$I outils.inc}\nbegin\nend.\n"),
                              dossier.path() + QStringLiteral("/b"));
    // The save above ended the edit state, so it has to be entered again.
    p->Scripts().Edit();
    p->Scripts().FieldByName(QStringLiteral("path"))->SetAsString(b);
    try {
        p->btactualiseClick();
        ADD_FAILURE() << "no compile error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erreur de script à 1:")))
            << e.Message().toStdString();
    }
    // The path is replaced, not extended. Had the folder of the first script remained, its
    // outils.inc would have been found and the script would have compiled.
    EXPECT_EQ(p->Moteur()->fsScript().IncludePath(), QStringList{dossier.path() + QStringLiteral("/b")});
    // Still being edited, so the user can correct the source or cancel; nothing has been saved.
    EXPECT_EQ(p->Scripts().State(), dsEdit);
    EXPECT_TRUE(
        p->Scripts().FieldByName(QStringLiteral("script"))->AsString().startsWith(QStringLiteral("{$I")));
    // The earlier compiled form stays in the record beside the new source that did not compile.
    EXPECT_EQ(p->Scripts().FieldByName(QStringLiteral("ilcode"))->AsBytes(), code);
}

TEST_F(FrDialogueTest, TheFileChooserProposesTheScriptsFolderAndImportsTheFileChosen) {
    // Changes the shared user information; TearDown puts the old folder back.
    InfoUserDossier()->SetScriptPath(dossier.path());
    const QString f = Fichier(QStringLiteral("choisi.pas"), QStringLiteral("begin\nend.\n"));
    TFrDialogue *p = Page(TGUID());
    QList<TPromptRequest> questions;
    QString propose;
    // Input works in both directions: on entry it holds the path the page proposes, which is
    // noted, and on return the file the user is taken to have chosen.
    Prompts::SetHandler([&](const TPromptRequest &r) {
        questions << r;
        if (r.Input) {
            propose = *r.Input;
            *r.Input = f;
        }
        return TPromptResult::OK;
    });
    p->ScriptPasButtonClick();
    // The handler refers to locals of this test, so it is removed as soon as the click is done.
    Prompts::SetHandler({});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0).Kind, TPromptKind::OpenFile);
    EXPECT_EQ(propose, dossier.path());
    EXPECT_TRUE(questions.at(0).Text.startsWith(QStringLiteral("Script pas (*.pas)")));
    // The page may show the path with the platform's separators; it is brought back to forward
    // slashes for the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(p->ScriptPas()->text()), f);
    EXPECT_EQ(p->Memo()->text(), QStringLiteral("begin\nend.\n"));
    // The choice alone triggers the whole import, including the compile, with no click on the
    // refresh button.
    EXPECT_FALSE(p->Scripts().FieldByName(QStringLiteral("ilcode"))->IsNull());
}

TEST(FrDialogueType, TypeShownAsTextAndBack) {
    // These conversions are static, so no dossier is needed. Only 0 has a text; 1, -1 and a null
    // value all show as empty.
    const struct {
        QVariant valeur;
        const char *texte;
    } cas[] = {
        {QVariant(0), "1.-Script de transfert"}, {QVariant(1), ""}, {QVariant(-1), ""}, {QVariant(), ""}};
    for (const auto &c : cas)
        EXPECT_EQ(TFrDialogue::TypeEnTexte(c.valeur), QString::fromUtf8(c.texte))
            << c.valeur.toString().toStdString();
    EXPECT_EQ(TFrDialogue::TexteEnType(QStringLiteral("1.-Script de transfert")), 0);
    // A text that is not in the list gives -1, which in turn would be shown as empty.
    EXPECT_EQ(TFrDialogue::TexteEnType(QStringLiteral("2.-Autre")), -1);
}

TEST_F(FrDialogueTest, AUserWhoIsNoAdministratorSeesThePageReadOnlyAndTheDossierRefusesTheWrite) {
    // Set before the page is made, because the page decides on its read-only state from it.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    TScriptedPrompts prompts;
    TFrDialogue *p = Page(GuidDialogue(ScriptStocke));
    EXPECT_TRUE(p->Getreadonly());
    EXPECT_TRUE(p->Titre()->isReadOnly());
    EXPECT_FALSE(p->btactualise()->isEnabled());
    // Calling the handler directly bypasses the disabled button, and it must still refuse.
    EXPECT_THROW(p->btactualiseClick(), Exception);
    // Marked as modified so that the save has something to do and reaches the check, instead of
    // ending early on an unchanged page.
    p->SetModifiedByUser(true);
    EXPECT_FALSE(Sauver(p));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().at(0).Text,
              QStringLiteral("Seul un administrateur du dossier peut enregistrer un script d'exécution."));

    // a user of the dossier writing past the program, on his own login: refused until he is made
    // an administrator
    VelmorTest::DossierUser autre = VelmorTest::CreateDossierUser(DbName(), QStringLiteral("scripts"), {},
                                                                  false, QStringLiteral("SCRIPTS"));
    // A connection under the other user's own role, without any page: whatever refuses the write
    // now is the database.
    auto sienne = VelmorTest::UserConnection(DbName(), autre.role);
    try {
        sienne->ExecuteDirect(QStringLiteral("UPDATE scripts SET titre = 'détourné'"));
        ADD_FAILURE() << "the write went through";
    } catch (const Exception &e) {
        // The database gives the same sentence as the page, so the user reads one explanation
        // wherever the refusal comes from.
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Seul un administrateur du dossier peut enregistrer un script d'exécution.")));
    }
    // The same user is declared again, this time as an administrator. The connection opened before
    // is kept, so the next update shows that the new right applies without logging in again.
    VelmorTest::CreateDossierUser(DbName(), QStringLiteral("scripts"), {}, true, QStringLiteral("SCRIPTS"));
    sienne->ExecuteDirect(QStringLiteral("UPDATE scripts SET titre = 'Par l''administrateur'"));
    // The update has no condition and the table holds one record, so this reads exactly the row
    // that was changed.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT titre FROM scripts")), QStringLiteral("Par l'administrateur"));
}

} // namespace
