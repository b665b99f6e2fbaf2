/*
 * Tests of the account drop-down editor on a real database: the fixture fills the chart table,
 * opens the popup, drives it with keys, text or mouse, then reads back the tree's focus and the
 * editor's text. Rows have to be inserted before DropDown, which is when the editor reads the
 * accounts and builds its tree by number prefix. Two plain tests without the fixture cover label
 * normalising and the hint provider, which is shared by the whole process.
 */
#include "data/KvPgDataBase.h"
#include "kit/Kv7PopupEditComptable.h"
#include "kit/KvEditorRepository.h"
#include "tests/platform/RowsDataSet.h"
#include "tests/support/PgDossierTest.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The form owns the editor and any other widget a test adds, so the raw pointer edit is valid only
// until TearDown resets the form.
class AccountEditor : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Returning or skipping inside the base SetUp ends only that function, so without this
        // check the lines below would run with no database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests check exact counts and search results, so only the rows they insert may be in
        // the table.
        VelmorTest::AdminExec(DbName(), "DELETE FROM comptacomptes");
        form = std::make_unique<QWidget>();
        form->resize(500, 300);
        edit = new Tkv7PopupEditComptable(form.get());
        edit->setGeometry(10, 10, 160, 24);
        form->show();
    }
    void TearDown() override {
        // The widgets go first, while the base fixture's database is still there.
        form.reset();
        PgDossierTest::TearDown();
    }
    // Accounts as "number|label" (a trailing "!" makes one inactive).
    void Comptes(std::initializer_list<const char *> rows) {
        for (const char *row : rows) {
            QString text = QString::fromUtf8(row);
            const bool inactive = text.endsWith('!');
            if (inactive)
                text.chop(1);
            const QStringList parts = text.split('|');
            // The three-argument arg() replaces all markers in one pass, so a label containing
            // "%3" is left as typed. A row without "|" gets an empty label, and "6|Charges!"
            // becomes number 6, label Charges, actif false.
            QString sql =
                QStringLiteral(
                    "INSERT INTO comptacomptes (cpnumero, libcompte, actif) VALUES ('%1', '%2', %3)")
                    .arg(parts[0], QString(parts.value(1)).replace('\'', "''"),
                         inactive ? QStringLiteral("false") : QStringLiteral("true"));
            VelmorTest::AdminExec(DbName(), sql);
        }
    }
    QString Focused() const {
        TKvTreeNode *n = edit->Tree()->FocusedNode();
        // The marker keeps "no node has the focus" distinct from a node with an empty number.
        return n ? n->text(edit->ColonneNumero()) : QStringLiteral("<aucun>");
    }
    // Keys go to the popup window, not the editor, so the list must be dropped down first.
    void Key(int key) { QTest::keyClick(edit->PopupWindow(), Qt::Key(key)); }
    std::unique_ptr<QWidget> form;
    Tkv7PopupEditComptable *edit = nullptr;
};

TEST_F(AccountEditor, TreeFollowsTheLongestKnownPrefix) {
    Comptes({"4|Tiers", "40|Fournisseurs", "401|Fournisseurs de stocks", "4011|Fournisseurs locaux",
             "512|Banque", "|Sans numéro", "   |Blanc", "6|Charges!"});
    edit->DropDown();
    ASSERT_TRUE(edit->DroppedDown());
    // Of the eight rows, the empty number, the blank one and the inactive 6 are dropped, leaving
    // 4, 40, 401, 4011 and 512.
    EXPECT_EQ(edit->CompteCount(), 5)
        << "empty and inactive numbers left out (a number is unique in the chart)";
    TKvTreeList *tree = edit->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("4"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("512")) << "no 5 nor 51: a top-level account";
    struct Case {
        const char *numero, *parent;
    };
    // The parent is the longest known number that is a strict prefix, whether or not the number
    // asked for exists: 40199 tries 4019, unknown, then 401; 4011 gives 401 and not itself; 9 has
    // no known prefix and gives an empty text.
    for (const Case c :
         {Case{"4", ""}, Case{"40", "4"}, Case{"401", "40"}, Case{"4011", "401"}, Case{"512", ""},
          Case{"40199", "401"}, Case{"40112", "4011"}, Case{"4020", "40"}, Case{"9", ""}}) {
        EXPECT_EQ(edit->CompteParent(c.numero), QString::fromUtf8(c.parent)) << c.numero;
    }
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->child(0)->text(1),
              QStringLiteral("Fournisseurs locaux"));
    EXPECT_EQ(edit->LookupItems(), (QStringList{"4", "40", "401", "4011", "512"}));
    Key(Qt::Key_Escape);
}

