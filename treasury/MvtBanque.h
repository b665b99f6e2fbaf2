#pragma once
// The statement of one treasury account over a period (dossier function calmvtbanque): each
// movement with its debit, credit and running balance, the balances at both ends of the period,
// the encashment marks of a bank account (edited in the grid), the colours of transfers and
// remittances; from it the account's initial balance, adjustments, operations and transfers are
// created, the document behind a movement opened, and the statement of the other account of a
// transfer reached.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/documents/DocInfoParams.h"

#include <QtCore/QList>
#include <QtGui/QColor>
#include <functional>
#include <memory>

class TBarSubItem;
class TKvComboBox;
class TKvDateEdit;
class TKvTextEdit;
class Tkv7EditMontant;

// The parameters of the statement: the inherited Id is the account.
class TMvtBanqueInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TMvtBanqueInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The open statement of the same account is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "filtre" (integer) and "Codefact" (a GUID or its text), case ignored.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    int filtre = -1;
    TGUID Codefact; // the document whose movement is focused when the window opens
};

// The JSON parameter of calmvtbanque (keys in the order the function reads them).
IKvPgJsonParamsPtr ParametreMvtBanque(const TMvtBanqueInfoParams &AParams);

// The operation filters an account offers: 0 always, 1 to 3 when it tracks encashment, 4 to 6
// for the cheques waiting account.
QList<int> FiltresMvtOfferts(const TTresoreInfo &ACompte);
QString TexteFiltreMvt(int AFiltre);
// The filter kept: AFiltre when offered, else 0.
int FiltreMvtRetenu(int AFiltre, const QList<int> &AOfferts);
// The text colour of a movement (invalid: the grid's own): by its transfer links, else by its
// kind of operation.
QColor CouleurMouvement(bool AExp, bool ADes, int ATypeOper);

// What stops an encashment edit from the grid: the group may not modify the account, the
// document's exercise is closed or the document is locked. Empty when the edit may go.
QString RefusEncaissement(const TGUID &ACompte, const TGUID &ACodefact);
// Writes the encashment of a document (ADate 0 or less: none) into its one encashment row.
void EcrireEncaissement(const TGUID &ACodefact, TDateTime ADate);

class TFrKvMvtBanque : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvMvtBanque(QWidget *aOwner);
    ~TFrKvMvtBanque() override;

    TMvtBanqueInfoParams *GetInfoParams() const { return static_cast<TMvtBanqueInfoParams *>(FInfo.get()); }
    const TTresoreInfo *TresoreInfo() const { return FTresoreInfo.get(); }
    const QList<TGUID> &CatTransfert() const { return FCatTransfert; }

    // Record-frame and list-frame operations.
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers (public so that tests drive them as the user does).
    void OperationClick();
    // An encashment cell edited on a record: the check box (AColonneDate false) or the date.
    void EncaissementModifie(int ARecord, bool AColonneDate, const QVariant &AValue);
    void btDocumentClick() { OuvrirDocument(); }
    void btgotoDestClick();
    void btCompteExpClick();
    void btAjoutOperTresClick();
    void btAjoutRegulClick();
    void btAjoutSoldeinitClick();
    void OnNewTransfert(int AIndex);
    // Opens the statement of the account of the document ACodefact, focused on it; nothing for
    // an empty id or a document of this account.
    void GotoMvtBanque(const TGUID &ACodefact);
    void OuvrirDocument();

    // The clock of the encashment stamp; tests fix it.
    std::function<TDateTime()> Maintenant;

    // Components.
    TKvComboBox *Operation() const { return FOperation; }
    TKvTextEdit *Nombanque() const { return FNombanque; }
    TKvTextEdit *NoCompte() const { return FNoCompte; }
    TKvTextEdit *Cpnocompte() const { return FCpnocompte; }
    TKvDateEdit *Dateinit() const { return FDateinit; }
    TKvDateEdit *Datefinale() const { return FDatefinale; }
    Tkv7EditMontant *Soldeinit() const { return FSoldeinit; }
    Tkv7EditMontant *Soldefinal() const { return FSoldefinal; }
    TBarSubItem *btTranfert() const { return FbtTranfert; }

private:
    void ConstruireColonnes();
    void ConstruireEntete();
    void ConstruireBarre();
    void RemplirTransferts();
    void AfficherPied();
    void NouveauDocument(const TGUID &ACategorie);

    std::unique_ptr<TTresoreInfo> FTresoreInfo;
    QList<TGUID> FCatTransfert;
    TKvComboBox *FOperation = nullptr;
    // The link and kind columns by which each row is coloured.
    TGridColumn *FColExp = nullptr, *FColDes = nullptr, *FColTypeOper = nullptr;
    TKvTextEdit *FNombanque = nullptr;
    TKvTextEdit *FNoCompte = nullptr;
    TKvTextEdit *FCpnocompte = nullptr;
    TKvDateEdit *FDateinit = nullptr;
    TKvDateEdit *FDatefinale = nullptr;
    Tkv7EditMontant *FSoldeinit = nullptr;
    Tkv7EditMontant *FSoldefinal = nullptr;
    TBarSubItem *FbtTranfert = nullptr;
};

// "Mouvement compte trésorerie".
class TFoKvMvtBanque : public TFoBase {
public:
    explicit TFoKvMvtBanque(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
