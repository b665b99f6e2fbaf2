/*
 * Declares a wizard frame and the modal window that hosts it. Callers start from the static
 * Executer; the frame itself is filled by Initialiser, which has to succeed before the steps have
 * an audit to work on. The frame's methods share one state: the owned JSON values, the current
 * step and a few flags, next to the controls that hold the user's choices. ConstruirePayload turns
 * those choices into one JSON value, and AppelerAppliquer passes such a payload to a given
 * connection. The outcome is read through Applique and NouveauIdDossier on the frame, or through
 * IdDossierCree once Executer has returned.
 */
#pragma once
// The commercial set-up wizard: a modal window of nine steps that audits the open dossier once,
// proposes its document categories, VAT rates, families, price lists, third-party categories,
// treasury accounts, payment modes, charges, cost-price method, stock and account categories
// after a business profile, lets the user adjust every proposal and checks the step being left.
// It writes nothing itself: the set-up is applied on the last step.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/DateTime.h"
#include "platform/Json.h"
#include "shell/Aide.h"
#include "wizards/AssistantsCommun.h"

#include <memory>

// Forward declarations are enough here because these classes appear only as pointers or
// references. A source file that calls a method on one of the controls must include that control's
// own header.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QDoubleSpinBox;
class TGridTableView;
class TKvPgDataBase;

// Adds no data or behaviour of its own; the inherited constructors let it be built exactly like
// its base while remaining a distinct type.
class TCommercialAssistantInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

// TFrBaseFiche must stay first in the base list: Qt's moc expects the QObject-derived base before
// any plain interface such as IAideContextuelle.
class TFrCommercialAssistant : public TFrBaseFiche, public IAideContextuelle {
    Q_OBJECT
public:
    explicit TFrCommercialAssistant(QWidget *AOwner);
    ~TFrCommercialAssistant() override;

    // Loads the audit and fills every step; raises on failure.
    void Initialiser(bool AModeNouveauDossier, const QString &ANomDossier, const QString &ANomBase,
                     TDateTime ADateDeb);

    bool Applique() const { return FApplique; }
    int NouveauIdDossier() const { return FNouveauIdDossier; }
    int Etape() const { return FEtape; }
    // Lends the audit without giving up ownership: the pointer is null while FEtat is empty, must
    // not be deleted, and dies with the wizard or when FEtat is replaced.
    const TJsonValue *Etat() const { return FEtat.get(); }

    QString PageAide(const QPoint &) const override;

    // Operations.
    bool ModeNouveauDossier() const;
    int ProfilCourant() const;
    QString CleProfilCourant() const;
    bool ExisteDansEtat(const char *ACle, const char *AMembre, const QString &AValeur) const;
    void AllerEtape(int AIndex);
    // Returns nothing, so a caller cannot learn from a result whether the step was accepted.
    void ValiderEtape(int AIndex);
    void ProposerProfil();
    void MajInfosStockComptes();
    void MajCoutRevient();
    void ConstruireSynthese();
    void AjouterJournal(const QString &ALigne);

    // The report library and its grid.
    void ChargerBibliotheque();
    QString DossierRapportsParDefaut() const;
    void ProposerRapports(const QString &ACleProfil);
    void ActualiserDisponibilite();
    // Installs the ticked reports on the connection; the summary line of the log.
    QString InstallerRapports(TKvPgDataBase &AConnexion, const TJsonValue *AIds);
    // Dereferences the pointer without testing it, so FBiblioRapports must already hold a value
    // when this is called. The reference is valid only as long as that value is not replaced.
    const TJsonValue &BiblioRapports() const { return *FBiblioRapports; }

    // The set-up of steps 1 to 7, as the dossier's apply function receives it.
    std::unique_ptr<TJsonValue> ConstruirePayload() const;
    // This method and CreerNouveauDossier take no argument, so what they apply has to come from
    // the wizard's own state and controls, not from the caller.
    void AppliquerDossierOuvert();
    void CreerNouveauDossier();

    // Handlers.
    void EtapesClick();
    // The handlers are ordinary public methods, not declared under a slots section. Connect them
    // with member pointers or lambdas; the string-based SLOT() form would not find them at run
    // time.
    void Naviguer(bool ASuivant);
    void ModeCibleModifie();
    void ProfilModifie();
    void AppliquerProfilClick();
    void NomDossierExit();
    void TerminerClick();
    void FermerClick();
    void AideClick();
    void AjouterDocClick();
    void RetirerDocClick();
    void TypeProdModifie();
    void AjouterCatArtClick();
    void AjouterTarifClick();
    void AjouterTiersClick();
    void AjouterReglClick();
    void AjouterChgAchatClick();
    void AjouterChgIndClick();
    void CoutRevientOptionChange();
    void StockCompteOptionChange();
    void DossierRapportsButtonClick();
    void DossierRapportsChange();
    void RapProfilClick();
    void RapTousClick();
    void RapAucunClick();

