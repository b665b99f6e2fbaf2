/*
 * Exercises the window that edits CSV import scripts: first its free functions on mode strings and
 * lookups, then the widget itself on a PostgreSQL test database. The fixture ties a connection, an
 * importer and the window together; edits go to the window's grid, and EcrireImporter carries them
 * to the importer. Modal dialogs block their caller, so a test queues its answer with EdChamps or
 * EdChoisir just before the call that opens one. A mode is a string of digits, one position per
 * role, where 1 is checked, 0 unchecked and 2 grey.
 */
#include "exchange/Kv7ImporterCsvEditor.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImporterCsv.h"
#include "exchange/Kv7ImporterCsvScript.h"
#include "kit/Kv7SynEdit.h"
#include "platform/Exception.h"
#include "platform/editors/CheckListBox.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgTest.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace ImporterCsvEditeur;

TEST(ImporterCsvEditeurTexte, ModesAndLookups) {
    EXPECT_EQ(ModeDepuisRoles(UpdKinds({Upd_Insert, Upd_Key})), QStringLiteral("100010"));
    struct {
        const char *mode;
        TUpdateKInds roles;
        const char *texte;
    } const cas[] = {
        {"100010", UpdKinds({Upd_Insert, Upd_Key}), "Inserer,Clée"},
        {"21001", UpdKinds({Upd_Update, Upd_Key}), "Modifier,Clée"}, // grey is no role, the sixth missing
        {"000001", UpdKinds({Upd_Proc}), "Proc"},
        {"", 0, ""},
    };
    for (const auto &k : cas) {
        // Digits are read by position: "21001" gives Update from digit 1 and Key from digit 4,
        // whatever its length. An empty mode gives no role and an empty text.
        EXPECT_EQ(RolesDepuisMode(QString::fromUtf8(k.mode)), k.roles) << k.mode;
        EXPECT_EQ(TexteMode(QString::fromUtf8(k.mode)), QString::fromUtf8(k.texte)) << k.mode;
    }
    EXPECT_EQ(
        SqlDeReference(QStringLiteral("100000"), QStringLiteral("article"), QStringLiteral("codearticle")),
        QStringLiteral("select id from article where codearticle = :ref"));
    // A locate row, a row without roles or without its reference column gets none.
    EXPECT_EQ(SqlDeReference(QStringLiteral("101000"), QStringLiteral("article"), QStringLiteral("c")),
              QString());
    EXPECT_EQ(SqlDeReference(QStringLiteral("000000"), QStringLiteral("article"), QStringLiteral("c")),
              QString());
    EXPECT_EQ(SqlDeReference(QStringLiteral("100000"), QStringLiteral("article"), QString()), QString());
}

// Answers the next modal dialog when it shows.
void EdRepondre(std::function<void(QDialog &)> AReponse) {
    // The call that opens a modal dialog returns after it is closed, so the answer must be queued
    // first. The zero timer fires inside the dialog's own event loop. AReponse is copied because
    // EdRepondre has returned by then.
    QTimer::singleShot(0, [AReponse] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        AReponse(*dlg);
    });
}

// The choice dialog: the option to check, or -1 for "Annuler"; its caption kept.
void EdChoisir(int AOption, QString *ACaption = nullptr) {
    // ACaption is copied as a pointer and written when the dialog shows, so the caller's string
    // must still exist then.
    EdRepondre([=](QDialog &d) {
        if (ACaption)
            *ACaption = d.windowTitle();
        if (AOption < 0)
            return d.findChild<QPushButton *>(QStringLiteral("btAnnuler"))->click();
        d.findChild<QRadioButton *>(QStringLiteral("rbOption%1").arg(AOption))->setChecked(true);
        d.findChild<QPushButton *>(QStringLiteral("btOk"))->click();
    });
}

// The columns dialog: the roles to check (indexes) and the columns to uncheck.
void EdChamps(std::vector<int> ARoles, QStringList ASans = {}, QString *ACaption = nullptr) {
    EdRepondre([=](QDialog &d) {
        if (ACaption)
            *ACaption = d.windowTitle();
        // Roles are checked on top of the dialog's starting state, while columns start out checked
        // and are taken away by caption; an empty ASans therefore keeps the whole table.
        auto *roles = d.findChild<TKvCheckListBox *>(QStringLiteral("lstRoles"));
        auto *champs = d.findChild<TKvCheckListBox *>(QStringLiteral("lstChamps"));
        for (int r : ARoles)
            roles->Check(r, true);
        for (int i = 0; i < champs->Count(); ++i)
            if (ASans.contains(champs->Caption(i)))
                champs->Check(i, false);
        d.findChild<QPushButton *>(QStringLiteral("btOk"))->click();
    });
}

