#pragma once
// TFrKvAccueil: the home page. A header greets the user with the date, the dossier and the
// exercise, shows the group's message, offers the switch between home mode and the full
// interface and, to administrators, the preparation of the groups' home pages; a search box finds
// the permitted actions; tile sections launch the actions of the catalogue that the user may run.
// Opened with a user group's id in its parameters, the same frame shows that group's model (its
// editor builds on that mode). The tile area, the texts and the search are built from FConfig.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "shell/Aide.h"
#include "shell/accueil/AccueilConfig.h"
#include "shell/accueil/AccueilWidgets.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QTreeWidgetItem;
class TVelmorDefinitionAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class TTileControl;
class TTileItem;
class TTileGroup;

// One widget shown in the right-hand column: its section, its layout group and its list.
class TAccueilWidgetAffiche {
public:
    ~TAccueilWidgetAffiche();
    // Ordinal among the widget sections of the model, from 1, the hidden ones counted.
    int32_t Rang = 0;
    TAccueilSection Section;
    TLayoutGroup *Groupe = nullptr;
    QTreeWidget *Liste = nullptr;
    QList<TAccueilLigne> Lignes;
};

// A widget the group editor offers to place.
struct TAccueilWidgetPropose {
    TAccueilSection Section;
};

// What the editor's action tree hands to a drop or a double click: a proposed widget or an
// action of the catalogue (both empty: nothing).
struct TObjetArbre {
    const TAccueilWidgetPropose *Widget = nullptr;
    const TVelmorDefinitionAction *Action = nullptr;
    bool Vide() const { return !Widget && !Action; }
};

// The lines a widget's list shows: MaxLignes of the section.
int32_t MaxLignes(const TAccueilSection &ASection);

// The parameters of the home window: Id empty for the user's own home, else the group whose
// model is shown.
class TAccueilInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvAccueil : public TFrBaseFiche, public IAideContextuelle {
public:
    explicit TFrKvAccueil(QWidget *aOwner);
    ~TFrKvAccueil() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    // In model mode: store the edited model (Valider, closing the window).
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;
    // Reloads the lines of the widgets (only the recent and favourite ones with AElementsSeulement).
    void RafraichirWidgets(bool AElementsSeulement);
    void MettreAJourCommandes();
    // The help page of a point of the screen: "actions/" + the action of the tile, tree node or
    // list to handle under it.
    QString PageAide(const QPoint &AEcran) const override;

    // The clock of the greeting and the date (tests set theirs).
    void SetHorloge(std::function<QDateTime()> AHorloge) { FHorloge = std::move(AHorloge); }
    bool ModeleGroupe() const { return FModeleGroupe; }
    bool Edition() const { return FEdition; }
    const TAccueilConfig &Config() const { return FConfig; }
    const QList<TAccueilTuile> &TuilesAffichees() const { return FTuiles; }
    const QStringList &Resultats() const { return FResultats; }

    // Handlers.
    void EdRecherchePropertiesChange();
    // true when the key was consumed.
    bool EdRechercheKeyDown(int AKey);
    void BtInterfaceClick();
    void BtConfigurerClick();

    // ---- widgets
    const std::vector<std::unique_ptr<TAccueilWidgetAffiche>> &Widgets() const { return FWidgets; }
    TAccueilWidgetAffiche *WidgetDeListe(const QTreeWidget *AListe) const;
    bool WidgetDisponible(const TAccueilSection &ASection) const;
    // The index in FConfig.Sections of the n-th widget section (from 1), -1 when none.
    int IndexWidget(int ARang) const;
    int LigneFocalisee(const TAccueilWidgetAffiche *AWidget) const;
    void OuvrirLigne(const TAccueilWidgetAffiche *AWidget, int AIndex);
    // The context menu of a widget's list at a point of its viewport (AParSouris: opened with
    // the mouse, which focuses the line under it).
    void WidgetContextPopup(QTreeWidget *AListe, const QPoint &APos, bool AParSouris);
    void CommandeWidget(int ATag);

    // ---- the group editor
    void RemplirGroupes();
    void RemplirArbre();
    void ChargerModeleGroupe();
    bool ModeleModifie();
    bool EnregistrerModele();
    void LireEdition();
    void Deposer(const TObjetArbre &AObjet, bool ADepose, const QPoint &APos = QPoint());
    void AjouterTuile(const TVelmorDefinitionAction &AAction, bool ADepose, const QPoint &APos);
    void AjouterWidget(const TAccueilWidgetPropose &AWidget);
    bool ActionSurAccueil(const QString &AId) const;
    // The tile and the group under a point of the tile control's viewport.
    void PointTuiles(const QPoint &APos, TTileItem *&AItem, TTileGroup *&AGroupe) const;
    void BtAnnulerClick();
    void BtModeleClick();
    void CbGroupePropertiesChange();
    void ArbreDblClick();
    // The object a tree node stands for.
    TObjetArbre ObjetDuNoeud(const QTreeWidgetItem *ANoeud) const;
    bool ArbreBeginDragNode(const QTreeWidgetItem *ANoeud);
    void ArbreEndDrag();
    bool TuilesDragOver() const;
    void TuilesDragDrop(const QPoint &APos);
    // The context menu of the tiles at a point of the tile control's viewport.
    void TuilesContextPopup(const QPoint &APos, bool AParClavier);
    void CommandeTuile(int ATag);
    const QList<std::shared_ptr<TAccueilWidgetPropose>> &Propositions() const { return FPropositions; }
    QMenu *Menu() const { return FMenu; }
    QComboBox *CbGroupe() const { return FCbGroupe; }
    QCheckBox *ChkDemarrage() const { return FChkDemarrage; }
    QCheckBox *ChkInterface() const { return FChkInterface; }
    QPlainTextEdit *MemMessage() const { return FMemMessage; }
    QPushButton *BtAnnuler() const { return FBtAnnuler; }
    QPushButton *BtModele() const { return FBtModele; }
    QTreeWidget *Arbre() const { return FArbre; }
    TGUID Groupe() const { return FGroupe; }
    QString NomGroupe() const { return FNomGroupe; }

