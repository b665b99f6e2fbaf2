#pragma once
// The pay models settings page: a model (code, label, note) and its formula lines, each a pay
// item and up to five formulas (number, base, rate, amount, employer's share) that the dossier's
// payroll functions compute in the lines' order. The lines are cached in the page and written
// after the model; "Vérifier les formules" asks the dossier to check them. A second tab lists the
// variables the formulas may name.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "payroll/settings/PaieMaitreDetail.h"

#include <memory>

class QPushButton;
class TGridDataSetSource;
class TGridTableView;
class TKvMemo;
class TKvTextEdit;
class TLayoutGroup;

class TFichePaieModeleInfoParams : public TCustomInfoParams {
public:
    explicit TFichePaieModeleInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFichePaieModele : public TFrBaseFiche {
public:
    explicit TFrKvFichePaieModele(QWidget *aOwner);
    ~TFrKvFichePaieModele() override;

    static QString SqlListeReglage();
    static QString SqlSuppressionReglage();

    TKvPgDataSet *GetDataSet() override { return &FModele; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void Cancel(TCloseAction &Action) override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    void ChargerLignes();
    bool DetailEnAttente() const { return FMaitreDetail.DetailEnAttente(); }
    void VerifierClick();

    TKvPgDataSet &Modele() { return FModele; }
    TKvPgDataSet &Lignes() { return FLignes; }
    TKvPgDataSet &Rubriques() { return FRubriques; }
    TKvPgDataSet &Variables() { return FVariables; }
    TKvTextEdit *Code() const { return FCode; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    TGridTableView *ViewLignes() const { return FMaitreDetail.Grille(); }
    TGridTableView *ViewVariables() const { return FViewVariables; }
    TLayoutGroup *Onglets() const { return FOnglets; }
    QPushButton *Verifier() const { return FVerifier; }

private:
    void Construire();
    void RemplirRubriques();
    void OuvrirListes();
    void ModeleAfterInsert();
    void LignesAfterInsert();
    void LignesBeforePost();

    TKvPgDataSet FModele, FLignes, FRubriques, FVariables;
    TDataSource FSrcModele, FSrcLignes, FSrcVariables;
    TPaieMaitreDetail FMaitreDetail;
    std::unique_ptr<TGridDataSetSource> FSourceLignes, FSourceVariables;
    TKvTextEdit *FCode = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    TKvMemo *FObservation = nullptr;
    TLayoutGroup *FOnglets = nullptr;
    TGridTableView *FViewVariables = nullptr;
    QPushButton *FVerifier = nullptr;
};
