/*
 * Shows the settings as a tree with the page of the chosen node beside it. ConstruireArbre makes
 * the fixed nodes, then RemplirListe and RemplirTypes fill the branches by SQL; a node carries a
 * TNodeInfo with its kind, type, key, rights and statements. EditCompSetting opens a page after
 * QuitterPage has saved, reused or closed the one in place. FCurrentNode and FCurrentIdentite tie
 * the open page to its node. Re-reading a branch frees its nodes, so code that must outlive it
 * keeps a copied TNodeInfo and finds the node again with TrouverNoeud.
 */
#include "settings/FicheParametres.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "partners/FicheSessionControle.h"
#include "payroll/settings/FicheCatPersonel.h"
#include "payroll/settings/FicheEmployeur.h"
#include "payroll/settings/FicheMotifAbsence.h"
#include "payroll/settings/FichePaieBareme.h"
#include "payroll/settings/FichePaieConstante.h"
#include "payroll/settings/FichePaieModele.h"
#include "payroll/settings/FichePaieRubrique.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeListSearch.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>

namespace {

// A node of the tree with its record: one allocation for both, freed with the node. The caption
// and the check box are held here too rather than in the item's table of roles, which costs up
// to four allocations and a comparison a node: a tree of tens of thousands of rows is made, and
// remade, without them.
class TNoeudParametres : public QTreeWidgetItem {
public:
    // Marks these nodes among other tree items: ParametresInfoDe checks it before its static_cast,
    // as ParametresRangees and RemplirTypes do before they reuse a node.
    static constexpr int Genre = QTreeWidgetItem::UserType + 0x5E7;
    TNoeudParametres() : QTreeWidgetItem(Genre) {}
    TNodeInfo Info;
    QString Libelle;
    int Coche = -1; // a Qt::CheckState, or -1: no check box

    // Answers for the caption and the check box of column 0 from the two fields and leaves the
    // rest to the base class. An invalid QVariant for the check state means that the row has no
    // box at all, which is not the same as an unticked one.
    QVariant data(int AColumn, int ARole) const override {
        if (AColumn == 0 && (ARole == Qt::DisplayRole || ARole == Qt::EditRole))
            return Libelle;
        if (AColumn == 0 && ARole == Qt::CheckStateRole)
            return Coche < 0 ? QVariant() : QVariant(Coche);
        return QTreeWidgetItem::data(AColumn, ARole);
    }
    // Mirrors data(). A value equal to the one held returns early, so the view and its handlers
    // hear nothing; an invalid check state goes back to -1 and removes the box.
    void setData(int AColumn, int ARole, const QVariant &AValue) override {
        if (AColumn == 0 && (ARole == Qt::DisplayRole || ARole == Qt::EditRole)) {
            QString libelle = AValue.toString();
            if (libelle == Libelle)
                return;
            Libelle = std::move(libelle);
        } else if (AColumn == 0 && ARole == Qt::CheckStateRole) {
            const int coche = AValue.isValid() ? AValue.toInt() : -1;
            if (coche == Coche)
                return;
            Coche = coche;
        } else {
            QTreeWidgetItem::setData(AColumn, ARole, AValue);
            return;
        }
        // The base setData, which would announce the change, is not called for these two roles, so
        // the view has to be told here.
        emitDataChanged();
    }
};

// Gives null for a null node or an item of another class, so callers test the result and not the
// node. The const_cast lets NodeInfo and SetNodeInfo share this one access.
TNodeInfo *ParametresInfoDe(const TKvTreeNode *ANode) {
    return ANode && ANode->type() == TNoeudParametres::Genre
               ? &static_cast<TNoeudParametres *>(const_cast<TKvTreeNode *>(ANode))->Info
               : nullptr;
}

// The statements of the branches.
const char *const kSqlTresorDisplay =
    "WITH base AS ( SELECT t.id, t.typex, COALESCE(NULLIF(BTRIM(t.nombanque), ''), BTRIM(t.nocompte)) AS "
    "nom_aff, NULLIF(BTRIM(t.nocompte), '') AS num_aff FROM tresorerie t ), comptes AS ( SELECT id, typex, "
    "nom_aff, num_aff, COUNT(*) OVER (PARTITION BY UPPER(nom_aff)) AS nb_nom FROM base ) SELECT id, CASE "
    "WHEN nb_nom > 1 AND num_aff IS NOT NULL AND UPPER(num_aff) <> UPPER(nom_aff) THEN nom_aff || ' (' || "
    "num_aff || ')' ELSE nom_aff END AS nom FROM comptes WHERE typex = :typex ORDER BY 2, num_aff";

// The delete statements of the typed branches: the only tables re-typing may write.
const char *const kDelArticle = "delete from CATARTICLE WHERE id = :id";
// TableDeSuppression cuts the table name out of these texts to build the list RetyperCategories
// accepts, so they have to keep the form "delete from table WHERE".
const char *const kDelTiers = "delete from catclient WHERE id = :id";
const char *const kDelDocument = "delete from catfacture WHERE id = :id";
const char *const kDelTresor = "delete from tresorerie WHERE id = :id";
const char *const kDelLiaison = "delete from CATLIENFACTURE WHERE id = :id";
const char *const kDelJournaux = "delete from COMPTAJOURNAUX WHERE id = :id";

QString ParamU8(const char *s) {
    return QString::fromUtf8(s);
}

// A branch whose table this dossier does not have (its subsystem not installed) stays empty.
bool ParametresTableAbsente(const std::exception &e) {
    // 42P01 is PostgreSQL's code for an undefined table. With any other error this gives false,
    // and the fill passes the exception on.
    const auto *pg = dynamic_cast<const EKvPostgreSQLError *>(&e);
    return pg && pg->SqlState() == QLatin1String("42P01");
}

class TParametresResizeFilter : public QObject {
public:
    TParametresResizeFilter(QObject *AOwner, std::function<void()> AProc)
        : QObject(AOwner), FProc(std::move(AProc)) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Resize)
            FProc();
        // The event is watched and not consumed, so the widget still handles its own resize.
        return false;
    }

private:
    std::function<void()> FProc;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Node records

std::optional<TNodeInfo> TFrKvFicheParametres::NodeInfo(const TKvTreeNode *ANode) {
    // Hands out a copy: changes to it reach the node only through SetNodeInfo, and it stays usable
    // after the node is freed. Much of the code below relies on that.
    if (const TNodeInfo *info = ParametresInfoDe(ANode))
        return *info;
    return std::nullopt;
}

