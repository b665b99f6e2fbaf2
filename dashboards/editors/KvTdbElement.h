#pragma once
// The dashboard element editor: the modal dialog in which the user adds an element (a card, a
// chart or a table) to a dashboard or changes one. The user picks an indicator of the catalogue
// in a tree with its own search, then the measure, visual, axes, period, comparison and turnover
// kind, the presentation and the decision aids; a preview computes the element on the user's
// data 450 ms after the last change. "Valider" hands the edited element back to the caller, which
// saves the whole dashboard; nothing is written here. The rules live in TdbElementRegles.h; the
// frame moves their values between its controls and the element. Main thread only.

#include "dashboards/definition/TdbConfig.h"
#include "dashboards/editors/TdbElementRegles.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class ITdbServicesRendu;
class QListWidget;
class TKvCheckBox;
class TKvComboBox;
class TKvSpinEdit;
class TKvTextEdit;
class TKvTreeList;
class TLayoutGroup;
class TLayoutItem;
class TTdbRendu;

// The preview's delay; tests give one they fire by hand.
class ITdbMinuterieApercu {
public:
    virtual ~ITdbMinuterieApercu() = default;
    virtual void Demarrer(int AMs) = 0;
    virtual void Arreter() = 0;
    virtual bool Active() const = 0;
    std::function<void()> OnTimer;
};

// What the editor needs of the dossier: the catalogue of sources (the cached one; may raise), the
// renderer's services (null: the open dossier's) and the preview's timer.
class ITdbServicesElement {
public:
    virtual ~ITdbServicesElement() = default;
    virtual QList<TTdbSource> ChargerSources() = 0;
    virtual ITdbServicesRendu *ServicesRendu() = 0;
    virtual std::unique_ptr<ITdbMinuterieApercu> CreerMinuterie() = 0;
};
// The installed services (the open dossier's unless a test installed its own).
ITdbServicesElement &ServicesElementTdb();
// Installs AServices (null: the open dossier's again); answers the former ones.
ITdbServicesElement *InstallerServicesElementTdb(ITdbServicesElement *AServices);

class TTdbElementInfoParams : public TCustomInfoParams {
public:
    explicit TTdbElementInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    TTdbElement Element;
    TTdbParametres Global;
    TTdbComparaison ComparaisonTableau = tcN1;
    bool Nouveau = false;
};

class TFrKvTdbElement : public TFrBaseFiche {
public:
    static constexpr int DelaiApercuMs = 450;

    explicit TFrKvTdbElement(QWidget *aOwner);
    ~TFrKvTdbElement() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;

    TTdbElementInfoParams *Params() const { return static_cast<TTdbElementInfoParams *>(InfoParams()); }

    // State, for the window and tests.
    const TTdbElement &ElementEdite() const { return FElement; }
    bool AvecSource() const { return FAvecSource; }
    const TTdbSource &Source() const { return FSource; }
    const QList<TTdbSource> &Sources() const { return FSources; }
    const QStringList &CiblesExplorer() const { return FCiblesExplorer; }
    const QList<TTdbVisuel> &Visuels() const { return FVisuels; }
    const QStringList &Axes() const { return FAxes; }
    const QStringList &Axes2() const { return FAxes2; }
    const QStringList &ColonnesOffertes() const { return FColonnes; }
    TTdbRendu *Rendu() const { return FRendu; }
    TLayoutGroup *LigneApercu() const { return FLigneApercu; }
    ITdbMinuterieApercu *Minuterie() const { return FMinuterie.get(); }

    // Controls.
    TKvTextEdit *EdRecherche() const { return FEdRecherche; }
    TKvTreeList *Arbre() const { return FArbre; }
    TLayoutItem *LblDescription() const { return FLblDescription; }
    TKvComboBox *CbMesure() const { return FCbMesure; }
    TKvComboBox *CbVisuel() const { return FCbVisuel; }
    TKvComboBox *CbAxe() const { return FCbAxe; }
    TKvComboBox *CbAxe2() const { return FCbAxe2; }
    TKvSpinEdit *EdTop() const { return FEdTop; }
    TKvCheckBox *ChkAutres() const { return FChkAutres; }
    TKvComboBox *CbCa() const { return FCbCa; }
    TKvComboBox *CbPeriode() const { return FCbPeriode; }
    TKvComboBox *CbComparaison() const { return FCbComparaison; }
    TKvTextEdit *EdTitre() const { return FEdTitre; }
    TKvComboBox *CbLargeur() const { return FCbLargeur; }
    TKvComboBox *CbHauteur() const { return FCbHauteur; }
    QListWidget *LstColonnes() const { return FLstColonnes; }
    TKvCheckBox *ChkObjectif() const { return FChkObjectif; }
    TKvCheckBox *ChkSeuils() const { return FChkSeuils; }
    TKvSpinEdit *EdSeuil1() const { return FEdSeuil1; }
    TKvSpinEdit *EdSeuil2() const { return FEdSeuil2; }
    TKvCheckBox *ChkTendance() const { return FChkTendance; }
    TKvCheckBox *ChkAlerte() const { return FChkAlerte; }
    TKvComboBox *CbExplorer() const { return FCbExplorer; }
    TLayoutItem *LblApercu() const { return FLblApercu; }
    // The layout item of a control (its caption and visibility).
    TLayoutItem *ItemDe(const QWidget *AControle) const;

