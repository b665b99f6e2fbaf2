#pragma once
// The properties dialog of a dashboard: its title, code, domain, description, default period and
// comparison, and automatic refresh. Three uses, told by its mode: the properties of a dashboard
// being configured (nothing is saved here; the dashboard window saves later), and the creation
// and the duplication of a dashboard, which the dialog saves before it closes. The code is
// proposed from the title until the user types one. Main thread only.

#include "dashboards/definition/TdbCatalogue.h"
#include "dashboards/definition/TdbConfig.h"
#include "dashboards/windows/TdbProprietesRegles.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class TKvCheckBox;
class TKvComboBox;
class TKvMemo;
class TKvTextEdit;
class TLayoutItem;

enum TTdbProprietesMode { tpmModifier = 0, tpmNouveau = 1, tpmDupliquer = 2 };

class TTdbProprietesInfoParams : public TCustomInfoParams {
public:
    explicit TTdbProprietesInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    TTdbProprietesMode Mode = tpmModifier;
    TTdbTableau Tableau;
    TTdbConfig Config;
};

class TFrKvTdbProprietes : public TFrBaseFiche {
public:
    explicit TFrKvTdbProprietes(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;

    TTdbProprietesInfoParams *Params() const { return static_cast<TTdbProprietesInfoParams *>(InfoParams()); }

    // Controls.
    TLayoutItem *LblAide() const { return FLblAide; }
    TKvTextEdit *EdTitre() const { return FEdTitre; }
    TKvTextEdit *EdCode() const { return FEdCode; }
    TKvComboBox *CbDomaine() const { return FCbDomaine; }
    TKvMemo *MmDescription() const { return FMmDescription; }
    TKvComboBox *CbPeriode() const { return FCbPeriode; }
    TKvComboBox *CbComparaison() const { return FCbComparaison; }
    TKvComboBox *CbMinutes() const { return FCbMinutes; }
    TKvCheckBox *ChkModification() const { return FChkModification; }
    bool CodeSaisi() const { return FCodeSaisi; }

    // Change handlers (public so that tests drive them as the controls do).
    void EdTitrePropertiesChange();
    void EdCodePropertiesChange();

private:
    void Construire();
    // Refuses the save: the dialog stays open, the warning shows and AChamp takes the focus.
    bool Refuser(const QString &ATexte, QWidget *AChamp);

    bool FCodeSaisi = false;
    bool FChargement = false;

    TLayoutItem *FLblAide = nullptr;
    TKvTextEdit *FEdTitre = nullptr;
    TKvTextEdit *FEdCode = nullptr;
    TKvComboBox *FCbDomaine = nullptr;
    TKvMemo *FMmDescription = nullptr;
    TKvComboBox *FCbPeriode = nullptr;
    TKvComboBox *FCbComparaison = nullptr;
    TKvComboBox *FCbMinutes = nullptr;
    TKvCheckBox *FChkModification = nullptr;
};

class TFoKvTdbProprietes : public TFoBase {
public:
    explicit TFoKvTdbProprietes(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvTdbProprietes *FrameProprietes() { return static_cast<TFrKvTdbProprietes *>(GetFrame()); }
};

// Opens the dialog in AMode on ATableau and AConfig; true when it was validated, and only then
// are ATableau and AConfig replaced by what the dialog holds (in the modes that save, ATableau's
// Id is then the saved dashboard's).
bool Executer(TTdbProprietesMode AMode, TTdbTableau &ATableau, TTdbConfig &AConfig);
// The properties of a dashboard being configured; nothing is written to the dossier.
bool ProprietesTableauBord(TTdbTableau &ATableau, TTdbConfig &AConfig);
// Creates (ADuplication: duplicates) a dashboard through the dialog, which saves it; AId is the
// saved dashboard's id, or empty when the dialog was cancelled. AConfig is not changed.
void CreerTableauBord(TGUID &AId, TTdbTableau &ATableau, const TTdbConfig &AConfig, bool ADuplication);
