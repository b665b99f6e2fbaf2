#pragma once
// The treasury commands that other commands and tests call directly.

class TVelmorDefinitionAction;

// A new operation on an account of a treasury kind (1 cash, 3 bank): the only account of the kind
// opens at once, several are offered by their account numbers; none, or no choice, opens nothing.
void NouvelleOperation(int ATypex);
// The movements of the cheque-remittance account whose number sorts first, on the operations not
// yet transferred; raises when the dossier has no such account.
void ChequesRemis(const TVelmorDefinitionAction &ADefinition);