    // Event handlers (public so that tests can drive them as the controls do).
    void EdRecherchePropertiesChange();
    void ArbreFocusedNodeChanged();
    void CbMesurePropertiesEditValueChanged();
    void CbVisuelPropertiesEditValueChanged();
    void CbAxePropertiesEditValueChanged();
    void ChkObjectifPropertiesEditValueChanged();
    void LstColonnesClickCheck();
    void ReglageModifie();
    // The preview timer fired.
    void MinuterieApercu();

private:
    void Construire();
    void RemplirListesFixes();
    void ConstruireArbre();
    void AfficherElement();
    void LireControles();
    void AppliquerVisibilite();
    void RelancerApercu();
    // The handlers' common end: show again, mark modified, restart the delay.
    void ApresChangement(bool AAfficher);
    bool Ignorer() const { return FChargement || !FAvecSource; }

    QStringList FCiblesExplorer;
    QList<TTdbSource> FSources;
    TTdbSource FSource;
    bool FAvecSource = false;
    TTdbElement FElement;
    QStringList FMesures;
    QList<TTdbVisuel> FVisuels;
    QStringList FAxes;
    QStringList FAxes2;
    QStringList FColonnes;
    bool FColonnesPerso = false;
    bool FChargement = false;
    TTdbRendu *FRendu = nullptr;
    TLayoutGroup *FLigneApercu = nullptr;
    std::unique_ptr<ITdbMinuterieApercu> FMinuterie;
    // The lists as offered, to read the controls back.
    TTdbOffresElement FOffres;
    bool FCatalogueIllisible = false;

    TLayoutGroup *FGrpIndicateur = nullptr;
    TLayoutGroup *FGrpCalcul = nullptr;
    TLayoutGroup *FGrpPresentation = nullptr;
    TLayoutGroup *FGrpDecision = nullptr;
    TLayoutGroup *FGrpApercu = nullptr;
    TKvTextEdit *FEdRecherche = nullptr;
    TKvTreeList *FArbre = nullptr;
    TLayoutItem *FLblDescription = nullptr;
    TKvComboBox *FCbMesure = nullptr;
    TKvComboBox *FCbVisuel = nullptr;
    TKvComboBox *FCbAxe = nullptr;
    TKvComboBox *FCbAxe2 = nullptr;
    TKvSpinEdit *FEdTop = nullptr;
    TKvCheckBox *FChkAutres = nullptr;
    TKvComboBox *FCbCa = nullptr;
    TKvComboBox *FCbPeriode = nullptr;
    TKvComboBox *FCbComparaison = nullptr;
    TKvTextEdit *FEdTitre = nullptr;
    TKvComboBox *FCbLargeur = nullptr;
    TKvComboBox *FCbHauteur = nullptr;
    QListWidget *FLstColonnes = nullptr;
    TKvCheckBox *FChkObjectif = nullptr;
    TKvCheckBox *FChkSeuils = nullptr;
    TKvSpinEdit *FEdSeuil1 = nullptr;
    TKvSpinEdit *FEdSeuil2 = nullptr;
    TKvCheckBox *FChkTendance = nullptr;
    TKvCheckBox *FChkAlerte = nullptr;
    TKvComboBox *FCbExplorer = nullptr;
    TLayoutItem *FLblApercu = nullptr;
};

class TFoKvTdbElement : public TFoBase {
public:
    explicit TFoKvTdbElement(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvTdbElement *ElementFrame() { return static_cast<TFrKvTdbElement *>(GetFrame()); }
};

// Opens the editor on AElement with the dashboard's current parameters and its own comparison;
// true when the user confirmed, AElement then holding the edited element. Cancelling leaves
// AElement untouched.
bool ModifierElementTableauBord(TTdbElement &AElement, const TTdbParametres &AGlobal,
                                TTdbComparaison AComparaisonTableau, bool ANouveau);
