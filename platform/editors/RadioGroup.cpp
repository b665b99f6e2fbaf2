/*
 * Ties each radio button to an integer by position: a button's id in FGroupe is its index in
 * FValeurs. Reading goes from the checked id to the value, and writing goes from the value through
 * DoSetEditValue to Cocher. FSetting is raised while Cocher works, so a change by code is not
 * reported as the user's.
 */
#include "platform/editors/RadioGroup.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TKvRadioGroup::TKvRadioGroup(const QString &ACaption, QWidget *parent)
    : QGroupBox(ACaption, parent), FGroupe(new QButtonGroup(this)), FDisposition(new QVBoxLayout(this)) {
    connect(FGroupe, &QButtonGroup::idClicked, this, [this] {
        if (!FSetting)
            UserChanged();
    });
}

int TKvRadioGroup::AddItem(const QString &ACaption, int AValue) {
    auto *b = new QRadioButton(ACaption, this);
    const int index = int(FValeurs.size());
    FGroupe->addButton(b, index);
    FDisposition->addWidget(b);
    FValeurs.append(AValue);
    b->setAttribute(Qt::WA_TransparentForMouseEvents, ReadOnly());
    return index;
}

QRadioButton *TKvRadioGroup::Item(int i) const {
    return qobject_cast<QRadioButton *>(FGroupe->button(i));
}

int TKvRadioGroup::ItemIndex() const {
    // Ids start at 0, so the -1 Qt gives for no checked button cannot be mistaken for an item.
    return FGroupe->checkedId();
}

QVariant TKvRadioGroup::EditValue() const {
    const int i = ItemIndex();
    return i < 0 ? QVariant() : QVariant(FValeurs.at(i));
}

QString TKvRadioGroup::Text() const {
    const int i = ItemIndex();
    return i < 0 ? QString() : Item(i)->text();
}

void TKvRadioGroup::Cocher(int AIndex) {
    FSetting = true;
    if (AIndex >= 0 && AIndex < ItemCount()) {
        Item(AIndex)->setChecked(true);
    } else if (QAbstractButton *b = FGroupe->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        FGroupe->setExclusive(false);
        b->setChecked(false);
        FGroupe->setExclusive(true);
    }
    FSetting = false;
}

void TKvRadioGroup::SetItemIndex(int v) {
    SetEditValue(v >= 0 && v < ItemCount() ? QVariant(FValeurs.at(v)) : QVariant());
}

void TKvRadioGroup::DoSetEditValue(const QVariant &AValue) {
    bool ok = false;
    const int v = AValue.isValid() && !AValue.isNull() ? AValue.toInt(&ok) : 0;
    // Text that is not a number leaves ok false, and a value without an item gives -1 from
    // indexOf; both uncheck everything. With values 10, 20 and 30, 20 checks index 1.
    Cocher(ok ? int(FValeurs.indexOf(v)) : -1);
}

void TKvRadioGroup::ApplyReadOnly(bool v) {
    for (QAbstractButton *b : FGroupe->buttons()) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents, v);
        // Blocking the mouse is not enough: arrow keys would still move the check in a focused
        // group.
        b->setFocusPolicy(v ? Qt::NoFocus : Qt::StrongFocus);
    }
}
