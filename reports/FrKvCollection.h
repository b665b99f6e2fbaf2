#pragma once
// The frame under every manager and picker of stored models: the models of one family as a tree
// of applications, classes and models with check boxes, the editors of the focused model (title,
// key, file, document category, parameters), the commands on the ticked models (add from files,
// edit or run, delete, store or remove the content, copy or move the content to files, change
// their folder, re-read the parameters, tick all or none) and dragging models between classes
// and classes between applications. Every pending edit of the focused model is saved before the
// focus leaves it, before a command that needs it, a drag, the validation and the closing.

#include "framework/FrBaseFiche.h"
#include "platform/popup/TreeList.h"
#include "reports/DataScript.h"

#include <memory>
#include <vector>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TGridTableView;
class TFrKvCollectionParams;

class TFrKvCollection : public TFrBaseFiche {
public:
    explicit TFrKvCollection(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    ~TFrKvCollection() override;

    // The family's operations, overridden by the managers.
    // One new object of the family's class (every node of the tree is one).
    virtual std::unique_ptr<TDataScript> GetDataScriptClass() const;
    // Whether the document-category editor may show.
    virtual bool AvecCatFacture() const { return true; }
    virtual void AfficherParametres(TDataScript &AModele);
    virtual void LireParametres(TDataScript &AModele);
    virtual void AfficherModele(TDataScript &AModele);
    virtual void LireEditeurs(TDataScript &AModele);
    // Opens or runs the focused model (nothing here).
    virtual void EditerModele() {}

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    // Reloads the tree.
    void Refresh();
    // The first node, in the tree's order, whose model has that id; null for an empty id.
    TKvTreeNode *Locate(const TGUID &AId) const;
    // Saves the focused model's pending edits; true when nothing needed saving or it was saved.
    bool EnregistrerCourant();
    // Makes the manager a read-only picker.
    void ModeChoix();
    bool EnModeChoix() const { return FModeChoix; }
    // A node for a new model under the focused class, expanded; null when no class is focused.
    // The tree takes the model.
    TKvTreeNode *AjouterNoeudModele(std::unique_ptr<TDataScript> AModele);
    TDataScript *ModeleCourant() const;
    TKvTreeNode *NoeudClasse() const;
    // The models a command applies to: the ticked ones (class by class, each class's from last
    // to first), else the focused one; only models already saved.
    std::vector<TDataScript *> ItemsCibles() const;
    int GetCheckedCount() const;
    static TDataScript *ModeleDe(const TKvTreeNode *ANode);

    // The commands of the Actions menu.
    void AjouterDepuisFichiers();
    void EditerCourant();
    void SupprimerModeles();
    void CopierFichierDansBase();
    void RetirerContenuBase();
    void CopierVersDossier(bool ADeplacer);
    void ChangerDossier();
    void ActualiserParametres();
    void ToutSelectionner(bool ACocher);

    // Components.
    TKvTreeList *TreeData() const { return FTreeData; }
    QLineEdit *edFiltre() const { return FedFiltre; }
    QWidget *GrpInfoRap() const { return FGrpInfoRap; }
    QComboBox *DataTitre() const { return FDataTitre; }
    QLineEdit *DataCle() const { return FDataCle; }
    QPushButton *btNouvelleCle() const { return FbtNouvelleCle; }
    QLineEdit *DataFichier() const { return FDataFichier; }
    QPushButton *btFichier() const { return FbtFichier; }
    QPushButton *btParametres() const { return FbtParametres; }
    QComboBox *CBCatFacture() const { return FCBCatFacture; }
    QWidget *ItmCatDoc() const { return FItmCatDoc; }
    QGroupBox *GrpFichier() const { return FGrpFichier; }
    QLabel *Lbrep() const { return FLbrep; }
    QLabel *LbBdd() const { return FLbBdd; }
    QPlainTextEdit *Description() const { return FDescription; }
    TGridTableView *Table() const { return FTable; }
    QMenu *PopupActions() const { return FPopupActions; }
    QAction *Action(int AIndex) const { return FActions.at(size_t(AIndex)); }
    QPushButton *btAjouter() const { return FbtAjouter; }
    QPushButton *btEditer() const { return FbtEditer; }
    QPushButton *btSupprimer() const { return FbtSupprimer; }
    QToolButton *btActions() const { return FbtActions; }
    int Count() const { return FCount; }
    TDataScript *DragData() const { return FDragData; }
    // The enabled state of the menu's items, as when it opens.
    virtual void ActualiserMenu();

    // The form of the model's editors (title, key, file...) and the row of the file editor, after
    // which the families insert their own editors; raises an internal error without them.
    QFormLayout *FormeEditeurs() const;
    int LigneFichier() const;

    // Columns of the parameters grid.
    enum { colCODE, colPARAM, colTYPEX, colTITRE, colVALEUR, colINDEX };
    // The class of document print models.
    static TGUID ClasseModelesDocuments();

protected:
    // The file dialogs; tests answer in their place. Several files to add, starting in a folder.
    virtual bool ChoisirFichiersModeles(const QString &ADossier, QStringList &AFichiers);
    // One file to open, or the destination of a copy (the user confirms replacing it).
    virtual bool ChoisirFichierModele(QString &AChemin);
    virtual bool ChoisirFichierDestination(QString &AChemin);
    // A folder, under a title.
    virtual bool ChoisirDossierModeles(const QString &ATitre, QString &ADossier);

    void RemplissageTree();
    void AppliquerFiltre();
    void ActualiserLegende();
    void ActualiserNoeud(TKvTreeNode *ANode);
    void AfficherEtiquettesFichier(const TDataScript &AModele);
    void TreeDataFocusedNodeChanged(TKvTreeNode *ANode, TKvTreeNode *APrecedent);
    QString TitreClasseMinuscules() const;

    bool FChargement = false;
    int FCount = 0;
    TDataScript *FDragData = nullptr;
    THistoriqueParams FHistorique;

private:
    void CreerComposants();
    void ChargerCategories();
    TKvTreeNode *AjouterNoeud(TKvTreeNode *AParent, std::unique_ptr<TDataScript> AObjet);
    void ViderTree();
    void CleModifiee();
    void FichierModifie();
    void RelireParametresFichier();
    void ParamModifie(TGridColumn *AColumn, int ARecord);
    void EntreeGrille(bool AEntree);
    void MarquerModifie();
    bool DebutGlisser(TKvTreeNode *ANode);
    bool AccepterCible(TKvTreeNode *ACible) const;
    void Deposer(TKvTreeNode *ACible);
    template <class F> void Commande(F AProc);

    TKvTreeList *FTreeData = nullptr;
    QLineEdit *FedFiltre = nullptr;
    QWidget *FGrpInfoRap = nullptr;
    QComboBox *FDataTitre = nullptr;
    QLineEdit *FDataCle = nullptr;
    QPushButton *FbtNouvelleCle = nullptr;
    QLineEdit *FDataFichier = nullptr;
    QPushButton *FbtFichier = nullptr;
    QPushButton *FbtParametres = nullptr;
    QComboBox *FCBCatFacture = nullptr;
    QWidget *FItmCatDoc = nullptr;
    QGroupBox *FGrpFichier = nullptr;
    QLabel *FLbrep = nullptr;
    QLabel *FLbBdd = nullptr;
    QWidget *FItmDescription = nullptr;
    QPlainTextEdit *FDescription = nullptr;
    TGridTableView *FTable = nullptr;
    TFrKvCollectionParams *FParams = nullptr;
    QMenu *FPopupActions = nullptr;
    std::vector<QAction *> FActions;
    QPushButton *FbtAjouter = nullptr;
    QPushButton *FbtEditer = nullptr;
    QPushButton *FbtSupprimer = nullptr;
    QToolButton *FbtActions = nullptr;
    // The node whose model the editors show.
    TKvTreeNode *FNoeudAffiche = nullptr;
    std::vector<std::unique_ptr<TDataScript>> FObjets;
    bool FModeChoix = false;
    bool FDansGrille = false;
    bool FRetourFocus = false;
};
