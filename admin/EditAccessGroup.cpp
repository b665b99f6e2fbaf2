/*
 * Edits user groups: their general settings and what their members may do, per category and per
 * program action. The frame keeps two things in step, the row of Fgroupes and the rights held by
 * FAccessManager, which Actualiser loads from the row's access text and CanSaveChange writes back.
 * The tree picks categories, and ShowRubrique or ShowActions puts the matching editor beside it.
 * Changes made by the code itself run under TDataChgGuard, which the event handlers test through
 * flgDataChg. The window adds the list of groups and saves the group being left before the user
 * moves to another.
 */
#include "admin/EditAccessGroup.h"

#include "admin/ChoixGroupes.h"
#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/ValidateurMajuscules.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/popup/TreeListSearch.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/Accueil.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionViewItem>
#include <algorithm>

namespace {

// Item data role under which ShowActions stores an action's id and ActionCocheChange reads it
// back. Group headings have nothing there, which is how they are told from actions.
constexpr int EditAccRoleDefinition = Qt::UserRole + 42;

// Indexed by TCompoType in ConstruireArbreDroits, so the captions must stay in the order of that
// enumeration; a caption moved here would name another kind's rights.
const char *const EditAccCaptions[CompoTypeCount] = {"Menu Principal",
                                                     "Articles",
                                                     "Clients",
                                                     "Documents",
                                                     "Doc Règlements",
                                                     "Echéancier",
                                                     "Trésorerie",
                                                     "Rapports",
                                                     "Listes utilisateurs",
                                                     "Exportations",
                                                     "Règlements",
                                                     "Catégorie des remises",
                                                     "Dépots de stockages",
                                                     "Magasins",
                                                     "Catégorie des Stocks",
                                                     "Catégorie des comptes tiers",
                                                     "Catégorie des prix",
                                                     "Exercices clôturation"};

// Counts the ancestors: 0 for a rubrique, 1 for what lies directly below it, 2 for a category
// inside a family. TitreNoeud builds its text on these values. A null node gives 0 too.
int EditAccNiveau(const TKvTreeNode *ANode) {
    int n = 0;
    for (const TKvTreeNode *p = ANode ? ANode->parent() : nullptr; p; p = p->parent())
        ++n;
    return n;
}

// Visits a node before its children, in display order, so the first match kept by AppliquerCoches
// or Noeud is the topmost one. AProc must not add or remove children, as the loop goes by index.
void EditAccVisiter(TKvTreeNode *ANode, const std::function<void(TKvTreeNode *)> &AProc) {
    AProc(ANode);
    for (int i = 0; i < ANode->childCount(); ++i)
        EditAccVisiter(ANode->child(i), AProc);
}

// Serves the queries that return a type number and no label; the second argument, empty in that
// case, is ignored.
QString EditAccDocTitre(const QVariant &AKey, const QString &) {
    const QString t = GetRegistry()->GetDocTitle(AKey.toInt());
    return t.isEmpty() ? QStringLiteral("Documents") : t;
}

} // namespace

// Builds the controls only. The rights manager, the tree and the SQL wait for CreateFrame, so
// nothing here needs the database.
TFrKvEditAccess::TFrKvEditAccess(QWidget *aOwner) : TFrBaseFiche(aOwner), FSrc(&Fgroupes) {
    setObjectName(QStringLiteral("FrKvEditAccess"));
    Fgroupes.SetName(QStringLiteral("groupes"));
    Fgroupes.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

// The detail frame holds pointers to FAccessManager, to the nodes and to the lists of checked
// nodes. Members die before the child widgets, which the base class destroys, so the frame has to
// go first.
TFrKvEditAccess::~TFrKvEditAccess() {
    LibererDetail();
}

void TFrKvEditAccess::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldVertical);
    TLayoutGroup *global =
        root->AddGroup(QStringLiteral("GrpGlobal"), QStringLiteral("Doits d'accès global"));
    TLayoutGroup *l1 = global->AddLigne(QStringLiteral("GrpGlobal1"));
    FNom = new TKvTextEdit;
    FNom->setObjectName(QStringLiteral("nom"));
    FNom->setMaxLength(50);
    FNom->setValidator(new TValidateurMajuscules(FNom));
    FNom->SetDataBinding(&FSrc, QStringLiteral("nom"));
    l1->AddItem(QStringLiteral("itmNom"), FNom, QStringLiteral("Nom"))->SetAlignHorz(ahClient);
    // Unlike the neighbouring editors this combo is not bound to FSrc: Actualiser selects the
    // row's depot in it and ArtdepotPropertiesSelectRecord writes the choice back. A change to how
    // the depot is stored concerns both.
    FArtdepot = new TKvComboBox;
    FArtdepot->setObjectName(QStringLiteral("Artdepot"));
    FArtdepot->setPlaceholderText(QStringLiteral("Tous les dépots"));
    l1->AddItem(QStringLiteral("itmArtdepot"), FArtdepot, QStringLiteral("Dépot"));
    // Qt sends activated for a user's choice, not when the code sets the index, so showing a group
    // does not write into its row.
    connect(FArtdepot, &QComboBox::activated, this, [this] { ArtdepotPropertiesSelectRecord(); });

    TLayoutGroup *l2 = global->AddLigne(QStringLiteral("GrpGlobal2"));
    auto *deb = new TKvDateEdit;
    deb->setObjectName(QStringLiteral("periodedeb"));
    deb->setToolTip(QStringLiteral("Début de la période d'investigation des données"));
    deb->SetDataBinding(&FSrc, QStringLiteral("periodedeb"));
    l2->AddItem(QStringLiteral("itmPeriodeDeb"), deb, QStringLiteral("Du"));
    auto *fin = new TKvDateEdit;
    fin->setObjectName(QStringLiteral("periodefin"));
    fin->setToolTip(QStringLiteral("Fin de la période d'investigation des données"));
    fin->SetDataBinding(&FSrc, QStringLiteral("periodefin"));
    l2->AddItem(QStringLiteral("itmPeriodeFin"), fin, QStringLiteral("Au"));
    auto *jours = new TKvSpinEdit;
    jours->setObjectName(QStringLiteral("nbjours"));
    jours->setDecimals(0);
    jours->setRange(0, 32767);
    jours->setToolTip(QStringLiteral("Nombre de jours avant la date d'aujourd'hui"));
    jours->SetDataBinding(&FSrc, QStringLiteral("nbjours"));
    l2->AddItem(QStringLiteral("itmNbJours"), jours, QStringLiteral("Jours"));

    // AChamp is both the widget's name and the bound field, so it must match a column of the
    // SELECT in CreateFrame.
    auto coche = [&](TLayoutGroup *g, const char *AChamp, const char *AItem, const QString &ATexte) {
        auto *c = new TKvCheckBox;
        c->setObjectName(QLatin1String(AChamp));
        c->setText(ATexte);
        c->SetDataBinding(&FSrc, QLatin1String(AChamp));
        g->AddItem(QLatin1String(AItem), c)->SetShowCaption(false);
    };
    coche(global, "notmodifdate", "Date",
          QStringLiteral(
              "Interdir la modification de la date de saisie par l'utilisateur pour tous les documents"));
    coche(global, "autoristockneg", "Stock Négatif", QStringLiteral("Autoriser le stock négatif"));
    coche(global, "masquerachat", "Achat",
          QStringLiteral("Masquer les infotmations des prix d'achats dans les grilles "));

    TLayoutGroup *corps = root->AddGroup(QStringLiteral("GrpCorps"));
    corps->SetShowCaption(false);
    corps->SetShowBorder(false);
    corps->SetDirection(ldHorizontal);
    corps->SetAlignVert(avClient);
    TLayoutGroup *gauche = corps->AddGroup(QStringLiteral("GrpArbre"));
    gauche->SetShowCaption(false);
    gauche->SetAlignVert(avClient);
    Fnav = new TKvTreeList;
    Fnav->setObjectName(QStringLiteral("nav"));
    Fnav->AddColumn(QStringLiteral("Accessibilté"), 260);
    Fnav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Fnav->SetMultiSelect(true);
    Fnav->SetCheckGroups(true);
    Fnav->setMinimumWidth(220);
    Fnav->setMaximumWidth(360);
    FRecherche = new TKvTreeListSearchPanel(Fnav, {0});
    FRecherche->setObjectName(QStringLiteral("navRecherche"));
    FRecherche->SetInvite(QStringLiteral("Entrer la rubrique à rechecher"));
    FRecherche->setMaximumWidth(360);
    gauche->AddItem(QStringLiteral("itmRecherche"), FRecherche)->SetShowCaption(false);
    TLayoutItem *itNav = gauche->AddItem(QStringLiteral("itmNav"), Fnav);
    itNav->SetShowCaption(false);
    itNav->SetAlignVert(avClient);
    TLayoutGroup *boutons = gauche->AddLigne(QStringLiteral("GrpBoutonsArbre"));
    // The four buttons of the tree, those of the file line and the hidden ones are wired here.
    // AProc is captured by value because the connection outlives Construire.
    auto bouton = [&](TLayoutGroup *g, const char *AName, const QString &ACaption, const QString &AHint,
                      void (TFrKvEditAccess::*AProc)()) {
        auto *b = new QPushButton(ACaption);
        b->setObjectName(QLatin1String(AName));
        b->setToolTip(AHint);
        g->AddItem(QStringLiteral("itm") + QLatin1String(AName), b)->SetShowCaption(false);
        connect(b, &QPushButton::clicked, this, [this, AProc] { (this->*AProc)(); });
        return b;
    };
    bouton(boutons, "btSelectAll", QStringLiteral("Activer tous"),
           QStringLiteral("Activer tous les droits d'accès"), &TFrKvEditAccess::btSelectAllClick);
    bouton(boutons, "btUnselectAll", QStringLiteral("Désactiver tous"),
           QStringLiteral("Désactiver tous les droits d'accès"), &TFrKvEditAccess::btUnselectAllClick);
    TLayoutGroup *boutons2 = gauche->AddLigne(QStringLiteral("GrpBoutonsArbre2"));
    bouton(boutons2, "btReadonlyAll", QStringLiteral("Lectures Seules"), QString(),
           &TFrKvEditAccess::btReadonlyAllClick);
    bouton(boutons2, "btDenyAllDelete", QStringLiteral("Suppressions interdites"),
           QStringLiteral("Désavtiver la suppression pour tous"), &TFrKvEditAccess::btDenyAllDeleteClick);
    TLayoutGroup *fichiers = gauche->AddLigne(QStringLiteral("GrpBoutonsFichier"));
    bouton(fichiers, "btLoadFromjson", QStringLiteral("Charger"),
           QStringLiteral("Charger le groupe à partir d'un fichier json"),
           &TFrKvEditAccess::btLoadFromjsonClick);
    bouton(fichiers, "btSaveJson", QStringLiteral("Sauver"),
           QStringLiteral("Sauvagarder le groupe dans fichier json"), &TFrKvEditAccess::btSaveJsonClick);
    bouton(fichiers, "btAccueilGroupe", QStringLiteral("Accueil..."),
           QStringLiteral("Modèle d'écran d'accueil des membres du groupe qui n'ont pas d'accueil personnel"),
           &TFrKvEditAccess::btAccueilGroupeClick);
    // The main menu's two buttons, kept in a hidden group.
    TLayoutGroup *cache = gauche->AddLigne(QStringLiteral("GrpMainCache"));
    bouton(cache, "btMainSelectAll", QStringLiteral("Activer tous"), QString(),
           &TFrKvEditAccess::btSelectAllClick);
    bouton(cache, "btMainUnselectAll", QStringLiteral("Désactiver tous"), QString(),
           &TFrKvEditAccess::btUnselectAllClick);
    cache->SetVisible(false);

    FGrpDetail = corps->AddGroup(QStringLiteral("GrpDetail"));
    FGrpDetail->SetAlignHorz(ahClient);
    FGrpDetail->SetAlignVert(avClient);
    // Holds one detail editor at a time, a rights frame or the list of actions. No separate flag
    // records which: FrameDroits and ListeActions find out from the type of the control, and
    // LibererDetail empties the place before another is set.
    FItmDetail = FGrpDetail->AddItem(QStringLiteral("itmDetail"));
    FItmDetail->SetShowCaption(false);
    FItmDetail->SetAlignHorz(ahClient);
    FItmDetail->SetAlignVert(avClient);

    Fnav->OnCustomDraw = [this](TKvTreeNode *n, int, QStyleOptionViewItem &o) {
        navCustomDrawDataCell(n, o);
    };
    Fnav->OnNodeCheckChanged = [this](TKvTreeNode *n) { navNodeCheckChanged(n); };
    connect(Fnav, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *n, QTreeWidgetItem *) { navFocusedNodeChanged(n); });

    // AfterInsert gives a new row its defaults. BeforePost takes the rights along with the row
    // whoever posts it, so a Post that does not come from SauverFiche stores them as well.
    Fgroupes.AfterInsert = [this](TDataSet *) { groupesAfterInsert(); };
    Fgroupes.BeforePost = [this](TDataSet *) { CanSaveChange(); };
}

