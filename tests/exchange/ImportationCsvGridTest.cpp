/*
 * Drives the window that imports a spreadsheet into the database by clicking its commands by name,
 * then reads back sheets, prompts and rows. The window works on the fixture's importer through a
 * pointer, so a field added to it beforehand is there for the run. Prompts and errors are caught
 * by scoped recorders that must exist before the click that raises them, while dialogs shown at
 * opening are answered from a timer. The last test checks frozen panes and needs no rows.
 */
#include "exchange/Kv7ImportationCsvGrid.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImporterCsv.h"
#include "exchange/Kv7ImporterCsvScript.h"
#include "exchange/Kv7SpreadSheet.h"
#include "kit/Kv7Progress.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "platform/workbook/Workbook.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

namespace {

class ImportationCsvGrid : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check Connect would still be tried.
        if (IsSkipped() || HasFatalFailure())
            return;
        db = Connect();
        // A script left in this table by an earlier test would bring up the chooser where the
        // opening test expects the editor at once.
        db->ExecuteDirect(QStringLiteral("DELETE FROM kvimportercsv"));
        imp.SetDatabase(db.get());
    }
    // The captions of the modal windows that show while the window opens, each closed at once
    // (the chooser answered with the script named, or cancelled when empty).
    QStringList Ouverture(bool ASetup, const QString &AScript = QString()) {
        QStringList vus;
        QTimer garde;
        // A modal dialog blocks the code that opened it but runs its own event loop, in which this
        // timer keeps firing; that is how the dialog gets answered from outside. With no modal
        // dialog open the cast gives null and the tick does nothing.
        QObject::connect(&garde, &QTimer::timeout, [&] {
            auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!w)
                return;
            vus << w->windowTitle();
            if (auto *liste = w->findChild<QListWidget *>(QStringLiteral("lstScripts"));
                liste && !AScript.isEmpty()) {
                // The name must match an entry exactly, so the caller has to store the script
                // first.
                liste->setCurrentItem(liste->findItems(AScript, Qt::MatchExactly).front());
                w->findChild<QPushButton *>(QStringLiteral("btOk"))->click();
            } else {
                w->reject();
            }
        });
        // Started before the window exists, so a dialog opened by the constructor or by show is
        // caught too. An interval of zero makes it fire whenever the event loop turns.
        garde.start(0);
        TFokv7ImportationCsvGrid fenetre(nullptr, &imp, ASetup);
        fenetre.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        garde.stop();
        return vus;
    }

    // Declared before imp and so destroyed after it, because imp holds the bare pointer given in
    // SetUp.
    std::unique_ptr<TKvPgDataBase> db;
    Tkv7ImporterCsv imp;
};

TEST_F(ImportationCsvGrid, WhatTheWindowOffersAtOpening) {
    const QString chooser = QStringLiteral("Choix d'script de paramètres");
    const QString editeur = QStringLiteral("Propriétés Importer csv Editor");
    // From a list or a document: nothing. From the tools command with nothing stored: the editor.
    EXPECT_EQ(Ouverture(false), QStringList());
    EXPECT_EQ(Ouverture(true), QStringList{editeur});
    // Something stored: the chooser; cancelled, the editor; a script chosen, nothing else.
    imp.SetTitre(QStringLiteral("Tarifs"));
    imp.Add(QStringLiteral("t"), QStringLiteral("c"), UpdKinds({Upd_Insert}))->Title = QStringLiteral("C");
    SauverImporterCsvBase(imp);
    // Emptied after saving, so the single field counted at the end must come from the stored
    // script and not from the Add above.
    imp.Clear();
    EXPECT_EQ(Ouverture(true), (QStringList{chooser, editeur}));
    EXPECT_EQ(Ouverture(true, QStringLiteral("Tarifs")), QStringList{chooser});
    EXPECT_EQ(imp.Fields().Count(), 1);
    EXPECT_EQ(imp.Database(), db.get());
}