    // Controls (tests look at them).
    QListWidget *Etapes() const { return FEtapes; }
    // These accessors are const but return non-const pointers, so a caller can modify the
    // controls. Changing a value through them emits the usual Qt change signals, just as a user's
    // edit does.
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbAide() const { return FlbAide; }
    QPlainTextEdit *memoComprendre() const { return FmemoComprendre; }
    QStackedWidget *Pages() const { return FPages; }
    QComboBox *cbModeCible() const { return FcbModeCible; }
    QGroupBox *grpNouveauDossier() const { return FgrpNouveauDossier; }
    QLineEdit *edNomDossier() const { return FedNomDossier; }
    QLineEdit *edNomBase() const { return FedNomBase; }
    QLineEdit *edExercice() const { return FedExercice; }
    QDateEdit *deDateDeb() const { return FdeDateDeb; }
    QLineEdit *edEntNom() const { return FedEntNom; }
    QComboBox *cbProfilCommercial() const { return FcbProfilCommercial; }
    QPlainTextEdit *memoDiagnostic() const { return FmemoDiagnostic; }
    TGridTableView *ViewDocs() const { return FViewDocs; }
    TGridTableView *ViewCatArt() const { return FViewCatArt; }
    TGridTableView *ViewTarifs() const { return FViewTarifs; }
    TGridTableView *ViewTiers() const { return FViewTiers; }
    TGridTableView *ViewTresor() const { return FViewTresor; }
    TGridTableView *ViewRegl() const { return FViewRegl; }
    TGridTableView *ViewChargesAchat() const { return FViewChargesAchat; }
    TGridTableView *ViewChargesInd() const { return FViewChargesInd; }
    TGridTableView *ViewRapports() const { return FViewRapports; }
    QCheckBox *chkCreerLiaisons() const { return FchkCreerLiaisons; }
    QGroupBox *grpBail() const { return FgrpBail; }
    QCheckBox *chkCreerBail() const { return FchkCreerBail; }
    QLineEdit *edBailNom() const { return FedBailNom; }
    QGroupBox *grpCatProd() const { return FgrpCatProd; }
    QCheckBox *chkCreerCatProd() const { return FchkCreerCatProd; }
    QLineEdit *edCatProdNom() const { return FedCatProdNom; }
    QLineEdit *edCatProdFormat() const { return FedCatProdFormat; }
    QComboBox *cbTypeProd() const { return FcbTypeProd; }
    // The index is not checked: only 0, 1 and 2 are valid, matching the size of FchkTva.
    QCheckBox *chkTva(int AIndex) const { return FchkTva[AIndex]; }
    QCheckBox *chkLierChargesAchats() const { return FchkLierChargesAchats; }
    QComboBox *cbModeImputInd() const { return FcbModeImputInd; }
    QComboBox *cbBaseImputInd() const { return FcbBaseImputInd; }
    QDoubleSpinBox *edTauxIndirect() const { return FedTauxIndirect; }
    QLabel *lbTauxIndirect() const { return FlbTauxIndirect; }
    QCheckBox *chkInclureEmployes() const { return FchkInclureEmployes; }
    QCheckBox *chkInclurePaie() const { return FchkInclurePaie; }
    QCheckBox *chkCreerStock() const { return FchkCreerStock; }
    QLineEdit *edStockNom() const { return FedStockNom; }
    QComboBox *cbCumpMode() const { return FcbCumpMode; }
    QCheckBox *chkStockNegatif() const { return FchkStockNegatif; }
    QCheckBox *chkMarques() const { return FchkMarques; }
    QCheckBox *chkMajPrixVente() const { return FchkMajPrixVente; }
    QCheckBox *chkProduction() const { return FchkProduction; }
    QLabel *lbInfoStock() const { return FlbInfoStock; }
    QCheckBox *chkCreerCompte() const { return FchkCreerCompte; }
    QLineEdit *edCompteNom() const { return FedCompteNom; }
    QLabel *lbInfoCompte() const { return FlbInfoCompte; }
    QLineEdit *edDossierRapports() const { return FedDossierRapports; }
    QPushButton *btRapProfil() const { return FbtRapProfil; }
    QPushButton *btRapTous() const { return FbtRapTous; }
    QPushButton *btRapAucun() const { return FbtRapAucun; }

