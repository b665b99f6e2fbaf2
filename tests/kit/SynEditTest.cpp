// The code editor: what the search dialog proposes, searches and replaces with their options, F3,
// the confirmation of each occurrence and where its box goes, the history, the file filters and
// the zoom. Every dialog is answered by the test.

#include "kit/Kv7DlgConfirmReplace.h"
#include "kit/Kv7DlgSearchText.h"
#include "kit/Kv7SynEdit.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <deque>
#include <gtest/gtest.h>

namespace {

// An editor whose dialogs are answered by the test: the search dialog by a function that fills
// it, the confirmation box by the next result of a list.
class TEditeur : public Tkv7SynEdit {
public:
    // Set by the test or by Rechercher. It stays in place after a search, so a dialog opened later
    // runs it again until something replaces it. Left empty, the dialog is accepted with what the
    // editor proposed.
    std::function<void(Tkv7TextSearchDialog &)> RemplirRecherche;
    std::function<int(QFileDialog &)> RepondreFichier;
    // Taken from the front, one answer per confirmation box. Once the list is empty a box is
    // answered by mrCancel, so a test that lists too few answers stops the replace instead of
    // confirming more of it.
    std::deque<int> Reponses;
    // Questions and Positions get one entry per confirmation box, including a box answered by the
    // fallback cancel, so their size is the number of boxes asked.
    QStringList Questions;
    QList<QPoint> Positions;
    QString Propose; // what the search dialog proposed
    int Bips = 0;