// The order counts: the manager and the tree must exist before Actualiser, which loads the rights
// into the first and links them to the categories of the second. The guard lasts for the whole
// method, so neither filling the tree nor moving in the dataset is taken for a user's action.
void TFrKvEditAccess::CreateFrame() {
    const TDataChgGuard g(CompteurDataChg());
    TFrBaseFiche::CreateFrame();
    // Category numbers are handed out afresh from 1000 each time the frame is created. They are
    // valid for this session of the editor only; the lasting key is the uuid, linked to its number
    // in RafraichirDroits.
    FNodeCounter = 1000;
    FCurrentGroupId = TGUID();
    FCurrentCompoType = 255;
    FAccessManager = std::make_unique<TAccessManager>(GetFactDatabase());
    ConstruireArbreDroits();

    // The depots of the combo.
    FArtdepot->BeginUpdate();
    FArtdepot->ClearItems();
    {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
            GetFactDatabase(), QStringLiteral("select ad.id, ad.nom from artdepot ad order by ad.nom"));
        q->Execute();
        for (; !q->Eof(); q->Next())
            FArtdepot->AddItem(q->AsString(1), q->AsUuid(0));
    }
    FArtdepot->EndUpdate();

    Fgroupes.SetDatabase(GetFactDatabase());
    // The administrator groups are left out whatever the case of their name, so they can be
    // neither edited nor deleted here. The access column carries the rights as text.
    Fgroupes.SetSQL(QStringLiteral(
        "SELECT id, nom, notmodifdate, autoristockneg, periodedeb, periodefin, nbjours, artdepot_id, access, "
        "masquerachat\r\nFROM USERGROUPS\r\nWHERE upper(nom) NOT IN ('ADMIN', 'ADMINISTRATEUR')\r\nORDER BY "
        "nom"));
    // RETURNING id brings back the key the database gives the new group; SauverFiche reads it from
    // the row after ApplyUpdates. COALESCE stores false for a check box left null.
    Fgroupes.SetSQLInsert(QStringLiteral("INSERT INTO usergroups (nom, notmodifdate, autoristockneg, "
                                         "periodedeb, periodefin, nbjours, artdepot_id, "
                                         "access, masquerachat)\r\nVALUES (:nom, COALESCE(:notmodifdate, "
                                         "false), COALESCE(:autoristockneg, false), "
                                         ":periodedeb, :periodefin, :nbjours, :artdepot_id, :access, "
                                         "COALESCE(:masquerachat, false))\r\nRETURNING "
                                         "id"));
    Fgroupes.SetSQLUpdate(QStringLiteral(
        "UPDATE usergroups SET nom = :nom, notmodifdate = COALESCE(:notmodifdate, false), autoristockneg = "
        "COALESCE(:autoristockneg, false),\r\n  periodedeb = :periodedeb, periodefin = :periodefin, nbjours "
        "= "
        ":nbjours, artdepot_id = :artdepot_id, access = :access,\r\n  masquerachat = COALESCE(:masquerachat, "
        "false)\r\nWHERE id = :id"));
    Fgroupes.SetSQLDelete(QStringLiteral("DELETE FROM usergroups WHERE id = :id"));
    Fgroupes.Open();
    const TGUID demande = InfoParams()->Id();
    // With no group to show the editor opens on a new row, filled by groupesAfterInsert. Otherwise
    // it goes to the group asked for, or stays on the first by name when none was.
    if (Fgroupes.RecordCount() == 0)
        Fgroupes.Append();
    else if (!demande.IsEmpty())
        Fgroupes.Locate(QStringLiteral("id"), GUIDToString(demande));
    FGrpDetail->SetShowCaption(false);
    // The tree has just been rebuilt, so a node remembered from before would point to a deleted
    // item.
    FFocusedNode = nullptr;
    Actualiser(demande);
}

