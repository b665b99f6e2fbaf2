// The Pascal script editor and debugger, offscreen: runs driven by the keys a user presses while a
// run is paused (each key arrives inside the paused run's event loop), breakpoints with
// conditions, the state panel, languages, files and closing.

#include "reports/FrScriptPascal.h"

#include "framework/FoBase.h"
#include "kit/KvScriptPascal.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/Fakes.h"

#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexer.h>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Lines (1-based):  a routine (3 to 6) called three times from a loop (10), then line 11.
const QString ScriptAjouts = QStringLiteral("var i, total: Integer;\n"         // 1
                                            "procedure Ajouter(n: Integer);\n" // 2
                                            "begin\n"                          // 3
                                            "  total := total + n;\n"          // 4
                                            "  total := total + 1;\n"          // 5
                                            "end;\n"                           // 6
                                            "begin\n"                          // 7
                                            "  total := 0;\n"                  // 8
                                            "  for i := 1 to 3 do\n"           // 9
                                            "    Ajouter(i);\n"                // 10
                                            "  total := total * 2;\n"          // 11
                                            "  if total < 0 then\n"            // 12
                                            "    total := -1;\n"               // 13
                                            "end.");                           // 14

// A key press as data, so a table row can list the presses of a whole run. With the modifiers
// defaulting to none, a plain key needs only its code.
struct TTouche {
    int Key;
    Qt::KeyboardModifiers Mods = Qt::NoModifier;
};
// In the runs below F9 starts or continues, F7 steps into a call, F8 steps over it, Shift+F8 runs
// to the return and Ctrl+F2 stops.
const TTouche F9{Qt::Key_F9};
const TTouche F7{Qt::Key_F7};
const TTouche F8{Qt::Key_F8};
const TTouche ShiftF8{Qt::Key_F8, Qt::ShiftModifier};
const TTouche CtrlF2{Qt::Key_F2, Qt::ControlModifier};

// The window owns the frame, so frame is valid only while fenetre is not null. fenetre is a
// QPointer because a test may close the window and have it destroyed before TearDown.
class FrScriptPascalTest : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre = TFoBase::Create<TFoScriptPascal>(nullptr, nullptr, false);
        fenetre->show();
        frame = dynamic_cast<TFrScriptPascal *>(fenetre->GetFrame());
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so this also serves a window that is already gone.
        // The events still queued are then handled before the next test.
        delete fenetre.data();
        QCoreApplication::processEvents();
    }

    void Texte(const QString &ATexte) { frame->CodeWindow()->setText(ATexte); }
    static void Presser(QWidget *AWidget, const TTouche &ATouche) {
        QTest::keyClick(AWidget, Qt::Key(ATouche.Key), ATouche.Mods);
    }

    // Runs with AStart, then at each pause presses the next key (inside the paused run's loop);
    // answers the lines it paused on. A pause with no key left stops the run.
    QList<int> Executer(const TTouche &AStart, QList<TTouche> ATouches) {
        QList<int> arrets;
        // Called from inside the run at each pause. It holds arrets and ATouches by reference,
        // hence the reset to null below: a later run would otherwise write to lists that no longer
        // exist.
        frame->OnArret = [&, this](int ALigne) {
            arrets << ALigne;
            const TTouche t = ATouches.isEmpty() ? CtrlF2 : ATouches.takeFirst();
            // A guard against a run that never ends: the 51st pause stops it directly instead of
            // pressing another key.
            if (arrets.size() > 50)
                return frame->StopScriptBClick();
            // Pressed from a zero timer so that the key arrives after this hook has returned, when
            // the paused run's loop is handling events.
            QTimer::singleShot(0, frame, [this, t] { Presser(frame->CodeWindow(), t); });
        };
        // Returns only when the run is over, since the pauses are waited out inside the key press;
        // arrets is complete from here.
        Presser(frame->CodeWindow(), AStart);
        frame->OnArret = nullptr;
        EXPECT_FALSE(frame->ScriptRunning());
        return arrets;
    }
    // The variable stays readable in the engine after the run has ended or been stopped, which
    // lets a test see how far the script went.
    int64_t Total() { return frame->Moteur().fsScript().Variable(QStringLiteral("total")).ToInt(); }

    TErreursEnregistrees erreurs;
    QPointer<TFoBase> fenetre;
    TFrScriptPascal *frame = nullptr;
};

