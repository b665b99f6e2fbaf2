/*
 * Supplies the texts, table names and columns that turn the generic dated-values page into the
 * payroll scale page. Layout, loading and saving come from TFrKvFichePaieDatee, which receives
 * this description in its constructor.
 */
#include "payroll/settings/FichePaieBareme.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"

namespace {
// The function-local static is built on the first call and lives until the program ends, so the
// reference handed to the base class stays valid. Values are matched by position with the fields
// of TPaieDescriptionDatee, so their order matters.
const TPaieDescriptionDatee &DescriptionBareme() {
    static const TPaieDescriptionDatee d{
        "paie_bareme",
        "paie_bareme_tranche",
        "bareme_id",
        "Bareme",
        "Tranches",
        "ViewTranches",
        "Barème de paie",
        "Tranches datées",
        "Aucune tranche : utilisez + dans la barre de navigation",
        "Formules : BAREME(CODE; montant). Chaque tranche va de sa borne à la borne suivante de la même date "
        "d'effet, au taux indiqué ; la dernière est sans limite. La paie d'un mois prend les tranches de la "
        "date "
        "d'effet la plus récente. Saisissez les tranches en vigueur : le logiciel n'en fournit aucune.",
        "La date d'effet de la tranche est obligatoire.",
        "Saisissez la borne inférieure et le taux de la tranche.",
        {{"borne", "A partir de (borne inférieure)", "#,0.00"}, {"taux", "Taux (%)", "0.####"}},
        true};
    return d;
}
} // namespace

TFrKvFichePaieBareme::TFrKvFichePaieBareme(QWidget *aOwner)
    : TFrKvFichePaieDatee(aOwner, InfoParamsClassOf<TFichePaieBaremeInfoParams>(), DescriptionBareme()) {}

QString TFrKvFichePaieBareme::SqlListeReglage() {
    return QStringLiteral(
        "SELECT id, code || ' - ' || libelle FROM paie_bareme WHERE datesuppression IS NULL ORDER BY code");
}

QString TFrKvFichePaieBareme::SqlSuppressionReglage() {
    // Only marks the row, which the list above then leaves out. The IS NULL test keeps the first
    // deletion time if the statement runs twice.
    return QStringLiteral("UPDATE paie_bareme SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND "
                          "datesuppression IS NULL");
}

namespace {
const TInscription gInscriptionPaieBareme([] {
    InscrirePage(PageClasseOf<TFrKvFichePaieBareme>(), TSD_PAIEBAREME);
});
} // namespace
