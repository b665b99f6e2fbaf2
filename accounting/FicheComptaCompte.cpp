/*
 * Shows the chart of accounts as a tree beside a form bound to one row of comptacomptes, and lets
 * the user create and edit accounts. Each move to another node first goes through ValiderSaisie,
 * which saves the pending record or refuses the move; the accepted node is then loaded into the
 * form. CompteBeforePost checks the record and leaves the posted number and parent for
 * ValiderSaisie, which uses them to choose between refreshing one node and rebuilding the tree.
 * FChargement silences the tree's events during a rebuild, so callers load the record themselves
 * when they need it.
 */
#include "accounting/FicheComptaCompte.h"

#include "accounting/HintComptes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/ComboTexteChamp.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeListSearch.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include <array>

// ---------------------------------------------------------------------------------------------
// The tree

QModelIndex TKvArbreComptes::moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) {
    // The base class only works out where the key would lead; nothing has moved yet. Returning the
    // current index on a refusal makes the key press a move to the same place. The item is taken
    // from column 0 whatever column the cursor is in.
    const QModelIndex cible = TKvTreeList::moveCursor(ACursorAction, AModifiers);
    if (cible.isValid() && cible != currentIndex() && OnCanFocusNode &&
        !OnCanFocusNode(itemFromIndex(cible.siblingAtColumn(0))))
        return currentIndex();
    return cible;
}

