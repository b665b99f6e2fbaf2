// The plain-text editor window: caption, loading, the save hook, the closing question and the
// status bar.

#include "kit/Kv7SynEdit.h"
#include "kit/KvEditeurText.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct EditeurTextFixture : ::testing::Test {
    // The modal hook is shared by the whole program. A test's lambda captures its local variables,
    // so it must not stay installed once the test is over.
    void TearDown() override { ExecuterEditeurModal() = nullptr; }
};

TEST_F(EditeurTextFixture, OpenedOnAFileOrOnNothing) {
    TKvEditeurText *vide = OuvrirEditeurTexte(QString());
    EXPECT_EQ(vide->windowTitle(), QStringLiteral("Editeur de text"));
    EXPECT_TRUE(vide->EditeurText()->text().isEmpty());
    EXPECT_FALSE(vide->Modifie());
    // The window frees itself when it is closed. This test never closes it, hence the explicit
    // delete.
    EXPECT_TRUE(vide->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(vide->EditeurText()->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(vide->EditeurText()->font().pointSize(), 12);
    delete vide;

    QTemporaryDir dir;
    const QString chemin = dir.filePath(QStringLiteral("export.err"));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte order mark must not reach the text, and C3 A9 must be read as one é. The final e is
    // written \x65 because a plain e after \xA9 would be taken as another hexadecimal digit. The
    // line ending stays CRLF.
    f.write("\xEF\xBB\xBFligne rejet\xC3\xA9\x65\r\n");
    f.close();
    TKvEditeurText *w = OuvrirEditeurTexte(chemin);
    EXPECT_EQ(w->windowTitle(), chemin);
    EXPECT_EQ(w->EditeurText()->text(), QStringLiteral("ligne rejetée\r\n"));
    EXPECT_FALSE(w->Modifie());
    EXPECT_EQ(w->Panel(2)->text(), QString());
    delete w;

    // A missing file raises an error instead of opening an empty window under its name.
    EXPECT_THROW(OuvrirEditeurTexte(dir.filePath(QStringLiteral("absent.txt"))), std::exception);
}

TEST_F(EditeurTextFixture, ClosingAModifiedDocumentAsksAndYesRunsTheHookOnce) {
    QBuffer flux;
    flux.setData("SELECT 1");
    ASSERT_TRUE(flux.open(QIODevice::ReadOnly));
    int ecritures = 0;
    QString ecrit;
    const auto hook = [&](Tkv7SynEdit &e) {
        ++ecritures;
        ecrit = e.text();
    };
    struct Cas {
        TPromptResult reponse;
        bool ferme;
        // Number of hook calls expected: Cancel keeps the window and No drops the changes, both
        // without a call; Yes calls the hook once and then closes.
        int ecritures;
    } cas[] = {
        {TPromptResult::Cancel, false, 0}, {TPromptResult::No, true, 0}, {TPromptResult::Yes, true, 1}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(int(c.reponse));
        ecritures = 0;
        // Takes the place of the modal loop: the function receives the prepared window, plays the
        // user's part and returns, so nothing blocks.
        ExecuterEditeurModal() = [&](TKvEditeurText &w) {
            w.show();
            EXPECT_EQ(w.windowTitle(), QStringLiteral("liste.sql"));
            EXPECT_EQ(w.EditeurText()->text(), QStringLiteral("SELECT 1"));
            w.EditeurText()->append(QStringLiteral(" FROM t"));
            EXPECT_EQ(w.Panel(2)->text(), QStringLiteral("Document modifié"));
            TScriptedPrompts prompts({c.reponse});
            EXPECT_EQ(w.close(), c.ferme);
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Text,
                      QStringLiteral("Voulez-vous enregistrer le document :\nliste.sql?"));
            // Only a successful save clears the modified mark; after No the window is gone but the
            // document still counts as modified.
            EXPECT_EQ(w.Modifie(), c.reponse != TPromptResult::Yes);
            EXPECT_EQ(w.EditeurText()->text(), QStringLiteral("SELECT 1 FROM t"));
            EXPECT_EQ(w.isVisible(), !c.ferme);
        };
        // The same buffer serves all three rounds and is not rewound here, so each call has to
        // load it from its start.
        EditerTexteModal(&flux, hook, QStringLiteral("liste.sql"), 0, 0);
        EXPECT_EQ(ecritures, c.ecritures);
    }
    // Not reset between rounds, since the Yes round is the only one that fills it.
    EXPECT_EQ(ecrit, QStringLiteral("SELECT 1 FROM t"));
    EXPECT_EQ(flux.data(), QByteArray("SELECT 1")) << "the window writes nothing itself";
}

TEST_F(EditeurTextFixture, AFailingHookKeepsTheDocumentModifiedAndTheWindowOpen) {
    TKvEditeurText w;
    w.SetOnSaveDoc([](Tkv7SynEdit &) { throw std::runtime_error("refus du serveur"); });
    w.ChargerTexte(QStringLiteral("a"));
    w.EditeurText()->append(QStringLiteral("b"));
    // Called directly, the save lets the hook's exception through, and the modified mark stays
    // because the hook never returned normally.
    EXPECT_THROW(w.Enregistrer(), std::runtime_error);
    EXPECT_TRUE(w.Modifie());
    w.show();
    TErreursEnregistrees erreurs;
    TScriptedPrompts prompts({TPromptResult::Yes});
    // On closing, the same failure is shown to the user instead of leaving close as an exception,
    // and the close is refused.
    EXPECT_FALSE(w.close()) << "a text that was not written keeps its window";
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Modifie());
    EXPECT_EQ(erreurs.Montres(), QStringList{QStringLiteral("refus du serveur")});
}

TEST_F(EditeurTextFixture, TheStatusBarShowsLineAndColumnOfTheSelectionStart) {
    TKvEditeurText w;
    w.ChargerTexte(QStringLiteral("un\ndeux\ntrois é\n"));
    EXPECT_EQ(w.Panel(0)->text(), QStringLiteral("N° ligne : 1"));
    w.EditeurText()->setCursorPosition(2, 0);
    EXPECT_EQ(w.Panel(0)->text(), QStringLiteral("N° ligne : 3"));
    EXPECT_EQ(w.Panel(1)->text(), QStringLiteral("N° col. : 1"));
    // The column counts characters, not bytes: after "trois é" the caret stands at column 8.
    w.EditeurText()->Selectionner(16, 15);
    // The third line starts at offset 8. "trois é" has 7 characters but 8 bytes in UTF-8, so it
    // ends at 15 in characters and 16 in bytes. The caret after it is at column 7 + 1 = 8;
    // counting bytes would show 9.
    EXPECT_EQ(w.Panel(0)->text(), QStringLiteral("N° ligne : 3"));
    EXPECT_EQ(w.Panel(1)->text(), QStringLiteral("N° col. : 8"));
    EXPECT_EQ(w.Panel(3)->text(), QStringLiteral("INS"));
}

} // namespace
