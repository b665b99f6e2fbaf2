#pragma once
// The payroll set-up wizard: a modal window of seven steps (employer, pay constants, IRG scale,
// pay items, pay model, pay documents and their accounting, final check) over one state of the
// dossier's payroll set-up. The user completes it without anything being written; the last step
// sends one payload that the database applies at once and answers with its report. Running it
// again completes an earlier set-up: what exists stays, only new or changed elements are written.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Json.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TKvDateEdit;
class QWidget;
class TGridTableView;
class Tkv7PopupEditComptable;

namespace PaieAssistant {
class TSourceLignes;
}

class TPaieAssistantInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvPaieAssistant : public TFrBaseFiche {
    Q_OBJECT
public:
    explicit TFrKvPaieAssistant(QWidget *AOwner);
    ~TFrKvPaieAssistant() override;

    // Loads the state and shows the first step; raises when the state cannot be read.
    void Initialiser();

    bool Applique() const { return FApplique; }
    int Etape() const { return FEtape; }
    QDate Mois() const { return FMois; }
    const TJsonValue *Etat() const { return FEtat.get(); }

    // Reads the state again and refills every editor (what was typed and not applied is lost).
    void Charger();
    void AfficherEtape();
    // Moves to a step: a forward move checks every step it passes; at the first that fails the
    // wizard shows that step and a warning with the check's message.
    void AllerAEtape(int AEtape);
    // The check of one step (0 to 6); raises its message.
    void ValiderEtape(int AEtape);
    void ConstruireRecapitulatif();
    QStringList LignesRecapitulatif();
    // The set-up as the database receives it.
    TJsonValue ConstruirePayload() const;

    // Handlers.
    void EmployeurChange();
    void ModeleTypeChange();
    // ASender: the list that changed (nullptr after a load).
    void DocumentsChange(QObject *ASender);
    void Naviguer(bool ASuivant);
    void EtapesClick();
    void TerminerClick();
    void FermerClick();

    // Controls (tests look at them).
    QListWidget *Etapes() const { return FEtapes; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbAide() const { return FlbAide; }
    QWidget *Groupe(int AEtape) const { return FGroupes[AEtape]; }
    QComboBox *cbEmployeur() const { return FcbEmployeur; }
    QLabel *lbInfoEmployeur() const { return FlbInfoEmployeur; }
    QLineEdit *edRaison() const { return FedRaison; }
    QLineEdit *edAdresse() const { return FedAdresse; }
    QLineEdit *edNoAdherent() const { return FedNoAdherent; }
    QLineEdit *edRegCom() const { return FedRegCom; }
    QLineEdit *edMatFiscal() const { return FedMatFiscal; }
    QLineEdit *edArtImpos() const { return FedArtImpos; }
    Tkv7PopupEditComptable *edCompteEmployeur() const { return FedCompteEmployeur; }
    QLineEdit *edAuxiliaire() const { return FedAuxiliaire; }
    TGridTableView *ViewConstantes() const { return FViewConstantes; }
    QLabel *lbInfoBareme() const { return FlbInfoBareme; }
    TKvDateEdit *edDateBareme() const { return FedDateBareme; }
    TGridTableView *ViewBareme() const { return FViewBareme; }
    TGridTableView *ViewRubriques() const { return FViewRubriques; }
    QCheckBox *chkModeleType() const { return FchkModeleType; }
    QLabel *lbInfoModele() const { return FlbInfoModele; }
    TGridTableView *ViewCategories() const { return FViewCategories; }
    QComboBox *cbCatFiche() const { return FcbCatFiche; }
    QComboBox *cbCatRegl() const { return FcbCatRegl; }
    QComboBox *cbCatCompte() const { return FcbCatCompte; }
    QCheckBox *chkLiaison() const { return FchkLiaison; }
    QComboBox *cbJournal() const { return FcbJournal; }
    Tkv7PopupEditComptable *edComptePatronal() const { return FedComptePatronal; }
    QCheckBox *chkModelesCompta() const { return FchkModelesCompta; }
    QLabel *lbInfoDocuments() const { return FlbInfoDocuments; }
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
    void CreerColonnes();
    void RemplirEmployeurs();
    void RemplirConstantes();
    void RemplirBareme();
    void RemplirRubriques();
    void RemplirModeles();
    void RemplirDocuments();
    void ChoixModeles();
    void AjouterLigneConstante();
    void AjouterLigneRubrique();
    QString IdChoisi(QComboBox *ACombo, const QStringList &AIds) const;
    void Poster(TGridTableView *AView);
    template <typename F> void Traiter(F &&AProc);

    std::unique_ptr<TJsonValue> FEtat;
    std::unique_ptr<TJsonValue> FVide;
    int FEtape = 0;
    bool FChargement = false;
    bool FInitialise = false;
    bool FApplique = false;
    QDate FMois;
    QStringList FIdEmployeurs, FIdFiches, FIdRegl, FIdComptes, FIdJournaux;

    QListWidget *FEtapes;
    QLabel *FlbTitre, *FlbAide;
    QWidget *FGroupes[7];
    QComboBox *FcbEmployeur;
    QLabel *FlbInfoEmployeur;
    QLineEdit *FedRaison, *FedAdresse, *FedNoAdherent, *FedRegCom, *FedMatFiscal, *FedArtImpos,
        *FedAuxiliaire;
    Tkv7PopupEditComptable *FedCompteEmployeur;
    TGridTableView *FViewConstantes;
    QLabel *FlbInfoBareme;
    TKvDateEdit *FedDateBareme;
    TGridTableView *FViewBareme;
    TGridTableView *FViewRubriques;
    QCheckBox *FchkModeleType;
    QLabel *FlbInfoModele;
    TGridTableView *FViewCategories;
    QComboBox *FcbCatFiche, *FcbCatRegl, *FcbCatCompte, *FcbJournal;
    QCheckBox *FchkLiaison, *FchkModelesCompta;
    Tkv7PopupEditComptable *FedComptePatronal;
    QLabel *FlbInfoDocuments;
    QPlainTextEdit *FmemoRecap;
    QPushButton *FbtPrecedent, *FbtSuivant, *FbtTerminer, *FbtFermer;
    PaieAssistant::TSourceLignes *FSrcConstantes = nullptr, *FSrcBareme = nullptr, *FSrcRubriques = nullptr,
                                 *FSrcCategories = nullptr;
};

class TFoKvPaieAssistant : public TFoBase {
public:
    explicit TFoKvPaieAssistant(QWidget *AOwner = nullptr);

    // Runs the wizard modally over AOwner; true only after a successful apply. Only
    // administrators of the dossier open it.
    static bool Executer(QWidget *AOwner);

    TFrKvPaieAssistant *Cadre() const;
    TCustomInfoParams *GetInfoParams() override;
    TFrBaseFiche *GetFrame() override { return TFoBase::GetFrame(); }

protected:
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