TEST_F(ImportationCsvGrid, CommandsOfTheWindow) {
    TFokv7ImportationCsvGrid fenetre(nullptr, &imp, false);
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Importation à partir d'un fichier excel"));
    EXPECT_EQ(fenetre.size(), QSize(1008, 761));
    EXPECT_EQ(fenetre.Classeur()->ImporterCsv(), &imp);
    // "Exécuter" without a mapping says so.
    {
        TErreursEnregistrees erreurs;
        fenetre.Commande(QStringLiteral("btExecuter"))->Click();
        EXPECT_EQ(erreurs.Montres(),
                  QStringList{QStringLiteral("Aucune données sélectionées pour le remplissage")});
    }
    // "&Ouvrir" offers the workbook formats; a file that cannot be read leaves the document.
    QTemporaryDir dir;
    TWorkbook wb;
    wb.AddSheet(QStringLiteral("Clients")).SetCell(0, 0, QStringLiteral("CLI1"));
    wb.AddSheet(QStringLiteral("Tarifs")).SetCell(1, 1, 12.5);
    const QString fichier = dir.filePath(QStringLiteral("clients.ods"));
    wb.SaveToFile(fichier);
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        // The text queued here is the path that the file prompt returns.
        prompts.AddText(fichier);
        fenetre.Commande(QStringLiteral("btOuvrir"))->Click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::OpenFile);
        for (const char *ext : {"*.xlsx", "*.ods", "*.xls", "*.csv"})
            EXPECT_TRUE(prompts.Asked()[0].Text.contains(QLatin1String(ext))) << ext;
    }
    ASSERT_EQ(fenetre.Classeur()->SheetCount(), 2);
    EXPECT_EQ(fenetre.Classeur()->tabText(1), QStringLiteral("Tarifs"));
    EXPECT_EQ(fenetre.Classeur()->View(0)->Sheet().Text(0, 0), QStringLiteral("CLI1"));
    {
        TErreursEnregistrees erreurs;
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(dir.filePath(QStringLiteral("absent.xlsx")));
        fenetre.Commande(QStringLiteral("btOuvrir"))->Click();
        EXPECT_EQ(erreurs.Montres().size(), 1);
    }
    // Still the two sheets of clients.ods: a read that fails reports one error and must not
    // replace the document.
    EXPECT_EQ(fenetre.Classeur()->SheetCount(), 2);
    // A sheet of an existing caption is the existing one; sheets are added and removed.
    EXPECT_EQ(fenetre.Classeur()->AddSheet(QStringLiteral("tarifs")), fenetre.Classeur()->View(1));
    fenetre.Commande(QStringLiteral("btInsererFeuille"))->Click();
    EXPECT_EQ(fenetre.Classeur()->SheetCount(), 3);
    fenetre.Commande(QStringLiteral("btSupprimerFeuille"))->Click();
    EXPECT_EQ(fenetre.Classeur()->SheetCount(), 2);
    // Saved as another format, read back the same.
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(dir.filePath(QStringLiteral("copie")));
        fenetre.Commande(QStringLiteral("btEnregistrerSous"))->Click();
    }
    TWorkbook relu;
    relu.LoadFromFile(dir.filePath(QStringLiteral("copie.xlsx")));
    ASSERT_EQ(relu.SheetCount(), 2);
    // The value shows that Tarifs is still the second sheet after one was inserted and removed.
    // 12.5 is exact in binary, so plain equality holds. The name was given as "copie" without an
    // extension, and the file is found as copie.xlsx.
    EXPECT_EQ(relu.Sheet(1)->Value(1, 1).toDouble(), 12.5);
    // A new document has one empty sheet.
    fenetre.Commande(QStringLiteral("btNouveau"))->Click();
    EXPECT_EQ(fenetre.Classeur()->SheetCount(), 1);
    EXPECT_EQ(fenetre.Classeur()->ActiveSheet()->Sheet().RowCount(), 0);
}

