#pragma once
// The production, charges and analytic accounting set-up wizard: a modal window of eight steps
// that reads one audit of the dossier (prod_assistant_etat), proposes the chain of production
// document categories and their links, the industrial SCF accounts and the accounts of each
// article category, the journals and posting models of production documents, the analytic axes,
// the cost centres and their distribution keys; the user adjusts every proposal. The simulator,
// the summary and the apply are the installed suite's (ProdAssistantSuite.h). Nothing is written
// before the apply.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Json.h"
#include "shell/Aide.h"
#include "wizards/ProdAssistantSuite.h"
#include "wizards/ProdAssistantTables.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TGridTableView;

class TProdAssistantInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrProdAssistantParametrage : public TFrBaseFiche, public IAideContextuelle {
    Q_OBJECT
public:
    explicit TFrProdAssistantParametrage(QWidget *AOwner);
    ~TFrProdAssistantParametrage() override;

    // The first call loads the audit and shows step 1; raises when the audit cannot be read.
    void Initialiser();
    // Once initialised, reads the audit again and refills what comes from it (edits there are
    // lost); the step shown and the choices of step 1 stay.
    void Actualiser(const TGUID &AKey) override;
    using TFrBaseFiche::Actualiser;

    bool Applique() const { return FApplique; }
    int Etape() const { return FEtape; }
    // The audit (null before the first load) and the posting-model library (null when the
    // program's library is not readable).
    const TJsonValue *Etat() const { return FEtat.get(); }
    const TJsonValue *Biblio() const { return FBiblio.get(); }
    // An empty array for the missing members of the audit.
    const TJsonValue &Vide() const { return *FVide; }
    // The ids of the stock categories, in the order of cbCatStock.
    const QStringList &IdCatStocks() const { return FIdCatStocks; }
    bool Chargement() const { return FChargement; }

    // Choices of step 1: profile index (0 to 3), charge distribution (0 value, 1 quantity),
    // accounting model (0 detailed accounts per article category, 1 fixed SCF accounts).
    int ProfilIndus() const;
    int ModeCharges() const;
    int ModeCompta() const;

    // Loading and steps.
    void ChargerEtat();
    void AfficherEtape();
    // Moves to a step (0 to 7); a forward move checks every step it passes and raises at the
    // first that fails, which it then shows.
    void AllerEtape(int ACible);
    // Shows a step without checking anything (a failed check of the apply shows its step).
    void MontrerEtape(int AEtape);
    // The check of one step (0 to 7 as Etape()); raises Exception with its message.
    void ValiderEtape(int AEtape);
    // The apply succeeded: the steps lock and the close button reads "Fermer".
    void MarquerApplique();

    // Fill routines (from the audit).
    void RemplirDiagnostic();
    void RemplirDocuments();
    void RemplirComptes();
    void RemplirModeles();
    void RemplirGroupes();

    // Cost centres and keys.
    void ChargerSections(bool AForce);
    void ChargerCles(bool AForce);
    void ChargerModeleSections(int AProfil);
    void ChargerModeleCles(int AProfil);
    void RemplirListesSections();
    void GenererCles();
    void RepartirCle(int AOrdre, const QString &ASource, const QString &ACode, const QString &ALibelle,
                     const QStringList &ACibles);
    void ControlerCles();
    // The rows of the two grids as the checks, the simulator and the payload read them.
    std::vector<ProdAssistant::TSectionProd> Sections() const;
    std::vector<ProdAssistant::TLigneCle> LignesCles() const;
    void EcrireSections(const std::vector<ProdAssistant::TSectionProd> &ASections);
    void EcrireCles(const std::vector<ProdAssistant::TLigneCle> &ALignes);

    // The installed suite's work, when there is one.
    void Simuler();
    void ConstruireResume();
    IProdAssistantSuite *Suite() const { return FSuite.get(); }

    // Handlers.
    void EtapesClick();
    void Naviguer(bool ASuivant);
    void FermerClick();
    void TerminerClick();
    void AideClick();
    void ProfilModifie(QObject *ASender);
    void PreselectionComptesClick();
    void ChargerModeleSectionsClick();
    void AjouterSectionClick();
    void RetirerSectionClick();
    void ChargerModeleClesClick();
    void AjouterCleClick();
    void RetirerCleClick();

    QString PageAide(const QPoint &AEcran) const override;

