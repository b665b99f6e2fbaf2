/*
 * Edits one row of artdepot through a single text field, leaving loading, title and modified state
 * to the reference base; a static object at the end ties the page to its settings node.
 */
#include "settings/FicheRayonnage.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"

TFrTaFicheRayonnage::TFrTaFicheRayonnage(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheRayonnageInfoParams>(), QStringLiteral("Rayonnage"),
                          QStringLiteral("Rayonnage"), QStringLiteral("NOM")) {
    auto *nom = new TKvTextEdit;
    nom->setMaxLength(80);
    Lier(nom, "NOM", "Nom", "Nom du rayonnage");
}

void TFrTaFicheRayonnage::InitComponent() {
    // The insert sends no id: the server supplies it and RETURNING hands it back.
    FixerRequetes(QStringLiteral("SELECT id, nom\r\nFROM artdepot\r\nWHERE id = :id\r\n"),
                  QStringLiteral("INSERT INTO artdepot (nom)\r\nVALUES (:nom)\r\nRETURNING id\r\n"),
                  QStringLiteral("UPDATE artdepot SET\r\n   nom = :nom\r\nWHERE (id = :id)\r\n"),
                  QStringLiteral("DELETE FROM artdepot WHERE (id = :id)\r\n"));
}

namespace {
const TInscription gInscriptionRayonnage([] {
    InscrirePage(PageClasseOf<TFrTaFicheRayonnage>(), TSD_RAYONNAGE);
});
} // namespace