// The node gets a bare pointer to its TNodeInfo while FNodeInfos owns the object. The infos must
// therefore live as long as the nodes, and they are cleared together in ConstruireArbreDroits.
TKvTreeNode *TFrKvEditAccess::AjouterNoeud(TKvTreeNode *AParent, const QString &ACaption, TCompoType AKind) {
    TKvTreeNode *n = Fnav->AddNode(AParent);
    n->setText(0, ACaption);
    auto info = std::make_unique<TNodeInfo>();
    info->FCompoType = AKind;
    AttacherDonneesNoeudDroits(n, info.get());
    FNodeInfos.push_back(std::move(info));
    return n;
}

// The query must give the uuid first and the name second. AParam fills its first parameter; an
// invalid QVariant stands for a query without one. The displayed text is capitalised, while
// FCategName keeps the name as the database has it.
void TFrKvEditAccess::AjouterCategories(TKvTreeNode *AParent, TCompoType AKind, const QString &ASql,
                                        const QVariant &AParam) {
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(GetFactDatabase(), ASql);
    if (AParam.isValid()) {
        if (TKvPgParam *p = q->Params().Count() > 0 ? q->Params().Items(0) : nullptr)
            p->SetValue(AParam);
    }
    q->Execute();
    // Only the query of the periods has a third column, so it is read for that kind alone.
    const bool periode = AKind == TCT_EXERCICE;
    for (; !q->Eof(); q->Next()) {
        const QString nom = q->AsString(1);
        TKvTreeNode *n = AjouterNoeud(AParent, CapitalizeText(nom), AKind);
        TNodeInfo *d = DonneesNoeudDroits(n);
        d->Fuid = q->AsString(0);
        // A category listed under several families keeps one number: its rights are one entry.
        int &code = FCodesCategories[AKind][d->Fuid];
        // A key seen for the first time reads 0, meaning no number yet. The first category takes
        // 1000 and the next 1001; the first one met again under another family finds 1000. The map
        // is kept per kind, but the counter is common to all kinds, so two kinds never get the
        // same number.
        if (code == 0)
            code = FNodeCounter++;
        d->FCodeCat = code;
        d->FCategName = nom;
        if (periode)
            d->FCloture = q->AsBoolean(2);
    }
}

// Adds a level of families under a rubrique, then the categories of each. The families are read
// into memory and their query is closed before the detail queries run, so two reads are never open
// at once on the connection. ASqlDetail takes the family's key as its first parameter.
void TFrKvEditAccess::AjouterGroupes(
    TCompoType AKind, const QString &ASqlGroupes, const QString &ASqlDetail,
    const std::function<QString(const QVariant &, const QString &)> &ALibelle) {
    struct TGroupeLu {
        QVariant cle;
        QString libelle;
        bool classe;
    };
    std::vector<TGroupeLu> lus;
    {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(GetFactDatabase(), ASqlGroupes);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            // The key's own column type decides: a uuid travels as text and ends in Fuid, another
            // key as an integer in FTypeCat. The same QVariant is then the parameter of the detail
            // query, so its type has to suit the column compared there.
            const bool classe = q->FieldInfo(0).FieldType == 2950; // uuid
            const QVariant cle = classe ? QVariant(q->AsString(0)) : QVariant(q->AsInt32(0));
            const QString texte = q->FieldCount() > 1 ? q->AsString(1) : QString();
            lus.push_back({cle, ALibelle ? ALibelle(cle, texte) : texte, classe});
        }
    }
    for (const TGroupeLu &g : lus) {
        TKvTreeNode *n = AjouterNoeud(FNodeRub[AKind], CapitalizeText(g.libelle), AKind);
        // A family gets its key but no category number: it has no rights of its own and only
        // gathers the categories below it.
        TNodeInfo *d = DonneesNoeudDroits(n);
        if (g.classe)
            d->Fuid = g.cle.toString();
        else
            d->FTypeCat = g.cle.toInt();
        AjouterCategories(n, AKind, ASqlDetail, g.cle);
    }
}

void TFrKvEditAccess::ConstruireArbreDroits() {
    // The nodes go before the infos they point to. The numbers and the lists of checked nodes are
    // emptied too, since both refer to the tree being dropped.
    Fnav->Clear();
    FNodeInfos.clear();
    FCodesCategories = {};
    FRubNodesCheckeds = {};
    Fnav->BeginUpdate();
    FNodeActions = AjouterNoeud(nullptr, QStringLiteral("Actions du logiciel"), TCT_MAIN);
    // A negative number keeps this node out of every test for a category, which asks for a number
    // above 0. Its own editor is chosen by comparing the pointer with FNodeActions.
    DonneesNoeudDroits(FNodeActions)->FCodeCat = -1;
    for (int k = 0; k < CompoTypeCount; ++k)
        FNodeRub[size_t(k)] = AjouterNoeud(nullptr, QString::fromUtf8(EditAccCaptions[k]), TCompoType(k));

    // The main window's ribbon categories: no check box, no further level.
    {
        TBarManRessources main(TCT_MAIN, TSTRL_LIST);
        for (int i = 0; i < main.CatsCount(); ++i) {
            TKvTreeNode *n = AjouterNoeud(FNodeRub[TCT_MAIN], main.GetCategorie(i), TCT_MAIN);
            // Dropping the flags stops the user from ticking; the stored state has to go as well,
            // because Qt draws a box as long as that role holds a value.
            n->setFlags(n->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate));
            n->setData(0, Qt::CheckStateRole, QVariant());
            // Counted from 1, since 0 stands for a node that is not a category.
            DonneesNoeudDroits(n)->FCodeCat = i + 1;
        }
    }
    AjouterGroupes(
        TCT_ARTICLE,
        QStringLiteral(
            "select distinct t.typeoper, t.famille from typeoperArt t join catarticle c on c.typex "
            "= t.typex order by t.typeoper"),
        QStringLiteral("select c.id, c.categorie from catarticle c where c.typex in (select t.typex from "
                       "typeoperart t where t.typeoper = :typex) order by c.categorie"),
        {});
    AjouterGroupes(
        TCT_CLIENT,
        QStringLiteral("select distinct t.typeoper, t.famille from typeopercli t join catclient c on c.typex "
                       "= t.typex order by t.typeoper"),
        QStringLiteral("select c.id, c.categorie from catclient c where c.typex in (select t.typex from "
                       "typeopercli t where t.typeoper = :typex) order by c.categorie"),
        {});
    const QString catFacture = QStringLiteral(
        "select c.id, c.categorie from catfacture c where c.typex = :typex order by c.categorie");
    // Types 13 to 16 are settlements and go to the next rubrique with labels written in its SQL.
    // The others have no label in the query, hence EditAccDocTitre.
    AjouterGroupes(
        TCT_DOCUMENT,
        QStringLiteral("select distinct c.typex from catfacture c where c.typex not in (13, 14, 15, 16) "
                       "order by c.typex"),
        catFacture, EditAccDocTitre);
    AjouterGroupes(
        TCT_DOCREGL,
        QStringLiteral("select distinct c.typex, case c.typex when 13 then 'Règlements clients' when 14 "
                       "then 'Règlements fournisseurs' when 15 then 'Règlements divers' else 'Autres "
                       "règlements' end from catfacture c where c.typex in (13, 14, 15, 16) order by "
                       "c.typex"),
        catFacture, {});
    // Same families and categories as the documents but another kind, so each category gets a
    // second number and its rights on due dates are set apart from those on documents.
    AjouterGroupes(
        TCT_ECHEANCE,
        QStringLiteral("select distinct c.typex from catfacture c where c.typex not in (13, 14, 15, 16) "
                       "order by c.typex"),
        catFacture, EditAccDocTitre);
    AjouterGroupes(
        TCT_TRESOR,
        QStringLiteral("select distinct t.typex, case t.typex when 1 then 'Caisse' when 2 then 'Compte "
                       "d''attente' when 3 then 'Compte banque' else 'Trésorerie' end as nom from "
                       "tresorerie t order by t.typex"),
        QStringLiteral("select t.id, coalesce(t.nocompte, '') || ' ' || coalesce(t.nombanque, '') as nom "
                       "from tresorerie t where t.typex = :typex order by t.nocompte"),
        {});
    const QString classes = QStringLiteral("select id, CATEGORIE from CATCLASSE order by CATEGORIE");
    AjouterGroupes(TCT_RAPPORT, classes,
                   QStringLiteral("select id, titre from rapport where codeclass_id = :class order by titre"),
                   {});
    AjouterGroupes(
        TCT_LIST, classes,
        QStringLiteral("select id, titre from userliste where codeclass_id = :class order by titre"), {});
    AjouterGroupes(
        TCT_EXPORT, classes,
        QStringLiteral("select id, titre from exportdata where codeclass_id = :class order by titre"), {});
    // These kinds have no families: their categories hang directly under the rubrique, at level 1.
    const std::pair<TCompoType, const char *> simples[] = {
        {TCT_REGLEMENT, "select r.id, r.modereglement from reglement r order by r.modereglement"},
        {TCT_CATPAYREMISE, "select r.id, r.categorie from catpayrem r order by r.categorie"},
        {TCT_DEPOT, "select r.id, r.nom from artdepot r order by r.nom"},
        {TCT_MAG, "select r.id, r.nom from magazin r order by r.nom"},
        {TCT_CATSTOCK, "select r.id, r.categorie from catstock r order by r.categorie"},
        {TCT_CATCOMPTECLI, "select r.id, r.categorie from catcomptecli r order by r.categorie"},
        {TCT_TARIF, "select r.id, r.categorie from catprix r order by r.categorie"},
        {TCT_EXERCICE, "select id, nom, coalesce(cloture,false) from PERIODECLOTURES order by nom"}};
    for (const auto &[kind, sql] : simples)
        AjouterCategories(FNodeRub[kind], kind, QString::fromUtf8(sql), {});
    Fnav->EndUpdate();
    // Hidden rather than left out, because FNodeRub is walked over all kinds and each entry must
    // be a real node. The visible way to the software's actions is FNodeActions.
    FNodeRub[TCT_MAIN]->setHidden(true);
    Fnav->SetColumnsAutoWidth(true);
}