    // Controls (the suite and the tests reach them).
    QListWidget *Etapes() const { return FEtapes; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbAide() const { return FlbAide; }
    QPlainTextEdit *memoPedagogie() const { return FmemoPedagogie; }
    QWidget *Groupe(int AEtape) const { return FGroupes[AEtape]; }
    // Step 1.
    QPlainTextEdit *memoDiagnostic() const { return FmemoDiagnostic; }
    QComboBox *cbProfilIndus() const { return FcbProfilIndus; }
    QComboBox *cbModeCharges() const { return FcbModeCharges; }
    QComboBox *cbModeCompta() const { return FcbModeCompta; }
    QComboBox *cbCatStock() const { return FcbCatStock; }
    // Step 2.
    TGridTableView *ViewDocuments() const { return FViewDocuments; }
    QLabel *lbLiaisons() const { return FlbLiaisons; }
    QCheckBox *chkLiaisons() const { return FchkLiaisons; }
    QCheckBox *chkCatProduction() const { return FchkCatProduction; }
    QLineEdit *edNomCatProduction() const { return FedNomCatProduction; }
    QLineEdit *edMasqueCatProduction() const { return FedMasqueCatProduction; }
    // Step 3.
    TGridTableView *ViewComptes() const { return FViewComptes; }
    QCheckBox *chkAnalytClasses67() const { return FchkAnalytClasses67; }
    TGridTableView *ViewCatArticles() const { return FViewCatArticles; }
    QCheckBox *chkPropagerArticles() const { return FchkPropagerArticles; }
    // Step 4.
    QCheckBox *chkCreerJournaux() const { return FchkCreerJournaux; }
    QCheckBox *chkActiverModeles() const { return FchkActiverModeles; }
    TGridTableView *ViewModeles() const { return FViewModeles; }
    // Step 5.
    QCheckBox *chkAxeProd() const { return FchkAxeProd; }
    QCheckBox *chkAxeCatProd() const { return FchkAxeCatProd; }
    QCheckBox *chkAxeCentre() const { return FchkAxeCentre; }
    QCheckBox *chkAxeMagasin() const { return FchkAxeMagasin; }
    QCheckBox *chkAxeBloquant() const { return FchkAxeBloquant; }
    QCheckBox *chkDefautsComptes() const { return FchkDefautsComptes; }
    TGridTableView *ViewSections() const { return FViewSections; }
    // Step 6.
    TGridTableView *ViewCles() const { return FViewCles; }
    QLabel *lbControleCles() const { return FlbControleCles; }
    const ProdAssistant::TListesSections &ListesSections() const { return FListes; }
    // Step 8 (the summary is the suite's, in PageResume()).
    QWidget *PageResume() const { return FPageResume; }
    TGridTableView *ViewGroupes() const { return FViewGroupes; }
    // Navigation.
    QPushButton *btAide() const { return FbtAide; }
    QPushButton *btPrecedent() const { return FbtPrecedent; }
    QPushButton *btSuivant() const { return FbtSuivant; }
    QPushButton *btTerminer() const { return FbtTerminer; }
    QPushButton *btFermer() const { return FbtFermer; }

protected:
    QString GetTitleNode() override;
    void AppliquerLectureSeule(bool AReadOnly) override;
    void CreateFrame() override;
    void BoutonCancel(TCloseAction &Action) override;

private:
    void ConstruireDesign();
    void CreerColonnes();
    void ChargerBibliotheque();

    std::unique_ptr<TJsonValue> FEtat;
    std::unique_ptr<TJsonValue> FBiblio;
    std::unique_ptr<TJsonValue> FVide;
    QStringList FIdCatStocks;
    int FEtape = 0;
    bool FChargement = false;
    bool FInitialise = false;
    bool FApplique = false;
    ProdAssistant::TListesSections FListes;
    std::unique_ptr<IProdAssistantSuite> FSuite;

    QListWidget *FEtapes;
    QLabel *FlbTitre, *FlbAide;
    QPlainTextEdit *FmemoPedagogie;
    QWidget *FGroupes[ProdAssistant::NombreEtapes];
    QPlainTextEdit *FmemoDiagnostic;
    QComboBox *FcbProfilIndus, *FcbModeCharges, *FcbModeCompta, *FcbCatStock;
    TGridTableView *FViewDocuments;
    QLabel *FlbLiaisons;
    QCheckBox *FchkLiaisons, *FchkCatProduction;
    QLineEdit *FedNomCatProduction, *FedMasqueCatProduction;
    TGridTableView *FViewComptes;
    QCheckBox *FchkAnalytClasses67;
    TGridTableView *FViewCatArticles;
    QCheckBox *FchkPropagerArticles;
    QCheckBox *FchkCreerJournaux, *FchkActiverModeles;
    TGridTableView *FViewModeles;
    QCheckBox *FchkAxeProd, *FchkAxeCatProd, *FchkAxeCentre, *FchkAxeMagasin, *FchkAxeBloquant,
        *FchkDefautsComptes;
    TGridTableView *FViewSections;
    TGridTableView *FViewCles;
    QLabel *FlbControleCles;
    QWidget *FPageResume;
    TGridTableView *FViewGroupes;
    QPushButton *FbtAide, *FbtPrecedent, *FbtSuivant, *FbtTerminer, *FbtFermer;
};

class TFoProdAssistantParametrage : public TFoBase {
public:
    explicit TFoProdAssistantParametrage(QWidget *AOwner = nullptr);

    // Runs the wizard modally over AOwner; true when the set-up was applied. Only administrators
    // of the dossier open it; a failed audit shows its message and answers false.
    static bool Executer(QWidget *AOwner);

    TFrProdAssistantParametrage *Cadre() const;
    TCustomInfoParams *GetInfoParams() override;
    TFrBaseFiche *GetFrame() override { return TFoBase::GetFrame(); }

protected:
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
