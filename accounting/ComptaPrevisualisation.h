#pragma once
// Where one commercial document meets one posting model: the user picks a document of the
// model's category, previews the entries the model would post (one block per model, a diagnostic
// per line), turns the preview into a numbered draft, regenerates it after a change, validates it,
// reverses a validated piece and prepares its replacement. The same window is the detail window of
// every piece generated from a document and the read-only test of a model. The accounting itself
// is the server's (compta_preparer_brouillon and its neighbours); the window sends ids, options and
// the two version tokens, and shows the JSON that comes back.

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"
#include "platform/JsonFull.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;
class TKvMemo;
class TKvTextEdit;
class TLayoutGroup;

class TFrComptaPrevisualisation : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaPrevisualisation(QWidget *AOwner);
    ~TFrComptaPrevisualisation() override;

    // The frame's entry: the model and period, the model's version token, the test mode, and the
    // document or piece to show (neither: the model's documents are listed).
    // By value: a caller may pass the frame's own fields, which the initialisation empties.
    void Initialiser(TGUID AModele, TGUID APeriode, QString AVersion, bool ATestMode, TGUID ADocument,
                     TGUID APiece);
    void Initialiser(const TGUID &APeriode, const QString &AVue) override;

    // Handlers (each raises its refusals; the buttons show them in an error box).
    void ChargerDocuments();
    void Previsualiser();
    void Enregistrer(bool ARegenerer);
    void Valider();
    void Contrepasser();
    void Remplacer();
    void GrilleCellDblClick(int ARecordIndex);
    // Any change of the document or of a simulation choice.
    void SelectionModifiee();

    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    void Cancel(TCloseAction &Action) override;
    QString GetTitleForm() override;

    // State, for the window and tests.
    const TGUID &Modele() const { return FModele; }
    const TGUID &PeriodeCourante() const { return FPeriodeId; }
    const TGUID &Piece() const { return FPiece; }
    const TGUID &PieceSource() const { return FPieceSource; }
    const TGUID &RemplacementDe() const { return FRemplacementDe; }
    const TGUID &Suivante() const { return FSuivante; }
    const QString &Nature() const { return FNature; }
    const QString &Version() const { return FVersion; }
    const QString &Empreinte() const { return FEmpreinte; }
    const QString &VersionPiece() const { return FVersionPiece; }
    const QString &ApercuJson() const { return FApercuJson; }
    bool TestMode() const { return FTestMode; }
    const QList<TGUID> &Documents() const { return FDocuments; }
    const QList<TGUID> &Exercices() const { return FExercices; }
    // The document chosen, empty when none.
    TGUID DocumentChoisi() const;

    QLabel *Titre() const { return FTitre; }
    TKvTextEdit *Recherche() const { return FRecherche; }
    QPushButton *BtRechercher() const { return FBtRechercher; }
    TKvComboBox *ChoixDocument() const { return FChoixDocument; }
    TKvComboBox *Negatifs() const { return FNegatifs; }
    TKvComboBox *Tva() const { return FTva; }
    QPushButton *BtPrevisualiser() const { return FPrevisualiser; }
    QPushButton *BtSauver() const { return FSauver; }
    QPushButton *BtRegenerer() const { return FRegenerer; }
    TKvDateEdit *DateComptable() const { return FDateComptable; }
    QPushButton *BtValider() const { return FValider; }
    TKvComboBox *ExerciceCorrection() const { return FExerciceCorrection; }
    TKvDateEdit *DateCorrection() const { return FDateCorrection; }
    QPushButton *BtContrepasser() const { return FContrepasser; }
    QPushButton *BtRemplacer() const { return FRemplacer; }
    TKvMemo *Resultat() const { return FResultat; }
    TLayoutGroup *GroupeBrouillon() const { return FGrpBrouillon; }
    TLayoutGroup *GroupeCorrection() const { return FGrpCorrection; }

protected:
    bool ResoudPeriode() const override { return false; }
    QString RequeteListe() override;
    void ApresChargement() override;

private:
    // A correction of the piece (reversal, replacement): the piece that follows it opens instead
    // when there is one (answers -1); else the generation right and the chosen open exercise and
    // date (ADate names it in the refusal) are required; answers the exercise's index.
    int PeriodeCorrection(const QString &ADate);
    void Construire();
    void LirePiece(const TGUID &ADocument, const TGUID &APiece);
    void AfficherApercu(const TJsonValue &AApercu);
    void AfficherPiece(const TJsonValue &APiece);
    void ChargerExercices();
    void ChargerGrille();
    void ViderGrille();
    // By value: callers pass fields that the new initialisation empties.
    void OuvrirPiece(TGUID APiece, TGUID APeriode);
    bool ModeRemplacement() const;
    void AjouterMemo(const QString &ALigne);
    void DefinirMemo(const QString &ATexte);

    TGUID FModele, FPeriodeId, FPiece, FPieceSource, FRemplacementDe, FSuivante, FPeriodeSuivante;
    QString FNature, FVersion, FEmpreinte, FVersionPiece, FApercuJson;
    bool FTestMode = false;
    bool FPeutGenererPiece = false;
    bool FPeutValiderPiece = false;
    bool FPrevInitialise = false;
    bool FChargement = false;
    QList<TGUID> FDocuments;
    QList<TGUID> FExercices;

    QLabel *FTitre = nullptr;
    TKvTextEdit *FRecherche = nullptr;
    QPushButton *FBtRechercher = nullptr;
    TKvComboBox *FChoixDocument = nullptr;
    TKvComboBox *FNegatifs = nullptr;
    TKvComboBox *FTva = nullptr;
    QPushButton *FPrevisualiser = nullptr;
    QPushButton *FSauver = nullptr;
    QPushButton *FRegenerer = nullptr;
    TKvDateEdit *FDateComptable = nullptr;
    QPushButton *FValider = nullptr;
    TKvComboBox *FExerciceCorrection = nullptr;
    TKvDateEdit *FDateCorrection = nullptr;
    QPushButton *FContrepasser = nullptr;
    QPushButton *FRemplacer = nullptr;
    TKvMemo *FResultat = nullptr;
    TLayoutGroup *FGrpBrouillon = nullptr;
    TLayoutGroup *FGrpCorrection = nullptr;
};

// The modal window of the preview: caption "Comptabilité — pièce", 1240 × 760, centred on the
// screen. Opened only through its three class procedures; an error of the initialisation reaches
// the caller and leaves no window.
class TFoComptaPrevisualisation : public TFoComptaBase {
public:
    explicit TFoComptaPrevisualisation(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaPrevisualisation *Previsualisation() const;

    // A piece generated from a document.
    static int ExecuterPiece(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode);
    // The read-only test of a saved model.
    static int Executer(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode,
                        const QString &AVersion);
    // The generation from a model, on ADocument or on a document the user picks.
    static int ExecuterOperation(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode,
                                 const QString &AVersion, const TGUID &ADocument);

protected:
    void FormShow() override;
};
