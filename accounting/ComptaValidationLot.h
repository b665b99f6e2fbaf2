#pragma once
// The drafts of an exercise that wait for validation, oldest first, filtered by journal, posting
// model, date and text: the user opens one to inspect it, then validates or deletes the ticked
// drafts in one server call each. Each ticked piece has its own outcome, and the report lists
// every refusal with the server's reason.

#include "accounting/ComptaLots.h"
#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;
class TKvMemo;
class TKvTextEdit;

class TFrComptaValidationLot : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaValidationLot(QWidget *AOwner);
    ~TFrComptaValidationLot() override;

    // Handlers (each raises its refusals; the controls show them in an error box).
    void FiltreChoix();
    void ChargerPieces();
    void Ouvrir();
    void Valider();
    void Supprimer();
    void GrilleCellDblClick(int ARecord, Qt::MouseButton AButton);

    void Actualiser(const TGUID &AId) override;
    void StockerFiltres(bool ARestore) override;
    // The list is read-only; its filters stay for typing.
    void AppliquerLectureSeule(bool Value) override;
    QString GetTitleNode() override;

    ComptaLots::TOuvertures Ouvertures = ComptaLots::OuverturesParDefaut();

    // The ticked pieces, each once: ids, version tokens and numbers in parallel.
    struct TPiecesCochees {
        QList<TGUID> Ids;
        QStringList Versions;
        QStringList Numeros;
    };
    TPiecesCochees PiecesCochees();

    const TGUID &Journal() const { return FJournal; }
    const TGUID &ModeleFiltre() const { return FModele; }
    const QList<TGUID> &Journaux() const { return FJournaux; }
    const QList<TGUID> &Modeles() const { return FModeles; }
    TKvComboBox *ChoixJournal() const { return FChoixJournal; }
    TKvComboBox *ChoixModele() const { return FChoixModele; }
    TKvDateEdit *Jusquau() const { return FJusquau; }
    TKvTextEdit *Recherche() const { return FRecherche; }
    QLabel *Etat() const { return FEtat; }
    QPushButton *BtActualiser() const { return FBtActualiser; }
    QPushButton *BtOuvrir() const { return FBtOuvrir; }
    QPushButton *BtValider() const { return FBtValider; }
    QPushButton *BtSupprimer() const { return FBtSupprimer; }
    TKvMemo *Resultat() const { return FResultat; }
    // An id as the server writes it (lower case, no braces): the key the numbers are found by.
    static QString CleId(const QString &AId);
    // The date limit as sent: "yyyy-mm-dd", empty for none.
    QString TexteJusquau() const;

protected:
    void InitialiserListe() override;
    QStringList TextesRecherche() const override;
    bool ViderSqlSurErreur() const override { return true; }
    void AfficherStatut(const QString &ATexte) override;
    void ApresChargement() override;
    void AppliquerDroitsActions() override;

private:
    void Construire();
    void ChargerFiltres();

    TGUID FJournal;
    TGUID FModele;
    QList<TGUID> FJournaux;
    QList<TGUID> FModeles;

    TKvComboBox *FChoixJournal = nullptr;
    TKvComboBox *FChoixModele = nullptr;
    TKvDateEdit *FJusquau = nullptr;
    TKvTextEdit *FRecherche = nullptr;
    QLabel *FEtat = nullptr;
    QPushButton *FBtActualiser = nullptr;
    QPushButton *FBtOuvrir = nullptr;
    QPushButton *FBtValider = nullptr;
    QPushButton *FBtSupprimer = nullptr;
    TKvMemo *FResultat = nullptr;
};

// The window: caption "Comptabilité — validation par lot", 1180 × 720, a tab of its own.
class TFoComptaValidationLot : public TFoComptaBase {
public:
    explicit TFoComptaValidationLot(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaValidationLot *Validation() const;

    // A new window on APeriode (empty: the session's).
    static void Executer(const TGUID &APeriode);
};