TEST_F(ImportationCsvGrid, ARunDisablesTheCommands) {
    // Made anew so that rows of an earlier run do not enter the string compared at the end.
    ExecAdmin(QStringLiteral("DROP TABLE IF EXISTS fen_ligne; CREATE TABLE fen_ligne (nom text)"));
    imp.Add(QStringLiteral("fen_ligne"), QStringLiteral("nom"), UpdKinds({Upd_Insert}))->Title =
        QStringLiteral("Nom");
    TFokv7ImportationCsvGrid fenetre(nullptr, &imp, false);
    Tkv7SpreadSheetTableView *v = fenetre.Classeur()->ActiveSheet();
    v->Sheet().SetCell(0, 0, QStringLiteral("a"));
    v->Sheet().SetCell(1, 0, QStringLiteral("b"));
    // Without a mapping btExecuter reports an error instead of running, as the previous test
    // shows.
    v->MapperChamp(0);
    QList<bool> actives;
    // Called during the run as a row is handled: two rows times two commands give the four values
    // expected below.
    v->OnLigneTraitee = [&](TFormProgress &) {
        actives << fenetre.Commande(QStringLiteral("btExecuter"))->Enabled()
                << fenetre.Commande(QStringLiteral("btOuvrir"))->Enabled();
    };
    TScriptedPrompts prompts({TPromptResult::OK});
    fenetre.Commande(QStringLiteral("btExecuter"))->Click();
    EXPECT_EQ(actives, (QList<bool>{false, false, false, false}));
    // The run ends with its summary.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Importation terminée : 2 ligne(s) importée(s)."));
    EXPECT_TRUE(fenetre.Commande(QStringLiteral("btExecuter"))->Enabled());
    auto q = TKvPgSql::CreateRead(db.get(),
                                  QStringLiteral("SELECT string_agg(nom, ',' ORDER BY nom) FROM fen_ligne"));
    q->Execute();
    EXPECT_EQ(q->AsString(0, 0), QStringLiteral("a,b"));
}

} // namespace

// "Figer les volets" keeps the rows above and the columns left of the active cell in place while
// the sheet scrolls, follows the sheet on the free axis and a resized column; pressed again it
// frees them.
TEST_F(ImportationCsvGrid, FrozenPanesStayWhileTheSheetScrolls) {
    TFokv7ImportationCsvGrid fenetre(nullptr, &imp, false);
    fenetre.show();
    QCoreApplication::processEvents();
    Tkv7SpreadSheetTableView *v = fenetre.Classeur()->ActiveSheet();
    // Cells count from zero: rows 0 and 1 lie above (2, 1) and column 0 to its left, hence two
    // frozen rows and one frozen column.
    v->SetFocusedCell(2, 1);
    fenetre.Commande(QStringLiteral("btFigerVolets"))->Click();
    EXPECT_EQ(v->LignesFigees(), 2);
    EXPECT_EQ(v->ColonnesFigees(), 1);
    ASSERT_TRUE(v->VoletHaut() && v->VoletGauche() && v->VoletCoin());
    EXPECT_EQ(v->VoletHaut()->height(), v->rowHeight(0) + v->rowHeight(1));
    EXPECT_EQ(v->VoletGauche()->width(), v->columnWidth(0));
    EXPECT_EQ(v->VoletCoin()->size(), QSize(v->columnWidth(0), v->rowHeight(0) + v->rowHeight(1)));
    EXPECT_EQ(v->VoletCoin()->selectionModel(), v->selectionModel()) << "one selection for the sheet";

    // The left pane follows the sheet vertically and the top pane horizontally. On its other axis
    // each stays at 0, or the frozen rows and columns would scroll out of view.
    v->verticalScrollBar()->setValue(5);
    v->horizontalScrollBar()->setValue(3);
    EXPECT_EQ(v->VoletGauche()->verticalScrollBar()->value(), 5);
    EXPECT_EQ(v->VoletHaut()->horizontalScrollBar()->value(), 3);
    EXPECT_EQ(v->VoletHaut()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(v->VoletGauche()->horizontalScrollBar()->value(), 0);
    // A frozen cell made current does not scroll the sheet back.
    v->SetFocusedCell(0, 0);
    EXPECT_EQ(v->verticalScrollBar()->value(), 5);
    EXPECT_EQ(v->horizontalScrollBar()->value(), 3);

    // Resizing the frozen column in the sheet has to reach the left pane twice, in its own column
    // and in the width of the pane itself, or the pane would cut the column off or show a gap.
    v->setColumnWidth(0, 150);
    EXPECT_EQ(v->columnWidth(0), 150);
    EXPECT_EQ(v->VoletGauche()->columnWidth(0), 150);
    EXPECT_EQ(v->VoletGauche()->width(), 150);

    // The second click frees the panes and the accessors then give null, so a pane pointer fetched
    // earlier must not be reused after the command.
    fenetre.Commande(QStringLiteral("btFigerVolets"))->Click();
    EXPECT_EQ(v->LignesFigees(), 0);
    EXPECT_EQ(v->ColonnesFigees(), 0);
    EXPECT_EQ(v->VoletHaut(), nullptr);
    EXPECT_EQ(v->VoletCoin(), nullptr);
}
