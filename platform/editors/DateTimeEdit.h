#pragma once
// A date-and-time editor with a null value: the calendar pop-up shows week numbers, marks today
// and offers to clear the value or take the current time or today's date. Empty while null. A
// date is typed whole and read when the typing ends (SaisieDate.h).

#include "platform/editors/Editors.h"

#include <QtWidgets/QDateTimeEdit>

class QCalendarWidget;
class QToolButton;

class TKvDateTimeEdit : public QDateTimeEdit, public TCustomEdit {
public:
    explicit TKvDateTimeEdit(QWidget *parent = nullptr);
    QWidget *EditWidget() override { return this; }
    // The date-time as a TDateTime value, invalid when null.
    QVariant EditValue() const override;
    QString Text() const override;
    bool IsTextEdit() const override { return true; }
    void SelectAll() override;
    bool IsNull() const { return dateTime() == minimumDateTime(); }
    // Sets the value as the user would (the value-changed handler runs).
    void ChoisirParUtilisateur(const QVariant &AValue);
    // The pop-up's buttons (the calendar is made with them when first asked for).
    QToolButton *BoutonEffacer();
    QToolButton *BoutonMaintenant();
    QToolButton *BoutonAujourdhui();

protected:
    void DoSetEditValue(const QVariant &AValue) override;
    void ApplyReadOnly(bool v) override { setReadOnly(v); }
    void ApplyDisplayFormat() override { setDisplayFormat(DisplayFormat()); }
    void ApplyTextHint() override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Montrer(const QVariant &AValue);
    void MettreAJourIndice();
    void PreparerCalendrier();
    bool FSetting = false;
    QToolButton *FEffacer = nullptr;
    QToolButton *FMaintenant = nullptr;
    QToolButton *FAujourdhui = nullptr;
};