TEST_F(FrScriptPascalTest, RunsAndStepsStopWhereTheKeysLeadThem) {
    struct Cas {
        const char *nom;
        QList<int> pointsArret; // 1-based
        QString condition;      // of the first breakpoint
        TTouche debut;
        QList<TTouche> touches;
        QList<int> arrets;
        int64_t total;
    };
    const Cas cas[] = {
        {"no breakpoint: to the end", {}, {}, F9, {}, {}, 18},
        {"a breakpoint in the loop stops at each pass", {10}, {}, F9, {F9, F9, F9}, {10, 10, 10}, 18},
        {"its condition stops only when True", {10}, QStringLiteral("i = 2"), F9, {F9}, {10}, 18},
        {"a condition of another type never stops", {10}, QStringLiteral("i"), F9, {}, {}, 18},
        {"nor one that does not compile", {10}, QStringLiteral("inconnu = 1"), F9, {}, {}, 18},
        {"step over a call stops on the next line of the loop, then after it",
         {10},
         {},
         F9,
         {F8, F8, F8, F9},
         {10, 10, 10, 11},
         18},
        {"step into enters the routine", {10}, {}, F9, {F7, F7, F9, F9, F9}, {10, 4, 5, 10, 10}, 18},
        {"step over in the routine goes on in the caller after the return",
         {5},
         {},
         F9,
         {F8, F9, F9, F9},
         {5, 10, 5, 5},
         18},
        {"step return stops on the first line of the caller",
         {4},
         {},
         F9,
         {ShiftF8, F9, F9, F9},
         {4, 10, 4, 4},
         18},
        {"step into from the start stops on the first statement", {}, {}, F7, {F8, CtrlF2}, {8, 9}, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Texte(ScriptAjouts);
        for (int l : c.pointsArret)
            frame->BasculerPointArret(l - 1);
        // Comes after the breakpoint is placed, since the condition belongs to it.
        if (!c.condition.isEmpty())
            frame->SetCondition(c.pointsArret.first() - 1, c.condition);
        EXPECT_EQ(Executer(c.debut, c.touches), c.arrets);
        EXPECT_EQ(Total(), c.total);
        // Holds for the conditions of the wrong type or that do not compile too: they never stop
        // the run and leave no message.
        EXPECT_TRUE(frame->Messages().isEmpty()) << frame->Messages().toStdString();
        // Toggling a second time removes the breakpoints. The window serves all the rows, so one
        // left behind would add stops to the next row.
        for (int l : c.pointsArret)
            frame->BasculerPointArret(l - 1);
        EXPECT_FALSE(frame->APointsArret());
    }
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(FrScriptPascalTest, RunToTheCursorStopsOnceAndItsBreakpointIsGoneReachedOrNot) {
    Texte(ScriptAjouts);
    frame->CodeWindow()->setCursorPosition(10, 2); // line 11
    EXPECT_EQ(Executer(TTouche{Qt::Key_F4}, {F9}), QList<int>{11});
    EXPECT_FALSE(frame->APointsArret());

    frame->CodeWindow()->setCursorPosition(12, 4); // line 13, never run
    EXPECT_EQ(Executer(TTouche{Qt::Key_F4}, {}), QList<int>{});
    EXPECT_FALSE(frame->APointsArret());
    EXPECT_EQ(Total(), 18);

    // a breakpoint of the user's on the line stays
    frame->BasculerPointArret(10);
    frame->CodeWindow()->setCursorPosition(10, 0);
    EXPECT_EQ(Executer(TTouche{Qt::Key_F4}, {F9}), QList<int>{11});
    EXPECT_TRUE(frame->APointArret(10));
}

TEST_F(FrScriptPascalTest, APauseShowsItsLineValuesAndStateAndStopEndsTheRun) {
    Texte(ScriptAjouts);
    frame->BasculerPointArret(4); // line 5, inside the routine
    frame->AjouterSuivi(QStringLiteral("total"));
    frame->AjouterSuivi(QStringLiteral("n + 100"));
    bool vu = false;
    // The checks sit in the hook because the pause exists only while it runs; after Presser
    // returns the run has ended.
    frame->OnArret = [&](int) {
        vu = true;
        EXPECT_TRUE(frame->ScriptStopped());
        EXPECT_EQ(frame->CodeWindow()->ActiveLine(), 4);
        EXPECT_EQ(frame->CodeWindow()->LigneCurseur(), 4);
        EXPECT_EQ(frame->ValeursSuivis(), (QStringList{QStringLiteral("1"), QStringLiteral("101")}));
        EXPECT_EQ(frame->Evaluer(QStringLiteral("n * 2")), QStringLiteral("2"));
        // An expression that does not compile answers some text, not an empty result.
        EXPECT_EQ(frame->Evaluer(QStringLiteral("n +")).isEmpty(), false);
        // executable lines marked at the first stop: the statements, not "begin" or a declaration
        EXPECT_TRUE(frame->CodeWindow()->EstMarqueeExecutable(3));
        EXPECT_TRUE(frame->CodeWindow()->EstMarqueeExecutable(9));
        EXPECT_FALSE(frame->CodeWindow()->EstMarqueeExecutable(0));
        EXPECT_FALSE(frame->CodeWindow()->EstMarqueeExecutable(6));
        // paused: neither lamp, the run button usable (F9 continues)
        EXPECT_FALSE(frame->LampeVerte());
        EXPECT_FALSE(frame->LampeRouge());
        EXPECT_TRUE(frame->RunScriptB()->Enabled());
        // Without this key the run would stay paused and the Presser call below would never
        // return.
        QTimer::singleShot(0, frame, [this] { Presser(frame->CodeWindow(), CtrlF2); });
    };
    Presser(frame->CodeWindow(), F9);
    // Shows that the hook ran; without a pause the expectations inside it would be skipped in
    // silence.
    EXPECT_TRUE(vu);
    EXPECT_TRUE(frame->Terminated());
    EXPECT_FALSE(frame->ScriptRunning());
    EXPECT_EQ(Total(), 1) << "stopped before line 5 of the first call";
    EXPECT_EQ(frame->CodeWindow()->ActiveLine(), -1);
    EXPECT_FALSE(frame->LampeRouge());
    // The watches are blank once nothing is running, although total can still be read from the
    // engine.
    EXPECT_EQ(frame->ValeursSuivis(), (QStringList{QString(), QString()}));
    EXPECT_TRUE(frame->StatusBar()->PanelText(3).startsWith(QStringLiteral("T= ")));
    EXPECT_EQ(frame->PassagesEnCours(), 1) << "stopped while paused: it does not run again";
}

TEST_F(FrScriptPascalTest, ErrorsLightTheRedLampAndAnEmptyProgramNeverRuns) {
    struct Cas {
        const char *nom;
        QString langage, texte;
        QString debutMessage;
        // Tells the two kinds of error apart: 0 when the program never started, 1 when it failed
        // while running.
        int passagesEnCours;
        bool rouge;
        // Messages count lines from 1 and the cursor from 0, so an error "à 2:" puts the cursor on
        // 1.
        int ligneCurseur; // 0-based, -1 unchecked
    } const cas[] = {
        {"an empty program compiles and finishes without running", QStringLiteral("PascalScript"),
         QStringLiteral("begin\n\nend."), QString(), 0, false, -1},
        {"a compile error", QStringLiteral("PascalScript"), QStringLiteral("begin\n  x := 1;\nend."),
         QStringLiteral("Erreur de script à 2:"), 0, true, 1},
        {"a run error", QStringLiteral("PascalScript"),
         QStringLiteral("var a, b: Integer;\nbegin\n  b := 0;\n  a := 1 div b;\nend."),
         QStringLiteral("Erreur de script à 4:"), 1, true, 3},
        {"another language", QStringLiteral("C++Script"), QStringLiteral("{\n}"),
         QStringLiteral("Langage de script non pris en charge : C++Script"), 0, true, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each row gets a new window, because the beep count, the lamp and the language would
        // carry over from the row before. SetUp also replaces frame, which is dangling as soon as
        // the window is deleted.
        delete fenetre.data();
        SetUp();
        // Only the row with another language goes through the selector, which asks before clearing
        // the text; the scripted Yes has to be in place when LancbClick runs.
        if (c.langage != frame->Langage()) {
            TScriptedPrompts prompts({TPromptResult::Yes});
            frame->Language()->SetItemIndex(int(TFrScriptPascal::Langages().indexOf(c.langage)));
            frame->LancbClick();
        }
        Texte(c.texte);
        Presser(frame->CodeWindow(), F9);
        EXPECT_EQ(frame->PassagesEnCours(), c.passagesEnCours);
        EXPECT_EQ(frame->LampeRouge(), c.rouge);
        EXPECT_EQ(frame->Bips(), c.rouge ? 1 : 0);
        EXPECT_FALSE(frame->LampeVerte());
        EXPECT_TRUE(frame->RunScriptB()->Enabled());
        EXPECT_TRUE(frame->StatusBar()->PanelText(3).startsWith(QStringLiteral("T= ")));
        if (c.debutMessage.isEmpty()) {
            EXPECT_TRUE(frame->Messages().isEmpty()) << frame->Messages().toStdString();
        } else {
            // Compared by its start only, so the column and the wording that follow are left open.
            EXPECT_TRUE(frame->Messages().startsWith(c.debutMessage)) << frame->Messages().toStdString();
        }
        if (c.ligneCurseur >= 0) {
            EXPECT_EQ(frame->CodeWindow()->LigneCurseur(), c.ligneCurseur);
        }
    }
}

TEST_F(FrScriptPascalTest, ChoosingAnotherLanguageAsksFirst) {
    Texte(QStringLiteral("begin\n  ShowMessage('a');\nend."));
    {
        TScriptedPrompts prompts({TPromptResult::No});
        // Setting the index and then calling the handler stands for a user's choice in the list.
        frame->Language()->SetItemIndex(3); // JScript
        frame->LancbClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral("Tout le code sera effacé. Voulez-vous continuer ?"));
        EXPECT_EQ(frame->Langage(), QStringLiteral("PascalScript"));
        // After No the selector itself must go back to the old language, or it would show one that
        // the editor is not using.
        EXPECT_EQ(frame->Language()->Text(), QStringLiteral("PascalScript"));
        EXPECT_TRUE(frame->CodeWindow()->text().contains(QStringLiteral("ShowMessage")));
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    frame->Language()->SetItemIndex(3);
    frame->LancbClick();
    EXPECT_EQ(frame->Langage(), QStringLiteral("JScript"));
    EXPECT_TRUE(frame->CodeWindow()->text().isEmpty());
    // The clearing counts as a change by the user, as typing does.
    EXPECT_TRUE(frame->ModifiedByUser());
    EXPECT_EQ(TFrScriptPascal::ExtensionLangage(frame->Langage()), QStringLiteral("js"));
}

TEST_F(FrScriptPascalTest, ValidatingNewTextWithTheSaveDialogCancelledKeepsTheWindow) {
    EXPECT_FALSE(frame->ModifiedByUser()) << "the empty program is not the user's";
    QTest::keyClicks(frame->CodeWindow(), QStringLiteral("x"));
    EXPECT_TRUE(frame->ModifiedByUser());
    {
        TScriptedPrompts prompts({TPromptResult::Cancel});
        frame->BoutonOk();
        // This flag is how the frame reports that validation did not go through, here because no
        // file was chosen.
        EXPECT_TRUE(frame->InfoParams()->flgError);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().at(0).Kind, TPromptKind::SaveFile);
    }
    {
        // closing: Yes to saving, then the file chooser cancelled
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::Cancel});
        // The two answers are used in order, the question about saving and then the file chooser.
        // Cancelling the second one must cancel the close as well.
        fenetre->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompts.Asked().size(), 2);
        ASSERT_FALSE(fenetre.isNull());
        EXPECT_TRUE(fenetre->isVisible());
    }
    // saved once, Valider writes to the same file without asking
    QTemporaryDir d;
    // Given without an extension; the frame adds ".pas", that of the current language.
    const QString f = d.filePath(QStringLiteral("essai"));
    // One answer for the two saves that follow: the count of questions, still 1 at the end, shows
    // that the second save did not ask.
    TScriptedPrompts prompts({TPromptResult::OK});
    prompts.AddText(f);
    ASSERT_TRUE(frame->SaveScriptBClick());
    EXPECT_EQ(frame->Fichier(), f + QStringLiteral(".pas"));
    // Changes the text after the first save, so the comparison with the file below holds only if
    // BoutonOk wrote it again.
    QTest::keyClicks(frame->CodeWindow(), QStringLiteral("y"));
    frame->BoutonOk();
    EXPECT_FALSE(frame->InfoParams()->flgError);
    EXPECT_EQ(prompts.Asked().size(), 1);
    QFile lu(frame->Fichier());
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lu.readAll()), frame->CodeWindow()->text());
}

