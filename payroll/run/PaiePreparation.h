#pragma once
// The payroll run of an employer, month by month: the employees of the month with the figures of
// their pay slips, and the actions of the monthly cycle (prepare the missing slips, recompute,
// open a slip, preview the pay slips, lock or unlock the month, pay the salaries of the locked
// slips, pay an advance on salary). Every action is one function of the dossier, which does the
// computation and the bookkeeping; the window checks, asks, reports and refreshes.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;
class TLayoutItem;

class TPaiePreparationInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TPaiePreparationInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // What the HR guide presets: "periode" or "mois" (a date of the month), "employeur" and
    // "modele" (a GUID or its text).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // First day of the payroll month.
    TDateTime Periode;
    // Empty: none chosen.
    TGUID Employeur;
    // The model given to employees whose file and category name none; empty: none.
    TGUID Modele;
};

// What the window reads before its frame is built, in one round trip (its saved settings and the
// three lists of its combos), and its list statement sent ahead: the server computes the month
// while the window builds.
struct TPaiePreparationAnticipee {
    TLecturesListe Lectures;
    QList<QPair<TGUID, QString>> Employeurs, Modeles, ModesRegl;
    std::unique_ptr<TKvPgSql> Liste;
    TPaiePreparationAnticipee();
    ~TPaiePreparationAnticipee();
};

class TFrKvPaiePreparation : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvPaiePreparation(QWidget *aOwner);

    TPaiePreparationInfoParams *GetInfoParams() const {
        return static_cast<TPaiePreparationInfoParams *>(FInfo.get());
    }

    QString GetTitleNode() override { return QStringLiteral("Préparation de la paie"); }
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    bool OuvrirEnregistrement(int AButton) override;

    void ChargerFiltres();
    void LireFiltres();
    void FiltreModifie();
    // The slips an action applies to, in the order collected; ALesVerrouillees: locked slips count.
    QList<TGUID> FichesSelectionnees(bool ALesVerrouillees) const;
    bool VerifierEmployeur();
    // One information box: the title, then the lines (at most 25, then how many were left out).
    static void AfficherCompteRendu(const QString &ATitre, const QStringList &ALignes);
    // The JSON objects the list and the preparation receive.
    static QString ParametreListe(const TPaiePreparationInfoParams &AInfo);
    static QString ParametrePreparation(const TPaiePreparationInfoParams &AInfo);

    // Handlers.
    void PreparerClick();
    void RecalculerClick();
    void OuvrirClick();
    void BulletinsClick();
    void VerrouillerClick(QObject *Sender);
    void ReglerClick();
    void AcompteClick();

    TKvDateEdit *edPeriode() const { return FedPeriode; }
    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    TKvComboBox *cbModele() const { return FcbModele; }
    TKvComboBox *cbModeRegl() const { return FcbModeRegl; }
    TKvDateEdit *edDateRegl() const { return FedDateRegl; }
    QCheckBox *chkToutLeMois() const { return FchkToutLeMois; }
    QPushButton *btPreparer() const { return FbtPreparer; }
    QPushButton *btRecalculer() const { return FbtRecalculer; }
    QPushButton *btOuvrir() const { return FbtOuvrir; }
    QPushButton *btBulletins() const { return FbtBulletins; }
    QPushButton *btVerrouiller() const { return FbtVerrouiller; }
    QPushButton *btDeverrouiller() const { return FbtDeverrouiller; }
    QPushButton *btRegler() const { return FbtRegler; }
    QPushButton *btAcompte() const { return FbtAcompte; }
    QLabel *lbEtat() const { return FlbEtat; }
    // Reads ahead what the frame of these parameters reads when it is created; nothing when the
    // connection is busy or a read fails (the frame then reads and reports for itself).
    static std::unique_ptr<TPaiePreparationAnticipee> Anticiper(const TPaiePreparationInfoParams &AInfo);
    void SetAnticipation(std::unique_ptr<TPaiePreparationAnticipee> AAnticipation);

    // The layout item of a button (hidden when the user's group may not run its action).
    TLayoutItem *ItemBouton(const QPushButton *AButton) const;
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }
    const QList<TGUID> &Modeles() const { return FModeles; }
    const QList<TGUID> &ModesRegl() const { return FModesRegl; }

private:
    void RemplirComboFiltre(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous,
                            const QList<QPair<TGUID, QString>> &ALignes, const TGUID &AChoix);
    // Whether the user's group may run the action; otherwise says so.
    static bool ActionAutorisee(const char *AAction, const char *ARefus);
    // The period as the messages write it ("mm/yyyy").
    QString TexteMois() const;
    // After an action that went through: the list again.
    void ApresAction();

    QList<TGUID> FEmployeurs;
    QList<TGUID> FModeles;
    QList<TGUID> FModesRegl;
    bool FMajFiltres = false;
    TKvDateEdit *FedPeriode = nullptr;
    TKvComboBox *FcbEmployeur = nullptr;
    TKvComboBox *FcbModele = nullptr;
    QPushButton *FbtPreparer = nullptr;
    QPushButton *FbtRecalculer = nullptr;
    QPushButton *FbtOuvrir = nullptr;
    QPushButton *FbtBulletins = nullptr;
    QPushButton *FbtVerrouiller = nullptr;
    QPushButton *FbtDeverrouiller = nullptr;
    QCheckBox *FchkToutLeMois = nullptr;
    TKvComboBox *FcbModeRegl = nullptr;
    TKvDateEdit *FedDateRegl = nullptr;
    QPushButton *FbtRegler = nullptr;
    QPushButton *FbtAcompte = nullptr;
    QLabel *FlbEtat = nullptr;
    QList<QPair<const QPushButton *, TLayoutItem *>> FItemsBoutons;
    std::unique_ptr<TPaiePreparationAnticipee> FAnticipation;
};

class TFoKvPaiePreparation : public TFoBase {
public:
    explicit TFoKvPaiePreparation(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvPaiePreparation *Frame() { return dynamic_cast<TFrKvPaiePreparation *>(GetFrame()); }

protected:
    void Loaded() override;
    void FormCreate() override;
};
