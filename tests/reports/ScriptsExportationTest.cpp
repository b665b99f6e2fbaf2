// Export scripts: their parameter values written into the text, the managers of text models and
// of export scripts with their picker, and the parameter window that starts the export.
#include "reports/DataScriptListes.h"
#include "reports/FrKvEditExpData.h"
#include "reports/FrKvListeParamExpData.h"
#include "reports/ParametresScript.h"
#include "reports/RapportParametres.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7SynEdit.h"
#include "kit/KvEditeurText.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Writing values into the text

TEST(RemplacerParametreScript, AssignmentsAndPlaceholdersOfOneParameter) {
    struct Cas {
        const char *nom;
        // sql is the literal put in place of @@param inside queries; texte is the bare value
        // written after "PARAMSQL=param=".
        QString param, sql, texte;
        QStringList avant, apres;
    };
    const QString date = QStringLiteral("2024-03-01T00:00:00");
    const QString dateSql = QLatin1Char('\'') + date + QLatin1Char('\'');
    // A query runs from a line whose first word is SELECT up to the semicolon, possibly several
    // lines further, and placeholders are replaced only within it. Names are compared without
    // regard to case and as whole words: with DATE, "@@DATEFIN" must not become "'2024-01-01'FIN".
    // In the fourth row, param "x" finds " \tPARAMSQL=X=0", which comes back as "PARAMSQL=X=1"
    // without its leading blanks. The last row has no semicolon, and its query is still processed.
    const Cas cas[] = {
        {"the first assignment takes the text, the query the literal; a later assignment is left",
         QStringLiteral("DATEDEB"),
         dateSql,
         date,
         {QStringLiteral("PARAMSQL=DATEDEB="), QStringLiteral("SELECT * FROM doc"),
          QStringLiteral("WHERE date >= @@datedeb;"), QStringLiteral("paramsql=datedeb=ancienne")},
         {QStringLiteral("PARAMSQL=DATEDEB=") + date, QStringLiteral("SELECT * FROM doc"),
          QStringLiteral("WHERE date >= ") + dateSql + QLatin1Char(';'),
          QStringLiteral("paramsql=datedeb=ancienne")}},
        {"never assigned: the assignment goes first",
         QStringLiteral("X"),
         QStringLiteral("'v'"),
         QStringLiteral("v"),
         {QStringLiteral("SELECT a FROM t WHERE b = @@X;")},
         {QStringLiteral("PARAMSQL=X=v"), QStringLiteral("SELECT a FROM t WHERE b = 'v';")}},
        {"outside a query nothing changes",
         QStringLiteral("X"),
         QStringLiteral("'v'"),
         QStringLiteral("v"),
         {QStringLiteral("PARAMSQL=X="), QStringLiteral("TITRE=@@X"), QStringLiteral("SELECT a"),
          QStringLiteral("FROM t WHERE b = @@X;"), QStringLiteral("MESSAGE=@@X")},
         {QStringLiteral("PARAMSQL=X=v"), QStringLiteral("TITRE=@@X"), QStringLiteral("SELECT a"),
          QStringLiteral("FROM t WHERE b = 'v';"), QStringLiteral("MESSAGE=@@X")}},
        {"an indented lower-case select opens a query, SELECTION does not; blanks before the key",
         QStringLiteral("x"),
         QStringLiteral("1"),
         QStringLiteral("1"),
         {QStringLiteral("SELECTION @@X"), QStringLiteral("  select x FROM t WHERE y = @@x"),
          QStringLiteral("AND z = @@X"), QStringLiteral(";"), QStringLiteral(" \tPARAMSQL=X=0")},
         {QStringLiteral("SELECTION @@X"), QStringLiteral("  select x FROM t WHERE y = 1"),
          QStringLiteral("AND z = 1"), QStringLiteral(";"), QStringLiteral("PARAMSQL=X=1")}},
        {"an empty value",
         QStringLiteral("X"),
         QStringLiteral("NULL"),
         QString(),
         {QStringLiteral("PARAMSQL=X=ancien"), QStringLiteral("SELECT @@X;")},
         {QStringLiteral("PARAMSQL=X="), QStringLiteral("SELECT NULL;")}},
        {"DATE leaves DATEFIN and DATE_X alone, in assignments and in queries",
         QStringLiteral("DATE"),
         QStringLiteral("'2024-01-01'"),
         QStringLiteral("2024-01-01"),
         {QStringLiteral("PARAMSQL=DATEFIN="), QStringLiteral("PARAMSQL=DATE="),
          QStringLiteral(
              "SELECT * FROM t WHERE d BETWEEN @@DATE AND @@DATEFIN AND e = @@date_x OR f = @@date")},
         {QStringLiteral("PARAMSQL=DATEFIN="), QStringLiteral("PARAMSQL=DATE=2024-01-01"),
          QStringLiteral("SELECT * FROM t WHERE d BETWEEN '2024-01-01' AND @@DATEFIN AND e = @@date_x OR f = "
                         "'2024-01-01'")}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The function edits the list in place, so each row works on its own copy.
        QStringList lignes = c.avant;
        RemplacerParametreScript(lignes, c.param, c.sql, c.texte);
        EXPECT_EQ(lignes, c.apres) << lignes.join(QLatin1Char('|')).toStdString();
    }
}

// A value that would add a line to the script is refused and the text stays as it was.
TEST(RemplacerParametreScript, AValueWithALineBreakOrAControlCharacterIsRefused) {
    // Only the text value is bad here; the SQL literal passed with it is an ordinary one. Written
    // as it is, the first value would end the assignment at "PARAMSQL=CLIENT=a" and leave
    // "SQL=DELETE FROM t" as a script line of its own.
    for (const QString &valeur : {QStringLiteral("a\nSQL=DELETE FROM t"), QStringLiteral("a\rb"),
                                  QStringLiteral("a\tb"), QStringLiteral("a") + QChar(0x1B)}) {
        QStringList lignes{QStringLiteral("PARAMSQL=CLIENT="), QStringLiteral("SELECT @@CLIENT;")};
        const QStringList avant = lignes;
        try {
            RemplacerParametreScript(lignes, QStringLiteral("CLIENT"), QStringLiteral("'x'"), valeur);
            ADD_FAILURE() << "accepted " << valeur.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("La valeur du paramètre CLIENT ne peut contenir ni retour à la "
                                     "ligne ni caractère de contrôle."));
        }
        // The refusal has to come before the first change to the list, otherwise a half-replaced
        // script would be left behind.
        EXPECT_EQ(lignes, avant);
    }
}

