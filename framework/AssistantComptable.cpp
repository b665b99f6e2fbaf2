/*
 * Holds one process-wide wizard pointer and falls back to a local default object whose Executer
 * only shows a notice.
 */
#include "framework/AssistantComptable.h"

#include "framework/FrameRoutines.h"
#include "platform/prompts/Prompts.h"

namespace {
// Not owned: nothing here deletes it, so it must be replaced before its object is destroyed.
IAssistantComptable *gAssistantComptableInstalle = nullptr;
} // namespace

bool IAssistantComptable::Executer(QWidget *) {
    Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("TFoComptaAssistantMiseEnPlace")));
    return false;
}

IAssistantComptable *InstallerAssistantComptable(IAssistantComptable *AInterface) {
    IAssistantComptable *avant = gAssistantComptableInstalle;
    gAssistantComptableInstalle = AInterface;
    return avant;
}

IAssistantComptable &AssistantComptable() {
    static IAssistantComptable sansAssistant;
    return gAssistantComptableInstalle ? *gAssistantComptableInstalle : sansAssistant;
}
