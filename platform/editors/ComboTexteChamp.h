#pragma once
// A drop-down list bound to a field that stores a code and shows words: the list shows the
// field's text (its OnGetText; no item when no item has that text) and the item the user chooses
// goes through the field's OnSetText, which may refuse it (the editor then shows the field again).

#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"

class TKvComboTexteChamp : public TKvComboBox {
public:
    using TKvComboBox::TKvComboBox;

protected:
    QVariant FieldValue() const override {
        TField *f = DataField();
        if (!f)
            return EditValue();
        // The field converts (or refuses) the chosen text; the binding then writes back the
        // value it holds.
        f->SetText(currentIndex() < 0 ? QString() : currentText());
        return f->Value();
    }
    void LoadFieldValue(const QVariant &) override {
        TField *f = DataField();
        DoSetEditValue(f && (!f->IsNull() || f->OnGetText) ? QVariant(f->Text()) : QVariant());
        if (f && findText(f->Text()) < 0)
            setCurrentIndex(-1);
    }
};