// ---------------------------------------------------------------------------------------------
// Fixtures

const char *const kAppExp = "c5100000-0000-7000-8000-0000000000a1";
const char *const kClasseExp = "c5100000-0000-7000-8000-0000000000c1";
const char *const kScriptClients = "c5100000-0000-7000-8000-000000000101";
const char *const kScriptSimple = "c5100000-0000-7000-8000-000000000102";

TGUID GuidExp(const char *ATexte) {
    return TextToGuid(QString::fromLatin1(ATexte));
}

// Database fixture shared by the tests below: each starts from the same two scripts under fixed
// ids, so a test can name a script without looking it up.
class ScriptsExportation : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so this one
        // has to check for it before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        Remplir();
    }
    // Two scripts of one class, the first with two stored parameters.
    void Remplir() {
        // Rows are deleted before the ones they refer to (script, class, application) and inserted
        // in the reverse order, so this can also run in the middle of a test to put the scripts
        // back. The $s$ quoting takes the script text without doubling apostrophes. Some values
        // are chosen for later checks: the blanks around the output file, the apostrophe in C'01,
        // and the keys EXP001 and EXP002, which make EXP003 the next one under the format EXP###.
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM dra_exportdata; DELETE FROM exportdata;"
                "DELETE FROM catclasse WHERE id = '%2'; DELETE FROM catapplication WHERE id = '%1';"
                "INSERT INTO catapplication (id, categorie) VALUES ('%1', 'Transferts');"
                "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES ('%2', '%1', "
                "'Clients', 'EXP###');"
                "INSERT INTO exportdata (id, codeclass_id, cle, titre, fichier, contenu, blobdate, "
                " outputfile, corbeille, separateur) VALUES"
                " ('%3', '%2', 'EXP001', 'Clients du mois', '', $s$%5$s$, now(), "
                "  '  /srv/echange/clients.csv ', '/srv/corbeille', '|'),"
                " ('%4', '%2', 'EXP002', 'Sans paramètre', '', 'SELECT 1;', now(), '/srv/simple.csv', '', "
                "';');"
                "INSERT INTO listexportdata (codexport_id, param, typex, titre, valeur) VALUES"
                " ('%3', 'DATEDEB', 3, 'Depuis', '2024-01-01T00:00:00'),"
                " ('%3', 'CLIENT', 2, 'Client', 'C''01');")
                .arg(QLatin1String(kAppExp), QLatin1String(kClasseExp), QLatin1String(kScriptClients),
                     QLatin1String(kScriptSimple), TexteClients()));
    }
    void TearDown() override {
        // The hook is shared by the tests and holds a lambda that refers to the locals of the test
        // that set it, so it must not outlive that test.
        ExecuterEditeurModal() = nullptr;
        // db is not set when the base SetUp stopped early. The trigger goes before the function it
        // depends on, and IF EXISTS covers the tests that created neither.
        if (db)
            ExecAdmin(QStringLiteral("DROP TRIGGER IF EXISTS refus_exp ON exportdata;"
                                     "DROP FUNCTION IF EXISTS refus_exp();"));
        PgDossierTest::TearDown();
    }

    // DATEDEB has an assignment and a lower-case placeholder, while CLIENT has a placeholder but
    // no assignment, so an export has to add that line. The CRLF line ends show whether the text
    // is kept as it is by the editor and normalized by the export.
    static QString TexteClients() {
        return QStringLiteral("PARAMSQL=DATEDEB=\r\nTABLE=clients\r\nSELECT code FROM clients\r\n"
                              " WHERE datecreation >= @@datedeb AND code <> @@CLIENT;\r\n");
    }
    // First column of the first row. The marker for a missing row keeps it apart from a row whose
    // value is empty.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune ligne>") : q->AsString(0);
    }
    // A null is turned into a visible marker, so that it cannot be taken for an empty string.
    QString ValeurStockee(const char *AParam) {
        return Scalaire(
            QStringLiteral("SELECT coalesce(valeur, '<null>') FROM listexportdata WHERE codexport_id = "
                           "'%1' AND param = '%2'")
                .arg(QLatin1String(kScriptClients), QLatin1String(AParam)));
    }

    QTemporaryDir dir;
};

