#pragma once
// The record of one client vehicle as a workshop keeps it (VEHICULES): make, model,
// registration, owner, warranty, technical identifiers, visits and mileage, condition notes and a
// picture, with the documents raised for the vehicle (FACTURE_VEHICULE), read when their tab is
// shown. The owner is picked in the third-party list opened as a chooser. The window is modal;
// other screens open it by its class name through the window registry.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

class QPushButton;
class TKv7PgSqlGridView;
class TKvImageEdit;
class QLineEdit;
class TLayoutGroup;
class Tkv7PopupMenuImage;

class TFicheVehiculeInfoParams : public TCustomInfoParams {
public:
    explicit TFicheVehiculeInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // "codecli": the client of a new vehicle (TGUID or its text).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID FCodecli; // the owner of the vehicle; empty for a new vehicle without client
};

class TFrKvFicheVehicule : public TFrBaseFiche {
public:
    explicit TFrKvFicheVehicule(QWidget *aOwner);
    ~TFrKvFicheVehicule() override;

    TFicheVehiculeInfoParams *InfoParams() const {
        return static_cast<TFicheVehiculeInfoParams *>(TFrBaseFiche::InfoParams());
    }

    TKvPgDataSet *GetDataSet() override { return &FVehicules; }
    void InitComponent() override;
    void CreateFrame() override;
    int VersionDisposition() const override { return 1; }
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override { return QStringLiteral("Fiche véhicule"); }

    // "Ajouter": a new vehicle of the same client.
    void AjoutVehicule();
    // The owner: the chooser, then the record and the name shown follow its choice.
    void btChoixClientClick();
    // The history tab became the active one: its documents are read now.
    void grptabTabChanged();
    void ChargerHistorique();
    // Opens the document of a history row.
    void ViewCellDblClick(int ARecordIndex);

    // Components the window and the tests reach.
    TKvPgDataSet &Vehicules() { return FVehicules; }
    QLineEdit *VehClient() const { return FVehClient; }
    QPushButton *ChoixClient() const { return FbtChoixClient; }
    TLayoutGroup *grptab() const { return Fgrptab; }
    TKv7PgSqlGridView *View() const { return FView; }
    TKvImageEdit *Image() const { return FImage; }
    // The editor bound to a field of VEHICULES (by its object name, the field's name).
    QWidget *Editeur(const QString &AChamp) const;

protected:
    // Shows the third-party chooser on a client; the chosen client, empty when the user gave up.
    virtual TGUID ChoisirClient(const TGUID &ACourant);
    // Opens the editor of a document.
    virtual void OuvrirDocument(const TGUID &AId);
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Construire();
    void AfficherClient();
    TGUID ClientEnregistrement() const;

    TKvPgDataSet FVehicules;
    TDataSource FSrcVehicules;
    TLayoutGroup *Fgrptab = nullptr;
    // A plain line: what is typed in it is never the user's change of the record.
    QLineEdit *FVehClient = nullptr;
    QPushButton *FbtChoixClient = nullptr;
    TKv7PgSqlGridView *FView = nullptr;
    TKvImageEdit *FImage = nullptr;
    Tkv7PopupMenuImage *FMenuImage = nullptr;
    bool FChoixEnCours = false;
};

class TFoKvFicheVehicule : public TFoBase {
public:
    explicit TFoKvFicheVehicule(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheVehicule *FicheFrame() { return static_cast<TFrKvFicheVehicule *>(GetFrame()); }
    QPushButton *bKvdd() const { return FbKvdd; }
    QPushButton *bdDel() const { return FbdDel; }
    void bKvddClick();
    void bdDelClick();

private:
    QPushButton *FbKvdd;
    QPushButton *FbdDel;
};
