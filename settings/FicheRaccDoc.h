#pragma once
// The document shortcuts page of the settings window: one row of racdocuments, a named way to
// start a new document of a category, optionally for a third party and from a model document (a
// document of kind 23), with its description, keyboard shortcut, colour and the barcode,
// cash-register and start-up switches. The third parties offered are those of the family of the
// chosen category's kind (kept in the parameters' TypeX). The code that starts documents from the
// shortcuts reads the same row.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class QPushButton;
class TKvCheckBox;
class TKvColorComboBox;
class TKvHotKeyEdit;
class TKvTextEdit;
class Tkv7ComboGrid;
class Tkv7MruEdit;

class TFicheRaccDocInfoParams : public TCustomInfoParams {
public:
    explicit TFicheRaccDocInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheRaccDoc : public TFrBaseFiche {
public:
    explicit TFrKvFicheRaccDoc(QWidget *aOwner);
    ~TFrKvFicheRaccDoc() override;

    TKvPgDataSet *GetDataSet() override { return &FRaccDoc; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // The choices of the three pickers (the empty GUID: the clear button); the category's
    // third-party family comes with it.
    void CategorieChoisie(const TGUID &ACategorie, int ATypeCli);
    void TiersChoisi(const TGUID &ATiers);
    void ModeleChoisi(const TGUID &AModele);
    void HotKeyChange();
    void CouleurChange();
    // "Editer la liste des modèles": the documents list on the model documents (kind 23).
    void btEditModeleClick();
    // "Ajouter": the model documents list as a choice; the document chosen becomes the model.
    void btAddTemplateClick();

    TKvPgDataSet &RaccDoc() { return FRaccDoc; }
    Tkv7MruEdit *Nom() const { return FNom; }
    Tkv7ComboGrid *Categorie() const { return FCategorie; }
    Tkv7ComboGrid *CodeCli() const { return FCodeCli; }
    Tkv7ComboGrid *Codefact() const { return FCodefact; }
    TKvHotKeyEdit *HotKey() const { return FHotKey; }
    TKvColorComboBox *Couleur() const { return FCouleur; }

private:
    void Construire();
    void ChoisirCle(const char *AChamp, const TGUID &ACle);
    void Modifier();

    TKvPgDataSet FRaccDoc;
    TDataSource FSrc;
    int FFamilleLue = -1; // the third-party family the third parties were last read for
    Tkv7MruEdit *FNom = nullptr;
    TKvTextEdit *FHint = nullptr;
    Tkv7ComboGrid *FCategorie = nullptr;
    Tkv7ComboGrid *FCodeCli = nullptr;
    Tkv7ComboGrid *FCodefact = nullptr;
    QPushButton *FAddTemplate = nullptr;
    TKvHotKeyEdit *FHotKey = nullptr;
    TKvColorComboBox *FCouleur = nullptr;
    TKvCheckBox *FCaisse = nullptr;
    TKvCheckBox *FDemarrage = nullptr;
    TKvCheckBox *FCodeBarres = nullptr;
    QPushButton *FEditModele = nullptr;
};
