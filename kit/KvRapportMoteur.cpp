#include "kit/KvRapportMoteur.h"

#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/prompts/Prompts.h"

namespace {
IRapportMoteur *&Moteur() {
    static IRapportMoteur *moteur = nullptr;
    return moteur;
}
} // namespace

IRapportMoteur *InstallerRapportMoteur(IRapportMoteur *AMoteur) {
    IRapportMoteur *avant = Moteur();
    Moteur() = AMoteur;
    return avant;
}

bool RapportMoteurCharge() {
    return Moteur() != nullptr;
}

IRapportMoteur &RapportMoteur() {
    if (!Moteur())
        throw Exception(QStringLiteral("Aucun moteur d'états n'est chargé."));
    return *Moteur();
}

void ExecuterRapport(const TGUID &AId, const QStringList &AParamList) {
    // Previewed at once: the parameter window of report models is not part of this version.
    RapportMoteur().Executer(AId, QString(), AParamList, rcApercu, false, QString(), false);
}

void ExporterDocuments(const QList<TGUID> &ADocuments) {
    if (ADocuments.isEmpty())
        return;
    Prompts::ShowInformation(QStringLiteral(
        "L'exportation des documents par script n'est pas encore disponible dans cette version."));
}