// The export-script manager with its reloads counted.
class TFrEditExpDataEssai : public TFrKvEditExpData {
public:
    using TFrKvEditExpData::TFrKvEditExpData;
    // The real reload still runs after the count, so the tests see both the number of reloads and
    // the refreshed tree.
    void Actualiser(const TGUID &AId) override {
        ++rechargements;
        TFrKvEditExpData::Actualiser(AId);
    }
    int rechargements = 0;
};

// Adds a displayed manager frame to the two scripts. The frame is created after the base SetUp has
// inserted them, so its tree already holds them when a test begins.
class EditeurScripts : public ScriptsExportation {
protected:
    void SetUp() override {
        ScriptsExportation::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = std::make_unique<TFrEditExpDataEssai>(nullptr);
        frame->FNoSaveLayoutForm = true;
        frame->resize(1000, 700);
        frame->CreateFrame();
        frame->show();
    }
    void TearDown() override {
        // The frame goes before the base TearDown, while the database fixture it works on is still
        // up.
        frame.reset();
        ScriptsExportation::TearDown();
    }
    // The assertion leaves this helper only, not the test, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE: without the wrapper a missing node would let the test go on with
    // the wrong script focused.
    void Focus(const char *AId) {
        TKvTreeNode *n = frame->Locate(GuidExp(AId));
        ASSERT_NE(n, nullptr);
        frame->TreeData()->SetFocusedNode(n);
    }
    // The first column of the nodes in visiting order, used to compare the tree before and after
    // an action.
    QStringList Titres() const {
        QStringList r;
        frame->TreeData()->ForEachNode([&](TKvTreeNode *n) { r << n->text(0); });
        return r;
    }

    std::unique_ptr<TFrEditExpDataEssai> frame;
};

// ---------------------------------------------------------------------------------------------
// Text manager

