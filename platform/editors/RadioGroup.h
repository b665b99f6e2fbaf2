#pragma once
// A group of radio buttons under a caption, one button an item, each item standing for an
// integer value. The editor's value is the value of the checked item; a value no item stands for
// (or null) shows no button checked, and the user's click writes the item's value into a bound
// field.

#include "platform/editors/Editors.h"

#include <QtWidgets/QGroupBox>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TKvRadioGroup : public QGroupBox, public TCustomEdit {
public:
    explicit TKvRadioGroup(const QString &ACaption = QString(), QWidget *parent = nullptr);

    QWidget *EditWidget() override { return this; }
    // The checked item's value; invalid when none is checked.
    QVariant EditValue() const override;
    // The checked item's caption.
    QString Text() const override;

    // Adds an item; answers its index.
    int AddItem(const QString &ACaption, int AValue);
    int ItemCount() const { return int(FValeurs.size()); }
    QRadioButton *Item(int i) const;
    int ItemValue(int i) const { return FValeurs.at(i); }
    // The checked item, -1 for none; setting it is a change by code.
    int ItemIndex() const;
    void SetItemIndex(int v);

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;

private:
    void Cocher(int AIndex);

    QButtonGroup *FGroupe;
    QVBoxLayout *FDisposition;
    QList<int> FValeurs;
    bool FSetting = false;
};
