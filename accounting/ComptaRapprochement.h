#pragma once
// The bank reconciliation window: the validated entries of a reconcilable bank account beside a
// bank statement (its reference, end date and final balance, typed by the user). The user ticks
// the entries the statement shows and points them, unpoints those of a statement not yet
// validated, validates the statement once the difference is nil, and can make the draft
// operation of bank fees (627, deductible VAT 44566, the bank) in three prompts. The window
// computes nothing of the reconciliation: balances, difference, counts and the closed flag come
// from compta_rapproch_etat, and every write is a function of the dossier that checks again.

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"
#include "platform/Json.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;
class TKvTextEdit;
class TCurrencyEdit;

// Which operation buttons a state enables.
struct TRapprochementBoutons {
    bool Pointer = false;
    bool Depointer = false;
    bool Valider = false;
    bool Frais = false;
    bool Piece = false;
    bool operator==(const TRapprochementBoutons &) const = default;
};

// What decides the buttons.
struct TRapprochementContexte {
    bool PeutLettrer = false;
    bool PeutGenerer = false;
    bool Clos = false;
    bool CompteChoisi = false;
    int Coches = 0;     // ticked data rows
    bool Focus = false; // a record is focused
};

class TFrComptaRapprochement : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaRapprochement(QWidget *AOwner);
    ~TFrComptaRapprochement() override;

    // The display filter's key of an item index ("toutes" outside 0 to 2).
    static QString CleFiltre(int AIndex);
    // The buttons a state enables.
    static TRapprochementBoutons EtatBoutons(const TRapprochementContexte &AContexte);
    // The title line for an account and a statement date (none: "—").
    static QString TexteTitre(const QString &ACompte, const QDate &ADate);
    // The statement reference proposed at opening: "REL-" and the year and month of ADate.
    static QString ReferenceInitiale(const QDate &ADate);
    // The synthesis and status lines of a state object.
    static QString TexteSynthese(const TJsonValue &AEtat);
    static QString TexteEtat(const TJsonValue &AEtat, bool AClos, bool APeutLettrer, bool APeutGenerer);
    // An amount as the functions take it: two decimals and a point ("0.00").
    static QString TexteMontantSql(double AMontant);

    // The statement's balance, date texts and the chosen account as the calls send them.
    QString SoldeReleveTexte() const;
    QString DateEtatTexte() const;     // empty when the date editor is empty
    QString DateEcritureTexte() const; // today when the date editor is empty
    QString CompteChoisi() const;
    QString FiltreChoisi() const;
    // The ids of the ticked data rows, in the order they were ticked.
    QList<TGUID> IdsSelectionnes() const;

    // Handlers.
    void FiltreReleveModifie();
    void Charger();
    void PointerSelection();
    void DepointerSelection();
    void ValiderRapprochement();
    void SaisirFraisBancaires();
    void OuvrirPiece();
    void SelectionModifiee();

    void Initialiser(const TGUID &APeriode, const QString &AVue = {}) override;
    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    int IndexColonneDate() override;
    // The grid stays read-only; the statement's editors and the filters stay open to the user.
    void AppliquerLectureSeule(bool Value) override;
    QString GetTitleNode() override;

    // How a piece is opened (OuvrirPieceComptable); tests put a recorder in its place.
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> OuvreurPiece;
    // Today, as the window reads it (tests fix it).
    static std::function<QDate()> Aujourdhui;

    // State, for the window and tests.
    const QStringList &Comptes() const { return FComptes; }
    bool Clos() const { return FClos; }
    bool PeutGenererFrais() const { return FPeutGenerer; }

    // Controls.
    TKvComboBox *cbCompte() const { return FcbCompte; }
    TKvTextEdit *edReference() const { return FedReference; }
    TKvDateEdit *edDateReleve() const { return FedDateReleve; }
    TCurrencyEdit *edSoldeReleve() const { return FedSoldeReleve; }
    TKvComboBox *cbFiltre() const { return FcbFiltre; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbSynthese() const { return FlbSynthese; }
    QLabel *lbEtat() const { return FlbEtat; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btPointer() const { return FbtPointer; }
    QPushButton *btDepointer() const { return FbtDepointer; }
    QPushButton *btValider() const { return FbtValider; }
    QPushButton *btFrais() const { return FbtFrais; }
    QPushButton *btPiece() const { return FbtPiece; }

protected:
    TDroitsDemandes DroitsDemandes() const override { return TDroitsDemandes::Lettrer; }
    void InitialiserListe() override;

private:
    void Construire();
    void ChargerComptesBancaires();
    void ChargerGrille();
    void AfficherSyntheseRapprochement();
    void ActualiserBoutons();
    void ErreurActualisation(const QString &AMessage);
    TRapprochementContexte Contexte() const;
    // The handler's own check that its button is enabled; raises why not.
    void VerifierBouton(QPushButton *ABouton);
    bool EnregistrerReleve(const QList<TGUID> &AIds, bool AValider);
    void LierParametresEtat(TKvPgSql &AQuery) const;

    QStringList FComptes;
    bool FPeutGenerer = false;
    bool FClos = false;
    bool FPremierRemplissage = true;
    // The statement date of the refresh under way, fixed for its two calls.
    QString FDateEtat;

    TKvComboBox *FcbCompte = nullptr;
    TKvTextEdit *FedReference = nullptr;
    TKvDateEdit *FedDateReleve = nullptr;
    TCurrencyEdit *FedSoldeReleve = nullptr;
    TKvComboBox *FcbFiltre = nullptr;
    QLabel *FlbTitre = nullptr;
    QLabel *FlbSynthese = nullptr;
    QLabel *FlbEtat = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QPushButton *FbtPointer = nullptr;
    QPushButton *FbtDepointer = nullptr;
    QPushButton *FbtValider = nullptr;
    QPushButton *FbtFrais = nullptr;
    QPushButton *FbtPiece = nullptr;
};

// The bank reconciliation window: caption "Comptabilité — rapprochement bancaire", an MDI child
// of 1180 × 700.
class TFoComptaRapprochement : public TFoComptaBase {
public:
    explicit TFoComptaRapprochement(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaRapprochement *Rapprochement() const;

    // Opens a new reconciliation window on APeriode (empty: the session's current one).
    static void Executer(QWidget *AOwner, const TGUID &APeriode);

protected:
    void FormShow() override;
};
