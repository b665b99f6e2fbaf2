#pragma once
// Tkv7MruEdit: a text editor that proposes the values already used. Its drop-down list is read
// again from its statement (the first column of each row) each time the list opens while the
// editor has the focus; the user may still type any text. Optionally everything typed is put in
// capitals.

#include "platform/editors/Editors.h"

#include <QtCore/QString>
#include <QtWidgets/QComboBox>
#include <functional>

class TKvPgSql;

class Tkv7MruEdit : public QComboBox, public TCustomEdit {
public:
    explicit Tkv7MruEdit(QWidget *parent = nullptr);

    QWidget *EditWidget() override { return this; }
    QVariant EditValue() const override { return currentText(); }
    QString Text() const override { return currentText(); }
    bool IsTextEdit() const override { return true; }
    void SelectAll() override;

    // The statement of the proposals on the dossier connection, and what binds its parameters.
    void SetSql(const QString &ASql, std::function<void(TKvPgSql &)> AParametres = {});
    void SetMajuscules(bool v);
    void SetMaxLength(int v);
    // Reads the proposals again, keeping the text being edited.
    void RemplirListe();
    QStringList Propositions() const;

    void showPopup() override;

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override;
    void ApplyTextHint() override;
    void focusInEvent(QFocusEvent *e) override;

private:
    QString FSql;
    std::function<void(TKvPgSql &)> FParametres;
    bool FSetting = false;
};
