/*
 * Shows one check box that mirrors a registry value and writes it back as 1 or 0. CreateFrame
 * loads the box through Actualiser once the base has built the frame, and SauverFiche stores it,
 * then has the data module read the setting again. The registry is the only storage used here:
 * SauverFiche replaces the base save without calling it.
 */
#include "settings/FicheEcranTactil.h"

#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/KvDataFactModule.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

namespace {
const QString CleEcranTactil = QStringLiteral("\\Software\\VELMOR7");
} // namespace

TFrKvFicheEcranTactil::TFrKvFicheEcranTactil(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheEcranTactilInfoParams>()) {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *g =
        root->AddGroup(QStringLiteral("grpEcranTactil"), QStringLiteral("Activer le mode écran tactile"));
    FmodeTactuil = new TKvCheckBox;
    FmodeTactuil->setObjectName(QStringLiteral("modeTactuil"));
    FmodeTactuil->setText(QStringLiteral("Activer le mode écran tactile"));
    FmodeTactuil->setToolTip(
        QStringLiteral("Aciver le mode écran tactil \r\n(n'oublier pas d'activer le mode "
                       "tablette de windows afin de bénéficier du clavier virtuel)"));
    g->AddItem(QStringLiteral("itmmodeTactuil"), FmodeTactuil);
}

void TFrKvFicheEcranTactil::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

void TFrKvFicheEcranTactil::Actualiser(const TGUID &) {
    {
        // The box is set with the change counter raised, so that loading does not count as a
        // user's change; the guard ends with this block.
        const TDataChgGuard g(CompteurDataChg());
        LireEcranTactil();
    }
    SetModifiedByUser(false);
}

void TFrKvFicheEcranTactil::LireEcranTactil() {
    TRegistry reg;
    // Stays false when the key cannot be opened or the value does not exist, so the box then shows
    // off.
    bool actif = false;
    if (reg.OpenKey(CleEcranTactil, true)) {
        if (reg.ValueExists(QStringLiteral("EcranTactil"))) {
            try {
                actif = reg.ReadBool(QStringLiteral("EcranTactil"));
            } catch (const ERegistryException &) {
                actif = false; // not a whole number: off, as the program reads it
            }
        }
        reg.CloseKey();
    }
    FmodeTactuil->setChecked(actif);
}

bool TFrKvFicheEcranTactil::SauverFiche() {
    TRegistry reg;
    // The exception leaves before SetModifiedByUser(false), so the page keeps its modified state
    // when the key cannot be opened.
    if (!reg.OpenKey(CleEcranTactil, true))
        throw Exception(QStringLiteral("Impossible d'écrire le mode écran tactile."));
    reg.WriteInteger(QStringLiteral("EcranTactil"), FmodeTactuil->isChecked() ? 1 : 0);
    reg.CloseKey();
    SetModifiedByUser(false);
    // Reloading comes after the write, because it has to find the new value; without a data module
    // only the registry changes.
    if (Datafact)
        Datafact->loadEcranTactil();
    return true;
}

QString TFrKvFicheEcranTactil::GetTitleNode() {
    return QStringLiteral("Activer le mode écran tactile");
}

namespace {
const TInscription gInscriptionEcranTactil([] {
    InscrirePage(PageClasseOf<TFrKvFicheEcranTactil>(), TSD_ECRANTACTIL);
});
} // namespace
