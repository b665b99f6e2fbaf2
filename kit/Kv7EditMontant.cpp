#include "kit/Kv7EditMontant.h"

#include "kit/KvEditorRepository.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/messenger/Messenger.h"

#include <QtGui/QAction>
#include <QtGui/QFocusEvent>
#include <QtGui/QIcon>
#include <cmath>

namespace {

// The deferred show of the check result, as the editor's private message: at most one pending.
constexpr int WM_MONTRER_CONTROLE = 1;

QIcon CheckGlyph(bool red) {
    return QIcon(red ? QStringLiteral(":/kit/SBROUGE.png") : QStringLiteral(":/kit/SBVERT.png"));
}

const TInscription gInscription([] {
    KvEditorRepository::Register(QStringLiteral("TKvEditMontantProperties"),
                                 QStringLiteral("EditMontant|Editeur des montants des calculés"));
});

} // namespace

void TKv7CustomEditMontantProperties::SetValueCalculated(double v) {
    FValueCalculated = v;
    if (FEdit) {
        FEdit->FStateButtonError = -1; // every setting reports
        FEdit->RefreshCheck();
    }
}

bool TKv7CustomEditMontantProperties::Down() const {
    return FEdit && std::fabs(FValueCalculated - FEdit->Value()) > FEpsilon;
}

void TKv7CustomEditMontantProperties::SetReadOnly(bool v) {
    FReadOnly = v;
    if (FEdit)
        FEdit->setReadOnly(v);
}

void TKv7CustomEditMontantProperties::Assign(const TKv7CustomEditMontantProperties &other) {
    SetReadOnly(other.FReadOnly);
    FEpsilon = other.FEpsilon;
    SetValueCalculated(other.FValueCalculated);
}

TKv7CustomEditMontant::TKv7CustomEditMontant(QWidget *parent)
    : TNumberEdit(parent), FProperties(this), FMessages(new TMessenger(this)) {
    FMessages->OnMessage = [this](int, qintptr AMismatch, qintptr) {
        FStateButtonError = int(AMismatch);
        FCheckButton->setIcon(CheckGlyph(AMismatch != 0));
        FCheckButton->setVisible(true);
        return true;
    };
    FCheckButton = addAction(CheckGlyph(false), QLineEdit::TrailingPosition);
    FCheckButton->setVisible(false);
    QObject::connect(FCheckButton, &QAction::triggered, this, [this] { ClickCheckButton(); });
    QObject::connect(this, &QLineEdit::textEdited, this, [this] { FUserModified = true; });
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] { FUserModified = false; });
    resize(121, 21);
}

TKv7CustomEditMontant::~TKv7CustomEditMontant() = default;

double TKv7CustomEditMontant::Value() const {
    return TNumberEdit::Value();
}

void TKv7CustomEditMontant::SetValue(double v) {
    if (v == Value() || FUserModified)
        return;
    SetEditValue(v);
    FProperties.SetValueCalculated(v);
}

void TKv7CustomEditMontant::SetHint(const QString &v) {
    FHint = v;
    if (FStateButtonError != 1)
        setToolTip(v);
}

bool TKv7CustomEditMontant::CheckButtonVisible() const {
    return FCheckButton->isVisible();
}

void TKv7CustomEditMontant::EditValueChanged() {
    TNumberEdit::EditValueChanged();
    RefreshCheck();
}

void TKv7CustomEditMontant::focusOutEvent(QFocusEvent *e) {
    TNumberEdit::focusOutEvent(e);
    FUserModified = false;
}

void TKv7CustomEditMontant::RefreshCheck() {
    const int mismatch = std::fabs(FProperties.FValueCalculated - Value()) > FProperties.FEpsilon ? 1 : 0;
    if (mismatch == FStateButtonError)
        return;
    if (mismatch)
        setToolTip(QStringLiteral("la Valeur stockée: ") + FormatFloat(QStringLiteral("#,0.00###"), Value()) +
                   QStringLiteral(" est différente de celle calculée: ") +
                   FormatFloat(QStringLiteral("#,0.00###"), FProperties.FValueCalculated));
    else
        setToolTip(FHint);
    FMessages->Post(WM_MONTRER_CONTROLE, mismatch);
}

void TKv7CustomEditMontant::ClickCheckButton() {
    if (std::fabs(FProperties.FValueCalculated - Value()) > FProperties.FEpsilon && !FProperties.FReadOnly) {
        // A change made by the user: it passes even over typing not yet posted.
        FUserModified = false;
        SetEditValue(FProperties.FValueCalculated);
        FUserModified = true;
        if (OnEditValueChanged)
            OnEditValueChanged(this);
        FUserModified = false;
    }
    if (FProperties.OnBoutonClick)
        FProperties.OnBoutonClick(this);
}

// ---------------------------------------------------------------------------------------------
// Field-bound form

Tkv7DBEditMontant::Tkv7DBEditMontant(QWidget *parent) : TKv7CustomEditMontant(parent) {
    TNumberEdit::OnEditValueChanged = [this](TNumberEdit *) {
        if (!FSetting)
            UserChanged();
    };
}

void Tkv7DBEditMontant::DoSetEditValue(const QVariant &AValue) {
    FSetting = true;
    TNumberEdit::SetEditValue(AValue);
    FSetting = false;
}

void Tkv7DBEditMontant::ApplyReadOnly(bool v) {
    setReadOnly(v);
    Properties().SetReadOnly(v);
}

void Tkv7DBEditMontant::focusInEvent(QFocusEvent *e) {
    TKv7CustomEditMontant::focusInEvent(e);
    Entered(e->reason());
}