TEST_F(AccountEditor, SearchByNumberPrefixOrByLabelWithoutAccents) {
    Comptes({"401|Fournisseurs", "4011|Fournisseurs locaux", "445|État, taxes", "4456|Taxes déductibles",
             "53|Caisse ŒUVRES", "627|Commissions bancaires"});
    edit->DropDown();
    struct Case {
        const char *texte, *compte;
    };
    // A number falls back to its longest known prefix (4019 gives 401); failing that, to the first
    // account it begins (44 gives 445, as neither 44 nor 4 exists). Other text is looked for
    // anywhere in the label, ignoring case and accents, but the ligature œ does not match the two
    // letters "oe". A null compte means no match is expected.
    for (const Case c :
         {Case{"4019", "401"}, Case{"4011", "4011"}, Case{" 445 ", "445"}, Case{"44", "445"},
          Case{"9", nullptr}, Case{"etat", "445"}, Case{"DEDUC", "4456"}, Case{"bancaire", "627"},
          Case{"oeuvres", nullptr}, Case{"œuvres", "53"}, Case{"", nullptr}, Case{"zzz", nullptr}}) {
        TKvTreeNode *n = edit->ChercherCompte(QString::fromUtf8(c.texte));
        if (!c.compte)
            EXPECT_EQ(n, nullptr) << c.texte;
        else
            EXPECT_TRUE(n && n->text(0) == QString::fromUtf8(c.compte)) << c.texte;
    }
    // Typing moves the focus; a number matching nothing leaves it.
    QTest::keyClicks(edit->PopupWindow(), "etat");
    EXPECT_EQ(Focused(), QStringLiteral("445"));
    edit->setText("9");
    EXPECT_EQ(Focused(), QStringLiteral("445"));
    Key(Qt::Key_Escape);
}

TEST(AccountLabels, NormalisedWithTheTwentyFourAccentedCapitals) {
    EXPECT_EQ(KvHintComptes::Normaliser(QStringLiteral("État à côté, Noël, ÿ")),
              QStringLiteral("ETAT A COTE, NOEL, Y"));
    // The ligature is put in upper case but stays one character, unlike the accented letters,
    // which lose their accent.
    EXPECT_EQ(KvHintComptes::Normaliser(QStringLiteral("œuvre")), QStringLiteral("ŒUVRE"));
}

TEST_F(AccountEditor, KeysMoveByVisibleNodesAndStopAtTheEnds) {
    // Fifteen numbers of equal length, 101 to 115: none is a prefix of another, so all are
    // top-level and visible.
    for (int i = 0; i < 15; ++i)
        Comptes({QStringLiteral("%1|Compte %1").arg(101 + i).toUtf8().constData()});
    edit->DropDown();
    EXPECT_EQ(Focused(), QStringLiteral("<aucun>"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("101")) << "with no focus a key goes to the first account";
    struct Step {
        int key;
        const char *focused;
    };
    // A page is ten nodes, cut short at the ends: 101 goes to 111, then to 115 instead of 121;
    // back up, 114 goes to 104, then to 101.
    for (const Step s : {Step{Qt::Key_PageDown, "111"}, Step{Qt::Key_PageDown, "115"},
                         Step{Qt::Key_PageDown, "115"}, Step{Qt::Key_Down, "115"}, Step{Qt::Key_Up, "114"},
                         Step{Qt::Key_PageUp, "104"}, Step{Qt::Key_PageUp, "101"}, Step{Qt::Key_Up, "101"}}) {
        Key(s.key);
        EXPECT_EQ(Focused(), QString::fromUtf8(s.focused)) << s.key;
    }
    EXPECT_TRUE(edit->DroppedDown());
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("102"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("102"));
}

TEST_F(AccountEditor, AccountsChangedElsewhereShowAtTheNextDropDown) {
    Comptes({"411|Clients", "512|Banque"});
    edit->DropDown();
    EXPECT_EQ(edit->CompteCount(), 2);
    Key(Qt::Key_Escape);
    Comptes({"53|Caisse"});
    VelmorTest::AdminExec(DbName(), "UPDATE comptacomptes SET actif = false WHERE cpnumero = '411'");
    edit->setText("53");
    edit->DropDown();
    // One account was added and one made inactive, so the count is 2 as before; the search for 411
    // below is what shows the list was read again.
    EXPECT_EQ(edit->CompteCount(), 2);
    EXPECT_EQ(edit->ChercherCompte("411"), nullptr);
    EXPECT_EQ(Focused(), QStringLiteral("53")) << "the editor's number is shown at the drop-down";
    Key(Qt::Key_Escape);
}

TEST_F(AccountEditor, MouseFocusFollowsThePointerAndAReleaseOnACellChooses) {
    Comptes({"4|Tiers", "40|Fournisseurs", "41|Clients"});
    edit->DropDown();
    TKvTreeList *tree = edit->Tree();
    TKvTreeNode *root = tree->topLevelItem(0);
    tree->ShowNode(root->child(1));
    // Taken while 41 is visible, since a node under a folded parent has no rectangle; the node is
    // shown again before this position is clicked.
    const QRect r41 = tree->visualItemRect(root->child(1));
    QTest::mouseMove(tree->viewport(), tree->visualItemRect(root).center());
    EXPECT_EQ(Focused(), QStringLiteral("4"));
    // On the expand button: the node folds, nothing is chosen.
    const QRect rootCell = tree->visualRect(tree->indexFromItem(root, 0));
    // The cell's rectangle starts after the indentation, so half an indentation to its left falls
    // on the expand button.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rootCell.left() - tree->indentation() / 2, rootCell.center().y()));
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QString());
    tree->ShowNode(root->child(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r41.left() + 30, r41.center().y()));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("41")) << "the number only";
}

