#pragma once
// The settings window: at the left a tree of the kinds of reference data of the dossier (fixed
// group nodes, and below them the rows of the reference tables read when the tree is built), at
// the right the settings page of the chosen node, with "Valider", "Annuler" and "Supprimer"
// below it. The tree also deletes rows and re-types categories by drag and drop; two nodes open
// windows of their own (the control sessions and the wizard centre).
//
// The page contract. A settings page is a TFrBaseFiche registered for its setting kind (and the
// sub-kinds it serves) with InscrirePage (framework/SettingsDialogInfos.h). The window and the
// page meet only through these steps:
//   1. Creation: SettingsDialogInfos().execute(window, kind, sub-kind, key) makes the page owned
//      by the window (it inherits the window's parameters and rights) with FId = the key (empty
//      for a new record) and TypeX = the sub-kind, and runs its CreateFrame.
//   2. Loading: by the end of CreateFrame the page has loaded the record of FId, or a new record
//      when FId is empty. Its Actualiser(key) opens on the key, else on FId, else on a new
//      record, and leaves ModifiedByUser false.
//   3. Reuse: to show another row of the same kind and sub-kind the window sets FId and calls
//      Actualiser(new key); the page reloads itself completely.
//   4. State: the window reads ModifiedByUser() and GetTitleNode() (the caption of the record
//      shown; every hosted page answers it).
//   5. Saving: the window clears flgError and calls SauverFiche; the save failed when flgError
//      is set afterwards (a page that overrides SauverFiche sets it and shows its own message on
//      a refusal). An exception out of the save stops the window's operation the same way.
//   6. Cancelling: BoutonCancel(caFree); any answer other than caNone lets the window close the
//      page.
//   7. Closing: the window takes the page out of its area and frees it.
// A page thus knows nothing of the tree. A page that changes a default of the connection context
// (the default price category) writes it itself when the user changes it.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/KvDeferredClick.h"
#include "platform/Guid.h"
#include "platform/popup/TreeList.h"

#include <QtCore/QMetaType>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QSplitter;
class QVBoxLayout;
class TBar;
class TBarButton;
class TBarManager;
class TBarPopupMenu;
class TKvTreeListSearchPanel;

// What every node of the tree carries.
struct TNodeInfo {
    TSettingDialogBox FSettingType = TSD_NONE; // the kind a page is looked up under
    int FTypeCat = 0;                          // sub-kind: the type number under a "Type" group
    TGUID FCodecat;                            // the row shown; empty for group and type nodes
    bool FCanEditNode = false;                 // a click, Enter or "Modifier" opens the page
    bool FCandAddNode = false;                 // "Ajouter" opens the page on a new record
    bool FCanDeleleNode = false;               // "Supprimer" is offered
    bool FHasType = false;                     // the node belongs to a typed group
    bool FHasCat = false;                      // the node lists or is a database row
    bool FModified = false;                    // saved with changes since the tree was built
    bool FjustInserted = false;                // the page shown for this node is a new record
    QString FSql;                              // rows query of the node's branch
    QString FsqlDel;                           // delete statement of a row (parameter :id)

    // Same kind, sub-kind and key.
    bool MemeIdentite(const TNodeInfo &AOther) const {
        return FSettingType == AOther.FSettingType && FTypeCat == AOther.FTypeCat &&
               FCodecat == AOther.FCodecat;
    }
};
Q_DECLARE_METATYPE(TNodeInfo)

// One branch to fill.
struct TInfoFill {
    TKvTreeNode *AParentNode = nullptr;
    QString AsqlMaster; // list query; for a typed branch the query of the types
    QString AsqlDetail; // typed branch: the rows of one type (parameter :typex)
    QString AsqlDelete;
    TSettingDialogBox ASettingType = TSD_NONE;
    bool FCandAdd = false;
    bool FCanDelele = false;
};

class TFicheParametresInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrKvFicheParametres : public TFrBaseFiche {
    Q_OBJECT // the action catalogue binds the buttons by this class name
        public : explicit TFrKvFicheParametres(QWidget *aOwner);
    ~TFrKvFicheParametres() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override { return QString(); }
    void BoutonCancel(TCloseAction &Action) override;

    // The node's record, none for a node without one.
    static std::optional<TNodeInfo> NodeInfo(const TKvTreeNode *ANode);
    static void SetNodeInfo(TKvTreeNode *ANode, const TNodeInfo &AInfo);

    void ConstruireArbre();
    void RemplirListe(TInfoFill &AFill);
    void RemplirTypes(TInfoFill &AFill);
    void ActualiserBranche(TKvTreeNode *ANode);
    void ActualiserNomsTresor();
    // Depth first from the root: the preferred node when it matches, else the first match.
    TKvTreeNode *TrouverNoeud(const TNodeInfo &AIdentite, TKvTreeNode *APrefere = nullptr) const;
    void EditCompSetting(TKvTreeNode *ANode, bool ANew);
    // Leaves the page shown (saved when changed); false when the caller must stop: a refused
    // save, or the page was reused for ANode.
    bool QuitterPage(TKvTreeNode *ANode, bool AReprendre);
    void SupprimerNoeud(TKvTreeNode *ANode);
    // The table a delete statement names: the word after its first "from ".
    static QString TableDeSuppression(const QString &ASqlDel);
    // Drag and drop: what may fall where, and the re-typing it runs.
    bool navStartDrag(TKvTreeNode *ASource);
    bool navDragOver(TKvTreeNode *ATarget) const;
    void navDragDrop(TKvTreeNode *ATarget);
    const TTextDragObject *DragObject() const { return FDrag.get(); }