TEST_F(EditeurScripts, TheEditorOpensOnTheTextAndItsSavesReloadTheTreeOnceAfterItCloses) {
    ASSERT_NO_FATAL_FAILURE(Focus(kScriptClients));
    EXPECT_EQ(frame->Action(1)->text(), QStringLiteral("Modifier le texte"));
    EXPECT_EQ(frame->btEditer()->toolTip(), QStringLiteral("Modifier le texte dans l'éditeur"));

    // Closed without saving: nothing written, no reload.
    int ouvertures = 0;
    // Runs in place of the modal editor: the lambda plays the user, and its return is the closing
    // of the window. What it checks is therefore the state while the editor is open, and what
    // follows EditerCourant is the state after it closed.
    ExecuterEditeurModal() = [&](TKvEditeurText &w) {
        ++ouvertures;
        // The stream may already have been read to fill the editor, so it is rewound before its
        // first bytes are checked. The byte order mark belongs to the stream only: the editor's
        // text is compared without it.
        w.Stream()->seek(0);
        EXPECT_TRUE(w.Stream()->readAll().startsWith("\xEF\xBB\xBF"))
            << "the stream begins with its byte order mark";
        EXPECT_EQ(w.EditeurText()->text(), TexteClients());
        EXPECT_EQ(frame->Edite(), frame->ModeleCourant());
    };
    frame->EditerCourant();
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(frame->rechargements, 0);
    // Edite names the model during the edit alone; a value left behind would point at a model that
    // is no longer being edited.
    EXPECT_EQ(frame->Edite(), nullptr);

    // Two saves in one edit: each writes, the tree reloads once, after the editor, on the model.
    const QString nouveau =
        QStringLiteral("PARAMSQL=CLIENT=\nSELECT relname FROM pg_class WHERE relname = @@CLIENT;\n");
    // The new query reads pg_class, a catalog present in any PostgreSQL database, so it is
    // accepted without a test table. The first save is read back from inside the editor, which
    // shows that a save writes at once and does not wait for the window to close.
    ExecuterEditeurModal() = [&](TKvEditeurText &w) {
        w.EditeurText()->setText(QStringLiteral("SELECT 1;"));
        w.Enregistrer();
        EXPECT_EQ(Scalaire(QStringLiteral("SELECT contenu FROM exportdata WHERE id = '%1'")
                               .arg(QLatin1String(kScriptClients))),
                  QStringLiteral("SELECT 1;"));
        w.EditeurText()->setText(nouveau);
        w.Enregistrer();
        EXPECT_EQ(frame->rechargements, 0) << "no reload while the editor is open";
    };
    TScriptedPrompts prompts;
    frame->EditerCourant();
    // A query the server refuses would have raised a warning here, as the next test shows.
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(frame->rechargements, 1);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT contenu FROM exportdata WHERE id = '%1'")
                           .arg(QLatin1String(kScriptClients))),
              nouveau);
    // The script started with CLIENT and DATEDEB. The new text no longer mentions DATEDEB, so its
    // stored row must be gone.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT string_agg(param, ',' ORDER BY param) FROM listexportdata WHERE "
                                "codexport_id = '%1'")
                     .arg(QLatin1String(kScriptClients))),
        QStringLiteral("CLIENT"))
        << "the parameters read again from the text";
    // The reload may rebuild the nodes, so the focused model is looked up again and recognized by
    // its id, not by a pointer kept from before.
    ASSERT_NE(frame->ModeleCourant(), nullptr);
    EXPECT_EQ(frame->ModeleCourant()->Id, GuidExp(kScriptClients));
    EXPECT_EQ(frame->ModeleCourant()->Titre, QStringLiteral("Clients du mois")) << "the title kept";
}

