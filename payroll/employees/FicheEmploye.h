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
class TLayoutItem;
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
    // Grants a loan or a salary advance repaid by monthly instalments, at once and whatever the
    // state of the file (the file itself is not saved).
    void NouveauPretClick();

    // The datasets and controls, for the window that hosts the frame and for tests.
    TKvPgDataSet &Employe() { return FEmploye; }
    TKvPgDataSet &Contrats() { return FContrats; }
    TKvPgDataSet &Enfants() { return FEnfants; }
    TKvPgDataSet &Ajustements() { return FAjustements; }
    TKvPgDataSet &Categories() { return FCategories; }
    TKvPgDataSet &Modeles() { return FModeles; }
    TKvPgDataSet &Prets() { return FPrets; }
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
    QPushButton *BoutonNouveauPret() const { return FNouveauPret; }
    TLayoutItem *ItemNouveauPret() const { return FItmNouveauPret; }
    TGridTableView *ViewPrets() const { return FViewPrets; }
    QLabel *LigneConges() const { return FlbConges; }

private:
    void Construire();
    void ConstruireContrats(TLayoutGroup *ATab);
    void ConstruireEnfants(TLayoutGroup *ATab);
    void ConstruireAjustements(TLayoutGroup *ATab);
    void ConstruirePrets(TLayoutGroup *ATab);
    // The set-up the three editable grids share.
    TGridTableView *CreerGrille(const QString &ANom);
    void RemplirEmployeurs();
    void RemplirCategories();
    void SelectionnerEmployeur();
    void DefautsNouveauDossier();
    void MettreTitre();

    // The five operations on the rows that belong to the file.
    void PosterGrilles();
    bool EnfantsEnAttente() const;
    void AnnulerEnfants();
    void RouvrirEnfants(const TGUID &AEmploye);
    // The leave counter line of the saved file, read from the dossier; never raises.
    void ActualiserConges();
    // Whether the file is written in the dossier (it has an id and is not being inserted).
    bool DossierEnregistre() const;

    void EmployeAfterInsert();
    void ContratsAfterInsert();
    void ContratsBeforePost();
    void EnfantsAfterInsert();
    void AjustementsAfterInsert();

    TKvPgDataSet FEmploye, FContrats, FEnfants, FAjustements, FCategories, FModeles, FPrets;
    TDataSource FSrcEmploye, FSrcContrats, FSrcEnfants, FSrcAjustements, FSrcPrets;
    std::unique_ptr<TGridDataSetSource> FSourceContrats, FSourceEnfants, FSourceAjustements, FSourcePrets;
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
    QPushButton *FNouveauPret = nullptr;
    TLayoutItem *FItmNouveauPret = nullptr;
    TGridTableView *FViewPrets = nullptr;
    QLabel *FlbConges = nullptr;
};
