// The search panel of a tree list: what stays in sight as the text grows and shrinks, the
// ancestors of a match expanded, only the searched columns read, case ignored, and a tree rebuilt
// under a text filtered again.

#include "platform/popup/TreeListSearch.h"
#include "platform/popup/TreeList.h"

#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

class TreeListSearch : public ::testing::Test {
protected:
    void SetUp() override {
        tree.AddColumn(QStringLiteral("Numéro"), 100);
        tree.AddColumn(QStringLiteral("Libellé"), 200);
        tree.AddColumn(QStringLiteral("Nature"), 40);
        Remplir();
    }
    void Remplir() {
        tree.Clear();
        auto *n4 = Noeud(nullptr, "4", "Comptes de tiers", "T");
        auto *n41 = Noeud(n4, "41", "Clients", "T");
        Noeud(n41, "411", "Clients ordinaires", "T");
        Noeud(n4, "40", "Fournisseurs", "T");
        auto *n5 = Noeud(nullptr, "5", "Comptes financiers", "A");
        Noeud(Noeud(n5, "51", "Banques", "A"), "512", "Banque BNA", "A");
    }
    TKvTreeNode *Noeud(TKvTreeNode *AParent, const char *ANumero, const char *ALibelle, const char *ANature) {
        TKvTreeNode *n = tree.AddNode(AParent);
        n->setText(0, QString::fromUtf8(ANumero));
        n->setText(1, QString::fromUtf8(ALibelle));
        n->setText(2, QString::fromUtf8(ANature));
        return n;
    }
    // The numbers in sight, in tree order (hidden nodes and their subtrees left out).
    QStringList Visibles() const {
        QStringList r;
        std::function<void(QTreeWidgetItem *)> parcourir = [&](QTreeWidgetItem *n) {
            if (n->isHidden())
                return;
            r << n->text(0);
            for (int i = 0; i < n->childCount(); ++i)
                parcourir(n->child(i));
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            parcourir(tree.topLevelItem(i));
        return r;
    }
    TKvTreeNode *Trouver(const QString &ANumero) const {
        const auto l = tree.findItems(ANumero, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return l.isEmpty() ? nullptr : l.first();
    }

    TKvTreeList tree;
    TKvTreeListSearchPanel panel{&tree, {0, 1}};
};

TEST_F(TreeListSearch, TheTextNarrowsAndWidensWhatIsInSight) {
    panel.SetInvite(QStringLiteral("Rechercher…"));
    EXPECT_EQ(panel.Edit()->placeholderText(), QStringLiteral("Rechercher…"));
    struct Cas {
        const char *texte;
        QStringList visibles;
    };
    const Cas cas[] = {
        {"CLIENT", {"4", "41", "411"}},      // case ignored, a parent that matches shows
        {"clients ord", {"4", "41", "411"}}, // its ancestors stay for the match
        {"51", {"5", "51", "512"}},          // numbers are searched
        {"T", {"4", "41", "411", "5"}},      // not 40: the nature column is not searched
        {"banq", {"5", "51", "512"}},        {"zzz", {}}, {"", {"4", "41", "411", "40", "5", "51", "512"}},
    };
    for (const Cas &c : cas) {
        panel.SetTexte(QString::fromUtf8(c.texte));
        EXPECT_EQ(Visibles(), c.visibles) << c.texte;
    }
}

TEST_F(TreeListSearch, AMatchIsBroughtIntoSightAndARebuiltTreeIsFilteredAgain) {
    EXPECT_FALSE(Trouver(QStringLiteral("51"))->isExpanded());
    panel.SetTexte(QStringLiteral("bna"));
    EXPECT_TRUE(Trouver(QStringLiteral("5"))->isExpanded());
    EXPECT_TRUE(Trouver(QStringLiteral("51"))->isExpanded());
    EXPECT_FALSE(Trouver(QStringLiteral("4"))->isExpanded());

    Remplir(); // new nodes, all in sight until filtered
    EXPECT_EQ(Visibles().size(), 7);
    panel.Appliquer();
    EXPECT_EQ(Visibles(), (QStringList{"5", "51", "512"}));
}

} // namespace
