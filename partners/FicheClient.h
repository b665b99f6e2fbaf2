#pragma once
// The third-party record: one row of CLIENT (client, supplier, employee, carrier … by the kind
// of its category) with its code drawn from the category's format, its identity and tax
// identifiers, limits, default price list, payment mode and store, the transport data of a
// carrier, and, on the same record, the opening balance in each account of the current
// exercise, one photo and the commercial who follows the third party. The window is modal;
// screens of this area open it through FicheClientEdit and FicheClientNew. Areas that may not
// include this one open the class "TFoKvFicheClient" through the window registry
// (Formes().ActionByClassName), setting only the base parameters' Id and CodeCat: the record
// reads a missing category from its row, and hands the new third party back in Id after OK.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/DateTime.h"

#include <QtCore/QString>

class QPushButton;
class TKv7PgSqlGridView;
class TKvButtonEdit;
class TKvCalcEdit;
class TKvCheckBox;
class TKvComboBox;
class TKvDateEdit;
class TKvImageEdit;
class TKvMemo;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;
class Tkv7ComboGrid;
class Tkv7DBPopupEditComptable;
class Tkv7PopupMenuImage;

class TFicheClientInfoParams : public TCustomInfoParams {
public:
    explicit TFicheClientInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // A new record that may be written: not a journal version, the session's own exercise and
    // open, not read-only by the rights, and no third party yet.
    bool GetIsNewDoc() const override;

    QString FFormatCode;   // code format of the category
    TDateTime datedeb = 0; // validity proposed by the caller, 0 when none
    TDateTime datefin = 0;
    int nbjours = 0;
    QString cpnumero;       // account number of the category
    TGUID Codereglement_id; // payment mode of the record
    TGUID Catprix;          // price category of the record
};

class TFrKvFicheClient : public TFrBaseFiche {
public:
    explicit TFrKvFicheClient(QWidget *aOwner);
    ~TFrKvFicheClient() override;

    TFicheClientInfoParams *InfoParams() const {
        return static_cast<TFicheClientInfoParams *>(TFrBaseFiche::InfoParams());
    }

    TKvPgDataSet *GetDataSet() override { return &FClients; }
    // A new row the user has not touched (its defaults are the program's).
    bool isEmpty() const override;
    void LectureSeuleChange(bool Value) override;
    void InitComponent() override;
    void CreateFrame() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override { return QStringLiteral("Fiche Tiers"); }

    // "Ajouter": saves the record and starts a new one of the same category.
    void AjoutClient();
    // The code the category's format gives: a proposal that moves no counter, or (AConsommer)
    // the next number drawn from the counter of this node. Empty without a category.
    QString ProchainCode(bool AConsommer);
    // Checks the code the user typed (editor "Code"): empty or already used by another live
    // third party of the same kind and node, it is replaced by the proposal.
    void VerifierCode();
    // Whether another live third party of the record's kind and of this node has ACode.
    bool CodeDejaPris(const QString &ACode);
    // The code editor's button: the proposal.
    void ProposerCode();
    void LireCategorie();
    void RafraichirAffichage();
    bool AutoCodeClient() const { return FAutoCodeClient; }

    // Opening balances, photo and commercial.
    void ChargerSoldesInit();
    bool SoldesInitModifies() const;
    void EnregistrerSoldesInit();
    TGUID LireCommercial();
    void EnregistrerCommercial(const TGUID &ACommercial);

    // Components the window and the tests reach.
    TKvPgDataSet &Clients() { return FClients; }
    TKvPgDataSet &Media() { return FMedia; }
    TKvComboBox *Categorie() const { return FCategorie; }
    TKvTextEdit *RaisonSociale() const { return FRaisonSociale; }
    TKvButtonEdit *Code() const { return FCode; }
    TKvComboBox *Tarif() const { return FTarif; }
    TKvComboBox *Reglement() const { return FReglement; }
    TKvComboBox *Magasin() const { return FMagasin; }
    TKvDateEdit *DateDebut() const { return FDateDeb; }
    TKvDateEdit *DateFin() const { return FDateFin; }
    TKvSpinEdit *NbJours() const { return FNbJours; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    TKv7PgSqlGridView *View() const { return FView; }
    TKvImageEdit *Image() const { return FImage; }
    QPushButton *FourArt() const { return FFourArt; }
    TLayoutItem *Item(const QString &AName) const;
    TLayoutGroup *Groupe(const QString &AName) const;

private:
    void Construire();
    void ValeursNouvelleLigne();
    void OuvrirDonnees(const TGUID &AId, bool ANouveau);
    void RetablirSaisie(const TGUID &AIdAvant, const QList<QVariant> &AValeurs);
    void CategorieChange();
    void ComboChange(TKvComboBox *ACombo, const QString &AChamp);
    void ValiditeChange(QObject *ASender);
    void AfficherNbJours();
    void RemplirCategories();
    bool EnregistrerPhoto();
    bool VerifierCreateur();
    void SetGuidField(const QString &AChamp, const TGUID &AValeur);
    TGUID GuidField(const QString &AChamp) const;
    void MettreEnEdition();

    TKvPgDataSet FClients;
    TKvPgDataSet FMedia;
    TDataSource FSrcClients;
    TDataSource FSrcMedia;
    bool FAutoCodeClient = false;

    TLayoutGroup *FTabs = nullptr;
    TKvComboBox *FCategorie = nullptr;
    QPushButton *FFourArt = nullptr;
    TKvTextEdit *FRaisonSociale = nullptr;
    TKvButtonEdit *FCode = nullptr;
    TKvComboBox *FTarif = nullptr;
    TKvComboBox *FReglement = nullptr;
    TKvComboBox *FMagasin = nullptr;
    TKvDateEdit *FDateDeb = nullptr;
    TKvDateEdit *FDateFin = nullptr;
    TKvSpinEdit *FNbJours = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    Tkv7DBPopupEditComptable *FCompte = nullptr;
    TKv7PgSqlGridView *FView = nullptr;
    TKvImageEdit *FImage = nullptr;
    Tkv7PopupMenuImage *FMenuImage = nullptr;
};

class TFoKvFicheClient : public TFoBase {
public:
    explicit TFoKvFicheClient(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheClient *FicheFrame() { return static_cast<TFrKvFicheClient *>(GetFrame()); }
    QPushButton *btAjouter() const { return FbtAjouter; }
    QPushButton *btSupprimer() const { return FbtSupprimer; }
    // "Supprimer": closes with a result other than OK once the record is deleted.
    void SupprimerClick();

protected:
    void FormShow() override;

private:
    QPushButton *FbtAjouter;
    QPushButton *FbtSupprimer;
};

// Opens the record of an existing third party (its category read from the row when empty);
// true when the window was closed with OK. Empty identifiers raise.
bool FicheClientEdit(const TGUID &AId, const TGUID &catId);
bool FicheClientEdit(const TGUID &AId);
// Opens the record on a new third party of the category; the new id, empty when nothing was saved.
TGUID FicheClientNew(const TGUID &ACatClientId);
