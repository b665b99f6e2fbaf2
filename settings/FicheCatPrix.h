#pragma once
// The price category page of the settings window: one sale tariff of CATPRIX (a name, a default
// margin, the default way of computing a sale price, an identity tag) and whether it is the
// session's default price category. The default lives in the connection context
// (CATPRIX_DEFAULT) and is written the moment the box is ticked or unticked, apart from the save.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/editors/Editors.h"

#include <memory>

class QCheckBox;
class TKvCalcEdit;
class TKvComboBox;
class Tkv7MruEdit;
class TKvTextEdit;

class TFicheCatPrixInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCatPrix : public TFrBaseFiche {
public:
    explicit TFrKvFicheCatPrix(QWidget *aOwner);
    ~TFrKvFicheCatPrix() override;

    TKvPgDataSet *GetDataSet() override { return &Fcatprix; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The labels of the four calculation modes, by stored value.
    static const QStringList &ModesCalcul();
    // The label of a stored mode; empty outside 0 to 3.
    static QString TexteModeCalcul(const QVariant &AValue);
    // The value a label stores: its position in the list, 0 for no choice.
    static int ValeurModeCalcul(const QString &ATexte);

    // The session's default price category (CATPRIX_DEFAULT); the empty GUID when none.
    static TGUID GetIdDefaut();
    static void SetIdDefaut(const TGUID &AId);

    void DefaultClick();

    TKvPgDataSet &catprix() { return Fcatprix; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    Tkv7MruEdit *Observation() const { return FObservation; }
    TKvCalcEdit *MargeBenef() const { return FMargeBenef; }
    TKvComboBox *ModeCalcul() const { return FModeCalcul; }
    TKvTextEdit *Flag() const { return FFlag; }
    QCheckBox *Default() const { return FDefault; }

private:
    class TLienCatPrix;
    void Construire();
    void DSDataChange();
    void ModeChoisi();

    TKvPgDataSet Fcatprix;
    TDataSource FSrc;
    std::unique_ptr<TLienCatPrix> FLien;
    Tkv7MruEdit *FCategorie = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    TKvCalcEdit *FMargeBenef = nullptr;
    TKvComboBox *FModeCalcul = nullptr;
    TKvTextEdit *FFlag = nullptr;
    QCheckBox *FDefault = nullptr;
};