    // Components.
    QLabel *LblBienvenue() const { return FLblBienvenue; }
    QLabel *LblContexte() const { return FLblContexte; }
    QLabel *LblMessage() const { return FLblMessage; }
    QLabel *LblRecherche() const { return FLblRecherche; }
    QLineEdit *EdRecherche() const { return FEdRecherche; }
    QPushButton *BtInterface() const { return FBtInterface; }
    QPushButton *BtConfigurer() const { return FBtConfigurer; }
    TTileControl *Tuiles() const { return FTuilesCtl; }
    TLayoutItem *ItmTuiles() const { return FItmTuiles; }
    TLayoutItem *ItmRecherche() const { return FItmRecherche; }
    TLayoutItem *ItmInterface() const { return FItmInterface; }
    TLayoutItem *ItmConfigurer() const { return FItmConfigurer; }
    TLayoutItem *ItmLblRecherche() const { return FItmLblRecherche; }
    TLayoutGroup *GrpMessage() const { return FGrpMessage; }
    TLayoutGroup *GrpModele() const { return FGrpModele; }
    TLayoutGroup *GrpWidgets() const { return FGrpWidgets; }
    TLayoutItem *ItmArbre() const { return FItmArbre; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Construire();
    void ConstruireEntete();
    void ConstruireTuiles();
    void ConstruireWidgets();
    void AfficherResultats();
    void Rechercher();
    void ChargerConfig();
    bool ActionDisponible(const QString &AId) const;
    void ConfigurerTuile(TTileItem *AItem, const TAccueilSection &ASection, const TAccueilTuile &ATuile);
    TTileItem *CreerTuile(const TAccueilSection &ASection, const TAccueilTuile &ATuile,
                          class TTileGroup *AGroupe);
    void TuileClick(TTileItem *AItem);
    void TuilesMouseMove(const QPoint &APos);
    void TuilesResize();
    void SauverVolets();
    void RestaurerVolets();
    // Empties the context menu, its sub-menus included.
    void ViderMenu();
    // An item of the widget menu (AWidget) or of the tile menu; its tag is command × 100 + value.
    class QAction *AjouterCommande(QMenu *AMenu, const QString &ATexte, int ATag, bool AWidget);
    // The widget's list is shown again with its lines (or its empty text).
    void RemplirListe(TAccueilWidgetAffiche *AWidget, const QString &AVide);

    QList<TAccueilTuile> FTuiles;
    TAccueilConfig FConfig;
    bool FModeleGroupe = false;
    TGUID FGroupe;
    QString FNomGroupe;
    QList<TAccueilGroupe> FGroupes;
    bool FEdition = false;
    QString FRecherche;
    QStringList FResultats;
    QPointer<TTileItem> FTuileSurvolee;
    std::function<QDateTime()> FHorloge;
    bool FChargementGroupe = false;
    QString FSauve;
    TObjetArbre FObjetGlisse;
    QHash<TTileItem *, QPair<int, int>> FIndexTuiles;
    QHash<TTileGroup *, int> FIndexGroupes;
    QMenu *FMenu = nullptr;
    QPointer<TTileItem> FCibleTuile;
    QPointer<TTileGroup> FCibleGroupe;
    std::vector<std::unique_ptr<TAccueilWidgetAffiche>> FWidgets;
    QList<std::shared_ptr<TAccueilWidgetPropose>> FPropositions;
    TAccueilWidgetAffiche *FCibleWidget = nullptr;
    int32_t FCibleLigne = -1;

    TLayoutGroup *FGrpEntete, *FGrpSalut, *FGrpMessage, *FGrpModele, *FGrpCorps, *FGrpWidgets;
    TLayoutItem *FItmConfigurer, *FItmInterface, *FItmRecherche, *FItmMessage, *FItmMemMessage,
        *FItmLblRecherche, *FItmArbre, *FItmTuiles;
    TLayoutSplitterItem *FSplCorps, *FSplWidgets;
    QLabel *FLblBienvenue, *FLblContexte, *FLblMessage, *FLblRecherche;
    QPushButton *FBtConfigurer, *FBtInterface;
    QLineEdit *FEdRecherche;
    QPlainTextEdit *FMemMessage;
    QCheckBox *FChkDemarrage, *FChkInterface;
    QComboBox *FCbGroupe;
    QPushButton *FBtAnnuler, *FBtModele;
    QLabel *FLblAideEdition;
    QTreeWidget *FArbre;
    TTileControl *FTuilesCtl;
};