TEST_F(AccountEditor, TheFieldBoundFormWritesTheChosenNumberIntoItsField) {
    Comptes({"512|Banque", "53|Caisse"});
    TRowsDataSet ds;
    ds.Open();
    TDataSource source(&ds);
    auto *bound = new Tkv7DBPopupEditComptable(form.get());
    bound->setGeometry(10, 50, 160, 24);
    bound->show();
    bound->SetDataBinding(&source, QStringLiteral("code"));
    EXPECT_EQ(bound->text(), QStringLiteral("A"));
    bound->DropDown();
    // "A" is no account, so nothing has the focus: the first Down goes to 512, the second to 53.
    QTest::keyClick(bound->PopupWindow(), Qt::Key_Down);
    QTest::keyClick(bound->PopupWindow(), Qt::Key_Down);
    QTest::keyClick(bound->PopupWindow(), Qt::Key_Return);
    EXPECT_EQ(bound->text(), QStringLiteral("53"));
    // Choosing puts the dataset in edit mode and fills the field, but does not post the record.
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("53"));
}

class HintFixe : public IKvFournisseurHintCompte {
public:
    QString HintCompte(const QString &n) override {
        return n == "512" ? QStringLiteral("Banque BNA") : QString();
    }
};

TEST(AccountHints, OnlyWithAProviderAndOnePerTree) {
    TKvTreeList tree;
    tree.AddColumn("N° compte", 100);
    EXPECT_EQ(KvHintComptes::Texte(&tree, "512"), QString()) << "no provider installed";
    KvHintComptes::Installer(std::make_unique<HintFixe>());
    int width = 0;
    // The provider compares with "512" exactly, so the blanks must be removed before it is asked.
    EXPECT_EQ(KvHintComptes::Texte(&tree, " 512 ", &width), QStringLiteral("Banque BNA"));
    // The width is 560 at 96 dpi and follows the screen: 840 at 144 dpi.
    EXPECT_EQ(width, qRound(560.0 * tree.logicalDpiX() / 96.0));
    EXPECT_EQ(KvHintComptes::Texte(&tree, "   "), QString());
    EXPECT_EQ(KvHintComptes::Texte(&tree, "411"), QString());
    // The provider outlives the tree, so it is removed here to keep it from answering in later
    // tests.
    KvHintComptes::Installer(nullptr);

    BrancherHintArbreComptes(&tree, 0);
    BrancherHintArbreComptes(&tree, 0);
    BrancherHintArbreComptes(&tree, 3); // no such column
    BrancherHintArbreComptes(nullptr, 0);
    int hints = 0;
    for (QObject *o : tree.children())
        hints += dynamic_cast<TkvHintArbreComptes *>(o) != nullptr;
    // Of the four calls only the first adds a hint object: the second finds the tree already
    // served, and the missing column and null tree add nothing.
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(KvEditorRepository::Description("Tkv7PopupEditComptableProperties"),
              QStringLiteral("Popup7EditComptable |Représente un control éditeur avec une liste déroulante "
                             "pour le plan comptable"));
}

} // namespace