    // Triggers the menu action rather than calling the search, so the editor opens its dialog,
    // ExecuterDialogue runs the function stored here, and the search follows. AOptions runs last,
    // after the texts are filled in.
    void Rechercher(bool ARemplacer, const QString &ATexte, const QString &ARemplacement = QString(),
                    std::function<void(Tkv7TextSearchDialog &)> AOptions = {}) {
        // The captures are copies because the function is kept in a member and outlives this call;
        // references to the parameters would dangle.
        RemplirRecherche = [=](Tkv7TextSearchDialog &d) {
            d.SetSearchText(ATexte);
            if (ARemplacer)
                d.SetReplaceText(ARemplacement);
            if (AOptions)
                AOptions(d);
        };
        Item(ARemplacer ? QStringLiteral("itmReplace") : QStringLiteral("itmFind"))->trigger();
    }
    void F3() { Item(QStringLiteral("itmFindNext"))->trigger(); }

protected:
    // Stands in for running a dialog: the code returned is what the editor takes as the user's
    // answer, and no modal loop is entered.
    int ExecuterDialogue(QDialog &ADialogue) override {
        if (auto *d = dynamic_cast<Tkv7TextSearchDialog *>(&ADialogue)) {
            // Read before the filler runs, since the filler overwrites the proposed text.
            Propose = d->SearchText();
            if (RemplirRecherche)
                RemplirRecherche(*d);
            d->accept();
            return d->result();
        }
        // The question and the position are recorded before the answer is chosen, so the editor
        // must have prepared and placed its box before it asks for it to be run.
        if (auto *c = dynamic_cast<TKv7ConfirmReplaceDialog *>(&ADialogue)) {
            Questions << c->Question();
            Positions << c->pos();
            if (Reponses.empty())
                return TKv7ConfirmReplaceDialog::mrCancel;
            const int r = Reponses.front();
            Reponses.pop_front();
            return r;
        }
        if (auto *f = dynamic_cast<QFileDialog *>(&ADialogue))
            return RepondreFichier ? RepondreFichier(*f) : QDialog::Rejected;
        return QDialog::Rejected;
    }
    void Bip() override { ++Bips; }
};

struct PropositionCase {
    const char *nom;
    // Positions in the text, counted in characters with the line break as one: "select nom" is 0
    // to 10, the break sits at 10, "from" is 11 to 15, and the two blanks before "x" are 29 and
    // 30.
    int ancre, caret; // selection
    const char *propose;
};
// GoogleTest calls this to show a parameter; without it a failing case would be printed as the raw
// bytes of the struct. The other case types below have one for the same reason.
void PrintTo(const PropositionCase &c, std::ostream *os) {
    *os << c.nom;
}
class Proposition : public ::testing::TestWithParam<PropositionCase> {};
TEST_P(Proposition, SelectionOnOneLineElseWordAtTheCaret) {
    const PropositionCase c = GetParam();
    TEditeur e;
    e.setText(QStringLiteral("select nom\nfrom clients where  x"));
    // A distinct previous search makes the fallback visible: only a caret that touches no word
    // should give it back.
    e.gsSearchText = QStringLiteral("avant");
    e.Selectionner(c.ancre, c.caret);
    // "zzz" occurs nowhere in the text. Only Propose matters here, and it was taken before this
    // text was filled in.
    e.Rechercher(false, QStringLiteral("zzz"));
    EXPECT_EQ(e.Propose, QString::fromUtf8(c.propose));
}
// The second case runs from "nom" over the break to 15, the end of "from": the caret end decides,
// and a word that ends exactly at the caret counts. In the last case, 30 lies between two blanks,
// so no word touches it.
INSTANTIATE_TEST_SUITE_P(
    Cas, Proposition,
    ::testing::Values(PropositionCase{"selection on one line", 0, 10, "select nom"},
                      PropositionCase{"selection over two lines: word at the caret", 7, 15, "from"},
                      PropositionCase{"no selection: word at the caret", 13, 13, "from"},
                      PropositionCase{"caret between blanks: the last search", 30, 30, "avant"}));

TEST(SynEdit, FindThenF3GoesOnFromTheCaretAndBeepsAtTheEnd) {
    TEditeur e;
    e.setText(QStringLiteral("abc x ABC y abc"));
    e.Selectionner(7, 7); // a first search looks at the whole text
    // The occurrences are at 0, 6 and 12. The caret at 7 is past the first one, so finding 0 shows
    // that the caret was not the starting point.
    e.Rechercher(false, QStringLiteral("abc"));
    EXPECT_EQ(e.SelDebut(), 0);
    EXPECT_EQ(e.SelFin(), 3);
    e.F3();
    EXPECT_EQ(e.SelDebut(), 6) << "case ignored";
    e.F3();
    EXPECT_EQ(e.SelDebut(), 12);
    EXPECT_EQ(e.Bips, 0);
    // The last occurrence ends at 15, the end of the text. F3 does not wrap round to 0: it beeps
    // and leaves an empty selection at 15.
    e.F3();
    EXPECT_EQ(e.Bips, 1);
    EXPECT_EQ(e.SelDebut(), 15) << "the selection collapses onto its end";
    EXPECT_EQ(e.SelFin(), 15);
}

struct OptionsCase {
    const char *nom;
    const char *texte, *motif;
    // ssoXxx flags joined with "|". The regular expression is a separate field because the editor
    // holds it in gbSearchRegex, not among these flags.
    int options;
    bool regex;
    int debut, fin; // -1: not found
};
void PrintTo(const OptionsCase &c, std::ostream *os) {
    *os << c.nom;
}
class Options : public ::testing::TestWithParam<OptionsCase> {};
TEST_P(Options, SearchFindsWhatItsOptionsAsk) {
    const OptionsCase c = GetParam();
    TEditeur e;
    e.setText(QString::fromUtf8(c.texte));
    e.gbSearchRegex = c.regex;
    // The caret at 4 lies inside or after the first word of the texts, which tells a search from
    // the caret apart from one over the whole scope.
    e.Selectionner(4, 4);
    // With no replace asked for, the result is 1 for an occurrence found and 0 for none.
    const int n = e.SearchReplace(QString::fromUtf8(c.motif), QString(), c.options);
    EXPECT_EQ(n, c.debut < 0 ? 0 : 1);
    if (c.debut >= 0) {
        EXPECT_EQ(e.SelDebut(), c.debut);
        EXPECT_EQ(e.SelFin(), c.fin);
    }
}
// In "ab xtotal total" the caret stands right on the "total" inside "xtotal", so only the whole
// word test pushes the match on to 10. Backwards from 4 finds nothing because the first "total"
// ends at 5, past the caret; over the whole scope the search starts at the end and gives 6 to 11.
// The accented case expects 4 to 8, which are characters: in UTF-8 bytes "réçu" would start at 7.
INSTANTIATE_TEST_SUITE_P(
    Cas, Options,
    ::testing::Values(
        OptionsCase{"whole scope from the start", "Total total", "total", ssoEntireScope, false, 0, 5},
        OptionsCase{"from the caret", "Total total", "total", 0, false, 6, 11},
        OptionsCase{"match case", "Total xtotal", "Total", ssoMatchCase | ssoEntireScope, false, 0, 5},
        OptionsCase{"match case finds nothing from the caret", "Total xtotal", "Total", ssoMatchCase, false,
                    -1, -1},
        OptionsCase{"whole words skip a part of a word", "ab xtotal total", "total", ssoWholeWord, false, 10,
                    15},
        OptionsCase{"backwards from the caret", "total total", "total", ssoBackwards, false, -1, -1},
        OptionsCase{"backwards over the whole scope", "total total", "total", ssoBackwards | ssoEntireScope,
                    false, 6, 11},
        OptionsCase{"regular expression from the caret", "ab x12 y345", "[a-z][0-9]+", 0, true, 7, 11},
        OptionsCase{"accented text", "éèà réçu", "RÉÇU", 0, false, 4, 8}));

// The same mistake has two outcomes: a direct call raises, while the menu action catches it and
// shows one message. The dialog path has to tick the regular expression itself, because the dialog
// opens with it unchecked whatever gbSearchRegex held.
TEST(SynEdit, InvalidRegularExpressionRaisesAndIsShown) {
    TErreursEnregistrees erreurs;
    TEditeur e;
    e.setText(QStringLiteral("abc"));
    e.gbSearchRegex = true;
    EXPECT_THROW(e.SearchReplace(QStringLiteral("a("), QString(), 0), Exception);
    e.Rechercher(false, QStringLiteral("a("), QString(),
                 [](Tkv7TextSearchDialog &d) { d.SetSearchRegularExpression(true); });
    ASSERT_EQ(erreurs.Montres().size(), 1);
    EXPECT_TRUE(erreurs.Montres()[0].startsWith(QStringLiteral("Expression régulière incorrecte « a( »")));
}

TEST(SynEdit, YesToAllOnTheFirstOccurrenceReplacesEveryOneAskingOnce) {
    TEditeur e;
    e.setText(QStringLiteral("a1 a2 a3"));
    // One answer for three occurrences: a second question would get the fallback cancel and leave
    // "a2" and "a3" as they were.
    e.Reponses = {TKv7ConfirmReplaceDialog::mrYesToAll};
    e.Rechercher(true, QStringLiteral("a"), QStringLiteral("bb"));
    EXPECT_EQ(e.text(), QStringLiteral("bb1 bb2 bb3"));
    EXPECT_EQ(e.Questions, QStringList({QStringLiteral("Remplacer cette occurrence \"a\" ?")}));
    // One undo puts the whole replace back.
    e.undo();
    EXPECT_EQ(e.text(), QStringLiteral("a1 a2 a3"));
}

TEST(SynEdit, YesNoThenCancelStopsWhereTheUserSaid) {
    TEditeur e;
    e.setText(QStringLiteral("a1 a2 a3 a4"));
    // The answers go to a1, a2 and a3 in turn: the first is replaced, the second skipped, the
    // third stops the run, so a4 is not asked about. Cancelling keeps the replacement already made
    // and does not count as a failed search.
    e.Reponses = {TKv7ConfirmReplaceDialog::mrYes, TKv7ConfirmReplaceDialog::mrNo,
                  TKv7ConfirmReplaceDialog::mrCancel};
    e.Rechercher(true, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(e.text(), QStringLiteral("b1 a2 a3 a4"));
    EXPECT_EQ(e.Questions.size(), 3);
    EXPECT_EQ(e.Bips, 0);
}

TEST(SynEdit, F3AfterAReplaceStartsANewReplaceFromTheCaret) {
    TEditeur e;
    e.setText(QStringLiteral("a1 a2 a3"));
    e.Reponses = {TKv7ConfirmReplaceDialog::mrCancel};
    // The cancel leaves the caret after the first "a", at position 1, which is why the F3 below
    // starts with "a2".
    e.Rechercher(true, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(e.text(), QStringLiteral("a1 a2 a3"));
    e.Reponses = {TKv7ConfirmReplaceDialog::mrYesToAll};
    e.F3();
    EXPECT_EQ(e.text(), QStringLiteral("a1 b2 b3")) << "the first occurrence lies before the caret";
    EXPECT_EQ(e.Questions.size(), 2);
    // "a1" still holds an occurrence, but it is before the caret. F3 beeps instead of wrapping
    // round to it.
    e.F3();
    EXPECT_EQ(e.Bips, 1) << "nothing left after the caret";
}

TEST(SynEdit, EmptyOrEqualReplacementChangesNothingAndAsksNothing) {
    // An empty replacement does not delete the occurrences: it is treated like one equal to the
    // searched text, with no question and no change.
    for (const QString &remplacement : {QString(), QStringLiteral("a")}) {
        TEditeur e;
        e.setText(QStringLiteral("a1 a2"));
        e.Rechercher(true, QStringLiteral("a"), remplacement);
        EXPECT_EQ(e.text(), QStringLiteral("a1 a2")) << remplacement.toStdString();
        EXPECT_TRUE(e.Questions.isEmpty());
        EXPECT_EQ(e.Bips, 0) << "occurrences were found";
    }
}

TEST(SynEdit, RegularExpressionReplaceUsesItsCaptures) {
    TEditeur e;
    e.setText(QStringLiteral("x=1, y=22"));
    e.Reponses = {TKv7ConfirmReplaceDialog::mrYesToAll};
    // "$1" is the letter and "$2" the digits, so "x=1" becomes "1:x" and "y=22" becomes "22:y".
    // The option ticked in the dialog ends up in gbSearchRegex.
    e.Rechercher(true, QStringLiteral("(\\w)=(\\d+)"), QStringLiteral("$2:$1"),
                 [](Tkv7TextSearchDialog &d) { d.SetSearchRegularExpression(true); });
    EXPECT_EQ(e.text(), QStringLiteral("1:x, 22:y"));
    EXPECT_TRUE(e.gbSearchRegex);
}

TEST(SynEdit, OptionsAreRememberedButTheRegularExpressionStartsUnchecked) {
    TEditeur e;
    e.setText(QStringLiteral("abc"));
    e.Rechercher(false, QStringLiteral("b"), QString(), [](Tkv7TextSearchDialog &d) {
        d.SetSearchCaseSensitive(true);
        d.SetSearchWholeWords(true);
        d.SetSearchBackwards(true);
        d.SetSearchRegularExpression(true);
    });
    // Each starts at the opposite of what is expected, so the test fails if the dialog is not
    // opened a second time.
    bool regex = true, casse = false, mots = false, arriere = false;
    // Only reads the options as the dialog opens. The action is triggered directly below because
    // Rechercher would replace this function with its own.
    e.RemplirRecherche = [&](Tkv7TextSearchDialog &d) {
        regex = d.SearchRegularExpression();
        casse = d.SearchCaseSensitive();
        mots = d.SearchWholeWords();
        arriere = d.SearchBackwards();
    };
    e.Item(QStringLiteral("itmFind"))->trigger();
    EXPECT_FALSE(regex);
    EXPECT_TRUE(casse);
    EXPECT_TRUE(mots);
    EXPECT_TRUE(arriere);
}

TEST(SynEdit, HistoryKeepsOneEntryPerTextMostRecentFirst) {
    TEditeur e;
    e.setText(QStringLiteral("abc x"));
    // Searching "abc" again after "x" moves it back to the head instead of adding a third entry.
    // The history is one string with a line break between entries.
    for (const char *t : {"abc", "abc", "x", "abc"})
        e.Rechercher(false, QString::fromUtf8(t));
    EXPECT_EQ(e.gsSearchTextHistory, QStringLiteral("abc\nx"));
    // Both replaces are cancelled at their first box, and their texts enter the two histories all
    // the same.
    e.Reponses = {TKv7ConfirmReplaceDialog::mrCancel, TKv7ConfirmReplaceDialog::mrCancel};
    e.Rechercher(true, QStringLiteral("x"), QStringLiteral("y"));
    e.Rechercher(true, QStringLiteral("x"), QStringLiteral("z"));
    EXPECT_EQ(e.gsSearchTextHistory, QStringLiteral("x\nabc"));
    EXPECT_EQ(e.gsReplaceTextHistory, QStringLiteral("z\ny"));
}

struct PlacementCase {
    const char *nom;
    QRect zone;
    // x is the left of the occurrence; y1 and y2 are the top and bottom of its line.
    int x, y1, y2;
    QPoint attendu;
};
void PrintTo(const PlacementCase &c, std::ostream *os) {
    *os << c.nom;
}
class Placement : public ::testing::TestWithParam<PlacementCase> {};
TEST_P(Placement, BoxNextToTheOccurrence) {
    const PlacementCase c = GetParam();
    TKv7ConfirmReplaceDialog d;
    // Below the line the box is at y2 + 4: 135 gives 139. Above it is at y1 - 98 - 4: 286 gives
    // 184. The switch comes when y2 passes 300, so 300 is still below and 301 is above. On the
    // right the box is pulled back to 100 + 600 - 328 = 372. In a zone narrower than the box it is
    // centred, 100 + (200 - 328) / 2 = 36, and so sticks out on both sides.
    d.PrepareShow(c.zone, c.x, c.y1, c.y2, QStringLiteral("t"));
    EXPECT_EQ(d.pos(), c.attendu);
    EXPECT_EQ(d.Question(), QStringLiteral("Remplacer cette occurrence \"t\" ?"));
}
// The box is 328 x 98; the zone's two thirds: 100 + 200 = 300.
INSTANTIATE_TEST_SUITE_P(
    Cas, Placement,
    ::testing::Values(
        PlacementCase{"near the top: below the line", {100, 100, 600, 300}, 150, 120, 135, {150, 139}},
        PlacementCase{"at two thirds: still below", {100, 100, 600, 300}, 150, 285, 300, {150, 304}},
        PlacementCase{"near the bottom: above the line", {100, 100, 600, 300}, 150, 286, 301, {150, 184}},
        PlacementCase{"past the right edge", {100, 100, 600, 300}, 500, 120, 135, {372, 139}},
        PlacementCase{"narrow editor: centred", {100, 100, 200, 300}, 150, 120, 135, {36, 139}}));

TEST(SynEdit, ConfirmationBoxAvoidsTheLineNearTheTopAndNearTheBottom) {
    TEditeur e;
    e.resize(600, 300);
    e.show();
    // The text gets exactly as many lines as fit, with the target on the first and the last, so
    // both are on screen without scrolling.
    const int lignes = int(e.SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    ASSERT_GT(lignes, 4);
    QStringList t;
    for (int i = 0; i < lignes; ++i)
        t << (i == 0 || i == lignes - 1 ? QStringLiteral("cible") : QStringLiteral("ligne"));
    e.setText(t.join(QLatin1Char('\n')));
    e.Reponses = {TKv7ConfirmReplaceDialog::mrNo, TKv7ConfirmReplaceDialog::mrNo};
    e.Rechercher(true, QStringLiteral("cible"), QStringLiteral("x"));
    ASSERT_EQ(e.Positions.size(), 2);
    // Converted to screen coordinates, since the position of a top-level box is given in them.
    const int haut = e.viewport()->mapToGlobal(QPoint(0, 0)).y();
    const int hauteurLigne = int(e.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
    EXPECT_GE(e.Positions[0].y(), haut + hauteurLigne) << "below the first line";
    // Top of the last line. The box, 98 high, has to end at or above it.
    const int yDerniere = haut + (lignes - 1) * hauteurLigne;
    EXPECT_LE(e.Positions[1].y() + 98, yDerniere) << "above the last line";
}

TEST(SynEdit, OpenDialogOffersTheKindOfFileAndAllFilesThenLoadsTheFile) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("requete.sql"));
    {
        // The block closes the file, and so flushes it, before the editor reads it. The three
        // leading bytes are the UTF-8 byte order mark, which must not show up in the text but is
        // written again on saving.
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFselect 'é';\n");
    }
    TEditeur e;
    e.SetFileType(QStringLiteral("SQL"));
    e.SetFileExtension(QStringLiteral("sql"));
    QStringList filtres;
    QString suffixe;
    e.RepondreFichier = [&](QFileDialog &d) {
        filtres = d.nameFilters();
        suffixe = d.defaultSuffix();
        d.selectFile(fichier);
        return int(QDialog::Accepted);
    };
    int changements = 0;
    QObject::connect(&e, &QsciScintilla::textChanged, [&] { ++changements; });
    e.Item(QStringLiteral("itmOpen"))->trigger();
    EXPECT_EQ(filtres, QStringList({QStringLiteral("Fichier SQL (*.sql)"), QStringLiteral("Tous (*.*)")}));
    EXPECT_EQ(suffixe, QStringLiteral("sql"));
    EXPECT_EQ(e.text(), QStringLiteral("select 'é';\n"));
    // At least one, since loading may signal the change more than once.
    EXPECT_GE(changements, 1);

    // Saving writes the text back; a file that cannot be written is reported.
    const QString copie = dir.filePath(QStringLiteral("copie.sql"));
    e.EnregistrerFichier(copie);
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFselect '\xC3\xA9';\n"));
    TErreursEnregistrees erreurs;
    e.RepondreFichier = [&](QFileDialog &d) {
        // The folder "absent" does not exist, so the file cannot be opened for writing. The
        // failure must come out as one shown message, not as an exception leaving the action.
        d.selectFile(dir.filePath(QStringLiteral("absent/x.sql")));
        return int(QDialog::Accepted);
    };
    e.Item(QStringLiteral("itmSave"))->trigger();
    EXPECT_EQ(erreurs.Montres().size(), 1);
}

TEST(SynEdit, MenuItemsAndShortcuts) {
    QWidget proprietaire;
    // Owned by its parent widget, which deletes it at the end of the test.
    TEditeur *e = new TEditeur;
    e->setParent(&proprietaire);
    QMenu *m = e->PopupMenu();
    EXPECT_EQ(m->objectName(), QStringLiteral("MenuKvSynEdit"));
    // One "name=text=shortcut" string per action, in menu order, so a moved, renamed or added item
    // fails the comparison. The names are those that Item() looks up.
    QStringList vus;
    for (QAction *a : m->actions())
        vus << a->objectName() + QLatin1Char('=') + a->text() + QLatin1Char('=') + a->shortcut().toString();
    EXPECT_EQ(
        vus, QStringList({QStringLiteral("itmOpen=&Ouvrir=Ctrl+O"), QStringLiteral("itmSave=&Saver=Ctrl+S"),
                          QStringLiteral("itmFind=Chercher=Ctrl+F"), QStringLiteral("itmFindNext=Suivant=F3"),
                          QStringLiteral("itmReplace=Remplacer=Ctrl+R")}));
    EXPECT_EQ(e->FileExtension(), QStringLiteral("txt"));
}

TEST(SynEdit, CtrlWheelZoomsOnePointAtATime) {
    TEditeur e;
    // Sends one wheel step and returns the zoom after it; 120 is one notch of a usual wheel. The
    // event goes to the viewport, which is where a scroll area receives the wheel. The zoom
    // carries over from one call to the next: 1, 2, 1, then unchanged.
    auto roue = [&](int ADelta, Qt::KeyboardModifiers AMods) {
        QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, ADelta), Qt::NoButton, AMods,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(e.viewport(), &ev);
        return int(e.SendScintilla(QsciScintilla::SCI_GETZOOM));
    };
    EXPECT_EQ(roue(120, Qt::ControlModifier), 1);
    EXPECT_EQ(roue(120, Qt::ControlModifier), 2);
    EXPECT_EQ(roue(-120, Qt::ControlModifier), 1);
    EXPECT_EQ(roue(-120, Qt::ControlModifier | Qt::ShiftModifier), 1) << "only Ctrl zooms";
    EXPECT_EQ(roue(120, Qt::NoModifier), 1);
}

} // namespace