class ImporterCsvEditor : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be tested here before connecting.
        if (IsSkipped() || HasFatalFailure())
            return;
        db = Connect();
        // Rebuilding the table fixes its columns as code, article and prix. Stored scripts are
        // deleted because SavingLoadingAndClosing counts them from zero.
        ExecAdmin(QStringLiteral(R"sql(
SET client_min_messages = warning;
DROP TABLE IF EXISTS ed_tarif;
CREATE TABLE ed_tarif (code serial PRIMARY KEY, article text, prix numeric);
DELETE FROM kvimportercsv;
)sql"));
        imp.SetDatabase(db.get());
        ed = std::make_unique<TFoKv7ImporterCsvEditor>();
        ed->SetImporterCsv(&imp);
    }
    QStringList Lignes() {
        QStringList out;
        for (int r = 0; r < ed->RowCount(); ++r)
            out << ed->Cellule(r, TFoKv7ImporterCsvEditor::colMode).toString() + u' ' +
                       ed->Cellule(r, TFoKv7ImporterCsvEditor::colTable).toString() + u'.' +
                       ed->Cellule(r, TFoKv7ImporterCsvEditor::colChamps).toString();
        return out;
    }
    // Gives the message of the Exception that f throws, or a null string when it throws nothing.
    // Types not derived from Exception pass through.
    QString Erreur(const std::function<void()> &f) {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // Members are destroyed in reverse order: the window goes before the importer it points to,
    // and the importer before its connection. Keep them declared in this order.
    std::unique_ptr<TKvPgDataBase> db;
    Tkv7ImporterCsv imp;
    std::unique_ptr<TFoKv7ImporterCsvEditor> ed;
};

TEST_F(ImporterCsvEditor, AddingColumnsOfATable) {
    ASSERT_TRUE(ed->TablesConnues().contains(QStringLiteral("ed_tarif")));
    QString caption;
    EdChamps({0, 4}, {QStringLiteral("code")}, &caption);
    ed->AjouterColonnes(QStringLiteral("ed_tarif"));
    EXPECT_EQ(caption, QStringLiteral("Choix des Champs pour ed_tarif"));
    // The same columns with the same roles again (the table written in other case): nothing.
    EdChamps({0, 4});
    // article and prix are matched without regard to case and skipped. code was unchecked the
    // first time, so it arrives now as row 2, with the table name as typed here.
    ed->AjouterColonnes(QStringLiteral("ED_TARIF"));
    // Other roles: new rows. No role at all: nothing.
    EdChamps({1}, {QStringLiteral("code"), QStringLiteral("prix")});
    ed->AjouterColonnes(QStringLiteral("ed_tarif"));
    EdChamps({});
    ed->AjouterColonnes(QStringLiteral("ed_tarif"));
    EXPECT_EQ(
        Lignes(),
        (QStringList{QStringLiteral("100010 ed_tarif.article"), QStringLiteral("100010 ed_tarif.prix"),
                     QStringLiteral("100010 ED_TARIF.code"), QStringLiteral("010000 ed_tarif.article")}));
    EXPECT_EQ(ed->Cellule(3, TFoKv7ImporterCsvEditor::colTitre).toString(), QStringLiteral("article"));
    // The focus goes to the first row added.
    EXPECT_EQ(ed->Grille()->FocusedRecordIndex(), 3);
    EXPECT_EQ(ed->findChild<QLineEdit *>(QStringLiteral("edChamps"))->text(), QStringLiteral("article"));
}

