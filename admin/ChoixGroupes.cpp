/*
 * Lets the user pick a user group in a small dialog and returns its id through InfoParams.
 * CreateFrame fills the combo by name, each item carrying its uuid as its object, and GroupeChoisi
 * reads that object back. The id is written at each change of the combo and once more by BoutonOk,
 * so the caller finds it in the parameters when the dialog ends.
 */
#include "admin/ChoixGroupes.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QPushButton>

TfrKvChoixGroupes::TfrKvChoixGroupes(QWidget *aOwner) : TFrBaseFiche(aOwner) {
    setObjectName(QStringLiteral("frKvChoixGroupes"));
    GrpRoot()->SetShowCaption(false);
    FChoisir = new TKvComboBox;
    FChoisir->setObjectName(QStringLiteral("Choisir"));
    FChoisir->setToolTip(QStringLiteral("Choisir un groupe utilisateur"));
    GrpRoot()->AddItem(QStringLiteral("itmChoisir"), FChoisir, QStringLiteral("Choisir"));
    connect(FChoisir, &QComboBox::currentIndexChanged, this, [this] { InfoParams()->SetId(GroupeChoisi()); });
}

void TfrKvChoixGroupes::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Held while the combo is filled, so that the filling does not pass for a user's change.
    const TDataChgGuard g(CompteurDataChg());
    FChoisir->BeginUpdate();
    FChoisir->ClearItems();
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("select id, nom from usergroups order by nom"), true);
    q->Execute();
    for (; !q->Eof(); q->Next())
        FChoisir->AddItem(q->AsString(1), q->AsUuid(0));
    FChoisir->EndUpdate();
    // Confirming without touching the combo answers the first group.
    if (FChoisir->ItemCount() > 0)
        FChoisir->SetItemIndex(0);
    // Written explicitly, so the answer is set even if selecting the first item sends no index
    // change.
    InfoParams()->SetId(GroupeChoisi());
}

TGUID TfrKvChoixGroupes::GroupeChoisi() const {
    const std::any &o = FChoisir->ItemObject(FChoisir->ItemIndex());
    // The pointer form of any_cast gives null instead of throwing when the item carries no uuid.
    if (const TGUID *g = std::any_cast<TGUID>(&o))
        return *g;
    return TGUID();
}

void TfrKvChoixGroupes::BoutonOk() {
    InfoParams()->SetId(GroupeChoisi());
    SetModifiedByUser(false);
}

void TfrKvChoixGroupes::BoutonCancel(TCloseAction &Action) {
    Action = caFree;
    SetModifiedByUser(false);
}

TFokvChoixGroupe::TFokvChoixGroupe(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FokvChoixGroupe"));
    setWindowTitle(QStringLiteral("Chosir un groupe"));
    btValider()->setText(QStringLiteral("Ok"));
    resize(360, 130);
}

TFrBaseFicheClass TFokvChoixGroupe::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvChoixGroupes>();
}

namespace {
// Ties the window to its identifier at load time, with TCustomInfoParams as the parameter class
// that carries the id.
const TInscription gInscriptionChoixGroupe([] {
    InscrireFenetre("{D65DAB69-94AE-4574-B857-E474481635D1}", FormeClasseOf<TFokvChoixGroupe>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