// ---------------------------------------------------------------------------------------------
// Loading and saving the group

void TFrKvEditAccess::Actualiser(const TGUID &AId) {
    if (!Fgroupes.Active())
        return;
    // An empty AId means the row the dataset already stands on; the window's AfterScroll uses it
    // so.
    TField *id = Fgroupes.FieldByName(QStringLiteral("id"));
    // Done under the guard, so the window's scroll handlers neither save nor load during this
    // move.
    if (!AId.IsEmpty() && AId != id->AsGuid()) {
        const TDataChgGuard g(CompteurDataChg());
        Fgroupes.Locate(QStringLiteral("id"), GUIDToString(AId));
    }
    // An empty FCurrentGroupId never matches, which is how AddGroupe and SupprimerFiche force a
    // reload. For the group already loaded, reading the access text again would throw away rights
    // changed but not yet written to the row.
    if (!FCurrentGroupId.IsEmpty() && FCurrentGroupId == id->AsGuid())
        return; // the rights in memory are kept
    {
        const TDataChgGuard g(CompteurDataChg());
        FCurrentGroupId = id->AsGuid();
        FTouche = false;
        const TGUID depot = Fgroupes.FieldByName(QStringLiteral("artdepot_id"))->AsGuid();
        // -1 selects nothing and lets the combo show its placeholder for all depots. It stays so
        // when the group has no depot or when its depot is not in the list.
        int choix = -1;
        for (int i = 0; !depot.IsEmpty() && i < FArtdepot->ItemCount(); ++i)
            if (const TGUID *gd = std::any_cast<TGUID>(&FArtdepot->ItemObject(i)); gd && *gd == depot)
                choix = i;
        FArtdepot->SetItemIndex(choix);
        try {
            FAccessManager->LoadData(Fgroupes.FieldByName(QStringLiteral("access"))->AsString());
        } catch (const std::exception &e) {
            Prompts::ShowError(QString::fromUtf8(e.what()));
        }
        // Raised when a group is loaded from its row; the import and the json file call LoadData
        // themselves and do not come through here.
        if (!FAccessManager->MainNonConvertis().isEmpty())
            Prompts::ShowWarning(
                QStringLiteral("Groupe ") + Fgroupes.FieldByName(QStringLiteral("nom"))->AsString() +
                QStringLiteral(" : ces boutons interdits du menu principal (VELMOR6) ") +
                QStringLiteral("n'existent plus dans VELMOR7 et ne sont pas repris dans les "
                               "actions du logiciel :") +
                QStringLiteral("\r\n") + FAccessManager->MainNonConvertis().join(QLatin1Char(',')));
    }
    RafraichirDroits();
}

// To be called after each change of the whole set of rights. It links the categories again,
// repaints the tree, whose style follows the restrictions, and refreshes the detail shown: a
// rights frame is updated in place, the list of actions is built anew.
void TFrKvEditAccess::RafraichirDroits() {
    Fnav->ForEachNode([this](TKvTreeNode *n) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        // Stored rights are keyed by uuid, while the frames ask by session number; this link joins
        // the two. The ribbon categories are passed over because they have a fixed number and no
        // uuid, families because they have no number.
        if (d && d->FCompoType != TCT_MAIN && d->FCodeCat > 0 && !d->Fuid.isEmpty())
            FAccessManager->LinkCodeCat(d->FCompoType, d->Fuid, d->FCodeCat);
    });
    Fnav->viewport()->update();
    if (TFrKvAcess *f = FrameDroits())
        f->ShowAuto();
    else if (ListeActions() && FFocusedNode == FNodeActions)
        ShowActions();
}

// Moves the rights from the manager into the access field, and does nothing while they are
// unchanged. SauverFiche calls it first, and BeforePost calls it again for a Post started
// elsewhere.
void TFrKvEditAccess::CanSaveChange() {
    if (!FAccessManager || !FAccessManager->Modified())
        return;
    // A change of rights alone leaves the dataset browsing; without Edit the field could not be
    // written and SauverFiche would find nothing to post. Within BeforePost the row is already in
    // edit or insert, so this is skipped.
    if (Fgroupes.State() == dsBrowse)
        Fgroupes.Edit();
    Fgroupes.FieldByName(QStringLiteral("access"))->SetAsString(FAccessManager->SaveData());
}

// Saves in two stages: Post closes the edited row in the dataset, then ApplyUpdates sends the
// waiting changes to the database. Success clears both marks of change; a failure is shown, raises
// flgError and leaves them, so the next attempt still sees something to save.
bool TFrKvEditAccess::SauverFiche() {
    try {
        CanSaveChange();
        {
            const TDataChgGuard g(CompteurDataChg());
            if (Fgroupes.State() == dsEdit || Fgroupes.State() == dsInsert)
                Fgroupes.Post();
            if (Fgroupes.ChangeCount() > 0)
                Fgroupes.ApplyUpdates();
        }
        // Read after ApplyUpdates, because a new group has no id before its INSERT has run.
        FCurrentGroupId = Fgroupes.FieldByName(QStringLiteral("id"))->AsGuid();
        InfoParams()->SetId(FCurrentGroupId);
        SetModifiedByUser(false);
        FTouche = false;
        return true;
    } catch (const std::exception &e) {
        InfoParams()->flgError = true;
        ShowError(e, QStringLiteral("TFrKvEditAccess.SauverFiche"));
        return false;
    }
}

// The gate to pass before leaving the current group: true when nothing is pending or the save
// succeeded, false when the group must stay. With AEchec the closing message is returned for the
// caller to show, otherwise it is displayed here.
bool TFrKvEditAccess::SauverSiModifie(QString *AEchec) {
    if (!Fgroupes.Active())
        return true;
    // Each test sees a different kind of change: rights, editors, a row open for editing, and rows
    // posted but not applied. A new row counts even when left as it is.
    if (FAccessManager->Modified() || ModifiedByUser() || Fgroupes.State() == dsEdit ||
        Fgroupes.State() == dsInsert || Fgroupes.ChangeCount() > 0) {
        // Cleared first because SauverFiche only ever raises it; an old error would make a good
        // save look failed.
        InfoParams()->flgError = false;
        SauverFiche();
        if (InfoParams()->flgError) {
            const QString message = QStringLiteral("Les modifications du groupe ") +
                                    Fgroupes.FieldByName(QStringLiteral("nom"))->AsString() +
                                    QStringLiteral(" n'ont pas pu être enregistrées.");
            if (AEchec)
                *AEchec = message;
            else
                Prompts::ShowError(message);
            return false;
        }
    }
    return true;
}

// Runs on each insert, including the one CreateFrame makes for an empty table. The guard keeps
// these defaults from counting as the user's input.
void TFrKvEditAccess::groupesAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    Fgroupes.FieldByName(QStringLiteral("nom"))->SetAsString(QStringLiteral("Nouveau Groupe"));
    for (const char *c : {"notmodifdate", "autoristockneg", "masquerachat"})
        Fgroupes.FieldByName(QLatin1String(c))->SetAsBoolean(false);
}