// The refusal has to come before the base class sees the press, because that is where the
// selection changes. Presses on the expand button, on the current node, on empty space or with
// another mouse button skip the question.
void TKvArbreComptes::mousePressEvent(QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    TKvTreeNode *node = NodeAt(p);
    if (e->button() == Qt::LeftButton && node && node != currentItem() &&
        HitAt(p) != TKvTreeHit::ExpandButton && OnCanFocusNode && !OnCanFocusNode(node)) {
        // Accepting the event without passing it on leaves focus and selection exactly as they
        // were.
        e->accept();
        return;
    }
    TKvTreeList::mousePressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Construction

namespace {

// Ordering by number places a parent before its sub-accounts, since a prefix sorts ahead of the
// longer number ("51" before "512"). AjouterNoeud relies on this to find the parent already built.
// The column order must match the Lu enum of TComptaNoeudArbre.
const char *const SqlArbreComptes =
    "SELECT id, cpnumero, libcompte, nature, actif, parentcp FROM comptacomptes "
    "ORDER BY cpnumero";

// Clears a flag when the block ends, normally or by an exception.
class TComptaDrapeauTemporaire {
public:
    explicit TComptaDrapeauTemporaire(bool &ADrapeau) : FDrapeau(ADrapeau) { FDrapeau = true; }
    // The flag goes to false, not back to its earlier value, so two nested guards on one flag
    // would release it at the end of the inner block.
    ~TComptaDrapeauTemporaire() { FDrapeau = false; }
    // A copy would clear the flag a second time, at the end of its own life.
    TComptaDrapeauTemporaire(const TComptaDrapeauTemporaire &) = delete;
    TComptaDrapeauTemporaire &operator=(const TComptaDrapeauTemporaire &) = delete;

private:
    bool &FDrapeau;
};

// An active account gives an empty text, so only the inactive ones stand out in the column.
QString EtatCompte(bool AActif) {
    return AActif ? QString() : QStringLiteral("Inactif");
}

// A node of the chart. It keeps its number (the key of the tree) and reads its other columns on
// demand from the result the tree was built from, which the page keeps while the tree lives: a
// chart of tens of thousands of accounts is built without a text per cell, and only the rows
// painted are ever decoded. A text written by the page replaces the read one and tells the view.
class TComptaNoeudArbre final : public QTreeWidgetItem {
public:
    // Columns of the tree's statement.
    enum { LuId, LuNumero, LuLibelle, LuNature, LuActif, LuParent };

    // The result is borrowed, not owned: it must outlive the node, and ALigne must stay a valid
    // row of it.
    TComptaNoeudArbre(const TKvPgSql *ALu, int ALigne, const QString &ANumero)
        : QTreeWidgetItem(UserType), FLu(ALu), FLigne(ALigne), FNumero(ANumero) {}

    QVariant data(int AColonne, int ARole) const override {
        // Only the display and edit texts are served here. Other roles, such as colours or size
        // hints, and columns outside the tree's own stay with the standard item.
        if ((ARole != Qt::DisplayRole && ARole != Qt::EditRole) || AColonne < 0 ||
            AColonne > TFrKvFicheComptaCompte::ColId)
            return QTreeWidgetItem::data(AColonne, ARole);
        if (AColonne == TFrKvFicheComptaCompte::ColNumero)
            return FNumero;
        // A text written after the build wins over the one in the result, which still holds the
        // values of the last read.
        if (FFixes & (1u << AColonne))
            return FTextes[size_t(AColonne - 1)];
        switch (AColonne) {
        case TFrKvFicheComptaCompte::ColLibelle:
            return FLu->AsString(LuLibelle, FLigne);
        case TFrKvFicheComptaCompte::ColNature:
            return FLu->AsString(LuNature, FLigne);
        case TFrKvFicheComptaCompte::ColEtat:
            // A null actif counts as active, so such an account is not marked "Inactif".
            return EtatCompte(FLu->AsIsNull(LuActif, FLigne) || FLu->AsBoolean(LuActif, FLigne));
        default:
            return GUIDToString(FLu->AsUuid(LuId, FLigne));
        }
    }
    // Writes never reach the database or the shared result; they only change what this node shows.
    void setData(int AColonne, int ARole, const QVariant &AValeur) override {
        if ((ARole != Qt::DisplayRole && ARole != Qt::EditRole) || AColonne < 0 ||
            AColonne > TFrKvFicheComptaCompte::ColId) {
            QTreeWidgetItem::setData(AColonne, ARole, AValeur);
            return;
        }
        const QString texte = AValeur.toString();
        // An unchanged text stops here, which spares the view a repaint and leaves the column
        // reading from the result.
        if (data(AColonne, ARole).toString() == texte)
            return;
        if (AColonne == TFrKvFicheComptaCompte::ColNumero) {
            FNumero = texte;
        } else {
            // The number has its own member, so the other columns are shifted down by one: writing
            // column 2 sets bit value 4 and fills slot 1 of FTextes.
            FFixes |= 1u << AColonne;
            FTextes[size_t(AColonne - 1)] = texte;
        }
        // The overridden setter bypasses the base class, so the view has to be told explicitly
        // that the text changed.
        emitDataChanged();
    }

private:
    const TKvPgSql *FLu;
    int FLigne;
    QString FNumero;
    unsigned FFixes = 0;            // columns whose text was written (bit per column)
    std::array<QString, 4> FTextes; // label, nature, state, id once written
};

} // namespace

// The first letter of each item is the code stored in the nature column. The get and set handlers
// of that field both depend on this, so a new item needs a distinct first letter.
const QStringList &TFrKvFicheComptaCompte::Natures() {
    static const QStringList natures{QStringLiteral("A - Actif"), QStringLiteral("P - Passif"),
                                     QStringLiteral("C - Charges"), QStringLiteral("R - Produits"),
                                     QStringLiteral("T - Tiers")};
    return natures;
}

TFrKvFicheComptaCompte::TFrKvFicheComptaCompte(QWidget *aOwner) : TFrBaseFiche(aOwner), FSrc(&FCompte) {
    FCompte.SetName(QStringLiteral("Compte"));
    FCompte.SetKeyFieldName(QStringLiteral("id"));
    FCompte.SetSQL(QStringLiteral(
        "SELECT id, cpnumero, classe, libcompte, nature, parentcp, actif,\r\n       estauxiliaire, "
        "estlettrable, "
        "estrapprochable, estanalytique, flag, documentation\r\nFROM comptacomptes WHERE id = :id"));
    // RETURNING hands back the id of the new row. A null estanalytique is stored as FALSE, and a
    // documentation made only of spaces is stored as NULL.
    FCompte.SetSQLInsert(QStringLiteral(
        "INSERT INTO comptacomptes (iduser_id, cpnumero, classe, libcompte, nature, parentcp, actif,\r\n"
        "  estauxiliaire, estlettrable, estrapprochable, estanalytique, flag, documentation)\r\n"
        "VALUES (public.get_current_user_id(), :cpnumero, :classe, :libcompte, :nature, :parentcp, "
        ":actif,\r\n"
        "  :estauxiliaire, :estlettrable, :estrapprochable, COALESCE(:estanalytique, FALSE), :flag,\r\n"
        "  NULLIF(btrim(CAST(:documentation AS text)), ''))\r\nRETURNING id"));
    // Neither cpnumero nor classe is in the update: the number of an existing account is fixed,
    // which is why its editor is read-only outside of creation.
    FCompte.SetSQLUpdate(QStringLiteral(
        "UPDATE comptacomptes SET libcompte = :libcompte, nature = :nature, parentcp = :parentcp, actif = "
        ":actif,\r\n"
        "  estauxiliaire = :estauxiliaire, estlettrable = :estlettrable, estrapprochable = "
        ":estrapprochable,\r\n"
        "  estanalytique = COALESCE(:estanalytique, FALSE), flag = :flag,\r\n"
        "  documentation = NULLIF(btrim(CAST(:documentation AS text)), '')\r\nWHERE id = :id"));
    FCompte.AfterInsert = [this](TDataSet *) { CompteAfterInsert(); };
    // An exception thrown by the checks stops the post, so nothing is written for an invalid
    // record.
    FCompte.BeforePost = [this](TDataSet *) { CompteBeforePost(); };

    FTimerArbre = new QTimer(this);
    FTimerArbre->setObjectName(QStringLiteral("TimerArbre"));
    // One millisecond is enough to let the current event finish. A rebuild deletes all the nodes,
    // and doing it while the tree is still moving its focus would destroy the node it is moving
    // to.
    FTimerArbre->setInterval(1);
    FTimerArbre->setSingleShot(true);
    connect(FTimerArbre, &QTimer::timeout, this, [this] {
        // Exceptions are caught in each slot and shown, because Qt does not support letting them
        // travel through its event dispatch.
        try {
            TimerArbreTimer();
        } catch (const std::exception &e) {
            ShowError(e, QStringLiteral("TFrKvFicheComptaCompte.TimerArbreTimer"));
        }
    });
    Construire();
}

TFrKvFicheComptaCompte::~TFrKvFicheComptaCompte() {
    // A rebuild still waiting must not fire on a page being destroyed.
    FTimerArbre->stop();
    // Clearing the tree changes its current item, and that signal would otherwise try to load a
    // record.
    FChargement = true; // the tree's events do nothing while it goes
    FArbre->Clear();    // before the result its nodes read from
}

void TFrKvFicheComptaCompte::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldHorizontal);

    TLayoutGroup *gauche = root->AddGroup(QStringLiteral("grpArbre"), QStringLiteral("Plan comptable"));
    gauche->SetAlignVert(avClient);
    gauche->SetAlignHorz(ahClient);
    TLayoutGroup *boutons = gauche->AddLigne(QStringLiteral("grpBoutons"));
    auto bouton = [&](const char *ANom, const char *ATexte, const char *AHint) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(AHint));
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        return b;
    };
    FBtNouveau = bouton("btNouveau", "Nouveau compte", "Créer un nouveau compte dans le plan comptable SCF");
    FBtSousCompte = bouton("btSousCompte", "Nouveau sous-compte",
                           "Créer un sous-compte rattaché au compte actuellement sélectionné");
    FBtDeplier = bouton("btDeplier", "Tout déplier", "Déplier toutes les branches du plan comptable");
    FBtReplier = bouton("btReplier", "Tout replier", "Replier toutes les branches du plan comptable");
    // Every button goes through this one wrapper, so a handler can throw freely and the error is
    // shown to the user.
    auto action = [this](QPushButton *b, void (TFrKvFicheComptaCompte::*AHandler)()) {
        connect(b, &QPushButton::clicked, this, [this, AHandler] {
            try {
                (this->*AHandler)();
            } catch (const std::exception &e) {
                ShowError(e, QStringLiteral("TFrKvFicheComptaCompte"));
            }
        });
    };
    action(FBtNouveau, &TFrKvFicheComptaCompte::btNouveauClick);
    action(FBtSousCompte, &TFrKvFicheComptaCompte::btSousCompteClick);
    action(FBtDeplier, &TFrKvFicheComptaCompte::btDeplierClick);
    action(FBtReplier, &TFrKvFicheComptaCompte::btReplierClick);

    FArbre = new TKvArbreComptes;
    FArbre->setObjectName(QStringLiteral("Arbre"));
    FArbre->AddColumn(QStringLiteral("Numéro"), 130);
    FArbre->AddColumn(QStringLiteral("Libellé"), 330);
    FArbre->AddColumn(QStringLiteral("Nature"), 60);
    FArbre->AddColumn(QStringLiteral("État"), 70);
    FArbre->AddColumn(QStringLiteral("Identifiant"), 0);
    // The id stays in the tree as a hidden column: the page reads it back from the focused node to
    // know which record to load.
    FArbre->setColumnHidden(ColId, true);
    FArbre->header()->setStretchLastSection(false);
    FArbre->setMinimumWidth(470);
    // Horizontal lines between the rows; a rule for the items takes their whole painting, the
    // focused row's colours included.
    FArbre->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight); }"
                                         "QTreeView::item:selected { background: palette(highlight);"
                                         " color: palette(highlighted-text); }"));
    FRecherche = new TKvTreeListSearchPanel(FArbre, {ColNumero, ColLibelle});
    FRecherche->SetInvite(QStringLiteral("Rechercher un numéro ou un libellé…"));
    gauche->AddItem(QStringLiteral("itmRecherche"), FRecherche)->SetShowCaption(false);
    TLayoutItem *itmArbre = gauche->AddItem(QStringLiteral("itmArbre"), FArbre);
    itmArbre->SetShowCaption(false);
    itmArbre->SetAlignVert(avClient);
    BrancherHintArbreComptes(FArbre, ColNumero);
    // An error during the check counts as a refusal, so the focus stays on the account whose entry
    // could not be handled.
    FArbre->OnCanFocusNode = [this](TKvTreeNode *n) {
        try {
            return ArbreCanFocusNode(n);
        } catch (const std::exception &e) {
            ShowError(e, QStringLiteral("TFrKvFicheComptaCompte.ArbreCanFocusNode"));
            return false;
        }
    };
    // This fires after the move, once OnCanFocusNode has agreed; by then the former record is
    // saved or dropped and can be replaced.
    connect(FArbre, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *n, QTreeWidgetItem *) {
        try {
            ArbreFocusedNodeChanged(n);
        } catch (const std::exception &e) {
            ShowError(e, QStringLiteral("TFrKvFicheComptaCompte.ArbreFocusedNodeChanged"));
        }
    });

    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpCompte"), QStringLiteral("Compte"));
    fiche->SetAlignVert(avClient);
    // The field name serves as object name and as binding, so it must match a column of the
    // record's SELECT exactly. A length of 0 or less sets no limit.
    auto texte = [&](const char *AChamp, const char *ACaption, int ALongueur) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(AChamp));
        if (ALongueur > 0)
            e->setMaxLength(ALongueur);
        e->SetDataBinding(&FSrc, QLatin1String(AChamp));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), e, QString::fromUtf8(ACaption));
        return e;
    };
    FNumero = texte("cpnumero", "Numéro de compte", 20);
    FLibelle = texte("libcompte", "Libellé", 512);
    FNature = new TKvComboTexteChamp;
    FNature->setObjectName(QStringLiteral("nature"));
    // The items are the full texts, while the field holds one letter; ComptenatureGetText and
    // ComptenatureSetText convert between the two.
    for (const QString &n : Natures())
        FNature->AddItem(n);
    FNature->SetDataBinding(&FSrc, QStringLiteral("nature"));
    fiche->AddItem(QStringLiteral("itmnature"), FNature, QStringLiteral("Nature"));
    FParent = new Tkv7DBPopupEditComptable;
    FParent->setObjectName(QStringLiteral("parentcp"));
    FParent->setMaxLength(20);
    FParent->SetDataBinding(&FSrc, QStringLiteral("parentcp"));
    fiche->AddItem(QStringLiteral("itmparentcp"), FParent, QStringLiteral("Compte parent"));
    auto coche = [&](const char *AChamp, const char *ATexte) {
        auto *c = new TKvCheckBox;
        c->setObjectName(QLatin1String(AChamp));
        c->setText(QString::fromUtf8(ATexte));
        c->SetDataBinding(&FSrc, QLatin1String(AChamp));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), c)->SetShowCaption(false);
        return c;
    };
    FActif = coche("actif", "Compte actif");
    FAuxiliaire = coche("estauxiliaire", "Compte auxiliaire");
    FLettrable = coche("estlettrable", "Compte lettrable");
    FRapprochable = coche("estrapprochable", "Compte rapprochable");
    FAnalytique = coche("estanalytique", "Suivi analytique");
    FAnalytique->setToolTip(
        QStringLiteral("Active le suivi et la ventilation en comptabilité analytique pour ce compte"));
    FFlag = texte("flag", "Repère", 20);
    FDocumentation = new TKvMemo;
    FDocumentation->setObjectName(QStringLiteral("documentation"));
    FDocumentation->SetDataBinding(&FSrc, QStringLiteral("documentation"));
    // The caption above the text, which takes the width of the record.
    TLayoutGroup *grpDoc =
        fiche->AddGroup(QStringLiteral("grpDocumentation"),
                        QStringLiteral("Documentation (affichée en info-bulle sur le numéro du compte)"));
    grpDoc->SetAlignVert(avClient);
    TLayoutItem *itmDoc = grpDoc->AddItem(QStringLiteral("itmdocumentation"), FDocumentation);
    itmDoc->SetShowCaption(false);
    itmDoc->SetAlignVert(avClient);
}

