#pragma once
// A list of items, each with a check box. The editor's value is the list of the checked items'
// indexes, in list order; a click on an item's box by the user fires the value-changed handler,
// as do the changes made by code (Check, CheckAll, Clear), like every editor's.

#include "platform/editors/Editors.h"

#include <QtWidgets/QListWidget>

class TKvCheckListBox : public QListWidget, public TCustomEdit {
public:
    explicit TKvCheckListBox(QWidget *parent = nullptr);

    QWidget *EditWidget() override { return this; }
    // The checked indexes, in list order (a QVariantList of int).
    QVariant EditValue() const override;
    // The checked items' captions, one a line.
    QString Text() const override;

    // Adds an unchecked item; answers its index.
    int AddItem(const QString &ACaption);
    int Count() const { return count(); }
    QString Caption(int AIndex) const;
    bool Checked(int AIndex) const;
    // Changes made by code.
    void Check(int AIndex, bool AChecked);
    void CheckAll(bool AChecked);
    void Clear();
    // As a click of the user on the item's box (nothing while read-only).
    void ToggleByUser(int AIndex);

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;

private:
    void Appliquer(const std::function<void()> &AChangement);
    bool FSetting = false;
};