TEST_F(EditeurScripts, ARefusedQueryWarnsAndKeepsTheTextAndTheFormerParameters) {
    ASSERT_NO_FATAL_FAILURE(Focus(kScriptClients));
    // Both the table and the parameter are new. The text is stored even though its query fails,
    // but AUTRE must not replace the former parameters.
    const QString texte = QStringLiteral("PARAMSQL=AUTRE=\nSELECT x FROM table_absente WHERE y = @@AUTRE;\n");
    ExecuterEditeurModal() = [&](TKvEditeurText &w) {
        w.EditeurText()->setText(texte);
        w.Enregistrer();
    };
    TScriptedPrompts prompts;
    frame->EditerCourant();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(
        QStringLiteral("Texte enregistré, mais une requête est à corriger :\n")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("table_absente")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT contenu FROM exportdata WHERE id = '%1'")
                           .arg(QLatin1String(kScriptClients))),
              texte);
    // The old pair is intact: the parameters are replaced only when the queries of the text are
    // accepted.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT string_agg(param, ',' ORDER BY param) FROM listexportdata WHERE "
                                "codexport_id = '%1'")
                     .arg(QLatin1String(kScriptClients))),
        QStringLiteral("CLIENT,DATEDEB"));
    // The save did happen, so the tree reloads as it does after a successful one.
    EXPECT_EQ(frame->rechargements, 1);
    ASSERT_NE(frame->ModeleCourant(), nullptr);
    EXPECT_EQ(frame->ModeleCourant()->Param.size(), 2u) << "the tree shows what the dossier holds";
}

TEST_F(EditeurScripts, AModelWhoseFolderIsGoneIsSavedInTheDossierOnly) {
    // The folder "parti" is never created inside the temporary directory, so a save to that path
    // could not succeed.
    const QString ailleurs = dir.filePath(QStringLiteral("parti/clients.scp"));
    db->ExecuteDirect(QStringLiteral("UPDATE exportdata SET fichier = '%1' WHERE id = '%2'")
                          .arg(ailleurs, QLatin1String(kScriptSimple)));
    // The row was changed behind the frame's back, so the tree has to be read again before the
    // script is focused.
    frame->Refresh();
    ASSERT_NO_FATAL_FAILURE(Focus(kScriptSimple));
    ExecuterEditeurModal() = [&](TKvEditeurText &w) {
        EXPECT_EQ(w.windowTitle(), ailleurs) << "the file's name is shown";
        w.EditeurText()->setText(QStringLiteral("SELECT 2;"));
        w.Enregistrer();
    };
    TScriptedPrompts prompts;
    frame->EditerCourant();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ailleurs));
    // The file name stays in the row although no file was written. In PostgreSQL a null on either
    // side would make the whole concatenation null, so this also shows that both columns hold a
    // value.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT contenu || ' ' || fichier FROM exportdata WHERE id = '%1'")
                           .arg(QLatin1String(kScriptSimple))),
              QStringLiteral("SELECT 2; ") + ailleurs);
}

TEST_F(EditeurScripts, NouveauCreatesASavedModelAndOpensItUnlessTheDossierRefusesIt) {
    ASSERT_NO_FATAL_FAILURE(Focus(kScriptSimple));
    // The menu is opened first so that its actions are checked in the state the user would see.
    frame->PopupActions()->popup(QPoint(0, 0));
    EXPECT_EQ(frame->PopupActions()->actions().first(), frame->mnNouveau());
    EXPECT_TRUE(frame->mnNouveau()->isEnabled());
    frame->PopupActions()->hide();

    // Refused: the error reaches the user, the tree stays as it was.
    ExecAdmin(QStringLiteral(
        "CREATE FUNCTION refus_exp() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'Création de scripts suspendue'; END$$;"
        "CREATE TRIGGER refus_exp BEFORE INSERT ON exportdata FOR EACH ROW EXECUTE FUNCTION refus_exp();"));
    // Taken once the trigger is in place and before the first attempt, so it serves both checks:
    // same titles after the refusal, one more after the creation.
    const QStringList avant = Titres();
    int ouvertures = 0;
    ExecuterEditeurModal() = [&](TKvEditeurText &) { ++ouvertures; };
    {
        // Collects the errors reported to the user in this block, so the refused insert can be
        // examined instead of ending the test.
        TErreursEnregistrees erreurs;
        frame->mnNouveau()->trigger();
        ASSERT_EQ(erreurs.Rapports.size(), 1);
        EXPECT_TRUE(erreurs.Rapports[0].Message.contains(QStringLiteral("Création de scripts suspendue")));
        EXPECT_TRUE(erreurs.Rapports[0].Montre);
    }
    EXPECT_EQ(Titres(), avant);
    EXPECT_EQ(ouvertures, 0);

    // Dropping the trigger is enough to let inserts through; the function itself is removed by
    // TearDown.
    ExecAdmin(QStringLiteral("DROP TRIGGER refus_exp ON exportdata;"));
    frame->mnNouveau()->trigger();
    // The counter was still 0 after the refusal, so this one opening belongs to the successful
    // creation.
    EXPECT_EQ(ouvertures, 1);
    ASSERT_NE(frame->ModeleCourant(), nullptr);
    EXPECT_EQ(frame->ModeleCourant()->Titre, QStringLiteral("Nouveau"));
    EXPECT_EQ(frame->ModeleCourant()->Cle, QStringLiteral("EXP003")) << "the class's next key";
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT cle FROM exportdata WHERE titre = 'Nouveau'")),
              QStringLiteral("EXP003"));
    EXPECT_EQ(Titres().size(), avant.size() + 1);
}

