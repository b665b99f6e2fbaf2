#pragma once
// "Fiche de connexion": one dossier of the parameter database as the administrator describes it,
// either a connection to an existing database (first tab) or a new database that the record
// creates with the dossier schema on confirmation (second tab), with the activity name, the
// exercise dates, the data and backup folders, the backup interval and the days backups are
// kept. The record edits only its parameters; AddDossier and EdiTDossier of the session's
// administration helper turn them into the session's settings and the parameter database's rows.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/DateTime.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class TKvButtonEdit;
class TKvDateEdit;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;

class TFicheConnexionInfoParams : public TCustomInfoParams {
public:
    explicit TFicheConnexionInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    bool FileNew = false;          // a new entry: name, path and observation are not loaded
    bool NouveauDossier = false;   // out: a new database was created, or the wizard made one
    bool LancerAssistant = false;  // out: run the commercial wizard after the creation
    bool CreeParAssistant = false; // out: the wizard created and registered the dossier
    int32_t IdExistant = 0;        // out: the row to update (0 inserts); the wizard's dossier
    QString Nom;
    QString dbpath;
    QString ConfPath;
    QString sauvePath;
    QString observ;
    TDateTime Intervall = 0; // time of day; 0: no automatic backup
    int32_t KeepDays = 0;
    TDateTime DateDeb = 0;
    TDateTime DateFin = 0;
};

class TFrKvFicheConnexion : public TFrBaseFiche {
public:
    explicit TFrKvFicheConnexion(QWidget *aOwner);

    TFicheConnexionInfoParams *InfoParams() const {
        return static_cast<TFicheConnexionInfoParams *>(TFrBaseFiche::InfoParams());
    }
    void CreateFrame() override;
    void BoutonOk() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }

    // The activity name proposed for the path of the tab shown.
    void NomDepuisChemin();
    // Whether the new path names a database that answers; shows or hides the warning label.
    bool VerifierBaseExistante();
    void btTestConnexionClick();
    void btAssistClick();
    void ParcourirChemin(TKvButtonEdit *AEdit);
    void ParcourirRepertoire(TKvButtonEdit *AEdit);

    // Components the window and the tests reach.
    TLayoutGroup *GTop() const { return FGTop; }
    TKvButtonEdit *EditDbPath() const { return FEditDbPath; }
    TKvButtonEdit *EditDbNewPath() const { return FEditDbNewPath; }
    TLayoutItem *ItmExisteDeja() const { return FItmExisteDeja; }
    QLabel *lbExistDeja() const { return FlbExistDeja; }
    QCheckBox *chkLancerAssistant() const { return FchkLancerAssistant; }
    QPushButton *btTestConnexion() const { return FbtTestConnexion; }
    QPushButton *btAssist() const { return FbtAssist; }
    TKvTextEdit *EditNomActivite() const { return FEditNomActivite; }
    TKvDateEdit *EditDateDeb() const { return FEditDateDeb; }
    TKvDateEdit *EditDateFin() const { return FEditDateFin; }
    TKvButtonEdit *DataPath() const { return FDataPath; }
    TKvButtonEdit *gbkPath() const { return FgbkPath; }
    QTimeEdit *edIntervallBackup() const { return FedIntervallBackup; }
    QSpinBox *edtKeepDays() const { return FedtKeepDays; }
    TKvTextEdit *EditObservation() const { return FEditObservation; }

private:
    void Charger();
    void CopierDansParametres();
    // The checks and the creation of OK; false keeps the window open.
    bool ValiderNouveau();
    bool ValiderExistant();

    TLayoutGroup *FGTop;
    TKvButtonEdit *FEditDbPath;
    QPushButton *FbtTestConnexion;
    TKvButtonEdit *FEditDbNewPath;
    TLayoutItem *FItmExisteDeja;
    QLabel *FlbExistDeja;
    QCheckBox *FchkLancerAssistant;
    QPushButton *FbtAssist;
    TKvTextEdit *FEditNomActivite;
    TKvDateEdit *FEditDateDeb;
    TKvDateEdit *FEditDateFin;
    TKvButtonEdit *FDataPath;
    TKvButtonEdit *FgbkPath;
    QTimeEdit *FedIntervallBackup;
    QSpinBox *FedtKeepDays;
    TKvTextEdit *FEditObservation;
};

class TFoKvFicheConnexion : public TFoBase {
public:
    explicit TFoKvFicheConnexion(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheConnexion *Fiche() { return static_cast<TFrKvFicheConnexion *>(GetFrame()); }
};

// The activity name a database path proposes: the parsed database name (else the file-name part
// of the text), up to its first "."; '' for a blank path.
QString NomActiviteDepuisChemin(const QString &APath);

// Runs the commercial set-up wizard when its area is part of the program; otherwise tells that
// it is still to come and answers false. AIdCree: the dossier it registered, 0 when none.
bool LancerAssistantCommercial(QWidget *AOwner, bool ANouveauDossier, const QString &ANomDossier,
                               const QString &ANomBase, TDateTime ADateDeb, int &AIdCree);
