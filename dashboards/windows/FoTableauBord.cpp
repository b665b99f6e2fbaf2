#include "dashboards/windows/FoTableauBord.h"

#include "dashboards/windows/FrTableauBord.h"
#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "shell/actions/ServicesCommandes.h"

TFoKvTableauBord::TFoKvTableauBord(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvTableauBord"));
    setWindowTitle(QStringLiteral("Tableau de bord"));
    resize(1020, 680);
}

TFrBaseFicheClass TFoKvTableauBord::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvTableauBord>();
}

TCustomInfoParams *TFoKvTableauBord::GetInfoParams() {
    return GetFrame() ? GetFrame()->InfoParams() : TFoBase::GetInfoParams();
}

TFrKvTableauBord *TFoKvTableauBord::FrameTableau() const {
    return dynamic_cast<TFrKvTableauBord *>(FFrame);
}

TFoKvTableauBord *OuvrirTableauBord(const TGUID &AId, bool AEdition) {
    // The configuration of the layout is not in this version: with AEdition the dashboard opens
    // for viewing.
    Q_UNUSED(AEdition);
    TFoBase *w =
        Formes().execute(FormeClasseOf<TFoKvTableauBord>(), [AId](TCustomInfoParams &p) { p.SetId(AId); });
    return dynamic_cast<TFoKvTableauBord *>(w);
}

void FermerTableauBord(const TGUID &AId) {
    QWidget *principale = FormesMainForm();
    if (!principale)
        return;
    const QList<TFoBase *> fenetres = FenetresMdi(principale);
    for (auto it = fenetres.rbegin(); it != fenetres.rend(); ++it) {
        auto *w = dynamic_cast<TFoKvTableauBord *>(*it);
        TFrKvTableauBord *f = w ? w->FrameTableau() : nullptr;
        if (!f || f->InfoParams()->Id() != AId)
            continue;
        f->Abandonner();
        w->close();
    }
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{4B0E6F2A-9C7D-4E15-B3A8-6D2F1C9E7A54}", FormeClasseOf<TFoKvTableauBord>(),
                    InfoParamsClassOf<TTdbInfoParams>());
    // The home page's widgets open dashboards through this entry.
    ServicesCommandes().OuvrirTableauBord = [](const TGUID &AId, bool AEdition) {
        OuvrirTableauBord(AId, AEdition);
    };
});
} // namespace