// ---------------------------------------------------------------------------------------------
// Export settings

TEST_F(EditeurScripts, TheSettingsAreShownAndReachTheModelWhenItIsSaved) {
    ASSERT_NO_FATAL_FAILURE(Focus(kScriptClients));
    // The editor shows the stored text with its blanks; they are removed when the export task is
    // built, not here.
    EXPECT_EQ(frame->edSortie()->text(), QStringLiteral("  /srv/echange/clients.csv "));
    EXPECT_EQ(frame->edCorbeille()->text(), QStringLiteral("/srv/corbeille"));
    EXPECT_EQ(frame->edSeparateur()->text(), QStringLiteral("|"));
    EXPECT_EQ(frame->edSeparateur()->maxLength(), 1);
    // isVisibleTo tells whether the field itself was hidden, whatever the state of the windows
    // around the frame.
    EXPECT_FALSE(frame->CBCatFacture()->isVisibleTo(frame.get()));

    // The chooser proposes the current file under the script's filter.
    {
        // The scripted answers play the file chooser: OK, then the path it returns. Without them
        // the click would have no file to put in the editor.
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(dir.filePath(QStringLiteral("sortie.rar")));
        frame->btSortie()->click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::SaveFile);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Fichiers csv (*.csv);;Archives rar (*.rar);;Tous les fichiers (*.*)"));
    }
    EXPECT_EQ(frame->edSortie()->text(), dir.filePath(QStringLiteral("sortie.rar")));
    frame->edCorbeille()->setText(QString());
    frame->edSeparateur()->setText(QString());
    ASSERT_TRUE(frame->EnregistrerCourant());
    // The three columns are joined with "#" to be checked in one read: the path, an empty
    // corbeille, then the semicolon put in for the emptied separator.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT outputfile || '#' || corbeille || '#' || separateur FROM exportdata "
                                "WHERE id = '%1'")
                     .arg(QLatin1String(kScriptClients))),
        dir.filePath(QStringLiteral("sortie.rar")) + QStringLiteral("##;"))
        << "an empty separator is stored as ;";
    // The default goes into the stored row only; the field is not rewritten while the user is in
    // it.
    EXPECT_EQ(frame->edSeparateur()->text(), QString()) << "the editor is left as typed";
}

TEST_F(ScriptsExportation, ThePickerIsReadOnlyAndRunsTheScriptThroughItsParameterWindow) {
    TFrKvChoixExpData choix(nullptr);
    choix.FNoSaveLayoutForm = true;
    choix.CreateFrame();
    choix.show();
    TKvTreeNode *n = choix.Locate(GuidExp(kScriptClients));
    ASSERT_NE(n, nullptr);
    choix.TreeData()->SetFocusedNode(n);
    EXPECT_TRUE(choix.EnModeChoix());
    EXPECT_TRUE(choix.edSortie()->isReadOnly());
    EXPECT_FALSE(choix.btSortie()->isVisible());
    EXPECT_TRUE(choix.edCorbeille()->isReadOnly());
    EXPECT_TRUE(choix.edSeparateur()->isReadOnly());
    EXPECT_EQ(choix.edSortie()->text(), QStringLiteral("  /srv/echange/clients.csv "));

    // "Exécuter" opens the parameter window of the focused script, modally.
    QString titre;
    QSize taille;
    // The click below blocks until the parameter window closes, so the window has to be examined
    // from inside its own event loop. A timer at 0 fires on each turn of that loop until the
    // window is visible, then stops, copies the caption and size and cancels. The values are
    // compared after the click returns, and stay unset if no window appeared.
    QTimer fermer;
    QObject::connect(&fermer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<TFoKvListeParamExpData *>(w); f && f->isVisible()) {
                fermer.stop();
                titre = f->windowTitle();
                taille = f->size();
                f->SetModalResult(mrCancel);
            }
    });
    fermer.start(0);
    choix.btEditer()->click();
    EXPECT_EQ(titre, QStringLiteral("Paramètres du script d'exportation : Clients du mois"));
    EXPECT_EQ(taille, QSize(580, 440));
}

