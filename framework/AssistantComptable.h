#pragma once
// The accounting set-up wizard, which the accounting screens offer when the set-up is missing. The
// set-up wizards area installs the implementation when it is loaded; without one, asking for the
// wizard shows the notice that the feature is coming and answers that nothing was applied.

class QWidget;

class IAssistantComptable {
public:
    virtual ~IAssistantComptable() = default;
    // Runs the wizard modally over AOwner; true when the set-up was applied.
    virtual bool Executer(QWidget *AOwner);
};

// Installs the implementation (null: back to the notice); answers the one it replaces. Main thread
// only.
IAssistantComptable *InstallerAssistantComptable(IAssistantComptable *AInterface);

// The installed implementation, or the one that shows the notice.
IAssistantComptable &AssistantComptable();
