#pragma once
// The search panel of a tree list: a line above the tree where the user types part of a text.
// As the text grows or shrinks, the tree shows only the nodes whose searched columns hold it
// (case ignored) with their ancestors, and expands those ancestors so every match is in sight;
// an empty text shows every node again. The panel keeps no node pointers: a tree rebuilt under
// it is filtered again by Appliquer.

#include <QtWidgets/QWidget>
#include <vector>

class QLineEdit;
class QTreeWidgetItem;
class TKvTreeList;

class TKvTreeListSearchPanel : public QWidget {
public:
    // Placed by the caller (usually right above the tree). AColonnes are the columns searched;
    // empty: all of them.
    TKvTreeListSearchPanel(TKvTreeList *ATree, const std::vector<int> &AColonnes, QWidget *parent = nullptr);

    QLineEdit *Edit() const { return FEdit; }
    QString Texte() const;
    void SetTexte(const QString &ATexte);
    void SetInvite(const QString &AInvite);
    // Filters the tree again with the current text (after the tree was rebuilt).
    void Appliquer();
    // Whether a node's searched columns hold the text (case ignored); any node for an empty text.
    bool Correspond(const QTreeWidgetItem *ANode, const QString &ATexte) const;

private:
    bool Filtrer(QTreeWidgetItem *ANode, const QString &ATexte);
    void ToutMontrer(QTreeWidgetItem *ANode);

    TKvTreeList *FTree;
    std::vector<int> FColonnes;
    QLineEdit *FEdit;
    bool FFiltre = false; // nodes are hidden by an earlier text
};
