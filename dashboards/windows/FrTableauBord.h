#pragma once
// The dashboard window's content: one dashboard of the catalogue as a title line, a line of
// filters (period, custom dates, comparison, stores), the rows of elements drawn by the renderer,
// the line that tells the period actually computed, and the buttons to refresh, print and
// export. A right click on an element offers its explorations, a double click runs the default
// one. It keeps its figures current by itself: every n minutes when the dashboard asks, and after
// change notifications, waiting for a quiet moment (at least 15 s after the last one, at most a
// minute after the first) so that a burst of entries costs one recalculation; a minimized window
// skips its refresh and a window in configuration keeps it for the end of the configuration.
// The same window edits its dashboard ("configuration"): elements are added, edited, resized,
// moved, duplicated and deleted on the frame's copy of the definition, the properties and the
// sharing are edited, and the whole definition is saved at once or the changes abandoned.

#include "dashboards/definition/TdbCatalogue.h"
#include "dashboards/windows/TdbExploration.h"
#include "framework/FrBaseFiche.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <cstdint>
#include <memory>

class ITdbMinuterie;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class TKvDateEdit;
class TLayoutGroup;
class TLayoutItem;
class TLayoutLookAndFeel;
class TTdbListeCochee;
class TTdbRendu;
struct TTdbElementAffiche;

// The dashboard's id travels in Id; an open window of the same dashboard is brought forward.
class TTdbInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    bool Compare(const TCustomInfoParams &info) const override { return info.Id() == Id(); }
};

class TFrKvTableauBord : public TFrBaseFiche {
    Q_OBJECT
public:
    // The debounce's beat, and how long a burst waits: for a quiet moment, at most in all.
    static constexpr int BattementApaisementMs = 5000;
    static constexpr uint64_t SilenceApaisementMs = 15000;
    static constexpr uint64_t AttenteMaxApaisementMs = 60000;

    explicit TFrKvTableauBord(QWidget *AOwner);
    ~TFrKvTableauBord() override;

    const TTdbTableau &Tableau() const { return FTableau; }
    TTdbConfig &Config() { return FConfig; }
    bool Illisible() const { return FIllisible; }
    bool Edition() const { return FEdition; }
    bool Modifie() const { return FModifie; }
    bool EnAttente() const { return FEnAttente; }
    TTdbRendu *Rendu() const { return FRendu; }
    const QList<TLayoutGroup *> &Lignes() const { return FLignes; }
    const QList<TGUID> &Magasins() const { return FMagasins; }
    TTdbElementAffiche *Cible() const { return FCible; }
    int LigneCible() const { return FLigneCible; }
    const QList<TTdbExploration> &Explorations() const { return FExplorations; }
    QMenu *Menu() const { return FMenu; }
    QMenu *MenuExport() const { return FMenuExport; }
    ITdbMinuterie *Minuterie() const { return FMinuterie.get(); }
    ITdbMinuterie *Apaisement() const { return FApaisement.get(); }

    // The controls of the form.
    TLayoutGroup *GrpEntete() const { return FGrpEntete; }
    TLayoutGroup *GrpFiltres() const { return FGrpFiltres; }
    TLayoutGroup *GrpEdition() const { return FGrpEdition; }
    TLayoutGroup *GrpCorps() const { return FGrpCorps; }
    TLayoutItem *LblTitre() const { return FLblTitre; }
    TLayoutItem *LblCalcul() const { return FLblCalcul; }
    TLayoutItem *LblPeriode() const { return FLblPeriode; }
    TLayoutItem *LblVide() const { return FLblVide; }
    TLayoutItem *ItmDebut() const { return FItmDebut; }
    TLayoutItem *ItmFin() const { return FItmFin; }
    TLayoutItem *ItmMagasins() const { return FItmMagasins; }
    QComboBox *CbPeriode() const { return FCbPeriode; }
    TKvDateEdit *EdDebut() const { return FEdDebut; }
    TKvDateEdit *EdFin() const { return FEdFin; }
    QComboBox *CbComparaison() const { return FCbComparaison; }
    TTdbListeCochee *CbMagasins() const { return FCbMagasins; }
    QPushButton *BtActualiser() const { return FBtActualiser; }
    QPushButton *BtImprimer() const { return FBtImprimer; }
    QToolButton *BtExporter() const { return FBtExporter; }
    QPushButton *BtConfigurer() const { return FBtConfigurer; }
    QPushButton *BtDupliquer() const { return FBtDupliquer; }
    TLayoutItem *ItmConfigurer() const { return FItmConfigurer; }
    TLayoutItem *ItmDupliquer() const { return FItmDupliquer; }
    TLayoutItem *ItmImprimer() const { return FItmImprimer; }
    TLayoutItem *ItmGroupes() const { return FItmGroupes; }
    TLayoutItem *LblAideEdition() const { return FLblAideEdition; }
    QPushButton *BtAjouter() const { return FBtAjouter; }
    QPushButton *BtProprietes() const { return FBtProprietes; }
    QPushButton *BtGroupes() const { return FBtGroupes; }
    QPushButton *BtEnregistrer() const { return FBtEnregistrer; }
    QPushButton *BtAnnuler() const { return FBtAnnuler; }

    // Overrides of the record frame.
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void InscrireNotifications() override;
    void ActualiseGrille(THandleCodeEvent &AcodeEvent) override;
    bool SaisieEnCours() override { return false; }
    // The filters are not the dashboard: changing one is no change of the user's.
    void EditeurModifie(QObject *Sender) override;
    // Closing a changed configuration saves it; a failed save keeps the window open.
    void BoutonCancel(TCloseAction &Action) override;
    bool SauverFiche() override;

