/*
 * Edits a date-time whose lowest allowed value stands for null. Values set by code, by the
 * calendar buttons or by Delete on the whole text pass through Montrer, which mutes the change
 * signal with FSetting; ChoisirParUtilisateur then reports the change itself, while DoSetEditValue
 * leaves that to its caller. Typing reaches UserChanged through the signal. The calendar is built
 * on first need.
 */
#include "platform/editors/DateTimeEdit.h"

#include "platform/editors/SaisieDate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

TKvDateTimeEdit::TKvDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent) {
    setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0))); // the minimum is the null value
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    SetDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    FSetting = true;
    setDateTime(minimumDateTime());
    FSetting = false;

    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        MettreAJourIndice();
        if (!FSetting)
            UserChanged();
    });
    connect(this, &QDateTimeEdit::editingFinished, this, [this] { ValidateEdit(); });
    // The signal was not yet connected when the null value was set above, so the tool tip gets its
    // first state here.
    MettreAJourIndice();
    SaisieDate::Equiper(this, [this] { PreparerCalendrier(); });
}

// The calendar with its buttons, made when it is first about to open.
void TKvDateTimeEdit::PreparerCalendrier() {
    // FEffacer doubles as the "already built" flag, so the callback given to SaisieDate and the
    // three button getters can come in any order and share one calendar.
    if (FEffacer)
        return;
    QCalendarWidget *cal = new QCalendarWidget(this);
    cal->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    cal->setGridVisible(false);
    QTextCharFormat aujourdhui;
    aujourdhui.setFontWeight(QFont::Bold);
    aujourdhui.setFontUnderline(true);
    cal->setDateTextFormat(QDate::currentDate(), aujourdhui);
    auto *boutons = new QHBoxLayout;
    auto bouton = [&](const QString &ATexte) {
        auto *b = new QToolButton(cal);
        b->setText(ATexte);
        b->setAutoRaise(true);
        boutons->addWidget(b);
        return b;
    };
    FEffacer = bouton(QStringLiteral("Effacer"));
    boutons->addStretch();
    FMaintenant = bouton(QStringLiteral("Maintenant"));
    FAujourdhui = bouton(QStringLiteral("Aujourd'hui"));
    if (auto *l = qobject_cast<QBoxLayout *>(cal->layout()))
        l->addLayout(boutons);
    setCalendarWidget(cal);
    // An invalid variant means null. The calendar sits inside the pop-up, so its top-level window
    // is the one to close.
    connect(FEffacer, &QToolButton::clicked, this, [this] {
        ChoisirParUtilisateur(QVariant());
        calendarWidget()->window()->close();
    });
    connect(FMaintenant, &QToolButton::clicked, this, [this] {
        ChoisirParUtilisateur(DateTime::Now());
        calendarWidget()->window()->close();
    });
    connect(FAujourdhui, &QToolButton::clicked, this, [this] {
        ChoisirParUtilisateur(DateTime::Today());
        calendarWidget()->window()->close();
    });
}

QToolButton *TKvDateTimeEdit::BoutonEffacer() {
    PreparerCalendrier();
    return FEffacer;
}

QToolButton *TKvDateTimeEdit::BoutonMaintenant() {
    PreparerCalendrier();
    return FMaintenant;
}

QToolButton *TKvDateTimeEdit::BoutonAujourdhui() {
    PreparerCalendrier();
    return FAujourdhui;
}

void TKvDateTimeEdit::SelectAll() {
    SaisieDate::ToutSelectionner(this);
}

QVariant TKvDateTimeEdit::EditValue() const {
    return IsNull() ? QVariant() : QVariant(DateTime::FromQDateTime(dateTime()));
}

QString TKvDateTimeEdit::Text() const {
    return IsNull() ? QString() : dateTime().toString(displayFormat());
}

// The change is reported even when the value stays the same, since nothing here compares old and
// new.
void TKvDateTimeEdit::ChoisirParUtilisateur(const QVariant &AValue) {
    Montrer(AValue);
    UserChanged();
}

void TKvDateTimeEdit::Montrer(const QVariant &AValue) {
    FSetting = true;
    bool ok = false;
    const double v = AValue.toDouble(&ok);
    // Whatever does not read as a number above NullDate becomes the minimum, hence null: an
    // invalid variant, a text such as "abc", or NullDate itself.
    if (!AValue.isValid() || AValue.isNull() || !ok || v <= NullDate)
        setDateTime(minimumDateTime());
    else
        setDateTime(DateTime::ToQDateTime(v));
    FSetting = false;
    MettreAJourIndice();
}

void TKvDateTimeEdit::DoSetEditValue(const QVariant &AValue) {
    Montrer(AValue);
}

void TKvDateTimeEdit::ApplyTextHint() {
    MettreAJourIndice();
}

void TKvDateTimeEdit::MettreAJourIndice() {
    setToolTip(IsNull() ? TextHint() : QString());
}

void TKvDateTimeEdit::focusInEvent(QFocusEvent *e) {
    QDateTimeEdit::focusInEvent(e);
    Entered(e->reason());
}

void TKvDateTimeEdit::keyPressEvent(QKeyEvent *e) {
    // With the whole text selected, either key clears to null in one step; with a partial
    // selection, or when read-only, the key goes on to Qt's own handling.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && !ReadOnly() &&
        lineEdit()->selectedText().size() == lineEdit()->text().size()) {
        ChoisirParUtilisateur(QVariant());
        return;
    }
    QDateTimeEdit::keyPressEvent(e);
}
