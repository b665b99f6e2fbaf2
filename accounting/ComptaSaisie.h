#pragma once
// The manual entry of a miscellaneous operation: a modal window where the accountant picks a
// journal, a date and a label, adds debit and credit lines one by one, saves the piece as a
// draft, validates it, and corrects a validated piece by a reversal followed by a replacement.
// It also loads and saves recurring line templates and duplicates a piece. The lines live on the
// client as one JSON array, sent whole at every save; the numbering, the balance rule, the locks
// and the version check are the server's (compta_enregistrer_saisie and its neighbours).

#include "accounting/ComptaMontant.h"
#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"
#include "platform/JsonFull.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QLabel;
class QPushButton;
class TCurrencyEdit;
class TKvComboBox;
class TKvDateEdit;
class TKvTextEdit;
class Tkv7PopupEditComptable;

class TFrComptaSaisie : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaSaisie(QWidget *AOwner);
    ~TFrComptaSaisie() override;

    // Reads the rights, takes the period, fills the journal and open-period combos, then loads
    // APiece or starts a new piece (refused without 'generer').
    void Initialiser(const TGUID &APeriode, const TGUID &APiece);
    void Initialiser(const TGUID &APeriode, const QString &AVue) override;

    // Handlers.
    void EnteteModifie();
    void AjouterLigne();
    void ModifierLigne();
    void SupprimerLigne();
    void NouvelleLigne();
    void GrilleCellDblClick(int ARecordIndex);
    // Saves the piece (also for the validation and the closing); an error shows in an error box.
    bool Enregistrer();
    void Valider();
    void Contrepasser();
    void Remplacer();
    void ChargerTrameClick();
    void SauverTrameClick();
    void DupliquerPieceClick();
    // Refills the grid from the lines, then the totals line.
    void ChargerGrille();

    // The open-record operation of the grid: loads the focused line into the line editors.
    bool OuvrirEnregistrement(int AButton) override;
    void Cancel(TCloseAction &Action) override;
    QString GetTitleForm() override;

    // State, for the window and tests.
    bool Editable() const;
    bool Modifie() const { return FModifie; }
    const TJsonValue &Lignes() const { return FLignes; }
    QString LignesJson() const;
    void DefinirLignes(const TJsonValue &ALignes);
    int LigneChargee() const { return FLigneChargee; }
    const TGUID &PieceId() const { return FPieceId; }
    const TGUID &PeriodeId() const { return FPeriodeId; }
    const TGUID &RemplacementDe() const { return FRemplacementDe; }
    const TGUID &SuiviId() const { return FSuiviId; }
    const QString &Nature() const { return FNature; }
    const QString &Statut() const { return FStatut; }
    const QString &Numero() const { return FNumero; }
    const QList<TGUID> &ListeJournaux() const { return FJournaux; }
    const QList<TComptaPeriodeOuverte> &ListePeriodesOuvertes() const { return FPeriodesOuvertes; }
    // The totals line of lines: count, totals, difference and the balance state.
    static QString TexteTotaux(const TJsonValue &ALignes);
    // The line the editors hold, as it would be added; raises the line's refusals.
    TJsonValue LireLigneEditeurs() const;

    // Controls.
    QLabel *Titre() const { return FTitre; }
    QLabel *Totaux() const { return FTotaux; }
    TKvComboBox *Journal() const { return FJournal; }
    TKvDateEdit *DateComptable() const { return FDate; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    Tkv7PopupEditComptable *Compte() const { return FCompte; }
    TKvTextEdit *Auxiliaire() const { return FAuxiliaire; }
    TKvTextEdit *LibelleLigne() const { return FLibelleLigne; }
    TCurrencyEdit *Debit() const { return FDebit; }
    TCurrencyEdit *Credit() const { return FCredit; }
    QPushButton *BtAjouter() const { return FBtAjouter; }
    QPushButton *BtRemplacerLigne() const { return FBtRemplacerLigne; }
    QPushButton *BtSupprimer() const { return FBtSupprimer; }
    QPushButton *BtNouvelle() const { return FBtNouvelle; }
    QPushButton *BtEnregistrer() const { return FBtEnregistrer; }
    QPushButton *BtValider() const { return FBtValider; }
    QPushButton *BtChargerTrame() const { return FBtChargerTrame; }
    QPushButton *BtSauverTrame() const { return FBtSauverTrame; }
    QPushButton *BtDupliquer() const { return FBtDupliquer; }
    TKvComboBox *ExerciceOuvert() const { return FExerciceOuvert; }
    TKvDateEdit *DateCorrection() const { return FDateCorrection; }
    QPushButton *BtContrepasser() const { return FBtContrepasser; }
    QPushButton *BtRemplacement() const { return FBtRemplacement; }

protected:
    bool ResoudPeriode() const override { return false; }
    void InitialiserListe() override;
    QString RequeteListe() override;
    void ApresChargement() override;

private:
    void Construire();
    void ChargerPiece(const TGUID &APiece, const TGUID &APeriode);
    void AfficherPiece(const TJsonValue &ADoc);
    void NouvellePiece();
    void AppliquerEtats();
    void ViderEditeurs();
    void ProposerSolde();
    void VerifierEditable() const;
    TGUID JournalChoisi() const;
    void ChoisirJournal(const TGUID &AJournal);
    void ChoisirPeriodeOuverte(const TGUID &APeriode);
    void LancerEnregistrement();
    bool ExecuterValidation();
    // A piece document answered by a write function, shown as a freshly read piece.
    void AfficherReponse(const QString &ATexte, const QString &AMessage);

    TJsonValue FLignes;
    QList<TGUID> FJournaux;
    QList<TComptaPeriodeOuverte> FPeriodesOuvertes;
    TGUID FPieceId, FPeriodeId, FRemplacementDe, FSuiviId, FSuiviPeriodeId;
    QString FVersion, FNature, FStatut, FNumero, FNumeroSource, FValideeLe, FValideePar;
    int FLigneChargee = -1;
    bool FModifie = false;
    bool FChargement = false;
    bool FANouveaux = false;

    QLabel *FTitre = nullptr;
    QLabel *FTotaux = nullptr;
    TKvComboBox *FJournal = nullptr;
    TKvDateEdit *FDate = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    Tkv7PopupEditComptable *FCompte = nullptr;
    TKvTextEdit *FAuxiliaire = nullptr;
    TKvTextEdit *FLibelleLigne = nullptr;
    TCurrencyEdit *FDebit = nullptr;
    TCurrencyEdit *FCredit = nullptr;
    QPushButton *FBtAjouter = nullptr;
    QPushButton *FBtRemplacerLigne = nullptr;
    QPushButton *FBtSupprimer = nullptr;
    QPushButton *FBtNouvelle = nullptr;
    QPushButton *FBtEnregistrer = nullptr;
    QPushButton *FBtValider = nullptr;
    QPushButton *FBtChargerTrame = nullptr;
    QPushButton *FBtSauverTrame = nullptr;
    QPushButton *FBtDupliquer = nullptr;
    TKvComboBox *FExerciceOuvert = nullptr;
    TKvDateEdit *FDateCorrection = nullptr;
    QPushButton *FBtContrepasser = nullptr;
    QPushButton *FBtRemplacement = nullptr;
};

// The modal window of the manual entry: caption "Comptabilité — saisie d'une opération
// diverse", 1240 × 760, centred on the screen.
class TFoComptaSaisie : public TFoComptaBase {
public:
    explicit TFoComptaSaisie(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaSaisie *Saisie() const;

    // Opens the window on APeriode for APiece (empty: a new piece) and waits until it closes;
    // an error of the initialisation reaches the caller and leaves no window.
    static int Executer(QWidget *AOwner, const TGUID &APeriode, const TGUID &APiece);

protected:
    void FormShow() override;
};

// Opens one piece where it can be worked on: the manual entry for a piece typed by hand, the
// preview window for any other (a piece whose 'saisie' is missing or null included). Returns
// when the modal window is closed; the errors of the reading or of the window's initialisation
// reach the caller.
void OuvrirPieceComptable(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode);
