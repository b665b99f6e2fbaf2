/*
 * Gives the brands page its three bound editors and the statements for one row of marque, passes
 * both to the shared reference page, and registers the page under TSD_MARQUE.
 */
#include "settings/FicheMarques.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"

TFrTaFicheMarques::TFrTaFicheMarques(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheMarquesInfoParams>(), QStringLiteral("Marques"),
                          QStringLiteral("Marque / format"), QStringLiteral("NOM")) {
    auto *nom = new TKvTextEdit;
    nom->setMaxLength(80);
    Lier(nom, "NOM", "Nom", "Nom de la marque ou du format");
    Lier(new TKvMemo, "OBSERVATION", "Observation");
    auto *flag = new TKvTextEdit;
    flag->setMaxLength(20);
    Lier(flag, "FLAG", "Ident", "Identité sert pour les filtres dans requêtes de rapports");
}

void TFrTaFicheMarques::InitComponent() {
    // The parameters nom, observation and flag answer to the columns bound in the constructor.
    // iduser_id is written on insert alone, with a fixed UUID when get_current_user_id() yields
    // NULL, and an update leaves it as it was.
    FixerRequetes(
        QStringLiteral("SELECT id, nom, observation, flag\r\nFROM marque\r\nWHERE id = :id\r\n"),
        QStringLiteral("INSERT INTO marque (iduser_id, nom, observation, flag)\r\nVALUES "
                       "(COALESCE(public.get_current_user_id(), "
                       "'00000000-0000-0000-0000-000000000000'::UUID), :nom, :observation, "
                       ":flag)\r\nRETURNING id\r\n"),
        QStringLiteral("UPDATE marque SET\r\n   nom = :nom,\r\n   observation = :observation,\r\n   flag "
                       "= :flag\r\nWHERE (id = :id)\r\n"),
        QStringLiteral("DELETE FROM marque WHERE (id = :id)\r\n"));
}

namespace {
const TInscription gInscriptionMarques([] { InscrirePage(PageClasseOf<TFrTaFicheMarques>(), TSD_MARQUE); });
} // namespace
