#pragma once
// The production record ("Fiche de production"): one production run under a number, date and
// title, with the production and charge documents that belong to it, the compositions it uses
// and the rule by which its global charges are spread over what it made. Every action that
// needs the record in the database saves it first (VerifierEtEnregistrer); the number is drawn
// for good at the first save; links are added once and removed softly.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "platform/dataset/DataSet.h"

#include <QtCore/QList>
#include <memory>

class QListWidget;
class QPushButton;
class TBar;
class TBarButton;
class TBarManager;
class TBarPopupMenu;
class TKvButtonEdit;
class TKvComboBox;
class TKvDateEdit;
class TKvImpressionProduction;
class TKvMemo;
class TKvTextEdit;
class TKv7PgSqlGridView;
class TLayoutGroup;
class Tkv7ComboGrid;

class TFicheProductionInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    // A record not saved yet, in the session's own open exercise, that the group may change.
    bool GetIsNewDoc() const override;
    void assign(const TCustomInfoParams &info) override;

    TGUID fCatfactprod;       // category of the production documents made from the record
    TGUID fCatfactchargeProd; // category of its charge documents
    TGUID fCatCompos;         // category of the compositions offered to it
};

class TFrKvFicheProduction : public TFrBaseFiche {
public:
    // Private messages of the bar's deferred commands.
    static constexpr int WM_RAPPORT = 32774;
    static constexpr int WM_APERCU = 32775;
    static constexpr int WM_IMPRIMER = 32776;
    static constexpr int WM_VALIDER = 32777;
    static constexpr int WM_ACTUALISER = 32778;

    explicit TFrKvFicheProduction(QWidget *aOwner);
    ~TFrKvFicheProduction() override;
    TFicheProductionInfoParams *GetInfoParams() const {
        return static_cast<TFicheProductionInfoParams *>(FInfo.get());
    }

    TKvPgDataSet *GetDataSet() override { return &FProduction; }
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    bool SauverFiche() override;
    bool SupprimerFiche() override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;

    // Saves what needs saving; true when the record is in the database with nothing pending.
    bool VerifierEtEnregistrer();
    // The next number of the record's category; with ASave the counter advances.
    QString LireNumeroProduction(bool ASave);
    // Reads the category's numbering and document categories; AForce replaces those set.
    void ChargerCategorie(bool AForce);
    void ChargerCompositionsDisponibles();
    void AjouterCompositions();
    void RetirerCompositions();
    void LierDocument(const TGUID &ADoc);
    void DocumentEnregistre(const TGUID &ADoc);
    void RecalculerCharges();

    // Handlers.
    void catproductionPropertiesSelectRecord();
    void ModeCalDistribChargePropertiesEditValueChanged();
    void NumBailPropertiesButtonClick();
    void btAddDocProductionClick();
    void btAddDocChargeProdClick();
    void btDistribChargeprodClick();
    void btImporterClick();
    void btSupLienDocClick();
    void btSupprimerClick();
    void ResertManagerClick();
    void viewCellDblClick(int ARecord);
    void viewcomposCellDblClick(int ARecord);
    // Posts one of the deferred commands (a pending copy is dropped first).
    void PosterCommande(int AMsg);

    // Components.
    TKvPgDataSet &Production() { return FProduction; }
    Tkv7ComboGrid *catproduction() const { return Fcatproduction; }
    TKvComboBox *ModeCalDistribCharge() const { return FModeCalDistribCharge; }
    TKvButtonEdit *NumProd() const { return FNumProd; }
    TKvTextEdit *Designation() const { return FDesignation; }
    TKvDateEdit *DateProd() const { return FDateProd; }
    TKv7PgSqlGridView *view() const { return Fview; }
    TKv7PgSqlGridView *viewcompos() const { return Fviewcompos; }
    QListWidget *ListeCompositions() const { return FListeCompositions; }
    const QList<TGUID> &Compositions() const { return FCompositions; }
    TBarManager *Barman() const { return FBarman; }
    TBarButton *Bouton(const QString &AName) const;
    bool AutoNumProd() const { return FAutoNumProd; }
    bool ModeCalculModifie() const { return FModeCalculModifie; }
    TKvImpressionProduction *Impression() const { return Fimpproduction.get(); }
    // The parameter lines a report model receives for this record.
    QStringList ParametresImpression() const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    // What the record asks other windows for; tests answer in their place.
    // The compositions chosen in the document list (kind 11); empty when nothing was chosen.
    virtual QList<TGUID> ChoisirCompositions();
    // The production documents chosen in the production documents list.
    virtual QList<TGUID> ChoisirDocumentsProduction();
    // Opens the editor of a new document of ACodeCat made from ASources (production documents)
    // or from nothing; the editor calls DocumentEnregistre when it saves.
    virtual void NouveauDocument(const TGUID &ACodeCat, const QList<TInfoDocTransfert> *ASources);
    virtual void OuvrirDocument(const TGUID &ACode);
    virtual void OuvrirRepartition(const TGUID &AProd);

private:
    void ConstruireBarre();
    void RemplirGrilles();
    void MarquerModifie();
    QList<TGUID> CodesCoches(TKv7PgSqlGridView *AView, const QString &AColonne, const QString &AQuestion,
                             bool &AConfirme);

    TKvPgDataSet FProduction;
    TDataSource FdsProduction;
    bool FAutoNumProd = false;
    bool FModeCalculModifie = false;
    std::unique_ptr<TKvImpressionProduction> Fimpproduction;
    QList<TGUID> FCompositions;

    TBarManager *FBarman = nullptr;
    TBar *Fmainbar = nullptr;
    TBarPopupMenu *FPopup = nullptr;
    Tkv7ComboGrid *Fcatproduction = nullptr;
    TKvComboBox *FModeCalDistribCharge = nullptr;
    QPushButton *FbtAddDocProduction = nullptr;
    QPushButton *FbtAddDocChargeProd = nullptr;
    QPushButton *FbtDistribChargeprod = nullptr;
    TKvDateEdit *FDateProd = nullptr;
    TKvButtonEdit *FNumProd = nullptr;
    TKvTextEdit *FFlag = nullptr;
    TKvTextEdit *FDesignation = nullptr;
    TKvMemo *FObservation = nullptr;
    TKv7PgSqlGridView *Fview = nullptr;
    TKv7PgSqlGridView *Fviewcompos = nullptr;
    QListWidget *FListeCompositions = nullptr;
};

class TFoKvFicheProduction : public TFoBase {
public:
    explicit TFoKvFicheProduction(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
