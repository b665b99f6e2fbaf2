#pragma once
// The launch every set-up wizard window shares: only administrators of the dossier run it; the
// frame reads its audit before the window shows (a failure shows its message and nothing
// opens); the window, centred, runs modally; the answer is whether the set-up was applied.

#include "framework/FoBase.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"
#include "wizards/AssistantsCommun.h"

#include <memory>

// W: a wizard window whose Cadre() has Initialiser(), Etapes() and Applique().
template <class W> bool ExecuterAssistant(QWidget *AOwner) {
    if (!AssistantAutorise()) {
        Prompts::ShowWarning(TexteAssistantsReserves());
        return false;
    }
    std::unique_ptr<W> w(TFoBase::Create<W>(AOwner, nullptr, true));
    try {
        w->Cadre()->Initialiser();
    } catch (const Exception &e) {
        Prompts::ShowError(e.Message());
        return false;
    } catch (const std::exception &e) {
        Prompts::ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    CentrerAssistant(w.get(), AOwner);
    w->Cadre()->Etapes()->setFocus();
    w->ShowModal();
    return w->Cadre()->Applique();
}
