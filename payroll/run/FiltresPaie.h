#pragma once
// What the payroll lists share: an editor with its caption above it on the filter row, the
// filling of a filter combo from the dossier, and the report of a refresh that failed.

#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <exception>
#include <functional>

class QLabel;
class QWidget;
class TFrBasekvSqlGrid;
class TKvComboBox;
class TLayoutGroup;

// Adds to ALigne a borderless column holding a label ("lb" + the editor's name) above AEditeur;
// answers the label.
QLabel *AjouterFiltrePaie(TLayoutGroup *ALigne, QWidget *AEditeur, const QString &ALegende);

// Fills ACombo with the "all" item ATous, then the rows (id, text) of ASql, and AIds index for
// index with the items (the empty GUID for "all"), and selects the item of AChoix; when AChoix
// is empty or no row has it, the only row when AUnique and ASql gave exactly one, else "all".
void RemplirComboFiltre(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous, const char *ASql,
                        const TGUID &AChoix, bool AUnique = false);

// The failure of a list's refresh: the refreshes stop (the parameters' flgError), the grid
// empties, AEtat shows the message, which goes to the error log under AOrigine and to an error box.
std::function<void(const std::exception &)> EchecListePaie(TFrBasekvSqlGrid *AFrame, QLabel *AEtat,
                                                           const QString &AOrigine);
