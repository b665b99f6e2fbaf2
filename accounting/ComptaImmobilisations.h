#pragma once
// The fixed assets window: the register of the company's assets (20x / 21x) with their
// depreciation state, and the year-end works of the accounting run from it. The user records a
// new asset in a chain of input boxes, reads its depreciation schedule, generates the year's
// depreciation entry, takes an asset out of the books (sale or scrapping), and runs the cut-off
// entries, the stock variation and the opening balance take-over. The dossier computes every
// plan, annuity and entry (compta_immo_* and compta_inventaire_*) and writes each as a draft
// piece, which the window offers to open for checking and validation.

#include "accounting/ComptaMontant.h"
#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"
#include "platform/DateTime.h"
#include "platform/JsonFull.h"

#include <QtCore/QString>
#include <functional>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;

// Which buttons a state enables.
struct TImmoBoutons {
    bool Nouvelle = false;
    bool Tableau = false;
    bool Dotations = false; // and the three inventory works
    bool Ceder = false;
    bool Piece = false;
    bool operator==(const TImmoBoutons &) const = default;
};

// What decides the buttons.
struct TImmoContexte {
    bool PeutGenerer = false;
    bool Clos = false;
    bool Focus = false;     // a row is focused
    QString Statut;         // its status code
    bool AvecPiece = false; // it carries a disposal piece
};

// The opening balance lines typed for the take-over, or the warning that stops it.
struct TImmoReprise {
    QString Avertissement; // empty when the lines can be sent
    TJsonValue Lignes = TJsonValue::array();
};

class TFrComptaImmobilisations : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaImmobilisations(QWidget *AOwner);
    ~TFrComptaImmobilisations() override;

    // Pure rules.
    static TImmoBoutons EtatBoutons(const TImmoContexte &AContexte);
    // The status code the filter's item sends ("toutes" out of range).
    static QString CodeStatut(int AIndex);
    // The inventory date from the exercise's last day "yyyy-mm-dd": year, month and day by
    // position, a part that is not a number taken from today; shorter than 10 characters, today.
    static TDateTime DateDepuisFinExercice(const QString &ADateFin, TDateTime AAujourdhui);
    // The text of the depreciation schedule's information box.
    static QString TexteTableau(const TJsonValue &ATableau);
    // The account a cut-off type proposes (706 for PCA and FAE, 616 otherwise).
    static QString CompteProposeCutoff(const QString &AType);
    // The take-over text "compte;debit;credit;libelle | …" as the lines sent.
    static TImmoReprise LignesReprise(const QString &ATexte);
    // An amount of an answer shown with the currency ("0.00" when missing).
    static QString Montant(const TJsonValue &AObjet, const char *ACle);

    // The inventory date (today when the editor holds none) and its "yyyy-mm-dd" text.
    TDateTime DateInventaire() const;
    QString TexteDateInventaire() const;
    QString StatutChoisi() const;

    // Handlers.
    void FiltreImmoModifie();
    void Charger();
    void SelectionModifiee();
    void NouvelleImmobilisation();
    void AfficherTableau();
    void GenererDotations();
    void CederOuRebut();
    void GenererCutoff();
    void GenererVariationStocks();
    void RepriseBalanceOuverture();
    void OuvrirPiece();

    void Initialiser(const TGUID &APeriode, const QString &AVue = {}) override;
    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    int IndexColonneDate() override { return -1; }
    QString GetTitleNode() override;

    // State.
    bool Clos() const { return FClos; }
    const QString &ExerciceNom() const { return FExerciceNom; }
    // The clock (today, now) and the piece opener, which tests replace.
    std::function<TDateTime()> Horloge = [] { return DateTime::Now(); };
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> OuvreurPiece;

    // Controls.
    TKvComboBox *cbStatut() const { return FcbStatut; }
    TKvDateEdit *edDateInventaire() const { return FedDateInventaire; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbSynthese() const { return FlbSynthese; }
    QLabel *lbEtat() const { return FlbEtat; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btNouvelle() const { return FbtNouvelle; }
    QPushButton *btTableau() const { return FbtTableau; }
    QPushButton *btDotations() const { return FbtDotations; }
    QPushButton *btCeder() const { return FbtCeder; }
    QPushButton *btCutoff() const { return FbtCutoff; }
    QPushButton *btVariation() const { return FbtVariation; }
    QPushButton *btReprise() const { return FbtReprise; }
    QPushButton *btPiece() const { return FbtPiece; }

protected:
    void InitialiserListe() override;

private:
    void Construire();
    void LireExercice();
    void ChargerRegistre();
    void AfficherSynthese();
    void MettreAJourBoutons();
    TImmoContexte Contexte() const;
    // The handler's own check that its button is enabled (a handler may be reached otherwise).
    void VerifierBouton(QPushButton *ABouton);
    // The focused asset's id, empty when none.
    TGUID ImmoFocus() const;
    // Asks a line of text; false on Cancel.
    static bool Demander(const QString &ATitre, const QString &AInvite, QString &ATexte);
    // Offers to open a generated piece.
    void ProposerOuverture(const QString &AQuestion, const TGUID &APiece);
    TDateTime Aujourdhui() const;

    bool FClos = false;
    QString FExerciceNom;
    bool FPremierRemplissage = true;

    TKvComboBox *FcbStatut = nullptr;
    TKvDateEdit *FedDateInventaire = nullptr;
    QLabel *FlbTitre = nullptr;
    QLabel *FlbSynthese = nullptr;
    QLabel *FlbEtat = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QPushButton *FbtNouvelle = nullptr;
    QPushButton *FbtTableau = nullptr;
    QPushButton *FbtDotations = nullptr;
    QPushButton *FbtCeder = nullptr;
    QPushButton *FbtCutoff = nullptr;
    QPushButton *FbtVariation = nullptr;
    QPushButton *FbtReprise = nullptr;
    QPushButton *FbtPiece = nullptr;
};

// The window: caption "Comptabilité — immobilisations et inventaire", an MDI child of 1180 × 700.
class TFoComptaImmobilisations : public TFoComptaBase {
public:
    explicit TFoComptaImmobilisations(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaImmobilisations *Immobilisations() const;

    // Opens a new window on APeriode (empty: the session's current one).
    static void Executer(QWidget *AOwner, const TGUID &APeriode);
};
