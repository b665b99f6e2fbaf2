#include "wizards/AssistantsCommun.h"

#include "data/KvSession.h"

bool AssistantAutorise() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

QString TexteAssistantsReserves() {
    return QString::fromUtf8("Les assistants de mise en place sont réservés aux administrateurs du dossier.");
}
