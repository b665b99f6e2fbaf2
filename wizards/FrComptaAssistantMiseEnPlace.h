#pragma once
// The accounting set-up wizard: a modal window of seven steps that reads one audit of the
// dossier's accounting configuration, proposes the activities, the key accounts of the SCF
// chart, the journals, the accounts of the records entries draw on, posting models for document
// categories, analytic axes and shows the groups' accounting rights; the user adjusts every
// proposal, and the last step applies all of it in one server call. Nothing is written before.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Json.h"
#include "wizards/AssistantsCommun.h"
#include "wizards/ComptaAssistantTables.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TGridTableView;

class TComptaAssistantMiseEnPlaceInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrComptaAssistantMiseEnPlace : public TFrBaseFiche {
    Q_OBJECT
public:
    explicit TFrComptaAssistantMiseEnPlace(QWidget *AOwner);
    ~TFrComptaAssistantMiseEnPlace() override;

    // Loads the audit and shows step 1; raises when the audit cannot be read.
    void Initialiser();

    bool Applique() const { return FApplique; }
    int Etape() const { return FEtape; }
    const TJsonValue *Etat() const { return FEtat.get(); }
    const TJsonValue &Biblio() const { return *FBiblio; }

    // Loading and steps.
    void ChargerEtat();
    void AfficherEtape();
    // Moves to a step (0 to 6); a forward move checks every step it passes and raises at the
    // first that fails, which it then shows.
    void AllerAEtape(int AEtape);
    // The check of one step (0 to 6 as Etape()); raises its message.
    void ValiderEtape(int AEtape);
    void ConstruireRecapitulatif();
    // The set-up as sent to the database.
    TJsonValue ConstruirePayload() const;

    // Fill routines and proposals.
    void RemplirProfil();
    void RemplirPlan();
    void RemplirJournaux();
    void RemplirImputations();
    void RemplirModeles();
    void RemplirAnalytique();
    void AppliquerProfil();
    QString ModeleTypeParDefaut(int ATypex, bool AFlgTva) const;
    QString JournalParDefaut(int ATypex) const;
    bool ProfilConcerne(int ATypex) const;
    static bool EstCategorieNonComptable(const QString &ACategorie);

    // Handlers.
    void EtapesClick();
    void Naviguer(bool ASuivant);
    void FermerClick();
    void TerminerClick();
    void ProfilModifie();
    void PreselectionPlanClick();
    void PreselectionImputationsClick();

