/*
 * Supplies the treasury flow page with what the shared reference page works from: bound editors
 * and four SQL statements on fluxtresorerie. The constructor ties each editor to a column by name,
 * InitComponent hands over statements whose parameters carry the same names, and a static object
 * registers the page under TSD_FLUXTRESOR.
 */
#include "settings/FicheFluxTresorerie.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"

TFrTaFicheFluxTresorerie::TFrTaFicheFluxTresorerie(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheFluxTresorerieInfoParams>(),
                          QStringLiteral("FluxTresorerie"), QStringLiteral("Catégorie de flux de trésorerie"),
                          QStringLiteral("CATEGORIE")) {
    auto *code = new TKvTextEdit;
    code->setMaxLength(20);
    Lier(code, "CODETFT", "Code flux", "Code unique pour la catégorie du flux");
    auto *categorie = new TKvTextEdit;
    categorie->setMaxLength(50);
    Lier(categorie, "CATEGORIE", "Catégorie", "Nom de la catégorie du flux");
    Lier(new TKvMemo, "OBSERVATION", "Observation");
    auto *flag = new TKvTextEdit;
    flag->setMaxLength(20);
    Lier(flag, "FLAG", "Ident", "Identité sert pour les filtres dans requêtes de rapports");
}

void TFrTaFicheFluxTresorerie::InitComponent() {
    // The parameters match the columns given to Lier, apart from case, so a column added to the
    // page has to be added here too. On insert, COALESCE replaces a NULL user with a fixed UUID,
    // and RETURNING id gives back the new row's key.
    FixerRequetes(
        QStringLiteral(
            "SELECT id, codetft, categorie, observation, flag\r\nFROM fluxtresorerie\r\nWHERE id = :id\r\n"),
        QStringLiteral(
            "INSERT INTO fluxtresorerie (iduser_id, codetft, categorie, observation, flag)\r\nVALUES "
            "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), "
            ":codetft, :categorie, :observation, :flag)\r\nRETURNING id\r\n"),
        QStringLiteral(
            "UPDATE fluxtresorerie SET\r\n   codetft = :codetft,\r\n   categorie = :categorie,\r\n   "
            "observation = :observation,\r\n   flag = :flag\r\nWHERE (id = :id)\r\n"),
        QStringLiteral("DELETE FROM fluxtresorerie WHERE (id = :id)\r\n"));
}

namespace {
const TInscription gInscriptionFluxTresorerie([] {
    InscrirePage(PageClasseOf<TFrTaFicheFluxTresorerie>(), TSD_FLUXTRESOR);
});
} // namespace
