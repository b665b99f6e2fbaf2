/*
 * Runs the employee file dialog and its two entry points, one for an existing third party and one
 * for a new employee. Both go through Formes().execute with two callbacks: the first fills the
 * parameters before the dialog works on them, the second runs on acceptance. The parameters are
 * the only channel between caller and frame, so the third party goes in, and comes back, through
 * CodeCli. The form itself adds deletion and the button row around the frame.
 */
#include "payroll/employees/FoFicheEmploye.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "payroll/employees/FicheEmploye.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtWidgets/QPushButton>

TFoKvFicheEmploye::TFoKvFicheEmploye(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QString::fromUtf8("Dossier salarié"));
    resize(920, 680);
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    FSupprimer = new QPushButton(QStringLiteral("Supprimer"));
    FSupprimer->setObjectName(QStringLiteral("Supprimer"));
    FSupprimer->setToolTip(
        QString::fromUtf8("Supprimer le dossier et son tiers (refusé si le tiers porte des documents)"));
    FSupprimer->setAutoDefault(false);
    FSupprimer->setMinimumWidth(110);
    boutons->AddItem(QStringLiteral("itmSupprimer"), FSupprimer)->SetShowCaption(false);
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setToolTip(QStringLiteral("Enregistrer le dossier"));
    // With neither default nor auto-default set, Enter typed in an edit field does not press this
    // button and save a half-filled file.
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
    connect(FSupprimer, &QPushButton::clicked, this, [this] { TraiterAction([this] { SupprimerClick(); }); });
}

TFrBaseFicheClass TFoKvFicheEmploye::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheEmploye>();
}

// The cast relies on GetFrameClass naming this very class. The result is null while there is no
// frame, which the callers test.
TFrKvFicheEmploye *TFoKvFicheEmploye::FicheFrame() {
    return static_cast<TFrKvFicheEmploye *>(GetFrame());
}

void TFoKvFicheEmploye::SupprimerClick() {
    TFrKvFicheEmploye *f = FicheFrame();
    if (!f || !f->SupprimerFiche()) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrClose);
}

void TFoKvFicheEmploye::FormShow() {
    TFoBase::FormShow();
    if (TFrKvFicheEmploye *f = FicheFrame())
        f->EditNom()->setFocus();
}

// Each look-up sits in its own block, so its query is released before the next one and before the
// dialog opens. With no live file found, the id stays empty and the frame starts a new file for
// ATiers.
bool FicheEmployeTiers(const TGUID &ATiers) {
    TGUID dossier;
    {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id FROM employe WHERE codecli_id = :id AND datesuppression IS NULL"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(ATiers);
        q->Execute();
        if (!q->Eof())
            dossier = q->AsUuid(0);
    }
    TGUID categorie;
    {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT codecat_id FROM client WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(ATiers);
        q->Execute();
        // A missing third party or a null category leaves the empty GUID.
        if (!q->Eof() && !q->IsNull(q->CurrentRecord(), 0))
            categorie = q->AsUuid(0);
    }
    bool ok = false;
    Formes().execute(
        FormeClasseOf<TFoKvFicheEmploye>(),
        [&](TCustomInfoParams &p) {
            p.SetId(dossier);
            p.SetCodeCat(categorie);
            if (auto *e = dynamic_cast<TFicheEmployeInfoParams *>(&p))
                e->CodeCli = ATiers;
        },
        [&](TCustomInfoParams &) { ok = true; });
    return ok;
}

TGUID FicheEmployeNouveau() {
    TGUID tiers;
    Formes().execute(
        FormeClasseOf<TFoKvFicheEmploye>(), [](TCustomInfoParams &p) { p.SetId(TGUID::Empty()); },
        [&](TCustomInfoParams &p) {
            // Reached only on acceptance, so a cancelled dialog leaves the returned GUID empty.
            if (auto *e = dynamic_cast<TFicheEmployeInfoParams *>(&p))
                tiers = e->CodeCli;
        });
    return tiers;
}

namespace {
const TInscription gInscriptionFicheEmploye([] {
    InscrireFenetre("{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F04}", FormeClasseOf<TFoKvFicheEmploye>(),
                    InfoParamsClassOf<TFicheEmployeInfoParams>(), true);
    ServicesCommandes().FicheEmployeNouveau = [] { return FicheEmployeNouveau(); };
});
} // namespace