// FTouche records real input in the row, unlike ModifiedByUser, which AddGroupe sets for a group
// nobody has typed in. SupprimerFiche needs the difference.
void TFrKvEditAccess::EditeurModifie(QObject *Sender) {
    TFrBaseFiche::EditeurModifie(Sender);
    FTouche = true;
}

// Saves the current group first, then opens an empty one. The manager is cleared and the id
// emptied before Actualiser, so that it does not take the new row for the group already loaded;
// Actualiser also resets FTouche.
void TFrKvEditAccess::AddGroupe() {
    if (!SauverSiModifie())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        Fgroupes.Append();
        FCurrentGroupId = TGUID();
        FAccessManager->Clear();
        Actualiser(TGUID());
    }
    // Set after the guarded block, so that the new group is saved when the user leaves it, even
    // untouched.
    SetModifiedByUser(true);
}

// Creates a group with the rights of another. Only the access text is copied: name, dates and
// boxes take the defaults of a new row.
void TFrKvEditAccess::ImporterGroupe() {
    if (!SauverSiModifie())
        return;
    TGUID choisi;
    Formes().execute(
        FormeClasseOf<TFokvChoixGroupe>(), {}, [&choisi](TCustomInfoParams &p) { choisi = p.Id(); }, false);
    // Nothing has been added yet at this point, nor at the next return, so giving up in the dialog
    // or choosing a group deleted meanwhile leaves no stray row.
    if (choisi.IsEmpty())
        return;
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
        GetFactDatabase(), QStringLiteral("select access from usergroups where id = :id"));
    q->Params().Items(0)->SetAsGuid(choisi);
    q->Execute();
    if (q->Eof())
        return;
    const QString access = q->AsString(0);
    {
        const TDataChgGuard g(CompteurDataChg());
        Fgroupes.Append();
        FCurrentGroupId = TGUID();
        Fgroupes.FieldByName(QStringLiteral("access"))->SetAsString(access);
        try {
            FAccessManager->LoadData(access);
        } catch (const std::exception &e) {
            Prompts::ShowError(QString::fromUtf8(e.what()));
        }
        // Loading is not a change for the manager, whereas here the rights are new to this row;
        // the mark lets CanSaveChange write them.
        FAccessManager->SetModified(true);
    }
    SetModifiedByUser(true);
    FTouche = true;
    RafraichirDroits();
}

// Returns true only when a delete went through. Dropping an untouched new group, answering no and
// a failure all return false; flgError singles out the failure.
bool TFrKvEditAccess::SupprimerFiche() {
    InfoParams()->flgError = false;
    if (!Fgroupes.Active())
        return false;
    // A new group nobody has typed in and whose rights are unchanged is dropped without a
    // question, as there is nothing to lose.
    if (Fgroupes.State() == dsInsert && !FTouche && !FAccessManager->Modified()) {
        const TDataChgGuard g(CompteurDataChg());
        Fgroupes.Cancel();
        SetModifiedByUser(false);
        FCurrentGroupId = TGUID();
        Actualiser(TGUID());
        return false;
    }
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer ce groupe ?")) != TPromptResult::Yes)
        return false;
    try {
        {
            const TDataChgGuard g(CompteurDataChg());
            // A row still being inserted exists in the dataset alone, so cancelling is enough. A
            // stored one is deleted there, and the DELETE reaches the database with ApplyUpdates.
            if (Fgroupes.State() == dsInsert)
                Fgroupes.Cancel();
            else
                Fgroupes.Delete();
            Fgroupes.ApplyUpdates();
        }
        SetModifiedByUser(false);
        // Emptied so that Actualiser loads the row on which the dataset now stands, with its
        // rights, in place of the group just removed.
        FCurrentGroupId = TGUID();
        Actualiser(TGUID());
        return true;
    } catch (const std::exception &e) {
        InfoParams()->flgError = true;
        Prompts::ShowError(QStringLiteral("Ce groupe ne peut être supprimé : ") + QStringLiteral("\r") +
                           QString::fromUtf8(e.what()));
        return false;
    }
}

void TFrKvEditAccess::BoutonCancel(TCloseAction &Action) {
    const TDataChgGuard g(CompteurDataChg());
    if (Fgroupes.Active()) {
        // The open edit is abandoned first, then the changes posted but not applied. The guard
        // covers both, since either may move the row and would otherwise have the window save what
        // is being given up.
        if (Fgroupes.State() == dsEdit || Fgroupes.State() == dsInsert)
            Fgroupes.Cancel();
        if (Fgroupes.ChangeCount() > 0)
            Fgroupes.CancelUpdates();
    }
    Action = caFree;
    SetModifiedByUser(false);
}

// Writes the chosen depot into the row. An item without a uuid, or an empty one, clears the field,
// which Actualiser later shows as all depots.
void TFrKvEditAccess::ArtdepotPropertiesSelectRecord() {
    if (flgDataChg() || !Fgroupes.Active())
        return;
    const std::any &o = FArtdepot->ItemObject(FArtdepot->ItemIndex());
    // The combo has no data binding to open the row for it, so this must come before the field is
    // set.
    if (Fgroupes.State() == dsBrowse)
        Fgroupes.Edit();
    TField *f = Fgroupes.FieldByName(QStringLiteral("artdepot_id"));
    if (const TGUID *g = std::any_cast<TGUID>(&o); g && !g->IsEmpty())
        f->SetAsGuid(*g);
    else
        f->Clear();
    SetModifiedByUser(true);
    FTouche = true;
}

// ---------------------------------------------------------------------------------------------
// The rights tree

TKvTreeNode *TFrKvEditAccess::RubriqueDe(TKvTreeNode *ANode) const {
    // Climbs to the root of the node's branch. The actions node gives null, as it is no rubrique:
    // it has no list of checked nodes and no title of that form.
    TKvTreeNode *n = ANode;
    while (n && n->parent())
        n = n->parent();
    return n == FNodeActions ? nullptr : n;
}

TFrKvAcess *TFrKvEditAccess::FrameDroits() const {
    return dynamic_cast<TFrKvAcess *>(FItmDetail->Control());
}

TKvTreeList *TFrKvEditAccess::ListeActions() const {
    return dynamic_cast<TKvTreeList *>(FItmDetail->Control());
}

void TFrKvEditAccess::LibererDetail() {
    if (FItmDetail)
        TFrKvAcess::detruireLayoutItem(FItmDetail);
}

// Tells how a node is to be painted: 0 without restriction, 1 for the menu or the actions, 2 for a
// category. A node without rights of its own takes the first non-zero answer among its
// descendants, so a single restricted category marks its family and its rubrique. It is worked out
// at each painting, with nothing to keep up to date.
int TFrKvEditAccess::EtatRestriction(TKvTreeNode *ANode) const {
    if (!ANode || !FAccessManager)
        return 0;
    if (ANode == FNodeActions)
        return FAccessManager->NbActionsInterdites() > 0 ? 1 : 0;
    const TNodeInfo *d = DonneesNoeudDroits(ANode);
    if (d && d->FCodeCat >= 1 && !FAccessManager->isAcessEmptyCat(d->FCompoType, d->FCodeCat))
        return d->FCompoType == TCT_MAIN ? 1 : 2;
    for (int i = 0; i < ANode->childCount(); ++i)
        if (const int e = EtatRestriction(ANode->child(i)))
            return e;
    return 0;
}

