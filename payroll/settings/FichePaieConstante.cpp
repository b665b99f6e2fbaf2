/*
 * Describes the payroll constant page to TFrKvFichePaieDatee, which does the actual work: a header
 * row in paie_constante and dated rows in paie_constante_valeur linked by constante_id.
 */
#include "payroll/settings/FichePaieConstante.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"

namespace {
// Returns a static, so the reference given to the base constructor outlives the page. The help
// text states the dating rule: with values effective on 1 January and 15 March, the March pay
// takes the second, as 15 March does not pass 31 March, while February keeps the first.
const TPaieDescriptionDatee &DescriptionConstante() {
    static const TPaieDescriptionDatee d{
        "paie_constante",
        "paie_constante_valeur",
        "constante_id",
        "Constante",
        "Valeurs",
        "ViewValeurs",
        "Constante de paie",
        "Valeurs datées",
        "Aucune valeur : utilisez + dans la barre de navigation",
        "Formules : CONST.CODE. La paie d'un mois prend la valeur la plus récente dont la date d'effet ne "
        "dépasse "
        "pas le dernier jour du mois. Saisissez les valeurs en vigueur : le logiciel n'en fournit aucune.",
        "La date d'effet de la valeur est obligatoire.",
        "Saisissez la valeur de la constante.",
        {{"valeur", "Valeur", ",0.######"}},
        false};
    return d;
}
} // namespace

TFrKvFichePaieConstante::TFrKvFichePaieConstante(QWidget *aOwner)
    : TFrKvFichePaieDatee(aOwner, InfoParamsClassOf<TFichePaieConstanteInfoParams>(),
                          DescriptionConstante()) {}

QString TFrKvFichePaieConstante::SqlListeReglage() {
    return QStringLiteral("SELECT id, code || ' - ' || libelle FROM paie_constante WHERE datesuppression IS "
                          "NULL ORDER BY code");
}

QString TFrKvFichePaieConstante::SqlSuppressionReglage() {
    // Soft deletion: the row remains for whatever refers to it, and a second run changes nothing.
    return QStringLiteral("UPDATE paie_constante SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND "
                          "datesuppression IS NULL");
}

namespace {
const TInscription gInscriptionPaieConstante([] {
    InscrirePage(PageClasseOf<TFrKvFichePaieConstante>(), TSD_PAIECONSTANTE);
});
} // namespace
