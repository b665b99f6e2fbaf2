#pragma once
// The payment modes page: one row of REGLEMENT (its name and label, the treasury account its
// payments move, whether it is cash for the stamp duty and whether its payments count as
// encashed) and whether it is the dossier's default payment mode. The default is the context
// value REGLEMENT_DEFAULT, written the moment the box is ticked or unticked, apart from the save.

#include "settings/FicheReference.h"

class QCheckBox;
class TKvCheckBox;
class TKvLookupComboBox;
class TKvTextEdit;

class TFicheModereglementInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrTaFicheModereglement : public TFrTaFicheReference {
public:
    explicit TFrTaFicheModereglement(QWidget *aOwner);
    ~TFrTaFicheModereglement() override;

    void InitComponent() override;
    // A record appended here is neither cash nor encashed; one made by a refresh has both empty.
    bool AjouterFiche() override;

    // The default payment mode is this record: false for a record without key and when the
    // context holds no GUID.
    bool EstDefaut() const;
    void regldefaultPropertiesEditValueChanged();

    TKvPgDataSet &ModesReglement() { return Table(); }
    TKvPgDataSet &Comptetresorerie() { return FComptetresorerie; }
    TKvTextEdit *Modereglement() const { return FModereglement; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    TKvLookupComboBox *Codecompte() const { return FCodecompte; }
    TKvCheckBox *Encaisse() const { return FEncaisse; }
    TKvCheckBox *Espece() const { return FEspece; }
    TKvTextEdit *Flag() const { return FFlag; }
    QCheckBox *regldefault() const { return Fregldefault; }

protected:
    void FermerListes() override;
    void OuvrirApres() override;
    void ApresChargement() override;

private:
    TKvPgDataSet FComptetresorerie;
    TDataSource FSrcComptes;
    TKvTextEdit *FModereglement = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    TKvLookupComboBox *FCodecompte = nullptr;
    TKvCheckBox *FEncaisse = nullptr;
    TKvCheckBox *FEspece = nullptr;
    TKvTextEdit *FFlag = nullptr;
    QCheckBox *Fregldefault = nullptr;
};