void TFrKvFicheParametres::SetNodeInfo(TKvTreeNode *ANode, const TNodeInfo &AInfo) {
    if (TNodeInfo *info = ParametresInfoDe(ANode))
        *info = AInfo;
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvFicheParametres::TFrKvFicheParametres(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheParametresInfoParams>()) {
    Construire();
}

TFrKvFicheParametres::~TFrKvFicheParametres() {
    // The page goes before the tree it may still refer to through the window.
    delete FActiveFrDialog.data();
}

// Builds the controls and wires their handlers once. The rows of the tree come later, from
// CreateFrame, so the handlers have to cope with a tree that is still empty.
void TFrKvFicheParametres::Construire() {
    FBarManager = new TBarManager(this, QStringLiteral("BarManager"));
    FBar = FBarManager->AddBar(QStringLiteral("barArbre"), QStringLiteral("Arbre"));
    Fpopmenu = new TBarPopupMenu(FBarManager, QStringLiteral("popmenu"));
    auto bouton = [this](const char *AName, const char *ACaption, const char *AHint) {
        auto *b = new TBarButton(FBarManager, QLatin1String(AName));
        b->SetCaption(ParamU8(ACaption));
        b->SetHint(ParamU8(AHint));
        return b;
    };
    FbtaddArt = bouton("btaddArt", "Ajouter", "Ajouter une nouvelle catégorie");
    FbtDelArt = bouton("btDelArt", "Supprimer", "Supprimer cette catégorie");
    FbtEditer = bouton("btEditer", "Modifier", "Modifier cette catégorie");
    FbtExpand = bouton("btExpand", "Etendre", "Etendre tous les noeuds");
    FbtCollapse = bouton("btCollapse", "Réduire", "Réduire tous les noeuds");
    FbtReset = bouton("btReset", "Reset", "Raz des paramètres fenêtres");
    FbtRefresh = bouton("btRefresh", "Actualiser", "Actualiser l'arbre du paramètrage");
    FbtRefresh->SetShortCut(Qt::Key_F5);
    FBar->AddItem(FbtExpand);
    FBar->AddItem(FbtCollapse);
    FBar->AddItem(FbtReset, true);
    FBar->AddItem(FbtRefresh);
    Fpopmenu->AddItem(FbtaddArt);
    Fpopmenu->AddItem(FbtDelArt);
    Fpopmenu->AddItem(FbtEditer);
    Fpopmenu->AddItem(FbtExpand, true);
    Fpopmenu->AddItem(FbtCollapse);
    Fpopmenu->AddItem(FbtReset, true);
    Fpopmenu->AddItem(FbtRefresh);
    Fpopmenu->Menu()->setToolTipsVisible(true);

    // Wraps a menu or bar handler so that a std::exception ends in ErrorSink instead of passing
    // through Qt's event loop, which is not made to carry exceptions.
    auto garde = [this](std::function<void()> AProc) {
        return [AProc = std::move(AProc)](QObject *) {
            try {
                AProc();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        };
    };
    // The popup remembers an identity and not a pointer, since the node may have been freed
    // between the opening of the menu and the click. The identity is used up by the first click.
    // Should several nodes share it, the focused one is preferred.
    auto noeudMenu = [this]() -> TKvTreeNode * {
        const std::optional<TNodeInfo> n = FNoeudMenu;
        FNoeudMenu.reset();
        return n ? TrouverNoeud(*n, Fnav->FocusedNode()) : nullptr;
    };
    FbtaddArt->OnClick = garde([this, noeudMenu] {
        if (TKvTreeNode *n = noeudMenu())
            EditCompSetting(n, true);
    });
    FbtDelArt->OnClick = garde([this, noeudMenu] {
        if (TKvTreeNode *n = noeudMenu())
            SupprimerNoeud(n);
    });
    FbtEditer->OnClick = garde([this, noeudMenu] {
        if (TKvTreeNode *n = noeudMenu())
            EditCompSetting(n, false);
    });
    FbtExpand->OnClick = garde([this] { Fnav->expandAll(); });
    FbtCollapse->OnClick = garde([this] { Fnav->collapseAll(); });
    FbtReset->OnClick = garde([this] { EffacerParametresFenetre(FBarManager); });
    FbtRefresh->OnClick = garde([this] { btRefreshClick(); });
    ShortCuts().AddShortCut(Qt::Key_F5, QStringLiteral("btRefresh"), [this](QObject *) { btRefreshClick(); });

    // The tree.
    auto *gauche = new QWidget;
    auto *gaucheLayout = new QVBoxLayout(gauche);
    gaucheLayout->setContentsMargins(0, 0, 0, 0);
    gaucheLayout->setSpacing(2);
    gaucheLayout->addWidget(FBar->ToolBar());
    Fnav = new TKvTreeList;
    Fnav->setObjectName(QStringLiteral("nav"));
    Fnav->AddColumn(QStringLiteral("CONFIGURATION"), 200);
    Fnav->setHeaderHidden(true);
    Fnav->SetIncrementalSearchColumn(0);
    Fnav->SetMultiSelect(true);
    Fnav->SetAutoDrag(true);
    Fnav->setContextMenuPolicy(Qt::CustomContextMenu);
    FRecherche = new TKvTreeListSearchPanel(Fnav, {0});
    FRecherche->setObjectName(QStringLiteral("Recherche"));
    FRecherche->SetInvite(QStringLiteral("Entrer la rubrique à rechecher"));
    FRecherche->hide();
    gaucheLayout->addWidget(FRecherche);
    gaucheLayout->addWidget(Fnav, 1);
    new TParametresResizeFilter(Fnav, [this] { navResize(); });
    Fnav->installEventFilter(Fnav->findChildren<TParametresResizeFilter *>().value(0));

    // A release outside a cell is passed on as a null node, which navClick takes as leaving the
    // page.
    Fnav->OnNodeMouseUp = [this](TKvTreeNode *ANode, TKvTreeHit AHit) {
        try {
            navClick(AHit == TKvTreeHit::Cell ? ANode : nullptr);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    Fnav->OnNodeCheckChanged = [this](TKvTreeNode *ANode) { navNodeCheckChanged(ANode); };
    Fnav->OnStartDrag = [this](TKvTreeNode *ANode) { return navStartDrag(ANode); };
    Fnav->OnDragOver = [this](TKvTreeNode *, TKvTreeNode *ATarget) { return navDragOver(ATarget); };
    Fnav->OnDragDrop = [this](TKvTreeNode *, TKvTreeNode *ATarget) {
        try {
            navDragDrop(ATarget);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    // The dragged copies live from navStartDrag until here, whether or not a drop took place.
    Fnav->OnEndDrag = [this] { FDrag.reset(); };
    // popmenuPopup comes first: it decides which record items are visible and notes the node they
    // will act on, and both have to be settled before the menu shows.
    connect(Fnav, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        popmenuPopup(Fnav->NodeAt(APos));
        Fpopmenu->Popup(Fnav->viewport()->mapToGlobal(APos));
    });
    Fnav->installEventFilter(this);
    FRecherche->Edit()->installEventFilter(this);

    // The page area and its buttons.
    FZonePage = new QWidget;
    FZonePage->setObjectName(QStringLiteral("ZonePage"));
    auto *droite = new QVBoxLayout(FZonePage);
    droite->setContentsMargins(4, 0, 0, 0);
    auto *page = new QWidget;
    FZonePageLayout = new QVBoxLayout(page);
    FZonePageLayout->setContentsMargins(0, 0, 0, 0);
    droite->addWidget(page, 1);
    FGroupeBoutons = new QWidget;
    FGroupeBoutons->setObjectName(QStringLiteral("GroupeBoutons"));
    auto *boutons = new QHBoxLayout(FGroupeBoutons);
    boutons->setContentsMargins(0, 4, 0, 4);
    boutons->addStretch(1);
    auto poussoir = [&](const char *AName, const char *ACaption, const char *AHint) {
        auto *b = new QPushButton(ParamU8(ACaption));
        b->setObjectName(QLatin1String(AName));
        b->setToolTip(ParamU8(AHint));
        boutons->addWidget(b);
        return b;
    };
    FbtValider = poussoir("btValider", "Valider", "Enregistrer les modifications");
    FbtCancel = poussoir("btCancel", "Annuler", "Annuler les modifcations");
    FbtDelete = poussoir("btDelete", "Supprimer", "Supprimer la catégorie sélectionnée dans l'arbre");
    droite->addWidget(FGroupeBoutons);
    FGroupeBoutons->hide();
    // Connects a button to a method of this class with the same shield against exceptions as the
    // menu handlers.
    auto clic = [this](QPushButton *AButton, void (TFrKvFicheParametres::*AProc)()) {
        connect(AButton, &QPushButton::clicked, this, [this, AProc] {
            try {
                (this->*AProc)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    };
    clic(FbtValider, &TFrKvFicheParametres::btValiderClick);
    clic(FbtCancel, &TFrKvFicheParametres::btCancelClick);
    clic(FbtDelete, &TFrKvFicheParametres::btDeleteClick);

    FSplitter = new QSplitter(Qt::Horizontal);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->addWidget(gauche);
    FSplitter->addWidget(FZonePage);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({330, 900});
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutItem *item = root->AddItem(QStringLiteral("itmSplitter"), FSplitter);
    item->SetShowCaption(false);
    item->SetAlignHorz(ahClient);
    item->SetAlignVert(avClient);
}

void TFrKvFicheParametres::navResize() {
    // Leaves 20 pixels free at the right and keeps the column at least 20 wide: a viewport of 330
    // gives 310, one of 40 or less gives 20.
    const int w = Fnav->viewport()->width();
    Fnav->setColumnWidth(0, w < 41 ? 20 : w - 20);
}

void TFrKvFicheParametres::OuvrirRecherche() {
    FRecherche->show();
    FRecherche->Edit()->setFocus();
    FRecherche->Edit()->selectAll();
}

// Handles the keys of two watched widgets: in the tree, Ctrl+F opens the search and Enter edits
// the focused node; in the search box, Escape closes it. What is not consumed goes on to the base
// class.
bool TFrKvFicheParametres::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(AEvent);
        if (AWatched == Fnav && k->key() == Qt::Key_F && k->modifiers() == Qt::ControlModifier) {
            OuvrirRecherche();
            return true;
        }
        if (AWatched == Fnav && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            k->modifiers() == Qt::NoModifier) {
            const std::optional<TNodeInfo> info = NodeInfo(Fnav->FocusedNode());
            if (info && info->FCanEditNode) {
                try {
                    EditCompSetting(Fnav->FocusedNode(), false);
                } catch (const std::exception &e) {
                    ErrorSink::Traiter(&e);
                }
            }
            // Enter is consumed even on a node without a page, so the tree does not act on it as
            // well.
            return true;
        }
        if (AWatched == FRecherche->Edit() && k->key() == Qt::Key_Escape) {
            // Emptied before it is hidden, so that the old text is not there at the next Ctrl+F.
            FRecherche->SetTexte(QString());
            FRecherche->hide();
            Fnav->setFocus();
            return true;
        }
    }
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

void TFrKvFicheParametres::CreateFrame() {
    // The layout is kept per user under one fixed category, with the width of the tree.
    kvSt()->OnGetCategoprie = [](Tkv7PropertiesStore *, TGUID &ACat) {
        ACat = TextToGuid(QStringLiteral("{00000001-0000-0000-0000-000000000000}"));
    };
    // Index 0 of the store holds the width of the tree in pixels, and the loading handler reads it
    // from the same place.
    kvSt()->OnSaveValues = [this](QObject *) { kvSt()->Setidx(0, FSplitter->sizes().value(0)); };
    kvSt()->OnValuesLoaded = [this](QObject *) {
        // A width of 0 or less counts as nothing stored and keeps the sizes set by Construire. The
        // page's share is at least 1, even when the splitter is narrower than the stored width.
        if (const int largeur = kvSt()->idx(0); largeur > 0)
            FSplitter->setSizes({largeur, std::max(FSplitter->width() - largeur, 1)});
    };
    // The base has to run before the loop that follows, which reads the visibility it leaves on
    // the items. That reading is also done before the first popup, since popmenuPopup hides and
    // shows the same items.
    TFrBaseFiche::CreateFrame();
    // The binding to the action catalogue hid the record items the user's group may not run:
    // the popup menu never shows those.
    for (TBarButton *b : {FbtaddArt, FbtDelArt, FbtEditer})
        if (b->Visible() == ivAlways)
            FMenuAutorise.insert(b);
    ConstruireArbre();
}

// ---------------------------------------------------------------------------------------------
// Building the tree

TKvTreeNode *TFrKvFicheParametres::AjouterRangee(TKvTreeNode *AParent, const QString &ACaption,
                                                 const TNodeInfo &AInfo) {
    // The new node goes to one of three places: under its parent, into the list of roots while
    // ConstruireArbre is at work, or straight into the tree.
    auto *n = new TNoeudParametres;
    n->Libelle = ACaption;
    n->Info = AInfo;
    if (AParent)
        AParent->addChild(n);
    else if (FRacinesEnConstruction)
        FRacinesEnConstruction->append(n);
    else
        Fnav->addTopLevelItem(n);
    // The box depends on the parent: only children of a check group carry one, ticked when the
    // record is marked as modified.
    if (TKvTreeList::IsNodeCheckGroup(AParent))
        n->setCheckState(0, AInfo.FModified ? Qt::Checked : Qt::Unchecked);
    return n;
}

namespace {
// A row made apart from the tree, so that a whole branch goes in with one insertion (the view
// hears of each attached node's every change otherwise).
TKvTreeNode *ParametresRangeeDetachee(const QString &ACaption, const TNodeInfo &AInfo, bool ACoche) {
    auto *n = new TNoeudParametres;
    n->Libelle = ACaption;
    n->Info = AInfo;
    // The field is written directly, without a notification, as the node is in no tree yet.
    n->Coche = ACoche ? (AInfo.FModified ? Qt::Checked : Qt::Unchecked) : -1;
    return n;
}

// Gives a branch out of the view its ANb rows, ARemplir(node, row) filling each: the rows it
// already holds are filled again in place, the missing ones made and the extra ones freed. A tree
// of tens of thousands of rows is then remade without freeing and allocating them again (freeing
// the old nodes alone cost more than reading the branches).
template <typename F> void ParametresRangees(TKvTreeNode *ABranche, int ANb, F &&ARemplir) {
    // Counts the leading rows that can be refilled; the first one of another class, or with
    // children of its own, ends the count. With 5 rows held and 3 wanted, 3 are refilled and 2
    // freed; with 3 held and 5 wanted, 3 are refilled and 2 made.
    int gardees = std::min(ABranche->childCount(), ANb);
    for (int r = 0; r < gardees; ++r) {
        const QTreeWidgetItem *c = ABranche->child(r);
        if (c->type() != TNoeudParametres::Genre || c->childCount() > 0) {
            gardees = r;
            break;
        }
    }
    if (ABranche->childCount() > gardees) {
        QList<QTreeWidgetItem *> trop;
        // Taken from the last to the first, so that a removal does not shift the indexes still to
        // be visited.
        for (int i = ABranche->childCount() - 1; i >= gardees; --i)
            trop.append(ABranche->takeChild(i));
        qDeleteAll(trop);
    }
    // The filling writes the fields directly and tells the view nothing, which is why the branch
    // must be outside the view at this point.
    for (int r = 0; r < gardees; ++r)
        ARemplir(static_cast<TNoeudParametres *>(ABranche->child(r)), r);
    QList<QTreeWidgetItem *> nouvelles;
    nouvelles.reserve(ANb - gardees);
    for (int r = gardees; r < ANb; ++r) {
        auto *n = new TNoeudParametres;
        ARemplir(n, r);
        nouvelles.append(n);
    }
    ABranche->addChildren(nouvelles);
}
} // namespace

// Takes back the next fixed node of the previous tree when it has the expected parent, and makes a
// new one otherwise. This works because ConstruireArbre asks for its fixed nodes in the same order
// at each run, a parent before its children. The node is refilled in both cases and noted in
// FFixes for the next rebuild.
TKvTreeNode *TFrKvFicheParametres::AjouterFixe(TKvTreeNode *AParent, const QString &ACaption,
                                               const TNodeInfo &AInfo) {
    TKvTreeNode *n = nullptr;
    if (FFixesRepris && FFixeSuivant < FFixesRepris->size()) {
        auto *ancien = static_cast<TNoeudParametres *>((*FFixesRepris)[FFixeSuivant]);
        if (ancien->parent() == AParent) {
            ++FFixeSuivant;
            ancien->Libelle = ACaption;
            ancien->Info = AInfo;
            // A root was taken out of the tree at the start of the rebuild and has to join the
            // list that goes back in. A child needs nothing, as it has stayed under its parent.
            if (!AParent && FRacinesEnConstruction)
                FRacinesEnConstruction->append(ancien);
            n = ancien;
        }
    }
    if (!n)
        n = AjouterRangee(AParent, ACaption, AInfo);
    FFixes.push_back(n);
    return n;
}

// Makes the whole tree again: it detaches the old roots, asks for the fixed nodes in order, fills
// the branches by SQL, and attaches everything in one go when the local objects are destroyed. The
// first build and a refresh both go through here.
void TFrKvFicheParametres::ConstruireArbre() {
    const TDataChgGuard g(CompteurDataChg());
    Fnav->BeginUpdate();
    // Local objects are destroyed in reverse order of declaration: finRacines puts the roots back
    // first, then this one ends the update, and the change guard goes last. The same happens when
    // a query throws, so the tree is not left frozen.
    struct TFinUpdate {
        TKvTreeList *t;
        ~TFinUpdate() { t->EndUpdate(); }
    } fin{Fnav};
    // Closed before any node is freed, which also clears FCurrentNode, a pointer into the tree
    // about to be remade.
    FermerPage();
    // The tree shown is taken out of the view and made again over its own nodes: its fixed nodes
    // come back in the order they are made, each branch's rows are filled again in place.
    QList<QTreeWidgetItem *> anciennes = Fnav->invisibleRootItem()->takeChildren();
    std::vector<TKvTreeNode *> fixes;
    // Moves the old list aside and leaves FFixes empty, to be filled again by AjouterFixe.
    fixes.swap(FFixes);
    if (fixes.empty() || anciennes.isEmpty()) { // nothing made yet, or the tree was cleared
        fixes.clear();
        qDeleteAll(anciennes);
        anciennes.clear();
    }
    FFixesRepris = &fixes;
    FFixeSuivant = 0;
    Fnav->Clear();
    // Null until its node is made again, so that ActualiserNomsTresor cannot work on a node of the
    // old tree.
    FTresorTypes = nullptr;
    // The tree is made apart from the view and handed to it whole at the end.
    QList<QTreeWidgetItem *> racines;
    FRacinesEnConstruction = &racines;
    struct TFinRacines {
        TFrKvFicheParametres *f;
        QList<QTreeWidgetItem *> &r;
        QList<QTreeWidgetItem *> &anciennes;
        // Runs at the end of the rebuild or on an exception. The two members point at local
        // variables of ConstruireArbre and have to be cleared before those disappear. An old root
        // that was taken back is in r and is kept; the others are freed here, as they belong to no
        // tree any more.
        ~TFinRacines() {
            f->FRacinesEnConstruction = nullptr;
            f->FFixesRepris = nullptr;
            for (QTreeWidgetItem *a : anciennes)
                if (!r.contains(a))
                    delete a; // a root the tree no longer makes
            f->nav()->addTopLevelItems(r);
        }
    } finRacines{this, racines, anciennes};

    auto noeud = [this](TKvTreeNode *AParent, const char *ACaption, TSettingDialogBox AKind) {
        TNodeInfo info;
        info.FSettingType = AKind;
        return AjouterFixe(AParent, ParamU8(ACaption), info);
    };
    auto groupe = [&](TKvTreeNode *AParent, const char *ACaption) {
        return noeud(AParent, ACaption, TSD_NONE);
    };
    auto liste = [&](TKvTreeNode *AParent, const char *ACaption, TSettingDialogBox AKind) {
        return noeud(AParent, ACaption, AKind); // flags set by the fill
    };
    // A node of this sort opens a page by itself. A node made by liste does not: there the rows
    // below it open the pages.
    auto page = [&](TKvTreeNode *AParent, const char *ACaption, TSettingDialogBox AKind) {
        TKvTreeNode *n = noeud(AParent, ACaption, AKind);
        TNodeInfo info = *NodeInfo(n);
        info.FCanEditNode = true;
        SetNodeInfo(n, info);
        return n;
    };
    auto types = [&](TKvTreeNode *AParent, TSettingDialogBox AKind) { return noeud(AParent, "Type", AKind); };

    // The order of these calls is both the order on screen and the order AjouterFixe relies on to
    // match old nodes with new ones. The nodes are all made first and filled afterwards, so the
    // order of the fills does not affect where a branch stands.
    FnodeAssistantsHub = page(nullptr, "Centre des assistants", TSD_ASSISTANTSHUB);
    FNodeArticle = groupe(nullptr, "Articles");
    TKvTreeNode *tva = liste(FNodeArticle, "Categorie TVA", TSD_CATTVA);
    TKvTreeNode *typesArticle = types(FNodeArticle, TSD_ARTICLE);
    TKvTreeNode *sousFam = liste(FNodeArticle, "Sous familles articles", TSD_SOUSFAMART);
    TKvTreeNode *tarifs = liste(FNodeArticle, "Tarifs de vente", TSD_TARIF);
    TKvTreeNode *marques = liste(FNodeArticle, "Marques/Format", TSD_MARQUE);
    TKvTreeNode *remises = liste(FNodeArticle, "Remises articles", TSD_REMISEART);
    page(FNodeArticle, "Edition des remises", TSD_LISTEREMISEART);
    TKvTreeNode *taxes = liste(FNodeArticle, "Taxes", TSD_TAXE);
    FNodeTier = groupe(nullptr, "Tiers");
    TKvTreeNode *typesTiers = types(FNodeTier, TSD_TIERS);
    FNodeDocument = groupe(nullptr, "Documents");
    TKvTreeNode *typesDocument = types(FNodeDocument, TSD_DOCUMENT);
    FNodeTresor = groupe(nullptr, "Comptes de trésorerie");
    FTresorTypes = types(FNodeTresor, TSD_TRESOR);
    TKvTreeNode *flux = liste(FNodeTresor, "Flux de trésorerie", TSD_FLUXTRESOR);
    FNodeModeRegl = liste(nullptr, "Modes de règlement", TSD_MODEREGLEMENT);
    FNodeMag = liste(nullptr, "Magasins", TSD_MAGASIN);
    FNodeCatStock = liste(nullptr, "Catégorie des stocks", TSD_CATSTOCK);
    FNodeCatComptecli = liste(nullptr, "Catégorie des comptes tiers", TSD_CATCOMPTETIERS);
    FNodeLiaisonDocument = groupe(nullptr, "Liaisons documents");
    TKvTreeNode *typesLiaison = types(FNodeLiaisonDocument, TSD_LIAISONDOC);
    FnodeBail = liste(nullptr, "Contrats de location", TSD_BAIL);
    Fnodeprod = liste(nullptr, "production", TSD_PRODUCTION);
    FNodeRayonnage = liste(nullptr, "Rayonnages", TSD_RAYONNAGE);
    FNodeExercie = liste(nullptr, "Exercices", TSD_EXERCICE);
    FNodeSESSIONCONTROL = liste(nullptr, "Cessions de contrôle", TSD_SESSIONCONTROL);
    FnodeScript = liste(nullptr, "Scripts à exécuter", TSD_EXECUTESCRIPT);
    FnodeCompta = groupe(nullptr, "Comptabilité");
    FnodeComptaComptes = page(FnodeCompta, "Plan comptable", TSD_COMPTACOMPTES);
    FnodeComptaModeles = liste(FnodeCompta, "Modèles d’écritures", TSD_COMPTAMODELES);
    FnodeComptaAnalytique = page(FnodeCompta, "Comptabilité analytique", TSD_COMPTAANALYTIQUE);
    FnodecomptaJrn = groupe(FnodeCompta, "Journaux");
    TKvTreeNode *typesJournaux = types(FnodecomptaJrn, TSD_COMPTAJOURNAUX);
    FNodereshum = groupe(nullptr, "Ressources humaines");
    TKvTreeNode *employeurs = liste(FNodereshum, "Edition des employeurs", TSD_EMPLOYEUR);
    TKvTreeNode *catPersonel = liste(FNodereshum, "Catégorie du personnel", TSD_CATPERSONEL);
    TKvTreeNode *motifs = liste(FNodereshum, "Motifs d'absence", TSD_MOTIFABSENCE);
    TKvTreeNode *rubriques = liste(FNodereshum, "Rubriques de paie", TSD_PAIERUBRIQUE);
    TKvTreeNode *modeles = liste(FNodereshum, "Modèles de paie", TSD_PAIEMODELE);
    TKvTreeNode *constantes = liste(FNodereshum, "Constantes de paie", TSD_PAIECONSTANTE);
    TKvTreeNode *baremes = liste(FNodereshum, "Barèmes de paie", TSD_PAIEBAREME);
    FNodeAutre = groupe(nullptr, "Autres");
    page(FNodeAutre, "Informations entreprise", TSD_INFOENTREPRISE);
    page(FNodeAutre, "Lecteur Code à barres", TSD_CODEABARRES);
    TKvTreeNode *raccourcis = liste(FNodeAutre, "Raccourci documents", TSD_RaccDoc);
    page(FNodeAutre, "Paramètres fenêtres", TSD_PARAMFENETRES);
    page(FNodeAutre, "Ecran tactile", TSD_ECRANTACTIL);
    page(FNodeAutre, "Médias publicitaires", TSD_AFFICHEPUB);
    page(FNodeAutre, "Pont Bascule", TSD_PONTBASCUL);
    FNodeFormatSettings = page(FNodeAutre, "Formats monétaires", TSD_FORMATSETTINGS);

    // AAdd and ADelete become the rights of the group and of its rows, which decide what the popup
    // menu offers. A branch that passes false for ADelete also passes an empty statement, and
    // SupprimerNoeud refuses either one.
    auto remplirListe = [this](TKvTreeNode *AParent, TSettingDialogBox AKind, const QString &AList,
                               const QString &ADel, bool AAdd = true, bool ADelete = true) {
        TInfoFill fill{AParent, AList, QString(), ADel, AKind, AAdd, ADelete};
        RemplirListe(fill);
    };
    auto remplirTypes = [this](TKvTreeNode *AParent, TSettingDialogBox AKind, const char *ATypes,
                               const char *ARows, const char *ADel) {
        TInfoFill fill{AParent, ParamU8(ATypes), ParamU8(ARows), ParamU8(ADel), AKind, true, true};
        RemplirTypes(fill);
    };
    auto L = [](const char *s) { return ParamU8(s); };

    // In a list statement, column 0 is the key as a UUID and column 1 the caption; any further
    // column is not read. The ORDER BY gives the order of the rows in the tree.
    remplirListe(tva, TSD_CATTVA, L("select id, CATEGORIE from CATTVA ORDER BY CATEGORIE"),
                 L("delete from CATTVA WHERE id = :id"));
    // A typed branch takes two statements. The first gives the type number and its caption; the
    // second gives key and caption for one type, which it receives as its single parameter.
    remplirTypes(typesArticle, TSD_ARTICLE,
                 "select distinct t.typeoper, t.famille from typeoperArt t where t.typeoper < 100 order by "
                 "t.typeoper",
                 "select c.id, c.categorie from catarticle c where c.typex = :typex order by c.categorie",
                 kDelArticle);
    remplirListe(sousFam, TSD_SOUSFAMART, L("select id, NOM from SOUSCATARTICLE ORDER BY NOM"),
                 L("delete from SOUSCATARTICLE WHERE id = :id"));
    remplirListe(tarifs, TSD_TARIF, L("select id, CATEGORIE, OBSERVATION from CATPRIX order by CATEGORIE"),
                 L("delete from CATPRIX WHERE id = :id"));
    remplirListe(marques, TSD_MARQUE, L("select id, NOM, OBSERVATION from MARQUE order by NOM"),
                 L("delete from MARQUE WHERE id = :id"));
    remplirListe(remises, TSD_REMISEART,
                 L("select id, CATEGORIE, NULL as OBSERVATION from CATPAYREM order by CATEGORIE"),
                 L("delete from CATPAYREM WHERE id = :id"));
    remplirListe(taxes, TSD_TAXE, L("select id, LIB, OBSERVATION from TAXES order by LIB"),
                 L("delete from TAXES WHERE id = :id"));
    remplirTypes(typesTiers, TSD_TIERS,
                 "select distinct t.typeoper, t.famille from typeopercli t where t.typeoper < 100 and "
                 "t.typeoper not in (4,9) order by t.typeoper",
                 "select c.id, c.categorie from catclient c where c.typex = :typex order by c.categorie",
                 kDelTiers);
    remplirTypes(typesDocument, TSD_DOCUMENT,
                 "select distinct t.typeoper, t.famille from typeoperdoc t where t.typeoper < 100 order by "
                 "t.typeoper",
                 "select c.id, c.categorie from catfacture c where c.typex = :typex order by c.categorie",
                 kDelDocument);
    remplirTypes(typesLiaison, TSD_LIAISONDOC,
                 "select distinct t.typex, t.CATEGORIE from TYPELIENDOC t order by t.typex",
                 "select l.id, l.CATEGORIE from CATLIENFACTURE l where l.TYPEX = :typex order by l.CATEGORIE",
                 kDelLiaison);
    // The three types come from a VALUES list and not from a table, so they show even when there
    // is no account yet. The rows use the statement that ActualiserNomsTresor runs later, which
    // keeps the captions alike.
    remplirTypes(FTresorTypes, TSD_TRESOR,
                 "select t.typex, case t.typex when 1 then 'Caisse' when 2 then 'Compte d''attente' when 3 "
                 "then 'Compte banque' end as nom from (values (1), (2), (3)) as t(typex) order by t.typex",
                 kSqlTresorDisplay, kDelTresor);
    remplirListe(flux, TSD_FLUXTRESOR,
                 L("select F.id, F.CATEGORIE, f.OBSERVATION from FLUXTRESORERIE F ORDER BY F.CATEGORIE"),
                 L("delete from FLUXTRESORERIE WHERE id = :id"));
    remplirListe(FNodeCatStock, TSD_CATSTOCK,
                 L("select c.id, C.CATEGORIE, C.OBSERVATION from CATSTOCK c order by c.CATEGORIE"),
                 L("delete from CATSTOCK WHERE id = :id"));
    remplirListe(FNodeCatComptecli, TSD_CATCOMPTETIERS,
                 L("select c.id, C.CATEGORIE, C.OBSERVATION from CATCOMPTECLI c order by c.CATEGORIE"),
                 L("delete from CATCOMPTECLI WHERE id = :id"));
    remplirListe(FNodeModeRegl, TSD_MODEREGLEMENT,
                 L("select c.id, C.MODEREGLEMENT, C.LIBELLE from REGLEMENT c order by c.MODEREGLEMENT"),
                 L("delete from REGLEMENT WHERE id = :id"));
    remplirListe(FNodeMag, TSD_MAGASIN, L("select m.id, m.NOM, M.OBSERVATION from MAGAZIN m order by m.NOM"),
                 L("delete from MAGAZIN WHERE id = :id"));
    remplirListe(FnodeBail, TSD_BAIL,
                 L("select B.id, B.CATEGORIE, B.OBSERVATION from CATBAIL B order by B.CATEGORIE"),
                 L("delete from CATBAIL WHERE id = :id"));
    remplirListe(Fnodeprod, TSD_PRODUCTION,
                 L("select B.id, B.CATEGORIE, B.OBSERVATION from CATPRODUCTION B order by B.CATEGORIE"),
                 L("delete from CATPRODUCTION WHERE id = :id"));
    remplirListe(FNodeRayonnage, TSD_RAYONNAGE, L("select id, NOM from artdepot order by nom"),
                 L("delete from artdepot WHERE id = :id"));
    // Periods can be added from the tree but not deleted, hence the empty statement with the last
    // flag at false.
    remplirListe(FNodeExercie, TSD_EXERCICE,
                 L("select m.id, m.NOM from PERIODECLOTURES m order by m.DATEDEB desc"), QString(), true,
                 false);
    // Neither added nor deleted from the tree; its rows can still be opened, in a window of their
    // own.
    remplirListe(FNodeSESSIONCONTROL, TSD_SESSIONCONTROL,
                 L("select m.id, m.NOCESSION from SESSIONCONTROL m order by m.NOCESSION"), QString(), false,
                 false);
    remplirListe(FnodeScript, TSD_EXECUTESCRIPT,
                 L("select s.id, s.TITRE from SCRIPTS s order by s.TYPEX, S.TITRE"),
                 L("delete from SCRIPTS WHERE id = :id"));
    // Inactive models stay in the list with a mark after their label, so "Vente" becomes "Vente
    // (inactif)" once it is switched off.
    remplirListe(
        FnodeComptaModeles, TSD_COMPTAMODELES,
        L("SELECT id, libelle || CASE WHEN actif THEN '' ELSE ' (inactif)' END FROM comptapiecesmodel "
          "ORDER BY libelle"),
        QString(), true, false);
    remplirTypes(
        typesJournaux, TSD_COMPTAJOURNAUX,
        "select t.typex, t.categorie from (values (1, 'VENTE'), (2, 'ACHAT'), (3, 'BANQUE'), (4, "
        "'CAISSE'), (5, 'DIVERS'), (6, 'A-NOUVEAUX'), (7, 'PAIE'), (8, 'EFFETS'), (9, "
        "'IMMOBILISATIONS'), (10, 'STOCKS ET INVENTAIRE'), (11, 'SITUATION ET CLOTURE')) as t(typex, "
        "categorie) order by t.typex",
        "select cj.id, cj.CATEGORIE from COMPTAJOURNAUX cj where cj.TYPEX = :Typex order by cj.CATEGORIE",
        kDelJournaux);
    // The payroll pages keep their branch statements beside their registration.
    remplirListe(employeurs, TSD_EMPLOYEUR, TFrKvFicheEmployeur::SqlListeReglage(),
                 TFrKvFicheEmployeur::SqlSuppressionReglage());
    remplirListe(catPersonel, TSD_CATPERSONEL, TFrKvFicheCatPersonel::SqlListeReglage(),
                 TFrKvFicheCatPersonel::SqlSuppressionReglage());
    remplirListe(motifs, TSD_MOTIFABSENCE, TFrKvFicheMotifAbsence::SqlListeReglage(),
                 TFrKvFicheMotifAbsence::SqlSuppressionReglage());
    remplirListe(rubriques, TSD_PAIERUBRIQUE, TFrKvFichePaieRubrique::SqlListeReglage(),
                 TFrKvFichePaieRubrique::SqlSuppressionReglage());
    remplirListe(modeles, TSD_PAIEMODELE, TFrKvFichePaieModele::SqlListeReglage(),
                 TFrKvFichePaieModele::SqlSuppressionReglage());
    remplirListe(constantes, TSD_PAIECONSTANTE, TFrKvFichePaieConstante::SqlListeReglage(),
                 TFrKvFichePaieConstante::SqlSuppressionReglage());
    remplirListe(baremes, TSD_PAIEBAREME, TFrKvFichePaieBareme::SqlListeReglage(),
                 TFrKvFichePaieBareme::SqlSuppressionReglage());
    remplirListe(raccourcis, TSD_RaccDoc, L("select id, NOM from RACDOCUMENTS order by 2"),
                 L("delete from RACDOCUMENTS WHERE id = :id"));
}

void TFrKvFicheParametres::RemplirListe(TInfoFill &AFill) {
    // The group is given its rights and statements before the query runs. It can therefore still
    // offer an addition when its table is missing, and FSql is what ActualiserBranche uses later
    // to read the branch again.
    TKvTreeNode *groupe = AFill.AParentNode;
    TNodeInfo g = NodeInfo(groupe).value_or(TNodeInfo());
    g.FCandAddNode = AFill.FCandAdd;
    g.FCanDeleleNode = AFill.FCanDelele;
    g.FHasType = false;
    g.FHasCat = true;
    g.FSql = AFill.AsqlMaster;
    g.FsqlDel = AFill.AsqlDelete;
    SetNodeInfo(groupe, g);
    Fnav->BeginUpdate();
    try {
        auto q = TKvPgSql::CreateRead(AFill.AsqlMaster, true);
        q->Execute();
        TNodeInfo modele;
        modele.FSettingType = AFill.ASettingType;
        modele.FCanEditNode = true;
        modele.FCandAddNode = AFill.FCandAdd;
        modele.FCanDeleleNode = AFill.FCanDelele;
        modele.FHasCat = true;
        modele.FSql = AFill.AsqlMaster;
        modele.FsqlDel = AFill.AsqlDelete;
        // The rows share one model and differ by their key and caption. They get no check box,
        // which is for the rows of typed branches.
        ParametresRangees(groupe, q->RecordCount(), [&](TNoeudParametres *n, int r) {
            n->Info = modele;
            n->Info.FCodecat = q->AsUuid(0, r);
            n->Libelle = q->AsString(1, r);
            n->Coche = -1;
        });
    } catch (const std::exception &e) {
        // A missing table is passed over without a word. For any other error the update is ended
        // here by hand before the exception goes on, since no local object does it in this method.
        if (!ParametresTableAbsente(e)) {
            Fnav->EndUpdate();
            AFill = TInfoFill();
            throw;
        }
    }
    Fnav->EndUpdate();
    // The structure is emptied on the way out in each case, so a caller cannot count on its
    // contents after the call.
    AFill = TInfoFill();
}

// Reads the types, then the rows of each type with one prepared statement run again with another
// number. The type nodes carry the detail statement and their type number, which is enough for
// ActualiserBranche to re-read one type alone.
void TFrKvFicheParametres::RemplirTypes(TInfoFill &AFill) {
    Fnav->BeginUpdate();
    try {
        auto types = TKvPgSql::CreateRead(AFill.AsqlMaster, true);
        auto rows = TKvPgSql::CreateRead(AFill.AsqlDetail, true);
        rows->Prepare();
        types->Execute();
        for (int i = 0; i < types->RecordCount(); ++i) {
            const int typ = types->AsInt32(0, i);
            TNodeInfo t;
            t.FSettingType = AFill.ASettingType;
            t.FTypeCat = typ;
            t.FCandAddNode = AFill.FCandAdd;
            t.FCanDeleleNode = AFill.FCanDelele;
            t.FHasType = true;
            t.FHasCat = true;
            t.FSql = AFill.AsqlDetail;
            t.FsqlDel = AFill.AsqlDelete;
            // The number takes at least two digits: type 3 called "Compte banque" shows as
            // "03-Compte banque".
            const QString caption = QString::asprintf("%2.2d-", typ) + types->AsString(1, i);
            // a type node of the tree being made again is filled again in place, with its rows
            TKvTreeNode *noeudType = nullptr;
            if (i < AFill.AParentNode->childCount() &&
                AFill.AParentNode->child(i)->type() == TNoeudParametres::Genre) {
                auto *ancien = static_cast<TNoeudParametres *>(AFill.AParentNode->child(i));
                ancien->Libelle = caption;
                ancien->Info = t;
                noeudType = ancien;
            } else {
                noeudType = AjouterRangee(AFill.AParentNode, caption, t);
            }
            // Declares that the children of this node carry check boxes; AjouterRangee,
            // MarquerModifie and ActualiserBranche ask the tree for it afterwards.
            Fnav->SetNodeCheckGroup(noeudType);
            // The previous result is closed before the parameter changes and the statement runs
            // for the next type.
            rows->Close();
            rows->Params()[0]->SetAsInteger(typ);
            rows->Execute();
            TNodeInfo modele = t;
            modele.FCanEditNode = true;
            ParametresRangees(noeudType, rows->RecordCount(), [&](TNoeudParametres *n, int r) {
                n->Info = modele;
                n->Info.FCodecat = rows->AsUuid(0, r);
                n->Libelle = rows->AsString(1, r);
                // The boxes start unticked, and MarquerModifie ticks one when its record has been
                // changed.
                n->Coche = Qt::Unchecked;
            });
        }
        // the types the tree showed and no longer has
        QList<QTreeWidgetItem *> trop;
        while (AFill.AParentNode->childCount() > types->RecordCount())
            trop.append(AFill.AParentNode->takeChild(AFill.AParentNode->childCount() - 1));
        qDeleteAll(trop);
    } catch (const std::exception &e) {
        if (!ParametresTableAbsente(e)) {
            Fnav->EndUpdate();
            AFill = TInfoFill();
            throw;
        }
    }
    Fnav->EndUpdate();
    AFill = TInfoFill();
}

// Reads one branch again from the statement kept in its node. A node with a key is a row, so the
// work moves up to its parent; a node without a statement is left alone. The rows are freed and
// made again: after the call, a pointer to a row of this branch no longer holds, and the caller
// has to find its node by identity.
void TFrKvFicheParametres::ActualiserBranche(TKvTreeNode *ANode) {
    std::optional<TNodeInfo> info = NodeInfo(ANode);
    if (info && !info->FCodecat.IsEmpty()) {
        ANode = ANode->parent();
        info = NodeInfo(ANode);
    }
    if (!info || info->FSql.isEmpty())
        return;
    // Kept as a copy, since the focused node may be among the rows about to be freed.
    const std::optional<TNodeInfo> focus = NodeInfo(Fnav->FocusedNode());
    const TDataChgGuard g(CompteurDataChg());
    Fnav->BeginUpdate();
    struct TFinUpdate {
        TKvTreeList *t;
        ~TFinUpdate() { t->EndUpdate(); }
    } fin{Fnav};
    // When the open page belongs to a row of this branch, its pointer is dropped before the row is
    // freed. RetrouverNoeudCourant sets it again from FCurrentIdentite once the new rows are in
    // place.
    const bool courantEnfant = FCurrentNode && FCurrentNode->parent() == ANode;
    if (courantEnfant)
        FCurrentNode = nullptr;
    qDeleteAll(ANode->takeChildren());
    auto q = TKvPgSql::CreateRead(info->FSql, true);
    // The statement of a typed branch has one parameter, the type; that of a plain list has none.
    // This test lets both sorts go through the same method.
    if (q->Params().Count() == 1)
        q->Params()[0]->SetAsInteger(info->FTypeCat);
    q->Execute();
    const bool coche = TKvTreeList::IsNodeCheckGroup(ANode);
    QList<QTreeWidgetItem *> rangees;
    rangees.reserve(q->RecordCount());
    for (int i = 0; i < q->RecordCount(); ++i) {
        TNodeInfo r;
        r.FSettingType = info->FSettingType;
        r.FTypeCat = info->FTypeCat;
        r.FCodecat = q->AsUuid(0, i);
        r.FCanEditNode = true;
        r.FCandAddNode = info->FCandAddNode;
        r.FCanDeleleNode = info->FCanDeleleNode;
        r.FHasType = info->FTypeCat > 0;
        r.FHasCat = true;
        r.FSql = info->FSql;
        r.FsqlDel = info->FsqlDel;
        // The rows are made outside the tree and attached together below, so the view deals with
        // one insertion.
        rangees.append(ParametresRangeeDetachee(q->AsString(1, i), r, coche));
    }
    ANode->addChildren(rangees);
    ANode->setExpanded(true);
    for (int i = 0; i < ANode->childCount(); ++i)
        ANode->child(i)->setExpanded(true);
    if (courantEnfant)
        RetrouverNoeudCourant();
    // The focus goes back to the same record if it still exists; a record that has gone leaves the
    // focus where the tree put it.
    if (focus)
        if (TKvTreeNode *n = TrouverNoeud(*focus))
            Fnav->SetFocusedNode(n);
}

void TFrKvFicheParametres::RetrouverNoeudCourant() {
    // The pointer becomes null when the record is no longer in the tree. QuitterPage and
    // btValiderClick both test for that.
    FCurrentNode = FCurrentIdentite ? TrouverNoeud(*FCurrentIdentite) : nullptr;
}

// The caption of an account depends on the others: a name used twice, in whatever type, gets the
// account number behind it, so two accounts called "Caisse" show as "Caisse (01)" and "Caisse
// (02)". Changing one may thus alter another's caption, and the captions of each type are read
// again. The nodes themselves are kept, so pointers to them still hold.
void TFrKvFicheParametres::ActualiserNomsTresor() {
    if (!FTresorTypes)
        return;
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(kSqlTresorDisplay), true);
    q->Prepare();
    for (int i = 0; i < FTresorTypes->childCount(); ++i) {
        TKvTreeNode *type = FTresorTypes->child(i);
        const std::optional<TNodeInfo> t = NodeInfo(type);
        if (!t || t->FSettingType != TSD_TRESOR)
            continue;
        q->Close();
        q->Params()[0]->SetAsInteger(t->FTypeCat);
        q->Execute();
        QHash<TGUID, QString> noms;
        for (int r = 0; r < q->RecordCount(); ++r)
            noms.insert(q->AsUuid(0, r), q->AsString(1, r));
        for (int c = 0; c < type->childCount(); ++c) {
            const std::optional<TNodeInfo> info = NodeInfo(type->child(c));
            // A node whose key is not in the result keeps its caption; adding and removing rows is
            // the work of ActualiserBranche.
            if (info && noms.contains(info->FCodecat))
                type->child(c)->setText(0, noms.value(info->FCodecat));
        }
    }
}

// Returns the first node with this identity in the order of the walk, or APrefere if it matches
// too. APrefere is compared by address and not read, so it may be a pointer to a node that has
// since been freed. Null means that no node matches.
TKvTreeNode *TFrKvFicheParametres::TrouverNoeud(const TNodeInfo &AIdentite, TKvTreeNode *APrefere) const {
    TKvTreeNode *premier = nullptr;
    bool prefere = false;
    Fnav->ForEachNode([&](TKvTreeNode *n) {
        // ForEachNode goes through the whole tree, so once the preferred node is found the
        // remaining calls return at once.
        if (prefere)
            return;
        const std::optional<TNodeInfo> info = NodeInfo(n);
        if (!info || !info->MemeIdentite(AIdentite))
            return;
        if (n == APrefere) {
            premier = n;
            prefere = true;
        } else if (!premier) {
            premier = n;
        }
    });
    return premier;
}

// ---------------------------------------------------------------------------------------------
// Pages

bool TFrKvFicheParametres::EstNoeudTresor(const TKvTreeNode *ANode) const {
    const std::optional<TNodeInfo> info = NodeInfo(ANode);
    return info && info->FSettingType == TSD_TRESOR;
}

// The buttons show as soon as there is something to save or delete. Delete asks for more: the
// right to delete, a key, and a record that is not being created.
void TFrKvFicheParametres::AfficherBoutons(const TNodeInfo &AInfo, bool ANew) {
    FGroupeBoutons->setVisible(ANew || AInfo.FCanEditNode || AInfo.FCanDeleleNode);
    FbtDelete->setVisible(AInfo.FCanDeleleNode && !ANew && !AInfo.FCodecat.IsEmpty());
}

// Opens the page of a node, or an empty page for a new record when ANew is true. In that case
// ANode is just the place the addition was asked from, a group, a type or another row, and it
// gives the kind and the type of the record to come.
void TFrKvFicheParametres::EditCompSetting(TKvTreeNode *ANode, bool ANew) {
    // Copied before QuitterPage, which may read the branch again and free ANode.
    const std::optional<TNodeInfo> copie = NodeInfo(ANode);
    if (!copie)
        return;
    // A false result has two meanings: the save was refused, or the open page has already been
    // given the new node. There is nothing left to do here in either case. A new record passes
    // false for AReprendre and so gets a page of its own.
    if (!QuitterPage(ANode, !ANew))
        return;
    TKvTreeNode *node = TrouverNoeud(*copie, ANode);
    if (!node)
        return;
    TNodeInfo info = *NodeInfo(node);
    // An empty key tells the page to start a new record.
    const TGUID key = ANew ? TGUID() : info.FCodecat;
    // Control sessions open in their own window, so nothing is put in the page area and no current
    // node is set. The previous page has been left all the same.
    if (info.FSettingType == TSD_SESSIONCONTROL) {
        Formes().execute(FormeClasseOf<TFoKvFicheSessionControle>(),
                         [key](TCustomInfoParams &p) { p.SetId(key); });
        return;
    }
    if (info.FSettingType == TSD_ASSISTANTSHUB) {
        if (TFormeItem *hub = Formes().ActionByClassName(QStringLiteral("TFoAssistantsHub")))
            hub->execute({}, {}, false);
        else
            Prompts::ShowInformation(TexteFonctionnaliteEnMigration(node->text(0)));
        return;
    }
    QWidget *proprietaire =
        HostWindow() ? static_cast<QWidget *>(HostWindow()) : static_cast<QWidget *>(this);
    TFrBaseFiche *page = SettingsDialogInfos().execute(proprietaire, info.FSettingType, info.FTypeCat, key);
    // No page came back for this kind of setting, so the user is told and the page area stays
    // empty.
    if (!page) {
        Prompts::ShowInformation(QStringLiteral("La rubrique \"") + node->text(0) +
                                 QStringLiteral("\" n'est pas encore disponible dans VELMOR7."));
        return;
    }
    FActiveFrDialog = page;
    // The frame's own shortcuts are off while a page is open; FermerPage turns them on again, and
    // the two calls have to stay paired.
    DesactiverRaccourcis();
    setUpdatesEnabled(false);
    FZonePageLayout->addWidget(page);
    page->show();
    setUpdatesEnabled(true);
    // The mark is stored in the node the page is tied to. For a new record that is the node the
    // addition started from, and QuitterPage and btValiderClick read the mark to know that the
    // record has no node of its own yet.
    info.FjustInserted = ANew;
    SetNodeInfo(node, info);
    FCurrentNode = node;
    FCurrentIdentite = info;
    AfficherBoutons(info, ANew);
}

bool TFrKvFicheParametres::SauverPage() {
    TFrBaseFiche *page = FActiveFrDialog;
    if (!page)
        return true;
    // Cleared first, so that an error left by an earlier attempt does not count against this one.
    // A page can report a failure by an exception or by this flag, and both give false.
    page->InfoParams()->flgError = false;
    try {
        page->SauverFiche();
    } catch (const std::exception &e) {
        // The page and the tree stay as they were; the user reads why.
        ErrorSink::Traiter(&e);
        return false;
    }
    return !page->InfoParams()->flgError;
}

// Notes the change in the record and shows it in the box, if the parent gives its rows one. The
// guard is needed because setting the box calls navNodeCheckChanged, which would take it for a
// click.
void TFrKvFicheParametres::MarquerModifie(TKvTreeNode *ANode, bool AModified) {
    std::optional<TNodeInfo> info = NodeInfo(ANode);
    if (!info)
        return;
    const TDataChgGuard g(CompteurDataChg());
    info->FModified = AModified;
    SetNodeInfo(ANode, *info);
    if (TKvTreeList::IsNodeCheckGroup(ANode->parent()))
        ANode->setCheckState(0, AModified ? Qt::Checked : Qt::Unchecked);
}

// Frees the open page without saving, so a caller who wants the changes must save before. It can
// be called with no page open: the current node and the buttons are reset in any case.
void TFrKvFicheParametres::FermerPage() {
    if (TFrBaseFiche *page = FActiveFrDialog) {
        // The member is cleared before the page is destroyed, so that code run during the
        // destruction does not find a half-destroyed page through it.
        FActiveFrDialog = nullptr;
        FZonePageLayout->removeWidget(page);
        page->hide();
        delete page;
        ActiverRaccourcis();
    }
    FCurrentNode = nullptr;
    FCurrentIdentite.reset();
    if (FGroupeBoutons)
        FGroupeBoutons->hide();
}

// Keeps the open page and gives it another record of the same kind and type, as when the user goes
// from one brand to the next. It relies on QuitterPage having checked that the page and the node's
// record exist. The false it returns tells EditCompSetting, by way of QuitterPage, that the page
// is already in place.
bool TFrKvFicheParametres::ReprendrePage(TKvTreeNode *ANode) {
    std::optional<TNodeInfo> info = NodeInfo(ANode);
    TFrBaseFiche *page = FActiveFrDialog;
    // The new key is given to the page's parameters before it reloads, so both hold the same
    // record.
    page->InfoParams()->SetId(info->FCodecat);
    page->Actualiser(info->FCodecat);
    info->FjustInserted = false;
    SetNodeInfo(ANode, *info);
    FCurrentNode = ANode;
    FCurrentIdentite = *info;
    AfficherBoutons(*info, false);
    return false;
}

// Leaves the open page before another action. True means that the area is free; false means that
// the caller must stop, because a save was refused or because the page was reused for ANode. The
// page is saved only if the user changed it. A null ANode has no record, so it rules out reuse.
bool TFrKvFicheParametres::QuitterPage(TKvTreeNode *ANode, bool AReprendre) {
    if (!FActiveFrDialog)
        return true;
    // With no node left to report to, the page is closed directly and no save is tried.
    if (!FCurrentNode || !NodeInfo(FCurrentNode)) {
        FermerPage();
        return true;
    }
    // Takes the focus away from the page's editors before its modified state is read, so a value
    // posted on losing the focus is counted. The same idea serves in btValiderClick.
    if (Fnav->isVisible())
        Fnav->setFocus();
    const TDataChgGuard g(CompteurDataChg());
    // A copy, as the node may be freed below when its branch is read again.
    const TNodeInfo courant = *NodeInfo(FCurrentNode);
    const bool tresor = courant.FSettingType == TSD_TRESOR;
    const bool nouveau = courant.FjustInserted;
    TFrBaseFiche *page = FActiveFrDialog;
    const bool modifie = page->ModifiedByUser();
    if (modifie) {
        const QString titre = page->GetTitleNode();
        if (!SauverPage())
            return false;
        MarquerModifie(FCurrentNode, true);
        // The page's title becomes the caption of its node. A new record is left out, since the
        // current node is then the one it was added from. A treasury account is left out too, its
        // caption being read back from the database instead.
        if (!nouveau && !tresor && !titre.isEmpty())
            FCurrentNode->setText(0, titre);
        else if (!nouveau && tresor)
            ActualiserNomsTresor();
    }
    const std::optional<TNodeInfo> cible = NodeInfo(ANode);
    // Reuse asks for the same kind and the same type. After a new record the page is closed
    // instead, as the branch has to be read again first.
    if (!nouveau && AReprendre && cible && cible->FSettingType == courant.FSettingType &&
        cible->FTypeCat == courant.FTypeCat)
        return ReprendrePage(ANode);
    if (nouveau) {
        // Reading the branch again is what brings the new record into the tree. It may free
        // FCurrentNode, which ActualiserBranche then finds again or leaves null; FermerPage resets
        // it in any case.
        ActualiserBranche(FCurrentNode);
        if (tresor)
            ActualiserNomsTresor();
    }
    FermerPage();
    return true;
}

// Leaving the frame goes through the usual save. A refused save answers caNone, so that the caller
// keeps the frame open.
void TFrKvFicheParametres::BoutonCancel(TCloseAction &Action) {
    Action = QuitterPage(nullptr, true) ? caFree : caNone;
}

// ---------------------------------------------------------------------------------------------
// Deletion

void TFrKvFicheParametres::SupprimerNoeud(TKvTreeNode *ANode) {
    const std::optional<TNodeInfo> info = NodeInfo(ANode);
    // Groups and type nodes have no key, and the branches that cannot be deleted have no
    // statement, so both stop here before the user is asked.
    if (!info || !info->FCanDeleleNode || info->FsqlDel.isEmpty() || info->FCodecat.IsEmpty())
        return;
    if (Prompts::Confirm(QStringLiteral("Voulez-vous supprimer ce composant ?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    // When the node to delete is the one on the page, its changes are dropped with it and not
    // saved first. If the node is marked as just inserted, the page holds a new record and not
    // this one, so it is left in the normal way, with its save.
    const bool pageDuNoeud = ANode == FCurrentNode && FActiveFrDialog;
    const bool fermerSimplement = pageDuNoeud && !info->FjustInserted;
    if (!fermerSimplement && !QuitterPage(nullptr, true))
        return;
    TKvPgDataBase *db = GetFactDatabase();
    {
        // Everything is committed together. For a stock category, the DOCSTOCK rows that refer to
        // it are deleted first; if the second statement fails, Commit is not reached for the first
        // one either.
        TKvPgTransaction tr(*db);
        if (info->FSettingType == TSD_CATSTOCK) {
            auto docs =
                TKvPgSql::CreateWrite(QStringLiteral("delete from DOCSTOCK WHERE codecat_id = :id"), true);
            docs->Params().ParamByName(QStringLiteral("id"))->SetAsGuid(info->FCodecat);
            docs->Execute();
        }
        auto q = TKvPgSql::CreateWrite(info->FsqlDel, true);
        q->Params().ParamByName(QStringLiteral("id"))->SetAsGuid(info->FCodecat);
        q->Execute();
        tr.Commit();
    }
    // Closed once the deletion is committed, so a failure leaves the page as it was.
    if (fermerSimplement)
        FermerPage();
    // Searched by identity, because QuitterPage may have remade the branch. The node has a key, so
    // ActualiserBranche reads its parent again and the deleted row disappears.
    if (TKvTreeNode *n = TrouverNoeud(*info))
        ActualiserBranche(n);
    // With a namesake gone, the account that remains may lose the number shown behind its name.
    if (info->FSettingType == TSD_TRESOR)
        ActualiserNomsTresor();
}

// ---------------------------------------------------------------------------------------------
// Re-typing by drag and drop

QString TFrKvFicheParametres::TableDeSuppression(const QString &ASqlDel) {
    // Takes the word after "from ", in either case: "delete from CATARTICLE WHERE id = :id" gives
    // "CATARTICLE". A text without "from " gives an empty name, which navDragDrop takes as nothing
    // to do.
    const int at = ASqlDel.indexOf(QStringLiteral("from "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const QString reste = ASqlDel.mid(at + 5).trimmed();
    const int blanc = reste.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return blanc < 0 ? reste : reste.left(blanc);
}

bool TFrKvFicheParametres::navStartDrag(TKvTreeNode *) {
    // The drag carries copies of the node records and not the nodes, since the branches are remade
    // before the drop is finished. Selected nodes without a key, such as groups and types, are
    // passed over, and a selection with nothing else does not start a drag.
    FDrag = std::make_unique<TTextDragObject>();
    for (TKvTreeNode *n : Fnav->selectedItems()) {
        const std::optional<TNodeInfo> info = NodeInfo(n);
        if (info && !info->FCodecat.IsEmpty())
            FDrag->AddItem(n->text(0), QVariant::fromValue(*info));
    }
    if (FDrag->Items().isEmpty()) {
        FDrag.reset();
        return false;
    }
    return true;
}

// Judges by the first dragged item only, which is enough to show whether a drop is possible;
// navDragDrop checks each one. The target may be a type node or a row of it, but it has to be of
// the same kind and of another type.
bool TFrKvFicheParametres::navDragOver(TKvTreeNode *ATarget) const {
    if (!FDrag || FDrag->Items().isEmpty())
        return false;
    const QVariant premier = FDrag->Object(0);
    const std::optional<TNodeInfo> cible = NodeInfo(ATarget);
    if (!premier.canConvert<TNodeInfo>() || !cible)
        return false;
    const TNodeInfo source = premier.value<TNodeInfo>();
    return cible->FTypeCat >= 1 && cible->FTypeCat != source.FTypeCat &&
           cible->FSettingType == source.FSettingType;
}

void TFrKvFicheParametres::navDragDrop(TKvTreeNode *ATarget) {
    const std::optional<TNodeInfo> cible = NodeInfo(ATarget);
    if (!FDrag || !cible || cible->FTypeCat <= 0)
        return;
    QList<TNodeInfo> retenus;
    // A mixed selection is reduced to what really moves: with accounts of types 1 and 2 dropped on
    // type 2, only those of type 1 are kept.
    for (int i = 0; i < FDrag->Items().size(); ++i) {
        const QVariant v = FDrag->Object(i);
        if (!v.canConvert<TNodeInfo>())
            continue;
        const TNodeInfo item = v.value<TNodeInfo>();
        if (!item.FCodecat.IsEmpty() && item.FSettingType == cible->FSettingType &&
            item.FTypeCat != cible->FTypeCat)
            retenus.append(item);
    }
    if (retenus.isEmpty())
        return;
    // The open page may show one of the rows about to change type, so it is saved and closed
    // before anything is written.
    if (!QuitterPage(nullptr, true))
        return;
    // The first item speaks for the others: they are all of the target's kind, and the rows of one
    // typed kind share one delete statement.
    const QString table = TableDeSuppression(retenus.first().FsqlDel);
    if (table.isEmpty())
        return;
    RetyperCategories(table, retenus, cible->FTypeCat);
    // The nodes still carry the old type, so the first one is found in the branch it came from.
    // Reading that branch again removes the moved rows together; the next ones from the same
    // branch are then no longer found there and cause no second reading.
    for (const TNodeInfo &item : retenus)
        if (TKvTreeNode *n = TrouverNoeud(item))
            ActualiserBranche(n);
    TNodeInfo typeCible = *cible;
    if (TKvTreeNode *n = TrouverNoeud(typeCible)) {
        // A row target re-reads its parent type; a type node re-reads itself.
        ActualiserBranche(n);
    }
}

void TFrKvFicheParametres::RetyperCategories(const QString &ATable, const QList<TNodeInfo> &AItems,
                                             int ATyp) {
    // The table comes from the fixed delete statement of a typed branch, never from row data:
    // anything else is refused before any statement is made.
    static const QSet<QString> tablesTypees = [] {
        // Built from the constants themselves, in lower case like the name it is compared with, so
        // a difference of case does not matter.
        QSet<QString> s;
        for (const char *del : {kDelArticle, kDelTiers, kDelDocument, kDelTresor, kDelLiaison, kDelJournaux})
            s.insert(TableDeSuppression(QLatin1String(del)).toLower());
        return s;
    }();
    // A table name cannot be passed as a bound parameter and has to be joined to the text of the
    // statement, hence this closed list. The type and the key are passed as parameters.
    if (!tablesTypees.contains(ATable.toLower()))
        throw Exception(QStringLiteral("Erreur interne : la table ") + ATable +
                        QStringLiteral(" ne se re-type pas par glisser-déposer."));
    TKvPgDataBase *db = GetFactDatabase();
    // One transaction covers the whole selection: if an update fails, Commit is not reached and
    // the earlier ones are not committed either.
    TKvPgTransaction tr(*db);
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("Update\r\n") + ATable + QStringLiteral(" set typex = :typ where id = :cat"), true);
    for (const TNodeInfo &item : AItems) {
        q->Close();
        q->Params().ParamByName(QStringLiteral("typ"))->SetAsInteger(ATyp);
        q->Params().ParamByName(QStringLiteral("cat"))->SetAsGuid(item.FCodecat);
        q->Execute();
    }
    tr.Commit();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKvFicheParametres::navClick(TKvTreeNode *ANode) {
    // A click on a node that opens no page, or on the empty part of the tree, still leaves the
    // open page and saves it if it was changed.
    const std::optional<TNodeInfo> info = NodeInfo(ANode);
    if (info && info->FCanEditNode)
        EditCompSetting(ANode, false);
    else
        QuitterPage(nullptr, true);
}

// The box is a mark and not a switch: a click on it is undone by putting back the state held in
// FModified. The guard stops the correction from calling this method again.
void TFrKvFicheParametres::navNodeCheckChanged(TKvTreeNode *ANode) {
    if (flgDataChg())
        return;
    const std::optional<TNodeInfo> info = NodeInfo(ANode);
    const TDataChgGuard g(CompteurDataChg());
    ANode->setCheckState(0, info && info->FModified ? Qt::Checked : Qt::Unchecked);
}

void TFrKvFicheParametres::popmenuPopup(TKvTreeNode *ANode) {
    // Starts with the three record items hidden, then shows those that the node allows and that
    // the user's group had at the start. On an empty spot they stay hidden, while the items for
    // the whole tree remain.
    for (TBarButton *b : {FbtaddArt, FbtDelArt, FbtEditer})
        b->SetVisible(ivNever);
    FNoeudMenu.reset();
    const std::optional<TNodeInfo> info = NodeInfo(ANode);
    if (!info)
        return;
    auto montrer = [this](TBarButton *AButton, bool AOffert) {
        if (AOffert && FMenuAutorise.contains(AButton))
            AButton->SetVisible(ivAlways);
    };
    montrer(FbtaddArt, info->FCandAddNode);
    montrer(FbtDelArt, info->FCanDeleleNode);
    montrer(FbtEditer, info->FCanEditNode);
    // Kept for the click on the menu, where noeudMenu uses it to find the node again.
    FNoeudMenu = info;
}

// Saves on request, even when the page reports no change, then closes the page. A refused save
// returns early and leaves the page open with its values.
void TFrKvFicheParametres::btValiderClick() {
    if (!FActiveFrDialog || !FCurrentNode || !NodeInfo(FCurrentNode))
        return;
    if (FbtValider->isVisible())
        FbtValider->setFocus();
    const TDataChgGuard g(CompteurDataChg());
    const TNodeInfo courant = *NodeInfo(FCurrentNode);
    const bool nouveau = courant.FjustInserted;
    const bool tresor = courant.FSettingType == TSD_TRESOR;
    const bool modifie = FActiveFrDialog->ModifiedByUser();
    // Read before the save, together with the other facts about the page and its node, and used as
    // the caption once the save has succeeded.
    const QString titre = FActiveFrDialog->GetTitleNode();
    if (!SauverPage())
        return;
    if (nouveau) {
        ActualiserBranche(FCurrentNode);
        if (tresor)
            ActualiserNomsTresor();
    } else {
        // An earlier mark is kept: saving again without a change does not untick a record that was
        // modified before.
        MarquerModifie(FCurrentNode, courant.FModified || modifie);
        if (tresor)
            ActualiserNomsTresor();
        else if (!titre.isEmpty())
            FCurrentNode->setText(0, titre);
    }
    FermerPage();
}

// Closes the page without this method saving anything. The page is asked first and can refuse with
// caNone, in which case it stays open.
void TFrKvFicheParametres::btCancelClick() {
    if (!FActiveFrDialog)
        return;
    const TDataChgGuard g(CompteurDataChg());
    TCloseAction action = caFree;
    FActiveFrDialog->BoutonCancel(action);
    if (action == caNone)
        return;
    // Done before FermerPage, which clears FCurrentNode.
    if (const std::optional<TNodeInfo> info = NodeInfo(FCurrentNode); info && info->FjustInserted)
        ActualiserBranche(FCurrentNode);
    FermerPage();
}

// SupprimerNoeud makes the checks itself, a null node included, and asks the user to confirm.
void TFrKvFicheParametres::btDeleteClick() {
    SupprimerNoeud(FCurrentNode);
}

// A refused save stops the refresh, since rebuilding the tree closes the page without saving it.
void TFrKvFicheParametres::btRefreshClick() {
    if (QuitterPage(nullptr, true))
        ConstruireArbre();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheParametres::TFoKvFicheParametres(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Paramétres"));
    resize(1235, 790);
}

TFoKvFicheParametres::~TFoKvFicheParametres() = default;

TFrBaseFicheClass TFoKvFicheParametres::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheParametres>();
}

void TFoKvFicheParametres::Loaded() {
    TFoBase::Loaded();
    // The frame has its own button to save the open page, so the window's is hidden.
    ItmValider()->SetVisible(false);
}

void TFoKvFicheParametres::FormClose(TCloseAction &Action) {
    // The base decides first: caNone means that the window stays open, and the menus are then left
    // as they are.
    TFoBase::FormClose(Action);
    // What was changed here (categories, document kinds) shows in the menus of the main window.
    if (Action != caNone)
        if (IVelmorFenetrePrincipale *fenetre = RegistreActions().FenetrePrincipale())
            fenetre->RechargerMenus();
}

namespace {
const TInscription gInscriptionParametres([] {
    InscrireFenetre("{62E5B14A-095B-4507-8807-62981F34C470}", FormeClasseOf<TFoKvFicheParametres>(),
                    InfoParamsClassOf<TFicheParametresInfoParams>());
});
} // namespace