    QPlainTextEdit *memoRecap() const { return FmemoRecap; }
    QPushButton *btPrecedent() const { return FbtPrecedent; }
    QPushButton *btSuivant() const { return FbtSuivant; }
    QPushButton *btTerminer() const { return FbtTerminer; }
    QPushButton *btRetirerDoc() const { return FbtRetirerDoc; }

protected:
    QString GetTitleNode() override;
    // Deliberately empty body: a read-only request reaching this frame changes nothing in its
    // controls.
    void AppliquerLectureSeule(bool) override {}
    void CreateFrame() override;
    // This overload does nothing, but declaring it hides the base's other Actualiser overloads.
    // The using declaration that follows makes them callable again on this type; without it such
    // calls would not compile.
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    // The action is passed by reference, so the override can change how the close request ends.
    void BoutonCancel(TCloseAction &Action) override;

private:
    void ConstruireDesign();
    void ChargerEtat();
    // The apply function on a connection: its answer when it is a JSON object, else null.
    std::unique_ptr<TJsonValue> AppelerAppliquer(TKvPgDataBase &AConnexion, const TJsonValue &APayload);
    void AfficherDiagnostic();
    void MajModeCible();
    void AfficherEtape();
    void SelectionnerEtapeListe();
    // Takes a callable of whatever type, temporary or named. As a private template it needs its
    // body visible wherever it is instantiated, so keep the definition ahead of its uses in the
    // implementation file.
    template <typename F> void Traiter(F &&AProc);

    // The three JSON values are owned here and start null; they are freed with the frame.
    std::unique_ptr<TJsonValue> FEtat;
    std::unique_ptr<TJsonValue> FBiblioRapports;
    std::unique_ptr<TJsonValue> FVide;
    int FEtape = 0;
    // Stays 0 until a dossier has been created, so 0 must be read as "none" and not as an
    // identifier.
    int FNouveauIdDossier = 0;
    bool FChargement = false;
    bool FInitialise = false;
    bool FApplique = false;
    bool FEnCours = false;

    // Unlike the flags above, the control pointers have no initial value. They must all be
    // assigned while the design is built, before an accessor or handler uses them.
    QListWidget *FEtapes;
    QLabel *FlbTitre, *FlbAide;
    QPlainTextEdit *FmemoComprendre;
    QStackedWidget *FPages;
    QComboBox *FcbModeCible;
    QGroupBox *FgrpNouveauDossier;
    QLineEdit *FedNomDossier, *FedNomBase, *FedExercice;
    QDateEdit *FdeDateDeb;
    // Only the name field has a public accessor; the other four are reachable from inside the
    // class alone.
    QLineEdit *FedEntNom, *FedEntAdresse, *FedEntTel, *FedEntRegCom, *FedEntNif;
    QComboBox *FcbProfilCommercial;
    QPlainTextEdit *FmemoDiagnostic;
    TGridTableView *FViewDocs, *FViewCatArt, *FViewTarifs, *FViewTiers, *FViewTresor, *FViewRegl,
        *FViewChargesAchat, *FViewChargesInd, *FViewRapports;
    QCheckBox *FchkCreerLiaisons;
    QGroupBox *FgrpBail;
    QCheckBox *FchkCreerBail;
    QLineEdit *FedBailNom, *FedBailFormat;
    QGroupBox *FgrpCatProd;
    QCheckBox *FchkCreerCatProd;
    QLineEdit *FedCatProdNom, *FedCatProdFormat;
    QComboBox *FcbTypeProd;
    // Adding a fourth box means enlarging this array as well as each loop or index that relies on
    // three.
    QCheckBox *FchkTva[3];
    QCheckBox *FchkLierChargesAchats;
    QComboBox *FcbModeImputInd, *FcbBaseImputInd;
    QDoubleSpinBox *FedTauxIndirect;
    QLabel *FlbTauxIndirect;
    QCheckBox *FchkInclureEmployes, *FchkInclurePaie;
    QCheckBox *FchkCreerStock;
    QLineEdit *FedStockNom;
    QComboBox *FcbCumpMode;
    QCheckBox *FchkStockNegatif, *FchkMarques, *FchkMajPrixVente, *FchkProduction;
    QLabel *FlbInfoStock;
    QCheckBox *FchkCreerCompte;
    QLineEdit *FedCompteNom;
    QLabel *FlbInfoCompte;
    QLineEdit *FedDossierRapports;
    QPushButton *FbtRapProfil, *FbtRapTous, *FbtRapAucun;
    QPlainTextEdit *FmemoRecap;
    QPushButton *FbtAide, *FbtPrecedent, *FbtSuivant, *FbtTerminer, *FbtFermer, *FbtRetirerDoc;
};

// The window around the frame: it supplies the frame class through GetFrameClass and gives typed
// access to the frame through Assistant.
class TFoCommercialAssistant : public TFoAssistant {
public:
    explicit TFoCommercialAssistant(QWidget *AOwner = nullptr);

    // Runs the wizard modally; true when a preparation succeeded (IdDossierCree then names the
    // dossier it created, 0 on the open dossier). Only administrators of the dossier open it.
    static bool Executer(QWidget *AOwner, bool AModeNouveauDossier, const QString &ANomDossier,
                         const QString &ANomBase, TDateTime ADateDeb);
    // One value for the whole program, not one per window, so read it right after Executer returns
    // true. For example, 42 then means that dossier 42 was created, while 0 means the open dossier
    // was set up. As a static member it needs its single definition in a source file.
    static int IdDossierCree;

    TFrCommercialAssistant *Assistant() const;

protected:
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