    // Handlers, public for the window and the tests.
    void navClick(TKvTreeNode *ANode);
    void navNodeCheckChanged(TKvTreeNode *ANode);
    void btValiderClick();
    void btCancelClick();
    void btDeleteClick();
    void btRefreshClick();
    // The popup menu as it shows for the node under the pointer.
    void popmenuPopup(TKvTreeNode *ANode);
    void OuvrirRecherche();

    TKvTreeList *nav() const { return Fnav; }
    TFrBaseFiche *ActiveFrDialog() const { return FActiveFrDialog; }
    TKvTreeNode *CurrentNode() const { return FCurrentNode; }
    QWidget *GroupeBoutons() const { return FGroupeBoutons; }
    QPushButton *btValider() const { return FbtValider; }
    QPushButton *btCancel() const { return FbtCancel; }
    QPushButton *btDelete() const { return FbtDelete; }
    TBarPopupMenu *popmenu() const { return Fpopmenu; }
    TBarButton *btaddArt() const { return FbtaddArt; }
    TBarButton *btDelArt() const { return FbtDelArt; }
    TBarButton *btEditer() const { return FbtEditer; }
    TKvTreeListSearchPanel *Recherche() const { return FRecherche; }

    // Fixed groups, addressed by role.
    TKvTreeNode *FnodeAssistantsHub = nullptr, *FNodeArticle = nullptr, *FNodeTier = nullptr,
                *FNodeDocument = nullptr, *FNodeTresor = nullptr, *FNodeModeRegl = nullptr,
                *FNodeMag = nullptr, *FNodeCatStock = nullptr, *FNodeCatComptecli = nullptr,
                *FNodeLiaisonDocument = nullptr, *FnodeBail = nullptr, *Fnodeprod = nullptr,
                *FNodeRayonnage = nullptr, *FNodeExercie = nullptr, *FNodeSESSIONCONTROL = nullptr,
                *FnodeScript = nullptr, *FnodeCompta = nullptr, *FnodeComptaComptes = nullptr,
                *FnodeComptaModeles = nullptr, *FnodeComptaAnalytique = nullptr, *FnodecomptaJrn = nullptr,
                *FNodereshum = nullptr, *FNodeAutre = nullptr, *FNodeFormatSettings = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Construire();
    bool SauverPage();
    void FermerPage();
    bool ReprendrePage(TKvTreeNode *ANode);
    void AfficherBoutons(const TNodeInfo &AInfo, bool ANew);
    void MarquerModifie(TKvTreeNode *ANode, bool AModified);
    void RetyperCategories(const QString &ATable, const QList<TNodeInfo> &AItems, int ATyp);
    bool EstNoeudTresor(const TKvTreeNode *ANode) const;
    // Follows the current node through a re-read of its branch.
    void RetrouverNoeudCourant();
    TKvTreeNode *AjouterRangee(TKvTreeNode *AParent, const QString &ACaption, const TNodeInfo &AInfo);
    // A node of the tree's fixed part: the one of the tree being made again at that place, if any.
    TKvTreeNode *AjouterFixe(TKvTreeNode *AParent, const QString &ACaption, const TNodeInfo &AInfo);
    void navResize();

    TKvTreeList *Fnav = nullptr;
    TKvTreeListSearchPanel *FRecherche = nullptr;
    QSplitter *FSplitter = nullptr;
    QWidget *FZonePage = nullptr;
    QVBoxLayout *FZonePageLayout = nullptr;
    QWidget *FGroupeBoutons = nullptr;
    QPushButton *FbtValider = nullptr, *FbtCancel = nullptr, *FbtDelete = nullptr;
    TBarManager *FBarManager = nullptr;
    TBar *FBar = nullptr;
    TBarPopupMenu *Fpopmenu = nullptr;
    TBarButton *FbtaddArt = nullptr, *FbtDelArt = nullptr, *FbtEditer = nullptr, *FbtExpand = nullptr,
               *FbtCollapse = nullptr, *FbtReset = nullptr, *FbtRefresh = nullptr;
    TKvTreeNode *FTresorTypes = nullptr; // the "Type" header of the treasury accounts

    QPointer<TFrBaseFiche> FActiveFrDialog;
    TKvTreeNode *FCurrentNode = nullptr;
    std::optional<TNodeInfo> FCurrentIdentite; // to find the current node again after a re-read
    std::optional<TNodeInfo> FNoeudMenu;       // the node the popup menu was opened on
    std::unique_ptr<TTextDragObject> FDrag;
    QSet<TBarButton *> FMenuAutorise;                           // the record items the user's group may run
    QList<QTreeWidgetItem *> *FRacinesEnConstruction = nullptr; // while the tree is built
    std::vector<TKvTreeNode *> FFixes;                          // the fixed nodes, in the order they are made
    std::vector<TKvTreeNode *> *FFixesRepris = nullptr;         // those of the tree being made again
    size_t FFixeSuivant = 0;
};

class TFoKvFicheParametres : public TFoBase {
public:
    explicit TFoKvFicheParametres(QWidget *aOwner = nullptr);
    ~TFoKvFicheParametres() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheParametres *FicheFrame() { return static_cast<TFrKvFicheParametres *>(GetFrame()); }

protected:
    void Loaded() override;
    void FormClose(TCloseAction &Action) override;
};