void TFrKvEditAccess::navCustomDrawDataCell(TKvTreeNode *ANode, QStyleOptionViewItem &AOption) {
    // A selected row keeps the colours of the selection, which these would make hard to read.
    if (!ANode || !FAccessManager || (AOption.state & QStyle::State_Selected))
        return;
    const int etat = EtatRestriction(ANode);
    if (etat > 0) {
        AOption.font.setItalic(true);
        // Rubriques are underlined; the levels below are coloured instead, by the kind of
        // restriction.
        if (!ANode->parent())
            AOption.font.setUnderline(true);
        else
            AOption.palette.setColor(QPalette::Text, QApplication::palette().color(
                                                         etat == 1 ? QPalette::Link : QPalette::Highlight));
    }
    // Comes last so that the grey of a closed period prevails over the colour of a restriction;
    // the italics remain.
    if (const TNodeInfo *d = DonneesNoeudDroits(ANode); d && d->FCloture)
        AOption.palette.setColor(QPalette::Text,
                                 QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

void TFrKvEditAccess::navFocusedNodeChanged(TKvTreeNode *ANode) {
    if (flgDataChg() || !DonneesNoeudDroits(ANode))
        return;
    FFocusedNode = ANode;
    // Posted, not called, so the tree finishes its own event before the detail is replaced. The
    // message carries no node: AfficherNoeud reads FFocusedNode when it runs, so after several
    // quick moves it shows the last one.
    Messenger()->Post(WM_AFFICHER_NOEUD);
}

// One click on a family changes many boxes and brings one call for each. The first posts the
// message and raises FWMStartCheck, the others return at once, and AppliquerCoches lowers the flag
// after reading the final state of all boxes.
void TFrKvEditAccess::navNodeCheckChanged(TKvTreeNode *ANode) {
    if (flgDataChg() || FWMStartCheck || !ANode)
        return;
    if (ANode == FNodeActions) {
        const TDataChgGuard g(CompteurDataChg());
        // The actions node is opened by focus, not by its box, so a tick on it is undone; the
        // guard keeps this change from coming back here.
        ANode->setCheckState(0, Qt::Unchecked);
        return;
    }
    FWMStartCheck = true;
    // The rubrique's address travels as an integer and is turned back into a node by
    // TraiterMessage.
    Messenger()->Post(WM_APPLIQUER_COCHES, reinterpret_cast<qintptr>(RubriqueDe(ANode)));
}

bool TFrKvEditAccess::TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) {
    if (AMsg == WM_AFFICHER_NOEUD) {
        AfficherNoeud();
        return true;
    }
    if (AMsg == WM_APPLIQUER_COCHES) {
        AppliquerCoches(reinterpret_cast<TKvTreeNode *>(AWParam));
        return true;
    }
    return TFrBaseFiche::TraiterMessage(AMsg, AWParam, ALParam);
}

// Chooses the detail for the focused node. The actions node opens its list, a category or a
// checked node its rights frame, and an unchecked rubrique or family is first checked so that it
// stands for all its categories.
void TFrKvEditAccess::AfficherNoeud() {
    LayoutBase()->BeginUpdate();
    TKvTreeNode *n = FFocusedNode;
    const TNodeInfo *d = DonneesNoeudDroits(n);
    if (!n || !d) {
        LibererDetail();
        FGrpDetail->SetShowCaption(false);
    } else if (n == FNodeActions) {
        ShowActions();
    } else if (n->checkState(0) == Qt::Checked || d->FCompoType == TCT_MAIN || d->FCodeCat != 0) {
        TFrKvAcess *f = FrameDroits();
        // Same kind as the frame on screen: it is given the new node and refreshed, which spares
        // building it again.
        if (f && d->FCompoType != TCT_MAIN && FCurrentCompoType == d->FCompoType) {
            FGrpDetail->SetCaption(TitreNoeud(n));
            f->InfoParams()->FFocusedNode = n;
            f->ShowAuto();
        } else {
            LibererDetail();
            ShowRubrique(n);
        }
    } else {
        {
            // Focusing a heading selects it alone: the rubriques are unchecked, which relies on
            // the state spreading to the children, then this node is checked. The guard silences
            // the signals, since AppliquerCoches is called directly below.
            const TDataChgGuard g(CompteurDataChg());
            for (TKvTreeNode *r : FNodeRub)
                r->setCheckState(0, Qt::Unchecked);
            n->setCheckState(0, Qt::Checked);
        }
        AppliquerCoches(RubriqueDe(n));
    }
    LayoutBase()->EndUpdate();
}

// Rebuilds the multiple selection from the boxes. Only one rubrique may hold checked nodes,
// because a frame edits a single kind of rights; the boxes of the others are cleared. A null
// ARubrique matches none and empties the whole selection.
void TFrKvEditAccess::AppliquerCoches(TKvTreeNode *ARubrique) {
    TKvTreeNode *premier = nullptr;
    {
        const TDataChgGuard g(CompteurDataChg());
        for (int k = 0; k < CompoTypeCount; ++k) {
            // Cleared and refilled in place: a frame on screen holds a pointer to this very list
            // and sees the new selection at its next ShowAuto.
            FRubNodesCheckeds[size_t(k)].clear();
            TKvTreeNode *r = FNodeRub[size_t(k)];
            if (r == ARubrique) {
                EditAccVisiter(r, [&](TKvTreeNode *n) {
                    const TNodeInfo *d = DonneesNoeudDroits(n);
                    // Checked families and rubriques are left out; only nodes with a category
                    // number have rights to set. The first one becomes the node shown.
                    if (d && d->FCodeCat > 0 && n->checkState(0) == Qt::Checked) {
                        FRubNodesCheckeds[size_t(k)].append(n);
                        if (!premier)
                            premier = n;
                    }
                });
            } else if (k != TCT_MAIN && r->checkState(0) != Qt::Unchecked) {
                r->setCheckState(0, Qt::Unchecked);
            }
        }
    }
    // Lowered after the boxes have settled, so that the next click can post its message.
    FWMStartCheck = false;
    TFrKvAcess *f = FrameDroits();
    // The first checked node already has the focus, so the frame stays and only its title and
    // content follow the new selection.
    if (premier && premier == FFocusedNode) {
        if (f && FCurrentCompoType != TCT_MAIN) {
            FGrpDetail->SetCaption(TitreNoeud(FFocusedNode));
            f->ShowAuto();
        }
        return;
    }
    FFocusedNode = premier;
    if (premier) {
        // Without the guard this move would post a second display message, although ShowRubrique
        // is called just below.
        const TDataChgGuard g(CompteurDataChg());
        Fnav->SetFocusedNode(premier);
    }
    LibererDetail();
    if (premier)
        ShowRubrique(premier);
    else
        FGrpDetail->SetShowCaption(false);
}

// Creates the frame suited to the node's kind and puts it in the detail place, which the caller
// must have emptied with LibererDetail.
void TFrKvEditAccess::ShowRubrique(TKvTreeNode *ANode) {
    const TNodeInfo *d = DonneesNoeudDroits(ANode);
    if (!d)
        return;
    // A rubrique or family has no rights of its own, so it gets a frame only when it is checked
    // and at least one category is selected under its kind.
    if (d->FCodeCat < 1 &&
        !(ANode->checkState(0) == Qt::Checked && !FRubNodesCheckeds[d->FCompoType].isEmpty()))
        return;
    FCurrentCompoType = d->FCompoType;
    TFrKvAcess *f = nullptr;
    switch (d->FCompoType) {
    case TCT_MAIN:
        f = new TFrKvAcess(nullptr);
        break;
    case TCT_DOCUMENT:
    case TCT_DOCREGL:
    case TCT_ECHEANCE:
        f = new TFrKvAcessDocument(nullptr);
        break;
    case TCT_TRESOR:
        f = new TFrKvAcessTresor(nullptr);
        break;
    default:
        f = new TFrKvAcessArticle(nullptr);
        break;
    }
    TAcessInfoParams p;
    p.FFocusedNode = ANode;
    // The address of the live list, not a copy, so AppliquerCoches can change the selection
    // without rebuilding the frame.
    p.FSelectedNodes = &FRubNodesCheckeds[d->FCompoType];
    p.FaccManager = FAccessManager.get();
    f->SetInfoParams(p);
    // Until SetControl the frame, created without a parent, belongs to this method, which must
    // delete it itself if CreateFrame throws.
    try {
        f->CreateFrame();
    } catch (...) {
        delete f;
        throw;
    }
    FItmDetail->SetControl(f);
    FGrpDetail->SetCaption(TitreNoeud(ANode));
    FGrpDetail->SetShowCaption(true);
    f->ShowAuto();
    // A change in the frame repaints the tree (the painting follows the restrictions).
    for (QCheckBox *c : f->findChildren<QCheckBox *>())
        connect(c, &QCheckBox::stateChanged, Fnav->viewport(), qOverload<>(&QWidget::update));
}

// Makes the heading of the detail. Under "Trésorerie", the family Caisse gives "Trésorerie :
// Caisse" and an account X inside it "Trésorerie : Caisse (X)". The menu and the actions get an
// empty text.
QString TFrKvEditAccess::TitreNoeud(TKvTreeNode *ANode) const {
    if (!ANode)
        return QString();
    TKvTreeNode *r = RubriqueDe(ANode);
    const TNodeInfo *d = DonneesNoeudDroits(ANode);
    if (!r || !d || d->FCompoType == TCT_MAIN)
        return QString();
    const QString rub = r->text(0);
    // Tested before the level, because a checked node shows the rights of the whole selection and
    // its own name would mislead.
    if (ANode->checkState(0) == Qt::Checked && !FRubNodesCheckeds[d->FCompoType].isEmpty())
        return rub + QStringLiteral(" : Sélection multiple");
    const int niveau = EditAccNiveau(ANode);
    if (niveau == 1)
        return rub + QStringLiteral(" : ") + ANode->text(0);
    if (niveau == 2)
        return rub + QStringLiteral(" : ") + ANode->parent()->text(0) + QStringLiteral(" (") +
               ANode->text(0) + QStringLiteral(")");
    return rub;
}

TKvTreeNode *TFrKvEditAccess::Noeud(TCompoType AKind, const QString &ACaption) const {
    TKvTreeNode *trouve = nullptr;
    EditAccVisiter(FNodeRub[AKind], [&](TKvTreeNode *n) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        // The displayed text is capitalised, so the raw category name is accepted as well. The
        // search starts at the rubrique itself and keeps the first match, though the walk goes on
        // to the end.
        if (!trouve && (n->text(0) == ACaption || (d && d->FCodeCat > 0 && d->FCategName == ACaption)))
            trouve = n;
    });
    return trouve;
}

