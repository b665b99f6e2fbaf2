#pragma once
// The visit planner: per field user (a column of the scheduler), which prospection tour is
// visited on which weekday, in cycles of 1, 2 or 4 weeks. New and changed visits go through the
// visit dialog; a visit dragged to another day or user is re-planned without it. Every change is
// written at once (partners/PlanifVisites.h) and the schedule rebuilt from the database; nothing
// is pending when the window closes. The group's rights on clients govern the planner: adding a
// visit needs the right to add, changing or moving it the right to modify, removing it the right
// to delete, and nothing is written while the window is read-only.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "partners/PlanifVisites.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TBar;
class TBarButton;
class TBarManager;
class TKvDateEdit;
class TScheduler;
class TSchedulerEvent;
struct TSchedulerOccurrence;

class TPlainifProspecVenteInfoParams : public TCustomInfoParams {
public:
    explicit TPlainifProspecVenteInfoParams(IInfoParamsFrame *aFrame = nullptr);
    // Looked up even without a category: the planner has none.
    void GetAccAuto() const override;
    // New work may be planned unless the window shows the journal, the exercise is read-only or
    // not the session's, or the group may only read.
    bool GetIsNewDoc() const override;
};

// The dialog of one visit slot: user, plan (name, cycle, start, end), week of the cycle, weekday
// and tour. It edits a copy of the data and writes nothing but the tours made or changed with
// its "+" and "..." buttons.
class TVisiteModalDialog : public QDialog {
public:
    static TVisiteModalDialog *CreateDialog(QWidget *AOwner, const TVisiteDialogData &AInitialData);
    ~TVisiteModalDialog() override;

    const TVisiteDialogData &Data() const { return FData; }

    QComboBox *cbUtilisateur() const { return FcbUtilisateur; }
    QLineEdit *edNomPlan() const { return FedNomPlan; }
    QComboBox *cbCycle() const { return FcbCycle; }
    TKvDateEdit *dtDebut() const { return FdtDebut; }
    QCheckBox *chkDateFin() const { return FchkDateFin; }
    TKvDateEdit *dtFin() const { return FdtFin; }
    QComboBox *cbSemaineCycle() const { return FcbSemaineCycle; }
    QComboBox *cbJourSemaine() const { return FcbJourSemaine; }
    QComboBox *cbProspect() const { return FcbProspect; }
    QPushButton *btAddProspect() const { return FbtAddProspect; }
    QPushButton *btEditProspect() const { return FbtEditProspect; }
    QPushButton *btValider() const { return FbtValider; }
    QPushButton *btAnnuler() const { return FbtAnnuler; }

    void btValiderClick();
    void btAddProspectClick();
    void btEditProspectClick();

    // 1, 2 or 4 from the cycle box (1 for any other item); the box showing a cycle.
    int CycleChoisi() const;
    void AfficherCycle(int ACycle);
    static TGUID GuidSelectionne(const QComboBox *ACombo);

protected:
    explicit TVisiteModalDialog(QWidget *AOwner);
    // The tour record for a new tour (AId empty) or on a tour; the tour saved, empty when none.
    virtual TGUID OuvrirTournee(const TGUID &AId);

private:
    void Construire();
    void Remplir();
    void ChargerUtilisateurs();
    void ChargerTournees(const TGUID &AId);
    static void SelectionnerGuid(QComboBox *ACombo, const TGUID &AId);
    static void ViderObjets(QComboBox *ACombo);
    void RemplirSemaines(int ACycle, int ASemaine);
    void ChargerPlanExistant(const TGUID &AUtilisateur, TDateTime AReference);
    void cbUtilisateurChange();
    void edNomPlanChange();
    void cbCycleChange();
    void dtDebutChange();
    void chkDateFinChange();
    void Refuser(const QString &AMessage, QWidget *AFocus);

