#pragma once
// The document link categories page: one row of catlienfacture (a kind, a link type, the main
// document category, "document collé") and, in doclienfacture, the document categories whose
// documents may be linked to documents of the main one. The keys of a new category and of its
// rows are made here, so that the rows carry their category's key before anything is written;
// the category and its rows are written in one transaction.

#include "settings/FicheDocumentsRegles.h"

class TKvComboBox;
class TKvTextEdit;
class Tkv7MruEdit;

class TFicheCatliendocInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheCatLienDocs : public TFrFicheDocumentsRegles {
public:
    explicit TFrKvFicheCatLienDocs(QWidget *aOwner);

    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    TKvPgDataSet *GetDataSet() override { return &FCatliendoc; }
    QString GetTitleNode() override;
    bool SauverFiche() override;
    // A new category whose only change is the key made for it is still untouched.
    bool isEmpty() const override;
    // The kind of the page changed: the category takes it.
    void TypeXChange() override;

    // Handlers.
    void DocPrincipalPropertiesEditValueChanged();
    void typelienPropertiesEditValueChanged();

    // The link type selected (0 for none) and the main document category selected (empty).
    int TypeLienChoisi() const;
    TGUID DocPrincipalChoisi() const;

    TKvPgDataSet &Catliendoc() { return FCatliendoc; }
    TKvPgDataSet &doclientdoc() { return Regles(); }
    TKvPgDataSet &typeLiaisonDoc() { return FtypeLiaisonDoc; }
    TKvTextEdit *nom() const { return Fnom; }
    TKvComboBox *typelien() const { return Ftypelien; }
    TKvComboBox *DocPrincipal() const { return FDocPrincipal; }
    TKvTextEdit *GRPOSCOLLE() const { return FGRPOSCOLLE; }
    Tkv7MruEdit *observation() const { return Fobservation; }
    TKvTextEdit *Flag() const { return FFlag; }

protected:
    std::unique_ptr<TKvPgSql> RequeteDocumentsDisponibles() override;
    void AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) override;

private:
    int Kind() const;
    void RemplirTypesLiaison();
    void RemplirDocPrincipal();
    void EditerCategorie();

    TKvPgDataSet FCatliendoc;
    TDataSource FSrcCat;
    TKvPgDataSet FtypeLiaisonDoc;
    TKvTextEdit *Fnom = nullptr;
    TKvComboBox *Ftypelien = nullptr;
    TKvComboBox *FDocPrincipal = nullptr;
    TKvTextEdit *FGRPOSCOLLE = nullptr;
    Tkv7MruEdit *Fobservation = nullptr;
    TKvTextEdit *FFlag = nullptr;
};
