#pragma once
// The accounting closing of an exercise: its state and the state of each month, the lock of the
// months up to a chosen one and the reopening of the last locked month, the closing itself (every
// month locked, the draft opening piece made in the next exercise in a journal of kind 6) and
// the opening of that piece. The server computes the state, the reasons that block a closing and
// does every write (checking the right to validate again); the screen shows its answers, asks for
// confirmation and enables its buttons from them.

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class QLabel;
class QPushButton;
class TKvComboBox;

class TFrComptaCloture : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaCloture(QWidget *AOwner);
    ~TFrComptaCloture() override;

    // Reads the rights (consulting is required), chooses the exercise (the earliest one still open
    // in accounting that the group sees; else APeriode; else the session's), which must be visible
    // and consultable, then initialises the frame and loads it.
    void Initialiser(const TGUID &APeriode, const QString &AVue = {}) override;

    // Handlers of the buttons; each raises its refusals (the buttons show them in an error box).
    void Verrouiller();
    void Rouvrir();
    void Cloturer();
    void OuvrirAnouveaux();
    // The grid's double click: handled, opens nothing.
    bool GrilleDoubleClic();

    // Takes a state as the server answers it: fields, title, status line, blocking reasons and
    // enabled controls. Raises "État de clôture illisible." when it is not a JSON object.
    void AppliquerEtat(const QString &AEtat);

    void Actualiser(const TGUID &AId) override;
    QString GetTitleNode() override;

    // How the opening piece is opened (OuvrirPieceComptable); tests put a recorder in its place.
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> OuvreurPiece;

    bool PeutValiderCloture() const { return FPeutValider; }
    bool Clos() const { return FClos; }
    bool Cloturable() const { return FCloturable; }
    const QString &Nom() const { return FNom; }
    const QString &Suivant() const { return FSuivant; }
    const QString &Resultat() const { return FResultat; }
    const QString &Verrou() const { return FVerrou; }
    int LignesAnouveaux() const { return FLignesAnouveaux; }
    const TGUID &Anouveaux() const { return FAnouveaux; }
    const TGUID &PeriodeAnouveaux() const { return FPeriodeAnouveaux; }
    const QList<TGUID> &Journaux() const { return FJournaux; }

    QLabel *Titre() const { return FTitre; }
    QLabel *Etat() const { return FEtat; }
    QLabel *Blocages() const { return FBlocages; }
    TKvComboBox *ChoixJournal() const { return FChoixJournal; }
    QPushButton *BtVerrouiller() const { return FBtVerrouiller; }
    QPushButton *BtRouvrir() const { return FBtRouvrir; }
    QPushButton *BtCloturer() const { return FBtCloturer; }
    QPushButton *BtOuvrirAnouveaux() const { return FBtOuvrir; }

    // A "yyyy-mm-dd…" text of the state as "dd/mm/yyyy"; a shorter text gives the empty text.
    static QString DateAffichee(const QString &ATexte);

protected:
    void InitialiserListe() override;
    QString RequeteListe() override;
    bool ViderSqlSurErreur() const override { return true; }
    void AfficherStatut(const QString &ATexte) override;
    void PreparerChargement() override;
    void AppliquerDroitsActions() override;

private:
    void Construire();
    void ActiverControles();
    // Raises the reason why ABouton is disabled, after enabling the controls from the state again.
    void VerifierBouton(QPushButton *ABouton);
    QString Journal() const;

    QList<TGUID> FJournaux;
    bool FPeutValider = false;
    bool FClos = false;
    bool FCloturable = false;
    bool FAnouveauxRecus = false;
    QString FNom;
    QString FSuivant;
    QString FResultat;
    QString FVerrou;
    QString FRaisons;
    int FLignesAnouveaux = 0;
    TGUID FAnouveaux;
    TGUID FPeriodeAnouveaux;

    QLabel *FTitre = nullptr;
    QLabel *FEtat = nullptr;
    QLabel *FBlocages = nullptr;
    TKvComboBox *FChoixJournal = nullptr;
    QPushButton *FBtVerrouiller = nullptr;
    QPushButton *FBtRouvrir = nullptr;
    QPushButton *FBtCloturer = nullptr;
    QPushButton *FBtOuvrir = nullptr;
};

// The window: caption "Comptabilité — clôture comptable", a tab of its own.
class TFoComptaCloture : public TFoComptaBase {
public:
    explicit TFoComptaCloture(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaCloture *Cloture() const;

    // Opens a new window on APeriode (the frame may choose another exercise, see Initialiser).
    static void Executer(QWidget *AOwner, const TGUID &APeriode);
};