QPushButton *TFrKvEditAccess::Bouton(const QString &AName) const {
    return findChild<QPushButton *>(AName);
}

// ---------------------------------------------------------------------------------------------
// The actions list

QString TFrKvEditAccess::GroupeAction(const TVelmorDefinitionAction &ADef) {
    return GroupeAction(ADef.Id(), ADef.Categorie());
}

QString TFrKvEditAccess::GroupeAction(const QString &AId, const QString &ACategorie) {
    static const std::pair<const char *, const char *> prefixes[] = {
        {"dossiers", "Dossiers et administration"},
        {"exercice", "Exercice et reports"},
        {"outils", "Outils"},
        {"rapports", "Rapports, listes et scripts"},
        {"fenetres", "Fenêtres"},
        {"acces", "Barre d'accès rapide"},
        {"documents", "Documents"},
        {"vente", "Vente"},
        {"achat", "Achat"},
        {"interface", "Interface du logiciel"},
        {"controle", "Contrôle de gestion"}};
    const QString &id = AId;
    // The shared window actions come first, so they stay together whatever their category says.
    if (id.startsWith(QStringLiteral("commun."), Qt::CaseInsensitive))
        return QStringLiteral("Actions communes des fenêtres");
    // The part before " > " names the group: "Vente > Factures" gives "Vente". A category without
    // that mark is not used.
    const int sep = ACategorie.indexOf(QStringLiteral(" > "));
    if (sep >= 0)
        return ACategorie.left(sep);
    // Last resort, the part of the id before its first dot, whatever its case: an id beginning
    // with "outils." falls under "Outils". An unknown prefix, or an id without a dot, ends in the
    // general group.
    const int point = id.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const QString prefixe = id.left(point);
        for (const auto &[p, label] : prefixes)
            if (prefixe.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(label);
    }
    return QStringLiteral("Autres actions des fenêtres");
}

// Builds the list of linked actions anew at each call, so its boxes reflect the manager's present
// state. It empties the detail place itself, which ShowRubrique leaves to its caller.
void TFrKvEditAccess::ShowActions() {
    LibererDetail();
    FCurrentCompoType = TCT_MAIN;
    auto *liste = new TKvTreeList;
    liste->setObjectName(QStringLiteral("navActions"));
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste->SetCheckGroups(true);
    liste->AddColumn(QStringLiteral("Action (cochée = autorisée)"), 300);
    liste->AddColumn(QStringLiteral("Description"), 400);
    liste->SetColumnsAutoWidth(true);
    liste->setHeaderHidden(false);
    QList<const TVelmorDefinitionAction *> defs = RegistreActions().DefinitionsLiees();
    // By group, then by title, both without regard to case; actions equal on both keep the order
    // of the registry. The headings are created in the order they are met, so this sort orders
    // them too.
    std::stable_sort(defs.begin(), defs.end(),
                     [](const TVelmorDefinitionAction *a, const TVelmorDefinitionAction *b) {
                         const int c = GroupeAction(*a).compare(GroupeAction(*b), Qt::CaseInsensitive);
                         return c != 0 ? c < 0 : a->Titre().compare(b->Titre(), Qt::CaseInsensitive) < 0;
                     });
    QHash<QString, TKvTreeNode *> groupes;
    liste->BeginUpdate();
    for (const TVelmorDefinitionAction *def : defs) {
        const QString label = GroupeAction(*def);
        // A reference into the hash: a label not met before reads null and gets its heading just
        // below. It is used only within this turn, as a later insertion may move the entry.
        TKvTreeNode *&g = groupes[label];
        if (!g) {
            g = liste->AddNode(nullptr);
            g->setText(0, label);
        }
        TKvTreeNode *n = liste->AddNode(g);
        n->setText(0, def->Titre());
        n->setText(1, def->Description());
        n->setData(0, EditAccRoleDefinition, def->Id());
        n->setCheckState(0, FAccessManager->ActionInterdite(def->Id()) ? Qt::Unchecked : Qt::Checked);
    }
    liste->EndUpdate();
    // Connected after the filling, so that setting the initial boxes does not write prohibitions
    // back to the manager.
    liste->OnNodeCheckChanged = [this](TKvTreeNode *n) { ActionCocheChange(n); };
    FItmDetail->SetControl(liste);
    FGrpDetail->SetCaption(
        QStringLiteral("Actions du logiciel : une action décochée est masquée dans toutes les fenêtres"));
    FGrpDetail->SetShowCaption(true);
}

void TFrKvEditAccess::ActionCocheChange(TKvTreeNode *ANode) {
    if (flgDataChg() || !ANode)
        return;
    // Starting from a heading, the walk also reaches its actions. The rule is reversed between
    // screen and manager: a box that is not checked forbids the action.
    EditAccVisiter(ANode, [this](TKvTreeNode *n) {
        const QString id = n->data(0, EditAccRoleDefinition).toString();
        if (!id.isEmpty())
            FAccessManager->InterdireAction(id, n->checkState(0) != Qt::Checked);
    });
    SetModifiedByUser(true);
    // The rights tree is repainted because its actions node is marked as soon as one action is
    // forbidden.
    Fnav->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// The editor's buttons

bool TFrKvEditAccess::ConfirmerTout() {
    return Prompts::Confirm(QStringLiteral("Voulez-vous modifier toutes les données du groupe ?")) ==
           TPromptResult::Yes;
}

// Reaches the categories present in the tree, ribbon ones included, and passes over nodes without
// a positive number. A category shown under two families is set twice, with the same result.
void TFrKvEditAccess::SetAcessTous(TAllSetAccess ASetAcc) {
    Fnav->ForEachNode([&](TKvTreeNode *n) {
        const TNodeInfo *d = DonneesNoeudDroits(n);
        if (d && d->FCodeCat > 0)
            FAccessManager->SetAcess(d, ASetAcc);
    });
}

void TFrKvEditAccess::btSelectAllClick() {
    if (!ConfirmerTout())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        // Done by the manager in one call, whereas the restrictive buttons go through the tree one
        // category after the other.
        FAccessManager->GrantAllAccess();
    }
    SetModifiedByUser(true);
    RafraichirDroits();
}

// One right set on every category of the group, after the question; AInterdireActions also
// forbids every linked action (deny all).
void TFrKvEditAccess::AppliquerATous(TAllSetAccess ASetAcc, bool AInterdireActions) {
    // Asked before anything changes, because the whole set of rights is rewritten at once. The
    // change stays in memory until the group is saved, so BoutonCancel can still drop it.
    if (!ConfirmerTout())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        SetAcessTous(ASetAcc);
        if (AInterdireActions)
            for (const TVelmorDefinitionAction *def : RegistreActions().DefinitionsLiees())
                FAccessManager->InterdireAction(def->Id(), true);
        FAccessManager->SetModified(true);
    }
    SetModifiedByUser(true);
    RafraichirDroits();
}

void TFrKvEditAccess::btUnselectAllClick() {
    // Denies the categories and the actions alike; the two other buttons leave the actions as they
    // are.
    AppliquerATous(ASA_DENYALL, true);
}

void TFrKvEditAccess::btReadonlyAllClick() {
    AppliquerATous(ASA_READONLYALL, false);
}

void TFrKvEditAccess::btDenyAllDeleteClick() {
    AppliquerATous(ASA_DENYDELALL, false);
}

