#pragma once
// The analytic plan settings page: the axes of the dossier (control mode, business source), the
// tree of sections of the chosen axis, its allocation keys with their lines, and the cascade
// rules of the current exercise with their simulation. Every block is read and written through
// the dossier's analytic functions and saves itself with its own button: the page keeps nothing
// pending for the settings window.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QPushButton;
class TKvCheckBox;
class TKvComboBox;
class TKvTextEdit;
class TKvTreeList;
class TLayoutGroup;

struct TAxeAnalytInfo {
    TGUID Id;
    QString Code;
    QString Libelle;
    QString ModeControle;
    QString SourceMetier;
    int Ordre = 0;
    bool Obligatoire = false;
    bool Actif = true;
};

struct TSectionAnalytInfo {
    TGUID Id;
    TGUID ParentId; // empty for a root section
    QString Code;
    QString Libelle;
    QString Nature;
    QString UniteOeuvre;
    bool Imputable = true;
    bool Actif = true;
};

struct TCleLigneInfo {
    TGUID SectionId;
    QString SectionCode;
    QString SectionLibelle;
    double Pourcentage = 0;
};

struct TCleAnalytInfo {
    TGUID Id;
    QString Code;
    QString Libelle;
    QString Mode;
    bool Actif = true;
    QList<TCleLigneInfo> Lignes;
};

// The share typed in "%": blanks trimmed, "." and "," both taken as the decimal mark; true with
// the value when it is a number above 0 and at most 100.
bool ComptaAnalytLirePourcentage(const QString &ATexte, double &AValeur);
// The order of a cascade rule: the trimmed text as a whole number, 10 when it is not one.
int ComptaAnalytOrdre(const QString &ATexte);

