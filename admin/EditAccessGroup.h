#pragma once
// "Edition des groupes d'accéss utilisateurs": the user groups of the dossier (the administrator
// groups are never listed) with, for the focused group, its record in usergroups (name and global
// controls) and its rights document edited through a tree of every rubric with its categories
// read from the dossier, and the list of the software's actions. The right side shows the rights
// frame of the chosen node, or the actions with one check box each.

#include "admin/FrKvAcess.h"
#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

#include <QtCore/QHash>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class TGridDataSetSource;
class TGridTableView;
class TKvCheckBox;
class TKvComboBox;
class TKvDateEdit;
class TKvSpinEdit;
class TKvTextEdit;
class TKvTreeListSearchPanel;
class TLayoutGroup;
class TLayoutItem;
class TVelmorDefinitionAction;

class TFrKvEditAccess : public TFrBaseFiche {
public:
    static constexpr int WM_AFFICHER_NOEUD = 0x8006;
    static constexpr int WM_APPLIQUER_COCHES = 0x8007;

    explicit TFrKvEditAccess(QWidget *aOwner);
    ~TFrKvEditAccess() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    bool SupprimerFiche() override;
    void BoutonCancel(TCloseAction &Action) override;
    bool Getreadonly() override { return false; }
    int VersionDisposition() const override { return 1; }
    TKvPgDataSet *GetDataSet() override { return &Fgroupes; }
    void EditeurModifie(QObject *Sender) override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;

    void CanSaveChange();
    bool SauverSiModifie() { return SauverSiModifie(nullptr); }
    // The same, the failure's message put in AEchec instead of shown when AEchec is given.
    bool SauverSiModifie(QString *AEchec);
    void AddGroupe();
    void ImporterGroupe();
    void ShowActions();
    void ShowRubrique(TKvTreeNode *ANode);
    QString TitreNoeud(TKvTreeNode *ANode) const;
    void RafraichirDroits();
    // Builds the rights tree again from the dossier's categories.
    void ConstruireArbreDroits();

    // The label of the group of an action in the actions list.
    static QString GroupeAction(const TVelmorDefinitionAction &ADef);
    static QString GroupeAction(const QString &AId, const QString &ACategorie);
    // The restriction state a node is painted with: 0 none, 1 main menu or actions, 2 others.
    int EtatRestriction(TKvTreeNode *ANode) const;

    // Handlers.
    void navFocusedNodeChanged(TKvTreeNode *ANode);
    void navNodeCheckChanged(TKvTreeNode *ANode);
    void btSelectAllClick();
    void btUnselectAllClick();
    void btReadonlyAllClick();
    void btDenyAllDeleteClick();
    void btLoadFromjsonClick();
    void btSaveJsonClick();
    void btAccueilGroupeClick();
    void ArtdepotPropertiesSelectRecord();

    // Components and state.
    TKvPgDataSet &groupes() { return Fgroupes; }
    TDataSource *SourceGroupes() { return &FSrc; }
    TKvTreeList *nav() const { return Fnav; }
    TKvTreeListSearchPanel *Recherche() const { return FRecherche; }
    TAccessManager *AccessManager() const { return FAccessManager.get(); }
    TKvTreeNode *NodeRub(TCompoType AKind) const { return FNodeRub[AKind]; }
    TKvTreeNode *NodeActions() const { return FNodeActions; }
    TKvTreeNode *FocusedNode() const { return FFocusedNode; }
    const QList<TKvTreeNode *> &RubNodesCheckeds(TCompoType AKind) const { return FRubNodesCheckeds[AKind]; }
    int CurrentCompoType() const { return FCurrentCompoType; }
    const TGUID &CurrentGroupId() const { return FCurrentGroupId; }
    TFrKvAcess *FrameDroits() const;
    TKvTreeList *ListeActions() const;
    TLayoutGroup *GrpDetail() const { return FGrpDetail; }
    TKvTextEdit *Nom() const { return FNom; }
    TKvComboBox *Artdepot() const { return FArtdepot; }
    QPushButton *Bouton(const QString &AName) const;
    // A node of a rubric by its caption or, for a category, its stored name (depth first); nullptr
    // when none.
    TKvTreeNode *Noeud(TCompoType AKind, const QString &ACaption) const;

private:
    void Construire();
    TKvTreeNode *AjouterNoeud(TKvTreeNode *AParent, const QString &ACaption, TCompoType AKind);
    void AjouterCategories(TKvTreeNode *AParent, TCompoType AKind, const QString &ASql,
                           const QVariant &AParam);
    void AjouterGroupes(TCompoType AKind, const QString &ASqlGroupes, const QString &ASqlDetail,
                        const std::function<QString(const QVariant &, const QString &)> &ALibelle);
    void AfficherNoeud();
    void AppliquerCoches(TKvTreeNode *ARubrique);
    void LibererDetail();
    TKvTreeNode *RubriqueDe(TKvTreeNode *ANode) const;
    void ActionCocheChange(TKvTreeNode *ANode);
    bool ConfirmerTout();
    void SetAcessTous(TAllSetAccess ASetAcc);
    void AppliquerATous(TAllSetAccess ASetAcc, bool AInterdireActions);
    void navCustomDrawDataCell(TKvTreeNode *ANode, QStyleOptionViewItem &AOption);
    void groupesAfterInsert();

    TKvPgDataSet Fgroupes;
    TDataSource FSrc;
    std::unique_ptr<TAccessManager> FAccessManager;
    TGUID FCurrentGroupId;
    std::array<TKvTreeNode *, CompoTypeCount> FNodeRub{};
    TKvTreeNode *FNodeActions = nullptr;
    std::array<QList<TKvTreeNode *>, CompoTypeCount> FRubNodesCheckeds;
    std::vector<std::unique_ptr<TNodeInfo>> FNodeInfos;
    int FNodeCounter = 1000;
    std::array<QHash<QString, int>, CompoTypeCount> FCodesCategories; // uid -> number, per rubric
    int FCurrentCompoType = 255;
    TKvTreeNode *FFocusedNode = nullptr;
    bool FWMStartCheck = false;
    bool FTouche = false; // the user changed the row being inserted

    TKvTreeList *Fnav = nullptr;
    TKvTreeListSearchPanel *FRecherche = nullptr;
    TLayoutGroup *FGrpDetail = nullptr;
    TLayoutItem *FItmDetail = nullptr;
    TKvTextEdit *FNom = nullptr;
    TKvComboBox *FArtdepot = nullptr;
};

class TFoKvEditAccessGroup : public TFoBase {
public:
    explicit TFoKvEditAccessGroup(QWidget *aOwner = nullptr);
    ~TFoKvEditAccessGroup() override;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;

    TFrKvEditAccess *Editeur() { return static_cast<TFrKvEditAccess *>(GetFrame()); }
    TGridTableView *Grille() const { return FGrille; }

protected:
    void Loaded() override;

private:
    TGridTableView *FGrille = nullptr;
    std::unique_ptr<TGridDataSetSource> FSource;
};