void TFrKvEditAccess::btLoadFromjsonClick() {
    QString chemin;
    if (!Prompts::ChoisirFichierOuvrir(QStringLiteral("Charger un fichier json"),
                                       QStringLiteral("Fichier json (*.json);;Autre (*.*)"), chemin))
        return;
    // Asked once a file has been chosen and before it is read: a refusal leaves the rights
    // untouched.
    if (Prompts::Confirm(QStringLiteral("Voulez-vous modifier les données du groupe ?")) !=
        TPromptResult::Yes)
        return;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        Prompts::ShowError(QStringLiteral("Impossible de lire le fichier ") + chemin + QStringLiteral(" : ") +
                           f.errorString());
        return;
    }
    // Removes the UTF-8 byte order mark that btSaveJsonClick puts at the head of the file; a file
    // without one passes unchanged.
    QByteArray octets = f.readAll();
    if (octets.startsWith("\xEF\xBB\xBF"))
        octets.remove(0, 3);
    try {
        const TDataChgGuard g(CompteurDataChg());
        FAccessManager->LoadData(QString::fromUtf8(octets));
    } catch (const std::exception &e) {
        Prompts::ShowError(QString::fromUtf8(e.what()));
    }
    FAccessManager->SetModified(true);
    SetModifiedByUser(true);
    FTouche = true;
    RafraichirDroits();
}

void TFrKvEditAccess::btSaveJsonClick() {
    QString chemin;
    if (!Prompts::ChoisirFichierEnregistrer(QStringLiteral("Sauvegarder le group au foirmat json"),
                                            QStringLiteral("fichier json (*.json);;Autre (*.*)"), chemin))
        return;
    // A name typed without an extension gets one: "droits" becomes "droits.json", while
    // "droits.txt" is kept.
    if (QFileInfo(chemin).suffix().isEmpty())
        chemin += QStringLiteral(".json");
    // The state is noted before SaveData and put back after it, so changes not yet in the row are
    // still seen by CanSaveChange.
    const bool modifie = FAccessManager->Modified();
    const QByteArray texte = FAccessManager->SaveData().toUtf8();
    // Writing a copy does not save the group: its rights stay to be written into the row.
    FAccessManager->SetModified(modifie);
    QFile f(chemin);
    // The tests run from left to right and stop at the first failure, so nothing is written to a
    // file that did not open. A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("\xEF\xBB\xBF") != 3 ||
        f.write(texte) != texte.size()) {
        Prompts::ShowError(QStringLiteral("Impossible d'écrire le fichier ") + chemin +
                           QStringLiteral(" : ") + f.errorString());
    }
}

void TFrKvEditAccess::btAccueilGroupeClick() {
    // Saved first because the home screen is attached to the group's id, which a new group
    // receives only from its INSERT.
    if (!Fgroupes.Active() || !SauverSiModifie())
        return;
    const TGUID id = Fgroupes.FieldByName(QStringLiteral("id"))->AsGuid();
    if (id.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Enregistrez d'abord le groupe."));
        return;
    }
    ModifierAccueilGroupe(id);
}

// ---------------------------------------------------------------------------------------------
// The window

TFoKvEditAccessGroup::TFoKvEditAccessGroup(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvEditAccessGroup"));
    setWindowTitle(QStringLiteral("Edition des groupes d'accéss utilisateurs"));
    btValider()->setToolTip(QStringLiteral("Enregistrer et quitter"));
    resize(1100, 700);
}

TFoKvEditAccessGroup::~TFoKvEditAccessGroup() {
    // The source joins the grid's controller to the frame's data source, so it goes before the
    // base class destroys those widgets.
    FSource.reset();
}

TFrBaseFicheClass TFoKvEditAccessGroup::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvEditAccess>();
}

// Waits for the base class, which must have created the editor frame and its layout item, then
// puts the list of groups on the left and moves the frame beside it. The grid follows the frame's
// own dataset, so selecting a row there is what changes the group being edited.
void TFoKvEditAccessGroup::Loaded() {
    TFoBase::Loaded();
    TFrKvEditAccess *f = Editeur();
    TLayoutGroup *root = Layout()->Root();
    TLayoutGroup *haut = root->AddGroup(QStringLiteral("GrpFenetre"), QString(), 0);
    haut->SetShowCaption(false);
    haut->SetShowBorder(false);
    haut->SetDirection(ldHorizontal);
    haut->SetAlignHorz(ahClient);
    haut->SetAlignVert(avClient);
    TLayoutGroup *gauche = haut->AddGroup(QStringLiteral("GrpGroupes"));
    gauche->SetShowCaption(false);
    gauche->SetAlignVert(avClient);

    FGrille = new TGridTableView;
    FGrille->setObjectName(QStringLiteral("grille"));
    TGridColumn *c = FGrille->CreateColumn();
    c->SetName(QStringLiteral("grillenom"));
    c->SetFieldName(QStringLiteral("nom"));
    c->SetCaption(QStringLiteral("Groupes"));
    c->SetWidth(140);
    // The grid only moves between rows. Adding and deleting go through the buttons, whose methods
    // keep the rights in step with the row.
    FGrille->OptionsData().Editing = false;
    FGrille->OptionsData().Inserting = false;
    FGrille->OptionsData().Appending = false;
    FGrille->OptionsData().Deleting = false;
    FGrille->OptionsBehavior().IncSearch = true;
    FGrille->OptionsView().GroupByBox = false;
    FGrille->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    TGridNavigatorOptions &nav = FGrille->Navigator();
    nav.Visible = true;
    nav.InfoPanelVisible = true;
    nav.InfoPanelDisplayMask = QStringLiteral("[RecordIndex]/[RecordCount]");
    for (int b : {1, 4, 6, 7, 8, 9, 10, 11, 12})
        nav.ButtonVisible[b] = false;
    FGrille->OptionsChanged();
    FGrille->ShowFindPanel();
    FGrille->setMinimumWidth(160);
    FGrille->setMaximumWidth(180);
    FSource = std::make_unique<TGridDataSetSource>(FGrille->DataController(), f->SourceGroupes());
    TLayoutItem *itGrille = gauche->AddItem(QStringLiteral("itmGrille"), FGrille);
    itGrille->SetShowCaption(false);
    itGrille->SetAlignVert(avClient);
    TLayoutGroup *boutons = gauche->AddLigne(QStringLiteral("GrpBoutonsGroupes"));
    TLayoutGroup *boutons2 = gauche->AddLigne(QStringLiteral("GrpBoutonsGroupes2"));
    // The import button goes on the second line, the others on the first. The handlers hold the
    // frame f, not the window's own methods.
    auto bouton = [&](const char *AName, const QString &ACaption, const QString &AHint, auto AProc) {
        auto *b = new QPushButton(ACaption);
        b->setObjectName(QLatin1String(AName));
        b->setToolTip(AHint);
        (qstrcmp(AName, "btImporter") == 0 ? boutons2 : boutons)
            ->AddItem(QStringLiteral("itm") + QLatin1String(AName), b)
            ->SetShowCaption(false);
        connect(b, &QPushButton::clicked, this, AProc);
    };
    bouton("btAjouter", QStringLiteral("Ajouter"), QStringLiteral("Ajouter un nouveau groupe vide"),
           [f] { f->AddGroupe(); });
    bouton("btSupprimer", QStringLiteral("Supprimer"), QStringLiteral("Supprimer ce groupe"),
           [f] { f->SupprimerFiche(); });
    bouton("btImporter", QStringLiteral("Importer"),
           QStringLiteral("Ajouter un nouveau groupe et le remplir à partir d'un autre groupe"),
           [f] { f->ImporterGroupe(); });
    // Done after the list is in place, which leaves the frame to its right.
    root->MoveTo(Layout()->FindItem(QStringLiteral("ItmFrame")), haut);

    // Leaving a group saves it first; a group that cannot be saved keeps the focus.
    f->groupes().BeforeScroll = [f](TDataSet *) {
        // The refusal carries the message, which whoever moved the row shows (the grid does).
        QString echec;
        // While the editor moves the row itself, by Locate, Append or Delete, the guard is up and
        // nothing is saved. On a user's move the exception stops the scroll before the row
        // changes, so the rights in memory never end up beside another group's row.
        if (!f->flgDataChg() && !f->SauverSiModifie(&echec))
            throw Exception(echec);
    };
    f->groupes().AfterScroll = [f](TDataSet *) {
        // The new row is already current, hence the empty id. The editor's own moves are skipped
        // here because their methods load the rights themselves.
        if (!f->flgDataChg())
            f->Actualiser(TGUID());
    };
}

namespace {
// Makes the window available under its identifier as soon as the program loads, with the class of
// parameters it expects; CreateFrame reads the group to open from them.
const TInscription gInscriptionEditAccessGroup([] {
    InscrireFenetre("{DEF1AB77-AC59-4A4F-8857-90AAF895E5F5}", FormeClasseOf<TFoKvEditAccessGroup>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
