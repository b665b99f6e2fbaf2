#pragma once
// The posting-model assistant: the user picks a type of the model library (filtered by family),
// adapts it to the dossier (label, document category, journal, the account of each role, whether
// the third party's recorded auxiliary account is used) and hands the adapted copy back, as JSON,
// to the posting-model page, which fills a new, inactive model with it. Three steps: choose,
// adapt, check. The assistant writes nothing to the database; the user's account choices live on
// a copy of the chosen type, never on the library.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Guid.h"
#include "platform/JsonFull.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QLabel;
class QListWidget;
class QPushButton;
class TKvCheckBox;
class TKvComboBox;
class TKvMemo;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7PopupEditComptable;

class TComptaAssistantInfoParams : public TCustomInfoParams {
public:
    explicit TComptaAssistantInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrComptaAssistant : public TFrBaseFiche {
public:
    // The library is read here: a library that is not valid leaves no frame.
    explicit TFrComptaAssistant(QWidget *AOwner);
    ~TFrComptaAssistant() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;

    // The window is about to show: from now on the categories and journals of the chosen type
    // are read from the dossier.
    void Initialiser();
    // Handlers.
    void Filtrer();
    void ChoisirModele();
    void ChoisirRole();
    // "Précédent" or "Suivant" (ASender one of the two buttons); a refusal shows its message.
    void Naviguer(QObject *ASender);
    // "Utiliser ce modèle": checks, builds the result and closes the window with OK.
    void Importer();
    void Annuler();

    // The chosen type's lines as the copy receives them: the role's account on the lines with a
    // fixed account, no fixed auxiliary, the tiers lines' auxiliary source from the box, no role.
    TJsonValue LignesAdaptees();
    QString Resume() const;

    const TJsonValue &Racine() const { return FRacine; }
    const TJsonValue &Travail() const { return FTravail; }
    const QList<int> &Indices() const { return FIndices; }
    const QList<TGUID> &Categories() const { return FCategories; }
    const QList<TGUID> &Journaux() const { return FJournaux; }
    int Etape() const { return FEtape; }
    int RoleSelection() const { return FRoleSelection; }
    const QString &Resultat() const { return FResultat; }

    QLabel *TitreEtape() const { return FTitreEtape; }
    TKvComboBox *Famille() const { return FFamille; }
    QListWidget *Modeles() const { return FModeles; }
    TKvMemo *Description() const { return FDescription; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    TKvComboBox *Categorie() const { return FCategorie; }
    TKvComboBox *Journal() const { return FJournal; }
    TKvCheckBox *Auxiliaire() const { return FAuxiliaire; }
    QListWidget *Roles() const { return FRoles; }
    Tkv7PopupEditComptable *Compte() const { return FCompte; }
    TKvMemo *Ecritures() const { return FEcritures; }
    QPushButton *BtPrecedent() const { return FBtPrecedent; }
    QPushButton *BtSuivant() const { return FBtSuivant; }
    QPushButton *BtImporter() const { return FBtImporter; }
    QPushButton *BtAnnuler() const { return FBtAnnuler; }
    TLayoutGroup *GroupeChoix() const { return FGrpChoix; }
    TLayoutGroup *GroupeDestination() const { return FGrpDestination; }
    TLayoutGroup *GroupeRoles() const { return FGrpRoles; }
    TLayoutGroup *GroupeEcritures() const { return FGrpEcritures; }

private:
    void Construire();
    bool TypeChoisi() const { return FTravail.is_object(); }
    void ChargerDestinations();
    void StockerCompteRole();
    void AfficherEtape();
    void Suivant();

    TJsonValue FRacine;
    TJsonValue FTravail; // null while no type is chosen
    QList<int> FIndices;
    QList<TGUID> FCategories;
    QList<TGUID> FJournaux;
    int FEtape = 0;
    int FRoleSelection = -1;
    bool FChargement = false;
    bool FInitialise = false;
    QString FResultat;

    QLabel *FTitreEtape = nullptr;
    TKvComboBox *FFamille = nullptr;
    QListWidget *FModeles = nullptr;
    TKvMemo *FDescription = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    TKvComboBox *FCategorie = nullptr;
    TKvComboBox *FJournal = nullptr;
    TKvCheckBox *FAuxiliaire = nullptr;
    QListWidget *FRoles = nullptr;
    Tkv7PopupEditComptable *FCompte = nullptr;
    TKvMemo *FEcritures = nullptr;
    QPushButton *FBtPrecedent = nullptr;
    QPushButton *FBtSuivant = nullptr;
    QPushButton *FBtImporter = nullptr;
    QPushButton *FBtAnnuler = nullptr;
    TLayoutGroup *FGrpChoix = nullptr;
    TLayoutGroup *FGrpDestination = nullptr;
    TLayoutGroup *FGrpRoles = nullptr;
    TLayoutGroup *FGrpEcritures = nullptr;
};

class TFoComptaAssistant : public TFoBase {
public:
    explicit TFoComptaAssistant(QWidget *AOwner = nullptr);

    // Runs the assistant modally. True, with AJson the adapted copy, when the user chose
    // "Utiliser ce modèle"; false otherwise (AJson empty). The window is freed in every case.
    static bool Executer(QWidget *AOwner, QString &AJson);

    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrComptaAssistant *Assistant() const;

protected:
    void FormCreate() override;
    void FormShow() override;
};
