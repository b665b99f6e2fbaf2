#pragma once
// The lettering window: the validated entries of one lettrable account and one third party
// (auxiliary) of an exercise, to be matched into groups that settle each other. The user ticks
// entries and letters them in full, asks for automatic proposals, letters two entries partially,
// letters with a small difference that a validated operation on 658 / 758 absorbs, or cancels a
// lettering. The window only sums the ticked entries, exactly, to enable its buttons: every rule,
// code and posting is the dossier's (compta_lettrer and its neighbours), which checks them again.

#include "accounting/ComptaMontant.h"
#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"
#include "platform/JsonFull.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QLabel;
class QPushButton;
class TKvComboBox;

// What the ticked data rows add up to.
struct TLettrageSelection {
    QList<TGUID> Ids; // in the order they were ticked
    TMontant Debit;   // D
    TMontant Credit;  // C
    int Lettrees = 0; // k: ticked entries that carry a lettering code
    int Nombre() const { return int(Ids.size()); }
    TMontant Ecart() const { return Debit - Credit; }
};

// Which operation buttons a state enables.
struct TLettrageBoutons {
    bool Lettrer = false;
    bool Proposer = false;
    bool Partiel = false;
    bool Ecart = false;
    bool Delettrer = false;
    bool Piece = false;
    bool operator==(const TLettrageBoutons &) const = default;
};

// What besides the selection decides the buttons.
struct TLettrageContexte {
    bool CompteChoisi = false;
    bool FocusLettre = false; // the focused data row carries a code
    bool FocusLigne = false;  // a record is focused
    bool PeutLettrer = false;
    bool Clos = false;
};

class TFrComptaLettrage : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaLettrage(QWidget *AOwner);
    ~TFrComptaLettrage() override;

    // The buttons a selection enables in a context.
    static TLettrageBoutons EtatBoutons(const TLettrageSelection &ASelection,
                                        const TLettrageContexte &AContexte);
    // The selection line.
    static QString TexteSelection(const TLettrageSelection &ASelection);
    // The label of a third party in the auxiliary choice.
    static QString LibelleTiers(const QString &AAuxiliaire, const QString &ANom, int ANonLettrees,
                                TMontant ASolde);
    // The lines of the proposals of an answer of compta_lettrage_proposer: eight, then the line
    // that counts the others.
    static QStringList LignesPropositions(const TJsonValue &AReponse);
    // The account a difference goes to: 658 when the debits exceed the credits, else 758.
    static QString CompteEcart(TMontant AEcart);

    // The figures of the ticked data rows.
    TLettrageSelection LireSelection() const;

    // Handlers.
    void CompteModifie();
    void FiltreLettrageModifie();
    void Charger();
    void SelectionModifiee();
    void LigneActiveModifiee();
    void Lettrer();
    void ProposerLettrageAuto();
    void LettrerPartiel();
    void LettrerAvecEcart();
    void Delettrer();
    void OuvrirPiece();

    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    int IndexColonneDate() override;
    QString GetTitleNode() override;

    // State, for the window and tests.
    const QStringList &Comptes() const { return FComptes; }
    const QStringList &Tiers() const { return FTiers; }
    bool Clos() const { return FClos; }
    const QString &Exercice() const { return FExercice; }
    const TGUID &PeriodeTiers() const { return FPeriodeTiers; }
    const QString &CompteTiers() const { return FCompteTiers; }
    QString CompteChoisi() const;
    QString AuxiliaireChoisi() const;
    QString EtatChoisi() const;
    // The auxiliary choice is read again at the next refresh.
    void MarquerTiersPerime();

    // Controls.
    TKvComboBox *cbCompte() const { return FcbCompte; }
    TKvComboBox *cbTiers() const { return FcbTiers; }
    TKvComboBox *cbEtat() const { return FcbEtat; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbSelection() const { return FlbSelection; }
    QLabel *lbEtat() const { return FlbEtat; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btLettrer() const { return FbtLettrer; }
    QPushButton *btProposer() const { return FbtProposer; }
    QPushButton *btLettrerPartiel() const { return FbtLettrerPartiel; }
    QPushButton *btLettrerEcart() const { return FbtLettrerEcart; }
    QPushButton *btDelettrer() const { return FbtDelettrer; }
    QPushButton *btPiece() const { return FbtPiece; }

protected:
    TDroitsDemandes DroitsDemandes() const override { return TDroitsDemandes::Lettrer; }
    void InitialiserListe() override;

private:
    void Construire();
    void ChargerComptes();
    void ChargerTiers();
    void LirePeriode();
    void ChargerGrille();
    void ApresRemplissageLettrage();
    void ActualiserSelection();
    TLettrageContexte Contexte() const;
    // The handler's own check that its button is enabled (the buttons follow the selection, the
    // right and the closed exercise; a handler may be reached otherwise).
    void VerifierBouton(QPushButton *ABouton);
    // After an operation: the auxiliary choice is read again with the grid.
    void ApresOperation();

    QStringList FComptes;
    QStringList FTiers;
    bool FPremierRemplissage = true;
    bool FClos = false;
    TGUID FPeriodeTiers;
    QString FCompteTiers;
    QString FExercice;
    // What an operation puts before the status line of the refresh it asks for.
    QString FPrefixeEtat;

    TKvComboBox *FcbCompte = nullptr;
    TKvComboBox *FcbTiers = nullptr;
    TKvComboBox *FcbEtat = nullptr;
    QLabel *FlbTitre = nullptr;
    QLabel *FlbSelection = nullptr;
    QLabel *FlbEtat = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QPushButton *FbtLettrer = nullptr;
    QPushButton *FbtProposer = nullptr;
    QPushButton *FbtLettrerPartiel = nullptr;
    QPushButton *FbtLettrerEcart = nullptr;
    QPushButton *FbtDelettrer = nullptr;
    QPushButton *FbtPiece = nullptr;
};

// The lettering window: caption "Comptabilité — lettrage", an MDI child of 1180 × 700.
class TFoComptaLettrage : public TFoComptaBase {
public:
    explicit TFoComptaLettrage(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaLettrage *Lettrage() const;

    // Opens a new lettering window on APeriode (empty: the session's current one).
    static void Executer(QWidget *AOwner, const TGUID &APeriode);

protected:
    void FormShow() override;
};
