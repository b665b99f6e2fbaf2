/*
 * Holds a list of check boxes whose value is worked out from the item states at each read, so no
 * second copy can fall out of step. User clicks are reported through Qt's item-changed signal,
 * which FSetting mutes while code alters items. Check, CheckAll and Clear pass through Appliquer,
 * which reports at most once.
 */
#include "platform/editors/CheckListBox.h"

TKvCheckListBox::TKvCheckListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!FSetting)
            UserChanged();
    });
}

QVariant TKvCheckListBox::EditValue() const {
    QVariantList coches;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            coches << i;
    return coches;
}

QString TKvCheckListBox::Text() const {
    QStringList lignes;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            lignes << item(i)->text();
    return lignes.join(QLatin1Char('\n'));
}

int TKvCheckListBox::AddItem(const QString &ACaption) {
    // Building the item with this list as parent inserts it at once, so the flag and state changes
    // that follow would raise the signal.
    FSetting = true;
    auto *it = new QListWidgetItem(ACaption, this);
    it->setFlags((it->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    it->setCheckState(Qt::Unchecked);
    // An item added while the list is read-only must match the others, whose boxes ApplyReadOnly
    // has already locked.
    if (ReadOnly())
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    FSetting = false;
    return count() - 1;
}

QString TKvCheckListBox::Caption(int AIndex) const {
    const QListWidgetItem *it = item(AIndex);
    return it ? it->text() : QString();
}

bool TKvCheckListBox::Checked(int AIndex) const {
    const QListWidgetItem *it = item(AIndex);
    return it && it->checkState() == Qt::Checked;
}

// Compares the value before and after: with rows 0 and 2 of four checked, CheckAll(true) goes from
// [0, 2] to [0, 1, 2, 3] and calls the handler once; repeating it stays silent.
void TKvCheckListBox::Appliquer(const std::function<void()> &AChangement) {
    const QVariant avant = EditValue();
    FSetting = true;
    AChangement();
    FSetting = false;
    if (EditValue() != avant && OnEditValueChanged)
        OnEditValueChanged(this);
}

void TKvCheckListBox::Check(int AIndex, bool AChecked) {
    Appliquer([&] {
        if (QListWidgetItem *it = item(AIndex))
            it->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    });
}

void TKvCheckListBox::CheckAll(bool AChecked) {
    Appliquer([&] {
        for (int i = 0; i < count(); ++i)
            item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    });
}

void TKvCheckListBox::Clear() {
    Appliquer([&] { clear(); });
}

void TKvCheckListBox::ToggleByUser(int AIndex) {
    QListWidgetItem *it = item(AIndex);
    if (!it || ReadOnly())
        return;
    // Through the item, as the box's click does: the item-changed signal reports it.
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Visits the rows, not the indexes given: [1, 9] on three items checks row 1 and unchecks the
// others. An invalid value unchecks all.
void TKvCheckListBox::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    const QVariantList coches = AValue.toList();
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(coches.contains(QVariant(i)) ? Qt::Checked : Qt::Unchecked);
    FSetting = false;
}

void TKvCheckListBox::ApplyReadOnly(bool v) {
    FSetting = true;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *it = item(i);
        it->setFlags(v ? it->flags() & ~Qt::ItemIsUserCheckable : it->flags() | Qt::ItemIsUserCheckable);
    }
    FSetting = false;
}
