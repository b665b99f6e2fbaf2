#pragma once
// The third-party category page: one row of CATCLIENT (a kind of third party, its name, the
// format and counter of its third parties' codes, an account number and a default store). The
// user sets the counter or lets it catch up with the codes in use, renumbers or uniformises the
// codes of the category's third parties after a confirmation, and may make the category the
// session's default one. The settings window shows it for each kind of third party; the window
// TFoKvFicheCatClient hosts it until then, with a grid of the page's rows.

#include "data/KvPgDataSet.h"
#include "framework/FenetreCategories.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <memory>

class QCheckBox;
class QPushButton;
class TGridTableView;
class TKvCheckBox;
class TKvComboBox;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7DBPopupEditComptable;
class Tkv7MruEdit;

class TFicheCatClientInfoParams : public TCustomInfoParams {
public:
    explicit TFicheCatClientInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheCatClient : public TFrBaseFiche {
public:
    static constexpr const char *CleDefaut = "CATCLIENT_DEFAULT";

    explicit TFrKvFicheCatClient(QWidget *aOwner);
    ~TFrKvFicheCatClient() override;

    TKvPgDataSet *GetDataSet() override { return &FCatClient; }
    QString GetTitleNode() override;
    // A new row the user has not touched (its defaults are the program's).
    bool isEmpty() const override;
    void TypeXChange() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The format of the category: the proposal, the row's format, the kind's mask, "CL#####".
    QString FormatCategorie(const QString &AProposition = QString()) const;
    QString NoeudCategorie() const;
    // "Renuméroter code tiers" and "Uniformiser le code".
    bool Renumeroter();
    bool Uniformiser();

    // Components the window and the tests reach.
    TKvPgDataSet &CatClient() { return FCatClient; }
    TDataSource *Source() { return &FSrc; }
    TLayoutGroup *Groupe() const { return FGroupe; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvCheckBox *UseCompteur() const { return FUseCompteur; }
    TKvSpinEdit *Valeur() const { return FValeur; }
    TKvTextEdit *Format() const { return FFormat; }
    Tkv7MruEdit *Observation() const { return FObservation; }
    QCheckBox *Defaut() const { return FDefaut; }
    TKvComboBox *Magasin() const { return FMagasin; }
    QPushButton *BoutonRenumeroter() const { return FRenumeroter; }
    QPushButton *BoutonUniformiser() const { return FUniformiser; }

private:
    void Construire();
    void NouvelleLigne();
    void AfficherModeCompteur();
    void AfficherDefaut();
    void AfficherMagasin();
    void AfficherFormat();
    void FormatChange();
    void UseCompteurChange();
    void MagasinChange();
    void DefautClick();
    bool Recoder(const QString &ASql);
    bool EnCours() const;
    void PasserEnEdition();

    TKvPgDataSet FCatClient;
    TDataSource FSrc;
    bool FValeurModifiee = false; // the user changed "Valeur" since the last load or save

    TLayoutGroup *FGroupe = nullptr;
    Tkv7MruEdit *FCategorie = nullptr;
    TKvCheckBox *FUseCompteur = nullptr;
    TKvSpinEdit *FValeur = nullptr;
    TKvTextEdit *FFormat = nullptr;
    QPushButton *FUniformiser = nullptr;
    QPushButton *FRenumeroter = nullptr;
    Tkv7DBPopupEditComptable *FCompte = nullptr;
    Tkv7MruEdit *FObservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
    QCheckBox *FDefaut = nullptr;
    TKvComboBox *FMagasin = nullptr;
};

class TFoKvFicheCatClient : public TFoBase {
public:
    explicit TFoKvFicheCatClient(QWidget *aOwner = nullptr);
    ~TFoKvFicheCatClient() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheCatClient *FicheFrame() { return static_cast<TFrKvFicheCatClient *>(GetFrame()); }
    TGridTableView *Grille() const { return FDisposition.Grille; }
    QPushButton *btAjouter() const { return FDisposition.Ajouter; }
    QPushButton *btSupprimer() const { return FDisposition.Supprimer; }
    void AjouterClick();
    void SupprimerClick();

protected:
    void Loaded() override;

private:
    TDispositionCategories FDisposition;
};