    // Configuration: entering it (a model or a missing right is refused with a message), leaving
    // it, and leaving it without saving (before the window is closed by code).
    void EntrerEdition();
    void QuitterEdition();
    void Abandonner();
    // The rights of the group: configuring and modifying, configuring and duplicating.
    static bool DroitModifier();
    static bool DroitDupliquer();
    // Rebuilds the rows and draws them from the renderer's cache; MarquerModifie notes a change
    // of the definition first.
    void Redessiner();
    void MarquerModifie();
    // Saves the whole definition when it changed; false (the user warned, the changes kept) when
    // the dossier refuses it.
    bool Enregistrer();
    // Edits AElement in the element editor with the current filters; true when confirmed.
    bool EditerElement(TTdbElement &AElement, bool ANouveau);
    // Adds an element chosen in the editor after (ALigne, ARang), or on a new last row.
    void AjouterElement(int ALigne, int ARang);
    void DeplacerElement(int ALigne, int ARang, int ALigneCible, int ARangCible, bool ANouvelleLigne);
    void MenuConfiguration(TTdbElementAffiche *AElement);
    // A command of the configuration menu on FCible (tag: command × 100 + sub-index).
    void ConfigurationClick(int ATag);
    // Recomputes every element with the current filters; AViderCache reads every figure again.
    void Recalculer(bool AViderCache);
    TTdbParametres ParametresCourants() const;
    // Applies the refresh settings of the definition.
    void ConfigurerMinuterie();
    void ConstruireLignes();
    void AfficherTitre();
    void AfficherBoutons();
    // The title printed and exported.
    QString TitreImpression() const;
    // What is printed and exported as PDF: the body of the elements.
    QWidget *CorpsImpression() const;

    // Handlers (public so that tests drive them as the user would).
    void FiltreModifie();
    void BtActualiserClick();
    void BtImprimerClick();
    void ExportClick(int ATag);
    void ApaisementTick();
    void ActualisationAutomatique();
    void RenduContextPopup(QWidget *AControle, const QPoint &APointEcran);
    // A right click on the layout itself (client coordinates; a negative X: the menu key); true
    // when an element's menu was shown.
    bool LayoutContextPopup(const QPoint &APosition);
    void MenuExploration(TTdbElementAffiche *AElement, int ALigne);
    void ExplorationClick(int ATag);
    void ElementDblClick(QObject *ASender, const QPoint &APointEcran);
    void BtConfigurerClick();
    void BtDupliquerClick();
    void BtAjouterClick();
    void BtProprietesClick();
    void BtGroupesClick();
    void BtEnregistrerClick();
    void BtAnnulerClick();

protected:
    bool eventFilter(QObject *AObjet, QEvent *AEvenement) override;

private:
    void ConstruireFormulaire();
    void ConstruireConfiguration();
    // Selects the definition's period and comparison in the filters, without recomputing.
    void SelectionnerFiltresDefinition();
    void ChargerFiltres();
    void ChargerMagasins();
    void AfficherDates();
    void ViderLignes();
    bool FenetreReduite() const;

    TTdbTableau FTableau;
    TTdbConfig FConfig;
    bool FIllisible = false;
    TTdbRendu *FRendu = nullptr;
    QList<TLayoutGroup *> FLignes;
    QList<TGUID> FMagasins;
    bool FChargement = false;
    bool FEdition = false;
    bool FModifie = false;
    QMenu *FMenu = nullptr;
    TTdbElementAffiche *FCible = nullptr;
    int FLigneCible = -1;
    QList<TTdbExploration> FExplorations;
    TLayoutLookAndFeel *FLafTitre = nullptr;
    QMenu *FMenuExport = nullptr;
    std::unique_ptr<ITdbMinuterie> FMinuterie;
    std::unique_ptr<ITdbMinuterie> FApaisement;
    uint64_t FPremiereModif = 0;
    uint64_t FDerniereModif = 0;
    bool FEnAttente = false;

    TLayoutGroup *FGrpEntete = nullptr;
    TLayoutGroup *FGrpFiltres = nullptr;
    TLayoutGroup *FGrpEdition = nullptr;
    TLayoutGroup *FGrpCorps = nullptr;
    TLayoutItem *FLblTitre = nullptr;
    TLayoutItem *FLblCalcul = nullptr;
    TLayoutItem *FLblPeriode = nullptr;
    TLayoutItem *FLblVide = nullptr;
    TLayoutItem *FItmDebut = nullptr;
    TLayoutItem *FItmFin = nullptr;
    TLayoutItem *FItmMagasins = nullptr;
    TLayoutItem *FItmImprimer = nullptr;
    TLayoutItem *FItmExporter = nullptr;
    TLayoutItem *FItmConfigurer = nullptr;
    TLayoutItem *FItmDupliquer = nullptr;
    QComboBox *FCbPeriode = nullptr;
    TKvDateEdit *FEdDebut = nullptr;
    TKvDateEdit *FEdFin = nullptr;
    QComboBox *FCbComparaison = nullptr;
    TTdbListeCochee *FCbMagasins = nullptr;
    QPushButton *FBtActualiser = nullptr;
    QPushButton *FBtImprimer = nullptr;
    QToolButton *FBtExporter = nullptr;
    QPushButton *FBtConfigurer = nullptr;
    QPushButton *FBtDupliquer = nullptr;
    TLayoutItem *FItmGroupes = nullptr;
    TLayoutItem *FLblAideEdition = nullptr;
    QPushButton *FBtAjouter = nullptr;
    QPushButton *FBtProprietes = nullptr;
    QPushButton *FBtGroupes = nullptr;
    QPushButton *FBtEnregistrer = nullptr;
    QPushButton *FBtAnnuler = nullptr;
};