void TFrKvFicheComptaCompte::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The record and the parent picker both need their database before Actualiser, which reads the
    // tree and opens the record.
    FCompte.SetDatabase(GetFactDatabase());
    FParent->Properties().SetDatabase(GetFactDatabase());
    Actualiser();
}

// Called after each opening of FCompte, to attach the conversions to the fields of the open
// dataset. The combo is rebound last, with both handlers in place.
void TFrKvFicheComptaCompte::BrancherChamps() {
    TField *nature = FCompte.FieldByName(QStringLiteral("nature"));
    nature->OnGetText = [this](TField *f, QString &t, bool d) { ComptenatureGetText(f, t, d); };
    nature->OnSetText = [this](TField *f, const QString &t) { ComptenatureSetText(f, t); };
    FNature->RefreshBinding();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrKvFicheComptaCompte::Actualiser(const TGUID &AId) {
    // Without an id from the caller, the account asked for in the page's parameters is the one to
    // show.
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    ChargerArbre(QString(), id);
    // The rebuild focuses a node with the tree's events silenced, so the record has to be loaded
    // here. An empty chart has no node to focus and opens directly on a new account.
    if (TKvTreeNode *n = FArbre->FocusedNode())
        ChargerCompte(TextToGuid(n->text(ColId)));
    else
        NouveauCompte(QString());
}

TKvTreeNode *TFrKvFicheComptaCompte::AjouterNoeud(int ALigne, const QString &ANumero,
                                                  const QString &AParent) {
    // A parent number that is empty or not yet in the map gives null, and the account then becomes
    // a root instead of being lost.
    TKvTreeNode *parent = AParent.isEmpty() ? nullptr : FNoeuds.value(AParent);
    auto *node = new TComptaNoeudArbre(FArbreLu.get(), ALigne, ANumero);
    if (parent)
        parent->addChild(node);
    else
        FRacines.append(node);
    // The map indexes the nodes by account number, for finding parents, restoring the expanded
    // branches and choosing the focus.
    FNoeuds.insert(ANumero, node);
    return node;
}

void TFrKvFicheComptaCompte::ChargerArbre(const QString &ANumero, const TGUID &AId) {
    // From here to the end of the method, moves in the tree neither save nor load a record.
    const TComptaDrapeauTemporaire chargement(FChargement);
    ++FReconstructions;
    // The open branches are remembered by number, as the nodes themselves are about to be deleted.
    QSet<QString> deplies;
    for (auto it = FNoeuds.cbegin(); it != FNoeuds.cend(); ++it)
        if (it.value()->isExpanded())
            deplies.insert(it.key());
    // The map is emptied before the tree, so it never holds pointers to deleted nodes.
    FNoeuds.clear();
    FArbre->BeginUpdate();
    FRacines.clear();
    try {
        // The old nodes read from FArbreLu, so they must be destroyed before that result is
        // replaced.
        FArbre->Clear();
        // The former nodes are gone: the result they read from may go too.
        FArbreLu = TKvPgSql::CreateRead(FCompte.Database() ? FCompte.Database() : GetFactDatabase(),
                                        QLatin1String(SqlArbreComptes));
        TKvPgSql &q = *FArbreLu;
        q.Execute();
        FNoeuds.reserve(q.RecordCount());
        for (int ligne = 0; ligne < q.RecordCount(); ++ligne)
            AjouterNoeud(ligne, q.AsString(TComptaNoeudArbre::LuNumero, ligne),
                         q.AsString(TComptaNoeudArbre::LuParent, ligne));
    } catch (...) {
        // After a failure, the branches already built go to the tree, which becomes their owner;
        // otherwise they would leak. EndUpdate must run on this path too, or the tree would stay
        // frozen.
        FArbre->addTopLevelItems(FRacines);
        FRacines.clear();
        FArbre->EndUpdate();
        throw;
    }
    // The roots join the tree with their branches in one go.
    FArbre->addTopLevelItems(FRacines);
    FRacines.clear();
    FArbre->EndUpdate();
    // Qt ignores setExpanded on an item that is not yet in a tree, hence its place after
    // addTopLevelItems. Numbers that no longer exist are skipped.
    for (const QString &n : deplies)
        if (TKvTreeNode *node = FNoeuds.value(n))
            node->setExpanded(true);
    FRecherche->Appliquer();
    // The focus is sought in order: the account number, then the id, then the first root. An empty
    // chart leaves no focus.
    TKvTreeNode *focus = ANumero.isEmpty() ? nullptr : FNoeuds.value(ANumero);
    if (!focus && !AId.IsEmpty()) {
        const QString texte = GUIDToString(AId);
        // The nodes are not indexed by id, so this walks through them all and compares texts; both
        // sides come from GUIDToString and share one format.
        for (TKvTreeNode *n : std::as_const(FNoeuds))
            if (n->text(ColId) == texte) {
                focus = n;
                break;
            }
    }
    if (!focus)
        focus = FArbre->FirstRoot();
    if (focus)
        FArbre->ShowNode(focus);
}

void TFrKvFicheComptaCompte::ChargerCompte(const TGUID &AId) {
    // Filling the bound editors is not an entry by the user; the guard covers the whole load.
    const TDataChgGuard garde(CompteurDataChg());
    FCompte.Close();
    FCompte.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    FCompte.Open();
    BrancherChamps();
    // The parent as loaded is kept so that ValiderSaisie can tell whether the account has changed
    // branch.
    FParentCharge =
        FCompte.IsEmpty() ? QString() : FCompte.FieldByName(QStringLiteral("parentcp"))->AsString();
    FNouveau = false;
    FNumero->SetReadOnly(true);
    SetModifiedByUser(false);
}

// Spares a rebuild when the account keeps its place. The number and id are left alone, as an
// update changes neither.
void TFrKvFicheComptaCompte::ActualiserNoeud(TKvTreeNode *ANode) {
    if (!ANode || !FCompte.Active() || FCompte.IsEmpty())
        return;
    ANode->setText(ColLibelle, FCompte.FieldByName(QStringLiteral("libcompte"))->AsString());
    ANode->setText(ColNature, FCompte.FieldByName(QStringLiteral("nature"))->AsString());
    ANode->setText(ColEtat, EtatCompte(FCompte.FieldByName(QStringLiteral("actif"))->AsBoolean()));
}

QString TFrKvFicheComptaCompte::NumeroSelectionne() const {
    TKvTreeNode *n = FArbre->FocusedNode();
    return n ? n->text(ColNumero) : QString();
}

// ---------------------------------------------------------------------------------------------
// Moving in the tree

bool TFrKvFicheComptaCompte::ArbreCanFocusNode(TKvTreeNode *ANode) {
    // During a rebuild the focus is set by the page itself; a check here would start a save in the
    // middle of it.
    if (FChargement)
        return true;
    // The false asks for a delayed rebuild, because ANode must still exist when this method
    // returns.
    if (!ValiderSaisie(false))
        return false;
    // An active timer means that the node about to get the focus will soon be replaced. Its number
    // is kept so the rebuilt tree returns to the same account.
    if (FTimerArbre->isActive() && ANode)
        FNumeroCible = ANode->text(ColNumero);
    return true;
}

void TFrKvFicheComptaCompte::ArbreFocusedNodeChanged(TKvTreeNode *ANode) {
    // Loading is skipped while no node is focused or before CreateFrame has given the record its
    // database.
    if (FChargement || !ANode || !FCompte.Database())
        return;
    ChargerCompte(TextToGuid(ANode->text(ColId)));
}

// Moves made by code ask the same question as the mouse and the keyboard. Returns false when the
// pending entry could not be saved, and the focus then stays put.
bool TFrKvFicheComptaCompte::FocaliserNoeud(TKvTreeNode *ANode) {
    if (ANode == FArbre->FocusedNode())
        return true;
    if (!ArbreCanFocusNode(ANode))
        return false;
    FArbre->SetFocusedNode(ANode);
    return true;
}

void TFrKvFicheComptaCompte::TimerArbreTimer() {
    FTimerArbre->stop();
    // No target means that the save was not followed by an accepted move, so the current selection
    // is kept.
    const QString cible = FNumeroCible.isEmpty() ? NumeroSelectionne() : FNumeroCible;
    ChargerArbre(cible, TGUID());
}

// ---------------------------------------------------------------------------------------------
// Saving

bool TFrKvFicheComptaCompte::RienEnAttente() const {
    // A closed record has nothing pending. Otherwise three signs must all be absent: an entry by
    // the user, changes held by the dataset, and an open insert or edit.
    return !FCompte.Active() || (!ModifiedByUser() && FCompte.ChangeCount() == 0 &&
                                 FCompte.State() != dsInsert && FCompte.State() != dsEdit);
}

bool TFrKvFicheComptaCompte::isEmpty() const {
    // True for a new record the user has not touched, even if its defaults and its parent's number
    // are already filled in.
    return FCompte.Active() && FCompte.State() == dsInsert && !ModifiedByUser();
}

// Returns true when the page may move on: nothing was pending, an untouched new record was
// dropped, or the save succeeded. AReconstruireImmediat chooses between rebuilding the tree at
// once and leaving it to the timer.
bool TFrKvFicheComptaCompte::ValiderSaisie(bool AReconstruireImmediat) {
    if (RienEnAttente())
        return true;
    if (isEmpty()) {
        TFrBaseFiche::SauverFiche(); // drops the untouched record
        FNouveau = false;
        FNumero->SetReadOnly(true);
        FParentCharge =
            FCompte.IsEmpty() ? QString() : FCompte.FieldByName(QStringLiteral("parentcp"))->AsString();
        return true;
    }
    // Read before the save, since FNouveau is reset on success and the choice below still needs
    // it.
    const bool nouveau = FNouveau;
    // The flag is how a failed save is reported here, so a value left by an earlier failure must
    // be cleared first.
    InfoParams()->flgError = false;
    TFrBaseFiche::SauverFiche();
    if (InfoParams()->flgError)
        return false;
    FNouveau = false;
    // The account hints may hold the former label or documentation.
    TComptaHintComptes::Invalider();
    FNumero->SetReadOnly(true);
    // As the last post left them: the refreshed dataset of a new account holds no row.
    const QString numero = FNumeroPoste, parent = FParentPoste;
    TKvTreeNode *node = FNoeuds.value(numero);
    // An existing account under the same parent keeps its place, so its texts are enough. A new
    // account "512", or one moved to another parent, needs the tree rebuilt.
    if (!nouveau && parent == FParentCharge && node) {
        ActualiserNoeud(node);
        return true;
    }
    FParentCharge = parent;
    if (AReconstruireImmediat) {
        // The rebuild focuses the saved account without loading it, so the record is loaded right
        // after.
        ChargerArbre(numero, TGUID());
        if (TKvTreeNode *n = FArbre->FocusedNode())
            ChargerCompte(TextToGuid(n->text(ColId)));
    } else {
        // A target from an earlier move is forgotten; ArbreCanFocusNode sets the new one if this
        // save was caused by a move.
        FNumeroCible.clear();
        FTimerArbre->start();
    }
    return true;
}

bool TFrKvFicheComptaCompte::SauverFiche() {
    // Returns false when there was nothing to save, whereas ValiderSaisie answers true in that
    // case.
    if (!ModifiedByUser() &&
        (!FCompte.Active() ||
         (FCompte.ChangeCount() == 0 && FCompte.State() != dsInsert && FCompte.State() != dsEdit)))
        return false;
    return ValiderSaisie(true);
}

// ---------------------------------------------------------------------------------------------
// New accounts

void TFrKvFicheComptaCompte::NouveauCompte(const QString &AParent) {
    // The pending entry is saved first; if that fails, it stays on screen and no new account is
    // started.
    if (!ValiderSaisie(true))
        return;
    TKvTreeNode *noeudParent = AParent.isEmpty() ? nullptr : FNoeuds.value(AParent);
    // A parent number missing from the tree is treated as no parent.
    const QString parent = noeudParent ? AParent : QString();
    const QString nature = noeudParent ? noeudParent->text(ColNature) : QString();
    {
        const TDataChgGuard garde(CompteurDataChg());
        // On an empty chart no record has been loaded yet, and the dataset must be open with its
        // fields wired before Append.
        if (!FCompte.Active()) {
            FCompte.ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID());
            FCompte.Open();
            BrancherChamps();
        }
        FCompte.Append();
        if (!parent.isEmpty()) {
            // The parent's number is prefilled as the start of the new one: under "51", typing "2"
            // gives "512", which satisfies the prefix rule of CompteBeforePost.
            FCompte.FieldByName(QStringLiteral("cpnumero"))->SetAsString(parent);
            FCompte.FieldByName(QStringLiteral("parentcp"))->SetAsString(parent);
            if (!nature.isEmpty())
                FCompte.FieldByName(QStringLiteral("nature"))->SetAsString(nature);
        }
        FParentCharge = parent;
        FNouveau = true;
        FNumero->SetReadOnly(false);
    }
    // The prefilled values do not count as an entry, so leaving the new account without typing
    // drops it silently.
    SetModifiedByUser(false);
    FNumero->setFocus();
    // With the prefix unselected and the cursor at its end, typing extends the parent's number
    // instead of replacing it.
    FNumero->deselect();
    FNumero->setCursorPosition(FNumero->text().size());
}

