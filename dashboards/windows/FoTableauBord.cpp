/*
 * Hosts the dashboard frame in a window and holds the routines that open, close, create and copy
 * dashboards. Creating and copying both prepare a dashboard and its configuration in memory, hand
 * them to CreerTableauBord, and only when an identifier comes back refresh the lists and open the
 * result in configuration. The registration at the end makes the window class known under its
 * identifier and fills the service entry through which dashboards can be opened.
 */
#include "dashboards/windows/FoTableauBord.h"

#include "dashboards/windows/FrTableauBord.h"
#include "dashboards/windows/ListeTableauxBord.h"
#include "dashboards/windows/TdbProprietes.h"
#include "data/KvPgErreurUtilisateur.h"
#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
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
    // The frame carries the dashboard's identifier, so its parameters win as soon as it exists;
    // until then the base class answers.
    return GetFrame() ? GetFrame()->InfoParams() : TFoBase::GetInfoParams();
}

TFrKvTableauBord *TFoKvTableauBord::FrameTableau() const {
    return dynamic_cast<TFrKvTableauBord *>(FFrame);
}

TFoKvTableauBord *OuvrirTableauBord(const TGUID &AId, bool AEdition) {
    TFoBase *w =
        Formes().execute(FormeClasseOf<TFoKvTableauBord>(), [AId](TCustomInfoParams &p) { p.SetId(AId); });
    // Null when the window obtained is not a dashboard window; the caller then gets null and no
    // configuration is started.
    auto *t = dynamic_cast<TFoKvTableauBord *>(w);
    // a new window or the one brought forward
    if (AEdition && t && t->FrameTableau())
        t->FrameTableau()->EntrerEdition();
    return t;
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
        // Must come before close(): closing a window whose configuration has changed would
        // otherwise save it.
        f->Abandonner();
        w->close();
    }
}

TGUID NouveauTableauBord() {
    const TTdbConfig config = LireConfig(QStringLiteral("{}"));
    TTdbTableau tableau;
    TGUID id;
    CreerTableauBord(id, tableau, config, false);
    if (!id.IsEmpty()) {
        RafraichirListesTableauxBord();
        OuvrirTableauBord(id, true);
    }
    return id;
}

TGUID DupliquerTableauBord(const TGUID &AId) {
    TGUID id;
    TTdbTableau tableau;
    TTdbConfig config;
    // Only the reading is guarded: a failure warns the user and leaves before anything has been
    // created.
    try {
        tableau = LireTableau(AId);
        config = LireConfig(tableau.ConfigJson);
        tableau.Id = TGUID::Empty();
        tableau.Modele = false;
    } catch (const Exception &e) {
        Prompts::ShowWarning(QStringLiteral("Le tableau de bord ne peut pas être lu :\r\n") +
                             MessageUtilisateur(e));
        return TGUID::Empty();
    }
    tableau.Groupes.clear();
    // The stamp names the version read: the copy is a new dashboard.
    tableau.DateModif.clear();
    tableau.Code = CodeCopieTableau(tableau.Code);
    // The cut to 80 characters counts the nine of the prefix, so 71 remain for the source's title:
    // one of 75 characters loses its last 4.
    tableau.Titre = (QStringLiteral("Copie de ") + tableau.Titre).left(80);
    CreerTableauBord(id, tableau, config, true);
    if (!id.IsEmpty()) {
        RafraichirListesTableauxBord();
        OuvrirTableauBord(id, true);
    }
    return id;
}

QString CodeCopieTableau(const QString &ACode) {
    QStringList codes;
    // Without the list the first copy code is proposed; the dossier refuses a code already taken.
    JournaliserEchec(QStringLiteral("Liste des tableaux de bord"), [&] {
        for (const TTdbTableau &t : LireListeTableaux())
            codes << t.Code;
    });
    return CodeCopieParmi(ACode, codes);
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{4B0E6F2A-9C7D-4E15-B3A8-6D2F1C9E7A54}", FormeClasseOf<TFoKvTableauBord>(),
                    InfoParamsClassOf<TTdbInfoParams>());
    // The home page's widgets open dashboards through this entry.
    ServicesCommandes().OuvrirTableauBord = [](const TGUID &AId, bool AEdition) {
        // The window returned is dropped here: callers of this entry get no pointer to it.
        OuvrirTableauBord(AId, AEdition);
    };
});
} // namespace
