#pragma once
// The rights frames of one rubric of the groups editor: they edit, in memory, the rights the
// edited group has on one category (or on every checked category of the rubric at once) through
// the group's access manager. TFrKvAcess shows the buttons of one main-window ribbon category;
// TFrKvAcessArticle adds the tabs of list, state and movement buttons and the five category
// rights; TFrKvAcessDocument the seven extra rights of documents; TFrKvAcessTresor the transfer
// between accounts. Nothing here touches the database: the editor saves the rights document.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/popup/TreeList.h"
#include "shell/AccessManager.h"
#include "shell/AccessRibbon.h"

#include <QtCore/QList>
#include <array>
#include <memory>

class QCheckBox;
class QPushButton;
class TLayoutGroup;
class TLayoutItem;

// The data a node of the rights tree carries (owned by the editor).
TNodeInfo *DonneesNoeudDroits(const TKvTreeNode *ANode);
void AttacherDonneesNoeudDroits(TKvTreeNode *ANode, TNodeInfo *AInfo);

class TAcessInfoParams : public TCustomInfoParams {
public:
    explicit TAcessInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;

    QList<TKvTreeNode *> *FSelectedNodes = nullptr; // the editor's list of checked categories
    TKvTreeNode *FFocusedNode = nullptr;
    TAccessManager *FaccManager = nullptr;
};

class TFrKvAcess : public TFrBaseFiche {
public:
    explicit TFrKvAcess(QWidget *aOwner);
    ~TFrKvAcess() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }

    // In slot order.
    virtual void CreerCasesBoutons();
    virtual void AfficherEtatBoutons(TTypeStringList AList);
    virtual void AjouterCasesRessource(TBarManRessources *ARes, TLayoutGroup *AGroup);
    virtual void CaseBoutonChange(QCheckBox *ABox);
    virtual void ShowAuto();

    TAcessInfoParams *InfoParams() const { return static_cast<TAcessInfoParams *>(FInfo.get()); }
    TAccessManager *AccessManager() const { return InfoParams()->FaccManager; }
    bool MultiSelection() const;

    // Empties a layout group from its last element to its first.
    void detruireGrpButoonsChild(TLayoutGroup *AGroup);
    // Detaches and frees the control of a layout item.
    static void detruireLayoutItem(TLayoutItem *AItem);

    TLayoutGroup *GrpButtons() const { return FGrpButtons; }
    TBarManRessources *Ressource(TTypeStringList AList) const { return Frub[AList].get(); }
    QPushButton *btActiveALL() const { return FbtActiveALL; }
    QPushButton *btDeactiveALL() const { return FbtDeactiveALL; }
    QPushButton *btDenyAllDelete() const { return FbtDenyAllDelete; }
    QPushButton *btReadonlyAll() const { return FbtReadonlyAll; }
    // The button box of a button of a resource, nullptr when none.
    QCheckBox *CaseBouton(TTypeStringList AList, int ACat, int AButton) const;

protected:
    // Whether the group lets the node see a button (no entry: yes).
    bool BoutonAutorise(const TKvTreeNode *ANode, TTypeStringList AList, const QString &AName) const;
    void ChangerBouton(TTypeStringList AList, const TNodeInfo *ANode, bool AChecked, int AButton, int ACat);
    // The nodes a change applies to: the selected nodes in multi-selection, else the focused one.
    QList<TKvTreeNode *> NoeudsCibles() const;
    // The nodes of the bulk buttons: the selected nodes when there are any, else the focused one.
    QList<TKvTreeNode *> NoeudsBoutonsGlobaux() const;
    void AppliquerGlobal(const std::function<void(const TNodeInfo *)> &AOperation);
    virtual TTypeStringList ListeDeCase(QCheckBox *ABox) const;

    std::array<std::unique_ptr<TBarManRessources>, TypeStringListCount> Frub;
    TLayoutGroup *FGrpBody = nullptr;
    TLayoutGroup *FGrpButtons = nullptr;
    TLayoutGroup *FGrpFooter = nullptr;
    QPushButton *FbtActiveALL = nullptr;
    QPushButton *FbtDeactiveALL = nullptr;
    QPushButton *FbtDenyAllDelete = nullptr;
    QPushButton *FbtReadonlyAll = nullptr;
    int FNomsCases = 0; // makes the names of the boxes and their rows unique
};

class TFrKvAcessArticle : public TFrKvAcess {
public:
    explicit TFrKvAcessArticle(QWidget *aOwner);

    void CreateFrame() override;
    void CreerCasesBoutons() override;
    void AfficherEtatBoutons(TTypeStringList AList) override;
    void ShowAuto() override;
    virtual void AfficherDroits();
    virtual void ActiverCases();

    // Every category rights box, gathered from the layout.
    const QList<QCheckBox *> &CheckBoxs() const { return FCheckBoxs; }
    QCheckBox *CaseDroit(int ATag) const;
    TLayoutGroup *GrpDroits() const { return FGrpDroits; }

protected:
    QCheckBox *AjouterCaseDroit(TLayoutGroup *AGroup, const char *AName, const QString &ACaption, int ATag);
    void CaseDroitChange(QCheckBox *ABox);
    void ChangerDroit(const TNodeInfo *ANode, int ATag, bool AChecked);
    TTypeStringList ListeDeCase(QCheckBox *ABox) const override;
    // Whether the shown nodes are closed periods.
    bool PeriodeCloturee() const;

    TLayoutGroup *FGrpDroits = nullptr;
    QList<QCheckBox *> FCheckBoxs;
};

class TFrKvAcessDocument : public TFrKvAcessArticle {
public:
    explicit TFrKvAcessDocument(QWidget *aOwner);
    void ActiverCases() override;
};

class TFrKvAcessTresor : public TFrKvAcessArticle {
public:
    explicit TFrKvAcessTresor(QWidget *aOwner);
};
