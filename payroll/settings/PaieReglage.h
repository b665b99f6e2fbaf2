#pragma once
// What the payroll settings pages share: the loading step of a page's record and the drop-down
// lists whose items stand for stored values (a number, a code, a key).

#include "platform/Guid.h"
#include "platform/editors/Editors.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

class QLineEdit;
class TFrBaseFiche;
class TKvPgDataSet;

namespace PaieReglage {

// Loads a page's record: the id argument when not empty, else the page parameters' id; with
// neither, the dataset opens on no row and a new record is appended. AOuvert runs once the
// dataset is open (field flags). The change counter is raised meanwhile and lowered even on
// error, and the page's user-modified flag is cleared at the end in every case.
void ChargerFiche(TFrBaseFiche &AFiche, TKvPgDataSet &ADataSet, int &ACompteurDataChg, const TGUID &AId,
                  const std::function<void()> &AOuvert = {});

// The save of a page: ABase (the base frame's save); once it wrote the record, the record is
// read again under its key, so the page and the tree show what the server stored. The key
// becomes the page parameters' id.
bool SauverFiche(TFrBaseFiche &AFiche, TKvPgDataSet &ADataSet, const std::function<bool()> &ABase);

// Puts everything typed in the editor in capitals, before the editor hands the text on.
void ForcerMajuscules(QLineEdit *AEdit);

} // namespace PaieReglage

// A drop-down list whose items stand for stored values: the bound field receives the value of
// the chosen item (null when none is chosen) and a stored value selects its item (none when no
// item has it, so a value no longer offered shows no text and stays stored). Keys compare as
// GUIDs, other values as texts. With EffacerParSuppr the Delete key clears the choice.
class TKvPaieComboValeurs : public TKvComboBox {
public:
    explicit TKvPaieComboValeurs(QWidget *parent = nullptr);

    void AjouterValeur(const QString &ATexte, const QVariant &AValeur);
    void ViderValeurs();
    int IndexDeValeur(const QVariant &AValeur) const;
    QVariant ValeurChoisie() const;
    bool EffacerParSuppr = false;

protected:
    QVariant FieldValue() const override { return ValeurChoisie(); }
    void LoadFieldValue(const QVariant &v) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    std::vector<QVariant> FValeurs;
};
