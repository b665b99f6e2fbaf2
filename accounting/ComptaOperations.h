#pragma once
// The accounting pieces of one exercise, the accounting workspace's home: drafts and validated
// pieces filtered by posting model, status and a search text (reloaded after 600 ms of quiet),
// and from there every piece-level task: open a piece or examine a draft, generate one draft
// from a model (preview) or a batch, enter a miscellaneous operation, delete a draft. The rights
// are read again at every load; the list itself is the server's (compta_lister_pieces).

#include "accounting/ComptaLots.h"
#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvTextEdit;

class TFrComptaOperations : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaOperations(QWidget *AOwner);
    ~TFrComptaOperations() override;

    // Handlers (each shows its refusals and errors in a box).
    void ActualiserListe();
    void FiltreCombo();
    void SaisieFiltreModifiee();
    void Ouvrir(bool AExaminer);
    void GrilleDoubleClic(int ARecord, Qt::MouseButton AButton);
    void Generer();
    void GenererLot();
    void Saisir();
    void Supprimer();

    void Actualiser(const TGUID &AId) override;
    void StockerFiltres(bool ARestore) override;
    // The list is read-only; its filters stay for typing.
    void AppliquerLectureSeule(bool Value) override;
    bool OuvrirEnregistrement(int AButton) override;
    QString GetTitleForm() override;

    // The windows it opens (tests put their own).
    ComptaLots::TOuvertures Ouvertures = ComptaLots::OuverturesParDefaut();

    const QList<TGUID> &Modeles() const { return FModeles; }
    const QStringList &VersionsModeles() const { return FVersions; }
    const TGUID &ModeleChoisi() const { return FModele; }
    TKvComboBox *ChoixModele() const { return FChoixModele; }
    TKvComboBox *ChoixStatut() const { return FChoixStatut; }
    TKvTextEdit *Recherche() const { return FRecherche; }
    QLabel *Statut() const { return FStatut; }
    QPushButton *BtActualiser() const { return FBtActualiser; }
    QPushButton *BtOuvrir() const { return FBtOuvrir; }
    QPushButton *BtGenerer() const { return FBtGenerer; }
    QPushButton *BtGenererLot() const { return FBtGenererLot; }
    QPushButton *BtExaminer() const { return FBtExaminer; }
    QPushButton *BtSaisir() const { return FBtSaisir; }
    QPushButton *BtSupprimer() const { return FBtSupprimer; }

protected:
    QString RequeteListe() override;
    QStringList TextesRecherche() const override;
    bool ViderSqlSurErreur() const override { return true; }
    void AfficherStatut(const QString &ATexte) override;
    void ApresChargement() override;
    void AppliquerDroitsActions() override;

private:
    void Construire();
    void RemplirModeles();
    // After a window it opened: the list again.
    void Recharger();

    TGUID FModele;
    QList<TGUID> FModeles;
    QStringList FVersions;

    TKvComboBox *FChoixModele = nullptr;
    TKvComboBox *FChoixStatut = nullptr;
    TKvTextEdit *FRecherche = nullptr;
    QLabel *FStatut = nullptr;
    QPushButton *FBtActualiser = nullptr;
    QPushButton *FBtOuvrir = nullptr;
    QPushButton *FBtGenerer = nullptr;
    QPushButton *FBtGenererLot = nullptr;
    QPushButton *FBtExaminer = nullptr;
    QPushButton *FBtSaisir = nullptr;
    QPushButton *FBtSupprimer = nullptr;
};

// The window of the pieces list: caption "Comptabilité — opérations", 1180 × 640.
class TFoComptaOperations : public TFoComptaBase {
public:
    explicit TFoComptaOperations(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaOperations *Operations() const;

    // Opens a new list window on APeriode (empty: the session's).
    static void Executer(QWidget *AOwner, const TGUID &APeriode);
};
