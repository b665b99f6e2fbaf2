#include "wizards/AssistantsCommun.h"

#include "data/KvSession.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"

bool AssistantAutorise() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

QString TexteAssistantsReserves() {
    return QString::fromUtf8("Les assistants de mise en place sont réservés aux administrateurs du dossier.");
}

void RemplacerLignesAssistant(TGridTableView *AView, const std::vector<std::vector<QVariant>> &ALignes) {
    auto *s = dynamic_cast<TGridMemorySource *>(AView->DataController()->CustomDataSource());
    AView->BeginUpdate();
    s->SetRecordCount(0);
    s->SetRecordCount(int(ALignes.size()));
    for (size_t r = 0; r < ALignes.size(); ++r)
        for (size_t c = 0; c < ALignes[r].size(); ++c)
            s->SetValue(int(r), int(c), ALignes[r][c]);
    s->DataChanged();
    AView->EndUpdate();
}
