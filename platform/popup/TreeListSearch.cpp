/*
 * Filters a tree as the user types, by setting the hidden flag of its nodes. Each change of the
 * edit's text runs Appliquer, which walks the top-level nodes and either shows everything or lets
 * Filtrer decide from the leaves upwards. FFiltre remembers whether the last run hid by text, so
 * that clearing the text undoes it once.
 */
#include "platform/popup/TreeListSearch.h"

#include "platform/popup/TreeList.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

TKvTreeListSearchPanel::TKvTreeListSearchPanel(TKvTreeList *ATree, const std::vector<int> &AColonnes,
                                               QWidget *parent)
    : QWidget(parent), FTree(ATree), FColonnes(AColonnes), FEdit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("PanneauRecherche"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 2);
    FEdit->setObjectName(QStringLiteral("edRecherche"));
    FEdit->setClearButtonEnabled(true);
    l->addWidget(FEdit);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { Appliquer(); });
}

QString TKvTreeListSearchPanel::Texte() const {
    return FEdit->text();
}

void TKvTreeListSearchPanel::SetTexte(const QString &ATexte) {
    FEdit->setText(ATexte);
}

void TKvTreeListSearchPanel::SetInvite(const QString &AInvite) {
    FEdit->setPlaceholderText(AInvite);
}

bool TKvTreeListSearchPanel::Correspond(const QTreeWidgetItem *ANode, const QString &ATexte) const {
    if (ATexte.isEmpty())
        return true;
    // With no columns given, the count is read from the tree at each call, so columns added later
    // are searched too.
    if (FColonnes.empty()) {
        for (int c = 0; c < FTree->columnCount(); ++c)
            if (ANode->text(c).contains(ATexte, Qt::CaseInsensitive))
                return true;
        return false;
    }
    for (int c : FColonnes)
        if (ANode->text(c).contains(ATexte, Qt::CaseInsensitive))
            return true;
    return false;
}

// Answers whether the node stays in sight: it matches or one of its descendants does. The
// ancestors of a match are expanded.
bool TKvTreeListSearchPanel::Filtrer(QTreeWidgetItem *ANode, const QString &ATexte) {
    bool descendant = false;
    // The recursive call stands before the || so that it runs for each child; the other way round,
    // children after the first match would keep their old flags.
    for (int i = 0; i < ANode->childCount(); ++i)
        descendant = Filtrer(ANode->child(i), ATexte) || descendant;
    const bool visible = descendant || Correspond(ANode, ATexte);
    ANode->setHidden(!visible);
    // Only a match below expands the node; a node that matches by itself keeps its state.
    if (descendant)
        ANode->setExpanded(true);
    return visible;
}

void TKvTreeListSearchPanel::ToutMontrer(QTreeWidgetItem *ANode) {
    ANode->setHidden(false);
    for (int i = 0; i < ANode->childCount(); ++i)
        ToutMontrer(ANode->child(i));
}

void TKvTreeListSearchPanel::Appliquer() {
    const QString texte = FEdit->text().trimmed();
    // With no text and no earlier filter, nodes hidden by other code stay hidden.
    if (texte.isEmpty() && !FFiltre)
        return;
    // The earlier setting is put back at the end, so a caller that had already stopped updates
    // keeps them stopped.
    const bool updates = FTree->updatesEnabled();
    FTree->setUpdatesEnabled(false);
    for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
        if (texte.isEmpty())
            ToutMontrer(FTree->topLevelItem(i));
        else
            Filtrer(FTree->topLevelItem(i), texte);
    }
    FFiltre = !texte.isEmpty();
    FTree->setUpdatesEnabled(updates);
    if (QTreeWidgetItem *n = FTree->currentItem(); n && !n->isHidden())
        FTree->scrollToItem(n);
}