TEST_F(FrScriptPascalTest, OpeningAFileAddsItsFolderToTheIncludePath) {
    QTemporaryDir d1, d2;
    // Both files have the same name, so only the folders tell them apart in the include path and
    // the status bar.
    for (QTemporaryDir *d : {&d1, &d2}) {
        QFile f(d->filePath(QStringLiteral("s.pas")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("begin\nend.\n");
    }
    // The two openings take the answers and the paths in the order they were added.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
    prompts.AddText(d1.filePath(QStringLiteral("s.pas")));
    prompts.AddText(d2.filePath(QStringLiteral("s.pas")));
    frame->OpenScriptBClick();
    frame->OpenScriptBClick();
    EXPECT_TRUE(prompts.Asked().at(0).Text.startsWith(QStringLiteral("Fichiers Pascal (*.pas)")));
    EXPECT_EQ(frame->CodeWindow()->text(), QStringLiteral("begin\nend.\n"));
    EXPECT_FALSE(frame->ModifiedByUser());
    // The second opening adds its folder after the first one and does not replace it, while the
    // status bar shows only the last file.
    EXPECT_EQ(frame->Moteur().fsScript().IncludePath(), (QStringList{d1.path(), d2.path()}));
    EXPECT_EQ(frame->StatusBar()->PanelText(1), d2.filePath(QStringLiteral("s.pas")));
}

TEST_F(FrScriptPascalTest, ClosingWhilePausedStopsTheRunThenCloses) {
    Texte(ScriptAjouts);
    frame->BasculerPointArret(9);
    // Clears the mark so that closing does not stop to ask about saving.
    frame->SetModifiedByUser(false);
    // The close comes from inside the paused run, with the frame's own code still on the call
    // stack. The window is the timer's context, so the timer is dropped if the window goes first.
    frame->OnArret = [&](int) { QTimer::singleShot(0, fenetre.data(), [this] { fenetre->close(); }); };
    Presser(frame->CodeWindow(), F9);
    EXPECT_TRUE(frame->Terminated());
    EXPECT_FALSE(fenetre.isNull()) << "not while the run unwinds";
    QCoreApplication::processEvents();
    // The DeferredDelete events are sent explicitly so that a deletion scheduled by the close
    // takes place before the check. Either outcome is accepted, a destroyed window or a hidden
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre.isNull() || !fenetre->isVisible());
}

TEST_F(FrScriptPascalTest, TreesShowWhatTheEngineOffersAndDropIntoTheText) {
    EXPECT_TRUE(frame->DescriptionConstruite());
    QTreeWidget *fonctions = frame->Arbre(0);
    ASSERT_EQ(fonctions->topLevelItemCount(), 1);
    QTreeWidgetItem *racine = fonctions->topLevelItem(0);
    EXPECT_EQ(racine->text(0), QStringLiteral("Fonctions"));
    QTreeWidgetItem *velmor = nullptr;
    // Looked up by its text, so the test does not depend on the order of the groups.
    for (int k = 0; k < racine->childCount(); ++k)
        if (racine->child(k)->text(0) == QLatin1String("Velmor7"))
            velmor = racine->child(k);
    ASSERT_NE(velmor, nullptr);
    QStringList textes;
    for (int k = 0; k < velmor->childCount(); ++k)
        textes << velmor->child(k)->text(0);
    EXPECT_TRUE(textes.contains(QStringLiteral("Initvalue()")));
    EXPECT_TRUE(textes.contains(
        QStringLiteral("LoadFromFile(var Astrings: TStrings; FileName: String; AcodePage: String)")));
    EXPECT_TRUE(velmor->isExpanded());
    // the same names are proposed as they are typed, whatever the case
    QsciAbstractAPIs *apis = frame->CodeWindow()->lexer()->apis();
    ASSERT_NE(apis, nullptr);
    QStringList proposes;
    // Typed in lower case on purpose: "loadfr" must still find LoadFromFile. The second query
    // checks that an unknown prefix proposes nothing, so the list is really filtered.
    apis->updateAutoCompletionList({QStringLiteral("loadfr")}, proposes);
    EXPECT_TRUE(proposes.contains(QStringLiteral("LoadFromFile"))) << proposes.join(u',').toStdString();
    proposes.clear();
    apis->updateAutoCompletionList({QStringLiteral("zzq")}, proposes);
    EXPECT_TRUE(proposes.isEmpty());

    EXPECT_EQ(frame->Arbre(1)->topLevelItemCount(), 0) << "filled when first shown";
    // Changing the page is what fills the second tree, which keeps a single root like the first.
    frame->TreeData()->setCurrentIndex(1);
    ASSERT_EQ(frame->Arbre(1)->topLevelItemCount(), 1);
    bool sheet = false;
    for (int k = 0; k < frame->Arbre(1)->topLevelItem(0)->childCount(); ++k)
        sheet = sheet || frame->Arbre(1)->topLevelItem(0)->child(k)->text(0) == QLatin1String("TKvSheet");
    EXPECT_TRUE(sheet);

    // a double click inserts the node at the caret; a drag of two nodes drops them one per line
    Texte(QString());
    // Also cleared before the drop below, so that the final check shows the drop itself marking
    // the text as changed.
    frame->SetModifiedByUser(false);
    fonctions->setCurrentItem(velmor->child(textes.indexOf(QStringLiteral("Initvalue()"))));
    frame->TreeDblClick(fonctions);
    EXPECT_EQ(frame->CodeWindow()->text(), QStringLiteral("Initvalue()"));
    // The node made current above is still selected and could otherwise join the two chosen for
    // the drag.
    fonctions->clearSelection();
    velmor->child(0)->setSelected(true);
    velmor->child(1)->setSelected(true);
    // Starting the drag fills DragObject with the selected nodes; the drop then reads that object
    // and not the tree.
    ASSERT_TRUE(frame->TreeStartDrag(fonctions));
    frame->CodeWindow()->setText(QString());
    frame->SetModifiedByUser(false);
    frame->DeposerTextes(*frame->DragObject());
    EXPECT_EQ(frame->CodeWindow()->text(),
              velmor->child(0)->text(0) + QLatin1Char('\n') + velmor->child(1)->text(0));
    EXPECT_TRUE(frame->ModifiedByUser());
}

TEST_F(FrScriptPascalTest, TheEvaluationDialogShowsTheSelectionsValue) {
    Texte(QStringLiteral("var x: Integer;\nbegin\n  x := 6 * 7;\nend."));
    // Run to its end first: the evaluation reads the value the engine keeps, 6 * 7 = 42.
    Presser(frame->CodeWindow(), F9);
    // Line index 2, from column 2 to 3, is the single letter after the indent.
    frame->CodeWindow()->setSelection(2, 2, 2, 3); // "x"
    QString vu;
    // Stands in for the modal execution of the dialog, which would wait for a user. The result is
    // read while the dialog exists, then the dialog is reported as accepted.
    frame->ExecuterDialogue = [&](QDialog &d) {
        vu = d.findChild<QPlainTextEdit *>(QStringLiteral("Resultat"))->toPlainText();
        return int(QDialog::Accepted);
    };
    QTest::keyClick(frame->CodeWindow(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(vu, QStringLiteral("42"));
    // The selection is still on x, and this key adds it to the watches.
    QTest::keyClick(frame->CodeWindow(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(frame->Suivis(), QStringList{QStringLiteral("x")});
}

TEST_F(FrScriptPascalTest, FullScreenAndResetOfTheWindowSettings) {
    ASSERT_NE(frame->FullScreenB(), nullptr);
    // The handler reads the state of the button, so SetDown comes first. Down takes the window out
    // of the MDI area as a normal one, up makes it an MDI child again.
    frame->FullScreenB()->SetDown(true);
    frame->btFullScreenClick();
    EXPECT_EQ(fenetre->FormStyle(), fsNormal);
    frame->FullScreenB()->SetDown(false);
    frame->btFullScreenClick();
    EXPECT_EQ(fenetre->FormStyle(), fsMDIChild);

    TScriptedPrompts prompts({TPromptResult::No});
    frame->ResetBClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().at(0).Text,
              QStringLiteral("Voulez-vous effacer les paramètres de la fenêtre?"));
    // After No, no reload of the window is requested.
    EXPECT_FALSE(fenetre->ReloadForm());
}

} // namespace
