/*
 * Keeps three replaceable slots, for the report engine, the report opener and the document export
 * opener, and routes requests through them. Each slot is a static inside a function, built on
 * first use, so an installer may run before this file's other statics exist. Installers return the
 * previous occupant, which lets a caller put it back.
 */
#include "kit/KvRapportMoteur.h"

#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/prompts/Prompts.h"

#include <utility>

namespace {
IRapportMoteur *&Moteur() {
    static IRapportMoteur *moteur = nullptr;
    return moteur;
}
TOuvertureRapport &OuvertureRapport() {
    static TOuvertureRapport ouverture;
    return ouverture;
}
TOuvertureExportDocuments &OuvertureExportDocuments() {
    static TOuvertureExportDocuments ouverture;
    return ouverture;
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

TOuvertureRapport InstallerOuvertureRapport(TOuvertureRapport AOuverture) {
    return std::exchange(OuvertureRapport(), std::move(AOuverture));
}

void ExecuterRapport(const TGUID &AId, const QStringList &AParamList) {
    if (OuvertureRapport()) {
        // A copy: the opener may be replaced while its window opens.
        const TOuvertureRapport ouverture = OuvertureRapport();
        ouverture(AId, &AParamList);
        return;
    }
    // Without an opener the run goes to preview: no printer dialog, no export file, and pages
    // prepared before are not kept.
    RapportMoteur().Executer(AId, QString(), AParamList, rcApercu, false, QString(), false);
}

TOuvertureExportDocuments InstallerExportDocuments(TOuvertureExportDocuments AOuverture) {
    return std::exchange(OuvertureExportDocuments(), std::move(AOuverture));
}

void ExporterDocuments(const QList<TGUID> &ADocuments) {
    // Tested first, so an empty list neither opens a window nor shows the message below.
    if (ADocuments.isEmpty())
        return;
    if (OuvertureExportDocuments()) {
        // Copied for the same reason as in ExecuterRapport: the call survives a replacement of the
        // slot.
        const TOuvertureExportDocuments ouverture = OuvertureExportDocuments();
        ouverture(ADocuments);
        return;
    }
    Prompts::ShowInformation(QStringLiteral(
        "L'exportation des documents par script n'est pas encore disponible dans cette version."));
}
