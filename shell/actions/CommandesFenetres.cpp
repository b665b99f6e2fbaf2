#include "shell/actions/CommandesFenetres.h"

#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"

#include "framework/Formes.h"
#include "kit/KvEditeurText.h"

TVelmorExecution CommandeFenetre(const QString &AClasse, TFillInfoParamsProc AFiller, TFenetreMulti AMulti) {
    return [AClasse, AFiller = std::move(AFiller), AMulti](const TVelmorDefinitionAction &ADefinition) {
        OuvrirFenetreRemplie(ADefinition, AClasse, AFiller,
                             AMulti == TFenetreMulti::Ctrl && ToucheCtrlEnfoncee());
    };
}

TFillInfoParamsProc RemplirTypeOper(int32_t ATypeOper) {
    return [ATypeOper](TCustomInfoParams &p) { p.SetTypeOper(ATypeOper); };
}

void OuvrirSuiviCommandes(const TVelmorDefinitionAction &ADefinition, int ATypeCli) {
    OuvrirFenetreRemplie(ADefinition, QStringLiteral("TFoKvListeBcomLiv"),
                         [ATypeCli](TCustomInfoParams &p) { p.SetTypeX(ATypeCli); });
}

void OuvrirEcheanciers(const TVelmorDefinitionAction &ADefinition, int ATypeCli) {
    OuvrirFenetreRemplie(
        ADefinition, QStringLiteral("TFoKvListeEcheanciers"),
        [ATypeCli](TCustomInfoParams &p) { p.SetChamp(QStringLiteral("typecli"), ATypeCli); });
}

void OuvrirListeLiaisons(const TVelmorDefinitionAction &ADefinition, const QString &ATypesLiens,
                         const QString &ATitre) {
    OuvrirFenetreRemplie(ADefinition, QStringLiteral("TFoKvListeBLFact"),
                         [ATypesLiens, ATitre](TCustomInfoParams &p) {
                             p.SetChamp(QStringLiteral("TypeLiens"), ATypesLiens);
                             p.SetChamp(QStringLiteral("Title"), ATitre);
                             // toInt gives 0 for a first element that is not a number.
                             p.SetTypeOper(ATypesLiens.section(QLatin1Char(','), 0, 0).trimmed().toInt());
                         });
}

TServicesCommandes &ServicesCommandes() {
    static TServicesCommandes s = [] {
        TServicesCommandes r;
        // The kit's text editor, owned by the main window.
        r.OuvrirEditeurTexte = [](const QString &AFichier) {
            OuvrirEditeurTexte(AFichier, FormesMainForm());
        };
        return r;
    }();
    return s;
}
