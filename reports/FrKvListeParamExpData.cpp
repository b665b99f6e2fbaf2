/*
 * Asks for the parameter values of one export script and starts its export. ExecuterScript passes
 * the script's id through the window's parameters, CreateFrame loads the script and builds the
 * inputs, and BoutonOk merges the values into the text and hands over the task. FExp and FParams
 * are both set by CreateFrame, and BoutonOk does nothing useful without them.
 */
#include "reports/FrKvListeParamExpData.h"

#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "reports/DataScriptListes.h"
#include "reports/ParametresScript.h"
#include "reports/RapportParametres.h"
#include "shell/tasks/ProgresTaches.h"

void ExecuterScript(const TGUID &AId) {
    Formes().execute(FormeClasseOf<TFoKvListeParamExpData>(),
                     [AId](TCustomInfoParams &AInfo) { AInfo.SetId(AId); });
}

TFrKvListeParamExpData::TFrKvListeParamExpData(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrBaseFiche(AOwner, std::move(AInfoClass)) {
    setObjectName(QStringLiteral("FrKvListeParamExpData"));
    GrpRoot()->SetShowCaption(false);
    FGParams = GrpRoot()->AddGroup(QStringLiteral("GParams"), QStringLiteral("Paramètres"));
    FGParams->SetAlignHorz(ahClient);
    FGParams->SetAlignVert(avClient);
}

// The inputs are released before the script whose parameters they were built from.
TFrKvListeParamExpData::~TFrKvListeParamExpData() {
    FParams.reset();
    FExp.reset();
}

void TFrKvListeParamExpData::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    auto exp = std::make_unique<TDataScriptExp>();
    exp->CreateFromId(InfoParams()->Id());
    // Takes the script only once it is loaded, so a failed load leaves FExp and FParams null.
    FExp = std::move(exp);
    if (FormParent())
        SetTitleForm(QStringLiteral("Paramètres du script d'exportation : ") + FExp->Titre);
    FParams = std::make_unique<TRapportParametres>(FGParams, this, kvSt(), QString(), nullptr);
    FParams->AjouterTout(FExp->Param);
    // A script without parameters shows no empty group, and can still be confirmed.
    FGParams->SetVisible(FParams->Count() > 0);
}

bool TFrKvListeParamExpData::LancerExport(const TExportTache &ATache) {
    return LancerExportDonnees({ATache});
}

void TFrKvListeParamExpData::BoutonOk() {
    // Set first: the window closes only once the export is started.
    InfoParams()->flgError = true;
    // Covers a frame whose loading failed; flgError is already true, so the window stays open.
    if (!FExp || !FParams)
        return;
    TraiterAction([this] {
        const QString sortie = FExp->Sortie.trimmed();
        if (sortie.isEmpty()) {
            Prompts::ShowWarning(QStringLiteral("Le fichier résultat n'est pas défini pour ce script"));
            return;
        }
        TExportTache tache;
        tache.Titre = FExp->Titre;
        tache.Script = AppliquerParametresScript(FExp->LireTexte(), *FParams);
        tache.Sortie = sortie;
        tache.Separateur = FExp->Separateur;
        QStringList noms, valeurs;
        FParams->ValeursSaisies(noms, valeurs);
        // Saved before the start, so a refusal because of a running export does not lose what was
        // typed.
        FExp->EnregistrerValeurs(noms, valeurs);
        if (!LancerExport(tache)) {
            Prompts::ShowWarning(QStringLiteral("Une exportation de données est déjà en cours."));
            return;
        }
        // Only a started export gets here; the modified mark is dropped along with the error flag.
        InfoParams()->flgError = false;
        SetModifiedByUser(false);
    });
}

TFoKvListeParamExpData::TFoKvListeParamExpData(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvListeParamExpData"));
    setWindowTitle(QStringLiteral("Paramètres du script"));
    SetFormStyle(fsNormal);
    resize(580, 440);
}

TFrBaseFicheClass TFoKvListeParamExpData::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeParamExpData>();
}

namespace {
// Ties the window's identifier to its form class and to the plain parameters class, as the id is
// all it needs.
const TInscription gInscriptionListeParamExpData([] {
    InscrireFenetre("{33C326D6-0163-41FE-8001-2FE1E7C856DD}", FormeClasseOf<TFoKvListeParamExpData>(),
                    InfoParamsClassOf<TCustomInfoParams>());
});
} // namespace
