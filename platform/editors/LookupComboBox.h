#pragma once
// A drop-down editor whose list comes from a list dataset: each row of the list gives one item,
// shown by its list field and standing for its key field. The editor's value is the key of the
// chosen row (null when none), so a bound editor stores a foreign key while the user reads a
// name. The list has no header; the items follow the list dataset whenever it is opened, closed
// or changed, and the key the editor holds stays chosen across a reload of the list (a key the
// list does not hold shows no item). A key combination (none by default) clears the choice.

#include "platform/editors/Editors.h"

#include <memory>

class TKvLookupComboBox : public QComboBox, public TCustomEdit {
public:
    explicit TKvLookupComboBox(QWidget *parent = nullptr);
    ~TKvLookupComboBox() override;

    QWidget *EditWidget() override { return this; }
    // The key of the chosen row; invalid when nothing is chosen.
    QVariant EditValue() const override { return FCle; }
    QString Text() const override { return currentText(); }

    // The list: its data source, the field whose value an item stands for and the field it shows.
    void SetListSource(TDataSource *ASource);
    TDataSource *ListSource() const;
    void SetKeyFieldName(const QString &v);
    const QString &KeyFieldName() const { return FKeyFieldName; }
    void SetListFieldName(const QString &v);
    const QString &ListFieldName() const { return FListFieldName; }

    // The key combination that clears the choice, as the user would (0: none).
    void SetClearKey(int AKeyCombination) { FClearKey = AKeyCombination; }
    int ClearKey() const { return FClearKey; }

    // Reads the items from the list dataset again (done by itself on the list's events).
    void RemplirElements();
    // The key an item stands for (invalid out of range).
    QVariant ItemKey(int i) const;

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;
    // The clearing key reaches the editor before any shortcut of its window.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    class TLienListe;
    void Selectionner();
    int IndexDeCle(const QVariant &ACle) const;
    bool EstToucheEffacer(const QKeyEvent *e) const;

    std::unique_ptr<TLienListe> FLien;
    QString FKeyFieldName, FListFieldName;
    QVariantList FCles; // the key of each item, by position
    QVariant FCle;      // the value held, shown when the list has it
    int FClearKey = 0;
    bool FSetting = false;
};