TEST_F(ImporterCsvEditor, ModesOfOneAndSeveralRows) {
    ed->EdTitre()->setText(QStringLiteral("Tarifs"));
    EdChamps({0, 1});
    ed->AjouterColonnes(QStringLiteral("ed_tarif"));
    // One row: the check list's states become its mode, the procedure role dropped.
    ed->SelectionnerLignes({1});
    // Rows 0 to 2 are code, article and prix, in mode 110000. The check list has five states for
    // those six digits, so the toggle below leaves row 1 with a mode of five.
    EXPECT_EQ(ed->EtatsMode(), QStringLiteral("11000"));
    ed->BasculerMode(4);
    EXPECT_EQ(ed->Cellule(1, TFoKv7ImporterCsvEditor::colMode).toString(), QStringLiteral("11001"));
    // Several rows that differ: grey items keep each row's digit, the others are written.
    ed->SelectionnerLignes({0, 1});
    // Digit 4 is 0 in row 0 (110000) and 1 in row 1 (11001), so it turns grey; the four digits
    // before it agree.
    EXPECT_EQ(ed->EtatsMode(), QStringLiteral("11002"));
    EXPECT_FALSE(ed->findChild<QLineEdit *>(QStringLiteral("edTitreChamp"))->isEnabled());
    // State 1 goes from 1 to 0, which makes the states 10002. Under the grey digit row 0 keeps its
    // 0 and row 1 its 1, and both come back with six digits. Row 2 is not selected and stays as it
    // was.
    ed->BasculerMode(1);
    EXPECT_EQ(ed->Cellule(0, TFoKv7ImporterCsvEditor::colMode).toString(), QStringLiteral("100000"));
    EXPECT_EQ(ed->Cellule(1, TFoKv7ImporterCsvEditor::colMode).toString(), QStringLiteral("100010"));
    EXPECT_EQ(ed->Cellule(2, TFoKv7ImporterCsvEditor::colMode).toString(), QStringLiteral("110000"));
    // A row whose roles were all unchecked cannot be written.
    ed->SelectionnerLignes({2});
    ed->BasculerMode(0);
    ed->BasculerMode(1);
    // Rows are written in order, and row 2, now without a role, stops the writing with an
    // exception.
    EXPECT_EQ(Erreur([&] { ed->EcrireImporter(); }), QStringLiteral("Update Kind vide"));
    // The rows before it were written.
    EXPECT_EQ(imp.Fields().Count(), 2);
    ed->SetCellule(2, TFoKv7ImporterCsvEditor::colMode, QStringLiteral("000100"));
    EXPECT_EQ(ed->EtatsMode(), QStringLiteral("00010"));
    ed->EdTitre()->clear();
    // Row 2 has a role again, so the empty title is what stops the writing this time.
    EXPECT_EQ(Erreur([&] { ed->EcrireImporter(); }), QStringLiteral("Titre du script manquant..."));
}

TEST_F(ImporterCsvEditor, LookupsOfReferences) {
    ed->EdTitre()->setText(QStringLiteral("Tarifs"));
    EdChamps({0}, {QStringLiteral("code")});
    ed->AjouterColonnes(QStringLiteral("ed_tarif"));
    // Row 1 becomes a locate row, so the same reference shows both outcomes below: a select for
    // row 0, nothing for row 1.
    ed->SetCellule(1, TFoKv7ImporterCsvEditor::colMode, QStringLiteral("001000"));
    for (int r : {0, 1}) {
        ed->SetCellule(r, TFoKv7ImporterCsvEditor::colRefTable, QStringLiteral("article"));
        ed->SetCellule(r, TFoKv7ImporterCsvEditor::colRefChamps, QStringLiteral("codearticle"));
    }
    EXPECT_EQ(ed->Cellule(0, TFoKv7ImporterCsvEditor::colSql).toString(),
              QStringLiteral("select id from article where codearticle = :ref"));
    EXPECT_EQ(ed->Cellule(1, TFoKv7ImporterCsvEditor::colSql).toString(), QString());
    // The detail pane's reference rewrites the focused row's lookup too.
    ed->SelectionnerLignes({0});
    ed->findChild<QComboBox *>(QStringLiteral("cbRefChamp"))->setEditText(QStringLiteral("code"));
    EXPECT_EQ(ed->Cellule(0, TFoKv7ImporterCsvEditor::colSql).toString(),
              QStringLiteral("select id from article where code = :ref"));
    // A lookup emptied by hand is generated when the grid is written, except for the locate.
    ed->SetCellule(0, TFoKv7ImporterCsvEditor::colSql, QString());
    // Row 0 is an Insert with an empty lookup, so writing rebuilds it from article and code. Row 1
    // passes on its reference column without a lookup.
    ed->EcrireImporter();
    ASSERT_EQ(imp.Fields().Count(), 2);
    EXPECT_EQ(imp.Fields()[0]->Sql, QStringLiteral("select id from article where code = :ref"));
    EXPECT_EQ(imp.Fields()[0]->RefTable, QStringLiteral("article"));
    EXPECT_EQ(imp.Fields()[1]->Sql, QString());
    EXPECT_EQ(imp.Fields()[1]->Reference, QStringLiteral("codearticle"));
}

