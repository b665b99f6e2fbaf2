// ShowMessage, MessageDlg, InputQuery and InputBox: the script's questions go to the adapter
// the widgets side installs (onto the prompts service). Without one (a script run where no
// user can answer) they fail with a clear message instead of passing unseen.

#include "platform/pascal/PascalLibrary.h"
#include "platform/pascal/PascalScript.h"

namespace {

// A function-local static, null until Installer is called, holds one adapter for the whole
// process. The reference to the pointer lets Installer replace it through the same function that
// reads it.
IPascalPrompts *&Current() {
    static IPascalPrompts *p = nullptr;
    return p;
}

// Asked at the moment a script opens a dialog, not when the functions are registered, so an
// adapter installed or removed later still counts.
IPascalPrompts &Prompts() {
    if (!Current())
        throw EPascalError(QStringLiteral("Aucune boîte de dialogue n'est disponible pour ce script"));
    return *Current();
}

const QString CatDialogs = QStringLiteral("Dialogues");

} // namespace

namespace PascalPrompts {

// Hands back the previous adapter so that a caller can restore it afterwards. The pointer is only
// stored, never deleted here, so the adapter must outlive its installation; null removes it.
IPascalPrompts *Installer(IPascalPrompts *APrompts) {
    IPascalPrompts *old = Current();
    Current() = APrompts;
    return old;
}

IPascalPrompts *Courant() {
    return Current();
}

} // namespace PascalPrompts

void PsInstallDialogs(TPascalScript &s) {
    // the button and dialog kinds keep the ordinals scripts know them by
    const char *const types[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"};
    // The position in the list is the value: mtConfirmation is 3.
    for (int k = 0; k < 5; ++k)
        s.AddConst(QString::fromLatin1(types[k]), QStringLiteral("Integer"), TPsValue(int64_t(k)));
    const char *const buttons[] = {"mbYes",    "mbNo",  "mbOK",      "mbCancel",   "mbAbort", "mbRetry",
                                   "mbIgnore", "mbAll", "mbNoToAll", "mbYesToAll", "mbHelp",  "mbClose"};
    for (int k = 0; k < 12; ++k)
        s.AddConst(QString::fromLatin1(buttons[k]), QStringLiteral("Integer"), TPsValue(int64_t(k)));
    // A set is a flat list of low and high bounds, so a single member is written twice: {0, 1}
    // becomes 0, 0, 1, 1.
    auto set = [](std::initializer_list<int> members) {
        TPsValue v = PsNewArray(TPsArrayKind::Set, 0);
        for (int m : members) {
            v.Array()->Items.push_back(TPsValue(int64_t(m)));
            v.Array()->Items.push_back(TPsValue(int64_t(m)));
        }
        return v;
    };
    s.AddConst(QStringLiteral("mbYesNo"), QStringLiteral("Variant"), set({0, 1}));
    s.AddConst(QStringLiteral("mbYesNoCancel"), QStringLiteral("Variant"), set({0, 1, 3}));
    s.AddConst(QStringLiteral("mbOKCancel"), QStringLiteral("Variant"), set({2, 3}));
    const char *const results[] = {"mrNone",  "mrOk",     "mrCancel", "mrAbort",
                                   "mrRetry", "mrIgnore", "mrYes",    "mrNo"};
    for (int k = 0; k < 8; ++k)
        s.AddConst(QString::fromLatin1(results[k]), QStringLiteral("Integer"), TPsValue(int64_t(k)));

    s.AddFunction(
        QStringLiteral("procedure ShowMessage(Msg: String)"),
        [](TPsCall &c) {
            Prompts().ShowMessage(c.Str(0));
            return TPsValue();
        },
        CatDialogs);
    s.AddFunction(
        QStringLiteral("function MessageDlg(Msg: String; DlgType: Integer; Buttons: Variant; HelpCtx: "
                       "Integer = 0): Integer"),
        [](TPsCall &c) {
            // Turns the script's set into one bit per button for the adapter: mbYesNoCancel gives
            // 1 + 2 + 8 = 11. Members past mbCancel set no bit.
            int mask = 0;
            const int bits[] = {1, 2, 4, 8}; // mbYes, mbNo, mbOK, mbCancel
            for (int k = 0; k < 4; ++k)
                if (PsOps::InSet(TPsValue(int64_t(k)), c.Args[2]))
                    mask |= bits[k];
            // With no bit set, the dialog gets the OK button alone.
            if (!mask)
                mask = 4;
            return TPsValue(int64_t(Prompts().MessageDlg(c.Str(0), int(c.Int(1)), mask)));
        },
        CatDialogs);
    s.AddFunction(
        QStringLiteral("function InputQuery(ACaption: String; APrompt: String; var Value: String): Boolean"),
        [](TPsCall &c) {
            // The adapter edits a copy; the argument, and through it the script's variable, takes
            // the new text only on acceptance.
            QString v = c.Str(2);
            const bool ok = Prompts().InputQuery(c.Str(0), c.Str(1), v);
            if (ok)
                c.Args[2] = TPsValue(v);
            return TPsValue(ok);
        },
        CatDialogs);
    s.AddFunction(
        QStringLiteral("function InputBox(ACaption: String; APrompt: String; ADefault: String): String"),
        [](TPsCall &c) {
            // On refusal the default is read again from the arguments, since the adapter may have
            // changed v.
            QString v = c.Str(2);
            return TPsValue(Prompts().InputQuery(c.Str(0), c.Str(1), v) ? v : c.Str(2));
        },
        CatDialogs);
}
