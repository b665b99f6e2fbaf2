#pragma once
// The HR daily guide ("Assistant Ressources Humaines"): the month's HR and payroll tasks of one
// employer, or all, audited by the dossier function rh_assistant_guide_grille in six phases with
// a preparation score, a summary of the month's figures and the recommended next step; each task
// opens, through its action code, the screen that settles it, on the guide's month and employer.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>

class TLayoutGroup;
class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;

class TRhAssistantInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TRhAssistantInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // What an opener presets by name: "periode" or "mois" (a day of the month) and "employeur".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // First day of the analysed month.
    TDateTime Periode;
    // Empty: every employer.
    TGUID Employeur;
};

class TFrKvRhAssistant : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvRhAssistant(QWidget *aOwner);

    TRhAssistantInfoParams *GetInfoParams() const {
        return static_cast<TRhAssistantInfoParams *>(FInfo.get());
    }

    QString GetTitleNode() override { return QStringLiteral("Assistant Ressources Humaines"); }
    void CreateFrame() override;
    void Initialisation() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers.
    void FiltreModifie();
    void ActualiserClick();
    void ExecuterProchaineClick();
    void OuvrirEtapeClick();
    void RaccourciClick(QObject *ASender);
    // Opens the screen of an action code on the guide's month and employer; any other code opens
    // nothing.
    void ExecuterActionCode(const QString &ACode);

    const QString &ProchaineAction() const { return FProchaineAction; }
    TKvDateEdit *edMois() const { return FedMois; }
    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    QPushButton *btRelancer() const { return FbtRelancer; }
    QPushButton *btProchaine() const { return FbtProchaine; }
    QPushButton *btOuvrirEtape() const { return FbtOuvrirEtape; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbSynthese() const { return FlbSynthese; }
    QLabel *lbProchaine() const { return FlbProchaine; }
    // The shortcut buttons, in their row's order ("Paramétrage de la paie…" first).
    const QList<QPushButton *> &Raccourcis() const { return FRaccourcis; }
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }

private:
    void ChargerFiltres();
    void LireFiltres();
    void AfficherSynthese();

    QList<TGUID> FEmployeurs;
    bool FMajFiltres = false;
    QString FProchaineAction;
    TKvDateEdit *FedMois = nullptr;
    TKvComboBox *FcbEmployeur = nullptr;
    QPushButton *FbtRelancer = nullptr;
    QLabel *FlbTitre = nullptr;
    QLabel *FlbSynthese = nullptr;
    TLayoutGroup *FgrpProchaine = nullptr;
    QLabel *FlbProchaine = nullptr;
    QPushButton *FbtProchaine = nullptr;
    QPushButton *FbtOuvrirEtape = nullptr;
    QList<QPushButton *> FRaccourcis;
};

class TFoKvRhAssistant : public TFoBase {
public:
    explicit TFoKvRhAssistant(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvRhAssistant *Frame() { return dynamic_cast<TFrKvRhAssistant *>(GetFrame()); }

protected:
    void FormCreate() override;
};
