/*
 * Shows the user groups as a checkable list and saves the checked ones as the dashboard's sharing.
 * ChoisirGroupesTableauBord opens the window with the id and title, CreateFrame then has
 * Actualiser read the groups, and SauverFiche sends the checked ids to PartagerTableau. The list
 * items carry no id: item i stands for FGroupes[i], so the two must keep the same order.
 */
#include "dashboards/windows/TdbGroupes.h"

#include "data/KvPgErreurUtilisateur.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/TailleFenetre.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <algorithm>

void TTdbGroupesInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // The title is copied only from parameters of this class; from any other, just the inherited
    // part is taken.
    if (auto *p = dynamic_cast<const TTdbGroupesInfoParams *>(&info))
        Titre = p->Titre;
}

TFrKvTdbGroupes::TFrKvTdbGroupes(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TTdbGroupesInfoParams>()) {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FLblAide = root->AddItem(QStringLiteral("LblAide"), nullptr,
                             QStringLiteral("Groupes d'utilisateurs qui voient le tableau de bord."));
    FLblAide->SetWordWrap(true);
    FLstGroupes = new QListWidget;
    FLstGroupes->setObjectName(QStringLiteral("LstGroupes"));
    // Sorting would separate the rows from FGroupes, and SauverFiche would then share with the
    // wrong groups.
    FLstGroupes->setSortingEnabled(false);
    FItmGroupes = root->AddItem(QStringLiteral("itmLstGroupes"), FLstGroupes);
    FItmGroupes->SetShowCaption(false);
    FItmGroupes->SetAlignVert(avClient);
    // A check mark is the user's change.
    connect(FLstGroupes, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        // The signal also fires while Actualiser fills the list; the counter held by its guard
        // keeps those changes from marking the form as modified.
        if (!flgDataChg())
            SetModifiedByUser(true);
    });
}

void TFrKvTdbGroupes::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Set before Actualiser, which replaces this caption with the error when the groups cannot be
    // read; the other order would hide that message.
    FLblAide->SetCaption(QStringLiteral("Groupes d'utilisateurs qui voient le tableau de bord « ") +
                         Params()->Titre +
                         QStringLiteral(" ». Le groupe ADMIN voit tous les tableaux ; chacun ne voit que les "
                                        "chiffres de ses magasins autorisés."));
    Actualiser(Params()->Id());
}

void TFrKvTdbGroupes::Actualiser(const TGUID &AId) {
    FIllisible = false;
    try {
        FGroupes = LireGroupesTableau(AId);
    } catch (const Exception &e) {
        FGroupes.clear();
        // Remembered for SauverFiche: the list is empty after a failed read, and saving it would
        // mean sharing with no group.
        FIllisible = true;
        FLblAide->SetCaption(QStringLiteral("Les groupes ne peuvent pas être lus : ") +
                             MessageUtilisateur(e));
    }
    FItmGroupes->SetEnabled(!FIllisible);
    FLstGroupes->setEnabled(!FIllisible);
    {
        const TDataChgGuard garde(CompteurDataChg());
        FLstGroupes->setUpdatesEnabled(false);
        FLstGroupes->clear();
        for (const TTdbGroupe &g : std::as_const(FGroupes)) {
            auto *item = new QListWidgetItem(g.Nom, FLstGroupes);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(g.Autorise ? Qt::Checked : Qt::Unchecked);
        }
        FLstGroupes->setUpdatesEnabled(true);
    }
    // What has just been read is the saved state, so any earlier mark of change is dropped.
    SetModifiedByUser(false);
}

bool TFrKvTdbGroupes::SauverFiche() {
    // Nothing is sent when the groups could not be read, and the result is still true.
    if (FIllisible)
        return true;
    QList<TGUID> ids;
    const int n = std::min(int(FGroupes.size()), FLstGroupes->count());
    for (int i = 0; i < n; ++i)
        if (FLstGroupes->item(i)->checkState() == Qt::Checked)
            ids << FGroupes.at(i).Id;
    try {
        // The whole checked set is passed, not the differences; with no box checked the list is
        // empty and is still sent.
        PartagerTableau(Params()->Id(), ids);
    } catch (const Exception &e) {
        // On failure the modified mark stays, since it is cleared only after a successful save.
        FInfo->flgError = true;
        Prompts::ShowWarning(QStringLiteral("Le partage n'est pas enregistré :\r\n") + MessageUtilisateur(e));
        return false;
    }
    SetModifiedByUser(false);
    return true;
}

void TFrKvTdbGroupes::BoutonCancel(TCloseAction &Action) {
    // Cleared first, so that the inherited cancel runs with no pending change marked.
    SetModifiedByUser(false);
    TFrBaseFiche::BoutonCancel(Action);
}

TFoKvTdbGroupes::TFoKvTdbGroupes(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Groupes autorisés"));
    resize(TailleDansEcran(QSize(440, 460)));
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setText(QStringLiteral("Enregistrer"));
    btValider()->setAutoDefault(false);
}

TFrBaseFicheClass TFoKvTdbGroupes::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvTdbGroupes>();
}

bool ChoisirGroupesTableauBord(const TGUID &AId, const QString &ATitre) {
    bool valide = false;
    // Both lambdas hold references to this function's parameters and locals, so they must run
    // before execute returns. The second one alone sets valide.
    Formes().execute(
        FormeClasseOf<TFoKvTdbGroupes>(),
        [&](TCustomInfoParams &p) {
            p.SetId(AId);
            if (auto *e = dynamic_cast<TTdbGroupesInfoParams *>(&p))
                e->Titre = ATitre;
        },
        [&](TCustomInfoParams &) { valide = true; });
    return valide;
}

namespace {
const TInscription gInscriptionTdbGroupes([] {
    InscrireFenetre("{A8899168-F445-4955-B7CC-6B71E9135022}", FormeClasseOf<TFoKvTdbGroupes>(),
                    InfoParamsClassOf<TTdbGroupesInfoParams>());
});
} // namespace