class TFicheComptaAnalytPlanInfoParams : public TCustomInfoParams {
public:
    explicit TFicheComptaAnalytPlanInfoParams(IInfoParamsFrame *aFrame = nullptr)
        : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheComptaAnalytPlan : public TFrBaseFiche {
public:
    // Columns of the two trees.
    enum { ColSecCode, ColSecLibelle, ColSecNature, ColSecId };
    enum { ColLigneCode, ColLigneSection, ColLignePourcentage, ColLigneId };

    explicit TFrKvFicheComptaAnalytPlan(QWidget *aOwner);
    ~TFrKvFicheComptaAnalytPlan() override;

    // Stored codes and the items that show them, position for position.
    static const QStringList &CodesSource();
    static const QStringList &ItemsSource();
    static const QStringList &CodesControle();
    static const QStringList &ItemsControle();
    static const QStringList &CodesNature();
    static const QStringList &ItemsNature();
    // The item of a stored code (case ignored); 0 for a code not in the list.
    static int IndexCode(const QStringList &ACodes, const QString &ACode);

    QString GetTitleNode() override { return QStringLiteral("Comptabilité analytique"); }
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    // Every block is saved by its own button.
    bool SauverFiche() override { return true; }
    bool ModifiedByUser() const override { return false; }

    // Handlers (public for the tests, which act as the user does).
    void cbAxeChange();
    void btNouvelAxeClick();
    void btSauverAxeClick();
    void btSynchroniserClick();
    void ArbreSectionsFocusedNodeChanged();
    void btNouvelleSectionClick();
    void btSousSectionClick();
    void btSauverSectionClick();
    void cbCleChange();
    void btNouvelleCleClick();
    void btAjouterLigneCleClick();
    void btSupprimerLigneCleClick();
    void btSauverCleClick();
    void btSauverDevClick();
    void btTesterDevClick();

    // What the page holds.
    const QList<TAxeAnalytInfo> &Axes() const { return FAxes; }
    const QList<TSectionAnalytInfo> &Sections() const { return FSections; }
    const QList<TGUID> &ParentIds() const { return FParentIds; }
    const QList<TCleAnalytInfo> &Cles() const { return FCles; }
    const QList<TGUID> &CleDestIds() const { return FCleDestIds; }
    const QList<TGUID> &DevSourceIds() const { return FDevSourceIds; }
    const TGUID &AxeId() const { return FAxeId; }
    const TGUID &SectionId() const { return FSectionId; }
    const TGUID &CleId() const { return FCleId; }
    // The key's lines as "Enregistrer la clé" sends them.
    QString LignesCleJson() const;

    TKvComboBox *cbAxe() const { return FcbAxe; }
    TKvTextEdit *edAxeCode() const { return FedAxeCode; }
    TKvTextEdit *edAxeLibelle() const { return FedAxeLibelle; }
    TKvComboBox *cbSourceMetier() const { return FcbSourceMetier; }
    TKvComboBox *cbModeControle() const { return FcbModeControle; }
    TKvCheckBox *chkObligatoire() const { return FchkObligatoire; }
    TKvCheckBox *chkAxeActif() const { return FchkAxeActif; }
    QPushButton *btSynchroniser() const { return FbtSynchroniser; }
    TKvTreeList *ArbreSections() const { return FArbreSections; }
    TKvTextEdit *edSecCode() const { return FedSecCode; }
    TKvTextEdit *edSecLibelle() const { return FedSecLibelle; }
    TKvComboBox *cbSecParent() const { return FcbSecParent; }
    TKvComboBox *cbSecNature() const { return FcbSecNature; }
    TKvTextEdit *edSecUnite() const { return FedSecUnite; }
    TKvCheckBox *chkSecImputable() const { return FchkSecImputable; }
    TKvCheckBox *chkSecActif() const { return FchkSecActif; }
    TKvComboBox *cbCle() const { return FcbCle; }
    TKvTextEdit *edCleCode() const { return FedCleCode; }
    TKvTextEdit *edCleLibelle() const { return FedCleLibelle; }
    TKvCheckBox *chkCleActif() const { return FchkCleActif; }
    TKvComboBox *cbCleDestSec() const { return FcbCleDestSec; }
    TKvTextEdit *edClePct() const { return FedClePct; }
    TKvTreeList *ArbreLignesCle() const { return FArbreLignesCle; }
    TKvComboBox *cbDevSource() const { return FcbDevSource; }
    TKvTextEdit *edDevOrdre() const { return FedDevOrdre; }
    TLayoutGroup *grpSections() const { return FgrpSections; }
    TLayoutGroup *grpSection() const { return FgrpSection; }
    TLayoutGroup *grpClesDeversements() const { return FgrpClesDeversements; }

private:
    void Construire();
    void ChargerAxes(const TGUID &AId);
    void AfficherAxe();
    void ChargerSections(const TGUID &AId);
    void RemplirCombosSections();
    void AfficherSection(TGUID AId, TGUID AParentNouvelle = TGUID());
    void ChargerCles(const TGUID &AId);
    void AfficherCle();
    TGUID SectionDuNoeudFocalise() const;

    QList<TAxeAnalytInfo> FAxes;
    QList<TSectionAnalytInfo> FSections;
    QList<TGUID> FParentIds;
    QList<TCleAnalytInfo> FCles;
    QList<TGUID> FCleDestIds;
    QList<TGUID> FDevSourceIds;
    TGUID FAxeId, FSectionId, FCleId;
    bool FChargement = false;

    TKvComboBox *FcbAxe = nullptr;
    TKvTextEdit *FedAxeCode = nullptr;
    TKvTextEdit *FedAxeLibelle = nullptr;
    TKvComboBox *FcbSourceMetier = nullptr;
    TKvComboBox *FcbModeControle = nullptr;
    TKvCheckBox *FchkObligatoire = nullptr;
    TKvCheckBox *FchkAxeActif = nullptr;
    QPushButton *FbtSynchroniser = nullptr;
    TKvTreeList *FArbreSections = nullptr;
    TKvTextEdit *FedSecCode = nullptr;
    TKvTextEdit *FedSecLibelle = nullptr;
    TKvComboBox *FcbSecParent = nullptr;
    TKvComboBox *FcbSecNature = nullptr;
    TKvTextEdit *FedSecUnite = nullptr;
    TKvCheckBox *FchkSecImputable = nullptr;
    TKvCheckBox *FchkSecActif = nullptr;
    TKvComboBox *FcbCle = nullptr;
    TKvTextEdit *FedCleCode = nullptr;
    TKvTextEdit *FedCleLibelle = nullptr;
    TKvCheckBox *FchkCleActif = nullptr;
    TKvComboBox *FcbCleDestSec = nullptr;
    TKvTextEdit *FedClePct = nullptr;
    TKvTreeList *FArbreLignesCle = nullptr;
    TKvComboBox *FcbDevSource = nullptr;
    TKvTextEdit *FedDevOrdre = nullptr;
    TLayoutGroup *FgrpSections = nullptr;
    TLayoutGroup *FgrpSection = nullptr;
    TLayoutGroup *FgrpClesDeversements = nullptr;
};
