#pragma once
// The document category page: one row of CATFACTURE (its name, the mask and counter of its
// documents' numbers, and the reservation, control, fiscal, price, discount, vehicle, accounting
// and production switches its documents follow). Which groups it shows depends on the document
// kind. The user sets the counter or lets it catch up with the numbers in use, and renumbers or
// uniformises the numbers of the category's documents after a confirmation. The settings window
// shows it for each document kind; the window TFoKvFicheCatFacture hosts it until then, with a
// grid of the page's rows.

#include "data/KvPgDataSet.h"
#include "framework/FenetreCategories.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TGridTableView;
class TKvCalcEdit;
class TKvCheckBox;
class TKvComboBox;
class TKvMemo;
class TKvSpinEdit;
class TLayoutGroup;
class Tkv7DBPopupEditComptable;
class Tkv7MruEdit;

// The page's parameters: Id the category, TypeX the document kind it is shown for.
class TFicheCatFactureInfoParams : public TCustomInfoParams {
public:
    explicit TFicheCatFactureInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheCatFacture : public TFrBaseFiche {
public:
    explicit TFrKvFicheCatFacture(QWidget *aOwner);
    ~TFrKvFicheCatFacture() override;

    TKvPgDataSet *GetDataSet() override { return &FCatFacture; }
    QString GetTitleNode() override;
    // A new row the user has not touched (its defaults are the program's).
    bool isEmpty() const override;
    void TypeXChange() override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    bool SupprimerFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The row's node, else the session's, else "001".
    QString NoeudCategorie() const;
    // AFormat, else the row's mask, else the kind's mask, else "#####" (trimmed).
    QString FormatNumero(const QString &AFormat) const;
    int LireCompteur(const QString &AFormat) const;
    // "Renuméroter les documents" and "Uniformiser la numérotation".
    bool Renumeroter();
    bool Uniformiser();
    // Shows and enables the groups for the kind and the switches.
    void AjusterAffichage();
    // The group may rewrite the numbers of the category's documents.
    bool DroitModification() const;

    // Components the window and the tests reach.
    TKvPgDataSet &CatFacture() { return FCatFacture; }
    TDataSource *Source() { return &FSrc; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    TKvCheckBox *UseCompteur() const { return FUseCompteur; }
    TKvSpinEdit *Valeur() const { return FValeur; }
    Tkv7MruEdit *Format() const { return FFormat; }
    QPushButton *BoutonRenumeroter() const { return FRenumeroter; }
    QPushButton *BoutonUniformiser() const { return FUniformiser; }
    QRadioButton *OptionRemise(int AMode) const { return FOptionsRemise[AMode + 1]; }
    TKvComboBox *ChoixRemise() const { return FChoisir; }
    TKvComboBox *TypeMarge() const { return FTypeMarge; }
    TKvComboBox *Marques() const { return FMarques; }
    TKvComboBox *TypeProduction() const { return FTypeProd; }
    TKvComboBox *DocAssoc() const { return FDocAssoc; }
    TKvComboBox *CatProduction() const { return FCatProd; }
    TKvCheckBox *Verrou() const { return FVerrou; }
    TKvSpinEdit *Intervalle() const { return FIntervalle; }
    TKvCheckBox *GenProd() const { return FGenProd; }

private:
    void Construire();
    void NouvelleCategorie();
    void AvantPost();
    void ChargerCategoriesRemise();
    void ChargerListe(TKvComboBox *ACombo, const QString &ASql);
    void LoadInfo();
    void AfficherListes();
    void FormatChange();
    void ValeurChange();
    void FixerCompteur(int AValeur);
    void UseCompteurChange();
    void RemiseChoisie(int AMode);
    void ChoixRemiseChange();
    void ListeChange(TKvComboBox *ACombo);
    void EnregistrerCompteur(int AValeur);
    bool Recoder(const QString &ASql, const QString &AQuestion);
    bool EnCours() const;
    void PasserEnEdition();
    TField *Champ(const char *ANom) const;

    TKvPgDataSet FCatFacture;
    TDataSource FSrc;
    bool FValeurModifiee = false; // the user changed "Valeur" since the last load or save

    TLayoutGroup *FRemise = nullptr;
    Tkv7MruEdit *FCategorie = nullptr;
    Tkv7MruEdit *FFlag = nullptr;
    TKvMemo *FObservation = nullptr;
    TKvCheckBox *FUseCompteur = nullptr;
    TKvSpinEdit *FValeur = nullptr;
    Tkv7MruEdit *FFormat = nullptr;
    QPushButton *FRenumeroter = nullptr;
    QPushButton *FUniformiser = nullptr;
    TKvComboBox *FDocAssoc = nullptr;
    TKvSpinEdit *FDelai = nullptr;
    TKvCheckBox *FVerrou = nullptr;
    TKvSpinEdit *FIntervalle = nullptr;
    TKvComboBox *FMarques = nullptr;
    TKvCheckBox *FGenProd = nullptr;
    TKvComboBox *FCatProd = nullptr;
    TKvComboBox *FTypeMarge = nullptr;
    QRadioButton *FOptionsRemise[3] = {};
    TKvComboBox *FChoisir = nullptr;
    Tkv7DBPopupEditComptable *FCompte = nullptr;
    TKvComboBox *FTypeProd = nullptr;
};

class TFoKvFicheCatFacture : public TFoBase {
public:
    explicit TFoKvFicheCatFacture(QWidget *aOwner = nullptr);
    ~TFoKvFicheCatFacture() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheCatFacture *FicheFrame() { return static_cast<TFrKvFicheCatFacture *>(GetFrame()); }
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
