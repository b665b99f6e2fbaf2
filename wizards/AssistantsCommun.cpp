#include "wizards/AssistantsCommun.h"

#include "data/KvSession.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QPushButton>

#include <algorithm>

bool AssistantAutorise() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

QString TexteAssistantsReserves() {
    return QString::fromUtf8("Les assistants de mise en place sont réservés aux administrateurs du dossier.");
}

bool AssistantVerifierDroits() {
    if (AssistantAutorise())
        return true;
    Prompts::ShowWarning(TexteAssistantsReserves());
    return false;
}

bool AssistantInitialiser(const std::function<void()> &AInitialiser) {
    try {
        AInitialiser();
    } catch (const Exception &e) {
        Prompts::ShowError(e.Message());
        return false;
    } catch (const std::exception &e) {
        Prompts::ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

TFoAssistant::TFoAssistant(QWidget *AOwner, const QString &ANom, const QString &ATitre, int ALargeur,
                           int AHauteur)
    : TFoBase(AOwner) {
    setObjectName(ANom);
    setWindowFlag(Qt::Dialog, true);
    setWindowTitle(ATitre);
    SetFormStyle(fsNormal);
    resize(ALargeur, AHauteur);
    ItmValider()->SetVisible(false);
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
}

TCustomInfoParams *TFoAssistant::GetInfoParams() {
    return FFrame ? FFrame->InfoParams() : TFoBase::GetInfoParams();
}

void TFoAssistant::MontrerModal(QWidget *AOwner, QWidget *AFocus) {
    if (QScreen *ecran = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->availableGeometry();
        resize(std::min(width(), zone.width()), std::min(height(), zone.height()));
        move(zone.center() - rect().center());
    }
    if (AFocus)
        AFocus->setFocus();
    ShowModal();
}
