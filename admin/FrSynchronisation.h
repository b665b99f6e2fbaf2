#pragma once
// "Synchronisation (SymmetricDS)": the replication panel of the open dossier. It shows the state
// of the local replication service (as the management tool reports it), of its hardening and of
// the dossier's replication node, and lets an administrator activate replication for the
// dossier, start, stop and harden the service, resynchronise the triggers, renew the
// replication role's password, open the log and deactivate the dossier's engine. Every action
// goes through the management tool (admin/Synchronisation.h) and only on the machine that hosts
// the dossier's PostgreSQL server. After an activation the panel refreshes every 3 seconds until
// the node has a recorded contact, at most 20 times.

#include "admin/Synchronisation.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

class QLabel;
class QPushButton;
class QTimer;
class TKvComboBox;
class TKvMemo;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;

class TFrKvSynchronisation : public TFrBaseFiche {
public:
    explicit TFrKvSynchronisation(QWidget *aOwner);
    ~TFrKvSynchronisation() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    // Handlers (public so that tests drive them as the buttons do).
    void btImporterPropsClick();
    void btTesterServeurClick();
    void btActiverClick();
    void btActualiserClick();
    void btDemarrerClick();
    void btArreterClick();
    void btDurcirClick();
    void btSyncTriggersClick();
    void btRotationMdpClick();
    void btOuvrirJournalClick();
    void btDesactiverClick();
    void tmSuiviTimer();

    // The group chosen in the combo: its text up to the first blank.
    QString GroupeChoisi() const;

    // Components of the design.
    QLabel *lbAlerte() const { return FlbAlerte; }
    TKvTextEdit *edService() const { return FedService; }
    TKvTextEdit *edSecuriteJre() const { return FedSecuriteJre; }
    TKvTextEdit *edDossier() const { return FedDossier; }
    TKvTextEdit *edNoeud() const { return FedNoeud; }
    TKvTextEdit *edDernierContact() const { return FedDernierContact; }
    TKvTextEdit *edLots() const { return FedLots; }
    TLayoutGroup *grpConfiguration() const { return FgrpConfiguration; }
    QPushButton *btImporterProps() const { return FbtImporterProps; }
    TKvTextEdit *edUrlReg() const { return FedUrlReg; }
    TKvComboBox *cbGroupe() const { return FcbGroupe; }
    TKvTextEdit *edExternalId() const { return FedExternalId; }
    TKvTextEdit *edEngineName() const { return FedEngineName; }
    QPushButton *btTesterServeur() const { return FbtTesterServeur; }
    QPushButton *btActiver() const { return FbtActiver; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btDemarrer() const { return FbtDemarrer; }
    QPushButton *btArreter() const { return FbtArreter; }
    QPushButton *btDurcir() const { return FbtDurcir; }
    QPushButton *btSyncTriggers() const { return FbtSyncTriggers; }
    QPushButton *btRotationMdp() const { return FbtRotationMdp; }
    QPushButton *btOuvrirJournal() const { return FbtOuvrirJournal; }
    QPushButton *btDesactiver() const { return FbtDesactiver; }
    TKvMemo *mmDiagnostic() const { return FmmDiagnostic; }
    QTimer *tmSuivi() const { return FtmSuivi; }

    const TSymStatutLocal &StatutLocal() const { return FStatutLocal; }
    const TSymEtatBase &EtatBase() const { return FEtatBase; }
    int SuiviRestant() const { return FSuiviRestant; }

private:
    void RafraichirEtat();
    void AfficherResultat(const TResultatPgWarden &AResultat, const QString &ALibelle);
    void DemarrerSuivi();
    // Runs one command of the tool under the hourglass, shows its result and refreshes.
    void ExecuterAction(const QString &ALibelle, const std::function<TResultatPgWarden()> &AAction);
    void ActiverBoutonTest();

    TSymStatutLocal FStatutLocal;
    TSymEtatBase FEtatBase;
    TSymMoteurLocal FMoteurDossier;
    bool FAUnMoteurDossier = false;
    int FSuiviRestant = 0;
    bool FLocal = false;
    bool FOccupe = false; // a command of the tool is running

    QLabel *FlbAlerte;
    TLayoutItem *FitmAlerte;
    TKvTextEdit *FedService;
    TKvTextEdit *FedSecuriteJre;
    TKvTextEdit *FedDossier;
    TKvTextEdit *FedNoeud;
    TKvTextEdit *FedDernierContact;
    TKvTextEdit *FedLots;
    TLayoutGroup *FgrpConfiguration;
    QPushButton *FbtImporterProps;
    TKvTextEdit *FedUrlReg;
    TKvComboBox *FcbGroupe;
    TKvTextEdit *FedExternalId;
    TKvTextEdit *FedEngineName;
    QPushButton *FbtTesterServeur;
    QPushButton *FbtActiver;
    QPushButton *FbtActualiser;
    QPushButton *FbtDemarrer;
    QPushButton *FbtArreter;
    QPushButton *FbtDurcir;
    QPushButton *FbtSyncTriggers;
    QPushButton *FbtRotationMdp;
    QPushButton *FbtOuvrirJournal;
    QPushButton *FbtDesactiver;
    TKvMemo *FmmDiagnostic;
    QTimer *FtmSuivi;
};

class TFoKvSynchronisation : public TFoBase {
public:
    explicit TFoKvSynchronisation(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvSynchronisation *Synchronisation() { return static_cast<TFrKvSynchronisation *>(GetFrame()); }
    QPushButton *btFermer() const { return FbtFermer; }

protected:
    void FormCreate() override;

private:
    QPushButton *FbtFermer;
};
