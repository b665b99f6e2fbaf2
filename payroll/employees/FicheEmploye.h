#pragma once
// The employee file ("Dossier salarié"): one row of employe (identity, family, administrative and
// accounting data, the employer, the employee's third party of kind 7 and its pay model) and, in
// the same frame, the rows that belong to it: its contracts and amendments, its children and the
// adjustments of its leave counter. Every dataset keeps its changes cached; the save writes the
// file, then the contracts, the children and the adjustments, each in a transaction of its own,
// so a failure leaves what was written written and the rest cached for the next save (one outer
// transaction would lose input, since each dataset clears its cache when it applies).
//
// The client never writes the third party: the dossier gives a file saved without one its
// employee third party, and the frame reads the link back after the save. The rights on a file
// are the group's rights on third parties of its third party's category.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QList>
#include <memory>

class QLabel;
class QPushButton;
class TGridDataSetSource;
class TGridTableView;
class TKvCheckBox;
class TKvComboBox;
class TKvDateEdit;
class TKvMemo;
class TKvPaieComboValeurs;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7DBPopupEditComptable;

class TFicheEmployeInfoParams : public TCustomInfoParams {
public:
    explicit TFicheEmployeInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // A new file that may be written: not a journal version, the session's own exercise and open,
    // not read-only by the rights, and no file yet.
    bool GetIsNewDoc() const override;

    // The employee's third party; empty for a new employee not yet linked.
    TGUID CodeCli;
};

class TFrKvFicheEmploye : public TFrBaseFiche {
public:
    explicit TFrKvFicheEmploye(QWidget *aOwner);
    ~TFrKvFicheEmploye() override;

    TFicheEmployeInfoParams *InfoParams() const {
        return static_cast<TFicheEmployeInfoParams *>(TFrBaseFiche::InfoParams());
    }

    TKvPgDataSet *GetDataSet() override { return &FEmploye; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    bool SauverFiche() override;
    void Cancel(TCloseAction &Action) override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // Handlers.
    void EmployeurModifie();
    void NouvelAvenantClick();

    // The datasets and controls, for the window that hosts the frame and for tests.
    TKvPgDataSet &Employe() { return FEmploye; }
    TKvPgDataSet &Contrats() { return FContrats; }
    TKvPgDataSet &Enfants() { return FEnfants; }
    TKvPgDataSet &Ajustements() { return FAjustements; }
    TKvPgDataSet &Categories() { return FCategories; }
    TKvPgDataSet &Modeles() { return FModeles; }
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }
    TKvComboBox *ComboEmployeur() const { return FEmployeur; }
    TKvTextEdit *EditNom() const { return FNom; }
    TKvTextEdit *EditPrenom() const { return FPrenom; }
    TLayoutGroup *Onglets() const { return FOnglets; }
    TLayoutGroup *OngletIdentite() const { return FTabIdentite; }
    TGridTableView *ViewContrats() const { return FViewContrats; }
    TGridTableView *ViewEnfants() const { return FViewEnfants; }
    TGridTableView *ViewAjustements() const { return FViewAjustements; }
    QPushButton *BoutonNouvelAvenant() const { return FNouvelAvenant; }

private:
    void Construire();
    void ConstruireContrats(TLayoutGroup *ATab);
    void ConstruireEnfants(TLayoutGroup *ATab);
    void ConstruireAjustements(TLayoutGroup *ATab);
    // The set-up the three editable grids share.
    TGridTableView *CreerGrille(const QString &ANom);
    void RemplirEmployeurs();
    void RemplirCategories();
    void SelectionnerEmployeur();
    void DefautsNouveauDossier();
    void MettreTitre();

    // The five operations on the rows that belong to the file (the leave counter line comes with
    // the loans panel).
    void PosterGrilles();
    bool EnfantsEnAttente() const;
    void AnnulerEnfants();
    void RouvrirEnfants(const TGUID &AEmploye);

    void EmployeAfterInsert();
    void ContratsAfterInsert();
    void ContratsBeforePost();
    void EnfantsAfterInsert();
    void AjustementsAfterInsert();

    TKvPgDataSet FEmploye, FContrats, FEnfants, FAjustements, FCategories, FModeles;
    TDataSource FSrcEmploye, FSrcContrats, FSrcEnfants, FSrcAjustements;
    std::unique_ptr<TGridDataSetSource> FSourceContrats, FSourceEnfants, FSourceAjustements;
    QList<TGUID> FEmployeurs;

    TKvTextEdit *FMatricule = nullptr;
    TKvTextEdit *FNom = nullptr;
    TKvTextEdit *FPrenom = nullptr;
    TKvComboBox *FEmployeur = nullptr;
    TKvPaieComboValeurs *FModelePaie = nullptr;
    TLayoutGroup *FOnglets = nullptr;
    TLayoutGroup *FTabIdentite = nullptr;
    TGridTableView *FViewContrats = nullptr;
    TGridTableView *FViewEnfants = nullptr;
    TGridTableView *FViewAjustements = nullptr;
    QPushButton *FNouvelAvenant = nullptr;
};