void TFrKvFicheComptaCompte::btNouveauClick() {
    NouveauCompte(QString());
}

void TFrKvFicheComptaCompte::btSousCompteClick() {
    // With no account selected the number is empty, and this creates a plain account without a
    // parent.
    NouveauCompte(NumeroSelectionne());
}

void TFrKvFicheComptaCompte::btDeplierClick() {
    FArbre->expandAll();
}

void TFrKvFicheComptaCompte::btReplierClick() {
    FArbre->collapseAll();
}

// The flags get explicit values rather than nulls; the guard covers these writes, which are not
// the user's.
void TFrKvFicheComptaCompte::CompteAfterInsert() {
    const TDataChgGuard garde(CompteurDataChg());
    FCompte.FieldByName(QStringLiteral("actif"))->SetAsBoolean(true);
    for (const char *champ : {"estauxiliaire", "estlettrable", "estrapprochable", "estanalytique"})
        FCompte.FieldByName(QLatin1String(champ))->SetAsBoolean(false);
}

// ---------------------------------------------------------------------------------------------
// Checks of a record

void TFrKvFicheComptaCompte::CompteBeforePost() {
    TField *fNumero = FCompte.FieldByName(QStringLiteral("cpnumero"));
    const QString numero = fNumero->AsString().trimmed();
    if (numero.size() < 2 || numero.size() > 20)
        throw Exception(QStringLiteral("Le numéro de compte doit comporter de 2 à 20 chiffres."));
    // The comparison accepts only 0 to 9; QChar::isDigit would also let in the digits of other
    // scripts.
    for (QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw Exception(QStringLiteral("Le numéro de compte doit contenir uniquement des chiffres."));
    const bool nouveau = FCompte.State() == dsInsert;
    // The trimmed number is written back only on creation, since the update never stores it.
    if (nouveau)
        fNumero->SetAsString(numero);
    // The class is always derived from the first digit: "512" gives 5.
    FCompte.FieldByName(QStringLiteral("classe"))->SetAsInteger(numero.at(0).digitValue());

    TField *fLibelle = FCompte.FieldByName(QStringLiteral("libcompte"));
    const QString libelle = fLibelle->AsString().trimmed();
    fLibelle->SetAsString(libelle);
    if (libelle.isEmpty())
        throw Exception(QStringLiteral("Le libellé du compte est obligatoire."));
    if (FCompte.FieldByName(QStringLiteral("nature"))->IsNull())
        throw Exception(QStringLiteral("Choisissez la nature du compte (A, P, C, R ou T)."));

    TField *fParent = FCompte.FieldByName(QStringLiteral("parentcp"));
    QString parent = fParent->AsString().trimmed();
    TKvPgDataBase *db = FCompte.Database() ? FCompte.Database() : GetFactDatabase();
    // Only a new account gets a parent by itself: the longest existing number that begins its own.
    // With "51" and "512" in the chart, "5121" goes under "512". On an existing account an empty
    // parent is respected and makes it a root.
    if (parent.isEmpty() && nouveau) {
        auto q = TKvPgSql::CreateRead(
            db,
            QStringLiteral("WITH n AS (SELECT CAST(:cpnumero AS text) AS numero)\r\nSELECT c.cpnumero FROM "
                           "comptacomptes c, n\r\nWHERE length(c.cpnumero) < length(n.numero) AND "
                           "starts_with(n.numero, c.cpnumero)\r\nORDER BY length(c.cpnumero) DESC LIMIT 1"));
        q->ParamByName(QStringLiteral("cpnumero"))->SetAsString(numero);
        q->Execute();
        if (!q->Eof())
            parent = q->AsString(0);
    }
    // Kept for ValiderSaisie, which needs the number after the post to find the account in the
    // tree.
    FNumeroPoste = numero;
    if (parent.isEmpty()) {
        fParent->Clear();
        FParentPoste.clear();
        return;
    }
    // For "5121", the parent "512" passes, while "53" and "5121" itself are refused. As a parent
    // is always shorter, no cycle can form, and it sorts before its children when the tree is
    // read.
    if (parent.size() >= numero.size() || !numero.startsWith(parent))
        throw Exception(
            QStringLiteral("Le compte parent doit être un préfixe plus court du numéro de compte."));
    // The parent may have been typed by hand, so its existence is checked in the database rather
    // than in the tree, which can be older.
    auto q =
        TKvPgSql::CreateRead(db, QStringLiteral("SELECT id FROM comptacomptes WHERE cpnumero = :cpnumero"));
    q->ParamByName(QStringLiteral("cpnumero"))->SetAsString(parent);
    q->Execute();
    if (q->Eof())
        throw Exception(QStringLiteral("Le compte parent doit exister dans le plan comptable."));
    fParent->SetAsString(parent);
    // Set only once all the checks have passed; ValiderSaisie compares it with the loaded parent
    // to detect a move.
    FParentPoste = parent;
}

// Turns the stored letter into its list item, "C" into "C - Charges". A value that matches no item
// is shown as it is, so unexpected data stays visible.
void TFrKvFicheComptaCompte::ComptenatureGetText(TField *Sender, QString &Text, bool) {
    const QString lettre = Sender->AsString();
    Text = lettre;
    if (lettre.isEmpty())
        return;
    for (const QString &n : Natures())
        if (n.at(0) == lettre.at(0) && lettre.size() == 1) {
            Text = n;
            return;
        }
}

void TFrKvFicheComptaCompte::ComptenatureSetText(TField *Sender, const QString &Text) {
    // Only a complete list item is accepted, so a lone "C" or an empty text is refused.
    if (!Natures().contains(Text))
        throw Exception(QStringLiteral("Choisissez une nature dans la liste."));
    // Keeps the code alone: "T - Tiers" is stored as "T".
    Sender->SetAsString(Text.left(1));
}

namespace {
// Runs during static initialisation, which registers the page under TSD_COMPTACOMPTES without any
// explicit call.
const TInscription gInscriptionFicheComptaCompte([] {
    InscrirePage(PageClasseOf<TFrKvFicheComptaCompte>(), TSD_COMPTACOMPTES);
});
} // namespace
