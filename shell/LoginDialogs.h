#pragma once
// The windows of the login: the password window (user name and password), the choice among the
// dossiers the typed pair opens, and the administrator-password dialog. The first two open
// through the window registry; their frames carry the behaviour.

#include "data/KvSession.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Parameters of the password window: the name shown on opening and the typed pair on OK.
class TMotdePasseInfoParams : public TCustomInfoParams {
public:
    explicit TMotdePasseInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    QString username;
    QString password;
    QString newusername;
    QString newpassword;
};

// The password frame: user name (upper case), password, "Valider" enabled while both hold text,
// and the notice shown while the parameter database is unreachable.
class TFtKVMotDePasse : public TFrBaseFiche {
public:
    explicit TFtKVMotDePasse(QWidget *aOwner);
    TMotdePasseInfoParams *InfoParams() const {
        return static_cast<TMotdePasseInfoParams *>(TFrBaseFiche::InfoParams());
    }
    void CreateFrame() override;
    void BoutonOk() override;
    void Cancel(TCloseAction &Action) override;
    void Actualiser(const TGUID &) override {}

    QLineEdit *edUserName() const { return FedUserName; }
    QLineEdit *edMP() const { return FedMP; }
    QPushButton *btOk() const { return FbtOk; }
    QPushButton *btAnnuler() const { return FbtAnnuler; }
    QLabel *ConnectLost() const { return FConnectLost; }

private:
    void ChampModifie();

    QLineEdit *FedUserName;
    QLineEdit *FedMP;
    QPushButton *FbtOk;
    QPushButton *FbtAnnuler;
    QLabel *FConnectLost;
};

class TFoKvMotdePasse : public TFoBase {
public:
    explicit TFoKvMotdePasse(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;

protected:
    void FormShow() override;
};

// Parameters of the dossier choice: the ids to offer (the caller's array) and the chosen one.
class TChoixDossierOuvrirInfoParams : public TCustomInfoParams {
public:
    explicit TChoixDossierOuvrirInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    const TKvArrayInteger *PCodedossier = nullptr;
    int32_t FCodeDossier = 0;
};

// The dossier choice: the dossiers' names, the database name and observation of the selected one.
class TfrKvChoixDossierOuvrir : public TFrBaseFiche {
public:
    explicit TfrKvChoixDossierOuvrir(QWidget *aOwner);
    TChoixDossierOuvrirInfoParams *InfoParams() const {
        return static_cast<TChoixDossierOuvrirInfoParams *>(TFrBaseFiche::InfoParams());
    }
    void CreateFrame() override;
    void BoutonOk() override;
    void Cancel(TCloseAction &Action) override;
    void Actualiser(const TGUID &) override {}

    // The dossier last chosen on this workstation (registry "SaveIndexDos").
    static QString SaveIndexDos();
    static void SetSaveIndexDos(const QString &v);

    QListWidget *lbDossiers() const { return FlbDossiers; }
    QPlainTextEdit *Observation() const { return FMemo; }

private:
    void AfficherLigne(int ARow);

    QListWidget *FlbDossiers;
    QPlainTextEdit *FMemo;
    QStringList FDbNames;
    QStringList FObservations;
};

class TFoKvChoixDossierOuvrir : public TFoBase {
public:
    explicit TFoKvChoixDossierOuvrir(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

// Gives a window the frame of a dialog: a title and a close button, no minimise or maximise.
void CadreDialogue(QWidget *AWindow);

// The administrator-password dialog of the dossier administration.
class TFoKvRootPassWord : public QDialog {
public:
    explicit TFoKvRootPassWord(QWidget *aOwner = nullptr);
    QString Password() const;
    QLineEdit *edRootPassWord() const { return FEdit; }
    QPushButton *btValider() const { return FbtValider; }

private:
    QLineEdit *FEdit;
    QPushButton *FbtValider;
};
