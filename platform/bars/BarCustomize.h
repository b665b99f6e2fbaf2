#pragma once
// The customisation of a bar manager: the user chooses which of its bars show.

class QWidget;
class TBarManager;

// Shows the customisation dialog of AManager; the choice applies on OK. Answers whether it did.
bool PersonnaliserBarres(TBarManager *AManager, QWidget *AParent);
