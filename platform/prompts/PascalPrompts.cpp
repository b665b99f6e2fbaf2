// The Pascal scripts' ShowMessage, MessageDlg and InputQuery go through the prompts service
// like every other question of the program.

#include "platform/Inscription.h"
#include "platform/pascal/PascalScript.h"
#include "platform/prompts/Prompts.h"

namespace {

class TPascalPromptsAdapter : public IPascalPrompts {
public:
    void ShowMessage(const QString &AText) override { Prompts::ShowInformation(AText); }

    // The script's button bits differ from those of the prompts, so each is translated: 9 (mbYes
    // and mbCancel) becomes pbYes | pbCancel, which is 10. Passed on as it is, 1 would mean OK.
    int MessageDlg(const QString &AText, int ADlgType, int AButtons) override {
        // buttons of the scripts: mbYes 1, mbNo 2, mbOK 4, mbCancel 8
        int buttons = 0;
        if (AButtons & 1)
            buttons |= pbYes;
        if (AButtons & 2)
            buttons |= pbNo;
        if (AButtons & 4)
            buttons |= pbOK;
        if (AButtons & 8)
            buttons |= pbCancel;
        // The order matters: the script's dialog type is the index into this table. A type outside
        // 0 to 4 becomes Information.
        const TPromptKind kinds[] = {TPromptKind::Warning, TPromptKind::Error, TPromptKind::Information,
                                     TPromptKind::Confirmation, TPromptKind::Information};
        const TPromptKind kind = ADlgType >= 0 && ADlgType < 5 ? kinds[ADlgType] : TPromptKind::Information;
        // A mask without any known button still offers OK.
        switch (Prompts::Ask(kind, AText, buttons ? buttons : int(pbOK))) {
        case TPromptResult::OK:
            return 1; // mrOk
        case TPromptResult::Yes:
            return 6; // mrYes
        case TPromptResult::No:
            return 7; // mrNo
        // Takes in each remaining result, so the script gets one of its own codes whatever a
        // handler answers.
        default:
            return 2; // mrCancel
        }
    }

    bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) override {
        return Prompts::InputText(ACaption, APrompt, AValue);
    }
};

TPascalPromptsAdapter gAdapter;

// Declared after gAdapter, so the adapter is constructed first and destroyed last. The second
// function withdraws the adapter only while it is the current one, leaving a replacement in place.
const TInscription gInscription([] { PascalPrompts::Installer(&gAdapter); },
                                [] {
                                    if (PascalPrompts::Courant() == &gAdapter)
                                        PascalPrompts::Installer(nullptr);
                                });

} // namespace