    // Controls (tests look at them).
    QListWidget *Etapes() const { return FEtapes; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbAide() const { return FlbAide; }
    QWidget *Groupe(int AEtape) const { return FGroupes[AEtape]; }
    QPlainTextEdit *memoDiagnostic() const { return FmemoDiagnostic; }
    QCheckBox *chkVentes() const { return FchkVentes; }
    QCheckBox *chkAchats() const { return FchkAchats; }
    QCheckBox *chkImport() const { return FchkImport; }
    QCheckBox *chkProduction() const { return FchkProduction; }
    QCheckBox *chkLocation() const { return FchkLocation; }
    QCheckBox *chkPaie() const { return FchkPaie; }
    QCheckBox *chkCharges() const { return FchkCharges; }
    QCheckBox *chkAnalytique() const { return FchkAnalytique; }
    QComboBox *cbInventaire() const { return FcbInventaire; }
    QLabel *lbInfoPlan() const { return FlbInfoPlan; }
    TGridTableView *ViewPlan() const { return FViewPlan; }
    QCheckBox *chkAnalytClasses67() const { return FchkAnalytClasses67; }
    QLabel *lbInfoJournaux() const { return FlbInfoJournaux; }
    TGridTableView *ViewJournaux() const { return FViewJournaux; }
    QLabel *lbInfoImputations() const { return FlbInfoImputations; }
    TGridTableView *ViewImputations() const { return FViewImputations; }
    QCheckBox *chkPropagerTiers() const { return FchkPropagerTiers; }
    QCheckBox *chkRemplirAuxiliaires() const { return FchkRemplirAuxiliaires; }
    QCheckBox *chkPropagerArticles() const { return FchkPropagerArticles; }
    QLabel *lbInfoModeles() const { return FlbInfoModeles; }
    TGridTableView *ViewModeles() const { return FViewModeles; }
    QCheckBox *chkActiverModeles() const { return FchkActiverModeles; }
    QLabel *lbInfoAnalyt() const { return FlbInfoAnalyt; }
    QCheckBox *chkAxeMagasin() const { return FchkAxeMagasin; }
    QCheckBox *chkAxeProd() const { return FchkAxeProd; }
    QCheckBox *chkAxeCentre() const { return FchkAxeCentre; }
    QCheckBox *chkAxeBloquant() const { return FchkAxeBloquant; }
    TGridTableView *ViewGroupes() const { return FViewGroupes; }
    QPlainTextEdit *memoRecap() const { return FmemoRecap; }
    QPushButton *btPrecedent() const { return FbtPrecedent; }
    QPushButton *btSuivant() const { return FbtSuivant; }
    QPushButton *btTerminer() const { return FbtTerminer; }
    QPushButton *btFermer() const { return FbtFermer; }

protected:
    QString GetTitleNode() override;
    void AppliquerLectureSeule(bool AReadOnly) override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AKey) override;
    using TFrBaseFiche::Actualiser;
    void BoutonCancel(TCloseAction &Action) override;

private:
    void ConstruireDesign();
    void ChargerBibliotheque();
    ComptaAssistant::TActivites Activites() const;
    bool InventairePermanent() const;
    template <typename F> void Traiter(F &&AProc);

    std::unique_ptr<TJsonValue> FEtat;
    std::unique_ptr<TJsonValue> FBiblio;
    std::unique_ptr<TJsonValue> FVide;
    int FEtape = 0;
    bool FChargement = false;
    bool FInitialise = false;
    bool FApplique = false;

    TSqueletteAssistant FVue;
    QListWidget *FEtapes;
    QLabel *FlbTitre, *FlbAide;
    QWidget *FGroupes[7];
    QPlainTextEdit *FmemoDiagnostic;
    QCheckBox *FchkVentes, *FchkAchats, *FchkImport, *FchkProduction, *FchkLocation, *FchkPaie, *FchkCharges,
        *FchkAnalytique;
    QComboBox *FcbInventaire;
    QLabel *FlbInfoPlan;
    TGridTableView *FViewPlan;
    QCheckBox *FchkAnalytClasses67;
    QLabel *FlbInfoJournaux;
    TGridTableView *FViewJournaux;
    QLabel *FlbInfoImputations;
    TGridTableView *FViewImputations;
    QCheckBox *FchkPropagerTiers, *FchkRemplirAuxiliaires, *FchkPropagerArticles;
    QLabel *FlbInfoModeles;
    TGridTableView *FViewModeles;
    QCheckBox *FchkActiverModeles;
    QLabel *FlbInfoAnalyt;
    QCheckBox *FchkAxeMagasin, *FchkAxeProd, *FchkAxeCentre, *FchkAxeBloquant;
    TGridTableView *FViewGroupes;
    QPlainTextEdit *FmemoRecap;
    QPushButton *FbtPrecedent, *FbtSuivant, *FbtTerminer, *FbtFermer;
};

class TFoComptaAssistantMiseEnPlace : public TFoAssistant {
public:
    explicit TFoComptaAssistantMiseEnPlace(QWidget *AOwner = nullptr);

    // Runs the wizard modally over AOwner; true when the set-up was applied. Only administrators
    // of the dossier open it.
    static bool Executer(QWidget *AOwner);

    TFrComptaAssistantMiseEnPlace *Cadre() const;

protected:
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