    TVisiteDialogData FData;
    bool FUpdatingControls = false;
    bool FPlanManuallyEdited = false;
    QComboBox *FcbUtilisateur = nullptr;
    QLineEdit *FedNomPlan = nullptr;
    QComboBox *FcbCycle = nullptr;
    TKvDateEdit *FdtDebut = nullptr;
    QCheckBox *FchkDateFin = nullptr;
    TKvDateEdit *FdtFin = nullptr;
    QComboBox *FcbSemaineCycle = nullptr;
    QComboBox *FcbJourSemaine = nullptr;
    QComboBox *FcbProspect = nullptr;
    QPushButton *FbtAddProspect = nullptr;
    QPushButton *FbtEditProspect = nullptr;
    QPushButton *FbtValider = nullptr;
    QPushButton *FbtAnnuler = nullptr;
};

class TFrPlanifProspecVente : public TFrBaseFiche {
public:
    // The colour of a week of the cycle (1 to 4).
    static QColor CouleurSemaine(int ASemaine);

    explicit TFrPlanifProspecVente(QWidget *aOwner);
    ~TFrPlanifProspecVente() override;

    TPlainifProspecVenteInfoParams *InfoParams() const {
        return static_cast<TPlainifProspecVenteInfoParams *>(TFrBaseFiche::InfoParams());
    }

    void InscrireNotifications() override {}
    void CreateFrame() override;
    void ActualiseGrille(THandleCodeEvent &AcodeEvent) override;
    bool SauverFiche() override { return true; }
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override { return QStringLiteral("Planificateur de visite clients"); }

    TScheduler *planificateur() const { return FScheduler; }
    TBarManager *BarManager() const { return FBarManager; }

    void ChargerPlanning();
    void ChargerRessources();
    void ChargerVisites();
    TGUID UtilisateurCourant() const;
    bool LireVisite(const TSchedulerOccurrence *AOccurrence, TVisiteDialogData &AData) const;
    TVisiteDialogData NouvelleVisite() const;
    bool EnregistrerVisite(TVisiteDialogData &AData);
    bool SupprimerVisite(const TSchedulerOccurrence &AOccurrence);

    // Handlers of the scheduler and of the buttons.
    void planificateurBeforeEditing(const TSchedulerOccurrence *AOccurrence, bool &Allow);
    void planificateurBeforeDeleting(const TSchedulerOccurrence &AOccurrence, bool &Allow);
    void planificateurAfterDragEvent(const TSchedulerOccurrence &AOccurrence, TDateTime ANewStart,
                                     const QString &ANewResource, bool &Accept);
    void dxSchedulerNewEventExecute();
    void btModifierVisiteClick();
    void btSupprimerVisiteClick();
    void btGererProspectsClick();
    void btNouvelleProspectionClick();

    // A custom field of an occurrence's event: trimmed text, or an integer (the default when
    // null, empty or not a number).
    static QString TexteChamp(const TSchedulerOccurrence &AOccurrence, const QString &ANom);
    static int EntierChamp(const TSchedulerOccurrence &AOccurrence, const QString &ANom, int ADefaut);

protected:
    // Shows the dialog on a copy of the data; on OK the data takes the dialog's; true on OK.
    virtual bool EditerVisite(TVisiteDialogData &AData);

private:
    void Construire();
    void ConstruireBarres();
    // The group's right (1 add, 2 modify, 4 delete) outside read-only; a refusal is told.
    bool Autorise(int ADroit, const QString &AAction);
    void EditerEtEnregistrer(TVisiteDialogData AData);

    TScheduler *FScheduler = nullptr;
    TBarManager *FBarManager = nullptr;
    // The slots the events show, in event order: the events read their custom fields here.
    std::vector<TCreneauVisite> FCreneaux;
};

class TFoPlanifprospectVente : public TFoBase {
public:
    explicit TFoPlanifprospectVente(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrPlanifProspecVente *PlanifFrame() { return static_cast<TFrPlanifProspecVente *>(GetFrame()); }
};
