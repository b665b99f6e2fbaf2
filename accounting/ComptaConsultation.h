#pragma once
// The consultation of the validated entries of one exercise, in three read-only views: the
// journals (one line per entry), the general ledger (entries by account with their running
// balance) and the trial balance (one line per account, or per account and auxiliary). Every
// figure comes from the dossier's compta_consulter in one call; the window sends its filters, shows
// the lines with the answer's totals in its status line and opens the piece of a detailed line.

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class QLabel;
class QPushButton;
class TKvCheckBox;
class TKvComboBox;
class TKvTextEdit;
class Tkv7PopupEditComptable;

class TFrComptaConsultation : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaConsultation(QWidget *AOwner);
    ~TFrComptaConsultation() override;

    // The keys sent as `vue`, in the order of the view choice.
    static const QStringList &ClesVues();

    // Takes the requested view (empty: the restored one; an unknown key is refused before
    // anything is read), resolves the period, bounds the dates by it, fills the journals and loads.
    void Initialiser(const TGUID &APeriode, const QString &AVue) override;

    // Handlers.
    void Charger();
    void SaisieFiltreModifiee();
    void OuvrirPiece();

    bool OuvrirEnregistrement(int AButton) override;
    int IndexColonneDate() override;
    void StockerFiltres(bool ARestore) override;
    void CreateFrame() override;
    void LoadParams() override;
    QString GetTitleNode() override;

    // How a piece is opened (OuvrirPieceComptable); tests put a recorder in its place.
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> OuvreurPiece;

    // The statement of the view, over one call of compta_consulter.
    static QString SqlConsultation();

    // State and controls, for the window and tests.
    const QList<TGUID> &Journaux() const { return FJournaux; }
    const TGUID &JournalSauve() const { return FJournalSauve; }
    const QString &CompteCharge() const { return FCompteCharge; }
    const QString &AuxiliaireCharge() const { return FAuxiliaireCharge; }
    TKvComboBox *cbVue() const { return FcbVue; }
    TKvComboBox *cbJournal() const { return FcbJournal; }
    Tkv7PopupEditComptable *edCompte() const { return FedCompte; }
    TKvTextEdit *edAuxiliaire() const { return FedAuxiliaire; }
    TKvCheckBox *chAuxiliaire() const { return FchAuxiliaire; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btPiece() const { return FbtPiece; }
    QPushButton *btAnnuler() const { return FbtAnnuler; }
    QLabel *lbTitre() const { return FlbTitre; }
    QLabel *lbEtat() const { return FlbEtat; }
    // True while the account editor's list is open (a typed reload waits for it to close).
    std::function<bool()> CompteDeroule;

protected:
    TDroitsDemandes DroitsDemandes() const override { return TDroitsDemandes::Aucun; }
    void InitialiserListe() override;
    QString RequeteListe() override;
    QStringList TextesRecherche() const override;
    bool RechercheEnAttente() const override;
    void AfficherStatut(const QString &ATexte) override;
    QString TexteChargement() const override;
    void PreparerChargement() override;
    void ApresChargement() override;
    bool ChargementEnFond() const override { return true; }
    QWidget *BoutonAnnulerChargement() const override;

private:
    void Construire();
    void BornerDates();
    void RemplirJournaux();
    void AppliquerColonnesVue(int AVue);

    QList<TGUID> FJournaux;
    TGUID FJournalSauve;
    QString FCompteCharge;
    QString FAuxiliaireCharge;

    TKvComboBox *FcbVue = nullptr;
    TKvComboBox *FcbJournal = nullptr;
    Tkv7PopupEditComptable *FedCompte = nullptr;
    TKvTextEdit *FedAuxiliaire = nullptr;
    TKvCheckBox *FchAuxiliaire = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QPushButton *FbtPiece = nullptr;
    QPushButton *FbtAnnuler = nullptr;
    QLabel *FlbTitre = nullptr;
    QLabel *FlbEtat = nullptr;
};

// The MDI window of the consultation: 1180 × 700, the grid focused when it opens.
class TFoComptaConsultation : public TFoComptaBase {
public:
    explicit TFoComptaConsultation(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *AInfo) override;
    TFrComptaConsultation *Consultation() const;

    // Opens a new consultation window on APeriode showing the view AVue ("journaux",
    // "grand_livre", "balance"; empty: the view the user left). AOwner is not used.
    static void Executer(QWidget *AOwner, const TGUID &APeriode, const QString &AVue);

protected:
    bool AvecVue() const override { return true; }
    void FormShow() override;
};