TEST_F(ScriptsExportation, AScriptThatIsGoneOpensNoWindow) {
    try {
        // An id that Remplir does not insert, as when a script is deleted after a menu or list
        // kept its id.
        ExecuterScript(GuidExp("c5100000-0000-7000-8000-000000000999"));
        ADD_FAILURE() << "a window opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le modèle demandé n'existe plus")))
            << e.Message().toStdString();
    }
}

TEST_F(ScriptsExportation, TheManagerWindowsCarryTheirCaptionsSizesAndFrames) {
    struct Cas {
        // Borrowed from the unique_ptr variables below, which must outlive the loop.
        TFoBase *fenetre;
        const char *titre;
        bool choix;
    };
    std::unique_ptr<TFoBase> edition(TFoBase::Create<TFoKvEditExpData>(nullptr, nullptr, false));
    std::unique_ptr<TFoBase> choix(TFoBase::Create<TFoKvChoixExpData>(nullptr, nullptr, false));
    for (const Cas &c : {Cas{edition.get(), "Construction des scripts d'exportation", false},
                         Cas{choix.get(), "Choix d'un script d'exportation", true}}) {
        SCOPED_TRACE(c.titre);
        EXPECT_EQ(c.fenetre->windowTitle(), QString::fromUtf8(c.titre));
        EXPECT_EQ(c.fenetre->size(), QSize(1200, 720));
        // The picker's frame derives from the manager's, so this cast succeeds for both windows;
        // the second cast further down is what tells them apart.
        auto *f = dynamic_cast<TFrKvEditExpData *>(c.fenetre->Frame());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->EnModeChoix(), c.choix);
        EXPECT_EQ(dynamic_cast<TFrKvChoixExpData *>(f) != nullptr, c.choix);
        EXPECT_NE(f->Locate(GuidExp(kScriptClients)), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Parameter window

class TFrParamExpEssai : public TFrKvListeParamExpData {
public:
    using TFrKvListeParamExpData::TFrKvListeParamExpData;
    // Tasks are recorded here instead of being run, so the tests can read what would be exported.
    std::vector<TExportTache> taches;
    // Set to false, it plays an export already in progress: the task is refused and not recorded.
    bool demarre = true;

protected:
    bool LancerExport(const TExportTache &ATache) override {
        if (demarre)
            taches.push_back(ATache);
        return demarre;
    }
};

class FenetreParametres : public ScriptsExportation {
protected:
    // The script's id is given before CreateFrame, so that the parameters and their editors are
    // ready when the frame is returned. The caller owns the frame.
    std::unique_ptr<TFrParamExpEssai> Ouvrir(const char *AId) {
        auto f = std::make_unique<TFrParamExpEssai>(nullptr);
        f->FNoSaveLayoutForm = true;
        f->InfoParams()->SetId(GuidExp(AId));
        f->CreateFrame();
        return f;
    }
};

TEST_F(FenetreParametres, ValiderHandsTheTaskOverAndStoresTheValuesForNextTime) {
    auto f = Ouvrir(kScriptClients);
    EXPECT_TRUE(f->GParams()->Visible());
    ASSERT_EQ(f->Params()->Count(), 2);
    // The stored type 3 gives DATEDEB a date editor; the cast fails if another kind of editor was
    // built.
    auto *debut = dynamic_cast<TKvDateTimeEdit *>(f->Params()->Param(0).Editeur.data());
    ASSERT_NE(debut, nullptr);
    // Goes through the path of a user's choice, so the new date replaces the stored 2024-01-01.
    debut->ChoisirParUtilisateur(DateTime::EncodeDate(2024, 3, 1));

    TScriptedPrompts prompts;
    f->BoutonOk();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_FALSE(f->InfoParams()->flgError);
    ASSERT_EQ(f->taches.size(), 1u);
    const TExportTache &t = f->taches[0];
    EXPECT_EQ(t.Titre, QStringLiteral("Clients du mois"));
    // CLIENT had no assignment, so one is added at the top with the bare value C'01, while the
    // query receives the literal with its apostrophe doubled, 'C''01'. DATEDEB fills its existing
    // line, and the CRLF line ends have become plain line feeds.
    EXPECT_EQ(t.Script,
              QStringLiteral("PARAMSQL=CLIENT=C'01\nPARAMSQL=DATEDEB=2024-03-01T00:00:00\nTABLE=clients\n"
                             "SELECT code FROM clients\n WHERE datecreation >= '2024-03-01T00:00:00' AND "
                             "code <> 'C''01';\n"));
    EXPECT_EQ(t.Sortie, QStringLiteral("/srv/echange/clients.csv"));
    EXPECT_EQ(t.Separateur, QLatin1Char('|'));
    EXPECT_EQ(ValeurStockee("DATEDEB"), QStringLiteral("2024-03-01T00:00:00"));

    // A second window reads the dossier afresh, so the date it shows comes from the stored row and
    // not from the first window.
    auto suivante = Ouvrir(kScriptClients);
    EXPECT_EQ(suivante->Params()->GetValStr(0), QStringLiteral("2024-03-01T00:00:00"));
}

TEST_F(FenetreParametres, WhatKeepsTheWindowOpen) {
    struct Cas {
        const char *nom;
        // An empty string means that the row changes nothing. In the last row PostgreSQL's E''
        // syntax turns the \n into a real line break inside the stored value.
        const char *sql; // run before the window opens
        bool demarre;
        QString avis; // the warning shown, or empty for an error through the sink
        QString erreur;
    };
    const Cas cas[] = {
        {"no output file", "UPDATE exportdata SET outputfile = '   '", true,
         QStringLiteral("Le fichier résultat n'est pas défini pour ce script"), QString()},
        {"an export already runs", "", false, QStringLiteral("Une exportation de données est déjà en cours."),
         QString()},
        {"a value that would add a line",
         "UPDATE listexportdata SET valeur = E'x\\nSQL=DELETE FROM clients' WHERE param = 'CLIENT'", true,
         QString(),
         QStringLiteral("La valeur du paramètre CLIENT ne peut contenir ni retour à la ligne ni caractère de "
                        "contrôle.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The update has to come before Ouvrir, which loads the script and its parameters.
        if (*c.sql)
            db->ExecuteDirect(QString::fromUtf8(c.sql));
        auto f = Ouvrir(kScriptClients);
        f->demarre = c.demarre;
        TScriptedPrompts prompts;
        TErreursEnregistrees erreurs;
        f->BoutonOk();
        // BoutonOk reports its refusal through flgError and not by a return value; no task may
        // have been handed over in any of the cases.
        EXPECT_TRUE(f->InfoParams()->flgError) << "the window stays";
        EXPECT_TRUE(f->taches.empty());
        if (!c.avis.isEmpty()) {
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
            EXPECT_EQ(prompts.Asked()[0].Text, c.avis);
        } else {
            ASSERT_EQ(erreurs.Rapports.size(), 1);
            EXPECT_EQ(erreurs.Rapports[0].Message, c.erreur);
        }
        // Without this, the blank output file of the first row would still be there and its
        // warning would hide the later cases.
        Remplir(); // the scripts as they were
    }
}

TEST_F(FenetreParametres, AScriptWithoutParametersShowsNoGroupAndExportsAtOnce) {
    auto f = Ouvrir(kScriptSimple);
    EXPECT_FALSE(f->GParams()->Visible());
    TScriptedPrompts prompts;
    f->BoutonOk();
    EXPECT_FALSE(f->InfoParams()->flgError);
    ASSERT_EQ(f->taches.size(), 1u);
    // The stored text has no line end; the task's script gets one after its last line.
    EXPECT_EQ(f->taches[0].Script, QStringLiteral("SELECT 1;\n"));
    EXPECT_EQ(f->taches[0].Separateur, QLatin1Char(';'));
}

} // namespace
