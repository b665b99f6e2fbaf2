/*
 * Offers the first column of a query as the proposals of an editable combo box and reports the
 * user's changes to the edit base class. SetSql only stores the statement; RemplirListe runs it,
 * from showPopup or when called directly. FSetting is raised around changes made by code, so the
 * text and selection handlers do not take them for the user's.
 */
#include "kit/Kv7MruEdit.h"

#include "data/KvPgSql.h"
#include "kit/ValidateurMajuscules.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QLineEdit>

namespace {} // namespace

Tkv7MruEdit::Tkv7MruEdit(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    // Enter would otherwise add the typed text to the list, which holds what the query returned.
    setInsertPolicy(QComboBox::NoInsert);
    // Proposals must not complete what the user types into a value they did not choose.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!FSetting)
            UserChanged();
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (!FSetting)
            UserChanged();
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { ValidateEdit(); });
}

void Tkv7MruEdit::SelectAll() {
    lineEdit()->selectAll();
}

void Tkv7MruEdit::SetSql(const QString &ASql, std::function<void(TKvPgSql &)> AParametres) {
    FSql = ASql;
    FParametres = std::move(AParametres);
}

void Tkv7MruEdit::SetMajuscules(bool v) {
    lineEdit()->setValidator(v ? new TValidateurMajuscules(lineEdit()) : nullptr);
}

void Tkv7MruEdit::SetMaxLength(int v) {
    lineEdit()->setMaxLength(v);
}

void Tkv7MruEdit::RemplirListe() {
    if (FSql.isEmpty())
        return;
    auto q = TKvPgSql::CreateRead(FSql, true);
    if (FParametres)
        FParametres(*q);
    QStringList valeurs;
    for (q->Execute(); !q->Eof(); q->Next())
        valeurs << q->AsString(0);
    // Clearing the combo empties its editor and filling it can select the first value, so the text
    // is saved, the selection dropped and the text put back last.
    const QString texte = currentText();
    FSetting = true;
    clear();
    addItems(valeurs);
    setCurrentIndex(-1);
    setEditText(texte);
    FSetting = false;
}

QStringList Tkv7MruEdit::Propositions() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void Tkv7MruEdit::showPopup() {
    // Only the user's own opening (the editor has the focus) reads the values again.
    if (hasFocus())
        RemplirListe();
    QComboBox::showPopup();
}

void Tkv7MruEdit::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    setEditText(AValue.isValid() ? AValue.toString() : QString());
    FSetting = false;
}

void Tkv7MruEdit::ApplyReadOnly(bool v) {
    lineEdit()->setReadOnly(v);
    // A read-only line edit still leaves the drop-down button working, so mouse input is shut off
    // for the whole control.
    setAttribute(Qt::WA_TransparentForMouseEvents, v);
}

void Tkv7MruEdit::ApplyTextHint() {
    lineEdit()->setPlaceholderText(TextHint());
}

void Tkv7MruEdit::focusInEvent(QFocusEvent *e) {
    QComboBox::focusInEvent(e);
    Entered(e->reason());
}