TEST_F(ImporterCsvEditor, GeneratingTheProcedureFields) {
    // The parameters :art and :prix become rows under the table name Sql, with digit 5, the
    // procedure role. A second run finds them there and adds nothing.
    ed->EdProcSql()->setText(
        QStringLiteral("SELECT count(*) FROM ed_tarif WHERE article = :art AND prix > :prix"));
    ed->GenererColonnes();
    ed->GenererColonnes();
    EXPECT_EQ(Lignes(), (QStringList{QStringLiteral("000001 Sql.art"), QStringLiteral("000001 Sql.prix")}));
    // A statement the server refuses leaves the grid as it was.
    ed->EdProcSql()->setText(QStringLiteral("SELECT FROM nulle_part WHERE x = :x"));
    EXPECT_THROW(ed->GenererColonnes(), EKvPostgreSQLError);
    EXPECT_EQ(ed->RowCount(), 2);
}

TEST_F(ImporterCsvEditor, SavingLoadingAndClosing) {
    EXPECT_FALSE(ed->Modifie());
    // Nothing to save yet.
    ed->EdTitre()->setText(QStringLiteral("Tarifs"));
    // A title alone is not a script. The refusal comes before the choice dialog, which is why no
    // answer is queued here.
    EXPECT_EQ(Erreur([&] { ed->Enregistrer(); }),
              QStringLiteral("Impossible d'enregistrer un script Vide..."));
    EdChamps({0}, {QStringLiteral("code")});
    ed->AjouterColonnes(QStringLiteral("ed_tarif"));
    EXPECT_TRUE(ed->Modifie());

    // "Annuler" in the choice dialog: nothing saved, still modified.
    QString caption;
    EdChoisir(-1, &caption);
    EXPECT_FALSE(ed->Enregistrer());
    EXPECT_EQ(caption, QStringLiteral("Sauvegarde du script"));
    EXPECT_TRUE(ed->Modifie());
    auto compte = [&] {
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT count(*) FROM kvimportercsv"));
        q->Execute();
        return q->AsInt32(0, 0);
    };
    EXPECT_EQ(compte(), 0);

    // In the dossier, then on disk (the extension added).
    EdChoisir(0);
    EXPECT_TRUE(ed->Enregistrer());
    EXPECT_EQ(compte(), 1);
    EXPECT_FALSE(ed->Modifie());
    QTemporaryDir dir;
    {
        // After option 1 the file name is asked through the prompts, not through a dialog that the
        // timer answers, so the scripted OK and text must be in place before Enregistrer. The name
        // tarifs becomes tarifs.pim.
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(dir.filePath(QStringLiteral("tarifs")));
        EdChoisir(1);
        EXPECT_TRUE(ed->Enregistrer());
        EXPECT_EQ(prompts.Asked()[0].Caption,
                  QStringLiteral("Sauver les paramètres importation des données dans un fichier"));
    }
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("tarifs.pim"))));

    // "Effacer" empties the importer and the window; loading from the disk brings it back.
    ed->Effacer();
    EXPECT_EQ(imp.Fields().Count(), 0);
    EXPECT_EQ(ed->RowCount(), 0);
    EXPECT_FALSE(ed->Modifie());
    EdChoisir(-1);
    ed->Charger();
    EXPECT_EQ(ed->RowCount(), 0);
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(dir.filePath(QStringLiteral("tarifs.pim")));
        EdChoisir(1, &caption);
        ed->Charger();
        EXPECT_EQ(caption, QStringLiteral("Chargement du script"));
    }
    EXPECT_EQ(Lignes(), (QStringList{QStringLiteral("100000 ed_tarif.article"),
                                     QStringLiteral("100000 ed_tarif.prix")}));
    EXPECT_EQ(ed->EdTitre()->text(), QStringLiteral("Tarifs"));
    // Loading replaces the content but must leave the importer on its connection.
    EXPECT_EQ(imp.Database(), db.get());

    // Closing with a modified content asks; Cancel keeps the window, No closes it.
    ed->show();
    ed->SetCellule(0, TFoKv7ImporterCsvEditor::colTitre, QStringLiteral("Article"));
    {
        // Answers are used in order, Cancel for the first reject and No for the second; the count
        // of 2 shows that the second reject asked again.
        TScriptedPrompts prompts({TPromptResult::Cancel, TPromptResult::No});
        ed->reject();
        EXPECT_TRUE(ed->isVisible());
        ed->reject();
        EXPECT_FALSE(ed->isVisible());
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous enregistrer les modifications?"));
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNoCancel);
    }
    // The importer was not changed by the edit that was not saved.
    EXPECT_EQ(imp.Fields()[0]->Title, QStringLiteral("article"));
}

} // namespace
