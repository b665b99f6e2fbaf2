#pragma once
// The chart of accounts settings page: every account of the dossier as a prefix tree on the left
// (an account under the account whose number begins it, an account without such a parent at the
// root), searchable by number or label, and the record of the focused account on the right.
// Accounts and sub-accounts are created here and their label, nature, parent, switches, marker
// and documentation edited; an account is never deleted and its number never changes once
// stored. Leaving a record saves it first; the tree is rebuilt only when an account appears or
// changes parent, and otherwise updated in place.

#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "framework/FrBaseFiche.h"
#include "platform/popup/TreeList.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class QPushButton;
class QTimer;
class TKvCheckBox;
class TKvComboBox;
class TKvMemo;
class TKvTextEdit;
class TKvTreeListSearchPanel;
class Tkv7DBPopupEditComptable;

// The tree of the page: the focus moves to another node only when the page lets it (the record
// being left is saved first), whether the user clicks or moves with the keys.
class TKvArbreComptes : public TKvTreeList {
public:
    using TKvTreeList::TKvTreeList;
    std::function<bool(TKvTreeNode *)> OnCanFocusNode;

protected:
    QModelIndex moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) override;
    void mousePressEvent(QMouseEvent *e) override;
};

class TFrKvFicheComptaCompte : public TFrBaseFiche {
public:
    // Columns of the tree.
    enum { ColNumero, ColLibelle, ColNature, ColEtat, ColId };

    explicit TFrKvFicheComptaCompte(QWidget *aOwner);
    ~TFrKvFicheComptaCompte() override;

    // The five natures as the list shows them; the stored letter is the first character.
    static const QStringList &Natures();

    TKvPgDataSet *GetDataSet() override { return &FCompte; }
    QString GetTitleNode() override { return QStringLiteral("Plan comptable"); }
    bool isEmpty() const override;
    bool SauverFiche() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // Handlers (public for the tests, which act as the user does).
    void btNouveauClick();
    void btSousCompteClick();
    void btDeplierClick();
    void btReplierClick();
    bool ArbreCanFocusNode(TKvTreeNode *ANode);
    void ArbreFocusedNodeChanged(TKvTreeNode *ANode);
    void TimerArbreTimer();
    // Moves the focus as a click on the node does: allowed only when the record is saved.
    bool FocaliserNoeud(TKvTreeNode *ANode);

    // The number of the focused node, empty when none.
    QString NumeroSelectionne() const;
    TKvTreeNode *Noeud(const QString &ANumero) const { return FNoeuds.value(ANumero); }

    TKvPgDataSet &Compte() { return FCompte; }
    TKvArbreComptes *Arbre() const { return FArbre; }
    TKvTreeListSearchPanel *Recherche() const { return FRecherche; }
    QTimer *TimerArbre() const { return FTimerArbre; }
    TKvTextEdit *Numero() const { return FNumero; }
    TKvTextEdit *Libelle() const { return FLibelle; }
    TKvComboBox *Nature() const { return FNature; }
    Tkv7DBPopupEditComptable *Parent() const { return FParent; }
    TKvMemo *Documentation() const { return FDocumentation; }
    TKvCheckBox *Actif() const { return FActif; }
    QPushButton *BtNouveau() const { return FBtNouveau; }
    QPushButton *BtSousCompte() const { return FBtSousCompte; }
    // How many times the tree was rebuilt (a label change must not rebuild it).
    int Reconstructions() const { return FReconstructions; }

    // Rebuilds the tree, keeping the expanded branches, and focuses the node of ANumero, else the
    // one of AId, else the first one.
    void ChargerArbre(const QString &ANumero, const TGUID &AId);

private:
    void Construire();
    // One node for a row of the tree's result, under the node of its parent when there is one.
    TKvTreeNode *AjouterNoeud(int ALigne, const QString &ANumero, const QString &AParent);
    void ChargerCompte(const TGUID &AId);
    void ActualiserNoeud(TKvTreeNode *ANode);
    bool ValiderSaisie(bool AReconstruireImmediat);
    void NouveauCompte(const QString &AParent);
    bool RienEnAttente() const;
    void CompteAfterInsert();
    void CompteBeforePost();
    void ComptenatureGetText(TField *Sender, QString &Text, bool DisplayText);
    void ComptenatureSetText(TField *Sender, const QString &Text);
    void BrancherChamps();

    TKvPgDataSet FCompte;
    TDataSource FSrc;
    TKvArbreComptes *FArbre = nullptr;
    TKvTreeListSearchPanel *FRecherche = nullptr;
    QHash<QString, TKvTreeNode *> FNoeuds; // nodes belong to the tree
    QList<TKvTreeNode *> FRacines;         // roots of a tree being built, added at its end
    std::unique_ptr<TKvPgSql> FArbreLu;    // the rows the nodes show, kept while they live
    bool FChargement = false;
    QString FParentCharge;
    QString FNumeroCible;
    bool FNouveau = false;              // the record is an account not stored yet
    QString FNumeroPoste, FParentPoste; // number and parent as the last post left them
    QTimer *FTimerArbre = nullptr;
    int FReconstructions = 0;

    TKvTextEdit *FNumero = nullptr;
    TKvTextEdit *FLibelle = nullptr;
    TKvComboBox *FNature = nullptr;
    Tkv7DBPopupEditComptable *FParent = nullptr;
    TKvCheckBox *FActif = nullptr;
    TKvCheckBox *FAuxiliaire = nullptr;
    TKvCheckBox *FLettrable = nullptr;
    TKvCheckBox *FRapprochable = nullptr;
    TKvCheckBox *FAnalytique = nullptr;
    TKvTextEdit *FFlag = nullptr;
    TKvMemo *FDocumentation = nullptr;
    QPushButton *FBtNouveau = nullptr;
    QPushButton *FBtSousCompte = nullptr;
    QPushButton *FBtDeplier = nullptr;
    QPushButton *FBtReplier = nullptr;
};
